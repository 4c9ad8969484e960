// Compositing: the plane and sprite pixels of a line into output indices by
// the layer order and the shadow/highlight rules, pixel by pixel, on packed
// words and sixteen pixels at a time; the layered rows' composition with
// their private planes.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "video/gvdp_render.h"
#include "video/gvdp_render_shared.h"

namespace gvdp_detail {

namespace {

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

}  // namespace

void compose_scalar(const ComposeIn &in, uint8_t *dst, int from, int to) {
    for (int p = from; p < to; p++) dst[p] = compose_pixel(in, p);
}

namespace {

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

#if defined(GVDP_HAS_AVX2)
// compose_wide on thirty-two pixels per step, then compose_wide for what
// is left.
GVDP_AVX2 inline __m256i ld32(const uint8_t *q) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
}
// x where the mask byte is 0xFF, else y.
GVDP_AVX2 inline __m256i sel32(__m256i m, __m256i x, __m256i y) {
    return _mm256_blendv_epi8(y, x, m);
}
// 0xFF where bit 0 of the flag byte is set.
GVDP_AVX2 inline __m256i flag32(const uint8_t *q) {
    const __m256i ones = _mm256_set1_epi8(1);
    return _mm256_cmpeq_epi8(_mm256_and_si256(ld32(q), ones), ones);
}

// compose_wide_avx2 without shadow and highlight: each choice made on the
// top bit of its mask bytes alone, the one _mm256_blendv_epi8 reads. A
// plane pixel's priority bit is its top bit already, and doubling the
// byte moves its opaque bit there.
GVDP_AVX2 void compose_plain_avx2(const ComposeIn &in, uint8_t *dst, int from, int to) {
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i col_mask = _mm256_set1_epi8(0x3F), bg = _mm256_set1_epi8(char(in.backdrop));
    int p = from;
    for (; p + 32 <= to; p += 32) {
        const __m256i a = ld32(in.a + p), b = ld32(in.b + p);
        const __m256i a_opaque = _mm256_add_epi8(a, a), b_opaque = _mm256_add_epi8(b, b);
        const __m256i b_high = _mm256_and_si256(b_opaque, b);
        // A where opaque unless an opaque high B pixel covers a low one,
        // else B where opaque, else the backdrop.
        const __m256i a_wins = _mm256_andnot_si256(_mm256_andnot_si256(a, b_high), a_opaque);
        const __m256i b_wins = _mm256_andnot_si256(a_wins, b_opaque);
        const __m256i planes = sel32(a_wins, _mm256_and_si256(a, col_mask),
                                     sel32(b_wins, _mm256_and_si256(b, col_mask), bg));
        const __m256i sprites = ld32(in.sop + p);
        if (_mm256_testz_si256(sprites, ones)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + p), planes);
            continue;
        }
        // A sprite flag is bit 0 of its byte, moved to the top bit (the
        // 16-bit shift carries nothing else there). An opaque sprite pixel
        // shows when high, or when no opaque high plane pixel lies under it.
        const __m256i sop = _mm256_slli_epi16(sprites, 7);
        const __m256i shi = _mm256_slli_epi16(ld32(in.shi + p), 7);
        const __m256i plane_high = _mm256_or_si256(_mm256_and_si256(a_opaque, a), b_high);
        const __m256i s_wins = _mm256_andnot_si256(_mm256_andnot_si256(shi, plane_high), sop);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + p),
                            sel32(s_wins, _mm256_and_si256(ld32(in.sidx + p), col_mask), planes));
    }
    compose_wide(in, dst, p, to);
}

