#pragma once

#include <QDateTime>

// When Klaxira reads a watched article's page again: the nearer its end, the more often, and once
// more shortly after the end for the final state (sold or not, final price, buyer). All moments are
// the clock service's.
namespace RefreshSchedule {

// The time between two readings of a running article with `secondsLeft` to its end: more than 24
// hours left, every 6 hours; under 24 hours, hourly; under an hour, every 10 minutes; under 10
// minutes, every 2 minutes.
qint64 IntervalSecs(qint64 secondsLeft);

// How long after its end an article's page is read for its final state.
inline constexpr qint64 FinalReadDelaySecs = 60;

// When the page of an article whose data is not final is due: the last reading (`lastRead`, the
// row's lastsave; invalid when never read) plus the interval for the time left now, but never
// later than the final reading; an ended article is due at its final reading. An article never
// read is due now, and a last reading after now (the clock was put back) counts as now.
QDateTime DueAt(const QDateTime& end, const QDateTime& lastRead, const QDateTime& now);
inline bool IsDue(const QDateTime& end, const QDateTime& lastRead, const QDateTime& now)
{
    return DueAt(end, lastRead, now) <= now;
}

// The wait after the `failures`-th failure in a row (a page not read, the site not reached): one
// minute, doubling up to 30 minutes.
qint64 BackoffSecs(int failures);
inline constexpr qint64 FirstBackoffSecs = 60;
inline constexpr qint64 LongestBackoffSecs = 30 * 60;

} // namespace RefreshSchedule
