// The dashboard's controller panel on synthetic configurations: the layout
// decisions, the input-source lists of the consoles, the peripheral rows,
// the built-in controller and the N64 Transfer Pak cards.
#include <algorithm>
#include <cstdlib>

#include <SDL.h>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/consoles/pad_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/views/panels.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace {

using drawn::contains;
using drawn::drawn_text;
using drawn::text_position;
using lm_test::Model;
using lm_test::TempDir;

// Fixture for tests that draw the panel in a real ImGui frame. The pad list, the file picker, the
// binding store and the launcher's paths are process-wide globals, so they are put back around a
// test; a pad or an open dialog left behind would change what the next test draws.
class ControllerPanelTest : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        // The tests below look at g_picker.open and g_picker.title and end the dialog with
        // builtin_picker_finish, so picks have to go to the built-in picker and not to a dialog of
        // the system.
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        g_picker = BuiltinPickerState{};
        g_pad_count = 0;
        keybinds_ = dir_.file("keybinds.ini");
        // The global borrows the characters of keybinds_. The string must keep its value while the
        // pointer is set, which is why it is a member and why TearDown clears the pointer before
        // the fixture is destroyed.
        g_launcher_keybinds_path = keybinds_.c_str();
    }
    void TearDown() override {
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        g_picker = BuiltinPickerState{};
        g_pad_count = 0;
        g_launcher_keybinds_path = nullptr;
        // ShortcutEditorLocksAndResets fills this shared store for the PlayStation; an empty model
        // keeps that console and its three assist keys out of the following tests.
        launcher_entry_binds() = LauncherBindsModel{};
        ThemedImGui::TearDown();
    }

    // Starts the model on a synthetic configuration with the console's name swapped in, which
    // selects the profile. A given edit is changed too: its console_name is overwritten before it
    // is copied. The copy takes the pointers inside the configuration and not what they point to,
    // so callers keep rows, names and user data static or declare them before the Model.
    void init(Model &m, const char *console, RecompLauncherCConfig *edit = nullptr) {
        RecompLauncherCConfig c = lm_test::genesis_config(0);
        c.console_name = console;
        if (edit) {
            edit->console_name = console;
            c = *edit;
        }
        m.init(c, "");
    }
    // Appends a connected pad, so the order of calls is the order in g_pads. The slot is cleared
    // first because SetUp resets only the count: the entry may still hold a name or gyro values
    // from an earlier test.
    static void add_pad(int instance, const char *name, const char *guid) {
        LauncherPad &p = g_pads[g_pad_count++];
        p = LauncherPad{};
        p.instance_id = instance;
        copy_str(p.name, sizeof p.name, name);
        copy_str(p.guid, sizeof p.guid, guid);
    }

    TempDir dir_;
    std::string keybinds_;
};

// ---- Layout decisions ------------------------------------------------------------------

TEST(ControllerLayout, PanelAndPakCardShareTheRowFrom600PlusTheGap) {
    // 620 less the gap of 16 leaves 604, at least 600, so the two share the row at 604 / 2 = 302
    // each. At 615 only 599 would be left, and the panel keeps the full 615.
    const PanelSplit wide = controller_panel_split(620.0f, 16.0f);
    EXPECT_TRUE(wide.shared);
    EXPECT_FLOAT_EQ(wide.width, 302.0f);
    const PanelSplit narrow = controller_panel_split(615.0f, 16.0f);
    EXPECT_FALSE(narrow.shared);
    EXPECT_FLOAT_EQ(narrow.width, 615.0f);
    struct Case {
        // The column count follows the width but stops at the number of cards: 1300 holds four
        // cards of (1300 - 3 * 16) / 4 = 313, yet two cards give two columns. At 200 the result is
        // still one column, not zero.
        float width;
        int cards, columns;
    } const cases[] = {{620, 3, 2}, {620, 1, 1}, {200, 3, 1}, {1300, 4, 4}, {1300, 2, 2}};
    for (const Case &c : cases) EXPECT_EQ(tpak_columns(c.width, 16.0f, c.cards), c.columns);
    char heading[64];
    // The player index counts from 0 while the heading counts from 1, so 2 reads PLAYER 3. A kind
    // that the heading does not know, here 7, reads NONE.
    pak_heading(2, 1, heading, sizeof heading);
    EXPECT_STREQ(heading, "PLAYER 3 - TRANSFER PAK");
    pak_heading(0, 7, heading, sizeof heading);
    EXPECT_STREQ(heading, "PLAYER 1 - NONE");
}

