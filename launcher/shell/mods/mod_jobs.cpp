#include "launcher/shell/mods/mod_jobs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/background.h"
#include "launcher/shell/kit/imgui_compat.h"
#include "launcher/shell/kit/widgets.h"
#include "launcher/shell/kit/wizard_ui.h"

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

void set_text(char *dst, size_t size, const char *text) { std::snprintf(dst, size, "%s", text); }

const char *exception_text(const std::exception &e) { return text_or_default(e.what()); }

bool has_prepare_worker(const RecompLauncherCModProvider *p) {
    return p->prepare_with_progress != nullptr;
}

// Commits on the calling thread; false with `error` set on failure.
bool commit_now(LauncherModCommitFn commit, LauncherModLastErrorFn last_error, void *user,
                const char *path, char *error, size_t error_size) {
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
    ImGui::ItemSize(bb, 0.0f);
    if (!ImGui::ItemAdd(bb, 0)) return;
    const ImGuiStyle &style = ImGui::GetStyle();
    ImDrawList *dl = window->DrawList;
    dl->AddRectFilled(bb.Min, bb.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
    const float w = bb.GetWidth();
    const float phase = std::fmod(static_cast<float>(ImGui::GetTime()) * 0.75f, 1.0f);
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
    if (thread.joinable()) {
        cancel_requested.store(true);
        thread.join();
    }
}

int LauncherModCommitJob::queue(LauncherModCommitFn commit_fn, LauncherModLastErrorFn last_error_fn,
                                void *user_data, const char *path, LauncherModWorkerFn worker_fn) {
    if (pending || !commit_fn) return 0;
    commit = commit_fn;
    last_error = last_error_fn;
    user = user_data;
    worker = worker_fn;
    set_text(image_path, sizeof image_path, path ? path : "");
    cancel_requested.store(false);
    {
        std::lock_guard<std::mutex> g(lock);
        progress = -1.0f;
        status[0] = 0;
    }
    error[0] = 0;
    succeeded.store(false);
    finished.store(false);
    pending = true;
    start_pending = true;
    return 1;
}

bool LauncherModCommitJob::start() {
    if (!start_pending) return false;
    start_pending = false;
    // A thread of an earlier job that was never collected is finished
    // (collect is the only way back to idle); join it before reusing it.
    if (thread.joinable()) thread.join();
    running.store(true);
    try {
        thread = std::thread(&LauncherModCommitJob::run, this);
    } catch (const std::system_error &e) {
        set_text(error, sizeof error, exception_text(e));
        succeeded.store(false);
        running.store(false);
        finished.store(true);
        return false;
    }
    return true;
}

bool LauncherModCommitJob::collect() {
    if (!finished.load()) return false;
    if (thread.joinable()) thread.join();
    running.store(false);
    pending = false;
    start_pending = false;
    return true;
}

int LauncherModCommitJob::report(void *job, const char *text, float fraction) {
    if (!job) return 0;
    auto *j = static_cast<LauncherModCommitJob *>(job);
    if (j->cancel_requested.load()) return 0;
    std::lock_guard<std::mutex> g(j->lock);
    j->progress = (fraction >= 0.0f && fraction <= 1.0f) ? fraction : -1.0f;  // NaN: -1
    set_text(j->status, sizeof j->status, text ? text : "");
    return j->cancel_requested.load() ? 0 : 1;
}

void LauncherModCommitJob::run() {
    bool ok = false;
    try {
        const int rc = worker ? worker(user, image_path, &LauncherModCommitJob::report, this)
                              : commit(user, image_path);
        ok = rc != 0;
        if (!ok) set_text(error, sizeof error, error_of(last_error, user));
    } catch (const std::exception &e) {
        set_text(error, sizeof error, exception_text(e));
    } catch (...) {
        set_text(error, sizeof error, "The mod operation raised an exception.");
    }
    succeeded.store(ok);
    finished.store(true);
}

// ---- LauncherModPreparation ---------------------------------------------------

int LauncherModPreparation::request(const RecompLauncherCModProvider *p, const char *image_path,
                                    bool commit_after_ready) {
    message[0] = 0;
    if (!p) {
        set_text(message, sizeof message, kModOperationFailed);
        return 3;
    }
    const char *path = image_path ? image_path : "";
    int r = 0;
    if (p->prepare) {
        try {
            r = p->prepare(p->user, path);
        } catch (const std::exception &e) {
            set_text(message, sizeof message, exception_text(e));
            failed = true;
            return 3;
        } catch (...) {
            set_text(message, sizeof message, "The mod preparation callback raised an exception.");
            failed = true;
            return 3;
        }
    }
    if (r == 1) {
        // Ready: Play still needs the selection committed before it starts.
        if (!commit_after_ready || !p->commit) return 1;
        return commit_now(p->commit, p->last_error, p->user, path, message, sizeof message) ? 1 : 3;
    }
    if (r != 0) {
        set_text(message, sizeof message, error_of(p->last_error, p->user));
        return 3;
    }
    if (!p->commit || job.pending) {
        set_text(message, sizeof message, kModOperationFailed);
        return 3;
    }
    LauncherModWorkerFn worker = nullptr;
    ui_commit_needed = has_prepare_worker(p);
    if (ui_commit_needed) {
        saved_commit = p->commit;
        saved_prepare = p->prepare;
        saved_last_error = p->last_error;
        saved_user = p->user;
        set_text(second_path, sizeof second_path, path);
        worker = p->prepare_with_progress;
    } else {
        worker = p->commit_with_progress;
    }
    commit_after = commit_after_ready;
    for_play = commit_after_ready;
    job.queue(p->commit, p->last_error, p->user, path, worker);
    return 2;
}

void LauncherModPreparation::record_prepared(const RecompLauncherCModProvider *p,
                                             const char *image_path) {
    last_provider = p;
    set_text(last_path, sizeof last_path, image_path ? image_path : "");
    last_serial = (p && p->change_serial) ? p->change_serial(p->user) : 0;
    prepared = true;
    failed = false;
}

int LauncherModPreparation::prepare_if_changed(const RecompLauncherCModProvider *p,
                                               bool game_running, const char *image_path) {
    if (job.pending || game_running || !p) return 0;
    if (!p->prepare_with_progress && !p->prepare_on_change) return 0;
    if (!p->commit || !p->prepare || !p->change_serial) return 0;
    if (!image_path || !*image_path) return 0;
    const bool same = prepared && last_provider == p && std::strcmp(last_path, image_path) == 0;
    // A preparation that raised is not retried for the same provider and
    // image, whatever the change serial says.
    if (same && failed) return 0;
    const unsigned serial = p->change_serial(p->user);
    if (same && serial == last_serial) return 0;
    last_provider = p;
    set_text(last_path, sizeof last_path, image_path);
    last_serial = serial;
    prepared = true;
    failed = false;
    return request(p, image_path, false);
}

bool LauncherModPreparation::commit_on_ui() {
    if (!saved_commit) {
        set_text(message, sizeof message, kModOperationFailed);
        return false;
    }
    if (saved_prepare) {
        int r = 0;
        try {
            r = saved_prepare(saved_user, second_path);
        } catch (const std::exception &e) {
            set_text(message, sizeof message, exception_text(e));
            return false;
        } catch (...) {
            set_text(message, sizeof message, "The mod preparation callback raised an exception.");
            return false;
        }
        if (r == 0) {
            set_text(message, sizeof message,
                     "Selected media changed. Choose Play to prepare it again.");
            return false;
        }
        if (r != 1) {
            set_text(message, sizeof message, error_of(saved_last_error, saved_user));
            return false;
        }
    }
    return commit_now(saved_commit, saved_last_error, saved_user, second_path, message,
                      sizeof message);
}

bool LauncherModPreparation::begin_launch(LauncherModel *m, const char *image_path) {
    if (!m) return false;
    if (job.pending) return true;
    message[0] = 0;
    failed = false;
    const char *path = image_path ? image_path : "";
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (!p || !p->commit) {
        m->mod_message[0] = 0;
        m->action = kActionPlay;
        return true;
    }
    const bool on_change = p->prepare_on_change != 0;
    int r = 3;
    if (m->in_game || (!p->prepare_with_progress && !on_change)) {
        r = commit_now(p->commit, p->last_error, p->user, path, message, sizeof message) ? 1 : 3;
    } else if (p->prepare_with_progress && !p->prepare) {
        // Nothing to ask first: the worker prepares, the UI commits after.
        commit_after = true;
        for_play = true;
        ui_commit_needed = true;
        saved_commit = p->commit;
        saved_prepare = nullptr;
        saved_last_error = p->last_error;
        saved_user = p->user;
        set_text(second_path, sizeof second_path, path);
        r = job.queue(p->commit, p->last_error, p->user, path, p->prepare_with_progress) ? 2 : 3;
    } else if (p->prepare_with_progress || (p->prepare && p->change_serial)) {
        if (p->change_serial) record_prepared(p, path);
        r = request(p, path, true);
    } else {
        commit_after = true;
        for_play = true;
        ui_commit_needed = false;
        r = job.queue(p->commit, p->last_error, p->user, path, p->commit_with_progress) ? 2 : 3;
    }
    if (r == 1) {
        m->mod_message[0] = 0;
        m->action = kActionPlay;
    } else if (r == 3) {
        set_mod_message(m, message[0] ? message : job.error[0] ? job.error : kModOperationFailed);
        launcher_model_set_view(m, kViewMods);
    }
    return m->action == kActionPlay || job.pending;
}

bool LauncherModPreparation::revalidated() {
    if (!revalidate) return true;
    const int r = revalidate(revalidate_user);
    if (r == 1) return true;
    set_text(message, sizeof message,
             r == 0
                 ? "Selected media changed. Choose Play to prepare it again."
                 : text_or_default(revalidate_error ? revalidate_error(revalidate_user) : nullptr));
    return false;
}

LauncherModJobOutcome LauncherModPreparation::finish_job(LauncherModel *m, bool closing) {
    if (!job.pending || !job.collect()) return kModJobIdle;
    if (closing) return kModJobClosing;
    if (m) {
        bool ok = false;
        if (job.cancel_requested.load()) {
            set_text(message, sizeof message, "Preparation canceled.");
        } else if (job.succeeded.load()) {
            if (!commit_after) {
                m->mod_message[0] = 0;
                return kModJobPrepared;
            }
            ok = !ui_commit_needed || (revalidated() && commit_on_ui());
        }
        if (ok) {
            m->mod_message[0] = 0;
            m->action = kActionPlay;
            return kModJobPlay;
        }
        set_mod_message(m, message[0] ? message : job.error[0] ? job.error : kModOperationFailed);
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
            std::lock_guard<std::mutex> g(job->lock);
            fraction = job->progress;
            std::memcpy(status, job->status, sizeof status);
        }
        status[sizeof status - 1] = 0;
        if (fraction < 0.0f) {
            indeterminate_bar(12.0f);
        } else {
            ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 12.0f), "");
        }
        if (status[0]) ImGui::TextWrapped("%s", status);
        ImGui::TextWrapped("%s", closing ? "Closing when preparation finishes."
                                         : "Please wait for this operation to finish.");
        if (job) {
            if (job->cancel_requested.load()) {
                ImGui::TextUnformatted("Canceling preparation...");
            } else if (job->cancellable() && setup_ui::button("Cancel", ImVec2(0, 0), true)) {
                job->cancel();
            }
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
}
