// The category catalogue's readers on stored pages: the category lines of a main category page,
// the category file text, the overview's links, and the file names taken from page addresses.

#include "categorytree.h"
#include "hyperparse.h"
#include "readerfixture.h"

namespace {

using namespace readertest;

// Every call reuses one static parser, re-parses it with the named fixture and returns that same
// object, so a reference taken earlier shows whatever page was parsed last. Each test therefore
// uses the result before calling Cut again.
THyperParse& Cut(const char* fixture)
{
    static THyperParse parser;
    parser.Parse(Fixture(fixture));
    return parser;
}

// Each line has the form "number=name;parent". A category inside a list takes the number of the
// category just before that list as its parent, so Messing, in the list after Stehlampen, gets
// 20626. A top-level category gets parent 0.
TEST(CategoryTree, LinesNameEachCategoryWithItsParent)
{
    std::vector<std::string> lines;
    ReadCategoryTree(Cut("category_page.html"), lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "11700=Haushalt;0",
                         "20625=Lampen;11700",
                         // A name split by the "!--L--" comment is one category.
                         "20626=Stehlampen;20625",
                         "20630=Messing;20626",
                         "20627=Tischlampen;20625",
                         Cp1252("20700=Küche;11700"),
                         // A sub-list directly inside a sub-list: parent is the category before both.
                         Cp1252("20710=Töpfe;20700"),
                         // After the lists have closed: top level.
                         "20800=Sonstiges;0",
                     }));
}

// Prefixes the introductory sentence, because the readers return nothing for a page without it
// (see PageWithoutIntroductorySentenceGivesNoLines).
std::string IntroducedPage(const std::string& lists)
{
    return Cp1252("<p>Die unten neben den Kategoriebezeichnungen aufgeführten Nummern bezeichnen die "
                  "eBay-Kategorienummer.</p>") +
           lists;
}

// Trace: M is at the top, so its parent is 0. A is in the first list, under 1. B comes after two
// list openings in a row and still takes A (10) as its parent. C follows one closing tag, is back
// in A's list and also gets 10.
TEST(CategoryTree, ALevelSkippedByTwoListOpeningsTakesTheCurrentParent)
{
    THyperParse parser;
    parser.Parse(IntroducedPage("M (#1)<UL>A (#10)<UL><UL>B (#100)</UL>C (#11)</UL></UL>"));
    std::vector<std::string> lines;
    ReadCategoryTree(parser, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"1=M;0", "10=A;1", "100=B;10", "11=C;10"}));
}

// 3000 list openings are followed by 3000 categories, each trailed by three unknown tags. The size
// bound shows that the indent of each line does not grow with the nesting depth. The first line is
// 16 blanks plus "x (#1)\r\n", which is 8 characters, hence 16 + 8.
TEST(CategoryTree, CategoryFileStaysInProportionToADeeplyNestedPage)
{
    constexpr int depth = 3000;
    std::string lists;
    for (int k = 0; k < depth; ++k)
        lists += "<UL>";
    for (int k = 0; k < depth; ++k)
        lists += "x (#1)<a><b><c>";
    const std::string page = IntroducedPage(lists);
    THyperParse parser;
    parser.Parse(page);
    const std::string text = CategoryFileText(parser);
    EXPECT_LE(text.size(), 2 * page.size());
    // The indent stops at 16 blanks.
    EXPECT_EQ(text.substr(0, 16 + 8), std::string(16, ' ') + "x (#1)\r\n");
}

// The vector starts with an entry to show that ReadCategoryTree appends to what is there rather
// than clearing it, and that a page without the sentence adds nothing.
TEST(CategoryTree, PageWithoutIntroductorySentenceGivesNoLines)
{
    std::vector<std::string> lines{"kept=Alt;0"};
    ReadCategoryTree(Cut("category_no_intro.html"), lines);
    EXPECT_EQ(lines, std::vector<std::string>{"kept=Alt;0"});
    EXPECT_EQ(CategoryFileText(Cut("category_no_intro.html")), "");
}

