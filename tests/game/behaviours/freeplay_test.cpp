// Free play with its scripts and holder actions, the ball release and the
// pairing of idle players.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using FreePlay = BehaviourTest;

constexpr uint32_t kFreePlay = 0x01FD4C;
constexpr uint32_t kPairing = 0x01FC5E;
constexpr uint32_t kPairSlots = 0x01FCD4;
constexpr uint32_t kRelease = 0x01FE9E;
constexpr uint32_t kMove = 0x021590;
constexpr uint32_t kStart = 0x01D92E;
constexpr uint32_t kAction = 0x01FF80;  // a stand-in action routine of the image

// Notes the call with its registers, which HolderActions checks afterwards, then returns to the
// handler through recomp_rts().
void action() {
    stand_ins().note(kAction);
    recomp_rts();
}

constexpr int kPlayer = 4;

// Puts record 4 on the set-up frame of behaviour 33 in its third slot, with no pad assigned and
// the ball free. The pad entries hold record indices, so 0 would assign a pad to record 0; $FFFF
// assigns it to nobody.
uint32_t player() {
    const uint32_t p = record(kPlayer);
    w16(p + 56, kPlayer);
    w16(p + 64, 8);
    w8(p + 74 + 8, 33);
    w8(p + 66, 0x02);
    for (int pad = 0; pad < 4; ++pad) w16(ram::kControlledObjects + 2 * pad, 0xFFFF);
    w16(ram::kBallState, 0xFFFF);
    return p;
}

// Sixteen scripts: script k at $01FF40 + 16k with the steps given.
void script(tvxq_test::SyntheticRom &rom, int k, std::initializer_list<int16_t> words) {
    // The table holds offsets from its own start: script 3 gets $40 + 48 = $70. With 16 bytes to a
    // script, more than eight words would run into the next one.
    rom.put16(rom::kHolderScripts + 2 * k, static_cast<uint16_t>(0x40 + 16 * k));
    uint32_t a = rom::kHolderScripts + 0x40 + 16 * static_cast<uint32_t>(k);
    for (int16_t w : words) {
        rom.put16(a, static_cast<uint16_t>(w));
        a += 2;
    }
}

TEST_F(FreePlay, PadSteersForSixtyFrames) {
    const uint32_t p = player();
    w16(ram::kControlledObjects + 2 * 1, kPlayer);
    w8(ram::kPadBytes + 1, 0xF3);
    visit(kFreePlay, kPlayer);
    EXPECT_EQ(r8(p + 66), 0x10);
    // The set-up loads 60 and the same call takes one off.
    EXPECT_EQ(r16(p + 110), 59);
    ASSERT_EQ(seen_addresses(), (std::vector<uint32_t>{0x01C2A6, kMove}));
    // Only the low four bits of the pad byte $F3 go to the direction lookup. Of its answer, $63,
    // the low three bits are passed on as the move direction, 3.
    EXPECT_EQ(seen()[0].d0 & 0xFF, 0x03u);
    EXPECT_EQ(seen()[1].d0 & 0xFFFF, (0x63u) & 7);
    // 61 calls in all at D7 = 1: the last one picks the script.
    for (int f = 1; f < 60; ++f) visit(kFreePlay, kPlayer);
    EXPECT_EQ(r16(p + 110), 0);
    w8(ram::kPadBytes + 1, 0x05);
    visit(kFreePlay, kPlayer);
    EXPECT_EQ(static_cast<int16_t>(r16(p + 110)), -1);
    // Bit 5 of +66 is clear, so the script comes from the upper eight: direction 5 gives script
    // 13, kept in +106 as the word offset 26.
    EXPECT_EQ(r16(p + 106), 2 * (((0x65) & 7) + 8));
    // +108 is the byte offset of the next step. A step is two words, so 4 means that the first has
    // been taken.
    EXPECT_EQ(r16(p + 108), 4);  // the first step started at once
}

