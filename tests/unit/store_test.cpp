// The article database: opening it, the statements on it, saving and refreshing articles.
#include "storefixture.h"

#include "cp1252.h"
#include "resulttable.h"
#include "storeformats.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace {

using Ids = QList<qint64>;

// Wraps ArticleTable::Ids for the tests. A failed statement is a non-fatal gtest failure that
// shows LastError, and the test gets an empty list back instead of a throw from value(), so it
// goes on and fails on its comparison.
Ids idsOf(ArticleTable& table, const ArticleQuery& query)
{
    const std::optional<Ids> ids = table.Ids(query);
    EXPECT_TRUE(ids.has_value()) << table.LastError().toStdString();
    return ids.value_or(Ids());
}

// Same pattern for one article. If the row is missing, the test records the id and the error and
// gets a default StoredArticle, so the field checks after it fail visibly instead of crashing.
StoredArticle storedRow(ArticleTable& table, qint64 id)
{
    const std::optional<StoredArticle> row = table.Article(id);
    EXPECT_TRUE(row.has_value()) << "article " << id << " not stored: " << table.LastError().toStdString();
    return row.value_or(StoredArticle());
}

// For statements without an order of their own.
Ids sorted(Ids ids)
{
    // Sorting ascending makes the comparison independent of whatever order the database hands
    // back.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Expected prices come from the same parser and the current decimal separator, so they never
// depend on hand-scaled numbers. Unreadable text gives an empty optional.
std::optional<qint64> amount(const char* text)
{
    return Amount::Parse(QString::fromUtf8(text));
}

// Suite names start with "store" so that `ctest -R store` picks them out.
using storeDatabase = StoreFixture;
using storeSaving = StoreFixture;

// --- the database file ----------------------------------------------------------------------------

TEST(storeDatabaseFile, BuiltDatabaseIsPrivateToItsOwnerAndOpens)
{
    // The built database in the program directory must have no group or other permission bits. The
    // owner's bits are masked out, so they may be anything.
    const QFileInfo built(StoreDatabase::PathIn(TempProgramDir::DistDir()));
    ASSERT_TRUE(built.exists()) << "the build creates db.sqlite in the program directory";
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(built.permissions() & others, QFile::Permissions());

    // Open is tried on a temporary program directory that holds the database file, not on the
    // built directory itself.
    TempProgramDir copy({StoreDatabase::FileName()});
    StoreDatabase db;
    EXPECT_EQ(db.Open(copy.Path()), StoreDatabase::OpenResult::Opened) << db.LastError().toStdString();
}

TEST(storeDatabaseFile, MissingDatabaseIsReportedAndNotCreated)
{
    // An empty directory must give Missing rather than Failed. Open must not leave a new file
    // behind, and the error text must name the full path it looked for.
    TempProgramDir dir;
    StoreDatabase db;
    EXPECT_EQ(db.Open(dir.Path()), StoreDatabase::OpenResult::Missing);
    EXPECT_FALSE(QFileInfo::exists(dir.File(StoreDatabase::FileName())));
    EXPECT_TRUE(db.LastError().contains(dir.File(StoreDatabase::FileName())));
}

TEST(storeDatabaseFile, FileWithoutTheArticleTablesIsRefused)
{
    // Two contents are tried: bytes that are not SQLite at all, and a zero-length file. SQLite
    // opens a zero-length file as an empty database, so that case is refused only if Open checks
    // that the article tables are there. Each case must end as Failed, with an error text and the
    // database closed.
    for (const QByteArray& content : {QByteArray("kein SQLite"), QByteArray()}) {
        TempProgramDir dir;
        ASSERT_TRUE(dir.Write(StoreDatabase::FileName(), content));
        StoreDatabase db;
        EXPECT_EQ(db.Open(dir.Path()), StoreDatabase::OpenResult::Failed);
        EXPECT_FALSE(db.LastError().isEmpty());
        EXPECT_FALSE(db.IsOpen());
    }
}

TEST_F(storeDatabase, RejectedStatementIsAnErrorNotAnEmptyResult)
{
    // The table first exists and holds a row, then RunBeside drops it behind the store's back.
    // Every later call must report failure as an empty optional with LastError set, never as a
    // zero count or an empty list. The count's error must contain "abgelehnt".
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("1")), 1, false));
    RunBeside("DROP TABLE Articles");

    EXPECT_FALSE(articles().CountExpiredIncomplete().has_value());
    EXPECT_TRUE(articles().LastError().contains(QStringLiteral("abgelehnt"))) << articles().LastError().toStdString();
    EXPECT_FALSE(articles().StoreArticle(SampleArticle(QStringLiteral("2")), 1, false).has_value());
    EXPECT_FALSE(articles().Rows(ArticleQuery::SectionView(1)).has_value());
    EXPECT_FALSE(articles().LastError().isEmpty());
}

// --- the catalogue of statements ---------------------------------------------------------------------

TEST_F(storeDatabase, TenDigitArticleNumberAboveInt32IsStoredFoundAndShownUnchanged)
{
    // 9876543210 is above 2147483647, so any 32-bit step would change it. Storing, lookup, both
    // section views, the note and the search-hit marks are all checked with it. The first save of
    // an id returns false, and the saving tests show that a re-save returns true.
    const qint64 number = 9876543210;
    ASSERT_EQ(articles().StoreArticle(SampleArticle(QStringLiteral("9876543210")), 7, true), std::optional(false));

    const StoredArticle row = storedRow(articles(), number);
    EXPECT_EQ(row.id, number);
    EXPECT_EQ(row.Values().id, QStringLiteral("9876543210"));
    EXPECT_EQ(idsOf(articles(), ArticleQuery::SectionView(7)), Ids{number});
    EXPECT_EQ(idsOf(articles(), ArticleQuery::SectionView(ReservedSection::Watched)), Ids{number});
    // An article without a note reads back as an empty string, not as an empty optional; an empty
    // optional is kept for a failed read.
    EXPECT_EQ(articles().Note(number), std::optional(QString()));

    // A search hit with that number is recognised as stored and watched.
    const std::optional<QHash<qint64, bool>> marks = articles().StoredMarks();
    // StoredMarks maps each stored id to a flag. ApplyStoredMarks must turn the hit's text id into
    // the same 64-bit key for the hit to become StoredWatched.
    ASSERT_TRUE(marks);
    ResultTable hits;
    TResultRow hit;
    hit.id = "9876543210";
    hits.AppendRow(hit);
    hits.ApplyStoredMarks(*marks);
    EXPECT_EQ(hits.At(0).watched, ResultTable::StoredWatched);
    // The id text of the row must also come back unchanged, with no round trip through a narrower
    // integer.
    EXPECT_EQ(hits.RowValues(0).id, QStringLiteral("9876543210"));
}

