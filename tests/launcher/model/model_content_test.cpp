// Custom content (host importer with status and review) and DLC import on
// synthetic hosts; the Genesis build offers neither.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_jobs.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// A host importer whose callbacks find their state through ops.user, since lambdas without
// captures cannot hold any. That pointer is the object's own address, so a copy would still call
// back into the original, and the object has to outlive each model that was given its ops.
struct Importer {
    RecompLauncherCCustomContentOps ops{};
    RecompLauncherCCustomContentStatus status{};
    std::vector<RecompLauncherCReviewItem> review;
    int review_count = -1;  // -1: review.size()
    std::string started_type, started_path;
    int submits = 0;
    Importer() {
        ops.user = this;
        ops.type_count = [](void *) { return 2; };
        ops.type_get = [](void *, int i, RecompLauncherCCustomContentType *t) {
            copy_str(t->id, sizeof t->id, i == 0 ? "skin" : "roster");
            // Of the two types, only index 1, "roster", is pathless. "skin" needs a file, which
            // gives the import test one type of each kind.
            t->pathless = i == 1;
            return 1;
        };
        ops.installed_count = [](void *) { return 0; };
        ops.installed_get = [](void *, int, RecompLauncherCCustomContentItem *) { return 0; };
        ops.start_import = [](void *u, const char *type, const char *path, const char *,
                              const char *) {
            auto *h = static_cast<Importer *>(u);
            h->started_type = type;
            h->started_path = path;
            return 1;
        };
        ops.status = [](void *u, RecompLauncherCCustomContentStatus *out) {
            *out = static_cast<Importer *>(u)->status;
            return 1;
        };
        ops.review_count = [](void *u) {
            auto *h = static_cast<Importer *>(u);
            // A count of zero or more overrides the real list size, so a test can announce 257
            // items without building them.
            return h->review_count >= 0 ? h->review_count : static_cast<int>(h->review.size());
        };
        ops.review_get = [](void *u, int i, RecompLauncherCReviewItem *out) {
            auto *h = static_cast<Importer *>(u);
            // The announced count can be larger than the list, so the index is checked against the
            // real size and 0 reports that there is no such item.
            if (i >= static_cast<int>(h->review.size())) return 0;
            *out = h->review[i];
            return 1;
        };
        ops.submit = [](void *u, const RecompLauncherCReviewAnswer *, int) {
            // The answers are ignored and the call is counted, which lets a test see that one
            // submit reached the host exactly once.
            ++static_cast<Importer *>(u)->submits;
            return 1;
        };
        ops.cancel = [](void *) { return 1; };
    }
    static RecompLauncherCReviewItem item(const char *id, const char *value) {
        // The item starts zeroed, so the fields not set here are empty and the tests depend on
        // nothing but the id and the default value.
        RecompLauncherCReviewItem it{};
        copy_str(it.id, sizeof it.id, id);
        copy_str(it.default_value, sizeof it.default_value, value);
        return it;
    }
    RecompLauncherCConfig config() {
        RecompLauncherCConfig c = genesis_config(0);
        // The record stores the address of this object's ops, so changes made later to `status` or
        // `review` are visible to a model at its next poll.
        c.custom_content_ops = &ops;
        return c;
    }
};

TEST(LauncherContent, GenesisOffersNone) {
    Model m;
    m.init(genesis_config(0));
    EXPECT_FALSE(launcher_model_custom_content_available(m.get()));
    // Asking for a view that is not available leaves the current one in place, here the dashboard.
    launcher_model_set_view(m.get(), kViewCustomContent);
    EXPECT_EQ(m->view, kViewDashboard);
    const char *paths[] = {"/d/a.pkg"};
    // The path itself is well formed. No job may start because the configuration carries no DLC
    // import callback.
    launcher_model_import_dlcs(m.get(), paths, 1);
    EXPECT_FALSE(m->job_busy);
}

