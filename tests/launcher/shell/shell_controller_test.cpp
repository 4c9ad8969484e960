// The settings row kit, the audio and display decisions, the pad-code texts,
// the binding capture of keys, controller buttons and axes into this game's
// binding store, the controller view's walk, and keyboard profiles through a
// temporary profile folder.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <vector>
#include "input/binds/gen_binds.h"
#include "input/binds/kb_profiles.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/views/panels.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace {

namespace fs = std::filesystem;
using drawn::contains;
using drawn::drawn_text;
using lm_test::Model;
using lm_test::TempDir;

// ---- Row kit -----------------------------------------------------------------------

class RowKitTest : public ThemedImGui<> {};

// The width asked for is the content plus padding. It is raised to 150 and limited to the room
// beside the label; where the two limits clash, the 150 wins.
TEST_F(RowKitTest, ControlWidthNeverBelow150AndNeverOverTheLabel) {
    struct Case {
        float window;
        float content;
        bool frame;
        float want;  // < 0: the room left (content + padding did not fit)
    };
    frame([&] {
        // The padding counts twice, for the left and the right side of the control, and the room
        // is read before a row has moved the cursor.
        const float pad = 2.0f * ImGui::GetStyle().FramePadding.x;
        const float avail = ImGui::GetContentRegionAvail().x;
        const float label = vui_text_width("Volume") + theme_.space_md;
        // 20 plus the padding is far below the minimum, so 150 comes out. The flag in the third
        // call adds one frame height, the square that a combo's arrow takes.
        EXPECT_FLOAT_EQ(settings_fit_w("Volume", theme_, 20.0f, false), 150.0f);
        EXPECT_FLOAT_EQ(settings_fit_w("Volume", theme_, 200.0f, false), 200.0f + pad);
        EXPECT_FLOAT_EQ(settings_fit_w("Volume", theme_, 200.0f, true),
                        200.0f + pad + ImGui::GetFrameHeight());
        EXPECT_FLOAT_EQ(settings_fit_w("Volume", theme_, 5000.0f, false), avail - label);
        // Without a label no room is set aside, and even empty content gets the minimum.
        EXPECT_FLOAT_EQ(settings_fit_w(nullptr, theme_, 0.0f, false), 150.0f);
        // A narrow column: still 150, and the control starts one column gap
        // after the label, past the right edge.
        ImGui::BeginChild("narrow", ImVec2(120.0f, 100.0f));
        EXPECT_FLOAT_EQ(settings_fit_w("Linear filtering", theme_, 10.0f, false), 150.0f);
        row_label_right("Linear filtering", theme_, 150.0f);
        EXPECT_GE(ImGui::GetCursorPosX(), vui_text_width("Linear filtering") + theme_.space_md);
        // The label leaves its line open for a control that this test does not draw, so the line
        // is ended before the child closes. ImGui wants EndChild for each BeginChild, whatever
        // that returned.
        ImGui::NewLine();
        ImGui::EndChild();
        // The compact layout: at most 230 px, the rest after the label column.
        g_psx_compact_settings = true;
        EXPECT_FLOAT_EQ(settings_fit_w("x", theme_, 9999.0f, false), 230.0f);
        // The switch is a global read by the row kit. Left on, it would cap the rows of later
        // tests at 230.
        g_psx_compact_settings = false;
    });
}

// The row kit takes plain function pointers without user data, so the probe has to count its calls
// in a global.
int g_advances = 0;
// Steps through the three values 0, 1, 2 and back to 0, so three calls return to the start.
void advance_probe(LauncherModel *m) {
    ++g_advances;
    m->settings.Volume = (m->settings.Volume + 1) % 3;
}
// The widest of the three labels is in the middle, so measuring just the first or the last one
// would give the wrong width. Volume serves as the index and must stay within 0 to 2.
const char *probe_label(const LauncherModel *m) {
    static const char *const kLabels[] = {"a", "wide wide wide", "mid mid"};
    return kLabels[m->settings.Volume];
}
const char *null_label(const LauncherModel *) { return nullptr; }

