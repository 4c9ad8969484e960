// The pads in live play: the per-pad step and its side tests, the offence
// and defence steps, the actions they queue, the hand-off, the marked
// player's button, the aim, the player switch and the pad control records.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/field_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

// The bit positions matter as well as the masks: B is bit 4, C bit 5 and A bit 6, and kButtonBit
// stores those positions. Directions occupy the low bits of the pad byte.
constexpr uint8_t kUp = 0x01, kB = 0x10, kC = 0x20, kA = 0x40, kStart = 0x80;

class PadStepTest : public FieldTest {};

TEST_F(PadStepTest, ChoosesTheRoutineForThePadsSideAndReturnsBehindBoth) {
    struct Case {
        uint16_t side_word;
        bool side_two_has_ball;
        uint32_t expect;  // 0: no routine, the pad not read
    };
    // Side word 1 is the offence while bit 0x02 of the game state is clear, and side word 2 while
    // it is set. Any other nonzero word gets the defence routine, including 3, which matches
    // neither side. With 0 the step ends before it reads the pad.
    const Case kCases[] = {{1, false, kOffenceStandIn}, {2, false, kDefenceStandIn},
                           {2, true, kOffenceStandIn},  {1, true, kDefenceStandIn},
                           {3, false, kDefenceStandIn}, {0, false, 0}};
    for (const Case &c : kCases) {
        SetUp();
        // Side words take two bytes per pad and pad bytes take one, so pad 2 is at + 4 in one
        // table and at + 2 in the other.
        w16(ram::kControllerSides + 4, c.side_word);
        w8(ram::kGameState, c.side_two_has_ball ? 0x02 : 0x00);
        w8(ram::kPadBytes + 2, kUp | kA);
        auto r =
            call(GuestCall().d(4, 2).a(3, object(5)).d(6, 5).a(1, 0x1234), 0x01CFD8, func_01CFD8);
        EXPECT_TRUE(r.returned_to_slot());
        // The caller's two longs lie between the call and the code that follows. The step uses
        // them as its two possible targets and moves the return address past both: 2 * 4 = 8.
        EXPECT_EQ(r32(r.slot), tvxq_test::kGuestSentinel + 8) << "behind the two longs";
        EXPECT_EQ(r.after.cpu.A[1], 0x1234u);
        if (!c.expect) {
            EXPECT_TRUE(calls().empty());
            EXPECT_EQ(r8(ram::kPadKeptBytes + 2), 0) << "the pad is not read";
            continue;
        }
        ASSERT_EQ(addresses(), std::vector<uint32_t>{c.expect}) << c.side_word;
        EXPECT_EQ(calls()[0].d4, 2);
        // The kept byte was 0 before the call, so everything held now counts as newly pressed. The
        // step then stores the current byte for the next comparison.
        EXPECT_EQ(calls()[0].d1, kUp | kA) << "newly pressed";
        EXPECT_EQ(r8(ram::kPadKeptBytes + 2), kUp | kA);
        EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, ram::kControllerSides + 4)
            << "A0 as the routine left it";
    }
}

TEST_F(PadStepTest, StartAsksForTheMenuOnlyOutsideAPaletteFade) {
    // 0xFFFF stands for no fade. The value 0 still counts as a fade in progress, so Start is
    // ignored there just as it is at 5.
    for (uint16_t fade : {0xFFFFu, 0u, 5u}) {
        SetUp();
        w16(ram::kControllerSides, 1);
        w16(ram::kPaletteFadeCounter, fade);
        // 9 is no pad number, so the 0 expected after a request is recognisable as pad 0's own
        // number.
        w16(ram::kMenuPad, 9);
        w8(ram::kPadBytes, kStart);
        call(GuestCall().d(4, 0), 0x01CFD8, func_01CFD8);
        const bool asked = fade == 0xFFFF;
        EXPECT_EQ(count(0x00EF3E), asked ? 1u : 0u) << fade;
        EXPECT_EQ(r16(ram::kMenuPad), asked ? 0 : 9) << fade;
        EXPECT_EQ(count(kOffenceStandIn), 1u) << "the pad's routine still runs";
    }
}

