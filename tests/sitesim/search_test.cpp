// The result list: paging, the seller search with its continuation token, the word modes and the
// filters of the request.

#include "simclient.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

using namespace simtest;

namespace {

// The shared simulator is launched once for the suite. Its catalogue is kept by article number so
// rows read from result lists can be looked up.
class SitesimSearch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_sim = startSim().release();
        ASSERT_NE(s_sim, nullptr);
        // Keyed by number. A repeated number would keep only the last article.
        for (const auto& l : catalogue(*s_sim))
            s_listing[l.number] = l;
    }
    static void TearDownTestSuite()
    {
        delete s_sim;
        s_sim = nullptr;
    }

    // Every article of a list, following skip page by page.
    static std::vector<std::string> allHits(ListQuery q)
    {
        std::vector<std::string> hits;
        // q is a copy, so skip can advance by pageSize here. The loop stops at a failed request or
        // the first page without rows.
        for (q.skip = 0;; q.skip += q.pageSize) {
            auto page = get(*s_sim, resultListTarget(q));
            if (!page)
                return hits;
            const auto rows = rowArticles(page->body);
            if (rows.empty())
                return hits;
            hits.insert(hits.end(), rows.begin(), rows.end());
        }
    }
    // Only articles not yet ended are expected in result lists. This builds the expected set of
    // numbers from a predicate.
    static std::set<std::string> running(const std::function<bool(const Listed&)>& condition)
    {
        std::set<std::string> out;
        for (const auto& [number, l] : s_listing) {
            if (!l.has("ended") && condition(l))
                out.insert(number);
        }
        return out;
    }
    // Drops the thousands points before parsing, so "1.234" gives 1234. A string with nothing left
    // gives -1, while stoi throws on other characters.
    static int count(const std::string& printed)
    {
        std::string digits;
        for (char c : printed) {
            if (c != '.')
                digits += c;
        }
        return digits.empty() ? -1 : std::stoi(digits);
    }

    static SimLauncher* s_sim;
    static std::map<std::string, Listed> s_listing;
};

SimLauncher* SitesimSearch::s_sim = nullptr;
std::map<std::string, Listed> SitesimSearch::s_listing;

bool contains(const Listed& l, const std::string& utf8)
{
    // The word is converted with cp into the titles' encoding first. Both sides then pass through
    // folded, so the test compares title and word the same way.
    return folded(l.title).find(folded(cp(utf8))) != std::string::npos;
}

} // namespace

TEST_F(SitesimSearch, PagesFollowSkipAndPageSize)
{
    auto first = get(*s_sim, resultListTarget({}));
    ASSERT_TRUE(first);
    const int total = count(hitCount(first->body));
    // More than 250 hits ensure the list spans several pages of 100.
    ASSERT_GT(total, 250);
    EXPECT_EQ(total, static_cast<int>(running([](const Listed&) { return true; }).size()));
    // A point at index 1 means one digit before it, as in "1.234", so the count has four digits.
    EXPECT_EQ(hitCount(first->body).find('.'), 1u); // printed with a thousands point

    std::vector<std::string> hits;
    // Without a page size the list gives 100 rows. The last page holds the rest: a total of 1234
    // gives 34 rows at skip 1200.
    for (int skip = 0; skip < total; skip += 100) {
        const auto rows = rowArticles(get(*s_sim, resultListTarget({.skip = skip}))->body);
        EXPECT_EQ(static_cast<int>(rows.size()), std::min(100, total - skip)) << skip;
        hits.insert(hits.end(), rows.begin(), rows.end());
    }
    // No article may appear on two pages.
    EXPECT_EQ(std::set<std::string>(hits.begin(), hits.end()).size(), static_cast<size_t>(total));
    // Ending soonest first.
    for (size_t k = 1; k < hits.size(); ++k)
        EXPECT_LE(s_listing[hits[k - 1]].end, s_listing[hits[k]].end);

    // A page of 50 at skip 50 must equal hits 50 to 99 of the 100-row pages. Paging must agree
    // across page sizes.
    EXPECT_EQ(rowArticles(get(*s_sim, resultListTarget({.pageSize = 50, .skip = 50}))->body),
              std::vector<std::string>(hits.begin() + 50, hits.begin() + 100));
    // Skipping exactly the total leaves an empty page.
    EXPECT_TRUE(rowArticles(get(*s_sim, resultListTarget({.skip = total}))->body).empty());
}

