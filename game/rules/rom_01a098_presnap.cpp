// The pre-snap phase: ROM $01A098-$01A309 and $01A806-$01A819.
//
// While the formations stand, the per-frame state step hands each frame to
// one of these hooks by the play clock: the computer's snap timer once the
// snap time is reached, the set check once per clock second until the
// attacking side is set, and otherwise the ambient crowd sounds and the
// watch for a first-team player still running a timer. The controller hooks
// switch the steered player, release it and ask for the snap; the side
// scans tell the readiness test who is still busy.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kBeforeFirstPlayer =
    ram::kFieldObjects - obj::kRecordSize;  // one record before object 0
constexpr uint16_t kBlockBytes = 11 * 128;
constexpr uint16_t kLastInBlock = 10;
constexpr uint16_t kAmbientFrames = 60;
constexpr uint16_t kAmbientSpread = 40;
constexpr uint16_t kFirstAmbientSound = 15;
constexpr uint16_t kAmbientSounds = 20;
constexpr uint16_t kSetSound = 14;
constexpr uint16_t kSnapDelays = 6;
constexpr uint16_t kLastTimeOutDelays = 2;
constexpr int16_t kNearBehind = 15;  // ball_spot - along, 0 to 15
constexpr int16_t kNearAcross = 100;
constexpr uint16_t kSnapRetry = 2;
constexpr uint16_t kHandBack = 20;
constexpr uint16_t kSecondTeamFirst = 11;
constexpr uint16_t kPlayers = 22;
constexpr uint16_t kReleased = 0x22FF;  // behaviour 34, then an end byte
constexpr int16_t kMarkerByte = 8;
constexpr uint16_t kMarkerRecords = 3;
constexpr int16_t kDisplayRecordBytes = 24;

// A0 = one record before the first player of the block: the second team's
// when the possession bit tests as cond says.
void block_before(bool second_when_set) {
    {
        Span span;
        moveq(kLastInBlock, Dn(0));
        lea(AbsW(kBeforeFirstPlayer), An(0));
    }
    btst(Imm(1), AbsW(ram::kGameState));
    if (second_when_set ? !beq() : beq()) adda<W>(Imm(kBlockBytes), An(0));
}

// The current behaviour byte of the record at A0 tested.
void test_current_behaviour() {
    lea(Disp(0, obj::kRecordSize), An(0));
    move<W>(Disp(0, obj::kSlotOffset), Dn(1));
    tst<B>(Idx(0, obj::kQueue, Dn(1)));
}

}  // namespace

