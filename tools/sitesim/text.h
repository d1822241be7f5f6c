#pragma once

// Byte-level text helpers of the simulator. The site speaks Windows-1252, so every text that reaches
// a page is a string of Windows-1252 bytes; texts written in this source code are UTF-8 and pass
// through cp1252() once (usually into a static constant).

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sitesim {

// UTF-8 to Windows-1252. Characters the code page lacks become '?'.
std::string cp1252(std::string_view utf8);

// Windows-1252 to UTF-8 and to UTF-16 (little endian, with its byte order mark): the same page in
// another encoding, for the encoding fault.
std::string utf8FromCp1252(std::string_view bytes);
std::string utf16FromCp1252(std::string_view bytes);

// Escapes the four characters that would change the markup: & < > ".
std::string htmlEscape(std::string_view text);
void appendHtmlEscaped(std::string& out, std::string_view text);

// Decodes %XX sequences (any malformed sequence stays as written); with plusAsBlank a "+" becomes a blank.
std::string percentDecode(std::string_view text, bool plusAsBlank);

// Lower-cases ASCII letters and the Latin-1 capitals (so "Ä" matches "ä").
char foldLatin1(char c);
std::string foldLatin1(std::string_view text);

// The raw query of a request split into (name, value) pairs, values percent-decoded with "+" as blank.
// A part without "=" is a name with an empty value ("ViewItem" in "?ViewItem&item=1").
class QueryParams final
{
public:
    QueryParams() = default;
    explicit QueryParams(std::string_view rawQuery);

    // The first value of a name (compared ignoring ASCII case), or fallback when absent.
    std::string get(std::string_view name, std::string_view fallback = {}) const;
    bool has(std::string_view name) const;
    // The value as written on the wire, not decoded (for values that carry an address).
    std::string raw(std::string_view name) const;
    // The name of the first part ("ViewItem" in "?ViewItem&item=1"), empty without parts.
    std::string firstName() const;
    // The query as it came, without the parts of one name (for paging links).
    static std::string without(std::string_view rawQuery, std::string_view name);

private:
    struct Item
    {
        std::string name;
        std::string value;
        std::string rawValue;
    };
    const Item* find(std::string_view name) const;
    std::vector<Item> m_items;
};

// Reads a whole decimal number; false for anything else (empty, signs, overflow, trailing bytes).
bool parseUnsigned(std::string_view text, uint64_t& value);
// Reads a price typed by a user: "12", "12,50", "1.234,50" or "12.5". Result in cents.
bool parsePriceCents(std::string_view text, int64_t& cents);

// "1.234,50": amount in cents with thousands points and a decimal comma, as the site prints prices.
std::string formatPrice(int64_t cents);
// "1.234": a count with thousands points.
std::string formatCount(int64_t count);

// Local time of a Unix time (the site's pages show the time of the machine's zone).
std::tm localTime(int64_t unixTime);
// "12.03.05 18:30:00": the site's short date and time.
std::string siteDateTime(int64_t unixTime);
// "MEZ" or "MESZ".
std::string zoneName(int64_t unixTime);
// The remaining time of a result row: "3T 04Std 12Min", "12Std 05Min", "17Min".
std::string remainingTime(int64_t seconds);

} // namespace sitesim
