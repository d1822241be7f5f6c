// Klaxira's background refresh through the built module against the site simulator, both clocks
// moved together: which watched articles are read at each distance from their end, a new bid told
// once, the final state read once after the end, a site that does not answer, and the main program
// and Klaxira (a second process) writing the same rows at once.

#include "articlecells.h"
#include "datetimetext.h"
#include "quietprogress.h"
#include "referencedata.h"
#include "refreshrun.h"
#include "simlauncher.h"
#include "storefixture.h"
#include "storeformats.h"
#include "testplugin.h"
#include "watchrefresher.h"

#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <httplib.h>
#include <map>
#include <sqlite3.h>
#include <sstream>

namespace {

// The catalogue's reference time; the simulator's clock stands still unless a test moves it.
constexpr qint64 kEpoch = 1700000000;
constexpr qint64 Min = 60;
constexpr qint64 Hour = 60 * Min;

struct Listed
{
    QString number;
    std::string kind;
    std::string flags;
    std::string currency;
    qint64 end = 0;
    int bids = 0; // bids (or purchases) so far at the clock the catalogue was read at
};

class WatchRefreshEndToEnd : public StoreFixture
{
protected:
    static void SetUpTestSuite()
    {
        sim = new SimLauncher(VINDARO_SITESIM, {"--seed", "5", "--epoch", std::to_string(kEpoch), "--freeze-clock",
                                                std::to_string(kEpoch)});
        if (!sim->start())
            startError = sim->error();
    }

    static void TearDownTestSuite()
    {
        delete sim;
        sim = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(startError.empty()) << "sitesim did not start: " << startError;
        StoreFixture::SetUp();
        ASSERT_TRUE(dir.CopyFromDist(QStringLiteral("rules.so")));
        ASSERT_TRUE(dir.WriteRulesIni(QString::fromStdString(sim->baseUrl())));
        Control("/_sim/reset");
        plugin = std::make_unique<TTestPlugIn>(dir.Path());
        ASSERT_TRUE(reference.LoadCurrencies(*plugin));
        refresher = std::make_unique<TWatchRefresher>(*plugin, articles(), reference);
        refresher->SetPause(0);
        QObject::connect(refresher.get(), &TWatchRefresher::ArticleRefreshed, [this](qint64 id) { read << id; });
        QObject::connect(refresher.get(), &TWatchRefresher::RoundEnded,
                         [this](const QList<ArticleChange>& changes) { rounds << changes; });
        QObject::connect(refresher.get(), &TWatchRefresher::StatusChanged,
                         [this](const QString& text) { status << text; });
    }

    void TearDown() override
    {
        refresher.reset();
        plugin.reset();
    }

    static std::string Control(const std::string& target)
    {
        httplib::Client client("127.0.0.1", sim->port());
        client.set_url_encode(false);
        const auto result = client.Get(target.c_str());
        return result ? result->body : std::string();
    }

    static std::vector<Listed> Catalogue(qint64 at)
    {
        Control("/_sim/clock?freeze=" + std::to_string(at));
        std::vector<Listed> found;
        for (const std::vector<std::string>& f : SimCatalogueFields(Control("/_sim/catalogue"))) {
            if (f.size() < 11)
                continue;
            found.push_back({QString::fromStdString(f[0]), f[1], f[2], f[5], std::stoll(f[7]), std::stoi(f[8])});
        }
        return found;
    }

    // A public auction ending between `from` and `to` seconds after the epoch.
    static Listed AuctionEnding(qint64 from, qint64 to)
    {
        for (const Listed& a : Catalogue(kEpoch))
            if (a.kind == "auction" && a.flags.find("private") == std::string::npos && a.end > kEpoch + from &&
                a.end < kEpoch + to)
                return a;
        ADD_FAILURE() << "no auction ending between " << from << " and " << to;
        return {};
    }

    void SetClock(qint64 unixTime)
    {
        Control("/_sim/clock?freeze=" + std::to_string(unixTime));
        services.clock.Set(QDateTime::fromSecsSinceEpoch(unixTime));
    }

