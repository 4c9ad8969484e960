// The animated band of sprites across the top of a screen and the small
// condition icon beside it: ROM $014A42-$014B3B.
//
// Six rows of sprites, each eight pixels further left than the one above,
// run through six frames, the next every eight frames. Unless there is no
// wind, an inline text places the cursor for a six-cell icon that shows
// the field condition in three alternating pictures. The text cursor comes
// back as it was.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kBandFrameCount = 6;
constexpr uint16_t kIconPictures = 3;
constexpr uint16_t kTop = 128;  // y of the first row, x of its first sprite at X = 0
constexpr uint16_t kRowLead = 8;
constexpr uint16_t kRowHeight = 16;
constexpr uint16_t kBottom = 128 + 6 * 16;
constexpr int16_t kLeftEdge = 82;
constexpr int16_t kRightEdge = 439;
constexpr uint16_t kSpacing = 48;
constexpr uint16_t kCrossWinds[] = {3, 5};  // the first group of icon rows
constexpr int8_t kOtherWinds = 3;
constexpr int8_t kIconColumns = 6;

}  // namespace

extern "C" {

// The band at D0.w pixels left of its place in the sprite list being built
// (D6, A6), then the icon unless the wind word is negative.
void func_014A42(void) {
    move<W>(AbsW(ram::kCursorAttribute), PreDec(7));
    move<W>(AbsW(ram::kCursorStyle), PreDec(7));
    move<W>(AbsW(ram::kCursorPlane), PreDec(7));
    move<W>(AbsW(ram::kCursorColumn), PreDec(7));
    move<W>(AbsW(ram::kCursorRow), PreDec(7));
    move<W>(Dn(0), PreDec(7));
    move<W>(Dn(0), Dn(7));
    moveq(0, Dn(2));
    move<W>(AbsW(ram::kFrameCounter), Dn(2));
    lsr<W>(Imm(3), Dn(2));
    divu(Imm(kBandFrameCount), Dn(2), 0x014A5E);
    {
        Span span;
        swap(Dn(2));
        addq<W>(1, Dn(2));
    }
    move<W>(AbsW(ram::kWindPanelTileBase), Dn(4));
    {
        Span span;
        lea(AbsL(rom::kBandFrames), An(0));
        move<W>(Imm(kTop), Dn(1));
        move<W>(Imm(kTop), Dn(3));
        sub<W>(Dn(7), Dn(3));
    }
    do {
        move<W>(Dn(3), Dn(0));
        for (;;) {
            cmpi<W>(static_cast<uint16_t>(kRightEdge), Dn(0));
            if (bgt()) break;
            cmpi<W>(static_cast<uint16_t>(kLeftEdge), Dn(0));
            if (!blt()) {
                if (jsr_l(0x014A9A, at_0231B8)) return;
            }
            addi<W>(kSpacing, Dn(0));
            bra();
        }
        {
            Span span;
            subq<W>(kRowLead, Dn(3));
            addi<W>(kRowHeight, Dn(1));
            cmpi<W>(kBottom, Dn(1));
        }
    } while (blt());
    move<W>(PostInc(7), Dn(0));
    tst<W>(AbsW(ram::kWind));
    if (bmi()) return bra_to(at_014B26);
    seq::inline_text(0x014AC0, at_014ACE);
}

// The icon picture of this frame at the cursor the text placed.
void func_014ACE(void) {
    moveq(0, Dn(1));
    move<W>(AbsW(ram::kFrameCounter), Dn(1));
    lsr<W>(Imm(3), Dn(1));
    divu(Imm(kIconPictures), Dn(1), 0x014AD6);
    swap(Dn(1));
    bool cross = false;
    for (uint16_t wind : kCrossWinds) {
        cmpi<W>(wind, AbsW(ram::kWind));
        if (beq()) {
            cross = true;
            break;
        }
    }
    if (!cross) addq<B>(kOtherWinds, Dn(1));
    move<W>(AbsW(ram::kFieldCondition), Dn(0));
    lea(AbsL(rom::kIconRows), An(0));
    add<B>(Idx(0, 0, Dn(0)), Dn(1));
    lea(AbsL(rom::kIconPicture), An(0));
    movea<L>(An(0), An(1));
    adda<L>(Disp(0, 0), An(0));
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(kIconColumns, Dn(2));
        moveq(1, Dn(3));
        moveq(0, Dn(5));
    }
    move<W>(AbsW(ram::kWindPictureTileBase), Dn(4));
    lea(AbsW(rom::kNoTiles), An(2));
    if (jsr_l(0x014B20, at_01C79C)) return;
    fall_to(at_014B26);
}

// The text cursor back as the band found it.
void func_014B26(void) {
    move<W>(PostInc(7), AbsW(ram::kCursorRow));
    move<W>(PostInc(7), AbsW(ram::kCursorColumn));
    move<W>(PostInc(7), AbsW(ram::kCursorPlane));
    move<W>(PostInc(7), AbsW(ram::kCursorStyle));
    move<W>(PostInc(7), AbsW(ram::kCursorAttribute));
    rts();
}

}  // extern "C"
