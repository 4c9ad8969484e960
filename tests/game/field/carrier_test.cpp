// The ball and object 23 steps and the ball carrier: the ball following
// him, the tackle range and threshold, the fumble formulas, the stop, the
// carrier-down outcome, the dead-ball stop, the falls and the hit sounds.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/field_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

constexpr uint32_t kC = object(5), kT = object(14);  // carrier and tackler

class CarrierTest : public FieldTest {
protected:
    // The ball state holds the carrier's number, 5, and his +60 names player 14 as the one who hit
    // him. The word at +64 is the offset of the current behaviour slot from +74; zero for both
    // players puts the behaviour byte at +74 itself, where most tests here read and write it.
    void SetUp() override {
        FieldTest::SetUp();
        w16(ram::kBallState, 5);
        w16(ram::kFollowerObject + obj::kSlotOffset, 0xFFFF);
        w16(kC + 56, 5);
        w16(kT + 56, 14);
        w16(kC + 60, 14);
        w16(kC + 64, 0);
        w16(kT + 64, 0);
        w16(ram::kReceptionCountdown, 0xFF00);
        w16(ram::kBallSpot, 0);
    }
    // Runs the step for one object. The record address in A3 and the number in D6 both come from
    // n, so they cannot disagree.
    tvxq_test::GuestCallResult pass(uint16_t n = 5) {
        return call(GuestCall().a(3, object(n)).d(6, n).d(7, 1), 0x01DE94, func_01DE94);
    }
    // Reads the behaviour at +74, so it is meaningful only while both slot offsets are 0. It is
    // false as soon as one of the two keeps another behaviour, as a carrier already in 24 does.
    bool went_down() const { return r8(kC + 74) == 23 && r8(kT + 74) == 23; }
};

TEST_F(CarrierTest, TheBallFollowsTheCarrierOnly) {
    w16(kC + 0, 11);
    w16(kC + 36, 22);
    w16(kC + 50, 33);
    w16(kC + 52, 44);
    // Object 4 goes first, while the ball record and the call list are still untouched, so the
    // checks after it show that nothing was copied or called. The second pass differs only in that
    // its number matches the ball state.
    pass(4);
    EXPECT_EQ(r16(ram::kBallObject + obj::kAcross), 0) << "not the carrier";
    EXPECT_TRUE(calls().empty());
    pass();
    EXPECT_EQ(r16(ram::kBallObject + obj::kAcross), 11);
    EXPECT_EQ(r16(ram::kBallObject + obj::kAlong), 22);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAcross), 33);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAlong), 44);
    // A carried ball has height -1. Object23IsPutOnTheBall uses the same value for its second
    // case.
    EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 0xFFFF);
    EXPECT_EQ(count(kStateHandlerBase), 1u) << "object 23's step";
    EXPECT_TRUE(answers().draws.empty());
}

