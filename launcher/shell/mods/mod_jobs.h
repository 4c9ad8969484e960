// The mod jobs of the Play path: one background commit (or preparation) of
// the mod selection with its progress, and the holder that decides whether
// Play must prepare the mods first. The frame loop owns both objects for a
// launcher run and publishes them in s_launch_commit and s_save_import; the
// footer queues, the frame loop starts, watches and collects.
//
// A job goes idle -> queued (queue: pending, start_pending) -> running
// (start: thread created, running) -> finished (the worker's last act) ->
// idle (collect joins the thread and clears pending and running). The frame
// loop counts a job as running while it is pending, so a queued job already
// blocks further Play presses. Only the UI thread calls the member functions;
// the worker touches status and progress under `lock` and writes succeeded
// and error before it sets finished.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

#include "launcher/shell/kit/theme.h"

struct LauncherModel;
struct RecompLauncherCModProvider;

using LauncherModCommitFn = int (*)(void *user, const char *image_path);
using LauncherModLastErrorFn = const char *(*)(void *user);
// A worker's progress report: 1 go on, 0 stop (the user cancelled).
using LauncherModProgressFn = int (*)(void *job, const char *status, float fraction);
using LauncherModWorkerFn = int (*)(void *user, const char *image_path,
                                    LauncherModProgressFn progress, void *job);

// The fallback text of every mod failure.
inline constexpr const char *kModOperationFailed = "The mod operation failed.";

struct LauncherModCommitJob {
    std::thread thread;
    std::mutex lock;  // guards status and progress, which the worker writes
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel_requested{false};
    std::atomic<bool> running{false};  // the thread was started and not collected
    bool start_pending = false;        // queued, thread not started yet
    bool pending = false;              // queued or running, not collected yet
    std::atomic<bool> succeeded{false};
    float progress = -1.0f;  // -1 unknown, else 0..1
    char status[1024] = "";
    char error[1024] = "";

    LauncherModCommitFn commit = nullptr;
    LauncherModLastErrorFn last_error = nullptr;
    LauncherModWorkerFn worker = nullptr;  // null: commit is called without progress
    void *user = nullptr;
    char image_path[1024] = "";

    LauncherModCommitJob() = default;
    LauncherModCommitJob(const LauncherModCommitJob &) = delete;
    LauncherModCommitJob &operator=(const LauncherModCommitJob &) = delete;
    // Asks a running worker to stop and waits for it: no thread outlives
    // the job.
    ~LauncherModCommitJob();

    // 1 queued; 0 refused (a job is pending, or there is no commit). Clears
    // status, error and cancel, sets progress to -1.
    int queue(LauncherModCommitFn commit, LauncherModLastErrorFn last_error, void *user,
              const char *image_path, LauncherModWorkerFn worker);
    // Starts the queued job's thread; false when nothing was queued or the
    // thread could not start (the job then counts as finished and failed,
    // with a message).
    bool start();
    // Joins a finished job's thread and clears running and pending; false
    // (and nothing changes) while the worker has not finished.
    bool collect();
    void cancel() { cancel_requested.store(true); }
    // A progress-capable worker offers Cancel; a plain commit does not.
    bool cancellable() const { return worker != nullptr; }

    // The progress callback handed to a worker (`job` is the job).
    static int report(void *job, const char *status, float fraction);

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
    LauncherModCommitJob job;
    // The last recorded preparation: provider, image path, change serial.
    const RecompLauncherCModProvider *last_provider = nullptr;
    char last_path[1024] = "";
    unsigned last_serial = 0;
    bool prepared = false;
    bool commit_after = false;  // when the job succeeds, Play starts
    bool failed = false;        // the provider's prepare raised for the recorded state
    // Captured when the job runs the provider's preparation worker, so that
    // the commit follows on the UI thread.
    LauncherModCommitFn saved_commit = nullptr;
    int (*saved_prepare)(void *user, const char *image_path) = nullptr;
    LauncherModLastErrorFn saved_last_error = nullptr;
    void *saved_user = nullptr;
    bool for_play = false;          // the queued job was asked for by Play
    bool ui_commit_needed = false;  // the job only prepared; commit_on_ui follows
    // A host's re-validation before the UI-side commit (null: none); the
    // frame loop asks it first: 1 go on, 0 media changed, else error.
    int (*revalidate)(void *user) = nullptr;
    const char *(*revalidate_error)(void *user) = nullptr;
    void *revalidate_user = nullptr;
    char second_path[1024] = "";  // the image the UI-side commit is for
    char message[1024] = "";      // the error of the last request

    // Asks the provider's prepare for the image: 1 ready (committed at
    // once when commit_after), 2 job queued, 3 error (text in message).
    int request(const RecompLauncherCModProvider *provider, const char *image_path,
                bool commit_after);
    // The idle frames' check: 0 nothing to do (no change of provider,
    // image or change serial, or the provider prepares nothing), else the
    // result of request without commit (1 ready: clear the mod notice; 2 a
    // job was queued: start it; 3 failed: message set).
    int prepare_if_changed(const RecompLauncherCModProvider *provider, bool game_running,
                           const char *image_path);
    // Records provider, image and its current change serial as prepared.
    void record_prepared(const RecompLauncherCModProvider *provider, const char *image_path);
    // The UI-side commit after a preparation worker for Play: asks the
    // provider's prepare once more for second_path (1 go on, 0 "Selected
    // media changed. Choose Play to prepare it again.", else its error),
    // then commits. False with message set on failure.
    bool commit_on_ui();

    // The mod step of Play for the image to start: commits at once, or
    // queues the job (the frame loop starts it). True when the model's
    // action is 1 or the job is pending; on failure the model's mod message
    // holds the reason and the view is the Mods view.
    bool begin_launch(LauncherModel *model, const char *image_path);
    // The frame loop's completion step, once per frame: collects a finished
    // job and applies its outcome to the model.
    LauncherModJobOutcome finish_job(LauncherModel *model, bool closing);

private:
    // The host's re-validation (when set); false with message set.
    bool revalidated();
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
