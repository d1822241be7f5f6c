/*
 * Runs the articles view's tabs. The tab at index i in m_pages has its TFindInfo at index i in
 * m_infos, and every add, reuse and close keeps the two lists aligned. A site search goes from the
 * dialog or given parameters through a module lookup to a new or reused tab. From there, request
 * calls the module export that fills the tab's ResultTable and hit count, and then the caption,
 * page box, stored marks and status follow. Paging calls request again with a row offset. A
 * BusyLock disables the host's search commands around each site request, and closing is refused
 * while one runs.
 */
#include "searchtabs.h"

#include "articlegrid.h"
#include "articlestore.h"
#include "articletab.h"
#include "cp1252.h"
#include "moduleexports.h"
#include "referencedata.h"
#include "resultrows.h"
#include "resulttable.h"
#include "services.h"
#include "testplugin.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Shown while a tab searches; setCaption then appends the search words.
const QString SearchCaption = QStringLiteral("Suche");

// A search text of ten or more digits is an article number: its page opens instead of a search.
bool isArticleNumber(const QString& text)
{
    // "1234567890" has ten digits and opens the article page. "123456789" and "12345abcde" search
    // normally.
    if (text.size() < 10)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The count text of the result page ("1.234") as a number; 0 when it has no digits or is too big.
int totalOf(const char* text)
{
    // Only the digits are kept, so "1.234" gives 1234 and "1,5" gives 15. No digits, or more than
    // an int holds, makes toInt fail and gives 0.
    if (!text)
        return 0;
    QString digits;
    for (const char* c = text; *c; ++c) {
        if (*c >= '0' && *c <= '9')
            digits += QLatin1Char(*c);
    }
    bool ok = false;
    const int total = digits.toInt(&ok);
    return ok ? total : 0;
}

ResultRowSource* resultRows(TArticleTab* tab)
{
    // Null for no tab, or for a tab whose source is not a ResultRowSource (tabs over stored
    // articles). The search code uses this to tell site search tabs apart.
    return tab ? qobject_cast<ResultRowSource*>(&tab->Source()) : nullptr;
}

// The busy lock around a site request.
class BusyLock final
{
public:
    // The commands are disabled for the lock's lifetime and enabled again on every return path,
    // early returns included. Copying is deleted so each lock enables the commands exactly once.
    explicit BusyLock(ISearchHost& host) : m_host(host) { m_host.SetSearchCommandsEnabled(false); }
    ~BusyLock() { m_host.SetSearchCommandsEnabled(true); }
    BusyLock(const BusyLock&) = delete;
    BusyLock& operator=(const BusyLock&) = delete;

private:
    ISearchHost& m_host;
};

} // namespace

TSearchTabs::TSearchTabs(ISearchHost& host, QTabWidget& pages, const SearchTabActions& actions, QObject* parent)
    : QObject(parent), m_host(host), m_pages(pages), m_actions(actions)
{
    // Both menus are children of the tab control, which deletes them. MakeTab hands the list menu
    // to every tab.
    m_listMenu = new QMenu(&m_pages);
    m_listMenu->setObjectName(QStringLiteral("ListPop"));
    m_listMenu->addActions({m_actions.AuctionSaveCmd, m_actions.AuctionWatchCmd});
    m_listMenu->addSeparator();
    m_listMenu->addActions({m_actions.AuctionUpdateCmd, m_actions.AuctionsRemoveCmd});
    m_listMenu->addSeparator();
    m_listMenu->addActions({m_actions.ArticleDisplayCmd, m_actions.ArticleDisplayExtraCmd});
    m_listMenu->addSeparator();
    // The archive pair is added only when both actions exist.
    if (m_actions.ArchivePageCmd && m_actions.ShowArchiveCmd) {
        m_listMenu->addActions({m_actions.ArchivePageCmd, m_actions.ShowArchiveCmd});
        m_listMenu->addSeparator();
    }
    m_listMenu->addAction(m_actions.EditColsCmd);

    m_tabMenu = new QMenu(&m_pages);
    m_tabMenu->setObjectName(QStringLiteral("PagesPop"));
    m_tabMenu->addActions({m_actions.FindCloseSearchCmd, m_actions.FindCloseAllCmd});
    // wire connects to the action pointers, so they must be set before construction.
    wire();
}

TSearchTabs::~TSearchTabs() = default;

