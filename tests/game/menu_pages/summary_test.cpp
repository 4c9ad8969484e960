// The drive summary: the header band, the team with the ball, the tally of
// the plays by kind and the drive time.
#include <string>
#include <utility>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/menu_pages/drives_fixture.h"

namespace game_drives {
namespace {

using Plays = std::vector<std::pair<uint8_t, uint8_t>>;  // (kind, yards after)

// Bit 15 of `first` picks the side and the low 15 bits are the line the drive starts from. A play
// holds the line reached, not the gain, so its yards are that line less the one before it. The
// yards in `rows` are signed.
struct TallyCase {
    const char *name;
    uint16_t first;
    Plays plays;
    int16_t rows[4][2];  // plays and yards: kind 0, 1, 2, all
};

// Traced for "two kinds" from 20: 25 gains 5, 23 loses 2 and 40 gains 17, so kind 0 has two plays
// for 22, kind 1 has one for -2, and the total is three for 20. In the last case kind 7 moves the
// line from 10 to 15 and so adds 5 to the total, though no row of its own shows it.
const TallyCase kTallies[] = {
    {"empty log", 20, {}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"two kinds", 20, {{0, 25}, {1, 23}, {0, 40}}, {{2, 22}, {1, -2}, {0, 0}, {3, 20}}},
    {"goal to goal backward", 100, {{0, 0}}, {{1, -100}, {0, 0}, {0, 0}, {1, -100}}},
    {"goal to goal forward", 0, {{2, 100}}, {{0, 0}, {0, 0}, {1, 100}, {1, 100}}},
    {"second side's drive", 0x8000 | 30, {{1, 35}, {2, 45}}, {{0, 0}, {1, 5}, {1, 10}, {2, 15}}},
    {"a kind past the slots counts in the total",
     10,
     {{7, 15}, {0, 20}},
     {{1, 5}, {0, 0}, {0, 0}, {2, 10}}},
};

// DrivesTest already brings in the gtest base class, so just the parameter interface is added;
// TestWithParam would bring in a second one.
class TallyTest : public DrivesTest, public ::testing::WithParamInterface<TallyCase> {};

TEST_P(TallyTest, PrintsEachKindAndTheTotal) {
    const TallyCase &c = GetParam();
    // The stop is where the drive time begins; run further, its number would be logged as a ninth
    // and upset the count below.
    stop_at(0x016684);
    drive_log(c.first, c.plays);
    poke32(kStackTop + 8, 0x12345678);  // above the tally, where a kind of 7 would count
    ASSERT_TRUE(run(0x0165EE));
    ASSERT_EQ(stops().size(), 1u);
    EXPECT_EQ(stops()[0].cpu.A[7], kSlot) << "the table is popped row by row";
    EXPECT_EQ(peek32(kStackTop + 8), 0x12345678u);

    ASSERT_EQ(log().numbers.size(), 8u);
    const std::vector<Print> texts = prints_via(kTextInterpreter);
    ASSERT_EQ(texts.size(), 12u);  // per row: its text, the count, the yards
    for (uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(texts[3 * k].record, rom::kSummaryTexts + 6 * k);
        EXPECT_EQ(log().numbers[2 * k].value, c.rows[k][0]);
        EXPECT_EQ(log().numbers[2 * k].positions, 3);
        EXPECT_EQ(log().numbers[2 * k + 1].value, c.rows[k][1]);
        EXPECT_EQ(log().numbers[2 * k + 1].positions, 3);
        EXPECT_EQ(texts[3 * k + 1].column, 3u) << "the count follows the row's text";
        EXPECT_EQ(texts[3 * k + 2].column, 18u) << "the yards start at column 18";
    }
}

// Test names may not hold blanks or apostrophes, so "second side's drive" becomes
// second_side_s_drive. Two case names must not become equal this way.
INSTANTIATE_TEST_SUITE_P(Drives, TallyTest, ::testing::ValuesIn(kTallies), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

struct SideCase {
    uint16_t first;
    uint16_t team;
};

TEST_F(DrivesTest, TheTeamWithTheBallAndTheTileOnTheStack) {
    // The last two cases set all the bits below bit 15 and differ in that bit alone: 0x7FFF still
    // gives team 3, and 0xFFFF gives 7.
    const SideCase cases[] = {{30, 3}, {0x8000 | 30, 7}, {0x7FFF, 3}, {0xFFFF, 7}};
    for (const SideCase &c : cases) {
        SCOPED_TRACE(c.first);
        install();
        // D0 and D4 at this stop are what the picture step, tested next from the same address,
        // takes as its team and first tile.
        stop_at(0x016598);
        poke16(ram::kDriveLog, c.first);
        ASSERT_TRUE(run_drive_page(0x0234));
        ASSERT_EQ(stops().size(), 1u);
        const CpuContext at = stops()[0].cpu;
        EXPECT_EQ(at.D[0] & 0xFFFF, c.team);
        EXPECT_EQ(at.D[4] & 0xFFFF, 0x0234u);
        EXPECT_EQ(at.A[7], kSlot) << "the tile word is popped";
        ASSERT_EQ(log().windows.size(), 1u);
        const Window &w = log().windows[0];
        EXPECT_EQ(w.map, rom::kHeaderBand + 0x80);
        EXPECT_EQ(w.palette, rom::kHeaderBand + 0x40);
        EXPECT_EQ(w.descriptor, 0x000074u);
        EXPECT_EQ(w.d0, 0);
        EXPECT_EQ(w.d1, 16);
        EXPECT_EQ(w.d2, 31);
        EXPECT_EQ(w.d3, 3);
        EXPECT_EQ(w.d4, 0x0500) << "the box frame tiles";
        EXPECT_EQ(w.d5, 0);
        ASSERT_EQ(prints().size(), 1u);
        EXPECT_EQ(prints()[0].record, 0x01658Eu);
    }
}

TEST_F(DrivesTest, TheTeamPictureNameStripInLineThree) {
    for (uint16_t team : {uint16_t(0), uint16_t(5), uint16_t(31)}) {
        SCOPED_TRACE(team);
        install();
        stop_at(0x0165EE);
        ASSERT_TRUE(run(0x016598, GuestCall().d(0, team).d(4, 0x0123)));
        ASSERT_EQ(log().windows.size(), 1u);
        const Window &w = log().windows[0];
        const uint32_t r = kPictures + 0x100u * team;
        EXPECT_EQ(w.map, r + 0x80);
        EXPECT_EQ(w.palette, r + 0x40 - 96);
        EXPECT_EQ(w.descriptor, r + 8);
        EXPECT_EQ(w.d0, 0);
        EXPECT_EQ(w.d1, 6);
        EXPECT_EQ(w.d2, 8 + team);
        EXPECT_EQ(w.d3, 2);
        EXPECT_EQ(w.d4, 0x0123);
        EXPECT_EQ(w.d5, 8);
        ASSERT_EQ(stops().size(), 1u);
        EXPECT_EQ(stops()[0].cpu.D[4] & 0xFFFF, 0x0123u + kPictureTiles);
        ASSERT_EQ(prints().size(), 1u);
        EXPECT_EQ(prints()[0].record, 0x0165DAu);
    }
}

TEST_F(DrivesTest, TheDriveTimeAsMinutesAndSeconds) {
    // 75 is 1 * 60 + 15. The other two show that seconds keep two digits, while minutes take no
    // leading zero but may grow to two digits.
    const std::pair<uint16_t, const char *> cases[] = {{75, "1:15"}, {0, "0:00"}, {600, "10:00"}};
    for (const auto &[seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        install();
        stop_at(0x01669E);
        poke16(ram::kSeconds, seconds);
        ASSERT_TRUE(run(0x016684));
        ASSERT_EQ(log().numbers.size(), 1u);
        EXPECT_EQ(log().numbers[0].routine, 0x01CD94u);
        const std::vector<Print> texts = prints_via(kTextInterpreter);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].str(), text);
        ASSERT_EQ(stops().size(), 1u);
        EXPECT_EQ(prints().back().record, 0x016698u);
    }
}

TEST_F(DrivesTest, TheSummaryRunsIntoTheLogPageTwoBytesUp) {
    stop_at(0x01669E);
    drive_log(20, {{0, 25}, {1, 23}});
    ASSERT_TRUE(run_drive_page(0x0300));
    ASSERT_EQ(stops().size(), 1u);
    const CpuContext at = stops()[0].cpu;
    EXPECT_EQ(at.A[7], kSlot) << "A7 two bytes above where the summary began";
    EXPECT_EQ(at.D[4] & 0xFFFF, 0x0300u + kPictureTiles) << "past the team picture's tiles";
    // The header text comes first, then the team strip's text, then the first tally row's label,
    // count and yards. Just this start is compared; the later rows and the time follow it.
    const std::vector<uint32_t> order = {0x01658E, 0x0165DA, rom::kSummaryTexts,
                                         ram::kNumberTextBuffer, ram::kNumberTextBuffer};
    ASSERT_GE(prints().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(prints()[i].record, order[i]) << i;
}

}  // namespace
}  // namespace game_drives
