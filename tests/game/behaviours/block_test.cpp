// Escort and block, and the search for the opponent to block.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Block = BehaviourTest;

constexpr uint32_t kBlocker = 0x01EEF2;
constexpr uint32_t kSearch = 0x01F072;
constexpr uint32_t kGate = 0x02154C;
constexpr uint32_t kBreak = 0x0208AA;

// Every record at its index, far away, in behaviour 0 at slot 0.
void spread_players() {
    for (int i = 0; i < 22; ++i) {
        const uint32_t p = record(i);
        w16(p + 56, static_cast<uint16_t>(i));
        // Far enough that a blocker near the origin finds nobody within the search range of 160
        // unless the case moves an opponent closer.
        w16(p + 0, 2000);
        w16(p + 36, 2000);
    }
}

// The limit is a true distance of 160, inclusive: 96 x 96 + 128 x 128 = 25600 = 160 x 160 is
// found, and one step more along is not. At equal distance the later record wins, as (10, 0)
// against (0, 10) shows by taking 17.
TEST_F(Block, SearchTakesTheNearestWithinRange) {
    struct Row {
        int16_t dx1, dy1;  // opponent 13
        int16_t dx2, dy2;  // opponent 17
        uint16_t found;    // record offset, 0xFFFF: none
    } rows[] = {
        {96, 128, 2000, 0, 13 * 128}, {96, 129, 2000, 0, 0xFFFF}, {160, 0, 2000, 0, 13 * 128},
        {10, 0, 0, 10, 17 * 128},     {10, 0, 0, 11, 13 * 128},   {-90, -90, 80, 80, 17 * 128},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.dx1 << "," << row.dy1 << " / " << row.dx2 << "," << row.dy2);
        install();
        spread_players();
        const uint32_t p = record(3);
        w16(p + 0, 100);
        w16(p + 36, 100);
        w16(record(13) + obj::kAcross, static_cast<uint16_t>(100 + row.dx1));
        w16(record(13) + obj::kAlong, static_cast<uint16_t>(100 + row.dy1));
        w16(record(17) + obj::kAcross, static_cast<uint16_t>(100 + row.dx2));
        w16(record(17) + obj::kAlong, static_cast<uint16_t>(100 + row.dy2));
        w16(p + 114, 0xFFFF);
        const GuestCallResult r = GuestCall().a(3, p).a(1, 0xA1A1A1A1).run(kSearch);
        EXPECT_EQ(r16(p + 114), row.found);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1A1A1A1u);
        // Guest addresses have 24 bits, so the top byte of A3 is left out of the comparison.
        EXPECT_EQ(r.after.cpu.A[3] & 0xFFFFFF, p);
    }
}

// Just bit 0 of +67 marks an opponent as taken, since 0xFE does not hide him. Behaviours 29 and 32
// are passed over while 31 between them is not.
TEST_F(Block, SearchSkipsMarkedAndUnblockable) {
    struct Row {
        uint8_t flags67, behaviour;
        bool taken;
    } rows[] = {{0x00, 0, true},   {0x01, 0, false},  {0xFE, 5, true},
                {0x00, 29, false}, {0x00, 32, false}, {0x00, 31, true}};
    for (const Row &row : rows) {
        install();
        spread_players();
        const uint32_t p = record(0);
        w16(p + 0, 0);
        w16(p + 36, 0);
        const uint32_t q = record(20);
        w16(q + 0, 5);
        w16(q + 36, 5);
        w8(q + 67, row.flags67);
        // A slot other than the first, so that the search must follow +64 to find the behaviour;
        // the byte at +74 itself holds 0.
        w16(q + 64, 8);
        w8(q + 74 + 8, row.behaviour);
        w16(p + 114, 0xFFFF);
        GuestCall().a(3, p).run(kSearch);
        EXPECT_EQ(r16(p + 114), row.taken ? 20 * 128 : 0xFFFF);
    }
}

// Indices 0 to 10 and 11 to 21 form the two blocks. The list tests both sides of that border and
// both ends.
TEST_F(Block, SearchLooksAtTheOtherBlock) {
    for (int own : {10, 11, 0, 21}) {
        install();
        spread_players();
        const uint32_t p = record(own);
        w16(p + 0, 2000);
        w16(p + 36, 2000);
        w16(p + 114, 0xFFFF);
        GuestCall().a(3, p).run(kSearch);
        // Everybody stands on the blocker; the last of the other block wins.
        EXPECT_EQ(r16(p + 114), own < 11 ? 21 * 128 : 10 * 128) << own;
    }
}

