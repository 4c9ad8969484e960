// tvxq77: the composition root. Installs the neighbouring layers linked into
// this build into the shell's service table, then runs the shell. A service
// whose layer is not part of the build yet keeps the shell's least default.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "app/app_config.h"
#include "app/app_shell.h"
#include "app/crash_report.h"
#include "app/runtime_evidence.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/rab.h"
#include "app/wire_input.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/machine_links.h"
#include "audio/audio_events.h"
#include "audio/fm_shadow.h"
#include "app/engine_worker.h"
#include "audio/ym2612.h"
#include "audio/z80_runtime.h"
#include "game/game_links.h"
#include "runtime/dispatch_state.h"
#include "runtime/fiber.h"
#include "runtime/gbus.h"
#include "runtime/guest_access.h"
#include "runtime/guest_time.h"
#include "runtime/m68k_interp.h"
#include "runtime/runtime_state.h"
#include "runtime/sim_step.h"
#include "video/color_lut.h"
#include "video/framebuffer.h"
#include "video/gvdp_render.h"
#include "video/hd_capture.h"
#include "video/hd_gpu.h"
#include "video/line_sinks.h"
#include "video/png_writer.h"
#include "video/stage_profiler.h"
#include "z80_pages/z80_pages.h"
#include "app/app_paths.h"

