/*
 * Feeds tables of texts to the integer and floating-point parsers and checks which are accepted
 * within inclusive bounds. Acceptance needs the whole text to be a number: blanks, trailing
 * letters, hex forms and "nan" are refused. Refused integers must also leave the caller's variable
 * untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/parse_number.h"

namespace {

TEST(ParseNumber, WholeTextInRangeOrRefused) {
    struct IntCase {
        const char *text;
        int64_t min, max;
        bool ok;
        int64_t value;
    };
    const IntCase ints[] = {
        {"0", 0, 10, true, 0},
        {"10", 0, 10, true, 10},
        {"11", 0, 10, false, 0},
        {"-1", 0, 10, false, 0},
        {"-1", -5, 5, true, -1},
        {"007", 0, 10, true, 7},
        {"", 0, 10, false, 0},
        {" 1", 0, 10, false, 0},
        {"1 ", 0, 10, false, 0},
        {"+1", 0, 10, false, 0},
        {"1a", 0, 10, false, 0},
        {"0x1", 0, 10, false, 0},
        {"nan", 0, 10, false, 0},
        {"-", -5, 5, false, 0},
        {"99999999999999999999", 0, INT64_MAX, false, 0},
        {"4294967295", 0, UINT32_MAX, true, 4294967295LL},
    };
    for (const IntCase &c : ints) {
        // No row expects -99, so finding it afterwards proves that nothing was stored.
        int64_t v = -99;
        EXPECT_EQ(base_parse_i64(c.text, c.min, c.max, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -99) << c.text;  // a refusal leaves the target alone
        }
    }
    uint32_t u = 0;
    EXPECT_FALSE(base_parse_u32(nullptr, 0, 1, &u));
    // One above UINT32_MAX: cut to 32 bits it would become 0 and pass the range check, so the
    // refusal has to come before narrowing.
    EXPECT_FALSE(base_parse_u32("4294967296", 0, UINT32_MAX, &u));

    struct RealCase {
        const char *text;
        bool ok;
        double value;
    };
    // "1001" and "-1" sit just outside 0..1000, while "1e999" is too large for a double.
    const RealCase reals[] = {
        {"60", true, 60},   {"59.94", true, 59.94}, {"1e2", true, 100}, {"-0", true, 0},
        {"nan", false, 0},  {"NAN", false, 0},      {"inf", false, 0},  {"-inf", false, 0},
        {"0x10", false, 0}, {"1e999", false, 0},    {"", false, 0},     {".", false, 0},
        {"5 ", false, 0},   {"1001", false, 0},     {"-1", false, 0},
    };
    for (const RealCase &c : reals) {
        double v = -99;
        EXPECT_EQ(base_parse_double(c.text, 0, 1000, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
