// The CSV export: the file's lines, the derived fields, the messages of a run, and a read-back of the
// file by a standard CSV reader.

#include "csvexporter.h"
#include "referencedata.h"
#include "sectionpath.h"
#include "storefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// Fixture with four currencies, two regions, the sections Haus > Licht and the categories Wohnen
// (100) > Lampen (1234). The expected paths in the tests come from these.
class CsvExportTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The currency shortcut doubles as its name. Lamp's currency "4" exports as "EUR", the
        // fourth one appended.
        for (const char* shortcut : {"", "USD", "CHF", "EUR"})
            reference.Currencies().AppendCurrency(shortcut, 0, shortcut);
        // Region "2" exports as "Berlin", the second region appended.
        reference.Regions().AppendRegion("Alle", 0);
        reference.Regions().AppendRegion("Berlin", 11);
        const std::optional<int> haus = store.Sections().AddSection(QStringLiteral("Haus"), 0, QString(), 1);
        ASSERT_TRUE(haus);
        const std::optional<int> licht = store.Sections().AddSection(QStringLiteral("Licht"), *haus, QString(), 2);
        ASSERT_TRUE(licht);
        lichtSection = *licht;
        ASSERT_TRUE(store.Categories().Insert(100, QStringLiteral("Wohnen"), 0, 100));
        ASSERT_TRUE(store.Categories().Insert(1234, QStringLiteral("Lampen"), 100, 100));
    }

    // Bundles the reference data, the category table and a callback that turns a section number
    // into its path. The lambda captures this, so the lookups must not outlive the fixture.
    ArticleExport::Lookups Lookups()
    {
        return {&reference, &store.Categories(), [this](const QString& number) {
                    return SectionPath(store.Sections(), number, false);
                }};
    }

    // Stops the test when storing fails and prints the store's last error.
    void Store(const ArticleValues& v, int section, bool watched = false)
    {
        ASSERT_TRUE(articles().StoreArticle(v, section, watched).has_value()) << articles().LastError().toStdString();
    }

    // Exports into a fresh file and returns its bytes.
    QByteArray Export(const QStringList& fields, const std::optional<QList<qint64>>& marked = std::nullopt)
    {
        // A second Export into the same file makes OpenTarget ask whether to overwrite, so tests
        // that export twice queue a Yes answer first. The result of Run is kept in written.
        TCSVExporter writer;
        EXPECT_TRUE(writer.OpenTarget(file()));
        ArticleExport run(fields, Lookups());
        written = run.Run(articles(), writer, marked, {});
        QFile f(file());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QString file() const { return dir.File(QStringLiteral("kor-export.csv")); }

    ReferenceData reference;
    int lichtSection = 0;
    // The value Run returned. It is empty when a write failed, as FailedWriteIsReported expects.
    std::optional<int> written;
};

// The smallest article the tests need. The price uses a decimal comma and the end time carries
// both date and time.
ArticleValues Lamp()
{
    ArticleValues v;
    v.id = QStringLiteral("1234567890");
    v.title = QStringLiteral("Lampe");
    v.currency = QStringLiteral("4");
    v.curprice = QStringLiteral("12,5");
    v.endtime = QStringLiteral("20.03.2005 18:00:00");
    return v;
}

// Fields are separated by ";" and lines by CRLF, with no line break after the last record. Text
// fields are quoted and the article number is not.
TEST_F(CsvExportTest, HeaderAndRecordLine)
{
    Store(Lamp(), lichtSection);
    EXPECT_EQ(Export({QStringLiteral("Artikelnummer"), QStringLiteral("Titel"), QStringLiteral("Sektion (Name)")}),
              QByteArray("Artikelnummer;Titel;Sektion (Name)\r\n1234567890;\"Lampe\";\"Haus > Licht\""));
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Insgesamt 1 Artikel exportiert."));
}

TEST_F(CsvExportTest, WatchedArticleNamesItsPlace)
{
    // An article stored in the reserved Watched section exports that section's fixed path as its
    // name.
    Store(Lamp(), ReservedSection::Watched, true);
    EXPECT_EQ(Export({QStringLiteral("Sektion (Name)")}),
              QByteArray("Sektion (Name)\r\n\"Meine Artikel > Beobachtete Artikel\""));
}

TEST_F(CsvExportTest, NoteWithTwoLinesSpansLines)
{
    // The CRLF inside the note stays inside the quotes, so one record spans two lines of the file.
    Store(Lamp(), lichtSection);
    ASSERT_TRUE(articles().SetNote(1234567890, QStringLiteral("erste Zeile\r\nzweite Zeile")));
    EXPECT_EQ(Export({QStringLiteral("Artikelnummer"), QStringLiteral("Notiz")}),
              QByteArray("Artikelnummer;Notiz\r\n1234567890;\"erste Zeile\r\nzweite Zeile\""));
}

