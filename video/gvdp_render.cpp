// The frame driver of the VDP renderer: the DAC tables and the ARGB palette
// cache, the line's geometry, one output line drawn (bars, the sprites, the
// planes, the compositor, the HD capture's row calls), the line cache that
// gives a line again while nothing it was drawn from changed (and shifts a
// line's kept planes when only its scroll entry moved), the layered
// rows and the native rows the scheduler hands to the sinks.
// The stages live beside it: gvdp_planes.cpp, gvdp_sprites.cpp and
// gvdp_compose.cpp, sharing video/gvdp_render_shared.h.
#include "video/gvdp_render.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "runtime/bus/gbus.h"
#include "video/gvdp_render_shared.h"
#include "video/hd_capture.h"
#include "video/stage_profiler.h"

static_assert(std::endian::native == std::endian::little,
              "packed line code assumes a little-endian host");

namespace gvdp_detail {

uint32_t s_unlimited_sprites;
int s_ws_extra;
int s_ws_canvas_w;
int s_ws_bar_black;
int s_ws_bgdiag;
int s_scalar_path;

namespace {
int cpu_has_avx2() {
#if defined(GVDP_HAS_AVX2)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
    return 0;
#endif
}
}  // namespace

int s_wide_vectors = cpu_has_avx2();
uint64_t s_reads[kReadWords];
ScrollReads s_scroll_reads;
int s_marking;
int s_dated;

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

// Plane line buffers (plane A with window, plane B), indexed by output x.
alignas(8) uint8_t s_line_a[kLineMax + kLinePad];
alignas(8) uint8_t s_line_b[kLineMax + kLinePad];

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

// VSRAM and the register file lie side by side in the VDP block, so a
// line's key holds them as one 128-byte image taken from VSRAM on: all of
// VSRAM, the picture registers, and nothing of the bytes after the
// registers (kImageMask). A key is then tested in eight 16-byte steps.
constexpr size_t kImageAt = offsetof(GvdpState, vsram);
constexpr size_t kImageRegs = offsetof(GvdpState, regs) - kImageAt;
constexpr int kImageWords = 16;
static_assert(kImageRegs == sizeof(GvdpState::vsram) && sizeof(GvdpState::regs) == 24 &&
                  kImageRegs + 24 <= 8 * kImageWords &&
                  kImageAt + 8 * kImageWords <= sizeof(GvdpState),
              "VSRAM and the registers lie within the key's image");
static_assert(kPictureRegs[0] >= 1 && kPictureRegs[sizeof kPictureRegs - 1] <= 23,
              "the picture registers lie within the register file");

struct ImageMask {
    uint64_t w[kImageWords];
};
constexpr ImageMask make_image_mask() {
    ImageMask m{};
    for (size_t b = 0; b < kImageRegs; b++) m.w[b / 8] |= 0xFFull << 8 * (b % 8);
    for (uint8_t r : kPictureRegs) {
        const size_t b = kImageRegs + r;
        m.w[b / 8] |= 0xFFull << 8 * (b % 8);
    }
    return m;
}
alignas(64) constexpr ImageMask kImageMask = make_image_mask();

// The renderer's switches a line is drawn under, packed by
// switches_changed so that a key tests them as three words.
struct Switches {
    int32_t ws_extra, ws_canvas_w, ws_bar_black, ws_bgdiag;
    uint32_t unlimited;
    int32_t scalar;
};
constexpr int kSwitchWords = sizeof(Switches) / 8;
static_assert(sizeof(Switches) == 8 * kSwitchWords, "the switches pack into whole words");
alignas(8) Switches s_switches;

struct LineKey {
    alignas(16) uint64_t image[kImageWords];  // kImageMask's bytes of the image
    alignas(8) Switches switches;
};

const uint8_t *key_image(const GvdpState *vdp) {
    return reinterpret_cast<const uint8_t *>(vdp) + kImageAt;
}

void line_key(const GvdpState *vdp, LineKey *key) {
    const uint8_t *at = key_image(vdp);
    for (int w = 0; w < kImageWords; w++) {
        uint64_t now;
        memcpy(&now, at + 8 * w, 8);
        key->image[w] = now & kImageMask.w[w];
    }
    key->switches = s_switches;
}

// True when `key` is the key line_key would build now, compared in place.
inline bool line_key_holds(const LineKey &key, const GvdpState *vdp) {
    const uint8_t *at = key_image(vdp);
    uint64_t diff = 0;
    for (int w = 0; w < kImageWords; w++) {
        uint64_t now;
        memcpy(&now, at + 8 * w, 8);
        diff |= (now & kImageMask.w[w]) ^ key.image[w];
    }
    for (int w = 0; w < kSwitchWords; w++) {
        uint64_t was, now;
        memcpy(&was, reinterpret_cast<const uint8_t *>(&key.switches) + 8 * w, 8);
        memcpy(&now, reinterpret_cast<const uint8_t *>(&s_switches) + 8 * w, 8);
        diff |= was ^ now;
    }
    return diff == 0;
}

struct CachedLine {
    LineKey key;
    uint64_t generation;         // g_vram_generation when drawn
    uint64_t span;               // s_changes.span then
    uint64_t reads[kReadWords];  // all but the sprite table: `sprites` stands for that
    ScrollReads scroll;
    SpriteSignature sprites;
    uint16_t width;
    uint8_t valid;
    // A held frame row reads its indices where they lie (gvdp_hold_line),
    // so only gvdp_render_scanline_view, which the row's own sink follows,
    // writes them again.
    uint8_t lent;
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
    uint64_t span;        // s_changes.span then
    uint64_t reads[kReadWords];
    ScrollReads scroll;
    uint8_t valid;
    uint8_t shift;  // valid but for its scroll entries: kept shifted where it may be
    alignas(16) uint8_t a[kLineMax + kLinePad];
    alignas(16) uint8_t b[kLineMax + kLinePad];
};
CachedPlanes s_cached_planes[kCachedLines];

// True when none of the blocks changed after `generation`.
bool blocks_unchanged(uint64_t generation, const uint64_t (&blocks)[kReadWords]) {
    if (generation == g_vram_generation) return true;
    for (int w = 0; w < kReadWords; w++)
        for (uint64_t m = blocks[w]; m; m &= m - 1)
            if (g_vram_block_generation[64 * w + std::countr_zero(m)] > generation) return false;
    return true;
}

// The VRAM blocks changed between the line cache's looks at VRAM, one mask
// a span: span s holds the blocks changed after the generation of look
// s - 1 up to that of look s. VRAM changes in bursts (a transfer in the
// vertical blank, a game step's updates), so a cached line looked at once
// a frame tests a few words of masks instead of the generation of every
// block it read. Each of the last kChangeSpans spans keeps the union of the
// spans after it, grown at each look, so a line dated at any of them tests
// one mask; a line older than that is tested block by block.
constexpr int kChangeSpans = 8;
struct ChangeSpans {
    uint64_t generation = 0;  // g_vram_generation at the latest look
    uint64_t span = 0;        // the latest span's number
    // For each kept span s (at s % kChangeSpans), the blocks changed in the
    // spans after it up to the latest, and the words of those that are not 0.
    uint32_t words_since[kChangeSpans];
    uint64_t blocks_since[kChangeSpans][kReadWords];
};
ChangeSpans s_changes;

// The blocks of word `w` changed after `since`, one bit a block.
uint64_t blocks_changed_after(int w, uint64_t since) {
    uint64_t bits = 0;
    const uint64_t *g = g_vram_block_generation + 64 * w;
    for (int j = 0; j < 64; j++) bits |= uint64_t(g[j] > since) << j;
    return bits;
}

#if defined(GVDP_HAS_AVX2)
// The same four blocks a step. Generations count writes from 0 and never
// reach 2^63, so the signed compare orders them as the unsigned one does.
GVDP_AVX2 uint64_t blocks_changed_after_avx2(int w, uint64_t since) {
    uint64_t bits = 0;
    const uint64_t *g = g_vram_block_generation + 64 * w;
    const __m256i after = _mm256_set1_epi64x(int64_t(since));
    for (int j = 0; j < 64; j += 4) {
        const __m256i gen = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(g + j));
        const int m = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(gen, after)));
        bits |= uint64_t(uint32_t(m)) << j;
    }
    return bits;
}
#endif

