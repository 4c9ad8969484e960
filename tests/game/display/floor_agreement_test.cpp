// The sprite-list, frame-writer and projection routines against the
// interpreter floor running the same 68000 code, assembled here at the
// routines' addresses: registers, condition codes, work RAM, the VDP
// memories and the bus accesses must agree, and the cycles a routine charges
// must be what the native timing table gives for the path the floor takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/display/display_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_display {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;

// Starts a sprite list: D6 is the one-based link number of the next entry, A6 its address and A5
// the next free place in the upload list. The .W addresses sign-extend, so A6 becomes $FFFFE3DC.
// MOVEQ clears N, Z, V and C but leaves X alone.
void put_021784(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x021784, R"(
            MOVEQ   #1,D6
            LEA     $BD34.w,A5
            LEA     $E3DC.w,A6
            RTS
    )")
        .put(rom);
}

// Closes the sprite list from D6, the next link number, so D6 - 1 entries are in use. With none,
// one entry is cleared and counted, because a count of zero would put the link clear before the
// table; counts above 80 are cut to 80. Entry n ends at 8n, so -5 from there is its link byte, and
// a zero link ends the chain. Halving 8n gives the length in words.
void put_021750(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x021750, R"(
            MOVEQ   #0,D0
            MOVE.W  D6,D0
            SUBQ.W  #1,D0
            BGT.S   some
            CLR.L   (A6)+
            CLR.L   (A6)+
            MOVEQ   #1,D0
    some:   CMPI.W  #80,D0
            BLE.S   count
            MOVEQ   #80,D0
    count:  LEA     $E3DC.w,A6
            LSL.W   #3,D0
            CLR.B   -5(A6,D0.W)
            LSR.W   #1,D0
            MOVE.W  D0,$E6AC.w
            MOVE.W  A5,$C374.w
            BSET    #1,$DC5C.w
            RTS
    )")
        .put(rom);
}

// Queues two 8-byte upload records (source, 32 words, destination) for the tens and units of D0.
// ANDI drops the upper word, which DIVU would take as part of the dividend. DIVU leaves the
// remainder in the high word, and LSL.W shifts only the low one, so the remainder is intact for
// SWAP. A value of 100 or more would index past digit 9.
void put_021958(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x021958, R"(
            ANDI.L  #$FFFF,D0
            DIVU    #10,D0
            LSL.W   #6,D0
            LEA     0(A1,D0.W),A2
            MOVE.L  A2,(A5)+
            MOVE.W  #32,(A5)+
            MOVE.W  D1,(A5)+
            ADDI.W  #64,D1
            SWAP    D0
            LSL.W   #6,D0
            LEA     0(A1,D0.W),A2
            MOVE.L  A2,(A5)+
            MOVE.W  #32,(A5)+
            MOVE.W  D1,(A5)+
            ADDI.W  #64,D1
            RTS
    )")
        .put(rom);
}

// Both frame writers; twin: the x rule of $023218.
void put_frame_writer(tvxq_test::SyntheticRom &rom, uint32_t origin, bool twin) {
    // Both rules leave A6 at the next entry. The twin builds x in D2, which the next piece
    // reloads, and tests only the low nine bits, so $0200 counts as zero too. A6 has already moved
    // on, hence the -2 when the stored word is replaced by 1.
    const char *x_rule = twin ? R"(
            MOVE.W  (A0),D2
            ADD.W   D0,D2
            MOVE.W  D2,(A6)+
            ANDI.W  #$1FF,D2
            BNE.S   x
            MOVE.W  #1,-2(A6)
    x:
    )"
                              : R"(
            MOVE.W  (A0),(A6)
            ADD.W   D0,(A6)+
    )";
    // Frame numbers count from 1: offset n - 1 starts the frame and offset n ends it, so 8 and 32
    // give 24 / 8 = 3 pieces. Equal offsets leave early, since DBRA would otherwise start from
    // $FFFF. D5 keeps the frame word, whose top five bits are XORed into the piece's before tile
    // and base are added. D6 and A6 are not restored because they carry the list on. At D6 = 81
    // the loop stops, even in the middle of a frame.
    Asm68k(origin, std::string(R"(
            CMPI.W  #80,D6
            BGT.S   ret
            MOVEM.L D0-D5/A0,-(SP)
            ADDA.L  4(A0),A0
            MOVE.W  D2,D5
            ANDI.W  #$7FF,D2
            ADD.W   D2,D2
            MOVE.W  0(A0,D2.W),D3
            MOVE.W  -2(A0,D2.W),D2
            SUB.W   D2,D3
            LSR.W   #3,D3
            BEQ.S   done
            ADDA.W  D2,A0
            SUBQ.W  #1,D3
    piece:  MOVE.W  2(A0),(A6)
            ADD.W   D1,(A6)+
            MOVE.B  7(A0),(A6)+
            MOVE.B  D6,(A6)+
            MOVE.W  6(A0),D2
            EOR.W   D5,D2
            ANDI.W  #$F800,D2
            ADD.W   4(A0),D2
            ADD.W   D4,D2
            MOVE.W  D2,(A6)+
    )") + x_rule + R"(
            ADDQ.W  #1,D6
            CMPI.W  #81,D6
            BEQ.S   done
            ADDQ.L  #8,A0
            DBRA    D3,piece
    done:   MOVEM.L (SP)+,D0-D5/A0
    ret:    RTS
    )")
        .put(rom);
}

