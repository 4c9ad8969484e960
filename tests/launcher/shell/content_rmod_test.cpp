// The Custom Content view over a host importer that installs ".rmod"
// archives through the mod runtime's own install and nothing else: a good
// archive appears in the installed list, a damaged or refused one fails
// with the runtime's reason and leaves what was installed as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"
#include "mods/rmod.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"
#include "tests/mods/mod_fixture.h"

namespace fs = std::filesystem;

namespace {

// One content type, ".rmod" packages; each import is one rmod_install.
struct RuntimeImporter {
    RecompLauncherCCustomContentOps ops{};
    modtest::ModFolder folder;
    modtest::Handle handle;
    RecompLauncherCCustomContentStatus status{};

    // Fills the table with captureless lambdas, which convert to plain function pointers. Those
    // that need the importer get it back through user, so the object must stay where it was built:
    // in a copy, ops.user would still point at the first one.
    RuntimeImporter() {
        ops.user = this;
        ops.description = "Packages installed by the mod runtime.";
        ops.last_error = [](void *u) { return rmod_error(of(u).handle); };
        ops.type_count = [](void *) { return 1; };
        ops.type_get = [](void *, int, RecompLauncherCCustomContentType *t) {
            copy_str(t->id, sizeof t->id, "package");
            copy_str(t->file_patterns, sizeof t->file_patterns, "*.rmod");
            copy_str(t->filter_label, sizeof t->filter_label, "Mod packages");
            return 1;
        };
        // The count and the items come from the runtime at each call, so the importer has no list
        // of its own that could go stale.
        ops.installed_count = [](void *u) {
            return static_cast<int>(rmod_feature_count(of(u).handle));
        };
        ops.installed_get = [](void *u, int i, RecompLauncherCCustomContentItem *out) {
            rmod_feature_info info{};
            if (!rmod_feature_at(of(u).handle, static_cast<uint64_t>(i), &info)) return 0;
            copy_str(out->id, sizeof out->id, info.package_id);
            copy_str(out->name, sizeof out->name, info.name);
            return 1;
        };
        // The whole import happens inside this call. It returns 1 even when the install fails; the
        // outcome is in status, with state 2 for success and 3 for failure with a reason.
        ops.start_import = [](void *u, const char *, const char *path, const char *, const char *) {
            RuntimeImporter &h = of(u);
            // Cleared first, so that a success does not carry the error text of an earlier import.
            h.status = RecompLauncherCCustomContentStatus{};
            h.status.progress = -1;
            if (rmod_install(h.handle, path)) {
                h.status.state = 2;
            } else {
                h.status.state = 3;
                // The runtime's reason is copied at once, before a later call on the handle can
                // replace it.
                std::string why = "Not imported: ";
                why += rmod_error(h.handle);
                copy_str(h.status.text, sizeof h.status.text, why.c_str());
            }
            return 1;
        };
        ops.status = [](void *u, RecompLauncherCCustomContentStatus *out) {
            *out = of(u).status;
            return 1;
        };
    }
    static RuntimeImporter &of(void *u) { return *static_cast<RuntimeImporter *>(u); }
};

// Runs the view on a model whose content table is host_.ops, so an import goes from the pick
// through the model to rmod_install, and its status comes back through the poll in draw.
class ContentThroughRuntime : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        // The modal state is global, so it is reset before and after each test to keep an open
        // popup from reaching the next.
        g_view_modals = LauncherViewModals{};
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a runtime
        // that did not start.
        ASSERT_EQ(rmod_initialize(host_.handle, host_.folder.root.c_str(), "tvxq77",
                                  host_.folder.rom_hex.c_str()),
                  1)
            << rmod_error(host_.handle);
        RecompLauncherCConfig c = lm_test::genesis_config(0);
        c.custom_content_ops = &host_.ops;
        model_.init(c);
    }
    void TearDown() override {
        g_view_modals = LauncherViewModals{};
        ThemedImGui::TearDown();
    }
    std::string draw() {
        frame([&] {
            // Polled before drawing, so the frame shows the result of an import that has just
            // ended.
            launcher_model_custom_content_poll(model_.get());
            draw_custom_content(model_.get(), theme_);
        });
        return drawn::drawn_text();
    }
    // The pick of `path` as the view makes it, then the name popup's import.
    void import(const fs::path &path) {
        RecompLauncherCCustomContentType type{};
        host_.ops.type_get(host_.ops.user, 0, &type);
        // The variable is set only around the pick, so that the path can be handed in by
        // builtin_picker_finish with nobody at a dialog.
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        content_pick(model_.get(), type);
        builtin_picker_finish(path.c_str());
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        g_picker = BuiltinPickerState{};
        // The pick must have opened the name popup, since the import below takes its type, path
        // and name from that state.
        ASSERT_TRUE(g_view_modals.custom_content_import);
        // v refers to the global itself, so the import has to run before the reset below empties
        // it.
        const LauncherViewModals &v = g_view_modals;
        launcher_model_custom_content_import(model_.get(), v.content_type_id, v.content_path,
                                             v.content_name);
        g_view_modals = LauncherViewModals{};
        draw();
    }
    RuntimeImporter host_;
    lm_test::Model model_;
};

