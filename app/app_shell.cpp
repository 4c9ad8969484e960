#include "app/app_shell.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_cli.h"
#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/build_info.h"
#include "app/console_capture.h"
#include "app/crash_report.h"
#include "app/engine_worker.h"
#include "app/runtime_evidence.h"
#include "app/runtime_ui.h"
#include "app/runtime_ui_bridge.h"
#include "base/crc32.h"
#include "base/file_open.h"
#include "base/sha256.h"
#include "runtime/cpu.h"
#include "runtime/floor_capsule.h"
#include "runtime/machine.h"
#include "runtime/rom_identity.h"


extern "C" {
AppShellOps g_app_ops;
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
constexpr uint32_t kRomSize = 2097152;
constexpr double kDefaultRate = 60000.0 / 1001.0;

// --- the stand-in picture while no machine is linked --------------------------

uint32_t s_idle_frame[512 * 480];

const uint32_t *idle_pixels(int *stride, int *w, int *h) {
    static bool filled = false;
    if (!filled) {
        for (uint32_t &p : s_idle_frame) p = 0xFF000000u;
        filled = true;
    }
    *stride = 512;
    *w = 320;
    *h = 224;
    return s_idle_frame;
}

const uint32_t *frame_pixels(int *stride, int *w, int *h) {
    if (g_app_ops.frame_pixels) {
        const uint32_t *p = g_app_ops.frame_pixels(stride, w, h);
        if (p) return p;
    }
    return idle_pixels(stride, w, h);
}

uint64_t active_hash() {
    if (g_app_ops.framebuf_hash) return g_app_ops.framebuf_hash();
    int stride, w, h;
    const uint32_t *px = frame_pixels(&stride, &w, &h);
    uint64_t hash = kFnv64Basis;
    for (int y = 0; y < h; y++) hash = fnv1a64(px + (size_t)y * (size_t)stride, (size_t)w * 4, hash);
    return hash;
}

// Without the state service: the guest-visible memories, which is what a
// benchmark compares between runs.
uint64_t state_hash(uint64_t *audio) {
    if (g_app_ops.state_hash) return g_app_ops.state_hash(audio);
    uint64_t h = 0x14650FB0739D0383ull;
    h = fnv1a64(&g_cpu, sizeof g_cpu, h);
    h = fnv1a64(g_ram, sizeof g_ram, h);
    h = fnv1a64(g_machine.vdp.vram, sizeof g_machine.vdp.vram, h);
    h = fnv1a64(g_machine.vdp.cram, sizeof g_machine.vdp.cram, h);
    h = fnv1a64(g_machine.vdp.vsram, sizeof g_machine.vdp.vsram, h);
    h = fnv1a64(g_machine.vdp.regs, sizeof g_machine.vdp.regs, h);
    h = fnv1a64(g_machine.bus.z80_ram, sizeof g_machine.bus.z80_ram, h);
    *audio = 0x14650FB0739D0383ull;
    return h;
}

// --- timing -------------------------------------------------------------------

uint64_t perf_now() { return SDL_GetPerformanceCounter(); }

// Profiler stages and units the shell charges.
enum { kStageAudioOutput = 8, kStagePresentation = 9, kStagePacerWait = 10 };
enum { kUnitAudioFlushes = 10, kUnitMixFrames = 11, kUnitPresents = 12 };

int stage_enter(int stage) { return g_app_ops.stage_enter ? g_app_ops.stage_enter(stage) : 0; }
void unit_add(int unit, uint64_t n) {
    if (g_app_ops.unit_add) g_app_ops.unit_add(unit, n);
}

struct HostHitch {
    uint32_t frame, total_us, phase_us[9];
    uint64_t conceals, repeated;
    uint32_t lock_us, callback_us, fill_us;
};
struct HitchRing {
    HostHitch e[128];
    uint32_t events, max_frame_us;
};
HitchRing s_hitches;

bool env_on(const char *name) {
    const char *v = std::getenv(name);
    return v && *v && *v != '0';
}

void host_timing_dump(FILE *o) {
    uint32_t kept = s_hitches.events < 128 ? s_hitches.events : 128;
    std::fprintf(o, "[HOST-TIMING] events=%u retained=%u max_frame_us=%u phases=input,simulation,reserved,post,audio,persistence,present,layout,pacer\n",
                 s_hitches.events, kept, s_hitches.max_frame_us);
    for (uint32_t i = 0; i < kept; i++) {
        const HostHitch &h = s_hitches.e[(s_hitches.events - kept + i) % 128];
        std::fprintf(o, "[HOST-HITCH] frame=%u total_us=%u phase_us=", h.frame, h.total_us);
        for (int k = 0; k < 9; k++) std::fprintf(o, "%s%u", k ? "," : "", h.phase_us[k]);
        std::fprintf(o, " lock_us=%u callback_us=%u fill_us=%u conceals=%llu repeated=%llu\n", h.lock_us,
                     h.callback_us, h.fill_us, (unsigned long long)h.conceals, (unsigned long long)h.repeated);
    }
}

void report_native_instruction_share() {
    AppNativeCounts c = {};
    if (g_app_ops.native_counts) g_app_ops.native_counts(&c);
    auto line = [](const char *cpu, uint64_t native, uint64_t interp) {
        std::fprintf(stderr, "[NATIVE-SHARE] processor=%s unit=guest_instructions native=%llu interpreted=%llu native_percent=",
                     cpu, (unsigned long long)native, (unsigned long long)interp);
        if (native + interp == 0) std::fputs("n/a\n", stderr);
        else std::fprintf(stderr, "%.6f\n", (double)native * 100.0 / (double)(native + interp));
    };
    line("M68000", c.m68k_native, c.m68k_interpreted);
    line("Z80", c.z80_native, c.z80_interpreted);
}

// --- ROM choice -----------------------------------------------------------------

bool file_opens(const char *p, bool say = false) { return app_rom_path_opens(p, say) != 0; }

bool run_pickers(std::string &out) {
    static const char *const k_pickers[4] = {
        "command -v zenity >/dev/null 2>&1 && zenity --file-selection --title='Select Genesis/Mega Drive ROM' "
        "--file-filter='Genesis ROMs | *.bin *.md *.gen *.smd *.BIN *.MD *.GEN *.SMD' --file-filter='All files | *' "
        "2>/dev/null",
        "command -v kdialog >/dev/null 2>&1 && kdialog --getopenfilename \"${HOME:-/}\" '*.bin *.md *.gen "
        "*.smd|Genesis/Mega Drive ROMs' 2>/dev/null",
        "command -v qarma >/dev/null 2>&1 && qarma --file-selection --title='Select Genesis/Mega Drive ROM' 2>/dev/null",
        "command -v osascript >/dev/null 2>&1 && osascript -e 'POSIX path of (choose file with prompt \"Select "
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
    bool vsync_applied = false;
    // loop
    bool running = true, quit = false;
    uint32_t frame = 0;
    uint64_t presents = 0;
    bool capture_failed = false;
    uint32_t capture_written = 0;
    bool capture_wav_started = false;
    bool snd_vint_done = false;
    uint64_t bench_start = 0;
    double cpu_start = 0;
    std::vector<uint32_t> present_buf;
    AppSramAutosave sram = {};
    // hold-to-load
    AppLoadHold hold = {};
    SDL_Scancode hold_key = SDL_SCANCODE_UNKNOWN;
    // menu pointer ownership: 0 none, 1 a finger, 2 the left mouse button
    int pointer_owner = 0;
    SDL_TouchID touch_id = 0;
    SDL_FingerID finger_id = 0;
    int16_t fm_buf[kSimFmCapacity * 2];
    int16_t psg_buf[kSimPsgCapacity];
    uint32_t fm_count = 0, psg_count = 0;
};

bool sram_window(uint8_t **bytes, uint32_t *size) {
    GbusState &b = g_machine.bus;
    if (!b.sram_enabled || !b.sram_size || b.sram_size > sizeof b.sram) return false;
    *bytes = b.sram;
    *size = b.sram_size;
    return true;
}

void save_slot(Run &r, int slot) {
    if (!g_app_ops.save_state_file) return;
    char name[32];
    std::snprintf(name, sizeof name, "native_save_%d.bin", slot);
    g_app_ops.save_state_file(name);
}

void cancel_hold(Run &r) {
    app_load_hold_cancel(&r.hold);
    r.hold_key = SDL_SCANCODE_UNKNOWN;
}

void toggle_fullscreen(Run &r) {
    if (!r.window) return;
    Uint32 flags = SDL_GetWindowFlags(r.window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) SDL_SetWindowFullscreen(r.window, 0);
    else SDL_SetWindowFullscreen(r.window, g_app_config.fullscreen == 2 ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void update_logical(Run &r, int w, int h) {
    if (!r.renderer) return;
    if (g_app_ops.update_logical_size) g_app_ops.update_logical_size(r.renderer, w, h);
    else SDL_RenderSetLogicalSize(r.renderer, w, h);
}

void handle_events(Run &r) {
    SDL_Event e;
    bool menu_open = recomp_runtime_ui_is_open(r.menu);
    while (SDL_PollEvent(&e)) {
        if ((e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) && g_app_ops.hd_destroy)
            g_app_ops.hd_destroy();
        if (e.type == SDL_QUIT) {
            // The window goes away and the sound stops at once; the rest of
            // the shutdown follows the loop.
            r.running = false;
            r.quit = true;
            if (r.window) SDL_HideWindow(r.window);
            if (g_app_ops.audio_close) g_app_ops.audio_close();
            continue;
        }
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
             e.window.event == SDL_WINDOWEVENT_MINIMIZED))
            cancel_hold(r);
        menu_open = recomp_runtime_ui_is_open(r.menu);
        if (menu_open) {
            // A pad quick load that was pending when the menu took over is
            // dropped, not carried out after the menu closes.
            if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_WINDOWEVENT) &&
                g_app_ops.consume_quickload)
                g_app_ops.consume_quickload();
            if ((e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                               e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) ||
                e.type == SDL_APP_WILLENTERBACKGROUND) {
                r.pointer_owner = 0;
                recomp_runtime_ui_handle_pointer(r.menu, 0, 0, 0, 0, -1);
                continue;
            }
            int stride, w, h;
            frame_pixels(&stride, &w, &h);
            if (w == 256) w = 320;
            if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP) {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) continue;
                bool down = e.type == SDL_FINGERDOWN;
                if (down && r.pointer_owner) continue;
                if (!down && !(r.pointer_owner == 1 && r.touch_id == e.tfinger.touchId &&
                               r.finger_id == e.tfinger.fingerId))
                    continue;
                r.pointer_owner = down ? 1 : 0;
                r.touch_id = e.tfinger.touchId;
                r.finger_id = e.tfinger.fingerId;
                recomp_runtime_ui_handle_pointer(r.menu, w, h, (int)(e.tfinger.x * w), (int)(e.tfinger.y * h), down);
                continue;
            }
            if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) continue;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down && r.pointer_owner) continue;
                if (!down && r.pointer_owner != 2) continue;
                r.pointer_owner = down ? 2 : 0;
                int lw = 0, lh = 0;
                SDL_RenderGetLogicalSize(r.renderer, &lw, &lh);
                if (lw <= 0 || lh <= 0) {
                    lw = w;
                    lh = h;
                }
                int x = e.button.x * w / lw, y = e.button.y * h / lh;
                recomp_runtime_ui_handle_pointer(r.menu, w, h, x, y, down);
                continue;
            }
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                int action = -1;
                switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_RETURN: case SDL_SCANCODE_SPACE: action = kMenuInConfirm; break;
                case SDL_SCANCODE_ESCAPE: case SDL_SCANCODE_AC_BACK: action = kMenuInBack; break;
                case SDL_SCANCODE_RIGHT: action = kMenuInRight; break;
                case SDL_SCANCODE_LEFT: action = kMenuInLeft; break;
                case SDL_SCANCODE_DOWN: action = kMenuInDown; break;
                case SDL_SCANCODE_UP: action = kMenuInUp; break;
                default: break;
                }
                if (action >= 0)
                    recomp_runtime_ui_handle_input(r.menu, action, e.type == SDL_KEYDOWN, e.key.repeat);
            }
            continue;
        }
        if (e.type == SDL_KEYUP && r.hold.state == 2 && e.key.keysym.scancode == r.hold_key) cancel_hold(r);
        if (e.type != SDL_KEYDOWN) continue;
        SDL_Scancode sc = e.key.keysym.scancode;
        Uint16 mod = e.key.keysym.mod;
        bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, gui = mod & KMOD_GUI;
        if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
            cancel_hold(r);
            recomp_runtime_ui_handle_input(r.menu, kMenuInToggle, 1, 0);
        } else if ((alt && sc == SDL_SCANCODE_RETURN) || ((ctrl || gui) && sc == SDL_SCANCODE_F) || sc == SDL_SCANCODE_F11) {
            toggle_fullscreen(r);
            int stride, w, h;
            frame_pixels(&stride, &w, &h);
            update_logical(r, w, h);
        } else if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F9) {
            int slot = sc - SDL_SCANCODE_F1 + 1;
            if (shift) {
                cancel_hold(r);
                save_slot(r, slot);
            } else if (!e.key.repeat && r.hold.state == 0 && g_app_ops.load_state_file) {
                Uint32 wf = SDL_GetWindowFlags(r.window);
                if (wf & SDL_WINDOW_INPUT_FOCUS) {
                    app_load_hold_begin(&r.hold, 2, slot, SDL_GetTicks());
                    r.hold_key = sc;
                }
            }
        } else if (sc == SDL_SCANCODE_F12) {
            if (g_app_ops.chip_trace_dump) g_app_ops.chip_trace_dump();
            if (g_app_ops.snd_trace_dump) g_app_ops.snd_trace_dump();
        }
    }
}

