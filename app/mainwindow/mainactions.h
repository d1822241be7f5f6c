#pragma once

#include <QKeySequence>
#include <QObject>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QComboBox;
class QLabel;
struct ArchiveActions;
struct BrowserActions;
struct SearchTabActions;
struct StoredActions;

// The commands of the main window with their German captions, shortcuts and hints, and the menus and
// tool bars they sit in. Behaviour is wired by the window and the subsystems.
class MainActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainActions)

public:
    explicit MainActions(QMainWindow* window);

    // The commands each part carries out, as that part takes them.
    ArchiveActions ForArchive() const;
    BrowserActions ForBrowser() const;
    SearchTabActions ForSearchTabs() const;
    StoredActions ForStoredViews() const;

    // Menu "&Suche"
    QAction* FindNewSearchCmd = nullptr;
    QAction* FindCloseAndSearchCmd = nullptr;
    QAction* FindNewDBSearch = nullptr;
    QAction* FindCloseSearchCmd = nullptr;
    QAction* FindCloseAllCmd = nullptr;
    QAction* FindUpdateCmd = nullptr;
    QAction* FindExitCmd = nullptr;
    // Menu "Artikel"
    QAction* AuctionUpdateCmd = nullptr;
    QAction* UpdateNonCurrentCmd = nullptr;
    QAction* AuctionsRemoveCmd = nullptr;
    QAction* ArticleDisplayCmd = nullptr;
    QAction* ArticleDisplayExtraCmd = nullptr;
    QAction* AuctionWatchCmd = nullptr;
    QAction* AuctionSaveCmd = nullptr;
    QAction* InvertSelCmd = nullptr;
    QAction* SelectAllCmd = nullptr;
    // Menu "Ansicht"
    QAction* ViewAuctionsCmd = nullptr;
    QAction* ViewBrowserCmd = nullptr;
    QAction* ViewStatisticsCmd = nullptr;
    QAction* ViewSectionsCmd = nullptr;
    QAction* ViewWatchLstCmd = nullptr;
    QAction* StartAlarmCmd = nullptr;
    QAction* ViewOptionsCmd = nullptr;
    // Menu "eBay"
    QAction* EbayStartCmd = nullptr;
    QAction* EbayMyEbayCmd = nullptr;
    QAction* EbayTimeCmd = nullptr;
    QAction* TrackArticleCmd = nullptr;
    QAction* ArchivePageCmd = nullptr;
    QAction* ShowArchiveCmd = nullptr;
    // Menu "Favoriten"
    QAction* ManageFavsCmd = nullptr;
    QAction* AddToFavsCmd = nullptr;
    // Menu "Datenbank"
    QAction* ExportCmd = nullptr;
    // Menu "Hilfe"
    QAction* HelpHelpCmd = nullptr;
    QAction* ImportCmd = nullptr;
    QAction* HelpInfoCmd = nullptr;
    // Shortcuts only
    QAction* CloseSearchKeyCmd = nullptr; // Ctrl+F4
    // Tool bar
    QAction* AddPageCmd = nullptr;
    QAction* AuctionsCmd = nullptr;
    QAction* BrowserCmd = nullptr;
    QAction* StatisticsCmd = nullptr;
    // Browser
    QAction* BrowserBackCmd = nullptr;
    QAction* BrowserForwardCmd = nullptr;
    QAction* BrowserCancelCmd = nullptr;
    QAction* BrowserRefreshCmd = nullptr;
    QAction* BrowserNewWindowCmd = nullptr;
    QAction* BrowserLoginCmd = nullptr;
    QAction* BrowserImportCmd = nullptr;
    QAction* BrowserCloseCmd = nullptr;
    QAction* BrowserCloseAllCmd = nullptr;
    QAction* BrowserCloseExtraCmd = nullptr;
    // Lists
    QAction* EditColsCmd = nullptr;

    QMenu* FindMenu = nullptr;
    QMenu* ArticleMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* EbayMenu = nullptr;
    QMenu* FavsMenu = nullptr; // FavsCmd: rebuilt whenever it opens
    QMenu* DatabaseMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QMenu* BrowserPop = nullptr; // pop-up menu of the browser tabs

    QToolBar* MainBar = nullptr;
    QToolBar* ViewBar = nullptr;
    QComboBox* cbPage = nullptr;
    QLabel* PageLabel = nullptr;

private:
    QAction* make(const char* name, const QString& caption, const QString& hint,
                  const QKeySequence& key = QKeySequence());
    QMainWindow* m_window;
};