TEST_F(CarrierTest, TackleRangeAndThreshold) {
    struct Case {
        int16_t along;
        uint8_t play, menu, control, carrier_tackle, tackler_tackle;
        uint16_t draw;  // the range draw
        uint16_t range;
        bool decided;
    };
    // T = 2 x ((16 - carrier +72) + tackler +72 [+5]), byte arithmetic.
    const Case kCases[] = {
        {0, 0, 0, 0, 0, 0, 32, 560, true},        {0, 0, 0, 0, 0, 0, 33, 560, false},
        {361, 0, 0, 0, 0, 0, 32, 140, true},      {17, 0, 0, 0, 0, 0, 32, 140, true},
        {0, 0x02, 0, 0, 0, 0, 32, 140, true},     {0, 0, 0x01, 0x02, 0, 0, 42, 140, true},
        {0, 0, 0x01, 0x02, 0, 0, 43, 140, false}, {0, 0, 0, 0, 20, 0, 504, 560, true},
        {0, 0, 0, 0, 4, 6, 36, 560, true},        {0, 0, 0, 0, 4, 6, 37, 560, false},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(kC + 62, 30);
        w16(kC + 36, static_cast<uint16_t>(c.along));
        w8(ram::kPlayFlags, c.play);
        w8(ram::kMenuFlags, c.menu);
        w8(kC + 67, c.control);
        w8(kC + 72, c.carrier_tackle);
        w8(kT + 72, c.tackler_tackle);
        w16(ram::kPlayTimer, 5);  // an ended play: a decided hit is a stop, no fumble draw
        // After the play the stop depends on the behaviours. 33 is the tackler's value that
        // StopsAfterThePlay expects to bring down even a carrier in behaviour 9.
        w8(kT + 74, 33);
        answers().draws = {c.draw};
        pass();
        // The range draw first; a stop's hit sound draws after it.
        const std::vector<Seen> seen = calls();
        // Points into the local vector, which has to outlive it. The first match is kept because
        // the hit sound's draw goes to the same address.
        const Seen *draw = nullptr;
        for (const Seen &s : seen)
            if (s.address == 0x01C09C && !draw) draw = &s;
        ASSERT_NE(draw, nullptr);
        // The casts make the byte fields print as numbers; streamed as uint8_t they would come out
        // as characters.
        EXPECT_EQ(draw->d0, c.range) << c.along << " " << int(c.play) << int(c.menu);
        EXPECT_EQ(count(0x0228CA), c.decided ? 1u : 0u) << c.draw << " " << c.along;
    }
}

TEST_F(CarrierTest, FumbleFormulas) {
    struct Case {
        int16_t reception, hit;
        uint8_t hands;
        uint16_t range;  // of the fumble draw
    };
    // The rows at -256 fit 110 - hit + 2 x hands with a floor of 10: hit 40 gives 70, hit 100 with
    // hands 3 gives 16, and hit 104 would give 6 but is held at 10. The rows at 0 fit 55 - hit + 2
    // x hands with a floor of 2: hit 20 gives 35, with hands 3 it gives 41, and hit 60 is held at
    // 2.
    const Case kCases[] = {
        {-256, 40, 0, 70}, {-256, 100, 0, 10}, {-256, 100, 3, 16}, {-256, 104, 0, 10},
        {30, 40, 20, 2},   {0, 20, 0, 35},     {0, 60, 0, 2},      {0, 20, 3, 41},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kReceptionCountdown, static_cast<uint16_t>(c.reception));
        w16(kC + 62, static_cast<uint16_t>(c.hit));
        w8(kC + 71, c.hands);
        answers().draws = {0, 1};  // decided, then no fumble
        pass();
        std::vector<uint16_t> ranges;
        for (const Seen &s : calls())
            if (s.address == 0x01C09C) ranges.push_back(s.d0);
        // Range, fumble, and for an ordinary hit (below 55) the sound's draw.
        ASSERT_EQ(ranges.size(), c.hit < 55 ? 3u : 2u) << c.hit;
        EXPECT_EQ(ranges[1], c.range) << c.reception << " " << c.hit << " " << int(c.hands);
        EXPECT_TRUE(went_down()) << "no fumble: the stop";
        EXPECT_TRUE(r8(ram::kOutcomeFlags) & 0x40);
        EXPECT_TRUE(r8(kC + 66) & 0x04);
        EXPECT_EQ(r8(ram::kHandoffPlayer), 0xFF);
    }
}

