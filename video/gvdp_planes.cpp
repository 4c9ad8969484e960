// The planes of a line: plane A with the window and plane B fetched into
// plane pixel bytes, by the pixel-by-pixel span walk or by the runs of the
// default path, and the exported span fetch.
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/bus/gbus.h"
#include "video/gvdp_render.h"
#include "video/gvdp_render_shared.h"
#include "video/hd_capture.h"

namespace gvdp_detail {

uint32_t hscroll_entry_addr(const GvdpState *vdp, int scanline) {
    uint32_t base = (uint32_t(vdp->regs[13]) << 10) & 0xFFFF;
    int mode = vdp->regs[11] & 3;
    int entry = mode == 0 ? 0 : mode == 2 ? (scanline & ~7) : scanline;
    return (base + 4u * uint32_t(entry)) & 0xFFFF;
}

ScrollPair hscroll_pair(const GvdpState *vdp, int scanline) {
    const uint32_t addr = hscroll_entry_addr(vdp, scanline);
    mark_scroll_read(vdp, addr);  // four bytes at a multiple of 4
    return {vram_word(vdp, addr) & 0x3FFu, vram_word(vdp, addr + 2) & 0x3FFu};
}

uint32_t hscroll_b_whole(const GvdpState *vdp) {
    uint32_t base = (uint32_t(vdp->regs[13]) << 10) & 0xFFFF;
    mark_scroll_read(vdp, base);  // the entry's second word
    return vram_word(vdp, base + 2) & 0x3FFu;
}

namespace {

// Fetches plane A (with window) and plane B for one output line into the
// two buffers (indexed by output x), span by span through the exact
// fetch_plane_span. The pixel-by-pixel reference of the fast walk below.
void fetch_line_planes_scalar(const GvdpState *vdp, const LineGeometry &g, int line, uint8_t *buf_a,
                              uint8_t *buf_b) {
    const int scanline = g.interlace ? line >> 1 : line;
    ScrollPair hs = hscroll_pair(vdp, scanline);
    if (s_ws_bgdiag) hs.b = hscroll_b_whole(vdp);
    const uint32_t vmask = g.interlace ? 0x7FF : 0x3FF;
    const int cell16 = g.interlace ? 1 : 0;

    const int pw = plane_cells(vdp->regs[16] & 3);
    const int ph = plane_cells((vdp->regs[16] >> 4) & 3);
    const uint32_t base_a = (uint32_t(vdp->regs[2]) << 10) & 0xE000;
    const uint32_t base_b = (uint32_t(vdp->regs[4]) << 13) & 0xFFFF;
    const uint32_t base_w = g.h40 ? ((uint32_t(vdp->regs[3]) << 10) & 0xF800)
                                  : ((uint32_t(vdp->regs[3]) << 10) & 0xFFFF);
    const int win_w = g.h40 ? 64 : 32;

    bool vwin = scanline < (vdp->regs[18] & 0x1F) * 8;
    if (vdp->regs[18] & 0x80) vwin = !vwin;
    const int wb = (vdp->regs[17] & 0x1F) * 16;
    const bool wright = vdp->regs[17] & 0x80;
    const bool column_vs = vdp->regs[11] & 4;

    const int W = g.w, E = g.e;
    int x = -E;
    while (x < W + E) {
        int xe;
        if (x < 0) {
            xe = 0;
        } else {
            xe = W + E;
            if (x < W && ((x & ~15) + 16) < xe) xe = (x & ~15) + 16;
            if (x < wb && wb < xe) xe = wb;
        }
        const int n = xe - x;
        uint32_t vs_a, vs_b;
        if (column_vs) {
            int c = x < 0 ? 0 : x >= W ? ((W - 1) >> 4) : (x >> 4);
            vs_a = vdp->vsram[2 * c];
            vs_b = vdp->vsram[2 * c + 1];
        } else {
            vs_a = vdp->vsram[0];
            vs_b = vdp->vsram[1];
        }
        vs_a &= vmask;
        vs_b &= vmask;
        const int ox = g.x0 + x;
        const bool hwin = wright ? x >= wb : x < wb;
        if (x < W && (hwin || vwin)) {
            fetch_plane_span(vdp, buf_a + ox, n, base_w, win_w, ph, x, line, cell16, 0, ox);
        } else {
            fetch_plane_span(vdp, buf_a + ox, n, base_a, pw, ph, x - int(hs.a), line + int(vs_a),
                             cell16, 0, ox);
        }
        fetch_plane_span(vdp, buf_b + ox, n, base_b, pw, ph, x - int(hs.b), line + int(vs_b),
                         cell16, 1, ox);
        x = xe;
    }
}

// ---------------------------------------------------------------- fast path
//
// The default path draws the same lines as the pixel-by-pixel one above with
// fewer steps: spans that read the same plane row are joined into runs, the
// cells of all runs of a plane line are unpacked together, sprite cells are
// drawn on byte masks two at a time, and the walk of the sprite table is
// decoded once and reused for as long as the table bytes it read stay the
// same. Without SSE2 the same steps run on 64-bit words.

// Helpers of the portable path (no SSE2).
#if !defined(__SSE2__)
// Palette and priority bits of a plane pixel byte, in every byte, by the top
// three bits of the name word.
constexpr std::array<uint64_t, 8> make_attr() {
    std::array<uint64_t, 8> t{};
    for (uint32_t k = 0; k < 8; k++) t[k] = uint64_t(((k & 3) << 4) | ((k >> 2) << 7)) * kOnes;
    return t;
}
constexpr std::array<uint64_t, 8> kNameAttr = make_attr();

// Opaque bit (0x40) of every byte whose colour number is not 0.
inline uint64_t opaque_bits(uint64_t t) { return ((((t & kLow7) + kLow7) | t) & kHigh) >> 1; }
#endif

// The runs of one plane line, fetched together: names and row offsets are
// collected cell by cell, then pattern row addresses, pattern rows and
// pixels are made for all cells at once and the runs copied into place.
constexpr int kBatchRuns = 32;
constexpr int kBatchCells = 136;
struct PlaneRuns {
    uint8_t *buf;  // plane line buffer, indexed by output x
    int layer;
    bool capture;
    uint32_t pattern_shift;
    uint16_t flip_xor;  // row offset -> the vertically flipped one: 4 x (cell height - 1)
    int runs;
    int cells;
    int16_t out[kBatchRuns];
    int16_t count[kBatchRuns];  // pixels; of each column in a column group
    uint16_t start[kBatchRuns];
    uint8_t first[kBatchRuns];
    // A column group: `columns` runs of 16 pixels side by side, each
    // `stride` cells after the one before (a plain run: 1 and 0).
    uint8_t columns[kBatchRuns];
    uint8_t stride[kBatchRuns];
    // Room for the column groups' 32-byte stores past the last cell.
    alignas(32) uint16_t names[kBatchCells + 16];  // as stored (big-endian)
    alignas(32) uint16_t row_off[kBatchCells + 16];
    alignas(32) uint16_t addr[kBatchCells + 8];
    alignas(32) uint32_t rows[kBatchCells + 8];  // as stored
    alignas(32) uint8_t pixels[8 * (kBatchCells + 8) + 16];
};
PlaneRuns s_runs[2];

#if defined(__SSE2__)
void runs_expand(PlaneRuns &p, const uint8_t *vram) {
    const int cells = p.cells;
    const __m128i vflip_bit = _mm_set1_epi16(0x1000), hflip_bit = _mm_set1_epi16(0x0800);
    const __m128i shift = _mm_cvtsi32_si128(int(p.pattern_shift));
    const __m128i flip_xor = _mm_set1_epi16(short(p.flip_xor));
    const __m128i low4 = _mm_set1_epi8(0x0F), opaque = _mm_set1_epi8(0x40),
                  zero = _mm_setzero_si128();
    const __m128i pal_bits = _mm_set1_epi16(0x6000), prio_bit = _mm_set1_epi16(short(0x8000));
    // Pattern row addresses, eight names at a time (16-bit arithmetic wraps
    // the 64-byte cells of interlace at the end of VRAM as the VDP does).
    for (int k = 0; k < cells; k += 8) {
        const __m128i name =
            bswap16x8(_mm_load_si128(reinterpret_cast<const __m128i *>(p.names + k)));
        const __m128i vf = _mm_cmpeq_epi16(_mm_and_si128(name, vflip_bit), vflip_bit);
        const __m128i ro = _mm_load_si128(reinterpret_cast<const __m128i *>(p.row_off + k));
        const __m128i fo = _mm_xor_si128(ro, flip_xor);
        const __m128i off = _mm_or_si128(_mm_and_si128(vf, fo), _mm_andnot_si128(vf, ro));
        _mm_store_si128(reinterpret_cast<__m128i *>(p.addr + k),
                        _mm_add_epi16(_mm_sll_epi16(name, shift), off));
    }
    for (int k = 0; k < cells; k++) {
        memcpy(&p.rows[k], vram + p.addr[k], 4);
        mark_read(p.addr[k]);
    }
    for (int k = 0; k < cells; k += 8) {
        const __m128i name =
            bswap16x8(_mm_load_si128(reinterpret_cast<const __m128i *>(p.names + k)));
        // Per cell: horizontal flip as a mask, palette and priority bits in
        // both bytes of a 16-bit lane.
        const __m128i hf = _mm_cmpeq_epi16(_mm_and_si128(name, hflip_bit), hflip_bit);
        __m128i attr = _mm_or_si128(_mm_srli_epi16(_mm_and_si128(name, pal_bits), 9),
                                    _mm_srli_epi16(_mm_and_si128(name, prio_bit), 8));
        attr = _mm_or_si128(attr, _mm_slli_epi16(attr, 8));
        // Two cells per register: pixels in stored order, reversed where the
        // cell is flipped (words reversed, then the bytes of each word),
        // opaque bits, palette and priority.
        auto put = [&](__m128i px, __m128i flip, __m128i at, int cell) {
            const __m128i rev = bswap16x8(_mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0x1B), 0x1B));
            __m128i pix = _mm_or_si128(_mm_and_si128(flip, rev), _mm_andnot_si128(flip, px));
            pix = _mm_or_si128(pix, _mm_andnot_si128(_mm_cmpeq_epi8(pix, zero), opaque));
            _mm_store_si128(reinterpret_cast<__m128i *>(p.pixels + 8 * cell),
                            _mm_or_si128(pix, at));
        };
        for (int h = 0; h < 2; h++) {
            const __m128i hf4 = h ? _mm_unpackhi_epi16(hf, hf) : _mm_unpacklo_epi16(hf, hf);
            const __m128i at4 = h ? _mm_unpackhi_epi16(attr, attr) : _mm_unpacklo_epi16(attr, attr);
            // Four pattern rows as stored: the high nibble of each byte is
            // the left pixel of its pair.
            const __m128i rows =
                _mm_load_si128(reinterpret_cast<const __m128i *>(p.rows + k + 4 * h));
            const __m128i hi = _mm_and_si128(_mm_srli_epi16(rows, 4), low4);
            const __m128i lo = _mm_and_si128(rows, low4);
            put(_mm_unpacklo_epi8(hi, lo), _mm_unpacklo_epi32(hf4, hf4),
                _mm_unpacklo_epi32(at4, at4), k + 4 * h);
            put(_mm_unpackhi_epi8(hi, lo), _mm_unpackhi_epi32(hf4, hf4),
                _mm_unpackhi_epi32(at4, at4), k + 4 * h + 2);
        }
    }
}
#else
void runs_expand(PlaneRuns &p, const uint8_t *vram) {
    for (int k = 0; k < p.cells; k++) {
        const uint32_t name = __builtin_bswap16(p.names[k]);
        const uint32_t addr = ((name << p.pattern_shift) +
                               ((name & 0x1000) ? p.row_off[k] ^ p.flip_xor : p.row_off[k])) &
                              0xFFFF;
        memcpy(&p.rows[k], vram + addr, 4);
        mark_read(addr);
        const uint64_t t = expand_row(__builtin_bswap32(p.rows[k]), name & 0x800);
        store8(p.pixels + 8 * k, t | opaque_bits(t) | kNameAttr[name >> 13]);
    }
}
#endif

