#include "video/gvdp_render.h"

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/gbus.h"
#include "video/hd_capture.h"
#include "video/stage_profiler.h"

static_assert(std::endian::native == std::endian::little,
              "packed line code assumes a little-endian host");

namespace {

// ---------------------------------------------------------------- tables

constexpr uint8_t kLevelNormal[8] = {0, 49, 87, 119, 146, 174, 206, 255};
constexpr uint8_t kLevelShadow[8] = {0, 27, 49, 71, 87, 103, 119, 130};
constexpr uint8_t kLevelHighlight[8] = {130, 146, 157, 174, 190, 206, 228, 255};

constexpr std::array<std::array<uint32_t, 512>, 3> make_dac() {
    std::array<std::array<uint32_t, 512>, 3> t{};
    const uint8_t *levels[3] = {kLevelNormal, kLevelShadow, kLevelHighlight};
    for (int k = 0; k < 3; k++) {
        for (int c = 0; c < 512; c++) {
            int r = c & 7, g = (c >> 3) & 7, b = c >> 6;
            t[k][c] = 0xFF000000u | uint32_t(levels[k][r]) << 16 | uint32_t(levels[k][g]) << 8 |
                      uint32_t(levels[k][b]);
        }
    }
    return t;
}

constexpr std::array<uint8_t, 256> make_inverse() {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; v++) {
        int best = 0, bestd = 1 << 30;
        for (int s = 0; s < 8; s++) {
            int d = v - kLevelNormal[s];
            if (d < 0) d = -d;
            if (d < bestd) {  // strict: ties keep the lower step
                bestd = d;
                best = s;
            }
        }
        t[v] = uint8_t(best);
    }
    return t;
}

// ---------------------------------------------------------------- state

uint32_t s_unlimited_sprites;
int s_ws_extra;
int s_ws_canvas_w;
int s_ws_bar_black;
int s_ws_bgdiag;
int s_scalar_path;  // the pixel-by-pixel reference path for every step of a line

// Sprite line buffers, rebuilt for every line. Each has slack before x 0 as
// well, for the 8-byte stores of a cell that starts left of it.
constexpr int kSpriteFront = 16;
constexpr int kSpriteBuf = kSpriteFront + kLineMax + kLinePad;
alignas(16) uint8_t s_sprite_bufs[6][kSpriteBuf];
uint8_t *const s_spr_idx = s_sprite_bufs[0] + kSpriteFront;
uint8_t *const s_spr_op = s_sprite_bufs[1] + kSpriteFront;
uint8_t *const s_spr_hi = s_sprite_bufs[2] + kSpriteFront;
uint8_t *const s_spr_shadow_op = s_sprite_bufs[3] + kSpriteFront;
uint8_t *const s_spr_hilite_op = s_sprite_bufs[4] + kSpriteFront;
// Drawn flags of the pixel-by-pixel path; the fast path reads "drawn" as
// opaque or operator, which is the same set of pixels.
uint8_t *const s_drawn = s_sprite_bufs[5] + kSpriteFront;
alignas(8) uint8_t s_drawn_view[kLineMax + kLinePad];
// Output x range in which the flag buffers (all but the colours) may hold
// anything but 0: clearing that range clears the line. The operator and
// drawn buffers need it only after a line that may have set them.
int s_sprite_dirty_from;
int s_sprite_dirty_to;
bool s_sprite_rare_dirty;

void clear_sprite_flags() {
    const int from = s_sprite_dirty_from & ~15, to = s_sprite_dirty_to;
    for (int k = 1; k < (s_sprite_rare_dirty ? 6 : 3); k++) {
        uint8_t *b = s_sprite_bufs[k] + kSpriteFront;
        for (int x = from; x < to; x += 16) memset(b + x, 0, 16);
    }
    s_sprite_dirty_from = s_sprite_dirty_to = 0;
    s_sprite_rare_dirty = false;
}

void mark_sprite_flags(int from, int to) {
    if (from < 0) from = 0;
    if (to > kLineMax) to = kLineMax;
    if (from >= to) return;
    if (s_sprite_dirty_from == s_sprite_dirty_to) {
        s_sprite_dirty_from = from;
        s_sprite_dirty_to = to;
        return;
    }
    if (from < s_sprite_dirty_from) s_sprite_dirty_from = from;
    if (to > s_sprite_dirty_to) s_sprite_dirty_to = to;
}

// Plane line buffers (plane A with window, plane B), indexed by output x.
alignas(8) uint8_t s_line_a[kLineMax + kLinePad];
alignas(8) uint8_t s_line_b[kLineMax + kLinePad];

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// The VRAM blocks (of g_vram_block_generation) the line being drawn read,
// one bit each: what its pixels and status bits depend on.
constexpr int kReadWords = kVramBlocks / 64;
uint64_t s_reads[kReadWords];

inline void mark_read(uint32_t addr) {
    const uint32_t b = (addr & 0xFFFF) >> kVramBlockShift;
    s_reads[b >> 6] |= 1ull << (b & 63);
}

// mark_read gathered in a register while the marks fall in one word of
// s_reads (a plane's name reads of a line mostly do), so that neighbouring
// marks do not wait on each other's stores.
struct ReadMarks {
    uint32_t word = 0;
    uint64_t bits = 0;
    ReadMarks() = default;
    ReadMarks(const ReadMarks &) = delete;
    ReadMarks &operator=(const ReadMarks &) = delete;
    ~ReadMarks() { s_reads[word] |= bits; }
    inline void add(uint32_t addr) {
        const uint32_t b = (addr & 0xFFFF) >> kVramBlockShift;
        if ((b >> 6) != word) {
            s_reads[word] |= bits;
            word = b >> 6;
            bits = 0;
        }
        bits |= 1ull << (b & 63);
    }
    // Bytes [addr, addr + n), n >= 1, with VRAM wrapping after its last byte.
    inline void add_range(uint32_t addr, uint32_t n) {
        const uint32_t last = addr + n - 1;
        for (uint32_t a = addr & ~((1u << kVramBlockShift) - 1); a <= last;
             a += 1u << kVramBlockShift)
            add(a);
    }
};

void mark_read_all() {
    for (uint64_t &w : s_reads) w = ~0ull;
}

inline uint16_t vram_word(const GvdpState *vdp, uint32_t addr) {
    return uint16_t(vdp->vram[addr & 0xFFFF] << 8 | vdp->vram[(addr + 1) & 0xFFFF]);
}

inline uint32_t vram_long(const GvdpState *vdp, uint32_t addr) {
    addr &= 0xFFFF;
    if (addr <= 0xFFFC) {
        uint32_t v;
        memcpy(&v, vdp->vram + addr, 4);
        return __builtin_bswap32(v);
    }
    return uint32_t(vdp->vram[addr]) << 24 | uint32_t(vdp->vram[(addr + 1) & 0xFFFF]) << 16 |
           uint32_t(vdp->vram[(addr + 2) & 0xFFFF]) << 8 | vdp->vram[(addr + 3) & 0xFFFF];
}

inline uint64_t load8(const uint8_t *p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}
inline void store8(uint8_t *p, uint64_t v) { memcpy(p, &v, 8); }

// One 32-bit pattern row (leftmost pixel in the high nibble) spread to eight
// bytes in display order, one colour number per byte.
inline uint64_t expand_row(uint32_t v, bool hflip) {
    uint64_t t = v;
    t = ((t & 0xFFFF0000ull) << 16) | (t & 0xFFFFull);
    t = ((t & 0x0000FF000000FF00ull) << 8) | (t & 0x000000FF000000FFull);
    t = ((t & 0x00F000F000F000F0ull) << 4) | (t & 0x000F000F000F000Full);
    // byte j now holds nibble j counted from the least significant end,
    // which is pixel 7 - j: exactly the flipped order.
    return hflip ? t : __builtin_bswap64(t);
}

// 0x00 / 0xFF byte mask from 0/1 bytes.
inline uint64_t bytemask(uint64_t ones) { return ones * 0xFF; }
// 0xFF where the byte is non-zero.
inline uint64_t nonzero_mask(uint64_t v) {
    uint64_t hi = (((v & kLow7) + kLow7) | v) & kHigh;
    return (hi >> 7) * 0xFF;
}

inline int plane_cells(int code) { return code == 1 ? 64 : code == 3 ? 128 : 32; }

struct LineGeometry {
    int w;         // 256 or 320
    int e;         // extra columns per side
    int rendered;  // w + 2e
    int out_width;
    int left_bar;
    int x0;  // output position of screen x 0
    uint8_t backdrop;
    uint8_t bar_fill;
    bool h40;
    bool interlace;  // double-resolution interlace
    bool display;
    bool shadow_hl;
};

