// The play start: ROM $00F5C6-$00F79B.
//
// Run once as a play begins: the recording and the last play's flags are
// reset, both sides' players get their behaviour lists from the two chosen
// entries, a defender beyond the ball spot stops the play, and the side with
// the ball counts its late-down plays and keeps a history of the entries'
// property flag over its last plays.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint16_t kPlayCountdown = 1000;
constexpr uint16_t kSnapSound = 15;
constexpr uint8_t kFixedEntryBit = 4;
constexpr uint8_t kPossessionBit = 1;
constexpr uint8_t kPropertyBit = 0;    // of kMenuFlags: the entry's property flag
constexpr uint8_t kSpecialBit = 1;     // of kMenuFlags: a behaviour 16, 18 or 28 was handed out
constexpr uint8_t kOwnListsBit = 6;    // of kMenuFlags: the other side's lists are assigned
constexpr uint8_t kLiveBit = 7;        // of kMenuFlags: the play runs
constexpr uint8_t kCountedBit = 3;     // of kSeriesFlags
constexpr uint8_t kAttackFlag = 0x20;  // byte +66 of the side with the ball
constexpr uint16_t kOtherSideQueue = 2;
constexpr uint16_t kSideObjects = 11;
constexpr uint16_t kKeyPlayers = 3;
constexpr uint16_t kHistoryBits = 10;
constexpr uint16_t kThirdDown = 3;

}  // namespace

