// Small drawing helpers shared by the set-up windows: the wizard's and the
// mod jobs' progress modal.
#pragma once

#include <string>
#include <vector>

#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// Buttons of the set-up windows as drawn on the last frame, for tests: label
// (with its "##" part), enabled, hover hint and screen rectangle. Null (the
// default) records nothing.
struct SetupButtonRecord {
    std::string label;
    bool enabled;
    std::string hint;
    ImRect rect;
};
extern std::vector<SetupButtonRecord> *g_setup_button_trace;

namespace setup_ui {

ImVec4 colour(const VktColor &c);
// A vertical gap of `height` units.
void gap(float height);
void text(const VktColor &c, const char *text);
void wrapped(const VktColor &c, const char *text);
// The tooltip of the last item, also while it is disabled; null or empty
// shows nothing.
void hint(const char *text);
// A button that may be disabled, with its hover hint; true when pressed
// while enabled. Recorded in g_setup_button_trace when that is set.
bool button(const char *label, ImVec2 size, bool enabled, const char *hint_text = nullptr);

// The game medium ("ROM" when none) and the game title ("this game").
const char *medium(const LauncherModel *m);
const char *game_title(const LauncherModel *m);
// A plain or progress image preparation of the host exists.
bool has_prepare(const LauncherModel *m);
// The centre of the main viewport.
ImVec2 viewport_centre();

}  // namespace setup_ui
