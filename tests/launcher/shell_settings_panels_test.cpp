// The settings panels sibling consoles draw, driven headless on synthetic
// configurations: the audio panel's MSU-1 packs, managed soundtracks and the
// low-latency buffer row, and the system panel's files and BIOS rows.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/file_browser.h"
#include "launcher/shell/panels.h"
#include "launcher/shell/panels_settings.h"
#include "launcher/shell/pick_requests.h"
#include "launcher/shell/views.h"
#include "tests/launcher/model_test_util.h"
#include "tests/launcher/shell_drawn_text.h"
#include "tests/launcher/shell_themed_fixture.h"

namespace {

using drawn::contains;
using drawn::drawn_text;
using drawn::text_position;
using lm_test::Model;

// Draws one panel body per frame in the test window; clicks by label.
class PanelTest : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        // Makes file requests open the built-in picker, whose state is the global g_picker. The
        // tests can then read its title and patterns and answer it without a dialog on the screen.
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        // Picker and dialog state are globals that outlive a test, so they are reset both here and
        // in TearDown; an open dialog left behind would block buttons in the next test.
        g_picker = BuiltinPickerState{};
        g_view_modals = LauncherViewModals{};
    }
    void TearDown() override {
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        g_picker = BuiltinPickerState{};
        g_view_modals = LauncherViewModals{};
        ThemedImGui::TearDown();
    }

    template <typename F>
    std::string frames(F &&draw, int n = 3) {
        // Several frames are drawn because Dear ImGui settles sizes and newly opened popups a
        // frame late, so text from the first frame may be incomplete or out of place.
        for (int i = 0; i < n; ++i) frame(draw);
        return drawn_text();
    }
    // Clicks the first drawing of `label` (pressed one frame, released the
    // next) and draws one more frame; false when it was not drawn.
    template <typename F>
    bool click(F &&draw, const char *label) {
        // Drawn first so that the position found below belongs to the current layout and not to
        // what an earlier step left on the screen.
        frames(draw);
        const ImVec2 at = text_position(label);
        if (at.x < 0) return false;
        ImGuiIO &io = ImGui::GetIO();
        // The mouse rests on the label for one frame before the press, so the item is already
        // hovered when the button goes down. Press and release need separate frames, because an
        // ordinary Dear ImGui button fires on the release.
        io.MousePos = at;
        frame(draw);
        io.MouseDown[0] = true;
        frame(draw);
        io.MouseDown[0] = false;
        frame(draw);
        return true;
    }
};

// ---- Audio -----------------------------------------------------------------------------

struct FakeMods {
    RecompLauncherCModProvider table{};
    std::vector<RecompLauncherCModFeature> features;
    std::vector<RecompLauncherCModOption> options;
    // Logs attempts, not successes: set_option adds its entry before it returns `accept`, so
    // refused writes are listed too.
    std::vector<std::string> sets;
    int accept = 1;

    FakeMods() {
        // The callbacks cast this pointer back to the object, so a FakeMods has to stay where it
        // was built; a copy's table would still lead to the original.
        table.user = this;
        table.features = [](void *u) {
            return static_cast<int>(static_cast<FakeMods *>(u)->features.size());
        };
        table.feature_get = [](void *u, int i, RecompLauncherCModFeature *out) {
            auto *self = static_cast<FakeMods *>(u);
            if (i < 0 || i >= static_cast<int>(self->features.size())) return 0;
            *out = self->features[static_cast<size_t>(i)];
            return 1;
        };
        table.option_get = [](void *u, const char *, const char *, int i,
                              RecompLauncherCModOption *out) {
            auto *self = static_cast<FakeMods *>(u);
            if (i < 0 || i >= static_cast<int>(self->options.size())) return 0;
            *out = self->options[static_cast<size_t>(i)];
            return 1;
        };
        table.set_option = [](void *u, const char *pkg, const char *id, const char *opt,
                              const char *value) {
            auto *self = static_cast<FakeMods *>(u);
            self->sets.push_back(std::string(pkg) + "/" + id + "/" + opt + "=" + value);
            return self->accept;
        };
        table.last_error = [](void *) { return "The buffer is locked."; };
    }

