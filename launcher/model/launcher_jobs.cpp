// Preparation jobs: one background job at a time, in one record under one
// lock. The UI thread starts a job and collects it with the poll; the job
// thread touches only the job record, and the host callbacks reach it only
// through the progress and report callbacks below.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_sidecars.h"

// One selected DLC file. The UI thread fills path or message, the job thread then sets installed
// and may write message, and the poll frees the array once the job is done.
struct LauncherDlcImportEntry {
    char path[512];
    char message[512];  // empty, or why the entry was refused before the job
    int installed;
};

namespace {

// The whole state of the one background job. Fields set by the UI thread before the spawn stay
// fixed while the job runs; the progress, status, cancel and done fields change during it and are
// exchanged under g_prep_lock.
struct LauncherPrepJob {
    // Non-null from job_begin until the poll collects the result, so it also tells which model the
    // record belongs to.
    LauncherModel *model;
    char input_path[1024];
    char output_path[1024];
    char message[640];
    char status[256];
    char package_id[96];
    char feature_id[96];
    char resource_id[96];
    char source_path[1024];
    // A fraction from 0 to 1, or negative when the amount of work is unknown.
    float progress;
    // Selects the work: 1 rebuild, 3 PGO optimize, 4 FMV timing, 5 BIOS, 6 mod content import, 7
    // DLC import. Any other value, such as the 0 used for image preparation, takes the default
    // branch of prep_thread_main.
    int kind;
    int result;
    // Set for a preparation that leaves the current selection alone until the poll has judged the
    // result.
    int report_mode;
    // A request only. prep_report_cb passes it to the host as a zero return, and the poll reads it
    // again when the job ends.
    int cancel;
    // The record is filled but its thread has not been started; launcher_model_spawn_pending_job
    // clears it.
    int spawn_pending;
    int done;
    // Raised by the job thread with each progress report and lowered by the poll, so an unchanged
    // status is not copied again.
    int status_updated;
    LauncherDlcImportEntry *dlc_entries;  // owned by the job until collected
    size_t dlc_count;
    size_t dlc_installed;
    char *dlc_report;  // owned by the job until collected
    size_t dlc_report_size;
    int (*dlc_import)(void *, const char *, char *, size_t);
    void *dlc_user;
    int (*prepare_bios)(const char *, char *, size_t, void (*)(void *, const char *, float),
                        void *);
    // Copies of the callbacks, taken on the UI thread, so the job thread
    // never reads the model.
    LauncherJobHooks hooks;
    const RecompLauncherCModProvider *mod_provider;
};

LauncherPrepJob g_prep_job;
// Not recursive, so it must be free whenever a host callback or another function that takes it is
// called; a tool reporting progress while its caller held the lock would deadlock.
std::mutex g_prep_lock;

// Handed to tools that cannot be canceled. A null or empty status updates the fraction but keeps
// the previous text on screen.
void prep_progress_cb(void *job, const char *status, float progress) {
    if (!job) return;
    auto *j = static_cast<LauncherPrepJob *>(job);
    std::lock_guard<std::mutex> g(g_prep_lock);
    j->progress = progress;
    if (status && *status) copy_str(j->status, sizeof j->status, status);
    j->status_updated = 1;
}

// Handed to the report-mode host, which learns from the return value whether to go on: 1
// continues, 0 means canceled or no job. Nothing is published once cancel is set.
int prep_report_cb(void *job, const char *status, float progress) {
    if (!job) return 0;
    auto *j = static_cast<LauncherPrepJob *>(job);
    std::lock_guard<std::mutex> g(g_prep_lock);
    if (j->cancel) return 0;
    // Anything outside 0 to 1 becomes -1, the unknown amount. NaN fails both comparisons and ends
    // there too, so 0.4 stays 0.4 while 1.5 becomes -1.
    j->progress = (progress >= 0.0f && progress <= 1.0f) ? progress : -1.0f;
    copy_str(j->status, sizeof j->status, status);
    j->status_updated = 1;
    return 1;
}

// Kind 7: hands each entry to the host and writes one report line per
// entry; the report is cut at its capacity.
void dlc_thread(LauncherPrepJob *j, char *out, size_t out_size) {
    size_t used = 0;
    for (size_t i = 0; i < j->dlc_count; ++i) {
        {
            // The lock covers just the status update and is released before dlc_import runs, so
            // the UI can keep polling during a long import.
            std::lock_guard<std::mutex> g(g_prep_lock);
            std::snprintf(j->status, sizeof j->status, "Importing DLC %zu of %zu", i + 1,
                          j->dlc_count);
            // Counts finished entries, not the current one: four files show 0, 0.25, 0.5 and 0.75.
            j->progress = static_cast<float>(i) / static_cast<float>(j->dlc_count);
            j->status_updated = 1;
        }
        LauncherDlcImportEntry &e = j->dlc_entries[i];
        // A message present before the import marks an entry refused by
        // launcher_model_import_dlcs. It is not handed to the host but still gets its report line
        // and counts as failed.
        if (!e.message[0]) {
            e.installed = j->dlc_import(j->dlc_user, e.path, e.message, sizeof e.message) != 0;
            e.message[sizeof e.message - 1] = 0;
        }
        if (e.installed) {
            std::lock_guard<std::mutex> g(g_prep_lock);
            ++j->dlc_installed;
            // Overwritten by each success, so the job's output ends up as the last path installed,
            // or stays empty when none was.
            copy_str(out, out_size, e.path);
        }
        // Reports show the text after the last slash or backslash, so both path styles are
        // shortened to the file name.
        const char *name = e.path;
        for (const char *p = e.path; *p; ++p)
            if (*p == '/' || *p == '\\') name = p + 1;
        const char *what = e.installed ? "Installed" : (e.message[0] ? e.message : "Import failed");
        if (used < j->dlc_report_size) {
            int n = std::snprintf(j->dlc_report + used, j->dlc_report_size - used, "%s: %s\n", name,
                                  what);
            // snprintf returns the length it wanted, so used advances only when the line fitted
            // whole; this keeps used below the capacity and the subtraction above from wrapping.
            if (n > 0 && static_cast<size_t>(n) < j->dlc_report_size - used) used += n;
        }
    }
}

// Runs one host tool over the job's input; without the tool the job fails
// with `missing` as its message.
template <size_t OutSize, size_t MsgSize>
int run_tool(LauncherPrepJob *j, LauncherToolFn tool, char (&out)[OutSize], char (&msg)[MsgSize],
             const char *missing) {
    // The hook is optional for the host, and its absence is found here on the job thread, so it
    // reaches the user through the poll like any other failure.
    if (!tool) {
        copy_str(msg, MsgSize, missing);
        return 0;
    }
    return tool(j->input_path, out, OutSize, msg, MsgSize, prep_progress_cb, j) != 0;
}

// Body of the detached thread. It works into local buffers without the lock, since the tools
// report progress through callbacks that take it, and publishes the outcome in one locked step at
// the end.
void prep_thread_main(LauncherPrepJob *j) {
    // The record is this thread's until `done`; the UI reads only the
    // fields the callbacks publish under the lock.
    {
        std::lock_guard<std::mutex> g(g_prep_lock);
        j->output_path[0] = 0;
        j->message[0] = 0;
        j->result = 0;
    }
    char out[1024] = {}, msg[640] = {};
    int result = 0;
    switch (j->kind) {
        case 6:
            if (j->mod_provider && j->mod_provider->import_resource)
                result = j->mod_provider->import_resource(
                    j->mod_provider->user, j->package_id, j->feature_id, j->resource_id,
                    j->source_path, j->input_path, prep_progress_cb, j, msg, sizeof msg);
            break;
        case 1: result = run_tool(j, j->hooks.rebuild, out, msg, "No rebuild callback."); break;
        case 3:
            result = run_tool(j, j->hooks.pgo_optimize, out, msg, "No PGO optimize callback.");
            break;
        case 4:
            result = run_tool(j, j->hooks.fmv_timing_optimize, out, msg,
                              "No FMV timing optimize callback.");
            break;
        case 5:
            if (j->prepare_bios) {
                result = j->prepare_bios(j->input_path, msg, sizeof msg, prep_progress_cb, j) != 0;
                // The BIOS callback has no output buffer, so a fixed text stands in for the output
                // path; the poll decides this kind by result alone.
                if (result) copy_str(out, sizeof out, "ok");
            } else {
                copy_str(msg, sizeof msg, "No BIOS prepare callback.");
            }
            break;
        case 7:
            if (!j->dlc_import) {
                copy_str(msg, sizeof msg, "No DLC import callback.");
                break;
            }
            dlc_thread(j, out, sizeof out);
            // One failed or refused entry makes the whole job a failure, although the others stay
            // installed and are counted in dlc_installed.
            result = j->dlc_installed == j->dlc_count;
            break;
        default:
            if (!j->model) {
                copy_str(msg, sizeof msg, "No prepare callback.");
            } else if (j->report_mode && j->hooks.prepare_image_report) {
                result = j->hooks.prepare_image_report(j->input_path, out, sizeof out, msg,
                                                       sizeof msg, prep_report_cb, j) != 0;
            } else if (j->hooks.prepare_image_progress) {
                result = j->hooks.prepare_image_progress(j->input_path, out, sizeof out, msg,
                                                         sizeof msg, prep_progress_cb, j) != 0;
            } else if (j->hooks.prepare_image) {
                result =
                    j->hooks.prepare_image(j->input_path, out, sizeof out, msg, sizeof msg) != 0;
            } else {
                copy_str(msg, sizeof msg, "No prepare callback.");
            }
            break;
    }
    // The host wrote these buffers, so they are terminated here before being read as strings.
    out[sizeof out - 1] = 0;
    msg[sizeof msg - 1] = 0;
    std::lock_guard<std::mutex> g(g_prep_lock);
    copy_str(j->output_path, sizeof j->output_path, out);
    copy_str(j->message, sizeof j->message, msg);
    j->result = result;
    // Set under the same lock as the results, so a poll that sees done also sees all of them.
    // After the unlock the record may be reset for the next job, and this thread must not touch it
    // again.
    j->done = 1;
}

// Fills the job record's common part for model m (UI thread, no job running).
void job_begin(LauncherModel *m, int kind) {
    std::lock_guard<std::mutex> g(g_prep_lock);
    // Clears leftovers such as done, cancel and spawn_pending from the previous job. The
    // kind-specific fields must be filled after this call and before the spawn.
    g_prep_job = LauncherPrepJob{};
    g_prep_job.model = m;
    g_prep_job.kind = kind;
    g_prep_job.progress = -1.0f;
    g_prep_job.hooks = m->hooks;
    g_prep_job.mod_provider = m->mod_provider;
    g_prep_job.prepare_bios = m->prepare_bios;
}

// Starts the thread on a filled record. It returns 0 with the model idle again and a message set
// when the system cannot create a thread. Memory attached to the job then still belongs to the
// caller.
int prep_spawn_thread(LauncherModel *m) {
    m->setup_note[0] = 0;
    m->setup_note_state = 0;
    try {
        // Detached, so nobody joins it; the done flag is the sole sign that it has finished. The
        // record is static and therefore outlives the call that started the job.
        std::thread(prep_thread_main, &g_prep_job).detach();
    } catch (const std::system_error &) {
        m->job_busy = false;
        copy_str(m->message, sizeof m->message, "Failed to start prepare thread.");
        m->job_detail[0] = 0;
        std::lock_guard<std::mutex> g(g_prep_lock);
        // Without an owner the record counts as collected, so a later poll cannot take it for a
        // running job.
        g_prep_job.model = nullptr;
        return 0;
    }
    return 1;
}

// Puts the model in its busy state before the spawn. job_busy is what makes the start functions
// refuse a second job, which would overwrite the shared record.
void mark_busy(LauncherModel *m, const char *title, const char *detail) {
    m->job_busy = true;
    m->job_pulse = 0.0f;
    m->job_progress = -1.0f;
    m->message[0] = 0;
    copy_str(m->job_title, sizeof m->job_title, title);
    copy_str(m->job_detail, sizeof m->job_detail, detail);
}

const char *text_or(const char *text, const char *fallback) {
    return (text && *text) ? text : fallback;
}

// Brings the setup screen back after a job that came from it. The wizard flag is used up here,
// while reopen_setup_after_job keeps its value for later jobs.
void reopen_setup(LauncherModel *m) {
    if (m->bios_wizard_job || m->reopen_setup_after_job) m->setup_open = true;
    m->bios_wizard_job = false;
}

// Any digest the build expects: its own, or one a known dump carries.
bool expects_a_digest(const LauncherModel *m) {
    if (m->has_expected_crc32 || m->expected.sha256_count > 0 || m->expected.sha1_count > 0)
        return true;
    for (int i = 0; i < m->known_dump_count; ++i) {
        const RecompLauncherCKnownDump &d = m->known_dumps[i];
        for (const char *t : {d.sha256, d.sha1, d.crc32})
            if (t && *t) return true;
    }
    return false;
}

// Whether an image adopted from a report-mode job may stay chosen.
bool prepared_image_acceptable(const LauncherModel *m) {
    // For disc profiles the disc verdict decides alone and the digests are not consulted.
    if (m->profile && m->profile->disc)
        return m->disc_verify.disc_verdict == 1 || m->disc_verify.disc_verdict == 2;
    // With a digest to compare, only an accepted image will do. Without one, the image is refused
    // only if it is another known game, unreadable or has no size to show. A single known dump
    // with a CRC32 is enough to select the strict rule.
    if (expects_a_digest(m)) return m->has_image && m->verdict == kVerdictAccepted;
    return m->has_image && m->verdict != kVerdictOtherKnown && m->verdict != kVerdictUnreadable &&
           std::strcmp(m->image_size_text, "--") != 0;
}

// Starts the rebuild that follows a successful preparation. The poll calls it after adopting the
// output, so image_path already names the prepared image. job_title is left as the preparation set
// it.
void start_rebuild(LauncherModel *m) {
    job_begin(m, 1);
    copy_str(g_prep_job.input_path, sizeof g_prep_job.input_path, m->image_path);
    m->job_busy = true;
    m->job_pulse = 0.0f;
    m->job_progress = -1.0f;
    m->message[0] = 0;
    copy_str(m->job_detail, sizeof m->job_detail,
             text_or(m->build_detail_text, "Building game\xE2\x80\xA6"));
    prep_spawn_thread(m);
}

}  // namespace

