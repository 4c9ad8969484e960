// The mod jobs of the Play path with fake providers: the worker thread,
// its progress and cancel, the preparation holder's decisions and the
// progress window's texts.
#include "launcher/model/launcher_image.h"
#include "launcher/shell/kit/widgets/wizard_ui.h"
#include "launcher/shell/mods/mod_jobs.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"
#include "tests/launcher/shell/shell_window_capture.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

using namespace lm_test;

namespace {

// Waits (without a clock) until `done` holds.
template <typename F>
void spin_until(F &&done) {
    while (!done()) std::this_thread::yield();
}

// A fake provider whose slots record their calls.
struct Fake {
    // In these tests 1 means ready, 0 means work is still to be done, and other values such as 5
    // or 7 are errors whose text comes from `last_error`.
    int prepare_result = 0;
    int commit_result = 1;
    int worker_result = 1;
    unsigned serial = 1;
    const char *error = "Disk full.";
    int prepare_calls = 0;
    int commit_calls = 0;
    std::string committed;
    // Atomic because the job's thread counts here while the test thread may read. The plain ints
    // above are set before the job starts, or used on the test thread.
    std::atomic<int> worker_calls{0};
    // The worker reports once, then waits for `release` or a cancel.
    std::atomic<bool> hold{false};
    std::atomic<bool> reported{false};
    std::atomic<bool> release{false};
    std::atomic<bool> worker_done{false};

