/*
 * The alarm program's main window: the constructor builds the commands, the detail panel over the
 * article list, the tray and the timers, and watches kor.ini, while StartUp must run next to open
 * the article store and the module, lay out the columns, read colours, placement and the alarm
 * window, start the timers and make the background refresher. Each minute RunWatchQuery asks the
 * monitor for the watched articles, reloads the model, marks alarmed rows, refills the panel and
 * caption and raises any new alarm. A half-second countdown updates the current article's
 * remaining time, and closing hides the window unless the program is quitting.
 */
#include "alarmwindow.h"

#include "icons.h"

#include "alarmkeys.h"
#include "alarmtray.h"
#include "articlecells.h"
#include "articlestore.h"
#include "columnfit.h"
#include "columnlayout.h"
#include "korkeys.h"
#include "moduleexports.h"
#include "optionsform.h"
#include "referencedata.h"
#include "services.h"
#include "settings.h"
#include "testplugin.h"
#include "themecolors.h"
#include "watchmodel.h"
#include "watchrefresher.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QSoundEffect>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Size used on a first start and whenever alarm.ini has no Dimensions section; restorePlacement
// centres it on the primary screen.
const QSize LayoutSize(712, 532);
// One minute between watch queries; the timer is made here but only started in StartUp.
constexpr int WatchIntervalMs = 60000;
// The countdown label and the list's end times are redrawn twice a second while the countdown
// timer runs.
constexpr int CountdownIntervalMs = 500;

// Appended to every start-up message after which StartUp returns false.
const QString EndMessage = QStringLiteral("Das Programm wird jetzt beendet.");

// Value labels can be selected with the mouse so their text can be copied; the object name lets
// each be found by name.
QLabel* fieldLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The main program has a window class of the same name; the namespace keeps the two apart where one
// test opens the windows of both programs.
namespace Klaxira {

// Gives the path passed to the monitor's ApplyOptions. Both checks must hold, the marker file in
// installedDir and an executable launcher; otherwise the running executable's own path is used.
// Example: installedDir /usr/lib/vindaro resolves ../../bin/klaxira to /usr/bin/klaxira, and
// canonicalFilePath follows any symbolic link.
QString Tmainfrm::startProgram() const
{
    // Installed as lib/vindaro beside bin/klaxira: the launcher stays right across package updates.
    const QDir installed(m_services.installedDir);
    const QString launcher = installed.absoluteFilePath(QStringLiteral("../../bin/klaxira"));
    // Returns the launcher's canonical path only if the marker file exists and the launcher is
    // executable.
    if (QFileInfo::exists(installed.filePath(QStringLiteral("vindaro.installed"))) && QFileInfo(launcher).isExecutable())
        return QFileInfo(launcher).canonicalFilePath();
    return QCoreApplication::applicationFilePath();
}

// The initialiser list reads members it has just built (the directory for both ini files, kor
// settings for the site time, the store's articles for the monitor), so each must be declared
// after those it uses. The window stays on top of others.
Tmainfrm::Tmainfrm(Services services)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowStaysOnTopHint),
      m_programDir(QDir(services.programDir).absolutePath()), m_services(std::move(services)),
      m_settings(std::make_unique<SettingsFile>(QDir(m_programDir).filePath(QStringLiteral("alarm.ini")))),
      m_kor(std::make_unique<SettingsFile>(QDir(m_programDir).filePath(QStringLiteral("kor.ini")))),
      m_siteTime(std::make_unique<ScopedSiteTime>(*m_kor)),
      m_module(std::make_unique<TTestPlugIn>(m_programDir)), m_store(std::make_unique<ArticleStore>()),
      m_reference(std::make_unique<ReferenceData>()),
      m_monitor(std::make_unique<TWatchMonitor>(m_store->Articles(), *m_settings))
{
    setObjectName(QStringLiteral("Tmainfrm"));
    // Without an install directory, help, sound and launcher are looked for beside the ini files.
    if (m_services.installedDir.isEmpty())
        m_services.installedDir = m_programDir;
    // The site time the main program measures lives in kor.ini, which may change, be written anew
    // or appear only after Klaxira started (a first start of the main program): the file and its
    // folder are watched.
    m_korWatcher = new QFileSystemWatcher(this);
    // The folder is watched too, so a kor.ini that appears later or is replaced still raises a
    // signal.
    m_korWatcher->addPath(m_programDir);
    // The file is added only when present; a missing one is picked up through the folder.
    if (QFileInfo::exists(m_kor->Path()))
        m_korWatcher->addPath(m_kor->Path());
    // Shared by both watcher signals: a change to any other file in the folder also lands here and
    // just reloads kor.ini.
    const auto korChanged = [this] {
        const QString path = m_kor->Path();
        // A deleted kor.ini leaves the settings as last read.
        if (!QFileInfo::exists(path))
            return;
        // A file written anew under the same name is a new file to the watcher.
        if (!m_korWatcher->files().contains(path))
            m_korWatcher->addPath(path);
        // The ini is reloaded before the site time because the site time reads from it.
        m_kor->Ini().Reload();
        m_siteTime->Reload();
    };
    connect(m_korWatcher, &QFileSystemWatcher::fileChanged, this, korChanged);
    connect(m_korWatcher, &QFileSystemWatcher::directoryChanged, this, korChanged);
    // The default size is set before the widgets are built; restorePlacement replaces it in
    // StartUp.
    resize(LayoutSize);
    // Order matters: the actions must exist before the toolbar and tray menu take them, and the
    // tray before its picture and hint are used below.
    buildActions();
    buildWindow();
    buildTray();
    setWindowIcon(m_tray->Picture());
    setCaption(AlarmTexts::DisplayName());

    // Both timers are only created here; StartUp starts them.
    m_watchTimer = new QTimer(this);
    m_watchTimer->setInterval(WatchIntervalMs);
    connect(m_watchTimer, &QTimer::timeout, this, &Tmainfrm::RunWatchQuery);
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(CountdownIntervalMs);
    connect(m_countdownTimer, &QTimer::timeout, this, &Tmainfrm::UpdateCountdown);

    // Log-off and shut-down: the position is kept before the session ends.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SavePlacement(); });
}

