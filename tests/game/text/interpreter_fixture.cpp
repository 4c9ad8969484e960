/*
 * Builds a synthetic cartridge image and a table of guest routines so that the text interpreter at
 * 0x01480E runs on known data. SetUp writes the command table and three fonts into the image and
 * registers the real command routines beside doubles for the VDP addressing and for command entry
 * 0. install then puts image and table into the guest and fills the RAM words and the battery RAM
 * settings, so changes to either belong between the two calls. After that cursor sets the text
 * position and print runs one record, and the readers fetch VRAM cells, the VDP address and the
 * noted calls.
 */
#include "tests/game/text/interpreter_fixture.h"
#include "game/ram_map.h"

#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"

namespace interpreter_test {

namespace {

constexpr uint32_t kTileMap = 0x146F80;
constexpr uint32_t kLargeMap = 0x0BE820;
constexpr uint32_t kTallMap = 0x1A6440;

uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }

// A VRAM write command carries the low 14 address bits under 0x4000 in its upper word and the top
// two bits in its lower word. For 0xE000 that is 0x6000 and 3, the long 0x60000003.
void write_address(uint16_t a) {
    m68k_write32(0xC00004, (uint32_t((a & 0x3FFF) | 0x4000) << 16) | (a >> 14));
}

// The VDP library's address set-up: D0.w a VRAM address; D0 = the command
// long, A0 = the data port.
void stand_in_set_address() {
    const uint16_t a = lo(g_cpu.D[0]);
    write_address(a);
    g_cpu.D[0] = (uint32_t((a & 0x3FFF) | 0x4000) << 16) | (a >> 14);
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}

// The cursor cell: base + 2 * (column + (row << shift)) from the
// plane_table pair the selector names, in 16 bits; D0-D2 kept.
void stand_in_cursor_cell() {
    tvxq_test::stand_ins().note(kCursorCell);
    const uint16_t column = m68k_read16(ram::kCursorColumn), row = m68k_read16(ram::kCursorRow);
    // The selector is signed: 0xFFFC means -4 and reaches the pair in front of plane A's, where an
    // unsigned add would land 65532 bytes further on.
    const uint32_t pair = ram::kPlaneABase + recomp_sext(m68k_read16(ram::kCursorPlane), kSizeW);
    const uint16_t base = m68k_read16(pair), shift = m68k_read16(pair + 2);
    // Base 0xC000, column 3, row 2 and shift 6 give 0xC000 + 2 * (3 + 128) = 0xC106. The cast
    // wraps the sum at 64 KB, so a column of 0xFFFF still yields a VRAM address.
    write_address(static_cast<uint16_t>(base + 2 * (column + (row << (shift & 63)))));
    g_cpu.A[0] = 0xC00000;
    recomp_rts();
}

// Draws nothing and leaves the cursor words alone; the note keeps the registers that pad_calls()
// reads back.
void pad_command() {
    tvxq_test::stand_ins().note(kPadCommand);
    recomp_rts();
}

}  // namespace

std::vector<PadCall> pad_calls() {
    std::vector<PadCall> out;
    for (const tvxq_test::StandInCall &c : tvxq_test::stand_ins().at(kPadCommand))
        out.push_back({c.cpu.A[1], lo(c.cpu.D[0]), lo(c.cpu.D[3])});
    return out;
}
int readdressed() { return tvxq_test::stand_ins().count(kCursorCell); }

// The five ranges stay apart even with a tile base of up to 0x0060 added: plain cells end at
// 0x017F + 0x0060 = 0x01DF, below the large font's 0x0200. A cell from the wrong font or the wrong
// half therefore shows in its number.
uint16_t plain_cell(int c) { return static_cast<uint16_t>(0x0100 + c); }
uint16_t large_upper(int g) { return static_cast<uint16_t>(0x0200 + g); }
uint16_t large_lower(int g) { return static_cast<uint16_t>(0x0300 + g); }
uint16_t tall_upper(int c) { return static_cast<uint16_t>(0x0400 + c); }
uint16_t tall_lower(int c) { return static_cast<uint16_t>(0x0500 + c); }

uint16_t vram16(uint32_t a) {
    return static_cast<uint16_t>(g_machine.vdp.vram[a & 0xFFFF] << 8 |
                                 g_machine.vdp.vram[(a + 1) & 0xFFFF]);
}
// Stores straight into the 64 KB of work RAM: 0xFF2000 becomes index 0x2000, and bytes past 0xFFFF
// wrap to the start.
void put_ram(uint32_t a, const Bytes &bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) g_ram[(a + i) & 0xFFFF] = bytes[i];
}
// The big-endian length word counts itself, so three bytes of text give 00 05 and an empty text
// gives 00 02.
Bytes record(const Bytes &text) {
    const size_t n = text.size() + 2;
    Bytes r(n);
    r[0] = static_cast<uint8_t>(n >> 8);
    r[1] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < text.size(); ++i) r[2 + i] = text[i];
    return r;
}
uint16_t vdp_write_address() { return g_machine.vdp.addr; }

