// The camera step from chosen positions: the along-field window 28..30
// ahead, the across-field window of 2, the limits on the side of the move,
// the reversed view and the gates of the per-frame entry.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/menu_pages/menus_fixture.h"

namespace game_menus {
namespace {

constexpr uint32_t kEntry = 0x0176E0, kStep = 0x0176F6;
// The step takes its object from A3, so running it on an object other than the ball shows that it
// does not fall back on the ball. Objects lie 128 bytes apart.
constexpr uint32_t kOther = ram::kFieldObjects + 4 * 128;  // object 4

// Brings signed positions to the unsigned word form that peek16 returns: -128 becomes 0xFF80.
// Without it, negative expectations would not compare equal.
uint16_t w(int v) { return static_cast<uint16_t>(v); }

// One step from a start camera and an object position. An object less than 28 ahead puts the
// camera at along - 28, one more than 30 ahead at along - 30: from 0, an object at 100 gives 70,
// and from 400 an object at -100 gives -128.
struct Case {
    const char *name;
    int along_camera, across_camera, along, across;
    // In the reversed view the expected results follow from across negated and along taken as
    // -along - 40: an object at 100, 20 counts as -140, -20, so the camera goes to -168, -18.
    bool reversed;
    // The results after the limits, -496..400 along and -240..240 across: 500 - 30 = 470 is cut to
    // 400, and 300 - 2 = 298 to 240.
    int along_after, across_after;
};

// In the wrapping row 30000 - (-30000) = 60000 reads as -5536, so the camera moves down, to 30000
// - 28 = 29972, and the upper limit does not apply. The per-frame test picks a row by index, so a
// row inserted before "both move" shifts that choice.
const std::vector<Case> &cases() {
    static const std::vector<Case> c = {
        {"window 29", 0, 0, 29, 0, false, 0, 0},
        {"window 28", 0, 0, 28, 0, false, 0, 0},
        {"window 30", 0, 0, 30, 0, false, 0, 0},
        {"behind by one", 0, 0, 27, 0, false, -1, 0},
        {"ahead by one", 0, 0, 31, 0, false, 1, 0},
        {"upper limit", 350, 0, 500, 0, false, 400, 0},
        {"lower limit", -400, 0, -600, 0, false, -496, 0},
        {"just at the upper limit", 0, 0, 430, 0, false, 400, 0},
        {"just at the lower limit", 0, 0, -468, 0, false, -496, 0},
        {"far behind", 400, 0, -100, 0, false, -128, 0},
        {"across 12", 0, 10, 29, 12, false, 0, 10},
        {"across 8", 0, 10, 29, 8, false, 0, 10},
        {"across 13", 0, 10, 29, 13, false, 0, 11},
        {"across 7", 0, 10, 29, 7, false, 0, 9},
        {"across 300", 0, 10, 29, 300, false, 0, 240},
        {"across -300", 0, 10, 29, -300, false, 0, -240},
        {"across 242", 0, 0, 29, 242, false, 0, 240},
        {"across -242", 0, 0, 29, -242, false, 0, -240},
        {"both move", 0, 0, 100, 20, false, 70, 18},
        {"reversed view", 0, 0, 100, 20, true, -168, -18},
        {"reversed at the goal line", 0, 0, -400, -100, true, 330, 98},
        // Outside its limits the camera is only pulled back on the side of
        // the move: a camera above 400 moved down stays where the move puts it.
        {"above the limit, move down", 600, 0, 100, 0, false, 72, 0},
        {"below the limit, no move", -600, 0, -571, 0, false, -600, 0},
        // 16-bit arithmetic: the difference wraps.
        {"wrapping difference", -30000, 0, 30000, 0, false, 29972, 0},
    };
    return c;
}

// Across is the object's first word and along the word 36 bytes in. The view flags are either bit
// 3 alone or every bit but that one, so a step that tested a different bit would fail.
GuestCall positioned(const Case &c, uint32_t object) {
    GuestCall call;
    call.ram16(ram::kAlongScroll, w(c.along_camera))
        .ram16(ram::kAcrossScroll, w(c.across_camera))
        .ram16(object, w(c.across))
        .ram16(object + 36, w(c.along))
        .ram8(ram::kViewFlags, c.reversed ? 0x08 : 0xF7);
    return call;
}

using Camera = MenusTest;

TEST_F(Camera, StepFromChosenPositions) {
    for (const Case &c : cases()) {
        install_rom();
        const GuestCallResult r = positioned(c, kOther)
                                      .a(3, kOther)
                                      .d(0, 0xAAAA0000)
                                      .d(1, 0xBBBB1111)
                                      .d(2, 0xCCCC0000)
                                      .d(3, 0xDDDD0000)
                                      .run(kStep);
        ASSERT_TRUE(r.returned_to_slot()) << c.name;
        EXPECT_EQ(peek16(ram::kAlongScroll), w(c.along_after)) << c.name;
        EXPECT_EQ(peek16(ram::kAcrossScroll), w(c.across_after)) << c.name;
        // The step stores the object's position as it was read, before any reversal: the reversed
        // row with 100, 20 still expects 100 and 20 here.
        EXPECT_EQ(peek16(ram::kCameraObjectAcross), w(c.across)) << c.name;
        EXPECT_EQ(peek16(ram::kCameraObjectAlong), w(c.along)) << c.name;
        EXPECT_EQ(r.after.cpu.A[3] & 0xFFFFFF, kOther) << c.name;
        // Only the low words of D0-D3 are touched, D1 only by an across move.
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(r.after.cpu.D[n] >> 16, r.before.cpu.D[n] >> 16) << c.name << " D" << n;
        // An across value that stays put must leave all of D1 alone; after a change, its low word
        // holds the new across value.
        if (c.across_after == c.across_camera) {
            EXPECT_EQ(r.after.cpu.D[1], 0xBBBB1111u) << c.name;
        } else {
            EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, uint32_t{w(c.across_after)}) << c.name;
        }
    }
}

TEST_F(Camera, PerFrameEntryStepsOnTheBallUnlessHeld) {
    struct Gate {
        uint16_t timer;
        uint8_t state;
        bool steps;
    };
    // Any non-zero timer holds the camera, as does bit 3 of the state. 0xF7 has every other bit
    // set and still steps.
    const std::vector<Gate> gates = {{0, 0x00, true},
                                     {0, 0xF7, true},
                                     {1, 0x00, false},
                                     {0xFFFF, 0x00, false},
                                     {0, 0x08, false}};
    const Case &c = cases()[18];  // both move
    for (const Gate &g : gates) {
        install_rom();
        // A3 starts away from the ball, so finding the ball's address there afterwards shows that
        // the entry loaded it.
        const GuestCallResult r = positioned(c, ram::kBallObject)
                                      .ram16(ram::kPlayTimer, g.timer)
                                      .ram8(ram::kGameState, g.state)
                                      .a(3, 0x00FF0000)
                                      .run(kEntry);
        ASSERT_TRUE(r.returned_to_slot());
        if (g.steps) {
            EXPECT_EQ(peek16(ram::kAlongScroll), w(c.along_after));
            EXPECT_EQ(peek16(ram::kAcrossScroll), w(c.across_after));
            EXPECT_EQ(r.after.cpu.A[3] & 0xFFFFFF, ram::kBallObject);
            EXPECT_TRUE(stand_in_calls().empty());
            continue;
        }
        // A held frame calls the routine at 0x01B672 once and leaves everything but the stack
        // unchanged.
        EXPECT_EQ(stand_in_calls(), std::vector<uint32_t>{0x01B672});
        EXPECT_TRUE(changes_besides_stack(r).empty()) << changes_besides_stack(r).text();
    }
}

}  // namespace
}  // namespace game_menus