// Runs before the members and children are destroyed, so the model lets go of the list and the
// monitor it reads while both still exist.
Tmainfrm::~Tmainfrm()
{
    // The model reads the monitor, which goes before the window's children do.
    m_list->setModel(nullptr);
    delete m_model;
    // The icon leaves the notification area before its menu, a member, goes.
    delete m_tray;
}

// Builds the five commands shared by toolbar and tray menu; each status tip doubles as the
// tooltip.
void Tmainfrm::buildActions()
{
    m_refreshCmd = new QAction(ProgramIcons::Themed(QStringLiteral("view-refresh")), QStringLiteral("Aktualisieren"), this);
    m_refreshCmd->setObjectName(QStringLiteral("RefreshCmd"));
    m_refreshCmd->setStatusTip(QStringLiteral("Die Artikel neu einlesen"));
    m_refreshCmd->setToolTip(m_refreshCmd->statusTip());
    connect(m_refreshCmd, &QAction::triggered, this, &Tmainfrm::RunWatchQuery);

    m_optionsCmd =
        new QAction(ProgramIcons::Themed(QStringLiteral("preferences-system")), QStringLiteral("Einstellungen..."), this);
    m_optionsCmd->setObjectName(QStringLiteral("OptionsCmd"));
    m_optionsCmd->setStatusTip(QStringLiteral("Die Einstellungen bearbeiten..."));
    m_optionsCmd->setToolTip(m_optionsCmd->statusTip());
    connect(m_optionsCmd, &QAction::triggered, this, &Tmainfrm::OptionsCmdExecute);

    m_helpCmd = new QAction(ProgramIcons::Themed(QStringLiteral("help-contents")), QStringLiteral("Hilfe..."), this);
    m_helpCmd->setObjectName(QStringLiteral("HelpCmd"));
    m_helpCmd->setStatusTip(QStringLiteral("Die Hilfe aufrufen..."));
    m_helpCmd->setToolTip(m_helpCmd->statusTip());
    // F1 works only while this window is active.
    m_helpCmd->setShortcut(QKeySequence(Qt::Key_F1));
    m_helpCmd->setShortcutContext(Qt::WindowShortcut);
    connect(m_helpCmd, &QAction::triggered, this, &Tmainfrm::showHelp);

    // Its text is set to Öffnen or Schließen by updateTrayMenu each time the tray menu opens; bold
    // marks it as the menu's default.
    m_openCloseCmd = new QAction(QStringLiteral("Öffnen"), this);
    m_openCloseCmd->setObjectName(QStringLiteral("OpenCloseCmd"));
    QFont bold = m_openCloseCmd->font();
    bold.setBold(true);
    m_openCloseCmd->setFont(bold);
    connect(m_openCloseCmd, &QAction::triggered, this, &Tmainfrm::OpenCloseCmdExecute);

    m_exitCmd = new QAction(QIcon::fromTheme(QStringLiteral("application-exit")), QStringLiteral("Beenden"), this);
    m_exitCmd->setObjectName(QStringLiteral("ExitCmd"));
    connect(m_exitCmd, &QAction::triggered, this, &Tmainfrm::ExitCmdExecute);
}