TEST_F(PadStepTest, SideTestsAnswerInZ) {
    struct Case {
        uint16_t sides[4];
        bool side_two_has_ball;
        bool one, two, possession, other;  // Z clear = yes
    };
    // The first two answers tell whether some pad plays side 1 or side 2; the last two ask the
    // same about the side with the ball and the side without it. In the third row a lone pad on
    // side 1 turns from "possession" into "other" just because side 2 now has the ball.
    const Case kCases[] = {
        {{0, 0, 0, 2}, false, false, true, false, true},
        {{1, 0, 0, 0}, false, true, false, true, false},
        {{1, 0, 0, 0}, true, true, false, false, true},
        {{0, 0, 0, 0}, false, false, false, false, false},
        {{2, 1, 0, 0}, true, true, true, true, true},
    };
    for (const Case &c : kCases) {
        SetUp();
        for (int i = 0; i < 4; ++i) w16(ram::kControllerSides + 2 * i, c.sides[i]);
        w8(ram::kGameState, c.side_two_has_ball ? 0x02 : 0);
        const GuestCall g = GuestCall().d(0, 0xD0).a(0, 0xA0);
        auto yes = [](const GuestCallResult &r) { return (r.after.cpu.SR & kSrZ) == 0; };
        auto one = call(g, 0x01D088, func_01D088);
        EXPECT_EQ(yes(one), c.one);
        // D0 and A0 carry marker values because callers may keep data there across these tests;
        // both must come back unchanged.
        EXPECT_EQ(one.after.cpu.D[0], 0xD0u);
        EXPECT_EQ(yes(call(g, 0x01D058, func_01D058)), c.two);
        EXPECT_EQ(yes(call(g, 0x01D04E, func_01D04E)), c.possession);
        auto other = call(g, 0x01D080, func_01D080);
        EXPECT_EQ(yes(other), c.other);
        EXPECT_EQ(other.after.cpu.A[0], 0xA0u);
    }
}

class ActionTest : public FieldTest {};

// A player's actions form a ring of eight four-byte slots from +74, with the current offset at
// +64. Queuing steps back one slot and writes there, so the new action comes first and the
// interrupted one remains behind it.
TEST_F(ActionTest, ActionsTakeTheSlotInFrontOfTheCurrentOne) {
    struct Case {
        uint32_t address;
        RecompRoutine routine;
        uint8_t behaviour;
        int parameter;  // -1: unchanged
        bool word;
    };
    const Case kCases[] = {{0x01D25A, func_01D25A, 25, 0x06, false},
                           {0x01D282, func_01D282, 26, 0x06, false},
                           {0x01D2AA, func_01D2AA, 14, 0x06, false},
                           {0x01D2D2, func_01D2D2, 13, -1, false},
                           {0x01D2F4, func_01D2F4, 12, 1, true}};
    const uint32_t p = object(2);
    for (const Case &c : kCases) {
        for (uint16_t slot : {0u, 8u}) {
            SetUp();
            w16(p + 64, slot);
            w16(p + 28, 0x0006);
            // Gives every slot byte its own value, so a byte the routine should not touch can be
            // recognised by its position.
            for (uint32_t i = 0; i < 32; ++i) w8(p + 74 + i, static_cast<uint8_t>(0xA0 + i));
            auto r = call(GuestCall().a(3, p), c.address, c.routine);
            // The mask wraps the offset within the 32-byte ring: from 8 it goes to 4, and from 0
            // it goes to -4 & 0x1C = 0x1C, the last slot.
            const uint16_t next = (slot - 4) & 0x1C;
            EXPECT_EQ(r16(p + 64), next);
            EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, next);
            EXPECT_EQ(r8(p + 74 + next), c.behaviour) << std::hex << c.address;
            // The parameter is the low byte of the word at +28, here 6, for the first three
            // routines. The fourth leaves the old byte, 0xA1 + next, and the fifth writes a fixed
            // 1.
            EXPECT_EQ(r8(p + 75 + next),
                      c.parameter < 0 ? 0xA1 + next : static_cast<uint8_t>(c.parameter));
            EXPECT_EQ(r16(p + 76 + next), c.word ? 0x0804 : ((0xA2 + next) << 8 | (0xA3 + next)));
            // Bit 0x10 marks the player busy, which the offence and defence steps check before
            // accepting another action.
            EXPECT_EQ(r8(p + 66), 0x12);
            EXPECT_EQ(r8(p + 74 + slot), 0xA0 + slot) << "the current slot stays for later";
        }
    }
}

// What a pad step ended in, read from its effects: an action queued in
// front of the slot (its number), behaviour 15 in the current slot, a
// movement, a switch of the pad's player, the aim fixed, the button's
// release seen, or one of the stand-ins outside this part of the game.
enum Outcome : int {
    kNone = 0,
    // Starts at 100 so that these values cannot collide with the behaviour numbers outcome()
    // returns for a queued action, such as 12 or 26.
    kMoved = 100,
    kButton,
    kSwitched,
    kAim,
    kRelease,
    kBetweenPlays,
    kBanner
};

