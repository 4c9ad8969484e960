// The state file reader: any text is read without harm, and the choices it
// yields, written and read back, are the same choices (with every feature's
// enabled state now counted as set and empty resource paths dropped, as the
// format defines; entries under an empty id, which only a hand-edited file
// can make, never get values), and writing them again gives the same text.
#include <string>

#include "mods/runtime.h"
#include "tests/fuzz/fuzz_util.h"

using namespace RevazeRov;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Runtime first;
    read_state_text(first, std::string(reinterpret_cast<const char *>(data), size));
    for (auto &[id, ps] : first.selections) {
        for (auto &[fid, fs] : ps.features) {
            // An empty id never counts as set, so such a feature's enabled
            // line is not applied on reading.
            fs.enabled_set = !fid.empty();
            std::erase_if(fs.resources, [](const auto &r) { return r.second.empty(); });
        }
    }
    const std::string text = write_state_text(first.selections);
    Runtime second;
    read_state_text(second, text);
    FUZZ_CHECK(second.selections == first.selections);
    FUZZ_CHECK(write_state_text(second.selections) == text);
    return 0;
}
