// VDP scanline renderer: turns the VDP block of g_machine into one output
// line of 8-bit output indices at a time, keeps the ARGB palette cache in
// step with CRAM and latches the sprite overflow / collision status bits.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/machine.h"

// Output index: 0-63 CRAM entry at normal intensity, 64-127 shadowed,
// 128-191 highlighted, 192 opaque black, 193-255 private palette entries.
constexpr uint8_t kIndexShadow = 64;
constexpr uint8_t kIndexHighlight = 128;
constexpr uint8_t kIndexBlack = 192;
constexpr int kLineMax = 512;  // widest output line
constexpr int kLinePad = 16;   // slack after a line buffer for 8-pixel stores

// Plane pixel byte: bits 0-3 colour, 4-5 palette, 6 opaque, 7 priority.
constexpr uint8_t kPixOpaque = 0x40;
constexpr uint8_t kPixPriority = 0x80;

// Per-line record of the layered-row path: planes fetched and sprites
// evaluated, composed later by native_row_prepare.
struct LayeredRow {
    uint32_t out_width;
    uint32_t left_bar;
    uint32_t rendered_width;
    uint32_t plane_b_origin;    // left bar + extra columns + plane-B hscroll
    uint32_t plane_width_mask;  // plane width in pixels - 1
    uint8_t backdrop;
    uint8_t bar_fill;
    uint8_t display_enabled;
    uint8_t shadow_highlight;
    uint8_t plane_b_diag;
    uint8_t private_planes;
    uint8_t plane_a[kLineMax];
    uint8_t plane_b[kLineMax];
    uint8_t private_a[kLineMax];
    uint8_t private_b[kLineMax];
    uint8_t sprite_colour[kLineMax];
    uint8_t sprite_opaque[kLineMax];
    uint8_t sprite_priority[kLineMax];
    uint8_t shadow_op[kLineMax];
    uint8_t hilite_op[kLineMax];
    uint32_t private_palette[63];  // copied into s_cram_argb 193-255 when composed
};

// One output line as the scheduler hands it to the sinks.
struct NativeRow {
    MachineState *machine;
    uint32_t line;
    uint32_t width;  // set when prepared
    int32_t fetched;
    int32_t prepared;
    uint8_t *indices;     // at least 512 bytes; once prepared, maybe the line cache's (read only)
    uint32_t *argb;       // at least 512 pixels
    LayeredRow *layered;  // or null
    // The line may come as the line cache's own indices (see
    // gvdp_render_scanline_view): only for a sink that holds or converts
    // each row when that row is drawn again.
    int32_t lend;
};

// Provider of name-table words for the layered fetch: returns false to
// declare the cell at (column, row) empty.
typedef bool (*GvdpNameProvider)(void *user, int layer, uint32_t column, uint32_t row,
                                 uint16_t *word);

// DAC colours indexed by the 9-bit colour B x 64 + G x 8 + R: normal,
// shadow and highlight tables.
extern const std::array<std::array<uint32_t, 512>, 3> genesis_dac_colors;
// 8-bit channel value -> nearest normal DAC step (ties to the lower step).
extern const std::array<uint8_t, 256> genesis_dac_inverse8;

