#pragma once

#include <QString>
#include <string>
#include <string_view>

// Conversion between the site's single-byte texts (Windows-1252) and Qt's Unicode strings.
// Characters without a Windows-1252 byte become "?".
QString FromWin1252(std::string_view bytes);
std::string ToWin1252(QStringView text);