    // Appends a feature but replaces the whole option list. The option getter ignores the package
    // and feature ids, so every feature of this fake shows the same single option.
    void add_buffer_feature(int enabled, int hidden) {
        RecompLauncherCModFeature f{};
        std::strcpy(f.package_id, "psx.audio.low-latency");
        std::strcpy(f.id, "low-latency-audio");
        f.enabled = enabled;
        f.hidden = hidden;
        f.option_count = 1;
        features.push_back(f);
        RecompLauncherCModOption o{};
        std::strcpy(o.id, "target_ms");
        // The value travels as text while its limits are numbers: 90 lies in the range 20 to 180,
        // which moves in steps of 5.
        std::strcpy(o.value, "90");
        o.type = kModOptionInteger;
        o.minimum = 20;
        o.maximum = 180;
        o.step = 5;
        options = {o};
    }
};

TEST(AudioBuffer, TheFeatureIsFoundByPackageAndId) {
    struct Case {
        const char *what;
        int enabled, hidden, hide_hidden;
        bool drop_option_get;
        bool found;
    } const cases[] = {
        {"plain", 1, 0, 0, false, true},
        {"disabled still counts", 0, 0, 0, false, true},
        {"hidden and enabled", 1, 1, 0, false, true},
        {"hidden and disabled", 0, 1, 0, false, false},
        {"hidden while hidden ones are hidden", 1, 1, 1, false, false},
        {"provider without an option getter", 1, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        FakeMods mods;
        // This feature shares the package but not the id, and it comes first in the list, so a
        // search that compared only the package would return the wrong one.
        RecompLauncherCModFeature other{};
        std::strcpy(other.package_id, "psx.audio.low-latency");
        std::strcpy(other.id, "other");
        mods.features.push_back(other);
        mods.add_buffer_feature(c.enabled, c.hidden);
        mods.table.hide_hidden = c.hide_hidden;
        // Without an option getter the buffer length cannot be read, so the feature has to count
        // as not found although it is listed.
        if (c.drop_option_get) mods.table.option_get = nullptr;
        Model m;
        RecompLauncherCConfig cfg = lm_test::genesis_config(0);
        cfg.mod_provider = &mods.table;
        m.init(cfg, "");
        RecompLauncherCModFeature got{};
        EXPECT_EQ(audio_buffer_feature(m.get(), &got), c.found) << c.what;
        if (c.found) {
            EXPECT_STREQ(got.id, "low-latency-audio") << c.what;
        }
    }
}

TEST_F(PanelTest, AudioBufferRowWritesTheOptionThroughTheProvider) {
    FakeMods mods;
    mods.add_buffer_feature(1, 0);
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.mod_provider = &mods.table;
    m.init(cfg, "");
    auto draw = [&] { draw_audio_controls(m.get(), theme_); };
    const std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Audio Buffer"));
    EXPECT_TRUE(contains(text, "90 ms - More reserve"));
    EXPECT_TRUE(contains(text, "Applies at next game start."));
    ASSERT_TRUE(click(draw, "Reset to Defaults"));
    ASSERT_EQ(mods.sets.size(), 1u);
    // The reset writes 70, not the 90 on display. The fake logs the write without changing its
    // option, so the row still shows 90 and the next reset has something to write again.
    EXPECT_EQ(mods.sets[0], "psx.audio.low-latency/low-latency-audio/target_ms=70");
    EXPECT_EQ(m->mod_message[0], 0);
    // From here the provider refuses writes, and its last_error text has to reach the model's
    // message, which the accepted write before it left empty.
    mods.accept = 0;
    ASSERT_TRUE(click(draw, "Reset to Defaults"));
    EXPECT_STREQ(m->mod_message, "The buffer is locked.");
    // A disabled feature keeps the row but takes no clicks.
    mods.features[0].enabled = 0;
    // The log holds two entries by now, one accepted and one refused. It is emptied so that any
    // entry after the next click can only come from the disabled row.
    mods.sets.clear();
    ASSERT_TRUE(click(draw, "Reset to Defaults"));
    EXPECT_TRUE(mods.sets.empty());
}

// The count covers all entries, including the one `get` refuses, so with three soundtracks added
// the panel sees a count of 3 but can describe only indices 0 and 2.
struct FakeSoundtracks {
    RecompLauncherCSoundtrackProvider table{};
    std::vector<RecompLauncherCSoundtrack> list;
    std::string current;

    FakeSoundtracks() {
        table.user = this;
        table.count = [](void *u) {
            return static_cast<int>(static_cast<FakeSoundtracks *>(u)->list.size());
        };
        table.get = [](void *u, int i, RecompLauncherCSoundtrack *out) {
            auto *self = static_cast<FakeSoundtracks *>(u);
            if (i == 1) return 0;  // an entry the host cannot describe is skipped
            *out = self->list[static_cast<size_t>(i)];
            return 1;
        };
        // The pointer leads into the `current` string and holds until `select` assigns a new id,
        // so a caller has to ask again after a selection.
        table.current = [](void *u) { return static_cast<FakeSoundtracks *>(u)->current.c_str(); };
        table.select = [](void *u, const char *id) {
            static_cast<FakeSoundtracks *>(u)->current = id;
        };
        table.note = "Soundtracks come from the music library.";
        // These ids name content types and not positions. FakeContent lists them at indices 2 and
        // 0 with an unrelated type between them, so the import buttons have to be matched by id.
        table.music_folder_type_id = "music-folder";
        table.music_pack_type_id = "music-pack";
    }
    void add(const char *id, const char *label) {
        RecompLauncherCSoundtrack t{};
        std::strcpy(t.id, id);
        std::strcpy(t.label, label);
        list.push_back(t);
    }
};

struct FakeContent {
    RecompLauncherCCustomContentOps table{};
    FakeContent() {
        table.user = this;
        table.type_count = [](void *) { return 3; };
        // The index is used unchecked, so callers have to stay within the 0 to 2 that type_count
        // allows.
        table.type_get = [](void *, int i, RecompLauncherCCustomContentType *out) {
            static const char *const kIds[] = {"music-pack", "skins", "music-folder"};
            std::strcpy(out->id, kIds[i]);
            return 1;
        };
    }
};

TEST_F(PanelTest, ManagedSoundtracksChooseAndImport) {
    FakeSoundtracks st;
    st.add("orchestra", "Orchestral Mix");
    st.add("broken", "Never shown");
    st.add("chip", "Chip Tunes");
    // No entry has this id, so the panel has to show a placeholder for the missing soundtrack
    // instead of an empty row or the first entry.
    st.current = "gone";
    FakeContent content;
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.msu1_supported = 1;
    cfg.msu1_ops = &st.table;
    cfg.msu1_pack_list_hidden = 1;
    cfg.custom_content_ops = &content.table;
    m.init(cfg, "");
    auto draw = [&] { draw_audio_controls(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Soundtrack"));
    EXPECT_TRUE(contains(text, "Previously selected soundtrack (not installed)"));
    EXPECT_TRUE(contains(text, "Soundtracks come from the music library."));
    EXPECT_TRUE(contains(text, "Import music pack..."));
    EXPECT_TRUE(contains(text, "Import music folder..."));
    EXPECT_FALSE(contains(text, "Browse"));  // the pack and folder rows are hidden
    // Clicking the current choice opens the list; the entries are looked at only after that.
    ASSERT_TRUE(click(draw, "Previously selected soundtrack"));
    text = frames(draw);
    EXPECT_FALSE(contains(text, "Never shown"));
    ASSERT_TRUE(click(draw, "Chip Tunes"));
    EXPECT_EQ(st.current, "chip");
    EXPECT_TRUE(contains(frames(draw), "Chip Tunes"));
    // The closed row now carries the new choice as its label, so this click opens the list again
    // and the next one picks from it.
    ASSERT_TRUE(click(draw, "Chip Tunes"));
    ASSERT_TRUE(click(draw, "Installed pack music"));
    // The entry for the installed pack's own music is stored as an empty id.
    EXPECT_EQ(st.current, "");
    // A folder import asks for a folder and then for the content's name.
    ASSERT_TRUE(click(draw, "Import music folder..."));
    ASSERT_TRUE(g_picker.open);
    EXPECT_EQ(g_picker.kind, 3);
    EXPECT_STREQ(g_picker.title, "Import music folder");
    // Answers the open picker as a user would. The path does not start an import yet; it is handed
    // to the naming dialog together with the content type.
    builtin_picker_finish("/music/album");
    EXPECT_TRUE(g_view_modals.custom_content_import);
    EXPECT_STREQ(g_view_modals.content_type_id, "music-folder");
    EXPECT_STREQ(g_view_modals.content_path, "/music/album");
    // While the naming dialog is open the import buttons take no clicks.
    g_picker = BuiltinPickerState{};
    // The picker was reset just above while the naming dialog's flag stayed set, so a picker that
    // opened now could only come from this click.
    ASSERT_TRUE(click(draw, "Import music pack..."));
    EXPECT_FALSE(g_picker.open);
}

TEST_F(PanelTest, Msu1PacksAndTheCustomPath) {
    // The middle pack has an empty id, which makes it a label to read and not a choice. Clicking
    // it keeps "rock" and leaves the list open.
    const RecompLauncherCMsu1Pack packs[] = {
        {"orch", "Orchestral"}, {"", "Coming soon"}, {"rock", "Rock"}};
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.msu1_supported = 1;
    cfg.msu1_packs = packs;
    cfg.msu1_pack_count = 3;
    m.init(cfg, "");
    auto draw = [&] { draw_audio_controls(m.get(), theme_); };
    copy_str(m->settings.Msu1Pack, sizeof m->settings.Msu1Pack, "rock");
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Rock"));
    EXPECT_FALSE(contains(text, "Browse"));  // a pack is chosen: no path row
    ASSERT_TRUE(click(draw, "Rock"));
    ASSERT_TRUE(click(draw, "Coming soon"));  // shown, but cannot be chosen
    EXPECT_STREQ(m->settings.Msu1Pack, "rock");
    ASSERT_TRUE(click(draw, "Orchestral"));  // the list is still open
    EXPECT_STREQ(m->settings.Msu1Pack, "orch");
    ASSERT_TRUE(click(draw, "Orchestral"));
    ASSERT_TRUE(click(draw, "Custom..."));
    // Choosing the custom entry clears the pack id and opens the file picker at once, with no
    // further click on a Browse button.
    EXPECT_EQ(m->settings.Msu1Pack[0], 0);
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select MSU-1 music file");
    EXPECT_EQ(g_picker.patterns, std::vector<std::string>{"*.msu"});
    builtin_picker_finish("/music/game.msu");
    EXPECT_STREQ(m->settings.Msu1Dir, "/music/game.msu");
    text = frames(draw);
    EXPECT_TRUE(contains(text, "Custom..."));
    EXPECT_TRUE(contains(text, "Browse"));
    // Without packs "Browse" asks for a folder; a cancelled pick keeps the path.
    Model plain;
    // The same config is used again with its packs removed, so the second model differs from the
    // first in having no pack list; its Browse button asks for a folder instead of an .msu file.
    cfg.msu1_packs = nullptr;
    cfg.msu1_pack_count = 0;
    plain.init(cfg, "");
    copy_str(plain->settings.Msu1Dir, sizeof plain->settings.Msu1Dir, "/old");
    auto draw_plain = [&] { draw_audio_controls(plain.get(), theme_); };
    g_picker = BuiltinPickerState{};
    ASSERT_TRUE(click(draw_plain, "Browse"));
    ASSERT_TRUE(g_picker.open);
    EXPECT_EQ(g_picker.kind, 3);
    EXPECT_STREQ(g_picker.title, "Select MSU-1 music folder");
    // A null path stands for a cancelled pick, and the path stored before has to survive it.
    builtin_picker_finish(nullptr);
    EXPECT_STREQ(plain->settings.Msu1Dir, "/old");
}

}  // namespace
