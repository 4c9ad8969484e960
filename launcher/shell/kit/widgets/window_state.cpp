/*
 * Holds the storage for the window's shared layout hints and modal flags, which start cleared.
 */
#include "launcher/shell/kit/widgets/window_state.h"

bool g_game_fill_h = false;
float g_game_visible_h = 0.0f;
bool g_save_fill_h = false;
bool g_settings_two_col = false;

LauncherViewModals g_view_modals{};
