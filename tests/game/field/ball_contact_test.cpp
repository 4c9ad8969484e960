// The ball contact decision: nothing, a catch, a deflection or the outcome
// of a special ball state, by the ball's height and direction, the aim
// point, the player's side, mark, reach and hands, and the two draws.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/contact_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

constexpr uint32_t kPlayer = 7;
// In the 68000 status register bit 2 is Z, so kZ enters the routine with Z set and kNoZ with Z
// clear. The routine takes Z as an input: when it is clear, no calls are made and the ball state
// stays as it was.
constexpr uint16_t kZ = 0x2704, kNoZ = 0x2700;

enum Outcome { kNothing, kCatch, kUp, kAway };

// The outcome comparison in Decisions goes through this function on both sides. EXPECT_EQ on two
// const char pointers compares addresses, which works because equal outcomes return the same entry
// of one static table, and a failure prints a word instead of a number. The table must keep the
// order of Outcome.
const char *name(Outcome o) {
    static const char *const kNames[] = {"nothing", "catch", "up", "away"};
    return kNames[o];
}

class BallContactTest : public ContactTest {
protected:
    // Leaves a defender with reach 20 and a falling ball at height 10, so that a winning draw is
    // enough for a catch. The countdowns start at 0xFF00, which cannot be mistaken for the 70 or
    // 30 that a catch writes.
    void SetUp() override {
        ContactTest::SetUp();
        put_player(kPlayer, 0, 0, false);
        w16(object(kPlayer) + 124, 20);
        w16(ram::kBallState, 0xFFEF);
        w16(ram::kBallObject + obj::kHeight, 10);
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(-100));
        w16(ram::kAimPointAcross, 100);
        w16(ram::kDefenderRange, 10);
        w16(ram::kGoalLineCountdown, 0xFF00);
        w16(ram::kReceptionCountdown, 0xFF00);
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
    }
    void decide(uint16_t sr = kZ) {
        call(GuestCall()
                 .a(3, 0xFF000000u | ram::kBallObject)
                 .a(2, 0xFF000000u | object(kPlayer))
                 .sr(sr),
             0x021050, func_021050);
    }
    // A catch is recognised first, by the player's number in the ball state, whatever sounds were
    // played. Otherwise sound 2 followed by 47 means up and 2 followed by 48 means away. Any other
    // non-empty list fails the expectation, though the function still returns kNothing.
    static Outcome outcome() {
        if (r16(ram::kBallState) == kPlayer) return kCatch;
        const std::vector<uint16_t> &s = stand_ins().sounds;
        if (s.size() >= 2 && s[0] == 2 && s[1] == 47) return kUp;
        if (s.size() >= 2 && s[0] == 2 && s[1] == 48) return kAway;
        EXPECT_TRUE(s.empty());
        return kNothing;
    }
    // The ranges of the draws made, in order.
    static std::vector<uint16_t> ranges() {
        std::vector<uint16_t> v;
        for (const Seen &s : calls())
            if (s.address == 0x01C09C) v.push_back(s.d0);
        return v;
    }
};

TEST_F(BallContactTest, Decisions) {
    struct Case {
        const char *what;
        // A rise of 0 already counts as rising and -1 as falling. For a rising ball the rows put
        // the defender's limit between reach 16 (nothing) and 17 (deflected up).
        int16_t height, rise;
        // Without the aim point the catch draw has eight times the range: 30 becomes 240 for an
        // unmarked receiver and 240 becomes 1920 for a defender.
        bool aim, offence, marked;
        int16_t reach;
        uint8_t hands, play_flags;
        std::vector<uint16_t> draws;
        Outcome want;
        std::vector<uint16_t> ranges;  // the draws' ranges (up to the decision's own)
    };
    // The catch rows fit a limit of hands + 8 in byte arithmetic: with hands 0 a draw of 8 catches
    // and 9 misses, with 50 a draw of 59 misses, and 248 + 8 wraps to 0, so a draw of 1 misses. A
    // knock then needs a draw below hands: with 50, 49 knocks and 50 does not. Hands 128 is -128
    // as a signed byte, so even a draw of 0 does not knock.
    const Case kCases[] = {
        {"out of reach", 21, -100, true, false, false, 20, 0, 0, {}, kNothing, {}},
        {"high falling ball, defender", 20, -100, true, false, false, 20, 0, 0, {}, kAway, {}},
        {"height 4", 4, -100, true, true, false, 20, 0, 0, {}, kNothing, {}},
        {"rising, no aim point", 10, 100, false, false, false, 20, 0, 0, {}, kNothing, {}},
        {"rising, short defender", 10, 100, true, false, false, 16, 0, 0, {}, kNothing, {}},
        {"rising, tall defender", 10, 0, true, false, false, 17, 0, 0, {}, kUp, {}},
        {"rising, unmarked receiver", 10, 100, true, true, false, 20, 0, 0, {}, kNothing, {}},
        {"rising, marked receiver", 10, 100, true, true, true, 20, 0, 0, {1}, kCatch, {2}},
        {"marked, no aim point", 10, -1, false, true, true, 20, 0, 0, {8}, kCatch, {16}},
        {"receiver catches", 10, -1, true, true, false, 20, 0, 0, {8}, kCatch, {30}},
        {"receiver misses, no knock",
         10,
         -1,
         true,
         true,
         false,
         20,
         50,
         0,
         {59, 50},
         kNothing,
         {30, 100}},
        {"receiver knocks it", 10, -1, true, true, false, 20, 50, 0, {59, 49}, kAway, {30, 100}},
        {"receiver, no aim point", 10, -1, false, true, false, 20, 0, 0, {9}, kNothing, {240, 100}},
        {"defender intercepts", 15, -1, true, false, false, 20, 0, 0, {8}, kCatch, {240}},
        {"defender, no aim point",
         15,
         -1,
         false,
         false,
         false,
         20,
         0,
         0,
         {9, 99},
         kNothing,
         {1920, 42}},
        {"defender knocks it", 15, -1, true, false, false, 20, 40, 0, {49, 39}, kAway, {240, 42}},
        {"defender under a kick", 15, -1, true, false, false, 20, 40, 0x08, {39}, kAway, {50}},
        {"hands 248 wrap to 0",
         10,
         -1,
         true,
         true,
         false,
         20,
         248,
         0,
         {1, 99},
         kNothing,
         {30, 100}},
        {"hands 128 never knock",
         10,
         -1,
         true,
         true,
         false,
         20,
         128,
         0,
         {200, 0},
         kNothing,
         {30, 100}},
    };
    for (const Case &c : kCases) {
        // The framework runs SetUp once per test, so each row calls it again. Otherwise a ball
        // state left by one row's catch would be read as a catch in the next.
        SetUp();
        w16(ram::kBallObject + obj::kHeight, static_cast<uint16_t>(c.height));
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(c.rise));
        w16(ram::kAimPointAcross, c.aim ? 100 : 20000);
        w8(object(kPlayer) + 66, c.offence ? 0x20 : 0x00);
        w8(object(kPlayer) + 67, c.marked ? 0x40 : 0x00);
        w16(object(kPlayer) + 124, static_cast<uint16_t>(c.reach));
        w8(object(kPlayer) + 71, c.hands);
        w8(ram::kPlayFlags, c.play_flags);
        answers().draws = c.draws;
        decide();
        EXPECT_EQ(name(outcome()), name(c.want)) << c.what;
        std::vector<uint16_t> seen = ranges();
        // Only surplus draws are cut off; a list that is too short keeps its length and fails the
        // comparison.
        if (seen.size() > c.ranges.size()) seen.resize(c.ranges.size());  // the deflection's own
        EXPECT_EQ(seen, c.ranges) << c.what;
    }
}

