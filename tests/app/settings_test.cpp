/*
 * Checks how the settings file is read into g_app_config and the per-player and shortcut records,
 * and how a save merges them back into the text on disk. Most tests write a file, load it and
 * compare the records, or save and compare the text; the records are reached through the input
 * hooks. A load changes only what the file mentions, so tests that depend on a starting value set
 * the defaults first. The rest covers refusals: files that cannot be read or replaced, over-long
 * lines and paths, and the messages these produce on stderr. The small rom.cfg and debug.ini
 * readers are tested here too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <climits>
#include <cstring>

#include "app/app_config.h"
#include "base/durable_file.h"
#include "input/binds/gen_binds.h"
#include "test_util.h"

using app_test::TempDir;

namespace {

// The configuration and the input records are global, so they are set to defaults before each
// test, and each test has a directory of its own.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Null removes hooks set elsewhere; usable ones must remain, because player() and states()
        // call through them without a check.
        app_config_set_input_hooks(nullptr);
        app_config_defaults(&g_app_config);
        app_input_defaults();
    }
    // Counts from 0, so player(0) is the section [input.p1]. The result is a copy: changing it has
    // no effect until it is given to set_player.
    AppPlayerInput player(int p) {
        AppPlayerInput out;
        app_config_input_hooks()->get_player(p, &out);
        return out;
    }
    AppStateShortcuts states() {
        AppStateShortcuts s;
        app_config_input_hooks()->get_states(&s);
        return s;
    }
    // Replaces the whole file but does not reset what is in memory, so settings the text leaves
    // out keep their values from before. A failed ASSERT here ends only this helper, not the test.
    void load_text(const std::string &text) {
        app_test::write_text(dir.file("settings.ini"), text);
        ASSERT_EQ(app_config_load(dir.file("settings.ini").c_str()), 1);
    }
    TempDir dir;
};

TEST_F(SettingsTest, DefaultsMatchTheDocumentedTable) {
    const AppConfig &c = g_app_config;
    EXPECT_EQ(c.window_scale, 2);
    EXPECT_EQ(c.internal_scale, 1);
    EXPECT_EQ(c.widescreen_cells, 8);
    EXPECT_EQ(c.volume, 100);
    EXPECT_EQ(c.frequency, 48000);
    EXPECT_EQ(c.rewind_enabled, 1);
    EXPECT_EQ(c.rewind_depth, 60);
    EXPECT_EQ(c.rewind_interval, 6);
    EXPECT_EQ(c.diagnostics_enabled, 1);
    AppPlayerInput p1 = player(0), p2 = player(1), p3 = player(2);
    EXPECT_EQ(p1.device, 3);
    // Keys are stored in button order: 0 is Up, 4 to 6 are A, B and C, 7 is Start and 11 is Mode.
    // The numbers are SDL scancodes, 82 being the up arrow.
    EXPECT_EQ(p1.keys[0], 82);
    EXPECT_EQ(p1.keys[11], 42);
    EXPECT_EQ(p2.device, 0);
    EXPECT_EQ(p2.keys[7], 229);
    EXPECT_EQ(p3.device, 2);
    // A 0 stands for no key; this player starts with a gamepad only.
    EXPECT_EQ(p3.keys[0], 0);
    EXPECT_EQ(p1.pads[4].kind, 1);
    EXPECT_EQ(p1.pads[4].index, 1);  // A on East
    AppStateShortcuts s = states();
    EXPECT_EQ(s.enabled, 1);
    // Shortcuts hold a button number, -1 for none or -2 for original, which is how the file spells
    // the default.
    EXPECT_EQ(s.save, -2);
}

// The pointer to member lets one table check many different settings with the same loop.
struct ClampCase {
    const char *section, *line;
    int32_t AppConfig::*field;
    int32_t expected;
};

TEST_F(SettingsTest, ValuesAreClampedAndMappedOnReading) {
    // There is no common rule for bad values. fullscreen is limited to 0 to 2, but an
    // internal_scale outside 1 to 64 becomes 1 instead of the nearest limit. A switch may fall to
    // 0, as bypass_filter = 2 does, or count as on, as rewind enabled = 5 does. window_scale and
    // volume are taken as they stand, so their users must cope with 99 or 250.
    const ClampCase cases[] = {
        {"video", "fullscreen = 7", &AppConfig::fullscreen, 2},
        {"video", "fullscreen = -3", &AppConfig::fullscreen, 0},
        {"video", "internal_scale = 0", &AppConfig::internal_scale, 1},
        {"video", "internal_scale = 65", &AppConfig::internal_scale, 1},
        {"video", "internal_scale = 64", &AppConfig::internal_scale, 64},
        {"video", "presentation_rate = 60", &AppConfig::presentation_rate, 0},
        {"video", "presentation_rate = 144", &AppConfig::presentation_rate, 144},
        {"video", "presentation_rate = -1", &AppConfig::presentation_rate, -1},
        {"video", "window_scale = 99", &AppConfig::window_scale, 99},
        {"audio", "frequency = 22050", &AppConfig::frequency, 48000},
        {"audio", "frequency = 32040", &AppConfig::frequency, 32040},
        {"audio", "bypass_filter = 2", &AppConfig::bypass_filter, 0},
        {"audio", "bypass_filter = 1", &AppConfig::bypass_filter, 1},
        {"audio", "volume = 250", &AppConfig::volume, 250},
        {"rewind", "enabled = 5", &AppConfig::rewind_enabled, 1},
        {"mods.widescreen", "enabled = 2", &AppConfig::widescreen_mod_enabled, 0},
        {"mods.widescreen", "aspect = 21:9", &AppConfig::aspect, 2},
        {"mods.widescreen", "aspect = adaptive", &AppConfig::aspect, 0},
        {"mods.widescreen", "aspect = 4:3", &AppConfig::aspect, 0},
        {"mods.diagnostics", "enabled = 0", &AppConfig::diagnostics_enabled, 0},
        {"mods.online_diagnostics", "enabled = -4", &AppConfig::online_diagnostics_enabled, 1},
        {"launcher", "skip_launcher = 1 trailing", &AppConfig::skip_launcher, 1},
        {"Video", "window_scale = 5", &AppConfig::window_scale,
         2},  // section names are case-sensitive
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Without this a value left by the case before could pass for the expected one.
        app_config_defaults(&g_app_config);
        // Adds indentation, trailing blanks and a carriage return to every case, none of which may
        // become part of the value.
        load_text(std::string("[") + c.section + "]\n  " + c.line + "  \r\n");
        EXPECT_EQ(g_app_config.*c.field, c.expected);
    }
}

TEST_F(SettingsTest, LinesOutsideSectionsAndMalformedLinesAreIgnored) {
    // A header without its closing bracket opens no section, and neither does one inside a
    // comment. All three assigned scales are therefore dropped, the bare key without an equals
    // sign as well, and only linear_filter arrives.
    load_text(
        "window_scale = 6\n[video\nwindow_scale = 5\n[nosuch]\nwindow_scale = 4\n# [video]\n; x\n"
        "[video]\nwindow_scale\nlinear_filter = 1\n");
    EXPECT_EQ(g_app_config.window_scale, 2);
    EXPECT_EQ(g_app_config.linear_filter, 1);
}

TEST_F(SettingsTest, PlayerSectionsFollowTheirSpelling) {
    // Stores a valid GUID first, so that the empty result below shows that the bad text clears it
    // instead of leaving the old one.
    AppPlayerInput before = player(0);
    std::strcpy(before.gamepad_guid, "0123456789abcdef0123456789ABCDEF");
    app_config_input_hooks()->set_player(0, &before);
    // Mixes good and bad lines in one section: each is judged alone, and a bad one does not stop
    // those after it.
    load_text(
        "[input.p1]\n"
        "device = 2        ; 0 none, 1 keyboard, 2 gamepad, 3 both\n"
        "pad_type = 1      ; 0 = 3-button, 1 = 6-button\n"
        "gamepad_guid = xyz\n"
        "gamepad_order = 300\n"
        "key.start = 99\n"
        "key.Start = 44\n"
        "key.Jump = 5\n"
        "pad.Start = axis:5:-\n"
        "pad.A = axis:5\n"
        "pad.B = axis:2:*\n"
        "pad.C = trigger\n"
        "pad.X = button:7\n"
        "[input.p6]\ndeadzone = 40\n");
    AppPlayerInput p = player(0);
    EXPECT_EQ(p.device, 2);
    EXPECT_EQ(p.pad_type, 1);
    EXPECT_STREQ(p.gamepad_guid, "");
    // 300 is out of range and gives 0, not the nearest limit.
    EXPECT_EQ(p.gamepad_order, 0);
    // Names are case-sensitive: key.start is not a button and its 99 is ignored.
    EXPECT_EQ(p.keys[7], 44);
    // Kind 2 is an axis, 1 a button and 0 unbound.
    EXPECT_EQ(p.pads[7].kind, 2);
    EXPECT_EQ(p.pads[7].index, 5);
    EXPECT_EQ(p.pads[7].sign, -1);
    // An axis without a sign, or with one that is not a minus such as the star for B, counts as
    // positive.
    EXPECT_EQ(p.pads[4].sign, 1);
    EXPECT_EQ(p.pads[5].sign, 1);
    // A pad text that cannot be parsed unbinds the button; the default does not come back.
    EXPECT_EQ(p.pads[6].kind, 0);
    EXPECT_EQ(p.pads[8].kind, 1);
    EXPECT_EQ(p.pads[8].index, 7);
    EXPECT_EQ(player(5).deadzone, 40);
}

TEST_F(SettingsTest, ControllerStateButtons) {
    load_text(
        "[controller.states]\nsave = jump\nload = right-shoulder\nrewind = none\nactivation = "
        "selector\n");
    // Button names and activation treat unknown text differently: a bad name leaves the stored
    // button alone, while a bad activation falls back to direct.
    AppStateShortcuts s = states();
    EXPECT_EQ(s.save, -2);  // unknown name keeps the value
    EXPECT_EQ(s.load, 10);
    EXPECT_EQ(s.rewind, -1);
    EXPECT_EQ(s.activation, 1);
    EXPECT_EQ(s.enabled, 1);
    // The first load left enabled and activation at 1 and nothing resets them in between, so both
    // zeros come from this text.
    load_text("[controller.states]\nenabled = 2\nactivation = other\n");
    EXPECT_EQ(states().enabled, 0);
    EXPECT_EQ(states().activation, 0);
}

TEST_F(SettingsTest, SaveAndReloadReproducesBothRecords) {
    // The values are positional, so reordering the members of AppConfig silently assigns them to
    // other settings. They are chosen to differ from the defaults in many places, which shows a
    // setting that is not written or not read.
    AppConfig c = {3, 1, 1, 4, 1, 1, 10, 1, 3, 144, 55, 44100, 1, 1, 0, 30, 3, 0, 1};
    g_app_config = c;
    AppPlayerInput p = player(2);
    p.device = 1;
    p.keys[3] = 200;
    // Kind 2, index 3 and sign -1 appear in the file as axis:3:-.
    p.pads[1] = {2, 3, -1};
    // Unbound has to be written explicitly, or the reload would bring back this button's default.
    p.pads[2] = {0, 0, 0};
    std::strcpy(p.gamepad_guid, "00000000000000000000000000000abc");
    p.gamepad_order = 7;
    app_config_input_hooks()->set_player(2, &p);
    AppStateShortcuts st = {0, 9, -1, 14, 1};
    app_config_input_hooks()->set_states(&st);
    std::string path = dir.file("settings.ini");
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    std::string first = app_test::read_text(path);
    // rfind with position 0 looks only at the very start, so this asks whether the text begins
    // with the header.
    EXPECT_EQ(first.rfind("# korvane launcher settings. Edited by the launcher;\n", 0), 0u);
    EXPECT_NE(first.find("device = 1        ; 0 none, 1 keyboard, 2 gamepad, 3 both\n"),
              std::string::npos);
    EXPECT_NE(first.find("pad.Down = axis:3:-\n"), std::string::npos);
    EXPECT_NE(first.find("[mods.widescreen]\nenabled = 1\naspect = 32:9\n"), std::string::npos);

    // Puts the defaults back, so that whatever is found after the load must come from the file.
    app_config_defaults(&g_app_config);
    app_input_defaults();
    ASSERT_EQ(app_config_load(path.c_str()), 1);
    // Compares the raw bytes, which covers all members in one step without naming them.
    EXPECT_EQ(std::memcmp(&g_app_config, &c, sizeof c), 0);
    AppPlayerInput q = player(2);
    EXPECT_EQ(q.device, 1);
    EXPECT_EQ(q.keys[3], 200);
    EXPECT_EQ(q.pads[1].sign, -1);
    EXPECT_EQ(q.pads[2].kind, 0);
    EXPECT_STREQ(q.gamepad_guid, p.gamepad_guid);
    EXPECT_EQ(q.gamepad_order, 7);
    AppStateShortcuts s2 = states();
    EXPECT_EQ(std::memcmp(&s2, &st, sizeof st), 0);
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    // Saving what was just loaded gives the same bytes, so repeated saves do not make the file
    // drift.
    EXPECT_EQ(app_test::read_text(path), first);
}

// The file a first save writes, section by section as a reader would see it.
TEST_F(SettingsTest, TheWrittenTextOfTheDefaults) {
    std::string path = dir.file("settings.ini");
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    std::string text = app_test::read_text(path);
    // The exact beginning of the file. A new setting, a changed default or another order must be
    // entered here as well.
    const std::string head =
        "# korvane launcher settings. Edited by the launcher;\n"
        "# hand-editable. SDL scancodes are numeric (see SDL_scancode.h).\n\n"
        "[video]\nwindow_scale = 2\nfullscreen = 0\nlinear_filter = 0\ninternal_scale = "
        "1\ninteger_scale = 0\n"
        "widescreen = 0\nwidescreen_cells = 8\npresentation_rate = 0\n\n"
        "[audio]\nvolume = 100\nfrequency = 48000\nbypass_filter = 0\n\n"
        "[launcher]\nskip_launcher = 0\n\n"
        "[rewind]\nenabled = 1\ndepth = 60\ninterval = 6\n\n"
        "[mods.widescreen]\nenabled = 0\naspect = fit\n\n"
        "[mods.diagnostics]\nenabled = 1\n\n"
        "[mods.online_diagnostics]\nenabled = 0\n\n"
        "[controller.states]\nenabled = 1\nsave = original\nload = original\nrewind = "
        "original\nactivation = direct\n\n"
        "[input.p1]\n"
        "device = 3        ; 0 none, 1 keyboard, 2 gamepad, 3 both\n"
        "pad_type = 0      ; 0 = 3-button, 1 = 6-button\n"
        "deadzone = 25\n"
        "key.Up = 82\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Twelve key lines then twelve pad lines per player, in button order, and
    // no GUID lines while none is stored.
    EXPECT_NE(text.find("key.Mode = 42\npad.Up = button:11\n"), std::string::npos);
    // After its last pad line each section is closed by one empty line, including the last
    // section, as the ending checked below shows.
    EXPECT_NE(text.find("pad.Mode = button:4\n\n[input.p2]\n"), std::string::npos);
    EXPECT_EQ(text.find("gamepad_guid"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    EXPECT_NE(text.find("[input.p6]\n"), std::string::npos);
}

TEST_F(SettingsTest, AFailedSaveKeepsThePreviousFileAndSaysWhichAndWhy) {
    std::string path = dir.file("settings.ini");
    app_test::write_text(path, "[video]\nwindow_scale = 5\n");
    // Makes the flush to disk fail, late in the save and after the new text was written, which is
    // when a careless save would already have damaged the old file.
    g_atomic_file_fail_fsync = 1;  // the new text does not reach the disk
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_config_save(path.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    // The message names the path, then the system's reason in brackets, and ends by telling the
    // player that the earlier file still stands.
    EXPECT_NE(err.find("[settings] could not write " + path + " ("), std::string::npos) << err;
    EXPECT_NE(err.find("); previous file kept\n"), std::string::npos) << err;
    EXPECT_EQ(app_test::read_text(path), "[video]\nwindow_scale = 5\n");
    // Here the directory does not exist, so the save fails when it tries to create its file and
    // reports the system's own text for that.
    std::string missing = dir.file("missing/settings.ini");
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_config_save(missing.c_str()), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[settings] could not write " + missing + " ("), std::string::npos) << err;
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
}

// A settings file that is there but cannot be read is reported and never
// replaced by the defaults a later save would write; it is left as it is.
TEST_F(SettingsTest, AnUnreadableFileIsNeverReplacedByASave) {
    std::string folder = dir.file("settings.ini");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Opening a FIFO for reading normally waits for a writer. None exists here, so a reader that
    // does not guard against it would hang this test instead of failing it.
    std::string fifo = dir.file("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {folder, fifo}) {
        SCOPED_TRACE(path);
        // Differs from the default 2, so a failed load that reset the configuration would be
        // noticed.
        g_app_config.window_scale = 4;
        testing::internal::CaptureStderr();
        EXPECT_EQ(app_config_load(path.c_str()), 0);
        EXPECT_EQ(g_app_config.window_scale, 4);
        EXPECT_EQ(app_config_save(path.c_str()), 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[settings] cannot read " + path + ": "), std::string::npos) << err;
        EXPECT_NE(err.find("[settings] " + path + " could not be read; not overwritten\n"),
                  std::string::npos)
            << err;
        struct stat st;
        // lstat looks at the entry itself. It must still be the folder or FIFO: a save that
        // renames a new file over it would have left a regular file.
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
    // Without a load first, the save still looks before it replaces.
    std::string other = dir.file("other.ini");
    ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_config_save(other.c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not overwritten"), std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(other.c_str(), &st), 0);
    // The refused save left the FIFO where it was.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// What a save must carry over from the file it replaces or from the records:
// preloaded-mod sections while no mod settings service is installed, and a
// pad order stored without a GUID.
TEST_F(SettingsTest, KeptSectionsAndPadOrderSurviveASave) {
    std::string path = dir.file("settings.ini");
    load_text(
        "[video]\nwindow_scale = 3\n\n"
        "[mods.preloaded/pack/feature]\nenabled = 1\n  colour =   \"deep \\\"blue\\\"\"  \n# a "
        "comment\n"
        "[mods.preloaded/other/x]\nenabled = 0\n"
        "[input.p2]\ngamepad_order = 3\n");
    // The order is kept although there is no GUID to go with it; on its own it is still a valid
    // setting.
    EXPECT_EQ(player(1).gamepad_order, 3);
    EXPECT_EQ(player(1).gamepad_guid[0], 0);
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    std::string text = app_test::read_text(path);
    // The player's lines, as written and where they stood.
    EXPECT_NE(text.find("[mods.preloaded/pack/feature]\nenabled = 1\n  colour =   \"deep "
                        "\\\"blue\\\"\"  \n# a comment\n[mods.preloaded/other/x]\nenabled = 0\n"),
              std::string::npos)
        << text;
    // Clears the order from memory, so the 3 found afterwards was read from the saved file.
    app_input_defaults();
    ASSERT_EQ(app_config_load(path.c_str()), 1);
    EXPECT_EQ(player(1).gamepad_order, 3);
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    EXPECT_EQ(app_test::read_text(path), text);
}

// A line longer than any fixed buffer is one line: its tail is never read as
// a line of its own, by this reader or by the Genesis binding store reading
// the same file.
// A reread while the session runs takes the file's values, except for what
// the built-in mod packages own: those keep the values in memory.
TEST_F(SettingsTest, ARereadKeepingModsKeepsWhatTheModPackagesOwn) {
    // One row per setting: the value put into the file, and whether the session's own value wins
    // over it. A setting that moves into a mod package needs its flag changed here.
    struct Field {
        int32_t AppConfig::*field;
        int32_t in_file;
        bool kept;
    } const fields[] = {
        {&AppConfig::window_scale, 3, false},
        {&AppConfig::volume, 40, false},
        {&AppConfig::rewind_enabled, 0, false},
        {&AppConfig::widescreen_mod_enabled, 1, true},
        {&AppConfig::aspect, 2, true},
        {&AppConfig::presentation_rate, 144, true},
        {&AppConfig::bypass_filter, 1, true},
        {&AppConfig::diagnostics_enabled, 0, true},
        {&AppConfig::online_diagnostics_enabled, 1, true},
    };
    // The session starts from the defaults. The file is made by putting other values into memory,
    // saving them, and then restoring this snapshot before the reread.
    const AppConfig session = g_app_config;
    const AppStateShortcuts session_states = states();
    for (const Field &f : fields) g_app_config.*f.field = f.in_file;
    AppStateShortcuts in_file = session_states;
    in_file.save = 3;
    app_config_input_hooks()->set_states(&in_file);
    const std::string path = dir.file("settings.ini");
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    g_app_config = session;
    app_config_input_hooks()->set_states(&session_states);
    ASSERT_EQ(app_config_load_keeping_mods(path.c_str()), 1);
    for (const Field &f : fields) {
        SCOPED_TRACE(f.in_file);
        // If both values were equal, the check below would pass whichever of the two was kept.
        ASSERT_NE(session.*f.field, f.in_file);
        EXPECT_EQ(g_app_config.*f.field, f.kept ? session.*f.field : f.in_file);
    }
    // The controller shortcuts belong to the kept part too, although they live outside AppConfig.
    EXPECT_EQ(states().save, session_states.save);
    // A plain load takes them all from the file.
    ASSERT_EQ(app_config_load(path.c_str()), 1);
    for (const Field &f : fields) EXPECT_EQ(g_app_config.*f.field, f.in_file);
    EXPECT_EQ(states().save, 3);
}

TEST_F(SettingsTest, LongLinesAreReadWhole) {
    // 600 blanks push the second assignment far along the same line. A reader with a shorter
    // buffer would see it as a new line and take window_scale = 7, so the default 2 must remain.
    std::string pad(600, ' ');
    load_text("[video]\nlinear_filter = 1" + pad +
              "window_scale = 7\n"
              "[input.p1]\nkey.A = 4" +
              pad + "key.B = 9\n");
    EXPECT_EQ(g_app_config.linear_filter, 1);
    EXPECT_EQ(g_app_config.window_scale, 2);
    EXPECT_EQ(player(0).keys[4], 4);
    // key.B keeps its default 27; the 9 is only trailing text after the value of key.A.
    EXPECT_EQ(player(0).keys[5], 27);
    // Drops bindings remembered from an earlier test, so that the next call reads this file.
    gen_binds_forget();
    gen_binds_ready(dir.file("settings.ini").c_str());
    // Both readers have to agree on the same text, otherwise the launcher would show one key and
    // the game would use another.
    EXPECT_EQ(gen_binds_key(0, 4), player(0).keys[4]);
    EXPECT_EQ(gen_binds_key(0, 5), player(0).keys[5]);
    // Leaves nothing behind, as the bindings are global and this file belongs to one test only.
    gen_binds_forget();
}

TEST_F(SettingsTest, MissingFileChangesNothing) {
    g_app_config.window_scale = 7;
    EXPECT_EQ(app_config_load(dir.file("none.ini").c_str()), 0);
    // The caller sees 0 and keeps its settings; the load does not fall back to the defaults.
    EXPECT_EQ(g_app_config.window_scale, 7);
}

TEST_F(SettingsTest, AspectHelpers) {
    EXPECT_EQ(app_config_aspect_index("fit"), 0);
    EXPECT_EQ(app_config_aspect_index("32:9"), 3);
    // The lookup itself returns -1 for null or an unknown name. Turning that into fit is left to
    // the reader of the file.
    EXPECT_EQ(app_config_aspect_index(nullptr), -1);
    EXPECT_EQ(app_config_aspect_index("16:10"), -1);
    // Static, because the callbacks below capture nothing and can only reach variables with static
    // storage.
    static int s_high = -1;
    static std::string s_aspect;
    AppVideoCallbacks cb = {[](int high, int, int, int, int, int) { s_high = high; },
                            [](const char *name) { s_aspect = name; }};
    g_app_config.presentation_rate = 120;
    g_app_config.widescreen_mod_enabled = 0;
    app_config_apply_video(&cb, 1, 2, 3, 4, 5);
    // A presentation rate of 120 is passed on as a plain yes to the first callback.
    EXPECT_EQ(s_high, 1);
    EXPECT_EQ(s_aspect, "off");
    g_app_config.widescreen_mod_enabled = 1;
    // Past the end of the aspect list. The name must come out as fit and not from beyond the
    // table.
    g_app_config.aspect = 9;
    app_config_apply_video(&cb, 1, 2, 3, 4, 5);
    EXPECT_EQ(s_aspect, "fit");
}

TEST_F(SettingsTest, SideFiles) {
    char buf[600];
    // Only the first line counts. Blanks, tabs and the carriage return around the path are
    // removed, while the path itself is unchanged.
    app_test::write_text(dir.file("rom.cfg"), " \t/roms/game.bin \t\r\nsecond line\n");
    EXPECT_EQ(rom_cfg_read(dir.file("rom.cfg").c_str(), buf), 1);
    EXPECT_STREQ(buf, "/roms/game.bin");
    // A line of blanks is the same as no path, so the reader returns 0.
    app_test::write_text(dir.file("empty.cfg"), "   \n");
    EXPECT_EQ(rom_cfg_read(dir.file("empty.cfg").c_str(), buf), 0);
    EXPECT_EQ(rom_cfg_read(dir.file("none.cfg").c_str(), buf), 0);
    // After a failure the buffer is an empty string and not the path from the earlier successful
    // call.
    EXPECT_STREQ(buf, "");

    AppDebugIni d;
    // This format has no sections. Spaces around key and value are optional, and lines without an
    // equals sign or with an unknown key are passed over.
    app_test::write_text(dir.file("debug.ini"),
                         "target_fps = 50.5\n  pacing =  accurate \nnoise\nunknown = 3\n"
                         "interlace_display=raw\nport=9\n");
    EXPECT_EQ(app_debug_ini_read(dir.file("debug.ini").c_str(), &d), 1);
    EXPECT_DOUBLE_EQ(d.target_fps, 50.5);
    EXPECT_STREQ(d.pacing, "accurate");
    EXPECT_STREQ(d.interlace_display, "raw");
    EXPECT_EQ(d.port, 9);
    EXPECT_EQ(app_debug_ini_read(dir.file("nodebug.ini").c_str(), &d), 0);
    // The record is filled in even when the file is missing, so the present flag from the earlier
    // read does not survive.
    EXPECT_EQ(d.present, 0);
}

// Side files with values no run can use: a path longer than the buffer is
// refused rather than cut into the name of another file, a special file is
// refused without blocking, and numbers are read whole and in range.
TEST_F(SettingsTest, SideFilesRefuseWhatTheyCannotHold) {
    // The reader is not told the buffer's size: 600 bytes, for 599 characters and the terminator,
    // is a fixed agreement with its callers.
    char buf[600];
    testing::internal::CaptureStderr();
    app_test::write_text(dir.file("long.cfg"), "/" + std::string(640, 'r') + "\n");
    EXPECT_EQ(rom_cfg_read(dir.file("long.cfg").c_str(), buf), 0);
    EXPECT_STREQ(buf, "");
    // The slash and 598 letters make 599 characters, the longest path that fits. The one above has
    // 641.
    app_test::write_text(dir.file("edge.cfg"), "/" + std::string(598, 'r') + "\n");
    EXPECT_EQ(rom_cfg_read(dir.file("edge.cfg").c_str(), buf), 1);
    EXPECT_EQ(std::strlen(buf), 599u);
    ASSERT_EQ(mkfifo(dir.file("fifo.cfg").c_str(), 0600), 0);
    EXPECT_EQ(rom_cfg_read(dir.file("fifo.cfg").c_str(), buf), 0);
    AppDebugIni d;
    // Each value is judged alone: the rate and the port are refused and read as 0, while pacing
    // from the same file is accepted and the call still returns 1.
    app_test::write_text(dir.file("debug.ini"), "target_fps = nan\nport = 70000\npacing = fiber\n");
    EXPECT_EQ(app_debug_ini_read(dir.file("debug.ini").c_str(), &d), 1);
    EXPECT_EQ(d.target_fps, 0.0);
    EXPECT_EQ(d.port, 0);
    EXPECT_STREQ(d.pacing, "fiber");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("longer than 599 characters"), std::string::npos) << err;
    EXPECT_NE(err.find("[rom] cannot read " + dir.file("fifo.cfg") + ": "), std::string::npos)
        << err;
    EXPECT_NE(err.find("[debug.ini] target_fps = nan is not a frame rate"), std::string::npos)
        << err;
    EXPECT_NE(err.find("[debug.ini] port = 70000 is not a port number"), std::string::npos) << err;
}

}  // namespace

// The player's own lines survive a save byte for byte and in place: comments,
// unknown sections and keys, a key written in the player's spelling, and a
// value the reader maps; only what changed is rewritten, and owned keys the
// file lacks join their section.
TEST_F(SettingsTest, ASaveKeepsEveryLineTheProgramDoesNotOwn) {
    const std::string path = dir.file("settings.ini");
    // Holds one example of each thing a save could spoil: a carriage return, a line before any
    // section, spacing without blanks, an unknown key, a known key in a foreign section, a wrongly
    // spelt key, values the reader changes, and a last line without a newline.
    const std::string before =
        "# my own comment\r\n"
        "top_level = before any section\n"
        "[video]\n"
        "  window_scale=3   ; three times\n"
        "my_video_key = 1\n"
        "fullscreen = 7\n"
        "\n"
        "[my.section]\n"
        "my_key = keep me\n"
        "; another comment\n"
        "[audio]\n"
        "volume = 99999999999\n"
        "[controller.states]\n"
        "aspect = not mine here\n"
        "[input.p1]\n"
        "key.start = 5\n"
        "key.Start = 40";
    load_text(before);
    EXPECT_EQ(g_app_config.window_scale, 3);
    EXPECT_EQ(g_app_config.fullscreen, 2);
    // A number too large for 32 bits stops at the largest one and does not wrap around.
    EXPECT_EQ(g_app_config.volume, INT32_MAX);
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    const std::string after = app_test::read_text(path);
    // Nothing changed: every line stands as it was, and what the file lacked
    // follows the last key of its section or, for whole sections, the end.
    for (const char *line :
         {"# my own comment\r\n", "top_level = before any section\n",
          "  window_scale=3   ; three times\n", "my_video_key = 1\n", "fullscreen = 7\n",
          "[my.section]\nmy_key = keep me\n; another comment\n[audio]\nvolume = 99999999999\n",
          "aspect = not mine here\n", "key.start = 5\nkey.Start = 40\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << "\n" << after;
    // The old text still reads as the value in memory, so the line is left alone instead of being
    // rewritten with the limited number.
    EXPECT_EQ(after.find("2147483647"), std::string::npos) << after;
    // A missing key goes directly after the last key of its section, before the empty line that
    // separates it from the next one.
    EXPECT_NE(after.find("fullscreen = 7\nlinear_filter = 0\n"), std::string::npos) << after;
    EXPECT_NE(after.find("volume = 99999999999\nfrequency = 48000\nbypass_filter = 0\n"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("[rewind]\nenabled = 1\n"), std::string::npos) << after;
    // The header is only for a file created from nothing; an existing file does not get one.
    EXPECT_EQ(after.find("# korvane launcher settings"), std::string::npos);
    // What the reader takes from the merged file is what was in memory, and a
    // second save changes nothing.
    AppConfig was = g_app_config;
    // Resets memory, so the comparison after the load shows that the merged text alone carries the
    // settings.
    app_config_defaults(&g_app_config);
    ASSERT_EQ(app_config_load(path.c_str()), 1);
    EXPECT_EQ(std::memcmp(&was, &g_app_config, sizeof was), 0);
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    EXPECT_EQ(app_test::read_text(path), after);

    // A changed setting rewrites its own line, in place, and nothing else.
    g_app_config.fullscreen = 1;
    // 40 differs from the limited number now in memory, and fullscreen 1 differs from the 2 that
    // the text 7 is read as, so both lines have to be replaced.
    g_app_config.volume = 40;
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    std::string changed = after;
    // 14 and 20 are the lengths of the texts being replaced, so everything around them must match
    // byte for byte.
    changed.replace(changed.find("fullscreen = 7"), 14, "fullscreen = 1");
    changed.replace(changed.find("volume = 99999999999"), 20, "volume = 40");
    EXPECT_EQ(app_test::read_text(path), changed);
}

// Invalid shortcut, widescreen-mod and recording values are named with what
// is used instead, one line each.
TEST_F(SettingsTest, IgnoredValuesAreNamedWithWhatIsUsed) {
    // The text to load and the full message expected for it.
    struct Case {
        const char *text, *line;
    };
    const Case cases[] = {
        {"[controller.states]\nsave = button:99999\n",
         "[settings] [controller.states] save = button:99999 is not a button name; original (as "
         "before) is used\n"},
        {"[controller.states]\nenabled = 2\n",
         "[settings] [controller.states] enabled = 2 is neither 0 nor 1; 0 (shortcuts off) is "
         "used\n"},
        {"[controller.states]\nactivation = sometimes\n",
         "[settings] [controller.states] activation = sometimes is neither direct nor selector; "
         "direct is used\n"},
        {"[controller.states]\nsave = south\nload = south\n",
         "[settings] [controller.states] load = south is the button save uses; the button does "
         "save, load never fires\n"},
        {"[mods.widescreen]\naspect = 999:0\n",
         "[settings] [mods.widescreen] aspect = 999:0 is not fit, adaptive, 16:9, 21:9 or 32:9; "
         "fit is used\n"},
        {"[mods.widescreen]\nenabled = 2\n",
         "[settings] [mods.widescreen] enabled = 2 is neither 0 nor 1; 0 (off) is used\n"},
        {"[mods.diagnostics]\nenabled = 2\n",
         "[settings] [mods.diagnostics] enabled = 2 is neither 0 nor 1; 1 (recording on) is "
         "used\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The shortcuts must be back at their defaults, or a button left by an earlier case could
        // clash with this one and add a message.
        app_input_defaults();
        testing::internal::CaptureStderr();
        load_text(c.text);
        // Compares the entire output, so a second message or a repeated one fails as well.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // Values as the writer writes them say nothing.
    testing::internal::CaptureStderr();
    // The accepted spellings must stay silent, or every start with a normal file would print
    // warnings.
    load_text(
        "[controller.states]\nenabled = 1\nsave = east\nload = original\nactivation = selector\n"
        "[mods.widescreen]\nenabled = 0\naspect = 16:9\n[mods.diagnostics]\nenabled = 0\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
