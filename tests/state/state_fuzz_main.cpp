// libFuzzer entry: the first input byte chooses the loader. Built only with
// -DTVXQ77_STATE_FUZZ=ON under clang (-fsanitize=fuzzer).
#include <cstddef>
#include <cstdint>

#include "state_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0: state_test::fuzz_rollback_blob(data + 1, size - 1); break;
    case 1: state_test::fuzz_state_file(data + 1, size - 1); break;
    default: state_test::fuzz_battery_file(data + 1, size - 1); break;
    }
    return 0;
}
