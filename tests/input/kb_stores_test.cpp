/*
 * Checks the stores that keep key and pad bindings for several console families, from parsing a
 * file to writing it back. Tests write text to the scratch folder, load it and compare the keys in
 * memory with SDL scancodes, where 0 means unbound, or set keys through an adapter and look at the
 * file text. The stores are process-wide, so most reload checks call the store's forget function
 * first. Rules on letter case, duplicates and rewriting differ between stores, so a result in one
 * section does not carry over to another.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>

#include "input/binds/consoles/kb_generic_psx.h"
#include "input/binds/consoles/kb_n64_snes.h"
#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input_test_util.h"

namespace {
using input_test::exists;
using input_test::slurp;
using input_test::spit;

class KbStores : public input_test::StoreTest {
protected:
    // Ends the running capture as well as returning its text. gtest allows one stdout capture at a
    // time, so each CaptureStdout needs this call before the next one.
    std::string quiet_stdout() { return testing::internal::GetCapturedStdout(); }
};

// ---- generic ----

TEST_F(KbStores, GenericReadTable) {
    use_bindings("keybinds.ini");
    // One file holds many rules at once. In [player2], "None", an unknown key name and an empty
    // value leave the button unbound, mouse3 becomes 515, and the second x line wins (2 is
    // scancode 31). [player9] is out of range, and the Q under [Player1] does not reach player 1,
    // whose a stays at the default X, 27.
    spit(bindings_,
         "# c\n[player2]\r\nStart = enter\r\na = mouse3\nl3 = None\nb = Nonsense\nr =\nup = "
         ",\ndown = #\n"
         "x = 1\nx = 2\nbogus = A\n[player5]\nselect = None\n[player9]\na = Q\n[Player1]\na = Q\n");
    testing::internal::CaptureStdout();
    generic_binds_prepare(bindings_.c_str());
    EXPECT_NE(quiet_stdout().find("[Keybinds] Loaded "), std::string::npos);
    struct Case {
        int p;
        const char *button;
        int want;
    } cases[] = {
        {1, "start", 40},
        {1, "a", 515},
        {1, "l3", 0},
        {1, "b", 0},
        {1, "r", 0},
        {1, "up", SDL_SCANCODE_COMMA},
        {1, "down", SDL_SCANCODE_NONUSHASH},
        {1, "x", 31},
        {0, "a", 27},
        {4, "select", 0},
        {2, "a", 0},
    };
    for (const Case &c : cases) {
        int b = -1;
        for (int i = 0; i < kGenericButtons; ++i)
            if (strcmp(s_buttons_names[i], c.button) == 0) b = i;
        EXPECT_EQ(generic_binds_key(c.p, b), c.want) << c.p << " " << c.button;
    }
    // Rewrite keeps the present [player5] section, drops the absent 3/4/6..8.
    testing::internal::CaptureStdout();
    // Despite its name this writes the bindings now in memory: the Mouse3 loaded from the file
    // appears again, and unbound buttons become "None".
    ASSERT_EQ(write_defaults(), 1);
    EXPECT_NE(quiet_stdout().find("[Keybinds] Wrote "), std::string::npos);
    std::string out = slurp(bindings_);
    EXPECT_EQ(out.find("# Controller Keybinds\n"), 0u);
    EXPECT_NE(out.find("[player5]\na       = None\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("[player3]"), std::string::npos);
    EXPECT_NE(out.find("[player2]\na       = Mouse3\n"), std::string::npos);
    EXPECT_NE(out.find("up      = ,\ndown    = #\n"), std::string::npos) << out;
    // Reload: the keys bound to "," and "#" survive.
    generic_binds_forget();
    testing::internal::CaptureStdout();
    generic_binds_prepare(bindings_.c_str());
    quiet_stdout();
    EXPECT_EQ(generic_binds_key(1, 8), (int)SDL_SCANCODE_COMMA);
    EXPECT_EQ(generic_binds_key(1, 9), (int)SDL_SCANCODE_NONUSHASH);
}

TEST_F(KbStores, GenericMissingFileIsWrittenAndLongPathRefused) {
    use_bindings("keybinds.ini");
    testing::internal::CaptureStdout();
    generic_binds_prepare(bindings_.c_str());
    quiet_stdout();
    ASSERT_TRUE(exists(bindings_));
    std::string out = slurp(bindings_);
    EXPECT_NE(out.find("[player1]\na       = X\nb       = Z\n"), std::string::npos) << out;
    EXPECT_NE(out.find("select  = Right Shift\n"), std::string::npos);
    generic_binds_forget();
    // Far beyond the accepted length: the path is refused with a message on stderr, and
    // generic_binds_path_valid then gives 0.
    std::string longp(5000, 'x');
    testing::internal::CaptureStderr();
    generic_binds_prepare(longp.c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "[Keybinds] Host keyboard-bind path is too long"),
              std::string::npos);
    EXPECT_EQ(generic_binds_path_valid(), 0);
}

TEST_F(KbStores, GenericAdapterRowsThroughTables) {
    use_bindings("keybinds.ini");
    testing::internal::CaptureStdout();
    generic_binds_prepare(bindings_.c_str());
    // kGbaKbIndex maps the adapter's ten rows to generic button numbers. Row 6 is l, generic
    // button 4, so the 7 in keys[6] below is read back as generic_binds_key(2, 4).
    KeyboardAdapter a{"gba", nullptr, nullptr, kGbaKbIndex, 8,        10,
                      1,     nullptr, kbk_get, kbk_def,     kbk_apply};
    EXPECT_EQ(kbk_get(&a, nullptr, 0, 6, 0), 6) << "gba row 6 is l";
    EXPECT_EQ(kbk_def(&a, 3, 0, 0), 0);
    EXPECT_EQ(kbk_get(&a, nullptr, 99, 0, 0), 82) << "out-of-range player reads player 1";
    int keys[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(kbk_apply(&a, nullptr, 2, keys), 1);
    quiet_stdout();
    EXPECT_EQ(generic_binds_key(2, 4), 7);
    EXPECT_NE(slurp(bindings_).find("[player3]"), std::string::npos);
}

// ---- PlayStation ----

TEST_F(KbStores, PsxLoadRulesTable) {
    use_bindings("keybinds.ini");
    // Slot 0 is the first key and slot 1 the alternate; rewritten says whether the file then
    // starts with the store's own header. A comma is both separator and key name. In ",, Space"
    // the first comma is the key, the second separates, and Space is the alternate; in "A, ," the
    // last comma is the key. A file that names just up and start is replaced by the defaults, so
    // up becomes 82 and not the 26 of W.
    struct Case {
        const char *name;
        const char *file;
        int player, row, slot, want;
        bool rewritten;
    } cases[] = {
        {"missing file: defaults written", nullptr, 0, 6, 0, 27, true},
        {"alternate key", "[player1]\ncross = X, Space\n", 0, 6, 1, 44, false},
        {"comma key first", "[player1]\ncross = ,, Space\n", 0, 6, 0, SDL_SCANCODE_COMMA, false},
        {"comma key second", "[player1]\ncross = A, ,\n", 0, 6, 1, SDL_SCANCODE_COMMA, false},
        {"lone comma key", "[player1]\ncross = ,\n", 0, 6, 0, SDL_SCANCODE_COMMA, false},
        {"only shared inputs: replaced", "[player1]\nup = W\nstart = Q\n", 0, 0, 0, 82, true},
        {"crlf and aliases", "[player3]\r\ncircle = lmb, rmb\r\n", 2, 5, 1, 515, false},
        {"player out of range ignored", "[player6]\ncross = Q\n[player1]\ncircle = Q\n", 0, 6, 0,
         27, false},
        {"unknown key name unbinds", "[player1]\ncross = Nonsense\ncircle = S\n", 0, 6, 0, 0,
         false},
        {"duplicate: later wins", "[player1]\ncross = A\ncross = B\n", 0, 6, 0, 5, false},
    };
    std::string all_none = "[player1]\ncross = X\n[player2]\n";
    for (int r = 0; r < kPsxInputs; ++r) all_none += std::string(kPsxKbKeyName[r]) + " = None\n";
    psx_binds_forget();
    spit(bindings_, all_none);
    vui_psx_binds_init(bindings_.c_str());
    EXPECT_EQ(psx_binds_key(1, 6, 0), 27) << "a player left without keys gets the defaults back";
    EXPECT_EQ(psx_binds_key(1, 6, 1), 0);
    EXPECT_EQ(psx_binds_key(0, 6, 0), 27);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store and the file of the previous case must both be gone: a null file means that
        // the load finds nothing on disk.
        psx_binds_forget();
        unlink(bindings_.c_str());
        if (c.file) spit(bindings_, c.file);
        vui_psx_binds_init(bindings_.c_str());
        EXPECT_EQ(psx_binds_key(c.player, c.row, c.slot), c.want);
        std::string now = slurp(bindings_);
        EXPECT_EQ(now.find("# Quillon Keyboard Keybinds") == 0, c.rewritten) << now;
    }
}

TEST_F(KbStores, PsxWriteFormatApplyAndProfiles) {
    use_bindings("keybinds.ini");
    vui_psx_binds_init(bindings_.c_str());
    // Each of the 24 rows has two slots: the first key at 2*row and the alternate at 2*row+1.
    int keys[48] = {0};
    for (int r = 0; r < 24; ++r) keys[2 * r] = kPsxDefaults[r];
    keys[2 * 6] = SDL_SCANCODE_COMMA;  // cross = ","
    keys[2 * 6 + 1] = SDL_SCANCODE_SPACE;
    keys[2 * 7] = 0;  // square: first None, second Q
    keys[2 * 7 + 1] = SDL_SCANCODE_Q;
    // The first slot gives way when both hold the same key, so E ends up as the alternate, saved
    // as "None, E".
    keys[2 * 8] = keys[2 * 8 + 1] = SDL_SCANCODE_E;  // same key twice
    ASSERT_EQ(psx_apply(&kPsxAdapter, bindings_.c_str(), 0, keys), 1);
    std::string out = slurp(bindings_);
    // "None" is written ahead of a lone alternate, so that it is read back into slot 1 and not
    // slot 0. A lone first key stands by itself, as with up.
    EXPECT_NE(out.find("cross     = ,, Space\nsquare    = None, Q\nl1        = None, E\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("up        = Up\n"), std::string::npos);
    EXPECT_EQ(psx_binds_key(0, 8, 0), 0);
    EXPECT_EQ(psx_binds_key(0, 8, 1), (int)SDL_SCANCODE_E);
    EXPECT_FALSE(psx_is_default(&kPsxAdapter, bindings_.c_str(), 0));
    // Reload from the file: every key comes back, "," included.
    psx_binds_forget();
    vui_psx_binds_init(bindings_.c_str());
    EXPECT_EQ(psx_binds_key(0, 6, 0), (int)SDL_SCANCODE_COMMA);
    EXPECT_EQ(psx_binds_key(0, 6, 1), (int)SDL_SCANCODE_SPACE);
    EXPECT_EQ(psx_binds_key(0, 7, 1), (int)SDL_SCANCODE_Q);
    // Profile save / match / load into another player.
    std::string prof = path("My Pad.ini");
    ASSERT_EQ(psx_save_file(&kPsxAdapter, bindings_.c_str(), 0, prof.c_str()), 1);
    EXPECT_EQ(slurp(prof).find(
                  "# quillon keyboard profile: one player's keys (keyboard -> DualShock).\n"),
              0u);
    // Player index 3 still has other keys at this point, so its match fails until the load below
    // gives it the profile.
    EXPECT_EQ(psx_matches_file(&kPsxAdapter, bindings_.c_str(), 0, prof.c_str()), 1);
    EXPECT_EQ(psx_matches_file(&kPsxAdapter, bindings_.c_str(), 3, prof.c_str()), 0);
    ASSERT_EQ(psx_load_file(&kPsxAdapter, bindings_.c_str(), 3, prof.c_str()), 1);
    EXPECT_EQ(psx_binds_key(3, 6, 0), (int)SDL_SCANCODE_COMMA);
    ASSERT_EQ(psx_reset(&kPsxAdapter, bindings_.c_str(), 0), 1);
    EXPECT_TRUE(psx_is_default(&kPsxAdapter, bindings_.c_str(), 0));
    spit(path("shared-only.ini"), "[player1]\nup = W\n");
    EXPECT_EQ(psx_load_file(&kPsxAdapter, bindings_.c_str(), 0, path("shared-only.ini").c_str()),
              0);
    EXPECT_EQ(psx_default(&kPsxAdapter, 0, 0, 1), 0);
    EXPECT_EQ(psx_default(&kPsxAdapter, 5, 0, 0), 0);
}

// ---- NES ----

TEST_F(KbStores, NesFreshFileRoundTrip) {
    use_bindings("keybinds.ini");
    ASSERT_EQ(vui_nes_binds_init(bindings_.c_str()), 1);
    std::string out = slurp(bindings_);
    EXPECT_EQ(out.find("# NES Controller Keybinds\n"), 0u);
    EXPECT_NE(out.find("[player1]\na = Z\nb = X\nselect = \\\nstart = Return\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[player2]\na = K\n"), std::string::npos);
    EXPECT_EQ(out.find("[player3]"), std::string::npos);
    EXPECT_NE(out.find("mouse = true\n"), std::string::npos);
    EXPECT_NE(out.find("look_up = Keypad 8\n"), std::string::npos);
    EXPECT_NE(out.find("[gamepad2]\na = a,b\n"), std::string::npos);
    nes_binds_forget();
    vui_nes_binds_init(bindings_.c_str());
    // The store's row order differs from the file's: 0 is up, 4 is a, 5 is b, 6 is start and 7 is
    // select, while the file begins with a, b, select, start.
    EXPECT_EQ(nes_binds_store()->keys[0][4], 29);
    EXPECT_EQ(nes_binds_store()->keys[1][7], 229);
    EXPECT_EQ(slurp(bindings_), out) << "a complete file is not rewritten";
}

TEST_F(KbStores, NesLoadTable) {
    use_bindings("keybinds.ini");
    // The second start line wins, so player 4 gets W, 26. "Yes" switches the mouse on, while "on"
    // leaves the crosshair at 0. The comma and "#" are plain key names here, not a separator or a
    // comment.
    spit(bindings_,
         "[player1]\r\na = Space\r\nb = ,\nup = #\nturbo = X\n[zapper]\nmouse = Yes\ncrosshair = "
         "on\n"
         "[player4]\nstart = Q\nstart = W\n[player5]\na = Q\n[gamepad1]\na = x\n");
    vui_nes_binds_init(bindings_.c_str());
    NesBindsStore *st = nes_binds_store();
    EXPECT_EQ(st->keys[0][4], 44);
    EXPECT_EQ(st->keys[0][5], (int)SDL_SCANCODE_COMMA);
    EXPECT_EQ(st->keys[0][0], (int)SDL_SCANCODE_NONUSHASH);
    EXPECT_EQ(st->keys[3][6], 26);
    EXPECT_EQ(st->zapper_mouse, 1);
    EXPECT_EQ(st->zapper_crosshair, 0);
    // No [camera] section: one line per camera key is added, the rest stays.
    std::string out = slurp(bindings_);
    EXPECT_EQ(out.find("[player1]\na = Space\nb = ,\n"), 0u) << out;
    EXPECT_NE(out.find("[camera]\nlook_up = Keypad 8\nlook_down = Keypad 2\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("toggle = Keypad 0\n"), std::string::npos);
    // Scancodes 4 to 10 are A to G, for up through start; the last row, select, is 0. The result 8
    // counts the rows, the unbound one included.
    int keys[8] = {4, 5, 6, 7, 8, 9, 10, 0};
    EXPECT_EQ(kbn_apply(&kKbNes, bindings_.c_str(), 2, keys), 8);
    EXPECT_NE(slurp(bindings_).find("[player3]\nup = A\n"), std::string::npos);
    EXPECT_NE(slurp(bindings_).find("select = None\n"), std::string::npos);
    EXPECT_EQ(kbn_def(&kKbNes, 2, 0, 0), 0);
    EXPECT_EQ(kbn_get(&kKbNes, bindings_.c_str(), 4, 0, 0), 0);
}

// Section names are matched in any letter case by the reader, as by the
// rewriter: a key set through the adapter is the key read back.
TEST_F(KbStores, NesSectionNamesMatchAlikeForReaderAndWriter) {
    use_bindings("keybinds.ini");
    // The a button is set twice, in different letter case; the later line wins with Z.
    spit(bindings_, "[Player1]\na = Space\nA = Z\n[CAMERA]\nlook_up = Q\n");
    vui_nes_binds_init(bindings_.c_str());
    NesBindsStore *st = nes_binds_store();
    EXPECT_EQ(st->keys[0][4], (int)SDL_SCANCODE_Z);
    EXPECT_EQ(st->camera[0], (int)SDL_SCANCODE_Q);
    int keys[8] = {82, 81, 80, 79, (int)SDL_SCANCODE_X, 27, 40, 49};
    EXPECT_EQ(kbn_apply(&kKbNes, bindings_.c_str(), 0, keys), 8);
    std::string out = slurp(bindings_);
    EXPECT_EQ(out.find("[player1]"), std::string::npos) << out;
    // The rewrite changes the last of the two a lines, the one the reader takes. Changing the
    // first would leave Z in effect after a reload.
    EXPECT_NE(out.find("[Player1]\na = Space\na = X\n"), std::string::npos) << out;
    nes_binds_forget();
    vui_nes_binds_init(bindings_.c_str());
    EXPECT_EQ(nes_binds_store()->keys[0][4], (int)SDL_SCANCODE_X);
}

// ---- Game Boy ----

TEST_F(KbStores, GbPrefsTable) {
    use_bindings("runtime_prefs.ini");
    // Row and slot pick the place: rows are 0 up, 4 a, 5 b and 6 start. A value of another form or
    // out of range leaves the default, 82 for up. One key sits in one place: Space on a.0 and b.1
    // stays on a.0, and 82 set on up.1 empties up.0, where it was just the default.
    struct Case {
        const char *name;
        const char *file;
        int row, slot, want;
    } cases[] = {
        {"key number", "keyboard.a.0=key:44\n", 4, 0, 44},
        {"none", "keyboard.start.0 = none\n", 6, 0, 0},
        {"key:0 is unbound", "keyboard.up.0=key:0\n", 0, 0, 0},
        {"other value ignored", "keyboard.up.0=Space\n", 0, 0, 82},
        {"out of range ignored", "keyboard.up.0=key:9000\n", 0, 0, 82},
        {"crlf", "keyboard.b.1=key:30\r\n", 5, 1, 30},
        {"duplicate: later wins", "keyboard.b.0=key:30\nkeyboard.b.0=key:31\n", 5, 0, 31},
        {"space on a0 and b1: a0 keeps it", "keyboard.a.0=key:44\nkeyboard.b.1=key:44\n", 5, 1, 0},
        {"changed place beats default place", "keyboard.up.1=key:82\n", 0, 0, 0},
        {"unknown keys ignored", "keyboard.turbo.0=key:5\nvideo.scale=3\n", 0, 0, 82},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gb_binds_forget();
        spit(bindings_, c.file);
        vui_gb_binds_init(bindings_.c_str());
        EXPECT_EQ(gb_binds_key(c.row, c.slot), c.want);
        EXPECT_EQ(slurp(bindings_), c.file) << "loading writes nothing";
    }
}

TEST_F(KbStores, GbRewriteInPlaceAndApply) {
    use_bindings("runtime_prefs.ini");
    // An old keyboard line is rewritten where it stands, without its blanks and "\r". Other lines
    // keep their place, and the missing keyboard lines follow at the end, from up.0 on.
    spit(bindings_, "video.scale = 3\n  keyboard.a.0 = key:44\r\n# note\naudio=1\n");
    vui_gb_binds_init(bindings_.c_str());
    ASSERT_EQ(gb_write_prefs(bindings_.c_str()), 1);
    std::string out = slurp(bindings_);
    EXPECT_EQ(
        out.find("video.scale = 3\nkeyboard.a.0=key:44\n# note\naudio=1\nkeyboard.up.0=key:82\n"),
        0u)
        << out;
    EXPECT_NE(out.find("keyboard.start.1=none\n"), std::string::npos);
    int keys[16] = {0};
    // Z is put on both a and b. On apply the later row keeps it, so a is emptied. The 600 below
    // lies past the last scancode and is stored as 0.
    keys[4 * 2] = SDL_SCANCODE_Z;
    keys[5 * 2] = SDL_SCANCODE_Z;
    keys[0] = 600;
    ASSERT_EQ(kbb_apply(&kKbGb, bindings_.c_str(), 0, keys), 1);
    EXPECT_EQ(gb_binds_key(4, 0), 0);
    EXPECT_EQ(gb_binds_key(5, 0), (int)SDL_SCANCODE_Z);
    EXPECT_EQ(gb_binds_key(0, 0), 0);
    EXPECT_NE(slurp(bindings_).find("keyboard.b.0=key:29\n"), std::string::npos);
}

// ---- N64 ----

TEST_F(KbStores, N64LoadTable) {
    use_bindings("input.cfg");
    // Set is 0 for kb and 1 for pad; inputs count A 0, Z 2, START 3, L 8 and R 9. The wanted field
    // is kind and value: {0, -1} is empty, kind 1 a key, 2 a button, 7 a negative joystick axis. A
    // line for index 0 clears index 1, so the line for index 1 has to come after it to be kept.
    struct Case {
        const char *name;
        const char *line;
        int set, input, idx;
        N64Field want;
    } cases[] = {
        {"index 0 replaces both", "kb.START.0=key:44\n", 0, 3, 1, {0, -1}},
        {"index 0 value", "kb.START.0=key:44\n", 0, 3, 0, {1, 44}},
        {"index 1 after 0 kept", "kb.Z.0=key:5\nkb.Z.1=key:6\n", 0, 2, 1, {1, 6}},
        {"gamepad device ignored", "gamepad.A.0=key:5\n", 0, 0, 0, {1, 27}},
        {"index 2 ignored", "kb.A.2=key:5\n", 0, 0, 0, {1, 27}},
        {"lower-case input ignored", "kb.a.0=key:5\n", 0, 0, 0, {1, 27}},
        {"none", "pad.A.0=none\n", 1, 0, 0, {0, -1}},
        {"joystick axis", "pad.L.0=joyaxis-:3\n", 1, 8, 0, {7, 3}},
        {"bad prefix skipped", "pad.L.0=Axis+:3\n", 1, 8, 0, {2, 9}},
        {"crlf", "pad.R.0=button:4\r\n", 1, 9, 0, {2, 4}},
        {"out-of-range number skipped", "kb.A.0=key:99999999999\n", 0, 0, 0, {1, 27}},
        {"one dot only", "kb.A=key:5\n", 0, 0, 0, {1, 27}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spit(bindings_, c.line);
        // Each load starts from the defaults again, so cases do not mix: L holds {7, 3} after the
        // joystick case and {2, 9} after the next.
        n64_load_file(bindings_.c_str());
        N64Store *s = n64_store();
        const N64Field &f = (c.set ? s->pad : s->kb)[c.input][c.idx];
        EXPECT_EQ(f.kind, c.want.kind);
        EXPECT_EQ(f.value, c.want.value);
    }
}

TEST_F(KbStores, N64SaveFormatAndAdapter) {
    use_bindings("input.cfg");
    n64_load_file(path("missing.cfg").c_str());  // defaults
    ASSERT_EQ(n64_save_file(bindings_.c_str()), 1);
    std::string out = slurp(bindings_);
    const std::string header =
        "# Marrowick input bindings - managed by the launcher's\n"
        "# per-controller rebinding menu. Format: <dev>.<input>.<idx>=<field>\n"
        "#   dev:   kb (keyboard) | pad (controller, shared by all gamepads)\n"
        "#   field: key:<scancode> | button:<n> | axis+:<n> | axis-:<n> | none\n";
    ASSERT_EQ(out.compare(0, header.size(), header), 0) << out;
    size_t header_end = header.size();
    EXPECT_EQ(out.substr(header_end, 16), "kb.A.0=key:27\nkb");
    EXPECT_NE(out.find("kb.Z.1=key:44\n"), std::string::npos);
    EXPECT_NE(out.find("pad.Z.0=axis+:4\npad.Z.1=axis+:5\n"), std::string::npos);
    EXPECT_LT(out.rfind("kb."), out.find("pad."));
    n64_store_forget();
    // 18 inputs with two slots each: index 0 is A's first key and index 7, 2*3+1, is START's
    // alternate.
    int keys[36] = {0};
    keys[0] = 4;
    keys[7] = 9;
    // Set for player index 3 but read for 0 and 2 below: the players share one keyboard set.
    ASSERT_EQ(kb6_apply(nullptr, bindings_.c_str(), 3, keys), 1);
    EXPECT_EQ(kb6_get(nullptr, bindings_.c_str(), 0, 0, 0), 4);
    EXPECT_EQ(kb6_get(nullptr, bindings_.c_str(), 2, 3, 1), 9);
    EXPECT_EQ(kb6_get(nullptr, bindings_.c_str(), 0, 1, 0), 0);
    EXPECT_EQ(kb6_def(nullptr, 0, 3, 1), 88);
    n64_load_file(bindings_.c_str());
    // A cleared field is saved as "none" and stays cleared on the next read;
    // it never falls back to its default key.
    EXPECT_EQ(n64_store()->kb[1][0].kind, 0);
    EXPECT_NE(slurp(bindings_).find("kb.B.0=none\n"), std::string::npos);
}

// ---- SNES pad order ----

TEST_F(KbStores, SnesOrderReadWriteAndLabels) {
    spit(config_,
         "[GamepadMap]\r\nControlsP2 = A, B   # remark\nControls = , X\n[Other]\nControlsP3 = Y\n");
    char e[kSnesEntries][kSnesEntryLen];
    // The key Controls belongs to player index 0 and ControlsP2 to index 1. Short lists are filled
    // up from the default order by position: after A and B comes DpadLeft, the third default, and
    // not DpadUp. An empty entry stays empty.
    snes_gamepad_read_config_order(1, e);
    EXPECT_STREQ(e[0], "A");
    EXPECT_STREQ(e[1], "B");
    EXPECT_STREQ(e[2], "DpadLeft");
    EXPECT_STREQ(e[11], "Rb");
    snes_gamepad_read_config_order(0, e);
    EXPECT_STREQ(e[0], "");
    EXPECT_STREQ(e[1], "X");
    snes_gamepad_read_config_order(2, e);
    EXPECT_STREQ(e[0], "DpadUp") << "not in [GamepadMap]";
    // Section and key names match in any letter case. Of two lines for the same player the first
    // wins, the opposite of the keyboard stores above.
    spit(config_,
         "[gamepadmap]\ncontrolsp4 = Y\nControlsP4 = X\nControlsP5 = "
         "1,2,3,4,5,6,7,8,9,10,11,12,13\n");
    snes_gamepad_read_config_order(3, e);
    EXPECT_STREQ(e[0], "Y") << "the first matching line wins";
    snes_gamepad_read_config_order(4, e);
    EXPECT_STREQ(e[11], "12") << "at most twelve entries";
    spit(config_,
         "[GamepadMap]\r\nControlsP2 = A, B   # remark\nControls = , X\n[Other]\nControlsP3 = Y\n");
    LauncherBindsModel m;
    launcher_binds_model_init(&m, "snes");
    // The other eleven positions come from the default order, as the ControlsP3 line under [Other]
    // does not count. Kind 2, number 5, positive direction becomes R2 in both the file and the
    // model's label.
    ASSERT_EQ(snes_gamepad_set_button(&m, 2, 11, 2, 5, 1), 1);  // row select -> config position 4
    snes_gamepad_read_config_order(2, e);
    EXPECT_STREQ(e[4], "R2");
    EXPECT_STREQ(m.pad_labels[2][11], "R2");
    EXPECT_NE(
        slurp(config_).find(
            "ControlsP3 = DpadUp, DpadDown, DpadLeft, DpadRight, R2, Start, B, A, Y, X, Lb, Rb\n"),
        std::string::npos)
        << slurp(config_);
    // This call and the next are refused with 0: number 4 in the negative direction, then number
    // 15 of kind 1.
    EXPECT_EQ(snes_gamepad_set_button(&m, 2, 0, 2, 4, -1), 0);
    EXPECT_EQ(snes_gamepad_set_button(&m, 2, 0, 1, 15, 0), 0);
    snes_gamepad_set_button(&m, 2, 0, 0, 0, 0);
    EXPECT_STREQ(m.pad_labels[2][0], "(unbound)");
    // The lookup ignores letter case. A name without a label of its own, such as Misc1, passes
    // through unchanged.
    struct Case {
        const char *in, *out;
    } labels[] = {
        {"lb", "L1"},      {"DPADUP", "D-Pad Up"}, {"Misc1", "Misc1"},
        {"", "(unbound)"}, {"rb", "R1"},           {"start", "Start"},
    };
    for (const Case &c : labels) {
        char out[32];
        snes_gamepad_label(c.in, out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

TEST_F(KbStores, SnesPadProfile) {
    LauncherBindsModel m;
    launcher_binds_model_init(&m, "snes");
    snprintf(m.guid[0], sizeof m.guid[0], "abc");
    snprintf(m.gamepad_display_name[0], 64, "Mine");
    spit(config_, "[Controller.ABC]\nControls = A, B\nDeadzone = 150\nName =  Blue Pad \n");
    // Players count from 1 in this call but from 0 in the arrays. The deadzone 150 is capped at
    // 100, the name loses its outer blanks, and the Controls list becomes the player's order,
    // which the read below sees.
    launcher_binds_apply_snes_pad_profile(&m, 1);
    EXPECT_EQ(m.deadzone[0], 100);
    EXPECT_STREQ(m.gamepad_display_name[0], "Blue Pad");
    char e[kSnesEntries][kSnesEntryLen];
    snes_gamepad_read_config_order(0, e);
    EXPECT_STREQ(e[1], "B");
    // No section has this guid, so the name stays as set, the deadzone reads 10 and the order is
    // the default one.
    snprintf(m.guid[1], sizeof m.guid[1], "zzz");
    snprintf(m.gamepad_display_name[1], 64, "Keep");
    launcher_binds_apply_snes_pad_profile(&m, 2);
    EXPECT_EQ(m.deadzone[1], 10);
    EXPECT_STREQ(m.gamepad_display_name[1], "Keep");
    snes_gamepad_read_config_order(1, e);
    EXPECT_STREQ(e[0], "DpadUp");
}

}  // namespace