TEST_F(storeDatabase, WatchedAndIncompleteSelectExactlyTheirRows)
{
    // One article as stored: id, section, watched flag and end time text in dd.MM.yyyy HH:mm:ss.
    struct Stored
    {
        qint64 id;
        int section;
        bool watched;
        const char* end;
    };
    // Now is 12.03.2005 18:30:00.
    const Stored rows[] = {
        {1, 7, true, "01.03.2005 10:00:00"},  // ended, watched
        {2, 7, false, "02.03.2005 10:00:00"}, // ended
        {3, 8, true, "20.03.2005 10:00:00"},  // running, watched
        {4, 8, false, "03.03.2005 10:00:00"}, // ended, refreshed after its end below
        {5, 9, true, "12.03.2005 18:29:59"},  // ended a second ago, watched
    };
    for (const Stored& r : rows) {
        ArticleValues v = SampleArticle(QString::number(r.id));
        v.endtime = QString::fromLatin1(r.end);
        ASSERT_TRUE(articles().StoreArticle(v, r.section, r.watched));
    }
    // Article 4 ended on 03.03, and this refresh reports that same past end. A refresh after the
    // end makes the row final (allcurrent), so article 4 must drop out of every incomplete list
    // and count below, even though it has ended.
    ArticleValues refreshed = SampleArticle(QStringLiteral("4"));
    refreshed.endtime = QStringLiteral("03.03.2005 10:00:00");
    ASSERT_TRUE(articles().MergeRefreshedArticle(4, refreshed));

    // The watched view has an order of its own, by end time: 1 (01.03), 5 (12.03 18:29:59), 3
    // (20.03).
    EXPECT_EQ(idsOf(articles(), ArticleQuery::SectionView(ReservedSection::Watched)), (Ids{1, 5, 3}));
    EXPECT_EQ(sorted(idsOf(articles(), ArticleQuery::SectionArticles(ReservedSection::Watched))), (Ids{1, 3, 5}));
    // Incomplete means ended and not final. That gives 1, 2 and 5; article 3 is still running and
    // article 4 is final.
    EXPECT_EQ(sorted(idsOf(articles(), ArticleQuery::IncompleteArticles())), (Ids{1, 2, 5}));
    EXPECT_EQ(sorted(idsOf(articles(), ArticleQuery::IncompleteArticles(ReservedSection::Watched))), (Ids{1, 5}));
    // Restricted to section 7, the incomplete list keeps 1 and 2 and loses article 5 from section
    // 9.
    EXPECT_EQ(sorted(idsOf(articles(), ArticleQuery::IncompleteArticles(7))), (Ids{1, 2}));
    // The count matches the incomplete list above: articles 1, 2 and 5.
    EXPECT_EQ(articles().CountExpiredIncomplete(), std::optional<qint64>(3));
    // Among the watched articles 1, 3 and 5, only 3 ends after now.
    EXPECT_EQ(idsOf(articles(), ArticleQuery::WatchedNotEnded()), Ids{3});

    // The count follows the clock.
    services.clock.Set(QDateTime(QDate(2005, 3, 20), QTime(10, 0, 0)));
    EXPECT_EQ(articles().CountExpiredIncomplete(), std::optional<qint64>(3)); // ends now: not yet ended
    // One second past article 3's end it counts as ended, so "ended" is a strict end < now: 1, 2,
    // 3 and 5 make 4.
    services.clock.Set(QDateTime(QDate(2005, 3, 20), QTime(10, 0, 1)));
    EXPECT_EQ(articles().CountExpiredIncomplete(), std::optional<qint64>(4));
}

TEST_F(storeDatabase, DeletedSectionKeepsItsArticlesCountedAndFound)
{
    SectionTable& sections = store.Sections();
    // A fresh section to put two already-ended articles into.
    const std::optional<int> old = sections.AddSection(QStringLiteral("Alt"), 0, QString(), SectionTable::SectionImage);
    ASSERT_TRUE(old);
    for (const char* id : {"11", "12"}) {
        ArticleValues v = SampleArticle(QString::fromLatin1(id));
        v.endtime = QStringLiteral("01.03.2005 10:00:00");
        ASSERT_TRUE(articles().StoreArticle(v, *old, false));
    }
    // Deleting the section leaves its articles holding the old section number. The counts, the
    // whole-table count and the search below must still reach them.
    ASSERT_TRUE(sections.DeleteSection(*old));
    EXPECT_FALSE(sections.Section(*old).has_value());

    EXPECT_EQ(articles().CountInSection(*old), std::optional<qint64>(2));
    EXPECT_EQ(articles().CountExpiredIncomplete(), std::optional<qint64>(2));
    EXPECT_EQ(articles().CountRows(ArticleQuery::AllArticles()), std::optional<qint64>(2));
    ArticleSearch search;
    search.text = QStringLiteral("lampe");
    // The search text matches the sample article's title "Lampe aus Messing" regardless of case,
    // so both orphans are found.
    EXPECT_EQ(sorted(idsOf(articles(), *ArticleQuery::DatabaseSearch(search))), (Ids{11, 12}));

    // A new section never takes the old number, so the orphans do not turn up in it.
    const std::optional<int> next =
        sections.AddSection(QStringLiteral("Neu"), 0, QString(), SectionTable::SectionImage);
    ASSERT_TRUE(next);
    // A reused number would make the orphans show up in the new section's view, so the new section
    // must get a different number and an empty view.
    EXPECT_NE(*next, *old);
    EXPECT_TRUE(idsOf(articles(), ArticleQuery::SectionView(*next)).isEmpty());
}

