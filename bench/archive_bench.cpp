// Archiving an article page with 12 pictures against the site simulator, next to a plain loop that
// fetches the same page and the same pictures over one kept-alive connection in the same run.
//
// The archive goes the whole way a user's "Seite archivieren" goes: the module's article address
// (through the site's redirect), the page, the module's picture links, every picture streamed into
// its file, the rewritten page and the index file. Each iteration writes a new copy and removes it.
// Counters: fetch_ms (the plain loop), ratio (archive / fetch loop; goal at most 1.5).

#include "archivefolder.h"
#include "archiverun.h"
#include "archivesite.h"
#include "pagerewriter.h"
#include "services.h"
#include "simbench.h"
#include "testplugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kEpoch = 1700000000;
constexpr int Pictures = 12;

class Setup
{
public:
    Setup()
    {
        HostServices::Install(&m_messages, &m_clock, nullptr);
        m_sim = simbench::StartBeside(m_dir.path(), kEpoch);

        // An article whose page shows 12 pictures, none lost and none huge.
        const std::string wanted = ",pictures" + std::to_string(Pictures) + ",";
        for (const std::vector<std::string>& f : simbench::Catalogue(*m_sim)) {
            if (f.size() > 2 && (',' + f[2]).find(wanted) != std::string::npos &&
                f[2].find("missingpicture") == std::string::npos && f[2].find("hugepicture") == std::string::npos) {
                m_number = std::stoll(f[0]);
                break;
            }
        }
        if (m_number == 0)
            qFatal("no article with %d pictures", Pictures);

        m_plugin = std::make_unique<TTestPlugIn>(m_dir.path());
        m_folder = std::make_unique<ArchiveFolder>(m_dir.filePath(QStringLiteral("Archiv")));
        m_run = std::make_unique<ArchiveRun>(*m_folder, ModuleArchiveSite(*m_plugin), nullptr);

        // The plain loop's addresses: the page and what the archive fetches of it.
        if (!Archive())
            qFatal("not archived");
        const auto copy = m_folder->Latest(m_number);
        QFile original(QDir(copy->folder).filePath(QStringLiteral("original.html")));
        if (!original.open(QIODevice::ReadOnly))
            qFatal("no page");
        const QByteArray page = original.readAll();
        const QUrl address(copy->address);
        QSet<QUrl> linked;
        for (const QByteArray& link : ModuleArchiveSite(*m_plugin).pictureLinks(page))
            linked.insert(PageRewriter::Resolve(link, address));
        m_paths.push_back(address.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        for (const QUrl& url : PageRewriter(page, address, linked).Pictures())
            m_paths.push_back(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        m_pictures = copy->pictures;
        m_folder->Remove(m_number);
    }

    // Archives the article once; whether a whole copy was written.
    bool Archive()
    {
        QEventLoop loop;
        QObject::connect(m_run.get(), &ArchiveRun::Finished, &loop, &QEventLoop::quit);
        m_run->Enqueue({m_number});
        if (m_run->Running())
            loop.exec();
        return m_folder->HasArchive(m_number);
    }

    double FetchLoopMs() const
    {
        httplib::Client client("127.0.0.1", m_sim->port());
        client.set_keep_alive(true);
        const auto start = Clock::now();
        for (const std::string& path : m_paths) {
            const auto result = client.Get(path.c_str());
            if (!result || result->status != 200 || result->body.empty())
                qFatal("%s failed", path.c_str());
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    ArchiveFolder& Folder() { return *m_folder; }
    qint64 Number() const { return m_number; }
    int PicturesKept() const { return m_pictures; }

private:
    simbench::SilentMessages m_messages;
    simbench::EpochClock m_clock{kEpoch};
    QTemporaryDir m_dir;
    std::unique_ptr<SimLauncher> m_sim;
    qint64 m_number = 0;
    std::unique_ptr<TTestPlugIn> m_plugin;
    std::unique_ptr<ArchiveFolder> m_folder;
    std::unique_ptr<ArchiveRun> m_run;
    std::vector<std::string> m_paths;
    int m_pictures = 0;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_PlainFetchPageAndPictures(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(setup().FetchLoopMs() / 1000.0);
}
BENCHMARK(BM_PlainFetchPageAndPictures)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Each iteration runs the plain loop and the archive, so the ratio compares the two side by side.
void BM_ArchivePage12Pictures(benchmark::State& state)
{
    Setup& s = setup();
    double fetchTotal = 0;
    double archiveTotal = 0;
    for (auto _ : state) {
        fetchTotal += s.FetchLoopMs();
        const auto start = Clock::now();
        const bool whole = s.Archive();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!whole) {
            state.SkipWithError("not archived");
            return;
        }
        archiveTotal += ms;
        state.SetIterationTime(ms / 1000.0);
        s.Folder().Remove(s.Number());
    }
    state.counters["pictures"] = s.PicturesKept();
    state.counters["fetch_ms"] = fetchTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = archiveTotal / fetchTotal;
}
BENCHMARK(BM_ArchivePage12Pictures)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
