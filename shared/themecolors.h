#pragma once

#include <QColor>
#include <initializer_list>

class QPalette;
class SettingsFile;
template <typename T>
struct SettingKey;

// The colours the programs choose themselves: list stripes, the end-time colours, the panel's title,
// the charts' titles. Each is the program's designed colour where that is readable (4.5:1) on the
// backgrounds it is drawn on, otherwise the same hue made darker or lighter until it is: under a dark
// desktop theme light theme text never meets a fixed light background and a dark designed colour never
// stands on a dark one; in a light one the designed red becomes a darker red on the grey stripes.
// Colours the user set in the settings are used as set.
namespace ThemeColors {

// The desktop gives a dark palette (its window darker than its text).
bool IsDark(const QPalette& palette);
// The contrast ratio of two colours as WCAG 2 defines it, from 1 to 21.
double Contrast(const QColor& a, const QColor& b);
// `wanted` where it reaches 4.5:1 against every background; otherwise the same hue made lighter
// (on dark backgrounds) or darker (on light ones) until it does.
QColor Readable(const QColor& wanted, std::initializer_list<QColor> backgrounds);

struct Stripes
{
    QColor odd;  // the grey rows
    QColor even; // the plain rows
};
// The article lists' stripes: light grey 239 and white; under a dark theme the palette's base and a
// shade of it.
Stripes ListStripes(const QPalette& palette);
QColor RowBackground(const Stripes& stripes, int row);

// The near-end colour (BitTimeColor): red (a darker red where pure red is not readable).
QColor NearEnd(const QPalette& palette);
// The ended colour (NoTimeColor): blue.
QColor Ended(const QPalette& palette);
// The article title in the detail panels: navy.
QColor Title(const QPalette& palette);
// The title of a chart on the chart's background: blue.
QColor ChartTitle(const QPalette& palette, const QColor& chartBackground);

// An end-time colour of kor.ini (BitTimeColor, NoTimeColor): the user's when the file holds one that
// can be read, otherwise `fallback` (NearEnd or Ended of the palette).
QColor FromSettings(const SettingsFile& settings, const SettingKey<const char*>& key, const QColor& fallback);

} // namespace ThemeColors