TEST_F(ContentThroughRuntime, GoodArchiveInstallsBadOnesLoseNothing) {
    modtest::ModFolder &f = host_.folder;
    const fs::path good = f.archive(
        "kits.rmod", modtest::manifest("kits", "1.0.0", modtest::feature("home"), f.rom_hex),
        {{"kits/home.bin", "home colours"}});
    import(good);
    std::string text = draw();
    EXPECT_TRUE(drawn::contains(text, "Import complete.")) << text;
    EXPECT_TRUE(drawn::contains(text, "F home")) << "listed from the runtime's catalog";
    EXPECT_TRUE(drawn::contains(text, "Packages installed by the mod runtime."));
    // The folder is made of package id and version, and the archive's own kits/home.bin goes
    // beneath it, hence the second "kits".
    const fs::path installed = f.root / "packages/kits/1.0.0/kits/home.bin";
    ASSERT_TRUE(fs::exists(installed));

    // Each row is an archive that must be refused, with the text that the view has to show. The
    // fourth uses the good archive again, which fails only because its version is already
    // installed.
    struct Case {
        const char *what;
        fs::path archive;
        const char *shown;
    } cases[] = {
        {"not a ZIP", f.dir / "junk.rmod", "Not imported: not a ZIP archive"},
        {"a damaged manifest", f.archive("bad.rmod", "junk\n"),
         "Not imported: invalid manifest line 1"},
        {"a path out of the package",
         f.archive("escape.rmod", modtest::manifest("kits", "2.0.0", "", f.rom_hex),
                   {{"../../evil", "x"}}),
         "Not imported: unsafe ZIP path: ../../evil"},
        {"the same version again", good, "Not imported: kits 1.0.0 is already installed"},
        {"another extension", f.dir / "kits.zip",
         "Not imported: Recomp mod archives must use the .rmod extension"},
    };
    // The table above only names these two files; they are written here, before the loop imports
    // them.
    modtest::write_file(f.dir / "junk.rmod", "not an archive");
    modtest::write_file(f.dir / "kits.zip", "");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The old result is taken away and a frame drawn, so the text checked next belongs to this
        // case and not to the one before.
        host_.status.state = 0;
        draw();
        import(c.archive);
        text = draw();
        EXPECT_TRUE(drawn::contains(text, c.shown)) << text;
        EXPECT_TRUE(drawn::contains(text, "F home")) << "the earlier install stays listed";
        // A refusal must leave no trace: the installed file keeps its bytes, and neither the
        // escaping file nor a 2.0.0 folder may appear.
        EXPECT_EQ(modtest::read_file(installed), "home colours");
        EXPECT_FALSE(fs::exists(f.dir / "evil"));
        EXPECT_FALSE(fs::exists(f.root / "packages/kits/2.0.0"));
        // rfind with position 0 can match only at the start, so it gives 0 just for names that
        // begin with ".staging-". None may be left in the root after a refused install.
        for (const auto &e : fs::directory_iterator(f.root))
            EXPECT_NE(e.path().filename().string().rfind(".staging-", 0), 0u) << e.path();
    }
}

}  // namespace
