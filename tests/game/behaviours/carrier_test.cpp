// The pass decision and the carrier run.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Carrier = BehaviourTest;

// The first two addresses are the routines the tests visit. The others are routines expected in
// the call log, so they are compared with seen() and not run directly.
constexpr uint32_t kPassDecision = 0x01F6EC;
constexpr uint32_t kCarrierRun = 0x01F876;
constexpr uint32_t kGate = 0x02154C;
constexpr uint32_t kMap = 0x020C3E;
constexpr uint32_t kBanner = 0x0228DA;
constexpr uint32_t kDive = 0x01D25A;
constexpr uint32_t kCut = 0x01D2AA;
constexpr uint32_t kSpin = 0x01D2D2;
constexpr uint32_t kSideStep = 0x01D2F4;

// Adds 1 for each matching log entry, since the comparison yields 0 or 1. The loops below compare
// the count with per-row figures, which relies on install() emptying the log between rows.
size_t count_of(uint32_t address) {
    size_t n = 0;
    for (uint32_t a : seen_addresses()) n += a == address;
    return n;
}

// ---------------------------------------------------------------------------
// The carrier run: record 3 of the side in possession, his slot at 4.

constexpr int kRunner = 3;

// Builds a runner who decides on the next visit. The queue starts at +74 and +64 holds the slot
// offset, so byte 78 (74 + 4) is the slot's behaviour number and byte 80 its starting heading.
// Tests change single fields afterwards, so call this after install() and before those writes.
uint32_t runner(uint8_t heading) {
    const uint32_t p = record(kRunner);
    w16(p + 64, 4);
    w8(p + 78, 7);
    w8(p + 80, heading);
    // Bit 0x02 marks the behaviour as newly entered. With it set, the next visit takes the heading
    // from the slot; BetweenDecisionsTheHeadingIsKept clears it to keep the heading at +114.
    w8(p + 66, 0x02);
    w8(p + 73, 20);
    w16(p + 36, 0);
    w16(ram::kBallSpot, 0);
    // 0xFFFF reads as -1, a countdown that is not running, so the end-zone rule stays out of tests
    // that are not about it.
    w16(ram::kPlayEndCountdown, 0xFFFF);
    // Puts the whole second side at 100, far above the -120 limit of the end-zone rule, so a test
    // can move one record and have it be the deepest.
    for (int i = 11; i < 22; ++i) w16(record(i) + obj::kAlong, 100);
    return p;
}

// Both the flag at +67 and the play timer are set, yet the queue offset stays at 4. This fixes the
// order of the guards: the flag is tested first and ends the visit before the timer can reset the
// queue.
TEST_F(Carrier, SteeredRunnerDoesNothing) {
    const uint32_t p = runner(2);
    w8(p + 67, 0x02);
    w16(ram::kPlayTimer, 5);
    visit(kCarrierRun, kRunner);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(r16(p + 64), 4);
    EXPECT_EQ(r8(p + 66), 0x02);
}

// A nonzero timer sets the slot offset back to 0 and clears the first word of the queue. The empty
// log shows that this happens before the map or the gate is called.
TEST_F(Carrier, PlayTimerResetsTheQueue) {
    const uint32_t p = runner(2);
    w16(ram::kPlayTimer, 5);
    visit(kCarrierRun, kRunner);
    EXPECT_EQ(r16(p + 64), 0);
    EXPECT_EQ(r16(p + 74), 0);
    EXPECT_TRUE(seen().empty());
}

