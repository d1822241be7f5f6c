// What the search dialog keeps between openings and the rules of its fields, without the dialog.
#include "findstate.h"
#include "korkeys.h"
#include "settings.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Decodes the literal as UTF-8, so strings with umlauts such as "müller" keep their characters.
QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// Fixed clock for Load; the unreadable-times test expects the loaded date and time to equal
// exactly this instant.
const QDateTime Now(QDate(2005, 3, 12), QTime(18, 30, 0));

// Each test gets a fresh temporary directory with its own kor.ini, so no settings pass between
// tests.
class lastSearch : public ::testing::Test
{
protected:
    // Replaces the settings file with the given text and closes it before Reload, so the INI layer
    // sees the new text. A failed open ends only this helper, not the test.
    void write(const char* text)
    {
        QFile file(settings.Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        settings.Ini().Reload();
    }

    QTemporaryDir dir;
    // Built after dir, as members are built in declaration order, so the directory exists when its
    // path is taken.
    SettingsFile settings{dir.filePath(qs("kor.ini"))};
};

// Gives each field a value, umlauts and a comma price included, so expectSame catches any field
// that a round trip drops or changes.
FindState::LastSearch everyFieldSet()
{
    FindState::LastSearch s;
    s.text = qs("Messinglampe Jugendstil");
    s.desc = true;
    s.category = 3;
    s.subCategory = qs("4711");
    s.articleMode = 2;
    s.exclude = qs("kaputt defekt");
    s.minPrice = qs("1,50");
    s.maxPrice = qs("20");
    s.searchType = 1;
    s.seller = qs("müller");
    s.region = 4;
    s.kinds = {false, true, false, true};
    s.inNote = true;
    s.inSection = true;
    s.section = 17;
    s.withImage = true;
    s.privateOnly = true;
    s.endDate = true;
    s.endTime = true;
    s.timeType = 2;
    s.date = QDate(2005, 3, 7);
    s.time = QTime(9, 15, 30);
    return s;
}

// Field by field, so a failure names the field that changed.
void expectSame(const FindState::LastSearch& a, const FindState::LastSearch& b)
{
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.desc, b.desc);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.subCategory, b.subCategory);
    EXPECT_EQ(a.articleMode, b.articleMode);
    EXPECT_EQ(a.exclude, b.exclude);
    EXPECT_EQ(a.minPrice, b.minPrice);
    EXPECT_EQ(a.maxPrice, b.maxPrice);
    EXPECT_EQ(a.searchType, b.searchType);
    EXPECT_EQ(a.seller, b.seller);
    EXPECT_EQ(a.region, b.region);
    EXPECT_EQ(a.kinds, b.kinds);
    EXPECT_EQ(a.inNote, b.inNote);
    EXPECT_EQ(a.inSection, b.inSection);
    EXPECT_EQ(a.section, b.section);
    EXPECT_EQ(a.withImage, b.withImage);
    EXPECT_EQ(a.privateOnly, b.privateOnly);
    EXPECT_EQ(a.endDate, b.endDate);
    EXPECT_EQ(a.endTime, b.endTime);
    EXPECT_EQ(a.timeType, b.timeType);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.time, b.time);
}

TEST_F(lastSearch, EveryFieldComesBackAsItWasSaved)
{
    const FindState::LastSearch saved = everyFieldSet();
    ASSERT_TRUE(FindState::Save(settings, saved, 5));
    // Day first with leading zeros: 7 March 2005 is written as "07.03.2005".
    EXPECT_EQ(settings.Get(KorKeys::DbEndDate), qs("07.03.2005"));

    // A second SettingsFile on the same path, so the check covers what the file holds, not the
    // object that wrote it.
    SettingsFile reread(settings.Path());
    const std::optional<FindState::LastSearch> read = FindState::Load(reread, Now);
    ASSERT_TRUE(read);
    expectSame(*read, saved);
}

TEST_F(lastSearch, AnOfferedSubCategoryIsKeptByItsNumber)
{
    FindState::LastSearch saved = everyFieldSet();
    saved.category = 6; // below the five top categories: a sub-category the box offered
    ASSERT_TRUE(FindState::Save(settings, saved, 5));
    // A category past the top count of 5 is stored as -1; the choice lives on in the sub-category
    // number "4711".
    EXPECT_EQ(settings.Get(KorKeys::FindCat), -1);

    const std::optional<FindState::LastSearch> read = FindState::Load(settings, Now);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->category, -1);
    EXPECT_EQ(read->subCategory, qs("4711"));
}

TEST_F(lastSearch, NothingIsReadOrWrittenWhileSearchesAreNotRemembered)
{
    // SaveSearch=0 turns remembering off: Load gives nothing and Save writes nothing, so FindText
    // keeps "alt" and FindSeller never appears.
    write("[Main]\nSaveSearch=0\nFindText=alt\n");
    EXPECT_FALSE(FindState::Load(settings, Now));
    EXPECT_FALSE(FindState::Save(settings, everyFieldSet(), 5));
    EXPECT_EQ(settings.Get(KorKeys::FindText), qs("alt"));
    EXPECT_FALSE(settings.Has(KorKeys::FindSeller));
}

