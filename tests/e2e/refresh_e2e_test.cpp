// Refresh runs through the built module against the site simulator on loopback: stored articles
// becoming final after their end, the run's texts and its stop, the module's own Cancel, the sold
// quantity of a fixed-price offer, and search rows whose article is stored.

#include "articlerows.h"
#include "datetimetext.h"
#include "heldport.h"
#include "modulecancel.h"
#include "referencedata.h"
#include "refreshrun.h"
#include "resulttable.h"
#include "simlauncher.h"
#include "storefixture.h"
#include "testplugin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <httplib.h>
#include <sstream>

namespace {

// The catalogue's reference time (Tuesday, 14 November 2023); the simulator's clock stands still
// there unless a test moves it.
constexpr qint64 kEpoch = 1700000000;

struct Listed
{
    QString number;
    std::string kind; // auction, fixedprice, both, power
    qint64 end = 0;
};

// Records what the status bar would show; `stop` stands for a click on the stop panel.
class RecordedProgress final : public IRunProgress
{
public:
    void ShowStatus(const QString& text) override
    {
        texts << text;
        if (onStatus)
            onStatus(text);
    }
    bool ShowPanels(const QString& hint) override
    {
        panelsShown = true;
        stopHint = hint;
        stop = false;
        return true;
    }
    void SetGaugePosition(int position) override { gauge << position; }
    void HidePanels() override { panelsShown = false; }
    bool StopRequested() const override { return stop; }

    QStringList texts;
    QList<int> gauge;
    bool panelsShown = false;
    QString stopHint;
    bool stop = false;
    std::function<void(const QString&)> onStatus;
};

class RefreshEndToEnd : public StoreFixture
{
protected:
    static void SetUpTestSuite()
    {
        sim = new SimLauncher(VINDARO_SITESIM, {"--seed", "5", "--epoch", std::to_string(kEpoch), "--freeze-clock",
                                                std::to_string(kEpoch)});
        if (!sim->start()) {
            startError = sim->error();
            return;
        }
        // Each suite of this fixture starts its own simulator and reads its catalogue anew.
        catalogue.clear();
        std::istringstream lines(Control("/_sim/catalogue"));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string field; std::getline(fields, field, '\t');)
                f.push_back(field);
            if (f.size() < 8)
                continue;
            catalogue.push_back({QString::fromStdString(f[0]), f[1], std::stoll(f[7])});
        }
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
        SetClock(kEpoch);
        plugin = std::make_unique<TTestPlugIn>(dir.Path());
        ASSERT_TRUE(reference.LoadCurrencies(*plugin));
        ASSERT_TRUE(reference.LoadRegions(*plugin));
        run = std::make_unique<RefreshRun>(*plugin, articles(), reference.Currencies(), reference.Regions(), progress);
    }

    void TearDown() override
    {
        run.reset();
        plugin.reset();
    }

    static std::string Control(const std::string& target)
    {
        httplib::Client client("127.0.0.1", sim->port());
        client.set_url_encode(false);
        const auto result = client.Get(target.c_str());
        return result ? result->body : std::string();
    }

    // The simulator's clock and the program's clock together.
    void SetClock(qint64 unixTime)
    {
        Control("/_sim/clock?freeze=" + std::to_string(unixTime));
        services.clock.Set(QDateTime::fromSecsSinceEpoch(unixTime));
    }

    // Running articles of a kind, ending soonest first.
    static QList<Listed> Running(const std::string& kind, int count)
    {
        QList<Listed> found;
        for (const Listed& a : catalogue) {
            if (a.kind == kind && a.end > kEpoch + 3600)
                found << a;
        }
        std::sort(found.begin(), found.end(), [](const Listed& x, const Listed& y) { return x.end < y.end; });
        return found.mid(0, count);
    }

    // Stores an article as a list would have saved it before: with data the page will replace.
    void Store(const Listed& a, int section, bool watched = false, const QString& amount = QStringLiteral("1"))
    {
        ArticleValues v = SampleArticle(a.number);
        v.seller = QStringLiteral("vorher");
        v.amount = amount;
        v.endtime = DateTimeText(QDateTime::fromSecsSinceEpoch(a.end));
        ASSERT_TRUE(articles().StoreArticle(v, section, watched)) << articles().LastError().toStdString();
    }

    StoredArticle Stored(const QString& number)
    {
        const std::optional<StoredArticle> a = articles().Article(number.toLongLong());
        EXPECT_TRUE(a.has_value()) << number.toStdString();
        return a.value_or(StoredArticle{});
    }

    ReferenceData reference;
    RecordedProgress progress;
    std::unique_ptr<TTestPlugIn> plugin;
    std::unique_ptr<RefreshRun> run;

    static inline SimLauncher* sim = nullptr;
    static inline std::string startError;
    static inline std::vector<Listed> catalogue;
};

