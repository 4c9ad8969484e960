// Custom content from a host importer (polled status, review step) and the
// import of DLC packages as a preparation job.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_model.h"

namespace {

// A missing callback, a null return and an empty string are treated alike, so callers can pass an
// optional callback straight in and still have text to show.
const char *host_text(const char *(*fn)(void *), void *user, const char *fallback) {
    const char *t = fn ? fn(user) : nullptr;
    return (t && *t) ? t : fallback;
}

// Arrays, count and ready flag go together, so the count never outlives the arrays it describes.
// Calling it twice is harmless, because the pointers are nulled and free accepts null.
void clear_review(LauncherModel *m) {
    std::free(m->content_review_items);
    std::free(m->content_review_answers);
    m->content_review_items = nullptr;
    m->content_review_answers = nullptr;
    m->content_review_ready = false;
    m->content_review_count = 0;
}

// choice_get is not required here: only items of kind 1 need it, and load_review checks that per
// item.
bool review_ops(const RecompLauncherCCustomContentOps *o) {
    return o && o->review_count && o->review_get && o->submit && o->cancel;
}

// Resets the whole status first, so detail text from an earlier state does not linger.
void set_status(LauncherModel *m, int state, const char *text) {
    m->content_status = RecompLauncherCCustomContentStatus{};
    m->content_status.state = state;
    m->content_status.progress = -1;
    copy_str(m->content_status.text, sizeof m->content_status.text, text);
}

// Builds the review in local arrays and hands them to the model only once every item has passed,
// so a partial list is never marked ready. On failure only content_message changes. The caller
// runs clear_review first, because the model's pointers are overwritten here without being freed.
void load_review(LauncherModel *m) {
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    if (!review_ops(o)) return;
    int n = o->review_count(o->user);
    if (n > 256) {
        copy_str(m->content_message, sizeof m->content_message,
                 "Too many import details to review. Cancel and try again.");
        return;
    }
    if (n < 0) n = 0;
    // An empty review still gets one slot: calloc of zero elements may return null, which the
    // check below would take for a failed allocation.
    size_t slots = n ? static_cast<size_t>(n) : 1;
    auto *items = static_cast<RecompLauncherCReviewItem *>(
        std::calloc(slots, sizeof(RecompLauncherCReviewItem)));
    auto *answers = static_cast<RecompLauncherCReviewAnswer *>(
        std::calloc(slots, sizeof(RecompLauncherCReviewAnswer)));
    bool ok = items && answers;
    for (int i = 0; ok && i < n; ++i) {
        RecompLauncherCReviewItem &it = items[i];
        ok = o->review_get(o->user, i, &it) != 0;
        if (!ok) break;
        // The host filled these fixed buffers, so each is terminated before strcmp or copy_str
        // reads it.
        it.id[sizeof it.id - 1] = 0;
        it.label[sizeof it.label - 1] = 0;
        it.description[sizeof it.description - 1] = 0;
        it.default_value[sizeof it.default_value - 1] = 0;
        it.default_text[sizeof it.default_text - 1] = 0;
        it.file_patterns[sizeof it.file_patterns - 1] = 0;
        it.filter_label[sizeof it.filter_label - 1] = 0;
        ok = it.id[0] && it.kind >= 0 && it.kind <= 2 &&
             (it.kind != 1 || (it.choice_count >= 1 && o->choice_get));
        // Ids must be unique within a review. With the cap of 256 items this costs at most 32640
        // comparisons.
        for (int j = 0; ok && j < i; ++j) ok = std::strcmp(items[j].id, it.id) != 0;
        if (!ok) break;
        // Answer i belongs to item i and starts as its default, so submitting without edits sends
        // the defaults.
        copy_str(answers[i].id, sizeof answers[i].id, it.id);
        copy_str(answers[i].value, sizeof answers[i].value, it.default_value);
        copy_str(answers[i].text, sizeof answers[i].text, it.default_text);
    }
    if (!ok) {
        std::free(items);
        std::free(answers);
        copy_str(m->content_message, sizeof m->content_message,
                 "Some import details could not be loaded. Cancel and try again.");
        return;
    }
    m->content_review_items = items;
    m->content_review_answers = answers;
    m->content_review_count = n;
    m->content_review_ready = true;
}

}  // namespace

