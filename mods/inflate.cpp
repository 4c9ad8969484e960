/*
 * Turns raw DEFLATE bits into bytes, block by block. inflate_deflate reads each block header, then
 * copies stored bytes itself or gives inflate_codes a pair of tables, fixed or built from lengths
 * in the stream. Input passes through the 64-bit buffer of DeflateBits, and Output holds the
 * result, which is also the window that back-references copy from. The first broken rule ends
 * decoding with false, and out may then hold partial data that must not be used.
 */
#include "mods/inflate.h"

#include <algorithm>
#include <cstring>

namespace recomp::mods {

namespace {

// Indexed by symbol - 257. Symbol 266 has index 9: base 13 and one extra bit, so it stands for
// length 13 or 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance symbol. Symbol 10 has base 33 and four extra bits, so it covers 33 to 48,
// and symbol 11 continues at 49.
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Code lengths arrive in this order, not by symbol. A header that sends four of them sets symbols
// 16, 17, 18 and 0 and leaves the rest at zero.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Worst case of DEFLATE: one bit of literal/length code and one of distance
// code per 258 bytes.
constexpr size_t kMaxRatio = 1032;

// Adds whole bytes while one more fits in 64 bits, so at least 57 bits are ready afterwards unless
// the input ran out. The OR relies on the bits above count being zero, which the right shifts of
// the readers keep true.
inline void refill(DeflateBits &b) {
    while (b.count <= 56 && b.next < b.end) {
        b.buffer |= uint64_t(*b.next++) << b.count;
        b.count += 8;
    }
}

// On failure no bits are consumed. n may be 0, which yields 0; symbols without extra bits rely on
// that.
inline bool take(DeflateBits &b, unsigned n, uint32_t &out) {
    if (b.count < n) {
        refill(b);
        if (b.count < n) return false;
    }
    out = uint32_t(b.buffer & ((uint64_t(1) << n) - 1));
    b.buffer >>= n;
    b.count -= n;
    return true;
}

// Canonical decoding one bit at a time, for codes longer than the lookup.
bool decode_slow(DeflateBits &b, const DeflateHuffman &t, unsigned &symbol) {
    refill(b);
    // first is the lowest code of the current length and index its place in symbols. With code
    // lengths 1, 2, 2 and the bits 1, 0: at length 1, code 1 is past the single code, so index
    // becomes 1 and first 2; at length 2, code 2 matches first and picks symbols[1].
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= 15; ++len) {
        if (len > b.count) return false;
        code |= int((b.buffer >> (len - 1)) & 1);
        int n = t.counts[len];
        if (code - first < n) {
            int at = index + code - first;
            if (at >= 288) return false;
            symbol = t.symbols[at];
            b.buffer >>= len;
            b.count -= len;
            return true;
        }
        index += n;
        first = (first + n) << 1;
        code <<= 1;
    }
    // Reached when no code of up to 15 bits matches, which means that the bits fall into the
    // unused part of an incomplete set.
    return false;
}

inline bool decode_fast(DeflateBits &b, const DeflateHuffman &t, unsigned &symbol) {
    if (b.count < 15) refill(b);
    // An entry packs symbol and length: symbol 65 with 8 bits is 65 * 16 + 8 = 1048. Near the end
    // of the input the index is padded with zeros, so the length is compared with count before the
    // entry is used. Zero means a longer or unassigned code and goes to decode_slow.
    uint16_t e = t.fast[b.buffer & ((1u << DeflateHuffman::kFastBits) - 1)];
    unsigned len = e & 15;
    if (e != 0 && len <= b.count) {
        symbol = e >> 4;
        b.buffer >>= len;
        b.count -= len;
        return true;
    }
    return decode_slow(b, t, symbol);
}

// Builds and notes whether codes were left free.
bool build(const uint8_t *lengths, unsigned count, DeflateHuffman &t, bool *incomplete) {
    if (!build_huffman(lengths, count, t)) return false;
    // Counts the codes still free at each length. Lengths 1, 2, 2 give 1, then 0, a full set; a
    // single code of length 1 leaves some free. The flag is set but never cleared here, so it
    // gathers over all blocks.
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) left = (left << 1) - t.counts[len];
    if (left > 0 && incomplete) *incomplete = true;
    return true;
}

