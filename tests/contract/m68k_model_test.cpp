// The shared 68000 model: flags, conditions, shifts, BCD, multiply and
// divide against hand-worked 68000 results, and both cycle tables, the
// floor's against the floor's own estimate for every opcode word and the
// natives' against the published figures with the fixed ones.
#include "runtime/m68k_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/m68k/m68k_interp.h"
#include "tests/m68k/m68k_flat_bus.h"

namespace {

// Short names for the flag masks, so that a row can spell its expected flags as X | Z | C.
constexpr uint16_t X = kSrX, N = kSrN, Z = kSrZ, V = kSrV, C = kSrC;

// ---------------------------------------------------------------------------
// Arithmetic.

struct AluCase {
    const char *what;
    char op;  // + - c (cmp) x (addx) y (subx) n (neg)
    int size;
    // The helpers take the source first, and a subtraction is d minus s: the borrow row has s 0x02
    // and d 0x01 and expects 0xFF. The upper bits may hold anything for byte and word sizes.
    uint32_t s, d;
    uint16_t sr_in;
    // The value at the operation's own size with zeros above it. Compare rows hold 0 here because
    // a compare yields no value.
    uint32_t result;
    // All five flags are listed, including any the operation must leave alone: CMP.W enters with X
    // set, so X appears again here.
    uint16_t ccr;  // X N Z V C after
};

TEST(M68kModel, ArithmeticResultsAndFlags) {
    // In the ADD.W row the low words give 0x0002, and the upper halves reach neither the result
    // nor the flags. NEG.B of 0x80 is 0 - 0x80, which is 0x80 again in eight bits, hence V beside
    // N. The ADDX rows pin the sticky Z: a non-zero result clears it, but a zero result cannot set
    // it, so a multi-word sum ends with Z set only if all its parts were zero.
    const AluCase cases[] = {
        {"ADD.B carry out, zero", '+', kM68kByte, 0x01, 0xFF, 0, 0x00, X | Z | C},
        {"ADD.B signed overflow", '+', kM68kByte, 0x01, 0x7F, 0, 0x80, N | V},
        {"ADD.W keeps high bits out", '+', kM68kWord, 0xFFFF0001, 0x12340001, 0, 0x0002, 0},
        {"ADD.L carry and overflow", '+', kM68kLong, 0x80000000, 0x80000000, 0, 0, X | Z | V | C},
        {"SUB.B borrow", '-', kM68kByte, 0x02, 0x01, 0, 0xFF, X | N | C},
        {"SUB.W overflow", '-', kM68kWord, 0x0001, 0x8000, 0, 0x7FFF, V},
        {"SUB.L clears X", '-', kM68kLong, 1, 2, X, 1, 0},
        {"CMP.W keeps X", 'c', kM68kWord, 0x0002, 0x0001, X, 0, X | N | C},
        {"CMP.B equal", 'c', kM68kByte, 0x5A, 0x5A, 0, 0, Z},
        {"ADDX.B adds X, zero keeps Z", 'x', kM68kByte, 0xFF, 0x00, X | Z, 0x00, X | Z | C},
        {"ADDX.W non-zero clears Z", 'x', kM68kWord, 0x0001, 0x0001, Z, 0x0002, 0},
        {"ADDX.W zero without Z stays clear", 'x', kM68kWord, 0, 0, 0, 0, 0},
        {"SUBX.L subtracts X", 'y', kM68kLong, 0, 0, X | Z, 0xFFFFFFFF, X | N | C},
        {"NEG.W", 'n', kM68kWord, 0x0001, 0, 0, 0xFFFF, X | N | C},
        {"NEG.B of $80 overflows", 'n', kM68kByte, 0x80, 0, 0, 0x80, X | N | V | C},
        {"NEG.L of 0", 'n', kM68kLong, 0, 0, X, 0, Z},
    };
    for (const AluCase &c : cases) {
        // The system byte is filled with 0x27 so that the last check of the loop can tell whether
        // a helper wrote outside the flags.
        uint16_t sr = static_cast<uint16_t>(0x2700 | c.sr_in);
        // Stays 0 for the compare rows, which match their result column that way; their flags are
        // the real check.
        uint32_t r = 0;
        switch (c.op) {
            case '+': r = m68k_add(c.s, c.d, c.size, sr); break;
            case '-': r = m68k_sub(c.s, c.d, c.size, sr); break;
            case 'c': m68k_cmp(c.s, c.d, c.size, sr); break;
            case 'x': r = m68k_addx(c.s, c.d, c.size, sr); break;
            case 'y': r = m68k_subx(c.s, c.d, c.size, sr); break;
            // Negation has one operand, taken from s; the d column is unused in these rows.
            default: r = m68k_neg(c.s, c.size, sr); break;
        }
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(sr & 0x1F, c.ccr) << c.what;
        EXPECT_EQ(sr & 0xFF00, 0x2700) << c.what;
    }
}

// N and Z are judged at the operand size: 0x12340000 as a word is zero because only the low half
// counts, and 0x80 as a long is neither zero nor negative. A bit test changes Z alone, so N passes
// through: bit 4 of 0x10 is set and clears Z, bit 3 is clear and sets it. Bit number 32 means bit
// 0, which is set in 0x1, so Z stays clear.
TEST(M68kModel, LogicFlagsKeepXAndClearVC) {
    EXPECT_EQ(m68k_flags_logic(X | V | C, 0x8000, kM68kWord), X | N);
    EXPECT_EQ(m68k_flags_logic(0, 0x12340000, kM68kWord), Z);
    EXPECT_EQ(m68k_flags_logic(0, 0x80, kM68kLong), 0);
    EXPECT_EQ(m68k_flags_btst(N | Z, 0x10, 4), N);
    EXPECT_EQ(m68k_flags_btst(N, 0x10, 3), N | Z);
    EXPECT_EQ(m68k_flags_btst(0, 0x1, 32), 0) << "bit numbers wrap at 32";
}

// Each condition against an independent spelling over all 16 NZVC patterns.
TEST(M68kModel, SixteenConditionsOverAllFlagPatterns) {
    for (uint16_t f = 0; f < 16; ++f) {
        const bool c = f & C, v = f & V, z = f & Z, n = f & N;
        // The index is the condition field of the opcode, so the order is fixed by the 68000: T,
        // F, HI, LS, CC, CS, NE, EQ, VC, VS, PL, MI, GE, LT, GT, LE. GE is N equal to V, and GT
        // also needs Z clear.
        const bool want[16] = {true,   false,  !(c || z),    c || z,     !c, c, !z, z, !v, v, !n, n,
                               n == v, n != v, !z && n == v, z || n != v};
        // X and the system byte are set in each call, although no condition depends on them.
        for (int cc = 0; cc < 16; ++cc)
            EXPECT_EQ(m68k_cond(static_cast<uint16_t>(0x2700 | X | f), cc), want[cc])
                << "cc " << cc << " flags " << f;
    }
}

// ---------------------------------------------------------------------------
// Shifts and rotates.

struct ShiftCase {
    const char *what;
    M68kShift kind;
    int size;
    // The operand before the shift, as distinct from the V mask used in the flag columns.
    uint32_t v;
    // The number of places, passed as it is and not reduced to the operand size. The rows include
    // 0, counts equal to the size and counts beyond it, such as 40 for a long.
    unsigned count;
    uint16_t sr_in;
    uint32_t result;
    uint16_t ccr;
};

TEST(M68kModel, ShiftsAndRotates) {
    // C is the last bit shifted out. LSL.B of 0x01 by 8 pushes bit 0 out last, so C is set; by 9 a
    // zero goes out last. ASL.B of 0x20 by 3 runs 0x40, 0x80, 0x00: the sign changes on the way,
    // so V is set although the sign is 0 at both ends. ROXL.B turns a ring of nine bits, the byte
    // and X, so nine places bring 0x5A back. Plain rotates leave X alone.
    const ShiftCase cases[] = {
        {"LSL.W #1 carries the top bit into X and C", kM68kShiftLsl, kM68kWord, 0x8001, 1, 0,
         0x0002, X | C},
        {"LSL.B by 8 keeps bit 0 as the carry", kM68kShiftLsl, kM68kByte, 0x01, 8, 0, 0, X | Z | C},
        {"LSL.B by 9 carries nothing", kM68kShiftLsl, kM68kByte, 0xFF, 9, 0, 0, Z},
        {"count 0 clears C and keeps X", kM68kShiftLsl, kM68kWord, 0x8000, 0, X | C, 0x8000, X | N},
        {"ASL.B sets V when the sign changes on the way", kM68kShiftAsl, kM68kByte, 0x40, 1, 0,
         0x80, N | V},
        {"ASL.B V also for a change that shifts out", kM68kShiftAsl, kM68kByte, 0x20, 3, 0, 0x00,
         X | Z | C | V},
        {"ASL.W no V when the top bits agree", kM68kShiftAsl, kM68kWord, 0xC000, 1, 0, 0x8000,
         X | N | C},
        {"ASL.L by 40 of a non-zero value", kM68kShiftAsl, kM68kLong, 1, 40, 0, 0, Z | V},
        {"ASR.B keeps the sign", kM68kShiftAsr, kM68kByte, 0x81, 1, 0, 0xC0, X | N | C},
        {"ASR.B #8 of a negative value", kM68kShiftAsr, kM68kByte, 0x80, 8, 0, 0xFF, X | N | C},
        {"ASR.W beyond the size", kM68kShiftAsr, kM68kWord, 0x4000, 20, X, 0, Z},
        {"LSR.L #1", kM68kShiftLsr, kM68kLong, 0x80000001, 1, 0, 0x40000000, X | C},
        {"LSR.W by 16 carries the top bit", kM68kShiftLsr, kM68kWord, 0x8000, 16, 0, 0, X | Z | C},
        {"ROL.B keeps X", kM68kShiftRol, kM68kByte, 0x81, 1, X, 0x03, X | C},
        {"ROR.W #4", kM68kShiftRor, kM68kWord, 0x1234, 4, 0, 0x4123, 0},
        {"ROR.W carry is the new top bit", kM68kShiftRor, kM68kWord, 0x0001, 1, 0, 0x8000, N | C},
        {"ROR.B by 8 sets C from the top bit", kM68kShiftRor, kM68kByte, 0x80, 8, 0, 0x80, N | C},
        {"ROXL.B rotates X in", kM68kShiftRoxl, kM68kByte, 0x80, 1, X, 0x01, X | C},
        {"ROXR.W rotates X in at the top", kM68kShiftRoxr, kM68kWord, 0x0000, 1, X, 0x8000, N},
        {"ROXL count 0 copies X into C", kM68kShiftRoxl, kM68kLong, 5, 0, X, 5, X | C},
        {"ROXL.B by 9 is a full turn", kM68kShiftRoxl, kM68kByte, 0x5A, 9, 0, 0x5A, 0},
    };
    for (const ShiftCase &c : cases) {
        uint16_t sr = static_cast<uint16_t>(0x2000 | c.sr_in);
        EXPECT_EQ(m68k_shift(c.kind, c.v, c.size, c.count, sr), c.result) << c.what;
        EXPECT_EQ(sr & 0x1F, c.ccr) << c.what;
        // A shift may write the low five bits only; the system byte seeded above must survive.
        EXPECT_EQ(sr & 0xFF00, 0x2000) << c.what;
    }
}

// ---------------------------------------------------------------------------
// BCD, multiply, divide.

TEST(M68kModel, BcdDigitsCarriesAndStickyZero) {
    struct Case {
        const char *what;
        char op;  // a ABCD, s SBCD, n NBCD
        // For ABCD the operands are added; for SBCD s is taken from d; for NBCD s is unused and d
        // is taken from zero.
        uint8_t s, d;
        uint16_t sr_in;
        uint8_t result;
        // Real 68000 documentation leaves N and V undefined for BCD. The rows fix them to one
        // answer: N copies bit 7 of the result, as in 0x85, and V is clear.
        uint16_t ccr;
    } const cases[] = {
        {"ABCD 19 + 28", 'a', 0x19, 0x28, 0, 0x47, 0},
        {"ABCD 99 + 01 carries, zero keeps Z", 'a', 0x01, 0x99, Z, 0x00, X | Z | C},
        {"ABCD adds X", 'a', 0x00, 0x09, X, 0x10, 0},
        {"ABCD non-zero clears Z, N from bit 7", 'a', 0x40, 0x45, Z, 0x85, N},
        {"SBCD 47 - 28", 's', 0x28, 0x47, 0, 0x19, 0},
        {"SBCD 00 - 01 borrows", 's', 0x01, 0x00, 0, 0x99, X | N | C},
        {"SBCD subtracts X", 's', 0x00, 0x10, X, 0x09, 0},
        {"NBCD 0 without X", 'n', 0, 0x00, Z, 0x00, Z},
        {"NBCD 01", 'n', 0, 0x01, 0, 0x99, X | N | C},
    };
    for (const Case &c : cases) {
        uint16_t sr = c.sr_in;
        // X takes part as a decimal carry or borrow: 09 + 00 with X set gives 10, and 10 - 00 with
        // X set gives 09. Z follows the sticky rule of ADDX, so NBCD of 0 keeps the Z it was
        // given.
        const uint8_t r = c.op == 'a'   ? m68k_abcd(c.s, c.d, sr)
                          : c.op == 's' ? m68k_sbcd(c.s, c.d, sr)
                                        : m68k_nbcd(c.d, sr);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(sr & 0x1F, c.ccr) << c.what;
    }
}

TEST(M68kModel, MultiplyAndDivide) {
    // Starting with V and C set shows that a multiply clears them, while X must last through all
    // three products. The same sr is handed on from one call to the next.
    uint16_t sr = X | V | C;
    EXPECT_EQ(m68k_mulu(0xFFFF, 0xFFFF, sr), 0xFFFE0001u);
    EXPECT_EQ(sr, X | N);
    // The words are signed here: 0xFFFF is -1, so the product is -2 and N is set.
    EXPECT_EQ(m68k_muls(0xFFFF, 0x0002, sr), 0xFFFFFFFEu);
    EXPECT_EQ(sr, X | N);
    EXPECT_EQ(m68k_muls(0, 0x8000, sr), 0u);
    EXPECT_EQ(sr, X | Z);

    // A marker value, so that a divide which must not write its destination can be caught.
    uint32_t out = 0xDEAD;
    sr = X | Z | C;
    ASSERT_TRUE(m68k_divu(100, 7, &out, sr));
    // The packed result has the remainder in the upper word and the quotient in the lower: 100 / 7
    // is 14 remainder 2.
    EXPECT_EQ(out, (2u << 16) | 14u);
    EXPECT_EQ(sr, X);
    // A quotient above 16 bits leaves the destination: N and V set, Z and C clear.
    out = 0xDEAD;
    sr = X | Z | C;
    // The quotient 0x10000 needs seventeen bits. The divide reports false and the marker must
    // still be in out.
    EXPECT_FALSE(m68k_divu(0x10000, 1, &out, sr));
    EXPECT_EQ(out, 0xDEADu);
    EXPECT_EQ(sr, X | N | V);
    // Division truncates toward zero: -7 / 2 is -3 remainder -1, which packs as 0xFFFF over
    // 0xFFFD.
    ASSERT_TRUE(m68k_divs(static_cast<uint32_t>(-7), 2, &out, sr));
    EXPECT_EQ(out, (0xFFFFu << 16) | 0xFFFDu) << "remainder takes the dividend's sign";
    EXPECT_EQ(sr, X | N);
    // The signed quotient must fit -32768 to 32767. Here +32768 is one too large, while -32768 in
    // the next divide just fits and packs as 0x8000 with remainder 0.
    EXPECT_FALSE(m68k_divs(0x8000, 1, &out, sr));
    EXPECT_EQ(sr, X | N | V);
    ASSERT_TRUE(m68k_divs(static_cast<uint32_t>(-0x8000), 1, &out, sr));
    EXPECT_EQ(out, 0x8000u);
}

// ---------------------------------------------------------------------------
// Timing.

using m68k_test::flat_bus_install;
using m68k_test::flat_bus_uninstall;
using m68k_test::flat_poke_words;

// Decoding reads its words through a bus, so each timing test runs with the flat test bus
// installed and takes it out again afterwards.
class M68kModelTiming : public ::testing::Test {
protected:
    void SetUp() override { flat_bus_install(); }
    void TearDown() override { flat_bus_uninstall(); }
    // Writes the words at 0x1000, decodes them there and reduces the result to the form that both
    // cycle tables take as their key. Register contents play no part, so an instruction whose real
    // time depends on data gets one figure per form.
    static M68kForm decode(const std::vector<uint16_t> &code) {
        flat_poke_words(0x1000, code);
        DecodedInsn d;
        m68k_decode(0x1000, &d);
        return m68k_form_of(d);
    }
};

// The floor's table gives the floor's own estimate for every opcode word,
// with extension words that make MOVEM masks and displacements non-trivial.
TEST_F(M68kModelTiming, FloorTableIsTheFloorsEstimateForEveryOpcode) {
    // Read as a MOVEM mask, these words name 0, 15 and 3 registers.
    for (uint16_t ext : {uint16_t{0x0000}, uint16_t{0x7FFF}, uint16_t{0x0103}}) {
        // The counter is wider than the opcode: a 16-bit one would wrap from 0xFFFF to 0 and the
        // loop would never end.
        for (uint32_t op = 0; op < 0x10000; ++op) {
            // Four words follow the opcode because the longest 68000 instruction has five words,
            // so decoding does not run into leftovers of an earlier round.
            flat_poke_words(0x1000, {static_cast<uint16_t>(op), ext, ext, ext, ext});
            DecodedInsn d;
            // The return value is not looked at, so opcode words that are no valid instruction are
            // compared as well.
            m68k_decode(0x1000, &d);
            ASSERT_EQ(m68k_floor_cycles(m68k_form_of(d)),
                      static_cast<uint32_t>(interp_estimate_cycles(&d)))
                << std::hex << "op " << op << " ext " << ext << " " << m68k_class_name(d.cls);
        }
    }
}

struct NativeRow {
    const char *what;
    // The opcode word first, then its extension words in memory order.
    std::vector<uint16_t> code;
    uint32_t native, floor;
};

// The published times with the contract's fixed figures, next to the
// floor's estimate where the two differ.
TEST_F(M68kModelTiming, NativeTableChargesThePublishedFigures) {
    // The MOVEM.L store of 15 registers costs 8 + 15 * 8 = 128 in the native table and 12 + 15 * 8
    // = 132 on the floor. MULU #imm is 4 above MULU D1 in the native table for fetching the
    // immediate, while the floor has 70 for both. In ASR.B #8 the count field of 0xE000 is 0,
    // which stands for 8, giving 6 + 2 * 8 = 22.
    const NativeRow rows[] = {
        {"MOVEQ", {0x7001}, 4, 4},
        {"CLR.W D0", {0x4240}, 4, 4},
        {"MOVE.W #imm,D0", {0x303C, 0x1234}, 8, 8},
        {"CLR.L D0", {0x4280}, 6, 6},
        {"BTST D1,D0", {0x0300}, 6, 6},
        {"LEA abs.w,A0", {0x41F8, 0x1000}, 8, 8},
        {"ADDQ.L #2,A0", {0x5488}, 8, 8},
        {"TST.W abs.w", {0x4A78, 0x1000}, 12, 12},
        {"MOVE.L A0,-(A7)", {0x2F08}, 12, 12},
        {"MOVEA.L d16(A0),A1", {0x2268, 0x0004}, 16, 16},
        {"MOVE.L (A0),d16(A1)", {0x2350, 0x0004}, 24, 24},
        {"BCLR #n,abs.w", {0x08B8, 0x0003, 0x1000}, 20, 20},
        {"MOVE SR,-(A7)", {0x40E7}, 14, 14},
        {"MOVE #imm,SR", {0x46FC, 0x2700}, 16, 16},
        {"MOVE (A7)+,SR", {0x46DF}, 16, 16},
        {"MOVEM.L 15 registers,-(A7)", {0x48E7, 0xFFFE}, 128, 132},
        {"MOVEM.L (A7)+,15 registers", {0x4CDF, 0x7FFF}, 132, 132},
        {"MOVEM.W D0-D2,(A0)", {0x4890, 0x0007}, 20, 20},
        {"MOVEM.W (A0)+,D0-D2", {0x4C98, 0x0007}, 24, 20},
        {"BEQ.S", {0x6702}, 10, 10},
        {"BNE.W", {0x6600, 0x0010}, 10, 10},
        {"DBF D0", {0x51C8, 0xFFFE}, 10, 12},
        {"BSR.S", {0x6102}, 18, 18},
        {"JSR abs.l", {0x4EB9, 0x0000, 0x1000}, 20, 20},
        {"JSR abs.w", {0x4EB8, 0x1000}, 18, 18},
        {"JSR (A0)", {0x4E90}, 16, 16},
        {"JMP abs.l", {0x4EF9, 0x0000, 0x1000}, 12, 12},
        {"JMP (A0)", {0x4ED0}, 8, 8},
        {"RTS", {0x4E75}, 16, 16},
        {"RTE", {0x4E73}, 20, 20},
        {"MULU #imm,D0", {0xC0FC, 0x0003}, 58, 70},
        {"MULU D1,D0", {0xC0C1}, 54, 70},
        {"MULS (A0),D0", {0xC1D0}, 58, 70},
        {"DIVU #imm,D0", {0x80FC, 0x0003}, 144, 140},
        {"DIVU D1,D0", {0x80C1}, 140, 140},
        {"DIVS D1,D0", {0x81C1}, 158, 150},
        {"ASL.W D1,D0", {0xE360}, 14, 14},
        {"ASR.B #8,D0", {0xE000}, 22, 22},
        {"SEQ D0", {0x57C0}, 6, 6},
        {"SBCD -(A1),-(A0)", {0x8109}, 18, 6},
        {"ADDX.L -(A1),-(A0)", {0xD189}, 30, 8},
        {"ADD.W D0,(A0)", {0xD150}, 12, 12},
        {"ADD.L (A0)+,D0", {0xD098}, 14, 14},
        {"CMPI.W #imm,abs.w", {0x0C78, 0x0001, 0x1000}, 16, 16},
        {"SUBQ.W #1,d16(A0)", {0x5368, 0x0004}, 16, 16},
    };
    for (const NativeRow &r : rows) {
        const M68kForm f = decode(r.code);
        // Both tables are asked about the same decoded form, so a difference between the columns
        // comes from the tables and not from decoding.
        EXPECT_EQ(m68k_native_cycles(f), r.native) << r.what;
        EXPECT_EQ(m68k_floor_cycles(f), r.floor) << r.what;
    }
}

TEST(M68kModelOps, OperationsAreNumberedAsTheFloorsClasses) {
    // The two enumerations are separate declarations that must stay in step. Equal counts catch an
    // entry added to one side, and the four values below catch a shift in the numbering at those
    // points.
    static_assert(static_cast<int>(M68kOp::Count) == kM68kClassCount);
    EXPECT_EQ(static_cast<int>(M68kOp::Dbcc), kM68kDbcc);
    EXPECT_EQ(static_cast<int>(M68kOp::Mulu), kM68kMulu);
    EXPECT_EQ(static_cast<int>(M68kOp::Cmpm), kM68kCmpm);
    EXPECT_EQ(static_cast<int>(M68kOp::Invalid), kM68kInvalid);
}

}  // namespace
