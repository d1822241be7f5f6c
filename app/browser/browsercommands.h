#pragma once

#include <QObject>
#include <QString>
#include <functional>

class ISecretStore;
class QAction;
class QMenu;
class SettingsFile;
class TBrowserView;
class TTestPlugIn;

// The main window's commands the browser carries out or enables.
struct BrowserActions
{
    QAction* BrowserBackCmd = nullptr;
    QAction* BrowserForwardCmd = nullptr;
    QAction* BrowserCancelCmd = nullptr;
    QAction* BrowserRefreshCmd = nullptr;
    QAction* BrowserCloseCmd = nullptr;
    QAction* BrowserCloseAllCmd = nullptr;
    QAction* BrowserCloseExtraCmd = nullptr;
    QAction* BrowserLoginCmd = nullptr;
    QAction* BrowserImportCmd = nullptr; // only enabled here; the page import carries it out
    QAction* EbayStartCmd = nullptr;
    QAction* EbayMyEbayCmd = nullptr;
    QAction* EbayTimeCmd = nullptr;
    QAction* TrackArticleCmd = nullptr;
    QMenu* BrowserPop = nullptr; // the tab row's menu
};

// The browser's commands as the main window offers them: back, forward, stop, reload and the three
// ways of closing pages, the tab row's double click and menu, filling in the site's login form, and
// the site's own pages (start page, "Mein eBay", the site's time, the bid tracking of an article).
class TBrowserCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBrowserCommands)

public:
    struct Services
    {
        TBrowserView& view;
        TTestPlugIn& module; // looked up quietly while the commands are enabled
        SettingsFile& settings;
        ISecretStore* secrets = nullptr; // the site password; null: none is kept
        // The module's address of that index; empty when the module failed (the failure was shown).
        std::function<QString(unsigned index)> theUrl;
        // The article address template with one "%s" (GetArticleURL).
        std::function<QString()> articleUrlTemplate;
        // Opens an address in a new browser tab and shows the browser view.
        std::function<void(const QString& address)> openPage;
        // Whether the articles view is shown, and the article number of the active list's current row
        // when that list shows stored articles (empty otherwise).
        std::function<bool()> articlesShown;
        std::function<QString()> currentStoredArticle;
        // Recomputes the enabling of every command (before the tab row's menu opens).
        std::function<void()> updateActions;
    };

    TBrowserCommands(const BrowserActions& actions, Services services, QObject* parent = nullptr);

    void BrowserLoginCmdExecute();
    // Opens the bid tracking of the article shown in the browser or of the active list's stored one.
    void TrackArticleCmdExecute();
    // Enables the page commands while pages are open, and the bid tracking where there is an article.
    void UpdateActions();

private:
    void openSitePage(unsigned index, const QString& number = QString());
    bool trackArticleEnabled();

    BrowserActions m_actions;
    Services m_services;
};
