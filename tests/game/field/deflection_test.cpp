// The ball's flight interrupted: the bounce, the scatter of the horizontal
// velocities, the two deflections and the landing drift of a kick.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "tests/game/field/contact_fixture.h"

namespace field_test {
namespace {

using tvxq_test::GuestCall;

int16_t s16(uint32_t a) { return static_cast<int16_t>(r16(a)); }

class DeflectionTest : public ContactTest {
protected:
    tvxq_test::GuestCallResult run(uint32_t address, RecompRoutine routine) {
        return call(GuestCall().d(0, 0x10101010).d(1, 0x11111111).d(2, 0x22222222).a(0, 0xA0A0),
                    address, routine);
    }
    // The push ranges handed to the random value around zero.
    static std::vector<uint16_t> push_ranges() {
        std::vector<uint16_t> v;
        for (const Seen &s : calls())
            if (s.address == 0x01C090) v.push_back(s.d0);
        return v;
    }
};

TEST_F(DeflectionTest, TheBounceReversesAndHalvesTheFall) {
    struct Case {
        int16_t rise, after;
    };
    const Case kCases[] = {{-1000, 500}, {-1, 0}, {3, -2}, {-32768, -16384}, {0, 0}};
    for (const Case &c : kCases) {
        SetUp();
        w32(ram::kBallObject + obj::kHeight, 0xFFFF8000);
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(c.rise));
        auto r = run(0x01E6C4, func_01E6C4);
        EXPECT_EQ(r32(ram::kBallObject + obj::kHeight), 0x00008000u) << "the fraction stays";
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityUp), c.after) << c.rise;
        EXPECT_TRUE(r8(ram::kBallObject + obj::kFlagsA) & 0x10) << "bounced";
        EXPECT_EQ(push_ranges(), (std::vector<uint16_t>{1152, 1152})) << c.rise;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
    }
}

TEST_F(DeflectionTest, TheScatter) {
    struct Case {
        int16_t rise;
        int16_t vx, vy;
        uint16_t draw_x, draw_y;  // below 2k; the push is the draw minus k
        uint16_t k;
        int16_t vx_after, vy_after;
        uint16_t heading;
        size_t sounds;
    };
    const Case kCases[] = {
        // Below 1024, negative included: the range of 1024, no sound.
        {-500, 400, -3, 1152, 1152, 1152, 100, -1, 0, 0},
        {1023, 400, -3, 1152 + 5, 1152 - 6, 1152, 105, -7, 2, 0},
        // From 1024 on the range grows by 9/8 and each axis sounds.
        {1024, 0, 0, 1152, 1152, 1152, 0, 0, 0, 2},
        {2048, 0, 0, 0, 4607, 2304, -2304, 2303, 7, 2},
        // floor(9 x 32767 / 8) = 36862 keeps to a word.
        {32767, 0, 0, 36862, 36862, 36862, 0, 0, 0, 2},
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject + obj::kVelocityUp, static_cast<uint16_t>(c.rise));
        w16(ram::kBallObject + obj::kVelocityAcross, static_cast<uint16_t>(c.vx));
        w16(ram::kBallObject + obj::kVelocityAlong, static_cast<uint16_t>(c.vy));
        answers().draws = {c.draw_x, c.draw_y};
        run(0x01E6D0, func_01E6D0);
        EXPECT_EQ(push_ranges(), (std::vector<uint16_t>{c.k, c.k})) << c.rise;
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityAcross), c.vx_after) << c.rise;
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityAlong), c.vy_after) << c.rise;
        EXPECT_EQ(r16(ram::kBallObject + obj::kFacing), c.heading) << "from the second push";
        EXPECT_EQ(stand_ins().sounds, std::vector<uint16_t>(c.sounds, 50)) << c.rise;
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityUp), c.rise) << "the rise is only read";
    }
}

