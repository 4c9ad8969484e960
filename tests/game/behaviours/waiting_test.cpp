// Going to a point, waiting and repositioning, slot animations, the idle
// wander and the countdown entry.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Waiting = BehaviourTest;

constexpr uint32_t kGoToPoint = 0x01E9F6;
constexpr uint32_t kWait = 0x01E888;
constexpr uint32_t kSlotAnimation = 0x01EB50;
constexpr uint32_t kWander = 0x01EB80;
constexpr uint32_t kAnimationStart = 0x01D92E;

// A slot of the go-to-point form for (x, y), packed as its writers do.
void put_point_slot(uint32_t p, uint16_t offset, uint8_t behaviour, int16_t x, int16_t y) {
    w8(p + 74 + offset, behaviour);
    w8(p + 75 + offset, static_cast<uint8_t>(x));
    w16(p + 76 + offset, static_cast<uint16_t>(((x << 4) & 0xF000) | (y & 0x0FFF)));
}

TEST_F(Waiting, GoToPointSetUp) {
    struct Row {
        uint8_t behaviour;
        int16_t x0, y0, x, y;
        int16_t vx, vy;  // +106, +108
        bool advances;
    } rows[] = {
        {1, 10, 20, 10, 20, 0, 0, true},   {2, 10, 20, 10, 20, 0, 0, true},
        {1, 0, 0, 100, 0, 6400, 0, false}, {2, 0, 0, -1, 0, -4024, 0, false},
        {1, 0, 0, 0, -1, 0, -4024, false}, {1, 50, -60, -5, -1, -5320, 5416, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.behaviour) << " to " << row.x << "," << row.y);
        install();
        const uint32_t p = record(4);
        w16(p + 0, static_cast<uint16_t>(row.x0));
        w16(p + 36, static_cast<uint16_t>(row.y0));
        w16(p + 64, 8);
        put_point_slot(p, 8, row.behaviour, row.x, row.y);
        w8(p + 66, 0x02);
        w8(p + 67, 0x10);
        w16(p + 28, 0x55);
        w16(p + 106, 0x1111);
        w16(p + 108, 0x2222);
        visit(kGoToPoint, 4);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 106)), row.vx);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 108)), row.vy);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 110)), row.x);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 112)), row.y);
        EXPECT_EQ(r8(p + 67) & 0x10, 0);
        EXPECT_EQ((r8(p + 66) & 0x04) != 0, row.behaviour != 2);
        if (row.advances) {
            EXPECT_EQ(r16(p + 64), 12);
            EXPECT_EQ(r8(p + 66) & 0x02, 0x02);
            EXPECT_EQ(r16(p + 28), 0x55);
            EXPECT_TRUE(seen().empty());
        } else {
            EXPECT_EQ(r16(p + 64), 8);
            ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kAnimationStart});
            EXPECT_EQ(seen()[0].d0 & 0xFFFF, 0u);
            EXPECT_EQ(r16(p + 50), static_cast<uint16_t>(row.vx));
            EXPECT_EQ(r16(p + 52), static_cast<uint16_t>(row.vy));
        }
    }
}

TEST_F(Waiting, GoToPointFacesTheApproach) {
    // Along the first coordinate only: code (6400, 0) = entry 8.
    const uint32_t p = record(0);
    put_point_slot(p, 0, 1, 100, 0);
    w8(p + 66, 0x02);
    visit(kGoToPoint, 0);
    EXPECT_EQ(r16(p + 28), (0x30 + 8) & 7);
}

