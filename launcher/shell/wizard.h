// The first-run set-up wizard, the preparation progress modal, the BIOS
// modals and the disc set frame of the wizard.
#pragma once

#include "launcher/shell/theme.h"

struct LauncherModel;

void draw_setup_wizard_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_setup_progress_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_bios_confirm_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_bios_play_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_setup_disc_frame(LauncherModel *model, const LauncherTheme &theme);
