/*
 * Folds a byte stream into one 64-bit value, eight bytes at a time. update keeps up to seven
 * leftover bytes in pending_ for the next call, and finish mixes these and the total length into a
 * copy of the accumulator.
 */
#include "state/replay_hash.h"

#include <cstring>

namespace recomp::diagnostics {

namespace {

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kP3 = 0x165667B19E3779F9ull;

inline uint64_t rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

// Assembles the word from its highest byte down, so the value is the same on hosts of either byte
// order.
inline uint64_t word_le(const uint8_t *p) {
    uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = (w << 8) | p[i];
    return w;
}

inline uint64_t step(uint64_t acc, uint64_t w) { return rotl(acc + w * kP2, 31) * kP1; }

}  // namespace

void ReplayHash::update(const void *data, uint64_t size) {
    if (size == 0) return;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    total_ += size;
    if (pending_count_ != 0) {
        while (pending_count_ < 8 && size != 0) {
            pending_[pending_count_++] = *p++;
            --size;
        }
        // Calls of 3 and then 6 bytes: five bytes complete the first word and one stays pending.
        if (pending_count_ < 8) return;
        acc_ = step(acc_, word_le(pending_));
        pending_count_ = 0;
    }
    while (size >= 8) {
        acc_ = step(acc_, word_le(p));
        p += 8;
        size -= 8;
    }
    std::memcpy(pending_, p, size);
    pending_count_ = static_cast<uint32_t>(size);
}

uint64_t ReplayHash::finish() const {
    uint64_t h = acc_ ^ (total_ * kP1);
    for (uint32_t i = 0; i < pending_count_; ++i)
        h = rotl(h ^ (uint64_t(pending_[i]) * kP3), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

uint64_t replay_hash(const void *data, uint64_t size) {
    ReplayHash h;
    h.update(data, size);
    return h.finish();
}

}  // namespace recomp::diagnostics
