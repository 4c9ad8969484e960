// Native routines against the interpreter floor running 68000 code of the
// same instruction forms, assembled into the synthetic image at the
// routine's address: registers, condition codes and memory must agree, and
// the cycles the routine charges must be the native table's cost of the
// instructions the floor runs on the same path.
#include <string>

#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/library/text_fixture.h"
#include "tests/support/asm68k.h"
#include "tests/support/text_forms.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;

using tvxq_test::Asm68k;
using tvxq_test::put_append_form;
using tvxq_test::put_number_text_form;

// Puts a routine that marks eight 6-byte slots from $EB3A free by writing $FFFFFFFF to the first
// long of each, then steps down through the six 8-byte records that end where the slots begin. The
// slot's remaining word and the record bytes 2, 5 and 7 are not written, so what they held before
// must survive in the native routine too.
void put_02553A(tvxq_test::SyntheticRom &rom) {
    // D0 runs from 5 to 0 while A0 moves down, so the highest record gets the largest number. Byte
    // 4 is D0, plus one from 3 upwards: the records hold 6, 5, 4, 2, 1, 0 from the top down, and 3
    // is skipped. A0 has to be loaded again before this loop because the first one left it past
    // the last slot.
    Asm68k(0x02553A, R"(
            LEA     $EB3A.w,A0
            MOVEQ   #7,D0
            MOVEQ   #-1,D1
    free:   MOVE.L  D1,(A0)
            ADDQ.W  #6,A0
            DBRA    D0,free
            MOVEQ   #5,D0
            LEA     $EB3A.w,A0
    record: SUBQ.W  #8,A0
            MOVE.B  D0,4(A0)
            CMPI.W  #3,D0
            BLT.S   low
            ADDQ.B  #1,4(A0)
    low:    MOVE.B  #$FF,3(A0)
            MOVE.B  #$FF,(A0)
            CLR.B   1(A0)
            CLR.B   6(A0)
            DBRA    D0,record
            RTS
    )")
        .put(rom);
}

// Writes a count of seconds as clock text backwards from $E342 and leaves A1 on a size word in
// front of it. For 600 the divisions by 10, 6, 10 and 6 give the digits 0, 0, 0 and 1, so the text
// reads "10:00"; 0 gives " 0:00" with its blank kept, and 32767 goes on to an hour digit,
// "9:06:07".
void put_01CD94(tvxq_test::SyntheticRom &rom) {
    // Each DIVU leaves the remainder in the high word: the first SWAP brings the digit down, the
    // second brings the quotient back, and EXT.L then drops the old digit. The first long popped
    // at "size" is the saved end of the text, not D0. For "10:00" that gives 5 + 2 = 7, so a zero
    // byte goes in front and the size becomes 8, which also keeps the size word on an even
    // address.
    Asm68k(0x01CD94, R"(
            LEA     $E342.w,A1
            MOVE.L  D0,-(SP)
            MOVE.L  A1,-(SP)
            EXT.L   D0
            DIVU    #10,D0
            SWAP    D0
            ADDI.W  #$30,D0
            MOVE.B  D0,-(A1)
            SWAP    D0
            EXT.L   D0
            DIVU    #6,D0
            SWAP    D0
            ADDI.W  #$30,D0
            MOVE.B  D0,-(A1)
            SWAP    D0
            MOVE.B  #':',-(A1)
            EXT.L   D0
            DIVU    #10,D0
            SWAP    D0
            ADDI.W  #$30,D0
            MOVE.B  D0,-(A1)
            SWAP    D0
            MOVE.B  #' ',-(A1)
            TST.W   D0
            BEQ.S   size
            EXT.L   D0
            DIVU    #6,D0
            SWAP    D0
            ADDI.W  #$30,D0
            MOVE.B  D0,(A1)                 ; over the blank
            SWAP    D0
            TST.W   D0
            BEQ.S   size
            MOVE.B  #':',-(A1)
            ADDI.W  #$30,D0
            MOVE.B  D0,-(A1)
    size:   MOVE.L  (SP)+,D0
            SUB.L   A1,D0
            ADDQ.L  #2,D0
            BTST    #0,D0
            BEQ.S   even
            CLR.B   -(A1)
            ADDQ.L  #1,D0
    even:   MOVE.W  D0,-(A1)
            MOVE.L  (SP)+,D0
            RTS
    )")
        .put(rom);
}

