// The direction map around the ball, the random break, the ball pursuit
// and its octant code, heading toward the ball and running with the holder.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Pursuit = BehaviourTest;

// The chase, the run toward the ball and the run with the holder are entered through visit(). The
// map, the break, the octant code and the kept heading run as direct guest calls, so the tests can
// load registers and compare them afterwards. The gate is matched against the recorded calls.
constexpr uint32_t kMap = 0x020C3E;
constexpr uint32_t kBreak = 0x0208AA;
constexpr uint32_t kChase = 0x0206EA;
constexpr uint32_t kOctant = 0x020D74;
constexpr uint32_t kKeptHeading = 0x0205D4;
constexpr uint32_t kTowardBall = 0x0205DE;
constexpr uint32_t kWithHolder = 0x020698;
constexpr uint32_t kGate = 0x02154C;

// Direction codes 0..7 for the map, as the game's table holds them: the
// sixteen index combinations of signs and slopes.
constexpr uint8_t kCodes[16] = {0, 0, 0, 0, 0, 0, 4, 4, 2, 6, 2, 6, 1, 7, 3, 5};

class Map : public Pursuit {
protected:
    void SetUp() override {
        Pursuit::SetUp();
        for (uint32_t i = 0; i < 16; ++i) rom_.put8(rom::kDirectionCodeTable + i, kCodes[i]);
        install();
        // Everybody far from the ball at (100, 100).
        for (int i = 0; i < 22; ++i) w16(record(i) + obj::kAcross, 2000);
        w16(ram::kBallObject + obj::kAcross, 100);
        w16(ram::kBallObject + obj::kAlong, 100);
    }
    // The weights are signed bytes, one for each direction code. A more negative value means more
    // players, or nearer ones, in that direction.
    std::vector<int8_t> weights() {
        std::vector<int8_t> w;
        for (int k = 0; k < 8; ++k)
            w.push_back(static_cast<int8_t>(r8(ram::kBallDirectionWeights + k)));
        return w;
    }
    // Runs the map for record 0. Bit 0x04 at caller + 66 selects the mask in place of the weights.
    // The odd register patterns let a test see which registers were preserved.
    GuestCallResult map(bool mask_mode) {
        const uint32_t caller = record(0);
        w8(caller + 66, mask_mode ? 0x04 : 0x00);
        return GuestCall()
            .a(3, caller)
            .d(0, 0xD0D0D0D0)
            .d(1, 0xD1D1D1D1)
            .d(2, 0xD2D2D2D2)
            .d(3, 0xD3D3D3D3)
            .a(0, 0xA0A0A0A0)
            .a(1, 0xA1A1A1A1)
            .run(kMap);
    }
};

