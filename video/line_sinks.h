// Line sinks, frame buffer and video hooks: where every output line lands,
// the line sinks (VideoLineSink, with their row producer) the shell hands to
// the scheduler, the per-frame pre-raster hook and the (in this build never
// filled) video hook record through which outside code could take over or
// post-process lines.
#pragma once

#include <cstdint>

#include "runtime/machine.h"
#include "runtime/schedule/sim_hooks.h"
#include "video/framebuffer.h"
#include "video/gvdp_render.h"

struct SDL_Renderer;

typedef uint32_t *(*NativeRowGetter)(NativeRow *row);

// Row producer: enabled test -> 0, 1 or 3 (bit 1: wants a layered row), and
// the row function.
struct RowProducer {
    int (*enabled)(void *user, MachineState *machine, int line);
    void (*row)(void *user, MachineState *machine, int line, int width, NativeRowGetter getter,
                NativeRow *row, LayeredRow *layered);
    void *user;
};

struct VideoHooks {
    // Called after a row landed in the frame buffer.
    void (*post_row)(MachineState *machine, int line, uint32_t *row, int width);
    // Called by own_custom_row while the presentation-rate setting is on.
    void (*row_extender)(MachineState *machine, int line, uint32_t *row, int custom_width,
                         int line_width);
};

struct CustomVideo {
    void (*convert_row)(MachineState *machine, int line, const uint32_t *src, int width,
                        uint32_t *dst, int dst_width);
    // Two draw-row slots; the second is preferred.
    void (*draw_row[2])(MachineState *machine, int line, int width, uint32_t *dst, int dst_width,
                        NativeRowGetter getter, NativeRow *row, void *extra);
    int (*wants_layers)(MachineState *machine, int presentation_rate, void *descriptor, int slot);
    // Whole-frame drawing while a custom height is set; returns nonzero when drawn.
    int (*frame_row)(MachineState *machine, int line, int width, uint32_t *framebuf, int stride,
                     int custom_width, int custom_height, NativeRowGetter getter, NativeRow *row);
};

struct VideoHookFrame {
    VideoHooks *hooks;
    CustomVideo *custom_video;
    int32_t custom_width;
    uint32_t logical;
    uint32_t custom_height;
};

// Presentation settings the shell fills at start-up (settings.ini and the
// environment) and the video path reads.
struct VideoShellConfig {
    int hd_requested;            // HD output requested at start-up
    int presentation_rate;       // AppConfig presentation-rate setting
    int ws_user_on;              // widescreen view mode chosen
    int ws_bars_black;           // user's bar choice is black (GENESIS_WS_BARS), initially 1
    int ws_bgdiag_on;            // plane-B diagnostic switch (GENESIS_WS_BGDIAG)
    int integer_scale;           // integer_scale setting
    int interlace_display_mode;  // 0 tv, 1 raw
};

extern "C" {
extern VideoShellConfig g_video_config;
extern VideoHookFrame s_video_frame;
// The frame buffer as a line sink (indexed rows preferred), no row producer.
extern const VideoLineSink s_direct_pixels;
extern RowProducer s_custom_producer;

bool own_indexed_accepts(void *user, int line, int width);
void own_indexed_sink(void *user, int line, const uint8_t *indices, int width,
                      const uint32_t *palette);
void own_scanline_sink(void *user, int line, const uint32_t *pixels, int width);
int own_custom_row_enabled(void *user, MachineState *machine, int line);
void own_custom_row(void *user, MachineState *machine, int line, int width, NativeRowGetter getter,
                    NativeRow *row, LayeredRow *layered);
uint32_t *provided_native_row(NativeRow *p);
void custom_video_prepare(void);
void live_pre_raster(void *user);
void widescreen_pre_raster(void *user);
void update_render_logical_size(SDL_Renderer *renderer);
// Times update_render_logical_size applied a new logical size (tests).
uint64_t video_logical_size_updates(void);

// The sink logic of one output line, as the scheduler runs it: the sink's
// row producer, its indexed row, or its ARGB row. A null sink evaluates the
// line's sprites only (display enabled) and counts one eval row.
void video_output_line_ex(const VideoLineSink *sink, MachineState *machine, int line);
// While on, own_indexed_sink keeps a line drawn with s_cram_argb (and no
// post-row hook) as its indices and the colours of the moment, and the
// frame buffer gets its pixels at framebuf_resolve: a frame nobody looks at
// is never converted. Turning it off resolves. Off at start.
void video_defer_conversion(int on);
// The same on g_machine with the link-table shape.
void video_output_line(const VideoLineSink *sink, uint32_t output_line);
}
