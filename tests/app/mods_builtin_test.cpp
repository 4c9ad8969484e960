// The built-in feature packages: their order against the offered flags, the
// records they fill, the option values and refusals, and the commit that
// writes the choices into settings.ini while the rest stays as stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/app_config.h"
#include "app/app_mods.h"
#include "app/app_preloaded.h"
#include "test_util.h"

using app_test::TempDir;

namespace {

void noop() {}

// The configuration, the writer, the input hooks and the package list are globals that outlive a
// test, so each test begins by putting them back.
class BuiltinModsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come before the provider is asked for. With a preloaded package still
        // installed, app_config_video_mods would return the overlay table, whose own packages come
        // first, and the indexes and counts below would shift.
        genesis_preloaded_mod::reset_for_tests();
        app_config_set_mod_writer(nullptr);
        // Null must leave usable hooks behind: states() and set_states() call through the returned
        // pointer without checking it.
        app_config_set_input_hooks(nullptr);
        app_config_defaults(&g_app_config);
        app_input_defaults();
        p = app_config_video_mods(nullptr, dir.file("settings.ini").c_str());
    }
    AppStateShortcuts states() {
        AppStateShortcuts s;
        app_config_input_hooks()->get_states(&s);
        return s;
    }
    // The whole record is read first and only the three buttons are replaced, so the other fields,
    // such as enabled, keep their values.
    void set_states(int32_t save, int32_t load, int32_t rewind) {
        AppStateShortcuts s = states();
        s.save = save;
        s.load = load;
        s.rewind = rewind;
        app_config_input_hooks()->set_states(&s);
    }
    std::string option_value(const char *package, const char *feature, int index) {
        RecompLauncherCModOption o{};
        if (!p->option_get(nullptr, package, feature, index, &o)) return "<none>";
        return o.value;
    }
    std::string feature_id(int index) {
        RecompLauncherCModFeature f{};
        return p->feature_get(nullptr, index, &f) ? f.id : "<none>";
    }
    TempDir dir;
    // Not owned by the fixture. A test that needs other hooks or another path asks again and
    // overwrites it.
    const RecompLauncherCModProvider *p = nullptr;
};

TEST_F(BuiltinModsTest, WithoutRendererHooksThreePackagesAreOffered) {
    EXPECT_EQ(p->package_count(nullptr), 3);
    EXPECT_EQ(p->features(nullptr), 3);
    EXPECT_EQ(feature_id(0), "replay");
    EXPECT_EQ(feature_id(1), "unfiltered");
    EXPECT_EQ(feature_id(2), "state-actions");
    EXPECT_EQ(feature_id(3), "<none>");
    EXPECT_EQ(feature_id(-1), "<none>");
    EXPECT_STREQ(p->archive_extension, ".vevivi");
    EXPECT_STREQ(p->archive_type_text, "Korvane mod package");
    // The built-in table leaves these entries null, so a caller has to test them before calling.
    // The overlay does fill diagnostics.
    EXPECT_EQ(p->install, nullptr);
    EXPECT_EQ(p->diagnostics, nullptr);
}

TEST_F(BuiltinModsTest, EveryFlagSetOffersSixInListOrder) {
    AppModRendererHooks hooks{};
    // The slots only have to be non-null for widescreen and interpolation to join the list.
    for (AppRendererHook &h : hooks.hooks) h = noop;
    p = app_config_video_mods(&hooks, dir.file("settings.ini").c_str());
    // Set after the table was returned, yet the count below must include online-log: the flag is
    // read when the query is made.
    s_mod_online_available = 1;
    ASSERT_EQ(p->features(nullptr), 6);
    // The added features are mixed in, not appended: replay moves from index 0 to 1 and
    // state-actions from 2 to 4. An index is a position among the features offered now, so code
    // that has to remember a feature should use its id.
    const char *order[] = {"widescreen", "replay",        "interpolation",
                           "unfiltered", "state-actions", "online-log"};
    for (int i = 0; i < 6; i++) EXPECT_EQ(feature_id(i), order[i]) << i;
    RecompLauncherCModPackage pkg{};
    ASSERT_TRUE(p->package_get(nullptr, 5, &pkg));
    EXPECT_STREQ(pkg.id, "online-diagnostics");
    EXPECT_STREQ(pkg.version, "1");
    EXPECT_NE(pkg.author[0], 0);
    // pkg still holds the online package's author from the call above. The empty author expected
    // here shows that package_get clears the fields it has no text for.
    ASSERT_TRUE(p->package_get(nullptr, 3, &pkg));
    EXPECT_STREQ(pkg.name, "Audio");
    EXPECT_EQ(pkg.author[0], 0);
    EXPECT_EQ(pkg.license[0], 0);
}

