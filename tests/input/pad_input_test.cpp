/*
 * Checks how key, stick and button state becomes a SimInput word, a live mask or a shortcut
 * request. Most tests replace the SDL calls with a table of fake functions, write key and pad
 * state straight into plain arrays, then call collect() or input_current_mask() and compare bits.
 * The input map, attached pads, script settings and frame number are global, so the fixture puts
 * them back to a known state before each test and empties the controller slots afterwards. The
 * last test leaves the fakes aside and opens a virtual SDL joystick to check opening, placing and
 * closing a controller.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>

#include "input/input_script.h"
#include "input/pad_input.h"

namespace {

// Stands in for an SDL_GameController, which SDL keeps opaque, so a plain struct can travel behind
// that pointer type. The arrays are indexed by SDL button and axis number, and a test changes them
// directly between two reads.
struct FakePad {
    int buttons[32];
    int axes[6];
    int attached;
};

// One byte per scancode, nonzero while the key is held. It outlives each test, so SetUp clears it,
// and tests clear it again where a key from an earlier step would spoil an exact comparison.
uint8_t s_keys[512];
const uint8_t *fake_keyboard(int *n) {
    *n = 512;
    return s_keys;
}
// Casts back to the FakePad that h1() or h2() disguised. Neither the pointer nor the index is
// checked here, so only those two pointers and indices within the arrays may reach these
// functions.
int fake_button(SDL_GameController *p, int b) { return ((FakePad *)p)->buttons[b]; }
int fake_axis(SDL_GameController *p, int a) { return ((FakePad *)p)->axes[a]; }
int fake_attached(SDL_GameController *p) { return ((FakePad *)p)->attached; }
// Initialised by position: keyboard, button, axis, attached. A change in the order of
// PadInputHost's members has to be repeated here.
const PadInputHost k_fake = {fake_keyboard, fake_button, fake_axis, fake_attached};

class PadInputTest : public ::testing::Test {
protected:
    // Resets the global input state as well as the fixture's own. The fake host goes in before any
    // slot is touched, and every player is detached so that each test attaches exactly the pads it
    // needs.
    void SetUp() override {
        memset(s_keys, 0, sizeof s_keys);
        memset(&pad1_, 0, sizeof pad1_);
        memset(&pad2_, 0, sizeof pad2_);
        // Must follow the memset, because an attached value of zero means the pad has been
        // unplugged.
        pad1_.attached = pad2_.attached = 1;
        pad_input_set_host(&k_fake);
        input_map_set_defaults(&g_input_map);
        input_script_reset();
        pad_input_set_auto_presses(0, 0);
        pad_input_set_frame(0);
        input_gameplay_capture_changed(nullptr, 0);
        for (int p = 0; p < kInputPlayers; ++p) pad_input_attach(p, nullptr, -1);
    }
    // The fake pads are members of the fixture, so their addresses die with it. Emptying the slots
    // first keeps the global state from holding dangling pointers, and only then is the fake table
    // taken away.
    void TearDown() override {
        for (int p = 0; p < kInputPlayers; ++p) pad_input_attach(p, nullptr, -1);
        pad_input_set_host(nullptr);
    }
    SDL_GameController *h1() { return (SDL_GameController *)&pad1_; }
    SDL_GameController *h2() { return (SDL_GameController *)&pad2_; }
    SimInput collect() {
        SimInput in;
        collect_sim_input(&in);
        return in;
    }
    FakePad pad1_, pad2_;
};

// The offsets follow from the member sizes: six 16-bit words fill bytes 0 to 11, so pad[5] starts
// at byte 10, six_button starts at 12 and connected fills 16 to 19. The expected bytes are
// little-endian: 0x0102 is stored as 02, then 01.
TEST(SimInputLayout, TwentyBytesInStoredOrder) {
    SimInput in;
    memset(&in, 0, sizeof in);
    in.pad[0] = 0x0102;
    in.pad[5] = 0x0A0B;
    in.six_button[1] = 1;
    in.connected = 0x11223344;
    const uint8_t *b = (const uint8_t *)&in;
    EXPECT_EQ(b[0], 0x02);
    EXPECT_EQ(b[1], 0x01);
    EXPECT_EQ(b[10], 0x0B);
    EXPECT_EQ(b[13], 1);
    EXPECT_EQ(b[16], 0x44);
    EXPECT_EQ(b[19], 0x11);
}

TEST_F(PadInputTest, DefaultKeysDrivePlayerOneAndSixButtonKeysNeedSixButtonPad) {
    struct Case {
        int scancode;
        uint16_t bit;
    } cases[] = {
        {SDL_SCANCODE_UP, kPadUp},     {SDL_SCANCODE_DOWN, kPadDown},
        {SDL_SCANCODE_LEFT, kPadLeft}, {SDL_SCANCODE_RIGHT, kPadRight},
        {SDL_SCANCODE_Z, kPadA},       {SDL_SCANCODE_X, kPadB},
        {SDL_SCANCODE_C, kPadC},       {SDL_SCANCODE_RETURN, kPadStart},
    };
    for (const Case &c : cases) {
        // Without this the keys of earlier cases would stay held, and the comparison with a single
        // bit would fail from the second case on.
        memset(s_keys, 0, sizeof s_keys);
        s_keys[c.scancode] = 1;
        EXPECT_EQ(collect().pad[0], c.bit) << c.scancode;
    }
    memset(s_keys, 0, sizeof s_keys);
    s_keys[SDL_SCANCODE_S] = 1;  // Y
    EXPECT_EQ(collect().pad[0], 0);
    EXPECT_EQ(input_current_mask(0), kPadY)
        << "the live mask reads X..Mode keys whatever the pad type";
    // pad_type 1 selects the six-button pad. With the S key still held, Y now reaches the
    // collected word and the six_button flag is reported beside it.
    g_input_map.player[0].pad_type = 1;
    SimInput in = collect();
    EXPECT_EQ(in.pad[0], kPadY);
    EXPECT_EQ(in.six_button[0], 1);
    // Player 2 has no input source by default.
    s_keys[SDL_SCANCODE_I] = 1;
    EXPECT_EQ(collect().pad[1], 0);
}

// Controller bindings of X, Y, Z and Mode count only on a six-button pad, for
// player 1's word as for the live mask of players 3..6.
TEST_F(PadInputTest, ControllerSixButtonBindingsNeedSixButtonPad) {
    // The arguments are the player index, the controller and its SDL instance id. The id is what
    // later matches events to a player.
    pad_input_attach(0, h1(), 7);
    pad_input_attach(2, h2(), 9);
    // Device 2 is the gamepad alone, which keeps the keyboard out of player 1's word.
    g_input_map.player[0].device = 2;
    pad1_.buttons[SDL_CONTROLLER_BUTTON_Y] = 1;              // North: X
    pad1_.buttons[SDL_CONTROLLER_BUTTON_BACK] = 1;           // Mode
    pad2_.buttons[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] = 1;  // Z
    SimInput in = collect();
    EXPECT_EQ(in.pad[0], 0);
    EXPECT_EQ(in.pad[2], 0);
    g_input_map.player[0].pad_type = 1;
    g_input_map.player[2].pad_type = 1;
    in = collect();
    EXPECT_EQ(in.pad[0], kPadX | kPadMode);
    EXPECT_EQ(in.six_button[0], 1);
    EXPECT_EQ(in.pad[2], kPadZ);
}

TEST_F(PadInputTest, KeysOutsideScancodeRangeAreUnbound) {
    g_input_map.player[0].keys[0] = 0;
    // The table has 512 entries, so 512 is the first scancode past its end. Together with 0 and -3
    // this covers both ends of the range.
    g_input_map.player[0].keys[1] = 512;
    g_input_map.player[0].keys[2] = -3;
    // Marks entry 0 as held, so a binding of 0 that was looked up instead of ignored would show as
    // Up.
    s_keys[0] = 1;
    EXPECT_EQ(input_current_mask(0) & (kPadUp | kPadDown | kPadLeft), 0);
}

// For a dead zone of 25 the threshold is 25 * 32767 / 100 = 8191 in whole numbers, so 8191 is
// still at rest and 8192 counts. 150 is clamped to 100, whose threshold of 32767 no positive
// reading can pass; -20 is clamped to 0, where a reading of 1 is enough.
TEST_F(PadInputTest, DeadZoneEdges) {
    pad_input_attach(0, h1(), 7);
    g_input_map.player[0].device = 2;
    // Threshold = clamp(deadzone) * 32767 / 100; the stick must pass it strictly.
    struct Case {
        int deadzone;
        int axis_x;
        bool right;
    } cases[] = {
        {25, 8191, false},  {25, 8192, true},    {25, -8192, false},  {0, 1, true},
        {0, 0, false},      {100, 32767, false}, {150, 32767, false}, {-20, 1, true},
        {50, 16383, false}, {50, 16384, true},
    };
    for (const Case &c : cases) {
        g_input_map.player[0].deadzone = c.deadzone;
        pad1_.axes[0] = c.axis_x;
        EXPECT_EQ((input_current_mask(0) & kPadRight) != 0, c.right)
            << c.deadzone << " " << c.axis_x;
    }
    g_input_map.player[0].deadzone = 25;
    // The horizontal axis returns to zero first, since the next checks compare the whole mask with
    // one direction. On the vertical axis negative is up, and 9000 lies beyond the threshold of
    // 8191.
    pad1_.axes[0] = 0;
    pad1_.axes[1] = -9000;
    EXPECT_EQ(input_current_mask(0), kPadUp);
    pad1_.axes[1] = 9000;
    EXPECT_EQ(input_current_mask(0), kPadDown);
}

TEST_F(PadInputTest, LeftStickDrivesDpadEvenWhenDpadButtonsAreRebound) {
    pad_input_attach(0, h1(), 7);
    // A PadBinding holds kind, index and sign, where kind 1 is a button, 2 an axis and 0 nothing.
    // The first four bindings are the directions; button 20 is not pressed, so only the stick can
    // produce Left.
    for (int b = 0; b < 4; ++b) g_input_map.player[0].pads[b] = PadBinding{1, 20, 0};
    pad1_.axes[0] = -9000;
    EXPECT_EQ(input_current_mask(0), kPadLeft);
}

TEST_F(PadInputTest, AxisBindingsRespectDirection) {
    pad_input_attach(0, h1(), 7);
    g_input_map.player[0].pads[4] = PadBinding{2, 4, 1};   // A on the left trigger
    g_input_map.player[0].pads[5] = PadBinding{2, 3, -1};  // B on right stick up
    pad1_.axes[4] = 20000;
    // Positive travel on axis 3 must not trigger B, whose binding has sign -1. Only the reading of
    // -20000 further down does.
    pad1_.axes[3] = 20000;
    EXPECT_EQ(input_current_mask(0), kPadA);
    pad1_.axes[3] = -20000;
    EXPECT_EQ(input_current_mask(0), kPadA | kPadB);
    // Axes are numbered 0 to 5, so 6 is the first invalid index. It has to be turned away before
    // the host is asked, as fake_axis would read past its array.
    PadBinding bad{2, 6, 1};
    EXPECT_EQ(bind_held(h1(), &bad, 100), 0);
    PadBinding none{0, 0, 0};
    EXPECT_EQ(bind_held(h1(), &none, 100), 0);
    EXPECT_EQ(bind_held(nullptr, &g_input_map.player[0].pads[4], 100), 0);
}

TEST_F(PadInputTest, ShortcutButtonIsWithheldFromPlayerOneOnly) {
    pad_input_attach(0, h1(), 7);
    pad_input_attach(1, h2(), 8);
    g_input_map.player[1].device = 2;
    // The shortcut now shares a button with player 1's A. Both pads press it: player 1 loses the
    // press to the shortcut, while player 2 keeps A.
    g_input_map.shortcuts.save = SDL_CONTROLLER_BUTTON_B;  // East, player 1's A
    pad1_.buttons[SDL_CONTROLLER_BUTTON_B] = 1;
    pad2_.buttons[SDL_CONTROLLER_BUTTON_B] = 1;
    SimInput in = collect();
    EXPECT_EQ(in.pad[0], 0);
    EXPECT_EQ(in.pad[1], kPadA);
    g_input_map.shortcuts.enabled = 0;
    EXPECT_EQ(collect().pad[0], kPadA);
}

TEST_F(PadInputTest, MenuOpenZeroesWordsButKeepsConnected) {
    pad_input_attach(0, h1(), 7);
    s_keys[SDL_SCANCODE_UP] = 1;
    g_input_map.player[0].pad_type = 1;
    // A nonzero second argument means a menu holds the input. The key stays down throughout, so
    // the words must be zero now and show Up again as soon as the value returns to 0.
    input_gameplay_capture_changed(nullptr, 5);
    SimInput in = collect();
    for (int p = 0; p < 6; ++p) EXPECT_EQ(in.pad[p], 0);
    EXPECT_EQ(in.six_button[0], 1);
    // P1 keyboard, P3..P6 gamepad bit but no controller.
    EXPECT_EQ(in.connected, 1u);
    input_gameplay_capture_changed(nullptr, 0);
    EXPECT_EQ(collect().pad[0], kPadUp);
}

TEST_F(PadInputTest, ConnectedFollowsDevicesAndAttachment) {
    pad_input_attach(2, h2(), 9);  // player 3 has the gamepad bit by default
    // Bit n stands for player n + 1: player 1 counts through the keyboard (1) and player 3 through
    // the attached pad (4), which makes 5.
    EXPECT_EQ(collect().connected, 0x5u);
    // The slot still holds the controller, but the host reports it as unplugged. That alone must
    // clear player 3's bit.
    pad2_.attached = 0;
    EXPECT_EQ(collect().connected, 0x1u);
}

TEST_F(PadInputTest, ScriptStartAndRightPresses) {
    // The first argument is the frame of the scripted Start press, the second the frame from which
    // Right is held. With 100, Start lasts for frames 100 and 101, and A follows 700 frames later
    // in two-frame presses at 800, 850 and 900.
    pad_input_set_auto_presses(100, 0);
    struct Case {
        uint64_t frame;
        uint16_t want;
    } cases[] = {
        {99, 0},  {100, kPadStart}, {101, kPadStart}, {102, 0},     {800, kPadA}, {801, kPadA},
        {802, 0}, {850, kPadA},     {851, kPadA},     {900, kPadA}, {901, kPadA}, {902, 0},
    };
    for (const Case &c : cases) {
        pad_input_set_frame(c.frame);
        SimInput in = collect();
        EXPECT_EQ(in.pad[0], c.want) << c.frame;
        EXPECT_EQ(in.pad[1], 0);
    }
    pad_input_set_auto_presses(0, 50);
    pad_input_set_frame(49);
    EXPECT_EQ(collect().pad[0], 0);
    // Unlike Start, Right has no end: it begins at frame 50 and is still held at 5000.
    pad_input_set_frame(5000);
    EXPECT_EQ(collect().pad[0], kPadRight);
    // Zero switches a scripted press off; it does not mean frame 0. Frame 100 pressed Start
    // earlier and now gives nothing.
    pad_input_set_auto_presses(0, 0);
    pad_input_set_frame(100);
    EXPECT_EQ(collect().pad[0], 0);
}

TEST(GenParsePad, TextForms) {
    struct Case {
        const char *text;
        PadBinding want;
    } cases[] = {
        {"button:7", {1, 7, 0}}, {"axis:3:-", {2, 3, -1}}, {"axis:3", {2, 3, 1}},
        {"axis:3:x", {2, 3, 1}}, {"axis:5:+", {2, 5, 1}},  {"none", {0, 0, 0}},
        {"Button:1", {0, 0, 0}}, {"", {0, 0, 0}},          {"button:", {1, 0, 0}},
    };
    for (const Case &c : cases) {
        // Starts from values that no case expects, so a field the parser left untouched would be
        // noticed. The cases also show that the prefix is case-sensitive, that only "-" gives a
        // negative sign and that a missing button number reads as 0.
        PadBinding b{9, 9, 9};
        gen_parse_pad(c.text, &b);
        EXPECT_EQ(b.kind, c.want.kind) << c.text;
        EXPECT_EQ(b.index, c.want.index) << c.text;
        EXPECT_EQ(b.sign, c.want.sign) << c.text;
    }
}

TEST_F(PadInputTest, OverlayMaskAndQuickStateRequests) {
    EXPECT_EQ(gamepad_overlay_mask(), 0u);
    pad_input_attach(0, h1(), 7);
    pad1_.buttons[SDL_CONTROLLER_BUTTON_BACK] = 1;
    pad1_.buttons[SDL_CONTROLLER_BUTTON_X] = 1;
    EXPECT_EQ(gamepad_overlay_mask(), 1u | 512u);
    pad1_.buttons[SDL_CONTROLLER_BUTTON_BACK] = 0;

    // "original": LeftShoulder saves, RightShoulder loads (not while Back is held).
    gamepad_shortcut_button_down(7, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    EXPECT_EQ(gamepad_consume_quicksave(), 1);
    // Taking a request clears it, so one press gives one save.
    EXPECT_EQ(gamepad_consume_quicksave(), 0);
    // With the original mapping a held Back suppresses the load, so the RightShoulder press leaves
    // no request behind.
    pad1_.buttons[SDL_CONTROLLER_BUTTON_BACK] = 1;
    gamepad_shortcut_button_down(7, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    EXPECT_EQ(gamepad_consume_quickload(), 0);
    pad1_.buttons[SDL_CONTROLLER_BUTTON_BACK] = 0;
    // The last argument says whether the window has focus.
    gamepad_shortcut_button_down(7, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
    EXPECT_EQ(gamepad_consume_quickload(), 0) << "load needs window focus";
    gamepad_shortcut_button_down(7, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    // Switched off after the request: taking it gives 0.
    g_input_map.shortcuts.enabled = 0;
    EXPECT_EQ(gamepad_consume_quickload(), 0);
    g_input_map.shortcuts.enabled = 1;
    // A six-button pad gives the shoulders to Y and Z.
    g_input_map.player[0].pad_type = 1;
    gamepad_shortcut_button_down(7, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    EXPECT_EQ(gamepad_consume_quicksave(), 0);
    // Another controller raises nothing.
    g_input_map.shortcuts.save = 3;
    gamepad_shortcut_button_down(8, 3, 1);
    EXPECT_EQ(gamepad_consume_quicksave(), 0);
    // Button 3 is assigned explicitly, so it still saves on a six-button pad, where the original
    // shoulder mapping does not. The press before it came from instance 8, which is not player 1's
    // controller.
    gamepad_shortcut_button_down(7, 3, 1);
    EXPECT_EQ(gamepad_consume_quicksave(), 1);
    g_input_map.shortcuts.rewind = 4;
    gamepad_shortcut_button_down(7, 4, 1);
    EXPECT_EQ(gamepad_rewind_requested(), 1);
    EXPECT_EQ(gamepad_rewind_requested(), 0);
    // The end of a run drops requests still pending and every controller.
    g_input_map.player[0].pad_type = 0;
    // A second controller makes sure that the shutdown empties more than player 1's slot.
    pad_input_attach(1, h2(), 8);
    gamepad_shortcut_button_down(7, 3, 1);
    gamepad_shortcut_button_down(7, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    gamepad_shortcut_button_down(7, 4, 1);
    // Save, load and rewind are all pending at this point and none has been taken, so the zeros
    // below can only come from the shutdown.
    pad_input_shutdown();
    EXPECT_EQ(gamepad_consume_quicksave(), 0);
    EXPECT_EQ(gamepad_consume_quickload(), 0);
    EXPECT_EQ(gamepad_rewind_requested(), 0);
    for (int p = 0; p < kInputPlayers; ++p) {
        EXPECT_EQ(pad_input_controller(p), nullptr) << p;
        EXPECT_EQ(pad_input_instance(p), -1) << p;
    }
}

TEST_F(PadInputTest, CancelQuickLoadEvents) {
    pad_input_attach(0, h1(), 7);
    // SDL_Event is a union, and the instance id sits in a different member for a removal than for
    // a button. The helper fills the member that belongs to the event type.
    auto ev = [](uint32_t type, int which, int button) {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.type = type;
        if (type == SDL_CONTROLLERDEVICEREMOVED) e.cdevice.which = which;
        else {
            e.cbutton.which = which;
            e.cbutton.button = (uint8_t)button;
        }
        return e;
    };
    // A pending load is dropped when player 1's controller goes away or its load button is
    // released, and with the original mapping also when Back is pressed. With load set to 3,
    // releasing button 3 cancels, while Back and RightShoulder do not.
    struct Case {
        SDL_Event e;
        int load;
        int want;
    } cases[] = {
        {ev(SDL_CONTROLLERDEVICEREMOVED, 7, 0), kShortcutOriginal, 1},
        {ev(SDL_CONTROLLERDEVICEREMOVED, 8, 0), kShortcutOriginal, 0},
        {ev(SDL_CONTROLLERBUTTONDOWN, 7, SDL_CONTROLLER_BUTTON_BACK), kShortcutOriginal, 1},
        {ev(SDL_CONTROLLERBUTTONDOWN, 7, SDL_CONTROLLER_BUTTON_BACK), 3, 0},
        {ev(SDL_CONTROLLERBUTTONDOWN, 8, SDL_CONTROLLER_BUTTON_BACK), kShortcutOriginal, 0},
        {ev(SDL_CONTROLLERBUTTONUP, 7, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), kShortcutOriginal, 1},
        {ev(SDL_CONTROLLERBUTTONUP, 7, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), kShortcutOriginal, 0},
        {ev(SDL_CONTROLLERBUTTONUP, 7, 3), 3, 1},
        {ev(SDL_CONTROLLERBUTTONUP, 7, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), 3, 0},
        {ev(SDL_KEYDOWN, 7, 0), kShortcutOriginal, 0},
    };
    for (const Case &c : cases) {
        g_input_map.shortcuts.load = c.load;
        EXPECT_EQ(gamepad_cancels_quickload(&c.e), c.want) << c.e.type << " load=" << c.load;
    }
}

// The one test that opens real SDL controllers: a virtual joystick.
TEST(PadInputSdl, SameInstanceIsNotOpenedTwice) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // The arguments after the type are 6 axes, 15 buttons and no hats. The result is a device
    // index, which SDL keeps apart from the instance id compared below.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // This test does not use the fixture, so it must undo what earlier tests left in the global
    // map.
    input_map_set_defaults(&g_input_map);
    EXPECT_EQ(open_pad_at(index, 0), 1);
    EXPECT_EQ(open_pad_at(index, 1), 0) << "already open for player 1";
    EXPECT_EQ(open_pad_at(index, 0), 0) << "player 1 already has a controller";
    EXPECT_EQ(pad_input_instance(0), SDL_JoystickGetDeviceInstanceID(index));
    close_pad(0);
    EXPECT_EQ(pad_input_controller(0), nullptr);
    // Placement goes to player 1 (gamepad bit), not to player 2 (keyboard off,
    // no gamepad bit by default), and a removal closes it again.
    EXPECT_EQ(pad_input_offer_device(index), 1);
    EXPECT_NE(pad_input_controller(0), nullptr);
    EXPECT_EQ(pad_input_offer_device(index), 0);
    testing::internal::CaptureStderr();
    // Returns the index of the player who lost the controller, here 0, or -1 when no player had
    // that instance.
    EXPECT_EQ(pad_input_device_removed(pad_input_instance(0)), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[gamepad] P1 removed: "),
              std::string::npos);
    EXPECT_EQ(pad_input_controller(0), nullptr);
    EXPECT_EQ(pad_input_device_removed(12345), -1);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

}  // namespace