TEST_F(FreePlay, HigherPadWinsAndNoDirectionDraws) {
    struct Row {
        const char *what;
        uint16_t pad_objects[4];
        uint8_t pad_bytes[4];
        bool moved;
        uint8_t direction;
    } rows[] = {
        {"two pads: the higher", {kPlayer, 0, kPlayer, 0}, {0x01, 0, 0x02, 0}, true, 0x62 & 7},
        {"steered, no direction", {kPlayer, 0xFFFF, 0xFFFF, 0xFFFF}, {0xF0, 0, 0, 0}, false, 0},
        {"no pad", {1, 2, 3, 0xFFFF}, {0x01, 0x01, 0x01, 0x01}, false, 0},
        {"pad 3", {0xFFFF, 0xFFFF, 0xFFFF, kPlayer}, {0, 0, 0, 0x07}, true, 0x67 & 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        install();
        const uint32_t p = player();
        for (int pad = 0; pad < 4; ++pad) {
            w16(ram::kControlledObjects + 2 * pad, row.pad_objects[pad]);
            w8(ram::kPadBytes + pad, row.pad_bytes[pad]);
        }
        // Timer 0 with bit 1 of +66 clear puts the player on the last steering call, so this one
        // visit both steers and picks the script. With bit 1 set the timer would be loaded with 60
        // again.
        w16(p + 110, 0);
        w8(p + 66, 0x20);
        uint32_t seed = 0x31415926;
        w32(ram::kRandomSeed, seed);
        visit(kFreePlay, kPlayer);
        uint16_t d = row.direction;
        if (row.moved) {
            ASSERT_EQ(seen().size() >= 2 && seen()[1].address == kMove, true);
            EXPECT_EQ(seen()[1].d0 & 0xFFFF, row.direction);
            // A steered direction serves as the script number too, so no random number is used up.
            EXPECT_EQ(r32(ram::kRandomSeed), seed);
        } else {
            // The expected draw works on the test's own copy of the seed and advances it. The
            // script number and the seed left in RAM must both match.
            d = draw_below(&seed, 8);
            EXPECT_EQ(r32(ram::kRandomSeed), seed);
            for (uint32_t a : seen_addresses()) EXPECT_NE(a, kMove);
        }
        // Bit 5 of +66: scripts 0-7.
        EXPECT_EQ(r16(p + 106), 2 * d);
    }
}

TEST_F(FreePlay, ScriptSteps) {
    // Steps are pairs of animation and heading. The first is animation 12 with heading 5, the
    // second animation 13 with heading -1, which means face the ball. The last -1 stands where an
    // animation would and ends the script.
    script(rom_, 3, {12, 5, 13, -1, -1});
    // An end word in the first place leaves the list of holder actions empty, so that only the
    // script acts here.
    rom_.put16(rom::kHolderActions, 0xFFFF);
    install();
    const uint32_t p = player();
    w8(p + 66, 0x10);
    // A negative timer means that steering is over, and +106 = 6 selects script 3.
    w16(p + 110, 0xFFFF);
    w16(p + 106, 6);
    w16(ram::kBallObject + obj::kAcross, 100);
    w16(ram::kBallObject + obj::kAlong, 0);
    w16(p + 0, 100);
    w16(p + 36, static_cast<uint16_t>(-50));  // the ball lies along +y: entry 4
    w16(p + 24, 12);                          // shown already: restarted all the same
    visit(kFreePlay, kPlayer);
    EXPECT_EQ(r16(p + 28), 5);
    EXPECT_EQ(r16(p + 24), 12);
    EXPECT_EQ(r16(p + 108), 4);
    ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kStart});
    EXPECT_EQ(seen()[0].d0 & 0xFFFF, 12u);
    EXPECT_EQ(r8(p + 67), 0x18);
    // Playing: nothing but the holder test.
    visit(kFreePlay, kPlayer);
    // Bit 3 of +67 is still set from the start of animation 12, and that holds the script at its
    // second step.
    EXPECT_EQ(r16(p + 108), 4);
    // Played through: the next step faces the ball.
    w8(p + 67, 0x10);
    visit(kFreePlay, kPlayer);
    EXPECT_EQ(r16(p + 28), code_of_entry(4));
    EXPECT_EQ(r16(p + 24), 13);
    EXPECT_EQ(r16(p + 108), 8);
    // The end word -1: play timer 20, the queue back to behaviour 0.
    w8(p + 67, 0x10);
    w16(p + 64, 8);
    w16(p + 74, 0x1234);
    visit(kFreePlay, kPlayer);
    EXPECT_EQ(r16(ram::kPlayTimer), 20);
    EXPECT_EQ(r16(p + 64), 0);
    // The first queue word is cleared along with the slot offset; the $1234 written before shows
    // that this is a real write.
    EXPECT_EQ(r16(p + 74), 0);
    EXPECT_EQ(r8(p + 67), 0x00);
    EXPECT_EQ(r8(p + 66), 0x00);
}

