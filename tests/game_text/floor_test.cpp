// Native routines against the interpreter floor running 68000 code of the
// same instruction forms, assembled into the synthetic image at the
// routine's address: registers, condition codes and memory must agree, and
// the cycles the routine charges must be the native table's cost of the
// instructions the floor runs on the same path.
#include <string>

#include "game/routines.h"
#include "tests/game_text/text_fixture.h"
#include "tests/support/asm68k.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;

using Asm = tvxq_test::Asm68k;

void put_02553A(tvxq_test::SyntheticRom &rom) {
    Asm(0x02553A)
        .w({0x41F8, 0xEB3A})  // LEA $EB3A.w,A0
        .w({0x7007, 0x72FF})  // MOVEQ #7,D0; MOVEQ #-1,D1
        .label("free")
        .w({0x2081, 0x5C48})  // MOVE.L D1,(A0); ADDQ.W #6,A0
        .dbra(0, "free")
        .w({0x7005})          // MOVEQ #5,D0
        .w({0x41F8, 0xEB3A})  // LEA $EB3A.w,A0
        .label("record")
        .w({0x5148})           // SUBQ.W #8,A0
        .w({0x1140, 0x0004})   // MOVE.B D0,4(A0)
        .w({0x0C40, 0x0003})   // CMPI.W #3,D0
        .b_short(0x6D, "low")  // BLT.S
        .w({0x5228, 0x0004})   // ADDQ.B #1,4(A0)
        .label("low")
        .w({0x117C, 0x00FF, 0x0003})  // MOVE.B #$FF,3(A0)
        .w({0x10BC, 0x00FF})          // MOVE.B #$FF,(A0)
        .w({0x4228, 0x0001})          // CLR.B 1(A0)
        .w({0x4228, 0x0006})          // CLR.B 6(A0)
        .dbra(0, "record")
        .w({0x4E75})
        .put(rom);
}

void put_01CE12(tvxq_test::SyntheticRom &rom) {
    Asm(0x01CE12)
        .w({0x43F8, 0xE2D4})      // LEA $E2D4.w,A1
        .w({0x2F00, 0x4A40})      // MOVE.L D0,-(SP); TST.W D0
        .b_short(0x6A, "digits")  // BPL.S
        .w({0x4440})              // NEG.W D0
        .label("digits")
        .w({0x48C0, 0x80FC, 0x000A})  // EXT.L D0; DIVU #10,D0
        .w({0x4840, 0x0640, 0x0030})  // SWAP D0; ADDI.W #$30,D0
        .w({0x1300, 0x4840, 0x4A40})  // MOVE.B D0,-(A1); SWAP D0; TST.W D0
        .b_short(0x66, "digits")      // BNE.S
        .w({0x4A6F, 0x0002})          // TST.W 2(SP)
        .b_short(0x6A, "length")      // BPL.S
        .w({0x133C, 0x002D})          // MOVE.B #$2D,-(A1)
        .label("length")
        .w({0x303C, 0xE2D6, 0x9049})  // MOVE.W #$E2D6,D0; SUB.W A1,D0
        .w({0x0800, 0x0000})          // BTST #0,D0
        .b_short(0x67, "even")        // BEQ.S
        .w({0x4221, 0x5240})          // CLR.B -(A1); ADDQ.W #1,D0
        .label("even")
        .w({0x3300, 0x201F, 0x4E75})  // MOVE.W D0,-(A1); MOVE.L (SP)+,D0; RTS
        .put(rom);
}

void put_01CEDE(tvxq_test::SyntheticRom &rom) {
    Asm(0x01CEDE)
        .w({0x48E7, 0x8080})      // MOVEM.L D0/A0,-(SP)
        .w({0x41EB, 0x0002})      // LEA 2(A3),A0
        .w({0x3013, 0x5740})      // MOVE.W (A3),D0; SUBQ.W #3,D0
        .b_short(0x65, "source")  // BCS.S
        .label("scan")
        .w({0x5288, 0x4A10})  // ADDQ.L #1,A0; TST.B (A0)
        .dbcc(7, 0, "scan")   // DBEQ D0
        .label("source")
        .w({0x3019, 0x5740})    // MOVE.W (A1)+,D0; SUBQ.W #3,D0
        .b_short(0x65, "done")  // BCS.S
        .label("copy")
        .w({0x1099})            // MOVE.B (A1)+,(A0)
        .b_short(0x67, "zero")  // BEQ.S
        .w({0x5288})            // ADDQ.L #1,A0
        .label("zero")
        .dbra(0, "copy")
        .w({0x2008, 0x0800, 0x0000})  // MOVE.L A0,D0; BTST #0,D0
        .b_short(0x67, "even")        // BEQ.S
        .w({0x4218})                  // CLR.B (A0)+
        .label("even")
        .w({0x2008, 0x908B, 0x3680})  // MOVE.L A0,D0; SUB.L A3,D0; MOVE.W D0,(A3)
        .label("done")
        .w({0x4CDF, 0x0101, 0x4E75})  // MOVEM.L (SP)+,D0/A0; RTS
        .put(rom);
}