TEST_F(RowKitTest, CycleWidthWalksACopyOfTheModel) {
    Model m;
    m.init(lm_test::genesis_config(0), "");
    m->settings.Volume = 0;
    frame([&] {
        g_advances = 0;
        // Starting at 0, the walk goes 1, 2, 0 and stops when the label it began with is back.
        // That takes three advances, which shows that it neither stops early nor goes round twice.
        const float widest = settings_cycle_widest(m.get(), advance_probe, probe_label);
        EXPECT_FLOAT_EQ(widest, vui_text_width("wide wide wide"));
        EXPECT_EQ(g_advances, 3);
        EXPECT_EQ(m->settings.Volume, 0);  // the model itself never moves
        // A missing label counts as width 0 and is not measured; without a model the control falls
        // back to the minimum of 150.
        EXPECT_FLOAT_EQ(settings_cycle_widest(m.get(), advance_probe, null_label), 0.0f);
        EXPECT_FLOAT_EQ(settings_cycle_w(nullptr, "Volume", theme_, advance_probe, probe_label),
                        150.0f);
    });
    EXPECT_STREQ(settings_label_help("Volume"),
                 "Adjust output volume without changing game speed.");
    // The help is looked up by the exact label, so the spelling with a small v finds nothing.
    EXPECT_EQ(settings_label_help("volume"), nullptr);
    float w = 0.0f;
    // Measuring text needs ImGui's current font, which is set up by NewFrame. EndFrame closes the
    // frame again without rendering it.
    ImGui::NewFrame();
    settings_measure_label("abc", &w);
    ImGui::EndFrame();
    EXPECT_GT(w, 0.0f);
}

// ---- Audio and display decisions ---------------------------------------------------------

TEST(AudioRows, VolumeStepsAndBufferBands) {
    // The steps are 5 wide and end at 0 and 100: 3 - 5 stops at 0 and 98 + 5 at 100. The two flags
    // are the "-" and "+" buttons.
    EXPECT_EQ(volume_step(3, true, false), 0);
    EXPECT_EQ(volume_step(98, false, true), 100);
    EXPECT_EQ(volume_step(50, true, true), 55);  // "+" wins
    struct Case {
        int ms, position;
        const char *band;
    };
    // Positions are steps of 5 ms from 20: 65 gives (65 - 20) / 5 = 9. Values outside are held at
    // the ends, so 10 gives 0 and 200 gives 32, the position of 180. "Recommended" is 70 alone
    // here; 65 and 75 already read differently.
    const Case cases[] = {{10, 0, "Experimental"},  {20, 0, "Experimental / Unstable"},
                          {65, 9, "Experimental"},  {70, 10, "Recommended"},
                          {75, 11, "More reserve"}, {200, 32, "More reserve"}};
    for (const Case &c : cases) {
        EXPECT_EQ(audio_buffer_position(c.ms), c.position) << c.ms;
        EXPECT_STREQ(audio_buffer_band(c.ms), c.band) << c.ms;
    }
}

TEST(ControllerView, DeadzoneRangeFollowsTheStoredValue) {
    // The slider normally ends at 50. A stored 70 widens it to 100, since a shorter slider could
    // not show the value.
    EXPECT_EQ(deadzone_range(0), 50);
    EXPECT_EQ(deadzone_range(50), 50);
    EXPECT_EQ(deadzone_range(70), 100);
}

