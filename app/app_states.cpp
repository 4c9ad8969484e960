#include "app/app_states.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/app_paths.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/runtime_ui.h"
#include "audio/audio_output.h"
#include "input/pad_input.h"
#include "state/battery_ram.h"
#include "state/local_states.h"
#include "state/rb_state.h"
#include "state/states_panel.h"
#include "state/states_window.h"
#include "video/framebuffer.h"
#include "video/line_sinks.h"

namespace {

int save_file(const char *path) {
    local_states_set_dir(app_runner_folder());
    return runner_save_state_file(path);
}

int load_file(const char *path) {
    local_states_set_dir(app_runner_folder());
    return runner_load_state_file(path);
}

uint64_t hash(uint64_t *audio) {
    uint64_t parts[10];
    const uint64_t h = cosim_state_hash(parts);
    *audio = cosim_fnv_u64(cosim_fnv_u64(parts[7], parts[8]), parts[9]);
    return h;
}

void sram_init_and_load(const char *rom_path) {
    runner_sram_init_and_load(rom_path, app_runner_folder());
}

bool slot_in_range(int slot) { return slot >= 1 && slot <= kQuickSlots; }

// The slot file and, from the last presented picture, its thumbnail beside
// it. A failed thumbnail keeps the saved state: the grid then shows the
// slot without a picture.
int save_slot(int slot) {
    if (!slot_in_range(slot)) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "native_save_%d.bin", slot);
    if (!save_file(name)) return 0;
    genesis_local_states_slot_saved(slot);
    return 1;
}

int load_slot(int slot) {
    if (!slot_in_range(slot)) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "native_save_%d.bin", slot);
    return load_file(name);
}

int open_window(int mode) {
    local_states_set_dir(app_runner_folder());
    if (mode == 1) return genesis_local_states_open_rewind();
    if (mode == 2) return genesis_local_states_open_slots();
    return 0;
}

StatesKey key_of(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: return kStatesKeyEscape;
        case SDL_SCANCODE_F7: return kStatesKeyF7;
        case SDL_SCANCODE_F8: return kStatesKeyF8;
        case SDL_SCANCODE_LEFT: return kStatesKeyLeft;
        case SDL_SCANCODE_RIGHT: return kStatesKeyRight;
        case SDL_SCANCODE_UP: return kStatesKeyUp;
        case SDL_SCANCODE_DOWN: return kStatesKeyDown;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return kStatesKeyEnter;
        case SDL_SCANCODE_SPACE: return kStatesKeySpace;
        case SDL_SCANCODE_S: return kStatesKeyS;
        default: return kStatesKeyOther;
    }
}

// A rewind restores the machine to an earlier time: what the sound bridge
// still holds from before must not play.
void after_action(StatesAction a, int mode_before) {
    if (a == kStatesAccepted && mode_before == 1) audio_bridge_reset();
}

// Every event the window takes from the queue: the hold-to-load side sees
// it first; a renderer reset loses the hold notice's texture, which the
// shell would otherwise have dropped; a quit ends the window and the run.
void common_event(const SDL_Event &e, SDL_Window *window, int *running) {
    app_load_hold_event(&e, window);
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
        load_hold_texture_destroy();
    if (e.type == SDL_QUIT) *running = 0;
}

void window_event(const SDL_Event &e, SDL_Window *window, int *running) {
    common_event(e, window, running);
    if (e.type == SDL_KEYDOWN) {
        const int mode = local_states_mode();
        after_action(states_window_key(key_of(e.key.keysym.scancode), e.key.repeat != 0), mode);
    }
}

// The size the panel is fitted into: the renderer's logical size, else the
// game picture's size as the shell sets it as logical size (a 256-wide
// picture shows 320 wide, an interlaced tv picture half its lines), else
// the output size.
void panel_space(SDL_Renderer *renderer, int *w, int *h) {
    SDL_RenderGetLogicalSize(renderer, w, h);
    if (*w > 0 && *h > 0) return;
    *w = s_screen_width == 256 ? 320 : s_screen_width;
    *h = s_screen_height;
    if (*h > 240 && g_video_config.interlace_display_mode != 1 && !s_video_frame.custom_height)
        *h = (*h + 1) / 2;
    if (*w > 0 && *h > 0) return;
    SDL_GetRendererOutputSize(renderer, w, h);
}

