// A scripted kick-off through the handlers, frame by frame as the frame
// loop calls them (the behaviour number of each player's current slot
// through behaviour_handler_table): the kicker's run-up and kick, the
// kicking side's coverage and the receiving side's returner taking up
// their behaviours and steering from the next frame on. The movement gate
// stands in for the field-play code by moving a record one step in the
// direction it is given.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/behaviours/behaviours_fixture.h"

#include "game/rom_map.h"
#include "runtime/dispatch/recomp_contract.h"

namespace behaviours_test {
namespace {

constexpr uint8_t kKickOff = 16, kCoverage = 10, kReturner = 19, kStand = 21;
constexpr int kKicker = 11;
constexpr int16_t kSpot = 200;

// The gate: one step of the direction code in D0 for the record at A3.
void gate() {
    static const int8_t kStep[8][2] = {{2, 0},  {1, 1},   {0, 2},  {-1, 1},
                                       {-2, 0}, {-1, -1}, {0, -2}, {1, -1}};
    const uint32_t a3 = g_cpu.A[3] & 0xFFFFFF;
    const unsigned d = g_cpu.D[0] & 0xF;
    stand_ins().note(0x02154C).cpu.A[3] = a3;  // the record's 24-bit address
    if (d < 8) {
        w16(a3 + 0, static_cast<uint16_t>(r16(a3 + 0) + kStep[d][0]));
        w16(a3 + 36, static_cast<uint16_t>(r16(a3 + 36) + kStep[d][1]));
    }
    recomp_rts();
}

class KickOff : public BehaviourTest {
protected:
    void SetUp() override {
        BehaviourTest::SetUp();
        for (uint32_t n = 0; n < 35; ++n) rom_.put32(rom::kBehaviourHandlerTable + 4 * n, 0x01B672);
        rom_.put32(rom::kBehaviourHandlerTable + 4 * kKickOff, 0x01F160);
        rom_.put32(rom::kBehaviourHandlerTable + 4 * kCoverage, 0x0206EA);  // chase the ball
        rom_.put32(rom::kBehaviourHandlerTable + 4 * kReturner,
                   0x01EDCE);  // run to where it comes down
        // Direction codes that agree with the gate's steps.
        const uint8_t codes[16] = {0, 0, 0, 0, 2, 2, 6, 6, 0, 4, 0, 4, 1, 3, 7, 5};
        for (uint32_t i = 0; i < 16; ++i) rom_.put8(rom::kDirectionCodeTable + i, codes[i]);
        install();
        table_.add(0x02154C, gate);
        table_.install();
        // The receiving side (records 0-10, in possession) deep in its
        // half, the kicking side (11-21) behind the spot, the kicker 50
        // behind it, all in behaviour 21 but the kicker.
        for (int i = 0; i < 22; ++i) {
            const uint32_t p = record(i);
            w16(p + 0, static_cast<uint16_t>(-200 + 40 * (i % 11)));
            w16(p + 36, static_cast<uint16_t>(i < 11 ? -250 - 5 * i : kSpot + 10 + i));
            w16(p + 56, static_cast<uint16_t>(i));
            w8(p + 73, 6);
            w8(p + 74, kStand);
            if (i > kKicker) w8(p + 66, 0x20);  // the coverage
        }
        const uint32_t k = record(kKicker);
        w16(k + 0, 0);
        w16(k + 36, kSpot + 50);
        w8(k + 74, kKickOff);
        w8(k + 78, kStand);
        w8(k + 66, 0x02);
        w8(k + 69, 1);
        w16(ram::kBallSpot, kSpot);
        w16(ram::kBallObject + obj::kAcross, 0);
        w16(ram::kBallObject + obj::kAlong, kSpot);
        w16(ram::kBallState, 0xFFFF);
        w16(ram::kAimPointAcross, 20000);
        w32(ram::kRandomSeed, 0x2718281);
        w8(ram::kDriftDirection, 0xFF);  // no drift
    }
    // One frame of the 22 handlers.
    void frame() {
        for (int i = 0; i < 22; ++i) {
            const uint32_t p = record(i);
            const uint8_t behaviour = r8(p + 74 + r16(p + 64));
            const uint32_t handler = m68k_read32(rom::kBehaviourHandlerTable + 4u * behaviour);
            w16(ram::kMotionAnimation, 0);
            const GuestCallResult r =
                visit(handler, i, 1, GuestCall().d(1, 4u * behaviour).a(0, handler));
            ASSERT_TRUE(r.returned_to_slot()) << "player " << i;
        }
    }
    size_t steered(int i) const {
        size_t n = 0;
        for (const Seen &s : seen()) n += s.address == 0x02154C && s.a3 == record(i);
        return n;
    }
};

TEST_F(KickOff, RunUpKickCoverageAndReturner) {
    const uint32_t k = record(kKicker);
    // The run-up: 48 back to the mark at 202, one step a frame, the meter
    // following the distance still to go.
    frame();
    EXPECT_EQ(r16(k + 106), kSpot + 2);
    EXPECT_EQ(r16(ram::kKickPower), 4);
    EXPECT_EQ(r16(k + 36), kSpot + 49);
    int frames = 1;
    while (r16(ram::kBallState) == 0xFFFF && frames < 100) {
        if (r16(k + 36) == kSpot + 10) {
            EXPECT_EQ(r16(ram::kKickPower), 24);
        }
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 50) << "the kick comes the frame after the mark is passed";
    // The kick: the ball off toward the receiving side, the result of a
    // kick-off, the kicker on to his next slot.
    EXPECT_EQ(r16(ram::kBallState), 0xFFEB);
    EXPECT_EQ(r16(ram::kBallObject + obj::kAlong), kSpot - 8);
    EXPECT_LT(static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityAlong)), 0);
    EXPECT_GT(static_cast<int16_t>(r16(ram::kBallObject + obj::kVelocityUp)), 0);
    // 321 to 480 toward the receiving side from the ball at 192.
    const int16_t aim = static_cast<int16_t>(r16(ram::kAimPointAcross + 2));
    EXPECT_LE(aim, kSpot - 8 - 321);
    EXPECT_GE(aim, kSpot - 8 - 480);
    EXPECT_EQ(r16(ram::kResultCode), 2);
    EXPECT_EQ(r16(ram::kPlayCategory), 12);
    EXPECT_EQ(r8(ram::kPlayFlags) & 0x03, 0x03);
    EXPECT_EQ(r16(k + 64), 4);
    EXPECT_EQ(r8(k + 74 + 4), kStand);
    size_t sounds = 0;
    for (const Seen &s : seen()) sounds += s.address == 0x01C128;
    EXPECT_EQ(sounds, 1u);
    for (uint32_t a : seen_addresses()) EXPECT_NE(a, 0x01A718u) << "onside";
    // The coverage (visited after the kicker, so already started in the
    // kick's frame) and one returner of the receiving side.
    for (int i = kKicker + 1; i < 22; ++i)
        EXPECT_EQ(r8(record(i) + obj::kQueue + r16(record(i) + obj::kSlotOffset)), kCoverage) << i;
    int returner = -1;
    for (int i = 0; i < 11; ++i)
        if (r8(record(i) + obj::kQueue + r16(record(i) + obj::kSlotOffset)) == kReturner) {
            EXPECT_EQ(returner, -1) << "one returner";
            returner = i;
        }
    ASSERT_GE(returner, 0);
    // From the next frame on they steer: the coverage at the ball, the
    // returner to the aim point.
    stand_ins().clear();
    const auto to_aim = [&] {
        const int dx = static_cast<int16_t>(r16(ram::kAimPointAcross)) -
                       static_cast<int16_t>(r16(record(returner) + obj::kAcross));
        const int dy = aim - static_cast<int16_t>(r16(record(returner) + obj::kAlong));
        return dx * dx + dy * dy;
    };
    const int before = to_aim();
    for (int f = 0; f < 12; ++f) frame();
    for (int i = kKicker + 1; i < 22; ++i) EXPECT_GE(steered(i), 1u) << i;
    EXPECT_GE(steered(returner), 1u);
    EXPECT_LT(to_aim(), before) << "the returner closes on the aim point";
    for (int i = 0; i < 11; ++i)
        if (i != returner) {
            EXPECT_EQ(steered(i), 0u) << i;
        }
    EXPECT_EQ(steered(kKicker), 0u);
}

TEST_F(KickOff, TheSameSeedGivesTheSameKickOff) {
    for (int f = 0; f < 60; ++f) frame();
    const std::vector<uint8_t> first(g_ram, g_ram + 0x10000);
    SetUp();
    for (int f = 0; f < 60; ++f) frame();
    const std::vector<uint8_t> second(g_ram, g_ram + 0x10000);
    EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace behaviours_test
