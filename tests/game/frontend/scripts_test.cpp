// The screen-script engine: the due tests (16 bits, wrapping), one step per
// channel and call, end bytes that cost no step, idle and random mode, the
// three windows of a frame, and what a call gives back.
#include <gtest/gtest.h>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace frontend_test {
namespace {

// Runs the script engine as single guest calls against a small made-up ROM and checks what each
// call leaves in RAM, VRAM and the registers. The Scripts fixture fills the picture table, the
// frame sheet and the script lists with cell values that tell where a drawn cell came from. step()
// then sets the frame counter to 100 with both channels' timers and pointers, a test may override
// words on top, and run() gives back the machine before and after. The recorded calls to the text
// interpreter and the panel routine show what was drawn and in what order.
constexpr uint32_t kIdle = 0x023768, kRandomList = 0x02376A, kFrameLoop = 0x0237AB;
constexpr uint32_t kScripts = 0x030000;  // where the tests' own scripts start
constexpr uint16_t kTileBase1 = 0x0200, kTileBase2 = 0x0300;
// Rows are 64 words apart, so cell (6, 8) lies at $C000 + 2 * (64 * 8 + 6) = $C40C.
constexpr uint32_t kPlane = 0xC000;  // plane A, 64 cells a row

// First cell of picture n. Pictures lie $10 apart but hold 63 cells, so their ranges overlap: the
// top left cell tells which picture was drawn, a later cell only checks the size.
uint16_t picture_cell(int n) { return static_cast<uint16_t>(0x1000 + 0x10 * n); }

// random(6) as the library draws it from the seed.
uint16_t random6(uint32_t *seed) {
    *seed = *seed * 3141592621u + 1;
    // Bits 8 to 23 of the new seed, scaled to 0 to 5. A seed of 0 becomes 1, whose bits 8 to 23
    // are 0, so the draw is 0. The seed is changed in place, which lets a test compare it with the
    // one the guest leaves.
    return static_cast<uint16_t>((((*seed >> 8) & 0xFFFF) * 6) >> 16);
}

// Shared ROM and start state for the engine tests. The parameterised classes below inherit it, so
// a change to a script byte or a cell value here moves their expected numbers too.
class Scripts : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // The picture table holds one long per picture number. Each of the 17 entries gets its own
        // 7 by 9 picture, so a wrong table index shows up as a wrong first cell.
        for (int n = 0; n < 17; ++n) {
            const uint32_t r = 0x100000 + 0x200 * n;
            rom_.put32(0x02370A + 4 * n, r);
            put_picture(rom_, r, 7, 9, 0, picture_cell(n));
        }
        // Frame sheet: 21 x 42 cells, cell = $2000 + row * 21 + column.
        put_picture(rom_, 0x0CD9D8, 21, 42, 0, 0x2000);
        // Channel 1 at (0, 0); channel 2's windows at (0, 10), (7, 10), (14, 10).
        text_at(0x0235D4, 0, 0);
        text_at(0x023646, 0, 10);
        text_at(0x023678, 7, 10);
        text_at(0x0236AE, 14, 10);
        // idle_script runs on into the first random script.
        rom_.put_bytes(kIdle, {3, 4});
        // Six scripts, each closed by a byte with its top bit set. They start at offsets 0, 2, 4,
        // 7, 9 and 11, because the third has two pictures (7 and 8). ScriptEnds repeats these
        // offsets and first pictures, so the two must change together.
        rom_.put_bytes(kRandomList, {5, 0x80, 6, 0x81, 7, 8, 0x82, 9, 0x83, 10, 0x84, 11, 0x85});
        // Channel 2 goes back to this list at its end byte, so frame 1 is the first one drawn
        // after a restart.
        rom_.put_bytes(kFrameLoop, {1, 2, 0x80});
        // Tests enter this list at different offsets: 0 is a picture step, 1 an end byte for
        // channel 1, 2 the zero byte for channel 2, 3 frame 2, and 4 an end byte for channel 2.
        rom_.put_bytes(kScripts, {5, 0x80, 0x00, 2, 0x90});
        // Comes after the last ROM write, so that the run sees the finished tables.
        install();
    }
    // Writes a text that places a window at a column and row. The length word counts itself: 2
    // bytes plus the 6 behind it make 8.
    void text_at(uint32_t at, uint8_t column, uint8_t row) {
        rom_.put16(at, 8).put_bytes(at + 2, {0xFF, column, row, 0, 0, 0});
    }
    // A call at frame 100 with both channels' timers and pointers as given.
    static GuestCall step(uint16_t timer1, uint32_t pointer1, uint16_t timer2, uint32_t pointer2,
                          uint16_t mode = 0) {
        // Timers are compared with frame 100: a timer of 100 or a little less is due, 101 is not.
        // A test can chain further ram16 or ram32 calls on the result to replace a value set here,
        // as the wrap test does with the frame counter.
        return GuestCall()
            .ram16(ram::kFrameCounter, 100)
            .ram16(ram::kPlaneABase, kPlane)
            .ram16(ram::kPlaneAShift, 6)
            .ram16(ram::kPlaneHeight, 32)
            .ram16(ram::kScriptMode, mode)
            .ram16(ram::kScript1TileBase, kTileBase1)
            .ram32(ram::kScript1Pointer, pointer1)
            .ram16(ram::kScript1Timer, timer1)
            .ram16(ram::kScript2TileBase, kTileBase2)
            .ram32(ram::kScript2Pointer, pointer2)
            .ram16(ram::kScript2Timer, timer2)
            .ram16(ram::kCursorAttribute, 0x0123)
            .ram16(ram::kWind, 0x0007)
            .ram32(ram::kRandomSeed, 0x12345678);
    }
    // Reads from the snapshot taken after the call, with column and row counted from the plane's
    // top left corner.
    static uint16_t cell(const GuestCallResult &r, int column, int row) {
        return vram16(r.after.vram, kPlane + 2 * (64 * row + column));
    }
};

