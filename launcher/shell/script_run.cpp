// Stand-in until the script runner lands.
#include "launcher/shell/script_run.h"

bool g_resume_after_launch = false;
bool (*g_play_handler)(LauncherModel *) = nullptr;
int (*g_netplay_handler)(LauncherModel *, const char *) = nullptr;

void launcher_script_arm() {}
bool launcher_script_active() { return false; }
bool launcher_debug_step_impl(LauncherPlatform *, LauncherModel *) { return false; }
void launcher_script_play_started() {}
void synth_key(LauncherPlatform *, SDL_Keycode) {}
