// The N64 input.cfg store: the saved file loads back to the same fields.
#include <cstring>

#include "input/binds/consoles/kb_n64_snes.h"
#include "tests/fuzz/fuzz_util.h"

// Loads the input, saves it over the same file and loads that again, comparing kind and value of
// both slots of each keyboard and pad input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("input.cfg");
    fuzz::write(p, data, size);
    n64_store_forget();
    n64_store_ready(p.c_str());
    // A copy, not a reference: the store is forgotten and loaded again before the comparison.
    N64Store first = *n64_store();
    FUZZ_CHECK(n64_save_file(p.c_str()) == 1);
    n64_store_forget();
    n64_store_ready(p.c_str());
    const N64Store &again = *n64_store();
    for (int i = 0; i < kN64Inputs; i++)
        for (int f = 0; f < 2; f++) {
            FUZZ_CHECK(first.kb[i][f].kind == again.kb[i][f].kind &&
                       first.kb[i][f].value == again.kb[i][f].value);
            FUZZ_CHECK(first.pad[i][f].kind == again.pad[i][f].kind &&
                       first.pad[i][f].value == again.pad[i][f].value);
        }
    n64_store_forget();
    return 0;
}