#if defined(GVDP_HAS_AVX2)
// runs_expand eight cells a step on 256-bit registers: each cell's flip,
// colour-0 test, palette and priority done with byte shuffles.
GVDP_AVX2 void runs_expand_avx2(PlaneRuns &p, const uint8_t *vram) {
    const int cells = p.cells;
    const __m256i swap16 = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1,
                                            0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    const __m256i vflip_bit = _mm256_set1_epi16(0x1000);
    const __m256i vflip_xor = _mm256_set1_epi16(short(p.flip_xor));
    const __m128i shift = _mm_cvtsi32_si128(int(p.pattern_shift));
    // Pattern row addresses, sixteen names at a time (16-bit arithmetic
    // wraps the 64-byte cells of interlace at the end of VRAM).
    for (int k = 0; k < cells; k += 16) {
        const __m256i name = _mm256_shuffle_epi8(
            _mm256_load_si256(reinterpret_cast<const __m256i *>(p.names + k)), swap16);
        const __m256i vf = _mm256_cmpeq_epi16(_mm256_and_si256(name, vflip_bit), vflip_bit);
        const __m256i ro = _mm256_load_si256(reinterpret_cast<const __m256i *>(p.row_off + k));
        const __m256i off = _mm256_xor_si256(ro, _mm256_and_si256(vf, vflip_xor));
        _mm256_store_si256(reinterpret_cast<__m256i *>(p.addr + k),
                           _mm256_add_epi16(_mm256_sll_epi16(name, shift), off));
    }
    if (s_marking)
        for (int k = 0; k < cells; k++) mark_read(p.addr[k]);
    const __m128i swap16x = _mm256_castsi256_si128(swap16);
    // A name's top four bits (priority, palette, vertical flip) -> the
    // palette and priority bits of its pixels.
    const __m128i attr_of =
        _mm_setr_epi8(0, 0, 0x10, 0x10, 0x20, 0x20, 0x30, 0x30, char(0x80), char(0x80), char(0x90),
                      char(0x90), char(0xA0), char(0xA0), char(0xB0), char(0xB0));
    const __m128i hflip_bit = _mm_set1_epi16(0x0800), flip_xor = _mm_set1_epi16(0x0700);
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    // Colour number -> plane pixel colour bits with the opaque bit.
    const __m256i colour =
        _mm256_setr_epi8(0, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C,
                         0x4D, 0x4E, 0x4F, 0, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
                         0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F);
    // Byte j of a cell's eight comes from byte j, or 7 - j where flipped.
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0,
                                           1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Each cell's attribute byte (even) and flip byte (odd) spread over its
    // eight pixels: cells 0-3 of the eight, then cells 4-7.
    const __m256i attr_lo = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4,
                                             4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6);
    const __m256i attr_hi = _mm256_add_epi8(attr_lo, _mm256_set1_epi8(8));
    const __m256i flip_lo = _mm256_add_epi8(attr_lo, _mm256_set1_epi8(1));
    const __m256i flip_hi = _mm256_add_epi8(attr_lo, _mm256_set1_epi8(9));
    for (int k = 0; k < cells; k += 8) {
        // Eight loads rather than a gather: on some processors a gather's
        // lanes load one after another and cost more than the loads.
        uint32_t v[8];
        for (int j = 0; j < 8; j++) memcpy(&v[j], vram + p.addr[k + j], 4);
        const __m256i rows = _mm256_setr_epi32(int(v[0]), int(v[1]), int(v[2]), int(v[3]),
                                               int(v[4]), int(v[5]), int(v[6]), int(v[7]));
        _mm256_store_si256(reinterpret_cast<__m256i *>(p.rows + k), rows);
        const __m128i name = _mm_shuffle_epi8(
            _mm_load_si128(reinterpret_cast<const __m128i *>(p.names + k)), swap16x);
        const __m128i a = _mm_or_si128(
            _mm_shuffle_epi8(attr_of, _mm_srli_epi16(name, 12)),
            _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(name, hflip_bit), hflip_bit), flip_xor));
        const __m256i ab = _mm256_broadcastsi128_si256(a);
        // Rows 0, 1, 4, 5 | 2, 3, 6, 7, so that the unpacks give cells 0-3
        // and 4-7 in order; the high nibble of a byte is its left pixel.
        const __m256i r = _mm256_permute4x64_epi64(rows, 0xD8);
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(r, 4), low4);
        const __m256i lo = _mm256_and_si256(r, low4);
        const __m256i px[2] = {_mm256_unpacklo_epi8(hi, lo), _mm256_unpackhi_epi8(hi, lo)};
        const __m256i attr[2] = {attr_lo, attr_hi}, flip[2] = {flip_lo, flip_hi};
        for (int h = 0; h < 2; h++) {
            const __m256i perm = _mm256_xor_si256(order, _mm256_shuffle_epi8(ab, flip[h]));
            const __m256i pix = _mm256_shuffle_epi8(colour, _mm256_shuffle_epi8(px[h], perm));
            _mm256_store_si256(reinterpret_cast<__m256i *>(p.pixels + 8 * k + 32 * h),
                               _mm256_or_si256(pix, _mm256_shuffle_epi8(ab, attr[h])));
        }
    }
}
#endif

