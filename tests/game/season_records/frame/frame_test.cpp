// Season screens drawn by the game's own routines (the VDP set-up, the tile
// loads, the picture draws, the fills and the text interpreter) into VRAM
// and rendered by the video layer, compared with a PNG once the palette
// fade-in is over (the palette buffer stands in CRAM). The frame wait is a
// stand-in and the pads press Start, which ends each screen.
// TVXQ_REBASELINE=1 rewrites the pictures instead of comparing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
using tvxq_test::Glyph;
using tvxq_test::vdp_command;

constexpr uint32_t kNoCommand = 0x1F0000;
constexpr uint32_t kTeams = 0x180000;
// The text commands of these texts: the byte, then its argument.
constexpr uint8_t kColumn = 0xFF, kRow = 0xFE, kPlane = 0xFD, kAttribute = 0xFC, kStyle = 0xFB,
                  kStart = 0xFA;
constexpr uint8_t kPlaneA = 1, kPlaneB = 2, kTall = 3;

using Tile = std::array<uint32_t, 8>;  // a row of eight 4-bit pixels per long

Tile solid(uint32_t c) {
    Tile t;
    t.fill(c * 0x11111111u);
    return t;
}

// The tall glyph of g: its rows doubled, colour 1 on colour 2, over two
// cells (pixel rows 3 to 12 of the sixteen).
std::array<Tile, 2> tall_glyph(const Glyph &g) {
    std::array<Tile, 2> cells{solid(2), solid(2)};
    for (int r = 0; r < 5; ++r)
        for (int line = 3 + 2 * r; line < 5 + 2 * r; ++line)
            for (int b = 0; b < 3; ++b)
                if (g.rows[r] >> (2 - b) & 1) {
                    uint32_t &row = cells[line / 8][line % 8];
                    for (int x = 1 + 2 * b; x < 3 + 2 * b; ++x) {
                        row &= ~(0xFu << (4 * (7 - x)));
                        row |= 1u << (4 * (7 - x));
                    }
                }
    return cells;
}

// A graphics_resource at r: its tile descriptor (raw tiles) at +8, then its
// palette lines and its tile map.
void resource(tvxq_test::SyntheticRom &rom, uint32_t r, const std::vector<Tile> &tiles,
              const std::vector<uint16_t> &palettes, uint16_t width, uint16_t height,
              const std::vector<uint16_t> &cells) {
    rom.put16(r + 8, static_cast<uint16_t>(tiles.size()));
    uint32_t at = r + 10;
    for (const Tile &t : tiles)
        for (uint32_t row : t) rom.put32(at, row), at += 4;
    const uint32_t palette = at;
    rom.put_words(palette, palettes);
    const uint32_t map = palette + 2 * static_cast<uint32_t>(palettes.size());
    rom.put16(map, width).put16(map + 2, height).put_words(map + 4, cells);
    rom.put32(r, palette - r).put32(r + 4, map - r);
}

// A string_record of the given length: the bytes, then zeros (command 0,
// which does nothing here).
void text(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t length, std::vector<uint8_t> bytes) {
    bytes.resize(length - 2u, 0);
    rom.put16(at, length).put_bytes(at + 2, bytes);
}
std::vector<uint8_t> chars(const std::string &s) { return {s.begin(), s.end()}; }

// The sound driver is ready for a block.
void driver_ready() {
    m68k_write8(0xA00096, 0x7D);
    m68k_write8(0xA00097, 0x00);
}
// The frame wait: a frame is counted, in which the sound driver takes the
// block sent to it. A test may ask for the picture at one waited frame.
int s_waits;
int s_picture_at = -1;
std::vector<uint8_t> s_picture;
void faded_in();
void frame_wait() {
    const uint16_t frame = static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1);
    m68k_write16(ram::kFrameCounter, frame);
    m68k_write16(ram::kFrameCounterCopy, frame);
    driver_ready();
    if (++s_waits == s_picture_at) {
        faded_in();
        s_picture = tvxq_test::render_screen();
    }
    recomp_rts();
}
// The palette routines without a vertical blank: an upload puts the buffer
// in CRAM and ends the fade; a fade is over at once (the buffer kept).
void upload_palette() {
    faded_in();
    m68k_write8(ram::kPaletteFadeCounter, 0xFF);
}
void palette_black() {
    for (int i = 0; i < 64; ++i) m68k_write16(ram::kPaletteBuffer + 2 * i, 0);
    upload_palette();
    recomp_rts();
}
void palette_upload() {
    upload_palette();
    recomp_rts();
}
void fade_over() {
    upload_palette();
    recomp_rts();
}
void palette_kept() { recomp_rts(); }

