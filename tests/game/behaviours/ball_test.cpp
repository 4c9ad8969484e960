// Putting the ball in flight: the launch, its aim record and the stop, the
// toss to an object and the forward pass.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

namespace behaviours_test {
namespace {

using Ball = BehaviourTest;

// Runs guest routines by address on a synthetic machine and checks the ball object and the play's
// records in work RAM afterwards. A case pokes the ball, the target records and the registers,
// runs an entry point, and reads the result back, often through flight(). The launch and aim
// entries take an offset from the ball in D0 and D1, the tosses take an object index in D1, and
// the pass goes through visit() on passer record 2 with the receiver number in D2. All results
// live in guest RAM, so the loops over rows call install() before each row.
constexpr uint32_t kLaunch = 0x020BB6;
constexpr uint32_t kAim = 0x020C18;
constexpr uint32_t kToss = 0x0208EA;
constexpr uint32_t kTossCancelling = 0x0208E2;
constexpr uint32_t kPass = 0x0209E0;

struct Flight {
    int16_t vx, vy, vup, height, loft;
};
// Reads the words back as signed values, so that motion toward the negative side compares directly
// with the negative numbers in the tables.
Flight flight() {
    return {static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAcross)),
            static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAlong)),
            static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityUp)),
            static_cast<int16_t>(r16(ram::kBallObject + obj::kHeight)),
            static_cast<int16_t>(r16(ram::kBallLoft))};
}

// The expected numbers follow from r, the square root of dx x dx + dy x dy cut to a whole number.
// A velocity is 512 x (speed + 1) x component / r, the upward one is 240 x r / speed, and the loft
// is the upward velocity / 32. For (-10, -3) at 20, r is 10, which gives -10752 across, -3225
// along, 2400 / 20 = 120 up and loft 3.
TEST_F(Ball, Launch) {
    struct Row {
        int16_t dx, dy;
        uint16_t speed;
        // True when r is 8 or less: (5, 6) gives 7 and stops, (9, 0) flies. A stop zeroes the
        // three velocities and sets height 10 but leaves the loft at its preset 77.
        bool stops;
        // Velocities wrap at 16 bits: at speed 63, 512 x 64 = 32768 reads as -32768, and at 127
        // the product 65536 leaves 0.
        Flight f;
        int index;  // direction entry of the offset
    } rows[] = {
        {0, 0, 20, true, {0, 0, 0, 10, 77}, 12},
        {8, 0, 20, true, {0, 0, 0, 10, 77}, 8},
        {5, 6, 20, true, {0, 0, 0, 10, 77}, 12},
        {9, 0, 20, false, {10752, 0, 108, 33, 3}, 8},
        {-10, -3, 20, false, {-10752, -3225, 120, 33, 3}, 11},
        {9, 0, 63, false, {-32768, 0, 34, 33, 1}, 8},
        {9, 0, 127, false, {0, 0, 17, 33, 0}, 8},
        {0, 160, 20, false, {0, 10752, 1920, 33, 60}, 4},
        // Speed 0 (no caller's) takes the upward division as an overflow:
        // D2 keeps 240 x the distance.
        {9, 0, 0, false, {512, 0, 2160, 33, 67}, 8},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy << " at " << row.speed);
        install();
        w16(ram::kBallObject + obj::kAcross, 100);
        w16(ram::kBallObject + obj::kAlong, static_cast<uint16_t>(-50));
        w16(ram::kBallObject + obj::kHeight, 33);
        // Non-zero leftovers, so that a stop has to clear the velocity and a kept loft can be told
        // from a written 0.
        w16(ram::kBallObject + obj::kVelocityAcross, 0x1111);
        w16(ram::kBallLoft, 77);
        // The speed is the low word of D3; its high word, D5 and A0 carry patterns that must come
        // back unchanged.
        const GuestCallResult r = GuestCall()
                                      .d(0, static_cast<uint16_t>(row.dx))
                                      .d(1, static_cast<uint16_t>(row.dy))
                                      .d(3, 0x33330000u | row.speed)
                                      .d(5, 0x55555555)
                                      .a(0, 0xA0A0A0A0)
                                      .run(kLaunch);
        const Flight f = flight();
        EXPECT_EQ(f.vx, row.f.vx);
        EXPECT_EQ(f.vy, row.f.vy);
        EXPECT_EQ(f.vup, row.f.vup);
        EXPECT_EQ(f.height, row.f.height);
        EXPECT_EQ(f.loft, row.f.loft);
        // The direction code and the aim point are written even when the offset is so short that
        // the ball stops.
        EXPECT_EQ(r16(ram::kBallObject + obj::kSteer), code_of_entry(row.index));
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kAimPointAcross)), 100 + row.dx);
        EXPECT_EQ(static_cast<int16_t>(r16(ram::kAimPointAcross + 2)), -50 + row.dy);
        EXPECT_EQ(r.after.cpu.D[3], 0x33330000u | row.speed);
        EXPECT_EQ(r.after.cpu.D[5], 0x55555555u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
        if (!row.stops) {
            EXPECT_EQ(r.after.cpu.D[4], 9u);
            EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, static_cast<uint16_t>(row.f.loft));
        }
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// The offsets arrive as words with junk above them and leave sign-extended to 32 bits. 0xFFF6 is
// -10, so 32000 - 10 = 31990 is stored. D2 gets the same extension although it takes no part in
// the sums.
TEST_F(Ball, AimRecordKeepsItsRegisters) {
    w16(ram::kBallObject + obj::kAcross, 32000);
    w16(ram::kBallObject + obj::kAlong, 5);
    const GuestCallResult r =
        GuestCall().d(0, 0x1234FFF6).d(1, 0x56780003).d(2, 0x9ABC8000).run(kAim);
    EXPECT_EQ(r.after.cpu.D[0], 0xFFFFFFF6u);
    EXPECT_EQ(r.after.cpu.D[1], 3u);
    EXPECT_EQ(r.after.cpu.D[2], 0xFFFF8000u);
    EXPECT_EQ(r16(ram::kAimPointAcross), 31990);
    EXPECT_EQ(r16(ram::kAimPointAcross + 2), 8);
    // The sum wraps past 32767.
    GuestCall().d(0, 1000).d(1, 0).run(kAim);
    EXPECT_EQ(r16(ram::kAimPointAcross), static_cast<uint16_t>(33000));
}