// One clock digit: EXT.L D0; DIVU #divisor,D0; SWAP D0; ADDI.W #$30,D0;
// MOVE.B D0,-(A1) (or (A1)); SWAP D0.
Asm &clock_digit(Asm &a, uint16_t divisor, uint16_t store = 0x1300) {
    return a.w({0x48C0, 0x80FC, divisor, 0x4840, 0x0640, 0x0030, store, 0x4840});
}

void put_01CD94(tvxq_test::SyntheticRom &rom) {
    Asm a(0x01CD94);
    a.w({0x43F8, 0xE342, 0x2F00, 0x2F09});  // LEA $E342.w,A1; MOVE.L D0,-(SP); MOVE.L A1,-(SP)
    clock_digit(a, 10);
    clock_digit(a, 6);
    a.w({0x133C, 0x003A});  // MOVE.B #':',-(A1)
    clock_digit(a, 10);
    a.w({0x133C, 0x0020, 0x4A40});  // MOVE.B #' ',-(A1); TST.W D0
    a.b_short(0x67, "size");
    clock_digit(a, 6, 0x1280);  // over the blank
    a.w({0x4A40}).b_short(0x67, "size");
    a.w({0x133C, 0x003A, 0x0640, 0x0030, 0x1300});  // ':'; ADDI.W #$30,D0; MOVE.B D0,-(A1)
    a.label("size")
        .w({0x201F, 0x9089, 0x5480})  // MOVE.L (SP)+,D0; SUB.L A1,D0; ADDQ.L #2,D0
        .w({0x0800, 0x0000})          // BTST #0,D0
        .b_short(0x67, "even")
        .w({0x4221, 0x5280})  // CLR.B -(A1); ADDQ.L #1,D0
        .label("even")
        .w({0x3300, 0x201F, 0x4E75})  // MOVE.W D0,-(A1); MOVE.L (SP)+,D0; RTS
        .put(rom);
}

