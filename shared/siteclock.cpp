/*
 * Loads, saves and formats the measured difference between site time and local time, and puts a
 * SiteClock and a SiteTimeRecorder over the host services. ScopedSiteTime wraps the currently
 * installed clock and setter, loads the offset from the settings file and installs both; every
 * difference the recorder keeps goes to the SiteClock and, through the store callback, back to the
 * file. The member order matters: m_clock must be built before m_recorder, which holds a reference
 * to it.
 */
#include "siteclock.h"

#include "korkeys.h"
#include "settings.h"

#include <QLocale>

namespace {

// Used both to write and to parse; text in another form loads as an invalid time, meaning never
// measured.
const QString MeasuredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

bool SiteTimeOffset::IsStale(const QDateTime& localNow) const
{
    // An unknown offset is never stale; otherwise 31 or more days between the dates count as
    // stale.
    return IsKnown() && measured.daysTo(localNow) > 30;
}

SiteTimeOffset SiteTimeOffset::Load(const SettingsFile& kor)
{
    SiteTimeOffset offset;
    const QDateTime measured = QDateTime::fromString(kor.Get(KorKeys::SiteTimeMeasured), MeasuredFormat);
    bool ok = false;
    // An empty or non-numeric text leaves ok false, and the default unknown offset is returned.
    const qint64 msecs = kor.Get(KorKeys::SiteTimeOffset).trimmed().toLongLong(&ok);
    // A difference of more than a year is no clock error but a broken file: ignored.
    if (measured.isValid() && ok && qAbs(msecs) <= qint64(366) * 24 * 3600 * 1000) {
        offset.msecs = msecs;
        offset.measured = measured;
    }
    return offset;
}

void SiteTimeOffset::Save(SettingsFile& kor) const
{
    // With an invalid measured time the second key is written as empty text and reloads as
    // unknown.
    kor.Set(KorKeys::SiteTimeOffset, QString::number(msecs));
    kor.Set(KorKeys::SiteTimeMeasured, measured.toString(MeasuredFormat));
}

void SiteTimeOffset::Clear(SettingsFile& kor)
{
    kor.Remove(KorKeys::SiteTimeOffset);
    kor.Remove(KorKeys::SiteTimeMeasured);
}

QString SiteTimeOffsetText(const SiteTimeOffset& offset, const QDateTime& localNow)
{
    if (!offset.IsKnown())
        return QStringLiteral("Abweichung zur eBay-Zeit: noch nicht gemessen");
    // Whole seconds, rounded half away from zero.
    const qint64 seconds = (offset.msecs >= 0 ? offset.msecs + 500 : offset.msecs - 500) / 1000;
    const QString sign = seconds > 0 ? QStringLiteral("+") : seconds < 0 ? QStringLiteral("-") : QString();
    QString text = QStringLiteral("Abweichung zur eBay-Zeit: ") + sign + QString::number(qAbs(seconds)) +
                   QStringLiteral(" s, gemessen am ") +
                   QLocale(QLocale::German, QLocale::Germany).toString(offset.measured, QStringLiteral("dd.MM.yyyy HH:mm"));
    if (offset.IsStale(localNow))
        text += QStringLiteral(" (veraltet)");
    return text;
}

SiteTimeRecorder::SiteTimeRecorder(SiteClock& clock, IClockSetter& setter, Store store)
    : m_clock(clock), m_setter(setter), m_store(std::move(store))
{
    // A late confirmed set keeps a zero offset measured now, as an immediate set would; the
    // destructor removes the listener so it never calls into a destroyed recorder.
    m_setter.SetLateSetListener([this] { keep({0, m_clock.LocalNow()}); });
}

SiteTimeRecorder::~SiteTimeRecorder()
{
    m_setter.SetLateSetListener({});
}

bool SiteTimeRecorder::SetLocalTime(const QDateTime& moment, QString* error)
{
    SiteTimeOffset offset;
    offset.measured = m_clock.LocalNow();
    // Example: local 12:00:00.000 and moment 12:00:03.200 give msecs 3200.
    offset.msecs = offset.measured.msecsTo(moment);
    const bool set = m_setter.SetLocalTime(moment, error);
    // Decided by the setter's answer, not by how far the clock seems to have moved: the user may
    // have taken any time to allow the change.
    if (set)
        offset = {0, m_clock.LocalNow()};
    // Kept in both cases: the measured difference on failure, zero on success.
    keep(offset);
    return set;
}

void SiteTimeRecorder::keep(const SiteTimeOffset& offset)
{
    m_clock.SetOffset(offset);
    if (m_store)
        m_store(offset);
}

ScopedSiteTime::ScopedSiteTime(SettingsFile& kor)
    : m_kor(kor),
      m_previousClock(HostServices::InstalledClock()),
      m_previousSetter(HostServices::InstalledClockSetter()),
      m_clock(HostServices::Clock()),
      m_recorder(m_clock, HostServices::ClockSetter(), [this](const SiteTimeOffset& offset) { offset.Save(m_kor); })
{
    Reload();
    // Null for the message sink leaves it as it is.
    HostServices::Install(nullptr, &m_clock, &m_recorder);
}

ScopedSiteTime::~ScopedSiteTime()
{
    // Only what this object installed is taken back.
    if (HostServices::InstalledClock() == &m_clock)
        HostServices::InstallClock(m_previousClock);
    if (HostServices::InstalledClockSetter() == &m_recorder)
        HostServices::InstallClockSetter(m_previousSetter);
}

void ScopedSiteTime::Reload()
{
    // Without stored values Load gives msecs 0, so Now equals local time.
    m_clock.SetOffset(SiteTimeOffset::Load(m_kor));
}

void ScopedSiteTime::Clear()
{
    SiteTimeOffset::Clear(m_kor);
    m_clock.SetOffset({});
}
