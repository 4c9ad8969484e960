// Shared set-up for the tests of the game's palette, VDP, DMA and graphics
// routines: a synthetic cartridge image, a reset machine with the VDP in the
// state the game keeps between routines, and readers of guest memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_video {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

// The routines of these four areas as table rows (callers reach some of them
// by address).
void add_video_rows(tvxq_test::GuestTable &table);

inline uint8_t ram8(const std::vector<uint8_t> &ram, uint32_t a) { return ram[a & 0xFFFF]; }
inline uint16_t ram16(const std::vector<uint8_t> &ram, uint32_t a) {
    return static_cast<uint16_t>(ram[a & 0xFFFF] << 8 | ram[(a + 1) & 0xFFFF]);
}
inline uint32_t ram32(const std::vector<uint8_t> &ram, uint32_t a) {
    return uint32_t(ram16(ram, a)) << 16 | ram16(ram, a + 2);
}
inline uint16_t vram16(const std::vector<uint8_t> &vram, uint32_t a) {
    return static_cast<uint16_t>(vram[a & 0xFFFF] << 8 | vram[(a + 1) & 0xFFFF]);
}
inline uint16_t live_vram16(uint32_t a) {
    return static_cast<uint16_t>(g_machine.vdp.vram[a & 0xFFFF] << 8 |
                                 g_machine.vdp.vram[(a + 1) & 0xFFFF]);
}
inline void poke_vram16(uint32_t a, uint16_t w) {
    g_machine.vdp.vram[a & 0xFFFF] = static_cast<uint8_t>(w >> 8);
    g_machine.vdp.vram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(w);
}

using tvxq_test::poke16;

// A word pattern that tells every source address apart within a 128 KB block
// and tells neighbouring 64 KB blocks apart.
inline uint16_t rom_pattern(uint32_t a) {
    return static_cast<uint16_t>((a >> 1) ^ (a >> 16) * 0x0101);
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom_ as the cartridge and resets the machine again.
    void install_rom();
    // Register 15 = 2 and register 1 = $64: the state between routines.
    static void standing_vdp();

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

}  // namespace game_video
