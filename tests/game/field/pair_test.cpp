// The pair test: the contact distance, the collision response of two
// players (opponents bounce and book a hit, team-mates move on together),
// the ball handed to the ball contact decision and object 23 left alone.
#include "game/ram_map.h"
#include "tests/game/field/contact_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

constexpr uint32_t kOwn = 3, kOther = 14, kMate = 6;

constexpr uint32_t rec(uint32_t n) { return 0xFF000000u | object(n); }
int16_t s16(uint32_t a) { return static_cast<int16_t>(r16(a)); }

class PairTest : public ContactTest {
protected:
    void SetUp() override {
        ContactTest::SetUp();
        put_player(kOwn, 0, 0, true);
        put_player(kOther, 0, 16, false);
        put_player(kMate, 0, 16, true);
    }
    // The pair test of kOwn with candidate n at the along-field distance d.
    tvxq_test::GuestCallResult pair(uint32_t n, int16_t d, uint32_t own = kOwn) {
        return call(GuestCall()
                        .a(3, rec(own))
                        .d(4, 2 * n)
                        .d(5, static_cast<uint16_t>(d))
                        .d(0, 0xD0D0D0D0)
                        .d(6, own)
                        .a(0, 0xA0A0A0A0)
                        .a(2, 0xA2A2A2A2),
                    0x020EE6, func_020EE6);
    }
    static void velocity(uint32_t n, int16_t vx, int16_t vy) {
        w16(object(n) + 50, static_cast<uint16_t>(vx));
        w16(object(n) + 52, static_cast<uint16_t>(vy));
    }
    static bool contact() { return r16(ram::kContactFlag) != 0; }
};

