// The article database under load and under faults: saving and refreshing thousands of articles
// while the alarm program's watch query runs from a second process, a refresh run killed in the
// middle, a full disk and a database the program may not write. Nothing may be lost and every
// failure must reach the user as a message.

#include "articlerows.h"
#include "quietprogress.h"
#include "referencedata.h"
#include "refreshrun.h"
#include "savearticles.h"
#include "storefixture.h"
#include "testplugin.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <linux/capability.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kArticles = 5000;

qint64 NumberOf(int i)
{
    return 300000000 + i;
}

// The article as a search list hands it to the save command; every one a little different.
ArticleValues Listed(int i)
{
    ArticleValues v = SampleArticle(QString::number(NumberOf(i)));
    v.title = QStringLiteral("Lampe aus Messing Nr. %1").arg(i);
    v.seller = QStringLiteral("vorher");
    return v;
}

bool IsWatched(int i)
{
    return i % 2 == 0;
}

// Root may write any file whatever its mode; without this override the mode bits hold for root
// as for everyone, so a read-only file is read-only in this thread too.
class WithoutWriteOverride final
{
public:
    WithoutWriteOverride()
    {
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &m_header, m_data) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_data[0], m_data[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutWriteOverride()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_data);
    }
    WithoutWriteOverride(const WithoutWriteOverride&) = delete;
    WithoutWriteOverride& operator=(const WithoutWriteOverride&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_data[2]{};
    bool m_lowered = false;
};

// Another program that holds the database's write lock: a connection of its own (in a thread of
// this process) that begins an immediate transaction, holds it for a while and commits.
class WriteLockHolder final
{
public:
    WriteLockHolder(const QString& path, std::chrono::milliseconds hold)
    {
        m_thread = std::thread([this, file = QFile::encodeName(path), hold] {
            sqlite3* db = nullptr;
            const bool locked = sqlite3_open(file.constData(), &db) == SQLITE_OK &&
                                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            {
                const std::lock_guard<std::mutex> guard(m_mutex);
                m_locked = locked;
                m_started = true;
            }
            m_change.notify_all();
            if (locked) {
                std::this_thread::sleep_for(hold);
                // Set before the commit: whoever gets the lock afterwards sees it set.
                m_released = true;
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
        });
        std::unique_lock<std::mutex> guard(m_mutex);
        m_change.wait(guard, [this] { return m_started; });
    }
    ~WriteLockHolder() { m_thread.join(); }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

    bool Locked() const { return m_locked; }
    bool Released() const { return m_released; }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_change;
    bool m_started = false;
    bool m_locked = false;
    std::atomic<bool> m_released{false};
};

class StoreLoad : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(LOAD_MODULE), dir.File(QStringLiteral("rules.so"))));
        module = std::make_unique<TTestPlugIn>(dir.Path());
        run = std::make_unique<RefreshRun>(*module, articles(), reference.Currencies(), reference.Regions(),
                                           progress);
    }

    void TearDown() override
    {
        run.reset();
        module.reset();
    }

    // Saves articles first..last-1 through the save command's routine, `batch` marked rows at a
    // time, into "Meine Verkäufe", every second one as watched.
    SaveResult SaveListed(int first, int last, int batch = 50)
    {
        SaveResult total;
        for (int start = first; start < last; start += batch) {
            QList<ArticleValues> watched;
            QList<ArticleValues> kept;
            for (int i = start; i < std::min(last, start + batch); ++i)
                (IsWatched(i) ? watched : kept) << Listed(i);
            for (const bool asWatched : {true, false}) {
                const SaveResult result =
                    SaveMarkedRows(articles(), asWatched ? watched : kept, ReservedSection::MySales, asWatched);
                total.saved += result.saved;
                if (!result.Ok()) {
                    total.error = result.error;
                    return total;
                }
            }
        }
        return total;
    }

    QHash<qint64, StoredArticle> StoredById()
    {
        QHash<qint64, StoredArticle> byId;
        const std::optional<QList<StoredArticle>> rows = articles().Rows(ArticleQuery::AllArticles());
        EXPECT_TRUE(rows.has_value()) << articles().LastError().toStdString();
        for (const StoredArticle& row : rows.value_or(QList<StoredArticle>{}))
            byId.insert(row.id, row);
        return byId;
    }

    // Every listed article 0..count-1 is stored as saved, refreshed or not.
    void ExpectSaved(const QHash<qint64, StoredArticle>& stored, int count)
    {
        ASSERT_EQ(stored.size(), count);
        for (int i = 0; i < count; ++i) {
            const auto it = stored.constFind(NumberOf(i));
            ASSERT_NE(it, stored.constEnd()) << i;
            EXPECT_EQ(it->title, Listed(i).title) << i;
            EXPECT_EQ(it->watched, IsWatched(i)) << i;
            EXPECT_EQ(it->sektion, ReservedSection::MySales) << i;
        }
    }

    // A refreshed row carries all of the module's values, an untouched one none of them.
    static bool IsRefreshed(const StoredArticle& a)
    {
        const bool seller = a.seller == QLatin1String("nachher");
        const bool price = a.curprice == 770000;
        const bool bidder = a.highestbidder == QStringLiteral("bieter%1").arg(a.id);
        EXPECT_TRUE(seller == price && price == bidder) << a.id << " is half refreshed";
        return seller;
    }

    QString IntegrityCheck()
    {
        sqlite3* db = nullptr;
        QString answer;
        if (sqlite3_open(QFile::encodeName(dir.File(StoreDatabase::FileName())).constData(), &db) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW)
                    answer += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return answer;
    }

    static bool ReadLine(QProcess& process, QString& line, int timeoutMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!process.canReadLine()) {
            if (waited.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return process.canReadLine() && ReadLine(process, line, 0);
            process.waitForReadyRead(100);
        }
        line = QString::fromUtf8(process.readLine()).trimmed();
        return true;
    }

    ReferenceData reference;
    QuietProgress progress;
    std::unique_ptr<TTestPlugIn> module;
    std::unique_ptr<RefreshRun> run;
};

