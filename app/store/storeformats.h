#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// Conversions between the texts the lists and the site module hand over and the database's
// encodings: amounts as integers in ten-thousandths, date-times as sortable local text
// "YYYY-MM-DD HH:MM:SS", whole numbers as 64-bit integers.

namespace Amount {

// Ten-thousandths per currency unit: amounts keep four decimals exactly, as a currency field does.
inline constexpr qint64 Scale = 10000;

// The process-wide decimal separator of price texts, the one the site module reports (default ",").
void SetDecimalSeparator(QChar separator);
QChar DecimalSeparator();

// "1234,56" -> 12345600. Blanks around the number are ignored, a leading "-" is allowed, decimals
// beyond the fourth are rounded. Thousands points are not accepted here: callers that receive them
// remove them first. Empty text, an amount beyond 64 bits or anything else that is not such a number
// gives nullopt.
std::optional<qint64> Parse(QStringView text);
std::optional<qint64> Parse(QStringView text, QChar decimalSeparator);

// 12345600 -> "1234,56", 125000 -> "12,5", 100000 -> "10": the shortest text that parses back to
// the same amount, with the decimal separator in force.
QString Text(qint64 amount);

// With exactly `decimals` decimals (lists show two): 125000 -> "12,50".
QString Text(qint64 amount, int decimals);

} // namespace Amount

namespace StorageTime {

// The database form of a moment in local time; empty (no moment) for an invalid moment or one whose
// year has no four digits.
QString FromDateTime(const QDateTime& moment);
// The moment of a database text; invalid for an empty or malformed text.
QDateTime ToDateTime(QStringView storage);

// The list and record form (the locale's short date, a blank, HH:mm:ss, see datetimetext.h) to the
// database form; nullopt when the text is not such a date-time or its year is none the site shows
// (IsSiteYear).
std::optional<QString> FromUserText(QStringView text);
// The database form to the list and record form; an empty or malformed text gives an empty text.
QString ToUserText(QStringView storage);

} // namespace StorageTime

// A whole number written in decimal, blanks around it ignored; nullopt for anything else
// (empty text, other characters, out of range).
std::optional<qint64> ParseWholeNumber(QStringView text);