LineGeometry line_geometry(const GvdpState *vdp) {
    LineGeometry g{};
    g.h40 = vdp->regs[12] & 1;
    g.w = g.h40 ? 320 : 256;
    int e = s_ws_extra;
    int emax = g.h40 ? 96 : 128;
    g.e = e < 0 ? 0 : e > emax ? emax : e;
    g.rendered = g.w + 2 * g.e;
    int canvas = s_ws_canvas_w;
    if (canvas > kLineMax) canvas = kLineMax;  // never wider than a line buffer
    g.out_width = canvas > g.rendered ? canvas : g.rendered;
    g.left_bar = (g.out_width - g.rendered) / 2;
    g.x0 = g.left_bar + g.e;
    g.backdrop = vdp->regs[7] & 0x3F;
    g.bar_fill = s_ws_bar_black ? kIndexBlack : g.backdrop;
    g.interlace = (vdp->regs[12] & 6) == 6;
    g.display = vdp->regs[1] & 0x40;
    g.shadow_hl = vdp->regs[12] & 8;
    return g;
}

struct ScrollPair {
    uint32_t a, b;
};

ScrollPair hscroll_pair(const GvdpState *vdp, int scanline) {
    uint32_t base = (uint32_t(vdp->regs[13]) << 10) & 0xFFFF;
    int mode = vdp->regs[11] & 3;
    int entry = mode == 0 ? 0 : mode == 2 ? (scanline & ~7) : scanline;
    uint32_t addr = base + 4u * uint32_t(entry);
    mark_read(addr);  // four bytes at a multiple of 4
    return {vram_word(vdp, addr) & 0x3FFu, vram_word(vdp, addr + 2) & 0x3FFu};
}

uint32_t hscroll_b_whole(const GvdpState *vdp) {
    uint32_t base = (uint32_t(vdp->regs[13]) << 10) & 0xFFFF;
    mark_read(base + 2);
    return vram_word(vdp, base + 2) & 0x3FFu;
}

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

// Inputs of the compositor, all indexed by output x.
struct ComposeIn {
    const uint8_t *a, *b, *sidx, *sop, *shi, *shop, *hlop;
    uint8_t backdrop;
    bool shadow_hl;
};

inline uint8_t compose_pixel(const ComposeIn &in, int p) {
    const uint8_t a = in.a[p], b = in.b[p];
    const uint8_t sop = in.sop[p];
    const uint8_t shi = in.shi[p];
    const int sel = ((a >> 6) & 1) | (((a >> 7) & 1) << 1) | (((b >> 6) & 1) << 2) |
                    (((b >> 7) & 1) << 3) | (sop << 4) | ((sop & shi) << 5);
    const int layer = s_layer_select[sel] & 3;
    uint8_t c = layer == 0   ? in.backdrop
                : layer == 1 ? (b & 0x3F)
                : layer == 2 ? (a & 0x3F)
                             : (in.sidx[p] & 0x3F);
    if (!in.shadow_hl) return c;
    const bool P = (a | b) & 0x80;
    const bool plane_high_opaque = (a & 0xC0) == 0xC0 || (b & 0xC0) == 0xC0;
    const bool any = sop || in.shop[p] || in.hlop[p];
    const bool present = any && (shi || !plane_high_opaque);
    if (!present) return P ? c : uint8_t(c + kIndexShadow);
    if (in.shop[p]) return uint8_t(c + kIndexShadow);
    if (in.hlop[p]) return P ? uint8_t(c + kIndexHighlight) : c;
    if (shi || P || (in.sidx[p] & 15) == 14) return c;
    return uint8_t(c + kIndexShadow);
}

void compose_scalar(const ComposeIn &in, uint8_t *dst, int from, int to) {
    for (int p = from; p < to; p++) dst[p] = compose_pixel(in, p);
}

// Eight pixels per step on 64-bit words, one byte per pixel; the same
// priority order as s_layer_select (background < B low < A low < sprite low
// < B high < A high < sprite high).
void compose_packed(const ComposeIn &in, uint8_t *dst, int from, int to) {
    const uint64_t bg = uint64_t(in.backdrop) * kOnes;
    const uint64_t col_mask = 0x3F * kOnes;
    int p = from;
    for (; p + 8 <= to; p += 8) {
        const uint64_t a = load8(in.a + p), b = load8(in.b + p);
        uint64_t sprites = load8(in.sop + p);
        if (in.shadow_hl) sprites |= load8(in.shop + p) | load8(in.hlop + p);
        if (!(sprites & kOnes)) {
            // No sprite pixel in these eight: plane A shows where it is opaque
            // unless an opaque high plane B pixel covers a low one; with
            // shadow/highlight every pixel without a priority bit is shadowed.
            const uint64_t b_high = b & (b >> 1) & (0x40 * kOnes);
            const uint64_t a_wins = a & ((a >> 1) | ~b_high) & (0x40 * kOnes);
            const uint64_t b_wins = b & ~a_wins & (0x40 * kOnes);
            const uint64_t am = bytemask(a_wins >> 6), bm = bytemask(b_wins >> 6);
            uint64_t r = (((a & am) | (b & bm)) & col_mask) | (bg & ~(am | bm));
            if (in.shadow_hl) r |= ~(a | b) >> 1 & (0x40 * kOnes);
            store8(dst + p, r);
            continue;
        }
        const uint64_t aop = bytemask((a >> 6) & kOnes), ahi = bytemask((a >> 7) & kOnes);
        const uint64_t bop = bytemask((b >> 6) & kOnes), bhi = bytemask((b >> 7) & kOnes);
        const uint64_t sop = bytemask(load8(in.sop + p) & kOnes);
        const uint64_t shi = bytemask(load8(in.shi + p) & kOnes);
        const uint64_t sidx = load8(in.sidx + p) & col_mask;
        const uint64_t ac = a & col_mask, bc = b & col_mask;
        const uint64_t AH = aop & ahi, BH = bop & bhi, SH = sop & shi;
        uint64_t r = bg;
        r = (r & ~(bop & ~bhi)) | (bc & bop & ~bhi);
        r = (r & ~(aop & ~ahi)) | (ac & aop & ~ahi);
        r = (r & ~(sop & ~shi)) | (sidx & sop & ~shi);
        r = (r & ~BH) | (bc & BH);
        r = (r & ~AH) | (ac & AH);
        r = (r & ~SH) | (sidx & SH);
        if (in.shadow_hl) {
            const uint64_t shop = bytemask(load8(in.shop + p) & kOnes);
            const uint64_t hlop = bytemask(load8(in.hlop + p) & kOnes);
            const uint64_t P = ahi | bhi;
            const uint64_t present = (sop | shop | hlop) & (shi | ~(AH | BH));
            const uint64_t is14 = ~nonzero_mask((sidx & (15 * kOnes)) ^ (14 * kOnes));
            const uint64_t shadow = (~present & ~P) | (present & shop) |
                                    (present & ~shop & ~hlop & sop & ~shi & ~P & ~is14);
            const uint64_t hilite = present & ~shop & hlop & P;
            r |= (shadow & (0x40 * kOnes)) | (hilite & (0x80 * kOnes));
        }
        store8(dst + p, r);
    }
    compose_scalar(in, dst, p, to);
}

