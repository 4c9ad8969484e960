// The first-run set-up wizard, the preparation progress modal, the BIOS
// modals and the disc set frame of the wizard. None keeps state of its own:
// they read and change the model, and open their popups every frame while
// the model's flags ask for them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// The wizard's page while the wizard is open, else (or while a preparation
// job runs) the progress modal; nothing when neither applies.
void draw_setup_wizard_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_setup_progress_modal(LauncherModel *model, const LauncherTheme &theme);
// "Switch BIOS?" while bios_confirm_requested is set.
void draw_bios_confirm_modal(LauncherModel *model, const LauncherTheme &theme);
// "BIOS not ready to Play" while bios_play_prompt is set.
void draw_bios_play_modal(LauncherModel *model, const LauncherTheme &theme);
// The rows of a disc set inside the wizard; `help_text` is shown behind
// "(?)".
void draw_setup_disc_frame(LauncherModel *model, const LauncherTheme &theme,
                           const char *help_text = nullptr);

// The console families whose wording the wizard adapts to, from the console
// name (ASCII case ignored, first match wins).
enum SetupConsoleKind {
    kSetupConsoleOther = 0,
    kSetupConsolePlayStation = 1,
    kSetupConsoleGba = 2,
    kSetupConsoleSnes = 3,
};
SetupConsoleKind setup_console_kind(const char *console_name);

// Looks for the discs of the set that are not located next to the first
// located one, by changing its disc number in the path; the located ones
// become the discs' paths and job_detail reports the result. Returns how
// many were found.
int setup_find_sibling_discs(LauncherModel *model);

// The progress modal's status text as it fits two lines of `wrap_width`:
// the text itself, or its longest prefix (whole UTF-8 characters) followed
// by "…". Needs an ImGui frame (the current font measures).
std::string setup_status_fit(const char *text, float wrap_width);
