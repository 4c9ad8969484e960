// Shared set-up of the game-display tests: a synthetic cartridge, a reset
// machine with the VDP as the game keeps it between routines, the game's
// entry routines installed, and readers and writers of guest memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_display {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;
using tvxq_test::peek32;
using tvxq_test::peek8;
using tvxq_test::poke16;
using tvxq_test::poke32;
using tvxq_test::poke8;

inline uint16_t vram16(uint32_t a) {
    return static_cast<uint16_t>(g_machine.vdp.vram[a & 0xFFFF] << 8 |
                                 g_machine.vdp.vram[(a + 1) & 0xFFFF]);
}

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
