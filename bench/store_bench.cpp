// The article store with 100,000 stored articles: the status-bar count, the watched list, a section
// of 10,000 articles, a title search and saving 1,000 articles, each next to the same statement run
// by the sqlite3 command-line tool on the same file.
//
// How the sqlite3 figure is taken: one sqlite3 process runs the statement N times from a script
// (values written in as literals, output to /dev/null); a second process runs "SELECT 1;" N times.
// The difference divided by N is the statement's own cost without starting the tool, opening the
// file and printing a line. Each is the best of three runs. Saving: 1,000 INSERT statements, each
// its own transaction as in the store, with the store's "PRAGMA synchronous = NORMAL".
// Counters: sqlite3_ms (the tool, per statement or per 1,000 saves) and ratio (store / tool).

#include "articlestore.h"
#include "services.h"
#include "storeformats.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// Compares the article store's reads and saves with the sqlite3 command-line tool on the same
// database file. database() builds BenchDatabase once, before any benchmark runs. BenchDatabase
// creates the file from the schema in a temporary directory, fills it with generated articles
// directly through SQLite, and then opens it through ArticleStore under a fixed clock. Each
// benchmark times the store call with timed() and then takes a per-statement tool time from
// toolMilliseconds, which runs generated scripts through the tool and subtracts a baseline.
// report() writes the counters. Each tool time is computed once per process, kept either in a
// static or in a cache keyed by name.
constexpr int ArticleCount = 100000;
// The first BigSectionSize articles go to this section; all others go to sections 2 to 20.
constexpr int BigSection = 1;
constexpr int BigSectionSize = 10000;
constexpr qint64 FirstId = 100000000000; // twelve digits, as the site's numbers grew
// Reference time used to generate end times and returned by FixedClock.
const QDateTime Now(QDate(2008, 1, 1), QTime(12, 0, 0));

// Returns the same moment on every call; the BenchDatabase constructor installs it as the host
// clock before the store opens.
class FixedClock final : public IClock
{
public:
    QDateTime Now() const override { return ::Now; }
};

