// Random draws from a known seed, the signed draw, the square root on both of
// its paths and the weighted choice with its two fill routines.
#include <cmath>

#include "game/ram_map.h"
#include "runtime/schedule/guest_time.h"
#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

using tvxq_test::GuestCall;

class FlowRandomTest : public FlowTest {};

// The seed carries over from step to step, so the rows hold only in this order.
TEST_F(FlowRandomTest, DrawsFromSeedZeroFollowTheGeneratorAndKeepD1D2) {
    struct Step {
        uint32_t seed;
        uint32_t d0;
    };
    // D0 is the bound times the seed's middle 16 bits: the low word is the draw, the high word the
    // fraction left over. For $BB40E62E the middle is $40E6 = 16614, and 16614 * 100 = 1661400 =
    // $1959D8, which comes back with its halves swapped as $59D80019, a draw of 25.
    const Step kSteps[] = {
        {0x00000001, 0x00000000}, {0xBB40E62E, 0x59D80019}, {0x5EB5CA17, 0x02E80047}};
    w32(ram::kRandomSeed, 0);
    for (const Step &s : kSteps) {
        auto r =
            call(GuestCall().d(0, 100).d(1, 0x11111111).d(2, 0x22222222), 0x01C09C, func_01C09C);
        EXPECT_EQ(r32(ram::kRandomSeed), s.seed);
        EXPECT_EQ(r.after.cpu.D[0], s.d0);
        EXPECT_EQ(r.after.cpu.D[1], 0x11111111u);
        EXPECT_EQ(r.after.cpu.D[2], 0x22222222u);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(r.after.cpu.SR & (kSrV | kSrC), 0);
    }
}

// The counters are compared outright, not as differences, so they must stand at zero when the call
// starts.
TEST_F(FlowRandomTest, OneDrawChargesItsInstructionForms) {
    w32(ram::kRandomSeed, 12345);
    call(GuestCall().d(0, 7), 0x01C09C, func_01C09C);
    EXPECT_EQ(g_native_insn_count, 19u);
    EXPECT_EQ(g_audio_cycle_counter, 416u);
}

// A 16-bit value times 0 or 1 never reaches 65536, so the draw is 0. The seed still moves on, and
// the product in the expected value wraps at 32 bits as the generator's does.
TEST_F(FlowRandomTest, BoundsZeroAndOneReturnZeroAndStillAdvance) {
    for (uint16_t n : {0, 1}) {
        w32(ram::kRandomSeed, 0x12345678);
        auto r = call(GuestCall().d(0, n), 0x01C09C, func_01C09C);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, 0u) << n;
        EXPECT_EQ(r32(ram::kRandomSeed), 0x12345678u * 0xBB40E62Du + 1u) << n;
    }
}