// A text command that stands in for the player: Start pressed on pad 0.
constexpr uint32_t kPressStart = 0x1F0010;
void press_start() {
    m68k_write8(ram::kPadBytes, 0x80);
    recomp_rts();
}
void no_command() { recomp_rts(); }

// The palette fade-in over: CRAM holds the palette buffer.
void faded_in() {
    vdp_command(0xC000);
    vdp_command(0x0000);
    for (int i = 0; i < 64; ++i) m68k_write16(0xC00000, m68k_read16(ram::kPaletteBuffer + 2 * i));
}

void compare_with(const std::vector<uint8_t> &rgb, const std::string &name) {
    tvxq_test::expect_golden_png(rgb, 320, 224, std::string(TVXQ_FRAME_BASELINES) + "/" + name);
}
void compare_with(const std::string &name) {
    faded_in();
    compare_with(tvxq_test::render_screen(), name);
}

// The commands, the team table with twelve named teams.
void common_rom(tvxq_test::SyntheticRom &rom) {
    rom.put32(0x014950, kNoCommand);
    rom.put32(0x014950 + 4 * 1, 0x0149AE);     // $FF: the column
    rom.put32(0x014950 + 4 * 2, 0x0149BE);     // $FE: the row
    rom.put32(0x014950 + 4 * 3, 0x014988);     // $FD: the plane
    rom.put32(0x014950 + 4 * 4, 0x01499E);     // $FC: the attribute
    rom.put32(0x014950 + 4 * 5, 0x0149EE);     // $FB: the style
    rom.put32(0x014950 + 4 * 6, kPressStart);  // $FA: the player presses Start
    const char *names[12] = {"LIONS", "BEARS", "HAWKS", "WOLVES", "STAGS",  "OWLS",
                             "FOXES", "RAMS",  "BULLS", "CRANES", "EAGLES", "BISON"};
    for (int n = 0; n < 12; ++n) {
        const uint32_t d = kTeams + 32u * n;
        rom.put32(0x0024D8 + 4u * n, d).put16(d + 2, 16);
        rom.put16(d + 6, n == 10 ? 12 : 0).put16(d + 8, n == 4 ? 1 : 0);
        const std::string name = names[n];
        text(rom, d + 16, static_cast<uint16_t>(2 + (name.size() + 1) / 2 * 2), chars(name));
    }
}

class SeasonScreens : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::guest_reset();
        tvxq77_install_game();
        tvxq_test::add_routines(table_, s_dispatch_table, s_dispatch_table_rows);
        s_waits = 0;
        s_picture_at = -1;
        s_picture.clear();
        table_.add(kNoCommand, no_command).add(0x01715A, frame_wait).add(kPressStart, press_start);
        table_.add(0x01BF70, palette_kept).add(0x01BF9A, palette_black).add(0x01BFB2, fade_over);
        table_.add(0x01BFD0, palette_upload).add(0x01C006, palette_kept);
        table_.install();
        tvxq_test::use_console_picture();
        g_machine.bus.sram_start = 0x200001;
        g_machine.bus.sram_end = 0x203FFF;
        g_machine.bus.sram_size = 0x3FFF;
        g_machine.bus.sram_present = 1;
        g_machine.bus.sram_enabled = 1;
        // The sound driver is ready for the screens' sound requests, and the
        // first pad holds Start.
        driver_ready();
        m68k_write8(ram::kPadBytes, 0x80);
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    tvxq_test::GuestTable table_;
    tvxq_test::SyntheticRom rom_;
};