// A target object 5 with the ball at (0, 0).
uint32_t target_at(int16_t x, int16_t y, int16_t vx = 0, int16_t vy = 0) {
    const uint32_t t = record(5);
    w16(t + 0, static_cast<uint16_t>(x));
    w16(t + 36, static_cast<uint16_t>(y));
    w16(t + 50, static_cast<uint16_t>(vx));
    w16(t + 52, static_cast<uint16_t>(vy));
    // +64 is the offset of the current slot in the bytes from +74, so 12 places behaviour 21 at
    // +86. The values at +62, +86 and +119 are distinct so that a case can tell a cleared,
    // replaced or copied field from an untouched one.
    w16(t + 56, 5);
    w16(t + 62, 40);
    w16(t + 64, 12);
    w8(t + 74 + 12, 21);
    w8(t + 119, 0x66);
    return t;
}

// Distance is taken in units of 8: d = sqrt(6400 >> 6) = 10 and s = 4 x d = 40. The velocity along
// is then 80 x 4096 / 40 = 8192, the upward one 32 x 40 = 1280, and the loft is s itself.
TEST_F(Ball, ForwardToss) {
    const uint32_t t = target_at(0, 80);
    w8(ram::kBallFlags, 0x10);
    // Starts at 2 so that the expected 3 shows an increment and not a stored constant.
    w16(ram::kTeamRecordSide1 + 58, 2);
    GuestCall().d(1, 5).run(kToss);
    const Flight f = flight();
    EXPECT_EQ(f.vx, 0);
    EXPECT_EQ(f.vy, 8192);
    EXPECT_EQ(f.loft, 40);
    EXPECT_EQ(f.vup, 1280);
    EXPECT_EQ(f.height, 10);
    EXPECT_EQ(r16(ram::kBallState), 0xFFEF);
    EXPECT_EQ(r8(ram::kBallFlags), 0x00);
    EXPECT_EQ(r16(ram::kTossReceiver), 5);
    EXPECT_EQ(r16(ram::kResultCode), 1);
    EXPECT_EQ(r16(ram::kPlayCategory), 4);
    EXPECT_EQ(r8(ram::kCreditedPlayer), 0x66);
    EXPECT_EQ(r16(ram::kPassReceiver), 5);
    EXPECT_EQ(r16(ram::kTeamRecordSide1 + 58), 3);
    EXPECT_EQ(r8(t + 74 + 12), 19);
    EXPECT_EQ(r8(t + 66), 0x02);
    EXPECT_EQ(r16(t + 62), 0);
    EXPECT_EQ(r8(ram::kTossFlag), 0xFF);
    EXPECT_EQ(r16(ram::kAimPointAcross + 2), 80);
}