// Lays out the toolbar, the detail panel above and the article list below in a vertical splitter.
void Tmainfrm::buildWindow()
{
    auto* toolbar = addToolBar(QStringLiteral("Werkzeuge"));
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addAction(m_refreshCmd);
    toolbar->addAction(m_optionsCmd);
    toolbar->addAction(m_helpCmd);
    // With a tray the exit command lives only in the tray menu.
    if (!m_services.useTray) {
        // Without a tray menu the window is the only place to end the program.
        toolbar->addSeparator();
        toolbar->addAction(m_exitCmd);
    }
    // The window has no menu bar: its commands are reached with the Tab key.
    for (QAction* action : toolbar->actions()) {
        // widgetForAction may return null; separators get no focus.
        if (QWidget* button = toolbar->widgetForAction(action); button && !action->isSeparator())
            button->setFocusPolicy(Qt::TabFocus);
    }

    // The detail panel.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("DetailPanel"));
    auto* grid = new QGridLayout(panel);
    m_title = fieldLabel(QStringLiteral("lblTitle"), panel);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(13);
    m_title->setFont(titleFont);
    QPalette navy = m_title->palette();
    // The title colour is chosen against the current palette rather than fixed.
    navy.setColor(QPalette::WindowText, ThemeColors::Title(navy));
    m_title->setPalette(navy);
    m_subtitle = fieldLabel(QStringLiteral("lblSubtitle"), panel);
    QFont subtitleFont = m_subtitle->font();
    subtitleFont.setPointSize(9);
    m_subtitle->setFont(subtitleFont);
    grid->addWidget(m_title, 0, 0, 1, 3);
    grid->addWidget(m_subtitle, 1, 0, 1, 3);
    m_buyNow = fieldLabel(QStringLiteral("lblBuyNow"), panel);
    m_curPrice = fieldLabel(QStringLiteral("lblCurPrice"), panel);
    m_amount = fieldLabel(QStringLiteral("lblAmount"), panel);
    m_countdown = fieldLabel(QStringLiteral("lblCountdown"), panel);
    QFont countdownFont = m_countdown->font();
    countdownFont.setBold(true);
    m_countdown->setFont(countdownFont);
    // Captions go in column 0 and values in column 1, in rows 2 to 5 under title and subtitle.
    const std::pair<const char*, QLabel*> fields[] = {
        {"Sofort-Kaufen:", m_buyNow}, {"akt. Gebot:", m_curPrice}, {"Menge:", m_amount}, {"Verbl. Zeit:", m_countdown}};
    int row = 2;
    for (const auto& [caption, label] : fields) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    }
    auto* noteBox = new QVBoxLayout;
    noteBox->addWidget(new QLabel(QStringLiteral("Notiz:"), panel));
    m_note = new QPlainTextEdit(panel);
    m_note->setObjectName(QStringLiteral("memoNote"));
    m_note->setAccessibleName(QStringLiteral("Notiz"));
    m_note->setReadOnly(true);
    noteBox->addWidget(m_note);
    // The note spans rows 2 to 5 in column 2, beside the four fields.
    grid->addLayout(noteBox, 2, 2, 4, 1);
    // Value and note columns share any extra width equally; the caption column stays narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    // The list.
    m_model = new TWatchModel(*m_monitor, *m_reference, this);
    m_list = new QTableView;
    m_list->setObjectName(QStringLiteral("X"));
    m_list->setAccessibleName(QStringLiteral("Beobachtete Artikel"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The marks are the selection; the user moves the current row without changing them.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows, font height plus 6 pixels each.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setHighlightSections(false);
    // Lets eventFilter take Return, Enter, Home and End before the view does.
    m_list->installEventFilter(this);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &Tmainfrm::OpenArticlePage);
    // Because of NoSelection, moving the current row only refills the panel and never changes the
    // marks.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tmainfrm::currentRowChanged);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(panel);
    splitter->addWidget(m_list);
    // Extra height goes to the list, and neither pane can be collapsed to nothing.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

// The menu has no parent and is owned by m_trayPop; the destructor removes the tray first so the
// icon never points at a deleted menu.
void Tmainfrm::buildTray()
{
    m_trayPop = std::make_unique<QMenu>();
    m_trayPop->setObjectName(QStringLiteral("TrayPop"));
    m_trayPop->addAction(m_openCloseCmd);
    m_trayPop->setDefaultAction(m_openCloseCmd);
    m_trayPop->addSeparator();
    m_trayPop->addAction(m_optionsCmd);
    m_trayPop->addSeparator();
    m_trayPop->addAction(m_exitCmd);
    connect(m_trayPop.get(), &QMenu::aboutToShow, this, &Tmainfrm::updateTrayMenu);
    m_tray = new TAlarmTray(m_services.useTray, m_services.notify, m_trayPop.get(), this);
    // A click on the icon runs the open/close command.
    connect(m_tray, &TAlarmTray::IconActivated, m_openCloseCmd, &QAction::trigger);
    // An alarm that no icon and no notification can show brings up the window instead.
    connect(m_tray, &TAlarmTray::AlertUnseen, this, &Tmainfrm::ShowWindow);
}

void Tmainfrm::updateTrayMenu()
{
    // Reflects visibility at the moment the menu opens.
    m_openCloseCmd->setText(isVisible() ? QStringLiteral("Schließen") : QStringLiteral("Öffnen"));
}

void Tmainfrm::setCaption(const QString& caption)
{
    // The hint becomes the caption, or the caption and the latest change summary on two lines
    // while news is pending.
    setWindowTitle(caption);
    // News of the background refresh stays in the hint until the user opens the window.
    m_tray->SetHint(m_news.isEmpty() ? caption : caption + u'\n' + m_news);
}

// ---------------------------------------------------------------------------------------------
// Start-up

bool Tmainfrm::StartUp()
{
    // 1.-2.
    setCaption(AlarmTexts::DisplayName());
    // Help is looked up under the install directory; showHelp reports it missing only when asked.
    m_helpFile = QDir(m_services.installedDir).filePath(QStringLiteral("help/klaxira.htm"));

    // 3.-4. The database: read here, and written only by the background refresh through the
    // store's merge.
    const QString dbPath = StoreDatabase::PathIn(m_programDir);
    // Opened carries on; Missing and Failed show a message and end start-up with false.
    switch (m_store->Open(m_programDir)) {
    case StoreDatabase::OpenResult::Opened:
        break;
    case StoreDatabase::OpenResult::Missing:
        ShowMessage(MessageIcon::None, AlarmTexts::DisplayName(),
                    QStringLiteral("Die Datei \"") + dbPath +
                        QStringLiteral("\" konnte nicht gefunden werden. Sie ist jedoch wichtig für die Ausführung! "
                                       "Installiere das Programm erneut oder kopiere die Datei wieder in das "
                                       "Verzeichnis.\n") +
                        EndMessage);
        return false;
    case StoreDatabase::OpenResult::Failed:
        ShowMessage(MessageIcon::None, AlarmTexts::DisplayName(), m_store->LastError() + u'\n' + EndMessage);
        return false;
    }

    // 5.-6. The module: the currency list and the article address pattern.
    if (!QFileInfo::exists(m_module->Path())) {
        ShowMessage(MessageIcon::None, AlarmTexts::DisplayName(),
                    QStringLiteral("Die Datei \"") + m_module->Path() +
                        QStringLiteral("\" konnte nicht gefunden werden. Sie ist jedoch wichtig für die Ausführung! "
                                       "Bitte überprüfe, ob du das Programm auch wirklich in das "
                                       "Vindaro-Verzeichnis installiert hast.\n") +
                        EndMessage);
        // The database is already open, so each later failure closes it before returning.
        m_store->Database().Close();
        return false;
    }
    const auto getArticleUrl = VINDARO_RESOLVE(*m_module, GetArticleURL);
    // Short-circuit: currencies are only loaded when the URL entry was found; either failure
    // reports the module's last error.
    if (!getArticleUrl || !m_reference->LoadCurrencies(*m_module)) {
        ShowMessage(MessageIcon::None, AlarmTexts::DisplayName(), m_module->LastError() + u'\n' + EndMessage);
        m_store->Database().Close();
        return false;
    }
    // The pattern is read as Latin-1; OpenArticlePage replaces its %s with an article id.
    m_articleUrl = QString::fromLatin1(getArticleUrl(0));

    // 7. The main program's column layout, without the watched column.
    ColumnLayout layout = ColumnFit::Defaults(m_list->font());
    // Defaults measured from the list font are used unless the main program's cols.dat exists and
    // overrides them.
    const QString colsPath = QDir(m_programDir).filePath(QStringLiteral("cols.dat"));
    if (QFileInfo::exists(colsPath))
        layout.Load(colsPath);
    m_model->SetColumns(layout);
    for (int column = 0; column < layout.Columns().size(); ++column) {
        const ColumnSpec& shown = layout.Columns()[column];
        // Column indices follow the layout; the watched column is always hidden besides any the
        // layout marks invisible.
        m_list->setColumnHidden(column, !shown.visible || shown.field == u"watched");
        m_list->setColumnWidth(column, shown.width);
    }
    // The sort indicator appears only when the layout has an endtime column, shown ascending.
    const int endColumn = layout.IndexOf(QStringLiteral("endtime"));
    m_list->horizontalHeader()->setSortIndicatorShown(endColumn >= 0);
    if (endColumn >= 0)
        m_list->horizontalHeader()->setSortIndicator(endColumn, Qt::AscendingOrder);

    // 8. The colours of the main program.
    const SettingsFile& kor = *m_kor;
    // Colours the user has not set are chosen against the desktop's palette (red and blue in a light one).
    m_bitTimeColor = ThemeColors::FromSettings(kor, KorKeys::BitTimeColor, ThemeColors::NearEnd(palette()));
    m_noTimeColor = ThemeColors::FromSettings(kor, KorKeys::NoTimeColor, ThemeColors::Ended(palette()));
    // The model gets the same two colours the countdown label uses.
    m_model->SetColors(m_bitTimeColor, m_noTimeColor);

    // 9.-10. Position and alarm window.
    restorePlacement();
    // The alarm window must be read before the first watch query below.
    m_monitor->ReadAlarmWindow();

    // 11. Timers.
    m_watchTimer->start();
    // Both timers start only once store, module and layout are ready.
    m_countdownTimer->start();

    // 12. The alarm sound.
    const QString sound = QDir(m_services.installedDir).filePath(QStringLiteral("alarm.wav"));
    // A missing sound leaves m_soundFile empty, so playSound stays silent; start-up still goes on.
    if (QFileInfo::exists(sound)) {
        m_soundFile = sound;
    } else {
        ShowMessage(MessageIcon::Error, QStringLiteral("Fehler"),
                    QStringLiteral("Fataler Fehler: die Alarm-Datei \"alarm.wav\" wurde nicht gefunden! Bitte wieder "
                                   "in das Vindaro-Verzeichnis kopieren, oder eine andere Alarmierungsart wählen."));
    }

    // 13. The first watch query decides whether the window shows.
    RunWatchQuery();

    // The watched articles kept current in the background.
    m_refresher = new TWatchRefresher(*m_module, m_store->Articles(), *m_reference, this);
    // A refreshed page may trigger a query at once; a finished round reports its changes.
    connect(m_refresher, &TWatchRefresher::ArticleRefreshed, this, &Tmainfrm::articleRefreshed);
    connect(m_refresher, &TWatchRefresher::RoundEnded, this, &Tmainfrm::tellChanges);
    connect(m_refresher, &TWatchRefresher::StatusChanged, this,
            [this](const QString& text) { statusBar()->showMessage(u' ' + text); });
    // A module failure during refresh is only shown as a message, not treated as fatal.
    connect(m_refresher, &TWatchRefresher::ModuleFailed, this, [](const QString& text) {
        ShowMessage(MessageIcon::None, AlarmTexts::DisplayName(),
                    text + QStringLiteral("\nBeobachtete Artikel werden nicht mehr selbst aktualisiert."));
    });
    // Comes last because it needs the refresher; it starts or stops it by the current settings.
    applyRefreshSettings();
    return true;
}

void Tmainfrm::applyRefreshSettings()
{
    // Nothing to configure before StartUp has made the refresher, for instance if options are
    // changed earlier.
    if (!m_refresher)
        return;
    m_refresher->SetPause(m_monitor->RefreshPause());
    if (m_monitor->AutoRefresh())
        m_refresher->Start();
    else
        m_refresher->Stop();
}

// Called for each page the refresher reads.
void Tmainfrm::articleRefreshed()
{
    // New figures and a new end time: the list, the panel and the alarm follow at once. With an
    // unusable alarm window the query would show its message for every page read; the minute's
    // run tells it.
    if (m_monitor->AlarmWindowValid())
        RunWatchQuery();
}

void Tmainfrm::tellChanges(const QList<ArticleChange>& changes)
{
    // An empty round leaves caption, hint and list as they are.
    if (changes.isEmpty())
        return;
    // Changes gather across rounds until changesSeen clears them when the window is hidden.
    for (const ArticleChange& change : changes)
        m_changes.insert(change.id, change.text);
    m_model->SetChanges(m_changes);
    const ArticleChanges::Notice notice = ArticleChanges::NoticeOf(changes);
    // Only the latest round's summary goes into the hint.
    m_news = notice.summary;
    // Rebuilds the hint around the title already shown.
    setCaption(windowTitle());
    if (m_monitor->NotifyChanges())
        m_tray->Tell(notice.summary, notice.body);
}

// Runs each time the window is hidden; with nothing pending it returns without touching model or
// caption.
void Tmainfrm::changesSeen()
{
    if (m_changes.isEmpty() && m_news.isEmpty())
        return;
    m_changes.clear();
    m_news.clear();
    m_model->SetChanges(m_changes);
    setCaption(windowTitle());
}

void Tmainfrm::restorePlacement()
{
    // Section names are compared without case, so a hand-edited [dimensions] still counts.
    const bool stored =
        m_settings->Ini().Sections().contains(QString::fromLatin1(AlarmIni::Dimensions), Qt::CaseInsensitive);
    if (!stored) {
        resize(LayoutSize);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(LayoutSize.width() / 2, LayoutSize.height() / 2));
        return;
    }
    // Stored size is raised to at least 200 by 150: 100 by 80 in the file gives 200 by 150.
    resize(
        QSize(m_settings->Get(AlarmIni::DimWidth), m_settings->Get(AlarmIni::DimHeight)).expandedTo(QSize(200, 150)));
    move(m_settings->Get(AlarmIni::DimLeft), m_settings->Get(AlarmIni::DimTop));
    // Maximised only when WindowState reads True in any case; the default False and anything else
    // mean normal.
    const bool maximised =
        m_settings->Get(AlarmIni::DimWindowState).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
}

