// fnv1a32_bulk: the FNV-1a 32 hash of a long buffer, the same value as the
// byte loop of fnv1a32, faster on processors with 256- or 512-bit vectors
// and carry-less multiplication of them.
//
// The byte loop is one dependency chain, (h ^ b) * prime, four cycles a byte.
// Here the chain is broken in two places. The state's low byte depends on
// nothing above it; multiplying by an odd number, bit k of the product is bit
// k of the factor XOR a function of the factor's lower bits (the other
// partial products and their carries). So once bits 0..k-1 of every
// position's state are known, bit k of the state after position n is bit k
// before it XOR a value known at n: over a block of positions bit k is a
// prefix XOR, which carry-less multiplication by all ones gives 64 positions
// at a time. A block is 512 positions, one bit of each in a 512-bit vector
// (a "plane"); the 8 planes are worked out from bit 0 up and the block's last
// state seeds the next block's; several blocks go through each plane in turn
// so that one block's latency hides behind the others' work. With the low
// bytes known, the upper 24 bits are a sum of known terms times powers of the
// prime (see fnv1a32_wide), summed with ordinary vector multiplies. A
// 256-bit form of the same (fnv1a32_half) serves processors without 512-bit
// vectors.
#include "base/fnv.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TVXQ_FNV_WIDE 1
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's intrinsic headers seed some 512-bit forms with a self-initialised
// "undefined" vector, which -Wmaybe-uninitialized (and, at -Os,
// -Wuninitialized) reports once inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#endif

