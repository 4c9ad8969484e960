// A controller input bound in the launcher's controller view, followed all
// the way to the game: the whole launcher run through the shell's own host
// (settings.ini written by the binding store and the run's write-back), with
// the view drawn in a back-end-free ImGui context and a virtual SDL
// controller pressed while the view listens; then settings.ini read the way
// start-up reads it, the same controller given to player 2 as a hot-plugged
// one is, the pad words collected for a frame, and the pad byte the game's
// own port read stores after a frame of the machine.
//
// The launcher run opens its window, so these cases need the test's X
// display (they run under Xvfb and are skipped without one).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/app_launcher.h"
#include "game/ram_map.h"
#include "game/routines.h"
#include "input/binds/launcher_input.h"
#include "input/pad_input.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/model/launcher_sidecars.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/views/panels.h"
#include "runtime/schedule/sim_input.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/support/guest_call.h"

namespace fs = std::filesystem;

namespace {

using drawn::drawn_glyphs;
using drawn::drawn_text;
using drawn::text_position;

bool use_display() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

// What the player does on the controller for one binding row.
struct Press {
    int button;      // a controller button, or -1
    int axis;        // else a controller axis
    int axis_value;  // pushed this far
};

struct Case {
    const char *row;     // the binding row of the view
    Press press;         // done while the row listens, and again in the game
    const char *stored;  // [input.p2] "pad.<row>" in settings.ini afterwards
    uint16_t bit;        // player 2's pad word bit in the game
    uint8_t raw;         // and the pad byte the game reads from port 2
};

const Case kCases[] = {
    {"B", {SDL_CONTROLLER_BUTTON_X, -1, 0}, "button:2", kPadB, 0x10},
    {"C", {-1, SDL_CONTROLLER_AXIS_RIGHTX, -32768}, "axis:2:-", kPadC, 0x20},
    {"Start", {-1, SDL_CONTROLLER_AXIS_RIGHTY, 32767}, "axis:3:+", kPadStart, 0x80},
};

// The virtual controller, as SDL's joystick layer shows it.
SDL_Joystick *s_joystick = nullptr;

void hold(const Press &p, bool down) {
    if (p.button >= 0)
        SDL_JoystickSetVirtualButton(s_joystick, p.button, down ? SDL_PRESSED : SDL_RELEASED);
    else
        SDL_JoystickSetVirtualAxis(s_joystick, p.axis,
                                   static_cast<Sint16>(down ? p.axis_value : 0));
}

// The shell's player sections live in g_input_map, as in the program.
void get_player(int p, AppPlayerInput *out) { *out = g_input_map.player[p]; }
void set_player(int p, const AppPlayerInput *in) {
    const int32_t instance = g_input_map.player[p].gamepad_instance;
    g_input_map.player[p] = *in;
    g_input_map.player[p].gamepad_guid[32] = 0;
    g_input_map.player[p].gamepad_instance = instance;
}
void get_states(AppStateShortcuts *out) { *out = g_input_map.shortcuts; }
void set_states(const AppStateShortcuts *in) { g_input_map.shortcuts = *in; }
const AppConfigInputHooks kInputHooks = {get_player, set_player, get_states, set_states};

// The machine's game while the frames run: it idles, and the test reads the
// pads with the game's own routine between frames.
void idle_game() {
    for (;;) rt_test::charge(48);
}
void quiet_vblank() { rt_test::charge(40); }

// settings.ini read as start-up reads it.
void start_up_settings(const std::string &path) {
    input_map_set_defaults(&g_input_map);
    app_config_defaults(&g_app_config);
    ASSERT_EQ(app_config_load(path.c_str()), 1);
}

class PadChain : public ThemedImGui<> {
protected:
    void SetUp() override {
        if (!use_display()) GTEST_SKIP() << "no display";
        ThemedImGui::SetUp();
        dir_ = lm_test::fresh_dir("pad_chain");
        fs::create_directories(dir_ / "exe");
        exe_dir_ = (dir_ / "exe").string();
        g_lm_exe_dir_override = exe_dir_.c_str();
        old_cwd_ = fs::current_path();
        fs::current_path(dir_);
        // SDL drops controller events while its windows lack keyboard
        // focus, and the tests share one X server without a window manager:
        // any other test's window raised meanwhile takes the focus from the
        // launcher's. The player's window has it; the test's cannot count
        // on it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        unsetenv("RECOMP_NETPLAY_LAUNCH");
        unsetenv("VESSA_UI_PICKER_SELFTEST");
        settings_ = (dir_ / "settings.ini").string();
        app_config_set_input_hooks(&kInputHooks);
        current_ = this;
    }
    void TearDown() override {
        if (dir_.empty()) return;
        current_ = nullptr;
        launcher_entry_set_loop(nullptr);
        app_config_set_input_hooks(nullptr);
        g_lm_exe_dir_override = nullptr;
        unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
        fs::current_path(old_cwd_);
        fs::remove_all(dir_);
        ThemedImGui::TearDown();
    }