// The database: made from the schema like the build does, filled directly through SQLite.
class BenchDatabase
{
public:
    BenchDatabase()
    {
        // m_clock is declared before m_store, so the clock is built before the store and destroyed
        // after it.
        HostServices::Install(nullptr, &m_clock, nullptr);
        m_path = m_dir.filePath(StoreDatabase::FileName());
        QFile schema(QStringLiteral(VINDARO_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            qFatal("schema.sql not found");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(m_path).constData(), &db);
        // The whole schema text runs as one multi-statement exec; any error ends the process.
        if (sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("schema: %s", sqlite3_errmsg(db));
        // The file is filled before the store opens, so the store sees the finished data.
        fill(db);
        sqlite3_close(db);
        if (m_store.Open(m_dir.path()) != StoreDatabase::OpenResult::Opened)
            qFatal("open: %s", qPrintable(m_store.LastError()));
    }

    ArticleStore& Store() { return m_store; }
    QString Path() const { return m_path; }
    // Hands out increasing ids above all filled ones; saves through the store and through the tool
    // both draw from it, so no two inserts share an id.
    qint64 NextId() { return m_nextId++; }

private:
    static void fill(sqlite3* db)
    {
        static const char* const words[] = {
            "Lampe",          "Messing",      "Tisch",    "Stuhl",     "Vase",   "Jugendstil", "Bauhaus",   "Uhr",
            "Taschenuhr",     "Silber",       "Gold",     "Ring",      "Kette",  "Brosche",    "Porzellan", "Meissen",
            "Teller",         "Tasse",        "Kanne",    "Glas",      "Römer",  "Karaffe",    "Spiegel",   "Rahmen",
            "Gemälde",        "Öl",           "Aquarell", "Buch",      "Atlas",  "Karte",      "Münze",     "Medaille",
            "Orden",          "Briefmarke",   "Brief",    "Foto",      "Kamera", "Objektiv",   "Radio",     "Röhre",
            "Plattenspieler", "Schallplatte", "Modell",   "Eisenbahn", "Puppe",  "Teddy",      "Blech",     "Spielzeug",
            "Kommode",        "Schrank",      "Truhe",    "Teppich",   "Kerze",  "Leuchter",   "Zinn",      "Kupfer",
            "Bronze",         "Figur",        "Skulptur", "alt",       "selten", "schön",
        };
        // Fixed seed, so every run generates the same articles.
        std::mt19937 random(4711);
        // Returns a value from 0 to n-1.
        auto pick = [&random](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        // All 100,000 inserts share one transaction instead of committing one by one.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        // Every row gets private 0, currencyid 4 and amount 1; the other 21 placeholders are bound
        // in order through the counter c.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO Articles (id, title, subtitle, sektion, watched, image, private, allcurrent, "
            "typeid, currencyid, curprice, buynowprice, startprice, curbids, amount, starttime, endtime, "
            "originalend, firstsave, lastsave, seller, highestbidder, category1, region) "
            "VALUES (?,?,?,?,?,?,0,?,?,4,?,?,?,?,1,?,?,?,?,?,?,?,?,?)",
            -1, &insert, nullptr);
        for (int i = 0; i < ArticleCount; ++i) {
            QString title;
            // Each title has three to seven words; the trailing space is trimmed below.
            for (int w = 0, n = 3 + pick(5); w < n; ++w)
                title += QString::fromUtf8(words[pick(std::size(words))]) + QLatin1Char(' ');
            const std::string titleUtf8 = title.trimmed().toStdString();
            // About three articles in ten get a subtitle; the rest store NULL.
            const std::string subtitle = pick(10) < 3 ? "Sehr guter Zustand, wenig benutzt" : "";
            // Ends over the last three years and the next ten days; most ended ones were refreshed.
            const QDateTime end = Now.addSecs(-static_cast<qint64>(pick(3 * 365 * 24)) * 3600 + pick(10 * 24 * 3600));
            // The end goes pick(26280) hours back and then up to 864,000 seconds forward; for
            // example, 0 hours and 3,600 seconds put it one hour after Now, so the article has not
            // ended.
            const bool ended = end < Now;
            const int section = i < BigSectionSize ? BigSection : 2 + pick(19);
            const std::string endText = StorageTime::FromDateTime(end).toStdString();
            const std::string startText = StorageTime::FromDateTime(end.addDays(-7)).toStdString();
            const std::string saved = StorageTime::FromDateTime(end.addDays(-3)).toStdString();
            const std::string seller = "verkaeufer" + std::to_string(pick(5000));
            // c counts placeholders from 1, so the order of the bind calls must follow the column
            // list.
            int c = 0;
            sqlite3_bind_int64(insert, ++c, FirstId + i);
            sqlite3_bind_text(insert, ++c, titleUtf8.c_str(), -1, SQLITE_TRANSIENT);
            if (subtitle.empty())
                sqlite3_bind_null(insert, ++c);
            else
                sqlite3_bind_text(insert, ++c, subtitle.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, ++c, section);
            // About 2% of the articles are watched.
            sqlite3_bind_int(insert, ++c, pick(100) < 2 ? 1 : 0);
            sqlite3_bind_int(insert, ++c, pick(2));
            // About 95% of ended articles get allcurrent 1; an article that has not ended always
            // gets 0. That leaves a share of ended articles with allcurrent 0 for the expired
            // count to find.
            sqlite3_bind_int(insert, ++c, ended && pick(100) < 95 ? 1 : 0);
            sqlite3_bind_int(insert, ++c, 1 + pick(3));
            // Prices are multiples of 10,000, from 10,000 to 5,000,000.
            sqlite3_bind_int64(insert, ++c, 10000 * (1 + pick(500)));
            sqlite3_bind_null(insert, ++c);
            sqlite3_bind_int64(insert, ++c, 10000);
            sqlite3_bind_int(insert, ++c, pick(30));
            sqlite3_bind_text(insert, ++c, startText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, endText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, endText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, saved.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, saved.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, seller.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, "bieter", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, ++c, 1000 + pick(3000));
            sqlite3_bind_int(insert, ++c, 1 + pick(24));
            // Any failed insert ends the process.
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("fill: %s", sqlite3_errmsg(db));
            // Reset lets the statement run again; every placeholder is bound anew in the next
            // pass.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    FixedClock m_clock;
    QTemporaryDir m_dir;
    QString m_path;
    ArticleStore m_store;
    // Starts at FirstId + 1,000,000, well above the filled ids FirstId to FirstId + 99,999.
    qint64 m_nextId = FirstId + 10 * ArticleCount;
};

BenchDatabase& database()
{
    // main calls this before the benchmarks run, so building and filling the database is never
    // timed.
    static BenchDatabase db;
    return db;
}

// --- the sqlite3 tool ------------------------------------------------------------------------------

QString literal(const QVariant& value)
{
    // Null becomes NULL, and a string is single-quoted with each quote doubled, so it's becomes
    // 'it''s'; any other value is written as its text form.
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    return value.toString();
}

// The statement with its values written in.
QString withLiterals(const QString& sql, const QVariantList& values)
{
    QString out;
    qsizetype next = 0;
    // Replaces each ? in order with the next value; once the values run out, any further ? is kept
    // as it is.
    for (QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size())
            out += literal(values[next++]);
        else
            out += c;
    }
    return out;
}

// Times one run of the tool with the script as standard input, so process start and file opening
// are included; a nonzero exit code ends the process.
double runScript(const QString& script)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.sql"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(script.toUtf8());
    out.close();
    QProcess tool;
    tool.setStandardInputFile(file);
    tool.setStandardOutputFile(QProcess::nullDevice());
    const auto start = Clock::now();
    tool.start(QStringLiteral(VINDARO_SQLITE3), {QStringLiteral("-batch"), database().Path()});
    // Waits with no time limit.
    tool.waitForFinished(-1);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (tool.exitCode() != 0)
        qFatal("sqlite3: %s", tool.readAllStandardError().constData());
    return ms;
}

// Milliseconds of one run of the statements (N of them) in the tool, less N trivial statements.
// `statements` is asked anew for each run (saves need new article numbers).
double toolMilliseconds(const QString& prefix, const std::function<QStringList()>& statements)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QString work = prefix;
        QString base = prefix;
        // statements() is called once per run, so a generator can supply fresh ids each time; base
        // gets one SELECT 1 per statement, so both scripts have the same number of lines.
        for (const QString& statement : statements()) {
            work += statement + QStringLiteral(";\n");
            base += QStringLiteral("SELECT 1;\n");
        }
        // Example: a work run of 120 ms and a base run of 20 ms give 100 ms; the smallest of the
        // three differences is kept.
        best = std::min(best, runScript(work) - runScript(base));
    }
    return best;
}

