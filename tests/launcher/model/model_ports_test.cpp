// Player ports and input sources on the Genesis profile and on synthetic
// configurations of other consoles.
#include <gtest/gtest.h>

#include <string>

#include "launcher/model/launcher_ports.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// The row labels a player is offered, in row order. The second loop bound keeps the reads inside
// items even if the returned count is larger than 16.
std::vector<std::string> labels(LauncherModel *m, int player) {
    LauncherPortType items[16];
    int n = launcher_model_player_port_types(m, player, items, 16);
    std::vector<std::string> out;
    for (int i = 0; i < n && i < 16; ++i) out.push_back(items[i].label);
    return out;
}

TEST(LauncherPorts, GenesisPadModes) {
    Model m;
    m.init(genesis_config(0));
    EXPECT_EQ(launcher_model_visible_player_count(m.get()), 2);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(labels(m.get(), p), (std::vector<std::string>{"3-Button", "6-Button"}));
    EXPECT_EQ(launcher_model_port_type_index(m.get(), 0), 0);
    launcher_model_set_port_type(m.get(), 0, 1);
    EXPECT_EQ(m->settings.PortTypeP[0], 1);
    EXPECT_EQ(launcher_model_port_type_index(m.get(), 0), 1);
    EXPECT_EQ(launcher_model_port_type_unavailable(m.get(), 0, 1), nullptr);
    // Rows are numbered from 0, so 2 is one past the two pad modes. A null result, as for row 1
    // above, means the row can be chosen.
    EXPECT_STREQ(launcher_model_port_type_unavailable(m.get(), 0, 2), "Not offered for this game.");

    // Six buttons take bindings 0..11, three buttons 0..7.
    struct Case {
        int mode, index;
        bool stored;
    } cases[] = {{1, 11, true}, {1, 12, false}, {0, 7, true}, {0, 8, false}};
    for (const Case &k : cases) {
        m->settings.PortTypeP[0] = k.mode;
        // Cleared first, so that a 42 found afterwards can only come from this capture. The index
        // check keeps the write within the 24 slots assumed here.
        m->settings.BindingsKey[0][k.index < 24 ? k.index : 0] = 0;
        launcher_model_start_capture(m.get(), 0, k.index, false);
        launcher_model_set_captured_key(m.get(), 42);
        EXPECT_EQ(m->settings.BindingsKey[0][k.index] == 42, k.stored) << k.mode << " " << k.index;
    }
    // A pad capture ignores keys, a key capture ignores pads.
    launcher_model_start_capture(m.get(), 1, 0, true);
    // The key is dropped without ending the capture, which is why the pad value sent next is still
    // stored.
    launcher_model_set_captured_key(m.get(), 9);
    EXPECT_EQ(m->settings.BindingsKey[1][0], 0);
    launcher_model_set_captured_pad(m.get(), 77);
    EXPECT_EQ(m->settings.BindingsPad[1][0], 77);
}

TEST(LauncherPorts, TabsAndPorts) {
    Model m;
    m.init(genesis_config(0));
    // Bits 1 and 3 are set, so tab 0 is port 1 and tab 1 is port 3. A tab with no set bit left, or
    // a negative one, gives -1.
    m->port_mask = 0b1010;
    EXPECT_EQ(launcher_model_controller_port(m.get(), 0), 1);
    EXPECT_EQ(launcher_model_controller_port(m.get(), 1), 3);
    EXPECT_EQ(launcher_model_controller_port(m.get(), 2), -1);
    EXPECT_EQ(launcher_model_controller_port(m.get(), -1), -1);
    // A tab past the end is read as the last one, here 1 of two.
    m->player_tab = 5;
    EXPECT_EQ(launcher_model_player_tab(m.get()), 1);
    // With an empty mask the tabs map straight onto the ports, limited by the player count of 2.
    m->port_mask = 0;
    EXPECT_EQ(launcher_model_controller_port(m.get(), 1), 1);
    EXPECT_EQ(launcher_model_controller_port(m.get(), 2), -1);
    EXPECT_EQ(launcher_model_netplay_room_max_players(m.get(), 0), 2);
}

TEST(LauncherPorts, SourcesAndLabels) {
    Model m;
    m.init(genesis_config(0));
    launcher_model_set_source(m.get(), 0, 2, 3, "Arcade Stick", "03000000abcd");
    EXPECT_EQ(m->settings.SourceP[0], 2);
    // The slot is stored plus one: slot 3 becomes 4, which leaves 0 to mean no pad, as after the
    // change to the keyboard below.
    EXPECT_EQ(m->settings.pad_slot[0], 4);
    EXPECT_STREQ(launcher_model_player_src_label(m.get(), 0), "Arcade Stick");
    // Without a name the label falls back to the GUID.
    launcher_model_set_source(m.get(), 0, 2, 0, nullptr, "guid-1");
    EXPECT_STREQ(launcher_model_player_src_label(m.get(), 0), "guid-1");
    launcher_model_set_source(m.get(), 0, 1, 0, nullptr, nullptr);
    EXPECT_STREQ(launcher_model_player_src_label(m.get(), 0), "Keyboard");
    EXPECT_EQ(m->settings.pad_slot[0], 0);
    // The mouse devices exist only on the PlayStation profile.
    launcher_model_set_source(m.get(), 0, 3, 0, nullptr, nullptr);
    EXPECT_EQ(m->settings.SourceP[0], 0);
    EXPECT_STREQ(launcher_model_player_src_label(m.get(), 0), "None");
    // A player index past the end is clamped to the last entry, so 12 writes to 7.
    launcher_model_set_source(m.get(), 12, 1, 0, nullptr, nullptr);
    EXPECT_EQ(m->settings.SourceP[7], 1);
}

