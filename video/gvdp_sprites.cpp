// The sprites of a line: the walk of the sprite table (decoded once and kept
// while the bytes it read stay the same), the entries covering a line, their
// cells drawn into the sprite line buffers with the overflow and collision
// status bits, and the signature the line cache keeps of them.
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/bus/gbus.h"
#include "video/gvdp_render.h"
#include "video/gvdp_render_shared.h"
#include "video/hd_capture.h"

namespace gvdp_detail {

// One byte per output x in each of six buffers: colour index, opaque, priority, shadow operator,
// highlight operator and drawn. Colours are left over from earlier lines and count only where the
// opaque flag is 1; the flag buffers must be 0 when a line's drawing starts, which the dirty range
// below keeps cheap. The cell writers store 8, 16 or 32 bytes at once but change visible pixels
// only, so the slack at both ends stays 0.
alignas(16) uint8_t s_sprite_bufs[6][kSpriteBuf];

namespace {

// Filled by gvdp_sprite_line on request, because the fast path never writes s_drawn. The next
// request overwrites it.
alignas(8) uint8_t s_drawn_view[kLineMax + kLinePad];
// Output x range in which the flag buffers (all but the colours) may hold
// anything but 0: clearing that range clears the line. The operator and
// drawn buffers need it only after a line that may have set them.
int s_sprite_dirty_from;
// Equal ends mean an empty range, as at start and after a clear; mark_sprite_flags relies on this
// to tell a first mark from a widening one.
int s_sprite_dirty_to;
bool s_sprite_rare_dirty;

// Must run before a line's first sprite and before its first mark, since it empties the range it
// has just cleared.
void clear_sprite_flags() {
    // Starts are rounded down and steps are whole 16 bytes: a range of 37 to 70 clears 32 to 79.
    // The extra bytes were 0 already, so only the range's own flags change.
    const int from = s_sprite_dirty_from & ~15, to = s_sprite_dirty_to;
    // Buffer 0, the colours, is skipped. Opaque and priority (1 and 2) are cleared each time; the
    // operator and drawn buffers (3 to 5) only when a line may have written them.
    for (int k = 1; k < (s_sprite_rare_dirty ? 6 : 3); k++) {
        uint8_t *b = s_sprite_bufs[k] + kSpriteFront;
        for (int x = from; x < to; x += 16) memset(b + x, 0, 16);
    }
    s_sprite_dirty_from = s_sprite_dirty_to = 0;
    s_sprite_rare_dirty = false;
}

#if defined(GVDP_HAS_AVX2)
// clear_sprite_flags thirty-two bytes a step: the last step may clear up
// to 31 bytes past the range, which lie in the range's flags or the slack
// after the line, both 0 already.
GVDP_AVX2 void clear_sprite_flags_wide() {
    const int from = s_sprite_dirty_from & ~15, to = s_sprite_dirty_to;
    const __m256i zero = _mm256_setzero_si256();
    for (int k = 1; k < (s_sprite_rare_dirty ? 6 : 3); k++) {
        uint8_t *b = s_sprite_bufs[k] + kSpriteFront;
        for (int x = from; x < to; x += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(b + x), zero);
    }
    s_sprite_dirty_from = s_sprite_dirty_to = 0;
    s_sprite_rare_dirty = false;
}
#endif

// Widens the dirty range to the hull of itself and [from, to), clipped to the line. The gap
// between two distant sprites is cleared too, which costs a little time but changes nothing. A
// sprite wholly outside the line leaves the range as it was.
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

#if !defined(__SSE2__)
// One bit per byte (bit i = byte i) of a 0x00 / 0xFF byte mask.
inline uint32_t mask_bits(uint64_t m) {
    // The multiplier has a bit at 56 - 7i for each byte i, so the 1 at bit 8i lands on bit 56 + i
    // and the shift brings it down to bit i. Byte 3, for example, moves from bit 24 by 35 to bit
    // 59, which becomes bit 3.
    return uint32_t(((m & kOnes) * 0x0102040810204080ull) >> 56);
}
#endif

// so a table rewritten between two lines is walked again for the next one.
constexpr int kLinesCovered = 480;  // every line of double-resolution interlace
// The sprite table's link chain decoded into arrays, in walk order, with a copy of the table bytes
// it came from. It stands while register 5, the mode bits and those bytes are the same,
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
    uint64_t entry[80];                 // the entries as a signature keeps them
    uint64_t table_blocks[kReadWords];  // the sprite table blocks the walk read
    uint64_t version;                   // s_walks when built
    // g_vram_generation when the table was last found as `table` holds it,
    // while the line cache dates VRAM (0: never).
    uint64_t checked;
    // The entries covering each output line, one bit each in walk order:
    // built when a second line uses the same walk (a table rewritten for
    // every line is never worth it).
    uint32_t uses;
    // Reset with each new walk; while false, `lines` holds another walk's bits and must not be
    // read.
    bool lines_built;
    uint64_t lines[kLinesCovered][2];
};

// One walk is kept, so switching back and forth between two table addresses or modes rebuilds it
// at each switch. sprite_walk hands out references to it, and a later call may rewrite what they
// refer to.
SpriteWalk s_walk;
// Counted up before it is given to a walk, so the first walk is number 1 and a signature whose
// walk number is 0 does not pass for a current one.
uint64_t s_walks;  // walks built

// Compares the bytes in two parts because the table may run over the end of VRAM. With sat 0xFE00
// and 640 bytes, 512 are compared at the end of VRAM and the other 128 from address 0. Without a
// wrap the second part has length 0.
bool walk_table_same(const uint8_t *vram, uint32_t sat, const SpriteWalk &w) {
    const uint32_t n = w.bytes;
    const uint32_t head = sat + n <= 0x10000 ? n : 0x10000 - sat;
    return memcmp(vram + sat, w.table, head) == 0 && memcmp(vram, w.table + head, n - head) == 0;
}

// Returns the kept walk when it still fits and otherwise decodes the table again into the same
// object. The cheap tests come first: register and mode, then the VRAM generation, then the byte
// compare.
SpriteWalk &sprite_walk(const GvdpState *vdp, uint32_t sat, uint8_t mode) {
    SpriteWalk &w = s_walk;
    if (w.valid && w.table_reg == vdp->regs[5] && w.mode == mode) {
        // While the line cache dates g_machine's VRAM, a walk checked at
        // this generation needs no second look.
        if (s_dated && w.checked == g_vram_generation) return w;
        // The bytes are the same although the generation moved or was not checked, so the walk and
        // its number stay. Signatures taken from it therefore remain current, and the new
        // generation spares the next call this compare.
        if (walk_table_same(vdp->vram, sat, w)) {
            w.checked = s_dated ? g_vram_generation : 0;
            return w;
        }
    }
    const int max_entries = (mode & 1) ? 80 : 64;
    const bool interlace = mode & 2;
    uint32_t index = 0, last = 0;
    w.count = 0;
    // The bound on steps is what ends a chain of links that loops. Entries met again in such a
    // loop are stored again and count as further sprites, as they do in the scalar walk.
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
    // line_cover reads the arrays sixteen at a time and can run past the last entry; a height of 0
    // covers no line, so leftovers of a longer walk cannot show up there.
    for (int k = w.count; k < 80; k++) w.top[k] = w.height[k] = 0;
    // The copy runs from the table start to the highest entry visited, not just over the visited
    // ones. A chain 0, 5, 2 keeps 6 entries, 48 bytes, so a change to the unvisited entry 3 also
    // causes a new walk.
    w.bytes = uint16_t(8 * (last + 1));
    const uint32_t head = sat + w.bytes <= 0x10000 ? w.bytes : 0x10000 - sat;
    memcpy(w.table, vdp->vram + sat, head);
    memcpy(w.table + head, vdp->vram, w.bytes - head);
    w.table_reg = vdp->regs[5];
    w.mode = mode;
    w.valid = true;
    w.uses = 0;
    w.lines_built = false;
    // Packs the decoded fields into one word without overlap: top in bits 0-15, height 16-23, name
    // 24-39, x field from 40, width in cells from 52 and height in cells from 56. Signatures can
    // then compare a whole entry at once.
    for (int k = 0; k < w.count; k++)
        w.entry[k] = uint64_t(uint16_t(w.top[k])) | uint64_t(w.height[k]) << 16 |
                     uint64_t(w.name[k]) << 24 | uint64_t(uint16_t(w.xfield[k])) << 40 |
                     uint64_t(w.wcells[k]) << 52 | uint64_t(w.hcells[k]) << 56;
    memset(w.table_blocks, 0, sizeof w.table_blocks);
    // Starts at the beginning of the block that holds the table's first byte, so that a table
    // starting inside a block still reaches its last one. The mask wraps a table that runs past
    // the end of VRAM to the first blocks.
    for (uint32_t a = sat & ~((1u << kVramBlockShift) - 1); a < sat + w.bytes;
         a += 1u << kVramBlockShift) {
        const uint32_t b = (a & 0xFFFF) >> kVramBlockShift;
        w.table_blocks[b >> 6] |= 1ull << (b & 63);
    }
    // A new number even when the new table decodes to the same entries; sprite_signature_holds
    // then has to compare them once.
    w.version = ++s_walks;
    w.checked = s_dated ? g_vram_generation : 0;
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
        // The pack turns sixteen word masks into byte masks and the movemask into sixteen bits, in
        // entry order. The step at k = 64 goes to the low bits of cover[1].
        cover[k >> 6] |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(in[0], in[1]))))
                         << (k & 63);
    }
