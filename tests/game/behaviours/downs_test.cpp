// Knock-downs, the reaction, the lunge and the recovery pose.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Downs = BehaviourTest;

// The first four addresses are the handlers that visit() runs. kStart and kOutcome are not run by
// the tests but looked for among the calls the fixture has recorded.
constexpr uint32_t kKnockDown = 0x01FAA6;
constexpr uint32_t kReaction = 0x01FBAC;
constexpr uint32_t kLunge = 0x01FFCA;
constexpr uint32_t kRecovery = 0x020060;
constexpr uint32_t kStart = 0x01D92E;
constexpr uint32_t kOutcome = 0x01E096;

constexpr int kPlayer = 5;

// Puts record 5 on the first frame of a behaviour. The queue at +74 holds four bytes a slot and
// +64 is the byte offset of the current one, so 12 means the fourth slot and a finished behaviour
// shows as 16. Bit 1 of +66 asks the handler for its set-up, and ball state $FFFF means that
// nobody holds the ball. The 40 and $11 put in the slot let a test tell whether a handler has
// rewritten it.
uint32_t player(uint16_t slot = 12) {
    const uint32_t p = record(kPlayer);
    w16(p + 56, kPlayer);
    w16(p + 64, slot);
    w8(p + 74 + slot, 40);
    w8(p + 75 + slot, 0x11);
    w8(p + 66, 0x02);
    w16(ram::kBallState, 0xFFFF);
    return p;
}

// The animations started, in order.
std::vector<uint16_t> started() {
    // The recorder keeps calls to other routines too, so the list is filtered by address and D0
    // cut to its low word, the animation number.
    std::vector<uint16_t> out;
    for (const Seen &s : seen())
        if (s.address == kStart) out.push_back(static_cast<uint16_t>(s.d0));
    return out;
}

TEST_F(Downs, KnockDownAnimation) {
    // Animation 24 needs all of facing 1, bit 5 of +66 clear and countdown 0; rows two to four
    // change one of these each and get 7. When animation 10 or 11 is showing the pair is 8 and 13
    // instead, whatever the other fields hold.
    struct Row {
        uint8_t flags_a, facing;
        uint16_t countdown, animation;
        uint16_t down, up;
    } rows[] = {
        {0x02, 1, 0, 3, 24, 12}, {0x02, 2, 0, 3, 7, 12},  {0x22, 1, 0, 3, 7, 12},
        {0x02, 1, 1, 3, 7, 12},  {0x02, 1, 0, 10, 8, 13}, {0x22, 2, 5, 11, 8, 13},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.flags_a) << " " << row.animation);
        install();
        const uint32_t p = player();
        w8(p + 66, row.flags_a);
        w16(p + 28, row.facing);
        w16(p + 62, row.countdown);
        w16(p + 24, row.animation);
        w8(p + 67, 0x10);
        visit(kKnockDown, kPlayer);
        EXPECT_EQ(started(), std::vector<uint16_t>{row.down});
        // The set-up call already counts as a frame: countdown 0 gives (20 + 0) x 2 = 40, and 39
        // is left after it.
        EXPECT_EQ(r16(p + 106), static_cast<uint16_t>((20 + row.countdown) * 2 - 1));
        EXPECT_EQ(r8(p + 67) & 0x18, 0x18);
        // Bit 1 is gone, so the next call does not set up again, while bits 2 and 4 are raised.
        EXPECT_EQ(r8(p + 66) & 0x16, 0x14);
        // Down until the timer runs out, then the get-up.
        const uint16_t down_frames = static_cast<uint16_t>((20 + row.countdown) * 2);
        // With countdown 0 these 39 calls bring the timer from 39 to 0. Zero still counts as down;
        // the call after the loop is the one that starts the get-up.
        for (uint16_t f = 1; f < down_frames; ++f) visit(kKnockDown, kPlayer);
        EXPECT_EQ(started().size(), 1u);
        visit(kKnockDown, kPlayer);
        EXPECT_EQ(started(), (std::vector<uint16_t>{row.down, row.up}));
        EXPECT_EQ(r16(p + 64), 12);
        // It ends once the get-up has played through.
        w8(p + 67, r8(p + 67) & ~0x08);
        w16(p + 122, 7);
        visit(kKnockDown, kPlayer);
        EXPECT_EQ(r16(p + 64), 16);
        // Only bit 5 outlives the behaviour, and bit 1 comes back so that the next slot gets its
        // own set-up.
        EXPECT_EQ(r8(p + 66), (row.flags_a & 0x20) | 0x02);
        EXPECT_EQ(r8(p + 67), 0x00);
        EXPECT_EQ(r16(p + 124), 5);
    }
}

