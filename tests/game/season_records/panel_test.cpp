// The status panel of the between-play screen: both team blocks and the
// game situation, run as the chain the screen's set-up runs into.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

// The map of the panel's sheet. SetUp stores it in the sheet's header as an offset from the
// sheet's start, and the tests tell sheet draws from team pictures by this address.
constexpr uint32_t kSheetMap = 0x1A9500;
constexpr uint16_t kSheetTiles = 0x0400;
constexpr uint16_t kFirstFreeTile = 0x0300;
constexpr uint16_t kTextRow = 2;

// Team t's data block, reached through the pointer table at 0x0024D8. The tests use two of its
// words: the suffix at +6 and the picture number at +8.
uint32_t team_data(int t) { return 0x170000 + 0x20 * t; }
uint32_t picture(int p) { return 0x180000 + 0x100 * p; }

class Panel : public SeasonTest {
protected:
    // Teams 5 and 9 are on the field and both get picture 1 (5 % 4 and 9 % 4), so the two blocks
    // share one map and differ in tile base, attribute and row.
    void SetUp() override {
        SeasonTest::SetUp();
        rom.put32(rom::kPanelSheet + 4, kSheetMap - rom::kPanelSheet);
        for (int t = 0; t < 16; ++t) {
            rom.put32(0x0024D8 + 4 * t, team_data(t));
            rom.put16(team_data(t) + 8, static_cast<uint16_t>(t % 4));
        }
        // A picture starts with the offset of its palette (0x80) and of its map (0x40), then its
        // tile count at +8. The map opens with its width and height. Picture 1 thus has 21 tiles
        // and a map 9 wide and 8 high: six rows of picture and two of strip.
        for (int p = 0; p < 4; ++p) {
            rom.put32(0x157932 + 4 * p, picture(p));
            rom.put32(picture(p), 0x80).put32(picture(p) + 4, 0x40);
            rom.put16(picture(p) + 0x40, static_cast<uint16_t>(8 + p)).put16(picture(p) + 0x42, 8);
            rom.put16(picture(p) + 8, static_cast<uint16_t>(20 + p));
        }
        rom.put16(0x1A9DC2, 30);  // the selection windows' tiles
        // Every inline text of the chain: its length word.
        for (uint32_t a :
             {0x0117C8u, 0x0117FCu, 0x01185Eu, 0x0118D4u, 0x011910u, 0x011AB4u, 0x011B0Eu,
              0x011B6Au, 0x011B9Au, 0x011BDAu, 0x011C30u, 0x010CFEu, 0x010D1Au})
            rom.put16(a, 8);
        // The second block has its own copy of these four texts, 0x194 bytes behind the first
        // block's. The two-letter text of the suffix is doubled the same way; the second one fills
        // 0x011A82 to 0x011A85, right before the branch at 0x011A86 that the last test enters.
        for (uint32_t a : {0x0117C8u, 0x0117FCu, 0x01185Eu, 0x0118D4u}) rom.put16(a + 0x194, 8);
        rom.put16(0x0118EE, 4).put16(0x0118F0, 0x4154);  // two letters
        rom.put16(0x0118EE + 0x194, 4).put16(0x0118F0 + 0x194, 0x4154);
        install();
        poke16(ram::kPanelTileBase, kSheetTiles);
        neighbours().text_column = 10;
        neighbours().text_row = kTextRow;
        poke16(ram::kTeamNumberSide1, 5);
        poke16(ram::kTeamNumberSide2, 9);
        // Three for one side and none for the other, so a single count icon is expected, and it
        // belongs to the first side.
        poke16(ram::kTimeoutsSide1, 3);
        poke16(ram::kTimeoutsSide2, 0);
        poke16(ram::kCursorAttribute, 0x6000);
    }
    // Sets a team's suffix word after SetUp has installed the ROM, hence the second install. SetUp
    // itself writes no suffix, so a team not named here goes without one.
    void suffix(int team, uint16_t value) {
        rom.put16(team_data(team) + 6, value);
        rom.install();
    }
    // Runs the whole chain from the first block on. Bit 1 of the game state names the side with
    // the ball, and D6 is the first side's row offset; the two have to agree, because the caller
    // supplies D6. With the ball at the first side D6 is 14, otherwise 0. D4 is the next free
    // tile, which the chain moves on as it loads pictures.
    GuestCallResult run_panel(bool second_has_ball) {
        poke8(ram::kGameState, second_has_ball ? 0x02 : 0x00);
        return GuestCall()
            .d(4, kFirstFreeTile)
            .d(6, second_has_ball ? 0 : 14)
            .run(0x011784, func_011784);
    }
    // The draws from the panel's sheet in the order made: icon, digits, marker and situation
    // pictures. Tests index into this list, so the order is part of what they check.
    static std::vector<Draw> sheet_draws() {
        std::vector<Draw> out;
        for (const Draw &d : neighbours().draws_made)
            if (d.map == kSheetMap) out.push_back(d);
        return out;
    }
    // The other draws, which begin with the picture and the strip of each block.
    static std::vector<Draw> picture_draws() {
        std::vector<Draw> out;
        for (const Draw &d : neighbours().draws_made)
            if (d.map != kSheetMap) out.push_back(d);
        return out;
    }
};

