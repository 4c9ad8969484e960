// Desktop file dialogs: zenity or kdialog run as child processes with an
// argument vector (never through a shell) and a cleaned environment. Every
// function returns 1 for a chosen path, 0 for a cancel and -1 when no dialog
// could run or it failed (the caller then opens the built-in browser).
#pragma once

#include <cstddef>

inline constexpr size_t kPickBufSize = 1024;
extern char g_pick_buf[kPickBufSize];

bool linux_have_cmd(const char *name);
bool linux_desktop_prefers_kdialog();
// Space-separated patterns (at most 255 characters), "*" when none.
void linux_append_patterns(char *out, const char *const *patterns, int count);
// The words for the patterns: "Any file", ".bin, .md", "... (other filenames
// also shown)"; with a label "label (list)".
void picker_pattern_description(const char *const *patterns, int count, const char *label,
                                char *out, size_t out_size);

// Runs argv[0] (searched on the PATH) and takes the first line of its
// standard output as the path. A path that does not fit `out` is a failure,
// never cut to a different path.
int linux_spawn_capture(const char *const *argv, char *out, size_t out_size);
// The child's environment: the process environment without the bundle
// variables, plus LD_LIBRARY_PATH from RECOMP_HOST_LD_LIBRARY_PATH. Null
// when memory runs out.
char **linux_build_spawn_env();
// The process environment without the entries that begin with one of the
// `count` prefixes, plus LD_LIBRARY_PATH from RECOMP_HOST_LD_LIBRARY_PATH
// when that is set and non-empty. Null when memory runs out.
char **launcher_build_child_env(const char *const *drop_prefixes, size_t count);
void linux_free_spawn_env(char **env);

int linux_pick_open_kdialog(const char *title, const char *const *patterns, int count,
                            const char *description, char *out, size_t out_size);
int linux_pick_open_zenity(const char *title, const char *const *patterns, int count,
                           const char *description, char *out, size_t out_size);
int launcher_try_pick_file(const char *title, const char *const *patterns, int count,
                           const char *label, char *out, size_t out_size);
int linux_pick_save_zenity(const char *title, const char *const *patterns, int count,
                           const char *label);
int linux_pick_save_kdialog(const char *title, const char *const *patterns, int count,
                            const char *label);
int linux_pick_folder_zenity(const char *title, const char *start);
int linux_pick_folder_kdialog(const char *title, const char *start);

// The extension check of the open dialog: true when some pattern accepts the
// chosen path ("*", "*.*" or "*.ext" against the text from the last '.').
bool picker_extension_accepted(const char *path, const char *const *patterns, int count);

// The warning shown when a chosen file's type is refused; SDL's message box
// by default. Tests replace it.
using PickerMessageFn = void (*)(const char *title, const char *text);
void launcher_picker_set_message_hook(PickerMessageFn fn);

// VESSA_UI_PICKER_SELFTEST: set, non-empty and neither "0" nor "false".
bool launcher_picker_selftest_requested();
// Runs the self-test dialog and prints its three lines on stdout; returns
// the picker result. The caller ends the process afterwards.
int launcher_picker_selftest_run();
