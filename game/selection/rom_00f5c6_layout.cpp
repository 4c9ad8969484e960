// The layout of a side's block of players for the next play and the
// controllers' objects: ROM $01007A-$010109 and $01024C-$0103D1.
//
// Every player of a block gets its place relative to the spot from the
// entry's layout_block, and a behaviour queue: the walk to that place
// (unless the players are put there at once), the stance of the layout,
// an optional motion across the field for a side without a pad, and for the
// other side a last entry from its entry data's per-player lists.
#include <cstdio>

#include "game/mend.h"
#include "game/object_record.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSaved = 0x0F0F;  // D0-D3/A0-A3
constexpr uint8_t kPossessionBit = 1;
constexpr uint8_t kSelectionBit = 2;
constexpr uint8_t kPreSnapBit = 3;
constexpr uint8_t kFixedEntryBit = 4;
constexpr uint16_t kOtherBlock = 11;
constexpr int16_t kTopLimit = 456;
constexpr int16_t kBottomLimit = -472;
constexpr uint8_t kWalk = 1;
constexpr uint8_t kStance = 3;
constexpr uint8_t kStances = 29;  // stance parameters run 0..28
constexpr uint8_t kMotionStart = 21;
constexpr uint8_t kMotionDelay = 8;
constexpr uint8_t kLastOrders = 34;
constexpr uint8_t kOrdersKind = 29;
constexpr uint16_t kControllers = 4;
constexpr uint16_t kBlockEnd1 = 11;
constexpr uint16_t kBlockEnd2 = 22;

mend::Count s_refusals;

// A stance parameter of 29 or more would keep the layout testing the same
// byte for ever. It is refused (reported as a mend) and the
// stance is given with parameter 0.
void stance_refused() {
    mend::report(s_refusals, 0x0102B0,
                 "layout stance refused: parameter %u at $%06X is 29 or more; 0 used",
                 m68k_read8(g_cpu.A[0]), g_cpu.A[0] & 0xFFFFFF);
}

// A0 = the layout_block named by the word at A0 (bank rule), through D.
void layout_address(int d) {
    moveq(0, Dn(d));
    move<W>(Ind(0), Dn(d));
    cmpi<W>(rom::kFixedLayout1 & 0xFFFF, Dn(d));
    if (!bcc()) addi<L>(0x10000, Dn(d));
    movea<L>(Dn(d), An(0));
}

// The walk to (D0, D1) at A1, packed; D0 and D1 are used up.
void walk_slot() {
    move<B>(Imm(kWalk), PostInc(1));
    move<B>(Dn(0), PostInc(1));
    {
        Span span;
        lsl<W>(Imm(4), Dn(0));
        andi<W>(0xF000, Dn(0));
        andi<W>(0x0FFF, Dn(1));
        or_<W>(Dn(1), Dn(0));
    }
    move<W>(Dn(0), PostInc(1));
}

// The next object index of a side into the controller's slot, wrapping
// inside its block.
void hand_out(int d) {
    move<W>(Dn(d), Disp(1, -2));
    addq<W>(1, Dn(d));
    cmpi<W>(kBlockEnd1, Dn(d));
    if (!bne()) clr<W>(Dn(d));
    cmpi<W>(kBlockEnd2, Dn(d));
    if (!bne()) moveq(kBlockEnd1, Dn(d));
    rts();
}

}  // namespace

