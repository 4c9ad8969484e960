// Preparation jobs: one at a time, collected by the poll, with the outcome
// of each kind applied to the model.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "base/crc32.h"
#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_values.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Atomic because the test thread sets it while the job's thread is reading it. Closing it before a
// start keeps host_prepare or host_report running for as long as the test needs.
std::atomic<int> g_gate{1};  // the host callback waits while 0
// The path that the callbacks hand back; empty means that they return their input. It is not
// atomic, so it has to be set before the job starts and left alone until the job has ended.
std::string g_output;
// What host_prepare and host_report return: 1 for success, 0 for failure. The same rule applies as
// for g_output.
int g_result;

// Yields instead of blocking. A test that closes the gate must open it before waiting for the job,
// or neither side would ever finish.
void wait_gate() {
    while (!g_gate.load()) std::this_thread::yield();
}

// Stands in for the host's prepare step without a way to cancel. It reports progress before it
// waits, so a test that holds the gate closed can observe the halfway state for certain.
int host_prepare(const char *input, char *out, size_t n, char *msg, size_t mn,
                 void (*progress)(void *, const char *, float), void *job) {
    progress(job, "Halfway", 0.5f);
    wait_gate();
    copy_str(out, n, g_output.empty() ? input : g_output.c_str());
    // An empty message on failure leaves the wording to the launcher, which the tests see as "Disc
    // prepare failed."
    if (!g_result) copy_str(msg, mn, "");
    return g_result;
}

// Stands in for the prepare step of report mode, where the result of each report tells the host
// whether to go on. It leaves msg untouched, so the texts the tests see after a failure are the
// launcher's own.
int host_report(const char *input, char *out, size_t n, char *msg, size_t mn,
                int (*report)(void *, const char *, float), void *job) {
    // Repeats the report until the gate opens or a cancel makes it return 0. The value 2.0 lies
    // above the full 1.0 on purpose, to exercise progress outside the range.
    while (report(job, "Working", 2.0f)) {
        if (g_gate.load()) break;
        std::this_thread::yield();
    }
    // Asks once more after the loop. If the gate opened after a cancel, the loop may have left
    // through its break, and this report is what turns the cancel into a result of 0.
    if (!report(job, "Done", 1.0f)) return 0;
    copy_str(out, n, g_output.empty() ? input : g_output.c_str());
    return g_result;
}

// Shared setting: a matching 2 MiB game.bin, a 100-byte other.bin that cannot match, and a
// configuration with a prepare callback. The model is not initialised here, so each test can
// change c first. Members are destroyed in reverse order, so the model goes before the
// configuration and the folder it was given.
struct JobFixture {
    TempDir dir;
    Bytes rom = image_bytes(0x200000);
    RecompLauncherCConfig c;
    Model m;
    JobFixture() {
        c = genesis_config(base_crc32(0, rom.data(), rom.size()));
        write_bytes(dir.file("game.bin"), rom);
        write_bytes(dir.file("other.bin"), image_bytes(100));
        c.setup_wizard_enabled = 1;
        c.sidecars_disabled = 1;
        c.prepare_image_progress = host_prepare;
        // These globals outlive a test, so each fixture sets them back to an open gate, an echoed
        // path and success.
        g_gate = 1;
        g_output.clear();
        g_result = 1;
    }
};

