#include "video/hd_capture.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "video/gvdp_render.h"

namespace {

// Spans of the current row for one layer. Words of a record: start x; pattern id; count in bits
// 0-7, first pixel in bits 8-15 and flip in bit 16; palette in bits 0-7, priority in bit 8 and
// mask in bits 16-23.
struct SpanBuf {
    uint32_t rec[kHdLineSpanMax][4];
    uint32_t count;
};

uint32_t *s_build;         // frame under construction or null
const GvdpState *s_owner;  // VDP block that began it
int s_line;
uint64_t s_serial_counter;
SpanBuf s_a, s_b, s_s;
HdCache s_pattern_cache;
HdCache s_palette_cache;

// Zero means free and a positive value counts readers. A value with the top bit set cannot be
// acquired.
inline std::atomic_ref<uint32_t> state_word(uint32_t *frame) {
    return std::atomic_ref<uint32_t>(frame[kHdState]);
}

inline uint32_t *frame_at(int i) {
    return s_frames ? s_frames + size_t(i) * kHdFrameWords : nullptr;
}

// Folds high bits down before and after the multiply, because callers mask the result and keep
// just the low bits as a slot number.
inline uint64_t fmix(uint64_t key) {
    uint64_t k = (key ^ (key >> 33)) * 0xFF51AFD7ED558CCDull;
    return k ^ (k >> 33);
}

void abandon() {
    s_published = -1;
    if (s_build) s_build[kHdValid] = 0;
    g_gvdp_hd_capture_active = 0;
}

void release_build() {
    if (!s_build) return;
    s_build[kHdValid] = 0;
    state_word(s_build).store(0, std::memory_order_release);
    s_build = nullptr;
}

void publish() {
    const int index = int((s_build - s_frames) / kHdFrameWords);
    // The state is freed before the index is stored, so a reader that sees the new index can also
    // see the finished frame contents and raise the count from zero.
    state_word(s_build).store(0, std::memory_order_release);
    std::atomic_ref<int>(s_published).store(index, std::memory_order_release);
    s_build = nullptr;
}

void maybe_publish() {
    if (!s_build || !s_build[kHdValid]) return;
    const uint32_t expected = s_build[kHdExpectedLines];
    if (expected == s_build[kHdStoredLines] && expected == s_build[kHdPaletteLines]) publish();
}

inline uint32_t *line_record(uint32_t *frame, int line) {
    return frame + kHdLineRecords + uint32_t(line) * kHdLineRecordWords;
}

}  // namespace