// With no fields chosen the file is still created but left empty, and the message asks the user to
// choose fields.
TEST_F(CsvExportTest, NoFieldChosenLeavesEmptyFile)
{
    Store(Lamp(), lichtSection);
    EXPECT_EQ(Export({}), QByteArray());
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_EQ(services.messages.LastText(),
              QStringLiteral("Keine Felder gewählt. Bitte wähle die Felder, die exportiert werden sollen."));
}

TEST_F(CsvExportTest, CountsRowsWritten)
{
    for (const char* id : {"11", "12", "13"}) {
        ArticleValues v = Lamp();
        v.id = QString::fromLatin1(id);
        Store(v, lichtSection);
    }
    Export({QStringLiteral("Artikelnummer")});
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Insgesamt 3 Artikel exportiert."));

    // Marked rows in their order; a row removed meanwhile is left out.
    services.messages.Answer(MessageAnswer::Yes); // overwrite the first export
    // The marked list 13, 99, 11 is exported in that order. 99 was never stored and is skipped, so
    // written is 2.
    EXPECT_EQ(Export({QStringLiteral("Artikelnummer")}, QList<qint64>{13, 99, 11}),
              QByteArray("Artikelnummer\r\n13\r\n11"));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Insgesamt 2 Artikel exportiert."));
}

// The first callback receives the row total (3). The second receives the count written so far and
// returns whether to go on, so this run stops after the second row.
TEST_F(CsvExportTest, StoppedRunCountsWhatWasWritten)
{
    for (const char* id : {"11", "12", "13"}) {
        ArticleValues v = Lamp();
        v.id = QString::fromLatin1(id);
        Store(v, lichtSection);
    }
    TCSVExporter writer;
    ASSERT_TRUE(writer.OpenTarget(file()));
    ArticleExport run({QStringLiteral("Artikelnummer")}, Lookups());
    int maximum = 0;
    ArticleExport::Progress progress{[&](int m) { maximum = m; },
                                     [](int written) {
                                         return written < 2;
                                     }};
    EXPECT_EQ(run.Run(articles(), writer, std::nullopt, progress), 2);
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Insgesamt 2 Artikel exportiert."));
}

// A full disk is an error, not an export that went well.
TEST_F(CsvExportTest, FailedWriteIsReported)
{
    // /dev/full can be opened, but every write to it fails. It exists as a file, so OpenTarget
    // asks to overwrite, which is why an answer is queued first.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    Store(Lamp(), lichtSection);
    TCSVExporter writer;
    services.messages.Answer(MessageAnswer::Yes);
    ASSERT_TRUE(writer.OpenTarget(QStringLiteral("/dev/full"))); // "overwrite" answered Ja
    ArticleExport run({QStringLiteral("Artikelnummer")}, Lookups());
    // The run yields no count when a write fails.
    EXPECT_FALSE(run.Run(articles(), writer, std::nullopt, {}));
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten."));
}

TEST_F(CsvExportTest, DecliningOverwriteKeepsFile)
{
    // The file already holds "alt". Answering No makes OpenTarget return false and leaves the
    // bytes unchanged. Finish is still called on the writer that never opened.
    ASSERT_TRUE(dir.Write(QStringLiteral("kor-export.csv"), "alt"));
    services.messages.Answer(MessageAnswer::No);
    TCSVExporter writer;
    EXPECT_FALSE(writer.OpenTarget(file()));
    writer.Finish();
    EXPECT_EQ(services.messages.LastText(),
              QStringLiteral("Die Datei \"%1\" existiert bereits. Überschreiben?").arg(file()));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("alt"));
}

TEST_F(CsvExportTest, FileThatCannotBeCreatedIsReported)
{
    TCSVExporter writer;
    // The directory "fehlt" does not exist, so the file cannot be created. This is reported with
    // the same message as a failed write.
    EXPECT_FALSE(writer.OpenTarget(dir.File(QStringLiteral("fehlt/kor-export.csv"))));
    EXPECT_EQ(services.messages.LastText(), QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten."));
}

TEST_F(CsvExportTest, UnknownCategoryIsWarnedOncePerRun)
{
    // Each article names a category (210, 220, 230) that is not in the table. The run warns once,
    // so exactly two messages are shown.
    for (const char* id : {"21", "22", "23"}) {
        ArticleValues v = Lamp();
        v.id = QString::fromLatin1(id);
        v.category1 = QString::fromLatin1(id) + QStringLiteral("0");
        Store(v, lichtSection);
    }
    Export({QStringLiteral("Kategorie 1 (Pfad)")});
    const auto& shown = services.messages.Shown();
    ASSERT_EQ(shown.size(), 2u); // one warning, then the count
    EXPECT_EQ(shown[0].caption, QStringLiteral("Kategorienstruktur veraltet"));
}

struct FieldCase
{
    const char* field;
    const char* text;
};

// Lets the test framework print a case by its field name.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.field;
}