TEST_F(CarrierTest, ALiveFumbleLoosensTheBall) {
    // Replaces the 0xFF00 from SetUp, which the test of the ball ruled dead leaves in place.
    w16(ram::kReceptionCountdown, 0);
    w16(kC + 62, 20);
    w8(ram::kBallFlags, 0x04);
    w16(ram::kCrowdLevel, 0);
    // The first 0 is within the tackle threshold and the second wins the fumble draw. In
    // FumbleFormulas a 1 in second place leaves the ball with the carrier.
    answers().draws = {0, 0};
    pass();
    EXPECT_EQ(r16(ram::kBallState), 0xFFEF);
    EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 13);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityUp), 0x0800);
    EXPECT_EQ(r8(ram::kBallFlags), 0x00);
    // The ball contact tests use this same far value to mean that there is no aim point near the
    // player.
    EXPECT_EQ(r16(ram::kAimPointAcross), 20000);
    EXPECT_EQ(count(0x01E6D0), 1u);
    EXPECT_EQ(count(0x01F6A8), 1u);
    EXPECT_EQ(count(0x01B19E), 1u);
    for (const Seen &s : calls())
        if (s.address == 0x01B19E) {
            EXPECT_EQ(s.d1, 60);
        }
    EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{2});
    EXPECT_EQ(r16(ram::kCrowdLevel), 200);
    EXPECT_FALSE(went_down());
}

TEST_F(CarrierTest, AKnockedBallIsRuledDeadWithTheBanner) {
    w16(kC + 62, 20);
    w16(ram::kBallObject + obj::kAlong, 0);
    w16(ram::kMarkedPlayer, 0x0005);
    w8(ram::kMenuFlags, 0x05);
    answers().draws = {0, 0};
    pass();
    EXPECT_EQ(r16(ram::kBallState), 0xFFE3);
    EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 13) << "the knock's height stays";
    EXPECT_EQ(r16(ram::kPlayEndSpot), r16(ram::kBallObject + obj::kAlong));
    // Only the high byte changes, so the player's number survives in the low byte.
    // TheCarrierDownOutcome has a row with this value, and it gets the short timer.
    EXPECT_EQ(r16(ram::kMarkedPlayer), 0xFF05);
    EXPECT_EQ(r8(ram::kMenuFlags), 0x00);
    EXPECT_EQ(r16(ram::kAimPointAcross), 20000);
    EXPECT_EQ(count(0x022518), 1u);
    EXPECT_EQ(count(0x01E1A0), 1u) << "the code behind the block runs by address";
    EXPECT_EQ(count(0x01F6A8), 1u);
}

TEST_F(CarrierTest, BehaviourTwentyFourStopsWithoutTheTackleTest) {
    w16(kC + 62, 1);
    w8(kC + 74, 24);
    w8(ram::kMenuFlags, 0x04);
    // Far above the threshold of 32 that zero skills give, so the tackle test would have turned
    // this hit down. The two draws counted below also leave no room for a fumble draw.
    answers().draws = {139};
    pass();
    EXPECT_EQ(count(0x01C09C), 2u) << "the range draw and the hit sound's";
    EXPECT_TRUE(r8(ram::kMenuFlags) & 0x04) << "not cleared";
    EXPECT_EQ(r8(kC + 74), 24) << "keeps his stop";
    EXPECT_EQ(r8(kT + 74), 23);
}

TEST_F(CarrierTest, StopsAfterThePlay) {
    struct Case {
        uint8_t tackler, carrier;
        bool down;
    };
    // Tackler 33 stops a carrier in behaviour 9, while tackler 25 stops him in 0 but not in 9.
    // Tackler 9 does not stop him even in 0.
    const Case kCases[] = {{33, 9, true}, {25, 0, true}, {25, 9, false}, {9, 0, false}};
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kPlayTimer, 50);
        w16(kC + 62, 20);
        w8(kT + 74, c.tackler);
        w8(kC + 74, c.carrier);
        answers().draws = {0};
        pass();
        EXPECT_FALSE(r8(ram::kOutcomeFlags) & 0x40) << "no live-play stop";
        // Bit 0x10 of +66 is the mark of a fall, which FallsKeepStopsAndActions also expects on a
        // player who keeps his behaviour.
        EXPECT_EQ(r8(kC + 66) & 0x10, c.down ? 0x10 : 0) << int(c.tackler) << "," << int(c.carrier);
    }
}

