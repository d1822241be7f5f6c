// The built module rules.so against the site simulator on loopback: searches, paging, the seller
// search and its token, article pages of every kind, the retry and cancel rules, the category
// update and the site time. Expected values come from the simulator's catalogue listing.

#include "datetimetext.h"
#include "fakeservices.h"
#include "memtables.h"
#include "moduleexports.h"
#include "nvkstrings.h"
#include "programdir.h"
#include "simlauncher.h"
#include "settings.h"
#include "siteclock.h"
#include "testplugin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Tuesday, 14 November 2023: the catalogue's reference time, and the time the simulator's clock
// and the fake clock of the tests stand still at.
constexpr qint64 kEpoch = 1700000000;

// One article of the simulator's catalogue listing.
struct Listed
{
    // The article number as the listing's first column prints it; rows of result lists and records
    // are compared against this text.
    std::string number;
    std::string kind; // auction, fixedprice, both, power
    // Taken from the third column, split at commas; Has() asks for one of them, such as "picture",
    // "subtitle", "private", "category2" or "ended".
    std::set<std::string> flags;
    std::string seller;
    std::string category;
    // The currency text of the sixth column; CurrencyNumber turns it into the row a result list
    // must carry.
    std::string currency; // as the result list prints it
    qint64 start = 0;
    qint64 end = 0;
    // The ninth column; for an auction the page's bid count must equal it, and for a fixed-price
    // offer a value above zero picks one with sales.
    int eventsNow = 0;
    std::string title;

    bool Has(const std::string& flag) const { return flags.count(flag) > 0; }
    // The simulator's clock stands still at kEpoch, so an article ending exactly then already
    // counts as ended and drops out of every expected list.
    bool Running() const { return end > kEpoch; }
};

// End and start times of records are compared in this text form, built from the same Unix seconds
// the catalogue lists.
std::string DateText(qint64 unixTime)
{
    return DateTimeText1252(QDateTime::fromSecsSinceEpoch(unixTime));
}

// The currency row of the module's currency table for a currency text.
int CurrencyNumber(const std::string& text)
{
    // Any currency text not in the map falls back to row 4, the same row as "EUR".
    static const std::map<std::string, int> rows{{"CHF", 3}, {"EUR", 4}, {"\xA3", 6}, {"US$", 7}};
    const auto it = rows.find(text);
    return it == rows.end() ? 4 : it->second;
}

// The hit count as the site prints it: thousands points.
std::string PrintedCount(std::size_t n)
{
    // Points go in every three digits counted from the right: 1234567 has 7 digits, so a point
    // goes in at 4 ("1234.567") and then at 1 ("1.234.567"); 999 gets none because the first
    // position is 0.
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    return digits;
}