// Writes a signed word in a fixed number of positions, with the size word at $E2CC and the text
// after it. A minus sign uses up one position and stands before the blanks, so -5 in 3 is "- 5".
// The width must leave at least one digit position, and the value must fit in it, since each
// quotient is stored as a single digit.
void put_01CE5A(tvxq_test::SyntheticRom &rom) {
    // D2 starts at the power of ten of the leading position, 100 for three, and falls to 0 after
    // the units. D3 is the filler for zero quotients: a blank until the first significant digit
    // turns it into '0', which keeps the middle zero of 105. The test for D2 = 1 makes a plain 0
    // still print one digit.
    Asm68k(0x01CE5A, R"(
            MOVEM.L D0-D3,-(SP)
            LEA     $E2CE.w,A1
            TST.W   D0
            BPL.S   positions
            NEG.W   D0
            MOVE.B  #'-',(A1)+
            SUBQ.W  #1,D1
    positions:
            MOVEQ   #1,D2
            SUBQ.W  #1,D1
            BRA.S   power
    times10:
            MULU.W  #10,D2
    power:  DBRA    D1,times10
            MOVEQ   #' ',D3
    digit:  EXT.L   D0
            DIVU    D2,D0
            BNE.S   significant
            CMPI.W  #1,D2
            BEQ.S   significant
            MOVE.W  D3,D0
            BRA.S   store
    significant:
            MOVEQ   #'0',D3
            ADD.W   D3,D0
    store:  MOVE.B  D0,(A1)+
            SWAP    D0
            DIVU    #10,D2
            BNE.S   digit
            MOVE.W  A1,D0
            SUBI.W  #$E2CC,D0
            BTST    #0,D0
            BEQ.S   even
            CLR.B   (A1)+
            ADDQ.W  #1,D0
    even:   LEA     $E2CC.w,A1
            MOVE.W  D0,(A1)
            MOVEM.L (SP)+,D0-D3
            RTS
    )")
        .put(rom);
}

// The high word of D0 is junk that the routine must ignore and restore. The cast to uint16_t is
// needed because a negative value would otherwise sign-extend over it: -5 gives $AAAAFFFB. D2 and
// D3 carry marks because the routine uses both as work registers.
GuestCall fixed(int16_t value, uint16_t positions) {
    return GuestCall()
        .d(0, 0xAAAA0000u | static_cast<uint16_t>(value))
        .d(1, positions)
        .d(2, 0x2222)
        .d(3, 0x3333);
}

// The cell counter and its character step, with the bare RTS at $01B672
// and a width table: '@'..'Z' one cell for odd codes, the rest two; the 32
// bytes in front of the table (codes 1-31) alternate too.
void put_01CBAE(tvxq_test::SyntheticRom &rom) {
    // The character step only tests the sign of the table byte: $80 ends it after one cell, $01
    // lets it add a second.
    for (uint32_t c = 1; c < 128; ++c) rom.put8(0x0A8274 + c, c & 1 ? 0x80 : 0x01);
    Asm68k(0x01B672, "RTS").put(rom);
    Asm68k(0x01CBAE, R"(
            MOVEM.L D1-D2/A0-A1,-(SP)
            CLR.W   D0
            CLR.W   D1
            MOVE.W  (A1)+,D2
            SUBQ.W  #2,D2
            BRA.S   count
    byte:   MOVE.B  (A1)+,D1
            BEQ.S   count
            BPL.S   character
            ADDQ.W  #1,A1
            SUBQ.W  #1,D2
            CLR.W   D0
            BRA.S   count
            NOP                             ; not reached: the BSR stands at $01CBD2
            NOP
            NOP
            NOP
    character:
            BSR.W   $01CBE0
    count:  DBRA    D2,byte
            MOVEM.L (SP)+,D1-D2/A0-A1
            RTS
    )")
        .put(rom);
    // Adds one character to the running total in D0, so it does not clear D0 itself. A zero byte
    // adds nothing; 'a' to 'z' are folded to capitals before the lookup, so 'z' is looked up as
    // 'Z' ($5A, even) and takes two cells, while '{' lies past the range and keeps its own code.
    Asm68k(0x01CBE0, R"(
            EXT.W   D1
            BEQ.W   $01B672
            CMPI.W  #$61,D1
            BLT.S   count
            CMPI.W  #$7A,D1
            BGT.S   count
            SUBI.W  #$20,D1
    count:  ADDQ.W  #1,D0
            LEA     $0A8294,A0
            TST.B   -32(A0,D1.W)
            BMI.W   $01B672
            ADDQ.W  #1,D0
            RTS
    )")
        .put(rom);
}