// Draws the collected runs, left to right: a run's last group of 16 (or 8)
// bytes may reach 15 bytes into the next run or the line slack.
void runs_draw(PlaneRuns &p, const uint8_t *vram) {
    if (!p.runs) return;
#if defined(GVDP_HAS_AVX2)
    if (s_wide_vectors) runs_expand_avx2(p, vram);
    else
#endif
        runs_expand(p, vram);
    // The run table in locals: the byte stores below may alias any of it.
    const int runs = p.runs;
    const bool capture = p.capture;
    uint8_t *const buf = p.buf;
    const uint8_t *const pixels = p.pixels;
    for (int r = 0; r < runs; r++) {
        const int first = p.first[r], count = p.count[r], columns = p.columns[r];
        const int stride = p.stride[r];
        int start = p.start[r], out = p.out[r];
#if defined(__SSE2__)
        if (count == 16 && !capture) {
            // One group of whole columns.
            const uint8_t *src = pixels + 8 * start + first;
            uint8_t *dst = buf + out;
            for (int j = 0; j < columns; j++, src += 8 * stride, dst += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i *>(src)));
            continue;
        }
#endif
        for (int j = 0; j < columns; j++, start += stride, out += 16) {
            const uint8_t *src = pixels + 8 * start + first;
            uint8_t *dst = buf + out;
            // Every run holds at least one pixel.
            int i = 0;
            do {
#if defined(__SSE2__)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)));
                i += 16;
#else
                store8(dst + i, load8(src + i));
                i += 8;
#endif
            } while (i < count);
            if (capture) {
                int done = 0;
                for (int k = start; done < count; k++) {
                    const uint32_t name = __builtin_bswap16(p.names[k]);
                    const int f = done == 0 ? first : 0;
                    const int n = 8 - f < count - done ? 8 - f : count - done;
                    gvdp_hd_emit(p.layer, out + done, n, __builtin_bswap32(p.rows[k]), f,
                                 (name >> 11) & 1, int((name >> 13) & 3) * 16, int(name >> 15),
                                 255);
                    done += n;
                }
            }
        }
    }
    p.runs = 0;
    p.cells = 0;
}