// One program directory, one simulator and one loaded module serve the whole suite; each test gets
// fresh fake services, currency and region tables and a result holder.
class RulesEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The simulator is handed this directory's path as well, so module and simulator work in
        // the same program directory.
        dir = new TempProgramDir({QStringLiteral("rules.so")});
        sim = new SimLauncher(
            VINDARO_SITESIM,
            {"--seed", "5", "--epoch", std::to_string(kEpoch), "--freeze-clock", std::to_string(kEpoch)},
            dir->Path().toStdString());
        // A failed start leaves plugin null and records the error; SetUp asserts it is empty, so
        // every test fails with the simulator's message instead of calling into a null plugin.
        if (!sim->start()) {
            startError = sim->error();
            return;
        }
        plugin = new TTestPlugIn(dir->Path());
        // The catalogue is read once per suite; lines that are empty or start with '#' are
        // skipped.
        std::istringstream lines(Control("/_sim/catalogue"));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> f;
            std::size_t pos = 0;
            // The first ten tabs end ten fields, and the eleventh field takes the rest of the
            // line, so a title keeps any tab it holds.
            for (int k = 0; k < 10; ++k) {
                const std::size_t tab = line.find('\t', pos);
                f.push_back(line.substr(pos, tab - pos));
                pos = tab + 1;
            }
            f.push_back(line.substr(pos));
            Listed a;
            a.number = f[0];
            a.kind = f[1];
            std::stringstream flags(f[2]);
            for (std::string flag; std::getline(flags, flag, ',');)
                a.flags.insert(flag);
            a.seller = f[3];
            a.category = f[4];
            a.currency = f[5];
            a.start = std::stoll(f[6]);
            a.end = std::stoll(f[7]);
            a.eventsNow = std::stoi(f[8]);
            // The title is the eleventh field; field 9 is not copied into the record.
            a.title = f[10];
            catalogue.push_back(a);
        }
        // The order of the site's result lists: ending soonest first.
        std::stable_sort(catalogue.begin(), catalogue.end(),
                         [](const Listed& x, const Listed& y) { return x.end < y.end; });
    }

    static void TearDownTestSuite()
    {
        // Torn down in the reverse order of creation: the module before the simulator, the
        // simulator before the directory it works in.
        delete plugin;
        delete sim;
        delete dir;
        plugin = nullptr;
        sim = nullptr;
        dir = nullptr;
    }

    // Each test starts with the simulator's faults and clock reset, the fake clock at kEpoch, and
    // the currency and region tables filled anew through the module.
    void SetUp() override
    {
        ASSERT_TRUE(startError.empty()) << "sitesim did not start: " << startError;
        ASSERT_FALSE(catalogue.empty());
        Control("/_sim/reset");
        services.clock.Set(QDateTime::fromSecsSinceEpoch(kEpoch));
        VINDARO_RESOLVE(*plugin, ReadCurrPnt)(&currencies);
        VINDARO_RESOLVE(*plugin, ReadRegionsPnt)(&regions);
    }

    // URL encoding is off so control targets such as "fault?trickle=100&scope=/ws/" reach the
    // simulator as written; a failed request yields an empty string.
    static std::string Control(const std::string& target)
    {
        httplib::Client client("127.0.0.1", sim->port());
        client.set_url_encode(false);
        const auto result = client.Get(target.c_str());
        return result ? result->body : std::string();
    }

    // Reads a page the way the module would, for tests that hand a held page to the module.
    static std::string Fetch(const std::string& target) { return Control(target); }

    // The state text is searched for a line "requests="; 10 skips "\nrequests=" itself. A missing
    // line gives -1, and tests only compare differences of two calls.
    static int Requests()
    {
        const std::string state = Control("/_sim/state");
        const std::size_t at = state.find("\nrequests=");
        return at == std::string::npos ? -1 : std::stoi(state.substr(at + 10));
    }

    // The running articles that match, in list order.
    static std::vector<std::string> Hits(const std::function<bool(const Listed&)>& matches)
    {
        std::vector<std::string> out;
        for (const Listed& a : catalogue)
            if (a.Running() && matches(a))
                out.push_back(a.number);
        return out;
    }

    // On a miss the test gets a failure and an empty static Listed, so the caller's comparisons go
    // on and fail instead of crashing.
    static const Listed& Article(const std::string& number)
    {
        for (const Listed& a : catalogue)
            if (a.number == number)
                return a;
        static const Listed none;
        ADD_FAILURE() << "no article " << number;
        return none;
    }

    static std::vector<std::string> Ids(const ResultMemTable& table)
    {
        std::vector<std::string> ids;
        for (const TResultRow& row : table.Rows())
            ids.push_back(row.id);
        return ids;
    }

    // SearchEbayPnt into `table`; returns the caller's holder variable after the call.
    TDbReturning* Search(ResultMemTable& table, const std::string& query, int mode, int skip = 0,
                         const std::string& si = "")
    {
        // The total text of the previous search is freed before holder is overwritten; the
        // destructor frees the last one.
        FreeText(holder.total);
        // The holder starts with the target table and no total; the module may set the variable to
        // null, as RefusedSearchClearsTheHolder expects.
        holder = TDbReturning{&table, nullptr};
        TDbReturning* variable = &holder;
        // Only the query, the skip count, the search mode and the seller token are varied; every
        // other argument stays zero or empty.
        VINDARO_RESOLVE(*plugin, SearchEbayPnt)
        (variable, &currencies, query.c_str(), 0, "", skip, 0, "", "", "", mode, "", si.c_str());
        return variable;
    }

    // A row of a result list as the catalogue says it must read.
    void ExpectRowOfCatalogue(const TResultRow& row)
    {
        // The expected title is the catalogue's, cut to 255 characters and with every '\x96' byte
        // turned into '-'.
        const Listed& a = Article(row.id);
        std::string title = a.title.substr(0, 255);
        std::replace(title.begin(), title.end(), '\x96', '-');
        EXPECT_EQ(row.title, title) << row.id;
        EXPECT_EQ(row.category1, a.category) << row.id;
        EXPECT_EQ(row.currencyid, CurrencyNumber(a.currency)) << row.id;
        EXPECT_EQ(row.image, a.Has("picture")) << row.id;
        EXPECT_EQ(row.subtitle.empty(), !a.Has("subtitle")) << row.id;
        // Only fixed-price offers lack a current price, and only fixed-price and "both" articles
        // carry a buy-now price.
        EXPECT_EQ(row.curprice.empty(), a.kind == "fixedprice") << row.id;
        EXPECT_EQ(row.buynowprice.empty(), a.kind != "fixedprice" && a.kind != "both") << row.id;
        // The list shows whole minutes; ten days and more read differently (see the reader).
        const qint64 left = a.end - kEpoch;
        if (left < 10 * 86400) {
            EXPECT_EQ(row.endtime, DateText(kEpoch + left / 60 * 60)) << row.id;
        }
    }

    // Installs the fake clock, message box and clock setter the module talks to, for the lifetime
    // of one test.
    ScopedFakeServices services;
    CurrencyMemTable currencies;
    RegionMemTable regions;
    // The total is null until a search writes one; FreeText receives null before the first search.
    TDbReturning holder{nullptr, nullptr};

    ~RulesEndToEnd() override { FreeText(holder.total); }

    // Shared by every test of the suite and set up only in SetUpTestSuite.
    static inline TempProgramDir* dir = nullptr;
    static inline SimLauncher* sim = nullptr;
    static inline TTestPlugIn* plugin = nullptr;
    static inline std::string startError;
    static inline std::vector<Listed> catalogue;
};

