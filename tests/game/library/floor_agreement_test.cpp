// The native routines against the interpreter floor running the same 68000
// code, assembled here into the synthetic image at the routines' addresses:
// registers, condition codes, memory, the VDP memories and the bus accesses
// must agree, and the cycles the routine charges must be what the native
// timing table gives for the instructions the floor runs on the same path.
// (The floor's own charges are its estimate, e.g. 12 for a DBcc, and are not
// compared.)
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "tests/game/library/video_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_video {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;

// Assembles 68000 routines into a synthetic image and runs each one both natively and through the
// interpreter, where the two must agree. Each put_ function writes a routine at its own address
// and also places the routines it calls, so one call gives a case all the code it reaches. The
// GuestCall functions further down build starting states, and floor_cases() ties name, address,
// native function, code and state together. NativeMatchesTheInterpretedCode then runs once for
// each entry.
void put_01CAD8(tvxq_test::SyntheticRom &rom) {
    // Turns a VRAM address in D0 into a write command and sends it. The long shift moves address
    // bits 14-15 into the high word and the word shift brings the low 14 back. For $1234BFFE the
    // command is $7FFE0002; the final mask drops what was left of $1234. A0 stays at the data
    // port, which the callers rely on.
    Asm68k(0x01CAD8, R"(
            MOVEA.L #$C00000,A0
            LSL.L   #2,D0
            LSR.W   #2,D0
            ORI.W   #$4000,D0
            SWAP    D0
            ANDI.W  #3,D0
            MOVE.L  D0,4(A0)
            RTS
    )")
        .put(rom);
}

void put_01CAAE(tvxq_test::SyntheticRom &rom) {
    // The cell address is base + 2 * (column + (row << shift)), in 16 bits. Base and shift come
    // from the table at $B01E, indexed by a byte offset of 4 per plane. The closing MOVEM restores
    // D0-D2 but not A0, so the caller gets the data port in A0 and can write the cell at once.
    Asm68k(0x01CAAE, R"(
            MOVEM.L D0-D2,-(SP)
            MOVE.W  $B068.w,D0
            MOVE.W  $B06A.w,D1
            MOVEA.W #$B01E,A0
            ADDA.W  $B06E.w,A0
            MOVE.W  2(A0),D2
            LSL.W   D2,D1
            ADD.W   D1,D0
            ADD.W   D0,D0
            ADD.W   (A0),D0
            BSR.W   $01CAD8
            MOVEM.L (SP)+,D0-D2
            RTS
    )")
        .put(rom);
    put_01CAD8(rom);
}

void put_01C408(tvxq_test::SyntheticRom &rom) {
    // Here the plane is a number that is multiplied by 4, and the table starts at $B01A, so number
    // 1 reaches the entry at $B01E. D3 is the caller's loop counter: height - D3 - 1 makes the row
    // go up while the counter goes down. The row shift comes before the column is added, as the
    // shift would otherwise move the column too.
    Asm68k(0x01C408, R"(
            MOVEM.L D1/A0-A2,-(SP)
            MOVEA.W #$B01A,A2
            MOVE.W  4(A0),D1
            LSL.W   #2,D1
            ADDA.W  D1,A2
            MOVE.W  14(A1),D0
            SUB.W   D3,D0
            SUBQ.W  #1,D0
            ADD.W   2(A0),D0
            MOVE.W  2(A2),D1
            LSL.W   D1,D0
            ADD.W   (A0),D0
            ADD.W   D0,D0
            ADD.W   (A2),D0
            MOVEM.L (SP)+,D1/A0-A2
            RTS
    )")
        .put(rom);
}

void put_01C4C2(tvxq_test::SyntheticRom &rom) {
    // The fill word is doubled into D3 and written through the scratch long as two words per pass.
    // D0 is halved and lowered by one for DBRA, so an odd count loses its last word: 7 makes three
    // passes and 6 words. The ANDI.L clears D1's high half, so no junk gets into the command.
    Asm68k(0x01C4C2, R"(
            MOVEM.L D3/A1,-(SP)
            LEA     $C00000,A1
            ANDI.L  #$FFFF,D1
            LSL.L   #2,D1
            LSR.W   #2,D1
            ORI.W   #$4000,D1
            SWAP    D1
            MOVE.L  D1,4(A1)
            MOVE.W  D2,D3
            SWAP    D3
            MOVE.W  D2,D3
            LSR.W   #1,D0
            SUBQ.W  #1,D0
    loop:   MOVE.L  D3,$E3D8.w
            MOVE.W  $E3D8.w,(A1)
            MOVE.W  $E3DA.w,(A1)
            DBRA    D0,loop
            MOVEM.L (SP)+,D3/A1
            RTS
    )")
        .put(rom);
}

