/*
 * Tests how launcher settings are written to ini text and read back from it. One group writes keys
 * with launcher_ini_kv_write or launcher_ini_kv_write_all and compares the whole file with the
 * expected text. The other puts text in config_, loads it into a LauncherBindsModel with
 * reload_hotkey_display and checks the labels or assist keys. The two sides meet where a key just
 * written must read back as the same key. A model is initialised for a console before its first
 * reload, and a change to the file is followed by another reload before the model is checked
 * again.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>

#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "input_test_util.h"

namespace {
using input_test::slurp;
using input_test::spit;

// Adds nothing of its own; path() and config_, which the tests below use, are inherited from
// StoreTest.
class LauncherIni : public input_test::StoreTest {};

// Each row is one write of one key, and the expected text covers the whole file, so a stray change
// to a neighbouring line, a blank line or another section fails the row too.
TEST_F(LauncherIni, KvWriteTable) {
    struct Case {
        const char *name;
        const char *before;  // null = missing file
        const char *section, *key, *value;
        // Expected lines have the form "Key = value" with the key spelled as the caller gave it:
        // "reset = X" becomes "Reset = Ctrl+R", while the header "[keymap]" keeps its own
        // spelling.
        const char *after;
    } cases[] = {
        {"missing file", nullptr, "KeyMap", "Reset", "Ctrl+R", "[KeyMap]\nReset = Ctrl+R\n"},
        {"section any case, key any case", "[keymap]\nreset = X\n", "KeyMap", "Reset", "Ctrl+R",
         "[keymap]\nReset = Ctrl+R\n"},
        {"commented setting becomes active", "[KeyMap]\n#  Turbo = Tab\nPause = P\n", "KeyMap",
         "Turbo", "F1", "[KeyMap]\nTurbo = F1\nPause = P\n"},
        {"active line wins over comment", "[KeyMap]\n# Turbo = Tab\nTurbo = Q\n", "KeyMap", "Turbo",
         "F1", "[KeyMap]\n# Turbo = Tab\nTurbo = F1\n"},
        {"prefix key is another key", "[KeyMap]\nTurboToggle = F9\n", "KeyMap", "Turbo", "Tab",
         "[KeyMap]\nTurboToggle = F9\nTurbo = Tab\n"},
        {"insert after last non-blank", "[KeyMap]\nA = 1\n\n\n[Other]\nx = 1\n", "KeyMap", "B", "2",
         "[KeyMap]\nA = 1\nB = 2\n\n\n[Other]\nx = 1\n"},
        {"all-blank body", "[KeyMap]\n\n[Other]\n", "KeyMap", "B", "2",
         "[KeyMap]\nB = 2\n\n[Other]\n"},
        {"crlf comes back as lf", "[KeyMap]\r\nReset = X\r\n[Other]\r\nx = 1\r\n", "KeyMap",
         "Reset", "Y", "[KeyMap]\nReset = Y\n[Other]\nx = 1\n"},
        // The readers keep a key's last line over every section of the name,
        // so that is the line rewritten.
        {"two sections: the live line changed", "[KeyMap]\nA = 1\n[KeyMap]\nReset = Z\n", "KeyMap",
         "Reset", "Q", "[KeyMap]\nA = 1\n[KeyMap]\nReset = Q\n"},
        {"duplicate key: the last line changed",
         "[KeyMap]\nReset = X\nPause = P\nreset = Y\n[Other]\nReset = 1\n", "KeyMap", "Reset", "Q",
         "[KeyMap]\nReset = X\nPause = P\nReset = Q\n[Other]\nReset = 1\n"},
        {"new section after non-empty last line", "[Video]\nx = 1", "KeyMap", "Reset", "Q",
         "[Video]\nx = 1\n\n[KeyMap]\nReset = Q\n"},
        {"comma and hash values", "[player1]\na = Z\n", "player1", "a", ",", "[player1]\na = ,\n"},
        {"absent value", "[KeyMap]\n", "KeyMap", "Reset", nullptr, "[KeyMap]\nReset = \n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row name doubles as the file name, so rows do not see each other's text and the row
        // with a null before really starts with no file. Two rows with the same name would share a
        // file.
        std::string p = path(std::string(c.name) + ".ini");
        if (c.before) spit(p, c.before);
        ASSERT_EQ(launcher_ini_kv_write(p.c_str(), c.section, c.key, c.value), 1);
        EXPECT_EQ(slurp(p), c.after);
    }
}

TEST_F(LauncherIni, KvWriteFailureKeepsFile) {
    std::string p = path("config.ini");
    spit(p, "[KeyMap]\nReset = X\n");
    // Makes the write fail after a good file is in place. The writer must then report 0 and leave
    // the old text whole, not cut short or half replaced.
    g_input_file_fail_writes = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_ini_kv_write(p.c_str(), "KeyMap", "Reset", "Y"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(slurp(p), "[KeyMap]\nReset = X\n");
}

// Several keys in one rewrite leave the file as the single writes one after
// another do, and a failed rewrite changes none of them.
TEST_F(LauncherIni, KvWriteAllMatchesSingleWrites) {
    // The third key is the first one in another case. Only the row with count 3 reaches it:
    // "mouse" gets "false" and then "Mouse" gets "true", so the batch has to apply its entries in
    // order to match the single writes.
    static const char *const keys[] = {"mouse", "crosshair", "Mouse"};
    static const char *const values[] = {"false", "true", "true"};
    struct Case {
        const char *name;
        const char *before;  // null = missing file
        int count;
    } cases[] = {
        {"missing file", nullptr, 2},
        {"section absent", "[player1]\na = Z", 2},
        {"both keys live", "[zapper]\n# aim\nmouse = true\ncrosshair = false\n\n[camera]\n", 2},
        {"one commented, one absent", "[Zapper]\n# mouse = true\n\n[camera]\nx = 1\n", 2},
        {"same key twice, any case", "[zapper]\nmouse = true\n", 3},
        {"crlf file", "[zapper]\r\nmouse = true\r\n", 2},
    };
    // Every row starts two files from the same text, one for the single writes and one for the
    // batch. The expected result is whatever the single writes produce, so a change in layout
    // rules needs no edit here as long as both writers follow it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string one = path(std::string(c.name) + ".one.ini");
        const std::string all = path(std::string(c.name) + ".all.ini");
        if (c.before) {
            spit(one, c.before);
            spit(all, c.before);
        }
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(launcher_ini_kv_write(one.c_str(), "zapper", keys[i], values[i]), 1);
        ASSERT_EQ(launcher_ini_kv_write_all(all.c_str(), "zapper", keys, values, c.count), 1);
        EXPECT_EQ(slurp(all), slurp(one));
    }
    const std::string p = path("keybinds.ini");
    // Both values differ from what the batch would write (mouse to false, crosshair to true), so a
    // partly applied rewrite would show in the comparison.
    spit(p, "[zapper]\nmouse = true\ncrosshair = false\n");
    g_input_file_fail_writes = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_ini_kv_write_all(p.c_str(), "zapper", keys, values, 2), 0);
    testing::internal::GetCapturedStderr();
    g_input_file_fail_writes = 0;
    EXPECT_EQ(slurp(p), "[zapper]\nmouse = true\ncrosshair = false\n");
}

// Labels are looked up by position in hotkey_labels, and kHotkeyKey at the same position names the
// setting in a failure message. The first reload comes before the test has put any text in
// config_, so it shows the labels used without settings: "Alt+Return" at 0 and an empty one at 5.
TEST_F(LauncherIni, HotkeyLabels) {
    LauncherBindsModel m;
    launcher_binds_model_init(&m, "genesis");
    reload_hotkey_display(&m);
    EXPECT_STREQ(m.hotkey_labels[0], "Alt+Return");
    EXPECT_STREQ(m.hotkey_labels[5], "");
    // Packs several reading rules into one text. Reset under [Video] and the commented Fullscreen
    // line must have no effect, and VolumeUp is found in a second section spelled [keymap]. A
    // remark after a value is cut off, yet a "#" that is the key itself stays: "Keypad #  # keypad
    // hash" gives "Keypad #", and "Shift+#" is kept whole. None, (UNBOUND) and an empty value all
    // show as "(unbound)".
    spit(config_,
         "[Video]\nReset = ignored\n[KeyMap]\r\nReset = None\r\nPause = Shift+P   # remark\r\n"
         "turbo = (UNBOUND)\nRewind =\nQuickSave = #\nQuickLoad = Keypad #  # keypad hash\n"
         "Screenshot = Shift+#\nUnknown = X\n# Fullscreen = F11\n[keymap]\nVolumeUp = F2\n");
    reload_hotkey_display(&m);
    struct Case {
        int i;
        const char *want;
    } cases[] = {
        {0, "Alt+Return"}, {1, "(unbound)"}, {2, "Shift+P"},  {4, "(unbound)"}, {14, "(unbound)"},
        {18, "#"},         {19, "Keypad #"}, {20, "Shift+#"}, {7, "F2"},
    };
    for (const Case &c : cases) EXPECT_STREQ(m.hotkey_labels[c.i], c.want) << kHotkeyKey[c.i];

    // A key the writer just set reads back as that key, whatever sections
    // follow: an unclosed header with a trailing blank is no KeyMap section to
    // the writer, so it is none to the reader either.
    spit(config_, "[KeyMap]\nR=e\n[keymap \nreset  = X\n[keymap\r\nPause = F2\n");
    // If only the reader took "[keymap " for a KeyMap section, the later "reset  = X" would win
    // over the value written here.
    ASSERT_EQ(launcher_ini_kv_write(config_.c_str(), "KeyMap", "Reset", "Ctrl+F12"), 1);
    reload_hotkey_display(&m);
    EXPECT_STREQ(m.hotkey_labels[1], "Ctrl+F12");
    // The last header is unclosed as well, but only a carriage return follows its name, and the
    // Pause line under it does count.
    EXPECT_STREQ(m.hotkey_labels[2], "F2");
}

// Plus, comma and hash are both punctuation and possible key names. "Keypad +" and "Shift+," are
// accepted because a key name is left after the modifiers; "Ctrl+" is refused because nothing
// follows the plus.
TEST_F(LauncherIni, HotkeyTextValid) {
    struct Case {
        const char *t;
        int ok;
    } cases[] = {
        {"Ctrl+R", 1}, {"Alt+Shift+F5", 1}, {"#", 1},   {"Keypad #", 1}, {"Keypad +", 1}, {",", 1},
        {"None", 1},   {"Ctrl+", 0},        {"Foo", 0}, {"", 0},         {"Shift+,", 1},
    };
    for (const Case &c : cases) EXPECT_EQ(hotkey_text_valid(c.t), c.ok) << c.t;
}

TEST_F(LauncherIni, PsxAssistKeys) {
    LauncherBindsModel m;
    launcher_binds_model_init(&m, "psx");
    // Limits the model to three assist keys. The file below also sets TurboToggle, which would be
    // the fourth, and position 3 must stay 0.
    m.assist_key_count = 3;
    spit(config_,
         "[KeyMap]\nRewind = F1\nSaveStateMenu = Ctrl+F2\nTurbo = Keypad +\nTurboToggle = F3\n");
    reload_hotkey_display(&m);
    EXPECT_EQ(m.assist_keys[0], (int)SDL_SCANCODE_F1);
    EXPECT_EQ(m.assist_keys[1], 0) << "a combination cannot be an assist key";
    EXPECT_EQ(m.assist_keys[2], (int)SDL_SCANCODE_KP_PLUS);
    EXPECT_EQ(m.assist_keys[3], 0) << "beyond the assist count";
    EXPECT_EQ(m.assist_key_defaults[0], 65);
    // The setter takes a scancode and writes its key name to the file under the setting for that
    // position, here SaveStateMenu. Comma is a hard case, since the value is a bare punctuation
    // mark that the reader must not take for an empty or split value.
    ASSERT_EQ(launcher_binds_set_assist_key(&m, 1, SDL_SCANCODE_COMMA), 1);
    EXPECT_NE(slurp(config_).find("SaveStateMenu = ,\n"), std::string::npos);
    reload_hotkey_display(&m);
    EXPECT_EQ(m.assist_keys[1], (int)SDL_SCANCODE_COMMA)
        << "a key bound to \",\" survives save and reload";
    // Position 3 is outside the count of three, so the call is refused with 0.
    EXPECT_EQ(launcher_binds_set_assist_key(&m, 3, 4), 0);
    // Scancode 0 clears the key, and the file then says None instead of an empty value.
    launcher_binds_set_assist_key(&m, 0, 0);
    EXPECT_NE(slurp(config_).find("Rewind = None\n"), std::string::npos);
}

}  // namespace