void TSearchTabs::wire()
{
    const SearchTabActions& a = m_actions;
    connect(a.FindNewSearchCmd, &QAction::triggered, this, [this] { RunSearch(false); });
    connect(a.FindCloseAndSearchCmd, &QAction::triggered, this, &TSearchTabs::CloseAndSearch);
    connect(a.FindCloseSearchCmd, &QAction::triggered, this, &TSearchTabs::CloseActiveTab);
    connect(a.FindCloseAllCmd, &QAction::triggered, this, &TSearchTabs::CloseAllTabs);
    // The box is 0-based and pages are 1-based, so entry 0 is page 1. m_fillingPages ignores
    // entries set while the list is filled.
    connect(a.cbPage, &QComboBox::activated, this, [this](int index) {
        if (!m_fillingPages && index >= 0)
            PageChosen(index + 1);
    });
    // The row count changed, so the status line is shown again.
    connect(a.AuctionsRemoveCmd, &QAction::triggered, this, [this] {
        if (TArticleTab* tab = ActiveTab()) {
            tab->RemoveMarkedRows();
            ShowTabStatus();
        }
    });
    connect(a.InvertSelCmd, &QAction::triggered, this, [this] {
        if (TArticleTab* tab = ActiveTab())
            tab->InvertMarks();
    });
    connect(a.SelectAllCmd, &QAction::triggered, this, [this] {
        if (TArticleTab* tab = ActiveTab())
            tab->MarkAll();
    });
    // ActiveGrid is null when the view is hidden or no tab exists, so ActiveTab is not null
    // inside.
    connect(a.ArticleDisplayCmd, &QAction::triggered, this, [this] {
        if (ActiveGrid())
            ActiveTab()->OpenArticlePages(true);
    });
    connect(a.ArticleDisplayExtraCmd, &QAction::triggered, this, [this] {
        if (ActiveGrid())
            ActiveTab()->OpenArticlePages(false);
    });

    connect(&m_pages, &QTabWidget::currentChanged, this, &TSearchTabs::TabChanged);
    QTabBar* bar = m_pages.tabBar();
    // The tab is made current first because CloseActiveTab works only on the active index.
    connect(bar, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index < 0)
            return;
        m_pages.setCurrentIndex(index);
        CloseActiveTab();
    });
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tab under the pointer becomes current so the menu's close acts on it. Over empty bar
    // space the current tab stays.
    connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint& pos) {
        const int index = bar->tabAt(pos);
        if (index >= 0)
            m_pages.setCurrentIndex(index);
        m_tabMenu->popup(bar->mapToGlobal(pos));
    });
}

// ---------------------------------------------------------------------------------------------
// Tabs

int TSearchTabs::TabCount() const
{
    return m_pages.count();
}

TArticleTab* TSearchTabs::Tab(int index) const
{
    // Null for an index out of range or a page that is not a TArticleTab.
    return qobject_cast<TArticleTab*>(m_pages.widget(index));
}

TArticleTab* TSearchTabs::ActiveTab() const
{
    return Tab(m_pages.currentIndex());
}

int TSearchTabs::ActiveIndex() const
{
    return m_pages.currentIndex();
}

TArticleGrid* TSearchTabs::ActiveGrid() const
{
    TArticleTab* tab = ActiveTab();
    // Null while the view is hidden, so grid commands don't act on an invisible grid.
    return tab && m_host.ArticlesViewShown() ? &tab->Grid() : nullptr;
}

const TFindInfo* TSearchTabs::ActiveInfo() const
{
    const int index = ActiveIndex();
    // The range check covers -1 (no tabs) and a tab without an entry.
    return index >= 0 && index < m_infos.size() ? &m_infos[index] : nullptr;
}

std::unique_ptr<TArticleTab> TSearchTabs::MakeTab(std::unique_ptr<ArticleRowSource> source)
{
    // Each tab starts with the host's current column template; ColumnsChanged applies later
    // changes.
    auto tab = std::make_unique<TArticleTab>(m_host, std::move(source), m_host.ColumnTemplate());
    tab->SetListMenu(m_listMenu);
    TArticleTab* raw = tab.get();
    // Only the active tab's requests refresh the status line. The connection ends when the tab,
    // its sender, is destroyed.
    connect(raw, &TArticleTab::StatusRequested, this, [this, raw] {
        if (ActiveTab() == raw)
            ShowTabStatus();
    });
    return tab;
}