TEST(LauncherContent, StatusIsClamped) {
    struct Case {
        // Progress is held between -1 and 100: 250 becomes 100, -7 becomes -1 and 40 passes
        // unchanged.
        int progress, want;
    } cases[] = {{250, 100}, {-7, -1}, {40, 40}};
    for (const Case &k : cases) {
        Importer h;
        // The status is filled in before init and no poll follows, so init has to read the host's
        // status by itself.
        h.status.state = 3;
        h.status.progress = k.progress;
        Model m;
        m.init(h.config());
        EXPECT_EQ(m->content_status.progress, k.want);
    }
    Importer bad;
    // State 9 is not one the model knows. It must produce a message instead of being shown as it
    // came.
    bad.status.state = 9;
    Model m;
    m.init(bad.config());
    EXPECT_STREQ(m->content_message, "The importer returned an unknown status.");
}

TEST(LauncherContent, ImportNeedsAPathUnlessPathless) {
    // A type the host does not list is treated like one that needs a path: "unknown" starts with
    // "/c/x" and is refused with an empty path. A null type is refused even though a path is
    // given.
    struct Case {
        const char *type;
        const char *path;
        bool started;
    } cases[] = {{"skin", "/c/skin.zip", true}, {"skin", "", false},    {"roster", "", true},
                 {"unknown", "/c/x", true},     {"unknown", "", false}, {nullptr, "/c/x", false}};
    for (const Case &k : cases) {
        Importer h;
        Model m;
        m.init(h.config());
        bool r = launcher_model_custom_content_import(m.get(), k.type, k.path, "Name");
        // The null type is replaced by a text because streaming a null char pointer is not
        // allowed.
        EXPECT_EQ(r, k.started) << (k.type ? k.type : "(null)") << " " << k.path;
        if (r) {
            // The fake host's own status stays zero, so state 1 and its text are set by the model
            // as soon as the start is accepted.
            EXPECT_EQ(m->content_status.state, 1);
            EXPECT_STREQ(m->content_status.text, "Importing custom content...");
            EXPECT_FALSE(launcher_model_can_launch(m.get()));
        } else {
            EXPECT_STREQ(m->content_message, "Choose a supported file or folder to import.");
        }
    }
}