// A frame record in work RAM: frames 1 (three pieces), 2 (none), 3 (one).
void frame_record(GuestCall &c) {
    constexpr uint32_t r = 0xFF8000, t = r + 8;
    // The writer adds the long at 4(A0); this sets only its low word, so the high word has to be
    // zero already.
    c.ram16(r + 6, 8);
    const uint16_t offsets[4] = {8, 32, 32, 40};
    for (int i = 0; i < 4; ++i) c.ram16(t + 2 * i, offsets[i]);
    // Each row is x, y, tile, then attributes and size in one word. With frame word $6801 and base
    // $0FF0 the first piece's tile word becomes $6000 + $0010 + $0FF0 = $7000.
    const uint16_t pieces[4][4] = {{16, 0xFFF8, 0x0010, 0x0805},
                                   {0xFFF0, 0, 0x07F8, 0x000A},
                                   {0, 16, 0x07F0, 0x6000},
                                   {0xFFF0, 0, 0x0001, 0x0000}};
    // The four offset words take eight bytes, so the pieces begin at t + 8, which is also the
    // first offset.
    for (uint32_t p = 0; p < 4; ++p)
        for (uint32_t w = 0; w < 4; ++w) c.ram16(t + 8 + 8 * p + 2 * w, pieces[p][w]);
    c.a(0, r);
}

// Projects a point, D0 across and D1 along, to sprite coordinates, or returns D1 = 20000 when it
// is out of view. The depth is held to -32..520 before it indexes the table, which extends to both
// sides of its base address. A negative table value still moves the row and column; it is raised
// to zero only for the step returned in D2.
void put_022172(tvxq_test::SyntheticRom &rom) {
    // With $C37C at 24, $C376 at -16 and no reversal, point (-100, 120) has depth 136 and, from
    // the test table, value 56. The row is 352 - 56 = 296, the column -100 + (396 * 56 >> 10) - 24
    // + 288 = 185, and the step 56 >> 5 = 1.
    Asm68k(0x022172, R"(
            BTST    #3,$DC66.w
            BEQ.S   view
            NEG.W   D0
            NEG.W   D1
    view:   MOVEM.L D3/A0,-(SP)
            SUB.W   $C376.w,D1
            CMPI.W  #520,D1
            BGT.S   off
            CMPI.W  #$FFE0,D1
            BLT.S   off
            LEA     $156D56,A0
            ADD.W   D1,D1
            MOVE.W  0(A0,D1.W),D2
            MOVE.W  #352,D1
            SUB.W   D2,D1
            MOVE.W  $B072.w,D3
            LSL.W   #3,D3
            ADDI.W  #112,D3
            CMP.W   D3,D1
            BLT.S   off
            MOVE.W  $C37C.w,D3
            ADD.W   D3,D3
            ADD.W   D3,D3
            SUB.W   D0,D3
            SUB.W   D0,D3
            SUB.W   D0,D3
            MULS    D2,D3
            ASR.L   #8,D3
            ASR.W   #2,D3
            ADD.W   D3,D0
            SUB.W   $C37C.w,D0
            ADDI.W  #288,D0
            CMPI.W  #112,D0
            BLT.S   off
            CMPI.W  #464,D0
            BGT.S   off
            TST.W   D2
            BPL.S   positive
            MOVEQ   #0,D2
    positive:
            LSR.W   #5,D2
            CMPI.W  #7,D2
            BLS.S   step
            MOVEQ   #7,D2
    step:   BRA.S   done
    off:    MOVE.W  #20000,D1
    done:   MOVEM.L (SP)+,D3/A0
            RTS
    )")
        .put(rom);
}

