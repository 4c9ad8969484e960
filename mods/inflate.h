// Raw DEFLATE decoding (RFC 1951, no zlib or gzip wrapper) for mod archives.
// The decoder is strict where archives from strangers need it: the output
// never grows past the expected size, a distance never reaches before the
// first byte produced, code lengths are at most 15, over-subscribed code
// sets are refused, and a set of code lengths that is all zero (also for
// the distances of a dynamic block) is refused. Incomplete sets are
// accepted; a code that falls into their unused part fails when read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recomp::mods {

// The bit reader: least significant bit first.
struct DeflateBits {
    const uint8_t *next = nullptr;
    const uint8_t *end = nullptr;
    uint64_t buffer = 0;
    unsigned count = 0;
    // Takes count (0-32) bits; false when the input ends first.
    bool read(unsigned count, uint32_t &out);
};

// One canonical code: the number of codes of each length and the symbols in
// code order, plus a lookup of the codes up to kFastBits long.
struct DeflateHuffman {
    static constexpr unsigned kFastBits = 10;
    uint16_t counts[16] = {};
    uint16_t symbols[288] = {};
    // (symbol << 4) | length for codes of at most kFastBits; 0 otherwise.
    uint16_t fast[1u << kFastBits] = {};
};

bool build_huffman(const uint8_t *lengths, unsigned count, DeflateHuffman &table);
bool decode_symbol(DeflateBits &bits, const DeflateHuffman &table, unsigned &symbol);

// Notes on what a stream used, for comparing the decoder with other decoders
// whose rules differ in these respects.
struct InflateNotes {
    bool incomplete_code = false;    // a code set left codes unused
    bool zero_distance_set = false;  // a dynamic block had no distance codes
    bool oversized_header = false;   // HLIT above 286 or HDIST above 30
};

// Decodes size bytes of raw DEFLATE into out, which ends with exactly
// expected_size bytes on success. The output grows as it is produced, so a
// lying expected size costs no memory the stream does not fill.
bool inflate_deflate(const uint8_t *data, size_t size, size_t expected_size,
                     std::vector<uint8_t> &out, InflateNotes *notes = nullptr);

}  // namespace recomp::mods
