// The maintenance work without widgets: the old watch list, the category update and the pieces of
// the module update that need no site (information page, versions, file names, signatures).

#include "categoryupdate.h"
#include "moduleupdater.h"
#include "referencedata.h"
#include "storefixture.h"
#include "watchlist.h"

#include <map>

namespace {

// A currency table as the module fills it (shortcut per row; row 1 is "Alle Währungen").
void fillCurrencies(ReferenceData& reference)
{
    // Row numbers count from 1, so the tests expect CHF as 3, EUR as 4 and US$ as 7; the names and
    // shortcuts are single-byte encoded text.
    const char* rows[][2] = {{"Alle W\xE4hrungen", ""}, {"Australische Dollar", "AU$"}, {"Schweizer Franken", "CHF"},
                             {"Euro", "EUR"},           {"Kanadische Dollar", "C$"},    {"Pfund Sterling", "\xA3"},
                             {"US-Dollar", "US$"}};
    for (const auto& row : rows)
        reference.Currencies().AppendCurrency(row[0], 0, row[1]);
}

} // namespace

// --- the old watch list -------------------------------------------------------------------------

class WatchListTest : public StoreFixture
{
protected:
    // The store fixture is set up first; reference is a member, so the currency table is filled
    // anew for every test.
    void SetUp() override
    {
        StoreFixture::SetUp();
        fillCurrencies(reference);
    }
    // Reads the text as a watch-list file, with currencies looked up in the table filled above.
    WatchList read(const char* text) { return ReadWatchList(QByteArray(text), reference); }

    ReferenceData reference;
};

TEST_F(WatchListTest, ArticleSectionBecomesAWatchedRowWithTheEurosNumber)
{
    const WatchList list = read("[Main]\nVersion=1\n\n[123456789]\nText=Kamera\nPrice=12,50\nBids=3\nCurrency=eur\n"
                                "EndDate=20.03.2005 18:00:00\n");
    ASSERT_EQ(list.articles.size(), 1);
    const WatchListImportResult result = StoreWatchList(list, articles());
    EXPECT_EQ(result.imported, 1);
    EXPECT_TRUE(result.error.isEmpty());
    const std::optional<StoredArticle> row = articles().Article(123456789);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, QStringLiteral("Kamera"));
    // Prices are kept with four decimal places: "12,50" becomes 125000.
    EXPECT_EQ(row->curprice, 125000);
    EXPECT_EQ(row->curbids, 3);
    // The currency key matches a shortcut without regard to case: "eur" finds EUR, row 4.
    EXPECT_EQ(row->currencyId, 4);
    EXPECT_TRUE(row->watched);
    // A new row gets section -2 and an empty category1.
    EXPECT_EQ(row->sektion, -2);
    EXPECT_FALSE(row->category1);
}

TEST_F(WatchListTest, ConversionsOfEveryKey)
{
    // section is the single key line of a one-article file, field the member of ArticleValues to
    // look at, expected its text as read.
    struct Case
    {
        const char* section;
        QString ArticleValues::*field;
        QString expected;
    };
    // Unknown or missing currencies fall to euro rather than row 1; a Bids that is missing or not
    // a number reads 0; BuyNow and the dates stay text as written.
    const Case cases[] = {
        {"Currency=US$", &ArticleValues::currency, QStringLiteral("7")},
        {"Currency=chf", &ArticleValues::currency, QStringLiteral("3")},
        {"Currency=XYZ", &ArticleValues::currency, QStringLiteral("4")},
        {"Text=x", &ArticleValues::currency, QStringLiteral("4")}, // no Currency key: euro, not "Alle"
        {"Bids=abc", &ArticleValues::curbids, QStringLiteral("0")},
        {"Text=x", &ArticleValues::curbids, QStringLiteral("0")},
        {"Bids=12", &ArticleValues::curbids, QStringLiteral("12")},
        {"BuyNow=1.234,50", &ArticleValues::buynowprice, QStringLiteral("1.234,50")},
        {"Seller=hans", &ArticleValues::seller, QStringLiteral("hans")},
        {"HighestBidder=*Privatauktion*", &ArticleValues::highestbidder, QStringLiteral("*Privatauktion*")},
        {"StartPrice=1,00", &ArticleValues::startprice, QStringLiteral("1,00")},
        {"StartDate=10.03.2005 18:00:00", &ArticleValues::starttime, QStringLiteral("10.03.2005 18:00:00")},
        {"Amount=2", &ArticleValues::amount, QStringLiteral("2")},
        {"Text=M\xFC"
         "nze",
         &ArticleValues::title, QStringLiteral("Münze")}, // Windows-1252 file
    };
    for (const Case& c : cases) {
        // Each case is read as a file with the one section [42].
        const WatchList list = read((std::string("[42]\n") + c.section + "\n").c_str());
        ASSERT_EQ(list.articles.size(), 1) << c.section;
        EXPECT_EQ(list.articles.first().*c.field, c.expected) << c.section;
    }
    // Only "1" marks an image; "ja" does not.
    EXPECT_TRUE(read("[1]\nImage=1\n").articles.first().image);
    EXPECT_FALSE(read("[1]\nImage=ja\n").articles.first().image);
    EXPECT_EQ(read("[1]\nText=Münze\n").articles.first().title, QStringLiteral("Münze")); // UTF-8 file
    // A title longer than 255 characters is cut to 255.
    EXPECT_EQ(read(("[1]\nText=" + std::string(300, 'a') + "\n").c_str()).articles.first().title.size(), 255);
    EXPECT_TRUE(read("[1]\n").articles.first().subtitle.isEmpty());
}

