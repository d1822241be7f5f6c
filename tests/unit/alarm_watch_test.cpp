// Klaxira's watch logic on a database with watched articles and a fake clock: marks, alarms once per
// article, the caption, the alarm window, the alarm types, the countdown and the log-in start.
#include "storefixture.h"

#include "alarmkeys.h"
#include "autostart.h"
#include "siteclock.h"
#include "storeformats.h"
#include "watchmonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// Fixture for the watch tests: each test gets the base store, an alarm.ini in the test folder and
// a monitor over the stored articles. Settings is declared before the monitor because the monitor
// is built from it, and members are built in declaration order.
class alarmWatch : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The base setup must run first so the store and folder exist. The alarm window is then
        // read once here; a test that changes the window settings has to call ReadAlarmWindow
        // again, as the invalid-window test does.
        monitor.ReadAlarmWindow();
    }

    QDateTime now() const { return services.clock.Now(); }

    // A watched article (unless told otherwise) ending `secs` seconds after the fake clock's now.
    void addArticle(qint64 id, qint64 secs, bool watched = true)
    {
        // The end time is taken from the fake clock, so a negative `secs` stores an article that
        // has already ended. Tests then move that clock rather than waiting.
        const QString end = StorageTime::FromDateTime(now().addSecs(secs));
        const QString sql = QStringLiteral("INSERT INTO Articles (id, title, watched, currencyid, endtime) "
                                           "VALUES (%1, 'Artikel %1', %2, 4, '%3')")
                                .arg(id)
                                .arg(watched ? 1 : 0)
                                .arg(end);
        // The row goes in by plain SQL through the fixture. Every article gets currency id 4 and
        // the title "Artikel <id>".
        RunBeside(sql.toUtf8().constData());
    }

    // Moving the fake clock forward moves each stored end time closer by the same amount. For
    // example, an article stored 840 s ahead is 540 s away after advance(300).
    void advance(qint64 secs) { services.clock.Set(now().addSecs(secs)); }

    // Ids are collected in row order, so a comparison against a list also checks that marked rows
    // keep their end-time order.
    QList<qint64> markedIds() const
    {
        QList<qint64> ids;
        for (int row = 0; row < monitor.Rows().size(); ++row)
            if (monitor.IsMarked(row))
                ids << monitor.Rows()[row].id;
        return ids;
    }

    // Lives in the test folder, so each test starts without an alarm.ini and sees the monitor's
    // defaults.
    SettingsFile settings{dir.File(QStringLiteral("alarm.ini"))};
    TWatchMonitor monitor{articles(), settings};
};

// Neither an unwatched article nor a watched one that has already ended becomes a row. The caption
// stays bare, and nothing is shown, blinked or sounded.
TEST_F(alarmWatch, NoWatchedArticlesGiveTheBareCaptionAndNoAlarm)
{
    addArticle(1, 120, false); // stored, not watched
    addArticle(2, -60);        // watched, ended
    const TWatchMonitor::RunResult result = monitor.RunWatchQuery();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(monitor.Rows().isEmpty());
    EXPECT_EQ(monitor.Caption(), QStringLiteral("Klaxira"));
    EXPECT_EQ(result.newAlarms, 0);
    EXPECT_FALSE(result.actions.showWindow || result.actions.blink || result.actions.sound);
    EXPECT_TRUE(services.messages.Empty());
}

TEST_F(alarmWatch, ListsWatchedArticlesByEndAndMarksThoseWithinTheWindow)
{
    addArticle(30, 3 * 3600);
    addArticle(10, 5 * 60);
    // Ends are 300, 600, 601 and 10800 s ahead, so the rows sort as 10, 20, 40, 30. With the
    // default 600 s window, 600 is still marked and 601 is not, so the window's edge is inclusive.
    addArticle(20, 10 * 60); // exactly at the edge of the default ten minutes
    addArticle(40, 10 * 60 + 1);
    monitor.RunWatchQuery();
    QList<qint64> rows;
    for (const StoredArticle& a : monitor.Rows())
        rows << a.id;
    EXPECT_EQ(rows, (QList<qint64>{10, 20, 40, 30}));
    EXPECT_EQ(markedIds(), (QList<qint64>{10, 20}));
    EXPECT_EQ(monitor.Caption(), QStringLiteral("Klaxira - Alarm für 2 Artikel"));
}

