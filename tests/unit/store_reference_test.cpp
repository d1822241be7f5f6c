// The main program's reference data, the search tabs' result table and the value formats of the
// store.
#include "storefixture.h"

#include "records.h"
#include "referencedata.h"
#include "resulttable.h"
#include "sqlfunctions.h"
#include "storeformats.h"
#include "testplugin.h"

namespace {

// --- currencies and regions through the built module ---------------------------------------------

class ModuleReferenceData : public ::testing::Test
{
protected:
    // Members are built in declaration order, so dir must come before plugin, which is given the
    // directory's path.
    ScopedFakeServices services;
    // Holds rules.so; MissingModuleIsReportedByTheHolder builds the directory without it so that
    // loading fails.
    TempProgramDir dir{{QStringLiteral("rules.so")}};
    TTestPlugIn plugin{dir.Path()};
    // Starts empty in each test; the loads fill it through the plugin.
    ReferenceData data;
};

// Suite names start with "store" so that `ctest -R store` picks them out.
using storeCurrenciesAndRegions = ModuleReferenceData;

TEST_F(storeCurrenciesAndRegions, CurrencyNumbersGiveTheirShortcuts)
{
    ASSERT_TRUE(data.LoadCurrencies(plugin)) << plugin.LastError().toStdString();
    ASSERT_TRUE(data.LoadCurrencies(plugin)); // loaded afresh, not appended
    // Eight rows after two loads, so the second load replaced the first's rows instead of adding
    // to them.
    EXPECT_EQ(data.Currencies().RowCount(), 8);

    const std::pair<const char*, QString> shortcuts[] = {
        {"4", QStringLiteral("EUR")},  {"0", QStringLiteral("???")}, {"1", QStringLiteral("???")},
        {"-3", QStringLiteral("???")}, {"6", QStringLiteral("£")},   {"7", QStringLiteral("US$")},
        {"9", QStringLiteral("???")},  {"", QStringLiteral("???")},
    };
    for (const auto& [number, shortcut] : shortcuts)
        EXPECT_EQ(data.CurrencyShortcut(QString::fromLatin1(number)), shortcut) << number;

    // The lookup ignores case, so "eur" finds row 4 like "EUR"; the empty shortcut gives row 1,
    // the "Alle Währungen" entry, and "DM" also gives "4".
    const std::pair<QString, const char*> rows[] = {
        {QStringLiteral("eur"), "4"}, {QStringLiteral("US$"), "7"}, {QStringLiteral("chf"), "3"},
        {QStringLiteral("£"), "6"},   {QStringLiteral("DM"), "4"},  {QString(), "1"}, // "Alle Währungen"
    };
    for (const auto& [shortcut, row] : rows)
        EXPECT_EQ(data.CurrencyRowForShortcut(shortcut), QString::fromLatin1(row)) << shortcut.toStdString();

    // The module sees Windows-1252 through the table interface.
    EXPECT_EQ(data.Currencies().Shortcut(6), "\xA3");
}

TEST_F(storeCurrenciesAndRegions, RegionNumbersNamesAndSiteNumbers)
{
    ASSERT_TRUE(data.LoadRegions(plugin)) << plugin.LastError().toStdString();
    ASSERT_TRUE(data.LoadRegions(plugin)); // a filled table is kept
    // The list holds 24 names, "Alle" first.
    const QStringList names = data.FillRegionList();
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names.first(), QStringLiteral("Alle"));
    EXPECT_EQ(names[4], QStringLiteral("Düsseldorf"));

    // RegionName takes a row number: "16" gives München, while "0", "1" and "25" give "?" and an
    // empty or blank text gives an empty name.
    EXPECT_EQ(data.RegionName(QStringLiteral("1")), QStringLiteral("?"));
    EXPECT_EQ(data.RegionName(QStringLiteral("0")), QStringLiteral("?"));
    EXPECT_EQ(data.RegionName(QString()), QString());
    EXPECT_EQ(data.RegionName(QStringLiteral(" ")), QString());
    EXPECT_EQ(data.RegionName(QStringLiteral("16")), QStringLiteral("München"));
    EXPECT_EQ(data.RegionName(QStringLiteral("25")), QStringLiteral("?"));

