// The mods wing as the views and the settings panels reach it: the Mods
// page's parts, the Custom Content view with its picks, the feature filter
// and the armed capture of a mod option's binding.
#pragma once

#include <string>
#include <vector>

#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;
struct RecompLauncherCModProvider;
struct RecompLauncherCModFeature;
struct RecompLauncherCCustomContentType;

// The Mods page.
void draw_mod_presets(LauncherModel *model, const LauncherTheme &theme);
void draw_mod_features(LauncherModel *model, const LauncherTheme &theme);
void draw_mod_packages(LauncherModel *model, const LauncherTheme &theme);
void draw_rom_patch(LauncherModel *model, const LauncherTheme &theme);
void draw_custom_content(LauncherModel *model, const LauncherTheme &theme);
// Starts an import of one content type: a folder or file pick (then the
// name popup, or for a music type the import at once), or for a type the
// host imports without a path the import itself.
void content_pick(LauncherModel *model, const RecompLauncherCCustomContentType &type);
// The pick's patterns: the comma-separated list with blanks and tabs
// trimmed and empty pieces dropped.
std::vector<std::string> content_pick_patterns(const char *list);
// The name a picked path suggests: its last component (a trailing '/'
// ignored), without the extension for a file; "Custom content" when empty.
std::string content_pick_name(const char *path, bool folder);

// Whether a feature is shown in lists (never the PlayStation runtime
// settings feature).
bool launcher_mod_feature_listed(const RecompLauncherCModProvider *provider,
                                 const RecompLauncherCModFeature *feature);

// An armed capture of one input for a mod option of binding type: the event
// loop fills `captured` and clears `active`; the widget (widget_id, slot)
// then takes the text and ends the capture.
struct ModBindingCapture {
    bool active;
    bool wheel_allowed;
    char captured[32];
    unsigned widget_id;  // 0: no capture
    int slot;            // 0..2
    int frame;           // the last frame the capturing widget was drawn
};
extern ModBindingCapture s_mod_binding_capture;