extern "C" {

// The ambient crowd sounds once the attacking side is set.
void func_01A098(void) {
    tst<W>(AbsW(ram::kSetCheckTime));
    if (b_to(kPl, at_01B672)) return;
    subq<W>(1, AbsW(ram::kAmbientSoundTimer));
    if (b_to(kPl, at_01B672)) return;
    move<W>(Imm(kAmbientSpread), Dn(0));
    if (jsr_l(0x01A0AA, at_01C09C)) return;
    addi<W>(kAmbientFrames, Dn(0));
    move<W>(Dn(0), AbsW(ram::kAmbientSoundTimer));
    btst(Imm(4), AbsW(ram::kGameState));
    if (b_to(kNe, at_01B672)) return;
    move<W>(Imm(kAmbientSounds), Dn(0));
    if (jsr_l(0x01A0C4, at_01C09C)) return;
    addi<W>(kFirstAmbientSound, Dn(0));
    move<W>(Dn(0), PreDec(7));
    if (jsr_l(0x01A0CE, at_01C128)) return;
    rts();
}

// A first-team player still running his timer while the clock runs: the
// pre-snap foul.
void func_01A0D6(void) {
    {
        Span span;
        lea(AbsW(ram::kFieldObjects), An(0));
        moveq(kLastInBlock, Dn(0));
    }
    do {
        tst<W>(Disp(0, obj::kHitCounter));
        lea(Disp(0, obj::kRecordSize), An(0));
    } while (dbcc(kNe, Dn(0)));
    if (b_to(kEq, at_01B672)) return;
    tst<W>(AbsW(ram::kGameClock));
    if (b_to(kEq, at_01B672)) return;
    bra_to(at_01A718);
}

// The set check, once per clock second until the attacking side is set.
void func_01A0F6(void) {
    move<W>(AbsW(ram::kPlayClock), Dn(0));
    subq<W>(1, Dn(0));
    move<W>(Dn(0), AbsW(ram::kSetCheckTime));
    if (jsr_l(0x01A104, at_00F9DE)) return;
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(4), AbsW(ram::kGameState));
    if (beq()) {
        move<W>(Imm(kSnapDelays), Dn(0));
        btst(Imm(5), AbsW(ram::kMenuFlags));
        if (!beq()) move<W>(Imm(kLastTimeOutDelays), Dn(0));
        if (jsr_l(0x01A124, at_01C09C)) return;
        move<W>(AbsW(ram::kPlayClock), Dn(1));
        {
            Span span;
            subq<W>(2, Dn(1));
            sub<W>(Dn(0), Dn(1));
        }
        move<W>(Dn(1), AbsW(ram::kSnapTime));
    }
    lea(AbsW(ram::kFieldObjects), An(0));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) adda<W>(Imm(kBlockBytes), An(0));
    moveq(kLastInBlock, Dn(0));
    do {
        move<W>(AbsW(ram::kBallSpot), Dn(1));
        sub<W>(Disp(0, obj::kAlong), Dn(1));
        if (bmi()) goto next;
        cmpi<W>(kNearBehind, Dn(1));
        if (bgt()) goto next;
        move<W>(AbsW(ram::kBallSpotAcross), Dn(1));
        sub<W>(Ind(0), Dn(1));
        cmpi<W>(static_cast<uint16_t>(-kNearAcross), Dn(1));
        if (blt()) goto next;
        cmpi<W>(kNearAcross, Dn(1));
        if (bgt()) goto next;
        move<W>(Disp(0, obj::kSlotOffset), Dn(1));
        tst<B>(Idx(0, obj::kQueue, Dn(1)));
        if (b_to(kNe, at_01B672)) return;
    next:
        adda<W>(Imm(obj::kRecordSize), An(0));
    } while (dbf(Dn(0)));
    move<B>(Imm(0xFF), AbsW(ram::kSetCheckTime));
    btst(Imm(4), AbsW(ram::kGameState));
    if (b_to(kNe, at_01B672)) return;
    move<W>(Imm(kAmbientFrames), AbsW(ram::kAmbientSoundTimer));
    move<W>(Imm(kSetSound), PreDec(7));
    if (jsr_l(0x01A19A, at_01C128)) return;
    rts();
}

// Controller D4 steers the next player of its side no controller holds.
void func_01A1A2(void) {
    {
        Span span;
        move<W>(Dn(4), Dn(0));
        add<W>(Dn(0), Dn(0));
        lea(AbsW(ram::kControlledObjects), An(0));
    }
    move<W>(Idx(0, 0, Dn(0)), Dn(1));
next:
    addq<W>(1, Dn(1));
    cmpi<W>(kSecondTeamFirst, Dn(1));
    if (beq()) clr<W>(Dn(1));
    cmpi<W>(kPlayers, Dn(1));
    if (beq()) move<W>(Imm(kSecondTeamFirst), Dn(1));
    moveq(6, Dn(2));
    do {
        cmp<W>(Idx(0, 0, Dn(2)), Dn(1));
        if (beq()) goto next;
        subq<W>(2, Dn(2));
    } while (bpl());
    move<W>(Dn(1), Idx(0, 0, Dn(0)));
    rts();
}

