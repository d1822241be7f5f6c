// Counting in site time: the measured difference, its keeping in kor.ini, and setting the clock
// through the desktop's time service.

#include "desktopclocksetter.h"
#include "fakeservices.h"
#include "korkeys.h"
#include "settings.h"
#include "siteclock.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QDateTime Local(QDate(2026, 12, 13), QTime(1, 53, 0));

// A clock setter that really moves the (fake) local clock, as a successful system call would.
class MovingSetter final : public IClockSetter
{
public:
    explicit MovingSetter(FakeClock& clock) : m_clock(clock) {}
    bool SetLocalTime(const QDateTime& moment, QString*) override
    {
        m_clock.Set(moment);
        return true;
    }

private:
    FakeClock& m_clock;
};

class SiteClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        services.clock.Set(Local);
    }
    QString KorPath() const { return temp.filePath(QStringLiteral("kor.ini")); }

    QTemporaryDir temp;
    ScopedFakeServices services;
};

TEST_F(SiteClockTest, MeasuredDifferenceIsKeptAndCountedWhenTheClockCannotBeSet)
{
    SettingsFile kor(KorPath());
    ScopedSiteTime siteTime(kor);
    services.clockSetter.succeed = false;
    for (const qint64 shift : {qint64(90'000), qint64(-180'000), qint64(0)}) {
        QString error;
        EXPECT_FALSE(HostServices::ClockSetter().SetLocalTime(Local.addMSecs(shift), &error));
        EXPECT_EQ(HostServices::Clock().Now(), Local.addMSecs(shift));
        const SiteTimeOffset stored = SiteTimeOffset::Load(SettingsFile(KorPath()));
        EXPECT_EQ(stored.msecs, shift);
        EXPECT_EQ(stored.measured, Local);
    }
}

TEST_F(SiteClockTest, ACorrectedClockIsNotCountedTwice)
{
    SettingsFile kor(KorPath());
    MovingSetter moving(services.clock);
    HostServices::Install(nullptr, nullptr, &moving);
    ScopedSiteTime siteTime(kor);
    EXPECT_TRUE(HostServices::ClockSetter().SetLocalTime(Local.addSecs(90), nullptr));
    EXPECT_EQ(siteTime.Clock().Offset().msecs, 0);
    EXPECT_EQ(HostServices::Clock().Now(), Local.addSecs(90));

    // The setter's answer decides, not how far the clock seems to have moved meanwhile.
    HostServices::Install(nullptr, nullptr, &services.clockSetter);
    ScopedSiteTime again(kor);
    EXPECT_TRUE(HostServices::ClockSetter().SetLocalTime(Local.addSecs(120), nullptr));
    EXPECT_EQ(again.Clock().Offset().msecs, 0);
    EXPECT_EQ(SiteTimeOffset::Load(SettingsFile(KorPath())).msecs, 0);
}

TEST_F(SiteClockTest, TheDifferenceOfAnEarlierRunIsUsedAtStartAndTheServicesAreGivenBack)
{
    {
        SettingsFile kor(KorPath());
        SiteTimeOffset{-3000, Local.addDays(-2)}.Save(kor);
    }
    SettingsFile kor(KorPath());
    {
        ScopedSiteTime siteTime(kor);
        EXPECT_EQ(HostServices::Clock().Now(), Local.addMSecs(-3000));
        siteTime.Clear();
        EXPECT_EQ(HostServices::Clock().Now(), Local);
        EXPECT_FALSE(kor.Has(KorKeys::SiteTimeOffset));
    }
    EXPECT_EQ(HostServices::InstalledClock(), &services.clock);
    EXPECT_EQ(HostServices::InstalledClockSetter(), &services.clockSetter);
}

TEST_F(SiteClockTest, BrokenKeysCountInLocalTime)
{
    struct Case
    {
        const char* offset;
        const char* measured;
    };
    for (const Case& c : {Case{"abc", "2026-12-13 01:00:00"}, Case{"5000", "gestern"},
                          Case{"99999999999999", "2026-12-13 01:00:00"}, Case{"", ""}}) {
        SettingsFile kor(KorPath());
        kor.Set(KorKeys::SiteTimeOffset, QString::fromLatin1(c.offset));
        kor.Set(KorKeys::SiteTimeMeasured, QString::fromLatin1(c.measured));
        const SiteTimeOffset offset = SiteTimeOffset::Load(kor);
        EXPECT_FALSE(offset.IsKnown()) << c.offset << " " << c.measured;
        EXPECT_EQ(offset.msecs, 0);
    }
}

