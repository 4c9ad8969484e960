// The directed run, its crowd check and the run to the ball's aim point.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Runs = BehaviourTest;

constexpr uint32_t kRun = 0x01EC08;
constexpr uint32_t kCrowdCheck = 0x01ED4A;
constexpr uint32_t kAimRun = 0x01EDCE;
// The call that shows a run is still going: the tests look for it among the recorded calls and
// read the direction or heading from its D0. When it is absent, the visit ended without running.
constexpr uint32_t kGate = 0x02154C;

// Fills one four-byte slot with behaviour 6 and its three arguments: length, direction and the
// fallback used by the crowd check. The offset must be a multiple of 4 from 0 to 28 to stay inside
// the ring.
void put_run(uint32_t p, uint16_t offset, uint8_t length, uint8_t dir, uint8_t fallback) {
    w16(p + 64, offset);
    w8(p + 74 + offset, 6);
    w8(p + 75 + offset, length);
    w8(p + 76 + offset, dir);
    w8(p + 77 + offset, fallback);
}

// On a newly entered slot the run turns length and direction into a target, the signs of travel
// and a cleared word at +116. Directions go round in eighths: 0 is +x, 2 is +y, 4 is -x and 6 is
// -y, and mirroring turns 2 into 6. A target at 304 across or 448 along is accepted, while 305,
// -305 or 449 skips the run. On the negative along side the target is held at the limit instead:
// -440 - 10 gives -448. Length is unsigned, so 255 is a long run.
TEST_F(Runs, DirectedRunSetUp) {
    struct Row {
        uint8_t length, dir;
        int16_t x, y;
        bool mirrored;
        int16_t tx, ty;  // +106, +108
        int16_t sx, sy;  // +110, +112
        uint8_t run_dir;
        bool advances;  // at once
    } rows[] = {
        {10, 0, 0, 0, false, 10, 0, 1, 0, 0, false},
        {10, 0, 294, 0, false, 304, 0, 1, 0, 0, false},
        {10, 0, 295, 0, false, 0, 0, 0, 0, 0, true},
        {10, 4, -294, 0, false, -304, 0, -1, 0, 4, false},
        {10, 4, -295, 0, false, 0, 0, 0, 0, 0, true},
        {10, 2, 0, 438, false, 0, 448, 0, 1, 2, false},
        {10, 2, 0, 439, false, 0, 0, 0, 0, 0, true},
        {10, 6, 0, -440, false, 0, -448, 0, -1, 6, false},
        {10, 2, 0, 0, true, 0, -10, 0, -1, 6, false},
        {255, 3, 0, 0, false, -255, 255, -1, 1, 3, false},
        {0, 0, 5, 5, false, 5, 5, 1, 0, 0, true},    // positive sign: arrived at once
        {0, 4, 5, 5, false, 5, 5, -1, 0, 4, false},  // negative: runs until below
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.length) << " dir " << int(row.dir) << " at "
                                        << row.x << "," << row.y);
        install();
        const uint32_t p = record(7);
        put_run(p, 12, row.length, row.dir, 0);
        w16(p + 0, static_cast<uint16_t>(row.x));
        w16(p + 36, static_cast<uint16_t>(row.y));
        w16(p + 116, 0x1234);
        w8(p + 66, 0x02);
        w8(ram::kPlayFlags, row.mirrored ? 0x02 : 0x00);
        // This state does not name record 7 as the ball holder, which keeps the crowd check out of
        // the recorded calls.
        w16(ram::kBallState, 0xFFFF);
        visit(kRun, 7);
        // When the run is skipped or over at once, the queue moves from 12 to 16 and the target
        // columns of the row are not compared.
        if (row.advances) {
            EXPECT_EQ(r16(p + 64), 16);
            EXPECT_TRUE(seen().empty());
            continue;
        }
        EXPECT_EQ(r16(p + 64), 12);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 106)), row.tx);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 108)), row.ty);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 110)), row.sx);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 112)), row.sy);
        EXPECT_EQ(r8(p + 118), row.run_dir);
        EXPECT_EQ(r16(p + 116), 0);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        EXPECT_EQ(seen()[0].d0 & 0xFF, row.run_dir);
    }
}

