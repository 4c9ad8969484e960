// The standings screen, the two-way choice screen and the team comparison
// screen drawn from synthetic team data by the game's own routines (the
// library's drawing, text and number routines included), rendered by the
// video layer and compared with the pictures beside this file. The few
// routines of other subsystems the screens pass through are doubles: the
// frame wait, the round locator, the recording reset, the choice picture,
// the mark with the first gauge and the comparison screen's pad read. The
// palette buffer stands in CRAM as the finished fade leaves it.
// TVXQ_REBASELINE=1 rewrites the pictures instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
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

namespace {

using tvxq_test::colour;
using tvxq_test::GuestCall;
using tvxq_test::SyntheticRom;
using Bytes = std::vector<uint8_t>;

// Command bytes of this image's text_command_table.
constexpr uint8_t kPlane = 0xFE, kColumn = 0xFC, kRow = 0xFB, kStyle = 0xF8, kMoveColumn = 0xFA;

// ---------------------------------------------------------------------------
// The image's fonts: a 3 x 5 glyph per character, doubled in width; the
// tall font triples its height over two cells.

const char *glyph(char c) {
    switch (c) {
        case '0': return "111101101101111";
        case '1': return "010110010010111";
        case '2': return "111001111100111";
        case '3': return "111001111001111";
        case '4': return "101101111001001";
        case '5': return "111100111001111";
        case '6': return "111100111101111";
        case '7': return "111001001010010";
        case '8': return "111101111101111";
        case '9': return "111101111001111";
        case 'A': return "010101111101101";
        case 'B': return "110101110101110";
        case 'C': return "011100100100011";
        case 'D': return "110101101101110";
        case 'E': return "111100110100111";
        case 'F': return "111100110100100";
        case 'G': return "011100101101011";
        case 'H': return "101101111101101";
        case 'I': return "111010010010111";
        case 'J': return "001001001101010";
        case 'K': return "101101110101101";
        case 'L': return "100100100100111";
        case 'M': return "101111111101101";
        case 'N': return "110101101101101";
        case 'O': return "010101101101010";
        case 'P': return "110101110100100";
        case 'Q': return "010101101110011";
        case 'R': return "110101110101101";
        case 'S': return "011100010001110";
        case 'T': return "111010010010010";
        case 'U': return "101101101101111";
        case 'V': return "101101101101010";
        case 'W': return "101101111111101";
        case 'X': return "101101010101101";
        case 'Y': return "101101010010010";
        case 'Z': return "111001010100111";
        case '.': return "000000000000010";
        case '-': return "000000111000000";
        case '#': return "101111101111101";
        case '?': return "111001011000010";
        default: return "000000000000000";
    }
}
bool glyph_bit(char c, int column, int row) { return glyph(c)[row * 3 + column] == '1'; }

// One 4-bit tile, 32 bytes, from a pixel function.
template <class F>
void put_tile(SyntheticRom &rom, uint32_t at, F pixel) {
    for (int y = 0; y < 8; ++y) {
        uint32_t row = 0;
        for (int x = 0; x < 8; ++x) row = row << 4 | (pixel(x, y) & 15);
        rom.put32(at + 4 * y, row);
    }
}

constexpr uint16_t kFontColour = 15, kTallColour = 14;

// The one-tile set: descriptor at $146E88 (tiles of codes 32-127), its
// character table the map of the resource at $146E80.
void put_fonts(SyntheticRom &rom) {
    rom.put32(0x146E84, 0x1000).put16(0x147E80, 128).put16(0x147E82, 1);
    for (int c = 0; c < 128; ++c)
        rom.put16(0x147E84 + 2 * c, static_cast<uint16_t>(c < 32 ? 0 : c - 32));
    rom.put16(0x146E88, 96);
    for (int c = 32; c < 128; ++c)
        put_tile(rom, 0x146E8A + 32 * (c - 32), [c](int x, int y) {
            const int gx = (x - 1) / 2, gy = y - 1;
            return x >= 1 && x <= 6 && y >= 1 && y <= 5 && glyph_bit(static_cast<char>(c), gx, gy)
                       ? kFontColour
                       : 0;
        });
    // The two-row set: upper cell of code c at tile 2c, lower at 2c + 1.
    rom.put32(0x1A6424, 0x2000).put16(0x1A8420, 128).put16(0x1A8422, 2);
    for (int c = 0; c < 128; ++c) {
        rom.put16(0x1A8424 + 2 * c, static_cast<uint16_t>(2 * c));
        rom.put16(0x1A8424 + 256 + 2 * c, static_cast<uint16_t>(2 * c + 1));
    }
    rom.put16(0x1A6428, 256);
    for (int c = 0; c < 128; ++c)
        for (int half = 0; half < 2; ++half)
            put_tile(rom, 0x1A642A + 32 * (2 * c + half), [c, half](int x, int y) {
                const int gx = (x - 1) / 2, gy = (8 * half + y - 1) / 3;
                return x >= 1 && x <= 6 && 8 * half + y >= 1 && gy < 5 &&
                               glyph_bit(static_cast<char>(c), gx, gy)
                           ? kTallColour
                           : 0;
            });
}

// text_command_table: entry 0 (the zero pad byte) a bare return.
void put_commands(SyntheticRom &rom) {
    const uint32_t entries[9] = {0x01B672, 0x014974, 0x014988, 0x01499E, 0x0149AE,
                                 0x0149BE, 0x0149CE, 0x0149DE, 0x0149EE};
    for (int i = 0; i < 9; ++i) rom.put32(0x014950 + 4 * i, entries[i]);
}

// A string_record of exactly size bytes at, the text padded with relative
// column moves of 0.
void put_record(SyntheticRom &rom, uint32_t at, uint16_t size, const Bytes &text) {
    Bytes t = text;
    while (t.size() + 2 < size) t.insert(t.end(), {kMoveColumn, 0});
    EXPECT_EQ(t.size() + 2, size) << "record at " << at;
    rom.put16(at, size).put_bytes(at + 2, t);
}
Bytes text(std::initializer_list<uint8_t> commands, const std::string &s = "",
           std::initializer_list<uint8_t> after = {}) {
    Bytes b(commands);
    b.insert(b.end(), s.begin(), s.end());
    b.insert(b.end(), after);
    return b;
}

// The layout words of the screens: planes 128 x 32 (row shift 7), plane A
// at $A000, plane B at $C000, sprites at $F800, the scroll table at $FC00.
void put_layout(SyntheticRom &rom, uint32_t at) {
    const uint16_t words[9] = {0xFC00, 0xF800, 0xA000, 0xC000, 0xE000, 7, 32, 0, 0};
    for (int i = 0; i < 9; ++i) rom.put16(at + 2 * i, words[i]);
}
// A colour map behind a tile load: every pixel as it is.
void put_colour_map(SyntheticRom &rom, uint32_t at) {
    rom.put_bytes(at, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
}

// A graphics_resource at r: n tiles behind the descriptor at +8, then four
// palette lines (unless the resource's palette is never taken), then a
// w x h map (or the map at map_at). Tile 0 is a plain block of colour 1,
// tile k a block of colour 1 + k % 14 with a border of colour 15 - k % 3; cell (x, y) of the map is
// cell(x, y). Returns the map's address.
template <class Cell>
uint32_t put_resource(SyntheticRom &rom, uint32_t r, uint16_t w, uint16_t h, uint16_t n, int hue,
                      Cell cell, bool palette = true, uint32_t map_at = 0) {
    const uint32_t lines = r + 10 + 32u * n;
    const uint32_t map = map_at ? map_at : lines + (palette ? 0x80 : 0);
    rom.put32(r, lines - r).put32(r + 4, map - r).put16(r + 8, n);
    for (uint16_t k = 0; k < n; ++k)
        put_tile(rom, r + 10 + 32u * k, [k](int x, int y) {
            const bool border = k > 0 && (x == 0 || y == 0 || x == 7 || y == 7);
            return border ? 15 - k % 3 : 1 + k % 14;
        });
    for (int line = 0; palette && line < 4; ++line)
        for (int c = 0; c < 16; ++c) {
            const int v = c * 7 / 15;
            const int h2 = (hue + line) % 4;
            const uint16_t col = c == 0    ? 0
                                 : c == 15 ? colour(7, 7, 7)
                                 : h2 == 0 ? colour(v, v / 2, 1)
                                 : h2 == 1 ? colour(1, v, v / 2)
                                 : h2 == 2 ? colour(v / 2, 1, v)
                                           : colour(v, v, v / 3);
            rom.put16(lines + 32 * line + 2 * c, col);
        }
    rom.put16(map, w).put16(map + 2, h);
    for (uint16_t y = 0; y < h; ++y)
        for (uint16_t x = 0; x < w; ++x) rom.put16(map + 4 + 2u * (y * w + x), cell(x, y));
    return map;
}

// ---------------------------------------------------------------------------
// Rendering.

// The fade's end: the palette buffer in CRAM, then the picture as shown.
void expect_picture(const std::string &name) {
    m68k_write32(0xC00004, 0xC0000000);
    for (uint32_t i = 0; i < 64; ++i)
        m68k_write16(0xC00000, m68k_read16(ram::kPaletteBuffer + 2 * i));
    tvxq_test::expect_golden_png(tvxq_test::render_screen(), 320, 224,
                                 std::string(TVXQ_SCREEN_PICTURES) + "/" + name + ".png");
}

// ---------------------------------------------------------------------------
// Doubles of the routines of other subsystems.

void bare_return() { ops::rts(); }
// The frame wait: the frame counter moves on; pad 0 holds the scripted
// byte of this frame.
int g_frame;
std::vector<std::pair<int, uint8_t>> g_pad_script;  // from frame on, the byte
void frame_wait() {
    ++g_frame;
    uint8_t pad = 0;
    for (const auto &[from, byte] : g_pad_script)
        if (g_frame >= from) pad = byte;
    m68k_write8(ram::kPadBytes, pad);
    m68k_write16(ram::kFrameCounter, static_cast<uint16_t>(m68k_read16(ram::kFrameCounter) + 1));
    ops::rts();
}

// The pad readers: the newly pressed bits of pad 0's scripted byte (the
// four pads' reader), or of side 2's pad, pad 0 (the side pad reader).
uint8_t g_last_pad;
uint16_t newly_pressed() {
    const uint8_t now = m68k_read8(ram::kPadBytes);
    const uint16_t pressed = static_cast<uint16_t>(now & ~g_last_pad);
    g_last_pad = now;
    return pressed;
}
void any_pad() {
    g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | newly_pressed();
    ops::rts();
}
void side_two_pad() {
    g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | newly_pressed();
    g_cpu.D[4] = g_cpu.D[4] & 0xFFFF0000u;
    ops::rts();
}

const char *const kTeamNames[28] = {"ALPHA",   "BRAVO",  "CEDAR",  "DELTA",   "EAGLE",   "FALCON",
                                    "GRANITE", "HARBOR", "IRON",   "JAGUAR",  "KESTREL", "LANCER",
                                    "MARLIN",  "NOMAD",  "OSPREY", "PANTHER", "QUARRY",  "RAVEN",
                                    "SABRE",   "TITAN",  "UNION",  "VIPER",   "WOLVES",  "XENON",
                                    "YUKON",   "ZEPHYR", "ATLAS",  "BISON"};
constexpr uint32_t kTeamData = 0x110000;  // 64 bytes a team

void put_teams(SyntheticRom &rom) {
    for (uint32_t t = 0; t < 28; ++t) {
        const uint32_t data = kTeamData + 64 * t;
        const std::string name = kTeamNames[t];
        rom.put32(0x0024D8 + 4 * t, data).put16(data + 2, 0x10);
        rom.put16(data + 0x10, static_cast<uint16_t>(name.size() + 2));
        rom.put_bytes(data + 0x12, Bytes(name.begin(), name.end()));
    }
}

class ScreenPicture : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::guest_reset();
        put_commands(rom);
        put_fonts(rom);
        put_teams(rom);
        for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
            table.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
        table.add(0x01715A, frame_wait)
            .add(0x01B672, bare_return)
            .add(0x014A42, bare_return)
            .add(0x021784, bare_return)
            .add(0x021750, bare_return)
            .add(0x01C17E, any_pad)
            .add(0x01B52E, side_two_pad);
        g_frame = 0;
        g_last_pad = 0;
        g_pad_script.clear();
        tvxq_test::use_console_picture();
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    void install() {
        rom.install();
        table.install();
        g_machine.bus.sram_start = 0x200001;
        g_machine.bus.sram_end = 0x203FFF;
        g_machine.bus.sram_size = 0x3FFF;
        g_machine.bus.sram_present = 1;
        g_machine.bus.sram_enabled = 1;
    }
    SyntheticRom rom;
    tvxq_test::GuestTable table;
};

// ---------------------------------------------------------------------------
// The standings: five league rounds of 14 fixtures, group 0's page.

void locate_round() {
    const uint16_t r = static_cast<uint16_t>(g_cpu.D[0]);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | 14;
    g_cpu.A[0] = 0xFF4000 + 28u * r;
    g_cpu.A[1] = 0xFF4200 + 56u * r;
    ops::rts();
}

TEST_F(ScreenPicture, StandingsOfTheFirstGroup) {
    put_layout(rom, 0x0131E6);
    put_colour_map(rom, 0x01322C);
    put_colour_map(rom, 0x013244);
    put_record(rom, 0x013252, 8, text({kColumn, 0, kRow, 0, kPlane, 1}));
    put_record(rom, 0x01326E, 8, text({kColumn, 0, kRow, 0, kStyle, 0}));
    put_resource(rom, 0x19DD5E, 40, 6, 12, 0, [](int x, int y) {
        return static_cast<uint16_t>(1 + (x / 4 + y) % 12 + ((y / 2) % 4 << 13));
    });
    put_record(rom, 0x0132A8, 8, text({kColumn, 0, kRow, 6, kStyle, 0}));
    put_resource(rom, 0x1937BC, 40, 12, 6, 2,
                 [](int x, int y) { return static_cast<uint16_t>(1 + (x + y) % 6 + (1 << 13)); });
    put_record(rom, 0x0132DA, 58,
               text({kColumn, 12, kRow, 9, kStyle, 3}, "STANDINGS ", {kStyle, 0}));
    put_record(rom, 0x013496, 8, text({kColumn, 0, kRow, 12, kStyle, 0}));
    const char *groups[6] = {"NORTH", "SOUTH", "EAST", "WEST", "CENTRAL", "COAST"};
    uint32_t at = 0x0134C4;
    for (const char *g : groups) {
        std::string s = g;
        if (s.size() % 2) s += " ";
        const uint16_t size = static_cast<uint16_t>(s.size() + 2 + 4);
        put_record(rom, at, size, text({kColumn, 4, kRow, 13}, s));
        at += size;
    }
    ASSERT_LE(at, 0x01352Cu);
    put_record(rom, 0x013538, 28, text({kColumn, 15, kRow, 15}, " W  L  T PCT    PF  PA"));
    put_record(rom, 0x0135F2, 6, text({}, "1.00"));
    for (uint32_t t = 0; t < 28; ++t) rom.put8(0x157916 + t, static_cast<uint8_t>(t / 5));
    table.add(0x0115B8, locate_round).add(0x0175DC, bare_return);
    install();
    for (uint32_t r = 0; r < 5; ++r)
        for (uint32_t i = 0; i < 14; ++i) {
            m68k_write8(0xFF4000 + 28 * r + 2 * i, static_cast<uint8_t>(i));
            m68k_write8(0xFF4001 + 28 * r + 2 * i, static_cast<uint8_t>(14 + (i + r) % 14));
            const bool played = !(r == 2 && i == 3);
            m68k_write8(0xFF4200 + 56 * r + 4 * i,
                        played ? static_cast<uint8_t>((7 * i + 11 * r + 3) % 38) : 0xFF);
            m68k_write8(0xFF4202 + 56 * r + 4 * i,
                        static_cast<uint8_t>((5 * i + 3 * r * r + 8) % 35));
        }
    g_pad_script = {{0, 0x80}};  // Start: the first poll ends the screen
    const auto r = GuestCall()
                       .ram16(ram::kCurrentRound, 4)
                       .ram16(ram::kSetupMode, 1)
                       .run(0x0131C2, func_0131C2);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(m68k_read16(ram::kScreenItem), 0);
    expect_picture("standings");
}

// ---------------------------------------------------------------------------
// The two-way choice: the set-up of the sequence, a heading, and the
// picture of the choice drawn behind each frame's text; the pad of side 2
// presses down in frame 60.

constexpr uint32_t kChoicePicture = 0x150000;
uint32_t g_choice_map;

// The sequence's character load and heading, in place of the pieces
// between the set-up and the choice screen.
void characters_and_heading() {
    ops::lea(ops::AbsL(0x146E88), ops::An(2));
    ops::move<ops::W>(ops::Dn(4), ops::AbsW(ram::kTextTileBase));
    if (ops::jsr_l(0x013996, at_01C82C)) return;
    ops::move<ops::W>(ops::Dn(4), ops::AbsW(ram::kNumberTileBase));
    ops::lea(ops::AbsL(kChoicePicture + 8), ops::An(2));
    if (ops::jsr_l(0x01399C, at_01C82C)) return;
    static const Bytes heading = [] {
        Bytes b{0, 0};
        const Bytes t = text({kColumn, 7, kRow, 3, kStyle, 0}, "CHOOSE WITH UP OR DOWN");
        b.insert(b.end(), t.begin(), t.end());
        b[1] = static_cast<uint8_t>(b.size());
        return b;
    }();
    for (size_t i = 0; i < heading.size(); ++i) g_ram[0x3000 + i] = heading[i];
    ops::lea(ops::AbsL(0xFF3000), ops::An(1));
    if (ops::jsr_l(0x0139A2, at_01480E)) return;
    ops::rts();
}

// The picture of the choice: a 29 x 10 window of the two choices' map,
// then the frame loop's end test.
void choice_picture() {
    ops::lea(ops::AbsL(g_choice_map), ops::An(1));
    ops::lea(ops::AbsL(kChoicePicture), ops::An(0));
    ops::adda<ops::L>(ops::Ind(0), ops::An(0));
    ops::lea(ops::AbsW(0x000074), ops::An(2));
    ops::moveq(0, ops::Dn(1));
    ops::moveq(29, ops::Dn(2));
    ops::moveq(10, ops::Dn(3));
    ops::moveq(3, ops::Dn(5));
    if (ops::jsr_l(0x013DBE, at_01C79C)) return;
    const int16_t n = static_cast<int16_t>(m68k_read16(ram::kScreenFrames));
    if ((n < 0 ? 0 : n) / 6 < 16) return ops::bra_to(at_013D62);
    ops::rts();
}

TEST_F(ScreenPicture, TwoWayChoiceAfterDown) {
    put_layout(rom, 0x013928);
    put_colour_map(rom, 0x01398E);
    rom.put16(0x0A8D10, 0);
    rom.put16(0x1486AC, 0).put16(0x17CCA4, 0);
    g_choice_map = put_resource(rom, kChoicePicture, 58, 10, 8, 1, [](int x, int y) {
        const bool second = x >= 29;
        const int cx = x % 29, cy = y;
        const bool edge = cx == 0 || cy == 0 || cx == 28 || cy == 9;
        const int k = edge ? 0 : second ? 4 + (cx + cy) % 4 : (cx / 3 + cy / 2) % 4;
        return static_cast<uint16_t>(k + ((second ? 1 : 0) << 13));
    });
    put_record(rom, 0x013DB6, 8, text({kColumn, 5, kRow, 8, kPlane, 1}));
    table.add(0x013996, characters_and_heading).add(0x013DBE, choice_picture);
    install();
    auto r = GuestCall().run(0x01390A, func_01390A);
    ASSERT_TRUE(r.returned_to_slot());
    g_pad_script = {{60, 0x02}, {64, 0x00}};
    r = GuestCall().run(0x013D58, func_013D58);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(m68k_read16(ram::kScreenItem), 1);
    EXPECT_EQ(g_frame, 216);
    expect_picture("two_way_choice");
}

// ---------------------------------------------------------------------------
// The team comparison: the whole screen, the third line selected by two
// presses of down, then Start.

uint32_t g_mark_map, g_strip_map;

// The mark at the selected line and the first team's gauge, frame
// selection + 2; the second team's frame 8 - selection.
void mark_and_first_gauge() {
    using namespace ops;
    const uint16_t selection = m68k_read16(ram::kScreenSelection);
    m68k_write16(ram::kCursorColumn, 40 + 12);
    m68k_write16(ram::kCursorRow, static_cast<uint16_t>(2 * selection + 4));
    m68k_write16(ram::kCursorPlane, 4);
    lea(AbsL(g_mark_map), An(1));
    lea(AbsW(0x000074), An(2));
    moveq(0, Dn(0));
    moveq(0, Dn(1));
    moveq(15, Dn(2));
    moveq(1, Dn(3));
    moveq(0, Dn(5));
    if (jsr_l(0x0145A0, at_01C79C)) return;
    m68k_write16(ram::kCursorColumn, 40 + 3);
    m68k_write16(ram::kCursorRow, 3);
    lea(AbsL(g_strip_map), An(1));
    move<W>(Imm(6 * (selection + 2)), Dn(0));
    moveq(0, Dn(1));
    moveq(6, Dn(2));
    moveq(11, Dn(3));
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    if (jsr_l(0x0145C0, at_01C79C)) return;
    m68k_write16(ram::kCursorColumn, 40 + 31);
    m68k_write16(ram::kCursorRow, 3);
    moveq(static_cast<int8_t>(8 - selection), Dn(1));
    move<W>(AbsW(ram::kPictureTileBase), Dn(4));
    bra_to(at_01467A);
}
int g_reads;
void comparison_pad() {
    ++g_reads;
    g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | (g_reads <= 2 ? 0x02 : 0x80);
    ops::rts();
}
void exit_with_z_clear() {
    g_cpu.SR &= ~0x0004u;
    ops::rts();
}

TEST_F(ScreenPicture, TeamComparisonOnTheThirdLine) {
    put_layout(rom, 0x014260);
    put_colour_map(rom, 0x0142A6);
    put_colour_map(rom, 0x0142BE);
    put_record(rom, 0x0142CC, 8, text({kColumn, 0, kRow, 0, kPlane, 1}));
    put_record(rom, 0x0142EC, 8, text({kColumn, 40, kRow, 0, kPlane, 2}));
    put_resource(rom, 0x1973B8, 40, 28, 10, 0, [](int x, int y) {
        const bool frame = x == 0 || y == 0 || x == 39 || y == 27;
        return static_cast<uint16_t>(frame ? 3 + (x + y) % 4 + (1 << 13) : 0);
    });
    put_record(rom, 0x014326, 8, text({kColumn, 0, kRow, 4, kPlane, 1}));
    const char *lines[9] = {"PASSING", "RUSHING", "RECEIVING", "BLOCKING", "DEFENSE",
                            "KICKING", "SPEED",   "STRENGTH",  "OVERALL"};
    uint32_t at = 0x014744;
    for (const char *l : lines) {
        const std::string s = l;
        rom.put16(at, static_cast<uint16_t>(s.size() + 2))
            .put_bytes(at + 2, Bytes(s.begin(), s.end()));
        at += static_cast<uint32_t>(s.size() + 2);
    }
    rom.put16(at, 0x8000);
    put_record(rom, 0x01435A, 8, text({kColumn, 40, kRow, 30, kPlane, 2}));
    g_mark_map = put_resource(
        rom, rom::kMarkPicture, 15, 1, 2, 3, [](int, int) { return static_cast<uint16_t>(1); },
        false);
    put_record(rom, 0x01438E, 8, text({kColumn, 40, kRow, 31, kPlane, 2}));
    // The strip: ten frames of 6 x 11 cells, frame k filled k rows high; its
    // map lies away from the tall font behind it.
    g_strip_map = put_resource(
        rom, 0x1A5FA2, 60, 11, 2, 1,
        [](int x, int y) { return static_cast<uint16_t>(10 - y < x / 6 ? 1 : 0); }, false,
        0x1B0000);
    put_record(rom, 0x0143C0, 8, text({kColumn, 40 + 3, kRow, 16, kPlane, 2}));
    put_record(rom, 0x01441E, 8, text({kColumn, 40 + 1, kRow, 23, kPlane, 2}));
    put_record(rom, 0x01444E, 8, text({kPlane, 1, kColumn, 3, kRow, 26}));
    put_record(rom, 0x014464, 4, text({}, "#1"));
    put_record(rom, 0x014486, 8, text({kColumn, 40 + 31, kRow, 16, kPlane, 2}));
    put_record(rom, 0x0144E0, 8, text({kColumn, 40 + 39, kRow, 23, kPlane, 2}));
    put_record(rom, 0x014514, 8, text({kPlane, 1, kColumn, 31, kRow, 26}));
    put_record(rom, 0x01452A, 4, text({}, "#1"));
    put_record(rom, 0x014556, 8, text({kColumn, 40 + 12, kRow, 4, kPlane, 2}));
    put_record(rom, 0x01458E, 8, text({kColumn, 0, kRow, 0, kPlane, 2}));
    // Teams 7 and 20: graphics 0 and 1, panel numbers 1 and 12.
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t data = kTeamData + 64 * (i ? 20 : 7);
        rom.put16(data + 6, static_cast<uint16_t>(i ? 12 : 1))
            .put16(data + 8, static_cast<uint16_t>(i));
        const uint32_t g = 0x160000 + 0x1000 * i;
        rom.put32(0x157932 + 4 * i, g);
        put_resource(rom, g, 10, 8, 6, static_cast<int>(2 + i), [i](int x, int y) {
            const int k = y >= 6 ? 5 : (x + y + static_cast<int>(i)) % 5;
            return static_cast<uint16_t>(k + ((2 + i) << 13));  // the side's palette line
        });
    }
    table.add(0x014596, mark_and_first_gauge)
        .add(0x017148, comparison_pad)
        .add(0x01C1C4, bare_return)
        .add(0x017142, exit_with_z_clear);
    g_reads = 0;
    install();
    const auto r = GuestCall()
                       .ram16(ram::kTeamNumberSide1, 7)
                       .ram16(ram::kTeamNumberSide2, 20)
                       .run(0x01425A, func_01425A);
    ASSERT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.after.cpu.SR & 0x0004, 0u);
    EXPECT_EQ(m68k_read16(ram::kScreenSelection), 2);
    expect_picture("team_comparison");
}

}  // namespace
