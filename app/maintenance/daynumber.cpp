/*
 * Converts between date-times and fractional day counts from the epoch below, and decides from
 * such a count when the update question is due.
 */
#include "daynumber.h"

#include <cmath>

namespace {

const QDate Epoch(1899, 12, 30);

} // namespace

double DayNumber(const QDateTime& moment)
{
    // Noon on 31 December 1899 gives 1 + 43200000 / 86400000 = 1.5; the date and time are taken in
    // the moment's own time zone.
    return static_cast<double>(Epoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime FromDayNumber(double days)
{
    // floor keeps the fraction positive: -0.25 gives day -1 plus 18 hours, which is 29 December
    // 1899 at 18:00.
    const double whole = std::floor(days);
    const qint64 msecs = std::llround((days - whole) * 86400000.0);
    return QDateTime(Epoch.addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(msecs);
}

QString DayNumberText(const QDateTime& moment, QChar decimalSeparator)
{
    QString text = QString::number(DayNumber(moment), 'g', 15);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

std::optional<double> ParseDayNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsUpdateQuestionDue(const QString& lastCheck, int days, const QDateTime& now)
{
    if (lastCheck.trimmed() == QLatin1String("0"))
        return true;
    if (days == 0)
        return false;
    const std::optional<double> last = ParseDayNumber(lastCheck);
    if (!last)
        return true;
    return DayNumber(now) > *last + days;
}
