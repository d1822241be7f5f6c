/*
 * Builds the save commands' view of the active tab: its row count, the rows acted on in its grid
 * and, for a search tab, its result table. Any other source gets a per-row record reader and a
 * re-read instead.
 */
#include "savelist.h"

#include "articlegrid.h"
#include "articlerows.h"
#include "articletab.h"
#include "resultrows.h"
#include "searchtabs.h"

std::optional<ArticleList> ActiveArticleList(TSearchTabs& tabs)
{
    TArticleTab* tab = tabs.ActiveTab();
    if (!tab)
        return std::nullopt;
    ArticleRowSource& source = tab->Source();
    ArticleList list;
    list.rowCount = source.RowCount();
    list.rows = tab->Grid().ActedRows();
    if (auto* results = qobject_cast<ResultRowSource*>(&source)) {
        list.results = &results->Table();
    } else {
        // The article fields are the result table's fields in the same order (ResultRowSource).
        list.record = [&source](int row) {
            // Captures the source by reference, so each call reads the tab's current values for
            // that row.
            return RowToRecord([&source, row](int field) { return source.Value(row, field); });
        };
        list.reopen = [&source] {
            source.Reload();
        };
    }
    const TFindInfo* info = tabs.ActiveInfo();
    list.watchedList = info && info->Kind == ReservedSection::Watched;
    return list;
}
