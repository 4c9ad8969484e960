// The inset views of the top overlay: ROM $02198A-$021DED.
//
// Three views side by side, each centred on a field object, show every
// player and positioned record within 60 units across and 50 along, one
// pixel a unit, clipped to the view. Frame graphics are not resident: a
// cache of 16 VRAM slots of 16 tiles queues a frame's tiles for upload only
// when no slot holds it.
//
// The game tests neither the sprite count nor the upload list here. This
// build keeps both in bounds: no sprite is added once the list holds 80
// (the convention of every sprite writer), no upload is queued once the
// list holds its 200 entries (the list's shared bound, which logs the drop
// rate-limited), and a frame without pieces or with more tiles than a slot
// holds is not drawn.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/upload_list.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kSpriteListFull = 80;
constexpr uint16_t kSlotTiles = 16;
constexpr uint16_t kViewStep = 104;  // pixels between the views
constexpr uint16_t kViewLeft = 128;  // left edge of view 0
constexpr uint16_t kViewWidth = 112;
constexpr uint16_t kViewBottom = 208;
constexpr uint16_t kCentreX = 183;
constexpr uint16_t kCentreY = 184;
constexpr uint16_t kMarkerX = 224;  // x of view 0's markers before their offsets
constexpr uint16_t kNoDistance = 0xFFFF;
constexpr uint16_t kNearDistance = 40;  // a nearer object sets the centre's flag
constexpr uint16_t kUnmeasured = 27;    // animation that counts for no distance
constexpr uint16_t kNotDrawn = 44;      // order entries of the ball and the last record

// Clips the entry at A6 to view D7 and keeps it (A6 += 8, D6 += 1), drops
// it (nothing advances) or splits it into columns above the bottom line.
// D0-D5 are free here (the piece loop keeps its own on the stack); A1 is
// the size table again at the end.
void clip_entry() {
    moveq(0, Dn(0));
    move<B>(Disp(6, 2), Dn(0));  // size byte
    moveq(3, Dn(1));
    and_<W>(Dn(0), Dn(1));
    addq<W>(1, Dn(1));  // h
    move<W>(Dn(0), Dn(2));
    lsr<W>(Imm(2), Dn(2));
    andi<W>(3, Dn(2));
    addq<W>(1, Dn(2));  // w
    move<W>(Dn(7), Dn(4));
    mulu(Imm(kViewStep), Dn(4));
    addi<W>(kViewLeft, Dn(4));  // L(k)
    move<W>(Dn(1), Dn(3));
    lsl<W>(Imm(3), Dn(3));
    add<W>(Ind(6), Dn(3));
    subi<W>(kViewBottom, Dn(3));
    if (bge()) goto bottom;
    move<W>(Disp(6, 6), Dn(5));
    sub<W>(Dn(4), Dn(5));
    if (bpl()) goto right;
    tst<W>(Dn(7));  // view 0 is open to the left
    if (beq()) goto keep;
    neg<W>(Dn(5));
    andi<W>(0xFFF8, Dn(5));
    addq<W>(8, Dn(5));
    add<W>(Dn(5), Disp(6, 6));
    lsr<W>(Imm(3), Dn(5));  // columns cut
    subq<W>(1, Dn(2));
    cmp<W>(Dn(2), Dn(5));
    if (bhi()) return;
    sub<W>(Dn(5), Dn(2));
    lsl<W>(Imm(2), Dn(2));
    andi<W>(3, Dn(0));
    or_<W>(Dn(2), Dn(0));
    move<B>(Dn(0), Disp(6, 2));
    btst(Imm(3), Disp(6, 4));  // flipped: the cut columns are the last tiles
    if (bne()) goto keep;
    mulu(Dn(1), Dn(5));
    add<W>(Dn(5), Disp(6, 4));
    bra();
    goto keep;
right:
    move<W>(Dn(2), Dn(5));
    lsl<W>(Imm(3), Dn(5));
    add<W>(Disp(6, 6), Dn(5));
    sub<W>(Dn(4), Dn(5));
    subi<W>(kViewWidth, Dn(5));
    if (bmi()) goto keep;
    cmpi<W>(2, Dn(7));  // view 2 is open to the right
    if (beq()) goto keep;
    lsr<W>(Imm(3), Dn(5));
    addq<W>(1, Dn(5));
    subq<W>(1, Dn(2));
    cmp<W>(Dn(2), Dn(5));
    if (bhi()) return;
    sub<W>(Dn(5), Dn(2));
    lsl<W>(Imm(2), Dn(2));
    andi<W>(3, Dn(0));
    or_<W>(Dn(2), Dn(0));
    move<B>(Dn(0), Disp(6, 2));
    btst(Imm(3), Disp(6, 4));
    if (beq()) goto keep;
    mulu(Dn(1), Dn(5));
    add<W>(Dn(5), Disp(6, 4));
keep:
    lea(Disp(6, 8), An(6));
    addq<W>(1, Dn(6));
    return;
bottom:
    lsr<W>(Imm(3), Dn(3));
    addq<W>(1, Dn(3));  // rows cut
    subq<W>(1, Dn(1));
    cmp<W>(Dn(1), Dn(3));
    if (bhi()) return;
    sub<W>(Dn(3), Dn(1));  // size byte of the columns
    moveq(3, Dn(5));
    and_<W>(Dn(0), Dn(5));
    addq<W>(1, Dn(5));  // h: the tile step between columns
    movea<L>(An(6), An(1));
    move<W>(Disp(1, 4), Dn(0));
    move<W>(Disp(1, 6), Dn(3));
    sub<W>(Dn(4), Dn(3));  // x relative to L(k)
    subq<W>(1, Dn(2));
    btst(Imm(3), Disp(1, 4));
    if (!beq()) {
        move<W>(Dn(2), Dn(4));  // the flipped sprite's last column holds its first tiles
        mulu(Dn(5), Dn(4));
        add<W>(Dn(4), Dn(0));
        neg<W>(Dn(5));
        move<W>(Disp(1, 6), Dn(4));
        sub<W>(Dn(3), Dn(4));
    }
    do {
        tst<W>(Dn(3));
        if (!bmi()) {
            cmpi<W>(kViewStep, Dn(3));
            if (bgt()) break;
            cmpi<W>(kSpriteListFull, Dn(6));
            if (bhi()) break;
            move<W>(Ind(1), Ind(6));
            move<B>(Dn(1), Disp(6, 2));
            move<B>(Dn(6), Disp(6, 3));
            move<W>(Dn(0), Disp(6, 4));
            move<W>(Dn(3), Disp(6, 6));
            add<W>(Dn(4), Disp(6, 6));
            lea(Disp(6, 8), An(6));
            addq<W>(1, Dn(6));
        }
        add<W>(Dn(5), Dn(0));
        addq<W>(8, Dn(3));
    } while (dbf(Dn(2)));
    lea(AbsL(rom::kSizeTiles), An(1));
}

}  // namespace

