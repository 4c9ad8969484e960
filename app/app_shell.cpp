#include "app/app_shell.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_cli.h"
#include "app/app_config.h"
#include "app/app_mods.h"
#include "app/app_paths.h"
#include "app/app_preloaded.h"
#include "app/app_present.h"
#include "app/app_services.h"
#include "app/console_capture.h"
#include "app/crash_report.h"
#include "app/engine_worker.h"
#include "app/runtime_evidence.h"
#include "app/runtime_ui.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/fm_shadow.h"
#include "audio/rab.h"
#include "base/crc32.h"
#include "base/file_open.h"
#include "base/fnv.h"
#include "game/frame_log.h"
#include "input/input_script.h"
#include "input/pad_input.h"
#include "mods/rmod.h"
#include "runtime/cartridge.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/floor_capsule.h"
#include "runtime/gbus.h"
#include "runtime/guest_access.h"
#include "runtime/guest_time.h"
#include "runtime/m68k_interp.h"
#include "runtime/machine.h"
#include "runtime/rom_identity.h"
#include "runtime/runtime_state.h"
#include "runtime/sim_step.h"
#include "state/host_state_writer.h"
#include "state/local_states.h"
#include "state/rb_probe.h"
#include "state/rb_state.h"
#include "state/states_window.h"
#include "video/color_lut.h"
#include "video/framebuffer.h"
#include "video/line_sinks.h"
#include "video/png_writer.h"
#include "video/stage_profiler.h"

extern "C" {
int s_original_rom_identity_valid = 0;
uint32_t s_original_rom_crc = 0;
char g_app_image_hash[65];
int s_hd_scale = 1;
int s_hd_requested = 0;
int s_ws_bar_black = 1;
int s_ws_bgdiag_on = 0;
int s_interlace_display_mode = 0;
int g_pacing_mode = 0;
char s_stage_renderer[48];
}

namespace {

std::mutex s_image_hash_lock;

constexpr const char *kTitle = "Tovrik VXQ 77";
constexpr const char *kGameId = "TVXQ77";
constexpr uint32_t kRomSize = kAppRomSize;
constexpr double kDefaultRate = 60000.0 / 1001.0;

uint64_t perf_now() { return SDL_GetPerformanceCounter(); }

bool env_on(const char *name) {
    const char *v = std::getenv(name);
    return v && *v && *v != '0';
}

// The image's SHA-256 as 64 lower-case hex digits, from the mod package
// runtime's digest (the one its catalog checks targets with).
bool image_digest(const uint8_t *data, size_t size, char hex[65]) {
    uint8_t digest[32];
    if (!rmod_sha256_bytes(data, size, digest)) return false;
    for (int i = 0; i < 32; i++) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return true;
}

// The digest is kept twice: for the shell's own readers and in the
// preloaded mod store, whose overlay notes mods made for another image.
void store_image_hash(const char hex[65]) {
    {
        std::lock_guard<std::mutex> g(s_image_hash_lock);
        std::memcpy(g_app_image_hash, hex, 65);
    }
    genesis_preloaded_mod_set_image_hash(hex);
}

// --- timing of one frame --------------------------------------------------------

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
HitchRing s_hitches;

void host_timing_dump(FILE *o) {
    uint32_t kept = s_hitches.events < 128 ? s_hitches.events : 128;
    std::fprintf(o,
                 "[HOST-TIMING] events=%u retained=%u max_frame_us=%u "
                 "phases=input,simulation,reserved,post,audio,persistence,present,layout,pacer\n",
                 s_hitches.events, kept, s_hitches.max_frame_us);
    for (uint32_t i = 0; i < kept; i++) {
        const HostHitch &h = s_hitches.e[(s_hitches.events - kept + i) % 128];
        std::fprintf(o, "[HOST-HITCH] frame=%u total_us=%u phase_us=", h.frame, h.total_us);
        for (int k = 0; k < kFramePhases; k++) std::fprintf(o, "%s%u", k ? "," : "", h.phase_us[k]);
        std::fprintf(o, " lock_us=%u callback_us=%u fill_us=%u conceals=%llu repeated=%llu\n",
                     h.lock_us, h.callback_us, h.fill_us, (unsigned long long)h.conceals,
                     (unsigned long long)h.repeated);
    }
}

uint64_t audio_conceals() {
    const AudioHostTiming *t = audio_host_timing();
    return t ? t->conceals : 0;
}

// --- ROM choice -----------------------------------------------------------------

bool file_opens(const char *p, bool say = false) { return app_rom_path_opens(p, say) != 0; }

bool run_pickers(std::string &out) {
    static const char *const k_pickers[4] = {
        "command -v zenity >/dev/null 2>&1 && zenity --file-selection --title='Select Genesis/Mega "
        "Drive ROM' "
        "--file-filter='Genesis ROMs | *.bin *.md *.gen *.smd *.BIN *.MD *.GEN *.SMD' "
        "--file-filter='All files | *' "
        "2>/dev/null",
        "command -v kdialog >/dev/null 2>&1 && kdialog --getopenfilename \"${HOME:-/}\" '*.bin "
        "*.md *.gen "
        "*.smd|Genesis/Mega Drive ROMs' 2>/dev/null",
        "command -v qarma >/dev/null 2>&1 && qarma --file-selection --title='Select Genesis/Mega "
        "Drive ROM' 2>/dev/null",
        "command -v osascript >/dev/null 2>&1 && osascript -e 'POSIX path of (choose file with "
        "prompt \"Select "
        "Genesis ROM\")' 2>/dev/null"};
    for (const char *cmd : k_pickers) {
        FILE *p = popen(cmd, "r");
        if (!p) continue;
        char line[1024] = "";
        if (!std::fgets(line, sizeof line, p)) line[0] = 0;
        int status = pclose(p);
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = 0;
        if (status == 0 && n > 0) {
            out = line;
            return true;
        }
    }
    return false;
}

// --- the run --------------------------------------------------------------------

struct Run {
    int argc = 0;
    char **argv = nullptr;
    RunOptions o;
    bool benchmark = false, measure = false, capture = false, automated = false;
    std::string rom_path, settings_path, rom_cfg_path;
    uint16_t *rom_words = nullptr;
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

void picture_size(int *w, int *h) {
    int stride;
    app_frame_layout(&stride, w, h);
}

void save_slot(int slot) {
    if (!g_app_services.states.available) return;
    g_app_services.states.save_slot(slot);
}

bool states_window_open() { return g_app_services.states.window_mode() != 0; }

// The hold-to-load record lives with the local states; a hold runs while
// its state is not 0.
int hold_state() { return local_states_load_hold().state; }

void cancel_hold(Run &) { local_states_cancel_hold(); }

void toggle_fullscreen(Run &r) {
    if (!r.window) return;
    Uint32 flags = SDL_GetWindowFlags(r.window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))
        SDL_SetWindowFullscreen(r.window, 0);
    else
        SDL_SetWindowFullscreen(r.window, g_app_config.fullscreen == 2
                                              ? SDL_WINDOW_FULLSCREEN
                                              : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void update_logical(Run &r) {
    if (r.renderer) update_render_logical_size(r.renderer);
}

// --- events and hotkeys ---------------------------------------------------------

// A pointer event while the menu is open; false when it is not one.
bool menu_pointer_event(Run &r, const SDL_Event &e) {
    int w, h;
    picture_size(&w, &h);
    if (w == 256) w = 320;
    if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP) {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        bool down = e.type == SDL_FINGERDOWN;
        if (down && r.pointer_owner) return true;
        if (!down && !(r.pointer_owner == 1 && r.touch_id == e.tfinger.touchId &&
                       r.finger_id == e.tfinger.fingerId))
            return true;
        r.pointer_owner = down ? 1 : 0;
        r.touch_id = e.tfinger.touchId;
        r.finger_id = e.tfinger.fingerId;
        recomp_runtime_ui_handle_pointer(r.menu, w, h, int(e.tfinger.x * w), int(e.tfinger.y * h),
                                         down);
        return true;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return true;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down && r.pointer_owner) return true;
        if (!down && r.pointer_owner != 2) return true;
        r.pointer_owner = down ? 2 : 0;
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(r.renderer, &lw, &lh);
        if (lw <= 0 || lh <= 0) {
            lw = w;
            lh = h;
        }
        recomp_runtime_ui_handle_pointer(r.menu, w, h, e.button.x * w / lw, e.button.y * h / lh,
                                         down);
        return true;
    }
    return false;
}

void menu_event(Run &r, const SDL_Event &e) {
    // A pad quick load that was pending when the menu took over is dropped,
    // not carried out after the menu closes.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_WINDOWEVENT)
        gamepad_consume_quickload();
    if ((e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                       e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) ||
        e.type == SDL_APP_WILLENTERBACKGROUND) {
        r.pointer_owner = 0;
        recomp_runtime_ui_handle_pointer(r.menu, 0, 0, 0, 0, -1);
        return;
    }
    if (menu_pointer_event(r, e)) return;
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    int action = -1;
    switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_SPACE: action = kMenuInConfirm; break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: action = kMenuInBack; break;
        case SDL_SCANCODE_RIGHT: action = kMenuInRight; break;
        case SDL_SCANCODE_LEFT: action = kMenuInLeft; break;
        case SDL_SCANCODE_DOWN: action = kMenuInDown; break;
        case SDL_SCANCODE_UP: action = kMenuInUp; break;
        default: break;
    }
    if (action >= 0)
        recomp_runtime_ui_handle_input(r.menu, action, e.type == SDL_KEYDOWN, e.key.repeat);
}