// A look at VRAM: the blocks changed since the last one become a span.
[[gnu::noinline]] void changes_scan() {
    const uint64_t since = s_changes.generation;
    const int at = int(++s_changes.span % kChangeSpans);
    uint64_t blocks[kReadWords];
    uint32_t words = 0;
    for (int w = 0; w < kReadWords; w++) {
#if defined(GVDP_HAS_AVX2)
        blocks[w] =
            s_wide_vectors ? blocks_changed_after_avx2(w, since) : blocks_changed_after(w, since);
#else
        blocks[w] = blocks_changed_after(w, since);
#endif
        words |= uint32_t(blocks[w] != 0) << w;
    }
    // The new span joins every kept span's changes since; its own slot,
    // that of the span kChangeSpans before, starts empty.
    for (int k = 0; k < kChangeSpans; k++) {
        if (k == at) continue;
        s_changes.words_since[k] |= words;
        for (int w = 0; w < kReadWords; w++) s_changes.blocks_since[k][w] |= blocks[w];
    }
    s_changes.words_since[at] = 0;
    memset(s_changes.blocks_since[at], 0, sizeof s_changes.blocks_since[at]);
    s_changes.generation = g_vram_generation;
}

inline void changes_catch_up() {
    if (s_changes.generation != g_vram_generation) changes_scan();
}

