// Text output of the game's library: the inline text calls, the simple
// string printer, string-list selection, the cell counter, the bordered box
// and the append routines that build string records in work RAM. A string
// record is a length word counting itself, then length - 2 text bytes.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint16_t kPrinterSaved = kD0 | kD1 | kD2 | kD3 | kA0 | kA2;
constexpr uint16_t kCounterSaved = kD1 | kD2 | kA0 | kA1;
constexpr uint16_t kBoxSaved = kD0 | kD1 | kD2 | kD3 | kD4 | kA0 | kA1;

// The inline-argument frame: the record stands at the return address.
void inline_record_enter() {
    move<L>(An(1), PreDec(7));
    movea<L>(Disp(7, 4), An(1));
}
// Return just behind the record.
void inline_record_leave() {
    move<L>(An(1), Disp(7, 4));
    movea<L>(PostInc(7), An(1));
    rts();
}

// MOVE.W (A1)+,Dn; SUBQ.W #2,Dn: the count of text bytes.
void load_text_count(int dn) {
    move<W>(PostInc(1), Dn(dn));
    subq<W>(2, Dn(dn));
}

// A signed cursor byte of the text.
void load_cursor_byte(uint32_t address) {
    move<B>(PostInc(1), Dn(0));
    ext<W>(Dn(0));
    move<W>(Dn(0), AbsW(address));
}

// SUBQ.W #n,Dn over a count of text bytes. A command whose argument bytes
// lie past the counted text would take the count below zero and the DBF
// round 65,535 more times through whatever follows; the count stops at the
// end of the text instead, so the next DBF ends the loop. Only a borrow
// means that: the count is unsigned, and a record of 32,770 bytes or more
// starts it above $7FFF.
void take_argument_bytes(int dn, uint16_t n) {
    const bool past_end = static_cast<uint16_t>(g_cpu.D[dn]) < n;
    subq<W>(n, Dn(dn));
    if (past_end) recomp_set_d(dn, 0, kSizeW);
}

}  // namespace

