// The result list reader on stored pages: one row per article with its cells read as the site
// prints them, the hit count, the end of the list, the refused search.

#include "operation.h"
#include "readerfixture.h"
#include "readertools.h"
#include "resultpage.h"

#include <memory>

namespace {

using namespace readertest;

class ResultPageTest : public ReaderTest
{
protected:
    ~ResultPageTest() override { FreeText(holder.total); }

    // Reads a stored page into `table` as SearchEbayPnt does; returns the caller's holder variable.
    TDbReturning* ReadInto(const char* fixture)
    {
        PageOperation op(false);
        TDbReturning* variable = &holder;
        ReadResultTextInto(op, Fixture(fixture), variable, &currencies);
        return variable;
    }

    // Reads a stored page into a record list as SearchEbay does.
    bool ReadList(const char* fixture)
    {
        PageOperation op(false);
        return ReadResultTextList(op, Fixture(fixture), list);
    }

    void TearDown() override
    {
        for (TAuction* a : *list.items)
            delete a;
        delete list.items;
        FreeText(list.total);
    }

    ResultMemTable table;
    TDbReturning holder{&table, nullptr};
    TReturning list{new std::vector<TAuction*>(), nullptr};
};

void ExpectRow(const TResultRow& actual, const TResultRow& expected)
{
    EXPECT_EQ(actual.image, expected.image);
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.title, expected.title);
    EXPECT_EQ(actual.currencyid, expected.currencyid);
    EXPECT_EQ(actual.curprice, expected.curprice);
    EXPECT_EQ(actual.buynowprice, expected.buynowprice);
    EXPECT_EQ(actual.curbids, expected.curbids);
    EXPECT_EQ(actual.endtime, expected.endtime);
    EXPECT_EQ(actual.starttime, "");
    EXPECT_EQ(actual.watched, 0);
    EXPECT_EQ(actual.category1, expected.category1);
    EXPECT_EQ(actual.subtitle, expected.subtitle);
}

struct RowCase
{
    const char* fixture;
    TResultRow row;
};

TResultRow Row(bool image, std::string title, int currencyid, std::string curprice, std::string buynowprice,
               std::string curbids, std::string endtime, std::string subtitle = {})
{
    TResultRow r;
    r.image = image;
    r.id = "1234567890";
    r.title = std::move(title);
    r.currencyid = currencyid;
    r.curprice = std::move(curprice);
    r.buynowprice = std::move(buynowprice);
    r.curbids = std::move(curbids);
    r.endtime = std::move(endtime);
    r.category1 = "12345";
    r.subtitle = std::move(subtitle);
    return r;
}

// The clock stands at 12.03.2005 18:30:00.
const RowCase RowCases[] = {
    // Title runs split at ">" and at <wbr> joined again, the en dash as "-"; the gallery picture;
    // the "new" mark's link before the article link; thousands point dropped.
    {"result_row.html",
     Row(true, Cp1252("Messing-Lampe - Jugendstil & Art Déco >Original Donaudampfschifffahrtsgesellschaft"), 4,
         "1234,50", "", "12", "15.03.2005 22:42:00", "mit Schirm")},
    // The second price is the buy-now price, and its currency counts.
    {"result_two_prices.html", Row(true, "Fahrrad", 7, "10,00", "15,00", "3", "13.03.2005 06:35:00")},
    // One price and the buy-now icon: a fixed-price offer.
    {"result_buynow_icon.html", Row(true, "Buch", 4, "", "8,00", "", "12.03.2005 18:47:00")},
    // "-" is no bid; the no-picture icon.
    {"result_no_bids.html", Row(false, "Radio", 4, "1,00", "", "0", "12.03.2005 18:47:00")},
};

