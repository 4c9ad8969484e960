// The timed pose, the timed moves, the turn in place and the passer.
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

// Drives the handlers one pass at a time through visit and compares the player record, the ball
// words and the recorded calls with expected values. The helpers put a single test slot in the
// record's queue with the set-up bit raised. The first visit then sets the behaviour up, and later
// visits count it down until the slot offset moves on or the slot is rewritten. Table rows call
// install before building their record, so no state or recorded call carries over from the row
// before. Several tests write a counter or flag between two visits to reach an ending without
// running the passes before it.
constexpr uint32_t kPose = 0x0200B6;
constexpr uint32_t kMoveOn = 0x020110;
constexpr uint32_t kMove = 0x020168;
constexpr uint32_t kTurn = 0x0201BA;
constexpr uint32_t kPasser = 0x020246;
constexpr uint32_t kLiveMove = 0x02034A;
constexpr uint32_t kGate = 0x02154C;
constexpr uint32_t kStore = 0x01D980;
constexpr uint32_t kForwardPass = 0x0209E0;

constexpr int kPlayer = 6;

// Builds a record whose current slot is at queue offset 16. The queue starts at +74, so the slot's
// behaviour byte is at +90 and b1 to b3 are its three parameters. Call it after install, and make
// changes to +66 or the ball state afterwards, since both are written here.
uint32_t player(uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
    const uint32_t p = record(kPlayer);
    w16(p + 56, kPlayer);
    w16(p + 64, 16);
    // 50 only marks the slot: calls_to_end takes any other value here as a rewritten slot.
    w8(p + 90, 50);
    w8(p + 91, b1);
    w8(p + 92, b2);
    w8(p + 93, b3);
    // Bit 0x02 asks for the set-up on the next visit. The handlers clear it then, and raise it
    // again when they hand over to another behaviour.
    w8(p + 66, 0x02);
    w16(ram::kBallState, 0xFFFF);
    return p;
}

size_t count_of(uint32_t address) {
    size_t n = 0;
    for (uint32_t a : seen_addresses()) n += a == address;
    return n;
}

class Timed : public BehaviourTest {
protected:
    // Calls until the queue moves (or the slot is rewritten), at D7 = frames.
    int calls_to_end(uint32_t handler, uint32_t p, uint16_t frames) {
        // The limit must stay above the longest case, the 256 calls of LiveMove with 255 units. A
        // handler that never ends gives -1, which matches no expected count.
        for (int n = 1; n <= 400; ++n) {
            visit(handler, kPlayer, frames);
            if (r16(p + 64) != 16 || r8(p + 90) != 50) return n;
        }
        return -1;
    }
};

TEST_F(Timed, ThirtyFrameBehavioursEnd) {
    for (uint32_t handler : {kPose, kMoveOn, kMove}) {
        for (uint16_t frames : {uint16_t{1}, uint16_t{4}}) {
            SCOPED_TRACE(testing::Message() << std::hex << handler << " at " << frames);
            install();
            const uint32_t p = player(3);
            // The count starts at 30, the set-up call already subtracts from it, and the behaviour
            // ends once it drops below zero. At 1 frame, call 30 leaves 0 and call 31 ends. At 4
            // frames, seven calls leave 30 - 28 = 2 and the eighth ends.
            EXPECT_EQ(calls_to_end(handler, p, frames), frames == 1 ? 31 : 8);
        }
    }
}

TEST_F(Timed, Pose) {
    struct Row {
        uint16_t contact, contact_set_up;
        // The set-up limit on +124 is signed: 5 and 0xFFFF (-1) stay, while 6 and 40 become 21. At
        // the end the value follows +122 instead: 7 gives 5, and 4 or 10 gives 16.
        uint16_t from, after;
    } rows[] = {{5, 5, 7, 5}, {6, 21, 7, 5}, {0xFFFF, 0xFFFF, 4, 16}, {40, 21, 10, 16}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.contact);
        install();
        const uint32_t p = player();
        w16(p + 124, row.contact);
        w16(p + 122, row.from);
        visit(kPose, kPlayer);
        EXPECT_EQ(r16(p + 124), row.contact_set_up);
        EXPECT_EQ(r16(p + 24), 4);
        EXPECT_EQ(r8(p + 67), 0x10);
        EXPECT_EQ(r8(p + 66), 0x18);
        EXPECT_EQ(r16(p + 114), 29);
        // Dropping bit 0x08 here lets the later 0x0A prove that the ending pass raises it again,
        // along with the set-up bit.
        w8(p + 66, 0x10);
        // With the counter at 0, the next single-frame pass takes it below zero and ends the
        // behaviour.
        w16(p + 114, 0);
        visit(kPose, kPlayer);
        EXPECT_EQ(r16(p + 124), row.after);
        EXPECT_EQ(r8(p + 67), 0x00);
        EXPECT_EQ(r8(p + 66), 0x0A);
        EXPECT_EQ(r16(p + 24), 0);
        EXPECT_EQ(r16(p + 64), 20);
        EXPECT_EQ(seen_addresses(), (std::vector<uint32_t>{kStore, kStore}));
    }
}