int TSearchTabs::AddTab(std::unique_ptr<TArticleTab> tab, const TFindInfo& info, const QString& caption)
{
    // The info is appended before addTab, since addTab may make the tab current and emit
    // currentChanged. TabChanged then reaches showPagingOf, which reads m_infos at that index.
    m_host.StopRemainingTime();
    m_infos.push_back(info);
    // The tab control takes ownership; removeTabAt deletes the widget later.
    const int index = m_pages.addTab(tab.release(), caption);
    m_pages.setCurrentIndex(index);
    emit TabsChanged();
    return index;
}

// ---------------------------------------------------------------------------------------------
// Searches

bool TSearchTabs::RunSearch(bool reuse)
{
    // Without a dialog nothing runs; UpdateActions also keeps F3 and F4 disabled then.
    if (!m_dialog)
        return false;
    return runSearch(reuse, std::nullopt);
}

bool TSearchTabs::RunSearch(bool reuse, const TFindInfo& given)
{
    return runSearch(reuse, given);
}

bool TSearchTabs::CloseAndSearch()
{
    const TFindInfo* info = ActiveInfo();
    // Reuses the tab only for a site search tab with a result table; otherwise a new tab is made,
    // so tabs over stored articles are never overwritten.
    return RunSearch(info && info->Kind == TFindInfo::SiteSearch && resultRows(ActiveTab()));
}

bool TSearchTabs::runSearch(bool reuse, const std::optional<TFindInfo>& given)
{
    // The lock spans the dialog and the request, and it is released on every return.
    const BusyLock busy(m_host);
    m_host.ShowArticlesView();

    TFindInfo info;
    if (given) {
        info = *given;
    } else {
        // A cancelled dialog returns nullopt and leaves the tabs untouched.
        std::optional<TFindInfo> chosen = m_dialog();
        if (!chosen)
            return false;
        info = *chosen;
    }

    // False because no tab was filled.
    if (isArticleNumber(info.SearchText)) {
        m_host.OpenInBrowser(FormatAddress(m_host.ArticleUrlTemplate(), info.SearchText), true);
        return false;
    }

    // Without the module no tab is made: nothing would fill it.
    const bool seller = !info.Seller.isEmpty();
    // Checked before any tab is touched, so a missing export leaves the tabs as they were. request
    // looks the export up again right before its call.
    if (!m_host.Module().ResolveSymbol(seller ? "SearchEbaySellerPnt" : "SearchEbayPnt")) {
        ShowError(m_host.Module().LastError());
        return false;
    }

    int index = ActiveIndex();
    TArticleTab* tab = reuse ? ActiveTab() : nullptr;
    // A tab over stored articles cannot be refilled, so a new tab is made instead.
    if (tab && !resultRows(tab))
        tab = nullptr;
    if (tab) {
        // The reused tab is emptied, and its page box is cleared with signals blocked so
        // PageChosen does not fire.
        resultRows(tab)->Table().Clear();
        tab->ClearDetailPanel();
        m_pages.setTabText(index, SearchCaption);
        const QSignalBlocker blocker(m_actions.cbPage);
        m_actions.cbPage->clear();
    } else {
        // AddTab already appends the info and makes the tab current.
        index = AddTab(MakeTab(std::make_unique<ResultRowSource>()), info, SearchCaption);
        tab = Tab(index);
    }
    m_host.ShowStatus(QString());

    // A new search starts at page 1 with an unknown count. PageSize goes back to 100 until a
    // seller search sets 50, and Kind is forced to a site search even for given parameters.
    info.Page = 1;
    info.Total = 0;
    info.PageSize = 100;
    info.Kind = TFindInfo::SiteSearch;
    // A reused or newly added tab's entry is overwritten with these reset values.
    if (index >= 0 && index < m_infos.size())
        m_infos[index] = info;
    else
        m_infos.push_back(info);
    emit TabsChanged();

    // Lets the emptied tab and the busy state repaint before the blocking request.
    QCoreApplication::processEvents();
    TArticleGrid& grid = tab->Grid();
    grid.setUpdatesEnabled(false);
    // Offset 0 and countTotal true take the count from the first page. request writes Total,
    // PageSize and SellerToken into m_infos[index] through the reference.
    request(*tab, m_infos[index], 0, seller, true);
    // Read after request so the caption and page list see the new count and page size.
    const TFindInfo& done = m_infos[index];
    setCaption(index, done);
    // Total 250 at 100 a page gives the pages 1, 2 and 3; Total 0 leaves the box empty.
    FillPageList(done.Total, done.PageSize);
    if (m_actions.cbPage->count() > 0) {
        const QSignalBlocker blocker(m_actions.cbPage);
        m_actions.cbPage->setCurrentIndex(0);
    }
    // From row 0 because the whole table is new.
    applyStoredMarks(*tab, 0);
    // Updates stay off while the rows and marks arrive, and come back on once both are done.
    grid.setUpdatesEnabled(true);
    grid.setFocus();
    tab->RowSelected();
    ShowTabStatus();
    return true;
}