TEST_F(CarrierTest, TheCarrierDownOutcome) {
    struct Case {
        uint8_t menu;
        uint16_t marked;
        int16_t c122, along, furthest;
        uint16_t timer;
        int16_t end;
    };
    // The end spot is the larger of the carrier's position and the furthest one: 50 against 80
    // gives 80, and 90 against 80 gives 90. The long timer appears only in the row that has menu
    // bit 0 set, the carrier's plain number as the marked player and 1 at +122.
    const Case kCases[] = {
        {0x00, 5, 0, 50, 80, 120, 80},      {0x01, 5, 1, 90, 80, 1000, 90},
        {0x01, 6, 0, 80, 80, 120, 80},      {0x01, 5, 2, 50, 80, 120, 80},
        {0x01, 0xFF05, 0, 50, 80, 120, 80},
    };
    for (const Case &c : kCases) {
        SetUp();
        w8(ram::kMenuFlags, c.menu);
        w16(ram::kMarkedPlayer, c.marked);
        w16(kC + 122, static_cast<uint16_t>(c.c122));
        w16(kC + 36, static_cast<uint16_t>(c.along));
        w16(ram::kPlayPosition, static_cast<uint16_t>(c.furthest));
        w16(kT + 64, 0x1C);
        w8(kT + 119, 0x77);
        w16(ram::kGoalLineCountdown, 0xFF00);
        // D0 and A2 carry recognisable values so that the checks below can show the routine hands
        // them back unchanged.
        auto r = call(GuestCall().a(3, kC).d(0, 0xD0).d(5, 0xD5).a(2, 0xA2), 0x01E096, func_01E096);
        EXPECT_EQ(r16(ram::kPlayTimer), c.timer) << c.marked;
        // The threshold follows the timer by 30: 120 gives 90 and 1000 gives 970.
        EXPECT_EQ(r16(ram::kAfterPlayThreshold), c.timer - 30);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kPlayEndSpot)), c.end);
        EXPECT_FALSE(r8(ram::kMenuFlags) & 1);
        EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
        EXPECT_EQ(r.after.cpu.A[2], 0xA2u);
        if (c.timer == 1000) {
            EXPECT_EQ(r16(kC + 106), 280);
            EXPECT_EQ(r16(kT + 106), 30);
            // The tackler's current slot is at offset 0x1C, so his new behaviour is written to the
            // other slot, at offset 0, and his slot offset is expected to stay as it was.
            EXPECT_EQ(r8(kT + 74 + 0), 20);
            EXPECT_EQ(r16(kT + 74 + 4), 0);
            EXPECT_EQ(r16(kT + 64), 0x1C);
            EXPECT_EQ(r8(ram::kCreditedPlayer), 0x77);
            EXPECT_EQ(r16(ram::kResultCode), 3);
            EXPECT_EQ(r16(ram::kPlayCategory), 4);
            EXPECT_EQ(count(0x01B19E), 1u);
        }
    }
}

TEST_F(CarrierTest, HitSounds) {
    struct Case {
        int16_t hit;
        uint8_t series;
        uint16_t draw, index;
        uint16_t sound, index_after;
    };
    // The ordinary sounds fit a new index of index + draw + 1, less 6 once it reaches 6, and a
    // sound of 35 plus that index. Index 2 with draw 0 gives 3 and sound 38; index 2 with draw 4
    // gives 7, so 1 and sound 36; index 9 with draw 0 gives 10, so 4 and sound 39. Hits of 55 and
    // 56 have sounds of their own and leave the index alone, but with series flag 0x80 even a hit
    // of 60 takes an ordinary sound.
    const Case kCases[] = {
        {54, 0, 0, 2, 38, 3},    {55, 0, 0, 2, 42, 2}, {56, 0, 0, 2, 41, 2},
        {60, 0x80, 4, 2, 36, 1}, {20, 0, 0, 5, 35, 0}, {20, 0, 0, 9, 39, 4},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(kC + 62, static_cast<uint16_t>(c.hit));
        w8(ram::kSeriesFlags, c.series);
        w16(ram::kHitSoundIndex, c.index);
        w16(ram::kCrowdLevel, 0);
        answers().draws = {c.draw};
        call(GuestCall().a(3, kC), 0x01E1B0, func_01E1B0);
        EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>{c.sound}) << c.hit;
        EXPECT_EQ(r16(ram::kHitSoundIndex), c.index_after) << c.hit;
        // Ordinary sounds end at 40 and raise the crowd level by 100; the two special ones, 41 and
        // 42, leave it at 0.
        EXPECT_EQ(r16(ram::kCrowdLevel), c.sound < 41 ? 100 : 0);
        EXPECT_TRUE(went_down());
    }
}