TEST_F(RefreshEndToEnd, AuctionBecomesFinalOnlyWhenRefreshedAfterItsEnd)
{
    const QList<Listed> auctions = Running("auction", 2);
    ASSERT_EQ(auctions.size(), 2);
    Store(auctions[0], 7);
    Store(auctions[1], 7);

    // Before the end: read, but not final, and not counted as expired.
    EXPECT_EQ(run->RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(7)).refreshed, 2);
    EXPECT_FALSE(Stored(auctions[0].number).allcurrent);
    EXPECT_NE(Stored(auctions[0].number).seller, QStringLiteral("vorher"));
    EXPECT_EQ(articles().CountExpiredIncomplete(), 0);

    // After the first one's end: it is counted until the incomplete articles are refreshed.
    SetClock(auctions[0].end + 60);
    EXPECT_EQ(articles().CountExpiredIncomplete(), 1);
    const RefreshRun::Result result = run->RefreshArticlesByQuery(RefreshCommands::UpdateNonCurrentCmd());
    EXPECT_EQ(result.outcome, RefreshRun::Outcome::Completed);
    EXPECT_EQ(result.refreshed, 1);
    EXPECT_TRUE(Stored(auctions[0].number).allcurrent);
    EXPECT_FALSE(Stored(auctions[1].number).allcurrent);
    EXPECT_EQ(articles().CountExpiredIncomplete(), 0);

    // Nothing left to do.
    EXPECT_EQ(run->RefreshArticlesByQuery(RefreshCommands::UpdateNonCurrentCmd()).outcome,
              RefreshRun::Outcome::NothingToDo);
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Keine Artikel zum Aktualisieren vorhanden!"));
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(RefreshEndToEnd, RunOverWatchedArticlesShowsItsProgressAndEnds)
{
    const QList<Listed> auctions = Running("auction", 5);
    ASSERT_EQ(auctions.size(), 5);
    Store(auctions[0], 7, true);
    Store(auctions[1], 8, true);
    Store(auctions[2], ReservedSection::Watched, true);
    Store(auctions[3], ReservedSection::MySales, true);
    Store(auctions[4], 7, false);
    QList<bool> busy;
    int changed = 0;
    QObject::connect(run.get(), &RefreshRun::BusyChanged, [&](bool on) { busy << on << run->Running(); });
    QObject::connect(run.get(), &RefreshRun::ArticlesChanged, [&] { ++changed; });

    const RefreshRun::Result result =
        run->RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(ReservedSection::Watched));

    EXPECT_EQ(result.outcome, RefreshRun::Outcome::Completed);
    EXPECT_EQ(result.refreshed, 4);
    EXPECT_EQ(
        progress.texts,
        (QStringList{QStringLiteral("Aktualisiere Artikel 1 von 4"), QStringLiteral("Aktualisiere Artikel 2 von 4"),
                     QStringLiteral("Aktualisiere Artikel 3 von 4"), QStringLiteral("Aktualisiere Artikel 4 von 4"),
                     QStringLiteral("Aktualisierung abgeschlossen")}));
    EXPECT_EQ(progress.gauge, (QList<int>{0, 25, 50, 75, 100}));
    EXPECT_FALSE(progress.panelsShown);
    EXPECT_EQ(busy, (QList<bool>{true, true, false, false}));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Stored(auctions[4].number).seller, QStringLiteral("vorher")); // not watched
    EXPECT_EQ(Stored(auctions[4].number).sektion, 7);
    EXPECT_EQ(Stored(auctions[1].number).sektion, 8); // sections stay
}

