#pragma once

#include <string>
#include <string_view>

// The old password scramble of the settings file: every byte is inverted (xor 0xFF) and shifted by a
// fixed offset; the transformation is its own inverse. Kept only to read a password an older
// version left in kor.ini, which is then moved into the desktop's secret service.
inline std::string ScrambleText(std::string_view text)
{
    constexpr unsigned char Key = 0xFF;
    constexpr unsigned char Offset = 0x5B;
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>((static_cast<unsigned char>(c) ^ Key) + Offset));
    return out;
}