TEST_F(DeflectionTest, KnockedUpward) {
    w16(ram::kPsgLevel, 100);
    w16(ram::kAimPointAcross, 30);
    w16(ram::kBallObject + obj::kVelocityAcross, 80);
    // The rise, then two pushes of 0: floor(9 x 3071 / 8) = 3454.
    answers().draws = {2047, 3454, 3454};
    run(0x01E64E, func_01E64E);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityUp), 3071);
    EXPECT_EQ(push_ranges(), (std::vector<uint16_t>{3454, 3454}));
    EXPECT_EQ(stand_ins().sounds, (std::vector<uint16_t>{2, 47, 50, 50}));
    EXPECT_EQ(r16(ram::kPsgLevel), 300);
    EXPECT_EQ(r16(ram::kAimPointAcross), 20000);
    EXPECT_EQ(r8(ram::kDisplayMarker), 0xFF);
    EXPECT_EQ(r16(ram::kBallObject + obj::kVelocityAcross), 20) << "scattered";
    EXPECT_FALSE(r8(ram::kBallObject + obj::kFlagsA) & 0x04) << "still in the contacts";
}

TEST_F(DeflectionTest, KnockedAway) {
    struct Case {
        uint16_t draw;
        int16_t rise;  // after the deflection (a bounce for a falling one)
        bool down;
    };
    const Case kCases[] = {
        {7680, 0, false},  // exactly zero: not knocked down
        {10239, 2559, false},
        {7679, 0, true},  // -1: down, the bounce halves its reverse to 0
        {0, 3840, true},  // -7680 reversed and halved
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kBallObject + obj::kVelocityAcross, 400);
        w16(ram::kBallObject + obj::kVelocityAlong, 800);
        w16(ram::kBallObject + obj::kHeight, 12);
        answers().draws = {c.draw};
        run(0x01E682, func_01E682);
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityUp), c.rise) << c.draw;
        EXPECT_EQ(static_cast<bool>(r8(ram::kBallObject + obj::kFlagsA) & 0x04), c.down) << c.draw;
        EXPECT_EQ(r16(ram::kBallObject + obj::kHeight), c.down ? 0 : 12) << c.draw;
        EXPECT_EQ(stand_ins().sounds[0], 2);
        EXPECT_EQ(stand_ins().sounds[1], 48);
        // Knocked down, the horizontal velocities are cleared before the
        // scatter; pushes of 0 leave them so (the stand-in's default).
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityAcross), c.down ? 0 : 100) << c.draw;
        EXPECT_EQ(s16(ram::kBallObject + obj::kVelocityAlong), c.down ? 0 : 200) << c.draw;
    }
}

TEST_F(DeflectionTest, LandingDrift) {
    struct Case {
        uint16_t drift;
        uint8_t game_state;
        uint16_t flight;
        int16_t across, along;
    };
    // Direction vectors: 1 = (707, 707), 2 = (1000, 0), 5 = (-707, -707).
    const Case kCases[] = {
        {0xFFFF, 0, 100, 0, 0},   {1, 0, 0, 0, 0},
        {1, 0, 100, 21, 21},       // 9191 x 156 = 1433796, high word 21
        {5, 0, 100, -22, -22},     // rounded toward minus infinity
        {1, 0x40, 100, -22, -22},  // the reversed drift: direction 5
        {2, 0, 2048, 0, 0},        // 2048^2 / 64 = 65536: its low word is 0
        {2, 0, 1500, -6027, 0},    // a negative low word: the drift turns round
    };
    for (const Case &c : kCases) {
        SetUp();
        w16(ram::kWind, c.drift);
        w8(ram::kGameState, c.game_state);
        w16(ram::kFlightTime, c.flight);
        w16(ram::kAimPointAcross, 100);
        w16(ram::kAimPointAlong, 200);
        auto r = run(0x01E730, func_01E730);
        EXPECT_EQ(s16(ram::kAimPointAcross), 100 + c.across) << c.drift << " " << c.flight;
        EXPECT_EQ(s16(ram::kAimPointAlong), 200 + c.along) << c.drift << " " << c.flight;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        EXPECT_EQ(r.after.cpu.A[0], r.before.cpu.A[0]);
    }
}

}  // namespace
}  // namespace field_test