#if defined(GVDP_HAS_AVX2)
// True when no block of `blocks` is in `changed`, sixteen words in four steps.
GVDP_AVX2 bool no_block_in_avx2(const uint64_t *changed, const uint64_t (&blocks)[kReadWords]) {
    static_assert(kReadWords == 16, "four steps of four words");
    __m256i any = _mm256_setzero_si256();
    for (int w = 0; w < kReadWords; w += 4)
        any = _mm256_or_si256(
            any,
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(changed + w)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i *>(blocks + w))));
    return _mm256_testz_si256(any, any);
}
#endif

// blocks_unchanged for a drawing dated `generation` at span `span`, by the
// spans since when they are all kept (changes_catch_up has looked at VRAM
// since the last write).
bool blocks_unchanged_since(uint64_t generation, uint64_t span,
                            const uint64_t (&blocks)[kReadWords]) {
    if (generation == g_vram_generation) return true;
    if (s_changes.span - span >= kChangeSpans) return blocks_unchanged(generation, blocks);
    const int at = int(span % kChangeSpans);
    const uint64_t *changed = s_changes.blocks_since[at];
#if defined(GVDP_HAS_AVX2)
    // A word of words_since is set where that word of the blocks is not 0.
    if (s_wide_vectors) return no_block_in_avx2(changed, blocks);
#endif
    for (uint32_t m = s_changes.words_since[at]; m; m &= m - 1) {
        const int w = std::countr_zero(m);
        if (changed[w] & blocks[w]) return false;
    }
    return true;
}

#if defined(GVDP_HAS_AVX2)
// Both tests of a cached line at once: bit 0 set when a block of `reads`
// is in `changed`, bit 1 when one of `table` is.
GVDP_AVX2 int blocks_in_pair_avx2(const uint64_t *changed, const uint64_t (&reads)[kReadWords],
                                  const uint64_t (&table)[kReadWords]) {
    static_assert(kReadWords == 16, "four steps of four words");
    __m256i in_reads = _mm256_setzero_si256(), in_table = _mm256_setzero_si256();
    for (int w = 0; w < kReadWords; w += 4) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(changed + w));
        in_reads = _mm256_or_si256(
            in_reads,
            _mm256_and_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(reads + w))));
        in_table = _mm256_or_si256(
            in_table,
            _mm256_and_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(table + w))));
    }
    return (_mm256_testz_si256(in_reads, in_reads) ? 0 : 1) |
           (_mm256_testz_si256(in_table, in_table) ? 0 : 2);
}
#endif

