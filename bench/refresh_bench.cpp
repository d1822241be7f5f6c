// Refreshing 200 stored articles against the site simulator, next to a plain loop that fetches the
// same 200 article pages with the module's page fetcher (TAdvHttp, keep-alive) in the same run.
//
// The refresh goes the whole way a user's run goes: RefreshArticlesByQuery over a statement, one
// UpdEbayArticlePnt call of the loaded rules.so per article (progress window, fetch, tokenizer,
// article reader), and the merge into the database. It runs in a widget application on the
// offscreen platform, so the module shows its real progress window.
// Counters: fetch_ms (the plain loop for 200 pages), ratio (refresh / fetch loop; goal at most 2).

#include "articlestore.h"
#include "fetcher.h"
#include "moduleexports.h"
#include "quietprogress.h"
#include "referencedata.h"
#include "refreshrun.h"
#include "services.h"
#include "simbench.h"
#include "testplugin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ArticleCount = 200;
constexpr int Section = 1;
constexpr qint64 kEpoch = 1700000000;

// The program directory with rules.so, a rules.ini for the simulator and a database holding 200
// articles of the simulator's catalogue in one section.
class Setup
{
public:
    Setup()
    {
        HostServices::Install(&m_messages, &m_clock, nullptr);
        m_sim = simbench::StartBeside(m_dir.path(), kEpoch);

        for (const std::vector<std::string>& fields : simbench::Catalogue(*m_sim)) {
            if (m_numbers.size() == static_cast<std::size_t>(ArticleCount))
                break;
            m_numbers.push_back(fields.front());
        }

        makeDatabase();
        if (m_store.Open(m_dir.path()) != StoreDatabase::OpenResult::Opened)
            qFatal("open: %s", qPrintable(m_store.LastError()));
        m_plugin = std::make_unique<TTestPlugIn>(m_dir.path());
        if (!m_reference.LoadCurrencies(*m_plugin) || !m_reference.LoadRegions(*m_plugin))
            qFatal("module: %s", qPrintable(m_plugin->LastError()));
        m_run = std::make_unique<RefreshRun>(*m_plugin, m_store.Articles(), m_reference.Currencies(),
                                             m_reference.Regions(), m_progress);
    }

    RefreshRun& Run() { return *m_run; }
    TTestPlugIn& Plugin() { return *m_plugin; }
    ReferenceData& Reference() { return m_reference; }
    const std::string& Number(std::size_t k) const { return m_numbers[k]; }
    std::string PageUrl(std::size_t k) const
    {
        return m_sim->baseUrl() + "/ws/eBayISAPI.dll?ViewItem&item=" + m_numbers[k];
    }
    std::size_t Count() const { return m_numbers.size(); }

private:
    void makeDatabase()
    {
        QFile schema(QStringLiteral(VINDARO_SCHEMA_SQL));
        if (!schema.open(QIODevice::ReadOnly))
            qFatal("schema.sql not found");
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(m_dir.filePath(StoreDatabase::FileName())).constData(), &db);
        if (sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("schema: %s", sqlite3_errmsg(db));
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string& number : m_numbers) {
            const std::string sql = "INSERT INTO Articles (id, sektion, title, currencyid, endtime, amount, typeid) "
                                    "VALUES (" +
                                    number + ", 1, 'Artikel', 4, '2023-11-20 12:00:00', 1, 1)";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    simbench::SilentMessages m_messages;
    simbench::EpochClock m_clock{kEpoch};
    QTemporaryDir m_dir;
    std::unique_ptr<SimLauncher> m_sim;
    std::vector<std::string> m_numbers;
    ArticleStore m_store;
    ReferenceData m_reference;
    std::unique_ptr<TTestPlugIn> m_plugin;
    QuietProgress m_progress;
    std::unique_ptr<RefreshRun> m_run;
};

Setup& setup()
{
    static Setup s;
    return s;
}

double fetchLoopMs()
{
    Setup& s = setup();
    TAdvHttp http;
    const auto start = Clock::now();
    for (std::size_t k = 0; k < s.Count(); ++k) {
        http.ClearText();
        http.SetURL(s.PageUrl(k));
        if (!http.Execute() || http.Text().empty())
            qFatal("page %zu failed", k);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_PlainFetch200(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(fetchLoopMs() / 1000.0);
}
BENCHMARK(BM_PlainFetch200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The module calls of the refresh alone, without the database: where the refresh's time goes.
void BM_ModuleCalls200(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::size_t k = 0; k < s.Count(); ++k) {
            TNewUpdAuction record;
            record.id = s.Number(k);
            VINDARO_RESOLVE(s.Plugin(), UpdEbayArticlePnt)
            (&record, &s.Reference().Currencies(), &s.Reference().Regions());
            if (record.id.empty())
                qFatal("article %zu not read", k);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_ModuleCalls200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Each iteration runs the plain loop and the refresh, so the ratio compares the two side by side.
void BM_Refresh200(benchmark::State& state)
{
    Setup& s = setup();
    double fetchTotal = 0;
    double refreshTotal = 0;
    for (auto _ : state) {
        fetchTotal += fetchLoopMs();
        const auto start = Clock::now();
        const RefreshRun::Result result = s.Run().RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(Section));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result.refreshed != static_cast<int>(s.Count())) {
            state.SkipWithError("not every article was refreshed");
            return;
        }
        refreshTotal += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["fetch_ms"] = fetchTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = refreshTotal / fetchTotal;
}
BENCHMARK(BM_Refresh200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
