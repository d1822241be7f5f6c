// Placing, naming and saving into sections, below the widgets: the placement of the section rows,
// the section path, and the save routine over a search tab's rows and a list over the database.
#include "savearticles.h"
#include "sectionpath.h"
#include "sectiontree.h"
#include "storefixture.h"

#include "resulttable.h"

#include <QSet>

namespace {

// A missing article fails the test but still returns an empty StoredArticle, so the checks that
// follow run on default values.
StoredArticle storedRow(ArticleTable& articles, qint64 id)
{
    const std::optional<StoredArticle> row = articles.Article(id);
    EXPECT_TRUE(row.has_value()) << "article " << id << " is not stored";
    return row.value_or(StoredArticle());
}

// The row's watched field carries the store state (NotStored, Stored, StoredWatched), and the save
// routine updates it in place.
ResultTable::Row hit(const QString& id, int state = ResultTable::NotStored)
{
    ResultTable::Row row;
    row.id = id;
    row.title = QStringLiteral("Lampe ") + id;
    row.currencyid = 4;
    // A whole number that RowToRecord turns into "12,5", so 125000 stands for 12.5 with four
    // decimal places.
    row.curprice = 125000;
    row.curbids = 3;
    row.endtime = QStringLiteral("20.03.2005 18:00:00");
    row.watched = state;
    return row;
}

// The parent each row was placed below, by the row's id.
QHash<int, int> parentsOf(const QList<SectionPlacement>& placed)
{
    // Keyed by row id; a repeated id would keep only its last parent, which these tests never
    // produce.
    QHash<int, int> parents;
    for (const SectionPlacement& p : placed)
        parents.insert(p.row.id, p.parent);
    return parents;
}

} // namespace

// --- placing the rows of Sections ---------------------------------------------------------------

TEST(sectionPlacement, SubFolderWhoseRowComesBeforeItsParentsIsPlacedBelowIt)
{
    // By ppid: the section 4 in folder 2 comes first, folder 2 (in folder 3) next, folder 3 last.
    const QList<SectionRow> rows = {
        {1, QStringLiteral("Oben"), 0, 1},
        {4, QStringLiteral("Messing"), 2, 2},
        {2, QStringLiteral("Lampen"), 3, 1},
        {3, QStringLiteral("Sammeln"), 1, 1},
    };
    // Each row's parent comes from its ppid unchanged; only the order is rebuilt so that a folder
    // precedes everything placed below it.
    const QList<SectionPlacement> placed = PlaceSections(rows);
    ASSERT_EQ(placed.size(), 4);
    const QHash<int, int> parents = parentsOf(placed);
    EXPECT_EQ(parents.value(1), 0);
    EXPECT_EQ(parents.value(3), 1);
    EXPECT_EQ(parents.value(2), 3);
    EXPECT_EQ(parents.value(4), 2);
    // Every entry comes after its parent, so the tree can add them in this order.
    QSet<int> seen{0};
    for (const SectionPlacement& p : placed) {
        EXPECT_TRUE(seen.contains(p.parent)) << p.row.id;
        seen.insert(p.row.id);
    }
}

TEST(sectionPlacement, EntriesWithoutReachableParentEndBelowTheRoot)
{
    // 5 names a parent that does not exist; 6 and 7 are each other's parents; 8 hangs below 7.
    const QList<SectionRow> rows = {
        {1, QStringLiteral("A"), 0, 1},           {7, QStringLiteral("Kreis 2"), 6, 1},
        {8, QStringLiteral("Unter Kreis"), 7, 2}, {6, QStringLiteral("Kreis 1"), 7, 1},
        {5, QStringLiteral("Waise"), 99, 2},
    };
    // No row may be lost: unreachable ones are still placed, below the root.
    const QList<SectionPlacement> placed = PlaceSections(rows);
    ASSERT_EQ(placed.size(), rows.size());
    const QHash<int, int> parents = parentsOf(placed);
    EXPECT_EQ(parents.value(5), 0);
    // One of the circle goes to the root, the other below it, and 8 keeps its folder.
    EXPECT_TRUE((parents.value(6) == 0 && parents.value(7) == 6) || (parents.value(7) == 0 && parents.value(6) == 7));
    EXPECT_EQ(parents.value(8), 7);
}

// --- section paths ------------------------------------------------------------------------------

