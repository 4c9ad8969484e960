// The period advance, the between-play end-of-period test, the
// end-of-period sequence and the goal-line run entry it gives every player.
#include <cstring>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

constexpr uint32_t kOtherFixtures = 0x013776;
constexpr uint32_t kNewDirection = 0x015A88;
constexpr uint32_t kFieldGraphics = 0x010CA6;
constexpr uint32_t kReload = 0x011012;

// Objects are 128 bytes apart; 0 to 21 are the players and 22 is the ball. The address lacks the
// 0xFF000000 part that a guest address register shows.
uint32_t object(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }

class Periods : public RulesTest {
protected:
    // Prepares ROM tables whose values identify their origin, then a game with a player and a
    // period length of 900. Tests with several rows call it again for each row, before their own
    // pokes, so those override these defaults.
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // Each condition owns three successor bytes, 10 * c + 1 to 10 * c + 3. Condition 2 has 21,
        // 22 and 23, so a result shows which row it was drawn from.
        for (uint8_t c = 0; c < 5; ++c)
            for (uint8_t k = 0; k < 3; ++k)
                rom_.put8(rom::kNextConditionTable + 3u * c + k,
                          static_cast<uint8_t>(10 * c + k + 1));
        // The period texts: half time, end of the game, extra period.
        rom_.put_words(rom::kPeriodEndTexts, {4, 0x4854, 6, 0x454E, 0x4447, 4, 0x4F54});
        install_rom();
        poke16(ram::kPlayerGameFlag, 0xFF00);
        poke16(ram::kPeriodLength, 900);
    }
    // Gives D0 to D7 and A0 to A6 distinct values, so that a register that is not restored, or is
    // swapped with another, is noticed. A7 is left out because it is the stack pointer.
    GuestCallResult advance() {
        GuestCall call;
        for (int r = 0; r < 8; ++r) call.d(r, 0xD0000000u + static_cast<uint32_t>(r));
        for (int r = 0; r < 7; ++r) call.a(r, 0xA0000000u + static_cast<uint32_t>(r));
        return call.run(0x01A588, func_01A588);
    }
};

TEST_F(Periods, PeriodAdvance) {
    // With 0xFF00 in the demo column, a tie after period 3 leads to 4, but 21-17 skips to 5. With
    // 0 there the score is not weighed: 0-7 in period 3 gives 4, and leaving period 3 or 4 also
    // restarts, while leaving period 2 does not.
    struct Row {
        uint16_t period;
        uint8_t first, second;
        uint16_t demo;
        uint16_t after;
        bool restart;
    } rows[] = {
        {0, 0, 0, 0xFF00, 1, false},   {2, 3, 0, 0xFF00, 3, false},   {3, 21, 21, 0xFF00, 4, false},
        {3, 21, 17, 0xFF00, 5, false}, {4, 21, 21, 0xFF00, 5, false}, {3, 0, 7, 0, 4, true},
        {2, 0, 0, 0, 3, false},        {4, 0, 0, 0, 5, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period << " " << int(row.first) << "-"
                                        << int(row.second) << " demo " << row.demo);
        SetUp();
        poke16(ram::kPeriod, row.period);
        poke16(ram::kPlayerGameFlag, row.demo);
        set_points(ram::kTeamRecordSide1, row.first);
        set_points(ram::kTeamRecordSide2, row.second);
        const GuestCallResult r = advance();
        EXPECT_EQ(peek16(ram::kPeriod), row.after);
        // On a restart control passes to the reset routine, so the return and the registers are
        // checked only in the other branch.
        if (row.restart) {
            EXPECT_EQ(stand_in_calls(),
                      (std::vector<uint32_t>{kOtherFixtures, rom::kResetRoutine}));
        } else {
            EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kOtherFixtures});
            EXPECT_TRUE(r.returned_to_slot());
            EXPECT_EQ(0, std::memcmp(r.after.cpu.D, r.before.cpu.D, sizeof r.before.cpu.D));
            // Seven registers, as A7 changes when the return address is popped.
            EXPECT_EQ(0, std::memcmp(r.after.cpu.A, r.before.cpu.A, 7 * sizeof(uint32_t)));
        }
    }
}

