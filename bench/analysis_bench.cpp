// Statistics and CSV export over 100,000 stored articles.
//
// BM_ExportAllFields: the export of every stored article with every field (derived ones included)
// next to `sqlite3 -csv` writing the same rows ("SELECT * FROM Articles") into a file, taken in the
// same run as the best of three tool runs. Counters: sqlite3_ms and ratio (export / tool).
// BM_StatisticsSection10000: the statistics over a section of 10,000 stored articles, as the view
// computes them (reading the section and counting).

#include "articlestore.h"
#include "csvexporter.h"
#include "referencedata.h"
#include "sectionpath.h"
#include "services.h"
#include "statistics.h"
#include "storeformats.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// The first BigSectionSize generated rows go to section BigSection; the remaining 90,000 are
// spread over sections 2 to 20.
constexpr int ArticleCount = 100000;
constexpr int BigSection = 1;
constexpr int BigSectionSize = 10000;
constexpr qint64 FirstId = 100000000000;
const QDateTime Now(QDate(2008, 1, 1), QTime(12, 0, 0));

class FixedClock final : public IClock
{
public:
    // The global Now is qualified with :: because the member function has the same name.
    QDateTime Now() const override { return ::Now; }
};

// Answers every message without showing it (the export's closing message).
class SilentMessages final : public IMessageSink
{
public:
    // Yes to every request, so the export can finish without a window.
    MessageAnswer Show(const MessageRequest&) override { return MessageAnswer::Yes; }
};