// Bit 1 of +66 is left clear, so the stored target and signs are used as they are. A positive sign
// is done at or past the target, a negative one only when strictly below it: with target 10, x =
// 10 ends a run to the right but not one to the left. A zero sign ignores its axis, and both axes
// must be done before the queue advances.
TEST_F(Runs, DirectedRunArrival) {
    struct Row {
        int16_t x, y, tx, ty, sx, sy;
        bool runs;
    } rows[] = {
        {9, 0, 10, 0, 1, 0, true},   {10, 0, 10, 0, 1, 0, false}, {10, 5, 10, 8, 1, 1, true},
        {10, 8, 10, 8, 1, 1, false}, {10, 0, 10, 0, -1, 0, true}, {9, 0, 10, 0, -1, 0, false},
        {0, 9, 0, 8, 0, -1, true},   {0, 7, 0, 8, 0, -1, false},  {0, 0, 0, 0, 0, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        install();
        const uint32_t p = record(1);
        put_run(p, 0, 1, 0, 0);
        w8(p + 118, 3);
        w16(p + 0, static_cast<uint16_t>(row.x));
        w16(p + 36, static_cast<uint16_t>(row.y));
        w16(p + 106, static_cast<uint16_t>(row.tx));
        w16(p + 108, static_cast<uint16_t>(row.ty));
        w16(p + 110, static_cast<uint16_t>(row.sx));
        w16(p + 112, static_cast<uint16_t>(row.sy));
        visit(kRun, 1);
        EXPECT_EQ(r16(p + 64), row.runs ? 0 : 4);
        EXPECT_EQ(seen().size(), row.runs ? 1u : 0u);
    }
}

// Bit 1 of +67 suspends the run completely, so the slot's newly entered mark survives until
// steering ends. With the play timer at 3 the queue goes back to offset 0 instead of running, and
// the mark is still kept.
TEST_F(Runs, DirectedRunWaitsWhileSteeredAndResetsAfterThePlay) {
    const uint32_t p = record(2);
    put_run(p, 8, 10, 0, 0);
    w8(p + 66, 0x02);
    w8(p + 67, 0x02);
    visit(kRun, 2);
    EXPECT_EQ(r8(p + 66), 0x02);
    EXPECT_TRUE(seen().empty());
    w8(p + 67, 0x00);
    w16(ram::kPlayTimer, 3);
    visit(kRun, 2);
    EXPECT_EQ(r16(p + 64), 0);
    EXPECT_EQ(r8(p + 66), 0x02);
}

// The crowd check on its own, with the map's weights as given.
struct Crowd {
    uint8_t dir, fallback;
    bool controller;
    int8_t w[8];
    uint32_t slot;  // afterwards; 0: unchanged
};

// A weight counts against the run when it is low enough in the run's own direction or in either
// neighbour, and neighbours wrap: 7 looks at 6 and 0. Without a fallback, -2 ahead or -3 beside
// replaces the slot with behaviour 11. With one, it takes -3 ahead or -4 beside, and the slot
// becomes behaviour 5 carrying the fallback byte. The row with both a fallback and a controller
// keeps its slot even at -9.
TEST_F(Runs, CrowdCheck) {
    const Crowd rows[] = {
        {2, 0, true, {0, 0, -2, 0, 0, 0, 0, 0}, 0x0B000000},
        {2, 0, false, {0, 0, -1, -3, 0, 0, 0, 0}, 0x0B000000},
        {2, 0, false, {0, -3, -1, 0, 0, 0, 0, 0}, 0x0B000000},
        {2, 0, false, {0, -2, -1, -2, 0, 0, 0, 0}, 0},
        {2, 9, false, {0, 0, -3, 0, 0, 0, 0, 0}, 0x05090000},
        {2, 9, false, {0, -3, -2, -3, 0, 0, 0, 0}, 0},
        {2, 9, false, {0, -4, 0, 0, 0, 0, 0, 0}, 0x05090000},
        {2, 9, true, {0, 0, -9, 0, 0, 0, 0, 0}, 0},
        {7, 0, false, {-3, 0, 0, 0, 0, 0, 0, 0}, 0x0B000000},
        {7, 0, false, {0, 0, 0, 0, 0, 0, -3, 0}, 0x0B000000},
        {0, 0, false, {0, -3, 0, 0, 0, 0, 0, 0}, 0x0B000000},
        {0, 0, false, {0, 0, 0, 0, 0, 0, 0, -3}, 0x0B000000},
        {0, 0, false, {0, 0, -3, 0, 0, 0, -3, 0}, 0},
    };
    for (const Crowd &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "dir " << int(row.dir) << " fallback " << int(row.fallback));
        install();
        set_controller_plays(row.controller);
        const uint32_t p = record(4);
        put_run(p, 16, 1, row.dir, row.fallback);
        w8(p + 73, 12);
        w16(ram::kPlayFrames, 40);
        for (int k = 0; k < 8; ++k)
            w8(ram::kBallDirectionWeights + k, static_cast<uint8_t>(row.w[k]));
        const GuestCallResult r = visit(kCrowdCheck, 4);
        // The byte at +73 is the interval that is reloaded into the timer at +117 whenever a check
        // falls due.
        EXPECT_EQ(r8(p + 117), 12);
        // The slot as put_run wrote it with length 1; direction 2 and fallback 9 give 0x06010209.
        const uint32_t before = 0x06010000u | uint32_t(row.dir) << 8 | row.fallback;
        EXPECT_EQ(r32(p + 74 + 16), row.slot ? row.slot : before);
        EXPECT_EQ((r8(p + 66) & 2) != 0, row.slot != 0);
        EXPECT_EQ(r.after.cpu.D[0], r.before.cpu.D[0]);
        EXPECT_EQ(seen_addresses()[0], 0x020C3Eu);
    }
}

