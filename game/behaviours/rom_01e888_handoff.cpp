// The timed wait and the hand-off: ROM $01F0DC-$01F15F.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

extern "C" {

// Stay for 4 x byte 1 frames (the entry frame counted), then advance.
void func_01F0DC(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        moveq(0, Dn(1));
        move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
        lsl<W>(Imm(2), Dn(1));
        move<W>(Dn(1), Disp(3, obj::kSteer));
    }
    sub<W>(Dn(7), Disp(3, obj::kSteer));
    if (b_to(kMi, at_020D08)) return;
    rts();
}

// The ball holder hands the ball to teammate byte 1: always when byte 2 is
// 0, else only with no pad on the side and a draw below 255 of at least
// byte 2. The slot ends either way.
void func_01F106(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_020D08)) return;
    cmp<W>(AbsW(ram::kBallState), Dn(6));
    if (b_to(kNe, at_020D08)) return;
    moveq(0, Dn(1));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) moveq(11, Dn(1));
    add<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
    moveq(0, Dn(2));
    move<B>(Idx(3, obj::kSlotParam2, Dn(0)), Dn(2));
    if (!beq()) {
        if (bsr_w(0x01F134, at_01D04E)) return;
        if (b_to(kNe, at_020D08)) return;
        move<W>(Imm(255), Dn(0));
        if (bsr_w(0x01F140, at_01C09C)) return;
        cmp<W>(Dn(0), Dn(2));
        if (b_to(kGt, at_020D08)) return;
    }
    bclr(Imm(6), Disp(3, obj::kFlagsB));
    if (bsr_w(0x01F152, at_0208E2)) return;
    bra_to(at_020D08);
}

}  // extern "C"