    // RegionIdForName needs the exact spelling and returns the site number, "0" for the lowercase
    // name or "Alle"; RegionRowForId maps 100005 back to row 16, so name, number and row go round;
    // "0" gives row 1, and an empty or unknown number gives -1.
    EXPECT_EQ(data.RegionIdForName(QStringLiteral("München")), QStringLiteral("100005"));
    EXPECT_EQ(data.RegionIdForName(QStringLiteral("münchen")), QStringLiteral("0")); // the exact name
    EXPECT_EQ(data.RegionIdForName(QStringLiteral("Alle")), QStringLiteral("0"));
    EXPECT_EQ(data.RegionRowForId(QStringLiteral("100005")), 16);
    EXPECT_EQ(data.RegionRowForId(QStringLiteral("0")), 1);
    EXPECT_EQ(data.RegionRowForId(QString()), -1);
    EXPECT_EQ(data.RegionRowForId(QStringLiteral("4711")), -1);
}

// The directory has no rules.so, so both loads fail, the plugin keeps an error text and the
// currency table stays empty.
TEST(storeModule, MissingModuleIsReportedByTheHolder)
{
    TempProgramDir dir;
    TTestPlugIn plugin(dir.Path());
    ReferenceData data;
    EXPECT_FALSE(data.LoadCurrencies(plugin));
    EXPECT_FALSE(plugin.LastError().isEmpty());
    EXPECT_FALSE(data.LoadRegions(plugin));
    EXPECT_EQ(data.Currencies().RowCount(), 0);
}

// --- categories --------------------------------------------------------------------------------------

class CategoryTest : public StoreFixture
{
protected:
    // The base SetUp runs first so the store exists before rows are inserted.
    void SetUp() override
    {
        StoreFixture::SetUp();
        // ppid is the parent's number, 0 at the top; the rows form the chain 10 > 11 > 12, the
        // dropped 13, an orphan, a two-row cycle and a second "Top".
        struct Row
        {
            qint64 id;
            const char* name;
            qint64 ppid;
            qint64 mpid;
        };
        const Row rows[] = {
            {10, "Top", 0, 10},    {11, "Mitte", 10, 10},
            {12, "Blatt", 11, 10}, {13, "Weg", 11, CategoryTable::Dropped},
            {20, "Zweite", 0, 20}, {21, "Waise", 99, 20},      // parent 99 is missing
            {22, "Kreis", 23, 20}, {23, "Gegenkreis", 22, 20}, // a damaged catalogue
            {30, "Top", 0, 30},                                // a second top-level category of the same name
        };
        // ASSERT_TRUE returns from SetUp at the first insert that fails, leaving the later rows
        // out.
        for (const Row& r : rows)
            ASSERT_TRUE(categories().Insert(r.id, QString::fromUtf8(r.name), r.ppid, r.mpid));
    }

    // The store's category table, used by every test of this fixture.
    CategoryTable& categories() { return store.Categories(); }
};

using storeCategories = CategoryTest;

TEST_F(storeCategories, PathReadsFromTheTopDown)
{
    // Paths follow parents from the number upward and read from the top: 12 → 11 → 10 gives "Top >
    // Mitte > Blatt"; a dropped category shows only its own name with "(gelöscht)"; 22 → 23 → 22
    // stops at the repeat; an empty number gives an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"12", "Top > Mitte > Blatt"},
        {"10", "Top"},
        {"13", "Weg (gelöscht)"},
        {"21", "Waise"},              // stops at the missing parent
        {"22", "Gegenkreis > Kreis"}, // stops when the path comes round again
        {"", ""},
    };
    for (const auto& [number, path] : cases)
        EXPECT_EQ(CategoryPath(categories(), QString::fromLatin1(number)), QString::fromUtf8(path)) << number;
    // None of these cases, not even the orphan or the cycle, shows a message box.
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(storeCategories, UnknownCategoryWarnsAndShowsItsNumber)
{
    // A number missing from the table comes back as itself, with one warning box whose text starts
    // by naming it.
    EXPECT_EQ(CategoryPath(categories(), QStringLiteral("4711")), QStringLiteral("4711"));
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    const MessageRequest& shown = services.messages.Shown().front();
    EXPECT_EQ(shown.caption, QStringLiteral("Kategorienstruktur veraltet"));
    EXPECT_EQ(shown.icon, MessageIcon::Warning);
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Für die Kategorie \"4711\" konnte kein Pfad gefunden werden.")));
}

