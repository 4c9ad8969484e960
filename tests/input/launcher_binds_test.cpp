/*
 * Exercises the launcher's binding editor through its model: each test picks a console profile and
 * a bindings file, changes keys, mouse buttons or pad inputs, then checks both the labels in the
 * model and the text written to disk. Players are numbered from 1 in the calls but from 0 in the
 * model arrays, so player 2's labels sit at index 1. Loading has to come after the model is
 * initialised for a profile, which the shared start helper takes care of. The later tests fill the
 * global pad table by hand and check how PlayStation players are matched to pads and how those
 * pads are named.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>

#include "input/binds/consoles/kb_generic_psx.h"
#include "input/binds/consoles/kb_n64_snes.h"
#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/consoles/pad_binds.h"
#include "input/binds/consoles/psx_pad_sources.h"
#include "input/binds/gen_binds.h"
#include "input/binds/key_names.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"
#include "input/binds/launcher_input.h"
#include "input_test_util.h"

namespace {
using input_test::slurp;
using input_test::spit;

// Fixture holding one model per test. Tests may call start() again with another profile, which
// reinitialises the same model and points it at a different file.
class LauncherBinds : public input_test::StoreTest {
protected:
    // Selects the file first, because the load reads from it, and initialises the model before the
    // load fills in its labels. Standard output is captured and thrown away so that load messages
    // do not clutter the test log.
    void start(const char *profile, const char *file) {
        use_bindings(file);
        launcher_binds_model_init(&m_, profile);
        testing::internal::CaptureStdout();
        launcher_binds_load_current(&m_);
        testing::internal::GetCapturedStdout();
    }
    // Reads the file again on every call, so a match proves the change reached the disk and not
    // just memory.
    bool has(const std::string &text) { return slurp(bindings_).find(text) != std::string::npos; }
    LauncherBindsModel m_;
};

TEST_F(LauncherBinds, GenesisKeysPadsLabelsAndReset) {
    start("genesis", "settings.ini");
    // Written after the load, so the unrelated [video] section can survive the next edit only if
    // saving takes in the file's current contents.
    spit(bindings_, "[video]\nscale = 3\n");
    EXPECT_STREQ(m_.key_labels[0][4], "Z");
    EXPECT_STREQ(m_.pad_labels[0][4], "b");
    // The return value is 1 when the binding was stored and 0 when it was refused. Key 0 clears
    // the row.
    ASSERT_EQ(launcher_binds_set_button(&m_, 1, 4, 0), 1);
    EXPECT_TRUE(has("[video]\nscale = 3\n\n[input.p1]\n"));
    EXPECT_TRUE(has("key.A = 0\n"));
    EXPECT_STREQ(m_.key_labels[0][4], "(unbound)");
    // Mouse buttons share the key number range as 512 plus the button, so 515 is Mouse3.
    launcher_binds_set_button(&m_, 1, 5, 515);
    EXPECT_TRUE(has("key.B = 515\n"));
    EXPECT_STREQ(m_.key_labels[0][5], "Mouse3");
    // The last three arguments are kind, index and sign. Kind 0 is none, 1 is a button and 2 is an
    // axis, so 2, 1, -1 becomes axis:1:- in the file.
    ASSERT_EQ(launcher_binds_set_pad_button(&m_, 2, 0, 2, 1, -1), 1);
    EXPECT_TRUE(has("[input.p2]\n"));
    EXPECT_TRUE(has("pad.Up = axis:1:-\n"));
    EXPECT_STREQ(m_.pad_labels[1][0], "lefty-");
    // Kind 0 wins over the leftover index 3 and sign 1: the row is stored as none.
    launcher_binds_set_pad_button(&m_, 2, 1, 0, 3, 1);
    EXPECT_TRUE(has("pad.Down = none\n"));
    EXPECT_STREQ(m_.pad_labels[1][1], "(unbound)");
    launcher_binds_set_pad_button(&m_, 2, 2, 1, 7, -1);
    EXPECT_TRUE(has("pad.Left = button:7\n")) << "a button keeps no sign";
    // Player 7 has no Genesis bindings.
    std::string before = slurp(bindings_);
    EXPECT_EQ(launcher_binds_set_button(&m_, 7, 0, 4), 0);
    EXPECT_EQ(launcher_binds_reset_player(&m_, 7), 0);
    reload_player_display(&m_, 7);
    EXPECT_STREQ(m_.key_labels[6][0], "(unbound)");
    EXPECT_STREQ(m_.pad_labels[6][11], "(unbound)");
    EXPECT_EQ(slurp(bindings_), before);
    // Rows run from 0 to 11 here, so row 12 is the first one refused.
    EXPECT_EQ(launcher_binds_set_button(&m_, 1, 12, 4), 0);
    // Reset of player 3: keys 0, pads back to the defaults.
    launcher_binds_set_button(&m_, 3, 0, 9);
    launcher_binds_set_pad_button(&m_, 3, 0, 2, 0, 1);
    ASSERT_EQ(launcher_binds_reset_player(&m_, 3), 1);
    std::string out = slurp(bindings_);
    size_t p3 = out.find("[input.p3]\n");
    ASSERT_NE(p3, std::string::npos);
    // The search starts at player 3's header, so the same line in the sections of players 1 and 2
    // cannot satisfy it.
    EXPECT_NE(out.find("key.Up = 0\n", p3), std::string::npos);
    EXPECT_NE(out.find("pad.Up = button:11\n", p3), std::string::npos);
    EXPECT_STREQ(m_.pad_labels[2][0], "dpup");
    // A restart of the launcher reads the file back.
    launcher_binds_load_current(&m_);
    EXPECT_STREQ(m_.key_labels[0][5], "Mouse3");
    EXPECT_STREQ(m_.pad_labels[1][0], "lefty-");
}

// After a failed write the call returns 0 and the file keeps key 4 (A), while the store and the
// label already hold the new key 5 (B). File and memory therefore differ until a later save
// succeeds.
TEST_F(LauncherBinds, FailedWriteKeepsFileMemoryAndLabel) {
    start("genesis", "settings.ini");
    launcher_binds_set_button(&m_, 1, 0, 4);
    std::string before = slurp(bindings_);
    g_input_file_fail_writes = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_binds_set_button(&m_, 1, 0, 5), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("previous file retained"),
              std::string::npos);
    EXPECT_EQ(slurp(bindings_), before);
    EXPECT_STREQ(m_.key_labels[0][0], "B");
    EXPECT_EQ(gen_binds_key(0, 0), 5);
}

// Checks the edges of the label rule: mouse buttons end at 517, and 0, negative numbers and 518
// all read as unbound.
TEST(KeyLabel, RuleAndLength) {
    char out[32];
    struct Case {
        int key;
        const char *want;
    } cases[] = {
        {0, "(unbound)"}, {513, "Mouse1"},   {517, "Mouse5"},           {518, "(unbound)"},
        {40, "Return"},   {-1, "(unbound)"}, {SDL_SCANCODE_COMMA, ","},
    };
    for (const Case &c : cases) {
        key_label(c.key, out);
        EXPECT_STREQ(out, c.want) << c.key;
    }
    // Covers each keyboard scancode below 512. A label may have at most 31 characters, which
    // leaves room for the terminator in the 32-byte buffer.
    for (int k = 1; k < 512; ++k) {
        key_label(k, out);
        EXPECT_LE(strlen(out), 31u);
    }
}

TEST_F(LauncherBinds, PsxSlotsMoveAndPadRoad) {
    start("psx", "keybinds.ini");
    EXPECT_STREQ(m_.key_labels[0][6], "X");
    // A key can sit in only one slot. X starts in slot 0 of this row, so putting it in slot 1
    // empties slot 0 and the file line reads None, X.
    ASSERT_EQ(launcher_binds_set_button_slot(&m_, 1, 6, 1, SDL_SCANCODE_X), 1);
    EXPECT_STREQ(m_.key_labels[0][6], "(unbound)") << "the key moved from slot 0 to slot 1";
    EXPECT_STREQ(m_.key_alt_labels[0][6], "X");
    EXPECT_TRUE(has("cross     = None, X\n"));
    // Player 6 gets no binding under this profile, so the label stays unbound.
    launcher_binds_set_button(&m_, 6, 0, 4);
    EXPECT_STREQ(m_.key_labels[5][0], "(unbound)");
    EXPECT_EQ(launcher_binds_set_pad_button(&m_, 1, 6, 1, 3, 0), 0) << "no GUID, no pad binding";
    // PlayStation pad bindings are stored per pad GUID, so the player needs one before the same
    // call can succeed. The display name is saved with it in the [gamepads] list.
    snprintf(m_.guid[0], sizeof m_.guid[0], "0300abcd");
    snprintf(m_.gamepad_display_name[0], 64, "Pad One");
    ASSERT_EQ(launcher_binds_set_pad_button(&m_, 1, 6, 1, 3, 0), 1);
    EXPECT_STREQ(m_.pad_labels[0][6], "y");
    std::string ini = slurp(path("input.ini"));
    EXPECT_NE(ini.find("[gamepads]\n0300abcd = Pad One\n"), std::string::npos) << ini;
    // Source 2 means the player uses a pad, so the reset brings the pad label back from y to a.
    m_.source[0] = 2;
    launcher_binds_reset_player(&m_, 1);
    EXPECT_STREQ(m_.pad_labels[0][6], "a");
    m_.guid[1][0] = 0;
    // Player 2 has no GUID, and the reset still restores the keyboard row from Q to Up.
    launcher_binds_set_button(&m_, 2, 0, SDL_SCANCODE_Q);
    launcher_binds_reset_player(&m_, 2);
    EXPECT_STREQ(m_.key_labels[1][0], "Up");
}

// With the host array enabled, bindings go into plain integer arrays in the model. A button is
// stored as index + 1, so 3 gives 4, and 0 means none. An axis is stored as 100 + 2 * index, plus
// 1 for the positive direction, so axis 2 gives 104 or 105.
TEST_F(LauncherBinds, HostArrayCodes) {
    launcher_binds_model_init(&m_, "GCN");
    m_.host_array_enabled = 1;
    m_.pad_button_count = 12;
    struct Case {
        int kind, index, sign, want;
    } cases[] = {
        {1, 3, 0, 4},  {2, 2, 1, 105}, {2, 2, -1, 104}, {0, 0, 0, 0},
        {2, 6, 1, -7}, {1, 32, 0, -7}, {2, 1, 0, -7},
    };
    for (const Case &c : cases) {
        // The -7 is a marker no valid binding produces. If it is still there after the call, the
        // input was refused: axis 6, button 32, and an axis without a direction.
        m_.host_pads[0][1] = -7;
        launcher_binds_set_pad_button(&m_, 1, 1, c.kind, c.index, c.sign);
        EXPECT_EQ(m_.host_pads[0][1], c.want) << c.kind << "/" << c.index << "/" << c.sign;
    }
    launcher_binds_set_button(&m_, 1, 11, 517);
    EXPECT_EQ(m_.host_keys[0][11], 517);
    // The button count was set to 12, so row 11 is the last one that can be written and row 12
    // stays 0.
    launcher_binds_set_button(&m_, 1, 12, 5);
    EXPECT_EQ(m_.host_keys[0][12], 0) << "row beyond the mode's buttons";
    // When the baseline is marked valid, a reset copies the keys from it: row 11 goes from 517
    // back to 9.
    m_.baseline_valid = 1;
    m_.baseline_keys[0][11] = 9;
    launcher_binds_reset_player(&m_, 1);
    EXPECT_EQ(m_.host_keys[0][11], 9);
}

TEST_F(LauncherBinds, GameBoyNesN64AndGeneric) {
    start("gb", "runtime_prefs.ini");
    // A key moves between actions as well as between slots: Z leaves slot 0 of action a, which is
    // written as none, and lands in slot 1 of row 5.
    ASSERT_EQ(launcher_binds_set_button_slot(&m_, 1, 5, 1, SDL_SCANCODE_Z), 1);
    EXPECT_STREQ(m_.key_labels[0][4], "(unbound)") << "Z left action a";
    EXPECT_STREQ(m_.key_alt_labels[0][5], "Z");
    EXPECT_TRUE(has("keyboard.a.0=none\n"));
    // Only player 1 is accepted for this profile, and key 600 is beyond the mouse codes, so both
    // calls return 0.
    EXPECT_EQ(launcher_binds_set_button_slot(&m_, 2, 5, 1, 4), 0);
    EXPECT_EQ(launcher_binds_set_button_slot(&m_, 1, 5, 1, 600), 0);

    // The NES bindings live in a store that outlasts the model, so it is dropped before loading
    // from a new file.
    nes_binds_forget();
    start("nes", "keybinds.ini");
    ASSERT_EQ(launcher_binds_set_button(&m_, 1, 4, SDL_SCANCODE_COMMA), 1);
    EXPECT_TRUE(has("[player1]\na = ,\n"));
    EXPECT_STREQ(m_.key_labels[0][4], ",");
    launcher_binds_set_camera(&m_, 0, SDL_SCANCODE_I);
    EXPECT_TRUE(has("look_up = I\n"));
    EXPECT_STREQ(m_.camera_labels[0], "I");
    launcher_binds_reset_player(&m_, 1);
    EXPECT_TRUE(has("[player1]\na = Z\n"));
    // Dropping the store and reading the file again shows that the camera key was really saved,
    // and that resetting player 1 did not clear it.
    nes_binds_forget();
    vui_nes_binds_init(bindings_.c_str());
    EXPECT_EQ(nes_binds_store()->camera[0], (int)SDL_SCANCODE_I);

    start("n64", "input.cfg");
    EXPECT_STREQ(m_.key_labels[0][0], "X");
    // The edit is made for player 3 but shows up in player 1's label. Space is SDL scancode 44,
    // hence key:44 in the file.
    ASSERT_EQ(launcher_binds_set_button(&m_, 3, 3, SDL_SCANCODE_SPACE), 1);
    EXPECT_TRUE(has("kb.START.0=key:44\n"));
    EXPECT_STREQ(m_.key_labels[0][3], "Space") << "one keyboard set for every player";
    snprintf(m_.guid[0], sizeof m_.guid[0], "beef");
    m_.source[0] = 2;
    ASSERT_EQ(launcher_binds_set_pad_button(&m_, 1, 0, 2, 4, -1), 1);
    EXPECT_TRUE(has("pad.A.0=axis-:4\n"));
    EXPECT_STREQ(m_.pad_labels[0][0], "lefttrigger-");
    // The trailing 2, 5 stores button:5, so 2 does not mean axis here as it does in
    // launcher_binds_set_pad_button. The keyboard label of the same row is untouched.
    launcher_binds_set_field(&m_, 1, 0, 0, 2, 5);
    EXPECT_TRUE(has("pad.A.0=button:5\n"));
    EXPECT_STREQ(m_.key_labels[0][0], "X");

    start("snes", "keybinds.ini");
    ASSERT_EQ(launcher_binds_set_button(&m_, 1, 4, SDL_SCANCODE_H), 1);
    EXPECT_TRUE(has("[player1]\na       = H\n"));
    EXPECT_STREQ(m_.key_labels[0][4], "H");
    EXPECT_STREQ(m_.pad_labels[0][4], "B") << "snes a is the controller's B";
    launcher_binds_set_pad_button(&m_, 1, 4, 1, 9, 0);
    EXPECT_STREQ(m_.pad_labels[0][4], "L1");
    launcher_binds_reset_player(&m_, 1);
    EXPECT_STREQ(m_.key_labels[0][4], "X");
    EXPECT_STREQ(m_.pad_labels[0][4], "B");
    EXPECT_EQ(launcher_binds_set_button(&m_, 1, 12, 4), 0);
}

// The pad file is input.ini in the same directory as the bindings file, or a bare relative name
// while no bindings file has been chosen.
TEST_F(LauncherBinds, IniPathHelpers) {
    EXPECT_STREQ(psx_input_ini_path(), "input.ini");
    use_bindings("sub/keybinds.ini");
    EXPECT_EQ(std::string(psx_input_ini_path()), dir_ + "/sub/input.ini");
    EXPECT_EQ(std::string(n64_input_ini_path()), dir_ + "/sub/input.ini");
    LauncherBindsModel w;
    launcher_binds_model_init(&w, "NintendoWii");
    EXPECT_EQ(host_array_bindings(&w), 0);
    w.host_array_enabled = 1;
    EXPECT_EQ(host_array_bindings(&w), 1);
}

// ---- PlayStation pad sources ----

class PsxPads : public LauncherBinds {
protected:
    void SetUp() override {
        LauncherBinds::SetUp();
        start("psx", "keybinds.ini");
        // The pad table is global, so entries from an earlier test would otherwise still be there.
        memset(g_pads, 0, sizeof g_pads);
        m_.visible_players = 2;
    }
    // Fills one slot but does not change any count. A pad is seen only if the count passed later
    // covers its index.
    void add_pad(int i, int iid, const char *name, const char *guid) {
        g_pads[i].instance_id = iid;
        snprintf(g_pads[i].name, sizeof g_pads[i].name, "%s", name);
        snprintf(g_pads[i].guid, sizeof g_pads[i].guid, "%s", guid);
    }
};

TEST_F(PsxPads, FallbackLabel) {
    char out[64];
    vui_pad_binds_fallback_name("03000000de280000ff11000001000000", out);
    // The three escaped bytes are a UTF-8 ellipsis. The literal is split because a hex escape
    // takes in all hex digits that follow it, so the 0 and 1 would become part of the last byte. A
    // long GUID is shortened to its last 8 characters, while a short one such as abc is shown
    // whole without the ellipsis.
    EXPECT_STREQ(out,
                 "Controller \xE2\x80\xA6"
                 "01000000");
    vui_pad_binds_fallback_name("abc", out);
    EXPECT_STREQ(out, "Controller abc");
    vui_pad_binds_fallback_name("", out);
    EXPECT_STREQ(out, "Controller");
}

TEST_F(PsxPads, TwoPlayersOnePadBothBound) {
    m_.source[0] = m_.source[1] = 2;
    add_pad(0, 4, "DualSense", "g1");
    launcher_binds_sync_psx_pad_sources(&m_, 1);
    EXPECT_STREQ(m_.guid[0], "g1");
    EXPECT_STREQ(m_.guid[1], "g1") << "no free pad left, so the first one";
    EXPECT_EQ(m_.gamepad_instance[1], 4);
    EXPECT_STREQ(m_.gamepad_display_name[0], "DualSense");
}

TEST_F(PsxPads, RememberedPadOfferedWithFallbackName) {
    std::string guid(24, '0');
    guid += "1234abcd";
    vui_pad_binds_remember(&kPsxPadSpec, psx_input_ini_path(), guid.c_str(), "Old Pad");
    PadOverride *o = find_map(ensure_init(&kPsxPadSpec, psx_input_ini_path()), guid.c_str());
    // Overwrites the stored name in place with "Gamepad", which does not count as a name, so the
    // sync has to build a label from the GUID instead.
    snprintf(o->name, sizeof o->name, "Gamepad");
    m_.source[0] = 2;
    // The count 0 means no pad is attached. The player is still given the remembered GUID, with
    // instance 0 to show that it is not connected.
    launcher_binds_sync_psx_pad_sources(&m_, 0);
    EXPECT_EQ(std::string(m_.guid[0]), guid);
    EXPECT_STREQ(m_.gamepad_display_name[0],
                 "Controller \xE2\x80\xA6"
                 "1234abcd");
    EXPECT_EQ(m_.gamepad_instance[0], 0);
}

TEST_F(PsxPads, CustomNameSurvivesReconnectUnderAnotherName) {
    vui_pad_binds_save_profile(&kPsxPadSpec, psx_input_ini_path(), "g1", "Left Hand", 1, 10);
    m_.source[0] = 2;
    snprintf(m_.guid[0], sizeof m_.guid[0], "g1");
    add_pad(0, 11, "Wireless Controller", "g1");
    // The player's GUID matches the attached pad, so the sync takes instance 11 from it but keeps
    // the saved custom name over "Wireless Controller".
    launcher_binds_sync_psx_pad_sources(&m_, 1);
    EXPECT_STREQ(m_.gamepad_display_name[0], "Left Hand");
    EXPECT_EQ(m_.gamepad_instance[0], 11);
    // Without a custom name the pad's name is taken and remembered.
    snprintf(m_.guid[1], sizeof m_.guid[1], "g2");
    m_.source[1] = 2;
    add_pad(1, 12, "Pro Pad", "g2");
    launcher_binds_sync_psx_pad_sources(&m_, 2);
    EXPECT_STREQ(m_.gamepad_display_name[1], "Pro Pad");
    EXPECT_NE(slurp(path("input.ini")).find("g2 = Pro Pad\n"), std::string::npos);
    // Unplugged: instance 0, name from the store.
    launcher_binds_sync_psx_pad_sources(&m_, 0);
    EXPECT_EQ(m_.gamepad_instance[1], 0);
    EXPECT_STREQ(m_.gamepad_display_name[1], "Pro Pad");
}

TEST_F(PsxPads, PrepareLaunchWritesOverrides) {
    m_.source[0] = m_.source[1] = 2;
    m_.deadzone[0] = 140;
    m_.deadzone[1] = 30;
    add_pad(0, 4, "Pad A", "ga");
    add_pad(1, 5, "Pad B", "gb");
    // Each player without a GUID is given a different free pad. The deadzone is limited to 100
    // when written, so 140 becomes 100 while 30 stays as it is.
    launcher_binds_prepare_psx_launch(&m_, 2);
    EXPECT_STREQ(m_.guid[0], "ga");
    EXPECT_STREQ(m_.guid[1], "gb");
    std::string ini = slurp(path("input.ini"));
    EXPECT_NE(ini.find("[mapping.ga]\ndeadzone  = 100\nname_custom = 0\n"), std::string::npos)
        << ini;
    EXPECT_NE(ini.find("[mapping.gb]\ndeadzone  = 30\n"), std::string::npos);
    EXPECT_NE(ini.find("ga = Pad A\n"), std::string::npos);
    LauncherBindsModel ps2;
    launcher_binds_model_init(&ps2, "ps2");
    ps2.source[0] = 2;
    launcher_binds_prepare_psx_launch(&ps2, 2);
    EXPECT_STREQ(ps2.guid[0], "") << "only the psx profile prepares a launch";
}

// "Gamepad" is no name wherever a pad's name is chosen, and a remembered pad
// with a short GUID is offered as plain "Controller".
TEST_F(PsxPads, GamepadIsNoNameAndShortGuidGivesPlainController) {
    PadStore *s = ensure_init(&kPsxPadSpec, psx_input_ini_path());
    // Creates the store entry directly, which gives a remembered pad whose only name is "Gamepad".
    PadOverride *o = alloc_map(s, "g7");
    snprintf(o->name, sizeof o->name, "Gamepad");
    m_.source[0] = 2;
    launcher_binds_sync_psx_pad_sources(&m_, 0);
    EXPECT_STREQ(m_.guid[0], "g7");
    EXPECT_STREQ(m_.gamepad_display_name[0], "Controller");
    // Hydrate: a stored "Gamepad" gives the fallback name.
    m_.gamepad_display_name[0][0] = 0;
    // The display name was emptied just before, so this call has to supply one. It shows the short
    // GUID, whereas the sync above gave plain "Controller".
    launcher_binds_hydrate_psx_pad_names(&m_);
    EXPECT_STREQ(m_.gamepad_display_name[0], "Controller g7");
    // Custom flag with the name "Gamepad": the display name is left alone.
    o->name_custom = 1;
    snprintf(m_.gamepad_display_name[0], 64, "Mine");
    add_pad(0, 3, "Some Pad", "g7");
    launcher_binds_sync_psx_pad_sources(&m_, 1);
    EXPECT_STREQ(m_.gamepad_display_name[0], "Mine");
    // Launch: the custom name "Gamepad" falls back; a pad named "Gamepad" is not taken.
    launcher_binds_prepare_psx_launch(&m_, 1);
    EXPECT_NE(slurp(path("input.ini")).find("g7 = Controller g7\n"), std::string::npos)
        << slurp(path("input.ini"));
    o = find_map(ensure_init(&kPsxPadSpec, psx_input_ini_path()), "g7");
    o->name_custom = 0;
    add_pad(0, 3, "Gamepad", "g7");
    // With the custom flag off and the pad's own name rejected, the name already in the model,
    // "Mine", is kept and also written to the file.
    launcher_binds_prepare_psx_launch(&m_, 1);
    EXPECT_STREQ(m_.gamepad_display_name[0], "Mine");
    EXPECT_NE(slurp(path("input.ini")).find("g7 = Mine\n"), std::string::npos);
}

TEST_F(PsxPads, HydrateNames) {
    vui_pad_binds_remember(&kPsxPadSpec, psx_input_ini_path(), "g9", "Stored");
    m_.source[0] = m_.source[1] = 2;
    snprintf(m_.guid[0], sizeof m_.guid[0], "g9");
    snprintf(m_.gamepad_display_name[0], 64, "Gamepad");
    snprintf(m_.guid[1], sizeof m_.guid[1], "unknownguid");
    // Works from the store and the GUID alone, with no pads attached. "Gamepad" is replaced by the
    // stored name, and a GUID the store does not know yields a label from its last 8 characters,
    // nownguid.
    launcher_binds_hydrate_psx_pad_names(&m_);
    EXPECT_STREQ(m_.gamepad_display_name[0], "Stored");
    EXPECT_STREQ(m_.gamepad_display_name[1],
                 "Controller \xE2\x80\xA6"
                 "nownguid");
}

}  // namespace