TEST(ControllerLayout, CardComboWidths) {
    struct Case {
        float room, widest;
        bool list, wide;
        int types;
        // The gap of 8 comes off the room first: 400 leaves 392. Half of that is 196 and four
        // tenths are 156.8, with 235.2 for the input. The input gets what the type leaves, such as
        // 392 - 128 = 264, until the wide layout's limit: 792 - 250 = 542 becomes 300.
        float type, input;
    } const cases[] = {
        // A configured type list: at least 128, at most half the room.
        {400, 100, true, true, 2, 128, 264},
        {400, 500, true, true, 2, 196, 196},
        // The profile's modes, wide: the widest label, at least 150.
        {400, 100, false, true, 2, 150, 242},
        {800, 250, false, true, 2, 250, 300},  // the input combo stops at 300
        // Narrow: four tenths of the room.
        {400, 100, false, false, 2, 156.8f, 235.2f},
        // No types: the input takes the row (at most 300 when wide).
        {400, 0, false, true, 0, 0, 300},
        {250, 0, false, false, 0, 0, 250},
    };
    for (const Case &c : cases) {
        const CardWidths w =
            player_card_widths(c.room, 8.0f, c.widest, 0.0f, c.list, c.wide, c.types);
        // The row's room and widest label are printed on failure, since the loop itself does not
        // say which case broke.
        EXPECT_FLOAT_EQ(w.type, c.type) << c.room << " " << c.widest;
        EXPECT_FLOAT_EQ(w.input, c.input) << c.room << " " << c.widest;
    }
}

// ---- Input sources ---------------------------------------------------------------------

TEST_F(ControllerPanelTest, GenesisPadsOfOneGuidAreNumberedAndNeverTaken) {
    Model m;
    init(m, "SEGA GENESIS");
    // Both pads end up with the generic label: this one has no name, and the next one's "Gamepad"
    // counts as no name either. As they also share a GUID, only the number tells them apart in the
    // list.
    add_pad(5, "", "0300aaaa");
    add_pad(6, "Gamepad", "0300aaaa");
    SourceCandidate list[kSourceCandidates];
    ASSERT_EQ(source_candidates(m.get(), 1, list), 2);
    EXPECT_STREQ(list[0].label, "Controller");
    EXPECT_STREQ(list[1].label, "Controller (2)");
    // The arguments are the player, the source, the pad's instance id, its name and its GUID. In
    // the settings source 1 is the keyboard and 2 a gamepad.
    launcher_model_set_source(m.get(), 0, 2, 5, "Controller", "0300aaaa");
    // Player 2's view of the list. The pad that player 1 holds is disabled and offers no move,
    // while its twin of the same GUID stays free, so a pad counts as taken by its instance id and
    // not by its GUID.
    const SourceEntryState first = source_entry_state(m.get(), 1, list[0]);
    const SourceEntryState second = source_entry_state(m.get(), 1, list[1]);
    EXPECT_TRUE(first.disabled);
    EXPECT_FALSE(first.move_hint);
    EXPECT_FALSE(second.disabled);
    EXPECT_TRUE(source_entry_state(m.get(), 0, list[0]).selected);
    // Unplugged: player 1's list no longer shows it and selects nothing.
    g_pad_count = 1;
    // The pad with instance 6 moves into the first slot. It has the GUID player 1 chose, but
    // player 1 holds instance 5, so the matching GUID alone must not mark it as selected.
    g_pads[0] = g_pads[1];
    ASSERT_EQ(source_candidates(m.get(), 0, list), 1);
    EXPECT_FALSE(source_entry_state(m.get(), 0, list[0]).selected);
    // No pad at all: the disabled line.
    g_pad_count = 0;
    // frames draws the lambda and returns the text that was drawn, so the check covers what a
    // player would read and not just the candidate count.
    const std::string text = frames([&] { draw_source_selectables(m.get(), 1); });
    EXPECT_TRUE(contains(text, "(no gamepad connected)"));
}

// A start with a gamepad remembered by GUID alone (as settings.ini keeps
// it): the closed combo names the connected pad its list selects, and an
// unplugged one as disconnected, never "Gamepad" nor the bare GUID.
TEST_F(ControllerPanelTest, GenesisRememberedPadIsNamedInTheClosedCombo) {
    // Only the source and the GUID are filled in, as there is no instance id to remember between
    // two starts: SDL hands those out anew when a pad is connected.
    LauncherSettings s{};
    s.SourceP[0] = 2;
    copy_str(s.GuidP[0], sizeof s.GuidP[0], "0300bbbb");
    Model m;
    m.init(lm_test::genesis_config(0), "", &s);
    // The pads appear after init, so the preview has to look up the GUID in g_pads at the time it
    // is asked. It must pick the second pad, not the first one in the list.
    add_pad(5, "Pad A", "0300aaaa");
    add_pad(6, "Pad B", "0300bbbb");
    EXPECT_STREQ(source_combo_preview(m.get(), 0), "Pad B");
    // Only Pad A is left. Its GUID differs, so it must not stand in for the missing pad.
    g_pad_count = 1;
    EXPECT_STREQ(source_combo_preview(m.get(), 0), "Controller (disconnected)");
    EXPECT_STREQ(source_combo_preview(m.get(), 1), launcher_model_player_src_label(m.get(), 1));
}

