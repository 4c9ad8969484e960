// The fixed field scenery: ROM $0220A6-$02216F.
//
// One sprite for each entry of the ROM scenery list whose along position
// lies in the stretch the camera shows, its picture chosen by distance from
// eight size steps. The scenery is placed the same way in both views: the
// reversed-view flag is off while it is projected.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSpriteListFull = 80;
constexpr uint16_t kOffScreen = 20000;
constexpr uint16_t kWindowBehind = 12;
constexpr uint16_t kWindowAhead = 530;

}  // namespace

extern "C" {

void func_0220A6(void) {
    move<W>(AbsW(ram::kViewFlags), PreDec(7));
    bclr(Imm(3), AbsW(ram::kViewFlags));
    move<W>(AbsW(ram::kAlongScroll), Dn(0));
    subi<W>(kWindowBehind, Dn(0));
    lea(AbsL(rom::kSceneryListBase), An(0));
    // Two entries a step: an entry stepped over is not drawn.
    do {
        lea(Disp(0, 12), An(0));
        cmp<W>(Disp(0, 2), Dn(0));
    } while (bgt());
    move<W>(AbsW(ram::kAlongScroll), Dn(4));
    addi<W>(kWindowAhead, Dn(4));
    lea(AbsL(rom::kScenerySpriteSet), An(1));
    adda<L>(AbsL(rom::kScenerySetOffsets), An(1));
    for (;;) {
        move<W>(Ind(0), Dn(0));
        move<W>(Disp(0, 2), Dn(1));
        cmp<W>(Dn(4), Dn(1));
        if (bgt()) break;
        if (bsr_w(0x0220D6, at_022172)) return;
        cmpi<W>(kOffScreen, Dn(1));
        if (!beq()) {
            // The frame record of this frame at size step D2.
            move<W>(Disp(0, 4), Dn(3));
            andi<W>(0x07FF, Dn(3));
            add<W>(Dn(2), Dn(3));
            add<W>(Dn(3), Dn(3));
            move<W>(Idx(1, 0, Dn(3)), Dn(3));
            btst(Imm(4), Disp(0, 4));  // vertical flip
            if (!bne()) {
                move<W>(Idx(1, 2, Dn(3)), Dn(2));
                bra();
            } else {
                moveq(0, Dn(2));
                move<B>(Idx(1, 7, Dn(3)), Dn(2));
                andi<W>(3, Dn(2));
                addq<W>(1, Dn(2));
                lsl<W>(Imm(3), Dn(2));
                neg<W>(Dn(2));
                sub<W>(Idx(1, 2, Dn(3)), Dn(2));
            }
            add<W>(Dn(1), Dn(2));
            move<W>(Dn(2), PostInc(6));
            move<B>(Idx(1, 7, Dn(3)), PostInc(6));
            move<B>(Dn(6), PostInc(6));
            move<W>(Disp(0, 4), Dn(2));
            andi<W>(0xF800, Dn(2));
            add<W>(Idx(1, 4, Dn(3)), Dn(2));
            add<W>(AbsW(ram::kSceneryTileBase), Dn(2));
            move<W>(Dn(2), PostInc(6));
            btst(Imm(3), Disp(0, 4));  // horizontal flip
            if (!bne()) {
                move<W>(Idx(1, 0, Dn(3)), Dn(2));
                bra();
            } else {
                moveq(0, Dn(2));
                move<B>(Idx(1, 7, Dn(3)), Dn(2));
                andi<W>(0x000C, Dn(2));
                lsr<W>(Imm(2), Dn(2));
                addq<W>(1, Dn(2));
                lsl<W>(Imm(3), Dn(2));
                neg<W>(Dn(2));
                sub<W>(Idx(1, 0, Dn(3)), Dn(2));
            }
            add<W>(Dn(0), Dn(2));
            move<W>(Dn(2), PostInc(6));
            addq<W>(1, Dn(6));
            cmpi<W>(kSpriteListFull, Dn(6));
            if (bhi()) break;
        }
        addq<W>(6, An(0));
        bra();
    }
    move<W>(PostInc(7), AbsW(ram::kViewFlags));
    rts();
}

}  // extern "C"
