// The result announcements: ROM $01A8DC-$01AD53.
//
// Nine builders, one per play-result code, append the words of the result
// banner to the banner text at A3: fixed texts that stand inline behind
// their append calls, phrases of the phrase list, the gain in whole yards
// and the credited player's number. A builder is a chain of pieces cut at
// every inline text: the append returns behind its record and the piece
// that starts there goes on. The two pieces of the first builder behind its
// texts have no routine of their own.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kIncomplete = 0xFFEF;  // ball_state of a pass that fell incomplete
constexpr uint8_t kNoPlayer = 0xFF;
constexpr int16_t kResultKickAtGoal = 4;
constexpr int16_t kYard = 8;
constexpr int16_t kBeyondGoal = 536;  // 17 yards past the goal line at +400

// The decimal text of D0.w; D0 is left as it was. True when the routine
// must return at once.
bool print_number(uint32_t site) {
    if (bsr_w(site, at_01CE12)) return true;
    return bsr_w(site + 4, at_01CEDE);
}

// The credited player's byte is none.
void test_no_player() { cmpi<B>(kNoPlayer, AbsW(ram::kCreditedPlayer)); }

}  // namespace

extern "C" {

// The first builder: the situation phrase, a text, the player number and a
// second text; the code behind either text has no routine entry.
void func_01A8DC(void) {
    if (bsr_w(0x01A8DC, at_01A914)) return;
    seq::inline_append(0x01A8E0);
}

// The situation phrase: the first of the flag bits that is set picks it;
// while the play was a try one of the last three phrases stands instead.
void func_01A914(void) {
    tst<B>(AbsW(ram::kViewFlags));  // bit 7: the play was a try
    if (b_to(kMi, at_01A950)) return;
    moveq(6, Dn(1));
    btst(Imm(0), AbsW(ram::kOutcomeFlags));  // touchdown
    if (b_to(kNe, at_01AC2A)) return;
    move<W>(Imm(7), Dn(1));
    btst(Imm(6), AbsW(ram::kRecordingFlags));  // safety
    if (b_to(kNe, at_01AC2A)) return;
    move<W>(Imm(8), Dn(1));
    tst<B>(AbsW(ram::kOutcomeFlags));  // bit 7: first down reached
    if (b_to(kMi, at_01AC2A)) return;
    move<W>(Imm(9), Dn(1));
    btst(Imm(6), AbsW(ram::kViewFlags));  // turnover on downs
    if (b_to(kNe, at_01AC2A)) return;
    rts();
}

// The phrase of a try: 10, or 12 for a kick at goal that went through, or
// 11 for any other result with a touchdown.
void func_01A950(void) {
    moveq(10, Dn(1));
    cmpi<W>(kResultKickAtGoal, AbsW(ram::kResultCode));
    if (!bne()) {
        btst(Imm(5), AbsW(ram::kBallFlags));
        if (!beq()) {
            move<W>(Imm(12), Dn(1));
            bra();
        }
    } else {
        btst(Imm(0), AbsW(ram::kOutcomeFlags));
        if (!beq()) move<W>(Imm(11), Dn(1));
    }
    bra_to(at_01AC2A);
}

// The second builder: the situation phrase, then, when a player is
// credited, a text, his number and the gain clause.
void func_01A97C(void) {
    if (bsr_s(0x01A97C, at_01A914)) return;
    test_no_player();
    if (b_to(kEq, at_01B672)) return;
    seq::inline_append(0x01A988);
}

// The player number, then the gain clause.
void func_01A998(void) {
    if (bsr_w(0x01A998, at_01AD2C)) return;
    fall_to(at_01A99C);
}

// The gain clause: nothing after a try; otherwise a text and the gain from
// the spot before spotting to the end spot.
void func_01A99C(void) {
    btst(Imm(7), AbsW(ram::kViewFlags));
    if (b_to(kNe, at_01B672)) return;
    seq::inline_append(0x01A9A6);
}

void func_01A9AE(void) {
    move<W>(AbsW(ram::kEndSpot), Dn(0));
    sub<W>(AbsW(ram::kSpotBeforeSpotting), Dn(0));
    fall_to(at_01A9B6);
}

// The gain text of the gain D0.w, or a fixed text after a touchback.
void func_01A9B6(void) {
    btst(Imm(4), AbsW(ram::kPlayFlags));
    if (b_to(kEq, at_01A9D4)) return;
    fall_to(at_01A9C0);
}

void func_01A9C0(void) { seq::inline_append(0x01A9C0); }

void func_01A9D2(void) { rts(); }

void func_01A9D4(void) { seq::inline_append(0x01A9D4); }

// By sign and size of D0.w: a loss rounds up to whole yards, a gain down.
void func_01A9DC(void) {
    tst<W>(Dn(0));
    if (b_to(kPl, at_01AA1C)) return;
    neg<W>(Dn(0));
    cmpi<W>(kYard, Dn(0));
    if (b_to(kLt, at_01AA0A)) return;
    {
        Span span;
        addq<W>(kYard - 1, Dn(0));
        lsr<W>(Imm(3), Dn(0));
    }
    if (print_number(0x01A9F0)) return;
    seq::inline_append(0x01A9F8);
}

void func_01AA08(void) { rts(); }

// A loss of less than a yard.
void func_01AA0A(void) { seq::inline_append(0x01AA0A); }

void func_01AA1A(void) { rts(); }

// No loss: a gain of at least a yard, of less, or none.
void func_01AA1C(void) {
    cmpi<W>(kYard, Dn(0));
    if (b_to(kLt, at_01AA56)) return;
    seq::inline_append(0x01AA24);
}

void func_01AA2E(void) {
    lsr<W>(Imm(3), Dn(0));
    fall_to(at_01AA30);
}

// The yards and the text behind them.
void func_01AA30(void) {
    if (print_number(0x01AA30)) return;
    seq::inline_append(0x01AA38);
}

// One more text unless the yards are exactly 1.
void func_01AA44(void) {
    cmpi<W>(1, Dn(0));
    if (b_to(kEq, at_01B672)) return;
    seq::inline_append(0x01AA4C);
}

void func_01AA54(void) { rts(); }

// A gain of less than a yard, or none.
void func_01AA56(void) {
    tst<W>(Dn(0));
    if (b_to(kEq, at_01AA6E)) return;
    seq::inline_append(0x01AA5C);
}

void func_01AA6C(void) { rts(); }

// No gain.
void func_01AA6E(void) { seq::inline_append(0x01AA6E); }

void func_01AA7C(void) { rts(); }

// The third builder: an incomplete pass, a continued announcement, pass
// interference or a plain play; the flags it looks at are cleared as they
// are tested, so they change one announcement only.
void func_01AA7E(void) {
    if (bsr_w(0x01AA7E, at_01A914)) return;
    move<W>(AbsW(ram::kBallState), Dn(0));
    cmpi<W>(kIncomplete, Dn(0));
    if (b_to(kEq, at_01AAE0)) return;
    bclr(Imm(2), AbsW(ram::kSeriesFlags));
    if (b_to(kNe, at_01AAB0)) return;
    seq::inline_append(0x01AA98);
}

void func_01AAA8(void) {
    if (bsr_w(0x01AAA8, at_01AD2C)) return;
    bra_to(at_01A99C);
}

void func_01AAB0(void) {
    bclr(Imm(5), AbsW(ram::kOutcomeFlags));  // pass interference
    if (b_to(kNe, at_01AB1C)) return;
    seq::inline_append(0x01AABA);
}

void func_01AADE(void) { rts(); }

void func_01AAE0(void) {
    bclr(Imm(5), AbsW(ram::kOutcomeFlags));
    if (b_to(kNe, at_01AB1C)) return;
    seq::inline_append(0x01AAEA);
}

void func_01AAFC(void) {
    test_no_player();
    if (b_to(kEq, at_01B672)) return;
    seq::inline_append(0x01AB06);
}

void func_01AB18(void) { bra_to(at_01AD2C); }

// Pass interference.
void func_01AB1C(void) { seq::inline_append(0x01AB1C); }

void func_01AB40(void) { bra_to(at_01AD2C); }

// Builders that differ only in their first phrase.
void func_01AB44(void) {
    moveq(4, Dn(1));
    bra_to(at_01AB7C);
}

void func_01AB4A(void) {
    moveq(5, Dn(1));
    bra_to(at_01AB7C);
}

// After a try the phrase of the try is the whole text.
void func_01AB50(void) {
    btst(Imm(7), AbsW(ram::kViewFlags));
    if (b_to(kNe, at_01A950)) return;
    moveq(3, Dn(1));
    bra_to(at_01AB62);
}

void func_01AB60(void) {
    moveq(2, Dn(1));
    fall_to(at_01AB62);
}

void func_01AB62(void) { seq::inline_append(0x01AB62); }

// The whole yards from the reference spot to the spot before spotting,
// rounded toward minus infinity.
void func_01AB6A(void) {
    move<W>(AbsW(ram::kSpotBeforeSpotting), Dn(0));
    sub<W>(AbsW(ram::kReferenceSpot), Dn(0));
    asr<W>(Imm(3), Dn(0));
    if (print_number(0x01AB74)) return;
    fall_to(at_01AB7C);
}

// The common tail: phrase D1, the situation phrase, then the player and
// the gain from the reference spot; with no player only the touchback's
// text can follow.
void func_01AB7C(void) {
    if (bsr_w(0x01AB7C, at_01AC2A)) return;
    if (bsr_w(0x01AB80, at_01A914)) return;
    test_no_player();
    if (bne()) return seq::inline_append(0x01AB9A);
    btst(Imm(4), AbsW(ram::kPlayFlags));
    if (b_to(kNe, at_01A9C0)) return;
    rts();
}

void func_01ABAA(void) {
    if (bsr_w(0x01ABAA, at_01AD2C)) return;
    seq::inline_append(0x01ABAE);
}

void func_01ABB6(void) {
    move<W>(AbsW(ram::kEndSpot), Dn(0));
    sub<W>(AbsW(ram::kReferenceSpot), Dn(0));
    bra_to(at_01A9B6);
}

void func_01ABC2(void) {
    if (bsr_w(0x01ABC2, at_01A914)) return;
    seq::inline_append(0x01ABC6);
}

void func_01ABD6(void) {
    if (bsr_w(0x01ABD6, at_01AD2C)) return;
    bra_to(at_01A99C);
}

// The last builder: phrase 0 or 1 by the ball's kick flag, then the yards,
// rounded up, to 17 yards past the goal line.
void func_01ABDE(void) {
    if (bsr_w(0x01ABDE, at_01A914)) return;
    btst(Imm(7), AbsW(ram::kViewFlags));
    if (b_to(kNe, at_01B672)) return;
    move<W>(Imm(1), Dn(1));
    btst(Imm(5), AbsW(ram::kBallFlags));
    if (!beq()) clr<W>(Dn(1));
    if (bsr_w(0x01ABFA, at_01AC2A)) return;
    move<W>(Imm(kBeyondGoal), Dn(0));
    sub<W>(AbsW(ram::kSpotBeforeSpotting), Dn(0));
    {
        Span span;
        addq<W>(kYard - 1, Dn(0));
        lsr<W>(Imm(3), Dn(0));
    }
    if (print_number(0x01AC0A)) return;
    seq::inline_append(0x01AC12);
}

void func_01AC28(void) { rts(); }

// Phrase D1.w of the phrase list: each record's length word leads to the
// next one.
void func_01AC2A(void) {
    lea(AbsL(rom::kPhraseList), An(1));
    bra();  // into the DBF
    while (dbf(Dn(1))) adda<W>(Ind(1), An(1));
    jmp_l(at_01CEDE);
}

// The credited player's byte as two characters, '0' + each half.
void func_01AD2C(void) {
    move<B>(AbsW(ram::kCreditedPlayer), Dn(0));
    seq::inline_append(0x01AD30);
}

void func_01AD38(void) {
    {
        Span span;
        andi<W>(0x00FF, Dn(0));
        lsl<W>(Imm(4), Dn(0));
        lsr<B>(Imm(4), Dn(0));
        addi<W>(0x3030, Dn(0));
    }
    // A record of its own on the stack: length 4, the two characters.
    move<W>(Dn(0), PreDec(7));
    move<W>(Imm(4), PreDec(7));
    movea<L>(An(7), An(1));
    if (bsr_w(0x01AD4C, at_01CEDE)) return;
    addq<L>(4, An(7));
    rts();
}

}  // extern "C"
