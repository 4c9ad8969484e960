#include "tests/game/menu_pages/drives_fixture.h"
#include "game/ram_map.h"

#include <algorithm>
#include <cstring>

#include "game/rom_map.h"
#include "game/routines.h"
#include "game/sequences.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/recomp_ops.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_drives {
namespace {

Log s_log;
Script s_script;
// Carries the tile number from run_drive_page to page_caller, which takes no arguments; install
// does not reset it.
uint16_t s_next_tile;

// Inline records and blocks: address and length (a record's length word
// counts itself).
struct Record {
    uint32_t address;
    uint16_t length;
};
// install fills these with 'x' behind the length word, so a record of length 10 prints eight
// characters and moves the cursor eight columns.
constexpr Record kRecords[] = {
    {0x01658E, 10}, {0x0165DA, 20}, {0x01666C, 24}, {0x016698, 6}, {0x016804, 8},
    {0x016864, 10}, {0x0168F6, 8},  {0x0169DA, 8},  {0x016FDA, 6},
};
// Before the first log row: the cursor to column 0, row 15 (each row's kind
// text goes to the next row first).
constexpr uint32_t kFirstRowRecord = 0x016834;

using tvxq_test::stand_ins;
using namespace tvxq_test::library_stand_in;

// The texts' own stand-ins and the stops, where their calls are noted.
constexpr uint32_t kPrinters[] = {kInlineText, kTextInterpreter, 0x01CCFA, 0x01CCBE};
// stop_at pairs these by index with the functions made from this same array, and stops() finds its
// calls by these addresses. A new stopping point has to be added here first.
constexpr uint32_t kStops[] = {0x016598, 0x0165EE, 0x016684, 0x01669E, 0x01680C};

void note(uint32_t address) { stand_ins().note(address); }
// Writes the low word and keeps the high one, as a 68000 word operation on a data register does.
void set_d_word(int n, uint16_t v) { g_cpu.D[n] = (g_cpu.D[n] & 0xFFFF0000u) | v; }

// What a printed record does to the cursor.
void print(uint32_t, uint32_t a) {
    const uint16_t length = m68k_read16(a);
    for (uint32_t i = 2; i < length; ++i) {
        const uint8_t c = m68k_read8(a + i);
        // The position command needs both its operand bytes inside the record; cut short, it
        // counts as one character. The first-row record, command, 0, 15 and three 'x', leaves the
        // cursor at column 3, row 15.
        if (c == kAt && i + 2 < length) {
            m68k_write16(ram::kCursorColumn, m68k_read8(a + i + 1));
            m68k_write16(ram::kCursorRow, m68k_read8(a + i + 2));
            // Steps over column and row, which would otherwise be taken as characters or commands.
            i += 2;
        } else if (c == kNextRow) {
            m68k_write16(ram::kCursorColumn, 0);
            m68k_write16(ram::kCursorRow, static_cast<uint16_t>(m68k_read16(ram::kCursorRow) + 1));
        } else if (c != 0) {
            m68k_write16(ram::kCursorColumn,
                         static_cast<uint16_t>(m68k_read16(ram::kCursorColumn) + 1));
        }
    }
}

void simple_print() {
    stand_ins().note_text(0x01CCFA, g_cpu.A[1]);
    // Leaves A1 behind the record, so that a caller can print the one that follows without loading
    // its address.
    g_cpu.A[1] += m68k_read16(g_cpu.A[1]);
    recomp_rts();
}
void list_entry() {
    const uint16_t index = static_cast<uint16_t>(g_cpu.D[0]);
    s_log.entries.push_back({g_cpu.A[1], index});
    uint32_t a = g_cpu.A[1];
    // Entries have no fixed size, so the walk adds up length words: with the six-byte summary
    // texts, index 2 lands at +12. A1 itself stays at the start of the list.
    for (uint16_t i = 0; i < index; ++i) a += m68k_read16(a);
    stand_ins().note_text(0x01CCBE, a);
    recomp_rts();
}
void put_record(uint32_t at, const std::string &text) {
    // The length word counts itself: the text "12" gives length 4.
    m68k_write16(at, static_cast<uint16_t>(text.size() + 2));
    for (size_t i = 0; i < text.size(); ++i)
        m68k_write8(at + 2 + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
}
// D0 in D1 positions into the record at $FFE2CC.
void decimal() {
    note(0x01CE5A);
    const int16_t v = static_cast<int16_t>(g_cpu.D[0]);
    s_log.numbers.push_back({0x01CE5A, v, static_cast<uint16_t>(g_cpu.D[1])});
    // The padding goes in front and nothing is cut: 7 in three positions becomes two spaces and
    // "7", while 1234 in three positions keeps its four digits.
    std::string text = std::to_string(v);
    while (text.size() < (g_cpu.D[1] & 0xFFFF)) text.insert(text.begin(), ' ');
    put_record(ram::kNumberTextBuffer, text);
    g_cpu.A[1] = ram::kNumberTextBuffer;
    recomp_rts();
}
// D0 with only the digits needed, the record ending at $FFE2D4.
void digits() {
    note(0x01CE12);
    const int16_t v = static_cast<int16_t>(g_cpu.D[0]);
    s_log.numbers.push_back({0x01CE12, v, 0});
    const std::string text = std::to_string(v);
    // The end is fixed and the start moves with the text: "12" needs four bytes, so its record
    // starts at $FFE2D0. The caller has to take the start from A1.
    const uint32_t at = ram::kNumberTextEnd - static_cast<uint32_t>(text.size() + 2);
    put_record(at, text);
    g_cpu.A[1] = at;
    g_cpu.D[0] = 0xDEAD0000u;  // the bar must take its gain again
    recomp_rts();
}
// D0 as minutes and seconds, the record ending at $FFE342.
void clock() {
    note(0x01CD94);
    const uint16_t v = static_cast<uint16_t>(g_cpu.D[0]);
    s_log.numbers.push_back({0x01CD94, static_cast<int16_t>(v), 0});
    std::string text = std::to_string(v / 60) + ":";
    text += char('0' + v % 60 / 10);
    // 60 is a multiple of 10, so v % 10 is also the last digit of the seconds: 193 gives "3:13".
    text += char('0' + v % 10);
    const uint32_t at = ram::kClockTextEnd - static_cast<uint32_t>(text.size() + 2);
    put_record(at, text);
    g_cpu.A[1] = at;
    recomp_rts();
}
void window() {
    note(0x01C79C);
    // Logged before D4 moves on, so the entry holds the first tile this picture was given.
    s_log.windows.push_back({g_cpu.A[1], g_cpu.A[0], g_cpu.A[2], uint16_t(g_cpu.D[0]),
                             uint16_t(g_cpu.D[1]), uint16_t(g_cpu.D[2]), uint16_t(g_cpu.D[3]),
                             uint16_t(g_cpu.D[4]), uint16_t(g_cpu.D[5]),
                             m68k_read16(ram::kCursorColumn), m68k_read16(ram::kCursorRow)});
    // Advances the next free tile by the count in the descriptor's first word, so that the
    // following picture gets tiles of its own: 0x0200 with 10 tiles becomes 0x020A.
    set_d_word(4, static_cast<uint16_t>(g_cpu.D[4] + m68k_read16(g_cpu.A[2])));
    recomp_rts();
}
void block_load() {
    note(0x01C820);
    // The block lies in the code right behind the call, so the return address on the stack is also
    // the block's address.
    const uint32_t block = m68k_read32(g_cpu.A[7]);
    s_log.loads.push_back({g_cpu.A[2], uint16_t(g_cpu.D[4]), block});
    set_d_word(4, static_cast<uint16_t>(g_cpu.D[4] + m68k_read16(g_cpu.A[2])));
    // Moves the return address past the eight bytes of inline data; without this the return would
    // land in the data.
    m68k_write32(g_cpu.A[7], block + 8);
    recomp_rts();
}
void fill() {
    note(0x01CAF2);
    const uint16_t row = m68k_read16(ram::kCursorRow);
    s_log.fills.push_back({uint16_t(g_cpu.D[0]), uint16_t(g_cpu.D[1]), uint16_t(g_cpu.D[2]),
                           m68k_read16(ram::kCursorColumn), row, uint16_t(g_cpu.D[5])});
    recomp_rts();
}
void recorded_pad() {
    // Noted before the script is checked, so a run that ends in Stopped shows one pad read more
    // than the script had pads.
    note(0x017148);
    // The page would otherwise go on asking for pads; the exception unwinds through the running
    // routines to DrivesTest::run.
    if (s_script.pads.empty()) throw Stopped{};
    const Pad p = s_script.pads.front();
    s_script.pads.pop_front();
    g_cpu.D[1] = p.pressed;
    g_cpu.D[2] = p.pressed;
    g_cpu.D[3] = p.held;
    recomp_rts();
}
// The shared exit of the menu pages: Z clear.
void leave_page() {
    note(0x017142);
    g_cpu.SR = static_cast<uint16_t>(g_cpu.SR & ~kSrZ);
    recomp_rts();
}
// The code that transfers to the drive page with the next free tile on the
// stack.
void page_caller() {
    using namespace ops;
    move<W>(Imm(s_next_tile), PreDec(7));
    // A jump pushes no return address, so the page finds the tile word on top of the stack, with
    // the address to return to above it.
    jmp_l(to(0x01654E, nullptr));
}
// The part in front of the position mark: D0, D1 and A1 pushed, then an
// inline text behind which the mark goes on.
void mark_caller() {
    using namespace ops;
    movem_to<L>(kD0 | kD1 | kA1, PreDec(7));
    // The record at 0x016FDA is six bytes long, so execution goes on at 0x016FE0 with the three
    // saved registers still on the stack.
    seq::inline_text(0x016FD4, 0x016FDA);
}

}  // namespace

Log &log() { return s_log; }
// install replaces the script with an empty one, so pads have to be added after it.
Script &script() { return s_script; }

std::vector<Print> prints() {
    std::vector<Print> out;
    for (const tvxq_test::StandInCall &c : stand_ins().calls)
        if (std::find(std::begin(kPrinters), std::end(kPrinters), c.address) != std::end(kPrinters))
            out.push_back({c.address, c.record, std::vector<uint8_t>(c.text.begin(), c.text.end()),
                           c.column, c.row});
    return out;
}

std::vector<Print> prints_via(uint32_t via) {
    std::vector<Print> out;
    for (const Print &p : prints())
        if (p.via == via) out.push_back(p);
    return out;
}

std::vector<Stop> stops() {
    std::vector<Stop> out;
    for (const tvxq_test::StandInCall &c : stand_ins().calls)
        if (std::find(std::begin(kStops), std::end(kStops), c.address) != std::end(kStops))
            out.push_back({c.address, c.cpu});
    return out;
}

void DrivesTest::SetUp() { install(); }

void DrivesTest::TearDown() { tvxq_test::guest_reset(); }

// Can be called again within a test: cartridge, table, log, script and the pokes at the end are
// all redone, which also drops earlier stops and pads.
void DrivesTest::install(const std::function<void(tvxq_test::SyntheticRom &)> &extra) {
    rom_ = tvxq_test::SyntheticRom();
    for (const Record &r : kRecords) {
        rom_.put16(r.address, r.length);
        for (uint32_t i = 2; i < r.length; ++i) rom_.put8(r.address + i, 'x');
    }
    rom_.put_bytes(kFirstRowRecord, {0x00, 0x08, kAt, 0, 15, 'x', 'x', 'x'});
    // Each list holds its entries back to back, as list_entry walks them, and each text carries
    // its index, so a printed 'R2' tells which entry was chosen.
    for (uint8_t k = 0; k < 4; ++k) {
        rom_.put_bytes(rom::kSummaryTexts + 6 * k,
                       {0x00, 0x06, kNextRow, 'R', uint8_t('0' + k), ' '});
        rom_.put_bytes(rom::kScrollMarks + 4 * k, {0x00, 0x04, 'M', uint8_t('0' + k)});
        rom_.put_bytes(rom::kPositionMarks + 4 * k, {0x00, 0x04, 'P', uint8_t('0' + k)});
    }
    for (uint8_t k = 0; k < 3; ++k)
        rom_.put_bytes(rom::kPlayKindTexts + 6 * k,
                       {0x00, 0x06, kNextRow, 'K', uint8_t('0' + k), ' '});
    // Teams: team T's data at kTeamData + $40 T, its picture T; picture p
    // has its palette at +$40, its map at +$80 (8 + p cells wide, 8 high).
    for (uint32_t t = 0; t < 48; ++t) {
        // Team 3 has its data at 0x1800C0 and its picture at 0x190300, with a map 11 cells wide.
        // Address and width differ from team to team, so a mix-up shows in the logged windows.
        const uint32_t data = kTeamData + 0x40 * t;
        rom_.put32(0x0024D8 + 4 * t, data);
        rom_.put16(data + 8, static_cast<uint16_t>(t));
        const uint32_t r = kPictures + 0x100 * t;
        rom_.put32(0x157932 + 4 * t, r);
        // The first two longs are offsets from the start of the picture, not addresses; the word
        // at +8 is the tile count.
        rom_.put32(r, 0x40).put32(r + 4, 0x80).put16(r + 8, kPictureTiles);
        rom_.put16(r + 0x80, static_cast<uint16_t>(8 + t)).put16(r + 0x82, 8);
    }
    rom_.put32(rom::kHeaderBand, 0x40)
        .put32(rom::kHeaderBand + 4, 0x80)
        .put16(rom::kHeaderBand + 8, kBandTiles);
    rom_.put16(rom::kHeaderBand + 0x80, 40).put16(rom::kHeaderBand + 0x82, 28);
    rom_.put32(rom::kFieldResource, 0x40)
        .put32(rom::kFieldResource + 4, 0x80)
        .put16(rom::kFieldResource + 8, kFieldTiles);
    rom_.put16(rom::kFieldResource + 0x80, 40).put16(rom::kFieldResource + 0x82, 18);
    // The code behind the two tile blocks: MOVE.W #n,$FFF000; RTS.
    rom_.put_words(0x016A54, {0x33FC, 0x5454, 0x00FF, 0xF000, 0x4E75});
    // The two stretches write different values, so kFloorMark tells which one ran.
    rom_.put_words(0x016ACE, {0x33FC, 0xACAC, 0x00FF, 0xF000, 0x4E75});
    // Runs after the defaults and before the cartridge goes in, so a test can overwrite any of the
    // data above.
    if (extra) extra(rom_);

    rom_.install();
    tvxq_test::guest_reset();
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    table_.add(kInlineText, inline_text).add(kTextInterpreter, text_interpreter);
    table_.add(0x01CCFA, simple_print);
    table_.add(0x01CCBE, list_entry).add(0x01CE5A, decimal).add(0x01CE12, digits);
    table_.add(0x01CD94, clock).add(0x01C79C, window).add(0x01C820, block_load);
    table_.add(0x01CAF2, fill).add(kFrameWait, noted<kFrameWait>).add(0x017148, recorded_pad);
    table_.add(0x01C1C4, noted<0x01C1C4>).add(0x017142, leave_page);
    table_.add(0x01B672, noted<0x01B672>);
    table_.add(kPageCaller, page_caller).add(kMarkCaller, mark_caller);
    table_.install();
    s_log = Log();
    stand_ins().clear();
    stand_ins().printer = print;
    s_script = Script();
    // The sides get different teams, so that swapped sides show: their pictures are 11 and 15
    // cells wide.
    poke16(ram::kTeamNumberSide1, 3);
    poke16(ram::kTeamNumberSide2, 7);
    poke16(ram::kFrameTileBase, 0x0500);
    poke16(ram::kDriveLogCount, 0);
}

// Call this after install, which builds the table anew. An address missing from kStops fails the
// test.
void DrivesTest::stop_at(uint32_t address) {
    const auto stops = noted_at<kStops>();
    for (size_t i = 0; i < stops.size(); ++i)
        if (kStops[i] == address) return table_.add(address, stops[i]).install();
    FAIL() << "no stop stand-in for " << std::hex << address;
}

void DrivesTest::drive_log(uint16_t first, const std::vector<std::pair<uint8_t, uint8_t>> &plays) {
    poke16(ram::kDriveLog, first);
    // Kind goes in the high byte and yards in the low: {1, 21} is stored as 0x0115. Plays start
    // one word in, behind entry 0, which the count leaves out.
    for (size_t i = 0; i < plays.size(); ++i)
        poke16(ram::kDriveLog + 2 * static_cast<uint32_t>(i + 1),
               static_cast<uint16_t>(plays[i].first << 8 | plays[i].second));
    poke16(ram::kDriveLogCount, static_cast<uint16_t>(plays.size()));
}

bool DrivesTest::run(uint32_t address, GuestCall call) {
    call.a(7, kStackTop);
    try {
        // Assigned when the routine returns. After a Stopped run last_ still holds the result of
        // an earlier one, so such a test has to read the logs instead.
        last_ = call.run(address);
    } catch (const Stopped &) {
        return false;
    }
    return true;
}

bool DrivesTest::run_drive_page(uint16_t next_tile) {
    s_next_tile = next_tile;
    return run(kPageCaller);
}

}  // namespace game_drives