// Starts preparing the chosen source. It returns silently when busy, when no hook can do the work
// or when the path is empty; a path that is too long is reported in message.
void launcher_model_start_prepare_disc(LauncherModel *m, const char *path) {
    if (!m || m->job_busy) return;
    bool report = m->prepare_on_select && m->hooks.prepare_image_report;
    if (!m->hooks.prepare_image_progress && !m->hooks.prepare_image && !report) return;
    if (!path || !*path) return;
    // The job's path buffer holds 1023 characters and a terminator. A longer path is refused
    // because a shortened one would name a different file.
    if (std::strlen(path) >= 1024) {
        copy_str(m->message, sizeof m->message, "The system source path is too long.");
        return;
    }
    // While the key is missing the path is parked instead of started; a later call that gets past
    // this check clears it.
    if (lm_system_media_key_missing(m)) {
        copy_str(m->system_media_pending_path, sizeof m->system_media_pending_path, path);
        return;
    }
    m->system_media_pending_path[0] = 0;
    // The plain flow commits to the selection before the job runs. With prepare_on_select or
    // system media the current image stays chosen until the poll has a result.
    if (!m->prepare_on_select && !m->system_media) {
        if (std::strcmp(path, m->image_path) != 0) launcher_model_set_rom(m, path);
        lm_persist_setup_sidecars(m);
    }
    job_begin(m, 0);
    // Follows prepare_on_select alone, so such a build without the report hook still has its
    // result collected under the report-mode rules.
    g_prep_job.report_mode = m->prepare_on_select;
    copy_str(g_prep_job.input_path, sizeof g_prep_job.input_path, path);
    mark_busy(m, m->prepare_on_select ? "Preparing game image" : "",
              text_or(m->prepare_detail_text, "Preparing disc image\xE2\x80\xA6"));
    prep_spawn_thread(m);
}