// Reads the status into a local and publishes it only after the checks, so a failed or unknown
// reply leaves the last good status in place.
void launcher_model_custom_content_poll(LauncherModel *m) {
    if (!m || !m->custom_content_ops || !m->custom_content_ops->status) return;
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    RecompLauncherCCustomContentStatus st{};
    st.progress = -1;
    if (!o->status(o->user, &st)) {
        copy_str(m->content_message, sizeof m->content_message,
                 host_text(o->last_error, o->user, "Could not read import status."));
        return;
    }
    // Clamps to -1..100: -7 becomes -1 and 140 becomes 100.
    st.progress = st.progress < -1 ? -1 : (st.progress > 100 ? 100 : st.progress);
    st.text[sizeof st.text - 1] = 0;
    st.detail[sizeof st.detail - 1] = 0;
    if (st.state < 0 || st.state > 4) {
        copy_str(m->content_message, sizeof m->content_message,
                 host_text(o->last_error, o->user, "The importer returned an unknown status."));
        return;
    }
    int before = m->content_status.state;
    m->content_status = st;
    // Text and progress are already refreshed. Stopping here while the state is unchanged keeps
    // the user's edited answers and avoids choosing the result image again on each poll.
    if (st.state == before) return;
    clear_review(m);
    if (st.state == 4) load_review(m);
    if (st.state == 2 && o->result_image) {
        char path[1024] = {};
        // The comma expression terminates the buffer before its first character is tested.
        if (o->result_image(o->user, path, sizeof path) && (path[sizeof path - 1] = 0, path[0])) {
            // The imported image replaces the choice even when the host
            // fixed it, as the import itself is the host's choice.
            bool locked = m->image_locked;
            // launcher_model_set_rom ignores a different path while the lock is on, so it is
            // lifted for this one call.
            m->image_locked = false;
            launcher_model_set_rom(m, path);
            m->image_locked = locked;
        }
    }
}

bool launcher_model_custom_content_import(LauncherModel *m, const char *type_id, const char *path,
                                          const char *display_name) {
    if (!m || !m->custom_content_ops) return false;
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    if (!o->installed_count || !o->installed_get) return false;
    // Polling first makes the two state tests below judge the host's present state, not the one
    // from the last poll.
    launcher_model_custom_content_poll(m);
    if (m->content_status.state == 1) {
        copy_str(m->content_message, sizeof m->content_message,
                 "Wait for the current import to finish.");
        return false;
    }
    if (m->content_status.state == 4) {
        copy_str(m->content_message, sizeof m->content_message,
                 "Complete or cancel the content review first.");
        return false;
    }
    bool has_path = path && *path;
    bool can_start = o->start_import && o->status && type_id && *type_id;
    bool start = false;
    // A listed type marked pathless may start without a path. An id the host does not list can
    // still start, but only with a path.
    if (type_id) {
        bool matched = false;
        int n = o->type_count ? o->type_count(o->user) : 0;
        for (int i = 0; o->type_get && i < n && !matched; ++i) {
            RecompLauncherCCustomContentType t{};
            if (!o->type_get(o->user, i, &t)) continue;
            t.id[sizeof t.id - 1] = 0;
            if (std::strcmp(t.id, type_id) != 0) continue;
            matched = true;
            start = can_start && (has_path || t.pathless);
        }
        if (!matched) start = can_start && has_path;
    }
    if (!start) {
        copy_str(m->content_message, sizeof m->content_message,
                 "Choose a supported file or folder to import.");
        return false;
    }
    m->content_message[0] = 0;
    clear_review(m);
    if (!o->start_import(o->user, type_id, has_path ? path : "", m->image_path,
                         display_name ? display_name : "")) {
        copy_str(m->content_message, sizeof m->content_message,
                 host_text(o->last_error, o->user, "The importer could not start."));
        return false;
    }
    // Set at once, so launcher_model_custom_content_busy, and through it the Play gate, reports
    // the import before the next poll.
    set_status(m, 1, "Importing custom content...");
    return true;
}

void launcher_model_custom_content_review_submit(LauncherModel *m) {
    if (!m) return;
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    if (m->content_status.state != 4 || !m->content_review_ready || !review_ops(o)) return;
    if (o->submit(o->user, m->content_review_answers, m->content_review_count)) {
        clear_review(m);
        m->content_message[0] = 0;
        set_status(m, 1, "Importing...");
    } else {
        // A refusal keeps state 4 and the answers, so the user can correct them and submit again.
        copy_str(m->content_message, sizeof m->content_message,
                 host_text(o->review_error, o->user, "Check the details below and try again."));
    }
}

void launcher_model_custom_content_review_cancel(LauncherModel *m) {
    if (!m) return;
    const RecompLauncherCCustomContentOps *o = m->custom_content_ops;
    // Unlike submit, this does not ask for content_review_ready: when load_review fails, its
    // message tells the user to cancel, and that must work without a loaded review.
    if (m->content_status.state != 4 || !review_ops(o)) return;
    if (o->cancel(o->user)) {
        clear_review(m);
        set_status(m, 0, "");
        m->content_message[0] = 0;
    } else {
        copy_str(m->content_message, sizeof m->content_message,
                 host_text(o->review_error, o->user,
                           "This import could not be cancelled. Please try again."));
    }
}

bool launcher_model_custom_content_available(const LauncherModel *m) {
    return m && m->custom_content_ops && m->custom_content_ops->installed_count &&
           m->custom_content_ops->installed_get;
}

// Answers from the last stored status without calling the host: 1 is a running import, 4 a review
// waiting for the user.
bool launcher_model_custom_content_busy(const LauncherModel *m) {
    if (!m || !m->custom_content_ops) return false;
    return m->content_status.state == 1 || m->content_status.state == 4;
}

void launcher_model_release(LauncherModel *m) {
    if (!m) return;
    clear_review(m);
    std::free(m->dlc_report);
    m->dlc_report = nullptr;
}