// A refresh run's progress that, half-way through the run, waits until the alarm side has read the
// watched articles with refreshed and unrefreshed ones among them: the watch query must see the
// rows while they are written, not only before and after.
class WaitForMixedRows final : public IRunProgress
{
public:
    WaitForMixedRows(QProcess& alarm, int halfway) : m_alarm(alarm), m_halfway(halfway) {}

    void ShowStatus(const QString& text) override
    {
        if (m_seen || text != QStringLiteral("Aktualisiere Artikel %1 von %2").arg(m_halfway).arg(kArticles))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!m_seen && waited.elapsed() < 60000 && m_alarm.state() == QProcess::Running) {
            if (m_alarm.canReadLine())
                m_seen = m_alarm.readLine().trimmed() == "mixed";
            else
                m_alarm.waitForReadyRead(100);
        }
    }
    bool ShowPanels(const QString&) override { return true; }
    void SetGaugePosition(int) override {}
    void HidePanels() override {}
    bool StopRequested() const override { return false; }

    bool Seen() const { return m_seen; }

private:
    QProcess& m_alarm;
    int m_halfway;
    bool m_seen = false;
};

TEST_F(StoreLoad, SavesAndRefreshesThousandsWhileTheAlarmWatches)
{
    QProcess alarm;
    alarm.start(QStringLiteral(STORELOAD_HELPER), {QStringLiteral("watch"), dir.Path()});
    QString line;
    ASSERT_TRUE(ReadLine(alarm, line)) << alarm.readAllStandardError().toStdString();
    ASSERT_EQ(line, QStringLiteral("ready"));

    QElapsedTimer timer;
    timer.start();
    const SaveResult saved = SaveListed(0, kArticles);
    const qint64 saveMs = timer.restart();
    EXPECT_TRUE(saved.Ok()) << saved.error.toStdString();
    EXPECT_EQ(saved.saved, kArticles);

    WaitForMixedRows halfway(alarm, kArticles / 2);
    RefreshRun watchedRun(*module, articles(), reference.Currencies(), reference.Regions(), halfway);
    const RefreshRun::Result refreshed = watchedRun.RefreshArticlesByQuery(ArticleQuery::AllArticles());
    const qint64 refreshMs = timer.elapsed();
    EXPECT_EQ(refreshed.outcome, RefreshRun::Outcome::Completed);
    EXPECT_EQ(refreshed.refreshed, kArticles);
    EXPECT_TRUE(halfway.Seen()) << "no watch run saw refreshed and unrefreshed rows together";

    // The helper runs the query once more after its input closes, then reports.
    alarm.closeWriteChannel();
    ASSERT_TRUE(alarm.waitForFinished(30000));
    const QString errorOutput = QString::fromUtf8(alarm.readAllStandardError());
    EXPECT_EQ(alarm.exitStatus(), QProcess::NormalExit) << errorOutput.toStdString();
    EXPECT_EQ(alarm.exitCode(), 0) << errorOutput.toStdString();
    QStringList report = QString::fromUtf8(alarm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    report.removeAll(QStringLiteral("mixed"));
    ASSERT_FALSE(report.isEmpty());
    const QRegularExpression summary(QStringLiteral("^runs (\\d+) errors (\\d+) slowest (\\d+) fewest (\\d+) most "
                                                    "(\\d+) mixed (\\d+) last (\\d+) refreshed (\\d+)$"));
    const QRegularExpressionMatch figures = summary.match(report.first());
    ASSERT_TRUE(figures.hasMatch()) << report.join(u'\n').toStdString();
    const auto figure = [&](int k) {
        return figures.captured(k).toInt();
    };
    EXPECT_EQ(figure(2), 0) << report.join(u'\n').toStdString();
    // The query ran before, during and after the writes.
    EXPECT_GE(figure(1), 3);
    EXPECT_LT(figure(4), figure(5));
    EXPECT_GE(figure(6), 1);
    // The last run, after the writes: the watched half, every one ending after the test clock's now,
    // every one refreshed.
    EXPECT_EQ(figure(7), kArticles / 2);
    EXPECT_EQ(figure(8), kArticles / 2);
    RecordProperty("save_ms", static_cast<int>(saveMs));
    RecordProperty("refresh_ms", static_cast<int>(refreshMs));
    RecordProperty("watch_runs", figure(1));
    RecordProperty("mixed_watch_runs", figure(6));
    RecordProperty("slowest_watch_ms", figure(3));

    EXPECT_TRUE(services.messages.Empty()) << services.messages.LastText().toStdString();
    const QHash<qint64, StoredArticle> stored = StoredById();
    ExpectSaved(stored, kArticles);
    for (const StoredArticle& a : stored)
        EXPECT_TRUE(IsRefreshed(a)) << a.id;
}

TEST_F(StoreLoad, RefreshKilledInTheMiddleKeepsEveryCommittedRow)
{
    const SaveResult saved = SaveListed(0, kArticles, 500);
    ASSERT_TRUE(saved.Ok()) << saved.error.toStdString();
    const std::optional<QList<qint64>> order = articles().Ids(ArticleQuery::AllArticles());
    ASSERT_TRUE(order.has_value());
    run.reset();
    store.Database().Close();

    QProcess writer;
    writer.start(QStringLiteral(STORELOAD_HELPER), {QStringLiteral("refresh"), dir.Path()});
    int handled = 0;
    QString line;
    while (handled < 1000 && ReadLine(writer, line)) {
        ASSERT_FALSE(line.startsWith(QLatin1String("error")) || line.startsWith(QLatin1String("end"))) << line.toStdString();
        if (line.startsWith(QLatin1String("handled ")))
            handled = line.mid(8).toInt();
    }
    ASSERT_EQ(handled, 1000) << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(IntegrityCheck(), QStringLiteral("ok"));
    ASSERT_EQ(store.Open(dir.Path()), StoreDatabase::OpenResult::Opened) << store.LastError().toStdString();
    const QHash<qint64, StoredArticle> stored = StoredById();
    ExpectSaved(stored, kArticles);
    int refreshedRows = 0;
    for (int position = 0; position < order->size(); ++position) {
        const bool refreshed = IsRefreshed(stored.value(order->at(position)));
        refreshedRows += refreshed ? 1 : 0;
        if (position < handled) {
            EXPECT_TRUE(refreshed) << "committed row " << position << " lost";
        }
    }
    // The run was stopped, not finished.
    EXPECT_LT(refreshedRows, kArticles);
    RecordProperty("committed_before_kill", handled);
    RecordProperty("refreshed_found", refreshedRows);
}

TEST_F(StoreLoad, FullDiskStopsTheSaveWithAMessageAndKeepsWhatIsStored)
{
    ASSERT_TRUE(SaveListed(0, 100).Ok());
    // The disk is full where the file stands now: SQLite answers a write that needs a new page
    // with the same error as for a full file system.
    QSqlQuery* pages = store.Database().Run(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages && pages->next());
    const qint64 pageCount = pages->value(0).toLongLong();
    pages->finish();
    ASSERT_TRUE(store.Database().Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount)));

    // One article at a time, so the saved ones are the first ones.
    const SaveResult full = SaveListed(100, 3000, 1);
    ASSERT_FALSE(full.Ok()) << "the database never filled up";
    EXPECT_TRUE(full.error.contains(QStringLiteral("Datenträger ist voll"))) << full.error.toStdString();
    EXPECT_LT(full.saved, 2900);

    // Every article saved before the failure is there in full, the failing one not at all.
    ExpectSaved(StoredById(), 100 + full.saved);
    EXPECT_EQ(IntegrityCheck(), QStringLiteral("ok"));

    // With room again, saving goes on where it stopped.
    ASSERT_TRUE(store.Database().Exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    const SaveResult rest = SaveListed(100 + full.saved, 3000, 1);
    EXPECT_TRUE(rest.Ok()) << rest.error.toStdString();
    ExpectSaved(StoredById(), 3000);
}