// Writes at most once per run, though session end, closeEvent and ExitCmdExecute all call it.
void Tmainfrm::SavePlacement()
{
    if (m_placementSaved)
        return;
    m_placementSaved = true;
    // When maximised only the state is written, so the stored normal geometry survives for the
    // next restore.
    if (isMaximized()) {
        m_settings->Set(AlarmIni::DimWindowState, QStringLiteral("True"));
        return;
    }
    m_settings->Set(AlarmIni::DimWindowState, QStringLiteral("False"));
    m_settings->Set(AlarmIni::DimTop, y());
    m_settings->Set(AlarmIni::DimLeft, x());
    m_settings->Set(AlarmIni::DimWidth, width());
    m_settings->Set(AlarmIni::DimHeight, height());
}

// ---------------------------------------------------------------------------------------------
// Watching

void Tmainfrm::RunWatchQuery()
{
    // The invalid-window message is modal: the next minute's run must not stack a second one on it.
    if (m_queryRunning)
        return;
    // Set around the monitor's call, which may show a modal message during which the timer fires
    // again.
    m_queryRunning = true;
    const TWatchMonitor::RunResult result = m_monitor->RunWatchQuery();
    m_queryRunning = false;
    // On failure the error goes to the status bar and model, marks and panel stay unchanged.
    if (!result.ok) {
        // The list keeps its rows; the next run tries again.
        statusBar()->showMessage(u' ' + result.error);
        return;
    }
    // The model is reloaded before the marks are set, so the marked rows match the new rows.
    m_model->Reload();
    QItemSelection marks;
    // Each marked row is selected across all columns; ClearAndSelect drops marks from the previous
    // run.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_monitor->IsMarked(row))
            marks.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    }
    m_list->selectionModel()->select(marks, QItemSelectionModel::ClearAndSelect);
    // Rows and marks are updated but the panel is emptied and its countdown stopped.
    if (result.invalidWindow) {
        // The rows were read again but none is current: the panel must not go on counting down
        // for an article it no longer shows.
        m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        m_countdownTimer->stop();
        clearDetailPanel();
        return;
    }
    // Every successful run makes row 0 current; NoUpdate keeps the marks.
    if (m_model->rowCount() > 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    // Called directly: the view signals nothing when row 0 was already current, yet the panel must
    // show the new figures.
    currentRowChanged();
    setCaption(m_monitor->Caption());
    // Nothing is raised when the run found no new alarms.
    if (result.newAlarms > 0)
        raiseAlarm(result);
}

