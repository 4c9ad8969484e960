// The process around the machine: start-up, the frame loop, presentation and
// shutdown. The shell calls the machine, video, sound and input layers
// directly; the services a build may leave out (launcher, mods, states,
// replay) are reached through g_app_services (app/app_services.h).
#pragma once

#include <cstddef>
#include <cstdint>

// The size of the one accepted cartridge image, which start-up checks
// before its CRC-32.
inline constexpr uint32_t kAppRomSize = 2097152;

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

// Player 1's pad state shortcuts (the [controller.states] record: enabled,
// save, load, rewind buttons with -2 "original" and -1 "none", activation 0
// direct or 1 selector) over one frame's overlay mask (bit 0 Back, 1 right
// stick, 2 right shoulder, 3-6 d-pad, 7 A, 8 B, 9 X) and the previous one.
struct AppPadStates {
    int32_t enabled, save, load, rewind, activation;
};
// The window a newly held combination asks for: 1 rewind strip (Back +
// right stick, rewind "original"), 2 slot grid (Back + right shoulder, load
// "original"), else 0. pad_in_device: player 1's device includes the pad.
int app_pad_states_combo(const AppPadStates *s, int pad_in_device, uint32_t mask, uint32_t prev);

// One frame of the pad shortcuts after the events: the combinations, a
// pending rewind request, quick saves (through the save-state service) and
// the start of a pad hold-to-load. pending_* are the requests the pad raised
// (quick save/load as slot numbers, 0 none); input_allowed: the menu does
// not hold the input; focused: the window holds input focus (needed by a
// pending rewind, the selector's grid and a hold). Returns the window it
// opened (1, 2) or 0.
struct AppPadFrame {
    uint32_t mask, prev;
    int pad_in_device, pending_rewind, pending_save, pending_load, input_allowed, focused;
    uint32_t now_ms;
};
// One pass of the hold-to-load gesture over the local states' hold record:
// cancelled when not allowed, when Shift is held during a keyboard hold or
// when the clock ran backwards; fires once after more than 1,499 ms.
// Returns the slot to load now (the caller loads it), or 0.
int app_load_hold_step(uint64_t now_ms, int allowed, int shift_held);
// A pad hold starts in the local states' hold record.
int app_pad_states_frame(const AppPadStates *s, const AppPadFrame *f);

// The pad side of one SDL event, before the shell handles it: controllers
// added and removed during the run, player 1's shortcut buttons, and the
// pending requests an event drops. focused: the window holds input focus.
// Returns 1 when the event ends a pad hold (the caller cancels it).
int app_pad_event(const union SDL_Event *event, int focused);

// Every event of the game window goes here first, from the frame loop and
// from the states window: a keyboard hold ends when its key is released,
// a pad hold when the pad event ends it (app_pad_event), and any hold when
// the window loses focus, is hidden or minimized.
void app_load_hold_event(const union SDL_Event *event, struct SDL_Window *window);

// 1 while a key or button that drives the states window is down: Return,
// Space, S, F7 or F8 in keys (SDL's keyboard state, may be null), or Back,
// right stick, right shoulder, A or B in pad_mask (player 1's overlay mask).
// After the window closes the game waits until this is 0.
int app_states_keys_held(const uint8_t *keys, uint32_t pad_mask);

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
int app_sram_autosave_check(AppSramAutosave *state, uint32_t frame, const uint8_t *bytes,
                            uint32_t size, int (*flush)(void));
void genesis_host_wait_until(uint64_t deadline, uint64_t frequency);
}