TEST_F(Ball, TossBehindAndLed) {
    // Behind the ball: no pass, the ball still flies; the lead is
    // 10 s x velocity across and 8 s along, high words.
    const uint32_t t = target_at(60, -80, 0x4000, 0x2000);
    w8(t + 66, 0x00);
    GuestCall().d(1, 5).run(kToss);
    // d = sqrt((3600 + 6400) >> 6) = 12, s = 48.
    const int16_t lx = static_cast<int16_t>((int32_t(0x4000) * 480) >> 16);
    // The leads are 16384 x 480 / 65536 = 120 and 8192 x 384 / 65536 = 48, which puts the aim at
    // (180, -32). The s used here comes from the target's place before the lead.
    const int16_t ly = static_cast<int16_t>((int32_t(0x2000) * 384) >> 16);
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kAimPointAcross)), 60 + lx);
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kAimPointAcross + 2)), -80 + ly);
    // The led offset is divided by the unled s: 180 x 4096 / 48 = 15360 across, and -32 x 4096 /
    // 48 = -2730 along, cut toward zero.
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAcross)),
              static_cast<int16_t>(((60 + lx) * 4096) / 48));
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAlong)),
              static_cast<int16_t>(((-80 + ly) * 4096) / 48));
    EXPECT_EQ(r16(ram::kBallState), 0xFFF3);
    EXPECT_EQ(r8(ram::kBallFlags), 0x04);
    EXPECT_EQ(r16(ram::kResultCode), 0);
    EXPECT_EQ(r8(t + 74 + 12), 21);
    EXPECT_EQ(r16(ram::kBallLoft), 48);
}

// 7 and 8 straddle the shortest toss. 49 >> 6 is 0, so s would be 0 and the ball stops; 64 >> 6
// gives d = 1, s = 4 and a flight with loft 4.
TEST_F(Ball, TossTooShortStops) {
    for (int16_t dx : {int16_t{7}, int16_t{8}}) {
        install();
        target_at(dx, 0);
        w16(ram::kBallLoft, 55);
        w16(ram::kBallObject + obj::kVelocityAcross, 0x1234);
        GuestCall().d(1, 5).run(kTossCancelling);
        // This entry sets both target bytes to 0xFF whether the ball then flies or stops.
        EXPECT_EQ(r8(ram::kTossTargets), 0xFF);
        EXPECT_EQ(r8(ram::kTossTargets + 1), 0xFF);
        if (dx == 7) {
            EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAcross), 0);
            EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 10);
            EXPECT_EQ(r16(ram::kBallLoft), 55);
            EXPECT_EQ(r8(ram::kTossFlag), 0);
        } else {
            EXPECT_EQ(r16(ram::kBallLoft), 4);
            EXPECT_EQ(r8(ram::kTossFlag), 0xFF);
        }
    }
}

// Same geometry as the forward toss, but with 0x10 in the target's +66 and 0x08 in the play flags.
// The receiver and the result are still recorded, while the target keeps behaviour 21 and the
// team's count stays 0.
TEST_F(Ball, TossToABusyTargetWithoutStatistics) {
    const uint32_t t = target_at(0, 80);
    w8(t + 66, 0x10);
    w8(ram::kPlayFlags, 0x08);
    GuestCall().d(1, 5).run(kToss);
    EXPECT_EQ(r8(t + 74 + 12), 21);
    EXPECT_EQ(r8(t + 66), 0x10);
    EXPECT_EQ(r16(ram::kPassReceiver), 5);
    EXPECT_EQ(r16(ram::kTeamRecordSide1 + 58), 0);
    EXPECT_EQ(r16(ram::kResultCode), 1);
}

// The passer record 2 with receiver 0 = object 7 at (x, y), ball at (0, 0).
uint32_t pass_to(int16_t x, int16_t y, uint8_t range, uint8_t interval) {
    const uint32_t p = record(2);
    w8(p + 71, range);
    // A value of 8 here gives a pass without scatter and 12 gives one with it, so the cases choose
    // an exact or a random aim through this byte.
    w8(p + 73, interval);
    const uint32_t q = record(7);
    w16(q + 0, static_cast<uint16_t>(x));
    w16(q + 36, static_cast<uint16_t>(y));
    w16(q + 56, 7);
    w16(q + 64, 0);
    w8(q + 119, 0x77);
    // The table holds byte offsets of 128 per record; D2 = 0 selects this first entry.
    w16(ram::kReceiverOffsets, 7 * 128);
    w16(ram::kPassSpeed, 20);
    return p;
}

