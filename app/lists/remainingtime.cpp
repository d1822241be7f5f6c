/*
 * Formats the time from now until an end moment as a day count plus a zero-padded clock, and picks
 * a tone: ended once the end has passed, soon within the last hour.
 */
#include "remainingtime.h"

RemainingTime RemainingTimeAt(const QDateTime& end, const QDateTime& now)
{
    const qint64 msecs = now.msecsTo(end);
    if (msecs < 0)
        return {QStringLiteral("Artikel beendet"), RemainingTime::Tone::Ended};

    constexpr qint64 Day = 86400000;
    constexpr qint64 Hour = 3600000;
    const qint64 days = msecs / Day;
    // rest is the seconds left within the current day. For example, 90061000 ms gives days 1 and
    // rest 3661, shown as "1T 01:01:01".
    const qint64 rest = (msecs % Day) / 1000;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                              .arg((rest / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    RemainingTime out;
    out.text = QString::number(days) + QStringLiteral("T ") + clock;
    // Exactly one hour left already counts as soon.
    if (days == 0 && msecs <= Hour)
        out.tone = RemainingTime::Tone::Soon;
    return out;
}