// Offsets count in steps of 8 rounded down, and each axis must lie within -7 to 7, so -56 and 63
// are in while -57 and 64 are out. At distance d the player's own direction gets d - 9, its
// neighbours d - 7 and those two away d - 5, as long as that is negative. For (8, 0), d is 1,
// giving -8, -6 and -4 around code 2.
TEST_F(Map, OnePlayerAroundTheBall) {
    using W = std::vector<int8_t>;
    struct Row {
        int16_t dx, dy;
        W weights;
    } rows[] = {
        {-56, 0, {0, 0, 0, 0, 0, 0, -2, 0}},   {-57, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {63, 0, {0, 0, -2, 0, 0, 0, 0, 0}},    {64, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 63, {-2, 0, 0, 0, 0, 0, 0, 0}},    {0, 64, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 0, {-7, -9, -7, -5, 0, 0, 0, -5}}, {56, 56, {0, 0, 0, 0, 0, 0, 0, 0}},
        {8, 0, {-4, -6, -8, -6, -4, 0, 0, 0}}, {-40, 0, {0, 0, 0, 0, 0, -2, -4, -2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
        install();
        // install() starts a new scene for the row, so the far positions and the ball written in
        // SetUp have to be written again.
        for (int i = 0; i < 22; ++i) w16(record(i) + obj::kAcross, 2000);
        w16(ram::kBallObject + obj::kAcross, 100);
        w16(ram::kBallObject + obj::kAlong, 100);
        w16(record(15) + obj::kAcross, static_cast<uint16_t>(100 + row.dx));
        w16(record(15) + obj::kAlong, static_cast<uint16_t>(100 + row.dy));
        // Filled with ones beforehand, so the zero expected later must come from the routine
        // itself.
        w8(ram::kBallDirectionMask, 0xFF);
        w8(ram::kBallDirectionMask + 1, 0xFF);
        const GuestCallResult r = map(false);
        EXPECT_EQ(weights(), row.weights);
        EXPECT_EQ(r16(ram::kBallDirectionMask), 0);
        // A0 points to the weights once a player has passed the range test. (56, 56) passes it but
        // is too far for a negative weight, so the weights alone do not tell whether he was
        // counted.
        const bool counted = row.weights != W(8, 0) || (row.dx == 56 && row.dy == 56);
        EXPECT_EQ(r.after.cpu.A[0],
                  counted ? (0xFF000000u | ram::kBallDirectionWeights) : 0xA0A0A0A0u);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r.after.cpu.D[k], r.before.cpu.D[k]) << k;
        EXPECT_EQ(r.after.cpu.A[1], 0xA1A1A1A1u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Map, Crowds) {
    // Three players on one side of the ball add up.
    w16(record(12) + obj::kAcross, 100 + 8);
    w16(record(12) + obj::kAlong, 100);
    w16(record(13) + obj::kAcross, 100 + 16);
    w16(record(13) + obj::kAlong, 100);
    w16(record(14) + obj::kAcross, 100 + 24);
    w16(record(14) + obj::kAlong, 100);
    map(false);
    // Distances 1, 2 and 3 toward code 2: -8 -7 -6 there, -6 -5 -4 beside,
    // -4 -3 -2 two steps away.
    EXPECT_EQ(weights(), (std::vector<int8_t>{-9, -15, -21, -15, -9, 0, 0, 0}));
}

// Each player sets the bit of his direction code: (8, 0) is code 2 and bit 0x04, (0, -8) is code 4
// and bit 0x10. The reach is shorter than for the weights: 40 away, or 5 steps, counts and 48 does
// not. The weights stay zero.
TEST_F(Map, MaskMode) {
    struct Row {
        int16_t dx, dy;
        uint8_t mask;
    } rows[] = {{8, 0, 0x04}, {40, 0, 0x04}, {48, 0, 0x00}, {0, -8, 0x10}, {56, 56, 0x00}};
    for (const Row &row : rows) {
        install();
        for (int i = 0; i < 22; ++i) w16(record(i) + obj::kAcross, 2000);
        w16(ram::kBallObject + obj::kAcross, 100);
        w16(ram::kBallObject + obj::kAlong, 100);
        w16(record(20) + obj::kAcross, static_cast<uint16_t>(100 + row.dx));
        w16(record(20) + obj::kAlong, static_cast<uint16_t>(100 + row.dy));
        map(true);
        EXPECT_EQ(r8(ram::kBallDirectionMask), row.mask) << row.dx;
        EXPECT_EQ(weights(), std::vector<int8_t>(8, 0));
    }
}

TEST_F(Map, SideNotInPossession) {
    w16(record(3) + obj::kAcross, 100);
    w16(record(3) + obj::kAlong, 100);
    map(false);
    // Record 3 stands right on the ball but belongs to the first eleven, which are skipped while
    // game state bit 0x02 is clear. Setting the bit swaps the sides, and he then gives the full
    // -9.
    EXPECT_EQ(weights(), std::vector<int8_t>(8, 0));
    w8(ram::kGameState, 0x02);
    map(false);
    EXPECT_EQ(weights()[1], -9);
}

// The break needs a countdown of at least 30, compared as signed, so -5 does not qualify. When it
// happens, the chase ends for this visit without reaching the gate.
TEST_F(Pursuit, RandomBreak) {
    struct Row {
        int16_t countdown;
        uint8_t accuracy;
        uint16_t offset;
        bool breaks;
    } rows[] = {{29, 250, 8, false},
                {30, 250, 8, true},
                {30, 251, 0, true},
                {-5, 250, 8, false},
                {100, 251, 4, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.countdown);
        install();
        const uint32_t p = record(6);
        w16(p + 62, static_cast<uint16_t>(row.countdown));
        w8(p + 72, row.accuracy);
        w16(p + 64, row.offset);
        w8(p + 74 + row.offset, 24);
        // The break goes into the slot before the current one, with wrap-around: offset 8 gives 4,
        // and offset 0 gives 28.
        const uint16_t before = (row.offset - 4) & 0x1C;
        w32(p + 74 + before, 0x11223344);
        w16(ram::kBallState, 3);
        w8(p + 117, 0);
        w8(p + 73, 4);
        w16(ram::kBallObject + obj::kAcross, 500);
        const GuestCallResult r = visit(kChase, 6);
        EXPECT_TRUE(r.returned_to_slot());
        if (row.breaks) {
            EXPECT_EQ(r16(p + 64), before);
            // Only the behaviour byte is replaced, by 0x17. The other three bytes of the slot keep
            // their old values.
            EXPECT_EQ(r32(p + 74 + before), 0x17223344u);
            EXPECT_EQ(r8(p + 66) & 2, 2);
            EXPECT_TRUE(seen().empty());
            EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, before);
        } else {
            EXPECT_EQ(r16(p + 64), row.offset);
            EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        }
    }
}

// Below the limit the routine returns to its caller with the slot offset from D0's low word copied
// to D3. D0 is left as it was.
TEST_F(Pursuit, RandomBreakReturnsWhenItDoesNot) {
    const uint32_t p = record(2);
    w16(p + 62, 10);
    const GuestCallResult r = GuestCall().a(3, p).d(0, 0x12340014).run(kBreak);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.D[3] & 0xFFFF, 0x14u);
    EXPECT_EQ(r.after.cpu.D[0], 0x12340014u);
}

// A chaser at (x, y) from the ball at (0, 0), standing still, slot entered.
uint32_t chaser(int i, int16_t x, int16_t y) {
    const uint32_t p = record(i);
    w16(p + 0, static_cast<uint16_t>(x));
    w16(p + 36, static_cast<uint16_t>(y));
    w16(p + 64, 12);
    w8(p + 74 + 12, 24);
    // The entry bit makes the first visit take a decision at once, without waiting for the timer.
    w8(p + 66, 0x02);
    w8(p + 73, 10);
    // A negative state means that no record holds the ball, so the chase follows the ball's own
    // position and velocity.
    w16(ram::kBallState, 0xFFF3);
    return p;
}

TEST_F(Pursuit, Headings) {
    struct Row {
        int i;
        int16_t x, y;
        int8_t vx, vy;
        // Bit 0 affects only the lead along the field. Velocity -100 leads by 200 with the bit set
        // and by half of that without it, while 127 across gives 254 although the bit is clear.
        uint8_t play_flags;
        uint8_t code;
    } rows[] = {
        {4, 24, -8, 0, 0, 0, code_of_entry(9)},      // r = 3: at the ball
        {4, 32, 0, 0, 0, 0, code_of_entry(13)},      // r = 4: ahead, 24 along
        {4, 72, 0, 0, 0, 0, code_of_entry(9)},       // r = 9: ahead
        {5, 80, 0, 0, 0, 0, code_of_entry(9)},       // r = 10, index 5: at the ball
        {6, 80, 0, 0, 0, 0, 0x51},                   // index 6: octant, first half
        {7, 80, 0, 0, 0, 0, 0x59},                   // index 7: second half
        {4, 0, -160, 127, 0, 0, code_of_entry(12)},  // a lead of 254 across
        {4, 0, -160, 0, 0, 0, code_of_entry(4)},
        {4, 200, 0, 0, -100, 1, code_of_entry(15)},  // a lead of -200 along
        {4, 200, 0, 0, -100, 0, code_of_entry(11)},  // halved
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.i << " at " << row.x << "," << row.y);
        install();
        const uint32_t p = chaser(row.i, row.x, row.y);
        // Byte writes set the high byte of the velocity word, as guest memory is big-endian. The
        // lead is twice this byte.
        w8(ram::kBallObject + obj::kVelocityAcross, static_cast<uint8_t>(row.vx));
        w8(ram::kBallObject + obj::kVelocityAlong, static_cast<uint8_t>(row.vy));
        w8(ram::kPlayFlags, row.play_flags);
        visit(kChase, row.i);
        // The chosen code is both stored at p + 114 and passed to the gate, so the following
        // frames can repeat it without deciding again.
        EXPECT_EQ(r16(p + 114), row.code);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        EXPECT_EQ(seen()[0].d0 & 0xFFFF, row.code);
        EXPECT_EQ(r16(p + 64), 12);
        EXPECT_EQ(r8(p + 117), 5);
    }
}

// A decision sets the timer to 5 and each later visit takes one off. 0 still counts as waiting, so
// the next decision comes on the seventh visit, six after the first.
TEST_F(Pursuit, DecisionCadence) {
    const uint32_t p = chaser(4, 80, 0);
    std::vector<int> timers;
    for (int f = 0; f < 8; ++f) {
        visit(kChase, 4);
        timers.push_back(static_cast<int8_t>(r8(p + 117)));
    }
    EXPECT_EQ(timers, (std::vector<int>{5, 4, 3, 2, 1, 0, 5, 4}));
    EXPECT_EQ(seen().size(), 8u);  // the gate on every frame
}

// Inside 3 steps of 8 the chaser gets a closing behaviour. For a free ball it is 25; against a
// holder it is 33 when the two face opposite ways, 2 and 6, and 25 when they face the same way.
// Menu bit 0 leads to 26, but only with the ball on the lower side of him.
TEST_F(Pursuit, CloseRange) {
    struct Row {
        uint16_t state;
        uint16_t holder_facing, own_facing;
        uint8_t menu;
        int16_t y;          // own along; the ball at 0
        uint8_t behaviour;  // inserted, 0: none
        bool gate;
    } rows[] = {
        {0xFFF3, 0, 0, 0, -16, 25, false},
        {9, 2, 6, 0, -16, 33, false},
        {9, 2, 2, 0, -16, 25, false},
        {0xFFF3, 0, 0, 0, -24, 0, true},   // r = 3: nothing inserted
        {0xFFF3, 0, 0, 1, 16, 26, false},  // the draw gives 0
        {0xFFF3, 0, 0, 1, -16, 0, true},   // the ball lies beyond him
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.state << " y " << row.y);
        install();
        const uint32_t p = chaser(4, 0, row.y);
        w16(ram::kBallState, row.state);
        w16(record(9) + obj::kFacing, row.holder_facing);
        w16(p + 28, row.own_facing);
        w8(ram::kMenuFlags, row.menu);
        // A known pattern in the slot before the chaser's shows which bytes the insertion
        // replaces.
        w32(p + 74 + 8, 0x00AABBCC);
        w32(ram::kRandomSeed, seed_giving(3, 0));
        visit(kChase, 4);
        EXPECT_EQ(seen_addresses().size(), row.gate ? 1u : 0u);
        if (row.behaviour) {
            // The new behaviour goes into slot 8, before the chase in slot 12, so the queue comes
            // back to the chase afterwards. Its first parameter is the low byte of the heading
            // word at p + 114; the last two bytes stay 0xBBCC.
            EXPECT_EQ(r16(p + 64), 8);
            EXPECT_EQ(r8(p + 74 + 8), row.behaviour);
            EXPECT_EQ(r8(p + 75 + 8), r8(p + 115));
            EXPECT_EQ(r16(p + 76 + 8), 0xBBCC);
        } else {
            EXPECT_EQ(r16(p + 64), 12);
        }
    }
}

