// The machine image and its rollback section: a refused image changes
// nothing; an accepted one saves to bytes that load again and save the same.
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/state/machine_state.h"
#include "tests/fuzz/fuzz_patch.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

std::vector<uint8_t> save() {
    std::vector<uint8_t> s(machine_rb_save(nullptr, 0));
    FUZZ_CHECK(machine_rb_save(s.data(), s.size()) == s.size());
    return s;
}

void try_section(const std::vector<uint8_t> &image) {
    std::vector<uint8_t> before = save();
    if (!machine_rb_load(image.data(), image.size())) {
        FUZZ_CHECK(save() == before);
        return;
    }
    std::vector<uint8_t> first = save();
    FUZZ_CHECK(machine_rb_load(first.data(), first.size()) == 1);
    FUZZ_CHECK(save() == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::vector<uint8_t> base = save();
    FUZZ_CHECK(machine_rb_load(base.data(), base.size()) == 1);
    try_section(std::vector<uint8_t>(data, data + size));
    try_section(fuzz::patched(base, data, size));
    // The same image as the machine block of a state file.
    std::vector<uint8_t> block = fuzz::patched(base, data, size);
    FILE *f = fmemopen(block.data(), block.size(), "rb");
    if (f) {
        std::vector<uint8_t> before = save();
        if (!machine_load_state(f)) FUZZ_CHECK(save() == before);
        std::fclose(f);
    }
    FUZZ_CHECK(machine_rb_load(base.data(), base.size()) == 1);
    return 0;
}
