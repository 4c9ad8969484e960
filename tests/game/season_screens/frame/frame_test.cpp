// The round screen and the scoreboard drawn by the game's own library (the
// text interpreter, the number text, the fills and the picture draw) into
// VRAM and rendered by the video layer, compared with round_screen.png and
// scoreboard.png. The frame wait and the one-key filter are stand-ins;
// the pads press Start, which ends both screens. TVXQ_REBASELINE=1 rewrites the pictures instead of
// comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "tests/support/golden_screen.h"
#include "tests/support/guest_call.h"
#include "tests/support/screen_kit.h"
#include "tests/support/synthetic_rom.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace {

using tvxq_test::colour;
using tvxq_test::text_record;
using tvxq_test::vdp_command;

constexpr uint32_t kTeams = 0x180000;
constexpr uint32_t kNoCommand = 0x1F0000;
constexpr uint16_t kRound = 4;
constexpr uint16_t kGlyphTiles = 0x100;   // tile of character c: $100 + c
constexpr uint16_t kMarkerTiles = 0x200;  // the marker picture's 40 tiles

void frame_wait() { recomp_rts(); }
void start_key() {
    g_cpu.D[1] = 0x80;
    recomp_rts();
}
void no_command() { recomp_rts(); }

tvxq_test::SyntheticRom season_rom() {
    tvxq_test::SyntheticRom rom;
    tvxq_test::put_text_setup(rom, kNoCommand, kGlyphTiles);
    const char *names[10] = {"LIONS", "BEARS", "HAWKS", "WOLVES", "STAGS",
                             "OWLS",  "FOXES", "RAMS",  "BULLS",  "CRANES"};
    for (int n = 0; n < 10; ++n) {
        const uint32_t d = kTeams + 64u * n;
        rom.put32(0x0024D8 + 4u * n, d).put16(d + 2, 16).put16(d + 6, n == 3 ? 1 : n == 6 ? 7 : 0);
        text_record(rom, d + 16, 12, names[n]);
    }
    for (int f = 0; f < 5; ++f)
        rom.put8(rom::kScheduleSets + 28 * kRound + 2 * f, static_cast<uint8_t>(2 * f))
            .put8(rom::kScheduleSets + 28 * kRound + 2 * f + 1, static_cast<uint8_t>(2 * f + 1));
    rom.put16(rom::kScheduleSets + 28 * kRound + 10, 0xFFFF);
    // The round screen.
    text_record(rom, 0x012208, 34, "THIS ROUND", 2, 0);
    text_record(rom, 0x012234, 40, "ANOTHER ROUND", 2, 0);
    text_record(rom, 0x01226C, 30, "LEAGUE", 28, 0);
    text_record(rom, 0x012294, 30, "PLAYOFFS", 28, 0);
    text_record(rom, 0x0122E0, 8, "", 0, 2);
    text_record(rom, 0x012316, 14, "ROUND ");
    text_record(rom, 0x012416, 30, "", 7, 7);
    text_record(rom, 0x012446, 4, ">");
    text_record(rom, 0x012454, 8, "", 0, 6);
    text_record(rom, 0x0124D0, 4, "");
    text_record(rom, 0x012512, 4, "");
    text_record(rom, 0x01278E, 6, "--");
    text_record(rom, 0x0127C0, 22, " AT HOME");
    text_record(rom, 0x0127E0, 6, " #");
    text_record(rom, 0x0127FA, 8, ".");
    // The marker picture: a 10 x 4 map of tiles 0..39, drawn from $200.
    rom.put32(0x14951A, 16).put32(0x14951E, 48).put16(0x14951A + 48, 10).put16(0x14951A + 50, 4);
    for (int i = 0; i < 40; ++i) rom.put16(0x14951A + 52 + 2 * i, static_cast<uint16_t>(i));
    // The scoreboard.
    text_record(rom, 0x012A24, 8, "", 0, 0);
    text_record(rom, 0x012A40, 8, "", 0, 0);
    text_record(rom, 0x012A7A, 8, "", 0, 1);
    text_record(rom, 0x012AB0, 14, "WEEK ");
    text_record(rom, 0x012C10, 8, "", 5, 5);
    text_record(rom, 0x012C9C, 4, "--");
    text_record(rom, 0x012DBC, 22, " AT HOME");
    text_record(rom, 0x012DDC, 6, " #");
    // Its background: a 40 x 28 map of blank cells, no tiles to load.
    rom.put32(0x1973B8, 12).put32(0x1973BC, 16).put16(0x1973B8 + 16, 40).put16(0x1973B8 + 18, 28);
    for (int i = 0; i < 40 * 28; ++i) rom.put16(0x1973B8 + 20 + 2 * i, 0x07FF);
    return rom;
}