void put_01C500(tvxq_test::SyntheticRom &rom) {
    // Bit 1 of the VDP status is DMA busy; the loop goes on until it reads as clear.
    Asm68k(0x01C500, R"(
    poll:   MOVE.W  $C00004,D2
            BTST    #1,D2
            BNE.S   poll
            RTS
    )")
        .put(rom);
}

void put_01BFD0(tvxq_test::SyntheticRom &rom) {
    // Sends 32 longs, which are the 64 colours of the buffer at $D92C, to colour RAM from address
    // 0. Bit 4 of $DC5C is set while it works, and the old value comes back from the stack. ST
    // puts $FF into the high byte of $D92A, which makes that word negative; the step routine at
    // $01C006 takes a negative counter as idle.
    Asm68k(0x01BFD0, R"(
            MOVEM.L D0/A0-A1,-(SP)
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            LEA     $D92C.w,A1
            LEA     $C00000,A0
            MOVE.L  #$C0000000,4(A0)
            MOVEQ   #31,D0
    copy:   MOVE.L  (A1)+,(A0)
            DBRA    D0,copy
            ST      $D92A.w
            MOVE.W  (SP)+,$DC5C.w
            MOVEM.L (SP)+,D0/A0-A1
            RTS
    )")
        .put(rom);
}

void put_01C006(tvxq_test::SyntheticRom &rom) {
    // One fade step. A negative counter returns at once and 100 jumps to the full upload;
    // otherwise the counter drops by one, and work starts at 24 or below. The remainder by 3 then
    // picks the colour component: 25 drops to 24 and moves red, 23 drops to 22 and moves green, 24
    // drops to 23 and moves blue. Each colour whose component differs from the buffer moves by one
    // step of 2. D4 holds a colour RAM read command, and the EORI turns it into the write command
    // for the same entry.
    Asm68k(0x01C006, R"(
            TST.W   $D92A.w
            BMI.S   ret
            CMPI.W  #100,$D92A.w
    beq_upload:
            BEQ.S   $01BFD0
            SUBQ.W  #1,$D92A.w
            BMI.S   ret
            MOVEQ   #0,D0
            MOVE.W  $D92A.w,D0
            CMPI.W  #24,D0
            BHI.S   ret
            DIVU    #3,D0
            SWAP    D0
            LSL.W   #2,D0
            MOVEQ   #2,D1
            LSL.W   D0,D1
            MOVEQ   #14,D2
            LSL.W   D0,D2
            MOVE.W  D2,D3
            NOT.W   D3
            LEA     $D92C.w,A1
            LEA     $C00000,A0
            MOVEQ   #$20,D4
            MOVEQ   #63,D7
    loop:   MOVE.L  D4,4(A0)
            MOVE.W  (A0),D5
            MOVE.W  (A1)+,D6
            AND.W   D2,D6
            MOVE.W  D5,D0
            AND.W   D2,D0
            CMP.W   D6,D0
            BEQ.S   next
            BLT.S   up
            SUB.W   D1,D0
            BRA.S   put
    up:     ADD.W   D1,D0
    put:    AND.W   D3,D5
            OR.W    D0,D5
            MOVE.L  D4,D6
            EORI.L  #$C0000020,D6
            MOVE.L  D6,4(A0)
            MOVE.W  D5,(A0)
    next:   ADDI.L  #$20000,D4
            DBRA    D7,loop
    ret:    RTS
    )")
        .put(rom);
    // Reached by a plain branch at counter 100, so its RTS goes straight back to the step's
    // caller.
    put_01BFD0(rom);
}

void put_01BF1E(tvxq_test::SyntheticRom &rom) {
    // Sends D0 words with each 4-bit pixel replaced through an 8-byte map at A1. Pixel / 2 picks
    // the byte; an even pixel takes the high nibble and an odd one the low. Pixels are handled
    // from the right, and four rotations by 4 bring both words back into order. The EXG is needed
    // because $01CAD8 takes the address in D0, and A2 takes over the source because that call
    // overwrites A0.
    Asm68k(0x01BF1E, R"(
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            MOVEM.L D0-D4/A0-A2,-(SP)
            EXG     D0,D1
            MOVEA.L A0,A2
            BSR.W   $01CAD8
            SUBQ.W  #1,D1
    word:   MOVEQ   #3,D0
            MOVE.W  (A2)+,D2
            CLR.W   D3
    pixel:  MOVE.W  D2,D4
            ANDI.W  #$F,D4
            LSR.W   #1,D4
            MOVE.B  0(A1,D4.W),D4
            BTST    #0,D2
            BNE.S   odd
            LSR.W   #4,D4
    odd:    ANDI.W  #$F,D4
            OR.B    D4,D3
            ROR.W   #4,D3
            ROR.W   #4,D2
            DBRA    D0,pixel
            MOVE.W  D3,(A0)
            DBRA    D1,word
            MOVEM.L (SP)+,D0-D4/A0-A2
            MOVE.W  (SP)+,$DC5C.w
            RTS
    )")
        .put(rom);
    put_01CAD8(rom);
}