// The bracket: round 18 in the first column (slots 0-7), round 19 in the
// second (slots 8-15: each round-18 winner above a team that had a bye),
// round 20 and the final further right, beyond the screen.
constexpr int kSlots = 22;
struct Place {
    uint8_t column, row;
};
constexpr std::array<Place, kSlots> places() {
    std::array<Place, kSlots> p{};
    for (int k = 0; k < 4; ++k) {
        p[2 * k] = {1, static_cast<uint8_t>(6 * k + 1)};
        p[2 * k + 1] = {1, static_cast<uint8_t>(6 * k + 4)};
        p[8 + 2 * k] = {19, static_cast<uint8_t>(6 * k + 2)};
        p[9 + 2 * k] = {19, static_cast<uint8_t>(6 * k + 5)};
        p[16 + k] = {37, static_cast<uint8_t>(6 * k + 3)};
    }
    p[20] = {55, 6};
    p[21] = {55, 18};
    return p;
}

// The bracket picture: a box of 14 x 2 cells at every place, a line from
// each pair to the slot of its winner.
void bracket_picture(tvxq_test::SyntheticRom &rom, uint32_t r) {
    enum : uint16_t { kEmpty, kBox, kAcross, kDown };
    Tile across{}, down{};
    across[6] = across[7] = 0x33333333u;
    down.fill(0x00033000u);
    constexpr int kWidth = 128, kHeight = 28;
    std::vector<uint16_t> cells(kWidth * kHeight, kEmpty);
    auto cell = [&](int column, int row) -> uint16_t & { return cells[row * kWidth + column]; };
    const auto p = places();
    for (const Place &s : p)
        for (int c = 0; c < 14; ++c)
            cell(s.column + c, s.row) = cell(s.column + c, s.row + 1) = kBox;
    auto join = [&](int a, int b, int row_to) {
        const int c = p[a].column + 14;
        cell(c, p[a].row) = cell(c, p[b].row) = kAcross;
        for (int row = p[a].row + 1; row <= p[b].row; ++row) cell(c + 1, row) = kDown;
        cell(c + 2, row_to) = cell(c + 3, row_to) = kAcross;
    };
    for (int k = 0; k < 4; ++k) join(2 * k, 2 * k + 1, p[8 + 2 * k].row);
    for (int k = 0; k < 4; ++k) join(8 + 2 * k, 9 + 2 * k, p[16 + k].row);
    join(16, 17, p[20].row);
    join(18, 19, p[21].row);
    join(20, 21, 12);
    std::vector<uint16_t> palettes(64, 0);
    palettes[0] = colour(0, 0, 2);
    palettes[1] = colour(7, 7, 7);
    palettes[2] = colour(1, 2, 4);
    palettes[3] = colour(7, 6, 1);
    resource(rom, r, {Tile{}, solid(2), across, down}, palettes, kWidth, kHeight, cells);
}

// A team picture of 12 x 8 cells in palette line 2 whose rows 6 and 7 are
// the strip the bracket shows: stripes of colours 1 and 2 over colour 3.
void team_picture(tvxq_test::SyntheticRom &rom, uint32_t r, uint16_t stripe, uint16_t edge) {
    std::vector<uint16_t> cells(12 * 8, 0x4000 | 2);
    for (int c = 0; c < 12; ++c) cells[6 * 12 + c] = static_cast<uint16_t>(0x4000 | (c & 1));
    std::vector<uint16_t> palette(16, 0);
    palette[1] = stripe;
    palette[2] = colour(7, 7, 7);
    palette[3] = edge;
    resource(rom, r, {solid(1), solid(2), solid(3)}, palette, 12, 8, cells);
}