TEST_F(Waiting, GoToPointArrivals) {
    // Per-frame steps after the set-up: position, velocities and approach.
    struct Row {
        int16_t x, y, vx, vy;    // position and +50/+52 as the frame finds them
        int16_t ax, ay;          // +106, +108
        int16_t out_x, out_y;    // position afterwards
        int16_t out_vx, out_vy;  // +50, +52 afterwards
        bool advances;
    } rows[] = {
        // Both still approaching from below.
        {90, 190, 5, 5, 100, 200, 90, 190, 100, 200, false},
        // The first has overshot: put on the target, re-aimed along the second.
        {101, 190, 100, 200, 100, 200, 100, 190, 0, 200, false},
        // The second overshoots while the first has arrived: advance.
        {100, 201, 0, 200, 100, 200, 100, 200, 0, 0, true},
        // The second overshoots while the first still moves: stay.
        {95, 201, 100, 200, 100, 200, 95, 200, 100, 0, false},
        // Both on target with no velocity: advance without a re-aim.
        {100, 200, 0, 0, 100, 200, 100, 200, 0, 0, true},
        // Approaching from above with a negative velocity.
        {110, 210, 0, 0, -100, -200, 110, 210, -100, -200, false},
        // A zero approach never steers back: below the target it stays.
        {90, 200, 0, 0, 0, 0, 90, 200, 0, 0, true},
        // ... above it, only a velocity put there by something else is cleared.
        {110, 200, 7, 0, 0, 0, 100, 200, 0, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.x << "," << row.y << " v " << row.vx << "," << row.vy);
        install();
        const uint32_t p = record(1);
        w16(p + 0, static_cast<uint16_t>(row.x));
        w16(p + 2, 0x8000);
        w16(p + 36, static_cast<uint16_t>(row.y));
        w16(p + 50, static_cast<uint16_t>(row.vx));
        w16(p + 52, static_cast<uint16_t>(row.vy));
        w16(p + 106, static_cast<uint16_t>(row.ax));
        w16(p + 108, static_cast<uint16_t>(row.ay));
        w16(p + 110, 100);
        w16(p + 112, 200);
        w16(p + 64, 4);
        w8(p + 74 + 4, 1);
        visit(kGoToPoint, 1);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 0)), row.out_x);
        EXPECT_EQ(r16(p + 2), 0x8000);  // the fraction stays
        EXPECT_EQ(static_cast<int16_t>(r16(p + 36)), row.out_y);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 50)), row.out_vx);
        EXPECT_EQ(static_cast<int16_t>(r16(p + 52)), row.out_vy);
        EXPECT_EQ(r16(p + 64), row.advances ? 8 : 4);
        EXPECT_TRUE(seen().empty());
    }
}

TEST_F(Waiting, PackedPointRoundTrip) {
    for (int16_t x : {-5, -2048, 2047, 0, 255, 256, -256}) {
        for (int16_t y : {-1, 0, 2047, -2048, 300}) {
            install();
            const uint32_t p = record(0);
            put_point_slot(p, 0, 2, x, y);
            w8(p + 66, 0x02);
            visit(kGoToPoint, 0);
            EXPECT_EQ(static_cast<int16_t>(r16(p + 110)), x);
            EXPECT_EQ(static_cast<int16_t>(r16(p + 112)), y);
        }
    }
}

// A waiting player at offset 16 with the partner in slot byte 1.
struct WaitSetUp {
    uint16_t offset = 16;
    uint8_t partner = 2;
    int16_t own_x = 0, own_y = 0, partner_x = 0, spot = 0, spot_across = 0;
    uint8_t game_state = 0x08;
};

void place(const WaitSetUp &s, int i) {
    const uint32_t p = record(i);
    w16(p + 64, s.offset);
    w8(p + 74 + s.offset, 7);
    w8(p + 75 + s.offset, s.partner);
    w16(p + 76 + s.offset, 0xBEEF);
    w16(p + 0, static_cast<uint16_t>(s.own_x));
    w16(p + 36, static_cast<uint16_t>(s.own_y));
    const int partner = (s.partner & 0x80) ? 0 : s.partner + ((s.game_state & 2) ? 11 : 0);
    if (partner != i) w16(record(partner) + obj::kAcross, static_cast<uint16_t>(s.partner_x));
    w16(ram::kBallSpot, static_cast<uint16_t>(s.spot));
    w16(ram::kBallSpotAcross, static_cast<uint16_t>(s.spot_across));
    w8(ram::kGameState, s.game_state);
}

TEST_F(Waiting, WaitingSetUpAndFlags) {
    struct Row {
        uint8_t game_state;
        bool advances;
    } rows[] = {{0x08, false}, {0x00, true}, {0x18, true}, {0x0A, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.game_state));
        install();
        WaitSetUp s;
        s.game_state = row.game_state;
        s.spot = -100;  // the player stands far beyond: no animation 18
        place(s, 5);
        const uint32_t p = record(5);
        w8(p + 66, 0x02);
        w8(p + 67, 0x08);  // an animation runs: the frame waits after the set-up
        const uint32_t seed = seed_giving(15, 9);
        w32(ram::kRandomSeed, seed);
        visit(kWait, 5);
        EXPECT_EQ(r16(p + 106), 9);  // set up before the flags are tested
        EXPECT_EQ(r16(p + 64), row.advances ? 20 : 16);
    }
}