// Scores the heading and its two neighbours, each as weight plus bias kept in a signed byte. A
// neighbour must be strictly better to win, and +1 wins when both neighbours are equally good.
// Codes run modulo 8, so 0 and 7 are neighbours.
TEST_F(Carrier, HeadingTurnsOneCodeAtMost) {
    struct Row {
        uint8_t c;
        int8_t w[8];
        int8_t bias2;  // byte 2 of the first bias row
        uint16_t steer;
    } rows[] = {
        {2, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 2},       // all equal: stays
        {2, {0, 5, 0, 5, 0, 0, 0, 0}, 0, 3},       // both better and equal: +1
        {2, {0, 5, 0, 4, 0, 0, 0, 0}, 0, 1},       // -1 better
        {2, {0, 0, 5, 5, 0, 0, 0, 0}, 0, 2},       // a tie keeps the heading
        {0, {0, 1, 0, 0, 0, 0, 0, 2}, 0, 7},       // wraps below 0
        {7, {3, 0, 0, 0, 0, 0, 0, 1}, 0, 0},       // wraps above 7
        {2, {0, 0, 0, 0, 9, 0, 0, 0}, 0, 2},       // two codes away is not looked at
        {1, {0, 0, -99, 0, 0, 0, 0, 0}, -100, 2},  // -99 - 100 wraps to +57
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.c);
        // Every row writes this byte, so the -100 of the last row cannot leak into another. In
        // that row code 2 scores -99 - 100 = -199, which wraps to 57 and beats the 0 of heading 1.
        rom_.put8(rom::kCarrierBias + 2, static_cast<uint8_t>(row.bias2));
        install();
        const uint32_t p = runner(row.c);
        for (int n = 0; n < 8; ++n)
            w8(ram::kBallDirectionWeights + n, static_cast<uint8_t>(row.w[n]));
        visit(kCarrierRun, kRunner);
        EXPECT_EQ(r16(p + 114), row.steer);
        ASSERT_GE(seen().size(), 2u);
        // The map must come before the gate, because the heading handed over in the low word of D0
        // is chosen from the weights.
        EXPECT_EQ(seen()[0].address, kMap);
        EXPECT_EQ(seen()[1].address, kGate);
        EXPECT_EQ(seen()[1].d0 & 0xFFFF, row.steer);
    }
}

// The sideline rows come first, then the play flag, then the distance behind the ball. For example
// across 300, velocity 5, along -40 with the flag set still gives row 1. The sideline rows need
// the velocity to point outward: 280 with velocity 0 stays in row 0.
TEST_F(Carrier, BiasRowBySituation) {
    // Row outcomes for headings 0 and 2 with all weights 0.
    const int8_t bias[5][8] = {{0, 5, 0, 0, 0, 0, 0, 0},
                               {0, 0, 0, 0, 0, 0, 0, 5},
                               {5, 0, 0, 5, 0, 0, 0, 0},
                               {0, 0, 0, 0, 0, 0, 0, 0},
                               {0, 5, 0, 5, 0, 0, 0, 0}};
    // One heading alone cannot tell the rows apart, since rows 2 and 3 both turn heading 0 into 0.
    // The pair can: no two of the five pairs are equal. In row 4 codes 1 and 3 tie for heading 2,
    // and the tie goes to 3.
    const uint16_t outcome[5][2] = {{1, 1}, {7, 2}, {0, 3}, {0, 2}, {1, 3}};
    struct Row {
        int16_t across, velocity, along;
        uint8_t play_flags;
        int row;
    } rows[] = {
        {0, 0, 0, 0, 0},     {0, 0, -31, 0, 0},   {0, 0, -32, 0, 4},  {0, 0, 0, 1, 3},
        {0, 0, -40, 1, 3},   {280, 1, 0, 0, 1},   {280, 0, 0, 0, 0},  {279, 9, 0, 0, 0},
        {300, 5, -40, 1, 1}, {-280, -1, 0, 0, 2}, {-280, 0, 0, 0, 0}, {-300, -5, -50, 1, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.across << " " << row.along << " " << row.row);
        for (int h = 0; h < 2; ++h) {
            for (int r = 0; r < 5; ++r)
                for (int n = 0; n < 8; ++n)
                    rom_.put8(rom::kCarrierBias + 8 * r + n, static_cast<uint8_t>(bias[r][n]));
            install();
            // h of 0 or 1 gives heading 0 or 2, the two columns of the outcome table.
            const uint32_t p = runner(static_cast<uint8_t>(2 * h));
            w16(p, static_cast<uint16_t>(row.across));
            w16(p + 50, static_cast<uint16_t>(row.velocity));
            w16(p + 36, static_cast<uint16_t>(row.along));
            w8(ram::kPlayFlags, row.play_flags);
            visit(kCarrierRun, kRunner);
            EXPECT_EQ(r16(p + 114), outcome[row.row][h]);
        }
    }
}