TEST_F(ControllerPanelTest, SnesMovesAPadFromItsPlayer) {
    Model m;
    init(m, "SUPER NINTENDO");
    ASSERT_STREQ(m->profile->id, "snes");
    add_pad(9, "Pro Pad", "0300bbbb");
    // The pad goes to player 2 first, so that player 1's list below meets an owned pad.
    launcher_model_set_source(m.get(), 1, 2, 9, "Pro Pad", "0300bbbb");
    SourceCandidate list[kSourceCandidates];
    ASSERT_EQ(source_candidates(m.get(), 0, list), 1);
    const SourceEntryState st = source_entry_state(m.get(), 0, list[0]);
    // Here a taken pad can still be chosen and carries a hint that it will move, whereas the
    // Genesis list above disables it.
    EXPECT_TRUE(st.taken);
    EXPECT_FALSE(st.disabled);
    EXPECT_TRUE(st.move_hint);
    auto draw = [&] { draw_source_selectables(m.get(), 0); };
    ASSERT_TRUE(click(draw, "Pro Pad"));
    // The one click does both halves of the move: player 1 gets the gamepad source and player 2
    // drops to 0, no source. Without the second half both players would be driven by the same pad.
    EXPECT_EQ(m->settings.SourceP[0], 2);
    EXPECT_EQ(m->settings.SourceP[1], 0);
}

TEST_F(ControllerPanelTest, PlayStationListsRememberedPadsOnce) {
    Model m;
    init(m, "PlayStation");
    ASSERT_STREQ(m->profile->id, "psx");
    // Puts a pad without a name into the PlayStation's input file, filed under its GUID. The next
    // call stores a second one, which is then also connected, so the list has to merge the two
    // origins.
    ASSERT_TRUE(vui_pad_binds_remember(&kPsxPadSpec, psx_input_ini_path(),
                                       "030000005e0400001234567890abcdef", nullptr));
    ASSERT_TRUE(vui_pad_binds_remember(&kPsxPadSpec, psx_input_ini_path(),
                                       "03000000aaaa0000bbbb0000cccc0000", nullptr));
    add_pad(2, "DualPad", "03000000aaaa0000bbbb0000cccc0000");
    SourceCandidate list[kSourceCandidates];
    ASSERT_EQ(source_candidates(m.get(), 0, list), 2);  // the connected one is listed once
    // A remembered pad without a name is told apart by the last eight characters of its GUID. The
    // bytes are an ellipsis in UTF-8; the literal is split after them because the following 9, 0,
    // a and so on would otherwise be read as part of the hex escape.
    EXPECT_STREQ(list[0].label,
                 "Controller \xE2\x80\xA6"
                 "90abcdef");
    EXPECT_FALSE(list[0].live);
    EXPECT_STREQ(list[1].label, "DualPad");
    EXPECT_TRUE(list[1].live);
    const std::string text = frames([&] { draw_source_selectables(m.get(), 0); });
    // The default font has no ellipsis glyph: the rest of the label is seen.
    EXPECT_TRUE(contains(text, "90abcdef (disconnected)"));
    // Choosing it takes the remembered dead zone (none stored: 10).
    m->settings.DeadzoneP[0] = 40;
    auto draw = [&] { draw_source_selectables(m.get(), 0); };
    ASSERT_TRUE(click(draw, "DualPad"));
    EXPECT_EQ(m->settings.SourceP[0], 2);
    EXPECT_STREQ(m->settings.GuidP[0], "03000000aaaa0000bbbb0000cccc0000");
    // The expected dead zone is read back from the same store the panel uses. The lookup gives
    // null for a GUID it does not hold, so that is checked before the entry is read.
    const PadOverride *o = find_map(ensure_init(&kPsxPadSpec, psx_input_ini_path()),
                                    "03000000aaaa0000bbbb0000cccc0000");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(m->settings.DeadzoneP[0], o->deadzone);
}

