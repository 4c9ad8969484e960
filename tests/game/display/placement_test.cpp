// The perspective view: ground projection, the lift of a height, the view's
// bounds, the reversed view, and one field object drawn with the ball's own
// size rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// Checks how field positions become sprite coordinates, and how an object is drawn from them.
// Placement fills the perspective table from depth(); ground() and lifted() then run the two
// projection routines, which also read the scrolls, view flags and overlay rows from RAM. They
// return x, y and size step in D0 to D2, and y = kOff means that the point is not in view.
// FieldObject adds an animation on top, so that the step chosen for an object can be read from its
// record.
constexpr uint16_t kOff = 20000;

// Row depth s for row distance d: d / 4, with a few rows set for the cases.
int16_t depth(int d) {
    // A depth s leads to y = 352 - s and size step s / 32: 128 gives 224 and step 4, 170 gives
    // step 5. A negative s gives a y beyond 352 and step 0.
    switch (d) {
        case 10: return -16;
        case 40: return 128;
        case 60: return 100;
        case 70: return 170;
        case 100: return 224;
        default: return static_cast<int16_t>(d / 4);
    }
}

class Placement : public DisplayTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // Rows lie on both sides of the table's base: row -32 is 64 bytes before it. The range
        // filled is the one that counts as in view.
        for (int d = -32; d <= 520; ++d)
            rom_.put16(rom::kPerspectiveTable + static_cast<uint32_t>(2 * d),
                       static_cast<uint16_t>(depth(d)));
        install_rom();
    }
    // The casts leave the upper register half clear, so -100 arrives as 0x0000FF9C and has to be
    // treated as a word.
    static GuestCallResult ground(int16_t across, int16_t along) {
        return GuestCall()
            .d(0, static_cast<uint16_t>(across))
            .d(1, static_cast<uint16_t>(along))
            .d(2, 0x5555)
            .d(3, 0x3333)
            .a(0, 0xA0)
            .run(0x022172, func_022172);
    }
    static GuestCallResult lifted(int16_t across, int16_t along, int16_t height) {
        return GuestCall()
            .d(0, static_cast<uint16_t>(across))
            .d(1, static_cast<uint16_t>(along))
            .d(2, static_cast<uint16_t>(height))
            .d(3, 0x3333)
            .run(0x02220E, func_02220E);
    }
};

struct ProjectCase {
    const char *name;
    int16_t across_scroll, along_scroll, rows;
    int16_t across, along, height;
    uint16_t x, y, step;  // y = 20000: not in view (x, step not compared)
};

TEST_F(Placement, ProjectsIntoTheViewOrReportsOffScreen) {
    // Row distance is along less its scroll. With no across scroll, depth 128 scales by 1 - 3 x
    // 128 / 1024 = 0.625, so 100 becomes 62 and x is 288 + 62 = 350. A height rises by twice its
    // scaled value: 16 gives 20, and 77 gives 96, up to y 128. Two overlay rows hide a lifted
    // point there, but not one on the ground.
    const std::vector<ProjectCase> cases = {
        {"a ground point", 0, 0, 0, 100, 40, 0, 350, 224, 4},
        {"the same point lifted", 0, 0, 0, 100, 40, 16, 350, 204, 4},
        {"a negative height", 0, 0, 0, 100, 40, -1, 0, kOff, 0},
        {"across scroll 60, position 80", 60, 0, 0, 80, 40, 0, 308, 224, 4},
        {"across scroll 60, position 80, far", 60, 0, 0, 80, 400, 0, 308, 252, 3},
        {"row distance 520", 0, 0, 0, 0, 520, 0, 288, 222, 4},
        {"row distance -32", 0, 100, 0, 0, 68, 0, 288, 360, 0},
        {"row distance 521", 0, 0, 0, 0, 521, 0, 0, kOff, 0},
        {"row distance -33", 0, 100, 0, 0, 67, 0, 0, kOff, 0},
        {"left bound", 0, 0, 0, -176, 0, 0, 112, 352, 0},
        {"past the left bound", 0, 0, 0, -177, 0, 0, 0, kOff, 0},
        {"right bound", 0, 0, 0, 176, 0, 0, 464, 352, 0},
        {"past the right bound", 0, 0, 0, 177, 0, 0, 0, kOff, 0},
        {"under a two-row overlay, on the ground", 0, 0, 2, 0, 100, 0, 288, 128, 7},
        {"lifted to the overlay's edge", 0, 0, 2, 0, 40, 77, 0, kOff, 0},
        {"lifted to the same line without overlay", 0, 0, 0, 0, 40, 77, 288, 128, 4},
        {"a negative depth", 0, 0, 0, 0, 10, 0, 288, 368, 0},
    };
    for (const ProjectCase &c : cases) {
        SCOPED_TRACE(c.name);
        tvxq_test::guest_reset();
        poke16(ram::kAcrossScroll, static_cast<uint16_t>(c.across_scroll));
        poke16(ram::kAlongScroll, static_cast<uint16_t>(c.along_scroll));
        poke16(ram::kOverlayRows, static_cast<uint16_t>(c.rows));
        const GuestCallResult r = lifted(c.across, c.along, c.height);
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, c.y);
        if (c.y != kOff) {
            EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, c.x);
            EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, c.step);
        }
        EXPECT_EQ(r.after.cpu.D[3], 0x3333u);
        EXPECT_TRUE(r.returned_to_slot());
        if (c.height == 0) {
            const GuestCallResult g = ground(c.across, c.along);
            EXPECT_EQ(g.after.cpu.D[1], r.after.cpu.D[1]) << "height 0 is the ground projection";
            EXPECT_EQ(g.after.cpu.A[0], 0xA0u);
        }
        // A negative height is reported through D1 alone; D0 and D2 still hold the caller's
        // values.
        if (c.height < 0) {
            EXPECT_EQ(r.after.cpu.D[0], r.before.cpu.D[0]);
            EXPECT_EQ(r.after.cpu.D[2], r.before.cpu.D[2]);
        }
    }
}

