/*
 * Converts between user texts and the database encodings: amounts as qint64 ten-thousandths,
 * date-times as fixed 19-character "YYYY-MM-DD HH:MM:SS" text, and whole numbers. Date texts are
 * read into a Moment by fixed-position digit reads, checked with QDate and QTime, and written back
 * digit by digit. The German user form is handled by hand as a rearrangement of the same digits,
 * while every other user form goes through datetimetext.h. The one-argument Parse and both Text
 * functions read the separator stored by SetDecimalSeparator, so a change applies to every later
 * conversion.
 */
#include "storeformats.h"

#include "datetimetext.h"

#include <QDate>
#include <QTime>
#include <limits>

namespace {

// Process-wide separator shared by the one-argument Parse and both Text overloads; it starts as
// ',' until SetDecimalSeparator replaces it.
QChar g_decimalSeparator = QLatin1Char(',');

// Ceiling for the overflow checks in Amount::Parse and ParseWholeNumber.
constexpr qint64 MaxWhole = std::numeric_limits<qint64>::max();

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads `count` digits at `pos`; -1 when one of them is not a digit.
int digitsAt(QStringView text, qsizetype pos, int count)
{
    // A field that would run past the end reads as -1 rather than touching memory outside the
    // view.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (!isDigit(c))
            return -1;
        // Builds the value left to right: "07" gives 0*10+0, then 0*10+7 = 7.
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

struct Moment
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // A field that is no digits reads as -1, which QDate would take as a year before Christ.
    bool valid() const
    {
        return year > 0 && QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second);
    }
};

// The database form "YYYY-MM-DD HH:MM:SS".
std::optional<Moment> parseStorage(QStringView s)
{
    // Length and separator positions are checked before any digit is read, so every digitsAt call
    // below stays inside the text.
    if (s.size() != 19 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-') || s[10] != QLatin1Char(' ') ||
        s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
    // A non-digit in any field yields -1 there, which valid() rejects.
    Moment m{digitsAt(s, 0, 4),  digitsAt(s, 5, 2),  digitsAt(s, 8, 2),
             digitsAt(s, 11, 2), digitsAt(s, 14, 2), digitsAt(s, 17, 2)};
    if (!m.valid())
        return std::nullopt;
    return m;
}

QString storageText(const Moment& m)
{
    QString out(19, Qt::Uninitialized);
    QChar* d = out.data();
    // Writes `value` right to left into exactly `width` characters, padding with leading zeros and
    // dropping higher digits: put(7, 2) gives "07". d then moves past the field, so the calls
    // below must stay in field order.
    auto put = [&d](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            d[i] = QChar(static_cast<char16_t>(u'0' + value % 10));
            value /= 10;
        }
        d += width;
    };
    // The year is cut to four digits, which is why FromDateTime accepts only years 1 to 9999.
    put(m.year, 4);
    *d++ = QLatin1Char('-');
    put(m.month, 2);
    *d++ = QLatin1Char('-');
    put(m.day, 2);
    *d++ = QLatin1Char(' ');
    put(m.hour, 2);
    *d++ = QLatin1Char(':');
    put(m.minute, 2);
    *d++ = QLatin1Char(':');
    put(m.second, 2);
    return out;
}

// The German form "dd.MM.yyyy HH:mm:ss" is read and written by hand: lists and saves convert one
// text per row, and the locale's general parser is slow. Other forms go through datetimetext.h.
const QString GermanFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

std::optional<Moment> parseGerman(QStringView s)
{
    if (s.size() != 19 || s[2] != QLatin1Char('.') || s[5] != QLatin1Char('.') || s[10] != QLatin1Char(' ') ||
        s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
    // Day, month and year sit in reverse order compared with the database form, so the year is
    // read at 6 and the day at 0.
    Moment m{digitsAt(s, 6, 4),  digitsAt(s, 3, 2),  digitsAt(s, 0, 2),
             digitsAt(s, 11, 2), digitsAt(s, 14, 2), digitsAt(s, 17, 2)};
    // Besides being a valid date and time, the year must also pass IsSiteYear.
    if (!m.valid() || !IsSiteYear(m.year))
        return std::nullopt;
    return m;
}

QString germanText(const Moment& m)
{
    // The same digits as the database form, rearranged.
    const QString s = storageText(m);
    QString out(19, Qt::Uninitialized);
    QChar* d = out.data();
    const QChar* src = s.constData();
    // Index into the database text for each of the first ten output characters, -1 marking a dot:
    // "2008-01-31" becomes "31.01.2008". The time part from position 10 on is the same in both
    // forms and is copied unchanged.
    const int order[] = {8, 9, -1, 5, 6, -1, 0, 1, 2, 3};
    for (int i = 0; i < 10; ++i)
        d[i] = order[i] < 0 ? QLatin1Char('.') : src[order[i]];
    for (int i = 10; i < 19; ++i)
        d[i] = src[i];
    return out;
}

} // namespace