    // A watched article as a list saved it seven hours before the epoch.
    void Store(const Listed& a, bool watched = true)
    {
        services.clock.Set(QDateTime::fromSecsSinceEpoch(kEpoch - 7 * Hour));
        ArticleValues v = SampleArticle(a.number);
        v.title = QStringLiteral("Wanduhr Eiche");
        v.seller = QStringLiteral("Händler");
        v.curbids = QStringLiteral("0");
        v.endtime = DateTimeText(QDateTime::fromSecsSinceEpoch(a.end));
        ASSERT_TRUE(articles().StoreArticle(v, 7, watched)) << articles().LastError().toStdString();
    }

    // Ticks until the round that is due has ended (or nothing is due); the ids read on the way.
    QList<qint64> Round()
    {
        read.clear();
        const qsizetype roundsBefore = rounds.size();
        for (int tick = 0; tick < 50; ++tick) {
            refresher->Tick();
            if (rounds.size() > roundsBefore || refresher->RoundLeft() == 0)
                break;
        }
        QList<qint64> ids = read;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static QList<qint64> Ids(std::initializer_list<Listed> listed)
    {
        QList<qint64> ids;
        for (const Listed& a : listed)
            ids << a.number.toLongLong();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    int Requests() const
    {
        std::istringstream lines(Control("/_sim/state"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("requests=", 0) == 0)
                return std::stoi(line.substr(9));
        return -1;
    }

    ReferenceData reference;
    std::unique_ptr<TTestPlugIn> plugin;
    std::unique_ptr<TWatchRefresher> refresher;
    QList<qint64> read;
    QList<QList<ArticleChange>> rounds;
    QStringList status;

    static inline SimLauncher* sim = nullptr;
    static inline std::string startError;
};

TEST_F(WatchRefreshEndToEnd, ReadsEachWatchedArticleAsOftenAsItsDistanceFromTheEndAsks)
{
    const Listed days = AuctionEnding(30 * Hour, 40 * Hour);
    const Listed hours = AuctionEnding(3 * Hour, 20 * Hour);
    const Listed halfHour = AuctionEnding(20 * Min, 50 * Min);
    const Listed minutes = AuctionEnding(3 * Min, 8 * Min);
    const Listed notWatched = AuctionEnding(10 * Min, 15 * Min);
    Store(days);
    Store(hours);
    Store(halfHour);
    Store(minutes);
    Store(notWatched, false);

    struct Step
    {
        qint64 at; // seconds after the epoch
        QList<qint64> read;
    };
    const Step steps[] = {
        {0, Ids({days, hours, halfHour, minutes})}, // last read seven hours ago
        {2 * Min, Ids({minutes})},                  // under 10 minutes left: every 2 minutes
        {10 * Min, Ids({halfHour, minutes})},       // under an hour: every 10; the first has ended
        {4000, Ids({hours, halfHour})},             // hourly; the half-hour one has ended
        {6 * Hour + 100, Ids({days, hours})},       // every six hours
    };
    SetClock(kEpoch);
    refresher->Start();
    for (const Step& step : steps) {
        SetClock(kEpoch + step.at);
        EXPECT_EQ(Round(), step.read) << "at +" << step.at << " s";
    }
    EXPECT_TRUE(articles().Article(minutes.number.toLongLong())->allcurrent);
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(WatchRefreshEndToEnd, NewBidIsToldOnceAndTheFinalStateIsReadOnceAfterTheEnd)
{
    // A euro auction that gets a bid in the ten minutes after the epoch and ends later.
    const std::vector<Listed> later = Catalogue(kEpoch + 10 * Min);
    std::map<QString, int> bidsLater;
    for (const Listed& a : later)
        bidsLater[a.number] = a.bids;
    Listed watched;
    for (const Listed& a : Catalogue(kEpoch))
        if (a.kind == "auction" && a.flags.find("private") == std::string::npos && a.currency == "EUR" &&
            a.end > kEpoch + 15 * Min && a.end < kEpoch + Hour && bidsLater[a.number] > a.bids && a.bids > 0) {
            watched = a;
            break;
        }
    ASSERT_FALSE(watched.number.isEmpty());
    const qint64 id = watched.number.toLongLong();
    Store(watched);
    SetClock(kEpoch);
    refresher->Start();
    ASSERT_EQ(Round(), QList<qint64>{id});
    rounds.clear();

    SetClock(kEpoch + 10 * Min);
    ASSERT_EQ(Round(), QList<qint64>{id});
    const StoredArticle bid = *articles().Article(id);
    ASSERT_EQ(rounds.size(), 1);
    ASSERT_EQ(rounds[0].size(), 1);
    EXPECT_EQ(rounds[0][0].kind, ArticleChange::Kind::NewBid);
    EXPECT_EQ(rounds[0][0].text, QStringLiteral("Neues Gebot: Wanduhr Eiche – jetzt %1 EUR (%2 Gebote)")
                                     .arg(ArticleCells::GroupedAmountText(*bid.curprice))
                                     .arg(bidsLater[watched.number]));

    // After the end: sold, once.
    rounds.clear();
    SetClock(watched.end + 2 * Min);
    ASSERT_EQ(Round(), QList<qint64>{id});
    const StoredArticle final = *articles().Article(id);
    EXPECT_TRUE(final.allcurrent);
    ASSERT_EQ(rounds.size(), 1);
    ASSERT_EQ(rounds[0].size(), 1);
    EXPECT_EQ(rounds[0][0].text, QStringLiteral("Beendet: Wanduhr Eiche – verkauft für %1 EUR")
                                     .arg(ArticleCells::GroupedAmountText(*final.curprice)));

    // Never fetched again.
    const int requests = Requests();
    for (const qint64 after : {Hour, 7 * Hour, 30 * Hour}) {
        SetClock(watched.end + after);
        EXPECT_TRUE(Round().isEmpty());
    }
    EXPECT_EQ(Requests(), requests);
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(WatchRefreshEndToEnd, SiteDownBacksOffDoublingAndShowsNoMessageBox)
{
    const Listed watched = AuctionEnding(3 * Hour, 20 * Hour);
    Store(watched);
    SetClock(kEpoch);
    refresher->Start();
    Control("/_sim/fault?500=100000");

    EXPECT_TRUE(Round().isEmpty());
    EXPECT_EQ(refresher->RetryAt(), QDateTime::fromSecsSinceEpoch(kEpoch + 60));
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().startsWith(QStringLiteral("Beobachtete Artikel nicht aktualisiert: ")))
        << status.last().toStdString();
    EXPECT_TRUE(status.last().endsWith(QStringLiteral("Nächster Versuch um %1 Uhr.")
                                           .arg(QDateTime::fromSecsSinceEpoch(kEpoch + 60).toString(u"HH:mm"))))
        << status.last().toStdString();

    // No request before the wait is over; then the wait doubles.
    const int requests = Requests();
    SetClock(kEpoch + 30);
    Round();
    EXPECT_EQ(Requests(), requests);
    SetClock(kEpoch + 60);
    Round();
    EXPECT_GT(Requests(), requests);
    EXPECT_EQ(refresher->RetryAt(), QDateTime::fromSecsSinceEpoch(kEpoch + 60 + 120));

    // The site is back: read, and the status says so.
    Control("/_sim/reset");
    SetClock(kEpoch + 180);
    EXPECT_EQ(Round(), QList<qint64>{watched.number.toLongLong()});
    EXPECT_FALSE(refresher->RetryAt().isValid());
    EXPECT_TRUE(status.last().startsWith(QStringLiteral("Beobachtete Artikel um "))) << status.last().toStdString();
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(WatchRefreshEndToEnd, StoppedRefresherReadsNothing)
{
    Store(AuctionEnding(3 * Min, 8 * Min));
    SetClock(kEpoch);
    refresher->Start();
    refresher->Stop();
    const int requests = Requests();
    EXPECT_TRUE(Round().isEmpty());
    EXPECT_EQ(Requests(), requests);
}

// Two writers on one database: the main program's refresh run in this process and Klaxira's in a
// second one, over the same running auctions with the site's clock standing still, so each page has
// one state.
class TwoWriters : public WatchRefreshEndToEnd
{
protected:
    void StoreAuctions(int count)
    {
        for (const Listed& a : Catalogue(kEpoch)) {
            if (pages.size() == count)
                break;
            if (a.kind == "auction" && a.flags.find("private") == std::string::npos && a.end > kEpoch + Hour) {
                Store(a);
                pages.insert(a.number.toLongLong(), a.bids);
            }
        }
        ASSERT_EQ(pages.size(), count);
        SetClock(kEpoch);
    }

    void StartKlaxira()
    {
        klaxira.setProcessChannelMode(QProcess::MergedChannels);
        klaxira.start(QStringLiteral(STORELOAD_HELPER),
                      {QStringLiteral("klaxira"), dir.Path(), QString::number(kEpoch)});
        ASSERT_TRUE(klaxira.waitForStarted());
    }

    // The whole file is sound, no row went missing, and each row is either as the list saved it
    // or the page's state, never a mix; the number of rows holding the page's state.
    int CheckRows()
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(dir.File(StoreDatabase::FileName())).constData(), &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        EXPECT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);

        int current = 0;
        for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
            const std::optional<StoredArticle> row = articles().Article(page.key());
            if (!row) {
                ADD_FAILURE() << "row " << page.key() << " is gone";
                continue;
            }
            EXPECT_TRUE(row->watched);
            EXPECT_EQ(row->title, QStringLiteral("Wanduhr Eiche"));
            const bool asSaved = row->seller == QStringLiteral("Händler") && row->curbids == 0;
            const bool asPage = row->seller != QStringLiteral("Händler") && row->curbids == *page;
            EXPECT_TRUE(asSaved || asPage) << page.key() << " seller " << row->seller.toStdString() << " bids "
                                           << row->curbids.value_or(-1) << " page " << *page;
            current += asPage ? 1 : 0;
        }
        return current;
    }

    QHash<qint64, int> pages; // article -> bids its page shows
    QProcess klaxira;
};

TEST_F(TwoWriters, MainProgramAndKlaxiraRefreshTheSameWatchedArticlesAtOnce)
{
    StoreAuctions(200);
    StartKlaxira();
    ASSERT_TRUE(reference.LoadRegions(*plugin));
    QuietProgress progress;
    RefreshRun run(*plugin, articles(), reference.Currencies(), reference.Regions(), progress);
    const RefreshRun::Result result = run.RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(7));
    EXPECT_EQ(result.outcome, RefreshRun::Outcome::Completed);

    // The run lets events run while it reads, so Klaxira's end may have been seen already.
    if (klaxira.state() != QProcess::NotRunning) {
        ASSERT_TRUE(klaxira.waitForFinished(240000));
    }
    EXPECT_EQ(klaxira.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(klaxira.exitCode(), 0);
    const QString output = QString::fromUtf8(klaxira.readAll());
    EXPECT_FALSE(output.contains(QStringLiteral("error"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("end "))) << output.toStdString();
    EXPECT_EQ(CheckRows(), 200);
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(TwoWriters, KlaxiraKilledDuringARoundLeavesAWholeDatabase)
{
    StoreAuctions(40);
    Control("/_sim/fault?latency=200"); // a page a fifth of a second: the kill comes mid-round
    StartKlaxira();
    // Killed right after its fifth write, while it reads the next page.
    QString output;
    while (!output.contains(QStringLiteral("read 5\n")) && klaxira.waitForReadyRead(60000))
        output += QString::fromUtf8(klaxira.readAll());
    ASSERT_TRUE(output.contains(QStringLiteral("read 5\n"))) << output.toStdString();
    ::kill(static_cast<pid_t>(klaxira.processId()), SIGKILL);
    ASSERT_TRUE(klaxira.waitForFinished(10000));
    const int current = CheckRows();
    EXPECT_GE(current, 5);
    EXPECT_LT(current, 40);
}

} // namespace