TEST_F(Timed, Moves) {
    // Both call the gate on every pass, the ending one included.
    for (uint32_t handler : {kMoveOn, kMove}) {
        SCOPED_TRACE(testing::Message() << std::hex << handler);
        install();
        const uint32_t p = player(5);
        w16(p + 24, 3);
        visit(handler, kPlayer);
        EXPECT_EQ(r16(p + 24), 20);
        EXPECT_EQ(r8(p + 67), 0x14);
        EXPECT_EQ(r8(p + 66), 0x10);
        EXPECT_EQ(r16(p + 114), 29);
        ASSERT_EQ(seen_addresses(), (std::vector<uint32_t>{kStore, kGate}));
        // The gate receives the slot's first parameter in the low byte of D0.
        EXPECT_EQ(seen()[1].d0 & 0xFF, 5u);
        w16(p + 114, 0);
        visit(handler, kPlayer);
        EXPECT_EQ(count_of(kGate), 2u);
        EXPECT_EQ(seen().back().d0 & 0xFF, 5u);
        if (handler == kMove) {
            EXPECT_EQ(r16(p + 64), 20);
            EXPECT_EQ(r8(p + 67), 0x00);
            EXPECT_EQ(r8(p + 66), 0x02);
        } else {
            // Behaviour 23 in the same slot, still held.
            EXPECT_EQ(r16(p + 64), 16);
            EXPECT_EQ(r8(p + 90), 23);
            EXPECT_EQ(r8(p + 91), 5);
            // Only the 0x10 lock is dropped from 0x14; bit 0x04 stays for the behaviour that
            // follows, whereas kMove clears both.
            EXPECT_EQ(r8(p + 67), 0x04);
            EXPECT_EQ(r8(p + 66), 0x12);
        }
    }
}

TEST_F(Timed, MoveStoresTheAnimationUnlessFrozen) {
    const uint32_t p = player(2);
    w16(p + 24, 3);
    // Bit 0x10 of +67 is the freeze: with it set, the animation in +24 must survive the set-up.
    w8(p + 67, 0x10);
    visit(kMove, kPlayer);
    EXPECT_EQ(r16(p + 24), 3);
}

TEST_F(Timed, LiveMove) {
    struct Row {
        uint8_t units;
        uint16_t frames;
        int moves;  // passes with a gate call before the advance
    } rows[] = {{0, 1, 0}, {1, 1, 4}, {1, 4, 1}, {2, 3, 2}, {255, 4, 255}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.units));
        install();
        const uint32_t p = player(row.units, 6);
        const int n = calls_to_end(kLiveMove, p, row.frames);
        EXPECT_EQ(n, row.moves + 1);
        EXPECT_EQ(count_of(kGate), static_cast<size_t>(row.moves));
        if (row.moves) {
            EXPECT_EQ(seen().back().d0 & 0xFF, 6u);
        }
        EXPECT_EQ(r16(p + 64), 20);
    }
}

TEST_F(Timed, LiveMoveGuards) {
    const uint32_t p = player(3, 6);
    // Bit 0x02 of +67 is tested before the play timer: while it is set, even a finished play
    // leaves the queue and the set-up bit alone. Once it is clear, the same timer resets the queue
    // to offset 0.
    w8(p + 67, 0x02);
    w16(ram::kPlayTimer, 1);
    visit(kLiveMove, kPlayer);
    EXPECT_EQ(r16(p + 64), 16);
    EXPECT_EQ(r8(p + 66), 0x02);
    w8(p + 67, 0);
    visit(kLiveMove, kPlayer);
    EXPECT_EQ(r16(p + 64), 0);
    EXPECT_EQ(r16(p + 74), 0);
    EXPECT_TRUE(seen().empty());
}

