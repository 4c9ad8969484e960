/*
 * Carries the provider's mod work from Play to a committed selection. begin_launch either commits
 * at once on the calling thread or queues a job; start gives that job a thread, run calls the
 * provider on it, and finish_job, which is polled, collects the result and either sets the Play
 * action or leaves a message on the Mods view. Worker and UI share progress and status under the
 * lock, while done publishes the outcome. prepare_if_changed feeds the same single job ahead of
 * Play, and commit_after tells finish_job whether to go on to the launch.
 */
#include "launcher/shell/mods/mod_jobs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/background.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/wizard_ui.h"

LauncherModPreparation *s_launch_commit = nullptr;
LauncherModCommitJob *s_save_import = nullptr;

namespace {

const char *text_or_default(const char *text) {
    return (text && *text) ? text : kModOperationFailed;
}

// The provider's last error, or the fallback when it gives none.
const char *error_of(LauncherModLastErrorFn last_error, void *user) {
    return text_or_default(last_error ? last_error(user) : nullptr);
}

// Text that does not fit is cut and still ends in a zero. Passing it through "%s" keeps a percent
// sign in a provider's message from being read as a format.
void set_text(char *dst, size_t size, const char *text) { std::snprintf(dst, size, "%s", text); }

const char *exception_text(const std::exception &e) { return text_or_default(e.what()); }

// Commits on the calling thread; false with `error` set on failure.
bool commit_now(LauncherModCommitFn commit, LauncherModLastErrorFn last_error, void *user,
                const char *path, char *error, size_t error_size) {
    // Provider callbacks may throw, and nothing may escape into the frame code. last_error is
    // called inside the same try, so an exception from it is reported too. On success the error
    // buffer is left as it was.
    try {
        if (commit(user, path ? path : "")) return true;
        set_text(error, error_size, error_of(last_error, user));
    } catch (const std::exception &e) {
        set_text(error, error_size, exception_text(e));
    } catch (...) {
        set_text(error, error_size, "The mod commit callback raised an exception.");
    }
    return false;
}

// A bar across the width whose filled third slides from left to right and
// starts over, for work of unknown length.
void indeterminate_bar(float height) {
    ImGuiWindow *window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + ImGui::GetContentRegionAvail().x, pos.y + height));
    // The layout space is taken before the visibility test, so a clipped bar still moves the
    // cursor by its height.
    ImGui::ItemSize(bb, 0.0f);
    if (!ImGui::ItemAdd(bb, 0)) return;
    const ImGuiStyle &style = ImGui::GetStyle();
    ImDrawList *dl = window->DrawList;
    dl->AddRectFilled(bb.Min, bb.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
    const float w = bb.GetWidth();
    // The phase runs from 0 to 1 in 1 / 0.75, about 1.33 seconds, and then starts over.
    const float phase = std::fmod(static_cast<float>(ImGui::GetTime()) * 0.75f, 1.0f);
    // The third starts just outside the left edge and leaves at the right. At phase 0 it spans
    // -0.33w to 0, so nothing shows; at 0.5 it spans 0.335w to 0.665w; near 1 it starts at w. Both
    // ends are clamped to the bar, and the test below skips an empty span.
    const float x0 = bb.Min.x + (phase * 1.33f - 0.33f) * w;
    const float lo = x0 < bb.Min.x ? bb.Min.x : x0;
    const float hi = x0 + w * 0.33f > bb.Max.x ? bb.Max.x : x0 + w * 0.33f;
    if (hi > lo)
        dl->AddRectFilled(ImVec2(lo, bb.Min.y), ImVec2(hi, bb.Max.y),
                          ImGui::GetColorU32(ImGuiCol_PlotHistogram), style.FrameRounding);
}

void set_mod_message(LauncherModel *m, const char *text) {
    copy_str(m->mod_message, sizeof m->mod_message, text);
}

}  // namespace

// ---- LauncherModCommitJob ----------------------------------------------------

LauncherModCommitJob::~LauncherModCommitJob() {
    // The thread uses this object's members, so it must end before they are destroyed. Only a
    // worker with progress can learn of the cancel, through report's return value; a plain commit
    // is simply waited for, however long it takes.
    if (worker.joinable()) {
        if (commit_with_progress) cancel.store(true);
        worker.join();
    }
}

