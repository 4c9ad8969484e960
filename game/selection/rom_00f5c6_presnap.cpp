// The pre-snap step of each frame and the computer's late change of the
// other side's entry: ROM $00FFC0-$010071.
//
// While the players stand before the snap, the play counter runs down to
// the check value and the automatic-start value of the rules code. The
// computer, when it plays the side without the ball, may change that side's
// entry once: a pending entry is taken 60 frames after a frame whose play
// counter is a multiple of 4, and the side's block is laid out again.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kPreSnapBit = 3;
constexpr uint16_t kChangeDelay = 60;
constexpr uint16_t kLateEntry = 111;
constexpr uint16_t kKeepFirst = 81;  // first entries 81..90 keep the other side's
constexpr uint16_t kKeepFirstEnd = 90;
constexpr uint16_t kChangeFrom = 157;  // other side's entries 157..162 are changed
constexpr uint16_t kChangeEnd = 163;

}  // namespace

extern "C" {

// One frame of the pre-snap phase.
void func_00FFC0(void) {
    btst(Imm(kPreSnapBit), AbsW(ram::kGameState));
    if (b_to(kEq, at_00F79C)) return;
    if (jsr_l(0x00FFCA, at_01A486)) return;
    move<W>(AbsW(ram::kPlayClock), Dn(0));
    cmp<W>(AbsW(ram::kSnapTime), Dn(0));
    if (!bgt()) {
        jmp_l(at_01A236);
        return;
    }
    cmp<W>(AbsW(ram::kSetCheckTime), Dn(0));
    if (!bgt()) {
        jmp_l(at_01A0F6);
        return;
    }
    if (jsr_l(0x00FFF0, at_01A098)) return;
    if (jsr_l(0x00FFF6, at_01A0D6)) return;
    if (bsr_w(0x00FFFC, at_010002)) return;
    rts();
}

// The late change of the other side's entry while the computer plays it.
void func_010002(void) {
    if (jsr_l(0x010002, at_01D080)) return;
    if (b_to(kNe, at_00F79C)) return;
    subq<W>(1, AbsW(ram::kSelectionCountdownB));
    if (beq()) {
        move<W>(AbsW(ram::kPendingSecondEntry), AbsW(ram::kSecondSelection));
        move<B>(Imm(0xFF), AbsW(ram::kPendingSecondEntry));
        if (bsr_w(0x010022, at_010478)) return;
        bra_to(at_010288);
        return;
    }
    if (b_to(kGt, at_00F79C)) return;
    clr<W>(AbsW(ram::kSelectionCountdownB));
    tst<W>(AbsW(ram::kPendingSecondEntry));
    if (!bmi()) {
        move<W>(AbsW(ram::kPlayClock), Dn(0));
        andi<W>(3, Dn(0));
        if (b_to(kNe, at_00F79C)) return;
        move<W>(Imm(kChangeDelay), AbsW(ram::kSelectionCountdownB));
        rts();
        return;
    }
    cmpi<W>(kKeepFirst, AbsW(ram::kFirstSelection));
    if (!bcs()) {
        cmpi<W>(kKeepFirstEnd, AbsW(ram::kFirstSelection));
        if (b_to(kLs, at_00F79C)) return;
    }
    cmpi<W>(kChangeFrom, AbsW(ram::kSecondSelection));
    if (b_to(kCs, at_00F79C)) return;
    cmpi<W>(kChangeEnd, AbsW(ram::kSecondSelection));
    if (b_to(kCc, at_00F79C)) return;
    move<W>(Imm(kLateEntry), AbsW(ram::kPendingSecondEntry));
    rts();
}

}  // extern "C"