// The elapsed frames are subtracted from the timer, and the check is due when the byte result is
// negative: 3 - 3 = 0 still waits, 0 - 1 reloads. 0x80 - 1 gives 0x7F, which is positive, so it
// waits too. The reload comes before the test of the play's age, so at 39 ticks the timer restarts
// although the map is not built; from 40 on it is.
TEST_F(Runs, CrowdCheckTimerAndStart) {
    struct Row {
        uint8_t timer;
        uint16_t frames, ticks;
        uint8_t timer_after;
        bool maps;
    } rows[] = {
        {5, 1, 100, 4, false}, {0, 1, 100, 12, true}, {1, 2, 39, 12, false},
        {0, 1, 40, 12, true},  {3, 3, 100, 0, false}, {0x80, 1, 100, 0x7F, false},
    };
    for (const Row &row : rows) {
        install();
        const uint32_t p = record(4);
        put_run(p, 0, 1, 0, 0);
        w8(p + 117, row.timer);
        w8(p + 73, 12);
        w16(ram::kPlayFrames, row.ticks);
        visit(kCrowdCheck, 4, row.frames);
        EXPECT_EQ(r8(p + 117), row.timer_after);
        EXPECT_EQ(!seen().empty(), row.maps);
    }
}

// The ball state equals the record index when that player holds the ball. The weight of -2 ahead
// would replace the slot in either case, so the slot and the untouched timer show whether the
// check ran. Once the slot is replaced, the run step is not made in that visit.
TEST_F(Runs, CrowdCheckOnlyForTheBallHolder) {
    for (bool holds : {false, true}) {
        install();
        const uint32_t p = record(5);
        put_run(p, 0, 10, 2, 0);
        w16(p + 106, 0);
        w16(p + 108, 100);
        w16(p + 110, 0);
        w16(p + 112, 1);
        w8(p + 118, 2);
        w8(p + 117, 0);
        w8(p + 73, 9);
        w16(ram::kPlayFrames, 50);
        w8(ram::kBallDirectionWeights + 2, 0xFE);
        w16(ram::kBallState, holds ? 5 : 6);
        visit(kRun, 5);
        if (holds) {
            EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{0x020C3E});
            EXPECT_EQ(r32(p + 74), 0x0B000000u);
        } else {
            EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
            EXPECT_EQ(r8(p + 117), 0);
        }
    }
}

