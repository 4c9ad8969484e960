/*
 * Connects the shell's settings and the machine's state to the video layer for each presented
 * picture. The picture size is worked out from the video registers or the custom frame, and the
 * same width and height must match an HD capture before it is drawn. The HD presenter is made on
 * first use and kept in two statics that drawing and teardown share. When no HD texture results,
 * the caller gets null and presents the native frame. The rest reports on stderr how capture
 * writing and native execution went.
 */
#include "app/app_present.h"

#include <SDL.h>

#include <cstdio>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/app_shell.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/z80_runtime.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/machine.h"
#include "runtime/schedule/guest_time.h"
#include "state/host_stream.h"
#include "video/color_lut.h"
#include "video/framebuffer.h"
#include "video/gvdp_render.h"
#include "video/hd_capture.h"
#include "video/hd_gpu.h"
#include "video/line_sinks.h"
#include "video/png_writer.h"

namespace {

HdGpu *s_hd_gpu = nullptr;
bool s_hd_tried = false;

// Hands the FM and PSG sample counts of the audio sink to dump_predrc; a counter the sink does not
// provide counts as 0.
int live_post_drain(void *, const SimHooks *) {
    const SimAudioSink *sink = audio_shell_sink();
    dump_predrc(sink->fm_count ? *sink->fm_count : 0, sink->psg_count ? *sink->psg_count : 0);
    return 1;
}

}  // namespace

const uint32_t *app_frame_layout(int *stride, int *width, int *height) {
    int w = (g_machine.vdp.regs[12] & 0x01) ? 320 : 256;
    if (!s_video_frame.custom_video) {
        int extra = 0, canvas = 0, bars = 0, diag = 0;
        gvdp_get_widescreen(&extra, &canvas, &bars, &diag);
        // The extra columns are added on both sides, so each side may use at most half of what the
        // row stride leaves. A 320-pixel picture with 40 extra columns becomes 400 wide if the
        // stride has room.
        int limit = (kFrameStride - w) / 2;
        extra = extra < 0 ? 0 : extra > limit ? limit : extra;
        w += 2 * extra;
        // The canvas is a minimum width: 400 grows to a canvas of 426, while a wider picture stays
        // as it is.
        if (w < canvas) w = canvas;
    } else if (s_video_frame.custom_width > 0) {
        w = s_video_frame.custom_width;
    }
    int h = s_video_frame.custom_height ? int(s_video_frame.custom_height)
                                        : gvdp_output_height(&g_machine.vdp);
    // The earlier limit covers only the extra columns; a canvas or custom width can still exceed
    // the row, so the final width is cut here. A height out of range is not cut to the nearest
    // bound but replaced by 224.
    if (w > kFrameStride) w = kFrameStride;
    if (h <= 0 || h > kFrameRows) h = 224;
    s_screen_width = w;
    s_screen_height = h;
    *stride = int(s_frame_stride);
    *width = w;
    *height = h;
    return s_framebuf;
}

SimHooks app_frame_hooks() {
    // The frame buffer's sink behind the custom row producer.
    static constexpr VideoLineSink kLiveLines = {nullptr, own_scanline_sink, own_indexed_sink,
                                                 own_indexed_accepts, &s_custom_producer};
    // The record carries the address of kLiveLines, which is static so that it is still there
    // after this function returns.
    return SimHooks{live_pre_raster, &kLiveLines, live_post_drain, nullptr};
}

void app_presentation_config() {
    g_video_config.hd_requested = s_hd_requested;
    g_video_config.presentation_rate = g_app_config.presentation_rate;
    g_video_config.ws_user_on = s_ws_user_on;
    g_video_config.ws_bars_black = s_ws_bar_black;
    g_video_config.ws_bgdiag_on = s_ws_bgdiag_on;
    g_video_config.integer_scale = g_app_config.integer_scale;
    g_video_config.interlace_display_mode = s_interlace_display_mode;
    // Lines reach the frame buffer as ARGB only when it is shown, captured
    // or hashed: a benchmark frame is never converted.
    video_defer_conversion(1);
    // A line whose VRAM, VSRAM and registers are as the frame before had
    // them is not drawn again.
    gvdp_set_line_cache(1);
    // The PNG folders are handed over on the first call only; the settings above are copied again
    // on every call, so a menu change takes effect by calling this again.
    static bool folders_set = false;
    if (!folders_set) {
        folders_set = true;
        rp_png_set_folders(s_data_dir, s_exe_dir);
    }
}

// Capture is switched on only if its frames could be allocated; otherwise it is left as it was.
void app_hd_start() {
    if (gvdp_hd_alloc()) gvdp_hd_set_enabled(true);
}

SDL_Texture *app_hd_present(SDL_Renderer *renderer, SDL_Texture *texture, int width, int height) {
    // A custom video frame has no HD capture behind it; it goes through the
    // frame texture.
    if (s_video_frame.custom_video) return nullptr;
    // A failed creation is remembered, so it is neither retried nor reported on every frame.
    // app_hd_destroy clears the mark and allows a new attempt.
    if (!s_hd_gpu && !s_hd_tried) {
        s_hd_tried = true;
        s_hd_gpu = genesis_hd_gpu_create(renderer, texture);
        if (!s_hd_gpu) std::fputs("[HD_GPU] unavailable; native presentation retained\n", stderr);
    }
    if (!s_hd_gpu) return nullptr;
    uint32_t *frame = gvdp_hd_acquire();
    if (!frame) return nullptr;
    // Only a valid capture of the picture being presented is drawn.
    SDL_Texture *out = nullptr;
    // The sizes must agree as well: a capture 256 pixels wide is refused when the picture is now
    // 320 wide, and the result stays null.
    if (frame[kHdValid] && frame[kHdWidth] == uint32_t(width) &&
        frame[kHdExpectedLines] == uint32_t(height))
        out = genesis_hd_gpu_render(s_hd_gpu, frame, s_hd_scale,
                                    s_color_lut_on ? &s_color_lut : nullptr);
    // Every acquired frame is given back, also one that was not drawn, and only after the renderer
    // has used it.
    gvdp_hd_release(frame);
    return out;
}

void app_hd_destroy() {
    genesis_hd_gpu_destroy(s_hd_gpu);
    s_hd_gpu = nullptr;
    s_hd_tried = false;
}

void app_write_out_captures() {
    if (!genesis_host_stream_flush_all()) std::fputs("[capture] final write failed\n", stderr);
}

void report_native_instruction_share() {
    auto line = [](const char *cpu, uint64_t native, uint64_t interp) {
        std::fprintf(
            stderr,
            "[NATIVE-SHARE] processor=%s unit=guest_instructions native=%llu interpreted=%llu "
            "native_percent=",
            cpu, (unsigned long long)native, (unsigned long long)interp);
        // With no instructions counted the share would be 0 divided by 0, so n/a is printed
        // instead.
        if (native + interp == 0) std::fputs("n/a\n", stderr);
        else std::fprintf(stderr, "%.6f\n", double(native) * 100.0 / double(native + interp));
    };
    // The native counter also includes the instructions accounted to the interpreter, so they are
    // taken off it and added to the other side with the capsule returns. A count of 1000 with 200
    // accounted and 50 returns gives 800 native and 250 interpreted, or 76.190476 percent.
    line("M68000", g_native_insn_count - g_m68ki_retired_accounted_insns,
         g_m68ki_retired_accounted_insns + g_m68ki_retired_capsule_returns);
    line("Z80", z80_runtime_native_steps(), z80_runtime_fallback_steps());
}
