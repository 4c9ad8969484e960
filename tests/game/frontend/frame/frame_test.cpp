// Two front-end screens drawn by the game's own library (the screens
// themselves, the VDP set-up, the text interpreter, the number texts, the
// fill and the picture draw) into VRAM and rendered by the video layer:
//  - the controller set-up screen, compared with controller_setup.png: the
//    pads of the first frame move three of the four bands and press Start,
//    which ends the screen;
//  - the exception report screen after a bus error, compared with
//    exception_report.png: it ends in a loop of its own, so it runs on the
//    game fiber for two frames.
// TVXQ_REBASELINE=1 rewrites the pictures instead of comparing.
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
#include "tests/game/flow/frame_driver.h"
#include "tests/support/golden_screen.h"
#include "tests/support/guest_call.h"
#include "tests/support/screen_kit.h"
#include "tests/support/synthetic_rom.h"

extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace {

using tvxq_test::colour;
using tvxq_test::put_tile;
using tvxq_test::text_record;
using tvxq_test::vdp_command;

constexpr uint32_t kNoCommand = 0x1F0000;
constexpr uint16_t kGlyphTiles = 0x200;    // tile of character c: $200 + c
constexpr uint16_t kMenuTiles = 0x040;     // picture_tile_base: blank, border
constexpr uint16_t kOverlayTiles = 0x080;  // the pad picture loads at +128
constexpr uint8_t kLeft = 0x04, kRight = 0x08, kStart = 0x80;

// A picture_resource at r: the tiles (4-bit pixel rows) behind a count
// word at r + 8, the palette, then the map.
void picture(tvxq_test::SyntheticRom &rom, uint32_t r,
             const std::vector<std::vector<uint32_t>> &tiles, const std::vector<uint16_t> &palette,
             uint16_t width, uint16_t height, const std::vector<uint16_t> &cells) {
    const uint32_t palette_at = r + 10 + 32u * tiles.size();
    const uint32_t map = palette_at + 128;
    rom.put32(r, palette_at - r).put32(r + 4, map - r).put16(r + 8, uint16_t(tiles.size()));
    for (size_t t = 0; t < tiles.size(); ++t)
        for (size_t row = 0; row < 8; ++row) rom.put32(r + 10 + 32 * t + 4 * row, tiles[t][row]);
    for (size_t c = 0; c < palette.size(); ++c) rom.put16(palette_at + 2 * c, palette[c]);
    rom.put16(map, width).put16(map + 2, height);
    for (size_t i = 0; i < cells.size(); ++i) rom.put16(map + 4 + 2 * i, cells[i]);
}

void frame_wait() { recomp_rts(); }
void no_command() { recomp_rts(); }

tvxq_test::SyntheticRom controller_rom() {
    tvxq_test::SyntheticRom rom;
    tvxq_test::put_text_setup(rom, kNoCommand, kGlyphTiles);
    // The screen's texts, at the lengths its code leaves room for.
    text_record(rom, 0x023294, 8, "", 4, 1);
    text_record(rom, 0x0232CA, 8, "", 0, 12);
    text_record(rom, 0x0232E2, 26, "CONTROLLER SET UP", 11, 3);
    text_record(rom, 0x02331C, 38, "LEFT OR RIGHT TO TAKE A SIDE", 6, 6);
    text_record(rom, 0x023354, 18, "CODE ", 15, 8);
    text_record(rom, 0x00030C, 6, "77AB");
    text_record(rom, 0x023374, 8, "", 20, 13);
    // The menu picture: a 40 x 24 map, a frame around the window the screen
    // shows (columns 4-35, rows 12-21); no tiles, no palette of its own.
    std::vector<uint16_t> menu(40 * 24, 1);
    for (int row = 12; row < 22; ++row)
        for (int column = 4; column < 36; ++column)
            if (row == 12 || row == 21 || column == 4 || column == 35) menu[40 * row + column] = 2;
    picture(rom, rom::kMenuBackground, {}, {}, 40, 24, menu);
    // The pad picture: one pad in each controller's 3 rows, on palette line
    // 1 (blank, body, button tiles).
    const std::vector<std::vector<uint32_t>> pad_tiles = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0x11111111, 0x11111111, 0x11111111, 0x11111111, 0x11111111, 0x11111111, 0x11111111,
         0x11111111},
        {0x11111111, 0x11222211, 0x12222221, 0x12222221, 0x12222221, 0x12222221, 0x11222211,
         0x11111111},
    };
    std::vector<uint16_t> pad_palette(64, 0);
    pad_palette[16 + 1] = colour(5, 5, 5);
    pad_palette[16 + 2] = colour(7, 1, 1);
    std::vector<uint16_t> pads(16 * 12, 0x2000);
    for (int band = 0; band < 4; ++band) {
        for (int column = 3; column < 13; ++column) {
            pads[16 * (3 * band) + column] = 0x2001;
            pads[16 * (3 * band + 1) + column] = 0x2001;
        }
        for (int column = 4; column < 12; ++column) pads[16 * (3 * band + 2) + column] = 0x2001;
        for (int column : {4, 10, 11}) pads[16 * (3 * band + 1) + column] = 0x2002;
    }
    picture(rom, rom::kPadPicture, pad_tiles, pad_palette, 16, 12, pads);
    return rom;
}