TEST_F(Timed, TurnInPlace) {
    struct Row {
        int8_t step;
        uint8_t turns, every;
        uint16_t facing;
        std::vector<uint16_t> facings;  // after each pass until the advance
    } rows[] = {
        {-1, 2, 1, 7, {6, 5, 5}},
        {1, 0, 1, 3, {3}},
        {3, 2, 3, 6, {1, 1, 1, 4, 4, 4, 4}},
        {-2, 1, 2, 0, {6, 6, 6}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.step) << " x " << int(row.turns));
        install();
        const uint32_t p = player(static_cast<uint8_t>(row.step), row.turns, row.every);
        w16(p + 28, row.facing);
        std::vector<uint16_t> got;
        // The cap of 20 passes stops a slot that never advances from hanging the test.
        for (int n = 0; n < 20 && r16(p + 64) == 16; ++n) {
            visit(kTurn, kPlayer);
            got.push_back(r16(p + 28));
        }
        EXPECT_EQ(got, row.facings);
        EXPECT_EQ(r16(p + 64), 20);
        EXPECT_EQ(r8(p + 67), 0x00);  // animation 0 was shown already: unlocked only
        EXPECT_EQ(r8(p + 66) & 0x10, 0x00);
    }
}

TEST_F(Timed, TurnCountdownsAndPerFrameBit) {
    // 100 turns, 100 passes apart, keep the slot from advancing during the passes observed here.
    const uint32_t p = player(1, 100, 100);
    w16(p + 62, 10);
    w16(p + 116, 1);
    visit(kTurn, kPlayer);
    EXPECT_EQ(r16(p + 62), 6);
    std::vector<int> bits;
    bits.push_back((r8(p + 66) >> 3) & 1);
    for (int n = 0; n < 5; ++n) {
        visit(kTurn, kPlayer);
        bits.push_back((r8(p + 66) >> 3) & 1);
    }
    // The counter runs 0, 2 (after -1), 1, 0, 2, 1: the bit is clear on the
    // pass that wraps.
    EXPECT_EQ(bits, (std::vector<int>{1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(r16(p + 62), 0);  // 6 - 4 then 0, never below
    // From a negative start the counter climbs by 2 with the bit clear.
    install();
    const uint32_t q = player(1, 100, 100);
    w16(q + 116, static_cast<uint16_t>(-5));
    visit(kTurn, kPlayer);
    // The same step as the wrap: one is subtracted, and a negative result gains 3, so -5 becomes
    // -6 and then -3. It is still negative, so the bit stays clear.
    EXPECT_EQ(static_cast<int16_t>(r16(q + 116)), -3);
    EXPECT_EQ(r8(q + 66) & 0x08, 0);
}

// ---------------------------------------------------------------------------
// The passer: receivers 0-2 at records 8, 9 and 10.

uint32_t passer(int8_t receiver) {
    const uint32_t p = player(static_cast<uint8_t>(receiver));
    w16(ram::kBallState, kPlayer);
    w16(ram::kReceiverOffsets, 8 * 128);
    w16(ram::kReceiverOffsets + 2, 9 * 128);
    w16(ram::kReceiverOffsets + 4, 10 * 128);
    w16(p + 0, 100);
    w16(p + 36, 100);
    return p;
}

TEST_F(Timed, PasserTurnsToTheReceiver) {
    struct Row {
        int8_t receiver;
        int16_t dx, dy;
        uint16_t facing;
    } rows[] = {{-1, 0, 0, 1},
                {0, 50, 0, code_of_entry(8)},
                {2, -3, -60, code_of_entry(7)},
                {1, 30, 30, code_of_entry(12)}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.receiver));
        install();
        const uint32_t p = passer(row.receiver);
        if (row.receiver >= 0) {
            const uint32_t q = record(8 + row.receiver);
            w16(q + 0, static_cast<uint16_t>(100 + row.dx));
            w16(q + 36, static_cast<uint16_t>(100 + row.dy));
        }
        // An arbitrary value, so that the 0xFFFF below can only come from the set-up.
        w16(ram::kPassSpeed, 77);
        visit(kPasser, kPlayer);
        EXPECT_EQ(r16(p + 28), row.facing);
        EXPECT_EQ(r16(ram::kPassSpeed), 0xFFFF);
        EXPECT_EQ(r16(p + 114), 8);
        EXPECT_EQ(r16(p + 24), 19);
        EXPECT_EQ(r8(p + 67), 0x18);
        EXPECT_EQ(r8(p + 66), 0x10);
    }
}

TEST_F(Timed, PasserCountsAndReleases) {
    struct Row {
        bool pad_chose;
        uint16_t frames;
        int counting;         // passes before the release pass
        int16_t speed_start;  // pass_speed after the set-up (-1), or made positive
        uint16_t draw;
        int16_t speed;
    } rows[] = {
        {true, 1, 9, -1, 0, 24},  {true, 2, 4, -1, 0, 24},  {true, 1, 0, -1, 0, 15},
        {true, 1, 3, 6, 0, 19},   {false, 1, 5, -1, 0, 18}, {false, 1, 5, -1, 14, 32},
        {false, 1, 0, -1, 7, 25},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.pad_chose << " " << row.counting);
        install();
        const uint32_t p = passer(1);
        visit(kPasser, kPlayer);
        w16(ram::kPassSpeed, static_cast<uint16_t>(row.speed_start));
        // Bit 0x20 marks a choice made by the pad. It is merged in after the set-up, which writes
        // +67, and the release must clear it.
        if (row.pad_chose) w8(p + 67, r8(p + 67) | 0x20);
        for (int n = 0; n < row.counting; ++n) {
            // +26 at 1 holds the ball back however many passes go by; 2 triggers the release.
            w16(p + 26, 1);
            visit(kPasser, kPlayer, row.frames);
        }
        EXPECT_EQ(count_of(kForwardPass), 0u);
        w16(p + 26, 2);
        w32(ram::kRandomSeed, seed_giving(15, row.draw));
        visit(kPasser, kPlayer, row.frames);
        ASSERT_EQ(seen().back().address, kForwardPass);
        EXPECT_EQ(seen().back().d2 & 0xFFFF, 1u);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kPassSpeed)), row.speed);
        EXPECT_EQ(r16(ram::kPlayCategory), 4);
        EXPECT_EQ(r8(p + 67) & 0x20, 0);
    }
}

