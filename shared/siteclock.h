#pragma once

#include "services.h"

#include <QDateTime>
#include <QString>
#include <functional>

class SettingsFile;

// Auctions end to the second, and the computer's clock is often off, or may not be set by the user.
// Both programs therefore count in the site's time: the local clock plus the difference to the
// site's time that was last measured (kept in kor.ini, so the alarm program uses it too).

struct SiteTimeOffset
{
    qint64 msecs = 0;   // site time minus local time
    QDateTime measured; // local time of the measurement; invalid when never measured

    bool IsKnown() const { return measured.isValid(); }
    // A measurement older than 30 days says little about today's clock.
    bool IsStale(const QDateTime& localNow) const;

    static SiteTimeOffset Load(const SettingsFile& kor);
    void Save(SettingsFile& kor) const;
    static void Clear(SettingsFile& kor);
};

// German text of a measured difference for the update centre:
// "Abweichung zur eBay-Zeit: +3 s, gemessen am 13.12.2026 01:53", with " (veraltet)" when stale,
// or "Abweichung zur eBay-Zeit: noch nicht gemessen".
QString SiteTimeOffsetText(const SiteTimeOffset& offset, const QDateTime& localNow);

// The clock service the programs install: the wrapped local clock plus the difference.
class SiteClock final : public IClock
{
public:
    explicit SiteClock(const IClock& local) : m_local(local) {}

    QDateTime Now() const override { return m_local.Now().addMSecs(m_offset.msecs); }
    QDateTime LocalNow() const { return m_local.Now(); }

    const SiteTimeOffset& Offset() const { return m_offset; }
    void SetOffset(const SiteTimeOffset& offset) { m_offset = offset; }

private:
    const IClock& m_local;
    SiteTimeOffset m_offset;
};

// The clock setter the programs install: whenever the site module hands over the site's time, the
// difference to the local clock is measured and kept when the clock could not be set. When the
// setter says the clock was set, no difference is kept: the local clock runs in site time now, and
// counting the difference on top of it would count it twice. A set that is confirmed late (after
// the setter gave up waiting) drops the kept difference then.
class SiteTimeRecorder final : public IClockSetter
{
public:
    using Store = std::function<void(const SiteTimeOffset&)>;
    SiteTimeRecorder(SiteClock& clock, IClockSetter& setter, Store store);
    ~SiteTimeRecorder() override;
    SiteTimeRecorder(const SiteTimeRecorder&) = delete;
    SiteTimeRecorder& operator=(const SiteTimeRecorder&) = delete;

    bool SetLocalTime(const QDateTime& moment, QString* error) override;

private:
    void keep(const SiteTimeOffset& offset);

    SiteClock& m_clock;
    IClockSetter& m_setter;
    Store m_store;
};

// Puts a site clock and a recorder over the services installed now, with the difference from
// `kor`, and puts the previous services back when it goes. Measurements are written to `kor`.
class ScopedSiteTime final
{
public:
    explicit ScopedSiteTime(SettingsFile& kor);
    ~ScopedSiteTime();
    ScopedSiteTime(const ScopedSiteTime&) = delete;
    ScopedSiteTime& operator=(const ScopedSiteTime&) = delete;

    SiteClock& Clock() { return m_clock; }
    // Reads the difference from kor.ini again (the alarm program, when the main program wrote it).
    void Reload();
    // Forgets the difference: the programs count in local time again.
    void Clear();

private:
    SettingsFile& m_kor;
    IClock* m_previousClock;
    IClockSetter* m_previousSetter;
    SiteClock m_clock;
    SiteTimeRecorder m_recorder;
};
