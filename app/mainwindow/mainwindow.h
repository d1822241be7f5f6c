#pragma once

#include "browserpage.h"
#include "columnlayout.h"
#include "settings.h"
#include "siteclock.h"
#include "testplugin.h"

#include <QColor>
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class ISecretStore;
class MainActions;
class QAction;
class QDialog;
class QLabel;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class ArticleStore;
class ReferenceData;
class SecPanel;
class ArchiveFolder;
class ArchiveKeeper;
class ArchiveRun;
class TAnalysisCommands;
class TArchiveCommands;
class TBrowserCommands;
class TCountdown;
class TMainStatusBar;
class TMaintenanceCommands;
class TPageImportCommand;
class TRunPanels;
class TSaveCommands;
class TStoredCommands;
class MainWindowHost;
class TBrowserView;
class TColumnEditor;
class TSearchTabs;
class TFindCommands;
class THelpfrm;
class TStatisticsView;

// The main window "Vindaro": the articles, browser and statistics views, the menus and tool bars,
// the status bar and the remaining-time display. It owns the program's services (module holder,
// settings file, database), hands them to the parts and wires the parts' commands; the work is
// the parts' own.
class Tmainfrm final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmainfrm)

public:
    struct Services
    {
        QString programDir;             // the user's files: database, settings, module
        ISecretStore* secrets = nullptr; // the site password
        BrowserPageFactory pageFactory;  // browser pages (tests use light ones)
        QString installedDir;           // pages, help and the alarm program; empty: programDir
    };

    enum class View
    {
        Articles,
        Browser,
        Statistics,
    };

    explicit Tmainfrm(Services services);
    ~Tmainfrm() override;

    // Runs the start-up steps. False when the program has to end (no database).
    bool StartUp();
    // Shows the window as the start-up restored it (maximised or normal).
    void ShowRestored();

    // Services for the parts.
    QString ProgramDir() const { return m_programDir; }
    QString ProgramFile(const QString& name) const;
    // A read-only part of the installed program (pages, help, the alarm program).
    QString InstalledFile(const QString& name) const;
    SettingsFile& Settings() { return *m_settings; }
    TTestPlugIn& Module() { return *m_module; }
    ArticleStore& Store() { return *m_store; }
    ReferenceData& Reference() { return *m_reference; }
    MainActions& Actions() { return *m_actions; }
    ColumnLayout& ColumnTemplate() { return m_columns; }
    // The column dialog on the template (EditColsCmd).
    TColumnEditor& ColumnEditor() { return *m_columnEditor; }
    QString ArticleUrlTemplate() const { return m_articleUrl; }
    QChar DecimalSeparator() const { return m_decimalSeparator; }
    QColor BitTimeColor() const { return m_bitTimeColor; }
    QColor NoTimeColor() const { return m_noTimeColor; }
    TBrowserView& Browser() { return *m_browser; }
    TStatisticsView& Statistics() { return *m_statistics; }
    QTabWidget& ArticleTabs() { return *m_pages; }
    SecPanel& SectionPanel() { return *m_secPanel; }
    // The tabs of the articles view with their searches (SearchInfos, RunSearch, ActiveGrid).
    TSearchTabs& SearchTabs() { return *m_searchTabs; }
    // The search dialog and the favourites.
    TFindCommands& FindCommands() { return *m_findCommands; }
    // The stored-article tabs, the database search and refreshing.
    TStoredCommands& StoredCommands() { return *m_storedCommands; }

    // Looks an export of the site module up right before the call; null after the failure was shown.
    void* ModuleExport(const char* name);
    // The module's fixed address or pattern of that index; empty when the module failed.
    QString TheURL(unsigned index);

    void ShowStatus(const QString& text);
    // Shows a notice over the status bar's panels for a while (the tab's line comes back after it).
    void ShowNotice(const QString& text);
    QString NoticeText() const;
    // The hint under the mouse, or else the active tab's line (or nothing outside the articles view).
    void RefreshStatusLine();
    QString StatusText() const;
    QString ExpiredCountText() const;
    void UpdateExpiredCount();
    void SetSearchCommandsEnabled(bool enabled);
    bool SiteRequestRunning() const { return m_siteRequestRunning; }
    void ShowHelp(const QString& topic);
    void OpenInBrowser(const QString& address, bool switchView);

    View CurrentView() const { return m_view; }
    void ShowArticlesView();
    void ShowBrowserView();
    void ShowStatisticsView();

    // Status bar panels after the third (the browser's gauge, a long run's stop button and gauge).
    void RemovePanelsAfterThird();
    int StatusPanelCount() const;
    // The status bar as long runs show their progress there.
    TRunPanels& RunPanels() { return *m_runPanels; }

    // The remaining-time display of the detail panel: the provider gives the label of the active
    // tab's detail panel (none when there is none).
    void SetTimeLabelProvider(std::function<QLabel*()> provider);
    void StartRemainingTime(const QDateTime& end);
    void StopRemainingTime();
    bool RemainingTimeRunning() const;
    void STimerTimer();

    // Recomputes which commands are enabled (runs when the event loop goes idle).
    void UpdateActions();
    void ScheduleUpdate();

    // The archive of article pages, as the lists and the options dialog see it.
    ArchiveFolder& Archive() { return *m_archiveFolder; }
    ArchiveRun& ArchiveRunner() { return *m_archiveRun; }
    QDateTime ArchivedAt(qint64 id) const;
    void ShowArchive(qint64 id);
    // Stored articles were deleted: their archives are offered for deletion.
    void StoredArticlesDeleted(const QList<qint64>& ids);

    // Commands of this window.
    void StartAlarmCmdExecute();
    void ViewOptionsCmdExecute();
    void HelpInfoCmdExecute();
    void EditColsCmdExecute();
    void TrackArticleCmdExecute();