TEST_F(Panel, TheBlocksDrawTheirItemsTheSideWithTheBallFourteenRowsDown) {
    for (bool second : {false, true}) {
        SetUp();
        poke8(ram::kTeamRecordSide1 + 2, 24);  // 24 points for the first side
        poke8(ram::kTeamRecordSide2 + 0, 99);  // 99 for the second
        const auto r = run_panel(second);
        EXPECT_TRUE(r.returned_to_slot());
        const uint16_t first_row = second ? kTextRow : kTextRow + 14;
        const uint16_t second_row = second ? kTextRow + 14 : kTextRow;
        const auto pictures = picture_draws();
        // Picture and strip of each block, from its team's picture.
        ASSERT_GE(pictures.size(), 4u);
        const uint16_t first_tiles = kFirstFreeTile;
        // D4 has moved on by the 21 tiles of the first picture: 0x300 becomes 0x315.
        const uint16_t second_tiles = kFirstFreeTile + 21;  // team 5: picture 1, 21 tiles
        EXPECT_EQ(pictures[0], (Draw{0, 0, 6, 6, first_tiles, 4, picture(1) + 0x40, picture(1) + 8,
                                     10, first_row}));
        EXPECT_EQ(pictures[1],
                  (Draw{0, 6, 9, 2, first_tiles, 0, picture(1) + 0x40, 0x74, 10, first_row}));
        EXPECT_EQ(pictures[2], (Draw{0, 0, 6, 6, second_tiles, 8, picture(1) + 0x40, picture(1) + 8,
                                     10, second_row}));
        EXPECT_EQ(pictures[3],
                  (Draw{0, 6, 9, 2, second_tiles, 0, picture(1) + 0x40, 0x74, 10, second_row}));
        // The palette lands in line 2 for the first side, 3 for the second.
        int seen = 0;
        for (const Logged &l : logged())
            if (l.address == 0x01C79C && l.d[2] == 6 && (l.d[3] & 0xFFFF) == 6) {
                EXPECT_EQ(l.a[0], picture(1) + 0x80 - (seen ? 96u : 64u));
                ++seen;
            }
        EXPECT_EQ(seen, 2);
        // Count icon (first side only: count 3), the marker of the side
        // with the ball, and the situation's pictures.
        const auto sheets = sheet_draws();
        ASSERT_FALSE(sheets.empty());
        // The icon is the chain's first item, before any text: row 0 + D6.
        EXPECT_EQ(sheets[0], (Draw{36, static_cast<uint16_t>(second ? 0 : 1), 4, 1, kSheetTiles, 0,
                                   kSheetMap, 0x74, 0, static_cast<uint16_t>(second ? 0 : 14)}));
        // Column 40 of the sheet is the marker. It stands on row 16 in both runs, since the side
        // with the ball is the lower block, and at column 19: text column 10 plus the strip's
        // width of 9.
        int markers = 0;
        for (const Draw &d : sheets)
            if (d.column == 40) {
                EXPECT_EQ(d.cursor_row, second ? second_row : first_row);
                EXPECT_EQ(d.cursor_column, 19) << "behind the strip";
                ++markers;
            }
        EXPECT_EQ(markers, 1);
        EXPECT_EQ(peek16(ram::kSelectionSpriteBase),
                  second_tiles + 21 + 0);  // behind the second picture...
    }
}

// A digit n is column n + 1 of the sheet and column 0 stands in for a leading zero. So 7 draws {0,
// 8}, while 100 draws {2, 1, 1} and starts at column 9 to keep its last two digits where a
// two-digit total has them.
TEST_F(Panel, TotalsFromOneHundredStartOneColumnLeft) {
    struct Case {
        uint8_t points;
        std::vector<uint16_t> glyphs;
        uint16_t column;
    } cases[] = {{99, {10, 10}, 10}, {100, {2, 1, 1}, 9}, {0, {0, 1}, 10}, {7, {0, 8}, 10}};
    for (const Case &c : cases) {
        SetUp();
        poke16(ram::kTimeoutsSide1, 0);  // no icon: the first sheet draws are the total's
        poke8(ram::kTeamRecordSide1 + 4, c.points);
        run_panel(false);
        const auto sheets = sheet_draws();
        ASSERT_GE(sheets.size(), c.glyphs.size());
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            EXPECT_EQ(sheets[i].column, c.glyphs[i]) << int(c.points);
            EXPECT_EQ(sheets[i].cursor_column, c.column + i);
            EXPECT_EQ(sheets[i].height, 2);
        }
    }
}