// Records a job without starting it; start must follow. A commit function is required even when
// with_progress is given, although run then calls only with_progress. The user pointer and the
// callbacks are borrowed and must outlive the job.
int LauncherModCommitJob::queue(LauncherModCommitFn commit_fn, LauncherModLastErrorFn last_error_fn,
                                void *user, const char *path, LauncherModWorkerFn with_progress) {
    if (pending || !commit_fn) return 0;
    try {
        // The path is copied because the thread reads it after this call has returned. If the copy
        // fails, the job stays idle and the reason is in error.
        rom_path = path ? path : "";
    } catch (const std::exception &e) {
        set_text(error, sizeof error, exception_text(e));
        return 0;
    }
    commit = commit_fn;
    last_error = last_error_fn;
    user_data = user;
    commit_with_progress = with_progress;
    cancel.store(false);
    {
        // The progress window reads these two under the lock, so the reset takes it as well.
        std::lock_guard<std::mutex> g(lock);
        progress = -1.0f;
        status[0] = 0;
    }
    error[0] = 0;
    succeeded = false;
    done.store(false);
    // pending blocks a second queue until collect clears it; start_requested makes start act just
    // once per queued job.
    pending = true;
    start_requested = true;
    return 1;
}

void LauncherModCommitJob::start() {
    if (!start_requested) return;
    start_requested = false;
    // A thread of an earlier job that was never collected is done (collect
    // is the only way back to idle); join it before reusing it.
    if (worker.joinable()) worker.join();
    // If the system gives no thread, the job is marked done and failed, so collect and finish_job
    // handle it like a worker that failed, instead of waiting for one that does not exist.
    try {
        worker = std::thread(&LauncherModCommitJob::run, this);
    } catch (const std::system_error &e) {
        set_text(error, sizeof error, exception_text(e));
        succeeded = false;
        done.store(true);
    }
}

// False while the worker still runs, so it can be polled each frame without blocking on the work.
// Once done is set, the join waits only for the thread's last steps.
bool LauncherModCommitJob::collect() {
    if (!done.load()) return false;
    if (worker.joinable()) worker.join();
    pending = false;
    start_requested = false;
    return true;
}

// Called by the provider on the worker thread, with the job handed back as an opaque pointer. A
// result of 0 asks the provider to stop, 1 to go on; the provider has to check it, as nothing
// interrupts the thread.
int LauncherModCommitJob::report(void *job, float fraction, const char *text) {
    if (!job) return 0;
    auto *j = static_cast<LauncherModCommitJob *>(job);
    if (j->cancel.load()) return 0;
    std::lock_guard<std::mutex> g(j->lock);
    // A fraction outside 0 to 1 means unknown: 0.4 is kept, while 1.5 becomes -1 and brings up the
    // sliding bar.
    j->progress = (fraction >= 0.0f && fraction <= 1.0f) ? fraction : -1.0f;  // NaN: -1
    set_text(j->status, sizeof j->status, text ? text : "");
    // Cancel is read again because it may have been set while the text was being copied.
    return j->cancel.load() ? 0 : 1;
}

// Body of the worker thread. An exception leaving it would end the program, so each one becomes an
// error text. When with_progress was given it runs in place of commit, and for a preparation job
// that means nothing has been committed yet.
void LauncherModCommitJob::run() {
    bool ok = false;
    try {
        const char *path = rom_path.c_str();
        const int rc =
            commit_with_progress
                ? commit_with_progress(user_data, path, &LauncherModCommitJob::report, this)
                : commit(user_data, path);
        ok = rc != 0;
        if (!ok) set_text(error, sizeof error, error_of(last_error, user_data));
    } catch (const std::exception &e) {
        set_text(error, sizeof error, exception_text(e));
    } catch (...) {
        set_text(error, sizeof error, "The mod operation raised an exception.");
    }
    succeeded = ok;
    // done must be stored last: collect takes it as the sign that error and succeeded are final,
    // and these are written without the lock.
    done.store(true);
}

