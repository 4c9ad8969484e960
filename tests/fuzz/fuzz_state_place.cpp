// Place files beside a state: a refused place changes nothing; an accepted
// one leaves a parked fiber whose place can be made and taken again. The
// input is tried as a place file, as a changed valid place, and as that
// change with the file's own digest made again (which reaches the checks
// behind the digest).
#include <vector>

#include "base/sha256.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "state/state_place.h"
#include "tests/fuzz/fuzz_patch.h"
#include "tests/fuzz/fuzz_util.h"
#include "tests/fuzz/state_fuzz_setup.h"

namespace {

const StateFileKey kKey{};

void never_entered() {}

void try_place(const std::vector<uint8_t> &bytes, const std::vector<uint8_t> &base) {
    const rb_digest before = fuzz::state_digest();
    std::string why;
    if (state_place_apply(bytes.data(), bytes.size(), kKey, &why) == PlaceLoad::Restored) {
        std::vector<uint8_t> again;
        if (state_place_make(kKey, &again, &why))
            FUZZ_CHECK(state_place_apply(again.data(), again.size(), kKey, &why) ==
                       PlaceLoad::Restored);
    } else {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(fuzz::same_digest(fuzz::state_digest(), before));
    }
    if (!base.empty())
        FUZZ_CHECK(state_place_apply(base.data(), base.size(), kKey, &why) == PlaceLoad::Restored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::state_machine_once();
    // A game fiber made and never entered: parked at its start. A build
    // whose stack is not at its fixed address has no valid place to change.
    static const std::vector<uint8_t> base = [] {
        g_machine_links.tvxq77_call_entry_point = never_entered;
        fiber_convert_thread();
        std::vector<uint8_t> b;
        std::string why;
        if (!state_place_make(kKey, &b, &why)) b.clear();
        return b;
    }();
    try_place(std::vector<uint8_t>(data, data + size), base);
    if (base.empty()) return 0;
    std::vector<uint8_t> changed = fuzz::patched(base, data, size);
    try_place(changed, base);
    base_sha256(changed.data(), changed.size() - kSha256Size,
                changed.data() + changed.size() - kSha256Size);
    try_place(changed, base);
    return 0;
}
