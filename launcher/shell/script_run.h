// Running the automation script of VKT_SCRIPT: one command per frame,
// synthesising input, waiting, taking screenshots and driving the model.
//
// The frame loop's part:
// - at set-up, `launcher_script_arm()`; it also installs the default
//   handlers (`press_play` for "play", `np_debug_lan_command` for
//   "netplay:") where none is set, so a host or a test may put its own in
//   first;
// - once per frame, between ImGui_ImplSDL2_NewFrame and ImGui::NewFrame,
//   `launcher_script_feed_imgui(platform)`;
// - once per frame after rendering and before the swap (so "shot:" reads
//   the frame just drawn), `launcher_debug_step_impl(platform, model)`, with
//   the model only in the normal UI state.
//
// Scripted input reaches the launcher as SDL events pushed onto SDL's queue
// (the frame loop routes them as it routes real ones: captures, gamepad
// navigation, ImGui). The SDL back end of this Dear ImGui version reads the
// pointer position and held keys from SDL's device state rather than from
// events, which pushed events do not change, so the feed hands ImGui the
// scripted pointer position (while the back end sees no pointer over the
// launcher window, as with a hidden window) and holds a scripted key down
// for one frame.
#pragma once

#include <SDL.h>

#include "launcher/shell/platform/script.h"

struct LauncherModel;
struct LauncherPlatform;

// Arms the script at the start of a launcher run: resumes where it stood
// when a previous run in this process ended with Play while it was active,
// otherwise reads VKT_SCRIPT afresh.
void launcher_script_arm();
// One step per frame; the model is null while a job blocks the UI. True
// asks the frame loop to end the launcher.
bool launcher_debug_step_impl(LauncherPlatform *platform, LauncherModel *model);
// Play went ahead while the script is active: a pending "netplay:wait-start"
// is skipped, the script stops waiting for Play and resumes in the next
// launcher run of this process.
void launcher_script_play_started();
// Scripted pointer and key state for ImGui (see above); does nothing
// without an ImGui context.
void launcher_script_feed_imgui(const LauncherPlatform *platform);

extern bool g_resume_after_launch;
extern bool (*g_play_handler)(LauncherModel *model);
extern int (*g_netplay_handler)(LauncherModel *model, const char *text);

// Pushes a key-down and then a key-up event for `key` to the launcher
// window (window id 0 without one).
void synth_key(LauncherPlatform *platform, SDL_Keycode key);