// The main category Haushalt, which appears in the lines of the first test, is not written. Its
// children start at no indent and each further level adds one blank. Töpfe, in a sub-list directly
// inside a sub-list, gets two blanks.
TEST(CategoryTree, CategoryFileIndentsEachCategoryByItsDepth)
{
    EXPECT_EQ(CategoryFileText(Cut("category_page.html")), Cp1252("Lampen (#20625)\r\n"
                                                                  " Stehlampen (#20626)\r\n"
                                                                  "  Messing (#20630)\r\n"
                                                                  " Tischlampen (#20627)\r\n"
                                                                  "Küche (#20700)\r\n"
                                                                  "  Töpfe (#20710)\r\n"
                                                                  "Sonstiges (#20800)\r\n"));
}

// The expected list begins with the overview's own address, followed by the index pages of the
// other main categories. A category page is the second case and yields no links.
TEST(CategoryTree, OverviewLinksToTheOtherMainCategoriesAfterItsOwnAddress)
{
    std::vector<std::string> urls;
    MainCategoryLinks(Cut("category_overview.html"), urls);
    EXPECT_EQ(urls, (std::vector<std::string>{
                        "http://listings.ebay.de/category-overview-number_W0QQfromZR0",
                        "http://listings.ebay.de/pool1/category353/index.html",
                        "http://listings.ebay.de/pool1/category1/index.html",
                    }));

    std::vector<std::string> none;
    MainCategoryLinks(Cut("category_page.html"), none);
    EXPECT_TRUE(none.empty());
}

// A list item's text, the list depth it sits at, and the lines expected from it.
struct LineCase
{
    const char* text;
    int level;
    std::vector<std::string> lines;
};

class CategoryLineTest : public ::testing::TestWithParam<LineCase>
{
};

// The parents are given by depth: depth 0 has parent "100" and depth 1 has parent "200".
TEST_P(CategoryLineTest, LineIsNumberNameAndParent)
{
    std::vector<std::string> lines;
    CategoryLine(GetParam().text, GetParam().level, {"100", "200"}, lines);
    EXPECT_EQ(lines, GetParam().lines);
}

// Depths -1 and -3 are top level and give parent 0. Depth 0 gives 100 and depth 1 gives 200. The
// third case shows that non-breaking spaces (0xA0) and blanks around the number are skipped. Text
// without "(#" gives no line.
INSTANTIATE_TEST_SUITE_P(Texts, CategoryLineTest,
                         ::testing::Values(LineCase{"Lampen (#12)", -1, {"12=Lampen;0"}},
                                           LineCase{"Lampen (#12)", 1, {"12=Lampen;200"}},
                                           LineCase{"Lampen\xA0(# \xA0 12 )", 0, {"12=Lampen;100"}},
                                           LineCase{"Lampen (#12)", -3, {"12=Lampen;0"}},
                                           // No parent known for that depth.
                                           LineCase{"Lampen (#12)", 5, {"12=Lampen;0"}}, LineCase{"Lampen", 0, {}}));

// safe is the expected return value. name is the expected file name and is compared only when safe
// is true.
struct FileNameCase
{
    const char* url;
    bool safe;
    const char* name;
};

class CategoryFileNameTest : public ::testing::TestWithParam<FileNameCase>
{
};

TEST_P(CategoryFileNameTest, OnlyDigitsNameACategoryFile)
{
    std::string name;
    EXPECT_EQ(CategoryFileName(GetParam().url, name), GetParam().safe);
    if (GetParam().safe) {
        EXPECT_EQ(name, GetParam().name);
    }
}

// Only digits between "category" and the next "/" make a name, so 353 becomes "353". Dots, escaped
// slashes, an extension or a blank all make the call return false.
INSTANTIATE_TEST_SUITE_P(
    Addresses, CategoryFileNameTest,
    ::testing::Values(FileNameCase{"http://listings.ebay.de/pool1/category353/index.html", true, "353"},
                      // The overview page's categories go to ".cat".
                      FileNameCase{"http://listings.ebay.de/category-overview-number_W0QQfromZR0", true, ""},
                      FileNameCase{"http://listings.ebay.de/pool1/category..%2F..%2Fkor/index.html", false, ""},
                      FileNameCase{"http://listings.ebay.de/pool1/category../../x/", false, ""},
                      FileNameCase{"http://listings.ebay.de/pool1/category12.ini/", false, ""},
                      FileNameCase{"http://listings.ebay.de/pool1/category /", false, ""}));

} // namespace
