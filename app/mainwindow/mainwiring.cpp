// How each part is connected to the main window: the part gets the window's services and commands,
// and the window learns what it has to ask the part (Tmainfrm's constructor calls these in order;
// the window's own behaviour is in mainwindow.cpp).
#include "mainwindow.h"
#include "runpanels.h"

#include "analysiscommands.h"
#include "archivecommands.h"
#include "archivefolder.h"
#include "archivekeeper.h"
#include "archiverun.h"
#include "archivesite.h"
#include "articlegrid.h"
#include "articlegridmodel.h"
#include "articlerows.h"
#include "articlestore.h"
#include "articletab.h"
#include "browsercommands.h"
#include "browserview.h"
#include "columnsdialog.h"
#include "countdown.h"
#include "detailpanel.h"
#include "findcommands.h"
#include "korkeys.h"
#include "mainactions.h"
#include "mainstatusbar.h"
#include "maintenancecommands.h"
#include "mainwindowhost.h"
#include "moduleexports.h"
#include "pageimportcommand.h"
#include "refreshrun.h"
#include "savecommands.h"
#include "savelist.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "sectionpath.h"
#include "sectiontree.h"
#include "storedcommands.h"

#include <QAction>
#include <QDir>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <QMimeData>
#include <QTabWidget>

// Connects the commands the window handles itself and parks in m_pendingActions those whose
// behaviour comes from parts wired later. Each later wire step (search tabs, find, sections,
// analysis, stored views) removes the ones it supplies, so this step has to run before them.
void Tmainfrm::wireCommands()
{
    MainActions& a = *m_actions;
    connect(a.FindExitCmd, &QAction::triggered, this, &QWidget::close);
    connect(a.AuctionsCmd, &QAction::triggered, this, &Tmainfrm::ShowArticlesView);
    connect(a.ViewAuctionsCmd, &QAction::triggered, this, &Tmainfrm::ShowArticlesView);
    connect(a.BrowserCmd, &QAction::triggered, this, &Tmainfrm::ShowBrowserView);
    connect(a.ViewBrowserCmd, &QAction::triggered, this, &Tmainfrm::ShowBrowserView);
    connect(a.StatisticsCmd, &QAction::triggered, this, &Tmainfrm::ShowStatisticsView);
    connect(a.ViewStatisticsCmd, &QAction::triggered, this, &Tmainfrm::ShowStatisticsView);
    connect(a.ViewSectionsCmd, &QAction::toggled, this, [this](bool on) { m_sectionPanel->setVisible(on); });
    connect(a.StartAlarmCmd, &QAction::triggered, this, &Tmainfrm::StartAlarmCmdExecute);
    // The panel's close request goes through the action instead of hiding the panel directly, so
    // the action's checked state and the panel's visibility stay in step.
    connect(m_secPanel, &SecPanel::CloseRequested, a.ViewSectionsCmd, &QAction::trigger);
    connect(a.ViewOptionsCmd, &QAction::triggered, this, &Tmainfrm::ViewOptionsCmdExecute);
    connect(a.HelpHelpCmd, &QAction::triggered, this, [this] { ShowHelp(QStringLiteral("einfuehrung")); });
    connect(a.HelpInfoCmd, &QAction::triggered, this, &Tmainfrm::HelpInfoCmdExecute);
    // The column editor works on m_columns. Its TemplateChanged becomes the window's
    // ColumnLayoutChanged, which wireSearchTabs passes on to the search tabs as ColumnsChanged.
    m_columnEditor = new TColumnEditor(m_columns, this);
    connect(m_columnEditor, &TColumnEditor::HelpRequested, this, &Tmainfrm::ShowHelp);
    connect(m_columnEditor, &TColumnEditor::TemplateChanged, this, &Tmainfrm::ColumnLayoutChanged);
    connect(a.EditColsCmd, &QAction::triggered, this, &Tmainfrm::EditColsCmdExecute);
    // One key closes what the current view shows: the current page in the browser view, and
    // otherwise it defers to FindCloseSearchCmd, whose behaviour comes with the search tabs.
    connect(a.CloseSearchKeyCmd, &QAction::triggered, this, [this] {
        if (m_view == View::Browser)
            m_browser->CloseCurrent();
        else
            m_actions->FindCloseSearchCmd->trigger();
    });

    // Commands whose behaviour arrives with their parts stay off until then.
    for (QAction* pending : {a.FindNewSearchCmd, a.FindCloseAndSearchCmd, a.FindNewDBSearch, a.FindCloseSearchCmd,
                             a.FindCloseAllCmd, a.AuctionUpdateCmd, a.UpdateNonCurrentCmd,
                             a.AuctionsRemoveCmd, a.ArticleDisplayCmd, a.ArticleDisplayExtraCmd, a.AuctionWatchCmd,
                             a.AuctionSaveCmd, a.InvertSelCmd, a.SelectAllCmd, a.ViewWatchLstCmd, a.ManageFavsCmd,
                             a.AddToFavsCmd, a.ExportCmd})
        m_pendingActions.push_back(pending);
}