#if defined(__SSE2__)
// compose_packed on sixteen pixels per step (0x00 / 0xFF byte masks in SSE2
// registers), then compose_packed for what is left.
void compose_wide(const ComposeIn &in, uint8_t *dst, int from, int to) {
    auto ld = [](const uint8_t *q) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    };
    auto sel = [](__m128i m, __m128i x, __m128i y) {
        return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y));
    };
    const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi8(-1), ones = _mm_set1_epi8(1);
    const __m128i bit6 = _mm_set1_epi8(0x40);
    const __m128i col_mask = _mm_set1_epi8(0x3F), bg = _mm_set1_epi8(char(in.backdrop));
    const __m128i low4 = _mm_set1_epi8(15), fourteen = _mm_set1_epi8(14),
                  bit7 = _mm_set1_epi8(char(0x80));
    auto flag = [&](const uint8_t *q) { return _mm_cmpeq_epi8(_mm_and_si128(ld(q), ones), ones); };
    int p = from;
    for (; p + 16 <= to; p += 16) {
        const __m128i a = ld(in.a + p), b = ld(in.b + p);
        const __m128i aop = _mm_cmpeq_epi8(_mm_and_si128(a, bit6), bit6),
                      ahi = _mm_cmplt_epi8(a, zero);
        const __m128i bop = _mm_cmpeq_epi8(_mm_and_si128(b, bit6), bit6),
                      bhi = _mm_cmplt_epi8(b, zero);
        const __m128i ac = _mm_and_si128(a, col_mask), bc = _mm_and_si128(b, col_mask);
        const __m128i AH = _mm_and_si128(aop, ahi), BH = _mm_and_si128(bop, bhi);
        __m128i sprites = ld(in.sop + p);
        if (in.shadow_hl)
            sprites = _mm_or_si128(sprites, _mm_or_si128(ld(in.shop + p), ld(in.hlop + p)));
        // The planes alone: A where it is opaque unless an opaque high B pixel
        // covers a low one, else B where opaque, else the backdrop.
        const __m128i a_wins = _mm_and_si128(aop, _mm_or_si128(ahi, _mm_xor_si128(BH, all)));
        const __m128i b_wins = _mm_andnot_si128(a_wins, bop);
        const __m128i planes = sel(a_wins, ac, sel(b_wins, bc, bg));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(sprites, ones), zero)) == 0xFFFF) {
            // No sprite pixel in these sixteen (see compose_packed).
            __m128i r = planes;
            if (in.shadow_hl) r = _mm_or_si128(r, _mm_andnot_si128(_mm_or_si128(ahi, bhi), bit6));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + p), r);
            continue;
        }
        // An opaque sprite pixel shows when high, or when no opaque high plane
        // pixel lies under it.
        const __m128i sop = flag(in.sop + p), shi = flag(in.shi + p);
        const __m128i sidx = _mm_and_si128(ld(in.sidx + p), col_mask);
        const __m128i s_wins =
            _mm_and_si128(sop, _mm_or_si128(shi, _mm_xor_si128(_mm_or_si128(AH, BH), all)));
        __m128i r = sel(s_wins, sidx, planes);
        if (in.shadow_hl) {
            const __m128i shop = flag(in.shop + p), hlop = flag(in.hlop + p);
            const __m128i P = _mm_or_si128(ahi, bhi);
            const __m128i any = _mm_or_si128(sop, _mm_or_si128(shop, hlop));
            const __m128i present =
                _mm_and_si128(any, _mm_or_si128(shi, _mm_andnot_si128(_mm_or_si128(AH, BH), all)));
            const __m128i is14 = _mm_cmpeq_epi8(_mm_and_si128(sidx, low4), fourteen);
            // present, no operator, opaque low sprite over no priority bit, colour not 14
            const __m128i plain_dim = _mm_andnot_si128(
                _mm_or_si128(_mm_or_si128(shop, hlop), _mm_or_si128(shi, _mm_or_si128(P, is14))),
                _mm_and_si128(present, sop));
            const __m128i shadow =
                _mm_or_si128(_mm_or_si128(_mm_andnot_si128(_mm_or_si128(present, P), all),
                                          _mm_and_si128(present, shop)),
                             plain_dim);
            const __m128i hilite =
                _mm_and_si128(_mm_andnot_si128(shop, present), _mm_and_si128(hlop, P));
            r = _mm_or_si128(
                r, _mm_or_si128(_mm_and_si128(shadow, bit6), _mm_and_si128(hilite, bit7)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + p), r);
    }
    compose_packed(in, dst, p, to);
}
#endif

void compose_range(const ComposeIn &in, uint8_t *dst, int from, int to) {
    if (s_scalar_path) compose_scalar(in, dst, from, to);
    else
#if defined(__SSE2__)
        compose_wide(in, dst, from, to);
#else
        compose_packed(in, dst, from, to);
#endif
}

void fill(uint8_t *dst, int from, int to, uint8_t v) {
    if (to > from) memset(dst + from, v, size_t(to - from));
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

// Pattern rows sit at multiples of 4 (every table base is even), so this
// never reads past the 64 KiB of VRAM.
inline uint32_t vram_be32(const uint8_t *vram, uint32_t addr) {
    uint32_t v;
    memcpy(&v, vram + (addr & 0xFFFC), 4);
    return __builtin_bswap32(v);
}

// Opaque bit (0x40) of every byte whose colour number is not 0.
inline uint64_t opaque_bits(uint64_t t) { return ((((t & kLow7) + kLow7) | t) & kHigh) >> 1; }

// One bit per byte (bit i = byte i) of a 0x00 / 0xFF byte mask.
inline uint32_t mask_bits(uint64_t m) {
    return uint32_t(((m & kOnes) * 0x0102040810204080ull) >> 56);
}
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
    int runs;
    int cells;
    int16_t out[kBatchRuns];
    int16_t count[kBatchRuns];
    uint16_t start[kBatchRuns];
    uint8_t first[kBatchRuns];
    alignas(16) uint16_t names[kBatchCells + 8];  // as stored (big-endian)
    alignas(16) uint16_t row_off[kBatchCells + 8];
    alignas(16) uint16_t flip_off[kBatchCells + 8];
    alignas(16) uint16_t addr[kBatchCells + 8];
    alignas(16) uint32_t rows[kBatchCells + 8];  // as stored
    alignas(16) uint8_t pixels[8 * (kBatchCells + 8) + 16];
};
PlaneRuns s_runs[2];

#if defined(__SSE2__)
inline __m128i bswap16x8(__m128i v) {
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

void runs_expand(PlaneRuns &p, const uint8_t *vram) {
    const int cells = p.cells;
    const __m128i vflip_bit = _mm_set1_epi16(0x1000), hflip_bit = _mm_set1_epi16(0x0800);
    const __m128i shift = _mm_cvtsi32_si128(int(p.pattern_shift));
    const __m128i low4 = _mm_set1_epi8(0x0F), opaque = _mm_set1_epi8(0x40),
                  zero = _mm_setzero_si128();
    const __m128i pal_bits = _mm_set1_epi16(0x6000), prio_bit = _mm_set1_epi16(short(0x8000));
    // Pattern row addresses, eight names at a time (16-bit arithmetic wraps
    // the 64-byte cells of interlace at the end of VRAM as the VDP does).
    for (int k = 0; k < cells; k += 8) {
        const __m128i name =
            bswap16x8(_mm_load_si128(reinterpret_cast<const __m128i *>(p.names + k)));
        const __m128i vf = _mm_cmpeq_epi16(_mm_and_si128(name, vflip_bit), vflip_bit);
        const __m128i fo = _mm_load_si128(reinterpret_cast<const __m128i *>(p.flip_off + k));
        const __m128i ro = _mm_load_si128(reinterpret_cast<const __m128i *>(p.row_off + k));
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
        const uint32_t addr =
            ((name << p.pattern_shift) + ((name & 0x1000) ? p.flip_off[k] : p.row_off[k])) & 0xFFFF;
        memcpy(&p.rows[k], vram + addr, 4);
        mark_read(addr);
        const uint64_t t = expand_row(__builtin_bswap32(p.rows[k]), name & 0x800);
        store8(p.pixels + 8 * k, t | opaque_bits(t) | kNameAttr[name >> 13]);
    }
}
#endif

// Draws the collected runs, left to right: a run's last group of 16 (or 8)
// bytes may reach 15 bytes into the next run or the line slack.
void runs_draw(PlaneRuns &p, const uint8_t *vram) {
    if (!p.runs) return;
    runs_expand(p, vram);
    for (int r = 0; r < p.runs; r++) {
        const uint8_t *src = p.pixels + 8 * p.start[r] + p.first[r];
        uint8_t *dst = p.buf + p.out[r];
#if defined(__SSE2__)
        for (int i = 0; i < p.count[r]; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)));
#else
        for (int i = 0; i < p.count[r]; i += 8) store8(dst + i, load8(src + i));
#endif
        if (p.capture) {
            int done = 0;
            for (int k = p.start[r]; done < p.count[r]; k++) {
                const uint32_t name = __builtin_bswap16(p.names[k]);
                const int f = done == 0 ? p.first[r] : 0;
                const int n = 8 - f < p.count[r] - done ? 8 - f : p.count[r] - done;
                gvdp_hd_emit(p.layer, p.out[r] + done, n, __builtin_bswap32(p.rows[k]), f,
                             (name >> 11) & 1, int((name >> 13) & 3) * 16, int(name >> 15), 255);
                done += n;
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
    p.cells += cells;
    const uint64_t ro = kRowOffsets[line_in_cell];
    const uint64_t fo = kRowOffsets[kCellH - 1 - line_in_cell];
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
            memcpy(&p.flip_off[k0 + 4 * j], &fo, 8);
        }
        return;
    }
    for (int k = k0; k < k0 + cells; k++) {
        mark_read(row_base + 2 * col);
        memcpy(&p.names[k], vram + ((row_base + 2 * col) & 0xFFFE), 2);
        p.row_off[k] = uint16_t(ro);
        p.flip_off[k] = uint16_t(fo);
        col = (col + 1) & (s.width_cells - 1);
    }
}

