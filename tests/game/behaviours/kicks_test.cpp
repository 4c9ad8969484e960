// The kick-off, the place kick and its holder, the timed wait and the
// hand-off.
#include <cstdlib>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Kicks = BehaviourTest;

constexpr uint32_t kKickOff = 0x01F160;
constexpr uint32_t kHolder = 0x01F2FC;
constexpr uint32_t kPlaceKick = 0x01F332;
constexpr uint32_t kPunt = 0x01F4BC;
constexpr uint32_t kWait = 0x01F0DC;
constexpr uint32_t kHandOff = 0x01F106;
constexpr uint32_t kGate = 0x02154C;
constexpr uint32_t kLaunch = 0x020BB6;
constexpr uint32_t kDrift = 0x01E730;
constexpr uint32_t kSound = 0x01C128;
constexpr uint32_t kOffside = 0x01A718;
constexpr uint32_t kToss = 0x0208E2;

// The kicker is record 11, the first of the kicking side (the side not in
// possession, records 11-21), his slot at offset 8; the rest of his side
// stands onside beyond the spot at 200, the receiving side short of it.
constexpr int kKicker = 11;

// Tests that loop call install() first and this second, then write what the row changes. Values
// written before this call would be overwritten for the along positions, the spot, the ball and
// the kicker's slot.
uint32_t kicker_at(int16_t along) {
    for (int i = 0; i < 22; ++i) {
        w16(record(i) + obj::kAlong, static_cast<uint16_t>(i < 11 ? 150 : 300));
        w16(record(i) + obj::kIndex, static_cast<uint16_t>(i));
    }
    const uint32_t p = record(kKicker);
    w16(p + 36, static_cast<uint16_t>(along));
    w16(p + 64, 8);
    // The queue starts at p + 74 and holds eight slots of four bytes, the behaviour number first
    // and its parameters after it. The offset at p + 64 counts bytes, so finishing slot 8 shows up
    // as offset 12.
    w8(p + 74 + 8, 16);
    // A factor of 1 is neutral for the kick-off: (127 + 1) & 0xFF is 128, and the shift right by 7
    // then gives the drawn distance back unchanged.
    w8(p + 69, 1);
    w16(ram::kBallSpot, 200);
    w16(ram::kBallObject + obj::kAlong, 200);
    return p;
}

TEST_F(Kicks, KickOffWaitsForThePlay) {
    const uint32_t p = kicker_at(100);
    w8(p + 66, 0x02);
    w16(ram::kPlayTimer, 1);
    w16(p + 106, 0x4444);
    visit(kKickOff, kKicker);
    // With the play timer still running the visit ends at offset 0 and an empty first slot. The
    // old mark at p + 106 and the uncleared bit 0x02 show that the set-up did not run.
    EXPECT_EQ(r16(p + 64), 0);
    EXPECT_EQ(r16(p + 74), 0);
    EXPECT_EQ(r16(p + 106), 0x4444);
    EXPECT_EQ(r8(p + 66), 0x02);
}

// Here r is the kicker's position minus his mark, as he runs toward lower values. With m = (r >>
// 1) - 4 the meter is 24 - m while m is not negative, and loses 4 for each step below zero. So r =
// 30 gives m = 11 and 13, r = 7 gives m = -1 and 20, and r = 0 gives m = -4 and 8. Bit 15 in the
// old power freezes it, as 0x8005 shows.
TEST_F(Kicks, KickOffMeter) {
    struct Row {
        int16_t r;
        uint16_t before, meter;
    } rows[] = {{48, 0, 4}, {9, 0, 24}, {8, 0, 24},  {7, 0, 20},         {1, 0, 8},
                {0, 0, 8},  {40, 0, 8}, {30, 0, 13}, {5, 0x8005, 0x8005}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.r);
        install();
        // r = 0 puts him exactly on the mark, which is still a meter frame. The kick comes only
        // once he is below it, which is why the kick tests use position 51 with mark 52.
        const uint32_t p = kicker_at(static_cast<int16_t>(52 + row.r));
        w16(p + 106, 52);
        w16(ram::kKickPower, row.before);
        visit(kKickOff, kKicker);
        EXPECT_EQ(r16(ram::kKickPower), row.meter);
        // The gate as the sole call proves that no kick happened on this frame. Its low word is 5
        // for the kick-off, 1 for the place kick and 0 for the punt.
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        EXPECT_EQ(seen()[0].d0 & 0xFFFF, 5u);
    }
}

TEST_F(Kicks, KickOffSetUp) {
    const uint32_t p = kicker_at(100);
    // Bit 0x02 marks a slot just entered and triggers the set-up: the mark becomes 52 and the
    // stale power and aim are dropped. The same visit then runs the meter at distance 48, so the
    // power reads 4 and not 0.
    w8(p + 66, 0x02);
    w16(ram::kKickPower, 0x1234);
    w16(ram::kKickAim, 0x5678);
    visit(kKickOff, kKicker);
    EXPECT_EQ(r16(p + 106), 52);
    EXPECT_EQ(r16(ram::kKickPower), 24 - ((48 >> 1) - 4));
    EXPECT_EQ(r16(ram::kKickAim), 0);
}