TEST_F(Pursuit, BallStates) {
    // State 0xFFEF is decided by the across value of the aim point: the chaser runs at 20000 and
    // stands at 5. 0xFFFF stops him even at 20000, and 0xFFEB lets him run even at 5.
    struct Row {
        uint16_t state, aim;
        bool runs;
    } rows[] = {
        {0xFFFF, 20000, false}, {0xFFEF, 20000, true}, {0xFFEF, 5, false}, {0xFFEB, 5, true}};
    for (const Row &row : rows) {
        install();
        chaser(4, 80, 0);
        w16(ram::kBallState, row.state);
        w16(ram::kAimPointAcross, row.aim);
        visit(kChase, 4);
        EXPECT_EQ(seen().size(), row.runs ? 1u : 0u) << row.state;
    }
}

// The index adds 1 for a negative x, 2 for a negative y, 4 when y is the larger in size, and the
// half, 0 or 8. So (-3, -5) with half 8 gives 15, and a tie such as (4, 4) leaves the 4 out.
// -32768 has no positive word: it stays negative and compares as smaller than 5, which gives index
// 5.
TEST_F(Pursuit, OctantCode) {
    struct Row {
        int16_t x, y;
        uint16_t half;
        int index;
    } rows[] = {{5, 3, 0, 0},    {3, 5, 0, 4}, {-5, 3, 8, 9},     {3, -5, 0, 6},
                {-3, -5, 8, 15}, {4, 4, 0, 0}, {-32768, 5, 0, 5}, {-32768, -32768, 0, 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xAAAA0000u | static_cast<uint16_t>(row.x))
                                      .d(1, static_cast<uint16_t>(row.y))
                                      .d(2, row.half)
                                      .run(kOctant);
        // Only the low word of D0 is replaced by the code; the 0xAAAA above it must survive.
        EXPECT_EQ(r.after.cpu.D[0], 0xAAAA0000u | (0x50u + row.index));
        EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, static_cast<uint32_t>(row.index));
        EXPECT_EQ(r.after.cpu.A[0], rom::kOctantCodeTable);
    }
}