TEST_F(RefreshEndToEnd, StopPanelEndsTheRunAfterTheArticleInProgress)
{
    const QList<Listed> auctions = Running("auction", 4);
    ASSERT_EQ(auctions.size(), 4);
    for (const Listed& a : auctions)
        Store(a, 7);
    // The click arrives while the module reads the second article.
    progress.onStatus = [this](const QString& text) {
        if (text == QStringLiteral("Aktualisiere Artikel 2 von 4"))
            QTimer::singleShot(0, run.get(), [this] { progress.stop = true; });
    };

    const RefreshRun::Result result = run->RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(7));

    EXPECT_EQ(result.outcome, RefreshRun::Outcome::Cancelled);
    EXPECT_EQ(result.handled, 2);
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Aktualisierung nach 2 Artikeln vom Benutzer abgebrochen"));
    EXPECT_FALSE(progress.panelsShown);
    // Ending soonest first: the first two were read, the others not.
    EXPECT_NE(Stored(auctions[0].number).seller, QStringLiteral("vorher"));
    EXPECT_NE(Stored(auctions[1].number).seller, QStringLiteral("vorher"));
    EXPECT_EQ(Stored(auctions[2].number).seller, QStringLiteral("vorher"));
    EXPECT_EQ(Stored(auctions[3].number).seller, QStringLiteral("vorher"));
    EXPECT_FALSE(run->Running());
}

TEST_F(RefreshEndToEnd, CancelInTheModulesWindowEndsTheRunWithoutAMessage)
{
    const QList<Listed> auctions = Running("auction", 2);
    ASSERT_EQ(auctions.size(), 2);
    for (const Listed& a : auctions)
        Store(a, 7);
    Control("/_sim/fault?trickle=100&scope=/ws/");
    PressModuleCancelSoon();

    const RefreshRun::Result result = run->RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(7));

    // The module's Cancel ends the run; the run reports itself as finished, with nothing read.
    EXPECT_EQ(result.outcome, RefreshRun::Outcome::Completed);
    EXPECT_EQ(result.handled, 0);
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Aktualisierung abgeschlossen"));
    EXPECT_EQ(Stored(auctions[0].number).seller, QStringLiteral("vorher"));
    EXPECT_EQ(Stored(auctions[1].number).seller, QStringLiteral("vorher"));
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(RefreshEndToEnd, FewerItemsOnThePageCountAsSoldAndKeepTheStoredAmount)
{
    const QList<Listed> offers = Running("fixedprice", 1);
    ASSERT_EQ(offers.size(), 1);
    // What the page offers now.
    Store(offers[0], 7, false, QStringLiteral("1"));
    ASSERT_EQ(run->RefreshMarkedRows(QList<qint64>{offers[0].number.toLongLong()}).refreshed, 1);
    const qint64 onPage = Stored(offers[0].number).amount.value_or(-1);
    ASSERT_GE(onPage, 1);

    struct Case
    {
        qint64 stored;
        qint64 amount;
        std::optional<qint64> bids;
    };
    // Stored with three more than the page offers now (10 then, 7 now): 3 sold, the amount stays.
    // Stored with what the page shows: the page's amount.
    for (const Case& c : {Case{onPage + 3, onPage + 3, 3}, Case{onPage, onPage, std::nullopt}}) {
        SCOPED_TRACE(c.stored);
        Store(offers[0], 7, false, QString::number(c.stored));
        ASSERT_EQ(run->RefreshMarkedRows(QList<qint64>{offers[0].number.toLongLong()}).refreshed, 1);
        const StoredArticle a = Stored(offers[0].number);
        EXPECT_EQ(a.amount, c.amount);
        if (c.bids) {
            EXPECT_EQ(a.curbids, c.bids);
        }
    }
}

