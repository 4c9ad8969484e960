// The screen-script engine: ROM $023570-$02374D and $0239BC-$0239C9.
//
// Two timed channels read byte scripts: channel 1 draws one of 17 pictures
// every 8 frames, channel 2 one frame of the frame sheet, in three windows,
// every 15 frames. A channel steps on the first call at or after its timer,
// which then moves on by the period from its own value, not from the frame
// of the step. An end byte never costs a step: the next script's first byte
// is taken at once. Every call also rebuilds the sprite list with the panel
// sprites alone.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint16_t kPicturePeriod = 8;
constexpr uint16_t kFramePeriod = 15;
constexpr uint16_t kFrameRows = 14;

// One window of frame D7 of the frame sheet: 7 columns from column, rows
// from 14 x frame + row_offset; D4 stays the channel's tile base.
bool frame_window(uint32_t site, uint16_t column, uint16_t row_offset, uint16_t rows) {
    seq::resource_map(rom::kFrameSheet);
    lea(AbsL(rom::kNoTiles), An(2));
    move<W>(Imm(column), Dn(0));
    {
        Span span;
        move<W>(Dn(7), Dn(1));
        mulu(Imm(kFrameRows), Dn(1));
    }
    if (row_offset) addq<W>(row_offset, Dn(1));
    {
        Span span;
        moveq(7, Dn(2));
        moveq(static_cast<int8_t>(rows), Dn(3));
        moveq(0, Dn(5));
    }
    return jsr_l(site, at_01C79C);
}

}  // namespace

extern "C" {

// Channel 1: due when frame_counter - timer is not negative (16 bits).
void func_023570(void) {
    move<W>(AbsW(ram::kCursorAttribute), PreDec(7));
    movem_to<L>(kAllButA7, PreDec(7));
    move<W>(AbsW(ram::kFrameCounter), Dn(0));
    sub<W>(AbsW(ram::kScript1Timer), Dn(0));
    if (b_to(kMi, at_023602)) return;
    addq<W>(kPicturePeriod, AbsW(ram::kScript1Timer));
    movea<L>(AbsW(ram::kScript1Pointer), An(0));
    for (;;) {
        moveq(0, Dn(1));
        move<B>(PostInc(0), Dn(1));
        if (!bmi()) break;
        // An end byte: one random number, even in idle mode, picks the
        // next of the six scripts; idle mode parks on idle_script instead.
        moveq(6, Dn(0));
        if (jsr_l(0x023598, at_01C09C)) return;
        lea(AbsL(rom::kRandomScripts), An(0));
        for (;;) {
            tst<W>(Dn(0));
            if (beq()) break;
            subq<W>(1, Dn(0));
            for (;;) {
                tst<B>(PostInc(0));
                if (!bpl()) break;
                // Read as an idle loop's back edge: the rest of the line
                // goes to the main fiber.
                recomp_irq_poll_yield();
            }
            bra();
        }
        tst<W>(AbsW(ram::kScriptMode));
        if (!bne()) lea(AbsL(rom::kIdleScript), An(0));
        move<L>(An(0), AbsW(ram::kScript1Pointer));
        bra();
    }
    move<L>(An(0), AbsW(ram::kScript1Pointer));
    move<W>(AbsW(ram::kScript1TileBase), Dn(4));
    lsl<W>(Imm(2), Dn(1));
    seq::inline_text_bsr(0x0235D0);
}

// Picture D1 / 4 of the table, 7 by 9 cells; its tiles are loaded at D4.
void func_0235DC(void) {
    lea(AbsL(rom::kScriptPictureTable), An(1));
    movea<L>(Idx(1, 0, Dn(1)), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    seq::window_at(0, 0, 7, 9, 0);
    if (jsr_l(0x0235FC, at_01C79C)) return;
    fall_to(at_023602);
}

// Channel 2's due test.
void func_023602(void) {
    move<W>(AbsW(ram::kFrameCounter), Dn(0));
    sub<W>(AbsW(ram::kScript2Timer), Dn(0));
    if (b_to(kMi, at_0236DE)) return;
    addi<W>(kFramePeriod, AbsW(ram::kScript2Timer));
    movea<L>(AbsW(ram::kScript2Pointer), An(0));
    fall_to(at_023618);
}

// Its byte: an end byte restarts the frame loop at once.
void func_023618(void) {
    for (;;) {
        moveq(0, Dn(7));
        move<B>(PostInc(0), Dn(7));
        if (!bmi()) break;
        lea(AbsL(rom::kFrameLoopScript), An(0));
        bra();
    }
    if (b_to(kNe, at_02363A)) return;
    fall_to(at_02362C);
}

// Frame 0; idle mode sends the channel back to idle_script.
void func_02362C(void) {
    tst<W>(AbsW(ram::kScriptMode));
    if (!bne()) lea(AbsL(rom::kIdleScript), An(0));
    fall_to(at_02363A);
}

void func_02363A(void) {
    move<L>(An(0), AbsW(ram::kScript2Pointer));
    move<W>(AbsW(ram::kScript2TileBase), Dn(4));
    seq::inline_text_bsr(0x023642);
}

// Window 1: columns 0-6, 14 rows.
void func_02364E(void) {
    if (frame_window(0x02366E, 0, 0, 14)) return;
    seq::inline_text_bsr(0x023674);
}

// Window 2: columns 7-13, 9 rows from row 5.
void func_023680(void) {
    if (frame_window(0x0236A4, 7, 5, 9)) return;
    seq::inline_text_bsr(0x0236AA);
}

// Window 3: columns 14-20, 14 rows.
void func_0236B6(void) {
    if (frame_window(0x0236D8, 14, 0, 14)) return;
    fall_to(at_0236DE);
}

// The panel sprites alone, without the panel's value graphic and text.
void func_0236DE(void) {
    if (jsr_l(0x0236DE, at_021784)) return;
    move<W>(AbsW(ram::kWind), PreDec(7));
    move<W>(Imm(0xFFFF), AbsW(ram::kWind));
    moveq(0, Dn(0));
    if (jsr_l(0x0236F0, at_014A42)) return;
    move<W>(PostInc(7), AbsW(ram::kWind));
    if (jsr_l(0x0236FA, at_021750)) return;
    movem_from<L>(PostInc(7), kAllButA7);
    move<W>(PostInc(7), AbsW(ram::kCursorAttribute));
    rts();
}

// Parks both channels on idle_script in idle mode; the timers run on.
void func_02374E(void) {
    clr<W>(AbsW(ram::kScriptMode));
    move<L>(Imm(rom::kIdleScript), AbsW(ram::kScript1Pointer));
    move<L>(Imm(rom::kIdleScript), AbsW(ram::kScript2Pointer));
    rts();
}

// Both channels due D0.w frames from now; D0.w is the new timer.
void func_0239BC(void) {
    add<W>(AbsW(ram::kFrameCounter), Dn(0));
    move<W>(Dn(0), AbsW(ram::kScript2Timer));
    move<W>(Dn(0), AbsW(ram::kScript1Timer));
    rts();
}

}  // extern "C"