bool TSearchTabs::request(TArticleTab& tab, TFindInfo& info, int skip, bool seller, bool countTotal)
{
    // Only a result table can be filled, so other tabs give false.
    ResultRowSource* rows = resultRows(&tab);
    if (!rows)
        return false;
    TDbReturning holder{&rows->Table(), nullptr};
    TDbReturning* variable = &holder;
    // The words are joined with "+" and converted by ToWin1252 for the module's char pointers.
    // These c_str pointers point into temporaries and are valid only during the call.
    const std::string query = ToWin1252(EncodeQueryText(info.SearchText, QStringLiteral("+")));
    if (seller) {
        // On a failed lookup the module's error is shown and info is left unchanged.
        const auto search = VINDARO_RESOLVE(m_host.Module(), SearchEbaySellerPnt);
        if (!search) {
            ShowError(m_host.Module().LastError());
            return false;
        }
        std::string token;
        search(token, variable, &m_host.Currencies(), query.c_str(), info.SearchDesc ? 1 : 0,
               ToWin1252(info.Seller).c_str(), info.SearchType);
        // The seller search returns a continuation token and fills pages of 50.
        info.SellerToken = FromWin1252(token);
        info.PageSize = 50;
    } else {
        const auto search = VINDARO_RESOLVE(m_host.Module(), SearchEbayPnt);
        if (!search) {
            ShowError(m_host.Module().LastError());
            return false;
        }
        // skip is a row offset: page 3 at 100 a page passes 200.
        search(variable, &m_host.Currencies(), query.c_str(), info.SearchDesc ? 1 : 0, ToWin1252(info.Category).c_str(),
               skip, info.ArticleMode, ToWin1252(info.Exclude).c_str(), ToWin1252(info.MinPrice).c_str(),
               ToWin1252(info.MaxPrice).c_str(), info.SearchType, ToWin1252(info.Region).c_str(),
               ToWin1252(info.SellerToken).c_str());
    }
    // A refused search hands back no holder: the count stays as it was.
    const bool answered = variable != nullptr;
    // Only when counting, so paging keeps the count taken from the first page.
    if (answered && countTotal)
        info.Total = totalOf(holder.total);
    // Freed after every call, answered or not.
    FreeText(holder.total);
    return answered;
}

void TSearchTabs::applyStoredMarks(TArticleTab& tab, int firstRow)
{
    ResultRowSource* rows = resultRows(&tab);
    // Nothing to do for a tab over stored articles, or when no rows exist from firstRow on (a page
    // that added none).
    if (!rows || firstRow >= rows->RowCount())
        return;
    ArticleTable& articles = m_host.Store().Articles();
    // The stored marks are read on every call; on failure the error is shown and the rows stay
    // unmarked.
    const std::optional<QHash<qint64, bool>> stored = articles.StoredMarks();
    if (!stored) {
        ShowError(articles.LastError());
        return;
    }
    // Only rows from firstRow on, so rows kept from earlier pages keep their current marks.
    rows->Table().ApplyStoredMarks(*stored, firstRow);
}

void TSearchTabs::setCaption(int index, const TFindInfo& info)
{
    const QString text = info.SearchText;
    // "tisch" gives "Suche (tisch)", and "gartenstuhl holz" (16 characters) gives "Suche
    // (gartenstuh...)".
    const QString caption = SearchCaption + QStringLiteral(" (") + text.left(10) +
                            (text.size() > 10 ? QStringLiteral("...)") : QStringLiteral(")"));
    m_pages.setTabText(index, caption);
}

