// The front-end screen set-up: the four tile sets back to back from tile 1,
// the plane scroll, the field picture with its colours, the four fixed
// pictures and the script channels pointed at the last two.
#include <gtest/gtest.h>

#include "game/routines.h"
#include "runtime/guest_access.h"
#include "tests/game_frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

class Screen : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        rom_.put_words(0x0237E8, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
        tiles(0x17CCA4, 3);
        tiles(0x0A8D10, 2);
        tiles(0x146E88, 4);
        rom_.put16(0x0238AC, 8).put_bytes(0x0238AE, {0xFF, 0, 0, 0, 0, 0});
        for (uint32_t block : {0x02388Au, 0x0238D8u, 0x023904u, 0x023938u, 0x023978u})
            put_blank_text(rom_, block);
        put_picture(rom_, 0x18B0E8, 4, 4, 1, 0x0040);
        put_picture(rom_, 0x0C8FCE, 7, 5, 1, 0x0100);
        put_picture(rom_, 0x0CD83C, 7, 5, 2, 0x0200);
        put_picture(rom_, 0x0CD9D8, 7, 20, 3, 0x0300);
        put_picture(rom_, 0x0D421E, 7, 12, 4, 0x0500);
        // Team 1's colour: index 2 of the word table, $0123 doubled, nibbles swapped.
        rom_.put32(0x0024D8 + 4, 0x180000).put16(0x180008, 2).put16(0x022358 + 4, 0x0123);
        install();
    }
    void tiles(uint32_t at, uint16_t n) {
        rom_.put16(at, n);
        for (uint32_t b = 0; b < 32u * n; ++b) rom_.put8(at + 2 + b, 0x11);
    }
};

TEST_F(Screen, TileSetsPicturesAndScripts) {
    GuestCallResult r = GuestCall()
                            .ram16(0xFFB016, 0x1234)
                            .ram16(0xFFE72C, 1)
                            .ram16(0xFFB054, 1)
                            .ram8(0xFFDC5C, 0x10)
                            .run(0x0237E2, func_0237E2);
    ASSERT_TRUE(r.returned_to_slot());
    const auto &ram = r.after.ram;
    EXPECT_EQ(rd16(ram, 0xFFB03E), 1) << "panel tiles from tile 1";
    EXPECT_EQ(rd16(ram, 0xFFB04E), 4);
    EXPECT_EQ(rd16(ram, 0xFFB046), 6);
    EXPECT_EQ(rd16(ram, 0xFFB048), 10) << "the font's tile count apart";
    EXPECT_EQ(rd16(ram, 0xFFB05E), 18) << "the frame sheet's first tile";
    EXPECT_EQ(rd16(ram, 0xFFB056), 21) << "the last picture's first tile";
    EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, 25u);
    EXPECT_EQ(rd32(ram, 0xFFB058), 0x0239B8u);
    EXPECT_EQ(rd32(ram, 0xFFB060), 0x0239B8u);
    EXPECT_EQ(rd16(ram, 0xFFB05C), 0x1234);
    EXPECT_EQ(rd16(ram, 0xFFB064), 0x1234);
    EXPECT_EQ(rd16(ram, 0xFFB054), 0) << "script_mode is idle on return";
    EXPECT_EQ(rd16(ram, 0xFFD92A), 0x18);
    EXPECT_EQ(rd8(ram, 0xFFDC5C) & 0x10, 0);
    EXPECT_EQ(rd16(ram, 0xFFD93A), 0x0642) << "colour 7 of line 0 from the team";
    EXPECT_EQ(rd16(ram, 0xFFD92C + 2), 0x0001) << "the field picture's own colours";
    EXPECT_EQ(rd16(ram, 0xFFD92C + 32 * 3 + 30), 0x030F) << "all four lines";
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
