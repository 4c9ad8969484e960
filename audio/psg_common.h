// Pieces shared by the two PSG backends: attenuation table, output filter,
// counter stepping (one step and closed-form jumps), the noise shift
// register and little-endian field access for the stored forms.
#pragma once

#include <cstdint>
#include <cstring>

namespace psg {

// 2 dB per attenuation step; 15 is off.
inline constexpr int32_t SN_VOL[16] = {8191, 6506, 5168, 4105, 3261, 2590, 2057, 1634,
                                       1298, 1031, 819,  650,  516,  410,  326,  0};

// One-pole low-pass shared by both backends. Its coefficients sum to 65,538,
// not 65,536, so the DC gain is a hair above one; the clamp on the numerator
// keeps the result in s16 range.
inline int32_t filter_step(int32_t &x_prev, int32_t &y_prev, int32_t x) {
    int64_t v = (int64_t(x_prev) + x) * 2517 + int64_t(y_prev) * 60504;
    int32_t y;
    if (v >= (int64_t(1) << 31))
        y = 32767;
    else if (v <= -2147418112LL)
        y = -32768;
    else
        y = int32_t(v / 65536);
    x_prev = x;
    y_prev = y;
    return y;
}

inline uint32_t reload_of(uint32_t period) { return period ? period : 1; }

// One step of a down-counter: returns true when it expired (and reloaded).
inline bool counter_step(int32_t &c, uint32_t reload) {
    int32_t before = c;
    c -= 1;
    if (before <= 1) {
        c = int32_t(reload);
        return true;
    }
    return false;
}

// n steps of a down-counter in closed form; returns the number of expiries.
inline uint64_t counter_jump(int32_t &c, uint32_t reload, uint64_t n) {
    if (n == 0) return 0;
    uint64_t first = c <= 1 ? 1 : uint64_t(c);  // step at which it first expires
    if (n < first) {
        c -= int32_t(n);
        return 0;
    }
    uint64_t rest = n - first;
    uint64_t expiries = 1 + rest / reload;
    c = int32_t(reload - rest % reload);
    return expiries;
}

// Steps until the counter's next expiry, counting the expiring step.
inline uint64_t counter_distance(int32_t c) { return c <= 1 ? 1 : uint64_t(c); }

inline uint32_t noise_reload(uint8_t noise_ctrl, uint16_t tone2_period) {
    switch (noise_ctrl & 3) {
    case 0: return 16;
    case 1: return 32;
    case 2: return 64;
    default: return reload_of(tone2_period);
    }
}

inline uint16_t lfsr_shift(uint16_t lfsr, bool white) {
    uint16_t fb = uint16_t((lfsr ^ (white ? (lfsr >> 3) : 0)) & 1);
    return uint16_t((fb << 15) | (lfsr >> 1));
}

// Jump tables for white noise: mats[i] is the shift map applied 2^i times,
// stored as the images of the 16 basis bits.
struct LfsrMatrices {
    uint16_t col[12][16];
};

inline uint16_t lfsr_apply(const uint16_t col[16], uint16_t v) {
    uint16_t r = 0;
    for (int j = 0; j < 16; ++j)
        if (v & (1u << j)) r ^= col[j];
    return r;
}

inline void lfsr_build(LfsrMatrices &m) {
    for (int j = 0; j < 16; ++j) m.col[0][j] = lfsr_shift(uint16_t(1u << j), true);
    for (int i = 1; i < 12; ++i)
        for (int j = 0; j < 16; ++j) m.col[i][j] = lfsr_apply(m.col[i - 1], m.col[i - 1][j]);
}

inline uint16_t lfsr_jump(uint16_t lfsr, uint64_t shifts, bool white, const LfsrMatrices *m) {
    if (!white) {
        unsigned k = unsigned(shifts % 16);
        return k ? uint16_t((lfsr >> k) | (lfsr << (16 - k))) : lfsr;
    }
    while (shifts >= 4096) {
        lfsr = lfsr_apply(m->col[11], lfsr_apply(m->col[11], lfsr));
        shifts -= 4096;
    }
    for (int i = 0; i < 12; ++i)
        if (shifts & (uint64_t(1) << i)) lfsr = lfsr_apply(m->col[i], lfsr);
    return lfsr;
}

// Little-endian field access.
inline void put16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t get16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline int16_t clamp16(int64_t v) {
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace psg
