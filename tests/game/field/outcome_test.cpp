// The contact outcomes of the special balls (a kickoff in play, the two
// kicked-ball states, a dead ball) with their skill tests, and the check of
// a ball gained by contact, whose change-of-hands path ends behind its
// banner block in the interpreter.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/contact_fixture.h"
#include "tests/support/asm68k.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

// The ball state word holds a player's number while that player has the ball, so a take shows up
// in these tests as this number in kBallState.
constexpr uint32_t kPlayer = 7;

class OutcomeTest : public ContactTest {
protected:
    // The table tests call this again for each case, so whatever a case changes and a later one
    // relies on must be set back here. The defaults describe a falling ball with no aim point, 200
    // along and 3 high, and a player who is not on the offence.
    void SetUp() override {
        ContactTest::SetUp();
        put_player(kPlayer, 0, 200, false);
        w8(object(kPlayer) + 119, 0x47);
        w16(ram::kBallState, 0xFFEF);
        w16(ram::kBallObject + obj::kAlong, 200);
        w16(ram::kBallObject + obj::kHeight, 3);
        // A negative rise means the ball is falling. Together with the aim value 20000, which
        // stands for no aim point, it passes the kickoff's gate unless a test changes both.
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(-100));
        w16(ram::kAimPointAcross, 20000);
        // 0x5555 is a filler the routines are not expected to write, so a test can tell "left
        // alone" from "set to 0". The countdown's 0xFF00 below plays the same part against the 60
        // written when play goes on.
        w16(ram::kResultCode, 0x5555);
        w16(ram::kPlayCategory, 0x5555);
        w16(ram::kReferenceSpot, 0x5555);
        w16(ram::kGoalLineCountdown, 0xFF00);
        w16(ram::kBannerTime, 0xFFFF);
        // 0xFF00 in a pad's word means that the pad steers nobody.
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
        // The banner blocks behind the calls: kind, time, parameter, text.
        for (uint32_t block : {0x021314u, 0x0213D4u, 0x021452u, 0x0211FAu}) {
            rom().put16(block, 2).put16(block + 2, 90).put16(block + 4, 4);
        }
        // These words sit at block + 6 and give the distance from their own address to the code
        // behind the block. For the change of hands, 0x0211FA + 6 = 0x021200, and 0x021200 + 0x14
        // = 0x021214, the address where GainedBallTest places its code.
        rom().put16(0x02131A, 0x0018).put16(0x0213DA, 0x000C).put16(0x021458, 0x000E);
        rom().put16(0x021200, 0x0014);
        rom().install();
    }
    // The routines take the ball's record in A3 and the player's in A2. The high byte 0xFF gives
    // the addresses the form a sign-extended short address has on the 68000, whose bus ignores the
    // top eight bits.
    tvxq_test::GuestCallResult outcome(uint32_t address, RecompRoutine routine) {
        return call(
            GuestCall().a(3, 0xFF000000u | ram::kBallObject).a(2, 0xFF000000u | object(kPlayer)),
            address, routine);
    }
    // Overwrites the whole flag byte at +66, so it has to follow SetUp and come before any other
    // flag a test wants there. Without this call the player counts as the receiving or defending
    // side.
    static void offence() { w8(object(kPlayer) + 66, 0x20); }
    static bool taken() { return r16(ram::kBallState) == kPlayer; }
    // Stores a raw byte. Whether 0xC8 means 200 or -56 depends on the routine under test, and the
    // skill tables check exactly that.
    static void hands(uint8_t h) { w8(object(kPlayer) + 71, h); }
};

