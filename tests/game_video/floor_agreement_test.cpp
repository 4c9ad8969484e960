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

#include "tests/game_video/video_fixture.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"

namespace game_video {
namespace {

using Asm = tvxq_test::Asm68k;
using tvxq_test::FloorCase;

void put_01CAD8(tvxq_test::SyntheticRom &rom) {
    Asm(0x01CAD8)
        .w({0x207C, 0x00C0, 0x0000})  // MOVEA.L #$C00000,A0
        .w({0xE588})                  // LSL.L #2,D0
        .w({0xE448})                  // LSR.W #2,D0
        .w({0x0040, 0x4000})          // ORI.W #$4000,D0
        .w({0x4840})                  // SWAP D0
        .w({0x0240, 0x0003})          // ANDI.W #3,D0
        .w({0x2140, 0x0004})          // MOVE.L D0,4(A0)
        .w({0x4E75})
        .put(rom);
}

void put_01CAAE(tvxq_test::SyntheticRom &rom) {
    Asm a(0x01CAAE);
    a.w({0x48E7, 0xE000})     // MOVEM.L D0-D2,-(SP)
        .w({0x3038, 0xB068})  // MOVE.W $B068.w,D0
        .w({0x3238, 0xB06A})  // MOVE.W $B06A.w,D1
        .w({0x307C, 0xB01E})  // MOVEA.W #$B01E,A0
        .w({0xD0F8, 0xB06E})  // ADDA.W $B06E.w,A0
        .w({0x3428, 0x0002})  // MOVE.W 2(A0),D2
        .w({0xE569})          // LSL.W D2,D1
        .w({0xD041})          // ADD.W D1,D0
        .w({0xD040})          // ADD.W D0,D0
        .w({0xD050})          // ADD.W (A0),D0
        .b_word(0x61, 0x01CAD8)
        .w({0x4CDF, 0x0007})  // MOVEM.L (SP)+,D0-D2
        .w({0x4E75})
        .put(rom);
    put_01CAD8(rom);
}

void put_01C408(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C408)
        .w({0x48E7, 0x40E0})  // MOVEM.L D1/A0-A2,-(SP)
        .w({0x347C, 0xB01A})  // MOVEA.W #$B01A,A2
        .w({0x3228, 0x0004})  // MOVE.W 4(A0),D1
        .w({0xE549})          // LSL.W #2,D1
        .w({0xD4C1})          // ADDA.W D1,A2
        .w({0x3029, 0x000E})  // MOVE.W 14(A1),D0
        .w({0x9043})          // SUB.W D3,D0
        .w({0x5340})          // SUBQ.W #1,D0
        .w({0xD068, 0x0002})  // ADD.W 2(A0),D0
        .w({0x322A, 0x0002})  // MOVE.W 2(A2),D1
        .w({0xE368})          // LSL.W D1,D0
        .w({0xD050})          // ADD.W (A0),D0
        .w({0xD040})          // ADD.W D0,D0
        .w({0xD052})          // ADD.W (A2),D0
        .w({0x4CDF, 0x0702})  // MOVEM.L (SP)+,D1/A0-A2
        .w({0x4E75})
        .put(rom);
}

void put_01C4C2(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C4C2)
        .w({0x48E7, 0x1040})          // MOVEM.L D3/A1,-(SP)
        .w({0x43F9, 0x00C0, 0x0000})  // LEA $C00000,A1
        .w({0x0281, 0x0000, 0xFFFF})  // ANDI.L #$FFFF,D1
        .w({0xE589})                  // LSL.L #2,D1
        .w({0xE449})                  // LSR.W #2,D1
        .w({0x0041, 0x4000})          // ORI.W #$4000,D1
        .w({0x4841})                  // SWAP D1
        .w({0x2341, 0x0004})          // MOVE.L D1,4(A1)
        .w({0x3602, 0x4843, 0x3602})  // MOVE.W D2,D3; SWAP D3; MOVE.W D2,D3
        .w({0xE248})                  // LSR.W #1,D0
        .w({0x5340})                  // SUBQ.W #1,D0
        .label("loop")
        .w({0x21C3, 0xE3D8})  // MOVE.L D3,$E3D8.w
        .w({0x32B8, 0xE3D8})  // MOVE.W $E3D8.w,(A1)
        .w({0x32B8, 0xE3DA})  // MOVE.W $E3DA.w,(A1)
        .dbra(0, "loop")
        .w({0x4CDF, 0x0208})  // MOVEM.L (SP)+,D3/A1
        .w({0x4E75})
        .put(rom);
}