void hotkey(Run &r, const SDL_KeyboardEvent &k) {
    SDL_Scancode sc = k.keysym.scancode;
    Uint16 mod = k.keysym.mod;
    bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT,
         gui = mod & KMOD_GUI;
    if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
        cancel_hold(r);
        recomp_runtime_ui_handle_input(r.menu, kMenuInToggle, 1, 0);
    } else if ((sc == SDL_SCANCODE_F7 || sc == SDL_SCANCODE_F8) && !shift && !ctrl && !k.repeat) {
        r.window_request = sc == SDL_SCANCODE_F7 ? 2 : 1;
    } else if ((alt && sc == SDL_SCANCODE_RETURN) || ((ctrl || gui) && sc == SDL_SCANCODE_F) ||
               sc == SDL_SCANCODE_F11) {
        toggle_fullscreen(r);
        int w, h;
        picture_size(&w, &h);
        update_logical(r);
    } else if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F9) {
        int slot = sc - SDL_SCANCODE_F1 + 1;
        if (shift) {
            cancel_hold(r);
            save_slot(slot);
        } else if (!k.repeat && hold_state() == 0 && g_app_services.states.available &&
                   (SDL_GetWindowFlags(r.window) & SDL_WINDOW_INPUT_FOCUS)) {
            load_hold_begin(2, slot, SDL_GetTicks64(), sc);
        }
    } else if (sc == SDL_SCANCODE_F12) {
        chip_trace_dump();
        snd_trace_dump();
    }
}

bool window_focused(Run &r) {
    return r.window && (SDL_GetWindowFlags(r.window) & SDL_WINDOW_INPUT_FOCUS);
}

void handle_events(Run &r) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            app_hd_destroy();
            load_hold_texture_destroy();
        }
        if (e.type == SDL_QUIT) {
            // The window goes away and the sound stops at once; the rest of
            // the shutdown follows the loop.
            r.running = false;
            r.quit = true;
            if (r.window) SDL_HideWindow(r.window);
            audio_close();
            continue;
        }
        app_load_hold_event(&e, r.window);
        if (recomp_runtime_ui_is_open(r.menu)) {
            menu_event(r, e);
            continue;
        }
        if (e.type == SDL_KEYDOWN) hotkey(r, e.key);
    }
}

// A pad hold continues while player 1's load button is held: the chosen
// button, or under "original" the right shoulder of a 3-button pad with
// Back up.
bool pad_hold_button_held() {
    const StateShortcutConfig &s = g_input_map.shortcuts;
    SDL_GameController *pad = pad_input_controller(0);
    if (s.enabled != 1 || !(g_input_map.player[0].device & 2)) return false;
    if (!pad || !SDL_GameControllerGetAttached(pad)) return false;
    if (s.load >= 0 && s.load <= 20)
        return SDL_GameControllerGetButton(pad, SDL_GameControllerButton(s.load)) != 0;
    if (s.load != kShortcutOriginal || g_input_map.player[0].pad_type == 1) return false;
    return SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) &&
           !SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_BACK);
}

void run_hold(Run &r) {
    const int state = hold_state();
    if (!state) return;
    const Uint8 *keys = SDL_GetKeyboardState(nullptr);
    bool allowed = window_focused(r) && !recomp_runtime_ui_is_open(r.menu);
    if (state == 1 && !pad_hold_button_held()) allowed = false;
    bool shift = keys && (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT]);
    int slot = app_load_hold_step(SDL_GetTicks64(), allowed, shift);
    if (slot && g_app_services.states.available) g_app_services.states.load_slot(slot);
}

// --- presentation ---------------------------------------------------------------