// Two neighbouring words of a title that find less than a page of articles in any mode, and
// different articles in each mode where the catalogue has such words.
std::pair<std::string, std::string> WordPair(const std::vector<Listed>& catalogue)
{
    // Counts running articles whose lowercased title passes the test; matches are substring
    // matches, not whole words.
    auto count = [&](const std::function<bool(const std::string&)>& in) {
        std::size_t n = 0;
        for (const Listed& a : catalogue)
            if (a.Running() && in(LowerCase(a.title)))
                ++n;
        return n;
    };
    // Two neighbouring words of five or more ASCII letters each, so short or non-letter words
    // never form a pair.
    const std::regex pair("\\b([A-Za-z]{5,}) ([A-Za-z]{5,})\\b");
    std::pair<std::string, std::string> fallback;
    for (const Listed& a : catalogue) {
        std::smatch m;
        if (!a.Running() || !std::regex_search(a.title, m, pair))
            continue;
        const std::string w1 = LowerCase(m[1].str());
        const std::string w2 = LowerCase(m[2].str());
        auto in = [](const std::string& t, const std::string& w) {
            return t.find(w) != std::string::npos;
        };
        const std::size_t any = count([&](const std::string& t) { return in(t, w1) || in(t, w2); });
        const std::size_t both = count([&](const std::string& t) { return in(t, w1) && in(t, w2); });
        const std::size_t phrase = count([&](const std::string& t) { return in(t, w1 + " " + w2); });
        // A pair is skipped when either word alone finds more than a page (100) or when OR finds
        // no more than AND, since then modes 0 and 1 would not differ.
        if (any > 100 || any <= both)
            continue;
        // The best pair also lets AND find more than the exact phrase, so all three modes give
        // different lists; otherwise the first pair passing the first test is kept.
        if (both > phrase)
            return {m[1].str(), m[2].str()};
        if (fallback.first.empty())
            fallback = {m[1].str(), m[2].str()};
    }
    return fallback;
}