class sectionPath : public StoreFixture
{
protected:
    // Returns 0 when the insert fails, which a later call would read as the root.
    int add(const QString& name, int parent, int imgid = SectionTable::FolderImage)
    {
        const std::optional<int> id = store.Sections().AddSection(name, parent, QString(), imgid);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
};

TEST_F(sectionPath, NestedSectionReadsFromTheTopFolderDown)
{
    const int a = add(QStringLiteral("A"), 0);
    const int b = add(QStringLiteral("B"), a);
    const int c = add(QStringLiteral("C"), b, SectionTable::SectionImage);
    // Names are joined from the top folder down with " > "; a top-level folder yields just its own
    // name.
    EXPECT_EQ(SectionPath(store.Sections(), QString::number(c), true), QStringLiteral("A > B > C"));
    EXPECT_EQ(SectionPath(store.Sections(), QString::number(a), true), QStringLiteral("A"));
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(sectionPath, FixedPlacesAndNoSectionHaveFixedTexts)
{
    // -2 and -3 have fixed texts; an empty id and "0" both mean no section and give an empty text.
    EXPECT_EQ(SectionPath(store.Sections(), QStringLiteral("-2"), true),
              QStringLiteral("Meine Artikel > Beobachtete Artikel"));
    EXPECT_EQ(SectionPath(store.Sections(), QStringLiteral("-3"), true),
              QStringLiteral("Meine Artikel > Meine Verkäufe"));
    EXPECT_EQ(SectionPath(store.Sections(), QString(), true), QString());
    EXPECT_EQ(SectionPath(store.Sections(), QStringLiteral("0"), true), QString());
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(sectionPath, MissingSectionYieldsItsNumberWithTheWarningOnlyWhenAsked)
{
    const int gone = add(QStringLiteral("Weg"), 0, SectionTable::SectionImage);
    ASSERT_TRUE(store.Sections().DeleteSection(gone));
    const QString number = QString::number(gone);

    // The number comes back in both calls; the last argument only decides whether the warning is
    // shown.
    EXPECT_EQ(SectionPath(store.Sections(), number, false), number);
    EXPECT_TRUE(services.messages.Empty());

    EXPECT_EQ(SectionPath(store.Sections(), number, true), number);
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    const MessageRequest& shown = services.messages.Shown().front();
    EXPECT_EQ(shown.caption, QStringLiteral("Sektion existiert nicht"));
    EXPECT_EQ(shown.icon, MessageIcon::Warning);
    EXPECT_EQ(shown.text, QStringLiteral("Die Sektion \"") + number +
                              QStringLiteral("\" existiert nicht mehr. Bitte aktualisiere die Sektions-Ansicht und "
                                             "wähle eine andere."));
}

TEST_F(sectionPath, FoldersPointingAtEachOtherStillGiveAPath)
{
    const int a = add(QStringLiteral("A"), 0);
    const int b = add(QStringLiteral("B"), a);
    // Written past the table's methods to make A and B each other's parent; the path must still
    // end and read "A > B".
    RunBeside(QStringLiteral("UPDATE Sections SET ppid = %1 WHERE id = %2").arg(b).arg(a).toUtf8().constData());
    EXPECT_EQ(SectionPath(store.Sections(), QString::number(b), false), QStringLiteral("A > B"));
}

// --- saving rows --------------------------------------------------------------------------------

using savingRows = StoreFixture;

TEST_F(savingRows, WatchingAnUnstoredHitPutsItIntoTheWatchedPlace)
{
    ResultTable hits;
    hits.Append(hit(QStringLiteral("100")));
    // Arguments: the rows to save, the target section, and whether the article is watched.
    const SaveResult result = SaveMarkedRows(articles(), hits, {0}, ReservedSection::Watched, true);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.saved, 1);
    const StoredArticle row = storedRow(articles(), 100);
    EXPECT_EQ(row.sektion, std::optional<int>(ReservedSection::Watched));
    EXPECT_TRUE(row.watched);
    // The save also updates the state in the result table, so the tab shows it without reading the
    // database again.
    EXPECT_EQ(hits.At(0).watched, ResultTable::StoredWatched);
}

TEST_F(savingRows, WatchingAStoredHitKeepsItsSection)
{
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("200")), 7, false));
    ResultTable hits;
    hits.Append(hit(QStringLiteral("200"), ResultTable::Stored));
    // An article already stored in section 7 stays there even when watched into the watched place.
    EXPECT_TRUE(SaveMarkedRows(articles(), hits, {0}, ReservedSection::Watched, true).Ok());
    const StoredArticle row = storedRow(articles(), 200);
    EXPECT_EQ(row.sektion, std::optional<int>(7));
    EXPECT_TRUE(row.watched);
    EXPECT_EQ(hits.At(0).watched, ResultTable::StoredWatched);
}

TEST_F(savingRows, WatchingFromAListOverTheDatabaseKeepsTheSection)
{
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("300")), 7, false));
    const QList<ArticleValues> rows = {RowToRecord(storedRow(articles(), 300))};
    // The overload for rows taken from the database, which holds no result-table state to update.
    EXPECT_TRUE(SaveMarkedRows(articles(), rows, ReservedSection::Watched, true).Ok());
    const StoredArticle row = storedRow(articles(), 300);
    EXPECT_EQ(row.sektion, std::optional<int>(7));
    EXPECT_TRUE(row.watched);
}

