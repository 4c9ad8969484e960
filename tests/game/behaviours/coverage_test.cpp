// The zone grid, the zone box, the zone and man coverage and their aim.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Coverage = BehaviourTest;

// The grid and the two box routines are run directly through GuestCall with registers set by hand.
// The zone and man handlers go through visit(), and the gate is only looked for in the call log.
constexpr uint32_t kGrid = 0x0204BC;
constexpr uint32_t kBox = 0x020488;
constexpr uint32_t kOwnBox = 0x02047C;
constexpr uint32_t kZone = 0x020382;
constexpr uint32_t kMan = 0x0204FC;
constexpr uint32_t kGate = 0x02154C;

// r16 gives an unsigned word; grid points can be negative, such as -216 across, so they are
// compared through this.
int16_t s16(uint32_t a) { return static_cast<int16_t>(r16(a)); }

size_t count_of(uint32_t address) {
    size_t n = 0;
    for (uint32_t a : seen_addresses()) n += a == address;
    return n;
}

// The figures fit a row step of (480 - spot) / 4, at most 80, with half of it as the half depth,
// both rounded down. For spot 161 the step is 319 / 4 = 79 and the half 39, so the rows are 161 +
// 39 = 200, then 279, 358 and 437. Spot 160 is the first to reach the full 80.
TEST_F(Coverage, Grid) {
    struct Row {
        int16_t spot;
        int16_t half;
        int16_t rows[4];
    } rows[] = {{400, 10, {410, 430, 450, 470}},
                {-400, 40, {-360, -280, -200, -120}},
                {161, 39, {200, 279, 358, 437}},
                {160, 40, {200, 280, 360, 440}},
                {0, 40, {40, 120, 200, 280}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.spot);
        install();
        w16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
        const GuestCallResult r = GuestCall().run(kGrid);
        EXPECT_EQ(s16(ram::kZoneHalfDepth), row.half);
        // Each entry is two words, across then along. The column is e % 3, giving -216, 0 or 216,
        // and the row is e / 3, so entry 4 is the middle column of the second row.
        for (int e = 0; e < 12; ++e) {
            EXPECT_EQ(s16(ram::kZonePoints + 4 * e), (e % 3 - 1) * 216);
            EXPECT_EQ(s16(ram::kZonePoints + 4 * e + 2), row.rows[e / 3]);
        }
        // The registers left behind are checked as well as the table, so a change that fills the
        // same points but ends with other values in A0 or D2 fails here.
        EXPECT_EQ(r.after.cpu.A[0] & 0xFFFFFF, 0xFFE2CAu);
        EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, 0xFFFFu);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// Both limits are inclusive: 104 across, and the half depth (30 here) along. The zero flag, bit 2
// of SR, carries the answer and is set when the object is inside.
TEST_F(Coverage, Box) {
    struct Row {
        int16_t dx, dy;  // point - object
        bool inside;
    } rows[] = {{104, 30, true}, {-104, -30, true}, {105, 0, false}, {-105, 0, false},
                {0, 31, false},  {0, -31, false},   {0, 0, true},    {50, -30, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
        install();
        // The half depth and the point are written directly, so this test does not depend on the
        // grid routine.
        w16(ram::kZoneHalfDepth, 30);
        w16(ram::kZonePoints + 4 * 5, 200);
        w16(ram::kZonePoints + 4 * 5 + 2, 100);
        const uint32_t q = record(2);
        w16(q + 0, static_cast<uint16_t>(200 - row.dx));
        w16(q + 36, static_cast<uint16_t>(100 - row.dy));
        const GuestCallResult r =
            GuestCall().a(0, ram::kZonePoints).d(2, 20).a(1, q).d(0, 0x12345678).run(kBox);
        EXPECT_EQ((r.after.cpu.SR & 4) != 0, row.inside);
        if (row.inside) {
            EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0u);
        }
        // The own-point form takes the entry from byte 1 of the slot.
        const uint32_t p = record(14);
        w16(p + 64, 8);
        w8(p + 83, 5);
        // D4 is the slot offset, so the entry is read from p + 74 + 8 + 1, which is byte 83. The
        // routine turns 5 into offset 20 itself, as the check on D2 shows.
        const GuestCallResult own = GuestCall().a(3, p).d(4, 8).a(1, q).run(kOwnBox);
        EXPECT_EQ((own.after.cpu.SR & 4) != 0, row.inside);
        EXPECT_EQ(own.after.cpu.D[2] & 0xFFFF, 20u);
    }
}

// The zone defender: record 14 (the second side), his slot at 8 names
// entry 4 (x 0, y 120 with the spot at 0: half depth 40).
constexpr int kDefender = 14;

// Runs the grid first, since the handlers read the zone points from RAM. The first side is moved
// to 1000 across, far outside every box, so only players a test moves can be found. Each gets its
// index, from which the followed offset (index * 128) is checked.
uint32_t defender(int16_t x, int16_t y, uint8_t entry = 4) {
    w16(ram::kBallSpot, 0);
    GuestCall().run(kGrid);
    const uint32_t p = record(kDefender);
    w16(p + 0, static_cast<uint16_t>(x));
    w16(p + 36, static_cast<uint16_t>(y));
    w16(p + 64, 8);
    w8(p + 82, 30);
    w8(p + 83, entry);
    w8(p + 66, 0x02);
    w8(p + 73, 10);
    for (int i = 0; i < 11; ++i) {
        w16(record(i) + obj::kAcross, 1000);
        w16(record(i) + obj::kIndex, static_cast<uint16_t>(i));
    }
    return p;
}

// Taking a player stores his record offset at +114, marks him with 0x01 and sets the counter to 0
// so that the next visit aims; the gate is not called yet. With nobody inside, the high byte at
// +114 is 0xFF and the counter is half the interval, 10 / 2 = 5.
TEST_F(Coverage, ZoneTakesTheFirstInsideOfTheFirstSix) {
    struct Row {
        const char *what;
        std::vector<int> inside;
        int taken;
    } rows[] = {
        {"the first in record order", {4, 2}, 2},
        {"record 5 is the sixth", {5}, 5},
        {"record 6 is not looked at", {6}, -1},
        {"nobody", {}, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        install();
        const uint32_t p = defender(0, 300);
        for (int i : row.inside) {
            w16(record(i) + obj::kAcross, 50);
            w16(record(i) + obj::kAlong, 120);
        }
        visit(kZone, kDefender);
        if (row.taken >= 0) {
            EXPECT_EQ(r16(p + 114), 128 * row.taken);
            EXPECT_EQ(r8(record(row.taken) + obj::kFlagsB), 0x01);
            EXPECT_EQ(r8(p + 117), 0);
            EXPECT_TRUE(seen().empty());
        } else {
            EXPECT_EQ(r8(p + 114), 0xFF);
            EXPECT_EQ(r8(p + 117), 5);
            // Far from his point: steers toward it.
            ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
            // From (0, 300) to the point (0, 120) the vector is (0, -180): negative along gives 2,
            // mostly along gives 4, so the entry is 6.
            EXPECT_EQ(seen()[0].d0 & 0xFF, code_of_entry(6));
        }
    }
}

// Records 1 and 12 stand at the same place inside the box, and game state 0x02 makes the second
// side the one searched. Record 12 needs its index set here because defender() fills in only the
// first side.
TEST_F(Coverage, ZoneSideFollowsPossession) {
    const uint32_t p = defender(0, 300);
    w8(ram::kGameState, 0x02);
    w16(record(1) + obj::kAcross, 50);
    w16(record(1) + obj::kAlong, 120);
    w16(record(12) + obj::kAcross, 50);
    w16(record(12) + obj::kAlong, 120);
    w16(record(12) + obj::kIndex, 12);
    visit(kZone, kDefender);
    EXPECT_EQ(r16(p + 114), 128 * 12);
}

// The limits are not symmetric: 24 across counts as reached on both sides, but along the field 24
// does and -24 does not.
TEST_F(Coverage, ZoneReachesItsPoint) {
    struct Row {
        int16_t dx, dy;  // point - defender
        bool steers;
    } rows[] = {{24, 24, false}, {-24, 24, false}, {10, -23, false}, {10, -24, true},
                {25, 0, true},   {-25, 0, true},   {0, 25, true},    {0, 0, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
        install();
        const uint32_t p =
            defender(static_cast<int16_t>(0 - row.dx), static_cast<int16_t>(120 - row.dy));
        visit(kZone, kDefender);
        EXPECT_EQ(count_of(kGate), row.steers ? 1u : 0u);
        if (!row.steers) {
            // 0xFF in the direction byte means no direction, so the gate is not called.
            EXPECT_EQ(r8(p + 116), 0xFF);
        }
    }
}

// The visits depend on their order: the first takes record 3 with the counter at 0, the second
// aims and reloads it, and the third and fourth fall between aims, where the box is checked.
TEST_F(Coverage, ZoneGivesUpALeaver) {
    const uint32_t p = defender(0, 100);
    w16(record(3) + obj::kAcross, 50);
    w16(record(3) + obj::kAlong, 120);
    visit(kZone, kDefender);  // takes record 3
    ASSERT_EQ(r16(p + 114), 3 * 128);
    w16(record(1) + obj::kAcross, 0);
    w16(record(1) + obj::kAlong, 130);  // someone else in the box: not taken while following
    // A re-aim pass: the aim at the followed player.
    visit(kZone, kDefender);
    EXPECT_EQ(r16(p + 114), 3 * 128);
    EXPECT_EQ(r8(record(3) + obj::kFlagsB), 0x01);
    ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
    // A pass between re-aims checks him: still inside, the mark is used up.
    visit(kZone, kDefender);
    EXPECT_EQ(r8(record(3) + obj::kFlagsB), 0x00);
    EXPECT_EQ(r16(p + 114), 3 * 128);
    // Marked again and gone from the box: given up.
    w8(record(3) + obj::kFlagsB, 0x01);
    w16(record(3) + obj::kAcross, 200);
    visit(kZone, kDefender);
    EXPECT_EQ(r8(p + 114), 0xFF);
    EXPECT_EQ(r8(record(3) + obj::kFlagsB), 0x00);
}

// Half of an interval of 1 is 0, so every visit aims and none falls between aims. The box check is
// never reached, and the player is still followed at 500 across.
TEST_F(Coverage, ZoneEveryPassReAimsWithAShortInterval) {
    const uint32_t p = defender(0, 100);
    w8(p + 73, 1);
    w16(record(3) + obj::kAcross, 50);
    w16(record(3) + obj::kAlong, 120);
    visit(kZone, kDefender);
    ASSERT_EQ(r16(p + 114), 3 * 128);
    w16(record(3) + obj::kAcross, 500);  // far outside, marked: never checked
    for (int n = 0; n < 3; ++n) visit(kZone, kDefender);
    EXPECT_EQ(r16(p + 114), 3 * 128);
    EXPECT_EQ(r8(record(3) + obj::kFlagsB), 0x01);
}

// Both handlers share the order of guards: the flag at +67 ends the visit before the play timer is
// looked at, and only without it does the timer reset the queue.
TEST_F(Coverage, Guards) {
    for (uint32_t handler : {kZone, kMan}) {
        SCOPED_TRACE(testing::Message() << std::hex << handler);
        install();
        const uint32_t p = defender(0, 300);
        w8(p + 67, 0x02);
        w16(ram::kPlayTimer, 9);
        visit(handler, kDefender);
        EXPECT_EQ(r16(p + 64), 8);
        EXPECT_EQ(r8(p + 66), 0x02);
        w8(p + 67, 0);
        visit(handler, kDefender);
        EXPECT_EQ(r16(p + 64), 0);
        EXPECT_EQ(r16(p + 74), 0);
    }
}

// The entry byte is here a player number within the side with the ball: 5 is record 5, or 11 + 5 =
// 16 for the second side. The first pass sets the counter to 24, the next 24 bring it to 0, and
// the pass after that aims and reloads half the interval, 5.
TEST_F(Coverage, ManFollowsAfterTwentyFiveFrames) {
    for (uint8_t game_state : {uint8_t{0}, uint8_t{2}}) {
        SCOPED_TRACE(int(game_state));
        install();
        const uint32_t p = defender(0, 0, 5);
        w8(ram::kGameState, game_state);
        visit(kMan, kDefender);
        const int followed = game_state ? 16 : 5;
        EXPECT_EQ(r16(p + 114), 128 * followed);
        EXPECT_EQ(r8(p + 117), 24);
        EXPECT_EQ(r8(p + 116), 0xFF);
        EXPECT_TRUE(seen().empty());
        for (int n = 0; n < 24; ++n) visit(kMan, kDefender);
        EXPECT_TRUE(seen().empty());
        visit(kMan, kDefender);  // the 26th pass aims
        EXPECT_EQ(r8(p + 117), 5);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        // Between aims the last direction goes to the gate.
        visit(kMan, kDefender);
        ASSERT_EQ(seen().size(), 2u);
        EXPECT_EQ(seen()[1].d0 & 0xFF, seen()[0].d0 & 0xFF);
    }
}

// The aim's direction (dx, dy) to the lead point, through the image's
// codes: the vector's entry.
int entry_of(int16_t x, int16_t y) {
    int e = 0;
    if (x < 0) e |= 1, x = static_cast<int16_t>(-x);
    if (y < 0) e |= 2, y = static_cast<int16_t>(-y);
    if (x <= 2 * y) e |= 4;
    if (y <= 2 * x) e |= 8;
    return e;
}

// The lead time is t = (larger + smaller / 2 + 80) >> 5, and each step moves the target by t *
// step >> 1. Behaviour 30 then aims 16 lower along the field. Behaviour 32 aims 24 higher, or 24
// lower once the player is at 376 or beyond.
TEST_F(Coverage, Aim) {
    struct Row {
        int16_t px, py;  // followed player, defender at (0, 0)
        int8_t vx, vy;   // his per-frame steps
        uint8_t behaviour;
        int16_t lx, ly;  // the lead vector expected
    } rows[] = {
        // dist 100 + 50 / 2 = 125: t = 205 >> 5 = 6.
        {100, 50, 4, 2, 30, 100 + 12, 50 + 6 - 16},
        {100, 50, 4, 2, 32, 100 + 12, 50 + 6 + 24},
        // ay > ax: dist = 300 + 5 = 305, t = 12; -36 >> 1 = -18.
        {-10, 300, -3, 5, 32, -10 - 18, 300 + 30 + 24},
        {0, 0, 0, 0, 30, 0, -16},
        {180, 376, 0, 0, 32, 180, 376 - 24},
        {180, 375, 0, 0, 32, 180, 375 + 24},
        // t = (200 + 2 + 80) >> 5 = 8: -8 >> 1 = -4.
        {5, -200, -1, -1, 30, 5 - 4, -200 - 4 - 16},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.px << "," << row.py);
        install();
        const uint32_t p = defender(0, 0, 2);
        w8(p + 82, row.behaviour);
        const uint32_t q = record(2);
        w16(q + 0, static_cast<uint16_t>(row.px));
        w16(q + 36, static_cast<uint16_t>(row.py));
        // Only the high byte of each velocity word is the step. The low byte is filled with 0xFF
        // to show that it has no effect on the aim.
        w8(q + 50, static_cast<uint8_t>(row.vx));
        w8(q + 51, 0xFF);
        w8(q + 52, static_cast<uint8_t>(row.vy));
        w8(q + 53, 0xFF);
        // Clears the entry flag, names the followed record and sets the counter to 0, so this
        // single visit aims without the wait of 25 passes.
        w8(p + 66, 0);
        w16(p + 114, 2 * 128);
        w8(p + 117, 0);
        visit(kMan, kDefender);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        EXPECT_EQ(seen()[0].d0 & 0xFF, code_of_entry(entry_of(row.lx, row.ly)));
        // The direction is also kept at +116, from where the passes between aims hand it to the
        // gate.
        EXPECT_EQ(r8(p + 116), code_of_entry(entry_of(row.lx, row.ly)));
    }
}

}  // namespace
}  // namespace behaviours_test