// Window, blinking and sound are independent actions chosen by the monitor.
void Tmainfrm::raiseAlarm(const TWatchMonitor::RunResult& result)
{
    if (result.actions.showWindow)
        ShowWindow();
    if (result.actions.blink) {
        // The first five alarmed articles, for a notification where there is no icon to blink.
        QStringList titles;
        // Row order, marked rows only, stopping at five titles.
        for (int row = 0; row < m_monitor->Rows().size() && titles.size() < 5; ++row)
            if (m_monitor->IsMarked(row))
                titles << m_monitor->Rows()[row].title;
        m_tray->Alert(m_monitor->Caption(), titles);
    }
    if (result.actions.sound)
        playSound();
}

void Tmainfrm::playSound()
{
    if (m_soundFile.isEmpty())
        return;
    // The caller's sound hook, when given, replaces QSoundEffect.
    if (m_services.playSound) {
        m_services.playSound(m_soundFile);
        return;
    }
    // Made at the first alarm: the sound system costs memory the idle program does not need.
    if (!m_sound) {
        m_sound = new QSoundEffect(this);
        m_sound->setSource(QUrl::fromLocalFile(m_soundFile));
        // The alarm sound plays once per alarm.
        m_sound->setLoopCount(1);
    }
    m_sound->play();
}

