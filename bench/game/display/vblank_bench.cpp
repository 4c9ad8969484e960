// Host time of one run of the game's vertical-blank handler, delivered as
// the runtime delivers it: the sprite job with a full sprite table (80
// entries) and a full upload list (200 uploads of 16 words from ROM), and
// the scroll job (the h-scroll table and the 140-tile strip). Each reports
// the guest instructions and cycles per run and the floor runs (guest code
// that had to be interpreted); everything the handler reaches is native,
// so that count must stay 0.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/game_bench.h"
#include "game/game_links.h"
#include "game/ram_map.h"
#include "runtime/bus/guest_access.h"
#include "runtime/dispatch/dispatch_state.h"
#include "runtime/dispatch/recomp_contract.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/scheduler.h"
#include "tests/support/guest_call.h"
#include "tests/support/synthetic_rom.h"
#include "tests/support/work_ram.h"

namespace {

using game_bench::relax_limits;

using tvxq_test::poke16;
using tvxq_test::poke32;

void set_up() {
    game_bench::start(tvxq_test::SyntheticRom(), s_dispatch_table, s_dispatch_table_rows);
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(0xC00004, 0x8164);
    poke32(ram::kVblankVector, 0x022392);      // vblank_vector
    poke16(ram::kPaletteFadeCounter, 0xFFFF);  // no palette fade
    for (uint32_t slot = 0; slot < 8; ++slot)
        g_ram[(ram::kSoundRequestList + 6 * slot) & 0xFFFF] = 0xFF;  // no sound
    poke16(ram::kPlaneTable, 0xFC00);
    poke16(ram::kSpriteTableBase, 0xF800);
    poke16(ram::kTileBufferTile, 0x0100);
    for (uint32_t i = 0; i < 80; ++i) {
        const uint32_t e = ram::kSpriteTable + 8 * i;
        poke32(e, 0x01000000u | (128 + i) << 16 | (i + 1));
        poke32(e + 4, (0x0100 + i) << 16 | (128 + 2 * i));
    }
    poke16(ram::kSpriteTableWords, 320);
    for (uint32_t i = 0; i < 200; ++i) {
        const uint32_t e = ram::kUploadList + 8 * i;
        poke32(e, 0x0A0000 + 32 * i);
        poke16(e + 4, 16);
        poke16(e + 6, static_cast<uint16_t>(0x4000 + 32 * i));
    }
    poke16(ram::kUploadListEnd, 0xBD34 + 8 * 200);
}

void run(benchmark::State &state, uint8_t flags) {
    set_up();
    uint64_t insns = 0, cycles = 0;
    for (auto _ : state) {
        g_ram[ram::kDisplayFlags & 0xFFFF] = flags;
        g_machine.bus.z80_ram[0x96] = 0x7D;  // the sound driver is ready
        g_machine.bus.z80_ram[0x97] = 0x00;
        relax_limits();
        const uint64_t i0 = g_native_insn_count;
        const uint32_t c0 = g_audio_cycle_counter;
        own_deliver_vint();
        insns += g_native_insn_count - i0;
        cycles += g_audio_cycle_counter - c0;
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["guest_insns"] = static_cast<double>(insns) / calls;
    state.counters["guest_cycles"] = static_cast<double>(cycles) / calls;
    state.counters["floor_runs"] = static_cast<double>(game_bench::g_bench_floor_runs);
    game_bench::finish();
}

void BM_VblankSpriteJobFullLists(benchmark::State &state) { run(state, 0x02); }
void BM_VblankScrollJob(benchmark::State &state) { run(state, 0x65); }

}  // namespace

BENCHMARK(BM_VblankSpriteJobFullLists);
BENCHMARK(BM_VblankScrollJob);
