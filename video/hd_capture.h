// HD span capture: while the renderer draws each line it reports every
// piece of a tile row it uses; the builder collects them into three
// self-contained capture frames handed to the presentation side with a
// compare-and-swap protocol on each frame's state word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/machine.h"

// Frame layout, in 32-bit words.
constexpr uint32_t kHdFrameWords = 1556812;
constexpr size_t kHdFrameBytes = size_t(kHdFrameWords) * 4;  // 6,227,248
constexpr uint32_t kHdMaxLines = 480;
constexpr uint32_t kHdMaxSpans = 280320;
constexpr uint32_t kHdLineSpanMax = 584;
constexpr uint32_t kHdPatternIds = 65536;
constexpr uint32_t kHdPaletteIds = 1024;
constexpr uint32_t kHdOperatorWords = 30720;

constexpr uint32_t kHdState = 0;
constexpr uint32_t kHdLineStored = 1;     // 480 flags
constexpr uint32_t kHdLinePalette = 481;  // 480 flags
constexpr uint32_t kHdPaletteLines = 961;
constexpr uint32_t kHdSerial = 962;  // 64-bit, low word first
constexpr uint32_t kHdWidth = 964;
constexpr uint32_t kHdExpectedLines = 965;
constexpr uint32_t kHdSpanTotal = 966;
constexpr uint32_t kHdNewPatternCount = 967;
constexpr uint32_t kHdNewPaletteCount = 968;
constexpr uint32_t kHdValid = 969;
constexpr uint32_t kHdStoredLines = 970;
constexpr uint32_t kHdLineRecords = 971;    // 480 x 20
constexpr uint32_t kHdSpans = 10571;        // 280,320 x 4
constexpr uint32_t kHdOperators = 1131851;  // 64 per line
constexpr uint32_t kHdPatternTable = 1162571;
constexpr uint32_t kHdNewPatterns = 1228107;
constexpr uint32_t kHdPaletteTable = 1293643;
constexpr uint32_t kHdNewPalettes = 1555787;
static_assert(kHdNewPalettes + 1025 == kHdFrameWords);

constexpr uint32_t kHdStateBuilding = 0xC0000000u;
constexpr uint32_t kHdLineRecordWords = 20;

// Line record words.
enum : uint32_t {
    kHdLrWidth = 0,
    kHdLrLeftBar,
    kHdLrRendered,
    kHdLrBackdrop,
    kHdLrBarFill,
    kHdLrShadowHl,
    kHdLrDiag,
    kHdLrBOrigin,
    kHdLrPlaneMask,
    kHdLrPaletteId,
    kHdLrAFirst,
    kHdLrACount,
    kHdLrBFirst,
    kHdLrBCount,
    kHdLrSFirst,
    kHdLrSCount,
    kHdLrOpBase,
    kHdLrDisplay,
};

// Hash-consing cache of pattern rows or palettes.
struct HdCache {
    uint32_t entries;
    uint32_t slots;  // power of two
    uint32_t data_words;
    uint64_t *keys;
    uint64_t *serials;
    uint8_t *in_use;
    uint32_t *data;
    uint32_t *table;  // 0 empty, 0xFFFFFFFF deleted, else id + 1
    uint32_t hand;
    uint32_t deleted;
    uint64_t current_serial;  // serial of the frame under construction
};

extern "C" {

extern int g_gvdp_hd_capture_active;
// What gvdp_hd_enabled says, for the renderer's per-line test.
extern bool g_gvdp_hd_on;
extern uint32_t *s_frames;  // three frames, or null
extern int s_published;     // 0-2, or -1

// Allocates the three frames (zeroed) and both caches, then enables
// capture. Returns false (capture stays off) when an allocation fails.
bool gvdp_hd_alloc(void);
void gvdp_hd_free(void);
bool gvdp_hd_enabled(void);
void gvdp_hd_set_enabled(bool on);

void gvdp_hd_begin_row(const GvdpState *vdp, int line, int out_width, int left_bar,
                       int rendered_width, int backdrop, int bar_fill, int display_enabled,
                       int shadow_highlight);
void gvdp_hd_emit(int layer, int x, int count, uint32_t pattern_row, int first, int hflip,
                  int palette16, int priority, uint32_t mask);
// A sprite shadow or highlight operator pixel drawn at output x.
void gvdp_hd_operator(int x, int highlight, int priority);
// Line record words 6-8, written by the renderer while the line is captured.
void gvdp_hd_set_line_plane_b(int diag, uint32_t origin, uint32_t width_mask);
void gvdp_hd_end_row(void);
// The indexed sink's palette for a drawn line.
void gvdp_hd_record_palette(int line, const uint32_t *palette);
// Abandons the frame under construction (post-row hook changed pixels).
void gvdp_hd_abandon(void);
// A frame is under construction and still valid.
bool gvdp_hd_building_valid(void);

void gvdp_hd_reset(void);

// Reader side: takes a reference on the newest published frame (null when
// none); the frame stays unchanged until gvdp_hd_release.
uint32_t *gvdp_hd_acquire(void);
void gvdp_hd_release(uint32_t *handle);

int cache_intern(HdCache *cache, uint64_t key, const uint32_t *data, int *is_new);
void cache_rehash(HdCache *cache);
int compare_span(const void *a, const void *b);
bool hd_cache_init(HdCache *cache, uint32_t entries, uint32_t slots, uint32_t data_words);
void hd_cache_free(HdCache *cache);
uint64_t hd_palette_hash(const uint32_t *words);
}

inline uint64_t hd_frame_serial(const uint32_t *f) {
    return uint64_t(f[kHdSerial]) | (uint64_t(f[kHdSerial + 1]) << 32);
}
