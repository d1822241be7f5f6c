/*
 * The main window. It owns the settings file, the site module, the article store and the reference
 * data, and it builds three stacked views: articles (a section panel and search tabs side by
 * side), browser and statistics. The constructor sets up the views, the status bar and the
 * countdown, then hands them to the command subsystems. StartUp then runs the ordered start steps:
 * it loads the module, opens the database, restores placement and choices, and returns false when
 * the database cannot be opened. ShowRestored reads m_maximiseOnShow, which restorePlacement sets
 * during StartUp. closeEvent confirms the close, then saves placement and state. UpdateActions
 * recomputes which commands are enabled, and input events anywhere in the application schedule it.
 */
#include "mainwindow.h"

#include "analysiscommands.h"
#include "archivecommands.h"
#include "archivefolder.h"
#include "archivekeeper.h"
#include "archiverun.h"
#include "articlegrid.h"
#include "articlestore.h"
#include "browsercommands.h"
#include "browserview.h"
#include "columnsdialog.h"
#include "countdown.h"
#include "findcommands.h"
#include "helpwindow.h"
#include "infodialog.h"
#include "korkeys.h"
#include "mainactions.h"
#include "mainstatusbar.h"
#include "maintenancecommands.h"
#include "mainwindowhost.h"
#include "moduleexports.h"
#include "optionsdialog.h"
#include "referencedata.h"
#include "runpanels.h"
#include "savecommands.h"
#include "scramble.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "secretstore.h"
#include "sectiontree.h"
#include "services.h"
#include "statisticsview.h"
#include "storedcommands.h"
#include "storeformats.h"
#include "themecolors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used as the window caption and as the title of start-up messages.
const QString Product = QStringLiteral("Vindaro");
// The window's size in its layout, used when no placement is stored.
const QSize LayoutSize(1000, 700);
// The section panel can never be narrower than 60. Without a stored splitter position it starts at
// 200.
constexpr int SectionPanelMinimum = 60;
constexpr int SectionPanelLayoutWidth = 200;

} // namespace

// An empty installedDir makes the installed files resolve inside the program directory. The
// settings file lives in the program directory.
Tmainfrm::Tmainfrm(Services services)
    : QMainWindow(nullptr), m_programDir(QDir(services.programDir).absolutePath()),
      m_installedDir(services.installedDir.isEmpty() ? m_programDir : QDir(services.installedDir).absolutePath()),
      m_secrets(services.secrets),
      m_settings(std::make_unique<SettingsFile>(ProgramFile(QStringLiteral("kor.ini")))),
      m_siteTime(std::make_unique<ScopedSiteTime>(*m_settings)),
      m_module(std::make_unique<TTestPlugIn>(m_programDir)), m_store(std::make_unique<ArticleStore>()), m_reference(std::make_unique<ReferenceData>()),
      m_columns(ColumnLayout::Defaults())
{
    setObjectName(QStringLiteral("Tmainfrm"));
    setWindowTitle(Product);
    resize(LayoutSize);
    m_actions = new MainActions(this);
    // The page factory must be moved in before buildViews, because TBrowserView receives it there.
    m_pageFactory = std::move(services.pageFactory);
    buildViews();
    // The tab line is read on each refresh. It is empty outside the articles view and before the
    // search tabs exist.
    m_statusBar = new TMainStatusBar(statusBar(), [this] {
        return m_view == View::Articles && m_searchTabs ? m_searchTabs->TabStatusText() : QString();
    });
    m_runPanels = new TRunPanels(*m_statusBar, this);
    // The colours are read through callbacks on every use, so changes made in the options dialog
    // reach the countdown without rewiring.
    m_countdown = new TCountdown({nullptr, [this] { return m_view == View::Articles; },
                                  [this] { return m_bitTimeColor; }, [this] { return m_noTimeColor; }},
                                 this);
    wireCommands();
    wireBrowser();
    wireSearchTabs();
    wireSections();
    wireFindCommands();
    wireAnalysis();
    wireStoredViews();
    wireMaintenance();
    wireArchive();
    // The filter is installed on the whole application so that clicks, key releases and focus
    // changes in any widget schedule UpdateActions.
    qApp->installEventFilter(this);
}

Tmainfrm::~Tmainfrm()
{
    // The filter is removed first, so that teardown events no longer schedule updates on a window
    // that is being destroyed.
    qApp->removeEventFilter(this);
    // The tabs go while the services they were given still exist.
    while (m_pages->count() > 0)
        delete m_pages->widget(0);
}