// First run: only article 1, at 300 s, is inside 600 s; the others are at 840 to 860 s. After 300
// s they sit at 0, 540, 550 and 560 s. newAlarms counts only the three newly alarmed articles,
// while the caption counts all four marked ones.
TEST_F(alarmWatch, ThreeArticlesEnteringTogetherRaiseOneAlarmAndTheCaptionCountsAllMarked)
{
    addArticle(1, 5 * 60);
    addArticle(2, 14 * 60);
    addArticle(3, 14 * 60 + 10);
    addArticle(4, 14 * 60 + 20);
    TWatchMonitor::RunResult first = monitor.RunWatchQuery();
    EXPECT_EQ(first.newAlarms, 1);
    EXPECT_EQ(monitor.Caption(), QStringLiteral("Klaxira - Alarm für 1 Artikel"));

    // Article 1 is now exactly at its end, 0 s away. It still counts as marked and alarmed, so a
    // zero distance stays inside the window.
    advance(5 * 60); // article 1 is 0 minutes away, 2-4 move into the ten minutes
    const TWatchMonitor::RunResult second = monitor.RunWatchQuery();
    EXPECT_EQ(second.newAlarms, 3);
    EXPECT_TRUE(second.actions.showWindow);
    EXPECT_TRUE(second.actions.sound);
    EXPECT_EQ(monitor.Caption(), QStringLiteral("Klaxira - Alarm für 4 Artikel"));
    EXPECT_EQ(monitor.AlarmedArticles(), (QSet<qint64>{1, 2, 3, 4}));
}

// Article 7 at 480 s alarms and article 8 at 1500 s does not. A minute later article 7, at 420 s,
// is still marked but adds no alarm and no sound.
TEST_F(alarmWatch, AnAlarmedArticleStaysMarkedWithoutAlarmingAgainUntilTheWindowChanges)
{
    addArticle(7, 8 * 60);
    addArticle(8, 25 * 60);
    EXPECT_EQ(monitor.RunWatchQuery().newAlarms, 1);
    advance(60);
    const TWatchMonitor::RunResult again = monitor.RunWatchQuery();
    EXPECT_EQ(again.newAlarms, 0);
    EXPECT_FALSE(again.actions.sound);
    EXPECT_EQ(markedIds(), (QList<qint64>{7}));

    // Only the alarm type changes: the alarmed set stays.
    AlarmOptions options;
    options.alarmType = 0;
    // The second argument is the program path. The autostart test shows it ending up on the
    // desktop entry's Exec line.
    monitor.ApplyOptions(options, QStringLiteral("/opt/vindaro/alarm"));
    EXPECT_EQ(monitor.RunWatchQuery().newAlarms, 0);

    // Ten minutes become thirty: both alarm at once, also the one that alarmed before.
    options.minutes = 30;
    // With a 1800 s window both articles are inside, at 420 and 1440 s. The alarmed set is cleared
    // when the options are applied, so article 7 alarms a second time. Both options are written
    // back to alarm.ini.
    monitor.ApplyOptions(options, QStringLiteral("/opt/vindaro/alarm"));
    EXPECT_TRUE(monitor.AlarmedArticles().isEmpty());
    const TWatchMonitor::RunResult widened = monitor.RunWatchQuery();
    EXPECT_EQ(widened.newAlarms, 2);
    EXPECT_EQ(markedIds(), (QList<qint64>{7, 8}));
    EXPECT_EQ(settings.Get(AlarmIni::AlarmMins), 30);
    EXPECT_EQ(settings.Get(AlarmIni::AlarmType), 0);
}

