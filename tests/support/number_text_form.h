// The library's minimal decimal number text ($01CE12) in its 68000 form,
// for tests that run it in the interpreter floor: the digits of D0.w (a
// minus sign in front of a negative value) written downward from $FFE2D4,
// padded to an even length behind a length word; A1 left on that word.
#pragma once

#include "tests/support/asm68k.h"
#include "tests/support/synthetic_rom.h"

namespace tvxq_test {

inline void put_number_text_form(SyntheticRom &rom) {
    Asm68k(0x01CE12, R"(
            LEA     $E2D4.w,A1
            MOVE.L  D0,-(SP)
            TST.W   D0
            BPL.S   digits
            NEG.W   D0
    digits: EXT.L   D0
            DIVU    #10,D0
            SWAP    D0
            ADDI.W  #$30,D0
            MOVE.B  D0,-(A1)
            SWAP    D0
            TST.W   D0
            BNE.S   digits
            TST.W   2(SP)
            BPL.S   length
            MOVE.B  #$2D,-(A1)
    length: MOVE.W  #$E2D6,D0
            SUB.W   A1,D0
            BTST    #0,D0
            BEQ.S   even
            CLR.B   -(A1)
            ADDQ.W  #1,D0
    even:   MOVE.W  D0,-(A1)
            MOVE.L  (SP)+,D0
            RTS
    )")
        .put(rom);
}

}  // namespace tvxq_test
