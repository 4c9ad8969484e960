// Battery RAM files: only a file of exactly the window's size is loaded; any
// other leaves the battery RAM as it was.
#include <cstring>
#include <vector>

#include "runtime/machine.h"
#include "state/battery_ram.h"
#include "tests/fuzz/fuzz_util.h"
#include "tests/fuzz/state_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::state_machine_once();
    GbusState &b = g_machine.bus;
    b.sram_present = 1;
    // The first byte chooses the window size, so both outcomes are reached.
    b.sram_size = size ? 1u + data[0] : 1u;
    std::memset(b.sram, 0xA5, sizeof b.sram);
    fuzz::write(fuzz::path("game.srm"), data, size);
    runner_sram_reset();
    FUZZ_CHECK(runner_sram_init_and_load("/roms/game.bin", fuzz::scratch().c_str()) == 1);
    if (sram_loaded_at_boot()) {
        FUZZ_CHECK(size == b.sram_size);
        FUZZ_CHECK(std::memcmp(b.sram, data, size) == 0);
    } else {
        for (uint8_t v : b.sram) FUZZ_CHECK(v == 0xA5);
    }
    runner_sram_reset();
    return 0;
}