TEST_F(SeasonScreens, PlayoffBracketMatchesTheGoldenPicture) {
    common_rom(rom_);
    // The nine layout words: the scroll table, sprites, plane A, plane B,
    // the window, 128 x 32 cells, 40 cells wide.
    rom_.put_words(0x019B28, {0xFC00, 0xF800, 0xC000, 0xA000, 0xB000, 7, 32, 0, 0});
    text(rom_, 0x019B86, 8, {kColumn, 0, kRow, 0, kPlane, kPlaneA});
    text(rom_, 0x019BC6, 8, {kColumn, 0, kRow, 0, kPlane, kPlaneB});
    text(rom_, 0x019BE2, 8, {kPlane, kPlaneA, kStyle, kTall, kAttribute, 0});
    text(rom_, 0x019DB4, 4, {kAttribute, 0});
    text(rom_, 0x019E3A, 4, {kAttribute, 1});  // the strip's line 2 cells show line 3
    const auto p = places();
    for (int j = 0; j < kSlots; ++j)
        rom_.put8(0x019F24 + 2 * j, p[j].column).put8(0x019F25 + 2 * j, p[j].row);
    rom_.put8(0x019F24 + 2 * kSlots, 0).put8(0x019F25 + 2 * kSlots, 0xFF);
    bracket_picture(rom_, 0x0B2C10);
    // The tall lettering: the glyphs' upper cells at map cell c, their lower
    // cells 128 cells on; everything else a blank cell of colour 2.
    std::vector<Tile> tall{solid(2)};
    std::vector<uint16_t> tall_map(256, 0);
    for (const Glyph &g : tvxq_test::screen_glyphs()) {
        const auto cells = tall_glyph(g);
        tall_map[static_cast<uint8_t>(g.c)] = static_cast<uint16_t>(tall.size());
        tall_map[128 + static_cast<uint8_t>(g.c)] = static_cast<uint16_t>(tall.size() + 1);
        tall.push_back(cells[0]);
        tall.push_back(cells[1]);
    }
    resource(rom_, 0x1A6420, tall, {}, 128, 2, tall_map);
    rom_.put32(0x157932, 0x190000).put32(0x157936, 0x191000);
    team_picture(rom_, 0x190000, colour(7, 1, 1), colour(3, 0, 0));
    team_picture(rom_, 0x191000, colour(1, 4, 7), colour(0, 1, 3));
    // The tall lettering's colour map: every colour index to itself.
    rom_.put32(0x019B7A, 0x01234567).put32(0x019B7E, 0x89ABCDEF);
    rom_.install();

    // Round 19 under way: the round-18 winners beside the teams that had a
    // bye; the game set up is team 4 against team 0 (slots 8 and 9).
    const uint8_t slots[kSlots] = {4, 5, 6, 7,  8, 9,    10,   11,   4,    0,    7,
                                   1, 8, 2, 11, 3, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
    for (int j = 0; j < kSlots; ++j) {
        m68k_write8(ram::kBracket + j, slots[j]);
        m68k_write8(0x200457 + 2 * j, slots[j]);
    }
    m68k_write8(0x200427, 0);
    m68k_write16(ram::kSetupMode, 1);
    m68k_write16(ram::kCurrentRound, 19);
    m68k_write16(ram::kTeamNumberSide2, 4);
    m68k_write16(ram::kTeamNumberSide1, 0);
    const auto r = tvxq_test::GuestCall().run(0x019AFE, func_019AFE);
    ASSERT_TRUE(r.returned_to_slot()) << "Start ends the screen";
    EXPECT_EQ(m68k_read16(ram::kBracketScroll), 0);
    compare_with("playoff_bracket.png");
}

// The font: a glyph per character in colour 8 on colour 2 (the box's own
// colour), the map giving each code its tile (0, a blank, for codes
// without a glyph).
void font(tvxq_test::SyntheticRom &rom) {
    std::vector<Tile> tiles{solid(2)};
    std::vector<uint16_t> map(128, 0);
    for (const Glyph &g : tvxq_test::screen_glyphs()) {
        Tile t = solid(2);
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 3; ++b)
                if (g.rows[r] >> (2 - b) & 1) {
                    const int shift = 4 * (6 - 2 * b) - 4;
                    t[r + 1] = (t[r + 1] & ~(0xFFu << shift)) | 0x88u << shift;
                }
        map[static_cast<uint8_t>(g.c)] = static_cast<uint16_t>(tiles.size());
        tiles.push_back(t);
    }
    resource(rom, 0x146E80, tiles, {}, 128, 1, map);
}

