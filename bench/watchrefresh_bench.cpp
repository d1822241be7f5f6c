// Klaxira's background refresh with 1,000 watched articles of the simulator's catalogue, 50 of them
// ending within the hour: a simulated hour (the program's clock and the simulator's moved together
// in 5-second steps, one look for due pages at each), and the watch query while a second connection
// merges refreshed articles in a loop.
//
// Counters of BM_SimulatedHour: cpu_s (processor time of this process over the hour: the module's
// calls, the merges, the looks for due articles, and the control requests that move the simulator's
// clock), core_pct (cpu_s against the hour; goal under 1), pages (article pages read), rss_MB and
// peak_MB (this process's resident memory after the hour and at its highest; goal under 60).
// Counters of BM_WatchQueryWhileMerging: idle_ms (the watch query with no writer, measured in the
// same run), ratio (while merging / idle), worst_ms; goal: the median under 5 ms.

#include "articlestore.h"
#include "referencedata.h"
#include "services.h"
#include "settings.h"
#include "simbench.h"
#include "storeformats.h"
#include "testplugin.h"
#include "watchmonitor.h"
#include "watchrefresher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <httplib.h>
#include <sqlite3.h>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kEpoch = 1700000000;
constexpr int WatchedCount = 1000;
constexpr int EndingWithinTheHour = 50;
constexpr int StepSecs = 5;

class MovableClock final : public IClock
{
public:
    QDateTime Now() const override { return QDateTime::fromSecsSinceEpoch(m_now.load()); }
    void Set(qint64 unixTime) { m_now = unixTime; }

private:
    std::atomic<qint64> m_now{kEpoch};
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// VmRSS or VmHWM of this process in MB.
double statusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return -1;
}

// The program directory: rules.so, a rules.ini for the simulator, and a database with 1,000
// watched running articles (50 ending within the hour), last read half an hour before the start.
class Setup
{
public:
    Setup()
    {
        HostServices::Install(&m_messages, &m_clock, nullptr);
        m_sim = simbench::StartBeside(m_dir.path(), kEpoch);

        std::vector<std::pair<std::string, qint64>> soon;
        std::vector<std::pair<std::string, qint64>> later;
        for (const std::vector<std::string>& f : simbench::Catalogue(*m_sim)) {
            const qint64 end = std::stoll(f[7]);
            if (end > kEpoch + 120 && end <= kEpoch + 3600)
                soon.emplace_back(f[0], end);
            else if (end > kEpoch + 3600)
                later.emplace_back(f[0], end);
        }
        if (soon.size() < EndingWithinTheHour || soon.size() + later.size() < WatchedCount)
            qFatal("catalogue too small");
        soon.resize(EndingWithinTheHour);
        later.resize(WatchedCount - EndingWithinTheHour);
        soon.insert(soon.end(), later.begin(), later.end());
        makeDatabase(soon);
        if (m_store.Open(m_dir.path()) != StoreDatabase::OpenResult::Opened)
            qFatal("open: %s", qPrintable(m_store.LastError()));
        m_plugin = std::make_unique<TTestPlugIn>(m_dir.path());
        if (!m_reference.LoadCurrencies(*m_plugin))
            qFatal("module: %s", qPrintable(m_plugin->LastError()));
    }

    std::string Control(const std::string& target) const
    {
        httplib::Client client("127.0.0.1", m_sim->port());
        const auto result = client.Get(target);
        return result ? result->body : std::string();
    }
    void SetClock(qint64 unixTime)
    {
        m_clock.Set(unixTime);
        Control("/_sim/clock?freeze=" + std::to_string(unixTime));
    }

