/*
 * Converts 0xRRGGBB colours to settings text and back. ColorText first looks for a standard name
 * in the table, otherwise it writes "$" and eight hex digits in BBGGRR order. ColorFromText
 * accepts the names in any case, plus two extra gray aliases, then "$", "0x" or decimal numbers.
 * Every number is taken as BBGGRR and swapped back to RGB.
 */
#include "colortext.h"

#include <array>

namespace {

struct NamedColor
{
    const char* name;
    unsigned rgb;
};

// The standard colour names and their values.
constexpr std::array<NamedColor, 20> Named = {{
    {"clBlack", 0x000000},     {"clMaroon", 0x800000},  {"clGreen", 0x008000},   {"clOlive", 0x808000},
    {"clNavy", 0x000080},      {"clPurple", 0x800080},  {"clTeal", 0x008080},    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},    {"clRed", 0xFF0000},     {"clLime", 0x00FF00},    {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},      {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0},  {"clMedGray", 0xA0A0A4},
}};

unsigned fromBgr(quint32 bgr)
{
    // Exchanges the low and high bytes and keeps the middle one, so 0x0000FF and 0xFF0000 map to
    // each other.
    return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

} // namespace

QString ColorText(unsigned rgb)
{
    // The top byte is dropped before the lookup, so 0x01FF0000 is still written as "clRed".
    rgb &= 0xFFFFFF;
    for (const NamedColor& named : Named)
        if (named.rgb == rgb)
            return QString::fromLatin1(named.name);
    // Example: 0x123456 becomes 0x563412, which is written as "$00563412".
    const quint32 bgr = fromBgr(rgb); // the swap is its own inverse
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<unsigned> ColorFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColor& named : Named)
        if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.rgb;
    // These aliases are only read. Their values are written back as "clSilver" and "clGray",
    // because the table lookup finds those first.
    if (t.compare(QLatin1String("clLtGray"), Qt::CaseInsensitive) == 0)
        return 0xC0C0C0u;
    if (t.compare(QLatin1String("clDkGray"), Qt::CaseInsensitive) == 0)
        return 0x808080u;
    bool ok = false;
    quint32 value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toUInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toUInt(&ok, 16);
    else
        value = t.toUInt(&ok, 10);
    // A value above 0xFFFFFF, such as "$01000000", names no colour. Decimal "255" is taken as
    // BBGGRR 0x0000FF and gives red, 0xFF0000.
    if (!ok || (value >> 24) != 0)
        return std::nullopt;
    return fromBgr(value);
}