TEST_F(storeCategories, EachUnknownNumberIsToldOncePerRun)
{
    // Five lookups of two unknown numbers give two boxes, the second for 4712, so a repeat within
    // a run stays silent.
    for (const char* number : {"4711", "4711", "4712", "4711", "4712"})
        EXPECT_EQ(CategoryPath(categories(), QString::fromLatin1(number)), QString::fromLatin1(number));
    ASSERT_EQ(services.messages.Shown().size(), 2u);
    EXPECT_TRUE(services.messages.Shown()[1].text.contains(QStringLiteral("\"4712\"")));
}

// A new installation before its first category update: no box at all; the notice says once where
// the categories are loaded.
TEST_F(StoreFixture, EmptyCatalogueAsksNothingAndIsToldOnce)
{
    // With no categories stored, three lookups show no box and call the not-loaded notice once,
    // with the fixed text that points to the Update-Center.
    QStringList notices;
    store.Categories().SetNotLoadedNotice([&](const QString& text) { notices << text; });
    for (const char* number : {"4711", "4712", "4711"})
        EXPECT_EQ(CategoryPath(store.Categories(), QString::fromLatin1(number)), QString::fromLatin1(number));
    EXPECT_TRUE(services.messages.Empty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front(), CategoriesNotLoadedText);
    EXPECT_TRUE(notices.front().contains(QStringLiteral("Update-Center")));
}

TEST_F(storeCategories, TopCategoryListAndCategoryBoxPositions)
{
    ReferenceData data;
    // The three rows with parent 0 give three lines; Zweite, number 20, is the second.
    ASSERT_TRUE(data.LoadTopCategories(categories()));
    EXPECT_EQ(data.TopCategoryCount(), 3);
    ASSERT_EQ(data.CategoryLines().size(), 3);
    EXPECT_EQ(data.CategoryLines()[1].name, QStringLiteral("Zweite"));
    EXPECT_EQ(data.CategoryLines()[1].number, QStringLiteral("20"));

    data.AppendCategoryLine(QStringLiteral("Top > Mitte"), QStringLiteral("11"));
    EXPECT_EQ(data.getCategoryNum(0), QString()); // "Alle Kategorien"
    EXPECT_EQ(data.getCategoryNum(2), QStringLiteral("20"));
    EXPECT_EQ(data.getCategoryNum(3), QStringLiteral("10")); // the first line named "Top" wins
    EXPECT_EQ(data.getCategoryNum(4), QStringLiteral("11"));
    EXPECT_EQ(data.getCategoryNum(5), QString());

    ASSERT_TRUE(data.LoadTopCategories(categories())); // rebuilt, the dialog's lines gone
    EXPECT_EQ(data.CategoryLines().size(), 3);
}

TEST_F(storeCategories, CategoryUpdateStatements)
{
    // The four rows 20 to 23, whose mpid is 20.
    const std::optional<QList<CategoryRow>> rows = categories().RowsOf(20);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 4);
    // Setting the mpid to Dropped makes 12's path its own name with "(gelöscht)".
    ASSERT_TRUE(categories().SetMpid(12, CategoryTable::Dropped));
    EXPECT_EQ(CategoryPath(categories(), QStringLiteral("12")), QStringLiteral("Blatt (gelöscht)"));
    // Giving the orphan 21 the parent 20 lets its path reach "Zweite".
    ASSERT_TRUE(categories().Update(21, QStringLiteral("Waise"), 20, 20));
    EXPECT_EQ(CategoryPath(categories(), QStringLiteral("21")), QStringLiteral("Zweite > Waise"));
    // Deleting the top level removes 10, 20 and 30, leaving six of the nine numbers.
    ASSERT_TRUE(categories().DeleteTopLevel());
    EXPECT_EQ(categories().TopLevel()->size(), 0);
    EXPECT_EQ(categories().Ids()->size(), 6);
    EXPECT_FALSE(categories().Insert(11, QStringLiteral("doppelt"), 0, 10)); // the number is taken
    EXPECT_FALSE(categories().LastError().isEmpty());
}