TEST_F(Downs, KnockDownContactBitAndTheHolder) {
    // Bit 2 of +66 is withheld only from a holder while the play timer is 0; row four has the same
    // holder with timer 5 and the bit is set. The outcome routine needs both the holder and bit 6
    // of the outcome flags.
    struct Row {
        uint16_t timer;
        bool holds, event;
        uint8_t flags_a;
        size_t outcomes;
    } rows[] = {
        {0, false, true, 0x14, 0}, {0, true, false, 0x10, 0},  {0, true, true, 0x10, 1},
        {5, true, true, 0x14, 1},  {5, false, false, 0x14, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.timer << row.holds << row.event);
        install();
        const uint32_t p = player();
        w16(ram::kPlayTimer, row.timer);
        if (row.holds) w16(ram::kBallState, kPlayer);
        w8(ram::kOutcomeFlags, row.event ? 0x41 : 0x01);
        visit(kKnockDown, kPlayer);
        EXPECT_EQ(r8(p + 66), row.flags_a);
        size_t n = 0;
        for (uint32_t a : seen_addresses()) n += a == kOutcome;
        EXPECT_EQ(n, row.outcomes);
        // Bit 6 is used up when the holder's event is handled ($41 becomes $01). For a player
        // without the ball it stays pending.
        EXPECT_EQ(r8(ram::kOutcomeFlags), row.holds ? 0x01 : (row.event ? 0x41 : 0x01));
        // A later event while he still holds the ball ends the play then.
        w8(ram::kOutcomeFlags, 0x40);
        visit(kKnockDown, kPlayer);
        // The call record still contains the first visit, so the count starts again from 0 and is
        // compared with the total of both visits.
        n = 0;
        for (uint32_t a : seen_addresses()) n += a == kOutcome;
        EXPECT_EQ(n, row.outcomes + (row.holds ? 1 : 0));
    }
}

TEST_F(Downs, KnockDownWithANegativeTimer) {
    const uint32_t p = player();
    w16(p + 62, 16364);  // (20 + 16364) x 2 wraps negative
    visit(kKnockDown, kPlayer);
    // (20 + 16364) x 2 is 32768, stored as $8000. A negative timer is not counted down any
    // further, unlike the 40 that became 39.
    EXPECT_EQ(r16(p + 106), 0x8000);
    EXPECT_EQ(r16(p + 64), 12);
    w8(p + 67, 0x10);
    visit(kKnockDown, kPlayer);
    EXPECT_EQ(r16(p + 64), 16);
    // The down animation is the only one started: a timer that is negative from the outset skips
    // the get-up, and the slot ends as soon as bit 3 of +67 is clear.
    EXPECT_EQ(started().size(), 1u);
}

