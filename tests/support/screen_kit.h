// What the golden-picture tests of game screens put in place before a screen
// draws: a small font as VDP tiles, colours in the VDP's format, tiles and
// commands written through the VDP ports, text records in a synthetic
// cartridge and the routine table of the test program.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/dispatch/dispatch_state.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"

namespace tvxq_test {

// A 3 x 5 glyph per character, rows of three bits (bit 2 the left column).
struct Glyph {
    char c;
    uint16_t rows[5];
};
// The font of the screen tests: the digits first ('0' to '9', in order),
// then the capitals and a few marks.
std::span<const Glyph> screen_glyphs();

// A colour word of the VDP from components 0..7.
constexpr uint16_t colour(int r, int g, int b) {
    return static_cast<uint16_t>(b << 9 | g << 5 | r << 1);
}

// A word to the VDP's control port; a VRAM write set up at address a.
void vdp_command(uint16_t word);
void vram_address(uint32_t a);
// Tile index in VRAM: eight rows of eight 4-bit pixels.
void put_tile(uint16_t index, const uint32_t rows[8]);
// Every glyph of the font at tile base + its character: colour 1 on 0, each
// bit two pixels wide, in pixel rows 1 to 5.
void put_glyph_tiles(uint16_t base);

// The text interpreter's command table with command 0 at no_command, $FC
// (the column) and $FB (the row) at the library's own handlers, and the
// font's character map: character c is tile glyph_tiles + c.
void put_text_setup(SyntheticRom &rom, uint32_t no_command, uint16_t glyph_tiles);

// A text record of length bytes at at: the length word, the column ($FC)
// and row ($FB) commands where they are given, the text, then zeros
// (command 0).
void text_record(SyntheticRom &rom, uint32_t at, uint16_t length, const std::string &text,
                 int column = -1, int row = -1);

// The rows of the test program's routine table added to table.
void add_routines(GuestTable &table, const DispatchTableRow *rows, uint32_t count);

}  // namespace tvxq_test
