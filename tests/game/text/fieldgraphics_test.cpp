// The field graphics of the first team: categories, forced teams, the
// selector rows and the fixed graphics of category 3.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;
// Checks which picture and palette addresses the routine returns in A0 to A2 for a team and a
// field condition. The image leads from the team number to a record, from its index word to a
// category, and from category and condition to a selector byte. The helpers give each record and
// picture its own address, so a returned pointer shows which entry was picked. Category 3 bypasses
// the selector and also changes wind and condition in RAM.
uint32_t team_data(uint32_t t) { return 0x040000 + 0x20 * t; }
uint32_t field_picture(uint32_t n) { return 0x100000 + 0x1000 * n; }
uint32_t second_picture(uint32_t n) { return 0x110000 + 0x1000 * n; }

class FieldGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint32_t t = 0; t < 80; ++t) {
            rom_.put32(0x0024D8 + 4 * t, team_data(t));
            // Team 43 gets index 3 and so category 3, while team 60 gets index 0 and category 0;
            // both serve as forced teams whose table entry would lead elsewhere.
            rom_.put16(team_data(t) + 8, static_cast<uint16_t>(t % 20));  // category index
        }
        // Index i has category i % 4.
        for (uint32_t i = 0; i < 30; ++i)
            rom_.put8(rom::kFieldCategories + i, static_cast<uint8_t>(i % 4));
        // Selector rows of categories 0-2, five conditions each.
        for (uint32_t b = 0; b < 15; ++b)
            rom_.put8(rom::kSelectorRows + b, static_cast<uint8_t>((b % 6) << 4 | (b % 4)));
        // The loop leaves 0 in this byte, which would pick the first entry of everything; 0x23
        // picks picture 2 and palette 3 instead.
        rom_.put8(rom::kSelectorRows + 0, 0x23);
        for (uint32_t n = 0; n < 6; ++n) {
            rom_.put32(0x01420C + 4 * n, field_picture(n));
            rom_.put32(0x014224 + 4 * n, second_picture(n));
        }
        rom_.install();
        tvxq_test::guest_reset();
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    GuestCallResult run(uint16_t team, uint16_t condition) {
        GuestCall call;
        // D0 to D7 and A3 to A6 must come back unchanged; A0 to A2 carry the results and are left
        // unseeded.
        for (int i = 0; i < 8; ++i) call.d(i, 0xD0000000u + 0x01010101u * i);
        for (int i = 3; i < 7; ++i) call.a(i, 0x00A00000u + 0x0100u * i);
        return call.ram16(ram::kTeamNumberSide1, team)
            .ram16(ram::kFieldCondition, condition)
            .ram16(ram::kWind, 5)
            .run(0x014126, func_014126);
    }
    tvxq_test::SyntheticRom rom_;
};

TEST_F(FieldGraphics, PicturesAndPaletteBySelector) {
    // The selector's position is category * 5 + condition: category 1 with condition 2 is byte 7,
    // or 0x13, which means picture 1 and palette 3. Forced teams use the row of category 1, so
    // team 60 with condition 1 reads byte 6.
    struct Row {
        const char *name;
        uint16_t team, condition;
        uint8_t selector;  // the byte the row and condition pick
    } rows[] = {
        {"category 0, condition 0: the first selector", 0, 0, 0x23},
        {"category 1, condition 2", 1, 2, (7 % 6) << 4 | (7 % 4)},
        {"category 2, condition 4: the last byte", 2, 4, (14 % 6) << 4 | (14 % 4)},
        {"category 0 of index 4", 4, 3, (3 % 6) << 4 | (3 % 4)},
        {"forced team 60 (category 0 in the table)", 60, 1, (6 % 6) << 4 | (6 % 4)},
        {"forced team 43 (category 3 in the table)", 43, 4, (9 % 6) << 4 | (9 % 4)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const GuestCallResult r = run(row.team, row.condition);
        EXPECT_TRUE(r.returned_to_slot());
        const uint32_t n = row.selector >> 4;
        EXPECT_EQ(r.after.cpu.A[0], field_picture(n));
        EXPECT_EQ(r.after.cpu.A[1], second_picture(n));
        // Palettes are 32 bytes apart, so low digit 3 gives 0x18B048 + 0x60 = 0x18B0A8.
        EXPECT_EQ(r.after.cpu.A[2], 0x18B048u + 32u * (row.selector & 0x0F));
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        for (int i = 3; i < 7; ++i) EXPECT_EQ(r.after.cpu.A[i], r.before.cpu.A[i]) << "A" << i;
        EXPECT_EQ(peek16(ram::kWind), 5u);
        EXPECT_EQ(peek16(ram::kFieldCondition), row.condition);
    }
}

TEST_F(FieldGraphics, CategoryThreeHasFixedGraphics) {
    // Condition 4 shows that the routine really writes 0, which a run starting from 0 could not.
    for (uint16_t condition : {0, 4}) {
        const GuestCallResult r = run(3, condition);
        EXPECT_EQ(r.after.cpu.A[0], 0x17D494u);
        EXPECT_EQ(r.after.cpu.A[1], 0x18B0E8u);
        EXPECT_EQ(r.after.cpu.A[2], 0x18B0C8u);
        EXPECT_EQ(peek16(ram::kWind), 0xFFFFu);
        EXPECT_EQ(peek16(ram::kFieldCondition), 0u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.after.cpu.D[i], r.before.cpu.D[i]) << "D" << i;
        EXPECT_TRUE(r.returned_to_slot());
    }
}

// Forced teams count as category 1 whatever their table byte says.
TEST_F(FieldGraphics, ForcedTeams) {
    for (uint16_t team : {60, 61, 62, 42, 43, 56, 57, 64}) {
        SCOPED_TRACE(team);
        rom_.put16(team_data(team) + 8, 3);  // category 3 in the table
        rom_.install();
        const GuestCallResult r = run(team, 2);
        const uint8_t selector = static_cast<uint8_t>((7 % 6) << 4 | (7 % 4));
        EXPECT_EQ(r.after.cpu.A[0], field_picture(selector >> 4));
        // The wind keeps its seeded 5; had the table's category 3 been followed, it would read
        // 0xFFFF.
        EXPECT_EQ(peek16(ram::kWind), 5u);
        EXPECT_EQ(peek16(ram::kFieldCondition), 2u);
    }
}

}  // namespace
