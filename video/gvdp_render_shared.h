// The renderer's shared workings: the state its stages share within a line
// (read marks, sprite line buffers, widescreen inputs, the path switches)
// and the small helpers they all use. Only the renderer's own files include
// it; everyone else goes through video/gvdp_render.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// x86-64 builds carry AVX2 forms of the busiest steps beside the SSE2 ones,
// compiled for AVX2 function by function and chosen at run time.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GVDP_HAS_AVX2 1
#define GVDP_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#endif

#include "runtime/bus/gbus.h"
#include "video/gvdp_render.h"

namespace gvdp_detail {

// ---------------------------------------------------------------- state

extern uint32_t s_unlimited_sprites;
extern int s_ws_extra;
extern int s_ws_canvas_w;
extern int s_ws_bar_black;
extern int s_ws_bgdiag;
extern int s_scalar_path;  // the pixel-by-pixel reference path for every step of a line
// After any of the switches above changed: the line cache's packed copy
// of them follows.
void switches_changed();
// The default path's 256-bit steps (GVDP_AVX2 functions) in place of its
// SSE2 ones; set at start when the CPU has AVX2.
extern int s_wide_vectors;

// Sprite line buffers, rebuilt for every line. Each has slack before x 0
// for the 8-byte stores of a cell that starts left of it, and after the
// line for the 32-byte steps of a sprite's cells that end at its last pixel.
constexpr int kSpriteFront = 16;
constexpr int kSpriteBuf = kSpriteFront + kLineMax + 32;
alignas(16) extern uint8_t s_sprite_bufs[6][kSpriteBuf];
inline uint8_t *const s_spr_idx = s_sprite_bufs[0] + kSpriteFront;
inline uint8_t *const s_spr_op = s_sprite_bufs[1] + kSpriteFront;
inline uint8_t *const s_spr_hi = s_sprite_bufs[2] + kSpriteFront;
inline uint8_t *const s_spr_shadow_op = s_sprite_bufs[3] + kSpriteFront;
inline uint8_t *const s_spr_hilite_op = s_sprite_bufs[4] + kSpriteFront;
// Drawn flags of the pixel-by-pixel path; the fast path reads "drawn" as
// opaque or operator, which is the same set of pixels.
inline uint8_t *const s_drawn = s_sprite_bufs[5] + kSpriteFront;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// The VRAM blocks (of g_vram_block_generation) the line being drawn read,
// one bit each: what its pixels and status bits depend on.
constexpr int kReadWords = kVramBlocks / 64;
extern uint64_t s_reads[kReadWords];
// Set while a line is drawn for the line cache, the only reader of the
// marks: other drawings leave s_reads as it is.
extern int s_marking;

inline void mark_read(uint32_t addr) {
    if (!s_marking) return;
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

inline void mark_read_all() {
    for (uint64_t &w : s_reads) w = ~0ull;
}

// The scroll table entries a line read, each kept as its four bytes rather
// than as a mark of its block: a line scroll table is rewritten in one
// piece every frame the camera moves, and most lines' own entries stay as
// they were. Gathered while marking, as s_reads is.
constexpr int kScrollReads = 3;
struct ScrollReads {
    uint32_t count;
    uint32_t addr[kScrollReads];
    uint32_t value[kScrollReads];
};
extern ScrollReads s_scroll_reads;

inline uint32_t vram_long(const GvdpState *vdp, uint32_t addr);

// The four bytes at `addr` (a multiple of 4) read for the line being drawn;
// their block is marked instead when the list is full.
inline void mark_scroll_read(const GvdpState *vdp, uint32_t addr) {
    if (!s_marking) return;
    ScrollReads &r = s_scroll_reads;
    for (uint32_t k = 0; k < r.count; k++)
        if (r.addr[k] == addr) return;
    if (r.count == kScrollReads) return mark_read(addr);
    r.addr[r.count] = addr;
    r.value[r.count] = vram_long(vdp, addr);
    r.count++;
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

LineGeometry line_geometry(const GvdpState *vdp);

struct ScrollPair {
    uint32_t a, b;
};

// The address of the scroll table entry of a scanline.
uint32_t hscroll_entry_addr(const GvdpState *vdp, int scanline);
ScrollPair hscroll_pair(const GvdpState *vdp, int scanline);
uint32_t hscroll_b_whole(const GvdpState *vdp);

// Plane A (with window) and plane B of one output line into the two
// buffers, indexed by output x; the default path or the pixel-by-pixel one.
void fetch_line_planes(const GvdpState *vdp, const LineGeometry &g, int line, uint8_t *buf_a,
                       uint8_t *buf_b);

// Inputs of the compositor, all indexed by output x.
struct ComposeIn {
    const uint8_t *a, *b, *sidx, *sop, *shi, *shop, *hlop;
    uint8_t backdrop;
    bool shadow_hl;
};

void compose_scalar(const ComposeIn &in, uint8_t *dst, int from, int to);
// The default compositor (packed words) or the pixel-by-pixel one.
void compose_range(const ComposeIn &in, uint8_t *dst, int from, int to);

inline void fill(uint8_t *dst, int from, int to, uint8_t v) {
    if (to > from) memset(dst + from, v, size_t(to - from));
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
    uint64_t walk;               // the number of the walk it was taken from
};

// The signature of `line` into `sig`, which is left as it is when it was
// taken for the same line from the walk still in use.
void sprite_signature(const GvdpState *vdp, int line, SpriteSignature &sig);
bool same_signature(const SpriteSignature &a, const SpriteSignature &b);
// True when the sprite table gives `line` the entries of `sig` now (which
// then takes the current walk's number): always when the table's walk is
// the one `sig` was taken from.
bool sprite_signature_holds(const GvdpState *vdp, int line, SpriteSignature &sig);
// The walk's check of the table by VRAM's generation forgotten (VRAM may
// have been written past the ports).
void sprite_walk_forget();

// Set while the line cache works on g_machine's VDP block, whose VRAM then
// changes only with g_vram_generation: a look at VRAM dated by it stands
// while the generation does.
extern int s_dated;

#if defined(__SSE2__)
inline __m128i bswap16x8(__m128i v) {
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#else
// Pattern rows sit at multiples of 4 (every table base is even), so this
// never reads past the 64 KiB of VRAM.
inline uint32_t vram_be32(const uint8_t *vram, uint32_t addr) {
    uint32_t v;
    memcpy(&v, vram + (addr & 0xFFFC), 4);
    return __builtin_bswap32(v);
}
#endif

}  // namespace gvdp_detail
