#pragma once

// The site's search: the words of a result-list request and the filters of its other parameters.

#include "catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace sitesim {

// The search words after decoding. The site's syntax covers the three word modes and the exclusion
// clause in one text: plain words must all occur, "(a,b)" needs one of its words, "\"a b\"" needs the
// phrase, and "-word" or "-(a,b)" excludes. Words are matched as parts of the text, ignoring case.
struct SearchWords
{
    std::vector<std::string> all;
    std::vector<std::vector<std::string>> anyOf;
    std::vector<std::string> phrases;
    std::vector<std::string> excluded;
    // Set when a word is shorter than two characters or is the word "ebay": the site refuses the search.
    bool rejected = false;

    bool empty() const { return all.empty() && anyOf.empty() && phrases.empty() && excluded.empty(); }
    bool matches(std::string_view foldedText) const;
};

SearchWords parseSearchWords(std::string_view decodedQuery);

struct SearchFilter
{
    SearchWords words;
    bool inDescription = false;
    int category = -1;     // category index whose subtree is searched, -1 for all
    bool noMatch = false;  // an unknown category or region: nothing can match
    int64_t minPrice = -1; // cents, -1 for none
    int64_t maxPrice = -1;
    int articleKinds = 0;     // 0 all, 1 articles that take bids, 2 articles with a buy-now price
    int regionId = 0;         // the site's region id, 0 for all
    std::vector<int> sellers; // seller indices, empty for all

    bool matches(const Catalogue& catalogue, const Article& article, int64_t now) const;
};

// Indices of the running articles that match, in the order of the site's lists (ending first).
std::vector<size_t> runSearch(const Catalogue& catalogue, const SearchFilter& filter, int64_t now);

} // namespace sitesim
