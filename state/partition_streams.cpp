#include "state/partition_streams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace partition_streams {

namespace {

constexpr size_t kStripe = 32;

// Where a stream stands while it is hashed. Whole stripes are taken in
// place (lanes advanced directly, memsize 0); bytes up to a span's end
// that make no whole stripe go through XXH64_update, which holds them.
struct Cursor {
    XXH64_state_t s;
    const Span *span;
    const Span *end;
    size_t off = 0;    // into *span
    uint64_t pos = 0;  // bytes fed since the start
    XXH64_state_t *keep;
    size_t keep_left;
    uint64_t next_keep = kKeepStep;

    explicit Cursor(const Stream &st)
        : s(st.start),
          span(st.spans.data()),
          end(st.spans.data() + st.spans.size()),
          keep(st.keep_at),
          keep_left(st.keep_count) {
        skip_empty();
    }
    bool done() const { return span == end; }
    void skip_empty() {
        while (span != end && off == span->size) {
            ++span;
            off = 0;
        }
    }
    // Bytes to take before the next kept state (all when none is due).
    size_t keep_bound(size_t n) const {
        return keep_left ? std::min<uint64_t>(n, next_keep - pos) : n;
    }
    // Whole stripes to take in place from here up to the span's end (0 when
    // bytes must go through the library first).
    size_t run() const {
        if (done() || s.memsize != 0) return 0;
        return (span->size - off) / kStripe;
    }
    // Whole stripes before the next kept state is due (SIZE_MAX when none
    // is); never 0, as a due state is stored as soon as it is reached.
    size_t stripes_to_keep() const { return keep_left ? (next_keep - pos) / kStripe : SIZE_MAX; }
    // Stores the kept state `done` bytes on from here, with `lanes` as its
    // lanes; the bytes are taken afterwards by took_kept_stripes.
    void store_keep(const uint64_t lanes[4], uint64_t done) {
        XXH64_state_t &k = *keep++;
        k = s;
        std::memcpy(k.v, lanes, sizeof k.v);
        k.total_len = s.total_len + done;
        --keep_left;
        next_keep += kKeepStep;
    }
    const uint8_t *at() const { return span->data + off; }
    void moved(size_t n) {
        off += n;
        pos += n;
        if (keep_left && pos == next_keep) {
            *keep++ = s;
            --keep_left;
            next_keep += kKeepStep;
        }
        skip_empty();
    }
    // k stripes taken in place, the kept states on the way already stored.
    void took_kept_stripes(size_t k) {
        s.total_len += k * kStripe;
        off += k * kStripe;
        pos += k * kStripe;
        skip_empty();
    }
    // k stripes taken in place with no kept state on the way but maybe one
    // at their end, the lanes already in s.
    void took_stripes(size_t k) {
        s.total_len += k * kStripe;
        moved(k * kStripe);
    }
    // Feeds the library up to the next stripe's start or the span's end.
    void through_library() {
        size_t n = keep_bound(span->size - off);
        if (s.memsize != 0) n = std::min<size_t>(n, kStripe - s.memsize);
        XXH64_update(&s, at(), n);
        moved(n);
    }
    void finish();
};

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

inline uint64_t rotl31(uint64_t v) { return (v << 31) | (v >> 33); }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "XXH64 reads its words little-endian");
inline uint64_t word_at(const uint8_t *p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// One stripe of a stream's four lanes in general registers:
// v = rotl31(v + w * P2) * P1 for each lane v and its word w.
inline void scalar_stripe(uint64_t &v0, uint64_t &v1, uint64_t &v2, uint64_t &v3,
                          const uint8_t *p) {
    const uint64_t m0 = word_at(p) * kPrime2, m1 = word_at(p + 8) * kPrime2;
    const uint64_t m2 = word_at(p + 16) * kPrime2, m3 = word_at(p + 24) * kPrime2;
    v0 = rotl31(v0 + m0) * kPrime1;
    v1 = rotl31(v1 + m1) * kPrime1;
    v2 = rotl31(v2 + m2) * kPrime1;
    v3 = rotl31(v3 + m3) * kPrime1;
}

// k stripes of one stream in place, the four lanes kept in registers (the
// library's update keeps them in its state between stripes, which puts a
// store and a load on every lane's chain: about two thirds of this speed);
// kept states are stored on the way.
void stripes_one(Cursor &c, size_t k) {
    uint64_t v0 = c.s.v[0], v1 = c.s.v[1], v2 = c.s.v[2], v3 = c.s.v[3];
    const uint8_t *p = c.at();
    size_t to_keep = c.stripes_to_keep();
    size_t done = 0;
    while (done < k) {
        const size_t n = std::min(k - done, to_keep);
        const uint8_t *const end = p + n * kStripe;
        for (; p != end; p += kStripe) scalar_stripe(v0, v1, v2, v3, p);
        done += n;
        to_keep -= n;
        if (to_keep == 0) {
            const uint64_t lanes[4] = {v0, v1, v2, v3};
            c.store_keep(lanes, done * kStripe);
            to_keep = c.keep_left ? kKeepStep / kStripe : SIZE_MAX;
        }
    }
    c.s.v[0] = v0;
    c.s.v[1] = v1;
    c.s.v[2] = v2;
    c.s.v[3] = v3;
    c.took_kept_stripes(k);
}

// Whole stripes in place, the bytes around them through the library.
void Cursor::finish() {
    while (!done()) {
        if (const size_t k = run()) stripes_one(*this, k);
        else through_library();
    }
}

#if defined(__x86_64__)
// k stripes of each stream, the four lanes of each in one register; the
// streams' kept states are stored on the way without leaving the loop.
__attribute__((target("avx512f,avx512vl,avx512dq"))) void stripes_pair(Cursor &a, Cursor &b,
                                                                       size_t k) {
    __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a.s.v));
    __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b.s.v));
    const __m256i p1 = _mm256_set1_epi64x(static_cast<long long>(kPrime1));
    const __m256i p2 = _mm256_set1_epi64x(static_cast<long long>(kPrime2));
    const uint8_t *pa = a.at();
    const uint8_t *pb = b.at();
    size_t to_a = a.stripes_to_keep(), to_b = b.stripes_to_keep();
    size_t done = 0;
    while (done < k) {
        const size_t n = std::min(k - done, std::min(to_a, to_b));
        for (size_t i = 0; i < n; ++i) {
            const __m256i xa = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pa));
            const __m256i xb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pb));
            va = _mm256_add_epi64(va, _mm256_mullo_epi64(xa, p2));
            vb = _mm256_add_epi64(vb, _mm256_mullo_epi64(xb, p2));
            va = _mm256_mullo_epi64(_mm256_rol_epi64(va, 31), p1);
            vb = _mm256_mullo_epi64(_mm256_rol_epi64(vb, 31), p1);
            pa += kStripe;
            pb += kStripe;
        }
        done += n;
        to_a -= n;
        to_b -= n;
        alignas(32) uint64_t lanes[4];
        if (to_a == 0) {
            _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), va);
            a.store_keep(lanes, done * kStripe);
            to_a = a.keep_left ? kKeepStep / kStripe : SIZE_MAX;
        }
        if (to_b == 0) {
            _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), vb);
            b.store_keep(lanes, done * kStripe);
            to_b = b.keep_left ? kKeepStep / kStripe : SIZE_MAX;
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(a.s.v), va);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(b.s.v), vb);
    a.took_kept_stripes(k);
    b.took_kept_stripes(k);
}