extern "C" {

// Inline text call: the interpreter record stands behind the call.
void func_01CCD4(void) {
    inline_record_enter();
    if (jsr_l(0x01CCDA, at_01480E)) return;
    inline_record_leave();
}

// Inline simple-printer call.
void func_01CCE8(void) {
    inline_record_enter();
    if (bsr_w(0x01CCEE, at_01CCFA)) return;
    inline_record_leave();
}

// String list selection: A1 skips D0.w records (unsigned count).
void func_01CCC8(void) {
    bra();  // to the DBF
    while (dbf(Dn(0))) adda<W>(Ind(1), An(1));
    rts();
}

// Selected list entry handed to the text interpreter.
void func_01CCBE(void) {
    if (bsr_w(0x01CCBE, at_01CCC8)) return;
    jmp_l(at_01480E);
}

// Simple string printer: characters become tile words through
// character_tile_table; a negative byte is a position command followed by a
// column byte and a row byte.
void func_01CCFA(void) {
    seq::hold_vdp();
    movem_to<L>(kPrinterSaved, PreDec(7));
    if (bsr_w(0x01CD08, at_01CAAE)) return;  // the VDP at the cursor's cell
    move<W>(AbsW(ram::kCursorAttribute), Dn(2));
    load_text_count(3);
    bra();  // into the DBF
    while (dbf(Dn(3))) {
        moveq(0, Dn(0));
        move<B>(PostInc(1), Dn(0));
        if (beq()) continue;  // padding
        if (bmi()) {
            // A position command.
            neg<B>(Dn(0));  // c
            {
                // The attribute is c << 9 in 16 bits: c = 128 drops out to 0.
                Span span;
                move<W>(Dn(0), Dn(2));
                lsl<W>(Imm(8), Dn(2));
                add<W>(Dn(2), Dn(2));
                andi<W>(0xF800, Dn(2));
            }
            move<W>(Dn(2), AbsW(ram::kCursorAttribute));
            {
                Span span;
                andi<W>(3, Dn(0));
                add<W>(Dn(0), Dn(0));
                add<W>(Dn(0), Dn(0));
                subq<W>(4, Dn(0));
            }
            move<W>(Dn(0), AbsW(ram::kCursorPlane));
            load_cursor_byte(ram::kCursorColumn);
            load_cursor_byte(ram::kCursorRow);
            if (bsr_w(0x01CD50, at_01CAAE)) return;
            take_argument_bytes(3, 2);
            bra();
            continue;
        }
        cmpi<B>(0x40, Dn(0));
        if (!bne()) {
            // The at sign is tile $07FF whatever the font holds.
            move<W>(Imm(0x07FF), Dn(1));
            add<W>(Dn(2), Dn(1));
            bra();
        } else {
            lea(AbsL(rom::kCharacterTiles), An(2));
            adda<L>(Disp(2, 4), An(2));
            add<W>(Dn(0), Dn(0));
            move<W>(Idx(2, 4, Dn(0)), Dn(1));
            add<W>(AbsW(ram::kTextTileBase), Dn(1));
            add<W>(Dn(2), Dn(1));
        }
        move<W>(Dn(1), Ind(0));
        addq<W>(1, AbsW(ram::kCursorColumn));
    }
    movem_from<L>(PostInc(7), kPrinterSaved);
    seq::release_vdp();
    rts();
}

// Cell counter: D0.w = cells of the text after its last command byte.
void func_01CBAE(void) {
    movem_to<L>(kCounterSaved, PreDec(7));
    {
        Span span;
        clr<W>(Dn(0));
        clr<W>(Dn(1));
    }
    load_text_count(2);
    bra();
    while (dbf(Dn(2))) {
        move<B>(PostInc(1), Dn(1));
        if (beq()) continue;
        if (!bpl()) {
            addq<W>(1, An(1));  // the argument byte
            take_argument_bytes(2, 1);
            clr<W>(Dn(0));
            bra();
            continue;
        }
        if (bsr_w(0x01CBD2, at_01CBE0)) return;
    }
    movem_from<L>(PostInc(7), kCounterSaved);
    rts();
}

// Cells of the character D1.b added to D0.w: one for a negative width
// byte, two otherwise; lower-case letters count as upper case.
void func_01CBE0(void) {
    ext<W>(Dn(1));
    if (b_to(kEq, at_01B672)) return;
    cmpi<W>(0x61, Dn(1));
    if (!blt()) {
        cmpi<W>(0x7A, Dn(1));
        if (!bgt()) subi<W>(0x20, Dn(1));
    }
    addq<W>(1, Dn(0));
    lea(AbsL(rom::kCharacterWidths), An(0));
    // Codes 1 to 31 read the 32 bytes in front of the table.
    tst<B>(Idx(0, -32, Dn(1)));
    if (b_to(kMi, at_01B672)) return;
    addq<W>(1, Dn(0));
    rts();
}

// Bordered box of D0.w columns and D1.w rows at the cursor; rows below 3
// still draw three rows.
void func_01CB30(void) {
    movem_to<L>(kBoxSaved, PreDec(7));
    seq::hold_vdp();
    move<W>(Dn(1), PreDec(7));
    move<W>(Dn(0), PreDec(7));
    move<W>(AbsW(ram::kCursorAttribute), Dn(2));
    add<W>(AbsW(ram::kFrameTileBase), Dn(2));
    seq::resource_map(rom::kBorderTiles);
    addq<L>(4, An(1));
    clr<W>(Dn(4));
    if (bsr_w(0x01CB58, at_01CB7E)) return;
    subq<W>(3, Disp(7, 2));  // the stacked row count
    do {
        if (bsr_w(0x01CB60, at_01CB7E)) return;
        subq<W>(6, Dn(4));
        subq<W>(1, Disp(7, 2));
    } while (bpl());
    addq<W>(6, Dn(4));
    if (bsr_w(0x01CB6E, at_01CB7E)) return;
    addq<L>(4, An(7));  // the two stacked counts
    seq::release_vdp();
    movem_from<L>(PostInc(7), kBoxSaved);
    rts();
}

// One box row: left tile, columns - 2 middle tiles, right tile; the column
// count is the word 4 bytes above the return address.
void func_01CB7E(void) {
    if (bsr_w(0x01CB7E, at_01CAAE)) return;
    addq<W>(1, AbsW(ram::kCursorRow));
    if (bsr_w(0x01CB86, at_01CBA4)) return;
    addq<W>(2, Dn(4));
    move<W>(Disp(7, 4), Dn(0));
    subq<W>(3, Dn(0));
    do {
        if (bsr_w(0x01CB92, at_01CBA4)) return;
    } while (dbf(Dn(0)));
    addq<W>(2, Dn(4));
    if (bsr_w(0x01CB9C, at_01CBA4)) return;
    addq<W>(2, Dn(4));
    rts();
}

// One box tile: the word at A1 + D4.w plus D2 to the data port (A0).
void func_01CBA4(void) {
    move<W>(Idx(1, 0, Dn(4)), Dn(3));
    add<W>(Dn(2), Dn(3));
    move<W>(Dn(3), Ind(0));
    rts();
}

// Append: the text of the record at A1 joins the record at A3, at its first
// zero byte from the second text byte on; zero bytes of the source drop out.
void func_01CEDE(void) {
    movem_to<L>(kD0 | kA0, PreDec(7));
    lea(Disp(3, 2), An(0));
    move<W>(Ind(3), Dn(0));
    subq<W>(3, Dn(0));
    if (!bcs()) {  // a destination shorter than 3 has no text to search
        do {
            addq<L>(1, An(0));
            tst<B>(Ind(0));
        } while (dbcc(kEq, Dn(0)));
    }
    move<W>(PostInc(1), Dn(0));
    subq<W>(3, Dn(0));
    if (!bcs()) {  // an empty source writes nothing
        do {
            move<B>(PostInc(1), Ind(0));
            if (!beq()) addq<W>(1, An(0));  // a zero is overwritten by the next byte
        } while (dbf(Dn(0)));
        move<L>(An(0), Dn(0));
        btst(Imm(0), Dn(0));
        if (!beq()) clr<B>(PostInc(0));
        move<L>(An(0), Dn(0));
        sub<L>(An(3), Dn(0));
        move<W>(Dn(0), Ind(3));
    }
    movem_from<L>(PostInc(7), kD0 | kA0);
    rts();
}

// Inline append: A3 = destination, the source record behind the call.
void func_01CEC4(void) {
    inline_record_enter();
    if (bsr_w(0x01CECE, at_01CEDE)) return;
    inline_record_leave();
}

}  // extern "C"