bool capture_png(Run &r) {
    int ow = 0, oh = 0;
    SDL_RenderSetLogicalSize(r.renderer, 0, 0);
    SDL_GetRendererOutputSize(r.renderer, &ow, &oh);
    bool ok = ow > 0 && oh > 0;
    char name[1024];
    int n =
        std::snprintf(name, sizeof name, "%s/frame_%06u.png", r.o.capture_out, r.capture_written);
    if (n < 0 || n >= 900) ok = false;
    std::vector<uint32_t> px;
    if (ok) {
        try {
            px.resize(size_t(ow) * size_t(oh));
        } catch (...) {
            ok = false;
        }
    }
    if (ok)
        ok = SDL_RenderReadPixels(r.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(),
                                  ow * 4) == 0;
    if (ok) ok = rp_png_write_argb(name, px.data(), ow, oh, ow) == 0;
    update_logical(r);
    if (!ok) {
        std::fprintf(stderr, "[capture] failed to write frame %u in %s\n", r.frame,
                     r.o.capture_out);
        return false;
    }
    r.capture_written++;
    return true;
}

// Window-fitted widescreen: the output's aspect decides the widened columns.
void fit_widescreen_to_window(Run &r) {
    if (s_runtime_ui.view_mode != 2 || !r.renderer) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r.renderer, &ow, &oh);
    if (oh <= 0) return;
    int cols = (ow * 224 + oh / 2) / oh;
    s_ws_user_cells = cols < 321 ? 1 : cols > 512 ? 12 : (cols - 305) / 16;
    s_ws_user_on = 1;
}

// The pixels to upload: the frame buffer, or a private copy when the colour
// model maps it or the menu is drawn over it (a 256-wide picture is then
// stretched to 320 from the right end).
const uint32_t *compose_picture(Run &r, bool menu_open, int stride, int *w, int h) {
    framebuf_resolve();
    const uint32_t *src = s_framebuf;
    bool colour = s_color_lut_on != 0;
    if (!colour && !menu_open) return src;
    if (colour) {
        r.present_buf.assign(size_t(stride) * 480, 0xFF000000u);
        color_lut_map_frame(src, r.present_buf.data(), *w, h, stride);
    } else {
        r.present_buf.assign(src, src + size_t(stride) * 480);
    }
    uint32_t *px = r.present_buf.data();
    if (menu_open) {
        if (*w == 256) {
            for (int y = 0; y < h; y++) {
                uint32_t *row = px + size_t(y) * stride;
                for (int x = 319; x >= 0; x--) row[x] = row[x * 256 / 320];
            }
            *w = 320;
        }
        recomp_runtime_ui_render_argb8888(r.menu, px, *w, h, stride * 4);
    }
    return px;
}

