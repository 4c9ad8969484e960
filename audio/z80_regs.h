// Register file of the compiled Z80 sound program, and its conversion to and
// from the interpreter's block inside g_machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/z80_core.h"

struct Z80Regs {
    // Each pair stored high byte first; F in the standard order
    // (bit 7 S, 6 Z, 5 Y, 4 H, 3 X, 2 P/V, 1 N, 0 C).
    uint8_t a, f, b, c, d, e, h, l;
    uint8_t a_, f_, b_, c_, d_, e_, h_, l_;
    uint16_t ix, iy, sp, pc, memptr;
    uint8_t i, r;
    uint8_t iff1, iff2, im, halted, ei_delay;
    uint8_t spare[7];
    uint64_t cycles;
};
static_assert(sizeof(Z80Regs) == 48, "g_z80 is stored as 48 bytes");
static_assert(offsetof(Z80Regs, ix) == 16);
static_assert(offsetof(Z80Regs, i) == 26);
static_assert(offsetof(Z80Regs, cycles) == 40);

extern "C" Z80Regs g_z80;

// Reverses the bit order of a flag byte (standard F <-> packed Z80Core flags).
inline uint8_t z80_flags_reverse(uint8_t v) {
    v = uint8_t((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = uint8_t((v & 0xCC) >> 2 | (v & 0x33) << 2);
    v = uint8_t((v & 0xAA) >> 1 | (v & 0x55) << 1);
    return v;
}

// g_z80 -> interpreter block. The INT line and the state byte's other bits
// stay as they are.
inline void z80_regs_to_core(const Z80Regs &r, Z80Core &c) {
    c.cycles = r.cycles;
    c.pc = r.pc; c.sp = r.sp; c.ix = r.ix; c.iy = r.iy; c.memptr = r.memptr;
    c.a = r.a; c.b = r.b; c.c = r.c; c.d = r.d; c.e = r.e; c.h = r.h; c.l = r.l;
    c.a_ = r.a_; c.b_ = r.b_; c.c_ = r.c_; c.d_ = r.d_; c.e_ = r.e_; c.h_ = r.h_; c.l_ = r.l_;
    c.f_ = r.f_;
    c.i = r.i; c.r = r.r; c.im = r.im;
    c.flags = z80_flags_reverse(r.f);
    c.ei_delay = r.ei_delay;
    c.state = uint8_t((c.state & ~(Z80S_IFF1 | Z80S_IFF2 | Z80S_HALTED)) |
                      (r.iff1 ? Z80S_IFF1 : 0) | (r.iff2 ? Z80S_IFF2 : 0) |
                      (r.halted ? Z80S_HALTED : 0));
}

// Interpreter block -> g_z80 (the EI-delay flag is the caller's to settle
// after an interpreted step).
inline void z80_core_to_regs(const Z80Core &c, Z80Regs &r) {
    r.cycles = c.cycles;
    r.pc = c.pc; r.sp = c.sp; r.ix = c.ix; r.iy = c.iy; r.memptr = c.memptr;
    r.a = c.a; r.b = c.b; r.c = c.c; r.d = c.d; r.e = c.e; r.h = c.h; r.l = c.l;
    r.a_ = c.a_; r.b_ = c.b_; r.c_ = c.c_; r.d_ = c.d_; r.e_ = c.e_; r.h_ = c.h_; r.l_ = c.l_;
    r.f_ = c.f_;
    r.i = c.i; r.r = c.r; r.im = c.im;
    r.f = z80_flags_reverse(c.flags);
    r.ei_delay = c.ei_delay ? 1 : 0;
    r.iff1 = (c.state & Z80S_IFF1) ? 1 : 0;
    r.iff2 = (c.state & Z80S_IFF2) ? 1 : 0;
    r.halted = (c.state & Z80S_HALTED) ? 1 : 0;
}
