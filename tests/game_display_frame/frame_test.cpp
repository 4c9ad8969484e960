// One frame of a match, end to end: the field scene build fills the sprite
// list and the upload list, the vertical blank reached through the runtime's
// delivery transfers both, and the VDP picture the video layer renders is
// compared with field_scene.png. TVXQ_REBASELINE=1 rewrites the picture
// instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/dispatch_state.h"
#include "runtime/guest_access.h"
#include "runtime/machine.h"
#include "runtime/scheduler.h"
#include "tests/support/asm68k.h"
#include "tests/support/golden_screen.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "video/framebuffer.h"
#include "video/gvdp_render.h"
#include "video/line_sinks.h"

namespace {

constexpr uint16_t kVramSprites = 0xF800;

// The sprite layer of the unbuilt subsystem the build calls first runs in
// the floor: here a routine of the cartridge that appends the scene's
// sprites at A6 (count in D6) and queues the uploads of their tiles at A5.
constexpr uint32_t kFloorLayer = 0x010A98;
constexpr uint32_t kTileArt = 0x0A0000;  // ROM tiles the uploads send
constexpr uint16_t kVramArt = 0x0020;    // from tile 1 on

// 8 x 8 patterns, one hex digit a pixel: a ball, a player's shirt and
// shorts, a flag.
constexpr uint32_t kPatterns[][8] = {
    {0x00111100, 0x01222210, 0x12233221, 0x12333321, 0x12333321, 0x12233221, 0x01222210,
     0x00111100},
    {0x00444400, 0x04555540, 0x45555554, 0x45555554, 0x45566554, 0x45566554, 0x45555554,
     0x04444440},
    {0x07777770, 0x07777770, 0x07700770, 0x07700770, 0x08800880, 0x08800880, 0x08800880,
     0x09900990},
    {0xAAAAAAAA, 0xABBBBBBA, 0xABBCCBBA, 0xABCCCCBA, 0xABCCCCBA, 0xABBCCBBA, 0xABBBBBBA,
     0xAAAAAAAA},
};

struct Sprite {
    uint16_t y, x;
    uint8_t size;
    uint16_t name;
};
// Screen positions plus 128; size bits 3-2 width, 1-0 height (cells - 1).
// A player is a shirt cell over a shorts cell (size 1: one wide, two high,
// tiles 2 and 3).
constexpr Sprite kSprites[] = {
    {128 + 100, 128 + 152, 0x00, 0x0001},  // the ball
    {128 + 60, 128 + 40, 0x01, 0x0002},    // home players, palette 0
    {128 + 120, 128 + 96, 0x01, 0x0002},
    {128 + 150, 128 + 200, 0x01, 0x2002},  // away players, palette 1
    {128 + 80, 128 + 260, 0x01, 0x2802},   // mirrored
    {128 + 16, 128 + 16, 0x00, 0x4004},    // corner flags, palette 2
    {128 + 192, 128 + 288, 0x00, 0x4004},
};

uint16_t colour(int r, int g, int b) { return static_cast<uint16_t>(b << 9 | g << 5 | r << 1); }

tvxq_test::SyntheticRom scene_rom() {
    tvxq_test::SyntheticRom rom;
    tvxq_test::Asm68k(0x01B672, "RTS").put(rom);  // the state display falls back here
    rom.put16(0x0A86C2, 0x7FFF);                  // no scenery in view
    uint32_t at = kTileArt;
    for (const auto &pattern : kPatterns)
        for (uint32_t row : pattern) {
            rom.put32(at, row);
            at += 4;
        }
    std::string listing;
    for (const Sprite &s : kSprites) {
        listing += "MOVE.W #" + std::to_string(s.y) + ",(A6)+\n" +     //
                   "MOVE.B #" + std::to_string(s.size) + ",(A6)+\n" +  //
                   "MOVE.B D6,(A6)+\n" +                               //
                   "ADDQ.W #1,D6\n" +                                  //
                   "MOVE.W #" + std::to_string(s.name) + ",(A6)+\n" +  //
                   "MOVE.W #" + std::to_string(s.x) + ",(A6)+\n";
    }
    // One upload for all the tiles: source, words, VRAM destination.
    listing += R"(
            MOVE.L  #art,(A5)+
            MOVE.W  #words,(A5)+
            MOVE.W  #destination,(A5)+
            RTS
    )";
    tvxq_test::Asm68k(
        kFloorLayer, listing,
        {{"art", kTileArt}, {"words", sizeof kPatterns / 2}, {"destination", kVramArt}})
        .put(rom);
    return rom;
}

void vdp_command(uint16_t word) { m68k_write16(0xC00004, word); }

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
}

class FieldFrame : public ::testing::Test {
protected:
    void SetUp() override {
        scene_rom().install();
        tvxq77_install_game();
        tvxq_test::guest_reset();
        recomp_dispatch_set_table(s_dispatch_table, s_dispatch_table_rows);
        gvdp_set_widescreen(0, 0, 0, 0);
        gvdp_set_unlimited_sprites(0);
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