// --- the search encoder --------------------------------------------------------------------------------

TEST(storeQueryText, KeepsSafeCharactersAndEncodesTheRest)
{
    // Each case gives the text, what a blank becomes and the expected result.
    struct Case
    {
        const char* text;
        const char* blank;
        const char* encoded;
    };
    // Letters, digits, '-', '_' and '.' stay, a blank becomes the second argument as given, and
    // every other character becomes a one-byte percent escape, such as ä as %E4, € as %80 and '%'
    // itself as %25.
    const Case cases[] = {
        {"Bär 2,5 cm", "+", "B%E4r+2%2C5+cm"},
        {"foo bar", "%2C", "foo%2Cbar"},
        {"A-z_0.9", "+", "A-z_0.9"},
        {"100%+€", "+", "100%25%2B%80"},
        {"\"Ölkanne\"&ß", "+", "%22%D6lkanne%22%26%DF"},
        {"", "+", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeQueryText(QString::fromUtf8(c.text), QString::fromLatin1(c.blank)),
                  QString::fromLatin1(c.encoded))
            << c.text;
    }
}

// --- the result table of a search tab ------------------------------------------------------------------

TResultRow hitRow(const char* id, const char* price, const char* bids)
{
    // A hit whose texts come as the module gives them; only id, price and bids vary, while the end
    // time and category stay fixed.
    TResultRow row;
    row.id = id;
    row.title = "Lampe";
    row.curprice = price;
    row.curbids = bids;
    row.endtime = "20.03.2005 18:00:00";
    row.category1 = "1234";
    return row;
}

TEST(storeResultTable, ModuleRowsBecomeTypedValues)
{
    ResultTable table;
    int appended = 0;
    // Each AppendRow emits rowsAppended for a single row, first equal to last, three in all.
    QObject::connect(&table, &ResultTable::rowsAppended, [&appended](int first, int last) {
        EXPECT_EQ(first, last);
        ++appended;
    });
    table.AppendRow(hitRow("9876543210", "1234,56", "3"));
    // Price and bid texts that are empty, a marker, "12,5x" or "-" read as no value rather than 0.
    table.AppendRow(hitRow("2", "", std::string(Markers::EarlierBuyers).c_str()));
    table.AppendRow(hitRow("3", "12,5x", "-"));
    EXPECT_EQ(appended, 3);

    // ContainsId matches whole ids, so a prefix of a stored id is not found.
    EXPECT_TRUE(table.ContainsId("9876543210"));
    EXPECT_FALSE(table.ContainsId("98765432"));
    // Prices become ten-thousandths: 1234,56 is 12345600.
    EXPECT_EQ(table.At(0).curprice, std::optional<qint64>(12345600));
    EXPECT_EQ(table.At(0).curbids, std::optional(3));
    EXPECT_EQ(table.At(0).category1, std::optional<qint64>(1234));
    EXPECT_FALSE(table.At(1).curprice.has_value());
    EXPECT_FALSE(table.At(1).curbids.has_value());
    EXPECT_FALSE(table.At(2).curprice.has_value());
    EXPECT_FALSE(table.At(2).curbids.has_value());

    // Value wraps the typed field in a QVariant, null where the field has no value; FieldIndex
    // maps a field name to its column and an unknown name to -1.
    EXPECT_EQ(table.Value(0, ResultTable::CurPrice), QVariant(qint64(12345600)));
    EXPECT_TRUE(table.Value(1, ResultTable::CurBids).isNull());
    EXPECT_EQ(table.Value(0, ResultTable::Id), QVariant(QStringLiteral("9876543210")));
    EXPECT_EQ(ResultTable::FieldIndex(u"BuyNowPrice"), static_cast<int>(ResultTable::BuyNowPrice));
    EXPECT_EQ(ResultTable::FieldIndex(u"snote"), -1);

    // RowValues turns the typed row back into texts, with currency "4" although hitRow sets none.
    const ArticleValues values = table.RowValues(0);
    EXPECT_EQ(values.curprice, QStringLiteral("1234,56"));
    EXPECT_EQ(values.curbids, QStringLiteral("3"));
    EXPECT_EQ(values.currency, QStringLiteral("4"));
}