// A suffix of 0 shows nothing, 1 shows the letters, and other values are printed as a signed
// number two characters wide, which is why 0xFFFF gives "-1".
TEST_F(Panel, SuffixesNoneTwoLettersOrANumber) {
    struct Case {
        uint16_t value;
        bool text, letters;
        const char *number;
    } cases[] = {{0, false, false, nullptr},
                 {1, true, true, nullptr},
                 {2, true, false, " 2"},
                 {12, true, false, "12"},
                 {0xFFFF, true, false, "-1"}};
    for (const Case &c : cases) {
        SetUp();
        suffix(5, c.value);
        run_panel(false);
        bool text = false, letters = false;
        // These are the first block's addresses, which fits team 5 on the first side. Team 9 has
        // no suffix, so one printed string at most is expected.
        for (uint32_t t : texts()) {
            text |= t == 0x0118D4;
            letters |= t == 0x0118EE;
        }
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_EQ(letters, c.letters) << c.value;
        const auto &printed = game_season::printed();
        if (c.number) {
            ASSERT_EQ(printed.size(), 1u) << c.value;
            EXPECT_EQ(printed[0].substr(0, 2), c.number);
        } else {
            EXPECT_TRUE(printed.empty()) << c.value;
        }
    }
}

// Positions count 8 units to the yard from midfield. The distance is line minus spot, rounded up:
// 9 units show as 2 yards, 1 unit as 1. A line at 400 shows the goal picture (column 11) instead.
// The yard line is 400 minus the spot's magnitude, divided by 8 and rounded down: spot -1 gives
// 399 / 8 = 49. Then comes column 24 for a spot of 0 or more and 26 for a negative one.
TEST_F(Panel, TheGameSituation) {
    struct Case {
        uint16_t down;
        int16_t line, spot;
        uint16_t period;
        // Downs 2, 3 and 4 add pictures 15, 18 and 21 behind their digit. The period is drawn from
        // column period + 2, so 0xFFFF, taken as -1, gives 1; period 4 has its own column 13.
        // Column 14 closes each list.
        std::vector<uint16_t> sheet;  // columns of the situation's sheet draws, in order
    } cases[] = {
        // down 0: nothing; goal to go; ball at midfield (50, own half); period 1.
        {0, 400, 0, 0, {11, 6, 1, 24, 2, 14}},
        // down 1: the digit alone; 1 yard; yard line 49 in the other half.
        {1, 0, -1, 3, {2, 0, 2, 5, 10, 26, 5, 14}},
        // down 2 and its picture; 80 units = 10 yards; +8 is the 49.
        {2, 88, 8, 4, {3, 15, 2, 1, 5, 10, 24, 13, 14}},
        {4, 9, 0, 0xFFFF, {5, 21, 0, 3, 6, 1, 24, 1, 14}},
        {3, 0, -400, 1, {4, 18, 6, 1, 0, 1, 26, 3, 14}},
    };
    for (const Case &c : cases) {
        SetUp();
        poke16(ram::kDown, c.down);
        poke16(ram::kFirstDownLine, static_cast<uint16_t>(c.line));
        poke16(ram::kBallSpot, static_cast<uint16_t>(c.spot));
        poke16(ram::kPeriod, c.period);
        const auto r = GuestCall().d(4, kFirstFreeTile).run(0x011A9A, func_011A9A);
        EXPECT_TRUE(r.returned_to_slot());
        std::vector<uint16_t> columns;
        for (const Draw &d : sheet_draws()) columns.push_back(d.column);
        EXPECT_EQ(columns, c.sheet) << c.down << " " << c.line << " " << c.spot;
        // Entered directly, the situation takes D4 as it stands for the sprite base. The entry
        // tiles follow 30 tiles later, the count SetUp placed at 0x1A9DC2.
        EXPECT_EQ(peek16(ram::kSelectionSpriteBase), kFirstFreeTile);
        EXPECT_EQ(peek16(ram::kEntryTileBase), kFirstFreeTile + 30);
        EXPECT_EQ(peek16(ram::kPaletteFadeCounter), 24);
        EXPECT_EQ(peek8(ram::kShownGameClock), 0xFF);
        EXPECT_EQ(peek8(ram::kShownPlayClock), 0xFF);
        EXPECT_EQ(peek8(ram::kPeriodIndicatorMark), 0xFF);
        EXPECT_EQ(peek8(ram::kSequenceState), 0xFF);
    }
}

// Behind the second block's suffix the panel branches to the game
// situation: the same drawing and RAM as entering the situation itself.
TEST_F(Panel, TheSecondBlocksBranchGoesOnAtTheGameSituation) {
    const auto direct = GuestCall().d(4, kFirstFreeTile).run(0x011A9A, func_011A9A);
    // Copied out now, because the second SetUp prepares the shared recordings and RAM afresh. Both
    // runs have to start from the same state for the comparison of their results to mean anything.
    const std::vector<Draw> direct_draws = sheet_draws();
    SetUp();
    const auto branched = GuestCall().d(4, kFirstFreeTile).run(0x011A86, func_011A86);
    EXPECT_TRUE(branched.returned_to_slot());
    tvxq_test::GuestDiff d =
        tvxq_test::guest_diff(direct.after, branched.after, direct.stack_options());
    EXPECT_TRUE(d.empty()) << d.text();
    EXPECT_EQ(sheet_draws().size(), direct_draws.size());
    EXPECT_EQ(peek16(ram::kSelectionSpriteBase), kFirstFreeTile);
}

}  // namespace
}  // namespace game_season