TEST_F(Scripts, NeitherDueDrawsOnlyThePanelSprites) {
    // $8064 is the far edge of the signed test: 100 - $8064 is $8000 in 16 bits, which is
    // negative, so the channel is not due. One frame further ahead the difference would be $7FFF
    // and the channel would step.
    GuestCall c = step(101, kScripts, 0x8064, kScripts);  // 1 and 32,768 frames ahead
    // A different value in each register, so that one left changed or swapped shows in the
    // comparison below.
    for (int i = 0; i < 8; ++i) c.d(i, 0x11110000u * (i + 1) + i);
    for (int i = 0; i < 7; ++i) c.a(i, 0x00FF1000u + 0x10 * i);
    GuestCallResult r = c.run(0x023570, func_023570);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(stand_ins().count(kTextInterpreter), 0) << "no inline text";
    ASSERT_EQ(stand_ins().count(0x014A42), 1);
    const Seen panel = stand_ins().at(0x014A42)[0];
    EXPECT_EQ(panel.cpu.D[0] & 0xFFFF, 0u);
    // Read from live memory after the run. step() set the word to 7, and the panel call must leave
    // that value behind.
    EXPECT_EQ(m68k_read16(ram::kWind), 0x0007) << "restored";
    tvxq_test::GuestDiffOptions o;
    o.compare_sr = false;
    o.register_mask = 0x7FFF;  // A7 still holds the call's slot
    // Places left out of the comparison, so that everything else in RAM must be unchanged. The
    // display flags are among them and get their own check at the end.
    o.ignore_ram = {{0xFFFE00, 0xFFFFFF},
                    {ram::kSpriteTable, ram::kSpriteTableWords + 1},
                    {ram::kUploadListEnd, ram::kUploadListEnd + 1},
                    {ram::kDisplayFlags, ram::kDisplayFlags + 1}};
    EXPECT_TRUE(tvxq_test::guest_diff(r.before, r.after, o).empty())
        << tvxq_test::guest_diff(r.before, r.after, o).text();
    EXPECT_NE(m68k_read8(ram::kDisplayFlags) & 0x02, 0) << "the sprite list is sent";
}

TEST_F(Scripts, PictureStepMovesTheTimerOnFromItsOwnValue) {
    // Channel 1 is ten frames late and still takes one step. Its new timer, 98, is again not past
    // frame 100, so the next call would step it once more and the channel catches up over several
    // calls. Channel 2 at 200 must stay as it is.
    GuestCallResult r = step(90, kScripts, 200, kScripts).run(0x023570, func_023570);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kScript1Timer), 98) << "90 + 8, not 100 + 8";
    EXPECT_EQ(rd32(r.after.ram, ram::kScript1Pointer), kScripts + 1);
    EXPECT_EQ(cell(r, 0, 0), picture_cell(5) + kTileBase1);
    // The last cell of the picture: row 8 of 7 cells plus column 6 is 62.
    EXPECT_EQ(cell(r, 6, 8), picture_cell(5) + 62 + kTileBase1) << "7 by 9 cells";
    EXPECT_EQ(rd16(r.after.ram, ram::kCursorAttribute), 0x0123) << "the attribute comes back";
    EXPECT_EQ(rd16(r.after.ram, ram::kScript2Timer), 200);
}

