// The field graphics of the first team: ROM $014126-$0141FB.
//
// The first team's category picks, with the field condition, a selector
// byte whose high half names the two pictures and whose low half names the
// palette line. A few teams always count as category 1; category 3 has
// fixed pictures and takes away the wind and the field condition.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kTeamTable = 0x0024D8;       // team_table, a long per team
constexpr uint32_t kSelectorRows = 0x0141FC;    // five selector bytes a category
constexpr uint32_t kFieldPictures = 0x01420C;   // a long per selector
constexpr uint32_t kSecondPictures = 0x014224;  // a long per selector
constexpr uint32_t kCategories = 0x01423C;      // a category byte per index
constexpr uint32_t kPaletteLines = 0x18B048;    // 32 bytes a line
constexpr uint32_t kFixedField = 0x17D494;      // category 3
constexpr uint32_t kFixedSecond = 0x18B0E8;
constexpr uint32_t kFixedPalette = 0x18B0C8;
constexpr uint16_t kTeamCategoryIndex = 8;  // word of the team's data
constexpr uint16_t kForcedTeams[] = {60, 61, 62, 42, 43, 56, 57, 64};
constexpr uint16_t kForcedCategory = 1;
constexpr uint16_t kFixedCategory = 3;
constexpr uint16_t kRowBytes = 5;
constexpr uint16_t kNoWind = 0xFFFF;

}  // namespace

extern "C" {

// A0 = the field picture, A1 = the second picture, A2 = the palette line;
// D0 and D1 kept.
void func_014126(void) {
    movem_to<L>(kD0 | kD1, PreDec(7));
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        lea(AbsW(kTeamTable), An(0));
    }
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, kTeamCategoryIndex), Dn(0));
    lea(AbsL(kCategories), An(1));
    move<B>(Idx(1, 0, Dn(0)), Dn(0));
    for (uint16_t team : kForcedTeams) {
        cmpi<W>(team, AbsW(ram::kTeamNumberSide1));
        if (beq()) {
            move<W>(Imm(kForcedCategory), Dn(0));
            break;
        }
    }
    cmpi<W>(kFixedCategory, Dn(0));
    if (beq()) {
        move<W>(Imm(kNoWind), AbsW(ram::kWind));
        clr<W>(AbsW(ram::kFieldCondition));
        {
            Span span;
            lea(AbsL(kFixedField), An(0));
            lea(AbsL(kFixedSecond), An(1));
            lea(AbsL(kFixedPalette), An(2));
        }
        movem_from<L>(PostInc(7), kD0 | kD1);
        return rts();
    }
    mulu(Imm(kRowBytes), Dn(0));
    add<W>(AbsW(ram::kFieldCondition), Dn(0));
    lea(AbsL(kSelectorRows), An(0));
    move<B>(Idx(0, 0, Dn(0)), Dn(0));
    {
        Span span;
        move<W>(Dn(0), Dn(1));
        lsr<W>(Imm(4), Dn(0));
        lsl<W>(Imm(2), Dn(0));
        andi<W>(0x000F, Dn(1));
        lsl<W>(Imm(5), Dn(1));
        lea(AbsL(kFieldPictures), An(0));
        lea(AbsL(kSecondPictures), An(1));
    }
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    {
        Span span;
        lea(AbsL(kPaletteLines), An(2));
        adda<W>(Dn(1), An(2));
    }
    movem_from<L>(PostInc(7), kD0 | kD1);
    rts();
}

}  // extern "C"
