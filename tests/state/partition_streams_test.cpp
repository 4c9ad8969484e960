// The partition streams hashed from spans, side by side or one after the
// other: each stream's end state and kept states give XXH64's values over
// the same bytes in one piece, however the bytes are cut into spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "state/partition_streams.h"

namespace {

using partition_streams::kKeepStep;
using partition_streams::Span;
using partition_streams::Stream;

uint64_t xxh64_prefix(const std::vector<uint8_t> &bytes, size_t n) {
    return XXH64(bytes.data(), n, 0);
}

// A stream over `bytes` cut at random places (empty and one-byte spans
// among them), with `keeps` kept states when it opens with a block.
struct Case {
    std::vector<uint8_t> bytes;
    std::vector<XXH64_state_t> kept;
    Stream stream;

    Case(uint32_t &seed, size_t size, size_t keeps) : bytes(size), kept(keeps) {
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (uint8_t &b : bytes) b = uint8_t(next() >> 24);
        XXH64_state_t fresh;
        XXH64_reset(&fresh, 0);
        stream.reset(fresh);
        size_t at = 0;
        if (keeps) {
            stream.add(bytes.data(), keeps * kKeepStep);
            at = keeps * kKeepStep;
            stream.keep_at = kept.data();
            stream.keep_count = keeps;
        }
        while (at < size) {
            const uint32_t r = next() >> 16;
            size_t n = r % 4 == 0 ? r % 3 : r % 4 == 1 ? r % 40 : r % 3000;
            if (n > size - at) n = size - at;
            // Separate spans even when they follow each other in memory.
            stream.spans.push_back(Span{bytes.data() + at, n});
            at += n;
        }
    }
    void check(const XXH64_state_t &end) const {
        EXPECT_EQ(XXH64_digest(&end), xxh64_prefix(bytes, bytes.size()));
        for (size_t k = 0; k < kept.size(); ++k)
            EXPECT_EQ(XXH64_digest(&kept[k]), xxh64_prefix(bytes, (k + 1) * kKeepStep)) << k;
    }
};

using partition_streams::Pairing;

// Every way of pairing this CPU runs (the others are named and skipped).
std::vector<Pairing> pairings_here() {
    std::vector<Pairing> here;
    for (Pairing p : {Pairing::kOneAfterOther, Pairing::kScalarAndVector, Pairing::kVectorPair}) {
        if (partition_streams::pairing_runs_here(p)) here.push_back(p);
        else std::printf("pairing %d does not run on this CPU: not tested\n", int(p));
    }
    return here;
}

struct Sizes {
    size_t a, keeps_a, b, keeps_b;
};

// Uneven pairs (one at least twice the other's length, either way round),
// even ones, and every length of a last partial stripe.
std::vector<Sizes> pair_sizes() {
    std::vector<Sizes> sizes = {
        {0, 0, 0, 0},       {5, 0, 70000, 64},      {65536, 64, 90656, 64}, {100, 0, 31, 0},
        {33000, 20, 2, 0},  {65536, 0, 65536, 0},   {1024, 1, 4096, 3},     {70000, 64, 40, 0},
        {3000, 2, 3000, 2}, {40000, 39, 90656, 64}, {90000, 64, 30000, 29}, {65536, 64, 20000, 0},
        {2000, 0, 9000, 8}, {24576, 0, 86000, 59},  {9000, 8, 2000, 0}};
    for (size_t tail = 0; tail < 32; ++tail) {
        sizes.push_back({4096 + tail, 4, 9000 + 3 * tail, 0});
        sizes.push_back({700 + 5 * tail, 0, 1024 + tail, 1});
    }
    return sizes;
}

TEST(PartitionStreams, GiveXxh64OverTheirBytesHoweverCut) {
    const Pairing had = partition_streams::pairing();
    for (Pairing pairing : pairings_here()) {
        partition_streams::set_pairing(pairing);
        ASSERT_EQ(partition_streams::pairing(), pairing);
        uint32_t seed = 0x13579BDF;
        for (const Sizes &s : pair_sizes()) {
            SCOPED_TRACE(testing::Message()
                         << s.a << " and " << s.b << " bytes, pairing " << int(pairing));
            for (int round = 0; round < 4; ++round) {
                Case a(seed, s.a, s.keeps_a), b(seed, s.b, s.keeps_b);
                XXH64_state_t end_a, end_b;
                partition_streams::hash_pair(a.stream, b.stream, &end_a, &end_b);
                a.check(end_a);
                b.check(end_b);
                Case c(seed, s.b, s.keeps_b);
                XXH64_state_t end_c;
                partition_streams::hash_one(c.stream, &end_c);
                c.check(end_c);
            }
        }
    }
    partition_streams::set_pairing(had);
}

// A stream taken up again from a kept state gives the whole stream's value,
// beside another stream or alone.
void taken_up_again() {
    uint32_t seed = 0x2468;
    Case whole(seed, 65536 + 5000, 64);
    for (size_t beside : {size_t(0), size_t(9000), size_t(70001)}) {
        SCOPED_TRACE(testing::Message() << beside << " bytes beside");
        XXH64_state_t end, other;
        Case first(seed, beside, 0), second(seed, beside, 0);
        partition_streams::hash_pair(whole.stream, first.stream, &end, &other);
        whole.check(end);
        first.check(other);
        Stream rest;
        rest.reset(whole.kept[40]);
        rest.add(whole.bytes.data() + 41 * kKeepStep, whole.bytes.size() - 41 * kKeepStep);
        XXH64_state_t again;
        partition_streams::hash_pair(second.stream, rest, &other, &again);
        EXPECT_EQ(XXH64_digest(&again), XXH64_digest(&end));
        second.check(other);
    }
}

TEST(PartitionStreams, AKeptStateTakesTheStreamUpAgain) {
    const Pairing had = partition_streams::pairing();
    for (Pairing pairing : pairings_here()) {
        partition_streams::set_pairing(pairing);
        SCOPED_TRACE(testing::Message() << "pairing " << int(pairing));
        taken_up_again();
    }
    partition_streams::set_pairing(had);
}

// The first step holding a generation above the one asked for, wherever
// in its step the newer block stands; generations with the top bit set
// count as the largest.
TEST(PartitionStreams, TheFirstNewerStepIsFoundWhereverItsBlockStands) {
    using partition_streams::first_newer_step;
    using partition_streams::kGenerationsPerStep;
    constexpr size_t kSteps = 64;
    struct Row {
        size_t block;  // the one newer block (kSteps * per step for none)
        uint64_t older, newer, since;
        size_t expected;
    };
    constexpr size_t kNone = kSteps * kGenerationsPerStep;
    const Row rows[] = {
        {kNone, 5, 0, 5, kSteps},
        {0, 5, 6, 5, 0},
        {kGenerationsPerStep - 1, 5, 6, 5, 0},
        {kGenerationsPerStep, 5, 6, 5, 1},
        {17 * kGenerationsPerStep + 9, 3, 9, 8, 17},
        {kNone - 1, 3, 9, 8, kSteps - 1},
        {40 * kGenerationsPerStep + 3, 7, 1ull << 63, 7, 40},
        {40 * kGenerationsPerStep + 3, 1ull << 63, (1ull << 63) + 1, 1ull << 63, 40},
        {12 * kGenerationsPerStep, 7, 7, 7, kSteps},
    };
    for (const Row &r : rows) {
        std::vector<uint64_t> g(kNone, r.older);
        if (r.block < kNone) g[r.block] = r.newer;
        EXPECT_EQ(first_newer_step(g.data(), kSteps, r.since), r.expected) << "block " << r.block;
        EXPECT_EQ(first_newer_step(g.data(), 3, r.since), std::min<size_t>(r.expected, 3))
            << "three steps, block " << r.block;
    }
}

}  // namespace
