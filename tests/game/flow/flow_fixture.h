// Shared set-up of the game-flow tests: a synthetic image with the ROM data
// the routines read, the routine table of the library and main-flow routines
// under test, and test doubles (native stand-ins) for the routines of other
// parts of the game that these routines call by address.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/machine.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace flow_test {

// Every routine under test, by address: the library's random numbers, pads,
// Z80 mailbox, driver load and sound slots, and the main flow.
tvxq_test::GuestTable routines_under_test();

using tvxq_test::stand_ins;
using tvxq_test::library_stand_in::kInlineText;
using tvxq_test::library_stand_in::kTextInterpreter;

// What the stand-ins saw is in stand_ins(); these read it.
// The records given to the text interpreter, in order.
std::vector<uint32_t> printed();
// The inline blocks the inline-argument calls returned behind.
std::vector<uint32_t> inline_texts();
// The other stand-ins, by address, in call order (the text, sound,
// backdrop and menu-handler stand-ins left out).
std::vector<uint32_t> by_address();
// What the menu item handler answers: Z set (the menu closes) when true.
bool &handler_closes();
// The menu item handler and the pause backdrop, where the list menu tests
// find them.
constexpr uint32_t kBackdrop = 0x001000, kHandler = 0x001100;

// The image (kept between tests of one program; the fixture reinstalls it).
tvxq_test::SyntheticRom &rom();

// Big-endian work-RAM access for checks.
using namespace tvxq_test::ram_names;
inline uint8_t &z80(uint32_t a) { return g_machine.bus.z80_ram[a & 0x1FFF]; }

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The rows of the table with the stand-ins; tests may add or remove rows
    // and reinstall.
    tvxq_test::GuestTable table;
    void install() { table.install(); }
    // Runs the routine at address natively through the harness.
    tvxq_test::GuestCallResult call(const tvxq_test::GuestCall &c, uint32_t address,
                                    RecompRoutine unit) {
        return c.run(address, unit);
    }
};

}  // namespace flow_test