// Setting 5 makes the condition change at a period advance, followed by the direction and graphics
// calls. Setting 4 leaves condition 2 in place and makes neither call.
TEST_F(Periods, ChangingFieldCondition) {
    for (uint16_t condition = 0; condition < 5; ++condition) {
        for (uint32_t seed : {1u, 0x12345678u, 0xDEADBEEFu}) {
            SCOPED_TRACE(testing::Message() << "condition " << condition << " seed " << seed);
            SetUp();
            poke16(ram::kFieldConditionSetting, 5);
            poke16(ram::kFieldCondition, condition);
            poke32(ram::kRandomSeed, seed);
            advance();
            EXPECT_EQ(stand_in_calls(),
                      (std::vector<uint32_t>{kOtherFixtures, kNewDirection, kFieldGraphics}));
            const uint16_t next = peek16(ram::kFieldCondition);
            // The test accepts any of the three successors, so it depends on the table row and not
            // on the exact random sequence.
            EXPECT_GE(next, 10 * condition + 1);
            EXPECT_LE(next, 10 * condition + 3);
        }
    }
    SetUp();
    poke16(ram::kFieldConditionSetting, 4);
    poke16(ram::kFieldCondition, 2);
    advance();
    EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{kOtherFixtures});
    EXPECT_EQ(peek16(ram::kFieldCondition), 2);
}

// The clock is reloaded from the period length, and bit 6, the swapped field ends, goes from set
// to clear.
TEST_F(Periods, QuarterBreak) {
    poke16(ram::kPeriod, 0);
    poke16(ram::kGameClock, 0);
    poke8(ram::kGameState, 0x40);
    const GuestCallResult r = GuestCall().run(0x01A576, func_01A576);
    EXPECT_EQ(peek16(ram::kPeriod), 1);
    EXPECT_EQ(peek16(ram::kGameClock), 900);
    EXPECT_EQ(peek8(ram::kGameState), 0x00);
    EXPECT_TRUE(r.returned_to_slot());
}

TEST_F(Periods, BetweenPlayTest) {
    // Periods 0 and 2 do not end here even at clock 0. Periods 1, 3 and 5 need clock 0, and bit 3
    // of flags5e, a try, normally holds the end back. In period 3 the try is pointless once the
    // team with the ball leads: 7-3 ends, 3-3 and 3-7 do not. In period 4 the score decides: 3-0
    // ends with 100 left on the clock, even with both flags set, while 3-3 goes on at clock 0.
    struct Row {
        uint16_t period, clock;
        uint8_t first, second;  // points; the first team has the ball
        uint8_t flags5e, flags62;
        bool ends;
        uint16_t after = 0;  // the period afterwards when not simply the next
    } rows[] = {
        {0, 0, 0, 0, 0, 0, false},        {2, 0, 0, 0, 0, 0, false},
        {1, 0, 0, 0, 0, 0, true},         {1, 1, 0, 0, 0, 0, false},
        {1, 0, 0, 0, 0x08, 0, false},     {1, 0, 0, 0, 0, 0x04, false},
        {3, 0, 0, 0, 0, 0, true},         {3, 0, 7, 3, 0x08, 0, true, 5},
        {3, 0, 3, 3, 0x08, 0, false},     {3, 0, 3, 7, 0x08, 0, false},
        {4, 100, 3, 0, 0, 0, true},       {4, 0, 3, 3, 0, 0, false},
        {4, 100, 0, 3, 0x08, 0x04, true}, {5, 0, 0, 0, 0, 0, true},
        {5, 0, 0, 0, 0x08, 0, false},     {7, 0, 0, 0, 0, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period << " clock " << row.clock << " "
                                        << int(row.first) << "-" << int(row.second) << " flags "
                                        << int(row.flags5e) << "/" << int(row.flags62));
        SetUp();
        poke16(ram::kPeriod, row.period);
        poke16(ram::kGameClock, row.clock);
        set_points(ram::kTeamRecordSide1, row.first);
        set_points(ram::kTeamRecordSide2, row.second);
        poke8(ram::kPlayFlags, row.flags5e);
        poke8(ram::kOutcomeFlags, row.flags62);
        const GuestCallResult r = GuestCall().run(0x01BE2E, func_01BE2E);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ((peek8(ram::kRecordingFlags) & 0x20) != 0, row.ends);
        // A zero in after means no special value: an ended period is then followed by the next
        // number and a running one stays. The row 7-3 in period 3 needs 5, because a decided game
        // skips the extra period.
        EXPECT_EQ(peek16(ram::kPeriod), row.after  ? row.after
                                        : row.ends ? row.period + 1
                                                   : row.period);
    }
}

