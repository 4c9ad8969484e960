// Arithmetic corners worked out by hand from the published MC68000
// definitions: shift and rotate counts of 0, of the operand size and beyond,
// rotates through X, signed and unsigned division edges, multiplication
// extremes, the Z rule of the multi-precision instructions and decimal
// carries. Each case runs one instruction on D0 (destination) and D1
// (source or count) and checks D0 and the condition codes.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/cpu.h"
#include "runtime/m68k/m68k_interp.h"
#include "tests/m68k/m68k_flat_bus.h"

using namespace m68k_test;

namespace {

constexpr uint16_t X = kSrX, N = kSrN, Z = kSrZ, V = kSrV, C = kSrC;

// Register-count shift: type 0 AS, 1 LS, 2 ROX, 3 RO; size 0 byte, 1 word, 2 long; D1 holds the
// count.
constexpr uint16_t shift(int type, bool left, int size) {
    return static_cast<uint16_t>(0xE000 | (1 << 9) | (left << 8) | (size << 6) | 0x20 |
                                 (type << 3));
}

struct Corner {
    const char *what;
    uint16_t op;
    uint32_t d0, d1;
    uint16_t ccr_in;
    uint32_t d0_out;
    uint16_t ccr_out;
};

class M68kCorners : public ::testing::TestWithParam<Corner> {
protected:
    void SetUp() override { flat_bus_install(); }
    void TearDown() override { flat_bus_uninstall(); }
};

TEST_P(M68kCorners, ResultAndConditionCodes) {
    const Corner &c = GetParam();
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_cpu.SR = static_cast<uint16_t>(0x2700 | c.ccr_in);
    g_cpu.D[0] = c.d0;
    g_cpu.D[1] = c.d1;
    g_cpu.A[7] = 0x8000;
    flat_poke16(0x1000, c.op);
    DecodedInsn d;
    m68k_decode(0x1000, &d);
    uint32_t next = 0;
    ASSERT_EQ(exec_one(&d, &next), 0) << c.what;
    EXPECT_EQ(g_cpu.D[0], c.d0_out) << c.what;
    EXPECT_EQ(g_cpu.SR & 0x1F, c.ccr_out) << c.what;
    EXPECT_EQ(g_cpu.SR & 0xFF00, 0x2700) << c.what;
    EXPECT_EQ(g_cpu.D[1], c.d1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    M68k, M68kCorners,
    ::testing::Values(
        // Shifts: count equal to and beyond the size, count 0, sign and overflow.
        Corner{"LSL.L by 32", shift(1, true, 2), 0x80000001, 32, 0, 0, X | Z | C},
        Corner{"LSL.L by 33 clears X", shift(1, true, 2), 0x80000001, 33, X, 0, Z},
        Corner{"LSL.L by 0 keeps X, clears C", shift(1, true, 2), 0x80000001, 0, X | C, 0x80000001,
               X | N},
        Corner{"LSL.W count taken modulo 64", shift(1, true, 1), 0x12340001, 65, 0, 0x12340002, 0},
        Corner{"LSR.L by 32", shift(1, false, 2), 0x80000001, 32, 0, 0, X | Z | C},
        Corner{"LSR.B by 1", shift(1, false, 0), 0xAAAAAA81, 1, 0, 0xAAAAAA40, X | C},
        Corner{"ASR.W by 20 fills the sign", shift(0, false, 1), 0x12348000, 20, 0, 0x1234FFFF,
               X | N | C},
        Corner{"ASR.L by 63 of a positive", shift(0, false, 2), 0x7FFFFFFF, 63, X, 0, Z},
        Corner{"ASL.B sign change sets V", shift(0, true, 0), 0x00000040, 1, 0, 0x00000080, N | V},
        Corner{"ASL.B by 8", shift(0, true, 0), 0x00000001, 8, 0, 0, X | Z | V | C},
        Corner{"ASL.W by 2 through the sign", shift(0, true, 1), 0x0000C000, 2, 0, 0,
               X | Z | V | C},
        Corner{"ASL.L by 1 without change", shift(0, true, 2), 0xC0000000, 1, 0, 0x80000000,
               X | N | C},
        Corner{"ROL.W by 16", shift(3, true, 1), 0x00008001, 16, 0, 0x00008001, N | C},
        Corner{"ROL.B by 1 leaves X", shift(3, true, 0), 0x00000080, 1, X, 0x00000001, X | C},
        Corner{"ROR.L by 0", shift(3, false, 2), 0x00000001, 0, X | C, 0x00000001, X},
        Corner{"ROR.L by 33", shift(3, false, 2), 0x00000003, 33, 0, 0x80000001, N | C},
        Corner{"ROXL.B by 1 into X", shift(2, true, 0), 0x00000080, 1, 0, 0, X | Z | C},
        Corner{"ROXL.B by 9 is a full turn", shift(2, true, 0), 0x00000080, 9, 0, 0x00000080, N},
        Corner{"ROXL.W by 1 brings X in", shift(2, true, 1), 0x00000000, 1, X, 0x00000001, 0},
        Corner{"ROXR.W by 0 copies X to C", shift(2, false, 1), 0x00000001, 0, X, 0x00000001,
               X | C},
        Corner{"ROXR.L by 1", shift(2, false, 2), 0x00000001, 1, X, 0x80000000, X | N | C},
        Corner{"ROXR.L by 33 is a full turn", shift(2, false, 2), 0x12345678, 33, 0, 0x12345678, 0},
        // Division: D0 / D1.W (DIVU 80C1, DIVS 81C1).
        Corner{"DIVU 100 / 7", 0x80C1, 100, 7, 0, 0x0002000E, 0},
        Corner{"DIVU quotient of 65536 overflows", 0x80C1, 0x00010000, 1, X | Z | C, 0x00010000,
               X | N | V},
        Corner{"DIVU $FFFFFFFF / $FFFF overflows", 0x80C1, 0xFFFFFFFF, 0xFFFF, 0, 0xFFFFFFFF,
               N | V},
        Corner{"DIVU zero quotient", 0x80C1, 5, 0x12340009, 0, 0x00050000, Z},
        Corner{"DIVS 32768 / -1 = -32768 fits", 0x81C1, 0x00008000, 0xFFFF, 0, 0x00008000, N},
        Corner{"DIVS -2^31 / -1 overflows", 0x81C1, 0x80000000, 0xFFFF, 0, 0x80000000, N | V},
        Corner{"DIVS -7 / 2: remainder takes the dividend's sign", 0x81C1, 0xFFFFFFF9, 2, 0,
               0xFFFFFFFD, N},
        Corner{"DIVS 7 / -2", 0x81C1, 7, 0xFFFE, 0, 0x0001FFFD, N},
        Corner{"DIVS 65536 * 32768 overflows", 0x81C1, 0x40000000, 0x7FFF, 0, 0x40000000, N | V},
        // Multiplication: D0.W * D1.W (MULU C0C1, MULS C1C1).
        Corner{"MULU $FFFF * $FFFF", 0xC0C1, 0x0000FFFF, 0xFFFF, 0, 0xFFFE0001, N},
        Corner{"MULS -32768 * -32768", 0xC1C1, 0x00008000, 0x8000, 0, 0x40000000, 0},
        Corner{"MULS -1 * 1 ignores the upper words", 0xC1C1, 0x7777FFFF, 0x55550001, 0, 0xFFFFFFFF,
               N},
        Corner{"MULU by zero", 0xC0C1, 0x1234FFFF, 0, V | C, 0, Z},
        // Multi-precision: a zero result keeps Z, a non-zero one clears it.
        Corner{"ADDX.L 0+0 keeps Z set", 0xD181, 0, 0, Z, 0, Z},
        Corner{"ADDX.L 0+0 keeps Z clear", 0xD181, 0, 0, 0, 0, 0},
        Corner{"ADDX.B carry out", 0xD101, 0x000000FF, 0, X | Z, 0, X | Z | C},
        Corner{"SUBX.B 0-0-X borrows", 0x9101, 0, 0, X | Z, 0x000000FF, X | N | C},
        Corner{"SUBX.W signed overflow", 0x9141, 0x00008000, 1, 0, 0x00007FFF, V},
        Corner{"NEGX.L of 0 with X", 0x4080, 0, 0, X | Z, 0xFFFFFFFF, X | N | C},
        Corner{"NEGX.B of 0 without X keeps Z", 0x4000, 0x11111100, 0, Z, 0x11111100, Z},
        Corner{"NEG.W of $8000 overflows", 0x4440, 0x00008000, 0, 0, 0x00008000, X | N | V | C},
        // Decimal: ABCD D1,D0 (C101), SBCD D1,D0 (8101), NBCD D0 (4800).
        Corner{"ABCD 99+01 carries and keeps Z", 0xC101, 0x99, 0x01, Z, 0x00, X | Z | C},
        Corner{"ABCD 45+38+X", 0xC101, 0x45, 0x38, X | Z, 0x84, N},
        Corner{"SBCD 00-01 borrows", 0x8101, 0x00, 0x01, Z, 0x99, X | N | C},
        Corner{"SBCD 42-13", 0x8101, 0x42, 0x13, 0, 0x29, 0},
        Corner{"NBCD 00 keeps Z", 0x4800, 0x00, 0, Z, 0x00, Z},
        Corner{"NBCD 01", 0x4800, 0x01, 0, Z, 0x99, X | N | C},
        Corner{"NBCD 00 with X", 0x4800, 0xABCDEF00, 0, X, 0xABCDEF99, X | N | C}),
    [](const ::testing::TestParamInfo<Corner> &i) { return "case" + std::to_string(i.index); });

}  // namespace
