// The Genesis binding store (the [input.pN] sections of settings.ini): what
// the reader takes from any file, the rewriter writes so that a fresh read
// takes the same bindings again.
#include "input/binds/gen_binds.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

struct Snapshot {
    int key[kGenPlayers][kGenButtons];
    PadBinding pad[kGenPlayers][kGenButtons];
};

Snapshot take() {
    Snapshot s;
    for (int p = 0; p < kGenPlayers; p++)
        for (int b = 0; b < kGenButtons; b++) {
            s.key[p][b] = gen_binds_key(p, b);
            s.pad[p][b] = gen_binds_pad(p, b);
        }
    return s;
}

bool same(const Snapshot &a, const Snapshot &b) {
    for (int p = 0; p < kGenPlayers; p++)
        for (int i = 0; i < kGenButtons; i++) {
            if (a.key[p][i] != b.key[p][i]) return false;
            const PadBinding &x = a.pad[p][i], &y = b.pad[p][i];
            if (x.kind != y.kind || (x.kind && x.index != y.index) ||
                (x.kind == 2 && (x.sign < 0) != (y.sign < 0)))
                return false;
        }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("settings.ini");
    fuzz::write(p, data, size);
    gen_binds_forget();
    gen_binds_ready(p.c_str());
    Snapshot first = take();
    for (int player = 0; player < kGenPlayers; player++)
        FUZZ_CHECK(gen_write_player(p.c_str(), player) == 1);
    gen_binds_forget();
    gen_binds_ready(p.c_str());
    FUZZ_CHECK(same(first, take()));
    gen_binds_forget();
    return 0;
}