class CsvFieldTest : public CsvExportTest, public ::testing::WithParamInterface<FieldCase>
{
};

TEST_P(CsvFieldTest, StoredAndDerivedFieldTexts)
{
    ArticleValues v = Lamp();
    v.buynowprice = QStringLiteral("20,00");
    v.starttime = QStringLiteral("10.03.2005 00:00:00");
    v.category1 = QStringLiteral("1234");
    v.region = QStringLiteral("2");
    v.image = true;
    Store(v, lichtSection);
    const QByteArray file = Export({QString::fromUtf8(GetParam().field)});
    // Everything after the first CRLF is the record line.
    EXPECT_EQ(QString::fromUtf8(file.mid(file.indexOf("\r\n") + 2)), QString::fromUtf8(GetParam().text));
}

// "20,00" exports as "20". The start time loses its clock time while the end time keeps it. The
// unset second category and subtitle export as an empty quoted field. This article, with both a
// price and a buy-now price, has type 3, "Beides". The name generator gives "Case0", "Case1" and
// so on, because the field names hold blanks and umlauts.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFieldTest,
    ::testing::Values(FieldCase{"Preis", "12,5"}, FieldCase{"Sofort-Kaufen Preis", "20"},
                      FieldCase{"Artikeltyp (ID)", "3"}, FieldCase{"Artikeltyp (Bezeichnung)", "Beides"},
                      FieldCase{"Bild (wahr/falsch)", "Wahr"}, FieldCase{"Boebachtet (wahr/falsch)", "Falsch"},
                      FieldCase{"Endzeit", "20.03.2005 18:00:00"}, FieldCase{"Startzeit", "10.03.2005"},
                      FieldCase{"Kategorie 1 (Pfad)", "\"Wohnen > Lampen\""}, FieldCase{"Kategorie 2 (Pfad)", "\"\""},
                      FieldCase{"Region (Name)", "\"Berlin\""}, FieldCase{"Währung (Kürzel)", "EUR"},
                      FieldCase{"Untertitel", "\"\""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A spreadsheet or any CSV reader gets back exactly what is stored, quotes and line breaks included.
TEST_F(CsvExportTest, StandardReaderReadsStoredValuesBack)
{
    // The values hold quotes, semicolons and doubled quotes. The note mixes CRLF, a lone LF,
    // quotes and a semicolon.
    ArticleValues v = Lamp();
    v.title = QStringLiteral("Lampe \"Aladin\"; 1920er");
    v.subtitle = QStringLiteral("mit \"\"Schirm\"\"");
    v.seller = QStringLiteral("hans;peter");
    v.highestbidder = QStringLiteral("*Privatauktion*");
    Store(v, lichtSection);
    const QString note = QStringLiteral("Zeile 1\r\n\"Zeile\" 2\nZeile 3; Ende");
    ASSERT_TRUE(articles().SetNote(1234567890, note));

    QStringList all;
    // Every column known to the exporter, in its order.
    for (const TExportColumn& c : ColMemData())
        all << c.ColName;
    Export(all);

    // Python's csv module reads the file as UTF-8 with ";" as the separator. newline='' keeps line
    // breaks that are inside quoted fields. The rows come back as JSON.
    QProcess python;
    python.start(QStringLiteral(VINDARO_PYTHON3),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                  file()});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // Exactly two rows means the line breaks in the note stayed within one record.
    ASSERT_EQ(rows.size(), 2);
    const QJsonArray header = rows[0].toArray();
    const QJsonArray record = rows[1].toArray();
    ASSERT_EQ(header.size(), all.size());
    ASSERT_EQ(record.size(), all.size());
    // Finds a column's cell by that column's position in all.
    auto value = [&](const QString& name) {
        return record[all.indexOf(name)].toString();
    };
    EXPECT_EQ(header[0].toString(), QStringLiteral("Artikelnummer"));
    EXPECT_EQ(value(QStringLiteral("Titel")), v.title);
    EXPECT_EQ(value(QStringLiteral("Untertitel")), v.subtitle);
    EXPECT_EQ(value(QStringLiteral("Notiz")), note);
    EXPECT_EQ(value(QStringLiteral("Verkäufer")), v.seller);
    EXPECT_EQ(value(QStringLiteral("Höchstbietender")), v.highestbidder);
    // The highest bidder "*Privatauktion*" exports as private auction "Wahr".
    EXPECT_EQ(value(QStringLiteral("Privatauktion (wahr/falsch)")), QStringLiteral("Wahr"));
    EXPECT_EQ(value(QStringLiteral("Sektion (Name)")), QStringLiteral("Haus > Licht"));
    EXPECT_EQ(value(QStringLiteral("Sektion (ID)")), QString::number(lichtSection));
}

} // namespace
