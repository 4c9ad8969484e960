// The accessors of the side in possession, the point totals and the
// statistic adders.
#include "game/ram_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

// Z is bit 2 of the 68000 status register. The routines tested here hand it back as a result, so
// callers can branch on it without another test.
constexpr uint16_t kZ = 0x0004;

class Records : public RulesTest {};

// 0x01B562 gives the record of the side in possession and 0x01B576 that of its opponent, both in
// A0. The other two entries give the same table address in A1, one byte further for the second
// team. Flags 0xFD and 0xFF set every other bit, to show that bit 1 alone decides.
TEST_F(Records, AccessorsFollowThePossessionBit) {
    struct Row {
        uint32_t entry;
        RecompRoutine unit;
        int an;
        uint32_t first_team, second_team;  // A result with bit 1 clear, set
    } rows[] = {
        {0x01B562, func_01B562, 0, (0xFF000000u | ram::kTeamRecordSide1),
         (0xFF000000u | ram::kTeamRecordSide2)},
        {0x01B576, func_01B576, 0, (0xFF000000u | ram::kTeamRecordSide2),
         (0xFF000000u | ram::kTeamRecordSide1)},
        {0x01B42E, func_01B42E, 1, (0xFF000000u | ram::kEntryWeightTable),
         (0xFF000000u | (ram::kEntryWeightTable + 1))},
        {0x01B440, func_01B440, 1, (0xFF000000u | ram::kEntryWeightTable),
         (0xFF000000u | (ram::kEntryWeightTable + 1))},
    };
    for (const Row &row : rows) {
        for (uint8_t flags : {uint8_t(0x00), uint8_t(0x02), uint8_t(0xFD), uint8_t(0xFF)}) {
            SCOPED_TRACE(testing::Message() << std::hex << row.entry << " flags " << int(flags));
            install_rom();
            poke8(ram::kGameState, flags);
            const GuestCallResult r =
                GuestCall().d(0, 0x12345678).a(0, 0xA0).a(1, 0xA1).run(row.entry, row.unit);
            const bool second = flags & 2;
            EXPECT_EQ(r.after.cpu.A[row.an], second ? row.second_team : row.first_team);
            // Z mirrors the tested bit: it is set when bit 1 is clear, whichever record the entry
            // returns.
            EXPECT_EQ((r.after.cpu.SR & kZ) != 0, !second);
            // The address register that is not the result must keep its value: with an = 0 that is
            // A1, with an = 1 it is A0.
            EXPECT_EQ(r.after.cpu.A[1 - row.an], row.an ? 0xA0u : 0xA1u);
            EXPECT_EQ(r.after.cpu.D[0], 0x12345678u);
            EXPECT_TRUE(r.returned_to_slot());
        }
    }
}

// The five bytes are added as unsigned values into a word: five times 255 gives 1275, which a byte
// sum would cut short, and 128 must not turn into -128.
TEST_F(Records, PointTotals) {
    struct Row {
        uint8_t p[5];
        uint16_t total;
    } rows[] = {
        {{0, 0, 0, 0, 0}, 0},
        {{7, 3, 0, 14, 6}, 30},
        {{255, 255, 255, 255, 255}, 1275},
        {{0, 0, 0, 0, 128}, 128},  // unsigned bytes
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.total);
        install_rom();
        set_points(ram::kTeamRecordSide2, row.p[0], row.p[1], row.p[2], row.p[3], row.p[4]);
        // The low words of D1 and D2 have their top bit set so that the sign extension shows:
        // 0x22228001 comes back as 0xFFFF8001. A caller cannot keep anything in the upper halves
        // of these two, while the upper half of D0 survives.
        const GuestCallResult r = GuestCall()
                                      .a(0, (0xFF000000u | ram::kTeamRecordSide2))
                                      .d(0, 0xABCD0000)
                                      .d(1, 0x1111FFFF)
                                      .d(2, 0x22228001)
                                      .run(0x01B796, func_01B796);
        EXPECT_EQ(r.after.cpu.D[0], 0xABCD0000u | row.total);
        EXPECT_EQ((r.after.cpu.SR & kZ) != 0, row.total == 0);
        // D1 and D2 come back as words, sign-extended.
        EXPECT_EQ(r.after.cpu.D[1], 0xFFFFFFFFu);
        EXPECT_EQ(r.after.cpu.D[2], 0xFFFF8001u);
        EXPECT_EQ(r.after.cpu.A[0], (0xFF000000u | ram::kTeamRecordSide2));
    }
}

