// The sprite-list, frame-writer and projection routines against the
// interpreter floor running the same 68000 code, assembled here at the
// routines' addresses: registers, condition codes, work RAM, the VDP
// memories and the bus accesses must agree, and the cycles a routine charges
// must be what the native timing table gives for the path the floor takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/routines.h"
#include "tests/game_display/display_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_display {
namespace {

using Asm = tvxq_test::Asm68k;
using tvxq_test::FloorCase;

void put_021784(tvxq_test::SyntheticRom &rom) {
    Asm(0x021784)
        .w({0x7C01})          // MOVEQ #1,D6
        .w({0x4BF8, 0xBD34})  // LEA $BD34.w,A5
        .w({0x4DF8, 0xE3DC})  // LEA $E3DC.w,A6
        .w({0x4E75})
        .put(rom);
}

void put_021750(tvxq_test::SyntheticRom &rom) {
    Asm(0x021750)
        .w({0x7000})  // MOVEQ #0,D0
        .w({0x3006})  // MOVE.W D6,D0
        .w({0x5340})  // SUBQ.W #1,D0
        .b_short(0x6E, "some")
        .w({0x429E, 0x429E})  // CLR.L (A6)+ twice
        .w({0x7001})          // MOVEQ #1,D0
        .label("some")
        .w({0x0C40, 0x0050})  // CMPI.W #80,D0
        .b_short(0x6F, "count")
        .w({0x7050})  // MOVEQ #80,D0
        .label("count")
        .w({0x4DF8, 0xE3DC})          // LEA $E3DC.w,A6
        .w({0xE748})                  // LSL.W #3,D0
        .w({0x4236, 0x00FB})          // CLR.B -5(A6,D0.W)
        .w({0xE248})                  // LSR.W #1,D0
        .w({0x31C0, 0xE6AC})          // MOVE.W D0,$E6AC.w
        .w({0x31CD, 0xC374})          // MOVE.W A5,$C374.w
        .w({0x08F8, 0x0001, 0xDC5C})  // BSET #1,$DC5C.w
        .w({0x4E75})
        .put(rom);
}

void put_021958(tvxq_test::SyntheticRom &rom) {
    Asm a(0x021958);
    a.w({0x0280, 0x0000, 0xFFFF})  // ANDI.L #$FFFF,D0
        .w({0x80FC, 0x000A})       // DIVU #10,D0
        .w({0xED48})               // LSL.W #6,D0
        .w({0x45F1, 0x0000});      // LEA 0(A1,D0.W),A2
    auto entry = [&a] {
        a.w({0x2ACA})              // MOVE.L A2,(A5)+
            .w({0x3AFC, 0x0020})   // MOVE.W #32,(A5)+
            .w({0x3AC1})           // MOVE.W D1,(A5)+
            .w({0x0641, 0x0040});  // ADDI.W #64,D1
    };
    entry();
    a.w({0x4840})              // SWAP D0
        .w({0xED48})           // LSL.W #6,D0
        .w({0x45F1, 0x0000});  // LEA 0(A1,D0.W),A2
    entry();
    a.w({0x4E75}).put(rom);
}

// Both frame writers; twin: the x rule of $023218.
void put_frame_writer(tvxq_test::SyntheticRom &rom, uint32_t origin, bool twin) {
    Asm a(origin);
    a.w({0x0C46, 0x0050})  // CMPI.W #80,D6
        .b_short(0x6E, "ret")
        .w({0x48E7, 0xFC80})  // MOVEM.L D0-D5/A0,-(SP)
        .w({0xD1E8, 0x0004})  // ADDA.L 4(A0),A0
        .w({0x3A02})          // MOVE.W D2,D5
        .w({0x0242, 0x07FF})  // ANDI.W #$7FF,D2
        .w({0xD442})          // ADD.W D2,D2
        .w({0x3630, 0x2000})  // MOVE.W 0(A0,D2.W),D3
        .w({0x3430, 0x20FE})  // MOVE.W -2(A0,D2.W),D2
        .w({0x9642})          // SUB.W D2,D3
        .w({0xE64B})          // LSR.W #3,D3
        .b_short(0x67, "done")
        .w({0xD0C2})  // ADDA.W D2,A0
        .w({0x5343})  // SUBQ.W #1,D3
        .label("piece")
        .w({0x3CA8, 0x0002})  // MOVE.W 2(A0),(A6)
        .w({0xD35E})          // ADD.W D1,(A6)+
        .w({0x1CE8, 0x0007})  // MOVE.B 7(A0),(A6)+
        .w({0x1CC6})          // MOVE.B D6,(A6)+
        .w({0x3428, 0x0006})  // MOVE.W 6(A0),D2
        .w({0xBB42})          // EOR.W D5,D2
        .w({0x0242, 0xF800})  // ANDI.W #$F800,D2
        .w({0xD468, 0x0004})  // ADD.W 4(A0),D2
        .w({0xD444})          // ADD.W D4,D2
        .w({0x3CC2});         // MOVE.W D2,(A6)+
    if (twin) {
        a.w({0x3410, 0xD440, 0x3CC2})  // MOVE.W (A0),D2; ADD.W D0,D2; MOVE.W D2,(A6)+
            .w({0x0242, 0x01FF})       // ANDI.W #$1FF,D2
            .b_short(0x66, "x")
            .w({0x3D7C, 0x0001, 0xFFFE})  // MOVE.W #1,-2(A6)
            .label("x");
    } else {
        a.w({0x3C90, 0xD15E});  // MOVE.W (A0),(A6); ADD.W D0,(A6)+
    }
    a.w({0x5246})             // ADDQ.W #1,D6
        .w({0x0C46, 0x0051})  // CMPI.W #81,D6
        .b_short(0x67, "done")
        .w({0x5088})  // ADDQ.L #8,A0
        .dbra(3, "piece")
        .label("done")
        .w({0x4CDF, 0x013F})  // MOVEM.L (SP)+,D0-D5/A0
        .label("ret")
        .w({0x4E75})
        .put(rom);
}

// A frame record in work RAM: frames 1 (three pieces), 2 (none), 3 (one).
void frame_record(GuestCall &c) {
    constexpr uint32_t r = 0xFF8000, t = r + 8;
    c.ram16(r + 6, 8);
    const uint16_t offsets[4] = {8, 32, 32, 40};
    for (int i = 0; i < 4; ++i) c.ram16(t + 2 * i, offsets[i]);
    const uint16_t pieces[4][4] = {{16, 0xFFF8, 0x0010, 0x0805},
                                   {0xFFF0, 0, 0x07F8, 0x000A},
                                   {0, 16, 0x07F0, 0x6000},
                                   {0xFFF0, 0, 0x0001, 0x0000}};
    for (uint32_t p = 0; p < 4; ++p)
        for (uint32_t w = 0; w < 4; ++w) c.ram16(t + 8 + 8 * p + 2 * w, pieces[p][w]);
    c.a(0, r);
}

void put_022172(tvxq_test::SyntheticRom &rom) {
    Asm(0x022172)
        .w({0x0838, 0x0003, 0xDC66})  // BTST #3,$DC66.w
        .b_short(0x67, "view")
        .w({0x4440, 0x4441})  // NEG.W D0; NEG.W D1
        .label("view")
        .w({0x48E7, 0x1080})  // MOVEM.L D3/A0,-(SP)
        .w({0x9278, 0xC376})  // SUB.W $C376.w,D1
        .w({0x0C41, 0x0208})  // CMPI.W #520,D1
        .b_short(0x6E, "off")
        .w({0x0C41, 0xFFE0})  // CMPI.W #-32,D1
        .b_short(0x6D, "off")
        .w({0x41F9, 0x0015, 0x6D56})  // LEA $156D56,A0
        .w({0xD241})                  // ADD.W D1,D1
        .w({0x3430, 0x1000})          // MOVE.W 0(A0,D1.W),D2
        .w({0x323C, 0x0160})          // MOVE.W #352,D1
        .w({0x9242})                  // SUB.W D2,D1
        .w({0x3638, 0xB072})          // MOVE.W $B072.w,D3
        .w({0xE74B})                  // LSL.W #3,D3
        .w({0x0643, 0x0070})          // ADDI.W #112,D3
        .w({0xB243})                  // CMP.W D3,D1
        .b_short(0x6D, "off")
        .w({0x3638, 0xC37C})          // MOVE.W $C37C.w,D3
        .w({0xD643, 0xD643})          // ADD.W D3,D3 twice
        .w({0x9640, 0x9640, 0x9640})  // SUB.W D0,D3 three times
        .w({0xC7C2})                  // MULS D2,D3
        .w({0xE083, 0xE443})          // ASR.L #8,D3; ASR.W #2,D3
        .w({0xD043})                  // ADD.W D3,D0
        .w({0x9078, 0xC37C})          // SUB.W $C37C.w,D0
        .w({0x0640, 0x0120})          // ADDI.W #288,D0
        .w({0x0C40, 0x0070})          // CMPI.W #112,D0
        .b_short(0x6D, "off")
        .w({0x0C40, 0x01D0})  // CMPI.W #464,D0
        .b_short(0x6E, "off")
        .w({0x4A42})  // TST.W D2
        .b_short(0x6A, "positive")
        .w({0x7400})  // MOVEQ #0,D2
        .label("positive")
        .w({0xEA4A})          // LSR.W #5,D2
        .w({0x0C42, 0x0007})  // CMPI.W #7,D2
        .b_short(0x63, "step")
        .w({0x7407})  // MOVEQ #7,D2
        .label("step")
        .b_short(0x60, "done")
        .label("off")
        .w({0x323C, 0x4E20})  // MOVE.W #20000,D1
        .label("done")
        .w({0x4CDF, 0x0108})  // MOVEM.L (SP)+,D3/A0
        .w({0x4E75})
        .put(rom);
}

void put_02220E(tvxq_test::SyntheticRom &rom) {
    put_022172(rom);
    Asm(0x02220E)
        .w({0x4A42})             // TST.W D2
        .b_word(0x67, 0x022172)  // BEQ.W $022172: the ground projection
        .w({0x2F03})             // MOVE.L D3,-(SP)
        .w({0x4A42})             // TST.W D2
        .b_short(0x6A, "up")
        .w({0x323C, 0x4E20})  // MOVE.W #20000,D1
        .b_short(0x60, "out")
        .label("up")
        .w({0x3F02})             // MOVE.W D2,-(SP)
        .b_word(0x61, 0x022172)  // BSR.W $022172
        .w({0x0C41, 0x4E20})     // CMPI.W #20000,D1
        .b_short(0x66, "lift")
        .w({0x548F})  // ADDQ.L #2,SP
        .b_short(0x60, "out")
        .label("lift")
        .w({0x3601, 0xD643, 0xD641})  // MOVE.W D1,D3; ADD.W D3,D3; ADD.W D1,D3
        .w({0x0443, 0x0020})          // SUBI.W #32,D3
        .w({0xC7DF})                  // MULS (SP)+,D3
        .w({0xE083, 0xE243})          // ASR.L #8,D3; ASR.W #1,D3
        .w({0x9243})                  // SUB.W D3,D1
        .w({0x3638, 0xB072})          // MOVE.W $B072.w,D3
        .w({0xE74B})                  // LSL.W #3,D3
        .w({0x0643, 0x0070})          // ADDI.W #112,D3
        .w({0xB243})                  // CMP.W D3,D1
        .b_short(0x6E, "out")
        .w({0x323C, 0x4E20})  // MOVE.W #20000,D1
        .label("out")
        .w({0x261F})  // MOVE.L (SP)+,D3
        .w({0x4E75})
        .put(rom);
}

void put_022B9A(tvxq_test::SyntheticRom &rom) {
    Asm(0x022B9A)
        .w({0x177C, 0x00FF, 0x0008})  // MOVE.B #$FF,8(A3)
        .w({0x426B, 0x0004})          // CLR.W 4(A3)
        .w({0x3744, 0x0016})          // MOVE.W D4,22(A3)
        .w({0xD840})                  // ADD.W D0,D4
        .w({0x3740, 0x0014})          // MOVE.W D0,20(A3)
        .w({0x47EB, 0x0018})          // LEA 24(A3),A3
        .w({0x4E75})
        .put(rom);
}

void put_022E2A(tvxq_test::SyntheticRom &rom) {
    Asm(0x022E2A)
        .w({0x48E7, 0xFFFE})  // MOVEM.L D0-D7/A0-A6,-(SP)
        .w({0x41F8, 0xB0A2})  // LEA $B0A2.w,A0
        .w({0x43F8, 0xBC8C})  // LEA $BC8C.w,A1
        .w({0x7017})          // MOVEQ #23,D0
        .label("copy")
        .w({0x32D0})          // MOVE.W (A0),(A1)+
        .w({0x41E8, 0x0080})  // LEA 128(A0),A0
        .dbra(0, "copy")
        .w({0x45F8, 0xBC8C})  // LEA $BC8C.w,A2
        .w({0x47F8, 0xBCBC})  // LEA $BCBC.w,A3
        .label("pass")
        .w({0x4244})                  // CLR.W D4
        .w({0x41F8, 0xBCEC})          // LEA $BCEC.w,A0
        .w({0x7000, 0x7200, 0x7400})  // MOVEQ #0,D0; MOVEQ #0,D1; MOVEQ #0,D2
        .label("pair")
        .w({0x1010})          // MOVE.B (A0),D0
        .w({0x1228, 0x0001})  // MOVE.B 1(A0),D1
        .w({0x3632, 0x0000})  // MOVE.W 0(A2,D0.W),D3
        .w({0xB672, 0x1000})  // CMP.W 0(A2,D1.W),D3
        .b_short(0x6F, "next")
        .w({0x1081})          // MOVE.B D1,(A0)
        .w({0x1140, 0x0001})  // MOVE.B D0,1(A0)
        .w({0x3A02, 0x5245})  // MOVE.W D2,D5; ADDQ.W #1,D5
        .w({0x3785, 0x0000})  // MOVE.W D5,0(A3,D0.W)
        .w({0x3782, 0x1000})  // MOVE.W D2,0(A3,D1.W)
        .w({0x50C4})          // ST D4
        .label("next")
        .w({0x5288, 0x5242})  // ADDQ.L #1,A0; ADDQ.W #1,D2
        .w({0x0C42, 0x0017})  // CMPI.W #23,D2
        .b_short(0x66, "pair")
        .w({0x4A44})  // TST.W D4
        .b_short(0x66, "pass")
        .w({0x4CDF, 0x7FFF})  // MOVEM.L (SP)+,D0-D7/A0-A6
        .w({0x4E75})
        .put(rom);
}

void put_0230C6(tvxq_test::SyntheticRom &rom) {
    rom.put16(0x024AC8, 0x4E75);  // the bare return the early exits continue in
    Asm(0x0230C6)
        .w({0x0838, 0x0006, 0xDC5C})  // BTST #6,$DC5C.w
        .b_word(0x66, 0x024AC8)
        .w({0x3238, 0xC37C})  // MOVE.W $C37C.w,D1
        .w({0xB278, 0xC37E})  // CMP.W $C37E.w,D1
        .b_short(0x66, "fill")
        .w({0x4A78, 0xC380})  // TST.W $C380.w
        .b_word(0x67, 0x024AC8)
        .label("fill")
        .w({0x31C1, 0xC37E})  // MOVE.W D1,$C37E.w
        .w({0x3038, 0xC380})  // MOVE.W $C380.w,D0
        .w({0x0C40, 0x00E0})  // CMPI.W #224,D0
        .b_short(0x63, "mark")
        .w({0x303C, 0x00E0})  // MOVE.W #224,D0
        .label("mark")
        .w({0x3A3C, 0x00DF, 0x9A40})  // MOVE.W #223,D5; SUB.W D0,D5
        .w({0x3838, 0xB072})          // MOVE.W $B072.w,D4
        .b_short(0x67, "rows")
        .w({0xE74C})                  // LSL.W #3,D4
        .w({0x363C, 0x00DF, 0x9644})  // MOVE.W #223,D3; SUB.W D4,D3
        .w({0xBA43})                  // CMP.W D3,D5
        .b_short(0x6D, "rows")
        .w({0x3A03})  // MOVE.W D3,D5
        .label("rows")
        .w({0x41F8, 0xD904})          // LEA $D904.w,A0
        .w({0x3401, 0x0642, 0x0160})  // MOVE.W D1,D2; ADDI.W #352,D2
        .w({0x4442, 0x4842, 0x4242})  // NEG.W D2; SWAP D2; CLR.W D2
        .w({0x7600, 0x3601, 0xE14B})  // MOVEQ #0,D3; MOVE.W D1,D3; LSL.W #8,D3
        .w({0x4A41})                  // TST.W D1
        .b_short(0x6A, "up")
        .w({0x4443})  // NEG.W D3
        .label("up")
        .w({0x4A45})  // TST.W D5
        .b_short(0x6B, "fixed")
        .label("line")
        .w({0x4842, 0x3102, 0x3102, 0x4842})  // SWAP D2; MOVE.W D2,-(A0) twice; SWAP D2
        .w({0x4A41})                          // TST.W D1
        .b_short(0x6B, "down")
        .w({0xD483})  // ADD.L D3,D2
        .b_short(0x60, "next")
        .label("down")
        .w({0x9483})  // SUB.L D3,D2
        .label("next")
        .dbra(5, "line")
        .label("fixed")
        .w({0x3A00, 0x0445, 0x0051})  // MOVE.W D0,D5; SUBI.W #81,D5
        .b_short(0x6B, "rest")
        .label("behind")
        .w({0x213C, 0xFEA0, 0x00A0})  // MOVE.L #$FEA000A0,-(A0)
        .dbra(5, "behind")
        .label("rest")
        .w({0x0645, 0x0050, 0x9A44})  // ADDI.W #80,D5; SUB.W D4,D5
        .b_short(0x6B, "done")
        .label("backdrop")
        .w({0x213C, 0x00A0, 0x00A0})  // MOVE.L #$00A000A0,-(A0)
        .dbra(5, "backdrop")
        .label("done")
        .w({0x08F8, 0x0006, 0xDC5C})  // BSET #6,$DC5C.w
        .w({0x08F8, 0x0000, 0xDC5C})  // BSET #0,$DC5C.w
        .w({0x4E75})
        .put(rom);
}

GuestCall objects_out_of_order() {
    GuestCall c;
    uint32_t seed = 7;
    for (uint32_t i = 0; i < 24; ++i) {
        seed = seed * 1103515245u + 12345u;
        c.ram16(0xFFB07E + 128 * i + 36, static_cast<uint16_t>((seed >> 16) % 900 - 450));
        c.ram8(0xFFBCEC + i, static_cast<uint8_t>(2 * i))
            .ram16(0xFFBCBC + 2 * i, static_cast<uint16_t>(i));
    }
    return c;
}

GuestCall scroll(int16_t across, uint16_t mark, uint16_t rows, uint8_t flags = 0) {
    return GuestCall()
        .ram16(0xFFC37C, static_cast<uint16_t>(across))
        .ram16(0xFFC37E, 0x8000)
        .ram16(0xFFC380, mark)
        .ram16(0xFFB072, rows)
        .ram8(0xFFDC5C, flags);
}

GuestCall perspective() {
    GuestCall c;
    return c.ram16(0xFFC376, 0xFFF0).ram16(0xFFC37C, 24).ram16(0xFFB072, 1);
}

void put_0231B8(tvxq_test::SyntheticRom &rom) { put_frame_writer(rom, 0x0231B8, false); }
void put_023218(tvxq_test::SyntheticRom &rom) { put_frame_writer(rom, 0x023218, true); }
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

GuestCall writer(uint16_t d6, uint16_t frame, uint16_t x = 0x0100) {
    GuestCall c = GuestCall()
                      .d(0, 0xAAAA0000u | x)
                      .d(1, 0x00C8)
                      .d(2, frame)
                      .d(4, 0x0FF0)
                      .d(6, d6)
                      .a(6, kSpriteTable + 8u * (d6 - 1u))
                      .sr(0x2700);
    frame_record(c);
    return c;
}

std::vector<FloorCase> floor_cases() {
    return {
        {"Begin", 0x021784, func_021784, put_021784,
         [] { return GuestCall().d(6, 0xFFFF).sr(0x271F); }},
        {"EndEmpty", 0x021750, func_021750, put_021750,
         [] { return GuestCall().d(6, 1).a(6, kSpriteTable).a(5, kUploadList).d(0, 0x12345678); }},
        {"EndThree", 0x021750, func_021750, put_021750,
         [] {
             return GuestCall()
                 .d(6, 4)
                 .a(6, kSpriteTable + 24)
                 .a(5, kUploadList + 40)
                 .ram8(0xFFE3F3, 3);
         }},
        {"EndClamped", 0x021750, func_021750, put_021750,
         [] {
             return GuestCall()
                 .d(6, 88)
                 .a(6, 0xFFE694)
                 .a(5, kUploadList)
                 .ram8(0xFFE3DC + 8 * 79 + 3, 80);
         }},
        {"EndOfZero", 0x021750, func_021750, put_021750,
         [] { return GuestCall().d(6, 0).a(6, kSpriteTable).a(5, kUploadList); }},
        {"DigitsOf42", 0x021958, func_021958, put_021958,
         [] { return GuestCall().d(0, 0xFFFF002A).d(1, 0xA000).a(1, 0x0A0000).a(5, kUploadList); }},
        {"DigitsOf7", 0x021958, func_021958, put_021958,
         [] { return GuestCall().d(0, 7).d(1, 0xFFC0).a(1, 0xFF8000).a(5, kUploadList + 16); }},
        {"FrameOfThree", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(10, 1); }},
        {"FrameFlipped", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(1, 0x6801); }},
        {"FrameAtTheLimit", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(80, 1); }},
        {"FrameTableFull", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(81, 1); }},
        {"FrameWithoutPieces", 0x0231B8, func_0231B8, put_0231B8, [] { return writer(3, 2); }},
        {"TwinZeroX", 0x023218, func_023218, put_023218, [] { return writer(5, 3, 0x0010); }},
        {"TwinOtherX", 0x023218, func_023218, put_023218, [] { return writer(5, 1, 0x0123); }},
        {"BlockOfFive", 0x022B9A, func_022B9A, put_022B9A,
         [] { return GuestCall().a(3, 0xFFFFDA0C).d(0, 5).d(4, 0x01F0).ram16(0xFFDA10, 0x1234); }},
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
         [] { return scroll(0, 0, 0).ram16(0xFFC37E, 0); }},
        {"ProjectInView", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 0xFF9C).d(1, 120).d(3, 0x33).a(0, 0xA0); }},
        {"ProjectReversed", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 40).d(1, 0xFF00).ram8(0xFFDC66, 0x08); }},
        {"ProjectTooFar", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 0).d(1, 600); }},
        {"ProjectOffTheSide", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 0x0400).d(1, 30); }},
        {"ProjectNegativeDepth", 0x022172, func_022172, put_projection,
         [] { return perspective().d(0, 3).d(1, 0xFFE0).ram16(0xFFB072, 0); }},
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
    rom_ = tvxq_test::SyntheticRom();
    c.code(rom_);
    auto install = [this] { install_rom(); };
    tvxq_test::expect_native_matches_floor(c, {install, install});
}

INSTANTIATE_TEST_SUITE_P(Routines, FloorAgreement, ::testing::ValuesIn(floor_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_display
