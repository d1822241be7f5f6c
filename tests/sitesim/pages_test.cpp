// Every page kind of the simulated site: status, charset and the texts its readers look for.

#include "simclient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

using namespace simtest;

namespace {

constexpr const char* kHtml = "text/html; charset=windows-1252";

// One simulator and its catalogue are shared by every test of the suite. The tests below that move
// the clock or need other start options launch their own simulator instead.
class SitesimPages : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The launcher returned by startSim is released
    // into a raw static so that it outlives each test body. TearDownTestSuite is the only place it
    // is freed.
    static void SetUpTestSuite()
    {
        s_sim = startSim().release();
        ASSERT_NE(s_sim, nullptr);
        // find, articlePage and the page cases all read this listing. Several cases index l[0]
        // unchecked, so an empty catalogue must stop the suite here.
        s_listing = catalogue(*s_sim);
        ASSERT_FALSE(s_listing.empty());
    }
    static void TearDownTestSuite()
    {
        // Pairs with the release in SetUpTestSuite. Resetting to nullptr keeps a later suite from
        // seeing a dangling launcher through the shared static.
        delete s_sim;
        s_sim = nullptr;
    }

    // The first listed article that satisfies the condition.
    static const Listed& find(const std::function<bool(const Listed&)>& condition)
    {
        // The catalogue's order decides which article is picked. Cases that match many articles
        // always get the first one.
        const auto it = std::find_if(s_listing.begin(), s_listing.end(), condition);
        // Throws instead of returning a reference through end. A case whose condition matches
        // nothing fails with this message rather than reading past the vector.
        if (it == s_listing.end())
            throw std::runtime_error("no such article in the catalogue");
        return *it;
    }
    static std::string articlePage(const Listed& article)
    {
        auto page = get(*s_sim, "/ws/eBayISAPI.dll?ViewItem&item=" + article.number);
        // A failed request yields an empty body. Callers' find calls then report npos rather than
        // dereferencing a null result.
        return page ? page->body : std::string();
    }

    static SimLauncher* s_sim;
    static std::vector<Listed> s_listing;
};

SimLauncher* SitesimPages::s_sim = nullptr;
std::vector<Listed> SitesimPages::s_listing;

// target builds the request path from the listing at test time, so a case can name articles that
// are only known once the simulator runs. status is the expected HTTP status, and every marker
// must occur somewhere in the body.
struct PageCase
{
    const char* name;
    std::function<std::string(const std::vector<Listed>&)> target;
    int status;
    std::vector<std::string> markers; // UTF-8 here, compared as Windows-1252
};

// gtest finds this overload by argument-dependent lookup. It prints the case name in failure
// messages instead of a byte dump of the struct.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Returns the number of the first article of the given kind that has at least one event at the
// current clock, so history pages have rows to show.
std::string itemOfKind(const std::vector<Listed>& listing, const std::string& kind)
{
    for (const auto& l : listing) {
        if (l.kind == kind && l.eventsNow > 0)
            return l.number;
    }
    // With no such article the request is still made with item 0. The marker check is then what
    // fails.
    return "0";
}

