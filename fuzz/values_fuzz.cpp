// libFuzzer target: the value readers behind the page import and the stored lists. The input is one
// text, typed into the import dialog or taken from a page (read as UTF-8 and as Windows-1252); it
// goes to the price reader (both decimal separators, and after the thousands points are dropped as
// saving does), the whole-number reader, the user and the database date-time readers, and the
// Windows-1252 conversion. Each reader is compared with a model of what its header promises, and
// every value read must come back from the text written for it. The first bytes also make a moment
// for the database form's writer.

#include "cp1252.h"
#include "datetimetext.h"
#include "storeformats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace {

using Wide = __int128;
constexpr Wide Max64 = std::numeric_limits<qint64>::max();

void check(bool condition, const char* what, const QString& text)
{
    if (condition)
        return;
    std::fprintf(stderr, "values: %s [%s]\n", what, text.toUtf8().constData());
    __builtin_trap();
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits read with room to spare: a value past 10^30 stays there, far beyond any 64-bit amount.
Wide accumulate(Wide value, QChar digit)
{
    constexpr Wide Ceiling = Wide(1000000000000000LL) * Wide(1000000000000000LL);
    return value >= Ceiling ? value : value * 10 + (digit.unicode() - u'0');
}

// A price: blanks around it, an optional "-", digits, the separator and more digits (at least one
// digit in all); four decimals kept, a fifth of 5 or more rounds up, the rest are dropped; only
// what a 64-bit value holds.
std::optional<qint64> modelAmount(QStringView text, QChar separator)
{
    text = text.trimmed();
    qsizetype pos = 0;
    const bool negative = pos < text.size() && text[pos] == QLatin1Char('-');
    if (negative)
        ++pos;
    Wide whole = 0;
    int digits = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos, ++digits)
        whole = accumulate(whole, text[pos]);
    Wide fraction = 0;
    int decimals = 0;
    bool roundUp = false;
    if (pos < text.size() && text[pos] == separator) {
        for (++pos; pos < text.size() && isDigit(text[pos]); ++pos, ++decimals, ++digits) {
            if (decimals < 4)
                fraction = fraction * 10 + (text[pos].unicode() - u'0');
            else if (decimals == 4)
                roundUp = text[pos] >= QLatin1Char('5');
        }
    }
    if (pos != text.size() || digits == 0)
        return std::nullopt;
    for (int i = decimals; i < 4; ++i)
        fraction *= 10;
    const Wide amount = whole * Amount::Scale + fraction + (roundUp ? 1 : 0);
    if (amount > Max64)
        return std::nullopt;
    return static_cast<qint64>(negative ? -amount : amount);
}

// A whole number: blanks around it, an optional sign, decimal digits only, in the symmetric range
// of 64 bits.
std::optional<qint64> modelWhole(QStringView text)
{
    text = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+')))
        negative = text[pos++] == QLatin1Char('-');
    if (pos == text.size())
        return std::nullopt;
    Wide value = 0;
    for (; pos < text.size(); ++pos) {
        if (!isDigit(text[pos]))
            return std::nullopt;
        value = accumulate(value, text[pos]);
    }
    if (value > Max64)
        return std::nullopt;
    return static_cast<qint64>(negative ? -value : value);
}

struct Fields
{
    int year, month, day, hour, minute, second;
};

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool validFields(const Fields& f)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.hour > 23 || f.minute > 59 || f.second > 59)
        return false;
    return f.day <= days[f.month - 1] + (f.month == 2 && leapYear(f.year) ? 1 : 0);
}

// Digits at fixed places of `text`; `pattern` has 'd' for a digit and any other character for
// itself. Nothing when the text does not have exactly that form.
std::optional<QList<int>> readPattern(QStringView text, QStringView pattern)
{
    if (text.size() != pattern.size())
        return std::nullopt;
    QList<int> numbers;
    bool inNumber = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (pattern[i] == QLatin1Char('d')) {
            if (!isDigit(text[i]))
                return std::nullopt;
            if (!inNumber)
                numbers.append(0);
            numbers.last() = numbers.last() * 10 + (text[i].unicode() - u'0');
            inNumber = true;
        } else {
            if (text[i] != pattern[i])
                return std::nullopt;
            inNumber = false;
        }
    }
    return numbers;
}

// The database form "YYYY-MM-DD HH:MM:SS" of any real date.
std::optional<Fields> modelStorage(QStringView text)
{
    const auto n = readPattern(text, u"dddd-dd-dd dd:dd:dd");
    if (!n)
        return std::nullopt;
    const Fields f{n->at(0), n->at(1), n->at(2), n->at(3), n->at(4), n->at(5)};
    return validFields(f) ? std::optional(f) : std::nullopt;
}

// The user form "DD.MM.YYYY HH:MM:SS" (blanks around it ignored) of a date the site can show.
std::optional<Fields> modelUser(QStringView text)
{
    const auto n = readPattern(text.trimmed(), u"dd.dd.dddd dd:dd:dd");
    if (!n)
        return std::nullopt;
    const Fields f{n->at(2), n->at(1), n->at(0), n->at(3), n->at(4), n->at(5)};
    if (!validFields(f) || f.year < 1995 || f.year > 2100)
        return std::nullopt;
    return f;
}

QDateTime momentOf(const Fields& f)
{
    return QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second));
}

QString storageOf(const Fields& f)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