void launcher_model_start_optimize(LauncherModel *m, int kind, const char *detail) {
    if (!m || m->job_busy || (kind != 3 && kind != 4)) return;
    job_begin(m, kind);
    copy_str(g_prep_job.input_path, sizeof g_prep_job.input_path, m->image_path);
    const char *own = kind == 3 ? m->pgo_detail_text : m->fmv_timing_detail_text;
    // The caller's text comes first, then the build's own for this kind, then an empty line.
    mark_busy(m, "", text_or(detail, text_or(own, "")));
    prep_spawn_thread(m);
}

// Prepares the BIOS currently set in the settings. A missing callback is not checked here; the job
// itself fails with a message, and the poll restores the earlier choice.
void launcher_model_start_bios_job(LauncherModel *m) {
    if (!m || m->job_busy) return;
    job_begin(m, 5);
    copy_str(g_prep_job.input_path, sizeof g_prep_job.input_path, m->settings.BiosPath);
    mark_busy(
        m, text_or(m->bios_prepare_title, "Prepare this BIOS"),
        text_or(m->bios_prepare_job_detail, "Compiling your BIOS for this build\xE2\x80\xA6"));
    prep_spawn_thread(m);
}

void launcher_model_start_mod_import(LauncherModel *m, const char *package_id,
                                     const char *feature_id, const char *resource_id,
                                     const char *source_path) {
    if (!m || m->job_busy || !m->mod_provider || !m->mod_provider->import_resource) return;
    job_begin(m, 6);
    copy_str(g_prep_job.package_id, sizeof g_prep_job.package_id, package_id);
    copy_str(g_prep_job.feature_id, sizeof g_prep_job.feature_id, feature_id);
    copy_str(g_prep_job.resource_id, sizeof g_prep_job.resource_id, resource_id);
    copy_str(g_prep_job.source_path, sizeof g_prep_job.source_path, source_path);
    copy_str(g_prep_job.input_path, sizeof g_prep_job.input_path,
             launcher_model_effective_rom_path(m));
    // The thread is not started here. The model is already busy, so no other job can take the
    // record before launcher_model_spawn_pending_job runs.
    g_prep_job.spawn_pending = 1;
    mark_busy(m, "Importing game content", "Checking your files and preparing content...");
}