TEST_F(Pursuit, KeptHeading) {
    for (uint8_t heading : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{8}, uint8_t{3}}) {
        install();
        const uint32_t p = record(0);
        w8(p + 116, heading);
        const GuestCallResult r = GuestCall().a(3, p).d(0, 0x12345678).run(kKeptHeading);
        // A heading with its top bit set means that none is kept, and the gate is not called. D0
        // gets the heading in its low byte either way, with the upper 24 bits unchanged.
        if (heading & 0x80) {
            EXPECT_TRUE(seen().empty());
        } else {
            ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
            EXPECT_EQ(seen()[0].d0, 0x12345600u | heading);
        }
        EXPECT_EQ(r.after.cpu.D[0], 0x12345600u | heading);
    }
}

// The rows fit a straight-line distance from 24 to 40, both included: (24, 1) is in, while (23, 1)
// and (40, 1) are just out. The ball may be at most 10 high, and must not be in state 0xFFEB or
// 0xFFE7, which the kick-off and the punt set.
TEST_F(Pursuit, TowardTheBall) {
    struct Row {
        int16_t dx, dy;
        uint16_t state, height;
        bool reach;
    } rows[] = {
        {24, 0, 0xFFF3, 0, true},  {40, 0, 0xFFF3, 10, true},  {24, 1, 0xFFF3, 0, true},
        {40, 1, 0xFFF3, 0, false}, {23, 1, 0xFFF3, 0, false},  {30, 0, 0xFFEB, 0, false},
        {30, 0, 0xFFE7, 0, false}, {30, 0, 0xFFF3, 11, false}, {30, 0, 5, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy << " " << row.state);
        install();
        const uint32_t p = record(3);
        // He is placed at the negated offset, so that the ball lies dx and dy ahead of him.
        w16(p + 0, static_cast<uint16_t>(-row.dx));
        w16(p + 36, static_cast<uint16_t>(-row.dy));
        w16(p + 64, 0);
        w8(p + 74, 30);
        w8(p + 66, 0x02);
        w8(p + 73, 5);
        w8(p + 116, 0x77);
        w16(ram::kBallState, row.state);
        w16(ram::kBallObject + obj::kHeight, row.height);
        const GuestCallResult r = visit(kTowardBall, 3);
        EXPECT_TRUE(r.returned_to_slot());
        const uint8_t code = code_of_entry(8);  // mostly along the first axis
        if (row.reach) {
            // Within reach, behaviour 25 goes into the slot before slot 0, which wraps to 28, with
            // the heading as its parameter. The kept heading at p + 116 is not written then, so
            // 0x77 remains.
            EXPECT_EQ(r16(p + 64), 28);
            EXPECT_EQ(r8(p + 74 + 28), 25);
            EXPECT_EQ(r8(p + 75 + 28), code);
            EXPECT_EQ(r8(p + 116), 0x77);
            EXPECT_TRUE(seen().empty());
        } else {
            EXPECT_EQ(r16(p + 64), 0);
            EXPECT_EQ(r8(p + 116), code);
            EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        }
    }
}