// Gives the browser its site addresses and tool bar commands, and builds the browser and
// page-import commands over callbacks into the window. It also routes the browser's caption,
// status, gauge and state signals to the window and the status bar.
void Tmainfrm::wireBrowser()
{
    MainActions& a = *m_actions;
    // The title patterns are looked up quietly: loading a page must never raise a message, and
    // without the module the titles simply stay unshortened.
    m_browser->SetSiteAddresses([this](unsigned index) {
        // Resolved again on every call. A missing function and a null result both give an empty
        // string, and the text is read as Latin-1.
        auto getTheUrl = VINDARO_RESOLVE(*m_module, GetTheURL);
        const char* text = getTheUrl ? getTheUrl(index) : nullptr;
        return text ? QString::fromLatin1(text) : QString();
    });
    m_browser->SetToolbarActions(a.BrowserBackCmd, a.BrowserForwardCmd, a.BrowserCancelCmd, a.BrowserRefreshCmd,
                                 a.BrowserNewWindowCmd, a.BrowserLoginCmd, a.BrowserImportCmd);
    // The callbacks read the window's state when they are called, not when they are wired, so the
    // browser commands see the current view, article address and selected stored article.
    TBrowserCommands::Services services{*m_browser, *m_module, *m_settings, m_secrets,
                                        [this](unsigned index) { return TheURL(index); },
                                        [this] { return m_articleUrl; },
                                        [this](const QString& address) { OpenInBrowser(address, true); },
                                        [this] { return m_view == View::Articles; },
                                        [this] { return currentStoredArticle(); },
                                        [this] { UpdateActions(); }};
    m_browserCommands = new TBrowserCommands(a.ForBrowser(), std::move(services), this);
    // A new browser window opens only from the browser view. It is followed by the same
    // RemovePanelsAfterThird call that the browser's GaugeDone triggers.
    connect(a.BrowserNewWindowCmd, &QAction::triggered, this, [this] {
        if (m_view == View::Browser) {
            m_browser->NewWindow();
            RemovePanelsAfterThird();
        }
    });

    // The imported article's section is chosen in the save dialog's choosing form, over the tree.
    auto chooseSection = [this](int& section, bool& watched, QWidget* parent) {
        const std::optional<SectionChoice> choice =
            m_secPanel->RunSaveDialog(SaveDialogForm{true, QString(), true, watched}, parent);
        if (!choice)
            return false;
        section = choice->section;
        watched = choice->watched;
        return true;
    };
    // The import command gets the module, reference, store, the section chooser above, a way to
    // name a section's path, and UpdateExpiredCount to call after an import.
    m_pageImport = new TPageImportCommand({*m_module, *m_reference, *m_store, chooseSection,
                                           [this](int section) { return sectionPath(section); },
                                           [this] { return TheURL(8); }, [this] { UpdateExpiredCount(); }},
                                          this);
    connect(m_pageImport, &TPageImportCommand::DialogOpened, this, &Tmainfrm::PageImportDialogOpened);
    // The import works on whichever browser page is current at the moment of the click.
    connect(a.BrowserImportCmd, &QAction::triggered, this,
            [this] { m_pageImport->Execute(m_browser->CurrentBrowser()); });

    // The caption is applied only while the browser view is shown, so a page loading in the
    // background does not retitle the articles or statistics view.
    connect(m_browser, &TBrowserView::CaptionChanged, this, [this](const QString& caption) {
        if (m_view == View::Browser)
            setCaption(caption);
    });
    connect(m_browser, &TBrowserView::StatusText, this, &Tmainfrm::ShowStatus);
    connect(m_browser, &TBrowserView::GaugeNeeded, m_statusBar, &TMainStatusBar::ShowGauge);
    connect(m_browser, &TBrowserView::GaugeProgress, m_statusBar, &TMainStatusBar::SetGauge);
    connect(m_browser, &TBrowserView::GaugeDone, this, &Tmainfrm::RemovePanelsAfterThird);
    connect(m_browser, &TBrowserView::StateChanged, this, &Tmainfrm::ScheduleUpdate);
    UpdateActions();
}

