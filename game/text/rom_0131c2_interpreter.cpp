// The text and command interpreter: ROM $01480E-$014A41.
//
// Every text of the game is a string_record walked byte by byte: a byte of
// 1 to 127 is a character, drawn at the text cursor in the cursor's style;
// a byte of 0 or below names a command of text_command_table, which takes
// its argument bytes from the same text and moves the cursor or changes
// the attribute, plane or style. The loop and every routine it calls share
// one register convention:
//
//   A1  the next text byte          D3.w  text bytes still to come
//   A3  the tile-base words         D2.w  the attribute word
//   A0  the VDP data port, its write address at the cursor cell
//
// Commands lower D3 by one for every argument byte they take, so the loop
// ends after exactly the text's bytes when the arguments lie inside it.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

constexpr uint32_t kWidthTable = rom::kCharacterWidths - 32;  // character_width_table, by code
constexpr uint16_t kLastTile = 0x07FF;
constexpr uint16_t kTallLowerHalf = 256;  // the tall map's rows lie 128 cells apart
constexpr uint16_t kLargeStyle = 4;
constexpr uint16_t kTallStyle = 6;
constexpr uint16_t kInterpreterSaved = kD0 | kD1 | kD2 | kD3 | kA0 | kA2 | kA3;
constexpr uint16_t kLargeSaved = kD4 | kD5 | kD6 | kD7 | kA0;
constexpr uint16_t kCellSaved = kD1 | kA0;

// LEA resource,A2; ADDA.L 4(A2),A2: the tile map of a graphics resource.
void tile_map_of(uint32_t resource) {
    lea(AbsL(resource), An(2));
    adda<L>(Disp(2, 4), An(2));
}

// The tail of the cursor commands: one argument byte taken, then the VDP
// re-addressed to the moved cursor (its return goes to the interpreter).
void take_byte_and_readdress() {
    subq<W>(1, Dn(3));
    jmp_l(at_01CAAE);
}

// MOVEQ #0,D0; MOVE.B (A1)+,D0: an unsigned argument byte.
void unsigned_argument() {
    moveq(0, Dn(0));
    move<B>(PostInc(1), Dn(0));
}

}  // namespace