// A plane (or the window) as a source of runs.
struct PlaneSource {
    uint32_t base;  // name table
    uint32_t width_cells;
    uint32_t px_mask;  // width in pixels - 1
    uint32_t py_mask;  // height in lines - 1
};

// Byte offset of pattern row r within its cell, in four 16-bit lanes.
constexpr std::array<uint64_t, 16> make_row_offsets() {
    std::array<uint64_t, 16> t{};
    for (uint32_t r = 0; r < 16; r++) t[r] = uint64_t(4 * r) * 0x0001000100010001ull;
    return t;
}
constexpr std::array<uint64_t, 16> kRowOffsets = make_row_offsets();

// Adds the pixels of fetch_plane_span(count pixels from plane (x, y), to
// output x out_x) to the plane's runs.
template <bool kCell16>
[[gnu::always_inline]] inline void runs_add(PlaneRuns &p, const uint8_t *vram, const PlaneSource &s,
                                            int out_x, int count, int x, int y) {
    constexpr uint32_t kCellShift = kCell16 ? 4 : 3, kCellH = 1u << kCellShift;
    if (count <= 0) return;
    const uint32_t py = uint32_t(y) & s.py_mask;
    const uint32_t line_in_cell = py & (kCellH - 1);
    const uint32_t row_base = s.base + 2 * (py >> kCellShift) * s.width_cells;
    const uint32_t px = uint32_t(x) & s.px_mask;
    const int first = int(px & 7);
    const int cells = (first + count + 7) >> 3;
    if (p.runs == kBatchRuns || p.cells + cells > kBatchCells) runs_draw(p, vram);
    const int r = p.runs++;
    const int k0 = p.cells;
    p.out[r] = int16_t(out_x);
    p.count[r] = int16_t(count);
    p.start[r] = uint16_t(k0);
    p.first[r] = uint8_t(first);
    p.columns[r] = 1;
    p.stride[r] = 0;
    p.cells += cells;
    const uint64_t ro = kRowOffsets[line_in_cell];
    uint32_t col = px >> 3;
    const uint32_t src = (row_base + 2 * col) & 0xFFFF;
    const int groups = (cells + 3) >> 2;
    if (col + uint32_t(cells) <= s.width_cells && src + 8u * uint32_t(groups) <= 0x10000) {
        // Names of four cells per step; what lands past the run is
        // overwritten by the next run or never read.
        ReadMarks marks;
        marks.add_range(src, 2u * uint32_t(cells));
        for (int j = 0; j < groups; j++) {
            memcpy(&p.names[k0 + 4 * j], vram + src + 8 * j, 8);
            memcpy(&p.row_off[k0 + 4 * j], &ro, 8);
        }
        return;
    }
    for (int k = k0; k < k0 + cells; k++) {
        mark_read(row_base + 2 * col);
        memcpy(&p.names[k], vram + ((row_base + 2 * col) & 0xFFFE), 2);
        p.row_off[k] = uint16_t(ro);
        col = (col + 1) & (s.width_cells - 1);
    }
}

