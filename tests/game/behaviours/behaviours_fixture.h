// Shared set-up of the behaviour tests: a synthetic image holding the ROM
// tables a case needs, the routine table of the behaviour routines built
// into the program, and stand-ins at the addresses of the field-play
// routines they call (each logs its call; where the field-play code's
// effect on the record is part of what a handler relies on, the stand-in
// does that much).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/rom_map.h"
#include "game/routines.h"
#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace behaviours_test {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

// The image's run vectors: {across, along} per direction code.
constexpr int16_t kRunVector[8][2] = {{16, 0},  {16, 16},   {0, 16},  {-16, 16},
                                      {-16, 0}, {-16, -16}, {0, -16}, {16, -16}};
// The image's direction codes: entry i is $30 + i, entry 12 is 0.
inline uint8_t code_of_entry(int i) { return i == 12 ? 0 : static_cast<uint8_t>(0x30 + i); }

inline uint32_t record(int i) { return ram::kFieldObjects + 128u * static_cast<uint32_t>(i); }

using namespace tvxq_test::ram_names;

using tvxq_test::stand_ins;

// One call of a stand-in: its address and the registers it found (for the
// sound request, d0 is the pushed number).
struct Seen {
    uint32_t address;
    uint32_t d0, d1, d2, d3;
    uint32_t a3;
};
// The calls noted in stand_ins(), in order.
std::vector<Seen> seen();
// Addresses of the stand-in calls, in order.
std::vector<uint32_t> seen_addresses();
// What the stand-in of the controller test answers (Z clear when true).
void set_controller_plays(bool plays);

// A model of the generator at $01C09C, written apart from the routine: the
// draw below n that the next call gives from seed, and the seed after it.
uint16_t draw_below(uint32_t *seed, uint16_t n);
// A seed whose next draw below n is want.
uint32_t seed_giving(uint16_t n, uint16_t want);

class BehaviourTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Reinstalls rom_ (after a test changes it) and resets the machine.
    void install();
    // Runs a handler or routine at address for record i under the frame
    // loop's entry: A3, D0.w = +64, D6.w = i, D7.w = frames.
    GuestCallResult visit(uint32_t address, int i, uint16_t frames = 1, GuestCall call = {});

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

}  // namespace behaviours_test
