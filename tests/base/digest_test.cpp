/*
 * Checks the digest, checksum and hash functions in three ways: against fixed answers, against a
 * second implementation, and against themselves when the same bytes arrive in pieces. SHA-256,
 * SHA-1 and HMAC results are compared as lower-case hex text, CRC-32 with zlib's crc32_z, and the
 * bulk FNV form with the plain one. Buffers come from formulas or a seeded generator, so a failure
 * repeats with the same bytes. The file tests make a folder of their own under /tmp and empty it
 * before removing it.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "base/crc32.h"
#include "base/fnv.h"
#include "base/sha256.h"

namespace {

// Returns the digest as text. The buffer holds two hex digits for each of 32 bytes plus a
// terminator, 65 in all, and the conversion to std::string reads up to that terminator.
std::string sha256_hex(const std::string &s) {
    char out[65];
    base_sha256_hex(s.data(), s.size(), out);
    return out;
}

std::string sha1_hex(const std::string &s) {
    char out[41];
    base_sha1_hex(s.data(), s.size(), out);
    return out;
}

// The published examples, and lengths around the padding boundary.
TEST(Digests, KnownAnswers) {
    // One million is exactly 15625 blocks of 64 bytes, so the padding here fills a block of its
    // own. The 56-byte message below also needs a second block, since 56 + 1 + 8 is more than 64.
    const std::string million_a(1000000, 'a');
    struct Case {
        std::string input;
        const char *sha256, *sha1;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {million_a, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sha256_hex(c.input), c.sha256) << c.input.size();
        EXPECT_EQ(sha1_hex(c.input), c.sha1) << c.input.size();
    }
}

// RFC 4231's test cases 1, 2 and 6 (a key longer than the block).
TEST(Digests, KeyedDigestKnownAnswers) {
    // Keys of 20 and 4 bytes are padded with zeros to the 64-byte block; the one of 131 bytes is
    // first hashed down to 32, which is the other path through HMAC.
    struct Case {
        std::string key, data;
        const char *hmac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case &c : cases) {
        uint8_t d[kSha256Size];
        base_hmac_sha256(reinterpret_cast<const uint8_t *>(c.key.data()), c.key.size(),
                         c.data.data(), c.data.size(), d);
        char hex[2 * kSha256Size + 1];
        base_hex_lower(d, kSha256Size, hex);
        EXPECT_STREQ(hex, c.hmac) << c.data;
    }
}

TEST(Digests, PiecesGiveTheOneCallDigest) {
    std::string msg;
    // Since 7 is odd, 256 neighbouring bytes all differ, so a block that is dropped, repeated or
    // hashed out of order changes the digest.
    for (int i = 0; i < 300; ++i) msg.push_back(char(i * 7 + 3));
    // With 55 bytes the marker byte and the 8-byte length still fit one block (55 + 1 + 8 = 64);
    // 56 spills into a second, 64 fills a block exactly, and 300 is four blocks and 44 bytes.
    for (size_t len : {size_t(55), size_t(56), size_t(64), size_t(300)}) {
        uint8_t whole[kSha256Size];
        base_sha256(msg.data(), len, whole);
        // Pieces of 63 and 65 bytes shift against the block edge at each call: after one piece of
        // 63, the next must first supply a single byte to fill the block.
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65)}) {
            BaseSha256 s;
            base_sha256_init(&s);
            for (size_t at = 0; at < len; at += piece)
                base_sha256_update(&s, msg.data() + at, std::min(piece, len - at));
            // An empty update with a null pointer must leave the state as it is.
            base_sha256_update(&s, nullptr, 0);
            uint8_t split[kSha256Size];
            base_sha256_final(&s, split);
            EXPECT_EQ(std::memcmp(whole, split, kSha256Size), 0) << len << " by " << piece;
        }
    }
}

// Files around the read size (empty, one byte, one short of a read, a
// read, one past, several reads and a tail), each hashed on a thread of its
// own while the others run, give the digest of their bytes.
TEST(Digests, WholeFileAroundTheReadSizeOnThreads) {
    char dir[] = "/tmp/tvxq_digest_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const size_t sizes[] = {0, 1, 65535, 65536, 65537, 3 * 65536 + 5};
    std::vector<std::string> files;
    std::vector<std::string> want;
    for (size_t size : sizes) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(i * 131 + size);
        files.push_back(std::string(dir) + "/f" + std::to_string(size));
        FILE *f = std::fopen(files.back().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The empty case skips fwrite, as data() of an empty vector may be null; fopen has already
        // made the empty file.
        ASSERT_EQ(size ? std::fwrite(bytes.data(), 1, size, f) : 0, size);
        std::fclose(f);
        uint8_t d[kSha256Size];
        char hex[65];
        base_sha256(bytes.data(), size, d);
        base_hex_lower(d, kSha256Size, hex);
        want.push_back(hex);
    }
    // All slots exist before the first thread starts and each thread writes the one at its own
    // index, so the vector needs no lock and never moves. The index is captured by value because
    // the loop goes on changing it.
    std::vector<std::string> got(files.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < files.size(); i++)
        threads.emplace_back([&, i] {
            uint8_t d[kSha256Size];
            // A failed read leaves hex empty, which cannot equal a digest, so the failure shows in
            // the comparison after the join.
            char hex[65] = "", error[256] = "";
            if (base_sha256_file(files[i].c_str(), d, error, sizeof error))
                base_hex_lower(d, kSha256Size, hex);
            got[i] = hex;
        });
    for (auto &t : threads) t.join();
    for (size_t i = 0; i < files.size(); i++) {
        EXPECT_EQ(got[i], want[i]) << "size " << sizes[i];
        unlink(files[i].c_str());
    }
    rmdir(dir);
}

TEST(Digests, WholeFileOrItsPathAndReason) {
    char dir[] = "/tmp/tvxq_digest_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/image.bin";
    FILE *f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
    uint8_t d[kSha256Size];
    char hex[65], error[256] = "";
    ASSERT_EQ(base_sha256_file(file.c_str(), d, error, sizeof error), 1);
    base_hex_lower(d, kSha256Size, hex);
    EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const std::string missing = std::string(dir) + "/missing.bin";
    EXPECT_EQ(base_sha256_file(missing.c_str(), d, error, sizeof error), 0);
    EXPECT_NE(std::string(error).find(missing), std::string::npos) << error;
    EXPECT_EQ(base_sha256_file(dir, d, error, sizeof error), 0);  // a folder
    EXPECT_NE(std::string(error).find("not a regular file"), std::string::npos) << error;
    unlink(file.c_str());
    rmdir(dir);
}

TEST(Crc32, CheckValueAndContinuation) {
    const char *s = "123456789";
    EXPECT_EQ(base_crc32(0, s, 9), 0xCBF43926u);
    // The result for the first four bytes is passed as the running value for the other five.
    EXPECT_EQ(base_crc32(base_crc32(0, s, 4), s + 4, 5), 0xCBF43926u);
    EXPECT_EQ(base_crc32(0, nullptr, 0), 0u);
}

// Fills a buffer from a xorshift generator, one step and one byte per element. The seed x must not
// be zero, because shifts and xors keep zero at zero and the output would be all zeros.
std::vector<uint8_t> noise_bytes(size_t size, uint64_t x) {
    std::vector<uint8_t> out(size);
    for (uint8_t &b : out) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        b = uint8_t(x >> 29);
    }
    return out;
}

// The folded form is zlib's value for every length up to a few of its
// 64-byte steps, from every start within 16 bytes, for running values that
// are zero, all ones and neither; over bytes that are noise, zeros or all
// ones; and over a cartridge-sized buffer whole and in odd pieces.
TEST(Crc32, FoldedFormGivesZlibsValue) {
    // The 64 spare bytes leave room for the start offset of 5 used with the full 2 MiB below.
    const std::vector<uint8_t> noise = noise_bytes(size_t(2 << 20) + 64, 0x2545F4914F6CDD1Dull);
    const std::vector<uint8_t> zeros(700, 0), ones(700, 0xFF);
    const uint32_t starts[] = {0, 0xFFFFFFFFu, 0xCBF43926u};
    for (const std::vector<uint8_t> *b : {&noise, &zeros, &ones})
        for (size_t offset = 0; offset < 16; offset++)
            for (size_t n = 0; n <= 600; n++)
                for (uint32_t c : starts)
                    ASSERT_EQ(base_crc32(c, b->data() + offset, n),
                              uint32_t(crc32_z(c, b->data() + offset, n)))
                        << "offset " << offset << " length " << n << " start " << c;
    const size_t rom = size_t(2) << 20;
    for (size_t offset : {size_t(0), size_t(5)}) {
        const uint32_t whole = uint32_t(crc32_z(0, noise.data() + offset, rom));
        EXPECT_EQ(base_crc32(0, noise.data() + offset, rom), whole) << offset;
        uint32_t pieces = 0;
        // 4099 is 64 * 64 + 3, so each piece starts 3 bytes further off alignment; the last of the
        // 512 pieces holds the remaining 2563 bytes.
        for (size_t at = 0; at < rom; at += 4099)
            pieces =
                base_crc32(pieces, noise.data() + offset + at, std::min<size_t>(4099, rom - at));
        EXPECT_EQ(pieces, whole) << offset;
    }
}

TEST(Fnv, KnownValuesAndContinuation) {
    EXPECT_EQ(fnv1a32("", 0), 0x811C9DC5u);
    EXPECT_EQ(fnv1a32("a", 1), 0xE40C292Cu);
    EXPECT_EQ(fnv1a32("foobar", 6), 0xBF9CF968u);
    EXPECT_EQ(fnv1a64("", 0), 0xCBF29CE484222325ull);
    EXPECT_EQ(fnv1a64("a", 1), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(fnv1a64("foobar", 6), 0x85944171F73967E8ull);
    EXPECT_EQ(fnv1a64("bar", 3, fnv1a64("foo", 3)), fnv1a64("foobar", 6));
}

// The bulk form is the byte loop's value for every length, start value and
// content: every length up to 600 and as far past one, two and four of its
// 2 and 4 KiB groups, starts off any alignment, bytes that leave the state's
// low bits alone (zeros) or flip them all (ones), and a file-sized buffer
// hashed whole and in pieces, each continuing from the one before.
TEST(Fnv, BulkFormGivesTheByteLoopsValue) {
    const std::vector<uint8_t> noise = noise_bytes(size_t(3) << 20, 0x9E3779B97F4A7C15ull);
    const std::vector<uint8_t> zeros(9000, 0), ones(9000, 0xFF);
    // Buffer refers to the vectors without owning them, so they must outlive the loops. The
    // longest run over zeros and ones ends at 8192 + 600 = 8792, within their 9000 bytes.
    struct Buffer {
        const char *name;
        const std::vector<uint8_t> &bytes;
        std::vector<size_t> offsets;
    } buffers[] = {{"noise", noise, {0, 1, 3, 31}}, {"zeros", zeros, {0}}, {"ones", ones, {0}}};
    const uint32_t starts[] = {kFnv32Basis, 0, 0xFFFFFFFFu, 0x80000001u};
    for (const Buffer &b : buffers)
        for (size_t offset : b.offsets)
            for (size_t base : {size_t(0), size_t(2048), size_t(4096), size_t(8192)})
                for (size_t n = base; n <= base + 600; n++)
                    for (uint32_t h : starts)
                        ASSERT_EQ(fnv1a32_bulk(b.bytes.data() + offset, n, h),
                                  fnv1a32(b.bytes.data() + offset, n, h))
                            << b.name << " offset " << offset << " length " << n << " start " << h;
    const uint32_t whole = fnv1a32(noise.data(), noise.size());
    EXPECT_EQ(fnv1a32_bulk(noise.data(), noise.size()), whole);
    // Pieces of 2049 and 4095 bytes are one past 2 KiB and one short of 4 KiB; 65536 divides the 3
    // MiB evenly into 48. Starting from kFnv32Basis must match the call above that gives no start
    // value.
    for (size_t piece : {size_t(2049), size_t(4095), size_t(65536)}) {
        uint32_t pieces = kFnv32Basis;
        for (size_t at = 0; at < noise.size(); at += piece)
            pieces =
                fnv1a32_bulk(noise.data() + at, std::min<size_t>(piece, noise.size() - at), pieces);
        EXPECT_EQ(pieces, whole) << piece;
    }
}

}  // namespace
