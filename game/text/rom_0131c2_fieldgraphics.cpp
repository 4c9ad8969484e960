// The field graphics of the first team: ROM $014126-$0141FB.
//
// The first team's category picks, with the field condition, a selector
// byte whose high half names the two pictures and whose low half names the
// palette line. A few teams always count as category 1; category 3 has
// fixed pictures and takes away the wind and the field condition.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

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
        lea(AbsW(rom::kTeamTable), An(0));
    }
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    move<W>(Disp(0, kTeamCategoryIndex), Dn(0));
    lea(AbsL(rom::kFieldCategories), An(1));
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
            lea(AbsL(rom::kFixedField), An(0));
            lea(AbsL(rom::kFixedSecondPalette), An(1));
            lea(AbsL(rom::kFixedPalette), An(2));
        }
        movem_from<L>(PostInc(7), kD0 | kD1);
        return rts();
    }
    mulu(Imm(kRowBytes), Dn(0));
    add<W>(AbsW(ram::kFieldCondition), Dn(0));
    lea(AbsL(rom::kSelectorRows), An(0));
    move<B>(Idx(0, 0, Dn(0)), Dn(0));
    {
        Span span;
        move<W>(Dn(0), Dn(1));
        lsr<W>(Imm(4), Dn(0));
        lsl<W>(Imm(2), Dn(0));
        andi<W>(0x000F, Dn(1));
        lsl<W>(Imm(5), Dn(1));
        lea(AbsL(rom::kFieldPictures), An(0));
        lea(AbsL(rom::kSecondFieldPictures), An(1));
    }
    movea<L>(Idx(0, 0, Dn(0)), An(0));
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    {
        Span span;
        lea(AbsL(rom::kPaletteLines), An(2));
        adda<W>(Dn(1), An(2));
    }
    movem_from<L>(PostInc(7), kD0 | kD1);
    rts();
}

}  // extern "C"