// Follows one job from start to adoption. The input, other.bin, could not be launched itself; the
// output, game.bin, is what gets judged and accepted.
TEST(LauncherJobs, PrepareAdoptsTheOutput) {
    JobFixture f;
    f.m.init(f.c);
    // Closed before the start, so the job cannot end while the busy state is being checked.
    g_gate = 0;
    g_output = f.dir.file("game.bin");
    launcher_model_start_prepare_disc(f.m.get(), f.dir.file("other.bin").c_str());
    ASSERT_TRUE(f.m->job_busy);
    EXPECT_STREQ(f.m->job_detail, "Preparing disc image\xE2\x80\xA6");
    EXPECT_FALSE(launcher_model_can_launch(f.m.get()));
    // A second start while one runs changes nothing.
    launcher_model_start_prepare_disc(f.m.get(), "/elsewhere");
    // While the job runs, the path shown is that of the input; the refused second start must not
    // replace it with "/elsewhere".
    EXPECT_EQ(std::string(f.m->image_path), f.dir.file("other.bin"));
    // The progress report reaches the model through the poll.
    for (int i = 0; i < 100000 && std::strcmp(f.m->job_detail, "Halfway") != 0; ++i) {
        // The worker's report becomes visible in the model through this call. The number of rounds
        // is limited, so a lost report makes the test fail instead of hanging.
        launcher_model_poll_prepare_disc(f.m.get());
        std::this_thread::yield();
    }
    EXPECT_STREQ(f.m->job_detail, "Halfway");
    EXPECT_FLOAT_EQ(f.m->job_progress, 0.5f);
    // Has to come before the wait, since host_prepare returns only once the gate is open.
    g_gate = 1;
    launcher_model_wait_for_job(f.m.get());
    EXPECT_EQ(std::string(f.m->image_path), f.dir.file("game.bin"));
    EXPECT_EQ(f.m->verdict, 1);
    EXPECT_STREQ(f.m->job_detail, "Disc ready.");
    EXPECT_TRUE(f.m->setup_prepared);
    EXPECT_TRUE(launcher_model_can_launch(f.m.get()));
}

// The image was verified during init, and a failed prepare of the same file must leave that
// verdict in place. The set-up page opens again because reopen_setup_after_job asks for it.
TEST(LauncherJobs, FailedPrepareKeepsTheChoice) {
    JobFixture f;
    f.c.reopen_setup_after_job = 1;
    f.m.init(f.c, f.dir.file("game.bin").c_str());
    g_result = 0;
    launcher_model_start_prepare_disc(f.m.get(), f.dir.file("game.bin").c_str());
    launcher_model_wait_for_job(f.m.get());
    EXPECT_STREQ(f.m->message, "Disc prepare failed.");
    EXPECT_TRUE(f.m->setup_open);
    EXPECT_EQ(f.m->verdict, 1);
}

TEST(LauncherJobs, WithoutCallbacksNothingStarts) {
    JobFixture f;
    f.c.setup_wizard_enabled = 0;  // the set-up group is dropped
    f.m.init(f.c);
    launcher_model_start_prepare_disc(f.m.get(), f.dir.file("game.bin").c_str());
    EXPECT_FALSE(f.m->job_busy);
    // One character more than the longest path that fits, as in the test of pending choices. The
    // refusal comes as a message before any job starts.
    std::string too_long(1024, 'a');
    f.c.setup_wizard_enabled = 1;
    // A second model, because the changed configuration takes effect through init.
    Model m;
    m.init(f.c);
    launcher_model_start_prepare_disc(m.get(), too_long.c_str());
    EXPECT_STREQ(m->message, "The system source path is too long.");
}

