// The rating bars of the team comparison screen: ROM $014596-$014679 and
// $0146FA-$014741.
//
// The selected category is marked at its line; both teams' values in it
// are rated against all 80 teams on four levels, and each level is drawn
// as one of four bar pictures. A team's value in a category is the sum of
// five 4-bit ratings of each entry the category's record names.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kMapOffset = 4;  // graphics_resource: long offset of its map
constexpr int8_t kLastTeam = 79;
constexpr uint16_t kFirstLine = 4;
constexpr uint16_t kLevels = 4;
constexpr int8_t kBarColumns = 6;
constexpr int8_t kBarRows = 11;

// A1 = the tile map of the resource; A2 = the descriptor that loads nothing.
void map_of(uint32_t resource) {
    lea(AbsL(resource), An(1));
    adda<L>(Disp(1, kMapOffset), An(1));
    lea(AbsW(rom::kNoTiles), An(2));
}

// D1.w = the level of value D1 against the smallest value D5 and the range
// size D6 (never 0), by the division at pc.
void level(uint32_t pc) {
    {
        Span span;
        sub<W>(Dn(5), Dn(1));
        mulu(Imm(kLevels), Dn(1));
    }
    divu(Dn(6), Dn(1), pc);
}

}  // namespace

extern "C" {

// The mark of the selected category, the range of all teams' values in it
// and the first team's level in D1.
void func_014596(void) {
    move<W>(AbsW(ram::kScreenSelection), Dn(0));
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        addq<W>(kFirstLine, Dn(0));
    }
    move<W>(Dn(0), AbsW(ram::kCursorRow));
    map_of(rom::kMarkPicture);
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(0, Dn(5));
    if (jsr_l(0x0145BE, at_01C79C)) return;
    lea(AbsL(rom::kCategoryRecords), An(0));
    move<W>(AbsW(ram::kScreenSelection), Dn(0));
    subq<W>(1, Dn(0));
    if (!bmi()) {
        do {
            do {
                tst<W>(PostInc(0));
            } while (bpl());
        } while (dbf(Dn(0)));
    }
    move<L>(An(0), PreDec(7));
    {
        Span span;
        move<W>(Imm(0xFFFF), Dn(5));
        moveq(0, Dn(6));
        moveq(kLastTeam, Dn(2));
    }
    do {
        movea<L>(Ind(7), An(0));
        move<W>(Dn(2), Dn(0));
        if (bsr_w(0x0145E8, at_0146FA)) return;
        cmp<W>(Dn(5), Dn(1));
        if (bls()) move<W>(Dn(1), Dn(5));
        cmp<W>(Dn(6), Dn(1));
        if (bhi()) move<W>(Dn(1), Dn(6));
    } while (dbf(Dn(2)));
    {
        Span span;
        addq<W>(1, Dn(6));
        sub<W>(Dn(5), Dn(6));
    }
    movea<L>(Ind(7), An(0));
    move<W>(AbsW(ram::kTeamNumberSide1), Dn(0));
    if (bsr_w(0x014608, at_0146FA)) return;
    level(0x014610);
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    seq::inline_text(0x01461A, at_014628);
}

// The first team's bar, then the second team's level in D1.
void func_014628(void) {
    map_of(rom::kGaugeStrip);
    {
        Span span;
        move<W>(Dn(1), Dn(0));
        mulu(Imm(kBarColumns), Dn(0));
        moveq(0, Dn(1));
        moveq(kBarColumns, Dn(2));
        moveq(kBarRows, Dn(3));
    }
    movem_to<L>(kD5 | kD6, PreDec(7));
    moveq(0, Dn(5));
    if (jsr_l(0x014648, at_01C79C)) return;
    movem_from<L>(PostInc(7), kD5 | kD6);
    movea<L>(PostInc(7), An(0));
    move<W>(AbsW(ram::kTeamNumberSide2), Dn(0));
    if (bsr_w(0x01465C, at_0146FA)) return;
    level(0x014664);
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    seq::inline_text(0x01466C, at_01467A);
}

// D1.w = the value of team D0.w in the category whose record is at A0.
void func_0146FA(void) {
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        lea(AbsW(rom::kTeamTable), An(1));
    }
    movea<L>(Idx(1, 0, Dn(0)), An(1));
    adda<W>(Ind(1), An(1));
    clr<W>(Dn(1));
    for (;;) {
        move<W>(PostInc(0), Dn(0));
        if (bmi()) break;
        {
            Span span;
            lsl<W>(Imm(2), Dn(0));
            moveq(0, Dn(3));
        }
        move<B>(Idx(1, 1, Dn(0)), Dn(3));
        {
            Span span;
            andi<B>(0x0F, Dn(3));
            add<W>(Dn(3), Dn(1));
        }
        for (int byte = 2; byte <= 3; ++byte) {
            move<B>(Idx(1, byte, Dn(0)), Dn(3));
            {
                Span span;
                lsr<B>(Imm(4), Dn(3));
                add<W>(Dn(3), Dn(1));
            }
            move<B>(Idx(1, byte, Dn(0)), Dn(3));
            {
                Span span;
                andi<B>(0x0F, Dn(3));
                add<W>(Dn(3), Dn(1));
            }
        }
        bra();
    }
    rts();
}

}  // extern "C"
