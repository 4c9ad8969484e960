// keybinds.ini as the generic store and as the PlayStation keyboard store:
// each writes a file that reads back to the same keys.
#include "input/binds/consoles/kb_generic_psx.h"
#include "tests/fuzz/fuzz_util.h"

// Feeds one input to both stores through two separate files, so neither store's rewrite changes
// what the other reads. Each half loads, copies out the keys, has the store write its file, then
// forgets and loads again to compare.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string g = fuzz::path("generic.ini"), x = fuzz::path("psx.ini");
    fuzz::write(g, data, size);
    fuzz::write(x, data, size);

    generic_binds_forget();
    generic_binds_prepare(g.c_str());
    int keys[kGenericPlayers][kGenericButtons];
    for (int p = 0; p < kGenericPlayers; p++)
        for (int b = 0; b < kGenericButtons; b++) keys[p][b] = generic_binds_key(p, b);
    // Takes no path, so it has to run while the store is still prepared for g; the reload below
    // expects the keys just read, not a default set.
    FUZZ_CHECK(write_defaults() == 1);
    generic_binds_forget();
    generic_binds_prepare(g.c_str());
    for (int p = 0; p < kGenericPlayers; p++)
        for (int b = 0; b < kGenericButtons; b++) FUZZ_CHECK(generic_binds_key(p, b) == keys[p][b]);
    generic_binds_forget();

    psx_binds_forget();
    psx_binds_ready(x.c_str());
    // The last index is the slot: two keys per input.
    int first[kPsxPlayers][kPsxInputs][2];
    for (int p = 0; p < kPsxPlayers; p++)
        for (int r = 0; r < kPsxInputs; r++)
            for (int s = 0; s < 2; s++) first[p][r][s] = psx_binds_key(p, r, s);
    FUZZ_CHECK(psx_kb_write_ini(x.c_str()) == 1);
    psx_binds_forget();
    psx_binds_ready(x.c_str());
    for (int p = 0; p < kPsxPlayers; p++)
        for (int r = 0; r < kPsxInputs; r++)
            for (int s = 0; s < 2; s++) FUZZ_CHECK(psx_binds_key(p, r, s) == first[p][r][s]);
    psx_binds_forget();
    return 0;
}
