// The mod jobs of the Play path: one background commit (or preparation) of
// the mod selection with its progress, and the holder that decides whether
// Play must prepare the mods first. The frame loop owns both objects for a
// launcher run and publishes them in s_launch_commit and s_save_import; the
// footer queues, the frame loop starts, watches and collects.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

#include "launcher/shell/theme.h"

struct LauncherModel;
struct RecompLauncherCModProvider;

using LauncherModCommitFn = int (*)(void *user, const char *image_path);
using LauncherModLastErrorFn = const char *(*)(void *user);
using LauncherModProgressFn = int (*)(void *job, const char *status, float fraction);
using LauncherModWorkerFn = int (*)(void *user, const char *image_path,
                                    LauncherModProgressFn progress, void *job);

struct LauncherModCommitJob {
    std::thread thread;
    std::mutex lock;  // guards status and progress, which the worker writes
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel_requested{false};
    std::atomic<bool> running{false};
    bool start_pending = false;  // queued, thread not started yet
    bool pending = false;        // queued or running, not collected yet
    std::atomic<bool> succeeded{false};
    float progress = -1.0f;  // -1 unknown, else 0..1
    char status[256] = "";
    char error[1024] = "";

    LauncherModCommitFn commit = nullptr;
    LauncherModLastErrorFn last_error = nullptr;
    LauncherModWorkerFn worker = nullptr;  // null: commit is called without progress
    void *user = nullptr;
    char image_path[1024] = "";

    LauncherModCommitJob() = default;
    LauncherModCommitJob(const LauncherModCommitJob &) = delete;
    LauncherModCommitJob &operator=(const LauncherModCommitJob &) = delete;
    ~LauncherModCommitJob();

    // 1 queued; 0 refused (a job is pending, or there is nothing to run).
    int queue(LauncherModCommitFn commit, LauncherModLastErrorFn last_error, void *user,
              const char *image_path, LauncherModWorkerFn worker);
    // Starts the queued job's thread; false when it could not start (the
    // job then counts as finished and failed with a message).
    bool start();
    // Joins a finished job's thread and clears running and pending.
    void collect();
    void cancel() { cancel_requested.store(true); }
};

struct LauncherModPreparation {
    LauncherModCommitJob job;
    const RecompLauncherCModProvider *last_provider = nullptr;
    char last_path[1024] = "";
    unsigned last_serial = 0;
    bool prepared = false;
    bool commit_after = false;
    bool failed = false;
    LauncherModCommitFn saved_commit = nullptr;
    int (*saved_prepare)(void *user, const char *image_path) = nullptr;
    LauncherModLastErrorFn saved_last_error = nullptr;
    void *saved_user = nullptr;
    bool for_play = false;
    bool ui_commit_needed = false;
    int (*revalidate)(void *user) = nullptr;  // 1 go on, 0 media changed, else error
    const char *(*revalidate_error)(void *user) = nullptr;
    void *revalidate_user = nullptr;
    char second_path[1024] = "";
    char message[1024] = "";

    // 1 ready (committed at once when asked), 2 job queued, 3 error (text
    // in message).
    int request(const RecompLauncherCModProvider *provider, const char *image_path,
                bool commit_after);
    // 1 nothing to do, 2 a job was queued, 3 failed (message set).
    int prepare_if_changed(const RecompLauncherCModProvider *provider, bool game_running,
                           const char *image_path);
    // Commits on the UI thread after a preparation for Play; false with
    // message set on failure.
    bool commit_on_ui();
};

extern LauncherModPreparation *s_launch_commit;
extern LauncherModCommitJob *s_save_import;

// Runs the provider's commit for the image to start; on failure the model's
// mod message holds the reason and the result is false.
bool mod_commit_launch(LauncherModel *model);

// The progress modal of a running mod job ("Title##id"), with Cancel.
void draw_provider_job_progress(const LauncherTheme &theme, const char *window_id, const char *text,
                                LauncherModCommitJob *job, bool closing);
