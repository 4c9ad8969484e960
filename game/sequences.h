// Instruction sequences the game repeats word for word in many routines,
// written once on the instruction layer.
#pragma once

#include <cstdint>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "runtime/bus/guest_ports.h"
#include "runtime/recomp_ops.h"

// The two callees of the inline text forms below (game/library).
extern "C" void func_01CCD4(void);  // the inline text print
extern "C" void func_01CEC4(void);  // the inline append

namespace seq {

using namespace ops;

// The VDP-busy bracket every port user opens and closes: the caller's
// display_flags stay on the guest stack while bit 4 is set.
inline void hold_vdp() {
    move<W>(AbsW(ram::kDisplayFlags), PreDec(7));  // MOVE.W $DC5C.w,-(SP)
    bset(Imm(4), AbsW(ram::kDisplayFlags));        // BSET #4,$DC5C.w
}
inline void release_vdp() {
    move<W>(PostInc(7), AbsW(ram::kDisplayFlags));  // MOVE.W (SP)+,$DC5C.w
}

// The Z80 bus bracket around every access to Z80 RAM or the I/O ports.
inline void bus_hold() {
    move<W>(Imm(0x0100), AbsL(port::kZ80BusRequest));  // MOVE.W #$100,$A11100
    do {
        btst(Imm(0), AbsL(port::kZ80BusRequest));  // BTST #0,$A11100
    } while (bne());                               // BNE until granted
}
inline void bus_free() {
    clr<W>(AbsL(port::kZ80BusRequest));  // CLR.W $A11100
}

// The work-RAM clear: CLR.W (A0)+ / CMPA.W #end,A0 / BCS until A0 reaches
// end (an absolute-short address). The caller sets A0.
inline void clear_words_below(uint32_t end) {
    do {
        clr<W>(PostInc(0));
        cmpa<W>(Imm(end & 0xFFFF), An(0));
    } while (bcs());
}

// The resume behind a call with inline data. The callee reads the record or
// block that follows the call site and moves the return over it; taken_over
// says that the code behind the data has already run. Otherwise the routine
// goes on at next (the data itself when the callee came back to it, as the
// 68000 would run on into it, or the next piece behind the data), reached by
// address.
inline void resume_behind(bool taken_over, uint32_t next) {
    if (!taken_over) fall_to(to(next, nullptr));
}
inline void resume_behind(bool taken_over, Target next) {
    if (!taken_over) fall_to(next);
}

// The inline text print (JSR.L at site), its interpreter record behind the
// call, and the routine going on at behind unless the print took over.
inline void inline_text(uint32_t site, uint32_t behind) {
    resume_behind(jsr_l(site, to(0x01CCD4, func_01CCD4)), behind);
}
inline void inline_text(uint32_t site, Target behind) {
    resume_behind(jsr_l(site, to(0x01CCD4, func_01CCD4)), behind);
}
// The same print by BSR.W at site, its record behind the call, and the
// routine going on behind the call unless the print took over.
inline void inline_text_bsr(uint32_t site) {
    resume_behind(bsr_w(site, to(0x01CCD4, func_01CCD4)), site + 4);
}
// The inline append (BSR.W at site; A3 the destination), its source record
// behind the call, and the routine going on behind the call.
inline void inline_append(uint32_t site) {
    resume_behind(bsr_w(site, to(0x01CEC4, func_01CEC4)), site + 4);
}

// A call with inline data that ends a piece (JSR.L: 6 bytes, BSR.W: 4): the
// code behind the data belongs to the next piece and never runs from here.
// A callee that came back to the data itself has the guest run the data's
// first word as an instruction.
inline void end_with_inline_jsr(uint32_t site, const Target &target) {
    if (jsr_l(site, target)) return;
    recomp_illegal(site + 6, m68k_read16(site + 6));
}
inline void end_with_inline_bsr(uint32_t site, const Target &target) {
    if (bsr_w(site, target)) return;
    recomp_illegal(site + 4, m68k_read16(site + 4));
}

// The object-record lookup: the number in Dd becomes its byte offset (x 128)
// and An the field_object_record it names (LSL.W #7,Dd / LEA $B07E.w,An /
// ADDA.W Dd,An).
inline void object_record(int d, int a) {
    lsl<W>(Imm(7), Dn(d));
    lea(AbsW(ram::kFieldObjects), An(a));
    adda<W>(Dn(d), An(a));
}

// A graphics_resource opened for drawing: A1 at the resource, A0 at its
// colours (the long at +0 is their offset) and A1 then at its map (the long
// at +4): LEA res,A1 / MOVEA.L A1,A0 / ADDA.L (A1),A0 / ADDA.L 4(A1),A1.
inline void open_resource(uint32_t resource) {
    lea(AbsL(resource), An(1));
    movea<L>(An(1), An(0));
    adda<L>(Ind(1), An(0));
    adda<L>(Disp(1, 4), An(1));
}
// Its map alone: LEA res,A1 / ADDA.L 4(A1),A1.
inline void resource_map(uint32_t resource) {
    lea(AbsL(resource), An(1));
    adda<L>(Disp(1, 4), An(1));
}

// The window the map draw ($01C79C) takes from the map at A1: column D0,
// row D1, D2 columns by D3 rows and D5 the palette lines loaded with it.
// The whole map (its own width and height, the words at its head):
// MOVEQ #column,D0 / MOVEQ #row,D1 / MOVE.W (A1),D2 / MOVE.W 2(A1),D3 /
// MOVEQ #lines,D5.
inline void whole_map_at(int8_t column, int8_t row, int8_t lines) {
    moveq(column, Dn(0));
    moveq(row, Dn(1));
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(lines, Dn(5));
}
// A window of five values set in one batched run: MOVEQ #column,D0 /
// MOVEQ #row,D1 / MOVEQ #columns,D2 / MOVEQ #rows,D3 / MOVEQ #lines,D5.
inline void window_at(int8_t column, int8_t row, int8_t columns, int8_t rows, int8_t lines) {
    Span span;
    moveq(column, Dn(0));
    moveq(row, Dn(1));
    moveq(columns, Dn(2));
    moveq(rows, Dn(3));
    moveq(lines, Dn(5));
}
// The map's full width over some rows: MOVEQ #column,D0 / MOVEQ #row,D1 /
// MOVE.W (A1),D2 / MOVEQ #rows,D3 / MOVEQ #lines,D5.
inline void map_rows_at(int8_t column, int8_t row, int8_t rows, int8_t lines) {
    moveq(column, Dn(0));
    moveq(row, Dn(1));
    move<W>(Ind(1), Dn(2));
    moveq(rows, Dn(3));
    moveq(lines, Dn(5));
}

// A whole picture from its map's origin, the resource opened through A2's
// steps (A0 at its colours, A1 at its map, A2 at the tiles behind the two
// offsets): LEA res,A0 / MOVEA.L A0,A1 / MOVEA.L A0,A2 / ADDA.L (A2)+,A0 /
// ADDA.L (A2)+,A1 / MOVEQ #0,D0 / MOVEQ #0,D1 / MOVE.W (A1),D2 /
// MOVE.W 2(A1),D3 / MOVEQ #lines,D5.
inline void whole_picture(uint32_t resource, int8_t lines) {
    lea(AbsL(resource), An(0));
    {
        Span span;
        movea<L>(An(0), An(1));
        movea<L>(An(0), An(2));
    }
    adda<L>(PostInc(2), An(0));
    adda<L>(PostInc(2), An(1));
    {
        Span span;
        moveq(0, Dn(0));
        moveq(0, Dn(1));
    }
    move<W>(Ind(1), Dn(2));
    move<W>(Disp(1, 2), Dn(3));
    moveq(lines, Dn(5));
}

// Frame D6 of an animation laid out down a picture's map: the cursor at
// (column, row), rows D6 x rows of the map over its full width, tiles from
// the word at base, no tiles loaded again and no palette:
// MOVE.W #column,cursor_column / MOVE.W #row,cursor_row / LEA res,A1 /
// ADDA.L 4(A1),A1 / LEA no_tiles,A2 / MOVEQ #0,D0 / MOVE.W D6,D1 /
// MULU #rows,D1 / MOVE.W (A1),D2 / MOVEQ #rows,D3 / MOVE.W base,D4 /
// MOVEQ #0,D5.
inline void animation_frame_at(uint32_t picture, uint16_t column, uint16_t row, uint16_t rows,
                               uint32_t base) {
    move<W>(Imm(column), AbsW(ram::kCursorColumn));
    move<W>(Imm(row), AbsW(ram::kCursorRow));
    resource_map(picture);
    lea(AbsW(rom::kNoTiles), An(2));
    moveq(0, Dn(0));
    move<W>(Dn(6), Dn(1));
    mulu(Imm(rows), Dn(1));
    move<W>(Ind(1), Dn(2));
    moveq(static_cast<int8_t>(rows), Dn(3));
    move<W>(AbsW(base), Dn(4));
    moveq(0, Dn(5));
}

}  // namespace seq