TEST_F(Kicks, OnsideCheck) {
    struct Row {
        // -1 moves nobody. Records 12 and 21 are the first and last of the side after the kicker,
        // so they pin both ends of the scan.
        int player;  // of the kicking side, set to the spot - 1
        bool stops;
    } rows[] = {{12, true}, {21, true}, {-1, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.player);
        install();
        const uint32_t p = kicker_at(51);
        w16(p + 106, 52);
        if (row.player >= 0) w16(record(row.player) + obj::kAlong, 199);
        w16(record(13) + obj::kAlong, 200);  // on the spot: onside
        visit(kKickOff, kKicker);
        // These values are expected in the stopped rows too, so the kick's bookkeeping must be
        // written before the onside scan can end the visit.
        EXPECT_EQ(r16(ram::kResultCode), 2);
        EXPECT_EQ(r16(ram::kPlayCategory), 12);
        EXPECT_EQ(r8(ram::kCreditedPlayer), 0xFF);
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 10);
        const std::vector<uint32_t> calls = seen_addresses();
        // A player short of the spot leads to the offside routine alone, and the offset stays at
        // 8. Otherwise the kick goes ahead, starting with the sound, and the queue moves on to 12.
        if (row.stops) {
            EXPECT_EQ(calls, std::vector<uint32_t>{kOffside});
            EXPECT_EQ(r16(p + 64), 8);
        } else {
            // This has to be an ASSERT, since calls[0] is read next and would be out of bounds on
            // an empty list.
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(calls[0], kSound);
            EXPECT_EQ(r16(p + 64), 12);
        }
    }
}

// Bit 0x02 of the game state swaps which side is scanned, from records 12-21 to records 1-10. The
// visit still uses record 11, so only the scan changes.
TEST_F(Kicks, OnsideSideFollowsPossession) {
    const uint32_t p = kicker_at(51);
    w8(ram::kGameState, 0x02);
    w16(p + 106, 52);
    for (int i = 0; i < 11; ++i) w16(record(i) + obj::kAlong, 300);
    // 150 is short of the spot at 200, so scanning this side by mistake would stop the kick and
    // fail the check on the first call.
    for (int i = 12; i < 22; ++i) w16(record(i) + obj::kAlong, 150);
    w16(record(0) + obj::kAlong, 100);  // the first record is not looked at
    visit(kKickOff, kKicker);
    EXPECT_EQ(seen_addresses()[0], kSound);
    install();
    const uint32_t q = kicker_at(51);
    w8(ram::kGameState, 0x02);
    w16(q + 106, 52);
    for (int i = 0; i < 11; ++i) w16(record(i) + obj::kAlong, 300);
    for (int i = 12; i < 22; ++i) w16(record(i) + obj::kAlong, 150);
    // One player of the scanned side at 199 is enough to stop the kick, although everyone else on
    // that side stands at 300.
    w16(record(4) + obj::kAlong, 199);
    visit(kKickOff, kKicker);
    EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{kOffside});
}

// The registers at the launch call, taken as signed words: d0 is the across part of the kick, d1
// the along part and d3 the speed.
struct Launch {
    int16_t d0, d1, d3;
};

// Finds the first recorded launch. ADD_FAILURE is used because the fatal gtest macros need a
// function returning void; the test fails but runs on with zeros.
Launch launched() {
    for (const Seen &s : seen())
        if (s.address == kLaunch)
            return {static_cast<int16_t>(s.d0), static_cast<int16_t>(s.d1),
                    static_cast<int16_t>(s.d3)};
    ADD_FAILURE() << "no launch";
    return {};
}