// The static is built on first call. INSTANTIATE_TEST_SUITE_P calls this at registration, before
// SetUpTestSuite has filled s_listing. That is why the lambdas take the listing as an argument
// instead of reading the static.
const std::vector<PageCase>& pageCases()
{
    static const std::vector<PageCase> cases = {
        {"Home", [](auto&) { return std::string("/"); }, 200, {"<title>eBay Deutschland"}},
        {"ResultList",
         [](auto&) { return resultListTarget({}); },
         200,
         {"</b> Artikel gefunden", "Verbleibende Zeit", "yellowtriangle_7x11.gif", "/aw/pics/de/home/spacer.gif"}},
        {"RejectedSearch",
         [](auto&) { return resultListTarget({.query = "ebay"}); },
         200,
         {"ist keine gültige eBay-Suche."}},
        {"Article",
         [](auto& l) { return "/ws/eBayISAPI.dll?ViewItem&item=" + l[0].number; },
         200,
         {"Artikelnummer: ", "<!--started: ", "<!-- begin description -->", "Angaben zum Verkäufer",
          "Endet:", "Angebotsdauer: ", "Kategorie:", "Ort:", "<font face=\"Arial\" size=\"4\">"}},
        {"InvalidArticle",
         [](auto&) { return std::string("/ws/eBayISAPI.dll?ViewItem&item=123"); },
         200,
         {"Ungültiger Artikel"}},
        {"CategoryOverview",
         [](auto&) { return std::string("/category-overview-number_W0QQfromZR0"); },
         200,
         {"Die unten neben den Kategoriebezeichnungen aufgeführten Nummern bezeichnen die eBay-Kategorienummer.", " (#",
          "<UL>", "</UL>", "</table>"}},
        {"OfficialTime",
         [](auto&) { return std::string("/aw-cgi/eBayISAPI.dll?TimeShow"); },
         200,
         {"Berlin, Wien, Bern"}},
        {"Login",
         [](auto&) { return std::string("/aw-cgi/eBayISAPI.dll?MyEbayLogin"); },
         200,
         {"name=\"userid\"", "name=\"pass\"", "name=\"keepMeSignInOption\""}},
        {"BidHistory",
         [](auto& l) { return "/aw-cgi/eBayISAPI.dll?ViewBids&item=" + itemOfKind(l, "auction"); },
         200,
         {"Gebotsübersicht für Artikel"}},
        {"HighBidders",
         [](auto& l) { return "/aw-cgi/eBayISAPI.dll?ViewBidsDutchHighBidder&item=" + itemOfKind(l, "power"); },
         200,
         {"Höchstbietende für Artikel"}},
        {"Feedback",
         [](auto& l) { return "/aw-cgi/eBayISAPI.dll?ViewFeedback&userid=" + l[0].seller; },
         200,
         {"Bewertungsprofil für"}},
        {"Watch",
         [](auto& l) { return "/aw-cgi/eBayISAPI.dll?MakeTrack&item=" + l[0].number; },
         200,
         {"Beobachtungsliste"}},
        {"UpdateInformation",
         [](auto&) { return std::string("/update.htm"); },
         200,
         {"name=\"mxProduct\"", "name=\"mxVersion\" content=\"105\"", "name=\"mxClientSideName\" content=\"rules.so\"",
          "name=\"mxDownload\"", "name=\"mxRedirection\"", "name=\"mxRunParameters\"", "name=\"mxAuthor\"",
          "name=\"mxEmail\""}},
        {"UnknownPath", [](auto&) { return std::string("/no/such/page"); }, 404, {}},
    };
    return cases;
}

// gtest calls the inherited SetUpTestSuite and TearDownTestSuite for this parameterised suite as
// well. It therefore launches and frees its own simulator in the same statics.
class SitesimPageKinds : public SitesimPages, public ::testing::WithParamInterface<PageCase>
{
};

} // namespace

TEST_P(SitesimPageKinds, ServesStatusCharsetAndMarkers)
{
    const PageCase& c = GetParam();
    // The target is only computed now, when the shared listing exists.
    auto page = get(*s_sim, c.target(s_listing));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, c.status);
    // The charset is checked on every case, the 404 page included, because the markers are
    // converted with cp to that single-byte encoding before searching.
    EXPECT_EQ(page->get_header_value("Content-Type"), kHtml);
    for (const auto& marker : c.markers)
        EXPECT_NE(page->body.find(cp(marker)), std::string::npos) << marker;
    // The module's tokenizer makes a token of every run of blanks: none stands between two tags.
    EXPECT_FALSE(std::regex_search(page->body, std::regex(">[ \t]+<")));
    // A line break followed by a blank is a run of blanks too. The regex above only catches runs
    // sitting directly between '>' and '<'.
    EXPECT_EQ(page->body.find("\n "), std::string::npos);
}

