// Register block of the Z80 interpreter. It lives inside g_machine and is
// saved with it, so field order and bit assignments are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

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
    uint8_t flags;       // main flags in reversed order (Z80F_*)
    uint8_t ei_delay;
    uint8_t im;
    uint8_t int_data;    // set to FFh by reset; saved and digested only
    uint8_t state;       // Z80S_*
};
static_assert(sizeof(Z80Core) == 80, "Z80 block is 80 bytes in the machine image");
static_assert(offsetof(Z80Core, cycles) == 40);
static_assert(offsetof(Z80Core, pc) == 48);
static_assert(offsetof(Z80Core, a) == 58);
static_assert(offsetof(Z80Core, r) == 74);
static_assert(offsetof(Z80Core, state) == 79);
