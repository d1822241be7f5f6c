// The search dialog's histories, the favourites list in kor.ini and the plan of the sub-category
// tree: the parts of the search dialog that need no window.
#include "favoritelist.h"
#include "korkeys.h"
#include "searchhistory.h"
#include "subcategorydialog.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Converts UTF-8 literals, which is needed for names such as "Töpfe".
QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// --- histories ------------------------------------------------------------------------------------

class searchHistory : public ::testing::Test
{
protected:
    // The history lives in the user's real settings, so the test group is removed before and after
    // each test to keep runs from seeing each other.
    void SetUp() override { QSettings(qs("Norvik Soft"), qs("KOR")).remove(qs("TestMRU")); }
    void TearDown() override { QSettings(qs("Norvik Soft"), qs("KOR")).remove(qs("TestMRU")); }
};

// The newest entry comes first. After 21 adds the list holds MaxItems entries, "Wort 1" is gone
// and "Wort 2" is last.
TEST_F(searchHistory, TwentyFirstEntryDropsTheOldest)
{
    SearchHistory history(qs("TestMRU"));
    for (int i = 1; i <= 21; ++i)
        EXPECT_TRUE(history.Add(qs("Wort %1").arg(i)));
    ASSERT_EQ(history.Items().size(), SearchHistory::MaxItems);
    EXPECT_EQ(history.Items().first(), qs("Wort 21"));
    EXPECT_EQ(history.Items().last(), qs("Wort 2"));
    EXPECT_FALSE(history.Items().contains(qs("Wort 1")));
}

// An empty text or a repeat makes Add return false, and the repeat does not move to the front: the
// order stays Tisch, Lampe.
TEST_F(searchHistory, EmptyTextsAndRepeatsAreNotAdded)
{
    SearchHistory history(qs("TestMRU"));
    history.Add(qs("Lampe"));
    history.Add(qs("Tisch"));
    EXPECT_FALSE(history.Add(QString()));
    EXPECT_FALSE(history.Add(qs("Lampe")));
    EXPECT_EQ(history.Items(), QStringList({qs("Tisch"), qs("Lampe")}));
}

// The stored keys have a gap (Item_1 is missing), a repeat (Item_3) and an index beyond the list
// (Item_20). Loading skips the gap and drops both the repeat and the out-of-range key.
TEST_F(searchHistory, SavedListIsReadBackInOrderWithoutGapsOrRepeats)
{
    {
        QSettings store(qs("Norvik Soft"), qs("KOR"));
        store.beginGroup(qs("TestMRU"));
        store.setValue(qs("Item_0"), qs("Lampe"));
        store.setValue(qs("Item_2"), qs("Tisch"));
        store.setValue(qs("Item_3"), qs("Lampe"));
        store.setValue(qs("Item_20"), qs("zu weit"));
    }
    SearchHistory history(qs("TestMRU"));
    history.Load();
    EXPECT_EQ(history.Items(), QStringList({qs("Lampe"), qs("Tisch")}));

    history.Add(qs("Stuhl"));
    // Save rewrites the whole group, which is why exactly three keys remain afterwards.
    history.Save();
    SearchHistory again(qs("TestMRU"));
    again.Load();
    EXPECT_EQ(again.Items(), QStringList({qs("Stuhl"), qs("Lampe"), qs("Tisch")}));
    QSettings store(qs("Norvik Soft"), qs("KOR"));
    store.beginGroup(qs("TestMRU"));
    EXPECT_EQ(store.childKeys().size(), 3); // written anew: the old Item_20 is gone
}

// --- favourites -----------------------------------------------------------------------------------

TFindInfo favorite(const QString& name, const QString& words)
{
    TFindInfo info;
    info.Name = name;
    info.SearchText = words;
    info.Category = qs("1234");
    info.Exclude = ExcludeTerm(qs("kaputt defekt"));
    info.MinPrice = qs("1,50");
    info.Region = qs("7");
    return info;
}

