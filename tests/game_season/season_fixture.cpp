#include "tests/game_season/season_fixture.h"

#include <cstring>

#include "runtime/dispatch_state.h"
#include "runtime/guest_access.h"
#include "runtime/machine.h"
#include "runtime/recomp_contract.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_season {
namespace {

Neighbours s_neighbours;

uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }
// Keeps the upper half of D0, as a 68000 word move does.
void set_d0_word(uint16_t v) { g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | v; }

// Random numbers: the next queued draw below the bound (0 when none is
// queued); every other register kept.
void random_number() {
    s_neighbours.calls.push_back(0x01C09C);
    // The bound is only logged: a queued draw is returned as it is, so the test must queue values
    // below the bound.
    s_neighbours.bounds.push_back(lo(g_cpu.D[0]));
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
    s_neighbours.calls.push_back(0x01B764);
    set_d0_word(s_neighbours.points_difference);
    recomp_rts();
}
void interval_screen() {
    s_neighbours.calls.push_back(0x019752);
    // Read at the time of the call, because the game may change the word afterwards.
    s_neighbours.periods.push_back(m68k_read16(0xFFE6D2));
    recomp_rts();
}
void draw_window() {
    s_neighbours.calls.push_back(0x01C79C);
    // Addresses are cut to the 24 bits of the 68000 bus, so $FFFFB068 and $00FFB068 log the same.
    s_neighbours.draws_made.push_back({lo(g_cpu.D[0]), lo(g_cpu.D[1]), lo(g_cpu.D[2]),
                                       lo(g_cpu.D[3]), lo(g_cpu.D[4]), lo(g_cpu.D[5]),
                                       g_cpu.A[1] & 0xFFFFFF, g_cpu.A[2] & 0xFFFFFF,
                                       m68k_read16(0xFFB068), m68k_read16(0xFFB06A)});
    // A caller that relies on D6 across the call then goes wrong visibly.
    g_cpu.D[6] = 0x0BAD0000;  // not kept by the drawing
    recomp_rts();
}
// A neighbour that only logs its call.
template <uint32_t A>
void stand_in() {
    s_neighbours.calls.push_back(A);
    recomp_rts();
}

}  // namespace

Neighbours &neighbours() { return s_neighbours; }

uint8_t peek8(uint32_t a) { return g_ram[a & 0xFFFF]; }
uint16_t peek16(uint32_t a) {
    // High byte first; each byte's address wraps on its own, so a read at $FFFF takes its low byte
    // from $0000.
    return static_cast<uint16_t>(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]);
}
void poke8(uint32_t a, uint8_t v) { g_ram[a & 0xFFFF] = v; }
void poke16(uint32_t a, uint16_t v) {
    g_ram[a & 0xFFFF] = static_cast<uint8_t>(v >> 8);
    g_ram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(v);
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
    // 504 bytes per schedule, 28 per row, two per pair: s 1, r 2, w 3 gives offsets 566 and 567.
    rom.put8(kSchedules + 504 * s + 28 * r + 2 * w, first);
    rom.put8(kSchedules + 504 * s + 28 * r + 2 * w + 1, second);
}

void SeasonTest::blank_schedule(int s) {
    // 252 words fill the 504 bytes, 18 rows of 14 pairs, with $80 in both bytes of each pair.
    for (int w = 0; w < 252; ++w) rom.put16(kSchedules + 504 * s + 2 * w, 0x8080);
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
    table.add(0x0216B6, stand_in<0x0216B6>).add(0x01373C, stand_in<0x01373C>);
    table.add(0x0239CA, stand_in<0x0239CA>).add(0x019FB6, stand_in<0x019FB6>);
    table.add(0x00EB92, stand_in<0x00EB92>);
    table.install();
    // Draws queued or a points difference set before this call are lost.
    s_neighbours = Neighbours();
}

}  // namespace game_season
