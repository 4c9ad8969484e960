#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "mods/inflate.h"
#include "tests/mods/zip_builder.h"

using namespace recomp::mods;

namespace {

// zlib's raw inflate of a whole stream into at most cap bytes.
struct ZlibResult {
    int status;
    std::vector<uint8_t> out;
};

ZlibResult zlib_inflate(const std::vector<uint8_t> &in, size_t cap) {
    z_stream z{};
    inflateInit2(&z, -15);
    ZlibResult r;
    r.out.resize(cap);
    z.next_in = const_cast<Bytef *>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = r.out.data();
    z.avail_out = uInt(cap);
    r.status = inflate(&z, Z_FINISH);
    r.out.resize(z.total_out);
    inflateEnd(&z);
    return r;
}

std::vector<uint8_t> v(const std::string &s) { return {s.begin(), s.end()}; }

std::string sample(std::mt19937 &rng, size_t size, int kind) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
            case 0: s[i] = char(rng()); break;                   // incompressible
            case 1: s[i] = "abcdefgh    \n"[rng() % 13]; break;  // text-like
            case 2: s[i] = i > 300 && rng() % 8 ? s[i - 300] : char(rng() % 4); break;  // repeats
            default: s[i] = char(i / 1000); break;                                      // long runs
        }
    }
    return s;
}

// Whatever zlib produces, the decoder reads back byte for byte, and it
// refuses an expected size one byte off either way.
TEST(ModInflate, DecodesWhatZlibWrites) {
    std::mt19937 rng(1);
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (size_t size : {size_t(0), size_t(1), size_t(257), size_t(70000), size_t(300000)}) {
        for (int kind = 0; kind < 4; ++kind) {
            std::string data = sample(rng, size, kind);
            for (int level : {0, 1, 6, 9}) {
                for (int strategy : strategies) {
                    std::vector<uint8_t> in = v(modtest::deflate_raw(data, level, strategy));
                    std::vector<uint8_t> out;
                    ASSERT_TRUE(inflate_deflate(in.data(), in.size(), size, out))
                        << size << " " << kind << " " << level << " " << strategy;
                    ASSERT_EQ(std::string(out.begin(), out.end()), data);
                    EXPECT_FALSE(inflate_deflate(in.data(), in.size(), size + 1, out));
                    if (size) {
                        EXPECT_FALSE(inflate_deflate(in.data(), in.size(), size - 1, out));
                    }
                    if (in.size() > 2) {
                        EXPECT_FALSE(inflate_deflate(in.data(), in.size() - 2, size, out));
                    }
                }
            }
        }
    }
}

// Damaged and random streams: the decoder agrees with zlib on every stream
// except where its own rules differ (it refuses a dynamic block without
// distance codes, which zlib takes when no distance is used; it accepts
// incomplete code sets and headers announcing 287/288 literal or 31/32
// distance codes, which zlib refuses).
TEST(ModInflate, AgreesWithZlibOnDamagedAndRandomStreams) {
    std::mt19937 rng(7);
    const size_t cap = 1 << 20;
    int compared = 0;
    for (int round = 0; round < 6000; ++round) {
        std::vector<uint8_t> in;
        if (round % 3 == 0) {
            in.resize(1 + rng() % 200);
            for (uint8_t &b : in) b = uint8_t(rng());
        } else {
            std::string data = sample(rng, 1 + rng() % 4000, int(rng() % 4));
            in = v(modtest::deflate_raw(data, 1 + int(rng() % 9), int(rng() % 5)));
            for (int k = 1 + int(rng() % 3); k > 0; --k)
                in[rng() % in.size()] ^= uint8_t(1u << (rng() % 8));
        }
        ZlibResult z = zlib_inflate(in, cap);
        if (z.status != Z_STREAM_END && z.out.size() == cap) continue;  // zlib ran out of room
        InflateNotes notes;
        std::vector<uint8_t> out;
        bool ok = inflate_deflate(in.data(), in.size(), z.out.size(), out, &notes);
        if (z.status == Z_STREAM_END) {
            if (notes.zero_distance_set) {
                EXPECT_FALSE(ok);
                continue;
            }
            ASSERT_TRUE(ok) << round;
            ASSERT_EQ(out, z.out) << round;
        } else if (!notes.incomplete_code && !notes.oversized_header) {
            ASSERT_FALSE(ok) << round;
        }
        ++compared;
    }
    EXPECT_GT(compared, 4000);
}

