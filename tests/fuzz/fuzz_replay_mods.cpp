// Fuzz target: a ".mods.txt" restored into a provider that accepts
// everything; the restore must refuse bad lines and unsafe resource paths
// without crashing and hand the provider only well-formed, safe lines.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "state/feedback_replay.h"
#include "state/feedback_replay_parse.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

int resource_set(void *, const char *, const char *, const char *, const char *path) {
    if (!feedback_replay_parse::resource_path_safe(path)) std::abort();
    return 1;
}
int yes4(void *, const char *, const char *, const char *, const char *) { return 1; }
int enable(void *, const char *, const char *, int) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string base = fuzz::path("m.replay");
    std::FILE *f = std::fopen((base + ".mods.txt").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    ReplayModProvider p{};
    p.enable = enable;
    p.set_option = yes4;
    p.resource_set = resource_set;
    genesis_replay_mods(&p, base.c_str());
    genesis_replay_reset_for_tests();
    return 0;
}
