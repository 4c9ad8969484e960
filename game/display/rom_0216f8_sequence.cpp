// The displays of the sequence states: ROM $021810-$02188F.
//
// Reached only through the state display table of the field scene build:
// a strip of sprites that grows with the sequence counter, and two sideways
// shifts of the backdrop picture in the top 72 lines of plane B.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kScreenEdge = 128;  // left and top edge in sprite coordinates
constexpr uint16_t kPieceWidth = 16;
constexpr uint16_t kBackdropLines = 72;

}  // namespace

extern "C" {

// The strip: right end and middle pieces from the counter's x leftward,
// sloping down while the counter has not reached its target, then the
// left end at the screen edge.
void func_021810(void) {
    lea(AbsL(rom::kStripFrames), An(0));
    move<W>(AbsW(ram::kNextFreeTile), Dn(4));
    move<W>(Imm(kScreenEdge), Dn(0));
    move<W>(AbsW(ram::kSequenceCounter), Dn(3));
    if (!bmi()) add<W>(Dn(3), Dn(0));
    move<W>(Imm(kScreenEdge), Dn(1));
    moveq(2, Dn(2));
    if (bsr_w(0x02182C, at_0231B8)) return;
    moveq(3, Dn(2));
    do {
        if (bsr_w(0x021832, at_0231B8)) return;
        cmp<W>(AbsW(ram::kSequenceTarget), Dn(3));
        if (!beq()) addq<W>(2, Dn(1));
        subi<W>(kPieceWidth, Dn(0));
        cmpi<W>(kScreenEdge, Dn(0));
    } while (bgt());
    move<W>(Imm(kScreenEdge), Dn(0));
    move<W>(Imm(kScreenEdge), Dn(1));
    moveq(1, Dn(2));
    bra_to(at_0231B8);
}

// Fast shift: -112 per counter step, wrapping in 16 bits.
void func_021860(void) {
    move<W>(AbsW(ram::kSequenceCounter), Dn(0));
    muls(Imm(0xFF90), Dn(0));
    bra_to(at_021874);
}

// Half shift: (960 + counter) / 2.
void func_02186A(void) {
    move<W>(AbsW(ram::kSequenceCounter), Dn(0));
    addi<W>(960, Dn(0));
    asr<W>(Imm(1), Dn(0));
    fall_to(at_021874);
}

// Writes D0.w as the plane-B scroll of lines 0-71 and asks for the
// h-scroll table transfer.
void func_021874(void) {
    lea(AbsW(ram::kHscrollBuffer + 2), An(0));
    moveq(kBackdropLines - 1, Dn(1));
    do {
        move<W>(Dn(0), Ind(0));
        addq<W>(4, An(0));
    } while (dbf(Dn(1)));
    bset(Imm(6), AbsW(ram::kDisplayFlags));
    bset(Imm(0), AbsW(ram::kDisplayFlags));
    rts();
}

}  // extern "C"
