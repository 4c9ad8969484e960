// The accessors of the side in possession and the team totals: ROM
// $01B19E-$01B1BF, $01B42E-$01B451, $01B562-$01B589 and $01B764-$01B7C3.
//
// Bit 1 of the state flags says which team has the ball. The accessors turn
// it into a team_record or an entry_weight_table column; their additions
// leave the condition codes of the bit test, so Z still tells the first
// team's possession. The statistic adders wrap like any 16-bit counter.
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kD1D2 = 0x0006;

// BTST #1,$DC58.w; LEA record,An: Z set while the first team has the ball.
void test_possession(uint32_t record, int an) {
    btst(Imm(1), AbsW(ram::kGameState));
    lea(AbsW(record), An(an));
}

}  // namespace

extern "C" {

// The statistic word D1 of the side in possession += D0.
void func_01B19E(void) {
    move<L>(An(0), PreDec(7));
    if (bsr_w(0x01B1A0, at_01B562)) return;
    add<W>(Dn(0), Idx(0, 0, Dn(1)));
    movea<L>(PostInc(7), An(0));
    rts();
}

// The statistic word D1 of the side not in possession += D0.
void func_01B1B0(void) {
    move<L>(An(0), PreDec(7));
    if (bsr_w(0x01B1B2, at_01B576)) return;
    add<W>(Dn(0), Idx(0, 0, Dn(1)));
    movea<L>(PostInc(7), An(0));
    rts();
}

// A1 = the weight column of the side in possession.
void func_01B42E(void) {
    test_possession(ram::kEntryWeightTable, 1);
    if (!beq()) addq<W>(1, An(1));
    rts();
}

// The same column, a second entry of the same instructions.
void func_01B440(void) {
    test_possession(ram::kEntryWeightTable, 1);
    if (!beq()) addq<W>(1, An(1));
    rts();
}

// A0 = the team_record of the side in possession.
void func_01B562(void) {
    test_possession(ram::kTeamRecordSide1, 0);
    if (!beq()) adda<W>(Imm(ram::kTeamRecordSize), An(0));
    rts();
}

// A0 = the team_record of the side not in possession.
void func_01B576(void) {
    test_possession(ram::kTeamRecordSide1, 0);
    if (!bne()) adda<W>(Imm(ram::kTeamRecordSize), An(0));
    rts();
}

// The common return many routines branch to.
void func_01B672(void) { rts(); }

// D0.w = the first team's points minus the second team's.
void func_01B764(void) {
    move<L>(An(0), PreDec(7));
    lea(AbsW(ram::kTeamRecordSide1), An(0));
    if (bsr_w(0x01B76A, at_01B796)) return;
    move<W>(Dn(0), PreDec(7));
    lea(AbsW(ram::kTeamRecordSide2), An(0));
    if (bsr_w(0x01B774, at_01B796)) return;
    neg<W>(Dn(0));
    add<W>(PostInc(7), Dn(0));
    movea<L>(PostInc(7), An(0));
    rts();
}

// A0 and D0.w: the side in possession and its points.
void func_01B784(void) {
    test_possession(ram::kTeamRecordSide1, 0);
    if (!beq()) adda<W>(Imm(ram::kTeamRecordSize), An(0));
    bra_to(at_01B796);
}

// D0.w = the sum of the five period bytes of the team_record at A0.
void func_01B796(void) {
    movem_to<W>(kD1D2, PreDec(7));
    {
        Span span;
        clr<W>(Dn(0));
        clr<W>(Dn(1));
        moveq(4, Dn(2));
    }
    do {
        move<B>(Idx(0, 0, Dn(2)), Dn(1));
        add<W>(Dn(1), Dn(0));
    } while (dbf(Dn(2)));
    movem_from<W>(PostInc(7), kD1D2);
    rts();
}

// A0 and D0.w: the side not in possession and its points.
void func_01B7B0(void) {
    test_possession(ram::kTeamRecordSide1, 0);
    if (!bne()) adda<W>(Imm(ram::kTeamRecordSize), An(0));
    bra_to(at_01B796);
}

}  // extern "C"