TEST_F(storeDatabase, HostileTextsGoThroughEveryTextFieldUnchanged)
{
    // Each text must pass unchanged through every text column and be found by search as a literal.
    // The texts include quotes, the LIKE wildcards % and _, a statement fragment, a comment
    // marker, umlauts and the euro sign, CR LF, backslashes and 300 characters.
    const QString texts[] = {
        QStringLiteral("O'Brien's \"Lampe\""),
        QStringLiteral("100% sicher"),
        QStringLiteral("a_b"),
        QStringLiteral("x'); DROP TABLE Articles; --"),
        QStringLiteral("-- kein Kommentar"),
        QStringLiteral("Größe ÄÖÜ äöü ß €"),
        QStringLiteral("Zeile 1\r\nZeile 2"),
        QStringLiteral("C:\\Pfad\\"),
        QString(300, QLatin1Char('x')),
    };
    // Decoys a wildcard reading of "%" or "_" would find.
    ASSERT_TRUE(articles().StoreArticle(
        [] {
            // "a_b" read as a pattern would match "aXb", and "100% sicher" would match "100
            // Prozent sicher". Each search below must therefore return only the text's own id,
            // never 900.
            ArticleValues v = SampleArticle(QStringLiteral("900"));
            v.title = QStringLiteral("aXb 100 Prozent sicher");
            return v;
        }(),
        1, false));

    // Ids start at 101 because of the increment before use, so they stay clear of the decoy's 900.
    qint64 id = 100;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        ++id;
        ArticleValues v = SampleArticle(QString::number(id));
        // One text fills title, subtitle, seller and highest bidder, and it is the note as well.
        v.title = v.subtitle = v.seller = v.highestbidder = text;
        ASSERT_TRUE(articles().StoreArticle(v, 1, false)) << articles().LastError().toStdString();
        ASSERT_TRUE(articles().SetNote(id, text));
        const StoredArticle row = storedRow(articles(), id);
        EXPECT_EQ(row.title, text);
        EXPECT_EQ(row.subtitle, text);
        EXPECT_EQ(row.seller, text);
        EXPECT_EQ(row.highestbidder, text);
        EXPECT_EQ(row.snote, text);
        EXPECT_EQ(articles().Note(id), std::optional(text));

        ArticleSearch byText;
        byText.text = text;
        // Exactly one id must come back. Earlier texts, the decoy and the sample's own title must
        // not match.
        EXPECT_EQ(idsOf(articles(), *ArticleQuery::DatabaseSearch(byText)), Ids{id});
        ArticleSearch bySeller;
        bySeller.seller = text;
        EXPECT_EQ(idsOf(articles(), *ArticleQuery::DatabaseSearch(bySeller)), Ids{id});

        SectionTable& sections = store.Sections();
        // The text is used as both the name and the note of a new section. Renaming and a new note
        // with the doubled text then check the update path too.
        const std::optional<int> section = sections.AddSection(text, 0, text, SectionTable::FolderImage);
        ASSERT_TRUE(section);
        EXPECT_EQ(sections.Section(*section).value_or(SectionRow()).name, text);
        EXPECT_EQ(sections.Note(*section), std::optional(text));
        ASSERT_TRUE(sections.RenameSection(*section, text + text));
        ASSERT_TRUE(sections.SetNote(*section, text + text));
        EXPECT_EQ(sections.Section(*section).value_or(SectionRow()).name, text + text);
        EXPECT_EQ(sections.Note(*section), std::optional(text + text));

        // The category is inserted and updated under the article's id as its number, with the text
        // as its name.
        ASSERT_TRUE(store.Categories().Insert(id, text, 0, id));
        EXPECT_EQ(store.Categories().Category(id).value_or(CategoryRow()).name, text);
        ASSERT_TRUE(store.Categories().Update(id, text + text, 0, id));
        EXPECT_EQ(store.Categories().Category(id).value_or(CategoryRow()).name, text + text);

        // The site module's texts arrive as Windows-1252 bytes.
        ResultTable hits;
        TResultRow hit;
        hit.id = std::to_string(id);
        // Result rows carry Windows-1252 bytes in std::string. ResultTable must decode title and
        // subtitle back into the same QString for each test text.
        hit.title = hit.subtitle = ToWin1252(text);
        hits.AppendRow(hit);
        EXPECT_EQ(hits.At(0).title, text);
        EXPECT_EQ(hits.RowValues(0).subtitle, text);
    }
}

TEST_F(storeDatabase, SearchIgnoresLetterCaseOfUmlautsToo)
{
    // SQLite's built-in case folding covers only ASCII letters. These cases show the search folds
    // Ä, Ü and ü as well.
    ArticleValues lamp = SampleArticle(QStringLiteral("1"));
    lamp.title = QStringLiteral("Lampe");
    ArticleValues anger = SampleArticle(QStringLiteral("2"));
    anger.title = QStringLiteral("ÄRGER im Büro");
    anger.seller = QStringLiteral("MÜLLER");
    ASSERT_TRUE(articles().StoreArticle(lamp, 1, false));
    ASSERT_TRUE(articles().StoreArticle(anger, 1, false));

    struct Case
    {
        const char* text;
        const char* seller;
        Ids expected;
    };
    // Cases by text and by seller. The seller is matched whole and without regard to case, but an
    // umlaut is not equal to its plain letter, so "muller" finds nothing.
    const Case cases[] = {
        {"lampe", "", {1}}, {"ärger im bÜro", "", {2}}, {"", "müller", {2}},
        {"", "muller", {}}, {"", "MÜLLE", {}}, // the seller is compared whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.seller);
        ArticleSearch search;
        search.text = QString::fromUtf8(c.text);
        search.seller = QString::fromUtf8(c.seller);
        EXPECT_EQ(idsOf(articles(), *ArticleQuery::DatabaseSearch(search)), c.expected);
    }
}

// Four stored articles and the database search over them; results by end time.
class DatabaseSearchTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must run first, then four articles are stored. Any article with a
        // different end time changes the "by end time" orders that the cases expect.
        StoreFixture::SetUp();
        // Article 1: current price only (kind 1), category 100, region 5, a picture, ends 07.03 at
        // noon, section 7, and the only note.
        ArticleValues a = SampleArticle(QStringLiteral("1"));
        a.title = QStringLiteral("Lampe rot");
        a.curprice = QStringLiteral("10,00");
        a.category1 = QStringLiteral("100");
        a.region = QStringLiteral("5");
        a.endtime = QStringLiteral("07.03.2005 12:00:00");
        // Article 2: both prices (kind 3), categories 300 and 100, seller grete, region 3, ends
        // 08.03 at midnight, section 8, watched.
        ArticleValues b = SampleArticle(QStringLiteral("2"));
        b.title = QStringLiteral("Lampe blau");
        b.curprice = QStringLiteral("20,50");
        b.buynowprice = QStringLiteral("30,00");
        b.category1 = QStringLiteral("300");
        b.category2 = QStringLiteral("100");
        b.seller = QStringLiteral("grete");
        b.region = QStringLiteral("3");
        b.image = false;
        b.endtime = QStringLiteral("08.03.2005 00:00:00");
        // Article 3: buy-now price only (kind 2), private, ends 06.03 23:59:59, section 7.
        ArticleValues c = SampleArticle(QStringLiteral("3"));
        c.title = QStringLiteral("Tisch");
        c.curprice.clear();
        c.buynowprice = QStringLiteral("15,00");
        c.category1 = QStringLiteral("200");
        c.region = QStringLiteral("2");
        c.highestbidder = ArticleMarkers::PrivateAuction();
        c.image = false;
        c.endtime = QStringLiteral("06.03.2005 23:59:59");
        // Article 4: no prices and a power-auction bidder (kind 4), no region, ends 07.03
        // 23:59:59, in MySales. Articles 1, 3 and 4 keep the sample seller hans.
        ArticleValues d = SampleArticle(QStringLiteral("4"));
        d.title = QStringLiteral("Lampe grün");
        d.subtitle = QStringLiteral("Messing");
        d.curprice.clear();
        d.region.clear();
        d.highestbidder = ArticleMarkers::PowerAuction();
        d.image = false;
        d.endtime = QStringLiteral("07.03.2005 23:59:59");
        ASSERT_TRUE(articles().StoreArticle(a, 7, false));
        ASSERT_TRUE(articles().StoreArticle(b, 8, true));
        ASSERT_TRUE(articles().StoreArticle(c, 7, false));
        ASSERT_TRUE(articles().StoreArticle(d, ReservedSection::MySales, false));
        ASSERT_TRUE(articles().SetNote(1, QStringLiteral("Geschenk für Oma")));
    }
};

using storeSearch = DatabaseSearchTest;