TEST_F(PairTest, ContactDistance) {
    struct Case {
        int16_t dx, d;
        bool touch;
    };
    // -32768 across is a wrapped difference: it passes the first test and
    // fails the square.
    const Case kCases[] = {
        {16, 0, true},  {16, 1, false}, {-16, 0, true}, {12, 12, false},    {11, 11, true},
        {0, -1, false}, {17, 0, false}, {0, 16, true},  {-32768, 0, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(object(kOther) + 0, static_cast<uint16_t>(c.dx));
        w16(object(kOther) + 36, static_cast<uint16_t>(c.d));
        auto r = pair(kOther, c.d);
        EXPECT_EQ(contact(), c.touch) << c.dx << "," << c.d;
        EXPECT_EQ(r16(object(kOwn) + 62), c.touch ? 10 : 0) << c.dx << "," << c.d;
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(PairTest, OpponentsAtRestBookAHitOnBoth) {
    w16(object(kOwn) + 62, 5);
    w16(object(kOther) + 62, 100);
    velocity(kOther, 0, 0);
    velocity(kOwn, 0, 0);
    auto r = pair(kOther, 16);
    EXPECT_EQ(r16(ram::kContactFlag), 0xFF00);
    EXPECT_EQ(r16(ram::kContactSideFactor), 16);
    EXPECT_EQ(r16(object(kOwn) + 62), 15);
    EXPECT_EQ(r16(object(kOther) + 62), 110);
    EXPECT_EQ(r16(object(kOwn) + 126), 10);
    EXPECT_EQ(r16(object(kOther) + 126), 10);
    EXPECT_EQ(r16(object(kOwn) + 60), kOther);
    EXPECT_EQ(r16(object(kOther) + 60), kOwn);
    // Every register is as it was.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
}

TEST_F(PairTest, CollisionResponses) {
    struct Case {
        const char *what;
        uint32_t other;
        int16_t ox, oy;    // the candidate's offset
        int16_t vx, vy;    // the searching player's velocity (the candidate at rest)
        uint8_t own_mass;  // +68
        bool own_heavy;    // bit 2 of +67
        int16_t own_vx, own_vy, other_vx, other_vy;
        uint16_t hit;  // 0: team-mates, no hit
    };
    const Case kCases[] = {
        // Equal masses head on: the searching player stops, the candidate
        // takes the closing speed.
        {"head on", kOther, 0, 16, 0, 1000, 0, false, 0, 0, 0, 1000, 10},
        // U = 5000: U x 16 keeps its low word only, so P is 904; the hit is
        // the high byte of U.
        {"fast", kOther, 0, 16, 0, 5000, 0, false, 0, 0, 0, 904, 19},
        // U = 2048: U x 16 is $8000, and its arithmetic shift pushes the
        // candidate back toward the searching player.
        {"wrapped push", kOther, 0, 16, 0, 2048, 0, false, 0, 0, 0, -2048, 10},
        // Team-mates of equal mass move on together at half the speed.
        {"team-mates", kMate, 0, 16, 0, 1000, 0, false, 0, 500, 0, 500, 0},
        // Four times the mass: q = c (M1 - M2) / (M1 + M2), P = 2 c M1 / (M1 + M2).
        {"heavy", kOther, 0, 16, 0, 1000, 0, true, 0, 600, 0, 1600, 10},
        // Mass rating 115: M1 = 255 against 140.
        {"rated", kOther, 0, 16, 0, 1000, 115, false, 0, 291, 0, 1291, 10},
        // At 45 degrees and 11 apart the response is half as strong; the
        // part across the line stays with the searching player.
        {"diagonal", kOther, 8, 8, 100, 0, 0, false, 25, -25, 25, 25, 10},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(object(c.other) + 0, static_cast<uint16_t>(c.ox));
        w16(object(c.other) + 36, static_cast<uint16_t>(c.oy));
        velocity(kOwn, c.vx, c.vy);
        velocity(c.other, 0, 0);
        w8(object(kOwn) + 68, c.own_mass);
        w8(object(kOwn) + 67, c.own_heavy ? 0x04 : 0x00);
        pair(c.other, c.oy);
        EXPECT_EQ(s16(object(kOwn) + 50), c.own_vx) << c.what;
        EXPECT_EQ(s16(object(kOwn) + 52), c.own_vy) << c.what;
        EXPECT_EQ(s16(object(c.other) + 50), c.other_vx) << c.what;
        EXPECT_EQ(s16(object(c.other) + 52), c.other_vy) << c.what;
        EXPECT_EQ(r16(object(kOwn) + 62), c.hit) << c.what;
        EXPECT_EQ(r16(object(c.other) + 62), c.hit) << c.what;
        EXPECT_EQ(r16(ram::kContactSideFactor), c.hit ? 16 : 0) << c.what;
        EXPECT_EQ(r16(ram::kContactFlag), 0xFF00) << c.what;
    }
}

// The new velocities are relative to the candidate's old one: with equal
// masses the two swap their parts along the line and keep theirs across it.
TEST_F(PairTest, TheSearchingPlayerTakesTheCandidatesOldVelocity) {
    velocity(kOwn, 0, 0);
    velocity(kOther, 300, -700);
    pair(kOther, 16);
    EXPECT_EQ(s16(object(kOwn) + 50), 0);
    EXPECT_EQ(s16(object(kOwn) + 52), -700);
    EXPECT_EQ(s16(object(kOther) + 50), 300);
    EXPECT_EQ(s16(object(kOther) + 52), 0);
}

TEST_F(PairTest, APairMovingApartIsLeftAlone) {
    velocity(kOwn, 0, -100);
    velocity(kOther, 0, 50);
    pair(kOther, 16);
    EXPECT_FALSE(contact());
    EXPECT_EQ(r16(object(kOwn) + 62), 0);
    EXPECT_EQ(s16(object(kOwn) + 52), -100);
    EXPECT_EQ(s16(object(kOther) + 52), 50);
}

TEST_F(PairTest, OnlyTheCandidatesContactBitCounts) {
    w8(object(kOther) + 66, 0x04);
    pair(kOther, 16);
    EXPECT_FALSE(contact());
    SetUp();
    w8(object(kOwn) + 66, 0x24);
    pair(kOther, 16);
    EXPECT_TRUE(contact());
}

// The ball hands the player to the ball contact decision with Z set: in a
// kickoff the decision draws the player's skill test. Object 23 gets
// nothing, and neither changes a velocity or raises the contact flag.
TEST_F(PairTest, TheBallGoesToTheDecisionObject23ToNothing) {
    for (uint32_t searcher : {22u, 23u}) {
        SetUp();
        w16(object(searcher) + 0, 0);
        w16(object(searcher) + 36, 0);
        w16(object(searcher) + 52, 1000);
        w16(object(searcher) + 40, 2);
        w16(object(searcher) + 54, static_cast<uint16_t>(-1));
        w16(object(kOther) + 124, 16);
        w8(ram::kGameState, 0x10);
        answers().draws = {15};  // the skill test is lost
        pair(kOther, 16, searcher);
        EXPECT_EQ(count(0x01C09C), searcher == 22 ? 1u : 0u) << searcher;
        EXPECT_FALSE(contact()) << searcher;
        EXPECT_EQ(r16(object(searcher) + 52), 1000) << searcher;
        EXPECT_EQ(r16(object(kOther) + 62), 0) << searcher;
    }
}

TEST_F(PairTest, ACandidateThatIsNotAPlayerIsNoContact) {
    w16(object(22) + 0, 0);
    w16(object(22) + 36, 8);
    pair(22, 8);
    EXPECT_FALSE(contact());
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace field_test
