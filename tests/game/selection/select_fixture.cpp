#include "tests/game/selection/select_fixture.h"
#include "game/ram_map.h"

#include <iterator>
#include <utility>

#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "tests/support/stand_ins.h"

// The routine table of the routines built into this program.
extern "C" const DispatchTableRow s_dispatch_table[];
extern "C" const uint32_t s_dispatch_table_rows;

namespace game_select {
namespace {

using tvxq_test::stand_ins;
using tvxq_test::StandInCall;
using namespace tvxq_test::library_stand_in;

// Shared by the whole program because table routines are plain functions without arguments;
// install_rom puts the defaults back, so answers do not leak into the next run.
Neighbours s_neighbours;

// Replaces only bit 2 of SR, the 68000's Z flag, and leaves the other condition codes as the
// caller had them.
void set_z(bool z) { g_cpu.SR = static_cast<uint16_t>((g_cpu.SR & ~0x4) | (z ? 0x4 : 0)); }

void other_side_busy() {
    stand_ins().note(0x01A2B6);
    // Only the low word is the answer; the upper half of D2 survives, as after a word move on the
    // 68000.
    g_cpu.D[2] = (g_cpu.D[2] & 0xFFFF0000) | s_neighbours.other_busy;
    set_z(s_neighbours.other_busy == 0);
    recomp_rts();
}
void own_side_busy() {
    stand_ins().note(0x01A2E4);
    set_z(!s_neighbours.own_busy);
    recomp_rts();
}
void pad_on_first() {
    stand_ins().note(0x01D04E);
    set_z(!s_neighbours.pad_on_first);
    recomp_rts();
}
void pad_on_second() {
    stand_ins().note(0x01D080);
    set_z(!s_neighbours.pad_on_second);
    recomp_rts();
}

// The behaviour list fill: D0-D5 and A0-A3 kept.
void fill_lists() {
    // The count is read before this call is noted, so the first fill is number 0 and the second
    // number 1. The default of -1 matches neither.
    if (stand_ins().count(0x01B674) == s_neighbours.special_on_call)
        m68k_write8(ram::kMenuFlags, m68k_read8(ram::kMenuFlags) | 0x02);
    stand_ins().note(0x01B674);
    recomp_rts();
}
void own_points() {
    stand_ins().note(0x01B784);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | s_neighbours.points_own;
    // A0 is overwritten as well as D0, so a caller that still needs its A0 after this call has to
    // save it.
    g_cpu.A[0] = 0x00BAD000;
    recomp_rts();
}
void other_points() {
    stand_ins().note(0x01B7B0);
    g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | s_neighbours.points_other;
    g_cpu.A[0] = 0x00BAD000;
    recomp_rts();
}
void team_in_possession() {
    stand_ins().note(0x01B562);
    g_cpu.A[0] =
        (m68k_read8(ram::kGameState) & 0x02) ? ram::kTeamRecordSide2 : ram::kTeamRecordSide1;
    recomp_rts();
}
void other_team() {
    stand_ins().note(0x01B576);
    g_cpu.A[0] =
        (m68k_read8(ram::kGameState) & 0x02) ? ram::kTeamRecordSide1 : ram::kTeamRecordSide2;
    recomp_rts();
}
// The send-off: D2, D3 and A0 kept; the object is logged.
void send_off() {
    stand_ins().note(0x01B8B4);
    g_cpu.D[0] = 0x0BAD;
    g_cpu.D[1] = 0x0BAD;
    recomp_rts();
}
// The pad step with its inline block of two routine addresses: it returns
// behind the block, at once for a controller without a side, else through
// the first address (the controller plays the side in possession) or the
// second.
void pad_step() {
    stand_ins().note(0x01CFD8);
    // The return address on the stack points at the two longwords that follow the call. It is
    // moved on by 8 before anything else, so a block at 0x1000 gives a return to 0x1008 on both
    // ways out, and the addresses are not run as code.
    const uint32_t block = m68k_read32(g_cpu.A[7]);
    m68k_write32(g_cpu.A[7], block + 8);
    const uint16_t side = m68k_read16(ram::kControllerSides + 2 * (g_cpu.D[4] & 0xFFFF));
    if (side == 0) return recomp_rts();
    const uint16_t own = (m68k_read8(ram::kGameState) & 0x02) ? 2 : 1;
    g_cpu.D[0] = 0x0BAD;
    // A tail jump pushes no return address, so the chosen routine's own return lands behind the
    // block.
    recomp_tail_computed(m68k_read32(block + (side == own ? 0 : 4)));
}
void add_statistic() {
    stand_ins().note(0x01B19E);
    recomp_rts();
}

// A neighbour that only logs its call and leaves registers changed.
template <uint32_t A>
void stand_in() {
    // Noted first, so that the log holds the caller's arguments and not the values written below.
    stand_ins().note(A);
    g_cpu.D[0] = 0x0BAD0000 | (A & 0xFFFF);
    g_cpu.D[7] = A;
    g_cpu.A[5] = 0x00BAD000;
    g_cpu.A[6] = A;
    recomp_rts();
}

constexpr uint32_t kStandIns[] = {0x00FA5C, 0x01007A, 0x01024C, 0x010288, 0x01A806, 0x01B7C4,
                                  0x01B39A, 0x0175DC, 0x0204BC, 0x01A718, 0x01A486, 0x01A236,
                                  0x01A0F6, 0x01A098, 0x01A0D6, 0x01A1A2, 0x01A218, 0x01D92E,
                                  0x01A1D6, 0x0176F6, 0x011012};

// A routine in the table receives no arguments and could not tell its own address, so one stand_in
// is instantiated for each address. That is why kStandIns has to be constexpr.
template <size_t... I>
void add_stand_ins(tvxq_test::GuestTable &t, std::index_sequence<I...>) {
    (t.add(kStandIns[I], stand_in<kStandIns[I]>), ...);
}

}  // namespace

Neighbours &neighbours() { return s_neighbours; }
std::vector<uint32_t> stand_in_calls() { return stand_ins().addresses(); }
// The addresses are cut to the 24 bits of the 68000's bus and D4 and D5 to the widths that
// ListCall compares; the upper bits are ignored.
std::vector<ListCall> list_calls() {
    std::vector<ListCall> out;
    for (const StandInCall &c : stand_ins().at(0x01B674))
        out.push_back({c.cpu.A[0] & 0xFFFFFF, c.cpu.A[3] & 0xFFFFFF,
                       static_cast<uint16_t>(c.cpu.D[4]), static_cast<uint8_t>(c.cpu.D[5])});
    return out;
}
const std::vector<uint16_t> &sounds() { return stand_ins().sounds; }
// Packs the low words of both registers: D0 = 1 and D1 = 10 read as 0x0001000A.
std::vector<uint32_t> statistics() {
    std::vector<uint32_t> out;
    for (const StandInCall &c : stand_ins().at(0x01B19E))
        out.push_back((c.cpu.D[0] & 0xFFFF) << 16 | (c.cpu.D[1] & 0xFFFF));
    return out;
}
std::vector<uint32_t> sent_off() {
    std::vector<uint32_t> out;
    for (const StandInCall &c : stand_ins().at(0x01B8B4)) out.push_back(c.cpu.A[1] & 0xFFFFFF);
    return out;
}

void SelectTest::SetUp() {
    rom_ = tvxq_test::SyntheticRom();
    install_rom();
}

void SelectTest::TearDown() { tvxq_test::guest_reset(); }

// Fill rom_ before the call and set neighbours() after it. The table is built anew, so routines
// from add_routine have to be added again.
void SelectTest::install_rom() {
    rom_.install();
    tvxq_test::guest_reset();
    table_ = tvxq_test::GuestTable();
    for (uint32_t i = 0; i < s_dispatch_table_rows; ++i)
        table_.add(s_dispatch_table[i].address, s_dispatch_table[i].routine);
    table_.add(0x01A2B6, other_side_busy);
    table_.add(0x01A2E4, own_side_busy);
    table_.add(0x01D04E, pad_on_first);
    table_.add(0x01D080, pad_on_second);
    add_stand_ins(table_, std::make_index_sequence<std::size(kStandIns)>());
    table_.add(kSoundRequest, sound_request).add(0x01B674, fill_lists);
    table_.add(0x01B562, team_in_possession).add(0x01B576, other_team).add(0x01B8B4, send_off);
    table_.add(0x01CFD8, pad_step);
    table_.add(0x01B784, own_points).add(0x01B7B0, other_points).add(0x01B19E, add_statistic);
    table_.install();
    s_neighbours = Neighbours();
    stand_ins().clear();
}

void SelectTest::add_routine(uint32_t address, void (*routine)(void)) {
    table_.add(address, routine).install();
}

}  // namespace game_select
