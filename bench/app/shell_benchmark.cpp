// Per-frame cost of the whole runtime with an idle game: runs
// `tvxq77 --benchmark N` on a synthetic image and reports what its
// KORVANE_BENCHMARK line measured.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/synthetic_rom.h"

#ifndef TVXQ77_EXE
#error "TVXQ77_EXE must name the tvxq77 executable"
#endif

namespace {

// The static path is empty only on the first call, which builds and writes the image; later calls
// return the same file.
std::string image_path() {
    static std::string path;
    if (path.empty()) {
        char tmpl[] = "/tmp/tvxq_bench_XXXXXX";
        const char *dir = mkdtemp(tmpl);
        path = std::string(dir ? dir : "/tmp") + "/bench.bin";
        tvxq_test::SyntheticRom rom;
        // Must come before write_file, which puts the image on disk as it stands at that moment.
        rom.match_build_identity();
        rom.write_file(path);
    }
    return path;
}

void BM_ShellBenchmarkMode(benchmark::State &state) {
    std::string img = image_path();
    // For example, /tmp/tvxq_bench_ab12cd/bench.bin gives /tmp/tvxq_bench_ab12cd, so the child's
    // user folder is the one holding the image.
    std::string dir = img.substr(0, img.rfind('/'));
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy GENESIS_USER_DIR=" + dir +
                      " " TVXQ77_EXE " " + img + " --benchmark " + std::to_string(state.range(0)) +
                      " 2>/dev/null";
    double fps = 0, cpu_ms = 0;
    for (auto _ : state) {
        FILE *p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("cannot start tvxq77");
            return;
        }
        char line[4096];
        nlohmann::json j;
        // Reads until the child closes its output; if several lines match, the last one counts.
        // The prefix with its space is 18 characters, hence substr(18).
        while (std::fgets(line, sizeof line, p)) {
            std::string s = line;
            if (s.rfind("KORVANE_BENCHMARK ", 0) == 0) j = nlohmann::json::parse(s.substr(18));
        }
        pclose(p);
        // Still null when no line matched. popen succeeds once the shell starts, so a program that
        // fails to run shows up here.
        if (j.is_null()) {
            state.SkipWithError("no KORVANE_BENCHMARK line");
            return;
        }
        // The time counted is what the child reports, not the wall time around popen.
        state.SetIterationTime(j["seconds"].get<double>());
        fps = j["fps"].get<double>();
        double frames = j["frames"].get<double>();
        // With 600 frames and 1.5 CPU seconds this is 2.5 ms; zero frames give 0 instead of a
        // division by zero. Both counters keep the last iteration's values.
        cpu_ms = frames > 0 ? j["cpu_seconds"].get<double>() * 1000.0 / frames : 0;
    }
    state.counters["fps"] = fps;
    state.counters["cpu_ms_per_frame"] = cpu_ms;
}
BENCHMARK(BM_ShellBenchmarkMode)
    ->Arg(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