signals:
    void ColumnLayoutChanged();
    void ColorsChanged();
    // The update centre's command (FindUpdateCmd) asked for by the start-up question.
    void UpdateCentreRequested();
    // The update centre was opened (FindUpdateCmd); tests and the section tree look at it.
    void UpdateCentreOpened(QDialog* dialog);
    // The page import's dialog is about to be shown; the section tree gives it its chooser.
    void PageImportDialogOpened(QDialog* dialog);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    // The wiring of the parts (mainwiring.cpp), in the order the constructor runs it.
    void wireCommands();
    void wireBrowser();
    void wireSearchTabs();
    void wireSections();
    void wireFindCommands();
    void wireAnalysis();
    void wireStoredViews();
    void wireMaintenance();
    void wireArchive();
    void restorePlacement();
    void migrateOldPassword();
    void startAlarmIfWanted();
    bool loadReferenceTables(); // false with the module's error when a table could not be read
    void savePlacement();
    void saveState();
    void setCaption(const QString& caption);
    // The article number of the active list's current row when it shows stored articles.
    QString currentStoredArticle() const;
    QList<qint64> markedStoredArticles() const;
    // Archives were made or removed: every list and the commands show it.
    void archivesChanged();
    // The path of a section as the section tree shows it, warning when it is gone.
    QString sectionPath(int section) const;

    QString m_programDir;
    QString m_installedDir;
    ISecretStore* m_secrets = nullptr;
    BrowserPageFactory m_pageFactory;
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<ScopedSiteTime> m_siteTime; // the clock services count in site time from here on
    std::unique_ptr<TTestPlugIn> m_module;
    std::unique_ptr<ArticleStore> m_store;
    std::unique_ptr<ReferenceData> m_reference;
    MainActions* m_actions = nullptr;
    ColumnLayout m_columns;
    TColumnEditor* m_columnEditor = nullptr;
    QString m_articleUrl;
    QChar m_decimalSeparator = QLatin1Char(',');
    QColor m_bitTimeColor = Qt::red;
    QColor m_noTimeColor = Qt::blue;
    bool m_siteRequestRunning = false;
    bool m_startedUp = false;
    bool m_maximiseOnShow = false;
    bool m_closing = false;
    bool m_browserShownOnce = false;
    View m_view = View::Articles;

    QStackedWidget* m_mainPages = nullptr;
    QSplitter* m_secSplitter = nullptr;
    QWidget* m_sectionPanel = nullptr;
    SecPanel* m_secPanel = nullptr;
    QTabWidget* m_pages = nullptr;
    TBrowserView* m_browser = nullptr;
    TStatisticsView* m_statistics = nullptr;
    TMainStatusBar* m_statusBar = nullptr;
    TRunPanels* m_runPanels = nullptr;
    TCountdown* m_countdown = nullptr;
    QList<QAction*> m_pendingActions; // commands whose parts are not wired yet
    bool m_updateScheduled = false;
    QPointer<THelpfrm> m_help;

    // The parts, each wired to the window's services.
    std::unique_ptr<MainWindowHost> m_tabHost;
    TSearchTabs* m_searchTabs = nullptr;
    TFindCommands* m_findCommands = nullptr;
    TSaveCommands* m_saveCommands = nullptr;
    TStoredCommands* m_storedCommands = nullptr;
    TBrowserCommands* m_browserCommands = nullptr;
    std::unique_ptr<ArchiveFolder> m_archiveFolder;
    std::unique_ptr<ArchiveRun> m_archiveRun;
    TArchiveCommands* m_archiveCommands = nullptr;
    std::unique_ptr<ArchiveKeeper> m_archiveKeeper;
    TPageImportCommand* m_pageImport = nullptr;
    TAnalysisCommands* m_analysis = nullptr;
    TMaintenanceCommands* m_maintenance = nullptr;
};