// A PlayStation set-up with every pointer and pad device switched on, so that the full list of
// rows is offered. Fields not set here are zero.
RecompLauncherCConfig psx_config(int players) {
    RecompLauncherCConfig c{};
    c.console_name = "PLAYSTATION";
    c.player_count = players;
    c.port_types_supported = 1;
    c.pad_modes_supported = 1;
    c.ps1_mouse_supported = 1;
    c.guncon_supported = 1;
    c.negcon_supported = 1;
    c.dualshock_supported = 1;
    return c;
}

TEST(LauncherPorts, PlayStationPointerDevices) {
    Model m;
    m.init(psx_config(2));
    EXPECT_EQ(labels(m.get(), 0),
              (std::vector<std::string>{"Auto (DualShock)", "DualShock (Analog)", "NeGcon",
                                        "PS1 Mouse", "GunCon"}));
    // Picking a pointer device also changes the input source: row 4 sets source 4.
    launcher_model_set_port_type(m.get(), 0, 4);  // GunCon
    EXPECT_EQ(m->settings.SourceP[0], 4);
    EXPECT_EQ(launcher_model_port_type_index(m.get(), 0), 4);
    EXPECT_STREQ(launcher_model_port_type_unavailable(m.get(), 1, 3),
                 "Player 1's GunCon already uses the mouse.");
    // The refusal holds for the setter too, not only for the message: the second player does not
    // get the mouse while the first has the GunCon.
    launcher_model_set_port_type(m.get(), 1, 3);
    EXPECT_NE(m->settings.SourceP[1], 3);
    // Back to a pad: the mouse is released to the keyboard.
    launcher_model_set_port_type(m.get(), 0, 0);
    EXPECT_EQ(m->settings.SourceP[0], 1);
    // PortTypeP holds a type value, not a row number: row 0 is stored as 1 here.
    EXPECT_EQ(m->settings.PortTypeP[0], 1);

    Model one;
    one.init(psx_config(1));
    // The configuration has one player, yet two are visible, and the second one's source 3 does
    // not stop the first from choosing the GunCon.
    one->settings.SourceP[1] = 3;
    EXPECT_EQ(launcher_model_visible_player_count(one.get()), 2);
    EXPECT_EQ(launcher_model_port_type_unavailable(one.get(), 0, 4), nullptr);
}

TEST(LauncherPorts, ProfileWithoutPadModes) {
    RecompLauncherCConfig c = psx_config(2);
    c.console_name = "SUPER NINTENDO";
    Model m;
    m.init(c);
    EXPECT_EQ(labels(m.get(), 0), (std::vector<std::string>{"Analog", "D-Pad"}));
    launcher_model_set_source(m.get(), 0, 1, 0, nullptr, nullptr);
    // Choosing the keyboard moves the player to D-Pad, stored as 2, since the Analog row is
    // refused for a keyboard. Taking a pad further down brings back 1.
    EXPECT_EQ(m->settings.PortTypeP[0], 2);
    EXPECT_STREQ(launcher_model_port_type_unavailable(m.get(), 0, 0),
                 "A keyboard has no analog sticks.");
    // On the SNES a pad taken by another player leaves that player.
    launcher_model_set_source(m.get(), 2, 2, 0, "Pad", "g");
    launcher_model_set_source(m.get(), 0, 2, 0, "Pad", "g");
    EXPECT_EQ(m->settings.SourceP[2], 0);
    EXPECT_EQ(m->settings.PortTypeP[0], 1);
}

TEST(LauncherPorts, MapAllSequence) {
    Model m;
    m.init(psx_config(2));
    launcher_model_begin_map_all(m.get());
    ASSERT_TRUE(m->capture.map_all_active);
    // The first index is set by the begin call, so it is recorded before the loop. The last
    // advance ends the sequence, and its index is left out.
    std::vector<int> visited{m->capture.index};
    while (m->capture.map_all_active) {
        launcher_model_map_all_advance(m.get());
        if (m->capture.map_all_active) visited.push_back(m->capture.index);
    }
    ASSERT_EQ(visited.size(), 24u);
    // The sequence does not follow the index order: the fifth button asked for is 16, not 4.
    EXPECT_EQ(visited[4], 16);
    EXPECT_FALSE(m->capture.active);

    Model genesis;
    genesis.init(genesis_config(0));
    launcher_model_begin_map_all(genesis.get());
    EXPECT_FALSE(genesis->capture.map_all_active);
}

TEST(LauncherPorts, ConfiguredDeviceList) {
    // The second field is a mask of ports: 0b10 offers Pad on the second port only. The entry with
    // a null label is left out of both lists although its mask covers them.
    RecompLauncherCPortType types[] = {
        {5, 0b11, 1, "Wheel", nullptr},
        {6, 0b10, 0, "Pad", nullptr},
        {7, 0b11, 0, nullptr, nullptr},
    };
    RecompLauncherCConfig c{};
    c.player_count = 2;
    c.port_types = types;
    c.port_type_count = 3;
    LauncherSettings s{};
    s.PortTypeP[1] = 9;
    Model m;
    m.init(c, "", &s);
    EXPECT_EQ(labels(m.get(), 0), (std::vector<std::string>{"Wheel"}));
    EXPECT_EQ(labels(m.get(), 1), (std::vector<std::string>{"Wheel", "Pad"}));
    EXPECT_EQ(m->settings.PortTypeP[1], 5);  // an unoffered type takes the first one
    // Wheel has 1 in its third field, unlike the other entries. With it in the first port, one
    // player stays visible and the second port is refused.
    m->settings.PortTypeP[0] = 5;
    EXPECT_EQ(launcher_model_visible_player_count(m.get()), 1);
    EXPECT_STREQ(launcher_model_port_type_unavailable(m.get(), 1, 0), "This port is disabled.");
}

}  // namespace