void put_01CAF2(tvxq_test::SyntheticRom &rom) {
    // Fills D0 columns by D1 rows with the word in D2. Both counts are kept as words on the stack:
    // the width at (SP) is read again for each row, and 2(SP) counts the rows left. D3 is the
    // plane height less one and serves as a mask, so the row wraps to the top correctly for
    // heights that are a power of two. The cursor row at $B06A stays advanced afterwards.
    Asm68k(0x01CAF2, R"(
            MOVEM.L D0-D3/A0,-(SP)
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            MOVEQ   #-1,D3
            ADD.W   $B02A.w,D3
            MOVEM.W D0-D1,-(SP)
    row:    BSR.S   $01CAAE
            MOVE.W  (SP),D0
            SUBQ.W  #1,D0
    cell:   MOVE.W  D2,(A0)
            DBRA    D0,cell
            ADDQ.W  #1,$B06A.w
            AND.W   D3,$B06A.w
            SUBQ.W  #1,2(SP)
            BNE.S   row
            ADDQ.L  #4,SP
            MOVE.W  (SP)+,$DC5C.w
            MOVEM.L (SP)+,D0-D3/A0
            RTS
    )")
        .put(rom);
    put_01CAAE(rom);
}

// The loader's raw-block path, with its common exit at $01C868 and the code
// stream's entry left unassembled (never reached here).
void put_01C830(tvxq_test::SyntheticRom &rom) {
    // The first word at A2 decides: zero leaves at once, a negative word means a code stream, and
    // a positive one is a count of raw tiles. D4 is the tile number; times 32 it gives the VRAM
    // address, and it is raised by the tile count for the caller. PEA pushes the common exit as
    // return address, so the upload reached by a branch returns there. The long at $E6C6 chooses
    // between plain DMA and the upload through a map.
    Asm68k(0x01C830, R"(
            MOVEM.L D0-D1/A0,-(SP)
            MOVEA.L A2,A0
            MOVE.W  D4,D1
            LSL.W   #5,D1
            MOVE.W  (A0)+,D0
            BEQ.W   L01C868                 ; exit
            BMI.W   L01C85E                 ; code stream
            ADD.W   D0,D4
            LSL.W   #4,D0
            PEA     $01C868
            TST.L   $E6C6.w
            BEQ.W   $01C2D8                 ; func_01C2D8
            MOVEA.L $E6C6.w,A1
            BRA.W   $01BF1E                 ; func_01BF1E
    L01C85E:
            ANDI.W  #$7FFF,D0
            ADD.W   D0,D4
            BSR.W   $01C8FE                 ; func_01C8FE
    L01C868:
            MOVEM.L (SP)+,D0-D1/A0
            RTS
    )")
        .put(rom);
    put_01BF1E(rom);
}

// The flush's normal mode with its two upload calls at their own sites; the
// slot mode between them is not assembled (D3 even never reaches it).
void put_01C86E(tvxq_test::SyntheticRom &rom) {
    // A count of 0 in D1 stands for a full ring of $100 bytes. An even D3 is a VRAM address and
    // leads to the normal mode.
    Asm68k(0x01C86E, R"(
            MOVEM.L D0-D1/A0-A1,-(SP)
            MOVE.W  D1,D0
            BNE.S   L01C87A
            MOVE.W  #$100,D0
    L01C87A:
            BTST    #0,D3
            BEQ.W   $01C8D4                 ; normal mode
    )")
        .put(rom);
    // D0 becomes a word count and D1 takes the destination before D3 moves on. Adding D0 twice
    // advances D3 by the bytes sent, so the next flush continues where this one ends.
    Asm68k(0x01C8D4, R"(
            LSR.W   #1,D0
            MOVE.W  D3,D1
            ADD.W   D0,D3
            ADD.W   D0,D3
            MOVEA.L A1,A0
            TST.L   $E6C6.w
            BEQ.S   L01C8F0
            MOVEA.L $E6C6.w,A1
            BSR.W   $01BF1E                 ; func_01BF1E
            BRA.W   L01C8F4                 ; exit
    L01C8F0:
            BSR.W   $01C2D8                 ; func_01C2D8
    L01C8F4:
            MOVEM.L (SP)+,D0-D1/A0-A1
            RTS
    )")
        .put(rom);
    put_01BF1E(rom);
}

