// The rating bars: a team's value in a category, the category's record,
// its mark, the range over all teams and both teams' levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

// Runs the rating bar chain from func_014596, and its summing routine func_0146FA alone, on a
// synthetic ROM with 80 teams. Tests describe the data with entry() and records(), then call
// install(), which sets up the ROM, resets the guest and empties the recorders, and only then
// start a guest call. The chain runs through inline_text, which sends it on behind the text
// records, and ends in second_bar. The doubles keep what they saw in the s_ globals, which the
// tests compare with levels worked out by hand.
uint32_t team_data(uint32_t t) { return 0x050000 + 0x100 * t; }
// The block lies 0x40 behind an even team's data but 0x20 behind an odd team's, so code that
// assumed a fixed offset instead of reading the stored one would fail.
uint32_t block(uint32_t t) { return team_data(t) + 0x40 - (t & 1) * 0x20; }

// A drawing of a window of a tile map, as the drawer saw it.
struct Drawing {
    uint32_t map, tiles;
    uint16_t column, row, width, height, base, palettes, cursor_row;
    bool operator==(const Drawing &) const = default;
};
std::vector<Drawing> s_drawings;
std::vector<uint32_t> s_texts;
// -1 means the chain never got to the second bar, as 0 is a valid level.
int s_second_level = -1;
uint16_t s_second_base = 0;

void draw_window() {
    auto w = [](int r) { return static_cast<uint16_t>(g_cpu.D[r]); };
    // Addresses are cut to the 68000's 24 bits, so the upper byte of an address register cannot
    // spoil the comparison. The cursor row is read now because it is RAM state that may change
    // after the drawing.
    s_drawings.push_back({g_cpu.A[1] & 0xFFFFFF, g_cpu.A[2] & 0xFFFFFF, w(0), w(1), w(2), w(3),
                          w(4), w(5), m68k_read16(ram::kCursorRow)});
    // The spoilt base makes the test strict: both bars must still come with 0x0300, so the chain
    // has to fetch the base again after the mark.
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000) | 0x0777;  // a load would advance it
    recomp_rts();
}
// The inline text: returns behind the string_record after the call.
void inline_text() {
    // The return address on the stack points at the record, whose first word is the distance to
    // the code behind it. With the 8 stored at both sites, 0x014620 leads to 0x014628 and 0x014672
    // to 0x01467A, the next two pieces in the table.
    const uint32_t at = m68k_read32(g_cpu.A[7]);
    s_texts.push_back(at);
    m68k_write32(g_cpu.A[7], at + m68k_read16(at));
    recomp_rts();
}
void second_bar() {
    s_second_level = static_cast<int>(g_cpu.D[1] & 0xFFFF);
    s_second_base = static_cast<uint16_t>(g_cpu.D[4]);
    recomp_rts();
}