TEST_F(RulesEndToEnd, SearchInEachModeFindsWhatTheSiteLists)
{
    // The words keep their case for the query while the expectations compare lowercase titles, so
    // the search must ignore case.
    const auto [first, second] = WordPair(catalogue);
    ASSERT_FALSE(first.empty()) << "no suitable words in the catalogue";
    const std::string w1 = LowerCase(first);
    const std::string w2 = LowerCase(second);
    auto has = [](const Listed& a, const std::string& w) {
        return LowerCase(a.title).find(w) != std::string::npos;
    };

    struct Mode
    {
        int mode;
        std::vector<std::string> expected;
    };
    const Mode modes[] = {
        {0, Hits([&](const Listed& a) { return has(a, w1) && has(a, w2); })},
        {1, Hits([&](const Listed& a) { return has(a, w1) || has(a, w2); })},
        {2, Hits([&](const Listed& a) { return has(a, w1 + " " + w2); })},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        ResultMemTable table;
        // The query joins the two words with '+'; a search that is not refused hands back the
        // caller's holder unchanged.
        EXPECT_EQ(Search(table, first + "+" + second, m.mode), &holder);
        EXPECT_EQ(Ids(table), m.expected);
        ASSERT_NE(holder.total, nullptr);
        // The total is the site's printed count with thousands points, not a number.
        EXPECT_EQ(std::string(holder.total), PrintedCount(m.expected.size()));
        for (const TResultRow& row : table.Rows())
            ExpectRowOfCatalogue(row);
    }
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(RulesEndToEnd, FurtherPagesContinueTheList)
{
    const std::vector<std::string> all = Hits([](const Listed&) { return true; });
    // More than 200 running articles are needed so that two full pages of 100 can be compared.
    ASSERT_GT(all.size(), 200u);

    ResultMemTable table;
    Search(table, "", 0, 0);
    EXPECT_EQ(std::string(holder.total), PrintedCount(all.size()));
    // The second search writes into the same table, so after skipping 100 it holds the first 200
    // ids: a further page is appended, not replacing the first.
    Search(table, "", 0, 100);
    EXPECT_EQ(Ids(table), std::vector<std::string>(all.begin(), all.begin() + 200));

    // The returning variant of the search lists page 1 (from 0) as records.
    std::unique_ptr<TReturning, void (*)(TReturning*)> list(
        VINDARO_RESOLVE(*plugin, SearchEbay)("", 0, "", 1, 0, "", "", "", 0), DisposeReturning);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> ids;
    for (const TAuction* a : *list->items)
        ids.push_back(a->id.str());
    EXPECT_EQ(ids, std::vector<std::string>(all.begin() + 100, all.begin() + 200));
    EXPECT_EQ(std::string(list->total), PrintedCount(all.size()));
}

TEST_F(RulesEndToEnd, SellerSearchHandsOutATokenForTheNextPage)
{
    // Counts running articles per seller and takes the busiest; more than 100 are needed for two
    // full pages of 50.
    std::map<std::string, std::size_t> running;
    for (const Listed& a : catalogue)
        if (a.Running())
            ++running[a.seller];
    const auto busiest = std::max_element(running.begin(), running.end(),
                                          [](const auto& x, const auto& y) { return x.second < y.second; });
    ASSERT_GT(busiest->second, 100u);
    const std::string seller = busiest->first;
    const std::vector<std::string> listed = Hits([&](const Listed& a) { return a.seller == seller; });

    ResultMemTable first;
    std::string token;
    TDbReturning* variable = &holder;
    holder = TDbReturning{&first, nullptr};
    VINDARO_RESOLVE(*plugin, SearchEbaySellerPnt)(token, variable, &currencies, "", 0, seller.c_str(), 0);
    EXPECT_EQ(variable, &holder);
    // The first seller page returns 50 rows and a token that is neither empty nor "0", the two
    // values with other meanings.
    EXPECT_NE(token, "0");
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(Ids(first), std::vector<std::string>(listed.begin(), listed.begin() + 50));

    ResultMemTable second;
    // Passing the token with a skip of 50 continues that seller's list with rows 50 to 99.
    Search(second, "", 0, 50, token);
    EXPECT_EQ(Ids(second), std::vector<std::string>(listed.begin() + 50, listed.begin() + 100));

    // The token "0" after a seller search repeats that seller's search.
    ResultMemTable again;
    // The seller search is run again so "0" refers to this seller's search.
    VINDARO_RESOLVE(*plugin, SearchEbaySellerPnt)(token, variable, &currencies, "", 0, seller.c_str(), 0);
    Search(again, "", 0, 50, "0");
    EXPECT_EQ(Ids(again), std::vector<std::string>(listed.begin(), listed.begin() + 50));
}

TEST_F(RulesEndToEnd, RefusedSearchClearsTheHolder)
{
    ResultMemTable table;
    // A query containing "ebay" is refused: the variable comes back null, the table stays empty
    // and exactly one message shows the site's text.
    EXPECT_EQ(Search(table, "ebay+lampe", 0), nullptr);
    EXPECT_TRUE(table.Rows().empty());
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_TRUE(services.messages.LastText().startsWith(QStringLiteral("Ebay meldet: Die von Dir ausgeführte Suche")));
}

// The first article of the catalogue that fits.
const Listed* Find(const std::vector<Listed>& catalogue, const std::function<bool(const Listed&)>& fits)
{
    // Besides the test, an article must end within nine days of kEpoch and have a title under 200
    // characters, so end times and titles compare exactly; articles already ended still qualify.
    for (const Listed& a : catalogue)
        if (fits(a) && a.end - kEpoch < 9 * 86400 && a.title.size() < 200)
            return &a;
    return nullptr;
}

TEST_F(RulesEndToEnd, ArticlePagesOfEveryKindAreRead)
{
    struct Kind
    {
        const char* name;
        std::function<bool(const Listed&)> fits;
        std::function<void(const TNewUpdAuction&, const Listed&)> check;
    };
    // Each kind must exist in the catalogue of seed 5; a missing one fails that kind with "no such
    // article in the catalogue".
    const Kind kinds[] = {
        {"auction with bids",
         [](const Listed& a) { return a.kind == "auction" && a.eventsNow > 0 && !a.Has("private"); },
         [](const TNewUpdAuction& r, const Listed& a) {
             EXPECT_EQ(r.curbids, std::to_string(a.eventsNow));
             EXPECT_FALSE(r.curprice.empty());
             EXPECT_FALSE(r.startprice.empty());
             EXPECT_FALSE(r.highestbidder.empty());
             EXPECT_NE(r.highestbidder, "*Privatauktion*");
         }},
        {"auction without bids", [](const Listed& a) { return a.kind == "auction" && a.eventsNow == 0; },
         [](const TNewUpdAuction& r, const Listed&) {
             EXPECT_FALSE(r.startprice.empty());
             // Without bids the current price equals the start price and the bid count reads "0".
             EXPECT_EQ(r.curprice, r.startprice.view());
             EXPECT_EQ(r.curbids, "0");
         }},
        {"private auction", [](const Listed& a) { return a.Has("private") && a.eventsNow > 0 && a.kind == "auction"; },
         [](const TNewUpdAuction& r, const Listed&) {
             EXPECT_EQ(r.highestbidder, "*Privatauktion*");
         }},
        {"power auction", [](const Listed& a) { return a.kind == "power"; },
         [](const TNewUpdAuction& r, const Listed&) {
             EXPECT_EQ(r.highestbidder, "*Powerauktion*");
         }},
        {"fixed price sold", [](const Listed& a) { return a.kind == "fixedprice" && a.eventsNow > 0; },
         [](const TNewUpdAuction& r, const Listed&) {
             // A fixed-price offer with sales holds a text in curbids instead of a number, and its
             // current price stays empty.
             EXPECT_EQ(r.curbids, "Fr\xFChere K\xE4ufer...");
             EXPECT_FALSE(r.buynowprice.empty());
             EXPECT_TRUE(r.curprice.empty());
         }},
        {"buy now and bids", [](const Listed& a) { return a.kind == "both"; },
         [](const TNewUpdAuction& r, const Listed&) {
             EXPECT_FALSE(r.buynowprice.empty());
             EXPECT_FALSE(r.curprice.empty());
         }},
        {"ended", [](const Listed& a) { return a.Has("ended") && a.kind == "auction" && a.eventsNow > 0; },
         [](const TNewUpdAuction& r, const Listed&) {
             EXPECT_FALSE(r.curprice.empty());
             EXPECT_FALSE(r.highestbidder.empty());
         }},
        {"in francs", [](const Listed& a) { return a.currency == "CHF"; },
         [](const TNewUpdAuction& r, const Listed&) {
             // The currency field holds the table row as text, "3" here and "4" for EUR, the same
             // rows CurrencyNumber gives; the franc article has no region.
             EXPECT_EQ(r.currency, "3");
             EXPECT_TRUE(r.region.empty());
         }},
        {"in euro", [](const Listed& a) { return a.currency == "EUR" && a.Has("category2") && a.Has("subtitle"); },
         [](const TNewUpdAuction& r, const Listed&) {
             EXPECT_EQ(r.currency, "4");
             EXPECT_FALSE(r.region.empty());
             EXPECT_FALSE(r.category2.empty());
             EXPECT_FALSE(r.subtitle.empty());
         }},
    };
    auto updArticle = VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const Listed* a = Find(catalogue, kind.fits);
        ASSERT_NE(a, nullptr) << "no such article in the catalogue";
        TNewUpdAuction record;
        record.id = a->number;
        // A found page returns 1 and keeps the record's number;
        // UnknownAndMissingArticlesLoseTheirNumber shows the number cleared when no page is found.
        EXPECT_EQ(updArticle(&record, &currencies, &regions), 1);
        EXPECT_EQ(record.id, a->number);
        EXPECT_EQ(record.title, a->title);
        EXPECT_EQ(record.seller, a->seller);
        EXPECT_EQ(record.category1, a->category);
        EXPECT_EQ(record.endtime, DateText(a->end));
        EXPECT_EQ(record.starttime, DateText(a->start));
        EXPECT_EQ(record.image, a->Has("picture") ? 1 : 0);
        kind.check(record, *a);
    }
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(RulesEndToEnd, ArticleByNumberAndHeldPageReadLikeTheRefresh)
{
    const Listed* a = Find(catalogue, [](const Listed& x) { return x.currency == "CHF" && x.Has("category2"); });
    ASSERT_NE(a, nullptr);

    // Without tables the currency is the euro's row.
    std::unique_ptr<TUpdAuction> byNumber(VINDARO_RESOLVE(*plugin, UpdEbayArticle)(a->number.c_str()));
    ASSERT_NE(byNumber, nullptr);
    EXPECT_STREQ(byNumber->ClassName(), "TUpdAuction");
    EXPECT_EQ(byNumber->id, a->number);
    EXPECT_EQ(byNumber->currency, "4");
    EXPECT_EQ(byNumber->endtime, DateText(a->end));

    TNewUpdAuction refreshed;
    refreshed.id = a->number;
    VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt)(&refreshed, &currencies, &regions);

    // The page is fetched outside the module and handed in; reading it must fill the same fields
    // as the module's own fetch, including currency row "3".
    std::string page = Fetch("/ws/eBayISAPI.dll?ViewItem&item=" + a->number);
    TNewUpdAuction held;
    EXPECT_EQ(VINDARO_RESOLVE(*plugin, ReadArticlePagePnt)(&held, page, &currencies, &regions), 1);
    const auto fields = [](const TNewUpdAuction& r) {
        return std::vector<std::string>{r.id.str(),        r.title.str(),     r.currency.str(),     r.curprice.str(),
                                        r.endtime.str(),   r.starttime.str(), r.seller.str(),       r.category1.str(),
                                        r.category2.str(), r.region.str(),    r.highestbidder.str()};
    };
    EXPECT_EQ(fields(held), fields(refreshed));
    EXPECT_EQ(held.currency, "3");
}