TEST_F(BuiltinModsTest, TheFeatureRecordsCarryTheirTexts) {
    struct Case {
        int index;
        const char *package, *name, *group;
        // The four options of the shortcuts are the save, load and rewind buttons and the
        // activation, at indexes 0 to 3.
        int options;
    } cases[] = {
        {0, "playtest-diagnostics", "Replayable feedback", "Diagnostics", 0},
        {1, "audio-output", "Unfiltered audio", "Audio", 0},
        {2, "controller-shortcuts", "Controller State Shortcuts", "Input", 4},
    };
    for (const Case &c : cases) {
        RecompLauncherCModFeature f{};
        ASSERT_TRUE(p->feature_get(nullptr, c.index, &f));
        EXPECT_STREQ(f.package_id, c.package);
        EXPECT_STREQ(f.name, c.name);
        EXPECT_STREQ(f.group, c.group);
        EXPECT_EQ(f.option_count, c.options);
        EXPECT_EQ(f.channel, 0);
        EXPECT_EQ(f.hidden, 0);
        EXPECT_EQ(f.has_note, 0);
    }
    RecompLauncherCModFeature replay{};
    ASSERT_TRUE(p->feature_get(nullptr, 0, &replay));
    EXPECT_STREQ(replay.status, "Recording on next launch");  // diagnostics default on
    // The field is changed directly, without enable, so the new status shows that the record is
    // built from g_app_config on each call.
    g_app_config.diagnostics_enabled = 0;
    ASSERT_TRUE(p->feature_get(nullptr, 0, &replay));
    EXPECT_STREQ(replay.status, "Disabled");
    EXPECT_EQ(replay.enabled, 0);
}

TEST_F(BuiltinModsTest, OnlineLogAlwaysReadsOff) {
    s_mod_online_available = 1;
    g_app_config.online_diagnostics_enabled = 1;
    RecompLauncherCModFeature f{};
    // Without renderer hooks the three standing features take indexes 0 to 2, which puts
    // online-log at 3.
    ASSERT_TRUE(p->feature_get(nullptr, 3, &f));
    EXPECT_STREQ(f.id, "online-log");
    EXPECT_STREQ(f.status, "Off");
    // The status text and the flag differ here: enabled follows the configuration while the text
    // does not.
    EXPECT_EQ(f.enabled, 1);
    EXPECT_NE(std::string(f.description).find("the online diagnostics file in logs"),
              std::string::npos);
}

TEST_F(BuiltinModsTest, EnablingSetsTheShellsFields) {
    // enable changes the configuration in memory at once. The file is written only by commit.
    ASSERT_TRUE(p->enable(nullptr, "audio-output", "unfiltered", 1));
    EXPECT_EQ(g_app_config.bypass_filter, 1);
    ASSERT_TRUE(p->enable(nullptr, "playtest-diagnostics", "replay", 0));
    EXPECT_EQ(g_app_config.diagnostics_enabled, 0);
    ASSERT_TRUE(p->enable(nullptr, "controller-shortcuts", "state-actions", 0));
    EXPECT_EQ(states().enabled, 0);
    EXPECT_EQ(states().save, -2);  // the buttons stay
    // The feature exists but belongs to another package: package and feature have to match as a
    // pair.
    EXPECT_FALSE(p->enable(nullptr, "audio-output", "replay", 1));
    EXPECT_FALSE(p->enable(nullptr, "high-refresh", "interpolation", 1));  // not offered
    // The widescreen package answers by id whatever the flags say.
    EXPECT_TRUE(p->enable(nullptr, "custom-widescreen", "widescreen", 1));
    EXPECT_EQ(g_app_config.widescreen_mod_enabled, 1);
}

TEST_F(BuiltinModsTest, InterpolationKeepsAStoredRate) {
    AppModRendererHooks hooks{};
    // These three slots are enough to make interpolation available; the others stay null.
    hooks.hooks[9] = hooks.hooks[10] = hooks.hooks[11] = noop;
    p = app_config_video_mods(&hooks, dir.file("settings.ini").c_str());
    // Switching on replaces only a stored 0, which means off, with 120; 144 and -1 are kept.
    // Switching off stores 0, so the earlier rate is lost: 144 switched off and on again comes
    // back as 120.
    struct Case {
        int32_t stored;
        int on;
        int32_t after;
    } cases[] = {{144, 1, 144}, {0, 1, 120}, {-1, 1, -1}, {144, 0, 0}};
    for (const Case &c : cases) {
        g_app_config.presentation_rate = c.stored;
        ASSERT_TRUE(p->enable(nullptr, "high-refresh", "interpolation", c.on));
        EXPECT_EQ(g_app_config.presentation_rate, c.after) << c.stored << " " << c.on;
    }
    // The last case left the rate at 0, so this choice is made while interpolation is off.
    ASSERT_TRUE(p->set_option(nullptr, "high-refresh", "interpolation", "rate", "display"));
    EXPECT_EQ(option_value("high-refresh", "interpolation", 0), "display");
    // The value must be one of the offered words; being a number is not enough.
    EXPECT_FALSE(p->set_option(nullptr, "high-refresh", "interpolation", "rate", "60"));
}

