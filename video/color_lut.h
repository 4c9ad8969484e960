// Present-time colour model: the frame buffer always holds plain DAC
// colours; only the presented copy passes through a 512-entry table built
// for a screen profile.
#pragma once

#include <cstdint>

enum ColorProfile : int {
    kColorRaw = 0,
    kColorCrt = 1,
    kColorTrinitron = 2,
    kColorComposite = 3,
    kColorLinear = 4,
};

// 512 ARGB entries indexed by R + 8 G + 64 B (3-bit DAC steps), then the
// identity flag (1 for the raw table).
struct ColorLut {
    uint32_t entries[512];
    uint32_t identity;
};
static_assert(sizeof(ColorLut) == 2052);

extern "C" {
extern ColorLut s_color_lut;
extern int s_color_lut_on;

void color_lut_build(int profile);
// Builds into a caller's table (tests and the HD renderer's verification).
void color_lut_build_into(ColorLut *lut, int profile);
void color_lut_map_frame(const uint32_t *src, uint32_t *dst, int width, int height, int stride);
void present_color_row(const ColorLut *lut, const uint32_t *src, uint32_t *dst, int width);
// One pixel through a table (nearest DAC step per channel).
uint32_t color_lut_map_pixel(const ColorLut *lut, uint32_t argb);

// Selects the profile from a GENESIS_SCREEN value (null for unset): builds
// the table, sets s_color_lut_on and prints the enable line for a named
// profile. Returns the profile number.
int color_lut_select(const char *screen);

void rgb_to_xyz(double out[9], int profile);
void mat_mul(double out[9], const double a[9], const double b[9]);
void mat_inverse(double out[9], const double m[9]);
}
