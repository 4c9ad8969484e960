// The menu's screen build with its tile bases and picture blocks, and the
// redraw's choice of what each side's panel shows and when it is drawn.
#include <algorithm>

#include "game/ram_map.h"
#include "tests/game/setup_menu/setup_fixture.h"

namespace game_setup {
namespace {

class Screen : public SetupTest {};

TEST_F(Screen, BuildLoadsEverythingOneAfterAnother) {
    poke16(ram::kMenuPanel1Value, 3);
    poke16(ram::kMenuPanel2Value, 5);
    ASSERT_TRUE(run(0x01592A));
    EXPECT_TRUE(last_.returned_to_slot());
    EXPECT_NE(peek8(ram::kDisplayFlags) & 0x10, 0);
    EXPECT_EQ(peek16(ram::kMenuPanel1Value), 0xFFFF);
    EXPECT_EQ(peek16(ram::kMenuPanel2Value), 0xFFFF);
    // Fonts and frame tiles from tile 28: 96, 64 and 9 tiles.
    EXPECT_EQ(peek16(ram::kTextTileBase), 28);
    EXPECT_EQ(peek16(ram::kTallTextTileBase), 28 + 96);
    EXPECT_EQ(peek16(ram::kFrameTileBase), 28 + 96 + 64);
    EXPECT_EQ(peek16(ram::kNumberTileBase), 28 + 96 + 64 + 9);
    // The bar's 12 tiles, the background's 100, the band's 30, then two
    // blocks of 64 for the team pictures.
    EXPECT_EQ(peek16(ram::kPictureTileBase), 197 + 12);
    EXPECT_EQ(peek16(ram::kMenuPanel1Tiles), 209 + 100 + 30);
    EXPECT_EQ(peek16(ram::kMenuPanel2Tiles), 339 + 64);
    EXPECT_EQ(peek16(ram::kOverlayTileBase), 339 + 128);
    EXPECT_EQ(static_cast<uint16_t>(g_cpu.D[4]), 339 + 128);
    const auto &w = log().windows;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].map, 0x1A5EFAu + 0x20);
    EXPECT_EQ(w[0].d5, 0);
    EXPECT_EQ(w[0].d2, 20);
    EXPECT_EQ(w[1].map, 0x1973B8u + 0x100);
    EXPECT_EQ(w[1].palette, 0x1973B8u + 0x40);
    EXPECT_EQ(w[1].d5, 3);  // palette lines 0 and 1 only
    EXPECT_EQ(w[1].d2, 40);
    EXPECT_EQ(w[1].d3, 28);
    EXPECT_EQ(w[2].map, 0x1937BCu + 0x20);
    EXPECT_EQ(w[2].d1, 20);
    EXPECT_EQ(w[2].d3, 4);
    EXPECT_EQ(w[2].d2, 40);
    ASSERT_EQ(log().fills.size(), 1u);
    EXPECT_EQ(log().fills[0].cells, 40);
    EXPECT_EQ(log().fills[0].rows, 28);
    // An empty sprite list closes the build.
    const std::vector<uint32_t> c = calls();
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[c.size() - 2], 0x021784u);
    EXPECT_EQ(c[c.size() - 1], 0x021750u);
    EXPECT_EQ(printed(), (std::vector<uint32_t>{0x0159B4, 0x0159E8, 0x015A16, 0x015A36}));
}

// What each side shows by mode; 1000 and 1001 are the fixed pictures.
struct Shows {
    uint16_t mode;
    uint8_t class_byte;
    uint16_t first, second;
};

class Redraw : public Screen, public ::testing::WithParamInterface<Shows> {
protected:
    bool redraw() {
        poke32(ram::kMenuStack, kSlot);
        script().round = {{1, 2, false}};
        return run(0x014FE4, GuestCall().d(7, 6).d(3, 6).d(5, 0x55).a(4, 0x444));
    }
};

TEST_P(Redraw, EachSideShowsItsValueAndIsDrawnOnlyWhenItChanges) {
    const Shows &s = GetParam();
    teams_[3].picture = 11;
    class_byte_[11] = s.class_byte;
    install();
    season_data(true);
    poke16(ram::kCurrentRound, 22);
    poke16(ram::kSetupMode, s.mode);
    poke16(ram::kMenuPanel1Value, 0xFFFF);
    poke16(ram::kMenuPanel2Value, 0xFFFF);
    ASSERT_TRUE(redraw());
    EXPECT_EQ(peek16(ram::kMenuPanel1Value), s.first);
    EXPECT_EQ(peek16(ram::kMenuPanel2Value), s.second);
    EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 100);
    EXPECT_EQ(g_cpu.D[5], 0x55u);
    EXPECT_EQ(g_cpu.A[4], 0x444u);
    EXPECT_EQ(static_cast<uint16_t>(g_cpu.D[7]), 6);
    // The same values again: the lines are drawn, neither panel.
    forget();
    poke16(ram::kPaletteFadeCounter, 0);
    ASSERT_TRUE(redraw());
    EXPECT_TRUE(log().loads.empty());
    EXPECT_EQ(tvxq_test::stand_ins().count(0x01CAF2), 1);
    EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 100);
}

INSTANTIATE_TEST_SUITE_P(Table, Redraw,
                         ::testing::Values(Shows{0, 5, 3, 5}, Shows{2, 5, 1001, 1000},
                                           Shows{3, 2, 3, 1000}, Shows{3, 3, 3, 1001},
                                           Shows{4, 9, 3, 1001}, Shows{5, 0, 3, 1000}));

}  // namespace
}  // namespace game_setup
