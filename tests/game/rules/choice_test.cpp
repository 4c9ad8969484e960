// The situation of the side in possession (yard line, margin, time, class
// of down and distance, matching row of a situation table) and the
// weighted choice of an entry.
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "tests/game/rules/rules_fixture.h"

namespace game_rules {
namespace {

constexpr uint32_t kList = 0xFF8000;

// Signed bounds, both inclusive, in the order a table row stores them.
struct Range {
    int16_t lo, hi;
};
constexpr Range kAll{-32768, 32767};
// The lower bound lies above the upper one, so no value can meet it.
constexpr Range kNone{1, 0};

// Evaluates the situation against tables whose rows the tests control. Results come back in the
// low words of D1 to D5 and the matching row in D0, while D6 and A1 must survive.
class Situation : public RulesTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        // All sixteen rows of the three tables are shut first, so that a match can come only from
        // a row opened on purpose.
        for (uint32_t t : {rom::kFirstHalfTable, rom::kFourthDownTable, rom::kLaterTable})
            for (int r = 0; r < 16; ++r) row(t, r, kNone, kNone, kNone);
        // Each table has one row that always matches.
        row(rom::kFirstHalfTable, 2, kAll, kAll, kAll);
        // The open rows are 2, 5 and 11. As the numbers differ, the row returned in D0 also tells
        // which table was searched.
        row(rom::kFourthDownTable, 5, kAll, kAll, kAll);
        row(rom::kLaterTable, 11, kAll, kAll, kAll);
        install_rom();
        poke16(ram::kPeriodLength, 900);
        poke16(ram::kDown, 1);
    }
    void row(uint32_t table, int r, Range yard, Range margin, Range time) {
        // A row is six words, 12 bytes: the bounds for yard, margin and time. Sixteen rows make
        // the 192 bytes that A0 has moved on by after a search.
        const uint32_t a = table + 12u * static_cast<uint32_t>(r);
        rom_.put_words(a, {static_cast<uint16_t>(yard.lo), static_cast<uint16_t>(yard.hi),
                           static_cast<uint16_t>(margin.lo), static_cast<uint16_t>(margin.hi),
                           static_cast<uint16_t>(time.lo), static_cast<uint16_t>(time.hi)});
    }
    GuestCallResult evaluate() {
        // The high words are marked because the results are words: a check of the full register
        // shows whether the upper half was kept.
        return GuestCall()
            .d(0, 0xD0D0D0D0)
            .d(1, 0xD1D10000)
            .d(2, 0xD2D20000)
            .d(3, 0xD3D30000)
            .d(4, 0xD4D40000)
            .d(5, 0xD5D50000)
            .d(6, 0xD6D6D6D6)
            .a(1, 0xA1A1A1A1)
            .run(0x01B58A, func_01B58A);
    }
};

TEST_F(Situation, YardLineFromTheBallSpot) {
    struct Row {
        // In eighths of a yard from midfield. The yard is 50 plus the spot divided by 8, rounded
        // down: -1 gives 49, 7 stays at 50 and 120 gives 50 + 15 = 65.
        int16_t spot;
        uint16_t yard;
    } rows[] = {{-400, 0}, {400, 100}, {-1, 49}, {0, 50}, {7, 50}, {-8, 49}, {120, 65}};
    for (const Row &row : rows) {
        poke16(ram::kBallSpot, static_cast<uint16_t>(row.spot));
        const GuestCallResult r = evaluate();
        EXPECT_EQ(r.after.cpu.D[1] & 0xFFFF, row.yard) << row.spot;
    }
}

TEST_F(Situation, ClassOfDownAndDistance) {
    struct Row {
        // The class is D5 plus a distance step from 0 to 3, where D5 is 4 for each down after the
        // first. Downs outside 1 to 4, such as 0 and 0xFFFF, count as the fourth (12). Third down
        // with 80 eighths to go gives 8 + 2 = 10.
        uint16_t down;
        // In eighths of a yard. The first step starts at 32, as 31 still gives 0. Being unsigned,
        // -8 reads as 65528 and falls in the top step.
        int16_t to_go;  // first_down_line - ball_spot
        uint16_t c, d5;
    } rows[] = {
        {3, 80, 10, 8},  {1, 16, 0, 0},       {4, 160, 15, 12}, {2, 31, 4, 4}, {2, 32, 5, 4},
        {0, 40, 13, 12}, {0xFFFF, 0, 12, 12}, {1, -8, 3, 0},  // a negative distance is a large
                                                              // unsigned one
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "down " << row.down << " to go " << row.to_go);
        poke16(ram::kDown, row.down);
        poke16(ram::kBallSpot, 100);
        poke16(ram::kFirstDownLine, static_cast<uint16_t>(100 + row.to_go));
        const GuestCallResult r = evaluate();
        EXPECT_EQ(r.after.cpu.D[4] & 0xFFFF, row.c);
        EXPECT_EQ(r.after.cpu.D[5], 0xD5D50000u | row.d5);
        EXPECT_EQ((r.after.cpu.SR & 0x4) != 0, row.c == 0);  // Z of the last addition
    }
}

