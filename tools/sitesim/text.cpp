/*
 * Converts text between UTF-8, Windows-1252 and UTF-16LE, escapes markup, splits and decodes query
 * strings, reads and prints prices and counts with points and a decimal comma, and formats local
 * times for pages. Both conversion directions share one table of the Windows-1252 characters
 * outside Latin-1 and search it linearly. QueryParams decodes every part once when it is built;
 * each lookup scans the parts in order, so the first of duplicate names wins.
 */
#include "text.h"

#include <cstdio>

namespace sitesim {

namespace {

// The printable part of Windows-1252 above ASCII that is not Latin-1 (0x80 to 0x9F).
struct ExtraChar
{
    char32_t codePoint;
    unsigned char byte;
};
constexpr ExtraChar kExtraChars[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
    {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
    {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// Below 0x80 and from U+00A0 to U+00FF the code point equals the byte. So U+00E4 becomes 0xE4,
// while U+0080 to U+009F are not in the table and become '?'.
char toByte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (const auto& extra : kExtraChars) {
        if (extra.codePoint == cp)
            return static_cast<char>(extra.byte);
    }
    return '?';
}

// The -1 tells percentDecode to keep the '%' and the following characters literally.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only A to Z are folded; bytes from 0x80 up must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A point goes before each digit that has a multiple of three digits left. Example: 1234567 has
// seven digits, so points go before i = 1 (six left) and i = 4 (three left), giving "1.234.567".
std::string withThousandsPoints(uint64_t value)
{
    std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return out;
}

} // namespace

// The lead byte sets how many continuation bytes follow; a stray continuation byte (0x80 to 0xBF)
// becomes one '?'.
std::string cp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = lead;
        if (lead >= 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0x80) {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the input gives a single '?' and ends the conversion.
        if (i + static_cast<size_t>(extra) >= utf8.size() && extra > 0) {
            out += '?';
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            valid = valid && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        out += valid ? toByte(cp) : '?';
        i += 1 + static_cast<size_t>(extra);
    }
    return out;
}

namespace {

// ASCII and 0xA0 to 0xFF map straight to the same code point; only 0x80 to 0x9F need the table.
char32_t fromByte(unsigned char byte)
{
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    for (const auto& extra : kExtraChars) {
        if (extra.byte == byte)
            return extra.codePoint;
    }
    return 0xFFFD; // the five bytes the code page leaves undefined
}

} // namespace

// Every code point fromByte returns lies below U+10000, so at most three UTF-8 bytes are needed.
// Example: byte 0xE4 becomes C3 A4.
std::string utf8FromCp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const char32_t cp = fromByte(static_cast<unsigned char>(c));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Each character takes two bytes, low byte first, after the FF FE byte order mark.
std::string utf16FromCp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(2 + bytes.size() * 2);
    out += "\xFF\xFE";
    for (char c : bytes) {
        const char32_t cp = fromByte(static_cast<unsigned char>(c)); // all in the basic plane
        out += static_cast<char>(cp & 0xFF);
        out += static_cast<char>(cp >> 8);
    }
    return out;
}

// The single quote passes unchanged, so the result is fit for element content and double-quoted
// attributes.
void appendHtmlEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    appendHtmlEscaped(out, text);
    return out;
}

// Plus handling applies only to literal characters, so "a%2Bb+c" decodes to "a+b c". A '%' needs
// two more characters in the text; "%4" at the end stays as written.
std::string percentDecode(std::string_view text, bool plusAsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusAsBlank && c == '+') ? ' ' : c;
    }
    return out;
}

// Works on Windows-1252 bytes, not UTF-8. 0xC0 to 0xDE hold the Latin-1 capitals, each 32 below
// its small letter (0xC4 becomes 0xE4); 0xD7 is skipped, and 0xDF has no capital form and stays.
char foldLatin1(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 32);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<char>(b + 32);
    return c;
}

std::string foldLatin1(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = foldLatin1(c);
    return out;
}

// The loop runs while pos <= size, so the last part is read even without a trailing '&'. Empty
// parts from "&&" are dropped, and a part without '=' keeps empty value and rawValue.
QueryParams::QueryParams(std::string_view rawQuery)
{
    size_t pos = 0;
    while (pos <= rawQuery.size()) {
        size_t end = rawQuery.find('&', pos);
        if (end == std::string_view::npos)
            end = rawQuery.size();
        const std::string_view part = rawQuery.substr(pos, end - pos);
        if (!part.empty()) {
            const size_t eq = part.find('=');
            Item item;
            item.name = percentDecode(part.substr(0, eq), true);
            if (eq != std::string_view::npos) {
                item.rawValue = std::string(part.substr(eq + 1));
                item.value = percentDecode(item.rawValue, true);
            }
            m_items.push_back(std::move(item));
        }
        pos = end + 1;
    }
}

const QueryParams::Item* QueryParams::find(std::string_view name) const
{
    for (const auto& item : m_items) {
        if (equalsIgnoringAsciiCase(item.name, name))
            return &item;
    }
    return nullptr;
}

std::string QueryParams::get(std::string_view name, std::string_view fallback) const
{
    const Item* item = find(name);
    return item ? item->value : std::string(fallback);
}