// settings.ini's device 3, the keyboard and a free pad together (player 1's
// default), is shown as what it is, written back unchanged while the player
// leaves it, and stays one choice away after picking the keyboard or a pad.
TEST_F(ControllerPanelTest, KeyboardAndGamepadTogetherIsShownAndKept) {
    RecompLauncherCConfig built{};
    // Checks the configuration of the real game first. The rest of the test uses a synthetic one
    // that switches the combined entry on by itself, and so could pass even if the game did not
    // offer it.
    launcher_fill_config(&built, "Tovrik VXQ 77", "", nullptr);
    ASSERT_TRUE(built.keyboard_pad_supported) << "the game's own launcher offers both";
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.keyboard_pad_supported = 1;
    Model m;
    init(m, "SEGA GENESIS", &c);
    LauncherHostValues file{};
    file.players[0].device = 3;
    file.players[1].device = 1;
    launcher_settings_from_host(file, &m->settings);
    // The settings as they came from the file. The export gets them next to the current settings,
    // which lets it tell a player who changed something from one who did not.
    const LauncherSettings before = m->settings;
    EXPECT_STREQ(launcher_model_player_src_label(m.get(), 0), "Keyboard + Pad");
    EXPECT_STREQ(launcher_model_player_src_label(m.get(), 1), "Keyboard");
    add_pad(5, "Pro Pad", "0300aaaa");
    // Exports into a fresh copy of the file's values and returns the device of one player. As the
    // copy starts from the file on each call, an earlier export cannot influence a later one.
    auto written = [&](int player) {
        LauncherHostValues v = file;
        launcher_settings_to_host(before, m->settings, 2, true, &v);
        return v.players[player].device;
    };
    // Nothing has been changed yet, so 3 has to survive the round trip and not come back as plain
    // keyboard 1 or gamepad 2.
    EXPECT_EQ(written(0), 3);
    auto draw1 = [&] { draw_source_selectables(m.get(), 0); };
    auto draw2 = [&] { draw_source_selectables(m.get(), 1); };
    struct Step {
        int player;
        const char *entry;
        // The steps build on each other in one model. Player 1 goes from 3 to 2, back to 3 and on
        // to 1; then player 2 takes 3 and player 1 does so again, which shows that both may hold
        // the combined entry at once.
        int device;  // what settings.ini then holds for the player
    } const steps[] = {
        {0, "Pro Pad", 2},        {0, "Keyboard + Pad", 3}, {0, "Keyboard", 1},
        {1, "Keyboard + Pad", 3}, {0, "Keyboard + Pad", 3},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.entry);
        // The two lambdas have different types, so the choice has to be made between two calls and
        // cannot be made between the lambdas themselves.
        ASSERT_TRUE(st.player == 0 ? click(draw1, st.entry) : click(draw2, st.entry));
        EXPECT_EQ(written(st.player), st.device);
        EXPECT_STREQ(launcher_model_player_src_label(m.get(), st.player), st.device == 2 ? "Pro Pad"
                                                                          : st.device == 3
                                                                              ? "Keyboard + Pad"
                                                                              : "Keyboard");
    }
}

TEST_F(ControllerPanelTest, KeyboardAndMouseOnlyForPlayerOne) {
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.mouse_supported = 1;
    Model m;
    init(m, "SEGA GENESIS", &c);
    ASSERT_TRUE(m->cap_keyboard_mouse);
    auto draw1 = [&] { draw_source_selectables(m.get(), 0); };
    std::string text = frames(draw1);
    EXPECT_TRUE(contains(text, "Keyboard + Mouse"));
    ASSERT_TRUE(click(draw1, "Keyboard + Mouse"));
    // The entry has no source number of its own: it is the keyboard, source 1, together with
    // MouseMode 1. MouseMode has no player index, which fits an entry that only player 1 is
    // offered.
    EXPECT_EQ(m->settings.SourceP[0], 1);
    EXPECT_EQ(m->settings.MouseMode, 1);
    EXPECT_STREQ(launcher_model_player_src_label(m.get(), 0), "Keyboard + Mouse");
    text = frames([&] { draw_source_selectables(m.get(), 1); });
    EXPECT_FALSE(contains(text, "Keyboard + Mouse"));
    EXPECT_TRUE(contains(text, "Keyboard"));
}

// ---- Peripherals and the built-in controller ---------------------------------------------

struct FakePeripheral {
    std::vector<LauncherPeripheralValue> seen;
    int accept = 1;
    // Static because the configuration takes a plain function pointer; the object comes back
    // through the user pointer. A request is recorded before it is answered, so refused ones count
    // in seen as well. The note is written only on a refusal.
    static int set(void *u, int, const LauncherPeripheralValue *v, char *note, size_t size) {
        auto *self = static_cast<FakePeripheral *>(u);
        self->seen.push_back(*v);
        if (!self->accept) std::snprintf(note, size, "%s", "The slot is busy.");
        return self->accept;
    }
};

