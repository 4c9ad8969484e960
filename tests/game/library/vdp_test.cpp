// VDP access: the write command, the cursor cell, the set-up from its inline
// block, the VRAM clear and the rectangle fill.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/schedule/guest_time.h"
#include "tests/game/library/video_fixture.h"

namespace game_video {
namespace {

// The set-up takes its parameters from the words at its return address, so the block tests put
// their words at the address that GuestCall leaves as the return address.
constexpr uint32_t kBlock = tvxq_test::kGuestSentinel;  // the block sits where the call returns

class Vdp : public VideoTest {};

// VDP address and code of the last command (code 1 = VRAM write).
uint16_t vdp_addr() { return g_machine.vdp.addr; }

// The low 14 address bits go into the upper word beside the write code 0x4000, and the top two
// bits move to the bottom of the lower word. For 0xB000 that is 0x3000 | 0x4000 = 0x7000 above and
// 0xB000 >> 14 = 2 below, giving 0x70000002. The 0x00012345 case shows that the upper half of D0
// is dropped: 0x2345 | 0x4000 = 0x6345.
TEST_F(Vdp, WriteCommandOfAnAddress) {
    struct {
        uint32_t d0, command;
    } cases[] = {{0x0000, 0x40000000},     {0xB000, 0x70000002}, {0xC000, 0x40000003},
                 {0x00012345, 0x63450000}, {0xE000, 0x60000003}, {0xFC00, 0x7C000003}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.d0);
        install_rom();
        GuestCallResult r = GuestCall()
                                .d(0, c.d0)
                                .d(1, 0x1111)
                                .sr(0x2700 | kSrN | kSrZ | kSrV | kSrC)
                                .run(0x01CAD8, func_01CAD8);
        EXPECT_EQ(r.after.cpu.D[0], c.command);
        EXPECT_EQ(r.after.cpu.A[0], 0xC00000u);
        EXPECT_EQ(r.after.cpu.D[1], 0x1111u);
        // All four flags are set on entry, so a zero here proves that the routine cleared them.
        // The mask leaves out X, which is bit 4.
        EXPECT_EQ(r.after.cpu.SR & 0x0F, 0) << "N, Z, V, C clear";
        EXPECT_EQ(vdp_addr(), c.d0 & 0xFFFF);
        EXPECT_EQ(g_machine.vdp.code & 0x3F, 1) << "VRAM write";
        // Seven instructions and RTS: 12 + 12 + 10 + 8 + 4 + 8 + 16 + 16.
        EXPECT_EQ(g_native_insn_count, 8u);
        EXPECT_EQ(g_cycle_accumulator, 86u);
    }
}

// The cell address is base + 2 * (column + (row << shift)), cut to 16 bits, with selector 0, 4 or
// 8 choosing plane A, plane B or the window. Selector 4, column 1, row 5 gives 2 * (1 + 320) =
// 0x282, hence 0xE282. Column 0xFFFF acts as -1 and lands on 0xBFFE, one cell before the base.
TEST_F(Vdp, CursorCellOfEachPlane) {
    struct {
        uint16_t selector, column, row;
        uint16_t expect;
    } cases[] = {
        {0, 3, 2, static_cast<uint16_t>(0xC000 + 2 * (3 + (2 << 6)))},
        {4, 1, 5, static_cast<uint16_t>(0xE000 + 2 * (1 + (5 << 6)))},
        {8, 7, 9, static_cast<uint16_t>(0xB000 + 2 * (7 + 9 * 64))},
        {0, 0xFFFF, 0, static_cast<uint16_t>(0xC000 - 2)},  // 16-bit wrap
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selector);
        install_rom();
        GuestCallResult r = GuestCall()
                                .d(0, 0xD0)
                                .d(1, 0xD1)
                                .d(2, 0xD2)
                                .ram16(ram::kPlaneABase, 0xC000)
                                .ram16(ram::kPlaneAShift, 6)
                                .ram16(ram::kPlaneBBase, 0xE000)
                                .ram16(ram::kPlaneBShift, 6)
                                .ram16(ram::kWindowBase, 0xB000)
                                .ram16(ram::kWindowShift, 6)
                                .ram16(ram::kCursorColumn, c.column)
                                .ram16(ram::kCursorRow, c.row)
                                .ram16(ram::kCursorPlane, c.selector)
                                .run(0x01CAAE, func_01CAAE);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(vdp_addr(), c.expect);
        EXPECT_EQ(r.after.cpu.A[0], 0xC00000u);
        // D0 to D2 must come back with their entry values; A0 is left on the VDP data port, ready
        // for the caller's writes.
        EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
        EXPECT_EQ(r.after.cpu.D[1], 0xD1u);
        EXPECT_EQ(r.after.cpu.D[2], 0xD2u);
    }
}