struct Aim {
    int16_t loft;
    int16_t dx, dy;  // aim point - position
    bool heads;
};

// The distance that counts as arrived depends on the loft. Up to 14 it is tight: (6, 8) has
// arrived and (6, 9) has not. From 15 it is wider, with the edge between (20, 20) and (20, 21).
TEST_F(Runs, AimPointArrivalRadius) {
    const Aim rows[] = {
        {14, 6, 8, false},  {14, 6, 9, true},   {15, 20, 20, false},
        {15, 20, 21, true}, {100, 0, 0, false}, {-5, 10, 0, false},
    };
    for (const Aim &row : rows) {
        SCOPED_TRACE(testing::Message() << row.loft << ": " << row.dx << "," << row.dy);
        install();
        const uint32_t p = record(8);
        w16(p + 64, 4);
        w8(p + 74 + 4, 24);
        w8(p + 66, 0x02);
        // The timer still has 0x7F to go, so the reload to 20 shows that a newly entered slot
        // decides at once.
        w16(p + 116, 0x7F7F);
        w8(p + 73, 20);
        w16(p + 0, 50);
        w16(p + 36, 60);
        w16(ram::kAimPointAcross, static_cast<uint16_t>(50 + row.dx));
        w16(ram::kAimPointAcross + 2, static_cast<uint16_t>(60 + row.dy));
        w16(ram::kBallLoft, static_cast<uint16_t>(row.loft));
        w16(p + 114, 0x0003);
        visit(kAimRun, 8);
        EXPECT_EQ(r8(p + 117), 20);
        if (row.heads) {
            ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
            EXPECT_EQ(r16(p + 114), seen()[0].d0 & 0xFFFF);
            EXPECT_LT(r16(p + 114), 0x100);
        } else {
            EXPECT_TRUE(seen().empty());
            // Arrival puts 0xFF in the high byte and leaves the old heading 3 below it; a real
            // heading stays under 0x100, so the two can be told apart.
            EXPECT_EQ(r16(p + 114), 0xFF03);
        }
    }
}

// An aim point this far out ends the chase: the whole slot, arguments included, becomes behaviour
// 22, the one the free-play routine hands out. The heading is left alone and no run step follows.
TEST_F(Runs, AimPointGoneMeansFreePlay) {
    const uint32_t p = record(0);
    w16(p + 64, 8);
    w32(p + 74 + 8, 0x18010203);
    w16(p + 114, 0x0005);
    w16(ram::kAimPointAcross, 20000);
    visit(kAimRun, 0);
    EXPECT_EQ(r32(p + 74 + 8), 0x16000000u);
    EXPECT_EQ(r8(p + 66) & 2, 2);
    EXPECT_EQ(r16(p + 114), 0x0005);
    EXPECT_TRUE(seen().empty());
}

TEST_F(Runs, AimPointKeepsItsHeadingBetweenDecisions) {
    const uint32_t p = record(0);
    w8(p + 117, 5);
    w16(p + 114, 0x0002);
    w16(ram::kAimPointAcross, 20000);  // not looked at before the next decision
    // High enough to keep the ball out of reach, so the visit tests nothing but the stored
    // heading.
    w16(ram::kBallLoft, 100);
    visit(kAimRun, 0, 2);
    EXPECT_EQ(r8(p + 117), 3);
    ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
    EXPECT_EQ(seen()[0].d0 & 0xFFFF, 2u);
    stand_ins().clear();
    // With 0xFF in the high byte the player stands still until the next decision, even though a
    // heading remains in the low byte.
    w16(p + 114, 0xFF02);
    visit(kAimRun, 0, 1);
    EXPECT_TRUE(seen().empty());
}