// The high word of D0 must come back as $ABCD, since the counter clears and counts in the low word
// only, while D1 and A0 must be restored in full.
GuestCall cells(std::vector<uint8_t> text) {
    GuestCall c =
        GuestCall().a(1, 0xFF2000).d(0, 0xABCD9999).d(1, 0x11112222).a(0, 0x5000).sr(0x2013);
    // The size word counts itself, so an empty text has size 2; the counter subtracts those 2 and
    // its DBRA ends at once with zero cells.
    c.ram16(0xFF2000, static_cast<uint16_t>(text.size() + 2));
    for (size_t i = 0; i < text.size(); ++i) c.ram8(0xFF2002 + static_cast<uint32_t>(i), text[i]);
    return c;
}

// The request, for numbers below $50 (no music stop), with the bare RTS at
// $024AC8 and a sound_data_table whose entry n points at $0A0000 + 16n.
void put_024ACA(tvxq_test::SyntheticRom &rom) {
    // Numbers up to 88 ($58) have an entry; 89 returns before the table is read.
    for (uint32_t n = 0; n <= 88; ++n) {
        rom.put32(0x09C660 + 4 * n, 0x0A0000 + 16 * n);
        // The first data byte differs for each number, so a wrong table entry shows in byte 5 of
        // the slot. Request 12 gives $8A.
        rom.put8(0x0A0000 + 16 * n, static_cast<uint8_t>(0x7E + n));
    }
    Asm68k(0x024AC8, "RTS").put(rom);
    // The search keeps the first slot with the smallest signed long. Running slots hold positive
    // pointers, so a negative minimum means a free slot, and a minimum that is not negative
    // changes nothing. D2 is 7 minus the slot index: slot 2 gives 5, so the record at offset 40 is
    // reset in each of the eight 64-byte track rows.
    Asm68k(0x024ACA, R"(
            CMPI.W  #$58,D0
            BHI.S   $024AC8
            MOVEM.L D0-D3/A0-A2,-(SP)
            CMPI.W  #80,D0
            BLT.W   L024AE0                 ; over the stop
            BSR.W   $024B3A
    L024AE0:
            LEA     $EB3A.w,A1
            MOVEQ   #7,D3
    candidate:
            MOVE.L  (A1),D1
            MOVE.W  D3,D2
            MOVEA.W A1,A2
    next:   CMP.L   (A1),D1
            BGT.S   candidate
            ADDQ.W  #6,A1
            DBRA    D3,next
            TST.W   (A2)
            BPL.S   done
            ASL.W   #2,D0
            LEA     $09C660,A0
            MOVEA.L 0(A0,D0.W),A0
            MOVE.L  A0,(A2)
            CLR.W   4(A2)
            MOVE.B  (A0),5(A2)
            LEA     $E90A.w,A0
            ASL.W   #3,D2
            ADDA.W  D2,A0
            MOVEQ   #7,D0
    track:  CLR.W   (A0)
            CLR.B   2(A0)
            CLR.B   3(A0)
            MOVE.W  #$7F,4(A0)
            ADDA.W  #64,A0
            DBRA    D0,track
    done:   MOVEM.L (SP)+,D0-D3/A0-A2
            RTS
    )")
        .put(rom);
}

