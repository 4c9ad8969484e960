/*
 * Takes each finished line of the machine's video output and puts it in the frame buffer, either
 * at once as ARGB pixels or later from held palette indices. video_output_line_ex picks the path
 * for a line: a row producer, an indexed sink, or ARGB pixels. The frame buffer's own sinks meet
 * in s_deferred, so a function that reads s_framebuf, or writes a row another way, must resolve
 * the held lines first. s_video_frame carries the per-frame hooks and custom sizes that choose
 * between these paths, and s_screen_width follows the last line written. The end of the file keeps
 * SDL's logical size in step with the resulting picture size.
 */
#include "video/line_sinks.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fnv.h"
#include "video/hd_capture.h"
#include "video/stage_profiler.h"

namespace {

// Scratch row that video_output_line_ex gives each NativeRow for its ARGB pixels; the next line
// reuses it, so its contents must be consumed before the sink returns.
alignas(64) uint32_t s_row_argb[kLineMax + kLinePad];

// Lines kept as palette indices until the pixels are read. Every frame row
// owns one index buffer of the pool and one more is spare: a line is
// rendered into the spare, and a deferred line trades it for the buffer it
// owned, so keeping a line copies nothing. The colours go with it as the
// copy of s_cram_argb taken when it was drawn; a copy serves every line
// drawn while the colours stay (g_cram_argb_generation), and when the
// store is full the held lines are converted and it starts over. A line
// the line cache lent (gvdp_lent_line) is held where it lies: the cache
// writes those indices again only when the same line is drawn for this
// sink, which then takes or converts the line first.
constexpr int kIndexRowBytes = kLineMax + kLinePad + 48;  // 64-byte rows
constexpr int kPaletteCopies = 64;

// held equals the number of set pending flags. The pointers in indices and spare together name
// kFrameRows + 1 different pool buffers, and hold_line keeps that true by swapping them, never by
// overwriting one alone. The entries held_at, width and palette_of mean something only while
// pending is set for that row.
struct DeferredLines {
    int on;
    int held;  // lines in indices
    int copies;
    // Generation of the newest copy; not consulted while copies is 0.
    uint64_t copy_generation;
    uint8_t *indices[kFrameRows];        // the pool buffer each row owns
    const uint8_t *held_at[kFrameRows];  // where a held row's indices lie
    uint8_t *spare;
    uint16_t width[kFrameRows];
    uint8_t pending[kFrameRows];
    uint8_t palette_of[kFrameRows];
};

alignas(64) uint8_t s_index_pool[kFrameRows + 1][kIndexRowBytes];
alignas(64) uint32_t s_palette_copies[kPaletteCopies][256];
DeferredLines s_deferred = [] {
    DeferredLines d{};
    for (int y = 0; y < kFrameRows; y++) d.indices[y] = s_index_pool[y];
    d.spare = s_index_pool[kFrameRows];
    return d;
}();
LayeredRow s_layered;

int s_ws_prev_extra;

// Remembered by update_render_logical_size after a successful change.
SDL_Renderer *s_logical_renderer;
// -1 equals neither 0 nor 1, so the first call of update_render_logical_size finds a difference
// and applies its settings.
int s_logical_w, s_logical_h, s_logical_integer = -1;
int s_trace_w = -1, s_trace_h = -1;
uint64_t s_logical_updates;

// Reads the environment once and keeps the answer, so changing the variable while running has no
// effect; a variable that is set but empty leaves the trace off.
int display_trace_enabled() {
    static int cached = -1;
    if (cached < 0) {
        const char *v = getenv("GENESIS_DISPLAY_TRACE");
        cached = (v && *v) ? 1 : 0;
    }
    return cached;
}

bool row_in_frame(int line) { return line >= 0 && line < kFrameRows; }

// The stride counts pixels, not bytes. Callers check the line and s_framebuf first; nothing is
// checked here.
uint32_t *frame_row(int line) { return s_framebuf + size_t(line) * s_frame_stride; }

// The pixels of a held line into its frame row.
void convert_held(int line) {
    DeferredLines &d = s_deferred;
    const uint8_t *indices = d.held_at[line];
    const uint32_t *pal = s_palette_copies[d.palette_of[line]];
    uint32_t *row = frame_row(line);
    for (int x = 0, n = d.width[line]; x < n; x++) row[x] = pal[indices[x]];
    // A lent row is given back only after its indices have been read, since the cache may reuse
    // them from then on. A row's own pool buffer needs no release.
    if (indices != d.indices[line]) gvdp_hold_line(line, 0);
    d.pending[line] = 0;
    d.held--;
}

void resolve_all() {
    DeferredLines &d = s_deferred;
    if (d.held && s_framebuf)
        for (int y = 0; y < kFrameRows && d.held; y++)
            if (d.pending[y]) convert_held(y);
    d.held = 0;
    memset(d.pending, 0, sizeof d.pending);
    // With no line held, no palette_of entry refers to a copy any more, so the store can be
    // refilled from slot 0; the next held line takes a fresh copy.
    d.copies = 0;
}

// Before a line's frame row is written another way: what the held line
// would have left in it is put there first.
void resolve_line(int line) {
    if (row_in_frame(line) && s_deferred.pending[line]) convert_held(line);
}

// Keeps an accepted line as indices; false when it must be converted now.
// With `cache_own`, indices that are not the spare buffer are known to be
// the line cache's copy of the line.
bool hold_line(int line, const uint8_t *indices, int width, const uint32_t *palette,
               bool cache_own) {
    DeferredLines &d = s_deferred;
    // Only s_cram_argb has a generation counter that tells when a copy is stale, so a line with
    // another palette is converted at once.
    if (!d.on || palette != s_cram_argb) return false;
    const bool lent = indices != d.spare;
    // Indices that are neither the spare nor known to belong to the cache may not outlive the
    // call, so they can't be held by pointer.
    if (lent && !cache_own && !gvdp_lent_line(line, indices)) return false;
    // A narrower line leaves the older pixels beyond it in place.
    if (d.pending[line] && d.width[line] > width) convert_held(line);
    if (d.copies == 0 || d.copy_generation != g_cram_argb_generation) {
        if (d.copies == kPaletteCopies) resolve_all();
        memcpy(s_palette_copies[d.copies], s_cram_argb, sizeof s_palette_copies[0]);
        d.copy_generation = g_cram_argb_generation;
        d.copies++;
    }
    // Worked out after the conversions above, because those may already have returned this row's
    // lent indices and cleared its pending flag. The cache is then told only when the row's state
    // really changes.
    const bool was_lent = d.pending[line] && d.held_at[line] != d.indices[line];
    if (was_lent != lent) gvdp_hold_line(line, lent);
    if (!lent) {
        d.spare = d.indices[line];
        d.indices[line] = const_cast<uint8_t *>(indices);
    }
    d.held_at[line] = indices;
    d.width[line] = uint16_t(width);
    d.palette_of[line] = uint8_t(d.copies - 1);
    // A row drawn again while still held replaces its old indices and must not be counted twice.
    if (!d.pending[line]) d.held++;
    d.pending[line] = 1;
    return true;
}

// own_custom_row_enabled, inlined where the scheduler's line asks it.
[[gnu::always_inline]] inline int custom_row_enabled(MachineState *machine) {
    // The result is a set of bits: 0 leaves the line to the normal sinks, 1 sends it to the row
    // producer, and 3 also asks for a layered row, which video_output_line_ex tests with enabled &
    // 2.
    CustomVideo *cv = s_video_frame.custom_video;
    if (s_video_frame.custom_height) return 1;
    VideoHooks *hooks = s_video_frame.hooks;
    if (g_video_config.presentation_rate && hooks && hooks->row_extender) {
        // own_custom_row repeats this condition before it calls row_extender, so the two must
        // change together.
        if (!cv && g_video_config.ws_user_on) return 0;
        return 3;
    }
    if (!cv) return 0;
    if (!cv->draw_row[0] && !cv->draw_row[1]) return 0;
    if (cv->draw_row[0] && !cv->draw_row[1]) return 1;
    // At this point draw_row[1] is known to be set; a CustomVideo with draw_row[0] alone has
    // already returned 1 and is never asked about layers.
    if (cv->wants_layers && cv->wants_layers(machine, g_video_config.presentation_rate, nullptr, 1))
        return 3;
    return 1;
}

// own_indexed_sink; `cache_own` as for hold_line.
void indexed_sink(int line, const uint8_t *indices, int width, const uint32_t *palette,
                  bool cache_own) {
    if (!row_in_frame(line) || !s_framebuf) return;
    // A bad width or missing indices sets the screen width to 0, while a line outside the frame
    // returns above and leaves it alone.
    if (width <= 0 || width > int(s_frame_stride) || !indices) {
        s_screen_width = 0;
        return;
    }
    const uint32_t *pal = palette ? palette : s_cram_argb;
    VideoHooks *hooks = s_video_frame.hooks;
    // The hook works on real pixels, so with one installed a line can't stay as indices.
    const bool post_row = hooks && hooks->post_row;
    if (!post_row && hold_line(line, indices, width, pal, cache_own)) {
        if (palette && gvdp_hd_building_valid()) gvdp_hd_record_palette(line, palette);
        s_screen_width = width;
        return;
    }
    // Without this, a later resolve would paint the older held line over the pixels written below.
    resolve_line(line);
    uint32_t *row = frame_row(line);
    for (int x = 0; x < width; x++) row[x] = pal[indices[x]];

    if (post_row) {
        // The row is compared before and after the hook. If nothing changed, the capture stays
        // valid and the palette is still recorded below; the width limit keeps the copy inside the
        // stack buffer.
        if (g_video_config.hd_requested && width <= kLineMax) {
            uint32_t before[kLineMax];
            memcpy(before, row, size_t(width) * 4);
            hooks->post_row(&g_machine, line, row, width);
            if (memcmp(before, row, size_t(width) * 4) != 0) {
                // The GPU redraw would miss what the hook painted.
                gvdp_hd_abandon();
                s_screen_width = width;
                return;
            }
        } else {
            hooks->post_row(&g_machine, line, row, width);
        }
    }
    if (palette && gvdp_hd_building_valid()) gvdp_hd_record_palette(line, palette);
    s_screen_width = width;
}

void run_post_row(MachineState *machine, int line, uint32_t *row, int width) {
    VideoHooks *hooks = s_video_frame.hooks;
    if (hooks && hooks->post_row) hooks->post_row(machine, line, row, width);
}

}  // namespace

