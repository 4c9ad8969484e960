// The interpreter's loop, its plain characters and its command handlers
// against the interpreter floor running the same 68000 code, assembled here
// at the routines' own addresses, with a stand-in for the cursor
// addressing that computes the cell from the plane table in the image and
// natively alike. Registers, condition codes, work RAM, VRAM and the bus
// accesses must agree, and the cycles the native routines charge must be
// what the native timing table gives for the floor's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/recomp_ops.h"
#include "tests/support/agreement.h"
#include "tests/support/asm68k.h"
#include "tests/support/guest_call.h"

namespace interpreter_test {
namespace {

using tvxq_test::Asm68k;
using tvxq_test::FloorCase;
using tvxq_test::GuestCall;
using namespace ops;

// Runs short text records through the interpreter twice, once as assembled 68000 code and once as
// the registered native routines, and compares the outcomes. A case's factory builds the registers
// and RAM with print, put_interpreter fills a synthetic image, and the test body maps the same
// addresses to native functions before handing both to expect_native_matches_floor. The command
// table, the assembled routines and the native table have to name the same addresses, since
// control passes between routines by address.
constexpr uint32_t kPadHandler = 0x100100;  // entry 0 of the command table
constexpr uint32_t kText = 0xFF2000;

// The cursor cell from the plane table entry the selector names; A0 the
// data port; D0 and D1 kept.
constexpr const char *kCursorCellListing = R"(
            MOVEM.L D0-D1,-(SP)
            LEA     $B01E.w,A0
            ADDA.W  $B06E.w,A0
            MOVE.W  $B06A.w,D0
            LSL.W   #6,D0
            ADD.W   $B068.w,D0
            ADD.W   D0,D0
            ADD.W   (A0),D0
            MOVE.W  D0,D1
            ANDI.W  #$3FFF,D0
            ORI.W   #$4000,D0
            ROL.W   #2,D1
            ANDI.W  #3,D1
            MOVE.W  D0,$C00004
            MOVE.W  D1,$C00004
            LEA     $C00000,A0
            MOVEM.L (SP)+,D0-D1
            RTS
)";
// Mirrors the listing instruction by instruction, so the two must change together or the compared
// registers, flags, accesses and cycles drift apart. With row 5, column 3 and base 0xC000 the cell
// is 0xC000 + 2 * (5 * 64 + 3) = 0xC286, sent to the control port as 0x4286 and then 0x0003.
void cursor_cell() {
    movem_to<L>(kD0 | kD1, PreDec(7));
    lea(AbsW(ram::kPlaneABase), An(0));
    adda<W>(AbsW(ram::kCursorPlane), An(0));
    move<W>(AbsW(ram::kCursorRow), Dn(0));
    lsl<W>(Imm(6), Dn(0));
    add<W>(AbsW(ram::kCursorColumn), Dn(0));
    add<W>(Dn(0), Dn(0));
    add<W>(Ind(0), Dn(0));
    move<W>(Dn(0), Dn(1));
    andi<W>(0x3FFF, Dn(0));
    ori<W>(0x4000, Dn(0));
    rol<W>(Imm(2), Dn(1));
    andi<W>(3, Dn(1));
    move<W>(Dn(0), AbsL(0xC00004));
    move<W>(Dn(1), AbsL(0xC00004));
    lea(AbsL(0xC00000), An(0));
    movem_from<L>(PostInc(7), kD0 | kD1);
    rts();
}
void pad_handler() { rts(); }

// The loop, the plain path of the character routine and the handlers, at
// their addresses; the large and tall paths are not taken by these cases.
void put_interpreter(tvxq_test::SyntheticRom &rom) {
    Asm68k(rom::kCursorCell, kCursorCellListing).put(rom);
    Asm68k(kPadHandler, "RTS").put(rom);
    // The loop negates a byte that is zero or negative and uses it as the index here: 0 reaches
    // the pad handler, 0xFF entry 1, 0xFC entry 4 and 0xF8 entry 8. Bytes 0x01 to 0x7F are plain
    // characters and never index this table.
    const uint32_t entries[9] = {kPadHandler, 0x014974, 0x014988, 0x01499E, 0x0149AE,
                                 0x0149BE,    0x0149CE, 0x0149DE, 0x0149EE};
    for (int i = 0; i < 9; ++i) rom.put32(0x014950 + 4 * i, entries[i]);
    // The character routine adds this offset to 0x146E80 and then reads 4 bytes further on, so the
    // tile words start at 0x146E80 + 0x100 + 4 = 0x146F84. For 'A' the word is 0x141; with tile
    // base 0x10 and attribute 0x2000 the cell becomes 0x2151.
    rom.put32(0x146E84, 0x100);
    for (int c = 0; c < 128; ++c) rom.put16(0x146F84 + 2 * c, static_cast<uint16_t>(0x100 + c));
    // The length word counts itself, hence the subtraction of 2. Entering at the DBF lets an empty
    // record fall straight through without reading a byte. The explicit branch sizes and the two
    // filler words hold the labels at the addresses checked below.
    const Asm68k loop(0x01480E, R"(
            MOVE.W  $DC5C.w,-(SP)
            BSET    #4,$DC5C.w
            MOVEM.L D0-D3/A0/A2-A3,-(SP)
            LEA     $B046.w,A3
            JSR     $01CAAE
            MOVE.W  $B06C.w,D2
            MOVE.W  (A1)+,D3
            SUBQ.W  #2,D3
            BRA.W   test
    next:   MOVE.B  (A1)+,D0
            EXT.W   D0
            BGT.W   character
            NEG.W   D0
            LSL.W   #2,D0
            LEA     $014950,A2
            MOVEA.L 0(A2,D0.W),A2
            JSR     (A2)
            BRA.S   test
            DC.W    0,0                     ; not reached
    character:
            BSR.S   $014860
    test:   DBF     D3,next
            MOVEM.L (SP)+,D0-D3/A0/A2-A3
            MOVE.W  (SP)+,$DC5C.w
            RTS
    )");
    EXPECT_EQ(loop.end(), 0x014860u);
    EXPECT_EQ(loop.address("character"), 0x014850u);
    loop.put(rom);
    // '@' writes tile 0x7FF plus the attribute, while '^' writes nothing and must set the VDP
    // address again, because only a data port write moves it on. A style word of 4 ends in ILLEGAL
    // and one of 6 branches to an address where no code is put, so cases must keep to styles 0 and
    // 1.
    Asm68k(0x014860, R"(
            MOVE.W  $B070.w,D1
            CMPI.W  #6,D1
            BEQ.W   $0149FC
            CMPI.W  #4,D1
            BEQ.W   large
            CMPI.B  #'@',D0
            BNE.S   caret
            MOVE.W  #$07FF,D0
            ADD.W   D2,D0
            MOVE.W  D0,(A0)
            ADDQ.W  #1,$B068.w
            RTS
    caret:  CMPI.B  #'^',D0
            BNE.S   tile
            ADDQ.W  #1,$B068.w
            JMP     $01CAAE
    tile:   LEA     $146E80,A2
            ADDA.L  4(A2),A2
            ADD.W   D0,D0
            MOVE.W  4(A2,D0.W),D0
            ADD.W   0(A3,D1.W),D0
            ADD.W   D2,D0
            MOVE.W  D0,(A0)
            ADDQ.W  #1,$B068.w
            RTS
    large:  ILLEGAL
    )")
        .put(rom);
    // Each handler takes its argument through A1 and lowers D3 by one, which keeps the loop from
    // printing arguments as text. The first routine chains five of them, so it uses up five bytes.
    // Handlers that move the cursor or change the plane end in a jump to the cursor addressing,
    // whose RTS then returns to the handler's caller.
    const Asm68k handlers(0x014974, R"(
            BSR.W   $01499E
            BSR.W   $014988
            BSR.W   $0149EE
            BSR.W   $0149AE
            BRA.W   $0149BE
    plane:  MOVE.B  (A1)+,D0
            ANDI.W  #3,D0
            LSL.W   #2,D0
            SUBQ.W  #4,D0
            MOVE.W  D0,$B06E.w
            SUBQ.W  #1,D3
            JMP     $01CAAE
    attribute:
            MOVE.B  (A1)+,D2
            ANDI.W  #7,D2
            ROR.W   #3,D2
            MOVE.W  D2,$B06C.w
            SUBQ.W  #1,D3
            RTS
    column: MOVEQ   #0,D0
            MOVE.B  (A1)+,D0
            MOVE.W  D0,$B068.w
            SUBQ.W  #1,D3
            JMP     $01CAAE
    row:    MOVEQ   #0,D0
            MOVE.B  (A1)+,D0
            MOVE.W  D0,$B06A.w
            SUBQ.W  #1,D3
            JMP     $01CAAE
    across: MOVE.B  (A1)+,D0
            EXT.W   D0
            SUBQ.W  #1,D3
            ADD.W   D0,$B068.w
            JMP     $01CAAE
    down:   MOVE.B  (A1)+,D0
            EXT.W   D0
            SUBQ.W  #1,D3
            ADD.W   D0,$B06A.w
            JMP     $01CAAE
    style:  MOVEQ   #0,D0
            MOVE.B  (A1)+,D0
            ADD.W   D0,D0
            MOVE.W  D0,$B070.w
            SUBQ.W  #1,D3
            RTS
    )");
    // These offsets have to equal the command table's entries; an instruction assembled at another
    // length would send a command into the middle of a handler.
    EXPECT_EQ(handlers.address("plane"), 0x014988u);
    EXPECT_EQ(handlers.address("attribute"), 0x01499Eu);
    EXPECT_EQ(handlers.address("column"), 0x0149AEu);
    EXPECT_EQ(handlers.address("row"), 0x0149BEu);
    EXPECT_EQ(handlers.address("across"), 0x0149CEu);
    EXPECT_EQ(handlers.address("down"), 0x0149DEu);
    EXPECT_EQ(handlers.address("style"), 0x0149EEu);
    EXPECT_EQ(handlers.end(), 0x0149FCu);
    handlers.put(rom);
}

using Bytes = std::vector<uint8_t>;

// The text as a record at kText, the plane table, the tile bases and the
// cursor, something in every register the interpreter keeps.
GuestCall print(const Bytes &text, uint16_t flags = 0x0000) {
    GuestCall c = GuestCall()
                      .ram16(kText, static_cast<uint16_t>(text.size() + 2))
                      .ram16(ram::kPlaneABase, 0xC000)
                      .ram16(ram::kPlaneAShift, 6)
                      .ram16(ram::kPlaneBBase, 0xE000)
                      .ram16(ram::kPlaneBShift, 6)
                      .ram16(ram::kWindowBase, 0xB000)
                      .ram16(ram::kCursorColumn, 3)
                      .ram16(ram::kCursorRow, 5)
                      .ram16(ram::kCursorAttribute, 0x2000)
                      .ram16(ram::kDisplayFlags, flags)
                      .sr(0x2700);
    for (size_t i = 0; i < text.size(); ++i) c.ram8(kText + 2 + static_cast<uint32_t>(i), text[i]);
    // Six different bases make a wrong style visible in the tile word.
    for (uint32_t s = 0; s < 6; ++s)
        c.ram16(ram::kTextTileBase + 2 * s, static_cast<uint16_t>(0x10 * (s + 1)));
    // A distinct pattern in each register, with the upper half filled too, exposes a lost save or
    // a long write where a word write belongs. A1 is then overwritten with the record's address.
    for (int r = 0; r < 8; ++r) c.d(r, 0xD0D0D0D0u + 0x01010101u * r);
    for (int r = 0; r < 7; ++r) c.a(r, 0xA0A0A0A0u + 0x01010101u * r);
    c.a(1, kText);
    return c;
}

// Every case reaches the cursor addressing through the routine table once,
// from the loop's own call; the handlers' transfers to it are tail jumps.
std::vector<FloorCase> cases() {
    const auto code = put_interpreter;
    return {
        {"Characters", 0x01480E, func_01480E, code,
         [] {
             return print({'T', 'V', 'X', 'Q', 0x7F});
         },
         1},
        {"EmptyRecord", 0x01480E, func_01480E, code, [] { return print({}); }, 1},
        {"LastTileAndTransparentSpace", 0x01480E, func_01480E, code,
         [] {
             // From column 3, the '^' characters skip columns 4 and 6, leaving tiles in columns 3,
             // 5 and 7.
             return print({'@', '^', 'A', '^', '@'});
         },
         1},
        {"ColumnRowAndRelativeMoves", 0x01480E, func_01480E, code,
         [] {
             // 'A' lands at column 10, row 5; 'B' at column 11, row 7; the move by -2 puts 'C' at
             // column 10, and the move down by 3 puts 'D' at column 11, row 10.
             return print({0xFC, 10, 'A', 0xFB, 7, 'B', 0xFA, 0xFE, 'C', 0xF9, 3, 'D'});
         },
         1},
        {"MoveBelowColumnZeroWraps", 0x01480E, func_01480E, code,
         [] {
             // Column 0 minus 1 is 0xFFFF, and 5 * 64 + 0xFFFF wraps in 16 bits to 319, which is
             // column 63 of row 4.
             return print({0xFC, 0, 0xFA, 0xFF, 'E'});
         },
         1},
        {"AttributePlaneAndStyle", 0x01480E, func_01480E, code,
         [] {
             // Attribute 5 rotates to 0xA000. Plane argument 2 gives selector 4, and argument 0
             // gives -4, the entry before plane A's. 'H' in style 1 uses the second tile base:
             // 0x148 + 0x20 + 0xA000 = 0xA168.
             return print({0xFD, 5, 'F', 0xFE, 2, 'G', 0xF8, 1, 'H', 0xFE, 0, 'I'});
         },
         1},
        {"FiveArgumentCommand", 0x01480E, func_01480E, code,
         [] {
             // The arguments are taken in the order attribute, plane, style, column, row, so 'J'
             // and 'K' go to columns 20 and 21 of row 9.
             return print({0xFF, 3, 3, 1, 20, 9, 'J', 'K'});
         },
         1},
        {"ZeroPadByte", 0x01480E, func_01480E, code,
         [] {
             return print({'L', 'M', 'N', 0});
         },
         1},
        {"BusyFlagAlreadySet", 0x01480E, func_01480E, code,
         [] {
             // The high byte 0x12 already has bit 4 set, so the loop must put back the saved word
             // rather than clear the bit on exit.
             return print({'O', 0xFC, 1, 'P'}, 0x1234);
         },
         1},
    };
}

class InterpreterAgreement : public ::testing::TestWithParam<FloorCase> {
protected:
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(InterpreterAgreement, NativeMatchesTheInterpretedCode) {
    const FloorCase &c = GetParam();
    tvxq_test::SyntheticRom rom;
    c.code(rom);
    tvxq_test::GuestTable table;
    table.add(rom::kCursorCell, cursor_cell)
        .add(kPadHandler, pad_handler)
        .add(0x01480E, func_01480E)
        .add(0x014860, func_014860)
        .add(0x014974, func_014974)
        .add(0x014988, func_014988)
        .add(0x01499E, func_01499E)
        .add(0x0149AE, func_0149AE)
        .add(0x0149BE, func_0149BE)
        .add(0x0149CE, func_0149CE)
        .add(0x0149DE, func_0149DE)
        .add(0x0149EE, func_0149EE);
    const tvxq_test::AgreementSetup base =
        tvxq_test::stand_ins_natively(rom, table, c.dispatched_calls);
    // The VDP's auto-increment of 2, as the layout set-up leaves it.
    const tvxq_test::AgreementSetup setup{[&] {
                                              base.before_native();
                                              // Plain characters are written one after another
                                              // without a new address, so the increment has to be
                                              // in place before either run. It follows the base
                                              // hook on both sides to give them the same start.
                                              m68k_write16(0xC00004, 0x8F02);
                                          },
                                          [&] {
                                              base.before_floor();
                                              m68k_write16(0xC00004, 0x8F02);
                                          },
                                          c.dispatched_calls};
    tvxq_test::expect_native_matches_floor(c, setup);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, InterpreterAgreement, ::testing::ValuesIn(cases()),
                         tvxq_test::floor_case_name);

}  // namespace
}  // namespace interpreter_test
