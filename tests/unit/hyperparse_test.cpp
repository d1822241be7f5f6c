/*
 * Checks how THyperParse cuts a page into tokens, each either a tag with an upper-cased name and
 * its attributes split into name and value, or a text run with its entities decoded. Parameterised
 * suites feed small pages and compare the compact form built by describe, or the attributes of the
 * single tag read. Further tests cover comment tags, the one-level decoding shared by
 * DecodeEntities and the tokenizer, a second Parse on the same parser, and the pump called while a
 * long page is cut.
 */
#include "hyperparse.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A token written compactly: "<NAME>" for a tag, "'text'" for a text run.
std::vector<std::string> describe(const THyperParse& p)
{
    // A set kind means a tag, written as its name in angle brackets; a text run is written in
    // quotes, so an empty run "''" differs from no token.
    std::vector<std::string> out;
    for (int i = 0; i < p.Count(); ++i) {
        const THtmlInfo t = p.Item(i);
        out.push_back(t.kind ? "<" + std::string(t.name) + ">" : "'" + std::string(t.text) + "'");
    }
    return out;
}

// name becomes the gtest parameter name through the lambda at the end of the instantiation, so it
// may hold only letters, digits and underscores.
struct CutCase
{
    const char* name;
    std::string page;
    std::vector<std::string> tokens;
};

class CuttingTest : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(CuttingTest, CutsPageIntoTheExpectedTokens)
{
    THyperParse parser;
    parser.Parse(GetParam().page);
    EXPECT_EQ(describe(parser), GetParam().tokens);
}

