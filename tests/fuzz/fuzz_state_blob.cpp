// Rollback blobs: a refused blob changes nothing; an accepted one saves to a
// blob that loads again to the same digest.
#include <vector>

#include "tests/fuzz/fuzz_patch.h"
#include "tests/fuzz/fuzz_util.h"
#include "tests/fuzz/state_fuzz_setup.h"

namespace {

// Feeds blobs to the rollback loader and compares machine digests around each load. The input is
// tried as it is, then as changes to a blob of the machine made once on the first run. Each try
// ends by loading that blob, so the next starts from the same state.
std::vector<uint8_t> blob_of_machine() {
    std::vector<uint8_t> b(genesis_rb_bound());
    // Cut to the bytes written; a save that returns 0 leaves it empty and fails the check.
    b.resize(genesis_rb_save_untracked(b.data(), b.size()));
    FUZZ_CHECK(!b.empty());
    return b;
}

void try_blob(const std::vector<uint8_t> &blob, const std::vector<uint8_t> &base) {
    const rb_digest before = fuzz::state_digest();
    if (genesis_rb_load(blob.data(), blob.size())) {
        const std::vector<uint8_t> again = blob_of_machine();
        const rb_digest loaded = fuzz::state_digest();
        FUZZ_CHECK(genesis_rb_load(again.data(), again.size()) == 1);
        FUZZ_CHECK(fuzz::same_digest(fuzz::state_digest(), loaded));
    } else {
        FUZZ_CHECK(fuzz::same_digest(fuzz::state_digest(), before));
    }
    FUZZ_CHECK(genesis_rb_load(base.data(), base.size()) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::state_machine_once();
    static const std::vector<uint8_t> base = blob_of_machine();
    try_blob(std::vector<uint8_t>(data, data + size), base);
    try_blob(fuzz::patched(base, data, size), base);
    return 0;
}
