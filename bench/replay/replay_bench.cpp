// Host cost of the feedback replay per emulated frame: the "I" line before
// the frame and the "H" line after it, queued to the writer thread; once with
// the partition hashes stubbed (the recorder alone), once with the state
// sections' real pass over a reset machine, and once with each frame
// changing what a frame of live play with music changes: VRAM from its 5th
// KiB on (sprite patterns), work RAM from its 32nd, Z80 RAM and the VDP's
// address. Also the writer's raw line queueing and the replay hash's
// throughput.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/bus/gbus.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/state/runtime_state.h"
#include "state/feedback_replay.h"
#include "state/rb_state.h"
#include "state/replay_hash.h"
#include "state/replay_writer.h"

namespace {

int stub_hashes(uint32_t out[4], size_t) {
    out[0] = 1, out[1] = 2, out[2] = 3, out[3] = 4;
    return 1;
}

class Folder {
public:
    Folder() {
        char tmpl[] = "/tmp/tvxq_replay_bench_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    const std::string &str() const { return path_; }

private:
    std::string path_;
};

int (*s_hashes)(uint32_t out[4], size_t limit) = stub_hashes;

void start_recording(const Folder &dir) {
    genesis_replay_reset_for_tests();
    replay_host_links_reset_defaults();
    g_replay_host_links.partition_hashes = s_hashes;
    genesis_replay_init(dir.str().c_str(), nullptr, 0x12345678, 2097152, nullptr, 0, 0);
}

// What a frame of live play with music writes, in the places it writes it.
void music_frame_writes(uint32_t frame) {
    constexpr uint32_t kPatterns = 5 * 1024, kPatternBytes = 5 * 1024;
    for (uint32_t a = kPatterns; a < kPatterns + kPatternBytes; a += 64) {
        g_machine.vdp.vram[a] = uint8_t(frame + a);
        g_vram_block_generation[a >> kVramBlockShift] = ++g_vram_generation;
    }
    for (uint32_t a = 32 * 1024; a < kRamSize; a += 1024) {
        g_ram[a] = uint8_t(frame);
        ram_mark(a);
    }
    g_machine.bus.z80_ram[0x1F00] = uint8_t(frame);
    g_machine.vdp.addr = uint16_t(frame);
}

// range(0): 0 stubbed hashes, 1 a machine nothing writes, 2 music's writes.
void BM_RecordFrame(benchmark::State &state) {
    Folder dir;
    s_hashes = state.range(0) ? genesis_rb_replay_hashes : stub_hashes;
    if (state.range(0)) runtime_reset_all();
    const bool music = state.range(0) == 2;
    std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
    start_recording(dir);
    SimInput in{};
    in.connected = 3;
    uint32_t frame = 0;
    for (auto _ : state) {
        in.pad[0] = uint16_t(frame++ & 0xFFF);
        if (music) music_frame_writes(frame);
        genesis_replay_begin(&in);
        genesis_replay_complete();
        if (!genesis_replay_active()) {
            // The 64 MiB limit (or a writer that fell behind) ended it: start
            // a fresh recording outside the measured time.
            state.PauseTiming();
            genesis_replay_shutdown();
            start_recording(dir);
            state.ResumeTiming();
        }
    }
    genesis_replay_shutdown();
    genesis_replay_reset_for_tests();
    state.SetItemsProcessed(state.iterations());
    (void)quiet;
}
BENCHMARK(BM_RecordFrame)->ArgName("machine_hashes")->Arg(0)->Arg(1)->Arg(2);

void BM_WriterLine(benchmark::State &state) {
    Folder dir;
    auto w = recomp::diagnostics::ReplayWriter::create(recomp::diagnostics::ReplayWriter::kFormat1);
    w->begin(dir.str() + "/w.replay", "", {}, {});
    const std::string text = "I 123 fff 0 0 0 0 0 1 0 3 320 224 0 0 0 0 0\n";
    for (auto _ : state)
        if (!w->line(text)) w->drain();
    w->shutdown();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WriterLine);

void BM_ReplayHash(benchmark::State &state) {
    std::vector<uint8_t> bytes(size_t(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(recomp::diagnostics::replay_hash(bytes.data(), bytes.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReplayHash)->Arg(65536)->Arg(90656);

}  // namespace