// One writer at a time: a save meets another program's write lock. A short one it waits out; one
// held past the busy timeout (5 s) ends the save with the German message, nothing half-saved.
TEST_F(StoreLoad, SaveWaitsForAnotherWriterAndGivesUpAfterTheBusyTimeout)
{
    ASSERT_TRUE(SaveListed(0, 10).Ok());
    const QString path = dir.File(StoreDatabase::FileName());
    {
        const WriteLockHolder briefly(path, std::chrono::seconds(1));
        ASSERT_TRUE(briefly.Locked());
        const SaveResult saved = SaveListed(10, 20);
        EXPECT_TRUE(saved.Ok()) << saved.error.toStdString();
        EXPECT_EQ(saved.saved, 10);
        EXPECT_TRUE(briefly.Released()) << "the save ended before the other program let go of its lock";
    }
    ExpectSaved(StoredById(), 20);
    const QStringList before = ArticleTableRows(path);

    {
        const WriteLockHolder tooLong(path, std::chrono::seconds(8));
        ASSERT_TRUE(tooLong.Locked());
        const SaveResult refused = SaveListed(20, 30);
        EXPECT_EQ(refused.saved, 0);
        EXPECT_TRUE(refused.error.startsWith(QStringLiteral("Die Datenbank \"%1\" ist von einem anderen Programm "
                                                            "gesperrt. Bitte versuche es in einem Moment erneut.")
                                                 .arg(path)))
            << refused.error.toStdString();
        // The save gave up while the lock was still held, not after it.
        EXPECT_FALSE(tooLong.Released());
    }
    EXPECT_EQ(ArticleTableRows(path), before);
    EXPECT_EQ(IntegrityCheck(), QStringLiteral("ok"));
    EXPECT_TRUE(services.messages.Empty()) << services.messages.LastText().toStdString();
}