// shift, height and flag_word are the sixth to eighth words of the block. flags_in is the display
// flag byte before the call, and the remaining fields are what the set-up must leave behind.
struct SetupCase {
    const char *name;
    uint16_t shift, height, flag_word;
    uint8_t flags_in, flags_out;
    uint8_t reg16, reg12;
    uint16_t window_shift;
};

// Register 16 holds the width code in its low bits (0 for 32 cells, 1 for 64, 3 for 128) and the
// height code from bit 4, so 64x64 is 0x11. Bit 3 of the flag word selects the 32-cell screen,
// which gives register 12 = 0 and window shift 5 instead of 0x81 and 6. The flag results all fit
// (flags_in & 0x94) | low byte of flag_word: 0xFF with word 0 leaves 0x94.
TEST_F(Vdp, SetupProgramsTheVdpFromTheInlineBlock) {
    const SetupCase cases[] = {
        {"64x64, 40 cells", 6, 64, 0x0000, 0x00, 0x00, 0x11, 0x81, 6},
        {"128x32", 7, 32, 0x0000, 0x00, 0x00, 0x03, 0x81, 6},
        {"shift 4 is 128 wide", 4, 128, 0x0000, 0x00, 0x00, 0x33, 0x81, 6},
        {"height 48 is 32 rows", 5, 48, 0x0000, 0x00, 0x00, 0x00, 0x81, 6},
        {"32-cell screen", 5, 32, 0x0008, 0x00, 0x08, 0x00, 0x00, 5},
        {"flags $FF with word 0", 6, 32, 0x0000, 0xFF, 0x94, 0x01, 0x81, 6},
        {"block bits land", 6, 32, 0xFF27, 0x00, 0x27, 0x01, 0x81, 6},
    };
    for (const SetupCase &c : cases) {
        SCOPED_TRACE(c.name);
        rom_ = tvxq_test::SyntheticRom();
        // Nine words make the 18 bytes that the return address must skip. The image has to be
        // filled before install_rom, which installs it as the cartridge.
        rom_.put_words(kBlock, {0xF000, 0xFC00, 0xC000, 0xE000, 0xB000, c.shift, c.height,
                                c.flag_word, 0xBEEF});
        install_rom();
        // Colour and scroll memory are dirtied after install_rom, since its reset comes first, so
        // that the zeros checked below must come from the set-up itself.
        for (int i = 0; i < 64; ++i) g_machine.vdp.cram[i] = 0x0EEE;
        g_machine.vdp.vsram[0] = g_machine.vdp.vsram[1] = 0x123;
        GuestCallResult r = GuestCall()
                                .d(1, 0xD1)
                                .ram8(ram::kDisplayFlags, c.flags_in)
                                .ram8(ram::kDisplayFlags + 1, 0x5D)
                                .ram16(ram::kPaletteBuffer, 0x0EEE)
                                .run(0x01C50E, func_01C50E);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(ram32(r.after.ram, r.slot), kBlock + 18) << "returns behind the block";
        const uint8_t *regs = g_machine.vdp.regs;
        EXPECT_EQ(regs[12], c.reg12);
        EXPECT_EQ(regs[16], c.reg16);
        EXPECT_EQ(regs[0], 0x04);
        EXPECT_EQ(regs[1], 0x64);
        EXPECT_EQ(regs[15], 0x02);
        // The table registers hold the block's addresses shifted down: 0xC000 >> 10 = 0x30, 0xE000
        // >> 13 = 7, 0xB000 >> 10 = 0x2C, 0xFC00 >> 9 = 0x7E and 0xF000 >> 10 = 0x3C.
        EXPECT_EQ(regs[2], 0x30);
        EXPECT_EQ(regs[4], 0x07);
        EXPECT_EQ(regs[3], 0x2C);
        EXPECT_EQ(regs[5], 0x7E);
        EXPECT_EQ(regs[13], 0x3C);
        EXPECT_EQ(regs[17], 0x00);
        EXPECT_EQ(regs[18], 0x00);
        EXPECT_EQ(regs[7], 0x00);
        EXPECT_EQ(regs[11], 0x00);
        EXPECT_EQ(g_machine.vdp.vsram[0], 0);
        EXPECT_EQ(g_machine.vdp.vsram[1], 0);
        for (int i = 0; i < 64; ++i) EXPECT_EQ(g_machine.vdp.cram[i], 0) << i;
        EXPECT_EQ(ram16(r.after.ram, ram::kPaletteBuffer), 0);
        EXPECT_EQ(ram16(r.after.ram, ram::kPlaneTable), 0xF000);
        EXPECT_EQ(ram16(r.after.ram, ram::kSpriteTableBase), 0xFC00);
        EXPECT_EQ(ram16(r.after.ram, ram::kPlaneABase), 0xC000);
        EXPECT_EQ(ram16(r.after.ram, ram::kPlaneBBase), 0xE000);
        EXPECT_EQ(ram16(r.after.ram, ram::kWindowBase), 0xB000);
        EXPECT_EQ(ram16(r.after.ram, ram::kPlaneAShift), c.shift);
        EXPECT_EQ(ram16(r.after.ram, ram::kPlaneBShift), c.shift);
        EXPECT_EQ(ram16(r.after.ram, ram::kWindowShift), c.window_shift);
        // RAM keeps the height word as given, so the 48 case stores 48 although register 16 is
        // programmed for 32 rows.
        EXPECT_EQ(ram16(r.after.ram, ram::kPlaneHeight), c.height);
        EXPECT_EQ(ram8(r.after.ram, ram::kDisplayFlags), c.flags_out);
        // The byte after the flags keeps its seed, which shows that the flag update is byte-sized.
        EXPECT_EQ(ram8(r.after.ram, ram::kDisplayFlags + 1), 0x5D);
        EXPECT_EQ(r.after.cpu.A[0], 0xC00000u);
        EXPECT_EQ(r.after.cpu.D[1], 0xD1u);
    }
}

