// The computer's choice with the game's own situation evaluation, weight
// tables and draws: synthetic rows, modifiers, group lists and entry
// weights, and a fixed random seed. The draws' numbers come from the
// generator itself, run from the same seed; which group and entry each
// number picks is worked out here from the weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace {

using tvxq_test::GuestCall;

constexpr uint32_t kTeamData1 = 0x040000;
constexpr uint32_t kTeamData2 = 0x041000;
constexpr uint16_t kColumn = 5;
constexpr uint16_t kClass = 2;  // down 1, 64 units to go

using tvxq_test::peek16;

// The index a draw r picks: walking from the last weight, the first at
// which r minus the weights so far goes negative.
// Fixed seeds spread over the generator's state.
std::vector<uint32_t> seeds() {
    std::vector<uint32_t> s;
    for (uint32_t i = 1; i <= 64; ++i) s.push_back(0x9E3779B9u * i);
    return s;
}

size_t pick(const std::vector<uint16_t> &weights, uint16_t r) {
    int32_t left = r;
    for (size_t i = weights.size(); i-- > 0;) {
        left -= weights[i];
        if (left < 0) return i;
    }
    return 0;
}

class Seeded : public ::testing::Test {
protected:
    void SetUp() override {
        // Situation rows: only row kColumn matches, in every table.
        for (uint32_t table : {0x00636Eu, 0x00642Eu, 0x0064EEu})
            for (uint32_t row = 0; row < 16; ++row) {
                const bool match = row == kColumn;
                rom_.put_words(table + 12 * row, {static_cast<uint16_t>(match ? 0x8000 : 10),
                                                  static_cast<uint16_t>(match ? 0x7FFF : 0), 0x8000,
                                                  0x7FFF, 0x8000, 0x7FFF});
            }
        const uint32_t row = kClass * 16 + kColumn;
        // The side in possession: groups 0 (weight 1 x 3) and 3 (2 x 1).
        rom_.put_bytes(0x00DAD2 + 6 * row, {0x10, 0x02, 0x00, 0x00, 0x00, 0x00});
        // The other side: groups 4 (weight 3 x 1 x 2) and 17 (1 x 1 x 1).
        rom_.put_bytes(0x00E0D2 + 9 * row, {0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
        // Team modifiers: the first team's group 0 weight tripled, its
        // weight against group 4 doubled; every other factor 1.
        rom_.put16(kTeamData1 + 4, 0x0100).put16(kTeamData2 + 4, 0x0100);
        for (uint32_t b = 0; b < 24; ++b) {
            rom_.put8(kTeamData1 + 0x100 + b, 0x11);
            rom_.put8(kTeamData2 + 0x100 + b, 0x11);
        }
        rom_.put8(kTeamData1 + 0x100 + 0, 0x31);
        rom_.put8(kTeamData1 + 0x100 + 6 + 2, 0x21);
        // Group lists.
        const struct {
            uint32_t groups, g;
            std::vector<uint16_t> list;
        } lists[] = {{0x0065AE, 0, {10, 11, 12}},
                     {0x0065AE, 3, {20}},
                     {0x00664A, 4, {30, 31}},
                     {0x00664A, 17, {40, 41}}};
        uint32_t at = 0x007000;
        for (const auto &l : lists) {
            rom_.put16(l.groups + 2 * l.g, static_cast<uint16_t>(at - l.groups));
            std::vector<uint16_t> words = l.list;
            words.push_back(0xFFFF);
            rom_.put_words(at, words);
            at += 0x20;
        }
        rom_.install();
        tvxq_test::guest_reset(s_dispatch_table, s_dispatch_table_rows);
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    void state(uint32_t seed) {
        GuestCall()
            .ram32(ram::kRandomSeed, seed)
            .ram32(ram::kTeamData1, kTeamData1)
            .ram32(ram::kTeamData2, kTeamData2)
            .ram16(ram::kPeriod, 0)
            .ram16(ram::kGameClock, 100)  // time enough: the evaluated class
            .ram16(ram::kDown, 1)
            .ram16(ram::kFirstDownLine, 64)
            .ram16(ram::kBallSpot, 0)
            .apply();
        const std::pair<uint16_t, uint8_t> weights[] = {{10, 1}, {11, 0}, {12, 3}, {20, 2},
                                                        {30, 1}, {31, 1}, {40, 2}, {41, 5}};
        for (auto [e, w] : weights) g_ram[(ram::kEntryWeightTable + 2 * e) & 0xFFFF] = w;
    }
    // The generator's next number below n, from the seed in RAM.
    static uint16_t draw(uint16_t n) {
        const uint32_t seed =
            uint32_t(peek16(ram::kRandomSeed)) << 16 | peek16(ram::kRandomSeed + 2);
        GuestCall call;
        call.d(0, n).ram32(ram::kRandomSeed, seed);
        return static_cast<uint16_t>(call.run(0x01C09C, func_01C09C).after.cpu.D[0]);
    }
    tvxq_test::SyntheticRom rom_;
};

TEST_F(Seeded, ChoicesFollowTheWeightsAndTheSeed) {
    const std::vector<uint16_t> first_groups = {3, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint16_t> second_groups(18, 0);
    second_groups[4] = 6;
    second_groups[17] = 1;
    const std::vector<std::vector<uint16_t>> first_lists = {{10, 11, 12}, {}, {}, {20}};
    for (uint32_t seed : seeds()) {
        SCOPED_TRACE(testing::Message() << std::hex << seed);
        // The expected choice, drawn number by number.
        state(seed);
        const size_t g1 = pick(first_groups, draw(5));
        const std::vector<uint16_t> l1 =
            g1 == 0 ? std::vector<uint16_t>{10, 11, 12} : std::vector<uint16_t>{20};
        const std::vector<uint16_t> w1 =
            g1 == 0 ? std::vector<uint16_t>{1, 0, 3} : std::vector<uint16_t>{2};
        const uint16_t e1 = l1[pick(w1, draw(g1 == 0 ? 4 : 2))];
        const size_t g2 = pick(second_groups, draw(7));
        const std::vector<uint16_t> l2 =
            g2 == 4 ? std::vector<uint16_t>{30, 31} : std::vector<uint16_t>{40, 41};
        const std::vector<uint16_t> w2 =
            g2 == 4 ? std::vector<uint16_t>{1, 1} : std::vector<uint16_t>{2, 5};
        const uint16_t e2 = l2[pick(w2, draw(g2 == 4 ? 2 : 7))];
        const uint32_t seed_after =
            uint32_t(peek16(ram::kRandomSeed)) << 16 | peek16(ram::kRandomSeed + 2);
        ASSERT_TRUE(g1 == 0 || g1 == 3);
        ASSERT_TRUE(g2 == 4 || g2 == 17);

        state(seed);
        const auto r = GuestCall()
                           .ram16(ram::kFirstSelection, 0x1111)
                           .ram16(ram::kSecondSelection, 0x2222)
                           .run(0x01010A, func_01010A);
        EXPECT_TRUE(r.returned_to_slot());
        EXPECT_EQ(peek16(ram::kFirstSelection), e1);
        EXPECT_EQ(peek16(ram::kSecondSelection), e2);
        // Four numbers drawn, as many as the expectation drew.
        EXPECT_EQ(uint32_t(peek16(ram::kRandomSeed)) << 16 | peek16(ram::kRandomSeed + 2),
                  seed_after);
        // weight_table keeps the weights of the other side's last draw.
        for (size_t i = 0; i < w2.size(); ++i)
            EXPECT_EQ(peek16(ram::kWeightTable + 2 * i), w2[i]) << i;
    }
}

// The seeds pick each group and entry that can be drawn, and never the
// entry of weight 0.
TEST_F(Seeded, TheSeedsCoverEveryChoice) {
    std::vector<uint16_t> seen;
    for (uint32_t seed : seeds()) {
        state(seed);
        GuestCall().run(0x01010A, func_01010A);
        seen.push_back(peek16(ram::kFirstSelection));
        seen.push_back(peek16(ram::kSecondSelection));
    }
    for (uint16_t e : {10, 12, 20, 30, 31, 40, 41})
        EXPECT_NE(std::find(seen.begin(), seen.end(), e), seen.end()) << e;
    EXPECT_EQ(std::find(seen.begin(), seen.end(), 11), seen.end());  // weight 0
}

}  // namespace
