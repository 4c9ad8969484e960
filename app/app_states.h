// The save-state service of this build: the state library's state files,
// quick slots with thumbnails, rewind history and states window, placed in
// the folder the shell resolves plain names into.
#pragma once

#include <cstdint>
#include <vector>

#include "state/states_window.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

// Fills g_app_services.states with the state library.
void app_states_install(void);

// The states window's own loop, pass by pass, as the service runs it:
// open (cancels any hold, makes the panel's texture, pauses the sound;
// false when no window is open or the texture cannot be made, which closes
// it), passes (each waits up to 16 ms for events, handles every queued one,
// reads the pad, draws and presents; false once the window has closed or
// the user quit), close (drops the pad requests made meanwhile, waits until
// the keys and buttons that drive the window are up, restores the sound).
struct StatesModal {
    SDL_Renderer *renderer;
    SDL_Texture *frame, *panel;
    SDL_Window *window;
    int *running;
    int audio_muted;
    uint32_t prev;  // player 1's pad mask at the previous pass
    StatesRepeat repeat;
    std::vector<uint32_t> pixels;
};
bool states_modal_open(StatesModal *m, SDL_Renderer *renderer, SDL_Texture *frame, int *running,
                       int audio_muted);
bool states_modal_pass(StatesModal *m);
void states_modal_close(StatesModal *m);
