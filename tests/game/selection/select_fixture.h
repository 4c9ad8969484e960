// Shared set-up of the selection tests: a synthetic cartridge, a reset
// machine, the routine table of the selection routines with stand-ins at
// the neighbours they call, and readers and writers of work RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_select {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;
using tvxq_test::peek32;
using tvxq_test::peek8;

// What the stand-ins answer.
struct Neighbours {
    uint16_t other_busy = 0;     // func_01A2B6: D2.w
    bool own_busy = false;       // func_01A2E4: Z clear
    bool pad_on_first = false;   // func_01D04E: Z clear
    bool pad_on_second = false;  // func_01D080: Z clear
    uint16_t points_own = 0;     // func_01B784: D0.w
    uint16_t points_other = 0;   // func_01B7B0: D0.w
    int special_on_call = -1;    // func_01B674: sets bit 1 of $FFDC60 on this call (0, 1)
};
// A call of the behaviour list fill func_01B674.
struct ListCall {
    uint32_t a0, a3;
    uint16_t d4;
    uint8_t d5;
    bool operator==(const ListCall &) const = default;
};
std::vector<ListCall> list_calls();
// Sound numbers requested, statistic calls (D0 << 16 | D1).
const std::vector<uint16_t> &sounds();
std::vector<uint32_t> statistics();
// Objects sent off by func_01B8B4.
std::vector<uint32_t> sent_off();
Neighbours &neighbours();
// The neighbours called, in order (noted in tvxq_test::stand_ins()).
std::vector<uint32_t> stand_in_calls();

class SelectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom_ as the cartridge and resets the machine and the log.
    void install_rom();
    // Adds a routine of the test's own to the table (after install_rom).
    void add_routine(uint32_t address, void (*routine)(void));

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

}  // namespace game_select