// Each case's name becomes the last part of the test name, for example
// All/SitesimPageKinds.ServesStatusCharsetAndMarkers/Home. The names must therefore be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(All, SitesimPageKinds, ::testing::ValuesIn(pageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SitesimPages, LoginPageHasTheLoginFieldsInItsSecondForm)
{
    const std::string page = get(*s_sim, "/aw-cgi/eBayISAPI.dll?MyEbayLogin")->body;
    const size_t first = page.find("<form");
    // The login fields have to follow the start of the second form, and there must be exactly two
    // forms. A reader that takes the second form then finds all three fields.
    const size_t second = page.find("<form", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(page.find("<form", second + 1), std::string::npos);
    for (const char* field : {"name=\"userid\"", "name=\"pass\"", "name=\"keepMeSignInOption\""})
        EXPECT_GT(page.find(field), second) << field;
}

TEST_F(SitesimPages, LoginFormPostIsWelcomedAndRecorded)
{
    httplib::Client client("127.0.0.1", s_sim->port());
    // The body is sent as given, already form-encoded. It carries the command name as a field, the
    // way a browser posts the login form.
    auto reply = client.Post("/aw-cgi/eBayISAPI.dll",
                             "MfcISAPICommand=SignInWelcome&userid=hans&pass=geheim&keepMeSignInOption=1",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("hans"), std::string::npos);
    // /_sim/state reports recorded values one per line. keepMeSignInOption=1 shows up as "keep"
    // after the user id. The surrounding newlines anchor the match to a whole line.
    EXPECT_NE(get(*s_sim, "/_sim/state")->body.find("\nlast_login=hans keep\n"), std::string::npos);
}

TEST_F(SitesimPages, ArticlePagesShowTheLabelsOfTheirKindAndState)
{
    // pick selects an article by its kind and flags. present must occur and absent must not occur,
    // both judged on the page part before the description.
    struct Case
    {
        const char* what;
        std::function<bool(const Listed&)> pick;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"running auction with bids",
         [](const Listed& l) { return l.kind == "auction" && !l.has("private") && !l.has("ended") && l.eventsNow > 1; },
         {"<b>Aktuelles Gebot:</b>", "Gebote</a></b><br>(Startpreis: ", "<b>Höchstbietender:</b>"},
         {"<b>Startpreis:</b>", "<b>Käufer:</b>"}},
        {"auction without bids",
         [](const Listed& l) { return l.kind == "auction" && !l.has("ended") && l.eventsNow == 0; },
         {"<b>Startpreis:</b>", "0 Gebote"},
         {"<b>Aktuelles Gebot:</b>", "<b>Höchstbietender:</b>"}},
        {"private auction",
         [](const Listed& l) { return l.has("private") && l.eventsNow > 0; },
         {"Mitgliedsname wird nicht veröffentlicht"},
         {}},
        {"power auction",
         [](const Listed& l) { return l.kind == "power"; },
         {"Liste der Höchstbietenden anzeigen", "ViewBidsDutchHighBidder&item="},
         {"<b>Höchstbietender:</b>"}},
        {"buy-now and bids", [](const Listed& l) { return l.kind == "both"; }, {"<b>Preis:</b>", "bin_15x54.gif"}, {}},
        {"ended auction with a buyer",
         [](const Listed& l) { return l.kind == "auction" && l.has("ended") && l.eventsNow > 0 && !l.has("private"); },
         {"<b>Erfolgreiches Gebot:</b>", "<b>Käufer:</b>", "Dieses Angebot ist beendet."},
         {"<b>Aktuelles Gebot:</b>"}},
        {"finished fixed price with earlier buyers",
         [](const Listed& l) { return l.kind == "fixedprice" && l.has("ended") && l.eventsNow > 0; },
         {"<b>Verkauft für:</b>", "abgeschlossene"},
         {"Gebote</a>"}},
        {"running fixed price",
         [](const Listed& l) { return l.kind == "fixedprice" && !l.has("ended"); },
         {"<b>Preis:</b>"},
         {"<b>Aktuelles Gebot:</b>", "Gebote</a>"}},
        {"with picture and subtitle",
         [](const Listed& l) { return l.has("picture") && l.has("subtitle"); },
         {"<a href=\"#ebayphotohosting\">", "</b><br><br>"},
         {}},
        {"second category", [](const Listed& l) { return l.has("category2"); }, {"<b>Zweite Kategorie:</b>"}, {}},
    };
    for (const auto& c : cases) {
        // find throws when no catalogue article fits the case, which makes the whole test fail
        // with that message.
        const Listed& article = find(c.pick);
        const std::string page = articlePage(article);
        // Labels count only before the seller's description, which repeats some of them as decoys.
        const std::string details = page.substr(0, page.find("<!-- begin description -->"));
        // If the description marker is missing, find gives npos and substr keeps the whole page.
        // Equal sizes therefore mean the split failed.
        ASSERT_NE(details.size(), page.size()) << c.what;
        for (const auto& text : c.present)
            EXPECT_NE(details.find(cp(text)), std::string::npos) << c.what << ": " << text;
        for (const auto& text : c.absent)
            EXPECT_EQ(details.find(cp(text)), std::string::npos) << c.what << ": " << text;
        // Every article page, whatever its kind, must show its own number and link into its
        // category path.
        EXPECT_NE(details.find("Artikelnummer: " + article.number), std::string::npos) << c.what;
        EXPECT_NE(details.find("category" + article.category + "/"), std::string::npos) << c.what;
    }
}

