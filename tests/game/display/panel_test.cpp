// The framed-panel screen run whole: its pieces follow one another through
// the inline-argument calls of the game's library with D4 passed on, and the
// screen ends in the display refresh with 10 overlay rows. The text
// interpreter is a stand-in in the floor (ADDA.W (A1),A1; RTS).
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "tests/game/display/scene_fixture.h"
#include "tests/game/display/screen_routines.h"
#include "tests/support/asm68k.h"

namespace game_display_b {
namespace {

class Panel : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        tvxq_test::Asm68k(0x01480E, "ADDA.W (A1),A1\nRTS").put(rom_);
        for (uint32_t text : {0x0225F4u, 0x022608u, 0x02261Cu, 0x022648u}) rom_.put16(text, 8);
        for (uint32_t copy : {0x022686u, 0x02269Au, 0x0226AEu}) {
            rom_.put_words(copy, {0, 0, 0, 0, 2, 0, 1, 1});
        }
        // The picture: palette lines at +$20, a 2 x 1 map at +$60, no tiles.
        rom_.put32(0x0AB9D6, 0x20).put32(0x0AB9DA, 0x60).put16(0x0AB9DE, 0);
        for (int c = 0; c < 16; ++c)
            rom_.put16(0x0AB9F6 + 32 + 2 * c, static_cast<uint16_t>(0x0100 + c));
        rom_.put_words(0x0ABA36, {2, 1, 0x0001, 0x0002});
        install();
        add_panel_routines(table_).add(0x022472, recorded<0x022472>);
        table_.install();
        stub_calls().clear();
        m68k_write16(0xC00004, 0x8F02);
    }
};

TEST_F(Panel, PiecesRunInOrderAndOpenTenOverlayRows) {
    GuestCallResult r = GuestCall()
                            .ram16(ram::kOverlayTileBase, 0x0400)
                            .ram16(ram::kSequenceTarget, 0x1234)
                            .ram16(ram::kPaletteLine2 + 22, 0x0AAA)
                            .ram16(ram::kPaletteLine2 + 28, 0x0BBB)
                            .ram16(ram::kBannerText, 4)
                            .ram16(ram::kBannerText + 2, 0x4100)
                            .ram16(ram::kPlaneABase, 0xC000)
                            .ram16(ram::kPlaneAShift, 6)
                            .ram16(ram::kPlaneHeight, 32)
                            .run(0x0225D4, func_0225D4);
    ASSERT_EQ(stub_calls().size(), 1u) << "the screen ends in the display refresh";
    EXPECT_EQ(stub_calls()[0].address, 0x022472u);
    EXPECT_EQ(stub_calls()[0].cpu.D[0], 10u);
    EXPECT_EQ(stub_calls()[0].cpu.D[4] & 0xFFFF, 0x0400u) << "no tiles loaded: D4 stays";
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameTileBase), 0x0400);
    EXPECT_EQ(rd16(r.after.ram, ram::kNextFreeTile), 0x0400);
    EXPECT_EQ(rd16(r.after.ram, ram::kSequenceTarget), 0);
    // The picture's line 1, then colours 17 and 18 from 43 and 46.
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1), 0x0100);
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1 + 2), 0x0AAA);
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1 + 4), 0x0BBB);
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1 + 6), 0x0103);
}

}  // namespace
}  // namespace game_display_b