// For a line dated `generation` at `span` (not now): bit 0 set when a
// block of `reads` changed since, bit 1 when one of `table` did.
int blocks_changed_pair(uint64_t generation, uint64_t span, const uint64_t (&reads)[kReadWords],
                        const uint64_t (&table)[kReadWords]) {
#if defined(GVDP_HAS_AVX2)
    if (s_wide_vectors && s_changes.span - span < kChangeSpans)
        return blocks_in_pair_avx2(s_changes.blocks_since[span % kChangeSpans], reads, table);
#endif
    return (blocks_unchanged_since(generation, span, reads) ? 0 : 1) |
           (blocks_unchanged_since(generation, span, table) ? 0 : 2);
}

// True when the scroll entries read hold the bytes they held.
bool scroll_reads_hold(const GvdpState *vdp, const ScrollReads &r) {
    for (uint32_t k = 0; k < r.count; k++)
        if (vram_long(vdp, r.addr[k]) != r.value[k]) return false;
    return true;
}

// True when nothing a cached line was drawn from changed in VRAM: no block
// it read, and in the sprite table at least the entries covering it. The
// line is then as good as one drawn now, and is dated now so that it is
// looked at again only after the next change.
bool line_unchanged(CachedLine &c, const GvdpState *vdp, int line) {
    if (c.generation == g_vram_generation) return true;
    if (!scroll_reads_hold(vdp, c.scroll)) return false;
    const int changed = blocks_changed_pair(c.generation, c.span, c.reads, c.sprites.table);
    if (changed & 1) return false;
    if ((changed & 2) && !sprite_signature_holds(vdp, line, c.sprites)) return false;
    c.generation = g_vram_generation;
    c.span = s_changes.span;
    return true;
}

void line_cache_forget() {
    for (CachedLine &c : s_cached) c.valid = 0;
    for (CachedPlanes &p : s_cached_planes) p.valid = 0;
    sprite_walk_forget();
}

}  // namespace

void switches_changed() {
    s_switches = Switches{s_ws_extra,  s_ws_canvas_w,       s_ws_bar_black,
                          s_ws_bgdiag, s_unlimited_sprites, s_scalar_path};
}

}  // namespace gvdp_detail

using namespace gvdp_detail;

const std::array<std::array<uint32_t, 512>, 3> genesis_dac_colors = make_dac();
const std::array<uint8_t, 256> genesis_dac_inverse8 = make_inverse();