TEST_F(savingRows, SavingAStoredArticleAgainKeepsItsFirstSave)
{
    ResultTable hits;
    hits.Append(hit(QStringLiteral("400")));
    ASSERT_TRUE(SaveMarkedRows(articles(), hits, {0}, 7, false).Ok());
    const StoredArticle first = storedRow(articles(), 400);

    // The clock moves on three days, so any timestamp the second save rewrote would differ.
    services.clock.Set(QDateTime(QDate(2005, 3, 15), QTime(8, 0, 0)));
    ASSERT_TRUE(SaveMarkedRows(articles(), hits, {0}, 9, true).Ok());
    const StoredArticle again = storedRow(articles(), 400);
    EXPECT_EQ(again.firstsave, first.firstsave);
    // lastsave too stays at the first save's time, though the clock has moved on.
    EXPECT_EQ(again.lastsave, first.firstsave);
    EXPECT_EQ(again.originalend, first.originalend);
    EXPECT_EQ(again.sektion, std::optional<int>(9));
    EXPECT_EQ(hits.At(0).watched, ResultTable::StoredWatched);
}

TEST_F(savingRows, SavingIntoASectionUncheckedClearsWatched)
{
    ResultTable hits;
    hits.Append(hit(QStringLiteral("500")));
    ASSERT_TRUE(SaveMarkedRows(articles(), hits, {0}, ReservedSection::Watched, true).Ok());
    ASSERT_TRUE(storedRow(articles(), 500).watched);

    // Saving with the watch flag off clears watched and moves the article, and the row state drops
    // back to Stored.
    ASSERT_TRUE(SaveMarkedRows(articles(), hits, {0}, 7, false).Ok());
    const StoredArticle row = storedRow(articles(), 500);
    EXPECT_FALSE(row.watched);
    EXPECT_EQ(row.sektion, std::optional<int>(7));
    EXPECT_EQ(hits.At(0).watched, ResultTable::Stored);
}

TEST_F(savingRows, WithoutMarksExactlyTheCurrentRowIsSaved)
{
    ResultTable hits;
    for (const char* id : {"601", "602", "603"})
        hits.Append(hit(QString::fromLatin1(id)));
    // Without marks only the current row is saved; marks win over the current row and keep their
    // given order, and with neither the list is empty.
    const QList<int> rows = RowsToSave({}, 1);
    EXPECT_EQ(rows, QList<int>{1});
    ASSERT_TRUE(SaveMarkedRows(articles(), hits, rows, ReservedSection::MySales, false).Ok());
    EXPECT_EQ(articles().CountRows(ArticleQuery::AllArticles()), std::optional<qint64>(1));
    EXPECT_EQ(storedRow(articles(), 602).sektion, std::optional<int>(ReservedSection::MySales));
    // Rows that were not saved keep their state.
    EXPECT_EQ(hits.At(0).watched, ResultTable::NotStored);
    EXPECT_EQ(hits.At(1).watched, ResultTable::Stored);
    EXPECT_EQ(hits.At(2).watched, ResultTable::NotStored);

    EXPECT_EQ(RowsToSave({2, 0}, 1), (QList<int>{2, 0}));
    EXPECT_TRUE(RowsToSave({}, -1).isEmpty());
}

TEST_F(savingRows, AFailureEndsTheSaveAndKeepsWhatWasSavedBefore)
{
    ResultTable hits;
    hits.Append(hit(QStringLiteral("701")));
    ResultTable::Row broken = hit(QStringLiteral("702"));
    // An end time that cannot be read makes this row's save fail.
    broken.endtime = QStringLiteral("kein Datum");
    hits.Append(broken);
    hits.Append(hit(QStringLiteral("703")));

    const SaveResult result = SaveMarkedRows(articles(), hits, {0, 1, 2}, 7, false);
    EXPECT_FALSE(result.Ok());
    // The save stops at the failing row: 701 stays stored and counted, 703 is never tried.
    EXPECT_EQ(result.saved, 1);
    EXPECT_TRUE(articles().Article(701).has_value());
    EXPECT_FALSE(articles().Article(702).has_value());
    EXPECT_FALSE(articles().Article(703).has_value());
    EXPECT_EQ(hits.At(0).watched, ResultTable::Stored);
    EXPECT_EQ(hits.At(1).watched, ResultTable::NotStored);
    EXPECT_EQ(hits.At(2).watched, ResultTable::NotStored);
}

TEST_F(savingRows, TextsWithQuotesAndLineBreaksArriveUnchangedAndRecordsStopAt255)
{
    ResultTable hits;
    ResultTable::Row row = hit(QStringLiteral("800"));
    // Apostrophe, quotes and line break must reach the database unchanged.
    row.title = QStringLiteral("Peter's \"beste\"\nLampe");
    // 300 characters, cut to 255 in the record.
    row.subtitle = QString(300, QLatin1Char('x'));
    hits.Append(row);
    const ArticleValues record = RowToRecord(hits, 0);
    EXPECT_EQ(record.title, row.title);
    EXPECT_EQ(record.subtitle.size(), 255);
    EXPECT_EQ(record.curprice, QStringLiteral("12,5"));

    ASSERT_TRUE(SaveMarkedRows(articles(), hits, {0}, 7, false).Ok());
    // The title as read back matches the title in the row.
    EXPECT_EQ(storedRow(articles(), 800).title, row.title);
}
