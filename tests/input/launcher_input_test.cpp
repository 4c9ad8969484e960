/*
 * Tests how the launcher lists, opens and reads game controllers. Most tests replace the SDL calls
 * with the k_fake table, which answers from s_devs: a test edits that vector, polls, and then
 * checks g_pads, the returned count and the captured log. The same devices also feed the button,
 * axis and gyro checks. StableId calls the id function directly without any device, and the last
 * test runs the poll over real SDL with a virtual controller. The function table is process-wide
 * state, so it is installed before polling and taken out again afterwards.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "input/binds/launcher_input.h"

namespace {

// One simulated device. The defaults describe a game controller with nothing pressed, axes centred
// and no gyro; tests change only the fields they care about, also between polls.
struct FakeDev {
    int gc = 1;
    int iid = 0;
    std::string name, guid, path, serial;
    int buttons[21] = {0};
    int axes[6] = {0};
    int open_count = 0;
    int gyro = 0;
    int gyro_on = 0;
};
std::vector<FakeDev> s_devs;
// While non-zero, opening any fake device fails with a null handle.
int s_open_fail = 0;

// Entries are matched to the members of LauncherPadApi by position, so their order must follow
// that struct. The lambdas capture nothing and reach the devices through s_devs.
const LauncherPadApi k_fake = {
    [] { return (int)s_devs.size(); },
    [](int i) { return s_devs[i].gc; },
    [](int i) { return s_devs[i].iid; },
    [](int i) { return s_devs[i].name.empty() ? (const char *)nullptr : s_devs[i].name.c_str(); },
    [](int i, char *out, size_t n) { snprintf(out, n, "%s", s_devs[i].guid.c_str()); },
    [](int i) -> void * {
        if (s_open_fail) return nullptr;
        // Handles are the instance ids (boxed) so they stay valid when the
        // device vector changes between polls.
        ++s_devs[i].open_count;
        // Each open allocates one int, which the close entry below deletes; a handle must
        // therefore be closed exactly once and only through this table.
        return new int(s_devs[i].iid);
    },
    [](void *h) { delete (int *)h; },
    [](void *h) -> const char * {
        // Looks the device up by instance id, not by position. A handle whose device has left
        // s_devs finds no match and gets null here, or 0 in the button and axis entries. An empty
        // path is reported as null too, as if the system had none.
        for (FakeDev &d : s_devs)
            if (d.iid == *(int *)h) return d.path.empty() ? nullptr : d.path.c_str();
        return nullptr;
    },
    [](void *h) -> const char * {
        for (FakeDev &d : s_devs)
            if (d.iid == *(int *)h) return d.serial.empty() ? nullptr : d.serial.c_str();
        return nullptr;
    },
    [](void *, char *out, size_t n) { snprintf(out, n, "mapping"); },
    [](void *h) {
        for (FakeDev &d : s_devs)
            if (d.iid == *(int *)h) return d.gyro;
        return 0;
    },
    [](void *h, int on) {
        for (FakeDev &d : s_devs)
            if (d.iid == *(int *)h) d.gyro_on = on;
        return 0;
    },
    [](void *, float out[3]) {
        // Three different values show which element is used: the gyro test expects 3.5, the third.
        out[0] = 1;
        out[1] = 2;
        out[2] = 3.5f;
        return 0;
    },
    [](void *h, int b) {
        for (FakeDev &d : s_devs)
            if (d.iid == *(int *)h) return d.buttons[b];
        return 0;
    },
    [](void *h, int a) {
        for (FakeDev &d : s_devs)
            if (d.iid == *(int *)h) return d.axes[a];
        return 0;
    },
};

// Builds a named controller. Passing "" for the path or serial stands for a device without one,
// because the table turns empty strings into null.
FakeDev pad(int iid, const char *guid, const char *path, const char *serial = "") {
    FakeDev d;
    d.iid = iid;
    d.name = "Pad";
    d.guid = guid;
    d.path = path;
    d.serial = serial;
    return d;
}

class LauncherInputTest : public ::testing::Test {
protected:
    // The fake table goes in before this shutdown, and TearDown shuts down before taking it out.
    // Boxed handles thus meet the fake's delete and not SDL's own close call. Setting a null table
    // brings the real SDL calls back.
    void SetUp() override {
        s_devs.clear();
        s_open_fail = 0;
        launcher_input_set_api(&k_fake);
        launcher_input_shutdown();
    }
    void TearDown() override {
        launcher_input_shutdown();
        launcher_input_set_api(nullptr);
    }
    // Polls with the gyro off and keeps what was printed. log_ holds the output of the latest poll
    // only, so an empty string means that this poll reported nothing.
    int poll() {
        testing::internal::CaptureStderr();
        int n = launcher_input_poll(0);
        log_ = testing::internal::GetCapturedStderr();
        return n;
    }
    std::string log_;
};

// The id is 64 hex digits, hence buffers of 65 with the final NUL. A by-id path is enough for an
// id; without a usable path the serial is used, and with neither the result is an empty string. An
// empty serial counts as none, and a GUID of 41 characters yields no id either.
TEST(StableId, PathOrSerial) {
    char a[65], b[65];
    launcher_input_stable_id("g", "/dev/input/by-id/usb-x", nullptr, a);
    EXPECT_EQ(strlen(a), 64u);
    launcher_input_stable_id("g", "/dev/input/event3", "SER1", b);
    EXPECT_EQ(strlen(b), 64u) << "a path of another form falls back to the serial";
    EXPECT_STRNE(a, b);
    launcher_input_stable_id("g", "/dev/input/event3", nullptr, a);
    EXPECT_STREQ(a, "");
    launcher_input_stable_id("g", nullptr, "", a);
    EXPECT_STREQ(a, "");
    launcher_input_stable_id(std::string(41, 'f').c_str(), "/sys/devices/x", nullptr, a);
    EXPECT_STREQ(a, "");
    // The digest covers the GUID, a NUL, the marker and the id.
    std::string in = std::string("g") + '\0' + "s" + "SER1";
    char want[65];
    // Seven bytes are hashed: g, NUL, s and SER1. The length comes from size(), since a C string
    // would end at the NUL after the first letter.
    base_sha256_hex(in.data(), in.size(), want);
    launcher_input_stable_id("g", nullptr, "SER1", a);
    EXPECT_STREQ(a, want);
}

// SDL gives a controller a new instance id each time it is plugged in, so only the stable id can
// tie saved settings to the pad. Here the instance goes from 3 to 9 while GUID and path stay the
// same.
TEST_F(LauncherInputTest, ReconnectKeepsStableIdUnderNewInstance) {
    s_devs = {pad(3, "0300aaaa", "/dev/input/by-id/usb-pad-a")};
    ASSERT_EQ(poll(), 1);
    EXPECT_NE(
        log_.find("[launcher] gamepad opened: id=3 name=\"Pad\" guid=0300aaaa mapping=\"mapping\""),
        std::string::npos)
        << log_;
    std::string first = g_pads[0].stable_id;
    EXPECT_EQ(first.size(), 64u);
    s_devs.clear();
    EXPECT_EQ(poll(), 0);
    s_devs = {pad(9, "0300aaaa", "/dev/input/by-id/usb-pad-a")};
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(g_pads[0].instance_id, 9);
    EXPECT_EQ(first, g_pads[0].stable_id);
    EXPECT_EQ(poll(), 1);
    EXPECT_EQ(log_, "") << "an open controller is not opened again";
}

// Two pads of one model share a GUID, so the path has to tell them apart.
TEST_F(LauncherInputTest, IdenticalPadsOnDifferentPathsDiffer) {
    s_devs = {pad(1, "same", "/dev/input/by-id/usb-1"), pad(2, "same", "/dev/input/by-id/usb-2")};
    ASSERT_EQ(poll(), 2);
    EXPECT_STRNE(g_pads[0].stable_id, g_pads[1].stable_id);
}

TEST_F(LauncherInputTest, NinthIsNotListedAndFullSlotsLeaveNewPadWithoutId) {
    for (int i = 0; i < 9; ++i)
        s_devs.push_back(pad(10 + i, "g", ("/dev/input/by-id/p" + std::to_string(i)).c_str()));
    s_devs[2].gc = 0;    // a plain joystick is skipped
    s_devs[3].iid = -1;  // so is a negative instance id
    // Nine devices less the two skipped ones leave seven. Two more make nine usable pads, but the
    // list ends at eight: instance 40 takes the last place and 41 is left out.
    EXPECT_EQ(poll(), 7);
    s_devs.push_back(pad(40, "g", "/dev/input/by-id/p9"));
    s_devs.push_back(pad(41, "g", "/dev/input/by-id/p10"));
    EXPECT_EQ(poll(), 8);
    EXPECT_EQ(g_pads[7].instance_id, 40);
    EXPECT_EQ(strlen(g_pads[7].stable_id), 64u);
    // Swap one listed pad for a new one in the same poll: the old slot is
    // freed only after the walk, so the newcomer waits a poll for its id.
    s_devs[0] = pad(50, "g", "/dev/input/by-id/new");
    EXPECT_EQ(poll(), 8);
    EXPECT_EQ(g_pads[0].instance_id, 50);
    EXPECT_STREQ(g_pads[0].stable_id, "");
    EXPECT_EQ(poll(), 8);
    EXPECT_EQ(strlen(g_pads[0].stable_id), 64u);
}

// The path is empty here, so this pad is known by its serial, and its cleared name must be
// replaced by "Gamepad".
TEST_F(LauncherInputTest, ButtonsRestAndGyro) {
    s_devs = {pad(5, "g", "", "SER")};
    s_devs[0].name.clear();
    s_devs[0].gyro = 1;
    ASSERT_EQ(poll(), 1);
    EXPECT_STREQ(g_pads[0].name, "Gamepad");
    EXPECT_EQ(launcher_input_gamepad_at_rest(5), 1);
    EXPECT_EQ(launcher_input_gamepad_at_rest(77), 1) << "an id that is not open is at rest";
    EXPECT_EQ(launcher_input_gamepad_button_mask(77), 0u);
    // Button n is bit n of the mask, so buttons 0 and 20 give 1 | (1 << 20).
    s_devs[0].buttons[0] = s_devs[0].buttons[20] = 1;
    EXPECT_EQ(launcher_input_gamepad_button_mask(5), 1u | (1u << 20));
    EXPECT_EQ(launcher_input_gamepad_at_rest(5), 0);
    s_devs[0].buttons[0] = s_devs[0].buttons[20] = 0;
    // The two axis values sit on either side of the limit: a deflection of 7999 still counts as
    // rest, one of 8000 in either direction should not. The negative value also checks that the
    // sign is ignored.
    s_devs[0].axes[5] = 7999;
    EXPECT_EQ(launcher_input_gamepad_at_rest(5), 1);
    s_devs[0].axes[5] = -8000;
    EXPECT_EQ(launcher_input_gamepad_at_rest(5), 0);
    // Called directly because poll() passes 0. The argument switches the sensor on or off, so the
    // next poll with 0 must clear the flag and turn the device's gyro off again.
    launcher_input_poll(1);
    EXPECT_EQ(g_pads[0].gyro_flag, 1);
    EXPECT_FLOAT_EQ(g_pads[0].gyro_value, 3.5f);
    EXPECT_EQ(s_devs[0].gyro_on, 1);
    launcher_input_poll(0);
    EXPECT_EQ(g_pads[0].gyro_flag, 0);
    EXPECT_EQ(s_devs[0].gyro_on, 0);
}

// A pad that cannot be opened is still counted and listed, but it has no stable id and no "opened"
// line is logged.
TEST_F(LauncherInputTest, OpenFailureKeepsEntryWithoutId) {
    s_devs = {pad(5, "g", "/dev/input/by-id/x")};
    s_open_fail = 1;
    ASSERT_EQ(poll(), 1);
    EXPECT_STREQ(g_pads[0].stable_id, "");
    EXPECT_EQ(log_, "");
}

// Enumeration over the real SDL calls with a virtual controller.
TEST(LauncherInputSdl, VirtualControllerIsListedOpenedAndRead) {
    launcher_input_set_api(nullptr);
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // The virtual device has 6 axes, 15 buttons and no hats.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    testing::internal::CaptureStderr();
    ASSERT_EQ(launcher_input_poll(0), 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[launcher] gamepad opened: id="), std::string::npos) << log;
    int iid = g_pads[0].instance_id;
    EXPECT_EQ(iid, SDL_JoystickGetDeviceInstanceID(index));
    EXPECT_GT(strlen(g_pads[0].name), 0u);
    EXPECT_EQ(strlen(g_pads[0].guid), 32u);
    EXPECT_EQ(launcher_input_gamepad_at_rest(iid), 1);
    // SDL finds a joystick by instance id only while it is open, so a non-null result also shows
    // that the poll opened it.
    SDL_Joystick *j = SDL_JoystickFromInstanceID(iid);
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, 0, 1), 0);
    // A virtual button state reaches the readers only when SDL updates its joysticks, so this call
    // has to come before the mask is read.
    SDL_GameControllerUpdate();
    EXPECT_EQ(launcher_input_gamepad_button_mask(iid) & 1u, 1u);
    EXPECT_EQ(launcher_input_gamepad_at_rest(iid), 0);
    // The button is still down when the device goes away. After the next poll the id is no longer
    // open, and an id that is not open is at rest.
    SDL_JoystickDetachVirtual(index);
    EXPECT_EQ(launcher_input_poll(0), 0);
    EXPECT_EQ(launcher_input_gamepad_at_rest(iid), 1);
    // Shut down while SDL is still running, so that nothing opened by the poll outlives SDL_Quit.
    launcher_input_shutdown();
    SDL_Quit();
}

}  // namespace
