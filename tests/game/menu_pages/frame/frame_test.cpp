// The drive page drawn by the game's own library (the text interpreter, the
// number texts, the fill, the picture draws and the tile loads) into VRAM
// and rendered by the video layer with the scroll table and the colours the
// vertical blank would upload, compared with drive_page.png. The frame wait
// and the recorded pad read are stand-ins: the script moves the rows up
// once, holds Right for six frames and presses Start. TVXQ_REBASELINE=1
// rewrites the picture instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/recomp_ops.h"
#include "tests/support/golden_screen.h"
#include "tests/support/guest_call.h"
#include "tests/support/screen_kit.h"
#include "tests/support/synthetic_rom.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace {

using tvxq_test::colour;
using tvxq_test::put_tile;
using tvxq_test::vdp_command;
using tvxq_test::vram_address;

constexpr uint32_t kTeams = 0x180000;
constexpr uint32_t kPicture = 0x190000;
constexpr uint32_t kNoCommand = 0x1F0000;
constexpr uint32_t kPageCaller = 0x016540;
constexpr uint16_t kGlyphTiles = 0x100;  // tile of character c: $100 + c
constexpr uint16_t kBandTiles = 0x040;   // the header band's two tiles
constexpr uint16_t kNextFreeTile = 0x200;
constexpr uint8_t kColumn = 0xFC, kRow = 0xFB, kRowStep = 0xFA, kPlane = 0xF9;

// A text record of the given length: its bytes, then zeros (command 0,
// which does nothing here).
void record(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t length,
            const std::vector<uint8_t> &bytes) {
    std::vector<uint8_t> b = bytes;
    b.resize(length - 2u, 0);
    rom.put16(at, length).put_bytes(at + 2, b);
}
std::vector<uint8_t> text(std::vector<uint8_t> commands, const std::string &s) {
    for (char c : s) commands.push_back(static_cast<uint8_t>(c));
    return commands;
}

// A picture_resource: palette lines, a map of width x height cells made by
// cell(column, row), and count raw tiles whose pixels are pixel(tile, x, y).
template <class Cell, class Pixel>
void picture(tvxq_test::SyntheticRom &rom, uint32_t at, const std::vector<uint16_t> &palette,
             uint16_t width, uint16_t height, Cell cell, uint16_t count, Pixel pixel) {
    // +8 the descriptor: the count and the raw tiles; the colours and the
    // map behind them.
    const uint32_t palette_at = 10 + 32u * count;
    const uint32_t map_at = palette_at + 2 * static_cast<uint32_t>(palette.size());
    rom.put32(at, palette_at).put32(at + 4, map_at).put16(at + 8, count);
    for (size_t i = 0; i < palette.size(); ++i)
        rom.put16(at + palette_at + 2 * static_cast<uint32_t>(i), palette[i]);
    rom.put16(at + map_at, width).put16(at + map_at + 2, height);
    for (uint16_t r = 0; r < height; ++r)
        for (uint16_t c = 0; c < width; ++c)
            rom.put16(at + map_at + 4 + 2u * (r * width + c), cell(c, r));
    for (uint16_t t = 0; t < count; ++t)
        for (uint32_t y = 0; y < 8; ++y) {
            uint32_t row = 0;
            for (uint32_t x = 0; x < 8; ++x) row = row << 4 | (pixel(t, x, y) & 15);
            rom.put32(at + 10 + 32u * t + 4 * y, row);
        }
}

void frame_wait() { recomp_rts(); }
std::deque<uint16_t> s_pressed, s_held;
void recorded_pad() {
    g_cpu.D[1] = s_pressed.empty() ? 0x80 : s_pressed.front();
    g_cpu.D[3] = s_held.empty() ? 0 : s_held.front();
    g_cpu.D[2] = g_cpu.D[1];
    if (!s_pressed.empty()) s_pressed.pop_front();
    if (!s_held.empty()) s_held.pop_front();
    recomp_rts();
}
void leave_page() {
    g_cpu.SR = static_cast<uint16_t>(g_cpu.SR & ~kSrZ);
    recomp_rts();
}
void no_command() { recomp_rts(); }
void page_caller() {
    using namespace ops;
    move<W>(Imm(kNextFreeTile), PreDec(7));
    jmp_l(to(0x01654E, nullptr));
}