TEST_F(Periods, EndOfPeriodSequence) {
    // A tie in period 3 selects the extra-period text, a lead the end-of-game text. Flag bit 2 is
    // varied along with it, as it decides whether the reload call and the new fade take place.
    struct Row {
        uint16_t period;
        uint8_t first, second;
        uint8_t flags;              // bit 2: the between-play phase
        std::vector<uint8_t> tail;  // the period text behind the score
    } rows[] = {
        {1, 0, 0, 0x0C, {'H', 'T'}},
        {3, 7, 7, 0x00, {'O', 'T'}},
        {3, 7, 3, 0x00, {'E', 'N', 'D', 'G'}},
        {4, 10, 3, 0x04, {'E', 'N', 'D', 'G'}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period);
        SetUp();
        poke16(ram::kPeriod, row.period);
        set_points(ram::kTeamRecordSide1, row.first);
        set_points(ram::kTeamRecordSide2, row.second);
        poke8(ram::kGameState, row.flags);
        poke16(ram::kPaletteFadeCounter, 0xFFFF);
        // Runs over 23 objects, ball included, so that the marker in word 74 can show both
        // clearing and sparing. Word 56 gets the player index, from which the goal-line run picks
        // its direction.
        for (int i = 0; i < 23; ++i) {
            poke16(object(i) + 74, 0x1234);
            poke16(object(i) + 56, static_cast<uint16_t>(i));
        }
        const GuestCallResult r = GuestCall().run(0x01BE96, func_01BE96);
        EXPECT_TRUE(r.returned_to_slot());
        const bool reload = row.flags & 0x04;
        // The reload has to come first. Without it the fade counter keeps its 0xFFFF.
        EXPECT_EQ(stand_in_calls(), reload ? (std::vector<uint32_t>{kReload, kOtherFixtures})
                                           : std::vector<uint32_t>{kOtherFixtures});
        EXPECT_EQ(peek16(ram::kPaletteFadeCounter), reload ? 28 : 0xFFFF);
        EXPECT_EQ(peek16(ram::kBannerKind), 2);
        EXPECT_EQ(peek16(ram::kBannerParameter), 8);
        EXPECT_EQ(peek16(ram::kBannerTime), 300);
        EXPECT_EQ(peek16(ram::kPlayTimer), 200);
        // The run entry does nothing while bit 2 is set, yet players of rows that start with it
        // must receive one. The phase therefore has to be cleared before the players are handled.
        EXPECT_EQ(peek8(ram::kGameState) & 0x0C, 0);
        EXPECT_NE(peek8(ram::kRecordingFlags) & 0x20, 0);
        // The period text stands at the end of the banner text.
        const uint16_t length = peek16(ram::kBannerText);
        // The length includes its own word, so this sum points just behind the text.
        uint32_t end = ram::kBannerText + length;
        // A zero filler byte at the end is stepped over, so the comparison meets the last real
        // character.
        if (peek8(end - 1) == 0) --end;
        for (size_t i = 0; i < row.tail.size(); ++i)
            EXPECT_EQ(peek8(end - row.tail.size() + i), row.tail[i]) << i;
        // Every player heads for a goal line; the ball is left alone.
        for (int i = 0; i < 22; ++i) {
            EXPECT_EQ(peek16(object(i) + 64), 28) << i;
            EXPECT_EQ(peek8(object(i) + 102), 1) << i;
            EXPECT_EQ(peek16(object(i) + 74), 0) << i;
        }
        EXPECT_EQ(peek16(object(22) + 74), 0x1234);
        // A1 has advanced by 22 objects and stops at the ball.
        EXPECT_EQ(r.after.cpu.A[1], (0xFF000000u | ram::kFieldObjects) + 22 * 128);
    }
}