// Creates the search tabs over a host wrapping the window. The host is kept in m_tabHost because
// wireStoredViews builds on it too. This runs after wireCommands, whose pending list it trims, and
// before the wire steps that use m_searchTabs.
void Tmainfrm::wireSearchTabs()
{
    m_tabHost = std::make_unique<MainWindowHost>(*this);
    m_searchTabs = new TSearchTabs(*m_tabHost, *m_pages, m_actions->ForSearchTabs(), this);
    MainActions& a = *m_actions;
    for (QAction* ready : {a.FindNewSearchCmd, a.FindCloseAndSearchCmd, a.FindCloseSearchCmd, a.FindCloseAllCmd,
                           a.AuctionsRemoveCmd, a.ArticleDisplayCmd, a.ArticleDisplayExtraCmd, a.InvertSelCmd,
                           a.SelectAllCmd})
        m_pendingActions.removeAll(ready);
    // The countdown asks for its label each time, so it follows tab switches. With no active tab
    // it gets null.
    m_countdown->SetLabelProvider([this]() -> QLabel* {
        TArticleTab* tab = m_searchTabs->ActiveTab();
        return tab ? tab->Panel().TimeLabel() : nullptr;
    });
    connect(this, &Tmainfrm::ColorsChanged, m_searchTabs, &TSearchTabs::ColorsChanged);
    connect(this, &Tmainfrm::ColumnLayoutChanged, m_searchTabs, &TSearchTabs::ColumnsChanged);
    connect(m_searchTabs, &TSearchTabs::TabsChanged, this, &Tmainfrm::ScheduleUpdate);
    UpdateActions();
}

// Returns the article id of the active tab's current row. It returns an empty string when the tabs
// are not built yet, no tab is active, the tab is not over the database, or no row is current
// (CurrentRow below 0).
QString Tmainfrm::currentStoredArticle() const
{
    TArticleTab* tab = m_searchTabs ? m_searchTabs->ActiveTab() : nullptr;
    if (!tab || !tab->Source().OverDatabase() || tab->Grid().CurrentRow() < 0)
        return QString();
    return tab->Source().ArticleId(tab->Grid().CurrentRow());
}

// Collects the ids of the active tab's acted-on rows as numbers. An id that does not parse gives 0
// from toLongLong and is dropped with the other non-positive ones, so "17" adds 17 while "" adds
// nothing. The list is empty outside a database tab.
QList<qint64> Tmainfrm::markedStoredArticles() const
{
    TArticleTab* tab = m_searchTabs ? m_searchTabs->ActiveTab() : nullptr;
    if (!tab || !tab->Source().OverDatabase())
        return {};
    QList<qint64> ids;
    for (const int row : tab->Grid().ActedRows()) {
        if (const qint64 id = tab->Source().ArticleId(row).toLongLong(); id > 0)
            ids.append(id);
    }
    return ids;
}

// Takes the section number as text. This passes true as SectionPath's last argument, where the
// analysis path passes false.
QString Tmainfrm::sectionPath(int section) const
{
    return SectionPath(m_store->Sections(), QString::number(section), true);
}

// Needs m_searchTabs from wireSearchTabs. The find commands take over the favourites menu and its
// two commands, which leave the pending list here.
void Tmainfrm::wireFindCommands()
{
    m_findCommands = new TFindCommands({*m_settings, *m_reference, m_store->Categories(), *m_searchTabs,
                                        m_actions->FavsMenu, m_actions->AddToFavsCmd, m_actions->ManageFavsCmd,
                                        [this] { ViewOptionsCmdExecute(); },
                                        [this](const QString& topic) { ShowHelp(topic); }},
                                       this);
    m_pendingActions.removeAll(m_actions->ManageFavsCmd);
    m_pendingActions.removeAll(m_actions->AddToFavsCmd);
}