bool Tmainfrm::Blinking() const
{
    return m_tray->Blinking();
}

QString Tmainfrm::TrayHint() const
{
    return m_tray->Hint();
}

bool Tmainfrm::CountdownRunning() const
{
    return m_countdownTimer->isActive();
}

int Tmainfrm::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    // -1 when no row is current.
    return current.isValid() ? current.row() : -1;
}

void Tmainfrm::currentRowChanged()
{
    // Restarting here resumes a countdown UpdateCountdown stopped for an ended article.
    m_countdownTimer->start();
    UpdateCountdown();
    const int row = currentRow();
    // A row outside the monitor's rows clears the panel.
    if (row < 0 || row >= m_monitor->Rows().size()) {
        clearDetailPanel();
        return;
    }
    const StoredArticle& article = m_monitor->Rows()[row];
    // The one currency text serves both prices.
    const QString shortcut = ArticleCells::CurrencyText(*m_reference, article.currencyId);
    m_title->setText(article.title);
    m_subtitle->setText(article.subtitle);
    m_buyNow->setText(ArticleCells::MoneyText(shortcut, article.buynowprice));
    m_curPrice->setText(ArticleCells::MoneyText(shortcut, article.curprice));
    // The amount is optional and shows empty when absent.
    m_amount->setText(article.amount ? QString::number(*article.amount) : QString());
    m_note->setPlainText(article.snote);
}