TEST_F(SitesimSearch, SellerSearchRedirectsWithATokenThatPagesTheSellersList)
{
    std::map<std::string, int> perSeller;
    for (const auto& [number, l] : s_listing)
        perSeller[l.seller] += l.has("ended") ? 0 : 1;
    // The seller with the most running articles. More than 50 are needed so the list fills a
    // second page of 50.
    const auto busiest = std::max_element(perSeller.begin(), perSeller.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_GT(busiest->second, 50);

    const std::string request = "/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SearchBySellerReDirect&searchTitle=&"
                                "descriptionSearch=0&sellerList=" +
                                busiest->first + "&include=1";
    auto redirect = get(*s_sim, request);
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->status, 302);
    const std::string location = redirect->get_header_value("Location");
    std::smatch m;
    // The continuation token is the si value that ends the redirect target.
    ASSERT_TRUE(std::regex_search(location, m, std::regex("&si=([^&]+)$"))) << location;
    const std::string token = m[1];
    EXPECT_EQ(get(*s_sim, request)->get_header_value("Location"), location); // the same search, the same token
    // rfind at position 0 tests that the location starts with the search path on the simulator's
    // own base URL.
    ASSERT_EQ(location.rfind(s_sim->baseUrl() + "/search/search.dll?", 0), 0u);

    auto first = get(*s_sim, location.substr(s_sim->baseUrl().size()));
    ASSERT_TRUE(first);
    EXPECT_EQ(count(hitCount(first->body)), busiest->second);
    const auto firstRows = rowArticles(first->body);
    ASSERT_EQ(firstRows.size(), 50u);

    const auto secondRows = rowArticles(get(*s_sim, resultListTarget({.pageSize = 50, .skip = 50, .si = token}))->body);
    // The second page holds the remainder up to 50. For example, 73 running articles leave 23.
    ASSERT_EQ(secondRows.size(), std::min<size_t>(50, static_cast<size_t>(busiest->second - 50)));
    std::set<std::string> both(firstRows.begin(), firstRows.end());
    both.insert(secondRows.begin(), secondRows.end());
    // The union is as large as both pages together, so no article appears on both.
    EXPECT_EQ(both.size(), firstRows.size() + secondRows.size());
    for (const auto& number : both)
        EXPECT_EQ(s_listing[number].seller, busiest->first) << number;
}

// query is URL-encoded as sent: '+' for a blank, %28 and %29 for parentheses, %2C for a comma, and
// %22 for a quote. expected says which running titles must match.
struct WordCase
{
    const char* name;
    std::string query; // as the module sends it
    std::function<bool(const Listed&)> expected;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.name;
}

class SitesimWordModes : public SitesimSearch, public ::testing::WithParamInterface<WordCase>
{
};

TEST_P(SitesimWordModes, FindExactlyTheMatchingTitles)
{
    // An empty expectation would let a search that finds nothing pass, hence the check.
    const auto expected = running(GetParam().expected);
    ASSERT_FALSE(expected.empty());
    const auto hits = allHits({.query = GetParam().query, .pageSize = 200});
    // Set equality fails on both missing and extra hits.
    EXPECT_EQ(std::set<std::string>(hits.begin(), hits.end()), expected);
}