    static Fake &of(void *u) { return *static_cast<Fake *>(u); }
    static int prepare(void *u, const char *) {
        ++of(u).prepare_calls;
        return of(u).prepare_result;
    }
    static int commit(void *u, const char *path) {
        ++of(u).commit_calls;
        // Copied into a string, so the test can compare the path after the caller's buffer has
        // changed or gone.
        of(u).committed = path;
        return of(u).commit_result;
    }
    static const char *last_error(void *u) { return of(u).error; }
    static unsigned change_serial(void *u) { return of(u).serial; }
    // Follows the progress contract: a return of 0 from `progress` means cancelled, and the worker
    // then answers 0 (failure) whatever `worker_result` says. With `hold` set it stays in the loop
    // below, so a test can look at a job that is certainly still running.
    static int worker(void *u, const char *, RecompLauncherCModReportFn progress, void *job) {
        Fake &f = of(u);
        ++f.worker_calls;
        int rc = f.worker_result;
        if (progress(job, 0.25f, "Packing files") == 0) rc = 0;
        // Set after the first report has returned, so a test that sees this flag knows that 0.25
        // and the status text are already stored in the job.
        f.reported = true;
        if (f.hold) {
            while (!f.release && progress(job, 0.25f, "Packing files")) std::this_thread::yield();
            // The loop ends on a release or on a cancel. Without a release it must have been the
            // cancel, so the run counts as failed.
            if (!f.release) rc = 0;
        }
        // The last write before returning. The destructor test reads it to tell that the thread
        // was waited for and not left behind.
        f.worker_done = true;
        return rc;
    }
};

// Fills only the slots that every provider in these tests has; the rest stay null, and each test
// adds the ones that change the path taken. The table points at `f`, so `f` must outlive it.
RecompLauncherCModProvider provider_of(Fake &f) {
    RecompLauncherCModProvider p{};
    p.user = &f;
    p.commit = Fake::commit;
    p.last_error = Fake::last_error;
    return p;
}

TEST(ModCommitJob, QueueIsRefusedWhilePendingOrWithoutCommit) {
    Fake f;
    LauncherModCommitJob job;
    // Without a commit function the job has nothing to run, so the request is refused and the job
    // stays free for the next one.
    EXPECT_EQ(job.queue(nullptr, Fake::last_error, &f, "/g/a.bin", nullptr), 0);
    // Leftovers of an earlier run. Queueing has to clear both: an old cancel would stop the new
    // worker at its first report, and an old error would be shown for the new job.
    job.error[0] = 'x';
    job.cancel.store(true);
    ASSERT_EQ(job.queue(Fake::commit, Fake::last_error, &f, "/g/a.bin", nullptr), 1);
    EXPECT_TRUE(job.pending && job.start_requested);
    EXPECT_FALSE(job.cancel.load());
    EXPECT_STREQ(job.error, "");
    // -1 stands for progress that is not known yet; 0 would already be a real fraction.
    EXPECT_EQ(job.progress, -1.0f);
    // The refused request must leave the pending one as it was, so the path is still a.bin and not
    // b.bin.
    EXPECT_EQ(job.queue(Fake::commit, Fake::last_error, &f, "/g/b.bin", nullptr), 0);
    EXPECT_EQ(job.rom_path, "/g/a.bin");
    EXPECT_FALSE(job.collect());  // not started: nothing to collect yet
    job.start();
    EXPECT_FALSE(job.start_requested);  // started once only
    // The start request was used up by the first call, so this one must not launch a second thread
    // over the running one.
    job.start();
    spin_until([&] { return job.done.load(); });
    EXPECT_TRUE(job.collect());
    // Collecting joins the thread and clears `pending`; that is what lets the next request in. The
    // job queued at the end is not started, so the destructor also meets a pending job without a
    // thread.
    EXPECT_FALSE(job.pending || job.worker.joinable());
    EXPECT_EQ(f.committed, "/g/a.bin");
    EXPECT_EQ(job.queue(Fake::commit, Fake::last_error, &f, "/g/b.bin", nullptr), 1);
}

// Success leaves the error empty even if the provider still holds an old text. On failure the
// provider's text is used, and the general sentence steps in when the slot is null, the text is
// null or the text is empty, so a failure is not left without a message.
TEST(ModCommitJob, OutcomeTexts) {
    struct Case {
        int commit_result;
        const char *error;  // the provider's last error
        bool has_last_error;
        bool succeeded;
        const char *want;
    } const cases[] = {
        {1, "ignored", true, true, ""},
        {0, "Disk full.", true, false, "Disk full."},
        {0, "", true, false, "The mod operation failed."},
        {0, nullptr, true, false, "The mod operation failed."},
        {0, "ignored", false, false, "The mod operation failed."},
    };
    for (const Case &c : cases) {
        Fake f;
        f.commit_result = c.commit_result;
        f.error = c.error;
        LauncherModCommitJob job;
        job.queue(Fake::commit, c.has_last_error ? Fake::last_error : nullptr, &f, "/g/a.bin",
                  nullptr);
        job.start();
        spin_until([&] { return job.done.load(); });
        job.collect();
        EXPECT_EQ(job.succeeded, c.succeeded) << c.want;
        EXPECT_STREQ(job.error, c.want);
    }
}

// Fractions from 0 to 1 are kept, ends included, and the others become -1: 1.5 is not cut to 1.0.
// NaN is in the table because it compares false with everything, so a test of the form "below 0 or
// above 1" would let it through.
TEST(ModCommitJob, ReportClampsAndStopsAfterCancel) {
    struct Case {
        float in, stored;
    } const cases[] = {{0.0f, 0.0f},  {1.0f, 1.0f},   {0.5f, 0.5f},
                       {1.5f, -1.0f}, {-0.1f, -1.0f}, {std::nanf(""), -1.0f}};
    LauncherModCommitJob job;
    for (const Case &c : cases) {
        EXPECT_EQ(LauncherModCommitJob::report(&job, c.in, "step"), 1);
        EXPECT_EQ(job.progress, c.stored) << c.in;
    }
    // A null status is allowed and stored as an empty text, which replaces the "step" of the calls
    // before.
    EXPECT_EQ(LauncherModCommitJob::report(&job, 0.3f, nullptr), 1);
    EXPECT_STREQ(job.status, "");
    job.cancel.store(true);
    // After a cancel the report returns 0 and stores nothing, so the 0.3 and the empty status from
    // the last accepted report remain instead of 0.9 and "late".
    EXPECT_EQ(LauncherModCommitJob::report(&job, 0.9f, "late"), 0);
    EXPECT_STREQ(job.status, "");
    EXPECT_EQ(job.progress, 0.3f);
}

TEST(ModCommitJob, WorkerProgressAndCancel) {
    Fake f;
    // Keeps the worker running after its first report. Without it the job could be done before the
    // checks below look at it.
    f.hold = true;
    LauncherModCommitJob job;
    job.queue(Fake::commit, Fake::last_error, &f, "/g/a.bin", Fake::worker);
    EXPECT_TRUE(job.cancellable());
    job.start();
    spin_until([&] { return f.reported.load(); });
    {
        // The held worker goes on reporting while the test reads, so progress and status are read
        // under the job's lock.
        std::lock_guard<std::mutex> g(job.lock);
        EXPECT_EQ(job.progress, 0.25f);
        EXPECT_STREQ(job.status, "Packing files");
    }
    EXPECT_FALSE(job.done.load());
    EXPECT_FALSE(job.collect());  // a running worker is never joined
    // The worker's next report returns 0, which ends its loop with result 0. The job is then done
    // but not successful, and can be collected.
    job.cancel.store(true);
    spin_until([&] { return job.done.load(); });
    EXPECT_TRUE(job.collect());
    EXPECT_FALSE(job.succeeded);
    EXPECT_EQ(f.commit_calls, 0);  // the worker stands for the commit
}

// `release` stays false, so only a cancel can end the worker: a destructor that joined without
// cancelling would hang here, and one that did not join could leave the thread using a destroyed
// job. The unique_ptr lets the test pick the moment of destruction while `f` is still alive.
TEST(ModCommitJob, DestructorCancelsAndJoinsARunningWorker) {
    Fake f;
    f.hold = true;
    auto job = std::make_unique<LauncherModCommitJob>();
    job->queue(Fake::commit, Fake::last_error, &f, "/g/a.bin", Fake::worker);
    job->start();
    spin_until([&] { return f.reported.load(); });
    job.reset();
    EXPECT_TRUE(f.worker_done.load());
}

// The request answers 1 for ready, 2 for queued and 3 for failed. If prepare says ready, the
// commit runs at once when `commit_after` is set, and its failure turns the 1 into a 3 with the
// provider's text. Work to do gives 2 and no commit yet, since the test does not start the job.
TEST(ModPreparation, RequestResults) {
    struct Case {
        const char *name;
        int prepare_result;
        bool commit_after;
        int commit_result;
        bool with_worker;  // prepare_with_progress present
        int want;
        int want_commits;
        const char *want_message;
    } const cases[] = {
        {"ready", 1, false, 1, true, 1, 0, ""},
        {"ready, committed for Play", 1, true, 1, true, 1, 1, ""},
        {"ready, commit fails", 1, true, 0, true, 3, 1, "Disk full."},
        {"work: queued", 0, true, 1, true, 2, 0, ""},
        {"work without worker: queued", 0, false, 1, false, 2, 0, ""},
        {"prepare error", 7, true, 1, true, 3, 0, "Disk full."},
    };
    for (const Case &c : cases) {
        Fake f;
        f.prepare_result = c.prepare_result;
        f.commit_result = c.commit_result;
        RecompLauncherCModProvider p = provider_of(f);
        p.prepare = Fake::prepare;
        if (c.with_worker) p.prepare_with_progress = Fake::worker;
        LauncherModPreparation prep;
        EXPECT_EQ(prep.request(&p, "/g/a.bin", c.commit_after), c.want) << c.name;
        EXPECT_EQ(f.commit_calls, c.want_commits) << c.name;
        EXPECT_STREQ(prep.error, c.want_message) << c.name;
        // Only a queued request may leave a job pending; after ready or failed the holder must be
        // free again.
        EXPECT_EQ(prep.job.pending, c.want == 2) << c.name;
        if (c.want == 2) {
            EXPECT_EQ(prep.uses_prepare_worker, c.with_worker) << c.name;
            // Without the worker slot the job carries no worker function, yet the request is still
            // queued.
            EXPECT_EQ(prep.job.commit_with_progress != nullptr, c.with_worker) << c.name;
        }
    }
}

// The steps share one holder, so each depends on what the earlier ones left, and `want_calls` is a
// running total. A move of the serial from 1 to 2 asks again, as does going from a.bin to b.bin. A
// running game or an empty path asks nothing, though the serial has moved too.
TEST(ModPreparation, PreparesOnlyWhenSomethingChanged) {
    Fake f;
    f.prepare_result = 1;
    RecompLauncherCModProvider p = provider_of(f);
    p.prepare = Fake::prepare;
    p.change_serial = Fake::change_serial;
    p.prepare_on_change = 1;
    LauncherModPreparation prep;
    struct Step {
        const char *what;
        const char *path;
        bool game_running;
        unsigned serial;
        int want;
        int want_calls;
    } const steps[] = {
        {"first look", "/g/a.bin", false, 1, 1, 1},   {"nothing moved", "/g/a.bin", false, 1, 0, 1},
        {"serial moved", "/g/a.bin", false, 2, 1, 2}, {"other image", "/g/b.bin", false, 2, 1, 3},
        {"game running", "/g/c.bin", true, 3, 0, 3},  {"no image", "", false, 4, 0, 3},
    };
    for (const Step &s : steps) {
        f.serial = s.serial;
        EXPECT_EQ(prep.prepare_if_changed(&p, s.game_running, s.path), s.want) << s.what;
        EXPECT_EQ(f.prepare_calls, s.want_calls) << s.what;
    }
    // A provider that prepares nothing on change is never asked.
    p.prepare_on_change = 0;
    // Both the serial and the path differ from the last prepared ones, so the cleared flag is the
    // one thing that holds the call back.
    f.serial = 9;
    EXPECT_EQ(prep.prepare_if_changed(&p, false, "/g/a.bin"), 0);
    EXPECT_EQ(f.prepare_calls, 3);
}

// Play through begin_launch and the frame loop's completion step.
struct Launch {
    TempDir dir;
    Model m;
    Fake f;
    RecompLauncherCModProvider p{};
    // Declared last and so destroyed first: its job may still have a thread that uses `f`, and
    // that thread must end before `f` goes.
    LauncherModPreparation prep;
    // The model is given the address of `p`, and `p` points at `f`, so a Launch must stay where it
    // was built. `shape` adds the slots before the model is set up; being a plain function
    // pointer, it accepts only lambdas without captures.
    explicit Launch(void (*shape)(RecompLauncherCModProvider &)) {
        p = provider_of(f);
        if (shape) shape(p);
        RecompLauncherCConfig c = genesis_config(0);
        c.mod_provider = &p;
        m.init(c);
    }
    // Runs a queued job to its end and collects it.
    LauncherModJobOutcome run_job(bool closing = false) {
        // Takes the place of the frame loop: start the thread, wait until it is done, then let the
        // holder decide on the test's own thread, which plays the UI thread. A cancel meant for
        // the run has to be set before this call and after the queueing, which clears it.
        prep.job.start();
        spin_until([&] { return prep.job.done.load(); });
        return prep.finish_job(m.get(), closing);
    }
};

// With neither a prepare slot nor a worker there is nothing to wait for, so the commit runs inside
// `begin_launch` and no job is left. Success sets the play action and stays on the dashboard;
// failure returns false, sets no action and moves to the Mods view, where the message is.
TEST(ModPreparation, PlayCommitsAtOnceWithoutPreparationSlots) {
    struct Case {
        int commit_result;
        const char *error;
        bool want;
        const char *want_message;
    } const cases[] = {
        {1, "", true, ""},
        {0, "Pack missing.", false, "Pack missing."},
        {0, "", false, "The mod operation failed."},
    };
    for (const Case &c : cases) {
        Launch l(nullptr);
        l.f.commit_result = c.commit_result;
        l.f.error = c.error;
        // An old message, to show that a successful launch clears it and a failed one replaces it.
        copy_str(l.m->mod_message, sizeof l.m->mod_message, "old");
        EXPECT_EQ(l.prep.begin_launch(l.m.get(), "/g/a.bin"), c.want);
        EXPECT_EQ(l.m->action, c.want ? kActionPlay : kActionNone);
        EXPECT_STREQ(l.m->mod_message, c.want_message);
        EXPECT_EQ(l.m->view, c.want ? kViewDashboard : kViewMods);
        EXPECT_FALSE(l.prep.job.pending);
        EXPECT_EQ(l.f.committed, "/g/a.bin");
    }
}

// There is no prepare slot here, so the worker is queued without asking first. True from
// `begin_launch` means the launch is under way, not that the game may start: the action stays none
// until the job is finished, and the commit follows then.
TEST(ModPreparation, PlayWithAPreparationWorkerCommitsOnTheUiThread) {
    Launch l([](RecompLauncherCModProvider &p) { p.prepare_with_progress = Fake::worker; });
    ASSERT_TRUE(l.prep.begin_launch(l.m.get(), "/g/a.bin"));
    EXPECT_TRUE(l.prep.job.pending);
    EXPECT_EQ(l.m->action, kActionNone);
    // A second Play during the wait joins the first one. The count of one worker call below shows
    // that no second job was made.
    EXPECT_TRUE(l.prep.begin_launch(l.m.get(), "/g/a.bin"));  // still waiting
    EXPECT_EQ(l.run_job(), kModJobPlay);
    EXPECT_EQ(l.m->action, kActionPlay);
    EXPECT_EQ(l.f.worker_calls.load(), 1);
    EXPECT_EQ(l.f.commit_calls, 1);
    EXPECT_EQ(l.f.committed, "/g/a.bin");
}

// After a successful worker the holder asks `prepare` again before it commits. An answer of 0
// means there is work once more, so the image is no longer the prepared one; 5 is an error with
// the provider's text. A cancel has its own message, not the provider's "Disk full.", and closing
// leaves the message as it was.
TEST(ModPreparation, JobOutcomesReachTheModel) {
    struct Case {
        const char *name;
        int worker_result;
        int prepare_after;  // what prepare answers when the UI re-asks
        bool cancel;
        bool closing;
        LauncherModJobOutcome want;
        const char *want_message;
    } const cases[] = {
        {"worker fails", 0, 1, false, false, kModJobFailed, "Disk full."},
        {"media changed", 1, 0, false, false, kModJobFailed,
         "Selected media changed. Choose Play to prepare it again."},
        {"prepare errs after", 1, 5, false, false, kModJobFailed, "Disk full."},
        {"cancelled", 1, 1, true, false, kModJobFailed, "Preparation canceled."},
        {"closing", 0, 1, false, true, kModJobClosing, "untouched"},
        {"committed", 1, 1, false, false, kModJobPlay, ""},
    };
    for (const Case &c : cases) {
        Launch l([](RecompLauncherCModProvider &p) {
            p.prepare = Fake::prepare;
            p.prepare_with_progress = Fake::worker;
        });
        l.f.worker_result = c.worker_result;
        ASSERT_TRUE(l.prep.begin_launch(l.m.get(), "/g/a.bin")) << c.name;
        ASSERT_TRUE(l.prep.job.pending) << c.name;
        // Changed only after the launch was queued. `begin_launch` had to see 0, as a 1 at that
        // point would have committed at once without a job.
        l.f.prepare_result = c.prepare_after;
        copy_str(l.m->mod_message, sizeof l.m->mod_message, "untouched");
        // Any value but 0 will do: a failed job must reset the request, so that the launch does
        // not go on by itself.
        l.m->play_request = 3;
        if (c.cancel) l.prep.job.cancel.store(true);
        EXPECT_EQ(l.run_job(c.closing), c.want) << c.name;
        EXPECT_STREQ(l.m->mod_message, c.want_message) << c.name;
        EXPECT_EQ(l.m->action, c.want == kModJobPlay ? kActionPlay : kActionNone) << c.name;
        if (c.want == kModJobFailed) {
            EXPECT_EQ(l.m->play_request, 0) << c.name;
            EXPECT_EQ(l.m->view, kViewMods) << c.name;
        }
        EXPECT_FALSE(l.prep.job.pending) << c.name;
    }
}

// `prepare_on_change` is 0 here, yet the provider is asked, because it has a preparation worker.
// The job was not begun by Play, so its good end is reported as prepared: the old message goes,
// but nothing is committed and no action is set.
TEST(ModPreparation, BackgroundPreparationClearsTheNotice) {
    Launch l([](RecompLauncherCModProvider &p) {
        p.prepare = Fake::prepare;
        p.change_serial = Fake::change_serial;
        p.prepare_with_progress = Fake::worker;
    });
    ASSERT_EQ(l.prep.prepare_if_changed(&l.p, false, "/g/a.bin"), 2);
    EXPECT_TRUE(l.prep.job.start_requested);
    copy_str(l.m->mod_message, sizeof l.m->mod_message, "old");
    EXPECT_EQ(l.run_job(), kModJobPrepared);
    EXPECT_STREQ(l.m->mod_message, "");
    EXPECT_EQ(l.m->action, kActionNone);
    EXPECT_EQ(l.f.commit_calls, 0);
}

// The direct commit, without the holder. It uses the same fallback sentence for an empty provider
// text, and passes on the path that the model itself names as the effective one.
TEST(ModCommitLaunch, CommitsTheImageToStart) {
    Launch l(nullptr);
    l.f.commit_result = 0;
    l.f.error = "";
    EXPECT_FALSE(mod_commit_launch(l.m.get()));
    EXPECT_STREQ(l.m->mod_message, "The mod operation failed.");
    l.f.commit_result = 1;
    EXPECT_TRUE(mod_commit_launch(l.m.get()));
    EXPECT_EQ(l.f.committed, launcher_model_effective_rom_path(l.m.get()));
}

// No provider is configured, so both the refusal and its text can come only from the BIOS probe.
TEST(ModCommitLaunch, ABiosThatIsNotReadyStopsIt) {
    RecompLauncherCConfig c{};
    c.console_name = "PLAYSTATION";
    c.uses_bios = 1;
    c.bios_probe = [](const char *path, LauncherBiosCheck *r) {
        copy_str(r->text, sizeof r->text, "Pick your BIOS.");
        r->usable = 0;
        return path != nullptr ? 1 : 0;
    };
    Model m;
    m.init(c);
    EXPECT_FALSE(mod_commit_launch(m.get()));
    EXPECT_STREQ(m->mod_message, "Pick your BIOS.");
}

class ModJobWindow : public ThemedImGui<WindowCaptureImGui> {
protected:
    // Draws two frames and returns the text of the second, because ImGui may need a first frame to
    // measure a window's contents. In the title, ImGui takes the part after ## for the window's
    // identity and does not show it.
    std::string draw(LauncherModCommitJob &job, bool closing) {
        std::string text;
        for (int i = 0; i < 2; ++i)
            text = capture([&] {
                draw_provider_job_progress(theme_, "Preparing game##launch_commit",
                                           "Preparing your game...", &job, closing);
            });
        return text;
    }
};

// The job is queued but not started, so the test may set its state directly without a thread
// changing it. A job without a worker cannot be cancelled and shows just the request to wait.
TEST_F(ModJobWindow, TextsFollowTheJob) {
    struct Case {
        bool worker, closing, cancelled;
        const char *shown;
        const char *hidden;
        int cancels;  // lines with "Cancel": the button or the cancelling note
    } const cases[] = {
        {false, false, false, "Please wait for this operation to finish.", "Closing", 0},
        {true, false, false, "Cancel", "Canceling", 1},
        {true, true, false, "Closing when preparation finishes.", "Please wait", 1},
        {true, false, true, "Canceling preparation...", "Closing", 1},
    };
    for (const Case &c : cases) {
        Fake f;
        LauncherModCommitJob job;
        job.queue(Fake::commit, Fake::last_error, &f, "/g/a.bin",
                  c.worker ? Fake::worker : nullptr);
        LauncherModCommitJob::report(&job, 0.5f, "Packing files");
        if (c.cancelled) job.cancel.store(true);
        const std::string text = draw(job, c.closing);
        EXPECT_NE(text.find("Preparing your game..."), std::string::npos) << text;
        EXPECT_NE(text.find("Packing files"), std::string::npos) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_EQ(text.find(c.hidden), std::string::npos) << text;
        int cancels = 0;
        // "Canceling" contains "Cancel" too, so the button and the note are both counted. One hit
        // for the cancelled job therefore shows that the note has replaced the button, and one hit
        // while closing shows that the button is still offered.
        for (size_t at = text.find("Cancel"); at != std::string::npos;
             at = text.find("Cancel", at + 1))
            ++cancels;
        EXPECT_EQ(cancels, c.cancels) << text;
    }
}

TEST_F(ModJobWindow, CancelButtonAsksTheWorkerToStop) {
    std::vector<SetupButtonRecord> trace;
    g_setup_button_trace = &trace;
    Fake f;
    LauncherModCommitJob job;
    job.queue(Fake::commit, Fake::last_error, &f, "/g/a.bin", Fake::worker);
    auto one = [&] {
        // Emptied for each frame, so the trace holds the buttons of the latest frame and its size
        // tells how many there are.
        trace.clear();
        capture([&] {
            draw_provider_job_progress(theme_, "Preparing game##launch_commit", "x", &job, false);
        });
    };
    one();
    one();
    ASSERT_EQ(trace.size(), 1u);
    // The centre is worked out before the click begins, so `one` may clear the trace while the
    // click draws its frames.
    drawn::click_at(one, trace[0].rect.GetCenter());
    g_setup_button_trace = nullptr;
    EXPECT_TRUE(job.cancel.load());
}

}  // namespace
