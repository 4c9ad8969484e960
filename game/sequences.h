// Instruction sequences the game repeats word for word in many routines,
// written once on the instruction layer.
#pragma once

#include <cstdint>

#include "game/ram_map.h"
#include "runtime/guest_ports.h"
#include "runtime/recomp_ops.h"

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

}  // namespace seq