// Adds a height D2 to the ground projection. Zero height jumps to $022172, whose RTS returns
// straight to the caller; only the low word is tested. The height goes on the stack because the
// projection overwrites D2, and the refused path must drop that word before D3 is popped.
void put_02220E(tvxq_test::SyntheticRom &rom) {
    put_022172(rom);
    // The rise is (3 * row - 32) * height / 512. Height 12 at row 322 gives 934 * 12 = 11208,
    // shifted down to 21, so the row becomes 301. The raised row must be greater than the overlay
    // limit, while the ground projection also accepts a row equal to it.
    Asm68k(0x02220E, R"(
            TST.W   D2
            BEQ.W   $022172                 ; the ground projection
            MOVE.L  D3,-(SP)
            TST.W   D2
            BPL.S   up
            MOVE.W  #20000,D1
            BRA.S   out
    up:     MOVE.W  D2,-(SP)
            BSR.W   $022172
            CMPI.W  #20000,D1
            BNE.S   lift
            ADDQ.L  #2,SP
            BRA.S   out
    lift:   MOVE.W  D1,D3
            ADD.W   D3,D3
            ADD.W   D1,D3
            SUBI.W  #32,D3
            MULS    (SP)+,D3
            ASR.L   #8,D3
            ASR.W   #1,D3
            SUB.W   D3,D1
            MOVE.W  $B072.w,D3
            LSL.W   #3,D3
            ADDI.W  #112,D3
            CMP.W   D3,D1
            BGT.S   out
            MOVE.W  #20000,D1
    out:    MOVE.L  (SP)+,D3
            RTS
    )")
        .put(rom);
}

// Stores the old D4 at offset 22 before adding D0 to it, so successive calls hand out consecutive
// ranges: a block of 5 from $01F0 leaves D4 at $01F5. A3 moves on to the next 24-byte record.
void put_022B9A(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x022B9A, R"(
            MOVE.B  #$FF,8(A3)
            CLR.W   4(A3)
            MOVE.W  D4,22(A3)
            ADD.W   D0,D4
            MOVE.W  D0,20(A3)
            LEA     24(A3),A3
            RTS
    )")
        .put(rom);
}

// Bubble sort of 24 objects by a signed word key, copied first from records 128 bytes apart into a
// dense array. The order list holds byte offsets into that array (0, 2 up to 46), not object
// numbers. Passes repeat until one makes no swap; BLE leaves equal keys alone, without which the
// loop would never end on them.
void put_022E2A(tvxq_test::SyntheticRom &rom) {
    // Ranks are rewritten only on a swap, so they must agree with the order list on entry.
    // Swapping offsets 10 and 12 at position 4 stores rank 5 for 10 and rank 4 for 12.
    Asm68k(0x022E2A, R"(
            MOVEM.L D0-D7/A0-A6,-(SP)
            LEA     $B0A2.w,A0
            LEA     $BC8C.w,A1
            MOVEQ   #23,D0
    copy:   MOVE.W  (A0),(A1)+
            LEA     128(A0),A0
            DBRA    D0,copy
            LEA     $BC8C.w,A2
            LEA     $BCBC.w,A3
    pass:   CLR.W   D4
            LEA     $BCEC.w,A0
            MOVEQ   #0,D0
            MOVEQ   #0,D1
            MOVEQ   #0,D2
    pair:   MOVE.B  (A0),D0
            MOVE.B  1(A0),D1
            MOVE.W  0(A2,D0.W),D3
            CMP.W   0(A2,D1.W),D3
            BLE.S   next
            MOVE.B  D1,(A0)
            MOVE.B  D0,1(A0)
            MOVE.W  D2,D5
            ADDQ.W  #1,D5
            MOVE.W  D5,0(A3,D0.W)
            MOVE.W  D2,0(A3,D1.W)
            ST      D4
    next:   ADDQ.L  #1,A0
            ADDQ.W  #1,D2
            CMPI.W  #23,D2
            BNE.S   pair
            TST.W   D4
            BNE.S   pass
            MOVEM.L (SP)+,D0-D7/A0-A6
            RTS
    )")
        .put(rom);
}

