// The front-end screen set-up: the four tile sets back to back from tile 1,
// the plane scroll, the field picture with its colours, the four fixed
// pictures and the script channels pointed at the last two.
#include <gtest/gtest.h>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

class Screen : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        put_front_end_screen(rom_);
        install();
    }
};

TEST_F(Screen, TileSetsPicturesAndScripts) {
    GuestCallResult r = GuestCall()
                            .ram16(ram::kFrameCounter, 0x1234)
                            .ram16(ram::kTeamNumberSide1, 1)
                            .ram16(ram::kScriptMode, 1)
                            .ram8(ram::kDisplayFlags, 0x10)
                            .run(0x0237E2, func_0237E2);
    ASSERT_TRUE(r.returned_to_slot());
    const auto &ram = r.after.ram;
    EXPECT_EQ(rd16(ram, ram::kWindPanelTileBase), 1) << "panel tiles from tile 1";
    EXPECT_EQ(rd16(ram, ram::kFrameTileBase), 4);
    EXPECT_EQ(rd16(ram, ram::kTextTileBase), 6);
    EXPECT_EQ(rd16(ram, ram::kSecondFontTileBase), 10) << "the font's tile count apart";
    EXPECT_EQ(rd16(ram, ram::kScript2TileBase), 18) << "the frame sheet's first tile";
    EXPECT_EQ(rd16(ram, ram::kScript1TileBase), 21) << "the last picture's first tile";
    EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, 25u);
    EXPECT_EQ(rd32(ram, ram::kScript1Pointer), 0x0239B8u);
    EXPECT_EQ(rd32(ram, ram::kScript2Pointer), 0x0239B8u);
    EXPECT_EQ(rd16(ram, ram::kScript1Timer), 0x1234);
    EXPECT_EQ(rd16(ram, ram::kScript2Timer), 0x1234);
    EXPECT_EQ(rd16(ram, ram::kScriptMode), 0) << "script_mode is idle on return";
    EXPECT_EQ(rd16(ram, ram::kPaletteFadeCounter), 0x18);
    EXPECT_EQ(rd8(ram, ram::kDisplayFlags) & 0x10, 0);
    EXPECT_EQ(rd16(ram, ram::palette_colour(7)), 0x0642) << "colour 7 of line 0 from the team";
    EXPECT_EQ(rd16(ram, ram::kPaletteBuffer + 2), 0x0001) << "the field picture's own colours";
    EXPECT_EQ(rd16(ram, ram::kPaletteBuffer + 32 * 3 + 30), 0x030F) << "all four lines";
    EXPECT_EQ(vram16(r.after.vram, 0xFC00), 0x0000) << "plane A";
    EXPECT_EQ(vram16(r.after.vram, 0xFC02), 0xFEC0) << "plane B at -320";
    for (uint32_t b = 0; b < 32; ++b) EXPECT_EQ(r.after.vram[b], 0) << "tile 0 stays blank";
    EXPECT_NE(r.after.vram[32], 0) << "tile 1 loaded";
    // The last picture is 9 rows deep whatever its map says; the frame
    // sheet's 14 rows show below it.
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * 64 * 8), 0x0500 + 7 * 8 + 21);
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * 64 * 9), 0x0300 + 7 * 9 + 18);
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (64 * 13 + 6)), 0x0300 + 7 * 13 + 6 + 18);
    EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * 64 * 14), 0x07FF) << "14 rows, then the fill";
}

}  // namespace
}  // namespace frontend_test