TEST_F(BuiltinModsTest, AspectWordsAndOutOfRangeValues) {
    // The setter takes "adaptive" but the getter reports "fit": two words lead to one stored
    // value, and only one of them is read back.
    ASSERT_TRUE(p->set_option(nullptr, "custom-widescreen", "widescreen", "aspect", "adaptive"));
    EXPECT_EQ(option_value("custom-widescreen", "widescreen", 0), "fit");
    ASSERT_TRUE(p->set_option(nullptr, "custom-widescreen", "widescreen", "aspect", "21:9"));
    EXPECT_EQ(g_app_config.aspect, 2);
    // A refusal must not touch the field, so the 2 stored for 21:9 is still there afterwards.
    EXPECT_FALSE(p->set_option(nullptr, "custom-widescreen", "widescreen", "aspect", "4:3"));
    EXPECT_EQ(g_app_config.aspect, 2);
    // Written past the setter, as a hand-edited file could do. A number outside the table reads as
    // "fit" and must not index beyond the list.
    g_app_config.aspect = 7;
    EXPECT_EQ(option_value("custom-widescreen", "widescreen", 0), "fit");
    // 15 and -3 name no button and read as "none", while 3 reads as "north".
    set_states(15, -3, 3);
    EXPECT_EQ(option_value("controller-shortcuts", "state-actions", 0), "none");
    EXPECT_EQ(option_value("controller-shortcuts", "state-actions", 1), "none");
    EXPECT_EQ(option_value("controller-shortcuts", "state-actions", 2), "north");
    EXPECT_EQ(option_value("controller-shortcuts", "state-actions", 3), "direct");
    EXPECT_EQ(option_value("controller-shortcuts", "state-actions", 4), "<none>");
}

TEST_F(BuiltinModsTest, ChoicesInIndexOrder) {
    RecompLauncherCModChoice c{};
    ASSERT_TRUE(
        p->choice_get(nullptr, "controller-shortcuts", "state-actions", "save-button", 16, &c));
    EXPECT_STREQ(c.value, "right");
    EXPECT_STREQ(c.label, "D-pad Right");
    // Index 16 is the last choice, so the list has 17 entries and 17 is the first index refused.
    EXPECT_FALSE(
        p->choice_get(nullptr, "controller-shortcuts", "state-actions", "save-button", 17, &c));
    ASSERT_TRUE(
        p->choice_get(nullptr, "controller-shortcuts", "state-actions", "activation", 1, &c));
    EXPECT_STREQ(c.value, "selector");
    EXPECT_STREQ(c.label, "Open state menu");
    EXPECT_FALSE(p->choice_get(nullptr, "controller-shortcuts", "state-actions", "nothing", 0, &c));
}

TEST_F(BuiltinModsTest, ShortcutConflictsAreRefusedWithTheirMessage) {
    const char *conflict = "That button already has a state shortcut. Unbind it there first.";
    // The check compares the buttons that the bindings resolve to, not the stored numbers. With
    // all three at -2, giving rewind the left shoulder collides with save, whose original button
    // that is, although save stores -2 and not 9. Unbinding is accepted even when all three
    // already share button 3, so a player can get out of such a state.
    struct Case {
        int32_t save, load, rewind;
        const char *option, *value;
        bool accepted;
    } cases[] = {
        {-2, 9, -2, "save-button", "original", false},          // load holds the left shoulder
        {-2, -2, -2, "save-button", "right-shoulder", false},   // load's original button
        {-2, -2, -2, "rewind-button", "left-shoulder", false},  // save's original button
        {-1, -2, -2, "load-button", "left-shoulder", true},     // save unbound, rewind a chord
        {-2, -2, -2, "rewind-button", "original", true},
        {3, 3, 3, "save-button", "none", true},
        {-2, -2, -2, "save-button", "north", true},
        {-2, -2, 0, "load-button", "south", false},
    };
    for (const Case &c : cases) {
        // All three are set on every pass, because an accepted set_option has changed one of them.
        set_states(c.save, c.load, c.rewind);
        const int rc =
            p->set_option(nullptr, "controller-shortcuts", "state-actions", c.option, c.value);
        EXPECT_EQ(rc != 0, c.accepted) << c.option << "=" << c.value;
        // Success also clears the message: the fourth case follows three refusals and must find an
        // empty text.
        EXPECT_STREQ(p->last_error(nullptr), c.accepted ? "" : conflict)
            << c.option << "=" << c.value;
    }
    // An unknown word is refused without a message.
    EXPECT_FALSE(
        p->set_option(nullptr, "controller-shortcuts", "state-actions", "save-button", "LB"));
    // The last case of the table was a conflict, so the empty text shows that this refusal cleared
    // the older message.
    EXPECT_STREQ(p->last_error(nullptr), "");
}