#if TVXQ_FNV_WIDE
namespace {

#define WIDE __attribute__((target("avx512f,avx512bw,avx512dq,vpclmulqdq")))

constexpr size_t kBlockBytes = 512;  // positions in one plane vector
constexpr int kBlocksInFlight = 8;
constexpr size_t kGroupBytes = kBlockBytes * kBlocksInFlight;
constexpr uint32_t kPrime = kFnv32Prime;

// The prime's low byte is 2^7 + 2^4 + 2^1 + 2^0: bits 0-7 of the product
// are those of the sum of the factor shifted by these amounts, summed by
// three adders in a chain, each with its own carry plane.
struct Block {
    __m512i byte_bit[8];  // bit k of each position's byte
    __m512i x[8];         // bit k of each position's (state ^ byte)
    __m512i c1, c2, c3;
};

WIDE inline __m512i xor3(__m512i a, __m512i b, __m512i c) {
    return _mm512_ternarylogic_epi64(a, b, c, 0x96);
}
WIDE inline __m512i maj(__m512i a, __m512i b, __m512i c) {
    return _mm512_ternarylogic_epi64(a, b, c, 0xE8);
}

// For each 8-bit set of the 64-position words whose bits are odd: bits 0-7
// the words below which an odd number of odd words lie (the words whose
// running XOR the words below flip), bit 8 whether the set's count is odd.
struct WordCarries {
    uint16_t of[256];
    constexpr WordCarries() : of() {
        for (int m = 0; m < 256; m++) {
            int below = 0, flips = 0;
            for (int w = 0; w < 8; w++) {
                if (below) flips |= 1 << w;
                below ^= (m >> w) & 1;
            }
            of[m] = uint16_t(flips | below << 8);
        }
    }
};
constexpr WordCarries kWordCarries;

// Inclusive prefix XOR over the 512 positions, seeded by `in` (the state bit
// before the block, 0 or 1), which receives the bit after the block.
WIDE inline __m512i prefix_xor(__m512i y, uint32_t &in) {
    const __m512i ones = _mm512_set1_epi64(-1);
    const __m512i lo = _mm512_clmulepi64_epi128(y, ones, 0x00);
    const __m512i hi = _mm512_clmulepi64_epi128(y, ones, 0x01);
    const __m512i within = _mm512_unpacklo_epi64(lo, hi);  // per 64 positions
    // Each word's parity is its top bit; the words above an odd count of odd
    // words (and all of them when the seed is 1) flip.
    const uint32_t odd = _cvtmask8_u32(_mm512_movepi64_mask(within));
    const uint32_t carries = kWordCarries.of[odd];
    const __mmask8 flip = _cvtu32_mask8((carries ^ (0u - in)) & 0xFF);
    in ^= carries >> 8;
    return _mm512_mask_xor_epi64(within, flip, within, ones);
}

// Plane K (0-7) of one block; `in` holds the state's bit K before the block
// and receives it after the block.
template <int K>
WIDE inline void plane(Block &s, uint32_t &in) {
    // What bit K of the product takes besides the factor's own bit K: the
    // other partial products' bits and the adders' carries.
    __m512i rest = _mm512_setzero_si512();
    if constexpr (K >= 1) rest = _mm512_xor_si512(s.x[K - 1], s.c1);
    if constexpr (K >= 4) rest = xor3(rest, s.x[K - 4], s.c2);
    if constexpr (K >= 7) rest = xor3(rest, s.x[K - 7], s.c3);
    // From one position to the next the state bit flips by the byte's bit
    // XOR the rest; the running XOR is the state bit after each position.
    const __m512i after = prefix_xor(_mm512_xor_si512(rest, s.byte_bit[K]), in);
    // The factor's bit: the state bit before the position XOR the byte's bit,
    // which is the bit after it XOR the rest.
    const __m512i x = _mm512_xor_si512(after, rest);
    s.x[K] = x;
    if constexpr (K == 7) return;
    // The adders' carries into plane K+1.
    __m512i a = x;
    if constexpr (K >= 1) {
        const __m512i t = s.x[K - 1];
        const __m512i sum = xor3(a, t, s.c1);
        s.c1 = maj(a, t, s.c1);
        a = sum;
    } else {
        s.c1 = _mm512_setzero_si512();
    }
    if constexpr (K >= 4) {
        const __m512i t = s.x[K - 4];
        const __m512i sum = xor3(a, t, s.c2);
        s.c2 = maj(a, t, s.c2);
        a = sum;
    } else {
        s.c2 = _mm512_setzero_si512();
    }
    if constexpr (K >= 7) {
        s.c3 = maj(a, s.x[K - 7], s.c3);
    } else {
        s.c3 = _mm512_setzero_si512();
    }
}

// Bit k of every byte of a block, 64 positions to a word.
WIDE inline void split_bytes(const uint8_t *p, Block &s) {
    alignas(64) uint64_t words[8][8];
    for (int w = 0; w < 8; w++) {
        const __m512i bytes = _mm512_loadu_si512(p + 64 * w);
        for (int k = 0; k < 8; k++)
            words[k][w] = _mm512_test_epi8_mask(bytes, _mm512_set1_epi8(char(1 << k)));
    }
    for (int k = 0; k < 8; k++) s.byte_bit[k] = _mm512_load_si512(words[k]);
}

// The block's factor bytes (state ^ byte, low byte) put together again from
// their bits.
WIDE inline void join_bytes(const Block &s, uint8_t *out) {
    alignas(64) uint64_t words[8][8];
    for (int k = 0; k < 8; k++) _mm512_store_si512(words[k], s.x[k]);
    for (int w = 0; w < 8; w++) {
        __m512i bytes = _mm512_setzero_si512();
        for (int k = 0; k < 8; k++)
            bytes = _mm512_mask_add_epi8(bytes, _cvtu64_mask64(words[k][w]), bytes,
                                         _mm512_set1_epi8(char(1 << k)));
        _mm512_store_si512(out + 64 * w, bytes);
    }
}

template <int K>
WIDE inline void planes(Block (&blocks)[kBlocksInFlight], uint32_t (&in)[8]) {
    for (int b = 0; b < kBlocksInFlight; b++) plane<K>(blocks[b], in[K]);
    if constexpr (K < 7) planes<K + 1>(blocks, in);
}

constexpr uint32_t power(uint32_t base, uint64_t n) {
    uint32_t r = 1;
    for (; n; n >>= 1, base *= base)
        if (n & 1) r *= base;
    return r;
}

// With the state split as 256 H + L (H its upper 24 bits), one step is
// L' = (f * prime) mod 256 and H' = H * prime + ((f * prime) >> 8) mod 2^24,
// f the factor's low byte (L ^ byte). The low bytes come from the bit
// planes; H after n steps is then H0 * prime^n plus the sum of each step's
// (f * prime) >> 8 times prime to the steps after it: a polynomial in the
// prime, summed here 16 steps to a vector, two vectors in turn.
WIDE uint32_t fnv1a32_wide(const uint8_t *p, size_t groups, uint32_t hash) {
    uint32_t in[8];
    for (int k = 0; k < 8; k++) in[k] = (hash >> k) & 1;
    const __m512i prime = _mm512_set1_epi32(int(kPrime));
    const __m512i step32 = _mm512_set1_epi32(int(power(kPrime, 32)));
    __m512i even = _mm512_setzero_si512(), odd = _mm512_setzero_si512();
    Block blocks[kBlocksInFlight];
    alignas(64) uint8_t factors[kBlockBytes];
    for (size_t g = 0; g < groups; g++, p += kGroupBytes) {
        for (int b = 0; b < kBlocksInFlight; b++) split_bytes(p + b * kBlockBytes, blocks[b]);
        planes<0>(blocks, in);
        for (int b = 0; b < kBlocksInFlight; b++) {
            join_bytes(blocks[b], factors);
            for (size_t at = 0; at < kBlockBytes; at += 32) {
                const __m512i f0 = _mm512_cvtepu8_epi32(
                    _mm_load_si128(reinterpret_cast<const __m128i *>(factors + at)));
                const __m512i f1 = _mm512_cvtepu8_epi32(
                    _mm_load_si128(reinterpret_cast<const __m128i *>(factors + at + 16)));
                even = _mm512_add_epi32(_mm512_mullo_epi32(even, step32),
                                        _mm512_srli_epi32(_mm512_mullo_epi32(f0, prime), 8));
                odd = _mm512_add_epi32(_mm512_mullo_epi32(odd, step32),
                                       _mm512_srli_epi32(_mm512_mullo_epi32(f1, prime), 8));
            }
        }
    }
    // Lane j of `even` holds the steps 32 t + j, of `odd` 32 t + 16 + j: the
    // first are followed by 31 - j steps more within their 32, the others by
    // 15 - j.
    alignas(64) uint32_t e[16], o[16];
    _mm512_store_si512(e, even);
    _mm512_store_si512(o, odd);
    const uint64_t steps = uint64_t(groups) * kGroupBytes;
    uint32_t high = (hash >> 8) * power(kPrime, steps);
    uint32_t weight = 1;  // prime^(15 - j), from j = 15 down
    for (int j = 15; j >= 0; j--, weight *= kPrime) high += o[j] * weight;
    for (int j = 15; j >= 0; j--, weight *= kPrime) high += e[j] * weight;
    uint32_t low = 0;
    for (int k = 0; k < 8; k++) low |= in[k] << k;
    return high << 8 | low;
}

// The same with 256-bit vectors (AVX2 and the VEX carry-less multiply): a
// block is 256 positions; the three-input logic is spelled out in and, or
// and xor, and a plane's word carries come from 16-entry tables.
#define HALF __attribute__((target("avx2,pclmul,vpclmulqdq")))

constexpr size_t kHalfBlockBytes = 256;
constexpr size_t kHalfGroupBytes = kHalfBlockBytes * kBlocksInFlight;

struct HalfBlock {
    __m256i byte_bit[8];
    __m256i x[8];
    __m256i c1, c2;
};

// kWordCarries for sets of four words, and the flip of each word as a mask.
struct HalfCarries {
    uint8_t of[16];
    alignas(32) uint64_t flip[16][4];
    constexpr HalfCarries() : of(), flip() {
        for (int m = 0; m < 16; m++) {
            of[m] = uint8_t(kWordCarries.of[m] & 0xF) | uint8_t((kWordCarries.of[m] >> 4) & 0x10);
            for (int w = 0; w < 4; w++) flip[m][w] = (m >> w) & 1 ? ~0ull : 0;
        }
    }
};
constexpr HalfCarries kHalfCarries;

HALF inline __m256i prefix_xor(__m256i y, uint32_t &in) {
    const __m256i ones = _mm256_set1_epi64x(-1);
    const __m256i lo = _mm256_clmulepi64_epi128(y, ones, 0x00);
    const __m256i hi = _mm256_clmulepi64_epi128(y, ones, 0x01);
    const __m256i within = _mm256_unpacklo_epi64(lo, hi);
    const uint32_t odd = uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(within)));
    const uint32_t carries = kHalfCarries.of[odd];
    const uint32_t flip = (carries ^ (0u - in)) & 0xF;
    in ^= carries >> 4;
    return _mm256_xor_si256(
        within, _mm256_load_si256(reinterpret_cast<const __m256i *>(kHalfCarries.flip[flip])));
}

