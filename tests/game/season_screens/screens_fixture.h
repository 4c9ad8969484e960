// Shared set-up of the season screen tests: a synthetic image with teams,
// schedules and text records, a routine table with the season screens and
// stand-ins for their neighbours, and a text grid that the printing
// stand-ins fill, so a test reads what the screen shows where.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/rom_map.h"
#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"

namespace screens_test {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

uint8_t ram8(uint32_t a);
uint16_t ram16(uint32_t a);
void put8(uint32_t a, uint8_t v);  // work RAM or battery RAM
void put16(uint32_t a, uint16_t v);

// Team n of the image: data at kTeamData + 64 n, its name "T<n>" (or what
// a test sets), suffix word +6, identity word +8.
constexpr uint32_t kTeamData = 0x180000;

// The stand-ins note their calls in stand_ins(): the registers, the text
// cursor then and, for a printed record, the record and the text it put on
// the screen.
using tvxq_test::stand_ins;
using Seen = tvxq_test::StandInCall;

// What the stand-ins answer, and the random calls' bounds.
struct Neighbours {
    std::deque<uint16_t> draws;         // random numbers to give, else a fixed sequence
    std::vector<uint16_t> bounds;       // the n of every random call
    std::deque<uint8_t> pads;           // newly pressed bits per pad reading
    uint16_t points_first = 0;          // func_010FF2
    uint16_t points_second = 0;         // func_011002
    std::function<void()> on_advance;   // func_0110DE, after the round + 1
    std::function<void()> on_complete;  // func_01373C
};
extern Neighbours g_seen;

// The text grid, 64 columns by 32 rows: what the printers put where.
std::string screen_text(int column, int row, int length);
// The row as printed, trailing blanks dropped.
std::string screen_row(int row);

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void install();

    // A text record of the image at address (even length).
    void text_record(uint32_t at, const std::string &text);
    // A record of the given length (its word included): a cursor command
    // (byte $80, column, row) when column >= 0, the text, then zero bytes.
    void record(uint32_t at, uint16_t length, const std::string &text, int column = -1,
                int row = -1);
    // Team n's name, suffix and identity.
    void team(int n, const std::string &name, uint16_t suffix = 0, uint16_t identity = 0);
    // Fixture f of league round r of schedule set s.
    void schedule(int set, int round, int fixture, uint8_t first, uint8_t second);
    void end_round(int set, int round, int fixtures);  // a negative word after them
    // A league result in battery RAM.
    void league_result(int round, int fixture, uint8_t first, uint8_t second);
    void signature(uint32_t value);
    // Runs routine at address as the continuation of a subroutine that has
    // saved D0-D7/A0-A6 on entry (a stand-in entry pushes them first).
    GuestCallResult run_saved(const GuestCall &call, uint32_t address, RecompRoutine routine);

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

}  // namespace screens_test