// ---- LauncherModPreparation ---------------------------------------------------

int LauncherModPreparation::request(const RecompLauncherCModProvider *p, const char *rom_path,
                                    bool commit_now_for_play) {
    error[0] = 0;
    if (!p) {
        set_text(error, sizeof error, kModOperationFailed);
        return 3;
    }
    const char *path = rom_path ? rom_path : "";
    int r = 0;
    if (p->prepare) {
        try {
            r = p->prepare(p->user, path);
        } catch (const std::exception &e) {
            set_text(error, sizeof error, exception_text(e));
            // failed is set only when prepare throws, not when it returns an error code;
            // prepare_if_changed uses it to stop repeating the call.
            failed = true;
            return 3;
        } catch (...) {
            set_text(error, sizeof error, "The mod preparation callback raised an exception.");
            failed = true;
            return 3;
        }
    }
    if (r == 1) {
        // Ready: Play still needs the selection committed before it starts.
        if (!commit_now_for_play || !p->commit) return 1;
        return commit_now(p->commit, p->last_error, p->user, path, error, sizeof error) ? 1 : 3;
    }
    if (r != 0) {
        set_text(error, sizeof error, error_of(p->last_error, p->user));
        return 3;
    }
    // This refusal leaves error empty, and begin_launch then falls back to another text. Returning
    // before the fields below are written also keeps a pending job's saved state intact.
    if (!p->commit || job.pending) return 3;
    LauncherModWorkerFn worker = nullptr;
    uses_prepare_worker = p->prepare_with_progress != nullptr;
    try {
        if (uses_prepare_worker) {
            // finish_job needs these after the worker ends, to ask prepare again and commit for
            // the same provider and path. Without a preparation worker the job does the commit
            // itself, so they are not read and stay unset.
            saved_path = path;
            saved_commit = p->commit;
            saved_prepare = p->prepare;
            saved_last_error = p->last_error;
            saved_user_data = p->user;
            worker = p->prepare_with_progress;
        } else {
            worker = p->commit_with_progress;
        }
    } catch (const std::exception &e) {
        set_text(error, sizeof error, exception_text(e));
        return 3;
    }
    commit_after = commit_now_for_play;
    return job.queue(p->commit, p->last_error, p->user, path, worker) ? 2 : 3;
}

// Remembers what was last asked for, not what succeeded. It clears failed, so it must run before
// request, which may set it.
void LauncherModPreparation::record(const RecompLauncherCModProvider *p, const char *rom_path) {
    prepared_provider = p;
    prepared_path = rom_path ? rom_path : "";
    prepared_serial = (p && p->change_serial) ? static_cast<long>(p->change_serial(p->user)) : 0;
    prepared = true;
    failed = false;
}

// Prepares ahead of Play when the provider, the image or the change serial differs from the last
// record. 0 means nothing was done; otherwise the result is request's.
int LauncherModPreparation::prepare_if_changed(const RecompLauncherCModProvider *p,
                                               bool game_running, const char *rom_path) {
    if (job.pending || game_running || !p) return 0;
    if (!p->prepare_with_progress && !p->prepare_on_change) return 0;
    if (!p->commit || !p->prepare || !p->change_serial) return 0;
    if (!rom_path || !*rom_path) return 0;
    const bool same = prepared && prepared_provider == p && prepared_path == rom_path;
    // A preparation that raised is not retried for the same provider and
    // image, whatever the change serial says.
    if (same && failed) return 0;
    const long serial = static_cast<long>(p->change_serial(p->user));
    // With serial 4 recorded for this provider and image, another call at 4 stops here, while 5
    // goes on to a new request.
    if (same && serial == prepared_serial) return 0;
    // Recorded before the outcome is known, so a refused or failed request is not repeated on each
    // call while the serial stays the same.
    record(p, rom_path);
    return request(p, rom_path, false);
}

int LauncherModPreparation::commit_on_ui(LauncherModCommitFn commit,
                                         LauncherModLastErrorFn last_error, void *user_data,
                                         const char *rom_path) {
    if (!commit) {
        set_text(error, sizeof error, kModOperationFailed);
        return 0;
    }
    return commit_now(commit, last_error, user_data, rom_path, error, sizeof error) ? 1 : 0;
}