// Writes bits least significant first, and Huffman codes most significant
// bit first, as DEFLATE stores them.
struct BitWriter {
    std::vector<uint8_t> out;
    unsigned used = 0;
    void put(uint32_t value, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            if (used == 0) out.push_back(0);
            out.back() |= uint8_t(((value >> i) & 1) << used);
            used = (used + 1) & 7;
        }
    }
    void code(uint32_t c, unsigned len) {
        for (unsigned i = len; i-- > 0;) put((c >> i) & 1, 1);
    }
};

// A final dynamic block whose literal/length code gives 'a', 'b', end of
// block and length 3 (symbol 257) two bits each; the distance lengths are
// given; the code-length code is complete (0-15 four bits each).
BitWriter dynamic_block(const std::vector<uint8_t> &dist_lengths) {
    static const uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
    BitWriter w;
    w.put(1, 1);
    w.put(2, 2);
    w.put(258 - 257, 5);
    w.put(uint32_t(dist_lengths.size() - 1), 5);
    w.put(19 - 4, 4);
    for (uint8_t s : order) w.put(s >= 16 ? 0 : 4, 3);
    for (unsigned s = 0; s < 258; ++s) w.code((s == 'a' || s == 'b' || s >= 256) ? 2 : 0, 4);
    for (uint8_t l : dist_lengths) w.code(l, 4);
    return w;
}

void lit_a(BitWriter &w) { w.code(0, 2); }
void end_block(BitWriter &w) { w.code(2, 2); }
void length3(BitWriter &w) { w.code(3, 2); }

