// The article page readers on stored pages: the labelled values of the HTML page, the record kinds,
// the seller's description, the unknown article; and the reader of a page's visible text.

#include "operation.h"
#include "readerfixture.h"
#include "readers.h"
#include "readertools.h"

#include <map>

namespace {

using namespace readertest;

using Fields = std::map<std::string, std::string>;

// Every field of a record by name; only the filled ones, so that a case lists what it expects
// and everything else must stay empty.
Fields FieldsOf(const TUpdAuction& r)
{
    // Flags are turned into a fixed non-empty text when set, so they show up in the map only when
    // true.
    Fields f{{"id", r.id.str()},
             {"image", r.image ? "1" : ""},
             {"title", r.title.str()},
             {"currency", r.currency.str()},
             {"curprice", r.curprice.str()},
             {"curbids", r.curbids.str()},
             {"buynow", r.buynow ? "1" : ""},
             {"buynowprice", r.buynowprice.str()},
             {"buynowmark", r.buynowmark ? "3" : ""},
             {"endtime", r.endtime.str()},
             {"category1", r.category1.str()},
             {"starttime", r.starttime.str()},
             {"amount", r.amount.str()},
             {"seller", r.seller.str()},
             {"highestbidder", r.highestbidder.str()},
             {"startprice", r.startprice.str()}};
    // Only a full record has the second category, the region and the subtitle. For a small record
    // the cast yields null and these keys never appear.
    if (const auto* full = dynamic_cast<const TNewUpdAuction*>(&r)) {
        f["category2"] = full->category2.str();
        f["region"] = full->region.str();
        f["subtitle"] = full->subtitle.str();
    }
    // Empty values are dropped so that comparing maps also proves no unlisted field was filled.
    // erase returns the next iterator, which keeps the loop valid.
    for (auto it = f.begin(); it != f.end();)
        it = it->second.empty() ? f.erase(it) : std::next(it);
    return f;
}

// What the head and title block of the stored article pages give.
Fields WithHead(Fields more)
{
    Fields f{{"id", "1234567890"},
             {"title", "Messinglampe"},
             {"subtitle", "mit Schirm"},
             {"starttime", "05.03.2005 18:30:00"}};
    // Entries from `more` overwrite the head values with the same key and add the rest.
    for (auto& [k, v] : more)
        f[k] = v;
    return f;
}

// A record that is laid out like the full one but says it is the small one: the reader must go by
// the name and leave the fields of the full record alone.
class SmallRecordWithRoom final : public TNewUpdAuction
{
public:
    // The name given here is what a reader that goes by the name sees. The full record's extra
    // fields then stay untouched.
    const char* ClassName() const override { return "TUpdAuction"; }
};

class ArticlePageTest : public ReaderTest
{
protected:
    // The number asked for is passed empty. Without tables, null is passed for both the currency
    // table and the region table.
    void Read(const char* fixture, TUpdAuction& record, bool withTables = true)
    {
        PageOperation op(false);
        const std::string page = Fixture(fixture);
        ReadArticleHtml(op, record, std::string(), &page, withTables ? &currencies : nullptr,
                        withTables ? &regions : nullptr);
    }
};

struct ArticleCase
{
    const char* fixture;
    Fields expected;
};

class ArticleCaseTest : public ArticlePageTest, public ::testing::WithParamInterface<ArticleCase>
{
};

// The whole record must match the case exactly, and reading a known page must show no message.
TEST_P(ArticleCaseTest, LabelledValuesFillTheRecord)
{
    TNewUpdAuction record;
    Read(GetParam().fixture, record);
    EXPECT_EQ(FieldsOf(record), GetParam().expected);
    EXPECT_TRUE(services.messages.Empty());
}

const ArticleCase ArticleCases[] = {
    {"article_auction.html", WithHead({{"image", "1"},
                                       {"currency", "4"},
                                       {"curprice", "1234,50"},
                                       {"amount", "1"},
                                       {"endtime", "12.03.2005 18:30:00"},
                                       {"region", "2"},
                                       {"curbids", "5"},
                                       {"startprice", "1000,00"},
                                       {"highestbidder", "bieterin"},
                                       {"category1", "20625"},
                                       {"category2", "353"},
                                       {"seller", "lampenhaus"}})},
    {"article_description_decoys.html", WithHead({{"currency", "4"}, {"curprice", "12,00"}})},
    {"article_private.html",
     WithHead({{"currency", "4"}, {"curprice", "20,00"}, {"highestbidder", "*Privatauktion*"}})},
    {"article_power.html",
     WithHead({{"currency", "4"}, {"curprice", "4,00"}, {"amount", "10"}, {"highestbidder", "*Powerauktion*"}})},
    {"article_fixed_price_sold.html",
     WithHead({{"currency", "3"}, {"buynowprice", "30,00"}, {"amount", "3"}, {"curbids", "Fr\xFChere K\xE4ufer..."}})},
    {"article_start_price.html",
     WithHead({{"currency", "7"}, {"startprice", "1012,00"}, {"curprice", "1012,00"}, {"amount", "1"}})},
    // A date with letters where digits belong stays empty; reading goes on.
    {"article_bad_date.html", WithHead({{"amount", "2"}})},
};

// Each case's test name is built from its fixture file name.
INSTANTIATE_TEST_SUITE_P(Pages, ArticleCaseTest, ::testing::ValuesIn(ArticleCases),
                         [](const auto& info) { return CaseName(info.param.fixture); });

// This reads the same page as the first full-record case. Only the three fields of the full record
// stay empty.
TEST_F(ArticlePageTest, SmallRecordGetsNoSecondCategoryRegionOrSubtitle)
{
    SmallRecordWithRoom record;
    Read("article_auction.html", record);
    EXPECT_TRUE(record.category2.empty());
    EXPECT_TRUE(record.region.empty());
    EXPECT_TRUE(record.subtitle.empty());
    // Everything else is read as for the full record.
    EXPECT_EQ(record.category1, "20625");
    EXPECT_EQ(record.title, "Messinglampe");
    EXPECT_EQ(record.seller, "lampenhaus");
}

// With no currency table the currency falls back to row 4. With no region table, a page that names
// a region still leaves the region empty.
TEST_F(ArticlePageTest, WithoutTablesTheCurrencyIsTheEuroAndNoRegionIsFound)
{
    TNewUpdAuction record;
    Read("article_start_price.html", record, false);
    EXPECT_EQ(record.currency, "4");
    EXPECT_EQ(record.curprice, "1012,00");

    TNewUpdAuction placed;
    Read("article_auction.html", placed, false);
    EXPECT_TRUE(placed.region.empty());
}

// A record that already holds 99 loses its number and title on the unknown-article page, and the
// message names 99.
TEST_F(ArticlePageTest, UnknownArticleClearsTheNumberAndSaysWhich)
{
    TNewUpdAuction record;
    record.id = "99";
    Read("article_invalid.html", record);
    EXPECT_TRUE(record.id.empty());
    EXPECT_TRUE(record.title.empty());

    // A new record asked for by number names that number.
    TUpdAuction fresh;
    PageOperation op(false);
    const std::string page = Fixture("article_invalid.html");
    // A fresh record with no number of its own is read with 4711 as the asked-for number, so that
    // number is the one named.
    ReadArticleHtml(op, fresh, "4711", &page, nullptr, nullptr);

    const QString tail =
        QStringLiteral(" ) ist entweder ungültig, noch nicht verfügbar oder nicht mehr in der Datenbank vorhanden.");
    // Shown() joins caption and text with "|". The two messages appear in read order, each with
    // only an Ok button.
    EXPECT_EQ(Shown(), (std::vector<QString>{
                           QStringLiteral("Fehler|eBay meldet: \r\nDer angeforderte Artikel ( 99") + tail,
                           QStringLiteral("Fehler|eBay meldet: \r\nDer angeforderte Artikel ( 4711") + tail,
                       }));
    EXPECT_EQ(services.messages.Shown()[0].buttons, MessageButtons::Ok);
}

struct CurrencyCase
{
    const char* text;
    const char* row;
};

class CurrencyRowTest : public ReaderTest, public ::testing::WithParamInterface<CurrencyCase>
{
};

TEST_P(CurrencyRowTest, CurrencyIsTheRowOfItsShortcut)
{
    // Lookup ignores case, since "eur" gives the same row as "EUR". Text that matches no shortcut,
    // including an empty one, falls back to row 4.
    EXPECT_EQ(CurrencyRow(&currencies, GetParam().text), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, CurrencyRowTest,
                         ::testing::Values(CurrencyCase{"EUR", "4"}, CurrencyCase{"eur", "4"}, CurrencyCase{"US$", "7"},
                                           CurrencyCase{"CHF", "3"}, CurrencyCase{"\xA3", "6"},
                                           // Not a shortcut of the table: the euro.
                                           CurrencyCase{"US ", "4"}, CurrencyCase{"GBP", "4"}, CurrencyCase{"", "4"}));

struct DateCase
{
    const char* text;
    const char* moment;
};

class SiteDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(SiteDateTest, SiteDateIsReadAtItsFixedPositions)
{
    // Fixed positions mean the two-digit year becomes 20xx: 05 gives 2005 and 04 gives 2004.
    // Filler around the date is skipped. Letters, missing seconds, day 31 in month 02 or hour 25
    // all give an empty result.
    EXPECT_EQ(SiteDate(GetParam().text), GetParam().moment);
}

INSTANTIATE_TEST_SUITE_P(Texts, SiteDateTest,
                         ::testing::Values(DateCase{"12.03.05 18:30:00", "12.03.2005 18:30:00"},
                                           DateCase{"\xA0 01.11.04 07:05:09 ", "01.11.2004 07:05:09"},
                                           DateCase{"xx.03.05 18:30:00", ""}, DateCase{"12.03.05 18:30", ""},
                                           DateCase{"31.02.05 18:30:00", ""}, DateCase{"12.03.05 25:30:00", ""},
                                           DateCase{"", ""}));

struct TextCase
{
    const char* fixture;
    Fields expected;
};

class ArticleTextTest : public ::testing::TestWithParam<TextCase>
{
};

// The plain-text reader fills a small record. Its values stay as written on the page: a two-digit
// year, the currency shortcut, and the title with its subtitle appended.
TEST_P(ArticleTextTest, VisibleTextIsReadWordByWord)
{
    TUpdAuction record;
    const QByteArray page = TempProgramDir::Fixture(QString::fromLatin1(GetParam().fixture));
    ReadArticleText(page.toStdString(), record);
    EXPECT_EQ(FieldsOf(record), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, ArticleTextTest,
                         ::testing::Values(
                             // Labels after "Beschreibung" belong to the seller's text.
                             TextCase{"article_text.txt",
                                      {{"id", "1234567890"},
                                       {"endtime", "12.03.05 18:30:00"},
                                       {"title", "Messinglampe mit Schirm"},
                                       {"currency", "EUR"},
                                       {"curprice", "112,50"},
                                       {"amount", "1"},
                                       {"starttime", "05.03.05 18:30:00"},
                                       {"curbids", "5"},
                                       {"startprice", "100,00"},
                                       {"highestbidder", "bieterin"},
                                       {"seller", "lampenhaus"}}},
                             TextCase{"article_text_private.txt",
                                      {{"id", "1234567891"},
                                       {"endtime", "12.03.05 18:30:00"},
                                       {"title", "Radio"},
                                       {"currency", "EUR"},
                                       {"curprice", "5,00"},
                                       {"startprice", "5,00"},
                                       {"highestbidder", "*Privatauktion*"}}}),
                         [](const auto& info) { return CaseName(info.param.fixture); });

} // namespace