TEST_F(ControllerPanelTest, PeripheralRowsMountAndEject) {
    // The number marks a kind that needs an image: 0 for "Nothing", 1 for "SD card". The arrays
    // are static because the configuration holds pointers to them.
    static const RecompLauncherCPeripheralOption options[] = {{"Nothing", 0}, {"SD card", 1}};
    static const RecompLauncherCPeripheralRow rows[] = {
        {"Slot A", options, 2, 0, "Cards are read at boot."}, {"Empty", options, 0, 0, nullptr}};
    FakePeripheral host;
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.peripherals = rows;
    c.peripheral_count = 2;
    c.set_peripheral = FakePeripheral::set;
    c.peripheral_user_data = &host;
    Model m;
    init(m, "SEGA GENESIS", &c);
    auto draw = [&] { draw_peripherals(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "Peripherals"));
    EXPECT_TRUE(contains(text, "Slot A"));
    EXPECT_FALSE(contains(text, "Empty"));  // a row without options
    EXPECT_TRUE(contains(text, "Cards are read at boot."));
    EXPECT_FALSE(contains(text, "Read only"));
    // An image-needing kind without an image asks for one, read-only preset.
    ASSERT_TRUE(click(draw, "Nothing"));
    // The first click opens the combo, which shows the current choice, and this one picks from its
    // list. The pair is repeated for the later attempts because a pick that fails leaves the row
    // at "Nothing".
    ASSERT_TRUE(click(draw, "SD card"));
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Mount storage image");
    // A null path is a cancelled dialog. The host must not hear of it and the option stays 0, so
    // the row does not claim a card without an image.
    builtin_picker_finish(nullptr);
    EXPECT_TRUE(host.seen.empty());
    EXPECT_EQ(m->peripheral_value[0].option, 0);
    ASSERT_TRUE(click(draw, "Nothing"));
    ASSERT_TRUE(click(draw, "SD card"));
    // 1100 characters do not fit the path field. The row refuses them with a note and does not cut
    // them, since a shortened path would name another file.
    builtin_picker_finish(std::string(1100, 'x').c_str());
    EXPECT_STREQ(m->peripheral_note[0], "The image path is too long.");
    ASSERT_TRUE(click(draw, "Nothing"));
    ASSERT_TRUE(click(draw, "SD card"));
    builtin_picker_finish("/cards/sd.img");
    // Exactly one request: neither the cancelled dialog nor the overlong path reached the host.
    ASSERT_EQ(host.seen.size(), 1u);
    EXPECT_EQ(host.seen[0].option, 1);
    EXPECT_EQ(host.seen[0].mode, 1);
    EXPECT_STREQ(host.seen[0].file, "/cards/sd.img");
    text = frames(draw);
    EXPECT_TRUE(contains(text, "sd.img"));
    EXPECT_TRUE(contains(text, "Read only"));
    // A refusal keeps the row and shows the host's reason.
    host.accept = 0;
    // The click asks to turn read-only off. As the host refuses, mode stays 1: the row shows what
    // is mounted, not what was wished for.
    ASSERT_TRUE(click(draw, "Read only"));
    EXPECT_EQ(m->peripheral_value[0].mode, 1);
    EXPECT_TRUE(contains(frames(draw), "The slot is busy."));
    host.accept = 1;
    ASSERT_TRUE(click(draw, "Eject"));
    // Ejecting clears the path along with the option, so that no old image name lingers in the
    // value.
    EXPECT_EQ(m->peripheral_value[0].option, 0);
    EXPECT_EQ(m->peripheral_value[0].file[0], 0);
}

// A microphone behind the built-in controller's callback. Op 1 starts the test, op 2 stops it and
// op 0 asks for the state, so the panel learns the effect of a click by asking again.
struct FakeMic {
    std::vector<int> ops;
    int active = 0;
    float level = 1.7f;
    static void call(void *u, int op, int, uint8_t *buffer, size_t size) {
        auto *self = static_cast<FakeMic *>(u);
        self->ops.push_back(op);
        if (op == 1) self->active = 1;
        if (op == 2) self->active = 0;
        // The buffer is treated as a RecompLauncherCMicTest only for op 0 and only when its size
        // is exactly that of the struct; other calls return after being recorded.
        if (op != 0 || size != sizeof(RecompLauncherCMicTest)) return;
        auto *t = reinterpret_cast<RecompLauncherCMicTest *>(buffer);
        t->active = self->active;
        t->level = self->level;
        std::snprintf(t->note, sizeof t->note, "%s", "Speak into the pad.");
    }
};

TEST_F(ControllerPanelTest, BuiltInControllerTakesItsPlayersPlace) {
    static const char *const kChoices[] = {"Microphone", "Camera"};
    // Both start out of range on purpose. With two choices the last index is 1, so 5 becomes 1,
    // and the gain of 45 becomes 30. The panel writes through these pointers, so the variables
    // have to outlive the drawing.
    int choice = 5, gain = 45;
    FakeMic mic;
    const RecompLauncherCFixedController fixed{
        &mic,    1,        "BUILT-IN PAD", nullptr,  &choice, FakeMic::call,
        "Ready", "A pad.", "Device",       kChoices, 2,       &gain};
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.fixed_controller = &fixed;
    Model m;
    init(m, "SEGA GENESIS", &c);
    auto draw = [&] { panel_controller_draw(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "PLAYER 1"));  // player 1's own panel
    // The tab counts from 0, so this is player 2. The built-in controller's heading has to replace
    // that player's panel, not join it.
    m->player_tab = 1;
    text = frames(draw);
    EXPECT_TRUE(contains(text, "BUILT-IN PAD"));
    EXPECT_FALSE(contains(text, "PLAYER 2"));
    EXPECT_EQ(choice, 1);  // written back within the list
    EXPECT_EQ(gain, 30);
    EXPECT_TRUE(contains(text, "Camera"));
    EXPECT_TRUE(contains(text, "Speak into the pad."));
    ASSERT_TRUE(click(draw, "Test microphone"));
    // The start request has to be among the ops, which also hold the state queries. The fake is
    // then active, the next query reports it, and so the button's text changes to the one that
    // stops the test.
    EXPECT_NE(std::find(mic.ops.begin(), mic.ops.end(), 1), mic.ops.end());
    EXPECT_TRUE(contains(frames(draw), "Stop microphone test"));
}

// ---- Transfer Paks -------------------------------------------------------------------------