void run_hold(Run &r) {
    if (r.hold.state != 2) return;
    const Uint8 *keys = SDL_GetKeyboardState(nullptr);
    bool allowed = (SDL_GetWindowFlags(r.window) & SDL_WINDOW_INPUT_FOCUS) && !recomp_runtime_ui_is_open(r.menu);
    bool shift = keys && (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT]);
    int slot = app_load_hold_step(&r.hold, SDL_GetTicks(), allowed, shift);
    if (!r.hold.state) r.hold_key = SDL_SCANCODE_UNKNOWN;
    if (slot && g_app_ops.load_state_file) {
        char name[32];
        std::snprintf(name, sizeof name, "native_save_%d.bin", slot);
        g_app_ops.load_state_file(name);
    }
}

uint16_t rd16(uint32_t a) { return (uint16_t)(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]); }
uint32_t rd32(uint32_t a) { return (uint32_t)rd16(a) << 16 | rd16(a + 2); }
uint8_t rd8(uint32_t a) { return g_ram[a & 0xFFFF]; }

void write_framelog(Run &r) {
    if (!r.framelog || r.frame > 9999) return;
    uint64_t wh = fnv1a64(g_ram, sizeof g_ram, kFnv64Basis);
    std::fprintf(r.framelog,
                 "F%03u wh=%016llX mode=%02X vbl=%02X cnt=%04X scrl=%04X plc=%04X fcnt=%08X obj0=%02X/%02X xpos=%04X "
                 "ypos=%04X xvel=%04X yvel=%04X inrt=%04X rtn=%02X log=%02X/%02X phys=%02X/%02X st=%02X lk=%02X "
                 "pc=%06X tc=%02X/%02X x=%04X tgt=%04X dur=%02X bg=%02X/%02X left=%02X/%02X bottom=%02X/%02X "
                 "tf=%02X\n",
                 r.frame, (unsigned long long)wh, rd8(0xFF0000), rd8(0xFF0000), rd16(0xFFF628), rd16(0xFFF700),
                 rd16(0xFFF680), rd32(0xFFE8E2), rd8(0xFF0000), rd8(0xFF0001), rd16(0xFF0008), rd16(0xFF000C),
                 rd16(0xFF0010), rd16(0xFF0012), rd16(0xFF0014), rd8(0xFF0024), rd8(0xFFF602), rd8(0xFFF603),
                 rd8(0xFFF604), rd8(0xFFF605), rd8(0xFF0022), rd8(0xFF0000), 0, rd8(0xFFB080), rd8(0xFFB0A4),
                 rd16(0xFFB088), rd16(0xFFB0B0), rd8(0xFFB09E), rd8(0xFFB140), rd8(0xFFB164), rd8(0xFFB1C0),
                 rd8(0xFFB1E4), rd8(0xFFB180), rd8(0xFFB1A4), rd8(0xFFF623));
    std::fflush(r.framelog);
}