tvxq_test::SyntheticRom drive_rom() {
    tvxq_test::SyntheticRom rom;
    tvxq_test::put_text_setup(rom, kNoCommand, kGlyphTiles);
    rom.put32(0x014950 + 24, 0x0149DE);  // $FA: the row moved
    rom.put32(0x014950 + 28, 0x014988);  // $F9: the plane
    // Team 1 plays with picture 0.
    rom.put32(0x0024D8 + 4, kTeams).put16(kTeams + 8, 0).put32(0x157932, kPicture);
    // The summary's texts, on plane B above the band (rows 10..27); the
    // bars alone on plane A, their rows moved by the scroll words.
    record(rom, 0x01658E, 10, {kPlane, 2, kColumn, 14, kRow, 3});
    record(rom, 0x0165DA, 20, text({kColumn, 6, kRow, 5}, "PLAYS    YARDS"));
    const char *kinds[4] = {"RUN   ", "PASS  ", "KICK  ", "TOTAL "};
    for (uint32_t k = 0; k < 4; ++k)
        record(rom, 0x01676A + 12 * k, 12,
               text({kColumn, 0, kRow, static_cast<uint8_t>(6 + k)}, kinds[k]));
    record(rom, 0x01666C, 24, text({kColumn, 0, kRow, 3}, "TIME "));
    record(rom, 0x016698, 6, {kColumn, 0, kRow, 22});
    record(rom, 0x016804, 8, {kColumn, 0, kRow, 16});
    record(rom, 0x016834, 8, {kColumn, 0, kRow, 15});
    for (uint32_t k = 0; k < 3; ++k)
        record(rom, 0x0167B2 + 12 * k, 12,
               text({kPlane, 2, kColumn, 5, kRowStep, 1}, std::string(kinds[k]).substr(0, 4)));
    record(rom, 0x016864, 10, {kPlane, 1, kColumn, 14});
    record(rom, 0x0168F6, 8, {});
    const char *marks[4] = {"  ", "< ", " >", "<>"};
    for (uint32_t k = 0; k < 4; ++k)
        record(rom, 0x01692A + 12 * k, 12, text({kPlane, 2, kColumn, 36, kRow, 16}, marks[k]));
    // The header band: map rows 16..18 in two stripes of palette line 1.
    picture(
        rom, 0x1937BC, {}, 40, 28,
        [](uint16_t c, uint16_t r) { return static_cast<uint16_t>(0x2000 | ((c + r) & 1)); }, 0,
        [](uint16_t, uint32_t, uint32_t) { return 0; });
    // The team's picture: its name strip in rows 6 and 7.
    std::vector<uint16_t> team_palette(16, 0);
    team_palette[1] = colour(7, 2, 0);
    team_palette[2] = colour(7, 7, 7);
    picture(
        rom, kPicture, team_palette, 12, 8,
        [](uint16_t c, uint16_t r) { return static_cast<uint16_t>(0x6000 | ((c + r) % 4)); }, 4,
        [](uint16_t t, uint32_t x, uint32_t y) { return (x + y + t) % 4 == 0 ? 2 : 1; });
    // The field strip: colours of lines 0 (text), 1 (band) and 2 (grass).
    std::vector<uint16_t> field_palette(48, 0);
    field_palette[0] = colour(0, 0, 2);
    field_palette[1] = colour(7, 7, 7);
    field_palette[3] = colour(7, 7, 0);
    field_palette[16 + 1] = colour(2, 2, 6);
    field_palette[16 + 2] = colour(4, 4, 7);
    field_palette[32 + 1] = colour(0, 4, 0);
    field_palette[32 + 2] = colour(7, 7, 7);
    picture(
        rom, 0x147CAE, field_palette, 64, 6,
        [](uint16_t c, uint16_t) { return static_cast<uint16_t>(0x4000 | (c % 5 == 0)); }, 2,
        [](uint16_t t, uint32_t x, uint32_t) { return t == 1 && x == 0 ? 2 : 1; });
    return rom;
}