extern "C" {

// Controllers' objects: each playing controller gets the next object of its
// side's block.
void func_01007A(void) {
    {
        Span span;
        moveq(0, Dn(5));
        moveq(kOtherBlock, Dn(6));
    }
    btst(Imm(kPossessionBit), AbsW(ram::kGameState));
    if (!beq()) exg(Dn(5), Dn(6));
    movea<L>(AbsW(ram::kSecondEntryData), An(1));
    moveq(0, Dn(4));
    move<W>(Ind(1), Dn(4));
    cmpi<W>(rom::kFixedLayout1 & 0xFFFF, Dn(4));
    if (!bcc()) addi<L>(0x10000, Dn(4));
    movea<L>(Dn(4), An(1));
    add<W>(Disp(1, ram::kControllerOffset), Dn(6));
    lea(AbsW(ram::kControlledObjects), An(1));
    clr<W>(Dn(4));
    fall_to(at_0100B2);
}

// One controller: no object until its side says otherwise.
void func_0100B2(void) {
    move<W>(Imm(0xFFFF), PostInc(1));
    if (jsr_l(0x0100B6, at_01CFD8)) return;
    // Only reached if the pad step came back in front of its data: the two
    // longs then run as the instructions they encode.
    ori<B>(0xCE, Dn(1));
    ori<B>(0xEC, Dn(1));
    fall_to(at_0100C4);
}

void func_0100C4(void) {
    addq<W>(1, Dn(4));
    cmpi<W>(kControllers, Dn(4));
    if (b_to(kNe, at_0100B2)) return;
    rts();
}

// A controller of the side in possession.
void func_0100CE(void) { hand_out(5); }

// A controller of the other side.
void func_0100EC(void) { hand_out(6); }

// The block of the side in possession from the first entry; six players
// only while a fixed-entry play is not under way in the pre-snap phase.
void func_01024C(void) {
    moveq(10, Dn(1));
    btst(Imm(kPreSnapBit), AbsW(ram::kGameState));
    if (!beq()) {
        btst(Imm(kFixedEntryBit), AbsW(ram::kGameState));
        if (!bne()) moveq(5, Dn(1));
    }
    movea<L>(AbsW(ram::kFirstEntryData), An(0));
    layout_address(0);
    moveq(0, Dn(0));
    bra_to(at_0102B0);
}

// The other side's block from the second entry.
void func_010288(void) {
    move<W>(Imm(1), AbsW(ram::kLayoutSource));
    movea<L>(AbsW(ram::kSecondEntryData), An(0));
    layout_address(0);
    moveq(kOtherBlock, Dn(0));
    fall_to(at_0102AE);
}

// All eleven players of the block at A0, numbered D0.w.
void func_0102AE(void) {
    moveq(10, Dn(1));
    fall_to(at_0102B0);
}

// D1.w + 1 players of the block at A0 (0: the side in possession, 11: the
// other side); D0-D3 and A0-A3 kept.
void func_0102B0(void) {
    movem_to<L>(kSaved, PreDec(7));
    {
        Span span;
        addq<L>(2, An(0));
        move<W>(Dn(0), Dn(2));
    }
    btst(Imm(kPossessionBit), AbsW(ram::kGameState));
    if (!beq()) eori<W>(kOtherBlock, Dn(0));
    {
        Span span;
        move<W>(Dn(1), Dn(3));
        lsl<W>(Imm(7), Dn(0));
    }
    lea(AbsW(ram::kFieldObjects), An(3));
    adda<W>(Dn(0), An(3));
    movea<L>(AbsW(ram::kSecondEntryData), An(2));
    addq<L>(2, An(2));
    do {
        clr<W>(Disp(3, 40));
        clr<W>(Disp(3, 62));
        clr<W>(Disp(3, obj::kSlotOffset));
        bset(Imm(1), Disp(3, 66));
        bclr(Imm(1), Disp(3, 67));
        bclr(Imm(4), Disp(3, 67));
        move<W>(PostInc(0), Dn(0));
        add<W>(AbsW(ram::kBallSpotAcross), Dn(0));
        move<W>(PostInc(0), Dn(1));
        add<W>(AbsW(ram::kBallSpot), Dn(1));
        cmpi<W>(static_cast<uint16_t>(kTopLimit), Dn(1));
        if (!blt()) move<W>(Imm(static_cast<uint16_t>(kTopLimit)), Dn(1));
        cmpi<W>(static_cast<uint16_t>(kBottomLimit), Dn(1));
        if (!bgt()) move<W>(Imm(static_cast<uint16_t>(kBottomLimit)), Dn(1));
        lea(Disp(3, obj::kQueue), An(1));
        btst(Imm(kSelectionBit), AbsW(ram::kGameState));
        if (!bne()) {
            walk_slot();
        } else {
            move<W>(Dn(0), Ind(3));
            move<W>(Dn(1), Disp(3, 36));
        }
        move<B>(Imm(kStance), Ind(1));
        cmpi<B>(kStances, Ind(0));
        if (!bcs()) {
            stance_refused();
            clr<B>(Disp(1, 1));
            addq<L>(1, An(0));
        } else {
            move<B>(PostInc(0), Disp(1, 1));
        }
        move<B>(PostInc(0), Disp(1, 2));
        clr<B>(Disp(1, 3));
        addq<L>(4, An(1));
        move<W>(PostInc(0), Dn(0));
        if (!beq()) {
            if (jsr_l(0x01035A, at_01D04E)) return;
            if (!bne()) {
                move<B>(Imm(kMotionStart), PostInc(1));
                move<B>(Imm(kMotionDelay), PostInc(1));
                clr<W>(PostInc(1));
                {
                    Span span;
                    lsl<W>(Imm(3), Dn(0));
                    neg<W>(Dn(0));
                }
                add<W>(Disp(0, -8), Dn(0));
                add<W>(AbsW(ram::kBallSpotAcross), Dn(0));
                move<W>(Disp(0, -6), Dn(1));
                add<W>(AbsW(ram::kBallSpot), Dn(1));
                walk_slot();
                move<L>(Disp(1, -12), PostInc(1));
            }
        }
        tst<W>(Dn(2));
        if (!beq()) {
            move<B>(Imm(kLastOrders), Ind(1));
            move<B>(Imm(0xFF), Disp(1, 1));
            cmpi<B>(kOrdersKind, Ind(2));
            if (!bne()) move<B>(Disp(2, 1), Disp(1, 1));
            for (;;) {
                tst<B>(PostInc(2));
                if (bmi()) break;
                addq<L>(3, An(2));
                bra();
            }
            clr<W>(Disp(1, 2));
            addq<L>(4, An(1));
        }
        clr<W>(Ind(1));
        lea(Disp(3, obj::kRecordSize), An(3));
    } while (dbf(Dn(3)));
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

}  // extern "C"
