// The live-play frame loop: the order of the per-object steps, the pad
// steps of the pads that steer a player, the markers, the behaviour
// dispatch, contacts only for players who moved, the hit counter and the
// standing animation.
#include "game/ram_map.h"
#include "tests/game/field/field_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

class FrameLoopTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        // Offset 56 holds the object's own number, so each object carries its index when a step
        // looks it up there.
        for (uint32_t n = 0; n < 24; ++n) w16(object(n) + 56, static_cast<uint16_t>(n));
        for (uint32_t p = 0; p < 4; ++p) w16(ram::kControlledObjects + 2 * p, 0xFF00);
        w16(ram::kBallState, 0xFFFF);
        w16(object(23) + 64, 0xFFFF);
        w16(ram::kMotionScale, 86);
    }
    // The behaviour handlers seen, in order.
    static std::vector<uint32_t> behaviours() {
        std::vector<uint32_t> v;
        for (const Seen &s : calls())
            if (s.address >= kHandlerBase && s.address < kHandlerBase + 16 * 35)
                v.push_back(s.address);
        return v;
    }
    tvxq_test::GuestCallResult frame(uint16_t d7 = 1) {
        return call(GuestCall().d(7, d7), 0x01D696, func_01D696);
    }
    // The stand-in calls for object n, in order.
    std::vector<uint32_t> steps_of(uint16_t n) const {
        // Calls are matched by the object number in D6 whatever their address, so pad steps,
        // behaviour and contact test come out interleaved as they ran.
        std::vector<uint32_t> v;
        for (const Seen &s : calls())
            if (s.d6 == n) v.push_back(s.address);
        return v;
    }
};

TEST_F(FrameLoopTest, VisitsThe22PlayersInOrderWithTheirBehaviours) {
    for (uint32_t n = 0; n < 22; ++n) {
        // Offset 64 is a byte offset into the behaviour slots that start at 74, so the value 4
        // makes the byte at 78 the current one. Player 0 queues behaviour 3, player 1 behaviour 4,
        // and so on.
        w16(object(n) + 64, 4);
        w8(object(n) + 74 + 4, static_cast<uint8_t>(n + 3));
    }
    // The ball gets a valid behaviour too; since it is missing from the wanted list, the
    // comparison also proves that object 22 is not dispatched.
    w8(object(22) + 74, 34);
    auto r = frame();
    EXPECT_TRUE(r.returned_to_slot());
    std::vector<uint32_t> want;
    for (uint32_t n = 0; n < 22; ++n) want.push_back(kHandlerBase + 16 * (n + 3));
    EXPECT_EQ(behaviours(), want);
    // Object 0's pass also steps the loose ball and object 23; nobody moved,
    // so the only contact tests are theirs.
    std::vector<uint32_t> first;
    for (size_t i = 0; i < 5; ++i) first.push_back(calls()[i].address);
    EXPECT_EQ(first, (std::vector<uint32_t>{kHandlerBase + 16 * 3, kStateHandlerBase, 0x020DB4,
                                            kStateHandlerBase, 0x020DB4}));
    EXPECT_EQ(calls()[2].d6, 22);
    EXPECT_EQ(calls()[4].d6, 23);
    EXPECT_EQ(calls().size(), 22u + 4u);
    EXPECT_EQ(calls()[0].d0, 4) << "D0 = the slot offset";
    EXPECT_EQ(calls()[0].d1, 12) << "D1 = 4 x the behaviour";
    for (uint32_t s = 0; s < 5; ++s) EXPECT_EQ(r8(ram::kMarkerSlots + 2 * s), 0xFF) << s;
    EXPECT_EQ(r.after.cpu.D[7], 1u);
}

TEST_F(FrameLoopTest, PadStepsRunForThePadsThatSteerAPlayerPad3First) {
    for (uint32_t p = 0; p < 4; ++p) w16(ram::kControllerSides + 2 * p, 1);
    // Pads 0 and 3 share player 5, pads 1 and 2 share player 9. Players are visited in order and
    // the pads are scanned downwards within each, which gives 3, 0 for player 5 and then 2, 1 for
    // player 9.
    w16(ram::kControlledObjects + 0, 5);
    w16(ram::kControlledObjects + 6, 5);
    w16(ram::kControlledObjects + 4, 9);
    w16(ram::kControlledObjects + 2, 0x0009);
    w8(ram::kGameState, 0x02);  // side 2 has the ball: these pads defend
    frame();
    const std::vector<uint32_t> five = steps_of(5);
    ASSERT_GE(five.size(), 3u);
    EXPECT_EQ(five[0], kDefenceStandIn);
    EXPECT_EQ(five[1], kDefenceStandIn);
    EXPECT_EQ(five[2], kHandlerBase);
    std::vector<uint16_t> pads;
    for (const Seen &s : calls())
        if (s.address == kDefenceStandIn) pads.push_back(s.d4);
    EXPECT_EQ(pads, (std::vector<uint16_t>{3, 0, 2, 1}));
}