// Rules the cases pin down: ">" in text ends a run; one leading blank or "!" of a run is dropped,
// so " " gives '' and " !y" gives '!y'; CR, LF and tab vanish; bytes below the blank never start a
// run; a comment tag's name runs to its first blank and is upper-cased.
INSTANTIATE_TEST_SUITE_P(
    Pages, CuttingTest,
    ::testing::Values(
        CutCase{"BoldLabelThenAmount", "<b>Aktuelles Gebot:</b> EUR 12,50", {"<B>", "'Aktuelles Gebot:'", "</B>", "'EUR 12,50'"}},
        CutCase{"GreaterThanSplitsRun", "<td>Lampe a > b</td>", {"<TD>", "'Lampe a '", "'b'", "</TD>"}},
        CutCase{"BlankOrBangOpeningRunIsDropped", "<td>!x</td><td> !y</td>", {"<TD>", "'x'", "</TD>", "<TD>", "'!y'", "</TD>"}},
        CutCase{"LineBreaksVanish", "<td>a\r\n\tb</td>\n<tr>", {"<TD>", "'ab'", "</TD>", "<TR>"}},
        CutCase{"BlankRunsGiveBlankTokens", "<td> </td><td>  </td>", {"<TD>", "''", "</TD>", "<TD>", "' '", "</TD>"}},
        CutCase{"LessThanInsideTagDropped", "<a <b>x", {"<A>", "'x'"}},
        CutCase{"UnfinishedPageEndsCurrentToken", "<b>abc", {"<B>", "'abc'"}},
        CutCase{"LowBytesNeverOpenARun", std::string("<i>\x14\x15z</i>"), {"<I>", "'z'", "</I>"}},
        CutCase{"CommentNamesAreUpperCase", "<!--L-->x<!--started: 1 -->", {"<!--L-->", "'x'", "<!--STARTED:>"}}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(TagReading, QuotedValueWithBlankAndUnquotedAttribute)
{
    THyperParse parser;
    // The quoted value keeps its blank; full keeps the quotes, pvalue drops them, and text is the
    // tag without its angle brackets.
    parser.Parse(R"(<a href="http://x/y z.htm" target=_blank>)");
    ASSERT_EQ(parser.Count(), 1);
    const THtmlInfo tag = parser.Item(0);
    EXPECT_TRUE(tag.kind);
    EXPECT_EQ(tag.name, "A");
    EXPECT_EQ(tag.text, R"(a href="http://x/y z.htm" target=_blank)");
    ASSERT_EQ(tag.ParamCount(), 2);
    EXPECT_EQ(tag.Param(0).full, R"(href="http://x/y z.htm")");
    EXPECT_EQ(tag.Param(0).pname, "href");
    EXPECT_EQ(tag.Param(0).pvalue, "http://x/y z.htm");
    EXPECT_EQ(tag.Param(1).full, "target=_blank");
    EXPECT_EQ(tag.Param(1).pname, "target");
    EXPECT_EQ(tag.Param(1).pvalue, "_blank");
}

TEST(TagReading, EmptyQuotedValueAndWordWithoutValue)
{
    THyperParse parser;
    // An empty quoted value gives an empty pvalue, and a bare word is a parameter with a name and
    // no value.
    parser.Parse(R"(<img src="" border=0 nowrap>)");
    const THtmlInfo tag = parser.Item(0);
    ASSERT_EQ(tag.ParamCount(), 3);
    EXPECT_EQ(tag.Param(0).full, R"(src="")");
    EXPECT_EQ(tag.Param(0).pvalue, "");
    EXPECT_EQ(tag.Param(2).pname, "nowrap");
    EXPECT_EQ(tag.Param(2).pvalue, "");
}

TEST(TagReading, LineBreakInsideTagJoinsItsWords)
{
    THyperParse parser;
    // The line break is removed, not turned into a blank, so the tag name runs on into the
    // attribute.
    parser.Parse("<font\nsize=\"4\">");
    EXPECT_EQ(parser.Item(0).name, "FONTSIZE=\"4\"");
}

struct CommentCase
{
    const char* name;
    const char* page;
    const char* attribute;
};

class CommentTest : public ::testing::TestWithParam<CommentCase>
{
};

// The text between the comment marks, trimmed, is one attribute with an empty name; a comment of
// dashes only gives "noparam".
TEST_P(CommentTest, CommentTextBecomesItsOnlyAttribute)
{
    THyperParse parser;
    parser.Parse(GetParam().page);
    ASSERT_EQ(parser.Count(), 1);
    const THtmlInfo tag = parser.Item(0);
    ASSERT_EQ(tag.ParamCount(), 1);
    EXPECT_EQ(tag.Param(0).full, GetParam().attribute);
    EXPECT_EQ(tag.Param(0).pname, "");
}

INSTANTIATE_TEST_SUITE_P(
    Comments, CommentTest,
    ::testing::Values(CommentCase{"OnlyDashes", "<!---->", "noparam"},
                      CommentCase{"LongDashes", "<!-------->", "noparam"},
                      CommentCase{"BeginDescription", "<!-- begin description -->", "begin description"},
                      CommentCase{"SplitName", "<!--L-->", "L"},
                      CommentCase{"StartTime", "<!--started: 12.03.05 18:30:00 -->", "started: 12.03.05 18:30:00"}),
    [](const ::testing::TestParamInfo<CommentCase>& info) { return std::string(info.param.name); });

struct EntityCase
{
    const char* name;
    const char* raw;
    const char* decoded;
};

class EntityTest : public ::testing::TestWithParam<EntityCase>
{
};

TEST_P(EntityTest, DecodesOneLevel)
{
    EXPECT_EQ(DecodeEntities(GetParam().raw), GetParam().decoded);
    // The tokenizer decodes text runs the same way.
    THyperParse parser;
    parser.Parse(std::string("<p>") + GetParam().raw);
    ASSERT_EQ(parser.Count(), 2);
    EXPECT_EQ(parser.Item(1).text, GetParam().decoded);
}

// A numeric entity may end at a blank, which it takes with it, but a named one needs ";"; codes of
// four digits or above 255 stay as written, codes below the blank become a blank, and "&uuml;"
// gives the single byte 0xFC.
INSTANTIATE_TEST_SUITE_P(
    Entities, EntityTest,
    ::testing::Values(EntityCase{"AmpThenLt", "&amp;lt;", "&lt;"},
                      EntityCase{"Decimal", "x&#65;y", "xAy"},
                      EntityCase{"Hexadecimal", "x&#x41;y", "xAy"},
                      EntityCase{"NumericEndedByBlank", "&#65 b", "Ab"},
                      EntityCase{"NamedEndedByBlankStays", "&amp b", "&amp b"},
                      EntityCase{"FourDigitsStay", "&#1234;", "&#1234;"},
                      EntityCase{"AboveCodeTableStays", "&#300;", "&#300;"},
                      EntityCase{"LowCodesBecomeBlank", "a&#9;b", "a b"},
                      EntityCase{"NbspBecomesBlank", "1&nbsp;Std", "1 Std"},
                      EntityCase{"Umlaut", "M&uuml;nchen", "M\xFCnchen"},
                      EntityCase{"NamesAreCaseSensitive", "&AUML;", "&AUML;"},
                      EntityCase{"Markup", "&quot;&lt;&gt;", "\"<>"},
                      EntityCase{"LoneAmpersandStays", "AT&T", "AT&T"},
                      EntityCase{"AmpersandBeforeBlankStays", "Haus & Garten", "Haus & Garten"},
                      EntityCase{"UnknownNameStays", "&foo;&amp;", "&foo;&"},
                      EntityCase{"EmptyNumericStays", "&#;x", "&#;x"}),
    [](const ::testing::TestParamInfo<EntityCase>& info) { return std::string(info.param.name); });

TEST(Cutting, ParseDiscardsThePreviousPage)
{
    THyperParse parser;
    parser.Parse("<a><b><c>");
    // Parse starts a new token list, so reusing one parser shows nothing of the page before.
    parser.Parse("<x>");
    ASSERT_EQ(parser.Count(), 1);
    EXPECT_EQ(parser.Item(0).name, "X");
}

TEST(Cutting, EventsRunWhileALongPageIsCut)
{
    // Each row is 46 bytes and five tokens, so the page has 9,200,000 bytes and 1,000,000 tokens.
    std::string page;
    for (int i = 0; i < 200000; ++i)
        page += "<tr><td class=\"x\">Artikel &amp; mehr</td></tr>";
    int pumps = 0;
    THyperParse parser;
    // With an interval of zero the pump runs at every check; staying below page.size()/1000, here
    // 9,200, shows the checks are spaced out rather than made per byte.
    parser.SetPump([&] { ++pumps; }, std::chrono::milliseconds(0));
    parser.Parse(page);
    EXPECT_EQ(parser.Count(), 200000 * 5);
    // Called by time and at the end, never per byte.
    EXPECT_GT(pumps, 1);
    EXPECT_LT(static_cast<std::size_t>(pumps), page.size() / 1000);
}

} // namespace