TEST_F(CarrierTest, FallsKeepStopsAndActions) {
    for (uint8_t b : {24, 25, 9}) {
        SetUp();
        w16(kT + 64, 0x1C);
        w8(kT + 74 + 0x1C, b);
        // A nonzero filler in the slot at offset 0, so that its clearing can be seen.
        w16(kT + 74, 0x1234);
        auto r = call(GuestCall().a(0, kT), 0x01E1F8, func_01E1F8);
        EXPECT_EQ(r8(kT + 74 + 0x1C), b == 9 ? 23 : b);
        // Bit 0x10 is set in all three cases, bit 0x02 only when the behaviour was really changed
        // to 23.
        EXPECT_EQ(r8(kT + 66), b == 9 ? 0x12 : 0x10);
        EXPECT_EQ(r16(kT + 74), 0) << "the next slot is cleared";
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0u);
    }
}

TEST_F(CarrierTest, TheBallStepRunsInObject0sPassOnly) {
    w16(ram::kBallState, 0xFFDF);                          // -33: entry 8
    w16(ram::kFollowerObject + obj::kSlotOffset, 0xFFFB);  // -5: entry 1
    call(GuestCall().a(3, object(1)).d(6, 1).d(0, 0xFFDF), 0x01DE06, func_01DE06);
    EXPECT_TRUE(calls().empty());
    auto r = call(GuestCall().a(3, object(0)).d(6, 0).d(0, 0xFFDF), 0x01DE06, func_01DE06);
    // A negative state s selects the handler at (-s - 1) x 4 bytes from the base: -33 gives 32 x 4
    // = 128 and -5 gives 4 x 4 = 16. The ball's handler and its follow-up call come before the
    // pair for object 23.
    EXPECT_EQ(addresses(), (std::vector<uint32_t>{kStateHandlerBase + 128, 0x020DB4,
                                                  kStateHandlerBase + 16, 0x020DB4}));
    EXPECT_EQ(calls()[0].d0, 32);
    EXPECT_EQ(calls()[1].d6, 22);
    EXPECT_EQ(calls()[3].d6, 23);
    // The step works on objects 22 and 23 in between, so the caller's own object must be back in
    // A3 and D6 afterwards.
    EXPECT_EQ(r.after.cpu.A[3], object(0));
    EXPECT_EQ(r.after.cpu.D[6], 0u);
}

TEST_F(CarrierTest, Object23IsPutOnTheBall) {
    w16(ram::kBallObject + obj::kAcross, 7);
    w16(ram::kBallObject + obj::kAlong, 9);
    w16(ram::kBallObject + obj::kHeight, 5);
    w16(ram::kFollowerObject + obj::kSteer, 3);
    call(GuestCall().a(3, ram::kFollowerObject), 0x01DE70, func_01DE70);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kAcross), 7);
    // One more than the ball's 9, while the position across is copied exactly and the height is 0
    // although the ball is at 5.
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kAlong), 10);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kHeight), 0);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kFacing), 3);
    w16(ram::kBallObject + obj::kHeight, 0xFFFF);
    // Differs from the steer value, which is still 3, so a facing of 1 afterwards shows that it is
    // not copied when the ball's height is -1.
    w16(ram::kFollowerObject + obj::kFacing, 1);
    call(GuestCall().a(3, ram::kFollowerObject), 0x01DE70, func_01DE70);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kHeight), 0xFFFF);
    EXPECT_EQ(r16(ram::kFollowerObject + obj::kFacing), 1);
}

}  // namespace
}  // namespace field_test
