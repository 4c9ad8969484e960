// Behaviour of the interpreter floor that the per-instruction reference
// cases do not reach: refusals, the fetch view, the coverage bitmap, cycle
// estimates, TRAP vectoring, the call/jump target list, the side-effect-free
// RTS, the SR-write yield hook and the operand helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/m68k/m68k_interp.h"
#include "tests/m68k/m68k_flat_bus.h"

using namespace m68k_test;

namespace {

// Runs single 68000 instructions through m68k_decode and exec_one and checks the outcome in the
// global g_cpu, in memory and in the access counters. M68kFloor gives a test a zeroed flat memory
// and known registers, and its step() pokes code, decodes it and executes it; M68kFloorRuntimeView
// uses g_rom and g_ram through the default bus instead. Refusals, Decode and Timing feed a table
// of cases through one test body apiece. The CPU, bus table and fetch view are globals, so the
// fixtures reset what their tests depend on.
class M68kFloor : public ::testing::Test {
protected:
    // Memory, registers and counters are process-wide, so they are wiped before a test. The bus
    // goes in first, then its memory and logs are cleared. TrapVectorsThroughTheGuestTable also
    // calls this in the middle of a test, so it must work on a bus that is already installed.
    void SetUp() override {
        flat_bus_install();
        std::memset(flat_mem(), 0, kFlatSize);
        flat_write_log_clear();
        flat_counts_clear();
        std::memset(&g_cpu, 0, sizeof g_cpu);
        g_cpu.SR = 0x2700;
        g_cpu.A[7] = 0x00F000;
        // Just the count is reset; entries of g_m68ki_discover beyond it may be left from an
        // earlier test and mean nothing.
        g_m68ki_discover_count = 0;
        m68k_interp_clear_illegal_ea();
    }
    void TearDown() override { flat_bus_uninstall(); }

    // Places code at pc, decodes and executes one instruction there.
    int step(uint32_t pc, const std::vector<uint16_t> &code, uint32_t *next = nullptr) {
        // Returns the status of exec_one: 0 when the instruction was carried out, 1 when it was
        // refused. Registers and memory carry over between calls, so a test can chain
        // instructions.
        flat_poke_words(pc, code);
        m68k_decode(pc, &insn_);
        // A marker that no test expects as an address, so a comparison with next fails if exec_one
        // leaves it unset.
        uint32_t n = 0xDEADBEEF;
        int st = exec_one(&insn_, &n);
        if (next) *next = n;
        return st;
    }
    DecodedInsn insn_{};
};

// ---------------------------------------------------------------------------

struct RefusalCase {
    const char *what;
    std::vector<uint16_t> code;
    int cls;
};

class Refusals : public M68kFloor, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, AreReportedAndChangeNothing) {
    const RefusalCase &c = GetParam();
    g_cpu.D[1] = 0;  // divisor of the division cases
    // Source of the DIVS.W (A0)+ case: it reads a zero word at $2000. The comparison below then
    // also requires that A0 still holds $2000, so the postincrement must not survive a refusal.
    g_cpu.A[0] = 0x2000;
    flat_poke16(0x2000, 0);
    const CpuContext before = g_cpu;
    // Cleared so that values left by the previous case cannot pass the checks below.
    g_m68ki_bad_pc = 0;
    g_m68ki_bad_op = 0;
    ASSERT_EQ(step(0x1000, c.code), 1) << c.what;
    EXPECT_EQ(insn_.cls, c.cls) << c.what;
    EXPECT_EQ(g_m68ki_bad_pc, 0x1000u) << c.what;
    EXPECT_EQ(g_m68ki_bad_op, c.code[0]) << c.what;
    EXPECT_EQ(std::memcmp(&before, &g_cpu, sizeof g_cpu), 0) << c.what << ": registers changed";
    EXPECT_TRUE(flat_write_log().empty()) << c.what << ": memory written";
}

// Decoding and refusing are separate steps. Some rows are words the decoder gives no instruction
// class (kM68kInvalid, kM68kUndefined), others have a class of their own that the floor does not
// execute, such as CHK and MOVEP, and the two divisions are refused over their operand, not their
// opcode.
INSTANTIATE_TEST_SUITE_P(
    M68k, Refusals,
    ::testing::Values(RefusalCase{"ILLEGAL", {0x4AFC}, kM68kInvalid},
                      RefusalCase{"line A", {0xA123}, kM68kInvalid},
                      RefusalCase{"line F", {0xF800}, kM68kInvalid},
                      RefusalCase{"STOP #$2700", {0x4E72, 0x2700}, kM68kStop},
                      RefusalCase{"RESET", {0x4E70}, kM68kReset},
                      RefusalCase{"TRAPV", {0x4E76}, kM68kTrapv},
                      RefusalCase{"MOVEP.W 4(A0),D0", {0x0108, 0x0004}, kM68kMovep},
                      RefusalCase{"CHK.W D1,D0", {0x4181}, kM68kChk},
                      RefusalCase{"MOVEC", {0x4E7A, 0x0801}, kM68kMovec},
                      RefusalCase{"RTD (68010)", {0x4E74, 0x0004}, kM68kUndefined},
                      RefusalCase{"MOVE from CCR (68010)", {0x42C0}, kM68kUndefined},
                      RefusalCase{"EXTB.L (68020)", {0x49C0}, kM68kUndefined},
                      RefusalCase{"TST.W A0 (68020)", {0x4A48}, kM68kUndefined},
                      RefusalCase{"MOVEQ with bit 8", {0x7100}, kM68kUndefined},
                      RefusalCase{"DIVU.W D1,D0 by zero", {0x80C1}, kM68kDivu},
                      RefusalCase{"DIVS.W (A0)+,D0 by zero", {0x81D8}, kM68kDivs}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) {
        return "case" + std::to_string(i.index);
    });