// The main-code DMA entry, the split entry, the unsplit entry and the body,
// each at its own address so the return addresses on the stack agree.
void put_dma(tvxq_test::SyntheticRom &rom) {
    // Adding twice the word count to the low word of A0 shows whether the source crosses a 64 KB
    // boundary: no carry, or a sum of exactly zero, means one transfer. For $20 words from $FFF0
    // the sum leaves $30 bytes past the boundary, so $18 words go second and 8 first. The first
    // part enters at $01C316, which saves the registers once more because the body restores them
    // at its end. A negative source address marks work RAM, whose first word the CPU then writes
    // again.
    Asm68k(0x01C2D8, R"(
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            BSR.W   L01C2EC                 ; func_01C2EC
            MOVE.W  (SP)+,$DC5C.w
            RTS
    L01C2EC:
            MOVEM.L D2-D3/A1,-(SP)
            MOVE.W  D0,D2
            ADD.W   D0,D2
            ADD.W   A0,D2
            BCC.W   L01C31A                 ; body
            BEQ.W   L01C31A                 ; body
            LSR.W   #1,D2
            SUB.W   D2,D0
            MOVE.W  D0,-(SP)
            BSR.W   L01C316                 ; func_01C316
            MOVE.W  (SP)+,D0
            ADD.W   D0,D0
            ADD.W   D0,D1
            ADDA.W  D0,A0
            MOVE.W  D2,D0
            BRA.W   L01C31A                 ; body
    L01C316:
            MOVEM.L D2-D3/A1,-(SP)
    L01C31A:
            LEA     $C00004,A1
            MOVE.W  #$8154,(A1)
            MOVE.W  #$8F02,(A1)
            MOVE.W  #$9300,D3
            MOVE.B  D0,D3
            MOVE.W  D3,(A1)
            LSR.W   #8,D0
            MOVE.W  #$9400,D3
            MOVE.B  D0,D3
            MOVE.W  D3,(A1)
            MOVE.L  A0,D0
            LSR.L   #1,D0
            MOVE.W  #$9500,D3
            MOVE.B  D0,D3
            MOVE.W  D3,(A1)
            LSR.L   #8,D0
            MOVE.W  #$9600,D3
            MOVE.B  D0,D3
            MOVE.W  D3,(A1)
            LSR.L   #8,D0
            MOVE.W  #$9700,D3
            MOVE.B  D0,D3
            ANDI.B  #$7F,D3
            MOVE.W  D3,(A1)
            MOVEQ   #0,D0
            MOVE.W  D1,D0
            LSL.L   #2,D0
            LSR.W   #2,D0
            MOVE.L  D0,D3
            ORI.L   #$00804000,D0
            MOVE.L  D0,$E3D8.w
            MOVE    SR,-(SP)
            MOVE    #$2700,SR
            MOVE.W  #$100,$A11100
    grant:  BTST    #0,$A11100
            BNE.S   grant
            MOVE.W  $E3DA.w,(A1)
            MOVE.W  $E3D8.w,(A1)
            BSR.W   $01C500                 ; func_01C500
            MOVE.W  #$8164,(A1)
            CLR.W   $A11100
            MOVE.L  A0,D2
            BPL.W   L01C3B8
            ORI.W   #$4000,D3
            SWAP    D3
            ANDI.W  #3,D3
            MOVE.L  D3,(A1)
            MOVE.W  (A0),$C00000
    L01C3B8:
            MOVE    (SP)+,SR
            MOVEM.L (SP)+,D2-D3/A1
            RTS
    )")
        .put(rom);
    put_01C500(rom);
    // The pattern covers both sides of $0B0000, where the ROM cases read.
    for (uint32_t a = 0x0AFF00; a < 0x0B0100; a += 2) rom.put16(a, rom_pattern(a));
}

// A0 is $FFFF8000, negative as a long, which leads the body into its rewrite of the first word.
// The data is poked at $FF8000, the same place on the 24-bit bus.
GuestCall dma_work_ram() {
    GuestCall c = GuestCall()
                      .d(0, 6)
                      .d(1, 0xF800)
                      .a(0, 0xFFFF8000)
                      .ram16(ram::kDisplayFlags, 0x0F03)
                      .sr(0x2300);
    for (int i = 0; i < 6; ++i)
        c.ram16(0xFF8000 + 2 * i, static_cast<uint16_t>(0xA5C3 + 0x1111 * i));
    return c;
}

