// The step between two plays: ROM $00F7D8-$00F9DD.
//
// It clears what the last play left, changes possession when one is due,
// runs the end-of-period checks and has the computer choose both sides'
// entries, which become the fallbacks of the two selection_records. Then
// both records start afresh and the selection phase begins, unless the game
// is over, the play has fixed entries, a held button of the side with the
// ball picks a quick set-up, or no selection is wanted at all.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
// Bits of kGameState.
constexpr uint8_t kPossessionBit = 1;
constexpr uint8_t kSelectionBit = 2;
constexpr uint8_t kPreSnapBit = 3;
constexpr uint8_t kFixedEntryBit = 4;
constexpr uint8_t kNoShortcutBit = 5;
constexpr uint8_t kStartPressBit = 7;
constexpr uint8_t kGameOverBit = 5;       // of kRecordingFlags
constexpr uint8_t kEarlyListsBit = 6;     // of kMenuFlags
constexpr uint8_t kAttemptBit = 3;        // of kSeriesFlags
constexpr uint8_t kPossessionDueBit = 0;  // of kSeriesFlags
constexpr uint8_t kClockExpiredBit = 7;   // of kPlayFlags
constexpr uint8_t kNoSelectionBit = 3;    // of kPlayFlags
constexpr uint8_t kTimerStopBit = 1;      // of kOutcomeFlags
constexpr uint8_t kFirstDoneBit = 2;      // of kViewFlags
constexpr uint8_t kSecondDoneBit = 1;
constexpr uint8_t kAlternativeBit = 2;  // of kFirstSelectionInput
constexpr uint8_t kRepeatBit = 4;
constexpr uint8_t kQuickSetUpBit = 6;  // held buttons in D3
constexpr uint8_t kQuickLayoutBit = 5;
constexpr uint8_t kOnePressBit = 2;  // of the team_record flag byte
constexpr uint16_t kBetweenPlaysClock = 40;
constexpr uint16_t kBallAway = 0xFFF7;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint8_t kHighByteOff = 0xFF;

}  // namespace