void TSearchTabs::FillPageList(int total, int pageSize)
{
    QComboBox* box = m_actions.cbPage;
    const QSignalBlocker blocker(box);
    // The flag is set as well as the blocker, so the activated handler ignores anything this fill
    // produces.
    m_fillingPages = true;
    box->clear();
    if (total != 0 && pageSize > 0) {
        box->setEnabled(true);
        // Ceiling division: 250 at 100 gives 2 + 1 = 3 pages, and 200 gives 2.
        const int pages = total / pageSize + (total % pageSize != 0 ? 1 : 0);
        QStringList entries;
        entries.reserve(pages);
        for (int page = 1; page <= pages; ++page)
            entries << QString::number(page);
        box->addItems(entries);
    }
    m_fillingPages = false;
}

void TSearchTabs::PageChosen(int page)
{
    const int index = ActiveIndex();
    TArticleTab* tab = ActiveTab();
    if (!tab || index < 0 || index >= m_infos.size() || !resultRows(tab))
        return;
    // Choosing the page last fetched does nothing.
    if (page == m_infos[index].Page)
        return;
    int lastRow = -1;
    {
        const BusyLock busy(m_host);
        m_host.ShowArticlesView();
        ResultTable& table = resultRows(tab)->Table();
        // With AddPage checked, the new rows are appended, and lastRow marks where the old rows
        // end. Of 100 rows, lastRow is 99 and marks start at row 100.
        if (m_actions.AddPageCmd->isChecked()) {
            lastRow = table.RowCount() - 1;
        } else {
            table.Clear();
            tab->ClearDetailPanel();
        }
        TFindInfo& info = m_infos[index];
        info.Page = page;
        tab->Grid().setUpdatesEnabled(false);
        // Requests with seller false and without recounting, so Total stays as the first page gave
        // it. Page 3 at 100 a page passes skip 200.
        request(*tab, info, (page - 1) * info.PageSize, false, false);
    }
    // Runs after the lock has ended. With the table cleared, lastRow stays -1 and marks start at
    // row 0.
    applyStoredMarks(*tab, lastRow + 1);
    tab->Grid().setUpdatesEnabled(true);
    tab->Grid().setFocus();
    tab->RowSelected();
    ShowTabStatus();
}

// ---------------------------------------------------------------------------------------------
// Closing and switching

void TSearchTabs::removeTabAt(int index)
{
    // The widget is taken before removeTab because removeTab does not delete the page; deleting it
    // frees the tab and its rows.
    QWidget* widget = m_pages.widget(index);
    m_pages.removeTab(index);
    delete widget;
}

void TSearchTabs::showPagingOf(int index)
{
    // An index with no entry, such as -1 when no tab is left, only empties the box.
    if (index < 0 || index >= m_infos.size()) {
        const QSignalBlocker blocker(m_actions.cbPage);
        m_actions.cbPage->clear();
        return;
    }
    const TFindInfo& info = m_infos[index];
    FillPageList(info.Total, info.PageSize);
    const QSignalBlocker blocker(m_actions.cbPage);
    // Selects the tab's last page, or no entry (-1) when that page is beyond the list, as with an
    // empty box.
    m_actions.cbPage->setCurrentIndex(info.Page - 1 < m_actions.cbPage->count() ? info.Page - 1 : -1);
}

void TSearchTabs::CloseActiveTab()
{
    // A search or refresh works on a tab's rows from inside a nested event loop: no tab goes
    // while it runs (the commands are disabled; this covers the double click on a tab too).
    if (m_host.SiteRequestRunning())
        return;
    const int index = ActiveIndex();
    if (index < 0)
        return;
    // Removed first so m_infos stays aligned with the tabs once the widget is gone.
    if (index < m_infos.size())
        m_infos.removeAt(index);
    // Taken before removal. Closing the last tab activates the one before it, otherwise the tab
    // that moves into the gap: closing 2 of 3 activates 1, and closing 0 of 3 activates the former
    // 1 at index 0.
    const bool wasLast = index == TabCount() - 1;
    {
        // Signals are blocked so TabChanged does not run halfway through; the steps below update
        // the status and paging once.
        const QSignalBlocker blocker(&m_pages);
        removeTabAt(index);
        if (TabCount() > 0)
            m_pages.setCurrentIndex(wasLast ? index - 1 : index);
    }
    m_host.StopRemainingTime();
    ShowTabStatus();
    if (TabCount() > 0) {
        showPagingOf(ActiveIndex());
        ActiveTab()->RowSelected();
    } else {
        showPagingOf(-1);
    }
    emit TabsChanged();
}