// Where the columns of a column group read: for column j, the name-table
// address of its first cell and of its cell row, its line within the cell,
// and whether its names lie side by side in the table and in VRAM (bit j).
constexpr int kMaxColumns = 24;
struct ColumnPlaces {
    alignas(32) uint32_t src[kMaxColumns];
    alignas(32) uint32_t row_base[kMaxColumns];
    alignas(32) uint32_t in_cell[kMaxColumns];
    uint32_t fits;
};

// The column places one column at a time. `vs` holds the columns' vertical
// scroll values two words apart.
template <bool kCell16>
void column_places(ColumnPlaces &cp, const uint16_t *vs, int n, uint32_t line, uint32_t base,
                   uint32_t width, uint32_t py_mask, uint32_t col0) {
    constexpr uint32_t kCellShift = kCell16 ? 4 : 3, kCellH = 1u << kCellShift;
    constexpr uint32_t kVmask = kCell16 ? 0x7FF : 0x3FF;
    const uint32_t wmask = width - 1;
    const uint32_t row_shift = uint32_t(std::countr_zero(width)) + 1;
    cp.fits = 0;
    for (int j = 0; j < n; j++) {
        const uint32_t py = (line + (vs[2 * j] & kVmask)) & py_mask;
        const uint32_t col = (col0 + 2 * uint32_t(j)) & wmask;
        cp.row_base[j] = base + ((py >> kCellShift) << row_shift);
        cp.src[j] = (cp.row_base[j] + 2 * col) & 0xFFFF;
        cp.in_cell[j] = py & (kCellH - 1);
        cp.fits |= uint32_t(col + 3 <= width && cp.src[j] <= 0x10000 - 8) << j;
    }
}

// The VDP block's VSRAM as the column steps read it: an eight-column step
// of the last columns reads up to 15 words past VSRAM's 40 (the registers
// and the fields after them, inside the block), in lanes it then drops.
constexpr size_t kColumnReadEnd = offsetof(GvdpState, vsram) + 2 * (1 + 2 * 19 + 16);
static_assert(kColumnReadEnd <= sizeof(GvdpState), "column steps read inside the VDP block");
inline const uint16_t *column_scroll(const GvdpState *vdp) {
    return reinterpret_cast<const uint16_t *>(reinterpret_cast<const uint8_t *>(vdp) +
                                              offsetof(GvdpState, vsram));
}

#if defined(GVDP_HAS_AVX2)
// The places of eight columns at a time, from the columns' scroll words:
// each lane's name-table row base, first column, VRAM address of its first
// name, row within the cell, and whether its names lie whole in one row of
// the table and inside VRAM.
template <bool kCell16>
struct ColumnStep {
    static constexpr int kCellShift = kCell16 ? 4 : 3, kCellH = 1 << kCellShift;
    __m128i row_shift;
    __m256i wmask, vmask, lines, rows, bases, last_col;
    uint32_t col0;
    struct Lanes {
        __m256i py, rb, col, src, fits;
    };
    [[gnu::always_inline]] GVDP_AVX2 ColumnStep(uint32_t line, uint32_t base, uint32_t width,
                                                uint32_t py_mask, uint32_t first_col)
        : row_shift(_mm_cvtsi32_si128(std::countr_zero(width) + 1)),
          wmask(_mm256_set1_epi32(int(width - 1))),
          vmask(_mm256_set1_epi32(kCell16 ? 0x7FF : 0x3FF)),
          lines(_mm256_set1_epi32(int(line))),
          rows(_mm256_set1_epi32(int(py_mask))),
          bases(_mm256_set1_epi32(int(base))),
          last_col(_mm256_set1_epi32(int(width - 2))),
          col0(first_col) {}
    // Columns j to j + 7; vs holds two words a column, the scroll value low.
    [[gnu::always_inline]] GVDP_AVX2 Lanes at(const uint16_t *vs, int j) const {
        Lanes l;
        const __m256i v = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(vs + 2 * j)), vmask);
        l.py = _mm256_and_si256(_mm256_add_epi32(v, lines), rows);
        l.rb = _mm256_add_epi32(bases,
                                _mm256_sll_epi32(_mm256_srli_epi32(l.py, kCellShift), row_shift));
        l.col = _mm256_and_si256(_mm256_add_epi32(_mm256_set1_epi32(int(col0 + 2 * uint32_t(j))),
                                                  _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14)),
                                 wmask);
        l.src = _mm256_and_si256(_mm256_add_epi32(l.rb, _mm256_slli_epi32(l.col, 1)),
                                 _mm256_set1_epi32(0xFFFF));
        l.fits = _mm256_and_si256(_mm256_cmpgt_epi32(last_col, l.col),
                                  _mm256_cmpgt_epi32(_mm256_set1_epi32(0xFFF9), l.src));
        return l;
    }
};

// column_places eight columns a step.
template <bool kCell16>
GVDP_AVX2 void column_places_avx2(ColumnPlaces &cp, const uint16_t *vs, int n, uint32_t line,
                                  uint32_t base, uint32_t width, uint32_t py_mask, uint32_t col0) {
    const ColumnStep<kCell16> step(line, base, width, py_mask, col0);
    cp.fits = 0;
    for (int j = 0; j < n; j += 8) {
        const auto l = step.at(vs, j);
        _mm256_store_si256(reinterpret_cast<__m256i *>(cp.src + j), l.src);
        _mm256_store_si256(reinterpret_cast<__m256i *>(cp.row_base + j), l.rb);
        _mm256_store_si256(reinterpret_cast<__m256i *>(cp.in_cell + j),
                           _mm256_and_si256(l.py, _mm256_set1_epi32(step.kCellH - 1)));
        cp.fits |= uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(l.fits))) << j;
    }
    cp.fits &= n < 32 ? (1u << n) - 1 : ~0u;
}