// H40, plane A at $C000, plane B at $E000, 64 x 32 cells, the h-scroll
// table at $FC00 read per cell row; the glyphs, the bars' pieces and the
// band's two tiles.
void set_up_vdp() {
    for (uint16_t w :
         {0x8004, 0x8174, 0x8230, 0x8407, 0x857C, 0x8700, 0x8B02, 0x8C81, 0x8D3F, 0x8F02, 0x9001})
        vdp_command(w);
    tvxq_test::put_glyph_tiles(kGlyphTiles);
    // Bar pieces 1..18: 1..8 pixels from the left, 9 whole, 10..17 0..7
    // pixels from the right, 18 whole; rows 2..5 in colour 3.
    for (int k = 1; k <= 18; ++k) {
        const int left = k <= 9 ? (k == 9 ? 8 : k) : 0;
        const int right = k >= 10 ? (k == 18 ? 8 : k - 10) : 0;
        uint32_t line = 0;
        for (int x = 0; x < 8; ++x) line = line << 4 | ((x < left || x >= 8 - right) ? 3u : 0u);
        const uint32_t rows[8] = {0, 0, line, line, line, line, 0, 0};
        put_tile(static_cast<uint16_t>(kGlyphTiles + k), rows);
    }
    const uint32_t stripe_a[8] = {0x11111111, 0x11111111, 0x22222222, 0x22222222,
                                  0x11111111, 0x11111111, 0x22222222, 0x22222222};
    const uint32_t stripe_b[8] = {0x12121212, 0x21212121, 0x12121212, 0x21212121,
                                  0x12121212, 0x21212121, 0x12121212, 0x21212121};
    put_tile(kBandTiles, stripe_a);
    put_tile(kBandTiles + 1, stripe_b);
}

// What the vertical blank would upload: the scroll table and the colours
// the fade moves toward.
void upload_as_the_vertical_blank() {
    vram_address(0xFC00);
    for (uint32_t i = 0; i < 448; ++i)
        m68k_write16(0xC00000, m68k_read16(ram::kHscrollBuffer + 2 * i));
    vdp_command(0xC000);
    vdp_command(0x0000);
    for (uint32_t i = 0; i < 64; ++i)
        m68k_write16(0xC00000, m68k_read16(ram::kPaletteBuffer + 2 * i));
}

class DriveFrame : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::guest_reset();
        drive_rom().install();
        tvxq77_install_game();
        tvxq_test::add_routines(table_, s_dispatch_table, s_dispatch_table_rows);
        table_.add(kNoCommand, no_command).add(0x01715A, frame_wait);
        table_.add(0x017148, recorded_pad).add(0x017142, leave_page);
        table_.add(kPageCaller, page_caller);
        table_.install();
        tvxq_test::use_console_picture();
        set_up_vdp();
        const uint16_t planes[9] = {0xFC00, 0xF800, 0xC000, 6, 0xE000, 6, 0xB000, 6, 32};
        for (int i = 0; i < 9; ++i) m68k_write16(ram::kPlaneTable + 2 * i, planes[i]);
        m68k_write16(ram::kFrameTileBase, kBandTiles);
        m68k_write16(ram::kCursorPlane, 4);  // plane B
        m68k_write16(ram::kCursorColumn, 4);
        m68k_write16(ram::kCursorRow, 0);
        m68k_write16(ram::kTeamNumberSide1, 1);
        m68k_write16(ram::kSeconds, 193);
        // Ten plays from the own 1-yard line.
        const uint8_t plays[10][2] = {{0, 4},  {0, 6},  {1, 2},  {0, 9},  {1, 21},
                                      {0, 24}, {1, 36}, {0, 35}, {0, 40}, {1, 52}};
        m68k_write16(ram::kDriveLog, 1);
        for (uint32_t i = 0; i < 10; ++i)
            m68k_write16(ram::kDriveLog + 2 + 2 * i,
                         static_cast<uint16_t>(plays[i][0] << 8 | plays[i][1]));
        m68k_write16(ram::kDriveLogCount, 10);
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    tvxq_test::GuestTable table_;
};

TEST_F(DriveFrame, DrivePageMatchesTheGoldenPicture) {
    // Up once (the rows show plays 4..9), Right held for six frames, Start.
    s_pressed = {0x01, 0, 0, 0, 0, 0, 0, 0x80};
    s_held = {0, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0};
    const auto r = tvxq_test::GuestCall().a(7, 0xFFFE00).run(kPageCaller);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.SR & kSrZ, 0) << "left with Z clear";
    EXPECT_EQ(static_cast<int16_t>(m68k_read16(ram::kDriveBandLine)), -32)
        << "aligned by -20, then six steps of Right";
    upload_as_the_vertical_blank();
    tvxq_test::expect_golden_png(tvxq_test::render_screen(), 320, 224,
                                 std::string(TVXQ_FRAME_BASELINES) + "/drive_page.png");
}

}  // namespace