// Starts the Play path and picks where the commit runs. True means the Play action is set or a job
// is pending; false means the model is null or the launch failed, with the reason in the mod
// message.
bool LauncherModPreparation::begin_launch(LauncherModel *m, const char *rom_path) {
    if (!m) return false;
    // A pending job is left as it is, including its own commit_after.
    if (job.pending) return true;
    error[0] = 0;
    // Choosing Play clears the block left by a preparation that threw, so it is tried once more.
    failed = false;
    const char *path = rom_path ? rom_path : "";
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (!p || !p->commit) {
        m->mod_message[0] = 0;
        m->action = kActionPlay;
        return true;
    }
    const bool on_change = p->prepare_on_change != 0;
    int r = 3;
    // In a running game, or when the provider has no preparation to offer, the commit runs here
    // and the caller waits for it.
    if (m->in_game || (!p->prepare_with_progress && !on_change)) {
        r = commit_now(p->commit, p->last_error, p->user, path, error, sizeof error) ? 1 : 3;
    } else if (p->prepare_with_progress && !p->prepare) {
        // Nothing to ask first: the worker prepares, the UI commits after.
        commit_after = true;
        uses_prepare_worker = true;
        saved_commit = p->commit;
        saved_prepare = nullptr;
        saved_last_error = p->last_error;
        saved_user_data = p->user;
        saved_path = path;
        r = job.queue(p->commit, p->last_error, p->user, path, p->prepare_with_progress) ? 2 : 3;
    } else if (p->prepare_with_progress || (p->prepare && p->change_serial)) {
        // Recording here keeps prepare_if_changed from repeating the same preparation afterwards.
        // Without change_serial there is nothing to compare, so no record is made.
        if (p->change_serial) record(p, path);
        r = request(p, path, true);
    } else {
        // The provider wants preparation on change but lacks prepare or change_serial. The commit
        // itself goes to the worker, and finish_job has nothing left to commit.
        commit_after = true;
        uses_prepare_worker = false;
        r = job.queue(p->commit, p->last_error, p->user, path, p->commit_with_progress) ? 2 : 3;
    }
    if (r == 1) {
        m->mod_message[0] = 0;
        m->action = kActionPlay;
    } else if (r == 3) {
        // The preparation's own text comes first, then the job's, where queue leaves its reason,
        // and last the general message.
        set_mod_message(m, error[0] ? error : job.error[0] ? job.error : kModOperationFailed);
        launcher_model_set_view(m, kViewMods);
    }
    return m->action == kActionPlay || job.pending;
}

// Collects a finished job and decides what follows. Returns idle while there is no job or it still
// runs, so it can be polled.
LauncherModJobOutcome LauncherModPreparation::finish_job(LauncherModel *m, bool closing) {
    if (!job.pending || !job.collect()) return kModJobIdle;
    // While closing, the result is dropped before the model is touched, so even a successful job
    // does not start the game.
    if (closing) return kModJobClosing;
    if (m) {
        bool ok = false;
        // Tested before success: a job that completed although cancel was requested still does not
        // launch.
        if (job.cancel.load()) {
            set_text(error, sizeof error, "Preparation canceled.");
        } else if (job.succeeded) {
            // A job queued by prepare_if_changed ends here; its selection is prepared, and a later
            // Play does the commit.
            if (!commit_after) {
                m->mod_message[0] = 0;
                return kModJobPrepared;
            }
            // Here the worker has already run the commit, so a second one is not needed.
            if (!uses_prepare_worker) {
                ok = true;
            } else {
                int r = 1;
                bool raised = false;
                // The selection may have changed while the worker ran, so prepare is asked again
                // before the commit. Only 1 goes on; 0 means the media is no longer the same, and
                // other values are provider errors. Without a prepare callback r stays 1 and the
                // commit follows directly.
                if (saved_prepare) {
                    try {
                        r = saved_prepare(saved_user_data, saved_path.c_str());
                    } catch (const std::exception &e) {
                        set_text(error, sizeof error, exception_text(e));
                        raised = true;
                    } catch (...) {
                        set_text(error, sizeof error,
                                 "The mod preparation callback raised an exception.");
                        raised = true;
                    }
                    // When prepare throws, r still holds its starting value of 1, which would let
                    // the commit run.
                    if (raised) r = 0;
                    else if (r == 0)
                        set_text(error, sizeof error,
                                 "Selected media changed. Choose Play to prepare it again.");
                    else if (r != 1)
                        set_text(error, sizeof error, error_of(saved_last_error, saved_user_data));
                }
                // The commit happens on the calling thread with the saved callbacks and path, not
                // with whatever the model holds by now.
                ok = r == 1 && commit_on_ui(saved_commit, saved_last_error, saved_user_data,
                                            saved_path.c_str());
            }
        }
        if (ok) {
            m->mod_message[0] = 0;
            m->action = kActionPlay;
            return kModJobPlay;
        }
        set_mod_message(m, error[0] ? error : job.error[0] ? job.error : kModOperationFailed);
        // The pending play request is dropped along with the message, and the view moves to Mods.
        m->play_request = 0;
        launcher_model_set_view(m, kViewMods);
    }
    return kModJobFailed;
}