TEST_F(Scripts, WrappedFrameCounterStillSteps) {
    // The later ram16 calls replace what step() set. Frame 2 minus $FFFE is 4 in 16 bits, so
    // channel 1 is due and goes on to $FFFE + 8 = 6. Frame 2 minus 3 is -1, so channel 2 waits. A
    // plain unsigned comparison would get both the wrong way round.
    GuestCallResult r = step(0, kScripts, 0, kScripts)
                            .ram16(ram::kFrameCounter, 0x0002)
                            .ram16(ram::kScript1Timer, 0xFFFE)
                            .ram16(ram::kScript2Timer, 0x0003)
                            .run(0x023570, func_023570);
    EXPECT_EQ(rd16(r.after.ram, ram::kScript1Timer), 0x0006) << "due four frames after $FFFE";
    EXPECT_EQ(rd16(r.after.ram, ram::kScript2Timer), 0x0003) << "one frame ahead";
}

// The mode is tested as a whole word: random_c passes $8000, so looking at the low bit or low byte
// alone would take it for idle.
struct EndCase {
    const char *name;
    uint16_t mode;
    uint32_t seed;
};

class ScriptEnds : public Scripts, public ::testing::WithParamInterface<EndCase> {};

// An end byte draws one random number whatever the mode; random mode takes
// that script, idle mode idle_script; the first byte is drawn at once.
TEST_P(ScriptEnds, EndByteTakesTheNextScriptsFirstPicture) {
    const EndCase &c = GetParam();
    // The pointer starts on the end byte $80 and the timer equals the frame, so this also covers a
    // step due on equality.
    GuestCallResult r = step(100, kScripts + 1, 200, kScripts, c.mode)
                            .ram32(ram::kRandomSeed, c.seed)
                            .run(0x023570, func_023570);
    ASSERT_TRUE(r.returned_to_slot());
    // The seed is drawn once here whatever the mode, since the guest's seed must move on in idle
    // mode too, where the number goes unused.
    uint32_t seed = c.seed;
    const uint16_t k = random6(&seed);
    EXPECT_EQ(rd32(r.after.ram, ram::kRandomSeed), seed) << "one draw";
    static const uint32_t starts[6] = {0, 2, 4, 7, 9, 11};
    static const int firsts[6] = {5, 6, 7, 9, 10, 11};
    const uint32_t script = c.mode ? kRandomList + starts[k] : kIdle;
    const int picture = c.mode ? firsts[k] : 3;
    // The end byte and the first picture are handled in one call, so the pointer already stands
    // behind that picture and the timer has moved by one step, 100 + 8.
    EXPECT_EQ(rd32(r.after.ram, ram::kScript1Pointer), script + 1);
    EXPECT_EQ(cell(r, 0, 0), picture_cell(picture) + kTileBase1);
    EXPECT_EQ(rd16(r.after.ram, ram::kScript1Timer), 108);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptEnds,
                         ::testing::Values(EndCase{"idle", 0, 0x12345678},
                                           EndCase{"random_a", 1, 0x12345678},
                                           EndCase{"random_b", 1, 0x00000000},
                                           EndCase{"random_c", 0x8000, 0x7F00FF01},
                                           EndCase{"random_d", 1, 0xDEADBEEF}),
                         [](const auto &info) { return std::string(info.param.name); });

// One channel 2 step: where the pointer starts, the frame it must draw and where it must end up. A
// zero byte draws frame 0 and then parks on idle_script in idle mode, or moves on by one byte in
// random mode.
struct FrameCase {
    const char *name;
    uint32_t pointer;
    uint16_t mode;
    int frame;
    uint32_t pointer_after;
};

class FrameSteps : public Scripts, public ::testing::WithParamInterface<FrameCase> {};