// A map of the given size from rows of characters: '.' the blank tile 0,
// a digit n tile n.
std::vector<uint16_t> drawn(const std::vector<std::string> &rows) {
    std::vector<uint16_t> cells;
    for (const std::string &r : rows)
        for (char c : r) cells.push_back(static_cast<uint16_t>(c == '.' ? 0 : c - '0'));
    return cells;
}
// The emblem of channel 1, 7 x 9 cells of colours 5 and 8.
void emblem(tvxq_test::SyntheticRom &rom, uint32_t r) {
    resource(rom, r, {Tile{}, solid(5), solid(8)}, {}, 7, 9,
             drawn({"1111111", "1222221", "1211121", "1222221", "1211121", "1222221", ".12221.",
                    "..121..", "...1..."}));
}
// Channel 2's frame sheet, frame 0: a player in each outer window, the
// ball in the middle one.
void frame_sheet(tvxq_test::SyntheticRom &rom, uint32_t r) {
    const std::vector<std::string> player = {".......", "...3...", "...3...", "..111..", ".11111.",
                                             ".1.1.1.", "...1...", "..111..", "..1.1..", "..1.1..",
                                             "..1.1..", ".33.33.", ".......", "......."};
    std::vector<std::string> rows;
    for (int i = 0; i < 14; ++i)
        rows.push_back(player[i] + (i == 8 || i == 9 ? "...22.." : ".......") + player[i]);
    resource(rom, r, {Tile{}, solid(6), solid(8), solid(5)}, {}, 21, 14, drawn(rows));
}

// The box border: corners, edges and middle, in colours 2 and 6.
void border(tvxq_test::SyntheticRom &rom) {
    Tile top = solid(2), left = solid(2), middle = solid(2);
    top[0] = top[1] = 0x66666666u;
    for (uint32_t &row : left) row = 0x66222222u;
    Tile corner = top;
    for (int r = 2; r < 8; ++r) corner[r] = 0x66222222u;
    // Mirrored and flipped through the cells' attribute bits.
    const uint16_t h = 0x0800, v = 0x1000;
    resource(rom, 0x0A8D08, {corner, top, left, middle}, {}, 9, 1,
             {0, 1, static_cast<uint16_t>(h | 0), 2, 3, static_cast<uint16_t>(h | 2),
              static_cast<uint16_t>(v | 0), static_cast<uint16_t>(v | 1),
              static_cast<uint16_t>(h | v | 0)});
}