// ---- Free functions -------------------------------------------------------------

bool mod_commit_launch(LauncherModel *m) {
    if (!m) return true;
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (p && p->commit) {
        char error[1024];
        if (!commit_now(p->commit, p->last_error, p->user, launcher_model_effective_rom_path(m),
                        error, sizeof error)) {
            set_mod_message(m, error);
            return false;
        }
    }
    // The status is refreshed first, so the decision rests on the current BIOS selection. Models
    // that use no BIOS, or have neither a check nor a probe, skip this.
    if (m->uses_bios && (m->bios_check || m->bios_probe)) {
        launcher_model_refresh_bios_status(m);
        if (!m->bios_ready) {
            set_mod_message(m, m->bios_status[0] ? m->bios_status : "Select a valid BIOS first.");
            return false;
        }
    }
    return true;
}

void draw_provider_job_progress(const LauncherTheme &theme, const char *window_id, const char *text,
                                LauncherModCommitJob *job, bool closing) {
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    draw_crt_background(vp->Pos, vp->Size);
    // The pivot of 0.5 puts the window's middle, not its corner, on the viewport's centre. In a
    // viewport 1280 wide that starts at 0, the 420 wide window begins at 430. Height 0 lets it
    // grow with the status text.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f), ImGuiCond_Always);
    const VktColor &bg = theme.background;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(bg.r, bg.g, bg.b, bg.a));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin(window_id ? window_id : "##mod_job", nullptr, flags)) {
        ImGui::TextUnformatted(text ? text : "");
        float fraction = -1.0f;
        char status[sizeof job->status] = "";
        if (job) {
            // The worker may be writing both values, so they are copied under the lock and drawn
            // after it is released; report is not held up by the drawing. Without a job the bar
            // slides and no status shows.
            std::lock_guard<std::mutex> g(job->lock);
            fraction = job->progress;
            std::memcpy(status, job->status, sizeof status);
        }
        status[sizeof status - 1] = 0;
        if (fraction < 0.0f) {
            indeterminate_bar(12.0f);
        } else {
            // A width of -FLT_MIN fills the line up to the right edge, and the empty overlay hides
            // ImGui's percentage text.
            ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 12.0f), "");
        }
        if (status[0]) ImGui::TextWrapped("%s", status);
        ImGui::TextWrapped("%s", closing ? "Closing when preparation finishes."
                                         : "Please wait for this operation to finish.");
        if (job) {
            if (job->cancel.load()) {
                ImGui::TextUnformatted("Canceling preparation...");
            } else if (job->cancellable() && setup_ui::button("Cancel", ImVec2(0, 0), true)) {
                // This only raises the flag; the window stays, now with the canceling text, until
                // the worker returns and the job is collected.
                job->cancel.store(true);
            }
        }
    }
    // ImGui requires End even when Begin returned false, and the pushed colour must be popped on
    // both paths.
    ImGui::End();
    ImGui::PopStyleColor();
}