TEST_F(Kicks, ComputerKickOff) {
    // The factors cover the byte arithmetic of the scale: 1 gives 128, 0 gives 127, 60 gives 187,
    // and 129 gives 256, which wraps to 0 and so leaves no along distance at all.
    for (uint8_t factor : {uint8_t{1}, uint8_t{0}, uint8_t{129}, uint8_t{60}}) {
        SCOPED_TRACE(int(factor));
        install();
        const uint32_t p = kicker_at(51);
        w16(p + 106, 52);
        w8(p + 69, factor);
        w8(p + 67, 0xFF);
        w8(ram::kMenuFlags, 0x03);
        w8(ram::kBallFlags, 0x04);
        w16(ram::kBallObject + obj::kAlong, 200);
        // The test draws from its own copy of the seed, in the order the game does: along first,
        // across second. Swapping the two lines would change both expected values. The ranges are
        // -480 to -321 and -296 to 295.
        uint32_t seed = 0x0BADF00D;
        w32(ram::kRandomSeed, seed);
        const int16_t along = static_cast<int16_t>(draw_below(&seed, 160) - 480);
        const int16_t across = static_cast<int16_t>(draw_below(&seed, 592) - 296);
        visit(kKickOff, kKicker);
        const Launch l = launched();
        const int32_t scale = (127 + factor) & 0xFF;
        EXPECT_EQ(l.d1, static_cast<int16_t>((along * scale) >> 7));
        EXPECT_EQ(l.d0, across);
        EXPECT_EQ(l.d3, 20);
        // The start values carry bits besides those the kick touches. 0xFF to 0x3F shows the top
        // two bits cleared and the rest kept, and the menu flags lose 0x02 but keep 0x01.
        EXPECT_EQ(r8(p + 67), 0x3F);
        EXPECT_EQ(r16(p + 28), 4);
        EXPECT_EQ(r8(ram::kMenuFlags), 0x01);
        EXPECT_EQ(r8(ram::kPlayFlags) & 0x03, 0x03);
        EXPECT_EQ(r8(ram::kBallFlags), 0x10);
        EXPECT_EQ(r16(ram::kBallState), 0xFFEB);
        // The ball starts 8 along in the direction of the kick, 200 to 192 here. The punt goes the
        // other way and adds 8.
        EXPECT_EQ(r16(ram::kBallObject + obj::kAlong), 192);
        EXPECT_EQ(r16(p + 64), 12);
        const std::vector<uint32_t> calls = seen_addresses();
        EXPECT_EQ(calls, (std::vector<uint32_t>{kSound, kLaunch, kDrift}));
        EXPECT_EQ(seen()[0].d0, 46u);
    }
}

// Menu bit 0x04 makes the kick use the meter and the aim. The rows fit a distance of 20 * (power -
// 4), held at 96 or more, plus the draw: power 24 gives 400, 10 gives 120, and 8 gives 80, raised
// to 96. Bit 15 is dropped first, so 0x8018 counts as 24. The aim is doubled for the across part.
TEST_F(Kicks, PadKickOff) {
    struct Row {
        uint16_t power;
        uint16_t draw;  // below 112
        int16_t aim;
        int16_t along;  // before the factor (1: unchanged)
        // The distance picks the kind of kick: up to 160 it is fast and low (25, height 1), beyond
        // that slower and higher (20, height 10). The rows with draws 64 and 65 at power 8 sit on
        // either side, at 160 and 161.
        int16_t speed, height;
    } rows[] = {
        {0, 0, 8, -96, 25, 1},        {8, 0, -120, -96, 25, 1}, {24, 0, 0, -400, 20, 10},
        {0x8018, 5, 0, -405, 20, 10}, {9, 4, 0, -104, 25, 1},   {8, 64, 0, -160, 25, 1},
        {8, 65, 0, -161, 20, 10},     {10, 0, 16, -120, 25, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.power << " draw " << row.draw);
        install();
        const uint32_t p = kicker_at(51);
        w16(p + 106, 52);
        w8(ram::kMenuFlags, 0x04);
        w16(ram::kKickPower, row.power);
        w16(ram::kKickAim, static_cast<uint16_t>(row.aim));
        // Picks a seed whose next draw below 112 is the one in the row, so the expected distance
        // can be a plain number.
        w32(ram::kRandomSeed, seed_giving(112, row.draw));
        visit(kKickOff, kKicker);
        const Launch l = launched();
        EXPECT_EQ(l.d1, row.along);
        EXPECT_EQ(l.d0, 2 * row.aim);
        EXPECT_EQ(l.d3, row.speed);
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), row.height);
        EXPECT_EQ(r8(ram::kMenuFlags), 0x00);
    }
}

