/*
 * Byte-wise helpers for Windows-1252 text in the manner of Pascal: positions count from 1, 0 means
 * not found, and a start below 1 counts as 1. Every case-blind function goes through LowerChar,
 * which folds ASCII letters and the accented capitals, so all of them agree on what matches.
 * Trimming cuts bytes below 33 from both ends, and the Blanks variants also cut byte 160. The View
 * variants return pieces of their argument, which must outlive them.
 */
#include "nvkstrings.h"

#include <algorithm>

std::string KeepChars(std::string_view s, const CharSet& set)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (set.contains(c))
            out.push_back(c);
    return out;
}

std::string RemoveChars(std::string_view s, const CharSet& set)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!set.contains(c))
            out.push_back(c);
    return out;
}

std::size_t NextInSet(std::string_view s, const CharSet& set, std::size_t start)
{
    if (start < 1)
        start = 1;
    // i is the 1-based position, so byte i-1 is tested; for "ab" and a set holding 'b' the result
    // is 2.
    for (std::size_t i = start; i <= s.size(); ++i)
        if (set.contains(s[i - 1]))
            return i;
    return 0;
}

std::size_t NextNotInSet(std::string_view s, const CharSet& set, std::size_t start)
{
    if (start < 1)
        start = 1;
    for (std::size_t i = start; i <= s.size(); ++i)
        if (!set.contains(s[i - 1]))
            return i;
    return 0;
}

namespace {

bool isBlank(char c)
{
    // Space, tab, line breaks and every other control byte lie below 33.
    return static_cast<unsigned char>(c) < 33;
}

bool isBlankOrNbsp(char c)
{
    return isBlank(c) || static_cast<unsigned char>(c) == 160;
}

template <typename Pred>
std::string_view trimWith(std::string_view s, Pred pred)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && pred(s[b]))
        ++b;
    // The second loop stops at b, so an all-blank text ends as an empty view.
    while (e > b && pred(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::string TrimBlanks(std::string_view s)
{
    return std::string(trimWith(s, isBlankOrNbsp));
}

std::string_view TrimBlanksView(std::string_view s)
{
    return trimWith(s, isBlankOrNbsp);
}

std::string Trim(std::string_view s)
{
    return std::string(trimWith(s, isBlank));
}

std::string_view TrimView(std::string_view s)
{
    return trimWith(s, isBlank);
}

char LowerChar(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + 32);
    // The capitals from 0xC0 to 0xDE lie 32 below their small letters; 0xD7 is the multiplication
    // sign, which has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char>(c + 32);
    switch (c) {
    case 0x8A: return static_cast<char>(0x9A); // Š
    case 0x8C: return static_cast<char>(0x9C); // Œ
    case 0x8E: return static_cast<char>(0x9E); // Ž
    case 0x9F: return static_cast<char>(0xFF); // Ÿ
    default: return ch;
    }
}

std::string LowerCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = LowerChar(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::size_t PosIgnoreCase(std::string_view needle, std::string_view s, std::size_t start)
{
    if (start < 1)
        start = 1;
    // start is at most s.size() here, so the subtraction cannot wrap. For example, "ab" searched
    // in "xAB" from 1 gives 2.
    if (needle.empty() || start > s.size() || needle.size() > s.size() - (start - 1))
        return 0;
    const char first = LowerChar(needle[0]);
    for (std::size_t i = start - 1; i + needle.size() <= s.size(); ++i) {
        if (LowerChar(s[i]) != first)
            continue;
        if (EqualsIgnoreCase(s.substr(i, needle.size()), needle))
            return i + 1;
    }
    return 0;
}

std::size_t PosFrom(std::string_view needle, std::string_view s, std::size_t start)
{
    if (start < 1)
        start = 1;
    if (needle.empty() || start > s.size())
        return 0;
    const std::size_t at = s.find(needle, start - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

bool ContainsIgnoreCase(std::string_view s, std::string_view needle)
{
    // An empty needle counts as contained, although PosIgnoreCase itself returns 0 for it.
    return needle.empty() || PosIgnoreCase(needle, s) > 0;
}

std::string ReplaceAllIgnoreCase(std::string_view s, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        // Matches are taken left to right without overlap, and replaced text is not searched
        // again: "aAa" with "aa" replaced by "b" gives "ba".
        if (i + from.size() <= s.size() && EqualsIgnoreCase(s.substr(i, from.size()), from)) {
            out += to;
            i += from.size();
        } else {
            out.push_back(s[i]);
            ++i;
        }
    }
    return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty pattern would match at every position, so the text is returned unchanged.
    if (from.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    for (;;) {
        const std::size_t at = s.find(from, i);
        if (at == std::string_view::npos)
            break;
        out.append(s.substr(i, at - i));
        out.append(to);
        i = at + from.size();
    }
    out.append(s.substr(i));
    return out;
}

std::string_view Copy(std::string_view s, std::size_t pos, std::size_t count)
{
    if (pos < 1)
        pos = 1;
    if (pos > s.size())
        return {};
    // substr clips a count that reaches past the end: Copy("abc", 2, 5) gives "bc". The result
    // views s.
    return s.substr(pos - 1, count);
}