QString Tmainfrm::ProgramFile(const QString& name) const
{
    return QDir(m_programDir).filePath(name);
}

QString Tmainfrm::InstalledFile(const QString& name) const
{
    return QDir(m_installedDir).filePath(name);
}

void Tmainfrm::buildViews()
{
    // The order of the pages sets their indices (0 articles, 1 browser, 2 statistics), which the
    // Show…View methods rely on.
    m_mainPages = new QStackedWidget(this);
    m_mainPages->setObjectName(QStringLiteral("mainPages"));

    auto* articles = new QWidget(m_mainPages);
    articles->setObjectName(QStringLiteral("Auktionen"));
    auto* articlesLayout = new QVBoxLayout(articles);
    articlesLayout->setContentsMargins(0, 0, 0, 0);
    m_secSplitter = new QSplitter(Qt::Horizontal, articles);
    m_secSplitter->setObjectName(QStringLiteral("SecSplitter"));
    m_sectionPanel = new QWidget(m_secSplitter);
    m_sectionPanel->setObjectName(QStringLiteral("SectionPanel"));
    m_sectionPanel->setMinimumWidth(SectionPanelMinimum);
    m_sectionPanel->setLayout(new QVBoxLayout());
    m_sectionPanel->layout()->setContentsMargins(0, 0, 0, 0);
    m_secPanel = new SecPanel({m_store.get(), m_settings.get(), [this](const QString& text) { ShowStatus(text); },
                               [this](const QString& topic) { ShowHelp(topic); }},
                              m_sectionPanel);
    m_sectionPanel->layout()->addWidget(m_secPanel);
    m_pages = new QTabWidget(m_secSplitter);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->setTabsClosable(false);
    m_secSplitter->addWidget(m_sectionPanel);
    m_secSplitter->addWidget(m_pages);
    // Only the tab side takes extra width, and the section panel cannot be collapsed to zero by
    // dragging. With the layout size this gives 200 and 800.
    m_secSplitter->setStretchFactor(1, 1);
    m_secSplitter->setCollapsible(0, false);
    m_secSplitter->setSizes({SectionPanelLayoutWidth, LayoutSize.width() - SectionPanelLayoutWidth});
    articlesLayout->addWidget(m_secSplitter);
    m_mainPages->addWidget(articles);

    m_browser = new TBrowserView(m_pageFactory, m_mainPages);
    m_mainPages->addWidget(m_browser);
    m_statistics = new TStatisticsView(m_mainPages);
    m_mainPages->addWidget(m_statistics);
    setCentralWidget(m_mainPages);
}

// ---------------------------------------------------------------------------------------------
// Start-up

