// Tabs over 100,000 stored articles in a started main window: opening a section of 10,000 articles
// and a database search over all of them into a new tab (rows read, grid filled and painted), each
// next to the same statement run by the sqlite3 tool on the same file.
//
// The sqlite3 figure: one process runs the statement N times from a script (values written in as
// literals, output to /dev/null), a second runs "SELECT 1;" N times; the difference over N is the
// statement's own cost. Best of three. Counters: sqlite3_ms, rows, ratio (tab / tool; goal 1.5).

#include "articlegrid.h"
#include "articletab.h"
#include "fakeservices.h"
#include "mainwindow.h"
#include "programdir.h"
#include "searchtabs.h"
#include "secretstore.h"
#include "storedatabase.h"
#include "storedcommands.h"
#include "storedtabs.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// Times the opening of article tabs in a started main window and compares it with the sqlite3 tool
// on the same file. world() builds everything once: fake services with a set clock, a temporary
// program directory with copied files, a database filled with generated articles, and a started,
// shown Tmainfrm whose browser pages are inert Page objects. openTabs times one open action plus
// rendering of the active tab, then closes all tabs outside the timing. The tool time for the
// tab's query is measured once per SQL text. main selects the offscreen platform before
// QApplication exists and destroys the window while the application still exists.
constexpr int ArticleCount = 100000;
constexpr int BigSection = 1;
constexpr int BigSectionSize = 10000;

// Browser page that only remembers the last address it was sent to; RunScript calls its callback
// at once with an empty value, so nothing waits on a script result.
class Page final : public BrowserPage
{
public:
    explicit Page(QWidget* parent) : BrowserPage(parent) {}
    void Navigate(const QUrl& url) override { m_url = url; }
    void Refresh() override {}
    void Back() override {}
    void Forward() override {}
    void Stop() override {}
    QUrl Url() const override { return m_url; }
    QString Title() const override { return {}; }
    bool IsBusy() const override { return false; }
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void RunScript(const QString&, const std::function<void(const QVariant&)>& done) override
    {
        if (done)
            done(QVariant());
    }
    void KeepOffline(const QString&) override {}

private:
    QUrl m_url;
};