TEST_F(ControllerPanelTest, PakKindAndLocalTransferPakCard) {
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.pak_port_count = 2;
    Model m;
    init(m, "NINTENDO 64", &c);
    ASSERT_STREQ(m->profile->id, "n64");
    ASSERT_GT(launcher_model_pak_ports(m.get()), 0);
    // A cartridge path with kind 0 means that no kind was chosen: the picker derives "Transfer
    // Pak" from the path.
    copy_str(m->settings.TpakRomPath[0], sizeof m->settings.TpakRomPath[0], "/gb/red.gb");
    m->settings.PakKind[0] = 0;
    auto picker = [&] { pak_kind_picker(m.get(), 0, 200.0f); };
    EXPECT_TRUE(contains(frames(picker), "Transfer Pak"));
    ASSERT_TRUE(click(picker, "Transfer Pak"));
    const std::string list = frames(picker);
    EXPECT_FALSE(contains(list, "Rumble Pak"));
    ASSERT_TRUE(click(picker, "None"));
    // "None" is stored as -1 and not as 0. With 0 the cartridge path, which is still set, would
    // bring the Transfer Pak back. The model's own query turns the -1 into kind 0, no pak.
    EXPECT_EQ(m->settings.PakKind[0], -1);
    EXPECT_EQ(launcher_model_n64_pak_kind(m.get(), 0), 0);
    // A save without a cartridge: Clear works, the save cannot be browsed.
    m->settings.TpakRomPath[0][0] = 0;
    // The kind is set outright here, because an empty cartridge path can no longer imply a
    // Transfer Pak.
    m->settings.PakKind[0] = 1;
    copy_str(m->settings.TpakSavePath[0], sizeof m->settings.TpakSavePath[0], "/gb/red.sav");
    auto card = [&] { draw_pak_card(m.get(), theme_, 0, 340.0f); };
    std::string text = frames(card);
    EXPECT_TRUE(contains(text, "PLAYER 1 - TRANSFER PAK"));
    EXPECT_TRUE(contains(text, "No cartridge"));
    EXPECT_TRUE(contains(text, "red.sav"));
    ASSERT_TRUE(click(card, "Clear"));
    EXPECT_EQ(m->settings.TpakSavePath[0][0], 0);
    EXPECT_EQ(m->settings.PakKind[0], 1);  // an empty Transfer Pak remains
    // Browse for a cartridge: the path is stored, cut to 511 characters.
    ASSERT_TRUE(click(card, "Browse"));
    ASSERT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select Game Boy cartridge");
    // One slash and 600 letters make 601 characters. Unlike the peripheral image above, this path
    // is cut and not refused.
    builtin_picker_finish(("/" + std::string(600, 'c')).c_str());
    EXPECT_EQ(std::strlen(m->settings.TpakRomPath[0]), 511u);
}

// ---- Host shortcuts ------------------------------------------------------------------------

TEST(HostShortcuts, SpeedUnitsAndTexts) {
    struct Case {
        float typed;
        int units;
    } const cases[] = {{7.0f, 50}, {3.0f, 30}, {1.25f, 13}, {0.2f, 10}, {4.94f, 49}};
    // The units are tenths of the speed, kept between 10 and 50: 7.0 gives 70 and stops at 50,
    // 1.25 gives 12.5 and rounds to 13, 4.94 gives 49.4 and rounds to 49, and 0.2 is raised from 2
    // to 10.
    for (const Case &c : cases)
        EXPECT_EQ(fast_forward_units(c.typed, 10, 50, 10), c.units) << c.typed;
    char key[32];
    assist_key_text(0, key);
    EXPECT_STREQ(key, "(unbound)");
    // SDL's scancodes stay below 512, which leaves room above them for mouse buttons: 515 is 512 +
    // 3. Zero is kept for an unbound shortcut.
    assist_key_text(515, key);
    EXPECT_STREQ(key, "Mouse3");
    assist_key_text(SDL_SCANCODE_F5, key);
    EXPECT_STREQ(key, "F5");
}

