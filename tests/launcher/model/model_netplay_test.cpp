// The netplay state, view notifications, peripherals, gamepad matching and
// host shortcuts on synthetic configurations (this build has no netplay).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_ports.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// The view callback takes no user pointer, so its calls are collected in a global. It keeps its
// contents between runs, hence the clear before the model is built.
std::vector<int> g_view_calls;
int g_in_lobby;

// Value-initialising the table leaves the callbacks not assigned here null. The input delay of 1
// is chosen to fall below the accepted minimum, so the start state shows the fallback of 6.
RecompLauncherCNetplayCallbacks netplay_table() {
    RecompLauncherCNetplayCallbacks np{};
    np.saved_name = [](void *) { return "Ana"; };
    np.lobby_url = [](void *) { return "lobby.example:7000"; };
    np.in_lobby = [](void *) { return g_in_lobby; };
    np.input_delay = [](void *) { return 1; };
    np.rollback_enabled = [](void *) { return 0; };
    return np;
}

TEST(LauncherNetplay, StartStateAndViews) {
    // The config keeps a pointer to this table, and static storage makes sure it outlives the
    // model.
    static RecompLauncherCNetplayCallbacks np = netplay_table();
    RecompLauncherCConfig c = genesis_config(0);
    c.netplay_enabled = 1;
    c.netplay = &np;
    c.netplay_start = 1;
    c.netplay_lobby_text = "Friday league";
    c.netplay_view_changed = [](int entering) { g_view_calls.push_back(entering); };
    // `in_lobby` reads this when it is called, so it has to be set before `init`.
    g_in_lobby = 1;
    g_view_calls.clear();
    Model m;
    m.init(c);
    EXPECT_STREQ(m->settings.NetplayName, "Ana");
    // Derived from the saved name: "Ana" gives "Ana's Lobby".
    EXPECT_STREQ(m->host_lobby_name, "Ana's Lobby");
    EXPECT_STREQ(m->lobby_url, "lobby.example:7000");
    EXPECT_STREQ(m->host_ip, "Detecting...");
    EXPECT_STREQ(m->netplay_status, "");
    EXPECT_EQ(m->selected_lobby, -1);
    EXPECT_EQ(m->view, kViewNetplayBrowser);
    // The lobby text does two things: it marks the lobby as a LAN one and is shown in the address
    // field as it stands, although it is no address.
    EXPECT_TRUE(m->lan_lobby);
    EXPECT_STREQ(m->lan_lobby_address, "Friday league");
    EXPECT_EQ(m->input_delay, 6);  // an answer below 2 means 6
    EXPECT_FALSE(m->rollback);
    EXPECT_EQ(m->input_prediction, 10);

    // The start already entered the group: the host hears only the return.
    launcher_model_set_view(m.get(), kViewLobby);
    launcher_model_set_view(m.get(), kViewNetplayMode);
    // Settings counts as part of the netplay group here, so moving to it from the netplay mode
    // view sends no notification.
    launcher_model_set_view(m.get(), kViewSettings);
    EXPECT_TRUE(g_view_calls.empty());
    // Going to the dashboard leaves the group and reports 0, and going back to the lobby reports
    // 1, which gives the list {0, 1}.
    launcher_model_set_view(m.get(), kViewDashboard);
    launcher_model_set_view(m.get(), kViewLobby);
    EXPECT_EQ(g_view_calls, (std::vector<int>{0, 1}));
    EXPECT_EQ(m->settings.NetplayLaunch.enabled, 0);
}