// The same three seeds as for the unsigned draws, now giving 0, 5 and 14 with the bound of 10
// taken off.
TEST_F(FlowRandomTest, SignedDrawsFromSeedZero) {
    w32(ram::kRandomSeed, 0);
    for (int16_t want : {-10, -5, 4}) {
        auto r = call(GuestCall().d(0, 10).d(3, 0x33), 0x01C090, func_01C090);
        EXPECT_EQ(static_cast<int16_t>(r.after.cpu.D[0]), want);
        EXPECT_EQ(r.after.cpu.D[3], 0x33u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// 1680 and 2024 are one short of 41 and 45 squared and already give the larger root, while 1601
// stays at 40.
TEST_F(FlowRandomTest, SquareRootTable) {
    struct Case {
        uint32_t n;
        uint16_t root;
    };
    const Case kCases[] = {{1, 1},          {2, 1},           {3, 1},       {4, 2},
                           {1600, 40},      {1601, 40},       {1680, 41},   {1681, 41},
                           {2024, 45},      {2025, 45},       {65535, 255}, {65536, 256},
                           {1000000, 1000}, {15728640, 3965}, {0, 0}};
    for (const Case &c : kCases) {
        auto r = call(GuestCall().d(0, c.n).d(1, 0x1111).d(2, 0x2222).d(3, 0x3333), 0x01C0D4,
                      func_01C0D4);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, c.root) << c.n;
        // Only the low word takes the root: 65536 comes back as $00010100.
        EXPECT_EQ(r.after.cpu.D[0] >> 16, c.n >> 16) << c.n;
        EXPECT_EQ(r.after.cpu.D[1], 0x1111u) << c.n;
        EXPECT_EQ(r.after.cpu.D[2], 0x2222u) << c.n;
        EXPECT_EQ(r.after.cpu.D[3], 0x3333u) << c.n;
        EXPECT_TRUE(r.returned_to_slot()) << c.n;
    }
}

// From 41 squared on, a square minus one may give either root; below that the floor is required,
// so 1599 must give 39.
TEST_F(FlowRandomTest, SquareRootIsTheFloorButForSomeSquaresMinusOne) {
    std::vector<uint32_t> ns;
    for (uint32_t n = 1; n <= 6000; ++n) ns.push_back(n);
    // Beyond 6000 the values roughly triple each time. The bound keeps n * 3 + 7 within 32 bits,
    // so the loop cannot wrap round.
    for (uint32_t n = 6001; n < 1073741822u; n = n * 3 + 7) ns.push_back(n);
    ns.push_back(1073741822u);
    for (uint32_t n : ns) {
        auto r = call(GuestCall().d(0, n), 0x01C0D4, func_01C0D4);
        // The floating-point root is just a first guess; the two loops settle the exact floor in
        // integers.
        uint32_t k = static_cast<uint32_t>(std::sqrt(static_cast<double>(n)));
        while (k * k > n) --k;
        while ((k + 1) * (k + 1) <= n) ++k;
        uint32_t got = r.after.cpu.D[0] & 0xFFFF;
        bool square_minus_one = (k + 1) * (k + 1) == n + 1;
        EXPECT_TRUE(got == k || (square_minus_one && k + 1 >= 41 && got == k + 1)) << n;
    }
}

// The steps build on each other: the unpack fills the table, the scaling multiplies it in place
// and the choice draws from the result.
TEST_F(FlowRandomTest, UnpackScaleAndChoose) {
    // Nibbles are taken high one first, so $3A $F1 gives 3, 10, 15, and a count of 3 leaves the
    // last nibble, 1, unread. The second pair gives the factors 2, 1, 4, hence 6, 10 and 60.
    rom().put_bytes(0x030000, {0x3A, 0xF1}).put_bytes(0x030010, {0x21, 0x40});
    rom().install();
    auto u = call(GuestCall().d(0, 3).a(0, 0x030000), 0x01CF22, func_01CF22);
    EXPECT_EQ(r16(ram::kWeightTable), 3);
    EXPECT_EQ(r16(ram::kWeightTable + 2), 10);
    EXPECT_EQ(r16(ram::kWeightTable + 4), 15);
    EXPECT_EQ(r16(ram::kWeightTable + 6), 0);
    EXPECT_EQ(u.after.cpu.D[0], 3u);
    EXPECT_EQ(u.after.cpu.A[0], 0x030000u);
    call(GuestCall().d(0, 3).a(0, 0x030010), 0x01CF4E, func_01CF4E);
    EXPECT_EQ(r16(ram::kWeightTable), 6);
    EXPECT_EQ(r16(ram::kWeightTable + 2), 10);
    EXPECT_EQ(r16(ram::kWeightTable + 4), 60);
    // Sum 76: draws 0-59 choose 2, 60-69 choose 1, 70-75 choose 0.
    for (uint32_t seed = 1; seed < 4000; seed += 37) {
        w32(ram::kRandomSeed, seed);
        auto r = call(GuestCall().d(0, 3).d(1, 0x77).a(1, 0x1234), 0x01CFA8, func_01CFA8);
        uint32_t next = seed * 0xBB40E62Du + 1u;
        // Seed 1 steps to $BB40E62E, whose middle word 16614 * 76 >> 16 is 19; that is below 60,
        // so entry 2 is chosen. The ranges run from the last entry back to the first.
        uint32_t draw = ((next >> 8) & 0xFFFF) * 76u >> 16;
        uint16_t want = draw < 60 ? 2 : draw < 70 ? 1 : 0;
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, want) << seed;
        // The Z flag must agree with the chosen index, set for entry 0 alone.
        EXPECT_EQ((r.after.cpu.SR & kSrZ) != 0, want == 0) << seed;
        EXPECT_EQ(r.after.cpu.D[1], 0x77u);
        EXPECT_EQ(r.after.cpu.A[1], 0x1234u);
    }
}

TEST_F(FlowRandomTest, ZeroWeightsAreNeverChosenAndAnEmptyTableDrawsNothing) {
    struct Case {
        std::vector<uint16_t> weights;
        uint16_t count;
        int only;
    };
    // An only of -1 means that more than one entry can come up, so the test just rules out entry
    // 1, the one of weight zero. The last row has a weight of 9 in the table but a count of 0,
    // which must act as an empty table.
    const Case kCases[] = {{{0, 0, 7}, 3, 2}, {{3, 0, 5}, 3, -1}, {{0, 0, 0}, 3, 0}, {{9}, 0, 0}};
    for (const Case &c : kCases) {
        for (uint32_t seed = 5; seed < 900; seed += 41) {
            for (size_t i = 0; i < c.weights.size(); ++i)
                w16(ram::kWeightTable + 2 * i, c.weights[i]);
            w32(ram::kRandomSeed, seed);
            auto r = call(GuestCall().d(0, c.count), 0x01CFA8, func_01CFA8);
            uint16_t got = r.after.cpu.D[0] & 0xFFFF;
            if (c.only >= 0) EXPECT_EQ(got, c.only);
            else EXPECT_NE(got, 1);
            uint32_t sum = 0;
            // Only the entries within the count add to the sum, so the 9 of the last row is left
            // out and the seed must stay as it was.
            for (size_t i = 0; i < c.count && i < c.weights.size(); ++i) sum += c.weights[i];
            EXPECT_EQ(r32(ram::kRandomSeed) != seed, sum != 0) << "a zero sum draws nothing";
        }
    }
}

TEST_F(FlowRandomTest, UnpackOfNothingOrOneNibble) {
    rom().put_bytes(0x030020, {0x9C});
    rom().install();
    w16(ram::kWeightTable, 0xAAAA);
    w16(ram::kWeightTable + 2, 0xBBBB);
    auto r = call(GuestCall().d(0, 0).a(0, 0x030020).d(2, 5), 0x01CF22, func_01CF22);
    EXPECT_EQ(r16(ram::kWeightTable), 0xAAAA);
    EXPECT_EQ(r.after.cpu.D[0], 0u);
    EXPECT_EQ(r.after.cpu.D[2], 5u);
    // One nibble takes the 9 of $9C and leaves the C; the marker in the second word shows that
    // nothing is written behind the last entry.
    call(GuestCall().d(0, 1).a(0, 0x030020), 0x01CF22, func_01CF22);
    EXPECT_EQ(r16(ram::kWeightTable), 9);
    EXPECT_EQ(r16(ram::kWeightTable + 2), 0xBBBB);
}

}  // namespace
}  // namespace flow_test
