// The shell's own record of one run and the pieces its files share: the
// start-up steps (app_shell_startup.cpp), the frame loop (app_shell_frame.cpp),
// events and hotkeys (app_shell_events.cpp), presentation
// (app_shell_present.cpp), the frame's timing and the pacer
// (app_shell_timing.cpp) and shutdown (app_shell_shutdown.cpp). Only the shell
// includes it; everything else goes through app/app_shell.h.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_cli.h"
#include "app/app_config.h"
#include "app/app_shell.h"

struct RuntimeMenu;

namespace app_shell {

inline constexpr const char *kTitle = "Tovrik VXQ 77";
inline constexpr const char *kGameId = "TVXQ77";
inline constexpr uint32_t kRomSize = kAppRomSize;
inline constexpr double kDefaultRate = 60000.0 / 1001.0;

// A start-up step returns kGo to go on, or the exit status of the process.
inline constexpr int kGo = -1;

uint64_t perf_now();
bool env_on(const char *name);
bool image_digest(const uint8_t *data, size_t size, char hex[65]);
void store_image_hash(const char hex[65]);

// The parts of a frame the hitch ring times, in the ring's order. frame_loop
// runs them in another order (input, simulation, layout, post, audio,
// persistence, pacer, present); each phase starts where the one before it in
// that order ends and ends at its clock.end() in frame_loop, named below.
// A benchmark run ends the frame after the frame hash, so persistence, pacer
// and present stay 0 there.
enum FramePhase : int {
    kPhaseInput,        // ends after frame_input: events and shortcuts handled
    kPhaseSimulation,   // ends after frame_simulate: input collected, genesis_sim_step run
    kPhaseReserved,     // never ended: always 0
    kPhasePost,         // ends after the after-frame hooks and the capture-WAV window
    kPhaseAudio,        // ends after frame_audio: the audio flush
    kPhasePersistence,  // ends after sram_autosave: script actions, frame hash, autosave
    kPhasePresent,      // ends after note_rewind_frame: the rewind note, after presenting
    kPhaseLayout,       // ends after picture_size: the picture size of the step published
    kPhasePacer,        // ends after frame_present: pacer wait, PNG capture, SDL_RenderPresent
    kFramePhases
};

struct FrameClock {
    uint64_t frequency, start, mark;
    uint32_t us[kFramePhases];

    explicit FrameClock(uint64_t f) : frequency(f ? f : 1), start(perf_now()), mark(start), us{} {}
    uint32_t since(uint64_t from) const {
        return uint32_t((perf_now() - from) * 1000000 / frequency);
    }
    // Charges the time since the previous phase ended to `phase`.
    void end(FramePhase phase) {
        us[phase] = since(mark);
        mark = perf_now();
    }
};

struct HostHitch {
    uint32_t frame, total_us, phase_us[kFramePhases];
    uint64_t conceals, repeated;
    uint32_t lock_us, callback_us, fill_us;
};
struct HitchRing {
    HostHitch e[128];
    uint32_t events, max_frame_us;
};
extern HitchRing s_hitches;
void host_timing_dump(FILE *o);
uint64_t audio_conceals();

struct Run {
    int argc = 0;
    char **argv = nullptr;
    RunOptions o;
    bool benchmark = false, measure = false, capture = false, automated = false;
    std::string rom_path, settings_path, rom_cfg_path;
    uint8_t *rom_raw = nullptr;
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    RuntimeMenu *menu = nullptr;
    bool audio_ok = false;
    AppDebugIni debug = {};
    double target_rate = kDefaultRate;
    FramePacer pacer = {};
    uint64_t freq = 0;
    FILE *framelog = nullptr;
    FILE *exec_coverage = nullptr;  // --exec-coverage-out, opened at start, written at exit
    FILE *present_trace = nullptr;
    bool evidence_opened = false;
    int vsync_read = 0;
    int vsync_applied = -1;  // the state last set on the renderer, -1 before the first set
    // loop
    bool running = true, quit = false;
    bool fast_forward = false;
    uint32_t frame = 0;
    uint64_t presents = 0;
    uint64_t prev_conceal = 0;
    bool capture_failed = false;
    uint32_t capture_written = 0;
    bool capture_wav_started = false;
    bool snd_vint_done = false;
    uint64_t bench_start = 0;
    double cpu_start = 0;
    std::vector<uint32_t> present_buf;
    AppSramAutosave sram = {};
    // the states window: asked for by F7/F8 this frame (1 rewind, 2 slots),
    // and player 1's overlay mask of the previous frame
    int window_request = 0;
    uint32_t prev_overlay = 0;
    // menu pointer ownership: 0 none, 1 a finger, 2 the left mouse button
    int pointer_owner = 0;
    SDL_TouchID touch_id = 0;
    SDL_FingerID finger_id = 0;
    // the frame's sound, as the step left it in the mixer's sink
    uint32_t fm_count = 0, psg_count = 0;
};

// The run's small helpers (app_shell.cpp).
void picture_size(int *w, int *h);
void save_slot(int slot);
bool states_window_open();
int hold_state();
void cancel_hold(Run &);
void toggle_fullscreen(Run &r);
void update_logical(Run &r);

// Events and hotkeys (app_shell_events.cpp). catch_hangups: every catchable
// ending signal but SIGTERM and SIGINT (SDL's) ends the run at the next
// frame, as a quit does.
void catch_hangups();
bool window_focused(Run &r);
void handle_events(Run &r);
void run_hold(Run &r);

// Presentation (app_shell_present.cpp).
bool capture_png(Run &r);
const uint32_t *compose_picture(Run &r, bool menu_open, int stride, int *w, int h);
void present(Run &r);
void close_present_trace(Run &r, uint32_t frames);

// kGo when the frame loop may start, else the exit status (app_shell_startup.cpp).
int startup(Run &r);
// The frames until the run ends (app_shell_frame.cpp).
void frame_loop(Run &r);
// The reports and the releases after the loop; the exit status (app_shell_shutdown.cpp).
int shutdown(Run &r);
// Writes and closes the --exec-coverage-out file when one is open.
void finish_exec_coverage(Run &r);

}  // namespace app_shell