TEST_F(BuiltinModsTest, CommitWritesTheModValuesOverTheStoredFile) {
    const std::string path = dir.file("settings.ini");
    app_test::write_text(path, "[audio]\nvolume = 40\nbypass_filter = 0\n");
    g_app_config.volume = 90;  // not a mod value: the file's 40 wins
    ASSERT_TRUE(p->enable(nullptr, "audio-output", "unfiltered", 1));
    ASSERT_TRUE(
        p->set_option(nullptr, "controller-shortcuts", "state-actions", "save-button", "north"));
    // Commit takes the stored file as its base, lays the mod values over it, saves, and leaves the
    // merged result in g_app_config. That is why volume goes from 90 to 40 in memory while
    // bypass_filter stays 1. The argument does not choose the target: the file written is the one
    // named when the provider was asked for.
    ASSERT_TRUE(p->commit(nullptr, "ignored.bin"));
    const std::string text = app_test::read_text(path);
    EXPECT_NE(text.find("bypass_filter = 1"), std::string::npos);
    EXPECT_NE(text.find("volume = 40"), std::string::npos);
    EXPECT_NE(text.find("save = north"), std::string::npos);
    EXPECT_EQ(g_app_config.bypass_filter, 1);
    EXPECT_EQ(g_app_config.volume, 40);
}

// A writer that stops after the fixed sections: the save fails half way.
int failing_mod_writer(FILE *f) {
    // Something is written before the failure is reported, so a save that wrote straight into
    // settings.ini would already have damaged it. Returning 0 reports the failure.
    std::fputs("[mods.preloaded/half/written]\n", f);
    return 0;
}

TEST_F(BuiltinModsTest, ACommitThatFailsHalfWayLeavesTheStoredChoices) {
    const std::string path = dir.file("settings.ini");
    ASSERT_TRUE(p->enable(nullptr, "audio-output", "unfiltered", 1));
    ASSERT_TRUE(p->commit(nullptr, ""));
    // The whole text is kept, so the comparison after the failed commit covers every byte and not
    // just the mod values.
    const std::string stored = app_test::read_text(path);
    ASSERT_NE(stored.find("bypass_filter = 1"), std::string::npos);
    ASSERT_TRUE(p->enable(nullptr, "audio-output", "unfiltered", 0));
    ASSERT_TRUE(p->enable(nullptr, "playtest-diagnostics", "replay", 0));
    // Installed only after the first commit, which has to succeed to give the file something to
    // lose.
    app_config_set_mod_writer(failing_mod_writer);
    EXPECT_FALSE(p->commit(nullptr, ""));
    app_config_set_mod_writer(nullptr);
    EXPECT_STREQ(p->last_error(nullptr), "Unable to save widescreen settings.ini");
    EXPECT_EQ(app_test::read_text(path), stored);  // the earlier selection stays in force
    // Memory is put back to the defaults before loading, so the two choices made before the failed
    // commit cannot be what the checks below see.
    app_config_defaults(&g_app_config);
    ASSERT_EQ(app_config_load(path.c_str()), 1);
    EXPECT_EQ(g_app_config.bypass_filter, 1);
    EXPECT_EQ(g_app_config.diagnostics_enabled, 1);
}

TEST_F(BuiltinModsTest, AFailedCommitKeepsTheChoiceAndSaysSo) {
    // Nothing creates the directory "missing", so the save cannot open its file.
    p = app_config_video_mods(nullptr, dir.file("missing/settings.ini").c_str());
    ASSERT_TRUE(p->enable(nullptr, "audio-output", "unfiltered", 1));
    EXPECT_FALSE(p->commit(nullptr, ""));
    EXPECT_STREQ(p->last_error(nullptr), "Unable to save widescreen settings.ini");
    // The choice stays in memory although it did not reach the disk, so the player does not have
    // to make it again.
    EXPECT_EQ(g_app_config.bypass_filter, 1);
}

}  // namespace
