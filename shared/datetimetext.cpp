#include "datetimetext.h"

#include "cp1252.h"

#include <QLocale>
#include <QRegularExpression>

QString DateTimeFormat()
{
    // Cached per locale: the readers format one text per row.
    static QString cachedLocale;
    static QString cachedFormat;
    const QLocale locale;
    const QString name = locale.name();
    if (name == cachedLocale && !cachedFormat.isEmpty())
        return cachedFormat;

    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QLatin1String("yyyy"))) {
        static const QRegularExpression shortYear(QStringLiteral("y+"));
        date.replace(shortYear, QStringLiteral("yyyy"));
    }
    cachedLocale = name;
    cachedFormat = date + QStringLiteral(" HH:mm:ss");
    return cachedFormat;
}

QString DateTimeText(const QDateTime& moment)
{
    return QLocale().toString(moment, DateTimeFormat());
}

std::string DateTimeText1252(const QDateTime& moment)
{
    return ToWin1252(DateTimeText(moment));
}

std::optional<QDateTime> ParseDateTimeText(QStringView text)
{
    const QDateTime moment = QLocale().toDateTime(text.trimmed().toString(), DateTimeFormat());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

std::optional<QDateTime> ParseDateTimeText(std::string_view text)
{
    return ParseDateTimeText(QStringView(FromWin1252(text)));
}