class OffenceTest : public FieldTest {
protected:
    static constexpr uint32_t kP = object(4);
    // The offence step of pad 1 for player 4 with the pad registers given.
    GuestCallResult offence(uint16_t d0, uint16_t d1, uint16_t d2 = 0, uint16_t d3 = 0,
                            uint16_t d7 = 1) {
        // D0 holds the direction code, 0 to 7 or 8 for none, combined with the held buttons. D1
        // has the newly pressed bits, D2 the changed ones and D3 the held ones; D7 is the amount
        // by which the press counter runs down in a step.
        return call(
            GuestCall().a(3, kP).d(6, 4).d(4, 1).d(0, d0).d(1, d1).d(2, d2).d(3, d3).d(7, d7),
            0x01D0BE, func_01D0BE);
    }
    void SetUp() override {
        FieldTest::SetUp();
        // The word at +56 gives each record its own player number.
        for (uint32_t n = 0; n < 22; ++n) w16(object(n) + 56, static_cast<uint16_t>(n));
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
        w16(kP + 56, 4);
        // With the current slot at 8, a queued action lands in slot 4, the place outcome() looks
        // at.
        w16(kP + 64, 8);
        w8(kP + 69, 22);
        w8(kP + 70, 15);
        w16(ram::kMotionScale, 80);
        w16(ram::kBallState, 0xFFFF);
        w16(ram::kMarkedPlayer, 0xFF00);
        // Well past frame 120, so the early part of the play, in which a hand-off attempt ends the
        // step, stays out of the way of the other tests.
        w16(ram::kPlayFrames, 500);
        w16(ram::kGoalLineCountdown, 0);
        w16(ram::kAimPointAcross, 20000);
        // Pad 1 plays side 1 and steers player 4; player 7 is free.
        w16(ram::kControllerSides + 2, 1);
        w16(ram::kControlledObjects + 2, 4);
        w16(object(7) + 0, 0);
        w16(object(7) + 36, 0);
        w16(ram::kButtonBit, 6);
        // 0xFFFB is -5, a hold not yet released. When the button in kButtonBit (6, which is A)
        // changes, the word becomes +5, and outcome() reads that as kRelease.
        w16(ram::kButtonHold, 0xFFFB);
    }
    // The first match wins, and movement is tested last because it is the weakest sign: a speed
    // may remain alongside another result. A test that uses another starting slot than 8 cannot
    // find its queued action through this method.
    int outcome() const {
        if (count(0x00FCDE) || count(0x00FEB8)) return kBetweenPlays;
        if (count(0x0228DA)) return kBanner;
        if (r16(kP + 64) == 4) return r8(kP + 74 + 4);
        if (r8(kP + 74 + 8) == 15) return kButton;
        if (r16(ram::kControlledObjects + 2) != 4) return kSwitched;
        if (r16(ram::kGaugeLevel) & 0x8000) return kAim;
        if (r16(ram::kButtonHold) == 5) return kRelease;
        if (r16(kP + 50) || r16(kP + 52)) return kMoved;
        return kNone;
    }
};

TEST_F(OffenceTest, OnePressOneOutcome) {
    struct Case {
        const char *what;
        bool carrier;
        uint16_t d0, d1, d2, d3;
        int16_t ahead;  // the player's +36 beyond the ball's
        int ends_in;
    };
    // A works up to 96 beyond the ball; at 97 it is ignored and the held direction moves the
    // player instead. C depends on who has the ball: 26 with a loose ball, 13 for the carrier, and
    // 13 also wins when B is pressed with it. Letting B go while the press counter is still
    // positive gives 14.
    const Case kCases[] = {
        {"nothing held", false, 0x08, 0, 0, 0, 0, kNone},
        {"a direction", false, 0x02, 0, 0, 0x01, 0, kMoved},
        {"B by a player without the ball", false, 0x18, kB, kB, kB, 0, kSwitched},
        {"A", false, 0x48, kA, kA, kA, 0, 25},
        {"A at 96 ahead", false, 0x48, kA, kA, kA, 96, 25},
        {"A at 97 ahead, a direction", false, 0x42, kA, kA, kA, 97, kMoved},
        {"C, ball loose", false, 0x28, kC, kC, kC, -200, 26},
        {"C, ball held by the carrier", true, 0x28, kC, kC, kC, 0, 13},
        {"B and C by the carrier", true, 0x38, kB | kC, kB | kC, kB | kC, 0, 13},
        {"B let go by the carrier", true, 0x02, 0, kB, 0, 0, 14},
    };
    for (const Case &c : kCases) {
        SetUp();
        if (c.carrier) w16(ram::kBallState, 4);
        w16(ram::kBallAlong, 100);
        w16(kP + 36, static_cast<uint16_t>(100 + c.ahead));
        w16(ram::kCarrierPressCounter, 6);
        offence(c.d0, c.d1, c.d2, c.d3);
        EXPECT_EQ(outcome(), c.ends_in) << c.what;
        EXPECT_EQ(r8(ram::kMarkerSlots + 2), 4) << c.what;
        // Input means a newly pressed button or a direction, the latter shown by a clear 0x08 in
        // the code. It takes the player under pad control (bit 0x02 at +67) and starts the
        // countdown at 60.
        const bool acted = c.d1 || !(c.d0 & 0x08);
        // A switch lets the player go, pad flag and all.
        if (c.ends_in != kSwitched) {
            EXPECT_EQ(bool(r8(kP + 67) & 0x02), acted) << c.what;
        }
        EXPECT_EQ(r16(ram::kGoalLineCountdown), acted ? 60 : 0) << c.what;
    }
}