#else
    // The unsigned compare does both tests at once: a line above the top gives a huge difference,
    // which is not below the height.
    for (int k = 0; k < w.count; k++)
        cover[k >> 6] |= uint64_t(uint32_t(line - w.top[k]) < uint32_t(w.height[k])) << (k & 63);
#endif
}

// line_cover through the walk's table of lines once a second line uses it.
void line_entries(SpriteWalk &w, int line, uint64_t cover[2]) {
    // The cast sends negative lines here as well as those from 480 up, as neither has a row in the
    // table.
    if (uint32_t(line) >= uint32_t(kLinesCovered)) return line_cover(w, line, cover);
    if (!w.lines_built) {
        // Counts calls, not distinct lines: taking a signature and then drawing the same line also
        // makes two uses and builds the table.
        if (w.uses++ == 0) return line_cover(w, line, cover);
        memset(w.lines, 0, sizeof w.lines);
        for (int k = 0; k < w.count; k++) {
            const int from = w.top[k] < 0 ? 0 : w.top[k];
            const int to =
                w.top[k] + w.height[k] < kLinesCovered ? w.top[k] + w.height[k] : kLinesCovered;
            for (int l = from; l < to; l++) w.lines[l][k >> 6] |= 1ull << (k & 63);
        }
        w.lines_built = true;
    }
    cover[0] = w.lines[line][0];
    cover[1] = w.lines[line][1];
}

