// The clocks over the field scene: ROM $010A98-$010BE7, the position table
// at $010BE0.
//
// Drawn inside every sprite list of the field scene: the play clock as two
// digits, the period clock as minutes, separator and seconds with the
// period indicator below it. The digit graphics are uploaded only when a
// clock differs from its value last shown, drawn or not.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kTwoByTwo = 0x05;
constexpr uint8_t kThreeByTwo = 0x09;
constexpr uint16_t kIndicatorFrames = 1138;  // plus the period word
constexpr uint16_t kIndicatorDrop = 17;
constexpr uint16_t kShownLimit = 180;  // seconds above it: the period clock is not drawn
constexpr uint16_t kBracketRounds = 18;
constexpr uint16_t kExtraPeriod = 4;
constexpr uint16_t kGameOver = 5;

// One sprite_table entry: y from the table, size, link, tile word in D0, x.
void clock_sprite(int y_offset, uint8_t size) {
    move<W>(Disp(2, y_offset), PostInc(6));
    move<B>(Imm(size), PostInc(6));
    move<B>(Dn(6), PostInc(6));
    move<W>(Dn(0), PostInc(6));
}

}  // namespace

extern "C" {

void func_010A98(void) {
    btst(Imm(3), AbsW(ram::kRecordingFlags));
    if (b_to(kNe, at_02193E)) return;
    btst(Imm(2), AbsW(ram::kGameState));
    if (b_to(kNe, at_00F79C)) return;
    lea(PcDisp(rom::kClockPositions), An(2));
    btst(Imm(3), AbsW(ram::kGameState));
    if (!beq()) {
        btst(Imm(4), AbsW(ram::kGameState));
        if (beq()) {
            move<W>(AbsW(ram::kClockTileBase), Dn(0));
            clock_sprite(2, kTwoByTwo);
            move<W>(Ind(2), PostInc(6));
            addq<W>(1, Dn(6));
        }
    }
    // In the extra period of a bracket game the period clock is not shown.
    bool shown = true;
    cmpi<W>(kExtraPeriod, AbsW(ram::kPeriod));
    if (!bcs()) {
        tst<W>(AbsW(ram::kSetupMode));
        if (!beq()) {
            cmpi<W>(kBracketRounds, AbsW(ram::kCurrentRound));
            shown = !bge();
        }
    }
    if (shown) {
        cmpi<W>(kShownLimit, AbsW(ram::kGameClock));
        shown = !bgt();
    }
    if (shown) {
        btst(Imm(0), AbsW(ram::kPeriodLow));
        shown = !beq();
    }
    if (shown) {
        cmpi<W>(kGameOver, AbsW(ram::kPeriod));
        shown = !bcc();
    }
    if (shown) {
        move<W>(AbsW(ram::kClockTileBase), Dn(0));
        addq<W>(4, Dn(0));
        clock_sprite(6, kTwoByTwo);
        move<W>(Disp(2, 4), PostInc(6));
        addq<W>(1, Dn(6));
        addq<W>(4, Dn(0));
        clock_sprite(6, kThreeByTwo);
        move<W>(Disp(2, 4), Dn(0));
        addi<W>(16, Dn(0));
        move<W>(Dn(0), PostInc(6));
        addq<W>(1, Dn(6));
        lea(AbsW(ram::kPeriodIndicator), An(3));
        move<W>(AbsW(ram::kPeriod), Dn(0));
        addi<W>(kIndicatorFrames, Dn(0));
        move<W>(Dn(0), Disp(3, 6));
        move<W>(Disp(2, 4), Dn(0));
        move<W>(Disp(2, 6), Dn(1));
        addi<W>(kIndicatorDrop, Dn(1));
        if (jsr_l(0x010B6C, at_022F4A)) return;
    }

    lea(AbsL(rom::kClockDigits), An(1));
    move<W>(AbsW(ram::kPlayClock), Dn(0));
    if (bmi()) moveq(0, Dn(0));
    cmp<W>(AbsW(ram::kShownPlayClock), Dn(0));
    if (!beq()) {
        move<W>(Dn(0), AbsW(ram::kShownPlayClock));
        move<W>(AbsW(ram::kClockTileBase), Dn(1));
        lsl<W>(Imm(5), Dn(1));
        if (jsr_l(0x010B94, at_021958)) return;
    }
    moveq(0, Dn(0));
    move<W>(AbsW(ram::kGameClock), Dn(0));
    cmp<W>(AbsW(ram::kShownGameClock), Dn(0));
    if (b_to(kEq, at_00F79C)) return;
    tst<W>(Dn(0));
    if (bmi()) {
        moveq(0, Dn(0));
        clr<W>(AbsW(ram::kGameClock));
    }
    move<W>(Dn(0), AbsW(ram::kShownGameClock));
    move<W>(AbsW(ram::kClockTileBase), Dn(1));
    addq<W>(4, Dn(1));
    lsl<W>(Imm(5), Dn(1));
    divu(Imm(60), Dn(0), 0x010BBE);
    move<L>(Dn(0), Dn(2));
    if (jsr_l(0x010BC2, at_021958)) return;
    addi<W>(64, Dn(1));  // past the separator's two tiles
    swap(Dn(2));
    move<W>(Dn(2), Dn(0));
    jmp_l(at_021958);
}

}  // extern "C"
