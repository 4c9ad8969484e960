// DMA transfers, VRAM copy and word fill: ROM $01C2D8-$01C50D.
//
// Every DMA runs with the Z80 bus held and register 1 = $54, and puts the
// standing VDP state back afterwards: register 1 = $64, register 15 = 2, the
// bus released.
#include "game/ram_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// MOVE.W #imm,(A1): a register word to the control port through A1.
void control_word(uint16_t w) { move<W>(Imm(w), Ind(1)); }

// Register rr from the low byte of Dn.
void register_from(uint16_t reg, int dn) {
    {
        Span span;
        move<W>(Imm(reg), Dn(3));  // MOVE.W #$rr00,D3
        move<B>(Dn(dn), Dn(3));
    }
    move<W>(Dn(3), Ind(1));
}

}  // namespace

extern "C" {

// 68000 memory to VRAM for main code: holds the VDP-busy bit around it.
void func_01C2D8(void) {
    seq::hold_vdp();
    if (bsr_w(0x01C2E2, at_01C2EC)) return;
    seq::release_vdp();
    rts();
}

// 68000 memory to VRAM, split where the source crosses a 64 KB boundary.
void func_01C2EC(void) {
    movem_to<L>(kD2 | kD3 | kA1, PreDec(7));
    {
        Span span;
        move<W>(Dn(0), Dn(2));
        add<W>(Dn(0), Dn(2));
        add<W>(An(0), Dn(2));
    }
    // To the body: no carry, or the source ends exactly at the boundary.
    if (b_to(kCc, at_01C31A)) return;
    if (b_to(kEq, at_01C31A)) return;
    {
        Span span;
        lsr<W>(Imm(1), Dn(2));  // words past it
        sub<W>(Dn(2), Dn(0));   // words up to it
    }
    move<W>(Dn(0), PreDec(7));
    if (bsr_w(0x01C304, at_01C316)) return;
    move<W>(PostInc(7), Dn(0));
    {
        Span span;
        add<W>(Dn(0), Dn(0));
        add<W>(Dn(0), Dn(1));
        // ADDA.W D0,A0: the byte count is sign-extended, so a first part of
        // 32 KB or more puts the second part 64 KB lower, at the start of the
        // block the transfer began in. The game's own arithmetic; kept as it is.
        adda<W>(Dn(0), An(0));
        move<W>(Dn(2), Dn(0));
    }
    bra_to(at_01C31A);
}

// One unsplit transfer.
void func_01C316(void) {
    movem_to<L>(kD2 | kD3 | kA1, PreDec(7));
    fall_to(at_01C31A);
}

// The transfer body: D2, D3 and A1 are saved on top of the guest stack.
void func_01C31A(void) {
    lea(AbsL(port::kVdpControl), An(1));
    control_word(0x8154);  // DMA on, vertical interrupt off
    control_word(0x8F02);
    register_from(0x9300, 0);  // length in words, low
    lsr<W>(Imm(8), Dn(0));
    register_from(0x9400, 0);  // length, high
    {
        Span span;
        move<L>(An(0), Dn(0));
        lsr<L>(Imm(1), Dn(0));  // the source in words
    }
    register_from(0x9500, 0);
    lsr<L>(Imm(8), Dn(0));
    register_from(0x9600, 0);
    lsr<L>(Imm(8), Dn(0));
    {
        Span span;
        move<W>(Imm(0x9700), Dn(3));
        move<B>(Dn(0), Dn(3));
        andi<B>(0x7F, Dn(3));
    }
    move<W>(Dn(3), Ind(1));
    {
        // The destination command: (second word, first word) as one long.
        Span span;
        moveq(0, Dn(0));
        move<W>(Dn(1), Dn(0));
        lsl<L>(Imm(2), Dn(0));
        lsr<W>(Imm(2), Dn(0));
        move<L>(Dn(0), Dn(3));
        ori<L>(0x00804000, Dn(0));
    }
    move<L>(Dn(0), AbsW(ram::kVdpCommandScratch));
    move_from_sr(PreDec(7));
    move_to_sr(Imm(0x2700));
    seq::bus_hold();
    move<W>(AbsW(ram::kVdpCommandScratch + 2), Ind(1));
    move<W>(AbsW(ram::kVdpCommandScratch), Ind(1));  // starts the DMA
    if (bsr_w(0x01C392, at_01C500)) return;
    control_word(0x8164);
    seq::bus_free();
    move<L>(An(0), Dn(2));
    if (!bpl()) {
        // A work-RAM source addressed as $FFFFxxxx: its first word is sent
        // again by the CPU after the transfer.
        {
            Span span;
            ori<W>(0x4000, Dn(3));
            swap(Dn(3));
            andi<W>(3, Dn(3));
        }
        move<L>(Dn(3), Ind(1));
        move<W>(Ind(0), AbsL(port::kVdpData));
    }
    move_to_sr(PostInc(7));  // lets a held-back vertical blank in
    movem_from<L>(PostInc(7), kD2 | kD3 | kA1);
    rts();
}

// Rectangle copy whose 16-byte record follows the call; returns behind it.
void func_01C3C0(void) {
    move<L>(An(1), PreDec(7));
    movea<L>(Disp(7, 4), An(1));  // the record
    if (bsr_w(0x01C3C6, at_01C3D2)) return;
    move<L>(An(1), Disp(7, 4));
    movea<L>(PostInc(7), An(1));
    rts();
}

// Rectangle copy of the record at A1, one VRAM-copy DMA per row.
void func_01C3D2(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kD3, PreDec(7));
    move<W>(Disp(1, 14), Dn(3));  // the height
    bra();                        // to the DBRA
    while (dbf(Dn(3))) {
        movea<L>(An(1), An(0));  // the source position
        if (bsr_w(0x01C3E0, at_01C408)) return;
        {
            Span span;
            move<W>(Dn(0), Dn(2));
            lea(Disp(1, 6), An(0));  // the destination position
        }
        if (bsr_w(0x01C3EA, at_01C408)) return;
        move<W>(Dn(0), Dn(1));
        move<W>(Disp(1, 12), Dn(0));  // the width
        add<W>(Dn(0), Dn(0));
        if (bsr_w(0x01C3F6, at_01C436)) return;
    }
    lea(Disp(1, 16), An(1));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3);
    rts();
}

