/*
 * Wires the browser's menu and tool bar actions to the view and to the site's pages, and decides
 * which of them are enabled. Page commands go straight to TBrowserView. The site commands take an
 * address from the module by index through theUrl and open it in a new tab through openPage. Bid
 * tracking and its enabling both look at the browser's current address and at the active list's
 * stored article, but in different order.
 */
#include "browsercommands.h"

#include "browserview.h"
#include "korkeys.h"
#include "loginfill.h"
#include "moduleexports.h"
#include "secretstore.h"
#include "settings.h"
#include "tabcaption.h"
#include "testplugin.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

TBrowserCommands::TBrowserCommands(const BrowserActions& actions, Services services, QObject* parent)
    : QObject(parent), m_actions(actions), m_services(std::move(services))
{
    TBrowserView* view = &m_services.view;
    const BrowserActions& a = m_actions;
    connect(a.BrowserBackCmd, &QAction::triggered, view, &TBrowserView::Back);
    connect(a.BrowserForwardCmd, &QAction::triggered, view, &TBrowserView::Forward);
    connect(a.BrowserCancelCmd, &QAction::triggered, view, &TBrowserView::Stop);
    connect(a.BrowserRefreshCmd, &QAction::triggered, view, &TBrowserView::Refresh);
    connect(a.BrowserCloseCmd, &QAction::triggered, view, &TBrowserView::CloseCurrent);
    connect(a.BrowserCloseAllCmd, &QAction::triggered, view, &TBrowserView::CloseAll);
    connect(a.BrowserCloseExtraCmd, &QAction::triggered, view, &TBrowserView::CloseExtra);
    connect(a.BrowserLoginCmd, &QAction::triggered, this, &TBrowserCommands::BrowserLoginCmdExecute);
    connect(a.EbayStartCmd, &QAction::triggered, this, [this] { openSitePage(0); });
    connect(a.EbayMyEbayCmd, &QAction::triggered, this, [this] { openSitePage(2); });
    connect(a.EbayTimeCmd, &QAction::triggered, this, [this] { openSitePage(1); });
    connect(a.TrackArticleCmd, &QAction::triggered, this, &TBrowserCommands::TrackArticleCmdExecute);

    // The browser's tabs: double click closes, the pop-up menu offers the three close commands.
    QTabBar* tabs = view->Pages()->tabBar();
    // A double click outside any tab gives -1 and is ignored; otherwise the tab is made current
    // first because CloseCurrent closes only the current one.
    connect(tabs, &QTabBar::tabBarDoubleClicked, this, [view](int index) {
        if (index >= 0) {
            view->SetCurrentIndex(index);
            view->CloseCurrent();
        }
    });
    tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on a tab makes it current so the menu's close commands act on it; on empty bar
    // space the current tab stays. The enabling is recomputed before the menu shows.
    connect(tabs, &QWidget::customContextMenuRequested, this, [this, view, tabs](const QPoint& pos) {
        const int index = tabs->tabAt(pos);
        if (index >= 0)
            view->SetCurrentIndex(index);
        m_services.updateActions();
        m_actions.BrowserPop->popup(tabs->mapToGlobal(pos));
    });
}

void TBrowserCommands::UpdateActions()
{
    const BrowserActions& a = m_actions;
    const int tabs = m_services.view.TabCount();
    // Every page command, including the import this class only enables, needs one tab; closing the
    // others needs two.
    for (QAction* action : {a.BrowserBackCmd, a.BrowserForwardCmd, a.BrowserCancelCmd, a.BrowserRefreshCmd,
                            a.BrowserCloseCmd, a.BrowserCloseAllCmd, a.BrowserLoginCmd, a.BrowserImportCmd})
        action->setEnabled(tabs > 0);
    a.BrowserCloseExtraCmd->setEnabled(tabs > 1);
    a.TrackArticleCmd->setEnabled(trackArticleEnabled());
}

void TBrowserCommands::BrowserLoginCmdExecute()
{
    BrowserPage* page = m_services.view.CurrentBrowser();
    if (!page)
        return;
    // Used when no password is kept, so the fill always receives a store object.
    MemorySecretStore none;
    const auto theUrl = m_services.theUrl;
    LoginFillSettings settings{QUrl(theUrl(2)), theUrl(11), theUrl(12), theUrl(13),
                               m_services.settings.Get(KorKeys::Username)};
    BrowserLoginFill(std::make_shared<PageFormAccess>(*page), settings,
                     m_services.secrets ? *m_services.secrets : none);
}

void TBrowserCommands::openSitePage(unsigned index, const QString& number)
{
    QString address = m_services.theUrl(index);
    // An empty address (the module failed) or the literal "error" opens nothing.
    if (address.isEmpty() || address == QLatin1String("error"))
        return;
    // The site commands pass a null number and keep the address unchanged; only bid tracking
    // substitutes one.
    if (!number.isNull())
        address.replace(QStringLiteral("%s"), number);
    m_services.openPage(address);
}

bool TBrowserCommands::trackArticleEnabled()
{
    if (BrowserPage* page = m_services.view.CurrentBrowser()) {
        const QString address = page->Url().toString();
        const QString articleUrl = m_services.articleUrlTemplate();
        // The template with "%%" unescaped and "%s" removed is the part every article address
        // shares: a template ending in "item=%s" gives a text ending in "item=".
        const QString redirect = QString(articleUrl)
                                     .replace(QStringLiteral("%%"), QStringLiteral("%"))
                                     .replace(QStringLiteral("%s"), QString());
        if (!articleUrl.isEmpty() && address.contains(redirect, Qt::CaseInsensitive))
            return true;
        // After the redirect the page shows the article page's own address.
        // Looked up quietly: this runs whenever the program is idle and must not raise messages.
        QString articlePage;
        if (auto getTheUrl = VINDARO_RESOLVE(m_services.module, GetTheURL))
            articlePage = QString::fromLatin1(getTheUrl(14)).replace(QStringLiteral("%s"), QString());
        if (!articlePage.isEmpty() && address.contains(articlePage, Qt::CaseInsensitive))
            return true;
        // A shown browser whose page matches neither address disables the command even if a stored
        // article is selected; a hidden view falls through to the list.
        if (m_services.view.IsShown())
            return false;
    }
    return m_services.articlesShown() && !m_services.currentStoredArticle().isEmpty();
}

void TBrowserCommands::TrackArticleCmdExecute()
{
    QString number;
    // The list's article wins while the articles view is shown; with neither view shown there is
    // no article.
    if (m_services.articlesShown()) {
        number = m_services.currentStoredArticle();
    } else if (m_services.view.IsShown()) {
        if (BrowserPage* page = m_services.view.CurrentBrowser())
            number = ArticleNumberFromAddress(
                page->Url().toString(),
                QString(m_services.articleUrlTemplate()).replace(QStringLiteral("%%"), QStringLiteral("%")));
    } else {
        return;
    }
    // An address that does not fit the template gives an empty number and opens nothing.
    if (number.isEmpty())
        return;
    openSitePage(3, number);
}