bool Tmainfrm::StartUp()
{
    // 1. Caption.
    setCaption(Product);

    // 2.-3. The site module and the decimal separator of its prices.
    const QString modulePath = ProgramFile(QStringLiteral("rules.so"));
    // A missing file is reported here, so moduleFailureTold starts as true and the later module
    // failures add no second box.
    const bool moduleFileThere = QFileInfo::exists(modulePath);
    if (!moduleFileThere) {
        ShowMessage(MessageIcon::Error, Product,
                    QStringLiteral("Die Datei ") + m_programDir +
                        QStringLiteral("/rules.so konnte nicht gefunden werden. Sie ist jedoch wichtig für die "
                                       "Ausführung! Installiere das Programm erneut."));
    }
    // A module that is there but cannot serve the start (a broken file, a missing export) is told
    // once, with its reason; the start goes on as without a module.
    bool moduleFailureTold = !moduleFileThere;
    // Every later module failure calls this lambda. Only the first call shows LastError, and the
    // start goes on in each case.
    auto tellModuleFailure = [this, &moduleFailureTold] {
        if (moduleFailureTold)
            return;
        moduleFailureTold = true;
        ShowError(m_module->LastError());
    };
    // The comma stays in place when the module does not load or lacks the separator export.
    m_decimalSeparator = QLatin1Char(',');
    if (m_module->Load()) {
        if (auto getSeparator = VINDARO_RESOLVE(*m_module, GetDecimalSeparator))
            m_decimalSeparator = QLatin1Char(getSeparator());
        else
            tellModuleFailure();
    } else {
        tellModuleFailure();
    }
    // Set for all amounts before any are read from the database.
    Amount::SetDecimalSeparator(m_decimalSeparator);

    // 4.-5. The database.
    const QString dbPath = StoreDatabase::PathIn(m_programDir);
    // Both failing results return false before any later step runs, since each later step uses the
    // store.
    switch (m_store->Open(m_programDir)) {
    case StoreDatabase::OpenResult::Opened: break;
    case StoreDatabase::OpenResult::Missing:
        ShowMessage(MessageIcon::Error, Product,
                    QStringLiteral("Die Datei \"") + dbPath +
                        QStringLiteral("\" konnte nicht gefunden werden. Sie ist jedoch wichtig für die Ausführung! "
                                       "Installiere das Programm erneut oder kopiere die Datei wieder in das "
                                       "Verzeichnis.\nDas Programm wird jetzt beendet."));
        return false;
    case StoreDatabase::OpenResult::Failed:
        // Every later step needs the database: the program ends after saying why.
        ShowMessage(MessageIcon::Error, Product,
                    m_store->LastError() + QStringLiteral("\nDas Programm wird jetzt beendet."));
        return false;
    }

    // 6. Top-level categories.
    if (!m_reference->LoadTopCategories(m_store->Categories()))
        ShowError(m_store->Categories().LastError());
    // Before the first category update the catalogue is empty: the status bar says so once, where
    // a box per number would interrupt the first search.
    m_store->Categories().SetNotLoadedNotice([this](const QString& text) { ShowNotice(text); });

    // 7. Placement.
    restorePlacement();

    // 8. The column template.
    m_columns = TArticleGrid::DefaultColumns();
    const QString colsPath = ProgramFile(QStringLiteral("cols.dat"));
    if (QFileInfo::exists(colsPath))
        m_columns.Load(colsPath);

    // 9.-10. Tabs, timer, the article address template.
    StopRemainingTime();
    // The address template is taken only from a loaded module; otherwise m_articleUrl is left
    // unchanged.
    if (m_module->IsLoaded()) {
        if (auto getArticleUrl = VINDARO_RESOLVE(*m_module, GetArticleURL))
            m_articleUrl = QString::fromLatin1(getArticleUrl(0));
        else
            tellModuleFailure();
    }

    // 11. The favourites.
    m_findCommands->LoadFavorites();

    // 12. and 17. The mouse gestures in the menus' shortcut column.
    m_actions->ArticleDisplayCmd->setText(m_actions->ArticleDisplayCmd->text() + QStringLiteral("\tDoppelklick"));
    m_actions->ArticleDisplayExtraCmd->setText(m_actions->ArticleDisplayExtraCmd->text() +
                                               QStringLiteral("\tAlt+Doppelklick"));
    m_actions->BrowserCloseCmd->setText(m_actions->BrowserCloseCmd->text() + QStringLiteral("\tDoppelklick"));
    m_actions->FindCloseSearchCmd->setText(m_actions->FindCloseSearchCmd->text() + QStringLiteral("\tDoppelklick"));

    // 13.-14. Saved choices.
    m_actions->AddPageCmd->setChecked(m_settings->Get(KorKeys::AddPage));
    // Colours the user has not set are chosen against the desktop's palette (red and blue in a light one).
    m_bitTimeColor = ThemeColors::FromSettings(*m_settings, KorKeys::BitTimeColor, ThemeColors::NearEnd(palette()));
    m_noTimeColor = ThemeColors::FromSettings(*m_settings, KorKeys::NoTimeColor, ThemeColors::Ended(palette()));

    // A password an older version kept in the file moves into the secret service.
    migrateOldPassword();

    // 15. The update question.
    m_maintenance->AskForUpdate(m_decimalSeparator);

    // 18.-19. The section panel.
    m_secPanel->LoadTree(m_settings->Get(KorKeys::SecLastSel));
    // For example, a stored 40 becomes max(40, 60) = 60, and a negative value means none is
    // stored, so 200 is used. With a window 1000 wide the other side then gets 940, and it never
    // gets less than 100.
    const int splitterPos = m_settings->Get(KorKeys::SecSplitterPos);
    const int width = splitterPos >= 0 ? std::max(splitterPos, SectionPanelMinimum) : SectionPanelLayoutWidth;
    m_secSplitter->setSizes({width, std::max(100, this->width() - width)});
    const bool sectionsVisible = m_settings->Get(KorKeys::SectionsVisible);
    m_actions->ViewSectionsCmd->setChecked(sectionsVisible);
    m_sectionPanel->setVisible(sectionsVisible);

    // 20.-21. Currencies and regions through the module; the count of ended incomplete articles.
    if (!loadReferenceTables())
        tellModuleFailure();
    UpdateExpiredCount();

    // 22. The statistics view's choices.
    m_analysis->LoadChoices();

    // 23. The alarm program.
    startAlarmIfWanted();

    // Watched articles that ended while the program was closed get their final archived copy.
    m_archiveKeeper->ArchiveEnded();

    // Set only after every step has succeeded, just before the first full UpdateActions.
    m_startedUp = true;
    UpdateActions();
    return true;
}

