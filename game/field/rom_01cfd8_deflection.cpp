// The ball's flight interrupted: ROM $01E64E-$01E77B. Two deflections (a
// hand on the ball in the air), the bounce on the ground, the scatter of
// the horizontal velocities all three end in, and the landing drift the
// kick handlers add to their aim point.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kNoAimPoint = 20000;
constexpr uint16_t kDeflectSound = 2;
constexpr uint16_t kUpwardSound = 47;
constexpr uint16_t kAwaySound = 48;
constexpr uint16_t kScatterSound = 50;
constexpr int16_t kScatterFloor = 1024;
constexpr uint16_t kDriftScale = 13;

const AbsW kBallHeight(ram::kBallObject + obj::kHeight);
const AbsW kBallRise(ram::kBallObject + obj::kVelocityUp);
const AbsW kBallHeading(ram::kBallObject + obj::kFacing);

bool sound(uint32_t site, uint16_t number) {
    move<W>(Imm(number), PreDec(7));
    return bsr_w(site, at_01C128);
}

// The two sounds, the crowd and the end of the aim point every deflection
// starts with.
bool deflection_start(uint32_t first_site, uint16_t second, uint32_t second_site) {
    if (sound(first_site, kDeflectSound)) return true;
    addi<W>(200, AbsW(ram::kPsgLevel));
    if (sound(second_site, second)) return true;
    move<W>(Imm(kNoAimPoint), AbsW(ram::kAimPointAcross));
    move<B>(Imm(0xFF), AbsW(ram::kDisplayMarker));
    return false;
}

// One axis of the drift: the vector word at (A0)+ x 13 x q (D1), its high
// word added to the aim word.
void drift_axis(const PostInc &vector, uint32_t aim) {
    move<W>(vector, Dn(0));
    muls(Imm(kDriftScale), Dn(0));
    {
        Span span;
        muls(Dn(1), Dn(0));
        swap(Dn(0));
    }
    add<W>(Dn(0), AbsW(aim));
}

}  // namespace

extern "C" {

// Knocked upward: a rise of 1024 to 3071.
void func_01E64E(void) {
    if (deflection_start(0x01E652, kUpwardSound, 0x01E660)) return;
    move<W>(Imm(2048), Dn(0));
    if (bsr_w(0x01E672, at_01C09C)) return;
    addi<W>(1024, Dn(0));
    move<W>(Dn(0), kBallRise);
    bra_to(at_01E6D0);
}

// Knocked away: a vertical speed of -7680 to 2559; a falling ball is
// knocked to the ground, out of the contacts.
void func_01E682(void) {
    if (deflection_start(0x01E686, kAwaySound, 0x01E694)) return;
    move<W>(Imm(10240), Dn(0));
    if (bsr_w(0x01E6A6, at_01C09C)) return;
    subi<W>(7680, Dn(0));
    move<W>(Dn(0), kBallRise);
    if (b_to(kPl, at_01E6D0)) return;
    bset(Imm(obj::kContactMode), AbsW(ram::kBallFlags));
    clr<W>(AbsW(ram::kBallObject + obj::kVelocityAcross));
    clr<W>(AbsW(ram::kBallObject + obj::kVelocityAlong));
    fall_to(at_01E6C4);
}

// The bounce: on the ground, the vertical speed reversed and halved.
void func_01E6C4(void) {
    clr<W>(kBallHeight);
    neg<W>(kBallRise);
    asr(kBallRise);
    fall_to(at_01E6D0);
}

// The scatter of both horizontal velocities; the ball has bounced.
void func_01E6D0(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kA0, PreDec(7));
    lea(AbsW(ram::kBallObject + obj::kVelocityAcross), An(0));
    if (bsr_w(0x01E6D8, at_01E6F0)) return;
    lea(AbsW(ram::kBallObject + obj::kVelocityAlong), An(0));
    if (bsr_w(0x01E6E0, at_01E6F0)) return;
    bset(Imm(4), AbsW(ram::kBallFlags));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kA0);
    rts();
}

// The velocity word at A0 keeps a quarter of itself plus a push that grows
// with the rise; the push's low bits pick the ball's heading.
void func_01E6F0(void) {
    move<W>(kBallRise, Dn(0));
    cmpi<W>(kScatterFloor, Dn(0));
    if (!bge()) move<W>(Imm(kScatterFloor), Dn(0));
    muls(Imm(9), Dn(0));
    asr<L>(Imm(3), Dn(0));
    if (bsr_w(0x01E706, at_01C090)) return;
    move<W>(Dn(0), kBallHeading);
    andi<W>(7, kBallHeading);
    move<W>(Ind(0), Dn(2));
    {
        Span span;
        asr<W>(Imm(2), Dn(2));
        add<W>(Dn(0), Dn(2));
    }
    move<W>(Dn(2), Ind(0));
    cmpi<W>(kScatterFloor, kBallRise);
    if (blt()) return rts();
    if (sound(0x01E72A, kScatterSound)) return;
    rts();
}

// The landing drift: the aim point moves by the drift vector, scaled by
// 13/65536 of the flight time squared over 64.
void func_01E730(void) {
    movem_to<L>(kD0 | kD1 | kA0, PreDec(7));
    move<W>(AbsW(ram::kWind), Dn(0));
    if (!bmi()) {
        btst(Imm(6), AbsW(ram::kGameState));
        if (!beq()) eori<W>(4, Dn(0));
        {
            Span span;
            lsl<W>(Imm(2), Dn(0));
            lea(AbsL(rom::kDirectionVectorTable), An(0));
            adda<W>(Dn(0), An(0));
        }
        move<W>(AbsW(ram::kFlightTime), Dn(1));
        {
            Span span;
            mulu(Dn(1), Dn(1));
            lsr<L>(Imm(6), Dn(1));
        }
        drift_axis(PostInc(0), ram::kAimPointAcross);
        drift_axis(PostInc(0), ram::kAimPointAlong);
    }
    movem_from<L>(PostInc(7), kD0 | kD1 | kA0);
    rts();
}

}  // extern "C"
