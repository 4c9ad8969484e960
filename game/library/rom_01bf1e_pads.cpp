// Pad state as the game's code asks for it: newly pressed, changed and held
// bits against the byte kept from the previous read, the translated byte,
// the direction auto-repeat and the four-pad reads. The raw bytes come from
// the per-frame read of the vertical-blank service.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/recomp_ops.h"

using namespace ops;

namespace {

// The common end of the pad-state reads: held, changed, newly pressed.
// D2.b already holds the kept byte; D1.w the raw byte.
void state_bits() {
    move<W>(Dn(1), Dn(3));
    eor<W>(Dn(1), Dn(2));
    and_<W>(Dn(2), Dn(1));
}

// Pad-state read of a fixed pad (no A0, D2 not cleared first).
void fixed_pad(uint32_t pad, uint32_t site) {
    move<B>(AbsW(ram::kPadBytes + pad), Dn(0));
    if (bsr_w(site, at_01C2A6)) return;
    move<B>(AbsW(ram::kPadBytes + 4 + pad), Dn(2));  // the kept byte
    move<B>(Dn(1), AbsW(ram::kPadBytes + 4 + pad));
    state_bits();
    rts();
}

// Auto-repeat on a delay byte (D3 held, D2 changed, D1 pressed); the byte
// is set through set_at and counted down through count_at.
template <class SetAt, class CountAt>
void repeat_step(const SetAt &set_at, const CountAt &count_at, bool bra_after_set) {
    tst<W>(Dn(2));
    if (!beq()) {
        move<B>(Imm(15), set_at);
        if (bra_after_set) bra();  // over the count-down
        return;
    }
    subq<B>(1, count_at);
    if (bpl()) return;
    move<B>(Imm(4), set_at);
    move<W>(Dn(3), Dn(1));
    andi<W>(0xF, Dn(1));
}

// TST.W D3; BEQ to the bare return. True when nothing is held.
bool nothing_held() {
    tst<W>(Dn(3));
    return b_to(kEq, at_01B672);
}

// Auto-repeat of a fixed pad.
void fixed_repeat(uint32_t delay) {
    if (nothing_held()) return;
    repeat_step(AbsL(delay), AbsW(delay), false);
    rts();
}

}  // namespace

extern "C" {

// Four pads: D1.w = the OR of every pad's auto-repeat result.
void func_01C17E(void) {
    movem_to<L>(kD0 | kD2 | kD3 | kD4, PreDec(7));
    clr<W>(PreDec(7));
    moveq(3, Dn(4));
    do {
        if (bsr_w(0x01C186, at_01C250)) return;
        if (bsr_w(0x01C18A, at_01C218)) return;
        or_<W>(Dn(1), Ind(7));
    } while (dbf(Dn(4)));
    move<W>(PostInc(7), Dn(1));
    movem_from<L>(PostInc(7), kD0 | kD2 | kD3 | kD4);
    rts();
}

// Four pads: D3.w = every button held on any pad; D1/D2 those of pad 3.
void func_01C19C(void) {
    clr<W>(Dn(4));
    if (bsr_w(0x01C19E, at_01C250)) return;
    move<W>(Dn(3), PreDec(7));
    static constexpr uint32_t kSites[2] = {0x01C1A8, 0x01C1B2};
    for (uint32_t pad = 1; pad <= 2; ++pad) {
        move<W>(Imm(pad), Dn(4));
        if (bsr_w(kSites[pad - 1], at_01C250)) return;
        or_<W>(Dn(3), Ind(7));
    }
    move<W>(Imm(3), Dn(4));
    if (bsr_w(0x01C1BC, at_01C250)) return;
    or_<W>(PostInc(7), Dn(3));
    rts();
}

// Auto-repeat of pad 0 (delay byte $FFDC4C).
void func_01C1C4(void) { fixed_repeat(ram::kPadDelay); }

// Auto-repeat of pad 1 (delay byte $FFDC4D).
void func_01C1EE(void) { fixed_repeat(ram::kPadDelay + 1); }

// Auto-repeat of pad D4.w: a held direction repeats 16 reads after a change,
// then every 5th read.
void func_01C218(void) {
    if (nothing_held()) return;
    move<L>(An(0), PreDec(7));
    lea(AbsL(ram::kPadDelay), An(0));
    repeat_step(Idx(0, 0, Dn(4)), Idx(0, 0, Dn(4)), true);
    movea<L>(PostInc(7), An(0));
    rts();
}

// Pad-state read of pad D4.w.
void func_01C250(void) {
    move<L>(An(0), PreDec(7));
    lea(AbsL(ram::kPadBytes), An(0));
    move<B>(Idx(0, 0, Dn(4)), Dn(0));
    if (bsr_w(0x01C25C, at_01C2A6)) return;
    clr<W>(Dn(2));
    move<B>(Idx(0, 4, Dn(4)), Dn(2));  // the kept byte
    move<B>(Dn(1), Idx(0, 4, Dn(4)));
    state_bits();
    movea<L>(PostInc(7), An(0));
    rts();
}

// Pad-state read of pad 0.
void func_01C276(void) { fixed_pad(0, 0x01C27A); }

// Pad-state read of pad 1.
void func_01C28E(void) { fixed_pad(1, 0x01C292); }

// Translated byte: buttons kept, directions through pad_direction_table.
void func_01C2A6(void) {
    clr<W>(Dn(1));
    move<B>(Dn(0), Dn(1));
    movem_to<L>(kD1 | kA0, PreDec(7));
    andi<W>(0xF0, Dn(0));
    andi<W>(0xF, Dn(1));
    // The long form: with it the routine's code ends exactly where the table
    // begins at $01C2C8.
    lea(AbsL(rom::kPadDirectionTable), An(0));
    move<B>(Idx(0, 0, Dn(1)), Dn(1));
    or_<W>(Dn(1), Dn(0));
    movem_from<L>(PostInc(7), kD1 | kA0);
    rts();
}

}  // extern "C"
