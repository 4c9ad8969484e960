// Coverage: the zone grid, the zone and man coverage behaviours and their
// aim at a lead point ahead of the followed player: ROM $020382-$0205D3.
//
// The grid holds four rows of three points ahead of the ball spot. A zone
// defender takes the first of the first six players of the side in
// possession inside his point's box and follows him while he stays inside;
// a man defender follows the player his slot names.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kGridEnd = 480;  // 80 beyond the goal line
constexpr int16_t kGridDepth = 320;
constexpr int16_t kZoneSide = 216;
constexpr int16_t kBoxWidth = 104;
constexpr int16_t kPointReached = 24;
constexpr int16_t kWatched = 5;  // the first six players of the side, less one
constexpr int8_t kManDelay = 25;
constexpr int16_t kLeadBase = 80;
constexpr int8_t kBehind = -16;  // along-field offsets of the aim
constexpr int8_t kAhead = 24;
constexpr int8_t kDeepBehind = -24;
constexpr int16_t kDeepLine = 376;
constexpr uint8_t kAheadBehaviour = 32;

// The slot's zone point: D2.w = 4 x byte 1 (slot offset in D4.w), A0 the
// list.
void zone_entry() {
    moveq(0, Dn(2));
    move<B>(Idx(3, obj::kSlotParam1, Dn(4)), Dn(2));
    lsl<W>(Imm(2), Dn(2));
    lea(AbsW(ram::kZonePoints), An(0));
}

// |D.w| in place.
void absolute(Dn d) {
    if (bpl()) return;
    neg<W>(d);
}

}  // namespace

extern "C" {

// The zone coverage: searching (+114 negative) or following the player
// whose record offset +114 holds; re-aims every +73 / 2 frames.
void func_020382(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    move<W>(Dn(0), Dn(4));
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        scc(kT, Disp(3, obj::kSteer));
        clr<B>(Disp(3, obj::kDecisionTimer));
    }
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (bmi()) {
        move<B>(Disp(3, obj::kInterval), Dn(1));
        lsr<B>(Imm(1), Dn(1));
        move<B>(Dn(1), Disp(3, obj::kDecisionTimer));
        scc(kT, Disp(3, obj::kMoveDirection));
        tst<W>(Disp(3, obj::kSteer));
        if (b_to(kPl, at_02054E)) return;
        lea(AbsW(ram::kFieldObjects), An(1));
        btst(Imm(1), AbsW(ram::kGameState));
        if (!beq()) lea(AbsW(ram::kSecondTeamObjects), An(1));
        zone_entry();
        moveq(kWatched, Dn(3));
        do {
            if (bsr_w(0x0203DA, at_020488)) return;
            if (beq()) {
                move<W>(Disp(1, obj::kIndex), Dn(0));
                lsl<W>(Imm(7), Dn(0));
                move<W>(Dn(0), Disp(3, obj::kSteer));
                bset(Imm(obj::kCoverageMark), Disp(1, obj::kFlagsB));
                clr<B>(Disp(3, obj::kDecisionTimer));
                return rts();
            }
            lea(Disp(1, obj::kRecordSize), An(1));
        } while (dbf(Dn(3)));
        move<W>(Idx(0, 0, Dn(2)), Dn(0));
        sub<W>(Ind(3), Dn(0));
        move<W>(Idx(0, 2, Dn(2)), Dn(1));
        sub<W>(Disp(3, obj::kAlong), Dn(1));
        bool away = true;
        cmpi<W>(kPointReached, Dn(0));
        if (!bgt()) {
            cmpi<W>(static_cast<uint16_t>(-kPointReached), Dn(0));
            if (!blt()) {
                cmpi<W>(kPointReached, Dn(1));
                if (!bgt()) {
                    cmpi<W>(static_cast<uint16_t>(-kPointReached), Dn(1));
                    away = ble();
                }
            }
        }
        if (!away) return bra_to(at_01B672);
        if (bsr_w(0x020422, at_020D1A)) return;
        move<B>(Dn(0), Disp(3, obj::kMoveDirection));
    }
    // The followed player given up once he has left the box.
    tst<W>(Disp(3, obj::kSteer));
    if (!bmi()) {
        lea(AbsW(ram::kFieldObjects), An(1));
        adda<W>(Disp(3, obj::kSteer), An(1));
        bclr(Imm(obj::kCoverageMark), Disp(1, obj::kFlagsB));
        if (!beq()) {
            if (bsr_w(0x020446, at_02047C)) return;
            if (!beq()) scc(kT, Disp(3, obj::kSteer));
        }
    }
    move<B>(Disp(3, obj::kMoveDirection), Dn(0));
    if (bmi()) return rts();
    bra_to(at_02154C);
}

// The box test of the followed player (A1) against the defender's own
// zone point (slot offset in D4.w).
void func_02047C(void) {
    zone_entry();
    fall_to(at_020488);
}

// The box test: Z set and D0.w = 0 when the record at A1 lies within 104
// across and zone_half_depth along of entry D2.w / 4 of the list at A0.
void func_020488(void) {
    move<W>(Idx(0, 0, Dn(2)), Dn(0));
    sub<W>(Ind(1), Dn(0));
    cmpi<W>(kBoxWidth, Dn(0));
    if (bgt()) return rts();
    cmpi<W>(static_cast<uint16_t>(-kBoxWidth), Dn(0));
    if (blt()) return rts();
    move<W>(Idx(0, 2, Dn(2)), Dn(0));
    sub<W>(Disp(1, obj::kAlong), Dn(0));
    cmp<W>(AbsW(ram::kZoneHalfDepth), Dn(0));
    if (bgt()) return rts();
    neg<W>(Dn(0));
    cmp<W>(AbsW(ram::kZoneHalfDepth), Dn(0));
    if (bgt()) return rts();
    moveq(0, Dn(0));
    rts();
}