QString userOf(const Fields& f)
{
    return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", f.day, f.month, f.year, f.hour, f.minute, f.second);
}

void checkAmounts(const QString& text)
{
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        Amount::SetDecimalSeparator(separator);
        const std::optional<qint64> amount = Amount::Parse(text);
        check(amount == modelAmount(text, separator), "price differs from the model", text);
        if (amount) {
            check(Amount::Parse(Amount::Text(*amount)) == amount, "price text does not read back", text);
            const Wide rounded = (Wide(*amount < 0 ? -Wide(*amount) : Wide(*amount)) + 50) / 100 * 100;
            check(Amount::Parse(Amount::Text(*amount, 2)) == qint64(*amount < 0 ? -rounded : rounded),
                  "two-decimal price text", text);
        }
    }
    Amount::SetDecimalSeparator(QLatin1Char(','));
    // Saving drops the site's thousands points before it reads a price.
    const QString withoutPoints = QString(text).remove(QLatin1Char('.'));
    check(Amount::Parse(withoutPoints) == modelAmount(withoutPoints, QLatin1Char(',')),
          "price without thousands points differs from the model", text);
}

void checkWholeNumber(const QString& text)
{
    check(ParseWholeNumber(text) == modelWhole(text), "whole number differs from the model", text);
}

void checkDateTimes(const QString& text)
{
    // The database form.
    const std::optional<Fields> stored = modelStorage(text);
    const QDateTime moment = StorageTime::ToDateTime(text);
    check(moment == (stored ? momentOf(*stored) : QDateTime()), "database time differs from the model", text);
    check(StorageTime::ToUserText(text) == (stored ? userOf(*stored) : QString()), "user text of a database time",
          text);
    if (stored)
        check(StorageTime::FromDateTime(moment) == text, "database time does not write back", text);

    // The user form, as typed or taken from a page.
    const std::optional<Fields> typed = modelUser(text);
    const std::optional<QString> storage = StorageTime::FromUserText(text);
    check(storage == (typed ? std::optional(storageOf(*typed)) : std::nullopt), "stored user time differs", text);
    if (storage)
        check(StorageTime::ToDateTime(*storage) == momentOf(*typed), "stored user time does not read back", text);
    const std::optional<QDateTime> parsed = ParseDateTimeText(QStringView(text));
    check(parsed == (typed ? std::optional(momentOf(*typed)) : std::nullopt), "user time differs from the model",
          text);
    if (parsed)
        check(DateTimeText(*parsed) == userOf(*typed), "user time does not write back", text);
    const std::optional<qint64> key = DateTimeSortKey(text);
    const qint64 expectedKey = typed ? ((qint64(typed->year) * 100 + typed->month) * 100 + typed->day) * 1000000 +
                                           typed->hour * 10000 + typed->minute * 100 + typed->second
                                     : 0;
    check(key == (typed ? std::optional(expectedKey) : std::nullopt), "sort key differs from the model", text);
}

// Whatever moment the program hands the database writer, the text reads back to it, or it is the
// empty text that holds no moment.
void checkStorageWriter(const uint8_t* data, size_t size)
{
    if (size < 12)
        return;
    qint64 day = 0;
    qint32 second = 0;
    std::memcpy(&day, data, sizeof day);
    std::memcpy(&second, data + 8, sizeof second);
    const QDate date = QDate::fromJulianDay(day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(quint32(second) % 86400000u));
    const QDateTime moment(date, time);
    const QString storage = StorageTime::FromDateTime(moment);
    const QDateTime back = StorageTime::ToDateTime(storage);
    const QDateTime whole(date, QTime(time.hour(), time.minute(), time.second()));
    check(storage.isEmpty() ? !back.isValid() : back == whole, "database text does not read back", storage);
    check(!storage.isEmpty() || !moment.isValid() || date.year() < 1 || date.year() > 9999,
          "a moment of the database's range is not written", storage);
}

void checkWin1252(std::string_view bytes, const QString& text)
{
    const QString decoded = FromWin1252(bytes);
    check(decoded.size() == qsizetype(bytes.size()), "one character a byte", decoded);
    check(ToWin1252(decoded) == bytes, "bytes do not come back", decoded);
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[size_t(i)]);
        if (b < 0x80 || b >= 0xA0)
            check(decoded[i].unicode() == b, "Latin-1 byte changed", decoded);
        else
            check(decoded[i].unicode() >= 0x80, "high byte became ASCII", decoded);
    }
    // Characters the code page lacks become "?", every other one its byte.
    const std::string encoded = ToWin1252(text);
    check(encoded.size() == size_t(text.size()), "one byte a character", text);
    static const QString codePage = [] {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(char(b));
        return FromWin1252(all);
    }();
    const QString back = FromWin1252(encoded);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (codePage.contains(text[i]))
            check(back[i] == text[i], "character of the code page changed", text);
        else
            check(encoded[size_t(i)] == '?', "character without a byte is no \"?\"", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString fromPage = FromWin1252(bytes);
    const QString typed = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    for (const QString& text : {fromPage, typed}) {
        checkAmounts(text);
        checkWholeNumber(text);
        checkDateTimes(text);
    }
    check(ParseDateTimeText(bytes) == ParseDateTimeText(QStringView(fromPage)), "page bytes read otherwise",
          fromPage);
    checkStorageWriter(data, size);
    checkWin1252(bytes, typed);
    return 0;
}
