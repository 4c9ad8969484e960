// OpenGL HD renderer: redraws a held capture frame on the GPU at an integer
// multiple of the native resolution into an SDL target texture, with the
// renderer's priority and shadow/highlight rules and the colour model
// applied to the palettes. Any failure leads back to the native picture.
#pragma once

#include <cstdint>

#include "video/color_lut.h"

struct SDL_Renderer;
struct SDL_Texture;
struct HdGpu;

extern "C" {

// Null when the renderer is not SDL's "opengl" one with target textures, an
// entry point is missing, GL is older than 3.0 or the shaders fail.
HdGpu *genesis_hd_gpu_create(SDL_Renderer *renderer, SDL_Texture *texture);
// Draws a held capture frame; returns the target texture, or null to
// present the native frame this time. colour_table: s_color_lut while a
// screen profile is on, else null.
SDL_Texture *genesis_hd_gpu_render(HdGpu *gpu, const uint32_t *frame, int scale,
                                   const ColorLut *colour_table);
void genesis_hd_gpu_destroy(HdGpu *gpu);

// Frames drawn, the permanent-fallback flag and the allocated target size.
uint64_t genesis_hd_gpu_frames(const HdGpu *gpu);
int genesis_hd_gpu_fallen_back(const HdGpu *gpu);
void genesis_hd_gpu_target_size(const HdGpu *gpu, uint32_t *w, uint32_t *h);
int genesis_hd_gpu_has_timer_queries(const HdGpu *gpu);
// Lowers the largest texture size the renderer plans with (tests of the
// reduced-target path on small software renderers).
void genesis_hd_gpu_limit_texture_size(HdGpu *gpu, int max_texture);

// CPU rendering of a capture frame at native size with the GPU rules (the
// sprite walk-back uncapped), mapped through colour_table when it is given
// and not the identity. out: width x lines ARGB with the given stride.
// Returns false for a frame that fails the input checks.
bool hd_frame_render_cpu(const uint32_t *frame, const ColorLut *colour_table, uint32_t *out,
                         int stride);
// The drawing input checks alone.
bool hd_frame_check(const uint32_t *frame);
}
