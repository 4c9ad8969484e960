// Shared set-up of the season tests: a synthetic cartridge with the
// schedules and the group table, battery RAM on the bus, the routine table
// of the season routines with stand-ins at the neighbours they call, and
// readers of work RAM and battery RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_season {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;
using tvxq_test::stand_ins;

using tvxq_test::peek16;
using tvxq_test::peek8;
using tvxq_test::poke16;
using tvxq_test::poke8;
// Battery byte n of the store (at $200001 + 2n), by its bus address.
uint8_t battery(uint32_t a);
void set_battery(uint32_t a, uint8_t v);
// Result byte of fixture i of round r, first (side 0) or second team.
constexpr uint32_t result_address(int round, int fixture, int side) {
    return ram::kBatteryResults + 56 * round + 4 * fixture + 2 * side;
}

// A window drawn by func_01C79C.
struct Draw {
    uint16_t column, row, width, height, tile_base, palettes;
    uint32_t map, tiles;
    uint16_t cursor_column, cursor_row;
    bool operator==(const Draw &) const = default;
};

// A stand-in's call with the registers it saw.
struct Logged {
    uint32_t address;
    uint32_t d[8], a[8];
};

// What the stand-ins answer and what they saw beyond their calls, which
// are noted in tvxq_test::stand_ins().
struct Neighbours {
    int text_column = -1, text_row = -1;  // where a text leaves the cursor (-1: unchanged)
    std::vector<Draw> draws_made;         // func_01C79C
    std::deque<uint16_t> draws;           // func_01C09C: the next numbers
    uint16_t points_difference = 0;       // func_01B764: D0.w
    std::vector<uint16_t> periods;        // the period word at each interval screen
};
Neighbours &neighbours();
// Every stand-in called, in order.
std::vector<uint32_t> calls();
// The stand-in calls with their registers (the random numbers, the points
// difference, the interval screen and the field-picture choice left out).
std::vector<Logged> logged();
std::vector<uint32_t> texts();       // func_01CCD4: the inline texts printed
std::vector<std::string> printed();  // the text interpreter: the records' texts
std::vector<uint16_t> bounds();      // func_01C09C: the bounds asked for

// A stand-in that logs its call with the registers and returns.
void log_call(uint32_t address);
template <uint32_t A>
void stand_in_at() {
    tvxq_test::library_stand_in::returns(A);
}

class SeasonTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom as the cartridge, resets the machine, battery RAM cleared
    // and on the bus, the routine table installed.
    void install();
    // Fixture word w of round r of schedule s.
    void fixture(int s, int r, int w, uint8_t first, uint8_t second);
    // Every word of schedule s an end word.
    void blank_schedule(int s);

    tvxq_test::SyntheticRom rom;
    tvxq_test::GuestTable table;
};

}  // namespace game_season