void put_01C500(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C500)
        .label("poll")
        .w({0x3439, 0x00C0, 0x0004})  // MOVE.W $C00004,D2
        .w({0x0802, 0x0001})          // BTST #1,D2
        .b_short(0x66, "poll")
        .w({0x4E75})
        .put(rom);
}

void put_01BFD0(tvxq_test::SyntheticRom &rom) {
    Asm(0x01BFD0)
        .w({0x48E7, 0x80C0})                  // MOVEM.L D0/A0-A1,-(SP)
        .w({0x3F38, 0xDC5C})                  // MOVE.W $DC5C.w,-(SP)
        .w({0x08F8, 0x0004, 0xDC5C})          // BSET #4,$DC5C.w
        .w({0x43F8, 0xD92C})                  // LEA $D92C.w,A1
        .w({0x41F9, 0x00C0, 0x0000})          // LEA $C00000,A0
        .w({0x217C, 0xC000, 0x0000, 0x0004})  // MOVE.L #$C0000000,4(A0)
        .w({0x701F})                          // MOVEQ #31,D0
        .label("copy")
        .w({0x2099})  // MOVE.L (A1)+,(A0)
        .dbra(0, "copy")
        .w({0x50F8, 0xD92A})  // ST $D92A.w
        .w({0x31DF, 0xDC5C})  // MOVE.W (SP)+,$DC5C.w
        .w({0x4CDF, 0x0301})  // MOVEM.L (SP)+,D0/A0-A1
        .w({0x4E75})
        .put(rom);
}

void put_01C006(tvxq_test::SyntheticRom &rom) {
    Asm a(0x01C006);
    a.w({0x4A78, 0xD92A})             // TST.W $D92A.w
        .b_short(0x6B, "ret")         // BMI.S
        .w({0x0C78, 0x0064, 0xD92A})  // CMPI.W #100,$D92A.w
        .label("beq_upload");
    // BEQ.S func_01BFD0 (backwards, 8-bit displacement)
    a.w({static_cast<uint16_t>(0x6700 | ((0x01BFD0 - 0x01C014) & 0xFF))});
    a.w({0x5378, 0xD92A})  // SUBQ.W #1,$D92A.w
        .b_short(0x6B, "ret")
        .w({0x7000})                  // MOVEQ #0,D0
        .w({0x3038, 0xD92A})          // MOVE.W $D92A.w,D0
        .w({0x0C40, 0x0018})          // CMPI.W #24,D0
        .b_short(0x62, "ret")         // BHI.S
        .w({0x80FC, 0x0003})          // DIVU #3,D0
        .w({0x4840})                  // SWAP D0
        .w({0xE548})                  // LSL.W #2,D0
        .w({0x7202, 0xE169})          // MOVEQ #2,D1; LSL.W D0,D1
        .w({0x740E, 0xE16A})          // MOVEQ #14,D2; LSL.W D0,D2
        .w({0x3602, 0x4643})          // MOVE.W D2,D3; NOT.W D3
        .w({0x43F8, 0xD92C})          // LEA $D92C.w,A1
        .w({0x41F9, 0x00C0, 0x0000})  // LEA $C00000,A0
        .w({0x7820, 0x7E3F})          // MOVEQ #$20,D4; MOVEQ #63,D7
        .label("loop")
        .w({0x2144, 0x0004})          // MOVE.L D4,4(A0)
        .w({0x3A10, 0x3C19})          // MOVE.W (A0),D5; MOVE.W (A1)+,D6
        .w({0xCC42, 0x3005, 0xC042})  // AND.W D2,D6; MOVE.W D5,D0; AND.W D2,D0
        .w({0xB046})                  // CMP.W D6,D0
        .b_short(0x67, "next")
        .b_short(0x6D, "up")
        .w({0x9041})  // SUB.W D1,D0
        .b_short(0x60, "put")
        .label("up")
        .w({0xD041})  // ADD.W D1,D0
        .label("put")
        .w({0xCA43, 0x8A40})          // AND.W D3,D5; OR.W D0,D5
        .w({0x2C04})                  // MOVE.L D4,D6
        .w({0x0A86, 0xC000, 0x0020})  // EORI.L #$C0000020,D6
        .w({0x2146, 0x0004})          // MOVE.L D6,4(A0)
        .w({0x3085})                  // MOVE.W D5,(A0)
        .label("next")
        .w({0x0684, 0x0002, 0x0000})  // ADDI.L #$20000,D4
        .dbra(7, "loop")
        .label("ret")
        .w({0x4E75})
        .put(rom);
    put_01BFD0(rom);
}

