/*
 * Tests the controller mapping store: an ini file per console layout, with a shared [mapping]
 * section, per-device [mapping.<guid>] overrides and a [gamepads] list of names. ensure_init
 * returns the store for a layout and path, reading the file or creating it on first use. Setters
 * change an override and rewrite the file, and label gives the text shown for one input. The store
 * stays in memory between calls, so a test that wants the file read again calls
 * vui_pad_binds_forget_all first. Inputs are addressed by their position in the layout, such as 0
 * for up and 6 for cross in the PSX one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "input/binds/consoles/pad_binds.h"
#include "input_test_util.h"

namespace {
using input_test::slurp;
using input_test::spit;

// Builds the default PSX [mapping] body. Row order is the input numbering that the tests use, so
// up is 0, down 1, cross 6 and square 7. Names are padded to nine characters, the length of
// "ls_right", plus one: "up" is followed by seven blanks and then " = ".
std::string psx_mapping_lines() {
    static const char *const k[24][2] = {
        {"up", "dpup"},         {"down", "dpdown"},      {"left", "dpleft"},
        {"right", "dpright"},   {"triangle", "y"},       {"circle", "b"},
        {"cross", "a"},         {"square", "x"},         {"l1", "leftshoulder"},
        {"l2", "lefttrigger"},  {"r1", "rightshoulder"}, {"r2", "righttrigger"},
        {"l3", "leftstick"},    {"r3", "rightstick"},    {"start", "start"},
        {"select", "back"},     {"ls_up", "lefty-"},     {"ls_down", "lefty+"},
        {"ls_left", "leftx-"},  {"ls_right", "leftx+"},  {"rs_up", "righty-"},
        {"rs_down", "righty+"}, {"rs_left", "rightx-"},  {"rs_right", "rightx+"},
    };
    std::string s;
    for (auto &e : k) {
        char line[64];
        snprintf(line, sizeof line, "%-9s = %s\n", e[0], e[1]);
        s += line;
    }
    return s;
}

class PadBinds : public input_test::StoreTest {
protected:
    // The test framework calls only this override, so the base set-up has to be called by hand.
    void SetUp() override {
        StoreTest::SetUp();
        ini_ = path("input.ini");
    }
    // Returns what the player would see for one input. An empty guid asks for the shared mapping;
    // a guid without an override falls back to it. The text is copied into a string before the
    // local buffer goes away.
    std::string label(const PadSpec *spec, const char *guid, int input) {
        char out[32];
        vui_pad_binds_label(spec, ini_.c_str(), guid, input, out);
        return out;
    }
    std::string ini_;
};

// The store is created with a header comment, a [controller] section and the defaults, and the
// exact text is checked because later loads must accept it as current.
TEST_F(PadBinds, FirstUseCreatesFileWithHeaderAndDefaults) {
    ASSERT_NE(ensure_init(&kPsxPadSpec, ini_.c_str()), nullptr);
    std::string want =
        std::string(
            "; Quillon input mapping. PSX buttons are active when any listed\n"
            "; source is pressed. Per-device overrides live in [mapping.<guid>].\n"
            "; [gamepads] lists previously used pads (guid = display name).\n\n"
            "[controller]\nenabled = true\ndevice = 0\ndeadzone = 3277\n\n[mapping]\n") +
        psx_mapping_lines() + "\n";
    EXPECT_EQ(slurp(ini_), want);
    // Reading it back changes nothing and writes nothing.
    vui_pad_binds_forget_all();
    ensure_init(&kPsxPadSpec, ini_.c_str());
    EXPECT_EQ(slurp(ini_), want);
}

// Each row loads one small file and asks for one input. The rows carry an ls_up line because a
// file without any ls_ or rs_ line counts as the older layout and would be rewritten on load.
// Settings that a file does not mention keep their defaults, which is why "up" gives "dpup" in the
// row with the unknown key.
TEST_F(PadBinds, LoadRulesTable) {
    struct Case {
        const char *name;
        const char *file;
        const char *guid;
        int input;
        // In the seeding row, the override section names only square, yet cross gives "x": the
        // override starts as a copy of the shared mapping as read up to that point. In the healing
        // row, up and down both on dpdown would leave no way to press up, so up returns to dpup; a
        // full swap has no such clash and is kept.
        const char *want;
    } cases[] = {
        {"first of a comma list", "[mapping]\ncross = a, x\nls_up = lefty-\n", "", 6, "a"},
        {"disabled unbinds", "[mapping]\ncross = disabled\nls_up = lefty-\n", "", 6, "(unbound)"},
        {"none any case", "[MAPPING]\ncross = NONE\nls_up = lefty-\n", "", 6, "(unbound)"},
        {"duplicate: later wins", "[mapping]\ncross = a\ncross = b\nls_up = lefty-\n", "", 6, "b"},
        {"unknown key ignored", "[mapping]\nbogus = a\nls_up = lefty-\n", "", 0, "dpup"},
        {"crlf", "[mapping]\r\ncross = x\r\nls_up = lefty-\r\n", "", 6, "x"},
        {"value lower-cased", "[mapping]\ncross = LeftShoulder\nls_up = lefty-\n", "", 6,
         "leftshoulder"},
        {"override seeded from shared so far",
         "[mapping]\ncross = x\n[mapping.00ff]\nsquare = y\n[mapping]\ncircle = a\nls_up = "
         "lefty-\n",
         "00ff", 6, "x"},
        {"override input", "[mapping.00ff]\nsquare = y\nls_up = lefty-\n", "00ff", 7, "y"},
        {"shared when no override", "[mapping.00ff]\nsquare = y\nls_up = lefty-\n", "1111", 7, "x"},
        {"gamepads guid lower-cased",
         "[gamepads]\n00FF = Pad\n[mapping.00ff]\nsquare = y\nls_up = x\n", "00ff", 7, "y"},
        {"input out of range", "[mapping]\nls_up = lefty-\n", "", 24, "(unbound)"},
        {"up and down both dpdown: up healed",
         "[mapping]\nup = dpdown\ndown = dpdown\nls_up = lefty-\n", "", 0, "dpup"},
        {"real swap kept", "[mapping]\nup = dpdown\ndown = dpup\nls_up = lefty-\n", "", 0,
         "dpdown"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The path is the same for every row, so without this the store from the previous row
        // would answer and the new text would go unread.
        vui_pad_binds_forget_all();
        spit(ini_, c.file);
        EXPECT_EQ(label(&kPsxPadSpec, c.guid, c.input), c.want);
    }
}

// Numbers out of range are brought into it on load: a deadzone of 500 becomes 100 and -3 becomes
// 0, and any non-zero name_custom such as 7 becomes 1. "Deadzone" also shows that these field
// names are matched in any case.
TEST_F(PadBinds, OverrideFieldsOnLoad) {
    spit(ini_,
         "[mapping.aa]\nDeadzone = 500\nname_custom = 7\nname = First\nname = Second\nls_up = x\n"
         "[mapping.bb]\ndeadzone = -3\n[gamepads]\nbb = Named\nbb = Renamed\n");
    PadStore *s = ensure_init(&kPsxPadSpec, ini_.c_str());
    PadOverride *a = find_map(s, "aa"), *b = find_map(s, "bb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->deadzone, 100);
    EXPECT_EQ(a->name_custom, 1);
    EXPECT_STREQ(a->name, "First") << "a name is taken only while empty";
    EXPECT_EQ(b->deadzone, 0);
    EXPECT_STREQ(b->name, "Renamed") << "[gamepads] replaces an earlier name";
    // An empty guid means the shared mapping and never finds an override.
    EXPECT_EQ(find_map(s, ""), nullptr);
}

// Three loads: one that repairs a mapping, one that upgrades an old layout and one that needs no
// change. Only the first two may write the file.
TEST_F(PadBinds, RewritesKeepForeignSectionsAndFollowRepairs) {
    spit(ini_,
         "; runner notes\n[controller]\nenabled = true\n\n[mapping]\nup = dpdown\ndown = "
         "dpdown\nls_up = lefty-\n");
    ensure_init(&kPsxPadSpec, ini_.c_str());
    std::string out = slurp(ini_);
    // Position 0 means the file begins with this text, so the notes and the [controller] section
    // stay on top. The blank line that stood before [mapping] is gone after the rewrite.
    EXPECT_EQ(out.find("; runner notes\n[controller]\nenabled = true\n[mapping]\n"), 0u) << out;
    EXPECT_NE(out.find("up        = dpup\n"), std::string::npos);
    // Older layout without ls_/rs_ lines is rewritten in the current layout.
    vui_pad_binds_forget_all();
    spit(ini_, "# old\n[mapping]\ncross = a, x\n[other]\nk = v\n");
    ensure_init(&kPsxPadSpec, ini_.c_str());
    out = slurp(ini_);
    // The foreign [other] section stood after [mapping] and now comes before it: kept sections are
    // written first and the mapping follows. Only the first source of "a, x" survives the rewrite.
    EXPECT_EQ(out.find("# old\n[other]\nk = v\n[mapping]\n"), 0u) << out;
    EXPECT_NE(out.find("cross     = a\n"), std::string::npos);
    EXPECT_NE(out.find("ls_up     = lefty-\n"), std::string::npos);
    // A current file with no change is left alone byte for byte.
    vui_pad_binds_forget_all();
    // The line endings are part of the check. A rewrite would not give these bytes back, since it
    // would add the missing inputs.
    std::string current = "[mapping]\r\ncross = a\r\nls_up = lefty-\r\n";
    spit(ini_, current);
    ensure_init(&kPsxPadSpec, ini_.c_str());
    EXPECT_EQ(slurp(ini_), current);
}

// Follows one override through its life: bind, name, remember, reload, reset and delete. The steps
// build on each other, so their order matters.
TEST_F(PadBinds, OverridesNamesDeadzonesAndDelete) {
    const char *g = "030000005e040000";
    // The last three arguments describe the source. Kind 1 is a button, so 3 gives "y"; kind 2 is
    // an axis with a direction, so axis 1 and -1 give "lefty-"; kind 0 clears the input.
    ASSERT_EQ(vui_pad_binds_set(&kPsxPadSpec, ini_.c_str(), g, 6, 1, 3, 0), 1);
    EXPECT_EQ(label(&kPsxPadSpec, g, 6), "y");
    vui_pad_binds_set(&kPsxPadSpec, ini_.c_str(), g, 0, 2, 1, -1);
    EXPECT_EQ(label(&kPsxPadSpec, g, 0), "lefty-");
    vui_pad_binds_set(&kPsxPadSpec, ini_.c_str(), g, 1, 0, 0, 0);
    EXPECT_EQ(label(&kPsxPadSpec, g, 1), "(unbound)");
    EXPECT_EQ(label(&kPsxPadSpec, "", 6), "a") << "shared mapping untouched";
    // An empty guid is refused, so this call cannot change the shared mapping.
    EXPECT_EQ(vui_pad_binds_set(&kPsxPadSpec, ini_.c_str(), "", 6, 1, 3, 0), 0);
    // The deadzone of 150 is stored as 100, and the 1 before it marks the name as the player's
    // own.
    ASSERT_EQ(vui_pad_binds_save_profile(&kPsxPadSpec, ini_.c_str(), g, "My Pad", 1, 150), 1);
    std::string out = slurp(ini_);
    EXPECT_NE(out.find("[gamepads]\n030000005e040000 = My Pad\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[mapping.030000005e040000]\ndeadzone  = 100\nname_custom = 1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("down      = none\n"), std::string::npos);
    // A custom name only takes a remembered name while it is empty.
    vui_pad_binds_remember(&kPsxPadSpec, ini_.c_str(), g, "Xbox Controller");
    PadStore *s = ensure_init(&kPsxPadSpec, ini_.c_str());
    EXPECT_STREQ(find_map(s, g)->name, "My Pad");
    // "Gamepad" changes nothing but the file is still rewritten.
    spit(ini_, "scribbled\n");
    ASSERT_EQ(vui_pad_binds_remember(&kPsxPadSpec, ini_.c_str(), g, "Gamepad"), 1);
    EXPECT_NE(slurp(ini_).find("[gamepads]\n030000005e040000 = My Pad\n"), std::string::npos);
    // Reload from the file gives the same override.
    vui_pad_binds_forget_all();
    s = ensure_init(&kPsxPadSpec, ini_.c_str());
    PadOverride *o = find_map(s, g);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->deadzone, 100);
    EXPECT_EQ(o->name_custom, 1);
    EXPECT_STREQ(o->sources[6], "y");
    // Reset gives the defaults back to the override only.
    vui_pad_binds_reset(&kPsxPadSpec, ini_.c_str(), g);
    EXPECT_EQ(label(&kPsxPadSpec, g, 6), "a");
    // This was the only override, so its removal takes both the [gamepads] list and the
    // [mapping.<guid>] section out of the file. A second delete finds nothing and returns 0.
    ASSERT_EQ(vui_pad_binds_delete(&kPsxPadSpec, ini_.c_str(), g), 1);
    out = slurp(ini_);
    EXPECT_EQ(out.find("[gamepads]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[mapping."), std::string::npos);
    EXPECT_EQ(vui_pad_binds_delete(&kPsxPadSpec, ini_.c_str(), g), 0)
        << "nothing to delete, nothing written";
}

// Whatever a setter accepts, a reload from the file gives back: GUIDs in
// any case are one pad, names come back as stored, and a GUID the file
// cannot carry is refused instead of being written and lost.
TEST_F(PadBinds, ALoadKeepsWhatTheSettersAccepted) {
    const char *upper = "030000005E040000EA02000000007801";
    ASSERT_EQ(vui_pad_binds_set(&kPsxPadSpec, ini_.c_str(), upper, 6, 1, 3, 0), 1);
    ASSERT_EQ(
        vui_pad_binds_save_profile(&kPsxPadSpec, ini_.c_str(), upper, "  Two\nLines  ", 1, 150), 1);
    PadStore *s = ensure_init(&kPsxPadSpec, ini_.c_str());
    // A copy, not a pointer: the store is forgotten below, and the values are needed afterwards
    // for the comparison with the reloaded ones.
    PadOverride before = *find_map(s, upper);
    EXPECT_EQ(before.deadzone, 100);
    // The name has to fit on one ini line, so the line break becomes a blank and the outer blanks
    // are trimmed.
    EXPECT_STREQ(before.name, "Two Lines");
    vui_pad_binds_forget_all();
    s = ensure_init(&kPsxPadSpec, ini_.c_str());
    PadOverride *after = find_map(s, upper);
    ASSERT_NE(after, nullptr) << slurp(ini_);
    EXPECT_STREQ(after->sources[6], before.sources[6]);
    EXPECT_STREQ(after->name, before.name);
    EXPECT_EQ(after->deadzone, before.deadzone);
    EXPECT_EQ(label(&kPsxPadSpec, "030000005e040000ea02000000007801", 6), "y");
    // A rename is stored as a load would read it back, and that is the
    // name the caller is given to show.
    char shown[64];
    ASSERT_EQ(vui_pad_binds_rename(&kPsxPadSpec, ini_.c_str(), upper, " Three\r\nLines ", shown),
              1);
    // Carriage return and line feed are replaced one by one, which is why two blanks stand between
    // the words.
    EXPECT_STREQ(shown, "Three  Lines");
    vui_pad_binds_forget_all();
    EXPECT_STREQ(find_map(ensure_init(&kPsxPadSpec, ini_.c_str()), upper)->name, shown);
    // A guid is written both inside a section header and as a key before an equals sign, so "]",
    // "=", blanks and line breaks would change how the line is read back. Each setter has to
    // refuse them, and the file must not change by a byte.
    for (const char *bad : {"", "has space", "a]b", "a=b", "x\ny"}) {
        SCOPED_TRACE(bad);
        std::string file = slurp(ini_);
        EXPECT_EQ(vui_pad_binds_set(&kPsxPadSpec, ini_.c_str(), bad, 6, 1, 3, 0), 0);
        EXPECT_EQ(vui_pad_binds_remember(&kPsxPadSpec, ini_.c_str(), bad, "Pad"), 0);
        EXPECT_EQ(vui_pad_binds_rename(&kPsxPadSpec, ini_.c_str(), bad, "Pad", nullptr), 0);
        EXPECT_EQ(slurp(ini_), file);
    }
}

// Saving a profile from the name on screen: a pad without a name of its own
// is stored under its fallback name, and a name the player gave stays theirs.
TEST_F(PadBinds, SavedUnderTheShownName) {
    struct Case {
        const char *guid;
        const char *shown;
        bool renamed_before;
        const char *stored;
        int custom_after;
    };
    // With no usable name shown, the fallback is built from the guid: an ellipsis and its last
    // eight characters, so "0300bbbbpadtwo12" gives "padtwo12", while the short "abc" is used
    // whole. In these literals the escape for the ellipsis ends only because "p" is no hex digit;
    // a guid tail starting with a digit or a to f would need the string split there.
    const Case cases[] = {
        {"0300aaaa11112222", "Arcade Stick", false, "Arcade Stick", 0},
        {"0300bbbbpadtwo12", "Gamepad", false, "Controller \xE2\x80\xA6padtwo12", 0},
        {"0300ccccpadthree", "", false, "Controller \xE2\x80\xA6padthree", 0},
        {"abc", "", false, "Controller abc", 0},
        {"0300dddd77778888", "Left pad", true, "Left pad", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.guid);
        // A rename marks the name as the player's own, and the later save under the shown name
        // must keep that mark; the other rows stay at 0.
        if (c.renamed_before) {
            ASSERT_EQ(vui_pad_binds_rename(&kN64PadSpec, ini_.c_str(), c.guid, c.shown, nullptr),
                      1);
        }
        char stored[64];
        ASSERT_EQ(vui_pad_binds_save_shown(&kN64PadSpec, ini_.c_str(), c.guid, c.shown, 40, stored),
                  1);
        EXPECT_STREQ(stored, c.stored);
        // The override is checked after a reload, so the stored name, its mark and the deadzone
        // have all been through the file.
        vui_pad_binds_forget_all();
        const PadOverride *o = find_map(ensure_init(&kN64PadSpec, ini_.c_str()), c.guid);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->name, c.stored);
        EXPECT_EQ(o->name_custom, c.custom_after);
        EXPECT_EQ(o->deadzone, 40);
    }
    // A GUID the file cannot carry writes nothing, but the name to show is given.
    const std::string before = slurp(ini_);
    char stored[64];
    EXPECT_EQ(vui_pad_binds_save_shown(&kN64PadSpec, ini_.c_str(), "a b", "Gamepad", 40, stored),
              0);
    EXPECT_STREQ(stored, "Controller a b");
    EXPECT_EQ(slurp(ini_), before);
}

// Checks both fixed limits: the number of overrides in one store and the number of stores. The ids
// run from g0 up to kPadOverrides - 1, and "g16" is a new id only while that constant is no more
// than 16.
TEST_F(PadBinds, SeventeenthPadAndFifthSpecAreRefused) {
    for (int i = 0; i < kPadOverrides; ++i)
        EXPECT_EQ(vui_pad_binds_set(&kN64PadSpec, ini_.c_str(),
                                    std::string("g").append(std::to_string(i)).c_str(), 0, 1, 0, 0),
                  1);
    EXPECT_EQ(vui_pad_binds_set(&kN64PadSpec, ini_.c_str(), "g16", 0, 1, 0, 0), 0);
    EXPECT_EQ(label(&kN64PadSpec, "g16", 0), "a") << "falls back to the shared mapping";
    // The smallest layout that can be set up, with one input and an empty default, since these
    // specs only need to take up stores. Being static, they stay valid after the test body ends.
    static const char *const keys[1] = {"k"};
    static const char *const defs[1] = {""};
    static const PadSpec extra[3] = {{keys, defs, 1, 0, 5, 0, nullptr, nullptr, 0},
                                     {keys, defs, 1, 0, 5, 0, nullptr, nullptr, 0},
                                     {keys, defs, 1, 0, 5, 0, nullptr, nullptr, 0}};
    // The N64 store from the loop above is the first one. These three calls bring the number to
    // four, each with a file of its own, so extra[2] asks for a fifth and gets null and a message.
    EXPECT_NE(ensure_init(&kPsxPadSpec, path("a.ini").c_str()), nullptr);
    EXPECT_NE(ensure_init(&extra[0], path("b.ini").c_str()), nullptr);
    EXPECT_NE(ensure_init(&extra[1], path("c.ini").c_str()), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ensure_init(&extra[2], path("d.ini").c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[pad_binds] no free store for spec "),
              std::string::npos);
}

// Layouts differ in more than their inputs. The GBA file starts directly with [mapping] while the
// N64 one opens with a comment, and both pad names to eleven characters, the length of
// "stick_right". An input without a default source is written as none and shown as "(unbound)".
TEST_F(PadBinds, GbaAndN64SpecsAndSiblingPath) {
    ensure_init(&kVuiGbaPadSpec, ini_.c_str());
    std::string out = slurp(ini_);
    EXPECT_EQ(out.find("[mapping]\nup          = dpup\n"), 0u) << out;
    EXPECT_NE(out.find("select_alt  = none\n"), std::string::npos);
    EXPECT_EQ(label(&kVuiGbaPadSpec, "", 10), "(unbound)");
    std::string n64 = path("n64.ini");
    ensure_init(&kN64PadSpec, n64.c_str());
    out = slurp(n64);
    EXPECT_EQ(out.find("; orvell input mapping."), 0u);
    EXPECT_NE(out.find("stick_right = leftx+\n"), std::string::npos) << out;
    char sib[1024];
    // Swaps the file name for input.ini and keeps the directory. A bare file name has no directory
    // to keep, and a null path is treated the same way, so both give plain "input.ini".
    vui_pad_binds_sibling_path("/a/b/settings.ini", sib);
    EXPECT_STREQ(sib, "/a/b/input.ini");
    vui_pad_binds_sibling_path("settings.ini", sib);
    EXPECT_STREQ(sib, "input.ini");
    vui_pad_binds_sibling_path(nullptr, sib);
    EXPECT_STREQ(sib, "input.ini");
}

TEST_F(PadBinds, FailedWriteKeepsPreviousFile) {
    // The defaults are written before writes are made to fail, so there is a good file to lose.
    // The guid "abcd" is acceptable, which leaves the failed write as the reason for the 0.
    ensure_init(&kPsxPadSpec, ini_.c_str());
    std::string before = slurp(ini_);
    g_input_file_fail_writes = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(vui_pad_binds_set(&kPsxPadSpec, ini_.c_str(), "abcd", 6, 1, 3, 0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(slurp(ini_), before);
}

}  // namespace