// Each skill test: the draw against the hands, by the comparison its
// routine makes.
TEST_F(OutcomeTest, SkillTests) {
    struct Case {
        uint32_t address;
        RecompRoutine routine;
        uint16_t state;
        uint8_t hands;
        uint16_t draw;
        bool wins;
    };
    // Equality wins in both formulas. With hands 11, draw 15 gives 15 - 4 = 11 and takes the ball;
    // with 0xFB, which is -5, even draw 0 gives -4 and fails. In the other formula 12 + 0xF4 =
    // 0x100 leaves 0 in the low byte, so draw 0 wins and draw 1 loses.
    const Case kCases[] = {
        // random(16) - 4 against the hands as signed bytes
        {0x02122A, func_02122A, 0xFFEF, 0, 4, true},
        {0x02122A, func_02122A, 0xFFEF, 0, 5, false},
        {0x02122A, func_02122A, 0xFFEF, 11, 15, true},
        {0x02122A, func_02122A, 0xFFEF, 0xFB, 0, false},
        {0x02133A, func_02133A, 0xFFE7, 0, 4, true},
        {0x02133A, func_02133A, 0xFFE7, 0, 5, false},
        // random(50) against 12 + hands, added in the low byte
        {0x0212AA, func_0212AA, 0xFFE3, 0, 12, true},
        {0x0212AA, func_0212AA, 0xFFE3, 0, 13, false},
        {0x0212AA, func_0212AA, 0xFFE3, 37, 49, true},
        {0x0212AA, func_0212AA, 0xFFE3, 0xF4, 0, true},
        {0x0212AA, func_0212AA, 0xFFE3, 0xF4, 1, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        // The player must be on the offence for taken() to reveal the draw: at 0x02133A the
        // receiving side can win its skill test and still not hold the ball, as the kicked-ball
        // tests below show.
        offence();
        // Each routine gets the ball state it belongs to. None of these words equals a player's
        // number, so a lost draw leaves taken() false.
        w16(ram::kBallState, c.state);
        hands(c.hands);
        answers().draws = {c.draw};
        outcome(c.address, c.routine);
        EXPECT_EQ(taken(), c.wins)
            << std::hex << c.address << " hands " << int(c.hands) << " draw " << c.draw;
    }
}

TEST_F(OutcomeTest, KickoffNeedsAFallingBallOrNoAimPoint) {
    struct Case {
        int16_t rise;
        uint16_t aim;
        bool drawn;
    };
    // A rise of 0 already counts as not falling, so with an aim point set there is no draw, while
    // -1 allows one. With 20000 in the aim word the direction of the ball no longer matters, and
    // even a rise of 5 leads to a draw.
    const Case kCases[] = {{0, 100, false}, {-1, 100, true}, {0, 20000, true}, {5, 20000, true}};
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(c.rise));
        w16(ram::kAimPointAcross, c.aim);
        answers().draws = {15};
        outcome(0x02122A, func_02122A);
        // The test counts the draw itself, not its result, so it doesn't matter here whether the
        // player gets the ball.
        EXPECT_EQ(count(0x01C09C), c.drawn ? 1u : 0u) << c.rise << " " << c.aim;
    }
}

// offence() is not called, which makes the player a receiver. The take then writes a result, the
// spots and the after-play timer, and the countdown that belongs to continuing play keeps its
// filler.
TEST_F(OutcomeTest, KickoffTakenByTheReceivingSideEndsThePlay) {
    w8(ram::kGameState, 0x10);
    answers().draws = {0};
    outcome(0x02122A, func_02122A);
    EXPECT_TRUE(taken());
    EXPECT_EQ(r16(ram::kResultCode), 8);
    // The category is signed: -8 for a kickoff taken here, against +8 for the kicked ball in the
    // tests below.
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kPlayCategory)), -8);
    EXPECT_EQ(r16(ram::kReferenceSpot), 200);
    EXPECT_EQ(r16(ram::kPlayTimer), 60);
    EXPECT_EQ(r16(ram::kAfterPlayThreshold), 30);
    EXPECT_EQ(r16(ram::kPlayEndSpot), 200);
    EXPECT_EQ(r16(ram::kDeadBallSpot), 200);
    EXPECT_FALSE(r8(ram::kGameState) & 0x10);
    EXPECT_TRUE(r8(ram::kBallObject + obj::kFlagsA) & 0x04);
    EXPECT_EQ(r16(ram::kGoalLineCountdown), 0xFF00);
}