void put_01BF1E(tvxq_test::SyntheticRom &rom) {
    Asm(0x01BF1E)
        .w({0x3F38, 0xDC5C})          // MOVE.W $DC5C.w,-(SP)
        .w({0x08F8, 0x0004, 0xDC5C})  // BSET #4,$DC5C.w
        .w({0x48E7, 0xF8E0})          // MOVEM.L D0-D4/A0-A2,-(SP)
        .w({0xC141})                  // EXG D0,D1
        .w({0x2448})                  // MOVEA.L A0,A2
        .b_word(0x61, 0x01CAD8)
        .w({0x5341})  // SUBQ.W #1,D1
        .label("word")
        .w({0x7003, 0x341A, 0x4243})  // MOVEQ #3,D0; MOVE.W (A2)+,D2; CLR.W D3
        .label("pixel")
        .w({0x3802})          // MOVE.W D2,D4
        .w({0x0244, 0x000F})  // ANDI.W #$F,D4
        .w({0xE24C})          // LSR.W #1,D4
        .w({0x1831, 0x4000})  // MOVE.B 0(A1,D4.W),D4
        .w({0x0802, 0x0000})  // BTST #0,D2
        .b_short(0x66, "odd")
        .w({0xE84C})  // LSR.W #4,D4
        .label("odd")
        .w({0x0244, 0x000F})  // ANDI.W #$F,D4
        .w({0x8604})          // OR.B D4,D3
        .w({0xE85B, 0xE85A})  // ROR.W #4,D3; ROR.W #4,D2
        .dbra(0, "pixel")
        .w({0x3083})  // MOVE.W D3,(A0)
        .dbra(1, "word")
        .w({0x4CDF, 0x071F})  // MOVEM.L (SP)+,D0-D4/A0-A2
        .w({0x31DF, 0xDC5C})  // MOVE.W (SP)+,$DC5C.w
        .w({0x4E75})
        .put(rom);
    put_01CAD8(rom);
}

void put_01CAF2(tvxq_test::SyntheticRom &rom) {
    Asm(0x01CAF2)
        .w({0x48E7, 0xF080})          // MOVEM.L D0-D3/A0,-(SP)
        .w({0x3F38, 0xDC5C})          // MOVE.W $DC5C.w,-(SP)
        .w({0x08F8, 0x0004, 0xDC5C})  // BSET #4,$DC5C.w
        .w({0x76FF})                  // MOVEQ #-1,D3
        .w({0xD678, 0xB02A})          // ADD.W $B02A.w,D3
        .w({0x48A7, 0xC000})          // MOVEM.W D0-D1,-(SP)
        .label("row")
        .w({0x61A2})          // BSR.S $01CAAE
        .w({0x3017, 0x5340})  // MOVE.W (SP),D0; SUBQ.W #1,D0
        .label("cell")
        .w({0x3082})  // MOVE.W D2,(A0)
        .dbra(0, "cell")
        .w({0x5278, 0xB06A})  // ADDQ.W #1,$B06A.w
        .w({0xC778, 0xB06A})  // AND.W D3,$B06A.w
        .w({0x536F, 0x0002})  // SUBQ.W #1,2(SP)
        .b_short(0x66, "row")
        .w({0x588F})          // ADDQ.L #4,SP
        .w({0x31DF, 0xDC5C})  // MOVE.W (SP)+,$DC5C.w
        .w({0x4CDF, 0x010F})  // MOVEM.L (SP)+,D0-D3/A0
        .w({0x4E75})
        .put(rom);
    put_01CAAE(rom);
}