extern "C" {

int g_gvdp_hd_capture_active;
bool g_gvdp_hd_on;
uint32_t *s_frames;
int s_published = -1;

// The sizes are set last, after the allocations succeed. A failed or freed cache therefore has
// zero slots, which cache_intern and cache_rehash test for. Slots must be a power of two because
// probing uses slots - 1 as a mask.
bool hd_cache_init(HdCache *cache, uint32_t entries, uint32_t slots, uint32_t data_words) {
    memset(cache, 0, sizeof *cache);
    cache->keys = static_cast<uint64_t *>(calloc(entries, sizeof(uint64_t)));
    cache->serials = static_cast<uint64_t *>(calloc(entries, sizeof(uint64_t)));
    cache->in_use = static_cast<uint8_t *>(calloc(entries, 1));
    cache->data = static_cast<uint32_t *>(calloc(size_t(entries) * data_words, sizeof(uint32_t)));
    cache->table = static_cast<uint32_t *>(calloc(slots, sizeof(uint32_t)));
    if (!cache->keys || !cache->serials || !cache->in_use || !cache->data || !cache->table) {
        hd_cache_free(cache);
        return false;
    }
    cache->entries = entries;
    cache->slots = slots;
    cache->data_words = data_words;
    return true;
}

void hd_cache_free(HdCache *cache) {
    free(cache->keys);
    free(cache->serials);
    free(cache->in_use);
    free(cache->data);
    free(cache->table);
    memset(cache, 0, sizeof *cache);
}

// A collision costs extra probing but cannot merge two palettes, since cache_intern also compares
// the full 256 words.
uint64_t hd_palette_hash(const uint32_t *words) {
    uint64_t h = 0x14650FB0739D0383ull;
    for (int i = 0; i < 256; i++) h = (h ^ words[i]) * 0x100000001B3ull;
    return h;
}

// Returns the id for this data, or -1 if no slot or entry can be had. Table values are id + 1,
// with 0 for an empty slot and 0xFFFFFFFF for a deleted one. is_new means first use under the
// current serial, not first use ever: a cached pattern is reported again in the next frame, so
// that frame's own table gets filled too.
int cache_intern(HdCache *cache, uint64_t key, const uint32_t *data, int *is_new) {
    if (cache->slots == 0) return -1;
    const uint32_t mask = cache->slots - 1;
    const size_t dw = cache->data_words;
    uint32_t slot = uint32_t(fmix(key)) & mask;
    int64_t insert = -1;
    for (uint32_t probe = 0; probe < cache->slots; probe++, slot = (slot + 1) & mask) {
        const uint32_t v = cache->table[slot];
        if (v == 0) {
            if (insert < 0) insert = slot;
            break;
        }
        // A deleted slot can be reused, but the search must go on past it because the key may sit
        // further along the chain.
        if (v == 0xFFFFFFFFu) {
            if (insert < 0) insert = slot;
            continue;
        }
        const uint32_t id = v - 1;
        if (cache->keys[id] == key &&
            (dw == 1 ? cache->data[id] == data[0]
                     : memcmp(cache->data + id * dw, data, dw * 4) == 0)) {
            *is_new = cache->serials[id] != cache->current_serial;
            cache->serials[id] = cache->current_serial;
            return int(id);
        }
    }
    if (insert < 0) return -1;

    // Clock victim: any entry not used by the frame under construction.
    int64_t victim = -1;
    for (uint32_t n = 0; n < cache->entries; n++) {
        const uint32_t id = (cache->hand + n) % cache->entries;
        // Entries used by the current frame are pinned, since its spans and lines already refer to
        // their ids. With 4 entries and the hand at 2, the order tried is 2, 3, 0, 1.
        if (cache->in_use[id] && cache->serials[id] == cache->current_serial) continue;
        victim = id;
        cache->hand = (id + 1) % cache->entries;
        break;
    }
    if (victim < 0) return -1;
    const uint32_t id = uint32_t(victim);

    if (cache->in_use[id]) {
        uint32_t s = uint32_t(fmix(cache->keys[id])) & mask;
        for (uint32_t probe = 0; probe < cache->slots; probe++, s = (s + 1) & mask) {
            if (cache->table[s] == 0) break;
            if (cache->table[s] == id + 1) {
                // Writing 0 here would end the probe chain early and hide keys stored beyond this
                // slot.
                cache->table[s] = 0xFFFFFFFFu;
                cache->deleted++;
                break;
            }
        }
    }
    if (cache->table[insert] == 0xFFFFFFFFu) cache->deleted--;
    cache->table[insert] = id + 1;
    cache->keys[id] = key;
    cache->serials[id] = cache->current_serial;
    cache->in_use[id] = 1;
    memcpy(cache->data + id * dw, data, dw * 4);
    *is_new = 1;
    return int(id);
}

// Deleted slots lengthen probes, so the table is rebuilt once they reach a quarter of it, 512 of
// 2048 for palettes. Ids and data stay put. The insertion loop needs more slots than used entries
// to end.
void cache_rehash(HdCache *cache) {
    if (cache->slots == 0 || cache->deleted < cache->slots / 4) return;
    const uint32_t mask = cache->slots - 1;
    memset(cache->table, 0, size_t(cache->slots) * 4);
    for (uint32_t id = 0; id < cache->entries; id++) {
        if (!cache->in_use[id]) continue;
        uint32_t s = uint32_t(fmix(cache->keys[id])) & mask;
        while (cache->table[s] != 0) s = (s + 1) & mask;
        cache->table[s] = id + 1;
    }
    cache->deleted = 0;
}

int compare_span(const void *a, const void *b) {
    const uint32_t xa = static_cast<const uint32_t *>(a)[0],
                   xb = static_cast<const uint32_t *>(b)[0];
    return xa < xb ? -1 : xa > xb ? 1 : 0;
}

// A repeat call keeps the existing buffers and just turns capture on again.
bool gvdp_hd_alloc(void) {
    if (s_frames) {
        g_gvdp_hd_on = true;
        return true;
    }
    uint32_t *frames = static_cast<uint32_t *>(calloc(3, kHdFrameBytes));
    if (!frames) return false;
    if (!hd_cache_init(&s_pattern_cache, kHdPatternIds, 131072, 1) ||
        !hd_cache_init(&s_palette_cache, kHdPaletteIds, 2048, 256)) {
        hd_cache_free(&s_pattern_cache);
        hd_cache_free(&s_palette_cache);
        free(frames);
        return false;
    }
    s_frames = frames;
    s_published = -1;
    s_build = nullptr;
    s_owner = nullptr;
    g_gvdp_hd_on = true;
    return true;
}

// Handles from gvdp_hd_acquire must not be used after this, as they point into the freed block.
void gvdp_hd_free(void) {
    g_gvdp_hd_on = false;
    g_gvdp_hd_capture_active = 0;
    s_build = nullptr;
    s_owner = nullptr;
    s_published = -1;
    free(s_frames);
    s_frames = nullptr;
    hd_cache_free(&s_pattern_cache);
    hd_cache_free(&s_palette_cache);
}

bool gvdp_hd_enabled(void) { return g_gvdp_hd_on; }
void gvdp_hd_set_enabled(bool on) { g_gvdp_hd_on = on && s_frames; }

void gvdp_hd_begin_row(const GvdpState *vdp, int line, int out_width, int left_bar,
                       int rendered_width, int backdrop, int bar_fill, int display_enabled,
                       int shadow_highlight) {
    if (!g_gvdp_hd_on || !s_frames) return;
    if (line == 0) {
        g_gvdp_hd_capture_active = 0;
        release_build();
        s_owner = vdp;
        cache_rehash(&s_pattern_cache);
        cache_rehash(&s_palette_cache);
        const int published = std::atomic_ref<int>(s_published).load(std::memory_order_acquire);
        for (int i = 0; i < 3; i++) {
            // The published frame is skipped even with no readers, since one may be about to take
            // it. A frame still held by readers has a nonzero state, so the exchange below fails
            // for it.
            if (i == published) continue;
            uint32_t expected = 0;
            if (state_word(frame_at(i))
                    .compare_exchange_strong(expected, kHdStateBuilding,
                                             std::memory_order_acq_rel)) {
                s_build = frame_at(i);
                break;
            }
        }
        // With no free buffer the whole frame is skipped, because later lines find s_build null.
        if (!s_build) {
            s_published = -1;
            return;
        }
        uint32_t *f = s_build;
        const uint64_t serial = ++s_serial_counter;
        memset(f + kHdLineStored, 0, sizeof(uint32_t) * 2 * kHdMaxLines);
        f[kHdPaletteLines] = 0;
        f[kHdSerial] = uint32_t(serial);
        f[kHdSerial + 1] = uint32_t(serial >> 32);
        f[kHdWidth] = uint32_t(out_width);
        f[kHdExpectedLines] = uint32_t(gvdp_output_height(vdp));
        f[kHdSpanTotal] = 0;
        f[kHdNewPatternCount] = 0;
        f[kHdNewPaletteCount] = 0;
        f[kHdValid] = 1;
        f[kHdStoredLines] = 0;
        // The new serial unpins what the previous frame used, and makes ids count as new on their
        // first use in this one.
        s_pattern_cache.current_serial = serial;
        s_palette_cache.current_serial = serial;
    }
    if (!s_build || s_owner != vdp) return;
    uint32_t *f = s_build;
    const uint32_t expected = f[kHdExpectedLines];
    const bool ok = (line == 0 || f[kHdValid]) && out_width >= 1 && out_width <= 512 && line >= 0 &&
                    uint32_t(line) < expected && expected <= kHdMaxLines &&
                    uint32_t(out_width) == f[kHdWidth] && left_bar >= 0 && rendered_width >= 0 &&
                    left_bar + rendered_width <= out_width;
    if (!ok) {
        abandon();
        return;
    }
    s_line = line;
    s_a.count = s_b.count = s_s.count = 0;
    uint32_t *lr = line_record(f, line);
    memset(lr, 0, kHdLineRecordWords * 4);
    lr[kHdLrWidth] = uint32_t(out_width);
    lr[kHdLrLeftBar] = uint32_t(left_bar);
    lr[kHdLrRendered] = uint32_t(rendered_width);
    lr[kHdLrBackdrop] = uint32_t(backdrop);
    lr[kHdLrBarFill] = uint32_t(bar_fill);
    lr[kHdLrShadowHl] = shadow_highlight ? 1 : 0;
    lr[kHdLrOpBase] = uint32_t(line) * 64;
    lr[kHdLrDisplay] = display_enabled ? 1 : 0;
    // Clears just the words this width uses, 40 for 320 pixels.
    memset(f + kHdOperators + uint32_t(line) * 64, 0, size_t((out_width + 7) / 8) * 4);
    g_gvdp_hd_capture_active = 1;
}

void gvdp_hd_set_line_plane_b(int diag, uint32_t origin, uint32_t width_mask) {
    if (!g_gvdp_hd_capture_active || !s_build) return;
    uint32_t *lr = line_record(s_build, s_line);
    lr[kHdLrDiag] = diag ? 1 : 0;
    lr[kHdLrBOrigin] = origin;
    lr[kHdLrPlaneMask] = width_mask;
}

// Adds a run of up to 8 pixels from one pattern row. An empty mask is skipped, while an
// out-of-range run abandons the frame.
void gvdp_hd_emit(int layer, int x, int count, uint32_t pattern_row, int first, int hflip,
                  int palette16, int priority, uint32_t mask) {
    if (!g_gvdp_hd_capture_active || !s_build || mask == 0) return;
    const int width = int(s_build[kHdWidth]);
    if (count < 1 || count > 8 || first < 0 || first + count > 8 || x < 0 || x >= width ||
        x + count > width) {
        abandon();
        return;
    }
    SpanBuf *buf = layer == 0 ? &s_a : layer == 1 ? &s_b : &s_s;
    const uint32_t w2 = uint32_t(count) | uint32_t(first) << 8 | uint32_t(hflip ? 1 : 0) << 16;
    const uint32_t w3 =
        uint32_t(palette16 & 0xFF) | uint32_t(priority ? 1 : 0) << 8 | (mask & 0xFF) << 16;
    // Joins a run that continues the previous one both on screen and within the pattern. For
    // example, x 16, first 0, count 3 followed by x 19, first 3, count 5 becomes one span of count
    // 8. Layer 2 spans are kept separate. The cached data lookup is valid because ids used in this
    // frame cannot be evicted.
    if (layer != 2 && buf->count > 0) {
        uint32_t *last = buf->rec[buf->count - 1];
        const uint32_t lcount = last[2] & 0xFF, lfirst = (last[2] >> 8) & 0xFF;
        if (uint32_t(x) == last[0] + lcount && uint32_t(first) == lfirst + lcount &&
            ((last[2] >> 16) & 1) == uint32_t(hflip ? 1 : 0) && (last[3] & 0x1FF) == (w3 & 0x1FF) &&
            s_pattern_cache.data[last[1]] == pattern_row && lcount + uint32_t(count) <= 8) {
            last[2] = (last[2] & ~0xFFu) | (lcount + uint32_t(count));
            return;
        }
    }
    if (buf->count >= kHdLineSpanMax) {
        abandon();
        return;
    }
    int is_new = 0;
    const int id = cache_intern(&s_pattern_cache, pattern_row, &pattern_row, &is_new);
    if (id < 0) {
        abandon();
        return;
    }
    if (is_new) {
        s_build[kHdPatternTable + uint32_t(id)] = pattern_row;
        // An id is reported new at most once per frame, so this list holds no duplicates.
        s_build[kHdNewPatterns + s_build[kHdNewPatternCount]++] = uint32_t(id);
    }
    uint32_t *rec = buf->rec[buf->count++];
    rec[0] = uint32_t(x);
    rec[1] = uint32_t(id);
    rec[2] = w2;
    rec[3] = w3;
}

// One word covers 8 pixels: highlight uses bits 8-15, its absence bits 0-7, and priority bits
// 16-23. For x 13 that is word 1, with bit 13, bit 5 and bit 21 respectively.
void gvdp_hd_operator(int x, int highlight, int priority) {
    if (!g_gvdp_hd_capture_active || !s_build) return;
    if (x < 0 || uint32_t(x) >= s_build[kHdWidth]) return;
    uint32_t &w = s_build[kHdOperators + uint32_t(s_line) * 64 + uint32_t(x >> 3)];
    const uint32_t bit = 1u << (x & 7);
    w |= highlight ? bit << 8 : bit;
    if (priority) w |= bit << 16;
}

// Moves the row's spans into the frame's shared span array and counts the line as stored.
void gvdp_hd_end_row(void) {
    if (!s_build) return;
    if (!g_gvdp_hd_capture_active) {
        if (!s_build[kHdValid]) s_published = -1;
        return;
    }
    uint32_t *f = s_build;
    const uint32_t total = f[kHdSpanTotal];
    if (uint64_t(total) + s_a.count + s_b.count + s_s.count > kHdMaxSpans) {
        abandon();
        return;
    }
    // Layer 2 spans are put in ascending x here; qsort leaves the order of equal x unspecified.
    qsort(s_s.rec, s_s.count, sizeof s_s.rec[0], compare_span);
    uint32_t *lr = line_record(f, s_line);
    uint32_t at = total;
    const SpanBuf *bufs[3] = {&s_a, &s_b, &s_s};
    for (int k = 0; k < 3; k++) {
        // First index and count are stored as adjacent pairs per layer. Starting at 100 with
        // counts 5, 7 and 2, the firsts are 100, 105 and 112, and the new total is 114.
        lr[kHdLrAFirst + 2 * k] = at;
        lr[kHdLrACount + 2 * k] = bufs[k]->count;
        memcpy(f + kHdSpans + size_t(at) * 4, bufs[k]->rec, size_t(bufs[k]->count) * 16);
        at += bufs[k]->count;
    }
    f[kHdSpanTotal] = at;
    // A line captured twice counts once, since publishing needs exact equality with the expected
    // number.
    if (!f[kHdLineStored + uint32_t(s_line)]) {
        f[kHdLineStored + uint32_t(s_line)] = 1;
        f[kHdStoredLines]++;
    }
    g_gvdp_hd_capture_active = 0;
    maybe_publish();
}

// A palette is ignored until its line has been stored, so call this after gvdp_hd_end_row.
// Recording the same line again replaces the id without raising the count.
void gvdp_hd_record_palette(int line, const uint32_t *palette) {
    if (!s_build || !s_build[kHdValid] || !palette) return;
    uint32_t *f = s_build;
    if (line < 0 || uint32_t(line) >= f[kHdExpectedLines] || !f[kHdLineStored + uint32_t(line)])
        return;
    int is_new = 0;
    const int id = cache_intern(&s_palette_cache, hd_palette_hash(palette), palette, &is_new);
    if (id < 0) {
        abandon();
        return;
    }
    if (is_new) {
        memcpy(f + kHdPaletteTable + uint32_t(id) * 256, palette, 256 * 4);
        f[kHdNewPalettes + f[kHdNewPaletteCount]++] = uint32_t(id);
    }
    line_record(f, line)[kHdLrPaletteId] = uint32_t(id);
    if (!f[kHdLinePalette + uint32_t(line)]) {
        f[kHdLinePalette + uint32_t(line)] = 1;
        f[kHdPaletteLines]++;
    }
    maybe_publish();
}

void gvdp_hd_abandon(void) {
    if (s_build) abandon();
}

bool gvdp_hd_building_valid(void) { return s_build && s_build[kHdValid]; }

// Readers keep frames they already hold, and their counts are left alone.
void gvdp_hd_reset(void) {
    std::atomic_ref<int>(s_published).store(-1, std::memory_order_release);
    g_gvdp_hd_capture_active = 0;
    if (s_build) {
        s_build[kHdValid] = 0;
        state_word(s_build).store(0, std::memory_order_release);
    }
    s_build = nullptr;
    s_owner = nullptr;
}

// Returns the published frame with its reader count raised, or null when there is none. It retries
// while the frame is being built or the count is at its maximum.
uint32_t *gvdp_hd_acquire(void) {
    if (!s_frames) return nullptr;
    for (;;) {
        const int index = std::atomic_ref<int>(s_published).load(std::memory_order_acquire);
        if (index < 0 || index > 2) return nullptr;
        uint32_t *f = frame_at(index);
        auto st = state_word(f);
        uint32_t v = st.load(std::memory_order_acquire);
        if (int32_t(v) < 0 || v == 0x7FFFFFFFu) continue;
        if (!st.compare_exchange_strong(v, v + 1, std::memory_order_acq_rel)) continue;
        // The writer may have published another frame between the index load and the count
        // increase, so both index and validity are checked again while the reference is held. On a
        // mismatch the reference is given back and the loop restarts.
        if (std::atomic_ref<int>(s_published).load(std::memory_order_acquire) == index &&
            std::atomic_ref<uint32_t>(f[kHdValid]).load(std::memory_order_acquire) == 1)
            return f;
        gvdp_hd_release(f);
    }
}

// Ignores a pointer that is not the start of one of the three frames. The count drops only while
// positive, so an extra release cannot take it below zero or disturb a state with the top bit set.
void gvdp_hd_release(uint32_t *handle) {
    if (!handle || !s_frames) return;
    const ptrdiff_t off = handle - s_frames;
    if (off < 0 || off % kHdFrameWords != 0 || off / kHdFrameWords > 2) return;
    auto st = state_word(handle);
    uint32_t v = st.load(std::memory_order_acquire);
    while (int32_t(v) > 0 && !st.compare_exchange_weak(v, v - 1, std::memory_order_acq_rel)) {}
}

}  // extern "C"
