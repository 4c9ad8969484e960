// The netplay hand-off: a launch record named by RECOMP_NETPLAY_LAUNCH is
// served without a window, and its outcome written durably beside the record.
#pragma once

#include <cstddef>

#include "launcher/model/launcher_config.h"
#include "launcher/model/launcher_settings.h"

// The status line of a hand-off ("{\"ok\":true}\n" or ok false with the
// reason); written durably to "<record>.status".
void launcher_netplay_status_text(bool ok, const char *why, char *out, size_t out_size);
bool launcher_netplay_status_write(const char *record_path, bool ok, const char *why);
// Serves RECOMP_NETPLAY_LAUNCH (record_path): 0 the match goes ahead (picked
// holds the image), 1 it failed (reported on stderr and in the status file).
int launcher_netplay_handoff(const char *record_path, const RecompLauncherCConfig *config,
                             const char *initial_image_path, LauncherSettings *settings);
