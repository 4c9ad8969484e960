// The frame-and-preload, box, coloured-picture and slot-reset screens run
// whole, with the display refresh noting the overlay height it is asked
// for, and the text interpreter and the rules' state step as stand-ins in
// the floor.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "tests/game/display/scene_fixture.h"
#include "tests/game/display/screen_routines.h"
#include "tests/support/asm68k.h"

namespace game_display_b {
namespace {

constexpr uint16_t kOverlayBase = 0x0400;
constexpr uint16_t kPictureBase = 0x0500;

class Screens : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        tvxq_test::Asm68k(0x01480E, "ADDA.W (A1),A1\nRTS").put(rom_);
        tvxq_test::Asm68k(0x01BBCE, "RTS").put(rom_);
        for (uint32_t text : {0x022792u, 0x02281Eu, 0x022842u}) rom_.put16(text, 8);
        rom_.put_words(0x02288A, {6, 0x4142, 0x0000});
        // Frame picture: a 1 x 2 map, three tiles.
        rom_.put32(0x0AACCC, 0x40).put_words(0x0AAD08, {1, 2, 5, 5}).put16(0x0AACD0, 3);
        // Preload set: palette line 1 of $0300 + c, no tiles.
        rom_.put32(0x1438AA, 0x20).put16(0x1438B2, 0);
        for (int c = 0; c < 16; ++c)
            rom_.put16(0x1438EA + 2 * c, static_cast<uint16_t>(0x0300 + c));
        // Coloured picture: palette line 1 of $0400 + c, a 1 x 1 map, no tiles.
        rom_.put32(0x144884, 0x20).put32(0x144888, 0x80).put16(0x14488C, 0);
        for (int c = 0; c < 16; ++c)
            rom_.put16(0x1448C4 + 2 * c, static_cast<uint16_t>(0x0400 + c));
        // The map offset $80 counts from the picture's start: $144884 + $80 = $144904. Two size
        // words come first, then the single cell.
        rom_.put_words(0x144904, {1, 1, 1});
        // Slot-reset picture: a 1 x 1 map, four tiles.
        rom_.put32(0x0A9284, 0x40).put_words(0x0A92C0, {1, 1, 2}).put16(0x0A9288, 4);
        install();
        // The recorder takes the place of the display refresh, which leaves its registers at the
        // call readable afterwards.
        add_screen_routines(table_).add(0x022472, recorded<0x022472>);
        table_.install();
        stub_calls().clear();
        // VDP register 15 gets an auto-increment of 2. Register 1 gets $64: display and vertical
        // interrupt on, DMA off.
        m68k_write16(0xC00004, 0x8F02);
        m68k_write16(0xC00004, 0x8164);
    }
    static GuestCall screen() {
        GuestCall c = GuestCall()
                          .ram16(ram::kOverlayTileBase, kOverlayBase)
                          .ram16(ram::kPictureTileBase, kPictureBase)
                          .ram16(ram::kPlaneABase, 0xC000)
                          .ram16(ram::kPlaneAShift, 6)
                          .ram16(ram::kPlaneHeight, 32)
                          .ram16(ram::kBannerText, 4)
                          .ram16(ram::kBannerText + 2, 0x4100);
        // All 64 colours start as $0EEE, a value no test palette contains, so an overwritten entry
        // shows.
        for (int i = 0; i < 64; ++i) c.ram16(ram::kPaletteBuffer + 2 * i, 0x0EEE);
        return c;
    }
    // Takes the low word of D0 from the first recorded call. With no call it gives $FFFF, which
    // matches none of the expected heights.
    uint16_t overlay_height() const {
        return stub_calls().empty() ? 0xFFFF : static_cast<uint16_t>(stub_calls()[0].cpu.D[0]);
    }
};

TEST_F(Screens, FrameAndPreloadDimsColourNineForSelectorTwo) {
    for (uint16_t selector : {uint16_t(2), uint16_t(0), uint16_t(3)}) {
        SCOPED_TRACE(selector);
        // Without this, overlay_height() would still read the call of the first selector.
        stub_calls().clear();
        GuestCallResult r =
            screen().ram16(ram::kFieldCondition, selector).run(0x022784, func_022784);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(overlay_height(), 2);
        EXPECT_EQ(rd16(r.after.ram, ram::kNextFreeTile), kOverlayBase + 3)
            << "behind the frame's tiles";
        EXPECT_NE(rd8(r.after.ram, ram::kGameState) & 0x80, 0);
        for (int c = 0; c < 16; ++c) {
            // For selector 2, colour 9 turns from $0309 into $0111. Selectors 0 and 3 must leave
            // the whole line as the preload set has it.
            const uint16_t want = c == 9 && selector == 2 ? 0x0111 : 0x0300 + c;
            EXPECT_EQ(rd16(r.after.ram, ram::kPaletteLine1 + 2 * c), want) << c;
        }
    }
}

// The cursor row starts at 3, so the final 0 proves that the routine wrote it.
TEST_F(Screens, BoxScreenOpensBannerParameterRows) {
    GuestCallResult r = screen()
                            .ram16(ram::kBannerParameter, 5)
                            .ram16(ram::kCursorRow, 3)
                            .run(0x0227F6, func_0227F6);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(overlay_height(), 5);
    EXPECT_EQ(rd16(r.after.ram, ram::kFrameTileBase), kOverlayBase);
    EXPECT_EQ(rd16(r.after.ram, ram::kCursorRow), 0) << "the banner text from row 0";
}

TEST_F(Screens, ColouredPictureReplacesOnlyPaletteLineOne) {
    GuestCallResult r = screen().run(0x02283E, func_02283E);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(overlay_height(), 1);
    for (int c = 0; c < 64; ++c) {
        const uint16_t want = c >= 16 && c < 32 ? 0x0400 + (c - 16) : 0x0EEE;
        EXPECT_EQ(rd16(r.after.ram, ram::kPaletteBuffer + 2 * c), want) << c;
    }
}

TEST_F(Screens, SlotResetRestartsTheSlotCacheBehindThePicture) {
    GuestCall c = screen();
    // Tags 100 to 115 are all non-zero, so each cleared tag shows. The use counts of 7 must
    // survive the reset.
    for (int i = 0; i < 16; ++i)
        c.ram16(ram::kSlotTags + 2 * i, static_cast<uint16_t>(100 + i))
            .ram8(ram::kSlotUseCounts + i, 7);
    GuestCallResult r = c.run(0x022880, func_022880);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(overlay_height(), 1);
    // The picture's four tiles come first: $0500 + 4 = $0504.
    EXPECT_EQ(rd16(r.after.ram, ram::kSlotTileBase), kPictureBase + 4);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rd16(r.after.ram, ram::kSlotTags + 2 * i), 0) << i;
        EXPECT_EQ(rd8(r.after.ram, ram::kSlotUseCounts + i), 7) << i;
    }
    EXPECT_NE(rd8(r.after.ram, ram::kGameState) & 0x01, 0);
}

}  // namespace
}  // namespace game_display_b