// A full adder's sum a ^ t ^ c and carry (a & t) | ((a ^ t) & c); with no
// carry in (the first plane an adder works on) a half adder's.
template <bool kCarryIn>
HALF inline __m256i add_bits(__m256i a, __m256i t, __m256i &carry) {
    const __m256i at = _mm256_xor_si256(a, t);
    if constexpr (!kCarryIn) {
        carry = _mm256_and_si256(a, t);
        return at;
    }
    const __m256i sum = _mm256_xor_si256(at, carry);
    carry = _mm256_or_si256(_mm256_and_si256(a, t), _mm256_and_si256(at, carry));
    return sum;
}

// As the 512-bit plane, with what is known to be zero left out: the first
// adder's carry into planes 0 and 1, the second's into planes 0 to 4, and the
// third's, which reaches no plane.
template <int K>
HALF inline void plane(HalfBlock &s, uint32_t &in) {
    __m256i rest = _mm256_setzero_si256();
    if constexpr (K >= 1) rest = s.x[K - 1];
    if constexpr (K >= 2) rest = _mm256_xor_si256(rest, s.c1);
    if constexpr (K >= 4) rest = _mm256_xor_si256(rest, s.x[K - 4]);
    if constexpr (K >= 5) rest = _mm256_xor_si256(rest, s.c2);
    if constexpr (K >= 7) rest = _mm256_xor_si256(rest, s.x[K - 7]);
    const __m256i after = prefix_xor(_mm256_xor_si256(rest, s.byte_bit[K]), in);
    const __m256i x = _mm256_xor_si256(after, rest);
    s.x[K] = x;
    if constexpr (K == 7) return;
    __m256i a = x;
    if constexpr (K >= 1) a = add_bits<(K >= 2)>(a, s.x[K - 1], s.c1);
    if constexpr (K >= 4) add_bits<(K >= 5)>(a, s.x[K - 4], s.c2);
}

