#pragma once

#include "articlehost.h"
#include "findinfo.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class ArticleRowSource;
class ColumnLayout;
class ICurrencyTable;
class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class TArticleGrid;
class TArticleTab;
class TTestPlugIn;

// What the search tabs need of the main window beyond the article tabs' services.
class ISearchHost : public IArticleHost
{
public:
    // The site module's holder: every export is looked up right before its call.
    virtual TTestPlugIn& Module() = 0;
    // The busy lock (SetSearchCommandsEnabled).
    virtual void SetSearchCommandsEnabled(bool enabled) = 0;
    // Whether the busy lock is on: site work runs on one of the tabs' rows.
    virtual bool SiteRequestRunning() = 0;
    virtual void ShowArticlesView() = 0;
    virtual bool ArticlesViewShown() = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // Shows the status line again: the current hint, or else the active tab's line.
    virtual void RefreshStatusLine() = 0;
    // The column template X.
    virtual const ColumnLayout& ColumnTemplate() = 0;
    // The currency list the module turns the page's currency texts into row numbers of.
    virtual ICurrencyTable& Currencies() = 0;
};

// The main window's commands the tabs carry out, enable, or offer in the list's menu.
struct SearchTabActions
{
    QAction* FindNewSearchCmd = nullptr;
    QAction* FindCloseAndSearchCmd = nullptr;
    QAction* FindCloseSearchCmd = nullptr;
    QAction* FindCloseAllCmd = nullptr;
    QAction* AuctionsRemoveCmd = nullptr;
    QAction* InvertSelCmd = nullptr;
    QAction* SelectAllCmd = nullptr;
    QAction* ArticleDisplayCmd = nullptr;
    QAction* ArticleDisplayExtraCmd = nullptr;
    QAction* AddPageCmd = nullptr;
    QComboBox* cbPage = nullptr;
    // Only offered in the list's menu; other parts carry them out.
    QAction* AuctionSaveCmd = nullptr;
    QAction* AuctionWatchCmd = nullptr;
    QAction* AuctionUpdateCmd = nullptr;
    QAction* EditColsCmd = nullptr;
    QAction* ArchivePageCmd = nullptr;
    QAction* ShowArchiveCmd = nullptr;
};

// The tabs of the articles view (the tab control `Pages`) with their `SearchInfos`: site searches
// into new or reused tabs, paging through `cbPage` with AddPage, closing one or all tabs, tab
// change and the tab's status line. Tabs over stored articles (sections, database search) are made
// elsewhere and added with AddTab; they share the bookkeeping, status line and closing here.
class TSearchTabs final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSearchTabs)

public:
    // The search dialog: the parameters of a new search, or nothing when it was not closed with its
    // search button. Unset, the commands that need it (F3, F4) stay disabled.
    using SearchDialog = std::function<std::optional<TFindInfo>()>;

    TSearchTabs(ISearchHost& host, QTabWidget& pages, const SearchTabActions& actions, QObject* parent = nullptr);
    ~TSearchTabs() override;

    void SetSearchDialog(SearchDialog dialog) { m_dialog = std::move(dialog); }
    bool HasSearchDialog() const { return static_cast<bool>(m_dialog); }

    // --- tabs ---
    // The tab control `Pages` the tabs live in.
    QTabWidget& Pages() const { return m_pages; }
    int TabCount() const;
    TArticleTab* Tab(int index) const;
    TArticleTab* ActiveTab() const;
    int ActiveIndex() const;
    // The grid of the active tab while the articles view is shown, else null.
    TArticleGrid* ActiveGrid() const;
    const QList<TFindInfo>& SearchInfos() const { return m_infos; }
    // The active tab's entry, or null.
    const TFindInfo* ActiveInfo() const;

    // A new tab over `source` with the list menu and colours of every tab, not yet added.
    std::unique_ptr<TArticleTab> MakeTab(std::unique_ptr<ArticleRowSource> source);
    // Appends a tab as the last, active tab with its info; the countdown stops. Returns its index.
    int AddTab(std::unique_ptr<TArticleTab> tab, const TFindInfo& info, const QString& caption);

    // --- searches ---
    // RunSearch with the search dialog (F3: reuse false; F4: reuse true). False when nothing ran.
    bool RunSearch(bool reuse);
    // RunSearch with given parameters (a favourite, or a test): no dialog.
    bool RunSearch(bool reuse, const TFindInfo& given);
    // F4: reuses the active tab only when it is a site search tab.
    bool CloseAndSearch();
    // `cbPage` changed by the user to page `page` (1-based).
    void PageChosen(int page);
    // Fills `cbPage` with the pages of `total` hits at `pageSize` a page.
    void FillPageList(int total, int pageSize);

    // --- closing and switching ---
    void CloseActiveTab();
    void CloseAllTabs();
    // PagesChange: the tab control shows another tab.
    void TabChanged(int index);

    // --- status ---
    // The active tab's status line; empty when there is none to show.
    QString TabStatusText() const;
    void ShowTabStatus();

    // Enables the commands of the tabs and lists (AuctionsRemoveCmd, InvertSelCmd, SelectAllCmd,
    // ArticleDisplayCmd, ArticleDisplayExtraCmd, FindCloseSearchCmd, FindCloseAllCmd, F3, F4).
    void UpdateActions(bool siteRequestRunning);
    // Every tab takes the main window's colours.
    void ColorsChanged();
    // Every tab takes the column template again (the column dialog changed it).
    void ColumnsChanged();

signals:
    // A tab was added, closed or reused.
    void TabsChanged();

private:
    bool runSearch(bool reuse, const std::optional<TFindInfo>& given);
    bool request(TArticleTab& tab, TFindInfo& info, int skip, bool seller, bool countTotal);
    void applyStoredMarks(TArticleTab& tab, int firstRow);
    void setCaption(int index, const TFindInfo& info);
    void showPagingOf(int index);
    void wire();
    void removeTabAt(int index);

    ISearchHost& m_host;
    QTabWidget& m_pages;
    SearchTabActions m_actions;
    QMenu* m_listMenu = nullptr;
    QMenu* m_tabMenu = nullptr;
    QList<TFindInfo> m_infos;
    SearchDialog m_dialog;
    bool m_fillingPages = false;
};
