// Stand-ins until the wizard lands.
#include "launcher/shell/wizard.h"

// Gives the setup, progress, BIOS and disc-frame calls empty bodies, so calling one draws nothing
// and changes nothing.
void draw_setup_wizard_modal(LauncherModel *, const LauncherTheme &) {}
void draw_setup_progress_modal(LauncherModel *, const LauncherTheme &) {}
void draw_bios_confirm_modal(LauncherModel *, const LauncherTheme &) {}
void draw_bios_play_modal(LauncherModel *, const LauncherTheme &) {}
void draw_setup_disc_frame(LauncherModel *, const LauncherTheme &) {}