enum class ReadOnly
{
    File,           // the database file, as the program left it (write-ahead journal)
    FileNeverOpened, // the file as installed, before the program ever switched its journal
    Folder,         // the file and its folder
};

class ReadOnlyStore : public StoreLoad, public ::testing::WithParamInterface<ReadOnly>
{};

TEST_P(ReadOnlyStore, SaveAndRefreshReportItAndChangeNothing)
{
    const bool folderToo = GetParam() == ReadOnly::Folder;
    ASSERT_TRUE(SaveListed(0, 50).Ok());
    run.reset();
    store.Database().Close();
    if (GetParam() == ReadOnly::FileNeverOpened)
        RunBeside("PRAGMA journal_mode = DELETE");
    const QByteArray file = QFile::encodeName(dir.File(StoreDatabase::FileName()));
    const QByteArray folder = QFile::encodeName(dir.Path());
    ASSERT_EQ(chmod(file.constData(), 0444), 0);
    if (folderToo) {
        ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    }
    const auto writable = [&] {
        chmod(folder.constData(), 0700);
        chmod(file.constData(), 0644);
    };
    auto restore = qScopeGuard(writable);

    {
        const WithoutWriteOverride readOnly;
        const StoreDatabase::OpenResult opened = store.Open(dir.Path());
        if (folderToo) {
            // Without its folder the database cannot keep the shared index of its journal, so
            // not even reading works: the program cannot start, and says why.
            EXPECT_EQ(opened, StoreDatabase::OpenResult::Failed);
            EXPECT_TRUE(store.LastError().contains(QStringLiteral("schreibgeschützt"))) << store.LastError().toStdString();
        } else {
            // The file alone: every list can be read, every write says why it fails.
            ASSERT_EQ(opened, StoreDatabase::OpenResult::Opened) << store.LastError().toStdString();
            run = std::make_unique<RefreshRun>(*module, articles(), reference.Currencies(), reference.Regions(),
                                               progress);
            ExpectSaved(StoredById(), 50);

            const SaveResult save = SaveListed(50, 60);
            EXPECT_EQ(save.saved, 0);
            EXPECT_TRUE(save.error.contains(QStringLiteral("schreibgeschützt"))) << save.error.toStdString();

            const RefreshRun::Result refresh = run->RefreshArticlesByQuery(ArticleQuery::AllArticles());
            EXPECT_EQ(refresh.outcome, RefreshRun::Outcome::Failed);
            EXPECT_EQ(refresh.refreshed, 0);
            ASSERT_EQ(services.messages.Shown().size(), 1u);
            EXPECT_TRUE(services.messages.LastText().contains(QStringLiteral("schreibgeschützt")))
                << services.messages.LastText().toStdString();
            run.reset();
        }
        store.Database().Close();
    }

    writable();
    restore.dismiss();
    ASSERT_EQ(store.Open(dir.Path()), StoreDatabase::OpenResult::Opened) << store.LastError().toStdString();
    const QHash<qint64, StoredArticle> stored = StoredById();
    ExpectSaved(stored, 50);
    for (const StoredArticle& a : stored)
        EXPECT_FALSE(IsRefreshed(a)) << a.id;
}

INSTANTIATE_TEST_SUITE_P(FileAndFolder, ReadOnlyStore,
                         ::testing::Values(ReadOnly::File, ReadOnly::FileNeverOpened, ReadOnly::Folder),
                         [](const ::testing::TestParamInfo<ReadOnly>& info) {
                             switch (info.param) {
                             case ReadOnly::File:
                                 return std::string("File");
                             case ReadOnly::FileNeverOpened:
                                 return std::string("FileNeverOpened");
                             case ReadOnly::Folder:
                                 break;
                             }
                             return std::string("Folder");
                         });

} // namespace