void sram_autosave(Run &r, uint32_t n) {
    uint8_t *bytes;
    uint32_t size;
    if (!sram_window(&bytes, &size)) return;
    app_sram_autosave_check(&r.sram, n, bytes, size, g_app_ops.sram_flush);
}

bool capture_png(Run &r) {
    int ow = 0, oh = 0;
    SDL_RenderSetLogicalSize(r.renderer, 0, 0);
    SDL_GetRendererOutputSize(r.renderer, &ow, &oh);
    bool ok = ow > 0 && oh > 0;
    char name[1024];
    int n = std::snprintf(name, sizeof name, "%s/frame_%06u.png", r.o.capture_out, r.capture_written);
    if (n < 0 || n >= 900) ok = false;
    std::vector<uint32_t> px;
    if (ok) {
        try {
            px.resize((size_t)ow * (size_t)oh);
        } catch (...) {
            ok = false;
        }
    }
    if (ok) ok = SDL_RenderReadPixels(r.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), ow * 4) == 0;
    if (ok) ok = g_app_ops.write_png_argb && g_app_ops.write_png_argb(name, px.data(), ow, oh, ow) != 0;
    int stride, w, h;
    frame_pixels(&stride, &w, &h);
    update_logical(r, w, h);
    if (!ok) {
        std::fprintf(stderr, "[capture] failed to write frame %u in %s\n", r.frame, r.o.capture_out);
        return false;
    }
    r.capture_written++;
    return true;
}

void present(Run &r, bool fast_forward) {
    int stride, w, h;
    const uint32_t *src = frame_pixels(&stride, &w, &h);
    if (s_runtime_ui.view_mode == 2 && r.renderer) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r.renderer, &ow, &oh);
        if (oh > 0) {
            int cols = (ow * 224 + oh / 2) / oh;
            s_ws_user_cells = cols < 321 ? 1 : cols > 512 ? 12 : (cols - 305) / 16;
            s_ws_user_on = 1;
        }
    }
    bool menu_open = recomp_runtime_ui_is_open(r.menu);
    const uint32_t *upload = src;
    bool colour = g_app_ops.color_model_on && g_app_ops.color_map_frame && g_app_ops.color_model_on();
    if (colour) {
        r.present_buf.assign((size_t)stride * 480, 0xFF000000u);
        g_app_ops.color_map_frame(src, r.present_buf.data(), w, h, stride);
        upload = r.present_buf.data();
    }
    if (menu_open) {
        if (!colour) r.present_buf.assign(src, src + (size_t)stride * 480);
        uint32_t *px = r.present_buf.data();
        if (w == 256) {  // stretched to 320 under the menu, from the right end
            for (int y = 0; y < h; y++) {
                uint32_t *row = px + (size_t)y * stride;
                for (int x = 319; x >= 0; x--) row[x] = row[x * 256 / 320];
            }
            w = 320;
        }
        recomp_runtime_ui_render_argb8888(r.menu, px, w, h, stride * 4);
        upload = px;
    }
    update_logical(r, w, h);
    SDL_Rect srcr = {0, 0, w, h};
    SDL_Texture *hd = nullptr;
    if (s_hd_requested && !menu_open && g_app_ops.hd_present) {
        hd = g_app_ops.hd_present(r.renderer, r.texture, w, h);
        if (hd) {
            SDL_SetTextureScaleMode(hd, s_frame_texture_filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_QueryTexture(hd, nullptr, nullptr, &srcr.w, &srcr.h);
        }
    }
    if (!r.vsync_applied) {
        r.vsync_applied = SDL_RenderSetVSync(r.renderer, r.vsync_read) == 0;
    }
    bool paced = !fast_forward && !(r.measure && r.o.runtime_uncapped);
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
        int prev = stage_enter(kStagePacerWait);
        genesis_host_wait_until(deadline, r.freq);
        stage_enter(prev);
    }
}

