// The per-frame input handed to genesis_sim_step. The input state section
// stores it as the first 20 bytes of its body, so the layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

// GenesisPadWord bits, 1 = pressed.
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

typedef uint16_t GenesisPadWord;

struct SimInput {
    GenesisPadWord pad[6];  // players 1-6
    uint8_t six_button[2];  // 1 when player 1 / player 2 has a six-button pad
    uint8_t reserved[2];    // zero
    uint32_t connected;     // bit n: player n+1 has an input source
};
static_assert(sizeof(SimInput) == 20, "SimInput is stored as 20 bytes");
static_assert(offsetof(SimInput, six_button) == 12);
static_assert(offsetof(SimInput, connected) == 16);
