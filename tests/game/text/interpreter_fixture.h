// Shared set-up of the interpreter tests: a synthetic image with the
// command table and the three fonts, a routine table with doubles for the
// VDP addressing routines of the library, and readers of VRAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace interpreter_test {

using Bytes = std::vector<uint8_t>;

// Plane bases of the test layout: 64-cell planes (row shift 6).
constexpr uint16_t kPlaneA = 0xC000;
constexpr uint16_t kWindow = 0xB000;
constexpr uint16_t kPlaneB = 0xE000;
constexpr uint16_t kScrollTable = 0xFC00;  // the pair in front of plane A's
constexpr uint16_t kSpriteTable = 0x0005;

// Tile bases per style word 0, 2, 4, 6, 8, 10 ($FFB046 onward).
constexpr uint16_t kStyleBase[6] = {0x0010, 0x0020, 0x0030, 0x0040, 0x0050, 0x0060};

// Fonts of the image: character_tile_table cell c = $0100 + c; the large
// map 40 cells wide, upper cell g = $0200 + g, lower $0300 + g; the tall
// map upper c = $0400 + c, lower $0500 + c.
constexpr uint16_t kLargeWidth = 40;
uint16_t plain_cell(int c);
uint16_t large_upper(int g);
uint16_t large_lower(int g);
uint16_t tall_upper(int c);
uint16_t tall_lower(int c);

// The stand-in at command entry 0 (byte $00) and the cursor addressing
// double note their calls in tvxq_test::stand_ins().
constexpr uint32_t kPadCommand = 0x100100;
constexpr uint32_t kCursorCell = 0x01CAAE;
struct PadCall {
    uint32_t a1;
    uint16_t d0, d3;
};
std::vector<PadCall> pad_calls();
int readdressed();  // calls of the cursor addressing double

constexpr uint16_t cell(uint16_t base, int column, int row) {
    return static_cast<uint16_t>(base + 2 * (column + (row << 6)));
}
uint16_t vram16(uint32_t address);
using namespace tvxq_test::ram_names;
void put_ram(uint32_t address, const Bytes &bytes);
// A string_record of the text.
Bytes record(const Bytes &text);
// The VDP's write address now.
uint16_t vdp_write_address();

class Interpreter : public ::testing::Test {
protected:
    void SetUp() override;
    // Installs the image and the table; auto-increment 2, the plane
    // table, the tile bases and the cursor at (0, 0) in style 0.
    void install();
    void cursor(uint16_t column, uint16_t row, uint16_t attribute = 0, uint16_t plane = 0,
                uint16_t style = 0);
    // Prints the text as a record in work RAM through the interpreter.
    tvxq_test::GuestCallResult print(const Bytes &text, uint32_t at = 0xFF2000);

    tvxq_test::SyntheticRom rom;
    tvxq_test::GuestTable table;
};

}  // namespace interpreter_test