// The resource drawer with everything it reaches: the cursor cell, the
// plain loader entry, the loader and the DMA chain.
void put_01C79C(tvxq_test::SyntheticRom &rom) {
    // Bits of D5, lowest first, choose which 32-byte palette lines to copy to the buffer; source
    // and target move on for skipped lines as well. Then D3 rows of D2 cells are drawn from the
    // map at A1, starting at its column D0 and row D1. The loops read these from the saved
    // registers at 2(SP), 10(SP) and 14(SP), so a change to the MOVEM list shifts those offsets.
    // D4 is added to each cell and the top five attribute bits are flipped in.
    Asm68k(0x01C79C, R"(
            MOVE.W  $B06A.w,-(SP)
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            MOVEM.L D0-D3/D5-D6/A0-A3,-(SP)
            MOVE.W  D1,D6
            LEA     $D92C.w,A3
    line:   LSR.W   #1,D5
            BCC.S   skip
            MOVEQ   #31,D0
    copy:   MOVE.B  0(A0,D0.W),0(A3,D0.W)
            DBRA    D0,copy
            BRA.S   next
    skip:   BEQ.S   done
    next:   ADDA.W  #32,A0
            ADDA.W  #32,A3
            BRA.S   line
    done:   MOVE.W  $B06C.w,D5
            ANDI.W  #$F800,D5
            MOVE.W  14(SP),D2
            SUBQ.W  #1,D2
    row:    BSR.W   $01CAAE                 ; func_01CAAE
            MOVE.W  D6,D0
            MULU    (A1),D0
            ADD.W   2(SP),D0
            ASL.W   #1,D0
            MOVE.W  10(SP),D1
            SUBQ.W  #1,D1
    cell:   MOVE.W  4(A1,D0.W),D3
            ADD.W   D4,D3
            EOR.W   D5,D3
            MOVE.W  D3,(A0)
            ADDQ.W  #2,D0
            DBRA    D1,cell
            ADDQ.W  #1,$B06A.w
            ADDQ.W  #1,D6
            DBRA    D2,row
            BSR.W   $01C82C                 ; func_01C82C
            MOVEM.L (SP)+,D0-D3/D5-D6/A0-A3
            MOVE.W  (SP)+,$DC5C.w
            MOVE.W  (SP)+,$B06A.w
            RTS
    )")
        .put(rom);
    // The instruction takes four bytes and has no RTS after it, so execution runs on into $01C830.
    // The cleared pointer sends the loader down its DMA path.
    Asm68k(0x01C82C, R"(
            CLR.L   $E6C6.w
    )")
        .put(rom);  // CLR.L $E6C6.w, on into the loader
    put_01C830(rom);
    put_01CAAE(rom);
    // Needed because the loader reaches the plain DMA once the map pointer is zero.
    put_dma(rom);
}

// Declared ahead because resource_drawer() uses it before its definition.
GuestCall planes();

GuestCall resource_drawer() {
    GuestCall c = planes()
                      .d(0, 1)
                      .d(1, 1)
                      .d(2, 3)
                      .d(3, 2)
                      .d(4, 0x0100)
                      .d(5, 5)
                      .a(0, 0xFF9000)
                      .a(1, 0xFF8000)
                      .a(2, 0xFF8400)
                      .ram16(ram::kCursorColumn, 4)
                      .ram16(ram::kCursorRow, 3)
                      .ram16(ram::kCursorAttribute, 0x8800)
                      .ram16(ram::kCursorPlane, 0)
                      .ram16(ram::kDisplayFlags, 0x0004)
                      .ram32(ram::kTileColourMapPointer, 0xFF8100);
    c.ram16(0xFF8000, 10).ram16(0xFF8002, 4);  // a tile map 10 cells wide
    // Forty cells make four rows of the map, more than the two that are drawn.
    for (int i = 0; i < 40; ++i)
        c.ram16(0xFF8004 + 2 * i, static_cast<uint16_t>(0x0801 * i + 0x2003));
    // Four palette lines of 32 bytes, including those that the mask skips.
    for (int i = 0; i < 128; ++i) c.ram8(0xFF9000 + i, static_cast<uint8_t>(i * 7 + 1));
    c.ram16(0xFF8400, 1);  // one raw tile
    for (int i = 0; i < 16; ++i) c.ram16(0xFF8402 + 2 * i, static_cast<uint16_t>(0x2468 * (i + 3)));
    return c;
}

