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

namespace game_rules {

using tvxq_test::GuestCall;
using tvxq_test::GuestCallResult;

inline uint8_t peek8(uint32_t a) { return g_ram[a & 0xFFFF]; }
inline uint16_t peek16(uint32_t a) {
    return static_cast<uint16_t>(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]);
}
inline uint32_t peek32(uint32_t a) { return uint32_t(peek16(a)) << 16 | peek16(a + 2); }
inline void poke8(uint32_t a, uint8_t v) { g_ram[a & 0xFFFF] = v; }
inline void poke16(uint32_t a, uint16_t w) {
    g_ram[a & 0xFFFF] = static_cast<uint8_t>(w >> 8);
    g_ram[(a + 1) & 0xFFFF] = static_cast<uint8_t>(w);
}
inline void poke32(uint32_t a, uint32_t v) {
    poke16(a, static_cast<uint16_t>(v >> 16));
    poke16(a + 2, static_cast<uint16_t>(v));
}

// Fields the tests name.

// The neighbours that have stand-ins, in the order their calls came.
const std::vector<uint32_t> &stand_in_calls();
// D0 and D1 as each stand-in found them.
const std::vector<uint32_t> &stand_in_d0();
const std::vector<uint32_t> &stand_in_d1();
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
