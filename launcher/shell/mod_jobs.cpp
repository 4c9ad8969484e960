// Stand-in until the mod jobs land: Play commits on the UI thread.
#include "launcher/shell/mod_jobs.h"

#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"

LauncherModPreparation *s_launch_commit = nullptr;
LauncherModCommitJob *s_save_import = nullptr;

// Destroying a std::thread that is still joinable ends the program, so a started thread is waited
// for here.
LauncherModCommitJob::~LauncherModCommitJob() {
    if (thread.joinable()) thread.join();
}

// Refuses the request and keeps none of its arguments, so pending stays false.
int LauncherModCommitJob::queue(LauncherModCommitFn, LauncherModLastErrorFn, void *, const char *,
                                LauncherModWorkerFn) {
    return 0;
}
bool LauncherModCommitJob::start() { return false; }
void LauncherModCommitJob::collect() {
    if (thread.joinable()) thread.join();
    running = false;
    pending = false;
}

// Answers ready without calling the provider, even when a commit is asked for; the commit itself
// is left to mod_commit_launch.
int LauncherModPreparation::request(const RecompLauncherCModProvider *, const char *, bool) {
    return 1;
}
int LauncherModPreparation::prepare_if_changed(const RecompLauncherCModProvider *, bool,
                                               const char *) {
    return 1;
}
bool LauncherModPreparation::commit_on_ui() { return true; }

// Blocks the caller until the provider's commit returns. The model must not be null; a missing
// provider or commit counts as success.
bool mod_commit_launch(LauncherModel *model) {
    const RecompLauncherCModProvider *p = model->mod_provider;
    if (!p || !p->commit) return true;
    if (p->commit(p->user, launcher_model_effective_rom_path(model))) return true;
    // A null or empty reason is replaced, so a failed commit does not leave a blank message.
    const char *e = p->last_error ? p->last_error(p->user) : nullptr;
    copy_str(model->mod_message, sizeof model->mod_message,
             e && *e ? e : "The mod operation failed.");
    return false;
}

void draw_provider_job_progress(const LauncherTheme &, const char *, const char *,
                                LauncherModCommitJob *, bool) {}