TEST_F(Placement, StepsAboveSevenAreLimitedInTheWholeRegister) {
    poke16(ram::kAlongScroll, 0);
    const GuestCallResult r = ground(0, 100);  // depth 224: step 7
    EXPECT_EQ(r.after.cpu.D[2], 7u);
}

TEST_F(Placement, TheReversedViewNegatesBothCoordinates) {
    // Along -40 less scroll -80 is row distance 40, hence y 224. Without the sign change the
    // second call would be at distance 120, y 322.
    poke16(ram::kAlongScroll, static_cast<uint16_t>(-80));
    const GuestCallResult plain = ground(-100, -40);
    poke8(ram::kViewFlags, 0x08);
    const GuestCallResult reversed = ground(100, 40);
    EXPECT_EQ(reversed.after.cpu.D[0], plain.after.cpu.D[0]);
    EXPECT_EQ(reversed.after.cpu.D[1], plain.after.cpu.D[1]);
    EXPECT_EQ(reversed.after.cpu.D[2], plain.after.cpu.D[2]);
    EXPECT_EQ(plain.after.cpu.D[1] & 0xFFFF, 224u);
}

// Objects drawn through the frame lookup: an animation whose frame words are
// all 0, so the size step given shows in +34 and nothing is written.
class FieldObject : public Placement {
protected:
    void SetUp() override {
        Placement::SetUp();
        // Equal offsets let the 16 size sets share one block and the 8 directions another: 0x34A +
        // 0x40 = 0x38A, then 0x38A + 0x40 = 0x3CA. Whatever step is chosen, the lookup therefore
        // ends at the same frame word.
        rom_.put16(0x00032A, 0x20);  // animation 0 at $00034A
        for (uint32_t c = 0; c < 16; ++c) rom_.put16(0x00034C + 2 * c, 0x40);  // R2 at $00038A
        rom_.put8(0x00038A + 0x40, 1);  // every direction: one frame 0
        for (uint32_t d = 0; d < 8; ++d) rom_.put16(0x00038A + 2 * d, 0x40);
        rom_.install();
        tvxq_test::guest_reset();
    }
    // The values put in +6 and +34 are markers: they are replaced when the frame is looked up and
    // stay when the object is skipped.
    static GuestCallResult object(uint32_t record, int16_t along, int16_t height) {
        poke16(record + 0, 0);
        poke16(record + 36, static_cast<uint16_t>(along));
        poke16(record + 40, static_cast<uint16_t>(height));
        poke16(record + 6, 0x1234);
        poke16(record + 34, 0x4321);
        return GuestCall()
            .d(0, 0xD0)
            .d(1, 0xD1)
            .d(2, 0xD2)
            .d(3, 0xD3)
            .d(6, 1)
            .a(3, 0xFF000000u | record)
            .a(5, ram::kUploadList)
            .a(6, ram::kSpriteTable)
            .run(0x022EFC, func_022EFC);
    }
};

struct BallCase {
    const char *name;
    uint32_t record;
    int16_t along, height;
    uint16_t step;  // +34 afterwards
};

TEST_F(FieldObject, TheBallHasItsOwnSizeSteps) {
    // The first two cases differ in the record alone, so its address is what makes it the ball. At
    // step 3 the ball has 10, less 1 for 8 of height, held between 0 and 11: 80 up gives 10 - 10 =
    // 0, and 88 up would give -1.
    const std::vector<BallCase> cases = {
        {"player at step 3", ram::kFieldObjects, 60, 0, 3},
        {"ball at step 3", ram::kBallObject, 60, 0, 10},
        {"ball at step 5 is limited to 11", ram::kBallObject, 70, 0, 11},
        {"ball 80 up at step 3", ram::kBallObject, 60, 80, 0},
        {"ball 88 up at step 3 is raised to 0", ram::kBallObject, 60, 88, 0},
    };
    for (const BallCase &c : cases) {
        SCOPED_TRACE(c.name);
        const GuestCallResult r = object(c.record, c.along, c.height);
        EXPECT_EQ(peek16(c.record + 34), c.step);
        EXPECT_EQ(peek16(c.record + 6), 0) << "the looked-up frame word";
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]);
        EXPECT_EQ(r.after.cpu.D[6], 1u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(FieldObject, ObjectsBelowTheGroundOrOutOfViewAreLeftAlone) {
    // At 60 the height of -1 rules the object out; 600 is past the last row distance, 520.
    for (int16_t along : {int16_t(60), int16_t(600)}) {
        SCOPED_TRACE(along);
        object(ram::kFieldObjects, along, along == 60 ? -1 : 0);
        EXPECT_EQ(peek16(ram::kFieldObjects + 6), 0x1234);
        EXPECT_EQ(peek16(ram::kFieldObjects + obj::kAnimationSet), 0x4321);
    }
}

}  // namespace
}  // namespace game_display