// Fills the scroll table from its end downwards, two equal words per sloping line. It returns
// early while bit 6 of $DC5C is set, or when the scroll is unchanged and the mark is zero.
// Finishing sets bit 6, so another call does nothing until that bit is cleared elsewhere.
void put_0230C6(tvxq_test::SyntheticRom &rom) {
    Asm68k(0x024AC8, "RTS").put(rom);  // the bare return the early exits continue in
    // D2 holds the scroll as 16.16 fixed point, starting at -(scroll + 352); SWAP exposes the
    // whole part for storing. D3 is the fraction by which it changes per line, |scroll| / 256 for
    // magnitudes below 256: 64 gives $4000, a quarter pixel.
    Asm68k(0x0230C6, R"(
            BTST    #6,$DC5C.w
            BNE.W   $024AC8
            MOVE.W  $C37C.w,D1
            CMP.W   $C37E.w,D1
            BNE.S   fill
            TST.W   $C380.w
            BEQ.W   $024AC8
    fill:   MOVE.W  D1,$C37E.w
            MOVE.W  $C380.w,D0
            CMPI.W  #224,D0
            BLS.S   mark
            MOVE.W  #224,D0
    mark:   MOVE.W  #223,D5
            SUB.W   D0,D5
            MOVE.W  $B072.w,D4
            BEQ.S   rows
            LSL.W   #3,D4
            MOVE.W  #223,D3
            SUB.W   D4,D3
            CMP.W   D3,D5
            BLT.S   rows
            MOVE.W  D3,D5
    rows:   LEA     $D904.w,A0
            MOVE.W  D1,D2
            ADDI.W  #352,D2
            NEG.W   D2
            SWAP    D2
            CLR.W   D2
            MOVEQ   #0,D3
            MOVE.W  D1,D3
            LSL.W   #8,D3
            TST.W   D1
            BPL.S   up
            NEG.W   D3
    up:     TST.W   D5
            BMI.S   fixed
    line:   SWAP    D2
            MOVE.W  D2,-(A0)
            MOVE.W  D2,-(A0)
            SWAP    D2
            TST.W   D1
            BMI.S   down
            ADD.L   D3,D2
            BRA.S   next
    down:   SUB.L   D3,D2
    next:   DBRA    D5,line
    fixed:  MOVE.W  D0,D5
            SUBI.W  #81,D5
            BMI.S   rest
    behind: MOVE.L  #$FEA000A0,-(A0)
            DBRA    D5,behind
    rest:   ADDI.W  #80,D5
            SUB.W   D4,D5
            BMI.S   done
    backdrop:
            MOVE.L  #$00A000A0,-(A0)
            DBRA    D5,backdrop
    done:   BSET    #6,$DC5C.w
            BSET    #0,$DC5C.w
            RTS
    )")
        .put(rom);
}

GuestCall objects_out_of_order() {
    GuestCall c;
    uint32_t seed = 7;
    for (uint32_t i = 0; i < 24; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Keys run from -450 to 449; the unsigned subtraction wraps and the cast keeps the two's
        // complement word. The first is 52332 % 900 - 450 = -318, stored as $FEC2.
        c.ram16(ram::kFieldObjects + 128 * i + 36, static_cast<uint16_t>((seed >> 16) % 900 - 450));
        // Object i is listed at position i by its offset 2i, so the two lists agree as the sort
        // requires.
        c.ram8(ram::kObjectOrderList + i, static_cast<uint8_t>(2 * i))
            .ram16(ram::kObjectRankList + 2 * i, static_cast<uint16_t>(i));
    }
    return c;
}

// The fill position $8000 differs from each scroll passed here, so the unchanged-scroll exit is
// not taken unless a case overrides it. Mark 100 without overlay gives 124 sloping lines, then 20
// and 80 fixed ones, 224 in all. Mark 50 with three overlay rows gives 174 + 26 = 200, leaving the
// last 24 lines unwritten.
GuestCall scroll(int16_t across, uint16_t mark, uint16_t rows, uint8_t flags = 0) {
    return GuestCall()
        .ram16(ram::kAcrossScroll, static_cast<uint16_t>(across))
        .ram16(ram::kScrollFillPosition, 0x8000)
        .ram16(ram::kStripeMarkRow, mark)
        .ram16(ram::kOverlayRows, rows)
        .ram8(ram::kDisplayFlags, flags);
}

