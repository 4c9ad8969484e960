// The kick-off, the place kick and its holder, the punt: ROM $01F160-$01F5FF.
//
// A kicker fixes a mark a set distance from where his slot starts, runs at
// it through the movement gate while kick_power follows the distance still
// to go (until a pad's button freezes it), and kicks on the frame he has
// passed it: by the computer's own choice of vector, or from the pad's
// power and aim.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kKickOffRunUp = 48;
constexpr int16_t kPlaceKickRunUp = 33;
constexpr int16_t kMeterPeak = 24;
constexpr uint16_t kKickSound = 46;
constexpr uint16_t kKickOffInFlight = 0xFFEB;
constexpr uint16_t kPlaceKickInFlight = 0xFFDF;
constexpr uint8_t kCoverage = 10;
constexpr int8_t kKickOffSpeed = 20;
constexpr int8_t kShortKickSpeed = 25;
constexpr int16_t kShortKick = -160;
constexpr uint16_t kKickerMarks = 0x3F;  // +67: bits 6 and 7 cleared
constexpr int16_t kGoalPostsAlong = 480;
constexpr int16_t kHolderAnimation = 15;
constexpr int16_t kPuntRunUp = 24;
constexpr uint16_t kPuntInFlight = 0xFFE7;
constexpr int16_t kPuntLanding = 280;  // a longer punt is pushed sideways
constexpr int16_t kPuntPush = 336;

// The power meter for a meter base m in D1.w: 24 - m, or 24 - 4 x (-m)
// below 0; frozen once bit 15 is set. clamp keeps a negative result at 0.
void power_meter(bool clamp) {
    tst<W>(AbsW(ram::kKickPower));
    if (bmi()) return;
    tst<W>(Dn(1));
    if (bmi()) {
        Span span;
        neg<W>(Dn(1));
        lsl<W>(Imm(2), Dn(1));
    }
    {
        Span span;
        moveq(kMeterPeak, Dn(2));
        sub<W>(Dn(1), Dn(2));
    }
    if (clamp) {
        if (bmi()) clr<W>(Dn(2));
    }
    move<W>(Dn(2), AbsW(ram::kKickPower));
}

// Sound 46, the word pushed for the callee to remove.
bool kick_sound(uint32_t site) {
    move<W>(Imm(kKickSound), PreDec(7));
    return bsr_w(site, at_01C128);
}

// The holder's turn and his animation 15, restarted.
bool holder_pose(uint32_t site) {
    scc(kT, Disp(3, obj::kAnimation));
    moveq(kHolderAnimation, Dn(0));
    return bsr_w(site, at_01D92E);
}

}  // namespace

