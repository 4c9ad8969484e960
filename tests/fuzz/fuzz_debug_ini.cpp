// debug.ini: any text reads; the numbers taken are in range and the texts fit.
#include <cmath>
#include <cstring>

#include "app/app_config.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("debug.ini");
    fuzz::write(p, data, size);
    AppDebugIni d;
    FUZZ_CHECK(app_debug_ini_read(p.c_str(), &d) == 1);
    FUZZ_CHECK(d.present == 1);
    FUZZ_CHECK(std::isfinite(d.target_fps) && d.target_fps >= 0 && d.target_fps <= 1000);
    FUZZ_CHECK(d.port >= 0 && d.port <= 65535);
    FUZZ_CHECK(strnlen(d.pacing, sizeof d.pacing) < sizeof d.pacing);
    FUZZ_CHECK(strnlen(d.interlace_display, sizeof d.interlace_display) <
               sizeof d.interlace_display);
    return 0;
}