TEST_F(SeasonScreens, IntervalScreenMatchesTheGoldenPictures) {
    common_rom(rom_);
    font(rom_);
    border(rom_);
    const std::vector<uint8_t> identity = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // The front-end screen: its layout words (64 x 32 cells, 40 wide), no
    // panel tiles, the colour tables of the border and the font (its second
    // colouring in colour 3).
    rom_.put_words(0x0237E8, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 0, 0});
    rom_.put_bytes(0x02384E, identity).put_bytes(0x023866, identity);
    rom_.put_bytes(0x02387E, {0x03, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    // Plane B, scrolled by -320, gets the field picture across its width.
    text(rom_, 0x02388A, 8, {kPlane, kPlaneB, kColumn, 0, kRow, 0});
    text(rom_, 0x0238AC, 8, {kPlane, kPlaneB, kColumn, 0, kRow, 0});
    text(rom_, 0x0238D8, 8, {kPlane, kPlaneA, kColumn, 0, kRow, 0});
    text(rom_, 0x023904, 8, {kColumn, 0, kRow, 0});
    text(rom_, 0x023938, 8, {kColumn, 1, kRow, 14});
    text(rom_, 0x023978, 8, {kColumn, 33, kRow, 2});
    // The field picture (category 0, selector 0): sky over two stands over
    // the grass, in palette line 0.
    {
        std::vector<uint16_t> cells(64 * 28);
        for (int r = 0; r < 28; ++r)
            for (int c = 0; c < 64; ++c)
                cells[r * 64 + c] = static_cast<uint16_t>(r < 10   ? 0
                                                          : r < 16 ? ((r + c) & 1) + 1
                                                                   : 3);
        std::vector<uint16_t> palettes(64, 0);
        palettes[1] = colour(1, 3, 6);
        palettes[2] = colour(4, 4, 4);
        palettes[3] = colour(5, 5, 5);
        palettes[4] = colour(1, 4, 1);
        palettes[5] = colour(6, 1, 1);
        palettes[6] = colour(7, 6, 0);
        palettes[8] = colour(7, 7, 7);
        resource(rom_, 0x180800, {solid(1), solid(2), solid(3), solid(4)}, palettes, 64, 28, cells);
        rom_.put32(0x01420C, 0x180800).put32(0x014224, 0x180800);
    }
    // The first two fixed pictures are blank; the frame sheet and the
    // emblem under the scripts, which draw them again at the same places.
    for (uint32_t r : {0x0C8FCE, 0x0CD83C}) resource(rom_, r, {Tile{}}, {}, 1, 1, {0});
    frame_sheet(rom_, 0x0CD9D8);
    emblem(rom_, 0x0D421E);
    emblem(rom_, 0x0C5972);
    for (int n = 0; n < 17; ++n) rom_.put32(0x02370A + 4 * n, 0x0C5972);
    for (uint32_t at :
         {0x0239B8, 0x023768, 0x0237AB, 0x02376A, 0x02376C, 0x02376E, 0x023770, 0x023772, 0x023774})
        rom_.put8(at, 0x00).put8(at + 1, 0x80);
    text(rom_, 0x0235D4, 8, {kPlane, kPlaneA, kColumn, 33, kRow, 2});
    text(rom_, 0x023646, 8, {kPlane, kPlaneA, kColumn, 1, kRow, 14});
    text(rom_, 0x023678, 8, {kColumn, 8, kRow, 19});
    text(rom_, 0x0236AE, 8, {kColumn, 15, kRow, 14});
    // The screen's texts: the box at column 2, row 2; the introduction and
    // the two teams' texts typed into it; the fill over it.
    text(rom_, 0x019806, 8, {kPlane, kPlaneA, kColumn, 2, kRow, 2});
    text(rom_, 0x01981C, 6, {kColumn, 0, kRow, 0});
    text(rom_, 0x01989A, 8, {kColumn, 0, kRow, 2});
    rom_.put_string(0x0196E6, std::string("TODAY IN THE LEAGUE.\r\0", 22));
    rom_.put_string(0x017982, std::string("THE LIONS PLAY AT HOME.\0THE BEARS VISIT. \0", 42));
    // The list before the game: 12 wide, 3 rows, at column 24, row 16;
    // its first lead text also presses Start once the list stands.
    {
        const uint32_t l = 0x01999E;
        rom_.put16(l, 12).put16(l + 2, 3);
        text(rom_, l + 4, 8, {kColumn, 24, kRow, 16, kStart});
        text(rom_, l + 12, 2, {});
        text(rom_, l + 14, 4, chars(">"));
        uint32_t at = l + 18;
        for (const char *item :
             {"PLAY", "TEAMS", "RULES", "HIDDEN", "SOUND", "HIDDEN", "HIDDEN", "QUIT"}) {
            const std::string t = item;
            const uint16_t length = static_cast<uint16_t>(2 + (t.size() + 1) / 2 * 2);
            text(rom_, at, length, chars(t));
            rom_.put32(at + length, 0x01B672);
            at += length + 4u;
        }
        rom_.put16(at, 0xFFFF);
    }
    for (uint32_t at : {0x00F2E6, 0x00F3D0, 0x00F3F0, 0x00F42A, 0x00F480})
        text(rom_, at,
             at == 0x00F3D0   ? 12
             : at == 0x00F2E6 ? 6
                              : 4,
             at == 0x00F42A ? chars(" ") : std::vector<uint8_t>{});
    rom_.install();

    m68k_write8(ram::kPadBytes, 0);
    m68k_write16(ram::kPeriod, 0);     // before the game
    m68k_write16(ram::kSetupMode, 1);  // a season
    m68k_write16(ram::kCurrentRound, 3);
    m68k_write16(ram::kTeamNumberSide1, 0);  // the lions at home
    m68k_write16(ram::kTeamNumberSide2, 1);  // the bears visit
    s_picture_at = 200;                      // in the pause behind the typed texts
    const auto r = tvxq_test::GuestCall().run(0x01975A, func_01975A);
    ASSERT_TRUE(r.returned_to_slot()) << "Start on the list ends the screen";
    EXPECT_EQ(m68k_read32(ram::kMenuBackdrop), 0x019962u);
    ASSERT_FALSE(s_picture.empty()) << s_waits << " frames waited";
    compare_with(s_picture, "interval_texts.png");
    compare_with("interval_list.png");
}

// The panel sheet: a blank and the ten digits (1 x 2 each, in the tall
// lettering's form), the goal-to-go, period and closing pictures, the
// downs, the ball sides, the count icons and the possession marker.
void panel_sheet(tvxq_test::SyntheticRom &rom) {
    constexpr int kWidth = 44;
    std::vector<Tile> tiles{solid(2)};
    std::vector<uint16_t> cells(kWidth * 2, 0);
    const Glyph *digits = tvxq_test::screen_glyphs().data();  // '0' to '9' lead the font
    for (int d = 0; d < 10; ++d) {
        const auto pair = tall_glyph(digits[d]);
        cells[1 + d] = static_cast<uint16_t>(tiles.size());
        cells[kWidth + 1 + d] = static_cast<uint16_t>(tiles.size() + 1);
        tiles.push_back(pair[0]);
        tiles.push_back(pair[1]);
    }
    auto block = [&](int column, int width, int rows, uint32_t c) {
        const auto t = static_cast<uint16_t>(tiles.size());
        tiles.push_back(solid(c));
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < width; ++i) cells[r * kWidth + column + i] = t;
    };
    block(11, 2, 2, 6);  // goal to go
    block(13, 1, 2, 5);  // a period beyond the fourth
    block(14, 1, 2, 3);  // the closing picture
    for (int down = 2; down <= 4; ++down) block(down * 3 + 9, 3, 2, 5 + down % 2);
    block(24, 2, 2, 4);  // the ball going one way
    block(26, 2, 2, 5);  // the other
    for (int count = 1; count <= 3; ++count) {
        block(24 + 4 * count, count, 1, 6);
        block(24 + 4 * count, count, 2, 6);
    }
    block(40, 4, 2, 8);  // possession
    resource(rom, 0x1A943C, tiles, {}, kWidth, 2, cells);
}