// The queries mirror their predicates. Words joined by '+' are all required, a parenthesised comma
// list needs any one, a quoted phrase must occur as is, and a leading '-' before a list excludes
// its words. The last case sends its word in capitals, percent-encoded in the page's single-byte
// charset.
INSTANTIATE_TEST_SUITE_P(Modes, SitesimWordModes,
                         ::testing::Values(WordCase{"AllWords", "Taschenuhr+Silber",
                                                    [](const Listed& l) {
                                                        return contains(l, "taschenuhr") && contains(l, "silber");
                                                    }},
                                           WordCase{"AnyWord", "%28Taschenuhr%2CKommode%29",
                                                    [](const Listed& l) {
                                                        return contains(l, "taschenuhr") || contains(l, "kommode");
                                                    }},
                                           WordCase{"ExactPhrase", "%22Silber+800%22",
                                                    [](const Listed& l) {
                                                        return contains(l, "silber 800");
                                                    }},
                                           WordCase{"Exclusion", "Uhr+-%28gold%2Csilber%29",
                                                    [](const Listed& l) {
                                                        return contains(l, "uhr") && !contains(l, "gold") &&
                                                               !contains(l, "silber");
                                                    }},
                                           WordCase{"AnyWordWithExclusion", "%28Lok%2CWagen%29+-%28neu%29",
                                                    [](const Listed& l) {
                                                        return (contains(l, "lok") || contains(l, "wagen")) &&
                                                               !contains(l, "neu");
                                                    }},
                                           WordCase{"UmlautInAnyCase", "K%E4FER",
                                                    [](const Listed& l) {
                                                        return contains(l, "käfer");
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SitesimSearch, ArticleKindFilterSeparatesAuctionsAndBuyNow)
{
    const auto auctions = allHits({.pageSize = 200, .itf = "1"});
    const auto buyNow = allHits({.pageSize = 200, .itf = "2"});
    // Filter 1 must return everything except fixed-price articles, and filter 2 fixed-price and
    // "both" articles. Articles of kind "both" therefore appear in both lists.
    EXPECT_EQ(std::set<std::string>(auctions.begin(), auctions.end()),
              running([](const Listed& l) { return l.kind != "fixedprice"; }));
    EXPECT_EQ(std::set<std::string>(buyNow.begin(), buyNow.end()),
              running([](const Listed& l) { return l.kind == "fixedprice" || l.kind == "both"; }));
}

TEST_F(SitesimSearch, CategoryFilterTakesTheSubcategoriesAlong)
{
    const std::string overview = get(*s_sim, "/category-overview-number_W0QQfromZR0")->body;
    std::smatch m;
    // Group 1 is the path of the first main category's tree page, and group 2 is its category
    // number.
    ASSERT_TRUE(std::regex_search(overview, m, std::regex("<a href=\"(/pool[^\"]*category([0-9]+)/[^\"]*)\"")));
    const std::string mainNumber = m[2];
    const std::string tree = get(*s_sim, m[1])->body;
    std::set<std::string> inTree;
    // Each "(#n)" on the tree page names a category of that tree.
    static const std::regex number("\\(#([0-9]+)\\)");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), number); it != std::sregex_iterator(); ++it)
        inTree.insert((*it)[1]);
    ASSERT_GT(inTree.size(), 10u);

    const auto hits = allHits({.pageSize = 200, .category = mainNumber});
    const auto directly = running([&](const Listed& l) { return inTree.count(l.category) > 0; });
    const std::set<std::string> found(hits.begin(), hits.end());
    // Every article listed in the tree is found; the others found are there with their second category.
    for (const auto& n : directly)
        EXPECT_EQ(found.count(n), 1u) << n;
    // A hit outside the tree must at least have a second category to explain it.
    for (const auto& n : found)
        EXPECT_TRUE(inTree.count(s_listing[n].category) || s_listing[n].has("category2")) << n;

    // The largest number in string order serves as a narrower category. It cannot yield more hits
    // than the main category.
    const std::string leaf = *inTree.rbegin();
    const auto leafHits = allHits({.pageSize = 200, .category = leaf});
    EXPECT_LE(leafHits.size(), hits.size());
    // A category number absent from the tree gives an empty list.
    EXPECT_TRUE(allHits({.pageSize = 200, .category = "999999999"}).empty());
}