// Each test gets its own kor.ini in a temporary directory.
class favoriteList : public ::testing::Test
{
protected:
    QByteArray fileText() const
    {
        QFile file(settings.Path());
        // Returns empty bytes when the file cannot be read.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const char* text)
    {
        QFile file(settings.Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // Reloads so that the settings object reads the text just written.
        settings.Ini().Reload();
    }

    QTemporaryDir dir;
    SettingsFile settings{dir.filePath(qs("kor.ini"))};
    FavoriteList list;
};

// Keys that are present but empty stay empty. Missing keys get different defaults: MaxPrice reads
// as ReadError, while Seller and SearchDesc read as empty and false.
TEST_F(favoriteList, MissingKeysGiveTheDefaultsAndEmptyValuesStayEmpty)
{
    write("[Main]\nFavCount=2\n[Fav0]\nFindName=Lampen\nFindText=\nFindMinPrice=\nFindExclude=\nFindCat=\n");
    list.LoadFavorites(settings);
    ASSERT_EQ(list.Count(), 2);
    const TFindInfo& a = list.At(0);
    EXPECT_EQ(a.Name, qs("Lampen"));
    EXPECT_EQ(a.SearchText, QString());
    EXPECT_EQ(a.MinPrice, QString());
    EXPECT_EQ(a.Exclude, QString());
    EXPECT_EQ(a.MaxPrice, FavoriteList::ReadError());
    EXPECT_EQ(a.Category, QString());
    EXPECT_EQ(a.Seller, QString());
    EXPECT_FALSE(a.SearchDesc);
    // FavCount beyond the sections: a favourite made of defaults.
    const TFindInfo& b = list.At(1);
    EXPECT_EQ(b.Name, FavoriteList::ReadError());
    EXPECT_EQ(b.SearchText, FavoriteList::ReadError());
    EXPECT_EQ(b.ArticleMode, 0);
    EXPECT_EQ(b.Region, QString());
}

TEST_F(favoriteList, AnEmptyNameReadsAsTheNameOfAFavouriteWithoutOne)
{
    // The file uses CRLF line ends. An empty FindName reads as NoName while the other keys of that
    // section are still read.
    write("[Main]\r\nFavCount=2\r\n[Fav0]\r\nFindName=\r\nFindText=lampe\r\n[Fav1]\r\nFindName=Töpfe\r\n");
    list.LoadFavorites(settings);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).Name, FavoriteList::NoName());
    EXPECT_EQ(list.At(0).SearchText, qs("lampe"));
    EXPECT_EQ(list.At(1).Name, QString::fromUtf8("Töpfe"));
}

TEST_F(favoriteList, ADamagedCountReadsNoMoreFavouritesThanTheFileHasSections)
{
    write("[Main]\nFavCount=2000000000\n[Fav0]\nFindName=Lampen\n");
    list.LoadFavorites(settings);
    // Main and Fav0: the stored favourite and, as for any count beyond the sections, one of defaults.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).Name, qs("Lampen"));
    // Saving erases the sections that are there, not one per unit of the damaged count.
    ASSERT_TRUE(list.SaveFavorites(settings));
    EXPECT_EQ(SettingsFile(settings.Path()).Get(KorKeys::FavCount), 2);
}

TEST_F(favoriteList, ExclusionIsReadInEitherFormAndKeptAsTheTerm)
{
    // Fav0 already holds the term form and Fav1 holds plain words. Both load as the same term, and
    // ExclusionWords turns that term back into the words, umlauts included.
    write("[Main]\nFavCount=2\n[Fav0]\nFindExclude=+-%28foo%2Cbar%29\n[Fav1]\nFindExclude=foo bar\n");
    list.LoadFavorites(settings);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).Exclude, qs("+-%28foo%2Cbar%29"));
    EXPECT_EQ(list.At(1).Exclude, qs("+-%28foo%2Cbar%29"));
    EXPECT_EQ(ExclusionWords(list.At(1).Exclude), qs("foo bar"));
    EXPECT_EQ(ExclusionWords(ExcludeTerm(qs("Bär Öl"))), qs("Bär Öl"));
}

TEST_F(favoriteList, SavedListIsReadBackUnchanged)
{
    list.Append(favorite(qs("Lampen"), qs("Lampe Messing")));
    // The second favourite changes every field away from the first one's values and leaves its
    // category empty. That covers both values and empty keys in the round trip.
    TFindInfo second = favorite(qs("Stühle"), qs("Stuhl"));
    second.SearchDesc = true;
    second.ArticleMode = 2;
    second.SearchType = 1;
    second.Seller = qs("hans");
    second.Category.clear();
    list.Append(second);
    ASSERT_TRUE(list.SaveFavorites(settings));
    EXPECT_TRUE(fileText().contains("FindCat=\n")); // an empty value is a key with nothing after "="

    FavoriteList again;
    again.LoadFavorites(SettingsFile(settings.Path()));
    ASSERT_EQ(again.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TFindInfo& a = list.At(i);
        const TFindInfo& b = again.At(i);
        // All eleven fields are compared at once.
        EXPECT_EQ(std::tie(a.Name, a.SearchText, a.SearchDesc, a.Category, a.ArticleMode, a.Exclude, a.MinPrice,
                           a.MaxPrice, a.SearchType, a.Seller, a.Region),
                  std::tie(b.Name, b.SearchText, b.SearchDesc, b.Category, b.ArticleMode, b.Exclude, b.MinPrice,
                           b.MaxPrice, b.SearchType, b.Seller, b.Region));
    }
}

