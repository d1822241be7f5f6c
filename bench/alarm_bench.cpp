// Klaxira: the watch query over 100,000 stored articles of which 1,000 are watched (none ended yet,
// so every watched one is read and walked), next to the same statement stepped through SQLite's own
// interface on the same file (the floor: no rows kept, no marks); and the resident memory of the
// hidden program at idle next to a minimal Qt Widgets program showing an empty window.
// Counters: sqlite_ms (the bare statement), ratio (watch query / bare statement), alarm_MB and
// empty_window_MB.

#include "alarmkeys.h"
#include "articlestore.h"
#include "services.h"
#include "settings.h"
#include "storeformats.h"
#include "watchmonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// The number of rows generated by fill. Every (ArticleCount / WatchedCount)-th of them is watched,
// so exactly WatchedCount rows carry watched = 1.
constexpr int ArticleCount = 100000;
constexpr int WatchedCount = 1000;
// Article ids run from this value upward, one per generated row.
constexpr qint64 FirstId = 100000000000;
// The fixed "now" of the run: the end times are spread around it, the bare statement binds it, and
// FixedClock reports it to the store and the monitor.
const QDateTime Now(QDate(2008, 1, 1), QTime(12, 0, 0));

class FixedClock final : public IClock
{
public:
    // The global Now is qualified with :: because the member function has the same name.
    QDateTime Now() const override { return ::Now; }
};

