#include "tests/game_rules/rules_fixture.h"

#include "game/game_links.h"
#include "runtime/dispatch_state.h"

namespace game_rules {
namespace {

std::vector<uint32_t> s_calls;
std::vector<uint32_t> s_d0;
std::vector<uint32_t> s_d1;

// The address is a template argument because a table routine takes no parameters, so each address
// needs a function of its own. The three lists grow together: entry i of each belongs to the same
// call. No register is written, so the caller gets its own D0 and D1 back.
template <uint32_t A>
void stand_in() {
    s_calls.push_back(A);
    s_d0.push_back(g_cpu.D[0]);
    s_d1.push_back(g_cpu.D[1]);
}

// Neighbours of other subsystems (and of rules routines not written yet)
// that the tests stand in for.
constexpr uint32_t kStandIns[] = {0x00FBD2, 0x01BA50, 0x01A7A4, 0x01BE96, 0x0136CC, 0x01A576};

template <size_t... I>
void add_stand_ins(tvxq_test::GuestTable &t, std::index_sequence<I...>) {
    (t.add(kStandIns[I], stand_in<kStandIns[I]>), ...);
}

}  // namespace

const std::vector<uint32_t> &stand_in_calls() { return s_calls; }
const std::vector<uint32_t> &stand_in_d0() { return s_d0; }
const std::vector<uint32_t> &stand_in_d1() { return s_d1; }

void RulesTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    install_rom();
}

void RulesTest::TearDown() { tvxq_test::guest_reset(); }

void RulesTest::install_rom() {
    rom_.install();
    tvxq77_install_game();
    tvxq_test::guest_reset();
    recomp_dispatch_set_table(nullptr, 0);
    uint32_t n = 0;
    const DispatchTableRow *rows = recomp_dispatch_rows(&n);
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < n; ++i) table_.add(rows[i].address, rows[i].routine);
    add_stand_ins(table_, std::make_index_sequence<std::size(kStandIns)>());
    table_.install();
    s_calls.clear();
    s_d0.clear();
    s_d1.clear();
}

void set_points(uint32_t team, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4) {
    poke8(team + 0, p0);
    poke8(team + 1, p1);
    poke8(team + 2, p2);
    poke8(team + 3, p3);
    poke8(team + 4, p4);
}

}  // namespace game_rules
