// The row painters of the field's tile strip: ROM $0229AA-$022A95 and
// $022A96-$022AB5.
//
// Each paints one pixel row into the five tile runs of the strip (A0 the
// row in run 0, the others 896 bytes apart): the row's pattern long cut by
// its pixel masks, a fixed colour, an empty row, or colour shades whose
// heights the band's first row works out from how low on the screen it is.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr int32_t kRun = 896;  // bytes between the tile runs
// The list has room for five records before banner_delay. The table holds
// at most three entries (the empty row's code begins 12 bytes on) and the
// guest code never checks; a longer table in another image ends the list at
// its fifth record here, without a guest instruction of its own.
constexpr uint32_t kShadeListLimit = ram::kBannerDelay;
constexpr uint16_t kLastShadeFactor = 500;
constexpr uint32_t kColour13 = 0xDDDDDDDD;
constexpr uint32_t kColour1 = 0x11111111;
constexpr uint16_t kShadeBase = 352;
constexpr uint16_t kFullPatternStripe = 115;

bool shade_list_full() { return (g_cpu.A[1] & 0xFFFFFF) >= kShadeListLimit; }

}  // namespace

extern "C" {

// Runs 0-3 masked by m0-m3 and run 4 empty, or the full pattern row on
// every fifth stripe.
void func_0229AA(void) {
    divu(Imm(5), Dn(0), 0x0229AA);
    swap(Dn(0));
    tst<W>(Dn(0));
    if (b_to(kEq, at_022A96)) return;
    move<L>(Ind(4), Dn(2));
    and_<L>(Ind(5), Dn(2));
    move<L>(Dn(2), Ind(0));
    move<L>(Ind(4), Dn(2));
    and_<L>(Disp(5, 4), Dn(2));
    move<L>(Dn(2), Disp(0, kRun));
    move<L>(Ind(4), Dn(2));
    and_<L>(Disp(5, 8), Dn(2));
    move<L>(Dn(2), Disp(0, 2 * kRun));
    move<L>(Ind(4), Dn(2));
    and_<L>(Disp(5, 12), Dn(2));
    move<L>(Dn(2), Disp(0, 3 * kRun));
    clr<L>(Disp(0, 4 * kRun));
    rts();
}

// The full pattern row on stripe 115, the colour-13 row elsewhere.
void func_0229E0(void) {
    cmpi<W>(kFullPatternStripe, Dn(0));
    if (b_to(kEq, at_022A96)) return;
    fall_to(at_0229E8);
}

// Colour 13, runs 0 and 1 cut by m4 and m5. Runs 2-4 go first so that the
// colour itself can be cut for run 1: the routine fits its 36 bytes before
// the shade list build, leaving D2 = colour AND m4, D3 = colour AND m5.
void func_0229E8(void) {
    move<L>(Imm(kColour13), Dn(3));
    move<L>(Dn(3), Disp(0, 2 * kRun));
    move<L>(Dn(3), Disp(0, 3 * kRun));
    move<L>(Dn(3), Disp(0, 4 * kRun));
    move<L>(Dn(3), Dn(2));
    and_<L>(Disp(5, 16), Dn(2));
    move<L>(Dn(2), Ind(0));
    and_<L>(Disp(5, 20), Dn(3));
    move<L>(Dn(3), Disp(0, kRun));
    rts();
}

// Builds the shade list for this row: each shade ends -mark rows above it,
// the marks scaled by 3y + 352 so that shades are taller lower down. The
// factor is read with a step past it, so the end test reads it behind A2.
void func_022A0C(void) {
    moveq(0, Dn(4));
    lea(AbsW(ram::kShadeList), An(1));
    lea(PcDisp(rom::kShadeTable), An(2));
    move<W>(Dn(6), Dn(2));
    lsl<W>(Imm(3), Dn(2));
    add<W>(Dn(7), Dn(2));
    mulu(Imm(3), Dn(2));
    addi<W>(kShadeBase, Dn(2));
    do {
        move<W>(PostInc(2), Dn(3));
        mulu(Dn(2), Dn(3));
        asr<L>(Imm(8), Dn(3));
        asr<W>(Imm(1), Dn(3));
        neg<W>(Dn(3));
        move<W>(Dn(3), PostInc(1));
        move<W>(Ind(2), PostInc(1));
        move<W>(PostInc(2), PostInc(1));
        cmpi<W>(kLastShadeFactor, Disp(2, -4));
    } while (blt() && !shade_list_full());
    lea(AbsW(ram::kShadeList), An(1));
    fall_to(at_022A40);
}

// One shade row: the next record takes over on the row its predecessor's
// mark names; a $FFFF shade is striped with colour 1 every other two rows.
// The three forward branches are word branches, as the routine's 54 bytes
// before the shade table have it; a branch costs the same either way.
void func_022A40(void) {
    cmp<W>(Ind(1), Dn(4));
    if (!bne()) addq<W>(6, An(1));
    move<L>(Disp(1, 2), Dn(2));
    cmpi<W>(0xFFFF, Dn(2));
    if (!bne()) {
        btst(Imm(1), Dn(4));
        if (!beq()) move<L>(Imm(kColour1), Dn(2));
    }
    move<L>(Dn(2), Ind(0));
    move<L>(Dn(2), Disp(0, kRun));
    move<L>(Dn(2), Disp(0, 2 * kRun));
    move<L>(Dn(2), Disp(0, 3 * kRun));
    move<L>(Dn(2), Disp(0, 4 * kRun));
    rts();
}

// An empty row.
void func_022A82(void) {
    clr<L>(Ind(0));
    clr<L>(Disp(0, kRun));
    clr<L>(Disp(0, 2 * kRun));
    clr<L>(Disp(0, 3 * kRun));
    clr<L>(Disp(0, 4 * kRun));
    rts();
}

// The pattern row: runs 2-4 the pattern, runs 0 and 1 cut by m4 and m5.
void func_022A96(void) {
    move<L>(Ind(4), Dn(2));
    and_<L>(Disp(5, 16), Dn(2));
    move<L>(Dn(2), Ind(0));
    move<L>(Ind(4), Dn(2));
    and_<L>(Disp(5, 20), Dn(2));
    move<L>(Dn(2), Disp(0, kRun));
    move<L>(Ind(4), Disp(0, 2 * kRun));
    move<L>(Ind(4), Disp(0, 3 * kRun));
    move<L>(Ind(4), Disp(0, 4 * kRun));
    rts();
}

}  // extern "C"