// The lanes of one stream in general registers and another's in one 256-bit
// register: the scalar multipliers and the vector ones are busy at once,
// and a vector stripe takes about as long as a scalar one.

// Leaves the four lanes in general registers: otherwise the compiler packs
// the chains into vector registers, where their multiplies are slower.
inline void in_registers(uint64_t &a, uint64_t &b, uint64_t &c, uint64_t &d) {
    asm("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d));
}

template <uint64_t c>
__attribute__((target("avx2"))) inline __m256i low_half() {
    return _mm256_set1_epi64x(static_cast<long long>(c & 0xFFFFFFFFu));
}
template <uint64_t c>
__attribute__((target("avx2"))) inline __m256i high_half() {
    return _mm256_set1_epi64x(static_cast<long long>(c >> 32));
}

// One stripe of the four lanes: v = rotl31(v + w * P2) * P1, mod 2^64 in
// each lane from 32-bit multiplies. The rotation is folded into the
// multiply, which shortens the lane's chain: with x = v + w * P2,
// rotl31(x) = (x << 31) + (x >> 33), so the product is x * (P1 << 31) +
// (x >> 33) * P1; P1 is odd, so P1 << 31 has 2^31 as its low half, and
// x * (P1 << 31) = (x << 31) + (low(x) * high(P1 << 31) << 32).
__attribute__((target("avx2"))) inline __m256i lane_step(__m256i v, const uint8_t *p) {
    constexpr uint64_t kShifted = kPrime1 << 31;
    static_assert((kShifted & 0xFFFFFFFFu) == 1u << 31);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i w_cross =
        _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(w, 32), low_half<kPrime2>()),
                         _mm256_mul_epu32(w, high_half<kPrime2>()));
    const __m256i m =
        _mm256_add_epi64(_mm256_mul_epu32(w, low_half<kPrime2>()), _mm256_slli_epi64(w_cross, 32));
    const __m256i x = _mm256_add_epi64(v, m);
    const __m256i top = _mm256_srli_epi64(x, 33);
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(x, high_half<kShifted>()),
                                           _mm256_mul_epu32(top, high_half<kPrime1>()));
    const __m256i low =
        _mm256_add_epi64(_mm256_slli_epi64(x, 31), _mm256_mul_epu32(top, low_half<kPrime1>()));
    return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