// Adds generated articles to the file at path in one transaction.
void fill(const QString& path)
{
    static const char* const words[] = {"Lampe",     "Messing", "Tisch",  "Stuhl",   "Vase", "Jugendstil",
                                        "Bauhaus",   "Uhr",     "Silber", "Gold",    "Ring", "Kette",
                                        "Porzellan", "Teller",  "Glas",   "Spiegel", "Buch", "Karte",
                                        "Münze",     "Radio",   "Modell", "Puppe",   "alt"};
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Every row gets currencyid 4, amount 1, allcurrent 0 and private 0; the other 15 placeholders
    // are bound by position.
    sqlite3_prepare_v2(db,
                       "INSERT INTO Articles (id, sektion, title, subtitle, watched, image, currencyid, curprice, "
                       "curbids, endtime, originalend, starttime, firstsave, lastsave, typeid, amount, seller, "
                       "allcurrent, private) VALUES (?, ?, ?, ?, ?, ?, 4, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0, 0)",
                       -1, &insert, nullptr);
    // Fixed seed, so every run generates the same data.
    std::mt19937 random(7);
    auto pick = [&](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    for (int i = 0; i < ArticleCount; ++i) {
        // The first 10,000 articles go to BigSection; all others go to sections 2 to 20.
        const int section = i < BigSectionSize ? BigSection : 2 + pick(19);
        std::string title;
        for (int w = 0; w < 4; ++w)
            title += std::string(w ? " " : "") + words[pick(std::size(words))];
        const std::string subtitle = pick(3) == 0 ? std::string("mit Zubehör ") + words[pick(std::size(words))] : "";
        char end[32];
        // Days stop at 28, so every generated date is valid in every month.
        std::snprintf(end, sizeof end, "2007-%02d-%02d %02d:%02d:00", 1 + pick(12), 1 + pick(28), pick(24), pick(60));
        sqlite3_bind_int64(insert, 1, 100000000000LL + i);
        sqlite3_bind_int(insert, 2, section);
        sqlite3_bind_text(insert, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        if (subtitle.empty())
            sqlite3_bind_null(insert, 4);
        else
            sqlite3_bind_text(insert, 4, subtitle.c_str(), -1, SQLITE_TRANSIENT);
        // About one article in ten is watched, and about three in four have an image.
        sqlite3_bind_int(insert, 5, pick(10) == 0);
        sqlite3_bind_int(insert, 6, pick(4) != 0);
        // Prices are multiples of 10,000, from 10,000 up to 500,000,000.
        sqlite3_bind_int64(insert, 7, 10000LL * (1 + pick(50000)));
        sqlite3_bind_int(insert, 8, pick(30));
        sqlite3_bind_text(insert, 9, end, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 10, end, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 11, "2006-12-01 10:00:00", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 12, "2006-12-02 10:00:00", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 13, "2006-12-02 10:00:00", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 14, 1 + pick(3));
        const std::string seller = "verkaeufer" + std::to_string(pick(500));
        sqlite3_bind_text(insert, 15, seller.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct World
{
    ScopedFakeServices services;
    TempProgramDir dir;
    MemorySecretStore secrets;
    std::unique_ptr<Tmainfrm> window;

    World()
    {
        // The clock is set before the window starts.
        services.clock.Set(QDateTime(QDate(2007, 6, 1), QTime(12, 0, 0)));
        dir.CopyFromDist(QStringLiteral("rules.so"));
        dir.CopyFromDist(QStringLiteral("rules.ini"));
        dir.CopyFromDist(QStringLiteral("db.sqlite"));
        // The database is filled after the files are copied and before the window opens the
        // program directory.
        fill(dir.File(StoreDatabase::FileName()));
        dir.Write(QStringLiteral("kor.ini"),
                  QByteArray("[Main]\nLastUpdateCheck=99999\nCheckUpdateDays=0\n[Dimensions]\nLeft=0\nTop=0\n"
                             "Width=1000\nHeight=700\nMyWindowState=False\n"));
        window = std::make_unique<Tmainfrm>(
            Tmainfrm::Services{dir.Path(), &secrets, [](QWidget* parent, bool) -> BrowserPage* {
                                   return new Page(parent);
                               }});
        // A window that fails to start ends the process.
        if (!window->StartUp())
            qFatal("the window did not start");
        window->ShowRestored();
        // Handles the events that are still pending after showing, before the first timed open.
        QApplication::processEvents();
    }
};

World& world()
{
    // main builds this before the benchmarks run and releases the window before returning.
    static World w;
    return w;
}

// --- the sqlite3 tool ---------------------------------------------------------------------------

QString literal(const QVariant& value)
{
    // Writes a value as an SQL literal: NULL, a single-quoted string with each quote doubled, or
    // its text form.
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    return value.toString();
}

QString withLiterals(const QString& sql, const QVariantList& values)
{
    QString out;
    qsizetype next = 0;
    for (QChar c : sql) {
        // Each ? takes the next value, as long as values remain.
        if (c == QLatin1Char('?') && next < values.size())
            out += literal(values[next++]);
        else
            out += c;
    }
    return out;
}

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
    // Runs the tool against the world's database file.
    tool.start(QStringLiteral(VINDARO_SQLITE3),
               {QStringLiteral("-batch"), world().dir.File(StoreDatabase::FileName())});
    tool.waitForFinished(-1);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (tool.exitCode() != 0)
        qFatal("sqlite3: %s", tool.readAllStandardError().constData());
    return ms;
}

// Best of three runs of the work script minus the baseline, divided by repeat; for example, 30 ms
// over 10 statements is 3 ms.
double toolPerStatement(const ArticleQuery& query, int repeat)
{
    const QString sql =
        withLiterals(query.Sql(), query.Values(StoreDatabase::NowText())).replace(QLatin1Char('\n'), QLatin1Char(' '));
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QString work = QStringLiteral(".output /dev/null\n");
        QString base = work;
        for (int k = 0; k < repeat; ++k) {
            work += sql + QStringLiteral(";\n");
            base += QStringLiteral("SELECT 1;\n");
        }
        best = std::min(best, runScript(work) - runScript(base));
    }
    return best / repeat;
}

// Opens a tab, lets it paint, and closes it again outside the timing.
template <typename Open> void openTabs(benchmark::State& state, const ArticleQuery& query, Open open)
{
    Tmainfrm& window = *world().window;
    TSearchTabs& tabs = window.SearchTabs();
    double total = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The freshly opened tab is taken to be the active tab.
        open();
        TArticleTab* tab = tabs.ActiveTab();
        // Rendering into a pixmap of the tab's size makes the painting part of the timed work.
        QPixmap target(tab->size());
        tab->render(&target);
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Rows are read after the timing stops; the counter shows the count from the last
        // iteration.
        rows = tab->Grid().RowCount();
        // Closing the tabs and handling the events that follow stay outside the timing.
        state.PauseTiming();
        tabs.CloseAllTabs();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double ms = total / static_cast<double>(state.iterations());
    // Keyed by SQL text, so the tool is run only once per query for the whole process.
    static std::map<QString, double> tool;
    const QString key = query.Sql();
    if (!tool.count(key))
        tool[key] = toolPerStatement(query, 10);
    state.counters["rows"] = rows;
    state.counters["sqlite3_ms"] = tool[key];
    // A ratio above 1 means the tab took longer than the tool.
    state.counters["ratio"] = ms / tool[key];
}

void BM_OpenSectionOf10000(benchmark::State& state)
{
    TStoredTabs& stored = world().window->StoredCommands().StoredTabs();
    openTabs(state, ArticleQuery::SectionView(BigSection),
             [&] { stored.SecOpenCmdExecute(BigSection, QStringLiteral("Große Sektion")); });
}
BENCHMARK(BM_OpenSectionOf10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DatabaseSearchOverAll(benchmark::State& state)
{
    TStoredTabs& stored = world().window->StoredCommands().StoredTabs();
    ArticleSearch search;
    search.text = QStringLiteral("lampe");
    openTabs(state, *ArticleQuery::DatabaseSearch(search), [&] { stored.OpenDatabaseSearch(search, nullptr); });
}
BENCHMARK(BM_DatabaseSearchOverAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareTestProcess();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds the window and the database before any timing starts.
    world();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes while the application still exists (the world itself is a static).
    world().window.reset();
    return 0;
}
