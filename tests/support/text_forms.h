// Text routines of the library in their 68000 form, for tests that run
// them in the interpreter floor.
#pragma once

#include "tests/support/asm68k.h"
#include "tests/support/synthetic_rom.h"

namespace tvxq_test {

// The minimal decimal number text ($01CE12): the digits of D0.w (a minus
// sign in front of a negative value) written downward from $FFE2D4, padded
// to an even length behind a length word; A1 left on that word.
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

// The append ($01CEDE): the text of the record at A1 joins the record at A3
// at its first zero byte from the second text byte on; zero bytes of the
// source drop out.
inline void put_append_form(SyntheticRom &rom) {
    Asm68k(0x01CEDE, R"(
            MOVEM.L D0/A0,-(SP)
            LEA     2(A3),A0
            MOVE.W  (A3),D0
            SUBQ.W  #3,D0
            BCS.S   source
    scan:   ADDQ.L  #1,A0
            TST.B   (A0)
            DBEQ    D0,scan
    source: MOVE.W  (A1)+,D0
            SUBQ.W  #3,D0
            BCS.S   done
    copy:   MOVE.B  (A1)+,(A0)
            BEQ.S   zero
            ADDQ.W  #1,A0
    zero:   DBF     D0,copy
            MOVE.L  A0,D0
            BTST    #0,D0
            BEQ.S   even
            CLR.B   (A0)+
    even:   MOVE.L  A0,D0
            SUB.L   A3,D0
            MOVE.W  D0,(A3)
    done:   MOVEM.L (SP)+,D0/A0
            RTS
    )")
        .put(rom);
}

}  // namespace tvxq_test
