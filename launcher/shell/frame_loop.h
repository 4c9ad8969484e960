// The launcher's frame loop: owns the window from the moment it is open
// until the user has decided, and returns the decision (LauncherAction: 0
// none, 1 play or resume, 2 quit, 3 restart).
#pragma once

#include <imgui.h>

#include "input/binds/launcher_input.h"
#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;
struct LauncherPlatform;
union SDL_Event;

int launcher_backend_run(LauncherPlatform *platform, LauncherModel *model,
                         const LauncherTheme &theme);

// A controller button was pressed, so gamepad navigation may be switched on.
// (The gamepads listed this frame are g_pad_count of the gamepad list.)
extern bool s_pad_nav_armed;

// The save-import job runs (queued or running, not yet collected).
bool provider_job_pending();

// What the font builds of one launcher run have done once: named the colour
// emoji back end, and made the GL back end's device objects.
struct LauncherFontsBuilt {
    bool announced = false;
    bool device_objects = false;
};
// Builds the font atlas for one UI scale from the assets' fonts (the built-in
// font when the base font is missing) and the colour emoji registered so far,
// and hands it to the GL back end as a new font texture; the style follows
// the scale. The first build of a run makes the back end's device objects.
void launcher_build_fonts(const LauncherTheme &theme, float scale, LauncherFontsBuilt *built);

// Adds the font file, when it opens, to the atlas in merge mode at `size`
// pixels rasterised at `scale`, its glyphs snapped to whole pixels.
void merge_font_if_present(const char *path, float size, float scale, const ImWchar *ranges);

// An armed mod binding capture takes key presses ("key:<scancode>", Escape
// cancels), mouse buttons 1-5 ("mouse:<n>") and, when allowed, wheel turns
// ("wheel:up", "wheel:down"); true when the event was taken.
bool launcher_mod_capture_event(const SDL_Event &event);
// Mouse positions (and relative motion) of the window in logical units.
void launcher_scale_mouse_event(SDL_Event *event, float window_scale);

// Glyph ranges of the base and symbol fonts.
extern const ImWchar kRanges[];
extern const ImWchar kSymbolRanges[];