TEST_F(storeSearch, EachCriterionNarrowsTheList)
{
    using Relation = ArticleSearch::EndRelation;
    // The day and time that the end-date cases compare against.
    const QDate day(2005, 3, 7);
    const QTime noon(12, 0, 0);
    struct Case
    {
        const char* name;
        std::function<void(ArticleSearch&)> set;
        Ids expected;
    };
    // Each case sets a few criteria on a default search and lists the expected ids in end-time
    // order: 3, 1, 4, 2.
    const Case cases[] = {
        {"nothing", [](ArticleSearch&) {}, {3, 1, 4, 2}},
        {"title", [](ArticleSearch& s) { s.text = QStringLiteral("lampe"); }, {1, 4, 2}},
        {"subtitle", [](ArticleSearch& s) { s.text = QStringLiteral("messing"); }, {4}},
        {"note",
         [](ArticleSearch& s) {
             // The note is searched only with inNote set; "oma" appears only in article 1's note.
             s.text = QStringLiteral("oma");
             s.inNote = true;
         },
         {1}},
        {"category", [](ArticleSearch& s) { s.category = QStringLiteral("100"); }, {1, 2}},
        {"price range",
         [](ArticleSearch& s) {
             // The bounds are inclusive: 10,00 and 20,50 both match. Article 3's buy-now price of
             // 15,00 lies in the range but is not returned, so only the current price counts, and
             // rows without one drop out.
             s.minPrice = QStringLiteral("10");
             s.maxPrice = QStringLiteral("20,5");
         },
         {1, 2}},
        {"highest price", [](ArticleSearch& s) { s.maxPrice = QStringLiteral("20,49"); }, {1}},
        {"lowest price", [](ArticleSearch& s) { s.minPrice = QStringLiteral("10,01"); }, {2}},
        {"seller", [](ArticleSearch& s) { s.seller = QStringLiteral("HANS"); }, {3, 1, 4}},
        {"region", [](ArticleSearch& s) { s.regionIndex = 4; }, {1}},
        {"all regions", [](ArticleSearch& s) { s.regionIndex = 0; }, {3, 1, 4, 2}},
        {"buy-now kind",
         [](ArticleSearch& s) {
             // The four flags match kinds 1 to 4 in order, so index 1 selects buy-now only and
             // picks article 3.
             s.kinds = {false, true, false, false};
         },
         {3}},
        {"auction or both",
         [](ArticleSearch& s) {
             // Kinds 1 and 3 select articles 1 and 2.
             s.kinds = {true, false, true, false};
         },
         {1, 2}},
        {"power auction",
         [](ArticleSearch& s) {
             s.kinds = {false, false, false, true};
         },
         {4}},
        {"watched",
         [](ArticleSearch& s) {
             // A section counts only with sectionOnly set. The "section unchecked" case shows that
             // section 7 alone leaves all four articles.
             s.sectionOnly = true;
             s.section = ReservedSection::Watched;
         },
         {2}},
        {"section",
         [](ArticleSearch& s) {
             s.sectionOnly = true;
             // Section 7 holds articles 3 and 1, in end-time order.
             s.section = 7;
         },
         {3, 1}},
        {"my sales",
         [](ArticleSearch& s) {
             s.sectionOnly = true;
             // MySales is stored like any section number, so article 4 matches it.
             s.section = ReservedSection::MySales;
         },
         {4}},
        {"section unchecked", [](ArticleSearch& s) { s.section = 7; }, {3, 1, 4, 2}},
        {"picture", [](ArticleSearch& s) { s.withImage = true; }, {1}},
        {"private", [](ArticleSearch& s) { s.onlyPrivate = true; }, {3}},
        {"on the day",
         [&](ArticleSearch& s) {
             // "On the day" covers the whole day: article 1 at 12:00 and article 4 at 23:59:59.
             // Article 2 at 08.03 00:00 is already the next day.
             s.endRelation = Relation::On;
             s.endDate = day;
         },
         {1, 4}},
        {"at the moment",
         [&](ArticleSearch& s) {
             s.endRelation = Relation::On;
             s.endDate = day;
             // With a time, "on" means that exact second, so only article 1 at 12:00:00 matches.
             s.endTime = noon;
         },
         {1}},
        {"before the day",
         [&](ArticleSearch& s) {
             s.endRelation = Relation::Before;
             // "Before the day" means before its midnight. Article 3 at 06.03 23:59:59 matches;
             // article 1, ending that day, does not.
             s.endDate = day;
         },
         {3}},
        {"after the day",
         [&](ArticleSearch& s) {
             s.endRelation = Relation::After;
             // "After the day" starts at the next midnight, so article 2, ending at 08.03
             // 00:00:00, matches.
             s.endDate = day;
         },
         {2}},
        {"before the moment",
         [&](ArticleSearch& s) {
             s.endRelation = Relation::Before;
             s.endDate = day;
             // The comparison is strict: article 1, ending exactly at noon, is not before the
             // moment.
             s.endTime = noon;
         },
         {3}},
        {"after the moment",
         [&](ArticleSearch& s) {
             s.endRelation = Relation::After;
             s.endDate = day;
             // Articles 4 and 2 end after noon; article 1, ending exactly at noon, is left out.
             s.endTime = noon;
         },
         {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArticleSearch search;
        c.set(search);
        QString error;
        // The error text is asked for, so a rejected case shows why in the failure message.
        const std::optional<ArticleQuery> query = ArticleQuery::DatabaseSearch(search, &error);
        ASSERT_TRUE(query) << error.toStdString();
        EXPECT_EQ(idsOf(articles(), *query), c.expected);
    }
}

TEST_F(storeSearch, TextWithQuotesAndWildcardsIsFoundAsTyped)
{
    ArticleValues quoted = SampleArticle(QStringLiteral("5"));
    quoted.title = QStringLiteral("Peter's Uhr 100%");
    // The apostrophe and the percent sign must match literally, in any letter case.
    ASSERT_TRUE(articles().StoreArticle(quoted, 7, false));
    for (const char16_t* text : {u"Peter's", u"peter's uhr", u"100%"}) {
        ArticleSearch search;
        search.text = QString::fromUtf16(text);
        const std::optional<ArticleQuery> query = ArticleQuery::DatabaseSearch(search);
        ASSERT_TRUE(query);
        EXPECT_EQ(idsOf(articles(), *query), Ids{5});
    }
    ArticleSearch wildcard;
    wildcard.text = QStringLiteral("_"); // no wildcard: no title holds an underscore
    EXPECT_TRUE(idsOf(articles(), *ArticleQuery::DatabaseSearch(wildcard)).isEmpty());
}

TEST_F(storeSearch, UnreadableCriterionIsAnErrorNotAnEmptyList)
{
    // A price that is not a number, a category that is not a whole number, and no kind selected at
    // all. Each must make DatabaseSearch return no query with an error text, so that a caller
    // never shows an empty result for a search that could not be run.
    const std::function<void(ArticleSearch&)> cases[] = {
        [](ArticleSearch& s) { s.minPrice = QStringLiteral("zehn"); },
        [](ArticleSearch& s) { s.category = QStringLiteral("12; DROP TABLE Articles"); },
        [](ArticleSearch& s) {
            s.kinds = {false, false, false, false};
        },
    };
    for (const auto& set : cases) {
        ArticleSearch search;
        set(search);
        QString error;
        EXPECT_FALSE(ArticleQuery::DatabaseSearch(search, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(storeSearch, SortOrderTakesKnownColumnsOnly)
{
    // Section 7 by end time: 3 (06.03), then 1 (07.03).
    ArticleQuery view = ArticleQuery::SectionView(7);
    EXPECT_EQ(idsOf(articles(), view), (Ids{3, 1}));
    // Sorted by title, "Lampe rot" comes before "Tisch".
    EXPECT_TRUE(view.SetOrder(u"title"));
    EXPECT_EQ(idsOf(articles(), view), (Ids{1, 3}));
    // Blanks around names and commas are removed, and OrderText gives back the normalised form.
    EXPECT_TRUE(view.SetOrder(u" curprice , id DESC "));
    EXPECT_EQ(view.OrderText(), QStringLiteral("curprice, id DESC"));
    EXPECT_EQ(idsOf(articles(), view), (Ids{3, 1})); // no price sorts first

    // Each of these texts is refused, and each refusal leaves the last accepted order as it was.
    for (const char16_t* bad :
         {u"title; DROP TABLE Articles", u"(SELECT 1)", u"title DESC, bogus", u"title backwards"}) {
        EXPECT_FALSE(view.SetOrder(bad));
        EXPECT_EQ(view.OrderText(), QStringLiteral("curprice, id DESC"));
    }
    // "DESC" with no column is accepted and clears the order. The view then has no defined order,
    // so only the number of rows is checked.
    EXPECT_TRUE(view.SetOrder(u"DESC"));
    EXPECT_TRUE(view.OrderText().isEmpty());
    EXPECT_EQ(idsOf(articles(), view).size(), 2);
}

TEST_F(storeDatabase, TextColumnsSortWithoutRegardToCaseAndUmlauts)
{
    // The expected title order is apfel, Äpfel, birne, Zange: Ä sorts with A, and capitals sort
    // with their lower-case letters.
    const char* titles[] = {"Zange", "birne", "Äpfel", "apfel"};
    qint64 id = 0;
    for (const char* title : titles) {
        ArticleValues v = SampleArticle(QString::number(++id));
        v.title = QString::fromUtf8(title);
        ASSERT_TRUE(articles().StoreArticle(v, 1, false));
    }
    ArticleQuery view = ArticleQuery::SectionView(1);
    ASSERT_TRUE(view.SetOrder(u"title"));
    EXPECT_EQ(idsOf(articles(), view), (Ids{4, 3, 2, 1}));
}

TEST_F(storeDatabase, ListReadInsideTheSameListReadDoesNotRestartIt)
{
    for (const char* id : {"1", "2", "3"})
        ASSERT_TRUE(articles().StoreArticle(SampleArticle(QString::fromLatin1(id)), 1, false));
    const ArticleQuery section = ArticleQuery::SectionArticles(1);
    int visited = 0;
    // ForEachRow calls the callback once per row while the callback returns true. The inner Ids
    // call on the same query must see all three rows and must not reset the outer walk. A restart
    // would push visited past 3, and the limit of 10 stops it from looping forever.
    ASSERT_TRUE(articles().ForEachRow(section, [&](const StoredArticle&) {
        ++visited;
        EXPECT_EQ(articles().Ids(section).value_or(Ids()).size(), 3);
        return visited < 10;
    }));
    EXPECT_EQ(visited, 3);
}

// --- saving ------------------------------------------------------------------------------------------

TEST_F(storeSaving, SavingTwiceKeepsFirstSaveAndOriginalEnd)
{
    // The clock starts at 12.03.2005 18:30:00, so this first save returns false (new row).
    ArticleValues v = SampleArticle(QStringLiteral("42"));
    EXPECT_EQ(articles().StoreArticle(v, 7, false), std::optional(false));

    // Later clock, new end and new title: the second save returns true (existing row).
    services.clock.Set(QDateTime(QDate(2005, 3, 14), QTime(9, 0, 0)));
    v.endtime = QStringLiteral("21.03.2005 20:00:00");
    v.title = QStringLiteral("Lampe (neu)");
    EXPECT_EQ(articles().StoreArticle(v, 7, false), std::optional(true));

    const StoredArticle row = storedRow(articles(), 42);
    // Stored times are in yyyy-MM-dd HH:mm:ss form. The second save leaves firstsave alone, and
    // lastsave still equals it.
    EXPECT_EQ(row.firstsave, QStringLiteral("2005-03-12 18:30:00"));
    EXPECT_EQ(row.lastsave, row.firstsave);
    // The original end stays at the first save's end, while endtime takes the new one.
    EXPECT_EQ(row.originalend, QStringLiteral("2005-03-20 18:00:00"));
    EXPECT_EQ(row.endtime, QStringLiteral("2005-03-21 20:00:00"));
    EXPECT_EQ(row.title, QStringLiteral("Lampe (neu)"));
    EXPECT_EQ(articles().CountRows(ArticleQuery::AllArticles()), std::optional<qint64>(1));
}

TEST_F(storeSaving, PricesLoseTheirThousandsPointsAndStayExact)
{
    // Amounts are stored as whole numbers of ten-thousandths: 1.234,50 loses its point to become
    // 1234,50, which is stored as 12345000. 0,0001 is stored as 1, the smallest unit.
    ArticleValues v = SampleArticle(QStringLiteral("1"));
    v.curprice = QStringLiteral("1.234,50");
    v.buynowprice = QStringLiteral("1.000");
    v.startprice = QStringLiteral("0,0001");
    ASSERT_TRUE(articles().StoreArticle(v, 1, false));
    StoredArticle row = storedRow(articles(), 1);
    EXPECT_EQ(row.curprice, amount("1234,50"));
    EXPECT_EQ(row.curprice, std::optional<qint64>(12345000));
    EXPECT_EQ(row.buynowprice, amount("1000"));
    EXPECT_EQ(row.startprice, std::optional<qint64>(1));
    // Values() formats the stored amount without trailing zeros: 12345000 comes back as "1234,5".
    EXPECT_EQ(row.Values().curprice, QStringLiteral("1234,5"));
}

TEST_F(storeSaving, WithThePointAsDecimalSeparatorPricesKeepIt)
{
    struct Restore
    {
        // The destructor puts the comma back even when an ASSERT returns early, so later tests
        // keep the comma.
        ~Restore() { Amount::SetDecimalSeparator(QLatin1Char(',')); }
    } restore;
    Amount::SetDecimalSeparator(QLatin1Char('.'));
    ArticleValues v = SampleArticle(QStringLiteral("1"));
    // With '.' as the separator, a point is the decimal mark and never a thousands point: 12.50 is
    // stored as 125000 and 1000 as 10000000.
    v.curprice = QStringLiteral("12.50");
    v.buynowprice = QStringLiteral("1000");
    v.startprice = QStringLiteral("0.0001");
    ASSERT_TRUE(articles().StoreArticle(v, 1, false));
    StoredArticle row = storedRow(articles(), 1);
    EXPECT_EQ(row.curprice, std::optional<qint64>(125000));
    EXPECT_EQ(row.buynowprice, std::optional<qint64>(10000000));
    EXPECT_EQ(row.startprice, std::optional<qint64>(1));
}

TEST_F(storeSaving, BidTextsWithoutACountAreStoredAsZero)
{
    // An empty text, "-" and the earlier-buyers marker are saved as 0 bids. On refresh, the same
    // marker gives no count at all.
    const std::pair<QString, qint64> cases[] = {
        {QString(), 0}, {QStringLiteral("-"), 0}, {ArticleMarkers::EarlierBuyers(), 0}, {QStringLiteral("7"), 7}};
    qint64 id = 0;
    for (const auto& [text, bids] : cases) {
        ArticleValues v = SampleArticle(QString::number(++id));
        v.curbids = text;
        ASSERT_TRUE(articles().StoreArticle(v, 1, false)) << text.toStdString();
        EXPECT_EQ(storedRow(articles(), id).curbids, std::optional(bids)) << text.toStdString();
    }
}

TEST_F(storeSaving, KindOfArticleFollowsThePrices)
{
    struct Case
    {
        const char* curprice;
        const char* buynow;
        QString bidder;
        int type;
    };
    // The kind comes from the texts given: 1 for a current price only, 2 for buy-now only, 3 for
    // both, and 4 for no prices with a power-auction bidder. No prices with any other bidder gives
    // 1, and a current price wins over the power-auction marker.
    const Case cases[] = {
        {"5,00", "", QStringLiteral("grete"), 1},     {"", "9,00", QStringLiteral("grete"), 2},
        {"5,00", "9,00", QStringLiteral("grete"), 3}, {"", "", ArticleMarkers::PowerAuction(), 4},
        {"", "", QStringLiteral("grete"), 1},         {"5,00", "", ArticleMarkers::PowerAuction(), 1},
    };
    qint64 id = 0;
    for (const Case& c : cases) {
        ArticleValues v = SampleArticle(QString::number(++id));
        v.curprice = QString::fromLatin1(c.curprice);
        v.buynowprice = QString::fromLatin1(c.buynow);
        v.highestbidder = c.bidder;
        ASSERT_TRUE(articles().StoreArticle(v, 1, false));
        EXPECT_EQ(storedRow(articles(), id).typeId, std::optional(c.type)) << c.curprice << "/" << c.buynow;
    }
}

TEST_F(storeSaving, SectionStaysWithMinusFiveAndWatchedFollowsTheArgument)
{
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("1")), 7, true));
    // ReservedSection::Keep leaves the stored section 7 in place.
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("1")), ReservedSection::Keep, true));
    EXPECT_EQ(storedRow(articles(), 1).sektion, std::optional(7));

    // A real section moves the article, and watched follows the argument, so false clears it.
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("1")), 8, false));
    const StoredArticle moved = storedRow(articles(), 1);
    EXPECT_EQ(moved.sektion, std::optional(8));
    EXPECT_FALSE(moved.watched);

    // Keep on a new article leaves it with no section, while watched is still set.
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("2")), ReservedSection::Keep, true));
    const StoredArticle fresh = storedRow(articles(), 2);
    EXPECT_FALSE(fresh.sektion.has_value());
    EXPECT_TRUE(fresh.watched);
}