// The ball can be played when its loft is at most 18, the state is 0xFFEF and the player is
// strictly beyond the spot along the field. Within 32 of the aim point he gets behaviour 26; from
// there to 48 he gets 25. The limits are on true distance at the edges shown: (32, 0) is still 26
// and (32, 1) is already 25, while (48, 1) is out.
TEST_F(Runs, AimPointReach) {
    struct Row {
        int16_t loft;
        int16_t ex, ey;  // position - aim point
        uint16_t state;
        int16_t along_over_spot;
        uint8_t behaviour;  // 0: none
    } rows[] = {
        {18, 40, 0, 0xFFEF, 1, 25}, {19, 40, 0, 0xFFEF, 1, 0},  {18, 32, 0, 0xFFEF, 1, 26},
        {18, 32, 1, 0xFFEF, 1, 25}, {18, 48, 0, 0xFFEF, 1, 25}, {18, 48, 1, 0xFFEF, 1, 0},
        {18, 10, 0, 0xFFF3, 1, 0},  {18, 10, 0, 0xFFEB, 1, 0},  {18, 10, 0, 0xFFEF, 0, 0},
        {-3, 10, 0, 0xFFEF, 1, 26},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.loft << ": " << row.ex << "," << row.ey);
        install();
        const uint32_t p = record(9);
        w16(p + 64, 12);
        w32(p + 74 + 12, 0x18AABBCC);
        w16(p + 28, 0x0006);
        w16(p + 0, 100);
        w16(p + 36, 200);
        w16(p + 114, 0x0001);  // heading from an earlier decision
        // Time is left on the timer, so no new heading is chosen: reach is tested on every visit,
        // not just at decisions.
        w8(p + 117, 10);
        w16(ram::kAimPointAcross, static_cast<uint16_t>(100 - row.ex));
        w16(ram::kAimPointAcross + 2, static_cast<uint16_t>(200 - row.ey));
        w16(ram::kBallLoft, static_cast<uint16_t>(row.loft));
        w16(ram::kBallState, row.state);
        w16(ram::kBallSpot, static_cast<uint16_t>(200 - row.along_over_spot));
        // The ball a step ahead of it: (120, 190) + (2, -3).
        w16(ram::kBallObject + obj::kAcross, 120);
        w16(ram::kBallObject + obj::kAlong, 190);
        w8(ram::kBallObject + obj::kVelocityAcross, 2);
        // Velocities are signed bytes, so 0xFD is -3 and the ball's next along position is 187.
        w8(ram::kBallObject + obj::kVelocityAlong, 0xFD);
        visit(kAimRun, 9);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        if (row.behaviour == 0) {
            EXPECT_EQ(r32(p + 74 + 12), 0x18AABBCCu);
            EXPECT_EQ(r8(p + 66) & 2, 0);
        } else if (row.behaviour == 26) {
            // Behaviour 26 takes its argument from the low byte of the word at +28, here 6, and
            // the slot's last two bytes stay as they were.
            EXPECT_EQ(r32(p + 74 + 12), 0x1A06BBCCu);
            EXPECT_EQ(r8(p + 66) & 2, 2);
        } else {
            // Toward (122, 187) from (100, 200): (22, -13), entry 2 + 8 + 4.
            EXPECT_EQ(r32(p + 74 + 12), 0x19000000u | uint32_t(code_of_entry(14)) << 16 | 0xBBCC);
            EXPECT_EQ(r8(p + 66) & 2, 2);
        }
        // The slot is replaced in place, so the offset does not move even when the behaviour
        // changes.
        EXPECT_EQ(r16(p + 64), 12);
    }
}

}  // namespace
}  // namespace behaviours_test
