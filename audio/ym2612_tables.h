// Lookup tables and helpers the FM core's two source files share (the
// register and envelope side in ym2612_core.cpp, the run renderer in
// ym2612_run.cpp). Not part of the core's interface.
#pragma once

#include <cstdint>

namespace ymfm::detail {

// The two ROMs, laid out for the lookup: logsin covers half a wave (the
// quarter-wave ROM and its mirror image), exp holds the 13-bit magnitude
// (the 2^x ROM with its implied top bit, times 4) for the fractional part
// of an attenuation.
//
// The run renderer takes both in one step each: signed_logsin covers the
// whole wave with the sign of its second half in bit 13, and signed_pow
// turns that plus an attenuation x 4 (at most 4096, so no carry reaches the
// sign bit) straight into the signed operator output.
//
// clamp9 is the carriers' 9-bit saturation as a table: a running sum
// (-257..256) plus a carrier shifted down (-256..255), from
// -k_clamp9_reach on, clipped to -257..256.
inline constexpr int k_clamp9_reach = 513;

struct Tables {
    uint16_t logsin[512];
    uint16_t exp[256];
    uint16_t signed_logsin[1024];
    int16_t signed_pow[1 << 14];
    int16_t clamp9[2 * k_clamp9_reach];
    Tables();
};

extern const Tables k_tables;

// Samples per LFO step for the eight LFO frequencies.
inline constexpr uint8_t k_lfo_period[8] = {109, 78, 72, 68, 63, 45, 9, 6};

// Phase step of an operator; pms and pm (the LFO's 5-bit PM position) give
// the vibrato, pms 0 none.
uint32_t phase_step_of(uint32_t block_fnum, uint32_t keycode, uint32_t dt, uint32_t mul,
                       uint32_t pms, uint32_t pm);

}  // namespace ymfm::detail
