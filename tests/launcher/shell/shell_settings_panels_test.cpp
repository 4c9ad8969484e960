// The settings panels sibling consoles draw, driven headless on synthetic
// configurations: the audio panel's MSU-1 packs, managed soundtracks and the
// low-latency buffer row, and the system panel's files and BIOS rows.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace {

using drawn::contains;
using drawn::drawn_text;
using drawn::text_position;
using lm_test::Model;

// Draws one panel body per frame in the test window; clicks by label.
class PanelTest : public ThemedImGui<> {
protected:
    // The environment variable makes a browse button open the built-in picker, whose state the
    // tests can read in g_picker and end with builtin_picker_finish. Picker and dialogs are
    // globals, so they are reset here to keep one test's open dialog out of the next.
    void SetUp() override {
        ThemedImGui::SetUp();
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        g_picker = BuiltinPickerState{};
        g_view_modals = LauncherViewModals{};
    }
    // Undoes SetUp in reverse: the variable and the globals go first and the base fixture last.
    void TearDown() override {
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        g_picker = BuiltinPickerState{};
        g_view_modals = LauncherViewModals{};
        ThemedImGui::TearDown();
    }
};

// ---- Audio -----------------------------------------------------------------------------

struct FakeMods {
    // Zero-initialised, so a callback that the constructor does not fill in is null.
    RecompLauncherCModProvider table{};
    std::vector<RecompLauncherCModFeature> features;
    std::vector<RecompLauncherCModOption> options;
    std::vector<std::string> sets;
    // The answer set_option gives: 0 makes the provider refuse the write.
    int accept = 1;

    // The callbacks are plain function pointers and reach the object through table.user. That
    // pointer is this object's own address, so a copy or a moved object would still work on the
    // first one's lists.
    FakeMods() {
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
        // The package and feature names are ignored: whichever feature asks, it gets the one
        // shared option list.
        table.option_get = [](void *u, const char *, const char *, int i,
                              RecompLauncherCModOption *out) {
            auto *self = static_cast<FakeMods *>(u);
            if (i < 0 || i >= static_cast<int>(self->options.size())) return 0;
            *out = self->options[static_cast<size_t>(i)];
            return 1;
        };
        // The call is recorded before the answer is given, so a refused write appears in sets too.
        // The option's value is not changed, which is why it stays at 90 however often the panel
        // writes.
        table.set_option = [](void *u, const char *pkg, const char *id, const char *opt,
                              const char *value) {
            auto *self = static_cast<FakeMods *>(u);
            self->sets.push_back(std::string(pkg) + "/" + id + "/" + opt + "=" + value);
            return self->accept;
        };
        table.last_error = [](void *) { return "The buffer is locked."; };
    }

    // Adds a feature to the list but replaces the option list, which matches option_count being 1.
    // The value 90 lies inside the range of 20 to 180 and on a step of 5.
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
        std::strcpy(o.value, "90");
        o.type = kModOptionInteger;
        o.minimum = 20;
        o.maximum = 180;
        o.step = 5;
        options = {o};
    }
};

// Looks up the buffer feature under different flags. Being disabled does not hide it by itself. A
// hidden feature is found while it is enabled, unless the provider asks for hidden ones to be left
// out.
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
        // A decoy from the same package with another id, placed ahead of the real one. A match on
        // the package alone would return it and fail the id check below.
        RecompLauncherCModFeature other{};
        std::strcpy(other.package_id, "psx.audio.low-latency");
        std::strcpy(other.id, "other");
        mods.features.push_back(other);
        mods.add_buffer_feature(c.enabled, c.hidden);
        mods.table.hide_hidden = c.hide_hidden;
        // Without option_get the buffer length cannot be read, so the feature counts as not found
        // although it is listed.
        if (c.drop_option_get) mods.table.option_get = nullptr;
        Model m;
        RecompLauncherCConfig cfg = lm_test::genesis_config(0);
        // The configuration holds a pointer to the table, not a copy. The fake is declared before
        // the model so that it is destroyed after it.
        cfg.mod_provider = &mods.table;
        m.init(cfg, "");
        RecompLauncherCModFeature got{};
        EXPECT_EQ(audio_buffer_feature(m.get(), &got), c.found) << c.what;
        if (c.found) {
            EXPECT_STREQ(got.id, "low-latency-audio") << c.what;
        }
    }
}

