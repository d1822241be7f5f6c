#include "datetimetext.h"

#include "cp1252.h"

#include <QLocale>
#include <QRegularExpression>

QLocale ProgramLocale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

namespace {

// The locale's short date with a four-digit year ("dd.MM.yyyy").
QString shortDateFormat()
{
    static const QString format = [] {
        QString date = ProgramLocale().dateFormat(QLocale::ShortFormat);
        if (!date.contains(QLatin1String("yyyy"))) {
            static const QRegularExpression shortYear(QStringLiteral("y+"));
            date.replace(shortYear, QStringLiteral("yyyy"));
        }
        return date;
    }();
    return format;
}

} // namespace

QString DateTimeFormat()
{
    static const QString format = shortDateFormat() + QStringLiteral(" HH:mm:ss");
    return format;
}

QString DateTimeText(const QDateTime& moment)
{
    return ProgramLocale().toString(moment, DateTimeFormat());
}

QString WeekdayDateText(const QDate& date)
{
    const QLocale locale = ProgramLocale();
    QString weekday = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    if (weekday.endsWith(QLatin1Char('.')))
        weekday.chop(1); // "So." of the abbreviation tables: the panel shows "So, ..."
    return weekday + QStringLiteral(", ") + locale.toString(date, shortDateFormat());
}

std::string DateTimeText1252(const QDateTime& moment)
{
    return ToWin1252(DateTimeText(moment));
}

std::optional<QDateTime> ParseDateTimeText(QStringView text)
{
    const QDateTime moment = ProgramLocale().toDateTime(text.trimmed().toString(), DateTimeFormat());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

std::optional<QDateTime> ParseDateTimeText(std::string_view text)
{
    return ParseDateTimeText(QStringView(FromWin1252(text)));
}
