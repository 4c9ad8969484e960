// The code entries of the graphics code stream, run through a stand-in of
// the driver with the image's decoder table, against the flushes they make.
#include <algorithm>
#include <array>
#include <random>

#include "game/game_links.h"
#include "game/ram_map.h"
#include "tests/game/library/text_fixture.h"

namespace game_text_test {
namespace {

using tvxq_test::GuestCall;
using Bytes = std::vector<uint8_t>;

// Runs hand-built code streams through the routine at $01C8FE and compares the bytes it flushes
// with known output. Each builder below encodes one code, join() strings them together, and
// model() decodes the same stream in plain C++ as a reference. decode() places a stream at this
// address, passes it in A0 with the destination in D1, and returns the recorded flushes as one
// byte string. A stream has to finish with end_code(), because model() leaves its loop on nothing
// else.
constexpr uint32_t kStream = 0x100000;
constexpr uint16_t kDestination = 0x2000;

// Code builders for the table of this image.
Bytes literal(const Bytes &b) {  // 1-32 bytes
    // The header holds the size less one, so 32 bytes give $1F. A 33rd byte would give $20, which
    // is already the code of a zero run.
    Bytes s(b.size() + 1);
    s[0] = static_cast<uint8_t>(b.size() - 1);
    std::copy(b.begin(), b.end(), s.begin() + 1);
    return s;
}
// n runs from 1 to 16; 17 would carry into bit 4 and turn the code into a byte run.
Bytes zero_run(int n) { return {static_cast<uint8_t>(0x20 | (n - 1))}; }
// The count is stored less 3 in four bits, so n runs from 3 to 18.
Bytes byte_run(int n, uint8_t b) { return {static_cast<uint8_t>(0x30 | (n - 3)), b}; }
// Count 2-9 sits in the low three bits and distance 1-8 in the next three. The distance reaches
// into the high nibble, so this code takes all of $40-$7F: count 9 at distance 4 is $40 | $18 | 7
// = $5F.
Bytes short_copy(int count, int distance) {
    return {static_cast<uint8_t>(0x40 | (distance - 1) << 3 | (count - 2))};
}
Bytes copy_byte(int count, int distance) {  // distance 256 as 0
    return {static_cast<uint8_t>(0x80 | (count - 3)), static_cast<uint8_t>(distance & 0xFF)};
}
// Five count bits and seven distance bits, with the lowest count bit in bit 7 of the second byte.
// Counts run from 3 to 34 and distances from 1 to 128. Count 34 at distance 1 has c = 31 and gives
// $9F $80; the mirrored form differs in the high nibble alone.
Bytes copy_5_7(int count, int distance, bool mirror = false) {
    const int c = count - 3;
    return {static_cast<uint8_t>((mirror ? 0xE0 : 0x90) | (c >> 1)),
            static_cast<uint8_t>((c & 1) << 7 | (distance - 1))};
}
// Two count bits move to the second byte here: counts 3-66, distances 1-64. Count 10 at distance 5
// has c = 7 and gives $A1 $C4.
Bytes copy_6_6(int count, int distance) {
    const int c = count - 3;
    return {static_cast<uint8_t>(0xA0 | (c >> 2)),
            static_cast<uint8_t>((c & 3) << 6 | (distance - 1))};
}
// Three count bits in the second byte: counts 3-130, distances 1-32. Count 32 at distance 32 has c
// = 29 and gives $B3 $BF.
Bytes copy_7_5(int count, int distance) {
    const int c = count - 3;
    return {static_cast<uint8_t>(0xB0 | (c >> 3)),
            static_cast<uint8_t>((c & 7) << 5 | (distance - 1))};
}
// Counts 2-5, distances 1-8. Distances 5-8 set bit 4, which is why model() needs both high nibbles
// 12 and 13 for this code.
Bytes short_mirror(int count, int distance) {
    return {static_cast<uint8_t>(0xC0 | (distance - 1) << 2 | (count - 2))};
}
// Distance 0 is excluded because a zero second byte after $F0-$FF ends the stream.
Bytes mirror_byte(int count, int distance) {  // distance 1-255
    return {static_cast<uint8_t>(0xF0 | (count - 3)), static_cast<uint8_t>(distance)};
}
Bytes end_code() { return {0xF0, 0x00}; }

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes s;
    for (const Bytes &p : parts) s.insert(s.end(), p.begin(), p.end());
    return s;
}

// The output a stream stands for, from the code table: every code in
// terms of the bytes emitted so far (the ring's history).
Bytes model(const Bytes &s, std::array<uint8_t, 256> ring = {}) {
    Bytes out;
    // Counts the bytes emitted; its low 8 bits are the ring position, so the model starts at ring
    // index 0.
    size_t n = 0;
    // Each byte enters the ring at once, so a copy longer than its distance reads bytes that it
    // has just written itself.
    auto emit = [&](uint8_t b) { ring[n++ & 0xFF] = b, out.push_back(b); };
    // Forward copies read at n - distance, which moves on as n grows. Mirrored copies walk down
    // from the fixed start: after p q r s, count 3 at distance 2 reads indexes 2, 1, 0 and emits r
    // q p. Differences below zero wrap as unsigned values and the mask keeps them in the ring.
    auto copy = [&](int count, int distance, int step) {
        const size_t start = n;
        for (int k = 0; k < count; ++k)
            emit(ring[(step > 0 ? n - distance : start - distance - k) & 0xFF]);
    };
    for (size_t i = 0;;) {
        const uint8_t t = s[i++];
        switch (t >> 4) {
            case 0:
            case 1:
                // The mask takes five bits, which is why high nibbles 0 and 1 share this case. The
                // field is the count less one, hence <=.
                for (int k = 0; k <= (t & 0x1F); ++k) emit(s[i++]);
                break;
            case 2:
                for (int k = 0; k <= (t & 0x0F); ++k) emit(0);
                break;
            case 3: {
                const uint8_t b = s[i++];
                for (int k = 0; k < (t & 0x0F) + 3; ++k) emit(b);
            } break;
            case 4:
            case 5:
            case 6:
            case 7: copy((t & 7) + 2, ((t >> 3) & 7) + 1, 1); break;
            case 8: {
                const uint8_t b = s[i++];
                copy((t & 0x0F) + 3, b ? b : 256, 1);
            } break;
            case 9:
            case 14: {
                const uint8_t b = s[i++];
                // $9F $80 gives 15 * 2 + 1 + 3 = 34 bytes at distance 0 + 1 = 1.
                copy((t & 0x0F) * 2 + (b >> 7) + 3, (b & 0x7F) + 1, (t >> 4) == 9 ? 1 : -1);
            } break;
            case 10: {
                const uint8_t b = s[i++];
                copy((t & 0x0F) * 4 + (b >> 6) + 3, (b & 0x3F) + 1, 1);
            } break;
            case 11: {
                const uint8_t b = s[i++];
                copy((t & 0x0F) * 8 + (b >> 5) + 3, (b & 0x1F) + 1, 1);
            } break;
            case 12:
            case 13: copy((t & 3) + 2, ((t >> 2) & 7) + 1, -1); break;
            default: {
                const uint8_t b = s[i++];
                // High nibble 15 is the one value left for this branch. The zero test comes before
                // the copy and ignores the low nibble.
                if (b == 0) return out;
                copy((t & 0x0F) + 3, b, -1);
            }
        }
    }
}

// Fixture whose decode() runs one stream and keeps the call result in last, so that a test can
// look at registers as well as bytes.
class Decoders : public GameText {
protected:
    // Decodes stream through the driver stand-in; returns the bytes flushed.
    Bytes decode(const Bytes &stream) {
        rom.put_bytes(kStream, stream);
        install();
        // The registers get values that differ from one another, so one that is lost or swapped
        // shows up in the comparison of before and after.
        last = GuestCall()
                   .a(0, kStream)
                   .d(1, kDestination)
                   .d(0, 0x11110000)
                   .d(2, 0x22220000)
                   .d(3, 0x33330000)
                   .a(1, 0xA1)
                   .a(2, 0xA2)
                   .run(0x01C8FE);
        Bytes all;
        // Everything in g_flushes is joined in order, so a flush left from an earlier decode would
        // show up in the result. Tests that decode in a loop call SetUp() first each time.
        for (const Flush &f : g_flushes) all.insert(all.end(), f.bytes.begin(), f.bytes.end());
        return all;
    }
    tvxq_test::GuestCallResult last;
};

// The expected bytes are written out by hand and checked against both the decoder and model().
// That gives the random test below a reference which has itself been tested.
TEST_F(Decoders, CopiesRepeatAndMirrorTheBytesBehindThem) {
    struct Case {
        const char *name;
        Bytes stream, expected;
    } cases[] = {
        {"distance 1 repeats one byte",
         join({literal({0xAB}), short_copy(5, 1), end_code()}),
         {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
        {"distance 2 repeats a pair",
         join({literal({1, 2}), short_copy(4, 2), end_code()}),
         {1, 2, 1, 2, 1, 2}},
        {"mirror distance 2",
         join({literal({'p', 'q', 'r', 's'}), short_mirror(3, 2), end_code()}),
         {'p', 'q', 'r', 's', 'r', 'q', 'p'}},
        {"mirror distance 1",
         join({literal({'p', 'q', 'r', 's'}), short_mirror(3, 1), end_code()}),
         {'p', 'q', 'r', 's', 's', 'r', 'q'}},
        {"runs", join({zero_run(3), byte_run(4, 7), end_code()}), {0, 0, 0, 7, 7, 7, 7}},
        {"5/7 with b = $80: count 34, distance 1", join({literal({9}), {0x9F, 0x80}, end_code()}),
         Bytes(35, 9)},
        {"mirror with a distance byte",
         join({literal({1, 2, 3}), mirror_byte(3, 2), end_code()}),
         {1, 2, 3, 2, 1, 0}},  // the third reaches back past the decode into the ring
    };
    for (const Case &c : cases) {
        // The last case also needs ring byte 255 to be zero at the start: its third mirrored read
        // is at index 3 - 2 - 2 = -1.
        SetUp();
        EXPECT_EQ(decode(c.stream), c.expected) << c.name;
        EXPECT_EQ(model(c.stream), c.expected) << c.name;
    }
}

TEST_F(Decoders, LiteralFieldOfAllOnesTakesThirtyTwoBytes) {
    Bytes b;
    // Values 1 to 32 leave no zero among the data, so a byte that was not written stands out.
    for (int i = 0; i < 32; ++i) b.push_back(static_cast<uint8_t>(i + 1));
    const Bytes s = join({{0x1F}, b, end_code()});
    EXPECT_EQ(decode(s), b);
    ASSERT_EQ(g_flushes.size(), 1u);  // 32 bytes: sent by the end code alone
    EXPECT_EQ(g_flushes[0].destination, kDestination);
}

TEST_F(Decoders, FiveSevenCodeWithDistance128) {
    Bytes b;
    for (int i = 0; i < 128; ++i) b.push_back(static_cast<uint8_t>(i));
    Bytes s;
    // A literal holds at most 32 bytes, so the 128 bytes of history take four of them.
    for (int i = 0; i < 4; ++i)
        s = join({s, literal(Bytes(b.begin() + 32 * i, b.begin() + 32 * i + 32))});
    // Bit 7 of $7F is clear, so the count is 15 * 2 + 0 + 3, and the low seven bits give 127 + 1.
    s = join({s, {0x9F, 0x7F}, end_code()});  // count 33, distance 128
    Bytes expected = b;
    // Going back 128 from position 128 lands on index 0, so the first 33 bytes come again.
    for (int k = 0; k < 33; ++k) expected.push_back(b[k]);
    EXPECT_EQ(decode(s), expected);
}

TEST_F(Decoders, DistanceByteZeroReachesTheWholeRingBack) {
    Bytes s, expected;
    for (int i = 0; i < 300; i += 30) {
        Bytes chunk;
        // 7 is odd, so k * 7 takes 256 different values over 256 steps in a row, and a copy from a
        // wrong distance cannot match by chance.
        for (int k = i; k < i + 30 && k < 300; ++k) chunk.push_back(static_cast<uint8_t>(k * 7));
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        s = join({s, literal(chunk)});
    }
    s = join({s, copy_byte(3, 256), end_code()});
    // The copy starts at position 300, and 300 - 256 = 44.
    for (int k = 44; k < 47; ++k) expected.push_back(static_cast<uint8_t>(k * 7));
    EXPECT_EQ(decode(s), expected);
    // The wrap flush comes in the middle of the literal that crosses it.
    ASSERT_EQ(g_flushes.size(), 2u);
    EXPECT_EQ(g_flushes[0].bytes.size(), 256u);
    // 303 bytes in all: 256 go out at the wrap and 47 with the end code.
    EXPECT_EQ(g_flushes[1].bytes.size(), 47u);
    EXPECT_EQ(g_flushes[1].destination, kDestination + 256);
}

TEST_F(Decoders, StreamOfExactly256BytesIsSentTwice) {
    Bytes s, b;
    for (int i = 0; i < 8; ++i) {
        Bytes chunk;
        for (int k = 0; k < 32; ++k) chunk.push_back(static_cast<uint8_t>(i * 32 + k));
        b.insert(b.end(), chunk.begin(), chunk.end());
        s = join({s, literal(chunk)});
    }
    // The joined result is ignored here, since it holds the ring twice; the two flushes are
    // compared one by one.
    decode(join({s, end_code()}));
    ASSERT_EQ(g_flushes.size(), 2u);
    EXPECT_EQ(g_flushes[0].bytes, b);
    EXPECT_EQ(g_flushes[1].bytes, b);  // the end code's 0 counts as a full ring
    EXPECT_EQ(g_flushes[0].destination, kDestination);
    EXPECT_EQ(g_flushes[1].destination, kDestination + 256);
}

TEST_F(Decoders, EndCodeReturnsToTheDriversCallerWithItsRegisters) {
    // Four literal bytes and nine copied ones make 13, so the end code flushes a partly filled
    // ring.
    decode(join({literal({1, 2, 3, 4}), short_copy(9, 4), end_code()}));
    EXPECT_TRUE(last.returned_to_slot());
    EXPECT_EQ(last.unwind, 0);
    for (int r : {0, 1, 2, 3}) EXPECT_EQ(last.after.cpu.D[r], last.before.cpu.D[r]) << "D" << r;
    for (int r : {0, 1, 2}) EXPECT_EQ(last.after.cpu.A[r], last.before.cpu.A[r]) << "A" << r;
    EXPECT_EQ(last.after.cpu.A[0], kStream);  // not moved past the stream
    EXPECT_EQ(g_split_sp_popped, 0);
}

TEST_F(Decoders, RandomStreamsMatchTheCodeTable) {
    // The fixed seed makes each run use the same streams, so a failing round can be repeated.
    std::mt19937 rng(77);
    for (int round = 0; round < 20; ++round) {
        SetUp();
        // Earlier decodes leave history in the ring; start from a known one.
        std::array<uint8_t, 256> ring{};
        for (int i = 0; i < 256; ++i) ring[i] = static_cast<uint8_t>(rng());
        // The decoder's ring gets the same bytes as the model's, because early copies reach back
        // before the first byte of output.
        for (int i = 0; i < 256; ++i) g_ram[(ram::kGraphicsRing + i) & 0xFFFF] = ring[i];
        Bytes s;
        int emitted = 0;
        // At least 700 bytes cross the 256-byte wrap twice or more in each round.
        while (emitted < 700) {
            const int kind = static_cast<int>(rng() % 11);
            // Drawn in each pass, although just the two short forms use it. Drawing it elsewhere
            // would change the random sequence and with it the streams.
            const int d = 1 + static_cast<int>(rng() % 8);
            switch (kind) {
                case 0: {
                    Bytes b(1 + rng() % 32);
                    for (auto &x : b) x = static_cast<uint8_t>(rng());
                    s = join({s, literal(b)});
                    emitted += static_cast<int>(b.size());
                } break;
                case 1: {
                    int n = 1 + static_cast<int>(rng() % 16);
                    s = join({s, zero_run(n)});
                    emitted += n;
                } break;
                case 2: {
                    int n = 3 + static_cast<int>(rng() % 16);
                    s = join({s, byte_run(n, static_cast<uint8_t>(rng()))});
                    emitted += n;
                } break;
                case 3: {
                    int n = 2 + static_cast<int>(rng() % 8);
                    s = join({s, short_copy(n, d)});
                    emitted += n;
                } break;
                case 4: {
                    int n = 3 + static_cast<int>(rng() % 16);
                    // The full range 1-256, so the distance byte of zero comes up too.
                    s = join({s, copy_byte(n, 1 + static_cast<int>(rng() % 256))});
                    emitted += n;
                } break;
                case 5: {
                    int n = 3 + static_cast<int>(rng() % 32);
                    s = join({s, copy_5_7(n, 1 + static_cast<int>(rng() % 128))});
                    emitted += n;
                } break;
                case 6: {
                    int n = 3 + static_cast<int>(rng() % 64);
                    s = join({s, copy_6_6(n, 1 + static_cast<int>(rng() % 64))});
                    emitted += n;
                } break;
                case 7: {
                    int n = 3 + static_cast<int>(rng() % 128);
                    s = join({s, copy_7_5(n, 1 + static_cast<int>(rng() % 32))});
                    emitted += n;
                } break;
                case 8: {
                    int n = 2 + static_cast<int>(rng() % 4);
                    s = join({s, short_mirror(n, d)});
                    emitted += n;
                } break;
                case 9: {
                    int n = 3 + static_cast<int>(rng() % 32);
                    s = join({s, copy_5_7(n, 1 + static_cast<int>(rng() % 128), true)});
                    emitted += n;
                } break;
                default: {
                    int n = 3 + static_cast<int>(rng() % 16);
                    // Stops at 255: a zero byte here would end the stream early.
                    s = join({s, mirror_byte(n, 1 + static_cast<int>(rng() % 255))});
                    emitted += n;
                } break;
            }
        }
        s = join({s, end_code()});
        const Bytes expected = model(s, ring);
        const Bytes got = decode(s);
        // The flushes carry the output in ring order; a final position of
        // 0 would send the last 256 bytes again.
        ASSERT_GE(got.size(), expected.size()) << round;
        // Only as many bytes as the model gives are compared, which leaves out a possible repeated
        // last ring.
        EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(expected.size())), expected)
            << round;
    }
}

}  // namespace
}  // namespace game_text_test