TEST_F(M68kFloor, DivisionByZeroDoesNotTrap) {
    // The vector of the zero-divide exception stays unread and no frame is pushed.
    g_cpu.D[1] = 0x10000;  // low word zero
    // DIVU.W D1,D0 takes a 16-bit divisor, so $10000 counts as zero although the register is not.
    // The access count of 0 rules out a vector read and a stack write; the instruction fetch is
    // not counted.
    EXPECT_EQ(step(0x1000, {0x80C1}), 1);
    EXPECT_EQ(g_cpu.A[7], 0x00F000u);
    EXPECT_EQ(flat_access_count(), 0u);
}

// ---------------------------------------------------------------------------

struct DecodeCase {
    const char *what;
    std::vector<uint16_t> code;
    // Size is 0 for byte, 1 for word, 2 for long and -1 where the record has none; length is in
    // bytes and includes the extension words.
    int cls, size, length;
    // The fields are six-bit effective addresses, mode * 8 + register, with -1 for absent: $29 is
    // mode 5, register 1, so d16(A1). For a shift by register, src_field holds the count register
    // instead, as in ROXR.L D3,D4 with 3 and 4.
    int src_field, dst_field, reg;
    // data carries an immediate, shift count, register mask or trap number. The word immediate of
    // SUBI.W #-1 is sign-extended to $FFFFFFFF, while the operand of ANDI to SR stays $F8FF.
    uint32_t data, target;
    // 0 for instructions without a destination and where it depends on a register, as with JSR
    // (A0); target is then not compared.
    int target_known;
};

class Decode : public M68kFloor, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Decode, ClassFieldsAndLength) {
    const DecodeCase &c = GetParam();
    flat_poke_words(0x1000, c.code);
    DecodedInsn d;
    ASSERT_TRUE(m68k_decode(0x1000, &d));
    EXPECT_EQ(d.cls, c.cls) << c.what;
    EXPECT_EQ(d.size, c.size) << c.what;
    EXPECT_EQ(d.length, c.length) << c.what;
    EXPECT_EQ(d.word_count * 2, d.length) << c.what;
    EXPECT_EQ(d.src_field, c.src_field) << c.what;
    EXPECT_EQ(d.dst_field, c.dst_field) << c.what;
    EXPECT_EQ(d.reg, c.reg) << c.what;
    EXPECT_EQ(d.data, c.data) << c.what;
    EXPECT_EQ(d.target_known, c.target_known) << c.what;
    if (c.target_known) {
        EXPECT_EQ(d.target, c.target) << c.what;
    }
    // Runs to the decoded count, not to the size of the table row: BSR.S with $FF is given three
    // words, and one of them belongs to the instruction.
    for (int i = 0; i < d.word_count; ++i)
        EXPECT_EQ(d.words[i], c.code[i]) << c.what << " word " << i;
}