TEST_F(Downs, ReactionAnimation) {
    // A facing more than one step from the motion direction gives 11, even with animation 6 and
    // countdown 60. Within one step, counted round the circle so that 7 is next to 0, the result
    // is 10 if the matched record shows animation 6 and the countdown is at least 60, otherwise 9.
    // Only animation 10 turns the player to the motion direction.
    struct Row {
        int16_t vx, vy;  // motion direction through the image's codes
        uint16_t facing;
        uint16_t matched_animation, countdown;
        uint16_t animation, facing_after;
    } rows[] = {
        // Entry 8 (along +x) gives code $38: direction 0.
        {5, 0, 0, 0, 0, 9, 0},
        {5, 0, 1, 0, 0, 9, 1},
        {5, 0, 7, 0, 0, 9, 7},
        {5, 0, 6, 0, 0, 11, 6},
        {5, 0, 2, 6, 60, 11, 2},
        {5, 0, 1, 6, 60, 10, 0},
        {5, 0, 7, 6, 60, 10, 0},
        {5, 0, 0, 6, 59, 9, 0},
        {5, 0, 0, 5, 99, 9, 0},
        // Entry 4 (along +y) gives $34: direction 4.
        {0, 5, 3, 6, 60, 10, 4},
        {0, 5, 4, 6, 100, 10, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.vx << "," << row.vy << " facing " << row.facing);
        install();
        const uint32_t p = player();
        w16(p + 50, static_cast<uint16_t>(row.vx));
        w16(p + 52, static_cast<uint16_t>(row.vy));
        w16(p + 28, row.facing);
        // +60 holds the index of the matched record, here 9, whose animation is read for the
        // choice between 9 and 10.
        w16(p + 60, 9);
        w16(record(9) + obj::kAnimation, row.matched_animation);
        w16(p + 62, row.countdown);
        w16(p + 124, 16);
        w8(p + 67, 0x10);
        visit(kReaction, kPlayer);
        EXPECT_EQ(started(), std::vector<uint16_t>{row.animation});
        EXPECT_EQ(r16(p + 28), row.facing_after);
        EXPECT_EQ(r16(p + 124), 5);
        EXPECT_EQ(r8(p + 67), 0x18);
        EXPECT_EQ(r8(p + 66), 0x14);
        EXPECT_EQ(r8(p + 74 + 12), 40);
        // Played through: behaviour 24 in the same slot.
        w8(p + 67, 0x10);
        visit(kReaction, kPlayer);
        // The hand-over replaces the behaviour byte in place: the parameter byte and slot offset
        // stay, and bit 1 of +66 is raised again so that behaviour 24 begins with a set-up.
        EXPECT_EQ(r8(p + 74 + 12), 24);
        EXPECT_EQ(r8(p + 75 + 12), 0x11);
        EXPECT_EQ(r16(p + 64), 12);
        EXPECT_EQ(r8(p + 66), 0x16);
    }
}

TEST_F(Downs, ReactionOfTheHolderInTheLivePlay) {
    const uint32_t p = player();
    w16(ram::kBallState, kPlayer);
    w8(p + 67, 0x08);
    visit(kReaction, kPlayer);
    EXPECT_EQ(r8(p + 66), 0x10);
    // The animation already shown is not restarted; once it has played
    // through the hand-over comes in the set-up frame.
    install();
    const uint32_t q = player();
    // Motion along +x picks animation 9, as in the first row of the previous test. With bit 3 of
    // +67 clear it counts as played through at once.
    w16(q + 24, 9);
    w16(q + 50, 5);
    visit(kReaction, kPlayer);
    EXPECT_EQ(r8(q + 74 + 12), 24);
}