TEST_F(SitesimPages, ArticleNumbersBeyondTheSignedRangeAreServed)
{
    // For two strings of equal length, string comparison orders them like numbers. Any ten-digit
    // number above "2147483647", such as "2147483648", exceeds the largest signed 32-bit value.
    const Listed& big = find([](const Listed& l) { return l.number.size() == 10 && l.number > "2147483647"; });
    EXPECT_NE(articlePage(big).find("Artikelnummer: " + big.number), std::string::npos);
}

TEST_F(SitesimPages, ResultRowsUseTheSitesIconsPricesAndTimes)
{
    // The three accepted forms of remaining time are, for example, "2T 03Std 05Min", "4Std 07Min"
    // and "9Min". Without a multiline flag, $ requires the match to end the row's markup right
    // after the closing cell and its newline.
    static const std::regex time("nowrap>([0-9]+T [0-9]{2}Std [0-9]{2}Min|[0-9]+Std [0-9]{2}Min|[0-9]+Min)</td>\n$");
    std::string all;
    // Reads pages of 200 until one has no rows, so rows from every page are collected.
    for (int skip = 0;; skip += 200) {
        auto page = get(*s_sim, resultListTarget({.pageSize = 200, .skip = skip}));
        ASSERT_TRUE(page);
        const auto rows = rowMarkup(page->body);
        if (rows.empty())
            break;
        // The end marker follows the last row.
        EXPECT_GT(page->body.find("yellowtriangle_7x11.gif"), page->body.rfind(rows.back()));
        for (const auto& row : rows) {
            EXPECT_TRUE(std::regex_search(row, time)) << row;
            all += row;
        }
    }
    // The markers are searched in the joined rows without cp. Each must therefore already be
    // written in the page's bytes, and each must occur in at least one row.
    const std::vector<std::string> markers = {
        "_p__64x15.gif", "____64x15.gif", "<img src=\"" + s_sim->baseUrl() + "/pict/",
        "lst/new.gif",   "bin_15x54.gif", "<wbr>",
        "\">-</td>",     "<b>CHF</b>",    "<b>US$</b>",
        "<b>\xA3</b>",   "\x96",          " >",
        "&amp;",         "</b> ",         "<br>\n<b>EUR</b> "};
    for (const auto& marker : markers)
        EXPECT_NE(all.find(marker), std::string::npos) << marker;
}

TEST_F(SitesimPages, PagesGoOutUncompressedWhateverTheClientAccepts)
{
    httplib::Client client("127.0.0.1", s_sim->port());
    // With URL encoding off, the prepared target is sent byte for byte. With decompression off, a
    // compressed reply would reach the checks as-is, and the "</html>" search would fail.
    client.set_url_encode(false);
    client.set_decompress(false);
    // Offers three encodings at once. The pages must come back without any of them.
    const httplib::Headers accepts = {{"Accept-Encoding", "gzip, deflate, br"}};
    for (const std::string& target :
         {resultListTarget({.pageSize = 100}), "/ws/eBayISAPI.dll?ViewItem&item=" + s_listing[0].number}) {
        auto page = client.Get(target.c_str(), accepts);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_FALSE(page->has_header("Content-Encoding")) << page->get_header_value("Content-Encoding");
        EXPECT_NE(page->body.find("</html>"), std::string::npos);
    }
}

TEST_F(SitesimPages, AdvertisingRedirectLeadsToTheArticlePage)
{
    const std::string number = s_listing[5].number;
    // The article URL travels in loc with %3f and %26 escaping the query's '?' and '&'. The 302
    // must point to the decoded URL.
    auto reply = get(*s_sim, "/rover/1/707-37276-13436-0/1?pid=5574637318&loc=" + s_sim->baseUrl() +
                                 "/ws/eBayISAPI.dll%3fViewItem%26item=" + number);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    EXPECT_EQ(reply->get_header_value("Location"), s_sim->baseUrl() + "/ws/eBayISAPI.dll?ViewItem&item=" + number);

    // A loc that points to another host is refused with 400 instead of being redirected.
    auto elsewhere = get(*s_sim, "/rover/1/707-37276-13436-0/1?pid=1&loc=http://example.org/");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 400);
}

