// Strict reading of numbers given as text (command-line options, environment
// variables, settings): the whole text is the number, with no blanks, signs
// where none belong or trailing characters, and it must lie in the range.
// "nan", "inf", "", "12abc" and out-of-range values are all refused.
#pragma once

#include <cstdint>

bool base_parse_u32(const char *text, uint32_t min, uint32_t max, uint32_t *out);
bool base_parse_i64(const char *text, int64_t min, int64_t max, int64_t *out);
// Finite decimal numbers only (no hexadecimal floating point).
bool base_parse_double(const char *text, double min, double max, double *out);
