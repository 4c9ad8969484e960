// Choosing a BIOS through the host's judgement, the tentative retail BIOS of
// the set-up wizard, and the jobs that keep or restore it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_jobs.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// Counts the calls of judge, so that a test can prove the host was not asked. It is global, like
// the job result below, because the callbacks are plain functions without captures; the fixture
// resets both.
int g_checks;
int g_bios_job_result;

// usable: "good"; needs building: "retail"; refused: anything else.
int judge(void *, const char *path, const char *, LauncherBiosCheck *r) {
    ++g_checks;
    // An empty path is judged usable, which is what lets RequestPath clear the chosen file and
    // still find the BIOS ready.
    if (!*path) {
        r->usable = 1;
        return 1;
    }
    // The verdict depends on the path alone, and the return value is 1 in every case. "junk.bin"
    // matches neither word and so comes back neither usable nor buildable.
    r->usable = std::strstr(path, "good") != nullptr;
    r->needs_build = std::strstr(path, "retail") != nullptr;
    return 1;
}

// Builds a model around four small files and the fake host. The members are destroyed in reverse
// order, so the model goes before the configuration it was given and the folder that holds its
// files.
struct BiosFixture {
    TempDir dir;
    RecompLauncherCConfig c{};
    Model m;
    BiosFixture(bool wizard = false) {
        for (const char *f : {"good.bin", "retail.bin", "junk.bin", "other-good.bin"})
            write_text(dir.file(f), "x");
        c.console_name = "PLAYSTATION";
        c.uses_bios = 1;
        c.bios_check = judge;
        c.sidecars_disabled = 1;
        c.setup_wizard_enabled = wizard;
        c.prepare_bios = [](const char *, char *msg, size_t n,
                            void (*)(void *, const char *, float), void *) {
            // The text is written only on failure; the job tests look for it in the model's
            // message.
            if (!g_bios_job_result) copy_str(msg, n, "Compiler missing.");
            return g_bios_job_result;
        };
        // Set before init, so that a test starts from the same values whatever the one before it
        // did.
        g_checks = 0;
        g_bios_job_result = 1;
        m.init(c);
    }
    // Resolves the path fully, because the model stores resolved paths and a temporary folder may
    // lie behind a symbolic link. The file must exist, as canonical throws otherwise.
    std::string file(const char *name) {
        return std::filesystem::canonical(dir.file(name)).string();
    }
};

TEST(LauncherBios, RequestPath) {
    BiosFixture f;
    launcher_model_request_bios_path(f.m.get(), f.file("good.bin").c_str());
    EXPECT_EQ(std::string(f.m->settings.BiosPath), f.file("good.bin"));
    EXPECT_TRUE(f.m->bios_ready);
    // The same file again (after resolving) asks the host nothing.
    int checks = g_checks;
    // A different spelling of the stored file. The unchanged counter shows that the comparison is
    // made on resolved paths.
    launcher_model_request_bios_path(f.m.get(), (f.dir.path + "/./good.bin").c_str());
    EXPECT_EQ(g_checks, checks);

    launcher_model_request_bios_path(f.m.get(), f.file("junk.bin").c_str());
    EXPECT_TRUE(f.m->bios_rejected);
    EXPECT_STREQ(f.m->bios_status, "That file is not a usable BIOS.");
    // A refused file sets the status only; the BIOS chosen before stays in use.
    EXPECT_EQ(std::string(f.m->settings.BiosPath), f.file("good.bin"));

    // Outside the wizard, a retail BIOS asks for confirmation first.
    launcher_model_request_bios_path(f.m.get(), f.file("retail.bin").c_str());
    EXPECT_TRUE(f.m->bios_confirm_requested);
    EXPECT_EQ(std::string(f.m->bios_awaiting_build), f.file("retail.bin"));
    EXPECT_EQ(std::string(f.m->settings.BiosPath), f.file("good.bin"));

    launcher_model_request_bios_path(f.m.get(), "");
    EXPECT_STREQ(f.m->settings.BiosPath, "");
    EXPECT_TRUE(f.m->bios_ready);
}