TEST_F(storeSaving, PrivateIsOnlyEverSetBySaving)
{
    ArticleValues v = SampleArticle(QStringLiteral("1"));
    v.highestbidder = ArticleMarkers::PrivateAuction();
    ASSERT_TRUE(articles().StoreArticle(v, 1, false));
    EXPECT_TRUE(storedRow(articles(), 1).isPrivate);

    v.highestbidder = QStringLiteral("grete");
    // A later save with an ordinary bidder overwrites the bidder text but does not clear the
    // private flag.
    ASSERT_TRUE(articles().StoreArticle(v, 1, false));
    const StoredArticle row = storedRow(articles(), 1);
    EXPECT_TRUE(row.isPrivate);
    EXPECT_EQ(row.highestbidder, QStringLiteral("grete"));
}

TEST_F(storeSaving, EmptyTextsKeepSomeStoredValuesAndClearOthers)
{
    ArticleValues v = SampleArticle(QStringLiteral("1"));
    v.subtitle = QStringLiteral("Messing");
    v.buynowprice = QStringLiteral("30,00");
    v.category2 = QStringLiteral("99");
    ASSERT_TRUE(articles().StoreArticle(v, 1, false));
    ArticleValues ended = SampleArticle(QStringLiteral("1"));
    ended.endtime = QStringLiteral("01.03.2005 10:00:00");
    ASSERT_TRUE(articles().MergeRefreshedArticle(1, ended)); // final: allcurrent
    // The row was made final by the refresh above. This ordinary save leaves it final, which the
    // check on allcurrent below bears out.
    ASSERT_TRUE(articles().StoreArticle(v, 1, false));
    ASSERT_TRUE(articles().SetNote(1, QStringLiteral("Notiz")));

    ArticleValues empty;
    empty.id = QStringLiteral("1");
    empty.endtime = QStringLiteral("01.03.2005 10:00:00");
    // Only id and end are given; it returns true because the row exists.
    ASSERT_EQ(articles().StoreArticle(empty, 1, false), std::optional(true));
    const StoredArticle row = storedRow(articles(), 1);
    // Kept.
    EXPECT_EQ(row.curprice, amount("12,50"));
    EXPECT_EQ(row.buynowprice, amount("30"));
    // The sample article's prices, start time, quantity, seller and bidder stay because their
    // texts are empty. The note is not part of a save, and allcurrent is not either.
    EXPECT_EQ(row.startprice, amount("1"));
    EXPECT_EQ(row.starttime, QStringLiteral("2005-03-10 18:00:00"));
    EXPECT_EQ(row.amount, std::optional<qint64>(1));
    EXPECT_EQ(row.seller, QStringLiteral("hans"));
    EXPECT_EQ(row.highestbidder, QStringLiteral("grete"));
    EXPECT_EQ(row.snote, QStringLiteral("Notiz"));
    EXPECT_TRUE(row.allcurrent);
    // Cleared or written as given.
    EXPECT_FALSE(row.category1.has_value());
    EXPECT_FALSE(row.category2.has_value());
    EXPECT_FALSE(row.region.has_value());
    EXPECT_TRUE(row.subtitle.isEmpty());
    EXPECT_TRUE(row.title.isEmpty());
    EXPECT_FALSE(row.image);
    EXPECT_EQ(row.curbids, std::optional<qint64>(0));
    // The kind is worked out from the given texts alone: no prices and an ordinary bidder give 1,
    // even though the kept buy-now price is still 30.
    EXPECT_EQ(row.typeId, std::optional(1));
}

