// Animation-frame sprites of a display object: ROM $022E94-$022EFB (frame
// lookup), $022F4A (the object's sprites and uploads) and $02193E (one
// fixed picture).
//
// VRAM holds, for each object, only the tiles of the frame it shows now.
// When the frame differs from the one whose tiles are in the object's block
// (word +8), the new frame's tiles are queued for the next vertical blank,
// packed from the block's first tile, one run per piece that does not lie
// inside the run just queued.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/upload_list.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kFixedFrame = 1136;
constexpr uint16_t kMaxPieces = 10;  // the tile offsets at +10 hold ten

constexpr uint16_t kSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kA0 | kA1 | kA2;
constexpr uint16_t kChangeSaved = kD0 | kD1 | kD5 | kA1;

// A piece of a changed frame (D3 = pieces still to come, A1 = the frame,
// D2/D4/A2 = the running range's start, offset and tile count): reuse the
// range just queued when the piece's tiles lie inside it, else queue a new
// run behind it; then record the piece's tile offset.
void piece_tiles() {
    tst<W>(Dn(3));
    if (beq()) move<W>(An(1), Disp(3, 8));  // the last piece: these tiles are now in VRAM
    movem_to<L>(kChangeSaved, PreDec(7));
    moveq(0, Dn(0));
    move<B>(Disp(0, 7), Dn(0));
    lea(AbsL(rom::kSizeTiles), An(1));
    move<B>(Idx(1, 0, Dn(0)), Dn(0));  // t
    move<W>(Disp(0, 4), Dn(1));        // b, the piece's first tile
    cmp<W>(An(2), Dn(0));
    if (bgt()) goto queue;
    cmp<W>(Dn(2), Dn(1));
    if (blt()) goto queue;
    {
        Span span;
        move<W>(Dn(2), Dn(5));
        add<W>(An(2), Dn(5));
        sub<W>(Dn(1), Dn(5));
        sub<W>(Dn(0), Dn(5));
    }
    if (bmi()) goto queue;
    {
        // Inside the last run: the run's own offset, whatever b - s is.
        Span span;
        move<W>(Dn(1), Dn(2));
        movea<W>(Dn(0), An(2));
    }
    bra();
    goto offset;
queue : {
    Span span;
    add<W>(An(2), Dn(4));  // o += c
    move<W>(Dn(1), Dn(2));
    movea<W>(Dn(0), An(2));
}
    if (display::upload_list_has_room()) {
        {
            Span span;
            ext<L>(Dn(1));
            lsl<L>(Imm(5), Dn(1));
            addi<L>(rom::kObjectFrameTiles, Dn(1));
        }
        move<L>(Dn(1), PostInc(5));
        lsl<W>(Imm(4), Dn(0));  // 16 words a tile
        move<W>(Dn(0), PostInc(5));
        move<W>(Disp(3, 22), Dn(5));
        {
            Span span;
            add<W>(Dn(4), Dn(5));
            lsl<W>(Imm(5), Dn(5));
        }
        move<W>(Dn(5), PostInc(5));
    }
offset:
    move<B>(Dn(4), Idx(3, 10, Dn(3)));
    movem_from<L>(PostInc(7), kChangeSaved);
}

// dy or dx of a piece into D5, mirrored when the effective attribute word's
// flip bit (byte +4 bit 4 vertical, bit 3 horizontal) is set: the mirror
// image about the anchor, -(offset) - 8 x cells.
void piece_offset(int flip_bit, uint8_t size_mask, int size_shift, int32_t disp) {
    btst(Imm(flip_bit), Disp(3, 4));
    if (beq()) {
        move<W>(Disp(0, disp), Dn(5));
        return;
    }
    moveq(static_cast<int8_t>(size_mask), Dn(5));
    and_<B>(Disp(0, 7), Dn(5));
    {
        Span span;
        if (size_shift) lsr<W>(Imm(size_shift), Dn(5));
        addq<W>(1, Dn(5));
        lsl<W>(Imm(3), Dn(5));
    }
    add<W>(Disp(0, disp), Dn(5));
    neg<W>(Dn(5));
    bra();  // over the unmirrored form
}

}  // namespace