void open_yield_log(Run &r) {
    const char *env = std::getenv("GENESIS_YIELD_LOG");
    bool on = r.o.yield_log || (env && *env && *env != '0');
    if (!on) return;
    char buf[512];
    std::string path = (env && *env && std::strcmp(env, "1") != 0) ? std::string(env)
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

void apply_widescreen_request() {
    s_ws_user_on = g_app_config.widescreen != 0;
    if (g_app_config.widescreen_cells > 0) s_ws_user_cells = g_app_config.widescreen_cells;
    const char *ws = std::getenv("GENESIS_WIDESCREEN");
    if (ws && (std::strchr("1yYtT", ws[0]) && ws[0]) ) s_ws_user_on = 1;
    if (ws && (ws[0] == 'o' || ws[0] == 'O') && (ws[1] == 'n' || ws[1] == 'N')) s_ws_user_on = 1;
    uint32_t cols = 0;
    if (app_env_u32("GENESIS_WIDESCREEN_COLUMNS", 1, 64, &cols) > 0) s_ws_user_cells = (int)cols;
    const char *diag = std::getenv("GENESIS_WS_BGDIAG");
    if (diag && *diag && std::strcmp(diag, "0") != 0) {
        s_ws_bgdiag_on = 1;
        std::fputs("[VIDEO-WIDESCREEN] Plane B diagnostic ON (constant hscroll + wrap marker)\n", stderr);
    }
    const char *bars = std::getenv("GENESIS_WS_BARS");
    if (bars && *bars) {
        if (!std::strcmp(bars, "black")) s_ws_bar_black = 1;
        else if (!std::strcmp(bars, "backdrop")) s_ws_bar_black = 0;
        else std::fprintf(stderr, "[VIDEO-WIDESCREEN] unknown GENESIS_WS_BARS=%s (use black|backdrop); using black\n", bars);
    }
    if (s_ws_user_on)
        std::fprintf(stderr,
                     "[VIDEO-WIDESCREEN] requested ON (%d cells/side, %s bars); 16:9 window always (gameplay widened, "
                     "other screens pillarboxed); content widening active only for widescreen-capable games in gameplay "
                     "modes\n",
                     s_ws_user_cells, s_ws_bar_black ? "black" : "backdrop");
}

int make_window(Run &r) {
    int w, h;
    if (r.capture) {
        w = r.o.capture_w;
        h = r.o.capture_h;
    } else {
        int s = g_app_config.window_scale < 1 ? 1 : g_app_config.window_scale > 8 ? 8 : g_app_config.window_scale;
        w = 320 * s;
        h = 224 * s;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    bool hidden = r.capture || r.benchmark || (std::getenv("VKT_SCRIPT") && std::getenv("VKT_TEST_HIDDEN"));
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (!r.capture && !r.benchmark) {
        if (g_app_config.fullscreen == 1) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else if (g_app_config.fullscreen == 2) flags |= SDL_WINDOW_FULLSCREEN;
    }
    r.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!r.window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    std::fprintf(stderr, "[VIDEO] window %dx%d (%s)\n", w, h, "4:3");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, g_app_config.linear_filter ? "1" : "0");

    int scale = (g_app_config.internal_scale >= 1 && g_app_config.internal_scale <= 64) ? g_app_config.internal_scale : 1;
    const char *is = std::getenv("GENESIS_INTERNAL_SCALE");
    uint32_t env_scale = 0;
    if (app_env_u32("GENESIS_INTERNAL_SCALE", 1, 64, &env_scale) > 0) scale = (int)env_scale;
    s_hd_scale = scale;
    s_hd_requested = scale > 1 || is != nullptr;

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
    if (!r.renderer) r.renderer = SDL_CreateRenderer(r.window, -1, 0);  // software renderer for hidden runs
    if (!r.renderer) {
        std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
        return 1;
    }
    if (r.benchmark || (r.measure && r.o.runtime_uncapped)) SDL_RenderSetVSync(r.renderer, 0);
    SDL_RendererInfo info = {};
    const char *name = SDL_GetRendererInfo(r.renderer, &info) == 0 && info.name ? info.name : "(unknown)";
    std::snprintf(s_stage_renderer, sizeof s_stage_renderer, "%s", name);
    r.vsync_read = (info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0;
    std::fprintf(stderr, "%s name=%s vsync=%d\n", r.benchmark ? "KORVANE_BENCHMARK_RENDERER" : "[VIDEO] renderer", name,
                 r.vsync_read);
    update_logical(r, 320, 224);
    r.texture = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 480);
    if (!r.texture) {
        std::fprintf(stderr, "SDL_CreateTexture: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(r.texture, &mode);
    s_frame_texture_filtered = mode != SDL_ScaleModeNearest;
    return 0;
}

void pacing_from_debug(Run &r) {
    char buf[512];
    r.debug = {};
    app_debug_ini_read(resolve_runner_path("debug.ini", buf), &r.debug);
    const char *il = r.o.interlace_display ? r.o.interlace_display : (r.debug.interlace_display[0] ? r.debug.interlace_display : nullptr);
    if (il && *il) {
        if (!std::strcmp(il, "tv") || !std::strcmp(il, "original") || !std::strcmp(il, "squash")) s_interlace_display_mode = 0;
        else if (!std::strcmp(il, "raw") || !std::strcmp(il, "full") || !std::strcmp(il, "expanded")) s_interlace_display_mode = 1;
        else {
            std::fprintf(stderr, "[display] unknown interlace_display=%s (use tv|raw); using tv\n", il);
            s_interlace_display_mode = 0;
        }
    }
    std::fprintf(stderr, "[display] interlace_display=%s\n", s_interlace_display_mode ? "raw" : "tv");
    r.target_rate = r.o.target_fps > 0 ? r.o.target_fps : r.debug.target_fps > 0 ? r.debug.target_fps : kDefaultRate;
    std::fprintf(stderr, "[pacer] target frame rate: %.4f fps\n", r.target_rate);
    const char *pm = r.o.pacing ? r.o.pacing : (r.debug.pacing[0] ? r.debug.pacing : nullptr);
    if (pm) {
        if (!std::strcmp(pm, "accurate")) g_pacing_mode = 1;
        else if (!std::strcmp(pm, "fiber")) g_pacing_mode = 0;
        else std::fprintf(stderr, "[pacing] unknown mode '%s' \xC3\xA2\xE2\x82\xAC\xE2\x80\x9D using compiled default\n", pm);
    }
    std::fprintf(stderr, "[pacing] mode=%s\n", g_pacing_mode ? "accurate" : "fiber");
}

int startup(Run &r, int argc, char **argv) {
    console_capture_install();
    app_settle_exe_dir(argc > 0 ? argv[0] : nullptr);
    if (!app_settle_data_dir()) {
        std::fputs("GENESIS_USER_DIR must be an absolute directory path\n", stderr);
        return 1;
    }
    if (g_app_ops.input_defaults) g_app_ops.input_defaults();
    else app_input_defaults();

    run_options_defaults(&r.o);
    if (int rc = app_parse_command_line(argc, argv, &r.o)) return rc;
    if (int rc = app_derive_run_mode(&r.o)) return rc;
    r.benchmark = r.o.benchmark_frames != 0;
    r.measure = r.o.measure_frames != 0;
    r.capture = r.o.capture != 0;
    if (r.o.fresh_evidence) s_fresh = 1;
    if (r.o.psg_vol_div_given && g_app_ops.set_psg_vol_div) g_app_ops.set_psg_vol_div(r.o.psg_vol_div);
    if (g_app_ops.set_auto_presses)
        g_app_ops.set_auto_presses(r.o.script_start_given ? r.o.script_start_frame : 0,
                                   r.o.script_right_given ? r.o.script_right_frame : 0);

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
    if (g_app_ops.preloaded_mod_initialize) g_app_ops.preloaded_mod_initialize(r.settings_path.c_str(), "TVXQ77");

    // Launcher decision and ROM choice.
    r.automated = app_run_is_automated(&r.o);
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
        } else if ((g_app_config.skip_launcher || !g_app_ops.run_launcher) && file_opens(cfg_path)) {
            r.rom_path = cfg_path;
        } else {
            open_launcher = true;
            filled = cfg_path;
        }
    } else {
        std::string p = r.o.rom_path ? r.o.rom_path : cfg_path;
        if (!file_opens(p.c_str(), true)) {
            std::fputs("[rom] Noninteractive launch requires a readable ROM path; pass the original image on the "
                       "command line or prefill rom.cfg.\n", stderr);
            return 1;
        }
        if (r.o.launcher) {
            open_launcher = true;
            filled = p;
        } else {
            r.rom_path = p;
        }
    }
    if (open_launcher && g_app_ops.run_launcher) {
        char result[1024] = "";
        if (g_app_ops.run_launcher(kTitle, filled.c_str(), result, sizeof result, r.settings_path.c_str(),
                                   r.rom_cfg_path.c_str()) == 1)
            return -1;  // the user quit: status 0
        r.rom_path = result;
    } else if (open_launcher) {
        r.rom_path = filled;  // no launcher in this build: the filled-in path starts directly
    }
    if (r.rom_path.empty()) {
        if (r.automated) {
            std::fputs("[rom] Noninteractive launch has no ROM; file picker suppressed.\n", stderr);
            return 1;
        }
        std::string picked;
        if (!run_pickers(picked)) {
            std::fprintf(stderr, "Usage: %s <rom.bin>  (or install zenity/kdialog for a file picker)\n",
                         argc > 0 ? argv[0] : "tvxq77");
            return 1;
        }
        r.rom_path = picked;
    }

    // ROM identity.
    size_t words = 0, size = 0;
    r.rom_words = load_rom(r.rom_path.c_str(), &words, &r.rom_raw, &size);
    if (!r.rom_words) return 1;
    if (size != kRomSize) {
        std::fprintf(stderr, "ROM identity mismatch for %s: size=%u, expected=%u. Refusing to execute address-specific "
                             "recompiled code.\n", kTitle, (unsigned)size, kRomSize);
        std::free(r.rom_words);
        std::free(r.rom_raw);
        r.rom_words = nullptr;
        r.rom_raw = nullptr;
        return 1;
    }
    uint32_t crc = base_crc32(0, r.rom_raw, kRomSize);
    if (crc != g_expected_rom_crc32) {
        std::fprintf(stderr, "ROM identity mismatch for %s: CRC32=%08X, expected=%08X. Refusing to execute "
                             "address-specific recompiled code.\n", kTitle, crc, g_expected_rom_crc32);
        std::free(r.rom_words);
        std::free(r.rom_raw);
        r.rom_words = nullptr;
        r.rom_raw = nullptr;
        return 1;
    }
    if (r.o.replay_diagnostic &&
        (!g_app_ops.replay_restore_mods || !g_app_ops.replay_restore_mods(r.settings_path.c_str(), r.o.replay_diagnostic))) {
        std::fputs("[feedback-replay] cannot restore recorded mods\n", stderr);
        return 1;
    }
    s_original_rom_identity_valid = 1;
    s_original_rom_crc = crc;

    if (r.o.input_script && g_app_ops.input_script_load) g_app_ops.input_script_load(r.o.input_script);
    crash_report_load_symbols(r.rom_path.c_str());

    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    if (g_app_ops.open_pads) g_app_ops.open_pads();
    apply_widescreen_request();
    if (int rc = make_window(r)) return rc;

    if (!r.capture && !r.benchmark) {
        r.audio_ok = g_app_ops.audio_open && g_app_ops.audio_open(g_app_config.frequency, g_app_config.volume);
        if (!r.audio_ok && r.measure) {
            std::fputs("--measure-runtime requires a working audio device/mixer\n", stderr);
            SDL_Quit();
            return 2;
        }
        g_app_master_volume = app_master_volume_of(g_app_config.volume);
        if (g_runtime_ui_services.set_master_volume) g_runtime_ui_services.set_master_volume(g_app_config.volume);
    }

    s_runtime_ui.window = r.window;
    s_runtime_ui.renderer = r.renderer;
    s_runtime_ui.texture = r.texture;
    s_runtime_ui.view_mode = s_ws_user_on ? 1 : 0;
    if (!g_runtime_ui_services.capture_changed) g_runtime_ui_services.capture_changed = g_app_ops.gameplay_capture_changed;
    if (!g_runtime_ui_services.save_state_file) g_runtime_ui_services.save_state_file = g_app_ops.save_state_file;
    if (!g_runtime_ui_services.load_state_file) g_runtime_ui_services.load_state_file = g_app_ops.load_state_file;
    r.menu = app_runtime_ui_create();

    if (g_app_ops.machine_reset) g_app_ops.machine_reset();
    runtime_evidence_init(r.rom_raw, kRomSize);
    r.evidence_opened = true;
    char buf[512];
    std::remove(resolve_runner_path("interp_fallbacks.log", buf));
    std::memcpy(g_rom, r.rom_raw, kRomSize);
    if (g_app_ops.refuse_shadow_stacks) g_app_ops.refuse_shadow_stacks();
    if (g_app_ops.start_game) g_app_ops.start_game();
    std::atexit(report_native_instruction_share);
    if (s_hd_requested && g_app_ops.hd_start) g_app_ops.hd_start();

    if (g_app_ops.sound_init) g_app_ops.sound_init(g_app_config.bypass_filter);
    const char *workers = std::getenv("GENESIS_ENGINE_WORKERS");
    if (!r.benchmark && g_app_ops.fm_shadow_armed && g_app_ops.fm_shadow_armed() &&
        !(workers && (!std::strcmp(workers, "off") || !std::strcmp(workers, "0")))) {
        if (shadow_worker_install()) std::atexit(shadow_worker_cleanup);
    }
    const char *screen = std::getenv("GENESIS_SCREEN");
    if (g_app_ops.screen_model) g_app_ops.screen_model(screen ? screen : "");

    // Battery RAM window from the cartridge header.
    if (g_rom[0x1B0] == 'R' && g_rom[0x1B1] == 'A') {
        auto be32 = [](uint32_t a) { return (uint32_t)g_rom[a] << 24 | (uint32_t)g_rom[a + 1] << 16 | (uint32_t)g_rom[a + 2] << 8 | g_rom[a + 3]; };
        uint32_t start = be32(0x1B4) & ~1u, end = be32(0x1B8);
        if (start < end && end - start + 1 <= 0x4000) {
            GbusState &b = g_machine.bus;
            b.sram_present = 1;
            b.sram_enabled = 1;
            b.sram_start = start;
            b.sram_end = end;
            b.sram_size = end - start + 1;
            b.sram_beyond_rom = start > 0x1FFFFF;
        }
    }
    if (g_app_ops.sram_init_and_load) g_app_ops.sram_init_and_load(r.rom_path.c_str());
    {
        uint8_t *bytes;
        uint32_t ssize;
        if (sram_window(&bytes, &ssize)) r.sram.hash = fnv1a64(bytes, ssize, kFnv64Basis);
    }

    // Mod binding: the SHA-256 of the verified image.
    {
        char hex[65];
        base_sha256_hex(r.rom_raw, kRomSize, hex);
        std::lock_guard<std::mutex> g(s_image_hash_lock);
        std::memcpy(g_app_image_hash, hex, sizeof hex);
    }
    std::free(r.rom_raw);
    r.rom_raw = nullptr;

    pacing_from_debug(r);
    if (r.o.mem_write_log) std::fprintf(stderr, "[MEM-WRITE-LOG] failed to arm (spec=%.255s)\n", r.o.mem_write_log);
    if (r.o.load_state && (!g_app_ops.load_state_file || !g_app_ops.load_state_file(r.o.load_state))) {
        std::fprintf(stderr, "[capture] --load-state failed: %s\n", r.o.load_state);
        return 2;
    }
    if (r.o.wav && (!g_app_ops.wav_start || !g_app_ops.wav_start(r.o.wav)))
        std::fprintf(stderr, "[WAV] failed to open %s\n", r.o.wav);
    if (r.o.framelog) r.framelog = base_fopen_regular_or_say("[framelog]", r.o.framelog, "w");
    open_yield_log(r);
    if (g_app_ops.audio_set_playback_enabled) g_app_ops.audio_set_playback_enabled(!r.o.turbo);

    r.freq = SDL_GetPerformanceFrequency();
    app_pacer_setup(&r.pacer, r.freq, r.target_rate);
    std::memset(&s_hitches, 0, sizeof s_hitches);
    if (const char *pt = std::getenv("GENESIS_PRESENT_TRACE")) {
        r.present_trace =
            base_fopen_regular_or_say("[presentation] GENESIS_PRESENT_TRACE", pt, "w");
        if (r.present_trace) std::fputs("guest_tick,present,phase,interpolated,counter,hash\n", r.present_trace);
    }
    if (r.benchmark || r.measure) {
        r.bench_start = perf_now();
        r.cpu_start = benchmark_process_cpu_seconds();
    }
    if (g_app_ops.presentation_config) g_app_ops.presentation_config();
    // The profiler's reset prints the start-up path line itself.
    if (g_app_ops.profiler_begin) g_app_ops.profiler_begin();
    else std::fprintf(stderr, "[PATH-AUDIT] startup profile=%s execution=%s; interpreter fallback linked\n", "release", "hle");
    return 0;
}

// The presentation trace ends, and the presentation summary is written when a
// presentation rate is configured.
void close_present_trace(Run &r, uint32_t frames) {
    if (r.present_trace) std::fclose(r.present_trace);
    r.present_trace = nullptr;
    if (g_app_config.presentation_rate != 0)
        std::fprintf(stderr, "[presentation] guest_ticks=%u presents=%llu interpolated=%llu counter_frequency=%llu\n",
                     frames, (unsigned long long)r.presents, 0ull, (unsigned long long)r.freq);
}

void frame_loop(Run &r) {
    uint64_t prev_conceal = 0;
    while (r.running && (r.o.max_frames == 0 || r.frame < r.o.max_frames)) {
        uint64_t t0 = perf_now();
        uint32_t phase[9] = {};  // input, simulation, reserved, post, audio, persistence, present, layout, pacer
        auto us_since = [&](uint64_t from) {
            return (uint32_t)((perf_now() - from) * 1000000 / (r.freq ? r.freq : 1));
        };
        if (g_app_ops.sram_complete) g_app_ops.sram_complete();
        handle_events(r);
        if (!r.running) break;
        run_hold(r);
        bool menu_open = recomp_runtime_ui_is_open(r.menu);
        // Pad shortcuts: a quick save writes its slot like Shift+F-key; a pad
        // quick load needs the save-state service's hold gesture and is dropped.
        int qs = g_app_ops.consume_quicksave ? g_app_ops.consume_quicksave() : 0;
        if (g_app_ops.consume_quickload) g_app_ops.consume_quickload();
        if (qs >= 1 && qs <= 9 && !menu_open) save_slot(r, qs);
        if (g_app_ops.presentation_config) g_app_ops.presentation_config();
        bool ff = r.o.turbo != 0;
        if (!menu_open && !r.measure) {
            const Uint8 *keys = SDL_GetKeyboardState(nullptr);
            if ((keys && keys[SDL_SCANCODE_TAB]) || (g_app_ops.fast_forward_pad && g_app_ops.fast_forward_pad())) ff = true;
        }
        if (r.measure) ff = false;
        if (g_app_ops.audio_set_playback_enabled) g_app_ops.audio_set_playback_enabled(!ff);

        phase[0] = us_since(t0);
        uint64_t mark = perf_now();
        r.fm_count = r.psg_count = 0;
        SimInput input = {};
        if (g_app_ops.collect_input) g_app_ops.collect_input(&input, r.frame);
        int ok = 1;
        if (g_app_ops.sim_step) {
            SimAudioSink own = {r.fm_buf, kSimFmCapacity, &r.fm_count, r.psg_buf, kSimPsgCapacity, &r.psg_count};
            SimAudioSink *sink = g_app_ops.audio_sink ? g_app_ops.audio_sink() : &own;
            if (g_app_ops.audio_sink_clear) g_app_ops.audio_sink_clear();
            SimHooks hooks = g_app_ops.frame_hooks ? g_app_ops.frame_hooks() : SimHooks{};
            ok = g_app_ops.sim_step(&input, sink, &hooks);
            if (sink != &own) {
                r.fm_count = sink->fm_count ? *sink->fm_count : 0;
                r.psg_count = sink->psg_count ? *sink->psg_count : 0;
            }
        } else {
            runtime_evidence_frame();  // an idle frame still counts for the evidence headers
        }
        phase[1] = us_since(mark);
        mark = perf_now();
        {
            int stride, w, h;
            frame_pixels(&stride, &w, &h);  // publishes the picture size of this frame
        }
        phase[7] = us_since(mark);
        mark = perf_now();
        if (!ok) {
            std::fputs(r.o.replay_diagnostic ? "[session] diagnostic replay completed\n"
                                             : "[session] tick stopped by the post-drain hook (reverse-debug quit)\n",
                       stderr);
            r.running = false;
            break;
        }
        write_framelog(r);
        if (r.o.snd_dump_frame_given && r.frame == r.o.snd_dump_frame) {
            if (g_app_ops.chip_trace_dump) g_app_ops.chip_trace_dump();
            if (g_app_ops.snd_trace_dump) g_app_ops.snd_trace_dump();
            std::fputs("[SND] z80 dump not compiled in (build with GEN_DEV_TRACE=ON)\n", stderr);
            std::fprintf(stderr, "[CHIP-TRACE] auto-dumped chip_ring at frame %u\n", r.frame);
        }
        if (r.o.snd_dump_vint_given && !r.snd_vint_done && rd32(0xFFE8E2) >= r.o.snd_dump_vint) {
            r.snd_vint_done = true;
            if (g_app_ops.chip_trace_dump) g_app_ops.chip_trace_dump();
            std::fprintf(stderr, "[CHIP-TRACE] auto-dumped chip_ring at vint %u (frame %u)\n", rd32(0xFFE8E2), r.frame);
        }
        if (r.capture && r.o.capture_wav) {
            if (!r.capture_wav_started && r.frame >= r.o.capture_from) {
                if (!g_app_ops.wav_start || !g_app_ops.wav_start(r.o.capture_wav)) {
                    std::fprintf(stderr, "[capture] failed to open %s\n", r.o.capture_wav);
                    r.capture_failed = true;
                    r.running = false;
                    break;
                }
                r.capture_wav_started = true;
            } else if (r.capture_wav_started && r.o.capture_to >= 0 && (int64_t)r.frame > r.o.capture_to &&
                       g_app_ops.wav_open && g_app_ops.wav_open()) {
                g_app_ops.wav_stop();
            }
        }
        phase[3] = us_since(mark);
        mark = perf_now();
        bool wav_open = g_app_ops.wav_open && g_app_ops.wav_open();
        if (!(ff && !wav_open)) {
            int prev = stage_enter(kStageAudioOutput);
            if ((r.audio_ok || wav_open) && r.psg_count && g_app_ops.audio_flush)
                g_app_ops.audio_flush(r.frame, !ff, r.fm_count, r.psg_count);
            unit_add(kUnitAudioFlushes, 1);
            unit_add(kUnitMixFrames, r.psg_count);
            stage_enter(prev);
        }
        if (r.debug.present && r.frame && r.frame % 300 == 0 && !ff) {
            uint32_t queued = g_app_ops.audio_queued_bytes ? g_app_ops.audio_queued_bytes() : 0;
            std::fprintf(stderr, "[AUDIO-Q] frame=%u  queued=%u bytes (%.1f frames worth)  psg_count=%zu  fm_count=%zu\n",
                         r.frame, queued, r.psg_count ? queued / (r.psg_count * 4.0) : 0.0, (size_t)r.psg_count,
                         (size_t)r.fm_count);
        }
        phase[4] = us_since(mark);
        mark = perf_now();
        r.frame++;
        uint32_t n = r.frame;
        int script_code = 0;
        if (g_app_ops.input_script_after_frame && g_app_ops.input_script_after_frame(n, &script_code)) {
            // The script leaves the process from here, so the reports of the
            // normal shutdown that still apply are written first.
            close_present_trace(r, n);
            if (env_on("GENESIS_HOST_TIMING_DUMP")) host_timing_dump(stderr);
            std::fprintf(stderr, "[input_script] exiting per script directive (code=%d)\n", script_code);
            if (!r.benchmark) {
                uint8_t *bytes;
                uint32_t size;
                if (sram_window(&bytes, &size) && fnv1a64(bytes, size, kFnv64Basis) != r.sram.hash) r.sram.dirty = 1;
                if (r.sram.dirty && g_app_ops.sram_flush) g_app_ops.sram_flush();
                if (g_app_ops.sram_complete) g_app_ops.sram_complete();
            }
            if (g_app_ops.wav_stop) g_app_ops.wav_stop();
            if (g_app_ops.stage_report) g_app_ops.stage_report(n);
            if (g_app_ops.z80_sync_report) g_app_ops.z80_sync_report();
            std::fflush(stdout);
            std::exit(script_code);
        }
        if (r.o.hash_frames && n % r.o.hash_frames == 0) {
            int stride, w, h;
            frame_pixels(&stride, &w, &h);
            std::fprintf(stdout, "[FBHASH] frame=%u w=%d h=%d hash=0x%016llX\n", n, w, h,
                         (unsigned long long)active_hash());
        }
        if (r.benchmark) continue;
        sram_autosave(r, n);
        phase[5] = us_since(mark);
        mark = perf_now();
        int prev_stage = stage_enter(kStagePresentation);
        present(r, ff);
        if (r.capture && r.o.capture_out) {
            uint32_t f = r.frame - 1;  // the frame just presented
            bool in_range = f >= r.o.capture_from && (r.o.capture_to < 0 || (int64_t)f <= r.o.capture_to);
            if (in_range && (f - r.o.capture_from) % r.o.capture_every == 0 && !capture_png(r)) {
                r.capture_failed = true;
                r.running = false;
            }
        }
        SDL_RenderPresent(r.renderer);
        unit_add(kUnitPresents, 1);
        phase[8] = us_since(mark);
        stage_enter(prev_stage);
        r.presents++;
        if (!ff) {
            uint32_t total = (uint32_t)((perf_now() - t0) * 1000000 / (r.freq ? r.freq : 1));
            if (total > s_hitches.max_frame_us) s_hitches.max_frame_us = total;
            uint64_t conceal = g_app_ops.audio_conceals ? g_app_ops.audio_conceals() : 0;
            if (total > 49999 || conceal != prev_conceal) {
                HostHitch &h = s_hitches.e[s_hitches.events % 128];
                h = {};
                h.frame = n;
                h.total_us = total;
                std::memcpy(h.phase_us, phase, sizeof phase);
                h.conceals = conceal;
                if (g_app_ops.audio_timing) g_app_ops.audio_timing(&h.repeated, &h.lock_us, &h.callback_us, &h.fill_us);
                s_hitches.events++;
            }
            prev_conceal = conceal;
        }
    }
}

void print_benchmark(Run &r) {
    double seconds = (double)(perf_now() - r.bench_start) / (double)(r.freq ? r.freq : 1);
    double cpu = benchmark_process_cpu_seconds() - r.cpu_start;
    uint64_t audio_hash = 0;
    uint64_t state = state_hash(&audio_hash);
    AppAudioStats st = {};
    if (g_app_ops.audio_stats) g_app_ops.audio_stats(&st);
    AppNativeCounts nc = {};
    if (g_app_ops.native_counts) g_app_ops.native_counts(&nc);
    uint32_t requested = r.benchmark ? r.o.benchmark_frames : r.o.measure_frames;
    const char *scope = r.benchmark ? "uncapped-core" : (r.o.runtime_uncapped ? "uncapped-runtime" : "paced-runtime");
    std::fprintf(stdout,
                 "KORVANE_BENCHMARK {\"game\":\"%s\",\"frames\":%u,\"seconds\":%.9f,\"fps\":%.3f,\"ms_per_frame\":%.6f,"
                 "\"cpu_seconds\":%.9f,\"cpu_fps\":%.3f,\"cpu_cycles\":%llu,\"cycles_per_frame\":%.3f,"
                 "\"state_fnv1a64\":\"%016llX\",\"audio_state_fnv1a64\":\"%016llX\",\"vdp_plane_impl\":\"%s\","
                 "\"host_wait_native\":%s,\"rb_digest_impl\":\"%s\",\"workload_scope\":\"%s\",\"requested_frames\":%u,"
                 "\"complete\":%s,\"audio_flushes\":%u,\"mixed_fm_frames\":%llu,\"mixed_psg_frames\":%llu,"
                 "\"audio_pushed_frames\":%llu,\"audio_overflow_drops\":%llu,\"native_register_spans\":%llu,"
                 "\"native_direct_calls\":%llu,\"native_direct_tails\":%llu}\n",
                 "TVXQ77", r.frame, seconds, seconds > 0 ? r.frame / seconds : 0.0,
                 r.frame ? seconds * 1000.0 / r.frame : 0.0, cpu, cpu > 0 ? r.frame / cpu : 0.0, 0ull, 0.0,
                 (unsigned long long)state, (unsigned long long)audio_hash, "BATCHED", "false", "XXH64-v0.8.3", scope,
                 requested, r.frame == requested ? "true" : "false", st.flushes,
                 (unsigned long long)st.mixed_fm_frames, (unsigned long long)st.mixed_psg_frames,
                 (unsigned long long)st.pushed_frames, (unsigned long long)st.overflow_drops,
                 (unsigned long long)nc.register_spans, (unsigned long long)nc.direct_calls,
                 (unsigned long long)nc.direct_tails);
    std::fflush(stdout);
}

int shutdown(Run &r) {
    close_present_trace(r, r.frame);
    if (g_app_ops.sram_complete) g_app_ops.sram_complete();
    bool wav_open = g_app_ops.wav_open && g_app_ops.wav_open();
    if (r.capture) {
        if (wav_open && g_app_ops.wav_stop) g_app_ops.wav_stop();
        std::fprintf(stderr, "[capture] frames_written=%u present=%dx%d wav=%s last_frame=%u\n", r.capture_written,
                     r.o.capture_w, r.o.capture_h, r.o.capture_wav ? r.o.capture_wav : "none", r.frame);
    }
    bool dump = env_on("GENESIS_HOST_TIMING_DUMP");
    if (dump) host_timing_dump(stderr);
    if (!r.quit || dump) std::fprintf(stderr, "[session] loop ended: running=%d frame=%u\n", r.running ? 1 : 0, r.frame);
    if (env_on("GENESIS_RUN_DONE")) {
        uint64_t a;
        std::fprintf(stderr, "RUN_DONE frames=%u state=%016llx\n", r.frame, (unsigned long long)state_hash(&a));
    }
    const char *shot = std::getenv("GENESIS_SCREENSHOT_AT_EXIT");
    if (shot && *shot && g_app_ops.write_screenshot) g_app_ops.write_screenshot(shot);
    if (r.o.max_frames) std::fprintf(stdout, "[DONE] %u frames completed\n", r.frame);
    if (r.benchmark || r.measure) print_benchmark(r);
    if (!r.quit || dump) {
        if (g_app_ops.stage_report) g_app_ops.stage_report(r.frame);
        std::fprintf(stderr, "[INTERP] hybrid_jmp/call_interpret: %d total calls, %d unique true-miss addrs, %llu raw miss events\n",
                     0, (int)s_interp_seen_count, (unsigned long long)g_miss_count_any);
        std::fprintf(stderr, "[VBLA] cvblank_fires=%llu VBla_Exit=%d VBla_Music=%d loc_B88=%d\n", 0ull, 0, 0, 0);
        if (g_app_ops.z80_sync_report) g_app_ops.z80_sync_report();
    }
    if (r.o.exec_coverage_out) {
        FILE *f = base_fopen_regular(r.o.exec_coverage_out, "w");
        if (!f) {
            std::fprintf(stderr, "[EXECCOV] cannot open '%s' for writing\n", r.o.exec_coverage_out);
        } else {
            std::fputs("# executed-PC coverage from the Tier-3 interpreter (m68k_interp). One word-aligned address per line.\n", f);
            std::fprintf(f, "# lle_build=%d \xC3\xA2\xE2\x82\xAC\xE2\x80\x9D in the named LLE build this is the\n# complete set for the run; otherwise it is floor capsules only.\n", 0);
            if (g_app_ops.exec_coverage_present && g_app_ops.exec_coverage_present() && g_app_ops.exec_covered) {
                long n = 0;
                for (uint32_t a = 0; a < kRomBufferSize; a += 2)
                    if (g_app_ops.exec_covered(a)) {
                        std::fprintf(f, "%06X\n", a);
                        n++;
                    }
                std::fclose(f);
                std::fprintf(stderr, "[EXECCOV] wrote %ld executed PCs to %s\n", n, r.o.exec_coverage_out);
            } else {
                std::fclose(f);
                std::fprintf(stderr, "[EXECCOV] nothing was interpreted this run; '%s' has no addresses. Select GENESIS_EXECUTION_PROFILE=lle to interpret the whole program.\n",
                             r.o.exec_coverage_out);
            }
        }
    }
    if (g_app_ops.sram_complete) g_app_ops.sram_complete();
    if (!r.benchmark && r.sram.dirty && g_app_ops.sram_flush) g_app_ops.sram_flush();
    if (r.framelog) std::fclose(r.framelog);
    if (g_app_ops.wav_open && g_app_ops.wav_open() && g_app_ops.wav_stop) g_app_ops.wav_stop();
    if (r.evidence_opened) runtime_evidence_flush();
    if (g_app_ops.stop_game) g_app_ops.stop_game();
    if (g_app_ops.audio_close) g_app_ops.audio_close();
    shadow_worker_cleanup();
    if (g_app_ops.hd_destroy) g_app_ops.hd_destroy();
    if (r.texture) SDL_DestroyTexture(r.texture);
    if (g_app_ops.close_pads) g_app_ops.close_pads();
    recomp_runtime_ui_destroy(r.menu);
    s_runtime_ui = {};
    if (r.renderer) SDL_DestroyRenderer(r.renderer);
    if (r.window) SDL_DestroyWindow(r.window);
    SDL_Quit();
    std::free(r.rom_words);
    r.rom_words = nullptr;
    std::fflush(stdout);
    if (r.capture_failed) return 2;
    if (r.measure && r.frame != r.o.measure_frames) return 2;
    return 0;
}

}  // namespace