extern "C" {

// The interpreter: one string_record at A1, the display flags held busy
// for the whole text and handed back as the caller had them.
void func_01480E(void) {
    seq::hold_vdp();
    movem_to<L>(kInterpreterSaved, PreDec(7));
    lea(AbsW(ram::kTextTileBase), An(3));
    if (jsr_l(0x014820, at_01CAAE)) return;
    move<W>(AbsW(ram::kCursorAttribute), Dn(2));
    move<W>(PostInc(1), Dn(3));
    subq<W>(2, Dn(3));
    bra();  // into the count test
    while (dbf(Dn(3))) {
        move<B>(PostInc(1), Dn(0));
        ext<W>(Dn(0));
        if (bgt()) {
            if (bsr_s(0x014850, at_014860)) return;
            continue;
        }
        {
            Span span;
            neg<W>(Dn(0));
            lsl<W>(Imm(2), Dn(0));
        }
        lea(AbsL(rom::kCommandTable), An(2));
        movea<L>(Idx(2, 0, Dn(0)), An(2));
        if (jsr(0x014848, Ind(2))) return;
        bra();
    }
    movem_from<L>(PostInc(7), kInterpreterSaved);
    seq::release_vdp();
    rts();
}

// One character in the cursor's style.
void func_014860(void) {
    move<W>(AbsW(ram::kCursorStyle), Dn(1));
    cmpi<W>(kTallStyle, Dn(1));
    if (b_to(kEq, at_0149FC)) return;
    cmpi<W>(kLargeStyle, Dn(1));
    if (beq()) {
        // Large lettering: small letters as capitals, one or two glyph
        // columns two rows high.
        cmpi<B>('a', Dn(0));
        if (!bcs()) {
            cmpi<B>('z', Dn(0));
            if (!bhi()) subi<B>(32, Dn(0));
        }
        movem_to<L>(kLargeSaved, PreDec(7));
        lea(AbsL(kWidthTable), An(2));
        moveq(1, Dn(7));  // two columns
        move<B>(Idx(2, 0, Dn(0)), Dn(5));
        ext<W>(Dn(5));
        if (bmi()) {
            Span span;
            neg<W>(Dn(5));
            moveq(0, Dn(7));  // one column
        }
        lea(AbsL(rom::kLargeCharacters), An(0));
        adda<L>(Disp(0, 4), An(0));
        move<W>(Ind(0), Dn(4));  // the map's width
        {
            Span span;
            add<W>(Dn(4), Dn(4));
            add<W>(Dn(5), Dn(5));
        }
        do {
            if (bsr_s(0x0148F4, at_01491A)) return;  // upper half
            addq<W>(1, AbsW(ram::kCursorRow));
            add<W>(Dn(4), Dn(5));
            if (bsr_s(0x014902, at_01491A)) return;  // lower half, one map row on
            sub<W>(Dn(4), Dn(5));
            subq<W>(1, AbsW(ram::kCursorRow));
            addq<W>(1, AbsW(ram::kCursorColumn));
            addq<W>(2, Dn(5));
        } while (dbf(Dn(7)));
        movem_from<L>(PostInc(7), kLargeSaved);
        rts();
        return;
    }
    // The plain path writes at the address the VDP stands at.
    cmpi<B>('@', Dn(0));
    if (beq()) {
        move<W>(Imm(kLastTile), Dn(0));
        add<W>(Dn(2), Dn(0));
        move<W>(Dn(0), Ind(0));
        addq<W>(1, AbsW(ram::kCursorColumn));
        rts();
        return;
    }
    cmpi<B>('^', Dn(0));
    if (beq()) {
        // A transparent space: the cell keeps what it shows.
        addq<W>(1, AbsW(ram::kCursorColumn));
        jmp_l(at_01CAAE);
        return;
    }
    tile_map_of(rom::kCharacterTiles);
    add<W>(Dn(0), Dn(0));
    move<W>(Idx(2, 4, Dn(0)), Dn(0));
    add<W>(Idx(3, 0, Dn(1)), Dn(0));
    add<W>(Dn(2), Dn(0));
    move<W>(Dn(0), Ind(0));
    addq<W>(1, AbsW(ram::kCursorColumn));
    rts();
}

// One cell of the large lettering at the cursor: tile base of style D1,
// glyph cell D5 of the map at A0, the attribute.
void func_01491A(void) {
    movem_to<L>(kCellSaved, PreDec(7));
    move<W>(Idx(3, 0, Dn(1)), Dn(6));
    add<W>(Idx(0, 4, Dn(5)), Dn(6));
    add<W>(Dn(2), Dn(6));
    move<W>(AbsW(ram::kCursorPlane), Dn(1));
    lea(AbsW(ram::kPlaneABase), An(0));
    adda<W>(Dn(1), An(0));  // the plane's base and row shift
    move<W>(AbsW(ram::kCursorRow), Dn(0));
    move<W>(Disp(0, 2), Dn(1));
    lsl<W>(Dn(1), Dn(0));
    add<W>(AbsW(ram::kCursorColumn), Dn(0));
    add<W>(Dn(0), Dn(0));
    add<W>(Ind(0), Dn(0));
    if (jsr_l(0x014942, at_01CAD8)) return;
    move<W>(Dn(6), Ind(0));
    movem_from<L>(PostInc(7), kCellSaved);
    rts();
}

// Attribute, plane, style, column and row in one command.
void func_014974(void) {
    if (bsr_w(0x014974, at_01499E)) return;
    if (bsr_w(0x014978, at_014988)) return;
    if (bsr_w(0x01497C, at_0149EE)) return;
    if (bsr_w(0x014980, at_0149AE)) return;
    bra_to(at_0149BE);
}

// Plane: selector (p AND 3) x 4 - 4, so that 0 names the word pair in
// front of plane A's.
void func_014988(void) {
    move<B>(PostInc(1), Dn(0));
    andi<W>(3, Dn(0));
    {
        Span span;
        lsl<W>(Imm(2), Dn(0));
        subq<W>(4, Dn(0));
    }
    move<W>(Dn(0), AbsW(ram::kCursorPlane));
    take_byte_and_readdress();
}

// Attribute: priority and palette line from the three low bits, every
// other bit of the word cleared.
void func_01499E(void) {
    move<B>(PostInc(1), Dn(2));
    andi<W>(7, Dn(2));
    ror<W>(Imm(3), Dn(2));
    move<W>(Dn(2), AbsW(ram::kCursorAttribute));
    subq<W>(1, Dn(3));
    rts();
}

// Column, unsigned.
void func_0149AE(void) {
    unsigned_argument();
    move<W>(Dn(0), AbsW(ram::kCursorColumn));
    take_byte_and_readdress();
}

// Row, unsigned.
void func_0149BE(void) {
    unsigned_argument();
    move<W>(Dn(0), AbsW(ram::kCursorRow));
    take_byte_and_readdress();
}

// Column moved by a signed byte; the word wraps.
void func_0149CE(void) {
    move<B>(PostInc(1), Dn(0));
    ext<W>(Dn(0));
    subq<W>(1, Dn(3));
    add<W>(Dn(0), AbsW(ram::kCursorColumn));
    jmp_l(at_01CAAE);
}

// Row moved by a signed byte; the word wraps.
void func_0149DE(void) {
    move<B>(PostInc(1), Dn(0));
    ext<W>(Dn(0));
    subq<W>(1, Dn(3));
    add<W>(Dn(0), AbsW(ram::kCursorRow));
    jmp_l(at_01CAAE);
}

// Style: twice the unsigned byte.
void func_0149EE(void) {
    unsigned_argument();
    add<W>(Dn(0), Dn(0));
    move<W>(Dn(0), AbsW(ram::kCursorStyle));
    subq<W>(1, Dn(3));
    rts();
}

// A tall character: the cursor cell and the one below it, from the tall
// map whose lower halves lie 256 bytes behind the upper ones.
void func_0149FC(void) {
    tile_map_of(rom::kTallCharacters);
    add<W>(Dn(0), Dn(0));
    adda<W>(Dn(0), An(2));
    move<W>(Disp(2, 4 + kTallLowerHalf), PreDec(7));
    move<W>(Disp(2, 4), Dn(0));
    add<W>(AbsW(ram::kTallTextTileBase), Dn(0));
    add<W>(Dn(2), Dn(0));
    move<W>(Dn(0), Ind(0));
    addq<W>(1, AbsW(ram::kCursorRow));
    if (jsr_l(0x014A22, at_01CAAE)) return;
    move<W>(PostInc(7), Dn(0));
    add<W>(AbsW(ram::kTallTextTileBase), Dn(0));
    add<W>(Dn(2), Dn(0));
    move<W>(Dn(0), Ind(0));
    addq<W>(1, AbsW(ram::kCursorColumn));
    subq<W>(1, AbsW(ram::kCursorRow));
    jmp_l(at_01CAAE);
}

}  // extern "C"