TEST_F(Waiting, TimerAndAnimations) {
    struct Row {
        uint16_t timer, frames, animation;
        int16_t own_x, own_y;  // against the spot at (0, 0)
        int16_t out_timer;     // -1: reloaded by the draw
        int16_t started;       // animation asked for, -1 none
        uint16_t facing;       // 0xFFFF: left
    } rows[] = {
        {10, 1, 0, 0, -10, 9, -1, 0xFFFF},   // behind the spot: nothing
        {10, 1, 0, 0, 30, 9, 1, 0xFFFF},     // far beyond: animation 1
        {10, 1, 0, 121, 10, 9, 1, 0xFFFF},   // off the line: animation 1
        {10, 1, 0, -120, 0, 9, 18, 0xFFFF},  // on the line, at the spot: 18
        {10, 1, 0, 0, 24, 9, 18, 0xFFFF},
        {10, 1, 17, 0, 10, 9, -1, 0xFFFF},   // looking around: wait
        {10, 4, 18, 0, 10, 10, -1, 0xFFFF},  // watching: the timer stops
        {0, 1, 0, 0, 30, -1, 17, 0},         // run out: look around
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.timer << " anim " << row.animation << " at "
                                        << row.own_x << "," << row.own_y);
        install();
        WaitSetUp s;
        s.partner = 0xFF;
        s.own_x = row.own_x;
        s.own_y = row.own_y;
        place(s, 3);
        const uint32_t p = record(3);
        w16(p + 106, row.timer);
        w16(p + 24, row.animation);
        w16(p + 28, 0x77);
        w16(ram::kAcrossScroll, 0x1232);
        w16(p + 24, row.animation);
        visit(kWait, 3, row.frames);
        if (row.out_timer >= 0) {
            EXPECT_EQ(r16(p + 106), row.out_timer);
        } else {
            EXPECT_GE(r16(p + 106), 10);
            EXPECT_LE(r16(p + 106), 39);
        }
        if (row.started < 0) {
            EXPECT_TRUE(seen().empty());
        } else {
            ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kAnimationStart});
            EXPECT_EQ(seen()[0].d0 & 0xFFFF, static_cast<uint32_t>(row.started));
        }
        if (row.started == 17) {
            EXPECT_EQ(r16(p + 28), (0x1232 & 3) + 3);
            EXPECT_EQ(r8(p + 67) & 0x08, 0x08);
        } else if (row.started == 18) {
            const uint16_t f = r16(p + 28);
            EXPECT_TRUE(f == 3 || f == 5) << f;
        } else {
            EXPECT_EQ(r16(p + 28), 0x77);
        }
    }
}

TEST_F(Waiting, PreparedLookAroundBehindTheSpot) {
    // d2 < 0 after animation 17 was prepared: the running flag stays set
    // and no animation is asked for.
    WaitSetUp s;
    s.partner = 0xFF;
    s.own_y = -5;
    place(s, 3);
    const uint32_t p = record(3);
    w16(p + 106, 0);
    visit(kWait, 3);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(r8(p + 67) & 0x08, 0x08);
}