TEST(LauncherContent, ReviewStep) {
    // A `count` of -1 lets the importer report the real number of items. The last row uses 257
    // with an empty list, so the count alone has to cause the refusal.
    struct Case {
        const char *what;
        std::vector<RecompLauncherCReviewItem> items;
        int count;
        bool ready;
        const char *message;
    } cases[] = {
        {"two items", {Importer::item("a", "1"), Importer::item("b", "2")}, -1, true, ""},
        {"none", {}, -1, true, ""},
        {"duplicate ids",
         {Importer::item("a", "1"), Importer::item("a", "2")},
         -1,
         false,
         "Some import details could not be loaded. Cancel and try again."},
        {"too many", {}, 257, false, "Too many import details to review. Cancel and try again."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Importer h;
        h.review = k.items;
        h.review_count = k.count;
        Model m;
        m.init(h.config());
        // The host moves to state 4 only after init, so it is the poll that has to notice the
        // change and load the review items.
        h.status.state = 4;
        launcher_model_custom_content_poll(m.get());
        EXPECT_EQ(m->content_review_ready, k.ready);
        EXPECT_STREQ(m->content_message, k.message);
        // Busy holds for the failed rows too: a review that could not be loaded still occupies the
        // importer until it is cancelled.
        EXPECT_TRUE(launcher_model_custom_content_busy(m.get()));
        if (k.ready && !k.items.empty()) {
            // Answers start from the items' default values. The one row that gets here has two
            // items, so index 1 exists and holds the "2" of item "b".
            EXPECT_STREQ(m->content_review_answers[1].value, "2");
            launcher_model_custom_content_review_submit(m.get());
            EXPECT_EQ(h.submits, 1);
            EXPECT_EQ(m->content_status.state, 1);
            // Submitting hands the work back to the importer: the state returns to 1 and the item
            // list is dropped, so pointers into it must not be kept across the call.
            EXPECT_EQ(m->content_review_items, nullptr);
        }
        if (!k.ready) {
            // Nothing half loaded may remain. With duplicate ids the first item was readable, yet
            // the whole list has to be null.
            EXPECT_EQ(m->content_review_items, nullptr);
        }
        launcher_model_release(m.get());
    }
}

struct DlcHost {
    // The calls are kept in a static list because the install callback makes no use of its user
    // pointer. The rows share the list, so each one clears it before importing.
    static std::vector<std::string> s_calls;
    static int install(void *, const char *path, char *msg, size_t n) {
        // The path is noted before it is judged, so a refused package still counts as a call: the
        // "host refuses" row expects one call and one failure.
        s_calls.push_back(path);
        if (std::strstr(path, "broken")) {
            copy_str(msg, n, "Not a DLC package.");
            return 0;
        }
        return 1;
    }
};
std::vector<std::string> DlcHost::s_calls;

TEST(LauncherContent, DlcImportJob) {
    struct Case {
        const char *what;
        std::vector<std::string> paths;
        // Counts the paths that reach the host, not those requested. A name of 600 characters is
        // rejected before the call, so three paths give two calls, and the file after it is still
        // installed.
        size_t calls;
        const char *status;
        const char *report;
        bool failed;
    } cases[] = {
        {"all installed",
         {"/d/a.pkg", "/d/b.pkg"},
         2,
         "2 installed",
         "a.pkg: Installed\nb.pkg: Installed\n",
         false},
        {"overlong middle",
         {"/d/a.pkg", std::string(600, 'x'), "/d/c.pkg"},
         2,
         "2 installed, 1 failed",
         nullptr,
         true},
        {"host refuses",
         {"/d/broken.pkg"},
         1,
         "0 installed, 1 failed",
         "broken.pkg: Not a DLC package.\n",
         true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        static uint64_t s_count;
        s_count = 5;
        RecompLauncherCConfig c = genesis_config(0);
        c.dlc_import = DlcHost::install;
        // The model gets the address of the host's counter, so it can read the value again later.
        // It sees 5 during init.
        c.dlc_file_count = &s_count;
        Model m;
        m.init(c);
        EXPECT_EQ(m->dlc_file_count, 5u);
        DlcHost::s_calls.clear();
        std::vector<const char *> ptrs;
        for (auto &p : k.paths) ptrs.push_back(p.c_str());
        // The counter changes after init and before the import, so a 9 in the model proves that it
        // was read again.
        s_count = 9;
        launcher_model_import_dlcs(m.get(), ptrs.data(), ptrs.size());
        // The work may already be done by now, but the flag has to stay up until the wait below
        // has taken in the result.
        EXPECT_TRUE(m->dlc_busy);
        EXPECT_STREQ(m->job_title, "Importing DLC");
        launcher_model_wait_for_job(m.get());
        EXPECT_FALSE(m->dlc_busy);
        EXPECT_EQ(DlcHost::s_calls.size(), k.calls);
        EXPECT_STREQ(m->dlc_status, k.status);
        EXPECT_EQ(m->dlc_failed, k.failed);
        // This stops the test on a null report, since strstr below would read through the pointer.
        ASSERT_NE(m->dlc_report, nullptr);
        if (k.report) {
            EXPECT_STREQ(m->dlc_report, k.report);
        } else {
            // The overlong row has no full text to compare, so it looks for the reason and the
            // line end that follow the file's name.
            EXPECT_NE(std::strstr(m->dlc_report, ": Invalid or overlong DLC path\n"), nullptr);
        }
        if (k.calls && !k.failed) {
            EXPECT_EQ(m->dlc_file_count, 9u);
        }
        launcher_model_release(m.get());
    }
}

}  // namespace