class Ratings : public ::testing::Test {
protected:
    void SetUp() override {
        // Each pointer leads to a team's data, whose first word is the offset from there to its
        // block of ratings.
        for (uint32_t t = 0; t < 80; ++t) {
            rom_.put32(0x0024D8 + 4 * t, team_data(t));
            rom_.put16(team_data(t), static_cast<uint16_t>(block(t) - team_data(t)));
        }
        // The mark: palette at +16, map of 3 x 2 at +32; the bars: 24 x 11.
        rom_.put32(rom::kMarkPicture, 16)
            .put32(rom::kMarkPicture + 4, 32)
            .put16(rom::kMarkPicture + 32, 3)
            .put16(rom::kMarkPicture + 34, 2);
        rom_.put32(rom::kGaugeStrip, 16)
            .put32(rom::kGaugeStrip + 4, 40)
            .put16(rom::kGaugeStrip + 40, 24)
            .put16(rom::kGaugeStrip + 42, 11);
        rom_.put16(0x014620, 8).put16(0x014672, 8);
        install();
    }
    void install() {
        rom_.install();
        tvxq_test::guest_reset();
        // A new table for each install, so that entries from an earlier one do not pile up.
        table_ = tvxq_test::GuestTable();
        table_.add(0x014596, func_014596).add(0x014628, func_014628).add(0x0146FA, func_0146FA);
        table_.add(0x01C79C, draw_window).add(0x01CCD4, inline_text).add(0x01467A, second_bar);
        table_.install();
        s_drawings.clear();
        s_texts.clear();
        s_second_level = -1;
    }
    // The guest's registers and memory are global, so the next test should not inherit them.
    void TearDown() override { tvxq_test::guest_reset(); }
    // Entry k of team t: the five ratings counted, byte 0 and the high half
    // of byte 1 filled with noise that must not count.
    void entry(uint32_t t, uint32_t k, uint8_t r1, uint8_t r2, uint8_t r3, uint8_t r4, uint8_t r5) {
        // An entry is four bytes with ratings of 0 to 15 in half bytes. For the ratings 1, 2, 3,
        // 4, 5 they are EE D1 23 45, which must count as 15.
        const uint32_t a = block(t) + 4 * k;
        rom_.put8(a, 0xEE).put8(a + 1, static_cast<uint8_t>(0xD0 | r1));
        rom_.put8(a + 2, static_cast<uint8_t>(r2 << 4 | r3))
            .put8(a + 3, static_cast<uint8_t>(r4 << 4 | r5));
    }
    // Records follow each other without an index, each closed by 0xFFFF; a category's record is
    // found by passing the end words before it. {{0}, {1, 2}} becomes 0, FFFF, 1, 2, FFFF.
    void records(const std::vector<std::vector<int16_t>> &list) {
        uint32_t a = rom::kCategoryRecords;
        for (const auto &r : list) {
            for (int16_t w : r) rom_.put16(a, static_cast<uint16_t>(w)), a += 2;
            rom_.put16(a, 0xFFFF), a += 2;
        }
    }
    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

TEST_F(Ratings, ValueOfATeamInACategory) {
    entry(7, 0, 1, 2, 3, 4, 5);
    entry(7, 1, 15, 15, 15, 15, 15);
    entry(7, 2, 0, 0, 0, 0, 9);
    entry(8, 0, 6, 0, 0, 0, 0);
    struct Row {
        const char *name;
        uint16_t team;
        std::vector<int16_t> record;
        uint16_t value;
    } rows[] = {
        {"one entry", 7, {0}, 15},
        {"three entries", 7, {0, 1, 2}, 15 + 75 + 9},
        {"an entry named twice", 7, {2, 2}, 18},
        {"only the end word", 7, {}, 0},
        {"another team", 8, {0}, 6},
        {"end word $8000", 7, {1}, 75},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint16_t> words(row.record.begin(), row.record.end());
        // Just the last row has one entry and the value 75; it gets 0x8000 as its end word, which
        // must stop the sum as 0xFFFF does.
        words.push_back(row.record.size() == 1 && row.value == 75 ? 0x8000 : 0xFFFF);
        rom_.put_words(0x030000, words);
        install();
        // The upper halves carry noise: the team is taken from D0.w, the sum replaces D1.w alone,
        // and D2 is kept.
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xD0D00000u | row.team)
                                      .d(1, 0xD1D1D1D1)
                                      .d(2, 0xD2D2D2D2)
                                      .a(0, 0x030000)
                                      .run(0x0146FA, func_0146FA);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.D[1], 0xD1D10000u | row.value);
        EXPECT_EQ(r.after.cpu.D[2], 0xD2D2D2D2u);
        // A0 ends right behind the end word: three entries and the end make four words, so
        // 0x030008.
        EXPECT_EQ(r.after.cpu.A[0], 0x030000u + 2 * words.size());
    }
}

