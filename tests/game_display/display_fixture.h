// Shared set-up of the game-display tests: a synthetic cartridge, a reset
// machine with the VDP as the game keeps it between routines, the game's
// entry routines installed, and readers and writers of guest memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch_state.h"
#include "runtime/machine.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace game_display {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

inline uint8_t peek8(uint32_t a) { return g_ram[a & 0xFFFF]; }
inline uint16_t peek16(uint32_t a) {
    return static_cast<uint16_t>(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]);
}
inline uint32_t peek32(uint32_t a) { return uint32_t(peek16(a)) << 16 | peek16(a + 2); }
inline void poke8(uint32_t a, uint8_t v) { g_ram[a & 0xFFFF] = v; }
inline void poke16(uint32_t a, uint16_t w) {
    g_ram[a & 0xFFFF] = static_cast<uint8_t>(w >> 8);
    g_ram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(w);
}
inline void poke32(uint32_t a, uint32_t v) {
    poke16(a, static_cast<uint16_t>(v >> 16));
    poke16(a + 2, static_cast<uint16_t>(v));
}
inline uint16_t vram16(uint32_t a) {
    return static_cast<uint16_t>(g_machine.vdp.vram[a & 0xFFFF] << 8 |
                                 g_machine.vdp.vram[(a + 1) & 0xFFFF]);
}

// Fields the tests name.

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom_ as the cartridge and resets the machine again.
    void install_rom();

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

}  // namespace game_display