extern "C" {

// The kick-off: a run-up from 48 behind the slot's start, the onside check
// of the kicking side, then the kick, the coverage and the receiver.
void func_01F160(void) {
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        move<W>(Disp(3, obj::kAlong), Disp(3, obj::kState));
        subi<W>(kKickOffRunUp, Disp(3, obj::kState));
        clr<W>(AbsW(ram::kKickPower));
        clr<W>(AbsW(ram::kKickAim));
    }
    move<W>(Disp(3, obj::kAlong), Dn(1));
    sub<W>(Disp(3, obj::kState), Dn(1));
    if (!bmi()) {
        {
            Span span;
            lsr<W>(Imm(1), Dn(1));
            subq<W>(4, Dn(1));
        }
        power_meter(false);
        moveq(5, Dn(0));
        return bra_to(at_02154C);
    }
    move<W>(Imm(2), AbsW(ram::kResultCode));
    move<W>(Imm(12), AbsW(ram::kPlayCategory));
    move<B>(Imm(0xFF), AbsW(ram::kCreditedPlayer));
    moveq(kKickOffSpeed, Dn(3));
    move<W>(Imm(10), AbsW(ram::kBallObject + obj::kHeight));
    // Onside: the second to eleventh players of the side not in possession
    // stay behind the spot.
    lea(AbsW(ram::kSecondTeamObjects + obj::kRecordSize), An(0));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) lea(AbsW(ram::kFieldObjects + obj::kRecordSize), An(0));
    moveq(9, Dn(2));
    do {
        move<W>(AbsW(ram::kBallSpot), Dn(0));
        cmp<W>(Disp(0, obj::kAlong), Dn(0));
        if (bgt()) return jmp_l(at_01A718);
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(2)));
    if (kick_sound(0x01F1F6)) return;
    andi<B>(kKickerMarks, Disp(3, obj::kFlagsB));
    bclr(Imm(1), AbsW(ram::kMenuFlags));
    move<W>(Imm(4), Disp(3, obj::kFacing));
    bset(Imm(1), AbsW(ram::kPlayFlags));
    bclr(Imm(2), AbsW(ram::kBallFlags));
    bclr(Imm(2), AbsW(ram::kMenuFlags));
    if (beq()) {
        move<W>(Imm(160), Dn(0));
        if (bsr_w(0x01F222, at_01C09C)) return;
        subi<W>(480, Dn(0));
        move<W>(Dn(0), Dn(1));
        move<W>(Imm(592), Dn(0));
        if (bsr_w(0x01F230, at_01C09C)) return;
        subi<W>(296, Dn(0));
        bra();
    } else {
        move<W>(AbsW(ram::kKickPower), Dn(1));
        {
            Span span;
            andi<W>(0x7FFF, Dn(1));
            mulu(Imm(20), Dn(1));
            neg<W>(Dn(1));
            addi<W>(80, Dn(1));
            cmpi<W>(static_cast<uint16_t>(-96), Dn(1));
        }
        if (!blt()) move<W>(Imm(static_cast<uint16_t>(-96)), Dn(1));
        moveq(112, Dn(0));
        if (bsr_w(0x01F256, at_01C09C)) return;
        sub<W>(Dn(0), Dn(1));
        cmpi<W>(static_cast<uint16_t>(kShortKick), Dn(1));
        if (!blt()) {
            moveq(kShortKickSpeed, Dn(3));
            move<W>(Imm(1), AbsW(ram::kBallObject + obj::kHeight));
        }
        move<W>(AbsW(ram::kKickAim), Dn(0));
        add<W>(Dn(0), Dn(0));
    }
    moveq(0, Dn(2));
    move<B>(Disp(3, obj::kKickFactor), Dn(2));
    {
        Span span;
        addi<B>(127, Dn(2));
        muls(Dn(2), Dn(1));
        asr<L>(Imm(7), Dn(1));
    }
    bset(Imm(0), AbsW(ram::kPlayFlags));
    move<W>(Imm(kKickOffInFlight), AbsW(ram::kBallState));
    bset(Imm(4), AbsW(ram::kBallFlags));
    subq<W>(8, AbsW(ram::kBallObject + obj::kAlong));
    if (bsr_w(0x01F29C, at_020BB6)) return;
    if (bsr_w(0x01F2A0, at_01E730)) return;
    clr<W>(AbsW(ram::kTossFlag));
    lea(AbsW(ram::kFieldObjects), An(0));
    moveq(21, Dn(2));
    do {
        btst(Imm(5), Disp(0, obj::kFlagsA));
        if (!beq()) {
            move<W>(Disp(0, obj::kSlotOffset), Dn(0));
            {
                Span span;
                addq<W>(obj::kSlotSize, Dn(0));
                andi<W>(obj::kSlotMask, Dn(0));
            }
            move<B>(Imm(kCoverage), Idx(0, obj::kQueue, Dn(0)));
            btst(Imm(obj::kBusy), Disp(0, obj::kFlagsA));
            if (beq()) {
                move<W>(Dn(0), Disp(0, obj::kSlotOffset));
                bset(Imm(obj::kSlotEntered), Disp(0, obj::kFlagsA));
            }
        }
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbf(Dn(2)));
    if (bsr_w(0x01F2F4, at_01F600)) return;
    bra_to(at_020D08);
}

// The holder: turned one step and posed until the place kick is in the air,
// then turned back.
void func_01F2FC(void) {
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        subq<W>(1, Disp(3, obj::kFacing));
        if (holder_pose(0x01F30E)) return;
    }
    cmpi<W>(kPlaceKickInFlight, AbsW(ram::kBallState));
    if (b_to(kNe, at_01B672)) return;
    addq<W>(1, Disp(3, obj::kFacing));
    if (holder_pose(0x01F32C)) return;
    bra_to(at_020D08);
}

