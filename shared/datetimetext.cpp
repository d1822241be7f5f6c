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

namespace {

struct Fields
{
    bool fits = false; // the text fits the format and names a valid date and time
    QDate date;
    QTime time;
};

// Reads a text whose format has only two-digit day, month, hour, minute and second fields, a
// four-digit year and literal separators (the form of every German date-time text) without going
// through QLocale, which costs tens of microseconds a text: lists read thousands of them when they
// sort or colour by end time. Nothing when the format has other fields.
std::optional<Fields> parseFixedDigits(QStringView text, QStringView format)
{
    int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
    qsizetype at = 0;
    for (qsizetype f = 0; f < format.size();) {
        const QChar c = format[f];
        qsizetype run = 1;
        while (f + run < format.size() && format[f + run] == c)
            ++run;
        int* target = nullptr;
        if (c == u'd' && run == 2)
            target = &day;
        else if (c == u'M' && run == 2)
            target = &month;
        else if (c == u'y' && run == 4)
            target = &year;
        else if (c == u'H' && run == 2)
            target = &hour;
        else if (c == u'm' && run == 2)
            target = &minute;
        else if (c == u's' && run == 2)
            target = &second;
        else if (c.isLetter() || c == u'\'')
            return std::nullopt;
        if (!target) {
            for (qsizetype k = 0; k < run; ++k, ++at) {
                if (at >= text.size() || text[at] != c)
                    return Fields{};
            }
        } else {
            int value = 0;
            for (qsizetype k = 0; k < run; ++k, ++at) {
                if (at >= text.size() || text[at] < u'0' || text[at] > u'9')
                    return Fields{};
                value = value * 10 + (text[at].unicode() - u'0');
            }
            *target = value;
        }
        f += run;
    }
    if (at != text.size() || day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0 || second < 0)
        return Fields{};
    Fields fields{true, QDate(year, month, day), QTime(hour, minute, second)};
    fields.fits = fields.date.isValid() && fields.time.isValid();
    return fields;
}

} // namespace

std::optional<qint64> DateTimeSortKey(QStringView text)
{
    QDate date;
    QTime time;
    if (const std::optional<Fields> fast = parseFixedDigits(text.trimmed(), DateTimeFormat()); fast && fast->fits) {
        if (!IsSiteYear(fast->date.year()))
            return std::nullopt;
        date = fast->date;
        time = fast->time;
    } else if (const std::optional<QDateTime> moment = ParseDateTimeText(text)) {
        date = moment->date();
        time = moment->time();
    } else {
        return std::nullopt;
    }
    return ((qint64(date.year()) * 100 + date.month()) * 100 + date.day()) * 1000000 + time.hour() * 10000 +
           time.minute() * 100 + time.second();
}

std::optional<QDateTime> ParseDateTimeText(QStringView text)
{
    // A text the quick reading refuses still goes to QLocale, which also takes one-digit fields.
    if (const std::optional<Fields> fast = parseFixedDigits(text.trimmed(), DateTimeFormat()); fast && fast->fits) {
        if (!IsSiteYear(fast->date.year()))
            return std::nullopt;
        return QDateTime(fast->date, fast->time);
    }
    // The locale also reads a signed year ("01.01.-1000"); the range keeps it out.
    const QDateTime moment = ProgramLocale().toDateTime(text.trimmed().toString(), DateTimeFormat());
    if (!moment.isValid() || !IsSiteYear(moment.date().year()))
        return std::nullopt;
    return moment;
}

std::optional<QDateTime> ParseDateTimeText(std::string_view text)
{
    return ParseDateTimeText(QStringView(FromWin1252(text)));
}
