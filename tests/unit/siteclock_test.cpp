// Counting in site time: the measured difference, its keeping in kor.ini, and setting the clock
// through the desktop's time service.

#include "desktopclocksetter.h"
#include "fakeservices.h"
#include "korkeys.h"
#include "settings.h"
#include "siteclock.h"

#include <QTemporaryDir>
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

    // A setter that says yes but leaves the clock as it was: the difference still counts.
    HostServices::Install(nullptr, nullptr, &services.clockSetter);
    ScopedSiteTime again(kor);
    EXPECT_TRUE(HostServices::ClockSetter().SetLocalTime(Local.addSecs(120), nullptr));
    EXPECT_EQ(again.Clock().Offset().msecs, 30'000);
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

class FakeTimeService final : public ITimeService
{
public:
    std::optional<bool> AutomaticSync() override { return automatic; }
    bool MoveClock(qint64 usec, QString* error) override
    {
        moves.push_back(usec);
        if (!allow && error)
            *error = QStringLiteral("Interactive authentication required.");
        return allow;
    }
    std::optional<bool> automatic = false;
    bool allow = true;
    std::vector<qint64> moves;
};

TEST(DesktopClockSetter, AsksTheTimeServiceAndRespectsAutomaticSynchronisation)
{
    FakeClock local(Local);
    FakeClockSetter direct;
    FakeTimeService service;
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

} // namespace