// The place kick: a run-up to 33 ahead, then a kick through the point 0
// across on the line 480 along (the computer's own aim, with a random
// spread narrowed by the kicker's accuracy) or from the pad.
void func_01F332(void) {
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_020D08)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        bset(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
        btst(Imm(3), AbsW(ram::kPlayFlags));
        if (beq()) {
            moveq(1, Dn(0));
            moveq(70, Dn(1));
            if (bsr_w(0x01F34E, at_01B19E)) return;
        }
        move<W>(Disp(3, obj::kAlong), Dn(0));
        addi<W>(kPlaceKickRunUp, Dn(0));
        move<W>(Dn(0), Disp(3, obj::kState));
        clr<W>(AbsW(ram::kKickPower));
    }
    move<W>(Disp(3, obj::kState), Dn(1));
    sub<W>(Disp(3, obj::kAlong), Dn(1));
    if (!bmi()) {
        subq<W>(3, Dn(1));
        power_meter(true);
        moveq(1, Dn(0));
        return bra_to(at_02154C);
    }
    addi<W>(200, AbsW(ram::kPsgLevel));
    move<W>(Imm(4), AbsW(ram::kResultCode));
    move<B>(Disp(3, obj::kAnnouncedByte), AbsW(ram::kCreditedPlayer));
    move<W>(Imm(static_cast<uint16_t>(-8)), AbsW(ram::kPlayCategory));
    andi<B>(kKickerMarks, Disp(3, obj::kFlagsB));
    if (kick_sound(0x01F39E)) return;
    subi<W>(10, AbsW(ram::kBallObject + obj::kAcross));
    bclr(Imm(1), AbsW(ram::kMenuFlags));
    bclr(Imm(2), AbsW(ram::kMenuFlags));
    if (beq()) {
        moveq(20, Dn(4));
        moveq(80, Dn(0));
        if (bsr_w(0x01F3B6, at_01C09C)) return;
        addi<W>(360, Dn(0));
        move<W>(Dn(0), Dn(1));
        moveq(0, Dn(0));
        move<B>(Disp(3, obj::kKickFactor), Dn(0));
        {
            Span span;
            lsl<W>(Imm(3), Dn(0));
            add<W>(Dn(0), Dn(1));
            move<W>(Dn(1), Dn(0));
        }
        add<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(0));
        subi<W>(640, Dn(0));
        if (!bmi()) moveq(16, Dn(4));
        moveq(20, Dn(0));
        if (bsr_w(0x01F3DA, at_01C09C)) return;
        moveq(16, Dn(2));
        tst<W>(Dn(0));
        if (beq()) moveq(32, Dn(2));
        sub<B>(Disp(3, obj::kAccuracy), Dn(2));
        {
            Span span;
            andi<W>(0xFF, Dn(2));
            lsl<W>(Imm(4), Dn(2));
            move<W>(Dn(2), Dn(0));
        }
        if (bsr_w(0x01F3F2, at_01C09C)) return;
        {
            Span span;
            lsr<W>(Imm(1), Dn(2));
            sub<W>(Dn(2), Dn(0));  // dev
        }
        // q = (distance - D3) x ball +0 / D3 with D3 = 480 - ball +36.
        move<W>(Imm(kGoalPostsAlong), Dn(3));
        sub<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(3));
        move<W>(Dn(1), Dn(2));
        sub<W>(Dn(3), Dn(2));
        muls(AbsW(ram::kBallObject + obj::kAcross), Dn(2));
        // A ball on the line 480 itself (never on the field) would divide
        // by 0 and stop the program: it aims as from across-field 0.
        tst<W>(Dn(3));
        if (!beq()) {
            divs(Dn(3), Dn(2), 0x01F41A);
            sub<W>(Dn(2), Dn(0));
        }
        sub<W>(AbsW(ram::kBallObject + obj::kAcross), Dn(0));
        clr<W>(AbsW(ram::kAimPointAcross));
        move<W>(Imm(180), AbsW(ram::kBallLoft));
        if (bsr_w(0x01F434, at_01E730)) return;
        sub<W>(AbsW(ram::kAimPointAcross), Dn(0));
        bra();
    } else {
        move<W>(AbsW(ram::kKickPower), Dn(1));
        {
            Span span;
            andi<W>(0x7FFF, Dn(1));
            move<W>(Dn(1), Dn(4));
            lsr<W>(Imm(1), Dn(4));
            addq<W>(8, Dn(4));
            lsl<W>(Imm(3), Dn(1));
            addi<W>(176, Dn(1));
            moveq(0, Dn(0));
        }
        move<B>(Disp(3, obj::kKickFactor), Dn(0));
        {
            Span span;
            lsl<W>(Imm(3), Dn(0));
            add<W>(Dn(0), Dn(1));
            moveq(24, Dn(0));
        }
        sub<B>(Disp(3, obj::kAccuracy), Dn(0));
        {
            Span span;
            andi<W>(0xFF, Dn(0));
            lsl<W>(Imm(2), Dn(0));
        }
        if (bsr_w(0x01F47A, at_01C090)) return;
        move<W>(AbsW(ram::kKickAim), Dn(2));
        {
            Span span;
            add<W>(Dn(2), Dn(2));
            add<W>(Dn(2), Dn(0));
        }
    }
    move<W>(Imm(kPlaceKickInFlight), AbsW(ram::kBallState));
    bset(Imm(4), AbsW(ram::kBallFlags));
    bclr(Imm(2), AbsW(ram::kBallFlags));
    bclr(Imm(5), AbsW(ram::kBallFlags));
    move<W>(Imm(4), AbsW(ram::kBallObject + obj::kHeight));
    move<W>(Dn(4), Dn(3));
    if (bsr_w(0x01F4A8, at_020BB6)) return;
    bclr(Imm(obj::kBusy), Disp(3, obj::kFlagsA));
    bra_to(at_020D08);
}