TEST_F(WatchListTest, SectionsInFileOrderWithOnlyMainSkipped)
{
    // The repeated [10] adds no article of its own, so three remain, in the order 30, 10, 20.
    const WatchList list = read("[30]\nText=a\n[Main]\nX=1\n[10]\nText=b\n[main]\n[20]\nText=c\n[10]\nText=z\n");
    QStringList ids;
    for (const ArticleValues& v : list.articles)
        ids << v.id;
    // Section names compare without regard to case, so "[main]" is the Main section again.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("20")}));
    EXPECT_EQ(list.articles[1].title, QStringLiteral("b")); // the first of a repeated key wins
}

TEST_F(WatchListTest, FileWithoutMainCountsEveryArticle)
{
    // imported counts every article section when no Main is present; a file with only Main imports
    // 0.
    const WatchListImportResult result = StoreWatchList(read("[11]\nText=a\n[12]\nText=b\n"), articles());
    EXPECT_EQ(result.imported, 2);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(StoreWatchList(read("[Main]\nVersion=1\n"), articles()).imported, 0);
}

TEST_F(WatchListTest, StoredArticleIsOverwrittenAndWatchedButKeepsItsSection)
{
    ArticleValues before = SampleArticle(QStringLiteral("555"));
    // Stored first in section 7; the import overwrites title and price and sets watched but leaves
    // the section, unlike the -2 a new row gets; "3,00" becomes 30000.
    ASSERT_TRUE(articles().StoreArticle(before, 7, false));
    const WatchListImportResult result =
        StoreWatchList(read("[555]\nText=Neu\nPrice=3,00\nEndDate=21.03.2005 10:00:00\n"), articles());
    EXPECT_EQ(result.imported, 1);
    const std::optional<StoredArticle> row = articles().Article(555);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sektion, 7);
    EXPECT_TRUE(row->watched);
    EXPECT_EQ(row->title, QStringLiteral("Neu"));
    EXPECT_EQ(row->curprice, 30000);
}

TEST_F(WatchListTest, ErrorKeepsWhatWasStoredAndReportsNoCount)
{
    const WatchListImportResult result =
        StoreWatchList(read("[1]\nText=a\n[2]\nText=b\nEndDate=kein Datum\n[3]\nText=c\n"), articles());
    EXPECT_EQ(result.imported, 1);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(articles().Article(1));
    EXPECT_FALSE(articles().Article(3));
}

TEST_F(WatchListTest, AnyBytesAreRead)
{
    // The explicit length keeps the NUL byte and ends the data at the "[" after ";", so the file
    // ends inside a section line; every id read must stay within 255 characters.
    const QByteArray junk("\xFF\xFE[\x00\x01]\n=\n[[]]]\nText\n\r\n;[x]\n[", 24);
    const WatchList list = ReadWatchList(junk, reference);
    for (const ArticleValues& v : list.articles)
        EXPECT_LE(v.id.size(), 255);
}

