// The shell's save-state wiring through the service table: the pad's
// combinations, quick save and hold-to-load, slot thumbnails, controllers
// coming and going. The states window's own loop is in states_modal_test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/app_states.h"
#include "input/pad_input.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "state/battery_ram.h"
#include "state/local_states.h"
#include "state_files.h"
#include "state_fixture.h"

using namespace state_test;

namespace {

constexpr int kW = 320, kH = 224;
constexpr AppPadStates kOriginal = {1, -2, -2, -2, 0};

class StatesWiring : public StateMachineTest {
protected:
    TempDir dir;
    void SetUp() override {
        StateMachineTest::SetUp();
        local_states_links_reset_defaults();
        app_services_reset_defaults();
        app_states_install();
        app_set_data_dir_for_test(dir.path.c_str());
        g_app_services.states.configure_rewind(app_runner_folder(), 1, 8, 1);
    }
    void TearDown() override {
        g_app_services.states.shutdown();
        app_set_data_dir_for_test(nullptr);
        app_services_reset_defaults();
        StateMachineTest::TearDown();
    }
    // One frame as the loop runs it: the step, then the presented picture
    // (one colour) to the rewind history.
    void frame(uint32_t colour) {
        step();
        std::vector<uint32_t> px(size_t(kW) * kH, colour);
        g_app_services.states.note_frame(px.data(), kW, kW, kH);
    }
    std::string in_dir(const std::string &name) const { return dir.path + "/" + name; }
};

// The exit path's store is tried even while the settle check's paced
// store waits out a failure streak: the last battery RAM reaches the disk.
TEST_F(StatesWiring, TheExitStoreIsTriedDuringAFailureStreak) {
    runner_sram_reset();
    g_machine.bus.sram_present = 1;
    g_machine.bus.sram_size = 0x2000;
    const std::string sub = in_dir("data");
    std::filesystem::create_directory(sub);
    ASSERT_EQ(runner_sram_init_and_load("/roms/game.bin", sub.c_str()), 1);
    std::filesystem::remove(sub);
    g_machine.bus.sram[1] = 0x5A;
    testing::internal::CaptureStderr();
    EXPECT_EQ(g_app_services.states.sram_flush(), 0);
    std::filesystem::create_directory(sub);
    EXPECT_EQ(g_app_services.states.sram_flush(), 0) << "paced: still backing off";
    EXPECT_EQ(g_app_services.states.sram_store(), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(sub + "/game.srm"));
    runner_sram_reset();
    g_machine.bus.sram_present = 0;
}

TEST_F(StatesWiring, PadQuickSaveWritesTheSlotAndItsThumbnail) {
    start_game(1);
    frame(0x00336699u);
    AppPadFrame f = {};
    f.pad_in_device = 1;
    f.pending_save = 4;
    f.input_allowed = 1;
    f.focused = 1;
    EXPECT_EQ(app_pad_states_frame(&kOriginal, &f), 0);
    ASSERT_TRUE(std::filesystem::exists(in_dir("native_save_4.bin")));
    const std::vector<uint8_t> thumb = read_file(in_dir("native_save_4.bin.thumb"));
    ASSERT_EQ(thumb.size(), kThumbFileSize);
    EXPECT_EQ(std::memcmp(thumb.data(), "GTHUMB1", 8), 0);
    uint32_t centre;
    std::memcpy(&centre, thumb.data() + 8 + 4 * (45 * kThumbWidth + 64), 4);
    EXPECT_EQ(centre, 0xFF336699u) << "the thumbnail is the presented picture";
    // The slot loads back through the service.
    const std::vector<uint8_t> saved(g_ram, g_ram + sizeof g_ram);
    frame(0);
    ASSERT_EQ(g_app_services.states.load_slot(4), 1);
    EXPECT_EQ(std::memcmp(g_ram, saved.data(), sizeof g_ram), 0);
    EXPECT_EQ(g_app_services.states.load_slot(10), 0);
    // Not while the menu holds the input.
    f.pending_save = 5;
    f.input_allowed = 0;
    app_pad_states_frame(&kOriginal, &f);
    EXPECT_FALSE(std::filesystem::exists(in_dir("native_save_5.bin")));
}

// A recording stand-in for the service.
struct Calls {
    int opened = 0, saved = 0, mode = 0;
};
Calls s_calls;

class PadShortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        app_services_reset_defaults();
        s_calls = {};
        AppStateService &s = g_app_services.states;
        s.available = 1;
        s.open_window = [](int mode) {
            if (s_calls.mode) return 0;
            s_calls.opened = s_calls.mode = mode;
            return 1;
        };
        s.window_mode = [] { return s_calls.mode; };
        s.save_slot = [](int slot) {
            s_calls.saved = slot;
            return 1;
        };
    }
    void TearDown() override { app_services_reset_defaults(); }
};