TEST(PadLabels, CodesReadAsButtonsAxesAndChords) {
    struct Case {
        int code;
        const char *text;
    };
    // A button is its SDL number plus 1, which leaves 0 free for unbound. An axis is 100 plus
    // twice its number, plus 1 for the positive direction: 103 is axis 1, lefty, moved up in
    // value. From 1000 on the code holds a chord of two buttons.
    const Case cases[] = {
        {0, "(unbound)"},    {-4, "(unbound)"},   {1, "a"},        {5, "select"},   {8, "l3"},
        {10, "l1"},          {11, "r1"},          {101, "leftx+"}, {100, "leftx-"}, {103, "lefty+"},
        {1000, "(unbound)"}, {1000 + 5, "a + x"},
    };
    for (const Case &c : cases) {
        char out[96];
        settings_pad_label(c.code, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.code;
    }
    // Four bytes hold three characters and the terminator, so "a + x" is cut to "a +" and stays a
    // valid string.
    char small[4];
    settings_pad_label(1005, small, sizeof small);
    EXPECT_STREQ(small, "a +");
}

// ---- Shader presets and the display rows of other consoles -----------------------------

TEST(ShaderPresets, FolderScanNamesAndOrder) {
    TempDir dir;
    const fs::path root = dir.file("shaders");
    // Three of the eight are to be skipped: the name with a leading dot, the one in a folder with
    // a leading underscore and the text file. The extension is matched without regard to case, so
    // CRT.GLSLP stays in.
    for (const char *f : {"crt/royale.glslp", "scanlines_soft.glsl", ".hidden.glsl", "_wip/x.glsl",
                          "notes.txt", "CRT.GLSLP", "b-shader.glsl", "a_shader.glsl"}) {
        fs::create_directories((root / f).parent_path());
        lm_test::write_text((root / f).string(), "void main() {}");
    }
    refresh_shader_presets_in(root);
    std::vector<std::string> names;
    for (const ShaderPresetEntry &e : g_shader_presets) names.push_back(e.name);
    // A name is built from the path below the root without its extension: slashes, dashes and
    // underscores become spaces and words start with a capital, so crt/royale gives "Crt Royale".
    // The list is sorted, which fixes the index 3 used below.
    EXPECT_EQ(names, (std::vector<std::string>{"A Shader", "B Shader", "CRT", "Crt Royale",
                                               "Scanlines Soft"}));
    EXPECT_TRUE(shader_path_matches(g_shader_presets[3].path, (root / "crt/royale.glslp").c_str()));
    EXPECT_FALSE(shader_path_matches(g_shader_presets[3].path, (root / "gone.glsl").c_str()));
    EXPECT_FALSE(shader_path_matches(g_shader_presets[3].path, nullptr));
    EXPECT_FALSE(shader_path_matches(g_shader_presets[3].path, ""));
    // A scan replaces the list. A missing folder is an empty result and no error, and presets from
    // the scan before must not remain.
    refresh_shader_presets_in(root / "missing");
    EXPECT_TRUE(g_shader_presets.empty());
}

TEST_F(RowKitTest, EnhancementRowsFollowTheirCapabilities) {
    Model m;
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    m.init(c, "");
    // The capabilities are switched on in the model after init, so one synthetic game can show
    // rows that no single console has to offer together.
    m->cap_window_size = true;
    m->cap_screen_kind = true;
    m->cap_antialiasing = true;
    m->cap_fmv_filter = true;
    m->cap_scanlines = true;
    m->cap_skip_fmv = true;
    m->settings.ScreenKind = 7;
    m->settings.WindowWidth = 0;
    m->settings.AntiAliasing = 0;
    m->settings.Scanlines = 0;
    for (int i = 0; i < 3; ++i) frame([&] { draw_display_controls(m.get(), theme_); });
    const std::string text = drawn_text();
    EXPECT_TRUE(contains(text, "Window size"));
    // The stored width of 0 stands for no choice, and the row shows this size for it. The two
    // bytes are the multiplication sign in UTF-8.
    EXPECT_TRUE(contains(text, "960 \xC3\x97 720"));
    EXPECT_FALSE(contains(text, "Window scale"));
    EXPECT_TRUE(contains(text, "Screen model"));
    EXPECT_TRUE(contains(text, "Trinitron"));
    EXPECT_TRUE(contains(text, "Antialiasing"));
    EXPECT_TRUE(contains(text, "FMV filtering"));
    EXPECT_TRUE(contains(text, "Nearest"));  // antialiasing off: hard pixels
    EXPECT_TRUE(contains(text, "Skip FMVs"));
    EXPECT_FALSE(contains(text, "Scanline strength"));
    m->settings.Scanlines = 1;
    m->settings.ScanlineStrength = 150;
    for (int i = 0; i < 2; ++i) frame([&] { draw_display_controls(m.get(), theme_); });
    EXPECT_TRUE(contains(drawn_text(), "Scanline strength"));
    // The stored 150 is drawn as 50%, and drawing alone does not write that back to the setting.
    EXPECT_TRUE(contains(drawn_text(), "50%"));
    EXPECT_EQ(m->settings.ScanlineStrength, 150);  // kept until the slider moves
}

TEST_F(RowKitTest, Ps2DisplayShowsOnlyFullscreen) {
    Model m;
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.console_name = "PlayStation 2";
    m.init(c, "");
    // The profile pointer is tested first, because the id can be read only when the console name
    // was recognised.
    ASSERT_TRUE(m->profile && std::string(m->profile->id) == "ps2");
    for (int i = 0; i < 2; ++i) frame([&] { draw_display_controls(m.get(), theme_); });
    EXPECT_TRUE(contains(drawn_text(), "DISPLAY"));
    EXPECT_TRUE(contains(drawn_text(), "Fullscreen"));
    EXPECT_FALSE(contains(drawn_text(), "Window scale"));
    EXPECT_FALSE(contains(drawn_text(), "Rewind"));
}

// ---- Capture into this game's store --------------------------------------------------------

class CaptureTest : public ThemedImGui<> {
protected:
    // The file and its path come first, then whatever gen_binds still holds is dropped, and only
    // then is the store loaded. In another order the store could start from the bindings of an
    // earlier test.
    void SetUp() override {
        ThemedImGui::SetUp();
        ini_ = dir_.file("settings.ini");
        // Keys are kept as SDL scancodes in decimal: 29 is Z.
        lm_test::write_text(ini_, "[input.p1]\nkey.A = 29\n");
        g_launcher_keybinds_path = ini_.c_str();
        gen_binds_forget();
        LauncherBindsModel &store = launcher_entry_binds();
        launcher_binds_model_init(&store, "genesis");
        launcher_binds_load_current(&store);
        m_.init(lm_test::genesis_config(0), "");
        g_pad_count = 0;
    }
    // The store and the held bindings go while the path is still set; the temporary folder itself
    // lives until the fixture is destroyed.
    void TearDown() override {
        launcher_entry_binds() = LauncherBindsModel{};
        gen_binds_forget();
        g_launcher_keybinds_path = nullptr;
        ThemedImGui::TearDown();
    }

    // A button press from the pad with instance id 3. The tests give the player a pad of that id
    // when the press should count, and another id when it should not.
    static SDL_Event button(int b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.which = 3;
        e.cbutton.button = static_cast<Uint8>(b);
        return e;
    }
    static SDL_Event axis(int a, int v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 3;
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = static_cast<Sint16>(v);
        return e;
    }
    // Only the scancode is filled in, which is enough for a binding. Hotkeys also use the symbol
    // and the modifiers, so their test sets those itself.
    static SDL_Event key(SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        return e;
    }

    TempDir dir_;
    std::string ini_;
    Model m_;
};

TEST_F(CaptureTest, PadButtonsAndAxesReachSettingsIni) {
    LauncherModel *m = m_.get();
    launcher_model_set_source(m, 0, 2, 3, "Pad", "03000000");
    launcher_model_start_capture(m, 0, 4, true);       // A
    EXPECT_TRUE(try_capture(m, key(SDL_SCANCODE_Q)));  // keys do not complete a pad capture
    // try_capture returns true because it took the event, not because something was bound. Whether
    // the capture has ended shows in capture.active.
    EXPECT_TRUE(m->capture.active);
    EXPECT_TRUE(try_capture(m, button(SDL_CONTROLLER_BUTTON_X)));
    EXPECT_FALSE(m->capture.active);
    // Stored as the SDL number plus 1: X is 2, so the setting holds 3.
    EXPECT_EQ(m->settings.BindingsPad[0][4], SDL_CONTROLLER_BUTTON_X + 1);
    std::string text = lm_test::read_text(ini_);
    EXPECT_NE(text.find("pad.A = "), std::string::npos) << text;

    launcher_model_start_capture(m, 0, 0, true);  // Up
    // An axis counts from 20000 on. One unit less is swallowed and the capture goes on, so a stick
    // that rests slightly off centre does not bind itself.
    EXPECT_TRUE(try_capture(m, axis(SDL_CONTROLLER_AXIS_LEFTY, -19999)));
    EXPECT_TRUE(m->capture.active);
    EXPECT_TRUE(try_capture(m, axis(SDL_CONTROLLER_AXIS_LEFTY, -20000)));
    EXPECT_FALSE(m->capture.active);
    // The negative direction of axis 1 is 100 + 2 * 1 = 102; the positive one would be 103.
    EXPECT_EQ(m->settings.BindingsPad[0][0], 100 + 2 * SDL_CONTROLLER_AXIS_LEFTY);
    EXPECT_NE(lm_test::read_text(ini_), text);

    // Backspace unbinds, Escape keeps what was there.
    launcher_model_start_capture(m, 0, 4, true);
    EXPECT_TRUE(try_capture(m, key(SDL_SCANCODE_ESCAPE)));
    EXPECT_EQ(m->settings.BindingsPad[0][4], SDL_CONTROLLER_BUTTON_X + 1);
    launcher_model_start_capture(m, 0, 4, true);
    EXPECT_TRUE(try_capture(m, key(SDL_SCANCODE_BACKSPACE)));
    EXPECT_EQ(m->settings.BindingsPad[0][4], 0);
    // False hands the event back to the caller, so ordinary typing works again once the capture is
    // over.
    EXPECT_FALSE(try_capture(m, key(SDL_SCANCODE_Q)));  // nothing waits any more
}

// A pad input bound to a second button stays on the first too; the table
// says so on both buttons and in a warning line, as it does for keys.
TEST_F(CaptureTest, APadInputOnTwoButtonsIsWarnedAbout) {
    LauncherModel *m = m_.get();
    m->view = kViewController;
    m->capture_player = 0;
    launcher_model_set_source(m, 0, 2, 3, "Pad", "03000000");
    struct Bind {
        int row;  // 4 A, 6 C, 1 Down
        // C is bound before A, so the warning's "A, C" shows that it follows the table's order and
        // not the order of binding. Down gets an input of its own and must stay out of the
        // warning.
        SDL_Event input;
    } const binds[] = {{6, button(SDL_CONTROLLER_BUTTON_X)},
                       {4, button(SDL_CONTROLLER_BUTTON_X)},
                       {1, button(SDL_CONTROLLER_BUTTON_Y)}};
    for (const Bind &b : binds) {
        launcher_model_start_capture(m, 0, b.row, true);
        ASSERT_TRUE(try_capture(m, b.input));
    }
    ASSERT_EQ(m->settings.BindingsPad[0][4], m->settings.BindingsPad[0][6]);
    frames([&] { draw_controller_config_view(m, theme_); });
    const std::string text = drawn_text();
    char x[32];
    settings_pad_label(m->settings.BindingsPad[0][4], x, sizeof x);
    EXPECT_TRUE(
        contains(text, (std::string(x) + " is bound to more than one button: A, C").c_str()))
        << text;
    EXPECT_FALSE(contains(text, "Down, ")) << "one input per binding is no warning";
    // Binding C elsewhere ends the warning.
    launcher_model_start_capture(m, 0, 6, true);
    ASSERT_TRUE(try_capture(m, button(SDL_CONTROLLER_BUTTON_B)));
    frames([&] { draw_controller_config_view(m, theme_); });
    EXPECT_FALSE(contains(drawn_text(), "is bound to more than one button"));
}

// The dead zone's value is written beside its slider, where the grip can
// never cover it (centred in the slider it sat under the grip at 25%).
TEST_F(CaptureTest, TheDeadzoneValueStandsBesideItsSlider) {
    LauncherModel *m = m_.get();
    m->view = kViewController;
    m->capture_player = 0;
    m->settings.DeadzoneP[0] = 25;
    frames([&] { draw_controller_config_view(m, theme_); });
    const ImVec2 label = drawn::text_position("Deadzone");
    const ImVec2 value = drawn::text_position("25%");
    // Both texts have to be found before their places are compared; otherwise the checks below
    // would say nothing about the layout.
    ASSERT_GE(label.x, 0.0f);
    ASSERT_GE(value.x, 0.0f);
    EXPECT_NEAR(value.y, label.y, 1.0f);
    // The label, then the 240-pixel slider, then the value.
    EXPECT_GT(value.x, label.x + vui_text_width("Deadzone") + 240.0f);
}

TEST_F(CaptureTest, AnotherPlayersPadIsIgnored) {
    LauncherModel *m = m_.get();
    launcher_model_set_source(m, 0, 2, 7, "Pad", "03000000");
    launcher_model_start_capture(m, 0, 4, true);
    // The press is swallowed so that it cannot reach the menus, but the capture keeps waiting for
    // the player's own pad.
    EXPECT_TRUE(try_capture(m, button(0)));  // instance 3, not the player's 7
    EXPECT_TRUE(m->capture.active);
    SDL_Event own = button(0);
    own.cbutton.which = 7;
    EXPECT_TRUE(try_capture(m, own));
    EXPECT_FALSE(m->capture.active);
}

TEST_F(CaptureTest, AutoMapWalksEveryBindingOnTheKeyboard) {
    LauncherModel *m = m_.get();
    m->view = kViewController;
    m->capture_player = 0;
    // These two globals start the walk at the first binding of player 1, without a click on the
    // button. The view starts the captures itself while it is drawn.
    s_automap_i = 0;
    s_automap_player = 0;
    frame([&] { draw_controller_config_view(m, theme_); });
    EXPECT_TRUE(m->capture.active);
    EXPECT_EQ(m->capture.index, 0);
    const std::string text = frame([&] { draw_controller_config_view(m, theme_); });
    // The text counts from 1 while the index counts from 0. Eight is the number of bindings the
    // walk covers for this game.
    EXPECT_TRUE(contains(drawn_text(), "Auto Map 1/8 - press Up"));
    EXPECT_TRUE(try_capture(m, key(SDL_SCANCODE_W)));
    // The key ends the capture, but the view moves on to the next binding only when it is drawn
    // again.
    frame([&] { draw_controller_config_view(m, theme_); });
    EXPECT_EQ(m->capture.index, 1);
    EXPECT_TRUE(contains(drawn_text(), "Cancel Auto Map"));
    EXPECT_NE(lm_test::read_text(ini_).find("key.Up = 26"), std::string::npos)
        << lm_test::read_text(ini_);
    // The walk is kept outside the model, so a new model would not end it: a later test that draws
    // this view would find itself in a capture. -1 means that no walk is running.
    s_automap_i = -1;
    s_automap_player = -1;
    launcher_model_cancel_capture(m);
}

TEST_F(CaptureTest, HotkeysWriteTheirKeyMapLines) {
    LauncherModel *m = m_.get();
    const std::string config = dir_.file("config.ini");
    g_launcher_config_path = config.c_str();
    // The flag and the index are set directly, as a click in the hotkey table would leave them.
    m->capture.hotkey = true;
    m->capture.hotkey_index = 18;  // Quick save
    SDL_Event shift = key(SDL_SCANCODE_LSHIFT);
    shift.key.keysym.sym = SDLK_LSHIFT;
    EXPECT_TRUE(try_capture(m, shift));  // a modifier alone: still waiting
    EXPECT_TRUE(m->capture.hotkey);
    SDL_Event f1 = key(SDL_SCANCODE_F1);
    f1.key.keysym.sym = SDLK_F1;
    // Left and right modifiers are not told apart: left Ctrl with right Shift is written as
    // "Ctrl+Shift".
    f1.key.keysym.mod = KMOD_LCTRL | KMOD_RSHIFT;
    EXPECT_TRUE(try_capture(m, f1));
    EXPECT_FALSE(m->capture.hotkey);
    EXPECT_STREQ(m->hotkey_labels[18], "Ctrl+Shift+F1");
    EXPECT_NE(lm_test::read_text(config).find("QuickSave = Ctrl+Shift+F1"), std::string::npos);
    m->capture.hotkey = true;
    m->capture.hotkey_index = 18;
    EXPECT_TRUE(try_capture(m, key(SDL_SCANCODE_BACKSPACE)));
    // The label says "(unbound)" while the file says None, so the line stays in the file as an
    // explicit choice of no key.
    EXPECT_STREQ(m->hotkey_labels[18], "(unbound)");
    EXPECT_NE(lm_test::read_text(config).find("QuickSave = None"), std::string::npos);
    g_launcher_config_path = nullptr;
}

// ---- Keyboard profiles -----------------------------------------------------------------------

TEST(KbProfileNames, VerdictsOfTheNameField) {
    struct Case {
        const char *typed;
        bool ok;
        const char *message;
    };
    // The count of known profiles is a global, so it is set here and not left as another test had
    // it.
    g_kb_profile_count = 1;
    // Names are compared without regard to case. Windows reserves device names such as CON and
    // LPT1, even with an extension, while Lpt10 is an ordinary name. Spaces at the ends do not
    // spoil a name, and an empty field is refused without a message to read.
    const Case cases[] = {
        {"DEFAULT", false, "Default is built in and cannot be replaced."},
        {"con.keys", false, "Use letters, digits, spaces and - _ . ( ) +  (32 at most)."},
        {"Lpt1", false, "Use letters, digits, spaces and - _ . ( ) +  (32 at most)."},
        {"Lpt10", true, " "},
        {"  Arcade  ", true, " "},
        {"", false, " "},
    };
    for (const Case &c : cases) {
        const char *message = nullptr;
        bool warn = false;
        EXPECT_EQ(kb_profile_name_verdict(c.typed, nullptr, true, &message, &warn), c.ok)
            << c.typed;
        EXPECT_STREQ(message, c.message) << c.typed;
        EXPECT_EQ(warn, !c.ok) << c.typed;
    }
}

TEST_F(CaptureTest, ProfilesSaveLoadRenameAndDeleteInTheFolder) {
    LauncherModel *m = m_.get();
    const std::string folder = dir_.file("profiles");
    setenv("VESSA_UI_KEYBOARD_PROFILES_DIR", folder.c_str(), 1);
    // Player index 1, binding 4, which is A, and false for a key and not a pad input.
    launcher_model_start_capture(m, 1, 4, false);
    ASSERT_TRUE(try_capture(m, key(SDL_SCANCODE_K)));
    // Player 2 saves: the file holds its keys under player1, twelve lines.
    ASSERT_EQ(kb_profile_save(m, 1, "Arcade", false), 0);
    const std::string path = folder + "/genesis/Arcade.ini";
    const std::string text = lm_test::read_text(path);
    EXPECT_NE(text.find("[player1]"), std::string::npos);
    EXPECT_NE(text.find("a         = K"), std::string::npos) << text;
    size_t lines = 0;
    // The single letters carry a space so that they match the whole key name. A match adds 1 for
    // its id, so a sum of 12 means that all twelve were found at the start of a line.
    for (const char *id :
         {"up", "down", "left", "right", "a ", "b ", "c ", "start", "x ", "y ", "z ", "mode"})
        lines += text.find(std::string("\n") + id) != std::string::npos;
    EXPECT_EQ(lines, 12u);
    // Lists the folder again, so that the next save knows about the new file. "arcade" then meets
    // "Arcade" and is refused, although the case differs.
    vui_kbp_list(vui_kbp_dir(kb_adapter(&launcher_entry_binds(), nullptr)));
    EXPECT_EQ(kb_profile_save(m, 1, "arcade", false), 3);
    EXPECT_EQ(kb_profile_save(m, 1, "Default", false), 2);
    // Player 1 loads it.
    EXPECT_EQ(kb_profile_load(m, 0, "Arcade"), 0);
    // 14 is the scancode of K, the key player 2 had saved. The file does not say whose keys they
    // were, so another player can load them.
    EXPECT_NE(lm_test::read_text(ini_).find("key.A = 14"), std::string::npos);
    EXPECT_EQ(kb_profile_load(m, 0, "Missing"), 4);
    // A change of case alone must pass, although the new name equals an existing one when case is
    // ignored: that one is the profile itself.
    EXPECT_EQ(kb_profile_rename(m, "Arcade", "ARCADE"), 0);
    EXPECT_TRUE(lm_test::exists(folder + "/genesis/ARCADE.ini"));
    EXPECT_EQ(kb_profile_delete(m, "Default"), 2);
    EXPECT_EQ(kb_profile_delete(m, "ARCADE"), 0);
    EXPECT_FALSE(lm_test::exists(folder + "/genesis/ARCADE.ini"));
    // Default is built in, so it can be loaded even now that the folder's one profile is deleted.
    EXPECT_EQ(kb_profile_load(m, 0, "Default"), 0);
    unsetenv("VESSA_UI_KEYBOARD_PROFILES_DIR");
}

}  // namespace
