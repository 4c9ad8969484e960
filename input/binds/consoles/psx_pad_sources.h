// PlayStation profiles: keeps each gamepad player bound to one physical pad
// by its GUID while the launcher runs, and writes each chosen pad's override
// into input.ini before a "psx" game starts.
#pragma once

struct LauncherBindsModel;

void launcher_binds_hydrate_psx_pad_names(LauncherBindsModel *model);
void launcher_binds_sync_psx_pad_sources(LauncherBindsModel *model, int pad_count);
void launcher_binds_prepare_psx_launch(LauncherBindsModel *model, int pad_count);
