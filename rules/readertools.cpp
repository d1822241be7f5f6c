/*
 * Text helpers for the page readers: blank tests, ASCII case-folded search, label matching,
 * currency rows, category ids from links and the two date forms the site writes. Folded search
 * takes a needle already in lower case and folds only A to Z of the text. Dates come out empty, or
 * as nullopt, when any part is missing or out of range.
 */
#include "readertools.h"

#include "datetimetext.h"
#include "tables.h"

#include <QDate>
#include <QTime>
#include <array>

namespace {

bool isBlankOrNbsp(char c)
{
    // Bytes 0 to 32 (control characters and the space) and 160, the no-break space of single-byte
    // code pages, count as blank.
    const auto u = static_cast<unsigned char>(c);
    return u < 33 || u == 160;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Two digits at 1-based position `pos`, or -1.
int twoDigits(std::string_view s, std::size_t pos)
{
    // pos counts from 1, so the pair read is s[pos-1] and s[pos]; for a string of size 8, pos 7
    // reads the last two characters and pos 8 gives -1.
    if (pos < 1 || pos + 1 > s.size())
        return -1;
    const char a = s[pos - 1];
    const char b = s[pos];
    if (!isDigit(a) || !isDigit(b))
        return -1;
    return (a - '0') * 10 + (b - '0');
}

} // namespace

bool IsBlankText(std::string_view s)
{
    for (char c : s)
        if (!isBlankOrNbsp(c))
            return false;
    return true;
}

namespace {

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool equalsFolded(std::string_view text, std::string_view lowerAscii)
{
    // Both callers first check that text holds at least lowerAscii.size() characters, because
    // text[k] is read unchecked.
    for (std::size_t k = 0; k < lowerAscii.size(); ++k)
        if (foldAscii(text[k]) != lowerAscii[k])
            return false;
    return true;
}

} // namespace

void LowerCaseInto(std::string_view text, std::string& out)
{
    // Built once from LowerChar, so that each byte then costs a single lookup.
    static const auto table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] = LowerChar(static_cast<char>(c));
        return t;
    }();
    out.resize(text.size());
    for (std::size_t k = 0; k < text.size(); ++k)
        out[k] = table[static_cast<unsigned char>(text[k])];
}

std::size_t FindFolded(std::string_view text, std::string_view lowerAscii, std::size_t from)
{
    // An empty needle matches at from itself, or nowhere when from lies past the end.
    if (lowerAscii.empty())
        return from <= text.size() ? from : std::string_view::npos;
    if (lowerAscii.size() > text.size())
        return std::string_view::npos;
    const char first = lowerAscii[0];
    // "ab" in "xAB" is found at 1; the first character is compared before the whole needle is
    // tried.
    for (std::size_t i = from; i + lowerAscii.size() <= text.size(); ++i)
        if (foldAscii(text[i]) == first && equalsFolded(text.substr(i), lowerAscii))
            return i;
    return std::string_view::npos;
}

bool ContainsFolded(std::string_view text, std::string_view lowerAscii)
{
    return FindFolded(text, lowerAscii) != std::string_view::npos;
}

bool StartsWithFolded(std::string_view text, std::string_view lowerAscii)
{
    return text.size() >= lowerAscii.size() && equalsFolded(text, lowerAscii);
}

bool LabelIs(std::string_view text, std::string_view lowerLabel)
{
    return EqualsIgnoreCase(TrimBlanksView(text), lowerLabel);
}

bool LabelContains(std::string_view text, std::string_view lowerLabel)
{
    return PosIgnoreCase(lowerLabel, TrimBlanksView(text)) > 0;
}

int CurrencyRowNumber(const ICurrencyTable* currencies, std::string_view text)
{
    // The first row ("all currencies") has no shortcut; an empty text is no currency either.
    if (!currencies || text.empty())
        return 4;
    const int rows = currencies->RowCount();
    // Rows count from 1; the first matching shortcut wins, and a text that matches none falls back
    // to row 4.
    for (int row = 1; row <= rows; ++row)
        if (EqualsIgnoreCase(currencies->Shortcut(row), text))
            return row;
    return 4;
}

std::string CurrencyRow(const ICurrencyTable* currencies, std::string_view text)
{
    return std::to_string(CurrencyRowNumber(currencies, text));
}

std::string CategoryFromLink(std::string_view link)
{
    const std::size_t at = PosIgnoreCase("category", link);
    if (at == 0)
        return {};
    // The id starts after the 8 letters of "category" and ends before the next slash, so
    // "/Category123/x" gives "123".
    const std::size_t start = at - 1 + 8;
    const std::size_t slash = link.find('/', start);
    if (slash == std::string_view::npos)
        return {};
    return std::string(link.substr(start, slash - start));
}

std::string SiteDate(std::string_view text)
{
    const std::string_view t = TrimBlanksView(text);
    // Fixed 1-based columns: "05.03.24 14:07:09" gives day 5, month 3, year 2024 and 14:07:09; the
    // separators are never checked.
    const int day = twoDigits(t, 1);
    const int month = twoDigits(t, 4);
    const int year = twoDigits(t, 7);
    const int hour = twoDigits(t, 10);
    const int minute = twoDigits(t, 13);
    const int second = twoDigits(t, 16);
    if (day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    // Two-digit years are read as 2000 to 2099.
    const QDate date(2000 + year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    const QDateTime moment(date, time);
    if (!moment.isValid())
        return {};
    return DateTimeText1252(moment);
}

std::optional<QDateTime> ParseDottedDateTime(std::string_view text)
{
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    // Skips spaces, then reads at most maxDigits digits, and fails only when no digit follows.
    auto number = [&](int maxDigits, int& value, int& digits) {
        skipBlanks();
        value = 0;
        digits = 0;
        while (i < text.size() && isDigit(text[i]) && digits < maxDigits) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        return digits > 0;
    };
    auto separator = [&](char c) {
        skipBlanks();
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };

    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, digits = 0;
    if (!number(2, day, digits) || !separator('.') || !number(2, month, digits) || !separator('.') ||
        !number(4, year, digits))
        return std::nullopt;
    // digits still holds the count for the year, so "5.3.24 14:07" gives 2024 and a three-digit
    // year is refused.
    if (digits <= 2)
        year += 2000;
    else if (digits != 4)
        return std::nullopt;
    if (!number(2, hour, digits) || !separator(':') || !number(2, minute, digits))
        return std::nullopt;
    // Seconds are optional and stay 0 when absent, but a colon must be followed by digits.
    if (separator(':') && !number(2, second, digits))
        return std::nullopt;
    // Only spaces may follow; any other trailing character refuses the whole text.
    skipBlanks();
    if (i != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(date, time);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}