// The loader's raw-block path, with its common exit at $01C868 and the code
// stream's entry left unassembled (never reached here).
void put_01C830(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C830)
        .w({0x48E7, 0xC080})          // MOVEM.L D0-D1/A0,-(SP)
        .w({0x204A, 0x3204, 0xEB49})  // MOVEA.L A2,A0; MOVE.W D4,D1; LSL.W #5,D1
        .w({0x3018})                  // MOVE.W (A0)+,D0
        .b_word(0x67, 0x01C868)       // BEQ.W exit
        .b_word(0x6B, 0x01C85E)       // BMI.W code stream
        .w({0xD840, 0xE948})          // ADD.W D0,D4; LSL.W #4,D0
        .w({0x4879, 0x0001, 0xC868})  // PEA $01C868
        .w({0x4AB8, 0xE6C6})          // TST.L $E6C6.w
        .b_word(0x67, 0x01C2D8)       // BEQ.W func_01C2D8
        .w({0x2278, 0xE6C6})          // MOVEA.L $E6C6.w,A1
        .b_word(0x60, 0x01BF1E)       // BRA.W func_01BF1E
        .w({0x0240, 0x7FFF, 0xD840})  // ANDI.W #$7FFF,D0; ADD.W D0,D4
        .b_word(0x61, 0x01C8FE)       // BSR.W func_01C8FE
        .w({0x4CDF, 0x0103})          // MOVEM.L (SP)+,D0-D1/A0
        .w({0x4E75})
        .put(rom);
    put_01BF1E(rom);
}

// The flush's normal mode with its two upload calls at their own sites; the
// slot mode between them is not assembled (D3 even never reaches it).
void put_01C86E(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C86E)
        .w({0x48E7, 0xC0C0})                  // MOVEM.L D0-D1/A0-A1,-(SP)
        .w({0x3001, 0x6604, 0x303C, 0x0100})  // MOVE.W D1,D0; BNE.S +4; MOVE.W #256,D0
        .w({0x0803, 0x0000})                  // BTST #0,D3
        .b_word(0x67, 0x01C8D4)               // BEQ.W normal mode
        .put(rom);
    Asm(0x01C8D4)
        .w({0xE248, 0x3203, 0xD640, 0xD640})  // LSR.W #1,D0; MOVE.W D3,D1; ADD.W D0,D3 (x2)
        .w({0x2049})                          // MOVEA.L A1,A0
        .w({0x4AB8, 0xE6C6})                  // TST.L $E6C6.w
        .w({0x670C})                          // BEQ.S $01C8F0
        .w({0x2278, 0xE6C6})                  // MOVEA.L $E6C6.w,A1
        .b_word(0x61, 0x01BF1E)               // $01C8E8: BSR.W func_01BF1E
        .b_word(0x60, 0x01C8F4)               // BRA.W exit
        .b_word(0x61, 0x01C2D8)               // $01C8F0: BSR.W func_01C2D8
        .w({0x4CDF, 0x0303})                  // MOVEM.L (SP)+,D0-D1/A0-A1
        .w({0x4E75})
        .put(rom);
    put_01BF1E(rom);
}

