// The module's search call (SearchEbayPnt of the built rules.so) against the simulator, next to a
// plain keep-alive fetch of the same result list with the same network client: the difference is
// what the module adds to the page's transfer (cutting, reading, writing rows).

#include "memtables.h"
#include "moduleexports.h"
#include "records.h"
#include "simlauncher.h"
#include "testplugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The query the benchmark searches for; the simulator's catalogue has more than 100 hits for it.
constexpr const char* Query = "";

// Bundles what both benchmarks need, built once: the temporary program directory, the running
// simulator, the loaded module and the first error met. Members are destroyed in reverse order, so
// the module goes before the simulator and both before the directory is removed.
struct Site
{
    QTemporaryDir dir;
    std::unique_ptr<SimLauncher> sim;
    std::unique_ptr<TTestPlugIn> module;
    // Stays empty only when the copy, the simulator start and the module load all succeeded; the
    // first failing step fills it and stops the rest.
    QString error;
};

Site& site()
{
    // A function-local static, so the lambda runs once, on the first call from either benchmark; a
    // failed setup is kept as it is and never retried.
    static Site s = [] {
        Site made;
        const QString dist = QStringLiteral(VINDARO_DIST_DIR);
        // Fails if rules.so has not been built, since the fresh temporary directory cannot already
        // hold a copy.
        if (!QFile::copy(QDir(dist).filePath(QStringLiteral("rules.so")), made.dir.filePath(QStringLiteral("rules.so")))) {
            made.error = QStringLiteral("rules.so not built");
            return made;
        }
        made.sim = std::make_unique<SimLauncher>(SITESIM_BINARY, std::vector<std::string>{"--seed", "11"},
                                                 made.dir.path().toStdString());
        if (!made.sim->start()) {
            made.error = QString::fromStdString(made.sim->error());
            return made;
        }
        made.module = std::make_unique<TTestPlugIn>(made.dir.path());
        // A failed load leaves the module object in place, so callers must test the error text,
        // not the pointer.
        if (!made.module->Load())
            made.error = made.module->LastError();
        return made;
    }();
    return s;
}

// The address the module builds for a first result page of the query.
std::string searchAddress(const SimLauncher& sim)
{
    // The query is inserted as it is, without percent-encoding, between the fixed parameters;
    // maxRecordsPerPage asks for up to 100 rows on the page.
    return sim.baseUrl() +
           "/search/search.dll?MfcISAPICommand=GetResult&st=2&SortProperty=MetaEndSort&itemtimedisp=1&shortcut=4"
           "&maxRecordsPerPage=100&itf=0&skip=0&category0=&srchdesc=n&query=" +
           Query + "&minprice=&maxprice=";
}

void BM_ModuleSearchCall(benchmark::State& state)
{
    Site& s = site();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    // Resolved outside the timed loop, so only the call itself is measured.
    auto search = VINDARO_RESOLVE(*s.module, SearchEbayPnt);
    CurrencyMemTable currencies;
    // The module fills the currency table once, and every search reuses it.
    VINDARO_RESOLVE(*s.module, ReadCurrPnt)(&currencies);
    std::size_t rows = 0;
    for (auto _ : state) {
        // A fresh table each iteration, so rows never pile up across searches and the count
        // reflects one search.
        ResultMemTable table;
        TDbReturning holder{&table, nullptr};
        TDbReturning* variable = &holder;
        search(variable, &currencies, Query, 0, "", 0, 0, "", "", "", 0, "", "");
        rows = table.Rows().size();
        // Releases the total text the search leaves in the holder, so repeated iterations do not
        // accumulate it.
        FreeText(holder.total);
    }
    // Only the last iteration's row count is checked, after timing ends.
    if (rows == 0)
        state.SkipWithError("the search gave no rows");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ModuleSearchCall)->Unit(benchmark::kMillisecond);

void BM_PlainKeepAliveFetch(benchmark::State& state)
{
    Site& s = site();
    // Needs only the simulator, so this baseline still runs when the module failed to load.
    if (!s.sim || !s.sim->running()) {
        state.SkipWithError("no simulator");
        return;
    }
    // One manager for all iterations, so its connection to the simulator is kept alive between
    // requests.
    QNetworkAccessManager network;
    const QUrl address = QUrl::fromEncoded(QByteArray::fromStdString(searchAddress(*s.sim)));
    qint64 bytes = 0;
    for (auto _ : state) {
        QNetworkReply* reply = network.get(QNetworkRequest(address));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Blocks in a local event loop until the reply finishes; the request makes no progress
        // without one.
        loop.exec();
        bytes = reply->readAll().size();
        // Deleted later by an event loop rather than at once inside the timed code.
        reply->deleteLater();
    }
    if (bytes == 0)
        state.SkipWithError("no page arrived");
    state.counters["page_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_PlainKeepAliveFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Event loops and the network manager need the application object.
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
