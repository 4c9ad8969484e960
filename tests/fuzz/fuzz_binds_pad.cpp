// The pad-binding store (input.ini): whatever a load makes of a file, the
// file it writes loads back to the same shared mapping and pad overrides.
#include <cstring>

#include "input/binds/consoles/pad_binds.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// Sources are compared as texts: the bytes after a terminator are not part
// of a binding.
bool same_sources(const char (*a)[kPadSourceLen], const char (*b)[kPadSourceLen]) {
    for (int i = 0; i < kPadMaxInputs; i++)
        if (std::strcmp(a[i], b[i]) != 0) return false;
    return true;
}

bool same(const PadStore &a, const PadStore &b) {
    if (!same_sources(a.shared, b.shared)) return false;
    for (int i = 0; i < kPadOverrides; i++) {
        const PadOverride &x = a.overrides[i];
        if (!x.in_use) continue;
        const PadOverride *y = nullptr;
        for (int j = 0; j < kPadOverrides; j++)
            if (b.overrides[j].in_use && std::strcmp(b.overrides[j].guid, x.guid) == 0)
                y = &b.overrides[j];
        if (!y) return false;
        if (std::strcmp(x.name, y->name) != 0 || x.deadzone != y->deadzone ||
            x.name_custom != y->name_custom)
            return false;
        if (!same_sources(x.sources, y->sources)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("input.ini");
    for (const PadSpec *spec : {&kPsxPadSpec, &kN64PadSpec}) {
        fuzz::write(p, data, size);
        vui_pad_binds_forget_all();
        PadStore *s = ensure_init(spec, p.c_str());
        FUZZ_CHECK(s != nullptr);
        static PadStore first;
        first = *s;
        FUZZ_CHECK(write_ini(s, p.c_str()) == 1);
        vui_pad_binds_forget_all();
        PadStore *again = ensure_init(spec, p.c_str());
        FUZZ_CHECK(again != nullptr);
        FUZZ_CHECK(same(first, *again));
    }
    vui_pad_binds_forget_all();
    return 0;
}