class ResultRowTest : public ResultPageTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(ResultRowTest, RowIsWrittenWithTheCellsAsPrinted)
{
    const RowCase& c = GetParam();
    EXPECT_EQ(ReadInto(c.fixture), &holder);
    ASSERT_EQ(table.Rows().size(), 1u);
    ExpectRow(table.Rows()[0], c.row);
    EXPECT_TRUE(services.messages.Empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, ResultRowTest, ::testing::ValuesIn(RowCases),
                         [](const auto& info) { return CaseName(info.param.fixture); });

TEST_F(ResultPageTest, HitCountIsThePrintedNumber)
{
    ReadInto("result_row.html");
    ASSERT_NE(holder.total, nullptr);
    EXPECT_STREQ(holder.total, "1.234");
}

TEST_F(ResultPageTest, RecordListKeepsBuyNowMarksAndTheCurrencyText)
{
    ASSERT_TRUE(ReadList("result_two_prices.html"));
    ASSERT_EQ(list.items->size(), 1u);
    const TAuction& both = *list.items->at(0);
    EXPECT_EQ(both.buynow, 1);
    EXPECT_EQ(both.buynowmark, 3);
    EXPECT_EQ(both.currency, "US$");
    EXPECT_STREQ(both.ClassName(), "TAuction");
    EXPECT_STREQ(list.total, "1");
}

TEST_F(ResultPageTest, FixedPriceOfferHasNoBuyNowMark)
{
    ASSERT_TRUE(ReadList("result_buynow_icon.html"));
    ASSERT_EQ(list.items->size(), 1u);
    EXPECT_EQ(list.items->at(0)->buynow, 0);
    EXPECT_EQ(list.items->at(0)->buynowmark, 0);
    EXPECT_EQ(list.items->at(0)->buynowprice, "8,00");
}

TEST_F(ResultPageTest, EndMarkerStopsTheList)
{
    ReadInto("result_end_marker.html");
    ASSERT_EQ(table.Rows().size(), 1u);
    EXPECT_EQ(table.Rows()[0].id, "1111111111");
}

TEST_F(ResultPageTest, RowWithoutArticleLinkIsListedButNotWritten)
{
    ReadInto("result_no_viewitem.html");
    EXPECT_TRUE(table.Rows().empty());

    ASSERT_TRUE(ReadList("result_no_viewitem.html"));
    ASSERT_EQ(list.items->size(), 1u);
    EXPECT_TRUE(list.items->at(0)->id.empty());
    EXPECT_EQ(list.items->at(0)->title, "Shop");
}

TEST_F(ResultPageTest, ArticleAlreadyPresentIsNotWrittenAgain)
{
    ReadInto("result_same_article_twice.html");
    EXPECT_EQ(table.Rows().size(), 1u);

    // The next page or a repeated request brings the same article again.
    ReadInto("result_same_article_twice.html");
    EXPECT_EQ(table.Rows().size(), 1u);
}

TEST_F(ResultPageTest, RefusedSearchClearsTheHolderAndSaysWhy)
{
    EXPECT_EQ(ReadInto("result_rejected.html"), nullptr);
    EXPECT_TRUE(table.Rows().empty());
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_EQ(services.messages.Shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(services.messages.Shown()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(services.messages.LastText(),
              QStringLiteral("Ebay meldet: Die von Dir ausgeführte Suche ist ungültig. Das kann z.B. passieren, "
                             "wenn Du zu kurze Suchbegriffe oder das Wort \"ebay\" eingibst."));

    EXPECT_FALSE(ReadList("result_rejected.html"));
}

struct RemainingCase
{
    const char* text;
    const char* end;
};

class RemainingTimeTest : public ReaderTest, public ::testing::WithParamInterface<RemainingCase>
{
};

TEST_P(RemainingTimeTest, EndIsNowPlusTheRemainingTime)
{
    EXPECT_EQ(EndFromRemaining(GetParam().text), GetParam().end);
}

// Now is 12.03.2005 18:30:00.
INSTANTIATE_TEST_SUITE_P(Texts, RemainingTimeTest,
                         ::testing::Values(RemainingCase{"3T 04Std 12Min", "15.03.2005 22:42:00"},
                                           RemainingCase{"12Std 05Min", "13.03.2005 06:35:00"},
                                           RemainingCase{"17Min", "12.03.2005 18:47:00"},
                                           RemainingCase{" 1T 00Std 00Min\xA0", "13.03.2005 18:30:00"},
                                           // Every number is read in full: 12 days, 5 hours, 30 minutes.
                                           RemainingCase{"12T 05Std 30Min", "25.03.2005 00:00:00"},
                                           RemainingCase{"10T 23Std 59Min", "23.03.2005 18:29:00"},
                                           RemainingCase{"2T 15Std 45Min", "15.03.2005 10:15:00"},
                                           RemainingCase{"", ""}, RemainingCase{" \xA0 ", ""}));

// The end is the wall clock's reading plus the remaining time, also over the change to summer time
// (27.03.2005 02:00 in Berlin, the zone every test runs in).
TEST_F(ReaderTest, RemainingTimeOverTheChangeToSummerTimeCountsOnTheWallClock)
{
    services.clock.Set(Moment(2005, 3, 26, 12, 0));
    EXPECT_EQ(EndFromRemaining("1T 00Std 00Min"), "27.03.2005 12:00:00");
    EXPECT_EQ(EndFromRemaining("0T 15Std 30Min"), "27.03.2005 03:30:00");
}

TEST_F(ResultPageTest, HitCountAtThePageStartGivesAnEmptyText)
{
    const std::string page = "<p>Artikel gefunden<a><b><c>";
    PageOperation op(false);
    TDbReturning* variable = &holder;
    ReadResultTextInto(op, page, variable, &currencies);
    ASSERT_NE(holder.total, nullptr);
    EXPECT_STREQ(holder.total, "");
    ASSERT_TRUE(ReadResultTextList(op, page, list));
    ASSERT_NE(list.total, nullptr);
    EXPECT_STREQ(list.total, "");

    // A look before or after the token list is an empty text that can be copied.
    THyperParse parser;
    parser.Parse(page);
    const TokenList tokens(parser);
    for (int outside : {-2, -1, tokens.Count(), tokens.Count() + 5}) {
        EXPECT_TRUE(tokens.Text(outside).empty());
        EXPECT_NE(tokens.Text(outside).data(), nullptr);
        EXPECT_NE(tokens.Name(outside).data(), nullptr);
    }
}

struct LinkCase
{
    const char* link;
    const char* id;
    const char* category;
};

class ArticleLinkTest : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(ArticleLinkTest, NumberAndCategoryComeFromTheArticleLink)
{
    TAuction record;
    record.id = "stale";
    record.category1 = "stale";
    ParseLink(GetParam().link, record);
    EXPECT_EQ(record.id, GetParam().id);
    EXPECT_EQ(record.category1, GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ArticleLinkTest,
    ::testing::Values(LinkCase{"href=\"http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=3141592653&category=271\"",
                               "3141592653", "271"},
                      LinkCase{
                          "href=\"http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&amp;item=42&amp;category=7&amp;rd=1\"",
                          "42", "7"},
                      LinkCase{"href=\"http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=42&rd=1\"", "42", ""},
                      // No "&" after the number: no number and no category.
                      LinkCase{"href=\"http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=42\"", "", ""},
                      LinkCase{"href=\"http://stores.ebay.de/shop?item=42&category=7\"", "", "stale"}));

} // namespace
