// VDP access, VDP set-up, VRAM clear and fill: ROM $01C50E-$01C671 and
// $01CAAE-$01CB2F.
#include <initializer_list>
#include "game/routines.h"

#include "game/ram_map.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// MOVE.W #imm,4(A0): one register or command word to the control port.
void control_word(uint16_t w) { move<W>(Imm(w), Disp(0, 4)); }

// A table-address register from the high byte of a base word.
void base_register(uint16_t reg, uint32_t base, uint32_t shift, int mask) {
    move<W>(Imm(reg), Dn(0));                                    // MOVE.W #$8r00,D0
    move<B>(AbsW(base), Dn(0));                                  // MOVE.B base.w,D0
    lsr<B>(Imm(shift), Dn(0));                                   // LSR.B #shift,D0
    if (mask >= 0) andi<B>(static_cast<uint32_t>(mask), Dn(0));  // ANDI.B #mask,D0
    move<W>(Dn(0), Disp(0, 4));                                  // MOVE.W D0,4(A0)
}

}  // namespace

extern "C" {

// VDP set-up from the nine-word block behind the call; returns behind it.
void func_01C50E(void) {
    for (uint32_t bit : {1u, 0u, 6u, 5u, 3u}) bclr(Imm(bit), AbsW(ram::kDisplayFlags));
    movea<L>(Ind(7), An(0));  // the block
    for (uint32_t field :
         {ram::kPlaneTable, ram::kSpriteTableBase, ram::kPlaneABase, ram::kPlaneBBase,
          ram::kWindowBase, ram::kPlaneAShift, ram::kPlaneHeight})
        move<W>(PostInc(0), AbsW(field));
    move<W>(PostInc(0), Dn(0));  // the display flags
    or_<B>(Dn(0), AbsW(ram::kDisplayFlags));
    move<W>(PostInc(0), Dn(0));  // the reserved word
    move<L>(An(0), Ind(7));      // return behind the block
    if (bsr_w(0x01C554, at_01BF9A)) return;
    seq::hold_vdp();
    move<W>(Imm(0x8F02), AbsL(port::kVdpControl));  // auto-increment 2
    lea(AbsL(port::kVdpData), An(0));
    move<W>(Imm(0x8C00), Dn(0));
    move<W>(Imm(5), AbsW(ram::kWindowShift));
    btst(Imm(3), AbsW(ram::kDisplayFlags));
    if (!bne()) {  // the 32-cell screen keeps $8C00
        move<W>(Imm(6), AbsW(ram::kWindowShift));
        ori<W>(0x81, Dn(0));  // 40 cells
    }
    move<W>(Dn(0), Disp(0, 4));  // register 12
    control_word(0x8004);
    control_word(0x8164);
    move<W>(AbsW(ram::kPlaneAShift), AbsW(ram::kPlaneBShift));
    // Register 16: the width code from the shift, the height code from the rows.
    move<W>(AbsW(ram::kPlaneAShift), Dn(0));
    subq<W>(5, Dn(0));
    cmpi<W>(1, Dn(0));
    if (!bls()) moveq(3, Dn(0));  // 128 cells
    cmpi<W>(64, AbsW(ram::kPlaneHeight));
    if (!bne()) {
        ori<W>(0x10, Dn(0));
        bra();
    } else {
        cmpi<W>(128, AbsW(ram::kPlaneHeight));
        if (!bne()) ori<W>(0x30, Dn(0));
    }
    ori<W>(0x9000, Dn(0));
    move<W>(Dn(0), Disp(0, 4));  // register 16
    base_register(0x8200, ram::kPlaneABase, 2, 0x38);
    base_register(0x8400, ram::kPlaneBBase, 5, -1);
    base_register(0x8300, ram::kWindowBase, 2, 0x3E);
    base_register(0x8500, ram::kSpriteTableBase, 1, -1);
    base_register(0x8D00, ram::kPlaneTable, 2, -1);
    control_word(0x9100);  // no window area
    control_word(0x9200);
    control_word(0x8700);                  // background: palette 0 colour 0
    control_word(0x8B00);                  // full-screen scrolling
    move<L>(Imm(0x40000010), Disp(0, 4));  // VSRAM write at 0
    move<L>(Imm(0), Ind(0));               // both planes' vertical scroll 0
    seq::release_vdp();
    rts();
}

// Clears all 64 KB of VRAM, 16,384 longs.
void func_01C650(void) {
    seq::hold_vdp();
    clr<W>(Dn(0));
    if (bsr_w(0x01C65C, at_01CAD8)) return;
    {
        Span span;
        move<W>(Imm(0x3FFF), Dn(0));
        clr<L>(Dn(1));
    }
    do {
        move<L>(Dn(1), Ind(0));
    } while (dbf(Dn(0)));
    seq::release_vdp();
    rts();
}

// Cursor cell: the VRAM write command of the text cursor's cell.
void func_01CAAE(void) {
    movem_to<L>(kD0 | kD1 | kD2, PreDec(7));
    move<W>(AbsW(ram::kCursorColumn), Dn(0));
    move<W>(AbsW(ram::kCursorRow), Dn(1));
    movea<W>(Imm(ram::kPlaneABase & 0xFFFF), An(0));
    adda<W>(AbsW(ram::kCursorPlane), An(0));
    move<W>(Disp(0, 2), Dn(2));  // the width shift
    lsl<W>(Dn(2), Dn(1));
    {
        Span span;
        add<W>(Dn(1), Dn(0));
        add<W>(Dn(0), Dn(0));
    }
    add<W>(Ind(0), Dn(0));
    if (bsr_w(0x01CACE, at_01CAD8)) return;
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2);
    rts();
}

// VRAM write command of the address in D0.w, sent to the control port.
void func_01CAD8(void) {
    {
        Span span;
        movea<L>(Imm(port::kVdpData), An(0));
        lsl<L>(Imm(2), Dn(0));
        lsr<W>(Imm(2), Dn(0));
        ori<W>(0x4000, Dn(0));
        swap(Dn(0));
        andi<W>(3, Dn(0));
    }
    move<L>(Dn(0), Disp(0, 4));
    rts();
}

// Fills a rectangle of cells at the text cursor with the tile word in D2.
void func_01CAF2(void) {
    movem_to<L>(kD0 | kD1 | kD2 | kD3 | kA0, PreDec(7));
    seq::hold_vdp();
    moveq(-1, Dn(3));
    add<W>(AbsW(ram::kPlaneHeight), Dn(3));
    movem_to<W>(kD0 | kD1, PreDec(7));  // width, rows left
    do {
        if (bsr_s(0x01CB0A, at_01CAAE)) return;
        move<W>(Ind(7), Dn(0));
        subq<W>(1, Dn(0));
        do {
            move<W>(Dn(2), Ind(0));
        } while (dbf(Dn(0)));
        addq<W>(1, AbsW(ram::kCursorRow));
        and_<W>(Dn(3), AbsW(ram::kCursorRow));
        subq<W>(1, Disp(7, 2));
    } while (bne());
    addq<L>(4, An(7));
    seq::release_vdp();
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3 | kA0);
    rts();
}

}  // extern "C"
