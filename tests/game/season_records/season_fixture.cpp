#include "tests/game/season_records/season_fixture.h"
#include "game/ram_map.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "game/rom_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_season {
namespace {

using namespace tvxq_test::library_stand_in;

Neighbours s_neighbours;
// The calls logged() leaves out.
constexpr uint32_t kUnlogged[] = {0x01C09C, 0x01B764, 0x019752, 0x014126};

uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }
void set_d0_word(uint16_t v) { g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | v; }

// Random numbers: the next queued draw below the bound (0 when none is
// queued); every other register kept.
void random_number() {
    stand_ins().note(0x01C09C);
    uint16_t v = 0;
    if (!s_neighbours.draws.empty()) {
        v = s_neighbours.draws.front();
        s_neighbours.draws.pop_front();
    }
    set_d0_word(v);
    recomp_rts();
}
// The sum of the five point bytes of the team_record at A0.
void record_points() {
    uint16_t sum = 0;
    for (int i = 0; i < 5; ++i) sum = static_cast<uint16_t>(sum + m68k_read8(g_cpu.A[0] + i));
    set_d0_word(sum);
    recomp_rts();
}
void points_difference() {
    stand_ins().note(0x01B764);
    set_d0_word(s_neighbours.points_difference);
    recomp_rts();
}
void interval_screen() {
    stand_ins().note(0x019752);
    s_neighbours.periods.push_back(m68k_read16(ram::kPeriod));
    recomp_rts();
}
void draw_window() {
    log_call(0x01C79C);
    s_neighbours.draws_made.push_back(
        {lo(g_cpu.D[0]), lo(g_cpu.D[1]), lo(g_cpu.D[2]), lo(g_cpu.D[3]), lo(g_cpu.D[4]),
         lo(g_cpu.D[5]), g_cpu.A[1] & 0xFFFFFF, g_cpu.A[2] & 0xFFFFFF,
         m68k_read16(ram::kCursorColumn), m68k_read16(ram::kCursorRow)});
    g_cpu.D[7] = 0x0BAD0000;  // not kept by the drawing
    // The tiles of the descriptor at A2 go to tile D4.
    g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | lo(g_cpu.D[4] + (m68k_read16(g_cpu.A[2]) & 0x7FFF));
    recomp_rts();
}
// The inline text: its commands put the cursor at the test's place.
void print(uint32_t via, uint32_t) {
    if (via != kInlineText) return;
    if (s_neighbours.text_column >= 0)
        m68k_write16(ram::kCursorColumn, lo(s_neighbours.text_column));
    if (s_neighbours.text_row >= 0) m68k_write16(ram::kCursorRow, lo(s_neighbours.text_row));
}
// The two-digit upload: the destination moves on by the two digits.
void digit_upload() {
    log_call(0x021958);
    g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | lo(g_cpu.D[1] + 128);
    recomp_rts();
}

void add_d4(uint16_t n) { g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | lo(g_cpu.D[4] + n); }

// The tile loads: the count word of the descriptor at A2 moves D4 on; the
// remapped one returns behind its 8-byte block.
void tile_load() {
    log_call(0x01C82C);
    add_d4(m68k_read16(g_cpu.A[2]) & 0x7FFF);
    recomp_rts();
}
void remapped_load() {
    log_call(0x01C820);
    add_d4(m68k_read16(g_cpu.A[2]) & 0x7FFF);
    m68k_write32(g_cpu.A[7], m68k_read32(g_cpu.A[7]) + 8);
    recomp_rts();
}
// The number formatters: D0.w in D1 positions (0: as many as it needs),
// zero-ended and padded to an even length; A1 = the record.
void format(uint32_t address, bool fixed) {
    log_call(address);
    std::string text = std::to_string(static_cast<int16_t>(g_cpu.D[0]));
    while (fixed && text.size() < (g_cpu.D[1] & 0xFFFF)) text = " " + text;
    text.push_back('\0');
    if (text.size() % 2) text.push_back('\0');
    m68k_write16(ram::kNumberTextBuffer, lo(text.size() + 2));
    for (size_t i = 0; i < text.size(); ++i)
        m68k_write8(ram::kNumberText + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
    g_cpu.A[1] = ram::kNumberTextBuffer;
    recomp_rts();
}
void format_fixed() { format(0x01CE5A, true); }
void format_free() { format(0x01CE12, false); }

}  // namespace

