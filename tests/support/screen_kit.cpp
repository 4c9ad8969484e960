/*
 * Puts picture data in two places: tiles go to VRAM through the VDP's ports, text tables and
 * records into a synthetic cartridge image. The two meet in the character code, so put_glyph_tiles
 * and put_text_setup need the same tile base for text to show its own glyphs.
 */
#include "tests/support/screen_kit.h"

#include <vector>

#include "runtime/bus/guest_access.h"

namespace tvxq_test {

namespace {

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
    {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'#', {5, 7, 5, 7, 5}},
    {'<', {1, 2, 4, 2, 1}}, {'>', {4, 2, 1, 2, 4}},
};

}  // namespace

std::span<const Glyph> screen_glyphs() { return kGlyphs; }

void vdp_command(uint16_t word) { m68k_write16(0xC00004, word); }

// The low 14 address bits go in the first word, the rest in the second: $C123 gives $4123, then
// $0003.
void vram_address(uint32_t a) {
    vdp_command(static_cast<uint16_t>(0x4000 | (a & 0x3FFF)));
    vdp_command(static_cast<uint16_t>(a >> 14));
}

// The address is set once, so the 16 words land in sequence only while the VDP's auto-increment is
// 2.
void put_tile(uint16_t index, const uint32_t rows[8]) {
    vram_address(32u * index);
    for (int r = 0; r < 8; ++r) {
        m68k_write16(0xC00000, static_cast<uint16_t>(rows[r] >> 16));
        m68k_write16(0xC00000, static_cast<uint16_t>(rows[r]));
    }
}

void put_glyph_tiles(uint16_t base) {
    for (const Glyph &g : kGlyphs) {
        uint32_t rows[8] = {};
        // Bit 2 fills pixels 1 and 2, bit 0 pixels 5 and 6: a row of 5 becomes $01100110.
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 3; ++b)
                if (g.rows[r] >> (2 - b) & 1) rows[r + 1] |= 0x11u << (4 * (6 - 2 * b) - 4);
        put_tile(static_cast<uint16_t>(base + g.c), rows);
    }
}

void put_text_setup(SyntheticRom &rom, uint32_t no_command, uint16_t glyph_tiles) {
    rom.put32(0x014950, no_command);
    // An entry's offset is four times the negated command byte: $FC is -4, hence 16; $FB is -5,
    // hence 20.
    rom.put32(0x014950 + 16, 0x0149AE);
    rom.put32(0x014950 + 20, 0x0149BE);
    rom.put32(0x146E84, 0x100).put16(0x146F80, 128).put16(0x146F82, 1);
    for (int c = 0; c < 128; ++c)
        rom.put16(0x146F84 + 2 * c, static_cast<uint16_t>(glyph_tiles + c));
}

void text_record(SyntheticRom &rom, uint32_t at, uint16_t length, const std::string &text,
                 int column, int row) {
    std::vector<uint8_t> bytes;
    if (column >= 0) bytes.insert(bytes.end(), {0xFC, static_cast<uint8_t>(column)});
    if (row >= 0) bytes.insert(bytes.end(), {0xFB, static_cast<uint8_t>(row)});
    for (char c : text) bytes.push_back(static_cast<uint8_t>(c));
    // The length counts its own word, so it must be at least 2. Length 8 with column 5 and "GO"
    // gives FC 05 47 4F 00 00 here; longer text is cut, losing its closing zero.
    bytes.resize(length - 2u, 0);
    rom.put16(at, length).put_bytes(at + 2, bytes);
}

void add_routines(GuestTable &table, const DispatchTableRow *rows, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) table.add(rows[i].address, rows[i].routine);
}

}  // namespace tvxq_test
