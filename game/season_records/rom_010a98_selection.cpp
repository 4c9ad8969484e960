// The selection records on the between-play screen: the cursor and marker
// sprites (ROM $010CD0-$010CE3, $010D9E-$010EA3) and the two entries of
// each record in view (ROM $010CE4-$010D9D).
//
// The second side's pair stands at the texts' row, the first side's 14
// rows lower with its own tiles, and the cursor grid has the same spacing:
// 40 pixels a row, the two records' rows 112 pixels apart. Under the pause
// menu only the side of the menu's selected line is drawn.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kGridLeft = 193;
constexpr uint16_t kSecondRecordTop = 152;
constexpr uint16_t kFirstRecordTop = 264;
constexpr uint16_t kRowPixels = 40;
constexpr uint16_t kColumnPixels = 62;
constexpr uint8_t kNoCursor = 2;
constexpr uint16_t kHighlightFrames = 8;
constexpr uint16_t kSecondCursorFrames = 4;
constexpr uint16_t kHighlightRow = 252;
constexpr uint16_t kSecondHighlightRow = 140;
constexpr uint16_t kMarkerRow = 253;
constexpr uint16_t kFirstSideRows = 14;
constexpr uint16_t kSecondSideTiles = 0x112;
constexpr uint16_t kPairRows = 5;
constexpr uint16_t kMenuSecondSide = 4;  // list menu lines from here pick the second side
constexpr uint16_t kPairSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kD5;
constexpr uint16_t kEntrySaved = kD0 | kD1 | kD2 | kD3 | kD5 | kA0 | kA1 | kA2 | kA3 | kA4;

bool is_second_record(int an) {
    cmpa<W>(Imm(ram::kSecondSelection & 0xFFFF), An(an));
    return beq();
}

}  // namespace