TEST_F(FrameLoopTest, TheCarrierIsMarkedInSlot4) {
    w16(ram::kBallState, 7);
    frame();
    EXPECT_EQ(r8(ram::kMarkerSlots + 8), 7);
    SetUp();
    w16(ram::kBallState, 0xFFEF);
    // The leftover 3 makes the result meaningful: 0xFF can then come only from the frame clearing
    // the slot.
    w8(ram::kMarkerSlots + 8, 3);
    frame();
    EXPECT_EQ(r8(ram::kMarkerSlots + 8), 0xFF) << "no carrier, the slot stays cleared";
}

TEST_F(FrameLoopTest, OnlyAPlayerWhoMovedRunsContactsAndGetsTheMoveAnimation) {
    // Across moves ten times the velocity in 16.16: 6554 x 10 = 65540, just over the 65536 of one
    // unit. Along uses a factor of 8, so 100 gives 800 and the whole part does not change.
    answers().drive_across[2] = 6554;  // one whole unit across in a frame
    answers().drive_along[3] = 100;    // less than one unit
    w16(object(2) + 28, 0x000A);
    w16(ram::kMoveAnimationRequest, 0);
    frame();
    EXPECT_EQ(steps_of(2), (std::vector<uint32_t>{kHandlerBase, 0x020DB4}));
    EXPECT_EQ(steps_of(3), (std::vector<uint32_t>{kHandlerBase}));
    EXPECT_EQ(r16(object(2) + 28), 2) << "the heading reduced to 0..7";
    EXPECT_EQ(r16(object(2) + 24), 0) << "the handler's request (0 here)";
    EXPECT_FALSE(r8(object(2) + 66) & 0x08) << "bit 3 cleared after the step";
}

TEST_F(FrameLoopTest, HitCounterAndStandingAnimation) {
    struct Case {
        int16_t hit;
        uint16_t d7;
        int16_t hit_after;
        uint16_t animation;
        uint8_t control;
        uint16_t animation_after;
    };
    // The counter loses 2 for each count in D7 and stops at 0: 9 - 2 x 4 = 1, while 5 - 2 x 3
    // would be negative and becomes 0. Animations 14 to 18 survive standing still, and so does
    // animation 3 while control bit 3 marks a running sequence; otherwise 2 and 3 give way to
    // animation 1.
    const Case kCases[] = {{5, 3, 0, 3, 0, 1},   {9, 4, 1, 16, 0, 16},  {100, 1, 98, 14, 0, 14},
                           {0, 1, 0, 18, 0, 18}, {0, 1, 0, 3, 0x08, 3}, {0, 1, 0, 15, 0, 15},
                           {0, 1, 0, 17, 0, 17}, {0, 2, 0, 2, 0, 1}};
    for (const Case &c : kCases) {
        SetUp();
        w16(object(6) + 62, static_cast<uint16_t>(c.hit));
        w16(object(6) + 24, c.animation);
        w8(object(6) + 67, c.control);
        frame(c.d7);
        EXPECT_EQ(static_cast<int16_t>(r16(object(6) + 62)), c.hit_after) << c.hit;
        EXPECT_EQ(r16(object(6) + 24), c.animation_after) << c.animation;
        if (c.animation_after == 1 && c.animation != 1) {
            EXPECT_EQ(r16(object(6) + 26), 0) << "animation 1 from its first frame";
        }
    }
}

TEST_F(FrameLoopTest, TheBallAndObject23AreNotVisited) {
    // One visit with D7 = 1 would take these counters from 50 to 48.
    w16(object(22) + 62, 50);
    w16(object(23) + 62, 50);
    frame();
    EXPECT_EQ(r16(object(22) + 62), 50);
    EXPECT_EQ(r16(object(23) + 62), 50);
    EXPECT_EQ(count(kStateHandlerBase), 2u) << "the ball and object 23, once each";
}

using FrameLoopDeathTest = FrameLoopTest;

TEST_F(FrameLoopDeathTest, ABehaviourBeyondTheTableStopsTheProgram) {
    // The table ends at behaviour 34, so 35 is the first number outside it. The slot offset was
    // not set here, so the byte at 74 is the one read. EXPECT_DEATH runs the frame in a child
    // process, which lets the test program outlive the stop.
    w8(object(4) + 74, 35);
    EXPECT_DEATH(frame(), "queues behaviour 35");
}

}  // namespace
}  // namespace field_test
