#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

// The program's locale: German, whatever the environment says. Every date and number text of the
// programs and the module is written and read in it.
QLocale ProgramLocale();

// The years a date-time of the site can have; texts with others are unreadable, like malformed ones.
inline constexpr bool IsSiteYear(int year)
{
    return year >= 1995 && year <= 2100;
}

// The one form of a date-time text exchanged between module, programs and database: the locale's
// short date with a four-digit year, a blank, and HH:mm:ss (German: "12.03.2005 18:30:00").
QString DateTimeFormat();
QString DateTimeText(const QDateTime& moment);
std::string DateTimeText1252(const QDateTime& moment); // the same as single-byte text
// Nothing for a text that is no date-time, and for years the site never shows (IsSiteYear).
std::optional<QDateTime> ParseDateTimeText(QStringView text);
// A number that orders date-time texts by their moment (yyyyMMddHHmmss of the local time), read
// without building a QDateTime: for sorting long lists. Nothing when the text is no date-time.
std::optional<qint64> DateTimeSortKey(QStringView text);
std::optional<QDateTime> ParseDateTimeText(std::string_view text);

// A date with its weekday as the status bar shows it: "So, 13.12.2026".
QString WeekdayDateText(const QDate& date);