TEST_F(BallContactTest, ATallDefenderKnockingARisingBallCountsForHisSide) {
    w16(ram::kBallObject + obj::kVelocityUp, 100);
    w16(object(kPlayer) + 124, 17);
    decide();
    // Stops the test unless there is exactly one such call, so the loop below cannot pass by
    // finding nothing to check.
    ASSERT_EQ(count(0x01B1B0), 1u);
    for (const Seen &s : calls())
        if (s.address == 0x01B1B0) {
            EXPECT_EQ(s.d0, 1);
            EXPECT_EQ(s.d1, 64);
        }
}

TEST_F(BallContactTest, ACatchSetsItsCountdownAndTheGainedBallBit) {
    // A defender: the goal-line countdown, not the reception countdown.
    answers().draws = {0};
    decide();
    EXPECT_EQ(r16(ram::kBallState), kPlayer);
    EXPECT_EQ(r16(ram::kGoalLineCountdown), 70);
    EXPECT_EQ(r16(ram::kReceptionCountdown), 0xFF00);
    EXPECT_TRUE(r8(ram::kPlayFlags) & 0x20);
    // A player of the side with the ball: the reception countdown.
    SetUp();
    // SetUp has restored both countdowns and put him back on defence. This bit moves him to the
    // other side, where the same winning draw starts the other countdown.
    w8(object(kPlayer) + 66, 0x20);
    answers().draws = {0};
    decide();
    EXPECT_EQ(r16(ram::kBallState), kPlayer);
    EXPECT_EQ(r16(ram::kGoalLineCountdown), 0xFF00);
    EXPECT_EQ(r16(ram::kReceptionCountdown), 30);
    EXPECT_TRUE(r8(ram::kPlayFlags) & 0x20);
}

// The special states take the ball below height 5 too, but not above the
// reach; each starts with its own skill test (the kickoff's and the kicked
// ball's draw 16, the dead ball's 50).
TEST_F(BallContactTest, SpecialStatesGoToTheirOutcomes) {
    struct Case {
        const char *what;
        uint16_t state;
        uint8_t game_state;
        int16_t height;
        std::vector<uint16_t> ranges;
    };
    // The kickoff rows keep the ball state 0xFFEF of the ordinary contact tests, so the game state
    // 0x10 is what selects their outcome.
    const Case kCases[] = {
        {"kickoff", 0xFFEF, 0x10, 1, {16}},
        {"kicked ball", 0xFFE7, 0, 1, {16}},
        {"dead ball", 0xFFE3, 0, 1, {50}},
        {"kickoff out of reach", 0xFFEF, 0x10, 21, {}},
        {"dead ball out of reach", 0xFFE3, 0, 21, {}},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallState, c.state);
        w8(ram::kGameState, c.game_state);
        w16(ram::kBallObject + obj::kHeight, static_cast<uint16_t>(c.height));
        w16(ram::kAimPointAcross, 20000);
        answers().draws = {49};  // every skill test lost
        decide();
        // Here the whole list is compared, so a second draw would fail the row, and the rows at
        // height 21, one above the reach, must make none.
        EXPECT_EQ(ranges(), c.ranges) << c.what;
        EXPECT_TRUE(stand_ins().sounds.empty()) << c.what;
    }
}

TEST_F(BallContactTest, Object23TouchesNothing) {
    // With Z set, the same set-up and a draw of 0 give a catch, so the clear Z flag alone accounts
    // for the empty call list.
    answers().draws = {0};
    decide(kNoZ);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(r16(ram::kBallState), 0xFFEF);
}

}  // namespace
}  // namespace field_test