namespace game_text_test {
namespace {

// With the game's own driver, flush and DMA from the routine table the
// decoded tiles land in VRAM at the destination.
TEST_F(Decoders, GameDriverAndFlushPutTheTilesInVram) {
    Bytes tiles;
    for (int i = 0; i < 32; ++i) tiles.push_back(static_cast<uint8_t>(0x10 + i));
    // Repeats the 32 literal bytes, which gives two equal tiles and 64 bytes in VRAM.
    const Bytes s = join({literal(tiles), copy_7_5(32, 32), end_code()});
    rom.put_bytes(kStream, s);
    rom.install();
    tvxq77_install_game();  // the generated table
    // Register 15 = 2 steps the VDP address by a word per write; register 1 = $64 has display and
    // vertical interrupt on and DMA off.
    m68k_write16(0xC00004, 0x8F02);
    m68k_write16(0xC00004, 0x8164);
    const auto r = GuestCall().a(0, kStream).d(1, kDestination).d(3, 0x1234).run(0x01C8FE);
    EXPECT_TRUE(r.returned_to_slot());
    EXPECT_EQ(r.unwind, 0);
    EXPECT_EQ(r.after.cpu.D[3], 0x1234u);
    EXPECT_EQ(r.after.cpu.A[0], kStream);
    // VRAM words hold the first byte in the high half. The index modulo 32 checks the copied tile
    // against the same data.
    for (int i = 0; i < 64; i += 2)
        EXPECT_EQ(vram16(kDestination + i), tiles[i % 32] << 8 | tiles[(i + 1) % 32]) << i;
}

}  // namespace
}  // namespace game_text_test