TEST_F(Vdp, ClearWritesAllOfVram) {
    // For an even address a * 7 + 1 is odd, so every word starts nonzero and a skipped one would
    // show up.
    for (uint32_t a = 0; a < 0x10000; a += 2) poke_vram16(a, static_cast<uint16_t>(a * 7 + 1));
    GuestCallResult r = GuestCall()
                            .d(0, 0x12340000)
                            .d(1, 0x55)
                            .d(2, 0xD2)
                            .ram8(ram::kDisplayFlags, 0x21)
                            .run(0x01C650, func_01C650);
    EXPECT_TRUE(r.returned_to_slot());
    // ASSERT stops at the first byte left over instead of reporting up to 65,536 failures.
    for (uint32_t a = 0; a < 0x10000; ++a) ASSERT_EQ(g_machine.vdp.vram[a], 0) << a;
    // The low word ends at 0xFFFF, as a DBRA counter does when its loop runs out.
    EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.after.cpu.D[1], 0u);
    EXPECT_EQ(r.after.cpu.D[2], 0xD2u);
    EXPECT_EQ(r.after.cpu.A[0], 0xC00000u);
    EXPECT_EQ(ram8(r.after.ram, ram::kDisplayFlags), 0x21);
    EXPECT_EQ(vdp_addr(), 0) << "65,536 bytes written, the address back at 0";
}

// row_after is the cursor row once the fill is done, already wrapped to the plane height.
struct FillCase {
    const char *name;
    uint16_t width, height, column, row, plane_height;
    uint16_t row_after;
};