TEST_F(Kicks, KickOffCoverageAndReceiver) {
    const uint32_t p = kicker_at(51);
    w16(p + 106, 52);
    // Coverage on records 12 (free), 13 (busy) and 3 (the other side).
    w8(record(12) + obj::kFlagsA, 0x20);
    // Bit 0x20 selects a player for coverage and 0x10 marks him busy. A busy player gets behaviour
    // 10 in his next slot but stays in his present one, while a free player moves on to it at
    // once.
    w8(record(13) + obj::kFlagsA, 0x30);
    w8(record(3) + obj::kFlagsA, 0x20);
    // From the last slot, 28, the next one wraps to 0. The record also shows that coverage is
    // given on both sides, not just the kicking one.
    w16(record(3) + obj::kSlotOffset, 28);
    // The receiving side fields at record 6, deep behind the ball.
    w16(ram::kAimPointAcross, 0);
    w16(ram::kAimPointAcross + 2, static_cast<uint16_t>(-300));
    // The rest of the side stands 500 across from the aim point, which makes record 6 the nearest
    // and therefore the receiver.
    for (int i = 0; i < 11; ++i) w16(record(i) + obj::kAcross, 500);
    w16(record(6) + obj::kAcross, 0);
    w16(record(6) + obj::kAlong, static_cast<uint16_t>(-290));
    w16(record(6) + obj::kSlotOffset, 4);
    visit(kKickOff, kKicker);
    EXPECT_EQ(r8(record(12) + obj::kQueue + 4), 10);
    EXPECT_EQ(r16(record(12) + obj::kSlotOffset), 4);
    EXPECT_EQ(r8(record(13) + obj::kQueue + 4), 10);
    EXPECT_EQ(r16(record(13) + obj::kSlotOffset), 0);
    EXPECT_EQ(r8(record(3) + obj::kQueue), 10);
    EXPECT_EQ(r16(record(3) + obj::kSlotOffset), 0);
    EXPECT_EQ(r8(record(14) + obj::kQueue + 4), 0);
    // Record 6 was in slot 4, so the fielding behaviour 19 goes into slot 8 and he moves there.
    // His new along value is the aim point's -300 less 32, and does not derive from his old -290.
    EXPECT_EQ(r8(record(6) + obj::kQueue + 8), 19);
    EXPECT_EQ(r16(record(6) + obj::kSlotOffset), 8);
    EXPECT_EQ(r16(record(6) + obj::kAcross), 0);
    EXPECT_EQ(static_cast<int16_t>(r16(record(6) + obj::kAlong)), -332);
    EXPECT_EQ(r16(p + 64), 12);
}

// Here r is the mark minus the position, as this run goes toward higher values. With m = r - 3 the
// meter is 24 - m, held at 0: r = 9 gives 18 and r = 33 gives 0. Past the best point it loses 4 a
// step, so r = 2 gives 20 and r = 0 gives 12.
TEST_F(Kicks, PlaceKickMeter) {
    struct Row {
        int16_t r;
        uint16_t meter;
    } rows[] = {{33, 0}, {27, 0}, {9, 18}, {4, 23}, {3, 24}, {2, 20}, {0, 12}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.r);
        install();
        const uint32_t p = kicker_at(100);
        w16(p + 106, static_cast<uint16_t>(100 + row.r));
        w16(ram::kKickPower, 0x3333);
        visit(kPlaceKick, kKicker);
        EXPECT_EQ(r16(ram::kKickPower), row.meter);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        EXPECT_EQ(seen()[0].d0 & 0xFFFF, 1u);
    }
}

TEST_F(Kicks, PlaceKickSetUpCountsTheAttempt) {
    for (uint8_t flags : {uint8_t{0x00}, uint8_t{0x08}}) {
        install();
        const uint32_t p = kicker_at(100);
        w8(p + 66, 0x02);
        w8(ram::kPlayFlags, flags);
        w16(ram::kTeamRecordSide1 + 70, 5);
        w16(ram::kKickAim, 0x0010);
        visit(kPlaceKick, kKicker);
        EXPECT_EQ(r16(p + 106), 133);
        // The attempt is counted during the set-up, and only while play flag 0x08 is clear. Flag
        // 0x02 at p + 66 is used up in the same step and 0x10 is set.
        EXPECT_EQ(r16(ram::kTeamRecordSide1 + 70), flags ? 5 : 6);
        EXPECT_EQ(r8(p + 66), 0x10);
        EXPECT_EQ(r16(ram::kKickAim), 0x0010);
        EXPECT_EQ(r16(ram::kKickPower), 0);  // m = 30: 24 - 30 held at 0
    }
    // The play timer skips it all.
    install();
    const uint32_t p = kicker_at(100);
    w8(p + 66, 0x02);
    w16(ram::kPlayTimer, 9);
    visit(kPlaceKick, kKicker);
    // A running timer makes the place kick advance to the next slot, where the kick-off and the
    // punt fall back to slot 0. Bit 0x02 stays set, so the next slot still counts as just entered.
    EXPECT_EQ(r16(p + 64), 12);
    EXPECT_EQ(r16(ram::kTeamRecordSide1 + 70), 0);
    EXPECT_EQ(r8(p + 66), 0x02);
}