// A blocker at (0, 0) in behaviour kind with an opponent at index 15.
struct Blocking {
    uint8_t behaviour = 7;
    int16_t ox = 20, oy = 0;
    uint8_t facing = 4;
};

// Sets up a blocker who already has his opponent, so that a visit goes on from the choice and not
// from a fresh search.
uint32_t place_blocker(const Blocking &b) {
    spread_players();
    const uint32_t p = record(2);
    w16(p + 0, 0);
    w16(p + 36, 0);
    w16(p + 64, 4);
    w8(p + 74 + 4, b.behaviour);
    w8(p + 73, 8);
    // A countdown of 0 makes the next visit take a decision; the 8 at +73 is the interval it is
    // reloaded from.
    w8(p + 117, 0);
    w16(p + 114, 15 * 128);
    const uint32_t q = record(15);
    w16(q + 0, static_cast<uint16_t>(b.ox));
    w16(q + 36, static_cast<uint16_t>(b.oy));
    w16(q + 28, b.facing);
    // The mark that keeps other blockers' searches away from this opponent; letting him go must
    // clear it.
    w8(q + 67, 0x01);
    w16(ram::kBallState, 0xFFFF);
    return p;
}

TEST_F(Block, HeadsAtTheOpponentUntilBehindHim) {
    // Straight along +0 the code is entry 8 (index bits 3), whose low three
    // bits are 0: k = (code - facing) & 7.
    struct Row {
        uint8_t facing;
        bool lets_go;
    } rows[] = {{0, true}, {1, true}, {7, true}, {2, false}, {6, false}, {4, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.facing));
        install();
        Blocking b;
        b.facing = static_cast<uint8_t>(row.facing + code_of_entry(8));
        const uint32_t p = place_blocker(b);
        visit(kBlocker, 2);
        EXPECT_EQ(r8(p + 117), 8);
        if (row.lets_go) {
            EXPECT_EQ(r8(record(15) + obj::kFlagsB), 0x00);
            // Letting go also wipes the stored opponent and direction, and the gate is not called
            // on that visit.
            EXPECT_EQ(r8(p + 114), 0xFF);
            EXPECT_EQ(r8(p + 116), 0xFF);
            EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{kBreak});
        } else {
            EXPECT_EQ(r8(record(15) + obj::kFlagsB), 0x01);
            EXPECT_EQ(r16(p + 114), 15 * 128);
            EXPECT_EQ(r8(p + 116), code_of_entry(8));
            ASSERT_EQ(seen_addresses(), (std::vector<uint32_t>{kBreak, kGate}));
            EXPECT_EQ(seen()[1].d0 & 0xFF, code_of_entry(8));
        }
    }
}

