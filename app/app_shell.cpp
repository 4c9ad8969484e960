#include "app/app_shell.h"

#include "app/app_shell_run.h"

#include <cstring>

#include "app/app_paths.h"
#include "app/app_preloaded.h"
#include "app/app_present.h"
#include "app/app_services.h"
#include "mods/rmod.h"
#include "state/local_states.h"
#include "video/line_sinks.h"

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

}  // namespace

namespace app_shell {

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

}  // namespace app_shell

using namespace app_shell;

extern "C" {

int preloaded_verified_rom_changed(const char *path) {
    {
        std::lock_guard<std::mutex> g(s_image_hash_lock);
        g_app_image_hash[0] = 0;
    }
    genesis_preloaded_mod_set_image_hash("");
    if (!path || !*path) return 1;
    size_t size = 0;
    uint8_t *raw = load_rom(path, &size);
    bool read = raw != nullptr;
    char hex[65];
    if (read && image_digest(raw, size, hex)) store_image_hash(hex);
    std::free(raw);
    // A file that cannot be read again is not the image the launcher
    // accepted: the launcher refuses it instead of playing an unbound image.
    return read ? 1 : 0;
}

void app_image_hash(char out[65]) {
    std::lock_guard<std::mutex> g(s_image_hash_lock);
    std::memcpy(out, g_app_image_hash, 65);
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
