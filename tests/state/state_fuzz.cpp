/*
 * Feeds arbitrary bytes to the three state loaders and aborts the process when a refused input
 * left a trace. The rollback and save-state paths compare machine digests taken before and after
 * the load, while the battery path compares the RAM itself. File inputs go through one scratch
 * folder, made on first use and removed at exit, and each call overwrites the previous input.
 */
#include "state_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/machine.h"
#include "state/battery_ram.h"
#include "state/local_states.h"
#include "state/rb_state.h"

namespace state_test {

namespace {

rb_digest digest() {
    rb_digest d;
    genesis_rb_digest(&d);
    return d;
}

// Call only after a refusal, with a digest taken before the load; an accepted input may change the
// machine.
void require_unchanged(const rb_digest &before, const char *what) {
    rb_digest after = digest();
    if (std::memcmp(&before, &after, sizeof before) != 0) {
        std::fprintf(stderr, "refused %s changed the machine\n", what);
        std::abort();
    }
}

// Lives to the end of the process (never destroyed), so the exit handler
// still finds the name.
const std::string &scratch_dir() {
    static const std::string *dir = [] {
        std::string t =
            (std::filesystem::temp_directory_path() / "tvxq-state-fuzz-XXXXXX").string();
        const char *made = mkdtemp(t.data());
        auto *name = new std::string(made ? made : ".");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch_dir(), ec);
        });
        return name;
    }();
    return *dir;
}

void put(const std::string &path, const uint8_t *data, size_t size) {
    // Mode wb truncates, so no tail of a longer earlier input survives, and size 0 leaves an empty
    // file.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

int fuzz_rollback_blob(const uint8_t *data, size_t size) {
    const rb_digest before = digest();
    // An accepted blob stays loaded; a caller that needs its old state must restore it.
    if (genesis_rb_load(data, size)) return 1;
    // A well-framed blob may be refused by a later section after earlier
    // ones were restored; only a malformed one must change nothing.
    if (!genesis_rb_framing_ok(data, size)) require_unchanged(before, "blob");
    return 0;
}

int fuzz_state_file(const uint8_t *data, size_t size) {
    const std::string path = scratch_dir() + "/fuzz.bin";
    put(path, data, size);
    const rb_digest before = digest();
    if (runner_load_state_file(path.c_str())) return 1;
    require_unchanged(before, "state file");
    return 0;
}

int fuzz_battery_file(const uint8_t *data, size_t size) {
    const std::string dir = scratch_dir();
    put(dir + "/fuzz.srm", data, size);
    runner_sram_reset();
    // Copies the whole array, not just the size in use, so a stray write beyond that size shows
    // too.
    std::vector<uint8_t> before(g_machine.bus.sram, g_machine.bus.sram + sizeof g_machine.bus.sram);
    runner_sram_init_and_load("fuzz.bin", dir.c_str());
    // Read before the closing reset, so that the answer still describes this load.
    const bool loaded = sram_loaded_at_boot() != 0;
    if (!loaded && std::memcmp(before.data(), g_machine.bus.sram, before.size()) != 0) {
        std::fputs("refused battery file changed the battery RAM\n", stderr);
        std::abort();
    }
    runner_sram_reset();
    return loaded ? 1 : 0;
}

}  // namespace state_test