// The counter is reloaded with the interval less 12, and a decision falls due when it drops below
// 0. With 20 the reload is 8: frame 1 decides, frames 2 to 9 count down to 0, frame 10 decides
// again. 5 - 12 wraps to 0xF9 and 150 - 12 is 138; both are negative as signed bytes, so those
// runners decide every frame.
TEST_F(Carrier, DecisionCadence) {
    struct Row {
        uint8_t interval;
        int frames;
        size_t decisions;
        uint8_t reload;
    } rows[] = {{20, 9, 1, 8}, {20, 10, 2, 8}, {5, 4, 4, 0xF9}, {150, 3, 3, 138}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.interval);
        install();
        const uint32_t p = runner(1);
        w8(p + 73, row.interval);
        for (int f = 0; f < row.frames; ++f) visit(kCarrierRun, kRunner);
        EXPECT_EQ(count_of(kMap), row.decisions);
        // The gate is called on every frame, whether or not a decision was made.
        EXPECT_EQ(count_of(kGate), static_cast<size_t>(row.frames));
        // Starts afresh so that the reload is read after exactly one visit, before later frames
        // have counted it down.
        install();
        const uint32_t q = runner(1);
        w8(q + 73, row.interval);
        visit(kCarrierRun, kRunner);
        EXPECT_EQ(r8(q + 117), row.reload);
    }
}

// The rule applies from -400 downward and only while the countdown is 0 or more. If the deepest
// opponent is at -120 or above, the countdown becomes 10 and the run goes on; at -121 the runner
// stands and nothing changes. The value is set rather than reduced, so a countdown of 0 also
// becomes 10.
TEST_F(Carrier, EndZoneShortensTheCountdown) {
    struct Row {
        int16_t countdown, along, deepest;
        bool steers;
        uint16_t after;
    } rows[] = {
        {50, -400, -121, false, 50},    {50, -400, -120, true, 10}, {50, -399, -200, true, 50},
        {-1, -450, -300, true, 0xFFFF}, {0, -420, -100, true, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.along);
        install();
        const uint32_t p = runner(1);
        w16(p + 36, static_cast<uint16_t>(row.along));
        w16(ram::kPlayEndCountdown, static_cast<uint16_t>(row.countdown));
        // Record 21 is the last of the second side, so the rows pass only if the search for the
        // deepest opponent reaches the end of that side.
        w16(record(21) + obj::kAlong, static_cast<uint16_t>(row.deepest));
        visit(kCarrierRun, kRunner);
        EXPECT_EQ(r16(ram::kPlayEndCountdown), row.after);
        EXPECT_EQ(!seen().empty(), row.steers);
        if (!row.steers) {
            // The entry flag is still set, so a runner who stands still has not yet been through
            // his set-up.
            EXPECT_EQ(r8(p + 66), 0x02);
        }
    }
}

TEST_F(Carrier, EndZoneLooksAtTheSideNotInPossession) {
    // The second side has the ball: the first side's records are looked at.
    const uint32_t p = record(14);
    w16(p + 64, 4);
    w8(p + 66, 0x02);
    w16(p + 36, static_cast<uint16_t>(-400));
    // 0x02 in the game state gives the ball to the second side, which turns the search round to
    // records 0 to 10.
    w8(ram::kGameState, 0x02);
    w16(ram::kPlayEndCountdown, 30);
    for (int i = 0; i < 11; ++i) w16(record(i) + obj::kAlong, static_cast<uint16_t>(-120));
    w16(record(15) + obj::kAlong, static_cast<uint16_t>(-300));  // his own side: not looked at
    visit(kCarrierRun, 14);
    EXPECT_EQ(r16(ram::kPlayEndCountdown), 10);
    EXPECT_EQ(seen_addresses()[0], kMap);
    install();
    w16(p + 64, 4);
    w16(p + 36, static_cast<uint16_t>(-400));
    w8(ram::kGameState, 0x02);
    w16(ram::kPlayEndCountdown, 30);
    // A single opponent beyond -120 is enough to hold the runner, and record 10 is the last one
    // searched on this side.
    w16(record(10) + obj::kAlong, static_cast<uint16_t>(-121));
    visit(kCarrierRun, 14);
    EXPECT_EQ(r16(ram::kPlayEndCountdown), 30);
    EXPECT_TRUE(seen().empty());
}

