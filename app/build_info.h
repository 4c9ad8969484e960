// Build identity: a human-readable description and a 32-bit fingerprint of
// the executable file, tying evidence, replays and saves to one build.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

extern const char s_build_quality[];
const char *genesis_build_info_string(void);
uint32_t genesis_build_exe_fingerprint(void);

uint32_t fnv1a32(const void *data, size_t size, uint32_t hash);
uint64_t fnv1a64(const void *data, size_t size, uint64_t hash);
constexpr uint32_t kFnv32Basis = 0x811C9DC5u;
constexpr uint64_t kFnv64Basis = 0xCBF29CE484222325ull;

// Fingerprint of any file (FNV-1a 32 of its bytes, 0 replaced by 1); 0 when
// it cannot be read. The executable's is this over /proc/self/exe.
uint32_t genesis_build_file_fingerprint(const char *path);

}
