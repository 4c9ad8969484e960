// The replay lines' numbers written by hand are what printf writes.
#include "state/replay_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// What the replay's line writers gave through printf, number by number.
struct Printed {
    std::string dec, hex, hex8, dec_signed;
};

Printed printed(uint32_t v) {
    char a[16], b[16], c[16], d[16];
    std::snprintf(a, sizeof a, "%u", v);
    std::snprintf(b, sizeof b, "%x", v);
    std::snprintf(c, sizeof c, "%08x", v);
    // The cast reinterprets the bits: 0xFFFFFFFF prints as -1.
    std::snprintf(d, sizeof d, "%d", int32_t(v));
    return {a, b, c, d};
}

Printed written(uint32_t v) {
    ReplayText a, b, c, d;
    a.dec(v);
    b.hex(v);
    c.hex(v, 8);
    d.dec_signed(int32_t(v));
    // Takes the text by its length, because end_line, which adds the terminator, has not been
    // called.
    return {std::string(a.text, a.length), std::string(b.text, b.length),
            std::string(c.text, c.length), std::string(d.text, d.length)};
}

TEST(ReplayText, NumbersAreWhatPrintfWrites) {
    // The values sit where the output changes shape: a decimal digit is gained at 10, 100 and
    // 1000000000, a hex digit at 16 and 65536, and the sign flips at 0x80000000, whose magnitude
    // 2147483648 does not fit in a signed 32-bit integer.
    const uint32_t values[] = {0,
                               1,
                               9,
                               10,
                               15,
                               16,
                               99,
                               100,
                               255,
                               4095,
                               65535,
                               65536,
                               999999999,
                               1000000000,
                               0x7FFFFFFF,
                               0x80000000,
                               0x80000001,
                               0xFFFFFFFE,
                               0xFFFFFFFF,
                               0x0000ABCD,
                               0x00C0FFEE,
                               0x12345678,
                               4294967295u - 9};
    for (uint32_t v : values) {
        SCOPED_TRACE(v);
        const Printed want = printed(v), got = written(v);
        EXPECT_EQ(got.dec, want.dec);
        EXPECT_EQ(got.hex, want.hex);
        EXPECT_EQ(got.hex8, want.hex8);
        EXPECT_EQ(got.dec_signed, want.dec_signed);
    }
}

TEST(ReplayText, ALineEndsWithANewlineAndIsTerminated) {
    ReplayText t;
    t.word("H ");
    t.dec(12);
    t.put(' ');
    t.hex(0xBEEF, 8);
    EXPECT_STREQ(t.end_line(), "H 12 0000beef\n");
    // Five characters for H 12 and its spaces, eight hex digits and the newline; the terminator is
    // not counted.
    EXPECT_EQ(t.length, 14u);
}

TEST(ReplayText, WideFieldsAndOverlongLinesStayInTheBuffer) {
    ReplayText wide;
    // A 32-bit value has at most eight hex digits, so a width of 12 needs zeros beyond those: nine
    // here, before abc.
    wide.hex(0xABC, 12);
    EXPECT_STREQ(wide.end_line(), "000000000abc\n");

    // A line past the buffer is cut but still ends in a newline and a
    // terminator inside the buffer.
    ReplayText t;
    for (int i = 0; i < 300; ++i) t.put('x');
    const char *line = t.end_line();
    // Strictly less leaves room for the terminator at text[length]. The equal sizes checked last
    // show that no zero byte crept in earlier.
    EXPECT_LT(t.length, sizeof t.text);
    EXPECT_EQ(line[t.length - 1], '\n');
    EXPECT_EQ(line[t.length], 0);
    EXPECT_EQ(std::string(line).size(), t.length);
}

}  // namespace