TEST_F(Waiting, RepositioningAgainstPartnerAndSpot) {
    struct Row {
        int16_t dx;  // partner's +0 - own +0
        int16_t dy;  // spot - own +36
        bool moves;
        int16_t step;  // dy after halving and the dead zone
    } rows[] = {
        {40, 80, false, 0},   {-40, 80, false, 0}, {40, -80, true, -40}, {41, 0, true, 0},
        {0, -79, false, 0},   {0, 81, true, 40},   {0, 240, true, 120},  {0, 241, false, 0},
        {60, -71, true, -36}, {60, -70, true, 0},  {60, 71, true, 0},    {60, 72, true, 36},
        {-41, 10, true, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << ", " << row.dy);
        install();
        WaitSetUp s;
        s.own_x = 100;
        s.own_y = 50;
        s.partner_x = static_cast<int16_t>(100 + row.dx);
        s.spot = static_cast<int16_t>(50 + row.dy);
        s.spot_across = -1000;  // off the line: animation 17 only
        place(s, 5);
        const uint32_t p = record(5);
        w16(p + 106, 0);
        w32(p + 74 + 8, 0x5A5A5A5A);
        w32(p + 74 + 12, 0x6B6B6B6B);
        uint32_t seed = 0x12345678;
        w32(ram::kRandomSeed, seed);
        draw_below(&seed, 30);  // the timer's draw comes first
        uint32_t scatter_seed = seed;
        const int16_t scatter = static_cast<int16_t>(draw_below(&scatter_seed, 48) - 24);
        const GuestCallResult r = visit(kWait, 5);
        EXPECT_TRUE(r.returned_to_slot());
        if (!row.moves) {
            EXPECT_EQ(r16(p + 64), 16);
            EXPECT_EQ(r32(p + 74 + 8), 0x5A5A5A5Au);
            ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kAnimationStart});
            EXPECT_EQ(seen()[0].d0 & 0xFFFF, 17u);
            continue;
        }
        EXPECT_TRUE(seen().empty());  // the frame ends in the check
        EXPECT_EQ(r16(p + 64), 8);
        EXPECT_EQ(r8(p + 66) & 0x02, 0x02);
        const int16_t x = static_cast<int16_t>(100 + row.dx + scatter);
        const int16_t y = static_cast<int16_t>(50 + row.step);
        EXPECT_EQ(r8(p + 74 + 8), 1);
        EXPECT_EQ(r8(p + 75 + 8), static_cast<uint8_t>(x));
        EXPECT_EQ(r16(p + 76 + 8), static_cast<uint16_t>(((x << 4) & 0xF000) | (y & 0xFFF)));
        EXPECT_EQ(r32(p + 74 + 12), 0x0301046Bu);
        EXPECT_EQ(r8(p + 74 + 16), 7);  // the waiting slot is untouched
        EXPECT_EQ(r16(p + 76 + 16), 0xBEEF);
    }
}

TEST_F(Waiting, PartnerOfTheOtherBlock) {
    // With the second side in possession the partner index counts from
    // record 11.
    WaitSetUp s;
    s.game_state = 0x0A;
    s.partner = 1;
    s.own_x = 0;
    s.partner_x = 0;
    place(s, 14);
    w16(record(12) + obj::kAcross, 0);
    w16(record(1) + obj::kAcross, 500);  // the wrong block would be far away
    w16(record(14) + obj::kState, 0);
    visit(kWait, 14);
    EXPECT_EQ(r16(record(14) + obj::kSlotOffset), 16);
}

TEST_F(Waiting, RepositioningStaysInsideTheQueue) {
    // A waiting slot at offset 0 or 4 puts its two slots round the ring,
    // never on the record's fields before the queue.
    struct Row {
        uint16_t offset, run, animation;
    } rows[] = {{0, 24, 28}, {4, 28, 0}, {8, 0, 4}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.offset);
        install();
        WaitSetUp s;
        s.offset = row.offset;
        s.partner_x = 300;
        place(s, 6);
        const uint32_t p = record(6);
        w16(p + 106, 0);
        w8(p + 66, 0x00);
        w8(p + 67, 0x00);
        w32(p + 68, 0x44556677);
        w32(p + 72, 0x88990000u | r16(p + 74));
        visit(kWait, 6);
        EXPECT_EQ(r16(p + 64), row.run);
        EXPECT_EQ(r8(p + 74 + row.run), 1);
        EXPECT_EQ(r8(p + 74 + row.animation), 3);
        EXPECT_EQ(r8(p + 75 + row.animation), 1);
        EXPECT_EQ(r8(p + 76 + row.animation), 4);
        EXPECT_EQ(r8(p + 74 + row.offset), 7);
        EXPECT_EQ(r32(p + 68), 0x44556677u);
        EXPECT_EQ(r16(p + 72), 0x8899);
        EXPECT_EQ(r8(p + 67), 0x00);
        EXPECT_EQ(r8(p + 66), 0x02);
    }
}