TEST_F(RefreshEndToEnd, SearchRowOfAStoredArticleUpdatesTheStoredRowToo)
{
    const QList<Listed> auctions = Running("auction", 2);
    ASSERT_EQ(auctions.size(), 2);
    Store(auctions[0], 7, true);
    ResultTable table;
    for (const Listed& a : auctions) {
        ResultTable::Row row;
        row.id = a.number;
        row.title = QStringLiteral("Titel aus der Liste");
        row.seller = QStringLiteral("vorher");
        row.watched = a.number == auctions[0].number ? ResultTable::StoredWatched : ResultTable::NotStored;
        table.Append(row);
    }

    const RefreshRun::Result result = run->RefreshMarkedRows(table, RefreshCommands::RowsToRefresh({0, 1}, 0));

    EXPECT_EQ(result.refreshed, 2);
    EXPECT_NE(table.At(0).seller, QStringLiteral("vorher"));
    EXPECT_NE(table.At(1).seller, QStringLiteral("vorher"));
    const StoredArticle stored = Stored(auctions[0].number);
    EXPECT_EQ(stored.seller, table.At(0).seller);
    EXPECT_EQ(stored.sektion, 7);
    EXPECT_TRUE(stored.watched);
    EXPECT_FALSE(articles().Article(auctions[1].number.toLongLong()).has_value()); // not stored: list only
}

// Faults of the site during a refresh run over stored articles.
struct RefreshFault
{
    const char* name;
    std::string fault; // a control request of the simulator, or "refused"
    bool cancel;       // Cancel pressed in the module's window
    int notRead;       // articles, from the first, the fault keeps from being read
    QStringList messages;
};

void PrintTo(const RefreshFault& f, std::ostream* os)
{
    *os << f.name;
}

class RefreshFaults : public RefreshEndToEnd, public ::testing::WithParamInterface<RefreshFault>
{
protected:
    QStringList Rows() { return ArticleTableRows(dir.File(StoreDatabase::FileName())); }

    // A loopback port nothing listens on, held for the whole test.
    HeldPort closed;

    // A new module that reads the program directory's rules.ini again.
    void Reload(const std::string& baseUrl)
    {
        run.reset();
        plugin.reset();
        ASSERT_TRUE(dir.WriteRulesIni(QString::fromStdString(baseUrl)));
        plugin = std::make_unique<TTestPlugIn>(dir.Path());
        run = std::make_unique<RefreshRun>(*plugin, articles(), reference.Currencies(), reference.Regions(), progress);
    }

    QStringList Shown() const
    {
        QStringList texts;
        for (const MessageRequest& m : services.messages.Shown())
            texts << m.text;
        return texts;
    }
};

TEST_P(RefreshFaults, GiveTheirMessageAndLeaveUnreadRowsAsWritten)
{
    const RefreshFault& f = GetParam();
    const QList<Listed> auctions = Running("auction", 3);
    ASSERT_EQ(auctions.size(), 3);
    for (const Listed& a : auctions)
        Store(a, 7);
    // What a run writes from the pages (a run at the same moment writes the same again), then the
    // rows as stored before: a row the faulty run reads turns into the first, one it does not
    // read stays the second.
    ASSERT_EQ(run->RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(7)).refreshed, 3);
    const QStringList written = Rows();
    ASSERT_EQ(written.size(), 3);
    for (const Listed& a : auctions)
        Store(a, 7);
    const QStringList before = Rows();
    ASSERT_NE(before, written);
    // Rows are listed by number, the run goes by end time.
    QStringList expected = written;
    for (int k = 0; k < f.notRead; ++k) {
        for (int row = 0; row < before.size(); ++row) {
            if (before[row].startsWith(auctions[k].number + QLatin1Char('|')))
                expected[row] = before[row];
        }
    }

    if (f.fault == "refused") {
        ASSERT_TRUE(closed.Held());
        Reload("http://127.0.0.1:" + std::to_string(closed.Port()));
    } else {
        Control("/_sim/fault?" + f.fault);
    }
    if (f.cancel)
        PressModuleCancelSoon();
    QElapsedTimer took;
    took.start();
    const RefreshRun::Result result = run->RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(7));
    EXPECT_LT(took.elapsed(), 10000);

    EXPECT_EQ(Shown().join(QLatin1Char('\n')).toStdString(), f.messages.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(result.outcome, RefreshRun::Outcome::Completed);
    EXPECT_EQ(result.refreshed, 3 - f.notRead);
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Aktualisierung abgeschlossen"));
    EXPECT_FALSE(run->Running());
    // Rows not read stay as stored; rows read get what the page says, as a run without fault writes.
    EXPECT_EQ(Rows(), expected);

    // The next run works once the site does.
    Control("/_sim/reset");
    if (f.fault == "refused")
        Reload(sim->baseUrl());
    services.messages.Clear();
    EXPECT_EQ(run->RefreshArticlesByQuery(RefreshCommands::SecUpdateCmd(7)).refreshed, 3);
    EXPECT_TRUE(services.messages.Empty());
    EXPECT_EQ(Rows(), written);
}