// The counterpart of the test before: the same winning draw, but the offence flag makes the player
// a kicker. The spot is still recorded and both kickoff bits (0x30) are cleared, while the result
// and the play timer stay as they were and the countdown starts at 60.
TEST_F(OutcomeTest, KickoffRecoveredByTheKickingSidePlaysOn) {
    offence();
    w8(ram::kGameState, 0x30);
    answers().draws = {0};
    outcome(0x02122A, func_02122A);
    EXPECT_TRUE(taken());
    EXPECT_EQ(r16(ram::kResultCode), 0x5555);
    EXPECT_EQ(r16(ram::kReferenceSpot), 200);
    EXPECT_EQ(r16(ram::kPlayTimer), 0);
    EXPECT_EQ(r8(ram::kGameState) & 0x30, 0);
    EXPECT_EQ(r16(ram::kGoalLineCountdown), 60);
}

// Unlike the recovered kickoff, this take also writes a category, 8, while the result code keeps
// its filler.
TEST_F(OutcomeTest, KickedBallTakenByTheKickingSide) {
    w16(ram::kBallState, 0xFFE7);
    offence();
    answers().draws = {0};
    outcome(0x02133A, func_02133A);
    EXPECT_TRUE(taken());
    EXPECT_EQ(r16(ram::kReferenceSpot), 200);
    EXPECT_EQ(r16(ram::kPlayCategory), 8);
    EXPECT_EQ(r16(ram::kResultCode), 0x5555);
    EXPECT_EQ(r16(ram::kGoalLineCountdown), 60);
    EXPECT_TRUE(r8(ram::kBallObject + obj::kFlagsA) & 0x04);
}

// The aim word still holds 20000 from SetUp, which is how the routine sees that the ball has
// landed. Winning the draw then stops the ball where it is instead of giving it to the player.
TEST_F(OutcomeTest, KickedBallDownedByTheReceivingSideAfterItLanded) {
    w16(ram::kBallState, 0xFFE7);
    // Nonzero speeds that differ from each other, so that the zeros expected afterwards prove the
    // routine stopped the ball on both axes.
    w16(ram::kBallObject + obj::kVelocityAcross, 11);
    w16(ram::kBallObject + obj::kVelocityAlong, 22);
    answers().draws = {0};
    auto r = outcome(0x02133A, func_02133A);
    EXPECT_FALSE(taken());
    EXPECT_EQ(r16(ram::kPlayTimer), 120);
    EXPECT_EQ(r16(ram::kAfterPlayThreshold), 30);
    EXPECT_TRUE(r8(ram::kGameState) & 0x20);
    EXPECT_EQ(r16(ram::kReferenceSpot), 200);
    EXPECT_EQ(r16(ram::kPlayCategory), 8);
    EXPECT_EQ(r16(ram::kPlayEndSpot), 200);
    EXPECT_EQ(r16(ram::kDeadBallSpot), 200);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAcross), 0);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAlong), 0);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityUp), 0);
    EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 1);
    // The banner routine reads the block that follows its call and has to resume behind it.
    // Reaching the return slot shows that the block's words were skipped and not executed.
    EXPECT_EQ(count(0x022518), 1u);
    EXPECT_TRUE(r.returned_to_slot()) << "behind the banner's block";
}