// One run per 16-pixel column c in [c_from, c_to) with the column's own
// vertical scroll; every column starts at the same place within a cell.
template <bool kCell16>
void column_runs(PlaneRuns &p, const GvdpState *vdp, const PlaneSource &s, int c_from, int c_to,
                 int hscroll, int line, int plane, int x0) {
    constexpr uint32_t kCellShift = kCell16 ? 4 : 3, kCellH = 1u << kCellShift;
    constexpr uint32_t kVmask = kCell16 ? 0x7FF : 0x3FF;
    if (c_from >= c_to) return;
    const uint8_t *vram = vdp->vram;
    const int first = (16 * c_from - hscroll) & 7;
    const int cells = first ? 3 : 2;
    if (p.runs + (c_to - c_from) > kBatchRuns || p.cells + cells * (c_to - c_from) > kBatchCells)
        runs_draw(p, vram);
    int k = p.cells, r = p.runs;
    ReadMarks marks;
    for (int c = c_from; c < c_to; c++, r++, k += cells) {
        const uint32_t py = (uint32_t(line) + (vdp->vsram[2 * c + plane] & kVmask)) & s.py_mask;
        const uint32_t line_in_cell = py & (kCellH - 1);
        const uint32_t row_base = s.base + 2 * (py >> kCellShift) * s.width_cells;
        const uint32_t col = (uint32_t(16 * c - hscroll) & s.px_mask) >> 3;
        p.out[r] = int16_t(x0 + 16 * c);
        p.count[r] = 16;
        p.start[r] = uint16_t(k);
        p.first[r] = uint8_t(first);
        memcpy(&p.row_off[k], &kRowOffsets[line_in_cell], 8);
        memcpy(&p.flip_off[k], &kRowOffsets[kCellH - 1 - line_in_cell], 8);
        const uint32_t src = (row_base + 2 * col) & 0xFFFF;
        if (col + 3 <= s.width_cells && src <= 0x10000 - 8) {
            marks.add(src);
            marks.add(src + 2u * uint32_t(cells) - 1);
            memcpy(&p.names[k], vram + src, 8);
        } else {
            for (int j = 0; j < cells; j++) {
                const uint32_t at =
                    (row_base + 2 * ((col + uint32_t(j)) & (s.width_cells - 1))) & 0xFFFE;
                marks.add(at);
                memcpy(&p.names[k + j], vram + at, 2);
            }
        }
    }
    p.runs = r;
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
// so a table rewritten between two lines is walked again for the next one.
struct SpriteWalk {
    bool valid;
    uint8_t table_reg;  // register 5
    uint8_t mode;       // bit 0 H40, bit 1 double-resolution interlace
    uint16_t bytes;     // table bytes the walk read, from the table start
    int count;
    alignas(16) int16_t top[80];
    alignas(16) int16_t height[80];  // in lines; 0 past the last entry
    uint16_t name[80];
    int16_t xfield[80];
    uint8_t wcells[80];
    uint8_t hcells[80];
    uint8_t table[128 * 8];
};

SpriteWalk s_walk;

bool walk_table_same(const uint8_t *vram, uint32_t sat, const SpriteWalk &w) {
    const uint32_t n = w.bytes;
    const uint32_t head = sat + n <= 0x10000 ? n : 0x10000 - sat;
    return memcmp(vram + sat, w.table, head) == 0 && memcmp(vram, w.table + head, n - head) == 0;
}

const SpriteWalk &sprite_walk(const GvdpState *vdp, uint32_t sat, uint8_t mode) {
    SpriteWalk &w = s_walk;
    if (w.valid && w.table_reg == vdp->regs[5] && w.mode == mode &&
        walk_table_same(vdp->vram, sat, w))
        return w;
    const int max_entries = (mode & 1) ? 80 : 64;
    const bool interlace = mode & 2;
    uint32_t index = 0, last = 0;
    w.count = 0;
    for (int walked = 0; walked < max_entries; walked++) {
        const uint32_t e = sat + index * 8;
        const uint8_t size = vdp->vram[(e + 2) & 0xFFFF];
        const uint8_t link = vdp->vram[(e + 3) & 0xFFFF] & 0x7F;
        const int k = w.count++;
        w.hcells[k] = uint8_t((size & 3) + 1);
        w.wcells[k] = uint8_t(((size >> 2) & 3) + 1);
        w.top[k] = int16_t(int(vram_word(vdp, e) & 0x3FF) - (interlace ? 256 : 128));
        w.height[k] = int16_t(w.hcells[k] * (interlace ? 16 : 8));
        w.name[k] = vram_word(vdp, e + 4);
        w.xfield[k] = int16_t(vram_word(vdp, e + 6) & 0x3FF);
        if (index > last) last = index;
        if (link == 0) break;
        index = link;
    }
    for (int k = w.count; k < 80; k++) w.top[k] = w.height[k] = 0;
    w.bytes = uint16_t(8 * (last + 1));
    const uint32_t head = sat + w.bytes <= 0x10000 ? w.bytes : 0x10000 - sat;
    memcpy(w.table, vdp->vram + sat, head);
    memcpy(w.table + head, vdp->vram, w.bytes - head);
    w.table_reg = vdp->regs[5];
    w.mode = mode;
    w.valid = true;
    return w;
}

// The entries of a walk covering `line`, one bit each in walk order.
void line_cover(const SpriteWalk &w, int line, uint64_t cover[2]) {
    cover[0] = cover[1] = 0;
#if defined(__SSE2__)
    const __m128i line16 = _mm_set1_epi16(short(line)), minus1 = _mm_set1_epi16(-1);
    for (int k = 0; k < w.count; k += 16) {
        __m128i in[2];
        for (int h = 0; h < 2; h++) {
            const __m128i d = _mm_sub_epi16(
                line16, _mm_load_si128(reinterpret_cast<const __m128i *>(w.top + k + 8 * h)));
            const __m128i height =
                _mm_load_si128(reinterpret_cast<const __m128i *>(w.height + k + 8 * h));
            in[h] = _mm_and_si128(_mm_cmpgt_epi16(d, minus1), _mm_cmpgt_epi16(height, d));
        }
        cover[k >> 6] |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(in[0], in[1]))))
                         << (k & 63);
    }
#else
    for (int k = 0; k < w.count; k++)
        cover[k >> 6] |= uint64_t(uint32_t(line - w.top[k]) < uint32_t(w.height[k])) << (k & 63);
#endif
}

// What a line's sprites are drawn from in the sprite table: the entries
// covering it, in walk order, decoded. With the registers, the patterns
// and the line the same, the same list draws the same sprite pixels and
// status bits, wherever the table's other entries moved.
constexpr int kSignatureEntries = 24;
struct SpriteSignature {
    uint32_t count;  // kSignatureEntries + 1: too many to keep, matches nothing
    uint64_t entry[kSignatureEntries];
    uint64_t table[kReadWords];  // the sprite table blocks the walk read
};

void sprite_signature(const GvdpState *vdp, int line, SpriteSignature &sig) {
    const bool h40 = vdp->regs[12] & 1;
    const bool interlace = (vdp->regs[12] & 6) == 6;
    const uint32_t sat = (uint32_t(vdp->regs[5]) * 512u) & 0xFFFF;
    const SpriteWalk &w = sprite_walk(vdp, sat, uint8_t((h40 ? 1 : 0) | (interlace ? 2 : 0)));
    memset(sig.table, 0, sizeof sig.table);
    for (uint32_t a = sat & ~((1u << kVramBlockShift) - 1); a < sat + w.bytes;
         a += 1u << kVramBlockShift) {
        const uint32_t b = (a & 0xFFFF) >> kVramBlockShift;
        sig.table[b >> 6] |= 1ull << (b & 63);
    }
    uint64_t cover[2];
    line_cover(w, line, cover);
    sig.count = 0;
    for (int half = 0; half < 2; half++) {
        for (uint64_t m = cover[half]; m; m &= m - 1) {
            const int k = half * 64 + std::countr_zero(m);
            if (sig.count == kSignatureEntries) {
                sig.count = kSignatureEntries + 1;
                return;
            }
            sig.entry[sig.count++] = uint64_t(uint16_t(w.top[k])) | uint64_t(w.height[k]) << 16 |
                                     uint64_t(w.name[k]) << 24 |
                                     uint64_t(uint16_t(w.xfield[k])) << 40 |
                                     uint64_t(w.wcells[k]) << 52 | uint64_t(w.hcells[k]) << 56;
        }
    }
}

bool same_signature(const SpriteSignature &a, const SpriteSignature &b) {
    return a.count == b.count && a.count <= kSignatureEntries &&
           memcmp(a.entry, b.entry, sizeof a.entry[0] * a.count) == 0;
}