// The blocker heads for a point a quarter of the way from the opponent to the ball or to the
// kick-off's aim: 80 / 4 = 20 along. In the entry number bit 0 stands for a negative across part,
// bit 1 for a negative along part, and bits 2 and 3 together for a diagonal.
TEST_F(Block, InterposesInBehaviourTen) {
    struct Row {
        uint16_t state;
        uint16_t aim_x;
        int index;  // direction entry of the interposing point
    } rows[] = {
        // Opponent at (40, 0), ball at (40, 80): point (40, 20): 0 <= 40 bit 2, 20 <= 80 bit 3.
        {0xFFFF, 0, 12},
        // Kick-off in flight toward (40, -80): point (40, -20), entry 14.
        {0xFFEB, 40, 14},
        // ... with no aim point: toward the ball again.
        {0xFFEB, 20000, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        install();
        Blocking b;
        b.behaviour = 10;
        b.ox = 40;
        b.oy = 0;
        const uint32_t p = place_blocker(b);
        w16(ram::kBallState, row.state);
        w16(ram::kBallObject + obj::kAcross, 40);
        w16(ram::kBallObject + obj::kAlong, 80);
        // In the first row this point must be ignored, because the state is not the kick-off's;
        // using it would turn the along part negative.
        w16(ram::kAimPointAcross, row.aim_x);
        w16(ram::kAimPointAcross + 2, static_cast<uint16_t>(-80));
        visit(kBlocker, 2);
        EXPECT_EQ(r8(p + 117), 4);  // half the interval
        EXPECT_EQ(r8(p + 116), code_of_entry(row.index));
        EXPECT_EQ(r8(record(15) + obj::kFlagsB), 0x01);  // never let go here
    }
}

// Near means -40 to 40 across but -39 to 40 along, so 40 behind the holder is already too far
// while 40 ahead is not.
TEST_F(Block, EscortsTheHolder) {
    struct Row {
        int16_t dx, dy;  // own - holder
        bool near;
    } rows[] = {{-40, 40, true}, {40, -39, true}, {0, -40, false}, {41, 0, false}, {0, 41, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
        install();
        spread_players();
        const uint32_t p = record(2);
        w16(p + 114, 0xFFFF);
        w8(p + 73, 8);
        // A small state value is the index of the player with the ball. Record 9 itself stays at
        // 2000, so the distance is measured to the ball object.
        w16(ram::kBallState, 9);
        w16(ram::kBallObject + obj::kAcross, 100);
        w16(ram::kBallObject + obj::kAlong, 100);
        w16(p + 0, static_cast<uint16_t>(100 + row.dx));
        w16(p + 36, static_cast<uint16_t>(100 + row.dy));
        uint32_t seed = 0x00C0FFEE;
        w32(ram::kRandomSeed, seed);
        visit(kBlocker, 2);
        ASSERT_EQ(seen_addresses().back(), kGate);
        if (row.near) {
            // A near escort needs no random point, so the untouched seed shows which branch ran.
            EXPECT_EQ(r32(ram::kRandomSeed), 0x00C0FFEEu);
        } else {
            EXPECT_NE(r32(ram::kRandomSeed), 0x00C0FFEEu);
        }
    }
}

TEST_F(Block, EscortPointAheadStopsAt440) {
    struct Row {
        int16_t ball_along;
        int16_t own_along;
        int index;
    } rows[] = {
        {400, 440, 12},  // the point is held at 440: the vector (0, 0)
        {360, 440, 12},  // 360 + 80 = 440
        {300, 380, 12},
        {300, 440, 6},  // (0, -60)
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ball_along);
        install();
        spread_players();
        const uint32_t p = record(2);
        w16(p + 114, 0xFFFF);
        w8(p + 73, 8);
        w16(ram::kBallState, 9);
        uint32_t seed = 0x2468ACE0;
        w32(ram::kRandomSeed, seed);
        uint32_t s = seed;
        // Models the sideways shift of the escort point, -80 to 79 around the ball; the routine
        // makes the same draw from the seed in RAM.
        const int16_t r = static_cast<int16_t>(draw_below(&s, 160) - 80);
        w16(ram::kBallObject + obj::kAcross, 100);
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(row.ball_along));
        // Standing at the shifted across position cancels that part of the vector, which leaves
        // the entry to depend on the along part alone.
        w16(p + 0, static_cast<uint16_t>(100 + r));
        w16(p + 36, static_cast<uint16_t>(row.own_along));
        visit(kBlocker, 2);
        EXPECT_EQ(r8(p + 116), code_of_entry(row.index));
    }
}

// With no opponent in range and no holder the decision clears the stale direction 3 to 0xFF, and
// the break is called without the gate.
TEST_F(Block, NobodyToBlockAndNoHolder) {
    spread_players();
    const uint32_t p = record(2);
    w16(p + 114, 0xFFFF);
    w8(p + 116, 3);
    w8(p + 73, 8);
    w16(ram::kBallState, 0xFFF3);
    visit(kBlocker, 2);
    EXPECT_EQ(r8(p + 116), 0xFF);
    EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{kBreak});
    // Until the next decision no movement call is made.
    stand_ins().clear();
    visit(kBlocker, 2);
    EXPECT_TRUE(seen().empty());
}

TEST_F(Block, EntryChecks) {
    spread_players();
    const uint32_t p = record(2);
    // Steered: nothing but the countdown's animation; slot_entered stays.
    w16(p + 62, 1);
    // The 0x02 in +67 is what makes the record count as steered; it is cleared below before the
    // second half can get past this check.
    w8(p + 66, 0x02);
    w8(p + 67, 0x02);
    visit(kBlocker, 2);
    EXPECT_EQ(r16(ram::kMotionAnimation), 2);
    EXPECT_EQ(r8(p + 66), 0x02);
    EXPECT_TRUE(seen().empty());
    // With the ball: behaviour 11 before any set-up.
    w8(p + 67, 0x00);
    w16(ram::kBallState, 2);
    w16(p + 64, 8);
    // The argument bytes after behaviour 7 are non-zero so that the switch to 11 is seen to clear
    // them too.
    w32(p + 74 + 8, 0x07112233);
    w8(p + 117, 0x44);
    visit(kBlocker, 2);
    EXPECT_EQ(r32(p + 74 + 8), 0x0B000000u);
    // The countdown keeps its value, which shows that the switch happens before any decision is
    // taken.
    EXPECT_EQ(r8(p + 117), 0x44);
    EXPECT_TRUE(seen().empty());
}

}  // namespace
}  // namespace behaviours_test