TEST_F(storeSaving, SavesInOneUnitKeepThoseBeforeAFailure)
{
    // How a list saves its marked rows: one unit, ended at the first failure, kept up to there.
    {
        // The outer unit must start, or nothing below is rolled back by it.
        StoreDatabase::Transaction unit(store.Database());
        ASSERT_TRUE(unit.Started());
        ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("1")), 1, false));
        {
            StoreDatabase::Transaction inner(store.Database()); // given up: only its own writes go
            ASSERT_TRUE(articles().SetNote(1, QStringLiteral("weg")));
            // Both the note on article 1 and article 3 are written inside the inner unit, so both
            // vanish with it.
            ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("3")), 1, false));
        }
        ArticleValues broken = SampleArticle(QStringLiteral("2"));
        broken.curprice = QStringLiteral("zwölf");
        // The failed save writes nothing, and the unit is committed anyway, keeping article 1.
        ASSERT_FALSE(articles().StoreArticle(broken, 1, false));
        ASSERT_TRUE(unit.Commit());
    }
    {
        // Leaving the scope without Commit discards article 4.
        StoreDatabase::Transaction dropped(store.Database());
        ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("4")), 1, false));
    } // not committed
    EXPECT_EQ(idsOf(articles(), ArticleQuery::AllArticles()), Ids{1});
    // The note "weg" was undone with the inner unit, so article 1's note is empty again.
    EXPECT_EQ(articles().Note(1), std::optional(QString()));
}