TEST_F(OffenceTest, TheCarriersLongPress) {
    w16(ram::kBallState, 4);
    w16(kP + 36, 500);  // beyond the buttons' reach: movement only
    // The press frame loads the counter with 6 and subtracts nothing yet. With D7 at 4 the next
    // frames leave 2 and then -2, and falling below zero while B is held queues behaviour 12.
    // Letting go earlier would have meant 14, as in the table above.
    offence(0x12, kB, kB, kB, 4);
    EXPECT_EQ(r16(ram::kCarrierPressCounter), 6);
    EXPECT_EQ(outcome(), kMoved) << "the press frame moves";
    offence(0x12, 0, 0, kB, 4);
    EXPECT_EQ(r16(ram::kCarrierPressCounter), 2);
    EXPECT_EQ(r16(kP + 64), 8);
    offence(0x12, 0, 0, kB, 4);
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kCarrierPressCounter)), -2);
    EXPECT_EQ(outcome(), 12);
    EXPECT_EQ(r16(kP + 76 + 4), 0x0804);
}

TEST_F(OffenceTest, GatesBeforeThePress) {
    struct Case {
        const char *what;
        uint8_t game_state, menu, outcome, control, flags;
        uint16_t marked;
        uint16_t d1;
        int ends_in;
    };
    // These states are checked before the ordinary buttons, and the same A press shows where each
    // one diverts it. Busy blocks A but still lets B switch players. For a marked player, bit 0 of
    // the game state decides between behaviour 15 and the normal route, in which C brings the
    // banner and A queues 25 as usual.
    const Case kCases[] = {
        {"plays being chosen", 0x08, 0, 0, 0, 0, 0xFF00, kA, kBetweenPlays},
        {"kickoff with bit 1", 0x10, 0x02, 0, 0, 0, 0xFF00, kA, kNone},
        {"kickoff alone", 0x10, 0x00, 0, 0, 0, 0xFF00, kA, 25},
        {"a button waits", 0, 0, 0, 0x20, 0, 0xFF00, kA, kRelease},
        {"goal-line event", 0, 0, 0x01, 0, 0, 0xFF00, kA, kNone},
        {"busy, A", 0, 0, 0, 0, 0x10, 0xFF00, kA, kNone},
        {"busy, B", 0, 0, 0, 0, 0x10, 0xFF00, kB, kSwitched},
        {"aim mode", 0, 0, 0, 0x80, 0, 0xFF00, kC, kAim},
        {"marked, refresh", 0x01, 0x01, 0, 0, 0, 4, kA, kButton},
        {"marked, C banner", 0x00, 0x01, 0, 0, 0, 4, kC, kBanner},
        {"marked, A", 0x00, 0x01, 0, 0, 0, 4, kA, 25},
    };
    for (const Case &c : kCases) {
        SetUp();
        w8(ram::kGameState, c.game_state);
        w8(ram::kMenuFlags, c.menu);
        w8(ram::kOutcomeFlags, c.outcome);
        w8(kP + 67, c.control);
        w8(kP + 66, c.flags);
        w16(ram::kMarkedPlayer, c.marked);
        // The code 0x08 means no direction, so movement cannot cover up the result. Setting the
        // button in D2 as well is what lets the waiting-button row see its release.
        offence(0x08 | c.d1, c.d1, c.d1, c.d1);
        EXPECT_EQ(outcome(), c.ends_in) << c.what;
    }
}