struct FixedTables {
    DeflateHuffman lit, dist;
    FixedTables() {
        uint8_t l[288];
        // The fixed sets include literal symbols 286 and 287 and distance symbols 30 and 31, which
        // complete the codes but have no meaning; inflate_codes refuses them when they turn up.
        for (unsigned i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        build_huffman(l, 288, lit);
        uint8_t d[32];
        std::memset(d, 5, sizeof d);
        build_huffman(d, 32, dist);
    }
};

class Output {
public:
    // Starts with the smaller of the expected size and what the input could produce: 10 input
    // bytes reserve at most 10 * 1032 + 1024 = 11344 bytes. The test before the multiplication
    // keeps it from overflowing.
    Output(std::vector<uint8_t> &v, size_t expected, size_t input_size) : v_(v), limit_(expected) {
        size_t bound =
            input_size > (SIZE_MAX - 1024) / kMaxRatio ? SIZE_MAX : input_size * kMaxRatio + 1024;
        v_.clear();
        v_.resize(std::min(expected, bound));
        p_ = v_.data();
    }
    size_t pos() const { return pos_; }
    size_t room() const { return limit_ - pos_; }
    // Makes room for n more bytes; the caller has checked them against the limit.
    uint8_t *at(size_t n) {
        if (v_.size() - pos_ < n) {
            // Doubling keeps the number of reallocations low, and the limit caps it. A resize can
            // move the data, so p_ is renewed and pointers from earlier calls become invalid.
            v_.resize(std::min(limit_, std::max(pos_ + n, v_.size() * 2)));
            p_ = v_.data();
        }
        return p_ + pos_;
    }
    void advance(size_t n) { pos_ += n; }
    uint8_t *base() { return p_; }
    void finish() { v_.resize(pos_); }

private:
    std::vector<uint8_t> &v_;
    size_t limit_;
    size_t pos_ = 0;
    uint8_t *p_ = nullptr;
};

bool inflate_codes(DeflateBits &b, const DeflateHuffman &lit, const DeflateHuffman &dist,
                   Output &out) {
    for (;;) {
        unsigned sym;
        if (!decode_fast(b, lit, sym)) return false;
        if (sym < 256) {
            if (out.room() == 0) return false;
            *out.at(1) = uint8_t(sym);
            out.advance(1);
            continue;
        }
        if (sym == 256) return true;
        if (sym > 285) return false;
        uint32_t extra = 0;
        if (!take(b, kLengthExtra[sym - 257], extra)) return false;
        size_t len = kLengthBase[sym - 257] + extra;
        unsigned dsym;
        if (!decode_fast(b, dist, dsym) || dsym > 29) return false;
        if (!take(b, kDistExtra[dsym], extra)) return false;
        size_t d = kDistBase[dsym] + extra;
        // The distance may not reach before the first output byte, and the length must fit the
        // room left, as at() requires.
        if (d > out.pos() || len > out.room()) return false;
        uint8_t *dst = out.at(len);
        // Derived from dst after at(), because at() may have moved the buffer.
        const uint8_t *src = dst - d;
        if (d >= len) {
            std::memcpy(dst, src, len);
        } else {
            // Source and target overlap here, and the forward byte copy repeats what it has just
            // written: distance 1 and length 5 after "a" append "aaaaa". memcpy does not allow
            // such an overlap.
            for (size_t i = 0; i < len; ++i) dst[i] = src[i];
        }
        out.advance(len);
    }
}

}  // namespace

bool DeflateBits::read(unsigned n, uint32_t &out) { return take(*this, n, out); }

bool build_huffman(const uint8_t *lengths, unsigned count, DeflateHuffman &t) {
    t = DeflateHuffman{};
    if (count > 288) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (lengths[i] > 15) return false;
        t.counts[lengths[i]]++;
    }
    t.counts[0] = 0;
    // This also holds for a count of 0, so an empty set is refused too.
    if (std::all_of(lengths, lengths + count, [](uint8_t l) { return l == 0; })) return false;
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
        // Each free prefix splits into two at the next length. Three codes of length 1 give 2 - 3
        // = -1: more codes than exist, so the set is refused.
        left = (left << 1) - t.counts[len];
        if (left < 0) return false;
    }
    uint16_t offs[16];
    offs[1] = 0;
    // Finds where each length starts in symbols. Lengths 2, 1, 2 for symbols 0, 1, 2 put length 1
    // at place 0 and length 2 at place 1, so symbols becomes 1, 0, 2.
    for (unsigned len = 1; len < 15; ++len) offs[len + 1] = uint16_t(offs[len] + t.counts[len]);
    for (unsigned s = 0; s < count; ++s)
        if (lengths[s]) t.symbols[offs[lengths[s]]++] = uint16_t(s);
    // The lookup: each short code, bit-reversed, repeated over the unused
    // high bits.
    unsigned code = 0;
    unsigned at = 0;
    for (unsigned len = 1; len <= DeflateHuffman::kFastBits; ++len) {
        for (unsigned k = 0; k < t.counts[len]; ++k, ++code, ++at) {
            unsigned rev = 0;
            // Codes arrive with their top bit first, but the buffer holds the first bit lowest,
            // hence the reversal. Code 110 becomes 011 and fills entries 3, 11, 19 and so on up to
            // 1019.
            for (unsigned i = 0; i < len; ++i) rev |= ((code >> i) & 1) << (len - 1 - i);
            uint16_t e = uint16_t((t.symbols[at] << 4) | len);
            for (unsigned i = rev; i < (1u << DeflateHuffman::kFastBits); i += 1u << len)
                t.fast[i] = e;
        }
        code <<= 1;
    }
    return true;
}

