// The states window as the shell runs it: its own event loop over the
// frozen game picture, driven here by queued SDL events on a software
// renderer whose logical size is the picture's (320 by 224 on a 640 by 448
// target, so one panel pixel is one target pixel).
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
#include "state/local_states.h"
#include "state_files.h"
#include "state_fixture.h"
#include "video/framebuffer.h"

using namespace state_test;

namespace {

// Runs the save-state window against a small stepped game and checks what it changes: machine
// memory, slot files, the shell's running flag and the pixels on a software target. The fixture
// steps frames and keeps a copy of work RAM after each, so a test can tell which frame the machine
// holds. Tests open a mode through the service table, then either let run_window consume queued
// events until it closes, or drive states_modal_open, states_modal_pass and states_modal_close by
// hand. Frames must be stepped before the window opens, because expected results are indexes into
// those copies.
constexpr int kW = 320, kH = 224;
// One flat opaque ARGB colour fills the whole game picture, so a target pixel that differs from it
// was drawn by the window.
constexpr uint32_t kPicture = 0xFF336699u;

// A key press to queue. repeat marks the auto-repeat of a held key, which the window treats by
// key: a repeated Left still moves, a repeated Esc does not close.
struct Key {
    SDL_Scancode sc;
    bool repeat;
};

class StatesModalTest : public StateMachineTest {
protected:
    TempDir dir;
    SDL_Surface *target = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *frame_texture = nullptr;
    int saved_w = 0, saved_h = 0;
    std::vector<std::vector<uint8_t>> ram;  // work RAM after each frame