// Rows wrap at the plane height but columns do not wrap within their row: from column 62 the third
// cell is number 64, which is column 0 of the next row. The junk in the upper halves of D0 to D2
// must not affect the counts or the word written.
TEST_F(Vdp, RectangleFill) {
    const FillCase cases[] = {
        {"3 x 2", 3, 2, 4, 5, 32, 7},
        {"last row wraps to row 0", 2, 2, 0, 31, 32, 1},
        {"past the right edge runs into the next row", 3, 1, 62, 0, 32, 1},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.name);
        install_rom();
        GuestCallResult r = GuestCall()
                                .d(0, 0xAA000000u | c.width)
                                .d(1, 0xBB000000u | c.height)
                                .d(2, 0xCC00ABCD)
                                .d(3, 0xD3)
                                .a(0, 0xA0)
                                .ram16(ram::kPlaneABase, 0xC000)
                                .ram16(ram::kPlaneAShift, 6)
                                .ram16(ram::kPlaneHeight, c.plane_height)
                                .ram16(ram::kCursorColumn, c.column)
                                .ram16(ram::kCursorRow, c.row)
                                .ram16(ram::kCursorPlane, 0)
                                .ram8(ram::kDisplayFlags, 0x01)
                                .run(0x01CAF2, func_01CAF2);
        EXPECT_TRUE(r.returned_to_slot());
        // Exactly width x height words changed, at the expected cells.
        uint32_t changed = 0;
        // Counting nonzero words finds stray writes too; it relies on VRAM being zero after the
        // reset and on the fill word being nonzero.
        for (uint32_t a = 0; a < 0x10000; a += 2) changed += vram16(r.after.vram, a) != 0;
        EXPECT_EQ(changed, uint32_t(c.width) * c.height);
        for (uint16_t y = 0; y < c.height; ++y) {
            // The mask works as a modulo because plane_height is a power of two: (31 + 1) & 31 =
            // 0.
            const uint16_t row = static_cast<uint16_t>((c.row + y) & (c.plane_height - 1));
            for (uint16_t x = 0; x < c.width; ++x)
                EXPECT_EQ(vram16(r.after.vram, 0xC000 + 2 * (c.column + x + (row << 6))), 0xABCD)
                    << x << "," << y;
        }
        EXPECT_EQ(ram16(r.after.ram, ram::kCursorRow), c.row_after);
        // The fill moves the cursor row down by the height but leaves the column alone, so a
        // following fill would start directly below.
        EXPECT_EQ(ram16(r.after.ram, ram::kCursorColumn), c.column);
        EXPECT_EQ(ram8(r.after.ram, ram::kDisplayFlags), 0x01);
        EXPECT_EQ(r.after.cpu.D[0], 0xAA000000u | c.width);
        EXPECT_EQ(r.after.cpu.D[1], 0xBB000000u | c.height);
        EXPECT_EQ(r.after.cpu.D[3], 0xD3u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
    }
}

}  // namespace
}  // namespace game_video

namespace game_video {
namespace {

// A caller's JSR to the set-up: the routine returns 18 bytes behind the
// call, so the caller's code after the call site is not run natively; its
// continuation behind the block runs by address.
constexpr uint32_t kCallerReturn = 0x030006;
// Counters that tell which way control came back; the test zeroes them before the run.
int s_after_call, s_continuation;

void continuation_behind_block() {
    s_continuation += 1;
    recomp_rts();
}
void caller_of_setup() {
    // A true result means that the callee did not return to kCallerReturn, so this function must
    // leave at once and let the continuation run from the table.
    if (recomp_jsr(0x030000, kCallerReturn, 0x01C50E, func_01C50E)) return;
    s_after_call += 1;  // would be the words of the block
    recomp_rts();
}

// The call at 0x030000 is six bytes long, so the block starts at 0x030006 and execution resumes at
// 0x030018. That address needs its own table row, or the changed return address would have no
// function to reach.
TEST_F(Vdp, SetupCallerContinuesBehindTheBlock) {
    rom_ = tvxq_test::SyntheticRom();
    rom_.put_words(kCallerReturn, {0xF000, 0xFC00, 0xC000, 0xE000, 0xB000, 6, 32, 0, 0});
    install_rom();
    table_.add(0x030000, caller_of_setup).add(kCallerReturn + 18, continuation_behind_block);
    // install_rom has already installed the table without the two rows just added, so it is
    // installed again.
    table_.install();
    s_after_call = s_continuation = 0;
    GuestCallResult r = GuestCall().run(0x030000, caller_of_setup);
    EXPECT_EQ(s_continuation, 1);
    EXPECT_EQ(s_after_call, 0);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.unwind, 0);
    // Shift 6 and height 32 encode as 0x01, which proves that the block was read through the
    // caller's return address.
    EXPECT_EQ(g_machine.vdp.regs[16], 0x01);
}

}  // namespace
}  // namespace game_video