TEST_F(Kicks, ComputerPlaceKick) {
    struct Row {
        int16_t ball_x, ball_y;
        uint8_t factor, accuracy;
    } rows[] = {{10, 200, 0, 0},
                {60, 200, 5, 3},
                {-110, 100, 20, 17},
                {10, 280, 0, 0},   // a ball on the line of the posts (never on the field)
                {40, 480, 0, 0}};  // aims as from across-field 0 instead of dividing by 0
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.ball_x << "," << row.ball_y);
        install();
        const uint32_t p = kicker_at(100);
        // The position of 100 has passed the mark of 99, so this visit kicks instead of updating
        // the meter.
        w16(p + 106, 99);
        w8(p + 69, row.factor);
        w8(p + 72, row.accuracy);
        w8(p + 119, 0x42);
        w16(ram::kBallObject + obj::kAcross, static_cast<uint16_t>(row.ball_x));
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(row.ball_y));
        w8(ram::kBallFlags, 0x24);
        w16(ram::kPsgLevel, 7);
        uint32_t seed = 0x13579BDF;
        w32(ram::kRandomSeed, seed);
        int16_t dist = static_cast<int16_t>(360 + draw_below(&seed, 80) + 8 * row.factor);
        // The speed depends on where the ball would come down: 16 from 640 along onward, 20 when
        // it falls short of that.
        const int16_t speed = row.ball_y + dist - 640 >= 0 ? 16 : 20;
        // Three draws in a fixed order: distance, the one-in-twenty chance of a wide base, then
        // the deviation. The subtraction is done in a byte, so accuracy 17 against base 16 wraps
        // to 255 and s becomes 4080.
        const int16_t base = draw_below(&seed, 20) == 0 ? 32 : 16;
        const uint16_t s = static_cast<uint16_t>(((base - row.accuracy) & 0xFF) * 16);
        const int16_t dev = static_cast<int16_t>(draw_below(&seed, s) - (s >> 1));
        // The ball is shifted 10 across before the aim is worked out, so the aim starts from x0
        // and not from ball_x.
        const int16_t x0 = static_cast<int16_t>(row.ball_x - 10);
        const int16_t d3 = static_cast<int16_t>(480 - row.ball_y);
        // Extends the line from the ball through across 0 at along 480 out to the full distance.
        // With ball_x 60 and ball_y 200, x0 is 50 and d3 is 280; a distance of 420 gives q = 140 *
        // 50 / 280 = 25. The across part is then -75, of which 50 is used up on reaching 480.
        const int16_t q = d3 == 0 ? 0 : static_cast<int16_t>((int32_t(dist - d3) * x0) / d3);
        visit(kPlaceKick, kKicker);
        const Launch l = launched();
        EXPECT_EQ(l.d1, dist);
        EXPECT_EQ(l.d3, speed);
        EXPECT_EQ(l.d0, static_cast<int16_t>(dev - q - x0));  // the drift stand-in adds none
        EXPECT_EQ(r16(ram::kBallObject + obj::kAcross), static_cast<uint16_t>(x0));
        EXPECT_EQ(r16(ram::kBallLoft), 180);
        // The kick adds 200 to the level already there, 7 here, and does not replace it.
        EXPECT_EQ(r16(ram::kPsgLevel), 207);
        EXPECT_EQ(r16(ram::kResultCode), 4);
        EXPECT_EQ(r16(ram::kPlayCategory), 0xFFF8);
        // The place kick credits the player number at p + 119, while the kick-off and the punt
        // store 0xFF.
        EXPECT_EQ(r8(ram::kCreditedPlayer), 0x42);
        EXPECT_EQ(r16(ram::kBallState), 0xFFDF);
        EXPECT_EQ(r8(ram::kBallFlags), 0x10);
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 4);
        EXPECT_EQ(r16(p + 64), 12);
        // The drift comes before the launch here because its result goes into the across value
        // that is launched. The other two computer kicks launch first.
        EXPECT_EQ(seen_addresses(), (std::vector<uint32_t>{kSound, kDrift, kLaunch}));
    }
}

// Speed is power / 2 + 8 and distance 8 * power + 176 + 8 * factor, with bit 15 of the power
// dropped. So 0x800C with factor 3 counts as 12 and gives 14 and 296. No drift call is made.
TEST_F(Kicks, PadPlaceKick) {
    struct Row {
        uint16_t power;
        uint8_t factor, accuracy;
        int16_t aim;
    } rows[] = {{0, 0, 0, 0}, {0x800C, 3, 4, -40}, {30, 10, 30, 120}};
    for (const Row &row : rows) {
        install();
        const uint32_t p = kicker_at(100);
        w16(p + 106, 99);
        w8(p + 69, row.factor);
        w8(p + 72, row.accuracy);
        w8(ram::kMenuFlags, 0x06);
        w16(ram::kKickPower, row.power);
        w16(ram::kKickAim, static_cast<uint16_t>(row.aim));
        uint32_t seed = 0x2222;
        w32(ram::kRandomSeed, seed);
        const uint16_t pw = row.power & 0x7FFF;
        // Byte arithmetic again: accuracy 4 gives w = 80 and a spread of -80 to 79, while accuracy
        // 30 wraps to 250 and gives w = 1000.
        const uint16_t w = static_cast<uint16_t>(((24 - row.accuracy) & 0xFF) * 4);
        const int16_t spread =
            static_cast<int16_t>(draw_below(&seed, static_cast<uint16_t>(2 * w)) - w);
        visit(kPlaceKick, kKicker);
        const Launch l = launched();
        EXPECT_EQ(l.d3, (pw >> 1) + 8);
        EXPECT_EQ(l.d1, 8 * pw + 176 + 8 * row.factor);
        EXPECT_EQ(l.d0, static_cast<int16_t>(2 * row.aim + spread));
        EXPECT_EQ(r8(ram::kMenuFlags), 0x00);
        EXPECT_EQ(seen_addresses(), (std::vector<uint32_t>{kSound, kLaunch}));
    }
}

