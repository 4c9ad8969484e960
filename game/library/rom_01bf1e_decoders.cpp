// The code entries of the graphics code stream, reached from the driver at
// $01C8FE through graphics_decoder_table ($01CA6E) by JSR (A2). Decoder
// state: A0 the stream (just behind the type byte on entry), A1 the ring
// base $FFE7AC, D1.b the ring position, D3 the flush destination. Every
// emitted byte goes into the 256-byte ring; a wrap of D1.b to 0 hands the
// whole ring to the flush at $01C86E, which belongs to the loader.
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// The ring byte at position Dn.
Idx ring(int dn) { return Idx(1, 0, Dn(dn)); }
// MOVE.B -1(A0),Dn: the type byte again.
void load_type_byte(int dn) { move<B>(Disp(0, -1), Dn(dn)); }

enum class Emit { kMore, kDone, kUnwind };

// The end of every emitted byte, once it stands in the ring: ADDQ.B #1,D1;
// BNE.W over the flush call; BSR to the flush at a wrap; DBRA D0.
Emit emit_tail(uint32_t flush_site) {
    bool more;
    {
        Span span;
        addq<B>(1, Dn(1));
        if (bne()) {
            more = dbf(Dn(0));
            return more ? Emit::kMore : Emit::kDone;
        }
    }
    if (bsr_w(flush_site, to(rom::kDecoderFlush, nullptr))) return Emit::kUnwind;
    more = dbf(Dn(0));
    return more ? Emit::kMore : Emit::kDone;
}

// The copy loops shared by the copy codes: D0.w = count - 1, D2.b = d.
// The source moves on by step (+1 forward, -1 mirrored).
void copy_loop(int step, uint32_t flush_site) {
    {
        Span span;
        neg<B>(Dn(2));
        add<B>(Dn(1), Dn(2));
    }
    for (;;) {
        move<B>(ring(2), ring(1));
        if (step > 0) addq<B>(1, Dn(2));
        else subq<B>(1, Dn(2));
        const Emit e = emit_tail(flush_site);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    rts();
}

// Count of the 5/7 codes: bit 7 of b through X below the type's low five
// bits, then the distance.
void setup_5_7() {
    move<B>(Ind(0), Dn(0));
    lsl<B>(Imm(1), Dn(0));  // bit 7 of b into X
    load_type_byte(0);      // MOVE keeps X
    roxl<B>(Imm(1), Dn(0));
    andi<W>(0x1F, Dn(0));
    addq<W>(2, Dn(0));
    move<B>(PostInc(0), Dn(2));
    andi<W>(0x7F, Dn(2));
    addq<W>(1, Dn(2));
}

// Counts of the 6/6 and 7/5 codes.
void setup_wide(uint32_t shift, uint16_t count_mask, uint16_t dist_mask) {
    load_type_byte(0);
    lsl<W>(Imm(8), Dn(0));
    move<B>(Ind(0), Dn(0));
    lsr<W>(Imm(shift), Dn(0));
    andi<W>(count_mask, Dn(0));
    addq<W>(2, Dn(0));
    move<B>(PostInc(0), Dn(2));
    andi<W>(dist_mask, Dn(2));
    addq<W>(1, Dn(2));
}

}  // namespace

extern "C" {

// Literal: (t AND $1F) + 1 stream bytes.
void func_01C922(void) {
    load_type_byte(0);
    andi<W>(0x001F, Dn(0));
    for (;;) {
        move<B>(PostInc(0), ring(1));
        const Emit e = emit_tail(0x01C934);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    rts();
}

// Zero run: (t AND $0F) + 1 zero bytes.
void func_01C93E(void) {
    load_type_byte(0);
    andi<W>(0x000F, Dn(0));
    for (;;) {
        clr<B>(ring(1));
        const Emit e = emit_tail(0x01C950);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    rts();
}

// Byte run: (t AND $0F) + 3 copies of the byte b.
void func_01C95A(void) {
    load_type_byte(0);
    andi<W>(0x000F, Dn(0));
    addq<W>(2, Dn(0));
    move<B>(PostInc(0), Dn(2));
    for (;;) {
        move<B>(Dn(2), ring(1));
        const Emit e = emit_tail(0x01C970);
        if (e == Emit::kUnwind) return;
        if (e == Emit::kDone) break;
    }
    rts();
}

// Short copy: count (t AND 7) + 2, distance ((t >> 3) AND 7) + 1; runs on
// into the forward copy loop that follows it.
void func_01C97A(void) {
    load_type_byte(0);
    andi<W>(7, Dn(0));
    addq<W>(1, Dn(0));
    load_type_byte(2);
    lsr<W>(Imm(3), Dn(2));
    andi<W>(7, Dn(2));
    addq<W>(1, Dn(2));
    fall_to(at_01C990);
}

// Forward copy loop.
void func_01C990(void) { copy_loop(+1, 0x01C9A2); }

// Copy with a distance byte (0 = 256).
void func_01C9AC(void) {
    load_type_byte(0);
    andi<W>(0x000F, Dn(0));
    addq<W>(2, Dn(0));
    move<B>(PostInc(0), Dn(2));
    bra_to(at_01C990);
}

void func_01C9BA(void) {
    setup_5_7();
    bra_to(at_01C990);
}

void func_01C9D4(void) {
    setup_wide(6, 0x3F, 0x3F);
    bra_to(at_01C990);
}

void func_01C9EE(void) {
    setup_wide(5, 0x7F, 0x1F);
    bra_to(at_01C990);
}

// Short mirror copy: count (t AND 3) + 2, distance ((t >> 2) AND 7) + 1;
// runs on into the mirror copy loop.
void func_01CA08(void) {
    load_type_byte(0);
    andi<W>(3, Dn(0));
    addq<W>(1, Dn(0));
    load_type_byte(2);
    lsr<W>(Imm(2), Dn(2));
    andi<W>(7, Dn(2));
    addq<W>(1, Dn(2));
    fall_to(at_01CA1E);
}

// Mirror copy loop: the source moves back while the destination moves on.
void func_01CA1E(void) { copy_loop(-1, 0x01CA30); }

// Mirror copy with a distance byte, or the end code when the byte is 0.
void func_01CA3A(void) {
    load_type_byte(0);
    andi<W>(0x000F, Dn(0));
    addq<W>(2, Dn(0));
    move<B>(PostInc(0), Dn(2));
    if (b_to(kNe, at_01CA1E)) return;
    // End code: the pending ring bytes go out (a position of 0 counts as a
    // full ring, so a stream of a multiple of 256 bytes sends its last 256
    // bytes twice, the second time to the next 256 bytes of VRAM).
    if (bsr_w(0x01CA48, to(rom::kDecoderFlush, nullptr))) return;
    // ADDQ.L #4,SP drops the driver's JSR return; MOVEM.L (SP)+,D0-D3/A0-A2
    // restores the driver's save area; RTS then lands in the driver's caller.
    addq<L>(4, An(7));
    // The 28 bytes are the driver's saved registers, not return addresses:
    // only the dropped JSR return counts toward the levels this RTS unwinds
    // (one, the driver's), or the driver's callers would be unwound as well.
    movem_from<L>(PostInc(7), kD0 | kD1 | kD2 | kD3 | kA0 | kA1 | kA2, false);
    rts();
}

// Mirror copy 5/7.
void func_01CA54(void) {
    setup_5_7();
    bra_to(at_01CA1E);
}

}  // extern "C"