extern "C" {

void app_shell_set_input_services(void (*defaults)(void), void (*open_pads)(void), void (*close_pads)(void),
                                  void (*capture_changed)(void *, int), int (*script_load)(const char *),
                                  int (*script_after_frame)(uint32_t, int *)) {
    g_app_ops.input_defaults = defaults;
    g_app_ops.open_pads = open_pads;
    g_app_ops.close_pads = close_pads;
    g_app_ops.gameplay_capture_changed = capture_changed;
    g_app_ops.input_script_load = script_load;
    g_app_ops.input_script_after_frame = script_after_frame;
}

int preloaded_verified_rom_changed(const char *path) {
    {
        std::lock_guard<std::mutex> g(s_image_hash_lock);
        g_app_image_hash[0] = 0;
    }
    if (!path || !*path) return 1;
    size_t words = 0, size = 0;
    uint8_t *raw = nullptr;
    uint16_t *view = load_rom(path, &words, &raw, &size);
    if (view) {
        char hex[65];
        base_sha256_hex(raw, size, hex);
        std::lock_guard<std::mutex> g(s_image_hash_lock);
        std::memcpy(g_app_image_hash, hex, sizeof hex);
    }
    std::free(view);
    std::free(raw);
    // A file that cannot be read again is not the image the launcher
    // accepted: the launcher refuses it instead of playing an unbound image.
    return view ? 1 : 0;
}

void app_image_hash(char out[65]) {
    std::lock_guard<std::mutex> g(s_image_hash_lock);
    std::memcpy(out, g_app_image_hash, 65);
}

void app_shell_set_auto_presses(void (*fn)(uint32_t, uint32_t)) { g_app_ops.set_auto_presses = fn; }

void app_shell_set_pad_shortcuts(int (*fast_forward)(void), int (*quicksave)(void), int (*quickload)(void)) {
    g_app_ops.fast_forward_pad = fast_forward;
    g_app_ops.consume_quicksave = quicksave;
    g_app_ops.consume_quickload = quickload;
}

void app_shell_set_input_collector(void (*collect)(void *out, uint32_t frame)) {
    g_app_ops.collect_input = reinterpret_cast<void (*)(SimInput *, uint32_t)>(collect);
}

void app_load_hold_begin(AppLoadHold *h, int state, int slot, uint32_t now_ms) {
    *h = {now_ms, state, slot, 0};
}

void app_load_hold_cancel(AppLoadHold *h) { *h = {}; }

int app_load_hold_step(AppLoadHold *h, uint32_t now, int allowed, int shift_held) {
    if (!h->state) return 0;
    if (!allowed || (h->state == 2 && shift_held) || now < h->start_ms) {
        app_load_hold_cancel(h);
        return 0;
    }
    if (!h->fired && now - h->start_ms > 1499) {
        h->fired = 1;
        return h->slot;
    }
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

int app_sram_autosave_check(AppSramAutosave *st, uint32_t n, const uint8_t *bytes, uint32_t size, int (*flush)(void)) {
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
    while (SDL_GetPerformanceCounter() < deadline) {
    }
}

int app_main(int argc, char **argv) {
    static Run r;  // large buffers; one run per process
    int rc = startup(r, argc, argv);
    if (rc == -1) return 0;
    if (rc != 0) return rc;
    frame_loop(r);
    return shutdown(r);
}

}  // extern "C"