// What a line's sprites are drawn from in the sprite table: the entries
// covering it, in walk order, decoded. With the registers, the patterns
// and the line the same, the same list draws the same sprite pixels and
// status bits, wherever the table's other entries moved.
}  // namespace

namespace {

// The walk for the current registers. The address wraps at 64 KiB: register 5 at 0x78 gives
// 0xF000, and 0x80 gives 0. Table address and mode bits must be formed as in sprite_slice_fast, or
// the two would keep replacing each other's walk.
SpriteWalk &line_walk(const GvdpState *vdp) {
    const bool h40 = vdp->regs[12] & 1;
    const bool interlace = (vdp->regs[12] & 6) == 6;
    const uint32_t sat = (uint32_t(vdp->regs[5]) * 512u) & 0xFFFF;
    return sprite_walk(vdp, sat, uint8_t((h40 ? 1 : 0) | (interlace ? 2 : 0)));
}

// Fills every part of the signature except entries past its count, which keep old values;
// comparisons must therefore stop at the count.
void walk_signature(SpriteWalk &w, int line, SpriteSignature &sig) {
    memcpy(sig.table, w.table_blocks, sizeof sig.table);
    sig.walk = w.version;
    uint64_t cover[2];
    line_entries(w, line, cover);
    sig.count = 0;
    for (int half = 0; half < 2; half++) {
        // Taking the lowest set bit first gives walk order. The order belongs to the signature,
        // since it decides which sprite wins a pixel and which ones the limits cut off.
        for (uint64_t m = cover[half]; m; m &= m - 1) {
            if (sig.count == kSignatureEntries) {
                // A count of 25 marks a signature that did not fit. It equals no other, not even
                // one with the same first 24 entries, because the entries left out could differ.
                sig.count = kSignatureEntries + 1;
                return;
            }
            sig.entry[sig.count++] = w.entry[half * 64 + std::countr_zero(m)];
        }
    }
}

}  // namespace

