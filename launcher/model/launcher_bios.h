// The BIOS choice and its status, and the system files the host lists.
#pragma once

#include "launcher/model/launcher_config.h"

struct LauncherModel;

void launcher_model_refresh_bios_status(LauncherModel *m);
void launcher_model_request_bios_path(LauncherModel *m, const char *path);
void lm_bios_kick_generate(LauncherModel *m);
bool launcher_model_bios_blocks_play(const LauncherModel *m);
bool launcher_model_bios_prepare_available(const LauncherModel *m);
const char *launcher_model_setup_bios_regen_blocker(const LauncherModel *m);
bool launcher_model_bundled_bios_offered(const LauncherModel *m);
// After a job: put the previous BIOS back, or keep the new one.
void lm_bios_restore_choice(LauncherModel *m);
void lm_bios_keep_choice(LauncherModel *m);
bool launcher_model_system_file_get(const LauncherModel *m, int index,
                                    RecompLauncherCSystemFile *out);
bool launcher_model_system_files_ready(const LauncherModel *m);
bool launcher_model_set_system_file(LauncherModel *m, const char *id, const char *path);