// Byte j of 8 vectors as an 8 x 8 bit matrix, row k in vector k, bit i of
// a byte its column: three rounds of swaps between the vectors transpose all
// 32 matrices at once.
HALF inline void transpose_bits(__m256i (&r)[8]) {
    const int64_t kColumns[3] = {0x5555555555555555, 0x3333333333333333, 0x0F0F0F0F0F0F0F0F};
#pragma GCC unroll 3
    for (int level = 0; level < 3; level++) {
        const int d = 1 << level;
        const __m256i columns = _mm256_set1_epi64x(kColumns[level]);
#pragma GCC unroll 8
        for (int k = 0; k < 8; k++) {
            if (k & d) continue;
            const __m256i t =
                _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi16(r[k], d), r[k + d]), columns);
            r[k + d] = _mm256_xor_si256(r[k + d], t);
            r[k] = _mm256_xor_si256(r[k], _mm256_slli_epi16(t, d));
        }
    }
}

// The block's planes from its bytes. Vector m takes positions 16 m to
// 16 m + 15 in its low half and 128 on in its high half; a byte shuffle pairs
// the two bytes k of each half's two runs of 8, an 8 x 8 transpose of those
// pairs gathers pair k of every vector into vector k (byte j the byte k of
// the run of 8 positions from 8 j), and the bit transpose makes byte j of
// vector k bit k of those 8 positions.
HALF inline void split_bytes(const uint8_t *p, HalfBlock &s) {
    const __m256i pairs = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0,
                                           8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    __m256i a[8], b[8], c[8];
#pragma GCC unroll 8
    for (int m = 0; m < 8; m++) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * m));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 128 + 16 * m));
        a[m] =
            _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), pairs);
    }
    // Pairs 0-3 and 4-7 of vectors m and m + 1, interleaved.
    for (int m = 0; m < 8; m += 2) {
        b[m] = _mm256_unpacklo_epi16(a[m], a[m + 1]);
        b[m + 1] = _mm256_unpackhi_epi16(a[m], a[m + 1]);
    }
    // Pairs 0-1, 2-3, 4-5, 6-7 of vectors 4 q to 4 q + 3.
    for (int q = 0; q < 2; q++)
        for (int h = 0; h < 2; h++) {
            c[4 * q + 2 * h] = _mm256_unpacklo_epi32(b[4 * q + h], b[4 * q + h + 2]);
            c[4 * q + 2 * h + 1] = _mm256_unpackhi_epi32(b[4 * q + h], b[4 * q + h + 2]);
        }
    __m256i r[8];
    for (int k = 0; k < 4; k++) {
        r[2 * k] = _mm256_unpacklo_epi64(c[k], c[k + 4]);
        r[2 * k + 1] = _mm256_unpackhi_epi64(c[k], c[k + 4]);
    }
    transpose_bits(r);
    for (int k = 0; k < 8; k++) s.byte_bit[k] = r[k];
}

