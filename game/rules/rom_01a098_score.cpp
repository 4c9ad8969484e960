// The score banner: ROM $01B7C4-$01B8B3.
//
// Both teams' names and points, the second team's line above the first's.
// The text is a chain of pieces cut at every inline text record: each
// inline append returns behind its record and the next piece starts there.
// A line's points end where its alignment record's last byte says, whatever
// their width: that byte is lowered by the cells the digits need.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int16_t kNameOffset = 2;   // team data: offset of the name record
constexpr int16_t kLabelNumber = 6;  // team data: 0 none, 1 fixed text, else a number
constexpr uint16_t kFixedLabel = 1;
constexpr uint16_t kLabelPositions = 3;
constexpr uint16_t kScoreBannerTime = 140;
constexpr uint16_t kScoreBannerKind = 2;
constexpr uint16_t kScoreBannerParameter = 6;

// A team's line: name and label, then the points of team_record record as
// digits and the alignment record behind the call at site + 16.
void team_line(uint32_t number, uint32_t record, uint32_t site, bool short_call) {
    move<W>(AbsW(number), Dn(0));
    const uint32_t after = site + 4 + (short_call ? 2 : 4);
    if (short_call ? bsr_s(site + 4, at_01B84C) : bsr_w(site + 4, at_01B84C)) return;
    lea(AbsW(record), An(0));
    if (bsr_w(after + 4, at_01B796)) return;
    if (bsr_w(after + 8, at_01CE12)) return;
    if (bsr_w(after + 12, at_01CBAE)) return;
    seq::inline_append(after + 16);
}

}  // namespace

extern "C" {

// The score banner, kind 2 with parameter 6; A3 = A1 = the banner text on
// return for more text behind it.
void func_01B7C4(void) {
    if (bsr_w(0x01B7C4, at_01B7D8)) return;
    move<W>(Imm(kScoreBannerParameter), AbsW(ram::kBannerParameter));
    move<W>(Imm(kScoreBannerKind), AbsW(ram::kBannerKind));
    bra_to(at_022548);
}

// An empty banner text and the opening record.
void func_01B7D8(void) {
    lea(AbsW(ram::kBannerText), An(3));
    move<W>(Imm(2), Ind(3));
    seq::inline_append(0x01B7E0);
}

// The second team's line.
void func_01B7EA(void) { team_line(ram::kTeamNumberSide2, ram::kTeamRecordSide2, 0x01B7EA, true); }

// Its points at their place, then the separator.
void func_01B808(void) {
    if (bsr_w(0x01B808, at_01B88C)) return;
    if (bsr_w(0x01B80C, at_01CEDE)) return;
    seq::inline_append(0x01B810);
}

// The first team's line.
void func_01B81A(void) { team_line(ram::kTeamNumberSide1, ram::kTeamRecordSide1, 0x01B81A, false); }

// Its points at their place; the banner time.
void func_01B83A(void) {
    if (bsr_w(0x01B83A, at_01B88C)) return;
    if (bsr_w(0x01B83E, at_01CEDE)) return;
    movea<W>(An(3), An(1));
    move<W>(Imm(kScoreBannerTime), AbsW(ram::kBannerTime));
    fall_to(at_01B84A);
}

// The common end of the chain.
void func_01B84A(void) { rts(); }

// Team D0.w's name and label appended to the record at A3.
void func_01B84C(void) {
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        lea(AbsW(rom::kTeamTable), An(1));
    }
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    move<W>(Disp(1, kLabelNumber), PreDec(7));
    adda<W>(Disp(1, kNameOffset), An(1));
    if (bsr_w(0x01B85E, at_01CEDE)) return;
    move<W>(PostInc(7), Dn(0));
    if (b_to(kEq, at_01B84A)) return;
    cmpi<W>(kFixedLabel, Dn(0));
    if (!beq()) {
        move<W>(Imm(kLabelPositions), Dn(1));
        if (bsr_w(0x01B870, at_01CE5A)) return;
        return bra_to(at_01CEDE);
    }
    // The return behind the fixed label has no routine of its own.
    seq::inline_append(0x01B880);
}

// The last text byte of the record at A3 (before an odd end's zero pad)
// lowered by D0.b.
void func_01B88C(void) {
    move<W>(Ind(3), Dn(1));
    tst<B>(Idx(3, -1, Dn(1)));
    if (beq()) subq<W>(1, Dn(1));
    sub<B>(Dn(0), Idx(3, -1, Dn(1)));
    rts();
}

}  // extern "C"