extern "C" {

uint32_t s_cram_argb[256];
uint64_t g_cram_argb_generation;

void gvdp_set_widescreen(int extra, int canvas_w, int bar_black, int bgdiag) {
    s_ws_extra = extra;
    s_ws_canvas_w = canvas_w;
    s_ws_bar_black = bar_black;
    s_ws_bgdiag = bgdiag;
    switches_changed();
}

void gvdp_get_widescreen(int *extra, int *canvas_w, int *bar_black, int *bgdiag) {
    if (extra) *extra = s_ws_extra;
    if (canvas_w) *canvas_w = s_ws_canvas_w;
    if (bar_black) *bar_black = s_ws_bar_black;
    if (bgdiag) *bgdiag = s_ws_bgdiag;
}

void gvdp_set_scalar_compose(int on) {
    s_scalar_path = on;
    switches_changed();
}

int gvdp_set_wide_vectors(int on) {
    s_wide_vectors = on && cpu_has_avx2() ? 1 : 0;
    return s_wide_vectors;
}

int gvdp_output_height(const GvdpState *vdp) {
    int h = (vdp->regs[1] & 8) ? 240 : 224;
    if ((vdp->regs[12] & 6) == 6) h *= 2;
    return h;
}

int gvdp_output_width(const GvdpState *vdp) { return line_geometry(vdp).out_width; }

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

void gvdp_colour_cache_init(void) {
    s_cram_argb[kIndexBlack] = 0xFF000000u;
    g_cram_argb_generation++;
}

void gvdp_set_line_cache(int on) {
    if (!on) line_cache_forget();
    s_line_cache_on = on ? 1 : 0;
}

void gvdp_line_cache_forget(void) { line_cache_forget(); }

namespace {

// The planes of a line into the cache's buffers, unless those still hold
// them; the blocks they read are added to the line's either way.
// Marks the blocks fetch_plane_span reads for `count` pixels from plane
// (x, y) of the table at `base` (cells 8 lines high).
void mark_plane_span(const GvdpState *vdp, uint32_t base, uint32_t pw, uint32_t ph, int x, int y,
                     int count) {
    const uint32_t pw_px = pw * 8, py = uint32_t(y) & (ph * 8 - 1);
    const uint32_t row = py >> 3, line_in_cell = py & 7;
    uint32_t px = uint32_t(x) & (pw_px - 1);
    for (int done = 0; done < count;) {
        const uint32_t at = base + 2 * (row * pw + (px >> 3));
        mark_read(at);
        const uint16_t name = vram_word(vdp, at);
        const uint32_t r = (name & 0x1000) ? 7 - line_in_cell : line_in_cell;
        mark_read((name & 0x7FFu) * 32 + 4 * r);
        const int n = 8 - int(px & 7);
        done += n;
        px = (px + uint32_t(n)) & (pw_px - 1);
    }
}

// The planes of a line whose names and patterns are as they were and whose
// scroll entry moved by a few pixels: the kept pixels shifted by the move
// and the columns coming into view fetched. Only for a plain line (no
// window, no column scroll, no extra columns, no interlace, plane B on its
// own entry), which reads plane (x - hscroll, line + vscroll) at output
// x0 + x; false otherwise.
bool shift_line_planes(const GvdpState *vdp, const LineGeometry &g, int line, CachedPlanes &p) {
    const uint32_t entry = hscroll_entry_addr(vdp, line);
    if (g.interlace || g.e != 0 || s_ws_bgdiag || (vdp->regs[11] & 4) || p.scroll.count != 1 ||
        p.scroll.addr[0] != entry)
        return false;
    const int W = g.w;
    bool vwin = line < (vdp->regs[18] & 0x1F) * 8;
    if (vdp->regs[18] & 0x80) vwin = !vwin;
    const int wb = (vdp->regs[17] & 0x1F) * 16;
    const bool no_window = !vwin && ((vdp->regs[17] & 0x80) ? wb >= W : wb == 0);
    if (!no_window) return false;
    const uint32_t now = vram_long(vdp, entry), was = p.scroll.value[0];
    const uint32_t pw = uint32_t(plane_cells(vdp->regs[16] & 3));
    const uint32_t ph = uint32_t(plane_cells((vdp->regs[16] >> 4) & 3));
    const uint32_t bases[2] = {(uint32_t(vdp->regs[2]) << 10) & 0xE000,
                               (uint32_t(vdp->regs[4]) << 13) & 0xFFFF};
    uint8_t *const bufs[2] = {p.a, p.b};
    for (int layer = 0; layer < 2; layer++) {
        const int hs = int((layer ? now : now >> 16) & 0x3FF);
        const int moved = ((hs - int((layer ? was : was >> 16) & 0x3FF) + 512) & 1023) - 512;
        const int y = line + int(vdp->vsram[layer] & 0x3FF);
        uint8_t *const buf = bufs[layer] + g.x0;
        int from = 0, to = W;  // the screen columns to fetch
        if (moved > 0 && moved < W) {
            memmove(buf + moved, buf, size_t(W - moved));
            to = moved;
        } else if (moved < 0 && -moved < W) {
            memmove(buf, buf - moved, size_t(W + moved));
            from = W + moved;
        } else if (moved == 0) {
            from = to;
        }
        if (from < to) {
            fetch_plane_span(vdp, buf + from, to - from, bases[layer], int(pw), int(ph), from - hs,
                             y, 0, layer, g.x0 + from);
            mark_plane_span(vdp, bases[layer], pw, ph, from - hs, y, to - from);
        }
    }
    p.scroll.value[0] = now;
    return true;
}

void keep_line_planes(const GvdpState *vdp, const LineGeometry &g, int line, CachedPlanes &p) {
    if (p.valid && p.shift) {
        p.shift = 0;
        uint64_t line_reads[kReadWords];
        memcpy(line_reads, s_reads, sizeof s_reads);
        memcpy(s_reads, p.reads, sizeof s_reads);
        if (shift_line_planes(vdp, g, line, p)) {
            memcpy(p.reads, s_reads, sizeof s_reads);
            p.generation = g_vram_generation;
            p.span = s_changes.span;
        } else {
            p.valid = 0;
        }
        memcpy(s_reads, line_reads, sizeof s_reads);
    }
    if (p.valid) {
        for (int w = 0; w < kReadWords; w++) s_reads[w] |= p.reads[w];
        for (uint32_t k = 0; k < p.scroll.count; k++) mark_scroll_read(vdp, p.scroll.addr[k]);
        return;
    }
    uint64_t sprite_reads[kReadWords];
    memcpy(sprite_reads, s_reads, sizeof s_reads);
    memset(s_reads, 0, sizeof s_reads);
    const ScrollReads line_scroll = s_scroll_reads;
    s_scroll_reads.count = 0;
    fetch_line_planes(vdp, g, line, p.a, p.b);
    memcpy(p.reads, s_reads, sizeof s_reads);
    p.scroll = s_scroll_reads;
    s_scroll_reads = line_scroll;
    for (uint32_t k = 0; k < p.scroll.count; k++) mark_scroll_read(vdp, p.scroll.addr[k]);
    for (int w = 0; w < kReadWords; w++) s_reads[w] |= sprite_reads[w];
    p.generation = g_vram_generation;
    p.span = s_changes.span;
    p.valid = 1;
    p.shift = 0;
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

namespace {

int draw_cached(GvdpState *vdp, int line, uint8_t *indices, bool lend, const uint8_t **out,
                bool same_key);

// gvdp_render_scanline on g_machine's VDP block through the line cache.
// With `lend` the line is not copied: *out points at the cache's own
// indices, where a line drawn is drawn even while they are lent. Without it
// the line always comes in `indices`, and a drawing whose entry is lent is
// not kept (the entry is forgotten). The line given from the cache (most
// lines of most frames) runs through little code; draw_cached draws the
// others.
inline int render_cached(GvdpState *vdp, int line, uint8_t *indices, bool lend,
                         const uint8_t **out) {
    changes_catch_up();
    CachedLine &c = s_cached[line];
    const bool same_key = c.valid && line_key_holds(c.key, vdp);
    *out = indices;
    if (!same_key || !line_unchanged(c, vdp, line)) [[unlikely]]
        return draw_cached(vdp, line, indices, lend, out, same_key);
    g_gvdp_hd_capture_active = 0;
    if (lend) {
        *out = s_cached_indices[line];
    } else {
        memcpy(indices, s_cached_indices[line], c.width);
    }
    if (c.overflow) vdp->sprite_overflow = 1;
    if (c.collision) vdp->sprite_collision = 1;
    return c.width;
}

// render_cached for a line the cache does not give: drawn, and kept.
[[gnu::noinline]] int draw_cached(GvdpState *vdp, int line, uint8_t *indices, bool lend,
                                  const uint8_t **out, bool same_key) {
    CachedLine &c = s_cached[line];
    // The bits the drawing sets, apart from those already set.
    const uint8_t overflow = vdp->sprite_overflow, collision = vdp->sprite_collision;
    vdp->sprite_overflow = vdp->sprite_collision = 0;
    memset(s_reads, 0, sizeof s_reads);
    s_scroll_reads.count = 0;
    c.generation = g_vram_generation;
    c.span = s_changes.span;
    CachedPlanes &planes = s_cached_planes[line];
    // The pixel-by-pixel path marks every block read before it draws.
    if (!same_key || s_scalar_path) {
        planes.valid = 0;
    } else if (planes.valid &&
               !blocks_unchanged_since(planes.generation, planes.span, planes.reads)) {
        planes.valid = 0;
    } else if (planes.valid && !scroll_reads_hold(vdp, planes.scroll)) {
        planes.shift = 1;  // keep_line_planes shifts them or fetches them again
    } else {
        planes.generation = g_vram_generation;
        planes.span = s_changes.span;
        planes.shift = 0;
    }
    s_marking = 1;
    // Lent, the line is drawn in the entry itself (every store of a drawing
    // lies within its width).
    uint8_t *const drawn = lend ? s_cached_indices[line] : indices;
    const int width = draw_scanline(vdp, line, drawn, s_scalar_path ? nullptr : &planes);
    s_marking = 0;
    memcpy(c.reads, s_reads, sizeof c.reads);
    c.scroll = s_scroll_reads;
    c.overflow = vdp->sprite_overflow;
    c.collision = vdp->sprite_collision;
    if (!c.overflow) vdp->sprite_overflow = overflow;
    if (!c.collision) vdp->sprite_collision = collision;
    line_key(vdp, &c.key);
    sprite_signature(vdp, line, c.sprites);
    c.width = uint16_t(width);
    if (c.lent && !lend) {
        c.valid = 0;  // a held row still reads the lent indices
        return width;
    }
    c.valid = 1;
    if (lend) {
        // Drawn for the row's own sink, which now takes this line or
        // converts the one it held before reading the entry again.
        *out = drawn;
        return width;
    }
    memcpy(s_cached_indices[line], indices, size_t(width));
    return width;
}

bool line_cached(const GvdpState *vdp, int line) {
    return s_line_cache_on && vdp == &g_machine.vdp && uint32_t(line) < uint32_t(kCachedLines) &&
           !g_gvdp_hd_on;
}

}  // namespace

int gvdp_render_scanline(GvdpState *vdp, int line, uint8_t *indices) {
    if (!line_cached(vdp, line)) return gvdp_draw_scanline(vdp, line, indices);
    s_dated = 1;
    const uint8_t *out;
    const int width = render_cached(vdp, line, indices, false, &out);
    s_dated = 0;
    return width;
}

const uint8_t *gvdp_render_scanline_view(GvdpState *vdp, int line, uint8_t *indices, int *width) {
    if (!line_cached(vdp, line)) {
        *width = gvdp_draw_scanline(vdp, line, indices);
        return indices;
    }
    s_dated = 1;
    const uint8_t *out;
    *width = render_cached(vdp, line, indices, true, &out);
    s_dated = 0;
    return out;
}

int gvdp_lent_line(int line, const uint8_t *indices) {
    return uint32_t(line) < uint32_t(kCachedLines) && indices == s_cached_indices[line];
}

void gvdp_hold_line(int line, int held) {
    if (uint32_t(line) < uint32_t(kCachedLines)) s_cached[line].lent = uint8_t(held ? 1 : 0);
}

int gvdp_draw_scanline(GvdpState *vdp, int line, uint8_t *indices) {
    return draw_scanline(vdp, line, indices, nullptr);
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

void native_row_prepare(NativeRow *row) {
    const uint32_t prev = gstage_switch_fine(kGstageVdp);
    gunit_add(kGunitVdpRows);
    if (!row->layered && row->lend) {
        int width = 0;
        row->indices = const_cast<uint8_t *>(
            gvdp_render_scanline_view(&row->machine->vdp, int(row->line), row->indices, &width));
        row->width = uint32_t(width);
    } else if (!row->layered) {
        row->width =
            uint32_t(gvdp_render_scanline(&row->machine->vdp, int(row->line), row->indices));
    } else {
        row->width = uint32_t(gvdp_compose_layered_row(row->layered, row->indices));
    }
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
