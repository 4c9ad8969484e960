// base_crc32: zlib's CRC-32, or the same value by carry-less multiplication
// where the processor has it.
//
// A CRC-32 is the message, as a polynomial over GF(2), times x^32 modulo the
// generator. So any 128 bits of the message can be replaced by 128 bits with
// the same remainder further on: the piece times x^D (D the distance moved)
// modulo the generator, which two 64 x 64 carry-less multiplies by
// precomputed remainders give. Four 16-byte lanes are folded 64 bytes on at a
// time, then into one another and over what is left in 16-byte steps; zlib
// takes the last 16 bytes and the tail. In this bit order (the first bit of
// the stream the highest power) a 64-bit piece's bit i stands for x^(63-i),
// and the product of two such pieces comes out as their product times x.
#include "base/crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TVXQ_CRC_FOLD 1
#endif

namespace {

uint32_t zlib_crc32(uint32_t crc, const uint8_t *p, size_t size) {
    return size ? uint32_t(crc32_z(crc, p, size)) : crc;
}

#if TVXQ_CRC_FOLD

#define FOLD __attribute__((target("sse4.1,pclmul")))

// x^e modulo the generator x^32 + 0x04C11DB7, bit d the coefficient of x^d.
constexpr uint32_t x_power(int e) {
    uint32_t r = 1;
    for (int i = 0; i < e; i++) r = (r << 1) ^ (r & 0x80000000u ? 0x04C11DB7u : 0);
    return r;
}

// The remainder as a 64-bit piece in the stream's order: x^d at bit 63 - d.
constexpr uint64_t piece(uint32_t r) {
    uint64_t out = 0;
    for (int d = 0; d < 32; d++)
        if (r >> d & 1) out |= 1ull << (63 - d);
    return out;
}

// Moving 128 bits D bits on: the first 64 (x^64 times their piece) take
// x^(64 + D), the others x^D, one x less for the product's extra one.
struct FoldBy {
    uint64_t first, second;
    constexpr explicit FoldBy(int d)
        : first(piece(x_power(63 + d))), second(piece(x_power(d - 1))) {}
};
constexpr FoldBy kFold512(512), kFold128(128);

FOLD inline __m128i fold(__m128i a, __m128i by, __m128i onto) {
    const __m128i first = _mm_clmulepi64_si128(a, by, 0x00);
    const __m128i second = _mm_clmulepi64_si128(a, by, 0x11);
    return _mm_xor_si128(onto, _mm_xor_si128(first, second));
}

FOLD inline __m128i load(const uint8_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// size >= 64.
FOLD uint32_t folded_crc32(uint32_t crc, const uint8_t *p, size_t size) {
    const __m128i by512 = _mm_set_epi64x(int64_t(kFold512.second), int64_t(kFold512.first));
    const __m128i by128 = _mm_set_epi64x(int64_t(kFold128.second), int64_t(kFold128.first));
    // The running value enters as the first 32 bits of the message, inverted
    // as zlib's is.
    __m128i a0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(~crc)));
    __m128i a1 = load(p + 16), a2 = load(p + 32), a3 = load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        a0 = fold(a0, by512, load(p));
        a1 = fold(a1, by512, load(p + 16));
        a2 = fold(a2, by512, load(p + 32));
        a3 = fold(a3, by512, load(p + 48));
    }
    __m128i a = fold(fold(fold(a0, by128, a1), by128, a2), by128, a3);
    for (; size >= 16; p += 16, size -= 16) a = fold(a, by128, load(p));
    // These 16 bytes leave the remainder the message before them leaves: from
    // a zero start (zlib's inverted 0xFFFFFFFF), the tail after them.
    alignas(16) uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(last), a);
    return zlib_crc32(zlib_crc32(0xFFFFFFFFu, last, 16), p, size);
}

bool fold_supported() {
    static const bool ok = __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("pclmul");
    return ok;
}

#endif

}  // namespace

extern "C" uint32_t base_crc32(uint32_t crc, const void *data, size_t size) {
    const auto *p = static_cast<const uint8_t *>(data);
#if TVXQ_CRC_FOLD
    if (size >= 64 && fold_supported()) return folded_crc32(crc, p, size);
#endif
    return zlib_crc32(crc, p, size);
}