TEST_F(Records, PointsOfEitherSide) {
    for (uint8_t flags : {uint8_t(0x00), uint8_t(0x02)}) {
        SCOPED_TRACE(int(flags));
        install_rom();
        poke8(ram::kGameState, flags);
        // The two totals differ, 3 + 7 = 10 against 2, so a mix-up of the sides shows in D0 as
        // well as in A0.
        set_points(ram::kTeamRecordSide1, 3, 7);
        set_points(ram::kTeamRecordSide2, 0, 0, 0, 0, 2);
        const GuestCallResult own = GuestCall().run(0x01B784, func_01B784);
        const GuestCallResult other = GuestCall().run(0x01B7B0, func_01B7B0);
        const bool second = flags & 2;
        EXPECT_EQ(own.after.cpu.A[0], second ? (0xFF000000u | ram::kTeamRecordSide2)
                                             : (0xFF000000u | ram::kTeamRecordSide1));
        EXPECT_EQ(own.after.cpu.D[0] & 0xFFFF, second ? 2u : 10u);
        EXPECT_EQ(other.after.cpu.A[0], second ? (0xFF000000u | ram::kTeamRecordSide1)
                                               : (0xFF000000u | ram::kTeamRecordSide2));
        EXPECT_EQ(other.after.cpu.D[0] & 0xFFFF, second ? 10u : 2u);
        EXPECT_TRUE(own.returned_to_slot());
        EXPECT_TRUE(other.returned_to_slot());
    }
}

// The result is the first team's total minus the second's, as a signed word: 3 - 10 gives 0xFFF9
// and 0 - 255 gives 0xFF01. N and Z describe that word, so a caller can branch on who leads or on
// a tie.
TEST_F(Records, ScoreDifference) {
    struct Row {
        uint8_t first, second;
        uint16_t d0;
        bool z, n;
    } rows[] = {
        {3, 10, 0xFFF9, false, true},
        {10, 3, 7, false, false},
        {21, 21, 0, true, false},
        {0, 255, 0xFF01, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.first) << "-" << int(row.second));
        install_rom();
        set_points(ram::kTeamRecordSide1, row.first);
        // The second team's points go into the second byte of its record, so a routine that
        // compared only the first bytes would fail.
        set_points(ram::kTeamRecordSide2, 0, row.second);
        const GuestCallResult r = GuestCall().a(0, 0xA0A0A0A0).run(0x01B764, func_01B764);
        EXPECT_EQ(r.after.cpu.D[0] & 0xFFFF, row.d0);
        EXPECT_EQ((r.after.cpu.SR & kZ) != 0, row.z);
        EXPECT_EQ((r.after.cpu.SR & 0x8) != 0, row.n);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0A0A0A0u);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// D0 holds the amount and D1 the byte offset in the record. 0x01B19E adds for the side in
// possession, 0x01B1B0 for the other. The sum wraps without a limit: 0xFFFF + 1 gives 0 and sets
// Z.
TEST_F(Records, StatisticAddersWrapAndPickTheSide) {
    struct Row {
        uint32_t entry;
        RecompRoutine unit;
        uint8_t flags;
        uint16_t amount, offset, before;
        uint32_t team;  // whose word changes
        uint16_t after;
    } rows[] = {
        {0x01B19E, func_01B19E, 0x00, 0xFFFF, 58, 0, ram::kTeamRecordSide1, 0xFFFF},
        {0x01B19E, func_01B19E, 0x02, 1, 68, 0xFFFF, ram::kTeamRecordSide2, 0},
        {0x01B1B0, func_01B1B0, 0x00, 40, 66, 100, ram::kTeamRecordSide2, 140},
        {0x01B1B0, func_01B1B0, 0x02, 1, 64, 9, ram::kTeamRecordSide1, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.entry << " +" << row.offset);
        install_rom();
        poke8(ram::kGameState, row.flags);
        poke16(row.team + row.offset, row.before);
        const uint32_t other =
            row.team == ram::kTeamRecordSide1 ? ram::kTeamRecordSide2 : ram::kTeamRecordSide1;
        // The same word of the other record gets a known value, so an addition that lands on the
        // wrong side, or on both, is caught.
        poke16(other + row.offset, 0x1234);
        // The upper halves of D0 and D1 hold junk on purpose: only the low words may reach the sum
        // and the address.
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xAAAA0000u | row.amount)
                                      .d(1, 0xBBBB0000u | row.offset)
                                      .a(0, 0xA0)
                                      .run(row.entry, row.unit);
        EXPECT_EQ(peek16(row.team + row.offset), row.after);
        EXPECT_EQ(peek16(other + row.offset), 0x1234);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
        EXPECT_EQ(r.after.cpu.D[0], 0xAAAA0000u | row.amount);
        EXPECT_EQ((r.after.cpu.SR & kZ) != 0, row.after == 0);
        EXPECT_TRUE(r.returned_to_slot());
    }
}

TEST_F(Records, TheCommonReturnChangesNothing) {
    // In 0x2715 the flags X, Z and C are set and N and V are clear, so a flag changed in either
    // direction would show.
    const GuestCallResult r = GuestCall().d(3, 33).sr(0x2715).run(0x01B672, func_01B672);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.D[3], 33u);
    EXPECT_EQ(r.after.cpu.SR, 0x2715);
}

}  // namespace
}  // namespace game_rules
