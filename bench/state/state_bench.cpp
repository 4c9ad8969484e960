// Snapshots of a running machine: one save-state file written and loaded
// (with its place in the game's code beside it), the place alone made and
// taken back in memory, one rewind capture into the ring's reused buffer,
// one blob restore, and the per-frame partition hashes. Each reports its
// bytes as a counter.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_events.h"
#include "audio/audio_mixer.h"
#include "base/file_open.h"
#include "runtime/bus/gbus.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/sim_step.h"
#include "runtime/state/runtime_state.h"
#include "runtime/state_vars.h"
#include "state/local_states.h"
#include "state/rb_state.h"
#include "state/snap_ring.h"
#include "state/state_place.h"

namespace {

void game_main() {
    uint32_t seed = 1;
    for (;;) {
        seed = seed * 1664525u + 1013904223u;
        m68k_write8(0xFF0100 + (seed >> 8) % 0x1000, static_cast<uint8_t>(seed >> 24));
        g_audio_cycle_counter += 40;
        g_cycle_accumulator += 40;
        if (g_cycle_accumulator >= g_vblank_threshold) glue_check_vblank();
    }
}

// A machine in the middle of a run, its game fiber parked.
void running_machine() {
    machine_links_reset_defaults();
    runtime_reset_all();
    g_rb_audio_links = {get_psg, audio_event_queue_save, audio_event_queue_load, [] {}};
    g_machine_links.tvxq77_call_entry_point = game_main;
    gbus_write16(&g_machine.bus, 0xC00004, 0x8160);
    fiber_convert_thread();
    SimInput in = {};
    for (int i = 0; i < 30; ++i) genesis_sim_step(&in, nullptr, nullptr);
}

// Lives to the end of the process, so the exit handler still finds it.
const std::string &bench_dir() {
    static const std::string *dir = [] {
        std::string t =
            (std::filesystem::temp_directory_path() / "tvxq-state-bench-XXXXXX").string();
        const char *made = mkdtemp(t.data());
        auto *name = new std::string(made ? made : ".");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(bench_dir(), ec);
        });
        return name;
    }();
    return *dir;
}

// The place beside a state file of the bench folder.
std::string place_of(const char *name) {
    const std::string state = bench_dir() + "/" + name;
    std::string bytes;
    base_read_regular_file(state.c_str(), &bytes);
    return state_place_path(state.c_str(), state_file_key(bytes.data(), bytes.size()));
}

void BM_SaveStateFile(benchmark::State &state) {
    running_machine();
    local_states_set_dir(bench_dir().c_str());
    for (auto _ : state) benchmark::DoNotOptimize(runner_save_state_file("bench.bin"));
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(bench_dir() + "/bench.bin"));
    std::error_code ec;
    state.counters["place_bytes"] =
        static_cast<double>(std::filesystem::file_size(place_of("bench.bin"), ec));
}
BENCHMARK(BM_SaveStateFile)->Unit(benchmark::kMicrosecond);

// The place alone, in memory: made from the parked fiber (its stack scanned
// against the process's mappings and the program's call sites, sealed with
// the folder's key) and taken back (the seal and the stack words checked).
void BM_PlaceMake(benchmark::State &state) {
    running_machine();
    local_states_set_dir(bench_dir().c_str());
    const StateFileKey key{};
    std::vector<uint8_t> bytes;
    std::string why;
    for (auto _ : state) benchmark::DoNotOptimize(state_place_make(key, &bytes, &why));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlaceMake)->Unit(benchmark::kMicrosecond);

