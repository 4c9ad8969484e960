// The set-up menu's pages, end to end: the screen build and the page redraw
// run on the game library's own VDP, text, fill and window routines over a
// synthetic cartridge, and the picture the video layer renders is compared
// with a PNG per page. TVXQ_REBASELINE=1 rewrites the pictures instead of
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
#include "runtime/machine.h"
#include "tests/support/golden_screen.h"
#include "tests/support/guest_call.h"
#include "tests/support/screen_kit.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

constexpr uint8_t kAttribute = 0xFC, kPlane = 0xFD, kColumn = 0xFE, kRow = 0xFF;  // text commands

using tvxq_test::colour;
using tvxq_test::poke16;

// A solid tile of colour c; a framed one of colours c and d.
void solid(tvxq_test::SyntheticRom &r, uint32_t at, uint8_t c) {
    for (uint32_t i = 0; i < 32; ++i) r.put8(at + i, static_cast<uint8_t>(c << 4 | c));
}
void framed(tvxq_test::SyntheticRom &r, uint32_t at, uint8_t c, uint8_t d) {
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const bool edge = y == 0 || y == 7;
            const uint8_t hi = edge || x == 0 ? c : d, lo = edge || x == 3 ? c : d;
            r.put8(at + 4 * y + x, static_cast<uint8_t>(hi << 4 | lo));
        }
}
// A record of the given bytes (its length word in front).
void record(tvxq_test::SyntheticRom &r, uint32_t at, const std::vector<uint8_t> &bytes) {
    r.put16(at, static_cast<uint16_t>(bytes.size() + 2));
    r.put_bytes(at + 2, bytes);
}
std::vector<uint8_t> letters(size_t n) { return std::vector<uint8_t>(n, 'a'); }
// A picture resource: tiles at +8, palette (lines) at +$80, a width x
// height map of cell words at +$100.
void resource(tvxq_test::SyntheticRom &r, uint32_t at, const std::vector<uint16_t> &palette,
              uint16_t width, uint16_t height, uint16_t (*cell)(uint16_t, uint16_t),
              uint16_t tiles) {
    r.put32(at, 0x80).put32(at + 4, 0x100).put16(at + 8, tiles);
    for (size_t i = 0; i < palette.size(); ++i)
        r.put16(at + 0x80 + 2 * static_cast<uint32_t>(i), palette[i]);
    r.put16(at + 0x100, width).put16(at + 0x102, height);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) r.put16(at + 0x104 + 2u * (y * width + x), cell(x, y));
}