// The same curve as the place kick, 24 - (r - 3), but without the floor at 0: r = 28 gives -1,
// stored as 0xFFFF, and r = 30 gives -3. A power with bit 15 set is left alone.
TEST_F(Kicks, PuntMeter) {
    // r = mark - position from 24 down to 0, then past 27.
    struct Row {
        int16_t r;
        uint16_t before, meter;
    } rows[] = {{24, 0, 3}, {23, 0, 4}, {4, 0, 23},      {3, 0, 24},      {2, 0, 20},
                {1, 0, 16}, {0, 0, 12}, {28, 0, 0xFFFF}, {30, 0, 0xFFFD}, {10, 0x8003, 0x8003}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.r);
        install();
        const uint32_t p = kicker_at(100);
        w16(p + 106, static_cast<uint16_t>(100 + row.r));
        w16(ram::kKickPower, row.before);
        visit(kPunt, kKicker);
        EXPECT_EQ(r16(ram::kKickPower), row.meter);
        ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{kGate});
        EXPECT_EQ(seen()[0].d0 & 0xFFFF, 0u);
    }
}

TEST_F(Kicks, PuntSetUpAndTimer) {
    const uint32_t p = kicker_at(100);
    w8(p + 66, 0x02);
    w16(ram::kKickPower, 0x1234);
    w16(ram::kKickAim, 0x0040);
    visit(kPunt, kKicker);
    // The set-up puts the mark 24 ahead of the kicker. The meter then starts at 24 - 21 = 3, while
    // the aim is kept, unlike in the kick-off.
    EXPECT_EQ(r16(p + 106), 124);
    EXPECT_EQ(r16(ram::kKickPower), 3);
    EXPECT_EQ(r16(ram::kKickAim), 0x0040);
    install();
    const uint32_t q = kicker_at(100);
    w8(q + 66, 0x02);
    w16(ram::kPlayTimer, 2);
    visit(kPunt, kKicker);
    EXPECT_EQ(r16(q + 64), 0);
    EXPECT_EQ(r8(q + 66), 0x02);
    EXPECT_TRUE(seen().empty());
}

// The kick moment of a punt: the kicker has passed his mark.
uint32_t punter(uint8_t factor, uint8_t accuracy, int16_t ball_along) {
    const uint32_t p = kicker_at(100);
    // One step past the mark, so the next visit takes the kick.
    w16(p + 106, 99);
    w8(p + 69, factor);
    w8(p + 72, accuracy);
    w8(p + 67, 0xC5);
    w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(ball_along));
    // The flag bytes hold bits the kick must clear together with bits it must keep. ComputerPunt
    // expects 0x34 to become 0x20 and 0xC5 to become 0x05.
    w8(ram::kBallFlags, 0x34);
    w8(ram::kMenuFlags, 0x03);
    w8(ram::kSeriesFlags, 0x03);
    return p;
}

TEST_F(Kicks, ComputerPunt) {
    struct Row {
        uint8_t factor, accuracy;
        int16_t ball_along;
        int16_t across_spot;
    } rows[] = {{0, 24, -300, 0}, {20, 16, -300, 5}, {0, 25, -300, -5},
                {10, 20, 100, 0}, {10, 20, 100, -1}, {0, 8, 0, -50}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.factor) << " " << int(row.accuracy));
        install();
        const uint32_t p = punter(row.factor, row.accuracy, row.ball_along);
        w16(ram::kBallSpotAcross, static_cast<uint16_t>(row.across_spot));
        uint32_t seed = 0x2468ACE1;
        w32(ram::kRandomSeed, seed);
        const int16_t along = static_cast<int16_t>(320 + draw_below(&seed, 160) + 8 * row.factor);
        // Accuracy 24 leaves no spread, and 25 wraps to 255 and gives the widest one, 2040 to each
        // side.
        const uint16_t spread = static_cast<uint16_t>(((24 - row.accuracy) & 0xFF) * 8);
        int16_t across = static_cast<int16_t>(draw_below(&seed, 2 * spread) - spread);
        // A punt that would come down at 280 or beyond is turned 336 across, to the side away from
        // the ball spot. A spot at 0 counts with the positive ones and gives -336.
        if (along + row.ball_along >= 280) across += row.across_spot < 0 ? 336 : -336;
        visit(kPunt, kKicker);
        const Launch l = launched();
        EXPECT_EQ(l.d1, along);
        EXPECT_EQ(l.d0, across);
        // The speed grows by one for each full 32 of distance from 320: a punt of 480 gives 5 + 12
        // = 17.
        EXPECT_EQ(l.d3, static_cast<int16_t>((std::abs(along - 320) >> 5) + 12));
        // Equal seeds at the end prove that the routine made exactly the two draws modelled above.
        EXPECT_EQ(r32(ram::kRandomSeed), seed);
        EXPECT_EQ(r16(ram::kPlayCategory), 8);
        EXPECT_EQ(r16(ram::kResultCode), 5);
        EXPECT_EQ(r8(ram::kCreditedPlayer), 0xFF);
        EXPECT_EQ(r8(p + 67), 0x05);
        EXPECT_EQ(r8(ram::kPlayFlags) & 0x01, 0x01);
        EXPECT_EQ(r8(ram::kMenuFlags), 0x01);
        EXPECT_EQ(r8(ram::kSeriesFlags), 0x01);
        EXPECT_EQ(r8(ram::kBallFlags), 0x20);
        EXPECT_EQ(r16(ram::kBallState), 0xFFE7);
        EXPECT_EQ(r16(ram::kBallObject + obj::kAlong), static_cast<uint16_t>(row.ball_along + 8));
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 4);
        EXPECT_EQ(seen_addresses(), (std::vector<uint32_t>{kSound, kLaunch, kDrift}));
        EXPECT_EQ(seen()[0].d0, 46u);
        EXPECT_EQ(r16(p + 64), 12);
    }
}

