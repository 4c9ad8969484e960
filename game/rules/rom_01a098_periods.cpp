// The period advance and the end of a period or of the game: ROM
// $01A576-$01A613 and $01BE2E-$01BE96.
//
// The period word moves on at every period end; after the fourth quarter
// level points give an extra period and different ones the end of the game,
// and a demonstration game ends by restarting the console. The end-of-period
// sequence shows the score with the period's text and sends every player
// toward a goal line; the next between-play step then hands over to the
// text-box driver.
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kAllButA7 = 0x7FFF;
constexpr uint16_t kChangingCondition = 5;
constexpr uint16_t kExtraPeriod = 4;
constexpr uint16_t kGameOver = 5;
constexpr uint16_t kHalfTime = 2;  // the period after the break of the half
constexpr uint16_t kFadeIn = 28;
constexpr uint16_t kEndBannerKind = 2;
constexpr uint16_t kEndBannerParameter = 8;
constexpr uint16_t kEndBannerTime = 300;
constexpr uint16_t kEndPlayTimer = 200;
constexpr uint16_t kPlayers = 22;

}  // namespace

extern "C" {

// Behind the quarter-break banner: the next period, a full clock and the
// teams change ends.
void func_01A576(void) {
    if (bsr_w(0x01A576, at_01A588)) return;
    move<W>(AbsW(ram::kPeriodLength), AbsW(ram::kGameClock));
    bchg(Imm(6), AbsW(ram::kGameState));
    rts();
}

// The period advance; every register is kept.
void func_01A588(void) {
    movem_to<L>(kAllButA7, PreDec(7));
    if (jsr_l(0x01A58C, at_013776)) return;
    addq<W>(1, AbsW(ram::kPeriod));
    cmpi<W>(kExtraPeriod, AbsW(ram::kPeriod));
    if (bcc()) {
        tst<W>(AbsW(ram::kPlayerGameFlag));
        if (beq()) return jmp_l(at_000200);
    }
    cmpi<W>(kExtraPeriod, AbsW(ram::kPeriod));
    if (beq()) {
        if (bsr_w(0x01A5B4, at_01B764)) return;
        if (!beq()) move<W>(Imm(kGameOver), AbsW(ram::kPeriod));
    }
    cmpi<W>(kChangingCondition, AbsW(ram::kFieldConditionSetting));
    if (beq()) {
        if (jsr_l(0x01A5CA, at_015A88)) return;
        move<W>(Imm(3), Dn(0));
        if (jsr_l(0x01A5D4, at_01C09C)) return;
        lea(AbsL(rom::kNextConditionTable), An(0));
        adda<W>(AbsW(ram::kFieldCondition), An(0));
        adda<W>(AbsW(ram::kFieldCondition), An(0));
        adda<W>(AbsW(ram::kFieldCondition), An(0));
        clr<W>(Dn(1));
        move<B>(Idx(0, 0, Dn(0)), Dn(1));
        move<W>(Dn(1), AbsW(ram::kFieldCondition));
        if (jsr_l(0x01A5F8, at_010CA6)) return;
    }
    movem_from<L>(PostInc(7), kAllButA7);
    rts();
}

// Between plays: does the period just run out, or a score in the extra
// period, end something?
void func_01BE2E(void) {
    cmpi<W>(kExtraPeriod, AbsW(ram::kPeriod));
    if (beq()) {
        if (bsr_w(0x01BE36, at_01B764)) return;
        if (b_to(kNe, at_01BE96)) return;
    }
    tst<W>(AbsW(ram::kGameClock));
    if (b_to(kNe, at_01B672)) return;
    btst(Imm(2), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01B672)) return;
    cmpi<W>(3, AbsW(ram::kPeriod));
    if (beq()) {
        if (bsr_w(0x01BE58, at_01B784)) return;
        move<W>(Dn(0), PreDec(7));
        if (bsr_w(0x01BE5E, at_01B7B0)) return;
        sub<W>(PostInc(7), Dn(0));  // the other side's points minus these
        if (bmi()) goto ends;
    }
    btst(Imm(3), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01B672)) return;
ends:
    cmpi<W>(kGameOver, AbsW(ram::kPeriod));
    if (b_to(kCc, at_01BE96)) return;
    cmpi<W>(3, AbsW(ram::kPeriod));
    if (b_to(kEq, at_01BE96)) return;
    cmpi<W>(1, AbsW(ram::kPeriod));
    if (b_to(kEq, at_01BE96)) return;
    bra_to(at_01B672);
}

// The end-of-period sequence.
void func_01BE96(void) {
    bclr(Imm(2), AbsW(ram::kGameState));
    if (!beq()) {
        if (jsr_l(0x01BE9E, at_011012)) return;
        move<W>(Imm(kFadeIn), AbsW(ram::kPaletteFadeCounter));
    }
    if (bsr_w(0x01BEAA, at_01A588)) return;
    if (bsr_w(0x01BEAE, at_01B7C4)) return;
    lea(AbsL(rom::kPeriodEndTexts), An(1));
    cmpi<W>(kHalfTime, AbsW(ram::kPeriod));
    if (!beq()) {
        adda<W>(Ind(1), An(1));
        cmpi<W>(kGameOver, AbsW(ram::kPeriod));
        if (bcs()) adda<W>(Ind(1), An(1));
    }
    if (jsr_l(0x01BED0, at_01CEDE)) return;
    movea<W>(An(3), An(1));
    move<W>(Imm(kEndBannerParameter), AbsW(ram::kBannerParameter));
    move<W>(Imm(kEndBannerKind), AbsW(ram::kBannerKind));
    if (jsr_l(0x01BEE2, at_022548)) return;
    bclr(Imm(2), AbsW(ram::kGameState));
    bclr(Imm(3), AbsW(ram::kGameState));
    move<W>(Imm(kEndBannerTime), AbsW(ram::kBannerTime));
    move<W>(Imm(kEndPlayTimer), AbsW(ram::kPlayTimer));
    {
        Span span;
        moveq(kPlayers - 1, Dn(0));
        lea(AbsW(ram::kFieldObjects), An(1));
    }
    do {
        clr<W>(Disp(1, obj::kQueue));
        if (bsr_w(0x01BF0A, at_01B8B4)) return;
        adda<W>(Imm(obj::kRecordSize), An(1));
    } while (dbf(Dn(0)));
    bset(Imm(5), AbsW(ram::kRecordingFlags));
    rts();
}

}  // extern "C"
