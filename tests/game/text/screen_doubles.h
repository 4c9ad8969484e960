// Doubles of the library routines the screens draw through, for the
// screen tests: each notes its call (the routine, the registers and the
// return address) and does what the screens rely on: the inline-argument
// calls return behind their blocks, the tile loads advance D4 by the
// descriptor's count, the fill moves the cursor row on, the pad reads and
// the random numbers come from scripts.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/guest_call.h"
#include "tests/support/stand_ins.h"

namespace interpreter_test {

// A double's call as noted in tvxq_test::stand_ins().
struct Call {
    uint32_t routine;
    uint32_t ret;  // the return address the call pushed
    uint32_t d[8];
    uint32_t a[8];
    uint16_t column, row;  // the text cursor
    uint16_t d16(int n) const { return static_cast<uint16_t>(d[n]); }
};
// The doubles' calls, in order (the interpreter fixture's own left out).
std::vector<Call> calls();

// Scripts: newly pressed bits of the side pad reader (with the pad number
// it reports) and of the four-pad reader, and the random numbers. An empty
// script gives no press on a side without a pad, Start on the four pads,
// and 0.
struct SidePad {
    uint16_t pressed;
    uint16_t pad;  // 8: no pad plays the side
};
extern std::deque<SidePad> g_side_pads;
extern std::deque<uint16_t> g_any_pads;
extern std::deque<uint16_t> g_randoms;
extern uint16_t g_team_colour;          // what the team colour routine returns
extern uint32_t g_field_picture;        // what the field picture lookup returns
constexpr uint16_t kRemappedTiles = 3;  // tiles every remapped upload adds

// Every double of the header in the table; the pieces that continue the
// chains in other subsystems stop the chain there with a return.
void add_screen_doubles(tvxq_test::GuestTable &table);
void clear_screen_doubles();

// The calls of one routine, in order.
std::vector<Call> calls_of(uint32_t routine);
// The routines called, in order, leaving out the given ones.
std::vector<uint32_t> routines_called(std::initializer_list<uint32_t> leaving_out = {});

}  // namespace interpreter_test
