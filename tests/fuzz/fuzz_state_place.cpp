// Place files beside a state: a refused place changes nothing; an accepted
// one leaves a parked fiber whose place can be made and taken again. The
// input is tried as a place file as it is; then fitted to this build and
// sealed as this build seals its own places (the corpus holds real places
// of another build and data folder: its build identity, program bounds and
// state key replaced, the seal made again under the scratch folder's place
// key), which reaches the checks behind the seal; and, where this build can
// make a place of its own, as a change of that place, sealed again.
#include <cstring>
#include <vector>

#include "base/build_id.h"
#include "base/sha256.h"
#include "runtime/machine_links.h"
#include "runtime/schedule/fiber.h"
#include "state/place_key.h"
#include "state/state_place.h"
#include "tests/fuzz/fuzz_patch.h"
#include "tests/fuzz/fuzz_util.h"
#include "tests/fuzz/state_fuzz_setup.h"

extern "C" char __executable_start[];
extern "C" char _end[];

namespace {

const StateFileKey kKey{};

void never_entered() {}

void put64(std::vector<uint8_t> &b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }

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

// A place of another build as this build would have written it for kKey.
std::vector<uint8_t> fitted(const uint8_t *data, size_t size) {
    std::vector<uint8_t> b(data, data + size);
    if (b.size() < kPlaceHeaderSize + kSha256Size) return b;
    std::memset(b.data() + 8, 0, 40);
    const BaseBuildId &id = base_build_id();
    b[48] = static_cast<uint8_t>(id.size);
    std::memset(b.data() + 49, 0, kBuildIdMax);
    std::memcpy(b.data() + 49, id.bytes, id.size);
    put64(b, 104, reinterpret_cast<uintptr_t>(__executable_start));
    put64(b, 112, reinterpret_cast<uintptr_t>(_end));
    std::string why;
    FUZZ_CHECK(state_place_seal(b.data(), b.size(), &why));
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::state_machine_once();
    // A game fiber made and never entered: parked at its start. A build
    // whose stack is not at its fixed address has no valid place to change.
    static const std::vector<uint8_t> base = [] {
        place_key_set_folder(fuzz::scratch() + "/");
        g_machine_links.tvxq77_call_entry_point = never_entered;
        fiber_convert_thread();
        std::vector<uint8_t> b;
        std::string why;
        if (!state_place_make(kKey, &b, &why)) b.clear();
        return b;
    }();
    try_place(std::vector<uint8_t>(data, data + size), base);
    try_place(fitted(data, size), base);
    if (base.empty()) return 0;
    std::vector<uint8_t> changed = fuzz::patched(base, data, size);
    try_place(changed, base);
    std::string why;
    FUZZ_CHECK(state_place_seal(changed.data(), changed.size(), &why));
    try_place(changed, base);
    return 0;
}