TEST(LauncherPeripherals, Rows) {
    static RecompLauncherCPeripheralOption options[] = {{"None", 0}, {"Disk drive", 1}};
    static RecompLauncherCPeripheralRow rows[] = {{"Port A", options, 2, 1},
                                                  {"Port B", options, 2, 0}};
    // The lambda cannot capture, so the host's answer is switched through this static between
    // calls.
    static int s_answer;
    RecompLauncherCConfig c = genesis_config(0);
    c.peripherals = rows;
    c.peripheral_count = 2;
    c.set_peripheral = [](void *, int, const LauncherPeripheralValue *, char *, size_t) {
        return s_answer;
    };
    Model m;
    m.init(c);
    EXPECT_FALSE(m->peripheral_ready[1]);
    LauncherPeripheralValue v{};
    v.option = 1;
    // The device is chosen but no image is named. The note differs from the one for a host refusal
    // below, which shows that the model turned the value down by its own check.
    EXPECT_EQ(launcher_model_set_peripheral(m.get(), 1, &v), 0);
    EXPECT_STREQ(m->peripheral_note[1], "Select a valid device and image first.");
    copy_str(v.file, sizeof v.file, "/d/disk.img");
    // The host now refuses without writing to the error buffer, so the model supplies its own
    // general sentence.
    s_answer = 0;
    EXPECT_EQ(launcher_model_set_peripheral(m.get(), 1, &v), 0);
    EXPECT_STREQ(m->peripheral_note[1], "The device could not be attached.");
    s_answer = 1;
    EXPECT_EQ(launcher_model_set_peripheral(m.get(), 1, &v), 1);
    EXPECT_TRUE(m->peripheral_ready[1]);
    EXPECT_STREQ(m->peripheral_value[1].file, "/d/disk.img");
    // Two rows exist, so index 2 is just past the end and must give 0, even with a value that was
    // accepted a moment ago.
    EXPECT_EQ(launcher_model_set_peripheral(m.get(), 2, &v), 0);
}

// Name, GUID and stable id have the same type, so swapping two arguments still compiles but
// changes which matching rule a pad meets.
LauncherPad pad(int id, const char *name, const char *guid, const char *stable) {
    LauncherPad p{};
    p.instance_id = id;
    copy_str(p.name, sizeof p.name, name);
    copy_str(p.guid, sizeof p.guid, guid);
    copy_str(p.stable_id, sizeof p.stable_id, stable);
    return p;
}

// A stored `pad_slot` is the pad's instance id plus one: instance 9 gives 10 and instance 3 gives
// 4, which leaves 0 free to mean that no pad is assigned.
TEST(LauncherPads, PhysicalSourcesOnTheWii) {
    RecompLauncherCConfig c{};
    c.console_name = "NINTENDO WII";
    c.player_count = 3;
    LauncherSettings s{};
    s.SourceP[0] = s.SourceP[1] = s.SourceP[2] = 2;
    copy_str(s.IdentityP[1], 65, "id-b");
    copy_str(s.NameP[2], 64, "Old pad");
    s.pad_slot[2] = 40;  // a pad that is gone
    Model m;
    m.init(c, "", &s);
    // Name and GUID are equal on purpose, so only the stable id can tell the pads apart. The
    // shared name is also why the second one is shown as "Pad (2)".
    LauncherPad pads[] = {pad(5, "Pad", "g1", "id-a"), pad(9, "Pad", "g1", "id-b")};
    launcher_model_sync_physical_sources(m.get(), pads, 2);
    // Player 2 finds its pad by identity; player 1 has nothing stored and
    // two pads share its (empty) GUID rule, so it stays unmatched.
    EXPECT_EQ(m->settings.pad_slot[1], 10);
    EXPECT_STREQ(m->pad_display_names[1], "Pad (2)");
    EXPECT_EQ(m->settings.pad_slot[0], 0);
    EXPECT_STREQ(m->pad_display_names[0], "Gamepad (choose device)");
    EXPECT_STREQ(m->pad_display_names[2], "Old pad");
    // A pad that is not connected keeps its slot and stored name, so syncing does not wipe the
    // player's choice.
    EXPECT_EQ(m->settings.pad_slot[2], 40);

    // This pad has no stable id. When the lone player takes it, "manual" is stored as the identity
    // instead.
    LauncherPad one[] = {pad(3, "Solo", "g9", "")};
    Model single;
    LauncherSettings s1{};
    s1.SourceP[0] = 2;
    c.player_count = 1;
    single.init(c, "", &s1);
    launcher_model_sync_physical_sources(single.get(), one, 1);
    EXPECT_EQ(single->settings.pad_slot[0], 4);
    EXPECT_STREQ(single->settings.IdentityP[0], "manual");
    EXPECT_STREQ(single->pad_display_names[0], "Solo");

    // The only pad is not taken by a player with nothing stored when another
    // gamepad player remembers that pad's GUID.
    LauncherSettings s2{};
    s2.SourceP[0] = s2.SourceP[1] = 2;
    // Player 2's GUID matches the only pad while the stored identity does not. That claim is
    // enough to keep player 1 from being given the pad automatically.
    copy_str(s2.GuidP[1], 40, "g9");
    copy_str(s2.IdentityP[1], 65, "elsewhere");
    c.player_count = 2;
    Model claimed;
    claimed.init(c, "", &s2);
    launcher_model_sync_physical_sources(claimed.get(), one, 1);
    EXPECT_EQ(claimed->settings.pad_slot[0], 0);
    EXPECT_STREQ(claimed->pad_display_names[0], "Gamepad (choose device)");
}

