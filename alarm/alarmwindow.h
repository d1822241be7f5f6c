#pragma once

#include "watchmonitor.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include "siteclock.h"

class QFileSystemWatcher;
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class ArticleStore;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSoundEffect;
class QTableView;
class QTimer;
class QUrl;
class ReferenceData;
class SettingsFile;
class TAlarmTray;
class TTestPlugIn;
class TWatchModel;
class TWatchRefresher;
struct ArticleChange;

namespace Klaxira {

// Klaxira's window: the detail panel of the current article with its countdown, the list of the
// watched articles and the tool bar. The watch logic is TWatchMonitor's; this class shows its
// results and raises the alarms: the window and the sound itself, the blinking icon or the
// notification through TAlarmTray. It runs the background refresh of the watched articles
// (TWatchRefresher) and tells its news: a notification, the tray hint and bold rows.
class Tmainfrm final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmainfrm)

public:
    struct Services
    {
        QString programDir;   // the user's files: database, settings, module
        QString installedDir; // help, sound and the launcher of an installed program; empty: programDir
        bool useTray = true; // false where the desktop has no notification area
        // Plays the alarm sound once without waiting; null: the sound player of the program.
        std::function<void(const QString& wavPath)> playSound;
        // Sends a desktop notification; null: the session's notification service.
        std::function<bool(const QString& summary, const QString& body)> notify;
        // Opens an address in the user's browser; null: the desktop's default handler.
        std::function<void(const QUrl&)> openUrl;
    };

    explicit Tmainfrm(Services services);
    ~Tmainfrm() override;

    // The start-up steps up to the first watch query (which may show the window). False when the
    // program has to end (its message was shown).
    bool StartUp();

    void RunWatchQuery();
    void UpdateCountdown();
    // Shows the window as an alarm does: restored, visible, in front.
    void ShowWindow();
    void OpenCloseCmdExecute();
    void OptionsCmdExecute();
    void ExitCmdExecute();
    void RestoreRequest();
    void OpenArticlePage();
    // Writes the window position into alarm.ini (once per run).
    void SavePlacement();

    // For the tests and the tray menu.
    TWatchMonitor& Monitor() { return *m_monitor; }
    TWatchModel& Model() { return *m_model; }
    QTableView& List() { return *m_list; }
    SettingsFile& Settings() { return *m_settings; }
    QAction* OpenCloseCmd() const { return m_openCloseCmd; }
    QString ArticleUrlTemplate() const { return m_articleUrl; }
    QString SoundFile() const { return m_soundFile; }
    bool Blinking() const;
    QString TrayHint() const;
    QColor BitTimeColor() const { return m_bitTimeColor; }
    QColor NoTimeColor() const { return m_noTimeColor; }
    bool CountdownRunning() const;
    TWatchRefresher* Refresher() const { return m_refresher; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildWindow();
    void buildTray();
    void restorePlacement();
    void currentRowChanged();
    void raiseAlarm(const TWatchMonitor::RunResult& result);
    void playSound();
    void showHelp();
    void updateTrayMenu();
    void setCaption(const QString& caption);
    int currentRow() const;
    void clearDetailPanel();
    // Starts, stops or re-paces the background refresh as alarm.ini says.
    void applyRefreshSettings();
    void articleRefreshed();
    void tellChanges(const QList<ArticleChange>& changes);
    // The user saw the window: the changes are no longer news.
    void changesSeen();

    QString m_programDir;
    Services m_services;
    std::unique_ptr<SettingsFile> m_settings;
    // What the log-in start runs: the installed launcher, or this program file.
    QString startProgram() const;

    // The main program's settings: colours, and the difference to the site's time, which this
    // program counts in as the main program does (read again whenever the main program writes it).
    std::unique_ptr<SettingsFile> m_kor;
    std::unique_ptr<ScopedSiteTime> m_siteTime;
    QFileSystemWatcher* m_korWatcher = nullptr;
    std::unique_ptr<TTestPlugIn> m_module;
    std::unique_ptr<ArticleStore> m_store;
    std::unique_ptr<ReferenceData> m_reference;
    std::unique_ptr<TWatchMonitor> m_monitor;
    TWatchModel* m_model = nullptr;
    QString m_articleUrl;
    QString m_helpFile;
    QString m_soundFile;
    QColor m_bitTimeColor = Qt::red;
    QColor m_noTimeColor = Qt::blue;
    bool m_placementSaved = false;
    bool m_quitting = false;
    bool m_queryRunning = false;

    QAction* m_refreshCmd = nullptr;
    QAction* m_optionsCmd = nullptr;
    QAction* m_helpCmd = nullptr;
    QAction* m_openCloseCmd = nullptr;
    QAction* m_exitCmd = nullptr;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_buyNow = nullptr;
    QLabel* m_curPrice = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_countdown = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QTableView* m_list = nullptr;

    QTimer* m_watchTimer = nullptr;
    QTimer* m_countdownTimer = nullptr;
    std::unique_ptr<QMenu> m_trayPop;
    TAlarmTray* m_tray = nullptr;
    QSoundEffect* m_sound = nullptr;
    QPointer<QDialog> m_help;
    TWatchRefresher* m_refresher = nullptr;
    // Changes not seen yet (article number -> what changed) and the latest news for the tray hint.
    QHash<qint64, QString> m_changes;
    QString m_news;
};

} // namespace Klaxira