class BenchDatabase
{
public:
    BenchDatabase()
    {
        // Messages and clock are installed before the store opens, so both the store and the
        // export use them.
        HostServices::Install(&m_messages, &m_clock, nullptr);
        m_path = m_dir.filePath(StoreDatabase::FileName());
        QFile schema(QStringLiteral(VINDARO_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            qFatal("schema.sql not found");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(m_path).constData(), &db);
        if (sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("schema: %s", sqlite3_errmsg(db));
        fill(db);
        sqlite3_close(db);
        if (m_store.Open(m_dir.path()) != StoreDatabase::OpenResult::Opened)
            qFatal("open: %s", qPrintable(m_store.LastError()));
        // Five currencies in a fixed order. The fifth appended one, at position 4 counted from
        // zero, is EUR: the currency id bound to every article and the one the statistics
        // benchmark chooses.
        for (const char* shortcut : {"", "USD", "CHF", "EUR", "GBP"})
            m_reference.Currencies().AppendCurrency(shortcut, 0, shortcut);
        // "Alle" takes region 0, and regions 1 to 30 cover every region value fill binds (1 +
        // pick(30)).
        m_reference.Regions().AppendRegion("Alle", 0);
        for (int r = 1; r <= 30; ++r)
            m_reference.Regions().AppendRegion("Region " + std::to_string(r), r);
    }

    ArticleStore& Store() { return m_store; }
    ReferenceData& Reference() { return m_reference; }
    QString Path() const { return m_path; }
    QString OutputFile(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private:
    static void fill(sqlite3* db)
    {
        // The word list holds non-ASCII letters and a word in double quotes, so titles carry such
        // characters into the export.
        static const char* const words[] = {"Lampe", "Messing", "Tisch", "Stuhl", "Vase",  "Jugendstil",  "Bauhaus",
                                            "Uhr",   "Silber",  "Gold",  "Ring",  "Kette", "Porzellan",   "Meißen",
                                            "Glas",  "Römer",   "Buch",  "Atlas", "Münze", "\"Rarität\"", "alt"};
        // The same fixed seed as the other benchmark, so the data are the same in every run.
        std::mt19937 random(4711);
        auto pick = [&random](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Categories: 40 top-level ones with 50 below each; sections: a folder with 20 sections.
        for (int top = 1; top <= 40; ++top) {
            // Each top-level category gets id top*1000 and parent 0; its 50 subcategories get ids
            // top*1000+1 to top*1000+50 with that top-level id as parent. The fourth value is the
            // top-level id for both.
            const std::string topSql = "INSERT INTO Categories VALUES (" + std::to_string(top * 1000) + ", 'Haupt " +
                                       std::to_string(top) + "', 0, " + std::to_string(top * 1000) + ")";
            sqlite3_exec(db, topSql.c_str(), nullptr, nullptr, nullptr);
            for (int sub = 1; sub <= 50; ++sub) {
                const std::string subSql = "INSERT INTO Categories VALUES (" + std::to_string(top * 1000 + sub) +
                                           ", 'Unter " + std::to_string(sub) + "', " + std::to_string(top * 1000) +
                                           ", " + std::to_string(top * 1000) + ")";
                sqlite3_exec(db, subSql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        // Folder 100 with parent 0 holds sections 1 to 20, so SectionPath can build a two-level
        // path for every article.
        sqlite3_exec(db, "INSERT INTO Sections (id, name, ppid, imgid) VALUES (100, 'Haus', 0, 1)", nullptr, nullptr,
                     nullptr);
        for (int s = 1; s <= 20; ++s) {
            const std::string sql = "INSERT INTO Sections (id, name, ppid, imgid) VALUES (" + std::to_string(s) +
                                    ", 'Sektion " + std::to_string(s) + "', 100, 2)";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_stmt* insert = nullptr;
        // private and currencyid are fixed in the SQL; the remaining 24 placeholders are bound in
        // column order through the counter c.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO Articles (id, title, subtitle, sektion, watched, image, private, allcurrent, "
            "typeid, currencyid, curprice, buynowprice, startprice, curbids, amount, starttime, endtime, "
            "originalend, firstsave, lastsave, seller, highestbidder, category1, category2, region, "
            "snote) VALUES (?,?,?,?,?,?,0,?,?,4,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            -1, &insert, nullptr);
        for (int i = 0; i < ArticleCount; ++i) {
            std::string title;
            // Three to seven random words, each followed by a blank; pop_back removes the last
            // blank.
            for (int w = 0, n = 3 + pick(5); w < n; ++w)
                title += std::string(words[pick(std::size(words))]) + ' ';
            title.pop_back();
            // Three rows in ten get a subtitle; the others store NULL there.
            const std::string subtitle = pick(10) < 3 ? "Sehr guter Zustand; wenig benutzt" : "";
            // Up to three years before Now, then forward by up to ten days, so some articles are
            // still running.
            const QDateTime end = Now.addSecs(-static_cast<qint64>(pick(3 * 365 * 24)) * 3600 + pick(10 * 24 * 3600));
            // Rows 0 to 9,999 go to the big section and the others to a random one of sections 2
            // to 20.
            const int section = i < BigSectionSize ? BigSection : 2 + pick(19);
            const int type = 1 + pick(3);
            const std::string endText = StorageTime::FromDateTime(end).toStdString();
            const std::string startText = StorageTime::FromDateTime(end.addDays(-7)).toStdString();
            const std::string saved = StorageTime::FromDateTime(end.addDays(-3)).toStdString();
            const std::string seller = "verkaeufer" + std::to_string(pick(5000));
            // One row in ten gets a two-line note with a CR LF inside, so some exported fields
            // span lines.
            const std::string note = pick(10) == 0 ? "Notiz\r\nzweite Zeile" : "";
            int c = 0;
            sqlite3_bind_int64(insert, ++c, FirstId + i);
            sqlite3_bind_text(insert, ++c, title.c_str(), -1, SQLITE_TRANSIENT);
            if (subtitle.empty())
                sqlite3_bind_null(insert, ++c);
            else
                sqlite3_bind_text(insert, ++c, subtitle.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, ++c, section);
            sqlite3_bind_int(insert, ++c, pick(100) < 2 ? 1 : 0);
            sqlite3_bind_int(insert, ++c, pick(2));
            // allcurrent is 1 exactly for rows that ended before Now.
            sqlite3_bind_int(insert, ++c, end < Now ? 1 : 0);
            sqlite3_bind_int(insert, ++c, type);
            // Type 2 rows store no current price and type 1 rows no buy-now price; type 3 rows
            // have both. Current prices run from 1 to 500 units, half of them with half a unit
            // added (5000).
            if (type == 2)
                sqlite3_bind_null(insert, ++c);
            else
                sqlite3_bind_int64(insert, ++c, 10000 * (1 + pick(500)) + 5000 * pick(2));
            if (type == 1)
                sqlite3_bind_null(insert, ++c);
            else
                sqlite3_bind_int64(insert, ++c, 10000 * (1 + pick(800)));
            sqlite3_bind_int64(insert, ++c, 10000);
            sqlite3_bind_int(insert, ++c, pick(30));
            // Only type 2 rows get an amount above one (1 to 20).
            sqlite3_bind_int(insert, ++c, type == 2 ? 1 + pick(20) : 1);
            sqlite3_bind_text(insert, ++c, startText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, endText.c_str(), -1, SQLITE_TRANSIENT);
            // The original end equals the end, and the first and last save times are both three
            // days before the end.
            sqlite3_bind_text(insert, ++c, endText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, saved.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, saved.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, seller.c_str(), -1, SQLITE_TRANSIENT);
            // A quarter of the rows have an empty highest bidder instead of "bieter".
            sqlite3_bind_text(insert, ++c, pick(4) == 0 ? "" : "bieter", -1, SQLITE_STATIC);
            // (1..40)*1000 + (1..50) always names one of the subcategories inserted above; a
            // second category is set for one row in three.
            sqlite3_bind_int(insert, ++c, (1 + pick(40)) * 1000 + 1 + pick(50));
            if (pick(3) == 0)
                sqlite3_bind_int(insert, ++c, (1 + pick(40)) * 1000 + 1 + pick(50));
            else
                sqlite3_bind_null(insert, ++c);
            sqlite3_bind_int(insert, ++c, 1 + pick(30));
            if (note.empty())
                sqlite3_bind_null(insert, ++c);
            else
                sqlite3_bind_text(insert, ++c, note.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("fill: %s", sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    SilentMessages m_messages;
    FixedClock m_clock;
    QTemporaryDir m_dir;
    QString m_path;
    ArticleStore m_store;
    ReferenceData m_reference;
};

BenchDatabase& database()
{
    static BenchDatabase db;
    return db;
}

// Passed to ArticleExport as its section path callback, working on the store's sections table.
QString sectionPath(const QString& number)
{
    return SectionPath(database().Store().Sections(), number, false);
}

// The tool writing every row as CSV into a file: best of three runs.
double toolExportMilliseconds()
{
    double best = 1e12;
    for (int run = 0; run < 3; ++run) {
        QProcess tool;
        tool.setStandardOutputFile(database().OutputFile("sqlite3.csv"));
        const auto start = Clock::now();
        tool.start(QStringLiteral(VINDARO_SQLITE3), {QStringLiteral("-csv"), QStringLiteral("-header"),
                                                     database().Path(), QStringLiteral("SELECT * FROM Articles")});
        tool.waitForFinished(-1);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (tool.exitCode() != 0)
            qFatal("sqlite3: %s", tool.readAllStandardError().constData());
    }
    return best;
}

// Times only `work` for each benchmark iteration and returns the mean in milliseconds; the loop's
// own overhead is left out.
template <typename Work> double timed(benchmark::State& state, Work work)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return total / static_cast<double>(state.iterations());
}

void BM_ExportAllFields(benchmark::State& state)
{
    BenchDatabase& db = database();
    QStringList all;
    // Every column ColMemData defines, so the export writes all fields, derived ones included.
    for (const TExportColumn& column : ColMemData())
        all << column.ColName;
    const QString file = db.OutputFile("export.csv");
    int written = 0;
    const double ms = timed(state, [&] {
        // Each iteration removes the file and uses a new writer, so every run writes a fresh file
        // from the start.
        QFile::remove(file);
        TCSVExporter writer;
        if (!writer.OpenTarget(file))
            qFatal("cannot write %s", qPrintable(file));
        ArticleExport run(all, {&db.Reference(), &db.Store().Categories(), sectionPath});
        // A Run that gives no count is turned into -1, which the check after the loop treats as a
        // failed export.
        written = run.Run(db.Store().Articles(), writer, std::nullopt, {}).value_or(-1);
    });
    if (written != ArticleCount)
        qFatal("export wrote %d rows", written);
    // A function-local static, so the three tool runs happen once, on the first call of this
    // benchmark, outside its timed loop.
    static const double tool = toolExportMilliseconds();
    state.counters["rows"] = written;
    state.counters["sqlite3_ms"] = tool;
    // The export's mean time per iteration divided by the tool's best time.
    state.counters["ratio"] = ms / tool;
}
BENCHMARK(BM_ExportAllFields)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StatisticsSection10000(benchmark::State& state)
{
    ArticleTable& articles = database().Store().Articles();
    ComputeStatistics::Choices choices;
    // Currency 4 with shortcut EUR matches the currency id every article is filled with and the
    // fifth currency of the reference data.
    choices.currency = 4;
    choices.shortcut = QStringLiteral("EUR");
    int offered = 0;
    timed(state, [&] {
        // A new ComputeStatistics for each iteration, so no counts carry over between iterations.
        ComputeStatistics statistics(choices, Now);
        // Every row of the big section is read and counted one by one, so the measured time covers
        // reading the section as well as counting it.
        articles.ForEachRow(ArticleQuery::SectionStatistics(BigSection), [&](const StoredArticle& a) {
            statistics.Count(StatisticsRow::FromStored(a));
            return true;
        });
        // The results are handed to DoNotOptimize, so computing them cannot be dropped from the
        // timed work.
        benchmark::DoNotOptimize(statistics.OverviewValues());
        benchmark::DoNotOptimize(statistics.ChartSlots());
        offered = statistics.Data().offeredCount;
    });
    // The count of the last iteration is reported, a check that the section was read.
    state.counters["offered"] = offered;
}
// A budget in time: judged on the median wall time of five repetitions.
BENCHMARK(BM_StatisticsSection10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with exit code 1 before anything is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The database is built and filled before any benchmark runs, so the fill's time falls in no
    // measurement.
    database();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
