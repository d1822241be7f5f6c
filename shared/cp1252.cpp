/*
 * Converts Windows-1252 bytes and Qt strings one character at a time. FromWin1252 sends bytes
 * 0x80..0x9F through the table and gives every other byte the same code point. ToWin1252 copies
 * ASCII and U+00A0..U+00FF directly, looks the remaining characters up in the table, and writes
 * '?' where it finds none.
 */
#include "cp1252.h"

#include <array>

namespace {

// Unicode of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString FromWin1252(std::string_view bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the string is allocated at its final size and
    // every slot is written.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        *dst++ = (c >= 0x80 && c <= 0x9F) ? QChar(HighControls[c - 0x80]) : QChar(static_cast<char16_t>(c));
    }
    return out;
}

std::string ToWin1252(QStringView text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        // A linear search of the 32 table entries. The byte is 0x80 plus the entry's index.
        for (std::size_t i = 0; i < HighControls.size(); ++i) {
            if (HighControls[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}