// All teams value 5 in category 2 except three: smallest 2, largest 14,
// range size 13; the levels are (value - 2) x 4 / 13.
TEST_F(Ratings, LevelsAgainstAllTeams) {
    // Category 2 names entry 3 alone. The two-entry record before it makes sure that records are
    // counted by end words and not by a fixed size.
    records({{0}, {1, 2}, {3}, {4}});
    for (uint32_t t = 0; t < 80; ++t) entry(t, 3, 0, 0, 0, 0, 5);
    entry(10, 3, 2, 0, 0, 0, 0);
    entry(20, 3, 1, 1, 1, 1, 10);
    entry(30, 3, 10, 0, 0, 0, 0);
    struct Row {
        uint16_t first, second;
        int first_level, second_level;
    } rows[] = {{20, 10, 3, 0}, {30, 7, 2, 0}, {7, 20, 0, 3}, {10, 30, 0, 2}};
    // Team 20 is worth 14 and gets 12 x 4 / 13 = 3, team 30 with 10 gets 8 x 4 / 13 = 2, and an
    // ordinary team with 5 gets 3 x 4 / 13 = 0. The size counts both ends, 14 - 2 + 1, which keeps
    // the level below 4 and the column within the 24 of the strip.
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.first << " against " << row.second);
        install();
        const GuestCallResult r = GuestCall()
                                      .d(4, 0x1234)
                                      .ram16(ram::kScreenSelection, 2)
                                      .ram16(ram::kTeamNumberSide1, row.first)
                                      .ram16(ram::kTeamNumberSide2, row.second)
                                      .ram16(ram::kPictureTileBase, 0x0300)
                                      .ram16(ram::kCursorRow, 0x55)
                                      .run(0x014596, func_014596);
        EXPECT_TRUE(r.returned_to_slot());
        ASSERT_EQ(s_drawings.size(), 2u);
        // The mark at row 8, whole, at the tile base the chain came with.
        EXPECT_EQ(s_drawings[0],
                  (Drawing{rom::kMarkPicture + 32, 0x000074, 0, 0, 3, 2, 0x1234, 0, 8}));
        // The first bar: columns 6 x level of the bars, at the bars' base.
        EXPECT_EQ(s_drawings[1],
                  (Drawing{rom::kGaugeStrip + 40, 0x000074,
                           static_cast<uint16_t>(6 * row.first_level), 0, 6, 11, 0x0300, 0, 8}));
        EXPECT_EQ(s_texts, (std::vector<uint32_t>{0x014620, 0x014672}));
        EXPECT_EQ(s_second_level, row.second_level);
        EXPECT_EQ(s_second_base, 0x0300);
        EXPECT_EQ(r.after.cpu.D[5] & 0xFFFF, 2u);   // smallest
        EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 13u);  // range size
    }
}

// Within a category the teams are equal, except in category 8, where team 0 has 9 against 8. That
// gives a level above 0 only if the ninth record was really the one read.
TEST_F(Ratings, RecordsAndMarkByCategory) {
    records({{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}});
    for (uint32_t t = 0; t < 80; ++t)
        for (uint32_t k = 0; k < 9; ++k) entry(t, k, static_cast<uint8_t>(k), 0, 0, 0, 0);
    entry(0, 8, 9, 0, 0, 0, 0);  // team 0 alone stands out in category 8
    for (uint16_t category : {0, 1, 8}) {
        SCOPED_TRACE(category);
        install();
        GuestCall()
            .ram16(ram::kScreenSelection, category)
            .ram16(ram::kTeamNumberSide1, 0)
            .ram16(ram::kTeamNumberSide2, 1)
            .run(0x014596, func_014596);
        ASSERT_EQ(s_drawings.size(), 2u);
        // The mark moves down two rows a category from row 4, so category 8 puts it at row 20.
        EXPECT_EQ(s_drawings[0].cursor_row, 2u * category + 4);
        // All teams equal: level 0; team 0 in category 8: 1 x 4 / 2 = 2.
        EXPECT_EQ(s_drawings[1].column, category == 8 ? 12u : 0u);
        EXPECT_EQ(s_second_level, 0);
    }
}

// With nothing but an end word every team is worth 0. The range size is then 0 - 0 + 1 = 1, so the
// level's division still has a divisor.
TEST_F(Ratings, EmptyRecordRatesEveryoneZero) {
    records({{}});
    install();
    const GuestCallResult r = GuestCall()
                                  .ram16(ram::kScreenSelection, 0)
                                  .ram16(ram::kTeamNumberSide1, 3)
                                  .ram16(ram::kTeamNumberSide2, 4)
                                  .run(0x014596, func_014596);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(s_drawings.at(1).column, 0u);
    EXPECT_EQ(s_second_level, 0);
    EXPECT_EQ(r.after.cpu.D[6] & 0xFFFF, 1u);
}

}  // namespace
