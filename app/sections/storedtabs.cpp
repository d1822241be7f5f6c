/*
 * Opens and refreshes the article tabs that read from the stored articles, and places them among
 * the search tabs. Each tab gets a StoredRowSource over the store's article table, built from an
 * ArticleQuery. The source reads its rows before the tab is added with TSearchTabs::AddTab; after
 * that the source is told it has settled, and the tab's row selection runs once. Existing tabs are
 * found by the Kind in their TFindInfo, so reopening a section shows its tab again instead of
 * adding a second one.
 */
#include "storedtabs.h"

#include "articlestore.h"
#include "articletab.h"
#include "finddialog.h"
#include "findinfo.h"
#include "searchtabs.h"
#include "storedrows.h"

#include <QTabWidget>
#include <algorithm>

namespace {

// Keeps at most ten characters and marks the cut with "...". A text of exactly ten characters
// stays unchanged, and "Sammlerstücke" (13) becomes "Sammlerstü...".
QString shortened(const QString& text)
{
    return text.size() > 10 ? text.left(10) + QStringLiteral("...") : text;
}

} // namespace

TStoredTabs::TStoredTabs(TSearchTabs& tabs, QTabWidget& pages, ArticleStore& store, QObject* parent)
    : QObject(parent), m_tabs(tabs), m_pages(pages), m_store(store)
{}

TStoredTabs::~TStoredTabs() = default;

QString TStoredTabs::SectionCaption(const QString& nodeText)
{
    return QStringLiteral("Sektion (") + shortened(nodeText) + QLatin1Char(')');
}

QString TStoredTabs::SearchCaption(const QString& searchText)
{
    return QStringLiteral("DB-Suche (") + shortened(searchText) + QLatin1Char(')');
}

ArticleSearch TStoredTabs::SearchFromDialog(const TFindfrm& dialog)
{
    ArticleSearch s;
    s.text = dialog.SearchText();
    s.inNote = dialog.SearchInNoteChecked();
    s.category = dialog.CategoryNumber();
    s.minPrice = dialog.MinPrice();
    s.maxPrice = dialog.MaxPrice();
    s.seller = dialog.Seller();
    s.regionIndex = dialog.RegionIndex();
    // The dialog's four kind boxes fill the four slots of ArticleSearch::kinds in the same order.
    for (int k = 0; k < 4; ++k)
        s.kinds[static_cast<std::size_t>(k)] = dialog.KindChecked(k);
    s.sectionOnly = dialog.SearchInSection();
    s.section = dialog.SectionChoice();
    s.withImage = dialog.WithImage();
    s.onlyPrivate = dialog.PrivateOnly();
    // A negative time-type index means nothing is chosen in the dialog. The end criterion is then
    // left out and endRelation stays None, even when the date box is checked.
    if (dialog.EndDateChecked() && dialog.TimeTypeIndex() >= 0) {
        static constexpr ArticleSearch::EndRelation relations[] = {
            ArticleSearch::EndRelation::On, ArticleSearch::EndRelation::Before, ArticleSearch::EndRelation::After};
        // Indexes above 2 are clamped into the table: 0 gives On, 1 gives Before, and 2 or more
        // gives After.
        s.endRelation = relations[std::min(dialog.TimeTypeIndex(), 2)];
        s.endDate = dialog.EndDateValue();
        // Without the time box, endTime stays empty and DatabaseSearch uses the start or the end
        // of the day instead.
        if (dialog.EndTimeChecked())
            s.endTime = dialog.EndTimeValue();
    }
    return s;
}

int TStoredTabs::TabOfKind(int kind) const
{
    const QList<TFindInfo>& infos = m_tabs.SearchInfos();
    // The position found is used directly as the page index, so the infos must stay in the same
    // order as the tabs. With two tabs of one kind, the first one wins.
    for (int i = 0; i < infos.size(); ++i) {
        if (infos[i].Kind == kind)
            return i;
    }
    return -1;
}

int TStoredTabs::SecOpenCmdExecute(int number, const QString& nodeText)
{
    // Zero and negative numbers, other than the two reserved sections, name no stored-article
    // section: no tab is opened and -1 is returned.
    if (number <= 0 && number != ReservedSection::Watched && number != ReservedSection::MySales)
        return -1;
    const int existing = TabOfKind(number);
    if (existing >= 0) {
        if (m_pages.currentIndex() == existing) {
            // Already shown: making it current again would read nothing.
            TArticleTab* tab = m_tabs.Tab(existing);
            tab->Source().Reload();
            // After the reload the selection handler runs again, so the panel follows the rows
            // just read.
            tab->RowSelected();
        } else {
            m_pages.setCurrentIndex(existing); // the tab change reads the rows again
        }
        return existing;
    }
    // Reached only when no tab has this kind. The section number itself becomes the tab's Kind,
    // which is what TabOfKind looks for the next time.
    return addTab(ArticleQuery::SectionView(number), number, SectionCaption(nodeText));
}

bool TStoredTabs::OpenDatabaseSearch(const ArticleSearch& search, QString* error)
{
    QString reason;
    const std::optional<ArticleQuery> query = ArticleQuery::DatabaseSearch(search, &reason);
    if (!query) {
        if (error)
            *error = reason;
        return false;
    }
    // The rows are read before any tab exists. If the read fails, the source is dropped here and
    // the page count stays unchanged.
    auto source = std::make_unique<StoredRowSource>(m_store.Articles(), *query);
    source->ReadBeforeShowing();
    if (!source->Ok()) {
        if (error)
            *error = source->LastError();
        return false;
    }
    // MakeTab takes ownership of the source, so the raw pointer is taken before the move.
    StoredRowSource* rows = source.get();
    TFindInfo info;
    info.Kind = TFindInfo::DatabaseSearch;
    info.SearchText = search.text;
    const int index = m_tabs.AddTab(m_tabs.MakeTab(std::move(source)), info, SearchCaption(search.text));
    // Settled runs only after AddTab, once the tab is in place.
    rows->Settled();
    // If Tab gives null for the new index, only the selection step is skipped.
    if (TArticleTab* tab = m_tabs.Tab(index))
        tab->RowSelected();
    return true;
}

int TStoredTabs::addTab(const ArticleQuery& query, int kind, const QString& caption)
{
    auto source = std::make_unique<StoredRowSource>(m_store.Articles(), query);
    source->ReadBeforeShowing();
    StoredRowSource* rows = source.get();
    TFindInfo info;
    info.Kind = kind;
    const int index = m_tabs.AddTab(m_tabs.MakeTab(std::move(source)), info, caption);
    rows->Settled();
    if (TArticleTab* tab = m_tabs.Tab(index))
        tab->RowSelected();
    return index;
}

void TStoredTabs::ReloadAll()
{
    // Tabs whose source does not report OverDatabase, such as results from the site, are not read
    // again.
    for (int i = 0; i < m_tabs.TabCount(); ++i) {
        TArticleTab* tab = m_tabs.Tab(i);
        if (tab && tab->Source().OverDatabase())
            tab->Source().Reload();
    }
}
