// The per-frame pad record handed to the simulation step. Its 20 bytes are
// stored verbatim as the start of the input state section, so the layout is
// fixed and checked below.
//
//   offset  size  field
//        0  6x2   pad[6]         GenesisPadWord of players 1..6
//       12  2x1   six_button[2]  1 when player 1 / 2 has a six-button pad
//       14  2     zero
//       16  4     connected      bit n: player n+1 has an input source
#pragma once

#include <cstddef>
#include <cstdint>

// GenesisPadWord bits, 1 = pressed.
typedef uint16_t GenesisPadWord;
enum : uint16_t {
    kPadUp = 0x001,
    kPadDown = 0x002,
    kPadLeft = 0x004,
    kPadRight = 0x008,
    kPadB = 0x010,
    kPadC = 0x020,
    kPadA = 0x040,
    kPadStart = 0x080,
    kPadX = 0x100,
    kPadY = 0x200,
    kPadZ = 0x400,
    kPadMode = 0x800,
};

struct SimInput {
    uint16_t pad[6];
    uint8_t six_button[2];
    uint8_t zero[2];
    uint32_t connected;
};
static_assert(sizeof(SimInput) == 20, "SimInput is stored as 20 bytes");
static_assert(offsetof(SimInput, six_button) == 12);
static_assert(offsetof(SimInput, connected) == 16);