// Starts one job for the whole selection. The paths are copied, so the caller's array is not
// needed after the return. The entries and report belong to the job until the poll takes them, or
// are freed here if the thread cannot start.
void launcher_model_import_dlcs(LauncherModel *m, const char *const *paths, size_t count) {
    if (!m || !m->dlc_import || m->job_busy || !paths || count == 0) return;
    if (lm_system_media_key_missing(m)) {
        copy_str(m->dlc_status, sizeof m->dlc_status, "Common key required in Settings");
        m->dlc_failed = true;
        return;
    }
    // Room for one report line. The longest has a 511-character name, a 511-character message and
    // 3 characters of separators, 1025 in all, so 1056 per entry never cuts a line.
    const size_t kLine = 1056;
    // Keeps count * kLine + 1 from wrapping around to a small size that the report would then
    // overrun.
    if (count > (SIZE_MAX - 1) / kLine) {
        copy_str(m->dlc_status, sizeof m->dlc_status, "Too many DLC files selected");
        m->dlc_failed = true;
        return;
    }
    auto *entries =
        static_cast<LauncherDlcImportEntry *>(std::calloc(count, sizeof(LauncherDlcImportEntry)));
    size_t report_size = count * kLine + 1;
    auto *report = static_cast<char *>(std::calloc(report_size, 1));
    if (!entries || !report) {
        std::free(entries);
        std::free(report);
        copy_str(m->dlc_status, sizeof m->dlc_status, "Not enough memory to import the selection");
        m->dlc_failed = true;
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const char *p = paths[i];
        // Up to 511 characters fit with the terminator. A bad entry is marked rather than ending
        // the call, so the rest of the selection is still imported.
        if (!p || !*p || std::strlen(p) > sizeof entries[i].path - 1)
            copy_str(entries[i].message, sizeof entries[i].message, "Invalid or overlong DLC path");
        else copy_str(entries[i].path, sizeof entries[i].path, p);
    }
    job_begin(m, 7);
    g_prep_job.dlc_entries = entries;
    g_prep_job.dlc_count = count;
    g_prep_job.dlc_report = report;
    g_prep_job.dlc_report_size = report_size;
    g_prep_job.dlc_import = m->dlc_import;
    g_prep_job.dlc_user = m->dlc_user;
    // The previous report is dropped once the new job is certain to be tried, and the pointer is
    // cleared so nothing reads freed text while the import runs.
    std::free(m->dlc_report);
    m->dlc_report = nullptr;
    m->dlc_busy = true;
    m->dlc_failed = false;
    mark_busy(m, "Importing DLC", "Importing DLC");
    if (!prep_spawn_thread(m)) {
        std::free(entries);
        std::free(report);
        g_prep_job.dlc_entries = nullptr;
        g_prep_job.dlc_report = nullptr;
        m->dlc_busy = false;
        m->dlc_failed = true;
        copy_str(m->dlc_status, sizeof m->dlc_status, m->message);
    }
}