    // The service table is reset before app_states_install, since a reset afterwards would put the
    // inert defaults back over the installed functions.
    void SetUp() override {
        StateMachineTest::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        local_states_links_reset_defaults();
        app_services_reset_defaults();
        app_states_install();
        app_set_data_dir_for_test(dir.path.c_str());
        g_app_services.states.configure_rewind(app_runner_folder(), 1, 8, 1);
        target = SDL_CreateRGBSurfaceWithFormat(0, 2 * kW, 2 * kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        // The logical size scales drawing by two, so one picture pixel covers a 2 by 2 block of
        // the target. Coordinates given to at() are target pixels: x = 320 is the middle of the
        // picture, not its right edge.
        SDL_RenderSetLogicalSize(renderer, kW, kH);
        frame_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, kW, kH);
        std::vector<uint32_t> px(size_t(kW) * kH, kPicture);
        SDL_UpdateTexture(frame_texture, nullptr, px.data(), kW * 4);
        // The screen size is global state shared with other tests, so it is kept here for TearDown
        // to put back.
        saved_w = s_screen_width;
        saved_h = s_screen_height;
        s_screen_width = kW;
        s_screen_height = kH;
        // Events left by SDL's start-up would otherwise be handled in the window's first pass,
        // ahead of the keys a test queues.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        s_screen_width = saved_w;
        s_screen_height = saved_h;
        // The renderer goes before the surface it draws into, and takes frame_texture with it. The
        // null checks cover a SetUp that stopped at a failed assertion.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
        // Shutdown has to be called before the table is reset, while it still points at the
        // installed service.
        g_app_services.states.shutdown();
        app_set_data_dir_for_test(nullptr);
        app_services_reset_defaults();
        SDL_Quit();
        StateMachineTest::TearDown();
    }
    // Frames as the loop runs them: the step, then the presented picture to
    // the rewind history.
    void frames(int n) {
        // The history gets the picture without its alpha byte, 0x00336699, whereas the texture
        // holds 0xFF336699.
        std::vector<uint32_t> px(size_t(kW) * kH, kPicture & 0xFFFFFFu);
        for (int i = 0; i < n; ++i) {
            step();
            g_app_services.states.note_frame(px.data(), kW, kW, kH);
            // Copies are appended across calls, so indexes keep counting until a test clears the
            // vector.
            ram.emplace_back(g_ram, g_ram + sizeof g_ram);
        }
    }
    // Queues a key-down only. A pushed event does not alter SDL's keyboard state, so no key counts
    // as held afterwards. The assertion returns from this helper alone, not from the calling test.
    static void push_key(Key k) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = k.repeat ? 1 : 0;
        e.key.keysym.scancode = k.sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(k.sc);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void push_quit() {
        SDL_Event e = {};
        e.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Reads the surface memory directly, stepping rows by pitch because a row may be wider than
    // its pixels. There is no bounds check: x must stay below 640 and y below 448.
    uint32_t at(int x, int y) const {
        const auto *row = static_cast<const uint8_t *>(target->pixels) + size_t(y) * target->pitch;
        uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        return p;
    }
    // Indexes start at 0, so after frames(6) the newest copy is 5. The index must name a recorded
    // frame.
    bool ram_is(int index) const {
        return std::memcmp(g_ram, ram[size_t(index)].data(), sizeof g_ram) == 0;
    }
    std::string in_dir(const std::string &name) const { return dir.path + "/" + name; }
};

// Whole runs of the window: the keys queued before it opens are handled in
// its first pass, and it returns once they closed it.
TEST_F(StatesModalTest, QueuedKeysDriveTheWindowUntilItCloses) {
    // Six frames are recorded first, so 5 means the machine was left alone. Each Left in the strip
    // goes one frame back: two of them and Enter give 5 - 2 = 3, one and Space give 4.
    struct Case {
        const char *name;
        // 1 opens the rewind strip, 2 the slot grid.
        int mode;
        std::vector<Key> keys;
        bool quit;
        int running;     // the flag handed back
        int ram_frame;   // the frame whose work RAM the machine holds after
        int saved_slot;  // a slot file the window wrote, or 0
    } cases[] = {
        {"grid Esc", 2, {{SDL_SCANCODE_ESCAPE, false}}, false, 1, 5, 0},
        {"grid F7", 2, {{SDL_SCANCODE_F7, false}}, false, 1, 5, 0},
        {"strip F8", 1, {{SDL_SCANCODE_F8, false}}, false, 1, 5, 0},
        {"repeated Esc is ignored",
         2,
         {{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_ESCAPE, false}},
         false,
         1,
         5,
         0},
        {"strip two back and Enter restores",
         1,
         {{SDL_SCANCODE_LEFT, false}, {SDL_SCANCODE_LEFT, true}, {SDL_SCANCODE_RETURN, false}},
         false,
         1,
         3,
         0},
        {"strip Space restores",
         1,
         {{SDL_SCANCODE_LEFT, false}, {SDL_SCANCODE_SPACE, false}},
         false,
         1,
         4,
         0},
        {"strip Esc restores nothing",
         1,
         {{SDL_SCANCODE_LEFT, false}, {SDL_SCANCODE_ESCAPE, false}},
         false,
         1,
         5,
         0},
        {"grid S saves the selected slot",
         2,
         {{SDL_SCANCODE_RIGHT, false}, {SDL_SCANCODE_S, false}, {SDL_SCANCODE_ESCAPE, false}},
         false,
         1,
         5,
         2},
        {"grid Enter on an empty slot stays open",
         2,
         {{SDL_SCANCODE_RETURN, false}, {SDL_SCANCODE_ESCAPE, false}},
         false,
         1,
         5,
         0},
        {"quit", 2, {{SDL_SCANCODE_RIGHT, false}}, true, 0, 5, 0},
    };
    start_game(1);
    frames(6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier case would make the existence check below fail for cases that
        // save nothing. Removing a missing file is no error.
        std::filesystem::remove(in_dir("native_save_2.bin"));
        std::filesystem::remove(in_dir("native_save_2.bin.thumb"));
        ASSERT_EQ(g_app_services.states.open_window(c.mode), 1);
        // run_window blocks until the window closes, so each case must end in a key or quit event
        // that closes it, and all of them must be queued beforehand.
        for (const Key &k : c.keys) push_key(k);
        if (c.quit) push_quit();
        int running = 1;
        g_app_services.states.run_window(renderer, frame_texture, &running, 0);
        EXPECT_EQ(running, c.running);
        // After a quit only the running flag is checked; the mode is not. The explicit close
        // further down gives the next case a closed window either way.
        if (c.running) {
            EXPECT_EQ(g_app_services.states.window_mode(), 0);
        }
        EXPECT_TRUE(ram_is(c.ram_frame));
        // The selection counts from 0 and slot files from 1: Right moves the selection from 0 to
        // 1, so S writes slot 2.
        EXPECT_EQ(std::filesystem::exists(in_dir("native_save_2.bin")), c.saved_slot == 2);
        if (c.saved_slot) {
            EXPECT_EQ(read_file(in_dir("native_save_2.bin.thumb")).size(), kThumbFileSize);
        }
        genesis_local_states_close();
        // A restore leaves the history with the restored entry newest: six
        // more frames for the next case.
        if (c.ram_frame != 5) {
            // Without clearing, the new frames would land at indexes 6 to 11 and index 5 would
            // still name a frame from before the restore.
            ram.clear();
            frames(6);
        }
    }
}

// Pass by pass: each pass draws the panel over the frozen picture, the
// machine does not run while the window is open, and the hold-to-load
// gesture ends when the window opens.
TEST_F(StatesModalTest, EachPassDrawsThePanelOverTheFrozenPicture) {
    start_game(1);
    frames(3);
    // A hold is planted by hand before the window opens, so the state check after opening has
    // something to see cancelled.
    local_states_load_hold() = {SDL_GetTicks64(), 2, 3, 0};
    int running = 1;
    ASSERT_EQ(g_app_services.states.open_window(2), 1);
    StatesModal m;
    ASSERT_TRUE(states_modal_open(&m, renderer, frame_texture, &running, 0));
    EXPECT_EQ(local_states_load_hold().state, 0) << "opening cancels a hold";
    push_key({SDL_SCANCODE_RIGHT, false});
    EXPECT_TRUE(states_modal_pass(&m));
    EXPECT_EQ(local_states_selected(), 1);
    EXPECT_EQ(at(5, 100), 0xFF101A31u) << "grid background";
    EXPECT_EQ(at(5, 4), 0xFFB66937u) << "top band";
    // Right has moved the selection to the second slot, whose frame is sampled 207 pixels to the
    // right of the first one's, at x = 227. The first slot must be back in the unselected colour.
    EXPECT_EQ(at(20 + 207, 68), 0xFFF6C66Bu) << "the selected slot's frame";
    EXPECT_EQ(at(20, 68), 0xFF556481u) << "an unselected slot's frame";
    // Index 2 is the last of the three frames stepped above, so a single machine step during these
    // passes would show up as a mismatch.
    for (int pass = 0; pass < 3; ++pass) {
        push_key({SDL_SCANCODE_RETURN, false});  // slot 2 is empty: nothing happens
        EXPECT_TRUE(states_modal_pass(&m));
        EXPECT_TRUE(ram_is(2)) << "no frame runs while the window is open";
    }
    push_key({SDL_SCANCODE_ESCAPE, false});
    EXPECT_FALSE(states_modal_pass(&m));
    states_modal_close(&m);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(local_states_mode(), 0);

    // The same StatesModal is used again, which is allowed once states_modal_close has ended the
    // previous run.
    ASSERT_EQ(g_app_services.states.open_window(1), 1);
    ASSERT_TRUE(states_modal_open(&m, renderer, frame_texture, &running, 0));
    push_key({SDL_SCANCODE_UP, false});
    EXPECT_TRUE(states_modal_pass(&m));
    // The exact picture colour is expected here, so the strip may not dim or tint the area above
    // it.
    EXPECT_EQ(at(320, 100), kPicture) << "the game shows above the strip";
    EXPECT_EQ(at(320, 277), 0xFFF6C66Bu) << "the strip's top rule";
    EXPECT_NE(at(10, 300), kPicture) << "the strip's background";
    push_key({SDL_SCANCODE_ESCAPE, false});
    EXPECT_FALSE(states_modal_pass(&m));
    states_modal_close(&m);
    EXPECT_TRUE(ram_is(2));
}

// Player 1's pad drives the window by newly pressed buttons: one held when
// it opened is no press; A loads the selected slot, B closes.
TEST_F(StatesModalTest, PlayerOnesPadDrivesTheWindow) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    input_map_set_defaults(&g_input_map);
    // Device 2 gives player 1 a pad only; entry 0 is player 1.
    g_input_map.player[0].device = 2;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // For an added event, which is the device index returned by the attach call. Later lookups use
    // the instance id, which is a different number space.
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = index;
    testing::internal::CaptureStderr();
    app_pad_event(&added, 1);
    testing::internal::GetCapturedStderr();
    // SDL finds a joystick by instance id only once it has been opened, so a non-null result also
    // shows that the shell took the pad for player 1.
    SDL_Joystick *stick = SDL_JoystickFromInstanceID(pad_input_instance(0));
    ASSERT_NE(stick, nullptr);
    // A virtual button's new value takes effect at the next update, hence the update call before
    // any pass looks at the pad.
    const auto button = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
        SDL_GameControllerUpdate();
    };

