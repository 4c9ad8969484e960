// The launcher's own desktop window: an SDL2 window with an OpenGL 3.3 core
// context, sized to fit the usable desktop area and drawn at the desktop's
// UI scale. Everything here runs on the launcher's UI thread.
#pragma once

#include <SDL.h>

struct LauncherPlatform {
    SDL_Window *window;
    SDL_GLContext gl_context;
    int logical_w, logical_h;
    int drawable_w, drawable_h;
    float ui_scale;
    float window_scale;
    bool quit_requested;
};

bool launcher_platform_open(LauncherPlatform *platform, const char *title, int width, int height);
void launcher_platform_refresh_metrics(LauncherPlatform *platform);
// Deletes the context, destroys the window, resets the GL attributes and
// quits SDL.
void launcher_platform_close(LauncherPlatform *platform);

bool forced_usable_bounds(SDL_Rect *rect);
void place_window(SDL_Window *window, const SDL_Rect &bounds, int w, int h, int top, int left,
                  int bottom, int right);

// The pure arithmetic behind the above, exposed so it can be checked without
// a display.
namespace launcher_platform_math {

struct Size {
    int w, h;
};

// VKT_FORCE_USABLE_BOUNDS text "WxH" with both above 0.
bool parse_usable_bounds(const char *text, int *w, int *h);
// VKT_FORCE_SCALE text: s with 1 < s <= 4, else 0.
float parse_force_scale(const char *text);
// The first window size for a wanted size inside a usable area (area sides
// of 0 or less mean the area is unknown).
Size first_window_size(int width, int height, int area_w, int area_h);
// Top-left corner of a w x h window centred in `bounds` with the borders.
SDL_Point placed_position(const SDL_Rect &bounds, int w, int h, int top, int left, int bottom,
                          int right);

struct Metrics {
    int logical_w, logical_h;
    float ui_scale;
    float window_scale;
};
// Metrics from the window and drawable sizes, the desktop scale and a forced
// scale (0 = none).
Metrics compute_metrics(int win_w, int win_h, int draw_w, int draw_h, float desktop_scale,
                        float forced_scale);
// Desktop scale from an Xft.dpi resource text and a GDK_SCALE text (either
// may be null), with the label that says where it came from; clamped 1..4.
float scale_from_x11_settings(const char *xft_dpi, const char *gdk_scale, const char **label);

}  // namespace launcher_platform_math

// The desktop scale, computed once per process on first use.
float launcher_desktop_scale();
