/*
 * Checks the spelling of a number first, then lets the C library convert it, then applies the
 * caller's range. The conversion functions accept more than is wanted here, which is why the
 * spelling check comes first. The result is stored only on success, so a refused text leaves the
 * caller's variable as it was.
 */
#include "base/parse_number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Refuses the leading blanks and '+' that strtoll would accept, and a lone "-".
bool plain_integer(const char *t, bool allow_minus) {
    if (!t || !*t) return false;
    const char *p = t;
    if (*p == '-' && allow_minus) p++;
    if (!*p) return false;
    for (; *p; p++)
        if (*p < '0' || *p > '9') return false;
    return true;
}

}  // namespace

bool base_parse_i64(const char *text, int64_t min, int64_t max, int64_t *out) {
    if (!plain_integer(text, min < 0)) return false;
    // strtoll leaves errno alone on success, so an old ERANGE would otherwise refuse a good
    // number.
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (errno == ERANGE || !end || *end) return false;
    if (v < min || v > max) return false;
    *out = (int64_t)v;
    return true;
}

bool base_parse_u32(const char *text, uint32_t min, uint32_t max, uint32_t *out) {
    int64_t v = 0;
    if (!base_parse_i64(text, min, max, &v)) return false;
    *out = (uint32_t)v;
    return true;
}

bool base_parse_double(const char *text, double min, double max, double *out) {
    if (!text || !*text) return false;
    // Digits, one point, an optional sign and exponent: nothing strtod would
    // read as nan, inf or a hexadecimal number.
    const char *p = text;
    if (*p == '+' || *p == '-') p++;
    bool digits = false;
    for (; *p; p++) {
        char c = *p;
        if (c >= '0' && c <= '9') digits = true;
        else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') return false;
    }
    if (!digits) return false;
    errno = 0;
    char *end = nullptr;
    double v = std::strtod(text, &end);
    // The character check lets "1.2.3" through; strtod stops at the second point, and the unread
    // rest refuses it here.
    if (errno == ERANGE || !end || *end || !std::isfinite(v)) return false;
    if (v < min || v > max) return false;
    *out = v;
    return true;
}