// `sig` must have been used for this same line before: the test below looks only at the walk
// number, so a signature of another line from the same walk would be left in place.
void sprite_signature(const GvdpState *vdp, int line, SpriteSignature &sig) {
    SpriteWalk &w = line_walk(vdp);
    // A signature of this line taken from the same walk is this one.
    if (w.version != sig.walk) walk_signature(w, line, sig);
}

// The bound on the count is checked before the compare, so an overfull signature neither matches
// nor makes memcmp read past the 24 entries.
bool same_signature(const SpriteSignature &a, const SpriteSignature &b) {
    return a.count == b.count && a.count <= kSignatureEntries &&
           memcmp(a.entry, b.entry, sizeof a.entry[0] * a.count) == 0;
}

bool sprite_signature_holds(const GvdpState *vdp, int line, SpriteSignature &sig) {
    SpriteWalk &w = line_walk(vdp);
    // The same walk gives the same entries for every line.
    if (w.version == sig.walk) return true;
    // An overfull signature can hold only through the walk number tested above, because its list
    // is incomplete.
    if (sig.count > kSignatureEntries) return false;
    uint64_t cover[2];
    line_entries(w, line, cover);
    uint32_t n = 0;
    for (int half = 0; half < 2; half++) {
        for (uint64_t m = cover[half]; m; m &= m - 1) {
            // The count is tested first, so no entry past the signature's own is read when the
            // line has gained a sprite. A line that has lost one leaves the loop with n too small
            // and fails below.
            if (n == sig.count || w.entry[half * 64 + std::countr_zero(m)] != sig.entry[n])
                return false;
            n++;
        }
    }
    if (n != sig.count) return false;
    // The entries match although the table was walked anew. Taking over its number makes the next
    // test a single compare, and the blocks must follow because the walk may have read other parts
    // of VRAM.
    memcpy(sig.table, w.table_blocks, sizeof sig.table);
    sig.walk = w.version;
    return true;
}

// The walk itself is kept. Clearing the generation makes the next use compare the table bytes, and
// only a difference there causes a new walk.
void sprite_walk_forget() { s_walk.checked = 0; }