TEST_F(FreePlay, ScriptEndsInPairing) {
    // An end word below -1 asks for a partner, and its negated value, here 2, becomes the facing
    // f.
    script(rom_, 0, {-2});
    install();
    const uint32_t p = player();
    w8(p + 66, 0x10);
    w16(p + 110, 0xFFFF);
    w16(p + 106, 0);
    // A partner in the same block, idle.
    const uint32_t q = record(7);
    w16(q + 56, 7);
    // At 60 against 40 the partner is 20 away, while a record left at x 0 would be 40 away and
    // lose the search.
    w16(q + 0, 60);
    w16(p + 0, 40);
    visit(kFreePlay, kPlayer);
    EXPECT_EQ(r16(ram::kPlayTimer), 200);
    EXPECT_EQ(r8(p + 66), 0x12);
    EXPECT_EQ(r8(p + 80), 2);  // facing f = 2 on the low side
    EXPECT_EQ(r8(q + 80), 6);  // 8 - f on the high side
    EXPECT_EQ(r8(q + 66), 0x12);
    // With nobody idle the play timer stays 20.
    install();
    const uint32_t s = player();
    // A behaviour of 1 makes the whole first block busy. The end of the script has set the timer
    // to 20 by then, and only a successful pairing raises it to 200.
    for (int i = 0; i < 11; ++i) w8(record(i) + obj::kQueue, 1);
    w8(s + 66, 0x10);
    w16(s + 110, 0xFFFF);
    visit(kFreePlay, kPlayer);
    EXPECT_EQ(r16(ram::kPlayTimer), 20);
    EXPECT_EQ(r8(s + 66), 0x10);
}

TEST_F(FreePlay, HolderActions) {
    // Records: {animation 12, any heading, frame 3, offset to kAction} and
    // {animation 13, heading 2, frame 1, the release}.
    const uint16_t rec[] = {12,    0xFFFF, 3, static_cast<uint16_t>(kAction - rom::kHolderActions),
                            13,    2,      1, static_cast<uint16_t>(kRelease - rom::kHolderActions),
                            0xFFFF};
    for (size_t i = 0; i < sizeof rec / sizeof rec[0]; ++i)
        rom_.put16(rom::kHolderActions + 2 * static_cast<uint32_t>(i), rec[i]);
    // All the conditions must hold together: the ball in hand and matching animation, heading and
    // frame. Frame 2 instead of 3, heading 3 instead of 2, a free ball or an unlisted animation
    // each leave the ball state as it was.
    struct Row {
        uint16_t animation, facing, frame;
        bool holds;
        int fired;  // 0 none, 1 the action, 2 the release
    } rows[] = {{12, 5, 3, true, 1}, {12, 0, 3, true, 1}, {12, 5, 2, true, 0}, {12, 5, 3, false, 0},
                {13, 2, 1, true, 2}, {13, 3, 1, true, 0}, {14, 2, 1, true, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.animation << " " << row.facing << " " << row.frame);
        install();
        table_.add(kAction, action);
        table_.install();
        const uint32_t p = player();
        w8(p + 66, 0x10);
        // The animation is marked as running, so the script does not move on and change the
        // animation or facing under test.
        w8(p + 67, 0x18);
        w16(p + 110, 0xFFFF);
        w16(p + 24, row.animation);
        w16(p + 28, row.facing);
        w16(p + 26, row.frame);
        w8(p + 72, 48);
        if (row.holds) w16(ram::kBallState, kPlayer);
        visit(kFreePlay, kPlayer);
        std::vector<Seen> actions;
        for (const Seen &s : seen())
            if (s.address == kAction) actions.push_back(s);
        EXPECT_EQ(actions.size(), row.fired == 1 ? 1u : 0u);
        if (row.fired == 1) {
            // The routine finds the four words of its record in D0 to D3, the heading
            // sign-extended to $FFFFFFFF, and the player's record in A3.
            EXPECT_EQ(actions[0].d0, 12u);
            EXPECT_EQ(actions[0].d1, 0xFFFFFFFFu);
            EXPECT_EQ(actions[0].d2, 3u);
            EXPECT_EQ(actions[0].d3, kAction - rom::kHolderActions);
            EXPECT_EQ(actions[0].a3 & 0xFFFFFF, p);
        }
        EXPECT_EQ(r16(ram::kBallState), row.fired == 2 ? 0xFFFB : (row.holds ? kPlayer : 0xFFFF));
        if (row.fired == 2) {
            EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityUp), 0x8000);
        }
    }
}

