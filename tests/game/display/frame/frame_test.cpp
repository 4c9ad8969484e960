// One frame of a match, end to end: the field scene build fills the sprite
// list and the upload list (the clocks over the field), the vertical blank reached through the
// runtime's delivery transfers both, and the VDP picture the video layer renders is compared with
// field_scene.png. TVXQ_REBASELINE=1 rewrites the picture instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine.h"
#include "runtime/schedule/scheduler.h"
#include "tests/support/asm68k.h"
#include "tests/support/golden_screen.h"
#include "tests/support/guest_call.h"
#include "tests/support/screen_kit.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::colour;
using tvxq_test::vdp_command;

constexpr uint16_t kVramSprites = 0xF800;

// The sprites of the frame are the clocks over the field: the play clock
// as two digits, the period clock as minutes, separator and seconds. Their
// digit graphics come from the cartridge's digit set, uploaded by the
// overlay because the shown copies differ from the clocks.
constexpr uint16_t kClockTile = 1;

// Digit d: an 8 x 16 frame in colour d + 1 with a bar across its middle in
// colour 15 - d, transparent inside.
void put_digit(tvxq_test::SyntheticRom &rom, int d) {
    const uint32_t edge = 0x11111111u * static_cast<uint32_t>(d + 1);
    const uint32_t side = 0x10000001u * static_cast<uint32_t>(d + 1);
    const uint32_t bar = 0x01111110u * static_cast<uint32_t>(15 - d) | side;
    for (int row = 0; row < 16; ++row) {
        const uint32_t line = row == 0 || row == 15 ? edge : row == 7 || row == 8 ? bar : side;
        rom.put32(rom::kClockDigits + 64 * d + 4 * row, line);
    }
}

tvxq_test::SyntheticRom scene_rom() {
    tvxq_test::SyntheticRom rom;
    tvxq_test::Asm68k(0x01B672, "RTS").put(rom);  // the state display falls back here
    rom.put16(0x0A86C2, 0x7FFF);                  // no scenery in view
    for (int d = 0; d < 10; ++d) put_digit(rom, d);
    rom.put16(rom::kClockPositions, 128 + 40).put16(rom::kClockPositions + 2, 128 + 60);
    rom.put16(rom::kClockPositions + 4, 128 + 200).put16(rom::kClockPositions + 6, 128 + 150);
    return rom;
}

// The VDP as the match screen keeps it: H40, planes at $C000 / $E000, the
// sprite table at $F800, the h-scroll table at $FC00, a green backdrop and
// three sprite palettes.
void set_up_vdp() {
    for (uint16_t w :
         {0x8004, 0x8164, 0x8230, 0x8407, 0x857C, 0x8700, 0x8C81, 0x8D3F, 0x8F02, 0x9001})
        vdp_command(w);
    vdp_command(0xC000);
    vdp_command(0x0000);
    const uint16_t palettes[3][16] = {
        {colour(1, 5, 1), colour(0, 0, 0), colour(7, 7, 7), colour(5, 5, 5), colour(1, 1, 5),
         colour(2, 2, 7), colour(7, 6, 4), colour(7, 7, 7), colour(1, 1, 1), colour(6, 5, 3),
         colour(6, 0, 0), colour(7, 7, 0), colour(7, 0, 0)},
        {colour(1, 5, 1), colour(0, 0, 0), colour(7, 7, 7), colour(5, 5, 5), colour(5, 0, 0),
         colour(7, 2, 2), colour(7, 6, 4), colour(0, 0, 0), colour(7, 7, 7), colour(6, 5, 3)},
        {colour(1, 5, 1), colour(0, 0, 0), colour(7, 7, 7), colour(5, 5, 5), colour(0, 0, 0),
         colour(0, 0, 0), colour(0, 0, 0), colour(0, 0, 0), colour(0, 0, 0), colour(0, 0, 0),
         colour(7, 7, 7), colour(7, 3, 0), colour(7, 7, 0)},
    };
    for (const auto &palette : palettes)
        for (uint16_t c : palette) m68k_write16(0xC00000, c);
}

// What the build needs of the match RAM for a quiet frame: no strip to
// paint, no sequence state, gauges, pictures, inset views or markers, every
// field object off the screen.
void set_up_scene_ram() {
    m68k_write16(ram::kAlongScroll, 40);
    m68k_write16(ram::kStripDrawnScroll, 40);
    m68k_write16(ram::kSequenceState, 0xFF00);
    for (uint32_t n = 0; n < 6; ++n) m68k_write8(ram::kMarkerSlots + 2 * n, 0xFF);
    for (uint32_t n = 0; n < 48; ++n) m68k_write16(ram::kFieldObjects + 64 * n + 40, 0xFFFF);
    m68k_write16(ram::kSpriteTableBase, kVramSprites);
    m68k_write16(ram::kPlaneTable, 0xFC00);
    m68k_write16(ram::kPaletteFadeCounter, 0xFFFF);
    for (uint32_t slot = 0; slot < 8; ++slot) m68k_write8(ram::kSoundRequestList + 6 * slot, 0xFF);
    m68k_write32(ram::kVblankVector, 0x022392);
    // Before the snap of the first period: play clock 7, period clock 2:05.
    m68k_write8(ram::kGameState, 0x08);
    m68k_write16(ram::kPeriod, 1);
    m68k_write16(ram::kPlayClock, 7);
    m68k_write16(ram::kShownPlayClock, 0xFFFF);
    m68k_write16(ram::kGameClock, 125);
    m68k_write16(ram::kShownGameClock, 0xFFFF);
    m68k_write16(ram::kClockTileBase, kClockTile);
}

class FieldFrame : public ::testing::Test {
protected:
    void SetUp() override {
        scene_rom().install();
        tvxq77_install_game();
        tvxq_test::guest_reset();
        recomp_dispatch_set_table(s_dispatch_table, s_dispatch_table_rows);
        tvxq_test::use_console_picture();
        set_up_vdp();
        set_up_scene_ram();
    }
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_F(FieldFrame, SceneBuiltAndSentInOneBlankMatchesTheGoldenPicture) {
    const tvxq_test::GuestCallResult r = tvxq_test::GuestCall().run(0x0216F8, func_0216F8);
    ASSERT_TRUE(r.returned_to_slot());
    ASSERT_NE(m68k_read8(ram::kDisplayFlags) & 2, 0) << "the build did not ask for the sprite job";
    g_machine.bus.z80_ram[0x96] = 0x7D;  // the sound driver is ready for a block
    g_machine.bus.z80_ram[0x97] = 0x00;
    own_deliver_vint();
    EXPECT_EQ(m68k_read8(ram::kDisplayFlags) & 2, 0) << "the blank did not serve the sprite job";

    tvxq_test::expect_golden_png(tvxq_test::render_screen(), 320, 224,
                                 std::string(TVXQ_FRAME_BASELINES) + "/field_scene.png");
}

}  // namespace