namespace {

#if !defined(__SSE2__)
// Draws one 8-pixel sprite cell at output x `cx` (-7 .. width - 1) with the
// rules of the pixel loop in sprite_slice_scalar, on 8-byte masks.
template <bool kCapture>
void sprite_cell(GvdpState *vdp, int cx, int width, uint32_t bits, bool hflip, bool operators,
                 bool operators_on_line, uint32_t pal, uint32_t prio) {
    // Byte 0 is the leftmost pixel, so the shifts below cut the cell at the output edges. A cx of
    // -3 clears the three low bytes; a cx of 317 with width 320 clears the five high ones and
    // leaves pixels 317 to 319.
    const uint64_t t = expand_row(bits, hflip);
    uint64_t visible = ~0ull;
    if (cx < 0) visible <<= 8 * -cx;
    if (cx + 8 > width) visible &= ~0ull >> (8 * (cx + 8 - width));
    const uint64_t opaque = nonzero_mask(t) & visible;
    if (!opaque) return;
    uint64_t drawn = load8(s_spr_op + cx);
    if (operators_on_line) drawn |= load8(s_spr_shadow_op + cx) | load8(s_spr_hilite_op + cx);
    // A pixel belongs to the first sprite in walk order that covers it with a non-zero colour.
    // Later ones lose it and set the collision bit, and an earlier operator pixel counts as taken
    // just like a plain one.
    const uint64_t taken = bytemask(drawn & kOnes);
    if (opaque & taken) vdp->sprite_collision = 1;
    const uint64_t fresh = opaque & ~taken;
    if (!fresh) return;
    uint64_t shadow = 0, hilite = 0;
    if (operators) {
        // The exclusive or gives 0 exactly where the colour is 14 (highlight) or 15 (shadow).
        // Those pixels set an operator flag and leave colour and opaque flag alone, so they change
        // what lies below them instead of covering it.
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
    // Written for operator pixels as well as plain ones. Old bytes outside `fresh` are kept, as
    // they belong to other sprites.
    store8(s_spr_hi + cx, (load8(s_spr_hi + cx) & ~fresh) | (prio ? fresh & kOnes : 0));
    if (kCapture) {
        for (uint32_t ops = mask_bits(shadow | hilite); ops; ops &= ops - 1) {
            const int i = std::countr_zero(ops);
            gvdp_hd_operator(cx + i, int((mask_bits(hilite) >> i) & 1), int(prio));
        }
        // The capture gets the plain pixels of a cell as one span whose bit 0 is the first visible
        // pixel, so the mask is shifted by the pixels cut off at the left.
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
// What a capture keeps of up to four neighbouring cells drawn at output x cx:
// the operator pixels and the plain ones, by the byte masks of the cells.
inline void capture_cells(int cx, int n, int width, const uint32_t *raw, bool hflip, uint32_t pal,
                          uint32_t prio, uint32_t op_bits, uint32_t plain_bits,
                          uint32_t hilite_bits) {
    // The masks hold one bit per pixel over all the cells, eight per cell from the left. The rows
    // arrive in VRAM byte order, so the swap puts the leftmost pixel in the high nibble, as the
    // pixel-by-pixel path passes them.
    for (int j = 0; j < n; j++) {
        const int x = cx + 8 * j;
        for (uint32_t m = (op_bits >> (8 * j)) & 0xFF; m; m &= m - 1) {
            const int i = std::countr_zero(m);
            gvdp_hd_operator(x + i, int((hilite_bits >> (8 * j + i)) & 1), int(prio));
        }
        const uint32_t mask = (plain_bits >> (8 * j)) & 0xFF;
        if (mask) {
            const int vis_first = x < 0 ? -x : 0;
            const int vis_last = x + 7 < width ? 7 : width - 1 - x;
            gvdp_hd_emit(2, x + vis_first, vis_last - vis_first + 1, __builtin_bswap32(raw[j]),
                         vis_first, hflip, int(pal * 16), int(prio), mask >> vis_first);
        }
    }
}

// sprite_cell for one or two neighbouring cells of a sprite at output x cx
// and cx + 8 (both visible, cx >= -7), sixteen bytes at a time. `raw` are
// the pattern rows as stored.
template <bool kCapture>
void sprite_cells(GvdpState *vdp, int cx, int n, int width, const uint32_t raw[2], bool hflip,
                  bool operators, uint32_t pal, uint32_t prio) {
    // Each stored byte holds two pixels, the left one in the high nibble. Interleaving high and
    // low nibbles gives one colour per byte in display order: bytes 0x12 0x34 become 1, 2, 3, 4.
    const __m128i low4 = _mm_set1_epi8(0x0F), zero = _mm_setzero_si128(), ones = _mm_set1_epi8(1);
    const __m128i rows =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(raw[0])), _mm_cvtsi32_si128(int(raw[1])));
    __m128i t =
        _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(rows, 4), low4), _mm_and_si128(rows, low4));
    // Reverses the words in each half and then the bytes in each word, so each cell is mirrored on
    // its own. The order of the cells is the caller's work: it has already picked the columns from
    // the other end.
    if (hflip) t = bswap16x8(_mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0x1B), 0x1B));
    // With one cell the upper half is invisible, so the zero row loaded for it cannot draw. The
    // right edge trims the last cell only, which is enough because the caller passes no cell that
    // lies wholly outside.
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
    // The operator buffers are all 0 until a sprite of this line sets one, so the two loads can be
    // skipped while the flag is false.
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
        // Set at the moment of writing: the line's later cells need it to see these pixels as
        // taken, and the next clear needs it to reach the operator buffers.
        s_sprite_rare_dirty = true;
    }
    const __m128i hi = ld(s_spr_hi);
    st(s_spr_hi,
       _mm_or_si128(_mm_and_si128(fresh, _mm_set1_epi8(char(prio))), _mm_andnot_si128(fresh, hi)));
    if (kCapture)
        capture_cells(cx, n, width, raw, hflip, pal, prio, uint32_t(op_bits),
                      uint32_t(_mm_movemask_epi8(plain)), uint32_t(_mm_movemask_epi8(hilite)));
}
#endif