// The rectangle copy of a record at A1 with its cell address and the
// VRAM-copy DMA.
void put_01C3D2(tvxq_test::SyntheticRom &rom) {
    // The loop is entered at its DBRA, so a height of 0 falls straight through without a copy, and
    // height 3 starts with D3 = 2. Each row works out the source address from the record's first
    // triple and the target from the one at offset 6. The width is doubled because the copy counts
    // bytes. A1 ends 16 bytes on, past the record.
    Asm68k(0x01C3D2, R"(
            MOVEM.L D0-D3,-(SP)
            MOVE.W  14(A1),D3
            BRA.W   L01C3FA                 ; to the DBRA
    row:    MOVEA.L A1,A0
            BSR.W   $01C408                 ; func_01C408
            MOVE.W  D0,D2
            LEA     6(A1),A0
            BSR.W   $01C408                 ; $01C3EA
            MOVE.W  D0,D1
            MOVE.W  12(A1),D0
            ADD.W   D0,D0
            BSR.W   $01C436                 ; func_01C436
    L01C3FA:
            DBRA    D3,row
            LEA     16(A1),A1
            MOVEM.L (SP)+,D0-D3
            RTS
    )")
        .put(rom);
    put_01C408(rom);
    // A VRAM copy moves bytes, so the address step is set to 1 for it and put back to 2
    // afterwards. The source goes into registers 21 and 22 undivided, and $97C0 selects the copy
    // mode. Unlike the DMA from memory, the scratch long is sent high word first, since the SWAP
    // has already put the low address bits there.
    Asm68k(0x01C436, R"(
            MOVEM.L D0-D3/A1,-(SP)
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            LEA     $C00004,A1
            MOVE.W  #$8154,(A1)
            MOVE.W  #$8F01,(A1)
            MOVE.W  #$9300,D3               ; length, low
            MOVE.B  D0,D3
            MOVE.W  D3,(A1)
            LSR.W   #8,D0
            MOVE.W  #$9400,D3
            MOVE.B  D0,D3
            MOVE.W  D3,(A1)
            MOVE.W  #$9500,D3               ; source, low (MOVE.B D2,D3)
            MOVE.B  D2,D3
            MOVE.W  D3,(A1)
            LSR.W   #8,D2
            MOVE.W  #$9600,D3
            MOVE.B  D2,D3
            MOVE.W  D3,(A1)
            MOVE.W  #$97C0,(A1)
            MOVEQ   #0,D0
            MOVE.W  D1,D0
            LSL.L   #2,D0
            LSR.W   #2,D0
            SWAP    D0
            ORI.W   #$C0,D0
            MOVE.L  D0,$E3D8.w
            MOVE.W  #$100,$A11100
    grant:  BTST    #0,$A11100
            BNE.S   grant
            MOVE.W  $E3D8.w,(A1)
            MOVE.W  $E3DA.w,(A1)
            BSR.W   $01C500                 ; $01C4A6
            MOVE.W  #$8164,(A1)
            MOVE.W  #$8F02,(A1)
            CLR.W   $A11100
            MOVE.W  (SP)+,$DC5C.w
            MOVEM.L (SP)+,D0-D3/A1
            RTS
    )")
        .put(rom);
    put_01C500(rom);
}

void put_01BF9A(tvxq_test::SyntheticRom &rom) {
    // Clears the buffer from $D92C up to $D9AC, 128 bytes or 64 colours, and then uploads it. The
    // end address is written as $FFFFD9AC because the short address in A0 is sign-extended and the
    // compare is a long one.
    Asm68k(0x01BF9A, R"(
            MOVE.L  A0,-(SP)
            LEA     $D92C.w,A0
    clear:  CLR.L   (A0)+
            CMPA.L  #$FFFFD9AC,A0
            BNE.S   clear
            BSR.W   $01BFD0                 ; $01BFAA
            MOVEA.L (SP)+,A0
            RTS
    )")
        .put(rom);
    put_01BFD0(rom);
}

void put_01C650(tvxq_test::SyntheticRom &rom) {
    // $3FFF + 1 = $4000 longs clear all 64 KB. Setting the address once is enough, because the VDP
    // steps it after each write.
    Asm68k(0x01C650, R"(
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            CLR.W   D0
            BSR.W   $01CAD8                 ; $01C65C
            MOVE.W  #$3FFF,D0
            CLR.L   D1
    clear:  MOVE.L  D1,(A0)
            DBRA    D0,clear
            MOVE.W  (SP)+,$DC5C.w
            RTS
    )")
        .put(rom);
    put_01CAD8(rom);
}

// Rows 1-3 of plane A from column 2 to rows 3-5 of plane B from column 5.
GuestCall rectangle_record() {
    const uint16_t record[8] = {2, 1, 1, 5, 3, 2, 4, 3};
    GuestCall c =
        planes().a(1, 0xFF8000).d(0, 0x11112222).d(3, 0x33334444).ram16(ram::kDisplayFlags, 0x0001);
    // Each word goes to its offset in the record: the width 4 lands at offset 12 and the height 3
    // at offset 14.
    for (int i = 0; i < 8; ++i) c.ram16(0xFF8000 + 2 * i, record[i]);
    return c;
}

// A colour map at $FF8100 named by tile_colour_map_pointer.
GuestCall with_colour_map(GuestCall c) {
    // Eight bytes hold 16 entries of one nibble each: pixel 0 becomes 5, pixel 1 becomes $E.
    const uint8_t map[8] = {0x5E, 0xDC, 0x1A, 0x98, 0x76, 0x04, 0x32, 0x1F};
    for (int i = 0; i < 8; ++i) c.ram8(0xFF8100 + i, map[i]);
    return c.ram32(ram::kTileColourMapPointer, 0xFF8100).ram16(ram::kDisplayFlags, 0x0201);
}