Neighbours &neighbours() { return s_neighbours; }

void log_call(uint32_t address) { stand_ins().note(address); }

std::vector<uint32_t> calls() { return stand_ins().addresses(); }

std::vector<Logged> logged() {
    std::vector<Logged> out;
    for (const tvxq_test::StandInCall &c : stand_ins().calls) {
        if (std::find(std::begin(kUnlogged), std::end(kUnlogged), c.address) != std::end(kUnlogged))
            continue;
        Logged l{c.address, {}, {}};
        for (int i = 0; i < 8; ++i) {
            l.d[i] = c.cpu.D[i];
            l.a[i] = c.cpu.A[i];
        }
        out.push_back(l);
    }
    return out;
}

std::vector<uint32_t> texts() { return stand_ins().records(kInlineText); }
std::vector<std::string> printed() { return stand_ins().texts(kTextInterpreter); }

std::vector<uint16_t> bounds() {
    std::vector<uint16_t> out;
    for (const tvxq_test::StandInCall &c : stand_ins().at(0x01C09C)) out.push_back(lo(c.cpu.D[0]));
    return out;
}

uint8_t battery(uint32_t a) { return g_machine.bus.sram[(a - 0x200000) & 0x3FFF]; }
void set_battery(uint32_t a, uint8_t v) { g_machine.bus.sram[(a - 0x200000) & 0x3FFF] = v; }

void SeasonTest::SetUp() {
    rom = tvxq_test::SyntheticRom();
    for (int s = 0; s < 10; ++s) blank_schedule(s);
    install();
}

void SeasonTest::TearDown() { tvxq_test::guest_reset(); }

void SeasonTest::fixture(int s, int r, int w, uint8_t first, uint8_t second) {
    rom.put8(rom::kScheduleSets + 504 * s + 28 * r + 2 * w, first);
    rom.put8(rom::kScheduleSets + 504 * s + 28 * r + 2 * w + 1, second);
}

void SeasonTest::blank_schedule(int s) {
    for (int w = 0; w < 252; ++w) rom.put16(rom::kScheduleSets + 504 * s + 2 * w, 0x8080);
}

void SeasonTest::install() {
    rom.install();
    tvxq_test::guest_reset();
    GbusState &bus = g_machine.bus;
    std::memset(bus.sram, 0, sizeof bus.sram);
    bus.sram_present = 1;
    bus.sram_enabled = 1;
    bus.sram_start = 0x200000;
    bus.sram_end = 0x203FFF;
    bus.sram_size = 0x4000;
    table = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    table.add(0x01C09C, random_number).add(0x01B796, record_points);
    table.add(0x01B764, points_difference).add(0x019752, interval_screen);
    table.add(0x01C79C, draw_window);
    table.add(0x0216B6, stand_in_at<0x0216B6>).add(0x01373C, stand_in_at<0x01373C>);
    table.add(0x0239CA, stand_in_at<0x0239CA>).add(0x019FB6, stand_in_at<0x019FB6>);
    table.add(0x00EB92, stand_in_at<0x00EB92>);
    table.add(0x02193E, stand_in_at<0x02193E>).add(0x022F4A, stand_in_at<0x022F4A>);
    table.add(0x021958, digit_upload).add(0x00F79C, stand_in_at<0x00F79C>);
    table.add(0x01B672, stand_in_at<0x01B672>).add(kInlineText, inline_text);
    table.add(0x0231B8, stand_in_at<0x0231B8>);
    table.add(0x01C82C, tile_load).add(0x01C820, remapped_load);
    table.add(0x01CE5A, format_fixed)
        .add(0x01CE12, format_free)
        .add(kTextInterpreter, text_interpreter);
    table.install();
    s_neighbours = Neighbours();
    stand_ins().clear();
    stand_ins().printer = print;
}

}  // namespace game_season