TEST_F(ControllerPanelTest, ShortcutEditorLocksAndResets) {
    // Names, keys and pads are parallel arrays with one index per shortcut, and their length is
    // given apart, in assist_shortcut_count.
    static const char *const kNames[] = {"Rewind", "Save states", "Turbo"};
    static const int kKeys[] = {SDL_SCANCODE_R, SDL_SCANCODE_F2, SDL_SCANCODE_T};
    static const int kPads[] = {5, 6, 7};
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.assist_shortcut_count = 3;
    c.assist_shortcut_list = kNames;
    c.assist_default_keys = kKeys;
    c.assist_default_pads = kPads;
    // One bit per shortcut index: bit 1 locks the key of "Save states", the second name.
    c.assist_key_lock_mask = 1u << 1;
    Model m;
    init(m, "PlayStation", &c);
    launcher_binds_model_init(&launcher_entry_binds(), "psx");
    launcher_entry_binds().assist_key_count = 3;  // as the launcher entry sets it
    char pad[112];
    // Code 5 alone already reads "select". For a shortcut the text puts "select + " in front of a
    // single button, hence the doubled word. Codes from 1000 are chords already and get no such
    // prefix.
    assist_pad_text(m.get(), 5, pad);
    EXPECT_STREQ(pad, "select + select");
    assist_pad_text(m.get(), 1005, pad);
    // rfind with position 0 can match only at the start of the string, so this is a test for the
    // prefix.
    EXPECT_EQ(std::string(pad).rfind("select + ", 0), std::string::npos);
    // Player 1 on the keyboard: no Controller column, and why.
    m->settings.SourceP[0] = 1;
    EXPECT_FALSE(assist_pad_column_available(m.get()));
    auto draw = [&] { draw_assist_binding_editor(m.get(), theme_, "assist_binds"); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "HOST SHORTCUTS"));
    EXPECT_TRUE(contains(text, "See Hotkeys"));
    EXPECT_TRUE(contains(text, "set Player 1's input source to a gamepad."));
    // A capture from the table, then Reset keeps the locked key.
    m->settings.HostShortcutsKey[0] = SDL_SCANCODE_Q;
    m->settings.HostShortcutsKey[1] = SDL_SCANCODE_W;
    ASSERT_TRUE(click(draw, "Q"));
    // The launcher has one capture state for its binding tables. The flags steer the next input:
    // assist_target sends it to the host shortcuts, and for_pad is off because a cell of the key
    // column was clicked.
    EXPECT_TRUE(m->capture.active && m->capture.assist_target && !m->capture.for_pad);
    EXPECT_EQ(m->capture.index, 0);
    EXPECT_TRUE(contains(frames(draw), "[ press a key... ]"));
    launcher_model_cancel_capture(m.get());
    const std::string config = dir_.file("config.ini");
    // The pointer borrows from a local string, and TearDown does not reset it, so it is cleared by
    // hand right after the click that writes the file.
    g_launcher_config_path = config.c_str();
    ASSERT_TRUE(click(draw, "Reset Host Shortcuts"));
    g_launcher_config_path = nullptr;
    EXPECT_EQ(m->settings.HostShortcutsKey[0], SDL_SCANCODE_R);
    EXPECT_EQ(m->settings.HostShortcutsKey[1], SDL_SCANCODE_W);  // locked
    EXPECT_EQ(m->settings.HostShortcutsPad[2], 7);
    EXPECT_NE(lm_test::read_text(config).find("Rewind = R"), std::string::npos)
        << lm_test::read_text(config);
}

// ---- Device sections ----------------------------------------------------------------------

TEST(DeviceSections, GyroOutputIsClamped) {
    // The output is the negated product of rate, sensitivity and 128: 2 * 4 * 128 gives -1024. It
    // stops at 1536 either way, so 20 * 4 * 128 = 10240 becomes -1536.
    EXPECT_FLOAT_EQ(gyro_output(2.0f, 4.0f), -1024.0f);
    EXPECT_FLOAT_EQ(gyro_output(-0.5f, 1.0f), 64.0f);
    EXPECT_FLOAT_EQ(gyro_output(20.0f, 4.0f), -1536.0f);
    EXPECT_FLOAT_EQ(gyro_output(-20.0f, 4.0f), 1536.0f);
}

TEST_F(ControllerPanelTest, MouseMotionAndPakSections) {
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.mouse_supported = 1;
    c.motion_supported = 1;
    c.pak_port_count = 1;
    Model m;
    init(m, "NINTENDO 64", &c);
    ASSERT_TRUE(m->cap_keyboard_mouse && m->cap_motion);
    m->settings.SourceP[0] = 1;
    // The valid indices end at pad_button_count - 1, so this one is the first past the list and
    // must read "None" without touching the names. Index 0 beside it shows the first button's
    // name.
    m->settings.MouseButtons[0] = m->profile->pad_button_count;  // past the list
    m->settings.MouseButtons[1] = 0;
    auto draw = [&] { draw_controller_device_sections(m.get(), theme_, 0); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "CONTROLLER PAK"));
    EXPECT_TRUE(contains(text, "MOUSE"));
    EXPECT_TRUE(contains(text, "Left click"));
    EXPECT_TRUE(contains(text, "None"));
    EXPECT_TRUE(contains(text, m->profile->pad_buttons[0].name));
    EXPECT_TRUE(contains(text, "MOTION"));
    EXPECT_TRUE(contains(text, "No gyro controller detected"));
    // The setting's start value is read and not assumed, so the check is that a click flips it.
    const int invert_y = m->settings.MouseInvertY;
    ASSERT_TRUE(click(draw, "Invert Y"));
    EXPECT_EQ(m->settings.MouseInvertY, invert_y ? 0 : 1);
    // A gamepad player 1 with a gyro pad: no mouse section, the pad named.
    add_pad(4, "Motion Pad", "0300cccc");
    // The flag makes the pad a gyro controller and the value is its current reading. At a
    // sensitivity of 4 a reading of 2 gives -1024, within the limit of 1536 shown beside it.
    g_pads[0].gyro_flag = 1;
    g_pads[0].gyro_value = 2.0f;
    m->settings.GyroSensitivity = 4.0f;
    launcher_model_set_source(m.get(), 0, 2, 4, "Motion Pad", "0300cccc");
    text = frames(draw);
    EXPECT_FALSE(contains(text, "MOUSE"));
    EXPECT_TRUE(contains(text, "Motion Pad"));
    EXPECT_TRUE(contains(text, "Output -1024 / 1536"));
    // Motion is player 1's only; every N64 player has a pak port.
    text = frames([&] { draw_controller_device_sections(m.get(), theme_, 1); });
    EXPECT_TRUE(contains(text, "CONTROLLER PAK"));
    EXPECT_FALSE(contains(text, "MOTION"));
}

