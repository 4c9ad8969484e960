// The Z80's two register files: the interpreter's block inside g_machine
// (Z80Core) and the compiled sound program's g_z80 (Z80Regs), with the
// conversion between them. Both are saved machine state, so field order and
// bit assignments are fixed; the machine owns them and the sound code works on
// them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct Z80Core;

typedef uint8_t (*Z80ReadFn)(void *user, uint16_t addr);
typedef void (*Z80WriteFn)(void *user, uint16_t addr, uint8_t value);
typedef uint8_t (*Z80PortInFn)(Z80Core *core, uint8_t port);
typedef void (*Z80PortOutFn)(Z80Core *core, uint8_t port, uint8_t value);

// Packed flag byte bit order (the standard F byte reversed).
enum : uint8_t {
    Z80F_S = 1u << 0,
    Z80F_Z = 1u << 1,
    Z80F_Y = 1u << 2,
    Z80F_H = 1u << 3,
    Z80F_X = 1u << 4,
    Z80F_PV = 1u << 5,
    Z80F_N = 1u << 6,
    Z80F_C = 1u << 7,
};

// State byte bits.
enum : uint8_t {
    Z80S_IFF1 = 1u << 0,
    Z80S_IFF2 = 1u << 1,
    Z80S_HALTED = 1u << 2,
    Z80S_INT = 1u << 3,
};

struct Z80Core {
    Z80ReadFn read;
    Z80WriteFn write;
    Z80PortInFn port_in;
    Z80PortOutFn port_out;
    void *user;
    uint64_t cycles;
    uint16_t pc, sp, ix, iy, memptr;
    uint8_t a, b, c, d, e, h, l;
    uint8_t a_, b_, c_, d_, e_, h_, l_, f_;  // alternate set; F' in standard order
    uint8_t i, r;
    uint8_t flags;  // main flags in reversed order (Z80F_*)
    uint8_t ei_delay;
    uint8_t im;
    uint8_t int_data;  // set to FFh by reset; saved and digested only
    uint8_t state;     // Z80S_*
};
static_assert(sizeof(Z80Core) == 80, "Z80 block is 80 bytes in the machine image");
static_assert(offsetof(Z80Core, cycles) == 40);
static_assert(offsetof(Z80Core, pc) == 48);
static_assert(offsetof(Z80Core, a) == 58);
static_assert(offsetof(Z80Core, b_) == 66 && offsetof(Z80Core, i) == 73);
static_assert(offsetof(Z80Core, r) == 74);
static_assert(offsetof(Z80Core, state) == 79);

// Register file of the compiled Z80 sound program.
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
static_assert(offsetof(Z80Regs, a_) == 8 && offsetof(Z80Regs, ix) == 16);
static_assert(offsetof(Z80Regs, i) == 26);
static_assert(offsetof(Z80Regs, cycles) == 40);

extern "C" Z80Regs g_z80;

// Reverses the bit order of a flag byte (standard F <-> packed Z80Core flags).
constexpr uint8_t z80_flags_reverse(uint8_t v) {
    v = uint8_t((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = uint8_t((v & 0xCC) >> 2 | (v & 0x33) << 2);
    v = uint8_t((v & 0xAA) >> 1 | (v & 0x55) << 1);
    return v;
}

// z80_flags_reverse of every byte.
inline constexpr auto kZ80FlagsReversed = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) t[v] = z80_flags_reverse(uint8_t(v));
    return t;
}();

// g_z80 -> interpreter block. The INT line and the state byte's other bits
// stay as they are. It runs at the end of every span, so the fields move as
// three eight-byte words put together from the register file's (both
// layouts are fixed above; the host is little-endian) and F's bit order is
// turned by a table.
inline void z80_regs_to_core(const Z80Regs &r, Z80Core &c) {
    static_assert(std::endian::native == std::endian::little);
    const auto *from = reinterpret_cast<const unsigned char *>(&r);
    auto *to = reinterpret_cast<unsigned char *>(&c);
    uint64_t main_set, alt_set, words;
    std::memcpy(&main_set, from + offsetof(Z80Regs, a), 8);  // A F B C D E H L
    std::memcpy(&alt_set, from + offsetof(Z80Regs, a_), 8);  // A' F' B' C' D' E' H' L'
    std::memcpy(&words, from + offsetof(Z80Regs, ix), 8);    // IX IY SP PC
    // PC SP IX IY
    const uint64_t pairs = words >> 48 | (words >> 32 & 0xFFFF) << 16 | words << 32;
    // A B C D E H L A'
    const uint64_t main_out = (main_set & 0xFF) | (main_set >> 16) << 8 | (alt_set & 0xFF) << 56;
    // B' C' D' E' H' L' F' I
    const uint64_t alt_out = alt_set >> 16 | (alt_set >> 8 & 0xFF) << 48 | uint64_t(r.i) << 56;
    c.cycles = r.cycles;
    std::memcpy(to + offsetof(Z80Core, pc), &pairs, 8);
    c.memptr = r.memptr;
    std::memcpy(to + offsetof(Z80Core, a), &main_out, 8);
    std::memcpy(to + offsetof(Z80Core, b_), &alt_out, 8);
    c.r = r.r;
    c.flags = kZ80FlagsReversed[r.f];
    c.ei_delay = r.ei_delay;
    c.im = r.im;
    c.state =
        uint8_t((c.state & ~(Z80S_IFF1 | Z80S_IFF2 | Z80S_HALTED)) | (r.iff1 ? Z80S_IFF1 : 0) |
                (r.iff2 ? Z80S_IFF2 : 0) | (r.halted ? Z80S_HALTED : 0));
}

// Interpreter block -> g_z80 (the EI-delay flag is the caller's to settle
// after an interpreted step).
inline void z80_core_to_regs(const Z80Core &c, Z80Regs &r) {
    r.cycles = c.cycles;
    r.pc = c.pc;
    r.sp = c.sp;
    r.ix = c.ix;
    r.iy = c.iy;
    r.memptr = c.memptr;
    r.a = c.a;
    r.b = c.b;
    r.c = c.c;
    r.d = c.d;
    r.e = c.e;
    r.h = c.h;
    r.l = c.l;
    r.a_ = c.a_;
    r.b_ = c.b_;
    r.c_ = c.c_;
    r.d_ = c.d_;
    r.e_ = c.e_;
    r.h_ = c.h_;
    r.l_ = c.l_;
    r.f_ = c.f_;
    r.i = c.i;
    r.r = c.r;
    r.im = c.im;
    r.f = z80_flags_reverse(c.flags);
    r.ei_delay = c.ei_delay ? 1 : 0;
    r.iff1 = (c.state & Z80S_IFF1) ? 1 : 0;
    r.iff2 = (c.state & Z80S_IFF2) ? 1 : 0;
    r.halted = (c.state & Z80S_HALTED) ? 1 : 0;
}