#if defined(GVDP_HAS_AVX2)
// 0xFF in the first m bytes (0 <= m <= 32), 0 after.
alignas(64) constexpr uint8_t kLeadingOnes[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Slides a window over 32 bytes of 0xFF followed by 32 of 0. For m = 5 the load starts at offset
// 27, so five bytes are 0xFF and 27 are 0.
GVDP_AVX2 inline __m256i leading_ones(int m) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kLeadingOnes + 32 - m));
}

// sprite_cells for up to four neighbouring cells of a sprite at output x
// cx, cx + 8, ... (cx >= -7, the first and last visible), thirty-two
// bytes at a time.
template <bool kCapture>
GVDP_AVX2 void sprite_cells_avx2(GvdpState *vdp, int cx, int n, int width, __m128i rows, bool hflip,
                                 bool operators, uint32_t pal, uint32_t prio) {
    const __m128i low4x = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(rows, 4), low4x),
                  lo = _mm_and_si128(rows, low4x);
    __m256i t = _mm256_set_m128i(_mm_unpackhi_epi8(hi, lo), _mm_unpacklo_epi8(hi, lo));
    if (hflip)
        t = _mm256_shuffle_epi8(
            t, _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3,
                                2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8));
    // Visible bytes run from -cx (or 0) up to `right`. With cx = -3, four cells and width 320
    // those are bytes 3 to 31. Lanes past the last cell start at 8 * n or later and stay
    // invisible, whatever row they hold.
    const int right = width - cx < 8 * n ? width - cx : 8 * n;
    const __m256i visible =
        _mm256_andnot_si256(leading_ones(cx < 0 ? -cx : 0), leading_ones(right));
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(1);
    const __m256i opaque = _mm256_andnot_si256(_mm256_cmpeq_epi8(t, zero), visible);
    if (_mm256_testz_si256(opaque, opaque)) return;
    uint8_t *const idx_at = s_spr_idx + cx, *const op_at = s_spr_op + cx,
                   *const hi_at = s_spr_hi + cx;
    const __m256i op = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(op_at));
    __m256i drawn = op;
    if (s_sprite_rare_dirty)
        drawn = _mm256_or_si256(
            drawn,
            _mm256_or_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s_spr_shadow_op + cx)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s_spr_hilite_op + cx))));
    const __m256i taken = _mm256_cmpeq_epi8(_mm256_and_si256(drawn, ones), ones);
    if (!_mm256_testz_si256(opaque, taken)) vdp->sprite_collision = 1;
    const __m256i fresh = _mm256_andnot_si256(taken, opaque);
    if (_mm256_testz_si256(fresh, fresh)) return;
    __m256i shadow = zero, hilite = zero;
    if (operators) {
        hilite = _mm256_and_si256(fresh, _mm256_cmpeq_epi8(t, _mm256_set1_epi8(14)));
        shadow = _mm256_and_si256(fresh, _mm256_cmpeq_epi8(t, _mm256_set1_epi8(15)));
    }
    const __m256i ops = _mm256_or_si256(shadow, hilite);
    const __m256i plain = _mm256_andnot_si256(ops, fresh);
    const __m256i colour = _mm256_or_si256(t, _mm256_set1_epi8(char(pal * 16)));
    const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(idx_at));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(idx_at),
                        _mm256_blendv_epi8(idx, colour, plain));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(op_at),
                        _mm256_or_si256(op, _mm256_and_si256(plain, ones)));
    const uint32_t op_bits = uint32_t(_mm256_movemask_epi8(ops));
    if (op_bits) {
        uint8_t *const sh_at = s_spr_shadow_op + cx, *const hl_at = s_spr_hilite_op + cx;
        _mm256_storeu_si256(
            reinterpret_cast<__m256i *>(sh_at),
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(sh_at)),
                            _mm256_and_si256(shadow, ones)));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i *>(hl_at),
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(hl_at)),
                            _mm256_and_si256(hilite, ones)));
        s_sprite_rare_dirty = true;
    }
    const __m256i hi_now = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hi_at));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(hi_at),
                        _mm256_blendv_epi8(hi_now, _mm256_set1_epi8(char(prio)), fresh));
    if (kCapture) {
        alignas(16) uint32_t raw[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(raw), rows);
        capture_cells(cx, n, width, raw, hflip, pal, prio, op_bits,
                      uint32_t(_mm256_movemask_epi8(plain)),
                      uint32_t(_mm256_movemask_epi8(hilite)));
    }
}
#endif

