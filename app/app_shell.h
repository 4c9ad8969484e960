// The process around the machine: start-up, the frame loop, presentation and
// shutdown. The machine core, sound, input, save states, launcher and mods
// are reached through AppShellOps; every member may be null, and a null
// member is the least behaviour that keeps a run going (no machine: idle
// frames on a black picture; no audio: a silent run).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/sim_hooks.h"
#include "runtime/sim_input.h"

struct SDL_Renderer;
struct SDL_Texture;

extern "C" {

struct AppAudioStats {
    uint32_t flushes;
    uint64_t mixed_fm_frames, mixed_psg_frames, pushed_frames, overflow_drops;
};

struct AppNativeCounts {
    uint64_t m68k_native, m68k_interpreted, z80_native, z80_interpreted;
    uint64_t register_spans, direct_calls, direct_tails;
};

struct AppShellOps {
    // Input map and pads.
    void (*input_defaults)(void);
    void (*open_pads)(void);                 // players 1 and 2 take pads
    void (*close_pads)(void);
    void (*collect_input)(SimInput *out, uint32_t frame);
    void (*gameplay_capture_changed)(void *user, int open);
    int (*fast_forward_pad)(void);           // player 1 holds Back on a 3-button pad
    int (*consume_quicksave)(void);          // pending pad quick save: slot or 0
    int (*consume_quickload)(void);
    // Input script (after each frame): returns 1 and the code when the script
    // asks the run to end.
    int (*input_script_load)(const char *path);
    int (*input_script_after_frame)(uint32_t frame, int *exit_code);

    // Machine.
    void (*refuse_shadow_stacks)(void);
    void (*machine_reset)(void);
    int (*start_game)(void);                 // main fiber + game fiber; 1 when created
    void (*stop_game)(void);
    int (*sim_step)(const SimInput *input, const SimAudioSink *sink, const SimHooks *hooks);
    SimHooks (*frame_hooks)(void);           // the hook record of presented frames
    // Picture after a step: pixels, stride in pixels and active size.
    const uint32_t *(*frame_pixels)(int *stride, int *width, int *height);
    uint64_t (*framebuf_hash)(void);
    uint64_t (*state_hash)(uint64_t *audio_state_hash);
    void (*native_counts)(AppNativeCounts *out);
    void (*stage_report)(uint32_t frames);
    void (*z80_sync_report)(void);
    uint64_t (*frame_count)(void);
    // The interpreter's executed-PC coverage: present once anything ran in it.
    int (*exec_coverage_present)(void);
    int (*exec_covered)(uint32_t address);

    // Presentation: colour model from GENESIS_SCREEN, logical size, PNG.
    void (*screen_model)(const char *name);
    // Present-time colour mapping (active when the model is on) into dst.
    int (*color_model_on)(void);
    void (*color_map_frame)(const uint32_t *src, uint32_t *dst, int width, int height, int stride);
    // Presentation settings settled by start-up, handed to the video layer.
    void (*presentation_config)(void);
    void (*profiler_begin)(void);
    // Stage profiler: switch the charged stage (returns the previous one) and
    // count units (stage and unit numbers of the profiler).
    int (*stage_enter)(int stage);
    void (*unit_add)(int unit, uint64_t count);
    // HD output: start-up allocation, the newest capture frame drawn on the
    // GPU (null: present the native frame), and the presenter's teardown
    // (also on render-device resets).
    void (*hd_start)(void);
    SDL_Texture *(*hd_present)(SDL_Renderer *renderer, SDL_Texture *texture, int width, int height);
    void (*hd_destroy)(void);
    void (*update_logical_size)(SDL_Renderer *renderer, int width, int height);
    int (*write_png_argb)(const char *path, const uint32_t *pixels, int width, int height, int stride);
    void (*write_screenshot)(const char *path);

    // Sound.
    void (*sound_init)(int bypass_filter);
    // The sound layer's sink for the step (cleared before each step); null = the shell's own buffers.
    SimAudioSink *(*audio_sink)(void);
    void (*audio_sink_clear)(void);
    void (*set_psg_vol_div)(int divisor);
    void (*set_auto_presses)(uint32_t start_frame, uint32_t right_frame);  // 0 = none
    int (*fm_shadow_armed)(void);
    int (*audio_open)(int frequency, int volume);  // 1 with a device and a started bridge
    int (*audio_device_open)(void);
    void (*audio_close)(void);
    void (*audio_set_playback_enabled)(int on);
    void (*audio_flush)(uint32_t frame, int play, uint32_t fm_frames, uint32_t psg_samples);
    int (*wav_start)(const char *path);
    void (*wav_stop)(void);
    int (*wav_open)(void);
    void (*audio_stats)(AppAudioStats *out);
    void (*chip_trace_dump)(void);
    void (*snd_trace_dump)(void);
    uint64_t (*audio_conceals)(void);       // the bridge's conceal count, for the hitch ring
    // The audio side's timing copied into hitch entries: repeated frames,
    // device-lock wait, longest callback, bridge fill (microseconds).
    void (*audio_timing)(uint64_t *repeated, uint32_t *lock_us, uint32_t *callback_us, uint32_t *fill_us);
    uint32_t (*audio_queued_bytes)(void);   // bytes queued at the device ("[AUDIO-Q]")

    // Save states and battery RAM.
    int (*save_state_file)(const char *path);
    int (*load_state_file)(const char *path);
    void (*sram_init_and_load)(const char *rom_path);
    int (*sram_flush)(void);                 // synchronous write of the window
    void (*sram_complete)(void);

    // Launcher and mods.
    int (*run_launcher)(const char *title, const char *filled_in, char *result, size_t result_size,
                        const char *settings_path, const char *rom_cfg_path);
    void (*preloaded_mod_initialize)(const char *settings_path, const char *game);
    int (*replay_restore_mods)(const char *settings_path, const char *replay_path);
};

extern AppShellOps g_app_ops;

// For layers whose headers carry their own copy of the SimInput record (the
// same 20-byte layout): installs the collector through an untyped pointer.
void app_shell_set_input_collector(void (*collect)(void *out, uint32_t frame));

extern int s_original_rom_identity_valid;
extern uint32_t s_original_rom_crc;
extern char g_app_image_hash[65];
extern int s_hd_scale;
extern int s_hd_requested;
extern int s_ws_bar_black;
extern int s_ws_bgdiag_on;
extern int s_interlace_display_mode;
extern int g_pacing_mode;
extern char s_stage_renderer[48];

// Hold-to-load: a quick slot loads once its key has been held for 1.5 s.
struct AppLoadHold {
    uint32_t start_ms;
    int state;  // 0 idle, 1 started by a pad, 2 started by a key
    int slot;   // 1..9
    int fired;
};
void app_load_hold_begin(AppLoadHold *hold, int state, int slot, uint32_t now_ms);
void app_load_hold_cancel(AppLoadHold *hold);
// One check while a hold runs: cancelled when not allowed, Shift is held or
// the clock ran backwards; fires once after more than 1,499 ms. Returns the
// slot to load now, or 0.
int app_load_hold_step(AppLoadHold *hold, uint32_t now_ms, int allowed, int shift_held);

// Launcher callback for each newly chosen image: clears the image hash and,
// for a non-empty path, stores the SHA-256 of the whole file. Checks no
// identity; returns 0 when the file cannot be read (the launcher then
// refuses the image), else 1.
int preloaded_verified_rom_changed(const char *path);
// The image hash under its lock (64 hex digits, empty when unset).
void app_image_hash(char out[65]);

// The process entry: start-up, frame loop, shutdown; returns the exit status.
int app_main(int argc, char **argv);

// FramePacer and the wait of presentation.
struct FramePacer {
    uint64_t next_deadline;
    uint64_t whole_ticks;
    double frac_ticks;
    double frac_acc;
    uint64_t rational_acc;
    uint32_t rational_num, rational_den;
    uint32_t started;
};
uint64_t retro_frame_pacer_deadline(FramePacer *pacer, uint64_t now);
// Whole and fractional ticks per frame for a rate (both 0: no pacing).
void app_pacer_setup(FramePacer *pacer, uint64_t frequency, double rate);

// Battery-RAM autosave: a change is persisted once the window has stayed
// unchanged for more than 29 frames. Returns 1 when flush ran this check.
struct AppSramAutosave {
    uint64_t hash;
    int dirty;
    uint32_t dirty_at;
};
int app_sram_autosave_check(AppSramAutosave *state, uint32_t frame, const uint8_t *bytes, uint32_t size,
                            int (*flush)(void));
void genesis_host_wait_until(uint64_t deadline, uint64_t frequency);

}
