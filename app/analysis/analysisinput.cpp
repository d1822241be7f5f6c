/*
 * Reads the rows a tab's grid has acted on or marked, and turns them either into statistics rows
 * or into stored article numbers for the export.
 */
#include "analysisinput.h"

#include "articlegrid.h"
#include "articletab.h"
#include "articletable.h"
#include "resultrows.h"

namespace AnalysisInput {

QList<StatisticsRow> StatisticsRows(const TArticleTab& tab, ArticleTable& articles)
{
    const QList<int> rows = tab.Grid().ActedRows();
    QList<StatisticsRow> result;
    result.reserve(rows.size());
    // A search tab's source is a ResultRowSource: its rows are read from its result table by row
    // index, and the database is not asked.
    if (const auto* hits = qobject_cast<const ResultRowSource*>(&tab.Source())) {
        for (const int row : rows)
            result.append(StatisticsRow::FromResult(hits->Table(), row));
        return result;
    }
    for (const int row : rows) {
        // A row whose article id does not parse as a number is skipped, here and in
        // MarkedStoredArticles.
        bool ok = false;
        const qint64 id = tab.Source().ArticleId(row).toLongLong(&ok);
        if (!ok)
            continue;
        // A row removed from the database meanwhile is not counted.
        if (const std::optional<StoredArticle> article = articles.Article(id))
            result.append(StatisticsRow::FromStored(*article));
    }
    return result;
}

std::optional<QList<qint64>> MarkedStoredArticles(const TArticleTab& tab)
{
    // Only a list over the database yields ids. Any other source gives nullopt, not an empty list.
    if (!tab.Source().OverDatabase())
        return std::nullopt;
    QList<qint64> ids;
    for (const int row : tab.Grid().Marks()) {
        bool ok = false;
        const qint64 id = tab.Source().ArticleId(row).toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

} // namespace AnalysisInput
