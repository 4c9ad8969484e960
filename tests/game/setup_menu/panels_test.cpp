// The two team panels: the cleared area and frame, the picture with its
// palette line, the centred name strip with each panel's bound, the number
// line, the two fixed pictures and the negative value.
#include <algorithm>

#include "game/ram_map.h"
#include "tests/game/setup_menu/setup_fixture.h"

namespace game_setup {
namespace {

struct Side {
    uint32_t entry;
    uint32_t value_word, tiles_word;
    uint16_t frame_column;
    uint32_t palette_back;
    uint16_t mask;
    uint32_t number_text, one_text;  // before the number; in place of it for 1
};
constexpr Side kFirst{0x01506E, ram::kMenuPanel1Value, ram::kMenuPanel1Tiles, 29, 64, 4, 0x0151BE,
                      0x0151D4};
constexpr Side kSecond{0x0151EE, ram::kMenuPanel2Value, ram::kMenuPanel2Tiles, 5, 96, 8, 0x015364,
                       0x01537A};

class Panels : public SetupTest {
protected:
    void draw(const Side &side, uint16_t value) {
        poke16(ram::kMenuPanel1Tiles, 400);
        poke16(ram::kMenuPanel2Tiles, 464);
        poke16(ram::kPictureTileBase, 300);
        ASSERT_TRUE(run(side.entry, GuestCall().d(0, value).d(6, 0x66).d(7, 0x77)));
        EXPECT_TRUE(last_.returned_to_slot());
        EXPECT_EQ(g_cpu.A[7], kSlot);
        EXPECT_EQ(g_cpu.D[6], 0x66u);
        EXPECT_EQ(g_cpu.D[7], 0x77u);
        EXPECT_EQ(peek16(side.value_word), value);
    }
    bool was_printed(uint32_t record) const {
        const auto v = printed();
        return std::find(v.begin(), v.end(), record) != v.end();
    }
};

struct Case {
    uint16_t value;
    uint16_t picture;  // expected picture number
    uint16_t number;   // the team's number word (none for the fixed pictures)
};

class PanelValues : public Panels, public ::testing::WithParamInterface<std::tuple<bool, Case>> {};

TEST_P(PanelValues, FramePictureNameAndNumber) {
    const bool second = std::get<0>(GetParam());
    const Case &c = std::get<1>(GetParam());
    const Side &side = second ? kSecond : kFirst;
    for (uint32_t t = 0; t < 80; ++t) teams_[t] = {c.number, static_cast<uint16_t>(t % 20), 8};
    install();
    draw(side, c.value);
    // Cleared 13 x 9 area, then the frame window of the background.
    ASSERT_EQ(log().fills.size(), 1u);
    EXPECT_EQ(log().fills[0].cells, 13);
    EXPECT_EQ(log().fills[0].rows, 9);
    EXPECT_EQ(log().fills[0].tile, 0x07FF);
    const auto &w = log().windows;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].map, 0x1973B8u + 0x100);
    EXPECT_EQ(w[0].d0, side.frame_column);
    EXPECT_EQ(w[0].d1, 5);
    EXPECT_EQ(w[0].d4, 300);
    EXPECT_EQ(w[0].d5, 0);
    EXPECT_EQ(w[0].descriptor, 0x000074u);
    // The picture's tiles at the side's block, then its 6 x 6 window.
    const uint32_t r = kPictures + 0x100u * c.picture;
    ASSERT_EQ(log().loads.size(), 1u);
    EXPECT_EQ(log().loads[0].descriptor, r + 8);
    EXPECT_EQ(log().loads[0].tile, peek16(side.tiles_word));
    EXPECT_EQ(w[1].map, r + 0x80);
    EXPECT_EQ(w[1].palette, r + 0x40 - side.palette_back);
    EXPECT_EQ(w[1].d5, side.mask);
    EXPECT_EQ(w[1].d2, 6);
    EXPECT_EQ(w[1].d3, 6);
    EXPECT_EQ(w[1].d4, peek16(side.tiles_word));
    // The name strip: rows 6 and 7 over the map's width.
    EXPECT_EQ(w[2].map, r + 0x80);
    EXPECT_EQ(w[2].d1, 6);
    EXPECT_EQ(w[2].d3, 2);
    EXPECT_EQ(w[2].d2, 8);
    EXPECT_EQ(w[2].d5, 0);
    // The number line.
    EXPECT_EQ(was_printed(side.number_text), c.number != 0);
    EXPECT_EQ(was_printed(side.one_text), c.number == 1);
    EXPECT_EQ(was_printed(ram::kNumberTextBuffer), c.number > 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PanelValues,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(Case{1000, 29, 0}, Case{1001, 30, 0},
                                                              Case{7, 7, 0}, Case{27, 7, 1},
                                                              Case{45, 5, 7}, Case{12, 12, 42})));

TEST_F(Panels, FixedPicturesNeverShowANumber) {
    for (uint32_t t = 0; t < 80; ++t) teams_[t].number = 5;
    install();
    draw(kFirst, 1000);
    EXPECT_FALSE(was_printed(0x0151BE));
    forget();
    draw(kSecond, 1001);
    EXPECT_FALSE(was_printed(0x015364));
}

TEST_F(Panels, NegativeValueDrawsTheFrameAlone) {
    draw(kFirst, 0xFFFF);
    EXPECT_EQ(log().windows.size(), 1u);
    EXPECT_TRUE(log().loads.empty());
    EXPECT_EQ(printed(), (std::vector<uint32_t>{0x01507A, 0x01509A}));
    forget();
    draw(kSecond, 0x8000);
    EXPECT_EQ(log().windows.size(), 1u);
    EXPECT_EQ(printed(), (std::vector<uint32_t>{0x0151FA, 0x01521A, 0x01539C}));
}

TEST_F(Panels, SecondPanelsTextByMode) {
    for (uint16_t mode : {0, 1, 2, 5}) {
        forget();
        poke16(ram::kSetupMode, mode);
        draw(kSecond, 4);
        EXPECT_EQ(was_printed(0x01534E), mode < 2);
        EXPECT_EQ(was_printed(0x01533A), mode >= 2);
    }
}

// The name is centred on the column the record behind the picture leaves:
// W / 2 cells to its left; the first name ends at column 36 at the latest,
// the second starts at column 3 at the earliest.
struct Centre {
    bool second;
    uint8_t column;
    uint16_t width;
    uint16_t expected;
};

class NameColumn : public Panels, public ::testing::WithParamInterface<Centre> {};

TEST_P(NameColumn, CentredWithTheSidesBound) {
    const Centre &c = GetParam();
    for (uint32_t t = 0; t < 80; ++t) teams_[t] = {0, 3, c.width};
    const uint32_t record = c.second ? 0x0152EA : 0x01516A;
    install();
    rom_.put_bytes(record, {0x00, 0x08, 0xFF, c.column, 0x05, 'x', 'x', 'x'});
    rom_.install();
    draw(c.second ? kSecond : kFirst, 3);
    ASSERT_EQ(log().windows.size(), 3u);
    EXPECT_EQ(log().windows[2].column, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NameColumn,
                         ::testing::Values(Centre{false, 20, 8, 20 + 3 - 4},
                                           Centre{false, 20, 7, 20 + 3 - 3},
                                           Centre{false, 33, 8, 37 - 8},
                                           Centre{false, 30, 14, 37 - 14}, Centre{true, 20, 8, 19},
                                           Centre{true, 4, 10, 3}, Centre{true, 7, 8, 6},
                                           Centre{true, 34, 12, 31}));

}  // namespace
}  // namespace game_setup