// Draws the sprites of one line from the kept walk, with the same limits, masking and
// first-sprite-wins rule as the pixel loop in sprite_render_slice. A change to a rule in either
// must be made in both, or their lines and status bits part ways.
template <bool kCapture>
void sprite_slice_fast(GvdpState *vdp, int line, int width, int x0) {
    const bool h40 = vdp->regs[12] & 1;
    const bool interlace = (vdp->regs[12] & 6) == 6;
    const bool shadow_hl = vdp->regs[12] & 8;
    const uint32_t sat = (uint32_t(vdp->regs[5]) * 512u) & 0xFFFF;
    SpriteWalk &w = sprite_walk(vdp, sat, uint8_t((h40 ? 1 : 0) | (interlace ? 2 : 0)));
    const int max_per_line = h40 ? 20 : 16;
    const int cell_shift = interlace ? 4 : 3;  // 16- or 8-line cells
    const uint32_t pattern_shift = interlace ? 6 : 5;
    const bool limited = s_unlimited_sprites == 0;

    uint64_t cover[2];
    line_entries(w, line, cover);

    // The pixel budget is the width handed in, so a widescreen line allows more sprite pixels than
    // a 320-pixel one.
    int budget = width;
    int on_line = 0;
    for (int half = 0; half < 2; half++) {
        for (uint64_t m = cover[half]; m; m &= m - 1) {
            const int k = half * 64 + std::countr_zero(m);
            on_line++;
            // Tested before the sprite is drawn: in H40 the twenty-first sprite on the line sets
            // the overflow bit and is dropped together with those after it.
            if (limited && on_line > max_per_line) {
                vdp->sprite_overflow = 1;
                return;
            }
            // An x field of 0 ends the line without an overflow bit, but only from the second
            // covering sprite on; the first one with 0 passes and still uses up its share of the
            // budget.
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
            // Marked before drawing and cut at the width. The visible pixels are the only ones the
            // cell writers change, so this covers all flags the sprite can set.
            mark_sprite_flags(sx0, sx0 + wc * 8 < width ? sx0 + wc * 8 : width);
#if defined(__SSE2__)
            // The visible cells, two at a time.
            int c = 0, c_end = wc;
            while (c < c_end && sx0 + 8 * c + 8 <= 0) c++;
            while (c_end > c && sx0 + 8 * (c_end - 1) >= width) c_end--;
#if defined(GVDP_HAS_AVX2)
            if (s_wide_vectors && c < c_end) {
                // The visible cells (at most four) at once, their pattern
                // rows loaded straight into one register (lanes past the
                // last cell repeat the first one's row and are not drawn).
                const int n = c_end - c;
                // Patterns run down each column first, so a cell is column * height + row.
                // Flipped, a sprite 3 cells wide and 2 high takes column 2 for its leftmost cell;
                // for cell row 1 that is pattern name + 5.
                const uint32_t col = uint32_t(hflip ? wc - 1 - c : c);
                const uint32_t pat0 = (name & 0x7FF) + col * uint32_t(hc) + cell_row;
                // The flipped step is a negative number in unsigned form. The sum wraps, and the
                // mask to 11 bits still yields the right pattern.
                const uint32_t step = hflip ? 0u - uint32_t(hc) : uint32_t(hc);
                uint32_t at[4];
                // In interlace a pattern number times 64 can pass 64 KiB, hence the mask to 16
                // bits. It also leaves a multiple of 4, so the 4-byte load below stays inside
                // VRAM.
                for (int j = 0; j < 4; j++)
                    at[j] = ((((pat0 + uint32_t(j < n ? j : 0) * step) & 0x7FF) << pattern_shift) +
                             row_offset) &
                            0xFFFC;
                // Only cells that are drawn are marked; the repeated rows of the unused lanes add
                // no dependency.
                if (s_marking)
                    for (int j = 0; j < n; j++) mark_read(at[j]);
                uint32_t v[4];
                for (int j = 0; j < 4; j++) memcpy(&v[j], vdp->vram + at[j], 4);
                sprite_cells_avx2<kCapture>(
                    vdp, sx0 + 8 * c, n, width,
                    _mm_setr_epi32(int(v[0]), int(v[1]), int(v[2]), int(v[3])), hflip, operators,
                    pal, prio);
                c = c_end;
            }
#endif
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
            // The sprite's full width is charged, including cells outside the output. Ten sprites
            // of 32 pixels bring a budget of 320 to 0: the tenth is still drawn whole, then the
            // overflow bit is set and the line ends.
            budget -= wc * 8;
            if (limited && budget <= 0) {
                vdp->sprite_overflow = 1;
                return;
            }
        }
    }
}
}  // namespace

}  // namespace gvdp_detail

