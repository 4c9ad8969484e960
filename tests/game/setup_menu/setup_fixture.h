// Shared set-up of the set-up menu tests: a synthetic cartridge holding
// every inline text, list, table and picture the menu reads, a reset
// machine, the menu's routine table with stand-ins at the neighbours it
// calls (each logs what it was given), and readers and writers of work RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/rom_map.h"
#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_setup {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;
using tvxq_test::peek32;
using tvxq_test::peek8;
using tvxq_test::poke16;
using tvxq_test::poke32;
using tvxq_test::poke8;

// The synthetic cartridge's data.
constexpr uint16_t kLimits[8] = {6, 80, 80, 4, 6, 1, 1, 1};  // setup_limit_table
constexpr uint16_t kClockWords[4] = {2, 5, 8, 12};
constexpr uint32_t kTeamData = 0x180000;         // team T's data at + 0x40 T
constexpr uint32_t kPictures = 0x190000;         // picture p's resource at + 0x100 p
constexpr uint32_t kNameText = 0x30;             // the name record inside a team's data
constexpr uint32_t kSeasonFloorText = 0xFFF000;  // what the code behind the notices writes
constexpr uint32_t kFloorAfterLeague = 0x014C34;
constexpr uint32_t kFloorAfterPlayoff = 0x014CA4;
// The team data each team number gets: its number word, picture and field
// index (the tests change some of them).
struct TeamData {
    uint16_t number = 0;
    uint16_t picture = 0;
    uint16_t name_width = 8;  // the picture map's width
};

// A text printed (an inline record or one at A1), with the cursor before.
struct Print {
    uint32_t record;
    uint16_t column, row;
};
// A window drawn by func_01C79C.
struct Window {
    uint32_t map, palette, descriptor;
    uint16_t d0, d1, d2, d3, d4, d5;
    uint16_t column, row;
};
struct Fill {
    uint16_t cells, rows, tile, column, row;
};
struct TileLoad {
    uint32_t descriptor;
    uint16_t tile;
};

// One fixture of the round func_0115B8 locates: team bytes and whether
// its score is in.
struct Fixture {
    uint8_t first, second;
    bool played;
};

// What the set-up menu's own stand-ins saw; the calls, the sounds and the
// fade waits are in tvxq_test::stand_ins().
struct Log {
    std::vector<Print> prints;
    std::vector<Window> windows;
    std::vector<Fill> fills;
    std::vector<TileLoad> loads;
    std::vector<uint16_t> boxes;  // D0 << 8 | D1 of func_01CB30
    int pad_reads = 0;
};
Log &log();
// Forgets what the stand-ins saw: this log and the calls and sounds of
// tvxq_test::stand_ins().
void forget();
// The stand-ins reached, in order.
inline std::vector<uint32_t> calls() { return tvxq_test::stand_ins().addresses(); }

// What the stand-ins answer.
struct Script {
    std::deque<uint16_t> pads;     // D1 of each pad read; then 0 or the end of the run
    bool idle_after_pads = false;  // true: 0 for ever; false: the run ends (Stopped)
    std::deque<uint16_t> random;   // D0 of each draw; then 0
    std::vector<Fixture> round;    // what func_0115B8 locates
};
Script &script();

// Thrown by the pad stand-in when its script runs out: the run ends there.
struct Stopped {};

// The records printed, by address, in order.
std::vector<uint32_t> printed();

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the synthetic cartridge (after changes to teams_) and resets
    // the machine and the log.
    void install();
    // Work RAM as a fresh menu finds it: settings, no season data.
    void plain_menu();
    // The battery RAM's season signature present or absent.
    void season_data(bool present);
    // Runs routine address with A7 at the menu's stack; a Stopped run
    // returns false.
    bool run(uint32_t address, GuestCall call = GuestCall());
    // The A7 the harness's slot lies at when run() starts.
    static constexpr uint32_t kStackTop = 0xFFFE00;
    static constexpr uint32_t kSlot = kStackTop - 4;

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
    TeamData teams_[80];
    uint8_t field_category_[64] = {};
    uint8_t class_byte_[64] = {};
    GuestCallResult last_;
};

}  // namespace game_setup
