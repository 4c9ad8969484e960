// The launcher window for one frame: header, the current view's body, the
// footer and the global modals; the panel registry the dashboard, settings
// and controller views are composed from; and the Play path.
#pragma once

#include <cstddef>

#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/kit/widgets/window_state.h"

struct LauncherModel;

struct LauncherPanelDef {
    const char *id;
    int screen;                               // 0 dashboard, 1 settings, 2 controller view
    int column;                               // 0 left, 1 right, 2 last or full width
    bool (*available)(LauncherModel *model);  // null: always
    void (*draw)(LauncherModel *model, const LauncherTheme &theme);
};

// Twelve rows and an all-zero row that ends the table.
extern const LauncherPanelDef kPanelRegistry[];

// The registry row for `id` when `ids` (null-terminated) lists it and the
// row is available for `model`; null otherwise.
const LauncherPanelDef *find_composed(const char *const *ids, const char *id, LauncherModel *model);

void draw_ui(LauncherModel *model, const LauncherTheme &theme, float body_width);
void draw_dashboard(LauncherModel *model, const LauncherTheme &theme, float body_width);
void draw_settings(LauncherModel *model, const LauncherTheme &theme);
void draw_footer(LauncherModel *model, const LauncherTheme &theme);

// Play pressed: true when a request was registered (or, in game, the launch
// went ahead). The frame loop advances the request and calls
// launch_play_now, which is true once the launch is done or under way.
bool press_play(LauncherModel *model);
bool launch_play_now(LauncherModel *model);

// The Play button as the footer shows it: its label ("Launching..." while a
// request is under way), whether it can be pressed, and the sentence a
// disabled button shows on hover. `detail` (may be null) receives whether
// the model's verdict text belongs under that sentence.
const char *play_button_label(const LauncherModel *model);
bool play_button_enabled(const LauncherModel *model);
void play_disabled_hint(const LauncherModel *model, char *out, size_t size, bool *detail);

// "Restore Defaults": the baseline settings over the current ones, keeping
// the replay-recording choice and repairing values the cycles do not offer.
// Nothing without a baseline.
void launcher_restore_defaults(LauncherModel *model);

// The global modals, in their fixed order.
void draw_modals(LauncherModel *model, const LauncherTheme &theme);