    ArticleStore& Store() { return m_store; }
    TTestPlugIn& Plugin() { return *m_plugin; }
    ReferenceData& Reference() { return m_reference; }
    QString Dir() const { return m_dir.path(); }

private:
    void makeDatabase(const std::vector<std::pair<std::string, qint64>>& articles)
    {
        QFile schema(QStringLiteral(VINDARO_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            qFatal("schema.sql not found");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(m_dir.filePath(StoreDatabase::FileName())).constData(), &db);
        if (sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("schema: %s", sqlite3_errmsg(db));
        const std::string read = StorageTime::FromDateTime(QDateTime::fromSecsSinceEpoch(kEpoch - 1800)).toStdString();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& [number, end] : articles) {
            const std::string endText = StorageTime::FromDateTime(QDateTime::fromSecsSinceEpoch(end)).toStdString();
            const std::string sql = "INSERT INTO Articles (id, sektion, watched, title, currencyid, curprice, curbids, "
                                    "endtime, amount, typeid, firstsave, lastsave) VALUES (" +
                                    number + ", -2, 1, 'Artikel', 4, 10000, 0, '" + endText + "', 1, 1, '" + read +
                                    "', '" + read + "')";
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                qFatal("insert: %s", sqlite3_errmsg(db));
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    simbench::SilentMessages m_messages;
    MovableClock m_clock;
    QTemporaryDir m_dir;
    std::unique_ptr<SimLauncher> m_sim;
    ArticleStore m_store;
    ReferenceData m_reference;
    std::unique_ptr<TTestPlugIn> m_plugin;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_SimulatedHour(benchmark::State& state)
{
    Setup& s = setup();
    int pages = 0;
    double cpu = 0;
    for (auto _ : state) {
        s.SetClock(kEpoch);
        TWatchRefresher refresher(s.Plugin(), s.Store().Articles(), s.Reference());
        QObject::connect(&refresher, &TWatchRefresher::ArticleRefreshed, [&pages] { ++pages; });
        const double start = cpuSeconds();
        refresher.Start();
        for (qint64 t = kEpoch; t <= kEpoch + 3600; t += StepSecs) {
            s.SetClock(t);
            refresher.Tick();
        }
        cpu = cpuSeconds() - start;
        state.SetIterationTime(cpu);
    }
    state.counters["cpu_s"] = cpu;
    state.counters["core_pct"] = cpu / 3600.0 * 100.0;
    state.counters["pages"] = pages;
    state.counters["rss_MB"] = statusMb("VmRSS:");
    state.counters["peak_MB"] = statusMb("VmHWM:");
}
BENCHMARK(BM_SimulatedHour)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

double medianMs(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<double> watchQueries(TWatchMonitor& monitor, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (!monitor.RunWatchQuery().ok)
            qFatal("watch query failed");
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

// The writer: its own connection, merging the watched rows again one transaction each, as a
// background refresh writes them.
void mergeLoop(const QString& dir, std::atomic<bool>& stop, std::atomic<int>& merges)
{
    ArticleStore store;
    if (store.Open(dir) != StoreDatabase::OpenResult::Opened)
        qFatal("writer open: %s", qPrintable(store.LastError()));
    const std::optional<QList<StoredArticle>> rows = store.Articles().Rows(ArticleQuery::WatchedNotEnded());
    if (!rows || rows->isEmpty())
        qFatal("writer: no rows");
    for (qsizetype k = 0; !stop; k = (k + 1) % rows->size()) {
        ArticleValues values = (*rows)[k].Values();
        if (!store.Articles().MergeRefreshedArticle((*rows)[k].id, values))
            qFatal("merge: %s", qPrintable(store.Articles().LastError()));
        ++merges;
    }
}

void BM_WatchQueryWhileMerging(benchmark::State& state)
{
    Setup& s = setup();
    s.SetClock(kEpoch);
    SettingsFile settings(QDir(s.Dir()).filePath(QStringLiteral("alarm.ini")));
    TWatchMonitor monitor(s.Store().Articles(), settings);
    monitor.ReadAlarmWindow();
    double idle = 0;
    double busy = 0;
    double worst = 0;
    int merges = 0;
    for (auto _ : state) {
        idle = medianMs(watchQueries(monitor, 50));
        std::atomic<bool> stop{false};
        std::atomic<int> merged{0};
        std::thread writer(mergeLoop, s.Dir(), std::ref(stop), std::ref(merged));
        while (merged < 10)
            std::this_thread::yield();
        const std::vector<double> times = watchQueries(monitor, 50);
        stop = true;
        writer.join();
        busy = medianMs(times);
        worst = *std::max_element(times.begin(), times.end());
        merges = merged;
        state.SetIterationTime(busy / 1000.0);
    }
    state.counters["idle_ms"] = idle;
    state.counters["ratio"] = idle > 0 ? busy / idle : 0;
    state.counters["worst_ms"] = worst;
    state.counters["merges"] = merges;
}
BENCHMARK(BM_WatchQueryWhileMerging)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
