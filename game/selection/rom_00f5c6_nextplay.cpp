// The set-up of the next play once both selections stand: ROM
// $00FBD2-$00FCDD.
//
// Both blocks are placed (from the chosen entries when the repeat flag is
// set, else from the two fixed layouts), the ball is put on the spot, and
// unless the set-up is told to skip them the personnel is loaded, both
// blocks get the chosen entries' targets and the controllers their players.
// The pre-snap phase begins.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kRepeatBit = 4;     // of kFirstSelectionInput
constexpr uint8_t kSelectionBit = 2;  // of kGameState
constexpr uint8_t kPreSnapBit = 3;
constexpr uint8_t kTurnedBit = 6;
constexpr uint8_t kLiveBit = 7;
constexpr uint8_t kSkipBit = 6;  // of kPlayFlags
constexpr uint16_t kBallReady = 0xFFFF;
constexpr uint16_t kOtherBlock = 11;
constexpr uint16_t kCameraLift = 30;
constexpr uint16_t kCheckLead = 4;
constexpr uint16_t kTenYards = 80;
constexpr int16_t kViewLimit = 200;
constexpr uint16_t kFadeFrames = 28;

}  // namespace

extern "C" {

void func_00FBD2(void) {
    btst(Imm(kRepeatBit), AbsW(ram::kFirstSelectionInput));
    if (!beq()) {
        if (bsr_w(0x00FBDC, at_01024C)) return;
        if (bsr_w(0x00FBE0, at_010288)) return;
    } else {
        lea(AbsL(rom::kFixedLayout1), An(0));
        moveq(0, Dn(0));
        if (bsr_w(0x00FBF0, at_0102AE)) return;
        lea(AbsL(rom::kFixedLayout2), An(0));
        moveq(kOtherBlock, Dn(0));
        if (bsr_w(0x00FBFC, at_0102AE)) return;
        clr<W>(AbsW(ram::kLayoutSource));
    }
    move<W>(Imm(kBallReady), AbsW(ram::kBallObject + obj::kSpeedClass));
    move<W>(Imm(kBallReady), AbsW(ram::kFollowerObject + obj::kSpeedClass));
    move<W>(AbsW(ram::kBallSpotAcross), Dn(0));
    move<W>(AbsW(ram::kBallSpot), Dn(1));
    move<W>(Dn(0), AbsW(ram::kBallObject));
    move<W>(Dn(0), AbsW(ram::kFollowerObject));
    move<W>(Dn(1), AbsW(ram::kBallObject + obj::kAlong));
    move<W>(Dn(1), AbsW(ram::kFollowerObject + obj::kAlong));
    clr<W>(AbsW(ram::kBallObject + obj::kHeight));
    lea(AbsW(ram::kBallObject), An(3));
    if (jsr_l(0x00FC34, at_0176F6)) return;
    subi<W>(kCameraLift, AbsW(ram::kAlongScroll));
    bclr(Imm(kLiveBit), AbsW(ram::kGameState));
    bclr(Imm(kSelectionBit), AbsW(ram::kGameState));
    move<B>(Imm(0xFF), AbsW(ram::kPlayClockLimit));
    move<W>(AbsW(ram::kPlayClock), AbsW(ram::kSetCheckTime));
    subq<W>(kCheckLead, AbsW(ram::kSetCheckTime));
    bclr(Imm(kSkipBit), AbsW(ram::kPlayFlags));
    if (!bne()) {
        if (bsr_w(0x00FC64, at_010448)) return;
        if (bsr_w(0x00FC68, at_010478)) return;
        if (bsr_w(0x00FC6C, at_00FA5C)) return;
        if (bsr_w(0x00FC70, at_01024C)) return;
        if (bsr_w(0x00FC74, at_010288)) return;
        if (bsr_w(0x00FC78, at_01007A)) return;
    }
    bset(Imm(kPreSnapBit), AbsW(ram::kGameState));
    move<W>(AbsW(ram::kFirstDownLine), AbsW(ram::kFirstDownMark));
    move<W>(AbsW(ram::kFirstDownLine), Dn(0));
    subi<W>(kTenYards, Dn(0));
    move<W>(Dn(0), AbsW(ram::kTenYardMark));
    move<W>(AbsW(ram::kBallSpot), AbsW(ram::kSpotMark));
    move<W>(AbsW(ram::kBallSpot), Dn(0));
    cmpi<W>(static_cast<uint16_t>(kViewLimit), Dn(0));
    if (!ble()) move<W>(Imm(static_cast<uint16_t>(kViewLimit)), Dn(0));
    cmpi<W>(static_cast<uint16_t>(-kViewLimit), Dn(0));
    if (!bge()) move<W>(Imm(static_cast<uint16_t>(-kViewLimit)), Dn(0));
    move<W>(Dn(0), AbsW(ram::kViewSpot));
    btst(Imm(kTurnedBit), AbsW(ram::kGameState));
    if (!beq()) {
        neg<W>(AbsW(ram::kFirstDownMark));
        neg<W>(AbsW(ram::kTenYardMark));
        neg<W>(AbsW(ram::kSpotMark));
        neg<W>(AbsW(ram::kViewSpot));
    }
    if (jsr_l(0x00FCD0, at_011012)) return;
    move<W>(Imm(kFadeFrames), AbsW(ram::kPaletteFadeCounter));
    rts();
}

}  // extern "C"
