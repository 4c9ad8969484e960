// The start-up's digests over a cartridge-sized buffer: FNV-1a 32 in its
// bulk form and as the byte loop, CRC-32 and SHA-256. Bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/crc32.h"
#include "base/fnv.h"
#include "base/sha256.h"

namespace {

// Filled once, on first use, with 2 << 20 = 2,097,152 bytes that all the digests share.
const std::vector<uint8_t> &image() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out(size_t(2) << 20);
        // A fixed seed gives the same bytes in every run. It must not be zero, since these shifts
        // and XORs would then yield only zeros.
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (uint8_t &b : out) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            b = uint8_t(x >> 29);
        }
        return out;
    }();
    return bytes;
}

// Fetches the buffer before the loop, so filling it is never timed. DoNotOptimize keeps the
// compiler from dropping a digest whose result is otherwise unused.
template <typename Digest>
void run(benchmark::State &state, Digest digest) {
    const std::vector<uint8_t> &bytes = image();
    for (auto _ : state) benchmark::DoNotOptimize(digest(bytes.data(), bytes.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Fnv1a32Bulk(benchmark::State &state) {
    run(state, [](const uint8_t *p, size_t n) { return fnv1a32_bulk(p, n); });
}
BENCHMARK(BM_Fnv1a32Bulk);

void BM_Fnv1a32ByteLoop(benchmark::State &state) {
    run(state, [](const uint8_t *p, size_t n) { return fnv1a32(p, n); });
}
BENCHMARK(BM_Fnv1a32ByteLoop);

void BM_Crc32(benchmark::State &state) {
    run(state, [](const uint8_t *p, size_t n) { return base_crc32(0, p, n); });
}
BENCHMARK(BM_Crc32);

void BM_Sha256(benchmark::State &state) {
    // This digest is written to a buffer, so one byte of it is returned to give run a value to
    // keep.
    run(state, [](const uint8_t *p, size_t n) {
        uint8_t out[kSha256Size];
        base_sha256(p, n, out);
        return out[0];
    });
}
BENCHMARK(BM_Sha256);

}  // namespace