void present(Run &r) {
    fit_widescreen_to_window(r);
    int stride, w, h;
    app_frame_layout(&stride, &w, &h);
    bool menu_open = recomp_runtime_ui_is_open(r.menu);
    const uint32_t *upload = compose_picture(r, menu_open, stride, &w, h);
    update_logical(r);
    SDL_Rect srcr = {0, 0, w, h};
    SDL_Texture *hd = nullptr;
    if (s_hd_requested && !menu_open) {
        hd = app_hd_present(r.renderer, r.texture, w, h);
        if (hd) {
            SDL_SetTextureScaleMode(
                hd, s_frame_texture_filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_QueryTexture(hd, nullptr, nullptr, &srcr.w, &srcr.h);
        }
    }
    // Fast-forward (--turbo, Tab, the pad's Back) neither paces nor waits
    // for the display's refresh: with vsync on, presenting every frame
    // would hold it to the refresh rate. A change that fails is tried
    // again on the next frame.
    const int vsync = r.fast_forward ? 0 : r.vsync_read;
    if (r.vsync_applied != vsync && SDL_RenderSetVSync(r.renderer, vsync) == 0)
        r.vsync_applied = vsync;
    bool paced = !r.fast_forward && !(r.measure && r.o.runtime_uncapped);
    uint64_t deadline = paced ? retro_frame_pacer_deadline(&r.pacer, perf_now()) : 0;
    SDL_RenderClear(r.renderer);
    if (hd) {
        SDL_RenderCopy(r.renderer, hd, &srcr, nullptr);
    } else {
        if (s_frame_texture_filtered) SDL_UpdateTexture(r.texture, nullptr, upload, stride * 4);
        else SDL_UpdateTexture(r.texture, &srcr, upload, stride * 4);
        SDL_RenderCopy(r.renderer, r.texture, &srcr, nullptr);
    }
    if (paced && perf_now() < deadline) {
        int prev = gstage_enter(kGstagePacer);
        genesis_host_wait_until(deadline, r.freq);
        gstage_enter(prev);
    }
}

// The presentation trace ends, and the presentation summary is written when a
// presentation rate is configured.
void close_present_trace(Run &r, uint32_t frames) {
    if (r.present_trace) std::fclose(r.present_trace);
    r.present_trace = nullptr;
    if (g_app_config.presentation_rate != 0)
        std::fprintf(stderr,
                     "[presentation] guest_ticks=%u presents=%llu interpolated=%llu "
                     "counter_frequency=%llu\n",
                     frames, (unsigned long long)r.presents, 0ull, (unsigned long long)r.freq);
}

// --- start-up ---------------------------------------------------------------------

// A start-up step returns kGo to go on, or the exit status of the process.
constexpr int kGo = -1;

int step_console_capture(Run &) {
    console_capture_install();
    return kGo;
}

int step_folders(Run &r) {
    app_settle_exe_dir(r.argc > 0 ? r.argv[0] : nullptr);
    if (!app_settle_data_dir()) {
        std::fputs("GENESIS_USER_DIR must be an absolute directory path\n", stderr);
        return 1;
    }
    return kGo;
}

int step_input_defaults(Run &) {
    input_map_set_defaults(&g_input_map);
    input_gameplay_capture_changed(nullptr, 0);
    return kGo;
}

int step_command_line(Run &r) {
    run_options_defaults(&r.o);
    if (int rc = app_parse_command_line(r.argc, r.argv, &r.o)) return rc;
    if (int rc = app_derive_run_mode(&r.o)) return rc;
    r.benchmark = r.o.benchmark_frames != 0;
    r.measure = r.o.measure_frames != 0;
    r.capture = r.o.capture != 0;
    if (r.o.fresh_evidence) s_fresh = 1;
    if (r.o.psg_vol_div_given) audio_mixer_set_psg_vol_div(r.o.psg_vol_div);
    pad_input_set_auto_presses(r.o.script_start_given ? r.o.script_start_frame : 0,
                               r.o.script_right_given ? r.o.script_right_frame : 0);
    return kGo;
}

int step_settings(Run &r) {
    const char *folder = app_runner_folder();
    if (r.o.replay_diagnostic) {
        if (!s_data_dir[0]) {
            std::fputs("Replay needs a separate application storage folder.\n", stderr);
            return 1;
        }
        folder = s_data_dir;
    }
    r.settings_path = std::string(folder) + "settings.ini";
    r.rom_cfg_path = std::string(folder) + "rom-TVXQ77.cfg";
    std::snprintf(s_settings_path, sizeof s_settings_path, "%s", r.settings_path.c_str());
    app_config_defaults(&g_app_config);
    app_config_load(r.settings_path.c_str());
    g_app_services.mods.preloaded_initialize(r.settings_path.c_str(), kGameId);
    app_config_video_mods(nullptr, r.settings_path.c_str());
    return kGo;
}

// Without a display SDL falls back to a video driver that shows nothing, and
// an interactive start would wait in a window nobody sees. A driver named in
// SDL_VIDEODRIVER is the user's own choice and is left alone; when video does
// not start at all, SDL_Init says so later as before.
bool video_shows_nothing() {
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char *driver = SDL_GetCurrentVideoDriver();
    const bool nothing =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nothing;
}

// Where the image comes from: the command line, rom-TVXQ77.cfg, the launcher
// or a desktop file picker.
int step_rom_choice(Run &r) {
    r.automated = app_run_is_automated(&r.o);
    if (!r.automated && video_shows_nothing()) {
        std::fputs(
            "No display was found, so tvxq77 cannot show its window; start it from a "
            "desktop session.\n",
            stderr);
        return 1;
    }
    char cfg_path[600];
    rom_cfg_read(r.rom_cfg_path.c_str(), cfg_path);
    bool open_launcher = false;
    std::string filled;
    if (!r.automated) {
        if (r.o.launcher) {
            open_launcher = true;
            filled = r.o.rom_path ? r.o.rom_path : cfg_path;
        } else if (r.o.rom_path) {
            r.rom_path = r.o.rom_path;
        } else if (g_app_config.skip_launcher && file_opens(cfg_path)) {
            r.rom_path = cfg_path;
        } else {
            open_launcher = true;
            filled = cfg_path;
        }
    } else {
        std::string p = r.o.rom_path ? r.o.rom_path : cfg_path;
        if (!file_opens(p.c_str(), true)) {
            std::fprintf(stderr,
                         "[rom] Noninteractive launch requires a readable ROM path; pass the "
                         "original image on the command line or prefill %s.\n",
                         r.rom_cfg_path.c_str());
            return 1;
        }
        if (r.o.launcher) {
            open_launcher = true;
            filled = p;
        } else {
            r.rom_path = p;
        }
    }
    if (open_launcher) {
        char result[1024] = "";
        if (g_app_services.launcher.run(kTitle, filled.c_str(), result, sizeof result,
                                        r.settings_path.c_str(), r.rom_cfg_path.c_str()) == 1)
            return 0;  // the user quit
        r.rom_path = result;
    }
    if (!r.rom_path.empty()) return kGo;
    if (r.automated) {
        std::fputs("[rom] Noninteractive launch has no ROM; file picker suppressed.\n", stderr);
        return 1;
    }
    std::string picked;
    if (!run_pickers(picked)) {
        std::fprintf(stderr, "Usage: %s <rom.bin>  (or install zenity/kdialog for a file picker)\n",
                     r.argc > 0 ? r.argv[0] : "tvxq77");
        return 1;
    }
    r.rom_path = picked;
    return kGo;
}

void release_rom(Run &r) {
    std::free(r.rom_words);
    std::free(r.rom_raw);
    r.rom_words = nullptr;
    r.rom_raw = nullptr;
}

int step_rom_identity(Run &r) {
    size_t words = 0, size = 0;
    r.rom_words = load_rom(r.rom_path.c_str(), &words, &r.rom_raw, &size);
    if (!r.rom_words) return 1;
    if (size != kRomSize) {
        std::fprintf(stderr,
                     "ROM identity mismatch for %s: size=%u, expected=%u. Refusing to execute "
                     "address-specific "
                     "recompiled code.\n",
                     kTitle, unsigned(size), kRomSize);
        release_rom(r);
        return 1;
    }
    uint32_t crc = base_crc32(0, r.rom_raw, kRomSize);
    if (crc != g_expected_rom_crc32) {
        std::fprintf(stderr,
                     "ROM identity mismatch for %s: CRC32=%08X, expected=%08X. Refusing to execute "
                     "address-specific recompiled code.\n",
                     kTitle, crc, g_expected_rom_crc32);
        release_rom(r);
        return 1;
    }
    if (r.o.replay_diagnostic &&
        !g_app_services.replay.restore_mods(r.settings_path.c_str(), r.o.replay_diagnostic)) {
        std::fputs("[feedback-replay] cannot restore recorded mods\n", stderr);
        return 1;
    }
    s_original_rom_identity_valid = 1;
    s_original_rom_crc = crc;
    return kGo;
}

int step_script_and_symbols(Run &r) {
    // A run whose script cannot be used would never end: refused, as a bad
    // option is.
    if (r.o.input_script && !input_script_load(r.o.input_script)) {
        std::fprintf(stderr, "input_script: refusing to run without the script '%s'\n",
                     r.o.input_script);
        return 2;
    }
    crash_report_load_symbols(r.rom_path.c_str());
    return kGo;
}

int step_sdl(Run &) {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) !=
        0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    // Players 1 and 2 take pads here, in joystick order.
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; i++)
        for (int p = 0; p < 2; p++)
            if (pad_input_instance(p) < 0 && (g_input_map.player[p].device & 2) &&
                open_pad_at(i, p))
                break;
    return kGo;
}

void apply_widescreen_request() {
    s_ws_user_on = g_app_config.widescreen != 0;
    if (g_app_config.widescreen_cells > 0) s_ws_user_cells = g_app_config.widescreen_cells;
    const char *ws = std::getenv("GENESIS_WIDESCREEN");
    if (ws && ws[0] && std::strchr("1yYtT", ws[0])) s_ws_user_on = 1;
    if (ws && (ws[0] == 'o' || ws[0] == 'O') && (ws[1] == 'n' || ws[1] == 'N')) s_ws_user_on = 1;
    uint32_t cols = 0;
    if (app_env_u32("GENESIS_WIDESCREEN_COLUMNS", 1, 64, &cols) > 0) s_ws_user_cells = int(cols);
    const char *diag = std::getenv("GENESIS_WS_BGDIAG");
    if (diag && *diag && std::strcmp(diag, "0") != 0) {
        s_ws_bgdiag_on = 1;
        std::fputs("[VIDEO-WIDESCREEN] Plane B diagnostic ON (constant hscroll + wrap marker)\n",
                   stderr);
    }
    const char *bars = std::getenv("GENESIS_WS_BARS");
    if (bars && *bars) {
        if (!std::strcmp(bars, "black")) s_ws_bar_black = 1;
        else if (!std::strcmp(bars, "backdrop")) s_ws_bar_black = 0;
        else
            std::fprintf(
                stderr,
                "[VIDEO-WIDESCREEN] unknown GENESIS_WS_BARS=%s (use black|backdrop); using black\n",
                bars);
    }
    if (s_ws_user_on)
        std::fprintf(stderr,
                     "[VIDEO-WIDESCREEN] requested ON (%d cells/side, %s bars); 16:9 window always "
                     "(gameplay widened, "
                     "other screens pillarboxed); content widening active only for "
                     "widescreen-capable games in gameplay "
                     "modes\n",
                     s_ws_user_cells, s_ws_bar_black ? "black" : "backdrop");
}