// The site's clock runs 90 s ahead of the local one: the article alarms when it enters the ten
// minutes in site time, not a second earlier or later.
TEST_F(alarmWatch, AlarmsWhenTheArticleEntersTheWindowInSiteTime)
{
    SettingsFile kor(dir.File(QStringLiteral("kor.ini")));
    // The offset is given as 90'000, which makes the site 90 s ahead, and it is saved to a
    // separate kor.ini. The scoped object applies it for the rest of the test.
    SiteTimeOffset{90'000, now()}.Save(kor);
    ScopedSiteTime siteTime(kor);
    // Local end is 691 s ahead, which is 601 s in site time, just outside 600. After one more
    // second it is 600 s, the inclusive edge, so exactly one alarm follows.
    addArticle(5, 10 * 60 + 90 + 1); // in local time; in site time 10 min 1 s ahead
    EXPECT_EQ(monitor.RunWatchQuery().newAlarms, 0);
    advance(1);
    EXPECT_EQ(monitor.RunWatchQuery().newAlarms, 1);
}

TEST_F(alarmWatch, InvalidAlarmWindowWarnsAtEveryRunOnlyWhenWatchedArticlesExist)
{
    // According to the test name, 24 alarm hours is an invalid window. The first run has no
    // watched articles, so no warning appears.
    settings.Set(AlarmIni::AlarmHours, 24);
    monitor.ReadAlarmWindow();
    monitor.RunWatchQuery();
    EXPECT_TRUE(services.messages.Empty()) << "no watched articles, no message";

    addArticle(5, 60);
    // Each run with a watched article warns again: the message count equals the run number. While
    // the window is invalid there are no marks, no alarms and the caption is bare.
    for (int run = 1; run <= 2; ++run) {
        const TWatchMonitor::RunResult result = monitor.RunWatchQuery();
        EXPECT_TRUE(result.invalidWindow);
        EXPECT_EQ(result.newAlarms, 0);
        EXPECT_EQ(services.messages.Shown().size(), std::size_t(run));
        EXPECT_EQ(services.messages.LastText(),
                  QStringLiteral("Bitte prüfe die Einstellungen bezüglich der Alarmzeit!"));
        EXPECT_EQ(monitor.MarkedCount(), 0);
        EXPECT_EQ(monitor.Caption(), QStringLiteral("Klaxira"));
        EXPECT_TRUE(monitor.AlarmedArticles().isEmpty());
    }
}

// The key is written straight into the file behind the monitor's back, so each alarm must re-read
// it. The missing-key case has to come first, because keys written by earlier cases are never
// removed.
TEST_F(alarmWatch, TheAlarmTypeIsReadFromTheFileAtEachAlarm)
{
    struct Case
    {
        const char* stored; // nullptr: key missing
        bool window, blink, sound;
    };
    // A missing key, 2 and -1 all give window and sound. 0 gives the window only, 1 gives blink
    // and sound, and 3 gives nothing.
    const Case cases[] = {
        {nullptr, true, false, true}, {"0", true, false, false}, {"1", false, true, true},
        {"2", true, false, true},     {"-1", true, false, true}, {"3", false, false, false},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        if (c.stored)
            IniFile(settings.Path())
                .Write(QStringLiteral("Main"), QStringLiteral("AlarmType"), QString::fromLatin1(c.stored));
        // A fresh id ending 60 s ahead is added each time, so each run has exactly one new alarm
        // to take its actions from.
        addArticle(++id, 60);
        const TWatchMonitor::RunResult result = monitor.RunWatchQuery();
        ASSERT_EQ(result.newAlarms, 1) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(result.actions.showWindow, c.window) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(result.actions.blink, c.blink) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(result.actions.sound, c.sound) << (c.stored ? c.stored : "missing");
    }
}

TEST_F(alarmWatch, BackgroundRefreshSettingsDefaultWhenMissingAndAreStoredOnOk)
{
    // No alarm.ini yet: on, five seconds, notifications on.
    EXPECT_TRUE(monitor.AutoRefresh());
    EXPECT_EQ(monitor.RefreshPause(), 5);
    EXPECT_TRUE(monitor.NotifyChanges());

    AlarmOptions options;
    // Hours and minutes are copied from the monitor so the window stays as it was; only the
    // refresh settings change.
    options.hours = monitor.AlarmHours();
    options.minutes = monitor.AlarmMins();
    options.autoRefresh = false;
    options.refreshPause = 30;
    options.notifyChanges = false;
    monitor.ApplyOptions(options, QStringLiteral("/opt/vindaro/alarm"));
    IniFile ini(settings.Path());
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Main"), QStringLiteral("AutoRefresh"), true));
    EXPECT_EQ(ini.Read(QStringLiteral("Main"), QStringLiteral("RefreshPause"), QString()), QStringLiteral("30"));
    EXPECT_FALSE(monitor.AutoRefresh());
    EXPECT_EQ(monitor.RefreshPause(), 30);
    EXPECT_FALSE(monitor.NotifyChanges());

    // A pause written by hand below zero counts as the default.
    ini.Write(QStringLiteral("Main"), QStringLiteral("RefreshPause"), QStringLiteral("-3"));
    EXPECT_EQ(monitor.RefreshPause(), 5);
}

// The countdown reads "<days>T hh:mm:ss". It is Soon from 0 to 3600 s inclusive, Normal above
// that, and Ended with the text "Artikel beendet" once negative. For example, ((24+2)*60+3)*60+4 =
// 93784 s gives 1 day, 2 h, 3 min, 4 s, which reads "1T 02:03:04".
TEST(alarmCountdown, FormatsAndColours)
{
    const QDateTime now(QDate(2005, 3, 12), QTime(18, 30, 0));
    struct Case
    {
        qint64 secs;
        const char* text;
        ArticleCells::EndState state;
    };
    const Case cases[] = {
        {((24 + 2) * 60 + 3) * 60 + 4, "1T 02:03:04", ArticleCells::EndState::Normal},
        {((2 * 24 + 5) * 60 + 3) * 60 + 9, "2T 05:03:09", ArticleCells::EndState::Normal},
        {59 * 60, "0T 00:59:00", ArticleCells::EndState::Soon},
        {3600, "0T 01:00:00", ArticleCells::EndState::Soon},
        {3601, "0T 01:00:01", ArticleCells::EndState::Normal},
        {0, "0T 00:00:00", ArticleCells::EndState::Soon},
        {-1, "Artikel beendet", ArticleCells::EndState::Ended},
    };
    for (const Case& c : cases) {
        const ArticleCells::Countdown countdown = ArticleCells::CountdownAt(now.addSecs(c.secs), now);
        EXPECT_EQ(countdown.text, QString::fromLatin1(c.text)) << c.secs;
        EXPECT_EQ(countdown.state, c.state) << c.secs;
    }
}

// --- the log-in start -----------------------------------------------------------------------------

class alarmAutostart : public alarmWatch
{
protected:
    // The entry file is removed after each test so that a created entry does not carry over into
    // the next one.
    void TearDown() override { QFile::remove(TAutostart::EntryPath()); }
};

TEST_F(alarmAutostart, CheckingAndUncheckingCreatesAndRemovesTheDesktopEntry)
{
    const QString entry = TAutostart::EntryPath();
    // Before anything is written, the test stops unless the entry lies under XDG_CONFIG_HOME.
    ASSERT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << entry.toStdString();
    EXPECT_TRUE(entry.endsWith(QStringLiteral("/autostart/Klaxira.desktop")));
    AlarmOptions options;
    options.startup = true;
    // The program path contains a space. It appears quoted on the Exec line, as the check at 265
    // shows.
    monitor.ApplyOptions(options, QStringLiteral("/opt/Vindaro 2/alarm"));
    ASSERT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(TAutostart::Exists());

    // An existing entry is never rewritten.
    monitor.ApplyOptions(options, QStringLiteral("/elsewhere/alarm"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Exec=\"/opt/Vindaro 2/alarm\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Comment=Startet das Vindaro Alarm-Programm für eBay.\n"));
    file.close();

    options.startup = false;
    monitor.ApplyOptions(options, QStringLiteral("/opt/Vindaro 2/alarm"));
    EXPECT_FALSE(QFileInfo::exists(entry));
    options.startup = true;
    monitor.ApplyOptions(options, QStringLiteral("/opt/Vindaro 2/alarm"));
    EXPECT_TRUE(QFileInfo::exists(entry));

    // Unknown folder: the entry is left alone.
    options.startup.reset();
    monitor.ApplyOptions(options, QStringLiteral("/opt/Vindaro 2/alarm"));
    EXPECT_TRUE(QFileInfo::exists(entry));
}

TEST(alarmAutostartEntry, IsValidForTheDesktopFileCheckerWithAwkwardPaths)
{
    // The path of the desktop-entry validator comes from a build define. Each program path below
    // holds characters that need quoting or escaping in an Exec line: a space, a percent sign, a
    // quote, a dollar sign, a backtick and a backslash.
    const QString validator = QStringLiteral(VINDARO_DESKTOP_VALIDATE);
    QTemporaryDir temp;
    for (const QString& program :
         {QStringLiteral("/opt/vindaro/alarm"), QStringLiteral("/home/an na/Vindaro 100%/alarm"),
          QStringLiteral("/tmp/a\"b$c`d\\e/alarm")}) {
        const QString path = temp.filePath(QStringLiteral("Klaxira.desktop"));
        QFile file(path);
        // The same file name is truncated and rewritten for each program path.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray text = TAutostart::EntryText(program, AlarmTexts::StartupDescription());
        EXPECT_TRUE(text.contains("\nIcon=klaxira\n"));
        file.write(text);
        file.close();
        QProcess check;
        check.start(validator, {path});
        // The validator gets 10 s to finish. It must exit normally with code 0 and print nothing.
        ASSERT_TRUE(check.waitForFinished(10000)) << check.errorString().toStdString();
        ASSERT_EQ(check.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(check.exitCode(), 0) << program.toStdString() << ": " << check.readAllStandardOutput().toStdString();
        EXPECT_TRUE(check.readAllStandardOutput().trimmed().isEmpty()) << program.toStdString();
    }
}

} // namespace