// Slots: running ones hold their data pointers, the listed ones the longs given.
GuestCall request(uint16_t n, std::initializer_list<std::pair<int, uint32_t>> slots, uint16_t sr) {
    GuestCall c = GuestCall().d(0, 0xABCD0000u | n).d(3, 0x33333333).a(2, 0x2222).sr(sr);
    // These pointers are positive longs, so each slot that is not listed counts as taken.
    for (int i = 0; i < 8; ++i)
        c.ram32(ram::kSoundRequestList + 6 * static_cast<uint32_t>(i), 0x0A0000 + 16u * i);
    for (const auto &s : slots)
        c.ram32(ram::kSoundRequestList + 6 * static_cast<uint32_t>(s.first), s.second);
    // Fills all eight rows of 64 bytes, so that a reset of the wrong record, or of bytes 6 and 7
    // that the routine leaves alone, shows in the comparison.
    for (uint32_t i = 0; i < 512; i += 2) c.ram16(ram::kSoundTrackTable + i, 0x5A5A);
    return c;
}

// Unlike in cells(), both vectors bring their own size word as the first two bytes, high byte
// first: {0, 4, 'X', 'Y'} is size 4 with two characters.
GuestCall append(std::vector<uint8_t> destination, std::vector<uint8_t> source) {
    GuestCall c = GuestCall().a(1, 0xFF2000).a(3, 0xFF3000).d(0, 0x77).sr(0x2011);
    for (size_t i = 0; i < destination.size(); ++i)
        c.ram8(0xFF3000 + static_cast<uint32_t>(i), destination[i]);
    for (size_t i = 0; i < source.size(); ++i)
        c.ram8(0xFF2000 + static_cast<uint32_t>(i), source[i]);
    return c;
}