// n stripes of each stream, no kept state due on the way (one may be due
// at the end): `sc` in general registers, `vec` in a vector register.
__attribute__((target("avx2"))) void stripes_mixed(Cursor &sc, Cursor &vec, size_t n) {
    uint64_t v0 = sc.s.v[0], v1 = sc.s.v[1], v2 = sc.s.v[2], v3 = sc.s.v[3];
    __m256i vv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(vec.s.v));
    const uint8_t *p = sc.at();
    const uint8_t *q = vec.at();
    for (size_t i = 0; i < n; ++i, p += kStripe, q += kStripe) {
        scalar_stripe(v0, v1, v2, v3, p);
        in_registers(v0, v1, v2, v3);
        vv = lane_step(vv, q);
    }
    sc.s.v[0] = v0;
    sc.s.v[1] = v1;
    sc.s.v[2] = v2;
    sc.s.v[3] = v3;
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(vec.s.v), vv);
    sc.took_stripes(n);
    vec.took_stripes(n);
}

// Whole stripes of both streams up to the nearer span end or kept state of
// either.
void stripes_scalar_and_vector(Cursor &a, Cursor &b, size_t ra, size_t rb) {
    const size_t n = std::min(std::min(ra, a.stripes_to_keep()), std::min(rb, b.stripes_to_keep()));
    stripes_mixed(a, b, n);
}

// A step's sixteen generations compared at once (unsigned, by flipping the
// top bits).
__attribute__((target("avx2"))) size_t first_newer_step_avx2(const uint64_t *generations,
                                                             size_t steps, uint64_t since) {
    static_assert(kGenerationsPerStep == 16, "a step is four registers");
    const __m256i top = _mm256_set1_epi64x(INT64_MIN);
    const __m256i ref = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(since)), top);
    const auto *g = reinterpret_cast<const __m256i *>(generations);
    for (size_t step = 0; step < steps; ++step, g += 4) {
        __m256i any = _mm256_setzero_si256();
        for (int i = 0; i < 4; ++i)
            any = _mm256_or_si256(
                any, _mm256_cmpgt_epi64(_mm256_xor_si256(_mm256_loadu_si256(g + i), top), ref));
        if (!_mm256_testz_si256(any, any)) return step;
    }
    return steps;
}
const bool s_scan_avx2 = __builtin_cpu_supports("avx2");
#endif

Pairing fastest_here() {
    for (Pairing p : {Pairing::kVectorPair, Pairing::kScalarAndVector})
        if (pairing_runs_here(p)) return p;
    return Pairing::kOneAfterOther;
}
Pairing s_pairing = fastest_here();

}  // namespace

bool pairing_runs_here(Pairing p) {
#if defined(__x86_64__)
    switch (p) {
        case Pairing::kOneAfterOther: return true;
        case Pairing::kScalarAndVector: return __builtin_cpu_supports("avx2");
        case Pairing::kVectorPair:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                   __builtin_cpu_supports("avx512dq");
    }
    return false;
#else
    return p == Pairing::kOneAfterOther;
#endif
}

void Stream::reset(const XXH64_state_t &state) {
    start = state;
    spans.clear();
    keep_at = nullptr;
    keep_count = 0;
}

void Stream::add(const void *data, size_t size) {
    if (size == 0) return;
    const auto *p = static_cast<const uint8_t *>(data);
    if (!spans.empty() && spans.back().data + spans.back().size == p) spans.back().size += size;
    else spans.push_back({p, size});
}

void hash_pair(const Stream &a, const Stream &b, XXH64_state_t *a_end, XXH64_state_t *b_end) {
    Cursor ca(a), cb(b);
#if defined(__x86_64__)
    if (s_pairing != Pairing::kOneAfterOther) {
        const bool vector_pair = s_pairing == Pairing::kVectorPair;
        while (!ca.done() && !cb.done()) {
            const size_t ra = ca.run(), rb = cb.run();
            if (ra && rb) {
                if (vector_pair) stripes_pair(ca, cb, std::min(ra, rb));
                else stripes_scalar_and_vector(ca, cb, ra, rb);
                continue;
            }
            if (!ra) ca.through_library();
            if (!rb && !cb.done()) cb.through_library();
        }
    }
#endif
    ca.finish();
    cb.finish();
    *a_end = ca.s;
    *b_end = cb.s;
}

void hash_one(const Stream &s, XXH64_state_t *end) {
    Cursor c(s);
    c.finish();
    *end = c.s;
}

size_t first_newer_step(const uint64_t *generations, size_t steps, uint64_t since) {
#if defined(__x86_64__)
    if (s_scan_avx2) return first_newer_step_avx2(generations, steps, since);
#endif
    for (size_t step = 0; step < steps; ++step) {
        const uint64_t *g = generations + step * kGenerationsPerStep;
        bool newer = false;
        for (size_t b = 0; b < kGenerationsPerStep; ++b) newer |= g[b] > since;
        if (newer) return step;
    }
    return steps;
}

Pairing pairing() { return s_pairing; }
void set_pairing(Pairing p) { s_pairing = pairing_runs_here(p) ? p : fastest_here(); }

}  // namespace partition_streams