void Tmainfrm::restorePlacement()
{
    IniFile& ini = m_settings->Ini();
    // The section name is matched case-insensitively, so any spelling of it counts as a stored
    // placement.
    const bool stored = ini.Sections().contains(QString::fromLatin1(KorKeys::Dimensions), Qt::CaseInsensitive);
    if (stored) {
        // The values are the window's normal geometry without its frame, as savePlacement writes
        // them; setGeometry takes the same notion, so nothing moves by the frame's size.
        const QRect rect(m_settings->Get(KorKeys::DimLeft), m_settings->Get(KorKeys::DimTop),
                         m_settings->Has(KorKeys::DimWidth) ? m_settings->Get(KorKeys::DimWidth) : LayoutSize.width(),
                         m_settings->Has(KorKeys::DimHeight) ? m_settings->Get(KorKeys::DimHeight) : LayoutSize.height());
        // A stored size below 200×150 is raised to that minimum in each direction. For example,
        // 50×400 becomes 200×400.
        setGeometry(QRect(rect.topLeft(), rect.size().expandedTo(QSize(200, 150))));
        // Only the text "True", in any case, maximises the window; any other value opens it in its
        // normal state.
        m_maximiseOnShow = m_settings->Get(KorKeys::DimWindowState).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    } else {
        // First start: centred in the layout size, maximised as the layout says.
        resize(LayoutSize);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(LayoutSize.width() / 2, LayoutSize.height() / 2));
        m_maximiseOnShow = true;
    }
}

void Tmainfrm::ShowRestored()
{
    if (m_maximiseOnShow)
        showMaximized();
    else
        showNormal();
}

void Tmainfrm::migrateOldPassword()
{
    // An absent key returns early. An empty value, or no secret store, still leads to the key
    // being removed below.
    const QString scrambled = m_settings->Get(KorKeys::Pass);
    if (!m_settings->Has(KorKeys::Pass))
        return;
    if (!scrambled.isEmpty() && m_secrets) {
        // Whatever ScrambleText returns for the stored Latin-1 text is written as the password.
        const std::string plain = ScrambleText(scrambled.toLatin1().toStdString());
        QString error;
        // On failure only a warning is shown, and the key is still removed from the file.
        if (!m_secrets->WritePassword(QString::fromLatin1(plain.c_str()), &error)) {
            ShowMessage(MessageIcon::Warning, Product,
                        QStringLiteral("Der Passwortspeicher des Desktops antwortet nicht. Das gespeicherte "
                                       "eBay-Passwort gilt nur bis zum Ende dieser Sitzung; gib es danach unter "
                                       "Ansicht|Optionen erneut ein."));
        }
    }
    // Never kept in the file any longer.
    m_settings->Remove(KorKeys::Pass);
}

bool Tmainfrm::loadReferenceTables()
{
    // Without the module the tables stay empty; the failure was told at start and is told again by
    // every command that needs the module.
    if (!m_module->IsLoaded())
        return true;
    // Thanks to &&, the regions are not loaded once the currencies fail.
    return m_reference->LoadCurrencies(*m_module) && m_reference->LoadRegions(*m_module);
}

void Tmainfrm::startAlarmIfWanted()
{
    const QString alarmIni = ProgramFile(QStringLiteral("alarm.ini"));
    if (!QFileInfo::exists(alarmIni))
        return;
    const SettingsFile alarm(alarmIni);
    // The alarm program is started only if its own settings file exists and asks for it.
    if (alarm.Get(AlarmKeys::StartupKOR))
        StartAlarmCmdExecute();
}