void BM_PlaceApply(benchmark::State &state) {
    running_machine();
    local_states_set_dir(bench_dir().c_str());
    const StateFileKey key{};
    std::vector<uint8_t> bytes;
    std::string why;
    if (!state_place_make(key, &bytes, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(state_place_apply(bytes.data(), bytes.size(), key, &why));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlaceApply)->Unit(benchmark::kMicrosecond);

void BM_LoadStateFile(benchmark::State &state) {
    running_machine();
    local_states_set_dir(bench_dir().c_str());
    runner_save_state_file("bench.bin");
    for (auto _ : state) benchmark::DoNotOptimize(runner_load_state_file("bench.bin"));
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(bench_dir() + "/bench.bin"));
    std::error_code ec;
    state.counters["place_bytes"] =
        static_cast<double>(std::filesystem::file_size(place_of("bench.bin"), ec));
}
BENCHMARK(BM_LoadStateFile)->Unit(benchmark::kMicrosecond);

// The rewind history's per-capture cost once the ring is full: the blob is
// written into the spare buffer and swapped in, nothing allocated.
void BM_RewindCapture(benchmark::State &state) {
    running_machine();
    rbe_snap_ring *ring = rbe_snap_ring_create(60);
    uint32_t tick = 0;
    for (auto _ : state) rbe_snap_ring_capture(ring, ++tick, genesis_rb_capture, nullptr);
    size_t size = 0;
    rbe_snap_ring_peek(ring, tick, &size);
    state.counters["bytes"] = static_cast<double>(size);
    rbe_snap_ring_destroy(ring);
}
BENCHMARK(BM_RewindCapture)->Unit(benchmark::kMicrosecond);

// What the rewind history costs per presented frame at interval 1: the
// box-averaged thumbnail of a 320 x 224 frame and a capture into the full ring.
void BM_RewindNoteFrame(benchmark::State &state) {
    running_machine();
    genesis_local_states_configure(bench_dir().c_str(), 1, 60, 1);
    std::vector<uint32_t> frame(320 * 224, 0x00406080u);
    for (auto _ : state) genesis_local_states_note_frame(frame.data(), 320, 320, 224);
    state.counters["history_bytes"] = static_cast<double>(local_states_history_bytes());
    genesis_local_states_shutdown();
}
BENCHMARK(BM_RewindNoteFrame)->Unit(benchmark::kMicrosecond);

void BM_RewindRestore(benchmark::State &state) {
    running_machine();
    std::string blob(genesis_rb_bound(), '\0');
    const size_t n = genesis_rb_save(blob.data(), blob.size());
    for (auto _ : state) benchmark::DoNotOptimize(genesis_rb_load(blob.data(), n));
    state.counters["bytes"] = static_cast<double>(n);
}
BENCHMARK(BM_RewindRestore)->Unit(benchmark::kMicrosecond);

// One VRAM word written through the VDP ports, as the game writes it.
void vram_write(uint32_t addr, uint16_t value) {
    gbus_write16(&g_machine.bus, 0xC00004, uint16_t(0x4000 | (addr & 0x3FFF)));
    gbus_write16(&g_machine.bus, 0xC00004, uint16_t((addr >> 14) & 3));
    gbus_write16(&g_machine.bus, 0xC00000, value);
}

// The per-frame partition hashes after what a frame changes: range(0) 0,
// nothing; 1, as in live play, work RAM from $FFB000 on and the sprite
// table at the end of VRAM; 2, the first byte of both.
void BM_PartitionHashes(benchmark::State &state) {
    running_machine();
    uint32_t out[4];
    uint16_t n = 0;
    for (auto _ : state) {
        ++n;
        if (state.range(0) == 1) {
            ram_mark(0xB000 + n % 0x4000);
            g_ram[0xB000 + n % 0x4000] = uint8_t(n);
            ram_mark(0xFFF0);
            g_ram[0xFFF0] = uint8_t(n);
            vram_write(0xF800 + 2u * (n % 0x140), n);
        } else if (state.range(0) == 2) {
            ram_mark(0);
            g_ram[0] = uint8_t(n);
            vram_write(0, n);
        }
        benchmark::DoNotOptimize(genesis_rb_replay_hashes(out, 1 << 23));
    }
}
BENCHMARK(BM_PartitionHashes)
    ->ArgName("changed")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