TEST_F(storeSaving, UnreadableValueSavesNothing)
{
    // Article 1 exists so that each unreadable value is tried both as an update (id 1) and as a
    // new row (id 2).
    ASSERT_TRUE(articles().StoreArticle(SampleArticle(QStringLiteral("1")), 1, false));
    const std::function<void(ArticleValues&)> breakers[] = {
        [](ArticleValues& v) { v.curprice = QStringLiteral("12,5x"); },
        [](ArticleValues& v) { v.endtime = QStringLiteral("31.02.2005 10:00:00"); },
        [](ArticleValues& v) { v.curbids = QStringLiteral("viele"); },
        [](ArticleValues& v) { v.category1 = QStringLiteral("12 34"); },
        // As typed into the import dialog: beyond the largest amount once the points are gone.
        [](ArticleValues& v) { v.buynowprice = QStringLiteral("922.337.203.685.477,99"); },
        [](ArticleValues& v) { v.starttime = QStringLiteral("01.01.-1000 00:00:00"); },
    };
    for (const auto& breakValue : breakers) {
        for (const char* id : {"1", "2"}) {
            ArticleValues v = SampleArticle(QString::fromLatin1(id));
            v.title = QStringLiteral("geändert");
            breakValue(v);
            // Each save must fail as a whole, with an error. None of the title, section 2 or the
            // watched flag may be written.
            EXPECT_FALSE(articles().StoreArticle(v, 2, true).has_value());
            EXPECT_FALSE(articles().LastError().isEmpty());
        }
    }
    EXPECT_EQ(articles().CountRows(ArticleQuery::AllArticles()), std::optional<qint64>(1));
    const StoredArticle row = storedRow(articles(), 1);
    EXPECT_EQ(row.title, QStringLiteral("Lampe aus Messing"));
    EXPECT_EQ(row.sektion, std::optional(1));
    // An id that is not a whole number is refused as well.
    EXPECT_FALSE(articles().StoreArticle(SampleArticle(QStringLiteral("12a")), 1, false).has_value());
}

// --- refreshing ----------------------------------------------------------------------------------------

// The same refresh rules on both kinds of list: a stored row and a row of a search tab.
class MergeTest : public StoreFixture
{
protected:
    // Stores the article and puts the same values into a result row; returns the row.
    int StoreBoth(const ArticleValues& v)
    {
        // The article is stored in section 7, unwatched. The result row gets only id, title and,
        // when it is a whole number, the quantity, so its seller stays empty.
        EXPECT_TRUE(articles().StoreArticle(v, 7, false));
        ResultTable::Row row;
        row.id = v.id;
        row.title = v.title;
        if (const std::optional<qint64> stored = ParseWholeNumber(v.amount))
            row.amount = static_cast<int>(*stored);
        hits.Append(row);
        return hits.RowCount() - 1;
    }

    // Result rows live here across StoreBoth calls, and each call's return value is its row index.
    ResultTable hits;
};

using storeRefresh = MergeTest;

TEST_F(storeRefresh, FewerItemsOnThePageCountAsSold)
{
    struct Case
    {
        const char* stored;
        const char* page;
        const char* pageBids;
        qint64 bids;
        qint64 amount;
    };
    // Traces of the cases without a note: 10 stored and 10 on the page keep the page's 2 bids; 12
    // on the page raises the quantity to 12 with 2 bids; no stored quantity takes the page's 5 and
    // 1 bid.
    const Case cases[] = {
        {"10", "7", "0", 3, 10}, // three sold since the row was written
        {"10", "10", "2", 2, 10},    {"10", "12", "2", 2, 12},
        {"10", "", "0", 10, 10},     // no quantity on the page: all gone
        {"10", "viele", "2", 2, 10}, // unreadable quantity: the rule is skipped
        {"", "5", "1", 1, 5},
    };
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " -> " + c.page);
        ArticleValues v = SampleArticle(QString::number(++id));
        v.amount = QString::fromLatin1(c.stored);
        const int row = StoreBoth(v);

        ArticleValues page = SampleArticle(v.id);
        page.amount = QString::fromLatin1(c.page);
        page.curbids = QString::fromLatin1(c.pageBids);
        // MergeRefreshedArticle changes its argument, as the check on page.curbids shows. The list
        // gets an untouched copy so that both merges start from the same page values.
        ArticleValues forList = page;
        ASSERT_TRUE(articles().MergeRefreshedArticle(id, page)) << articles().LastError().toStdString();
        ASSERT_TRUE(hits.MergeRefreshedArticle(row, forList)) << hits.LastError().toStdString();

        const StoredArticle stored = storedRow(articles(), id);
        EXPECT_EQ(stored.curbids, std::optional(c.bids));
        EXPECT_EQ(stored.amount, std::optional(c.amount));
        EXPECT_EQ(page.curbids, QString::number(c.bids)); // the record carries the sold count on
        EXPECT_EQ(hits.At(row).curbids, std::optional<int>(static_cast<int>(c.bids)));
        EXPECT_EQ(hits.At(row).amount, std::optional<int>(static_cast<int>(c.amount)));
    }
}

TEST_F(storeRefresh, EarlierBuyersBecomeAnEmptyBidCount)
{
    const int row = StoreBoth(SampleArticle(QStringLiteral("1")));
    ArticleValues page = SampleArticle(QStringLiteral("1"));
    page.curbids = ArticleMarkers::EarlierBuyers();
    ArticleValues forList = page;
    // On refresh, the earlier-buyers marker leaves the bid count empty in the table and in the
    // list, and it empties the page record's text.
    ASSERT_TRUE(articles().MergeRefreshedArticle(1, page));
    ASSERT_TRUE(hits.MergeRefreshedArticle(row, forList));
    EXPECT_FALSE(storedRow(articles(), 1).curbids.has_value());
    EXPECT_FALSE(hits.At(row).curbids.has_value());
    EXPECT_TRUE(page.curbids.isEmpty());
}