TEST_F(SitesimPages, CategoryOverviewLinksAbsolutelyOnlyToTheOtherMainCategories)
{
    const std::string page = get(*s_sim, "/category-overview-number_W0QQfromZR0")->body;
    static const std::regex absolute("<a href=\"(http://[^\"]*)\"");
    static const std::regex pool("<a href=\"(/pool[^\"]*category([0-9]+)/[^\"]*)\"");
    std::vector<std::string> links;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), absolute); it != std::sregex_iterator(); ++it)
        links.push_back((*it)[1]);
    std::vector<std::string> pools;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), pool); it != std::sregex_iterator(); ++it)
        pools.push_back((*it)[1]);

    ASSERT_GE(pools.size(), 3u);
    ASSERT_EQ(links.size(), pools.size() - 1); // the first main category is the overview page itself
    for (size_t k = 0; k < links.size(); ++k) {
        // The k-th absolute link must equal the base URL plus the (k+1)-th pool link. The absolute
        // links are thus the other main categories in the same order.
        EXPECT_EQ(links[k], s_sim->baseUrl() + pools[k + 1]);
        // Strips the base URL to request the path. Each linked main category page must carry the
        // overview text and no absolute links of its own.
        const std::string main = get(*s_sim, links[k].substr(s_sim->baseUrl().size()))->body;
        EXPECT_NE(main.find(cp("aufgeführten Nummern bezeichnen die eBay-Kategorienummer.")), std::string::npos);
        EXPECT_EQ(main.find("<a href=\"http://"), std::string::npos);
    }
    EXPECT_NE(page.find("<!--L-->"), std::string::npos);
    // Three tokens that carry nothing follow every listed category.
    const std::string list = page.substr(page.find("<UL>"));
    size_t items = 0;
    // ++pos steps past each found item start, so the next search cannot find the same one again.
    for (size_t pos = 0; (pos = list.find("<li>", pos)) != std::string::npos; ++pos, ++items)
        EXPECT_EQ(list.substr(list.find(")", pos), 17), ")</font><br></li>");
    EXPECT_GT(items, 20u);
}

TEST(SitesimModule, DownloadServesTheGivenFileAndThePageItsVersion)
{
    // The process id in the name keeps concurrent runs from sharing the temporary file.
    const std::string path = std::filesystem::temp_directory_path() / ("sitesim-module-" + std::to_string(getpid()));
    // The literal is split after the first escape so the following letters cannot extend that hex
    // escape. The explicit length keeps the embedded zero byte, where a C-string constructor would
    // stop.
    const std::string bytes("\x7f"
                            "ELF\x00\x01\x02module bytes\xff",
                            19);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the simulator reads the file.
    std::ofstream(path, std::ios::binary) << bytes;

    auto sim = startSim({"--module-file", path, "--module-version", "106"});
    ASSERT_TRUE(sim);
    auto info = get(*sim, "/update.htm");
    ASSERT_TRUE(info);
    EXPECT_NE(info->body.find("name=\"mxVersion\" content=\"106\""), std::string::npos);
    // The advertised download location is absolute and built from the simulator's base URL.
    EXPECT_NE(info->body.find("name=\"mxDownload\" content=\"" + sim->baseUrl() + "/download/rules.so\""),
              std::string::npos);
    auto download = get(*sim, "/download/rules.so");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, bytes);
    std::filesystem::remove(path);

    // Without --module-file the download still answers 200 with a non-empty body.
    auto plain = startSim();
    ASSERT_TRUE(plain);
    auto placeholder = get(*plain, "/download/rules.so");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->status, 200);
    EXPECT_FALSE(placeholder->body.empty());
}

TEST(SitesimClock, TimePageShowsTheClockPlusItsOffset)
{
    // The offset in seconds is added to the simulator's clock. The page's date and time below
    // reflect the default clock plus one hour.
    auto sim = startSim({"--time-offset", "3600"});
    ASSERT_TRUE(sim);
    const std::string page = get(*sim, "/aw-cgi/eBayISAPI.dll?TimeShow")->body;
    EXPECT_NE(page.find("Mittwoch, 15.Nov.2023 00:13:20 MEZ</b><br>\nBerlin, Wien, Bern"), std::string::npos);

    get(*sim, "/_sim/clock?timeoffset=0&freeze=1690000000");
    const std::string summer = get(*sim, "/aw-cgi/eBayISAPI.dll?TimeShow")->body;
    EXPECT_NE(summer.find(cp("Samstag, 22.Jul.2023 06:26:40 MESZ")), std::string::npos);
}