TEST_F(lastSearch, UnreadableTimesAreNowAndNoKindAtAllIsTheFirst)
{
    // An EndDate and EndTime that do not parse fall back to Now, and with no kind on, the first
    // kind is turned on, as KindsAllowed refuses a search with none.
    write("[DBSearch]\nTypeId0=0\nTypeId1=0\nTypeId2=0\nTypeId3=0\nEndDate=gestern\nEndTime=25:99:00\n");
    const std::optional<FindState::LastSearch> read = FindState::Load(settings, Now);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->date, Now.date());
    EXPECT_EQ(read->time, Now.time());
    EXPECT_EQ(read->kinds, (std::array<bool, 4>{true, false, false, false}));
}

// --- rules of the fields ---------------------------------------------------------------------------

struct PriceKey
{
    // shortcut marks a key pressed as a shortcut such as Ctrl+A; refused is the answer
    // RefusesPriceKey must give.
    const char* text;
    bool shortcut;
    bool refused;
};

class priceKeys : public ::testing::TestWithParam<PriceKey>
{
};

TEST_P(priceKeys, OnlyDigitsAndTheCommaAreTyped)
{
    const PriceKey& key = GetParam();
    EXPECT_EQ(FindState::RefusesPriceKey(QString::fromUtf8(key.text), key.shortcut), key.refused) << key.text;
}

// The empty text, "\b" and "\x7f" come from moving and erasing keys, which must pass so the field
// stays editable.
INSTANTIATE_TEST_SUITE_P(FindState, priceKeys,
                         ::testing::Values(PriceKey{"7", false, false}, PriceKey{",", false, false},
                                           PriceKey{".", false, true}, PriceKey{"a", false, true},
                                           PriceKey{"€", false, true}, PriceKey{" ", false, true},
                                           PriceKey{"a", true, false},    // Ctrl+A
                                           PriceKey{"", false, false},    // arrows, Home
                                           PriceKey{"\b", false, false},  // Backspace
                                           PriceKey{"\x7f", false, false} // Delete
                                           ));

TEST(FindState, EndTimeControlsFollowTheirBoxes)
{
    using C = FindState::EndTimeControls;
    auto same = [](const C& a, const C& b) {
        return a.timeType == b.timeType && a.date == b.date && a.timeCheck == b.timeCheck && a.time == b.time;
    };
    // Everything is off when the first argument is false; a type of -1 enables only the type box;
    // the time field follows the third argument.
    EXPECT_TRUE(same(FindState::EndTimeControlsFor(false, 0, true), C{false, false, false, false}));
    EXPECT_TRUE(same(FindState::EndTimeControlsFor(true, -1, true), C{true, false, false, false}));
    EXPECT_TRUE(same(FindState::EndTimeControlsFor(true, 1, false), C{true, true, true, false}));
    EXPECT_TRUE(same(FindState::EndTimeControlsFor(true, 2, true), C{true, true, true, true}));
}

TEST(FindState, SubCategoriesOnlyBelowATopCategoryAndNeverNoKind)
{
    // Sub-categories only for indexes 1 to the top count, here 5; KindsAllowed wants at least one
    // kind on.
    EXPECT_FALSE(FindState::SubCategoryChoosable(0, 5)); // "Alle Kategorien"
    EXPECT_TRUE(FindState::SubCategoryChoosable(1, 5));
    EXPECT_TRUE(FindState::SubCategoryChoosable(5, 5));
    EXPECT_FALSE(FindState::SubCategoryChoosable(6, 5)); // an offered sub-category
    EXPECT_FALSE(FindState::KindsAllowed({false, false, false, false}));
    EXPECT_TRUE(FindState::KindsAllowed({false, false, false, true}));
}

// --- histories -------------------------------------------------------------------------------------

class histories : public ::testing::Test
{
protected:
    // Clears both history entries before and after each test, since QSettings keeps them beyond
    // the process.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        QSettings store(qs("Norvik Soft"), qs("KOR"));
        store.remove(qs("FindMRU"));
        store.remove(qs("SellerMRU"));
    }
};

TEST_F(histories, ClosingRecordsWordsAndSellerForTheNextOpening)
{
    FindState state;
    state.RecordClose(qs("Lampe"), qs("müller"));
    state.RecordClose(qs("Tisch"), QString());

    FindState next;
    // A fresh FindState loads the stored histories, newest word first; the empty seller added
    // nothing.
    next.LoadHistories();
    EXPECT_EQ(next.Words().Items(), (QStringList{qs("Tisch"), qs("Lampe")}));
    EXPECT_EQ(next.Sellers().Items(), QStringList{qs("müller")});

    // ClearWords clears the stored words too, as a third object loads none, and leaves the
    // sellers.
    next.ClearWords();
    FindState after;
    after.LoadHistories();
    EXPECT_TRUE(after.Words().Items().isEmpty());
    EXPECT_EQ(after.Sellers().Items(), QStringList{qs("müller")});
}

} // namespace