extern "C" {

extern uint32_t s_cram_argb[256];
// Moves on whenever an entry of s_cram_argb may have changed, so a copy
// taken at one value still holds the same colours while it stays.
extern uint64_t g_cram_argb_generation;
extern const uint8_t s_layer_select[64];

// HD capture of the line being rendered (set by gvdp_hd_begin_row).
extern int g_gvdp_hd_capture_active;

int gvdp_render_scanline(GvdpState *vdp, int line, uint8_t *indices);
// gvdp_render_scanline without the line cache: always draws.
int gvdp_draw_scanline(GvdpState *vdp, int line, uint8_t *indices);
// gvdp_render_scanline, but a line of the cache is not copied into
// `indices`: the result points at the cache's own copy (gvdp_lent_line),
// which stays as it is until this line is drawn again through this call;
// a line the cache does not keep comes in `indices`. *width gets the
// line's width.
const uint8_t *gvdp_render_scanline_view(GvdpState *vdp, int line, uint8_t *indices, int *width);
// True when `indices` is the line cache's copy of `line` that
// gvdp_render_scanline_view handed out.
int gvdp_lent_line(int line, const uint8_t *indices);
// Told by a sink that holds a lent line (held 1) and lets it go (held 0):
// while held, gvdp_render_scanline does not keep a drawing of that line.
void gvdp_hold_line(int line, int held);
// While on, gvdp_render_scanline gives a line of g_machine's VDP block from
// the line cache when VRAM (by g_vram_generation), VSRAM, the picture's
// registers, the widescreen inputs and the renderer's switches are as they
// were when that output line was last drawn: the same indices, the same
// status bits set.
// VRAM written another way than through the ports, reset or an image load
// must be followed by gvdp_line_cache_forget(). Off at start; turning it off
// forgets every line.
void gvdp_set_line_cache(int on);
void gvdp_line_cache_forget(void);
void fetch_plane_span(const GvdpState *vdp, uint8_t *out, int count, uint32_t table_base,
                      int plane_w_cells, int plane_h_cells, int x, int y, int cell16, int layer,
                      int out_x);
void fetch_plane_span_ex(const GvdpState *vdp, uint8_t *out, int count, uint32_t table_base,
                         int plane_w_cells, int plane_h_cells, int x, int y, int cell16, int layer,
                         int out_x, uint8_t *zero_out, GvdpNameProvider provider,
                         void *provider_user);
void sprite_render_slice(GvdpState *vdp, int line, int width, int x0);
void native_row_prepare(NativeRow *row);
uint32_t *native_row_fetch(NativeRow *row);
void compose_private_planes(uint8_t *dst, const uint8_t *plane_a, const uint8_t *plane_b,
                            const uint8_t *private_a, const uint8_t *private_b,
                            const uint8_t *sprite_opaque, const uint8_t *sprite_priority,
                            int width);
// Builds the layered row of output line `line` (sprites evaluated, planes
// fetched, HD capture calls included); composed by native_row_prepare.
void gvdp_build_layered_row(GvdpState *vdp, int line, LayeredRow *row);
// Composes a layered row into output indices; returns the output width (0
// for an unusable row).
int gvdp_compose_layered_row(const LayeredRow *row, uint8_t *indices);

// CRAM-write callback (installed by machine reset and kept by state loads).
void colour_cb(void *user, int index, uint16_t word);
// Rebuilds entries 0-191 of s_cram_argb from CRAM (after a state load):
// from g_machine's VDP block, or from a given one.
void gvdp_colour_cache_rebuild(void);
void gvdp_colour_cache_rebuild_from(const GvdpState *vdp);
// Sets entry 192 to opaque black (machine reset / start-up).
void gvdp_colour_cache_init(void);

int gvdp_output_height(const GvdpState *vdp);
// Output width of a line in the current mode (256 or 320 with the
// widescreen inputs applied).
int gvdp_output_width(const GvdpState *vdp);
// A line that is not shown: evaluates its sprites for the status bits only
// (display enabled), without drawing anything.
void gvdp_eval_sprites_line(GvdpState *vdp, int line);
// The same on g_machine's VDP block (link-table shape).
void gvdp_sprite_eval_line(uint32_t output_line);

// Sprite limits switch; saved by the machine state section.
uint32_t gvdp_unlimited_sprites(void);
void gvdp_set_unlimited_sprites(uint32_t value);

// Per-frame widescreen inputs (the pre-raster hook zeroes extra and canvas).
void gvdp_set_widescreen(int extra, int canvas_w, int bar_black, int bgdiag);
void gvdp_get_widescreen(int *extra, int *canvas_w, int *bar_black, int *bgdiag);

// Selects the pixel-by-pixel path for every step of a line (plane spans,
// sprites, compositing) instead of the default runs and packed words; both
// give identical lines, status bits and capture spans. For tests and
// benchmarks.
void gvdp_set_scalar_compose(int on);
// The default path's AVX2 steps (on at start when the CPU has AVX2) or its
// SSE2 ones (off); both give identical lines. Returns whether they are on
// now: never on a CPU without AVX2. For tests and benchmarks.
int gvdp_set_wide_vectors(int on);

// Sprite line buffers of the last evaluated line (tests and the layered path);
// "drawn" is made on request from the opaque and operator flags.
const uint8_t *gvdp_sprite_line(int which);  // 0 idx, 1 op, 2 hi, 3 shadow op, 4 hilite op, 5 drawn
}