void put_01CE5A(tvxq_test::SyntheticRom &rom) {
    Asm(0x01CE5A)
        .w({0x48E7, 0xF000})          // MOVEM.L D0-D3,-(SP)
        .w({0x43F8, 0xE2CE, 0x4A40})  // LEA $E2CE.w,A1; TST.W D0
        .b_short(0x6A, "positions")   // BPL.S
        .w({0x4440, 0x12FC, 0x002D})  // NEG.W D0; MOVE.B #'-',(A1)+
        .w({0x5341})                  // SUBQ.W #1,D1
        .label("positions")
        .w({0x7401, 0x5341})     // MOVEQ #1,D2; SUBQ.W #1,D1
        .b_short(0x60, "power")  // BRA.S
        .label("times10")
        .w({0xC4FC, 0x000A})  // MULU.W #10,D2
        .label("power")
        .dbra(1, "times10")
        .w({0x7620})  // MOVEQ #' ',D3
        .label("digit")
        .w({0x48C0, 0x80C2})           // EXT.L D0; DIVU D2,D0
        .b_short(0x66, "significant")  // BNE.S
        .w({0x0C42, 0x0001})           // CMPI.W #1,D2
        .b_short(0x67, "significant")  // BEQ.S
        .w({0x3003})                   // MOVE.W D3,D0
        .b_short(0x60, "store")
        .label("significant")
        .w({0x7630, 0xD043})  // MOVEQ #'0',D3; ADD.W D3,D0
        .label("store")
        .w({0x12C0, 0x4840})          // MOVE.B D0,(A1)+; SWAP D0
        .w({0x84FC, 0x000A})          // DIVU #10,D2
        .b_short(0x66, "digit")       // BNE.S
        .w({0x3009, 0x0440, 0xE2CC})  // MOVE.W A1,D0; SUBI.W #$E2CC,D0
        .w({0x0800, 0x0000})          // BTST #0,D0
        .b_short(0x67, "even")
        .w({0x4219, 0x5240})  // CLR.B (A1)+; ADDQ.W #1,D0
        .label("even")
        .w({0x43F8, 0xE2CC, 0x3280})  // LEA $E2CC.w,A1; MOVE.W D0,(A1)
        .w({0x4CDF, 0x000F, 0x4E75})  // MOVEM.L (SP)+,D0-D3; RTS
        .put(rom);
}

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
    for (uint32_t c = 1; c < 128; ++c) rom.put8(0x0A8274 + c, c & 1 ? 0x80 : 0x01);
    rom.put16(0x01B672, 0x4E75);
    Asm(0x01CBAE)
        .w({0x48E7, 0x60C0})  // MOVEM.L D1-D2/A0-A1,-(SP)
        .w({0x4240, 0x4241})  // CLR.W D0; CLR.W D1
        .w({0x3419, 0x5542})  // MOVE.W (A1)+,D2; SUBQ.W #2,D2
        .b_short(0x60, "count")
        .label("byte")
        .w({0x1219})                  // MOVE.B (A1)+,D1
        .b_short(0x67, "count")       // BEQ.S
        .b_short(0x6A, "character")   // BPL.S
        .w({0x5249, 0x5342, 0x4240})  // ADDQ.W #1,A1; SUBQ.W #1,D2; CLR.W D0
        .b_short(0x60, "count")
        .w({0x4E71, 0x4E71, 0x4E71, 0x4E71})  // not reached: the BSR stands at $01CBD2
        .label("character")
        .b_word(0x61, 0x01CBE0)  // BSR.W
        .label("count")
        .dbra(2, "byte")
        .w({0x4CDF, 0x0306, 0x4E75})  // MOVEM.L (SP)+,D1-D2/A0-A1; RTS
        .put(rom);
    Asm(0x01CBE0)
        .w({0x4881})             // EXT.W D1
        .b_word(0x67, 0x01B672)  // BEQ.W
        .w({0x0C41, 0x0061})     // CMPI.W #$61,D1
        .b_short(0x6D, "count")  // BLT.S
        .w({0x0C41, 0x007A})     // CMPI.W #$7A,D1
        .b_short(0x6E, "count")  // BGT.S
        .w({0x0441, 0x0020})     // SUBI.W #$20,D1
        .label("count")
        .w({0x5240})                  // ADDQ.W #1,D0
        .w({0x41F9, 0x000A, 0x8294})  // LEA $0A8294,A0
        .w({0x4A30, 0x10E0})          // TST.B -32(A0,D1.W)
        .b_word(0x6B, 0x01B672)       // BMI.W
        .w({0x5240, 0x4E75})          // ADDQ.W #1,D0; RTS
        .put(rom);
}

GuestCall cells(std::vector<uint8_t> text) {
    GuestCall c =
        GuestCall().a(1, 0xFF2000).d(0, 0xABCD9999).d(1, 0x11112222).a(0, 0x5000).sr(0x2013);
    c.ram16(0xFF2000, static_cast<uint16_t>(text.size() + 2));
    for (size_t i = 0; i < text.size(); ++i) c.ram8(0xFF2002 + static_cast<uint32_t>(i), text[i]);
    return c;
}

// The request, for numbers below $50 (no music stop), with the bare RTS at
// $024AC8 and a sound_data_table whose entry n points at $0A0000 + 16n.
void put_024ACA(tvxq_test::SyntheticRom &rom) {
    for (uint32_t n = 0; n <= 88; ++n) {
        rom.put32(0x09C660 + 4 * n, 0x0A0000 + 16 * n);
        rom.put8(0x0A0000 + 16 * n, static_cast<uint8_t>(0x7E + n));
    }
    rom.put16(0x024AC8, 0x4E75);
    Asm(0x024ACA)
        .w({0x0C40, 0x0058, 0x62F8})          // CMPI.W #$58,D0; BHI.S $024AC8
        .w({0x48E7, 0xF0E0})                  // MOVEM.L D0-D3/A0-A2,-(SP)
        .w({0x0C40, 0x0050, 0x6D00, 0x0006})  // CMPI.W #$50,D0; BLT.W over the stop
        .w({0x6100, 0x005C})                  // BSR.W $024B3A
        .w({0x43F8, 0xEB3A, 0x7607})          // LEA $EB3A.w,A1; MOVEQ #7,D3
        .label("candidate")
        .w({0x2211, 0x3403, 0x3449})  // MOVE.L (A1),D1; MOVE.W D3,D2; MOVEA.W A1,A2
        .label("next")
        .w({0xB291})                 // CMP.L (A1),D1
        .b_short(0x6E, "candidate")  // BGT.S
        .w({0x5C49})                 // ADDQ.W #6,A1
        .dbra(3, "next")
        .w({0x4A52})                          // TST.W (A2)
        .b_short(0x6A, "done")                // BPL.S
        .w({0xE540})                          // ASL.W #2,D0
        .w({0x41F9, 0x0009, 0xC660})          // LEA $09C660,A0
        .w({0x2070, 0x0000, 0x2488})          // MOVEA.L 0(A0,D0.W),A0; MOVE.L A0,(A2)
        .w({0x426A, 0x0004, 0x1550, 0x0005})  // CLR.W 4(A2); MOVE.B (A0),5(A2)
        .w({0x41F8, 0xE90A, 0xE742, 0xD0C2})  // LEA $E90A.w,A0; ASL.W #3,D2; ADDA.W D2,A0
        .w({0x7007})                          // MOVEQ #7,D0
        .label("track")
        .w({0x4250, 0x4228, 0x0002, 0x4228, 0x0003})  // CLR.W (A0); CLR.B 2(A0); CLR.B 3(A0)
        .w({0x317C, 0x007F, 0x0004})                  // MOVE.W #$7F,4(A0)
        .w({0xD0FC, 0x0040})                          // ADDA.W #64,A0
        .dbra(0, "track")
        .label("done")
        .w({0x4CDF, 0x070F, 0x4E75})  // MOVEM.L (SP)+,D0-D3/A0-A2; RTS
        .put(rom);
}