// The slot holds heading 1 but the gate receives 6, so after entry the heading comes from +114.
// The counter falls from 3 to 1 although the log shows one gate call, so it drops by the third
// argument of visit().
TEST_F(Carrier, BetweenDecisionsTheHeadingIsKept) {
    const uint32_t p = runner(1);
    w8(p + 66, 0);
    w16(p + 114, 6);
    w8(p + 117, 3);
    visit(kCarrierRun, kRunner, 2);
    EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
    EXPECT_EQ(seen()[0].d0 & 0xFFFF, 6u);
    EXPECT_EQ(r8(p + 117), 1);
}

// A decision at facing f, along-field speed and position, with the given
// weights and mask: which special behaviour is inserted (0: none).
struct Special {
    const char *what;
    int16_t facing, along, velocity_along, velocity_across;
    // Indexed by absolute direction code, not relative to the facing.
    int8_t w[8];
    // One bit per direction code; the spin rows use bit 4 (0x10).
    uint8_t mask;
    uint8_t play_flags, outcome_flags;
    int16_t first_down;
    // Written to +62. Any value but 0 holds back the special behaviours: the last row has both a
    // cut weight and the spin bit, and still inserts nothing.
    uint16_t countdown;
    // Address of the routine expected as the third call, or 0 when the log must end with the gate.
    uint32_t inserted;
};