TEST_F(OffenceTest, HandOffUpToFrame120EndsThePadStep) {
    struct Case {
        int16_t frames;
        uint8_t press;
        uint16_t holder, may;
        int16_t dx, dy;
        bool handed, step_ends;
        uint16_t receiver;
    };
    // Before frame 120 the early receiver, 7, is used, and from 120 on receiver 8. Up to and
    // including 120 the step ends here even when nothing is handed over; from 121 it goes on,
    // whether or not the ball changed hands.
    const Case kCases[] = {
        {100, kC, 4, 4, 112, 0, true, true, 7},   // 112^2 = 12544: within reach
        {100, kC, 4, 4, 112, 1, false, true, 7},  // 12545
        {120, kC, 4, 4, 0, 10, true, true, 8},    // from 120 the later receiver
        {121, kC, 4, 4, 0, 10, true, false, 8},
        {100, kC, 4, 5, 0, 10, false, true, 7},  // not the one who may hand off
        {100, 0, 4, 4, 0, 10, false, true, 7},
        {200, 0, 4, 4, 0, 10, false, false, 7},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kPlayFrames, static_cast<uint16_t>(c.frames));
        w16(ram::kBallState, c.holder);
        // Holding the ball is not enough: this word must name the holder too. In the fifth row it
        // names player 5, and player 4's press hands nothing over.
        w16(ram::kHandoffPlayer, c.may);
        w8(ram::kHandoffReceiverEarly, 7);
        w8(ram::kSpeedOverrideObject, 8);
        w8(kP + 67, 0x40);
        // The player stands away from the origin, so the reach test has to work with the
        // difference between the two players and not with the receiver's raw position.
        w16(kP + 0, 50);
        w16(kP + 36, 60);
        w16(object(c.receiver) + 0, static_cast<uint16_t>(50 + c.dx));
        w16(object(c.receiver) + 36, static_cast<uint16_t>(60 + c.dy));
        auto r = offence(0x02 | c.press, c.press, c.press, c.press);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(count(0x0208E2), c.handed ? 1u : 0u) << c.frames << " " << c.dy;
        if (c.handed) {
            EXPECT_EQ(calls()[0].d1, c.receiver);
            // Bit 0x40 is cleared once the ball has been handed over.
            EXPECT_FALSE(r8(kP + 67) & 0x40);
        }
        // Past the hand-off the step goes on: C with the ball held queues
        // behaviour 13, a direction alone moves.
        EXPECT_EQ(outcome() != kNone, !c.step_ends) << c.frames;
        if (c.step_ends) {
            EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, c.press) << "D0-D4 kept";
        }
    }
}

class ButtonTest : public FieldTest {};

TEST_F(ButtonTest, TheFirstOfACBecomesBehaviour15) {
    struct Case {
        uint16_t d1, d3;
        bool taken;
        uint8_t parameter, bit;
    };
    // A is tested before C, so both together give parameter 0. The parameters run 0, 1, 2 for A,
    // B, C, while the stored bits 6, 4, 5 are the buttons' real positions in the pad byte, which
    // the release test needs later.
    const Case kCases[] = {{kA | kC, kA | kC, true, 0, 6},
                           {kB, kB, true, 1, 4},
                           {kC, kC, true, 2, 5},
                           {0, kUp, false, 0, 0},
                           {0, 0, false, 0, 0}};
    const uint32_t p = object(1);
    w16(ram::kMotionScale, 80);
    w8(p + 69, 22);
    w8(p + 70, 15);
    for (const Case &c : kCases) {
        // The loop clears by hand what the routine writes instead of calling SetUp, because SetUp
        // could wipe the scale and the bytes at +69 and +70 prepared above.
        w16(p + 50, 0);
        w16(p + 52, 0);
        for (uint32_t i = 0; i < 8; ++i) w32(p + 74 + 4 * i, 0);
        w8(p + 66, 0);
        w8(p + 67, 0);
        w16(p + 64, 8);
        w16(ram::kButtonBit, 0);
        call(GuestCall().a(3, p).d(0, 2).d(1, c.d1).d(3, c.d3).d(7, 1), 0x01D322, func_01D322);
        EXPECT_EQ(r16(p + 64), 8) << "the slot is not moved";
        EXPECT_EQ(r8(p + 74 + 8), c.taken ? 15 : 0) << c.d1;
        EXPECT_EQ(r8(p + 75 + 8), c.parameter) << c.d1;
        EXPECT_EQ(r16(ram::kButtonBit), c.bit) << c.d1;
        EXPECT_EQ(bool(r8(p + 67) & 0x20), c.taken);
        EXPECT_EQ(bool(r8(p + 67) & 0x02), c.d3 != 0);
        // A press replaces the movement of that step; the player moves only if no button was taken
        // and something is held.
        EXPECT_EQ(r16(p + 50) != 0, !c.taken && c.d3) << "moved: " << c.d1;
    }
}