// H40, plane A at $C000, plane B at $E000, 64 x 32 cells, the h-scroll
// table at $FC00; the glyphs, the marker's tiles and one palette line.
void set_up_vdp() {
    for (uint16_t w :
         {0x8004, 0x8164, 0x8230, 0x8407, 0x857C, 0x8700, 0x8C81, 0x8D3F, 0x8F02, 0x9001})
        vdp_command(w);
    tvxq_test::put_glyph_tiles(kGlyphTiles);
    for (int i = 0; i < 40; ++i) {
        uint32_t rows[8];
        const bool left = i % 10 < 5;
        for (int r = 0; r < 8; ++r)
            rows[r] = left ? 0x22222222u : (r & 1 ? 0x30303030u : 0x03030303u);
        tvxq_test::put_tile(static_cast<uint16_t>(kMarkerTiles + i), rows);
    }
    vdp_command(0xC000);
    vdp_command(0x0000);
    for (uint16_t c : {colour(0, 0, 2), colour(7, 7, 7), colour(7, 7, 0), colour(7, 1, 1)})
        m68k_write16(0xC00000, c);
}

void compare_with(const std::string &name) {
    tvxq_test::expect_golden_png(tvxq_test::render_screen(), 320, 224,
                                 std::string(TVXQ_FRAME_BASELINES) + "/" + name);
}

class SeasonFrame : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::guest_reset();
        season_rom().install();
        tvxq77_install_game();
        tvxq_test::add_routines(table_, s_dispatch_table, s_dispatch_table_rows);
        table_.add(kNoCommand, no_command).add(0x01715A, frame_wait).add(0x015A9C, start_key);
        table_.install();
        tvxq_test::use_console_picture();
        g_machine.bus.sram_start = 0x200001;
        g_machine.bus.sram_end = 0x203FFF;
        g_machine.bus.sram_size = 0x3FFF;
        g_machine.bus.sram_present = 1;
        g_machine.bus.sram_enabled = 1;
        set_up_vdp();
        const uint16_t planes[9] = {0xFC00, 0xF800, 0xC000, 6, 0xB000, 6, 0xE000, 6, 32};
        for (int i = 0; i < 9; ++i) m68k_write16(ram::kPlaneTable + 2 * i, planes[i]);
        m68k_write16(ram::kMarkerTileBase, kMarkerTiles);
        // Round 4: three results, an open fixture played by the computer and
        // one marked to be played on the pads.
        const uint8_t scores[5][2] = {{21, 14}, {7, 10}, {3, 3}, {0xFF, 0xFF}, {0xFF, 0xFF}};
        for (int f = 0; f < 5; ++f) {
            m68k_write8(0x20000B + 56 * kRound + 4 * f, scores[f][0]);
            m68k_write8(0x20000D + 56 * kRound + 4 * f, scores[f][1]);
        }
        m68k_write16(ram::kSetupMode, 1);
        m68k_write16(ram::kCurrentRound, kRound);
        m68k_write16(ram::kShownRound, kRound);
        m68k_write8(ram::kFixtureStatus + 4, 1);
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    tvxq_test::GuestTable table_;
};

TEST_F(SeasonFrame, RoundScreenMatchesTheGoldenPicture) {
    // The window on fixtures 2..4, the cursor on the marked fixture 4.
    const auto r = tvxq_test::GuestCall().d(6, 2).d(7, 4).run(0x0121F6, func_0121F6);
    ASSERT_TRUE(r.returned_to_slot()) << "Start plays the marked fixture";
    ASSERT_EQ(m68k_read16(ram::kDecidedFixture), 4);
    compare_with("round_screen.png");
}

TEST_F(SeasonFrame, ScoreboardMatchesTheGoldenPicture) {
    // The marked fixture is under way in the third quarter, fixture 3 has
    // the computer's score of its second quarter.
    m68k_write16(ram::kDecidedFixture, 4);
    m68k_write16(ram::kPeriod, 2);
    m68k_write8(ram::kFixtureStatus + 0, 2);
    m68k_write8(ram::kFixtureStatus + 1, 2);
    m68k_write8(ram::kFixtureStatus + 2, 2);
    m68k_write8(ram::kQuarterCounters + 3, 1);
    m68k_write8(ram::kSeasonScores + 6, 6);
    m68k_write8(ram::kSeasonScores + 1 + 6, 0);
    for (int f = 0; f < 3; ++f) {
        m68k_write8(ram::kSeasonScores + 2 * f, m68k_read8(0x20000B + 56 * kRound + 4 * f));
        m68k_write8(ram::kSeasonScores + 1 + 2 * f, m68k_read8(0x20000D + 56 * kRound + 4 * f));
    }
    m68k_write16(ram::kCursorColumn, 0);
    m68k_write16(ram::kCursorRow, 0);
    const auto r = tvxq_test::GuestCall().run(0x012A2C, func_012A2C);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.SR & 4, 0) << "left with Z clear";
    compare_with("scoreboard.png");
}

}  // namespace
