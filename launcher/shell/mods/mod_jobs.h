// The mod jobs of the Play path: one background commit (or preparation) of
// the mod selection with its progress, and the holder that decides whether
// Play must prepare the mods first. The frame loop owns both objects for a
// launcher run and publishes them in s_launch_commit and s_save_import; the
// footer queues, the frame loop starts, watches and collects.
//
// A job goes idle -> armed (queue: pending, start_requested) -> running
// (start: thread created) -> done (the worker's last act) -> idle (collect
// joins the thread and clears pending). The frame
// loop counts a job as running while it is pending, so a queued job already
// blocks further Play presses. Only the UI thread calls the member functions;
// the worker touches status and progress under `lock` and writes succeeded
// and error before it sets done.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/model/launcher_config.h"
#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;
struct RecompLauncherCModProvider;

using LauncherModCommitFn = int (*)(void *user, const char *image_path);
using LauncherModLastErrorFn = const char *(*)(void *user);
// A worker's progress report (the job, a fraction or -1, a status line):
// 1 go on, 0 stop (the user cancelled).
using LauncherModProgressFn = RecompLauncherCModReportFn;
// A progress-capable callback: commit_with_progress or prepare_with_progress.
using LauncherModWorkerFn = int (*)(void *user, const char *image_path,
                                    LauncherModProgressFn report, void *job);

// The fallback text of every mod failure.
inline constexpr const char *kModOperationFailed = "The mod operation failed.";

struct LauncherModCommitJob {
    std::thread worker;
    std::atomic<bool> done{false};    // the worker's very last act
    std::atomic<bool> cancel{false};  // asked by the UI, read by report
    std::mutex lock;                  // guards progress and status
    float progress = -1.0f;           // -1 unknown, else 0..1
    char status[1024] = "";
    bool pending = false;          // queued and not yet completed by the shell
    bool start_requested = false;  // start will create the thread
    bool succeeded = false;        // written before done, read after the join
    LauncherModCommitFn commit = nullptr;
    LauncherModWorkerFn commit_with_progress = nullptr;  // null: commit runs without progress
    LauncherModLastErrorFn last_error = nullptr;
    void *user_data = nullptr;
    std::string rom_path;
    char error[1024] = "";

    LauncherModCommitJob() = default;
    LauncherModCommitJob(const LauncherModCommitJob &) = delete;
    LauncherModCommitJob &operator=(const LauncherModCommitJob &) = delete;
    // Asks a progress-capable worker to stop and waits for it: no thread
    // outlives the job.
    ~LauncherModCommitJob();

    // 1 armed; 0 refused (a job is pending, or there is no commit). Clears
    // status, error and cancel, sets progress to -1.
    int queue(LauncherModCommitFn commit, LauncherModLastErrorFn last_error, void *user_data,
              const char *rom_path, LauncherModWorkerFn commit_with_progress);
    // Creates the armed job's worker thread; when it cannot be created the
    // job is done and failed, with a message.
    void start();
    // Joins a done job's thread and clears pending; false (and nothing
    // changes) while the worker has not finished.
    bool collect();
    // A progress-capable job offers Cancel; a plain commit does not.
    bool cancellable() const { return commit_with_progress != nullptr; }

    // The report function handed to commit_with_progress (`job` is the job).
    static int report(void *job, float progress, const char *text);

private:
    void run();
};

// What finish_job found.
enum LauncherModJobOutcome {
    kModJobIdle = 0,      // no finished job to collect
    kModJobClosing = 1,   // collected while the launcher closes: nothing else done
    kModJobPlay = 2,      // the model's action is now 1 (Play)
    kModJobPrepared = 3,  // a background preparation succeeded; mod message cleared
    kModJobFailed = 4,    // mod message set, play_request 0, Mods view
};

struct LauncherModPreparation {
    LauncherModCommitJob job;  // first: a pointer to the preparation is one to its job
    // The last recorded preparation: provider, image path, change serial.
    const RecompLauncherCModProvider *prepared_provider = nullptr;
    std::string prepared_path;
    long prepared_serial = 0;
    bool prepared = false;
    bool commit_after = false;         // when the job succeeds, commit and start the game
    bool failed = false;               // the provider's prepare threw for the recorded state
    bool uses_prepare_worker = false;  // the job runs prepare_with_progress, not a commit
    // Captured when the job runs the preparation worker, so that the commit
    // follows on the UI thread.
    LauncherModCommitFn saved_commit = nullptr;
    int (*saved_prepare)(void *user, const char *image_path) = nullptr;
    LauncherModLastErrorFn saved_last_error = nullptr;
    void *saved_user_data = nullptr;
    std::string saved_path;
    char error[1024] = "";  // the failure of the last request

    // Asks the provider's prepare for the image: 1 ready (committed at
    // once when commit_now), 2 job queued, 3 error (text in error).
    int request(const RecompLauncherCModProvider *provider, const char *rom_path, bool commit_now);
    // The idle frames' check: 0 nothing to do (no change of provider,
    // image or change serial, or the provider prepares nothing), else the
    // result of request without commit (1 ready: clear the mod notice; 2 a
    // job was queued: start it; 3 failed: text in error).
    int prepare_if_changed(const RecompLauncherCModProvider *provider, bool game_running,
                           const char *rom_path);
    // A commit on the UI thread: 1 committed, 0 failed (text in error).
    int commit_on_ui(LauncherModCommitFn commit, LauncherModLastErrorFn last_error, void *user_data,
                     const char *rom_path);

    // The mod step of Play for the image to start: commits at once, or
    // queues the job (the frame loop starts it). True when the model's
    // action is 1 or the job is pending; on failure the model's mod message
    // holds the reason and the view is the Mods view.
    bool begin_launch(LauncherModel *model, const char *rom_path);
    // The frame loop's completion step, once per frame: collects a finished
    // job and applies its outcome to the model.
    LauncherModJobOutcome finish_job(LauncherModel *model, bool closing);

private:
    // Records provider, image and its current change serial as prepared.
    void record(const RecompLauncherCModProvider *provider, const char *rom_path);
};

extern LauncherModPreparation *s_launch_commit;
extern LauncherModCommitJob *s_save_import;

// Runs the provider's commit for the image to start; on failure the model's
// mod message holds the reason and the result is false. A console with a
// BIOS check has its BIOS status refreshed; a BIOS that is then not ready
// also gives false.
bool mod_commit_launch(LauncherModel *model);

// The progress window of a running mod job ("Title##id") drawn instead of
// the launcher: message, progress bar, status and Cancel for a
// progress-capable job.
void draw_provider_job_progress(const LauncherTheme &theme, const char *window_id, const char *text,
                                LauncherModCommitJob *job, bool closing);
