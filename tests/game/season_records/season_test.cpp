// Locating a round and advancing the season by one round.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/season_records/season_fixture.h"

namespace game_season {
namespace {

// Checks two guest routines: 0x0115B8, which turns a round number in D0 into a fixture count, a
// fixture address in A0 and a result address in A1, and 0x0110DE, which moves the current round on
// by one. Rounds 0 to 17 are read from the schedule chosen in battery RAM, rounds 18 to 21 from
// the bracket in work RAM. Queued random numbers stand in for the schedule choice, and the
// register snapshots before and after a call show what a routine must keep.
constexpr uint32_t kSentinel = 0x0BAD0000;

// Gives D1 to D7 and A2 to A6 values that differ from one another, such as 0x0BAD0005 in D5 and
// 0x0BAD0015 in A5, so a lost or swapped register shows. D0, A0 and A1 are left to the caller, as
// they carry the input and the answers.
GuestCall with_registers() {
    GuestCall c;
    for (int i = 1; i < 8; ++i) c.d(i, kSentinel + i);
    for (int i = 2; i < 7; ++i) c.a(i, kSentinel + 0x10 + i);
    return c;
}

using Locate = SeasonTest;

TEST_F(Locate, BracketRoundsHaveFixedAnswers) {
    // A fixture takes two bytes in the bracket and four in the results. Round 18's four fixtures
    // therefore put round 19 at 8 bytes and 16 bytes further on, and round 20's two put round 21
    // at 4 and 8.
    struct Case {
        uint16_t round, count;
        uint32_t fixtures, results;
    } cases[] = {{18, 4, ram::kBracket, 0x2003FB},
                 {19, 4, ram::kBracket + 8, 0x20040B},
                 {20, 2, ram::kBracket + 16, 0x20041B},
                 {21, 1, ram::kBracket + 20, 0x200423}};
    for (const Case &c : cases) {
        install();
        // Bit 7 marks the schedule as not yet chosen, so a regular round would draw one here.
        set_battery(ram::kBatterySchedule, 0xFF);
        const auto r = with_registers().d(0, 0x12340000u | c.round).run(0x0115B8, func_0115B8);
        EXPECT_EQ(r.after.cpu.D[0], 0x12340000u | c.count) << c.round;  // upper word kept
        EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, c.fixtures);
        EXPECT_EQ(r.after.cpu.A[1], c.results);
        EXPECT_EQ(battery(ram::kBatterySchedule), 0xFF) << "a bracket round chooses no schedule";
        EXPECT_TRUE(bounds().empty());
        for (int i = 1; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        for (int i = 2; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
    }
}

TEST_F(Locate, BracketRoundBeforeSeedingHoldsEmptySlots) {
    for (int j = 0; j < 22; ++j) poke8(ram::kBracket + j, 0xFE);
    const auto r = GuestCall().d(0, 18).run(0x0115B8, func_0115B8);
    // The count depends on the round alone: four fixtures, eight bytes, even though no slot is
    // filled.
    ASSERT_EQ(r.after.cpu.D[0] & 0xFFFF, 4u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m68k_read8(r.after.cpu.A[0] + i), 0xFE);
}

TEST_F(Locate, RegularRoundsCountUpToTheEndWord) {
    // The cases reach the edges: no valid word, 13 with the end word in the last place, and 14
    // with no end word, where the count must stop at the round's size. That full round is the last
    // of the last schedule.
    struct Case {
        int schedule, round, words;  // valid words before the end word (14: none)
    } cases[] = {{0, 0, 0}, {3, 5, 7}, {9, 17, 14}, {2, 1, 13}, {5, 0, 1}};
    for (const Case &c : cases) {
        SetUp();
        for (int w = 0; w < c.words; ++w) fixture(c.schedule, c.round, w, 3, 4);
        // The next round's first word must not count.
        if (c.round < 17) fixture(c.schedule, c.round + 1, 0, 1, 2);
        // The fixtures were written after SetUp had installed the cartridge, so it is installed
        // again. The schedule byte follows, because install() clears battery RAM.
        install();
        set_battery(ram::kBatterySchedule, static_cast<uint8_t>(c.schedule));
        const auto r = with_registers().d(0, 0xFFFF0000u | c.round).run(0x0115B8, func_0115B8);
        // The whole register is compared: a regular round clears D0's upper word, while a bracket
        // round keeps it.
        EXPECT_EQ(r.after.cpu.D[0], static_cast<uint32_t>(c.words)) << c.round;
        // A schedule is 18 rounds of 28 bytes, 504 in all; schedule 3, round 5 starts 1512 + 140 =
        // 1652 bytes in.
        EXPECT_EQ(r.after.cpu.A[0], rom::kScheduleSets + 504u * c.schedule + 28u * c.round);
        EXPECT_EQ(r.after.cpu.A[1], ram::kBatteryResults + 56u * c.round);
        for (int i = 1; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        for (int i = 2; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
        EXPECT_TRUE(bounds().empty());
    }
}

TEST_F(Locate, TheFirstRegularLocateChoosesTheScheduleForTheSeason) {
    fixture(6, 2, 0, 1, 2);
    fixture(6, 2, 1, 3, 4);
    install();
    set_battery(ram::kBatterySchedule, 0xFF);
    // The 6 becomes the schedule; the 1 is there to be noticed if the second locate drew again.
    neighbours().draws = {6, 1};
    auto r = GuestCall().d(0, 2).run(0x0115B8, func_0115B8);
    EXPECT_EQ(bounds(), std::vector<uint16_t>{10});
    EXPECT_EQ(battery(ram::kBatterySchedule), 6);
    EXPECT_EQ(r.after.cpu.D[0], 2u);
    EXPECT_EQ(r.after.cpu.A[0], rom::kScheduleSets + 504u * 6 + 28u * 2);
    r = GuestCall().d(0, 2).run(0x0115B8, func_0115B8);
    EXPECT_EQ(bounds().size(), 1u) << "no second draw";
    EXPECT_EQ(r.after.cpu.A[0], rom::kScheduleSets + 504u * 6 + 28u * 2);
}

TEST_F(Locate, AnyScheduleNumberWithBitSevenSetIsReplaced) {
    for (uint8_t v : {uint8_t(0x80), uint8_t(0xC3), uint8_t(0xFF)}) {
        install();
        set_battery(ram::kBatterySchedule, v);
        neighbours().draws = {9};
        GuestCall().d(0, 0).run(0x0115B8, func_0115B8);
        EXPECT_EQ(battery(ram::kBatterySchedule), 9) << int(v);
    }
}

using Advance = SeasonTest;

TEST_F(Advance, RoundNumbersOutsideTheBracketOnlyMoveOn) {
    // Starting rounds 17 to 20 are left out because they lead into or through the bracket. 0xFFFF
    // wraps to round 0.
    struct Case {
        uint16_t from, to;
    } cases[] = {{0xFFFF, 0}, {0, 1}, {16, 17}, {21, 22}, {22, 23}, {40, 41}};
    for (const Case &c : cases) {
        install();
        poke16(ram::kCurrentRound, c.from);
        for (int j = 0; j < 22; ++j) poke8(ram::kBracket + j, static_cast<uint8_t>(0x40 + j));
        for (int i = 0; i < 28; ++i) poke8(ram::kSeasonScores + i, static_cast<uint8_t>(i));
        set_battery(ram::kBatterySeedTeams, 0x11);
        const auto r = with_registers().d(0, 0x55).a(0, 0x66).a(1, 0x77).run(0x0110DE, func_0110DE);
        EXPECT_EQ(peek16(ram::kCurrentRound), c.to);
        for (int i = 0; i < 28; ++i) EXPECT_EQ(peek8(ram::kSeasonScores + i), 0xFF);
        for (int j = 0; j < 22; ++j) {
            EXPECT_EQ(peek8(ram::kBracket + j), 0x40 + j) << c.from;
            // Battery bytes lie on every other address, so bracket byte j is found at twice its
            // offset.
            EXPECT_EQ(battery(ram::kBatteryBracket + 2 * j), 0x40 + j);
        }
        EXPECT_EQ(battery(ram::kBatterySeedTeams), 0x11);
        // A7 is left out because the return takes its address off the stack.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        EXPECT_TRUE(r.returned_to_slot());
        // Only the score buffer, the round word and the bracket copy change.
        for (const std::string &line : r.changes().lines)
            EXPECT_TRUE(line.rfind("RAM $FFEB9", 0) == 0 || line.rfind("RAM $FFEBB", 0) == 0 ||
                        line.rfind("RAM $FFEBC", 0) == 0 || line.rfind("stack", 0) == 0 ||
                        line.rfind("A7", 0) == 0 || line.rfind("SR", 0) == 0)
                << line;
        // Nothing below the score buffer's end and above it.
        EXPECT_EQ(peek8(ram::kSeasonScoresEnd), 0);
    }
}

}  // namespace
}  // namespace game_season