INSTANTIATE_TEST_SUITE_P(
    M68k, Decode,
    ::testing::Values(
        DecodeCase{"MOVE.L abs.l,abs.l",
                   {0x23F9, 0x00FF, 0x0010, 0x00FF, 0x0020},
                   kM68kMove,
                   2,
                   10,
                   0x39,
                   0x39,
                   -1,
                   0,
                   0,
                   0},
        DecodeCase{
            "MOVEA.W d16(A1),A2", {0x3469, 0x0004}, kM68kMovea, 1, 4, 0x29, 0x0A, 2, 0, 0, 0},
        DecodeCase{"MOVEQ #-2,D3", {0x76FE}, kM68kMoveq, 2, 2, -1, -1, 3, 0xFFFFFFFEu, 0, 0},
        DecodeCase{"ORI.L #imm,abs.l",
                   {0x00B9, 0x1234, 0x5678, 0x00FF, 0x0000},
                   kM68kOri,
                   2,
                   10,
                   0x39,
                   -1,
                   -1,
                   0x12345678u,
                   0,
                   0},
        DecodeCase{
            "SUBI.W #-1,D0", {0x0440, 0xFFFF}, kM68kSubi, 1, 4, 0x00, -1, -1, 0xFFFFFFFFu, 0, 0},
        DecodeCase{"ANDI to SR", {0x027C, 0xF8FF}, kM68kAndiSr, 1, 4, -1, -1, -1, 0xF8FFu, 0, 0},
        DecodeCase{
            "BSET #3,d16(A0)", {0x08E8, 0x0003, 0x0010}, kM68kBset, 0, 6, 0x28, -1, -1, 3, 0, 0},
        DecodeCase{"BTST D2,#imm", {0x053C, 0x0081}, kM68kBtst, 0, 4, 0x3C, -1, 2, 0, 0, 0},
        DecodeCase{"BRA.S", {0x6006}, kM68kBra, -1, 2, -1, -1, -1, 0, 0x1008, 1},
        DecodeCase{"BNE.W", {0x6600, 0xFFFE}, kM68kBcc, -1, 4, -1, -1, -1, 0, 0x1000, 1},
        DecodeCase{"BSR.S with displacement byte $FF",
                   {0x61FF, 0x0001, 0x0000},
                   kM68kBsr,
                   -1,
                   2,
                   -1,
                   -1,
                   -1,
                   0,
                   0x1001,
                   1},
        DecodeCase{"DBF D7", {0x51CF, 0xFFFC}, kM68kDbcc, 1, 4, -1, -1, 7, 0, 0x0FFE, 1},
        DecodeCase{
            "JSR abs.l", {0x4EB9, 0x0001, 0xCCD4}, kM68kJsr, -1, 6, 0x39, -1, -1, 0, 0x01CCD4, 1},
        DecodeCase{"JSR abs.w (sign-extended)",
                   {0x4EB8, 0xE8DE},
                   kM68kJsr,
                   -1,
                   4,
                   0x38,
                   -1,
                   -1,
                   0,
                   0xFFFFE8DEu,
                   1},
        DecodeCase{"JMP d16(PC)", {0x4EFA, 0x0010}, kM68kJmp, -1, 4, 0x3A, -1, -1, 0, 0x1012, 1},
        DecodeCase{"JSR (A0)", {0x4E90}, kM68kJsr, -1, 2, 0x10, -1, -1, 0, 0, 0},
        DecodeCase{"LSL.W #8,D1", {0xE149}, kM68kLsl, 1, 2, -1, -1, 1, 8, 0, 0},
        DecodeCase{"ROXR.L D3,D4", {0xE6B4}, kM68kRoxr, 2, 2, 3, -1, 4, 0, 0, 0},
        DecodeCase{"ASR.W (A0) memory shift", {0xE0D0}, kM68kAsr, 1, 2, 0x10, -1, -1, 1, 0, 0},
        DecodeCase{"ABCD -(A1),-(A2)", {0xC509}, kM68kAbcd, 0, 2, 0x21, -1, 2, 0, 0, 0},
        DecodeCase{"ADDX.L D1,D2", {0xD581}, kM68kAddx, 2, 2, 0x01, -1, 2, 0, 0, 0},
        DecodeCase{"MOVEM.L D0-D7/A0-A6,-(A7)",
                   {0x48E7, 0xFFFE},
                   kM68kMovem,
                   2,
                   4,
                   0x27,
                   -1,
                   -1,
                   0xFFFE,
                   0,
                   0},
        DecodeCase{"MOVEM.W d16(PC),D0",
                   {0x4CBA, 0x0001, 0x0008},
                   kM68kMovem,
                   1,
                   6,
                   0x3A,
                   -1,
                   -1,
                   1,
                   0,
                   0},
        DecodeCase{"TRAP #5", {0x4E45}, kM68kTrap, -1, 2, -1, -1, -1, 5, 0, 0},
        DecodeCase{"LINK A6,#-8", {0x4E56, 0xFFF8}, kM68kLink, -1, 4, -1, -1, 6, 0xFFFFFFF8u, 0, 0},
        DecodeCase{"EXG D1,A2", {0xC38A}, kM68kExg, 2, 2, 0x0A, -1, 1, 0x11, 0, 0},
        DecodeCase{"CMPM.B (A0)+,(A1)+", {0xB308}, kM68kCmpm, 0, 2, 0x18, -1, 1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<DecodeCase> &i) { return "case" + std::to_string(i.index); });

TEST_F(M68kFloor, EveryOpcodeWordDecodes) {
    // Each word decodes to a class in range and a length that fits the record;
    // only the documented groups are invalid (84).
    int invalid = 0;
    // The counter is wider than 16 bits because a uint16_t could not reach the end value.
    // Extension words read as zero, since the loop writes $1000 alone.
    for (uint32_t op = 0; op < 0x10000; ++op) {
        flat_poke16(0x1000, static_cast<uint16_t>(op));
        DecodedInsn d;
        ASSERT_TRUE(m68k_decode(0x1000, &d));
        ASSERT_GE(d.cls, 0);
        ASSERT_LT(d.cls, kM68kClassCount);
        ASSERT_GE(d.length, 2);
        ASSERT_LE(d.word_count, 8);
        if (d.cls == kM68kInvalid) ++invalid;
        if (d.cls == kM68kUndefined) {
            ASSERT_EQ(d.length, 2) << std::hex << op;
        }
    }
    EXPECT_EQ(invalid, 2 * 4096 + 1);  // line A, line F and ILLEGAL
}

// ---------------------------------------------------------------------------
// Fetch view and coverage, on the runtime's own view of g_rom and g_ram.

class M68kFloorRuntimeView : public ::testing::Test {
protected:
    // Unlike the flat fixture, this one leaves g_rom and g_ram as they are, so a test must write
    // the bytes it depends on. Passing nullptr selects the default fetch view, which the first
    // test below inspects.
    void SetUp() override {
        m68k_interp_bus_reset_defaults();
        m68k_interp_set_fetch_view(nullptr);
        std::memset(&g_cpu, 0, sizeof g_cpu);
        g_cpu.SR = 0x2700;
        g_cpu.A[7] = 0xFFFF00;
    }
};

TEST_F(M68kFloorRuntimeView, FetchViewReadsRomRamAndOpenBus) {
    g_rom[0x1234] = 0x4E;
    g_rom[0x1235] = 0x71;
    g_ram[0x0010] = 0x70;
    g_ram[0x0011] = 0x05;
    EXPECT_EQ(rom_read16(0x1234), 0x4E71);
    EXPECT_EQ(rom_read16(0xFF0010), 0x7005);
    EXPECT_EQ(rom_read16(0x01FF0010), 0x7005);  // only the low 24 bits count
    EXPECT_EQ(rom_read16(0x400000), 0xFFFF);
    EXPECT_EQ(rom_read16(0xA00000), 0xFFFF);
    EXPECT_EQ(rom_read16(0xFEFFFE), 0xFFFF);
    const M68kBusView *v = m68k_interp_fetch_view();
    EXPECT_EQ(v->base, g_rom);
    EXPECT_EQ(v->limit, 0x1000000u);
    EXPECT_NE(v->fetch, nullptr);

    DecodedInsn d;
    m68k_decode(0x1234, &d);
    EXPECT_EQ(d.cls, kM68kNop);
    m68k_decode(0xFF0010, &d);
    EXPECT_EQ(d.cls, kM68kMoveq);
    m68k_decode(0x500000, &d);  // unmapped: reads $FFFF
    EXPECT_EQ(d.words[0], 0xFFFF);
    EXPECT_EQ(d.cls, kM68kInvalid);
}

TEST_F(M68kFloorRuntimeView, ViewWithoutCallbackReadsFFBeyondLimit) {
    static const uint8_t bytes[4] = {0x4E, 0x71, 0x4E, 0x75};
    // The limit of 3 cuts off the last array byte: the word at 2 takes $4E from the array and $FF
    // for the byte beyond, although $75 is stored there.
    M68kBusView view{bytes, 3, nullptr};
    m68k_interp_set_fetch_view(&view);
    EXPECT_EQ(rom_read16(0), 0x4E71);
    EXPECT_EQ(rom_read16(2), 0x4EFF);
    EXPECT_EQ(rom_read32(0), 0x4E714EFFu);
    // The default view spans 16 MiB over the 4 MiB image buffer; without a
    // callback nothing past the buffer is read.
    M68kBusView wide{g_rom, 0x1000000u, nullptr};
    m68k_interp_set_fetch_view(&wide);
    g_rom[0x3FFFFF] = 0x12;
    EXPECT_EQ(rom_read16(0x3FFFFE), 0x0012 | (g_rom[0x3FFFFE] << 8));
    EXPECT_EQ(rom_read16(0x400000), 0xFFFF);
    EXPECT_EQ(rom_read16(0xFFFFFE), 0xFFFF);
    // Puts the default view back, so that no later fetch goes through the local views of this
    // test.
    m68k_interp_set_fetch_view(nullptr);
}

TEST_F(M68kFloorRuntimeView, CoverageMarksExecutedRomWordsOnly) {
    m68k_interp_exec_cov_clear();
    struct At {
        uint32_t pc;
        bool marked;
    };
    const At cases[] = {
        {0x01234A, true}, {0x000200, true}, {0x3FFFFE, true}, {0x400000, false}, {0xFF0000, false}};
    for (const At &c : cases) {
        // The record is filled in by hand, so no code needs to sit at the address. That allows a
        // probe of $400000, where nothing is mapped.
        DecodedInsn d{};
        d.pc = c.pc;
        d.cls = kM68kNop;
        d.words[0] = 0x4E71;
        d.word_count = 1;
        d.length = 2;
        uint32_t next = 0;
        ASSERT_EQ(exec_one(&d, &next), 0);
        EXPECT_EQ(next, c.pc + 2);
        EXPECT_EQ(m68k_interp_covered(c.pc), c.marked) << std::hex << c.pc;
    }
    const uint8_t *cov = m68k_interp_exec_cov();
    ASSERT_NE(cov, nullptr);
    // One bit stands for one word: the byte index is pc / 16 and the bit is (pc / 2) modulo 8.
    // $01234A is byte $1234, bit 5, and the last image word $3FFFFE is byte $3FFFF, bit 7.
    EXPECT_EQ(cov[0x1234], 1u << 5);
    EXPECT_EQ(cov[0x0020], 1u << 0);
    EXPECT_EQ(cov[0x3FFFF], 1u << 7);
    EXPECT_FALSE(m68k_interp_covered(0x01234C));
    // A refused instruction was still executed as far as coverage goes.
    DecodedInsn bad{};
    bad.pc = 0x2000;
    bad.cls = kM68kInvalid;
    bad.words[0] = 0x4AFC;
    bad.word_count = 1;
    bad.length = 2;
    uint32_t next = 0;
    // The mark is set although the status is 1, so coverage is no proof that an instruction was
    // completed.
    EXPECT_EQ(exec_one(&bad, &next), 1);
    EXPECT_TRUE(m68k_interp_covered(0x2000));
}

TEST_F(M68kFloorRuntimeView, BareDefaultBusReachesWorkRamOnly) {
    // MOVE.W D0,($FF0010).l ; MOVE.W D0,($100).l on the defaults the floor
    // starts with: work RAM takes the write, the cartridge image does not.
    g_rom[0x3000] = 0x33;
    g_rom[0x3001] = 0xC0;
    g_rom[0x3002] = 0x00;
    g_rom[0x3003] = 0xFF;
    g_rom[0x3004] = 0x00;
    g_rom[0x3005] = 0x10;
    g_rom[0x3006] = 0x33;
    g_rom[0x3007] = 0xC0;
    g_rom[0x3008] = 0x00;
    g_rom[0x3009] = 0x00;
    g_rom[0x300A] = 0x01;
    g_rom[0x300B] = 0x00;
    g_rom[0x100] = 0;
    g_rom[0x101] = 0;
    g_cpu.D[0] = 0xBEEF;
    DecodedInsn d;
    uint32_t next = 0;
    m68k_decode(0x3000, &d);
    ASSERT_EQ(exec_one(&d, &next), 0);
    m68k_decode(next, &d);
    // The write to the image is dropped, not refused: the status is 0 and execution moves on.
    ASSERT_EQ(exec_one(&d, &next), 0);
    EXPECT_EQ(g_ram[0x10], 0xBE);
    EXPECT_EQ(g_ram[0x11], 0xEF);
    EXPECT_EQ(g_rom[0x100], 0);
    EXPECT_EQ(next, 0x300Cu);
}

// ---------------------------------------------------------------------------

struct TimingCase {
    const char *what;
    std::vector<uint16_t> code;
    int cycles;
};

class Timing : public M68kFloor, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(Timing, EstimateMatchesTheFloorsTable) {
    const TimingCase &c = GetParam();
    flat_poke_words(0x1000, c.code);
    DecodedInsn d;
    m68k_decode(0x1000, &d);
    EXPECT_EQ(interp_estimate_cycles(&d), c.cycles) << c.what;
}

// MOVEM shows how the figures build up: 8 plus 4 per register for words, 12 plus 8 per register
// for longs. Three registers as words give 8 + 3 * 4 = 20 and fifteen as longs 12 + 15 * 8 = 132;
// d16(A0) adds 4, so one long register costs 24. ASR.B #8,D0 is 6 plus 2 per bit shifted, 22.
INSTANTIATE_TEST_SUITE_P(
    M68k, Timing,
    ::testing::Values(
        TimingCase{"BRA.S", {0x6002}, 10}, TimingCase{"BEQ.W", {0x6700, 0x0010}, 10},
        TimingCase{"BSR.S", {0x6102}, 18}, TimingCase{"DBF", {0x51C8, 0xFFFE}, 12},
        TimingCase{"RTS", {0x4E75}, 16}, TimingCase{"RTE", {0x4E73}, 20},
        TimingCase{"RTR", {0x4E77}, 20}, TimingCase{"TRAP #0", {0x4E40}, 34},
        TimingCase{"ILLEGAL", {0x4AFC}, 34}, TimingCase{"LINK", {0x4E56, 0xFFF0}, 16},
        TimingCase{"UNLK", {0x4E5E}, 12}, TimingCase{"MULU D1,D0", {0xC0C1}, 70},
        TimingCase{"MULS #imm,D0", {0xC1FC, 0x0003}, 70}, TimingCase{"DIVU D1,D0", {0x80C1}, 140},
        TimingCase{"DIVS D1,D0", {0x81C1}, 150}, TimingCase{"ABCD D1,D0", {0xC101}, 6},
        TimingCase{"SBCD -(A1),-(A0)", {0x8109}, 6}, TimingCase{"EXG D0,D1", {0xC141}, 6},
        TimingCase{"MOVE USP,A0", {0x4E68}, 4}, TimingCase{"TRAPV", {0x4E76}, 4},
        TimingCase{"MOVEP.W", {0x0108, 0x0000}, 16}, TimingCase{"MOVEP.L", {0x0148, 0x0000}, 24},
        TimingCase{"RESET", {0x4E70}, 132}, TimingCase{"MOVEM.W D0-D2,(A0)", {0x4890, 0x0007}, 20},
        TimingCase{"MOVEM.L 15 registers,-(A7)", {0x48E7, 0xFFFE}, 132},
        TimingCase{"MOVEM.L (A7)+,15 registers", {0x4CDF, 0x7FFF}, 132},
        TimingCase{"MOVEM.L d16(A0),D0", {0x4CE8, 0x0001, 0x0010}, 24},
        TimingCase{"ADDX.B", {0xD101}, 4}, TimingCase{"ADDX.L", {0xD181}, 8},
        TimingCase{"SUBX.W -(A1),-(A0)", {0x9149}, 4}, TimingCase{"NOP", {0x4E71}, 4},
        TimingCase{"MOVEQ", {0x7001}, 4}, TimingCase{"MOVE.L A0,-(A7)", {0x2F08}, 12},
        TimingCase{"MOVE.W #imm,D0", {0x303C, 0x1234}, 8},
        TimingCase{"MOVEA.L d16(A0),A1", {0x2268, 0x0004}, 16},
        TimingCase{"MOVE.L (A0),d16(A1)", {0x2350, 0x0004}, 24},
        TimingCase{"JSR abs.l", {0x4EB9, 0x0000, 0x1000}, 20}, TimingCase{"JSR (A0)", {0x4E90}, 16},
        TimingCase{"JMP abs.l", {0x4EF9, 0x0000, 0x1000}, 12}, TimingCase{"JMP (A0)", {0x4ED0}, 8},
        TimingCase{"LEA abs.w", {0x41F8, 0x1000}, 8}, TimingCase{"PEA (A0)", {0x4850}, 12},
        TimingCase{"CLR.W D0", {0x4240}, 4}, TimingCase{"CLR.L D0", {0x4280}, 6},
        TimingCase{"TST.W abs.w", {0x4A78, 0x1000}, 12}, TimingCase{"BTST D1,D0", {0x0300}, 6},
        TimingCase{"BCLR #n,abs.w", {0x08B8, 0x0003, 0x1000}, 20},
        TimingCase{"MOVE SR,-(A7)", {0x40E7}, 14}, TimingCase{"MOVE #imm,SR", {0x46FC, 0x2700}, 16},
        TimingCase{"MOVE (A7)+,SR", {0x46DF}, 16}, TimingCase{"ASR.B #8,D0", {0xE000}, 22},
        TimingCase{"ADDQ.L #2,A0", {0x5488}, 8}),
    [](const ::testing::TestParamInfo<TimingCase> &i) { return "case" + std::to_string(i.index); });

TEST(M68kFloorTiming, MovemWithoutItsMaskWordCountsFourRegisters) {
    DecodedInsn d{};
    d.cls = kM68kMovem;
    d.size = 1;
    d.src_field = 0x10;
    d.words[0] = 0x4890;
    // One word means the record ends before the register mask, so the registers cannot be counted
    // and four are assumed: 24 cycles for words, 44 for longs.
    d.word_count = 1;
    d.length = 2;
    EXPECT_EQ(interp_estimate_cycles(&d), 8 + 4 * 4);
    d.size = 2;
    EXPECT_EQ(interp_estimate_cycles(&d), 12 + 8 * 4);
}

TEST(M68kFloorTiming, EveryDecodableWordHasAPositiveEstimate) {
    // This test uses no fixture, so it installs and removes the flat bus itself; m68k_decode needs
    // it to read the opcode.
    flat_bus_install();
    for (uint32_t op = 0; op < 0x10000; ++op) {
        flat_poke16(0x1000, static_cast<uint16_t>(op));
        DecodedInsn d;
        m68k_decode(0x1000, &d);
        ASSERT_GT(interp_estimate_cycles(&d), 0) << std::hex << op << " " << m68k_class_name(d.cls);
    }
    flat_bus_uninstall();
}

// ---------------------------------------------------------------------------

TEST_F(M68kFloor, TrapVectorsThroughTheGuestTable) {
    // TRAP #3 from supervisor and from user mode: the frame (SR word, then
    // the next address) goes at A7 - 6 either way, S set, T cleared, and the
    // handler address is the low 24 bits of the vector.
    for (uint16_t sr : {uint16_t(0xA71F), uint16_t(0x8015)}) {
        SetUp();
        // TRAP n uses vector 32 + n, so TRAP #3 reads the long at 35 * 4 = $8C. The top byte $FF
        // must be dropped from the handler address.
        flat_poke32((32 + 3) * 4, 0xFF012340);
        g_cpu.SR = sr;
        g_cpu.A[7] = 0x00F000;
        // Differs from A7 so that a swap of the two stack pointers, or a push through USP, would
        // be seen.
        g_cpu.USP = 0x00E000;
        uint32_t next = 0;
        ASSERT_EQ(step(0x1000, {0x4E43}, &next), 0);
        EXPECT_EQ(next, 0x012340u);
        EXPECT_EQ(g_cpu.A[7], 0x00F000u - 6);
        EXPECT_EQ(g_cpu.USP, 0x00E000u);
        EXPECT_EQ(g_cpu.SR, (sr | kSrSupervisor) & ~kSrTrace);
        // The frame holds SR as it was before S and T were changed, then the return address
        // $00001002, high byte first.
        EXPECT_EQ(flat_peek8(0xEFFA), sr >> 8);
        EXPECT_EQ(flat_peek8(0xEFFB), sr & 0xFF);
        EXPECT_EQ(flat_peek8(0xEFFC), 0x00);
        EXPECT_EQ(flat_peek8(0xEFFD), 0x00);
        EXPECT_EQ(flat_peek8(0xEFFE), 0x10);
        EXPECT_EQ(flat_peek8(0xEFFF), 0x02);
    }
}

TEST_F(M68kFloor, TrapThenRteReturnsBehindTheTrap) {
    flat_poke32((32 + 0) * 4, 0x00002000);
    flat_poke_words(0x2000, {0x4E73});  // RTE
    g_cpu.SR = 0x2304;
    uint32_t next = 0;
    ASSERT_EQ(step(0x1000, {0x4E40}, &next), 0);
    ASSERT_EQ(next, 0x2000u);
    // Decodes in place instead of using step(), because the handler is already in memory. The RTE
    // must release the six-byte TRAP frame and restore SR with its Z flag.
    m68k_decode(next, &insn_);
    ASSERT_EQ(exec_one(&insn_, &next), 0);
    EXPECT_EQ(next, 0x1002u);
    EXPECT_EQ(g_cpu.SR, 0x2304);
    EXPECT_EQ(g_cpu.A[7], 0x00F000u);
}

TEST_F(M68kFloor, RteAndMoveToSrKeepOnlyImplementedBits) {
    g_cpu.A[7] = 0x3000;
    // RTE pops an SR word of all ones. $A71F keeps trace, supervisor, the three mask bits and the
    // five condition flags; the remaining bits read back as zero.
    flat_poke16(0x3000, 0xFFFF);
    flat_poke32(0x3002, 0x00004000);
    uint32_t next = 0;
    ASSERT_EQ(step(0x1000, {0x4E73}, &next), 0);
    EXPECT_EQ(g_cpu.SR, 0xA71F);
    EXPECT_EQ(next, 0x4000u);
    EXPECT_EQ(g_cpu.A[7], 0x3006u);
    ASSERT_EQ(step(0x1000, {0x46FC, 0x58E0}), 0);  // MOVE #$58E0,SR
    // $58E0 is the exact complement of $A71F, so the expected result is 0: no implemented bit was
    // written as one.
    EXPECT_EQ(g_cpu.SR, 0x58E0 & 0xA71F);
}

TEST_F(M68kFloor, RtsReadsItsReturnAddressWithPeeksOnly) {
    g_cpu.A[7] = 0xC00000;  // e.g. pointing at the VDP ports
    flat_poke32(0xC00000, 0x0001CCD4);
    flat_counts_clear();
    uint32_t next = 0;
    ASSERT_EQ(step(0x1000, {0x4E75}, &next), 0);
    EXPECT_EQ(next, 0x0001CCD4u);
    EXPECT_EQ(g_cpu.A[7], 0xC00004u);
    EXPECT_EQ(flat_access_count(), 0u);
    // The long return address comes in as two 16-bit peeks. An ordinary read of a device port
    // could change the device's state, which is why the normal access count must stay 0.
    EXPECT_EQ(flat_peek_count(), 2u);
}

TEST_F(M68kFloor, CallsPushTheNextAddressAndListTheirTargets) {
    uint32_t next = 0;
    // JSR $01CCD4 at $1000: return address $1006 at A7 - 4.
    ASSERT_EQ(step(0x1000, {0x4EB9, 0x0001, 0xCCD4}, &next), 0);
    EXPECT_EQ(next, 0x01CCD4u);
    EXPECT_EQ(g_cpu.A[7], 0x00EFFCu);
    EXPECT_EQ(flat_peek8(0xEFFE), 0x10);
    EXPECT_EQ(flat_peek8(0xEFFF), 0x06);
    // BSR.S +4 at $2000; JMP (A0); the same JSR again is listed once.
    ASSERT_EQ(step(0x2000, {0x6104}, &next), 0);
    EXPECT_EQ(next, 0x2006u);
    g_cpu.A[0] = 0x01FF4000;  // listed by its 24-bit bus address
    ASSERT_EQ(step(0x3000, {0x4ED0}, &next), 0);
    // The next address keeps all 32 bits; just the list entry is cut to 24 bits, $FF4000.
    EXPECT_EQ(next, 0x01FF4000u);
    ASSERT_EQ(step(0x1000, {0x4EB9, 0x0001, 0xCCD4}, &next), 0);
    // Four transfers give three entries in order of first appearance, as the repeated JSR is
    // already listed.
    ASSERT_EQ(g_m68ki_discover_count, 3u);
    EXPECT_EQ(g_m68ki_discover[0], 0x01CCD4u);
    EXPECT_EQ(g_m68ki_discover[1], 0x002006u);
    EXPECT_EQ(g_m68ki_discover[2], 0xFF4000u);
    // A7 is not clamped: a push at A7 = 2 wraps below zero.
    g_cpu.A[7] = 2;
    ASSERT_EQ(step(0x1000, {0x4E90}, &next), 0);
    EXPECT_EQ(g_cpu.A[7], 0xFFFFFFFEu);
}

TEST_F(M68kFloor, DiscoverListHoldsAtMost512Targets) {
    for (uint32_t i = 0; i < 600; ++i) {
        g_cpu.A[0] = 0x10000 + 2 * i;
        // A full list must not stop the jump itself: the status stays 0 for the last 88 targets
        // too.
        ASSERT_EQ(step(0x1000, {0x4ED0}), 0);
    }
    EXPECT_EQ(g_m68ki_discover_count, kM68kDiscoverMax);
    EXPECT_EQ(g_m68ki_discover[511], 0x10000u + 2 * 511);
}

static std::vector<uint16_t> s_yields;
static void record_yield(uint16_t sr) { s_yields.push_back(sr); }

TEST_F(M68kFloor, SrWritesThatCanLetTheVblankInReachTheYieldHook) {
    struct Case {
        const char *what;
        std::vector<uint16_t> code;
        uint16_t sr_before;
        bool yields;
    };
    // The SR value after the write matters: a call needs a mask below 6, the level of the vertical
    // interrupt. $2700 and $FEFF gives $2600, mask 6, no call; $2700 xor $0200 gives $2500, mask
    // 5, a call. ORI can set bits but not clear them, so it cannot lower the mask and makes no
    // call even at mask 0. Writes to CCR leave the mask alone and make none either.
    const Case cases[] = {
        {"MOVE #$2500,SR", {0x46FC, 0x2500}, 0x2700, true},
        {"MOVE #$2000,SR", {0x46FC, 0x2000}, 0x2700, true},
        {"MOVE #$2600,SR", {0x46FC, 0x2600}, 0x2700, false},
        {"MOVE #$2700,SR", {0x46FC, 0x2700}, 0x2300, false},
        {"ANDI #$F8FF,SR", {0x027C, 0xF8FF}, 0x2700, true},
        {"ANDI #$FEFF,SR (mask 6)", {0x027C, 0xFEFF}, 0x2700, false},
        {"EORI #$0200,SR", {0x0A7C, 0x0200}, 0x2700, true},
        {"ORI #$0000,SR", {0x007C, 0x0000}, 0x2000, false},
        {"MOVE #0,CCR", {0x44FC, 0x0000}, 0x2000, false},
        {"ANDI #0,CCR", {0x023C, 0x0000}, 0x2000, false},
    };
    g_m68k_interp_bus.sr_write_yield = record_yield;
    for (const Case &c : cases) {
        s_yields.clear();
        g_cpu.SR = c.sr_before;
        ASSERT_EQ(step(0x1000, c.code), 0) << c.what;
        ASSERT_EQ(s_yields.size(), c.yields ? 1u : 0u) << c.what;
        if (c.yields) {
            EXPECT_EQ(s_yields[0], g_cpu.SR) << c.what;
        }
    }
}

TEST_F(M68kFloor, OperandHelpersMoveAddressRegistersOnlyWhenAsked) {
    DecodedInsn d{};
    d.pc = 0x1000;
    d.words[0] = 0x4E71;
    d.words[1] = 0x1234;
    d.words[2] = 0x5678;
    g_cpu.A[0] = 0x2000;
    flat_poke16(0x2000, 0xABCD);
    flat_poke16(0x1FFE, 0x1111);
    M68kEaCursor cur{&d, 1};
    EXPECT_EQ(read_ea_ex(&d, 0x18, 1, &cur, true), 0xABCDu);  // (A0)+, no update
    EXPECT_EQ(g_cpu.A[0], 0x2000u);
    // With true the postincrement is left out, so the same operand can be read again; with false
    // A0 moves by the operand size, here 2.
    EXPECT_EQ(read_ea_ex(&d, 0x18, 1, &cur, false), 0xABCDu);
    EXPECT_EQ(g_cpu.A[0], 0x2002u);
    g_cpu.A[0] = 0x2000;
    write_ea_ex(0x20, 1, &cur, 0x2222, true);  // -(A0), no update
    EXPECT_EQ(g_cpu.A[0], 0x2000u);
    EXPECT_EQ(flat_peek8(0x1FFE), 0x22);
    write_ea_ex(0x20, 0, &cur, 0x33, false);
    EXPECT_EQ(g_cpu.A[0], 0x1FFFu);
    // Immediates and PC-relative operands walk the extension words.
    cur.word = 1;
    EXPECT_EQ(read_ea_ex(&d, 0x3C, 2, &cur, false), 0x12345678u);
    EXPECT_EQ(cur.word, 3);
    cur.word = 1;
    // The base is the address of the extension word, $1000 + 2 * 1, not that of the opcode; the
    // sum is $2236.
    EXPECT_EQ(addr_ea(&d, 0x3A, &cur), 0x1002u + 0x1234u);
    // Number of extension words by addressing mode and size. A byte immediate still takes a full
    // word, and (A0)+ has none.
    EXPECT_EQ(consume_ea_ext(0x3C, 2), 2);
    EXPECT_EQ(consume_ea_ext(0x3C, 0), 1);
    EXPECT_EQ(consume_ea_ext(0x39, 1), 2);
    EXPECT_EQ(consume_ea_ext(0x30, 1), 1);
    EXPECT_EQ(consume_ea_ext(0x18, 2), 0);
}

TEST_F(M68kFloor, WritesWhereNoneMayGoAreFlaggedOrDropped) {
    DecodedInsn d{};
    d.pc = 0x1000;
    d.words[1] = 0x0010;
    g_cpu.A[1] = 0x5000;
    M68kEaCursor cur{&d, 1};
    write_ea_ex(0x09, 1, &cur, 0xFFFF, false);  // data-size write to A1
    // An address register is not a data-alterable operand, so the write is flagged and A1 keeps
    // its value. The flag is cleared afterwards so that the later check concerns just the two
    // ignored writes.
    EXPECT_TRUE(m68k_interp_illegal_ea());
    EXPECT_EQ(g_cpu.A[1], 0x5000u);
    m68k_interp_clear_illegal_ea();
    cur.word = 1;
    write_ea_ex(0x3A, 1, &cur, 0xFFFF, false);  // d16(PC): ignored
    write_ea_ex(0x3C, 1, &cur, 0xFFFF, false);  // #imm: ignored
    EXPECT_FALSE(m68k_interp_illegal_ea());
    EXPECT_TRUE(flat_write_log().empty());
}

TEST_F(M68kFloor, ConditionsFollowTheFlags) {
    struct Case {
        uint16_t ccr;
        int cond;
        bool holds;
    };
    // Numbers follow the condition field of the 68000 opcodes, such as 2 for HI (C and Z both
    // clear), 12 for GE (N equal to V) and 15 for LE (Z set, or N unlike V). So N with V makes 12
    // hold and N alone makes 15 hold. The last row checks that X is not mistaken for C.
    const Case cases[] = {
        {0, 0, true},
        {0, 1, false},
        {0, 2, true},
        {0, 3, false},
        {0, 4, true},
        {0, 6, true},
        {0, 8, true},
        {0, 10, true},
        {0, 12, true},
        {0, 14, true},
        {0, 15, false},
        {kSrZ, 2, false},
        {kSrZ, 3, true},
        {kSrZ, 7, true},
        {kSrZ, 14, false},
        {kSrZ, 15, true},
        {kSrZ, 12, true},
        {kSrC, 2, false},
        {kSrC, 3, true},
        {kSrC, 4, false},
        {kSrC, 5, true},
        {kSrN, 11, true},
        {kSrN, 12, false},
        {kSrN, 13, true},
        {kSrN, 14, false},
        {kSrN, 15, true},
        {kSrN | kSrV, 12, true},
        {kSrN | kSrV, 13, false},
        {kSrN | kSrV, 14, true},
        {kSrN | kSrV, 9, true},
        {kSrV, 12, false},
        {kSrV, 13, true},
        {kSrX, 5, false},
    };
    for (const Case &c : cases) {
        g_cpu.SR = static_cast<uint16_t>(0x2700 | c.ccr);
        EXPECT_EQ(eval_cond(c.cond), c.holds) << "ccr " << c.ccr << " cond " << c.cond;
    }
}

TEST_F(M68kFloor, DisplacementByteFFIsAShortBranchOfMinusOne) {
    // On a 68000 $FF is the 8-bit displacement -1, not the 68020's escape to
    // a long displacement: the instruction is two bytes long and a branch
    // taken lands on its own second byte.
    struct Case {
        const char *what;
        uint16_t op;
        uint16_t sr;
        uint32_t next;
    };
    const Case cases[] = {
        {"BNE.S untaken (Z set) continues 2 bytes on", 0x66FF, 0x2704, 0x1002},
        {"BNE.S taken (Z clear) goes to pc + 2 - 1", 0x66FF, 0x2700, 0x1001},
        {"BEQ.S untaken (Z clear)", 0x67FF, 0x2700, 0x1002},
        {"BRA.S", 0x60FF, 0x2700, 0x1001},
    };
    for (const Case &c : cases) {
        uint32_t next = 0;
        g_cpu.SR = c.sr;
        // The two words after the opcode are bait: read as a long displacement they would make the
        // instruction six bytes long and send a taken branch to $1002 + $20000 = $21002.
        ASSERT_EQ(step(0x1000, {c.op, 0x0002, 0x0000}, &next), 0) << c.what;
        EXPECT_EQ(insn_.length, 2) << c.what;
        EXPECT_EQ(next, c.next) << c.what;
    }
    // BSR.S $FF pushes the address right behind its one word.
    g_cpu.A[7] = 0x8000;
    uint32_t next = 0;
    ASSERT_EQ(step(0x1000, {0x61FF, 0x0002, 0x0000}, &next), 0);
    EXPECT_EQ(next, 0x1001u);
    EXPECT_EQ(g_cpu.A[7], 0x7FFCu);
    EXPECT_EQ(flat_peek8(0x7FFF), 0x02);
    EXPECT_EQ(flat_peek8(0x7FFE), 0x10);
}

TEST_F(M68kFloor, ReadModifyWriteReadsBeforeWriting) {
    // CLR.W (A0) and NOT.B d16(A0) both read the operand first, one accessor
    // call of the operand's size each way.
    g_cpu.A[0] = 0x4000;
    flat_counts_clear();
    ASSERT_EQ(step(0x1000, {0x4250}), 0);
    // One read and one write; a CLR that wrote without reading would count 1.
    EXPECT_EQ(flat_access_count(), 2u);
    flat_counts_clear();
    ASSERT_EQ(step(0x1000, {0x4628, 0x0004}), 0);
    EXPECT_EQ(flat_access_count(), 2u);
    EXPECT_EQ(flat_peek8(0x4004), 0xFF);
    // A long operand is one 32-bit access.
    flat_counts_clear();
    ASSERT_EQ(step(0x1000, {0x2010}), 0);  // MOVE.L (A0),D0
    EXPECT_EQ(flat_access_count(), 1u);
}

}  // namespace