TEST(SiteTimeText, SaysTheDifferenceInGerman)
{
    struct Case
    {
        SiteTimeOffset offset;
        const char16_t* text;
    };
    const Case cases[] = {
        {{3200, Local}, u"Abweichung zur eBay-Zeit: +3 s, gemessen am 13.12.2026 01:53"},
        {{-180'000, Local}, u"Abweichung zur eBay-Zeit: -180 s, gemessen am 13.12.2026 01:53"},
        {{400, Local}, u"Abweichung zur eBay-Zeit: 0 s, gemessen am 13.12.2026 01:53"},
        {{1000, Local.addDays(-31)}, u"Abweichung zur eBay-Zeit: +1 s, gemessen am 12.11.2026 01:53 (veraltet)"},
        {{}, u"Abweichung zur eBay-Zeit: noch nicht gemessen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SiteTimeOffsetText(c.offset, Local), QString::fromUtf16(c.text));
}

// The desktop's time service: answers a move at once, after the user took `approval` to allow it
// (the fake clock moves on meanwhile), or never. An allowed move moves the fake clock.
class FakeTimeService final : public ITimeService
{
public:
    explicit FakeTimeService(FakeClock& clock) : m_clock(clock) {}

    std::optional<bool> AutomaticSync() override { return automatic; }
    void MoveClock(qint64 usec, Answer answer) override
    {
        moves.push_back(usec);
        auto reply = [this, usec, answer] {
            m_clock.Set(m_clock.Now().addMSecs(approvalMs));
            if (allow)
                m_clock.Set(m_clock.Now().addMSecs(usec / 1000));
            answer(allow, allow ? QString() : QStringLiteral("Interactive authentication required."));
        };
        if (answerAfterMs < 0)
            return;
        if (answerAfterMs == 0)
            reply();
        else
            QTimer::singleShot(answerAfterMs, reply);
    }

    std::optional<bool> automatic = false;
    bool allow = true;
    int answerAfterMs = 0; // real waiting time before the answer; -1 never answers
    qint64 approvalMs = 0; // how far the local clock moves while the user decides
    std::vector<qint64> moves;

private:
    FakeClock& m_clock;
};

TEST(DesktopClockSetter, AsksTheTimeServiceAndRespectsAutomaticSynchronisation)
{
    FakeClock local(Local);
    FakeClockSetter direct;
    FakeTimeService service(local);
    DesktopClockSetter setter(service, direct, local);

    // The clock is moved by the difference, so the time the user takes to allow it does not count.
    EXPECT_TRUE(setter.SetLocalTime(Local.addSecs(90), nullptr));
    ASSERT_EQ(service.moves.size(), 1u);
    EXPECT_EQ(service.moves[0], 90'000'000);

    service.allow = false;
    QString error;
    EXPECT_FALSE(setter.SetLocalTime(Local.addSecs(-3), &error));
    EXPECT_EQ(error, QStringLiteral("Interactive authentication required."));

    service.automatic = true;
    EXPECT_FALSE(setter.SetLocalTime(Local.addSecs(5), &error));
    EXPECT_EQ(service.moves.size(), 2u);
    EXPECT_TRUE(direct.calls.empty());

    // No time service on this machine: the direct way, which needs the right to set the clock.
    service.automatic = std::nullopt;
    direct.succeed = false;
    EXPECT_FALSE(setter.SetLocalTime(Local.addSecs(5), &error));
    EXPECT_EQ(direct.calls.size(), 1u);
}

// The whole way from the site's time to the kept difference: the permission prompt answered at
// once or after the user took a while, refused, or not answered in time (and then allowed late).
TEST(DesktopClockSetter, KeepsNoDifferenceOnceTheClockWasSetHoweverLongThePromptTook)
{
    struct Case
    {
        const char* name;
        qint64 localAheadMs; // the local clock's error; negative: behind the site
        int answerAfterMs;
        qint64 approvalMs;
        bool allow;
        bool set;          // what the setter reports
        qint64 keptMs;     // the difference kept afterwards
    };
    const Case cases[] = {
        {"ahead, instant", 3000, 0, 0, true, true, 0},
        {"behind, instant", -3000, 0, 0, true, true, 0},
        {"ahead, slow approval", 3000, 150, 2000, true, true, 0},
        {"behind, slow approval", -3000, 150, 2000, true, true, 0},
        {"ahead, refused", 3000, 0, 2000, false, false, -3000},
        {"behind, refused", -3000, 150, 0, false, false, 3000},
        {"ahead, timed out", 3000, -1, 0, true, false, -3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        SettingsFile kor(temp.filePath(QStringLiteral("kor.ini")));
        FakeClock local(Local);
        FakeClockSetter direct;
        FakeTimeService service(local);
        service.answerAfterMs = c.answerAfterMs;
        service.approvalMs = c.approvalMs;
        service.allow = c.allow;
        DesktopClockSetter setter(service, direct, local);
        setter.SetAnswerTimeout(300);
        SiteClock clock(local);
        SiteTimeRecorder recorder(clock, setter, [&kor](const SiteTimeOffset& offset) { offset.Save(kor); });

        const QDateTime site = Local.addMSecs(-c.localAheadMs);
        EXPECT_EQ(recorder.SetLocalTime(site, nullptr), c.set);
        EXPECT_EQ(clock.Offset().msecs, c.keptMs);
        EXPECT_EQ(SiteTimeOffset::Load(kor).msecs, c.keptMs);
        if (c.set) { // the site's time now, however long the user took: counted once
            EXPECT_EQ(clock.Now(), site.addMSecs(c.approvalMs));
        }
    }
}

TEST(DesktopClockSetter, APermissionThatComesAfterTheWaitDropsTheKeptDifference)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    SettingsFile kor(temp.filePath(QStringLiteral("kor.ini")));
    FakeClock local(Local);
    FakeClockSetter direct;
    FakeTimeService service(local);
    service.answerAfterMs = 400;
    DesktopClockSetter setter(service, direct, local);
    setter.SetAnswerTimeout(100);
    SiteClock clock(local);
    SiteTimeRecorder recorder(clock, setter, [&kor](const SiteTimeOffset& offset) { offset.Save(kor); });

    QString error;
    EXPECT_FALSE(recorder.SetLocalTime(Local.addSecs(-3), &error));
    EXPECT_EQ(error, QStringLiteral("Die Änderung der Uhrzeit wurde nicht rechtzeitig bestätigt."));
    EXPECT_EQ(clock.Offset().msecs, -3000);

    // The user allowed it after all: the clock moved, so the difference must go.
    EXPECT_TRUE(QTest::qWaitFor([&clock] { return clock.Offset().msecs == 0; }, 5000));
    EXPECT_EQ(SiteTimeOffset::Load(kor).msecs, 0);
    EXPECT_EQ(clock.Now(), Local.addSecs(-3));
}

} // namespace
