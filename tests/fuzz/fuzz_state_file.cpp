// Save-state files: a refused file names itself and changes nothing; an
// accepted one leaves a machine that saves and loads again.
#include <vector>

#include "state/local_states.h"
#include "tests/fuzz/fuzz_patch.h"
#include "tests/fuzz/fuzz_util.h"
#include "tests/fuzz/state_fuzz_setup.h"

namespace {

// Writes candidate bytes to a file, loads it as a save state and checks the machine afterwards.
// The raw input goes first, then a patched copy of a state saved on the first run. An accepted
// file must save and load again, but no digests are compared on that path.
void try_file(const std::vector<uint8_t> &bytes) {
    const std::string p = fuzz::path("input.bin");
    fuzz::write(p, bytes.data(), bytes.size());
    const rb_digest before = fuzz::state_digest();
    if (!runner_load_state_file(p.c_str())) {
        FUZZ_CHECK(fuzz::same_digest(fuzz::state_digest(), before));
        return;
    }
    const std::string again = fuzz::path("again.bin");
    FUZZ_CHECK(runner_save_state_file(again.c_str()) == 1);
    FUZZ_CHECK(runner_load_state_file(again.c_str()) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::state_machine_once();
    static const std::vector<uint8_t> base = [] {
        const std::string p = fuzz::path("base.bin");
        FUZZ_CHECK(runner_save_state_file(p.c_str()) == 1);
        const std::string s = fuzz::read(p);
        return std::vector<uint8_t>(s.begin(), s.end());
    }();
    try_file(std::vector<uint8_t>(data, data + size));
    try_file(fuzz::patched(base, data, size));
    // An accepted try leaves its own state in the machine, so the base is loaded back before the
    // next input.
    const std::string p = fuzz::path("base.bin");
    FUZZ_CHECK(runner_load_state_file(p.c_str()) == 1);
    return 0;
}
