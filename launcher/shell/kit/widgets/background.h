// Animated decorative backgrounds behind every launcher view, chosen by the
// theme's bg_style: 0 gradient (and any unknown value), 1 3D column field,
// 2 glass panes, 3 gradient with spirals; scan lines over everything for
// themes that ask for them (styles 0 and 3 only). Driven by ImGui's time.
#pragma once

#include "launcher/shell/kit/widgets/imgui_compat.h"

#include <cstdint>

// Paints the background for g_th on the main viewport's background list
// (scan lines on its foreground list).
void draw_crt_background(ImVec2 pos, ImVec2 size);

// The same with explicit lists and time (the frame above uses ImGui's).
void draw_crt_background_on(ImDrawList *background, ImDrawList *foreground, ImVec2 pos, ImVec2 size,
                            float t);

void draw_ps2_startup_background(ImDrawList *list, ImVec2 pos, ImVec2 size, float t);

namespace gamecube_background {
void glass(ImDrawList *list, const ImVec2 octagon[8], uint32_t color_a, uint32_t color_b);
}

namespace ps2_background_detail {

struct Point {
    float x, y, z;
};

struct Camera {
    ImVec2 origin;
    ImVec2 size;
    float sin_yaw, cos_yaw;
    float cam_distance;
    float cos_pitch, sin_pitch;
    float focal;
    float pivot_height;
    ImVec2 project(Point p) const;
    float depth(Point p) const;  // the unclamped d of the projection
};

struct Column {
    float x, z, width, depth, height;
    int32_t col_seed;
};

uint32_t lowbias32(uint32_t x);
// The 90 columns, built once per process.
const Column *columns();
inline constexpr int kColumnCount = 90;
// Eye distance at time t: 31 at the start, 30 from 6 s on.
float eye_distance(float t);
Camera make_camera(ImVec2 pos, ImVec2 size, float t);

}  // namespace ps2_background_detail