TEST(storeResultTable, StoredMarksSortingAndRemoval)
{
    ResultTable table;
    table.AppendRow(hitRow("1", "5", "0"));
    TResultRow later = hitRow("2", "7", "0");
    later.endtime = "02.04.2005 10:00:00";
    later.title = "apfel";
    table.AppendRow(later);
    TResultRow earlier = hitRow("3", "6", "0");
    earlier.endtime = "15.03.2005 10:00:00";
    earlier.title = "Birne";
    table.AppendRow(earlier);

    // Keys are ids and the flag marks watched; the second argument is the first row to mark, so
    // row 0 is skipped, id 2 has no entry and stays NotStored, and id 3 becomes Stored; without it
    // row 0, id 1, becomes StoredWatched.
    table.ApplyStoredMarks({{1, true}, {3, false}}, 1);
    EXPECT_EQ(table.At(0).watched, ResultTable::NotStored); // before the first row asked for
    EXPECT_EQ(table.At(1).watched, ResultTable::NotStored);
    EXPECT_EQ(table.At(2).watched, ResultTable::Stored);
    table.ApplyStoredMarks({{1, true}});
    EXPECT_EQ(table.At(0).watched, ResultTable::StoredWatched);

    int resets = 0;
    QObject::connect(&table, &ResultTable::reset, [&resets] { ++resets; });
    // Lists the ids in the table's current row order.
    auto order = [&table] {
        QStringList ids;
        for (int i = 0; i < table.RowCount(); ++i)
            ids << table.At(i).id;
        return ids.join(QLatin1Char(','));
    };
    // In time order: 15.03., 20.03., 02.04. (not by the day-first texts).
    ASSERT_TRUE(table.Sort(u"endtime"));
    EXPECT_EQ(order(), QStringLiteral("3,1,2"));
    ASSERT_TRUE(table.Sort(u"endtime DESC"));
    EXPECT_EQ(order(), QStringLiteral("2,1,3"));
    // Prices 7, 6 and 5 give ids 2, 3 and 1.
    ASSERT_TRUE(table.Sort(u"curprice DESC"));
    EXPECT_EQ(order(), QStringLiteral("2,3,1"));
    // Titles compare without case, so "apfel" comes before "Birne".
    ASSERT_TRUE(table.Sort(u"title,curprice"));
    EXPECT_EQ(order(), QStringLiteral("2,3,1")); // apfel, Birne, Lampe
    // A sort text with a semicolon is refused and does not reset the table, so the four accepted
    // sorts give four resets.
    EXPECT_FALSE(table.Sort(u"title;DROP"));
    EXPECT_EQ(resets, 4);

    // After the title sort the order is 2, 3, 1, so row 1 is id 3, and id 1 moves up to row 1.
    table.RemoveRow(1);
    EXPECT_FALSE(table.ContainsId("3"));
    EXPECT_EQ(table.FindId(QStringLiteral("1")), 1);
    // Clear drops the rows and the id lookup alike.
    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_FALSE(table.ContainsId("1"));
}

// --- records of the site module --------------------------------------------------------------------------