template <int K>
HALF inline void planes(HalfBlock (&blocks)[kBlocksInFlight], uint32_t (&in)[8]) {
    for (int b = 0; b < kBlocksInFlight; b++) plane<K>(blocks[b], in[K]);
    if constexpr (K < 7) planes<K + 1>(blocks, in);
}

// The lanes of the upper bits' sums: vector q of factor byte k (see
// fnv1a32_half) holds the positions 8 j + k for j = 4 q to 4 q + 3 and
// 4 q + 16 to 4 q + 19; each is weighted by the prime to the steps after it
// within its block.
struct HalfWeights {
    alignas(32) uint32_t of[8][4][8];
    constexpr HalfWeights() : of() {
        for (int k = 0; k < 8; k++)
            for (int q = 0; q < 4; q++)
                for (int l = 0; l < 8; l++) {
                    const int j = 4 * q + (l < 4 ? l : 12 + l);
                    of[k][q][l] = power(kPrime, uint64_t(255 - (8 * j + k)));
                }
    }
};
constexpr HalfWeights kHalfWeights;

// As fnv1a32_wide. The factor bytes are not put back in order: with the
// planes' bits transposed, byte j of plane k is the factor of position
// 8 j + k, and its upper-bit term is weighted where it lies.
HALF uint32_t fnv1a32_half(const uint8_t *p, size_t groups, uint32_t hash) {
    uint32_t in[8];
    for (int k = 0; k < 8; k++) in[k] = (hash >> k) & 1;
    const __m256i prime_low = _mm256_set1_epi16(int16_t(kPrime & 0xFFFF));
    const __m256i step256 = _mm256_set1_epi32(int(power(kPrime, kHalfBlockBytes)));
    const __m256i zero = _mm256_setzero_si256();
    __m256i acc[4] = {zero, zero, zero, zero};
    HalfBlock blocks[kBlocksInFlight];
    for (size_t g = 0; g < groups; g++, p += kHalfGroupBytes) {
        for (int b = 0; b < kBlocksInFlight; b++) split_bytes(p + b * kHalfBlockBytes, blocks[b]);
        planes<0>(blocks, in);
        for (int b = 0; b < kBlocksInFlight; b++) {
            __m256i r[8];
            for (int k = 0; k < 8; k++) r[k] = blocks[b].x[k];
            transpose_bits(r);
            __m256i sum[4];
            for (int q = 0; q < 4; q++) sum[q] = _mm256_mullo_epi32(acc[q], step256);
#pragma GCC unroll 8
            for (int k = 0; k < 8; k++) {
                // (f * prime) >> 8 is f << 16 plus (f * 0x193) >> 8, the
                // high half of (f << 8) * 0x193: a 16-bit multiply, its
                // halves paired into 32-bit lanes.
                const __m256i *w = reinterpret_cast<const __m256i *>(kHalfWeights.of[k]);
                for (int h = 0; h < 2; h++) {
                    const __m256i f =
                        h ? _mm256_unpackhi_epi8(r[k], zero) : _mm256_unpacklo_epi8(r[k], zero);
                    const __m256i f8 =
                        h ? _mm256_unpackhi_epi8(zero, r[k]) : _mm256_unpacklo_epi8(zero, r[k]);
                    const __m256i low = _mm256_mulhi_epu16(f8, prime_low);
                    sum[2 * h] = _mm256_add_epi32(sum[2 * h],
                                                  _mm256_mullo_epi32(_mm256_unpacklo_epi16(low, f),
                                                                     _mm256_load_si256(w + 2 * h)));
                    sum[2 * h + 1] = _mm256_add_epi32(
                        sum[2 * h + 1], _mm256_mullo_epi32(_mm256_unpackhi_epi16(low, f),
                                                           _mm256_load_si256(w + 2 * h + 1)));
                }
            }
            for (int q = 0; q < 4; q++) acc[q] = sum[q];
        }
    }
    alignas(32) uint32_t lanes[4][8];
    for (int q = 0; q < 4; q++) _mm256_store_si256(reinterpret_cast<__m256i *>(lanes[q]), acc[q]);
    const uint64_t steps = uint64_t(groups) * kHalfGroupBytes;
    uint32_t high = (hash >> 8) * power(kPrime, steps);
    for (int q = 0; q < 4; q++)
        for (int l = 0; l < 8; l++) high += lanes[q][l];
    uint32_t low = 0;
    for (int k = 0; k < 8; k++) low |= in[k] << k;
    return high << 8 | low;
}

bool half_supported() {
    static const bool ok = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
                           __builtin_cpu_supports("vpclmulqdq");
    return ok;
}

bool wide_supported() {
    static const bool ok =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("vpclmulqdq");
    return ok;
}

}  // namespace
#endif

uint32_t fnv1a32_bulk(const void *data, size_t size, uint32_t hash) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
#if TVXQ_FNV_WIDE
    if (size >= kGroupBytes && wide_supported()) {
        const size_t groups = size / kGroupBytes;
        hash = fnv1a32_wide(p, groups, hash);
        p += groups * kGroupBytes;
        size -= groups * kGroupBytes;
    } else if (size >= kHalfGroupBytes && half_supported()) {
        const size_t groups = size / kHalfGroupBytes;
        hash = fnv1a32_half(p, groups, hash);
        p += groups * kHalfGroupBytes;
        size -= groups * kHalfGroupBytes;
    }
#endif
    return fnv1a32(p, size, hash);
}