// --- the category update ------------------------------------------------------------------------

namespace {

std::vector<std::string> linesOf(std::initializer_list<const char*> lines)
{
    return std::vector<std::string>(lines.begin(), lines.end());
}

// Main category pages as the module would return them; can ask for cancellation while a page loads.
class FakeCategories final : public ICategorySource
{
public:
    // Hands out every address in map order plus the first page's lines; reads counts only Next, so
    // the first page is never counted.
    void First(std::vector<std::string>& urls, std::vector<std::string>& lines) override
    {
        for (const auto& [url, page] : pages)
            urls.push_back(url);
        if (!pages.empty())
            lines = pages.begin()->second;
    }
    void Next(std::vector<std::string>& lines, const std::string& url) override
    {
        ++reads;
        // Cancellation is asked for while the page at cancelAt loads, and its lines are still
        // returned, so the update sees the cancel only after that page.
        if (url == cancelAt && update)
            update->RequestCancel();
        // An unknown address gives an empty list, since the map's operator[] inserts one.
        lines = pages[url];
    }

    std::map<std::string, std::vector<std::string>> pages; // in address order
    std::string cancelAt;
    // Left null, the source never cancels.
    TCategoryUpdate* update = nullptr;
    int reads = 0;
};

} // namespace

class CategoryUpdateTest : public StoreFixture
{
protected:
    CategoryTable& categories() { return store.Categories(); }
    std::optional<CategoryRow> row(qint64 id) { return categories().Category(id); }
    void stored(qint64 id, const char* name, qint64 ppid, qint64 mpid)
    {
        ASSERT_TRUE(categories().Insert(id, QString::fromLatin1(name), ppid, mpid));
    }
};

TEST_F(CategoryUpdateTest, DroppedCategoryIsMarkedAndItsPathSaysSo)
{
    stored(10, "Antik", 0, 10);
    stored(11, "Möbel", 10, 10);
    stored(12, "Uhren", 10, 10);
    // Lines read "id=name;parent" in Latin-1 bytes; row 12, absent from the new list, gets mpid -1
    // and its path carries the deleted mark, while row 11 keeps 10.
    ASSERT_TRUE(WriteCategories(categories(), linesOf({"10=Antik;0", "11=M\xF6"
                                                                     "bel;10"})));
    EXPECT_EQ(row(12)->mpid, -1);
    EXPECT_EQ(row(11)->mpid, 10);
    EXPECT_TRUE(CategoryPath(categories(), QStringLiteral("12")).endsWith(QStringLiteral("Uhren (gelöscht)")));
}

TEST_F(CategoryUpdateTest, MovedParentRenamedAndNewCategoriesAreWritten)
{
    stored(10, "Antik", 0, 10);
    stored(11, "Möbel", 10, 10);
    stored(12, "Stühle", 11, 10);
    // Row 10 is renamed, row 12 moves from parent 11 to 10, and the new row 13 takes the list's
    // top-level id 10 as its mpid.
    ASSERT_TRUE(WriteCategories(categories(), linesOf({"10=Antik & Kunst;0",
                                                       "11=M\xF6"
                                                       "bel;10",
                                                       "12=St\xFChle;10", "13=Neu;12"})));
    EXPECT_EQ(row(10)->name, QStringLiteral("Antik & Kunst"));
    EXPECT_EQ(row(12)->ppid, 10);
    ASSERT_TRUE(row(13));
    EXPECT_EQ(row(13)->ppid, 12);
    EXPECT_EQ(row(13)->mpid, 10);
}