TEST_F(Downs, Lunge) {
    for (int d = 0; d < 8; ++d) {
        // The two components differ for each direction and take both signs, so a wrong entry or
        // swapped words would show in the velocities.
        rom_.put16(rom::kDirectionVectorTable + 4 * d, static_cast<uint16_t>(10 * d - 30));
        rom_.put16(rom::kDirectionVectorTable + 4 * d + 2, static_cast<uint16_t>(1000 - 300 * d));
    }
    // The contact value is capped at 10 by a signed comparison: 16 and 11 become 10, but $FFFF is
    // -1 and stays. Holding the ball halves the calls that raise bit 3 of +66 from 24 to 12.
    struct Row {
        uint8_t direction;
        uint16_t contact, contact_after;
        bool holds;
        uint8_t flags_b;
        int frames;  // calls with bit 3 of +66
    } rows[] = {
        {0, 16, 10, false, 0x00, 24},
        {3, 10, 10, false, 0x00, 24},
        {7, 0xFFFF, 0xFFFF, true, 0x00, 12},
        {5, 11, 10, false, 0x18, 24},  // locked, another animation running
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.direction));
        install();
        const uint32_t p = player();
        w8(p + 75 + 12, row.direction);
        w16(p + 50, 100);
        w16(p + 52, static_cast<uint16_t>(-100));
        w16(p + 124, row.contact);
        w8(p + 67, row.flags_b);
        if (row.holds) w16(ram::kBallState, kPlayer);
        visit(kLunge, kPlayer);
        EXPECT_EQ(r16(p + 124), row.contact_after);
        // Eight times the vector is added to the velocity already there. Direction 3 has the
        // vector (0, 100), so (100, -100) becomes (100, 700).
        EXPECT_EQ(r16(p + 50), static_cast<uint16_t>(100 + 8 * (10 * row.direction - 30)));
        EXPECT_EQ(r16(p + 52), static_cast<uint16_t>(-100 + 8 * (1000 - 300 * row.direction)));
        EXPECT_EQ(r16(p + 28), row.direction);
        if (row.flags_b & 0x10) EXPECT_EQ(r16(p + 24), 0);  // locked: not started
        else EXPECT_EQ(started(), std::vector<uint16_t>{6});
        EXPECT_EQ(r8(p + 67) & 0x10, 0x10);
        EXPECT_EQ(r8(p + 66) & 0x18, 0x18);
        // The set-up call has raised the bit once already. With the 29 calls of the loop that
        // makes 30, enough to see it stop after 24.
        int raised = 1;
        w8(p + 66, r8(p + 66) & ~0x08);
        for (int f = 1; f < 30; ++f) {
            w8(p + 67, r8(p + 67) | 0x08);  // still playing
            visit(kLunge, kPlayer);
            raised += (r8(p + 66) & 0x08) != 0;
            w8(p + 66, r8(p + 66) & ~0x08);  // the frame loop clears it
        }
        EXPECT_EQ(raised, row.frames);
        EXPECT_EQ(r8(p + 74 + 12), 40);
        w8(p + 67, r8(p + 67) & ~0x08);
        visit(kLunge, kPlayer);
        EXPECT_EQ(r8(p + 74 + 12), 24);
        EXPECT_EQ(r8(p + 66) & 0x02, 0x02);
    }
}

// Direction 9 reads the tenth table entry: 8 x 2 = 16 and 8 x 3 = 24. A mask to three bits would
// read entry 1 and leave facing 1.
TEST_F(Downs, LungeDirectionIsNotMasked) {
    rom_.put16(rom::kDirectionVectorTable + 4 * 9, 2);
    rom_.put16(rom::kDirectionVectorTable + 4 * 9 + 2, 3);
    install();
    const uint32_t p = player();
    w8(p + 75 + 12, 9);
    visit(kLunge, kPlayer);
    EXPECT_EQ(r16(p + 50), 16);
    EXPECT_EQ(r16(p + 52), 24);
    EXPECT_EQ(r16(p + 28), 9);
}

TEST_F(Downs, RecoveryPose) {
    const uint32_t p = player();
    w16(p + 62, 3);
    // The third argument is what comes off the countdown, 3 - 2 = 1 here. The later 4 is more than
    // is left, and the result stops at 0.
    visit(kRecovery, kPlayer, 2);
    EXPECT_EQ(started(), std::vector<uint16_t>{5});
    EXPECT_EQ(r16(p + 62), 1);
    EXPECT_EQ(r8(p + 66) & 0x18, 0x18);
    EXPECT_EQ(r8(p + 67), 0x18);
    w8(p + 66, r8(p + 66) & ~0x08);
    visit(kRecovery, kPlayer, 4);
    EXPECT_EQ(r16(p + 62), 0);  // never below 0
    // With the countdown at 0 but the animation still marked as running, the slot is kept.
    EXPECT_EQ(r16(p + 64), 12);
    w8(p + 67, 0x10);
    visit(kRecovery, kPlayer);
    EXPECT_EQ(started(), (std::vector<uint16_t>{5, 0}));
    EXPECT_EQ(r16(p + 26), 5);
    EXPECT_EQ(r16(p + 64), 16);
    EXPECT_EQ(r8(p + 67), 0x08);  // animation 0 running, unlocked
    EXPECT_EQ(r8(p + 66) & 0x10, 0x00);
}

}  // namespace
}  // namespace behaviours_test