extern "C" {

// The layer: the centres' flags and markers, then every player in depth
// order and the four positioned records.
void func_02198A(void) {
    btst(Imm(0), AbsW(ram::kGameState));
    if (b_to(kEq, at_024AC8)) return;
    btst(Imm(3), AbsW(ram::kRecordingFlags));
    if (b_to(kNe, at_024AC8)) return;
    lea(AbsW(ram::kUploadList), An(1));  // the use counts lie just below it
    clr<L>(PreDec(1));
    clr<L>(PreDec(1));
    clr<L>(PreDec(1));
    clr<L>(PreDec(1));
    moveq(0, Dn(2));
    do {
        move<W>(Dn(2), Dn(0));
        add<W>(Dn(0), Dn(0));
        lea(AbsW(ram::kInsetViewObjects), An(1));
        move<W>(Idx(1, 0, Dn(0)), Dn(0));
        lea(AbsW(ram::kFieldObjects), An(2));
        adda<W>(Dn(0), An(2));
        // Last frame's nearest distance becomes the flag of this frame.
        bclr(Imm(0), Disp(2, 66));
        cmpi<W>(kNearDistance, Disp(2, 58));
        if (!bgt()) bset(Imm(0), Disp(2, 66));
        move<W>(Imm(kNoDistance), Disp(2, 58));
        move<W>(Dn(2), Dn(1));
        mulu(Imm(kViewStep), Dn(1));
        addi<W>(kMarkerX, Dn(1));
        // Depth marker: the centre's distance along from the ball spot.
        move<W>(AbsW(ram::kBallSpot), Dn(0));
        sub<W>(Disp(2, 36), Dn(0));
        asr<W>(Imm(3), Dn(0));
        cmpi<W>(0xFFC0, Dn(0));
        if (!bgt()) moveq(-64, Dn(0));
        cmpi<W>(7, Dn(0));
        if (!blt()) moveq(7, Dn(0));
        addi<W>(196, Dn(0));
        cmpi<W>(kSpriteListFull, Dn(6));
        if (!bhi()) {
            move<W>(Dn(0), PostInc(6));
            move<W>(Dn(6), PostInc(6));
            move<W>(AbsW(ram::kPictureTileBase), Dn(0));
            addi<W>(0x8001, Dn(0));
            move<W>(Dn(0), PostInc(6));
            move<W>(Dn(1), Dn(0));
            addq<W>(2, Dn(0));
            move<W>(Dn(0), PostInc(6));
            addq<W>(1, Dn(6));
        }
        // Across marker.
        cmpi<W>(kSpriteListFull, Dn(6));
        if (!bhi()) {
            move<W>(Imm(194), PostInc(6));
            move<W>(Dn(6), PostInc(6));
            move<W>(AbsW(ram::kPictureTileBase), Dn(0));
            addi<W>(0x8000, Dn(0));
            move<W>(Dn(0), PostInc(6));
            move<W>(Ind(2), Dn(0));
            asr<W>(Imm(3), Dn(0));
            subi<W>(44, Dn(0));
            add<W>(Dn(1), Dn(0));
            move<W>(Dn(0), PostInc(6));
            addq<W>(1, Dn(6));
        }
        addq<W>(1, Dn(2));
        cmpi<W>(3, Dn(2));
    } while (bne());
    lea(AbsW(ram::kObjectOrderList), An(4));
    moveq(23, Dn(3));
    do {
        moveq(0, Dn(0));
        move<B>(PostInc(4), Dn(0));
        cmpi<W>(kNotDrawn, Dn(0));
        if (!bcc()) {
            lsl<W>(Imm(6), Dn(0));
            lea(AbsW(ram::kFieldObjects), An(3));
            adda<W>(Dn(0), An(3));
            if (bsr_w(0x021A3A, at_021A6E)) return;
        }
    } while (dbf(Dn(3)));
    lea(AbsW(ram::kPositionedRecords), An(3));
    if (bsr_w(0x021A48, at_021A6E)) return;
    lea(AbsW(ram::kPositionedRecords + 44), An(3));
    if (bsr_w(0x021A50, at_021A6E)) return;
    lea(AbsW(ram::kPositionedRecords + 88), An(3));
    if (bsr_w(0x021A58, at_021A6E)) return;
    lea(AbsW(ram::kPositionedRecords + 132), An(3));
    bra_to(at_021A6E);
}

// One object (A3) into every view whose centre is near it, view 2 first.
void func_021A6E(void) {
    tst<W>(Disp(3, 40));  // below the ground: not shown, not measured
    if (b_to(kMi, at_024AC8)) return;
    movem_to<L>(kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kD7 | kA0 | kA1 | kA2 | kA3, PreDec(7));
    moveq(2, Dn(7));
    do {
        move<W>(Dn(7), Dn(0));
        add<W>(Dn(0), Dn(0));
        lea(AbsW(ram::kInsetViewObjects), An(1));
        move<W>(Idx(1, 0, Dn(0)), Dn(0));
        lea(AbsW(ram::kFieldObjects), An(2));
        adda<W>(Dn(0), An(2));
        move<W>(Ind(3), Dn(4));
        sub<W>(Ind(2), Dn(4));  // dx
        cmpi<W>(0xFFC4, Dn(4));
        if (blt()) continue;
        cmpi<W>(60, Dn(4));
        if (bgt()) continue;
        move<W>(Disp(2, 36), Dn(3));
        sub<W>(Disp(3, 36), Dn(3));  // dy
        cmpi<W>(0xFFCE, Dn(3));
        if (blt()) continue;
        cmpi<W>(50, Dn(3));
        if (bgt()) continue;
        // The nearest other object of the centre.
        cmpi<W>(kUnmeasured, Disp(3, 24));
        if (!beq()) {
            move<W>(Dn(4), Dn(0));
            if (!bpl()) neg<W>(Dn(0));
            move<W>(Dn(3), Dn(1));
            if (!bpl()) neg<W>(Dn(1));
            cmp<W>(Dn(0), Dn(1));
            if (!bls()) move<W>(Dn(1), Dn(0));
            cmpi<W>(8, Dn(0));
            if (!bls()) {
                cmp<W>(Disp(2, 58), Dn(0));
                if (!bhi()) move<W>(Dn(0), Disp(2, 58));
            }
        }
        addi<W>(kCentreY, Dn(3));
        move<W>(Dn(7), Dn(0));
        mulu(Imm(kViewStep), Dn(0));
        addi<W>(kCentreX, Dn(0));
        add<W>(Dn(0), Dn(4));
        // The frame word of the animation at size class 4.
        move<W>(Disp(3, 24), Dn(2));
        btst(Imm(0), Disp(3, 66));
        if (!beq()) {
            tst<W>(Dn(2));
            if (!bne()) moveq(3, Dn(2));
        }
        lea(AbsW(rom::kAnimationTable), An(1));
        add<W>(Dn(2), Dn(2));
        adda<W>(Idx(1, 0, Dn(2)), An(1));
        adda<W>(Disp(1, 8), An(1));
        move<W>(Disp(3, 28), Dn(2));
        add<W>(Dn(2), Dn(2));
        adda<W>(Idx(1, 0, Dn(2)), An(1));
        move<B>(Ind(1), Dn(5));
        move<W>(Disp(3, 26), Dn(2));
        cmp<B>(Dn(5), Dn(2));
        if (!blt()) {  // past the sequence: its last frame
            move<B>(Dn(5), Dn(2));
            subq<W>(1, Dn(2));
        }
        add<W>(Dn(2), Dn(2));
        move<W>(Idx(1, 2, Dn(2)), Dn(1));
        move<W>(Disp(3, 4), PreDec(7));
        move<W>(Dn(1), Dn(0));
        andi<W>(0xF800, Dn(0));
        eor<W>(Dn(0), Disp(3, 4));
        // The frame's pieces.
        move<W>(Dn(1), Dn(2));
        andi<W>(0x07FF, Dn(2));
        add<W>(Dn(2), Dn(2));
        lea(AbsL(rom::kObjectFrameBank), An(0));
        adda<L>(AbsL(rom::kObjectFrameBankOffsets), An(0));
        move<W>(Idx(0, 0, Dn(2)), Dn(5));
        move<W>(Idx(0, -2, Dn(2)), Dn(0));
        sub<W>(Dn(0), Dn(5));
        lsr<W>(Imm(3), Dn(5));
        adda<W>(Dn(0), An(0));
        // A frame without pieces (the flags of the LSR), or with more tiles
        // than a slot holds, is not drawn.
        if (beq()) goto restore;
        subq<W>(1, Dn(5));
        move<W>(Dn(1), PreDec(7));
        lea(AbsL(rom::kSizeTiles), An(1));
        moveq(0, Dn(0));
        move<W>(Dn(5), Dn(2));
        movea<L>(An(0), An(2));
        do {
            moveq(0, Dn(1));
            move<B>(Disp(2, 7), Dn(1));
            andi<W>(0x000F, Dn(1));
            move<B>(Idx(1, 0, Dn(1)), Dn(1));
            add<W>(Dn(1), Dn(0));
            lea(Disp(2, 8), An(2));
        } while (dbf(Dn(2)));
        move<W>(PostInc(7), Dn(1));
        cmpi<W>(kSlotTiles, Dn(0));
        if (bhi()) goto restore;
        if (bsr_w(0x021BA0, at_021D62)) return;
        do {
            cmpi<W>(kSpriteListFull, Dn(6));
            if (bhi()) break;
            move<W>(Disp(0, 2), Dn(2));
            add<W>(Dn(3), Dn(2));
            move<W>(Dn(2), Ind(6));
            move<B>(Disp(0, 7), Disp(6, 2));
            move<B>(Dn(6), Disp(6, 3));
            move<W>(Dn(0), Disp(6, 4));
            moveq(0, Dn(2));
            move<B>(Disp(0, 7), Dn(2));
            move<B>(Idx(1, 0, Dn(2)), Dn(2));
            add<W>(Dn(2), Dn(0));  // the next piece's first tile
            move<W>(Disp(0, 6), Dn(2));
            move<W>(Disp(3, 4), Dn(1));
            eor<W>(Dn(1), Dn(2));
            andi<W>(0xF800, Dn(2));
            btst(Imm(0), Disp(3, 5));  // palette promotion: line 2 shows as line 3
            if (!beq()) {
                btst(Imm(14), Dn(2));
                if (!beq()) bset(Imm(13), Dn(2));
            }
            add<W>(Dn(2), Disp(6, 4));
            btst(Imm(3), Disp(3, 4));
            if (!bne()) {
                move<W>(Ind(0), Dn(2));
                bra();
            } else {
                moveq(0, Dn(2));
                move<B>(Disp(0, 7), Dn(2));
                andi<W>(0x000C, Dn(2));
                addq<W>(4, Dn(2));
                add<W>(Dn(2), Dn(2));
                neg<W>(Dn(2));
                sub<W>(Ind(0), Dn(2));
            }
            add<W>(Dn(4), Dn(2));
            move<W>(Dn(2), Disp(6, 6));
            movem_to<L>(kD0 | kD3 | kD4 | kD5, PreDec(7));
            clip_entry();
            movem_from<L>(PostInc(7), kD0 | kD3 | kD4 | kD5);
            lea(Disp(0, 8), An(0));
        } while (dbf(Dn(5)));
    restore:
        move<W>(PostInc(7), Disp(3, 4));
    } while (dbf(Dn(7)));
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3 | kD4 | kD5 | kD7 | kA0 | kA1 | kA2 | kA3);
    rts();
}

