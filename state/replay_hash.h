// The replay library's 64-bit content hash: a streaming hash with one 64-bit
// accumulator on the first three XXH64 primes. It is not XXH64 (word step,
// seed, tail and finish differ), so readers of snapshot index lines and frame
// lines must use this code. Any split of a byte sequence into update calls
// gives the same value, which the writer thread relies on when a region wraps
// around the end of its ring.
#pragma once

#include <cstdint>

namespace recomp::diagnostics {

class ReplayHash {
public:
    void update(const void *data, uint64_t size);
    // Hash of everything fed so far; the stream may go on afterwards.
    uint64_t finish() const;

private:
    uint64_t acc_ = 0x9E3779B185EBCA87ull;
    uint64_t total_ = 0;
    uint8_t pending_[8] = {};
    uint32_t pending_count_ = 0;
};

uint64_t replay_hash(const void *data, uint64_t size);

}  // namespace recomp::diagnostics