extern "C" {

void func_00F5C6(void) {
    movem_to<L>(kAllButA7, PreDec(7));
    if (jsr_l(0x00F5CA, at_01B39A)) return;
    if (jsr_l(0x00F5D0, at_0175DC)) return;
    clr<W>(AbsW(ram::kOverlayRows));
    clr<W>(AbsW(ram::kPlayFrames));
    move<W>(Imm(kPlayCountdown), AbsW(ram::kPlayClock));
    btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
    if (!bne()) {
        move<W>(Imm(kSnapSound), PreDec(7));
        if (jsr_l(0x00F5F2, at_01C128)) return;
    }
    bset(Imm(kLiveBit), AbsW(ram::kMenuFlags));
    move<W>(AbsW(ram::kBallSpot), AbsW(ram::kReferenceSpot));
    move<W>(Imm(1), AbsW(ram::kDelayAllowance));
    move<B>(Imm(0xFF), AbsW(ram::kReceptionCountdown));
    clr<W>(AbsW(ram::kPlayCategory));
    bclr(Imm(0), AbsW(ram::kPlayFlags));
    bclr(Imm(1), AbsW(ram::kPlayFlags));
    bclr(Imm(2), AbsW(ram::kPlayFlags));
    bclr(Imm(4), AbsW(ram::kPlayFlags));
    bclr(Imm(4), AbsW(ram::kMenuFlags));
    bclr(Imm(0), AbsW(ram::kMenuFlags));
    bclr(Imm(1), AbsW(ram::kMenuFlags));
    bclr(Imm(2), AbsW(ram::kOutcomeFlags));
    bclr(Imm(5), AbsW(ram::kOutcomeFlags));
    bclr(Imm(6), AbsW(ram::kOutcomeFlags));
    bclr(Imm(0), AbsW(ram::kOutcomeFlags));
    bclr(Imm(6), AbsW(ram::kRecordingFlags));
    bclr(Imm(2), AbsW(ram::kSeriesFlags));
    move<W>(Imm(0xFFFF), AbsW(ram::kTossTargets));
    move<B>(Imm(0xFF), AbsW(ram::kMarkedPlayer));
    move<B>(Imm(0xFF), AbsW(ram::kHandoffPlayer));
    move<B>(Imm(0xFF), AbsW(ram::kPlayEndCountdown));
    if (jsr_l(0x00F672, at_0204BC)) return;

    // The side with the ball: its key players and its behaviour lists.
    movea<L>(AbsW(ram::kFirstEntryData), An(0));
    {
        Span span;
        addq<L>(2, An(0));
        moveq(0, Dn(0));
    }
    lea(AbsW(ram::kFieldObjects), An(3));
    btst(Imm(kPossessionBit), AbsW(ram::kGameState));
    if (!beq()) {
        moveq(kSideObjects, Dn(0));
        lea(AbsW(ram::kSecondTeamObjects), An(3));
    }
    tst<W>(Ind(0));
    if (!bmi()) bset(Imm(kPropertyBit), AbsW(ram::kMenuFlags));
    {
        Span span;
        moveq(0, Dn(2));
        lea(AbsW(ram::kReceiverOffsets), An(1));
        moveq(kKeyPlayers - 1, Dn(3));
    }
    do {
        moveq(0, Dn(1));
        move<B>(Ind(0), Dn(1));
        {
            Span span;
            lsr<B>(Imm(4), Dn(1));
            add<W>(Dn(0), Dn(1));
            lsl<W>(Imm(7), Dn(1));
        }
        move<W>(Dn(1), PostInc(1));
        move<B>(PostInc(0), Dn(1));
        {
            Span span;
            andi<W>(0x000F, Dn(1));
            or_<W>(Dn(1), Dn(2));
            lsl<W>(Imm(4), Dn(2));
        }
    } while (dbf(Dn(3)));
    move<W>(Dn(2), AbsW(ram::kReceiverWeights));
    {
        Span span;
        moveq(0, Dn(4));
        moveq(kAttackFlag, Dn(5));
    }
    if (jsr_l(0x00F6D0, at_01B674)) return;

    // The other side, unless its lists were assigned already.
    lea(AbsW(ram::kSecondTeamObjects), An(3));
    btst(Imm(kPossessionBit), AbsW(ram::kGameState));
    if (!beq()) lea(AbsW(ram::kFieldObjects), An(3));
    bclr(Imm(kOwnListsBit), AbsW(ram::kMenuFlags));
    if (!bne()) {
        {
            Span span;
            moveq(0, Dn(5));
            moveq(kOtherSideQueue, Dn(4));
        }
        movea<L>(AbsW(ram::kSecondEntryData), An(0));
        addq<L>(2, An(0));
        if (jsr_l(0x00F6FC, at_01B674)) return;
    }

    // No defender may stand beyond the ball spot.
    moveq(kSideObjects - 1, Dn(7));
    do {
        move<W>(AbsW(ram::kBallSpot), Dn(1));
        cmp<W>(Disp(3, obj::kAlong), Dn(1));
        if (bgt()) {
            movem_from<L>(PostInc(7), kAllButA7);
            jmp_l(at_01A718);
            return;
        }
        lea(Disp(3, obj::kRecordSize), An(3));
    } while (dbf(Dn(7)));

    btst(Imm(kSpecialBit), AbsW(ram::kMenuFlags));
    if (!bne()) {
        bset(Imm(kCountedBit), AbsW(ram::kSeriesFlags));
        move<W>(AbsW(ram::kDown), Dn(0));
        moveq(static_cast<int8_t>(ram::kThirdDownPlays), Dn(1));
        cmpi<W>(kThirdDown, Dn(0));
        if (!bcs()) {
            if (!beq()) moveq(static_cast<int8_t>(ram::kFourthDownPlays), Dn(1));
            moveq(1, Dn(0));
            if (jsr_l(0x00F73C, at_01B19E)) return;
        }
        if (jsr_l(0x00F742, at_01B784)) return;
        move<W>(Dn(0), Dn(1));
        if (jsr_l(0x00F74A, at_01B7B0)) return;
        lea(AbsW(ram::kPlayHistory), An(0));
        btst(Imm(kPossessionBit), AbsW(ram::kGameState));
        if (!beq()) addq<W>(2, An(0));
        moveq(0, Dn(2));
        cmp<W>(Dn(0), Dn(1));
        if (!ble()) {
            move<W>(Ind(0), Dn(3));
            moveq(kHistoryBits - 1, Dn(4));
            do {
                lsl<W>(Imm(1), Dn(3));
                if (!bcc()) addq<W>(1, Dn(2));
            } while (dbf(Dn(4)));
        }
        move<W>(Dn(2), AbsW(ram::kDefenderRange));
        lsr(Ind(0));
        btst(Imm(kPropertyBit), AbsW(ram::kMenuFlags));
        if (!beq()) bset(Imm(7), Ind(0));
    }
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

}  // extern "C"
