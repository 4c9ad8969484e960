// The picture screen run whole: the state step first, the frame's and the
// chosen picture's tiles one behind the other, an overlay as high as the
// frame, and the picture drawn last with the tile number and resource the
// first piece kept on the stack. The text interpreter and the state step
// are stand-ins in the floor.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/machine.h"
#include "tests/game/display/scene_fixture.h"
#include "tests/support/asm68k.h"

namespace game_display_b {
namespace {

constexpr uint16_t kBase = 0x0400;

uint16_t vram16(uint32_t a) {
    return static_cast<uint16_t>(g_machine.vdp.vram[a & 0xFFFF] << 8 |
                                 g_machine.vdp.vram[(a + 1) & 0xFFFF]);
}

class Picture : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        tvxq_test::Asm68k(0x01480E, "ADDA.W (A1),A1\nRTS").put(rom_);
        tvxq_test::Asm68k(0x01BBCE, "RTS").put(rom_);
        for (uint32_t text : {0x0226F8u, 0x022740u, 0x02275Cu}) rom_.put16(text, 8);
        rom_.put_words(0x02272C, {0, 0, 0, 0, 2, 0, 1, 1});
        // The frame: a 1 x 3 map of cell 5 and two tiles.
        rom_.put32(0x0AACCC, 0x40).put_words(0x0AAD08, {1, 3, 5, 5, 5}).put16(0x0AACD0, 2);
        // Picture 1 of the table: palette line 1 of colours $0200 + c, a 1 x 1 map of cell 1.
        rom_.put32(0x01BD70 + 4, 0x0B0000);
        rom_.put32(0x0B0000, 0x20).put32(0x0B0004, 0x80).put16(0x0B0008, 0);
        for (int c = 0; c < 16; ++c)
            rom_.put16(0x0B0040 + 2 * c, static_cast<uint16_t>(0x0200 + c));
        rom_.put_words(0x0B0080, {1, 1, 1});
        install();
        table_.add(0x0226C4, func_0226C4)
            .add(0x022700, func_022700)
            .add(0x02273C, func_02273C)
            .add(0x022748, func_022748)
            .add(0x022764, func_022764)
            .add(0x022472, recorded<0x022472>);
        table_.install();
        stub_calls().clear();
        m68k_write16(0xC00004, 0x8F02);
        m68k_write16(0xC00004, 0x8164);
    }
};

TEST_F(Picture, FrameThenPictureWithItsTilesBehindTheFrames) {
    GuestCallResult r = GuestCall()
                            .ram16(ram::kOverlayTileBase, kBase)
                            .ram16(ram::kPictureSelector, 4)
                            .ram16(ram::kSequenceTarget, 0x1234)
                            .ram16(ram::kBannerText, 4)
                            .ram16(ram::kBannerText + 2, 0x4100)
                            .ram16(ram::kPlaneABase, 0xC000)
                            .ram16(ram::kPlaneAShift, 6)
                            .ram16(ram::kPlaneHeight, 32)
                            .ram16(ram::kCursorColumn, 0)
                            .ram16(ram::kCursorRow, 0)
                            .run(0x0226C4, func_0226C4);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.A[7], r.slot) << "the two kept longs are taken off";
    ASSERT_EQ(stub_calls().size(), 1u);
    EXPECT_EQ(stub_calls()[0].address, 0x022472u);
    EXPECT_EQ(stub_calls()[0].cpu.D[0] & 0xFFFF, 3u) << "the frame's height";
    EXPECT_EQ(rd16(r.after.ram, ram::kSequenceTarget), 0);
    EXPECT_EQ(vram16(0xC000), 5 + kBase) << "frame at row 0";
    EXPECT_EQ(vram16(0xC080), 1 + kBase + 2) << "picture at row 1, behind the frame's two tiles";
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1), 0x0200);
    EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1 + 30), 0x020F);
}

}  // namespace
}  // namespace game_display_b