// The main-code DMA entry, the split entry, the unsplit entry and the body,
// each at its own address so the return addresses on the stack agree.
void put_dma(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C2D8)
        .w({0x3F38, 0xDC5C})          // MOVE.W $DC5C.w,-(SP)
        .w({0x08F8, 0x0004, 0xDC5C})  // BSET #4,$DC5C.w
        .b_word(0x61, 0x01C2EC)       // BSR.W func_01C2EC
        .w({0x31DF, 0xDC5C})          // MOVE.W (SP)+,$DC5C.w
        .w({0x4E75})
        .w({0x48E7, 0x3040})          // $01C2EC: MOVEM.L D2-D3/A1,-(SP)
        .w({0x3400, 0xD440, 0xD448})  // MOVE.W D0,D2; ADD.W D0,D2; ADD.W A0,D2
        .b_word(0x64, 0x01C31A)       // BCC.W body
        .b_word(0x67, 0x01C31A)       // BEQ.W body
        .w({0xE24A, 0x9042, 0x3F00})  // LSR.W #1,D2; SUB.W D2,D0; MOVE.W D0,-(SP)
        .b_word(0x61, 0x01C316)       // BSR.W func_01C316
        .w({0x301F, 0xD040, 0xD240,
            0xD0C0})                  // MOVE.W (SP)+,D0; ADD.W D0,D0; ADD.W D0,D1; ADDA.W D0,A0
        .w({0x3002})                  // MOVE.W D2,D0
        .b_word(0x60, 0x01C31A)       // BRA.W body
        .w({0x48E7, 0x3040})          // $01C316: MOVEM.L D2-D3/A1,-(SP)
        .w({0x43F9, 0x00C0, 0x0004})  // $01C31A: LEA $C00004,A1
        .w({0x32BC, 0x8154, 0x32BC, 0x8F02})  // MOVE.W #$8154,(A1); MOVE.W #$8F02,(A1)
        .w({0x363C, 0x9300, 0x1600, 0x3283})  // MOVE.W #$9300,D3; MOVE.B D0,D3; MOVE.W D3,(A1)
        .w({0xE048})                          // LSR.W #8,D0
        .w({0x363C, 0x9400, 0x1600, 0x3283})
        .w({0x2008, 0xE288})  // MOVE.L A0,D0; LSR.L #1,D0
        .w({0x363C, 0x9500, 0x1600, 0x3283})
        .w({0xE088})  // LSR.L #8,D0
        .w({0x363C, 0x9600, 0x1600, 0x3283})
        .w({0xE088})
        .w({0x363C, 0x9700, 0x1600})          // MOVE.W #$9700,D3; MOVE.B D0,D3
        .w({0x0203, 0x007F, 0x3283})          // ANDI.B #$7F,D3; MOVE.W D3,(A1)
        .w({0x7000, 0x3001, 0xE588, 0xE448})  // MOVEQ #0,D0; MOVE.W D1,D0; LSL.L #2,D0; LSR.W #2,D0
        .w({0x2600})                          // MOVE.L D0,D3
        .w({0x0080, 0x0080, 0x4000})          // ORI.L #$00804000,D0
        .w({0x21C0, 0xE3D8})                  // MOVE.L D0,$E3D8.w
        .w({0x40E7, 0x46FC, 0x2700})          // MOVE SR,-(SP); MOVE #$2700,SR
        .w({0x33FC, 0x0100, 0x00A1, 0x1100})  // MOVE.W #$100,$A11100
        .label("grant")
        .w({0x0839, 0x0000, 0x00A1, 0x1100})  // BTST #0,$A11100
        .b_short(0x66, "grant")
        .w({0x32B8, 0xE3DA, 0x32B8, 0xE3D8})          // MOVE.W $E3DA.w,(A1); MOVE.W $E3D8.w,(A1)
        .b_word(0x61, 0x01C500)                       // $01C392: BSR.W func_01C500
        .w({0x32BC, 0x8164})                          // MOVE.W #$8164,(A1)
        .w({0x4279, 0x00A1, 0x1100})                  // CLR.W $A11100
        .w({0x2408})                                  // MOVE.L A0,D2
        .b_word(0x6A, 0x01C3B8)                       // BPL.W
        .w({0x0043, 0x4000, 0x4843, 0x0243, 0x0003})  // ORI.W #$4000,D3; SWAP D3; ANDI.W #3,D3
        .w({0x2283})                                  // MOVE.L D3,(A1)
        .w({0x33D0, 0x00C0, 0x0000})                  // MOVE.W (A0),$C00000
        .w({0x46DF})                                  // $01C3B8: MOVE (SP)+,SR
        .w({0x4CDF, 0x020C})                          // MOVEM.L (SP)+,D2-D3/A1
        .w({0x4E75})
        .put(rom);
    put_01C500(rom);
    for (uint32_t a = 0x0AFF00; a < 0x0B0100; a += 2) rom.put16(a, rom_pattern(a));
}

GuestCall dma_work_ram() {
    GuestCall c =
        GuestCall().d(0, 6).d(1, 0xF800).a(0, 0xFFFF8000).ram16(0xFFDC5C, 0x0F03).sr(0x2300);
    for (int i = 0; i < 6; ++i)
        c.ram16(0xFF8000 + 2 * i, static_cast<uint16_t>(0xA5C3 + 0x1111 * i));
    return c;
}

