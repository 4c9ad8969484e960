/*
 * Exercises the RiContext functions with made-up device snapshots, so no hardware is involved. A
 * test hands the current devices and keys to ri_update, binds players through ri_assign or
 * ri_configure, and reads the outcome from ri_sample, labels, connection state or capture. Each
 * update replaces the earlier device list, which is how unplugging and replugging are simulated. A
 * player's binding is kept by path and GUID, so it can outlast a change of device id.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "input/recomp_input.h"

namespace {

// Zeroes the whole state first, so buttons and axes start at rest. snprintf cuts and terminates
// the texts, which ri_update relies on: it refuses an unterminated one.
RiDeviceState dev(int id, const char *name, const char *guid, const char *path) {
    RiDeviceState d;
    memset(&d, 0, sizeof d);
    d.id = id;
    snprintf(d.name, sizeof d.name, "%s", name);
    snprintf(d.guid, sizeof d.guid, "%s", guid);
    snprintf(d.path, sizeof d.path, "%s", path);
    return d;
}

// Ties ri_destroy to the scope, so a failing ASSERT that leaves the test early still frees the
// context. A null result from ri_create is fine, as unique_ptr does not call its deleter for null.
struct Ctx {
    std::unique_ptr<RiContext, void (*)(RiContext *)> p;
    explicit Ctx(RiContext *c) : p(c, ri_destroy) {}
    RiContext *get() { return p.get(); }
};

// Codes from 1 are button number plus one, so 7 is button 6. Axis codes are 100 + 2 * axis, plus
// one for the positive side: 105 is axis 2 positive, 106 axis 3 negative. From 1000 on the rest is
// a mask of buttons that must all be held: 1065 is 1000 + 65, buttons 0 and 6.
TEST(RiBindingHeld, CodesAgainstState) {
    RiDeviceState st = dev(1, "", "", "");
    st.buttons = (1u << 6) | (1u << 0);
    st.axes[2] = 9000;   // axis 2 positive
    st.axes[3] = -9000;  // axis 3 negative
    struct Case {
        InputBindingCode code;
        int want;
    } cases[] = {
        {7, 1},    {1, 1},    {2, 0},    {32, 0}, {105, 1}, {104, 0}, {106, 1}, {107, 0},
        {1003, 0}, {1001, 1}, {1065, 1}, {50, 0}, {500, 0}, {0, 0},   {-1, 0},  {112, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(ri_binding_held(&st, c.code, 8191), c.want) << c.code;
    st.buttons |= 2;
    EXPECT_EQ(ri_binding_held(&st, 1003, 8191), 1) << "buttons 0 and 1 together";
    EXPECT_EQ(ri_binding_held(&st, 105, 9000), 0) << "strictly beyond the threshold";
    EXPECT_EQ(ri_binding_held(nullptr, 1, 0), 0);
}

// One to eight players and up to 24 buttons are accepted; 0, 9 and 25 lie just outside. Player
// indices run from 0, so in a context of eight, 7 is the last and 8 is refused.
TEST(RiContextLimits, CreateBounds) {
    EXPECT_EQ(ri_create(0, 12, nullptr, nullptr), nullptr);
    EXPECT_EQ(ri_create(9, 12, nullptr, nullptr), nullptr);
    EXPECT_EQ(ri_create(2, 25, nullptr, nullptr), nullptr);
    Ctx c(ri_create(8, 24, nullptr, nullptr));
    ASSERT_NE(c.get(), nullptr);
    RiPlayerConfig pc;
    ASSERT_EQ(ri_get_player(c.get(), 7, &pc), 1);
    EXPECT_EQ(pc.deadzone, 25u);
    EXPECT_EQ(pc.mode, 0u);
    EXPECT_EQ(ri_get_player(c.get(), 8, &pc), 0);
    EXPECT_STREQ(ri_player_label(c.get(), 9), "None");
}

TEST(RiDevices, LabelsNumberDuplicateNames) {
    Ctx c(ri_create(2, 12, nullptr, nullptr));
    RiDeviceState d[4] = {dev(10, "Pad", "g1", ""), dev(11, "Pad", "g1", ""),
                          dev(12, "Stick", "g2", ""), dev(10, "Dup id", "", "")};
    ri_update(c.get(), d, 4, nullptr, 0);
    RiDeviceState out[8];
    EXPECT_EQ(ri_devices(c.get(), out, 8), 3) << "a repeated id is skipped";
    char buf[64];
    ASSERT_EQ(ri_device_label(c.get(), 10, buf, sizeof buf), 1);
    // Equal names are numbered in list order. The first entry with id 10 wins, so "Dup id" does
    // not replace this label.
    EXPECT_STREQ(buf, "Pad (1)");
    ri_device_label(c.get(), 11, buf, sizeof buf);
    EXPECT_STREQ(buf, "Pad (2)");
    ri_device_label(c.get(), 12, buf, sizeof buf);
    EXPECT_STREQ(buf, "Stick");
    EXPECT_EQ(ri_device_label(c.get(), 99, buf, sizeof buf), 0);
    // A failed lookup also empties the buffer, so the previous label cannot be mistaken for the
    // answer.
    EXPECT_STREQ(buf, "");
    // An unterminated text is refused.
    RiDeviceState bad = dev(13, "x", "", "");
    memset(bad.name, 'x', sizeof bad.name);
    ri_update(c.get(), &bad, 1, nullptr, 0);
    // The refused device was the only one in this update, and the three earlier ones are gone
    // because the list was replaced.
    EXPECT_EQ(ri_devices(c.get(), out, 8), 0);
}

TEST(RiAssign, StealingDropsTheOtherPlayerAndVetoRefuses) {
    Ctx c(ri_create(2, 12, nullptr, nullptr));
    RiDeviceState d[2] = {dev(1, "Alpha", "ga", "/dev/a"), dev(2, "Beta", "gb", "/dev/b")};
    ri_update(c.get(), d, 2, nullptr, 0);
    // The arguments after the context are player, mode and device id. Mode bit 1 is the keyboard
    // and bit 2 the gamepad, so 3 asks for both.
    ASSERT_EQ(ri_assign(c.get(), 0, 3, 1), 1);
    EXPECT_TRUE(ri_connected(c.get(), 0));
    EXPECT_STREQ(ri_player_label(c.get(), 0), "Alpha");
    ASSERT_EQ(ri_assign(c.get(), 1, 2, 1), 1);
    RiPlayerConfig p0;
    ri_get_player(c.get(), 0, &p0);
    // Losing the device takes only the gamepad bit away: mode 3 becomes 1 and the keyboard keeps
    // working.
    EXPECT_EQ(p0.mode, 1u);
    EXPECT_STREQ(p0.guid, "");
    EXPECT_STREQ(ri_player_label(c.get(), 0), "Keyboard");
    EXPECT_STREQ(ri_player_label(c.get(), 1), "Alpha");
    EXPECT_EQ(ri_assign(c.get(), 1, 2, 77), 0) << "unlisted device";
    // A callback that returns 0 vetoes the assignment, which leaves the player as before.
    Ctx v(ri_create(
        1, 12, [](void *, const RiPlayerConfig *, int) { return 0; }, nullptr));
    ri_update(v.get(), d, 2, nullptr, 0);
    EXPECT_EQ(ri_assign(v.get(), 0, 2, 1), 0);
    EXPECT_STREQ(ri_player_label(v.get(), 0), "None");
}

TEST(RiReconnect, IdentityByPathThenGuid) {
    Ctx c(ri_create(2, 12, nullptr, nullptr));
    RiDeviceState d[2] = {dev(1, "Alpha", "same", "/dev/a"), dev(2, "Alpha", "same", "/dev/b")};
    ri_update(c.get(), d, 2, nullptr, 0);
    // Both devices have the same name and GUID, so only the path can tell which one player 0 owns.
    ASSERT_EQ(ri_assign(c.get(), 0, 2, 2), 1);
    // Unplugged: disconnected, label kept.
    ri_update(c.get(), d, 1, nullptr, 0);
    EXPECT_FALSE(ri_connected(c.get(), 0));
    EXPECT_STREQ(ri_player_label(c.get(), 0), "Alpha");
    // Replugged under a new id on the same path: bound again.
    RiDeviceState back[2] = {d[0], dev(9, "Alpha", "same", "/dev/b")};
    ri_update(c.get(), back, 2, nullptr, 0);
    EXPECT_TRUE(ri_connected(c.get(), 0));
    back[1].buttons = 1;
    ri_update(c.get(), back, 2, nullptr, 0);
    RiPlayerConfig pc;
    ri_get_player(c.get(), 0, &pc);
    pc.codes[0] = 1;
    ASSERT_EQ(ri_configure(c.get(), 0, &pc), 1);
    // Code 1 is button 0, and control 0 is bit 0 of the sample, hence 1.
    EXPECT_EQ(ri_sample(c.get(), 0), 1u);
    // Identity by GUID only: two devices share it, so nobody is bound.
    pc.path[0] = 0;
    ASSERT_EQ(ri_configure(c.get(), 0, &pc), 1);
    EXPECT_FALSE(ri_connected(c.get(), 0));
    EXPECT_STREQ(ri_player_label(c.get(), 0), "Alpha");
    pc.label[0] = 0;
    ASSERT_EQ(ri_configure(c.get(), 0, &pc), 1);
    EXPECT_STREQ(ri_player_label(c.get(), 0), "Disconnected gamepad");
    // With a single device left, the GUID is no longer ambiguous. The player is bound, and the
    // empty label is filled from the device's name.
    ri_update(c.get(), &back[1], 1, nullptr, 0);
    EXPECT_TRUE(ri_connected(c.get(), 0));
    EXPECT_STREQ(ri_player_label(c.get(), 0), "Alpha");
}

TEST(RiReconnect, DeviceWithoutGuidOrPathStaysBoundAfterAssign) {
    Ctx c(ri_create(1, 12, nullptr, nullptr));
    RiDeviceState d = dev(4, "Bare", "", "");
    d.buttons = 1;
    ri_update(c.get(), &d, 1, nullptr, 0);
    ASSERT_EQ(ri_assign(c.get(), 0, 2, 4), 1);
    ri_update(c.get(), &d, 1, nullptr, 0);
    EXPECT_TRUE(ri_connected(c.get(), 0)) << "the same (empty) GUID is still the player's identity";
    // Button 0 is held, so a result of 0 shows that the bound device is really being read.
    EXPECT_EQ(ri_at_rest(c.get(), 0), 0);
    // Once gone, nothing brings it back: an empty identity is never bound anew.
    ri_update(c.get(), nullptr, 0, nullptr, 0);
    ri_update(c.get(), &d, 1, nullptr, 0);
    EXPECT_FALSE(ri_connected(c.get(), 0));
}

TEST(RiConfigure, ValidationAndRestore) {
    Ctx c(ri_create(2, 4, nullptr, nullptr));
    RiPlayerConfig pc;
    memset(&pc, 0, sizeof pc);
    pc.mode = 1;
    pc.keys[0] = 30;
    EXPECT_EQ(ri_configure(c.get(), 0, &pc), 1);
    RiPlayerConfig bad = pc;
    // Each copy breaks one rule by the smallest step where there is one: modes end at 3, the dead
    // zone at 100 and keys at 511. Code 50 falls between the button and axis codes.
    bad.mode = 4;
    EXPECT_EQ(ri_configure(c.get(), 0, &bad), 0);
    bad = pc;
    bad.deadzone = 101;
    EXPECT_EQ(ri_configure(c.get(), 0, &bad), 0);
    bad = pc;
    bad.keys[3] = 512;
    EXPECT_EQ(ri_configure(c.get(), 0, &bad), 0);
    bad = pc;
    bad.codes[2] = 50;
    EXPECT_EQ(ri_configure(c.get(), 0, &bad), 0);
    bad = pc;
    bad.keys[10] = 600;  // beyond the context's 4 buttons: not checked
    EXPECT_EQ(ri_configure(c.get(), 0, &bad), 1);
    RiPlayerConfig all[2] = {pc, pc};
    // The count must match the context's two players; a shorter list is refused.
    EXPECT_EQ(ri_restore(c.get(), all, 1), 0);
    EXPECT_EQ(ri_restore(c.get(), all, 2), 1);
    unsigned char kb[512] = {0};
    kb[30] = 1;
    ri_update(c.get(), nullptr, 0, kb, 512);
    EXPECT_EQ(ri_sample(c.get(), 1), 1u);
    ri_gameplay_blocked(c.get(), 1);
    EXPECT_EQ(ri_sample(c.get(), 1), 0u);
}

TEST(RiCapture, WaitsForRestThenCatchesButtonsAndFarAxes) {
    Ctx c(ri_create(1, 12, nullptr, nullptr));
    RiDeviceState d = dev(1, "P", "g", "/p");
    d.axes[0] = 9000;
    ri_update(c.get(), &d, 1, nullptr, 0);
    ASSERT_EQ(ri_assign(c.get(), 0, 2, 1), 1);
    EXPECT_FALSE(ri_at_rest(c.get(), 0));
    ri_capture_begin(c.get(), 0);
    // Pressed while the stick is still off centre. If capture did not wait for rest, this button
    // would be caught.
    d.buttons = 1u << 3;
    ri_update(c.get(), &d, 1, nullptr, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ri_capture_poll(c.get(), 0), 0) << "stick at 9000 is not at rest";
    d.axes[0] = 0;
    d.buttons = 0;
    ri_update(c.get(), &d, 1, nullptr, 0);
    EXPECT_EQ(ri_capture_poll(c.get(), 0), 0);  // now listening
    d.axes[2] = 15000;
    ri_update(c.get(), &d, 1, nullptr, 0);
    EXPECT_EQ(ri_capture_poll(c.get(), 0), 0) << "15000 is not far enough";
    d.axes[2] = -21000;
    ri_update(c.get(), &d, 1, nullptr, 0);
    // Axis 2 negative is 100 + 2 * 2 = 104. The capture threshold lies well above the dead zone,
    // so that a slight drift is not taken for a choice.
    EXPECT_EQ(ri_capture_poll(c.get(), 0), 104);
    EXPECT_EQ(ri_capture_poll(c.get(), 0), 0) << "capture ends after one catch";
    ri_capture_begin(c.get(), 0);
    d.axes[2] = 0;
    ri_update(c.get(), &d, 1, nullptr, 0);
    // Each capture needs a poll at rest before it listens, so this result is of no interest.
    ri_capture_poll(c.get(), 0);
    d.buttons = (1u << 5) | (1u << 9);
    ri_update(c.get(), &d, 1, nullptr, 0);
    // Buttons 5 and 9 go down together; the lower one wins and is reported as code 6.
    EXPECT_EQ(ri_capture_poll(c.get(), 0), 6);
}

}  // namespace