double toolMilliseconds(const QString& prefix, const QStringList& statements)
{
    // Wraps a fixed list so that every run gets the same statements.
    return toolMilliseconds(prefix, [&statements] { return statements; });
}

double toolPerStatement(const QString& name, const ArticleQuery& query, int repeat)
{
    // The cache keeps each tool time by name, so repeated calls for one benchmark run the tool
    // only once.
    static std::map<QString, double> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    const QString sql =
        withLiterals(query.Sql(), query.Values(StoreDatabase::NowText())).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The result is per statement: with repeat 50, a 40 ms difference gives 0.8 ms.
    const double ms = toolMilliseconds(QStringLiteral(".output /dev/null\n"), QStringList(repeat, sql)) / repeat;
    cache[name] = ms;
    return ms;
}

void report(benchmark::State& state, double storeMs, double toolMs)
{
    state.counters["sqlite3_ms"] = toolMs;
    // A ratio above 1 means the store took longer than the tool.
    state.counters["ratio"] = storeMs / toolMs;
}

// --- the benchmarks ------------------------------------------------------------------------------------

template <typename Work> double timed(benchmark::State& state, Work work)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Mean wall milliseconds per iteration, measured around work() alone.
    return total / static_cast<double>(state.iterations());
}

void BM_ExpiredCount(benchmark::State& state)
{
    ArticleTable& articles = database().Store().Articles();
    // DoNotOptimize keeps the count from being optimised away.
    const double ms = timed(state, [&] { benchmark::DoNotOptimize(articles.CountExpiredIncomplete()); });
    // The same statement as the store's, with the clock's now.
    const QString sql = QStringLiteral("SELECT Count(id) AS cnt_abgelaufene FROM Articles WHERE allcurrent = 0 AND "
                                       "endtime < '%1'")
                            .arg(StoreDatabase::NowText());
    // Static, so the 500-statement tool measurement is taken on the first call only.
    static const double tool = toolMilliseconds(QStringLiteral(".output /dev/null\n"), QStringList(500, sql)) / 500;
    report(state, ms, tool);
}
// A budget in time: judged on the median wall time of five repetitions.
BENCHMARK(BM_ExpiredCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void readRows(benchmark::State& state, const QString& name, const ArticleQuery& query, int repeat)
{
    ArticleTable& articles = database().Store().Articles();
    qsizetype rows = 0;
    const double ms = timed(state, [&] {
        const auto result = articles.Rows(query);
        // Rows becomes -1 when the store returns no result.
        rows = result ? result->size() : -1;
        benchmark::DoNotOptimize(rows);
    });
    // The counter shows the row count from the last iteration.
    state.counters["rows"] = static_cast<double>(rows);
    report(state, ms, toolPerStatement(name, query, repeat));
}

void BM_WatchedList(benchmark::State& state)
{
    // Smaller repeat counts are used for queries that return more rows: 50 for the watched list
    // and 10 for the section and the search.
    readRows(state, QStringLiteral("watched"), ArticleQuery::SectionView(ReservedSection::Watched), 50);
}
BENCHMARK(BM_WatchedList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SectionOf10000(benchmark::State& state)
{
    readRows(state, QStringLiteral("section"), ArticleQuery::SectionView(BigSection), 10);
}
BENCHMARK(BM_SectionOf10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TitleSearch(benchmark::State& state)
{
    ArticleSearch search;
    search.text = QStringLiteral("lampe");
    readRows(state, QStringLiteral("search"), *ArticleQuery::DatabaseSearch(search), 10);
}
BENCHMARK(BM_TitleSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

ArticleValues saveRecord(qint64 id)
{
    // Values are display text in German notation (decimal comma, day.month.year), the default
    // locale set in main; the tool's insert writes the same price, 1.234,50, as 12345000, that is
    // 1234.50 × 10000, and the start price 1,00 as 10000.
    ArticleValues v;
    v.image = true;
    v.id = QString::number(id);
    v.title = QStringLiteral("Messing-Lampe Jugendstil um 1920, sehr schön");
    v.currency = QStringLiteral("4");
    v.curprice = QStringLiteral("1.234,50");
    v.curbids = QStringLiteral("12");
    v.endtime = QStringLiteral("20.01.2008 18:00:00");
    v.starttime = QStringLiteral("10.01.2008 18:00:00");
    v.amount = QStringLiteral("1");
    v.seller = QStringLiteral("verkaeufer");
    v.highestbidder = QStringLiteral("bieter");
    v.startprice = QStringLiteral("1,00");
    v.category1 = QStringLiteral("1234");
    v.region = QStringLiteral("5");
    return v;
}

void BM_Save1000(benchmark::State& state)
{
    ArticleTable& articles = database().Store().Articles();
    const double ms = timed(state, [&] {
        for (int i = 0; i < 1000; ++i) {
            // Saves into section BigSection + 1, which is 2, the same section the tool inserts
            // into; every save takes a new id, so rows pile up across iterations and repetitions.
            if (!articles.StoreArticle(saveRecord(database().NextId()), BigSection + 1, false))
                qFatal("save: %s", qPrintable(articles.LastError()));
        }
    });
    // The tool inserts the same rows (new numbers), one transaction each.
    static const double tool = toolMilliseconds(QStringLiteral("PRAGMA synchronous = NORMAL;\n"), [] {
        // Called for each of the three runs, so every run inserts 1,000 new ids; with no explicit
        // BEGIN, each INSERT commits on its own.
        QStringList inserts;
        for (int i = 0; i < 1000; ++i) {
            inserts << QStringLiteral(
                           "INSERT INTO Articles (id, sektion, curbids, title, watched, image, endtime, originalend, "
                           "currencyid, firstsave, lastsave, typeid, curprice, buynowprice, starttime, amount, seller, "
                           "private, highestbidder, startprice, category1, category2, subtitle, region) VALUES (%1, 2, "
                           "12, 'Messing-Lampe Jugendstil um 1920, sehr schön', 0, 1, '2008-01-20 18:00:00', "
                           "'2008-01-20 18:00:00', 4, '%2', '%2', 1, 12345000, NULL, '2008-01-10 18:00:00', 1, "
                           "'verkaeufer', 0, 'bieter', 10000, 1234, NULL, NULL, 5)")
                           .arg(database().NextId())
                           .arg(StoreDatabase::NowText());
        }
        return inserts;
    });
    // Both figures are for 1,000 saves: the store's per iteration and the tool's per script.
    report(state, ms, tool);
}
BENCHMARK(BM_Save1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Created before any Qt object that the benchmarks construct.
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds and fills the database before any timing starts.
    database();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