// Starts the thread for a job that was only recorded. Calling it again is harmless, because the
// pending flag is cleared before the spawn.
void launcher_model_spawn_pending_job(LauncherModel *m) {
    if (!m || !m->job_busy) return;
    {
        // The block ends the lock before prep_spawn_thread, which takes the same mutex when the
        // thread cannot be created.
        std::lock_guard<std::mutex> g(g_prep_lock);
        if (g_prep_job.model != m || !g_prep_job.spawn_pending) return;
        g_prep_job.spawn_pending = 0;
    }
    if (!prep_spawn_thread(m)) copy_str(m->mod_message, sizeof m->mod_message, m->message);
}

// Asks a report-mode job to stop and returns at once. The model stays busy until the host has
// returned and the poll has collected the job.
void launcher_model_cancel_prepare(LauncherModel *m) {
    if (!m || !m->job_busy || !m->hooks.prepare_image_report) return;
    std::lock_guard<std::mutex> g(g_prep_lock);
    if (g_prep_job.model == m && g_prep_job.report_mode) g_prep_job.cancel = 1;
}

// Returns -1 when there is nothing to cancel, 0 when a cancel is possible and 1 when it has been
// requested.
int launcher_model_prepare_cancel_state(const LauncherModel *m) {
    if (!m || !m->job_busy || !m->hooks.prepare_image_report) return -1;
    std::lock_guard<std::mutex> g(g_prep_lock);
    if (g_prep_job.model != m || !g_prep_job.report_mode) return -1;
    return g_prep_job.cancel ? 1 : 0;
}

