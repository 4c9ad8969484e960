// The process around the machine: start-up, the frame loop, presentation and
// shutdown. The shell calls the machine, video, sound and input layers
// directly; the services a build may leave out (launcher, mods, states,
// replay) are reached through g_app_services (app/app_services.h).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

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