extern "C" {

// The cursor sprites of both records.
void func_010CD0(void) {
    lea(AbsW(ram::kFirstSelection), An(1));
    if (bsr_w(0x010CD4, at_010D9E)) return;
    lea(AbsW(ram::kSecondSelection), An(1));
    bra_to(at_010D9E);
}

// The entries in view of both records.
void func_010CE4(void) {
    lea(AbsW(ram::kFirstSelection), An(4));
    if (bsr_w(0x010CE8, at_010CF0)) return;
    lea(AbsW(ram::kSecondSelection), An(4));
    fall_to(at_010CF0);
}

// The entries in view of the record at A4: the first text.
void func_010CF0(void) {
    movea<L>(Disp(4, ram::kSelectionList), An(3));
    move<W>(AbsW(ram::kEntryTileBase), Dn(4));
    seq::end_with_inline_jsr(0x010CF8, at_01CCD4);
}

void func_010D06(void) {
    btst(Imm(3), AbsW(ram::kMenuFlags));
    if (b_to(kNe, at_010D80)) return;
    movem_to<L>(kPairSaved, PreDec(7));
    seq::end_with_inline_jsr(0x010D14, at_01CCD4);
}

void func_010D22(void) {
    if (!is_second_record(4)) addi<W>(kFirstSideRows, AbsW(ram::kCursorRow));
    cmpa<W>(Imm(ram::kFirstSelection & 0xFFFF), An(4));
    if (!beq()) addi<W>(kSecondSideTiles, Dn(4));
    if (bsr_w(0x010D38, at_010D48)) return;
    movem_from<L>(PostInc(7), kPairSaved);
    rts();
}

// The pair: the first entry in view, five rows lower the next.
void func_010D48(void) {
    move<W>(Disp(4, 4), Dn(0));
    lsl<W>(Imm(2), Dn(0));
    if (bsr_s(0x010D4E, at_010D58)) return;
    addi<W>(kPairRows, AbsW(ram::kCursorRow));
    addq<W>(4, Dn(0));
    fall_to(at_010D58);
}

// One entry: the whole tile map of its graphics_resource at the cursor, its
// tiles loaded at D4.
void func_010D58(void) {
    movem_to<L>(kEntrySaved, PreDec(7));
    movea<L>(Idx(3, 0, Dn(0)), An(1));
    lea(Disp(1, 8), An(2));
    adda<L>(Disp(1, 4), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(0, Dn(5));
    if (jsr_l(0x010D74, at_01C79C)) return;
    movem_from<L>(PostInc(7), kEntrySaved);
    rts();
}

// Under the pause menu: the side of the menu's line only, at the texts' row.
void func_010D80(void) {
    cmpa<W>(Imm(ram::kFirstSelection & 0xFFFF), An(4));
    if (beq()) {
        cmpi<W>(kMenuSecondSide, AbsW(ram::kMenuSelected));
        if (b_to(kCs, at_010D48)) return;
        return rts();
    }
    cmpi<W>(kMenuSecondSide, AbsW(ram::kMenuSelected));
    if (b_to(kCc, at_010D48)) return;
    rts();
}

// The cursor, or a highlight, and the markers of the record at A1.
void func_010D9E(void) {
    move<W>(AbsW(ram::kSelectionSpriteBase), Dn(4));
    lea(AbsL(rom::kSelectionSprites), An(0));
    move<W>(Imm(kGridLeft), Dn(2));
    move<W>(Imm(kSecondRecordTop), Dn(3));
    if (!is_second_record(1)) move<W>(Imm(kFirstRecordTop), Dn(3));
    cmpi<B>(kNoCursor, Disp(1, 8));
    if (!beq()) {
        move<W>(Disp(1, 2), Dn(1));
        asr<W>(Imm(2), Dn(1));
        sub<W>(Disp(1, 4), Dn(1));
        mulu(Imm(kRowPixels), Dn(1));
        add<W>(Dn(3), Dn(1));
        move<W>(Disp(1, 2), Dn(0));
        andi<W>(3, Dn(0));
        mulu(Imm(kColumnPixels), Dn(0));
        add<W>(Dn(2), Dn(0));
        move<W>(AbsW(ram::kFrameCounter), Dn(2));
        lsr<W>(Imm(2), Dn(2));
        andi<W>(3, Dn(2));
        addq<W>(1, Dn(2));
        btst(Imm(0), Disp(1, 9));
        if (!beq()) {
            addq<W>(kHighlightFrames, Dn(2));
            move<W>(Imm(385), Dn(0));
            move<W>(Imm(kHighlightRow), Dn(1));
            bra();
        } else {
            btst(Imm(1), Disp(1, 9));
            if (!beq()) {
                addq<W>(kHighlightFrames, Dn(2));
                move<W>(Imm(337), Dn(0));
                move<W>(Imm(kHighlightRow), Dn(1));
                bra();
            } else {
                btst(Imm(3), Disp(1, 9));
                if (!beq()) {
                    addq<W>(kHighlightFrames, Dn(2));
                    move<W>(Imm(289), Dn(0));
                    move<W>(Imm(kSecondHighlightRow), Dn(1));
                    if (!is_second_record(1)) {
                        move<W>(Imm(kHighlightRow), Dn(1));
                        bra();
                    }
                } else {
                    tst<W>(Disp(1, 6));
                    if (beq()) addq<W>(kSecondCursorFrames, Dn(2));
                }
            }
        }
        if (jsr_l(0x010E3A, at_0231B8)) return;
    }
    btst(Imm(4), Disp(1, 9));
    if (!beq()) {
        move<W>(Imm(338), Dn(0));
        move<W>(Imm(kMarkerRow), Dn(1));
        moveq(13, Dn(2));
        if (jsr_l(0x010E56, at_0231B8)) return;
    }
    btst(Imm(2), Disp(1, 9));
    if (!beq()) {
        move<W>(Imm(386), Dn(0));
        move<W>(Imm(kMarkerRow), Dn(1));
        moveq(14, Dn(2));
        if (jsr_l(0x010E72, at_0231B8)) return;
    }
    rts();
}

}  // extern "C"