TEST(LauncherBios, TentativeRetailBiosAndItsJob) {
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        BiosFixture f(true);
        // Gives the model an earlier choice, which the failing run has to put back.
        launcher_model_request_bios_path(f.m.get(), f.file("good.bin").c_str());
        // An open set-up is what makes the retail BIOS tentative: it goes into BiosPath at once
        // instead of waiting for confirmation.
        f.m->setup_open = true;
        launcher_model_request_bios_path(f.m.get(), f.file("retail.bin").c_str());
        EXPECT_TRUE(f.m->bios_tentative);
        EXPECT_EQ(std::string(f.m->settings.BiosPath), f.file("retail.bin"));
        EXPECT_TRUE(launcher_model_bios_prepare_available(f.m.get()));
        // Has to come after the fixture is built, since its constructor sets the result to 1.
        g_bios_job_result = result;
        lm_bios_kick_generate(f.m.get());
        ASSERT_TRUE(f.m->job_busy);
        EXPECT_STREQ(f.m->job_title, "Prepare this BIOS");
        // The outcome is applied by the time this returns, so the model may be examined only after
        // it. Either way the choice stops being tentative.
        launcher_model_wait_for_job(f.m.get());
        EXPECT_FALSE(f.m->bios_tentative);
        if (result) {
            EXPECT_EQ(std::string(f.m->settings.BiosPath), f.file("retail.bin"));
            EXPECT_STREQ(f.m->job_detail, "BIOS ready.");
        } else {
            EXPECT_EQ(std::string(f.m->settings.BiosPath), f.file("good.bin"));
            EXPECT_STREQ(f.m->message, "Compiler missing.");
        }
    }
}

TEST(LauncherBios, KickWithoutWizardRollsBack) {
    BiosFixture f;
    // The tentative state is written by hand because the wizard is disabled here. The kick then
    // starts no job and restores the path kept in bios_previous_path.
    f.m->bios_tentative = true;
    copy_str(f.m->bios_previous_path, 512, "/prev.bin");
    copy_str(f.m->settings.BiosPath, 512, "/tent.bin");
    lm_bios_kick_generate(f.m.get());
    EXPECT_STREQ(f.m->settings.BiosPath, "/prev.bin");
    EXPECT_FALSE(f.m->job_busy);
}

TEST(LauncherBios, BlocksPlayAndRegenBlocker) {
    BiosFixture f(true);
    f.m->has_image = true;
    copy_str(f.m->image_size_text, 48, "1.00 MB (8 Mbit)");
    f.m->disc_verify.disc_verdict = 1;
    copy_str(f.m->settings.BiosPath, 512, "/b/retail.bin");
    f.m->bios_needs_build = true;
    EXPECT_TRUE(launcher_model_bios_blocks_play(f.m.get()));
    EXPECT_EQ(launcher_model_setup_bios_regen_blocker(f.m.get()), nullptr);  // prepare_bios exists
    f.m->prepare_bios = nullptr;
    EXPECT_STREQ(launcher_model_setup_bios_regen_blocker(f.m.get()),
                 "Generate is unavailable (project/SDK not found)");
    f.m->job_busy = true;
    // The running job is reported ahead of the absent builder, although prepare_bios is still
    // null.
    EXPECT_STREQ(launcher_model_setup_bios_regen_blocker(f.m.get()),
                 "Wait for the current job to finish");
    // The same unbuilt BIOS blocked Play above; with no builder and a job running it no longer
    // does.
    EXPECT_FALSE(launcher_model_bios_blocks_play(f.m.get()));
    EXPECT_TRUE(launcher_model_bundled_bios_offered(f.m.get()));
}

// A retail BIOS chosen with the wizard closed only waits for confirmation:
// BiosPath never held it, so a failed job has nothing to put back.
TEST(LauncherBios, FailedJobKeepsAnUnreplacedBios) {
    BiosFixture f(true);
    // The wizard is enabled but closed, which is the difference from the tentative case.
    f.m->setup_open = false;
    launcher_model_request_bios_path(f.m.get(), f.file("good.bin").c_str());
    launcher_model_request_bios_path(f.m.get(), f.file("retail.bin").c_str());
    EXPECT_TRUE(f.m->bios_confirm_requested);
    EXPECT_FALSE(f.m->bios_tentative);
    EXPECT_EQ(std::string(f.m->bios_awaiting_build), f.file("retail.bin"));
    g_bios_job_result = 0;
    lm_bios_kick_generate(f.m.get());
    ASSERT_TRUE(f.m->job_busy);
    launcher_model_wait_for_job(f.m.get());
    EXPECT_STREQ(f.m->message, "Compiler missing.");
    EXPECT_EQ(std::string(f.m->settings.BiosPath), f.file("good.bin"));
    // The failed job also drops the waiting file, so no confirmation remains open for it.
    EXPECT_STREQ(f.m->bios_awaiting_build, "");
}

}  // namespace