GuestCall raw_block_through_map() {
    // Tile $13 gives the VRAM address $13 * 32 = $260. The loader does not save A1, so the junk
    // value there is replaced by the map pointer on the way.
    GuestCall c = GuestCall().a(2, 0xFF8200).d(4, 0x0013).a(1, 0x12345678);
    c.ram16(0xFF8200, 1);  // one raw tile
    for (int i = 0; i < 16; ++i) c.ram16(0xFF8202 + 2 * i, static_cast<uint16_t>(0x1357 * (i + 1)));
    return with_colour_map(c);
}

GuestCall ring_flush_through_map() {
    GuestCall c =
        GuestCall().d(1, 10).d(3, 0x0400).a(1, (0xFF000000u | ram::kGraphicsRing)).d(4, 0x77);
    for (int i = 0; i < 10; ++i)
        c.ram8(ram::kGraphicsRing + i, static_cast<uint8_t>(0x31 * i + 0x0F));
    return with_colour_map(c);
}

GuestCall mapped_upload() {
    GuestCall c = GuestCall()
                      .d(0, 4)
                      .d(1, 0x0802)
                      .a(0, 0xFF8000)
                      .a(1, 0xFF8100)
                      .ram16(ram::kDisplayFlags, 0x0506);
    // With the map below, $0123 becomes $5EDC.
    const uint16_t words[4] = {0x0123, 0xF00F, 0x4567, 0x89AB};
    const uint8_t map[8] = {0x5E, 0xDC, 0x1A, 0x98, 0x76, 0x04, 0x32, 0x1F};
    for (int i = 0; i < 4; ++i) c.ram16(0xFF8000 + 2 * i, words[i]);
    for (int i = 0; i < 8; ++i) c.ram8(0xFF8100 + i, map[i]);
    return c;
}

GuestCall planes() {
    return GuestCall()
        .ram16(ram::kPlaneABase, 0xC000)
        .ram16(ram::kPlaneAShift, 6)
        .ram16(ram::kPlaneBBase, 0xE000)
        .ram16(ram::kPlaneBShift, 6)
        .ram16(ram::kWindowBase, 0xB000)
        .ram16(ram::kWindowShift, 6);
}

GuestCall palette(uint16_t counter) {
    GuestCall c;
    // A simple generator seeded from the counter: each case has its own colours, and both runs of
    // a case see the same ones.
    uint32_t seed = counter * 77u + 5;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        c.ram16(ram::kPaletteBuffer + 2 * i, static_cast<uint16_t>(seed >> 12));
    }
    // Values in D5 and the condition codes are set beforehand, so a path that leaves them alone is
    // checked as well.
    return c.ram16(ram::kPaletteFadeCounter, counter)
        .ram16(ram::kDisplayFlags, 0x0102)
        .d(5, 0x55555555)
        .sr(0x2704);
}

// Takes one FloorCase per test and uses the video fixture's image and set-up helpers.
class FloorAgreement : public VideoTest, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(FloorAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    rom_ = tvxq_test::SyntheticRom();
    // The case writes its own routines, so the image holds just the code this path needs.
    c.code(rom_);
    // Fills colour RAM and VRAM with a fixed pattern, so that a read in the routine returns real
    // data and a write that is missing or misplaced shows.
    auto prime = [] {
        uint32_t seed = 99;
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The mask keeps the three bits of blue, green and red that colour RAM holds.
            g_machine.vdp.cram[i] = static_cast<uint16_t>(seed >> 8) & 0x0EEE;
        }
        for (uint32_t a = 0; a < 0x10000; ++a)
            g_machine.vdp.vram[a] = static_cast<uint8_t>(a * 13 + (a >> 8));
    };
    // Two set-ups, one for each run. Both end with prime(), so the runs start from the same video
    // memory.
    tvxq_test::expect_native_matches_floor(c, {[&] {
                                                   install_rom();
                                                   prime();
                                               },
                                               [&] {
                                                   rom_.install();
                                                   tvxq_test::guest_reset();
                                                   tvxq_test::GuestTable().install();
                                                   standing_vdp();
                                                   prime();
                                               }});
}

