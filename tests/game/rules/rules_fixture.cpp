#include "tests/game/rules/rules_fixture.h"
#include "game/ram_map.h"

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/asm68k.h"
#include "tests/support/stand_ins.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_rules {
namespace {

using tvxq_test::stand_ins;
using tvxq_test::library_stand_in::kSoundRequest;

bool s_ready = true;
bool s_controller_plays = false;

void log_call(uint32_t a) { stand_ins().note(a); }
void set_z(bool z) { g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & ~0x4) | (z ? 0x4 : 0)); }

// The calls noted but the sound requests', whose numbers are sounds().
std::vector<tvxq_test::StandInCall> calls() {
    std::vector<tvxq_test::StandInCall> out;
    for (const tvxq_test::StandInCall &c : stand_ins().calls)
        if (c.address != kSoundRequest) out.push_back(c);
    return out;
}
void readiness_test() {
    log_call(0x00F9DE);
    set_z(s_ready);
    recomp_rts();
}
void controller_test() {
    log_call(0x01D04E);
    set_z(!s_controller_plays);
    recomp_rts();
}
// The play statistics of a play without gain: D0.w = ball_spot.
void play_without_gain() {
    log_call(0x01B254);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | m68k_read16(ram::kBallSpot);
    recomp_rts();
}

// Neighbours of other subsystems (and rules routines not written yet)
// that the tests stand in for.
constexpr uint32_t kStandIns[] = {0x000200, 0x00F5C6, 0x00FBD2, 0x01007A, 0x01024C,
                                  0x010288, 0x010CA6, 0x011012, 0x0136CC, 0x013776,
                                  0x015A88, 0x01FB8A, 0x0208EA, 0x021590};

// The main flow's menu request: BSET #3,$DC60.w; RTS.
void menu_request() {
    uint8_t f = m68k_read8(ram::kMenuFlags);
    g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & ~0x4) | ((f & 0x08) ? 0 : 0x4));
    m68k_write8(ram::kMenuFlags, f | 0x08);
    recomp_rts();
}

}  // namespace

std::vector<uint32_t> stand_in_calls() { return stand_ins().addresses_but({kSoundRequest}); }
std::vector<uint32_t> stand_in_d0() {
    std::vector<uint32_t> out;
    for (const tvxq_test::StandInCall &c : calls()) out.push_back(c.cpu.D[0]);
    return out;
}
std::vector<uint32_t> stand_in_d1() {
    std::vector<uint32_t> out;
    for (const tvxq_test::StandInCall &c : calls()) out.push_back(c.cpu.D[1]);
    return out;
}
const std::vector<uint16_t> &sounds() { return stand_ins().sounds; }
void set_ready(bool ready) { s_ready = ready; }
void set_controller_plays(bool plays) { s_controller_plays = plays; }

void RulesTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    install_rom();
}

void RulesTest::TearDown() { tvxq_test::guest_reset(); }

void put_score_texts(tvxq_test::SyntheticRom &rom) {
    rom.put_words(0x01B7E4, {6, 0x4F50, 0x454E});  // "OPEN"
    rom.put_words(0x01B804, {4, 0xF01E});          // alignment: column 30
    rom.put_words(0x01B814, {6, 0x2D2D, 0x2D2D});  // "----"
    rom.put_words(0x01B836, {4, 0xF01F});          // alignment: column 31
    rom.put_words(0x01B884, {6, 0x2846, 0x2920});  // "(F) "
    tvxq_test::Asm68k(0x01B88A, "RTS").put(rom);   // the return behind it
    // A crowd-reaction table whose one entry ends the scan with no scene,
    // unless the test wrote its own.
    bool reactions = false;
    for (uint32_t a = 0x01BBB0; a < 0x01BBCE; ++a) reactions |= rom.bytes()[a] != 0;
    if (!reactions) rom.put_words(0x01BBB0, {0x8000, 0xFFFF, 0xFFFF});
    // Every category's handler: the bare return of the defence's handler.
    for (uint32_t i = 0; i < 8; ++i) rom.put32(0x01B2E0 + 4 * i, 0x01B310);
    // Team 0: name "T0", no label.
    rom.put32(0x0024D8, 0x030000);
    rom.put_words(0x030000, {0, 8, 0, 0, 4, 0x5430});
}

void RulesTest::install_rom() {
    put_score_texts(rom_);
    rom_.install();
    tvxq_test::guest_reset();
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    tvxq_test::add_noted<kStandIns>(table_);
    table_.add(0x00EF3E, menu_request)
        .add(kSoundRequest, tvxq_test::library_stand_in::sound_request)
        .add(0x00F9DE, readiness_test)
        .add(0x01D04E, controller_test)
        .add(0x01B254, play_without_gain);
    table_.install();
    stand_ins().clear();
    s_ready = true;
    s_controller_plays = false;
}

void set_points(uint32_t team, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4) {
    poke8(team + 0, p0);
    poke8(team + 1, p1);
    poke8(team + 2, p2);
    poke8(team + 3, p3);
    poke8(team + 4, p4);
}

}  // namespace game_rules
