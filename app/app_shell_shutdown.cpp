// Shutdown: the reports after the loop and the release of everything
// start-up made.

#include "app/app_shell_run.h"

#include "app/app_present.h"
#include "app/app_services.h"
#include "app/engine_worker.h"
#include "app/runtime_evidence.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/rab.h"
#include "input/pad_input.h"
#include "runtime/bus/guest_access.h"
#include "runtime/cpu.h"
#include "runtime/dispatch/floor_capsule.h"
#include "runtime/m68k/m68k_interp.h"
#include "runtime/schedule/fiber.h"
#include "runtime/schedule/guest_time.h"
#include "state/host_state_writer.h"
#include "state/local_states.h"
#include "state/rb_probe.h"
#include "video/png_writer.h"
#include "video/stage_profiler.h"

namespace app_shell {

// --- shutdown -------------------------------------------------------------------

void print_benchmark(Run &r) {
    // The interval began in step_pacer and ends here, so it covers the loop and the reports that
    // ran before this one. A zero frequency is replaced by 1 to keep the division defined.
    double seconds = double(perf_now() - r.bench_start) / double(r.freq ? r.freq : 1);
    double cpu = benchmark_process_cpu_seconds() - r.cpu_start;
    uint64_t audio_hash = 0;
    // One call yields both hashes: the state hash is returned and the audio hash comes back
    // through the pointer.
    uint64_t state = g_app_services.states.state_hash(&audio_hash);
    // The result may be null; the delivery counters are then printed as 0.
    const AudioDeliveryStats *delivery = audio_delivery_stats();
    rab_stats bridge = {};
    audio_bridge_stats(&bridge);
    // With both modes set, the benchmark's frame count and scope win over the measurement's.
    uint32_t requested = r.benchmark ? r.o.benchmark_frames : r.o.measure_frames;
    const char *scope = r.benchmark ? "uncapped-core"
                                    : (r.o.runtime_uncapped ? "uncapped-runtime" : "paced-runtime");
    // One prefixed line holding a JSON object. 600 frames in 10 seconds give fps 60.000 and
    // ms_per_frame 16.666667; zero seconds or zero frames print 0 instead of dividing. "complete"
    // is true only when the frame count equals the request exactly, so 599 of 600 prints false.
    // The cycle fields are constant zeros.
    std::fprintf(
        stdout,
        "KORVANE_BENCHMARK "
        "{\"game\":\"%s\",\"frames\":%u,\"seconds\":%.9f,\"fps\":%.3f,\"ms_per_frame\":%.6f,"
        "\"cpu_seconds\":%.9f,\"cpu_fps\":%.3f,\"cpu_cycles\":%llu,\"cycles_per_frame\":%.3f,"
        "\"state_fnv1a64\":\"%016llX\",\"audio_state_fnv1a64\":\"%016llX\",\"vdp_plane_impl\":\"%"
        "s\","
        "\"host_wait_native\":%s,\"rb_digest_impl\":\"%s\",\"workload_scope\":\"%s\",\"requested_"
        "frames\":%u,"
        "\"complete\":%s,\"audio_flushes\":%u,\"mixed_fm_frames\":%llu,\"mixed_psg_frames\":%llu,"
        "\"audio_pushed_frames\":%llu,\"audio_overflow_drops\":%llu,\"native_register_spans\":%llu,"
        "\"native_direct_calls\":%llu,\"native_direct_tails\":%llu}\n",
        kGameId, r.frame, seconds, seconds > 0 ? r.frame / seconds : 0.0,
        r.frame ? seconds * 1000.0 / r.frame : 0.0, cpu, cpu > 0 ? r.frame / cpu : 0.0, 0ull, 0.0,
        (unsigned long long)state, (unsigned long long)audio_hash, "BATCHED", "false",
        "XXH64-v0.8.3", scope, requested, r.frame == requested ? "true" : "false",
        delivery ? delivery->flushes : 0u,
        (unsigned long long)(delivery ? delivery->fm_frames_total : 0),
        (unsigned long long)(delivery ? delivery->out_frames_total : 0),
        (unsigned long long)bridge.frames_pushed, (unsigned long long)bridge.overflows,
        (unsigned long long)g_native_span_count, (unsigned long long)g_native_direct_calls,
        (unsigned long long)g_native_direct_tails);
    std::fflush(stdout);
}

// The file was opened at start-up, so that one which cannot be written
// ends the run before it starts.
void write_exec_coverage(FILE *f, const char *out) {
    std::fputs(
        "# executed-PC coverage from the Tier-3 interpreter (m68k_interp). One word-aligned "
        "address per line.\n",
        f);
    // The embedded newline is followed by its own "#", so the header stays made of comment lines
    // that a reader of the addresses can skip.
    std::fprintf(f,
                 "# lle_build=%d \xE2\x80\x94 in the named LLE build this is "
                 "the\n# complete set "
                 "for the run; otherwise it is floor capsules only.\n",
                 0);
    // Without coverage data the file keeps just its header. This path closes the file too, since
    // the caller only drops its pointer.
    if (!m68k_interp_exec_cov()) {
        std::fclose(f);
        std::fprintf(stderr,
                     "[EXECCOV] nothing was interpreted this run; '%s' has no addresses. Select "
                     "GENESIS_EXECUTION_PROFILE=lle to interpret the whole program.\n",
                     out);
        return;
    }
    long n = 0;
    // 68000 instructions start on even addresses, so stepping by 2 misses none. The list comes out
    // ascending and ends below kRomBufferSize; address 0x200 is written as 000200.
    for (uint32_t a = 0; a < kRomBufferSize; a += 2)
        if (m68k_interp_covered(a)) {
            std::fprintf(f, "%06X\n", a);
            n++;
        }
    std::fclose(f);
    std::fprintf(stderr, "[EXECCOV] wrote %ld executed PCs to %s\n", n, out);
}

// Clearing the pointer after write_exec_coverage has closed the file makes a second call do
// nothing.
void finish_exec_coverage(Run &r) {
    if (!r.exec_coverage) return;
    write_exec_coverage(r.exec_coverage, r.o.exec_coverage_out);
    r.exec_coverage = nullptr;
}

// The reports after the loop, in their fixed order.
void end_of_run_reports(Run &r) {
    close_present_trace(r, r.frame);
    g_app_services.states.sram_complete();
    if (r.capture) {
        // Only a capture run ends its WAV here. A recording started by --wav in another run is
        // still active and is stopped in release_everything.
        if (audio_wav_active()) audio_wav_stop();
        std::fprintf(stderr, "[capture] frames_written=%u present=%dx%d wav=%s last_frame=%u\n",
                     r.capture_written, r.o.capture_w, r.o.capture_h,
                     r.o.capture_wav ? r.o.capture_wav : "none", r.frame);
    }
    // The dump switch also brings out the session, stage and interpreter reports below, which a
    // run ended by a quit otherwise leaves out.
    bool dump = env_on("GENESIS_HOST_TIMING_DUMP");
    if (dump) host_timing_dump(stderr);
    if (!r.quit || dump)
        std::fprintf(stderr, "[session] loop ended: running=%d frame=%u\n", r.running ? 1 : 0,
                     r.frame);
    if (env_on("GENESIS_RUN_DONE")) {
        // Receives the audio hash, which this line does not print.
        uint64_t a;
        std::fprintf(stderr, "RUN_DONE frames=%u state=%016llx\n", r.frame,
                     (unsigned long long)g_app_services.states.state_hash(&a));
    }
    const char *shot = std::getenv("GENESIS_SCREENSHOT_AT_EXIT");
    // Taken while the window, renderer and game fiber still exist; release_everything destroys
    // them afterwards.
    if (shot && *shot) runner_write_screenshot_file(shot);
    rb_probe_report();
    if (r.o.max_frames) std::fprintf(stdout, "[DONE] %u frames completed\n", r.frame);
    if (r.benchmark || r.measure) print_benchmark(r);
    if (!r.quit || dump) {
        print_stage_report(r.frame);
        std::fprintf(stderr,
                     "[INTERP] hybrid_jmp/call_interpret: %d total calls, %d unique true-miss "
                     "addrs, %llu raw miss "
                     "events\n",
                     0, int(floor_interp_seen_count()), (unsigned long long)g_miss_count_any);
        std::fprintf(stderr, "[VBLA] cvblank_fires=%llu VBla_Exit=%d VBla_Music=%d loc_B88=%d\n",
                     0ull, 0, 0, 0);
        report_z80_sync();
    }
    finish_exec_coverage(r);
}

// Everything start-up made, released in reverse.
void release_everything(Run &r) {
    // A state file still being finished in the background is waited for
    // first, with the sound off; host streams are written out once the
    // battery RAM is stored.
    if (host_state_writer) audio_set_playback_enabled(0);
    host_state_shutdown();
    g_app_services.states.sram_complete();
    // A benchmark never writes the battery RAM back, and an unchanged one is not rewritten. The
    // store has to come before sram_release.
    if (!r.benchmark && r.sram.dirty) g_app_services.states.sram_store();
    g_app_services.states.sram_release();
    if (r.framelog) std::fclose(r.framelog);
    r.framelog = nullptr;
    // False when end_of_run_reports has already stopped a capture's WAV.
    if (audio_wav_active()) audio_wav_stop();
    app_write_out_captures();
    g_app_services.states.shutdown();
    if (r.evidence_opened) runtime_evidence_flush();
    fiber_destroy();
    audio_close();
    // When step_sound installed the worker it also registered this function with atexit, so it
    // runs once more at process exit and must tolerate that.
    shadow_worker_cleanup();
    app_hd_destroy();
    local_states_cancel_hold();
    load_hold_texture_destroy();
    // SDL_DestroyRenderer frees the textures of its renderer, so destroying this one after it
    // would use a dead pointer.
    if (r.texture) SDL_DestroyTexture(r.texture);
    // The six pads closed and the pad's pending state requests dropped. The
    // player limit (2) and the assignment mode (off) are fixed in this
    // build, so there is nothing of them to put back.
    pad_input_shutdown();
    recomp_runtime_ui_destroy(r.menu);
    // Drops the window, renderer and texture pointers that step_runtime_menu copied in, before the
    // renderer and window go.
    s_runtime_ui = {};
    if (r.renderer) SDL_DestroyRenderer(r.renderer);
    if (r.window) SDL_DestroyWindow(r.window);
    g_app_services.replay.shutdown();
    // Also ends the video subsystem that settle_video_driver kept started for the whole run.
    SDL_Quit();
    // The ROM is read from g_rom itself (guest_rom_word); no separate word
    // view of it is made, so none is freed here.
    std::fflush(stdout);
}

int shutdown(Run &r) {
    // Reports go first because they read the states and counters that the release tears down.
    end_of_run_reports(r);
    release_everything(r);
    // Read after replay.shutdown() has run, so the status must outlive it. A nonzero replay status
    // takes precedence over the capture and measurement failures.
    if (int status = g_app_services.replay.exit_status()) return status;
    if (r.capture_failed) return 2;
    // A measurement cut short fails the process: 480 frames of a requested 600 return 2.
    if (r.measure && r.frame != r.o.measure_frames) return 2;
    return 0;
}

}  // namespace app_shell
