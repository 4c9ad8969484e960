// Keyboard profile files: any file reads for every console adapter without
// harm, into keys the adapter can hold.
#include "input/binds/consoles/kb_generic_psx.h"
#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/kb_profiles.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("profile.ini");
    fuzz::write(p, data, size);
    for (const KeyboardAdapter *a : {&kKbNes, &kKbGb, &kPsxAdapter}) {
        int keys[64] = {0};
        for (int player = 0; player < 2; player++) {
            kbp_generic_read(a, player, p.c_str(), keys);
            for (int i = 0; i < a->buttons * a->slots && i < 64; i++)
                FUZZ_CHECK(keys[i] >= 0 && keys[i] < 4096);
        }
    }
    int first[kPsxInputs], second[kPsxInputs];
    psx_kb_read_profile_row(p.c_str(), 0, first, second);
    return 0;
}
