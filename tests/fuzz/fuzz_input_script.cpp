// The input script: any file loads or is refused whole; a loaded script has
// at least one directive and at most the limit, and runs 64 frames on
// memory that changes every frame (its waits, choices and loops taken both
// ways) without hanging or reading outside its list.
#include "input/input_script.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

uint32_t s_memory;  // what every read of memory gives: changes each frame

uint8_t peek8(uint32_t addr) { return uint8_t(s_memory >> (addr & 3) * 8); }
uint16_t peek16(uint32_t addr) { return uint16_t(s_memory >> (addr & 2) * 8); }
void write8(uint32_t, uint8_t) {}
void write16(uint32_t, uint16_t) {}
void report(const char *, uint32_t) {}
void stay(int) {}

const InputScriptHost kHost = {peek8, peek16, write8, write16, report, stay};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("input.script");
    fuzz::write(p, data, size);
    int ok = input_script_load(p.c_str());
    FUZZ_CHECK(ok == 0 || ok == 1);
    FUZZ_CHECK(input_script_active() == ok);
    FUZZ_CHECK(input_script_directive_count() >= 0 &&
               input_script_directive_count() <= kScriptMaxDirectives);
    if (ok) {
        input_script_set_host(&kHost);
        for (uint64_t frame = 0; frame < 64; ++frame) {
            s_memory = uint32_t(frame * 0x9E3779B9u);
            input_script_after_frame(frame);
        }
        input_script_set_host(nullptr);
    }
    input_script_reset();
    return 0;
}