// Most rows come in pairs on either side of one limit. Dives need an along-field velocity of
// 0x1800 and, past 384, a map that is not empty. At 384 a dive needs a weight of -7 and the
// first-down line ahead but less than 25 away: 400 is 16 ahead and dives, 409 is 25 ahead and does
// not. Cuts begin at -5, and side steps need a speed above 0x1C00.
TEST_F(Carrier, SpecialBehaviours) {
    const Special rows[] = {
        {"dive past 384", 0, 385, 0x1800, 0, {0, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 999, 0, kDive},
        {"dive facing 7", 7, 385, 0x1800, 0, {0, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 999, 0, kDive},
        {"no dive facing 2", 2, 385, 0x1800, 0, {0, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 999, 0, 0},
        {"no dive slow", 0, 385, 0x17FF, 0, {0, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 999, 0, 0},
        {"no dive, empty map", 0, 385, 0x1800, 0, {0}, 0, 0, 0, 999, 0, 0},
        {"first-down dive", 0, 384, 0x1800, 0, {0, 0, 0, 0, -7, 0, 0, 0}, 0, 0, 0, 400, 0, kDive},
        {"first down 25 away", 0, 384, 0x1800, 0, {0, 0, 0, 0, -7, 0, 0, 0}, 0, 0, 0, 409, 0, 0},
        {"first down behind", 0, 384, 0x1800, 0, {0, 0, 0, 0, -7, 0, 0, 0}, 0, 0, 0, 383, 0, 0},
        {"-6 is not enough", 0, 384, 0x1800, 0, {0, 0, 0, 0, -6, 0, 0, 0}, 0, 0, 0, 390, 0, 0},
        {"dive forbidden 5E", 0, 384, 0x1800, 0, {0, 0, 0, 0, -7, 0, 0, 0}, 0, 2, 0, 390, 0, 0},
        {"dive forbidden 62", 0, 384, 0x1800, 0, {0, 0, 0, 0, -7, 0, 0, 0}, 0, 0, 2, 390, 0, 0},
        {"cut on 6", 4, 0, 0, 0, {0, 0, 0, 0, 0, 0, -5, 0}, 0, 0, 0, 999, 0, kCut},
        {"cut on 2", 4, 0, 0, 0, {0, 0, -5, 0, 0, 0, 0, 0}, 0, 0, 0, 999, 0, kCut},
        {"no cut on 3", 4, 0, 0, 0, {0, 0, 0, -5, 0, -5, 0, 0}, 0, 0, 0, 999, 0, 0},
        {"-4 is no cut", 4, 0, 0, 0, {-4, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 999, 0, 0},
        {"side step", 3, 0, 0x1C01, 0, {0, 0, 0, 0, 0, -6, 0, 0}, 0, 0, 0, 999, 0, kSideStep},
        {"side step other side",
         5,
         0,
         0,
         -0x1C01,
         {0, 0, 0, -6, 0, 0, 0, 0},
         0,
         0,
         0,
         999,
         0,
         kSideStep},
        {"side step too slow", 3, 0, 0x1C00, 0x1C00, {0, 0, 0, 0, 0, -6, 0, 0}, 0, 0, 0, 999, 0, 0},
        {"side step, ahead not free",
         3,
         0,
         0x1C01,
         0,
         {0, 0, 0, 1, 0, -6, 0, 0},
         0,
         0,
         0,
         999,
         0,
         0},
        {"spin", 4, 0, 0, 0, {0, 0, 0, 0, 1, 0, 0, 0}, 0x10, 0, 0, 999, 0, kSpin},
        {"spin, empty map", 12, 0, 0, 0, {0}, 0x10, 0, 0, 999, 0, kSpin},
        {"no spin", 4, 0, 0, 0, {0}, 0xEF, 0, 0, 999, 0, 0},
        {"countdown running", 4, 0, 0, 0, {0, 0, -9, 0, 0, 0, 0, 0}, 0x10, 0, 0, 999, 1, 0},
    };
    for (const Special &row : rows) {
        SCOPED_TRACE(row.what);
        install();
        const uint32_t p = runner(4);
        // Facing is reduced modulo 8: the row with 12 spins on bit 4 of the mask, because 12 - 8 =
        // 4.
        w16(p + 28, static_cast<uint16_t>(row.facing));
        w16(p + 36, static_cast<uint16_t>(row.along));
        // The spot moves with the runner to keep him level with the ball; otherwise the distance
        // between them would change which bias row applies.
        w16(ram::kBallSpot, static_cast<uint16_t>(row.along));
        w16(p + 52, static_cast<uint16_t>(row.velocity_along));
        w16(p + 50, static_cast<uint16_t>(row.velocity_across));
        for (int n = 0; n < 8; ++n)
            w8(ram::kBallDirectionWeights + n, static_cast<uint8_t>(row.w[n]));
        w8(ram::kBallDirectionMask, row.mask);
        w8(ram::kPlayFlags, row.play_flags);
        w8(ram::kOutcomeFlags, row.outcome_flags);
        w16(ram::kFirstDownLine, static_cast<uint16_t>(row.first_down));
        w16(p + 62, row.countdown);
        visit(kCarrierRun, kRunner);
        // The whole log is compared, so the inserted behaviour must come after the gate and there
        // can be no more than one.
        std::vector<uint32_t> want{kMap, kGate};
        if (row.inserted) want.push_back(row.inserted);
        EXPECT_EQ(seen_addresses(), want);
    }
}

// ---------------------------------------------------------------------------
// The pass decision: record 2 holds the ball and may pass; his slot at 8.

constexpr int kPasser = 2;

// Builds a passer who has the ball and whose index matches the passer index, so every hand-over
// condition is off. Byte 82 (74 + 8) is the behaviour number. Receivers are stored as byte offsets
// of 128 per record, so the three are records 7, 8 and 9. At -100 he is neither near the spot nor
// deep.
uint32_t passer() {
    const uint32_t p = record(kPasser);
    w16(p + 64, 8);
    w8(p + 82, 6);
    w8(p + 66, 0x02);
    w8(p + 73, 40);
    w16(p + 36, static_cast<uint16_t>(-100));
    w16(ram::kBallSpot, 0);
    w16(ram::kBallState, kPasser);
    w16(ram::kPasserIndex, kPasser);
    w16(ram::kReceiverOffsets, 7 * 128);
    w16(ram::kReceiverOffsets + 2, 8 * 128);
    w16(ram::kReceiverOffsets + 4, 9 * 128);
    return p;
}

// The ball is checked before the play timer: with the timer at 3 the slot stays at 8 and only bit
// 0x10 is added, making 0x12. Once he has the ball again that bit is cleared, even though the flag
// at +67 then ends the visit.
TEST_F(Carrier, PassDecisionWithoutTheBall) {
    const uint32_t p = passer();
    w16(ram::kBallState, 5);
    w16(ram::kPlayTimer, 3);
    visit(kPassDecision, kPasser);
    EXPECT_EQ(r8(p + 66), 0x12);
    EXPECT_EQ(r16(p + 64), 8);
    EXPECT_TRUE(seen().empty());
    w16(ram::kBallState, kPasser);
    w16(ram::kPlayTimer, 0);
    w8(p + 67, 0x02);
    visit(kPassDecision, kPasser);
    EXPECT_EQ(r8(p + 66), 0x02);  // busy cleared, nothing else
    EXPECT_TRUE(seen().empty());
}

// A wrong passer index replaces the behaviour only on entry, while bit 0x02 is set. The play flag
// replaces it at any time, and the play timer comes before both, resetting the queue instead.
TEST_F(Carrier, PassDecisionHandsOn) {
    struct Row {
        const char *what;
        uint16_t passer_index;
        uint8_t play_flags, flags_a;
        uint16_t timer;
        bool replaced, reset;
    } rows[] = {
        {"not the passer", 9, 0, 0x02, 0, true, false},
        {"not the passer, already entered", 9, 0, 0x00, 0, false, false},
        {"passing over", kPasser, 1, 0x00, 0, true, false},
        {"play timer", kPasser, 1, 0x02, 4, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        install();
        const uint32_t p = passer();
        w16(ram::kPasserIndex, row.passer_index);
        w8(ram::kPlayFlags, row.play_flags);
        w8(p + 66, row.flags_a);
        w16(ram::kPlayTimer, row.timer);
        visit(kPassDecision, kPasser);
        if (row.replaced) {
            // The replacement is written into the current slot (74 + 8) and 0x02 is set again, so
            // behaviour 0x0B starts as newly entered on the next visit.
            EXPECT_EQ(r32(p + 74 + 8), 0x0B000000u);
            EXPECT_EQ(r8(p + 66), 0x02);
            EXPECT_TRUE(seen().empty());
        } else if (row.reset) {
            EXPECT_EQ(r16(p + 64), 0);
        } else {
            EXPECT_EQ(r8(p + 82), 6);
            EXPECT_EQ(count_of(kMap), 1u);
        }
    }
}

// The banner is called once, on entry, and the map on each decision. The counter is reloaded with
// a quarter of the interval, 40 / 4 = 10, so ten visits pass without a map call and the eleventh
// makes the second one. The delay at +116 drops by one per decision: 1, then 0.
TEST_F(Carrier, PassDecisionSetUpAndCadence) {
    const uint32_t p = passer();
    visit(kPassDecision, kPasser);
    EXPECT_EQ(seen_addresses(), (std::vector<uint32_t>{kBanner, kMap}));
    EXPECT_EQ(r8(p + 116), 1);
    EXPECT_EQ(r8(p + 117), 10);
    // All weights 0, far behind the spot: no heading, no gate call.
    EXPECT_EQ(r8(p + 114), 0xFF);
    for (int f = 0; f < 10; ++f) visit(kPassDecision, kPasser);
    EXPECT_EQ(count_of(kMap), 1u);
    visit(kPassDecision, kPasser);
    EXPECT_EQ(count_of(kMap), 2u);
    EXPECT_EQ(count_of(kGate), 0u);
    EXPECT_EQ(count_of(kBanner), 1u);
    EXPECT_EQ(r8(p + 116), 0);
}

// Unlike the run, this scores all eight codes and not just the neighbours. Near the spot comes
// first, then the sidelines, then deep, then the default row. The lone weight of 1 on code 7 keeps
// the map from being empty without beating the bias of 3.
TEST_F(Carrier, PassHeading) {
    // Row k of the bias prefers code k + 1.
    struct Row {
        const char *what;
        int16_t across, velocity, along;
        int8_t w[8];
        uint16_t steer;
    } rows[] = {
        {"near the spot, empty map", 0, 0, -24, {0}, 3},
        {"default", 0, 0, -100, {0, 0, 0, 0, 0, 0, 0, 1}, 1},
        {"deep", 0, 0, -440, {0, 0, 0, 0, 0, 0, 0, 1}, 2},
        {"wide positive", 296, 1, -100, {0, 0, 0, 0, 0, 0, 0, 1}, 4},
        {"wide positive, moving in", 296, 0, -100, {0, 0, 0, 0, 0, 0, 0, 1}, 1},
        {"wide negative, deep", -296, -1, -500, {0, 0, 0, 0, 0, 0, 0, 1}, 5},
        {"near the spot, wide", 400, 1, 0, {0}, 3},
        {"equal scores: the higher code", 0, 0, -100, {0, 0, 0, 0, 0, 3, 0, 0}, 5},
        {"none above -100", 0, 0, -100, {-100, -103, -100, -100, -100, -100, -100, -100}, 0xFFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (int r = 0; r < 5; ++r) {
            for (int n = 0; n < 8; ++n) rom_.put8(rom::kPasserBias + 8 * r + n, 0);
            // Puts the 3 of row r on code r + 1, so the chosen heading names the row that was
            // used: row 0 gives 1, row 4 gives 5.
            rom_.put8(rom::kPasserBias + 8 * r + r + 1, 3);
        }
        install();
        const uint32_t p = passer();
        w16(p, static_cast<uint16_t>(row.across));
        w16(p + 50, static_cast<uint16_t>(row.velocity));
        w16(p + 36, static_cast<uint16_t>(row.along));
        for (int n = 0; n < 8; ++n)
            w8(ram::kBallDirectionWeights + n, static_cast<uint8_t>(row.w[n]));
        visit(kPassDecision, kPasser);
        // 0xFFFF is the table's mark for no heading. Only the high byte at +114 is compared, since
        // a negative value there is what stops the gate call.
        if (row.steer == 0xFFFF) {
            EXPECT_EQ(r8(p + 114), 0xFF);
            EXPECT_EQ(count_of(kGate), 0u);
        } else {
            EXPECT_EQ(r16(p + 114), row.steer);
            ASSERT_EQ(count_of(kGate), 1u);
            EXPECT_EQ(seen().back().d0 & 0xFFFF, row.steer);
        }
    }
}

// One throw try: the range the draw is made below, from the pressure.
TEST_F(Carrier, ThrowRange) {
    struct Row {
        const char *what;
        int16_t along, across, velocity;
        int pressed;  // weights at -3 from code 0 up
        uint16_t range;
    } rows[] = {
        {"far behind, free", -100, 0, 0, 0, 96}, {"three pressed", -100, 0, 0, 3, 66},
        {"near the spot", -24, 0, 0, 0, 192},    {"near the spot, two pressed", -10, 0, 0, 2, 172},
        {"deep, free", -440, 0, 0, 0, 96},       {"deep, one pressed", -440, 0, 0, 1, 76},
        {"deep, all pressed", -450, 0, 0, 8, 6}, {"wide keeps the base", -100, 300, 1, 1, 86},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row runs on both sides of the limit: free space equal to the draw throws, one less
        // does not.
        for (int accept = 0; accept < 2; ++accept) {
            install();
            const uint32_t p = passer();
            w16(p, static_cast<uint16_t>(row.across));
            w16(p + 50, static_cast<uint16_t>(row.velocity));
            w16(p + 36, static_cast<uint16_t>(row.along));
            // Skips the set-up, which would otherwise start the delay anew, and gives a negative
            // delay so that this first decision already tries a throw.
            w8(p + 66, 0);
            w8(p + 116, 0xFF);
            for (int n = 0; n < row.pressed; ++n)
                w8(ram::kBallDirectionWeights + n, static_cast<uint8_t>(-3));
            uint32_t seed = 0x13579BDF;
            w32(ram::kRandomSeed, seed);
            // Repeats the draw on a local copy of the seed, which gives both the number to beat
            // and the seed expected afterwards.
            const uint16_t x = draw_below(&seed, row.range);
            // Receiver 0 (weights 0, no draw) at record 7.
            w16(record(7) + obj::kFreeSpace, static_cast<uint16_t>(accept ? x : x - 1));
            // For a draw of 0 there is no lower free space: x - 1 would wrap to 0xFFFF, which
            // counts as the largest value, and the pass would be thrown.
            if (x == 0 && !accept) continue;
            visit(kPassDecision, kPasser);
            // An equal seed proves that exactly one draw was made, with the expected range,
            // whether or not the ball was thrown.
            EXPECT_EQ(r32(ram::kRandomSeed), seed);
            if (accept) {
                EXPECT_EQ(r16(p + 64), 0);
                // The throw restarts the queue at offset 0 with behaviour 0x0F; the next byte is
                // the receiver number, here 0.
                EXPECT_EQ(r32(p + 74), 0x0F000000u);
                EXPECT_EQ(r8(p + 66), 0x02);
            } else {
                EXPECT_EQ(r16(p + 64), 8);
                EXPECT_EQ(r8(p + 116), 0xFE);
            }
        }
    }
}

TEST_F(Carrier, ThrowDrawsTheReceiver) {
    const uint32_t p = passer();
    w8(p + 66, 0);
    w8(p + 116, 0x80);
    w16(ram::kReceiverWeights, 0x0500);  // receiver 1 alone has weight
    // 0xFFFF is at least as large as any draw, so the throw is certain whatever the seed, and only
    // the choice of receiver is tested.
    w16(record(8) + obj::kFreeSpace, 0xFFFF);
    visit(kPassDecision, kPasser);
    EXPECT_EQ(r32(p + 74), 0x0F010000u);
    EXPECT_EQ(r16(p + 64), 0);
}

// A throw is tried when the delay is negative before the decision lowers it. The third visit
// therefore leaves 0xFF without trying, and the fourth throws.
TEST_F(Carrier, PassDelayCountsDecisions) {
    const uint32_t p = passer();
    w8(p + 73, 0);  // a decision every frame
    w16(record(7) + obj::kFreeSpace, 0xFFFF);
    const uint8_t delays[] = {1, 0, 0xFF};
    for (uint8_t d : delays) {
        visit(kPassDecision, kPasser);
        EXPECT_EQ(r8(p + 116), d);
        EXPECT_EQ(r16(p + 64), 8);
    }
    visit(kPassDecision, kPasser);
    EXPECT_EQ(r32(p + 74), 0x0F000000u);
    // A delay that has wrapped to +127 pauses the tries.
    install();
    const uint32_t q = passer();
    w8(q + 66, 0);
    w8(q + 116, 0x80);
    w8(q + 73, 0);
    w16(record(7) + obj::kFreeSpace, 0);
    uint32_t seed = 5;
    // Looks for a seed whose first draw below 96 is not 0, because x - 1 must stay a small number
    // for the throw to be refused.
    for (;; ++seed) {
        uint32_t t = seed;
        if (draw_below(&t, 96) != 0) break;
    }
    w32(ram::kRandomSeed, seed);
    uint32_t s = seed;
    const uint16_t x = draw_below(&s, 96);
    w16(record(7) + obj::kFreeSpace, static_cast<uint16_t>(x - 1));
    visit(kPassDecision, kPasser);
    // The refused try lowers 0x80 to 0x7F, which is positive again, so the next decision only
    // counts down.
    EXPECT_EQ(r8(q + 116), 0x7F);
    visit(kPassDecision, kPasser);
    EXPECT_EQ(r8(q + 116), 0x7E);
    // The seed has moved by one draw over two visits, so the second visit made no try.
    EXPECT_EQ(r32(ram::kRandomSeed), s);
}

}  // namespace
}  // namespace behaviours_test