// The resource drawer with everything it reaches: the cursor cell, the
// plain loader entry, the loader and the DMA chain.
void put_01C79C(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C79C)
        .w({0x3F38, 0xB06A, 0x3F38, 0xDC5C})  // MOVE.W $B06A.w,-(SP); MOVE.W $DC5C.w,-(SP)
        .w({0x08F8, 0x0004, 0xDC5C})          // BSET #4,$DC5C.w
        .w({0x48E7, 0xF6F0})                  // MOVEM.L D0-D3/D5-D6/A0-A3,-(SP)
        .w({0x3C01, 0x47F8, 0xD92C})          // MOVE.W D1,D6; LEA $D92C.w,A3
        .label("line")
        .w({0xE24D})            // LSR.W #1,D5
        .b_short(0x64, "skip")  // BCC.S
        .w({0x701F})            // MOVEQ #31,D0
        .label("copy")
        .w({0x17B0, 0x0000, 0x0000})  // MOVE.B 0(A0,D0.W),0(A3,D0.W)
        .dbra(0, "copy")
        .b_short(0x60, "next")
        .label("skip")
        .b_short(0x67, "done")  // BEQ.S
        .label("next")
        .w({0xD0FC, 0x0020, 0xD6FC, 0x0020})  // ADDA.W #32,A0; ADDA.W #32,A3
        .b_short(0x60, "line")
        .label("done")
        .w({0x3A38, 0xB06C, 0x0245, 0xF800})  // MOVE.W $B06C.w,D5; ANDI.W #$F800,D5
        .w({0x342F, 0x000E, 0x5342})          // MOVE.W 14(SP),D2; SUBQ.W #1,D2
        .label("row")
        .b_word(0x61, 0x01CAAE)       // $01C7E0: BSR.W func_01CAAE
        .w({0x3006, 0xC0D1})          // MOVE.W D6,D0; MULU (A1),D0
        .w({0xD06F, 0x0002, 0xE340})  // ADD.W 2(SP),D0; ASL.W #1,D0
        .w({0x322F, 0x000A, 0x5341})  // MOVE.W 10(SP),D1; SUBQ.W #1,D1
        .label("cell")
        .w({0x3631, 0x0004})  // MOVE.W 4(A1,D0.W),D3
        .w({0xD644, 0xBB43, 0x3083,
            0x5440})  // ADD.W D4,D3; EOR.W D5,D3; MOVE.W D3,(A0); ADDQ.W #2,D0
        .dbra(1, "cell")
        .w({0x5278, 0xB06A, 0x5246})  // ADDQ.W #1,$B06A.w; ADDQ.W #1,D6
        .dbra(2, "row")
        .b_word(0x61, 0x01C82C)               // $01C80E: BSR.W func_01C82C
        .w({0x4CDF, 0x0F6F})                  // MOVEM.L (SP)+,D0-D3/D5-D6/A0-A3
        .w({0x31DF, 0xDC5C, 0x31DF, 0xB06A})  // MOVE.W (SP)+,$DC5C.w; MOVE.W (SP)+,$B06A.w
        .w({0x4E75})
        .put(rom);
    Asm(0x01C82C).w({0x42B8, 0xE6C6}).put(rom);  // CLR.L $E6C6.w, on into the loader
    put_01C830(rom);
    put_01CAAE(rom);
    put_dma(rom);
}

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
                      .ram16(0xFFB068, 4)
                      .ram16(0xFFB06A, 3)
                      .ram16(0xFFB06C, 0x8800)
                      .ram16(0xFFB06E, 0)
                      .ram16(0xFFDC5C, 0x0004)
                      .ram32(0xFFE6C6, 0xFF8100);
    c.ram16(0xFF8000, 10).ram16(0xFF8002, 4);  // a tile map 10 cells wide
    for (int i = 0; i < 40; ++i)
        c.ram16(0xFF8004 + 2 * i, static_cast<uint16_t>(0x0801 * i + 0x2003));
    for (int i = 0; i < 128; ++i) c.ram8(0xFF9000 + i, static_cast<uint8_t>(i * 7 + 1));
    c.ram16(0xFF8400, 1);  // one raw tile
    for (int i = 0; i < 16; ++i) c.ram16(0xFF8402 + 2 * i, static_cast<uint16_t>(0x2468 * (i + 3)));
    return c;
}

