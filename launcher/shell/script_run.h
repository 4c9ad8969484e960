// Running the automation script of VKT_SCRIPT: one command per frame,
// synthesising input, waiting, taking screenshots and driving the model.
#pragma once

#include <SDL.h>

struct LauncherModel;
struct LauncherPlatform;

// Arms the script at the start of a launcher run: resumes where it stood
// when a previous run in this process ended with Play while it was active,
// otherwise reads VKT_SCRIPT afresh.
void launcher_script_arm();
bool launcher_script_active();
// One step per frame; the model is null while a job blocks the UI. True
// asks the frame loop to end the launcher.
bool launcher_debug_step_impl(LauncherPlatform *platform, LauncherModel *model);
// Play went ahead while the script is active: a pending "netplay:wait-start"
// is skipped, the script stops waiting for Play and resumes in the next
// launcher run of this process.
void launcher_script_play_started();

extern bool g_resume_after_launch;
extern bool (*g_play_handler)(LauncherModel *model);
extern int (*g_netplay_handler)(LauncherModel *model, const char *text);

void synth_key(LauncherPlatform *platform, SDL_Keycode key);