// An entry picture of 8 x 4 cells: a frame of colour c round colour 2.
void entry_picture(tvxq_test::SyntheticRom &rom, uint32_t r, uint32_t c) {
    std::vector<uint16_t> cells(8 * 4, 1);
    for (int i = 0; i < 8; ++i) cells[i] = cells[24 + i] = 0;
    for (int row = 0; row < 4; ++row) cells[row * 8] = cells[row * 8 + 7] = 0;
    resource(rom, r, {solid(c), solid(2)}, {}, 8, 4, cells);
}

TEST_F(SeasonScreens, SelectionScreenMatchesTheGoldenPicture) {
    common_rom(rom_);
    font(rom_);
    rom_.put_words(0x01169A, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 0, 0});
    const std::vector<uint8_t> identity = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    rom_.put_bytes(0x01175E, identity);
    // The background across plane B (scrolled by -320): a field with a
    // line every eight cells; palette lines 0 and 1 (colour 1 the digits').
    {
        std::vector<uint16_t> cells(64 * 28);
        for (int r = 0; r < 28; ++r)
            for (int c = 0; c < 64; ++c) cells[r * 64 + c] = static_cast<uint16_t>(c % 8 == 0);
        std::vector<uint16_t> palettes(32, 0);
        palettes[1] = colour(7, 7, 7);
        palettes[2] = colour(2, 2, 3);
        palettes[3] = colour(4, 4, 4);
        palettes[4] = colour(1, 4, 7);
        palettes[5] = colour(7, 2, 1);
        palettes[6] = colour(7, 6, 0);
        palettes[8] = colour(7, 7, 7);
        palettes[9] = colour(0, 3, 0);
        palettes[10] = colour(3, 5, 3);
        resource(rom_, 0x1A794E, {solid(9), solid(10)}, palettes, 64, 28, cells);
    }
    panel_sheet(rom_);
    rom_.put16(0x1A9DC2, 0);  // the selection windows' tiles: none
    // The strings: the fill and the background at plane B's origin, then
    // each block's items (the row offset moves one block down by 14), the
    // situation on the right, the two entries of each side beside it.
    text(rom_, 0x0116EE, 8, {kPlane, kPlaneB, kColumn, 0, kRow, 0});
    text(rom_, 0x011712, 8, {kColumn, 0, kRow, 0});
    const uint32_t blocks[2] = {0, 0x194};
    for (int b = 0; b < 2; ++b) {
        const uint32_t o = blocks[b];
        const uint8_t attribute = static_cast<uint8_t>(b);  // line 2 cells shown in line 3
        if (b == 0) text(rom_, 0x01177C, 8, {kPlane, kPlaneA, kColumn, 1, kRow, 1});
        else text(rom_, 0x011910, 8, {kColumn, 1, kRow, 1});
        text(rom_, 0x0117C8 + o, 8, {kColumn, 6, kRow, 1});
        text(rom_, 0x0117FC + o, 8, {kColumn, 1, kRow, 4, kAttribute, attribute});
        text(rom_, 0x01185E + o, 8, {kColumn, 1, kRow, 10, kAttribute, attribute});
        text(rom_, 0x0118D4 + o, 8, {kColumn, 10, kRow, 1, kAttribute, 0});
        text(rom_, 0x0118EE + o, 4, chars("JR"));
    }
    text(rom_, 0x011AB4, 8, {kColumn, 20, kRow, 2});
    text(rom_, 0x011B0E, 8, {kColumn, 25, kRow, 2});
    text(rom_, 0x011B6A, 8, {kColumn, 20, kRow, 6});
    text(rom_, 0x011B9A, 8, {kColumn, 25, kRow, 6});
    text(rom_, 0x011BDA, 8, {kColumn, 20, kRow, 10});
    text(rom_, 0x011C30, 8, {kColumn, 25, kRow, 10});
    text(rom_, 0x010CFE, 8, {kColumn, 30, kRow, 1});
    text(rom_, 0x010D1A, 8, {kColumn, 30, kRow, 1});
    // Two teams with pictures of their own, the second with suffix 12.
    rom_.put32(0x157932, 0x190000).put32(0x157936, 0x191000);
    team_picture(rom_, 0x190000, colour(7, 1, 1), colour(3, 0, 0));
    team_picture(rom_, 0x191000, colour(1, 4, 7), colour(0, 1, 3));
    rom_.put16(kTeams + 32 * 4 + 6, 2);
    // Each side's entry list: four entries, two in view.
    const uint32_t lists[2] = {0x192000, 0x192100};
    for (int side = 0; side < 2; ++side)
        for (int e = 0; e < 4; ++e) {
            const uint32_t r = 0x192200 + 0x200u * (4 * side + e);
            rom_.put32(lists[side] + 4 * e, r);
            entry_picture(rom_, r, e % 2 ? 5 : 6);
        }
    rom_.install();

    // The lions (team 0, 17 points, two of a count) against the stags
    // (team 4, 24 points); the stags have the ball: third down, 7 to go on
    // the 35, in the second period.
    m68k_write16(ram::kTeamRecordSide1 + 86, 0);
    m68k_write16(ram::kTeamRecordSide2 + 86, 4);
    m68k_write16(ram::kTeamRecordSide1 + 94, 2);
    m68k_write16(ram::kTeamRecordSide2 + 94, 1);
    for (int p = 0; p < 5; ++p) {
        m68k_write8(ram::kTeamRecordSide1 + p, static_cast<uint8_t>(p == 0 ? 10 : p == 1 ? 7 : 0));
        m68k_write8(ram::kTeamRecordSide2 + p, static_cast<uint8_t>(p == 0 ? 14 : p == 1 ? 10 : 0));
    }
    m68k_write8(ram::kGameState, 0x02);
    m68k_write16(ram::kDown, 3);
    m68k_write16(ram::kBallSpot, static_cast<uint16_t>(8 * 15));
    m68k_write16(ram::kFirstDownLine, static_cast<uint16_t>(8 * 15 + 7 * 8 - 7));
    m68k_write16(ram::kPeriod, 1);
    m68k_write16(ram::kSetupMode, 1);
    m68k_write16(ram::kCurrentRound, 5);
    m68k_write16(ram::kLargeFontTiles, 1);
    m68k_write16(ram::kFirstSelection + 4, 0);
    m68k_write32(ram::kFirstSelection + 10, lists[0]);
    m68k_write16(ram::kSecondSelection + 4, 1);
    m68k_write32(ram::kSecondSelection + 10, lists[1]);
    const auto r = tvxq_test::GuestCall().run(0x011666, func_011666);
    ASSERT_TRUE(r.returned_to_slot());
    compare_with("selection_screen.png");
}

}  // namespace