std::vector<FloorCase> floor_cases() {
    // Each entry gives the test name, guest address, native function, code writer and a function
    // for the starting state. The state is a function, so it can be built afresh for a run. For
    // routines with several paths, such as the palette step, each path needs its own entry to be
    // compared.
    return {
        {"CommandOfBFFE", 0x01CAD8, func_01CAD8, put_01CAD8,
         [] { return GuestCall().d(0, 0x1234BFFE); }},
        {"CommandOfZero", 0x01CAD8, func_01CAD8, put_01CAD8,
         [] { return GuestCall().d(0, 0).sr(0x271F); }},
        {"CursorWindow", 0x01CAAE, func_01CAAE, put_01CAAE,
         [] {
             // Offset 8 is the third table entry, the window: $B000 + 2 * (7 + 9 * 64) = $B48E.
             return planes()
                 .ram16(ram::kCursorColumn, 7)
                 .ram16(ram::kCursorRow, 9)
                 .ram16(ram::kCursorPlane, 8);
         }},
        {"CursorWraps", 0x01CAAE, func_01CAAE, put_01CAAE,
         [] {
             // $0400 << 6 overflows a word to 0, and column $FFFF doubles to $FFFE. Added to $E000
             // that wraps to $DFFE, so both sides must keep to 16 bits.
             return planes()
                 .ram16(ram::kCursorColumn, 0xFFFF)
                 .ram16(ram::kCursorRow, 0x0400)
                 .ram16(ram::kCursorPlane, 4);
         }},
        {"CellAddress", 0x01C408, func_01C408, put_01C408,
         [] {
             // Height 5 with D3 = 1 gives row 3 of the rectangle, so the cell is column 3, row 5
             // of plane B: $E286.
             return planes()
                 .a(0, 0xFF8006)
                 .a(1, 0xFF8000)
                 .d(3, 1)
                 .ram16(0xFF800E, 5)
                 .ram16(0xFF8006, 3)
                 .ram16(0xFF8008, 2)
                 .ram16(0xFF800A, 2);
         }},
        {"WordFill", 0x01C4C2, func_01C4C2, put_01C4C2,
         [] { return GuestCall().d(0, 7).d(1, 0xFFFFC010).d(2, 0x8001); }},
        {"DmaWait", 0x01C500, func_01C500, put_01C500, [] { return GuestCall().d(2, 0x12345678); }},
        {"MappedUpload", 0x01BF1E, func_01BF1E, put_01BF1E, mapped_upload},
        {"RectangleFill", 0x01CAF2, func_01CAF2, put_01CAF2,
         [] {
             // Starts at column 62 of the last row. The third cell runs past the row's end to
             // $D000, and the second row wraps from 32 to 0 through the height mask.
             return planes()
                 .d(0, 3)
                 .d(1, 2)
                 .d(2, 0x1234)
                 .ram16(ram::kPlaneHeight, 32)
                 .ram16(ram::kCursorColumn, 62)
                 .ram16(ram::kCursorRow, 31)
                 .ram16(ram::kCursorPlane, 0);
         }},
        {"Upload", 0x01BFD0, func_01BFD0, put_01BFD0, [] { return palette(0x1234); }},
        {"StepIdle", 0x01C006, func_01C006, put_01C006, [] { return palette(0x8000); }},
        {"StepUpload", 0x01C006, func_01C006, put_01C006, [] { return palette(100); }},
        {"StepEnd", 0x01C006, func_01C006, put_01C006, [] { return palette(0); }},
        {"StepRed", 0x01C006, func_01C006, put_01C006, [] { return palette(25); }},
        {"StepGreen", 0x01C006, func_01C006, put_01C006, [] { return palette(23); }},
        {"StepBlue", 0x01C006, func_01C006, put_01C006, [] { return palette(24); }},
        {"StepWait", 0x01C006, func_01C006, put_01C006, [] { return palette(30); }},
        {"RawBlockThroughMap", 0x01C830, func_01C830, put_01C830, raw_block_through_map},
        {"DmaSplit", 0x01C2D8, func_01C2D8, put_dma,
         [] {
             // The source crosses $0B0000 after 8 words, so the routine makes two transfers.
             return GuestCall()
                 .d(0, 0x20)
                 .d(1, 0x1000)
                 .a(0, 0x0AFFF0)
                 .ram16(ram::kDisplayFlags, 0x0102)
                 .sr(0x2000);
         }},
        {"DmaToTheBoundary", 0x01C2EC, func_01C2EC, put_dma,
         [] { return GuestCall().d(0, 8).d(1, 0xC010).a(0, 0x0AFFF0).sr(0x2504); }},
        {"DmaWorkRamSource", 0x01C2D8, func_01C2D8, put_dma, dma_work_ram},
        {"ResourceDrawer", 0x01C79C, func_01C79C, put_01C79C, resource_drawer},
        {"RectangleCopy", 0x01C3D2, func_01C3D2, put_01C3D2, rectangle_record},
        {"RectangleOfNoRows", 0x01C3D2, func_01C3D2, put_01C3D2,
         [] { return rectangle_record().ram16(0xFF800E, 0); }},
        {"PaletteBlack", 0x01BF9A, func_01BF9A, put_01BF9A,
         [] { return palette(0x0005).a(0, 0xABCDEF01); }},
        {"VramClear", 0x01C650, func_01C650, put_01C650,
         [] { return GuestCall().d(1, 0x55AA55AA); }},
        {"RingFlushThroughMap", 0x01C86E, func_01C86E, put_01C86E, ring_flush_through_map},
    };
}

// Names each test by its case, so a failure points to the routine and path.
INSTANTIATE_TEST_SUITE_P(Routines, FloorAgreement, ::testing::ValuesIn(floor_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_video
