// The camera of the field scene: the along- and across-field scroll words
// follow one object, normally the ball, so that it stays 28 to 30 units ahead
// of the along-field word and within 2 units of the across-field word. The
// camera jumps to the nearest position that holds the object in its window,
// and only the limit on the side of the move is applied.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint8_t kReversedView = 3;  // bit of kViewFlags
constexpr uint8_t kGameHeld = 3;      // bit of kGameState
constexpr int16_t kReversedShift = 40;
constexpr int16_t kAlongNear = 28;  // the along-field window, ahead of the camera
constexpr int16_t kAlongFar = 30;
constexpr int16_t kAlongLowest = -496;
constexpr int16_t kAlongHighest = 400;
constexpr int16_t kAcrossWindow = 2;
constexpr int16_t kAcrossLimit = 240;

uint32_t word(int16_t v) { return static_cast<uint16_t>(v); }

}  // namespace

extern "C" {

// Per-frame entry: the ball, unless a play timer runs or the game is held.
void func_0176E0(void) {
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(kGameHeld), AbsW(ram::kGameState));
    if (b_to(kNe, at_01B672)) return;
    lea(AbsW(ram::kBallObject), An(3));
    fall_to(at_0176F6);
}

// The step for the object at A3.
void func_0176F6(void) {
    move<W>(Disp(3, obj::kAcross), Dn(2));
    move<W>(Disp(3, obj::kAlong), Dn(3));
    move<W>(Dn(2), AbsW(ram::kCameraObjectAcross));
    move<W>(Dn(3), AbsW(ram::kCameraObjectAlong));
    btst(Imm(kReversedView), AbsW(ram::kViewFlags));
    if (!beq()) {
        neg<W>(Dn(2));
        neg<W>(Dn(3));
        subi<W>(kReversedShift, Dn(3));
    }
    move<W>(Dn(3), Dn(0));
    sub<W>(AbsW(ram::kAlongScroll), Dn(0));
    cmpi<W>(kAlongNear, Dn(0));
    if (blt()) {
        move<W>(Dn(3), Dn(0));
        subi<W>(kAlongNear, Dn(0));
        cmpi<W>(word(kAlongLowest), Dn(0));
        if (!bge()) move<W>(Imm(word(kAlongLowest)), Dn(0));
        move<W>(Dn(0), AbsW(ram::kAlongScroll));
    } else {
        cmpi<W>(kAlongFar, Dn(0));
        if (!ble()) {
            move<W>(Dn(3), Dn(0));
            subi<W>(kAlongFar, Dn(0));
            cmpi<W>(kAlongHighest, Dn(0));
            if (!ble()) move<W>(Imm(kAlongHighest), Dn(0));
            move<W>(Dn(0), AbsW(ram::kAlongScroll));
            bra();  // over the lower side's move
        }
    }
    move<W>(Dn(2), Dn(0));
    sub<W>(AbsW(ram::kAcrossScroll), Dn(0));
    cmpi<W>(word(-kAcrossWindow), Dn(0));
    if (blt()) {
        move<W>(Dn(2), Dn(1));
        addq<W>(kAcrossWindow, Dn(1));
        cmpi<W>(word(-kAcrossLimit), Dn(1));
        if (!bge()) move<W>(Imm(word(-kAcrossLimit)), Dn(1));
        move<W>(Dn(1), AbsW(ram::kAcrossScroll));
        return rts();
    }
    cmpi<W>(kAcrossWindow, Dn(0));
    if (ble()) return rts();
    move<W>(Dn(2), Dn(1));
    subq<W>(kAcrossWindow, Dn(1));
    cmpi<W>(kAcrossLimit, Dn(1));
    if (!ble()) move<W>(Imm(kAcrossLimit), Dn(1));
    move<W>(Dn(1), AbsW(ram::kAcrossScroll));
    rts();
}

}  // extern "C"