TEST_F(Kicks, PuntLandingPush) {
    // The landing point is taken before the ball moves 8 forward.
    struct Row {
        int16_t landing;
        int16_t across_spot;
        int16_t push;
    } rows[] = {{279, -3, 0}, {280, -3, 336}, {280, 0, -336}, {281, 7, -336}, {-500, 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.landing);
        install();
        uint32_t seed = 77;
        const int16_t along = static_cast<int16_t>(320 + draw_below(&seed, 160));
        // Accuracy 24 removes the spread, so the across value is the push alone. Starting the ball
        // at landing - along makes it come down exactly on the row's value, since the game repeats
        // the draw from seed 77.
        punter(0, 24, static_cast<int16_t>(row.landing - along));
        w16(ram::kBallSpotAcross, static_cast<uint16_t>(row.across_spot));
        w32(ram::kRandomSeed, 77);
        visit(kPunt, kKicker);
        EXPECT_EQ(launched().d0, row.push);
    }
}

// The rows fit 280 * (24 + power) / 36 * (30 + factor) / 30, rounded down: power 12 and factor 5
// give 280 * 35 / 30 = 326. Bit 15 is dropped, and 0x7FFF then acts as -1, giving 178. The speed
// follows from the distance as in the computer's punt.
TEST_F(Kicks, PadPunt) {
    struct Row {
        uint16_t power;
        uint8_t factor;
        int16_t aim;
        int16_t along, speed;
    } rows[] = {{0x8018, 0, 0, 373, 13},   {0, 0, 0, 186, 16},  {0x8000, 0, -120, 186, 16},
                {24, 225, 120, 3173, 101}, {12, 5, 8, 326, 12}, {0x7FFF, 0, 0, 178, 16}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.power);
        install();
        punter(row.factor, 20, 0);
        w8(ram::kMenuFlags, 0x06);
        w16(ram::kKickPower, row.power);
        w16(ram::kKickAim, static_cast<uint16_t>(row.aim));
        uint32_t seed = 0x55AA55AA;
        w32(ram::kRandomSeed, seed);
        // The pad's error is a single draw from -32 to 31. The accuracy does not enter into it,
        // and the aim counts three times.
        const int16_t error = static_cast<int16_t>(draw_below(&seed, 64) - 32);
        visit(kPunt, kKicker);
        const Launch l = launched();
        EXPECT_EQ(l.d1, row.along);
        EXPECT_EQ(l.d0, static_cast<int16_t>(error + 3 * row.aim));
        EXPECT_EQ(l.d3, row.speed);
        EXPECT_EQ(r8(ram::kMenuFlags), 0x00);
        EXPECT_EQ(r32(ram::kRandomSeed), seed);
    }
}

TEST_F(Kicks, Holder) {
    const uint32_t p = record(6);
    w16(p + 64, 0);
    w8(p + 74, 17);
    w8(p + 66, 0x02);
    w16(p + 28, 0);
    w16(p + 24, 15);
    visit(kHolder, 6);
    EXPECT_EQ(r16(p + 28), 0xFFFF);  // no wrap to 0..7
    ASSERT_EQ(seen_addresses(), std::vector<uint32_t>{0x01D92E});
    EXPECT_EQ(r16(p + 24), 15);  // restarted: the stand-in saw $FF0F
    EXPECT_EQ(r16(p + 64), 0);
    // Forgets the first visit's call, so the next check sees only the second visit. With bit 0x02
    // used up and no kick yet, the holder does nothing.
    stand_ins().clear();
    visit(kHolder, 6);
    EXPECT_TRUE(seen().empty());
    // 0xFFDF is the ball state the place kick sets, and the holder's signal to finish. He turns
    // back by one, from 0xFFFF to 0, and goes to the next slot.
    w16(ram::kBallState, 0xFFDF);
    visit(kHolder, 6);
    EXPECT_EQ(r16(p + 28), 0);
    EXPECT_EQ(seen_addresses(), std::vector<uint32_t>{0x01D92E});
    EXPECT_EQ(r16(p + 64), 4);
}