TEST_F(PadShortcuts, BackCombinationsAskForTheWindowsOnlyWhenNewlyHeld) {
    constexpr uint32_t kBack = 1, kStick = 2, kShoulder = 4, kA = 128;
    const AppPadStates chosen = {1, 3, 5, 7, 0};
    const AppPadStates off = {0, -2, -2, -2, 0};
    struct Case {
        const AppPadStates *s;
        int in_device;
        uint32_t mask, prev;
        int want;
    } cases[] = {
        {&kOriginal, 1, kBack | kStick, 0, 1},
        {&kOriginal, 1, kBack | kStick | kA, kBack, 1},
        {&kOriginal, 1, kBack | kShoulder, kShoulder, 2},
        {&kOriginal, 1, kBack | kStick, kBack | kStick, 0},
        {&kOriginal, 1, kStick, 0, 0},
        {&kOriginal, 0, kBack | kStick, 0, 0},
        {&off, 1, kBack | kStick, 0, 0},
        {&chosen, 1, kBack | kStick, 0, 0},
        {&chosen, 1, kBack | kShoulder, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app_pad_states_combo(c.s, c.in_device, c.mask, c.prev), c.want)
            << "mask " << c.mask << " prev " << c.prev;
}

TEST_F(PadShortcuts, AFrameOpensSavesOrStartsAPadHold) {
    local_states_cancel_hold();
    const LoadHold &hold = local_states_load_hold();
    AppPadFrame f = {};
    f.pad_in_device = 1;
    f.input_allowed = 1;
    f.focused = 1;
    f.now_ms = 1000;
    // Back + right shoulder opens the slot grid and drops a pending rewind.
    f.mask = 1 | 4;
    f.pending_rewind = 1;
    EXPECT_EQ(app_pad_states_frame(&kOriginal, &f), 2);
    EXPECT_EQ(s_calls.opened, 2);
    // A pending rewind opens the strip.
    s_calls = {};
    f = {0, 0, 1, 1, 0, 0, 1, 1, 1000};
    EXPECT_EQ(app_pad_states_frame(&kOriginal, &f), 1);
    // With the selector a quick save opens the grid instead of saving.
    s_calls = {};
    const AppPadStates selector = {1, -2, -2, -2, 1};
    f = {0, 0, 1, 0, 1, 0, 1, 1, 1000};
    EXPECT_EQ(app_pad_states_frame(&selector, &f), 2);
    EXPECT_EQ(s_calls.saved, 0);
    // Directly: the save is written and a quick load starts a pad hold.
    s_calls = {};
    f = {0, 0, 1, 0, 2, 6, 1, 0, 1000};
    EXPECT_EQ(app_pad_states_frame(&kOriginal, &f), 0);
    EXPECT_EQ(s_calls.saved, 2) << "a save needs no focus";
    EXPECT_EQ(hold.state, 0) << "a hold does";
    s_calls = {};
    f.focused = 1;
    EXPECT_EQ(app_pad_states_frame(&kOriginal, &f), 0);
    EXPECT_EQ(s_calls.saved, 2);
    EXPECT_EQ(hold.state, 1);
    EXPECT_EQ(hold.slot, 6);
    EXPECT_EQ(app_load_hold_step(2400, 1, 0), 0);
    EXPECT_EQ(app_load_hold_step(2501, 1, 0), 6) << "fires after 1.5 s";
    EXPECT_EQ(app_load_hold_step(4000, 1, 0), 0) << "once";
    // Nothing opens or saves while the input is not allowed.
    s_calls = {};
    f = {1 | 2, 0, 1, 1, 3, 0, 0, 1, 1000};
    EXPECT_EQ(app_pad_states_frame(&kOriginal, &f), 0);
    EXPECT_EQ(s_calls.opened + s_calls.saved, 0);
}

// Controllers plugged in and pulled out during a run (virtual SDL pads; the
// events are the ones SDL would send). Removing player 1's controller closes
// it, ends a pad hold, drops the pad's pending requests and takes player 1
// out of the next frame's connected-players mask, which the feedback replay
// records; a controller plugged in goes back to player 1.
TEST(PadHotplug, ControllersComingAndGoingFollowThePlayers) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    input_map_set_defaults(&g_input_map);
    g_input_map.player[0].device = 2;  // player 1 plays on a pad only
    auto device_event = [](Uint32 type, int which) {
        SDL_Event e{};
        e.type = type;
        e.cdevice.which = which;
        return e;
    };
    auto button_down = [](int which, int button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.which = which;
        e.cbutton.button = static_cast<Uint8>(button);
        return e;
    };
    auto connected = [] {
        SimInput in;
        collect_sim_input(&in);
        return in.connected;
    };
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(first, 0) << SDL_GetError();
    testing::internal::CaptureStderr();
    SDL_Event e = device_event(SDL_CONTROLLERDEVICEADDED, first);
    EXPECT_EQ(app_pad_event(&e, 1), 0);
    const int jid = pad_input_instance(0);
    ASSERT_GE(jid, 0) << "player 1 takes the new controller";
    EXPECT_EQ(connected() & 1u, 1u);

    // Left and right shoulder ask for a quick save and a quick load; the
    // load stands only while the window has focus.
    e = button_down(jid, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    app_pad_event(&e, 0);
    EXPECT_EQ(gamepad_consume_quickload(), 0) << "no focus, no quick load";
    e = button_down(jid, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    app_pad_event(&e, 1);
    e = button_down(jid, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    app_pad_event(&e, 1);
    local_states_load_hold() = LoadHold{};
    local_states_load_hold().state = 1;  // a pad hold under way

    SDL_JoystickDetachVirtual(first);
    e = device_event(SDL_CONTROLLERDEVICEREMOVED, jid);
    EXPECT_EQ(app_pad_event(&e, 1), 1) << "the removal ends the pad hold";
    local_states_cancel_hold();
    EXPECT_EQ(pad_input_controller(0), nullptr);
    EXPECT_EQ(pad_input_instance(0), -1);
    EXPECT_EQ(gamepad_consume_quicksave(), 0) << "the requests went with the controller";
    EXPECT_EQ(gamepad_consume_quickload(), 0);
    EXPECT_EQ(connected() & 1u, 0u);
    e = device_event(SDL_CONTROLLERDEVICEREMOVED, jid);
    EXPECT_EQ(app_pad_event(&e, 1), 0) << "a second removal finds nothing";

    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    e = device_event(SDL_CONTROLLERDEVICEADDED, second);
    app_pad_event(&e, 1);
    EXPECT_NE(pad_input_controller(0), nullptr) << "plugged back in, player 1 has it again";
    EXPECT_EQ(connected() & 1u, 1u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[gamepad] P1: "), 2) << err;
    EXPECT_EQ(count_of(err, "[gamepad] P1 removed: "), 1) << err;
    close_pad(0);
    SDL_JoystickDetachVirtual(second);
    SDL_Quit();
}

// After the states window closes the game waits while any key or button
// that drives the window is still down.
TEST(StatesRelease, TheWindowsKeysAndButtonsHoldTheGame) {
    struct Case {
        SDL_Scancode key;  // SDL_SCANCODE_UNKNOWN: none
        uint32_t mask;
        int held;
    } cases[] = {
        {SDL_SCANCODE_UNKNOWN, 0, 0},     {SDL_SCANCODE_RETURN, 0, 1},
        {SDL_SCANCODE_SPACE, 0, 1},       {SDL_SCANCODE_S, 0, 1},
        {SDL_SCANCODE_F7, 0, 1},          {SDL_SCANCODE_F8, 0, 1},
        {SDL_SCANCODE_LEFT, 0, 0},        {SDL_SCANCODE_ESCAPE, 0, 0},
        {SDL_SCANCODE_UNKNOWN, 0x001, 1}, {SDL_SCANCODE_UNKNOWN, 0x002, 1},
        {SDL_SCANCODE_UNKNOWN, 0x004, 1}, {SDL_SCANCODE_UNKNOWN, 0x080, 1},
        {SDL_SCANCODE_UNKNOWN, 0x100, 1}, {SDL_SCANCODE_UNKNOWN, 0x008 | 0x200, 0},
    };
    for (const Case &c : cases) {
        uint8_t keys[SDL_NUM_SCANCODES] = {};
        if (c.key != SDL_SCANCODE_UNKNOWN) keys[c.key] = 1;
        EXPECT_EQ(app_states_keys_held(keys, c.mask), c.held) << c.key << " " << c.mask;
    }
    EXPECT_EQ(app_states_keys_held(nullptr, 0x080), 1);
    EXPECT_EQ(app_states_keys_held(nullptr, 0), 0);
}

TEST(StatesDefaults, EverySlotWorksWithoutTheService) {
    app_services_reset_defaults();
    const AppStateService &s = g_app_services.states;
    std::vector<uint32_t> px(16, 7);
    s.configure_rewind("", 1, 60, 6);
    s.note_frame(px.data(), 4, 4, 4);
    EXPECT_EQ(s.save_slot(1), 0);
    EXPECT_EQ(s.load_slot(1), 0);
    EXPECT_EQ(s.open_window(1), 0);
    EXPECT_EQ(s.window_mode(), 0);
    int running = 1;
    s.run_window(nullptr, nullptr, &running, 0);
    EXPECT_EQ(running, 1);
    s.shutdown();
}

}  // namespace
