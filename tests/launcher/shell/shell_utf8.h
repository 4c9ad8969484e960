// UTF-8 spelling of code points for the launcher's text tests.
#pragma once

#include <cstdint>
#include <string>

// Picks one to four bytes by range: the lead byte takes the high bits and each following byte six
// more. U+00E9 gives 0xC3 (0xC0 | 3), then 0xA9 (0x80 | 0x29). Zero yields one NUL byte, not an
// empty string.
inline std::string u8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}
