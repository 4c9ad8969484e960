// The whole frame on the synthetic cartridge (tools/cart/make_synthetic_cart.py):
// `tvxq77 --benchmark 600` run as a child, its KORVANE_BENCHMARK line and
// its stage report read back, the time of a frame split by stage. Besides
// the start-up run, four stretches of the scripted game: the set-up menu
// with its selection bar moving, live play from the snap of the second play
// with pads on both controllers, the same play run down the field with the
// band the snap strikes up (five FM channels and the DAC; its script fails
// the run when the play ends or fewer than three FM channels sound), and
// the busiest picture of the run, the kick's return with the field
// scrolling under the running players. stretch_scripts.py writes their
// input scripts and saves a state at each stretch's start once per
// process; a stretch is timed as a run of its frames from that state
// (which keeps the game's place in its code), so only the stretch's own
// frames are counted and split by stage, each counter the median of the
// iterations'. BM_FirstFrame times a run of one frame from the start of
// the process to its end: start-up, the first frame and shutdown.
// TVXQ77_BENCH_PROGRAM names another tvxq77 to time in place of this
// build's (bench/app/interleave_bench.py times two builds in turns that
// way).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef TVXQ77_EXE
#error "TVXQ77_EXE must name the tvxq77 executable"
#endif
#ifndef TVXQ77_SYNTHETIC_CART
#error "TVXQ77_SYNTHETIC_CART must name the synthetic cartridge"
#endif
#ifndef TVXQ77_WHOLE_GAME_PADS
#error "TVXQ77_WHOLE_GAME_PADS must name the whole-game run's input script"
#endif
#ifndef TVXQ77_STRETCH_SCRIPTS
#error "TVXQ77_STRETCH_SCRIPTS must name the python command that writes the stretches' scripts"
#endif

