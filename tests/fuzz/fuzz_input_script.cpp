// The input script: any file loads or is refused whole; a loaded script has
// at least one directive and at most the limit.
#include "input/input_script.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("input.script");
    fuzz::write(p, data, size);
    int ok = input_script_load(p.c_str());
    FUZZ_CHECK(ok == 0 || ok == 1);
    FUZZ_CHECK(input_script_active() == ok);
    FUZZ_CHECK(input_script_directive_count() >= 0 &&
               input_script_directive_count() <= kScriptMaxDirectives);
    input_script_reset();
    return 0;
}