// The frozen game picture with the panel over it: the panel the full height,
// at most 640:448 as wide, centred at the top.
void present_window(SDL_Renderer *renderer, SDL_Texture *frame, SDL_Texture *panel,
                    std::vector<uint32_t> &pixels) {
    states_panel_draw(
        StatesCanvas{pixels.data(), kStatesPanelWidth, kStatesPanelHeight, kStatesPanelWidth});
    SDL_UpdateTexture(panel, nullptr, pixels.data(), kStatesPanelWidth * 4);
    int lw = 0, lh = 0;
    panel_space(renderer, &lw, &lh);
    SDL_RenderClear(renderer);
    if (frame) {
        const SDL_Rect src = {0, 0, s_screen_width, s_screen_height};
        SDL_RenderCopy(renderer, frame, src.w > 0 && src.h > 0 ? &src : nullptr, nullptr);
    }
    if (lw > 0 && lh > 0) {
        const int w = std::min(lw, lh * kStatesPanelWidth / kStatesPanelHeight);
        const SDL_Rect dst = {(lw - w) / 2, 0, w, lh};
        SDL_RenderCopy(renderer, panel, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
}

// The key or button that closed the window must not act again in the game:
// wait, still seeing every event, until all of them are up.
void wait_for_release(SDL_Window *window, int *running) {
    while (*running &&
           app_states_keys_held(SDL_GetKeyboardState(nullptr), gamepad_overlay_mask())) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 16)) continue;
        do common_event(e, window, running);
        while (SDL_PollEvent(&e));
    }
}

void run_window(SDL_Renderer *renderer, SDL_Texture *frame, int *running, int audio_muted) {
    StatesModal m;
    if (!states_modal_open(&m, renderer, frame, running, audio_muted)) return;
    while (states_modal_pass(&m)) {}
    states_modal_close(&m);
}

}  // namespace

bool states_modal_open(StatesModal *m, SDL_Renderer *renderer, SDL_Texture *frame, int *running,
                       int audio_muted) {
    if (local_states_mode() == 0 || !running) return false;
    local_states_cancel_hold();
    SDL_Texture *panel = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING,
                                                      kStatesPanelWidth, kStatesPanelHeight)
                                  : nullptr;
    if (!panel) {
        std::fprintf(stderr, "[states] no texture for the states window: %s\n", SDL_GetError());
        genesis_local_states_close();
        return false;
    }
    SDL_SetTextureBlendMode(panel, SDL_BLENDMODE_BLEND);
    audio_set_playback_enabled(0);
    *m = {};
    m->renderer = renderer;
    m->frame = frame;
    m->panel = panel;
    m->window = SDL_RenderGetWindow(renderer);
    m->running = running;
    m->audio_muted = audio_muted;
    m->pixels.assign(size_t(kStatesPanelWidth) * kStatesPanelHeight, 0u);
    m->prev = gamepad_overlay_mask();  // buttons already held are no presses
    return true;
}

bool states_modal_pass(StatesModal *m) {
    int *running = m->running;
    if (!*running || local_states_mode() == 0) return false;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 16)) {
        do window_event(e, m->window, running);
        while (SDL_PollEvent(&e));
    }
    if (!*running || local_states_mode() == 0) return false;
    const uint32_t mask = gamepad_overlay_mask();
    int mode = local_states_mode();
    after_action(states_window_pad(mask, m->prev), mode);
    mode = local_states_mode();
    if (mode != 0) after_action(states_window_repeat(&m->repeat, mask, SDL_GetTicks()), mode);
    if (local_states_mode() != 0) present_window(m->renderer, m->frame, m->panel, m->pixels);
    m->prev = mask;
    return local_states_mode() != 0;
}

void states_modal_close(StatesModal *m) {
    if (m->panel) SDL_DestroyTexture(m->panel);
    m->panel = nullptr;
    // Pad requests made while the window was open are not the game's.
    gamepad_consume_quicksave();
    gamepad_consume_quickload();
    wait_for_release(m->window, m->running);
    audio_set_playback_enabled(m->audio_muted ? 0 : 1);
}

void app_states_install(void) {
    AppStateService &s = g_app_services.states;
    s.available = 1;
    s.save_file = save_file;
    s.load_file = load_file;
    s.state_hash = hash;
    s.sram_init_and_load = sram_init_and_load;
    s.sram_flush = runner_sram_flush_paced;
    s.sram_store = runner_sram_flush;
    s.sram_complete = runner_sram_complete;
    s.sram_release = runner_sram_release;
    s.save_slot = save_slot;
    s.load_slot = load_slot;
    s.configure_rewind = genesis_local_states_configure;
    s.note_frame = genesis_local_states_note_frame;
    s.shutdown = genesis_local_states_shutdown;
    s.open_window = open_window;
    s.window_mode = local_states_mode;
    s.run_window = run_window;
}