TEST(ModInflate, DistanceCodeRules) {
    std::vector<uint8_t> out;
    // One distance code of length 1: decodes, as zlib does too.
    BitWriter one = dynamic_block({1});
    lit_a(one);
    length3(one);
    one.code(0, 1);
    end_block(one);
    ASSERT_TRUE(inflate_deflate(one.out.data(), one.out.size(), 4, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "aaaa");
    EXPECT_EQ(zlib_inflate(one.out, 16).status, Z_STREAM_END);

    // No distance code at all: refused, although zlib takes it.
    BitWriter none = dynamic_block({0});
    lit_a(none);
    end_block(none);
    InflateNotes notes;
    EXPECT_FALSE(inflate_deflate(none.out.data(), none.out.size(), 1, out, &notes));
    EXPECT_TRUE(notes.zero_distance_set);
    EXPECT_EQ(zlib_inflate(none.out, 16).status, Z_STREAM_END);

    // A distance before the first byte produced.
    BitWriter early = dynamic_block({1, 1});
    length3(early);
    early.code(0, 1);
    end_block(early);
    EXPECT_FALSE(inflate_deflate(early.out.data(), early.out.size(), 3, out));

    // Fixed codes: distance symbols 30 and 31 decode but are refused.
    BitWriter fixed;
    fixed.put(1, 1);
    fixed.put(1, 2);
    fixed.code(0x30 + 'a', 8);  // literal 'a'
    fixed.code(1, 7);           // symbol 257, length 3
    fixed.code(30, 5);
    fixed.code(0, 7);  // end of block
    EXPECT_FALSE(inflate_deflate(fixed.out.data(), fixed.out.size(), 4, out));
}

TEST(ModInflate, BlocksAndLimits) {
    std::vector<uint8_t> out;
    // A final fixed block holding only the end of block: the empty output.
    const uint8_t empty[] = {0x03, 0x00};
    EXPECT_TRUE(inflate_deflate(empty, 2, 0, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(inflate_deflate(empty, 1, 0, out));  // input ends early
    // Block type 3.
    const uint8_t reserved[] = {0x07, 0x00};
    EXPECT_FALSE(inflate_deflate(reserved, 2, 0, out));
    // Stored: LEN and NLEN must agree, and the copy must fit the expected size.
    const uint8_t stored[] = {0x01, 0x03, 0x00, 0xFC, 0xFF, 'x', 'y', 'z', 0xAA};
    EXPECT_TRUE(inflate_deflate(stored, sizeof stored, 3, out));  // trailing input ignored
    EXPECT_EQ(std::string(out.begin(), out.end()), "xyz");
    EXPECT_FALSE(inflate_deflate(stored, sizeof stored, 2, out));
    const uint8_t bad_nlen[] = {0x01, 0x03, 0x00, 0xFC, 0xFE, 'x', 'y', 'z'};
    EXPECT_FALSE(inflate_deflate(bad_nlen, sizeof bad_nlen, 3, out));
    EXPECT_FALSE(inflate_deflate(stored, 6, 3, out));  // payload cut short
}

// A stream that claims a huge output but holds little gets memory in
// proportion to its input, not to the claim.
TEST(ModInflate, LyingExpectedSizeReservesLittle) {
    std::vector<uint8_t> in = v(modtest::deflate_raw(std::string(100, 'z')));
    std::vector<uint8_t> out;
    EXPECT_FALSE(inflate_deflate(in.data(), in.size(), 200u << 20, out));
    EXPECT_LT(out.capacity(), in.size() * 1032 + 4096);
    // A real bomb within its declared size still decodes.
    std::string zeros(8u << 20, '\0');
    in = v(modtest::deflate_raw(zeros, 9));
    ASSERT_TRUE(inflate_deflate(in.data(), in.size(), zeros.size(), out));
    EXPECT_EQ(out.size(), zeros.size());
}

TEST(ModInflate, TableBuilding) {
    DeflateHuffman t;
    const uint8_t over[] = {1, 1, 1};
    const uint8_t incomplete[] = {1, 2};
    const uint8_t complete[] = {1, 2, 2};
    const uint8_t zeros[] = {0, 0, 0};
    const uint8_t too_long[] = {16, 1};
    EXPECT_FALSE(build_huffman(over, 3, t));
    EXPECT_TRUE(build_huffman(incomplete, 2, t));
    EXPECT_TRUE(build_huffman(complete, 3, t));
    EXPECT_FALSE(build_huffman(zeros, 3, t));
    EXPECT_FALSE(build_huffman(too_long, 2, t));
    // Canonical decoding of the complete set: 0 -> 0, 10 -> 1, 11 -> 2.
    ASSERT_TRUE(build_huffman(complete, 3, t));
    const uint8_t stream[] = {0b00011010};  // 0, then 10, then 11, least significant first
    DeflateBits bits;
    bits.next = stream;
    bits.end = stream + 1;
    unsigned s = 9;
    ASSERT_TRUE(decode_symbol(bits, t, s));
    EXPECT_EQ(s, 0u);
    ASSERT_TRUE(decode_symbol(bits, t, s));
    EXPECT_EQ(s, 1u);
    ASSERT_TRUE(decode_symbol(bits, t, s));
    EXPECT_EQ(s, 2u);
    // A code of 15 bits decodes; a code in the unused part of an incomplete
    // set does not.
    uint8_t deep[16] = {};
    for (unsigned i = 0; i < 15; ++i) deep[i] = uint8_t(i + 1);
    ASSERT_TRUE(build_huffman(deep, 15, t));
    const uint8_t ones[] = {0xFF, 0xFF};
    bits.next = ones;
    bits.end = ones + 2;
    bits.buffer = 0;
    bits.count = 0;
    EXPECT_FALSE(decode_symbol(bits, t, s));
    const uint8_t fourteen_ones[] = {0xFF, 0x3F};
    bits.next = fourteen_ones;
    bits.end = fourteen_ones + 2;
    bits.buffer = 0;
    bits.count = 0;
    ASSERT_TRUE(decode_symbol(bits, t, s));
    EXPECT_EQ(s, 14u);
}

}  // namespace