TEST_F(RulesEndToEnd, UnknownAndMissingArticlesLoseTheirNumber)
{
    auto updArticle = VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt);
    TNewUpdAuction unknown;
    // "1" is no article: the call still returns 1 but clears the number and shows the site's
    // message.
    unknown.id = "1";
    EXPECT_EQ(updArticle(&unknown, &currencies, &regions), 1);
    EXPECT_TRUE(unknown.id.empty());

    const Listed& present = catalogue.front();
    // The missing fault makes the simulator drop an article that the catalogue lists, which gives
    // the module's own not-found message instead of the site's.
    Control("/_sim/fault?missing=" + present.number);
    TNewUpdAuction missing;
    missing.id = present.number;
    EXPECT_EQ(updArticle(&missing, &currencies, &regions), 1);
    EXPECT_TRUE(missing.id.empty());

    EXPECT_EQ(services.messages.Shown().size(), 2u);
    EXPECT_EQ(services.messages.Shown().at(0).text,
              QStringLiteral("eBay meldet: \r\nDer angeforderte Artikel ( 1 ) ist entweder ungültig, noch nicht "
                             "verfügbar oder nicht mehr in der Datenbank vorhanden."));
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Der Ebay-Artikel konnte nicht gefunden werden!"));
}

TEST_F(RulesEndToEnd, RefusedAuthenticationIsRetriedAtMostFourTimes)
{
    ResultMemTable table;
    // With 100 refusals in a row the search makes five requests, the first and four retries, then
    // shows one message and leaves the table empty.
    Control("/_sim/fault?401=100");
    int before = Requests();
    EXPECT_EQ(Search(table, "", 0), &holder);
    EXPECT_EQ(Requests() - before, 5);
    EXPECT_TRUE(table.Rows().empty());
    const QString refused = QStringLiteral("Der Server \"127.0.0.1\" verlangt eine Anmeldung (Status 401).");
    EXPECT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_EQ(services.messages.LastText(), refused);

    // A later article read goes on counting: four retries are used up.
    TNewUpdAuction record;
    record.id = catalogue.front().number;
    before = Requests();
    EXPECT_EQ(VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt)(&record, &currencies, &regions), 1);
    // The retry count is not reset by the next article read: it makes a single request and shows
    // the same message again.
    EXPECT_EQ(Requests() - before, 1);
    EXPECT_EQ(services.messages.Shown().size(), 2u);
    EXPECT_EQ(services.messages.LastText(), refused);
    services.messages.Clear();

    // A new search starts counting again, and a retry that gets through reads the page.
    Control("/_sim/reset");
    // Two refusals and then success: three requests in all, and a full page of 100 rows with no
    // message.
    Control("/_sim/fault?401=2");
    before = Requests();
    Search(table, "", 0);
    EXPECT_EQ(Requests() - before, 3);
    EXPECT_EQ(table.Rows().size(), 100u);
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(RulesEndToEnd, ArticleReadsOneAfterAnotherShareOneProgressWindowThatGoesAfterwards)
{
    // The module's progress windows are the top-level widgets named "TForm1".
    auto windows = [] {
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("TForm1"))
                found << w;
        return found;
    };
    // Three reads in a row must share one window that stays visible after each read.
    for (int k = 0; k < 3; ++k) {
        TNewUpdAuction record;
        record.id = catalogue[static_cast<std::size_t>(k)].number;
        EXPECT_EQ(VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt)(&record, &currencies, &regions), 1);
        EXPECT_FALSE(record.id.empty());
        ASSERT_EQ(windows().size(), 1);
        EXPECT_TRUE(windows().front()->isVisible()); // no flicker between two reads
    }
    // Each operation starts the window as new.
    QWidget* window = windows().front();
    // The title is spoiled and read back from a zero-delay timer, which fires during the slowed
    // read; it must be back to the window's search title.
    window->setWindowTitle(QStringLiteral("alt"));
    TNewUpdAuction record;
    record.id = catalogue.front().number;
    QString titleDuringRead;
    QTimer::singleShot(0, [&] { titleDuringRead = window->windowTitle(); });
    Control("/_sim/fault?latency=100&scope=/ws/");
    VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt)(&record, &currencies, &regions);
    EXPECT_EQ(titleDuringRead, QStringLiteral("Suche läuft..."));
    // Out of sight once no read follows.
    QElapsedTimer waited;
    waited.start();
    // Events are processed for up to three seconds, since the window only hides some time after
    // the last read.
    while (window->isVisible() && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(RulesEndToEnd, CancelDuringAnArticleReadReturnsZero)
{
    // A trickle on /ws/ keeps the page read going long enough for the click after 300 ms to land
    // on any window's "CancelBtn".
    Control("/_sim/fault?trickle=100&scope=/ws/");
    TNewUpdAuction record;
    record.id = catalogue.front().number;
    QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* button = w->findChild<QPushButton*>(QStringLiteral("CancelBtn")))
                button->click();
    });
    // A cancelled read returns 0 and shows no message.
    EXPECT_EQ(VINDARO_RESOLVE(*plugin, UpdEbayArticlePnt)(&record, &currencies, &regions), 0);
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(RulesEndToEnd, CategoryUpdateReturnsEveryMainCategorysLines)
{
    std::vector<std::string> urls;
    std::vector<std::string> lines;
    // The first call fills the ten overview URLs and the lines of the first page; each further URL
    // then appends its lines through the second call.
    VINDARO_RESOLVE(*plugin, UpdateCategories1)(urls, lines);
    ASSERT_EQ(urls.size(), 10u);
    EXPECT_EQ(urls[0], sim->baseUrl() + "/category-overview-number_W0QQfromZR0");
    ASSERT_FALSE(lines.empty());
    const std::size_t firstPage = lines.size();
    for (std::size_t k = 1; k < urls.size(); ++k)
        VINDARO_RESOLVE(*plugin, UpdateCategories2)(lines, urls[k].c_str());
    EXPECT_GT(lines.size(), 300u);
    EXPECT_GT(lines.size(), firstPage);

    // Every line is number=name;parent, numbers are unique, and each parent was read before it.
    const std::regex shape("(\\d+)=([^;]+);(\\d+)");
    std::set<std::string> numbers{"0"};
    std::size_t topLevel = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        EXPECT_TRUE(numbers.insert(m[1].str()).second) << line;
        EXPECT_EQ(numbers.count(m[3].str()), 1u) << line;
        topLevel += m[3].str() == "0";
    }
    EXPECT_EQ(topLevel, 10u);
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(RulesEndToEnd, SelfContainedCategoryUpdateWritesIniAndCategoryFiles)
{
    VINDARO_RESOLVE(*plugin, UpdateCategories)();
    EXPECT_TRUE(services.messages.Empty());

    QFile ini(dir->File(QStringLiteral("categories.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QStringList iniLines = QString::fromUtf8(ini.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(iniLines.value(0).trimmed(), QStringLiteral("[Categories]"));
    // categories.ini holds the "[Categories]" header and ten further non-empty lines, eleven in
    // all.
    EXPECT_EQ(iniLines.size(), 11);

    // The overview's own category goes to ".cat", the nine others to their numbers.
    const QStringList files = QDir(dir->File(QStringLiteral("Cat"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), 10);
    EXPECT_TRUE(files.contains(QStringLiteral(".cat")));
    for (const QString& name : files) {
        QFile file(dir->File(QStringLiteral("Cat/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        EXPECT_GT(lines.size(), 5) << qPrintable(name);
        for (const QByteArray& line : lines) {
            if (!line.isEmpty()) {
                // Lines are split at '\n', so a line written with "\r\n" keeps its '\r' and must
                // end with ")\r".
                EXPECT_TRUE(line.endsWith(")\r") && line.contains(" (#")) << line.constData();
            }
        }
    }

    // A second update keeps the first categories.ini as categories.old.
    VINDARO_RESOLVE(*plugin, UpdateCategories)();
    EXPECT_TRUE(QFile::exists(dir->File(QStringLiteral("categories.old"))));
}

TEST_F(RulesEndToEnd, CategoryUpdateEndsWhenAuthenticationIsRefused)
{
    // The refusals are scoped to the overview pages, so the update ends there with one "Fehler"
    // message naming status 401.
    Control("/_sim/fault?401=100&scope=/category-overview");
    VINDARO_RESOLVE(*plugin, UpdateCategories)();
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_EQ(services.messages.Shown()[0].caption, QStringLiteral("Fehler"));
    EXPECT_TRUE(services.messages.LastText().contains(QStringLiteral("401")));
}

TEST_F(RulesEndToEnd, TimePageSetsTheClockToTheSitesTime)
{
    // The site runs 95 seconds ahead, so the clock setter must receive kEpoch + 95 and an
    // information message follows.
    Control("/_sim/clock?timeoffset=95");
    VINDARO_RESOLVE(*plugin, SetEbayTime)();
    ASSERT_EQ(services.clockSetter.calls.size(), 1u);
    EXPECT_EQ(services.clockSetter.calls[0], QDateTime::fromSecsSinceEpoch(kEpoch + 95));
    EXPECT_EQ(services.messages.Shown().at(0).icon, MessageIcon::Information);
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Die Systemzeit wurde erfolgreich abgeglichen."));

    // A setter that fails leads to the message about missing rights instead.
    services.clockSetter.succeed = false;
    VINDARO_RESOLVE(*plugin, SetEbayTime)();
    EXPECT_EQ(services.messages.LastText(),
              QStringLiteral("Die Systemzeit konnte nicht geändert werden. Dies tritt z.B. auf, wenn der aktuelle "
                             "Benutzer nicht die erforderlichen Rechte dazu besitzt."));
}

// Whether or not the clock may be set, the difference to the site's time is kept and the programs'
// clock counts in site time from then on.
TEST_F(RulesEndToEnd, TimePageKeepsTheDifferenceToTheSitesTime)
{
    // ScopedSiteTime works with the test directory's kor.ini, where the measured difference is
    // stored and loaded from.
    SettingsFile kor(dir->File(QStringLiteral("kor.ini")));
    ScopedSiteTime siteTime(kor);
    services.clockSetter.succeed = false;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(kEpoch);
    // Both a positive and a negative difference are tried; each must be stored within a second,
    // measured at the frozen local time, and added to the program's clock.
    for (const int shift : {90, -180}) {
        Control("/_sim/clock?timeoffset=" + std::to_string(shift));
        VINDARO_RESOLVE(*plugin, SetEbayTime)();
        EXPECT_EQ(services.messages.LastText(),
                  QStringLiteral("Die Systemzeit konnte nicht geändert werden. Dies tritt z.B. auf, wenn der "
                                 "aktuelle Benutzer nicht die erforderlichen Rechte dazu besitzt."));
        const SiteTimeOffset stored = SiteTimeOffset::Load(SettingsFile(dir->File(QStringLiteral("kor.ini"))));
        EXPECT_NEAR(stored.msecs, shift * 1000, 1000) << shift;
        EXPECT_EQ(stored.measured, local);
        EXPECT_NEAR(local.msecsTo(HostServices::Clock().Now()), shift * 1000, 1000) << shift;
    }
}

} // namespace