bool QueryParams::has(std::string_view name) const
{
    return find(name) != nullptr;
}

std::string QueryParams::raw(std::string_view name) const
{
    const Item* item = find(name);
    return item ? item->rawValue : std::string();
}

std::string QueryParams::firstName() const
{
    return m_items.empty() ? std::string() : m_items.front().name;
}

// Rebuilds the query from the undecoded parts, matching names as written and not decoded, and
// drops empty parts. Example: "page=2&q=x&page=3" without "page" gives "q=x".
std::string QueryParams::without(std::string_view rawQuery, std::string_view name)
{
    std::string out;
    size_t pos = 0;
    while (pos <= rawQuery.size()) {
        size_t end = rawQuery.find('&', pos);
        if (end == std::string_view::npos)
            end = rawQuery.size();
        const std::string_view part = rawQuery.substr(pos, end - pos);
        const std::string_view partName = part.substr(0, part.find('='));
        if (!part.empty() && !equalsIgnoringAsciiCase(partName, name)) {
            if (!out.empty())
                out += '&';
            out += part;
        }
        pos = end + 1;
    }
    return out;
}

// Nineteen digits at most keep v below 10^19, which fits uint64_t, so no overflow check is needed
// in the loop; every twenty-digit text is refused.
bool parseUnsigned(std::string_view text, uint64_t& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    value = v;
    return true;
}

// Traces: "1.234,50" has a comma, so the point is skipped, giving whole "1234" and fraction "50",
// 123450 cents. "12.5" has none, so the point is the decimal mark and "5" pads to "50", 1250.
// Fraction digits past two are cut without rounding ("1,999" gives 199), and a point after the
// comma is refused. The twelve-digit limit keeps whole * 100 within int64_t.
bool parsePriceCents(std::string_view text, int64_t& cents)
{
    // With a comma the points are thousands separators; without one a point is the decimal mark.
    const bool hasComma = text.find(',') != std::string_view::npos;
    std::string whole, fraction;
    bool inFraction = false;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (c >= '0' && c <= '9') {
            (inFraction ? fraction : whole) += c;
        } else if ((c == ',' && hasComma) || (c == '.' && !hasComma)) {
            if (inFraction)
                return false;
            inFraction = true;
        } else if (c == '.' && hasComma && !inFraction) {
            continue;
        } else {
            return false;
        }
    }
    if (whole.empty() && fraction.empty())
        return false;
    if (whole.size() > 12 || fraction.size() > 6)
        return false;
    int64_t value = whole.empty() ? 0 : std::stoll(whole) * 100;
    if (!fraction.empty()) {
        fraction.resize(2, '0');
        value += std::stoll(fraction.substr(0, 2));
    }
    cents = value;
    return true;
}

std::string formatPrice(int64_t cents)
{
    const bool negative = cents < 0;
    const uint64_t magnitude = negative ? static_cast<uint64_t>(-cents) : static_cast<uint64_t>(cents);
    char fraction[4];
    // %02u keeps the leading zero: 5 cents print as "05". Example: -123456 gives "-1.234,56".
    std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(magnitude % 100));
    std::string text = negative ? "-" : "";
    text += withThousandsPoints(magnitude / 100);
    text += ',';
    text += fraction;
    return text;
}

std::string formatCount(int64_t count)
{
    if (count >= 0)
        return withThousandsPoints(static_cast<uint64_t>(count));
    std::string text = "-";
    text += withThousandsPoints(static_cast<uint64_t>(-count));
    return text;
}

// localtime_r uses the process's time zone; the zeroed tm is what comes back if the conversion
// fails.
std::tm localTime(int64_t unixTime)
{
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(unixTime);
    localtime_r(&t, &tm);
    return tm;
}

// tm_year counts from 1900, so 2005 gives 105 and % 100 prints "05".
std::string siteDateTime(int64_t unixTime)
{
    const std::tm tm = localTime(unixTime);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Only a positive tm_isdst counts as summer time; zero or unknown gives "MEZ".
std::string zoneName(int64_t unixTime)
{
    return localTime(unixTime).tm_isdst > 0 ? "MESZ" : "MEZ";
}

// Negative input clamps to zero, giving "0Min", and leftover seconds are cut off. Example: 273120
// s is 3 days (259200), 3 hours (10800) and 3120 s, i.e. 52 min, so "3T 03Std 52Min".
std::string remainingTime(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    const int64_t days = seconds / 86400;
    const int64_t hours = (seconds % 86400) / 3600;
    const int64_t minutes = (seconds % 3600) / 60;
    char buf[48];
    if (days > 0)
        std::snprintf(buf, sizeof buf, "%lldT %02lldStd %02lldMin", static_cast<long long>(days),
                      static_cast<long long>(hours), static_cast<long long>(minutes));
    else if (hours > 0)
        std::snprintf(buf, sizeof buf, "%lldStd %02lldMin", static_cast<long long>(hours),
                      static_cast<long long>(minutes));
    else
        std::snprintf(buf, sizeof buf, "%lldMin", static_cast<long long>(minutes));
    return buf;
}

} // namespace sitesim