// Tests also call this by hand inside their case loops, so it replaces image and table and clears
// the notes rather than adding to them.
void Interpreter::SetUp() {
    tvxq_test::guest_reset();
    tvxq_test::stand_ins().clear();
    rom = tvxq_test::SyntheticRom();
    table = tvxq_test::GuestTable();
    // text_command_table as this image lays it out.
    const uint32_t entries[9] = {kPadCommand, 0x014974, 0x014988, 0x01499E, 0x0149AE,
                                 0x0149BE,    0x0149CE, 0x0149DE, 0x0149EE};
    // Nine longs fill 0x014950 to 0x014973, right up to the first command routine at 0x014974.
    // Entry 0 points at the double, the other eight at real routines.
    for (int i = 0; i < 9; ++i) rom.put32(0x014950 + 4 * i, entries[i]);
    // character_tile_table
    rom.put32(0x146E84, kTileMap - 0x146E80);
    // A map starts with its width and height in words and its cells follow from byte 4. The long
    // written above is its offset from the block start: 0x146F80 - 0x146E80 = 0x100.
    rom.put16(kTileMap, 128).put16(kTileMap + 2, 1);
    for (int c = 0; c < 128; ++c) rom.put16(kTileMap + 4 + 2 * c, plain_cell(c));
    // large_character_map, two rows of kLargeWidth cells
    rom.put32(0x0BE814, kLargeMap - 0x0BE810);
    rom.put16(kLargeMap, kLargeWidth).put16(kLargeMap + 2, 2);
    for (int g = 0; g < kLargeWidth; ++g) {
        rom.put16(kLargeMap + 4 + 2 * g, large_upper(g));
        rom.put16(kLargeMap + 4 + 2 * (g + kLargeWidth), large_lower(g));
    }
    // character_width_table by code - 32: 'A' glyphs 0-1, 'B' glyph 5
    // alone, every other code glyphs 7-8.
    for (int c = 32; c < 128; ++c) rom.put8(0x0A8294 + c - 32, 7);
    // A byte from 0 up names the left of two adjacent glyphs; a negative one names a single glyph,
    // so 0xFB, which is -5, stands for glyph 5 alone.
    rom.put8(0x0A8294 + 'A' - 32, 0).put8(0x0A8294 + 'B' - 32, 0xFB);
    // tall_character_map: its lower halves 256 bytes behind the upper ones
    rom.put32(0x1A6424, kTallMap - 0x1A6420);
    rom.put16(kTallMap, 128).put16(kTallMap + 2, 2);
    for (int c = 0; c < 128; ++c) {
        rom.put16(kTallMap + 4 + 2 * c, tall_upper(c));
        rom.put16(kTallMap + 4 + 256 + 2 * c, tall_lower(c));
    }
    table.add(kCursorCell, stand_in_cursor_cell)
        .add(0x01CAD8, stand_in_set_address)
        .add(kPadCommand, pad_command);
    // The interpreter reaches its commands by address through the table in the image, so the real
    // routines are registered under those same addresses.
    for (const auto &r :
         std::initializer_list<std::pair<uint32_t, RecompRoutine>>{{0x01480E, func_01480E},
                                                                   {0x014860, func_014860},
                                                                   {0x01491A, func_01491A},
                                                                   {0x014974, func_014974},
                                                                   {0x014988, func_014988},
                                                                   {0x01499E, func_01499E},
                                                                   {0x0149AE, func_0149AE},
                                                                   {0x0149BE, func_0149BE},
                                                                   {0x0149CE, func_0149CE},
                                                                   {0x0149DE, func_0149DE},
                                                                   {0x0149EE, func_0149EE},
                                                                   {0x0149FC, func_0149FC}})
        table.add(r.first, r.second);
}

void Interpreter::install() {
    rom.install();
    table.install();
    m68k_write16(0xC00004, 0x8F02);  // auto-increment 2
    m68k_write16(ram::kPlaneTable, kScrollTable);
    // Selector -4 takes this word as its row shift, so the value must stay a usable count: with 5,
    // row 5 lies 5 << 5 = 160 cells in.
    m68k_write16(ram::kSpriteTableBase, kSpriteTable);
    m68k_write16(ram::kPlaneABase, kPlaneA);
    m68k_write16(ram::kPlaneAShift, 6);
    m68k_write16(ram::kPlaneBBase, kWindow);
    m68k_write16(ram::kPlaneBShift, 6);
    m68k_write16(ram::kWindowBase, kPlaneB);
    m68k_write16(ram::kWindowShift, 6);
    for (int s = 0; s < 6; ++s) m68k_write16(ram::kTextTileBase + 2 * s, kStyleBase[s]);
    cursor(0, 0);
    // The battery RAM window, mapped and enabled.
    g_machine.bus.sram_start = 0x200001;
    // The window covers 0x200001 to 0x203FFF inclusive, which is 0x3FFF bytes; the three values
    // have to agree.
    g_machine.bus.sram_end = 0x203FFF;
    g_machine.bus.sram_size = 0x3FFF;
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_enabled = 1;
}

// Takes the words as the interpreter stores them, not command arguments: style 4 is the third
// style and plane 8 the third pair. The VDP address does not move until the next print.
void Interpreter::cursor(uint16_t column, uint16_t row, uint16_t attribute, uint16_t plane,
                         uint16_t style) {
    m68k_write16(ram::kCursorColumn, column);
    m68k_write16(ram::kCursorRow, row);
    m68k_write16(ram::kCursorAttribute, attribute);
    m68k_write16(ram::kCursorPlane, plane);
    m68k_write16(ram::kCursorStyle, style);
}

// Needs install() first. The interpreter gets the record through A1 and leaves A1 behind the last
// text byte.
tvxq_test::GuestCallResult Interpreter::print(const Bytes &text, uint32_t at) {
    put_ram(at, record(text));
    return tvxq_test::GuestCall().a(1, at).run(0x01480E, func_01480E);
}

}  // namespace interpreter_test