TEST_F(SitesimSearch, PriceRangeKeepsRowsWithinTheBounds)
{
    // Captures the first amount of a row, with '.' as thousands separator and ',' before the
    // cents. The bound 20,50 is passed with a decimal comma as well.
    static const std::regex firstPrice("nowrap><b>[^<]*</b> ([0-9.]+),([0-9]{2})");
    int rows = 0;
    for (int skip = 0;; skip += 200) {
        auto page =
            get(*s_sim, resultListTarget({.pageSize = 200, .skip = skip, .minprice = "10", .maxprice = "20,50"}));
        const auto markup = rowMarkup(page->body);
        if (markup.empty())
            break;
        for (const auto& row : markup) {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(row, m, firstPrice)) << row;
            std::string euros = m[1];
            euros.erase(std::remove(euros.begin(), euros.end(), '.'), euros.end());
            // For example, "1.234,56" becomes "1234" and 56, giving 123456 cents. The bounds 10
            // and 20,50 are 1000 and 2050 cents, both inclusive.
            const int cents = std::stoi(euros) * 100 + std::stoi(m[2]);
            EXPECT_GE(cents, 1000);
            EXPECT_LE(cents, 2050);
            ++rows;
        }
    }
    EXPECT_GT(rows, 0);
}

TEST_F(SitesimSearch, RegionFilterFindsArticlesOfThatRegionOnly)
{
    const auto hits = allHits({.pageSize = 200, .region = "100005"});
    ASSERT_FALSE(hits.empty());
    // Only the first five hits are opened, and each must show the region's location text.
    for (size_t k = 0; k < std::min<size_t>(hits.size(), 5); ++k) {
        const std::string page = get(*s_sim, "/ws/eBayISAPI.dll?ViewItem&item=" + hits[k])->body;
        EXPECT_NE(page.find(cp("Deutschland / München</td>")), std::string::npos) << hits[k];
    }
    // The region filter must narrow the list compared with region "0".
    EXPECT_LT(hits.size(), allHits({.pageSize = 200, .region = "0"}).size());
}

TEST_F(SitesimSearch, DescriptionFlagSearchesTheSellersTextToo)
{
    // Materials are named in the descriptions only.
    EXPECT_TRUE(allHits({.query = "Eichenholz", .pageSize = 200}).empty());
    EXPECT_FALSE(allHits({.query = "Eichenholz", .pageSize = 200, .srchdesc = "y"}).empty());
}

class SitesimRejectedSearch : public SitesimSearch, public ::testing::WithParamInterface<std::pair<std::string, bool>>
{
};

TEST_P(SitesimRejectedSearch, RefusesOneLetterWordsAndTheWordEbay)
{
    const auto& [query, refused] = GetParam();
    const std::string page = get(*s_sim, resultListTarget({.query = query}))->body;
    // The refusal text must appear exactly when the query is refused, and the result table heading
    // must be missing exactly then.
    EXPECT_EQ(page.find(cp("ist keine gültige eBay-Suche.")) != std::string::npos, refused) << query;
    EXPECT_EQ(page.find("Verbleibende Zeit") == std::string::npos, refused) << query;
}

// A one-letter word is refused alone, inside a phrase or in an exclusion list, and so is the
// refused word next to a valid one. A two-letter word, an empty query and a longer word containing
// the refused word are all accepted.
INSTANTIATE_TEST_SUITE_P(Queries, SitesimRejectedSearch,
                         ::testing::Values(std::make_pair("a", true), std::make_pair("eBay", true),
                                           std::make_pair("Lok+eBay", true), std::make_pair("%22x+Lok%22", true),
                                           std::make_pair("Lok+-%28a%29", true), std::make_pair("ab", false),
                                           std::make_pair("", false), std::make_pair("ebayer", false)));
