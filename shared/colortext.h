#pragma once

#include <QString>
#include <optional>

// Colours in the settings files: the symbolic name of a standard colour ("clRed", "clBlue", ...)
// or a hexadecimal value "$00BBGGRR" (blue, green, red); both programs read both forms. Colours are
// handled here as 0xRRGGBB values, so the settings code needs no GUI library.
QString ColorText(unsigned rgb);
// The 0xRRGGBB value of a text, or nothing when the text names no colour. A decimal number is read
// as the same BBGGRR value.
std::optional<unsigned> ColorFromText(const QString& text);