// F0 to F4 are saved. Removing the last and then the first leaves F1, F2, F3, which are renumbered
// Fav0 to Fav2, while Fav3 and Fav4 are erased.
TEST_F(favoriteList, CountShrinkingFromFiveToThreeErasesTheOldSections)
{
    for (int i = 0; i < 5; ++i)
        list.Append(favorite(qs("F%1").arg(i), qs("w%1").arg(i)));
    ASSERT_TRUE(list.SaveFavorites(settings));
    list.Remove(4);
    list.Remove(0);
    ASSERT_TRUE(list.SaveFavorites(settings));
    const SettingsFile reread(settings.Path());
    EXPECT_EQ(reread.Get(KorKeys::FavCount), 3);
    EXPECT_EQ(reread.Ini().Sections().filter(qs("Fav")), QStringList({qs("Fav0"), qs("Fav1"), qs("Fav2")}));
    EXPECT_EQ(reread.Ini().Read(qs("Fav0"), qs("FindName")), qs("F1"));
}

TEST_F(favoriteList, DeletingTheOnlyFavouriteLeavesNoSection)
{
    list.Append(favorite(qs("Lampen"), qs("Lampe")));
    ASSERT_TRUE(list.SaveFavorites(settings));
    list.Remove(0);
    ASSERT_TRUE(list.SaveFavorites(settings));
    const SettingsFile reread(settings.Path());
    EXPECT_EQ(reread.Get(KorKeys::FavCount), 0);
    EXPECT_TRUE(reread.Ini().Sections().filter(qs("Fav")).isEmpty());
}

// Append returns the new index, and an empty name becomes NoName. Trace of the moves: [NoName,
// Neu, C] becomes [NoName, C, Neu] after MoveUp(2), then [C, NoName, Neu] after MoveUp(1). Moves
// past either end and Remove(3) return false.
TEST_F(favoriteList, EditsKeepTheListConsistent)
{
    EXPECT_EQ(list.At(list.Append(favorite(QString(), qs("a")))).Name, FavoriteList::NoName());
    list.Append(favorite(qs("B"), qs("b")));
    list.Append(favorite(qs("C"), qs("c")));
    EXPECT_FALSE(list.Rename(1, QString()));
    EXPECT_EQ(list.At(1).Name, qs("B"));
    EXPECT_TRUE(list.Rename(1, qs("Neu")));
    EXPECT_FALSE(list.MoveUp(0));
    EXPECT_FALSE(list.MoveDown(2));
    EXPECT_TRUE(list.MoveUp(2));
    EXPECT_TRUE(list.MoveUp(1));
    EXPECT_EQ(list.At(0).Name, qs("C"));
    EXPECT_EQ(list.At(2).Name, qs("Neu"));
    EXPECT_FALSE(list.Remove(3));
}

// --- the sub-category tree ------------------------------------------------------------------------

struct TreeCase
{
    const char* name;
    QList<CategoryRow> rows;
    // Each entry is a row index, or -1 for a row placed at the top.
    QList<int> parents; // expected parent row of each row
    // The rows whose own parent was not found.
    QList<int> orphans;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

class subCategoryTree : public ::testing::TestWithParam<TreeCase>
{
};

// order lists the rows in the order they are put into the tree. Its size must equal the row count.
TEST_P(subCategoryTree, EveryRowIsPlacedOnceAndThePassesEnd)
{
    const TreeCase& c = GetParam();
    const CategoryTreePlan plan = PlanCategoryTree(c.rows);
    EXPECT_EQ(plan.parents, c.parents);
    EXPECT_EQ(plan.orphans, c.orphans);
    ASSERT_EQ(plan.order.size(), c.rows.size());
    // A parent is always put into the tree before its children.
    for (qsizetype k = 0; k < plan.order.size(); ++k) {
        const int parent = plan.parents[plan.order[k]];
        if (parent >= 0) {
            EXPECT_LT(plan.order.indexOf(parent), k);
        }
    }
}

// The name is "K" followed by the id.
CategoryRow cat(qint64 id, qint64 ppid)
{
    return {id, qs("K%1").arg(id), ppid, 10};
}

// In childBeforeParent, row 1 (13, parent 12) points to row 3, and row 3 (12) points to row 4. In
// parentNeverFound, 20 names the absent 99. In rowsNamingEachOther, 21 and 22 name each other. In
// both of those cases the rows become orphans and hang under row 0.
INSTANTIATE_TEST_SUITE_P(
    rows, subCategoryTree,
    ::testing::Values(TreeCase{"ordered", {cat(10, 0), cat(11, 10), cat(12, 10), cat(13, 11)}, {-1, 0, 0, 1}, {}},
                      TreeCase{"childBeforeParent", {cat(10, 0), cat(13, 12), cat(14, 12), cat(12, 11), cat(11, 10)},
                               {-1, 3, 3, 4, 0}, {}},
                      TreeCase{"parentNeverFound", {cat(10, 0), cat(11, 10), cat(20, 99)}, {-1, 0, 0}, {2}},
                      TreeCase{"rowsNamingEachOther", {cat(10, 0), cat(21, 22), cat(22, 21)}, {-1, 0, 0}, {1, 2}},
                      TreeCase{"empty", {}, {}, {}}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

} // namespace