TEST_F(Situation, TimeLeftInTheHalf) {
    struct Row {
        uint16_t period;
        uint16_t time;
    } rows[] = {{0, 1200}, {1, 300}, {2, 1200}, {3, 300}, {4, 300}};
    for (const Row &row : rows) {
        // Periods 0 and 2 have another period behind them in the same half, so the period length
        // is added: 300 + 900 = 1200. Periods 1, 3 and 4 count the clock alone.
        poke16(ram::kPeriod, row.period);
        poke16(ram::kGameClock, 300);
        const GuestCallResult r = evaluate();
        EXPECT_EQ(r.after.cpu.D[3], 0xD3D30000u | row.time) << row.period;
    }
}

TEST_F(Situation, ScoreMarginOfTheSideInPossession) {
    set_points(ram::kTeamRecordSide1, 3);
    // The three figures add up to 10 against 3. Bit 1 of the game state gives the second side the
    // ball and turns the margin from -7 (0xFFF9) to 7.
    set_points(ram::kTeamRecordSide2, 0, 7, 3);
    for (uint8_t flags : {uint8_t(0), uint8_t(2)}) {
        poke8(ram::kGameState, flags);
        const GuestCallResult r = evaluate();
        EXPECT_EQ(r.after.cpu.D[2] & 0xFFFF, flags ? 7u : 0xFFF9u);
    }
}

TEST_F(Situation, TheTableDependsOnPeriodAndDown) {
    struct Row {
        // The down matters in periods 0 and 1 alone, where the fourth has its own table. From
        // period 2 on the later table serves all downs.
        uint16_t period, down;
        uint32_t table;
        uint32_t match;
    } rows[] = {
        {0, 1, rom::kFirstHalfTable, 2},  {1, 3, rom::kFirstHalfTable, 2},
        {0, 4, rom::kFourthDownTable, 5}, {1, 4, rom::kFourthDownTable, 5},
        {2, 4, rom::kLaterTable, 11},     {3, 1, rom::kLaterTable, 11},
        {4, 4, rom::kLaterTable, 11},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "period " << row.period << " down " << row.down);
        poke16(ram::kPeriod, row.period);
        poke16(ram::kDown, row.down);
        const GuestCallResult r = evaluate();
        // A0 stands behind the sixteenth row even when an early row matched: the search does not
        // stop at a match. That is why a later matching row replaces an earlier one.
        EXPECT_EQ(r.after.cpu.A[0], row.table + 192);
        EXPECT_EQ(r.after.cpu.D[0], row.match);
        EXPECT_EQ(r.after.cpu.D[6], 0xD6D6D6D6u);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1A1A1A1u);
    }
}

TEST_F(Situation, TheLastMatchingRowWins) {
    struct Row {
        int match_a, match_b;  // rows of the later table given bounds that hold
        // A match sets the full long. Without one the low word becomes 0x00FF and the caller's
        // high word stays.
        uint32_t d0;
    } rows[] = {{3, 9, 9}, {9, 3, 9}, {0, 15, 15}, {-1, -1, 0xD0D000FF}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.d0);
        // A fresh image drops the open row 11 from SetUp, which would otherwise match in every
        // case here.
        rom_ = tvxq_test::SyntheticRom();
        // The loop variable named row hides the member function, so the call needs this->.
        for (int r = 0; r < 16; ++r) this->row(rom::kLaterTable, r, kNone, kNone, kNone);
        // Each bound is met exactly: yard 65, margin 0, time 300.
        for (int r : {row.match_a, row.match_b})
            if (r >= 0) this->row(rom::kLaterTable, r, {65, 65}, {0, 0}, {300, 300});
        // Rows that miss by one on one value.
        this->row(rom::kLaterTable, 12, {66, 70}, {0, 0}, {300, 300});
        // Rows 12 to 14 stand behind most of the matching rows. If one bound were compared wrongly
        // by one, its number would replace the expected 9.
        this->row(rom::kLaterTable, 13, {65, 65}, {1, 5}, {300, 300});
        this->row(rom::kLaterTable, 14, {65, 65}, {0, 0}, {0, 299});
        install_rom();
        poke16(ram::kPeriod, 3);
        poke16(ram::kGameClock, 300);
        // Spot 120 is yard 65, and in period 3 the time is the clock itself, so the bounds 65, 0
        // and 300 are met exactly.
        poke16(ram::kBallSpot, 120);
        const GuestCallResult r = evaluate();
        EXPECT_EQ(r.after.cpu.D[0], row.d0);
    }
}