extern "C" {

// Frame word +6 of the field object A3 from its animation, the size step
// D2, its direction and its frame index; a sequence's last frame is held.
void func_022E94(void) {
    movem_to<L>(kD2 | kD3 | kA0, PreDec(7));
    move<W>(Dn(2), Disp(3, 34));
    lea(AbsW(rom::kAnimationTable), An(0));
    move<W>(Disp(3, 24), Dn(3));
    add<W>(Dn(3), Dn(3));
    adda<W>(Idx(0, 0, Dn(3)), An(0));  // R1
    move<W>(Disp(3, 28), Dn(3));       // direction
    btst(Imm(3), AbsW(ram::kViewFlags));
    if (!beq()) {
        // The field seen from the other end: mirrored artwork.
        btst(Imm(3), Disp(0, 1));
        if (!beq()) addq<W>(8, Dn(2));
        btst(Imm(2), Disp(0, 1));
        if (!bne()) eori<W>(4, Dn(3));
    }
    add<W>(Dn(2), Dn(2));
    adda<W>(Idx(0, 2, Dn(2)), An(0));  // R2
    add<W>(Dn(3), Dn(3));
    adda<W>(Idx(0, 0, Dn(3)), An(0));  // R3
    move<W>(Disp(3, 26), Dn(2));
    move<B>(Ind(0), Dn(3));  // frames in the sequence
    cmp<B>(Dn(3), Dn(2));
    if (!blt()) {
        Span span;
        move<B>(Dn(3), Dn(2));
        subq<W>(1, Dn(2));
    }
    add<W>(Dn(2), Dn(2));
    move<W>(Idx(0, 2, Dn(2)), Disp(3, 6));
    movem_from<L>(PostInc(7), kD2 | kD3 | kA0);
    rts();
}

// The sprites of display record A3 at the anchor (D0, D1), with the
// uploads of its tiles when its frame changed.
void func_022F4A(void) {
    move<W>(Disp(3, 4), PreDec(7));
    movem_to<L>(kSaved, PreDec(7));
    move<W>(Disp(3, 6), Dn(5));
    if (beq()) goto done;  // no frame
    if (bmi()) goto done;  // hidden
    {
        Span span;
        move<W>(Dn(5), Dn(4));
        andi<W>(0xF800, Dn(4));
    }
    eor<W>(Dn(4), Disp(3, 4));  // the effective attribute word, for this call
    {
        Span span;
        andi<W>(0x07FF, Dn(5));
        movea<W>(Dn(5), An(1));  // f
        lea(AbsL(rom::kObjectFrameBank), An(0));
    }
    adda<L>(Disp(0, 4), An(0));  // the piece-offset table
    add<W>(Dn(5), Dn(5));
    cmp<W>(Ind(0), Dn(5));
    if (bge()) goto done;  // beyond the table
    move<W>(Idx(0, 0, Dn(5)), Dn(3));
    move<W>(Idx(0, -2, Dn(5)), Dn(5));
    {
        Span span;
        sub<W>(Dn(5), Dn(3));
        lsr<W>(Imm(3), Dn(3));
    }
    // A frame without pieces would run the down-counter 65,536 times, and
    // one of more than ten would write tile offsets over +20 and beyond:
    // neither is drawn.
    if (beq()) goto done;
    cmpi<W>(kMaxPieces, Dn(3));
    if (bhi()) goto done;
    {
        Span span;
        adda<W>(Dn(5), An(0));  // the first piece
        subq<W>(1, Dn(3));
        moveq(0, Dn(4));        // offset of the running range
        suba<L>(An(2), An(2));  // and its tile count
    }
    do {
        cmpa<W>(Disp(3, 8), An(1));
        if (!beq()) piece_tiles();
        piece_offset(4, 0x03, 0, 2);  // dy
        add<W>(Dn(1), Dn(5));
        move<W>(Dn(5), PostInc(6));
        move<B>(Disp(0, 7), PostInc(6));
        move<B>(Dn(6), PostInc(6));
        move<W>(Disp(0, 6), Ind(6));
        move<W>(Disp(3, 4), Dn(5));
        eor<W>(Dn(5), Ind(6));
        andi<W>(0xF800, Ind(6));
        btst(Imm(0), Dn(5));
        if (!beq()) {
            // Palette promotion: line 2 shows as line 3.
            btst(Imm(6), Ind(6));
            if (!beq()) bset(Imm(5), Ind(6));
        }
        move<B>(Idx(3, 10, Dn(3)), Disp(6, 1));
        move<W>(Disp(3, 22), Dn(5));
        add<W>(Dn(5), PostInc(6));    // tile word
        piece_offset(3, 0x0C, 2, 0);  // dx
        add<W>(Dn(0), Dn(5));
        move<W>(Dn(5), PostInc(6));
        cmpi<W>(ram::kSpriteEntries, Dn(6));
        if (bhi()) {
            subq<L>(8, An(6));  // the table is full: the next piece goes over this one
        } else {
            addq<W>(1, Dn(6));
            bra();
        }
        addq<L>(8, An(0));
    } while (dbf(Dn(3)));
done:
    movem_from<L>(PostInc(7), kSaved);
    move<W>(PostInc(7), Disp(3, 4));
    rts();
}

// Frame 1136 of the display record $FFDA24 at (168, 198).
void func_02193E(void) {
    movea<W>(Imm(ram::kTimedPicture & 0xFFFF), An(3));
    clr<W>(Disp(3, 4));
    {
        Span span;
        move<W>(Imm(168), Dn(0));
        move<W>(Imm(198), Dn(1));
    }
    move<W>(Imm(kFixedFrame), Disp(3, 6));
    bra_to(at_022F4A);
}

}  // extern "C"