namespace Amount {

void SetDecimalSeparator(QChar separator)
{
    g_decimalSeparator = separator;
}

QChar DecimalSeparator()
{
    return g_decimalSeparator;
}

std::optional<qint64> Parse(QStringView text)
{
    return Parse(text, g_decimalSeparator);
}

std::optional<qint64> Parse(QStringView text, QChar decimalSeparator)
{
    // Blanks around the number are dropped first, so pos starts at the sign or the first digit.
    text = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && text[pos] == QLatin1Char('-')) {
        negative = true;
        ++pos;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos, ++wholeDigits) {
        const int digit = text[pos].unicode() - '0';
        // Keeps whole*Scale+9999 within qint64: the next whole*10+digit must not exceed
        // MaxWhole/Scale.
        if (whole > (MaxWhole / Scale - digit) / 10)
            return std::nullopt;
        whole = whole * 10 + digit;
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (pos < text.size() && text[pos] == decimalSeparator) {
        for (++pos; pos < text.size() && isDigit(text[pos]); ++pos, ++fractionDigits) {
            const int digit = text[pos].unicode() - '0';
            // Only four decimals are kept; the fifth decides rounding and any later ones are read
            // but ignored. "0,12345" gives fraction 1234 with roundUp, then 1235.
            if (fractionDigits < 4)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == 4)
                roundUp = digit >= 5;
        }
    }
    // The text must be used up, and at least one digit must appear on either side, so "-" and ","
    // are rejected while "1," and ",5" are accepted.
    if (pos != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // Scales the decimals read to four places: "1234,56" gives fraction 56, then 5600, and the
    // amount 12345600.
    for (int i = fractionDigits; i < 4; ++i)
        fraction *= 10;
    // Rounding up can carry into the whole part: "0,99995" gives fraction 10000 and the amount
    // 10000, one unit.
    if (roundUp)
        ++fraction;
    // The whole part fits on its own; with its decimals it may still not.
    if (whole > (MaxWhole - fraction) / Scale)
        return std::nullopt;
    const qint64 amount = whole * Scale + fraction;
    return negative ? -amount : amount;
}

QString Text(qint64 amount)
{
    int decimals = 4;
    // Drops trailing zero decimals: 125000 has fraction 5000, which shrinks to 5 with one decimal,
    // so the result is "12,5". A whole amount ends with zero decimals and no separator.
    qint64 fraction = (amount < 0 ? -amount : amount) % Scale;
    while (decimals > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    return Text(amount, decimals);
}

QString Text(qint64 amount, int decimals)
{
    const bool negative = amount < 0;
    // The magnitude is taken as unsigned so that negating a negative amount is done in quint64.
    quint64 magnitude = negative ? quint64(0) - quint64(amount) : quint64(amount);
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    quint64 divisor = 1;
    // divisor is 10^(4-decimals): with two decimals, 100.
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    // Half away from zero, as the lists round an amount they show with fewer decimals.
    magnitude = (magnitude + divisor / 2) / divisor;
    quint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / unit);
    if (decimals > 0)
        out += g_decimalSeparator + QString::number(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
    return out;
}

} // namespace Amount

namespace StorageTime {

QString FromDateTime(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    // Only what the four digits of the form read back as the same moment; anything else is no moment.
    if (!d.isValid() || !t.isValid() || d.year() < 1 || d.year() > 9999)
        return {};
    return storageText({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

QDateTime ToDateTime(QStringView storage)
{
    const std::optional<Moment> m = parseStorage(storage);
    if (!m)
        return {};
    // The QDateTime is built without an explicit time spec, which gives local time.
    return QDateTime(QDate(m->year, m->month, m->day), QTime(m->hour, m->minute, m->second));
}

std::optional<QString> FromUserText(QStringView text)
{
    text = text.trimmed();
    // The hand-written German reader is tried only when DateTimeFormat() is exactly that form; a
    // text it rejects still falls through to ParseDateTimeText.
    if (DateTimeFormat() == GermanFormat) {
        if (const std::optional<Moment> m = parseGerman(text))
            return storageText(*m);
    }
    const std::optional<QDateTime> moment = ParseDateTimeText(text);
    if (!moment)
        return std::nullopt;
    return FromDateTime(*moment);
}

QString ToUserText(QStringView storage)
{
    const std::optional<Moment> m = parseStorage(storage);
    if (!m)
        return {};
    // The fast German writer is used only when the format in force equals GermanFormat; every
    // other format goes through DateTimeText.
    if (DateTimeFormat() == GermanFormat)
        return germanText(*m);
    return DateTimeText(QDateTime(QDate(m->year, m->month, m->day), QTime(m->hour, m->minute, m->second)));
}

} // namespace StorageTime

std::optional<qint64> ParseWholeNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    // A leading '+' or '-' is accepted, but a sign alone is rejected just below.
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    if (pos == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; pos < text.size(); ++pos) {
        if (!isDigit(text[pos]))
            return std::nullopt;
        const int digit = text[pos].unicode() - '0';
        // The magnitude is built as a positive qint64, so it must stay at or below MaxWhole before
        // the sign is applied.
        if (value > (MaxWhole - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