// Follows the reset button from a click to the provider and back to the message, for an accepted
// write, a refused one and a disabled feature.
TEST_F(PanelTest, AudioBufferRowWritesTheOptionThroughTheProvider) {
    FakeMods mods;
    mods.add_buffer_feature(1, 0);
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.mod_provider = &mods.table;
    m.init(cfg, "");
    // The panel is drawn anew in each frame, so the lambda is passed along: frames runs it and
    // returns the text drawn, and click runs it to find a label and press it.
    auto draw = [&] { draw_audio_controls(m.get(), theme_); };
    const std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Audio Buffer"));
    EXPECT_TRUE(contains(text, "90 ms - More reserve"));
    EXPECT_TRUE(contains(text, "Applies at next game start."));
    // The reset writes the default of 70, not the 90 the option currently holds.
    ASSERT_TRUE(click(draw, "Reset to Defaults"));
    ASSERT_EQ(mods.sets.size(), 1u);
    EXPECT_EQ(mods.sets[0], "psx.audio.low-latency/low-latency-audio/target_ms=70");
    EXPECT_EQ(m->mod_message[0], 0);
    mods.accept = 0;
    // The provider now refuses, so the text of last_error is expected in mod_message, which the
    // accepted write had left empty.
    ASSERT_TRUE(click(draw, "Reset to Defaults"));
    EXPECT_STREQ(m->mod_message, "The buffer is locked.");
    // A disabled feature keeps the row but takes no clicks.
    mods.features[0].enabled = 0;
    // Both earlier clicks were recorded, the refused one included, so the list is emptied first.
    // click still returns true because it found the label; that nothing happened shows in sets
    // staying empty.
    mods.sets.clear();
    ASSERT_TRUE(click(draw, "Reset to Defaults"));
    EXPECT_TRUE(mods.sets.empty());
}

struct FakeSoundtracks {
    RecompLauncherCSoundtrackProvider table{};
    std::vector<RecompLauncherCSoundtrack> list;
    std::string current;

