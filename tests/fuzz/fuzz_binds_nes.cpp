// The NES keyboard store (keybinds.ini): keys applied through the adapter are
// the keys a fresh read of the rewritten file gives.
#include <cstring>

#include "input/binds/consoles/kb_nes_gb.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("keybinds.ini");
    fuzz::write(p, data, size);
    nes_binds_forget();
    vui_nes_binds_init(p.c_str());
    NesBindsStore first = *nes_binds_store();
    for (int player = 0; player < 4; player++)
        FUZZ_CHECK(kbn_apply(&kKbNes, p.c_str(), player, first.keys[player]) == 8);
    nes_binds_forget();
    vui_nes_binds_init(p.c_str());
    const NesBindsStore &again = *nes_binds_store();
    FUZZ_CHECK(std::memcmp(first.keys, again.keys, sizeof first.keys) == 0);
    FUZZ_CHECK(std::memcmp(first.camera, again.camera, sizeof first.camera) == 0);
    FUZZ_CHECK(first.zapper_mouse == again.zapper_mouse &&
               first.zapper_crosshair == again.zapper_crosshair);
    nes_binds_forget();
    return 0;
}
