// The replay partition hashes' XXH64 streams, gathered as spans of bytes
// first and hashed afterwards, so that two partitions can be hashed side by
// side: one stream's four lanes each wait on their own multiply chain, and a
// second stream's lanes fill the gaps (both in vector registers on a CPU
// with 64-bit vector multiplies, else one in general registers and one in
// a 256-bit register); a stream hashed alone keeps its lanes in registers.
// Each stream gives the value XXH64 gives over its bytes in order.
#pragma once

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace partition_streams {

struct Span {
    const uint8_t *data;
    size_t size;
};

// The states an opening block of a stream keeps: after every kKeepStep
// bytes from the stream's start, `count` of them, stored from `at` on.
constexpr size_t kKeepStep = 1024;
static_assert(kKeepStep % 32 == 0, "a kept state must hold no partial stripe");

struct Stream {
    XXH64_state_t start;  // the state the spans are fed to
    std::vector<Span> spans;
    XXH64_state_t *keep_at = nullptr;
    size_t keep_count = 0;

    // Starts over from `state` with no spans and nothing to keep.
    void reset(const XXH64_state_t &state);
    // Adds bytes that stay where they are until the stream is hashed.
    void add(const void *data, size_t size);
};

// The streams' states after all their spans, kept states stored on the
// way: `a` and `b` side by side where the CPU allows it.
void hash_pair(const Stream &a, const Stream &b, XXH64_state_t *a_end, XXH64_state_t *b_end);
void hash_one(const Stream &s, XXH64_state_t *end);

// The first of `steps` steps of kGenerationsPerStep block generations
// holding one above `since` (`steps` when none does): where a kept opening
// block's stream must be taken up again.
constexpr size_t kGenerationsPerStep = 16;
size_t first_newer_step(const uint64_t *generations, size_t steps, uint64_t since);

// For tests and benches: how hash_pair takes the two streams' whole
// stripes. The fastest this CPU runs is the default.
enum class Pairing {
    kOneAfterOther,    // each stream's lanes in general registers in turn
    kScalarAndVector,  // one stream's in general registers, the other's in a
                       // 256-bit register, side by side (AVX2)
    kVectorPair,       // both in 256-bit registers with 64-bit multiplies
                       // (AVX-512)
};
bool pairing_runs_here(Pairing p);
Pairing pairing();
// One this CPU cannot run gives the default.
void set_pairing(Pairing p);

}  // namespace partition_streams