    start_game(1);
    frames(3);
    // Slot 1 is saved at frame index 2 and two more frames follow, so RAM matching 4 means nothing
    // was loaded and 2 means the slot was.
    ASSERT_EQ(g_app_services.states.save_slot(1), 1);
    frames(2);
    int running = 1;
    StatesModal m;
    // A goes down before the window opens. If a held button counted as a press, the first pass
    // would load slot 1 and close.
    button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_EQ(g_app_services.states.open_window(2), 1);
    ASSERT_TRUE(states_modal_open(&m, renderer, frame_texture, &running, 0));
    // Each direction is pressed and released in separate passes, and the release must leave the
    // selection alone. Down goes from 1 to 4 because the grid has three slots to a row. A stays
    // down until the last step, so none of the moves may trigger a load.
    struct Step {
        SDL_GameControllerButton b;
        bool down;
        int selected;
    } steps[] = {
        {SDL_CONTROLLER_BUTTON_A, true, 0},  // held since the window opened
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, 1}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, 1},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, 4},  {SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, 4},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, true, 1},    {SDL_CONTROLLER_BUTTON_DPAD_UP, false, 1},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 0},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, 0},
        {SDL_CONTROLLER_BUTTON_A, false, 0},
    };
    for (const Step &st : steps) {
        button(st.b, st.down);
        EXPECT_TRUE(states_modal_pass(&m)) << st.b << " " << st.down;
        EXPECT_EQ(local_states_selected(), st.selected) << st.b << " " << st.down;
        EXPECT_TRUE(ram_is(4));
    }
    // A was seen released in the last step, so this is a new press, with the selection back at 0,
    // which is slot 1.
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FALSE(states_modal_pass(&m)) << "A loads slot 1 and closes";
    button(SDL_CONTROLLER_BUTTON_A, false);
    states_modal_close(&m);
    EXPECT_TRUE(ram_is(2));
    EXPECT_EQ(local_states_mode(), 0);

    ASSERT_EQ(g_app_services.states.open_window(2), 1);
    ASSERT_TRUE(states_modal_open(&m, renderer, frame_texture, &running, 0));
    button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_FALSE(states_modal_pass(&m)) << "B closes";
    button(SDL_CONTROLLER_BUTTON_B, false);
    states_modal_close(&m);
    EXPECT_EQ(local_states_mode(), 0);
    EXPECT_EQ(running, 1);
    // The shell's handle is closed before the virtual device is detached, and the global input map
    // is put back for later tests.
    close_pad(0);
    SDL_JoystickDetachVirtual(index);
    input_map_set_defaults(&g_input_map);
}

TEST_F(StatesModalTest, WithoutATextureTheWindowClosesAtOnce) {
    start_game(1);
    frames(1);
    ASSERT_EQ(g_app_services.states.open_window(2), 1);
    int running = 1;
    testing::internal::CaptureStderr();
    // With no texture to draw, the window reports it and closes itself, leaving running at 1 so
    // that the shell carries on with the game.
    g_app_services.states.run_window(nullptr, nullptr, &running, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[states] no texture for the states window"), std::string::npos) << err;
    EXPECT_EQ(running, 1);
    EXPECT_EQ(local_states_mode(), 0);
    // A closed window returns at once, whatever is queued.
    push_key({SDL_SCANCODE_RIGHT, false});
    // The renderer and texture are valid this time; it is the closed mode alone that makes the
    // call return without reading the queue.
    g_app_services.states.run_window(renderer, frame_texture, &running, 0);
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 1) << "the event is left for the shell";
}

}  // namespace