TEST_F(ButtonTest, TheReleaseMakesTheHoldWordPositive) {
    struct Case {
        uint16_t bit, changed;
        int16_t hold, after;
    };
    // Only a negative hold is turned round, and only by a change of the stored button: bit 6
    // matches A (0x40) and not B (0x10). -32768 has no positive counterpart in 16 bits, so
    // negating it gives the same word, and 0 stays 0.
    const Case kCases[] = {
        {6, kA, -9, 9}, {6, kB, -9, -9}, {4, kB, 5, 5}, {5, kC, -32768, -32768}, {5, kC, 0, 0}};
    for (const Case &c : kCases) {
        w16(ram::kButtonBit, c.bit);
        w16(ram::kButtonHold, static_cast<uint16_t>(c.hold));
        auto r = call(GuestCall().d(2, c.changed), 0x01D36C, func_01D36C);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kButtonHold)), c.after) << c.bit << " " << c.hold;
        EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, c.bit);
    }
}

TEST_F(ButtonTest, TheAimMovesBy8WithinTheBandAndCFixesIt) {
    struct Case {
        int16_t aim;
        uint16_t d0, d1;
        int16_t after;
        bool fixed;
    };
    // Codes 1 to 3 add 8, codes 5 to 7 subtract 8, and 0 and 4 are neutral. A step that would
    // reach 128 or -128 is dropped whole, not clamped: 119 goes to 127, but 120 stays. 0x12 shows
    // that a held button bit spoils the match with direction 2. C fixes the aim after that frame's
    // move, so 8 ends at 16.
    const Case kCases[] = {
        {0, 2, 0, 8, false},       {112, 1, 0, 120, false}, {120, 3, 0, 120, false},
        {119, 2, 0, 127, false},   {0, 6, 0, -8, false},    {-120, 7, 0, -120, false},
        {-119, 5, 0, -127, false}, {0, 0, 0, 0, false},     {0, 4, 0, 0, false},
        {0, 0x12, 0, 0, false},    {8, 2, kC, 16, true}};
    for (const Case &c : kCases) {
        w16(ram::kGaugeLevel, 0);
        w16(ram::kGaugeOffset, static_cast<uint16_t>(c.aim));
        auto r = call(GuestCall().d(0, c.d0).d(1, c.d1).d(2, 0xDDDD2222), 0x01D384, func_01D384);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kGaugeOffset)), c.after)
            << c.aim << " code " << c.d0;
        EXPECT_EQ(r16(ram::kGaugeLevel) == 0x8000, c.fixed);
        EXPECT_EQ(r.after.cpu.D[2], 0xDDDD2222u);
    }
    // With 0x8000 in the level word neither the direction nor another C changes the offset.
    w16(ram::kGaugeLevel, 0x8000);
    w16(ram::kGaugeOffset, 8);
    call(GuestCall().d(0, 2).d(1, kC), 0x01D384, func_01D384);
    EXPECT_EQ(r16(ram::kGaugeOffset), 8) << "fixed";
}

class SwitchTest : public FieldTest {
protected:
    void place(uint32_t n, int16_t across, int16_t along) {
        w16(object(n) + 0, static_cast<uint16_t>(across));
        w16(object(n) + 36, static_cast<uint16_t>(along));
        w16(object(n) + 56, static_cast<uint16_t>(n));
    }
    void SetUp() override {
        FieldTest::SetUp();
        // Puts everyone at the same distant point, so the few players a test places near the ball
        // are the real candidates.
        for (uint32_t n = 0; n < 22; ++n) place(n, 1000, 1000);
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
        w16(ram::kAimPointAcross, 20000);
    }
};

TEST_F(SwitchTest, OffenceTakesTheNearestFreePlayerToTheBall) {
    w16(ram::kControllerSides + 2, 1);
    w16(ram::kControlledObjects + 2, 3);
    w8(object(3) + 67, 0x02 | 0x04);
    w16(ram::kBallState, 3);
    w16(ram::kBallObject, 0);
    w16(ram::kBallAlong, 0);
    // A byte write to a big-endian word sets its high half, the whole units of the speed. Half of
    // 20 and -20 moves the target from (0, 0) to (10, -10), exactly where players 3, 6 and 8
    // stand.
    w8(ram::kBallObject + obj::kVelocityAcross, 0x14);  // half of 20 across
    w8(ram::kBallObject + obj::kVelocityAlong, 0xEC);   // half of -20 along
    place(3, 10, -10);  // the pad's own player is never chosen again
    place(6, 10, -10);
    place(8, 10, -10);  // equal: the lower-numbered one, examined later, wins
    place(9, 11, -10);
    w16(ram::kControlledObjects + 6,
        9);  // nor one another pad steers (the side word of pad 3 is 0)
    auto r = call(GuestCall().d(4, 1).a(3, object(3)).d(6, 3), 0x01D3E2, func_01D3E2);
    EXPECT_EQ(r16(ram::kControlledObjects + 2), 6);
    EXPECT_EQ(r8(object(3) + 67), 0x04) << "only the pad flag is cleared";
    // The search runs from higher to lower player numbers in steps of 128 bytes, and the pointer
    // ends one record below player 0. That order is why 6 beats 8 at equal distance.
    EXPECT_EQ(r.after.cpu.A[2] & 0xFFFFFF, object(0) - 128);
    EXPECT_EQ(r.after.cpu.D[4], 1u);
}

