/*
 * Checks keyboard profiles: where their folder lies, which names and key names are accepted, how
 * profile files are listed, read and written, and which adapter serves a launcher model. The file
 * tests run in the fixture's scratch folder: they write text with spit, or keys through an
 * adapter's apply call, and read the result back through the profile calls. Expected keys are SDL
 * scancodes, with 0 for unbound. Environment variables are process-wide, so the folder test
 * changes them through EnvGuard.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <cstdlib>
#include <string>

#include "input/binds/consoles/kb_generic_psx.h"
#include "input/binds/gen_binds.h"
#include "input/binds/kb_profiles.h"
#include "input/binds/launcher_binds_model.h"
#include "input_test_util.h"

namespace {
using input_test::slurp;
using input_test::spit;

// Sets an environment variable for one test and restores it after.
class EnvGuard {
public:
    // The old value is copied before setenv or unsetenv runs, because either may invalidate the
    // pointer getenv returned. A null value removes the variable for the guard's lifetime.
    EnvGuard(const char *name, const char *value) : name_(name) {
        const char *old = getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvGuard() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_;
};

class KbProfiles : public input_test::StoreTest {};

TEST_F(KbProfiles, ProfileFolderRules) {
    // All four variables are pinned first, so the user's own settings cannot decide the result.
    EnvGuard a("XDG_CONFIG_HOME", nullptr), b("VESSA_UI_KEYBOARD_PROFILES_DIR", nullptr),
        c("HOME", "/home/u"), d("QUILLON_KEYBOARD_PROFILES_DIR", nullptr);
    EXPECT_STREQ(vui_kbp_dir(&kKbGenesis), "/home/u/.config/vessa-ui/keyboard-profiles/genesis");
    EXPECT_STREQ(vui_kbp_dir(&kPsxAdapter), "/home/u/.config/quillon/keyboard-profiles");
    {
        // The guards stack up inside this block and are undone in reverse order at its closing
        // brace, which leaves XDG_CONFIG_HOME unset again for the last checks.
        EnvGuard x("XDG_CONFIG_HOME", "/xdg");
        EXPECT_STREQ(vui_kbp_dir(&kKbGenesis), "/xdg/vessa-ui/keyboard-profiles/genesis");
        EnvGuard v("VESSA_UI_KEYBOARD_PROFILES_DIR", "/vui");
        EXPECT_STREQ(vui_kbp_dir(&kKbGenesis), "/vui/genesis");
        EnvGuard q("QUILLON_KEYBOARD_PROFILES_DIR", "/q");
        EXPECT_STREQ(vui_kbp_dir(&kPsxAdapter), "/q");
        EXPECT_STREQ(vui_kbp_dir(&kPs2Adapter), "/vui/ps2") << "ps2 has no variable of its own";
        // A folder too long to hold yields an empty string, not a cut-off path.
        std::string huge(1100, 'h');
        EnvGuard h("VESSA_UI_KEYBOARD_PROFILES_DIR", huge.c_str());
        EXPECT_STREQ(vui_kbp_dir(&kKbGenesis), "");
    }
    EnvGuard none("HOME", nullptr);
    EXPECT_STREQ(vui_kbp_dir(&kKbGenesis), "");
    EXPECT_STREQ(vui_kbp_dir(nullptr), "");
}

TEST(KbpNames, CheckAndKeyNames) {
    static const std::string k_too_long(33, 'a');
    // Result 0 accepts, 1 refuses and 2 marks the reserved name "Default" in any letter case.
    // Device names are compared whole, up to the dot: "lpt9.x" is refused, but "console" and
    // "com10" pass.
    struct Case {
        const char *name;
        int want;
    } cases[] = {
        {"My Pad (2)", 0},
        {"COM1", 1},
        {"lpt9.x", 1},
        {" lead", 1},
        {"dot.", 1},
        {"Default", 2},
        {"DEFAULT", 2},
        {"", 1},
        {"nul", 1},
        {"console", 0},
        {"com10", 0},
        {"a/b", 1},
        {k_too_long.c_str(), 1},
        {"x_y-z+1.ok", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(kbp_check_name(c.name), c.want) << c.name;
    // Just the first member is set and the others are zero. That is enough for "Mouse2" to resolve
    // to 514, while the Genesis adapter gives 0 for a mouse button.
    KeyboardAdapter snes{"snes"};
    struct Key {
        const KeyboardAdapter *a;
        const char *name;
        int want;
    } keys[] = {
        {&kKbGenesis, "Return", 40},
        {&kKbGenesis, "enter", 40},
        {&kKbGenesis, "RETURN", 40},
        {&kKbGenesis, "nonsense", 0},
        {&kKbGenesis, "None", 0},
        {&kKbGenesis, "", 0},
        {&kKbGenesis, "mouse2", 0},
        {&snes, "Mouse2", 514},
        {&kKbGenesis, ",", 54},
        {&kKbGenesis, "ralt", 230},
        {&kKbGenesis, "#", SDL_SCANCODE_NONUSHASH},
    };
    for (const Key &k : keys) EXPECT_EQ(kbp_scancode_of(k.a, k.name), k.want) << k.name;
}

TEST_F(KbProfiles, ListingSortsAndFilters) {
    // "COM1" fails the name check and notes.txt has the wrong ending, so four files and the folder
    // made below remain. Default comes first, and the rest sort without regard to case.
    for (const char *n :
         {"beta.ini", "Alpha.INI", "Default.ini", "COM1.ini", "notes.txt", "gamma.ini"})
        spit(path(n), "[player1]\nup = W\n");
    mkdir(path("dir.ini").c_str(), 0755);
    int n = vui_kbp_list(dir_.c_str());
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(g_kb_profiles[0], "Default");
    EXPECT_STREQ(g_kb_profiles[1], "Alpha");
    EXPECT_STREQ(g_kb_profiles[2], "beta");
    EXPECT_STREQ(g_kb_profiles[3], "dir") << "listed by name like the launcher's folder scan";
    EXPECT_STREQ(g_kb_profiles[4], "gamma");
    EXPECT_EQ(vui_kbp_list(path("missing").c_str()), 1);
}

TEST_F(KbProfiles, GenericReadRules) {
    use_bindings("settings.ini");
    // Players count from 0, so player 2 means [player3]. Buttons are row numbers: 0 is up, 5 is b,
    // 6 is c and 7 is start.
    struct Case {
        const char *name;
        const char *file;
        int player;
        int ok;
        int button, want;
    } cases[] = {
        {"player3 falls back to player1", "[player1]\nup = W\n", 2, 1, 0, 26},
        {"own section wins", "[player1]\nup = W\n[player3]\nUP = E\n", 2, 1, 0, 8},
        {"one slot: comma takes the first", "[player1]\nb = Q, E\n", 0, 1, 5, 20},
        {"key bound to comma", "[player1]\nc = ,\n", 0, 1, 6, 54},
        {"defaults fill the rest", "[player1]\nup = W\n", 0, 1, 7, 40},
        {"section without a known label fails", "[player1]\nturbo = Q\n", 0, 0, 0, 0},
        {"no player section fails", "[other]\nup = W\n", 0, 0, 0, 0},
        {"crlf and comments", "; c\r\n# d\r\n[player1]\r\n  start =  Space  \r\n", 0, 1, 7, 44},
        {"duplicate: later wins", "[player1]\nup = W\nup = S\n", 0, 1, 0, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = path("p.ini");
        spit(p, c.file);
        int keys[12] = {0};
        EXPECT_EQ(kbp_generic_read(&kKbGenesis, c.player, p.c_str(), keys), c.ok);
        if (c.ok) {
            EXPECT_EQ(keys[c.button], c.want);
        }
    }
}

TEST_F(KbProfiles, WriteReadAndInUse) {
    use_bindings("settings.ini");
    const char *file = bindings_.c_str();
    EXPECT_STREQ(vui_kbp_in_use(&kKbGenesis, dir_.c_str(), file, 0), "Default");
    int keys[12];
    for (int b = 0; b < 12; ++b) keys[b] = kbg_get(&kKbGenesis, file, 0, b, 0);
    // These two keys are spelled like the list separator and the comment mark, so they show
    // whether writer and reader agree on them.
    keys[6] = SDL_SCANCODE_COMMA;
    keys[7] = SDL_SCANCODE_NONUSHASH;
    ASSERT_EQ(kbg_apply(&kKbGenesis, file, 0, keys), 1);
    EXPECT_STREQ(vui_kbp_in_use(&kKbGenesis, dir_.c_str(), file, 0), "");
    ASSERT_EQ(kbp_write_profile(&kKbGenesis, file, 0, dir_.c_str(), "Commas", "SEGA GENESIS"), 1);
    std::string text = slurp(path("Commas.ini"));
    EXPECT_EQ(
        text.find("# SEGA GENESIS keyboard profile: one player's keys. The file name is the\n"),
        0u);
    EXPECT_NE(text.find("c         = ,\nstart     = #\n"), std::string::npos) << text;
    EXPECT_STREQ(vui_kbp_in_use(&kKbGenesis, dir_.c_str(), file, 0), "Commas");
    // Saved from player 1 but read for player 2: a profile is not tied to one player.
    int back[12] = {0};
    ASSERT_EQ(kbp_generic_read(&kKbGenesis, 1, path("Commas.ini").c_str(), back), 1);
    EXPECT_EQ(back[6], (int)SDL_SCANCODE_COMMA)
        << "a key bound to \",\" survives a profile round trip";
    EXPECT_EQ(back[7], (int)SDL_SCANCODE_NONUSHASH);
    EXPECT_EQ(kbp_write_profile(&kKbGenesis, file, 0, dir_.c_str(), "Default", "x"), 0);
    // Two-slot adapter: the profile holds both keys.
    use_bindings("keybinds.ini");
    int pk[48] = {0};
    // The array interleaves two slots per row: row r has its first key at 2*r and its alternate at
    // 2*r+1, so index 13 is the alternate of row 6.
    for (int r = 0; r < 24; ++r) pk[2 * r] = kPsxDefaults[r];
    pk[13] = SDL_SCANCODE_COMMA;  // square's alternate
    ASSERT_EQ(psx_apply(&kPsxAdapter, bindings_.c_str(), 0, pk), 1);
    std::string pdir = path("psx");
    mkdir(pdir.c_str(), 0755);
    ASSERT_EQ(
        kbp_write_profile(&kPsxAdapter, bindings_.c_str(), 0, pdir.c_str(), "Two", "PlayStation"),
        1);
    EXPECT_STREQ(vui_kbp_in_use(&kPsxAdapter, pdir.c_str(), bindings_.c_str(), 0), "Two");
    int got[48];
    ASSERT_EQ(kbp_generic_read(&kPsxAdapter, 0, (pdir + "/Two.ini").c_str(), got), 1);
    EXPECT_EQ(got[13], (int)SDL_SCANCODE_COMMA);
}

TEST_F(KbProfiles, AdapterChoiceAndStamp) {
    LauncherBindsModel m;
    launcher_binds_model_init(&m, "genesis");
    const char *file = nullptr;
    // With no host path set, a default file name comes back.
    EXPECT_EQ(kb_adapter(&m, &file), &kKbGenesis);
    EXPECT_STREQ(file, "settings.ini");
    use_bindings("settings.ini");
    kb_adapter(&m, &file);
    EXPECT_EQ(std::string(file), bindings_);
    EXPECT_NE(launcher_binds_kb_keys_stamp(&m, 1), 0u);
    // The stamp call counts players from 1, unlike the kbg calls, which count from 0. A player the
    // adapter lacks gives 0.
    EXPECT_EQ(launcher_binds_kb_keys_stamp(&m, 3), 0u) << "the Genesis adapter has two players";
    uint32_t before = launcher_binds_kb_keys_stamp(&m, 1);
    int keys[12];
    for (int b = 0; b < 12; ++b) keys[b] = kbg_get(&kKbGenesis, file, 0, b, 0);
    keys[0] = 4;
    kbg_apply(&kKbGenesis, file, 0, keys);
    EXPECT_NE(launcher_binds_kb_keys_stamp(&m, 1), before);
    LauncherBindsModel s;
    launcher_binds_model_init(&s, "snes");
    static const char *const names[3] = {"D-Pad Up", "B/Cancel", nullptr};
    // Label ids are lower case with other characters turned into underscores, as "B/Cancel" gives
    // b_cancel. The third button has no name, so its index makes the id button2.
    s.pad_button_count = 3;
    s.pad_button_names[0] = names[0];
    s.pad_button_names[1] = names[1];
    const KeyboardAdapter *a = kb_adapter(&s, &file);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->buttons, 3);
    EXPECT_STREQ(a->label_ids[0], "d_pad_up");
    EXPECT_STREQ(a->label_ids[1], "b_cancel");
    EXPECT_STREQ(a->label_ids[2], "button2");
    // The snes adapter is built from the model's buttons, so without them there is none.
    s.pad_button_count = 0;
    EXPECT_EQ(kb_adapter(&s, &file), nullptr);
    LauncherBindsModel w;
    launcher_binds_model_init(&w, "GameCube");
    w.host_array_enabled = 1;
    EXPECT_EQ(kb_adapter(&w, &file), nullptr);
    LauncherBindsModel none;
    launcher_binds_model_init(&none, nullptr);
    EXPECT_EQ(kb_adapter(&none, &file), nullptr);
}

}  // namespace