extern "C" {

alignas(64) uint32_t s_native_storage[kFrameStride * kFrameRows];
uint32_t *s_framebuf = s_native_storage;
uint32_t s_frame_stride = kFrameStride;
int s_screen_width = 320;
int s_screen_height = 224;
int32_t g_ws_margin;

VideoShellConfig g_video_config = {0, 0, 0, 1, 0, 0, 0};
VideoHookFrame s_video_frame;
// Has no row producer, so lines sent here skip the custom row test and go straight to the indexed
// or ARGB path.
const VideoLineSink s_direct_pixels = {nullptr, own_scanline_sink, own_indexed_sink,
                                       own_indexed_accepts, nullptr};
RowProducer s_custom_producer = {own_custom_row_enabled, own_custom_row, nullptr};

// Must run before anything reads s_framebuf directly, because held rows still show older pixels
// there. It costs one test when nothing is held.
void framebuf_resolve(void) {
    if (s_deferred.held) resolve_all();
}

void video_defer_conversion(int on) {
    // Lines already held are converted before holding is switched off, so none is left waiting in
    // indices.
    if (!on) framebuf_resolve();
    s_deferred.on = on ? 1 : 0;
}

// Hashes only the visible part of each row, chaining the result from row to row: at a width of 320
// that is 1280 bytes per row, whatever the stride. Sizes are clamped to the buffer, and without a
// buffer the result is the plain starting value.
uint64_t framebuf_active_hash(void) {
    uint64_t h = kFnv64Basis;
    if (!s_framebuf) return h;
    framebuf_resolve();
    const int rows = s_screen_height < 0            ? 0
                     : s_screen_height > kFrameRows ? kFrameRows
                                                    : s_screen_height;
    const int cols = s_screen_width < 0                     ? 0
                     : s_screen_width > int(s_frame_stride) ? int(s_frame_stride)
                                                            : s_screen_width;
    for (int y = 0; y < rows; y++) {
        h = fnv1a64(frame_row(y), size_t(cols) * 4, h);
    }
    return h;
}

// Refuses while a CustomVideo is set, which sends the line on as ARGB to own_scanline_sink, where
// its draw or convert hook can run.
bool own_indexed_accepts(void *user, int line, int width) {
    (void)user;
    return !s_video_frame.custom_video && line >= 0 && line < kFrameRows && width > 0 &&
           width <= int(s_frame_stride);
}

void own_indexed_sink(void *user, int line, const uint8_t *indices, int width,
                      const uint32_t *palette) {
    (void)user;
    // The origin of these indices is unknown here, so hold_line has to ask the line cache whether
    // it lent them.
    indexed_sink(line, indices, width, palette, false);
}

void own_scanline_sink(void *user, int line, const uint32_t *pixels, int width) {
    (void)user;
    if (line > kFrameRows - 1 || line < 0) return;
    CustomVideo *cv = s_video_frame.custom_video;
    const int target = (cv && s_video_frame.custom_width >= 1) ? s_video_frame.custom_width : width;
    if (width < 1 || width > int(s_frame_stride) || !s_framebuf || !pixels) {
        s_screen_width = 0;
        return;
    }
    resolve_line(line);
    uint32_t *row = frame_row(line);
    if (target > int(s_frame_stride) || target < 1) {
        memcpy(row, pixels, size_t(width) * 4);
    } else if (cv) {
        // The pixels already exist, so they are wrapped in a row whose getter,
        // provided_native_row, just hands them back; a draw hook can then fetch them as it would
        // from own_custom_row.
        NativeRow native{&g_machine,
                         uint32_t(line),
                         uint32_t(width),
                         1,
                         1,
                         nullptr,
                         const_cast<uint32_t *>(pixels),
                         nullptr,
                         0};
        auto draw = cv->draw_row[1] ? cv->draw_row[1] : cv->draw_row[0];
        if (draw) draw(&g_machine, line, width, row, target, provided_native_row, &native, nullptr);
        else if (cv->convert_row) cv->convert_row(&g_machine, line, pixels, width, row, target);
        else memcpy(row, pixels, size_t(width) * 4);
    } else {
        memcpy(row, pixels, size_t(width) * 4);
    }
    run_post_row(&g_machine, line, row, target);
    s_screen_width = target;
}

uint32_t *provided_native_row(NativeRow *p) { return p ? p->argb : nullptr; }

int own_custom_row_enabled(void *user, MachineState *machine, int line) {
    (void)user;
    (void)line;
    return custom_row_enabled(machine);
}

void own_custom_row(void *user, MachineState *machine, int line, int width, NativeRowGetter getter,
                    NativeRow *row, LayeredRow *layered) {
    (void)user;
    (void)layered;
    if (line > kFrameRows - 1 || line < 0 || !s_framebuf) return;
    CustomVideo *cv = s_video_frame.custom_video;
    // This hook receives the whole frame buffer, not one row, so every held line is converted
    // first rather than this line alone.
    if (s_video_frame.custom_height && cv && cv->frame_row) {
        framebuf_resolve();
        cv->frame_row(machine, line, width, s_framebuf, int(s_frame_stride),
                      s_video_frame.custom_width, int(s_video_frame.custom_height), getter, row);
        return;
    }
    const int cw = s_video_frame.custom_width;
    // A custom width that is unset or wider than the stride falls back to the native width.
    const int target = (cv && cw >= 1 && cw <= int(s_frame_stride)) ? cw : width;
    if (target < 1 || target > int(s_frame_stride)) {
        s_screen_width = 0;
        return;
    }
    resolve_line(line);
    uint32_t *dst = frame_row(line);
    auto draw = cv ? (cv->draw_row[1] ? cv->draw_row[1] : cv->draw_row[0]) : nullptr;
    if (draw) {
        draw(machine, line, width, dst, target, getter, row, nullptr);
    } else {
        // The getter is called here only when no draw hook exists; a draw hook receives it and
        // decides for itself whether to fetch the native pixels.
        const uint32_t *src = getter ? getter(row) : nullptr;
        // The plain copy is limited to the smaller width. With 256 native pixels and a target of
        // 320, the last 64 pixels of the row keep what they held.
        if (src && cv && cv->convert_row) cv->convert_row(machine, line, src, width, dst, target);
        else if (src) memcpy(dst, src, size_t(width < target ? width : target) * 4);
    }
    run_post_row(machine, line, dst, target);
    s_screen_width = target;
    VideoHooks *hooks = s_video_frame.hooks;
    // Runs last, so the extender sees the row after drawing and after the post_row hook.
    if (g_video_config.presentation_rate && hooks && hooks->row_extender &&
        !(!cv && g_video_config.ws_user_on))
        hooks->row_extender(machine, line, dst, cw, width);
}

// Clears the hooks, the CustomVideo and the custom sizes together; until they are set again
// custom_row_enabled returns 0 and lines take the normal sinks.
void custom_video_prepare(void) { memset(&s_video_frame, 0, sizeof s_video_frame); }

void live_pre_raster(void *user) {
    (void)user;
    custom_video_prepare();
    gvdp_set_widescreen(0, 0, g_video_config.ws_bars_black ? 1 : 0,
                        g_video_config.ws_bgdiag_on ? 1 : 0);
    g_ws_margin = 0;
    s_ws_prev_extra = 0;
}

void widescreen_pre_raster(void *user) { live_pre_raster(user); }

uint64_t video_logical_size_updates(void) { return s_logical_updates; }

void update_render_logical_size(SDL_Renderer *renderer) {
    if (!renderer) return;
    // A 256 pixel line is given the logical width of a 320 pixel one, so both modes fill the same
    // area on screen.
    int w = s_screen_width == 256 ? 320 : s_screen_width;
    int h = s_screen_height;
    // Tall pictures are halved, rounding up: 448 lines become 224. A custom height is kept as it
    // is.
    if (h > 240 && g_video_config.interlace_display_mode != 1 && !s_video_frame.custom_height)
        h = (h + 1) / 2;
    const int integer = (g_video_config.integer_scale && s_video_frame.logical == 0) ? 1 : 0;
    // Nothing is sent to SDL while all four values match. They are remembered only when SDL
    // accepts the logical size, so a failed change is tried again on the next call.
    if (renderer != s_logical_renderer || w != s_logical_w || h != s_logical_h ||
        integer != s_logical_integer) {
        SDL_Window *window = SDL_RenderGetWindow(renderer);
        // With integer scaling the window may not shrink below one whole multiple of the picture;
        // otherwise a minimum of 1 by 1 lifts that limit.
        if (window) SDL_SetWindowMinimumSize(window, integer ? w : 1, integer ? h : 1);
        SDL_RenderSetIntegerScale(renderer, integer ? SDL_TRUE : SDL_FALSE);
        if (SDL_RenderSetLogicalSize(renderer, w, h) == 0) {
            s_logical_renderer = renderer;
            s_logical_w = w;
            s_logical_h = h;
            s_logical_integer = integer;
            s_logical_updates++;
        }
    }
    // Prints only when the raw picture size changes, so resizing the window alone gives no new
    // line.
    if (display_trace_enabled() && (s_screen_width != s_trace_w || s_screen_height != s_trace_h)) {
        s_trace_w = s_screen_width;
        s_trace_h = s_screen_height;
        int ow = 0, oh = 0, mw = 0, mh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        SDL_Rect vp{};
        SDL_RenderGetViewport(renderer, &vp);
        SDL_Window *window = SDL_RenderGetWindow(renderer);
        int hidpi = 0;
        if (window) {
            SDL_GetWindowMinimumSize(window, &mw, &mh);
            hidpi = (SDL_GetWindowFlags(window) & SDL_WINDOW_ALLOW_HIGHDPI) ? 1 : 0;
        }
        fprintf(stderr,
                "[display] raw=%dx%d logical=%dx%d output=%dx%d viewport=%d,%d,%d,%d integer=%d "
                "minimum=%dx%d hidpi=%d\n",
                s_screen_width, s_screen_height, s_logical_w, s_logical_h, ow, oh, vp.x, vp.y, vp.w,
                vp.h, s_logical_integer < 0 ? 0 : s_logical_integer, mw, mh, hidpi);
    }
}

void video_output_line(const VideoLineSink *sink, uint32_t output_line) {
    video_output_line_ex(sink, &g_machine, int(output_line));
}

void video_output_line_ex(const VideoLineSink *sink, MachineState *machine, int line) {
    GvdpState *vdp = &machine->vdp;
    // Without a sink no pixels are made, but the line's sprites are still evaluated.
    if (!sink) {
        gvdp_eval_sprites_line(vdp, line);
        gunit_add(kGunitVdpEvalRows);
        return;
    }
    // The spare is read afresh for every line, because hold_line may have swapped it during the
    // previous one. The width starts at 0 and is read only after the row has been prepared or
    // fetched.
    NativeRow row{machine, uint32_t(line), 0, 0, 0, s_deferred.spare, s_row_argb, nullptr, 0};
    const RowProducer *producer = sink->row_producer;
    if (producer && producer->enabled && producer->row) {
        // The frame buffer's own test called where it lies (and inlined).
        const int enabled = producer->enabled == own_custom_row_enabled
                                ? custom_row_enabled(machine)
                                : producer->enabled(producer->user, machine, line);
        if (enabled) {
            LayeredRow *layered = nullptr;
            if (enabled & 2) {
                gvdp_build_layered_row(vdp, line, &s_layered);
                layered = &s_layered;
                row.layered = layered;
            } else {
                gvdp_eval_sprites_line(vdp, line);
            }
            producer->row(producer->user, machine, line, gvdp_output_width(vdp), native_row_fetch,
                          &row, layered);
            gunit_add(kGunitProducerRows);
            return;
        }
    }
    if (sink->indexed_line) {
        // Own rows take the line cache's indices where they lie: the
        // prepared row's indices are then the spare buffer or the cache's
        // copy of the line.
        const bool own = sink->indexed_line == own_indexed_sink;
        // Must be set before the row is prepared. Other sinks don't get lent indices, as only this
        // file's own sink knows how to hold and return them.
        row.lend = own;
        native_row_prepare(&row);
        // Asked after preparing, since the row's width is needed for the answer. A sink without a
        // test accepts everything; a refusal falls through to the ARGB path with the same row.
        const bool accepted = !sink->indexed_accepts ||
                              (sink->indexed_accepts == own_indexed_accepts
                                   ? own_indexed_accepts(sink->user, line, int(row.width))
                                   : sink->indexed_accepts(sink->user, line, int(row.width)));
        if (accepted) {
            // Passing s_cram_argb explicitly, not null, lets indexed_sink hold the line and also
            // record its palette in a capture being built.
            if (own) indexed_sink(line, row.indices, int(row.width), s_cram_argb, true);
            else sink->indexed_line(sink->user, line, row.indices, int(row.width), s_cram_argb);
            return;
        }
    }
    // Fetched even for a sink without an ARGB row: the row is rendered either way.
    const uint32_t *pixels = native_row_fetch(&row);
    if (sink->argb_line) sink->argb_line(sink->user, line, pixels, int(row.width));
}

}  // extern "C"