// Four bytes at each of the eight addresses, and eight at each of four: one
// load a lane rather than a gather, whose lanes load one after another on
// some processors.
GVDP_AVX2 inline __m256i load8x4(const uint8_t *vram, __m256i at) {
    const __m128i l = _mm256_castsi256_si128(at), h = _mm256_extracti128_si256(at, 1);
    uint32_t v[8];
    memcpy(&v[0], vram + uint32_t(_mm_cvtsi128_si32(l)), 4);
    memcpy(&v[1], vram + uint32_t(_mm_extract_epi32(l, 1)), 4);
    memcpy(&v[2], vram + uint32_t(_mm_extract_epi32(l, 2)), 4);
    memcpy(&v[3], vram + uint32_t(_mm_extract_epi32(l, 3)), 4);
    memcpy(&v[4], vram + uint32_t(_mm_cvtsi128_si32(h)), 4);
    memcpy(&v[5], vram + uint32_t(_mm_extract_epi32(h, 1)), 4);
    memcpy(&v[6], vram + uint32_t(_mm_extract_epi32(h, 2)), 4);
    memcpy(&v[7], vram + uint32_t(_mm_extract_epi32(h, 3)), 4);
    return _mm256_setr_epi32(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]),
                             int(v[6]), int(v[7]));
}
GVDP_AVX2 inline __m256i load4x8(const uint8_t *vram, __m128i at) {
    uint64_t v[4];
    memcpy(&v[0], vram + uint32_t(_mm_cvtsi128_si32(at)), 8);
    memcpy(&v[1], vram + uint32_t(_mm_extract_epi32(at, 1)), 8);
    memcpy(&v[2], vram + uint32_t(_mm_extract_epi32(at, 2)), 8);
    memcpy(&v[3], vram + uint32_t(_mm_extract_epi32(at, 3)), 8);
    return _mm256_setr_epi64x(int64_t(v[0]), int64_t(v[1]), int64_t(v[2]), int64_t(v[3]));
}

// A column group's names and row offsets (column j's `cells` cells at
// p.names[k + cells * j]) without read marks, eight columns a step: the
// names gathered and packed in registers, and those of a column whose names
// wrap at the table's right edge or VRAM's end read again one by one. Each
// step stores whole 32-byte words, up to 14 entries past the group.
template <bool kCell16>
GVDP_AVX2 void column_names_avx2(PlaneRuns &p, int k, int cells, const uint8_t *vram,
                                 const uint16_t *vs, int n, uint32_t line, uint32_t base,
                                 uint32_t width, uint32_t py_mask, uint32_t col0) {
    const ColumnStep<kCell16> step(line, base, width, py_mask, col0);
    const __m256i in_cell_mask = _mm256_set1_epi32(step.kCellH - 1);
    // Three cells a column: the first six bytes of each column's eight,
    // packed into 24 bytes; the row offsets of four columns spread to three
    // words each.
    const __m256i pick6 = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1,
                                           0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    const __m256i pack24 = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    const __m256i spread3 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 8, 9, 8, 9, 0, 1,
                                             4, 5, 4, 5, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i quarter[2] = {_mm256_setr_epi32(0, 1, 2, 0, 2, 3, 0, 0),
                                _mm256_setr_epi32(4, 5, 6, 0, 6, 7, 0, 0)};
    for (int j = 0; j < n; j += 8) {
        const auto [py, rb, col, src, fits] = step.at(vs, j);
        const int in_group = n - j < 8 ? (1 << (n - j)) - 1 : 0xFF;
        const int wrapped = ~_mm256_movemask_ps(_mm256_castsi256_ps(fits)) & in_group;
        // Byte offsets of the columns' pattern rows, one a 32-bit lane.
        const __m256i ro = _mm256_slli_epi32(_mm256_and_si256(py, in_cell_mask), 2);
        uint16_t *const names = p.names + k + cells * j;
        uint16_t *const row_off = p.row_off + k + cells * j;
        if (cells == 2) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(names), load8x4(vram, src));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(row_off),
                                _mm256_or_si256(ro, _mm256_slli_epi32(ro, 16)));
        }
        for (int h = 0; h < 2 && j + 4 * h < n && cells == 3; h++) {
            const __m128i at = h ? _mm256_extracti128_si256(src, 1) : _mm256_castsi256_si128(src);
            const __m256i eight = load4x8(vram, at);
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>(names + 12 * h),
                _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(eight, pick6), pack24));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>(row_off + 12 * h),
                _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(ro, quarter[h]), spread3));
        }
        if (wrapped) {
            alignas(32) uint32_t row_base[8], first_col[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(row_base), rb);
            _mm256_store_si256(reinterpret_cast<__m256i *>(first_col), col);
            for (int m = wrapped; m; m &= m - 1) {
                const int c = std::countr_zero(uint32_t(m));
                for (int i = 0; i < cells; i++) {
                    const uint32_t at =
                        (row_base[c] + 2 * ((first_col[c] + uint32_t(i)) & (width - 1))) & 0xFFFE;
                    memcpy(&names[cells * c + i], vram + at, 2);
                }
            }
        }
    }
}
#endif

