// The Play gate, set-up readiness, the view switch, BIOS state and system
// files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "base/crc32.h"
#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_gate.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// A model with a valid image that is ready to play. `dir` is declared before `m`, so the model is
// destroyed while its folder still exists.
struct GateFixture {
    TempDir dir;
    Model m;
    GateFixture() {
        auto rom = image_bytes(0x200000);
        write_bytes(dir.file("game.bin"), rom);
        // The reference checksum is computed from the very bytes written to the file, so the image
        // matches and a test can then break one condition at a time.
        m.init(genesis_config(base_crc32(0, rom.data(), rom.size())), dir.file("game.bin").c_str());
    }
};

TEST(LauncherGate, EachConditionBlocksPlay) {
    struct Case {
        const char *what;
        std::function<void(LauncherModel *)> change;
    } cases[] = {
        {"pending choice", [](LauncherModel *m) { m->pending_prepare = true; }},
        {"no image", [](LauncherModel *m) { m->has_image = false; }},
        {"unreadable", [](LauncherModel *m) { copy_str(m->image_size_text, 48, "--"); }},
        {"wrong image", [](LauncherModel *m) { m->verdict = 4; }},
        {"job running", [](LauncherModel *m) { m->job_busy = true; }},
        {"patch without a path",
         [](LauncherModel *m) {
             // Offering the patch and switching it on is not enough to play. The fixture sets no
             // patch path, so the gate has to close even with the verdict set to 1.
             m->rom_patch_offered = true;
             m->settings.RomPatchEnabled = 1;
             m->verdict = 1;
         }},
        {"BIOS not ready",
         [](LauncherModel *m) {
             // Both fields are needed, because the fixture's build does not use a BIOS and the
             // ready flag would otherwise not matter.
             m->uses_bios = true;
             m->bios_ready = false;
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // A new fixture for each row keeps one row's change from blocking the next.
        GateFixture f;
        // Checking first that play is allowed ties the refusal below to this row's change and not
        // to a fault in the set-up.
        ASSERT_TRUE(launcher_model_can_launch(f.m.get()));
        k.change(f.m.get());
        EXPECT_FALSE(launcher_model_can_launch(f.m.get()));
    }
    EXPECT_FALSE(launcher_model_can_launch(nullptr));
}

TEST(LauncherGate, NoReferenceAllowsAnyReadableImage) {
    TempDir dir;
    write_bytes(dir.file("x.bin"), image_bytes(1000));
    RecompLauncherCConfig c{};
    c.console_name = "SEGA GENESIS";
    Model m;
    m.init(c, dir.file("x.bin").c_str());
    // Without a reference there is nothing to compare with, so the verdict is 2 rather than the 4
    // used above for a wrong image, and play stays open.
    EXPECT_EQ(m->verdict, 2);
    EXPECT_TRUE(launcher_model_can_launch(m.get()));
}

TEST(LauncherGate, ViewsAndMods) {
    GateFixture f;
    launcher_model_set_view(f.m.get(), kViewSettings);
    EXPECT_EQ(f.m->view, kViewSettings);
    launcher_model_set_view(f.m.get(), kViewCustomContent);
    // A refused view change keeps the view that was open, here the settings. It does not fall back
    // to the dashboard.
    EXPECT_EQ(f.m->view, kViewSettings);
    EXPECT_TRUE(launcher_model_can_open_mods(f.m.get()));
    f.m->job_busy = true;
    EXPECT_FALSE(launcher_model_can_open_mods(f.m.get()));
    // The busy flag is cleared before the lock is set, so the next refusal can come only from
    // settings_locked.
    f.m->job_busy = false;
    f.m->settings_locked = true;
    EXPECT_FALSE(launcher_model_can_open_mods(f.m.get()));
    EXPECT_FALSE(launcher_model_custom_content_busy(f.m.get()));

    // The netplay group flag follows the host-enabled netplay views.
    RecompLauncherCNetplayCallbacks np{};
    // The fixture's configuration has no netplay, so the table and its flag are both set by hand
    // before the lobby is opened.
    f.m->netplay = &np;
    f.m->cap_netplay = true;
    launcher_model_set_view(f.m.get(), kViewLobby);
    EXPECT_TRUE(f.m->netplay_group_active);
    launcher_model_set_view(f.m.get(), kViewSettings);
    // Settings opened from the lobby stay in the netplay group, while the dashboard ends it. The
    // flag therefore depends on the path taken and not just on the current view.
    EXPECT_TRUE(f.m->netplay_group_active);
    launcher_model_set_view(f.m.get(), kViewDashboard);
    EXPECT_FALSE(f.m->netplay_group_active);
}

TEST(LauncherBios, StatusWithoutACallback) {
    TempDir dir;
    write_text(dir.file("bios.bin"), "x");
    struct Case {
        // Without a probe, an empty path means the built-in choice and is ready. A path that is
        // given has to exist, and a missing file is not replaced by OpenBIOS.
        std::string path;
        bool ready;
        const char *status;
    } cases[] = {
        {"", true, "Using OpenBIOS."},
        {dir.file("bios.bin"), true, ""},
        {dir.file("gone.bin"), false, "BIOS file not found."},
    };
    for (const Case &k : cases) {
        RecompLauncherCConfig c{};
        c.uses_bios = 1;
        LauncherSettings s{};
        copy_str(s.BiosPath, sizeof s.BiosPath, k.path.c_str());
        Model m;
        m.init(c, "", &s);
        EXPECT_EQ(m->bios_ready, k.ready) << k.path;
        EXPECT_STREQ(m->bios_status, k.status);
    }
}

TEST(LauncherBios, HostJudgesTheCandidate) {
    RecompLauncherCConfig c{};
    c.uses_bios = 1;
    c.bios_probe = [](const char *path, LauncherBiosCheck *r) {
        // Returning 0 means that the check itself failed. The model then shows its own message and
        // is not ready, so with a probe an empty path no longer counts as OpenBIOS.
        if (!*path) return 0;
        r->needs_build = std::strstr(path, "retail") != nullptr;
        // The two flags are opposites here. "/b/retail.bin" contains "retail", so it needs a build
        // and is not usable, which keeps bios_ready false although the probe succeeded.
        r->usable = !r->needs_build;
        std::snprintf(r->text, sizeof r->text, "checked %s", path);
        return 1;
    };
    LauncherSettings s{};
    Model none;
    none.init(c, "", &s);
    EXPECT_FALSE(none->bios_ready);
    EXPECT_STREQ(none->bios_status, "BIOS verification failed.");
    copy_str(s.BiosPath, sizeof s.BiosPath, "/b/retail.bin");
    Model retail;
    retail.init(c, "", &s);
    EXPECT_FALSE(retail->bios_ready);
    EXPECT_TRUE(retail->bios_needs_build);
    // The probe's text reaches the status line word for word.
    EXPECT_STREQ(retail->bios_status, "checked /b/retail.bin");
}

// A host table of system files whose callbacks reach it through ops.user, its own address, so it
// must not be copied while in use. It has room for 20 rows because one case reports 17.
struct Files {
    RecompLauncherCSystemFile rows[20];
    int count = 0;
    int set_calls = 0;
    RecompLauncherCSystemFileOps ops{};
    Files() {
        ops.user = this;
        ops.count = [](void *u) { return static_cast<Files *>(u)->count; };
        ops.get = [](void *u, int i, RecompLauncherCSystemFile *out) {
            *out = static_cast<Files *>(u)->rows[i];
            return 1;
        };
        ops.set = [](void *u, const char *, const char *) {
            // The call is counted and then refused with 0, which lets a test tell a refusal by the
            // host from a request that never reached it.
            ++static_cast<Files *>(u)->set_calls;
            return 0;
        };
    }
    void add(const char *id, bool required, bool accepted, const char *path = "/f") {
        // There is no check against the 20 rows, so callers must stay within them. The row is
        // cleared on the next line because the array has no initial values.
        RecompLauncherCSystemFile &r = rows[count++];
        r = RecompLauncherCSystemFile{};
        copy_str(r.id, sizeof r.id, id);
        copy_str(r.path, sizeof r.path, path);
        r.required = required;
        r.accepted = accepted;
    }
};

TEST(LauncherSystemFiles, Readiness) {
    struct Case {
        const char *what;
        std::function<void(Files &)> fill;
        bool ready;
        int set_calls;  // a unique id reaches the host, which refuses it
    } cases[] = {
        {"all accepted",
         [](Files &f) {
             f.add("a", true, true);
             // An optional file that was not accepted does not hold back readiness; a required one
             // does, as the next row shows.
             f.add("b", false, false);
         },
         true, 1},
        {"required refused", [](Files &f) { f.add("a", true, false); }, false, 1},
        {"required without path", [](Files &f) { f.add("a", true, true, ""); }, false, 1},
        {"duplicate ids",
         [](Files &f) {
             // Both entries are optional and accepted, so the shared id is the sole reason for not
             // being ready. Setting "a" would be ambiguous and must not reach the host.
             f.add("a", false, true);
             f.add("a", false, true);
         },
         false, 0},
        {"seventeen entries",
         [](Files &f) {
             for (int i = 0; i < 17; ++i) f.add("a", false, true);
         },
         false, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Files files;
        k.fill(files);
        RecompLauncherCConfig c{};
        c.system_file_ops = &files.ops;
        Model m;
        m.init(c);
        EXPECT_EQ(launcher_model_system_files_ready(m.get()), k.ready);
        // False is expected in each row, since the fake host refuses as well. The call count on
        // the next line shows whether the model or the host said no.
        EXPECT_FALSE(launcher_model_set_system_file(m.get(), "a", "/p"));
        EXPECT_EQ(files.set_calls, k.set_calls);
        if (k.set_calls) {
            EXPECT_STREQ(m->system_file_note, "This system file was not accepted.");
        }
    }
}

// A system file can change how the disc reads (a key, a patch): the chosen
// disc is verified again after the host took it.
int g_verifies;
TEST(LauncherSystemFiles, SettingOneVerifiesTheDiscAgain) {
    TempDir dir;
    write_text(dir.file("disc.cue"), "FILE");
    Files files;
    files.add("key", true, true);
    // Replaces the refusing callback, as the disc is verified again only after the host has taken
    // the file.
    files.ops.set = [](void *, const char *, const char *) { return 1; };
    RecompLauncherCConfig c{};
    c.console_name = "PLAYSTATION";
    c.system_file_ops = &files.ops;
    c.verify_disc = [](const char *, LauncherDiscVerify *v) {
        // The first check gives verdict 3 and later ones give 1, so the model's verdict shows
        // which check it comes from. The counter is global because the lambda cannot capture.
        v->disc_verdict = ++g_verifies == 1 ? 3 : 1;
        return 1;
    };
    // The reset has to come before init, which already verifies the chosen disc once.
    g_verifies = 0;
    Model m;
    m.init(c, dir.file("disc.cue").c_str());
    ASSERT_EQ(m->disc_verify.disc_verdict, 3);
    EXPECT_TRUE(launcher_model_set_system_file(m.get(), "key", "/keys/console.bin"));
    // Two calls in total: one from init and exactly one from setting the file.
    EXPECT_EQ(g_verifies, 2);
    EXPECT_EQ(m->disc_verify.disc_verdict, 1);
    EXPECT_STREQ(m->system_file_note, "");
}

}  // namespace
