// The commit Play runs for the mod choices: sixteen preloaded features, all
// switched on with a changed option each, written into settings.ini with the
// built-in packages' sections (through the durable writer, so the time
// includes its sync).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_config.h"
#include "app/app_mods.h"
#include "app/app_preloaded.h"

namespace {

// The target's SHA-256 field is just 64 letters a, the length of a hex digest. The ids f0 to f15
// and the option name "level" are repeated by the loop that sets the choices in the benchmark, so
// change both together.
std::string manifest16() {
    std::string m =
        "format_version = 1\nid = \"bench\"\nversion = \"1\"\nname = \"Bench\"\n"
        "[[target]]\ngame_id = \"tvxq77\"\nrom_sha256 = \"" +
        std::string(64, 'a') + "\"\n";
    for (int i = 0; i < 16; i++) {
        const std::string id = "f" + std::to_string(i);
        m += "[[feature]]\nid = \"" + id + "\"\nname = \"Feature " + id + "\"\n";
        // The benchmark sets 75, which lies within 0 to 100, falls on a step of 5 and differs from
        // the default of 50.
        m += "[[option]]\nfeature = \"" + id +
             "\"\nid = \"level\"\nlabel = \"Level\"\ntype = \"integer\"\nmin = 0\nmax = 100\n"
             "step = 5\ndefault = 50\n";
    }
    return m;
}

void BM_ModCommit16Features(benchmark::State &state) {
    // A writable array, because mkdtemp replaces the X's in place; tmpl then holds the new
    // folder's name.
    char tmpl[] = "/tmp/tvxq_mods_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    const std::string settings = dir + "/settings.ini";
    genesis_preloaded_mod::reset_for_tests();
    app_config_defaults(&g_app_config);
    app_input_defaults();
    if (!genesis_preloaded_mod::manifest_text(manifest16(), "tvxq77")) {
        state.SkipWithError("the manifest was refused");
        return;
    }
    genesis_preloaded_mod_initialize(settings.c_str(), "tvxq77");
    const RecompLauncherCModProvider *p = app_config_video_mods(nullptr, settings.c_str());
    // The choices are made once, before the timed loop, so each iteration commits the same sixteen
    // and only the commit is measured.
    for (int i = 0; i < 16; i++) {
        const std::string id = "f" + std::to_string(i);
        p->enable(nullptr, "bench", id.c_str(), 1);
        p->set_option(nullptr, "bench", id.c_str(), "level", "75");
    }
    for (auto _ : state) {
        if (!p->commit(nullptr, "")) {
            state.SkipWithError("the commit failed");
            // Leaves the loop instead of returning, so the clean-up below still runs after a
            // failed commit.
            break;
        }
    }
    genesis_preloaded_mod::reset_for_tests();
    app_config_set_mod_writer(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ModCommit16Features)->Unit(benchmark::kMillisecond);

}  // namespace
