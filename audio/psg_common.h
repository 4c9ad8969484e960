// Pieces shared by the two PSG backends: attenuation table, output filter,
// counter stepping (one step and closed-form jumps), the noise shift
// register, the register block's power-on, port decode, stepping, checks and
// stored prefix, a filter's stored state and the split of master clocks
// into samples. The one-pole filter serves the YM2612 path too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_order.h"

namespace psg {

// 2 dB per attenuation step; 15 is off.
inline constexpr int32_t SN_VOL[16] = {8191, 6506, 5168, 4105, 3261, 2590, 2057, 1634,
                                       1298, 1031, 819,  650,  516,  410,  326,  0};

// One-pole low-pass in 16.16 fixed point, y = ((x_prev + x) * b + y_prev * a)
// / 65536, the numerator clamped so the result stays in s16 range. The PSG
// backends and the YM2612 path each run it with their own coefficients.
inline int32_t one_pole_step(int32_t &x_prev, int32_t &y_prev, int32_t x, int64_t b, int64_t a) {
    int64_t v = (int64_t(x_prev) + x) * b + int64_t(y_prev) * a;
    int32_t y;
    if (v >= (int64_t(1) << 31)) y = 32767;
    else if (v <= -2147418112LL) y = -32768;
    else y = int32_t(v / 65536);
    x_prev = x;
    y_prev = y;
    return y;
}

// The PSG's output filter. Its coefficients sum to 65,538, not 65,536, so the
// DC gain is a hair above one.
inline int32_t filter_step(int32_t &x_prev, int32_t &y_prev, int32_t x) {
    return one_pole_step(x_prev, y_prev, x, 2517, 60504);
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
    if (rest < reload) {  // one expiry: no division
        c = int32_t(reload - rest);
        return 1;
    }
    if (rest <= UINT32_MAX) {  // every run the backends make: a 32-bit division
        const uint32_t r = uint32_t(rest);
        c = int32_t(reload - r % reload);
        return 1 + r / reload;
    }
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

// --- register block -------------------------------------------------------
// Both backends keep the SN76489 registers under the same field names
// (tone_p/tone_c/tone_o, vol, noise_ctrl, noise_c, lfsr, noise_o, latch);
// the helpers below serve either block.

// Power-on registers: the block zeroed, periods and counters 1, every
// channel off, noise counter 16, LFSR seeded.
template <class Regs>
void regs_power_on(Regs &r) {
    std::memset(&r, 0, sizeof r);
    for (int i = 0; i < 3; ++i) {
        r.tone_p[i] = 1;
        r.tone_c[i] = 1;
    }
    for (int i = 0; i < 4; ++i) r.vol[i] = 15;
    r.noise_c = 16;
    r.lfsr = 0x8000;
}

// One byte on the data port. Bit 7 set latches channel and register type;
// an attenuation write takes the low nibble, a tone write the low four or
// high six period bits, a noise write the control bits and reseeds the LFSR.
// Returns true when an attenuation write changed the channel's level.
template <class Regs>
bool port_write(Regs &r, uint8_t b) {
    if (b & 0x80) r.latch = (b >> 4) & 7;
    unsigned c = r.latch >> 1;
    if (r.latch & 1) {
        uint8_t v = b & 0x0F;
        bool changed = SN_VOL[r.vol[c]] != SN_VOL[v];
        r.vol[c] = v;
        return changed;
    }
    if (c < 3) {
        if (b & 0x80) r.tone_p[c] = uint16_t((r.tone_p[c] & 0x3F0) | (b & 0x0F));
        else r.tone_p[c] = uint16_t(((b & 0x3F) << 4) | (r.tone_p[c] & 0x0F));
    } else {
        r.noise_ctrl = b & 7;
        r.lfsr = 0x8000;
    }
    return false;
}

// One sample of the three tone counters; each output flips on expiry.
template <class Regs>
void tones_step(Regs &r) {
    for (int c = 0; c < 3; ++c)
        if (counter_step(r.tone_c[c], reload_of(r.tone_p[c]))) r.tone_o[c] ^= 1;
}

// n samples of the three tone counters in closed form.
template <class Regs>
void tones_jump(Regs &r, uint64_t n) {
    for (int c = 0; c < 3; ++c)
        r.tone_o[c] ^= uint8_t(counter_jump(r.tone_c[c], reload_of(r.tone_p[c]), n) & 1);
}

// One sample of the noise counter; true when it expired.
template <class Regs>
bool noise_counter_step(Regs &r) {
    return counter_step(r.noise_c, noise_reload(r.noise_ctrl, r.tone_p[2]));
}

// n samples of the noise counter in closed form; returns the expiries.
template <class Regs>
uint64_t noise_counter_jump(Regs &r, uint64_t n) {
    return counter_jump(r.noise_c, noise_reload(r.noise_ctrl, r.tone_p[2]), n);
}

// Shifts the noise register once; its low bit is the noise output.
template <class Regs>
void noise_shift(Regs &r) {
    r.lfsr = lfsr_shift(r.lfsr, r.noise_ctrl & 4);
    r.noise_o = r.lfsr & 1;
}

inline bool in_range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Register values a stored block may bring back: 10-bit periods, counters
// within a period, 0/1 outputs, 4-bit attenuations, 3-bit noise control and
// latch.
template <class Regs>
bool regs_valid(const Regs &r) {
    for (int i = 0; i < 3; ++i) {
        if (r.tone_p[i] >= 1024) return false;
        if (!in_range(r.tone_c[i], 1, 1023)) return false;
        if (r.tone_o[i] > 1) return false;
    }
    for (int i = 0; i < 4; ++i)
        if (r.vol[i] > 15) return false;
    return r.noise_o <= 1 && r.noise_ctrl <= 7 && in_range(r.noise_c, 1, 1023) && r.latch <= 7;
}

// A stored filter state: the output in s16 range, the input no louder than
// four channels at full level (4 * 8191).
inline bool filter_valid(int32_t out, int32_t in) {
    return in_range(out, -32768, 32767) && in_range(in, -32764, 32764);
}

// Bytes 0-33 of both stored register blocks: periods, tone counters and
// outputs, attenuations, noise control, noise counter and LFSR. The store
// zeroes the whole block first (its in-memory layout is the stored one), the
// fetch the whole register record.
template <class Regs>
void regs_store_common(const Regs &r, uint8_t *p) {
    std::memset(p, 0, sizeof r);
    for (int i = 0; i < 3; ++i) le::put16(p + 2 * i, r.tone_p[i]);
    for (int i = 0; i < 3; ++i) le::put32(p + 8 + 4 * i, uint32_t(r.tone_c[i]));
    for (int i = 0; i < 3; ++i) p[20 + i] = r.tone_o[i];
    for (int i = 0; i < 4; ++i) p[23 + i] = r.vol[i];
    p[27] = r.noise_ctrl;
    le::put32(p + 28, uint32_t(r.noise_c));
    le::put16(p + 32, r.lfsr);
}

template <class Regs>
void regs_fetch_common(Regs &r, const uint8_t *p) {
    std::memset(&r, 0, sizeof r);
    for (int i = 0; i < 3; ++i) r.tone_p[i] = le::get16(p + 2 * i);
    for (int i = 0; i < 3; ++i) r.tone_c[i] = int32_t(le::get32(p + 8 + 4 * i));
    for (int i = 0; i < 3; ++i) r.tone_o[i] = p[20 + i];
    for (int i = 0; i < 4; ++i) r.vol[i] = p[23 + i];
    r.noise_ctrl = p[27];
    r.noise_c = int32_t(le::get32(p + 28));
    r.lfsr = le::get16(p + 32);
}

// A filter's stored state: its output, then its input.
inline void filter_store(uint8_t *p, int32_t out, int32_t in) {
    le::put32(p, uint32_t(out));
    le::put32(p + 4, uint32_t(in));
}
inline void filter_fetch(const uint8_t *p, int32_t &out, int32_t &in) {
    out = int32_t(le::get32(p));
    in = int32_t(le::get32(p + 4));
}

// The samples clocks more master clocks complete, one per divider clocks
// (the rest kept in leftover for the next call), as many as room takes; the
// clocks of samples that do not fit are lost.
inline uint64_t samples_due(uint32_t &leftover, uint32_t clocks, uint32_t divider, uint64_t room) {
    const uint64_t total = uint64_t(leftover) + clocks;
    leftover = uint32_t(total % divider);
    const uint64_t n = total / divider;
    return n < room ? n : room;
}

// The length of a state dump snprintf wrote; a dump that did not fit is no
// dump at all (empty text, length 0), never a cut one.
inline size_t dump_length(int k, char *text, size_t size) {
    if (k < 0 || size_t(k) >= size) {
        text[0] = 0;
        return 0;
    }
    return size_t(k);
}

inline int16_t clamp16(int64_t v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

}  // namespace psg