TEST_F(Pursuit, TowardTheBallCadence) {
    const uint32_t p = record(3);
    w16(p + 0, 300);
    w8(p + 66, 0x02);
    w8(p + 73, 5);
    std::vector<int> timers;
    for (int f = 0; f < 8; ++f) {
        visit(kTowardBall, 3);
        timers.push_back(static_cast<int8_t>(r8(p + 117)));
    }
    // The timer runs down to -1 and then gets 6 added, which gives the 5 on the seventh visit.
    EXPECT_EQ(timers, (std::vector<int>{5, 4, 3, 2, 1, 0, -1 + 6, 4}));
}

// He runs along only when the holder's across speed is at least 200 either way, and the holder is
// level with him or already on the side he is running to. So -300 with the holder at 1 gives
// nothing, while at -1 it gives code 6; code 2 is the mirror case.
TEST_F(Pursuit, WithTheHolder) {
    struct Row {
        int16_t velocity, holder_x;
        uint8_t code;  // 0: no gate
    } rows[] = {{-200, 0, 6}, {-199, 0, 0}, {-300, 1, 0}, {-300, -1, 6},
                {200, 0, 2},  {199, 0, 0},  {300, -1, 0}, {300, 1, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.velocity << " at " << row.holder_x);
        install();
        const uint32_t p = record(1);
        w8(p + 66, 0x02);
        // The bit that suspends the timed wait is set on purpose here, and must have no effect.
        w8(p + 67, 0x02);  // not looked at
        w16(ram::kBallState, 8);
        w16(record(8) + obj::kVelocityAcross, static_cast<uint16_t>(row.velocity));
        w16(record(8) + obj::kAcross, static_cast<uint16_t>(row.holder_x));
        visit(kWithHolder, 1);
        // The entry bit is cleared in every row, including those that do not reach the gate.
        EXPECT_EQ(r8(p + 66), 0x00);
        if (row.code) {
            ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
            EXPECT_EQ(seen()[0].d0 & 0xFFFF, row.code);
        } else {
            EXPECT_TRUE(seen().empty());
        }
    }
    install();
    // With nobody holding the ball there is no record to follow, so the visit ends without a call.
    w16(ram::kBallState, 0xFFF3);
    visit(kWithHolder, 1);
    EXPECT_TRUE(seen().empty());
}

}  // namespace
}  // namespace behaviours_test
