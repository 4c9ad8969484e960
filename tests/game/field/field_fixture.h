// Shared set-up of the field play tests: a synthetic image with the ROM
// tables live play reads (animations, behaviour handlers, direction vectors,
// speed limits, the pad translation and the pad-step data behind the frame
// loop's call), the routine table of the routines under test, and
// stand-ins at the addresses of the other parts of the game they call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace field_test {

// Where the stand-ins for the behaviour handlers and the two pad routines
// of the frame loop's pad step live in the synthetic image.
constexpr uint32_t kHandlerBase = 0x003000;  // handler n at kHandlerBase + 16 n
constexpr uint32_t kOffenceStandIn = 0x001100;
constexpr uint32_t kDefenceStandIn = 0x001180;
constexpr uint32_t kStateHandlerBase = 0x003400;  // ball-state handler i at + 16 i

// Object records and a few words by name.
constexpr uint32_t object(uint32_t n) { return ram::kFieldObjects + 128 * n; }

using tvxq_test::stand_ins;

// One call seen by a stand-in (the sound requests and the contact tests'
// pair test left out: their numbers are stand_ins().sounds, its calls
// pairs()), with the words of D0, D1, D4 and D6.
constexpr uint32_t kPairTest = 0x020EE6;
struct Seen {
    uint32_t address;
    uint16_t d0, d1, d4, d6;
};
// The calls the stand-ins noted in stand_ins(), in order.
std::vector<Seen> calls();
std::vector<uint32_t> addresses();
size_t count(uint32_t address);

// What the stand-ins answer.
struct Answers {
    // What the direction stand-in at $020D1A answers.
    uint16_t direction_answer = 0;
    // Velocities the behaviour stand-in gives object n (both zero: none).
    int16_t drive_across[22] = {};
    int16_t drive_along[22] = {};
    // What the random stand-in draws next (empty: the game's generator).
    std::vector<uint16_t> draws;
    // The banner time the between-play decision stand-in leaves.
    int16_t decision_banner = -1;
};
Answers &answers();

tvxq_test::SyntheticRom &rom();

using namespace tvxq_test::ram_names;

// An animation in the synthetic animation_table: its flags and, for every
// selector and heading, a frame list of count frames of step length each.
void put_animation(uint16_t number, uint16_t flags, uint8_t count, uint8_t step);

// The scripted play's cast: the quarterback, the runner he hands off to and
// the defender on the other side.
constexpr uint16_t kQuarterback = 0, kRunner = 5, kDefender = 14;
// The field as the play start leaves it for the scripted play.
void put_play_start();
// One game step of the scripted play: D7 = 1 with pad 0's raw byte, then
// the play's frame count.
void play_step(uint8_t pad);

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    tvxq_test::GuestTable table;
    void install() { table.install(); }
    tvxq_test::GuestCallResult call(const tvxq_test::GuestCall &c, uint32_t address,
                                    RecompRoutine unit) {
        return c.run(address, unit);
    }
};

}  // namespace field_test
