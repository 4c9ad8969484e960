/*
 * Opens and closes the launcher's SDL window and OpenGL context, and works out how large the
 * interface is drawn. The functions in launcher_platform_math do the parsing and arithmetic on
 * plain values; the others feed them from SDL, X11 and environment variables.
 * launcher_platform_open guesses a first size, creates window and context, loads the GL entry
 * points, measures the real scale and only then sets the final size and place.
 * launcher_platform_refresh_metrics rewrites the sizes and scales in LauncherPlatform and has to
 * run again after a resize. The desktop scale is read once and kept.
 */
#include "launcher/shell/platform/platform.h"

#include "launcher/shell/platform/boot_timing.h"
#include "launcher/shell/platform/gl_entry_points.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace launcher_platform_math {

// Reads "1920x1080". The outputs are written only on success, so "1920x0" leaves them untouched.
bool parse_usable_bounds(const char *text, int *w, int *h) {
    if (!text || !*text) return false;
    int a = 0;
    int b = 0;
    if (std::sscanf(text, "%dx%d", &a, &b) != 2 || a <= 0 || b <= 0) return false;
    *w = a;
    *h = b;
    return true;
}

float parse_force_scale(const char *text) {
    if (!text || !*text) return 0.0f;
    char *end = nullptr;
    const float s = std::strtof(text, &end);
    // 0 means "not forced", so "1" and "5" both give 0 while "1.5" gives 1.5. The negated
    // comparisons also turn away NaN.
    if (end == text || !(s > 1.0f) || !(s <= 4.0f)) return 0.0f;
    return s;
}

// Shrinks a wished size into the area less 64 units each way, keeping its shape until a minimum
// steps in. 1280x720 in a 1024x768 area has 960x704 available, so s is 0.75 and the result
// 960x540; the height is then raised to 600, giving 960x600. An unknown area or a size that
// already fits returns the wish unchanged.
Size first_window_size(int width, int height, int area_w, int area_h) {
    if (area_w <= 0 || area_h <= 0) return {width, height};
    const int avail_w = area_w - 64;
    const int avail_h = area_h - 64;
    if (avail_w <= 0 || avail_h <= 0) return {width, height};
    if (height <= avail_h && width <= avail_w) return {width, height};
    const float s = std::min(static_cast<float>(avail_w) / static_cast<float>(width),
                             static_cast<float>(avail_h) / static_cast<float>(height));
    if (!(s > 0.0f && s < 1.0f)) return {width, height};
    const int scaled_w = static_cast<int>(static_cast<float>(width) * s);
    const int scaled_h = static_cast<int>(static_cast<float>(height) * s);
    Size out{};
    // The minimum width of 820 is applied only if the area can hold it; otherwise the scaled width
    // stands.
    if (scaled_w < 820 && avail_w >= 820) {
        out.w = 820;
    } else {
        out.w = std::min(scaled_w, avail_w);
        if (out.w <= 0) out.w = width;
    }
    if (scaled_h < 600 && avail_h >= 600) {
        out.h = 600;
    } else {
        out.h = std::min(scaled_h, avail_h);
        if (out.h <= 0) out.h = height;
    }
    return out;
}

// Centres the window with its borders and returns the corner of the content inside them. In a
// 1920x1080 area at 0,0, a 1280x720 window with a 30-unit title bar lands at x = 320, y = 30 + 165
// = 195.
SDL_Point placed_position(const SDL_Rect &bounds, int w, int h, int top, int left, int bottom,
                          int right) {
    int x = bounds.x + left + (bounds.w - (w + left + right)) / 2;
    int y = bounds.y + top + (bounds.h - (h + top + bottom)) / 2;
    // If the window is larger than the area the centring goes negative; this keeps its top and
    // left borders, and with them the title bar, inside.
    x = std::max(x, bounds.x + left);
    y = std::max(y, bounds.y + top);
    return SDL_Point{x, y};
}

Metrics compute_metrics(int win_w, int win_h, int draw_w, int draw_h, float desktop_scale,
                        float forced_scale) {
    const float ratio =
        (draw_w > 0 && win_w > 0) ? static_cast<float>(draw_w) / static_cast<float>(win_w) : 1.0f;
    // A ratio above 1 means the system already gives more pixels than window units, and then that
    // ratio is the scale. The margin of 0.001 absorbs rounding.
    float scale = ratio > 1.001f ? ratio : std::max(desktop_scale, ratio);
    if (!(scale > 0.0f)) scale = 1.0f;
    const bool forced = forced_scale > 0.0f;
    if (forced) scale = forced_scale;
    Metrics m{win_w, win_h, scale, 1.0f};
    // If window units are pixels, the scale has to be taken out of the layout size: 1600x1200 at
    // scale 2 gives a logical 800x600 and window_scale 2. An 800-wide window with 1600 pixels
    // keeps its 800 logical units and window_scale 1, unless a scale is forced.
    if (scale > 1.0f && win_w > 0 && (win_w == draw_w || forced)) {
        m.logical_w = static_cast<int>(static_cast<float>(draw_w) / scale);
        m.logical_h = static_cast<int>(static_cast<float>(draw_h) / scale);
        if (m.logical_w > 0)
            m.window_scale = static_cast<float>(win_w) / static_cast<float>(m.logical_w);
    }
    return m;
}

