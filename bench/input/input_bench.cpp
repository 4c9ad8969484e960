// Per-frame pad collection and one binding-store rewrite, the two input paths
// whose cost a user could notice (every frame / every rebind).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/binds/gen_binds.h"
#include "input/binds/launcher_ini.h"
#include "input/pad_input.h"

namespace {

// Times pad collection and the two settings writers on fixed, made-up input. The host callbacks
// answer for the keyboard and controller, so collection runs without real devices. The two write
// benchmarks fill a scratch file before the timed loop, change one value per pass, and delete the
// file and its folder at the end.
uint8_t s_keys[512];
const uint8_t *bench_keyboard(int *n) {
    *n = 512;
    return s_keys;
}
// Odd-numbered buttons read as pressed, even ones as released.
int bench_button(SDL_GameController *, int b) { return b & 1; }
int bench_axis(SDL_GameController *, int a) { return a * 4000; }
int bench_attached(SDL_GameController *) { return 1; }

void BM_CollectSimInput(benchmark::State &state) {
    static const PadInputHost host = {bench_keyboard, bench_button, bench_axis, bench_attached};
    pad_input_set_host(&host);
    input_map_set_defaults(&g_input_map);
    // Only its address is used, as a non-null handle; the callbacks above ignore the controller
    // they get.
    static int fake_pad;
    pad_input_attach(0, (SDL_GameController *)&fake_pad, 1);
    s_keys[82] = 1;
    uint64_t frame = 0;
    for (auto _ : state) {
        pad_input_set_frame(frame++);
        SimInput in;
        collect_sim_input(&in);
        benchmark::DoNotOptimize(in);
    }
    pad_input_attach(0, nullptr, -1);
    pad_input_set_host(nullptr);
}
BENCHMARK(BM_CollectSimInput);

std::string scratch_file(const char *name) {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/tvxq_input_bench_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    return dir + "/" + name;
}

// A settings.ini of realistic size: other sections around six player sections.
void BM_GenWritePlayer(benchmark::State &state) {
    std::string path = scratch_file("settings.ini");
    FILE *f = fopen(path.c_str(), "w");
    for (int s = 0; s < 20; ++s) {
        fprintf(f, "[section%d]\n", s);
        for (int k = 0; k < 10; ++k) fprintf(f, "key%d = value%d\n", k, k);
    }
    fclose(f);
    gen_binds_forget();
    gen_binds_ready(path.c_str());
    for (int p = 0; p < 6; ++p) gen_write_player(path.c_str(), p);
    int key = 4;
    for (auto _ : state) {
        // The key runs from 4 to 255, then wraps to 0, so each pass sets a different key from the
        // one before.
        gen_binds_set_key(2, 0, key++ & 255);
        benchmark::DoNotOptimize(gen_write_player(path.c_str(), 2));
    }
    unlink(path.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(BM_GenWritePlayer);

void BM_KvWrite(benchmark::State &state) {
    std::string path = scratch_file("config.ini");
    for (int i = 0; i < 21; ++i)
        launcher_ini_kv_write(path.c_str(), "KeyMap", kHotkeyKey[i], kHotkeyDef[i]);
    int n = 0;
    // The value alternates, F1 on the first pass and Tab on the second, so no pass writes the
    // value already stored.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            launcher_ini_kv_write(path.c_str(), "KeyMap", "Turbo", (n++ & 1) ? "Tab" : "F1"));
    unlink(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}
BENCHMARK(BM_KvWrite);

}  // namespace