TEST_F(OutcomeTest, KickedBallWithItsAimPoint) {
    // A falling ball: the receiving side's skill test leads to nothing.
    w16(ram::kBallState, 0xFFE7);
    w16(ram::kAimPointAcross, 100);
    answers().draws = {0};
    outcome(0x02133A, func_02133A);
    // One draw is made and won, yet neither the ball state nor the timer changes and no sound is
    // played.
    EXPECT_EQ(count(0x01C09C), 1u);
    EXPECT_FALSE(taken());
    EXPECT_EQ(r16(ram::kPlayTimer), 0);
    EXPECT_TRUE(stand_ins().sounds.empty());
    // A rising one goes to the knock back up.
    SetUp();
    w16(ram::kBallState, 0xFFE7);
    w16(ram::kAimPointAcross, 100);
    // Zero is enough to count as rising here: the branch is chosen by the sign, and 0 is not
    // negative.
    w16(ram::kBallObject + obj::kVelocityUp, 0);
    w16(ram::kBallObject + obj::kVelocityAlong, 400);
    // The knock-back's skill test, its rise (+1024) and two pushes of 0
    // (each draw minus the push range 1152).
    answers().draws = {0, 0, 1152, 1152};
    auto r = outcome(0x02133A, func_02133A);
    EXPECT_EQ(r16(ram::kBallState), 0xFFE3) << "dead";
    EXPECT_EQ(r16(ram::kResultCode), 0);
    EXPECT_EQ(r16(ram::kPlayCategory), 0);
    // The speed along the field is negated and quartered: 400 becomes -100. The two pushes are
    // 1152 - 1152 = 0, so this value is seen without any scatter.
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAlong)), -100)
        << "reversed before the scatter";
    // The rise is 1024 plus the second draw, which is 0 here.
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityUp), 1024);
    EXPECT_EQ(stand_ins().sounds, (std::vector<uint16_t>{2, 47, 50, 50}));
    EXPECT_EQ(count(0x022518), 1u);
    EXPECT_EQ(count(0x01F6A8), 1u);
    EXPECT_TRUE(r.returned_to_slot());
}

// The draw is compared directly with the hands byte, without the 4 taken off in the catching
// tests. 0xC8 counts as 200, so draw 15 wins; read as -56 it would lose. A player on the offence
// fails even with draw 0.
TEST_F(OutcomeTest, KnockBackSkillTestIsUnsigned) {
    struct Case {
        bool offence;
        uint8_t hands;
        uint16_t draw;
        bool wins;
    };
    const Case kCases[] = {
        {false, 0, 0, true}, {false, 0, 1, false}, {false, 0xC8, 15, true}, {true, 0xC8, 0, false}};
    for (const Case &c : kCases) {
        SetUp();
        if (c.offence) offence();
        hands(c.hands);
        answers().draws = {c.draw};
        outcome(0x0213E8, func_0213E8);
        // A won test is recognised by the ball going dead (0xFFE3), since SetUp left it in state
        // 0xFFEF.
        EXPECT_EQ(r16(ram::kBallState) == 0xFFE3, c.wins) << int(c.hands) << " " << c.draw;
    }
}

