// Remapped drawings: a window of a tile map is drawn with only the tiles its
// cells name, packed into slots from a base tile in the order the cells
// first name them; the upload then sends just those tiles of the block.
// The slot table overlays the typed text box record ($FFDEDE..$FFDEF3), so a
// text box must be set up again after a remapped drawing.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kDrawSaved = kD0 | kD1 | kD2 | kD3 | kD5 | kD6 | kA0 | kA1 | kA2 | kA3;
constexpr uint16_t kUploadSaved = kD0 | kD1 | kA0 | kA1;

}  // namespace

extern "C" {

// Start: every slot byte 0, next_remap_slot = 1.
void func_01C672(void) {
    movem_to<L>(kD0 | kA0, PreDec(7));
    lea(AbsW(ram::kTileRemapTable), An(0));
    move<W>(Imm(459), Dn(0));
    do {
        clr<W>(PostInc(0));
    } while (dbf(Dn(0)));
    move<B>(Imm(1), AbsW(ram::kNextRemapSlot));
    movem_from<L>(PostInc(7), kD0 | kA0);
    rts();
}

// Draw: D0.w first map column, D1.w first map row, D2.w columns, D3.w rows,
// D4.w base tile, A1 tile map; cells go to the plane at the text cursor.
void func_01C690(void) {
    move<W>(AbsW(ram::kCursorRow), PreDec(7));
    seq::hold_vdp();
    movem_to<L>(kDrawSaved, PreDec(7));
    move<W>(Dn(1), Dn(6));
    lea(AbsW(ram::kTileRemapTable), An(3));
    move<W>(AbsW(ram::kCursorAttribute), Dn(5));
    andi<W>(0xF800, Dn(5));
    move<W>(Disp(7, 14), Dn(2));  // the entry D3.w
    subq<W>(1, Dn(2));
    do {
        if (bsr_w(0x01C6B6, to(rom::kCursorCell, nullptr))) return;
        move<W>(Dn(6), Dn(0));
        mulu(Ind(1), Dn(0));
        add<W>(Disp(7, 2), Dn(0));  // the entry D0.w
        asl<W>(Imm(1), Dn(0));
        move<W>(Disp(7, 10), Dn(1));  // the entry D2.w
        subq<W>(1, Dn(1));
        do {
            move<W>(Idx(1, 4, Dn(0)), Dn(3));
            move<W>(Dn(3), PreDec(7));
            andi<W>(0x07FF, Dn(3));
            tst<B>(Idx(3, 0, Dn(3)));
            if (!bne()) {
                move<B>(AbsW(ram::kNextRemapSlot), Idx(3, 0, Dn(3)));
                // next_remap_slot is a byte: after slot 255 it wraps to 0.
                addq<B>(1, AbsW(ram::kNextRemapSlot));
            }
            move<B>(Idx(3, 0, Dn(3)), Dn(3));
            andi<W>(0x00FF, Dn(3));
            subq<W>(1, Dn(3));
            add<W>(Dn(4), Dn(3));
            andi<W>(0xF800, Ind(7));
            or_<W>(PostInc(7), Dn(3));
            eor<W>(Dn(5), Dn(3));
            move<W>(Dn(3), Ind(0));
            Span span;
            addq<W>(2, Dn(0));
            if (!dbf(Dn(1))) break;
        } while (true);
        addq<W>(1, AbsW(ram::kCursorRow));
        Span span;
        addq<W>(1, Dn(6));
        if (!dbf(Dn(2))) break;
    } while (true);
    movem_from<L>(PostInc(7), kDrawSaved);
    seq::release_vdp();
    move<W>(PostInc(7), AbsW(ram::kCursorRow));
    rts();
}

// Upload: A0 = the block's first byte behind its header word, D4.w = base
// tile. Tiles with a slot go to VRAM tile D4 + slot - 1; D4.w advances by
// next_remap_slot.
void func_01C71A(void) {
    seq::hold_vdp();
    moveq(1, Dn(1));                         // an odd destination selects slot mode
    lea(AbsL(ram::kTileRemapTable), An(3));  // the long form
    tst<W>(Disp(0, -2));
    if (!bpl()) {
        if (bsr_w(0x01C732, to(rom::kStreamDriver, nullptr))) return;
        bra();
    } else {
        movem_to<L>(kUploadSaved, PreDec(7));
        move<W>(Disp(0, -2), Dn(0));
        // Entered at its body with the counter at N: N + 1 rounds, the last
        // over the 32 bytes behind the block's N tiles.
        do {
            move<B>(PostInc(3), Dn(1));
            if (!beq()) {
                {
                    Span span;
                    andi<W>(0x00FF, Dn(1));
                    add<W>(Dn(4), Dn(1));
                    subq<W>(1, Dn(1));
                    lsl<W>(Imm(5), Dn(1));
                }
                lea(AbsL(port::kVdpData), An(1));
                {
                    // The VRAM write command of the tile's address.
                    Span span;
                    lsl<L>(Imm(2), Dn(1));
                    lsr<W>(Imm(2), Dn(1));
                    ori<W>(0x4000, Dn(1));
                    swap(Dn(1));
                    andi<W>(3, Dn(1));
                }
                move<L>(Dn(1), Disp(1, 4));
                clr<W>(Dn(1));
                for (int i = 0; i < 8; ++i) move<L>(PostInc(0), Ind(1));
                bra();
            } else {
                lea(Disp(0, 32), An(0));
            }
        } while (dbf(Dn(0)));
        movem_from<L>(PostInc(7), kUploadSaved);
    }
    clr<W>(Dn(1));
    move<B>(AbsW(ram::kNextRemapSlot), Dn(1));
    add<W>(Dn(1), Dn(4));
    seq::release_vdp();
    rts();
}

}  // extern "C"