class BenchDatabase
{
public:
    // Only the clock service is installed; the message and clock-setter services are passed as
    // null. The schema is created and filled through SQLite directly, and the connection is closed
    // before the store opens the file, so the store sees the committed rows.
    BenchDatabase()
    {
        HostServices::Install(nullptr, &m_clock, nullptr);
        m_path = m_dir.filePath(StoreDatabase::FileName());
        QFile schema(QStringLiteral(VINDARO_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            qFatal("schema.sql not found");
        sqlite3* db = nullptr;
        // The file lives in the temporary directory, which QTemporaryDir removes together with the
        // database when the object is destroyed.
        sqlite3_open(QFile::encodeName(m_path).constData(), &db);
        if (sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("schema: %s", sqlite3_errmsg(db));
        fill(db);
        sqlite3_close(db);
        if (m_store.Open(m_dir.path()) != StoreDatabase::OpenResult::Opened)
            qFatal("open: %s", qPrintable(m_store.LastError()));
    }

    ArticleStore& Store() { return m_store; }
    QString Path() const { return m_path; }
    QString Dir() const { return m_dir.path(); }

private:
    static void fill(sqlite3* db)
    {
        // A fixed seed, so every run builds the same data and timings compare across runs.
        std::mt19937 random(4711);
        // A value in [0, n) from the seeded generator.
        auto pick = [&random](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        // All inserts run in one transaction so the fill is not committed row by row.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        // typeid, currencyid, buynowprice, startprice, amount and highestbidder are fixed in the
        // SQL. The 13 placeholders are bound in column order through the running counter c.
        sqlite3_prepare_v2(db,
                           "INSERT INTO Articles (id, title, subtitle, sektion, watched, image, typeid, currencyid, "
                           "curprice, buynowprice, startprice, curbids, amount, starttime, endtime, seller, "
                           "highestbidder, region, snote) VALUES (?,?,?,?,?,?,1,4,?,NULL,10000,?,1,?,?,?,'bieter',?,?)",
                           -1, &insert, nullptr);
        for (int i = 0; i < ArticleCount; ++i) {
            // Every hundredth article is watched and still running (up to ten days ahead); the
            // others end over the last three years and the next ten days.
            const bool watched = i % (ArticleCount / WatchedCount) == 0;
            // A watched row ends 0 to 864,000 seconds after Now. Any other row is moved back by up
            // to 3*365*24-1 hours, then forward by up to ten days, so some of those also end after
            // Now.
            const qint64 offset =
                watched ? pick(10 * 24 * 3600) : -static_cast<qint64>(pick(3 * 365 * 24)) * 3600 + pick(10 * 24 * 3600);
            const QDateTime end = Now.addSecs(offset);
            const std::string title = "Lampe aus Messing, Jugendstil, Nr. " + std::to_string(i);
            // Both times are valid dates between 2004 and 2008, so FromDateTime always gives a
            // full 19-character text here.
            const std::string endText = StorageTime::FromDateTime(end).toStdString();
            const std::string startText = StorageTime::FromDateTime(end.addDays(-7)).toStdString();
            const std::string seller = "verkaeufer" + std::to_string(pick(5000));
            int c = 0;
            sqlite3_bind_int64(insert, ++c, FirstId + i);
            sqlite3_bind_text(insert, ++c, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, "Sehr guter Zustand", -1, SQLITE_STATIC);
            // Watched rows go to section -2; all others are spread over sections 1 to 20.
            sqlite3_bind_int(insert, ++c, watched ? -2 : 1 + pick(20));
            sqlite3_bind_int(insert, ++c, watched ? 1 : 0);
            sqlite3_bind_int(insert, ++c, pick(2));
            // The current price is 1 to 500 units in ten-thousandths.
            sqlite3_bind_int64(insert, ++c, 10000 * (1 + pick(500)));
            sqlite3_bind_int(insert, ++c, pick(30));
            sqlite3_bind_text(insert, ++c, startText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, endText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, ++c, seller.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, ++c, 1 + pick(24));
            if (watched)
                sqlite3_bind_text(insert, ++c, "Bis 50 Euro bieten", -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(insert, ++c);
            if (sqlite3_step(insert) != SQLITE_DONE)
                qFatal("fill: %s", sqlite3_errmsg(db));
            // Resetting lets the prepared statement be reused for the next row; every parameter is
            // bound again before the next step.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    FixedClock m_clock;
    QTemporaryDir m_dir;
    QString m_path;
    ArticleStore m_store;
};

// Built on first use and then shared by the watch benchmark and bareStatementMs, so the
// 100,000-row fill happens only once per process.
BenchDatabase& database()
{
    static BenchDatabase db;
    return db;
}

// The same statement with the same bound value, stepped through every column, each read in its
// stored type.
double bareStatementMs(int repeat)
{
    sqlite3* db = nullptr;
    // A separate read-only connection, so the floor measurement goes through no store code.
    sqlite3_open_v2(QFile::encodeName(database().Path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The page cache the store gives its connection, so both read from memory.
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // The same SQL text the monitor's query uses, so both sides run the same plan.
    const QByteArray sql = ArticleQuery::WatchedNotEnded().Sql().toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    // Bound with SQLITE_STATIC below, which relies on this array living until the statement is
    // finalized.
    const QByteArray now = StorageTime::FromDateTime(Now).toUtf8();
    double best = 1e9;
    // Best of three rounds; each round averages `repeat` full executions of the statement.
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        std::size_t bytes = 0;
        for (int i = 0; i < repeat; ++i) {
            sqlite3_bind_text(statement, 1, now.constData(), -1, SQLITE_STATIC);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // Every column of every row is read in its stored type: integers are summed and
                // other values counted by byte length. This makes SQLite produce each value, which
                // is what the monitor has to pay for too.
                for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c) {
                    if (sqlite3_column_type(statement, c) == SQLITE_INTEGER)
                        bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, c));
                    else
                        bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
                }
            }
            // Resetting makes the next execution start from the first row again.
            sqlite3_reset(statement);
        }
        benchmark::DoNotOptimize(bytes);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repeat);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return best;
}

void BM_WatchQuery100000With1000Watched(benchmark::State& state)
{
    BenchDatabase& db = database();
    // The monitor's settings file lives in the temporary directory; ReadAlarmWindow runs once,
    // outside the timed loop.
    SettingsFile settings(QDir(db.Dir()).filePath(QStringLiteral("alarm.ini")));
    TWatchMonitor monitor(db.Store().Articles(), settings);
    monitor.ReadAlarmWindow();
    Clock::duration spent{};
    for (auto _ : state) {
        // Only the RunWatchQuery call is added to `spent`; the row count check and DoNotOptimize
        // stay outside the measured time.
        const auto start = Clock::now();
        const TWatchMonitor::RunResult result = monitor.RunWatchQuery();
        spent += Clock::now() - start;
        // Every watched row ends at or after Now, so anything other than WatchedCount rows means
        // the query or the data differ from what the ratio assumes.
        if (!result.ok || monitor.Rows().size() != WatchedCount)
            state.SkipWithError("the watch query did not read the 1,000 watched articles");
        benchmark::DoNotOptimize(monitor.MarkedCount());
    }
    const double watch = std::chrono::duration<double, std::milli>(spent).count() / double(state.iterations());
    // The floor is measured after the loop, so its 3 x 50 executions do not count toward the
    // benchmark's own wall time.
    const double bare = bareStatementMs(50);
    state.counters["sqlite_ms"] = bare;
    // The ratio is left at 0 when the floor reads no time, so it never divides by zero.
    state.counters["ratio"] = bare > 0 ? watch / bare : 0;
    state.counters["marked"] = monitor.MarkedCount();
}
// A budget in time: judged on the median wall time of five repetitions.
BENCHMARK(BM_WatchQuery100000With1000Watched)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// --- memory of the hidden program -------------------------------------------------------------

double idleRssMb(const QString& program, const QString& workDir)
{
    // The child is started without a display (offscreen) and with VINDARO_IDLE_RSS_MS=1500. HOME
    // and the XDG directories point into the scratch directory, so its settings and runtime files
    // stay there.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VINDARO_IDLE_RSS_MS"), QStringLiteral("1500"));
    env.insert(QStringLiteral("HOME"), workDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), workDir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), workDir);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {});
    // A child that runs longer than 30 seconds counts as no measurement and gives -1.
    if (!process.waitForFinished(30000))
        return -1;
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype at = out.indexOf("VmRSS:");
    // The child's "VmRSS:     12345 kB" line gives 12345 after the label and blanks, and
    // 12345/1024 is about 12.1 MB. A missing line gives -1.
    return at < 0 ? -1.0 : out.mid(at + 6).trimmed().split(' ').first().toDouble() / 1024.0;
}

void BM_IdleMemoryOfTheHiddenProgram(benchmark::State& state)
{
    QTemporaryDir programDir;
    // Owner-only access, since the same directory also serves as the child's XDG_RUNTIME_DIR,
    // which is expected to be private to its owner.
    QFile::setPermissions(programDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program and its files are copied from the build's distribution directory into the
    // scratch directory, so it runs next to its own copies.
    for (const char* name : {"alarm", "rules.so", "rules.ini", "db.sqlite", "alarm.wav"}) {
        const QString file = QString::fromLatin1(name);
        QFile::copy(QStringLiteral(VINDARO_DIST_DIR "/") + file, programDir.filePath(file));
    }
    double alarm = 0;
    double empty = 0;
    // Iterations(1) makes the loop run once; both programs are measured one after the other in the
    // same environment.
    for (auto _ : state) {
        alarm = idleRssMb(programDir.filePath(QStringLiteral("alarm")), programDir.path());
        empty = idleRssMb(QStringLiteral(EMPTY_WINDOW), programDir.path());
    }
    // Only a missing figure for alarm skips the result; a missing empty-window figure leaves the
    // ratio at 0.
    if (alarm < 0)
        state.SkipWithError("alarm did not report its memory");
    state.counters["alarm_MB"] = alarm;
    state.counters["empty_window_MB"] = empty;
    state.counters["ratio"] = empty > 0 ? alarm / empty : 0;
}
BENCHMARK(BM_IdleMemoryOfTheHiddenProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // German number and date texts for every conversion in the run, as the program itself sets
    // them.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
