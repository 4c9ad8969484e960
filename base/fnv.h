// FNV-1a over bytes, 32 and 64 bits: cheap fingerprints of memory and files
// (build identity, frame and state digests in diagnostics). Start from the
// basis and feed the previous result back to continue over further pieces.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kFnv32Basis = 0x811C9DC5u;
constexpr uint64_t kFnv64Basis = 0xCBF29CE484222325ull;
constexpr uint32_t kFnv32Prime = 16777619u;
constexpr uint64_t kFnv64Prime = 0x100000001B3ull;

inline uint32_t fnv1a32(const void *data, size_t size, uint32_t hash = kFnv32Basis) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; i++) hash = (hash ^ p[i]) * kFnv32Prime;
    return hash;
}

// The same value as fnv1a32, several times faster over long buffers (a file,
// a cartridge image) where the processor has AVX2 and VPCLMULQDQ.
uint32_t fnv1a32_bulk(const void *data, size_t size, uint32_t hash = kFnv32Basis);

inline uint64_t fnv1a64(const void *data, size_t size, uint64_t hash = kFnv64Basis) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; i++) hash = (hash ^ p[i]) * kFnv64Prime;
    return hash;
}
