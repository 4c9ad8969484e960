// Frame-record sprite writers: ROM $0231B8-$023217 and its twin at $023218.
//
// A frame record holds a table of piece offsets; frame f owns the pieces
// between offsets f - 1 and f, each piece one sprite placed relative to the
// frame's origin. Both writers stop once the sprite table is full (D6 = 81).
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kA0;

// The body both writers share; one_for_zero_x is the twin's rule that an x
// whose bits 8-0 are all zero becomes 1 (the VDP ends its line scan at a
// sprite with x = 0).
void write_frame(bool one_for_zero_x) {
    cmpi<W>(ram::kSpriteEntries, Dn(6));
    if (bgt()) return rts();
    movem_to<L>(kSaved, PreDec(7));
    adda<L>(Disp(0, 4), An(0));  // the piece-offset table
    {
        Span span;
        move<W>(Dn(2), Dn(5));  // the toggles
        andi<W>(0x07FF, Dn(2));
        add<W>(Dn(2), Dn(2));
    }
    move<W>(Idx(0, 0, Dn(2)), Dn(3));
    move<W>(Idx(0, -2, Dn(2)), Dn(2));
    {
        Span span;
        sub<W>(Dn(2), Dn(3));
        lsr<W>(Imm(3), Dn(3));
    }
    // A frame without pieces would run the down-counter 65,536 times over
    // whatever follows; it is drawn as nothing.
    if (beq()) goto done;
    {
        Span span;
        adda<W>(Dn(2), An(0));
        subq<W>(1, Dn(3));
    }
    do {
        move<W>(Disp(0, 2), Ind(6));
        add<W>(Dn(1), PostInc(6));        // y
        move<B>(Disp(0, 7), PostInc(6));  // size
        move<B>(Dn(6), PostInc(6));       // link
        move<W>(Disp(0, 6), Dn(2));
        {
            Span span;
            eor<W>(Dn(5), Dn(2));
            andi<W>(0xF800, Dn(2));
        }
        add<W>(Disp(0, 4), Dn(2));
        add<W>(Dn(4), Dn(2));
        move<W>(Dn(2), PostInc(6));  // tile word
        if (one_for_zero_x) {
            move<W>(Ind(0), Dn(2));
            add<W>(Dn(0), Dn(2));
            move<W>(Dn(2), PostInc(6));
            andi<W>(0x01FF, Dn(2));
            if (!bne()) move<W>(Imm(1), Disp(6, -2));
        } else {
            move<W>(Ind(0), Ind(6));
            add<W>(Dn(0), PostInc(6));  // x
        }
        {
            Span span;
            addq<W>(1, Dn(6));
            cmpi<W>(ram::kSpriteEntries + 1, Dn(6));
        }
        if (beq()) goto done;  // the table is full
        addq<L>(8, An(0));
    } while (dbf(Dn(3)));
done:
    movem_from<L>(PostInc(7), kSaved);
    rts();
}

}  // namespace

extern "C" {

// Write frame D2 of the frame record A0 at (D0, D1) with tile base D4.
void func_0231B8(void) { write_frame(false); }

// The same for the front end's animation scene, which never lets a sprite
// sit at x = 0.
void func_023218(void) { write_frame(true); }

}  // extern "C"