#if !defined(__SSE2__)
// Draws one 8-pixel sprite cell at output x `cx` (-7 .. width - 1) with the
// rules of the pixel loop in sprite_slice_scalar, on 8-byte masks.
template <bool kCapture>
void sprite_cell(GvdpState *vdp, int cx, int width, uint32_t bits, bool hflip, bool operators,
                 bool operators_on_line, uint32_t pal, uint32_t prio) {
    const uint64_t t = expand_row(bits, hflip);
    uint64_t visible = ~0ull;
    if (cx < 0) visible <<= 8 * -cx;
    if (cx + 8 > width) visible &= ~0ull >> (8 * (cx + 8 - width));
    const uint64_t opaque = nonzero_mask(t) & visible;
    if (!opaque) return;
    uint64_t drawn = load8(s_spr_op + cx);
    if (operators_on_line) drawn |= load8(s_spr_shadow_op + cx) | load8(s_spr_hilite_op + cx);
    const uint64_t taken = bytemask(drawn & kOnes);
    if (opaque & taken) vdp->sprite_collision = 1;
    const uint64_t fresh = opaque & ~taken;
    if (!fresh) return;
    uint64_t shadow = 0, hilite = 0;
    if (operators) {
        hilite = fresh & ~nonzero_mask(t ^ (14 * kOnes));
        shadow = fresh & ~nonzero_mask(t ^ (15 * kOnes));
    }
    const uint64_t plain = fresh & ~(shadow | hilite);
    store8(s_spr_idx + cx,
           (load8(s_spr_idx + cx) & ~plain) | ((t | uint64_t(pal * 16) * kOnes) & plain));
    store8(s_spr_op + cx, load8(s_spr_op + cx) | (plain & kOnes));
    if (shadow | hilite) {
        store8(s_spr_shadow_op + cx, load8(s_spr_shadow_op + cx) | (shadow & kOnes));
        store8(s_spr_hilite_op + cx, load8(s_spr_hilite_op + cx) | (hilite & kOnes));
        s_sprite_rare_dirty = true;
    }
    store8(s_spr_hi + cx, (load8(s_spr_hi + cx) & ~fresh) | (prio ? fresh & kOnes : 0));
    if (kCapture) {
        for (uint32_t ops = mask_bits(shadow | hilite); ops; ops &= ops - 1) {
            const int i = std::countr_zero(ops);
            gvdp_hd_operator(cx + i, int((mask_bits(hilite) >> i) & 1), int(prio));
        }
        const uint32_t mask = mask_bits(plain);
        if (mask) {
            const int vis_first = cx < 0 ? -cx : 0;
            const int vis_last = cx + 7 < width ? 7 : width - 1 - cx;
            gvdp_hd_emit(2, cx + vis_first, vis_last - vis_first + 1, bits, vis_first, hflip,
                         int(pal * 16), int(prio), mask >> vis_first);
        }
    }
}

#endif

#if defined(__SSE2__)
// sprite_cell for one or two neighbouring cells of a sprite at output x cx
// and cx + 8 (both visible, cx >= -7), sixteen bytes at a time. `raw` are
// the pattern rows as stored.
template <bool kCapture>
void sprite_cells(GvdpState *vdp, int cx, int n, int width, const uint32_t raw[2], bool hflip,
                  bool operators, uint32_t pal, uint32_t prio) {
    const __m128i low4 = _mm_set1_epi8(0x0F), zero = _mm_setzero_si128(), ones = _mm_set1_epi8(1);
    const __m128i rows =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(raw[0])), _mm_cvtsi32_si128(int(raw[1])));
    __m128i t =
        _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(rows, 4), low4), _mm_and_si128(rows, low4));
    if (hflip) t = bswap16x8(_mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0x1B), 0x1B));
    uint64_t vis[2] = {~0ull, n == 2 ? ~0ull : 0};
    if (cx < 0) vis[0] <<= 8 * -cx;
    if (cx + 8 * n > width) vis[n - 1] &= ~0ull >> (8 * (cx + 8 * n - width));
    const __m128i visible = _mm_set_epi64x(int64_t(vis[1]), int64_t(vis[0]));
    const __m128i opaque = _mm_andnot_si128(_mm_cmpeq_epi8(t, zero), visible);
    if (!_mm_movemask_epi8(opaque)) return;
    auto ld = [cx](uint8_t *b) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + cx));
    };
    auto st = [cx](uint8_t *b, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(b + cx), v);
    };
    const __m128i op = ld(s_spr_op);
    __m128i drawn = op;
    if (s_sprite_rare_dirty)
        drawn = _mm_or_si128(drawn, _mm_or_si128(ld(s_spr_shadow_op), ld(s_spr_hilite_op)));
    const __m128i taken = _mm_cmpeq_epi8(_mm_and_si128(drawn, ones), ones);
    if (_mm_movemask_epi8(_mm_and_si128(opaque, taken))) vdp->sprite_collision = 1;
    const __m128i fresh = _mm_andnot_si128(taken, opaque);
    if (!_mm_movemask_epi8(fresh)) return;
    __m128i shadow = zero, hilite = zero;
    if (operators) {
        hilite = _mm_and_si128(fresh, _mm_cmpeq_epi8(t, _mm_set1_epi8(14)));
        shadow = _mm_and_si128(fresh, _mm_cmpeq_epi8(t, _mm_set1_epi8(15)));
    }
    const __m128i ops = _mm_or_si128(shadow, hilite);
    const __m128i plain = _mm_andnot_si128(ops, fresh);
    const __m128i colour = _mm_or_si128(t, _mm_set1_epi8(char(pal * 16)));
    const __m128i idx = ld(s_spr_idx);
    st(s_spr_idx, _mm_or_si128(_mm_and_si128(plain, colour), _mm_andnot_si128(plain, idx)));
    st(s_spr_op, _mm_or_si128(op, _mm_and_si128(plain, ones)));
    const int op_bits = _mm_movemask_epi8(ops);
    if (op_bits) {
        st(s_spr_shadow_op, _mm_or_si128(ld(s_spr_shadow_op), _mm_and_si128(shadow, ones)));
        st(s_spr_hilite_op, _mm_or_si128(ld(s_spr_hilite_op), _mm_and_si128(hilite, ones)));
        s_sprite_rare_dirty = true;
    }
    const __m128i hi = ld(s_spr_hi);
    st(s_spr_hi,
       _mm_or_si128(_mm_and_si128(fresh, _mm_set1_epi8(char(prio))), _mm_andnot_si128(fresh, hi)));
    if (kCapture) {
        const int plain_bits = _mm_movemask_epi8(plain), hilite_bits = _mm_movemask_epi8(hilite);
        for (int j = 0; j < n; j++) {
            const int x = cx + 8 * j;
            for (uint32_t m = uint32_t(op_bits >> (8 * j)) & 0xFF; m; m &= m - 1) {
                const int i = std::countr_zero(m);
                gvdp_hd_operator(x + i, (hilite_bits >> (8 * j + i)) & 1, int(prio));
            }
            const uint32_t mask = uint32_t(plain_bits >> (8 * j)) & 0xFF;
            if (mask) {
                const int vis_first = x < 0 ? -x : 0;
                const int vis_last = x + 7 < width ? 7 : width - 1 - x;
                gvdp_hd_emit(2, x + vis_first, vis_last - vis_first + 1, __builtin_bswap32(raw[j]),
                             vis_first, hflip, int(pal * 16), int(prio), mask >> vis_first);
            }
        }
    }
}
#endif

template <bool kCapture>
void sprite_slice_fast(GvdpState *vdp, int line, int width, int x0) {
    const bool h40 = vdp->regs[12] & 1;
    const bool interlace = (vdp->regs[12] & 6) == 6;
    const bool shadow_hl = vdp->regs[12] & 8;
    const uint32_t sat = (uint32_t(vdp->regs[5]) * 512u) & 0xFFFF;
    const SpriteWalk &w = sprite_walk(vdp, sat, uint8_t((h40 ? 1 : 0) | (interlace ? 2 : 0)));
    const int max_per_line = h40 ? 20 : 16;
    const int cell_shift = interlace ? 4 : 3;  // 16- or 8-line cells
    const uint32_t pattern_shift = interlace ? 6 : 5;
    const bool limited = s_unlimited_sprites == 0;

    uint64_t cover[2];
    line_cover(w, line, cover);

    int budget = width;
    int on_line = 0;
    for (int half = 0; half < 2; half++) {
        for (uint64_t m = cover[half]; m; m &= m - 1) {
            const int k = half * 64 + std::countr_zero(m);
            on_line++;
            if (limited && on_line > max_per_line) {
                vdp->sprite_overflow = 1;
                return;
            }
            if (w.xfield[k] == 0 && on_line > 1) return;  // masking sprite
            const uint32_t name = w.name[k];
            const int wc = w.wcells[k], hc = w.hcells[k];
            const int sx0 = w.xfield[k] - 128 + x0;
            const bool hflip = name & 0x800;
            const uint32_t pal = (name >> 13) & 3;
            const uint32_t prio = name >> 15;
            int r = line - w.top[k];
            if (name & 0x1000) r = w.height[k] - 1 - r;
            const uint32_t cell_row = uint32_t(r) >> cell_shift;
            const uint32_t row_offset = 4u * (uint32_t(r) & ((1u << cell_shift) - 1));
            const bool operators = shadow_hl && pal == 3;
            mark_sprite_flags(sx0, sx0 + wc * 8 < width ? sx0 + wc * 8 : width);
#if defined(__SSE2__)
            // The visible cells, two at a time.
            int c = 0, c_end = wc;
            while (c < c_end && sx0 + 8 * c + 8 <= 0) c++;
            while (c_end > c && sx0 + 8 * (c_end - 1) >= width) c_end--;
            for (; c < c_end; c += 2) {
                const int n = c + 1 < c_end ? 2 : 1;
                uint32_t raw[2] = {0, 0};
                for (int j = 0; j < n; j++) {
                    const uint32_t col = uint32_t(hflip ? wc - 1 - (c + j) : c + j);
                    const uint32_t pat = ((name & 0x7FF) + col * uint32_t(hc) + cell_row) & 0x7FF;
                    const uint32_t at = ((pat << pattern_shift) + row_offset) & 0xFFFC;
                    mark_read(at);
                    memcpy(&raw[j], vdp->vram + at, 4);
                }
                sprite_cells<kCapture>(vdp, sx0 + 8 * c, n, width, raw, hflip, operators, pal,
                                       prio);
            }
#else
            for (int c = 0; c < wc; c++) {
                const int cx = sx0 + c * 8;
                if (cx + 8 <= 0 || cx >= width) continue;
                const uint32_t col = uint32_t(hflip ? wc - 1 - c : c);
                const uint32_t pat = ((name & 0x7FF) + col * uint32_t(hc) + cell_row) & 0x7FF;
                mark_read((pat << pattern_shift) + row_offset);
                const uint32_t bits = vram_be32(vdp->vram, (pat << pattern_shift) + row_offset);
                sprite_cell<kCapture>(vdp, cx, width, bits, hflip, operators, s_sprite_rare_dirty,
                                      pal, prio);
            }
#endif
            budget -= wc * 8;
            if (limited && budget <= 0) {
                vdp->sprite_overflow = 1;
                return;
            }
        }
    }
}

