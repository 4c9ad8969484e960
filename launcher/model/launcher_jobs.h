// Preparation jobs: one background job at a time, started and collected on
// the UI thread; the job thread never reads the model.
#pragma once

struct LauncherModel;

void launcher_model_start_prepare_disc(LauncherModel *m, const char *path);
void launcher_model_poll_prepare_disc(LauncherModel *m);
void launcher_model_cancel_prepare(LauncherModel *m);
// -1 when no cancellable (report-mode) job of this model runs, else 1 when
// its cancel was asked for and 0 when not; read under the job's lock.
int launcher_model_prepare_cancel_state(const LauncherModel *m);
// Starts an FMV optimize (kind 3) or FMV timing (kind 4) job on the image.
void launcher_model_start_optimize(LauncherModel *m, int kind, const char *detail);
// Starts the kind-5 job compiling the chosen BIOS into the build.
void launcher_model_start_bios_job(LauncherModel *m);
void launcher_model_start_mod_import(LauncherModel *m, const char *package_id,
                                     const char *feature_id, const char *resource_id,
                                     const char *source_path);
// Starts a kind-6 job whose starter set spawn_pending (frame loop side).
void launcher_model_spawn_pending_job(LauncherModel *m);
// Blocks until no job of this model runs, polling it (the shell's exit path).
void launcher_model_wait_for_job(LauncherModel *m);