TEST_F(SwitchTest, DefenceLooksAheadOrAtTheAimPoint) {
    w16(ram::kControllerSides + 0, 2);
    w16(ram::kControlledObjects + 0, 12);
    // With player 3 holding the ball, the target lies 16 further along than the ball, so player 14
    // wins although player 15 stands on the ball itself.
    w16(ram::kBallState, 3);
    place(12, 0, 0);
    place(14, 0, 16);  // the point: ball +36 plus 16
    place(15, 0, 0);
    call(GuestCall().d(4, 0).a(3, object(12)).d(6, 12), 0x01D402, func_01D402);
    EXPECT_EQ(r16(ram::kControlledObjects), 14);
    // A loose ball with an aim point: that point alone.
    w16(ram::kBallState, 0xFFEF);
    w16(ram::kAimPointAcross, 300);
    w16(ram::kAimPointAlong, 40);
    place(20, 300, 40);
    call(GuestCall().d(4, 0).a(3, object(14)).d(6, 14), 0x01D402, func_01D402);
    EXPECT_EQ(r16(ram::kControlledObjects), 20);
    // No controller on that side: nothing changes.
    w16(ram::kControllerSides + 0, 1);
    call(GuestCall().d(4, 0).a(3, object(20)).d(6, 20), 0x01D402, func_01D402);
    EXPECT_EQ(r16(ram::kControlledObjects), 20);
}

TEST_F(SwitchTest, HandingOverGoesToTheFirstPadOfTheSideWithTheBall) {
    // Pad 1 plays the side without the ball and must be passed over, which makes pad 2 the first
    // match. Pad 3 plays the right side too but keeps its player, because the search stops at the
    // first hit.
    w16(ram::kControllerSides + 2, 2);
    w16(ram::kControllerSides + 4, 1);
    w16(ram::kControllerSides + 6, 1);
    w16(ram::kControlledObjects + 4, 5);
    w16(ram::kControlledObjects + 6, 6);
    w8(object(5) + 67, 0xFF);
    call(GuestCall().d(0, 7), 0x01D4AA, func_01D4AA);
    EXPECT_EQ(r16(ram::kControlledObjects + 4), 7);
    EXPECT_EQ(r16(ram::kControlledObjects + 6), 6);
    // 0xFF becomes 0xFD: the former player loses the pad flag, bit 0x02, and keeps the other bits.
    EXPECT_EQ(r8(object(5) + 67), 0xFD);
    call(GuestCall().d(0, 6), 0x01D4AA, func_01D4AA);
    EXPECT_EQ(r16(ram::kControlledObjects + 4), 7) << "already steered by pad 3";
    w8(ram::kGameState, 0x02);
    w16(ram::kControllerSides + 2, 1);
    auto r = call(GuestCall().d(0, 9), 0x01D4AA, func_01D4AA);
    EXPECT_EQ(r16(ram::kControlledObjects + 2), 0xFF00) << "no pad plays side 2";
    EXPECT_EQ(r.after.cpu.D[0], 9u);
}

TEST_F(SwitchTest, MarkersAndTheHardHitSound) {
    // The impact is compared unsigned against 15: 16 is the first value with a sound, and 0x8000
    // sounds as well, although it would be negative as a signed word.
    for (uint16_t impact : {15u, 16u, 0x8000u}) {
        stand_ins().calls.clear();
        // The marker slot takes the low byte, the player number 5; the 0x12 in the high byte must
        // not show up there.
        w16(object(5) + 56, 0x1205);
        w16(object(5) + 126, impact);
        auto r = call(GuestCall().a(3, object(5)).d(4, 3), 0x01D5D8, func_01D5D8);
        EXPECT_EQ(r8(ram::kMarkerSlots + 6), 0x05);
        EXPECT_EQ(stand_ins().sounds.size(), impact > 15 ? 1u : 0u) << "a hit sound: " << impact;
        stand_ins().sounds.clear();
        EXPECT_EQ(r.after.cpu.A[2] & 0xFFFFFF, ram::kMarkerSlots + 6);
    }
}