// ---- Gamepad profiles ----------------------------------------------------------------------

TEST_F(ControllerPanelTest, SnesProfilesLiveInConfigIni) {
    Model m;
    init(m, "SUPER NINTENDO");
    const std::string config = dir_.file("config.ini");
    g_launcher_config_path = config.c_str();
    add_pad(3, "Pro Pad", "0300dddd");
    launcher_model_set_source(m.get(), 0, 2, 3, "Pro Pad", "0300dddd");
    // Above the range on purpose: the profile stores 100.
    m->settings.DeadzoneP[0] = 140;
    auto draw = [&] { draw_pad_profile_row(m.get(), theme_, 0); };
    ASSERT_TRUE(click(draw, "Save Profile"));
    std::string text = lm_test::read_text(config);
    // The section is named by the pad's GUID, so a profile belongs to the kind of pad and not to a
    // player or an instance id.
    EXPECT_NE(text.find("[Controller.0300dddd]"), std::string::npos) << text;
    EXPECT_NE(text.find("Deadzone = 100"), std::string::npos) << text;
    EXPECT_NE(text.find("Name = Pro Pad"), std::string::npos) << text;
    EXPECT_NE(text.find("Controls = "), std::string::npos) << text;
    // Renaming changes the name in use and writes NameCustom = 1, the mark that the name was typed
    // by the player and did not come from the pad.
    snes_rename_profile(m.get(), 0, "Couch pad");
    EXPECT_STREQ(m->pad_display_names[0], "Couch pad");
    EXPECT_NE(lm_test::read_text(config).find("NameCustom = 1"), std::string::npos);
    ASSERT_TRUE(click(draw, "Delete Profile"));
    text = lm_test::read_text(config);
    EXPECT_NE(text.find("NameCustom = 0"), std::string::npos) << text;
    EXPECT_EQ(text.find("Name = Couch pad"), std::string::npos) << text;
    EXPECT_STREQ(m->pad_display_names[0], "Couch pad");  // the name in use stays
    // On the keyboard the row takes no clicks.
    launcher_model_set_source(m.get(), 0, 1, 0, "", "");
    const std::string before = lm_test::read_text(config);
    ASSERT_TRUE(click(draw, "Save Profile"));
    // The button is still drawn, so the click itself succeeds. Comparing the whole file shows that
    // it had no effect, as there is no pad a profile could belong to.
    EXPECT_EQ(lm_test::read_text(config), before);
    g_launcher_config_path = nullptr;
}

TEST_F(ControllerPanelTest, N64ProfilesNameNamelessPadsByGuid) {
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    // The test needs a third player, index 2, to share the pad with player 1.
    c.player_override = 3;
    Model m;
    init(m, "NINTENDO 64", &c);
    add_pad(3, "Gamepad", "030000001234abcd5678efgh");
    launcher_model_set_source(m.get(), 0, 2, 3, "Gamepad", "030000001234abcd5678efgh");
    launcher_model_set_source(m.get(), 2, 2, 3, "Gamepad", "030000001234abcd5678efgh");
    n64_save_profile(m.get(), 0);
    // "Gamepad" says nothing about the pad, so the profile is named after the last eight
    // characters of the GUID. The literal is split to keep the 5 out of the hex escape before it.
    EXPECT_STREQ(m->pad_display_names[0],
                 "Controller \xE2\x80\xA6"
                 "5678efgh");
    const PadOverride *o =
        find_map(ensure_init(&kN64PadSpec, n64_input_ini_path()), "030000001234abcd5678efgh");
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->name, m->pad_display_names[0]);
    n64_rename_profile(m.get(), 0, "Left pad");
    // Read through the pointer found before the rename, which therefore has to change the entry in
    // place. After the delete below, the entry is looked up anew and the old pointer is not used
    // again.
    EXPECT_EQ(o->name_custom, 1);
    // Deleting puts every player of that pad back on the keyboard.
    n64_delete_profile(m.get(), 0);
    EXPECT_EQ(find_map(ensure_init(&kN64PadSpec, n64_input_ini_path()), "030000001234abcd5678efgh"),
              nullptr);
    EXPECT_EQ(m->settings.SourceP[0], 1);
    EXPECT_EQ(m->settings.SourceP[2], 1);
}

}  // namespace
