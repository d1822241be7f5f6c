/*
 * Unit tests for the text helpers the page readers build on: fixed-size record fields and the way
 * a search result list is freed, searching and trimming by character sets, case-insensitive
 * matching that covers the umlauts, conversion to and from Windows-1252, and German date-time text
 * with its sort keys. Each test uses literal inputs and checks exact outputs, so the expected
 * strings also document the formats.
 */
#include "cp1252.h"
#include "datetimetext.h"
#include "nvkstrings.h"
#include "records.h"

#include <gtest/gtest.h>

namespace {

// The 300 letters cycle through a to z; assigning them to a record slot keeps only the first 255,
// which both the size and the content checks confirm.
TEST(Records, TitleLongerThanASlotKeepsItsFirst255Characters)
{
    std::string title;
    for (int i = 0; i < 300; ++i)
        title.push_back(static_cast<char>('a' + i % 26));
    TAuction record;
    record.title = title;
    EXPECT_EQ(record.title.size(), 255u);
    EXPECT_EQ(record.title.str(), title.substr(0, 255));
}

TEST(Records, NewRecordIsEmptyAndKnowsItsKind)
{
    // A default-built record must start with empty text slots and zero flags, because the readers
    // only fill the fields they find on a page.
    const TNewUpdAuction record;
    EXPECT_TRUE(record.id.empty());
    EXPECT_TRUE(record.region.empty());
    EXPECT_EQ(record.image, 0);
    EXPECT_EQ(record.buynowmark, 0);

    // ClassName and IsKind are called through a TAuction pointer, so the derived name must come
    // from the object itself, not from the pointer's static type.
    const TAuction* asBase = &record;
    EXPECT_STREQ(asBase->ClassName(), "TNewUpdAuction");
    EXPECT_TRUE(asBase->IsKind("TNewUpdAuction"));
    EXPECT_STREQ(TUpdAuction().ClassName(), "TUpdAuction");
    EXPECT_STREQ(TNewAuction().ClassName(), "TNewAuction");
}

TEST(Records, DisposeReturningFreesListRecordsAndCount)
{
    // The result owns a heap vector of heap records and a count text from NewText;
    // DisposeReturning has to release all three, and it must also accept null.
    auto* result = new TReturning{new std::vector<TAuction*>{new TAuction(), new TAuction()}, NewText("1.234")};
    EXPECT_STREQ(result->total, "1.234");
    DisposeReturning(result); // checked for leaks by the sanitizer runs
    DisposeReturning(nullptr);
}

TEST(TextRoutines, KeepAndRemoveChars)
{
    EXPECT_EQ(KeepChars("EUR 1.234,50", CharSet(",") | CharSets::Digits), "1234,50");
    EXPECT_EQ(RemoveChars("1.234.567,00", CharSet(".")), "1234567,00");
    EXPECT_EQ(KeepChars("", CharSets::Digits), "");
}

// Positions are 1-based and 0 means not found: in "ab12cd" the first digit from position 1 is at
// 3, and the first non-digit is at 1 itself.
struct SetSearchCase
{
    const char* s;
    std::size_t start;
    std::size_t inSet;
    std::size_t notInSet;
};

TEST(TextRoutines, NextInSetAndNextNotInSet)
{
    const SetSearchCase cases[] = {
        {"ab12cd", 1, 3, 1}, // first digit; first non-digit
        {"ab12cd", 3, 3, 5},
        {"ab12cd", 5, 0, 5}, // no digit from 5 on
        {"123", 1, 1, 0},    // only digits
        {"ab12", 9, 0, 0},   // start beyond the end
        {"", 1, 0, 0},
    };
    // SCOPED_TRACE puts the input and the start position into any failure message, so a failing
    // row of the table can be told apart from the others.
    for (const SetSearchCase& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " from " + std::to_string(c.start));
        EXPECT_EQ(NextInSet(c.s, CharSets::Digits, c.start), c.inSet);
        EXPECT_EQ(NextNotInSet(c.s, CharSets::Digits, c.start), c.notInSet);
    }
}