const QString kAuthentication = QStringLiteral("Der Server \"127.0.0.1\" verlangt eine Anmeldung (Status 401).");
const QString kLoop = QStringLiteral("Der Server \"127.0.0.1\" leitet endlos weiter.");
const QString kRefused = QStringLiteral("Es konnte keine Verbindung mit dem Server \"127.0.0.1\" hergestellt werden.");

INSTANTIATE_TEST_SUITE_P(
    Faults, RefreshFaults,
    ::testing::Values(
        RefreshFault{"ConnectionRefused", "refused", false, 3, {kRefused, kRefused, kRefused}},
        RefreshFault{"StallWithCancel", "latency=30000", true, 3, {}},
        // Each article is asked for twice; the third gets its page at the second attempt.
        RefreshFault{"Unauthorized5Times", "401=5", false, 2, {kAuthentication, kAuthentication}},
        RefreshFault{"NotFound", "404=1", false, 1, {QStringLiteral("Der Ebay-Artikel konnte nicht gefunden werden!")}},
        RefreshFault{"ServerError",
                     "500=1",
                     false,
                     1,
                     {QStringLiteral("Der Server \"127.0.0.1\" meldet einen Fehler: 500 Internal Server Error")}},
        RefreshFault{"BodyCut",
                     "cut=1",
                     false,
                     1,
                     {QStringLiteral("Die Verbindung mit dem Server \"127.0.0.1\" wurde abgebrochen.")}},
        RefreshFault{"RedirectLoop", "redirectloop=1000", false, 3, {kLoop, kLoop, kLoop}},
        RefreshFault{"HugePage", "huge=1", false, 0, {}}, RefreshFault{"Utf8", "encoding=utf8", false, 0, {}},
        RefreshFault{"Utf8Unlabelled", "encoding=utf8-unlabelled", false, 0, {}},
        RefreshFault{"Utf16", "encoding=utf16", false, 0, {}},
        RefreshFault{"Utf16Unlabelled", "encoding=utf16-unlabelled", false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(refreshCommands, RowsOfAListRefreshTakeTheCurrentOneWithNoneOrOneMarked)
{
    struct Case
    {
        QList<int> marked;
        int current;
        QList<int> rows;
    };
    const Case cases[] = {
        {{}, 4, {4}}, {{}, -1, {}}, {{4}, 4, {4}}, {{6}, 2, {2}}, {{6}, 9, {6}}, {{5, 1, 3}, 0, {1, 3, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefreshCommands::RowsToRefresh(c.marked, c.current), c.rows);
}

TEST(refreshCommands, SectionCommandsNeedANodeWithArticlesAndNoRun)
{
    struct Case
    {
        std::optional<RefreshNode> node;
        bool saveDialog;
        bool running;
        bool enabled;
    };
    const Case cases[] = {
        {RefreshNode{5, false}, false, false, true},
        {RefreshNode{ReservedSection::Watched, false}, false, false, true},
        {RefreshNode{ReservedSection::MySales, false}, false, false, true},
        {std::nullopt, false, false, false},
        {RefreshNode{ReservedSection::MyArticles, false}, false, false, false},
        {RefreshNode{ReservedSection::Root, false}, false, false, false},
        {RefreshNode{9, true}, false, false, false},
        {RefreshNode{5, false}, true, false, false},
        {RefreshNode{5, false}, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefreshCommands::SecUpdateCmdEnabled(c.node, c.saveDialog, c.running), c.enabled);
}

} // namespace
