// The FM chip's rollback section and state-file block: a refused image
// changes nothing; an accepted one saves to bytes that load again and save
// the same.
#include <cstdio>
#include <vector>

#include "audio/ym2612.h"
#include "tests/fuzz/fuzz_patch.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// The call with a null buffer only asks for the size; the second call must then fill exactly that
// many bytes.
std::vector<uint8_t> save() {
    std::vector<uint8_t> s(ym2612_section_save(nullptr, 0));
    FUZZ_CHECK(ym2612_section_save(s.data(), s.size()) == s.size());
    return s;
}

// An accepted image is not compared with the save directly, since the two may differ in bytes; the
// save made after loading it is what must survive another round.
void try_section(const std::vector<uint8_t> &image) {
    std::vector<uint8_t> before = save();
    if (!ym2612_section_load(image.data(), image.size())) {
        FUZZ_CHECK(save() == before);
        return;
    }
    std::vector<uint8_t> first = save();
    FUZZ_CHECK(ym2612_section_load(first.data(), first.size()) == 1);
    FUZZ_CHECK(save() == first);
}

// Writes the state-file block into a 2 MiB memory file (1 << 21 bytes). The position is read
// before fclose, while the stream still exists, and cuts the buffer to the bytes written.
std::vector<uint8_t> block() {
    std::vector<uint8_t> out(1 << 21);
    FILE *f = fmemopen(out.data(), out.size(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(ym2612_save_state(f) == 1);
    long n = std::ftell(f);
    std::fclose(f);
    out.resize(size_t(n));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        ym2612_init();
        return true;
    }();
    (void)ready;
    // Both statics are filled on the first call, after the init and before any input is loaded, so
    // later inputs patch the same starting images.
    static const std::vector<uint8_t> base = save();
    static const std::vector<uint8_t> base_block = block();
    FUZZ_CHECK(ym2612_section_load(base.data(), base.size()) == 1);
    try_section(std::vector<uint8_t>(data, data + size));
    try_section(fuzz::patched(base, data, size));
    for (const std::vector<uint8_t> &image :
         {std::vector<uint8_t>(data, data + size), fuzz::patched(base_block, data, size)}) {
        if (image.empty()) continue;
        // fmemopen wants a writable pointer, and image is const.
        std::vector<uint8_t> copy = image;
        FILE *f = fmemopen(copy.data(), copy.size(), "rb");
        if (!f) continue;
        std::vector<uint8_t> before = save();
        if (!ym2612_load_state(f)) FUZZ_CHECK(save() == before);
        std::fclose(f);
    }
    FUZZ_CHECK(ym2612_section_load(base.data(), base.size()) == 1);
    return 0;
}