TEST_F(FreePlay, BallRelease) {
    // The upward velocity is (240 - rating) x 512, kept to 16 bits. Rating 239 gives 512 = $0200,
    // 240 gives 0, and 48 gives 192 x 512 = $18000, of which $8000 remains.
    struct Row {
        uint8_t rating;
        uint16_t up;
    } rows[] = {{48, 0x8000}, {49, 0x7E00}, {0, 0xE000}, {240, 0}, {239, 0x0200}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.rating));
        install();
        const uint32_t p = player();
        w8(p + 72, row.rating);
        // Height and the two ground velocities start at 9, so the zeros expected below must have
        // been written by the release.
        w16(ram::kBallObject + obj::kHeight, 9);
        w16(ram::kBallObject + obj::kVelocityAcross, 9);
        w16(ram::kBallObject + obj::kVelocityAlong, 9);
        w16(ram::kBallState, kPlayer);
        const GuestCallResult r =
            GuestCall().a(3, p).d(2, 0x22222222).d(0, 0x10101010).run(kRelease);
        EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityUp), row.up);
        EXPECT_EQ(r16(ram::kBallState), 0xFFFB);
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 0);
        EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAcross), 0);
        EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAlong), 0);
        // D0 must come back unchanged.
        EXPECT_EQ(r.after.cpu.D[0], 0x10101010u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The pairing search from the searching record 4 (first block) with the
// end word -f at A0.
struct Candidate {
    int index;
    int16_t x, y;
    uint8_t behaviour, flags_b;
};

// Runs the search for record 4 and returns the index of the listed candidate that was paired, or
// -1. All other records are made busy with behaviour 5, so only the listed ones can be chosen.
int pair_with(const std::vector<Candidate> &others, int16_t f = 3, uint8_t flags_a = 0) {
    const uint32_t p = record(kPlayer);
    w16(p + 56, kPlayer);
    w8(p + 66, flags_a);
    for (int i = 0; i < 22; ++i)
        if (i != kPlayer) w8(record(i) + obj::kQueue, 5);
    for (const Candidate &c : others) {
        const uint32_t q = record(c.index);
        w16(q + 56, static_cast<uint16_t>(c.index));
        w16(q + 0, static_cast<uint16_t>(c.x));
        w16(q + 36, static_cast<uint16_t>(c.y));
        // The candidate's current slot is the second, at +78, while its first slot still holds the
        // 5 from above. A search that looked at the first slot would take every candidate for
        // busy.
        w16(q + 64, 4);
        w8(q + 78, c.behaviour);
        w8(q + 67, c.flags_b);
    }
    w16(0xFFF000, static_cast<uint16_t>(-f));
    GuestCall().a(3, 0xFF000000u | p).a(0, 0xFFF000).run(kPairing);
    for (const Candidate &c : others)
        if (r8(record(c.index) + obj::kFlagsA) & 0x10) return c.index;
    return -1;
}

TEST_F(FreePlay, PairingChoosesTheNearestIdle) {
    // The searcher stands at (0, 0). A candidate at (0, 10) counts as 20 away, so one at (19, 0)
    // beats it, and one at (20, 0) ties and wins by coming later in the block.
    struct Row {
        const char *what;
        std::vector<Candidate> others;
        int partner;
    } rows[] = {
        {"nearest", {{1, 10, 0, 0, 0}, {2, 30, 0, 0, 0}}, 1},
        {"locked is passed over", {{1, 10, 0, 0, 0x10}, {2, 30, 0, 0, 0}}, 2},
        {"busy is passed over", {{1, 10, 0, 7, 0}, {2, 30, 0, 0, 0}}, 2},
        {"equal: the later", {{1, 10, 0, 0, 0}, {2, -10, 0, 0, 0}}, 2},
        {"y counts twice", {{1, 0, 10, 0, 0}, {2, 19, 0, 0, 0}}, 2},
        {"y counts twice, tie", {{1, 0, 10, 0, 0}, {9, 20, 0, 0, 0}}, 9},
        {"the other block is not searched", {{12, 1, 0, 0, 0}}, -1},
        {"nobody", {}, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        install();
        const int got = pair_with(row.others);
        EXPECT_EQ(got, row.partner);
        // A failed search leaves the play timer alone. The searcher's own record is idle at
        // distance 0, so a timer still at 0 also shows that it was not paired with itself.
        EXPECT_EQ(r16(ram::kPlayTimer), row.partner < 0 ? 0 : 200);
    }
}

TEST_F(FreePlay, PairingSearchesTheSecondBlock) {
    const uint32_t p = record(15);
    w16(p + 56, 15);
    // Bit 7 of +66 sends the search to records 11 to 21. Pairing keeps that bit: $80 with $12
    // added gives $92.
    w8(p + 66, 0x80);
    for (int i = 0; i < 22; ++i)
        if (i != 15 && i != 20) w8(record(i) + obj::kQueue, 5);
    w16(record(20) + obj::kIndex, 20);
    w16(0xFFF000, static_cast<uint16_t>(-4));
    GuestCall().a(3, 0xFF000000u | p).a(0, 0xFFF000).run(kPairing);
    EXPECT_EQ(r8(record(20) + obj::kFlagsA), 0x12);
    EXPECT_EQ(r8(p + 66), 0x92);
}

TEST_F(FreePlay, PairSlots) {
    // The target is the midpoint, rounded down, moved 13 across to the player's own side: 100 and
    // 131 give 115, so 102 for the low side and 128 for the high one. At equal x the lower index
    // takes the low side. The facing is f there and 8 - f on the high side, without a mask: f = 9
    // gives -1, stored as $FF.
    struct Row {
        int16_t x, other_x, y, other_y;
        int self_index, other_index;
        int16_t f;
        int16_t target_x, target_y;
        uint8_t facing;
    } rows[] = {
        {100, 131, 50, 70, 4, 7, 2, 102, 60, 2},
        {131, 100, 50, 70, 4, 7, 2, 128, 60, 6},
        {-3, 0, -5, -6, 4, 7, 2, -15, -6, 2},
        {20, 20, 0, 0, 4, 7, 3, 7, 0, 3},
        {20, 20, 0, 0, 8, 7, 3, 33, 0, 5},
        {1000, 3000, 0, 1000, 4, 7, 9, 1987, 500, 9},
        {3000, 1000, 0, 1000, 4, 7, 9, 2013, 500, 0xFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << " vs " << row.other_x);
        install();
        const uint32_t p = record(2);
        const uint32_t q = record(3);
        w16(p + 0, static_cast<uint16_t>(row.x));
        w16(q + 0, static_cast<uint16_t>(row.other_x));
        w16(p + 36, static_cast<uint16_t>(row.y));
        w16(q + 36, static_cast<uint16_t>(row.other_y));
        w16(p + 56, static_cast<uint16_t>(row.self_index));
        w16(q + 56, static_cast<uint16_t>(row.other_index));
        w16(p + 64, 20);
        w32(p + 84, 0x55555555);
        w8(p + 81, 0x77);
        w16(p + 84, 0x9999);
        GuestCall().a(3, p).a(0, q).d(3, static_cast<uint16_t>(row.f)).run(kPairSlots);
        EXPECT_EQ(r16(p + 64), 0);
        EXPECT_EQ(r8(p + 66), 0x12);
        const uint16_t tx = static_cast<uint16_t>(row.target_x);
        EXPECT_EQ(r8(p + 74), 1);
        // The target is packed into 12 bits each. For (1987, 500), which is $7C3 and $1F4, the
        // byte at +75 is $C3 and the word at +76 is $71F4, with the top four bits of x above y.
        EXPECT_EQ(r8(p + 75), tx & 0xFF);
        EXPECT_EQ(r16(p + 76),
                  ((tx & 0x0F00) << 4) | (static_cast<uint16_t>(row.target_y) & 0x0FFF));
        // The second slot is behaviour 3 with 22 and the facing as its parameters. The zero word
        // at +82 puts behaviour 0 in the third slot, and nothing beyond it is written.
        EXPECT_EQ(r8(p + 78), 3);
        EXPECT_EQ(r8(p + 79), 22);
        EXPECT_EQ(r8(p + 80), row.facing);
        EXPECT_EQ(r8(p + 81), 0x77);  // not written
        EXPECT_EQ(r16(p + 82), 0);
        EXPECT_EQ(r16(p + 84), 0x9999);
    }
}

}  // namespace
}  // namespace behaviours_test
