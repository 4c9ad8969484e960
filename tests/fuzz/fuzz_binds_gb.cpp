// The Game Boy store (keyboard lines of runtime_prefs.ini): the rewritten
// file reads back to the same keys.
#include "input/binds/consoles/kb_nes_gb.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("runtime_prefs.ini");
    fuzz::write(p, data, size);
    gb_binds_forget();
    gb_binds_ready(p.c_str());
    int first[8][2];
    for (int r = 0; r < 8; r++)
        for (int s = 0; s < 2; s++) first[r][s] = gb_binds_key(r, s);
    FUZZ_CHECK(gb_write_prefs(p.c_str()) == 1);
    gb_binds_forget();
    gb_binds_ready(p.c_str());
    for (int r = 0; r < 8; r++)
        for (int s = 0; s < 2; s++) FUZZ_CHECK(gb_binds_key(r, s) == first[r][s]);
    gb_binds_forget();
    return 0;
}
