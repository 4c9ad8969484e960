// Opening and closing the top overlay: the zeroed h-scroll band, the job
// order asked of the next vertical blank, and the rebuild on closing: the
// background build and the scroll fill run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

constexpr uint16_t kAcross = 16;

// Starts each test from known scroll and banner values that differ from what the routines write,
// so an untouched word can be told from a written one.
class Refresh : public DisplayTest {
protected:
    void SetUp() override {
        // The background build is native: a one-cell backdrop and a field
        // row table within the build's limits.
        rom_ = tvxq_test::SyntheticRom();
        rom_.put32(0x168D4A, 0x10).put_words(0x168D56, {1, 0, 0x0001, 0x0001, 0x0001});
        for (uint32_t r = 0; r < 28; ++r) rom_.put_words(0x156C96 + 4 * r, {30, 10});
        install_rom();
        fresh();
    }
    // Split from SetUp so that a test with several cases can return to the same memory before each
    // of them; the ROM image stays as it is.
    void fresh() {
        tvxq_test::guest_reset();
        table_.install();
        poke16(ram::kTileBufferTile, 0x0200);  // tile_buffer's first tile; plane A at VRAM 0
        // 224 lines of two words, one for each plane. The values count up, so a word left alone
        // can be recognised by its index.
        for (uint32_t i = 0; i < 448; ++i)
            poke16(ram::kHscrollBuffer + 2 * i, static_cast<uint16_t>(0x100 + i));
        poke16(ram::kScrollFillPosition, 0x0123);
        poke16(ram::kBannerKind, 7);
    }
};

TEST_F(Refresh, OpeningZeroesTheBandAndPutsTheScrollJobFirst) {
    const GuestCallResult r =
        GuestCall().d(0, 0x99990000u | 10).d(1, 0x1111).a(0, 0x2222).run(0x022472, func_022472);
    for (uint32_t line = 0; line < 80; ++line)
        EXPECT_EQ(peek32(ram::kHscrollBuffer + 4 * line), 0u) << line;
    EXPECT_EQ(peek16(ram::kHscrollBuffer + 4 * 80), 0x100 + 160);
    EXPECT_EQ(peek16(ram::kOverlayRows), 10);
    // 0x45 is the 0x41 of a pending h-scroll transfer, as set up in the closing cases, with bit 2
    // added.
    EXPECT_EQ(peek8(ram::kDisplayFlags), 0x45);
    EXPECT_EQ(peek16(ram::kScrollFillPosition), 0x8000);
    EXPECT_EQ(peek16(ram::kBannerKind), 7);
    EXPECT_EQ(r.after.cpu.D[0], 0x99990000u | 10);
    EXPECT_EQ(r.after.cpu.D[1], 0x1111u);
    EXPECT_EQ(r.after.cpu.A[0], 0x2222u);
    EXPECT_TRUE(r.returned_to_slot());
}

// One closing call and the state it should leave; address and routine name the same entry point
// and must be changed together.
struct CloseCase {
    const char *name;
    uint32_t address;
    RecompRoutine routine;
    uint16_t rows;
    uint8_t state;  // $FFDC58 before
    bool rebuilt;
    uint16_t fill_position, background_rows, banner_kind;
    uint8_t state_after;
};

// A rebuild stores the open rows less one as background rows: ten give 9, three give 2. Through
// 0x022472 the banner kind is cleared even with nothing open, while 0x0224B0 leaves it at 7.
// 0x0228CA acts only when bit 0 of the state is set, and clears that bit.
TEST_F(Refresh, ClosingRebuildsUnlessNothingWasOpenOrBetweenPlays) {
    const std::vector<CloseCase> cases = {
        {"nothing open", 0x022472, func_022472, 0, 0x00, false, 0x0123, 0, 0, 0x00},
        {"ten rows", 0x022472, func_022472, 10, 0x00, true, kAcross, 9, 0, 0x00},
        {"between plays", 0x022472, func_022472, 10, 0x04, false, 0x8000, 0, 0, 0x04},
        {"close alone keeps the banner kind", 0x0224B0, func_0224B0, 3, 0x00, true, kAcross, 2, 7,
         0x00},
        {"asked for by an overlay screen", 0x0228CA, func_0228CA, 10, 0x01, true, kAcross, 9, 0,
         0x00},
        {"not asked for", 0x0228CA, func_0228CA, 10, 0x04, false, 0x0123, 0, 7, 0x04},
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        poke16(ram::kOverlayRows, c.rows);
        poke8(ram::kGameState, c.state);
        poke8(ram::kDisplayFlags, 0x41);  // an h-scroll transfer still pending
        poke16(ram::kAcrossScroll, kAcross);
        // The low word of D0 is 0, which asks 0x022472 for no rows and so for closing.
        const GuestCallResult r = GuestCall()
                                      .d(0, 0x55550000)
                                      .d(1, 0x1111)
                                      .d(2, 0x2222)
                                      .d(3, 0x3333)
                                      .a(0, 0xA0)
                                      .a(1, 0xA1)
                                      .a(2, 0xA2)
                                      .run(c.address, c.routine);
        EXPECT_EQ(vram16(2 * 32), c.rebuilt ? 0x0200 : 0) << "plane A row 0, first edge cell";
        EXPECT_EQ(peek16(ram::kScrollFillPosition), c.fill_position);
        EXPECT_EQ(peek16(ram::kBackgroundRows), c.background_rows);
        EXPECT_EQ(peek16(ram::kBannerKind), c.banner_kind);
        EXPECT_EQ(peek8(ram::kGameState), c.state_after);
        // The overlay rows drop to 0 even where no rebuild follows, as between plays; only a call
        // to 0x0228CA without its request bit leaves them standing.
        const bool asked = c.address != 0x0228CA || (c.state & 1);
        EXPECT_EQ(peek16(ram::kOverlayRows), asked ? 0 : c.rows);
        if (c.rebuilt) {
            // The pending transfer was dropped so that the fill ran at once.
            EXPECT_EQ(peek32(ram::kHscrollBuffer + 4 * 223), 0xFE90FE90u)
                << "-(16 + 352) on both planes";
            // The pending mark is set again once the fill has run.
            EXPECT_EQ(peek8(ram::kDisplayFlags), 0x41);
        }
        // D0 is left out: its value after closing is not part of what is checked.
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        for (int i = 0; i <= 2; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

}  // namespace
}  // namespace game_display