void Tmainfrm::clearDetailPanel()
{
    // The countdown label is cleared too; its colour stays until the next update.
    for (QLabel* label : {m_title, m_subtitle, m_buyNow, m_curPrice, m_amount, m_countdown})
        label->clear();
    m_note->clear();
}

void Tmainfrm::UpdateCountdown()
{
    const int row = currentRow();
    // No current row or no valid end time leaves the label as it was.
    if (row < 0 || row >= m_monitor->Rows().size())
        return;
    const QDateTime end = TWatchMonitor::EndOf(m_monitor->Rows()[row]);
    if (!end.isValid())
        return; // the label keeps its look
    // Black by default, the near-end colour when Soon, the ended colour when Ended.
    const ArticleCells::Countdown countdown = ArticleCells::CountdownAt(end, HostServices::Clock().Now());
    QColor color = Qt::black;
    if (countdown.state == ArticleCells::EndState::Ended) {
        color = m_noTimeColor;
        // An ended article needs no further ticks; the timer restarts when the current row
        // changes.
        m_countdownTimer->stop();
    } else if (countdown.state == ArticleCells::EndState::Soon) {
        color = m_bitTimeColor;
    }
    QPalette palette = m_countdown->palette();
    palette.setColor(QPalette::WindowText, color);
    m_countdown->setPalette(palette);
    m_countdown->setText(countdown.text);
    // The list's end times are only refreshed while the window is shown.
    if (isVisible())
        m_model->RefreshEndTimes();
}

// ---------------------------------------------------------------------------------------------
// Window and tray