void TSearchTabs::CloseAllTabs()
{
    if (m_host.SiteRequestRunning())
        return;
    {
        const QSignalBlocker blocker(&m_pages);
        // From the last index down, so the indices still to remove stay valid.
        for (int index = TabCount() - 1; index >= 0; --index)
            removeTabAt(index);
    }
    // Emptied along with the tabs so both lists end empty.
    m_infos.clear();
    m_host.StopRemainingTime();
    showPagingOf(-1);
    ShowTabStatus();
    emit TabsChanged();
}

void TSearchTabs::TabChanged(int index)
{
    TArticleTab* tab = Tab(index);
    if (!tab)
        return;
    tab->Source().Reload();
    ShowTabStatus();
    showPagingOf(index);
    tab->RowSelected();
}

// ---------------------------------------------------------------------------------------------
// Status and commands

QString TSearchTabs::TabStatusText() const
{
    const TFindInfo* info = ActiveInfo();
    TArticleTab* tab = ActiveTab();
    if (!info || !tab || !m_host.ArticlesViewShown())
        return {};
    const int count = tab->Grid().RowCount();
    // With no marks, the current row counts as one marked when rows exist: 40 rows and 0 marks
    // show "1 markiert".
    const int marked = tab->Grid().MarkCount() > 0 ? tab->Grid().MarkCount() : (count > 0 ? 1 : 0);
    // Tabs over stored articles have no paging, so they get the short line.
    if (info->Kind != TFindInfo::SiteSearch)
        return QStringLiteral("%1 Artikel insgesamt, %2 markiert.").arg(count).arg(marked);
    // Guards the division below against a page size of 0.
    const int pageSize = info->PageSize > 0 ? info->PageSize : 100;
    // The page count here is Total / pageSize + 1, so 250 at 100 shows "von 3".
    return QStringLiteral("%1 Artikel insgesamt, Seite %2 von %3 (zu je %4), %5 Artikel angezeigt, %6 markiert.")
        .arg(info->Total)
        .arg(info->Page)
        .arg(info->Total / pageSize + 1)
        .arg(pageSize)
        .arg(count)
        .arg(marked);
}

void TSearchTabs::ShowTabStatus()
{
    // The host decides what the line shows; TabStatusText supplies the tab's part.
    m_host.RefreshStatusLine();
}

void TSearchTabs::UpdateActions(bool siteRequestRunning)
{
    const SearchTabActions& a = m_actions;
    const bool articles = m_host.ArticlesViewShown();
    TArticleTab* tab = ActiveTab();
    const bool rows = tab && tab->Grid().RowCount() > 0;
    // The marking commands need the view shown and at least one row.
    for (QAction* action : {a.InvertSelCmd, a.SelectAllCmd})
        action->setEnabled(articles && rows);
    // Rows and tabs a running search or refresh writes into stay until it has returned.
    a.AuctionsRemoveCmd->setEnabled(articles && rows && !siteRequestRunning);
    // ActiveGrid already requires the view to be shown.
    a.ArticleDisplayCmd->setEnabled(ActiveGrid() && rows);
    a.ArticleDisplayExtraCmd->setEnabled(ActiveGrid() && rows);
    a.FindCloseSearchCmd->setEnabled(articles && TabCount() > 0 && !siteRequestRunning);
    a.FindCloseAllCmd->setEnabled(articles && TabCount() > 0 && !siteRequestRunning);
    // A std::function is true only when a dialog has been set.
    a.FindNewSearchCmd->setEnabled(m_dialog && !siteRequestRunning);
    a.FindCloseAndSearchCmd->setEnabled(m_dialog && !siteRequestRunning);
}

void TSearchTabs::ColumnsChanged()
{
    // Every tab gets the template, hidden ones included, so switching later shows the new columns.
    for (int i = 0; i < TabCount(); ++i)
        Tab(i)->SetColumns(m_host.ColumnTemplate());
}

void TSearchTabs::ColorsChanged()
{
    // Every tab gets both colours, hidden ones included.
    for (int i = 0; i < TabCount(); ++i)
        Tab(i)->SetColors({m_host.BitTimeColor(), m_host.NoTimeColor()});
}