// The zone grid: four bands of equal depth from the spot toward 480 (at
// most 320 deep), three points across the middle of each.
void func_0204BC(void) {
    move<W>(Imm(kGridEnd), Dn(0));
    sub<W>(AbsW(ram::kBallSpot), Dn(0));
    cmpi<W>(kGridDepth, Dn(0));
    if (!blt()) move<W>(Imm(kGridDepth), Dn(0));
    {
        Span span;
        lsr<W>(Imm(2), Dn(0));
        move<W>(Dn(0), Dn(1));
        lsr<W>(Imm(1), Dn(1));
    }
    move<W>(Dn(1), AbsW(ram::kZoneHalfDepth));
    add<W>(AbsW(ram::kBallSpot), Dn(1));
    lea(AbsW(ram::kZonePoints), An(0));
    moveq(3, Dn(2));
    do {
        move<W>(Imm(static_cast<uint16_t>(-kZoneSide)), PostInc(0));
        move<W>(Dn(1), PostInc(0));
        clr<W>(PostInc(0));
        move<W>(Dn(1), PostInc(0));
        move<W>(Imm(kZoneSide), PostInc(0));
        move<W>(Dn(1), PostInc(0));
        add<W>(Dn(0), Dn(1));
    } while (dbf(Dn(2)));
    rts();
}

// The man coverage: the player of byte 1 (on the side in possession), a
// first aim after 25 frames, then every +73 / 2.
void func_0204FC(void) {
    btst(Imm(obj::kSteered), Disp(3, obj::kFlagsB));
    if (b_to(kNe, at_01B672)) return;
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        moveq(0, Dn(1));
        move<B>(Idx(3, obj::kSlotParam1, Dn(0)), Dn(1));
        btst(Imm(1), AbsW(ram::kGameState));
        if (!beq()) addi<W>(11, Dn(1));
        lsl<W>(Imm(7), Dn(1));
        move<W>(Dn(1), Disp(3, obj::kSteer));
        move<B>(Imm(kManDelay), Disp(3, obj::kDecisionTimer));
        scc(kT, Disp(3, obj::kMoveDirection));
    }
    sub<B>(Dn(7), Disp(3, obj::kDecisionTimer));
    if (b_to(kPl, at_0205D4)) return;
    move<B>(Disp(3, obj::kInterval), Dn(1));
    lsr<B>(Imm(1), Dn(1));
    move<B>(Dn(1), Disp(3, obj::kDecisionTimer));
    fall_to(at_02054E);
}

// The aim at the followed player: his position plus half his per-frame
// step times (distance + 80) / 32, 16 behind (24 ahead for behaviour 32,
// 24 behind from the 376 line on).
void func_02054E(void) {
    lea(AbsW(ram::kFieldObjects), An(1));
    adda<W>(Disp(3, obj::kSteer), An(1));
    scc(kT, Disp(3, obj::kMoveDirection));
    move<W>(Disp(1, obj::kAlong), Dn(0));
    sub<W>(Disp(3, obj::kAlong), Dn(0));
    absolute(Dn(0));
    move<W>(Ind(1), Dn(1));
    sub<W>(Ind(3), Dn(1));
    absolute(Dn(1));
    cmp<W>(Dn(1), Dn(0));
    if (!bgt()) {
        {
            Span span;
            lsr<W>(Imm(1), Dn(0));
            add<W>(Dn(1), Dn(0));
        }
        bra();
    } else {
        Span span;
        lsr<W>(Imm(1), Dn(1));
        add<W>(Dn(1), Dn(0));
    }
    {
        Span span;
        addi<W>(kLeadBase, Dn(0));
        lsr<W>(Imm(5), Dn(0));
    }
    move<B>(Disp(1, obj::kVelocityAcross), Dn(1));
    {
        Span span;
        ext<W>(Dn(1));
        muls(Dn(0), Dn(1));
        asr<W>(Imm(1), Dn(1));
    }
    add<W>(Ind(1), Dn(1));
    sub<W>(Ind(3), Dn(1));
    move<B>(Disp(1, obj::kVelocityAlong), Dn(2));
    {
        Span span;
        ext<W>(Dn(2));
        muls(Dn(0), Dn(2));
        asr<W>(Imm(1), Dn(2));
    }
    add<W>(Disp(1, obj::kAlong), Dn(2));
    moveq(kBehind, Dn(0));
    move<W>(Disp(3, obj::kSlotOffset), Dn(3));
    cmpi<B>(kAheadBehaviour, Idx(3, obj::kQueue, Dn(3)));
    if (beq()) moveq(kAhead, Dn(0));
    cmpi<W>(kDeepLine, Dn(2));
    if (!blt()) moveq(kDeepBehind, Dn(0));
    add<W>(Dn(0), Dn(2));
    sub<W>(Disp(3, obj::kAlong), Dn(2));
    {
        Span span;
        move<W>(Dn(1), Dn(0));
        move<W>(Dn(2), Dn(1));
    }
    if (bsr_w(0x0205CC, at_020D1A)) return;
    move<B>(Dn(0), Disp(3, obj::kMoveDirection));
    fall_to(at_0205D4);
}

}  // extern "C"