void Tmainfrm::ShowWindow()
{
    // A minimised window is restored as well as shown before being raised and activated.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void Tmainfrm::OpenCloseCmdExecute()
{
    // Hiding stops the countdown and counts pending changes as seen.
    if (isVisible()) {
        hide();
        m_countdownTimer->stop();
        changesSeen();
        return;
    }
    // Opening restarts the countdown, shows the window and ends any blinking.
    m_countdownTimer->start();
    ShowWindow();
    m_tray->StopBlinking();
}

void Tmainfrm::RestoreRequest()
{
    // A second start: the running copy comes to the front, as "Öffnen" would bring it.
    if (!isVisible())
        OpenCloseCmdExecute();
    else
        ShowWindow();
}

void Tmainfrm::OptionsCmdExecute()
{
    // The dialog has this window as parent only while it is visible; hidden, it opens on its own.
    Toptionsfrm dialog(m_monitor->AlarmHours(), m_monitor->AlarmMins(), *m_settings, isVisible() ? this : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // After acceptance the options go to the monitor with the launcher path, the refresher is set
    // anew and the query runs once.
    m_monitor->ApplyOptions(dialog.Options(), startProgram());
    applyRefreshSettings();
    RunWatchQuery();
}

void Tmainfrm::ExitCmdExecute()
{
    SavePlacement();
    // Set before close so closeEvent accepts instead of hiding, and its own quit is skipped.
    m_quitting = true;
    close();
    QCoreApplication::quit();
}

void Tmainfrm::showHelp()
{
    // A missing help file is reported each time help is asked for.
    if (!QFileInfo::exists(m_helpFile)) {
        ShowError(QStringLiteral("Die Hilfe-Datei \"%1\" wurde nicht gefunden.").arg(m_helpFile));
        return;
    }
    // The dialog is built once and reused while it exists; WA_DeleteOnClose deletes it when
    // closed.
    if (!m_help) {
        m_help = new QDialog(this);
        m_help->setObjectName(QStringLiteral("Helpfrm"));
        m_help->setWindowTitle(QStringLiteral("Klaxira - Hilfe"));
        m_help->setAttribute(Qt::WA_DeleteOnClose);
        auto* browser = new QTextBrowser(m_help);
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl::fromLocalFile(m_helpFile));
        auto* layout = new QVBoxLayout(m_help);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        m_help->resize(640, 480);
    }
    m_help->show();
    m_help->raise();
}

void Tmainfrm::OpenArticlePage()
{
    const int row = currentRow();
    // Rows with id 0 have no page to open.
    if (row < 0 || row >= m_monitor->Rows().size() || m_monitor->Rows()[row].id == 0)
        return;
    QString address = m_articleUrl;
    // Every %s becomes the id: a pattern ending in item=%s with id 123 ends in item=123.
    address.replace(QStringLiteral("%s"), QString::number(m_monitor->Rows()[row].id));
    const QUrl url(address);
    // The caller's URL hook, when given, replaces the desktop's browser.
    if (m_services.openUrl)
        m_services.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void Tmainfrm::closeEvent(QCloseEvent* event)
{
    // Without a tray icon closing always hides: a new start of the program shows the window again.
    if (!m_quitting && (!m_tray->HasIcon() || m_monitor->CloseToTray())) {
        hide();
        changesSeen();
        event->ignore();
        return;
    }
    // A real close saves placement, which returns early if ExitCmdExecute already saved it.
    SavePlacement();
    event->accept();
    // Quits once; ExitCmdExecute has set the flag and quits itself.
    if (!m_quitting) {
        m_quitting = true;
        QCoreApplication::quit();
    }
}

void Tmainfrm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // With a tray icon a minimised window disappears from the taskbar instead.
    if (event->type() == QEvent::WindowStateChange && m_tray->HasIcon() && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

bool Tmainfrm::event(QEvent* event)
{
    // Status tips get a leading space; an empty tip clears the bar, and the event is consumed.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? QString() : u' ' + tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool Tmainfrm::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the list are handled; all else passes on.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int rows = m_model->rowCount();
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter open the current article's page instead of moving the view.
            OpenArticlePage();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (rows > 0) {
                // Home and End jump to the first or last row keeping the column, using column 0
                // when none is current.
                const int column = std::max(0, m_list->currentIndex().column());
                m_list->selectionModel()->setCurrentIndex(
                    m_model->index(key->key() == Qt::Key_Home ? 0 : rows - 1, column), QItemSelectionModel::NoUpdate);
            }
            // Consumed even with no rows so the view does not act on them.
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace Klaxira
