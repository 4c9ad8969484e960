// Host streams: content written in order across buffer hand-offs, with and
// without the worker thread; a failed write sticks to its stream only.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "state/host_stream.h"
#include "state_files.h"

using namespace state_test;

namespace {

// Makes test bytes that reveal misplaced blocks. i * 31 repeats every 256 bytes, so i >> 12 adds
// one more for each 4096: with salt 1, bytes 0 and 256 are both 1, but byte 4096 is 2.
std::vector<uint8_t> pattern(size_t n, uint8_t salt) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + salt + (i >> 12));
    return v;
}

TEST(HostStream, ContentIsTheSameWithAndWithoutAWorker) {
    TempDir dir;
    EXPECT_EQ(genesis_host_stream_flush_all(), 1) << "no stream open";
    for (int inline_writes : {0, 1}) {
        SCOPED_TRACE(inline_writes);
        // Set before the stream is opened, and it outlives that stream, so the test puts it back
        // to 0 at the end.
        genesis_host_stream_force_inline(inline_writes);
        const std::string path = dir.path + "/out" + std::to_string(inline_writes);
        std::FILE *f = std::fopen(path.c_str(), "wb");
        genesis_host_stream *s = genesis_host_stream_open(f);
        ASSERT_NE(s, nullptr);
        std::vector<uint8_t> want;
        // One write larger than two buffers, then small ones, then nothing.
        const size_t sizes[] = {kHostStreamBuffer * 2 + 1000, 7, 4096, 0};
        for (size_t n : sizes) {
            // The size doubles as the salt, cut to its low byte: 7 stays 7 and 4096 becomes 0.
            const std::vector<uint8_t> part = pattern(n, static_cast<uint8_t>(n));
            genesis_host_stream_write(s, part.data(), part.size());
            want.insert(want.end(), part.begin(), part.end());
        }
        EXPECT_EQ(genesis_host_stream_flush_all(), 1);
        // The FILE is still open here, so the flush must have pushed the bytes past stdio's own
        // buffer too.
        EXPECT_EQ(read_file(path), want) << "flush-all writes out the partial buffer";
        genesis_host_stream_write(s, "tail", 4);
        // Destroy has to come before fclose, because it still writes the four bytes of the tail.
        // The FILE stays the caller's to close.
        EXPECT_EQ(genesis_host_stream_destroy(s), 1);
        std::fclose(f);
        want.insert(want.end(), {'t', 'a', 'i', 'l'});
        EXPECT_EQ(read_file(path), want);
    }
    genesis_host_stream_force_inline(0);
}

TEST(HostStream, AFailedWriteSticksToItsStream) {
    TempDir dir;
    const std::string good_path = dir.path + "/good";
    const std::string ro_path = dir.path + "/ro";
    write_file(ro_path, {1, 2, 3});
    std::FILE *good = std::fopen(good_path.c_str(), "wb");
    std::FILE *ro = std::fopen(ro_path.c_str(), "rb");  // every write fails
    genesis_host_stream *a = genesis_host_stream_open(good);
    genesis_host_stream *b = genesis_host_stream_open(ro);
    // Ten bytes more than a buffer, so each stream has a full buffer to hand off and a partial one
    // left.
    const std::vector<uint8_t> big = pattern(kHostStreamBuffer + 10, 1);
    genesis_host_stream_write(b, big.data(), big.size());
    genesis_host_stream_write(a, big.data(), big.size());
    // One failed stream makes the whole flush report 0.
    EXPECT_EQ(genesis_host_stream_flush_all(), 0);
    genesis_host_stream_write(a, "x", 1);
    // Destroy reports the earlier failure again. With this stream gone, the next flush-all answers
    // for the good one alone.
    EXPECT_EQ(genesis_host_stream_destroy(b), 0);
    EXPECT_EQ(genesis_host_stream_flush_all(), 1) << "the good stream keeps working";
    EXPECT_EQ(genesis_host_stream_destroy(a), 1);
    std::fclose(good);
    std::fclose(ro);
    std::vector<uint8_t> want = big;
    want.push_back('x');
    EXPECT_EQ(read_file(good_path), want);
    EXPECT_EQ(read_file(ro_path), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