// One overlay row puts the projection's lowest accepted row at 112 + 8 = 120.
GuestCall perspective() {
    GuestCall c;
    return c.ram16(ram::kAlongScroll, 0xFFF0)
        .ram16(ram::kAcrossScroll, 24)
        .ram16(ram::kOverlayRows, 1);
}

void put_0231B8(tvxq_test::SyntheticRom &rom) { put_frame_writer(rom, 0x0231B8, false); }
void put_023218(tvxq_test::SyntheticRom &rom) { put_frame_writer(rom, 0x023218, true); }
// Covers exactly the depths the projection lets through. Values run from -17 at depth -32 to 224
// at 520, so both the negative clamp and step 7 can be reached; negative depths are stored below
// the base address.
void put_perspective_table(tvxq_test::SyntheticRom &rom) {
    for (int d = -32; d <= 520; ++d)
        rom.put16(0x156D56 + static_cast<uint32_t>(2 * d), static_cast<uint16_t>(d * 7 / 16 - 3));
}
void put_projection(tvxq_test::SyntheticRom &rom) {
    put_perspective_table(rom);
    put_022172(rom);
}
void put_lift(tvxq_test::SyntheticRom &rom) {
    put_perspective_table(rom);
    put_02220E(rom);
}

// A6 is the slot that belongs to link number d6, so 1 means the table's start. The $AAAA half of
// D0 shows whether a routine disturbs more than the word it works with.
GuestCall writer(uint16_t d6, uint16_t frame, uint16_t x = 0x0100) {
    GuestCall c = GuestCall()
                      .d(0, 0xAAAA0000u | x)
                      .d(1, 0x00C8)
                      .d(2, frame)
                      .d(4, 0x0FF0)
                      .d(6, d6)
                      .a(6, ram::kSpriteTable + 8u * (d6 - 1u))
                      .sr(0x2700);
    frame_record(c);
    return c;
}

