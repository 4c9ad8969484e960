// Host time of one frame of the between-play selection as the selection
// loop runs it: the step of the side in possession and the step of the
// other side, each with its pad read, the direction auto-repeat and the
// handler of its record. Both sides have pads and move their cursors every
// frame: the side with the ball up and down between the second and third
// row of its sub-list, which scrolls its window and prints the list every
// other frame, the other side left and right in its first row. The list
// printer has no native routine yet: a bare return at its address stands
// for it, so each print is one floor run, and the floor-run counter shows
// exactly those (half a run a frame).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using game_bench::relax_limits;

constexpr uint32_t kFirstSubList = 0x030000;
constexpr uint32_t kSecondSubList = 0x031000;

using tvxq_test::poke16;
using tvxq_test::poke32;
using tvxq_test::poke8;

tvxq_test::SyntheticRom image() {
    tvxq_test::SyntheticRom r;
    for (uint32_t list : {kFirstSubList, kSecondSubList}) {
        for (uint32_t k = 0; k < 12; ++k) r.put32(list + 4 * k, 0x0B000000 + k);
        r.put32(list + 48, 0xFFFFFFFF);
    }
    r.put16(0x010CF0, 0x4E75);  // the list printer: RTS
    return r;
}

// Both records in their sub-lists, the side with the ball on row 1 of a
// window at row 0, the other side at the start of its first row.
void place() {
    const struct {
        uint32_t record, list;
        uint16_t cursor;
    } records[] = {{ram::kFirstSelection, kFirstSubList, 5},
                   {ram::kSecondSelection, kSecondSubList, 0}};
    for (const auto &r : records) {
        poke16(r.record + 0, 0xFFFF);
        poke16(r.record + 2, r.cursor);
        poke16(r.record + 4, 0);
        poke16(r.record + 6, 0);
        poke8(r.record + 8, 1);
        poke8(r.record + 9, 0);
        poke32(r.record + 10, r.list);
        poke16(r.record + 14, 12);
        poke16(r.record + 16, 0xFFFF);
    }
}

void set_up() {
    game_bench::start(image(), s_dispatch_table, s_dispatch_table_rows);
    poke8(ram::kGameState, 0x04);      // the selection runs, the first team has the ball
    poke16(ram::kControllerSides, 1);  // pad 0 plays the first team, pad 1 the second
    poke16(ram::kControllerSide1, 2);
    poke16(ram::kControllerSide2, 0);
    poke16(ram::kControllerSide3, 0);
    poke16(ram::kChoiceCountdown, 0xFF00);
    poke16(ram::kPlayClock, 40);
    poke16(ram::kPaletteFadeCounter, 0xFFFF);
    place();
}

void BM_BetweenPlaySelectionFrame(benchmark::State &state) {
    set_up();
    uint64_t insns = 0, cycles = 0, frames = 0;
    for (auto _ : state) {
        // Pad 0: down; pad 1: right, then left; newly pressed each frame.
        poke16(ram::kFirstSelection + 2, 5);
        poke16(ram::kFirstSelection + 4, 0);
        poke8(ram::kPadBytes, 0x02);
        poke8(ram::kPadBytes + 1, frames & 1 ? 0x04 : 0x08);
        poke8(ram::kPadKeptBytes, 0x00);
        poke8(ram::kPadKeptBytes + 1, 0x00);
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        const uint32_t c0 = g_audio_cycle_counter;
        tvxq_test::GuestCall().run(0x010676, func_010676);
        if (g_ram[ram::kGameState & 0xFFFF] & 0x04)
            tvxq_test::GuestCall().run(0x010626, func_010626);
        insns += g_native_insn_count - i0;
        cycles += g_audio_cycle_counter - c0;
        ++frames;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / n;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / n;
    state.counters["floor_runs_per_frame"] =
        static_cast<double>(game_bench::g_bench_floor_runs) / n;
    game_bench::finish();
}

}  // namespace

BENCHMARK(BM_BetweenPlaySelectionFrame);