// Controller D4's player starts moving, unless held on or behind the ball.
void func_01A1D6(void) {
    {
        Span span;
        move<W>(Dn(4), Dn(1));
        add<W>(Dn(1), Dn(1));
        lea(AbsW(ram::kControlledObjects), An(0));
        adda<W>(Dn(1), An(0));
    }
    move<W>(Ind(0), Dn(1));
    {
        Span span;
        move<W>(Dn(1), Dn(6));
        seq::object_record(1, 3);
    }
    bclr(Imm(2), Disp(3, obj::kFlagsA));  // bit 2: the player is held back
    if (!beq()) {
        move<W>(Disp(3, obj::kAlong), Dn(1));
        cmp<W>(AbsW(ram::kBallSpot), Dn(1));
        if (!bgt()) {
            bset(Imm(2), Disp(3, obj::kFlagsA));
            return rts();
        }
    }
    clr<W>(Disp(3, obj::kSlotOffset));
    move<W>(Imm(kReleased), Disp(3, obj::kQueue));
    jmp_l(at_021590);
}

// A controller's snap request, once the attacking side is set.
void func_01A218(void) {
    btst(Imm(4), AbsW(ram::kGameState));
    if (beq()) {
        tst<W>(AbsW(ram::kSetCheckTime));
        if (b_to(kPl, at_01B672)) return;
    }
    if (jsr_l(0x01A228, at_00F9DE)) return;
    if (b_to(kEq, at_01A25E)) return;
    rts();
}

// The computer's snap once the snap time is reached.
void func_01A236(void) {
    btst(Imm(4), AbsW(ram::kGameState));
    if (beq()) {
        if (jsr_l(0x01A23E, at_01D04E)) return;
        if (!beq()) {
            move<B>(Imm(0xFF), AbsW(ram::kSnapTime));  // the controller snaps
            return rts();
        }
    }
    if (jsr_l(0x01A24E, at_00F9DE)) return;
    if (b_to(kEq, at_01A25E)) return;
    subq<W>(kSnapRetry, AbsW(ram::kSnapTime));
    rts();
}

// The snap: the ball to the first player of the side in possession, then
// the play starts.
void func_01A25E(void) {
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (beq()) {
        btst(Imm(4), AbsW(ram::kGameState));
        if (beq()) bclr(Imm(5), AbsW(ram::kGameState));
    }
    clr<W>(AbsW(ram::kLowerPictureTimer));
    clr<W>(AbsW(ram::kUpperPictureTimer));
    moveq(0, Dn(1));
    btst(Imm(1), AbsW(ram::kGameState));
    if (!beq()) moveq(kSecondTeamFirst, Dn(1));
    bclr(Imm(3), AbsW(ram::kGameState));
    btst(Imm(4), AbsW(ram::kGameState));
    if (!beq()) return jmp_l(at_00F5C6);
    subi<W>(kHandBack, AbsW(ram::kBallAlong));
    if (jsr_l(0x01A29E, at_0208EA)) return;
    jmp_l(at_00F5C6);
}

// D2.w = the busy players of the side in possession.
void func_01A2B6(void) {
    clr<W>(Dn(2));
    block_before(true);
    do {
        test_current_behaviour();
        if (!beq()) addq<W>(1, Dn(2));
    } while (dbf(Dn(0)));
    rts();
}

// Z clear when a player of the side not in possession is busy (A0 on him).
void func_01A2E4(void) {
    block_before(false);
    do {
        test_current_behaviour();
    } while (dbcc(kNe, Dn(0)));
    rts();
}

// The three marker records from the timed picture's get byte +8 = $FF.
void func_01A806(void) {
    {
        Span span;
        moveq(kMarkerRecords - 1, Dn(0));
        lea(AbsW(ram::kTimedPicture), An(0));
    }
    do {
        move<B>(Imm(0xFF), Disp(0, kMarkerByte));
        lea(Disp(0, kDisplayRecordBytes), An(0));
    } while (dbf(Dn(0)));
    rts();
}

}  // extern "C"
