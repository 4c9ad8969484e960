// One frame of the loop: input, the step, the after-frame diagnostics, sound,
// the input script's requests, battery-RAM autosave and presentation.

#include "app/app_shell_run.h"

#include <cstring>

#include "app/app_paths.h"
#include "app/app_present.h"
#include "app/app_services.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "base/file_open.h"
#include "base/fnv.h"
#include "game/frame_log.h"
#include "input/input_script.h"
#include "runtime/bus/cartridge.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/sim_step.h"
#include "state/host_state_writer.h"
#include "state/rb_probe.h"
#include "state/rb_state.h"
#include "video/line_sinks.h"
#include "video/png_writer.h"
#include "video/stage_profiler.h"

namespace app_shell {

// --- one frame ----------------------------------------------------------------

// The states window asked for by F7/F8 or the pad, and the pad's quick
// save and hold-to-load; while the window is open the pad drives it.
void pad_states(Run &r, bool menu_open) {
    const StateShortcutConfig &sc = g_input_map.shortcuts;
    const AppPadStates s = {sc.enabled, sc.save, sc.load, sc.rewind, sc.activation};
    AppPadFrame f = {};
    f.mask = gamepad_overlay_mask();
    f.prev = r.prev_overlay;
    f.pad_in_device = (g_input_map.player[0].device & 2) != 0;
    f.pending_rewind = gamepad_rewind_requested();
    f.pending_save = gamepad_consume_quicksave();
    f.pending_load = gamepad_consume_quickload();
    f.input_allowed = !menu_open;
    f.focused = window_focused(r);
    f.now_ms = SDL_GetTicks();
    r.prev_overlay = f.mask;
    const int asked = r.window_request;
    r.window_request = 0;
    AppStateService &st = g_app_services.states;
    if (!st.available) return;
    if (app_pad_states_frame(&s, &f)) {
        cancel_hold(r);
        return;
    }
    if (asked && !menu_open && st.open_window(asked)) cancel_hold(r);
}

// A states window the hotkeys or the pad opened runs until it closes, over
// the picture the game left; the game and its sound wait meanwhile. Then
// the pad's buttons are read afresh, so that buttons still held are no new
// shortcuts. Returns true when it ran (the frame is not emulated); a quit
// inside it ends the run as a closed window does.
bool run_states_window(Run &r) {
    if (!states_window_open()) return false;
    int stride, w, h;
    app_frame_layout(&stride, &w, &h);
    const uint32_t *upload = compose_picture(r, false, stride, &w, h);
    if (r.texture) {
        // As present() uploads it: the HD presenter may have shown the
        // last frame without it.
        const SDL_Rect area = {0, 0, w, h};
        SDL_UpdateTexture(r.texture, s_frame_texture_filtered ? nullptr : &area, upload,
                          stride * 4);
    }
    update_logical(r);
    int running = r.running ? 1 : 0;
    g_app_services.states.run_window(r.renderer, r.texture, &running, r.fast_forward ? 1 : 0);
    r.prev_overlay = gamepad_overlay_mask();
    if (!running) {
        r.running = false;
        r.quit = true;
        if (r.window) SDL_HideWindow(r.window);
        audio_close();
    }
    return true;
}

// Events, hotkeys, pad shortcuts and fast-forward; false when the loop ends.
// *skip: a states window ran instead of this frame.
bool frame_input(Run &r, bool *skip) {
    *skip = false;
    g_app_services.states.sram_complete();
    handle_events(r);
    if (!r.running) return false;
    bool menu_open = recomp_runtime_ui_is_open(r.menu);
    input_gameplay_capture_changed(nullptr, menu_open);
    pad_states(r, menu_open);
    if (run_states_window(r)) {
        *skip = true;
        return r.running;
    }
    run_hold(r);
    app_presentation_config();
    r.fast_forward = r.o.turbo != 0;
    if (!menu_open && !r.measure) {
        const Uint8 *keys = SDL_GetKeyboardState(nullptr);
        // Player 1 holding Back on a 3-button pad fast-forwards too.
        bool pad_ff = g_input_map.player[0].pad_type != 1 && (gamepad_overlay_mask() & 1u);
        if ((keys && keys[SDL_SCANCODE_TAB]) || pad_ff) r.fast_forward = true;
    }
    if (r.measure) r.fast_forward = false;
    audio_set_playback_enabled(!r.fast_forward);
    return true;
}

// One emulated frame; false when the step asks the loop to stop.
bool frame_simulate(Run &r) {
    pad_input_set_frame(r.frame);
    SimInput input;
    collect_sim_input(&input);
    SimAudioSink *sink = audio_shell_sink();
    audio_shell_sink_clear();
    SimHooks hooks = app_frame_hooks();
    // The determinism probe and self-test wrap the frame step when armed;
    // its re-simulated frames run with the pre-tick hook only (no sink).
    const bool probing = rb_probe_armed() != 0;
    if (probing) rb_probe_pre_tick();
    int ok = genesis_sim_step(&input, sink, &hooks);
    if (ok && probing) {
        const SimHooks resim = {hooks.pre_tick, nullptr, nullptr, hooks.user};
        rb_probe_post_tick(&resim);
    }
    // GENESIS_RB_DIGEST_EVERY: a digest after every frame, for profiles.
    static const bool digest_every = [] {
        const char *v = std::getenv("GENESIS_RB_DIGEST_EVERY");
        return v && *v && *v != '0';
    }();
    if (ok && digest_every) {
        rb_digest d;
        genesis_rb_digest(&d);
    }
    r.fm_count = sink->fm_count ? *sink->fm_count : 0;
    r.psg_count = sink->psg_count ? *sink->psg_count : 0;
    return ok != 0;
}

// After-frame diagnostics, in order.
void write_framelog(Run &r) {
    if (!r.framelog || r.frame > 9999) return;
    game_write_frame_log_line(r.framelog, r.frame, fnv1a64(g_ram, sizeof g_ram, kFnv64Basis));
    std::fflush(r.framelog);
}

void sound_dump_at_frame(Run &r) {
    if (!r.o.snd_dump_frame_given || r.frame != r.o.snd_dump_frame) return;
    chip_trace_dump();
    snd_trace_dump();
}

void sound_dump_at_vint(Run &r) {
    if (!r.o.snd_dump_vint_given || r.snd_vint_done) return;
    uint32_t vint = game_vblank_count();
    if (vint < r.o.snd_dump_vint) return;
    r.snd_vint_done = true;
    std::fprintf(stderr, "[CHIP-TRACE] vertical interrupt %u reached at frame %u\n", vint, r.frame);
    chip_trace_dump();
}

struct AfterFrameHook {
    const char *name;
    void (*run)(Run &r);
};
constexpr AfterFrameHook kAfterFrameHooks[] = {
    {"frame log", write_framelog},
    {"sound dump at a frame", sound_dump_at_frame},
    {"sound dump at a vertical interrupt", sound_dump_at_vint},
};

// The WAV file of a capture run covers the capture window; false when it
// cannot be opened (the run then fails).
bool capture_wav_window(Run &r) {
    if (!r.capture || !r.o.capture_wav) return true;
    if (!r.capture_wav_started && r.frame >= r.o.capture_from) {
        if (audio_wav_start(r.o.capture_wav) != 0) {
            std::fprintf(stderr, "[capture] failed to open %s\n", r.o.capture_wav);
            r.capture_failed = true;
            r.running = false;
            return false;
        }
        r.capture_wav_started = true;
    } else if (r.capture_wav_started && r.o.capture_to >= 0 && int64_t(r.frame) > r.o.capture_to &&
               audio_wav_active()) {
        audio_wav_stop();
    }
    return true;
}

void frame_audio(Run &r) {
    bool wav_open = audio_wav_active();
    if (!(r.fast_forward && !wav_open)) {
        int prev = gstage_enter(kGstageAudioOut);
        if ((r.audio_ok || wav_open) && r.psg_count)
            audio_flush(r.frame, !r.fast_forward, r.fm_count, r.psg_count);
        gstage_unit_add(kGunitAudioFlushes, 1);
        gstage_unit_add(kGunitMixFrames, r.psg_count);
        gstage_enter(prev);
    }
    if (r.debug.present && r.frame && r.frame % 300 == 0 && !r.fast_forward) {
        uint32_t queued = SDL_GetQueuedAudioSize(1);
        std::fprintf(stderr,
                     "[AUDIO-Q] frame=%u  queued=%u bytes (%.1f frames worth)  psg_count=%zu  "
                     "fm_count=%zu\n",
                     r.frame, queued, r.psg_count ? queued / (r.psg_count * 4.0) : 0.0,
                     size_t(r.psg_count), size_t(r.fm_count));
    }
}

void dump_file(const char *tag, const char *name, const uint8_t *bytes, size_t size,
               const char *extra) {
    char buf[512];
    const char *path = resolve_runner_path(name, buf);
    FILE *f = base_fopen_regular(path, "wb");
    if (!f) {
        std::fprintf(stderr, "[%s] failed to open %s\n", tag, path);
        return;
    }
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    if (ok) std::fprintf(stderr, "[%s] wrote %s%s\n", tag, path, extra);
    else std::fprintf(stderr, "[%s] failed while writing %s\n", tag, path);
}

void dump_vram(const char *name) {
    const uint8_t *reg = g_machine.vdp.regs;
    char extra[160];
    std::snprintf(extra, sizeof extra,
                  " (planeA=$%04X planeB=$%04X window=$%04X sprites=$%04X hscroll=$%04X)",
                  (reg[2] * 1024) & 0xE000, (reg[4] * 8192) & 0xE000, (reg[3] * 1024) & 0xF800,
                  (reg[5] * 512) & 0xFFFF, (reg[13] * 1024) & 0xFFFF);
    dump_file("VRAMDUMP", name, g_machine.vdp.vram, sizeof g_machine.vdp.vram, extra);
}

[[noreturn]] void script_exit(Run &r, int code);

// The input script's frame and the requests it left, in their fixed order.
void frame_script(Run &r) {
    if (!input_script_active()) return;
    input_script_after_frame(r.frame);
    InputScriptRequests *q = input_script_requests();
    if (q->save_state[0]) g_app_services.states.save_file(q->save_state);
    if (q->load_state[0]) {
        // A load that is not the hold's own ends a running hold.
        cancel_hold(r);
        g_app_services.states.load_file(q->load_state);
    }
    q->save_state[0] = q->load_state[0] = 0;
    if (q->restart_pc) {
        glue_restart_game_fiber(q->restart_pc);
        q->restart_pc = 0;
    }
    if (q->dump_ram[0]) {
        dump_file("RAMDUMP", q->dump_ram, g_ram, sizeof g_ram, "");
        q->dump_ram[0] = 0;
    }
    if (q->dump_vram[0]) {
        dump_vram(q->dump_vram);
        q->dump_vram[0] = 0;
    }
    if (q->screenshot[0]) {
        runner_write_screenshot_file(q->screenshot);
        q->screenshot[0] = 0;
    }
    if (q->exit_requested) {
        q->exit_requested = 0;
        script_exit(r, q->exit_code);
    }
}

// The script leaves the process from here, so the reports of the normal
// shutdown that still apply are written first.
void script_exit(Run &r, int code) {
    if (host_state_writer) audio_set_playback_enabled(0);
    host_state_shutdown();
    close_present_trace(r, r.frame);
    if (env_on("GENESIS_HOST_TIMING_DUMP")) host_timing_dump(stderr);
    std::fprintf(stderr, "[input_script] exiting per script directive (code=%d)\n", code);
    if (!r.benchmark) {
        uint8_t *bytes;
        uint32_t size;
        if (cartridge_sram_window(&bytes, &size) &&
            fnv1a64(bytes, size, kFnv64Basis) != r.sram.hash)
            r.sram.dirty = 1;
        if (r.sram.dirty) g_app_services.states.sram_store();
        g_app_services.states.sram_complete();
        g_app_services.states.sram_release();
    }
    audio_wav_stop();
    app_write_out_captures();
    finish_exec_coverage(r);
    // The rewind history is let go here as at the end of a run, so its
    // closing line says what it held.
    g_app_services.states.shutdown();
    print_stage_report(r.frame);
    g_app_services.replay.shutdown();
    report_z80_sync();
    std::fflush(stdout);
    std::exit(code);
}

void frame_hash(Run &r) {
    if (!r.o.hash_frames || r.frame % r.o.hash_frames != 0) return;
    int w, h;
    picture_size(&w, &h);
    std::fprintf(stdout, "[FBHASH] frame=%u w=%d h=%d hash=0x%016llX\n", r.frame, w, h,
                 (unsigned long long)framebuf_active_hash());
}

void sram_autosave(Run &r) {
    uint8_t *bytes;
    uint32_t size;
    if (!cartridge_sram_window(&bytes, &size)) return;
    app_sram_autosave_check(&r.sram, r.frame, bytes, size, g_app_services.states.sram_flush);
}

// Presentation, the PNG capture and the present itself; a failed capture
// ends the loop.
void frame_present(Run &r) {
    int prev_stage = gstage_enter(kGstagePresent);
    present(r);
    draw_load_hold(r.renderer);
    if (r.capture && r.o.capture_out) {
        uint32_t f = r.frame - 1;  // the frame just presented
        bool in_range =
            f >= r.o.capture_from && (r.o.capture_to < 0 || int64_t(f) <= r.o.capture_to);
        if (in_range && (f - r.o.capture_from) % r.o.capture_every == 0 && !capture_png(r)) {
            r.capture_failed = true;
            r.running = false;
        }
    }
    SDL_RenderPresent(r.renderer);
    gstage_unit_add(kGunitPresents, 1);
    gstage_enter(prev_stage);
    r.presents++;
}

// A slow frame, or one in which the audio bridge concealed a gap, goes into
// the hitch ring.
void record_hitch(Run &r, const FrameClock &clock) {
    if (r.fast_forward) return;
    uint32_t total = clock.since(clock.start);
    if (total > s_hitches.max_frame_us) s_hitches.max_frame_us = total;
    uint64_t conceal = audio_conceals();
    if (total > 49999 || conceal != r.prev_conceal) {
        HostHitch &h = s_hitches.e[s_hitches.events % 128];
        h = {};
        h.frame = r.frame;
        h.total_us = total;
        std::memcpy(h.phase_us, clock.us, sizeof clock.us);
        h.conceals = conceal;
        if (const AudioHostTiming *t = audio_host_timing()) {
            h.repeated = t->repeated;
            h.lock_us = t->lock_wait_us;
            h.callback_us = t->callback_peak_us;
            h.fill_us = t->fill_us;
        }
        s_hitches.events++;
    }
    r.prev_conceal = conceal;
}

// The rewind history takes the presented picture, unless the menu is over it.
void note_rewind_frame(Run &r) {
    if (recomp_runtime_ui_is_open(r.menu)) return;
    int prev = gstage_enter(kGstageRewind);
    int stride, w, h;
    const uint32_t *px = app_frame_layout(&stride, &w, &h);
    framebuf_resolve();
    g_app_services.states.note_frame(px, stride, w, h);
    gstage_enter(prev);
}

void frame_loop(Run &r) {
    while (r.running && (r.o.max_frames == 0 || r.frame < r.o.max_frames)) {
        FrameClock clock(r.freq);
        bool skip = false;
        if (!frame_input(r, &skip)) break;
        if (skip) continue;
        clock.end(kPhaseInput);
        bool stepped = frame_simulate(r);
        clock.end(kPhaseSimulation);
        int w, h;
        picture_size(&w, &h);  // publishes the picture size of this frame
        clock.end(kPhaseLayout);
        if (!stepped) {
            const bool finished = r.o.replay_diagnostic && g_app_services.replay.exit_status() == 0;
            // The diagnostic replay is the only post-drain hook of this build
            // (there is no reverse debugger to quit), so a stop is named as
            // the replay's.
            std::fputs(finished ? "[session] diagnostic replay completed\n"
                                : "[session] the diagnostic replay stopped before its end\n",
                       stderr);
            r.running = false;
            break;
        }
        for (const AfterFrameHook &hook : kAfterFrameHooks) hook.run(r);
        if (!capture_wav_window(r)) break;
        clock.end(kPhasePost);
        frame_audio(r);
        clock.end(kPhaseAudio);
        r.frame++;
        frame_script(r);
        frame_hash(r);
        if (r.benchmark) continue;
        sram_autosave(r);
        clock.end(kPhasePersistence);
        frame_present(r);
        clock.end(kPhasePacer);
        note_rewind_frame(r);
        clock.end(kPhasePresent);
        record_hitch(r, clock);
    }
}

}  // namespace app_shell

using namespace app_shell;

extern "C" {

int app_sram_autosave_check(AppSramAutosave *st, uint32_t n, const uint8_t *bytes, uint32_t size,
                            int (*flush)(void)) {
    uint64_t h = fnv1a64(bytes, size, kFnv64Basis);
    if (h != st->hash) {
        st->hash = h;
        st->dirty = 1;
        st->dirty_at = n;
        return 0;
    }
    if (st->dirty && n - st->dirty_at > 29u) {
        // A failed write keeps the flag so the next settled frame tries again.
        if (flush && flush()) st->dirty = 0;
        return 1;
    }
    return 0;
}

}  // extern "C"