// The punt: a run-up to 24 ahead, then a kick of 320 to 479 plus eight
// times the distance factor (pushed 336 across when it would come down at
// 280 or beyond) or the pad's power and aim; its speed grows with the
// distance from 320.
void func_01F4BC(void) {
    tst<W>(AbsW(ram::kPlayTimer));
    if (b_to(kNe, at_01EEE8)) return;
    bclr(Imm(obj::kSlotEntered), Disp(3, obj::kFlagsA));
    if (!beq()) {
        move<W>(Disp(3, obj::kAlong), Dn(0));
        addi<W>(kPuntRunUp, Dn(0));
        move<W>(Dn(0), Disp(3, obj::kState));
        clr<W>(AbsW(ram::kKickPower));
    }
    move<W>(Disp(3, obj::kState), Dn(1));
    sub<W>(Disp(3, obj::kAlong), Dn(1));
    if (!bmi()) {
        subq<W>(3, Dn(1));
        power_meter(false);
        moveq(0, Dn(0));
        return bra_to(at_02154C);
    }
    move<W>(Imm(8), AbsW(ram::kPlayCategory));
    move<W>(Imm(5), AbsW(ram::kResultCode));
    move<B>(Imm(0xFF), AbsW(ram::kCreditedPlayer));
    andi<B>(kKickerMarks, Disp(3, obj::kFlagsB));
    if (kick_sound(0x01F514)) return;
    bset(Imm(0), AbsW(ram::kPlayFlags));
    bclr(Imm(1), AbsW(ram::kMenuFlags));
    bclr(Imm(2), AbsW(ram::kBallFlags));
    bclr(Imm(2), AbsW(ram::kMenuFlags));
    if (beq()) {
        move<W>(Imm(160), Dn(0));
        if (bsr_w(0x01F532, at_01C09C)) return;
        addi<W>(320, Dn(0));
        moveq(0, Dn(1));
        move<B>(Disp(3, obj::kKickFactor), Dn(1));
        {
            Span span;
            lsl<W>(Imm(3), Dn(1));
            add<W>(Dn(0), Dn(1));
            moveq(24, Dn(0));
        }
        sub<B>(Disp(3, obj::kAccuracy), Dn(0));
        {
            Span span;
            andi<W>(0xFF, Dn(0));
            lsl<W>(Imm(3), Dn(0));
        }
        if (bsr_w(0x01F552, at_01C090)) return;
        move<W>(Dn(1), Dn(2));
        add<W>(AbsW(ram::kBallObject + obj::kAlong), Dn(2));
        cmpi<W>(kPuntLanding, Dn(2));
        if (!blt()) {
            tst<W>(AbsW(ram::kBallSpotAcross));
            if (bmi()) {
                addi<W>(kPuntPush, Dn(0));
            } else {
                subi<W>(kPuntPush, Dn(0));
                bra();
            }
        }
        bra();
    } else {
        move<W>(AbsW(ram::kKickPower), Dn(1));
        {
            Span span;
            andi<W>(0x7FFF, Dn(1));
            addi<W>(24, Dn(1));
            moveq(30, Dn(2));
        }
        add<B>(Disp(3, obj::kKickFactor), Dn(2));
        {
            Span span;
            mulu(Dn(2), Dn(1));
            mulu(Imm(560), Dn(1));
        }
        divu(Imm(2160), Dn(1), 0x01F59A);
        moveq(24, Dn(0));
        sub<B>(Disp(3, obj::kAccuracy), Dn(0));
        {
            Span span;
            andi<W>(0xFF, Dn(0));
            lsl<W>(Imm(3), Dn(0));
        }
        if (bsr_w(0x01F5A8, at_01C090)) return;
        move<W>(AbsW(ram::kKickAim), Dn(2));
        {
            Span span;
            add<W>(Dn(2), Dn(0));
            add<W>(Dn(2), Dn(2));
            add<W>(Dn(2), Dn(0));
        }
    }
    move<W>(Imm(kPuntInFlight), AbsW(ram::kBallState));
    bclr(Imm(1), AbsW(ram::kSeriesFlags));
    bclr(Imm(4), AbsW(ram::kBallFlags));
    move<W>(Dn(1), Dn(3));
    subi<W>(320, Dn(3));
    if (bmi()) neg<W>(Dn(3));
    {
        Span span;
        lsr<W>(Imm(5), Dn(3));
        addi<W>(12, Dn(3));
    }
    addq<W>(8, AbsW(ram::kBallObject + obj::kAlong));
    move<W>(Imm(4), AbsW(ram::kBallObject + obj::kHeight));
    if (bsr_w(0x01F5E6, at_020BB6)) return;
    if (bsr_w(0x01F5EA, at_01E730)) return;
    bra_to(at_020D08);
}

}  // extern "C"