namespace {

// The busy stretch: the return run and the next selection screen's start.
constexpr int64_t kBusyFrames = 300;
// The music stretch: the play to shortly before its end (about 660 frames
// after the stretch's start).
constexpr int64_t kMusicFrames = 600;

constexpr const char *kStages[] = {"host", "sim", "m68k",        "m68k_floor",
                                   "z80",  "vdp", "audio_synth", "replay"};

const std::string &program() {
    static const std::string path = [] {
        const char *other = std::getenv("TVXQ77_BENCH_PROGRAM");
        return std::string(other && *other ? other : TVXQ77_EXE);
    }();
    return path;
}

// The runs' user folder, made once and removed with everything in it when
// the benchmark ends (a run leaves a few MB of states and evidence there).
struct BenchUserDir {
    std::string path;
    bool made = false;
    BenchUserDir() {
        // Under TMPDIR when set (a memory file system takes the start-up's
        // synchronous evidence writes out of BM_FirstFrame).
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tvxq_frame_bench_XXXXXX";
        const char *dir = mkdtemp(tmpl.data());
        made = dir != nullptr;
        path = made ? dir : "/tmp";
    }
    ~BenchUserDir() {
        std::error_code ec;
        if (made) std::filesystem::remove_all(path, ec);
    }
};

const std::string &user_dir() {
    static const BenchUserDir dir;
    return dir.path;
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

// What one `tvxq77 --benchmark` run reports: seconds, process CPU seconds,
// frames, and each stage's microseconds over the whole run.
struct RunFigures {
    double seconds = 0, cpu_seconds = 0, frames = 0, idle_passes = 0;
    std::map<std::string, double> stage_us;
    std::string error;
    bool resumed = false;  // a loaded state went on from its place
};

RunFigures run_once(const std::string &args, int64_t frames, double *wall_seconds = nullptr) {
    const std::string cmd =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy GENESIS_USER_DIR=" + user_dir() + " " +
        program() + " " + args + " --benchmark " + std::to_string(frames) +
        " " TVXQ77_SYNTHETIC_CART " 2>&1";
    RunFigures f;
    const auto started = std::chrono::steady_clock::now();
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) {
        f.error = "cannot start tvxq77";
        return f;
    }
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    if (wall_seconds)
        *wall_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    size_t at = out.find("KORVANE_BENCHMARK {");
    if (at == std::string::npos) {
        f.error = "no KORVANE_BENCHMARK line";
        return f;
    }
    const nlohmann::json line =
        nlohmann::json::parse(out.substr(at + 18, out.find('\n', at) - at - 18));
    if (!line["complete"].get<bool>()) {
        f.error = "the benchmark run ended early";
        return f;
    }
    f.seconds = line["seconds"].get<double>();
    f.cpu_seconds = line["cpu_seconds"].get<double>();
    f.frames = line["frames"].get<double>();
    for (const auto &[stage, us] : report_values(out, "[STAGES] live us_per_frame "))
        f.stage_us[stage] = us * f.frames;
    f.idle_passes = report_values(out, "[IDLE] ")["passes"];
    f.resumed =
        out.find("[LOAD]   the game goes on from where it stood at the save") != std::string::npos;
    return f;
}

// The counters of the frames between two runs' ends (all of a run when
// `before` is empty).
std::map<std::string, double> counters_of(const RunFigures &end, const RunFigures &before) {
    std::map<std::string, double> c;
    const double frames = end.frames - before.frames;
    const double seconds = end.seconds - before.seconds;
    const double cpu = end.cpu_seconds - before.cpu_seconds;
    c["fps"] = seconds > 0 ? frames / seconds : 0;
    c["cpu_fps"] = cpu > 0 ? frames / cpu : 0;
    c["us_per_frame"] = frames > 0 ? seconds * 1e6 / frames : 0;
    for (const char *stage : kStages) {
        const double us = end.stage_us.count(stage) ? end.stage_us.at(stage) : 0;
        const double was = before.stage_us.count(stage) ? before.stage_us.at(stage) : 0;
        c[std::string("us_") + stage] = frames > 0 ? (us - was) / frames : 0;
    }
    c["idle_passes"] = end.idle_passes - before.idle_passes;
    return c;
}

void set_counters(benchmark::State &state, const RunFigures &end, const RunFigures &before) {
    for (const auto &[name, value] : counters_of(end, before)) state.counters[name] = value;
}

void BM_WholeFrame(benchmark::State &state) {
    RunFigures f;
    for (auto _ : state) {
        f = run_once("", state.range(0));
        if (!f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        state.SetIterationTime(f.seconds);
    }
    set_counters(state, f, RunFigures());
}
BENCHMARK(BM_WholeFrame)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A run of one frame, from the process's start to its end; the time is the
// median run's (a shell starting the program is part of it, about 1 ms).
void BM_FirstFrame(benchmark::State &state) {
    std::vector<double> walls;
    for (auto _ : state) {
        double wall = 0;
        const RunFigures f = run_once("", 1, &wall);
        if (!f.error.empty()) {
            state.SkipWithError(f.error.c_str());
            return;
        }
        state.SetIterationTime(wall);
        walls.push_back(wall);
    }
    if (walls.empty()) return;
    std::sort(walls.begin(), walls.end());
    state.counters["median_ms"] = walls[walls.size() / 2] * 1e3;
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The stretches' scripts and start frames, written on first use; empty
// when that failed.
struct Stretches {
    std::string dir;
    std::map<std::string, int64_t> start;
};
const Stretches &stretches() {
    static const Stretches made = [] {
        Stretches s;
        const std::string out = user_dir() + "/stretches";
        const std::string cmd = TVXQ77_STRETCH_SCRIPTS " " + program() +
                                " " TVXQ77_SYNTHETIC_CART " " TVXQ77_WHOLE_GAME_PADS " " + out;
        // A stretch whose run failed is missing from the list (the command
        // then ends with status 1); the others are still timed.
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "stretch_scripts.py: a stretch's run failed (above)\n");
        FILE *f = std::fopen((out + "/stretches.txt").c_str(), "r");
        if (!f) return s;
        char name[16];
        long long frame;
        while (std::fscanf(f, "%15s %lld", name, &frame) == 2) s.start[name] = frame;
        std::fclose(f);
        s.dir = out;
        return s;
    }();
    return made;
}

// A stretch of the scripted game, "menu", "play", "music" or "busy", of range(0)
// frames.
void BM_Stretch(benchmark::State &state, const char *name) {
    const Stretches &s = stretches();
    if (s.dir.empty() || !s.start.count(name)) {
        state.SkipWithError("the scripted run to the stretch failed");
        return;
    }
    const std::string args = "--load-state " + s.dir + "/" + name + ".state --input-script " +
                             s.dir + "/" + name + ".txt";
    std::map<std::string, std::vector<double>> values;
    for (auto _ : state) {
        const RunFigures f = run_once(args, state.range(0));
        const std::string error = !f.error.empty() ? f.error
                                  : f.resumed      ? std::string()
                                              : "the stretch's state did not go on from its place";
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::max(f.seconds, 1e-9));
        for (const auto &[counter, value] : counters_of(f, RunFigures()))
            values[counter].push_back(value);
    }
    // Each counter is the median of the iterations' own: a run can be slowed
    // by a busy machine.
    for (auto &[counter, list] : values) {
        std::sort(list.begin(), list.end());
        state.counters[counter] = list[list.size() / 2];
    }
}
BENCHMARK_CAPTURE(BM_Stretch, menu, "menu")
    ->Arg(1800)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Stretch, play, "play")
    ->Arg(1800)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Stretch, music, "music")
    ->Arg(kMusicFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Stretch, busy, "busy")
    ->Arg(kBusyFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
