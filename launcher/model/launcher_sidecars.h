// Set-up sidecars: one-line files remembering the chosen image, the discs of
// a set and the BIOS, beside the executable.
#pragma once

struct LauncherModel;

// The running executable's folder with a trailing '/' ("" when unknown),
// where set-up sidecars are also kept.
void lm_running_exe_dir(char out[1024]);
// Test hook: when non-null, stands for the executable's folder.
extern const char *g_lm_exe_dir_override;

// Writes one sidecar ("%s\n" of value, durably: a reader sees the old or the
// whole new file) or deletes it for an empty value; returns 1 on success and
// reports a failure on stderr. The shell writes rom-TVXQ77.cfg through it.
int lm_write_sidecar_in_dir(const char *folder, const char *name, const char *value);
void lm_persist_setup_sidecars(LauncherModel *m);