TEST(SitesimClock, LiveModeLeavesTheLastBidsOfArticlesEndingSoonForAfterTheEpoch)
{
    auto plain = startSim();
    // The catalogues are compared index by index, so both simulators must list the same articles
    // in the same order.
    auto live = startSim({"--live", "2"});
    ASSERT_TRUE(plain && live);
    const auto before = catalogue(*plain);
    const auto after = catalogue(*live);
    ASSERT_EQ(before.size(), after.size());
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const Listed& p = before[i];
        const Listed& l = after[i];
        ASSERT_EQ(p.number, l.number);
        EXPECT_EQ(p.eventsFinal, l.eventsFinal) << p.number; // the same bids, only later
        // Non-fixed-price articles ending more than two minutes and at most two hours after kEpoch
        // count as ending soon.
        const bool soon = p.kind != "fixedprice" && p.end > kEpoch + 120 && p.end <= kEpoch + 2 * 3600;
        if (soon && p.eventsFinal > 0) {
            // (eventsFinal + 2) / 3 is eventsFinal / 3 rounded up. For example, 7 final bids give
            // 3, so at most 4 may be present now.
            EXPECT_LE(l.eventsNow, p.eventsFinal - (p.eventsFinal + 2) / 3) << p.number;
            moved += l.eventsNow < p.eventsNow ? 1 : 0;
        } else {
            EXPECT_EQ(l.eventsNow, p.eventsNow) << p.number;
        }
    }
    // Counts only articles that really lost bids. More than ten must have, so live mode is shown
    // to act beyond the bound alone.
    EXPECT_GT(moved, 10);

    // The bids come in with the clock and are all there at the end.
    const auto soon = std::find_if(after.begin(), after.end(), [](const Listed& l) {
        // The article must end between 30 and 60 minutes after kEpoch and have at least 6 bids, so
        // a midpoint can fall strictly between its counts.
        return l.kind == "auction" && l.end > kEpoch + 1800 && l.end < kEpoch + 3600 && l.eventsFinal >= 6;
    });
    ASSERT_NE(soon, after.end());
    get(*live, "/_sim/clock?freeze=" + std::to_string(kEpoch + (soon->end - kEpoch) / 2));
    const auto half = catalogue(*live);
    const auto mid = std::find_if(half.begin(), half.end(), [&](const Listed& l) { return l.number == soon->number; });
    EXPECT_GT(mid->eventsNow, soon->eventsNow);
    EXPECT_LT(mid->eventsNow, soon->eventsFinal);
    get(*live, "/_sim/clock?freeze=" + std::to_string(soon->end + 1));
    const auto ended = catalogue(*live);
    const auto last = std::find_if(ended.begin(), ended.end(), [&](const Listed& l) { return l.number == soon->number; });
    EXPECT_EQ(last->eventsNow, soon->eventsFinal);
}

TEST(SitesimClock, LaterRequestsSeeNewBidsAndTheFinalState)
{
    auto sim = startSim();
    ASSERT_TRUE(sim);
    const auto listing = catalogue(*sim);
    const auto it = std::find_if(listing.begin(), listing.end(), [](const Listed& l) {
        // At least two bids must still be due, so the page at the end differs from the page now.
        return l.kind == "auction" && !l.has("private") && !l.has("ended") && l.eventsFinal > l.eventsNow + 1;
    });
    ASSERT_NE(it, listing.end());
    const std::string target = "/ws/eBayISAPI.dll?ViewItem&item=" + it->number;

    get(*sim, "/_sim/clock?freeze=" + std::to_string(it->start));
    const std::string atStart = get(*sim, target)->body;
    EXPECT_NE(atStart.find("<b>Startpreis:</b>"), std::string::npos);
    EXPECT_NE(atStart.find(">0 Gebote</a>"), std::string::npos);

    get(*sim, "/_sim/clock?freeze=" + std::to_string(it->end + 1));
    const std::string atEnd = get(*sim, target)->body;
    EXPECT_NE(atEnd.find("<b>Erfolgreiches Gebot:</b>"), std::string::npos);
    // The bid count link must show the final number of events.
    EXPECT_NE(atEnd.find(">" + std::to_string(it->eventsFinal) + " Gebote</a>"), std::string::npos);
    EXPECT_NE(atEnd.find(cp("<b>Käufer:</b>")), std::string::npos);

    // An ended article leaves the result lists.
    std::set<std::string> listed;
    // Collects the numbers of every page of the default list until an empty page.
    for (int skip = 0;; skip += 200) {
        const auto hits = rowArticles(get(*sim, resultListTarget({.pageSize = 200, .skip = skip}))->body);
        if (hits.empty())
            break;
        listed.insert(hits.begin(), hits.end());
    }
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(listed.count(it->number), 0u);
}