// The one place where a finished job changes the model. The UI thread calls it repeatedly; it
// forwards new status, and when the job is done it copies the results, frees the record and acts
// on them by kind.
void launcher_model_poll_prepare_disc(LauncherModel *m) {
    if (!m || !m->job_busy) return;
    // Moves the pulse per call, not per unit of time: about fifty polls make one cycle.
    m->job_pulse += 0.02f;
    if (m->job_pulse > 1.0f) m->job_pulse = 0.0f;
    int report, kind, result, cancel;
    char input[1024], output[1024], message[640];
    {
        // The results are copied out so that everything after this block runs unlocked;
        // start_rebuild, for one, takes the lock again through job_begin.
        std::lock_guard<std::mutex> g(g_prep_lock);
        LauncherPrepJob &j = g_prep_job;
        if (j.model != m) return;
        if (j.status_updated) {
            // In report mode a negative value is passed on and shows the amount as unknown. In the
            // other modes it is ignored and the last fraction stays.
            if (j.report_mode || j.progress >= 0.0f) m->job_progress = j.progress;
            if (j.status[0]) copy_str(m->job_detail, sizeof m->job_detail, j.status);
            j.status_updated = 0;
        }
        if (!j.done) return;
        report = j.report_mode;
        kind = j.kind;
        result = j.result;
        cancel = j.cancel;
        copy_str(input, sizeof input, j.input_path);
        copy_str(output, sizeof output, j.output_path);
        copy_str(message, sizeof message, j.message);
        // Marks the record as collected, so the result cannot be handled twice.
        j.model = nullptr;
    }
    // Cleared before the result is handled, so that handling may start a follow-up job and set it
    // again.
    m->job_busy = false;
    m->job_progress = -1.0f;

    if (kind == 6) {
        m->job_title[0] = m->job_detail[0] = 0;
        copy_str(m->mod_message, sizeof m->mod_message,
                 result ? "Content imported. Changes apply on PLAY."
                        : text_or(message, "Content import failed; previous selection retained."));
        return;
    }
    if (kind == 1 || kind == 3 || kind == 4) {
        static const char *const kDone[] = {"Build complete.", "FMV optimize complete.",
                                            "FMV timing applied."};
        static const char *const kRestart[] = {"Build complete \xE2\x80\x94 restarting\xE2\x80\xA6",
                                               "FMV optimize complete \xE2\x80\x94 "
                                               "restarting\xE2\x80\xA6",
                                               "FMV timing applied \xE2\x80\x94 "
                                               "restarting\xE2\x80\xA6"};
        static const char *const kFail[] = {"Rebuild failed.", "FMV optimize failed.",
                                            "FMV timing apply failed."};
        // Maps kinds 1, 3 and 4 to table rows 0, 1 and 2.
        int k = kind == 1 ? 0 : kind - 2;
        // Success needs an output path as well, because that path is the rebuilt program; a tool
        // that reports success without one is treated as failed.
        if (result && output[0]) {
            copy_str(m->rebuilt_program_path, sizeof m->rebuilt_program_path, output);
            lm_bios_keep_choice(m);
            m->bios_wizard_job = false;
            m->setup_prepared = true;
            m->message[0] = 0;
            const char *done = kind == 1   ? m->build_done_text
                               : kind == 3 ? m->pgo_done_text
                                           : m->fmv_timing_done_text;
            copy_str(m->job_detail, sizeof m->job_detail, text_or(done, kDone[k]));
            // The restart text replaces the done text, including one supplied by the build.
            if (m->restart_after_build) {
                copy_str(m->job_detail, sizeof m->job_detail, kRestart[k]);
                m->action = kActionRestart;
            }
        } else {
            lm_bios_restore_choice(m);
            m->job_detail[0] = 0;
            copy_str(m->message, sizeof m->message, text_or(message, kFail[k]));
            reopen_setup(m);
        }
        return;
    }
    if (kind == 5) {
        m->job_title[0] = 0;
        if (result) {
            lm_bios_keep_choice(m);
            launcher_model_refresh_bios_status(m);
            m->message[0] = 0;
            copy_str(m->job_detail, sizeof m->job_detail,
                     text_or(m->bios_ready_text, "BIOS ready."));
        } else {
            lm_bios_restore_choice(m);
            m->job_detail[0] = 0;
            copy_str(m->message, sizeof m->message, text_or(message, "BIOS prepare failed."));
        }
        reopen_setup(m);
        return;
    }
    if (kind == 7) {
        LauncherDlcImportEntry *entries;
        size_t count, installed;
        char *report;
        {
            // Ownership of both buffers passes to the model here. Clearing the pointers keeps the
            // record from referring to memory that is freed below or with a later report.
            std::lock_guard<std::mutex> g(g_prep_lock);
            entries = g_prep_job.dlc_entries;
            count = g_prep_job.dlc_count;
            installed = g_prep_job.dlc_installed;
            report = g_prep_job.dlc_report;
            g_prep_job.dlc_entries = nullptr;
            g_prep_job.dlc_report = nullptr;
        }
        m->dlc_busy = false;
        m->dlc_failed = result == 0;
        m->job_title[0] = m->job_detail[0] = m->message[0] = 0;
        std::free(m->dlc_report);
        m->dlc_report = report;
        std::free(entries);
        // Depends on the count, not on result. With three files and one failure, result is 0 and
        // the status reads "2 installed, 1 failed", yet the last path and file count are still
        // updated.
        if (installed > 0) {
            copy_str(m->dlc_last_path, sizeof m->dlc_last_path, output);
            if (m->dlc_count_source) m->dlc_file_count = *m->dlc_count_source;
        }
        if (result)
            std::snprintf(m->dlc_status, sizeof m->dlc_status, "%zu installed%s", count,
                          m->in_game ? "; restart to use" : "");
        else
            std::snprintf(m->dlc_status, sizeof m->dlc_status, "%zu installed%s%zu failed",
                          installed, ", ", count - installed);
        return;
    }
    if (report) {
        m->job_title[0] = 0;
        // A cancel outranks the result: even if the host finished successfully after the request,
        // the image is not adopted.
        if (cancel) {
            copy_str(m->job_detail, sizeof m->job_detail, "Game image preparation canceled.");
            m->message[0] = 0;
        } else if (!result) {
            m->job_detail[0] = 0;
            copy_str(
                m->message, sizeof m->message,
                text_or(message, "Game image preparation failed; previous selection retained."));
        } else if (!output[0] || std::strcmp(output, input) != 0) {
            // Report mode must hand back exactly the path it was given, compared as text. Any
            // other output is refused and the selection is untouched.
            m->job_detail[0] = 0;
            copy_str(
                m->message, sizeof m->message,
                text_or(message, "The prepared game image did not retain its original source."));
        } else {
            // The image has to be adopted before it can be judged, so the old path is kept for
            // going back.
            char previous[1024];
            copy_str(previous, sizeof previous, m->image_path);
            lm_adopt_rom(m, output);
            if (prepared_image_acceptable(m)) {
                lm_persist_setup_sidecars(m);
                m->setup_prepared = true;
                copy_str(m->job_detail, sizeof m->job_detail,
                         m->prepare_done_text ? m->prepare_done_text : "Game image ready.");
            } else {
                // Saved before the previous image is adopted again, so the message explains the
                // refused image and not the restored one.
                char why[640];
                copy_str(why, sizeof why, m->verdict_text);
                lm_adopt_rom(m, previous);
                m->job_detail[0] = 0;
                copy_str(m->message, sizeof m->message,
                         text_or(why,
                                 "The prepared game image could not be verified; previous "
                                 "selection retained."));
            }
        }
        return;
    }
    if (result && output[0]) {
        // The system media is told about the output first, so the texts and counts copied below
        // reflect the finished installation.
        if (m->system_media && m->system_media->prepared) {
            m->system_media->prepared(output);
            if (m->system_media->installed_text)
                copy_str(m->system_media_installed_text, sizeof m->system_media_installed_text,
                         *m->system_media->installed_text);
            if (m->dlc_count_source) m->dlc_file_count = *m->dlc_count_source;
        }
        launcher_model_set_rom(m, output);
        m->message[0] = 0;
        // Chains straight into a rebuild. The BIOS choice and the wizard flag are left open on
        // purpose of that second job, whose own result keeps or restores them.
        if (m->build_after_prepare && m->hooks.rebuild) {
            start_rebuild(m);
            return;
        }
        lm_bios_keep_choice(m);
        m->bios_wizard_job = false;
        m->setup_prepared = true;
        copy_str(m->job_detail, sizeof m->job_detail, text_or(m->prepare_done_text, "Disc ready."));
    } else {
        lm_bios_restore_choice(m);
        m->job_detail[0] = 0;
        copy_str(m->message, sizeof m->message, text_or(message, "Disc prepare failed."));
        reopen_setup(m);
        if (m->profile && m->profile->disc) {
            // A disc that turned out to be another known disc is reported
            // once it changes to that verdict, and stays reported.
            bool was_other = m->disc_verify.disc_verdict == 3;
            run_verify(m);
            // A change to verdict 3 sets the flag. If the verdict was 3 before, the flag keeps its
            // value, so an unreported mismatch stays unreported; any other verdict clears it.
            m->disc_mismatch = m->disc_verify.disc_verdict == 3 && (!was_other || m->disc_mismatch);
        }
    }
}

// Blocks the calling thread until the model is idle. It spawns a pending job itself, since
// otherwise done would never come, and it also waits for a rebuild that the poll chains on. A null
// model returns at once.
void launcher_model_wait_for_job(LauncherModel *m) {
    while (m && m->job_busy) {
        launcher_model_spawn_pending_job(m);
        launcher_model_poll_prepare_disc(m);
        if (m->job_busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