namespace {

int audio_open(int frequency, int volume) { return audio_open_device(frequency, volume) == 0; }
int audio_is_open() { return audio_device_open() ? 1 : 0; }
int wav_start(const char *path) { return audio_wav_start(path) == 0; }
int wav_open() { return audio_wav_active() ? 1 : 0; }
void audio_stats(AppAudioStats *out) {
    const AudioDeliveryStats *s = audio_delivery_stats();
    if (!s) return;
    out->flushes = s->flushes;
    out->mixed_fm_frames = s->fm_frames_total;
    out->mixed_psg_frames = s->out_frames_total;
    rab_stats rs = {};
    if (audio_bridge_stats(&rs)) {
        out->pushed_frames = rs.frames_pushed;
        out->overflow_drops = rs.overflows;
    }
}

// Sound chips at start-up: the FM shadow's switches, then the mixer.
void sound_init(int bypass_filter) {
    audio_mixer_set_shadow_ops(fm_shadow_ops());
    fm_shadow_configure_from_env();
    audio_mixer_init(bypass_filter);
}

void mixer_executor(AudioJobFn job1, uintptr_t a1, AudioJobFn job2, uintptr_t a2, void *context) {
    execute_shadow_jobs(job1, a1, job2, a2, static_cast<EngineWorker *>(context));
}
void shadow_executor_changed(ShadowExecutor executor, EngineWorker *worker) {
    if (executor) audio_mixer_set_executor(mixer_executor, worker);
    else audio_mixer_set_executor(nullptr, nullptr);
}
int shadow_armed() { return fm_shadow_armed(); }

uint64_t audio_conceals() {
    const AudioHostTiming *t = audio_host_timing();
    return t ? t->conceals : 0;
}
void audio_timing(uint64_t *repeated, uint32_t *lock_us, uint32_t *callback_us, uint32_t *fill_us) {
    const AudioHostTiming *t = audio_host_timing();
    if (!t) return;
    *repeated = t->repeated;
    *lock_us = t->lock_wait_us;
    *callback_us = t->callback_peak_us;
    *fill_us = t->fill_us;
}
uint32_t audio_queued_bytes() { return SDL_GetQueuedAudioSize(1); }

void set_psg_vol_div(int d) { audio_mixer_set_psg_vol_div(d); }

// --- machine and picture ---------------------------------------------------

int start_game() {
    fiber_convert_thread();
    return game_fiber_exists();
}

int live_post_drain(void *, const SimHooks *) {
    const SimAudioSink *sink = audio_shell_sink();
    dump_predrc(sink && sink->fm_count ? *sink->fm_count : 0, sink && sink->psg_count ? *sink->psg_count : 0);
    return 1;
}

SimHooks frame_hooks() {
    return SimHooks{live_pre_raster, genesis_indexed_sink_adapter, &s_direct_pixels, live_post_drain, nullptr,
                    &s_custom_producer};
}

// The picture size after a step: 40- or 32-cell width plus the widescreen
// columns, or the custom video frame's size.
const uint32_t *frame_pixels(int *stride, int *width, int *height) {
    int w = (g_machine.vdp.regs[12] & 0x01) ? 320 : 256;
    if (!s_video_frame.custom_video) {
        int extra = 0, canvas = 0, bars = 0, diag = 0;
        gvdp_get_widescreen(&extra, &canvas, &bars, &diag);
        int limit = (kFrameStride - w) / 2;
        extra = extra < 0 ? 0 : extra > limit ? limit : extra;
        w += 2 * extra;
        if (w < canvas) w = canvas;
    } else if (s_video_frame.custom_width > 0) {
        w = s_video_frame.custom_width;
    }
    int h = s_video_frame.custom_height ? (int)s_video_frame.custom_height : gvdp_output_height(&g_machine.vdp);
    if (w > kFrameStride) w = kFrameStride;
    if (h <= 0 || h > kFrameRows) h = 224;
    s_screen_width = w;
    s_screen_height = h;
    *stride = (int)s_frame_stride;
    *width = w;
    *height = h;
    return s_framebuf;
}

void update_logical(SDL_Renderer *renderer, int, int) { update_render_logical_size(renderer); }
int color_on() { return s_color_lut_on; }
void screen_model(const char *name) { color_lut_select(name && *name ? name : nullptr); }

void native_counts(AppNativeCounts *c) {
    c->m68k_native = g_native_insn_count - g_m68ki_retired_accounted_insns;
    c->m68k_interpreted = g_m68ki_retired_accounted_insns + g_m68ki_retired_capsule_returns;
    c->z80_native = z80_runtime_native_steps();
    c->z80_interpreted = z80_runtime_fallback_steps();
    c->register_spans = g_native_span_count;
    c->direct_calls = g_native_direct_calls;
    c->direct_tails = g_native_direct_tails;
}

void presentation_config() {
    g_video_config.hd_requested = s_hd_requested;
    g_video_config.presentation_rate = g_app_config.presentation_rate;
    g_video_config.ws_user_on = s_ws_user_on;
    g_video_config.ws_bars_black = s_ws_bar_black;
    g_video_config.ws_bgdiag_on = s_ws_bgdiag_on;
    g_video_config.integer_scale = g_app_config.integer_scale;
    g_video_config.interlace_display_mode = s_interlace_display_mode;
    static bool folders_set = false;
    if (!folders_set) {
        folders_set = true;
        rp_png_set_folders(s_data_dir, s_exe_dir);
    }
}

uint64_t frame_count() { return sim_step_ticks(); }
uint64_t guest_frame_count() { return g_frame_count; }
int exec_coverage_present() { return m68k_interp_exec_cov() != nullptr; }
int exec_covered(uint32_t address) { return m68k_interp_covered(address) ? 1 : 0; }

// --- HD output ---------------------------------------------------------------

HdGpu *s_hd_gpu = nullptr;
bool s_hd_tried = false;

void hd_start() {
    if (gvdp_hd_alloc()) gvdp_hd_set_enabled(true);
}

SDL_Texture *hd_present(SDL_Renderer *renderer, SDL_Texture *texture, int width, int height) {
    // A custom video frame has no HD capture behind it; it goes through the
    // frame texture.
    if (s_video_frame.custom_video) return nullptr;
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
    if (frame[kHdValid] && frame[kHdWidth] == uint32_t(width) && frame[kHdExpectedLines] == uint32_t(height))
        out = genesis_hd_gpu_render(s_hd_gpu, frame, s_hd_scale, s_color_lut_on ? &s_color_lut : nullptr);
    gvdp_hd_release(frame);
    return out;
}

// A render-device reset makes the presenter again on the next frame.
void hd_destroy() {
    genesis_hd_gpu_destroy(s_hd_gpu);
    s_hd_gpu = nullptr;
    s_hd_tried = false;
}

void write_screenshot(const char *path) { runner_write_screenshot_file(path); }

int write_png(const char *path, const uint32_t *pixels, int width, int height, int stride) {
    return rp_png_write_argb(path, pixels, width, height, stride) == 0;
}

void unit_add(int unit, uint64_t count) { gstage_unit_add(unit, count); }
const char *renderer_name() { return s_stage_renderer[0] ? s_stage_renderer : nullptr; }
int hd_scale() { return s_hd_requested ? s_hd_scale : 0; }
int widescreen_on() { return s_ws_user_on; }
uint64_t z80_cycles() { return z80_runtime_progress(); }

void install_machine() {
    static const GstageReportSources k_sources = {nullptr, nullptr, nullptr, widescreen_on, renderer_name, hd_scale,
                                                  nullptr, z80_cycles, z80_runtime_native_steps,
                                                  z80_runtime_fallback_steps, z80_runtime_fallback_unique_pcs};
    gstage_set_report_sources(&k_sources);
    MachineLinks &l = g_machine_links;
    z80_runtime_install_links();
    z80_pages_install();
    l.audio_event_push = audio_event_push;
    l.audio_end_frame = audio_end_frame;
    l.colour_cb = colour_cb;
    l.colour_cache_rebuild = gvdp_colour_cache_rebuild;
    l.colour_cache_reset = gvdp_colour_cache_init;
    l.unlimited_sprites_get = gvdp_unlimited_sprites;
    l.unlimited_sprites_set = gvdp_set_unlimited_sprites;
    l.video_output_line = video_output_line;
    l.sprite_eval_line = gvdp_sprite_eval_line;
    l.gvdp_hd_reset = gvdp_hd_reset;
    l.gstage_enter = gstage_enter;
    l.gstage_frame_begin = gstage_frame_begin;
    l.gstage_frame_end = gstage_frame_end;
    l.gunit_add = gstage_unit_add;
    l.ym2612_save_state = ym2612_save_state;
    l.ym2612_load_state = ym2612_load_state;
    l.sega_psg_save = audio_psg_save_state;
    l.sega_psg_load = audio_psg_load_state;

    AppShellOps &o = g_app_ops;
    o.refuse_shadow_stacks = fiber_refuse_shadow_stacks;
    o.machine_reset = runtime_reset_all;
    o.start_game = start_game;
    o.stop_game = fiber_destroy;
    o.sim_step = genesis_sim_step;
    o.frame_hooks = frame_hooks;
    o.frame_pixels = frame_pixels;
    o.framebuf_hash = framebuf_active_hash;
    o.native_counts = native_counts;
    o.stage_report = print_stage_report;
    o.frame_count = frame_count;
    o.exec_coverage_present = exec_coverage_present;
    o.exec_covered = exec_covered;
    o.screen_model = screen_model;
    o.color_model_on = color_on;
    o.color_map_frame = color_lut_map_frame;
    o.update_logical_size = update_logical;
    o.write_png_argb = write_png;
    o.write_screenshot = write_screenshot;
    o.presentation_config = presentation_config;
    o.profiler_begin = gstage_begin;
    o.stage_enter = gstage_enter;
    o.unit_add = unit_add;
    o.hd_start = hd_start;
    o.hd_present = hd_present;
    o.hd_destroy = hd_destroy;
    o.z80_sync_report = report_z80_sync;
}

void install_services() {
    install_machine();
    app_wire_input();

    AppShellOps &o = g_app_ops;

    o.sound_init = sound_init;
    o.fm_shadow_armed = shadow_armed;
    g_shadow_executor_hook = shadow_executor_changed;
    o.audio_sink = audio_shell_sink;
    o.audio_sink_clear = audio_shell_sink_clear;
    o.audio_open = audio_open;
    o.audio_device_open = audio_is_open;
    o.audio_close = audio_close;
    o.audio_set_playback_enabled = audio_set_playback_enabled;
    o.audio_flush = audio_flush;
    o.wav_start = wav_start;
    o.wav_stop = audio_wav_stop;
    o.wav_open = wav_open;
    o.audio_stats = audio_stats;
    o.chip_trace_dump = chip_trace_dump;
    o.snd_trace_dump = snd_trace_dump;
    o.audio_conceals = audio_conceals;
    o.audio_timing = audio_timing;
    o.audio_queued_bytes = audio_queued_bytes;

    g_runtime_ui_services.set_master_volume = audio_mixer_set_master_volume;
    o.set_psg_vol_div = set_psg_vol_div;
    g_runtime_ui_services.set_filter_bypass = audio_mixer_set_filter_bypass;

    g_machine_links.crash_report_dump_persistent = crash_report_dump_persistent;
    g_machine_links.evidence_frame_end = runtime_evidence_frame;
    g_dispatch_evidence = {runtime_evidence_add, floor_record_coverage, runtime_evidence_sync};
    tvxq77_install_game();
    runtime_evidence_frame_source = guest_frame_count;
}

}  // namespace

int main(int argc, char **argv) {
    install_services();
    return app_main(argc, argv);
}
