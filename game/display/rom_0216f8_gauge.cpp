// The gauge and the timed pictures of the field scene: ROM $021890-$02198F.
//
// Both draw fixed display records at fixed places in front of every field
// layer. The gauge's pieces are moved afterwards by the play's gauge level
// and offset; the timed picture is drawn once per running timer, the upper
// copy in the other of the two team palette lines.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kGaugeFrame = 1130;
constexpr uint16_t kTimedFrame = 1137;
constexpr uint16_t kPaletteLine1 = 0x2000;
constexpr uint16_t kRaiseSecondStep = 23;  // from this raise the fifth piece lifts too
constexpr uint16_t kSecondLift = 20;

}  // namespace

extern "C" {

// The two timed pictures: the lower copy while its timer runs, the upper
// one in the other palette line while its own runs.
void func_021890(void) {
    btst(Imm(3), AbsW(ram::kRecordingFlags));
    if (b_to(kEq, at_01B672)) return;
    lea(AbsW(ram::kTimedPicture), An(3));
    move<W>(Imm(kTimedFrame), Disp(3, 6));
    clr<W>(Disp(3, 4));
    btst(Imm(1), AbsW(ram::kGameState));  // the second side has the ball
    if (!beq()) move<W>(Imm(kPaletteLine1), Disp(3, 4));
    move<W>(Imm(288), Dn(0));
    move<W>(Imm(320), Dn(1));
    tst<W>(AbsW(ram::kLowerPictureTimer));
    if (!beq()) {
        if (bsr_w(0x0218C4, at_022F4A)) return;
    }
    eori<W>(kPaletteLine1, Disp(3, 4));
    eori<W>(0x40, Dn(1));
    tst<W>(AbsW(ram::kUpperPictureTimer));
    if (b_to(kNe, at_022F4A)) return;
    rts();
}

// The gauge: body and pointer at one anchor, then the level raises the
// fourth and fifth pieces and the offset moves the first one sideways.
void func_0218E0(void) {
    btst(Imm(3), AbsW(ram::kRecordingFlags));
    if (b_to(kNe, at_024AC8)) return;
    btst(Imm(2), AbsW(ram::kMenuFlags));
    if (b_to(kEq, at_024AC8)) return;
    movea<L>(An(6), An(0));  // the gauge's first sprite
    lea(AbsW(ram::kGaugeBody), An(3));
    move<W>(Imm(206), Dn(0));
    move<W>(Imm(321), Dn(1));
    move<W>(Imm(kGaugeFrame), Disp(3, 6));
    if (bsr_w(0x021908, at_022F4A)) return;
    lea(Disp(3, 24), An(3));
    if (bsr_w(0x021910, at_022F4A)) return;
    // (b / 2 + b) mod 256 of the level byte b.
    clr<W>(Dn(0));
    move<B>(AbsW(ram::kGaugeLevelByte), Dn(0));
    lsr<W>(Imm(1), Dn(0));
    add<B>(AbsW(ram::kGaugeLevelByte), Dn(0));
    sub<W>(Dn(0), Disp(0, 24));
    cmpi<W>(kRaiseSecondStep, Dn(0));
    if (!blt()) subi<W>(kSecondLift, Disp(0, 32));
    move<W>(AbsW(ram::kGaugeOffset), Dn(0));
    asr<W>(Imm(3), Dn(0));
    add<W>(Dn(0), Disp(0, 6));
    rts();
}

}  // extern "C"