TEST_F(storeRefresh, RefreshAfterTheEndMakesTheStoredRowFinal)
{
    ArticleValues v = SampleArticle(QStringLiteral("1"));
    // An end at 18:00 is before the clock's 18:30, so the row counts as expired and incomplete.
    v.endtime = QStringLiteral("12.03.2005 18:00:00");
    StoreBoth(v);
    EXPECT_EQ(articles().CountExpiredIncomplete(), std::optional<qint64>(1));

    ArticleValues running = SampleArticle(QStringLiteral("1"));
    // A refresh that moves the end one second past now is not final, and the row no longer counts
    // as expired.
    running.endtime = QStringLiteral("12.03.2005 18:30:01"); // the end moved a little later
    ASSERT_TRUE(articles().MergeRefreshedArticle(1, running));
    EXPECT_FALSE(storedRow(articles(), 1).allcurrent);
    EXPECT_EQ(articles().CountExpiredIncomplete(), std::optional<qint64>(0));

    ArticleValues atTheEnd = SampleArticle(QStringLiteral("1"));
    atTheEnd.endtime = QStringLiteral("12.03.2005 18:30:00");
    // A refresh whose end equals now already makes the row final: the refresh treats end <= now as
    // ended, while the count needs end < now.
    ASSERT_TRUE(articles().MergeRefreshedArticle(1, atTheEnd));
    EXPECT_TRUE(storedRow(articles(), 1).allcurrent);
    // A final row stays out of the count however late the clock gets.
    services.clock.Set(QDateTime(QDate(2005, 4, 1), QTime(0, 0)));
    EXPECT_EQ(articles().CountExpiredIncomplete(), std::optional<qint64>(0));
}

TEST_F(storeRefresh, RefreshWritesThePageValuesAndLeavesTheUsersOwn)
{
    ArticleValues v = SampleArticle(QStringLiteral("1"));
    v.subtitle = QStringLiteral("Messing");
    const int row = StoreBoth(v);
    // Saving again as watched, and marking the list row, shows whether the refresh keeps the
    // user's watched state.
    ASSERT_TRUE(articles().StoreArticle(v, 7, true)); // watched
    hits.SetWatched(row, ResultTable::StoredWatched);

    // A page record built from scratch: fields not set here are empty and show how the refresh
    // treats missing values.
    ArticleValues page;
    page.id = QStringLiteral("1");
    page.title = QStringLiteral("anderer Titel");
    page.image = false;
    page.category1 = QStringLiteral("555");
    page.currency = QStringLiteral("7");
    page.curprice = QStringLiteral("1234,56");
    page.curbids = QStringLiteral("9");
    page.endtime = QStringLiteral("25.03.2005 20:00:00");
    page.seller = QStringLiteral("neuer");
    page.highestbidder = ArticleMarkers::PrivateAuction();
    page.region = QStringLiteral("3");
    page.category2 = QStringLiteral("77");
    page.amount = QStringLiteral("1");
    ArticleValues forList = page;
    ASSERT_TRUE(articles().MergeRefreshedArticle(1, page));
    ASSERT_TRUE(hits.MergeRefreshedArticle(row, forList));

    const StoredArticle stored = storedRow(articles(), 1);
    EXPECT_EQ(stored.currencyId, std::optional(7));
    EXPECT_EQ(stored.curprice, amount("1234,56"));
    // Empty prices on the page clear the stored ones. The sample start price of 1 is gone, while
    // an empty start time keeps its value, as the next checks show.
    EXPECT_FALSE(stored.buynowprice.has_value());
    EXPECT_FALSE(stored.startprice.has_value());
    EXPECT_EQ(stored.curbids, std::optional<qint64>(9));
    EXPECT_EQ(stored.endtime, QStringLiteral("2005-03-25 20:00:00"));
    EXPECT_EQ(stored.starttime, QStringLiteral("2005-03-10 18:00:00")); // an empty start time keeps it
    EXPECT_EQ(stored.seller, QStringLiteral("neuer"));
    EXPECT_EQ(stored.category2, std::optional<qint64>(77));
    EXPECT_EQ(stored.region, std::optional<qint64>(3));
    EXPECT_TRUE(stored.isPrivate);
    // The user's and the list's own values stay.
    EXPECT_EQ(stored.title, QStringLiteral("Lampe aus Messing"));
    EXPECT_EQ(stored.subtitle, QStringLiteral("Messing"));
    EXPECT_TRUE(stored.image);
    // The page's category 555, title and picture flag are ignored, and category 1234 from the save
    // stays.
    EXPECT_EQ(stored.category1, std::optional<qint64>(1234));
    EXPECT_TRUE(stored.watched);
    EXPECT_EQ(stored.sektion, std::optional(7));

    const ResultTable::Row& hit = hits.At(row);
    EXPECT_EQ(hit.currencyid, std::optional(7));
    EXPECT_EQ(hit.curprice, amount("1234,56"));
    // The list keeps the end in the page's dd.MM.yyyy form rather than the stored one.
    EXPECT_EQ(hit.endtime, QStringLiteral("25.03.2005 20:00:00"));
    EXPECT_EQ(hit.highestbidder, ArticleMarkers::PrivateAuction());
    EXPECT_EQ(hit.title, QStringLiteral("Lampe aus Messing"));
    EXPECT_EQ(hit.watched, ResultTable::StoredWatched);
}

TEST_F(storeRefresh, UnreadableRefreshLeavesTheRowAsItWas)
{
    const int row = StoreBoth(SampleArticle(QStringLiteral("1")));
    // A thousands point, a currency that is not a number, and an end that cannot be read. Each
    // must make the merge fail with an error and change nothing.
    const std::function<void(ArticleValues&)> breakers[] = {
        [](ArticleValues& v) { v.curprice = QStringLiteral("1.234,56"); }, // the page reader drops the points
        [](ArticleValues& v) { v.currency = QStringLiteral("EUR"); },
        [](ArticleValues& v) { v.endtime = QStringLiteral("morgen"); },
    };
    for (const auto& breakValue : breakers) {
        ArticleValues page = SampleArticle(QStringLiteral("1"));
        page.title = QStringLiteral("x");
        page.seller = QStringLiteral("jemand");
        breakValue(page);
        ArticleValues forList = page;
        EXPECT_FALSE(articles().MergeRefreshedArticle(1, page));
        EXPECT_FALSE(articles().LastError().isEmpty());
        if (page.endtime != QStringLiteral("morgen")) { // the list keeps end times as texts
            EXPECT_FALSE(hits.MergeRefreshedArticle(row, forList));
            EXPECT_FALSE(hits.LastError().isEmpty());
        }
    }
    // Seller and title in the breakers were never written: the table keeps hans, and the list
    // keeps its empty seller.
    EXPECT_EQ(storedRow(articles(), 1).seller, QStringLiteral("hans"));
    EXPECT_TRUE(hits.At(row).seller.isEmpty());
    ArticleValues unknown = SampleArticle(QStringLiteral("404"));
    // A refresh for an id that was never stored must fail rather than create a row.
    EXPECT_FALSE(articles().MergeRefreshedArticle(404, unknown));
}

} // namespace
