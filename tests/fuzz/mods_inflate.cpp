// The inflate decoder against zlib's raw inflate on the same stream: the
// first four bytes give the expected size (at most 1 MiB), the rest is the
// stream. Where zlib decodes the whole stream to that size, the decoder
// gives the same bytes, unless the stream has a dynamic block without
// distance codes (refused here by rule); where the decoder succeeds, zlib
// does too with the same bytes, unless the stream uses an incomplete code
// set or a header announcing more codes than exist (accepted here by rule).
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "mods/inflate.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4) return 0;
    uint32_t expected = 0;
    std::memcpy(&expected, data, 4);
    expected &= (1u << 20) - 1;
    const uint8_t *in = data + 4;
    const size_t n = size - 4;

    recomp::mods::InflateNotes notes;
    std::vector<uint8_t> out;
    const bool ok = recomp::mods::inflate_deflate(in, n, expected, out, &notes);
    if (ok) FUZZ_CHECK(out.size() == expected);

    std::vector<uint8_t> ref(size_t(expected) + 1);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef *>(in);
    z.avail_in = uInt(n);
    z.next_out = ref.data();
    z.avail_out = uInt(ref.size());
    const int status = inflate(&z, Z_FINISH);
    const size_t produced = z.total_out;
    inflateEnd(&z);
    const bool zlib_ok = status == Z_STREAM_END && produced == expected;
    if (zlib_ok && !notes.zero_distance_set) {
        FUZZ_CHECK(ok);
        FUZZ_CHECK(std::equal(out.begin(), out.end(), ref.begin()));
    }
    if (ok && !notes.incomplete_code && !notes.oversized_header) {
        FUZZ_CHECK(zlib_ok);
        FUZZ_CHECK(std::equal(out.begin(), out.end(), ref.begin()));
    }
    return 0;
}