// H40, plane A at $C000, plane B at $E000, 64 x 32 cells, the h-scroll
// table at $FC00; the glyphs, the menu's frame tiles and palette line 0, as
// the menu before the screen leaves them.
void set_up_vdp() {
    for (uint16_t w :
         {0x8004, 0x8164, 0x8230, 0x8407, 0x857C, 0x8700, 0x8B00, 0x8C81, 0x8D3F, 0x8F02, 0x9001})
        vdp_command(w);
    tvxq_test::put_glyph_tiles(kGlyphTiles);
    const uint32_t frame[8] = {0x33333333, 0x30000003, 0x30333303, 0x30300303,
                               0x30300303, 0x30333303, 0x30000003, 0x33333333};
    put_tile(kMenuTiles + 2, frame);
    vdp_command(0xC000);
    vdp_command(0x0000);
    for (uint16_t c : {colour(0, 0, 2), colour(7, 7, 7), colour(7, 7, 0), colour(1, 4, 7)})
        m68k_write16(0xC00000, c);
}

// What the vertical blanks after the screen would send: palette line 1 as
// the fade in leaves it and the band scroll.
void send_palette_and_scroll() {
    vdp_command(0xC020);
    vdp_command(0x0000);
    for (uint32_t c = 0; c < 16; ++c)
        m68k_write16(0xC00000, m68k_read16(ram::palette_colour(16 + c)));
    vdp_command(0x7C00);
    vdp_command(0x0003);
    for (uint32_t a = ram::kHscrollBuffer; a < ram::kHscrollBufferEnd; a += 2)
        m68k_write16(0xC00000, m68k_read16(a));
}

class ControllerFrame : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::guest_reset();
        controller_rom().install();
        tvxq77_install_game();
        tvxq_test::add_routines(table_, s_dispatch_table, s_dispatch_table_rows);
        table_.add(kNoCommand, no_command).add(0x01715A, frame_wait);
        table_.install();
        tvxq_test::use_console_picture();
        set_up_vdp();
        const uint16_t planes[9] = {0xFC00, 0xF800, 0xC000, 6, 0xB000, 6, 0xE000, 6, 32};
        for (int i = 0; i < 9; ++i) m68k_write16(ram::kPlaneTable + 2 * i, planes[i]);
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    tvxq_test::GuestTable table_;
};

TEST_F(ControllerFrame, ControllerSetUpMatchesTheGoldenPicture) {
    // In the first frame controller 3 goes left, 2 right, 1 left and then
    // presses Start; controller 0 is not read and stays centred.
    const auto r = tvxq_test::GuestCall()
                       .ram16(ram::kPictureTileBase, kMenuTiles)
                       .ram16(ram::kOverlayTileBase, kOverlayTiles)
                       .ram16(ram::kPlayerGameFlag, 0xFF)
                       .ram16(ram::kCodeEntryFlag, 1)
                       .ram8(ram::kIoFlags, 2)
                       .ram16(ram::kFrameCounter, 7)
                       .ram16(ram::kFrameCounterCopy, 6)
                       .ram8(ram::kPadBytes, 0)
                       .ram8(ram::kPadBytes + 1, kStart | kLeft)
                       .ram8(ram::kPadBytes + 2, kRight)
                       .ram8(ram::kPadBytes + 3, kLeft)
                       .run(0x02328A, func_02328A);
    ASSERT_TRUE(r.returned_to_slot()) << "Start ends the screen";
    const uint16_t sides[4] = {0, 2, 1, 2};  // side numbers on leaving
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m68k_read16(ram::kControllerSides + 2 * i), sides[i]);
    send_palette_and_scroll();
    tvxq_test::expect_golden_png(tvxq_test::render_screen(), 320, 224,
                                 std::string(TVXQ_FRAME_BASELINES) + "/controller_setup.png");
}