TEST(LauncherAssist, LockedPadSlotsRefuseCapture) {
    struct Case {
        bool all_locked;
        // Bit n locks slot n: mask 2 has bit 1 set, so it locks slot 1 and leaves slot 0 free.
        // `all_locked` applies whatever the mask says.
        uint32_t mask;
        int slot;
        int code;
        int want_pad;
        int want_key;
    } cases[] = {
        {false, 0, 1, 0, 0, 77},                             // unlocked: a 0 is stored as it is
        {false, 0, 1, 33, 33, 77}, {false, 2, 1, 0, -1, 5},  // this slot locked: 0 becomes none
        {false, 2, 0, 0, 0, 77},                             // another slot locked
        {true, 0, 2, 0, -1, 5},                              // all locked
        {true, 0, 2, 44, 44, 5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.slot << " " << k.code);
        RecompLauncherCConfig c{};
        c.console_name = "SUPER NINTENDO";
        c.assist_shortcut_count = 3;
        Model m;
        m.init(c);
        m->assist_pads_locked = k.all_locked;
        m->assist_pad_lock_mask = k.mask;
        // The seed 5 differs from the captured key 77, so a refused key capture shows as 5 and a
        // stored one as 77. On a locked slot the key is refused, whereas a nonzero pad code such
        // as 44 is still stored.
        m->settings.HostShortcutsKey[k.slot] = 5;
        m->capture = LauncherCapture{};
        m->capture.active = true;
        m->capture.assist_target = true;
        m->capture.index = k.slot;
        m->capture.for_pad = true;
        launcher_model_set_captured_pad(m.get(), k.code);
        EXPECT_EQ(m->settings.HostShortcutsPad[k.slot], k.want_pad);
        // Only the device kind is switched. The key capture goes on with the same target and
        // index, so storing the pad code must not have cleared them.
        m->capture.for_pad = false;
        launcher_model_set_captured_key(m.get(), 77);
        EXPECT_EQ(m->settings.HostShortcutsKey[k.slot], k.want_key);
    }
}

TEST(LauncherAssist, ShortcutDefaultsAndExtraButtons) {
    // The config takes a bare pointer without a length, so both arrays need at least
    // `assist_shortcut_count` entries.
    static const int keys[] = {10, 11, 12};
    static const int pads[] = {20, 21, 22};
    static const char *const extra[] = {"Shake", "Tilt"};
    RecompLauncherCConfig c{};
    c.console_name = "SUPER NINTENDO";
    c.assist_shortcut_count = 3;
    c.assist_default_keys = keys;
    c.assist_default_pads = pads;
    // One past the last of the three shortcuts, so the model is expected to clamp it to 2.
    c.assist_default_index = 3;
    c.array_bindings_enabled = 1;
    c.extra_button_names = extra;
    c.extra_button_count = 2;
    LauncherSettings s{};
    // Defaults fill only the slots that hold 0: slot 0 becomes 10, while this 99 survives. Slot 3
    // lies past the shortcut count and stays 0.
    s.HostShortcutsKey[1] = 99;
    Model m;
    m.init(c, "", &s);
    EXPECT_EQ(m->settings.HostShortcutsKey[0], 10);
    EXPECT_EQ(m->settings.HostShortcutsKey[1], 99);
    EXPECT_EQ(m->settings.HostShortcutsPad[2], 22);
    EXPECT_EQ(m->settings.HostShortcutsKey[3], 0);
    EXPECT_EQ(m->assist_default_index, 2);
    EXPECT_EQ(m->extra_buttons, 2);
    EXPECT_STREQ(m->bind_labels[13], "(unbound)");  // 12 buttons + 2 extra
    EXPECT_STREQ(m->bind_labels[14], "");
    // Assist captures store into the shortcut slots.
    m->capture.active = true;
    m->capture.assist_target = true;
    m->capture.index = 2;
    // Slot 2 held the default 12 until now, so a capture overwrites a default just as it would a
    // binding set by the user.
    launcher_model_set_captured_key(m.get(), 55);
    EXPECT_EQ(m->settings.HostShortcutsKey[2], 55);
}

}  // namespace