TEST_F(Timed, PasserWithoutAReceiverHandsOnMinusOne) {
    const uint32_t p = passer(-1);
    visit(kPasser, kPlayer);
    // The missing receiver is passed on as a sign-extended word, 0xFFFF, not as the byte 0xFF.
    w16(p + 26, 2);
    visit(kPasser, kPlayer);
    ASSERT_EQ(seen().back().address, kForwardPass);
    EXPECT_EQ(seen().back().d2 & 0xFFFF, 0xFFFFu);
}

TEST_F(Timed, PasserEnding) {
    struct Row {
        const char *what;
        uint16_t timer;
        bool holds;
        uint16_t countdown;
        bool running;
        uint8_t slot0, slot1;
        bool waits;
    } rows[] = {
        {"ball gone, still up", 0, false, 20, true, 23, 9, false},
        {"ball gone, animation running", 0, false, 19, true, 0x55, 0x66, true},
        {"ball gone, animation over", 0, false, 19, false, 9, 0x66, false},
        {"play over", 3, true, 0, false, 9, 0x66, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        install();
        const uint32_t p = passer(0);
        visit(kPasser, kPlayer);
        w8(p + 74, 0x55);
        w8(p + 75, 0x12);
        w8(p + 78, 0x66);
        w16(ram::kPlayTimer, row.timer);
        // The ball must go to another record only after the set-up visit, which needs this player
        // as its holder.
        if (!row.holds) w16(ram::kBallState, 3);
        w16(p + 62, row.countdown);
        w8(p + 67, row.running ? 0x18 : 0x10);
        visit(kPasser, kPlayer);
        EXPECT_EQ(r8(p + 74), row.slot0);
        EXPECT_EQ(r8(p + 78), row.slot1);
        // Only the behaviour byte of slot 0 is replaced; its parameter stays.
        EXPECT_EQ(r8(p + 75), 0x12);
        if (row.waits) {
            EXPECT_EQ(r16(p + 64), 16);
        } else {
            EXPECT_EQ(r16(p + 64), 0);
            EXPECT_EQ(r8(p + 66) & 0x02, 0x02);
        }
        if (row.slot0 == 9) {
            EXPECT_EQ(r16(p + 24), 1);
            EXPECT_EQ(r8(p + 67) & 0x10, 0);
            EXPECT_EQ(r8(p + 66) & 0x10, 0);
        }
        if (row.slot0 == 23) {
            EXPECT_EQ(r8(p + 66) & 0x10, 0x10);
        }
    }
}

TEST_F(Timed, PasserEnteredWhileThePlayIsOver) {
    const uint32_t p = passer(0);
    w16(ram::kPlayTimer, 5);
    // 30 is above the limit of 20, so this entry takes the 23 then 9 ending on its very first
    // pass.
    w16(p + 62, 30);
    visit(kPasser, kPlayer);
    EXPECT_EQ(r16(ram::kPassSpeed), 0);  // no set-up
    EXPECT_EQ(r8(p + 74), 23);
    EXPECT_EQ(r8(p + 78), 9);
    EXPECT_EQ(r8(p + 66), 0x02);
}

}  // namespace
}  // namespace behaviours_test
