// Team palettes: which variant each team wears, the team colour in the
// VDP's colour layout, and the whole scene palette with the field line the
// field graphics set of the first team picks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/game/display/display_fixture.h"

namespace game_display {
namespace {

// Checks the choice of team palettes, the team colour and the complete scene palette against a ROM
// whose palette words name their own place. SetUp builds the team table, the team data, both
// palette variants and the field line; teams() pokes the two team numbers and expect_line()
// compares a line of the palette buffer with one index and variant. A wrong pointer therefore
// shows as a readable wrong word. A test that changes the ROM must install it again before running
// a routine.
constexpr uint32_t kTeamData = 0x0A0000;  // team n's data at + 16n

// Team n has graphics index n % 8 (team 60 and team 4 share index 4).
uint16_t index_of(uint16_t team) { return team % 8; }
// The parts do not overlap for indexes below 8, variants 0 and 1 and colours below 16: index 3,
// variant 1, colour 5 gives $0345.
uint16_t colour_word(uint32_t index, uint32_t variant, uint32_t c) {
    return static_cast<uint16_t>(index << 8 | variant << 6 | c);
}

class TeamPalette : public DisplayTest {
protected:
    void SetUp() override {
        rom_ = tvxq_test::SyntheticRom();
        for (uint32_t team = 0; team < 64; ++team) {
            // The team table holds a pointer for each team, and the graphics index is the word 8
            // bytes into the data it points to.
            rom_.put32(rom::kTeamTable + 4 * team, kTeamData + 16 * team);
            rom_.put16(kTeamData + 16 * team + 8, index_of(static_cast<uint16_t>(team)));
        }
        // An index has 64 bytes, two variants of 32 bytes each, so index 5 with variant 1 starts
        // at 5 * 64 + 32 = 352.
        for (uint32_t k = 0; k < 8; ++k)
            for (uint32_t v = 0; v < 2; ++v)
                for (uint32_t c = 0; c < 16; ++c)
                    rom_.put16(rom::kTeamPalettes + 64 * k + 32 * v + 2 * c, colour_word(k, v, c));
        for (uint32_t c = 0; c < 16; ++c)
            rom_.put16(rom::kPaletteLines + 2 * c, static_cast<uint16_t>(0x0E00 | c));
        install_rom();
    }
    static void teams(uint16_t first, uint16_t second) {
        poke16(ram::kTeamNumberSide1, first);
        poke16(ram::kTeamNumberSide2, second);
    }
    static void expect_line(uint32_t line, uint32_t index, uint32_t variant) {
        for (uint32_t c = 0; c < 16; ++c)
            EXPECT_EQ(peek16(ram::kPaletteBuffer + 32 * line + 2 * c),
                      colour_word(index, variant, c))
                << line << " " << c;
    }
};

TEST_F(TeamPalette, TheTwoTeamsWearDifferentVariants) {
    struct Case {
        uint16_t first, second;
        uint32_t first_variant;
    };
    for (const Case &c :
         {Case{48, 3, 1}, Case{5, 60, 1}, Case{50, 50, 1}, Case{7, 15, 0}, Case{4, 60, 0}}) {
        SCOPED_TRACE(c.first);
        tvxq_test::guest_reset();
        table_.install();
        teams(c.first, c.second);
        const GuestCallResult r =
            GuestCall().d(0, 0xD0).a(0, 0xA0).a(1, 0xA1).run(0x02225A, func_02225A);
        expect_line(2, index_of(c.first), c.first_variant);
        expect_line(3, index_of(c.second), 1 - c.first_variant);
        // D0, A0 and A1 come back as they went in.
        EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
        EXPECT_EQ(r.after.cpu.A[1], 0xA1u);
        EXPECT_EQ(peek16(ram::kPaletteBuffer + 32), 0) << "line 1 untouched";
    }
}

TEST_F(TeamPalette, LinePointersOfBothTeams) {
    teams(13, 2);
    const GuestCallResult r = GuestCall().d(0, 0xD0).d(1, 0xD1).run(0x02227C, func_02227C);
    // A1 belongs to the first team and A0 to the second. Team 13 has index 5 and gets variant 1,
    // offset 352; team 2 has index 2 and gets variant 0, offset 128.
    EXPECT_EQ(r.after.cpu.A[1], rom::kTeamPalettes + 64 * index_of(13) + 32);
    EXPECT_EQ(r.after.cpu.A[0], rom::kTeamPalettes + 64 * index_of(2));
    EXPECT_EQ(r.after.cpu.D[0], 0xD0u);
    EXPECT_EQ(r.after.cpu.D[1], 0xD1u);
}

struct ColourCase {
    const char *name;
    uint16_t table_value, mode, round;
    uint16_t colour;
};

// The three low digits are reversed and doubled: $0123 has 1, 2, 3 and becomes 6, 4, 2, or $0642.
// The table's value gives way to $0060 when the mode is 1 and the round is 21; either condition
// alone changes nothing.
TEST_F(TeamPalette, TheTeamColourInTheVdpLayout) {
    const std::vector<ColourCase> cases = {
        {"components exchanged", 0x0123, 0, 0, 0x0642},
        {"bits above 11 dropped", 0xF123, 0, 0, 0x0642},
        {"last round outside a season", 0x0123, 0, 21, 0x0642},
        {"last round of a season", 0x0123, 1, 21, 0x0060},
        {"another round of a season", 0x0123, 1, 20, 0x0642},
    };
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Team 11 has index 11 % 8 = 3, so its colour is the fourth word of the table.
        rom_.put16(rom::kTeamColours + 2 * 3, c.table_value);
        rom_.install();
        tvxq_test::guest_reset();
        teams(11, 0);  // index 3
        poke16(ram::kSetupMode, c.mode);
        poke16(ram::kCurrentRound, c.round);
        const GuestCallResult r = GuestCall()
                                      .d(0, 0xABCD0000)
                                      .d(1, 0xD1)
                                      .d(2, 0xD2)
                                      .a(0, 0xA0)
                                      .run(0x0222F8, func_0222F8);
        // The colour replaces the low word of D0 and leaves the upper word $ABCD as it was.
        EXPECT_EQ(r.after.cpu.D[0], 0xABCD0000u | c.colour);
        EXPECT_EQ(r.after.cpu.D[1], 0xD1u);
        EXPECT_EQ(r.after.cpu.D[2], 0xD2u);
        EXPECT_EQ(r.after.cpu.A[0], 0xA0u);
    }
}

TEST_F(TeamPalette, TheScenePaletteInItsOrder) {
    rom_.put16(rom::kTeamColours + 2 * 3, 0x0123);
    rom_.install();
    tvxq_test::guest_reset();
    table_.install();
    teams(11, 6);
    const GuestCallResult r = GuestCall().a(0, 0xA0).a(2, 0xA2).run(0x022BB2, func_022BB2);
    // Colour 13 holds the team colour and not $0E0D, so it must be written after the field line is
    // copied.
    for (uint32_t c = 0; c < 16; ++c)
        EXPECT_EQ(peek16(ram::kPaletteBuffer + 2 * c), c == 13 ? 0x0642 : (0x0E00 | c)) << c;
    // Teams 11 and 6 have indexes 3 and 6; here the first team wears variant 0.
    expect_line(2, 3, 0);
    expect_line(3, 6, 1);
    EXPECT_EQ(r.after.cpu.A[2], 0xA2u);
    EXPECT_TRUE(r.returned_to_slot());
}

}  // namespace
}  // namespace game_display