// The knock needs four things at once: a ball that is not falling, an aim point, a player who is
// not on the offence, and a draw no higher than the hands. Rows two to four each break one of the
// first three. In this routine 0xC8 is -56, so draw 0 fails, while 15 against 15 passes.
TEST_F(OutcomeTest, SecondKickedBall) {
    struct Case {
        int16_t rise;
        uint16_t aim;
        bool offence;
        uint8_t hands;
        uint16_t draw;
        bool knocked;
    };
    const Case kCases[] = {
        {0, 100, false, 0, 0, true},    {-1, 100, false, 0, 0, false},
        {0, 20000, false, 0, 0, false}, {0, 100, true, 0, 0, false},
        {0, 100, false, 0, 1, false},   {0, 100, false, 0xC8, 0, false},  // signed
        {0, 100, false, 15, 15, true},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallState, 0xFFDF);
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(c.rise));
        w16(ram::kAimPointAcross, c.aim);
        if (c.offence) offence();
        hands(c.hands);
        answers().draws = {c.draw};
        auto r = outcome(0x021420, func_021420);
        EXPECT_EQ(count(0x022518), c.knocked ? 1u : 0u) << int(c.hands) << " " << c.draw;
        EXPECT_EQ(!stand_ins().sounds.empty(), c.knocked);
        // The ball keeps its state even when it is knocked, unlike in the knock-back at 0x0213E8,
        // which makes it dead.
        EXPECT_EQ(r16(ram::kBallState), 0xFFDF);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(OutcomeTest, DeadBall) {
    struct Case {
        const char *what;
        int16_t height;
        bool offence;
        int16_t across, along;
        bool taken, banner;
    };
    // A ball up to 10 high can be reached. The offence then recovers it and play goes on; the
    // other side gains it with a banner if the player stands within 328 across and 480 along. Both
    // limits are inclusive and apply in both directions, so 329 or 481 leaves the ball lying.
    const Case kCases[] = {
        {"too high", 11, false, 0, 200, false, false},
        {"recovered", 10, true, 0, 200, true, false},
        {"taken", 10, false, 328, 480, true, true},
        {"taken left", 10, false, -328, -480, true, true},
        {"out wide", 10, false, 329, 0, false, false},
        {"out wide left", 10, false, -329, 0, false, false},
        {"too deep", 10, false, 0, 481, false, false},
        {"too deep back", 10, false, 0, -481, false, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallState, 0xFFE3);
        w16(ram::kBallObject + obj::kHeight, static_cast<uint16_t>(c.height));
        w16(object(kPlayer) + 0, static_cast<uint16_t>(c.across));
        w16(object(kPlayer) + 36, static_cast<uint16_t>(c.along));
        if (c.offence) offence();
        w8(ram::kPlayFlags, 0x20);
        // Draw 0 passes the test against 12 + hands, so the rows differ only in height, side and
        // position.
        answers().draws = {0};
        auto r = outcome(0x0212AA, func_0212AA);
        EXPECT_EQ(taken(), c.taken) << c.what;
        EXPECT_EQ(count(0x022518), c.banner ? 1u : 0u) << c.what;
        // The bit is cleared as soon as the height test passes, even if the player then turns out
        // to be too wide or too deep to take the ball. Only the row with height 11 keeps it.
        EXPECT_EQ(r8(ram::kPlayFlags) & 0x20, c.height > 10 ? 0x20 : 0) << c.what;
        if (c.banner) {
            EXPECT_EQ(r16(ram::kResultCode), 6) << c.what;
            EXPECT_EQ(r16(ram::kPlayCategory), 16) << c.what;
            // The spot comes from the ball, which lies at 200, and not from the player, who stands
            // at 480 or -480 in these rows.
            EXPECT_EQ(r16(ram::kReferenceSpot), 200) << c.what;
            EXPECT_EQ(r16(ram::kGoalLineCountdown), 60) << "behind the block";
        } else {
            EXPECT_EQ(r16(ram::kResultCode), 0x5555) << c.what;
            EXPECT_EQ(r16(ram::kGoalLineCountdown), 0xFF00) << c.what;
        }
        EXPECT_TRUE(r.returned_to_slot()) << c.what;
    }
}

// A banner routine that comes back in front of its block: the block's
// first words run as code and the text's first byte traps.
TEST_F(OutcomeTest, ABannerThatComesBackInFrontOfItsBlockTraps) {
    table.add(0x022518, [] { recomp_rts(); });
    install();
    // The words 0002 005A and 0004 000E decode as two ORI.B instructions and run without harm.
    // Eight bytes on, at 0x02145A, the text starts, and its first word FD0D is the opcode that
    // traps. EXPECT_DEATH runs this in a child process, so the test itself survives.
    EXPECT_DEATH(outcome(0x02144E, func_02144E), "pc=02145A opcode=FD0D");
}

// Starts from a ball that player 7 already holds, with the spot at 320. taken() would be true from
// the outset here, so these tests look at other results.
class GainedBallTest : public OutcomeTest {
protected:
    void SetUp() override {
        OutcomeTest::SetUp();
        w16(ram::kBallState, kPlayer);
        w8(ram::kPlayFlags, 0x20);
        w16(ram::kBallSpot, 320);
        w16(ram::kReceptionCountdown, 0xFF00);
        // The code behind the change of hands' block, run by the interpreter.
        tvxq_test::Asm68k(0x021214, R"(
                MOVE.W  #$5A5A,$8000.w
                RTS
        )")
            .put(rom());
        // The base SetUp has installed the image once already; it is installed again so that the
        // code just added is part of it.
        rom().install();
    }
    // No registers are passed: the routine finds the holder through the ball state and leaves that
    // player's record in A2.
    tvxq_test::GuestCallResult check() { return call(GuestCall(), 0x02116E, func_02116E); }
};