// The rectangle copy of a record at A1 with its cell address and the
// VRAM-copy DMA.
void put_01C3D2(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C3D2)
        .w({0x48E7, 0xF000})     // MOVEM.L D0-D3,-(SP)
        .w({0x3629, 0x000E})     // MOVE.W 14(A1),D3
        .b_word(0x60, 0x01C3FA)  // BRA.W to the DBRA
        .label("row")
        .w({0x2049})                          // MOVEA.L A1,A0
        .b_word(0x61, 0x01C408)               // $01C3E0: BSR.W func_01C408
        .w({0x3400, 0x41E9, 0x0006})          // MOVE.W D0,D2; LEA 6(A1),A0
        .b_word(0x61, 0x01C408)               // $01C3EA
        .w({0x3200, 0x3029, 0x000C, 0xD040})  // MOVE.W D0,D1; MOVE.W 12(A1),D0; ADD.W D0,D0
        .b_word(0x61, 0x01C436)               // $01C3F6: BSR.W func_01C436
        .dbra(3, "row")
        .w({0x43E9, 0x0010})  // LEA 16(A1),A1
        .w({0x4CDF, 0x000F})  // MOVEM.L (SP)+,D0-D3
        .w({0x4E75})
        .put(rom);
    put_01C408(rom);
    Asm(0x01C436)
        .w({0x48E7, 0xF040})  // MOVEM.L D0-D3/A1,-(SP)
        .w({0x3F38, 0xDC5C, 0x08F8, 0x0004, 0xDC5C})
        .w({0x43F9, 0x00C0, 0x0004})  // LEA $C00004,A1
        .w({0x32BC, 0x8154, 0x32BC, 0x8F01})
        .w({0x363C, 0x9300, 0x1600, 0x3283})  // length, low
        .w({0xE048})                          // LSR.W #8,D0
        .w({0x363C, 0x9400, 0x1600, 0x3283})
        .w({0x363C, 0x9500, 0x1602, 0x3283})  // source, low (MOVE.B D2,D3)
        .w({0xE04A})                          // LSR.W #8,D2
        .w({0x363C, 0x9600, 0x1602, 0x3283})
        .w({0x32BC, 0x97C0})                  // MOVE.W #$97C0,(A1)
        .w({0x7000, 0x3001, 0xE588, 0xE448})  // MOVEQ #0,D0; MOVE.W D1,D0; LSL.L #2,D0; LSR.W #2,D0
        .w({0x4840, 0x0040, 0x00C0})          // SWAP D0; ORI.W #$C0,D0
        .w({0x21C0, 0xE3D8})                  // MOVE.L D0,$E3D8.w
        .w({0x33FC, 0x0100, 0x00A1, 0x1100})  // MOVE.W #$100,$A11100
        .label("grant")
        .w({0x0839, 0x0000, 0x00A1, 0x1100})  // BTST #0,$A11100
        .b_short(0x66, "grant")
        .w({0x32B8, 0xE3D8, 0x32B8, 0xE3DA})  // MOVE.W $E3D8.w,(A1); MOVE.W $E3DA.w,(A1)
        .b_word(0x61, 0x01C500)               // $01C4A6
        .w({0x32BC, 0x8164, 0x32BC, 0x8F02})
        .w({0x4279, 0x00A1, 0x1100})  // CLR.W $A11100
        .w({0x31DF, 0xDC5C})          // MOVE.W (SP)+,$DC5C.w
        .w({0x4CDF, 0x020F})          // MOVEM.L (SP)+,D0-D3/A1
        .w({0x4E75})
        .put(rom);
    put_01C500(rom);
}

void put_01BF9A(tvxq_test::SyntheticRom &rom) {
    Asm(0x01BF9A)
        .w({0x2F08, 0x41F8, 0xD92C})  // MOVE.L A0,-(SP); LEA $D92C.w,A0
        .label("clear")
        .w({0x4298})                  // CLR.L (A0)+
        .w({0xB1FC, 0xFFFF, 0xD9AC})  // CMPA.L #$FFFFD9AC,A0
        .b_short(0x66, "clear")
        .b_word(0x61, 0x01BFD0)  // $01BFAA
        .w({0x205F, 0x4E75})     // MOVEA.L (SP)+,A0; RTS
        .put(rom);
    put_01BFD0(rom);
}

void put_01C650(tvxq_test::SyntheticRom &rom) {
    Asm(0x01C650)
        .w({0x3F38, 0xDC5C, 0x08F8, 0x0004, 0xDC5C})
        .w({0x4240})                  // CLR.W D0
        .b_word(0x61, 0x01CAD8)       // $01C65C
        .w({0x303C, 0x3FFF, 0x4281})  // MOVE.W #$3FFF,D0; CLR.L D1
        .label("clear")
        .w({0x2081})  // MOVE.L D1,(A0)
        .dbra(0, "clear")
        .w({0x31DF, 0xDC5C, 0x4E75})
        .put(rom);
    put_01CAD8(rom);
}

// Rows 1-3 of plane A from column 2 to rows 3-5 of plane B from column 5.
GuestCall rectangle_record() {
    const uint16_t record[8] = {2, 1, 1, 5, 3, 2, 4, 3};
    GuestCall c = planes().a(1, 0xFF8000).d(0, 0x11112222).d(3, 0x33334444).ram16(0xFFDC5C, 0x0001);
    for (int i = 0; i < 8; ++i) c.ram16(0xFF8000 + 2 * i, record[i]);
    return c;
}

// A colour map at $FF8100 named by tile_colour_map_pointer.
GuestCall with_colour_map(GuestCall c) {
    const uint8_t map[8] = {0x5E, 0xDC, 0x1A, 0x98, 0x76, 0x04, 0x32, 0x1F};
    for (int i = 0; i < 8; ++i) c.ram8(0xFF8100 + i, map[i]);
    return c.ram32(0xFFE6C6, 0xFF8100).ram16(0xFFDC5C, 0x0201);
}