using namespace gvdp_detail;

extern "C" {

uint32_t gvdp_unlimited_sprites(void) { return s_unlimited_sprites; }
// Any value but 0 lifts both the sprite and the pixel limit. The line cache's copy of the switches
// has to follow, because the same table now draws other lines.
void gvdp_set_unlimited_sprites(uint32_t value) {
    s_unlimited_sprites = value;
    switches_changed();
}

// Hands out the live buffers, which the next evaluated line overwrites. Colours are valid only
// where the opaque flag is set. Any number outside 0 to 4 gives the drawn view.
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

// Runs the normal sprite drawing for its status bits, so the sprite line buffers of the last line
// are overwritten. With the display off it returns at once and leaves buffers and bits alone.
void gvdp_eval_sprites_line(GvdpState *vdp, int line) {
    const LineGeometry g = line_geometry(vdp);
    if (!g.display) return;
    const int saved = g_gvdp_hd_capture_active;
    // The cells of a line that is not shown must not reach the HD capture; the earlier setting is
    // put back afterwards.
    g_gvdp_hd_capture_active = 0;
    sprite_render_slice(vdp, line, g.out_width, g.x0);
    g_gvdp_hd_capture_active = saved;
}

void gvdp_sprite_eval_line(uint32_t output_line) {
    gvdp_eval_sprites_line(&g_machine.vdp, int(output_line));
}

void sprite_render_slice(GvdpState *vdp, int line, int width, int x0) {
    // The buffers hold 512 pixels, and the trimming of cells at the right edge relies on the width
    // staying within them.
    if (width > kLineMax) width = kLineMax;
    if (width < 0) width = 0;
        // Opaque, operator, drawn and priority flags all start at 0 (priority too,
        // so that the compositors may read it anywhere); the colours need no
        // clearing, only pixels with a flag are read.
#if defined(GVDP_HAS_AVX2)
    if (s_wide_vectors) clear_sprite_flags_wide();
    else
#endif
        clear_sprite_flags();
    if (!s_scalar_path) {
        // Capture is chosen once per line as a template argument, so the cell loops carry no test
        // for it.
        if (g_gvdp_hd_capture_active) sprite_slice_fast<true>(vdp, line, width, x0);
        else sprite_slice_fast<false>(vdp, line, width, x0);
        return;
    }
    memset(s_drawn, 0, size_t(width));
    // The pixel loop may write any flag buffer anywhere in the line, so the whole width and all
    // the flag buffers are declared dirty up front for the next clear.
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
    // Reads the table straight from VRAM, without the kept walk. The limits, the masking test and
    // the order of the checks mirror sprite_slice_fast.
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
                // First and last pixel of the cell inside the output. With cx = -3 they are 3 and
                // 7, so the span starts at x 0 with 5 pixels and cell pixel 5 is bit 2 of the
                // mask.
                int vis_first = -1, vis_last = -1;
                uint32_t mask = 0;
                for (int i = 0; i < 8; i++) {
                    const int sx = cx + i;
                    if (sx < 0 || sx >= width) continue;
                    if (vis_first < 0) vis_first = i;
                    vis_last = i;
                    // Pixel 0 sits in the top nibble, so it is shifted down by 28; a flipped cell
                    // reads the nibbles from the other end.
                    const int q = hflip ? 7 - i : i;
                    const uint32_t colour = (bits >> (28 - 4 * q)) & 15;
                    if (colour == 0) continue;
                    // Transparent pixels have already been skipped, so only two non-zero pixels on
                    // one spot count as a collision. The earlier sprite keeps the pixel, whatever
                    // the priorities are.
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
                    // Set for operator pixels too, so they block later sprites and collide with
                    // them although nothing opaque is drawn there.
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
        // A link of 0 ends the chain, since entry 0 is where the walk began. The test stands
        // outside the line check because entries that miss the line still lead on to the next one.
        if (link == 0) break;
        index = link;
    }
}

}  // extern "C"
