// The whole frame on the synthetic cartridge (tools/make_synthetic_cart.py):
// `tvxq77 --benchmark 600` run as a child, its KORVANE_BENCHMARK line and
// its stage report read back, the time of a frame split by stage. Besides
// the start-up run, two stretches of the scripted game: the set-up menu with
// its selection bar moving, and the deepest play the script reaches with
// pads on both controllers, each run from a state saved there
// (stretch_states.py makes the states once per process).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#ifndef TVXQ77_EXE
#error "TVXQ77_EXE must name the tvxq77 executable"
#endif
#ifndef TVXQ77_SYNTHETIC_CART
#error "TVXQ77_SYNTHETIC_CART must name the synthetic cartridge"
#endif
#ifndef TVXQ77_STRETCH_STATES
#error "TVXQ77_STRETCH_STATES must name the python command that makes the stretches' states"
#endif

namespace {

constexpr const char *kStages[] = {"host", "sim", "m68k",        "m68k_floor",
                                   "z80",  "vdp", "audio_synth", "replay"};

std::string user_dir() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/tvxq_frame_bench_XXXXXX";
        const char *made = mkdtemp(tmpl);
        dir = made ? made : "/tmp";
    }
    return dir;
}

// "name=value" pairs after the marker on the report line that has it.
std::map<std::string, double> report_values(const std::string &out, const std::string &marker) {
    std::map<std::string, double> values;
    size_t at = out.find(marker);
    if (at == std::string::npos) return values;
    size_t end = out.find('\n', at);
    std::istringstream words(out.substr(at + marker.size(), end - at - marker.size()));
    std::string word;
    while (words >> word) {
        size_t eq = word.find('=');
        if (eq != std::string::npos)
            values[word.substr(0, eq)] = std::strtod(word.c_str() + eq + 1, nullptr);
    }
    return values;
}

// Runs `tvxq77 <args> --benchmark <frames>` and reads its figures back.
void run_benchmark(benchmark::State &state, const std::string &args) {
    const std::string cmd =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy GENESIS_USER_DIR=" + user_dir() +
        " " TVXQ77_EXE " " + args + " --benchmark " + std::to_string(state.range(0)) +
        " " TVXQ77_SYNTHETIC_CART " 2>&1";
    nlohmann::json line;
    std::map<std::string, double> stages, idle;
    for (auto _ : state) {
        FILE *p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("cannot start tvxq77");
            return;
        }
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
        size_t at = out.find("KORVANE_BENCHMARK {");
        if (at == std::string::npos) {
            state.SkipWithError("no KORVANE_BENCHMARK line");
            return;
        }
        line = nlohmann::json::parse(out.substr(at + 18, out.find('\n', at) - at - 18));
        if (!line["complete"].get<bool>()) {
            state.SkipWithError("the benchmark run ended early");
            return;
        }
        stages = report_values(out, "[STAGES] live us_per_frame ");
        idle = report_values(out, "[IDLE] ");
        state.SetIterationTime(line["seconds"].get<double>());
    }
    state.counters["fps"] = line["fps"].get<double>();
    state.counters["us_per_frame"] = line["ms_per_frame"].get<double>() * 1000.0;
    for (const char *stage : kStages) state.counters[std::string("us_") + stage] = stages[stage];
    state.counters["idle_passes"] = idle["passes"];
}

void BM_WholeFrame(benchmark::State &state) { run_benchmark(state, ""); }
BENCHMARK(BM_WholeFrame)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The stretches' states and pads, made on first use; empty when that failed.
const std::string &stretch_dir() {
    static const std::string dir = [] {
        const std::string out = user_dir() + "/stretches";
        const std::string cmd =
            TVXQ77_STRETCH_STATES " " TVXQ77_EXE " " TVXQ77_SYNTHETIC_CART " " + out;
        return std::system(cmd.c_str()) == 0 ? out : std::string();
    }();
    return dir;
}

// A stretch of the scripted game: "menu" or "play".
void BM_Stretch(benchmark::State &state, const char *name) {
    const std::string &dir = stretch_dir();
    if (dir.empty()) {
        state.SkipWithError("the scripted run to the stretches failed");
        return;
    }
    std::string args = "--load-state " + dir + "/" + name + ".state --input-script ";
    args += dir + "/" + name + "_pads.txt";
    run_benchmark(state, args);
}
BENCHMARK_CAPTURE(BM_Stretch, menu, "menu")
    ->Arg(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Stretch, play, "play")
    ->Arg(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