// Xft.dpi comes first, with 96 as scale 1, so "144" gives 1.5. GDK_SCALE is looked at only if that
// yields nothing.
float scale_from_x11_settings(const char *xft_dpi, const char *gdk_scale, const char **label) {
    float value = 0.0f;
    const char *from = "default";
    if (xft_dpi && *xft_dpi) {
        char *end = nullptr;
        const double dpi = std::strtod(xft_dpi, &end);
        if (end != xft_dpi && dpi > 0.0) {
            value = static_cast<float>(dpi / 96.0);
            from = "Xft.dpi";
        }
    }
    if (!(value > 0.0f) && gdk_scale && *gdk_scale) {
        char *end = nullptr;
        // strtol reports an overflow only through errno and never clears it, so an old value has
        // to be removed first.
        errno = 0;
        const long n = std::strtol(gdk_scale, &end, 10);
        if (end != gdk_scale && errno == 0 && n >= 1) {
            value = static_cast<float>(std::min(n, 4L));
            from = "GDK_SCALE";
        }
    }
    if (!(value > 0.0f)) {
        value = 1.0f;
        from = "default";
    }
    if (label) *label = from;
    // "72" would give 0.75 and is raised to 1. The label still names the setting it came from.
    return std::clamp(value, 1.0f, 4.0f);
}

}  // namespace launcher_platform_math

namespace {

// 0 means "not read yet"; a stored value is at least 1.
float s_desktop_scale = 0.0f;

using XOpenDisplayFn = void *(*)(const char *);
using XGetDefaultFn = char *(*)(void *, const char *, const char *);
using XCloseDisplayFn = int (*)(void *);

// Xft.dpi through a run-time loaded libX11 (no link-time X11 dependency).
bool read_xft_dpi(char *out, size_t out_size) {
    out[0] = '\0';
    void *lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return false;
    auto open_display = reinterpret_cast<XOpenDisplayFn>(dlsym(lib, "XOpenDisplay"));
    auto get_default = reinterpret_cast<XGetDefaultFn>(dlsym(lib, "XGetDefault"));
    auto close_display = reinterpret_cast<XCloseDisplayFn>(dlsym(lib, "XCloseDisplay"));
    bool found = false;
    // No display is opened unless all three functions were found, so one that was opened can also
    // be closed.
    if (open_display && get_default && close_display) {
        if (void *display = open_display(nullptr)) {
            if (const char *v = get_default(display, "Xft", "dpi")) {
                // The string belongs to Xlib, so it is copied before the display is closed and the
                // library unloaded.
                std::snprintf(out, out_size, "%s", v);
                found = true;
            }
            close_display(display);
        }
    }
    dlclose(lib);
    return found;
}

float forced_scale() {
    return launcher_platform_math::parse_force_scale(std::getenv("VKT_FORCE_SCALE"));
}

bool env_present(const char *name) { return std::getenv(name) != nullptr; }

}  // namespace

float launcher_desktop_scale() {
    // The first call fixes the value for the rest of the process, and with it the single log line.
    // It must come after SDL's video has started, or 1.0 is kept.
    if (s_desktop_scale > 0.0f) return s_desktop_scale;
    const char *driver = SDL_GetCurrentVideoDriver();
    float value = 1.0f;
    const char *label = "no video driver";
    if (driver && std::strcmp(driver, "x11") == 0) {
        char dpi[64];
        const bool have = read_xft_dpi(dpi, sizeof dpi);
        value = launcher_platform_math::scale_from_x11_settings(have ? dpi : nullptr,
                                                                std::getenv("GDK_SCALE"), &label);
    } else if (driver) {
        label = driver;
    }
    value = std::clamp(value, 1.0f, 4.0f);
    std::fprintf(stderr, "[launcher] desktop scale %.2f (%s)\n", value, label);
    s_desktop_scale = value;
    return value;
}

// Lets VKT_FORCE_USABLE_BOUNDS stand in for the display's usable area, with its origin at 0,0.
// rect is left alone when it returns false.
bool forced_usable_bounds(SDL_Rect *rect) {
    int w = 0;
    int h = 0;
    if (!launcher_platform_math::parse_usable_bounds(std::getenv("VKT_FORCE_USABLE_BOUNDS"), &w,
                                                     &h))
        return false;
    *rect = SDL_Rect{0, 0, w, h};
    return true;
}