// The VRAM slot of frame D1 (bits 10-0): a slot that holds it, else the
// highest unused one (slot 0 when all are in use) with the frame's tiles
// queued for upload.
void func_021D62(void) {
    movem_to<L>(kD2 | kD3 | kD4 | kA2, PreDec(7));
    andi<W>(0x07FF, Dn(1));
    lea(AbsW(ram::kSlotUseCounts), An(1));
    moveq(15, Dn(0));
    do {
        move<W>(Dn(0), Dn(3));
        add<W>(Dn(3), Dn(3));
        cmp<W>(Idx(1, -32, Dn(3)), Dn(1));
        if (!bne()) {
            addq<B>(1, Idx(1, 0, Dn(0)));
            lsl<W>(Imm(4), Dn(0));
            add<W>(AbsW(ram::kSlotTileBase), Dn(0));
            lea(AbsL(rom::kSizeTiles), An(1));
            movem_from<L>(PostInc(7), kD2 | kD3 | kD4 | kA2);
            return rts();
        }
    } while (dbf(Dn(0)));
    moveq(15, Dn(0));
    do {
        tst<B>(Idx(1, 0, Dn(0)));
        if (beq()) goto take;
    } while (dbf(Dn(0)));
    moveq(0, Dn(0));
take:
    addq<B>(1, Idx(1, 0, Dn(0)));
    move<W>(Dn(0), Dn(3));
    add<W>(Dn(3), Dn(3));
    move<W>(Dn(1), Idx(1, -32, Dn(3)));
    lsl<W>(Imm(4), Dn(0));
    add<W>(AbsW(ram::kSlotTileBase), Dn(0));
    move<W>(Dn(0), Dn(4));
    lsl<W>(Imm(5), Dn(4));  // the slot's VRAM byte address
    lea(AbsL(rom::kSizeTiles), An(1));
    movea<L>(An(0), An(2));
    move<W>(Dn(5), Dn(3));
    do {
        if (display::upload_list_has_room()) {
            moveq(0, Dn(2));
            move<W>(Disp(2, 4), Dn(2));
            lsl<L>(Imm(5), Dn(2));
            addi<L>(rom::kObjectFrameTiles, Dn(2));
            move<L>(Dn(2), PostInc(5));
            moveq(0, Dn(2));
            move<B>(Disp(2, 7), Dn(2));
            andi<W>(0x000F, Dn(2));
            move<B>(Idx(1, 0, Dn(2)), Dn(2));
            lsl<W>(Imm(4), Dn(2));
            move<W>(Dn(2), PostInc(5));
            move<W>(Dn(4), PostInc(5));
            add<W>(Dn(2), Dn(4));
            add<W>(Dn(2), Dn(4));
        }
        lea(Disp(2, 8), An(2));
    } while (dbf(Dn(3)));
    movem_from<L>(PostInc(7), kD2 | kD3 | kD4 | kA2);
    rts();
}

}  // extern "C"