GVDP_AVX2 void compose_wide_avx2(const ComposeIn &in, uint8_t *dst, int from, int to) {
    if (!in.shadow_hl) return compose_plain_avx2(in, dst, from, to);
    const __m256i zero = _mm256_setzero_si256(), all = _mm256_set1_epi8(-1),
                  ones = _mm256_set1_epi8(1);
    const __m256i bit6 = _mm256_set1_epi8(0x40);
    const __m256i col_mask = _mm256_set1_epi8(0x3F), bg = _mm256_set1_epi8(char(in.backdrop));
    const __m256i low4 = _mm256_set1_epi8(15), fourteen = _mm256_set1_epi8(14),
                  bit7 = _mm256_set1_epi8(char(0x80));
    int p = from;
    for (; p + 32 <= to; p += 32) {
        const __m256i a = ld32(in.a + p), b = ld32(in.b + p);
        const __m256i aop = _mm256_cmpeq_epi8(_mm256_and_si256(a, bit6), bit6),
                      ahi = _mm256_cmpgt_epi8(zero, a);
        const __m256i bop = _mm256_cmpeq_epi8(_mm256_and_si256(b, bit6), bit6),
                      bhi = _mm256_cmpgt_epi8(zero, b);
        const __m256i ac = _mm256_and_si256(a, col_mask), bc = _mm256_and_si256(b, col_mask);
        const __m256i AH = _mm256_and_si256(aop, ahi), BH = _mm256_and_si256(bop, bhi);
        __m256i sprites = ld32(in.sop + p);
        if (in.shadow_hl)
            sprites =
                _mm256_or_si256(sprites, _mm256_or_si256(ld32(in.shop + p), ld32(in.hlop + p)));
        const __m256i a_wins =
            _mm256_and_si256(aop, _mm256_or_si256(ahi, _mm256_xor_si256(BH, all)));
        const __m256i b_wins = _mm256_andnot_si256(a_wins, bop);
        const __m256i planes = sel32(a_wins, ac, sel32(b_wins, bc, bg));
        if (_mm256_testz_si256(sprites, ones)) {
            // No sprite pixel in these thirty-two (see compose_packed).
            __m256i r = planes;
            if (in.shadow_hl)
                r = _mm256_or_si256(r, _mm256_andnot_si256(_mm256_or_si256(ahi, bhi), bit6));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + p), r);
            continue;
        }
        const __m256i sop = flag32(in.sop + p), shi = flag32(in.shi + p);
        const __m256i sidx = _mm256_and_si256(ld32(in.sidx + p), col_mask);
        const __m256i s_wins = _mm256_and_si256(
            sop, _mm256_or_si256(shi, _mm256_xor_si256(_mm256_or_si256(AH, BH), all)));
        __m256i r = sel32(s_wins, sidx, planes);
        if (in.shadow_hl) {
            const __m256i shop = flag32(in.shop + p), hlop = flag32(in.hlop + p);
            const __m256i P = _mm256_or_si256(ahi, bhi);
            const __m256i any = _mm256_or_si256(sop, _mm256_or_si256(shop, hlop));
            const __m256i present = _mm256_and_si256(
                any, _mm256_or_si256(shi, _mm256_andnot_si256(_mm256_or_si256(AH, BH), all)));
            const __m256i is14 = _mm256_cmpeq_epi8(_mm256_and_si256(sidx, low4), fourteen);
            const __m256i plain_dim =
                _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(shop, hlop),
                                                    _mm256_or_si256(shi, _mm256_or_si256(P, is14))),
                                    _mm256_and_si256(present, sop));
            const __m256i shadow = _mm256_or_si256(
                _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(present, P), all),
                                _mm256_and_si256(present, shop)),
                plain_dim);
            const __m256i hilite =
                _mm256_and_si256(_mm256_andnot_si256(shop, present), _mm256_and_si256(hlop, P));
            r = _mm256_or_si256(
                r, _mm256_or_si256(_mm256_and_si256(shadow, bit6), _mm256_and_si256(hilite, bit7)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + p), r);
    }
    compose_wide(in, dst, p, to);
}
#endif

}  // namespace

void compose_range(const ComposeIn &in, uint8_t *dst, int from, int to) {
    if (s_scalar_path) compose_scalar(in, dst, from, to);
#if defined(GVDP_HAS_AVX2)
    else if (s_wide_vectors) compose_wide_avx2(in, dst, from, to);
#endif
    else
#if defined(__SSE2__)
        compose_wide(in, dst, from, to);
#else
        compose_packed(in, dst, from, to);
#endif
}

}  // namespace gvdp_detail

using namespace gvdp_detail;

extern "C" {

const uint8_t s_layer_select[64] = {
    0, 2, 0, 6, 1, 2, 1, 6, 0, 2, 0, 6, 5, 5, 5, 6, 3, 3, 3, 6, 3, 3, 3, 6, 3, 3, 3, 6, 5, 5, 5, 6,
    0, 2, 0, 6, 1, 2, 1, 6, 0, 2, 0, 6, 5, 5, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
};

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

}  // extern "C"