extern "C" {

void func_00F7D8(void) {
    bclr(Imm(kStartPressBit), AbsW(ram::kGameState));
    bclr(Imm(kGameOverBit), AbsW(ram::kRecordingFlags));
    if (!beq()) return jmp_l(at_017798);
    movem_to<L>(kAllButA7, PreDec(7));
    bclr(Imm(kEarlyListsBit), AbsW(ram::kMenuFlags));
    bclr(Imm(kAttemptBit), AbsW(ram::kSeriesFlags));
    clr<W>(AbsW(ram::kResultCode));
    move<B>(Imm(kHighByteOff), AbsW(ram::kSecondEntryData));
    clr<W>(AbsW(ram::kSelectionCountdownA));
    clr<W>(AbsW(ram::kSelectionCountdownB));
    move<B>(Imm(kHighByteOff), AbsW(ram::kChoiceCountdown));
    bclr(Imm(kFirstDoneBit), AbsW(ram::kViewFlags));
    bclr(Imm(kSecondDoneBit), AbsW(ram::kViewFlags));
    move<B>(Imm(kHighByteOff), AbsW(ram::kPendingSecondEntry));
    move<W>(Imm(kBetweenPlaysClock), AbsW(ram::kPlayClock));
    bclr(Imm(kClockExpiredBit), AbsW(ram::kPlayFlags));
    move<B>(Imm(kHighByteOff), AbsW(ram::kPlayClockLimit));
    clr<W>(AbsW(ram::kSnapTime));
    bclr(Imm(kPossessionDueBit), AbsW(ram::kSeriesFlags));
    if (!beq()) {
        if (jsr_l(0x00F840, at_01B910)) return;
    }
    if (jsr_l(0x00F846, at_01BE2E)) return;
    btst(Imm(kGameOverBit), AbsW(ram::kRecordingFlags));
    if (!beq()) {
        movem_from<L>(PostInc(7), kAllButA7);
        return rts();
    }
    move<W>(Imm(kBallAway), AbsW(ram::kBallState));
    tst<W>(AbsW(ram::kPlayTimer));
    if (beq()) {
        bclr(Imm(kTimerStopBit), AbsW(ram::kOutcomeFlags));
        if (!beq()) {
            movem_from<L>(PostInc(7), kAllButA7);
            return rts();
        }
    }
    clr<W>(AbsW(ram::kPlayTimer));
    btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
    if (!beq()) return jmp_l(at_0103D2);
    if (jsr_l(0x00F886, at_01B4EE)) return;
    btst(Imm(kNoShortcutBit), AbsW(ram::kGameState));
    if (beq()) {
        btst(Imm(kQuickSetUpBit), Dn(3));
        if (!beq()) return jmp_l(at_01B452);
        btst(Imm(kQuickLayoutBit), Dn(3));
        if (!beq()) return jmp_l(at_01B45A);
    }
    if (jsr_l(0x00F8B2, at_01010A)) return;
    move<W>(AbsW(ram::kFirstSelection), AbsW(ram::kFirstSavedEntry));
    move<W>(AbsW(ram::kSecondSelection), AbsW(ram::kSecondSavedEntry));
    move<W>(Imm(kNone), AbsW(ram::kFirstSelection));
    move<W>(Imm(kNone), AbsW(ram::kSecondSelection));
    btst(Imm(kNoSelectionBit), AbsW(ram::kPlayFlags));
    if (!beq()) {
        movem_from<L>(PostInc(7), kAllButA7);
        return jmp_l(at_00FBD2);
    }
    lea(AbsW(ram::kFirstSelection), An(1));
    if (jsr_l(0x00F8E6, at_01B562)) return;
    if (bsr_w(0x00F8EC, at_00F9B2)) return;
    lea(AbsW(ram::kSecondSelection), An(1));
    if (jsr_l(0x00F8F4, at_01B576)) return;
    if (bsr_w(0x00F8FA, at_00F9B2)) return;
    clr<W>(AbsW(ram::kBannerKind));
    clr<W>(AbsW(ram::kOverlayRows));
    btst(Imm(kNoShortcutBit), AbsW(ram::kGameState));
    if (!beq()) bclr(Imm(kRepeatBit), AbsW(ram::kFirstSelectionInput));
    clr<B>(AbsW(ram::kSecondSelectionFlags));
    moveq(1, Dn(0));
    btst(Imm(kPossessionBit), AbsW(ram::kGameState));
    if (!beq()) moveq(0, Dn(0));
    cmp<W>(AbsW(ram::kPossessionMarker), Dn(0));
    if (!beq()) {
        move<W>(Dn(0), AbsW(ram::kPossessionMarker));
        clr<B>(AbsW(ram::kFirstSelectionInput));
    }
    move<W>(Imm(kNone), AbsW(ram::kFirstSelectionMark));
    move<W>(Imm(kNone), AbsW(ram::kSecondSelectionMark));
    clr<W>(AbsW(ram::kFirstSelectionCursor));
    clr<W>(AbsW(ram::kSecondSelectionCursor));
    clr<W>(AbsW(ram::kFirstSelectionWindow));
    clr<W>(AbsW(ram::kSecondSelectionWindow));
    clr<B>(AbsW(ram::kFirstSelectionState));
    clr<B>(AbsW(ram::kSecondSelectionState));
    move<L>(Imm(rom::kFirstTopList), AbsW(ram::kFirstSelectionList));
    btst(Imm(kAlternativeBit), AbsW(ram::kFirstSelectionInput));
    if (!beq()) move<L>(Imm(rom::kFirstAlternativeList), AbsW(ram::kFirstSelectionList));
    move<L>(Imm(rom::kSecondTopList), AbsW(ram::kSecondSelectionList));
    btst(Imm(kRepeatBit), AbsW(ram::kFirstSelectionInput));
    if (!beq()) {
        move<B>(Imm(1), AbsW(ram::kFirstSelectionState));
        move<L>(AbsW(ram::kSavedSubList), AbsW(ram::kFirstSelectionList));
    }
    if (jsr_l(0x00F994, at_0105F6)) return;
    if (jsr_l(0x00F99A, at_011666)) return;
    bclr(Imm(kPreSnapBit), AbsW(ram::kGameState));
    bset(Imm(kSelectionBit), AbsW(ram::kGameState));
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

// The record at A1 gets the one-press layout when the flag byte of the
// team_record at A0 has bit 2 set.
void func_00F9B2(void) {
    clr<W>(Disp(1, ram::kSelectionLayout));
    move<B>(Disp(0, ram::kTeamFlagByte), Dn(0));
    btst(Imm(kOnePressBit), Dn(0));
    if (!beq()) move<W>(Imm(1), Disp(1, ram::kSelectionLayout));
    rts();
}

}  // extern "C"
