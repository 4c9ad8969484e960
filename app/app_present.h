// The shell's side of the picture path: the picture size after a step, the
// simulation step's hook record for presented frames, the presentation
// settings handed to the video layer, and the HD presenter.
#pragma once

#include <cstdint>

#include "runtime/schedule/sim_hooks.h"

struct SDL_Renderer;
struct SDL_Texture;

// The frame buffer and the picture size of the step just run: 40- or
// 32-cell width plus the widescreen columns, or the custom video frame's
// size; publishes s_screen_width and s_screen_height.
const uint32_t *app_frame_layout(int *stride, int *width, int *height);

// The hook record of presented frames.
SimHooks app_frame_hooks();

// Presentation settings settled by start-up and the menu, for the video layer.
void app_presentation_config();

// HD output: start-up allocation of the capture frames; the newest capture
// drawn on the GPU (null: present the native frame); the presenter's
// teardown (also on render-device resets; made again when next needed).
void app_hd_start();
SDL_Texture *app_hd_present(SDL_Renderer *renderer, SDL_Texture *texture, int width, int height);
void app_hd_destroy();

// The native-instruction share of both processors at process exit.
void report_native_instruction_share();

// The capture streams written out at shutdown: what they still hold goes to
// their files, and a last write that fails is said on stderr (the shutdown
// goes on).
void app_write_out_captures();