TEST_F(Ball, PassToAStandingReceiver) {
    const uint32_t p = pass_to(0, 160, 0, 8);
    const GuestCallResult r = visit(kPass, 2, 1, GuestCall().d(2, 0));
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r16(ram::kPsgLevel), 740);
    EXPECT_EQ(r16(ram::kAimPointAcross + 2), 160);
    const Flight f = flight();
    EXPECT_EQ(f.vx, 0);
    EXPECT_EQ(f.vy, 10752);
    EXPECT_EQ(f.vup, 1920);
    EXPECT_EQ(f.loft, 60);
    EXPECT_EQ(f.height, 13);
    EXPECT_EQ(r16(ram::kBallState), 0xFFEF);
    EXPECT_EQ(r16(ram::kResultCode), 1);
    EXPECT_EQ(r16(ram::kPassReceiver), 7);
    EXPECT_EQ(r8(ram::kCreditedPlayer), 0x77);
    EXPECT_EQ(r8(record(7) + obj::kQueue), 19);
    EXPECT_EQ(r16(p + 124), 5);
    EXPECT_EQ(r16(ram::kTeamRecordSide1 + 58), 1);
}

// The distance along is first held at 456, which is 57 units of 8. The reach is 40 units, so the
// offset shrinks in proportion.
TEST_F(Ball, PassClampedAndShortened) {
    pass_to(0, 480, 0, 8);
    visit(kPass, 2, 1, GuestCall().d(2, 0));
    EXPECT_EQ(r16(ram::kAimPointAcross), 0);
    EXPECT_EQ(r16(ram::kAimPointAcross + 2), 320);  // 456 x 40 / 57
}

TEST_F(Ball, PassScatter) {
    // e = 40 - 0 and +73 = 12: spread 20, each component moved by -10..9.
    pass_to(0, 320, 0, 12);
    uint32_t seed = 0x0F0F0F0F;
    // The seed goes to RAM before the model draws, because draw_below advances the local copy. The
    // across draw has to come before the along draw to match the routine.
    w32(ram::kRandomSeed, seed);
    const int16_t sx = static_cast<int16_t>(draw_below(&seed, 20) - 10);
    const int16_t sy = static_cast<int16_t>(draw_below(&seed, 20) - 10);
    visit(kPass, 2, 1, GuestCall().d(2, 0));
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kAimPointAcross)), sx);
    EXPECT_EQ(static_cast<int16_t>(r16(ram::kAimPointAcross + 2)), 320 + sy);
}

// A receiver behind the ball has the along part of the offset raised to 0, while the across part
// stays 40.
TEST_F(Ball, PassNeverBehindTheBall) {
    pass_to(40, -100, 0, 8);
    visit(kPass, 2, 1, GuestCall().d(2, 0));
    EXPECT_EQ(r16(ram::kAimPointAcross + 2), 0);
    EXPECT_EQ(r16(ram::kAimPointAcross), 40);
}

// 40 + 216 = 256 is 0 in a byte, so no reach is left and 160 x 0 / 20 = 0. The stop that follows
// keeps the loft at 9.
TEST_F(Ball, PassRangeWraps) {
    // +71 = 216: R = 0, the offset shrinks to (0, 0) and the ball stops.
    pass_to(0, 160, 216, 8);
    w16(ram::kBallLoft, 9);
    visit(kPass, 2, 1, GuestCall().d(2, 0));
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAlong), 0);
    EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), 10);
    EXPECT_EQ(r16(ram::kBallLoft), 9);
}

TEST_F(Ball, PassIntoTheGround) {
    const uint32_t q = record(7);
    w8(q + 74, 21);
    w8(ram::kBallFlags, 0x10);
    w16(ram::kPassSpeed, 20);
    w16(ram::kAimPointAcross, 1234);
    // D2 = 0xFFFF means no receiver: the aim point and record 7 stay as they were and the credited
    // player becomes 0xFF, yet the team's count still rises.
    const GuestCallResult r = visit(kPass, 2, 1, GuestCall().d(2, 0xFFFF));
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r8(ram::kBallFlags), 0x04);
    EXPECT_EQ(r8(ram::kCreditedPlayer), 0xFF);
    const Flight f = flight();
    EXPECT_EQ(f.height, 16);
    // 0x1400 is 20 x 256, and the upward 0xE800 is -6144, so the ball heads down from height 16.
    EXPECT_EQ(f.vx, 0x1400);
    EXPECT_EQ(f.vy, 0x1400);
    EXPECT_EQ(f.vup, static_cast<int16_t>(0xE800));
    EXPECT_EQ(r16(ram::kResultCode), 1);
    EXPECT_EQ(r16(ram::kTeamRecordSide1 + 58), 1);
    EXPECT_EQ(r16(ram::kAimPointAcross), 1234);
    EXPECT_EQ(r8(q + 74), 21);
    EXPECT_EQ(r16(ram::kBallState), 0xFFEF);
}

}  // namespace
}  // namespace behaviours_test
