// Shared set-up of the drive page and team page tests: a synthetic
// cartridge with the inline texts, lists and pictures the pages read, a
// reset machine, the pages' routine table with stand-ins at the neighbours
// they call (each logs what it was given), and readers and writers of work
// RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_drives {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;
using tvxq_test::peek32;
using tvxq_test::peek8;
using tvxq_test::poke16;
using tvxq_test::poke32;
using tvxq_test::poke8;
using tvxq_test::library_stand_in::kInlineText;
using tvxq_test::library_stand_in::kTextInterpreter;

// A scratch word the cartridge code behind the strips writes.
constexpr uint32_t kFloorMark = 0xFFF000;

// The synthetic cartridge's data.
constexpr uint32_t kPictures = 0x190000;  // picture p at + 0x100 p
constexpr uint32_t kTeamData = 0x180000;  // team T's data at + 0x40 T
constexpr uint16_t kPictureTiles = 10;
constexpr uint16_t kBandTiles = 30;
constexpr uint16_t kFieldTiles = 50;

// Records the stand-ins recognise in texts: $FF c r puts the cursor at
// column c, row r; $FE goes to column 0 of the next row; other bytes are
// characters that advance the column.
constexpr uint8_t kAt = 0xFF;
constexpr uint8_t kNextRow = 0xFE;

// A record printed, with its text bytes (behind the length word) and the
// cursor before it.
struct Print {
    uint32_t via;  // the stand-in: the inline text, the text interpreter, $01CCFA or $01CCBE
    uint32_t record;
    std::vector<uint8_t> text;
    uint16_t column, row;
    std::string str() const { return std::string(text.begin(), text.end()); }
};
struct Window {
    uint32_t map, palette, descriptor;
    uint16_t d0, d1, d2, d3, d4, d5;
    uint16_t column, row;
};
struct Fill {
    uint16_t cells, rows, tile, column, row;
    uint16_t top;  // D5: the entry above the first row
};
struct TileLoad {
    uint32_t descriptor;
    uint16_t tile;
    uint32_t block;
};
struct ListEntry {
    uint32_t list;
    uint16_t index;
};
struct Number {
    uint32_t routine;  // $01CE5A, $01CE12 or $01CD94
    int16_t value;
    uint16_t positions;
};
struct Stop {
    uint32_t address;
    CpuContext cpu;
};

// What the pages' own stand-ins saw; the calls, the prints, the stops and
// the frame waits are in tvxq_test::stand_ins().
struct Log {
    std::vector<Window> windows;
    std::vector<Fill> fills;
    std::vector<TileLoad> loads;
    std::vector<ListEntry> entries;
    std::vector<Number> numbers;
};
Log &log();
// The records printed, in order.
std::vector<Print> prints();
// The stops reached, in order.
std::vector<Stop> stops();
constexpr uint32_t kFrameWait = 0x01715A;

// One frame's pad: D1 (new presses) and D3 (held bits) as the recorded pad
// read gives them.
struct Pad {
    uint16_t pressed = 0, held = 0;
};
struct Script {
    std::deque<Pad> pads;  // then the run ends (Stopped)
};
Script &script();

// Thrown by the pad stand-in when its script runs out.
struct Stopped {};

class DrivesTest : public ::testing::Test {
public:
    // The drive_log: entry 0 then the plays as (kind, yards) pairs.
    static void drive_log(uint16_t first, const std::vector<std::pair<uint8_t, uint8_t>> &plays);

protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the synthetic cartridge (with extra's changes) and resets the
    // machine, the table and the log.
    void install(const std::function<void(tvxq_test::SyntheticRom &)> &extra = {});
    // A stand-in that notes the registers and returns, in place of the
    // routine at address (one of the pieces the tests stop at).
    void stop_at(uint32_t address);
    // Runs routine address with A7 at kStackTop; a Stopped run returns false.
    bool run(uint32_t address, GuestCall call = GuestCall());
    // The page as the code that transfers to it leaves it: the next free tile
    // on the stack, then a transfer to the summary.
    bool run_drive_page(uint16_t next_tile);

    static constexpr uint32_t kStackTop = 0xFFFE00;
    static constexpr uint32_t kSlot = kStackTop - 4;
    // The transferring code's stand-in.
    static constexpr uint32_t kPageCaller = 0x016540;
    // The part in front of the position mark, written here.
    static constexpr uint32_t kMarkCaller = 0x016FD0;

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
    GuestCallResult last_;
};

// The prints through the stand-in via, in order.
std::vector<Print> prints_via(uint32_t via);

}  // namespace game_drives
