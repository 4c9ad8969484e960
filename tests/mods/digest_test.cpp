/*
 * Checks the SHA-256 functions against known digests, first on memory and then on files. The
 * expected text for the empty input and for "abc" is the same in both tests, so bytes and files
 * must agree. Between those checks, the init, update and final calls run in that order on split
 * input and must match the one-call result.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "mods/digest.h"
#include "mods/rmod.h"
#include "tests/mods/zip_builder.h"

namespace {

std::string hex(const uint8_t d[32]) {
    // 32 bytes make 64 digits; the last char holds the terminator that the std::string conversion
    // stops at.
    char out[65];
    base_hex_lower(d, 32, out);
    return out;
}

TEST(ModDigest, KnownAnswersAndPieces) {
    uint8_t d[32];
    ASSERT_EQ(rmod_sha256_bytes(nullptr, 0, d), 1);
    EXPECT_EQ(hex(d), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ASSERT_EQ(rmod_sha256_bytes("abc", 3, d), 1);
    EXPECT_EQ(hex(d), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(rmod_sha256_bytes("abc", 3, nullptr), 0);
    // A null pointer passes only with length 0, as in the first call.
    EXPECT_EQ(rmod_sha256_bytes(nullptr, 1, d), 0);

    std::string msg;
    for (int i = 0; i < 200; ++i) msg.push_back(char(i * 13 + 1));
    // Padding needs 9 bytes, so 55 is the longest message that fits one 64-byte block; 56 spills
    // into a second.
    for (size_t len : {size_t(55), size_t(56), size_t(200)}) {
        uint8_t whole[32];
        rmod_sha256_compute(msg.data(), len, whole);
        // Sizes around the block length: 200 bytes in pieces of 65 arrive as 65, 65, 65 and 5.
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65)}) {
            rmod_sha256_context c;
            rmod_sha256_init(&c);
            for (size_t at = 0; at < len; at += piece)
                rmod_sha256_update(&c, msg.data() + at, std::min(piece, len - at));
            rmod_sha256_final(&c, d);
            EXPECT_EQ(hex(d), hex(whole)) << len << "/" << piece;
        }
    }
}

TEST(ModDigest, Files) {
    auto dir = std::filesystem::temp_directory_path() / ("mods_digest_" + std::to_string(getpid()));
    modtest::write_file(dir / "empty", "");
    modtest::write_file(dir / "abc", "abc");
    std::string h = "unchanged", e;
    ASSERT_TRUE(RevazeRov::sha256_file(dir / "empty", h, &e));
    EXPECT_EQ(h, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ASSERT_TRUE(RevazeRov::sha256_file(dir / "abc", h, nullptr));
    EXPECT_EQ(h, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // No file, a folder, a FIFO: nothing read, hex as it was.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // h still holds the digest of "abc", so a failed call that touched it would show.
    for (const char *name : {"missing", ".", "fifo"}) {
        e.clear();
        EXPECT_FALSE(RevazeRov::sha256_file(dir / name, h, &e)) << name;
        EXPECT_EQ(e, "Cannot read original image or resource") << name;
        EXPECT_EQ(h, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