TEST_F(GainedBallTest, KeptByTheSideWithTheBall) {
    struct Case {
        uint8_t game_state, play_flags;
        int16_t along;
        bool counted, sound;
    };
    // The sound needs a ball exactly 40 past the spot: 360 - 320 = 40, whereas 361 and 359 stay
    // silent. Bit 0x08 of the play flags suppresses the count at 0x01B19E but not the sound.
    const Case kCases[] = {
        {0, 0x20, 360, true, true},     {0, 0x20, 361, true, false},
        {0, 0x20, 359, true, false},     // 39 past the spot
        {0x02, 0x20, 360, true, false},  // the second side: never a sound
        {0, 0x28, 360, false, true},
    };
    for (const Case &c : kCases) {
        SetUp();
        offence();
        w8(ram::kGameState, c.game_state);
        w8(ram::kPlayFlags, c.play_flags);
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(c.along));
        auto r = check();
        EXPECT_EQ(count(0x01B19E), c.counted ? 1u : 0u) << c.along;
        EXPECT_EQ(stand_ins().sounds == std::vector<uint16_t>{0}, c.sound) << c.along;
        EXPECT_EQ(r16(ram::kReceptionCountdown), 30);
        EXPECT_FALSE(r8(ram::kPlayFlags) & 0x20);
        EXPECT_EQ(count(0x01B910), 0u);
        EXPECT_EQ(r16(ram::kResultCode), 0x5555);
        EXPECT_EQ(r.after.cpu.A[2] & 0xFFFFFF, object(kPlayer));
        EXPECT_TRUE(r.returned_to_slot());
        for (const Seen &s : calls())
            if (s.address == 0x01B19E) {
                EXPECT_EQ(s.d1, 60);
            }
    }
}

TEST_F(GainedBallTest, ChangeOfHandsEndsBehindItsBannerInTheInterpreter) {
    // offence() is not called, so the holder belongs to the other side and the gain is a change of
    // hands.
    w16(ram::kReceptionCountdown, 30);
    w16(ram::kBallObject + obj::kAlong, 150);
    auto r = check();
    // Only the high byte is overwritten: 30 is 0x001E, and 0xFF in the top half makes 0xFF1E, a
    // negative word.
    EXPECT_EQ(r16(ram::kReceptionCountdown), 0xFF1E) << "off";
    EXPECT_TRUE(r8(ram::kPlayFlags) & 0x02);
    EXPECT_FALSE(r8(ram::kPlayFlags) & 0x20);
    EXPECT_EQ(count(0x01B910), 1u);
    EXPECT_EQ(r16(ram::kResultCode), 7);
    EXPECT_EQ(r16(ram::kReferenceSpot), 150);
    EXPECT_EQ(r16(ram::kPlayCategory), 20);
    EXPECT_EQ(count(0x022518), 1u);
    EXPECT_EQ(count(0x01B19E), 0u);
    // The short address $8000.w sign-extends to 0xFFFF8000, which is 0xFF8000 on the 24-bit bus.
    // The value there proves that control came out of the banner at 0x021214.
    EXPECT_EQ(r16(0xFF8000), 0x5A5A) << "the code at $021214 ran";
    EXPECT_TRUE(r.returned_to_slot());
}

// The dead-ball stop's banner block is followed by code that has no
// routine either: the interpreter runs it too.
TEST_F(OutcomeTest, TheCodeBehindTheDeadBallBannerRunsInTheInterpreter) {
    tvxq_test::Asm68k(0x01E1A0, R"(
            MOVE.W  #$A5A5,$8002.w
            RTS
    )")
        .put(rom());
    rom().install();
    // The entry has to leave the table before install(), otherwise the call would reach the
    // table's routine and not the assembled code.
    table.remove(0x01E1A0);
    install();
    auto r = call(GuestCall(), 0x01E14C, func_01E14C);
    EXPECT_EQ(r16(ram::kBallState), 0xFFE3);
    EXPECT_EQ(r16(0xFF8002), 0xA5A5) << "the code at $01E1A0 ran";
    EXPECT_TRUE(r.returned_to_slot());
}

}  // namespace
}  // namespace field_test