TEST_F(GameText, NativeMatchesTheFloor) {
    struct Case {
        const char *name;
        uint32_t entry;
        RecompRoutine unit;
        void (*code)(tvxq_test::SyntheticRom &);
        // Used three times per case: for the native run, for the floor run and to set up the
        // inputs for the cycle count.
        GuestCall call;
    } cases[] = {
        {"slot reset", 0x02553A, func_02553A, put_02553A, GuestCall().d(0, 0x12345678).sr(0x2715)},
        {"minimal decimal 0", 0x01CE12, func_01CE12, put_number_text_form,
         GuestCall().d(0, 0xAAAA0000).sr(0x2010)},
        {"minimal decimal 42", 0x01CE12, func_01CE12, put_number_text_form, GuestCall().d(0, 42)},
        {"minimal decimal -42", 0x01CE12, func_01CE12, put_number_text_form,
         GuestCall().d(0, 0xFFD6)},
        {"minimal decimal 12345", 0x01CE12, func_01CE12, put_number_text_form,
         GuestCall().d(0, 12345)},
        {"minimal decimal -32767", 0x01CE12, func_01CE12, put_number_text_form,
         GuestCall().d(0, 0x8001).sr(0x201F)},
        {"append: odd joined text", 0x01CEDE, func_01CEDE, put_append_form,
         append({0, 4, 'X', 'Y'}, {0, 6, 'A', 'B', 'C', 0})},
        {"append: leading pad, zeros in the source", 0x01CEDE, func_01CEDE, put_append_form,
         append({0, 6, 0, '-', '4', '2'}, {0, 6, 'A', 0, 'B', 0})},
        {"append: empty destination", 0x01CEDE, func_01CEDE, put_append_form,
         append({0, 2}, {0, 4, 'O', 'K'})},
        {"append: empty source", 0x01CEDE, func_01CEDE, put_append_form,
         append({0, 4, '1', '2'}, {0, 2})},
        {"request: two free slots", 0x024ACA, func_024ACA, put_024ACA,
         request(12, {{2, 0xFFFFFFFF}, {5, 0xFFFFFFFF}}, 0x2000)},
        {"request: freed by the slot step", 0x024ACA, func_024ACA, put_024ACA,
         request(3, {{1, 0xFFFFFFFF}, {4, 0xFF0A0040}}, 0x201F)},
        {"request: no slot free", 0x024ACA, func_024ACA, put_024ACA, request(5, {}, 0x2000)},
        {"request: 89 ignored", 0x024ACA, func_024ACA, put_024ACA,
         request(89, {{0, 0xFFFFFFFF}}, 0x2004)},
        {"fixed 7 in 3", 0x01CE5A, func_01CE5A, put_01CE5A, fixed(7, 3)},
        {"fixed -5 in 3", 0x01CE5A, func_01CE5A, put_01CE5A, fixed(-5, 3)},
        {"fixed 105 in 3", 0x01CE5A, func_01CE5A, put_01CE5A, fixed(105, 3)},
        {"fixed 0 in 2", 0x01CE5A, func_01CE5A, put_01CE5A, fixed(0, 2)},
        {"fixed -12 in 4", 0x01CE5A, func_01CE5A, put_01CE5A, fixed(-12, 4)},
        {"fixed 30000 in 5", 0x01CE5A, func_01CE5A, put_01CE5A, fixed(30000, 5)},
        {"cells: letters, case folded", 0x01CBAE, func_01CBAE, put_01CBAE,
         cells({'A', 'B', 'a', 'z', '{'})},
        {"cells: padding and a command", 0x01CBAE, func_01CBAE, put_01CBAE,
         cells({'B', 0, 0xFE, 0x41, 'C', 0x05, 'D'})},
        {"cells: empty", 0x01CBAE, func_01CBAE, put_01CBAE, cells({})},
        {"cells of one character", 0x01CBE0, func_01CBE0, put_01CBAE,
         GuestCall().d(0, 0x70007).d(1, 0xFFFF0062).a(0, 3).sr(0x2000)},
        {"cells of a zero byte", 0x01CBE0, func_01CBE0, put_01CBAE,
         GuestCall().d(0, 7).d(1, 0x100).sr(0x2019)},
        {"clock 0", 0x01CD94, func_01CD94, put_01CD94, GuestCall().d(0, 0x55550000)},
        {"clock 600", 0x01CD94, func_01CD94, put_01CD94, GuestCall().d(0, 600)},
        {"clock 3599", 0x01CD94, func_01CD94, put_01CD94, GuestCall().d(0, 3599).sr(0x2010)},
        {"clock 32767", 0x01CD94, func_01CD94, put_01CD94, GuestCall().d(0, 32767)},
    };
    for (Case &c : cases) {
        // GoogleTest calls SetUp once per test, not per table row, so the loop calls it before
        // putting each case's code into the image.
        SetUp();
        c.code(rom);
        install();
        // The counter is read as a difference, and unsigned subtraction keeps that right even if
        // it wraps.
        const uint32_t cycles_before = g_audio_cycle_counter;
        const auto native = c.call.run(c.entry, c.unit);
        const uint32_t native_cycles = g_audio_cycle_counter - cycles_before;
        // Without this reset the floor would start from memory the native run had already changed.
        tvxq_test::guest_reset();
        install();  // the table has no row for the routine: the floor runs it
        const auto floor = c.call.run(c.entry, nullptr);
        EXPECT_TRUE(floor.returned_to_slot()) << c.name;
        const auto d = tvxq_test::guest_diff(native.after, floor.after, native.stack_options());
        EXPECT_TRUE(d.empty()) << c.name << ": native -> floor:\n" << d.text();
        tvxq_test::guest_reset();
        install();
        // The inputs are applied again because the branches, and with them the cost, depend on the
        // registers and memory at entry.
        c.call.apply();
        uint64_t path_cycles = 0;
        // A path that cannot be costed ends the whole test here, while the EXPECT checks let the
        // remaining cases run.
        ASSERT_TRUE(tvxq_test::native_cost_of_floor_path(c.entry, &path_cycles)) << c.name;
        EXPECT_EQ(native_cycles, path_cycles) << c.name << ": charged vs the floor's path";
    }
}

}  // namespace
}  // namespace game_text_test