void fetch_line_planes(const GvdpState *vdp, const LineGeometry &g, int line, uint8_t *buf_a,
                       uint8_t *buf_b) {
    if (s_scalar_path) fetch_line_planes_scalar(vdp, g, line, buf_a, buf_b);
    else if (g.interlace) fetch_line_planes_fast<true>(vdp, g, line, buf_a, buf_b);
    else fetch_line_planes_fast<false>(vdp, g, line, buf_a, buf_b);
}

// ---------------------------------------------------------------- line cache
//
// A line of g_machine's VDP block is drawn from VRAM, VSRAM, the registers
// and the renderer's own switches; CRAM only colours the indices later. So
// while all of those are as they were when the same output line was last
// drawn, its indices and the status bits it set are those of that drawing.
// VRAM counts as unchanged when no block the drawing read has changed since
// (g_vram_block_generation); the rest is compared byte for byte.

// The registers a line is drawn from (the rest set up transfers, the
// interrupts and the address increment).
constexpr uint8_t kPictureRegs[] = {1, 2, 3, 4, 5, 7, 11, 12, 13, 16, 17, 18};

struct LineKey {
    uint8_t regs[16];  // kPictureRegs in order, then zeros
    uint16_t vsram[40];
    int32_t ws_extra, ws_canvas_w, ws_bar_black, ws_bgdiag;
    uint32_t unlimited;
    int32_t scalar;
};
static_assert(std::has_unique_object_representations_v<LineKey>, "line keys are compared as bytes");

struct CachedLine {
    LineKey key;
    uint64_t generation;         // g_vram_generation when drawn
    uint64_t reads[kReadWords];  // all but the sprite table: `sprites` stands for that
    SpriteSignature sprites;
    uint16_t width;
    uint8_t valid;
    uint8_t overflow;   // the drawing set the sprite overflow bit
    uint8_t collision;  // the drawing set the sprite collision bit
};

constexpr int kCachedLines = 480;  // every line of double-resolution interlace
CachedLine s_cached[kCachedLines];
alignas(64) uint8_t s_cached_indices[kCachedLines][kLineMax];
int s_line_cache_on;

// The plane pixels of a cached line, kept with the blocks the planes alone
// read: when only sprite blocks changed (players running over a still
// field), the line draws its sprites again over the planes it had. Valid
// only together with its line's entry, whose key they were drawn under.
struct CachedPlanes {
    uint64_t generation;  // g_vram_generation when drawn
    uint64_t reads[kReadWords];
    uint8_t valid;
    alignas(16) uint8_t a[kLineMax + kLinePad];
    alignas(16) uint8_t b[kLineMax + kLinePad];
};
CachedPlanes s_cached_planes[kCachedLines];

void line_key(const GvdpState *vdp, LineKey *key) {
    for (size_t k = 0; k < sizeof key->regs; k++)
        key->regs[k] = k < sizeof kPictureRegs ? vdp->regs[kPictureRegs[k]] : 0;
    memcpy(key->vsram, vdp->vsram, sizeof key->vsram);
    key->ws_extra = s_ws_extra;
    key->ws_canvas_w = s_ws_canvas_w;
    key->ws_bar_black = s_ws_bar_black;
    key->ws_bgdiag = s_ws_bgdiag;
    key->unlimited = s_unlimited_sprites;
    key->scalar = s_scalar_path;
}

// True when none of the blocks changed after `generation`.
bool blocks_unchanged(uint64_t generation, const uint64_t (&blocks)[kReadWords]) {
    if (generation == g_vram_generation) return true;
    for (int w = 0; w < kReadWords; w++)
        for (uint64_t m = blocks[w]; m; m &= m - 1)
            if (g_vram_block_generation[64 * w + std::countr_zero(m)] > generation) return false;
    return true;
}

// True when nothing a cached line was drawn from changed in VRAM: no block
// it read, and in the sprite table at least the entries covering it. The
// line is then as good as one drawn now, and is dated now so that it is
// looked at again only after the next change.
bool line_unchanged(CachedLine &c, const GvdpState *vdp, int line) {
    if (c.generation == g_vram_generation) return true;
    if (!blocks_unchanged(c.generation, c.reads)) return false;
    if (!blocks_unchanged(c.generation, c.sprites.table)) {
        SpriteSignature now;
        sprite_signature(vdp, line, now);
        if (!same_signature(c.sprites, now)) return false;
        c.sprites = now;
    }
    c.generation = g_vram_generation;
    return true;
}

void line_cache_forget() {
    for (CachedLine &c : s_cached) c.valid = 0;
    for (CachedPlanes &p : s_cached_planes) p.valid = 0;
}

}  // namespace

const std::array<std::array<uint32_t, 512>, 3> genesis_dac_colors = make_dac();
const std::array<uint8_t, 256> genesis_dac_inverse8 = make_inverse();