TEST(storeRecords, RecordsBecomeValuesWithTheFieldsTheirKindCarries)
{
    // The title bytes come out as "Bär € 5", the Windows-1252 reading; marker texts become the
    // ArticleMarkers values, and the int image becomes true.
    TNewUpdAuction full;
    full.id = "9876543210";
    full.title = "B\xE4r \x80 5";
    full.curbids = Markers::EarlierBuyers;
    full.highestbidder = Markers::PrivateAuction;
    full.category2 = "77";
    full.region = "16";
    full.subtitle = "neu";
    full.image = 1;
    const ArticleValues v = ArticleValues::FromRecord(full);
    EXPECT_EQ(v.id, QStringLiteral("9876543210"));
    EXPECT_EQ(v.title, QStringLiteral("Bär € 5"));
    EXPECT_EQ(v.curbids, ArticleMarkers::EarlierBuyers());
    EXPECT_EQ(v.highestbidder, ArticleMarkers::PrivateAuction());
    EXPECT_EQ(v.category2, QStringLiteral("77"));
    EXPECT_EQ(v.region, QStringLiteral("16"));
    EXPECT_EQ(v.subtitle, QStringLiteral("neu"));
    EXPECT_TRUE(v.image);

    // A TUpdAuction carries the seller but leaves the region empty, and a TNewAuction carries the
    // subtitle.
    TUpdAuction page;
    page.seller = "hans";
    const ArticleValues fromPage = ArticleValues::FromRecord(page);
    EXPECT_EQ(fromPage.seller, QStringLiteral("hans"));
    EXPECT_TRUE(fromPage.region.isEmpty());

    TNewAuction hit;
    hit.subtitle = "Untertitel";
    EXPECT_EQ(ArticleValues::FromRecord(hit).subtitle, QStringLiteral("Untertitel"));
}

// --- value formats ---------------------------------------------------------------------------------------

TEST(storeFormats, PriceTextsBecomeExactAmounts)
{
    // Amounts are kept in ten-thousandths with a comma as the only separator: "12,5" is 125000, a
    // fifth decimal rounds so "0,00005" gives 1, blanks around are trimmed, and a point, letters,
    // a lone sign or too many digits give no value.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"1234,56", 12345600},
        {"12,5", 125000},
        {" 7 ", 70000},
        {"0,0001", 1},
        {"0,00005", 1},
        {"-3", -30000},
        {",5", 5000},
        {"", std::nullopt},
        {"1.234", std::nullopt},
        {"12,5x", std::nullopt},
        {"EUR 5", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999999999", std::nullopt},
        // The largest amount a 64-bit value holds, and the first ones beyond it: the cents or the
        // rounding of a fifth decimal must not carry the whole part out of range.
        {"922337203685477,5807", 9223372036854775807},
        {"-922337203685477,5807", -9223372036854775807},
        {"922337203685477,5808", std::nullopt},
        {"922337203685477,58075", std::nullopt},
        {"922337203685477,99", std::nullopt},
        {"-922337203685477,99", std::nullopt},
    };
    // The limit 922337203685477,5807 is exactly 2^63 − 1 ten-thousandths; one more, ,58075
    // rounding up, or ,99 goes past it in either sign and gives no value.
    for (const auto& [text, amount] : cases)
        EXPECT_EQ(Amount::Parse(QString::fromLatin1(text)), amount) << text;

    // Text drops trailing zeros, as "12,5" and "10" show; with a decimal count it pads and rounds,
    // so 124950, that is 12,495, becomes "12,50".
    EXPECT_EQ(Amount::Text(12345600), QStringLiteral("1234,56"));
    EXPECT_EQ(Amount::Text(125000), QStringLiteral("12,5"));
    EXPECT_EQ(Amount::Text(100000), QStringLiteral("10"));
    EXPECT_EQ(Amount::Text(-1), QStringLiteral("-0,0001"));
    EXPECT_EQ(Amount::Text(125000, 2), QStringLiteral("12,50"));
    EXPECT_EQ(Amount::Text(124950, 2), QStringLiteral("12,50"));
}

TEST(storeFormats, DateTimeTextsAndTheDatabaseForm)
{
    // User texts are day-first with seconds and become year-first storage texts; 29.02.2005 has no
    // such day, as 2005 is no leap year, and a date without a time is refused.
    EXPECT_EQ(StorageTime::FromUserText(u"12.03.2005 18:30:00"), std::optional(QStringLiteral("2005-03-12 18:30:00")));
    EXPECT_EQ(StorageTime::FromUserText(u"29.02.2005 10:00:00"), std::nullopt);
    EXPECT_EQ(StorageTime::FromUserText(u"12.03.2005"), std::nullopt);
    EXPECT_EQ(StorageTime::ToUserText(u"2005-03-12 18:30:00"), QStringLiteral("12.03.2005 18:30:00"));
    EXPECT_EQ(StorageTime::ToUserText(u""), QString());
    EXPECT_EQ(StorageTime::ToDateTime(u"2005-03-12 18:30:00"), QDateTime(QDate(2005, 3, 12), QTime(18, 30)));
    // Month 13 gives an invalid QDateTime rather than some other moment.
    EXPECT_FALSE(StorageTime::ToDateTime(u"2005-13-12 18:30:00").isValid());
}

