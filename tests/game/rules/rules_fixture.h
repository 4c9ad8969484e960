// Shared set-up of the rules tests: a synthetic cartridge, a reset machine,
// the game's routine table with stand-ins at the addresses of neighbours
// that have no routine yet (each stand-in only logs its call and returns),
// and readers and writers of work RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace game_rules {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

using tvxq_test::peek16;
using tvxq_test::peek32;
using tvxq_test::peek8;
using tvxq_test::poke16;
using tvxq_test::poke32;
using tvxq_test::poke8;

// The neighbours that have stand-ins, in the order their calls came (noted
// in tvxq_test::stand_ins(); the sound requests are sounds()).
std::vector<uint32_t> stand_in_calls();
// D0 and D1 as each stand-in found them.
std::vector<uint32_t> stand_in_d0();
std::vector<uint32_t> stand_in_d1();
// The sound numbers requested, in order.
const std::vector<uint16_t> &sounds();
// What the stand-ins of the readiness test and of the controller test
// answer (Z set: ready; Z clear: a controller plays the side in possession).
void set_ready(bool ready);
void set_controller_plays(bool plays);

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Installs rom_ as the cartridge and resets the machine and the log.
    void install_rom();

    tvxq_test::SyntheticRom rom_;
    tvxq_test::GuestTable table_;
};

// The inline records of the score banner, a team 0 named "T0", a category
// handler table of bare returns and (unless the image has one) a crowd
// reaction table that starts no scene; every installed image has them.
void put_score_texts(tvxq_test::SyntheticRom &rom);

// Points of a team_record spread over its five period bytes.
void set_points(uint32_t team, uint8_t p0, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0,
                uint8_t p4 = 0);

}  // namespace game_rules
