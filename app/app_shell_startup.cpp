// Start-up, one step after the other (kStartup): folders, the command line,
// settings, the image's choice and identity, the window, the devices and the
// machine.

#include "app/app_shell_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "app/app_mods.h"
#include "app/app_paths.h"
#include "app/app_present.h"
#include "app/app_services.h"
#include "app/console_capture.h"
#include "app/crash_report.h"
#include "app/engine_worker.h"
#include "app/runtime_evidence.h"
#include "app/runtime_ui_bridge.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/fm_shadow.h"
#include "base/crc32.h"
#include "base/file_open.h"
#include "base/fnv.h"
#include "input/input_script.h"
#include "runtime/bus/cartridge.h"
#include "runtime/bus/rom_identity.h"
#include "runtime/schedule/fiber.h"
#include "runtime/state/runtime_state.h"
#include "state/battery_ram.h"
#include "video/color_lut.h"
#include "video/stage_profiler.h"

namespace app_shell {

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

// --- start-up ---------------------------------------------------------------------

int step_console_capture(Run &) {
    // A closed pipe on stdout or stderr (`| head`) is no reason to stop: the
    // write fails quietly and the run goes on to its own end.
    std::signal(SIGPIPE, SIG_IGN);
    console_capture_install();
    return kGo;
}

// --help answers whatever GENESIS_USER_DIR holds: it reads no file. The
// arguments are walked as the command line reads them, so an option's
// value that reads "--help" (--framelog --help) asks for no help.
bool asks_for_help(const Run &r) {
    for (int i = 1; i < r.argc; i++) {
        if (!std::strcmp(r.argv[i], "--help") || !std::strcmp(r.argv[i], "-h")) return true;
        if (app_option_takes_value(r.argv[i])) i++;
    }
    return false;
}

int step_folders(Run &r) {
    app_settle_exe_dir(r.argc > 0 ? r.argv[0] : nullptr);
    if (!app_settle_data_dir() && !asks_for_help(r)) {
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
    if (r.o.help) {
        std::fputs(app_help_text(), stdout);
        std::fflush(stdout);
        return 0;
    }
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

// A data folder that is not there yet is made, with its parents: the battery
// RAM, the replay log and the evidence would otherwise all fail while the run
// reports success. One that cannot be made, or is not a folder, ends the start.
bool make_data_folder() {
    std::string folder = s_data_dir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    struct stat st;
    const bool there = ::stat(folder.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) return true;
    const std::string why = there && S_ISREG(st.st_mode) ? "it is a file, not a folder"
                            : there                      ? "it is not a folder"
                            : ec                         ? ec.message()
                                                         : std::strerror(errno);
    std::fprintf(stderr, "GENESIS_USER_DIR %s cannot be the data folder: %s\n", folder.c_str(),
                 why.c_str());
    return false;
}

// A crash report goes with the program's other files (the data folder, or
// the executable's), not into whatever folder the run was started from.
int step_data_folder(Run &) {
    if (s_data_dir[0] && !make_data_folder()) return 1;
    char buf[512];
    crash_report_set_log_path(resolve_runner_path("last_error.log", buf));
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

// SDL lists the drivers that show nothing after those that show a window:
// the first of them ends the drivers worth trying.
bool driver_shows_nothing(const char *name) {
    return !std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy");
}

// Whether a video driver could show a window in this session: X11 only with
// a DISPLAY and Wayland only with its socket named or its runtime folder set
// (without either, libwayland would only print that the folder is missing
// before the program could say anything).
bool driver_may_show(const char *name) {
    auto set = [](const char *var) {
        const char *v = std::getenv(var);
        return v && *v;
    };
    if (!std::strcmp(name, "x11")) return set("DISPLAY");
    if (!std::strcmp(name, "wayland")) return set("WAYLAND_DISPLAY") || set("XDG_RUNTIME_DIR");
    return true;
}

// The video driver of an interactive start, found once and kept. Left to
// itself SDL falls back to a driver that shows nothing, and an interactive
// start would wait in a window nobody sees; and a display let go and taken
// again may refuse the second connection for a moment (an X server resets
// itself when its last client leaves), so starting video, stopping it and
// starting it again could lose the display that was there. So the drivers
// that can show something are tried in SDL's order, the first that starts
// is named for the rest of the run (SDL_HINT_VIDEODRIVER) and its video stays
// started until the end: the launcher and the game window use that display.
// A refused X connection is tried again for a second. A driver named in
// SDL_VIDEODRIVER is the user's own choice and is left alone. False when no
// driver can show a window.
bool settle_video_driver() {
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    const int count = SDL_GetNumVideoDrivers();
    for (int i = 0; i < count; ++i) {
        const char *name = SDL_GetVideoDriver(i);
        if (!name) continue;
        if (driver_shows_nothing(name)) break;
        if (!driver_may_show(name)) continue;
        const std::string driver = name;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        const int attempts = driver == "x11" ? 10 : 1;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
            SDL_Delay(100);
        }
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return false;
}

// Where the image comes from: the command line, rom-TVXQ77.cfg, the launcher
// or a desktop file picker.
int step_rom_choice(Run &r) {
    r.automated = app_run_is_automated(&r.o);
    if (!r.automated && !settle_video_driver()) {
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
    std::free(r.rom_raw);
    r.rom_raw = nullptr;
}

int step_rom_identity(Run &r) {
    size_t size = 0;
    r.rom_raw = load_rom(r.rom_path.c_str(), &size);
    if (!r.rom_raw) return 1;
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
    catch_hangups();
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

// The interpreter fallback log of an earlier run is removed when it is a
// regular file; anything else at its name is the player's and stays.
void remove_stale_fallback_log() {
    char buf[512];
    const char *path = resolve_runner_path("interp_fallbacks.log", buf);
    struct stat st;
    if (::lstat(path, &st) != 0) return;
    const char *why = base_not_regular_reason(st.st_mode);
    if (why) std::fprintf(stderr, "[startup] %s %s; left as it is\n", path, why);
    else std::remove(path);
}

int step_machine_reset(Run &r) {
    runtime_reset_all();
    runtime_evidence_init(r.rom_raw, kRomSize);
    r.evidence_opened = true;
    remove_stale_fallback_log();
    return kGo;
}

int step_cartridge(Run &r) {
    machine_load_cartridge(r.rom_raw, kRomSize);
    return kGo;
}

int step_fibers(Run &r) {
    fiber_refuse_shadow_stacks();
    fiber_convert_thread();
    // Without the game fiber no frame could run the game: a run of blank
    // frames, or a save of a console that never ran, would pass for one.
    if (!game_fiber_exists()) {
        std::fputs(
            "The game fiber could not be made (its 32 MiB stack could not be mapped: is "
            "the address space limited, as by ulimit -v?), so the game cannot run.\n",
            stderr);
        release_rom(r);
        SDL_Quit();
        return 1;
    }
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
    if (!r.o.replay_diagnostic && sram_active() && !sram_boot_image(nullptr)) {
        std::fputs("[feedback-replay] cannot preserve startup SRAM; recording disabled\n", stderr);
        g_app_config.diagnostics_enabled = 0;
    }
    uint8_t *bytes;
    uint32_t size;
    if (cartridge_sram_window(&bytes, &size)) r.sram.hash = fnv1a64(bytes, size, kFnv64Basis);
    return kGo;
}

// Earlier than the rewind ring needs to be: configuring it also names the
// folder every state path resolves into, which --load-state and the replay
// (its attached state files) need before they run.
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
        const int mode = app_interlace_mode_of(il);
        if (mode < 0)
            std::fprintf(stderr, "[display] unknown interlace_display=%s (use tv|raw); using tv\n",
                         il);
        s_interlace_display_mode = mode < 0 ? 0 : mode;
    }
    std::fprintf(stderr, "[display] interlace_display=%s\n",
                 s_interlace_display_mode ? "raw" : "tv");
    r.target_rate = r.o.target_fps > 0       ? r.o.target_fps
                    : r.debug.target_fps > 0 ? r.debug.target_fps
                                             : kDefaultRate;
    std::fprintf(stderr, "[pacer] target frame rate: %.4f fps\n", r.target_rate);
    const char *pm = r.o.pacing ? r.o.pacing : (r.debug.pacing[0] ? r.debug.pacing : nullptr);
    if (pm) {
        if (const int mode = app_pacing_mode_of(pm); mode >= 0) g_pacing_mode = mode;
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
    // An output that cannot be had ends the run at once, as a capture's
    // WAV file that cannot be opened does, instead of a run that reports
    // success without it.
    if (r.o.mem_write_log) {
        std::fprintf(stderr,
                     "[MEM-WRITE-LOG] failed to arm (spec=%.255s): memory-write logging is not "
                     "part of this build\n",
                     r.o.mem_write_log);
        return 2;
    }
    if (r.o.load_state && !g_app_services.states.load_file(r.o.load_state)) {
        std::fprintf(stderr, "[capture] --load-state failed: %s\n", r.o.load_state);
        return 2;
    }
    if (r.o.wav && audio_wav_start(r.o.wav) != 0) {
        std::fprintf(stderr, "[WAV] failed to open %s\n", r.o.wav);
        return 2;
    }
    if (r.o.framelog) {
        r.framelog = base_fopen_regular_or_say("[framelog]", r.o.framelog, "w");
        if (!r.framelog) return 2;
    }
    if (r.o.exec_coverage_out) {
        r.exec_coverage = base_fopen_regular_or_say("[EXECCOV]", r.o.exec_coverage_out, "w");
        if (!r.exec_coverage) return 2;
    }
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
    {"data folder", step_data_folder},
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

}  // namespace app_shell
