// The numbers of the replay's per-frame lines, written without a format
// string: the same characters printf's %u, %x, %08x and %d give.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReplayText {
    char text[192];  // the longest line, an input line, is under 150
    size_t length = 0;

    // A line longer than the buffer is cut, leaving room for the newline
    // and the terminator; no caller writes one that long.
    void put(char c) {
        if (length + 2 < sizeof text) text[length++] = c;
    }
    void word(const char *s) {
        while (*s) put(*s++);
    }
    void dec(uint32_t v) {
        char digits[10];
        int n = 0;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (n) put(digits[--n]);
    }
    void dec_signed(int32_t v) {
        if (v < 0) {
            put('-');
            dec(0u - uint32_t(v));
        } else {
            dec(uint32_t(v));
        }
    }
    // Lower-case hex, at least `width` digits (zeros in front).
    void hex(uint32_t v, int width = 1) {
        char digits[8];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v);
        for (int z = n; z < width; ++z) put('0');
        while (n) put(digits[--n]);
    }
    // The line as a C string.
    const char *end_line() {
        text[length++] = '\n';
        text[length] = 0;
        return text;
    }
};