// VRAM address of a row's first cell: base + 2 x (column + ((row + k) << shift)).
void func_01C408(void) {
    movem_to<L>(kD1 | kA0 | kA1 | kA2, PreDec(7));
    movea<W>(Imm(ram::kPlaneTable & 0xFFFF), An(2));
    move<W>(Disp(0, 4), Dn(1));  // the plane index
    {
        Span span;
        lsl<W>(Imm(2), Dn(1));
        adda<W>(Dn(1), An(2));
    }
    move<W>(Disp(1, 14), Dn(0));
    {
        Span span;
        sub<W>(Dn(3), Dn(0));
        subq<W>(1, Dn(0));
    }
    add<W>(Disp(0, 2), Dn(0));
    move<W>(Disp(2, 2), Dn(1));  // the width shift
    lsl<W>(Dn(1), Dn(0));
    add<W>(Ind(0), Dn(0));
    add<W>(Dn(0), Dn(0));
    add<W>(Ind(2), Dn(0));
    movem_from<L>(PostInc(7), kD1 | kA0 | kA1 | kA2);
    rts();
}

// VRAM to VRAM copy of D0.w bytes from D2.w to D1.w.
void func_01C436(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kD3 | kA1, PreDec(7));
    seq::hold_vdp();
    lea(AbsL(port::kVdpControl), An(1));
    control_word(0x8154);
    control_word(0x8F01);      // the copy advances byte by byte
    register_from(0x9300, 0);  // length in bytes
    lsr<W>(Imm(8), Dn(0));
    register_from(0x9400, 0);
    register_from(0x9500, 2);  // source VRAM address
    lsr<W>(Imm(8), Dn(2));
    register_from(0x9600, 2);
    control_word(0x97C0);  // copy mode
    {
        // The copy command: (first word, second word) as one long.
        Span span;
        moveq(0, Dn(0));
        move<W>(Dn(1), Dn(0));
        lsl<L>(Imm(2), Dn(0));
        lsr<W>(Imm(2), Dn(0));
        swap(Dn(0));
        ori<W>(0x00C0, Dn(0));
    }
    move<L>(Dn(0), AbsW(ram::kVdpCommandScratch));
    seq::bus_hold();
    move<W>(AbsW(ram::kVdpCommandScratch), Ind(1));
    move<W>(AbsW(ram::kVdpCommandScratch + 2), Ind(1));  // starts the copy
    if (bsr_w(0x01C4A6, at_01C500)) return;
    control_word(0x8164);
    control_word(0x8F02);
    seq::bus_free();
    seq::release_vdp();
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3 | kA1);
    rts();
}

// Writes the word D2.w 2 x (D0.w >> 1) times from VRAM address D1.w on.
// Takes no VDP-busy bit: its callers hold it.
void func_01C4C2(void) {
    movem_to<L>(kD3 | kA1, PreDec(7));
    lea(AbsL(port::kVdpData), An(1));
    {
        Span span;
        andi<L>(0xFFFF, Dn(1));
        lsl<L>(Imm(2), Dn(1));
        lsr<W>(Imm(2), Dn(1));
        ori<W>(0x4000, Dn(1));
        swap(Dn(1));
    }
    move<L>(Dn(1), Disp(1, 4));
    {
        Span span;
        move<W>(Dn(2), Dn(3));
        swap(Dn(3));
        move<W>(Dn(2), Dn(3));
        lsr<W>(Imm(1), Dn(0));
        subq<W>(1, Dn(0));
    }
    do {
        move<L>(Dn(3), AbsW(ram::kVdpCommandScratch));
        move<W>(AbsW(ram::kVdpCommandScratch), Ind(1));
        move<W>(AbsW(ram::kVdpCommandScratch + 2), Ind(1));
    } while (dbf(Dn(0)));
    movem_from<L>(PostInc(7), kD3 | kA1);
    rts();
}

// Waits until the VDP status reports no DMA running; D2.w = the last status.
void func_01C500(void) {
    do {
        move<W>(AbsL(port::kVdpControl), Dn(2));
        btst(Imm(1), Dn(2));
    } while (bne());
    rts();
}

}  // extern "C"