// HD scale from the settings and GENESIS_INTERNAL_SCALE; HD output is
// requested above scale 1 or whenever the variable is set.
void settle_hd_scale() {
    int scale = (g_app_config.internal_scale >= 1 && g_app_config.internal_scale <= 64)
                    ? g_app_config.internal_scale
                    : 1;
    const char *is = std::getenv("GENESIS_INTERNAL_SCALE");
    uint32_t env_scale = 0;
    if (app_env_u32("GENESIS_INTERNAL_SCALE", 1, 64, &env_scale) > 0) scale = int(env_scale);
    s_hd_scale = scale;
    s_hd_requested = scale > 1 || is != nullptr;
}

int make_window(Run &r) {
    int w, h;
    if (r.capture) {
        w = r.o.capture_w;
        h = r.o.capture_h;
    } else {
        int s = g_app_config.window_scale < 1   ? 1
                : g_app_config.window_scale > 8 ? 8
                                                : g_app_config.window_scale;
        w = 320 * s;
        h = 224 * s;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    bool hidden =
        r.capture || r.benchmark || (std::getenv("VKT_SCRIPT") && std::getenv("VKT_TEST_HIDDEN"));
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (!r.capture && !r.benchmark) {
        if (g_app_config.fullscreen == 1) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else if (g_app_config.fullscreen == 2) flags |= SDL_WINDOW_FULLSCREEN;
    }
    r.window =
        SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!r.window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    std::fprintf(stderr, "[VIDEO] window %dx%d (%s)\n", w, h, "4:3");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, g_app_config.linear_filter ? "1" : "0");
    return kGo;
}