GuestCall raw_block_through_map() {
    GuestCall c = GuestCall().a(2, 0xFF8200).d(4, 0x0013).a(1, 0x12345678);
    c.ram16(0xFF8200, 1);  // one raw tile
    for (int i = 0; i < 16; ++i) c.ram16(0xFF8202 + 2 * i, static_cast<uint16_t>(0x1357 * (i + 1)));
    return with_colour_map(c);
}

GuestCall ring_flush_through_map() {
    GuestCall c = GuestCall().d(1, 10).d(3, 0x0400).a(1, 0xFFFFE7AC).d(4, 0x77);
    for (int i = 0; i < 10; ++i) c.ram8(0xFFE7AC + i, static_cast<uint8_t>(0x31 * i + 0x0F));
    return with_colour_map(c);
}

GuestCall mapped_upload() {
    GuestCall c =
        GuestCall().d(0, 4).d(1, 0x0802).a(0, 0xFF8000).a(1, 0xFF8100).ram16(0xFFDC5C, 0x0506);
    const uint16_t words[4] = {0x0123, 0xF00F, 0x4567, 0x89AB};
    const uint8_t map[8] = {0x5E, 0xDC, 0x1A, 0x98, 0x76, 0x04, 0x32, 0x1F};
    for (int i = 0; i < 4; ++i) c.ram16(0xFF8000 + 2 * i, words[i]);
    for (int i = 0; i < 8; ++i) c.ram8(0xFF8100 + i, map[i]);
    return c;
}

GuestCall planes() {
    return GuestCall()
        .ram16(0xFFB01E, 0xC000)
        .ram16(0xFFB020, 6)
        .ram16(0xFFB022, 0xE000)
        .ram16(0xFFB024, 6)
        .ram16(0xFFB026, 0xB000)
        .ram16(0xFFB028, 6);
}

GuestCall palette(uint16_t counter) {
    GuestCall c;
    uint32_t seed = counter * 77u + 5;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        c.ram16(0xFFD92C + 2 * i, static_cast<uint16_t>(seed >> 12));
    }
    return c.ram16(0xFFD92A, counter).ram16(0xFFDC5C, 0x0102).d(5, 0x55555555).sr(0x2704);
}

class FloorAgreement : public VideoTest, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(FloorAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    rom_ = tvxq_test::SyntheticRom();
    c.code(rom_);
    auto prime = [] {
        uint32_t seed = 99;
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245u + 12345u;
            g_machine.vdp.cram[i] = static_cast<uint16_t>(seed >> 8) & 0x0EEE;
        }
        for (uint32_t a = 0; a < 0x10000; ++a)
            g_machine.vdp.vram[a] = static_cast<uint8_t>(a * 13 + (a >> 8));
    };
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
    return {
        {"CommandOfBFFE", 0x01CAD8, func_01CAD8, put_01CAD8,
         [] { return GuestCall().d(0, 0x1234BFFE); }},
        {"CommandOfZero", 0x01CAD8, func_01CAD8, put_01CAD8,
         [] { return GuestCall().d(0, 0).sr(0x271F); }},
        {"CursorWindow", 0x01CAAE, func_01CAAE, put_01CAAE,
         [] { return planes().ram16(0xFFB068, 7).ram16(0xFFB06A, 9).ram16(0xFFB06E, 8); }},
        {"CursorWraps", 0x01CAAE, func_01CAAE, put_01CAAE,
         [] {
             return planes().ram16(0xFFB068, 0xFFFF).ram16(0xFFB06A, 0x0400).ram16(0xFFB06E, 4);
         }},
        {"CellAddress", 0x01C408, func_01C408, put_01C408,
         [] {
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
             return planes()
                 .d(0, 3)
                 .d(1, 2)
                 .d(2, 0x1234)
                 .ram16(0xFFB02A, 32)
                 .ram16(0xFFB068, 62)
                 .ram16(0xFFB06A, 31)
                 .ram16(0xFFB06E, 0);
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
             return GuestCall()
                 .d(0, 0x20)
                 .d(1, 0x1000)
                 .a(0, 0x0AFFF0)
                 .ram16(0xFFDC5C, 0x0102)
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

INSTANTIATE_TEST_SUITE_P(Routines, FloorAgreement, ::testing::ValuesIn(floor_cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace game_video
