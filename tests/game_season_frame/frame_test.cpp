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
#include "game/routines.h"
#include "runtime/dispatch_state.h"
#include "runtime/guest_access.h"
#include "runtime/machine.h"
#include "runtime/recomp_contract.h"
#include "runtime/recomp_ops.h"
#include "tests/support/golden_screen.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace {

constexpr uint32_t kNoCommand = 0x1F0000;
constexpr uint32_t kTeams = 0x180000;
constexpr uint32_t kPaletteBuffer = 0xFFD92C;
// The text commands of these texts: the byte, then its argument.
constexpr uint8_t kColumn = 0xFF, kRow = 0xFE, kPlane = 0xFD, kAttribute = 0xFC, kStyle = 0xFB;
constexpr uint8_t kPlaneA = 1, kPlaneB = 3, kTall = 3;

// A 3 x 5 glyph per character, rows of three bits.
struct Glyph {
    char c;
    uint16_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}},
};

using Tile = std::array<uint32_t, 8>;  // a row of eight 4-bit pixels per long

uint16_t colour(int r, int g, int b) { return static_cast<uint16_t>(b << 9 | g << 5 | r << 1); }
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
// block sent to it.
void frame_wait() {
    const uint16_t frame = static_cast<uint16_t>(m68k_read16(0xFFB016) + 1);
    m68k_write16(0xFFB016, frame);
    m68k_write16(0xFFB018, frame);
    driver_ready();
    recomp_rts();
}
void no_command() { recomp_rts(); }

// Behind its layout words the bracket's set-up has no routine and runs by
// address up to its first text: the same steps, with the identity colour
// map's tile load as a plain one. VRAM cleared, both scroll words 0, the
// tall lettering's tiles from tile 1, the first text, then the picture.
void bracket_set_up_by_address() {
    using namespace ops;
    if (jsr_l(0x019B3A, at_01C650)) return;
    for (uint16_t word : {0, 2}) {
        move<W>(AbsW(0xFFB01A), Dn(0));
        if (word) addq<W>(word, Dn(0));
        if (jsr_l(0x019B46, at_01CAD8)) return;
        clr<W>(Ind(0));
    }
    moveq(1, Dn(4));
    move<W>(Dn(4), AbsW(0xFFB04C));
    lea(AbsL(0x1A6428), An(2));
    if (jsr_l(0x019B74, at_01C82C)) return;
    lea(AbsL(0x019B86), An(1));
    if (jsr_l(0x019B82, at_01480E)) return;
    bra_to(at_019B8E);
}

void vdp_command(uint16_t word) { m68k_write16(0xC00004, word); }

// The palette fade-in over: CRAM holds the palette buffer.
void faded_in() {
    vdp_command(0xC000);
    vdp_command(0x0000);
    for (int i = 0; i < 64; ++i) m68k_write16(0xC00000, m68k_read16(kPaletteBuffer + 2 * i));
}

void compare_with(const std::string &name) {
    faded_in();
    tvxq_test::expect_golden_png(tvxq_test::render_screen(), 320, 224,
                                 std::string(TVXQ_FRAME_BASELINES) + "/" + name);
}

// The commands, the team table with twelve named teams.
void common_rom(tvxq_test::SyntheticRom &rom) {
    rom.put32(0x014950, kNoCommand);
    rom.put32(0x014950 + 4 * 1, 0x0149AE);  // $FF: the column
    rom.put32(0x014950 + 4 * 2, 0x0149BE);  // $FE: the row
    rom.put32(0x014950 + 4 * 3, 0x014988);  // $FD: the plane
    rom.put32(0x014950 + 4 * 4, 0x01499E);  // $FC: the attribute
    rom.put32(0x014950 + 4 * 5, 0x0149EE);  // $FB: the style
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
        for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
            table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
        table_.add(kNoCommand, no_command).add(0x01715A, frame_wait);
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
        m68k_write8(0xFFDC44, 0x80);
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
    for (const Glyph &g : kGlyphs) {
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
    rom_.install();
    table_.add(0x019B3A, bracket_set_up_by_address).install();

    // Round 19 under way: the round-18 winners beside the teams that had a
    // bye; the game set up is team 4 against team 0 (slots 8 and 9).
    const uint8_t slots[kSlots] = {4, 5, 6, 7,  8, 9,    10,   11,   4,    0,    7,
                                   1, 8, 2, 11, 3, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
    for (int j = 0; j < kSlots; ++j) {
        m68k_write8(0xFFEB9C + j, slots[j]);
        m68k_write8(0x200457 + 2 * j, slots[j]);
    }
    m68k_write8(0x200427, 0);
    m68k_write16(0xFFE8C8, 1);
    m68k_write16(0xFFEB9A, 19);
    m68k_write16(0xFFE794, 4);
    m68k_write16(0xFFE72C, 0);
    const auto r = tvxq_test::GuestCall().run(0x019AFE, func_019AFE);
    ASSERT_TRUE(r.returned_to_slot()) << "Start ends the screen";
    EXPECT_EQ(m68k_read16(0xFFEB74), 0);
    compare_with("playoff_bracket.png");
}

}  // namespace