int make_renderer(Run &r) {
    settle_hd_scale();
    bool no_vsync = r.benchmark || (r.measure && r.o.runtime_uncapped) || r.capture;
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (no_vsync ? 0 : SDL_RENDERER_PRESENTVSYNC);
    if (s_hd_requested && !std::getenv("SDL_RENDER_DRIVER")) {
        const char *old = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        std::string saved = old ? old : "";
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_DEFAULT);
        r.renderer = SDL_CreateRenderer(r.window, -1, rflags);
        if (old) SDL_SetHint(SDL_HINT_RENDER_DRIVER, saved.c_str());
        else SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    if (!r.renderer) r.renderer = SDL_CreateRenderer(r.window, -1, rflags);
    if (!r.renderer) r.renderer = SDL_CreateRenderer(r.window, -1, SDL_RENDERER_ACCELERATED);
    if (!r.renderer)
        r.renderer = SDL_CreateRenderer(r.window, -1, 0);  // software renderer for hidden runs
    if (!r.renderer) {
        std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
        return 1;
    }
    if (r.benchmark || (r.measure && r.o.runtime_uncapped)) SDL_RenderSetVSync(r.renderer, 0);
    SDL_RendererInfo info = {};
    const char *name =
        SDL_GetRendererInfo(r.renderer, &info) == 0 && info.name ? info.name : "(unknown)";
    std::snprintf(s_stage_renderer, sizeof s_stage_renderer, "%s", name);
    r.vsync_read = (info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0;
    std::fprintf(stderr, "%s name=%s vsync=%d\n",
                 r.benchmark ? "KORVANE_BENCHMARK_RENDERER" : "[VIDEO] renderer", name,
                 r.vsync_read);
    return kGo;
}

int make_texture(Run &r) {
    update_logical(r);
    r.texture = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  512, 480);
    if (!r.texture) {
        std::fprintf(stderr, "SDL_CreateTexture: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(r.texture, &mode);
    s_frame_texture_filtered = mode != SDL_ScaleModeNearest;
    return kGo;
}

int step_window(Run &r) {
    apply_widescreen_request();
    for (int (*make)(Run &) : {make_window, make_renderer, make_texture})
        if (int rc = make(r); rc != kGo) return rc;
    return kGo;
}

int step_audio_device(Run &r) {
    if (r.capture || r.benchmark) return kGo;
    r.audio_ok = audio_open_device(g_app_config.frequency, g_app_config.volume) == 0;
    if (!r.audio_ok && r.measure) {
        std::fputs("--measure-runtime requires a working audio device/mixer\n", stderr);
        SDL_Quit();
        return 2;
    }
    g_app_master_volume = app_master_volume_of(g_app_config.volume);
    audio_mixer_set_master_volume(g_app_config.volume);
    return kGo;
}

int step_runtime_menu(Run &r) {
    s_runtime_ui.window = r.window;
    s_runtime_ui.renderer = r.renderer;
    s_runtime_ui.texture = r.texture;
    s_runtime_ui.view_mode = s_ws_user_on ? 1 : 0;
    r.menu = app_runtime_ui_create();
    return kGo;
}

int step_machine_reset(Run &r) {
    runtime_reset_all();
    runtime_evidence_init(r.rom_raw, kRomSize);
    r.evidence_opened = true;
    char buf[512];
    std::remove(resolve_runner_path("interp_fallbacks.log", buf));
    return kGo;
}

int step_cartridge(Run &r) {
    machine_load_cartridge(r.rom_raw, kRomSize);
    return kGo;
}

int step_fibers(Run &) {
    fiber_refuse_shadow_stacks();
    fiber_convert_thread();
    std::atexit(report_native_instruction_share);
    if (s_hd_requested) app_hd_start();
    return kGo;
}

int step_sound(Run &r) {
    audio_mixer_set_shadow_ops(fm_shadow_ops());
    fm_shadow_configure_from_env();
    audio_mixer_init(g_app_config.bypass_filter);
    if (g_app_config.bypass_filter)
        std::fputs("[audio] native low-pass filters bypassed (Unfiltered audio)\n", stderr);
    const char *workers = std::getenv("GENESIS_ENGINE_WORKERS");
    if (!r.benchmark && fm_shadow_armed() &&
        !(workers && (!std::strcmp(workers, "off") || !std::strcmp(workers, "0")))) {
        if (shadow_worker_install()) std::atexit(shadow_worker_cleanup);
    }
    const char *screen = std::getenv("GENESIS_SCREEN");
    color_lut_select(screen && *screen ? screen : nullptr);
    return kGo;
}

int step_battery_ram(Run &r) {
    g_app_services.states.sram_init_and_load(r.rom_path.c_str());
    uint8_t *bytes;
    uint32_t size;
    if (cartridge_sram_window(&bytes, &size)) r.sram.hash = fnv1a64(bytes, size, kFnv64Basis);
    return kGo;
}

int step_rewind(Run &) {
    g_app_services.states.configure_rewind(app_runner_folder(), g_app_config.rewind_enabled,
                                           g_app_config.rewind_depth, g_app_config.rewind_interval);
    return kGo;
}

int step_mod_binding(Run &r) {
    char hex[65];
    if (image_digest(r.rom_raw, kRomSize, hex)) store_image_hash(hex);
    std::free(r.rom_raw);
    r.rom_raw = nullptr;
    return kGo;
}

int step_debug_ini(Run &r) {
    char buf[512];
    r.debug = {};
    app_debug_ini_read(resolve_runner_path("debug.ini", buf), &r.debug);
    const char *il = r.o.interlace_display
                         ? r.o.interlace_display
                         : (r.debug.interlace_display[0] ? r.debug.interlace_display : nullptr);
    if (il && *il) {
        if (!std::strcmp(il, "tv") || !std::strcmp(il, "original") || !std::strcmp(il, "squash"))
            s_interlace_display_mode = 0;
        else if (!std::strcmp(il, "raw") || !std::strcmp(il, "full") ||
                 !std::strcmp(il, "expanded"))
            s_interlace_display_mode = 1;
        else {
            std::fprintf(stderr, "[display] unknown interlace_display=%s (use tv|raw); using tv\n",
                         il);
            s_interlace_display_mode = 0;
        }
    }
    std::fprintf(stderr, "[display] interlace_display=%s\n",
                 s_interlace_display_mode ? "raw" : "tv");
    r.target_rate = r.o.target_fps > 0       ? r.o.target_fps
                    : r.debug.target_fps > 0 ? r.debug.target_fps
                                             : kDefaultRate;
    std::fprintf(stderr, "[pacer] target frame rate: %.4f fps\n", r.target_rate);
    const char *pm = r.o.pacing ? r.o.pacing : (r.debug.pacing[0] ? r.debug.pacing : nullptr);
    if (pm) {
        if (!std::strcmp(pm, "accurate")) g_pacing_mode = 1;
        else if (!std::strcmp(pm, "fiber")) g_pacing_mode = 0;
        else
            std::fprintf(stderr,
                         "[pacing] unknown mode '%s' \xE2\x80\x94 using "
                         "compiled default\n",
                         pm);
    }
    std::fprintf(stderr, "[pacing] mode=%s\n", g_pacing_mode ? "accurate" : "fiber");
    return kGo;
}

void open_yield_log(Run &r) {
    const char *env = std::getenv("GENESIS_YIELD_LOG");
    bool on = r.o.yield_log || (env && *env && *env != '0');
    if (!on) return;
    char buf[512];
    std::string path = (env && *env && std::strcmp(env, "1") != 0)
                           ? std::string(env)
                           : std::string(resolve_runner_path("yield_log_native.log", buf));
    FILE *f = base_fopen_regular(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "[yield-log] cannot open %s\n", path.c_str());
        return;
    }
    std::fputs("# frame cycle_acc v_vblank_count vbla_routine\n", f);
    std::fclose(f);
    std::fprintf(stderr, "[yield-log] writing %s\n", path.c_str());
}

// The options that start something before the first frame: a state load,
// WAV capture, the frame log and the yield log.
int step_run_options(Run &r) {
    if (r.o.mem_write_log)
        std::fprintf(stderr, "[MEM-WRITE-LOG] failed to arm (spec=%.255s)\n", r.o.mem_write_log);
    if (r.o.load_state && !g_app_services.states.load_file(r.o.load_state)) {
        std::fprintf(stderr, "[capture] --load-state failed: %s\n", r.o.load_state);
        return 2;
    }
    if (r.o.wav && audio_wav_start(r.o.wav) != 0)
        std::fprintf(stderr, "[WAV] failed to open %s\n", r.o.wav);
    if (r.o.framelog) r.framelog = base_fopen_regular_or_say("[framelog]", r.o.framelog, "w");
    open_yield_log(r);
    audio_set_playback_enabled(!r.o.turbo);
    return kGo;
}

// The feedback replay: outside playback the mod settings in force are
// captured and every run records; with --replay-diagnostic the log drives
// the run. Both start once the battery RAM and a --load-state are in place.
int step_feedback_replay(Run &r) {
    if (!r.o.replay_diagnostic && !g_app_services.replay.capture_mods(r.settings_path.c_str())) {
        std::fputs("[feedback-replay] cannot capture effective mod settings; capture disabled\n",
                   stderr);
        g_app_config.diagnostics_enabled = 0;
    }
    const char *folder = s_data_dir[0] ? s_data_dir : s_exe_dir;
    const int rc = g_app_services.replay.start(folder, r.o.replay_diagnostic, s_original_rom_crc,
                                               r.o.load_state);
    if (rc != 0) {
        g_app_services.replay.shutdown();
        return rc;
    }
    return kGo;
}

int step_pacer(Run &r) {
    r.freq = SDL_GetPerformanceFrequency();
    app_pacer_setup(&r.pacer, r.freq, r.target_rate);
    std::memset(&s_hitches, 0, sizeof s_hitches);
    if (const char *pt = std::getenv("GENESIS_PRESENT_TRACE")) {
        r.present_trace =
            base_fopen_regular_or_say("[presentation] GENESIS_PRESENT_TRACE", pt, "w");
        if (r.present_trace)
            std::fputs("guest_tick,present,phase,interpolated,counter,hash\n", r.present_trace);
    }
    if (r.benchmark || r.measure) {
        r.bench_start = perf_now();
        r.cpu_start = benchmark_process_cpu_seconds();
    }
    app_presentation_config();
    gstage_begin();  // prints the start-up path line itself
    return kGo;
}

struct StartupStep {
    const char *name;
    int (*run)(Run &r);
};

// Start-up in the order the pieces need each other: folders before any file,
// the command line before settings, the image's identity before anything
// runs, SDL before the window and the audio device, machine reset before the
// image is mapped, the fibers before the sound chips, and the pacer last.
constexpr StartupStep kStartup[] = {
    {"console capture", step_console_capture},
    {"folders", step_folders},
    {"default input map", step_input_defaults},
    {"command line", step_command_line},
    {"settings", step_settings},
    {"launcher and image choice", step_rom_choice},
    {"image identity", step_rom_identity},
    {"input script and symbols", step_script_and_symbols},
    {"SDL and pads", step_sdl},
    {"window, renderer and texture", step_window},
    {"audio device", step_audio_device},
    {"runtime menu", step_runtime_menu},
    {"machine reset and evidence", step_machine_reset},
    {"cartridge", step_cartridge},
    {"fibers", step_fibers},
    {"sound chips and engine worker", step_sound},
    {"battery RAM", step_battery_ram},
    {"rewind", step_rewind},
    {"mod binding", step_mod_binding},
    {"debug.ini and pacing", step_debug_ini},
    {"run options", step_run_options},
    {"feedback replay", step_feedback_replay},
    {"pacer and profiler", step_pacer},
};

// kGo when the frame loop may start, else the exit status.
int startup(Run &r) {
    for (const StartupStep &s : kStartup)
        if (int rc = s.run(r); rc != kGo) return rc;
    return kGo;
}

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
    std::fputs("[SND] z80 dump not compiled in (build with GEN_DEV_TRACE=ON)\n", stderr);
    std::fprintf(stderr, "[CHIP-TRACE] auto-dumped chip_ring at frame %u\n", r.frame);
}

