#pragma once

#include "statistics.h"

#include <QList>
#include <optional>

class ArticleTable;
class TArticleTab;

// What the statistics and the export take from a tab of the articles view.
namespace AnalysisInput {

// The rows "Markierte Artikel" counts: the marked rows in the order they were marked, or the current
// row alone when none is marked. Hits of a search are read from the tab's result table (their kind
// worked out from their prices); rows of a list over the database from the stored article, which
// carries its kind.
QList<StatisticsRow> StatisticsRows(const TArticleTab& tab, ArticleTable& articles);

// The article numbers of the marked rows of a list over the database, in the order they were marked;
// nullopt for a search tab.
std::optional<QList<qint64>> MarkedStoredArticles(const TArticleTab& tab);

} // namespace AnalysisInput