TEST_F(Kicks, HolderEnteredAfterTheKick) {
    const uint32_t p = record(6);
    w8(p + 66, 0x02);
    w16(p + 28, 3);
    w16(ram::kBallState, 0xFFDF);
    visit(kHolder, 6);
    // Set-up and finish fall in the same visit, so the turn down and the turn back cancel out and
    // both calls are recorded.
    EXPECT_EQ(r16(p + 28), 3);
    EXPECT_EQ(seen().size(), 2u);
    EXPECT_EQ(r16(p + 64), 4);
}

// The wait starts at four times the length. Each call, the first one included, takes off the
// frames passed, and the slot ends when the count drops below zero. Length 2 by 3 frames runs 8,
// 5, 2, -1 and ends on the third call; length 1 by 1 reaches 0 on the fourth and ends on the
// fifth.
TEST_F(Kicks, TimedWait) {
    struct Row {
        uint8_t length;
        uint16_t frames;
        int calls;  // the call that advances
    } rows[] = {{0, 1, 1}, {1, 1, 5}, {1, 4, 2}, {2, 3, 3}, {10, 4, 11}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.length) << " by " << row.frames);
        install();
        const uint32_t p = record(1);
        w16(p + 64, 20);
        w8(p + 75 + 20, row.length);
        w8(p + 66, 0x02);
        int calls = 0;
        // The limit of 100 turns a wait that does not end into a failed check instead of a test
        // that hangs.
        while (r16(p + 64) == 20 && calls < 100) {
            visit(kWait, 1, row.frames);
            ++calls;
        }
        EXPECT_EQ(calls, row.calls);
    }
}

TEST_F(Kicks, TimedWaitSuspended) {
    const uint32_t p = record(1);
    w8(p + 75, 1);
    w8(p + 66, 0x02);
    w8(p + 67, 0x02);
    w16(p + 114, 0x7777);
    visit(kWait, 1);
    // Bit 0x02 at p + 67 suspends the wait before its set-up: the count is not loaded, and the
    // entry bit stays for a later visit.
    EXPECT_EQ(r16(p + 114), 0x7777);
    EXPECT_EQ(r8(p + 66), 0x02);
}

// The chance is that of keeping the ball: the computer passes when a draw below 255 reaches it, so
// 100 against 100 passes, 99 does not, and 255 cannot be reached. A pad side passes with chance 0,
// but not with 100 even on a draw of 200.
TEST_F(Kicks, HandOff) {
    struct Row {
        uint8_t teammate, chance;
        bool pad, second_side, holds;
        uint16_t timer, draw;
        int target;  // -1: no pass
    } rows[] = {
        {3, 0, true, false, true, 0, 0, 3},       {3, 0, false, true, true, 0, 0, 14},
        {3, 255, false, false, true, 0, 254, -1}, {3, 100, false, false, true, 0, 100, 3},
        {3, 100, false, false, true, 0, 99, -1},  {3, 100, true, false, true, 0, 200, -1},
        {3, 0, false, false, false, 0, 0, -1},    {3, 0, false, false, true, 5, 0, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << int(row.teammate) << " chance " << int(row.chance) << " draw " << row.draw);
        install();
        set_controller_plays(row.pad);
        // The teammate is numbered within his own side. For the second side 11 is added, so 3
        // becomes record 14.
        const int own = row.second_side ? 12 : 1;
        const uint32_t p = record(own);
        w16(p + 64, 4);
        w8(p + 75 + 4, row.teammate);
        w8(p + 76 + 4, row.chance);
        w8(p + 67, 0x40);
        w8(ram::kGameState, row.second_side ? 0x02 : 0x00);
        // A ball state from 0 up is the record number of the holder. 7 gives the ball to somebody
        // else, which must prevent the pass.
        w16(ram::kBallState, static_cast<uint16_t>(row.holds ? own : 7));
        w16(ram::kPlayTimer, row.timer);
        w32(ram::kRandomSeed, seed_giving(255, row.draw));
        visit(kHandOff, own);
        // The slot is finished whether or not a pass was made. Only a pass also clears bit 0x40 at
        // p + 67.
        EXPECT_EQ(r16(p + 64), 8);
        bool tossed = false;
        for (const Seen &s : seen()) {
            if (s.address != kToss) continue;
            tossed = true;
            EXPECT_EQ(static_cast<int>(s.d1 & 0xFFFF), row.target);
        }
        EXPECT_EQ(tossed, row.target >= 0);
        EXPECT_EQ(r8(p + 67), row.target >= 0 ? 0x00 : 0x40);
    }
}

}  // namespace
}  // namespace behaviours_test