void sound_dump_at_vint(Run &r) {
    if (!r.o.snd_dump_vint_given || r.snd_vint_done) return;
    uint32_t vint = game_vblank_count();
    if (vint < r.o.snd_dump_vint) return;
    r.snd_vint_done = true;
    chip_trace_dump();
    std::fprintf(stderr, "[CHIP-TRACE] auto-dumped chip_ring at vint %u (frame %u)\n", vint,
                 r.frame);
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
    }
    audio_wav_stop();
    g_app_services.states.shutdown();
    g_app_services.replay.shutdown();
    print_stage_report(r.frame);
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
            std::fputs(finished
                           ? "[session] diagnostic replay completed\n"
                           : "[session] tick stopped by the post-drain hook (reverse-debug quit)\n",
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

// --- shutdown -------------------------------------------------------------------

void print_benchmark(Run &r) {
    double seconds = double(perf_now() - r.bench_start) / double(r.freq ? r.freq : 1);
    double cpu = benchmark_process_cpu_seconds() - r.cpu_start;
    uint64_t audio_hash = 0;
    uint64_t state = g_app_services.states.state_hash(&audio_hash);
    const AudioDeliveryStats *delivery = audio_delivery_stats();
    rab_stats bridge = {};
    audio_bridge_stats(&bridge);
    uint32_t requested = r.benchmark ? r.o.benchmark_frames : r.o.measure_frames;
    const char *scope = r.benchmark ? "uncapped-core"
                                    : (r.o.runtime_uncapped ? "uncapped-runtime" : "paced-runtime");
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

void write_exec_coverage(const char *out) {
    FILE *f = base_fopen_regular(out, "w");
    if (!f) {
        std::fprintf(stderr, "[EXECCOV] cannot open '%s' for writing\n", out);
        return;
    }
    std::fputs(
        "# executed-PC coverage from the Tier-3 interpreter (m68k_interp). One word-aligned "
        "address per line.\n",
        f);
    std::fprintf(f,
                 "# lle_build=%d \xE2\x80\x94 in the named LLE build this is "
                 "the\n# complete set "
                 "for the run; otherwise it is floor capsules only.\n",
                 0);
    if (!m68k_interp_exec_cov()) {
        std::fclose(f);
        std::fprintf(stderr,
                     "[EXECCOV] nothing was interpreted this run; '%s' has no addresses. Select "
                     "GENESIS_EXECUTION_PROFILE=lle to interpret the whole program.\n",
                     out);
        return;
    }
    long n = 0;
    for (uint32_t a = 0; a < kRomBufferSize; a += 2)
        if (m68k_interp_covered(a)) {
            std::fprintf(f, "%06X\n", a);
            n++;
        }
    std::fclose(f);
    std::fprintf(stderr, "[EXECCOV] wrote %ld executed PCs to %s\n", n, out);
}

// The reports after the loop, in their fixed order.
void end_of_run_reports(Run &r) {
    close_present_trace(r, r.frame);
    g_app_services.states.sram_complete();
    if (r.capture) {
        if (audio_wav_active()) audio_wav_stop();
        std::fprintf(stderr, "[capture] frames_written=%u present=%dx%d wav=%s last_frame=%u\n",
                     r.capture_written, r.o.capture_w, r.o.capture_h,
                     r.o.capture_wav ? r.o.capture_wav : "none", r.frame);
    }
    bool dump = env_on("GENESIS_HOST_TIMING_DUMP");
    if (dump) host_timing_dump(stderr);
    if (!r.quit || dump)
        std::fprintf(stderr, "[session] loop ended: running=%d frame=%u\n", r.running ? 1 : 0,
                     r.frame);
    if (env_on("GENESIS_RUN_DONE")) {
        uint64_t a;
        std::fprintf(stderr, "RUN_DONE frames=%u state=%016llx\n", r.frame,
                     (unsigned long long)g_app_services.states.state_hash(&a));
    }
    rb_probe_report();
    const char *shot = std::getenv("GENESIS_SCREENSHOT_AT_EXIT");
    if (shot && *shot) runner_write_screenshot_file(shot);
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
    if (r.o.exec_coverage_out) write_exec_coverage(r.o.exec_coverage_out);
}

// Everything start-up made, released in reverse.
void release_everything(Run &r) {
    // A state file still being finished in the background is waited for
    // first, with the sound off; host streams are written out once the
    // battery RAM is stored.
    if (host_state_writer) audio_set_playback_enabled(0);
    host_state_shutdown();
    g_app_services.states.sram_complete();
    if (!r.benchmark && r.sram.dirty) g_app_services.states.sram_store();
    app_write_out_captures();
    if (r.framelog) std::fclose(r.framelog);
    if (audio_wav_active()) audio_wav_stop();
    g_app_services.states.shutdown();
    if (r.evidence_opened) runtime_evidence_flush();
    fiber_destroy();
    audio_close();
    shadow_worker_cleanup();
    app_hd_destroy();
    if (r.texture) SDL_DestroyTexture(r.texture);
    load_hold_texture_destroy();
    for (int p = 0; p < kInputPlayers; p++) close_pad(p);
    recomp_runtime_ui_destroy(r.menu);
    s_runtime_ui = {};
    if (r.renderer) SDL_DestroyRenderer(r.renderer);
    if (r.window) SDL_DestroyWindow(r.window);
    g_app_services.replay.shutdown();
    SDL_Quit();
    std::free(r.rom_words);
    r.rom_words = nullptr;
    std::fflush(stdout);
}

int shutdown(Run &r) {
    end_of_run_reports(r);
    release_everything(r);
    if (int status = g_app_services.replay.exit_status()) return status;
    if (r.capture_failed) return 2;
    if (r.measure && r.frame != r.o.measure_frames) return 2;
    return 0;
}

}  // namespace

extern "C" {

int preloaded_verified_rom_changed(const char *path) {
    {
        std::lock_guard<std::mutex> g(s_image_hash_lock);
        g_app_image_hash[0] = 0;
    }
    genesis_preloaded_mod_set_image_hash("");
    if (!path || !*path) return 1;
    size_t words = 0, size = 0;
    uint8_t *raw = nullptr;
    uint16_t *view = load_rom(path, &words, &raw, &size);
    bool read = view != nullptr;
    char hex[65];
    if (read && image_digest(raw, size, hex)) store_image_hash(hex);
    std::free(view);
    std::free(raw);
    // A file that cannot be read again is not the image the launcher
    // accepted: the launcher refuses it instead of playing an unbound image.
    return read ? 1 : 0;
}

void app_image_hash(char out[65]) {
    std::lock_guard<std::mutex> g(s_image_hash_lock);
    std::memcpy(out, g_app_image_hash, 65);
}

// Controllers come and go during a run: a removed one is closed for the
// player that had it (player 1's takes its pending shortcut requests with
// it), an added one goes to the first player using a gamepad who has none.
// The connected-players mask of the next frame's input, which the feedback
// replay records, follows. Buttons on player 1's controller raise the state
// shortcuts; a quick load only stands while the window has focus.
int app_pad_event(const SDL_Event *e, int focused) {
    int ends_hold = 0;
    if (pad_input_controller(0) && gamepad_cancels_quickload(e)) {
        ends_hold = hold_state() == 1;
        gamepad_consume_quickload();
    }
    switch (e->type) {
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_input_device_removed(e->cdevice.which) == 0) {
                gamepad_consume_quicksave();
                gamepad_consume_quickload();
                gamepad_rewind_requested();
            }
            break;
        case SDL_CONTROLLERDEVICEADDED: pad_input_offer_device(e->cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
            gamepad_shortcut_button_down(e->cbutton.which, e->cbutton.button, focused);
            break;
        default: break;
    }
    if (!focused) gamepad_consume_quickload();
    return ends_hold;
}

void app_load_hold_event(const SDL_Event *e, SDL_Window *window) {
    if (e->type == SDL_KEYUP) load_hold_key_up(e->key.keysym.scancode);
    const bool focused = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
    if (app_pad_event(e, focused ? 1 : 0)) local_states_cancel_hold();
    if (e->type == SDL_WINDOWEVENT && (!window || e->window.windowID == SDL_GetWindowID(window)) &&
        (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
         e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_MINIMIZED))
        local_states_cancel_hold();
}

int app_states_keys_held(const uint8_t *keys, uint32_t pad_mask) {
    static const SDL_Scancode k_keys[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE, SDL_SCANCODE_S,
                                          SDL_SCANCODE_F7, SDL_SCANCODE_F8};
    if (keys)
        for (SDL_Scancode k : k_keys)
            if (keys[k]) return 1;
    // Back, right stick, right shoulder, A and B.
    return (pad_mask & (0x001u | 0x002u | 0x004u | 0x080u | 0x100u)) != 0 ? 1 : 0;
}

int app_load_hold_step(uint64_t now_ms, int allowed, int shift_held) {
    // Shift ends a keyboard hold (Shift+F<n> saves); a pad hold ignores it.
    const bool shifted = shift_held && local_states_load_hold().state == 2;
    // The load itself goes through the save-state service, which owns the
    // slot files, so the record only reports the slot.
    return load_hold_advance(now_ms, allowed && !shifted, false);
}

int app_pad_states_combo(const AppPadStates *s, int pad_in_device, uint32_t mask, uint32_t prev) {
    if (!s || s->enabled != 1 || !pad_in_device) return 0;
    auto newly = [&](uint32_t bits) { return (mask & bits) == bits && (prev & bits) != bits; };
    constexpr uint32_t kBack = 1u, kRightStick = 2u, kRightShoulder = 4u;
    if (s->rewind == kShortcutOriginal && newly(kBack | kRightStick)) return 1;
    if (s->load == kShortcutOriginal && newly(kBack | kRightShoulder)) return 2;
    return 0;
}

int app_pad_states_frame(const AppPadStates *s, const AppPadFrame *f) {
    AppStateService &st = g_app_services.states;
    int want = app_pad_states_combo(s, f->pad_in_device, f->mask, f->prev);
    const bool selector = s->activation == 1;
    bool rewind = f->pending_rewind != 0, shortcut_pressed = false;
    int save = f->pending_save, load = f->pending_load;
    if (want) {
        rewind = false;
        if (selector) save = load = 0;
    } else if (selector && (save || load)) {
        // With the selector, a save or load button opens the slot grid.
        shortcut_pressed = true;
        save = load = 0;
    }
    if (!f->input_allowed) return 0;
    if (!want && f->focused) want = rewind ? 1 : shortcut_pressed ? 2 : 0;
    if (want && st.window_mode() == 0 && st.open_window(want)) return want;
    if (save >= 1 && save <= 9) st.save_slot(save);
    if (load >= 1 && load <= 9 && f->focused) load_hold_begin(1, load, f->now_ms, 0);
    return 0;
}

void app_pacer_setup(FramePacer *p, uint64_t freq, double rate) {
    *p = {};
    if (freq && rate > 0 && (double)freq >= rate) {
        double tpf = (double)freq / rate;
        p->whole_ticks = (uint64_t)tpf;
        p->frac_ticks = tpf - (double)p->whole_ticks;
    }
}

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

uint64_t retro_frame_pacer_deadline(FramePacer *p, uint64_t now) {
    if (!p->whole_ticks) {
        p->started = 0;
        return now;
    }
    uint64_t base;
    if (!p->started || (p->next_deadline < now && now - p->next_deadline > p->whole_ticks)) {
        p->frac_acc = 0;
        p->rational_acc = 0;
        p->started = 1;
        base = now;
    } else {
        base = p->next_deadline;
    }
    p->next_deadline = base + p->whole_ticks;
    if (p->rational_den) {
        p->rational_acc += p->rational_num;
        if (p->rational_acc >= p->rational_den) {
            p->next_deadline++;
            p->rational_acc -= p->rational_den;
        }
    } else {
        p->frac_acc += p->frac_ticks;
        if (p->frac_acc >= 1.0) {
            p->next_deadline++;
            p->frac_acc -= 1.0;
        }
    }
    return base;
}

void genesis_host_wait_until(uint64_t deadline, uint64_t frequency) {
    if (!frequency) return;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= deadline) return;
    uint64_t ms = (deadline - now) * 1000 / frequency;
    if (ms > 2) {
        SDL_Delay((Uint32)(ms - 1));
        if (SDL_GetPerformanceCounter() >= deadline) return;
    }
    while (SDL_GetPerformanceCounter() < deadline) {}
}

int app_main(int argc, char **argv) {
    static Run r;  // one run per process
    r.argc = argc;
    r.argv = argv;
    if (int rc = startup(r); rc != kGo) return rc;
    frame_loop(r);
    return shutdown(r);
}

}  // extern "C"
