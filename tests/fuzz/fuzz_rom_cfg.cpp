// rom-TVXQ77.cfg: the path read is trimmed, fits its buffer, and reads back
// the same when written as the file's only line.
#include <cstring>

#include "app/app_config.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string p = fuzz::path("rom-TVXQ77.cfg");
    fuzz::write(p, data, size);
    char buf[600];
    std::memset(buf, 'x', sizeof buf);
    int got = rom_cfg_read(p.c_str(), buf);
    size_t n = strnlen(buf, sizeof buf);
    FUZZ_CHECK(n < sizeof buf);
    FUZZ_CHECK(got == (n > 0 ? 1 : 0));
    if (!got) return 0;
    FUZZ_CHECK(buf[0] != ' ' && buf[0] != '\t');
    char last = buf[n - 1];
    FUZZ_CHECK(last != ' ' && last != '\t' && last != '\r' && last != '\n');
    std::string line = std::string(buf) + "\n";
    fuzz::write(p, line);
    char again[600];
    FUZZ_CHECK(rom_cfg_read(p.c_str(), again) == 1);
    FUZZ_CHECK(std::strcmp(buf, again) == 0);
    return 0;
}