// One column group of the 16-pixel columns c in [c_from, c_to), each with
// its own vertical scroll; every column starts at the same place within a
// cell, two name-table columns right of the one before.
template <bool kCell16>
void column_runs(PlaneRuns &p, const GvdpState *vdp, const PlaneSource &s, int c_from, int c_to,
                 int hscroll, int line, int plane, int x0) {
    if (c_from >= c_to) return;
    const uint8_t *vram = vdp->vram;
    const int n = c_to - c_from;
    const int first = (16 * c_from - hscroll) & 7;
    const int cells = first ? 3 : 2;
    if (p.runs == kBatchRuns || p.cells + cells * n > kBatchCells) runs_draw(p, vram);
    int k = p.cells;
    const int r = p.runs++;
    p.out[r] = int16_t(x0 + 16 * c_from);
    p.count[r] = 16;
    p.start[r] = uint16_t(k);
    p.first[r] = uint8_t(first);
    p.columns[r] = uint8_t(n);
    p.stride[r] = uint8_t(cells);
    // VSRAM read where it lies: a copy just stored would hold up the
    // eight-column loads that straddle its stores.
    const uint16_t *const vs = column_scroll(vdp);
    const uint32_t width = s.width_cells, wmask = width - 1;
    const uint32_t col0 = (uint32_t(16 * c_from - hscroll) & s.px_mask) >> 3;
    const bool marking = s_marking;
#if defined(GVDP_HAS_AVX2)
    if (s_wide_vectors && !marking) {
        column_names_avx2<kCell16>(p, k, cells, vram, vs + plane + 2 * c_from, n, uint32_t(line),
                                   s.base, width, s.py_mask, col0);
        p.cells = k + cells * n;
        return;
    }
#endif
    ColumnPlaces cp;
#if defined(GVDP_HAS_AVX2)
    if (s_wide_vectors)
        column_places_avx2<kCell16>(cp, vs + plane + 2 * c_from, n, uint32_t(line), s.base, width,
                                    s.py_mask, col0);
    else
#endif
        column_places<kCell16>(cp, vs + plane + 2 * c_from, n, uint32_t(line), s.base, width,
                               s.py_mask, col0);
    ReadMarks marks;
    for (int j = 0; j < n; j++, k += cells) {
        memcpy(&p.row_off[k], &kRowOffsets[cp.in_cell[j]], 8);
        if (cp.fits >> j & 1) {
            if (marking) {
                marks.add(cp.src[j]);
                marks.add(cp.src[j] + 2u * uint32_t(cells) - 1);
            }
            memcpy(&p.names[k], vram + cp.src[j], 8);
        } else {
            const uint32_t col = col0 + 2 * uint32_t(j);
            for (int i = 0; i < cells; i++) {
                const uint32_t at = (cp.row_base[j] + 2 * ((col + uint32_t(i)) & wmask)) & 0xFFFE;
                if (marking) marks.add(at);
                memcpy(&p.names[k + i], vram + at, 2);
            }
        }
    }
    p.cells = k;
}

// Runs of one plane over screen x [from, to) outside the window: one run
// without column scroll, else one per 16-pixel column (left of x 0 the
// first column's scroll, right of W the last one's). `from` and `to` are
// -E, W + E or multiples of 16.
template <bool kCell16>
inline void plane_runs(PlaneRuns &p, const GvdpState *vdp, const PlaneSource &s, int from, int to,
                       int hscroll, int line, int plane, bool column_vs, int W, int x0) {
    const uint32_t vmask = kCell16 ? 0x7FF : 0x3FF;
    if (from >= to) return;
    if (!column_vs) {
        runs_add<kCell16>(p, vdp->vram, s, x0 + from, to - from, from - hscroll,
                          line + int(vdp->vsram[plane] & vmask));
        return;
    }
    if (from < 0) {
        const int e = to < 0 ? to : 0;
        runs_add<kCell16>(p, vdp->vram, s, x0 + from, e - from, from - hscroll,
                          line + int(vdp->vsram[plane] & vmask));
        from = e;
    }
    const int inner_to = to < W ? to : W;
    if (from < inner_to)
        column_runs<kCell16>(p, vdp, s, from >> 4, inner_to >> 4, hscroll, line, plane, x0);
    if (from < W) from = W;
    if (from < to)
        runs_add<kCell16>(p, vdp->vram, s, x0 + from, to - from, from - hscroll,
                          line + int(vdp->vsram[((W - 1) >> 4) * 2 + plane] & vmask));
}

