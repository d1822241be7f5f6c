/*
 * Maps the time left before an article's end onto a reading interval. It places the next reading
 * from the earlier of the last reading and now, capped by the final reading, and it doubles the
 * wait after each failure.
 */
#include "refreshschedule.h"

#include <algorithm>

namespace RefreshSchedule {

namespace {
constexpr qint64 Minute = 60;
constexpr qint64 Hour = 60 * Minute;
} // namespace

qint64 IntervalSecs(qint64 secondsLeft)
{
    if (secondsLeft < 10 * Minute)
        return 2 * Minute;
    if (secondsLeft < Hour)
        return 10 * Minute;
    if (secondsLeft < 24 * Hour)
        return Hour;
    return 6 * Hour;
}

QDateTime DueAt(const QDateTime& end, const QDateTime& lastRead, const QDateTime& now)
{
    // Without a readable end the article is treated as far from it.
    if (!end.isValid())
        return lastRead.isValid() ? std::min(lastRead, now).addSecs(IntervalSecs(24 * Hour)) : now;
    const QDateTime finalRead = end.addSecs(FinalReadDelaySecs);
    if (now >= end)
        return finalRead;
    if (!lastRead.isValid())
        return now;
    const QDateTime next = std::min(lastRead, now).addSecs(IntervalSecs(now.secsTo(end)));
    return std::min(next, finalRead);
}

qint64 BackoffSecs(int failures)
{
    qint64 wait = FirstBackoffSecs;
    // Doubling stops at the cap, so a huge failure count cannot overflow; for example, 3 failures
    // give 60, 120, then 240 seconds.
    for (int i = 1; i < failures && wait < LongestBackoffSecs; ++i)
        wait *= 2;
    return std::min(wait, LongestBackoffSecs);
}

} // namespace RefreshSchedule
