// Graphics loader and resource drawing: ROM $01BF1E-$01BF6F (colour-mapped
// upload) and $01C79C-$01C921 (resource drawer, loader, flush, code-stream
// driver).
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kUploadSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kA0 | kA1 | kA2;
constexpr uint16_t kDrawSaved = kD0 | kD1 | kD2 | kD3 | kD5 | kD6 | kA0 | kA1 | kA2 | kA3;

}  // namespace

extern "C" {

// Uploads D0.w words from A0 to VRAM address D1.w through the colour map at
// A1: every 4-bit pixel v becomes nibble v of the map.
void func_01BF1E(void) {
    seq::hold_vdp();
    movem_to<L>(kUploadSaved, PreDec(7));
    {
        Span span;
        exg(Dn(0), Dn(1));
        movea<L>(An(0), An(2));
    }
    if (bsr_w(0x01BF30, at_01CAD8)) return;
    subq<W>(1, Dn(1));
    do {
        moveq(3, Dn(0));
        move<W>(PostInc(2), Dn(2));
        clr<W>(Dn(3));
        do {
            {
                Span span;
                move<W>(Dn(2), Dn(4));
                andi<W>(0xF, Dn(4));
                lsr<W>(Imm(1), Dn(4));
            }
            move<B>(Idx(1, 0, Dn(4)), Dn(4));
            Span span;
            btst(Imm(0), Dn(2));
            if (!bne()) lsr<W>(Imm(4), Dn(4));  // the high nibble
            andi<W>(0xF, Dn(4));
            or_<B>(Dn(4), Dn(3));
            ror<W>(Imm(4), Dn(3));
            ror<W>(Imm(4), Dn(2));
        } while (dbf(Dn(0)));
        move<W>(Dn(3), Ind(0));
    } while (dbf(Dn(1)));
    movem_from<L>(PostInc(7), kUploadSaved);
    seq::release_vdp();
    rts();
}

// Resource drawer: palette lines chosen by D5 into palette_buffer, a window
// of the tile map at A1 onto the plane at the text cursor, then the graphics
// block at A2 into VRAM at tile D4.
void func_01C79C(void) {
    move<W>(AbsW(ram::kCursorRow), PreDec(7));
    seq::hold_vdp();
    movem_to<L>(kDrawSaved, PreDec(7));
    {
        Span span;
        move<W>(Dn(1), Dn(6));  // the next map row
        lea(AbsW(ram::kPaletteBuffer), An(3));
    }
    for (;;) {
        lsr<W>(Imm(1), Dn(5));
        if (!bcc()) {
            moveq(31, Dn(0));
            do {
                move<B>(Idx(0, 0, Dn(0)), Idx(3, 0, Dn(0)));
            } while (dbf(Dn(0)));
            bra();  // to the next line
        } else if (beq()) {
            break;  // no lines left
        }
        Span span;
        adda<W>(Imm(32), An(0));
        adda<W>(Imm(32), An(3));
        bra();
    }
    move<W>(AbsW(ram::kCursorAttribute), Dn(5));
    andi<W>(0xF800, Dn(5));
    move<W>(Disp(7, 14), Dn(2));  // the rows
    subq<W>(1, Dn(2));
    do {
        if (bsr_w(0x01C7E0, at_01CAAE)) return;
        move<W>(Dn(6), Dn(0));
        mulu(Ind(1), Dn(0));
        add<W>(Disp(7, 2), Dn(0));
        asl<W>(Imm(1), Dn(0));        // bytes
        move<W>(Disp(7, 10), Dn(1));  // the columns
        subq<W>(1, Dn(1));
        do {
            move<W>(Idx(1, 4, Dn(0)), Dn(3));
            {
                Span span;
                add<W>(Dn(4), Dn(3));
                eor<W>(Dn(5), Dn(3));
            }
            move<W>(Dn(3), Ind(0));
            addq<W>(2, Dn(0));
        } while (dbf(Dn(1)));
        addq<W>(1, AbsW(ram::kCursorRow));
        addq<W>(1, Dn(6));
    } while (dbf(Dn(2)));
    if (bsr_w(0x01C80E, at_01C82C)) return;
    movem_from<L>(PostInc(7), kDrawSaved);
    seq::release_vdp();
    move<W>(PostInc(7), AbsW(ram::kCursorRow));
    rts();
}

// Loader entry with a tile colour map in the 8 bytes behind the call;
// returns behind them.
void func_01C820(void) {
    move<L>(Ind(7), AbsW(ram::kTileColourMapPointer));
    if (bsr_w(0x01C824, at_01C830)) return;
    addq<L>(8, Ind(7));
    rts();
}

// Loader entry without a colour map.
void func_01C82C(void) {
    clr<L>(AbsW(ram::kTileColourMapPointer));
    fall_to(at_01C830);
}

// The block at A2 into VRAM from tile D4.w on; D4.w advances by the header's count.
void func_01C830(void) {
    movem_to<L>(kD0 | kD1 | kA0, PreDec(7));
    {
        Span span;
        movea<L>(An(2), An(0));
        move<W>(Dn(4), Dn(1));
        lsl<W>(Imm(5), Dn(1));  // tile x 32
    }
    move<W>(PostInc(0), Dn(0));  // the header
    if (b_to(kEq, at_01C868)) return;
    if (bmi()) {
        // A code stream of header & $7FFF tiles.
        {
            Span span;
            andi<W>(0x7FFF, Dn(0));
            add<W>(Dn(0), Dn(4));
        }
        if (bsr_w(0x01C864, at_01C8FE)) return;
        return fall_to(at_01C868);
    }
    {
        Span span;
        add<W>(Dn(0), Dn(4));
        lsl<W>(Imm(4), Dn(0));  // words
    }
    // PEA $01C868 and a branch into an upload: a call returning to the
    // common exit. The PEA is charged here; its push is the call's own
    // return push, and the call is charged as the branch.
    recomp_step(recomp_native_cycles(M68kOp::Pea, kEaAbsL));
    tst<L>(AbsW(ram::kTileColourMapPointer));
    if (m68k_cond(g_cpu.SR, kEq)) {
        if (recomp_call(0x01C852, 0x01C868, 0x01C2D8, func_01C2D8, kCyclesBcc)) return;  // BEQ.W
    } else {
        b(kEq);                                             // not taken
        movea<L>(AbsW(ram::kTileColourMapPointer), An(1));  // read again
        if (recomp_call(0x01C85A, 0x01C868, 0x01BF1E, func_01BF1E, kCyclesBra)) return;  // BRA.W
    }
    fall_to(at_01C868);
}

// Common exit of the loader.
void func_01C868(void) {
    movem_from<L>(PostInc(7), kD0 | kD1 | kA0);
    rts();
}

// Flush of the graphics ring: D1.w bytes (0 = 256) from the ring start to
// VRAM at D3.w (even D3) or tile by tile into the slots of the remap table
// at A3 (odd D3).
void func_01C86E(void) {
    movem_to<L>(kD0 | kD1 | kA0 | kA1, PreDec(7));
    move<W>(Dn(1), Dn(0));
    if (!bne()) move<W>(Imm(256), Dn(0));
    btst(Imm(0), Dn(3));
    if (!beq()) {
        // Slot mode: each whole tile goes to the VRAM tile its slot byte names.
        {
            Span span;
            lsr<W>(Imm(5), Dn(0));
            subq<W>(1, Dn(0));
        }
        do {
            lea(Disp(1, 32), An(1));
            move<B>(PostInc(3), Dn(1));
            if (beq()) continue;  // no slot for this tile
            {
                Span span;
                add<W>(Dn(4), Dn(1));
                subq<W>(1, Dn(1));
                lsl<W>(Imm(5), Dn(1));
                lea(AbsL(port::kVdpData), An(0));
                lsl<L>(Imm(2), Dn(1));
                lsr<W>(Imm(2), Dn(1));
                ori<W>(0x4000, Dn(1));
                swap(Dn(1));
                andi<W>(3, Dn(1));
            }
            move<L>(Dn(1), Disp(0, 4));
            {
                Span span;
                clr<W>(Dn(1));
                lea(Disp(1, -32), An(1));
            }
            for (int i = 0; i < 8; ++i) move<L>(PostInc(1), Ind(0));
        } while (dbf(Dn(0)));
        bra();  // to the exit
    } else {
        {
            Span span;
            lsr<W>(Imm(1), Dn(0));  // words; an odd byte is not sent
            move<W>(Dn(3), Dn(1));
            add<W>(Dn(0), Dn(3));
            add<W>(Dn(0), Dn(3));
            movea<L>(An(1), An(0));  // the ring
        }
        tst<L>(AbsW(ram::kTileColourMapPointer));
        if (!beq()) {
            movea<L>(AbsW(ram::kTileColourMapPointer), An(1));  // read again
            if (bsr_w(0x01C8E8, at_01BF1E)) return;
            bra();  // to the exit
        } else {
            if (bsr_w(0x01C8F0, at_01C2D8)) return;
        }
    }
    movem_from<L>(PostInc(7), kD0 | kD1 | kA0 | kA1);
    rts();
}

// Code-stream driver: runs the code entry that the high nibble of each type
// byte selects until the end code returns over this routine to its caller.
void func_01C8FE(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kD3 | kA0 | kA1 | kA2, PreDec(7));
    {
        Span span;
        move<W>(Dn(1), Dn(3));  // destination, or the slot-mode mark
        clr<W>(Dn(1));          // ring position 0
        clr<W>(Dn(2));
        lea(AbsW(ram::kGraphicsRing), An(1));
    }
    for (;;) {
        move<B>(PostInc(0), Dn(0));  // the type byte
        {
            Span span;
            andi<W>(0x00F0, Dn(0));
            lsr<W>(Imm(2), Dn(0));
            lea(AbsL(rom::kDecoderTable), An(2));
        }
        movea<L>(Idx(2, 0, Dn(0)), An(2));
        if (jsr(0x01C91E, Ind(2))) return;
        bra();  // back
    }
}

}  // extern "C"