// Builds the save commands over the section panel and the store. They get this window as their
// dialog parent and the shared run panels for their progress.
void Tmainfrm::wireSections()
{
    MainActions& a = *m_actions;
    m_saveCommands = new TSaveCommands(*m_secPanel, *m_store, a.AuctionSaveCmd, a.AuctionWatchCmd,
                                       [this] { UpdateExpiredCount(); }, this);
    m_saveCommands->SetDialogParent(this);
    m_saveCommands->SetRunProgress(m_runPanels);
    // Outside the articles view there is no list to save from, so the provider answers nullopt.
    m_saveCommands->SetListProvider([this]() -> std::optional<ArticleList> {
        if (m_view != View::Articles)
            return std::nullopt;
        return ActiveArticleList(*m_searchTabs);
    });
    // The section tree accepts only drops that carry TArticleGridModel's article-id format.
    m_secPanel->Sections->SetDropFilter(
        [](const QMimeData* data) { return data->hasFormat(TArticleGridModel::ArticleIdsMimeType()); });
    m_pendingActions.removeAll(a.AuctionSaveCmd);
    m_pendingActions.removeAll(a.AuctionWatchCmd);
    UpdateActions();
}

// The analysis commands read the active tab, the view, the selected section number and its path
// lazily, through callbacks, each time they need them.
void Tmainfrm::wireAnalysis()
{
    TAnalysisCommands::Services services{*m_statistics, *m_store, *m_reference, *m_settings, m_actions->ExportCmd,
                                         [this] { return m_searchTabs->ActiveTab(); },
                                         [this] { return m_view == View::Articles; },
                                         [this] { return m_secPanel->MainTree().SelectedNumber(); },
                                         [this](const QString& number) {
                                             return SectionPath(m_store->Sections(), number, false);
                                         },
                                         [this](const QString& topic) { ShowHelp(topic); }, m_programDir};
    m_analysis = new TAnalysisCommands(std::move(services), this);
    // Export works from any view and needs nothing marked: on from now on (an earlier update of
    // the commands switched it off while it was pending).
    m_pendingActions.removeAll(m_actions->ExportCmd);
    m_actions->ExportCmd->setEnabled(true);
}

// Needs m_tabHost, m_searchTabs and m_findCommands, so it runs after wireSearchTabs and
// wireFindCommands. It supplies the database search, update and watch-list commands.
void Tmainfrm::wireStoredViews()
{
    m_storedCommands = new TStoredCommands(*m_tabHost, m_actions->ForStoredViews(), *m_searchTabs, *m_findCommands,
                                           *m_secPanel, this);
    MainActions& a = *m_actions;
    for (QAction* ready : {a.FindNewDBSearch, a.AuctionUpdateCmd, a.UpdateNonCurrentCmd, a.ViewWatchLstCmd})
        m_pendingActions.removeAll(ready);
    UpdateActions();
}

// The maintenance commands are connected straight to their actions, which were never pending.
// Their update-centre signals are passed on as the window's own signals.
void Tmainfrm::wireMaintenance()
{
    m_maintenance = new TMaintenanceCommands({*m_module, *m_store, *m_reference, *m_settings,
                                              [this](const QString& topic) { ShowHelp(topic); },
                                              [this] { UpdateExpiredCount(); }, m_runPanels},
                                             this);
    connect(m_actions->FindUpdateCmd, &QAction::triggered, m_maintenance, &TMaintenanceCommands::FindUpdateCmdExecute);
    connect(m_actions->ImportCmd, &QAction::triggered, m_maintenance, &TMaintenanceCommands::ImportCmdExecute);
    connect(m_maintenance, &TMaintenanceCommands::UpdateCentreRequested, this, &Tmainfrm::UpdateCentreRequested);
    connect(m_maintenance, &TMaintenanceCommands::UpdateCentreOpened, this, &Tmainfrm::UpdateCentreOpened);
}

