// The listing assembler against the 68000's own encodings: one line per
// case and the words the 68000 reads for it, worked out by hand from the
// instruction formats; the interpreter's decoder must take the same words
// for the same instruction class and length. Then labels, the origin and
// the fault messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/m68k_interp.h"
#include "tests/support/asm68k.h"
#include "tests/support/synthetic_rom.h"

namespace {

using tvxq_test::Asm68k;
using tvxq_test::Asm68kError;

constexpr uint32_t kAt = 0x010000;  // where each line is assembled
constexpr int32_t kData = -1;       // not an instruction: no decoder check

struct Encoding {
    const char *line;
    std::vector<uint16_t> words;
    int32_t cls;
};

void PrintTo(const Encoding &e, std::ostream *os) { *os << e.line; }

const Encoding kEncodings[] = {
    // Moves and the addressing modes.
    {"MOVEQ #71,D1", {0x7247}, kM68kMoveq},
    {"moveq #-1,d7", {0x7EFF}, kM68kMoveq},
    {"MOVE.W $B072.w,D1", {0x3238, 0xB072}, kM68kMove},
    {"MOVE.W $FFB072.w,D1", {0x3238, 0xB072}, kM68kMove},
    {"MOVE.B #3,(A6)+", {0x1CFC, 0x0003}, kM68kMove},
    {"MOVE.L D2,896(A0)", {0x2142, 0x0380}, kM68kMove},
    {"MOVE.L D2,(896,A0)", {0x2142, 0x0380}, kM68kMove},
    {"MOVE.L (A4),3584(A0)", {0x2154, 0x0E00}, kM68kMove},
    {"MOVE.W D0,-(SP)", {0x3F00}, kM68kMove},
    {"MOVE.W (SP)+,$DC5C.w", {0x31DF, 0xDC5C}, kM68kMove},
    {"MOVE.L #$C0000000,4(A0)", {0x217C, 0xC000, 0x0000, 0x0004}, kM68kMove},
    {"MOVE.W $C00004,D2", {0x3439, 0x00C0, 0x0004}, kM68kMove},
    {"MOVE.W $C00004.l,D2", {0x3439, 0x00C0, 0x0004}, kM68kMove},
    {"MOVE.B 0(A2,D0.W),D1", {0x1232, 0x0000}, kM68kMove},
    {"MOVE.W -2(A0,D2.L),D2", {0x3430, 0x28FE}, kM68kMove},
    {"MOVE.W (A1,A2.W),D0", {0x3031, 0xA000}, kM68kMove},
    {"MOVE.W (-2,A0,D2),D2", {0x3430, 0x20FE}, kM68kMove},
    {"MOVE.W $010040(PC,D0.W),D1", {0x323B, 0x003E}, kM68kMove},
    {"MOVE.B #':',-(A1)", {0x133C, 0x003A}, kM68kMove},
    {"MOVEA.L #$C00000,A0", {0x207C, 0x00C0, 0x0000}, kM68kMovea},
    {"MOVEA.W $C374.w,A6", {0x3C78, 0xC374}, kM68kMovea},
    {"MOVE.L A1,A0", {0x2049}, kM68kMovea},
    {"LEA $D586.w,A0", {0x41F8, 0xD586}, kM68kLea},
    {"LEA $C00000,A1", {0x43F9, 0x00C0, 0x0000}, kM68kLea},
    {"LEA $010014(PC),A2", {0x45FA, 0x0012}, kM68kLea},
    {"LEA ($010014,PC),A2", {0x45FA, 0x0012}, kM68kLea},
    {"PEA (A0)", {0x4850}, kM68kPea},
    {"MOVEM.L D0-D2,-(SP)", {0x48E7, 0xE000}, kM68kMovem},
    {"MOVEM.L (SP)+,D0-D2", {0x4CDF, 0x0007}, kM68kMovem},
    {"MOVEM.L D1/A0-A2,-(SP)", {0x48E7, 0x40E0}, kM68kMovem},
    {"MOVEM.L (SP)+,D1/A0-A2", {0x4CDF, 0x0702}, kM68kMovem},
    {"MOVEM.W D0-D1,-(SP)", {0x48A7, 0xC000}, kM68kMovem},
    {"MOVEM.L D0-D7/A0-A6,-(SP)", {0x48E7, 0xFFFE}, kM68kMovem},
    {"MOVEM.W 4(A0),D0/A1", {0x4CA8, 0x0201, 0x0004}, kM68kMovem},
    {"MOVEM.L D3,(A1)", {0x48D1, 0x0008}, kM68kMovem},
    {"MOVEP.W 0(A0),D0", {0x0108, 0x0000}, kM68kMovep},
    {"MOVEP.L D1,4(A2)", {0x03CA, 0x0004}, kM68kMovep},
    // Single operand.
    {"CLR.W (A6)+", {0x425E}, kM68kClr},
    {"CLR.L $E6C6.w", {0x42B8, 0xE6C6}, kM68kClr},
    {"TST.W $D92A.w", {0x4A78, 0xD92A}, kM68kTst},
    {"TST.B D0", {0x4A00}, kM68kTst},
    {"NEG.W D0", {0x4440}, kM68kNeg},
    {"NEGX.B D1", {0x4001}, kM68kNegx},
    {"NOT.W D3", {0x4643}, kM68kNot},
    {"EXT.L D0", {0x48C0}, kM68kExt},
    {"EXT.W D0", {0x4880}, kM68kExt},
    {"SWAP D0", {0x4840}, kM68kSwap},
    {"EXG D0,D1", {0xC141}, kM68kExg},
    {"EXG A0,A1", {0xC149}, kM68kExg},
    {"EXG D2,A3", {0xC58B}, kM68kExg},
    {"EXG A3,D2", {0xC58B}, kM68kExg},
    {"TAS (A0)", {0x4AD0}, kM68kTas},
    {"NBCD D0", {0x4800}, kM68kNbcd},
    // Arithmetic and logic.
    {"ADD.W D1,D0", {0xD041}, kM68kAdd},
    {"ADD.W $C378.w,D0", {0xD078, 0xC378}, kM68kAdd},
    {"ADD.W D1,(A6)+", {0xD35E}, kM68kAdd},
    {"ADD.W #1,D0", {0xD07C, 0x0001}, kM68kAdd},
    {"ADD.L A0,D1", {0xD288}, kM68kAdd},
    {"ADDA.W D1,A2", {0xD4C1}, kM68kAdda},
    {"ADDA.L 4(A1),A1", {0xD3E9, 0x0004}, kM68kAdda},
    {"ADD.W D1,A2", {0xD4C1}, kM68kAdda},
    {"ADDI.W #96,D1", {0x0641, 0x0060}, kM68kAddi},
    {"ADDI.L #16667,$EB78.w", {0x06B8, 0x0000, 0x411B, 0xEB78}, kM68kAddi},
    {"ADDQ.W #4,A0", {0x5848}, kM68kAddq},
    {"ADDQ.L #8,A0", {0x5088}, kM68kAddq},
    {"ADDQ.B #1,4(A0)", {0x5228, 0x0004}, kM68kAddq},
    {"SUBQ.W #1,$D92A.w", {0x5378, 0xD92A}, kM68kSubq},
    {"SUB.W D3,D0", {0x9043}, kM68kSub},
    {"SUBA.L A1,A0", {0x91C9}, kM68kSuba},
    {"SUBI.L #$156D56,D0", {0x0480, 0x0015, 0x6D56}, kM68kSubi},
    {"SUBX.W D1,D0", {0x9141}, kM68kSubx},
    {"ADDX.L -(A1),-(A0)", {0xD189}, kM68kAddx},
    {"CMP.W D6,D0", {0xB046}, kM68kCmp},
    {"CMPA.L A5,A6", {0xBDCD}, kM68kCmpa},
    {"CMPA.W #$BD34,A6", {0xBCFC, 0xBD34}, kM68kCmpa},
    {"CMPI.W #100,$D92A.w", {0x0C78, 0x0064, 0xD92A}, kM68kCmpi},
    {"CMPI.W #-32,D1", {0x0C41, 0xFFE0}, kM68kCmpi},
    {"CMPM.B (A0)+,(A1)+", {0xB308}, kM68kCmpm},
    {"AND.L 16(A5),D2", {0xC4AD, 0x0010}, kM68kAnd},
    {"AND.W D3,D5", {0xCA43}, kM68kAnd},
    {"ANDI.W #$F,D4", {0x0244, 0x000F}, kM68kAndi},
    {"ANDI.B #$3F,D1", {0x0201, 0x003F}, kM68kAndi},
    {"OR.B D4,D3", {0x8604}, kM68kOr},
    {"OR.W D0,(A1)", {0x8151}, kM68kOr},
    {"ORI.W #$4000,D0", {0x0040, 0x4000}, kM68kOri},
    {"EOR.W D3,D1", {0xB741}, kM68kEor},
    {"EORI.L #$C0000020,D6", {0x0A86, 0xC000, 0x0020}, kM68kEori},
    {"MULU #3,D2", {0xC4FC, 0x0003}, kM68kMulu},
    {"MULU.W D2,D3", {0xC6C2}, kM68kMulu},
    {"MULS #$FF90,D0", {0xC1FC, 0xFF90}, kM68kMuls},
    {"DIVU #10,D0", {0x80FC, 0x000A}, kM68kDivu},
    {"DIVS D1,D0", {0x81C1}, kM68kDivs},
    {"CHK (A0),D1", {0x4390}, kM68kChk},
    {"ABCD D0,D1", {0xC300}, kM68kAbcd},
    {"SBCD -(A0),-(A1)", {0x8308}, kM68kSbcd},
    // The status register.
    {"ORI #$10,CCR", {0x003C, 0x0010}, kM68kOriCcr},
    {"ANDI #$FE,CCR", {0x023C, 0x00FE}, kM68kAndiCcr},
    {"EORI #1,CCR", {0x0A3C, 0x0001}, kM68kEoriCcr},
    {"ORI #$0700,SR", {0x007C, 0x0700}, kM68kOriSr},
    {"ANDI #$F8FF,SR", {0x027C, 0xF8FF}, kM68kAndiSr},
    {"EORI #$2000,SR", {0x0A7C, 0x2000}, kM68kEoriSr},
    {"MOVE #$2700,SR", {0x46FC, 0x2700}, kM68kMoveSr},
    {"MOVE SR,-(SP)", {0x40E7}, kM68kMoveSr},
    {"MOVE (SP)+,SR", {0x46DF}, kM68kMoveSr},
    {"MOVE D0,CCR", {0x44C0}, kM68kMoveCcr},
    {"MOVE A0,USP", {0x4E60}, kM68kMoveUsp},
    {"MOVE USP,A1", {0x4E69}, kM68kMoveUsp},
    // Shifts and rotates.
    {"LSL.W #3,D1", {0xE749}, kM68kLsl},
    {"LSR.W #1,D0", {0xE248}, kM68kLsr},
    {"LSL.L #2,D0", {0xE588}, kM68kLsl},
    {"LSL.W D2,D1", {0xE569}, kM68kLsl},
    {"ASR.L #8,D3", {0xE083}, kM68kAsr},
    {"ASL.W #2,D0", {0xE540}, kM68kAsl},
    {"ROR.W #4,D3", {0xE85B}, kM68kRor},
    {"ROL.B #1,D0", {0xE318}, kM68kRol},
    {"ROXR.W #1,D0", {0xE250}, kM68kRoxr},
    {"ROXL.L D1,D2", {0xE3B2}, kM68kRoxl},
    {"LSL (A0)", {0xE3D0}, kM68kLsl},
    {"ASR $C000.w", {0xE0F8, 0xC000}, kM68kAsr},
    // Bits and conditions.
    {"BTST #3,$DC64.w", {0x0838, 0x0003, 0xDC64}, kM68kBtst},
    {"BSET #6,$DC5C.w", {0x08F8, 0x0006, 0xDC5C}, kM68kBset},
    {"BCLR #1,$DC5C.w", {0x08B8, 0x0001, 0xDC5C}, kM68kBclr},
    {"BCHG #31,D0", {0x0840, 0x001F}, kM68kBchg},
    {"BTST #1,D2", {0x0802, 0x0001}, kM68kBtst},
    {"BTST D1,(A0)", {0x0310}, kM68kBtst},
    {"BSET D0,D1", {0x01C1}, kM68kBset},
    {"ST $D92A.w", {0x50F8, 0xD92A}, kM68kScc},
    {"SEQ D0", {0x57C0}, kM68kScc},
    {"SNE (A0)", {0x56D0}, kM68kScc},
    // Flow, with targets as addresses from $010000.
    {"BRA.S $010010", {0x600E}, kM68kBra},
    {"BEQ.S $010000", {0x67FE}, kM68kBcc},
    {"BHI.S $010080", {0x627E}, kM68kBcc},
    {"BGE.B $010010", {0x6C0E}, kM68kBcc},
    {"BNE.W $010100", {0x6600, 0x00FE}, kM68kBcc},
    {"BLT.W $00F000", {0x6D00, 0xEFFE}, kM68kBcc},
    {"BRA $010004", {0x6000, 0x0002}, kM68kBra},
    {"BSR.W $011000", {0x6100, 0x0FFE}, kM68kBsr},
    {"BSR.S $010040", {0x613E}, kM68kBsr},
    {"BHS.S $010004", {0x6402}, kM68kBcc},
    {"BLO.S $010004", {0x6502}, kM68kBcc},
    {"DBRA D0,$010000", {0x51C8, 0xFFFE}, kM68kDbcc},
    {"DBF D7,$010000", {0x51CF, 0xFFFE}, kM68kDbcc},
    {"DBEQ D1,$010010", {0x57C9, 0x000E}, kM68kDbcc},
    {"JMP $01480E", {0x4EF9, 0x0001, 0x480E}, kM68kJmp},
    {"JMP (A0)", {0x4ED0}, kM68kJmp},
    {"JSR $01C820", {0x4EB9, 0x0001, 0xC820}, kM68kJsr},
    {"JSR $1000.w", {0x4EB8, 0x1000}, kM68kJsr},
    {"JSR (A2)", {0x4E92}, kM68kJsr},
    {"JSR $010100(PC)", {0x4EBA, 0x00FE}, kM68kJsr},
    {"RTS", {0x4E75}, kM68kRts},
    {"RTE", {0x4E73}, kM68kRte},
    {"RTR", {0x4E77}, kM68kRtr},
    {"NOP", {0x4E71}, kM68kNop},
    {"TRAP #15", {0x4E4F}, kM68kTrap},
    {"LINK A6,#-8", {0x4E56, 0xFFF8}, kM68kLink},
    {"UNLK A6", {0x4E5E}, kM68kUnlk},
    {"STOP #$2700", {0x4E72, 0x2700}, kM68kStop},
    // Inline data.
    {"DC.W $1234,5", {0x1234, 0x0005}, kData},
    {"DC.L $12345678", {0x1234, 0x5678}, kData},
    {"DC.B 1,2,'A',$FF", {0x0102, 0x41FF}, kData},
    {"DC.W -1", {0xFFFF}, kData},
};

class Asm68kEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(Asm68kEncoding, AssemblesToTheWordsThe68000Reads) {
    const Encoding &e = GetParam();
    const Asm68k a(kAt, e.line);
    EXPECT_EQ(a.words(), e.words);
    if (e.cls == kData) return;
    tvxq_test::SyntheticRom rom;
    a.put(rom);
    rom.install();
    DecodedInsn d;
    ASSERT_TRUE(m68k_decode(kAt, &d));
    EXPECT_EQ(d.cls, e.cls) << m68k_class_name(d.cls);
    EXPECT_EQ(d.length, static_cast<int32_t>(2 * e.words.size()));
}

INSTANTIATE_TEST_SUITE_P(Lines, Asm68kEncoding, ::testing::ValuesIn(kEncodings));

// Labels forward and back, PC-relative data and the layout they give at the
// origin; comments, blank lines and labels on lines of their own.
TEST(Asm68k, LabelsResolveToAddressesFromTheOrigin) {
    const Asm68k a(0x020000, R"(
    start:  LEA     table(PC),A0    ; the four bytes below
            MOVEQ   #2,D0
    loop:   MOVE.B  (A0)+,D1
            DBRA    D0,loop

            BRA.S   done
            NOP
    done:
            RTS
    table:  DC.B    1,2,3,4
    )");
    EXPECT_EQ(a.words(), (std::vector<uint16_t>{0x41FA, 0x0010, 0x7002, 0x1218, 0x51C8, 0xFFFC,
                                                0x6002, 0x4E71, 0x4E75, 0x0102, 0x0304}));
    EXPECT_EQ(a.address("start"), 0x020000u);
    EXPECT_EQ(a.address("loop"), 0x020006u);
    EXPECT_EQ(a.address("done"), 0x020010u);
    EXPECT_EQ(a.address("table"), 0x020012u);
    EXPECT_EQ(a.end(), 0x020016u);
    EXPECT_THROW(a.address("missing"), Asm68kError);
}

// A test's parameters stand in the listing by name; * is the instruction's
// own address and terms add up.
TEST(Asm68k, SymbolsAndExpressions) {
    const Asm68k a(0x030000, R"(
            MOVE.W  #count,D0
            LEA     buffer.w,A0
            BTST    #bit,$DC5C.w
            BRA.S   *+4
            MOVE.W  D0,buffer+2.w
            MOVEQ   #count-8,D1
    )",
                   {{"count", 7}, {"buffer", 0xD584}, {"bit", 5}});
    EXPECT_EQ(a.words(), (std::vector<uint16_t>{0x303C, 0x0007, 0x41F8, 0xD584, 0x0838, 0x0005,
                                                0xDC5C, 0x6002, 0x31C0, 0xD586, 0x72FF}));
}