    FakeSoundtracks() {
        table.user = this;
        table.count = [](void *u) {
            return static_cast<int>(static_cast<FakeSoundtracks *>(u)->list.size());
        };
        // The index is expected to lie below count. Entry 1 is always refused, which gives the
        // panel a gap in the middle of the list.
        table.get = [](void *u, int i, RecompLauncherCSoundtrack *out) {
            auto *self = static_cast<FakeSoundtracks *>(u);
            if (i == 1) return 0;  // an entry the host cannot describe is skipped
            *out = self->list[static_cast<size_t>(i)];
            return 1;
        };
        // Returns a pointer into the string itself, so it holds until the next selection changes
        // it.
        table.current = [](void *u) { return static_cast<FakeSoundtracks *>(u)->current.c_str(); };
        // Stores the id as given, without checking that the list has it; an empty id means the
        // installed pack's own music.
        table.select = [](void *u, const char *id) {
            static_cast<FakeSoundtracks *>(u)->current = id;
        };
        table.note = "Soundtracks come from the music library.";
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

// Offers three content types, of which just the last is imported as a folder. The panel's import
// buttons are matched to these by id.
struct FakeContent {
    RecompLauncherCCustomContentOps table{};
    FakeContent() {
        table.user = this;
        table.type_count = [](void *) { return 3; };
        table.type_get = [](void *, int i, RecompLauncherCCustomContentType *out) {
            static const char *const kIds[] = {"music-pack", "skins", "music-folder"};
            // The index must be 0 to 2, which the type_count of 3 ensures as long as the array has
            // three names.
            std::strcpy(out->id, kIds[i]);
            out->folder = i == 2 ? 1 : 0;
            return 1;
        };
    }
};

// Goes through the managed list in order: an unknown selection, a choice, a return to the pack
// music, then the imports. Each step starts from the selection and the open or closed list that
// the previous one left.
TEST_F(PanelTest, ManagedSoundtracksChooseAndImport) {
    FakeSoundtracks st;
    st.add("orchestra", "Orchestral Mix");
    st.add("broken", "Never shown");
    st.add("chip", "Chip Tunes");
    // No entry has this id, so the panel has to show its "not installed" line in place of a name.
    st.current = "gone";
    FakeContent content;
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.msu1_supported = 1;
    cfg.msu1_ops = &st.table;
    cfg.msu1_pack_list_hidden = 1;
    cfg.custom_content_ops = &content.table;
    cfg.music_folder_type_id = "music-folder";
    cfg.music_pack_type_id = "music-pack";
    m.init(cfg, "");
    auto draw = [&] { draw_audio_controls(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Soundtrack"));
    EXPECT_TRUE(contains(text, "Previously selected soundtrack (not installed)"));
    EXPECT_TRUE(contains(text, "Soundtracks come from the music library."));
    EXPECT_TRUE(contains(text, "Import music pack..."));
    EXPECT_TRUE(contains(text, "Import music folder..."));
    EXPECT_FALSE(contains(text, "Browse"));  // the pack and folder rows are hidden
    // Opens the list; part of the label is enough to find it. The refused entry is looked for
    // while the list is open, since a closed one shows just the current choice and would prove
    // nothing.
    ASSERT_TRUE(click(draw, "Previously selected soundtrack"));
    text = frames(draw);
    EXPECT_FALSE(contains(text, "Never shown"));
    ASSERT_TRUE(click(draw, "Chip Tunes"));
    EXPECT_EQ(st.current, "chip");
    EXPECT_TRUE(contains(frames(draw), "Chip Tunes"));
    // The first click reopens the list by its new label, and the second picks the entry that
    // stands for no managed soundtrack, stored as an empty id.
    ASSERT_TRUE(click(draw, "Chip Tunes"));
    ASSERT_TRUE(click(draw, "Installed pack music"));
    EXPECT_EQ(st.current, "");
    // A folder import asks for a folder.
    ASSERT_TRUE(click(draw, "Import music folder..."));
    ASSERT_TRUE(g_picker.open);
    // Kind 3 is the folder picker, as in the music folder case further down.
    EXPECT_EQ(g_picker.kind, 3);
    EXPECT_STREQ(g_picker.title, "Import music folder");
    // Ends the pick without a path. The picker has to be closed here, or the check after the next
    // click would see this one still open.
    builtin_picker_finish(nullptr);
    // While the naming dialog is open the import buttons take no clicks.
    g_view_modals.custom_content_import = true;
    ASSERT_TRUE(click(draw, "Import music pack..."));
    EXPECT_FALSE(g_picker.open);
}

// Covers three kinds of entry in the pack list, then the same panel with no packs at all.
TEST_F(PanelTest, Msu1PacksAndTheCustomPath) {
    // The middle entry has a label but no id, which makes it visible and not selectable.
    const RecompLauncherCMsu1Pack packs[] = {
        {"orch", "Orchestral"}, {"", "Coming soon"}, {"rock", "Rock"}};
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.msu1_supported = 1;
    cfg.msu1_packs = packs;
    cfg.msu1_pack_count = 3;
    m.init(cfg, "");
    auto draw = [&] { draw_audio_controls(m.get(), theme_); };
    // The choice is stored by pack id, not by label or position, and is written straight into the
    // settings as if saved earlier.
    copy_str(m->settings.Msu1Pack, sizeof m->settings.Msu1Pack, "rock");
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Rock"));
    EXPECT_FALSE(contains(text, "Browse"));  // a pack is chosen: no path row
    ASSERT_TRUE(click(draw, "Rock"));
    // The click lands on the entry but changes nothing and does not close the list, so the next
    // choice needs no click to reopen it.
    ASSERT_TRUE(click(draw, "Coming soon"));  // shown, but cannot be chosen
    EXPECT_STREQ(m->settings.Msu1Pack, "rock");
    ASSERT_TRUE(click(draw, "Orchestral"));  // the list is still open
    EXPECT_STREQ(m->settings.Msu1Pack, "orch");
    ASSERT_TRUE(click(draw, "Orchestral"));
    // Choosing the custom entry does two things at once: it empties the pack id and opens a file
    // picker limited to *.msu.
    ASSERT_TRUE(click(draw, "Custom..."));
    EXPECT_EQ(m->settings.Msu1Pack[0], 0);
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select MSU-1 music file");
    EXPECT_EQ(g_picker.patterns, std::vector<std::string>{"*.msu"});
    // The chosen path goes into Msu1Dir even though it names a file here. With the pack id empty,
    // the path row with its browse button comes back.
    builtin_picker_finish("/music/game.msu");
    EXPECT_STREQ(m->settings.Msu1Dir, "/music/game.msu");
    text = frames(draw);
    EXPECT_TRUE(contains(text, "Custom..."));
    EXPECT_TRUE(contains(text, "Browse"));
    // Without packs "Browse" asks for a folder; a cancelled pick keeps the path.
    Model plain;
    // The configuration is reused without its packs, so the second model differs from the first in
    // that one respect.
    cfg.msu1_packs = nullptr;
    cfg.msu1_pack_count = 0;
    plain.init(cfg, "");
    copy_str(plain->settings.Msu1Dir, sizeof plain->settings.Msu1Dir, "/old");
    auto draw_plain = [&] { draw_audio_controls(plain.get(), theme_); };
    // Starts from a closed picker, so that open being true below can only come from this click.
    g_picker = BuiltinPickerState{};
    ASSERT_TRUE(click(draw_plain, "Browse"));
    ASSERT_TRUE(g_picker.open);
    EXPECT_EQ(g_picker.kind, 3);
    EXPECT_STREQ(g_picker.title, "Select MSU-1 music folder");
    // A null path means the pick was cancelled, and the earlier "/old" must survive it.
    builtin_picker_finish(nullptr);
    EXPECT_STREQ(plain->settings.Msu1Dir, "/old");
}

// ---- System ----------------------------------------------------------------------------

TEST(SystemFiles, PatternsAndStatusLines) {
    using V = std::vector<std::string>;
    // Commas and semicolons both separate patterns, spaces and tabs around them are trimmed and
    // empty pieces are dropped. The mixed string therefore yields three patterns. When nothing is
    // left, or the text is null, the result is "*", which matches any file.
    EXPECT_EQ(system_file_patterns(" *.bin ,\t*.rom;; *.img\t"), (V{"*.bin", "*.rom", "*.img"}));
    EXPECT_EQ(system_file_patterns(""), V{"*"});
    EXPECT_EQ(system_file_patterns(" \t, ;"), V{"*"});
    EXPECT_EQ(system_file_patterns(nullptr), V{"*"});
    // Tone 1 marks an accepted file, 2 one that needs attention and 0 an optional file that was
    // not chosen. Text and tone are decided apart: an optional file with a path that was not
    // accepted still reads "Optional" but gets tone 2. A note replaces the text and leaves the
    // tone as it was.
    struct Case {
        const char *path, *note;
        int required, accepted;
        const char *text;
        int tone;
    } const cases[] = {
        {"", "", 1, 0, "Required", 2},
        {"", "", 0, 0, "Optional", 0},
        {"/f", "", 1, 0, "Required", 2},
        {"/f", "", 0, 0, "Optional", 2},
        {"/f", "", 1, 1, "Ready", 1},
        {"/f", "Checksum OK", 0, 1, "Checksum OK", 1},
        {"", "Needed for saves", 1, 0, "Needed for saves", 2},
    };
    for (const Case &c : cases) {
        RecompLauncherCSystemFile f{};
        std::strcpy(f.path, c.path);
        std::strcpy(f.note, c.note);
        f.required = c.required;
        f.accepted = c.accepted;
        const SystemFileStatus st = system_file_status(f);
        EXPECT_STREQ(st.text, c.text) << c.path << c.required << c.accepted;
        EXPECT_EQ(st.tone, c.tone) << c.path << c.required << c.accepted;
    }
}

// A host with a list of system files that remembers each path it is given.
struct FakeSystemFiles {
    RecompLauncherCSystemFileOps table{};
    std::vector<RecompLauncherCSystemFile> rows;
    std::vector<std::string> sets;
    int accept = 1;

    FakeSystemFiles() {
        table.user = this;
        table.count = [](void *u) {
            return static_cast<int>(static_cast<FakeSystemFiles *>(u)->rows.size());
        };
        table.get = [](void *u, int i, RecompLauncherCSystemFile *out) {
            *out = static_cast<FakeSystemFiles *>(u)->rows[static_cast<size_t>(i)];
            return 1;
        };
        // The request is recorded first, so refusals can be seen in sets. An accepted path is
        // copied into the matching row, where the panel finds it in the next frame; a refused one
        // leaves the row unchanged. Clearing arrives as an empty path and is recorded as "boot=".
        table.set = [](void *u, const char *id, const char *path) {
            auto *self = static_cast<FakeSystemFiles *>(u);
            self->sets.push_back(std::string(id) + "=" + path);
            if (!self->accept) return 0;
            for (RecompLauncherCSystemFile &r : self->rows)
                if (!std::strcmp(r.id, id)) copy_str(r.path, sizeof r.path, path);
            return 1;
        };
    }
    // The path, note and accepted flag stay zero, so a new row counts as not chosen.
    void add(const char *id, const char *name, const char *patterns, int required) {
        RecompLauncherCSystemFile f{};
        std::strcpy(f.id, id);
        std::strcpy(f.name, name);
        std::strcpy(f.patterns, patterns);
        f.required = required;
        rows.push_back(f);
    }
};

// Walks one file through selecting, a refused clearing, a running game and a list that is too
// long. The steps share one model and one host, so their order matters.
TEST_F(PanelTest, SystemFilesSelectClearAndRefusal) {
    FakeSystemFiles files;
    // One row has everything and the other has neither name nor patterns nor need, to show the
    // panel's substitutes for them.
    files.add("boot", "Boot ROM", "*.bin; *.rom", 1);
    files.add("font", "", "", 0);
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.system_file_ops = &files.table;
    m.init(cfg, "");
    ASSERT_TRUE(avail_system(m.get()));
    auto draw = [&] { draw_system_controls(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Boot ROM"));
    EXPECT_TRUE(contains(text, "System file"));  // the nameless one
    EXPECT_TRUE(contains(text, "Required"));
    EXPECT_TRUE(contains(text, "Optional"));
    // No row has a path yet, so there is nothing to clear; the button appears after the selection
    // below.
    EXPECT_FALSE(contains(text, "Clear"));
    EXPECT_FALSE(contains(text, "SYSTEM"));  // no BIOS and no system media: the list alone
    // Both rows have this button. The first one drawn is pressed, as the picker's title confirms.
    ASSERT_TRUE(click(draw, "Select..."));
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select Boot ROM");
    EXPECT_EQ(g_picker.patterns, (std::vector<std::string>{"*.bin", "*.rom"}));
    // Finishing the pick hands the path to the host's set callback, which is where the recorded
    // "boot=/sys/boot.bin" comes from.
    builtin_picker_finish("/sys/boot.bin");
    ASSERT_EQ(files.sets, std::vector<std::string>{"boot=/sys/boot.bin"});
    text = frames(draw);
    EXPECT_TRUE(contains(text, "/sys/boot.bin"));
    EXPECT_TRUE(contains(text, "Clear"));
    // The host refuses the clearing: its reason stays under the list.
    files.accept = 0;
    ASSERT_TRUE(click(draw, "Clear"));
    EXPECT_EQ(files.sets.back(), "boot=");
    EXPECT_TRUE(contains(frames(draw), "This system file was not accepted."));
    // While a game runs nothing can be chosen.
    m->in_game = true;
    // The earlier pick used this state, so it is reset before checking that the click opens
    // nothing.
    g_picker = BuiltinPickerState{};
    ASSERT_TRUE(click(draw, "Select..."));
    EXPECT_FALSE(g_picker.open);
    // More files than the panel lists: the unavailable line only.
    m->in_game = false;
    while (files.rows.size() < 17) files.add("x", "Extra", "", 0);
    // Fifteen extra rows bring the list from 2 to 17. The panel then shows none of them, not a
    // shortened list.
    text = frames(draw);
    EXPECT_TRUE(contains(text, "System file information is unavailable."));
    EXPECT_FALSE(contains(text, "Boot ROM"));
}

// Each row sets a console, whether it can run without a BIOS file, and a stored path, then names
// the value and the button that must appear. A stored path is shown in place of the built-in name,
// and the second button offers the way back to having none.
TEST_F(PanelTest, BiosRowsByConsole) {
    struct Case {
        const char *console;
        bool bundled;
        const char *path;
        const char *value;
        const char *second;  // the button under the value, or null
    } const cases[] = {
        {"PlayStation", true, "", "OpenBIOS", "Use OpenBIOS"},
        {"PlayStation", false, "", "(none selected)", nullptr},
        {"PlayStation", true, "/b/scph.bin", "/b/scph.bin", "Use OpenBIOS"},
        {"Game Boy Advance", false, "", "Retail GBA BIOS required", nullptr},
        {"Game Boy Advance", false, "/b/gba.bin", "/b/gba.bin", "Clear"},
    };
    for (const Case &c : cases) {
        Model m;
        RecompLauncherCConfig cfg = lm_test::genesis_config(0);
        cfg.console_name = c.console;
        m.init(cfg, "");
        // These fields are set after init, so the panel draws the test's values whatever init
        // worked out from the configuration.
        m->uses_bios = true;
        m->bios_builtin = false;
        m->bios_fileless_ok = c.bundled;
        copy_str(m->settings.BiosPath, sizeof m->settings.BiosPath, c.path);
        ASSERT_TRUE(avail_system(m.get())) << c.console;
        auto draw = [&] { draw_system_controls(m.get(), theme_); };
        const std::string text = frames(draw);
        EXPECT_TRUE(contains(text, "SYSTEM")) << c.console;
        EXPECT_TRUE(contains(text, c.value)) << c.console << c.path;
        EXPECT_TRUE(contains(text, "Browse")) << c.console;
        // Compares two truths, so the button must be present where the row expects it and absent
        // elsewhere. The null test comes first because strcmp may not be given a null pointer.
        EXPECT_EQ(contains(text, "Use OpenBIOS"),
                  c.second && !std::strcmp(c.second, "Use OpenBIOS"))
            << c.console << c.path;
        EXPECT_EQ(contains(text, "Clear"), c.second && !std::strcmp(c.second, "Clear"))
            << c.console << c.path;
        // Whatever its label, the second button empties the stored path. In the first row the path
        // is empty already and must stay so.
        if (c.second) {
            ASSERT_TRUE(click(draw, c.second));
            EXPECT_EQ(m->settings.BiosPath[0], 0) << c.console << c.path;
        }
    }
    // A build that names its BIOS: "Select BIOS..." with the name in the title.
    Model named;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.bios_name = "dc_boot.bin";
    named.init(cfg, "");
    named->uses_bios = true;
    named->bios_builtin = false;
    named->bios_ready = false;
    // With no status text and no BIOS ready, the panel falls back to "Not selected" and names the
    // file it requires.
    named->bios_status[0] = 0;
    auto draw = [&] { draw_system_controls(named.get(), theme_); };
    const std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Not selected"));
    EXPECT_TRUE(contains(text, "dc_boot.bin required"));
    ASSERT_TRUE(click(draw, "Select BIOS..."));
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select dc_boot.bin");
}

// The setter has no user pointer, so the value and the answer it should give are kept in globals.
int g_show_original = 0;
int g_setter_answer = 1;
// A refusal returns 0 and leaves the value as it was. An accepted value is stored as 0 or 1,
// whatever non-zero number was passed.
int show_original_setter(int on) {
    if (g_setter_answer) g_show_original = on ? 1 : 0;
    return g_setter_answer;
}

// Clicks the same box three times: the setter accepts, the setter refuses, and there is no setter.
TEST_F(PanelTest, ShowOriginalOptionsThroughTheHostSetter) {
    RecompLauncherCSystemMedia media{};
    media.needs_key = 1;
    // The panel reads the current state through this pointer, so it follows the global without a
    // new init.
    media.show_original_options = &g_show_original;
    media.set_show_original_options = show_original_setter;
    Model m;
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.system_media = &media;
    m.init(cfg, "");
    ASSERT_TRUE(avail_system(m.get()));
    auto draw = [&] { draw_system_controls(m.get(), theme_); };
    // Globals keep their values between tests and repeated runs, so both are set before the first
    // click.
    g_show_original = 0;
    g_setter_answer = 1;
    ASSERT_TRUE(click(draw, "Show original system options"));
    EXPECT_EQ(g_show_original, 1);
    EXPECT_FALSE(m->show_original_options_failed);
    g_setter_answer = 0;
    // The box is ticked, so this click asks for 0. The refusal must leave the value at 1 and put
    // the message on the panel.
    ASSERT_TRUE(click(draw, "Show original system options"));
    EXPECT_EQ(g_show_original, 1);
    EXPECT_TRUE(contains(frames(draw), "This setting could not be saved."));
    // Without a setter the value is written directly.
    media.set_show_original_options = nullptr;
    // The value goes from 1 to 0 with no setter involved. Changing media after init works because
    // the configuration points at it.
    ASSERT_TRUE(click(draw, "Show original system options"));
    EXPECT_EQ(g_show_original, 0);
}

// ---- Identity ---------------------------------------------------------------------------

// The input panel's "Virtual Stylus" switch where the configuration offers
// it: ticked from 0 up, ticking stores 1 and unticking -1.
TEST_F(PanelTest, VirtualStylusSwitchWhereOffered) {
    // A model without the option has no input panel at all, which shows that the switch alone
    // makes the panel available in the second model.
    Model plain;
    plain.init(lm_test::genesis_config(0), "");
    EXPECT_FALSE(avail_input(plain.get()));
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.console_name = "NINTENDO DS";
    cfg.virtual_stylus_supported = 1;
    Model m;
    m.init(cfg, "");
    ASSERT_TRUE(avail_input(m.get()));
    auto draw = [&] { panel_input_draw(m.get(), theme_); };
    EXPECT_TRUE(contains(frames(draw), "Virtual Stylus"));
    EXPECT_FALSE(contains(frames(draw), "Multitap"));
    // The stored value has three states but the box has two: -1 is off, while 0 and 1 are on.
    // Clicking from -1 gives 1, and clicking from 0 gives -1, not 1.
    m->settings.VirtualStylus = -1;
    ASSERT_TRUE(click(draw, "Virtual Stylus"));
    EXPECT_EQ(m->settings.VirtualStylus, 1);
    m->settings.VirtualStylus = 0;  // 0 is on too
    ASSERT_TRUE(click(draw, "Virtual Stylus"));
    EXPECT_EQ(m->settings.VirtualStylus, -1);
}

// Types a name through Dear ImGui's input queue and expects it in the settings without a
// confirming key.
TEST_F(PanelTest, IdentityNameIsTypedIntoTheSettings) {
    Model plain;
    plain.init(lm_test::genesis_config(0), "");
    EXPECT_FALSE(avail_identity(plain.get()));
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.console_name = "NINTENDO DS";
    cfg.identity_supported = 1;
    cfg.identity_text = "Shown in local wireless rooms.";
    Model m;
    m.init(cfg, "");
    ASSERT_TRUE(avail_identity(m.get()));
    auto draw = [&] { panel_identity_draw(m.get(), theme_); };
    const std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "ONLINE"));
    EXPECT_TRUE(contains(text, "Player name"));
    EXPECT_TRUE(contains(text, "console default"));
    EXPECT_TRUE(contains(text, "Shown in local wireless rooms."));
    // The words are the hint shown in the empty field, so clicking them gives the field the
    // keyboard focus that the typed letters need.
    ASSERT_TRUE(click(draw, "console default"));
    for (const char *c = "Rin"; *c; ++c) ImGui::GetIO().AddInputCharacter(*c);
    // The characters are just queued until frames run; these two frames let the field take them
    // and store the text.
    frames(draw, 2);
    EXPECT_STREQ(m->settings.IdentityName, "Rin");
}

// ---- PlayStation picture presets --------------------------------------------------------

struct FakePresetMods {
    RecompLauncherCModProvider table{};
    RecompLauncherCModFeature feature{};
    std::vector<RecompLauncherCModOption> options;
    std::vector<std::vector<std::string>> choices;
    std::vector<std::string> sets;
    // The number of accepted writes after which the next one is refused. The size of sets is never
    // -1, so by default nothing is refused.
    int refuse_at = -1;

    FakePresetMods() {
        std::strcpy(feature.package_id, "psx.runtime.settings");
        std::strcpy(feature.id, "display");
        feature.enabled = 1;
        add("video.antialiasing", kModOptionBoolean, "false", {});
        add("video.texture_filtering", kModOptionChoice, "nearest", {"nearest", "bilinear"});
        // The film filter lacks the bicubic choice, so a preset that wants it has to leave this
        // option alone.
        add("video.fmv_filter", kModOptionChoice, "nearest",
            {"nearest", "bilinear"});  // no bicubic
        add("video.dithering", kModOptionChoice, "on", {"on", "fine"});
        // Marks the option just added, so it has to follow that add call directly. The option is
        // offered but cannot be written, and the preset must skip it.
        options.back().read_only = 1;
        table.user = this;
        table.features = [](void *) { return 1; };
        table.feature_get = [](void *u, int, RecompLauncherCModFeature *out) {
            auto *self = static_cast<FakePresetMods *>(u);
            *out = self->feature;
            // The count is filled in at each call from the list itself, so the two cannot
            // disagree.
            out->option_count = static_cast<int>(self->options.size());
            return 1;
        };
        table.option_get = [](void *u, const char *, const char *, int i,
                              RecompLauncherCModOption *out) {
            *out = static_cast<FakePresetMods *>(u)->options[static_cast<size_t>(i)];
            return 1;
        };
        // Finds the option by its id and uses the position to look into choices, which relies on
        // both lists having the same order. An unknown option returns 0.
        table.choice_get = [](void *u, const char *, const char *, const char *option, int i,
                              RecompLauncherCModChoice *out) {
            auto *self = static_cast<FakePresetMods *>(u);
            for (size_t k = 0; k < self->options.size(); ++k)
                if (!std::strcmp(self->options[k].id, option)) {
                    std::snprintf(out->value, sizeof out->value, "%s",
                                  self->choices[k][static_cast<size_t>(i)].c_str());
                    return 1;
                }
            return 0;
        };
        table.set_option = [](void *u, const char *, const char *, const char *option,
                              const char *value) {
            auto *self = static_cast<FakePresetMods *>(u);
            // The refusal comes before the recording, so sets holds accepted writes only. With
            // refuse_at at 1 the first write passes and the second fails.
            if (static_cast<int>(self->sets.size()) == self->refuse_at) return 0;
            self->sets.push_back(std::string(option) + "=" + value);
            // The new value is kept in the option, because the preset's name is later worked out
            // by reading the options back.
            for (RecompLauncherCModOption &o : self->options)
                if (!std::strcmp(o.id, option)) std::snprintf(o.value, sizeof o.value, "%s", value);
            return 1;
        };
        table.last_error = [](void *) { return "Read-only settings file."; };
    }
    // Appends to options and choices together, so that an option's position also finds its
    // choices. The list's size has to be read before the list is moved away.
    void add(const char *id, int type, const char *value, std::vector<std::string> list) {
        RecompLauncherCModOption o{};
        std::strcpy(o.id, id);
        std::strcpy(o.value, value);
        o.type = type;
        o.choice_count = static_cast<int>(list.size());
        options.push_back(o);
        choices.push_back(std::move(list));
    }
};

// Applies both presets, reads their names back, and then checks a refused write and a provider
// that cannot write.
TEST(PsxPreset, OnlyOfferedOptionsAreSetAndReadBack) {
    FakePresetMods mods;
    static const char *const kIds[] = {"software", "vulkan"};
    // The values mix two scales: 1 and 2 are multiples, while 1080 is a picture height, as the
    // labels show.
    static const int kValues[] = {1, 2, 1080};
    static const char *const kLabels[] = {"1x", "2x", "1080p"};
    RecompLauncherCConfig cfg = lm_test::genesis_config(0);
    cfg.console_name = "PlayStation";
    cfg.mod_provider = &mods.table;
    Model m;
    m.init(cfg, "");
    m->cap_renderer = true;
    m->renderer_ids = kIds;
    m->renderer_count = 2;
    m->cap_internal_resolution = true;
    m->internal_resolutions = RecompLauncherCValueList{kLabels, kValues, 3};
    ASSERT_TRUE(psx_native_resolution_preset(m.get()));
    // Support for the preset and its availability are separate questions: the first is already
    // true, the second also waits for a disc. The next three lines supply the image, its path and
    // the verdict.
    EXPECT_FALSE(psx_preset_available(m.get()));  // no verified disc yet
    m->has_image = true;
    copy_str(m->image_path, sizeof m->image_path, "/discs/game.cue");
    m->disc_verify.disc_verdict = 1;
    ASSERT_TRUE(psx_preset_available(m.get()));
    // Starts with widescreen on, so that the 0 checked below must have come from the preset.
    m->settings.Widescreen = 1;
    psx_apply_preset(m.get(), true);
    // Two of the four options are written. The film filter lacks its wanted choice and dithering
    // is read-only, so neither may appear.
    EXPECT_EQ(mods.sets, (std::vector<std::string>{"video.antialiasing=true",
                                                   "video.texture_filtering=bilinear"}));
    // The best preset takes 1080 from the end of the resolution list and the second renderer,
    // which is stored both as an index and by name.
    EXPECT_EQ(m->settings.InternalResolution, 1080);
    EXPECT_EQ(m->settings.RendererIndex, 1);
    EXPECT_STREQ(m->settings.Renderer, "vulkan");
    EXPECT_EQ(m->settings.Widescreen, 0);
    EXPECT_STREQ(psx_current_preset(m.get()), "Best");
    // One changed setting is enough to turn "Best" into "Custom", and putting it back restores the
    // match: the name is compared from the current values, not remembered.
    m->settings.Widescreen = 1;
    EXPECT_STREQ(psx_current_preset(m.get()), "Custom");
    m->settings.Widescreen = 0;
    // False asks for the faithful preset, which goes back to resolution 1.
    psx_apply_preset(m.get(), false);
    EXPECT_STREQ(psx_current_preset(m.get()), "Faithful");
    EXPECT_EQ(m->settings.InternalResolution, 1);
    // A refusal stops the preset and leaves the launcher's settings alone.
    mods.sets.clear();
    // Since sets was just emptied, the first write is accepted and the second refused. Widescreen
    // is set to 1 as a witness: a preset that carried on would turn it back to 0.
    mods.refuse_at = 1;
    m->settings.Widescreen = 1;
    psx_apply_preset(m.get(), true);
    EXPECT_EQ(mods.sets.size(), 1u);
    EXPECT_EQ(m->settings.Widescreen, 1);
    EXPECT_STREQ(m->mod_message, "Read-only settings file.");
    // Without set_option there is no preset.
    mods.table.set_option = nullptr;
    // Removing the callback after init takes effect because the model reads the table through a
    // pointer. The name also falls back to "Custom", whatever the settings hold.
    EXPECT_FALSE(psx_preset_available(m.get()));
    EXPECT_STREQ(psx_current_preset(m.get()), "Custom");
}

}  // namespace