void place_window(SDL_Window *window, const SDL_Rect &bounds, int w, int h, int top, int left,
                  int bottom, int right) {
    SDL_SetWindowSize(window, w, h);
    const SDL_Point p =
        launcher_platform_math::placed_position(bounds, w, h, top, left, bottom, right);
    SDL_SetWindowPosition(window, p.x, p.y);
}

void launcher_platform_refresh_metrics(LauncherPlatform *platform) {
    if (!platform || !platform->window) return;
    int win_w = 0;
    int win_h = 0;
    // The window size is in window units and the drawable size in pixels; they differ only where
    // the system renders at high density.
    SDL_GetWindowSize(platform->window, &win_w, &win_h);
    SDL_GL_GetDrawableSize(platform->window, &platform->drawable_w, &platform->drawable_h);
    const float ratio = (platform->drawable_w > 0 && win_w > 0)
                            ? static_cast<float>(platform->drawable_w) / static_cast<float>(win_w)
                            : 1.0f;
    // The desktop scale is only needed (and only printed) when the system
    // does not already render at high density.
    const float desktop = ratio > 1.001f ? 0.0f : launcher_desktop_scale();
    const launcher_platform_math::Metrics m = launcher_platform_math::compute_metrics(
        win_w, win_h, platform->drawable_w, platform->drawable_h, desktop, forced_scale());
    platform->logical_w = m.logical_w;
    platform->logical_h = m.logical_h;
    platform->ui_scale = m.ui_scale;
    platform->window_scale = m.window_scale;
}

namespace {

// The subsystems the launcher starts, and stops again when it closes. Only
// these: a video subsystem the host started before (the shell keeps the
// display it found for the game window) stays with it, where quitting all of
// SDL would let go of the display between the launcher and the game.
constexpr Uint32 kLauncherSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;

// The hints the launcher sets go with it, as SDL_Quit took them before.
void quit_launcher_sdl() {
    for (const char *hint :
         {"SDL_JOYSTICK_HIDAPI_PS5", "SDL_JOYSTICK_HIDAPI_PS5_RUMBLE",
          "SDL_GAMECONTROLLER_USE_BUTTON_LABELS", SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH,
          SDL_HINT_IME_SHOW_UI, SDL_HINT_MOUSE_AUTO_CAPTURE})
        SDL_ResetHint(hint);
    // SDL counts the starts of each subsystem, so this takes back only the launcher's own SDL_Init
    // and must run once for each one that succeeded.
    SDL_QuitSubSystem(kLauncherSubsystems);
}

}  // namespace