TEST(TextRoutines, TrimBlanksAlsoRemovesNonBreakingSpaces)
{
    EXPECT_EQ(TrimBlanks("\xA0 \t Preis \xA0"), "Preis");
    EXPECT_EQ(TrimBlanks("\xA0\xA0"), "");
    // Trim keeps the leading byte that TrimBlanks strips, while still dropping the trailing line
    // end.
    EXPECT_EQ(Trim("\xA0 Preis \r\n"), "\xA0 Preis");
}

TEST(TextRoutines, LowerCaseCoversUmlauts)
{
    EXPECT_EQ(LowerCase("H\xD6" "CHSTBIETENDER: \xDC" "bersicht"), "h\xF6" "chstbietender: \xFC" "bersicht");
    // PosIgnoreCase returns a 1-based position or 0; its optional third argument is a 1-based
    // start, so "b" searched in "abcb" from 3 is found at 4.
    EXPECT_EQ(PosIgnoreCase("\xFC" "bersicht:", "Gebots\xDC" "BERSICHT:"), 7u);
    EXPECT_EQ(PosIgnoreCase("x", "abc"), 0u);
    EXPECT_EQ(PosIgnoreCase("b", "abcb", 3), 4u);
    // Every occurrence is replaced, whatever its case.
    EXPECT_EQ(ReplaceAllIgnoreCase("a&AMP;b&amp;c", "&amp;", "&"), "a&b&c");
}

TEST(Win1252, RoundTripsGermanTextAndSpecialBytes)
{
    const std::string bytes = "B\xE4r \x80 \x96 \xA3 \xDF";
    const QString text = FromWin1252(bytes);
    EXPECT_EQ(text, QStringLiteral("Bär € – £ ß"));
    EXPECT_EQ(ToWin1252(text), bytes);
    EXPECT_EQ(ToWin1252(QStringLiteral("日本")), "??");
}

TEST(DateTimeText, GermanFormatRoundTrips)
{
    const QDateTime moment(QDate(2005, 3, 12), QTime(18, 30, 0));
    EXPECT_EQ(DateTimeText(moment), QStringLiteral("12.03.2005 18:30:00"));
    const auto parsed = ParseDateTimeText(std::string_view("12.03.2005 18:30:00"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, moment);
    // An impossible day or month and an empty text both give no value rather than a shifted date.
    EXPECT_FALSE(ParseDateTimeText(std::string_view("32.13.2005 18:30:00")).has_value());
    EXPECT_FALSE(ParseDateTimeText(std::string_view("")).has_value());
}

TEST(DateTimeText, SortKeysFollowTheMomentNotTheText)
{
    // The keys must order by the moment: 15 March sorts before 2 April although "15" is greater
    // than "02" as text. Surrounding blanks are ignored, and a date without a time or a
    // nonexistent date such as 31 February gives no key.
    const auto march = DateTimeSortKey(u"15.03.2005 10:00:00");
    const auto april = DateTimeSortKey(u"02.04.2005 09:00:00");
    ASSERT_TRUE(march && april);
    EXPECT_LT(*march, *april);
    EXPECT_LT(*DateTimeSortKey(u" 15.03.2005 10:00:00 "), *DateTimeSortKey(u"15.03.2005 10:00:01"));
    EXPECT_FALSE(DateTimeSortKey(u"31.02.2005 10:00:00").has_value());
    EXPECT_FALSE(DateTimeSortKey(u"15.03.2005").has_value());
    EXPECT_FALSE(DateTimeSortKey(u"").has_value());
}

TEST(DateTimeText, YearsTheSiteCannotShowAreUnreadable)
{
    // Both parsers accept years 1995 through 2100 inclusive and reject anything outside, including
    // negative and five-digit years.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"01.01.1995 00:00:00", true},  {u"31.12.2100 23:59:59", true},
        {u"31.12.1994 23:59:59", false}, {u"01.01.2101 00:00:00", false}, {u"01.01.0001 00:00:00", false},
        {u"01.01.-1000 00:00:00", false}, {u"01.01.12000 00:00:00", false},
    };
    for (const auto& [text, readable] : cases) {
        const QStringView view(text);
        EXPECT_EQ(ParseDateTimeText(view).has_value(), readable) << view.toString().toStdString();
        EXPECT_EQ(DateTimeSortKey(view).has_value(), readable) << view.toString().toStdString();
    }
}

} // namespace