// Runs the choice over a list of words in RAM. An entry's low byte picks its weight, its high byte
// is carried along, and a word with the top bit set ends the list.
class WeightedChoice : public RulesTest {
protected:
    // The list must include its own end word. The seed is written for each draw, which makes the
    // result repeatable.
    GuestCallResult choose(std::vector<uint16_t> list, uint32_t column, uint32_t seed) {
        for (size_t i = 0; i < list.size(); ++i) poke16(kList + 2 * i, list[i]);
        poke32(ram::kRandomSeed, seed);
        return GuestCall()
            .a(0, kList)
            .a(1, column)
            .a(2, 0xA2A2A2A2)
            .d(0, 0xD0D0D0D0)
            .d(1, 0xD1D1D1D1)
            .d(5, 0x55550000)
            .run(0x01B640, func_01B640);
    }
};

TEST_F(WeightedChoice, OnlyWeightedEntriesAreDrawn) {
    struct Row {
        // Weights of entries 5 and 7. An entry of weight 0 is not drawn while the other has
        // weight; when both are 0 the first entry comes back.
        uint8_t w5, w7;
        uint16_t chosen;  // 0: either
    } rows[] = {{0, 12, 7}, {4, 0, 5}, {0, 0, 5}, {4, 12, 0}};
    for (const Row &row : rows) {
        for (uint32_t seed : {0x12345678u, 0x00000001u, 0xCAFEBABEu, 0x0F0F0F0Fu}) {
            SCOPED_TRACE(testing::Message()
                         << int(row.w5) << "/" << int(row.w7) << " seed " << std::hex << seed);
            install_rom();
            // Entry e weighs the byte at column + 2e; entries carry kinds in
            // their high byte.
            poke8(ram::kEntryWeightTable + 1 + 2 * 5, row.w5);
            poke8(ram::kEntryWeightTable + 1 + 2 * 7, row.w7);
            poke8(ram::kEntryWeightTable + 2 * 5, 99);
            poke8(ram::kEntryWeightTable + 2 * 7, 99);
            const GuestCallResult r =
                choose({0x0105, 0x0207, 0xFFFF}, ram::kEntryWeightTable + 1, seed);
            const uint16_t d5 = r.after.cpu.D[5] & 0xFFFF;
            // The whole list word is returned, kind included, not just the entry number.
            if (row.chosen) EXPECT_EQ(d5, row.chosen == 5 ? 0x0105 : 0x0207);
            else EXPECT_TRUE(d5 == 0x0105 || d5 == 0x0207) << d5;
            EXPECT_EQ(r.after.cpu.D[5] >> 16, 0x5555u);
            // The weights are gathered as words in list order, so their place depends on the
            // position in the list and not on the entry number.
            EXPECT_EQ(peek16(ram::kWeightTable), row.w5);
            EXPECT_EQ(peek16(ram::kWeightTable + 2), row.w7);
            EXPECT_EQ(r.after.cpu.A[0], kList);
            EXPECT_EQ(r.after.cpu.A[1], ram::kEntryWeightTable + 1);
            EXPECT_EQ(r.after.cpu.A[2], 0xA2A2A2A2u);
            EXPECT_EQ(r.after.cpu.D[0], 0xD0D0D0D0u);
            EXPECT_EQ(r.after.cpu.D[1], 0xD1D1D1D1u);
            EXPECT_TRUE(r.returned_to_slot());
        }
    }
}

TEST_F(WeightedChoice, BothEntriesComeUpInProportion) {
    poke8(ram::kEntryWeightTable + 2 * 5, 4);
    poke8(ram::kEntryWeightTable + 2 * 7, 12);
    int fives = 0, sevens = 0;
    uint32_t seed = 0x2468ACE1;
    for (int i = 0; i < 400; ++i) {
        const GuestCallResult r = choose({5, 7, 0x8000}, ram::kEntryWeightTable, seed);
        // The seed left by one draw starts the next, so the 400 draws follow one fixed sequence
        // and the counts do not vary between runs.
        seed = peek32(ram::kRandomSeed);
        ((r.after.cpu.D[5] & 0xFFFF) == 5 ? fives : sevens) += 1;
    }
    EXPECT_EQ(fives + sevens, 400);
    // Weights 4 and 12 make 100 to 300 the ideal split. The two bounds accept 267 to 319 sevens.
    EXPECT_GT(sevens, 2 * fives);
    EXPECT_LT(sevens, 4 * fives);
}

TEST_F(WeightedChoice, AnEmptyListGivesItsEndWord) {
    // The end word itself comes back in D5. A caller can tell it from an entry by the top bit, and
    // 0xFFF0 shows that the word is read from the list.
    const GuestCallResult r = choose({0xFFF0}, ram::kEntryWeightTable, 0x1234);
    EXPECT_EQ(r.after.cpu.D[5] & 0xFFFF, 0xFFF0u);
}

}  // namespace
}  // namespace game_rules
