#include "themecolors.h"

#include "colortext.h"
#include "settings.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

namespace ThemeColors {

namespace {

constexpr double ReadableContrast = 4.5;

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The stripe of a dark list: the base a little towards the text, enough to see, not enough to stand
// out more than the light design's grey on white.
QColor shade(const QColor& base, const QColor& text, double amount)
{
    const QColor a = base.toRgb();
    const QColor b = text.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * amount),
                            float(a.greenF() + (b.greenF() - a.greenF()) * amount),
                            float(a.blueF() + (b.blueF() - a.blueF()) * amount));
}

} // namespace

bool IsDark(const QPalette& palette)
{
    return luminance(palette.color(QPalette::Window)) < luminance(palette.color(QPalette::WindowText));
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& wanted, std::initializer_list<QColor> backgrounds)
{
    auto readable = [&](const QColor& color) {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&](const QColor& background) { return Contrast(color, background) >= ReadableContrast; });
    };
    if (readable(wanted) || backgrounds.size() == 0)
        return wanted;
    double sum = 0;
    for (const QColor& background : backgrounds)
        sum += luminance(background);
    const bool lighter = sum / double(backgrounds.size()) < 0.18;
    const QColor hsl = wanted.toHsl();
    const float hue = hsl.hslHueF() < 0 ? 0.0f : hsl.hslHueF();
    float light = hsl.lightnessF();
    for (int step = 0; step < 100; ++step) {
        light = std::clamp(light + (lighter ? 0.01f : -0.01f), 0.0f, 1.0f);
        const QColor candidate = QColor::fromHslF(hue, hsl.hslSaturationF(), light).toRgb();
        if (readable(candidate) || light <= 0.0f || light >= 1.0f)
            return candidate;
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

Stripes ListStripes(const QPalette& palette)
{
    if (!IsDark(palette))
        return {QColor(239, 239, 239), QColor(255, 255, 255)};
    const QColor base = palette.color(QPalette::Base);
    return {shade(base, palette.color(QPalette::Text), 0.07), base};
}

QColor RowBackground(const Stripes& stripes, int row)
{
    return row % 2 != 0 ? stripes.odd : stripes.even;
}

namespace {

// A colour of ours, readable on the list's stripes, the window (countdown labels) and the buttons'
// colour (the detail panel's fields). The designed colour where it is; the designed red is not on the
// light grey stripes (3.5:1), so there it becomes a darker red of the same hue.
QColor onPalette(const QPalette& palette, const QColor& designed)
{
    const Stripes stripes = ListStripes(palette);
    return Readable(designed, {stripes.odd, stripes.even, palette.color(QPalette::Window),
                               palette.color(QPalette::Button)});
}

} // namespace

QColor NearEnd(const QPalette& palette)
{
    return onPalette(palette, QColor(255, 0, 0));
}

QColor Ended(const QPalette& palette)
{
    return onPalette(palette, QColor(0, 0, 255));
}

QColor Title(const QPalette& palette)
{
    return onPalette(palette, QColor(0, 0, 128));
}

QColor ChartTitle(const QPalette& palette, const QColor& chartBackground)
{
    (void)palette;
    return Readable(QColor(0, 0, 255), {chartBackground});
}

QColor FromSettings(const SettingsFile& settings, const SettingKey<const char*>& key, const QColor& fallback)
{
    if (!settings.Has(key))
        return fallback;
    const std::optional<unsigned> rgb = ColorFromText(settings.Get(key));
    return rgb ? QColor::fromRgb(*rgb) : fallback;
}

} // namespace ThemeColors