TEST_F(CategoryUpdateTest, CategoryOfAnotherMainCategoryIsMovedNotInserted)
{
    stored(20, "Bücher", 0, 20);
    stored(21, "Atlanten", 20, 20);
    stored(22, "Alt", 0, -1);
    // Row 21 from main category 20 and row 22 with mpid -1 are moved into the list's main category
    // 10 rather than inserted again; the quoted name is kept as written and no message is shown.
    ASSERT_TRUE(WriteCategories(categories(), linesOf({"10=Antik;0", "21=Atlanten;10", "22=Alt \"1\";10"})));
    EXPECT_EQ(row(21)->mpid, 10);
    EXPECT_EQ(row(21)->ppid, 10);
    EXPECT_EQ(row(22)->mpid, 10);
    EXPECT_EQ(row(22)->name, QStringLiteral("Alt \"1\""));
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(CategoryUpdateTest, CancelWhileTheThirdMainCategoryLoadsWritesItAndSkipsTheRest)
{
    stored(40, "Vorher", 0, 40);
    stored(41, "Bleibt", 40, 40);
    TCategoryUpdate update;
    FakeCategories source;
    source.update = &update;
    // First delivers "a"; Next loads "b", then "c", during which cancel is asked for. "c" is still
    // written (row 31), "d" is never loaded, so reads is 2 and row 41 keeps its old name.
    source.pages = {{"a", linesOf({"10=A;0", "11=A1;10"})},
                    {"b", linesOf({"20=B;0", "21=B1;20"})},
                    {"c", linesOf({"30=C;0", "31=C1;30"})},
                    {"d", linesOf({"40=D;0", "41=D1;40"})}};
    source.cancelAt = "c";
    QStringList statuses;
    QObject::connect(&update, &TCategoryUpdate::Status, [&](const QString& s) { statuses << s; });
    update.Run(source, categories(), QStringLiteral("http://forum"));
    EXPECT_EQ(source.reads, 2);
    EXPECT_TRUE(row(31));
    EXPECT_EQ(row(41)->name, QStringLiteral("Bleibt"));
    EXPECT_FALSE(row(40)); // top-level rows come back only with their own list
    EXPECT_EQ(statuses.last(), QStringLiteral("Aktualisierung abgebrochen"));
    EXPECT_FALSE(update.IsRunning());
}

TEST_F(CategoryUpdateTest, UnreadPageEndsTheUpdateWithTheErrorBox)
{
    TCategoryUpdate update;
    FakeCategories source;
    source.pages = {
        {"a", linesOf({"10=A;0", "11=A1;10"})}, {"b", linesOf({"20=B;0"})}, {"c", linesOf({"30=C;0", "31=X;30"})}};
    QStringList statuses;
    QObject::connect(&update, &TCategoryUpdate::Status, [&](const QString& s) { statuses << s; });
    update.Run(source, categories(), QStringLiteral("http://forum"));
    ASSERT_EQ(services.messages.Shown().size(), 1u);
    EXPECT_TRUE(services.messages.LastText().startsWith(QStringLiteral("Bei der Aktualisierung ist ein Fehler")));
    EXPECT_EQ(services.messages.Shown().front().icon, MessageIcon::Error);
    EXPECT_TRUE(row(11));
    EXPECT_FALSE(row(31));
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(statuses.last(), QStringLiteral("Schreibe 2. Hauptkategorie..."));
}

// --- module update pieces -----------------------------------------------------------------------

TEST(ModuleUpdatePieces, InformationPageMetas)
{
    // Meta names match without regard to case, in either attribute order and with any quoting; the
    // first mxVersion wins over the later 999, entities in content are decoded and the signature
    // is trimmed.
    const UpdateInfo info = ParseUpdateInfo(QByteArrayLiteral(
        "<html><head><META NAME=\"mxVersion\" CONTENT=\"106\"><meta content='rules.so' name='mxClientSideName'>"
        "<meta name=mxDownload content=/download/rules.so><meta name=\"mxAuthor\" content=\"A &amp; B\">"
        "<meta name=\"mxVersion\" content=\"999\"><meta name=\"mxSignature\" content=\" c2ln \"></head></html>"));
    EXPECT_EQ(info.version, QStringLiteral("106"));
    EXPECT_EQ(info.clientSideName, QStringLiteral("rules.so"));
    EXPECT_EQ(info.download, QStringLiteral("/download/rules.so"));
    EXPECT_EQ(info.author, QStringLiteral("A & B"));
    EXPECT_EQ(info.signature, QStringLiteral("c2ln"));
    EXPECT_TRUE(info.redirection.isEmpty());
}

TEST(ModuleUpdatePieces, VersionsCompareAsNumbers)
{
    // Dotted parts compare as numbers, so "1.10" is above "1.9" and "2" equals "2.0"; text that is
    // no number, or none at all, gives a result that tests false.
    EXPECT_EQ(CompareVersions(QStringLiteral("106"), QStringLiteral("105")), 1);
    EXPECT_EQ(CompareVersions(QStringLiteral("105"), QStringLiteral("105")), 0);
    EXPECT_EQ(CompareVersions(QStringLiteral("99"), QStringLiteral("105")), -1);
    EXPECT_EQ(CompareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 1);
    EXPECT_EQ(CompareVersions(QStringLiteral("2"), QStringLiteral("2.0")), 0);
    EXPECT_FALSE(CompareVersions(QStringLiteral("neu"), QStringLiteral("105")));
    EXPECT_FALSE(CompareVersions(QString(), QStringLiteral("105")));
}

TEST(ModuleUpdatePieces, ClientFileNameIsAPlainName)
{
    // Only the part after the last slash or backslash is kept; a name ending in a separator, "..",
    // or any control character gives an empty name, while letters beyond ASCII stay.
    EXPECT_EQ(PlainClientFileName(QStringLiteral("rules.so")), QStringLiteral("rules.so"));
    EXPECT_EQ(PlainClientFileName(QStringLiteral("../../etc/passwd")), QStringLiteral("passwd"));
    EXPECT_EQ(PlainClientFileName(QStringLiteral("C:\\Programme\\KOR\\rules.dll")), QStringLiteral("rules.dll"));
    EXPECT_EQ(PlainClientFileName(QStringLiteral("/tmp/x/")), QString());
    EXPECT_EQ(PlainClientFileName(QStringLiteral("..")), QString());
    EXPECT_EQ(PlainClientFileName(QStringLiteral("r\u00e4les.so")), QStringLiteral("r\u00e4les.so"));
    // Every control character, the C1 ones too: a Windows-1252 page's bytes 0x81, 0x8D, 0x8F, 0x90
    // and 0x9D decode to them.
    for (const char16_t control : {u'\t', u'\x7f', u'\x80', u'\x81', u'\x8d', u'\x8f', u'\x90', u'\x9d', u'\x9f'}) {
        const QString name = QStringLiteral("rules") + QChar(control) + QStringLiteral(".so");
        EXPECT_EQ(PlainClientFileName(name), QString()) << int(control);
    }
    const UpdateInfo info =
        ParseUpdateInfo(QByteArrayLiteral("<meta name=\"mxClientSideName\" content=\"rules\x81.so\"> f\xFCr"));
    ASSERT_EQ(info.clientSideName, QStringLiteral("rules\u0081.so"));
    EXPECT_EQ(PlainClientFileName(info.clientSideName), QString());
}

TEST(ModuleUpdatePieces, SignatureMustMatchKeyVersionAndBytes)
{
    // The simulator's demo pair; the signature of "106\nMODUL".
    const QString key = QStringLiteral("Bze8D9LzX9W+WAtiPZA/01ZE498Ic18UoTRQjRboYZM=");
    const QString signature =
        QStringLiteral("ER+8IwCSC9Cg5MrR8NMgNyyRGk/oMj3131zoIgSH1Rxrc3ADV7BolloXec1qKXZBmym0oacgTgTx1GUbgLGQDg==");
    // Changing the version or one byte of the module, or giving an empty signature, an empty key
    // or a key that does not decode, each makes the check fail.
    EXPECT_TRUE(VerifyModuleSignature(key, QStringLiteral("106"), QByteArrayLiteral("MODUL"), signature));
    EXPECT_FALSE(VerifyModuleSignature(key, QStringLiteral("107"), QByteArrayLiteral("MODUL"), signature));
    EXPECT_FALSE(VerifyModuleSignature(key, QStringLiteral("106"), QByteArrayLiteral("MODUl"), signature));
    EXPECT_FALSE(VerifyModuleSignature(key, QStringLiteral("106"), QByteArrayLiteral("MODUL"), QString()));
    EXPECT_FALSE(VerifyModuleSignature(QString(), QStringLiteral("106"), QByteArrayLiteral("MODUL"), signature));
    EXPECT_FALSE(VerifyModuleSignature(QStringLiteral("kein Schlüssel"), QStringLiteral("106"),
                                       QByteArrayLiteral("MODUL"), signature));
}