// Slots: running ones hold their data pointers, the listed ones the longs given.
GuestCall request(uint16_t n, std::initializer_list<std::pair<int, uint32_t>> slots, uint16_t sr) {
    GuestCall c = GuestCall().d(0, 0xABCD0000u | n).d(3, 0x33333333).a(2, 0x2222).sr(sr);
    for (int i = 0; i < 8; ++i)
        c.ram32(0xFFEB3A + 6 * static_cast<uint32_t>(i), 0x0A0000 + 16u * i);
    for (const auto &s : slots) c.ram32(0xFFEB3A + 6 * static_cast<uint32_t>(s.first), s.second);
    for (uint32_t i = 0; i < 512; i += 2) c.ram16(0xFFE90A + i, 0x5A5A);
    return c;
}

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
        GuestCall call;
    } cases[] = {
        {"slot reset", 0x02553A, func_02553A, put_02553A, GuestCall().d(0, 0x12345678).sr(0x2715)},
        {"minimal decimal 0", 0x01CE12, func_01CE12, put_01CE12,
         GuestCall().d(0, 0xAAAA0000).sr(0x2010)},
        {"minimal decimal 42", 0x01CE12, func_01CE12, put_01CE12, GuestCall().d(0, 42)},
        {"minimal decimal -42", 0x01CE12, func_01CE12, put_01CE12, GuestCall().d(0, 0xFFD6)},
        {"minimal decimal 12345", 0x01CE12, func_01CE12, put_01CE12, GuestCall().d(0, 12345)},
        {"minimal decimal -32767", 0x01CE12, func_01CE12, put_01CE12,
         GuestCall().d(0, 0x8001).sr(0x201F)},
        {"append: odd joined text", 0x01CEDE, func_01CEDE, put_01CEDE,
         append({0, 4, 'X', 'Y'}, {0, 6, 'A', 'B', 'C', 0})},
        {"append: leading pad, zeros in the source", 0x01CEDE, func_01CEDE, put_01CEDE,
         append({0, 6, 0, '-', '4', '2'}, {0, 6, 'A', 0, 'B', 0})},
        {"append: empty destination", 0x01CEDE, func_01CEDE, put_01CEDE,
         append({0, 2}, {0, 4, 'O', 'K'})},
        {"append: empty source", 0x01CEDE, func_01CEDE, put_01CEDE,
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
        SetUp();
        c.code(rom);
        install();
        const uint32_t cycles_before = g_audio_cycle_counter;
        const auto native = c.call.run(c.entry, c.unit);
        const uint32_t native_cycles = g_audio_cycle_counter - cycles_before;
        tvxq_test::guest_reset();
        install();  // the table has no row for the routine: the floor runs it
        const auto floor = c.call.run(c.entry, nullptr);
        EXPECT_TRUE(floor.returned_to_slot()) << c.name;
        const auto d = tvxq_test::guest_diff(native.after, floor.after, native.stack_options());
        EXPECT_TRUE(d.empty()) << c.name << ": native -> floor:\n" << d.text();
        tvxq_test::guest_reset();
        install();
        c.call.apply();
        uint64_t path_cycles = 0;
        ASSERT_TRUE(tvxq_test::native_cost_of_floor_path(c.entry, &path_cycles)) << c.name;
        EXPECT_EQ(native_cycles, path_cycles) << c.name << ": charged vs the floor's path";
    }
}

}  // namespace
}  // namespace game_text_test