// The report screen: its VDP set-up block (a 32-cell screen, the window
// at $B000), the entry
// texts (0 unused), the fixed text, the place of the clock and of both
// numbers, which the relative row command puts on lines of their own.
tvxq_test::SyntheticRom report_rom() {
    tvxq_test::SyntheticRom rom = controller_rom();
    rom.put32(0x014950 + 12, 0x014988);  // $FD: the plane
    rom.put32(0x014950 + 24, 0x0149DE);  // $FA: the row moved
    rom.put_words(0x02493C, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
    const char *kinds[4] = {"", "BUS OR ADDRESS ERROR", "EXCEPTION 2", "EXCEPTION 3"};
    uint32_t at = 0x024A38;
    for (const char *kind : kinds) {
        const std::string text = kind;
        const uint16_t length = static_cast<uint16_t>(2 + 6 + text.size() + (text.size() & 1));
        std::vector<uint8_t> bytes = {0xFD, 3, 0xFC, 2, 0xFB, 2};
        for (char c : text) bytes.push_back(static_cast<uint8_t>(c));
        bytes.resize(length - 2u, 0);
        rom.put16(at, length).put_bytes(at + 2, bytes);
        at += length;
    }
    text_record(rom, 0x024988, 6, "", 2, 4);
    text_record(rom, 0x00030C, 20, "PROGRAM STOPPED");
    text_record(rom, 0x02499E, 20, "RUNNING ", 2, 6);
    rom.put16(0x024A2C, 6).put_bytes(0x024A2E, {0xFC, 2, 0xFA, 2});
    return rom;
}

// A bus error's 7-word frame on the stack, then the entry.
void bus_error() {
    g_cpu.A[7] = 0xFFFF00 - 14;
    const uint32_t sp = g_cpu.A[7];
    m68k_write16(sp, 0x0015);           // the access's status word
    m68k_write32(sp + 2, 0x00FF1235);   // the address accessed
    m68k_write16(sp + 6, 0x3010);       // the instruction register
    m68k_write16(sp + 8, 0x2000);       // the status register
    m68k_write32(sp + 10, 0x0001C2F4);  // the program counter
    g_cpu.SR = 0x2700;
    func_024908();
}

// The clear, the font and the first text behind the set-up's block are code
// without a routine; here a stand-in goes straight on to the texts, the
// font being in VRAM already.
void behind_the_block() { func_024974(); }

class ReportFrame : public ::testing::Test {
protected:
    void SetUp() override {
        tvxq_test::guest_reset();
        report_rom().install();
        tvxq77_install_game();
        tvxq_test::add_routines(table_, s_dispatch_table, s_dispatch_table_rows);
        table_.add(kNoCommand, no_command).add(0x02494E, behind_the_block);
        table_.install();
        tvxq_test::use_console_picture();
        set_up_vdp();
        // What the game showed before: plane A of dots, which the window
        // leaves in sight below its 26 rows.
        const uint32_t dots[8] = {0x10001000, 0, 0, 0, 0x00100010, 0, 0, 0};
        put_tile(0x001, dots);
        vdp_command(0x4000);
        vdp_command(0x0003);
        for (int cell = 0; cell < 64 * 32; ++cell) m68k_write16(0xC00000, 0x0001);
        // 62 minutes and 3 seconds since power on, and 17 frames.
        m68k_write32(ram::kVblankCount, (62 * 60 + 3) * 60 + 17);
    }
    void TearDown() override { tvxq_test::guest_reset(); }
    tvxq_test::GuestTable table_;
};

TEST_F(ReportFrame, ExceptionReportMatchesTheGoldenPicture) {
    {
        flow_test::FrameDriver driver(bus_error);
        driver.run(2);
    }
    EXPECT_EQ(g_cpu.SR & 0x0700, 0x0700) << "every interrupt masked";
    EXPECT_EQ(g_cpu.D[6], 0x0001C2F4u);
    EXPECT_EQ(g_cpu.D[7], 0x00FF1235u);
    EXPECT_EQ(g_machine.vdp.cram[1], 0x0EEE) << "white";
    tvxq_test::expect_golden_png(tvxq_test::render_screen(256, 224), 256, 224,
                                 std::string(TVXQ_FRAME_BASELINES) + "/exception_report.png");
}

}  // namespace
