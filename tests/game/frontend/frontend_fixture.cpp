#include "tests/game/frontend/frontend_fixture.h"
#include "game/ram_map.h"

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"

extern "C" {
extern const uint32_t s_dispatch_table_rows;
}

namespace frontend_test {

// Reset in both SetUp and TearDown, so that an on_frame callback holding references to one test's
// locals cannot run in the next.
Neighbours g_seen;

namespace {

void note(uint32_t address) { stand_ins().note(address); }

void finish(uint32_t cycles) {
    recomp_step(cycles);
    recomp_rts();
}

// The frame wait: one frame passes when the counter has not moved since
// the last wait. D0 and every other register stay.
void frame_wait() {
    note(kFrameWait);
    uint16_t now = m68k_read16(ram::kFrameCounter);
    // With counter and copy both 5, the counter becomes 6, on_frame gets 6 and the copy ends at 6.
    // With counter 7 and copy 5, no frame passes and only the copy moves to 7.
    if (now == m68k_read16(ram::kFrameCounterCopy)) {
        now = static_cast<uint16_t>(now + 1);
        m68k_write16(ram::kFrameCounter, now);
        if (g_seen.on_frame) g_seen.on_frame(now);
        // Read again because on_frame may itself have written the counter; the copy must match
        // what is in RAM now.
        now = m68k_read16(ram::kFrameCounter);
    }
    m68k_write16(ram::kFrameCounterCopy, now);
    finish(60);
}

// What the text interpreter prints: bytes above 0 advance the cursor
// column by one each, $FF c r puts the cursor at column c, row r. The call's
// text is the characters printed.
void print(uint32_t, uint32_t a) {
    // The length counts its own two bytes, so the characters start at offset 2.
    const uint16_t length = m68k_read16(a);
    std::string text;
    for (uint32_t i = 2; i < length; ++i) {
        const uint8_t c = m68k_read8(a + i);
        // A $FF with fewer than two bytes left moves nothing: it falls through and, being negative
        // as a signed byte, is not printed either.
        if (c == 0xFF && i + 2 < length) {
            m68k_write16(ram::kCursorColumn, m68k_read8(a + i + 1));
            m68k_write16(ram::kCursorRow, m68k_read8(a + i + 2));
            i += 2;
            continue;
        }
        if (static_cast<int8_t>(c) > 0) {
            text.push_back(static_cast<char>(c));
            m68k_write16(ram::kCursorColumn,
                         static_cast<uint16_t>(m68k_read16(ram::kCursorColumn) + 1));
        }
    }
    // Needs the current call to be the last one noted, since its text is filled in here.
    stand_ins().calls.back().text = text;
}

void panel_sprites() {
    note(0x014A42);
    finish(100);
}

// The field-picture choice: A1 as the test set it; A0 and A2 elsewhere.
void field_picture() {
    note(0x014126);
    g_cpu.A[1] = g_seen.field_picture;
    g_cpu.A[0] = 0x17D494;
    g_cpu.A[2] = 0x18B0C8;
    finish(80);
}

// The side tests: Z clear when a controller_sides word equals the side.
template <uint16_t Side>
void side_test() {
    note(Side == 1 ? 0x01D088 : 0x01D058);
    bool found = false;
    for (uint32_t a = ram::kControllerSides; a <= ram::kControllerSide3; a += 2)
        if (m68k_read16(a) == Side) found = true;
    g_cpu.SR = static_cast<uint16_t>(found ? g_cpu.SR & ~kSrZ : g_cpu.SR | kSrZ);
    finish(70);
}

// The point totals: the five period bytes of a record summed into D0.w.
template <uint32_t Record>
void point_total() {
    note(Record == ram::kTeamRecordSide1 ? 0x010FF2 : 0x011002);
    uint16_t sum = 0;
    for (uint32_t i = 0; i < 5; ++i) sum = static_cast<uint16_t>(sum + m68k_read8(Record + i));
    // Only the low word changes, as after a word operation; bytes 1, 2, 3, 4, 5 turn $12340000
    // into $1234000F.
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | sum;
    finish(90);
}

}  // namespace

void FrontendTest::SetUp() {
    g_seen = Neighbours{};
    stand_ins().clear();
    rom_ = tvxq_test::SyntheticRom();
    install();
}

void FrontendTest::TearDown() {
    g_seen = Neighbours{};
    stand_ins().clear();
    tvxq_test::guest_reset();
}

// The table is rebuilt from empty, so routines a test added itself must be added again after each
// call.
void FrontendTest::install() {
    rom_.install();
    tvxq_test::guest_reset();
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    stand_ins().printer = print;
    stand_ins().cycles[tvxq_test::library_stand_in::kTextInterpreter] = 200;
    table_.add(kFrameWait, frame_wait)
        .add(tvxq_test::library_stand_in::kTextInterpreter,
             tvxq_test::library_stand_in::text_interpreter)
        .add(0x014A42, panel_sprites)
        .add(0x014126, field_picture)
        .add(0x01D088, side_test<1>)
        .add(0x01D058, side_test<2>)
        .add(0x010FF2, point_total<ram::kTeamRecordSide1>)
        .add(0x011002, point_total<ram::kTeamRecordSide2>);
    table_.install();
}

void FrontendTest::pads(uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    m68k_write8(ram::kPadBytes, p0);
    m68k_write8(ram::kPadBytes + 1, p1);
    m68k_write8(ram::kPadBytes + 2, p2);
    m68k_write8(ram::kPadBytes + 3, p3);
}

void put_blank_text(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t length) {
    rom.put16(at, length);
    for (uint32_t i = 2; i < length; ++i) rom.put8(at + i, 0);
}

void put_picture(tvxq_test::SyntheticRom &rom, uint32_t r, uint16_t width, uint16_t height,
                 uint16_t tiles, uint16_t first_cell) {
    // Tile data starts at r + 10 and its size moves everything behind it: with one tile the
    // palette is at r + 42, the map at r + 170 and its first cell at r + 174.
    const uint32_t palette = r + 10 + 32u * tiles;
    const uint32_t map = palette + 128;
    rom.put32(r, palette - r).put32(r + 4, map - r).put16(r + 8, tiles);
    for (uint32_t t = 0; t < tiles; ++t)
        for (uint32_t b = 0; b < 32; ++b)
            rom.put8(r + 10 + 32 * t + b, static_cast<uint8_t>(t + 1));
    for (uint32_t line = 0; line < 4; ++line)
        for (uint32_t c = 0; c < 16; ++c)
            rom.put16(palette + 32 * line + 2 * c, static_cast<uint16_t>(0x100 * line + c));
    rom.put16(map, width).put16(map + 2, height);
    // Cells run row by row, so column x of row y holds first_cell + y * width + x.
    for (uint32_t i = 0; i < uint32_t(width) * height; ++i)
        rom.put16(map + 4 + 2 * i, static_cast<uint16_t>(first_cell + i));
}

void put_tiles(tvxq_test::SyntheticRom &rom, uint32_t at, uint16_t n) {
    rom.put16(at, n);
    for (uint32_t b = 0; b < 32u * n; ++b) rom.put8(at + 2 + b, 0x11);
}

void put_front_end_screen(tvxq_test::SyntheticRom &rom) {
    rom.put_words(0x0237E8, {0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0});
    // The differing counts let the screen test tell the sets apart by their bases: 1, then 1 + 3 =
    // 4, then 4 + 2 = 6.
    put_tiles(rom, 0x17CCA4, 3);
    put_tiles(rom, 0x0A8D10, 2);
    put_tiles(rom, 0x146E88, 4);
    rom.put16(0x0238AC, 8).put_bytes(0x0238AE, {0xFF, 0, 0, 0, 0, 0});
    for (uint32_t block : {0x02388Au, 0x0238D8u, 0x023904u, 0x023938u, 0x023978u})
        put_blank_text(rom, block);
    put_picture(rom, 0x18B0E8, 4, 4, 1, 0x0040);
    put_picture(rom, 0x0C8FCE, 7, 5, 1, 0x0100);
    put_picture(rom, 0x0CD83C, 7, 5, 2, 0x0200);
    put_picture(rom, 0x0CD9D8, 7, 20, 3, 0x0300);
    // Twelve rows in the map, three more than the screen test expects to see drawn.
    put_picture(rom, 0x0D421E, 7, 12, 4, 0x0500);
    // Team 1's colour: index 2 of the word table, $0123 doubled, nibbles swapped.
    rom.put32(0x0024D8 + 4, 0x180000).put16(0x180008, 2).put16(0x022358 + 4, 0x0123);
}

}  // namespace frontend_test