// Returns false with window and context null after undoing what it had opened, so the caller has
// nothing to close then.
bool launcher_platform_open(LauncherPlatform *platform, const char *title, int width, int height) {
    *platform = LauncherPlatform{};
    launcher_boot_timing_mark("vui:platform_open:begin");
    // Tells SDL that the program has its own main; it has to come before SDL_Init.
    SDL_SetMainReady();
    // At default priority these hints give way to an environment variable of the same name.
    SDL_SetHintWithPriority("SDL_JOYSTICK_HIDAPI_PS5", "1", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority("SDL_JOYSTICK_HIDAPI_PS5_RUMBLE", "1", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", "0", SDL_HINT_DEFAULT);
    if (SDL_Init(kLauncherSubsystems) != 0) {
        std::fprintf(stderr, "[launcher] SDL_Init failed: %s\n", SDL_GetError());
        return false;
    }
    SDL_version v{};
    SDL_GetVersion(&v);
    std::fprintf(stderr, "[launcher] SDL runtime %u.%u.%u (%s)\n", v.major, v.minor, v.patch,
                 SDL_GetRevision());
    // These attributes take effect when the window and context are created, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    // Without a positive width and height the fitting here and the placement further down are both
    // skipped.
    const bool wish = width > 0 && height > 0;
    int first_w = width;
    int first_h = height;
    if (wish) {
        SDL_Rect area{};
        // There is no window yet, so the first display is assumed. If its area cannot be read, the
        // empty one makes first_window_size return the wish as it is.
        if (!forced_usable_bounds(&area) && SDL_GetDisplayUsableBounds(0, &area) != 0)
            area = SDL_Rect{};
        const launcher_platform_math::Size s =
            launcher_platform_math::first_window_size(width, height, area.w, area.h);
        first_w = s.w;
        first_h = s.h;
    }
    const float force = forced_scale();
    if (force > 0.0f) {
        // Starts again from the wished size, not the fitted one: 1280x720 at 1.5 opens as
        // 1920x1080. The placement below fits it to the screen.
        first_w = static_cast<int>(static_cast<float>(width) * force);
        first_h = static_cast<int>(static_cast<float>(height) * force);
    }
    // Both variables must exist; their values do not matter, so even an empty one counts.
    const bool hidden = env_present("VKT_SCRIPT") && env_present("VKT_TEST_HIDDEN");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    platform->window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, first_w, first_h, flags);
    if (!platform->window) {
        std::fprintf(stderr, "[launcher] SDL_CreateWindow failed: %s\n", SDL_GetError());
        quit_launcher_sdl();
        return false;
    }
    platform->gl_context = SDL_GL_CreateContext(platform->window);
    if (!platform->gl_context) {
        std::fprintf(stderr, "[launcher] SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        SDL_DestroyWindow(platform->window);
        platform->window = nullptr;
        quit_launcher_sdl();
        return false;
    }
    SDL_GL_MakeCurrent(platform->window, platform->gl_context);
    // Without every function it draws with the launcher's window would stay
    // blank: the launcher is absent then, as without a context.
    if (const int missing = gl_entry_points_load()) {
        std::fprintf(stderr,
                     "[launcher] SDL's OpenGL library lacks %d of the functions the launcher "
                     "draws with\n",
                     missing);
        // The entry points that did load are forgotten before their context goes; then context,
        // window and SDL are released in reverse order of creation.
        gl_entry_points_clear();
        SDL_GL_DeleteContext(platform->gl_context);
        platform->gl_context = nullptr;
        SDL_DestroyWindow(platform->window);
        platform->window = nullptr;
        quit_launcher_sdl();
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    if (!hidden) SDL_RaiseWindow(platform->window);
    // Sets window_scale, which the placement below needs.
    launcher_platform_refresh_metrics(platform);

    if (wish) {
        const float ws = platform->window_scale > 0.0f ? platform->window_scale : 1.0f;
        // Turns the wish into window units: with window_scale 2, 1280x720 becomes 2560x1440.
        const int target_w = static_cast<int>(static_cast<float>(width) * ws);
        const int target_h = static_cast<int>(static_cast<float>(height) * ws);
        SDL_Rect area{};
        bool have_area = forced_usable_bounds(&area);
        if (!have_area) {
            // Asks for the display the window really opened on, which need not be the first one.
            const int display = SDL_GetWindowDisplayIndex(platform->window);
            have_area = display >= 0 && SDL_GetDisplayUsableBounds(display, &area) == 0;
        }
        if (!have_area || area.w <= 0 || area.h <= 0) {
            // With no known area the window can only be centred, and at scale 1 it already is.
            if (ws != 1.0f) {
                SDL_SetWindowSize(platform->window, target_w, target_h);
                SDL_SetWindowPosition(platform->window, SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED);
                launcher_platform_refresh_metrics(platform);
            }
        } else {
            int top = 0;
            int left = 0;
            int bottom = 0;
            int right = 0;
            if (SDL_GetWindowBordersSize(platform->window, &top, &left, &bottom, &right) != 0)
                top = left = bottom = right = 0;
            // Leaves 16 units, scaled, on each side: 32 in total at scale 1 and 48 at 1.5.
            const int margin = static_cast<int>(ws * 16.0f) * 2;
            const int room_w = area.w - left - right - margin;
            const int room_h = area.h - top - bottom - margin;
            if (room_w <= 0 || room_h <= 0) {
                place_window(platform->window, area, target_w, target_h, top, left, bottom, right);
            } else if (target_w > room_w || target_h > room_h) {
                // The window gets a size that fits before it is maximized, so leaving the
                // maximized state has a usable size to return to.
                place_window(platform->window, area, std::min(target_w, room_w),
                             std::min(target_h, room_h), top, left, bottom, right);
                SDL_MaximizeWindow(platform->window);
            } else {
                place_window(platform->window, area, target_w, target_h, top, left, bottom, right);
            }
            // The size may have changed since the first measurement, so the logical size and the
            // scales are taken again.
            launcher_platform_refresh_metrics(platform);
        }
    }
    launcher_boot_timing_mark("vui:platform_open:window+gl_ready");
    return true;
}

void launcher_platform_close(LauncherPlatform *platform) {
    if (!platform) return;
    // Clears the entry points while the context still exists; a later GL call then does nothing
    // instead of reaching a deleted context.
    gl_entry_points_clear();
    if (platform->gl_context) SDL_GL_DeleteContext(platform->gl_context);
    if (platform->window) SDL_DestroyWindow(platform->window);
    // Returns the GL attributes to SDL's defaults, so that a window made later does not inherit
    // the launcher's 3.3 core request.
    SDL_GL_ResetAttributes();
    quit_launcher_sdl();
    *platform = LauncherPlatform{};
}
