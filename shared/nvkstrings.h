#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small text routines shared by the page readers and the programs. Texts are single-byte
// (Windows-1252); positions count from 1 and 0 means "not found", as the readers expect.

class CharSet final
{
public:
    constexpr CharSet() = default;
    constexpr explicit CharSet(std::string_view chars)
    {
        for (char c : chars)
            add(static_cast<unsigned char>(c));
    }

    static constexpr CharSet Range(unsigned char from, unsigned char to)
    {
        CharSet set;
        for (unsigned c = from; c <= to; ++c)
            set.add(static_cast<unsigned char>(c));
        return set;
    }

    constexpr CharSet operator|(const CharSet& other) const
    {
        CharSet set = *this;
        for (std::size_t i = 0; i < m_bits.size(); ++i)
            set.m_bits[i] |= other.m_bits[i];
        return set;
    }

    constexpr void add(unsigned char c) { m_bits[c >> 6] |= std::uint64_t{1} << (c & 63); }
    constexpr bool contains(unsigned char c) const { return (m_bits[c >> 6] >> (c & 63)) & 1; }
    constexpr bool contains(char c) const { return contains(static_cast<unsigned char>(c)); }

private:
    std::array<std::uint64_t, 4> m_bits{};
};

namespace CharSets {
inline constexpr CharSet Digits = CharSet::Range('0', '9');
inline constexpr CharSet DateTimeChars = CharSet(" .:") | Digits; // blanks, points, digits, colons
} // namespace CharSets

std::string KeepChars(std::string_view s, const CharSet& set);
std::string RemoveChars(std::string_view s, const CharSet& set);
std::size_t NextInSet(std::string_view s, const CharSet& set, std::size_t start);
std::size_t NextNotInSet(std::string_view s, const CharSet& set, std::size_t start);
// Without leading and trailing characters below 33 and non-breaking spaces (byte 160).
std::string TrimBlanks(std::string_view s);
// The same without a copy.
std::string_view TrimBlanksView(std::string_view s);
// The ordinary trim: without leading and trailing characters below 33 (keeps byte 160).
std::string Trim(std::string_view s);
std::string_view TrimView(std::string_view s);

// Lower-case of single-byte text: ASCII and the Windows-1252 capitals (Ä, Ö, Ü, ...).
char LowerChar(char c);
std::string LowerCase(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);
// 1-based position of `needle` in `s` at or after `start`, ignoring case; 0 when absent.
std::size_t PosIgnoreCase(std::string_view needle, std::string_view s, std::size_t start = 1);
// 1-based position of `needle` in `s` at or after `start`, case-sensitive; 0 when absent.
std::size_t PosFrom(std::string_view needle, std::string_view s, std::size_t start = 1);
bool ContainsIgnoreCase(std::string_view s, std::string_view needle);
std::string ReplaceAllIgnoreCase(std::string_view s, std::string_view from, std::string_view to);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// The characters from 1-based position `pos`, at most `count` of them (like a Pascal Copy).
std::string_view Copy(std::string_view s, std::size_t pos, std::size_t count = std::string_view::npos);
