/*
 * Creates every command of the main window as a QAction and gives it a caption, a hint, a shortcut
 * and a themed icon. It lays the commands out in the menu bar, the browser popup and two tool
 * bars. All actions come from make, which parents them to the window and adds them to its action
 * list, and none is connected to a handler here. The For methods hand out subsets of the same
 * action pointers to the parts that react to them. One action can reach several parts, and its
 * checked or enabled state is the same in every menu and bar that shows it.
 */
#include "mainactions.h"

#include "archivecommands.h"
#include "browsercommands.h"
#include "icons.h"
#include "searchtabs.h"
#include "storedcommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// Every action is made here, with the window as its parent and owner and the name as its object
// name.
QAction* MainActions::make(const char* name, const QString& caption, const QString& hint, const QKeySequence& key)
{
    auto* action = new QAction(caption, m_window);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(hint);
    // With an empty hint, the tooltip is the caption without mnemonic marks. A caption "&Neue
    // Suche..." would show "Neue Suche..."; the copy keeps the action's own caption unchanged.
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    // An empty key sequence sets no shortcut.
    if (!key.isEmpty())
        action->setShortcut(key);
    m_window->addAction(action); // shortcuts work in every view
    return action;
}

// MainActions is a child of the window and is deleted with it; m_window is not owned.
MainActions::MainActions(QMainWindow* window)
    : QObject(window), m_window(window)
{

    // F3 to F5 open searches, F6 toggles the sections and F1 the help, while the Ctrl keys cover
    // article and selection commands.
    FindNewSearchCmd = make("FindNewSearchCmd", QStringLiteral("&Neue Suche..."),
                            QStringLiteral("Eine neue Suchanfrage an eBay auf einer neuen Registerkarte starten..."),
                            QKeySequence(Qt::Key_F3));
    FindCloseAndSearchCmd = make("FindCloseAndSearchCmd", QStringLiteral("Schließen und neue Suche..."),
                                 QStringLiteral("Eine neue Suchanfrage an eBay auf der aktuellen Registerkarte (falls "
                                                "vorhanden) starten..."),
                                 QKeySequence(Qt::Key_F4));
    FindNewDBSearch = make("FindNewDBSearch", QStringLiteral("Neue Datenbank-Suche..."),
                           QStringLiteral("Eine neue Suche in den gespeicherten Artikeln auf einer neuen Registerkarte "
                                          "starten..."),
                           QKeySequence(Qt::Key_F5));
    FindCloseSearchCmd = make("FindCloseSearchCmd", QStringLiteral("Suche schließen"),
                              QStringLiteral("Die aktuelle Suchanfrage schließen"));
    FindCloseAllCmd = make("FindCloseAllCmd", QStringLiteral("Alle Suchen schließen"),
                           QStringLiteral("Alle aktuellen Suchanfragen schließen"));
    FindUpdateCmd = make("FindUpdateCmd", QStringLiteral("Nach Aktualisierungen suchen..."),
                         QStringLiteral("Vindaro auf dem neusten Stand halten..."));
    FindExitCmd = make("FindExitCmd", QStringLiteral("Vindaro beenden"), QStringLiteral("Das Programm beenden"));

    AuctionUpdateCmd = make("AuctionUpdateCmd", QStringLiteral("Artikel aktualisieren..."),
                            QStringLiteral("Die markierten Artikel aktualisieren"), QKeySequence(Qt::CTRL | Qt::Key_R));
    UpdateNonCurrentCmd = make("UpdateNonCurrentCmd", QStringLiteral("Alle unvollständigen Artikel aktualisieren"),
                               QStringLiteral("Die unvollständig gespeicherten Artikel, die abgelaufen sind, "
                                              "aktualisieren"));
    AuctionsRemoveCmd = make("AuctionsRemoveCmd", QStringLiteral("Markierte Artikel entfernen"),
                             QStringLiteral("Die markierten Artikel aus der Liste entfernen"),
                             QKeySequence(Qt::Key_Delete));
    ArticleDisplayCmd = make("ArticleDisplayCmd", QStringLiteral("Artikelseite aufrufen"),
                             QStringLiteral("Die Artikelseite der aktuellen Auswahl im internen Browser aufrufen"));
    ArticleDisplayExtraCmd = make("ArticleDisplayExtraCmd", QStringLiteral("Artikelseite im Hintergrund aufrufen"),
                                  QStringLiteral("Die Artikelseite der aktuellen Auswahl im internen Browser aufrufen, "
                                                 "aber in dieser Oberfläche bleiben"));
    AuctionWatchCmd = make("AuctionWatchCmd", QStringLiteral("Artikel beobachten"),
                           QStringLiteral("Die/Den markierten Artikel speichern und beobachten"),
                           QKeySequence(Qt::CTRL | Qt::Key_B));
    AuctionSaveCmd = make("AuctionSaveCmd", QStringLiteral("Artikel speichern"),
                          QStringLiteral("Die markierten Artikel speichern..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    InvertSelCmd = make("InvertSelCmd", QStringLiteral("Auswahl umkehren"),
                        QStringLiteral("Alle nicht markierten Artikel markieren"));
    SelectAllCmd = make("SelectAllCmd", QStringLiteral("Alles markieren"), QStringLiteral("Alle Artikel markieren"),
                        QKeySequence(Qt::CTRL | Qt::Key_A));

    ViewAuctionsCmd = make("ViewAuctionsCmd", QStringLiteral("Auktionen"),
                           QStringLiteral("Zur Artikel-Oberfläche wechseln"), QKeySequence(Qt::CTRL | Qt::Key_Less));
    ViewBrowserCmd = make("ViewBrowserCmd", QStringLiteral("Browser"), QStringLiteral("Zur Browser-Oberfläche wechseln"),
                          QKeySequence(Qt::CTRL | Qt::Key_Y));
    ViewStatisticsCmd = make("ViewStatisticsCmd", QStringLiteral("Statistik"),
                             QStringLiteral("Zur Statistik-Oberfläche wechseln"));
    // The view actions become checkable before joining the group; the group, exclusive by default,
    // then keeps at most one checked.
    for (QAction* a : {ViewAuctionsCmd, ViewBrowserCmd, ViewStatisticsCmd})
        a->setCheckable(true);
    auto* viewGroup = new QActionGroup(this);
    viewGroup->addAction(ViewAuctionsCmd);
    viewGroup->addAction(ViewBrowserCmd);
    viewGroup->addAction(ViewStatisticsCmd);
    // The article view starts checked; choosing another view unchecks it through the group.
    ViewAuctionsCmd->setChecked(true);
    ViewSectionsCmd = make("ViewSectionsCmd", QStringLiteral("Sektionen"),
                           QStringLiteral("Die Liste der Sektionen anzeigen/verstecken"), QKeySequence(Qt::Key_F6));
    // A plain toggle outside any group, starting on.
    ViewSectionsCmd->setCheckable(true);
    ViewSectionsCmd->setChecked(true);
    ViewWatchLstCmd = make("ViewWatchLstCmd", QStringLiteral("Beobachtete Artikel anzeigen"),
                           QStringLiteral("Die Liste der beobachteten Artikel anzeigen"));
    StartAlarmCmd = make("StartAlarmCmd", QStringLiteral("Klaxira starten..."),
                         QStringLiteral("Startet Klaxira, das Programm für die Biet-Erinnerung beobachteter Artikel"));
    ViewOptionsCmd = make("ViewOptionsCmd", QStringLiteral("Optionen..."),
                          QStringLiteral("Die allgemeinen Einstellungen bearbeiten..."));

    EbayStartCmd = make("EbayStartCmd", QStringLiteral("eBay-Startseite"),
                        QStringLiteral("Die eBay-Startseite im internen Browser aufrufen"));
    EbayMyEbayCmd = make("EbayMyEbayCmd", QStringLiteral("Mein eBay"),
                         QStringLiteral("Mein eBay im internen Browser aufrufen"));
    EbayTimeCmd = make("EbayTimeCmd", QStringLiteral("Die offizielle eBay-Zeit"),
                       QStringLiteral("Die offizielle eBay-Zeit im internen Browser anzeigen"));
    TrackArticleCmd = make("TrackArticleCmd", QStringLiteral("Artikel mit eBay beobachten"),
                           QStringLiteral("Den ausgewählten Artikel in der Artikelliste oder den aktuellen Artikel im "
                                          "Browser mit eBay beobachten"));
    ArchivePageCmd = make("ArchivePageCmd", QStringLiteral("Seite archivieren"),
                          QStringLiteral("Die Artikelseite mit ihren Bildern auf Deinem Rechner aufbewahren"));
    ShowArchiveCmd = make("ShowArchiveCmd", QStringLiteral("Archiv anzeigen"),
                          QStringLiteral("Die aufbewahrte Artikelseite ohne Verbindung zu eBay im Browser "
                                         "anzeigen"));
    // ArchivePageCmd gets its icon here; ShowArchiveCmd gets none in this constructor.
    ArchivePageCmd->setIcon(ProgramIcons::Themed(QStringLiteral("document-save-as")));

    ManageFavsCmd = make("ManageFavsCmd", QStringLiteral("Favoriten verwalten..."),
                         QStringLiteral("Deine gespeicherten Suchanfragen verwalten..."));
    AddToFavsCmd = make("AddToFavsCmd", QStringLiteral("Aktuelle eBay-Suche hinzufügen..."),
                        QStringLiteral("Die Online-Suchanfrage der aktuellen Registerkarte zu den Favoriten "
                                       "hinzufügen..."));
    ExportCmd = make("ExportCmd", QStringLiteral("Export..."),
                     QStringLiteral("Die markierten Artikel oder alle Artikel exportieren..."));
    // An empty hint leaves the status tip empty and takes the tooltip from the caption.
    HelpHelpCmd = make("HelpHelpCmd", QStringLiteral("Vindaro-Hilfe"), QString(), QKeySequence(Qt::Key_F1));
    ImportCmd = make("ImportCmd", QStringLiteral("Aus Version 1 importieren..."),
                     QStringLiteral("Die Liste der beobachteten Artikel in die Datenbank importieren..."));
    HelpInfoCmd = make("HelpInfoCmd", QStringLiteral("Info..."), QStringLiteral("Informationen zum Programm anzeigen..."));
    // A separate action for Ctrl+F4 with no hint. It is placed in no menu or bar here and works
    // only because make added it to the window.
    CloseSearchKeyCmd = make("CloseSearchKeyCmd", QStringLiteral("Suche schließen"), QString(),
                             QKeySequence(Qt::CTRL | Qt::Key_F4));

    AddPageCmd = make("AddPageCmd", QStringLiteral("Hinzufügen"),
                      QStringLiteral("Bei der Wahl einer anderen Seite, das Ergebnis zu der aktuellen Liste "
                                     "hinzufügen"));
    // Checkable on its own, outside any group, starting off.
    AddPageCmd->setCheckable(true);
    AuctionsCmd = make("AuctionsCmd", QStringLiteral("Artikel"), QStringLiteral("Zur Suchansicht wechseln"));
    BrowserCmd = make("BrowserCmd", QStringLiteral("Browser"), QStringLiteral("Zur Browser-Ansicht wechseln"));
    StatisticsCmd = make("StatisticsCmd", QStringLiteral("Statistik"), QStringLiteral("Zur Statistik-Ansicht wechseln"));
    // A second exclusive group, for the view bar. It is separate from viewGroup, and nothing here
    // keeps the two sets checked alike.
    auto* toggleGroup = new QActionGroup(this);
    for (QAction* a : {AuctionsCmd, BrowserCmd, StatisticsCmd}) {
        a->setCheckable(true);
        toggleGroup->addAction(a);
    }
    // The view bar starts on the article view, like the view menu.
    AuctionsCmd->setChecked(true);

    BrowserBackCmd = make("BrowserBackCmd", QStringLiteral("Zurück"), QStringLiteral("Einen Schritt zurück"));
    BrowserForwardCmd = make("BrowserForwardCmd", QStringLiteral("Vorwärts"), QStringLiteral("Vorwärts"));
    BrowserCancelCmd = make("BrowserCancelCmd", QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"));
    BrowserRefreshCmd = make("BrowserRefreshCmd", QStringLiteral("Aktualisieren"), QStringLiteral("Aktualisieren"));
    BrowserNewWindowCmd = make("BrowserNewWindowCmd", QStringLiteral("Neues Fenster"),
                               QStringLiteral("Ein neues Browserenster öffnen"), QKeySequence(Qt::CTRL | Qt::Key_N));
    // Login and import have no caption, so their tool buttons show only the icon, and the tooltip
    // comes from the hint.
    BrowserLoginCmd = make("BrowserLoginCmd", QString(),
                           QStringLiteral("Die ebay(tm) Login Daten ausfüllen (nur möglich, wenn die "
                                          "ebay(tm)-Einloggen Seite angezeigt wird)"));
    BrowserImportCmd = make("BrowserImportCmd", QString(), QStringLiteral("Den Artikel auf dieser Artikelseite speichern..."));
    BrowserCloseCmd = make("BrowserCloseCmd", QStringLiteral("Schließen"), QStringLiteral("Die aktuelle Seite schließen"));
    BrowserCloseAllCmd = make("BrowserCloseAllCmd", QStringLiteral("Alle schließen"),
                              QStringLiteral("Alle geöffneten Seiten schließen"));
    BrowserCloseExtraCmd = make("BrowserCloseExtraCmd", QStringLiteral("Alle, bis auf diese, schließen"),
                                QStringLiteral("Alle geöffneten Seiten, bis auf die aktuelle, schließen"));
    // Placed in no menu or bar here; it reaches the search tabs only through ForSearchTabs.
    EditColsCmd = make("EditColsCmd", QStringLiteral("Spalten bearbeiten..."),
                       QStringLiteral("Spalten hinzufügen, verstecken und verschieben"));

    // Icons are set once on the action, so every menu and bar showing it, and every part handed
    // it, shows the same icon.
    BrowserBackCmd->setIcon(ProgramIcons::Themed(QStringLiteral("go-previous")));
    BrowserForwardCmd->setIcon(ProgramIcons::Themed(QStringLiteral("go-next")));
    BrowserCancelCmd->setIcon(ProgramIcons::Themed(QStringLiteral("process-stop")));
    BrowserRefreshCmd->setIcon(ProgramIcons::Themed(QStringLiteral("view-refresh")));
    BrowserNewWindowCmd->setIcon(ProgramIcons::Themed(QStringLiteral("window-new")));
    BrowserLoginCmd->setIcon(ProgramIcons::Themed(QStringLiteral("dialog-password")));
    BrowserImportCmd->setIcon(ProgramIcons::Themed(QStringLiteral("vindaro-import")));
    FindNewSearchCmd->setIcon(ProgramIcons::Themed(QStringLiteral("edit-find")));
    FindCloseAndSearchCmd->setIcon(ProgramIcons::Themed(QStringLiteral("edit-find-replace")));
    FindNewDBSearch->setIcon(ProgramIcons::Themed(QStringLiteral("vindaro-dbsearch")));
    AuctionsRemoveCmd->setIcon(ProgramIcons::Themed(QStringLiteral("edit-delete")));
    AuctionUpdateCmd->setIcon(ProgramIcons::Themed(QStringLiteral("view-refresh")));
    AuctionWatchCmd->setIcon(ProgramIcons::Themed(QStringLiteral("vindaro-watch")));
    AuctionSaveCmd->setIcon(ProgramIcons::Themed(QStringLiteral("document-save")));
    InvertSelCmd->setIcon(ProgramIcons::Themed(QStringLiteral("edit-select-invert")));
    AddPageCmd->setIcon(ProgramIcons::Themed(QStringLiteral("vindaro-addpage")));
    ViewWatchLstCmd->setIcon(ProgramIcons::Themed(QStringLiteral("vindaro-watchlist")));
    StartAlarmCmd->setIcon(ProgramIcons::Themed(QStringLiteral("vindaro-alarm")));
    ViewSectionsCmd->setIcon(ProgramIcons::Themed(QStringLiteral("folder")));

    // Menus appear on the bar in the order they are added, from Suche to Hilfe.
    QMenuBar* bar = window->menuBar();
    FindMenu = bar->addMenu(QStringLiteral("&Suche"));
    FindMenu->addActions({FindNewSearchCmd, FindCloseAndSearchCmd});
    FindMenu->addSeparator();
    FindMenu->addAction(FindNewDBSearch);
    FindMenu->addSeparator();
    FindMenu->addActions({FindCloseSearchCmd, FindCloseAllCmd});
    FindMenu->addSeparator();
    FindMenu->addAction(FindUpdateCmd);
    FindMenu->addSeparator();
    FindMenu->addAction(FindExitCmd);

    ArticleMenu = bar->addMenu(QStringLiteral("Artikel"));
    ArticleMenu->addActions({AuctionUpdateCmd, UpdateNonCurrentCmd});
    ArticleMenu->addSeparator();
    ArticleMenu->addAction(AuctionsRemoveCmd);
    ArticleMenu->addSeparator();
    ArticleMenu->addActions({ArticleDisplayCmd, ArticleDisplayExtraCmd});
    ArticleMenu->addSeparator();
    ArticleMenu->addActions({AuctionWatchCmd, AuctionSaveCmd});
    ArticleMenu->addSeparator();
    ArticleMenu->addActions({InvertSelCmd, SelectAllCmd});

    ViewMenu = bar->addMenu(QStringLiteral("Ansicht"));
    ViewMenu->addActions({ViewAuctionsCmd, ViewBrowserCmd, ViewStatisticsCmd});
    ViewMenu->addSeparator();
    ViewMenu->addAction(ViewSectionsCmd);
    ViewMenu->addSeparator();
    ViewMenu->addActions({ViewWatchLstCmd, StartAlarmCmd});
    ViewMenu->addSeparator();
    ViewMenu->addAction(ViewOptionsCmd);

    EbayMenu = bar->addMenu(QStringLiteral("eBay"));
    EbayMenu->setObjectName(QStringLiteral("ebayEbayCmd"));
    EbayMenu->addActions({EbayStartCmd, EbayMyEbayCmd, EbayTimeCmd});
    EbayMenu->addSeparator();
    EbayMenu->addAction(TrackArticleCmd);
    EbayMenu->addSeparator();
    // The archive actions also appear in BrowserPop below; they are the same objects, so disabling
    // one disables it in both places.
    EbayMenu->addActions({ArchivePageCmd, ShowArchiveCmd});

    FavsMenu = bar->addMenu(QStringLiteral("Favoriten"));
    FavsMenu->setObjectName(QStringLiteral("FavsCmd"));
    FavsMenu->addActions({ManageFavsCmd, AddToFavsCmd});
    // The favourites menu ends with a separator after its two commands; nothing more is added to
    // it here.
    FavsMenu->addSeparator();

    DatabaseMenu = bar->addMenu(QStringLiteral("Datenbank"));
    DatabaseMenu->addAction(ExportCmd);

    HelpMenu = bar->addMenu(QStringLiteral("Hilfe"));
    HelpMenu->addAction(HelpHelpCmd);
    HelpMenu->addSeparator();
    // The import command sits in the help menu, between the help and the info commands.
    HelpMenu->addAction(ImportCmd);
    HelpMenu->addSeparator();
    HelpMenu->addAction(HelpInfoCmd);

    // A popup that is not on the menu bar, owned by the window and handed on through ForBrowser.
    BrowserPop = new QMenu(window);
    BrowserPop->setObjectName(QStringLiteral("BrowserPop"));
    BrowserPop->addActions({BrowserCloseCmd, BrowserCloseAllCmd, BrowserCloseExtraCmd});
    BrowserPop->addSeparator();
    BrowserPop->addActions({ArchivePageCmd, ShowArchiveCmd});

    MainBar = new QToolBar(QStringLiteral("Werkzeuge"), window);
    MainBar->setObjectName(QStringLiteral("MainBar"));
    // Icons only: each action on this bar shows just the icon set above, with its tooltip for the
    // text.
    MainBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    MainBar->addActions({FindNewSearchCmd, FindCloseAndSearchCmd, FindNewDBSearch});
    MainBar->addSeparator();
    MainBar->addActions({AuctionsRemoveCmd, AuctionUpdateCmd, AuctionWatchCmd, AuctionSaveCmd});
    MainBar->addSeparator();
    MainBar->addAction(InvertSelCmd);
    MainBar->addSeparator();
    // The page label and the page box are widgets on the bar, not actions; setBuddy ties the label
    // to the box.
    PageLabel = new QLabel(QStringLiteral("Seite:"), MainBar);
    MainBar->addWidget(PageLabel);
    cbPage = new QComboBox(MainBar);
    cbPage->setObjectName(QStringLiteral("cbPage"));
    cbPage->setStatusTip(QStringLiteral("Eine der nächsten Seiten anzeigen"));
    // The tooltip copies the status tip, so hover text and status bar read the same.
    cbPage->setToolTip(cbPage->statusTip());
    cbPage->setMinimumWidth(60);
    PageLabel->setBuddy(cbPage);
    MainBar->addWidget(cbPage);
    // widgetForAction below finds a button only once the action is on the bar; before that it
    // gives null.
    MainBar->addAction(AddPageCmd);
    // No menu holds this command: the Tab key goes on to it from the page box.
    MainBar->widgetForAction(AddPageCmd)->setFocusPolicy(Qt::TabFocus);
    MainBar->addSeparator();
    MainBar->addActions({ViewWatchLstCmd, StartAlarmCmd});
    MainBar->addSeparator();
    MainBar->addAction(ViewSectionsCmd);
    // Both bars go to the top area; MainBar is added first, ViewBar after it.
    window->addToolBar(Qt::TopToolBarArea, MainBar);

    ViewBar = new QToolBar(QStringLiteral("Ansichten"), window);
    ViewBar->setObjectName(QStringLiteral("ViewBar"));
    // Text only, so its three actions need no icons.
    ViewBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ViewBar->addActions({AuctionsCmd, BrowserCmd, StatisticsCmd});
    window->addToolBar(Qt::TopToolBarArea, ViewBar);
}

// Returns plain pointers to the same actions; the window stays their owner, so the struct is
// usable only while the window lives.
ArchiveActions MainActions::ForArchive() const
{
    ArchiveActions a;
    a.ArchivePageCmd = ArchivePageCmd;
    a.ShowArchiveCmd = ShowArchiveCmd;
    return a;
}

// The browser gets its own commands, the eBay commands and the BrowserPop menu; the archive
// commands in that menu come through ForArchive instead.
BrowserActions MainActions::ForBrowser() const
{
    BrowserActions a;
    a.BrowserBackCmd = BrowserBackCmd;
    a.BrowserForwardCmd = BrowserForwardCmd;
    a.BrowserCancelCmd = BrowserCancelCmd;
    a.BrowserRefreshCmd = BrowserRefreshCmd;
    a.BrowserCloseCmd = BrowserCloseCmd;
    a.BrowserCloseAllCmd = BrowserCloseAllCmd;
    a.BrowserCloseExtraCmd = BrowserCloseExtraCmd;
    a.BrowserLoginCmd = BrowserLoginCmd;
    a.BrowserImportCmd = BrowserImportCmd;
    a.EbayStartCmd = EbayStartCmd;
    a.EbayMyEbayCmd = EbayMyEbayCmd;
    a.EbayTimeCmd = EbayTimeCmd;
    a.TrackArticleCmd = TrackArticleCmd;
    a.BrowserPop = BrowserPop;
    return a;
}

// Several of these actions also go to other parts: the archive commands to ForArchive, and
// AuctionUpdateCmd and AuctionSaveCmd to ForStoredViews. One trigger may therefore reach handlers
// from more than one part.
SearchTabActions MainActions::ForSearchTabs() const
{
    SearchTabActions a;
    a.FindNewSearchCmd = FindNewSearchCmd;
    a.FindCloseAndSearchCmd = FindCloseAndSearchCmd;
    a.FindCloseSearchCmd = FindCloseSearchCmd;
    a.FindCloseAllCmd = FindCloseAllCmd;
    a.AuctionsRemoveCmd = AuctionsRemoveCmd;
    a.InvertSelCmd = InvertSelCmd;
    a.SelectAllCmd = SelectAllCmd;
    a.ArticleDisplayCmd = ArticleDisplayCmd;
    a.ArticleDisplayExtraCmd = ArticleDisplayExtraCmd;
    a.AddPageCmd = AddPageCmd;
    // cbPage is the combo box itself on the tool bar, not an action.
    a.cbPage = cbPage;
    a.AuctionSaveCmd = AuctionSaveCmd;
    a.AuctionWatchCmd = AuctionWatchCmd;
    a.AuctionUpdateCmd = AuctionUpdateCmd;
    a.EditColsCmd = EditColsCmd;
    a.ArchivePageCmd = ArchivePageCmd;
    a.ShowArchiveCmd = ShowArchiveCmd;
    return a;
}

// The stored views get the watch-list and database-search commands and share the update and save
// commands with the search tabs.
StoredActions MainActions::ForStoredViews() const
{
    StoredActions a;
    a.ViewWatchLstCmd = ViewWatchLstCmd;
    a.FindNewDBSearch = FindNewDBSearch;
    a.AuctionUpdateCmd = AuctionUpdateCmd;
    a.UpdateNonCurrentCmd = UpdateNonCurrentCmd;
    a.AuctionSaveCmd = AuctionSaveCmd;
    return a;
}
