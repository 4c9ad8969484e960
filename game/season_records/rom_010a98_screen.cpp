// The between-play selection screen: its set-up before each selection (ROM
// $011666-$011783) and one pass of it each frame while it runs (ROM
// $010EA4-$010F87).
//
// The set-up fades the field out, lays the screen out with its background,
// the large digits and the font, and runs on into the status panel. A pass
// draws the period clock and the countdown in large digits, runs the
// period logic and both sides' selection steps, rebuilds the sprite list
// and leaves the frame step early while the selection goes on.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kVsramWriteZero = 0x40000010;
constexpr uint16_t kPlaneBScroll = 0xFEC0;  // -320
constexpr uint16_t kBlankCell = 0x07FF;
constexpr uint16_t kBracketClock = 3600;
constexpr uint16_t kBracketRounds = 18;
constexpr uint16_t kExtraPeriod = 4;
constexpr uint16_t kBlockRows = 14;
constexpr uint8_t kDigitZero = '0';

}  // namespace

extern "C" {

// One pass of the selection screen: nothing at all once the selection has
// ended.
void func_010EA4(void) {
    btst(Imm(2), AbsW(ram::kGameState));
    if (b_to(kEq, at_00F79C)) return;
    if (jsr_l(0x010EAE, at_00EE46)) return;
    // In the extra period of a bracket game the clock is not shown.
    tst<W>(AbsW(ram::kSetupMode));
    if (!beq()) {
        cmpi<W>(kBracketRounds, AbsW(ram::kCurrentRound));
        if (!bcs()) {
            cmpi<W>(kExtraPeriod, AbsW(ram::kPeriod));
            if (b_to(kCc, at_010F1C)) return;
        }
    }
    seq::end_with_inline_jsr(0x010ECE, at_01CCD4);
}

// The period clock as minutes and seconds, the seconds always two digits.
void func_010EDC(void) {
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kGameClock), Dn(0));
    divu(Imm(60), Dn(0), 0x010EE2);
    move<L>(Dn(0), PreDec(7));
    moveq(2, Dn(1));
    if (jsr_l(0x010EEA, at_01CE5A)) return;
    if (bsr_w(0x010EF0, at_010F88)) return;
    addq<W>(1, AbsW(ram::kCursorColumn));
    move<L>(PostInc(7), Dn(0));
    swap(Dn(0));
    moveq(2, Dn(1));
    if (jsr_l(0x010EFE, at_01CE5A)) return;
    cmpi<B>(kDigitZero, AbsW(ram::kNumberText));
    if (bcs()) move<B>(Imm(kDigitZero), AbsW(ram::kNumberText));
    if (bsr_w(0x010F12, at_010F88)) return;
    fall_to(at_010F1C);
}

void func_010F1C(void) { seq::end_with_inline_jsr(0x010F1C, at_01CCD4); }

// The countdown, the period logic, the two sides' steps and the sprites.
void func_010F2A(void) {
    move<W>(AbsW(ram::kPlayClock), Dn(0));
    moveq(2, Dn(1));
    if (jsr_l(0x010F30, at_01CE5A)) return;
    if (bsr_w(0x010F36, at_010F88)) return;
    if (jsr_l(0x010F3A, at_01A486)) return;
    if (jsr_l(0x010F40, at_010676)) return;
    btst(Imm(2), AbsW(ram::kGameState));
    if (!beq()) {
        if (jsr_l(0x010F4E, at_010626)) return;
    }
    btst(Imm(2), AbsW(ram::kGameState));
    if (b_to(kEq, at_00F79C)) return;
    btst(Imm(1), AbsW(ram::kDisplayFlags));
    if (beq()) {
        if (jsr_l(0x010F66, at_021784)) return;
        if (jsr_l(0x010F6C, at_010A98)) return;
        if (jsr_l(0x010F72, at_010CD0)) return;
        if (jsr_l(0x010F78, at_021750)) return;
    }
    // Past the frame step's later stages, straight back to the main loop.
    addq<L>(4, An(7));
    rts();
}

// The selection screen's set-up: in the extra period of a bracket game the
// period clock stands at an hour.
void func_011666(void) {
    cmpi<W>(kBracketRounds, AbsW(ram::kCurrentRound));
    if (!blt()) {
        cmpi<W>(kExtraPeriod, AbsW(ram::kPeriod));
        if (!bcs()) {
            tst<W>(AbsW(ram::kSetupMode));
            if (!beq()) move<W>(Imm(kBracketClock), AbsW(ram::kGameClock));
        }
    }
    if (jsr_l(0x011682, at_01BF70)) return;
    if (jsr_l(0x011688, at_01B4B8)) return;
    seq::end_with_inline_jsr(0x011694, at_01C50E);
}

// Both planes' scrolls, then the first text.
void func_0116AC(void) {
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<L>(Imm(kVsramWriteZero), AbsL(port::kVdpControl));
    move<L>(Imm(0), AbsL(port::kVdpData));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    bset(Imm(4), AbsW(ram::kDisplayFlags));
    move<W>(AbsW(ram::kPlaneTable), Dn(0));
    addq<W>(2, Dn(0));
    if (jsr_l(0x0116D8, at_01CAD8)) return;
    move<W>(Imm(kPlaneBScroll), Ind(0));
    bclr(Imm(4), AbsW(ram::kDisplayFlags));
    seq::end_with_inline_jsr(0x0116E8, at_01CCD4);
}

// The screen cleared.
void func_0116F6(void) {
    move<W>(Imm(40), Dn(0));
    move<W>(Imm(28), Dn(1));
    move<W>(Imm(kBlankCell), Dn(2));
    if (jsr_l(0x011702, at_01CAF2)) return;
    move<W>(AbsW(ram::kLargeFontTiles), Dn(4));
    seq::end_with_inline_jsr(0x01170C, at_01CCD4);
}

// The background, then the large digits' and the font's tiles behind it.
void func_01171A(void) {
    lea(AbsL(rom::kEmptyPicture), An(0));
    movea<L>(An(0), An(1));
    lea(AbsL(rom::kEmptyPicture + 8), An(2));
    adda<L>(Ind(0), An(0));
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(3, Dn(5));
    if (jsr_l(0x01173A, at_01C79C)) return;
    move<W>(Dn(4), AbsW(ram::kPanelTileBase));
    lea(AbsL(rom::kPanelSheetTiles), An(2));
    if (jsr_l(0x01174A, at_01C82C)) return;
    move<W>(Dn(4), AbsW(ram::kTextTileBase));
    lea(AbsL(rom::kFontTiles), An(2));
    seq::end_with_inline_jsr(0x011758, at_01C820);
}

// The row offset of the team blocks: the side with the ball 14 rows down.
void func_011766(void) {
    moveq(0, Dn(6));
    btst(Imm(1), AbsW(ram::kGameState));
    if (beq()) move<W>(Imm(kBlockRows), Dn(6));
    seq::end_with_inline_jsr(0x011776, at_01CCD4);
}

}  // extern "C"