    void draw() { draw_controller_config_view(model_, theme_); }
    std::string frames(int n = 3) {
        for (int i = 0; i < n; ++i) frame([&] { draw(); });
        return drawn_text();
    }
    void click_at(ImVec2 at) {
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = at;
        frame([&] { draw(); });
        io.MouseDown[0] = true;
        frame([&] { draw(); });
        io.MouseDown[0] = false;
        frame([&] { draw(); });
    }
    bool click(const char *label) {
        frames();
        const ImVec2 at = text_position(label);
        if (at.x < 0) return false;
        click_at(at);
        return true;
    }
    // The binding button of `row`: the first glyph drawn after the row's
    // name in the binding table (the name is drawn, then the button with
    // the row's current input).
    bool click_row(const char *row) {
        frames();
        const std::vector<drawn::Glyph> glyphs = drawn_glyphs();
        auto at = [&](size_t i, const std::string &text) {
            for (size_t k = 0; k < text.size(); ++k)
                if (i + k >= glyphs.size() ||
                    glyphs[i + k].codepoint != static_cast<unsigned char>(text[k]))
                    return false;
            return true;
        };
        const std::string heading = "INPUTBINDINGS";
        size_t i = 0;
        while (i < glyphs.size() && !at(i, heading)) ++i;
        const std::string name = row;
        for (i += heading.size(); i + name.size() < glyphs.size(); ++i) {
            // Binding names are the table's only capitalised texts.
            const unsigned next = glyphs[i + name.size()].codepoint;
            if (!at(i, name) || (next >= 'A' && next <= 'Z')) continue;
            click_at(glyphs[i + name.size()].centre);
            return true;
        }
        return false;
    }
    // The frame loop's event routing for this frame: every queued event goes
    // to the capture first.
    void route_events() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) try_capture(model_, e);
    }

    // The launcher's frame loop, standing in: the controller view of player
    // 2, its source set to the virtual controller, and one row bound per case.
    int configure(LauncherModel *m) {
        model_ = m;
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return kActionQuit;
        s_joystick = SDL_JoystickOpen(index);
        g_pad_count = launcher_input_poll(0);
        EXPECT_EQ(g_pad_count, 1);
        m->view = kViewController;
        m->capture_player = 1;
        EXPECT_TRUE(click(launcher_model_player_src_label(m, 1))) << drawn_text();
        EXPECT_TRUE(click("Controller")) << drawn_text();
        EXPECT_EQ(m->settings.SourceP[1], 2);
        for (const Case &c : kCases) {
            SCOPED_TRACE(c.row);
            route_events();
            EXPECT_TRUE(click_row(c.row)) << drawn_text();
            EXPECT_TRUE(m->capture.active && m->capture.for_pad);
            hold(c.press, true);
            SDL_PumpEvents();
            route_events();
            EXPECT_FALSE(m->capture.active) << "the controller's input completes the capture";
            hold(c.press, false);
            SDL_PumpEvents();
            route_events();
            frames();
        }
        SDL_JoystickClose(s_joystick);
        s_joystick = nullptr;
        launcher_input_shutdown();
        SDL_JoystickDetachVirtual(index);
        return kActionQuit;
    }
    static int loop(LauncherPlatform *, LauncherModel *m, const LauncherTheme &) {
        return current_->configure(m);
    }

    static PadChain *current_;
    fs::path dir_;
    std::string exe_dir_;
    fs::path old_cwd_;
    std::string settings_;
    LauncherModel *model_ = nullptr;
};
PadChain *PadChain::current_ = nullptr;

