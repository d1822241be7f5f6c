#pragma once

#include "savecommands.h"

#include <optional>

class TSearchTabs;

// The list of the active tab as the save commands take it: a search tab's result table, or the
// rows of a list over the database with their records and re-read. Nothing when no tab is there.
std::optional<ArticleList> ActiveArticleList(TSearchTabs& tabs);
