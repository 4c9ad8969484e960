// Steering a player: ROM $02154C-$0215FF, the gate that holds a hit player
// of the side without the ball near the spot, and the movement step that
// accelerates toward one of eight directions within the speed class's limit.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kGateWidth = 72;
constexpr uint16_t kHeldCounterCap = 80;
constexpr uint8_t kTiringClass = 6;  // above it a carrier may tire
constexpr uint8_t kBaseStrength = 10;

const AbsW kPlayFlags(ram::kPlayFlags);

}  // namespace

extern "C" {

// The gate: a hit player of the side without the ball stands while he is
// within -71..72 of the spot across the field.
void func_02154C(void) {
    tst<W>(Disp(3, obj::kHitCounter));
    if (b_to(kEq, at_021590)) return;
    btst(Imm(obj::kOffence), Disp(3, obj::kFlagsA));
    if (b_to(kNe, at_021590)) return;
    btst(Imm(0), kPlayFlags);
    if (b_to(kNe, at_021590)) return;
    move<W>(Disp(3, obj::kAcross), Dn(2));
    sub<W>(AbsW(ram::kBallSpotAcross), Dn(2));
    cmpi<W>(kGateWidth, Dn(2));
    if (b_to(kGt, at_021590)) return;
    cmpi<W>(static_cast<uint16_t>(-kGateWidth), Dn(2));
    if (b_to(kLe, at_021590)) return;
    cmpi<W>(kHeldCounterCap, Disp(3, obj::kHitCounter));
    if (b_to(kLt, at_01B672)) return;
    move<W>(Imm(kHeldCounterCap), Disp(3, obj::kHitCounter));
    bra_to(at_01B672);
}

// The movement step toward direction D0 (8..15: none).
void func_021590(void) {
    andi<W>(0x000F, Dn(0));
    cmpi<W>(7, Dn(0));
    if (bhi()) return rts();
    cmp<W>(AbsW(ram::kBallState), Dn(6));
    if (beq()) {
        move<W>(Dn(0), AbsW(ram::kBallObject + obj::kFacing));
        cmpi<B>(kTiringClass, Disp(3, obj::kSpeedClass));
        if (bhi()) {
            moveq(31, Dn(1));
            btst(Imm(0), kPlayFlags);
            if (!beq()) moveq(15, Dn(1));
            and_<B>(AbsL(port::kVdpHvCounter), Dn(1));
            if (beq()) subq<B>(1, Disp(3, obj::kSpeedClass));
        }
    }
    bclr(Imm(obj::kBackpedal), Disp(3, obj::kFlagsA));
    move<W>(Dn(0), Dn(1));
    // A player of the side with the ball behind the spot backpedals: he
    // faces the other way while he moves back.
    bool turn = false;
    btst(Imm(1), AbsW(ram::kMenuFlags));
    if (bne()) turn = true;
    else {
        btst(Imm(0), AbsW(ram::kMenuFlags));
        if (bne()) turn = true;
    }
    if (turn) {
        btst(Imm(obj::kOffence), Disp(3, obj::kFlagsA));
        if (bne()) {
            move<W>(Disp(3, obj::kAlong), Dn(2));
            cmp<W>(AbsW(ram::kBallSpot), Dn(2));
            if (blt()) {
                cmpi<W>(3, Dn(1));
                if (!blt()) {
                    cmpi<W>(5, Dn(1));
                    if (!bgt()) {
                        {
                            Span span;
                            addq<W>(4, Dn(1));
                            andi<W>(7, Dn(1));
                        }
                        bset(Imm(obj::kBackpedal), Disp(3, obj::kFlagsA));
                    }
                }
            }
        }
    }
    move<W>(Dn(1), Disp(3, obj::kFacing));
    {
        Span span;
        lea(AbsL(rom::kDirectionVectorTable), An(0));
        move<W>(Dn(0), Dn(1));
        add<W>(Dn(1), Dn(1));
        add<W>(Dn(1), Dn(1));
    }
    move<W>(Idx(0, 0, Dn(1)), Dn(2));
    move<W>(Idx(0, 2, Dn(1)), Dn(3));
    // The velocity keeps its signs (a still component takes the new one).
    move<W>(Disp(3, obj::kVelocityAcross), Dn(1));
    if (beq()) move<W>(Dn(2), Dn(1));
    eor<W>(Dn(2), Dn(1));
    move<W>(Disp(3, obj::kVelocityAlong), Dn(4));
    if (beq()) move<W>(Dn(3), Dn(4));
    {
        Span span;
        eor<W>(Dn(3), Dn(4));
        or_<W>(Dn(4), Dn(1));
    }
    if (!bmi()) bset(Imm(obj::kDriven), Disp(3, obj::kFlagsA));
    moveq(kBaseStrength, Dn(1));
    add<B>(Disp(3, obj::kKickFactor), Dn(1));
    mulu(AbsW(ram::kMotionScale), Dn(1));
    {
        Span span;
        asr<W>(Imm(3), Dn(1));
        muls(Dn(1), Dn(2));
        asr<L>(Imm(5), Dn(2));
        muls(Dn(7), Dn(2));
    }
    add<W>(Disp(3, obj::kVelocityAcross), Dn(2));
    {
        Span span;
        muls(Dn(1), Dn(3));
        asr<L>(Imm(5), Dn(3));
        muls(Dn(7), Dn(3));
    }
    add<W>(Disp(3, obj::kVelocityAlong), Dn(3));
    {
        Span span;
        move<W>(Dn(2), Dn(1));
        muls(Dn(1), Dn(1));
        move<W>(Dn(3), Dn(4));
        muls(Dn(4), Dn(4));
        add<L>(Dn(4), Dn(1));
        moveq(0, Dn(4));
    }
    move<B>(Disp(3, obj::kSpeedClass), Dn(4));
    move<B>(Disp(3, obj::kIndexLow), Dn(0));
    cmp<B>(AbsW(ram::kSpeedOverrideObject), Dn(0));
    if (beq()) move<B>(AbsW(ram::kSpeedOverrideClass), Dn(4));
    {
        Span span;
        lsl<W>(Imm(2), Dn(4));
        lea(AbsL(rom::kSpeedLimitTable), An(0));
    }
    cmp<L>(Idx(0, 0, Dn(4)), Dn(1));
    if (bhi()) {
        bclr(Imm(obj::kDriven), Disp(3, obj::kFlagsA));
        return rts();
    }
    move<W>(Dn(2), Disp(3, obj::kVelocityAcross));
    move<W>(Dn(3), Disp(3, obj::kVelocityAlong));
    rts();
}

}  // extern "C"