struct Fault {
    const char *listing;
    const char *message;
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.listing; }

const Fault kFaults[] = {
    {"        FOO D0", "asm68k line 1 \"FOO D0\": unknown mnemonic 'FOO'"},
    {"\n        MOVEQ #200,D0",
     "asm68k line 2 \"MOVEQ #200,D0\": MOVEQ value 200 out of range -128..127"},
    {"BEQ.S $010100", "short branch displacement 254 out of range"},
    {"BRA.S next\nnext: RTS", "line 1 \"BRA.S next\": short branch displacement 0 out of range"},
    {"BRA.W $020000", "branch displacement 65534 out of range"},
    {"BRA.S $010003", "branch to an odd address"},
    {"NOP\n  BNE.W nowhere", "line 2 \"BNE.W nowhere\": undefined label 'nowhere'"},
    {"MOVE.W 40000(A0),D0", "displacement 40000 out of range"},
    {"MOVE.W 200(A0,D0.W),D1", "index displacement 200 out of range"},
    {"LEA $010100(PC,D0.W),A0", "index displacement 254 out of range"},
    {"MOVE.B A0,D0", "address register as a byte operand"},
    {"LEA D0,A1", "addressing mode not taken here"},
    {"MOVE.W D0,$010000(PC)", "addressing mode not taken here"},
    {"ADDQ.W #9,D0", "quick value 9 out of range 1..8"},
    {"x: NOP\nx: RTS", "line 2 \"x: RTS\": label 'x' defined twice"},
    {"MOVE.W (A0,D0", "bad operand"},
    {"MOVE.Q D0,D1", "unknown size '.Q'"},
    {"MOVE.W D0", "expects 2 operands, has 1"},
    {"BTST #8,(A0)", "bit number 8 out of range 0..7"},
    {"BTST.L #3,(A0)", "a bit in memory is .B"},
    {"MOVE.W $12345.w,D0", "address $12345 out of range for .W"},
    {"MOVE.B #256,D0", "immediate $100 out of range for .B"},
    {"MOVEA.B D0,A0", "size not taken by this instruction"},
    {"CMP.W D0,(A0)", "CMP needs a register destination"},
    {"ADD.W #1,(A0)", "needs a data register on one side"},
    {"DC.B 1,2,3", "DC.B takes an even number of bytes"},
    {"MOVE.W D9,D0", "undefined label 'D9'"},
};

class Asm68kFault : public ::testing::TestWithParam<Fault> {};

TEST_P(Asm68kFault, NamesTheLineAndWhatIsWrong) {
    const Fault &f = GetParam();
    try {
        Asm68k a(kAt, f.listing);
        ADD_FAILURE() << "assembled to " << a.words().size() << " words";
    } catch (const Asm68kError &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(f.message));
    }
}

INSTANTIATE_TEST_SUITE_P(Listings, Asm68kFault, ::testing::ValuesIn(kFaults));

}  // namespace