std::vector<FloorCase> floor_cases() {
    // The first case enters with all five condition codes set, so that cleared and preserved flags
    // can be told apart.
    return {
        {"Begin", 0x021784, func_021784, put_021784,
         [] { return GuestCall().d(6, 0xFFFF).sr(0x271F); }},
        {"EndEmpty", 0x021750, func_021750, put_021750,
         [] {
             // No entries: the count is forced to 1 and the length to 4 words.
             return GuestCall()
                 .d(6, 1)
                 .a(6, ram::kSpriteTable)
                 .a(5, ram::kUploadList)
                 .d(0, 0x12345678);
         }},
        {"EndThree", 0x021750, func_021750, put_021750,
         [] {
             // Three entries make 3 * 8 / 2 = 12 words.
             return GuestCall()
                 .d(6, 4)
                 .a(6, ram::kSpriteTable + 24)
                 .a(5, ram::kUploadList + 40)
                 .ram8(ram::kSpriteTable + 23, 3);
         }},
        {"EndClamped", 0x021750, func_021750, put_021750,
         [] {
             // 87 entries are cut to 80, so the link byte of entry 80, set here, is the one
             // cleared, and the length is 320 words.
             return GuestCall()
                 .d(6, 88)
                 .a(6, ram::kSpriteTable + 8 * 87)
                 .a(5, ram::kUploadList)
                 .ram8(ram::kSpriteTable + 8 * 79 + 3, 80);
         }},
        {"EndOfZero", 0x021750, func_021750, put_021750,
         [] { return GuestCall().d(6, 0).a(6, ram::kSpriteTable).a(5, ram::kUploadList); }},
        {"DigitsOf42", 0x021958, func_021958, put_021958,
         [] {
             // The upper half of D0 must not affect the division. The sources are $0A0100 for 4
             // and $0A0080 for 2, the destinations $A000 and $A040.
             return GuestCall().d(0, 0xFFFF002A).d(1, 0xA000).a(1, 0x0A0000).a(5, ram::kUploadList);
         }},
        {"DigitsOf7", 0x021958, func_021958, put_021958,
         [] {
             // A leading zero is still queued, as digit 0. The destination wraps from $FFC0 to 0
             // for the second record.
             return GuestCall().d(0, 7).d(1, 0xFFC0).a(1, 0xFF8000).a(5, ram::kUploadList + 16);
         }},
        {"FrameOfThree", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(10, 1); }},
        {"FrameFlipped", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(1, 0x6801); }},
        {"FrameAtTheLimit", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(80, 1); }},
        {"FrameTableFull", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(81, 1); }},
        {"FrameWithoutPieces", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(3, 2); }},
        {"TwinZeroX", 0x023218, func_023218, put_023218, [] { return writer(5, 3, 0x0010); }},
        {"TwinOtherX", 0x023218, func_023218, put_023218, [] { return writer(5, 1, 0x0123); }},
        {"BlockOfFive", 0x022B9A, func_022B9A, put_022B9A,
         [] {
             // A3 carries $FF in its top byte, beyond the 24-bit bus, and must keep it when it is
             // advanced.
             return GuestCall()
                 .a(3, (0xFF000000u | ram::kPeriodIndicator))
                 .d(0, 5)
                 .d(4, 0x01F0)
                 .ram16(ram::kDisplayRecords + 4 * 24 + 4, 0x1234);
         }},
        {"SortShuffled", 0x022E2A, func_022E2A, put_022E2A, objects_out_of_order},
        {"SortSorted", 0x022E2A, func_022E2A, put_022E2A, [] { return GuestCall(); }},
        {"ScrollRight", 0x0230C6, func_0230C6, put_0230C6, [] { return scroll(64, 0, 0); }},
        {"ScrollLeftWithBands", 0x0230C6, func_0230C6, put_0230C6,
         [] { return scroll(-64, 100, 0); }},
        {"ScrollUnderOverlay", 0x0230C6, func_0230C6, put_0230C6, [] { return scroll(5, 50, 3); }},
        {"ScrollMarkPastTheBottom", 0x0230C6, func_0230C6, put_0230C6,
         [] { return scroll(0, 300, 0); }},
        {"ScrollTableNotSent", 0x0230C6, func_0230C6, put_0230C6,
         [] { return scroll(9, 0, 0, 0x40); }},
        {"ScrollUnchanged", 0x0230C6, func_0230C6, put_0230C6,
         [] { return scroll(0, 0, 0).ram16(ram::kScrollFillPosition, 0); }},
        {"ProjectInView", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 0xFF9C).d(1, 120).d(3, 0x33).a(0, 0xA0); }},
        {"ProjectReversed", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 40).d(1, 0xFF00).ram8(ram::kViewFlags, 0x08); }},
        {"ProjectTooFar", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 0).d(1, 600); }},
        {"ProjectOffTheSide", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 0x0400).d(1, 30); }},
        {"ProjectNegativeDepth", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 3).d(1, 0xFFE0).ram16(ram::kOverlayRows, 0); }},
        {"LiftInView", 0x02220E, func_02220E, put_lift,
         [] { return perspective().d(0, 20).d(1, 60).d(2, 12).d(3, 0x1234); }},
        {"LiftOverTheTop", 0x02220E, func_02220E, put_lift,
         [] { return perspective().d(0, 20).d(1, 300).d(2, 200); }},
        {"LiftBelowTheGround", 0x02220E, func_02220E, put_lift,
         [] { return perspective().d(0, 20).d(1, 60).d(2, 0xFFFF); }},
        {"LiftOfNothing", 0x02220E, func_02220E, put_lift,
         [] { return perspective().d(0, 20).d(1, 60).d(2, 0x10000); }},
        {"LiftOutOfView", 0x02220E, func_02220E, put_lift,
         [] { return perspective().d(0, 20).d(1, 900).d(2, 5); }},
    };
}

class FloorAgreement : public DisplayTest, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(FloorAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    // Starts again from a blank cartridge, so it holds just the code and tables of this case.
    rom_ = tvxq_test::SyntheticRom();
    c.code(rom_);
    // The same set-up serves as both callbacks, and it captures the fixture, so the case's code
    // must be in rom_ before the comparison begins.
    auto install = [this] { install_rom(); };
    tvxq_test::expect_native_matches_floor(c, {install, install});
}

INSTANTIATE_TEST_SUITE_P(Routines, FloorAgreement, ::testing::ValuesIn(floor_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display