void Tmainfrm::StartAlarmCmdExecute()
{
    const QString program = InstalledFile(QStringLiteral("alarm"));
    // The program runs detached, with the program directory as its working directory. If it fails
    // to start, an error is shown.
    if (!QProcess::startDetached(program, {}, m_programDir))
        ShowError(QStringLiteral("Klaxira (\"%1\") konnte nicht gestartet werden.").arg(program));
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void Tmainfrm::closeEvent(QCloseEvent* event)
{
    // Once m_closing is set, later close requests are accepted without asking or saving again.
    if (m_closing) {
        event->accept();
        return;
    }
    if (m_settings->Get(KorKeys::CloseConfirm)) {
        const MessageAnswer answer = ShowMessage(MessageIcon::Question, QStringLiteral("Beenden"),
                                                 QStringLiteral("Willst Du Vindaro wirklich beenden?"),
                                                 MessageButtons::YesNo);
        if (answer != MessageAnswer::Yes) {
            event->ignore();
            return;
        }
    }
    // The flag is set before saving, so a close request arriving during the save does not run the
    // save twice.
    m_closing = true;
    StopRemainingTime();
    savePlacement();
    saveState();
    // The module stays loaded until the process ends.
    event->accept();
}

void Tmainfrm::savePlacement()
{
    // A maximised window stores only its state. The normal geometry saved last time stays in the
    // file for the next restore.
    if (isMaximized()) {
        m_settings->Set(KorKeys::DimWindowState, QStringLiteral("True"));
        return;
    }
    m_settings->Set(KorKeys::DimWindowState, QStringLiteral("False"));
    // normalGeometry excludes the frame, which matches the setGeometry call in restorePlacement.
    const QRect frame = normalGeometry();
    m_settings->Set(KorKeys::DimTop, frame.top());
    m_settings->Set(KorKeys::DimLeft, frame.left());
    m_settings->Set(KorKeys::DimWidth, frame.width());
    m_settings->Set(KorKeys::DimHeight, frame.height());
}

void Tmainfrm::saveState()
{
    m_findCommands->SaveFavorites();
    // A failed save of cols.dat is reported, and the rest of the state is still saved.
    if (!m_columns.Save(ProgramFile(QStringLiteral("cols.dat"))))
        ShowError(QStringLiteral("Die Spalteneinstellungen konnten nicht in \"%1\" gespeichert werden.")
                      .arg(ProgramFile(QStringLiteral("cols.dat"))));
    m_settings->Set(KorKeys::AddPage, m_actions->AddPageCmd->isChecked());
    const QList<int> sizes = m_secSplitter->sizes();
    // A width of 0 is not stored, so the last good position is kept.
    if (!sizes.isEmpty() && sizes.first() > 0)
        m_settings->Set(KorKeys::SecSplitterPos, sizes.first());
    m_settings->Set(KorKeys::SectionsVisible, m_actions->ViewSectionsCmd->isChecked());
    // The section is stored only when one is selected; otherwise the previous choice stays.
    if (const std::optional<int> section = m_secPanel->MainTree().SelectedNumber())
        m_settings->Set(KorKeys::SecLastSel, *section);
    m_analysis->SaveChoices();
}

// ---------------------------------------------------------------------------------------------
// Services

void* Tmainfrm::ModuleExport(const char* name)
{
    // On a null result the error is shown here, so callers only need to check for null.
    void* symbol = m_module->ResolveSymbol(name);
    if (!symbol)
        ShowError(m_module->LastError());
    return symbol;
}

QString Tmainfrm::TheURL(unsigned index)
{
    // The resolved symbol is cast to the function type of the declared GetTheURL.
    auto getTheUrl = reinterpret_cast<decltype(&::GetTheURL)>(ModuleExport("GetTheURL"));
    if (!getTheUrl)
        return {};
    const char* text = getTheUrl(index);
    // A null result from the module gives an empty string.
    return text ? QString::fromLatin1(text) : QString();
}

void Tmainfrm::UpdateExpiredCount()
{
    // An empty optional means the count failed, and the store's error is shown instead.
    const std::optional<qint64> count = m_store->Articles().CountExpiredIncomplete();
    if (count)
        m_statusBar->SetExpiredCount(*count);
    else
        ShowError(m_store->Articles().LastError());
}

void Tmainfrm::SetSearchCommandsEnabled(bool enabled)
{
    // Disabling the search commands marks a site request as running, which the busy lock in
    // UpdateActions checks.
    m_siteRequestRunning = !enabled;
    UpdateActions();
}

void Tmainfrm::ShowHelp(const QString& topic)
{
    // The help window is created on first use and deleted when it is closed.
    if (!m_help) {
        m_help = new THelpfrm(m_installedDir, this);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->ShowTopic(topic);
    m_help->show();
    m_help->raise();
}

void Tmainfrm::OpenInBrowser(const QString& address, bool switchView)
{
    // OpenInBrowser switches views only on request. The address is passed to the browser either
    // way.
    if (switchView)
        ShowBrowserView();
    m_browser->OpenInBrowser(address);
    ScheduleUpdate();
}

void Tmainfrm::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

// ---------------------------------------------------------------------------------------------
// Views

void Tmainfrm::ShowArticlesView()
{
    m_view = View::Articles;
    // The browser is told it is hidden, and the countdown resumes only in this view. Any job
    // panels survive RemovePanelsAfterThird.
    m_browser->SetShown(false);
    m_mainPages->setCurrentIndex(0);
    if (QWidget* tab = m_pages->currentWidget())
        tab->setFocus();
    RefreshStatusLine();
    m_countdown->Resume();
    setCaption(Product);
    m_actions->ViewAuctionsCmd->setChecked(true);
    m_actions->AuctionsCmd->setChecked(true);
    RemovePanelsAfterThird();
    UpdateActions();
}

void Tmainfrm::ShowBrowserView()
{
    m_view = View::Browser;
    // The browser page is made current before the browser is told it is shown.
    m_mainPages->setCurrentIndex(1);
    m_browser->SetShown(true);
    m_countdown->Stop();
    setCaption(m_browser->WindowCaption());
    m_actions->ViewBrowserCmd->setChecked(true);
    m_actions->BrowserCmd->setChecked(true);
    // The local start page is loaded only the first time the browser view is shown.
    if (!m_browserShownOnce) {
        m_browserShownOnce = true;
        m_browser->OpenInBrowser(QUrl::fromLocalFile(InstalledFile(QStringLiteral("Html/index.html"))).toString());
    }
    m_browser->FocusAddressField();
    UpdateActions();
}

void Tmainfrm::ShowStatisticsView()
{
    m_view = View::Statistics;
    m_browser->SetShown(false);
    m_mainPages->setCurrentIndex(2);
    m_countdown->Stop();
    setCaption(Product);
    m_actions->ViewStatisticsCmd->setChecked(true);
    m_actions->StatisticsCmd->setChecked(true);
    RemovePanelsAfterThird();
    // The statistics are computed again on every switch to this view.
    m_statistics->ComputeStatistics();
    UpdateActions();
}

// ---------------------------------------------------------------------------------------------
// Status bar and remaining time

void Tmainfrm::ShowStatus(const QString& text)
{
    m_statusBar->ShowStatus(text);
}

void Tmainfrm::RefreshStatusLine()
{
    m_statusBar->Refresh();
}

void Tmainfrm::ShowNotice(const QString& text)
{
    m_statusBar->ShowNotice(text);
}

QString Tmainfrm::NoticeText() const
{
    return m_statusBar->NoticeText();
}

QString Tmainfrm::StatusText() const
{
    return m_statusBar->StatusText();
}

QString Tmainfrm::ExpiredCountText() const
{
    return m_statusBar->ExpiredCountText();
}

void Tmainfrm::RemovePanelsAfterThird()
{
    m_statusBar->RemovePanelsAfterThird();
}

int Tmainfrm::StatusPanelCount() const
{
    return m_statusBar->PanelCount();
}

bool Tmainfrm::event(QEvent* event)
{
    // Hints are caught here before QMainWindow turns them into a temporary message.
    if (event->type() == QEvent::StatusTip) {
        // Hints go to the message panel, not to a temporary status bar message.
        m_statusBar->SetHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void Tmainfrm::SetTimeLabelProvider(std::function<QLabel*()> provider)
{
    m_countdown->SetLabelProvider(std::move(provider));
}

void Tmainfrm::StartRemainingTime(const QDateTime& end)
{
    m_countdown->Start(end);
}

void Tmainfrm::StopRemainingTime()
{
    m_countdown->Stop();
}

bool Tmainfrm::RemainingTimeRunning() const
{
    return m_countdown->Running();
}

void Tmainfrm::STimerTimer()
{
    m_countdown->Tick();
}

// ---------------------------------------------------------------------------------------------
// Commands

void Tmainfrm::ScheduleUpdate()
{
    // Many events within one pass of the event loop lead to a single UpdateActions, run from a
    // zero-delay timer.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_updateScheduled = false;
        UpdateActions();
    });
}

bool Tmainfrm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only observes: each event is passed on to the base class.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::FocusIn: ScheduleUpdate(); break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tmainfrm::UpdateActions()
{
    MainActions& a = *m_actions;
    // Every action in m_pendingActions is disabled at the start of each pass.
    for (QAction* action : std::as_const(m_pendingActions))
        action->setEnabled(false);

    // The busy lock: nothing may start a second site request.
    const bool idle = !m_siteRequestRunning;
    // The page box is enabled only while no site request runs and it has at least one entry.
    a.cbPage->setEnabled(idle && a.cbPage->count() > 0);
    a.FavsMenu->setEnabled(idle);
    // The update centre may swap the module: not while a module call works in a nested loop.
    a.FindUpdateCmd->setEnabled(idle);
    m_secPanel->UpdateActions();
    // Each subsystem is checked for null because UpdateActions can run before all the wiring is
    // done.
    if (m_browserCommands)
        m_browserCommands->UpdateActions();
    if (m_archiveCommands)
        m_archiveCommands->UpdateActions();
    if (m_searchTabs)
        m_searchTabs->UpdateActions(m_siteRequestRunning);
    if (m_saveCommands)
        m_saveCommands->UpdateActions();
    if (m_findCommands)
        m_findCommands->UpdateActions();
    if (m_storedCommands)
        m_storedCommands->UpdateActions();
    // Whether the alarm program exists is checked on disk on every pass.
    a.StartAlarmCmd->setEnabled(QFileInfo::exists(InstalledFile(QStringLiteral("alarm"))));
}

void Tmainfrm::TrackArticleCmdExecute()
{
    m_browserCommands->TrackArticleCmdExecute();
}

void Tmainfrm::ViewOptionsCmdExecute()
{
    // Without a desktop secret service, a local in-memory store stands in. Anything written to it
    // is lost when this method returns.
    MemorySecretStore none;
    ISecretStore& secrets = m_secrets ? *m_secrets : none;
    OptionsValues before = ReadOptions(*m_settings, secrets, m_bitTimeColor, m_noTimeColor);
    before.archiveSize = m_archiveFolder->TotalSize();
    TOptionsfrm dialog(this);
    dialog.SetValues(before);
    connect(&dialog, &TOptionsfrm::EditColumnsRequested, this, &Tmainfrm::EditColsCmdExecute);
    connect(&dialog, &TOptionsfrm::HelpRequested, this, &Tmainfrm::ShowHelp);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const OptionsValues after = dialog.Values();
    // A false result means the password could not be stored; the other options are still applied.
    if (!ApplyOptions(*m_settings, secrets, before, after)) {
        ShowMessage(MessageIcon::Warning, QStringLiteral("Optionen"),
                    QStringLiteral("Der Passwortspeicher des Desktops antwortet nicht. Das Passwort gilt deshalb nur "
                                   "bis zum Ende dieser Sitzung."));
    }
    // The new colours are applied and announced even if storing the password failed.
    m_bitTimeColor = after.bitTime;
    m_noTimeColor = after.noTime;
    emit ColorsChanged();
    // A lower budget may leave the archive beyond it: the oldest archives of ended articles are offered,
    // whatever was answered before.
    if (after.archiveBudgetMB < before.archiveBudgetMB) {
        m_archiveKeeper->BudgetLowered();
        if (!m_archiveKeeper->OfferBudgetCleanup().isEmpty())
            archivesChanged();
    }
}

void Tmainfrm::HelpInfoCmdExecute()
{
    QString version;
    // If the export is missing, ModuleExport has already shown the error and the version stays
    // empty.
    if (auto getVersion = reinterpret_cast<decltype(&::GetVersion)>(ModuleExport("GetVersion")))
        version = QString::fromLatin1(getVersion());
    TInfofrm dialog(m_installedDir, version, this);
    dialog.exec();
}

void Tmainfrm::EditColsCmdExecute()
{
    m_columnEditor->Execute(this);
}