// The planes of fetch_line_planes_scalar by runs: the same pixels, with
// neighbouring spans that read the same plane row joined (the capture joins
// the pieces of a cell split at a span edge anyway, so it records the same
// spans).
template <bool kCell16>
void fetch_line_planes_fast(const GvdpState *vdp, const LineGeometry &g, int line, uint8_t *buf_a,
                            uint8_t *buf_b) {
    const int scanline = kCell16 ? line >> 1 : line;
    ScrollPair hs = hscroll_pair(vdp, scanline);
    if (s_ws_bgdiag) hs.b = hscroll_b_whole(vdp);

    const uint32_t pw = uint32_t(plane_cells(vdp->regs[16] & 3));
    const uint32_t ph = uint32_t(plane_cells((vdp->regs[16] >> 4) & 3));
    const uint32_t py_mask = ph * (kCell16 ? 16 : 8) - 1;
    const PlaneSource plane_a{(uint32_t(vdp->regs[2]) << 10) & 0xE000, pw, pw * 8 - 1, py_mask};
    const PlaneSource plane_b{(uint32_t(vdp->regs[4]) << 13) & 0xFFFF, pw, pw * 8 - 1, py_mask};
    const uint32_t win_w = g.h40 ? 64 : 32;
    const PlaneSource window{g.h40 ? ((uint32_t(vdp->regs[3]) << 10) & 0xF800)
                                   : ((uint32_t(vdp->regs[3]) << 10) & 0xFFFF),
                             win_w, win_w * 8 - 1, py_mask};
    PlaneRuns &runs_a = s_runs[0], &runs_b = s_runs[1];
    const bool capture = g_gvdp_hd_capture_active;
    runs_a.buf = buf_a;
    runs_b.buf = buf_b;
    runs_a.layer = 0;
    runs_b.layer = 1;
    runs_a.capture = runs_b.capture = capture;
    runs_a.pattern_shift = runs_b.pattern_shift = kCell16 ? 6 : 5;
    runs_a.flip_xor = runs_b.flip_xor = kCell16 ? 60 : 28;

    // The window's screen x range: all of the screen on a window line, else
    // left or right of the boundary (left of it includes the extra columns
    // left of x 0); never right of W.
    const int W = g.w, E = g.e;
    bool vwin = scanline < (vdp->regs[18] & 0x1F) * 8;
    if (vdp->regs[18] & 0x80) vwin = !vwin;
    const int wb = (vdp->regs[17] & 0x1F) * 16;
    int win_from = -E, win_to = W;
    if (!vwin) {
        if (vdp->regs[17] & 0x80) win_from = wb;
        else win_to = wb < W ? wb : W;
    }
    if (win_from >= win_to) win_from = win_to = W;
    const bool column_vs = vdp->regs[11] & 4;

    plane_runs<kCell16>(runs_a, vdp, plane_a, -E, win_from, int(hs.a), line, 0, column_vs, W, g.x0);
    if (win_from < win_to)
        runs_add<kCell16>(runs_a, vdp->vram, window, g.x0 + win_from, win_to - win_from, win_from,
                          line);
    plane_runs<kCell16>(runs_a, vdp, plane_a, win_to, W + E, int(hs.a), line, 0, column_vs, W,
                        g.x0);
    plane_runs<kCell16>(runs_b, vdp, plane_b, -E, W + E, int(hs.b), line, 1, column_vs, W, g.x0);
    runs_draw(runs_a, vdp->vram);
    runs_draw(runs_b, vdp->vram);
}

// The sprite table walk of one mode, decoded: the entries in link order as
// far as the walk goes, with a copy of the table bytes it read. A line uses
// it only while those bytes, the table address and the mode are unchanged,
}  // namespace

void fetch_line_planes(const GvdpState *vdp, const LineGeometry &g, int line, uint8_t *buf_a,
                       uint8_t *buf_b) {
    if (s_scalar_path) fetch_line_planes_scalar(vdp, g, line, buf_a, buf_b);
    else if (g.interlace) fetch_line_planes_fast<true>(vdp, g, line, buf_a, buf_b);
    else fetch_line_planes_fast<false>(vdp, g, line, buf_a, buf_b);
}

}  // namespace gvdp_detail

using namespace gvdp_detail;

extern "C" {

void fetch_plane_span_ex(const GvdpState *vdp, uint8_t *out, int count, uint32_t table_base,
                         int plane_w_cells, int plane_h_cells, int x, int y, int cell16, int layer,
                         int out_x, uint8_t *zero_out, GvdpNameProvider provider,
                         void *provider_user) {
    if (count <= 0) return;
    if (zero_out) memset(zero_out, 0, size_t(count));
    const uint32_t pw_px = uint32_t(plane_w_cells) * 8;
    const uint32_t cell_h = cell16 ? 16 : 8;
    const uint32_t ph_px = uint32_t(plane_h_cells) * cell_h;
    const uint32_t py = uint32_t(y) & (ph_px - 1);
    const uint32_t row = py / cell_h;
    const uint32_t line_in_cell = py & (cell_h - 1);
    const uint32_t pattern_bytes = cell16 ? 64 : 32;
    uint32_t px = uint32_t(x) & (pw_px - 1);
    const bool capture = g_gvdp_hd_capture_active;
    int done = 0;
    while (done < count) {
        const uint32_t col = px >> 3;
        const int first = int(px & 7);
        int n = 8 - first;
        if (n > count - done) n = count - done;
        uint16_t name;
        bool present = true;
        if (provider) present = provider(provider_user, layer, col, row, &name);
        else name = vram_word(vdp, table_base + 2 * (row * uint32_t(plane_w_cells) + col));
        if (!present) {
            memset(out + done, 0, size_t(n));
        } else {
            const uint32_t pattern = name & 0x7FF;
            const bool hflip = name & 0x800;
            const uint32_t r = (name & 0x1000) ? (cell_h - 1 - line_in_cell) : line_in_cell;
            const uint32_t pal = (name >> 13) & 3;
            const uint32_t prio = name >> 15;
            const uint32_t bits = vram_long(vdp, pattern * pattern_bytes + 4 * r);
            const uint64_t t = expand_row(bits, hflip);
            const uint64_t opaque = ((((t & kLow7) + kLow7) | t) & kHigh) >> 1;
            const uint64_t pix = t | opaque | uint64_t((pal << 4) | (prio << 7)) * kOnes;
            if (n == 8) {
                store8(out + done, pix);
            } else {
                const uint64_t s = pix >> (8 * first);
                for (int i = 0; i < n; i++) out[done + i] = uint8_t(s >> (8 * i));
            }
            if (capture)
                gvdp_hd_emit(layer, out_x + done, n, bits, first, hflip, int(pal * 16), int(prio),
                             255);
        }
        done += n;
        px = (px + uint32_t(n)) & (pw_px - 1);
    }
}

void fetch_plane_span(const GvdpState *vdp, uint8_t *out, int count, uint32_t table_base,
                      int plane_w_cells, int plane_h_cells, int x, int y, int cell16, int layer,
                      int out_x) {
    fetch_plane_span_ex(vdp, out, count, table_base, plane_w_cells, plane_h_cells, x, y, cell16,
                        layer, out_x, nullptr, nullptr, nullptr);
}

}  // extern "C"
