// Build identity: a human-readable description and a 32-bit fingerprint of
// the executable file, tying evidence, replays and saves to one build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/fnv.h"

extern "C" {

extern const char s_build_quality[];
const char *genesis_build_info_string(void);
uint32_t genesis_build_exe_fingerprint(void);
// Starts hashing the executable on a thread of its own; the first
// genesis_build_exe_fingerprint call waits for that hash instead of taking
// it. Called once, early in start-up.
void genesis_build_exe_fingerprint_start(void);

// Fingerprint of any file (FNV-1a 32 of its bytes, 0 replaced by 1); 0 when
// it cannot be read. The executable's is this over /proc/self/exe.
uint32_t genesis_build_file_fingerprint(const char *path);
}