TEST_F(Waiting, SlotAnimation) {
    struct Row {
        uint8_t animation, facing;
        uint16_t current;  // +24 before
        uint8_t flags67;   // +67 before
        bool starts, advances;
    } rows[] = {
        {1, 4, 0, 0x00, true, false},  // starts: the running bit holds the slot
        {1, 4, 1, 0x00, false, true},  // already showing it and not running
        {0xFE, 200, 0, 0x00, true, false},
        {3, 4, 0, 0x10, false, true},  // frozen: nothing starts
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.animation));
        install();
        const uint32_t p = record(9);
        w16(p + 64, 20);
        w8(p + 74 + 20, 3);
        w8(p + 75 + 20, row.animation);
        w8(p + 76 + 20, row.facing);
        w8(p + 66, 0x06);
        w8(p + 67, row.flags67);
        w16(p + 24, row.current);
        w16(p + 28, 0xFFFF);
        visit(kSlotAnimation, 9);
        EXPECT_EQ(r16(p + 28), row.facing);
        EXPECT_EQ(r8(p + 66) & 0x04, 0);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kAnimationStart});
        EXPECT_EQ(seen()[0].d0 & 0xFFFF, static_cast<uint16_t>(static_cast<int8_t>(row.animation)));
        EXPECT_EQ(r16(p + 64), row.advances ? 24 : 20);
        // The next frame: once the running bit has gone, it advances.
        if (!row.advances) {
            w8(p + 67, 0x00);
            stand_ins().clear();
            visit(kSlotAnimation, 9);
            EXPECT_EQ(r16(p + 64), 24);
            EXPECT_TRUE(seen().empty());
        }
    }
}

TEST_F(Waiting, IdleWanderInsertsBehaviourFour) {
    struct Row {
        uint16_t offset;
        uint16_t n;
        int16_t along;  // +36 against the spot at 0
        uint8_t dir;
    } rows[] = {
        {8, 13, 100, 5}, {8, 13, 26, 1}, {8, 13, 27, 5},  {0, 8, 0, 0},
        {12, 4, 0, 0},   {4, 11, 22, 7}, {4, 12, -10, 0}, {4, 60, 119, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.offset << " n " << row.n << " along " << row.along);
        install();
        const uint32_t p = record(2);
        w16(p + 64, row.offset);
        w8(p + 74 + row.offset, 8);
        const uint16_t before = (row.offset - 4) & 0x1C;
        w8(p + 77 + before, 0x99);
        w16(p + 36, static_cast<uint16_t>(row.along));
        w32(ram::kRandomSeed, seed_giving(60, static_cast<uint16_t>(row.n - 1)));
        visit(kWander, 2);
        EXPECT_EQ(r16(p + 64), before);
        EXPECT_EQ(r8(p + 74 + before), 4);
        EXPECT_EQ(r8(p + 75 + before), row.n);
        uint8_t dir = row.n & 7;
        if (dir >= 3 && dir <= 5 && row.along - 2 * row.n <= 0) dir ^= 4;
        EXPECT_EQ(r8(p + 76 + before), dir);
        EXPECT_EQ(r8(p + 77 + before), 0x99);
        EXPECT_EQ(r8(p + 66) & 0x02, 0x02);
        EXPECT_EQ(r8(p + 74 + row.offset), 8);
    }
}

TEST_F(Waiting, IdleWanderEnds) {
    struct Row {
        uint8_t flags67;
        uint16_t timer;
        uint8_t play_flags;
        uint16_t offset_after;
        uint32_t slot_after;
    } rows[] = {
        {0x02, 5, 1, 12, 0x08112233},  // steered: nothing
        {0x00, 5, 1, 0, 0x08112233},   // the play is over: reset wins
        {0x00, 0, 1, 12, 0x09000000},  // passing is over: behaviour 9
    };
    for (const Row &row : rows) {
        install();
        const uint32_t p = record(0);
        w16(p + 64, 12);
        w32(p + 74 + 12, 0x08112233);
        w8(p + 67, row.flags67);
        w16(ram::kPlayTimer, row.timer);
        w8(ram::kPlayFlags, row.play_flags);
        visit(kWander, 0);
        EXPECT_EQ(r16(p + 64), row.offset_after);
        EXPECT_EQ(r32(p + 74 + 12), row.slot_after);
    }
}

TEST_F(Waiting, CountdownEntryShowsAnimationTwo) {
    // The entry goes on into the directed run with the registers it found.
    for (uint16_t countdown : {uint16_t{0}, uint16_t{1}, uint16_t{80}}) {
        install();
        const uint32_t p = record(3);
        w16(p + 62, countdown);
        w16(p + 64, 4);
        w32(p + 74 + 4, 0x06100000);  // 16 x 16 / 16 along +0
        w8(p + 66, 0x02);
        visit(0x01EBFA, 3, 2);
        EXPECT_EQ(r16(ram::kMotionAnimation), countdown ? 2 : 0);
        EXPECT_EQ(r16(p + 106), 16);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{0x02154C});
        EXPECT_EQ(seen()[0].a3 & 0xFFFFFF, p);
    }
}

}  // namespace
}  // namespace behaviours_test