// Uses m_saveCommands, m_pageImport, m_storedCommands and m_browser, so it runs after the wire
// steps that make them.
void Tmainfrm::wireArchive()
{
    MainActions& a = *m_actions;
    // The archive lives with the user's other files. Its run shows itself in the long runs' panels
    // when no other run holds them; their stop panel ends it only then, so it never ends a refresh.
    m_archiveFolder = std::make_unique<ArchiveFolder>(QDir(m_programDir).filePath(QStringLiteral("Archiv")));
    // The archive run shares m_runPanels with the save and maintenance commands.
    m_archiveRun = std::make_unique<ArchiveRun>(*m_archiveFolder, ModuleArchiveSite(*m_module), m_runPanels);
    // m_archiveRun is the connection's context object, so the connection ends with the run.
    connect(m_runPanels, &TRunPanels::StopClicked, m_archiveRun.get(), [this] {
        if (m_archiveRun->HoldsPanels())
            m_archiveRun->Cancel();
    });
    // Only an Archived signal whose second argument is true refreshes the tabs. Every archive
    // schedules an update.
    connect(m_archiveRun.get(), &ArchiveRun::Archived, this, [this](qint64, bool whole) {
        if (whole)
            archivesChanged();
        ScheduleUpdate();
    });

    // Watched articles archive themselves when the user wants it: on saving and, once more, after
    // their end, seen by a refresh run or at the start. The budget is checked when a run is through.
    m_archiveKeeper = std::make_unique<ArchiveKeeper>(ArchiveKeeper::Services{
        *m_archiveFolder, m_store->Articles(), [this](const QList<qint64>& ids) { m_archiveRun->Enqueue(ids); },
        [this] { return m_settings->Get(KorKeys::ArchiveAutomatic); },
        [this] { return qint64(std::max(1, m_settings->Get(KorKeys::ArchiveBudgetMB))) * 1024 * 1024; }});
    // Saving a list and importing one page both report to the keeper. The import's single id is
    // wrapped in a list.
    connect(m_saveCommands, &TSaveCommands::ArticlesSavedAs, this,
            [this](const QList<qint64>& ids, bool watched) { m_archiveKeeper->ArticlesSaved(ids, watched); });
    connect(m_pageImport, &TPageImportCommand::ArticleImported, this,
            [this](qint64 id, bool watched) { m_archiveKeeper->ArticlesSaved({id}, watched); });
    // The keeper gets ArchiveEnded each time a refresh run stops being busy.
    connect(&m_storedCommands->Run(), &RefreshRun::BusyChanged, this, [this](bool busy) {
        if (!busy)
            m_archiveKeeper->ArchiveEnded();
    });
    // After each archive run the keeper's budget check runs. A non-empty result refreshes the
    // tabs.
    connect(m_archiveRun.get(), &ArchiveRun::Finished, this, [this] {
        if (!m_archiveKeeper->OfferBudgetCleanup().isEmpty())
            archivesChanged();
    });

    // In the browser's tool bar after the import, before the address field.
    QToolBar* bar = m_browser->UrlBar();
    // The address field is taken to be the bar's last action. With an empty bar it is null, and
    // both inserts then append at the end. Inserting both before the same action leaves the order
    // command, separator, field.
    QAction* field = bar->actions().isEmpty() ? nullptr : bar->actions().constLast();
    bar->insertAction(field, a.ArchivePageCmd);
    bar->insertSeparator(field);

    // The archive commands get the browser, the folder and the run, plus callbacks for the article
    // address, the view, the current and marked stored articles, and switching to the browser.
    m_archiveCommands = new TArchiveCommands(a.ForArchive(),
                                             {*m_browser, *m_archiveFolder, *m_archiveRun,
                                              [this] { return m_articleUrl; },
                                              [this] { return m_view == View::Articles; },
                                              [this] { return currentStoredArticle(); },
                                              [this] { ShowBrowserView(); },
                                              [this] { return markedStoredArticles(); }},
                                             this);
    UpdateActions();
}

// Gives the time of the latest archived copy. It gives an invalid QDateTime when wireArchive has
// not run or the article has no copy.
QDateTime Tmainfrm::ArchivedAt(qint64 id) const
{
    const auto copy = m_archiveFolder ? m_archiveFolder->Latest(id) : std::nullopt;
    return copy ? copy->archived : QDateTime();
}

void Tmainfrm::ShowArchive(qint64 id)
{
    // The browser first: its first showing opens the start page, which must not replace the copy.
    if (!m_archiveCommands || !m_archiveFolder->HasArchive(id))
        return;
    // Checking m_archiveCommands first also guards m_archiveFolder, which wireArchive creates
    // before the commands.
    ShowBrowserView();
    m_archiveCommands->ShowArchive(id);
}

void Tmainfrm::StoredArticlesDeleted(const QList<qint64>& ids)
{
    // Before wireArchive there is no keeper, so deletions are ignored. Afterwards, a non-empty
    // result from OfferRemoval refreshes the tabs.
    if (m_archiveKeeper && !m_archiveKeeper->OfferRemoval(ids).isEmpty())
        archivesChanged();
}

void Tmainfrm::archivesChanged()
{
    // m_searchTabs is tested in the loop condition, so before wireSearchTabs no tab is touched but
    // an update is still scheduled. A null tab at an index is skipped.
    for (int i = 0; m_searchTabs && i < m_searchTabs->TabCount(); ++i) {
        if (TArticleTab* tab = m_searchTabs->Tab(i))
            tab->ArchivesChanged();
    }
    ScheduleUpdate();
}
