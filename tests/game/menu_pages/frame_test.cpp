// The frame helpers: the single-input filter, the frame wait, the read of
// the recorded pad and the exit that keeps a list menu open.
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "tests/game/menu_pages/menus_fixture.h"

namespace game_menus {
namespace {

// Guest addresses of the four routines under test. Each is entered directly by GuestCall, or by
// run_through_frames when the routine has to last over a frame.
constexpr uint32_t kFilter = 0x015A9C, kExit = 0x017142, kPadRead = 0x017148, kWait = 0x01715A;

using FrameHelpers = MenusTest;

// The rule the cases pin: D1 passes through whole when at most one of its low eight bits is set,
// and otherwise the full long is cleared. Bits above the low eight neither count nor save the
// value: 0x0000FF01 has one low bit and stays, while 0xFFFF00C0 has two and becomes 0.
TEST_F(FrameHelpers, FilterKeepsOneBitAmongTheLowEight) {
    struct Case {
        uint32_t d1, expected;
    };
    const std::vector<Case> cases = {
        {0x00000000, 0x00000000}, {0x00000001, 0x00000001}, {0x00000002, 0x00000002},
        {0x00000010, 0x00000010}, {0x00000040, 0x00000040}, {0x00000080, 0x00000080},
        {0x00000003, 0x00000000}, {0x00000081, 0x00000000}, {0x000000FF, 0x00000000},
        {0x00000100, 0x00000100}, {0x0000FF01, 0x0000FF01}, {0xFFFF00C0, 0x00000000},
        {0xFFFFFF00, 0xFFFFFF00}, {0x00000028, 0x00000000},
    };
    for (const Case &c : cases) {
        // Each case starts from a reset guest, so no case can lean on memory or recorded calls of
        // the one before.
        install_rom();
        const GuestCallResult r =
            GuestCall().d(0, 0x11112222).d(1, c.d1).d(2, 0x33334444).run(kFilter);
        ASSERT_TRUE(r.returned_to_slot()) << std::hex << c.d1;
        EXPECT_EQ(r.after.cpu.D[1], c.expected) << std::hex << c.d1;
        EXPECT_EQ(r.after.cpu.D[0], 0x11112222u) << std::hex << c.d1;
        EXPECT_EQ(r.after.cpu.D[2], 0x33334444u) << std::hex << c.d1;
        // Nothing else changes but D1 and the flags.
        EXPECT_TRUE(changes_besides_stack(r, 1u << 1).empty())
            << std::hex << c.d1 << "\n"
            << changes_besides_stack(r, 1u << 1).text();
    }
}

// Z is bit 2 of the status register, so 0x271F becomes 0x271B and 0x2704 becomes 0x2700. The last
// two cases enter with Z already clear and must come back unchanged, X, V and C included.
TEST_F(FrameHelpers, ExitClearsZAlone) {
    struct Case {
        uint16_t sr, expected;
    };
    const std::vector<Case> cases = {
        {0x271F, 0x271B}, {0x2704, 0x2700}, {0x2700, 0x2700}, {0x2013, 0x2013}};
    for (const Case &c : cases) {
        install_rom();
        const GuestCallResult r = GuestCall().sr(c.sr).run(kExit);
        ASSERT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.SR, c.expected) << std::hex << c.sr;
    }
}

TEST_F(FrameHelpers, PadReadTakesTheRecordedPadAndKeepsD4) {
    for (uint16_t pad = 0; pad < 4; ++pad) {
        install_rom();
        const GuestCallResult r =
            GuestCall().ram16(ram::kMenuPad, pad).d(4, 0x12345678).a(0, 0x00FF1234).run(kPadRead);
        ASSERT_TRUE(r.returned_to_slot());
        // Comparing the whole list also proves that the pad was read exactly once.
        EXPECT_EQ(pads_read(), std::vector<uint16_t>{pad});
        EXPECT_EQ(r.after.cpu.D[4], 0x12345678u);
        // The three answers must reach the caller untouched; the pad number is merged into the
        // first, which ties the answer to the pad asked for.
        EXPECT_EQ(r.after.cpu.D[1], kPadAnswer1 | pad);
        EXPECT_EQ(r.after.cpu.D[2], kPadAnswer2);
        EXPECT_EQ(r.after.cpu.D[3], kPadAnswer3);
        EXPECT_EQ(r.after.cpu.A[0], 0x00FF1234u);
    }
}

// The wait returns at once when the counter has moved since the copy was
// taken, however far (the wrap included), and takes the counter into the copy.
TEST_F(FrameHelpers, WaitTakesAFrameCountedSinceTheCopy) {
    struct Case {
        uint16_t copy, counter;
    };
    // Only inequality may count. An unsigned "greater than" would miss 0xFFFF to 0x0000, and a
    // signed one would miss 0x0000 to 0xFFFF.
    const std::vector<Case> cases = {
        {0x1234, 0x1235}, {0x1234, 0x1237}, {0xFFFF, 0x0000}, {0x0000, 0xFFFF}};
    for (const Case &c : cases) {
        install_rom();
        const GuestCallResult r = GuestCall()
                                      .ram16(ram::kFrameCounterCopy, c.copy)
                                      .ram16(ram::kFrameCounter, c.counter)
                                      .d(0, 0xCAFEF00D)
                                      .run(kWait);
        ASSERT_TRUE(r.returned_to_slot()) << std::hex << c.copy;
        EXPECT_EQ(peek16(ram::kFrameCounterCopy), c.counter) << std::hex << c.copy;
        EXPECT_EQ(peek16(ram::kFrameCounter), c.counter) << std::hex << c.copy;
        EXPECT_EQ(r.after.cpu.D[0], 0xCAFEF00Du) << std::hex << c.copy;
    }
}

// Runs on the game fiber just before the call. D0 goes into g_cpu because run_entry copies the
// registers from there into the call.
void same_frame() {
    m68k_write16(ram::kFrameCounterCopy, 0x1234);
    m68k_write16(ram::kFrameCounter, 0x1234);
    g_cpu.D[0] = 0xCAFEF00D;
}
void last_before_wrap() {
    m68k_write16(ram::kFrameCounterCopy, 0xFFFF);
    m68k_write16(ram::kFrameCounter, 0xFFFF);
}

// With nothing counted since the copy the wait lasts until the vertical
// blank has run once, the counter's wrap included.
TEST_F(FrameHelpers, WaitLastsUntilTheNextVerticalBlank) {
    // The limit of 5 frames turns a wait that never ends into a failed check on returned.
    const FrameRun r = run_through_frames(kWait, same_frame, 5);
    ASSERT_TRUE(r.returned);
    // This only bounds the frame total; the counter going from 0x1234 to 0x1235 is what shows that
    // one vertical blank ran.
    EXPECT_LE(r.frames, 1);
    EXPECT_EQ(peek16(ram::kFrameCounter), 0x1235);
    EXPECT_EQ(peek16(ram::kFrameCounterCopy), 0x1235);
    EXPECT_EQ(r.cpu.D[0], 0xCAFEF00Du);
    EXPECT_EQ(r.stack_moved, 0u);

    // The first run left its counter, copy and calls behind, so the guest is reset before the
    // second.
    install_rom();
    const FrameRun wrap = run_through_frames(kWait, last_before_wrap, 5);
    ASSERT_TRUE(wrap.returned);
    EXPECT_LE(wrap.frames, 1);
    EXPECT_EQ(peek16(ram::kFrameCounter), 0x0000);
    EXPECT_EQ(peek16(ram::kFrameCounterCopy), 0x0000);
}

}  // namespace
}  // namespace game_menus