tvxq_test::SyntheticRom menu_rom() {
    tvxq_test::SyntheticRom r;
    // The text commands the records use: row, column, plane, attribute.
    r.put32(0x014950 + 4, 0x0149BE).put32(0x014950 + 8, 0x0149AE).put32(0x014950 + 12, 0x014988);
    r.put32(0x014950 + 16, 0x01499E);
    r.put_words(0x015936, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
    // The graphics loads' colour maps: every colour as it is.
    for (uint32_t at : {0x015972u, 0x01598Au, 0x0159A2u})
        r.put_bytes(at, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    // The font: letters are tile 1, a framed block; everything else tile 0.
    r.put32(rom::kCharacterTiles, 16)
        .put32(rom::kCharacterTiles + 4, 0x1000)
        .put16(rom::kCharacterTiles + 8, 2);
    framed(r, rom::kCharacterTiles + 10 + 32, 15, 14);
    r.put16(rom::kCharacterTiles + 0x1000, 128).put16(rom::kCharacterTiles + 0x1002, 1);
    for (uint32_t c = 'a'; c <= 'z'; ++c) r.put16(rom::kCharacterTiles + 0x1004 + 2 * c, 1);
    // Background: lines 0 and 1; a two-tile pattern.
    std::vector<uint16_t> lines(32, 0);
    lines[1] = colour(1, 1, 3);
    lines[2] = colour(2, 2, 5);
    lines[3] = colour(5, 1, 1);
    lines[4] = colour(1, 5, 2);
    lines[14] = colour(4, 4, 4);
    lines[15] = colour(7, 7, 7);
    lines[16 + 1] = colour(6, 5, 0);
    lines[16 + 2] = colour(7, 6, 1);
    resource(
        r, 0x1973B8, lines, 40, 28,
        [](uint16_t x, uint16_t y) { return static_cast<uint16_t>((x + y) % 5 == 0 ? 1 : 0); }, 2);
    solid(r, 0x1973B8 + 10, 1);
    framed(r, 0x1973B8 + 42, 1, 2);
    // The bar: one tile in palette line 1.
    resource(
        r, 0x1A5EFA, {}, 24, 2, [](uint16_t, uint16_t) { return uint16_t(0x2000); }, 1);
    framed(r, 0x1A5EFA + 10, 1, 2);
    // The band.
    resource(
        r, 0x1937BC, {}, 40, 24, [](uint16_t, uint16_t) { return uint16_t(0); }, 1);
    solid(r, 0x1937BC + 10, 3);
    r.put16(0x1A6428, 0).put16(0x0A8D10, 0);
    // Two teams' pictures: the 6 x 6 picture, the name strip below.
    for (uint32_t p = 0; p < 4; ++p) {
        const uint32_t at = 0x190000 + 0x1000 * p;
        r.put32(0x157932 + 4 * p, at);
        std::vector<uint16_t> line(16, 0);
        line[1] = colour(static_cast<int>(2 * p + 1), 3, 7 - static_cast<int>(2 * p));
        line[2] = colour(7, 7, 0);
        line[14] = colour(4, 4, 4);
        line[15] = colour(7, 7, 7);
        resource(
            r, at, line, 8, 8,
            [](uint16_t x, uint16_t y) { return static_cast<uint16_t>(y >= 6 ? 1 : (x + y) & 1); },
            2);
        solid(r, at + 10, 1);
        framed(r, at + 42, 2, 1);
    }
    // The two fixed pictures.
    r.put32(0x157932 + 4 * 29, 0x190000 + 0x1000 * 2)
        .put32(0x157932 + 4 * 30, 0x190000 + 0x1000 * 3);
    for (uint32_t t = 0; t < 4; ++t) {
        const uint32_t data = 0x180000 + 0x40 * t;
        r.put32(0x0024D8 + 4 * t, data);
        r.put16(data + 2, 16).put16(data + 6, static_cast<uint16_t>(t == 2 ? 7 : t));
        r.put16(data + 8, static_cast<uint16_t>(t));
        record(r, data + 16, letters(2));
        record(r, data + 20, letters(3 + t));
    }
    static const uint16_t kLimits[8] = {6, 4, 4, 4, 6, 1, 1, 1};
    for (uint32_t i = 0; i < 8; ++i) r.put16(0x01591A + 2 * i, kLimits[i]);
    for (uint32_t i = 0; i < 6; ++i) {
        record(r, 0x01563A + 8 * i, letters(6));
        record(r, 0x015884 + 6 * i, letters(4));
    }
    for (uint32_t i = 0; i < 4; ++i) record(r, 0x0157B6 + 8 * i, letters(6));
    // The screen build's records: the bar and the background on plane B,
    // the blank fill on plane A (the text plane), the band from row 24 on
    // plane B.
    record(r, 0x0159B4, {kPlane, 2, kColumn, 0, kRow, 0});
    record(r, 0x0159E8, {kPlane, 2, kColumn, 0, kRow, 0});
    record(r, 0x015A16, {kPlane, 1, kColumn, 0, kRow, 0});
    record(r, 0x015A36, {kPlane, 2, kColumn, 0, kRow, 24});
    // The lines on plane A from row 12; the background strips and the bar
    // on plane B from row 11 (the panels follow there).
    record(r, 0x0154F4, {kPlane, 1, kColumn, 0, kRow, 12});
    record(r, 0x0153CA, {kPlane, 2, kColumn, 4, kRow, 11});
    record(r, 0x01544C, {kColumn, 0, kColumn, 0, kColumn, 0});
    record(r, 0x015570, letters(10));
    record(r, 0x0155A8, {' ', ' ', ' ', ' ', ' ', ' '});
    record(r, 0x015612, letters(12));
    record(r, 0x015626, letters(14));
    record(r, 0x0156BE, letters(12));
    record(r, 0x015700, letters(20));
    record(r, 0x01571E, letters(4));
    record(r, 0x015760, letters(14));
    record(r, 0x015792, letters(14));
    record(r, 0x015860, letters(14));
    record(r, 0x015902, letters(16));
    // The panels: the first at columns 1-13, the second at 26-38, rows 1-9.
    for (int side = 0; side < 2; ++side) {
        const uint8_t c = side ? 26 : 1;
        static const uint32_t kRecords[2][4] = {{0x01507A, 0x01509A, 0x015156, 0x01516A},
                                                {0x0151FA, 0x01521A, 0x0152D6, 0x0152EA}};
        const uint32_t *at = kRecords[side];
        record(r, at[0], {kColumn, c, kRow, 1, kColumn, c});
        record(r, at[1], {kColumn, uint8_t(c + 3), kRow, 2, kColumn, uint8_t(c + 3)});
        // The picture in the side's palette line, the name strip in line 0.
        record(r, at[2], {kAttribute, uint8_t(side ? 3 : 2), kColumn, uint8_t(c + 3), kRow, 2});
        record(r, at[3], {kAttribute, 0, kColumn, uint8_t(c + 6), kRow, 8});
    }
    record(r, 0x0151BE, {kColumn, 6, kRow, 9, 'a', 'a'});
    record(r, 0x0151D4, {'a', 'a'});
    record(r, 0x015364, {kColumn, 31, kRow, 9, 'a', 'a'});
    record(r, 0x01537A, {'a', 'a'});
    record(r, 0x01533A, letters(8));
    record(r, 0x01534E, {kColumn, 29, kRow, 10, 'a', 'a', 'a', 'a'});
    record(r, 0x01539C, letters(8));
    return r;
}

// The picture with the colours of the palette buffer in CRAM.
std::vector<uint8_t> render() {
    for (uint32_t i = 0; i < 64; ++i)
        g_machine.vdp.cram[i] = m68k_read16(ram::kPaletteBuffer + 2 * i);
    return tvxq_test::render_screen();
}

struct Page {
    const char *name;
    uint16_t mode, line, team1, team2;
};

class SetupPages : public ::testing::TestWithParam<Page> {
protected:
    void SetUp() override {
        menu_rom().install();
        tvxq77_install_game();
        tvxq_test::guest_reset();
        recomp_dispatch_set_table(s_dispatch_table, s_dispatch_table_rows);
        tvxq_test::use_console_picture();
        GbusState &bus = g_machine.bus;
        bus.sram_present = 1;
        bus.sram_enabled = 1;
        bus.sram_start = 0x200000;
        bus.sram_end = 0x203FFF;
        bus.sram_size = 0x4000;
        const uint8_t signature[4] = {0x00, 0x0E, 0x33, 0xA6};
        for (uint32_t i = 0; i < 4; ++i) bus.sram[1 + 2 * i] = signature[i];
    }
    void TearDown() override { tvxq_test::guest_reset(); }
};

TEST_P(SetupPages, PageMatchesItsGoldenPicture) {
    const Page &p = GetParam();
    poke16(ram::kSetupMode, p.mode);
    poke16(ram::kSetupTeam1, p.team1);
    poke16(ram::kSetupTeam2, p.team2);
    poke16(ram::kCurrentRound, 22);
    poke16(ram::kFieldConditionSetting, 2);
    ASSERT_TRUE(
        tvxq_test::GuestCall().a(7, 0xFFFE00).run(0x01592A, func_01592A).returned_to_slot());
    poke16(ram::kMenuStack, 0x00FF);
    poke16(ram::kMenuStack + 2, 0xFDFC);
    ASSERT_TRUE(tvxq_test::GuestCall()
                    .a(7, 0xFFFE00)
                    .d(7, p.line)
                    .d(3, p.line)
                    .run(0x014FE4, func_014FE4)
                    .returned_to_slot());
    m68k_write16(0xC00004, 0x8174);  // display on
    m68k_write16(0xC00004, 0x8C81);  // 40 cells
    tvxq_test::expect_golden_png(render(), 320, 224,
                                 std::string(TVXQ_PAGE_BASELINES) + "/" + p.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Pages, SetupPages,
                         ::testing::Values(Page{"setup_plain_game", 0, 0, 1, 2},
                                           Page{"setup_plain_game_clock", 0, 6, 2, 3},
                                           Page{"setup_new_season", 2, 14, 1, 2},
                                           Page{"setup_bracket", 4, 2, 3, 1}),
                         [](const ::testing::TestParamInfo<Page> &i) {
                             return std::string(i.param.name);
                         });

}  // namespace