TEST(storeFormats, OnlyYearsTheSiteCanShowAreReadAndEveryWrittenTimeReadsBack)
{
    // Typed years must lie between 1995 and 2100, so the second before and the second after those
    // bounds both fail.
    const std::pair<const char16_t*, std::optional<QString>> typed[] = {
        {u"01.01.1995 00:00:00", QStringLiteral("1995-01-01 00:00:00")},
        {u"31.12.2100 23:59:59", QStringLiteral("2100-12-31 23:59:59")},
        {u"31.12.1994 23:59:59", std::nullopt},
        {u"01.01.2101 00:00:00", std::nullopt},
        {u"01.01.0001 00:00:00", std::nullopt},
        // The quick reading refuses these; the locale's reader behind it took a signed year.
        {u"01.01.-1000 00:00:00", std::nullopt},
        {u"01.01.-100 00:00:00", std::nullopt},
        {u"01.01.12000 00:00:00", std::nullopt},
    };
    for (const auto& [text, storage] : typed)
        EXPECT_EQ(StorageTime::FromUserText(QStringView(text)), storage) << QString::fromUtf16(text).toStdString();

    // A damaged database text never reads as a moment, whatever its digits' places hold.
    for (const char16_t* damaged : {u"/000-01-01 00:00:00", u"-001-01-01 00:00:00", u"0000-01-01 00:00:00"})
        EXPECT_FALSE(StorageTime::ToDateTime(QStringView(damaged)).isValid()) << QString::fromUtf16(damaged).toStdString();

    // A moment the database form cannot hold is written as no moment at all.
    for (const QDateTime& moment : {QDateTime(QDate(-1000, 1, 1), QTime(0, 0)), QDateTime(QDate(12000, 1, 1), QTime(0, 0)),
                                    QDateTime()}) {
        // Negative years, year 12000 and an invalid moment all write as the empty text.
        const QString storage = StorageTime::FromDateTime(moment);
        EXPECT_EQ(storage, QString()) << storage.toStdString();
    }
    // Year 1 is below what FromUserText takes, yet it writes and reads back to the same second.
    const QDateTime early(QDate(1, 1, 1), QTime(0, 0, 1));
    EXPECT_EQ(StorageTime::ToDateTime(StorageTime::FromDateTime(early)), early);
}

TEST(storeFormats, LikeMatchesAnyCaseAndHonoursItsWildcards)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // Like ignores case also for umlauts and accents, '_' stands for exactly one character, '%'
    // for any run including none, and the backslash passed as escape makes '_' or '%' literal;
    // "%a%b%c%" needs the letters in that order.
    const Case cases[] = {
        {"%lampe%", "Alte LAMPE", true},
        {"%äöü%", "ÄÖÜ", true},
        {"%É%", "café", true},
        {"a_c", "abc", true},
        {"a_c", "abbc", false},
        {"a\\_c", "abc", false},
        {"a\\_c", "a_c", true},
        {"%100\\%%", "100% sicher", true},
        {"%100\\%%", "100 sicher", false},
        {"", "", true},
        {"%", "", true},
        {"x", "", false},
        {"%a%b%c%", "xaxbxcx", true},
        {"%a%b%c%", "xaxcxbx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlFunctions::Like(c.pattern, c.text, U'\\'), c.matches) << c.pattern << " ~ " << c.text;
    // Compare ignores case, so "Müller" equals "MÜLLER", but not accents, so "Muller" differs;
    // "Äpfel" sorts before "Birne".
    EXPECT_EQ(SqlFunctions::Compare("Müller", "MÜLLER"), 0);
    EXPECT_LT(SqlFunctions::Compare("Äpfel", "Birne"), 0);
    EXPECT_NE(SqlFunctions::Compare("Muller", "Müller"), 0);
}

} // namespace