extern "C" {

uint32_t s_cram_argb[256];
uint64_t g_cram_argb_generation;

const uint8_t s_layer_select[64] = {
    0, 2, 0, 6, 1, 2, 1, 6, 0, 2, 0, 6, 5, 5, 5, 6, 3, 3, 3, 6, 3, 3, 3, 6, 3, 3, 3, 6, 5, 5, 5, 6,
    0, 2, 0, 6, 1, 2, 1, 6, 0, 2, 0, 6, 5, 5, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
};

uint32_t gvdp_unlimited_sprites(void) { return s_unlimited_sprites; }
void gvdp_set_unlimited_sprites(uint32_t value) { s_unlimited_sprites = value; }

void gvdp_set_widescreen(int extra, int canvas_w, int bar_black, int bgdiag) {
    s_ws_extra = extra;
    s_ws_canvas_w = canvas_w;
    s_ws_bar_black = bar_black;
    s_ws_bgdiag = bgdiag;
}

void gvdp_get_widescreen(int *extra, int *canvas_w, int *bar_black, int *bgdiag) {
    if (extra) *extra = s_ws_extra;
    if (canvas_w) *canvas_w = s_ws_canvas_w;
    if (bar_black) *bar_black = s_ws_bar_black;
    if (bgdiag) *bgdiag = s_ws_bgdiag;
}

void gvdp_set_scalar_compose(int on) { s_scalar_path = on; }

const uint8_t *gvdp_sprite_line(int which) {
    switch (which) {
        case 0: return s_spr_idx;
        case 1: return s_spr_op;
        case 2: return s_spr_hi;
        case 3: return s_spr_shadow_op;
        case 4: return s_spr_hilite_op;
        default:
            for (int x = 0; x < kLineMax; x++)
                s_drawn_view[x] = s_spr_op[x] | s_spr_shadow_op[x] | s_spr_hilite_op[x];
            return s_drawn_view;
    }
}

int gvdp_output_height(const GvdpState *vdp) {
    int h = (vdp->regs[1] & 8) ? 240 : 224;
    if ((vdp->regs[12] & 6) == 6) h *= 2;
    return h;
}

int gvdp_output_width(const GvdpState *vdp) { return line_geometry(vdp).out_width; }

void gvdp_eval_sprites_line(GvdpState *vdp, int line) {
    const LineGeometry g = line_geometry(vdp);
    if (!g.display) return;
    const int saved = g_gvdp_hd_capture_active;
    g_gvdp_hd_capture_active = 0;
    sprite_render_slice(vdp, line, g.out_width, g.x0);
    g_gvdp_hd_capture_active = saved;
}

void colour_cb(void *user, int index, uint16_t word) {
    (void)user;
    if (index < 0 || index > 63) return;
    const uint32_t c = ((word >> 9) & 7) * 64u + ((word >> 5) & 7) * 8u + ((word >> 1) & 7);
    s_cram_argb[index] = genesis_dac_colors[0][c];
    s_cram_argb[index + 64] = genesis_dac_colors[1][c];
    s_cram_argb[index + 128] = genesis_dac_colors[2][c];
    g_cram_argb_generation++;
}

void gvdp_colour_cache_rebuild_from(const GvdpState *vdp) {
    for (int i = 0; i < 64; i++) colour_cb(nullptr, i, vdp->cram[i]);
}

void gvdp_colour_cache_rebuild(void) { gvdp_colour_cache_rebuild_from(&g_machine.vdp); }

void gvdp_sprite_eval_line(uint32_t output_line) {
    gvdp_eval_sprites_line(&g_machine.vdp, int(output_line));
}

void gvdp_colour_cache_init(void) {
    s_cram_argb[kIndexBlack] = 0xFF000000u;
    g_cram_argb_generation++;
}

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

void sprite_render_slice(GvdpState *vdp, int line, int width, int x0) {
    if (width > kLineMax) width = kLineMax;
    if (width < 0) width = 0;
    // Opaque, operator, drawn and priority flags all start at 0 (priority too,
    // so that the compositors may read it anywhere); the colours need no
    // clearing, only pixels with a flag are read.
    clear_sprite_flags();
    if (!s_scalar_path) {
        if (g_gvdp_hd_capture_active) sprite_slice_fast<true>(vdp, line, width, x0);
        else sprite_slice_fast<false>(vdp, line, width, x0);
        return;
    }
    memset(s_drawn, 0, size_t(width));
    mark_sprite_flags(0, width);
    s_sprite_rare_dirty = true;

    const bool h40 = vdp->regs[12] & 1;
    const bool interlace = (vdp->regs[12] & 6) == 6;
    const bool shadow_hl = vdp->regs[12] & 8;
    const uint32_t sat = (uint32_t(vdp->regs[5]) * 512u) & 0xFFFF;
    const int max_entries = h40 ? 80 : 64;
    const int max_per_line = h40 ? 20 : 16;
    const int cell_h = interlace ? 16 : 8;
    const uint32_t pattern_bytes = interlace ? 64 : 32;
    const bool limited = s_unlimited_sprites == 0;
    const bool capture = g_gvdp_hd_capture_active;

    int budget = width;
    int on_line = 0;
    uint32_t index = 0;
    for (int walked = 0; walked < max_entries; walked++) {
        const uint32_t e = sat + index * 8;
        const int yfield = vram_word(vdp, e) & 0x3FF;
        const uint8_t size = vdp->vram[(e + 2) & 0xFFFF];
        const uint8_t link = vdp->vram[(e + 3) & 0xFFFF] & 0x7F;
        const int hc = (size & 3) + 1;
        const int wc = ((size >> 2) & 3) + 1;
        const int top = yfield - (interlace ? 256 : 128);
        const int height = hc * cell_h;
        if (line >= top && line < top + height) {
            on_line++;
            if (limited && on_line > max_per_line) {
                vdp->sprite_overflow = 1;
                break;
            }
            const uint16_t name = vram_word(vdp, e + 4);
            const int xfield = vram_word(vdp, e + 6) & 0x3FF;
            if (xfield == 0 && on_line > 1) break;  // masking sprite
            const int sx0 = xfield - 128 + x0;
            const uint32_t pattern = name & 0x7FF;
            const bool hflip = name & 0x800;
            const bool vflip = name & 0x1000;
            const uint32_t pal = (name >> 13) & 3;
            const uint8_t prio = uint8_t(name >> 15);
            int r = line - top;
            if (vflip) r = height - 1 - r;
            const int cell_row = r / cell_h;
            const int row_in_cell = r % cell_h;
            for (int c = 0; c < wc; c++) {
                const int cx = sx0 + c * 8;
                if (cx + 8 <= 0 || cx >= width) continue;
                const int k = hflip ? wc - 1 - c : c;
                const uint32_t pat = (pattern + uint32_t(k * hc + cell_row)) & 0x7FF;
                const uint32_t bits =
                    vram_long(vdp, pat * pattern_bytes + 4u * uint32_t(row_in_cell));
                int vis_first = -1, vis_last = -1;
                uint32_t mask = 0;
                for (int i = 0; i < 8; i++) {
                    const int sx = cx + i;
                    if (sx < 0 || sx >= width) continue;
                    if (vis_first < 0) vis_first = i;
                    vis_last = i;
                    const int q = hflip ? 7 - i : i;
                    const uint32_t colour = (bits >> (28 - 4 * q)) & 15;
                    if (colour == 0) continue;
                    if (s_drawn[sx]) {
                        vdp->sprite_collision = 1;
                        continue;
                    }
                    if (shadow_hl && pal == 3 && colour >= 14) {
                        if (colour == 14) s_spr_hilite_op[sx] = 1;
                        else s_spr_shadow_op[sx] = 1;
                        if (capture) gvdp_hd_operator(sx, colour == 14, prio);
                    } else {
                        s_spr_idx[sx] = uint8_t(pal * 16 + colour);
                        s_spr_op[sx] = 1;
                        mask |= 1u << (i - vis_first);
                    }
                    s_drawn[sx] = 1;
                    s_spr_hi[sx] = prio;
                }
                if (capture && mask)
                    gvdp_hd_emit(2, cx + vis_first, vis_last - vis_first + 1, bits, vis_first,
                                 hflip, int(pal * 16), prio, mask);
            }
            budget -= wc * 8;
            if (limited && budget <= 0) {
                vdp->sprite_overflow = 1;
                break;
            }
        }
        if (link == 0) break;
        index = link;
    }
}

void gvdp_set_line_cache(int on) {
    if (!on) line_cache_forget();
    s_line_cache_on = on ? 1 : 0;
}

void gvdp_line_cache_forget(void) { line_cache_forget(); }

namespace {

// The planes of a line into the cache's buffers, unless those still hold
// them; the blocks they read are added to the line's either way.
void keep_line_planes(const GvdpState *vdp, const LineGeometry &g, int line, CachedPlanes &p) {
    if (p.valid) {
        for (int w = 0; w < kReadWords; w++) s_reads[w] |= p.reads[w];
        return;
    }
    uint64_t sprite_reads[kReadWords];
    memcpy(sprite_reads, s_reads, sizeof s_reads);
    memset(s_reads, 0, sizeof s_reads);
    fetch_line_planes(vdp, g, line, p.a, p.b);
    memcpy(p.reads, s_reads, sizeof s_reads);
    for (int w = 0; w < kReadWords; w++) s_reads[w] |= sprite_reads[w];
    p.generation = g_vram_generation;
    p.valid = 1;
}

// A line drawn; with `planes` its plane pixels come from (or go to) the
// line cache's entry.
int draw_scanline(GvdpState *vdp, int line, uint8_t *indices, CachedPlanes *planes) {
    const LineGeometry g = line_geometry(vdp);
    // The pixel-by-pixel path keeps no account of what it reads.
    if (s_scalar_path) mark_read_all();
    g_gvdp_hd_capture_active = 0;
    const bool hd = gvdp_hd_enabled();
    if (hd)
        gvdp_hd_begin_row(vdp, line, g.out_width, g.left_bar, g.rendered, g.backdrop, g.bar_fill,
                          g.display, g.shadow_hl);
    fill(indices, 0, g.left_bar, g.bar_fill);
    fill(indices, g.left_bar + g.rendered, g.out_width, g.bar_fill);
    if (!g.display) {
        fill(indices, g.left_bar, g.left_bar + g.rendered, g.backdrop);
        if (hd) gvdp_hd_end_row();
        return g.out_width;
    }

    const int pw_px = plane_cells(vdp->regs[16] & 3) * 8;
    const int scanline = g.interlace ? line >> 1 : line;
    uint32_t hs_b = s_ws_bgdiag ? hscroll_b_whole(vdp) : hscroll_pair(vdp, scanline).b;
    if (g_gvdp_hd_capture_active)
        gvdp_hd_set_line_plane_b(s_ws_bgdiag, uint32_t(g.x0) + hs_b, uint32_t(pw_px - 1));
    sprite_render_slice(vdp, line, g.out_width, g.x0);
    const uint8_t *plane_a = s_line_a, *plane_b = s_line_b;
    if (planes) {
        keep_line_planes(vdp, g, line, *planes);
        plane_a = planes->a;
        plane_b = planes->b;
    } else {
        fetch_line_planes(vdp, g, line, s_line_a, s_line_b);
    }

    const ComposeIn in{plane_a,         plane_b,         s_spr_idx,  s_spr_op,   s_spr_hi,
                       s_spr_shadow_op, s_spr_hilite_op, g.backdrop, g.shadow_hl};
    const int from = g.left_bar, to = g.left_bar + g.rendered;
    if (s_ws_bgdiag) {
        compose_scalar(in, indices, from, to);
        // The wrap marker runs over the bars too, as the HD capture redraws it.
        for (int p = 0; p < g.out_width; p++) {
            if (((p - g.x0 + int(0x10000 - hs_b)) & (pw_px - 1)) == 0)
                indices[p] = (indices[p] & 0x3F) | 0x40;
        }
    } else {
        compose_range(in, indices, from, to);
    }
    if (hd) gvdp_hd_end_row();
    return g.out_width;
}

}  // namespace

int gvdp_render_scanline(GvdpState *vdp, int line, uint8_t *indices) {
    if (!s_line_cache_on || vdp != &g_machine.vdp || uint32_t(line) >= uint32_t(kCachedLines) ||
        gvdp_hd_enabled())
        return gvdp_draw_scanline(vdp, line, indices);
    LineKey key;
    line_key(vdp, &key);
    CachedLine &c = s_cached[line];
    const bool same_key = c.valid && memcmp(&c.key, &key, sizeof key) == 0;
    if (same_key && line_unchanged(c, vdp, line)) {
        g_gvdp_hd_capture_active = 0;
        memcpy(indices, s_cached_indices[line], c.width);
        if (c.overflow) vdp->sprite_overflow = 1;
        if (c.collision) vdp->sprite_collision = 1;
        return c.width;
    }
    // The bits the drawing sets, apart from those already set.
    const uint8_t overflow = vdp->sprite_overflow, collision = vdp->sprite_collision;
    vdp->sprite_overflow = vdp->sprite_collision = 0;
    memset(s_reads, 0, sizeof s_reads);
    c.generation = g_vram_generation;
    CachedPlanes &planes = s_cached_planes[line];
    // The pixel-by-pixel path marks every block read before it draws.
    if (!same_key || s_scalar_path) planes.valid = 0;
    else if (planes.valid && !blocks_unchanged(planes.generation, planes.reads)) planes.valid = 0;
    else planes.generation = g_vram_generation;
    const int width = draw_scanline(vdp, line, indices, s_scalar_path ? nullptr : &planes);
    memcpy(c.reads, s_reads, sizeof c.reads);
    c.overflow = vdp->sprite_overflow;
    c.collision = vdp->sprite_collision;
    if (!c.overflow) vdp->sprite_overflow = overflow;
    if (!c.collision) vdp->sprite_collision = collision;
    c.key = key;
    sprite_signature(vdp, line, c.sprites);
    c.width = uint16_t(width);
    c.valid = 1;
    memcpy(s_cached_indices[line], indices, size_t(width));
    return width;
}

int gvdp_draw_scanline(GvdpState *vdp, int line, uint8_t *indices) {
    return draw_scanline(vdp, line, indices, nullptr);
}

void compose_private_planes(uint8_t *dst, const uint8_t *plane_a, const uint8_t *plane_b,
                            const uint8_t *private_a, const uint8_t *private_b,
                            const uint8_t *sprite_opaque, const uint8_t *sprite_priority,
                            int width) {
    for (int p = 0; p < width; p++) {
        if (!private_a[p] && !private_b[p]) continue;
        const uint8_t a = plane_a[p], b = plane_b[p];
        const uint8_t sop = sprite_opaque[p] ? 1 : 0;
        const uint8_t shi = sprite_priority[p] ? 1 : 0;
        const int sel = ((a >> 6) & 1) | (((a >> 7) & 1) << 1) | (((b >> 6) & 1) << 2) |
                        (((b >> 7) & 1) << 3) | (sop << 4) | ((sop & shi) << 5);
        const int layer = s_layer_select[sel] & 3;
        if (layer == 2 && private_a[p]) dst[p] = private_a[p];
        else if (layer == 1 && private_b[p]) dst[p] = private_b[p];
    }
}

void gvdp_build_layered_row(GvdpState *vdp, int line, LayeredRow *row) {
    const LineGeometry g = line_geometry(vdp);
    row->out_width = uint32_t(g.out_width);
    row->left_bar = uint32_t(g.left_bar);
    row->rendered_width = uint32_t(g.rendered);
    row->backdrop = g.backdrop;
    row->bar_fill = g.bar_fill;
    row->display_enabled = g.display;
    row->shadow_highlight = g.shadow_hl;
    row->plane_b_diag = uint8_t(s_ws_bgdiag ? 1 : 0);
    row->private_planes = 0;
    const int pw_px = plane_cells(vdp->regs[16] & 3) * 8;
    row->plane_width_mask = uint32_t(pw_px - 1);
    memset(row->plane_a, 0, sizeof row->plane_a);
    memset(row->plane_b, 0, sizeof row->plane_b);
    memset(row->private_a, 0, sizeof row->private_a);
    memset(row->private_b, 0, sizeof row->private_b);
    memset(row->sprite_colour, 0, sizeof row->sprite_colour);
    memset(row->sprite_opaque, 0, sizeof row->sprite_opaque);
    memset(row->sprite_priority, 0, sizeof row->sprite_priority);
    memset(row->shadow_op, 0, sizeof row->shadow_op);
    memset(row->hilite_op, 0, sizeof row->hilite_op);
    for (uint32_t &c : row->private_palette) c = 0xFF000000u;

    g_gvdp_hd_capture_active = 0;
    const bool hd = gvdp_hd_enabled();
    if (hd)
        gvdp_hd_begin_row(vdp, line, g.out_width, g.left_bar, g.rendered, g.backdrop, g.bar_fill,
                          g.display, g.shadow_hl);
    const int scanline = g.interlace ? line >> 1 : line;
    const uint32_t hs_b = s_ws_bgdiag ? hscroll_b_whole(vdp) : hscroll_pair(vdp, scanline).b;
    row->plane_b_origin = uint32_t(g.x0) + hs_b;
    if (g.display) {
        if (g_gvdp_hd_capture_active)
            gvdp_hd_set_line_plane_b(s_ws_bgdiag, row->plane_b_origin, row->plane_width_mask);
        sprite_render_slice(vdp, line, g.out_width, g.x0);
        const size_t n = size_t(g.out_width);
        memcpy(row->sprite_colour, s_spr_idx, n);
        memcpy(row->sprite_opaque, s_spr_op, n);
        memcpy(row->sprite_priority, s_spr_hi, n);
        memcpy(row->shadow_op, s_spr_shadow_op, n);
        memcpy(row->hilite_op, s_spr_hilite_op, n);
        // Line buffers first: the fetch may store whole 8-pixel words past
        // the span, which the padded statics absorb.
        fetch_line_planes(vdp, g, line, s_line_a, s_line_b);
        memcpy(row->plane_a, s_line_a, n);
        memcpy(row->plane_b, s_line_b, n);
    }
    if (hd) gvdp_hd_end_row();
}

int gvdp_compose_layered_row(const LayeredRow *row, uint8_t *indices) {
    const int out = int(row->out_width);
    if (out <= 0 || out > kLineMax || row->left_bar + row->rendered_width > row->out_width)
        return 0;
    const int from = int(row->left_bar), to = int(row->left_bar + row->rendered_width);
    memcpy(s_cram_argb + 193, row->private_palette, sizeof row->private_palette);
    g_cram_argb_generation++;
    fill(indices, 0, from, row->bar_fill);
    fill(indices, to, out, row->bar_fill);
    if (!row->display_enabled) {
        fill(indices, from, to, row->backdrop);
        return out;
    }
    const ComposeIn in{row->plane_a,       row->plane_b,         row->sprite_colour,
                       row->sprite_opaque, row->sprite_priority, row->shadow_op,
                       row->hilite_op,     row->backdrop,        row->shadow_highlight != 0};
    // The layered planes have no slack after the last pixel: the packed
    // compositor reads only whole 8-byte groups inside the range.
    compose_range(in, indices, from, to);
    if (row->private_planes)
        compose_private_planes(indices, row->plane_a, row->plane_b, row->private_a, row->private_b,
                               row->sprite_opaque, row->sprite_priority, out);
    if (row->plane_b_diag) {
        for (int p = 0; p < out; p++) {
            if (indices[p] <= kIndexBlack &&
                ((uint32_t(p) - row->plane_b_origin) & row->plane_width_mask) == 0)
                indices[p] = (indices[p] & 0x3F) | 0x40;
        }
    }
    return out;
}

void native_row_prepare(NativeRow *row) {
    const uint32_t prev = gstage_switch_fine(kGstageVdp);
    gunit_add(kGunitVdpRows);
    if (!row->layered)
        row->width =
            uint32_t(gvdp_render_scanline(&row->machine->vdp, int(row->line), row->indices));
    else row->width = uint32_t(gvdp_compose_layered_row(row->layered, row->indices));
    row->prepared = 1;
    gstage_restore_fine(prev);
}

uint32_t *native_row_fetch(NativeRow *row) {
    if (row->fetched) return row->argb;
    // The palette conversion is per-scanline VDP work like the preparation.
    const uint32_t prev = gstage_switch_fine(kGstageVdp);
    if (!row->prepared) native_row_prepare(row);
    for (uint32_t i = 0; i < row->width; i++) row->argb[i] = s_cram_argb[row->indices[i]];
    row->fetched = 1;
    gstage_restore_fine(prev);
    return row->argb;
}

}  // extern "C"