TEST_F(Periods, GoalLineRunEntry) {
    // The entry packs two 12-bit numbers behind the byte 0x01. The target along the field is 400 =
    // 0x190 or -400 = 0xE70, stored as its low byte and then its top nibble; the across position
    // follows with its top nibble and low byte. So -400 with 0x7D0 gives 0x70, 0xE7, 0xD0. Indexes
    // 0 to 10 run to 400 and higher ones to -400, and bit 6 of the flags reverses this.
    struct Row {
        uint16_t index;
        uint8_t flags;  // bit 6: field ends swapped
        uint16_t across;
        uint8_t entry[4];
    } rows[] = {
        {10, 0x00, 0x0078, {0x01, 0x90, 0x10, 0x78}},
        {11, 0x00, 0x07D0, {0x01, 0x70, 0xE7, 0xD0}},
        {0, 0x40, 0x0000, {0x01, 0x70, 0xE0, 0x00}},
        {21, 0x40, 0x0FFF, {0x01, 0x90, 0x1F, 0xFF}},
        {3, 0x00, 0xFFF0, {0x01, 0x90, 0x1F, 0xF0}},       // only the low twelve bits
        {0xFFFF, 0x00, 0x0001, {0x01, 0x70, 0xE0, 0x01}},  // above 10 unsigned
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "index " << row.index << " flags " << int(row.flags));
        SetUp();
        // The direction must come from the index word at offset 56, not from the object's place in
        // the table: object 4 is used with indexes such as 21 and 0xFFFF.
        const uint32_t o = object(4);
        poke16(o + 56, row.index);
        poke16(o + 36, row.across);
        poke8(o + 66, 0x00);
        poke8(ram::kGameState, row.flags);
        const GuestCallResult r = GuestCall()
                                      .a(1, o)
                                      .a(0, 0xA0A0A0A0)
                                      .d(0, 0xD0D0D0D0)
                                      .d(2, 0xD2D2D2D2)
                                      .d(3, 0xD3D3D3D3)
                                      .run(0x01B8B4, func_01B8B4);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(peek8(o + 102 + k), row.entry[k]) << k;
        EXPECT_EQ(peek16(o + 64), 28);
        // Bit 1 is set in a byte that was zeroed before the call.
        EXPECT_EQ(peek8(o + 66), 0x02);
        EXPECT_EQ(r.after.cpu.D[2], 0xD2D2D2D2u);
        EXPECT_EQ(r.after.cpu.D[3], 0xD3D3D3D3u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
        EXPECT_EQ(r.after.cpu.A[1], o);
        EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
    }
    // While the between-play phase is marked nothing changes.
    SetUp();
    poke8(ram::kGameState, 0x04);
    const uint32_t o = object(2);
    GuestCall().a(1, o).run(0x01B8B4, func_01B8B4);
    // These fields were left untouched after SetUp, so zero means that neither the state, the flag
    // nor the entry was written.
    EXPECT_EQ(peek16(o + 64), 0);
    EXPECT_EQ(peek8(o + 66), 0);
    EXPECT_EQ(peek8(o + 102), 0);
}

}  // namespace
}  // namespace game_rules