TEST_F(PadChain, InputsBoundInTheControllerViewReachPlayerTwosPadWord) {
    // Player 1 plays on the keyboard alone, so the one controller is player
    // 2's at start-up.
    lm_test::write_text(settings_, "[input.p1]\ndevice = 1\n");
    start_up_settings(settings_);
    launcher_entry_set_loop(loop);
    char picked_path[600];
    EXPECT_EQ(app_launcher_run("Tovrik VXQ 77", "", picked_path, sizeof picked_path,
                               settings_.c_str(), (dir_ / "rom-TVXQ77.cfg").c_str()),
              1);

    const std::string text = lm_test::read_text(settings_);
    // The section as the binding store and the settings writer left it: the
    // settings writer keeps the store's lines where they stand.
    const size_t p2 = text.find("[input.p2]\n");
    ASSERT_NE(p2, std::string::npos) << text;
    const std::string section = text.substr(p2, text.find("\n[", p2 + 1) - p2);
    EXPECT_NE(section.find("\ndevice = 2 "), std::string::npos) << text;
    for (const Case &c : kCases) {
        const std::string line = std::string("pad.") + c.row + " = " + c.stored + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }

    // The next start: settings.ini, then the controller plugged in.
    start_up_settings(settings_);
    ASSERT_EQ(g_input_map.player[1].device, 2);
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    s_joystick = SDL_JoystickOpen(index);
    EXPECT_EQ(pad_input_offer_device(index), 1);
    EXPECT_EQ(pad_input_controller(0), nullptr);
    EXPECT_NE(pad_input_controller(1), nullptr);
    // Each press for one frame of the machine: the words go to the
    // controller ports, where the game's read finds player 2's pad byte.
    rt_test::reset_runtime();
    g_machine_links.tvxq77_call_entry_point = idle_game;
    g_machine_links.tvxq77_call_vblank = quiet_vblank;
    rt_test::vdp_reg(1, 0x60);
    fiber_convert_thread();
    tvxq_test::GuestCall().run(0x024BA6, func_024BA6);
    const uint32_t pad2_byte = (ram::kPadBytes + 1) & 0xFFFF;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.row);
        SimInput in{};
        hold(c.press, true);
        SDL_GameControllerUpdate();
        collect_sim_input(&in);
        EXPECT_EQ(in.pad[1], c.bit);
        EXPECT_EQ(in.pad[0], 0);
        EXPECT_EQ(in.connected & 3u, 3u);
        ASSERT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
        tvxq_test::GuestCall().run(0x024C12, func_024C12);
        EXPECT_EQ(g_ram[pad2_byte], c.raw);
        EXPECT_EQ(g_ram[pad2_byte - 1], 0) << "player 1's pad byte";
        hold(c.press, false);
        SDL_GameControllerUpdate();
        collect_sim_input(&in);
        EXPECT_EQ(in.pad[1], 0);
        ASSERT_EQ(genesis_sim_step(&in, nullptr, nullptr), 1);
        tvxq_test::GuestCall().run(0x024C12, func_024C12);
        EXPECT_EQ(g_ram[pad2_byte], 0);
    }
    fiber_destroy();
    rt_test::reset_runtime();
    close_pad(1);
    SDL_JoystickClose(s_joystick);
    s_joystick = nullptr;
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

}  // namespace