// Report mode adopts an image only when the job succeeds and returns the very path it was given.
// In each other case has_image stays false, and either a message or a detail line says why.
TEST(LauncherJobs, ReportModeOutcomes) {
    struct Case {
        const char *what;
        std::string output;  // "" = the input itself
        int result;
        bool cancel;
        const char *detail;
        const char *message;
        bool adopted;
    } cases[] = {
        {"accepted", "", 1, false, "Game image ready.", "", true},
        {"other output", "/somewhere/else", 1, false, "",
         "The prepared game image did not retain its original source.", false},
        {"failed", "", 0, false, "", "Game image preparation failed; previous selection retained.",
         false},
        {"cancelled", "", 1, true, "Game image preparation canceled.", "", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        JobFixture f;
        f.c.prepare_on_select = 1;
        f.c.prepare_image_report = host_report;
        f.m.init(f.c);
        // Set before the job starts, because the worker reads these values without a lock.
        g_output = k.output;
        g_result = k.result;
        g_gate = 0;
        launcher_model_set_rom(f.m.get(), f.dir.file("game.bin").c_str());
        ASSERT_TRUE(f.m->pending_prepare);
        // Choosing the file has just recorded it. The test clears the flag and starts the job
        // itself with the recorded path.
        f.m->pending_prepare = false;
        launcher_model_start_prepare_disc(f.m.get(), f.m->pending_prepare_path);
        ASSERT_TRUE(f.m->job_busy);
        EXPECT_STREQ(f.m->job_title, "Preparing game image");
        // Cancelled while the gate is still closed. With the gate open, the job could finish first
        // and the image would be adopted.
        if (k.cancel) launcher_model_cancel_prepare(f.m.get());
        g_gate = 1;
        launcher_model_wait_for_job(f.m.get());
        EXPECT_STREQ(f.m->job_detail, k.detail);
        EXPECT_STREQ(f.m->message, k.message);
        // In the cancelled case the callback was set to return 1, so the refused report must be
        // what keeps the image out.
        EXPECT_EQ(f.m->has_image, k.adopted);
    }
}

// Success reported by the callback does not replace the launcher's own check: the job returns 1,
// but the file has 100 bytes instead of 2097152.
TEST(LauncherJobs, ReportModeRefusesAnUnverifiedImage) {
    JobFixture f;
    f.c.prepare_on_select = 1;
    f.c.prepare_image_report = host_report;
    f.m.init(f.c);
    launcher_model_start_prepare_disc(f.m.get(), f.dir.file("other.bin").c_str());
    launcher_model_wait_for_job(f.m.get());
    EXPECT_FALSE(f.m->has_image);
    // Compares the first 22 characters, exactly the length of the quoted text, and leaves the rest
    // of the sentence open.
    EXPECT_EQ(std::strncmp(f.m->message, "This file is 100 bytes", 22), 0) << f.m->message;
}

// A known dump that carries a digest is an expectation too: an image that
// matches nothing is not kept, even though no dump is accepted.
TEST(LauncherJobs, ReportModeHonoursKnownDumpDigests) {
    static const RecompLauncherCKnownDump dumps[] = {
        {"Rev A", nullptr, nullptr, "DEADBEEF", 0, nullptr}};
    for (bool with_dump : {false, true}) {
        SCOPED_TRACE(with_dump);
        JobFixture f;
        // Removes both expectations that the fixture sets, so the known dump is the one thing that
        // differs between the two rounds.
        f.c.has_expected_crc32 = 0;
        f.c.expected.size = 0;
        if (with_dump) {
            f.c.known_dumps = dumps;
            f.c.known_dump_count = 1;
        }
        f.c.prepare_on_select = 1;
        f.c.prepare_image_report = host_report;
        f.m.init(f.c);
        launcher_model_start_prepare_disc(f.m.get(), f.dir.file("other.bin").c_str());
        launcher_model_wait_for_job(f.m.get());
        // Without a dump there is nothing to compare with and the image is kept. With one, its
        // CRC32 does not match and the image is refused.
        EXPECT_EQ(f.m->has_image, !with_dump);
        EXPECT_STREQ(f.m->message, with_dump ? "The prepared game image could not be verified; "
                                               "previous selection retained."
                                             : "");
    }
}

// Runs a content import through the same job mechanism. Its result goes to mod_message, not to the
// message used by the prepare jobs.
TEST(LauncherJobs, ModImport) {
    static RecompLauncherCModProvider provider{};
    // The provider takes plain function pointers, so this lambda captures nothing; the package
    // name chooses between success and failure.
    provider.import_resource =
        [](void *, const char *pkg, const char *, const char *, const char *src, const char *,
           void (*progress)(void *, const char *, float), void *job, char *msg, size_t n) {
            progress(job, "Copying", 0.25f);
            if (std::strcmp(pkg, "bad") == 0) {
                // A text from the provider is shown as it is. On success msg stays unwritten and
                // the launcher uses its own sentence.
                copy_str(msg, n, "The folder holds no textures.");
                return 0;
            }
            return src[0] != 0 ? 1 : 0;
        };
    struct Case {
        const char *package;
        const char *message;
    } cases[] = {{"good", "Content imported. Changes apply on PLAY."},
                 {"bad", "The folder holds no textures."}};
    for (const Case &k : cases) {
        JobFixture f;
        f.c.mod_provider = &provider;
        f.m.init(f.c);
        launcher_model_start_mod_import(f.m.get(), k.package, "tex", "pack", "/src");
        // Holds even if the worker has already returned, because a job stays busy until the poll
        // collects it.
        EXPECT_TRUE(f.m->job_busy);
        EXPECT_STREQ(f.m->job_title, "Importing game content");
        launcher_model_wait_for_job(f.m.get());
        EXPECT_STREQ(f.m->mod_message, k.message);
        EXPECT_STREQ(f.m->job_title, "");
    }
}

// Serves as rebuild and as both optimise callbacks. It neither reports nor waits, and it succeeds
// for any input path that is not empty.
int host_build(const char *input, char *out, size_t n, char *, size_t,
               void (*)(void *, const char *, float), void *) {
    copy_str(out, n, "/build/tvxq77");
    return input[0] != 0;
}

// A prepare chains a rebuild, which asks for a restart.
TEST(LauncherJobs, PrepareChainsRebuildAndRestart) {
    JobFixture f;
    // The first flag lets a successful prepare start the rebuild, the second lets a successful
    // rebuild ask for a restart.
    f.c.build_after_prepare = 1;
    f.c.restart_after_build = 1;
    f.c.rebuild = host_build;
    f.m.init(f.c);
    g_output = f.dir.file("game.bin");
    launcher_model_start_prepare_disc(f.m.get(), f.dir.file("game.bin").c_str());
    // One wait covers both jobs: it returns after the chained rebuild has ended as well, so the
    // checks see the final state.
    launcher_model_wait_for_job(f.m.get());
    EXPECT_STREQ(f.m->rebuilt_program_path, "/build/tvxq77");
    EXPECT_STREQ(f.m->job_detail, "Build complete \xE2\x80\x94 restarting\xE2\x80\xA6");
    EXPECT_EQ(f.m->action, kActionRestart);
}

// Kind 3 uses pgo_optimize and kind 4 uses fmv_timing_optimize. Without a callback the job still
// starts, and the failure shows up as a message once it is collected.
TEST(LauncherJobs, OptimizeKinds) {
    struct Case {
        int kind;
        bool offered;
        const char *detail;
        const char *message;
    } cases[] = {
        {3, true, "FMV optimize complete.", ""},
        {4, true, "FMV timing applied.", ""},
        {3, false, "", "No PGO optimize callback."},
        {4, false, "", "No FMV timing optimize callback."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kind);
        JobFixture f;
        if (k.offered) f.c.pgo_optimize = f.c.fmv_timing_optimize = host_build;
        f.m.init(f.c, f.dir.file("game.bin").c_str());
        launcher_model_start_optimize(f.m.get(), k.kind, "Working");
        ASSERT_TRUE(f.m->job_busy);
        launcher_model_wait_for_job(f.m.get());
        EXPECT_STREQ(f.m->job_detail, k.detail);
        EXPECT_STREQ(f.m->message, k.message);
    }
}

// Only a feature that is both enabled and marked as forcing vsync off may be named. Feature 0
// forces it but is disabled, feature 1 is enabled but does not force it, and feature 2 does both,
// so the answer is "turbo".
TEST(LauncherValues, VsyncForcedOffByAMod) {
    static RecompLauncherCModProvider provider{};
    provider.features = [](void *) { return 3; };
    provider.feature_get = [](void *, int i, RecompLauncherCModFeature *f) {
        copy_str(f->id, sizeof f->id, i == 2 ? "turbo" : "other");
        f->enabled = i != 0;
        f->forces_vsync_off = i != 1;
        return 1;
    };
    RecompLauncherCConfig c = genesis_config(0);
    // Without a provider there is nothing to ask, and the result is null.
    Model none;
    none.init(c);
    EXPECT_EQ(launcher_model_vsync_forced_off_by(none.get()), nullptr);
    c.mod_provider = &provider;
    Model m;
    m.init(c);
    EXPECT_STREQ(launcher_model_vsync_forced_off_by(m.get()), "turbo");
}

// The caller's text comes first; if it is null or empty, the configured text for that kind is
// used.
TEST(LauncherJobs, OptimizeDetailLine) {
    struct Case {
        int kind;
        const char *argument;
        const char *want;
    } cases[] = {
        {3, "From the view", "From the view"},
        {3, nullptr, "Training the FMV build"},
        {4, "", "Regenerating FMV timing"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kind);
        JobFixture f;
        f.c.setup_wizard_enabled = 0;  // the optimisation jobs stay without it
        f.c.pgo_optimize = f.c.fmv_timing_optimize = host_build;
        f.c.pgo_detail_text = "Training the FMV build";
        f.c.fmv_timing_detail_text = "Regenerating FMV timing";
        f.m.init(f.c, f.dir.file("game.bin").c_str());
        g_gate = 0;
        launcher_model_start_optimize(f.m.get(), k.kind, k.argument);
        ASSERT_TRUE(f.m->job_busy);
        // Read before the first poll, so the result of the job cannot have replaced the starting
        // text yet.
        EXPECT_STREQ(f.m->job_detail, k.want);
        g_gate = 1;
        launcher_model_wait_for_job(f.m.get());
    }
}

// On a disc console a failed prepare verifies the chosen disc again; another
// known disc is reported once it appears and stays reported.
int g_disc_verdict;
// Ignores the path and reports whatever verdict the test has set, so the same disc can appear to
// change between two checks.
int verify_as(const char *, LauncherDiscVerify *v) {
    v->disc_verdict = g_disc_verdict;
    return 1;
}

// Verdict 3 after the job raises disc_mismatch if the verdict was different before or the flag was
// already set. Thus 1 to 3 raises it, 3 to 3 leaves it as it was, and 3 to 1 clears it.
TEST(LauncherJobs, FailedPrepareVerifiesTheDiscAgain) {
    struct Case {
        int before, after;
        bool flagged_before;
        bool want;
    } cases[] = {
        {1, 3, false, true},   // became another known disc
        {3, 3, false, false},  // was already another disc, not newly
        {3, 3, true, true},    // stays reported
        {3, 1, true, false},   // verified now
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.before << "->" << k.after);
        TempDir dir;
        write_text(dir.file("disc.cue"), "FILE");
        RecompLauncherCConfig c{};
        c.console_name = "PLAYSTATION";
        c.setup_wizard_enabled = 1;
        c.sidecars_disabled = 1;
        c.prepare_image_progress = host_prepare;
        c.verify_disc = verify_as;
        g_disc_verdict = k.before;
        g_result = 0;
        g_gate = 1;
        g_output.clear();
        Model m;
        m.init(c, dir.file("disc.cue").c_str());
        // Init has already verified the disc once with the earlier verdict, which is the value the
        // later check is compared with.
        ASSERT_EQ(m->disc_verify.disc_verdict, k.before);
        // Set by hand after init, to imitate a mismatch that had been reported before the job.
        m->disc_mismatch = k.flagged_before;
        // Changed between init and the job, so the new value in disc_verify proves that the disc
        // was checked a second time.
        g_disc_verdict = k.after;
        launcher_model_start_prepare_disc(m.get(), dir.file("disc.cue").c_str());
        launcher_model_wait_for_job(m.get());
        EXPECT_STREQ(m->message, "Disc prepare failed.");
        EXPECT_EQ(m->disc_verify.disc_verdict, k.after);
        EXPECT_EQ(m->disc_mismatch, k.want);
    }
    // This test sets the globals without the fixture, so it puts the result back to success for
    // whatever runs next.
    g_result = 1;
}

// The import is refused before a job starts, and the reason goes to dlc_status together with
// dlc_failed.
TEST(LauncherJobs, DlcImportNeedsTheSystemKey) {
    static const char *s_key = "";
    static const RecompLauncherCSystemMedia media{1, &s_key, nullptr, nullptr};
    RecompLauncherCConfig c{};
    c.system_media = &media;
    // Would report success if it were called, so the failure can come only from the launcher's own
    // check.
    c.dlc_import = [](void *, const char *, char *, size_t) { return 1; };
    Model m;
    m.init(c);
    const char *paths[] = {"/dlc/a.pkg"};
    launcher_model_import_dlcs(m.get(), paths, 1);
    EXPECT_FALSE(m->job_busy);
    EXPECT_STREQ(m->dlc_status, "Common key required in Settings");
    EXPECT_TRUE(m->dlc_failed);
}

}  // namespace