// Reuses the offence fixture for its player, its defaults and outcome(), and then changes the
// pad's side.
class DefenceTest : public OffenceTest {
protected:
    GuestCallResult defence(uint16_t d0, uint16_t d1) {
        return call(GuestCall().a(3, kP).d(6, 4).d(4, 1).d(0, d0).d(1, d1).d(7, 1), 0x01D502,
                    func_01D502);
    }
    void SetUp() override {
        OffenceTest::SetUp();
        // Pad 1 defends: it plays side 2 and steers player 4 for this test;
        // player 14 is free.
        w16(ram::kControllerSides + 2, 2);
        w16(object(14) + 0, 0);
        w16(object(14) + 36, 0);
    }
};

TEST_F(DefenceTest, ButtonsInterruptTheBehaviourNearTheBall) {
    struct Case {
        const char *what;
        uint16_t d0, d1;
        uint8_t flags, control, menu;
        int16_t ball_state, ahead;
        int ends_in;
        int queued;  // -1: none
    };
    // A comes before C when both are pressed, and its reach of 96 is the same as on the offence. C
    // queues 33 against a held ball, but 26 when the ball is loose (-17 is 0xFFEF) or bit 1 of the
    // menu flags is set. In rows with a queued action the ends_in value is not looked at.
    const Case kCases[] = {
        {"B switches even when busy", 0x18, kB, 0x10, 0, 0, 3, 0, kSwitched, -1},
        {"busy", 0x48, kA, 0x10, 0, 0, 3, 0, kNone, -1},
        {"aim mode", 0x28, kC, 0, 0x80, 0, 3, 0, kAim, -1},
        {"nothing", 0x08, 0, 0, 0, 0, 3, 0, kNone, -1},
        {"Start alone moves nowhere", 0x08, kStart, 0, 0, 0, 3, 0, kNone, -1},
        {"A and C", 0x68, kA | kC, 0, 0, 0, 3, 96, kNone, 25},
        {"A too far ahead, a direction", 0x42, kA, 0, 0, 0, 3, 97, kMoved, -1},
        {"C with the ball held", 0x28, kC, 0, 0, 0, 3, 0, kNone, 33},
        {"C with bit 1 of $FFDC60", 0x28, kC, 0, 0, 0x02, 3, 0, kNone, 26},
        {"C with the ball loose", 0x28, kC, 0, 0, 0, -17, 0, kNone, 26},
        {"a direction", 0x03, 0, 0, 0, 0, 3, 0, kMoved, -1},
    };
    for (const Case &c : kCases) {
        SetUp();
        w8(kP + 66, c.flags);
        w8(kP + 67, c.control);
        w8(ram::kMenuFlags, c.menu);
        w16(ram::kBallState, static_cast<uint16_t>(c.ball_state));
        w16(ram::kBallAlong, 0);
        w16(kP + 36, static_cast<uint16_t>(c.ahead));
        // From slot 0 a queued action wraps round to 0x1C. outcome() doesn't look there, so the
        // slot, the behaviour and the parameter from +28 are checked directly.
        w16(kP + 64, 0);
        w16(kP + 28, 5);
        defence(c.d0, c.d1);
        if (c.queued >= 0) {
            EXPECT_EQ(r16(kP + 64), 0x1C) << c.what;
            EXPECT_EQ(r8(kP + 74 + 0x1C), c.queued) << c.what;
            EXPECT_EQ(r8(kP + 75 + 0x1C), 5) << c.what;
            // The offence's actions set both bits, 0x12. The defence leaves out 0x10, so a further
            // button can interrupt the action just queued.
            EXPECT_EQ(r8(kP + 66) & 0x12, 0x02) << "not made busy: " << c.what;
        } else {
            EXPECT_EQ(r16(kP + 64), 0) << c.what;
            EXPECT_EQ(outcome(), c.ends_in) << c.what;
        }
    }
    SetUp();
    // Start counts as a new press and so takes the player under pad control, although it queues
    // nothing and code 8 gives no movement.
    defence(0x08, kStart);
    EXPECT_EQ(r8(kP + 67) & 0x02, 0x02) << "Start alone still marks pad control";
    SetUp();
    // Bit 0x08 of the game state means plays are still being chosen. It diverts the step before
    // the buttons are handled, so A queues nothing.
    w8(ram::kGameState, 0x08);
    defence(0x48, kA);
    EXPECT_EQ(outcome(), kBetweenPlays);
}

}  // namespace
}  // namespace field_test