bool decode_symbol(DeflateBits &bits, const DeflateHuffman &table, unsigned &symbol) {
    return decode_fast(bits, table, symbol);
}

bool inflate_deflate(const uint8_t *data, size_t size, size_t expected_size,
                     std::vector<uint8_t> &out, InflateNotes *notes) {
    // Built on the first call and only read afterwards, so calls share it.
    static const FixedTables fixed;
    DeflateBits b;
    b.next = data;
    b.end = data + size;
    Output o(out, expected_size, size);
    bool *incomplete = notes ? &notes->incomplete_code : nullptr;
    DeflateHuffman *lit = nullptr, *dist = nullptr;
    std::vector<DeflateHuffman> dynamic;  // allocated at the first dynamic block
    uint32_t final = 0;
    do {
        uint32_t type = 0;
        if (!take(b, 1, final) || !take(b, 2, type)) return false;
        if (type == 0) {
            // Drop to a byte boundary; whole bytes still in the buffer are the
            // start of LEN.
            b.buffer >>= b.count & 7;
            b.count -= b.count & 7;
            uint32_t len = 0, nlen = 0;
            if (!take(b, 16, len) || !take(b, 16, nlen) || nlen != (len ^ 0xFFFF)) return false;
            if (len > o.room()) return false;
            uint8_t *dst = o.at(len);
            size_t n = 0;
            // refill may have taken bytes of the stored data already. count is a multiple of 8
            // here, so if the loop stops for lack of bits the buffer is empty and the rest starts
            // at b.next.
            while (n < len && b.count >= 8) {
                dst[n++] = uint8_t(b.buffer);
                b.buffer >>= 8;
                b.count -= 8;
            }
            if (size_t(b.end - b.next) < len - n) return false;
            if (len > n) std::memcpy(dst + n, b.next, len - n);
            b.next += len - n;
            o.advance(len);
            // In a do-while loop continue goes to the test of final, so a last stored block still
            // ends the loop.
            continue;
        }
        if (type == 3) return false;
        if (type == 1) {
            if (!inflate_codes(b, fixed.lit, fixed.dist, o)) return false;
            continue;
        }
        uint32_t hlit = 0, hdist = 0, hclen = 0;
        if (!take(b, 5, hlit) || !take(b, 5, hdist) || !take(b, 4, hclen)) return false;
        hlit += 257;
        hdist += 1;
        hclen += 4;
        if (notes && (hlit > 286 || hdist > 30)) notes->oversized_header = true;
        uint8_t cl[19] = {};
        for (uint32_t i = 0; i < hclen; ++i) {
            uint32_t v = 0;
            if (!take(b, 3, v)) return false;
            cl[kCodeLengthOrder[i]] = uint8_t(v);
        }
        // Sized once for the code-length, literal and distance tables and reused by later dynamic
        // blocks; lit and dist point into it, so it must not grow again.
        if (dynamic.empty()) dynamic.resize(3);
        DeflateHuffman &clt = dynamic[0];
        if (!build(cl, 19, clt, incomplete)) return false;
        // The largest header gives 257 + 31 = 288 literal and 1 + 31 = 32 distance lengths,
        // exactly 320.
        uint8_t lengths[320];
        uint32_t n = 0, total = hlit + hdist;
        while (n < total) {
            unsigned sym;
            if (!decode_fast(b, clt, sym)) return false;
            if (sym < 16) {
                lengths[n++] = uint8_t(sym);
                continue;
            }
            uint32_t extra = 0, repeat = 0;
            uint8_t value = 0;
            if (sym == 16) {
                // Symbol 16 repeats the previous length, so it cannot come first. Both sets are
                // read as one run, and a repeat may cross from the literal into the distance
                // lengths.
                if (n == 0 || !take(b, 2, extra)) return false;
                value = lengths[n - 1];
                repeat = 3 + extra;
            } else if (sym == 17) {
                if (!take(b, 3, extra)) return false;
                repeat = 3 + extra;
            } else {
                if (!take(b, 7, extra)) return false;
                repeat = 11 + extra;
            }
            if (n + repeat > total) return false;
            std::memset(lengths + n, value, repeat);
            n += repeat;
        }
        // Noted before build refuses the all-zero set, so the caller can see the flag although
        // decoding fails.
        if (notes && std::all_of(lengths + hlit, lengths + total, [](uint8_t l) { return l == 0; }))
            notes->zero_distance_set = true;
        lit = &dynamic[1];
        dist = &dynamic[2];
        if (!build(lengths, hlit, *lit, incomplete) ||
            !build(lengths + hlit, hdist, *dist, incomplete))
            return false;
        if (!inflate_codes(b, *lit, *dist, o)) return false;
    } while (!final);
    if (o.pos() != expected_size) return false;
    o.finish();
    return true;
}

}  // namespace recomp::mods
