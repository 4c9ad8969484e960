// Fuzz entry points of the state loaders: each takes arbitrary bytes as a
// rollback blob, a save-state file or a battery RAM file and checks that a
// refused input changed nothing. The corpus-replay test runs them over seeds
// and their mutations; a libFuzzer build links them behind
// LLVMFuzzerTestOneInput (state_fuzz_main.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace state_test {

// Each returns 1 when the input was accepted, 0 when it was refused with
// the machine (or battery RAM) unchanged; a refusal that changed anything
// aborts.
int fuzz_rollback_blob(const uint8_t *data, size_t size);
int fuzz_state_file(const uint8_t *data, size_t size);
int fuzz_battery_file(const uint8_t *data, size_t size);

}  // namespace state_test