// The sheet is 42 rows high, three frames of 14 rows, so frame n starts at row 14 * n. The corners
// of the windows are compared with the sheet, which catches a wrong source row, width or height.
TEST_P(FrameSteps, FrameIsDrawnInThreeWindows) {
    const FrameCase &c = GetParam();
    // Channel 1 is held back at 200, so the cells and the three text calls counted below belong to
    // channel 2.
    GuestCallResult r = step(200, kScripts, 85, c.pointer, c.mode).run(0x023570, func_023570);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(rd16(r.after.ram, ram::kScript2Timer), 100) << "85 + 15";
    EXPECT_EQ(rd32(r.after.ram, ram::kScript2Pointer), c.pointer_after);
    auto sheet = [&](int column, int row) {
        return static_cast<uint16_t>(0x2000 + 21 * row + column + kTileBase2);
    };
    const int top = 14 * c.frame;
    EXPECT_EQ(cell(r, 0, 10), sheet(0, top));
    EXPECT_EQ(cell(r, 6, 23), sheet(6, top + 13)) << "window 1: 7 by 14";
    EXPECT_EQ(cell(r, 7, 10), sheet(7, top + 5));
    EXPECT_EQ(cell(r, 13, 18), sheet(13, top + 13)) << "window 2: 7 by 9 from row 5";
    // Window 2 covers screen rows 10 to 18, so row 19 must keep the zero it had before.
    EXPECT_EQ(cell(r, 7, 19), 0) << "window 2 ends after 9 rows";
    EXPECT_EQ(cell(r, 14, 10), sheet(14, top));
    EXPECT_EQ(cell(r, 20, 23), sheet(20, top + 13)) << "window 3";
    EXPECT_EQ(stand_ins().count(kTextInterpreter), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSteps,
    ::testing::Values(FrameCase{"frame_2", kScripts + 3, 1, 2, kScripts + 4},
                      FrameCase{"zero_idle", kScripts + 2, 0, 0, kIdle},
                      FrameCase{"zero_random", kScripts + 2, 1, 0, kScripts + 3},
                      FrameCase{"end_restarts_loop", kScripts + 4, 0, 1, kFrameLoop + 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Scripts, BothDueStepChannelOneFirst) {
    GuestCallResult r = step(100, kScripts, 100, kScripts + 3).run(0x023570, func_023570);
    // One text call for channel 1's picture and three for channel 2's windows.
    ASSERT_EQ(stand_ins().count(kTextInterpreter), 4);
    EXPECT_EQ(stand_ins().calls.front().address, kTextInterpreter);
    EXPECT_EQ(stand_ins().calls.front().cpu.D[4] & 0xFFFF, kTileBase1) << "channel 1's text first";
    EXPECT_EQ(stand_ins().calls.back().address, 0x014A42u) << "the panel sprites last";
    EXPECT_EQ(cell(r, 0, 0), picture_cell(5) + kTileBase1);
}

TEST_F(Scripts, TimerStartReturnsTheNewTimer) {
    GuestCallResult r =
        GuestCall().ram16(ram::kFrameCounter, 0xFFF0).d(0, 0xABCD001E).run(0x0239BC, func_0239BC);
    EXPECT_EQ(r.after.cpu.D[0], 0xABCD000Eu);
    EXPECT_EQ(rd16(r.after.ram, ram::kScript1Timer), 0x000E);
    EXPECT_EQ(rd16(r.after.ram, ram::kScript2Timer), 0x000E);
}

TEST_F(Scripts, ParkingLeavesTimersAndTileBases) {
    // Starts in random mode with both pointers on a test script, so the checks on mode and
    // pointers fail if the routine leaves either alone. The timers 7 and 9 differ to show a
    // mix-up.
    GuestCallResult r = step(7, kScripts, 9, kScripts, 1).run(0x02374E, func_02374E);
    EXPECT_EQ(rd16(r.after.ram, ram::kScriptMode), 0);
    EXPECT_EQ(rd32(r.after.ram, ram::kScript1Pointer), kIdle);
    EXPECT_EQ(rd32(r.after.ram, ram::kScript2Pointer), kIdle);
    EXPECT_EQ(rd16(r.after.ram, ram::kScript1Timer), 7);
    EXPECT_EQ(rd16(r.after.ram, ram::kScript2Timer), 9);
    EXPECT_EQ(rd16(r.after.ram, ram::kScript1TileBase), kTileBase1);
}

}  // namespace
}  // namespace frontend_test
