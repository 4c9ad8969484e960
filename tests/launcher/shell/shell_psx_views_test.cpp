// The PlayStation binding tables and settings pages and the controller
// view's device sections (mod device options, the NES 3D-camera keys and
// Zapper), driven headless on synthetic configurations with their stores in
// a temporary folder.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/consoles/pad_binds.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_input.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/settings/panels_settings.h"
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

// A mod provider of features, each with its own options.
struct FakeProvider {
    // The record's own option_count need not be set by a test: feature_get fills it in the
    // caller's copy from options.size(), so options can be added at any time without a second
    // number to keep in step.
    struct Feature {
        RecompLauncherCModFeature record{};
        std::vector<RecompLauncherCModOption> options;
    };
    // Tests hand this table to the configuration as &mods.table. Its user field points back at the
    // provider that built it, so a copied provider would still answer from the original. The
    // provider must also outlive the model that reads it; declaring it before the Model makes it
    // the later of the two to be destroyed.
    RecompLauncherCModProvider table{};
    std::vector<Feature> features;
    // Logs of the calls the code under test made, in order: sets holds
    // "package/feature/option=value", enables holds "package/feature=on" or "=off". A test
    // compares or clears them to tell whether a click reached the provider.
    std::vector<std::string> sets, enables;

    // The callbacks are lambdas without captures, since only those convert to plain function
    // pointers. Each gets the provider back through its first argument, which is the user pointer
    // set here; last_error has no use for it.
    FakeProvider() {
        table.user = this;
        table.features = [](void *u) {
            return static_cast<int>(static_cast<FakeProvider *>(u)->features.size());
        };
        table.feature_get = [](void *u, int i, RecompLauncherCModFeature *out) {
            auto *self = static_cast<FakeProvider *>(u);
            // Returns 0 for an index outside the list and leaves the output untouched; 1 means the
            // record was written.
            if (i < 0 || i >= static_cast<int>(self->features.size())) return 0;
            Feature &f = self->features[static_cast<size_t>(i)];
            *out = f.record;
            // Must follow the copy of the record, which would otherwise overwrite the count with
            // the record's own zero.
            out->option_count = static_cast<int>(f.options.size());
            return 1;
        };
        table.option_get = [](void *u, const char *pkg, const char *id, int i,
                              RecompLauncherCModOption *out) {
            // An unknown package and feature pair is answered like an index past the end, with 0
            // and no output.
            Feature *f = static_cast<FakeProvider *>(u)->find(pkg, id);
            if (!f || i < 0 || i >= static_cast<int>(f->options.size())) return 0;
            *out = f->options[static_cast<size_t>(i)];
            return 1;
        };
        table.set_option = [](void *u, const char *pkg, const char *id, const char *opt,
                              const char *value) {
            // The call is only logged. The stored option keeps its old value, so a later
            // option_get still returns "false" after a set; a test that needs the new value to be
            // read back has to change the option itself.
            static_cast<FakeProvider *>(u)->sets.push_back(std::string(pkg) + "/" + id + "/" + opt +
                                                           "=" + value);
            return 1;
        };
        table.enable = [](void *u, const char *pkg, const char *id, int on) {
            // The log entry is written before the lookup, so a request for a feature that does not
            // exist is recorded too and still answers 1. For a known feature the flag is changed
            // as well, and the next feature_get reports the new state.
            auto *self = static_cast<FakeProvider *>(u);
            self->enables.push_back(std::string(pkg) + "/" + id + (on ? "=on" : "=off"));
            if (Feature *f = self->find(pkg, id)) f->record.enabled = on;
            return 1;
        };
        table.last_error = [](void *) { return ""; };
    }
    // Both names have to match, because several features share one package: "general", "display"
    // and "pgxp" all sit in "psx.runtime.settings". The first match wins. The pointer leads into
    // the features vector and is good only until the next add.
    Feature *find(const char *pkg, const char *id) {
        for (Feature &f : features)
            if (!std::strcmp(f.record.package_id, pkg) && !std::strcmp(f.record.id, id)) return &f;
        return nullptr;
    }
    // Returns a reference into the features vector, which a further add may move to new memory.
    // Tests that fill in a feature therefore do so inside a block of its own and call add again
    // only after the reference has gone out of scope. Names longer than their field are cut by
    // snprintf.
    Feature &add(const char *pkg, const char *id, const char *name, int enabled = 1) {
        Feature f;
        std::snprintf(f.record.package_id, sizeof f.record.package_id, "%s", pkg);
        std::snprintf(f.record.id, sizeof f.record.id, "%s", id);
        std::snprintf(f.record.name, sizeof f.record.name, "%s", name);
        f.record.enabled = enabled;
        features.push_back(f);
        return features.back();
    }
    // Every option starts as a boolean with the value "false" and, unless a group is passed, an
    // empty group. The reference obeys the same rule as that of add, one level down: it holds
    // until the next option is added to the same feature. Adding options does not disturb the
    // reference to the feature itself.
    static RecompLauncherCModOption &option(Feature &f, const char *id, const char *label,
                                            const char *group = "") {
        RecompLauncherCModOption o{};
        std::snprintf(o.id, sizeof o.id, "%s", id);
        std::snprintf(o.label, sizeof o.label, "%s", label);
        std::snprintf(o.group, sizeof o.group, "%s", group);
        std::snprintf(o.value, sizeof o.value, "%s", "false");
        o.type = kModOptionBoolean;
        f.options.push_back(o);
        return f.options.back();
    }
};

// The code under test works on process-wide state: the pad list, the file picker, the two path
// pointers and the binding model. The fixture sets that state up before a test and puts it back
// afterwards, so tests do not see each other's pads or bindings and their files stay in the
// temporary folder.
class PsxViewsTest : public ThemedImGui<> {
protected:
    void SetUp() override {
        ThemedImGui::SetUp();
        ImGui::GetIO().DisplaySize = ImVec2(1500.0f, 900.0f);  // three binding columns fit
        setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
        g_picker = BuiltinPickerState{};
        g_pad_count = 0;
        // The two global paths borrow the character buffers of these members, so the strings must
        // not be assigned again while a test runs. The assignments come first because c_str()
        // taken earlier could point at a buffer that the assignment replaces.
        keybinds_ = dir_.file("keybinds.ini");
        config_ = dir_.file("config.ini");
        g_launcher_keybinds_path = keybinds_.c_str();
        g_launcher_config_path = config_.c_str();
    }
    // Runs while the fixture's members still exist, so the global path pointers are cleared before
    // the strings behind them are destroyed. The base class goes last, mirroring SetUp, where it
    // goes first.
    void TearDown() override {
        unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
        g_picker = BuiltinPickerState{};
        g_pad_count = 0;
        g_launcher_keybinds_path = nullptr;
        g_launcher_config_path = nullptr;
        launcher_entry_binds() = LauncherBindsModel{};
        nes_binds_forget();
        ThemedImGui::TearDown();
    }

    // A model of `console` whose binding store reads the temporary folder.
    void init(Model &m, const char *console, const char *profile,
              RecompLauncherCConfig *edit = nullptr) {
        // Works on a copy, so the caller's configuration keeps its own console name. Without one,
        // the stock configuration of the test helpers is used and just the console name is
        // replaced.
        RecompLauncherCConfig c = edit ? *edit : lm_test::genesis_config(0);
        c.console_name = console;
        m.init(c, "");
        // The binding model is first set up for the profile and then loaded. Both act on the one
        // shared model, so a second init in the same test, as in the Zapper test, replaces the
        // bindings of the first.
        launcher_binds_model_init(&launcher_entry_binds(), profile);
        launcher_binds_load_current(&launcher_entry_binds());
    }
    // Gives the model a disc image with a verdict of 1. Package switches depend on it:
    // PackageGroupSwitchesItsFeature sets the verdict back to 0 and the same click no longer
    // reaches the provider. The path is only a name here; no file is created for it.
    static void verified(Model &m) {
        m->has_image = true;
        copy_str(m->image_path, sizeof m->image_path, "/discs/game.cue");
        m->disc_verify.disc_verdict = 1;
    }
    // Appends straight to the global pad list without any polling. Callers pass the same instance
    // number and GUID on to launcher_model_set_source, so the player's source refers to this
    // entry.
    static void add_pad(int instance, const char *name, const char *guid) {
        LauncherPad &p = g_pads[g_pad_count++];
        p = LauncherPad{};
        p.instance_id = instance;
        copy_str(p.name, sizeof p.name, name);
        copy_str(p.guid, sizeof p.guid, guid);
    }
    // Builds a key press that tests pass directly to try_capture, without going through SDL's
    // event queue. The scancode and the key symbol are both filled in so that they agree under the
    // current keyboard layout.
    static SDL_Event key(SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        return e;
    }

    // Declared before the path strings and so destroyed after them.
    TempDir dir_;
    std::string keybinds_, config_;
};

// ---- Binding tables ------------------------------------------------------------------------

TEST_F(PsxViewsTest, KeyTableMarksSharedKeysAndClearsByRightClick) {
    Model m;
    init(m, "PlayStation", "psx");
    ASSERT_TRUE(psx_binding_tables(m.get()));
    // The arguments are player, input, slot and key, where slot 0 is the primary bind and slot 1
    // the alternate. K goes on two inputs to make a clash, while F10 is used once and serves as
    // the counterexample.
    launcher_entry_bind_key_slot(m.get(), 0, 6, 0, SDL_SCANCODE_K);   // Cross
    launcher_entry_bind_key_slot(m.get(), 0, 14, 0, SDL_SCANCODE_K);  // Start
    launcher_entry_bind_key_slot(m.get(), 0, 15, 1, SDL_SCANCODE_F10);
    auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "KEYBOARD BINDINGS - PLAYER 1"));
    EXPECT_TRUE(contains(text, "right-click to clear"));
    EXPECT_TRUE(contains(text, "Map All Bindings"));
    // The clash is reported from both sides: Cross at 6 and Start at 14 each see the other. Input
    // 15 has a key of its own in the alternate slot and is not marked.
    EXPECT_TRUE(psx_key_clashes(m.get(), 0, 6, 0));
    EXPECT_TRUE(psx_key_clashes(m.get(), 0, 14, 0));
    EXPECT_FALSE(psx_key_clashes(m.get(), 0, 15, 1));
    char tip[400];
    // The shared key adds an "Also bound to" line naming the other input; the F10 tooltip below
    // has no such line and begins with "Alternate" because its slot is 1.
    psx_key_tooltip(m.get(), 0, 6, 0, tip, sizeof tip);
    EXPECT_STREQ(tip,
                 "Primary bind: K\nAlso bound to: Start\nClick to rebind (key or mouse button), "
                 "right-click to clear");
    psx_key_tooltip(m.get(), 0, 15, 1, tip, sizeof tip);
    EXPECT_STREQ(tip,
                 "Alternate bind: F10\nClick to rebind (key or mouse button), right-click to "
                 "clear");
    // A right click clears the slot in keybinds.ini.
    ASSERT_TRUE(click(draw, "F10", 1));
    EXPECT_FALSE(contains(frames(draw), "F10"));
    // Loads the bindings again before looking at the label, so the check covers what was stored
    // and not just the model in memory.
    launcher_binds_load_current(&launcher_entry_binds());
    EXPECT_STREQ(launcher_entry_binds().key_alt_labels[0][15], "(unbound)");
    // A right click must clear without also starting a capture, or the next key pressed would be
    // bound to the slot just emptied.
    EXPECT_FALSE(m->capture.active);
}

TEST_F(PsxViewsTest, KeyTableCapturesIntoTheTwoSlotStore) {
    Model m;
    init(m, "PlayStation", "psx");
    // F11 gives the cell a text that occurs nowhere else in the table, so the click by text below
    // lands on Cross's alternate slot.
    launcher_entry_bind_key_slot(m.get(), 0, 6, 1, SDL_SCANCODE_F11);  // Cross, alternate
    auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
    ASSERT_TRUE(click(draw, "F11"));
    ASSERT_TRUE(m->capture.active);
    // The click has to carry the cell's place into the capture: a keyboard capture, input 6, slot
    // 1. With a wrong slot the J pressed further down would end up as the primary bind.
    EXPECT_FALSE(m->capture.for_pad);
    EXPECT_EQ(m->capture.index, 6);
    EXPECT_EQ(m->capture.slot, 1);
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "[ press... ]"));
    EXPECT_TRUE(contains(text, "Map an alternate key / mouse button to Cross"));
    ASSERT_TRUE(try_capture(m.get(), key(SDL_SCANCODE_J)));
    EXPECT_FALSE(m->capture.active);
    launcher_binds_load_current(&launcher_entry_binds());  // read back from the file
    EXPECT_STREQ(launcher_entry_binds().key_alt_labels[0][6], "J");
    // Map All starts at the first input of the order and says so.
    ASSERT_TRUE(click(draw, "Map All Bindings"));
    ASSERT_TRUE(m->capture.active && m->capture.map_all_active);
    // The keyboard run walks the same order table as the gamepad run, whose first entry is Up.
    EXPECT_EQ(m->capture.index, kPsxGamepadBindOrder[0]);
    EXPECT_TRUE(contains(frames(draw), "Map a key to Up"));
    // Escape ends the whole run, not merely the current step.
    try_capture(m.get(), key(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(m->capture.map_all_active);
}

TEST_F(PsxViewsTest, GamepadTableProfilesSaveRenameAndDelete) {
    Model m;
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    // Four players are needed because the test gives the pad to the players with index 0 and 2.
    c.player_count = 4;
    init(m, "PlayStation", "psx", &c);
    const char *guid = "030000001234abcd5678efgh";
    add_pad(3, "Gamepad", guid);
    // Source kind 2 is a pad and 1 the keyboard. Two players share this pad so that the deletion
    // at the end can show its effect on a player whose page is not the one being drawn.
    launcher_model_set_source(m.get(), 0, 2, 3, "Gamepad", guid);
    launcher_model_set_source(m.get(), 2, 2, 3, "Gamepad", guid);
    m->settings.DeadzoneP[0] = 130;
    auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "GAMEPAD BINDINGS - PLAYER 1"));
    EXPECT_FALSE(contains(text, "KEYBOARD BINDINGS"));
    EXPECT_TRUE(contains(text, "Rename Gamepad"));
    EXPECT_TRUE(contains(text, "Delete Gamepad"));
    ASSERT_TRUE(click(draw, "Save Profile"));
    EXPECT_TRUE(contains(frames(draw), "Input Profile Saved!"));
    // A pad without a name of its own is named after the end of its GUID.
    EXPECT_STREQ(m->pad_display_names[0],
                 "Controller \xE2\x80\xA6"
                 "5678efgh");
    // The lookup returns the store's own entry, which the checks below read again after each
    // rename, so a rename has to change that entry in place. Once the profile is deleted the
    // pointer must not be used, and the test looks the GUID up afresh.
    PadOverride *o = find_map(ensure_init(&kPsxPadSpec, psx_input_ini_path()), guid);
    ASSERT_NE(o, nullptr);
    // The player's setting of 130 does not go into the profile as it is: the stored deadzone is
    // 100.
    EXPECT_EQ(o->deadzone, 100);
    // A name made from the GUID does not count as custom; the flag marks names a user typed.
    EXPECT_EQ(o->name_custom, 0);
    // The rename dialog refuses an empty name; a typed one is stored as custom.
    ASSERT_TRUE(click(draw, "Rename Gamepad"));
    EXPECT_TRUE(contains(frames(draw), "Display name for this gamepad:"));
    // Calls the rename directly while the dialog stays open, so no typing has to be simulated. The
    // dialog is closed later with its Cancel button.
    psx_rename_pad_profile(m.get(), 0, "");
    EXPECT_EQ(o->name_custom, 0);
    psx_rename_pad_profile(m.get(), 0, "Couch pad");
    EXPECT_STREQ(m->pad_display_names[0], "Couch pad");
    // Reads the file itself, which shows that the rename is written at once and does not wait for
    // Save Profile.
    EXPECT_NE(lm_test::read_text(psx_input_ini_path()).find("Couch pad"), std::string::npos);
    ASSERT_TRUE(click(draw, "Cancel"));
    EXPECT_FALSE(contains(frames(draw), "Display name for this gamepad:"));
    // Deleting the profile puts both players of that pad on the keyboard.
    ASSERT_TRUE(click(draw, "Delete Gamepad"));
    EXPECT_EQ(find_map(ensure_init(&kPsxPadSpec, psx_input_ini_path()), guid), nullptr);
    EXPECT_EQ(m->settings.SourceP[0], 1);
    EXPECT_EQ(m->settings.SourceP[2], 1);
    EXPECT_TRUE(contains(frames(draw), "KEYBOARD BINDINGS - PLAYER 1"));
}

// A PlayStation player on a pad whose name is not known yet takes the one
// its GUID gives; with the PS1 Mouse or the GunCon offered the pad type is
// a row of its own.
TEST_F(PsxViewsTest, TheSourceSectionNamesThePadAndOffersItsType) {
    for (bool pointer : {false, true}) {
        SCOPED_TRACE(pointer);
        Model m;
        RecompLauncherCConfig c = lm_test::genesis_config(0);
        c.ps1_mouse_supported = pointer ? 1 : 0;
        init(m, "PlayStation", "psx", &c);
        const char *guid = "030000001234abcd5678efgh";
        // Each round starts from an empty pad list; otherwise the second one would append the same
        // pad again as a second entry.
        g_pad_count = 0;
        add_pad(3, "Gamepad", guid);
        launcher_model_set_source(m.get(), 0, 2, 3, "Gamepad", guid);
        // Empties the name after the source is set, so the text checked below can only have been
        // filled in by drawing the view.
        m->pad_display_names[0][0] = 0;
        auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
        const std::string text = frames(draw);
        // The expected literal is in two pieces on purpose: a hex escape takes in all hex digits
        // that follow, so "\xA6" joined to "5678efgh" would swallow "5678ef". The three escaped
        // bytes are the ellipsis in UTF-8.
        EXPECT_STREQ(m->pad_display_names[0],
                     "Controller \xE2\x80\xA6"
                     "5678efgh");
        EXPECT_EQ(contains(text, "Type"), pointer) << text;
    }
}

// The PlayStation 2 view says what Escape and Backspace do while binding;
// a pad on a profile without pad bindings ends the view after its source.
TEST_F(PsxViewsTest, PlayStation2NotesTheKeysAndStopsWithoutPadBindings) {
    Model m;
    init(m, "PLAYSTATION 2", "ps2");
    auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text,
                         "Escape opens settings. While rebinding, Escape cancels and "
                         "Backspace clears the binding."))
        << text;
    EXPECT_TRUE(contains(text, "BINDINGS - PLAYER 1")) << text;
    // Changes a local copy, since the profile itself is shared by the whole program. The model
    // points at the copy only for the second drawing and is set back at the end, because the copy
    // is destroyed before the model.
    LauncherSystemProfile no_pad_bindings = kSystemProfilePs2;
    no_pad_bindings.pad_mapping = 0;
    m->profile = &no_pad_bindings;
    const char *guid = "030000001234abcd5678efgh";
    g_pad_count = 0;
    add_pad(3, "Gamepad", guid);
    launcher_model_set_source(m.get(), 0, 2, 3, "Gamepad", guid);
    text = frames(draw);
    EXPECT_TRUE(contains(text, "CONTROLLER - PLAYER 1")) << text;
    // The check looks for the bare word, so it covers both the keyboard and the gamepad heading.
    EXPECT_FALSE(contains(text, "BINDINGS")) << text;
    EXPECT_FALSE(contains(text, "Escape opens settings.")) << text;
    m->profile = &kSystemProfilePs2;
}

TEST_F(PsxViewsTest, GamepadMapAllAsksForTheFirstInputOnThePad) {
    Model m;
    init(m, "PlayStation", "psx");
    add_pad(1, "DualPad", "03000000aaaa0000bbbb0000cccc0000");
    launcher_model_set_source(m.get(), 0, 2, 1, "DualPad", "03000000aaaa0000bbbb0000cccc0000");
    auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
    ASSERT_TRUE(click(draw, "Map All Bindings"));
    ASSERT_TRUE(m->capture.active && m->capture.for_pad && m->capture.map_all_active);
    const std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "[ press a"));  // the 140 px button clips the rest
    EXPECT_TRUE(contains(text, "Map an input to Up (Esc cancels, Backspace unbinds)"));
    // The keyboard player's rename and delete buttons take no clicks.
    launcher_model_cancel_capture(m.get());
    launcher_model_set_source(m.get(), 0, 1, 0, nullptr, nullptr);
    // The click itself succeeds because the button is still drawn for a keyboard player; what must
    // not happen is the dialog opening.
    ASSERT_TRUE(click(draw, "Rename Gamepad"));
    EXPECT_FALSE(contains(frames(draw), "Display name for this gamepad:"));
}

// One opened controller, instance 7, whose button 0 the test holds.
int s_held = 0;
// Only the address matters: it stands for the opened controller, and none of the functions below
// reads the value.
int s_handle = 7;
// The entries are matched by position, so their order has to follow the members of LauncherPadApi.
// Nearly all answers are constant; the one that changes is the button query, which reports s_held
// for button 0 and 0 for every other button. That lets a test hold and release a button without
// hardware.
const LauncherPadApi kHeldPadApi = {
    [] { return 1; },
    [](int) { return 1; },
    [](int) { return 7; },
    [](int) -> const char * { return "Held Pad"; },
    [](int, char *out, size_t n) {
        std::snprintf(out, n, "%s", "03000000dddd0000eeee0000ffff0000");
    },
    [](int) -> void * { return &s_handle; },
    [](void *) {},
    [](void *) -> const char * { return nullptr; },
    [](void *) -> const char * { return nullptr; },
    [](void *, char *out, size_t n) { std::snprintf(out, n, "%s", ""); },
    [](void *) { return 0; },
    [](void *, int) { return -1; },
    [](void *, float *) { return -1; },
    [](void *, int b) { return b == 0 ? s_held : 0; },
    [](void *, int) { return 0; },
};

TEST_F(PsxViewsTest, MapAllWaitsForTheHeldPadToComeToRest) {
    // The table is installed before polling, so the poll finds the one controller described above
    // and fills g_pads[0], whose GUID is used for the player's source. The shutdown in between
    // makes the poll start without devices from earlier.
    launcher_input_set_api(&kHeldPadApi);
    launcher_input_shutdown();
    ASSERT_EQ(launcher_input_poll(0), 1);
    Model m;
    init(m, "PlayStation", "psx");
    launcher_model_set_source(m.get(), 0, 2, 7, "Held Pad", g_pads[0].guid);
    // The button must be held before the click: Map All looks at the pad as it starts and waits
    // for a release if something is pressed.
    s_held = 1;
    auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
    ASSERT_TRUE(click(draw, "Map All Bindings"));
    ASSERT_TRUE(m->capture.active && m->capture.map_all_pad_step);
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "[ release"));
    EXPECT_TRUE(contains(text, "Release Button (Esc cancels, Backspace unbinds)"));
    // A press while still held stores nothing; the release lets it go on.
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 7;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
    // try_capture returns true because the press is consumed, yet the step stays at the first
    // input. Consumed and stored are two different things throughout this test.
    ASSERT_TRUE(try_capture(m.get(), e));
    EXPECT_EQ(m->capture.index, kPsxGamepadBindOrder[0]);
    // The state is changed before the release event is sent, since the wait ends when the pad,
    // asked through the table, reports nothing held.
    s_held = 0;
    e.type = SDL_CONTROLLERBUTTONUP;
    ASSERT_TRUE(try_capture(m.get(), e));
    EXPECT_FALSE(m->capture.map_all_pad_step);
    EXPECT_TRUE(contains(frames(draw), "Map an input to Up"));
    // Up takes only the d-pad's up; then Map All asks for the next input.
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    // Button A is also consumed without moving on, so the index still points at the first input.
    ASSERT_TRUE(try_capture(m.get(), e));
    EXPECT_EQ(m->capture.index, kPsxGamepadBindOrder[0]);
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
    ASSERT_TRUE(try_capture(m.get(), e));
    EXPECT_EQ(m->capture.index, kPsxGamepadBindOrder[1]);
    EXPECT_TRUE(m->capture.map_all_active);
    // Backspace unbinds Down in input.ini and goes on.
    ASSERT_TRUE(try_capture(m.get(), key(SDL_SCANCODE_BACKSPACE)));
    EXPECT_EQ(m->capture.index, kPsxGamepadBindOrder[2]);
    // Loads the store again and rebuilds the labels from it. Label 0 is Up, bound to "dpup" by the
    // accepted press, and label 1 is Down, emptied by Backspace.
    launcher_binds_load_current(&launcher_entry_binds());
    launcher_entry_reload_labels(m.get());
    EXPECT_STREQ(launcher_entry_binds().pad_labels[0][1], "(unbound)");
    EXPECT_STREQ(launcher_entry_binds().pad_labels[0][0], "dpup");
    // Shuts down while the test's table is still installed, so the controller is closed through
    // the same functions that opened it. Only then is the table taken out.
    launcher_input_shutdown();
    launcher_input_set_api(nullptr);
    g_pad_count = 0;
}

// ---- Device options ------------------------------------------------------------------------

TEST_F(PsxViewsTest, DeviceOptionsFollowThePlayersPointerAndPortType) {
    FakeProvider mods;
    // Marks an option as belonging to a device. An option that is not passed through this helper,
    // such as "video.tint", keeps device_bound at 0 and must never appear in the lists below.
    auto device = [](RecompLauncherCModOption &o, int pointer, int port_type, const char *group) {
        o.device_bound = 1;
        o.device_pointer = pointer;
        o.device_port_type = port_type;
        std::snprintf(o.device_group, sizeof o.device_group, "%s", group);
    };
    {
        FakeProvider::Feature &f = mods.add("psx.gun", "aim", "Aim");
        device(FakeProvider::option(f, "gun.recoil", "Recoil kick"), 4, 0, "Light gun");
        device(FakeProvider::option(f, "pad.rumble", "Rumble strength"), 0, 0, "");
        FakeProvider::option(f, "video.tint", "Screen tint");
        device(FakeProvider::option(f, "pad.analog", "Analog sticks"), 0, 2, "Pad");
    }
    {
        FakeProvider::Feature &f = mods.add("psx.sight", "sight", "Sight");
        device(FakeProvider::option(f, "gun.sight", "Sight colour"), 4, 0, "Light gun");
    }
    {
        // The trailing 0 adds the feature disabled. Its option would suit the light gun in every
        // other respect, so its absence shows that the feature's state is checked.
        FakeProvider::Feature &f = mods.add("psx.off", "off", "Off", 0);
        device(FakeProvider::option(f, "gun.ghost", "Ghost option"), 4, 0, "Light gun");
    }
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.guncon_supported = 1;
    c.mod_provider = &mods.table;
    Model m;
    init(m, "PlayStation", "psx", &c);
    verified(m);
    launcher_model_set_source(m.get(), 0, 4, 0, nullptr, nullptr);
    ASSERT_EQ(launcher_model_port_type_pointer(m.get(), 0), 4);
    DeviceOption list[8];
    // Of the six options two remain, in the order the features were added. "pad.rumble" and
    // "pad.analog" drop out because they name no pointer while the player uses pointer 4.
    ASSERT_EQ(controller_device_options(m.get(), 0, list, 8), 2);
    EXPECT_STREQ(list[0].option.id, "gun.recoil");
    EXPECT_STREQ(list[1].option.id, "gun.sight");
    auto draw = [&] { draw_controller_device_options(m.get(), 0); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "LIGHT GUN"));
    // Equal first and last positions mean the heading does not occur twice, although its two
    // options come from different features.
    EXPECT_EQ(text.find("LIGHTGUN"), text.rfind("LIGHTGUN"));  // one section for both
    EXPECT_TRUE(contains(text, "Recoil kick"));
    EXPECT_TRUE(contains(text, "Sight colour"));
    EXPECT_FALSE(contains(text, "Rumble strength"));
    EXPECT_FALSE(contains(text, "Ghost option"));
    // On the keyboard: the options that need no pointer, by port type.
    launcher_model_set_source(m.get(), 0, 1, 0, nullptr, nullptr);
    m->settings.PortTypeP[0] = 0;
    // With port type 0 only "pad.rumble" fits; "pad.analog" asks for type 2. Having an empty
    // group, it is drawn under the general heading DEVICE.
    ASSERT_EQ(controller_device_options(m.get(), 0, list, 8), 1);
    EXPECT_STREQ(list[0].option.id, "pad.rumble");
    text = frames(draw);
    EXPECT_TRUE(contains(text, "DEVICE"));
    EXPECT_FALSE(contains(text, "Recoil kick"));
    m->settings.PortTypeP[0] = 2;
    // An option's port type of 0 fits any port, so after the change to type 2 "pad.rumble" stays
    // and "pad.analog" joins it as the second entry.
    ASSERT_EQ(controller_device_options(m.get(), 0, list, 8), 2);
    EXPECT_STREQ(list[1].option.id, "pad.analog");
    // A provider that cannot set options draws nothing.
    mods.table.set_option = nullptr;
    EXPECT_EQ(controller_device_options(m.get(), 0, list, 8), 0);
}

// ---- NES camera keys and Zapper -----------------------------------------------------------

TEST_F(PsxViewsTest, CameraKeysCaptureUnbindAndReset) {
    FakeProvider mods;
    // The section hangs on this flag of an enabled feature, and the feature's name is what appears
    // in the "Toggle" row.
    mods.add("nes.voxel", "voxel", "Voxel 3D").record.adds_camera_input = 1;
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.mod_provider = &mods.table;
    Model m;
    init(m, "NINTENDO ENTERTAINMENT SYSTEM", "nes", &c);
    auto draw = [&] { draw_controller_device_sections(m.get(), theme_, 0); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "3D CAMERA"));
    EXPECT_TRUE(contains(text, "Toggle Voxel 3D"));
    EXPECT_TRUE(contains(text, "Right stick up"));
    EXPECT_TRUE(contains(text, "Keypad 8"));  // look up's default
    // Only player 1 has the camera section.
    EXPECT_FALSE(contains(frames([&] { draw_controller_device_sections(m.get(), theme_, 1); }),
                          "3D CAMERA"));
    ASSERT_TRUE(click(draw, "Keypad 8"));
    // A camera key waits under a flag of its own and leaves capture.active false, so code asking
    // whether any capture is running has to look at both. Index 0 is look_up, as the file shows
    // afterwards.
    ASSERT_TRUE(m->capture.camera);
    EXPECT_EQ(m->capture.camera_key, 0);
    EXPECT_FALSE(m->capture.active);
    text = frames(draw);
    EXPECT_TRUE(contains(text, "[ press a key... ]"));
    EXPECT_TRUE(contains(text, "Listening... (Esc cancels, Backspace unbinds)"));
    // A mouse click is swallowed while the camera key waits.
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = 1;
    EXPECT_TRUE(try_capture(m.get(), mouse));
    EXPECT_TRUE(m->capture.camera);
    ASSERT_TRUE(try_capture(m.get(), key(SDL_SCANCODE_I)));
    EXPECT_FALSE(m->capture.camera);
    EXPECT_STREQ(launcher_entry_binds().camera_labels[0], "I");
    EXPECT_NE(lm_test::read_text(keybinds_).find("look_up = I"), std::string::npos);
    // Backspace unbinds; nothing is waiting afterwards.
    m->capture.camera = true;
    // The capture is started by hand instead of by a click; index 11 is the key stored as
    // "toggle".
    m->capture.camera_key = 11;
    ASSERT_TRUE(try_capture(m.get(), key(SDL_SCANCODE_BACKSPACE)));
    EXPECT_NE(lm_test::read_text(keybinds_).find("toggle = None"), std::string::npos);
    // With nothing waiting, the key is not consumed and stays available to the rest of the
    // launcher.
    EXPECT_FALSE(try_capture(m.get(), key(SDL_SCANCODE_O)));
    ASSERT_TRUE(click(draw, "Reset Camera Bindings"));
    const std::string file = lm_test::read_text(keybinds_);
    EXPECT_NE(file.find("look_up = Keypad 8"), std::string::npos) << file;
    EXPECT_NE(file.find("toggle = Keypad 0"), std::string::npos) << file;
    // A disabled camera feature shows no section.
    mods.features[0].record.enabled = 0;
    // The model is not set up again, so the section disappears simply because drawing asks the
    // provider for its features anew.
    EXPECT_FALSE(contains(frames(draw), "3D CAMERA"));
}

TEST_F(PsxViewsTest, ZapperSwitchesReachTheBindingsFileOrTheSettings) {
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.zapper_supported = 1;
    Model m;
    init(m, "NINTENDO ENTERTAINMENT SYSTEM", "nes", &c);
    ASSERT_TRUE(m->cap_zapper);
    auto draw = [&] { draw_controller_config_view(m.get(), theme_); };
    std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "ZAPPER (LIGHT GUN)"));
    EXPECT_TRUE(contains(text, "move to aim, left-click to fire."));
    ASSERT_EQ(launcher_entry_binds().zapper_mouse, 1);
    ASSERT_TRUE(click(draw, "Mouse acts as the Zapper"));
    EXPECT_EQ(launcher_entry_binds().zapper_mouse, 0);
    std::string file = lm_test::read_text(keybinds_);
    EXPECT_NE(file.find("mouse = false"), std::string::npos) << file;
    // The crosshair was never touched, but its value is written out along with the mouse switch.
    EXPECT_NE(file.find("crosshair = true"), std::string::npos) << file;
    // Drops the store in memory and opens it again from the file, so the 0 read next must have
    // come from disk.
    nes_binds_forget();
    vui_nes_binds_init(keybinds_.c_str());
    EXPECT_EQ(nes_binds_store()->zapper_mouse, 0);
    // In config.ini mode the switch sets the settings' override instead.
    m->settings_supported = true;
    ASSERT_TRUE(click(draw, "Show crosshair (hides the OS cursor)"));
    EXPECT_EQ(m->settings.ZapperCrosshair, -1);
    EXPECT_EQ(m->settings.ZapperMouse, 0);
    // The text read before the click is compared with the file after it: in this mode the bindings
    // file is left alone.
    EXPECT_EQ(lm_test::read_text(keybinds_), file);
    // The Genesis configuration has no Zapper.
    Model g;
    init(g, "SEGA GENESIS", "genesis");
    EXPECT_FALSE(contains(frames([&] { draw_controller_config_view(g.get(), theme_); }), "ZAPPER"));
}

// ---- PlayStation settings pages ------------------------------------------------------------

TEST(PsxPages, ColumnsAndOptionCards) {
    // The limits belong to the wider layout: 839 gives one column and 840 already two, 1499 gives
    // two and 1500 three.
    EXPECT_EQ(psx_settings_columns(839.0f), 1);
    EXPECT_EQ(psx_settings_columns(840.0f), 2);
    EXPECT_EQ(psx_settings_columns(1499.0f), 2);
    EXPECT_EQ(psx_settings_columns(1500.0f), 3);
    FakeProvider mods;
    mods.add("psx.runtime.settings", "display", "Display");
    RecompLauncherCConfig c = lm_test::genesis_config(0);
    c.console_name = "PlayStation";
    c.mod_provider = &mods.table;
    Model m;
    m.init(c, "");
    // The feature is looked at before the option's name: "audio.reverb" lands on the PGXP card
    // under the feature "pgxp" but on Audio under "general".
    struct Case {
        const char *feature, *option, *card;
    } const cases[] = {
        {"pgxp", "audio.reverb", "PGXP"},
        {"display", "video.pgxp_vertex_cache", "Display"},  // no "pgxp" feature yet
        {"general", "audio.reverb", "Audio"},
        {"general", "controller.rumble", "Input"},
        {"display", "video.geometry_correction", "Picture"},
        {"display", "video.perspective_texturing", "Picture"},
        {"general", "video.fast_boot", "System"},
        {"general", "video.bios_hle", "System"},
        {"general", "runtime.cpu_overclock", "System"},
        {"general", "memcard.autosave", "System"},
        {"general", "video.low_latency_input", "System"},
        {"display", "video.dithering", "Image"},
        {"display", "video.fov_scale", "Image"},
        {"display", "video.bloom", "Effects"},
        {"display", "video.crt", "Effects"},
    };
    for (const Case &k : cases)
        EXPECT_STREQ(psx_option_card(m.get(), k.feature, k.option), k.card) << k.option;
    mods.add("psx.runtime.settings", "pgxp", "PGXP");
    // The same option as in the second row of the table moves from Display to PGXP tuning once the
    // feature exists, so the answer depends on the provider's current list and not on the names
    // alone.
    EXPECT_STREQ(psx_option_card(m.get(), "display", "video.pgxp_vertex_cache"), "PGXP tuning");
    EXPECT_TRUE(psx_has_pgxp_page(m.get()));
    // A "pgxp" feature of another package makes no page.
    mods.features.back().record.package_id[0] = 'x';
    EXPECT_FALSE(psx_has_pgxp_page(m.get()));
}

class PsxPagesTest : public PsxViewsTest {
protected:
    // Takes the provider by reference because the configuration gets the address of its table; the
    // caller's object has to outlive the model. The disc is marked as verified as well, so the
    // page's switches can work.
    void make(Model &m, FakeProvider &mods) {
        RecompLauncherCConfig c = lm_test::genesis_config(0);
        c.mod_provider = &mods.table;
        init(m, "PlayStation", "psx", &c);
        verified(m);
    }
};

TEST_F(PsxPagesTest, RuntimeRowsFallIntoTheirCardsAndHeadings) {
    FakeProvider mods;
    {
        FakeProvider::Feature &f = mods.add("psx.runtime.settings", "general", "General");
        std::snprintf(f.record.group, sizeof f.record.group, "%s", "Runtime");
        FakeProvider::option(f, "audio.reverb", "Reverb amount");
        FakeProvider::option(f, "runtime.fast_cd", "Fast disc reads",
                             "Runtime");  // feature's group
        FakeProvider::option(f, "memcard.slots", "Card slots", "Memory cards");
        FakeProvider::option(f, "memcard.sync", "Card sync", "Memory cards");
        FakeProvider::option(f, "controller.rumble", "Rumble", "General");  // feature's name
        FakeProvider::option(f, "video.hidden", "Hidden row").hidden = 1;
    }
    {
        FakeProvider::Feature &f = mods.add("psx.runtime.settings", "display", "Display");
        FakeProvider::option(f, "video.pgxp_vertex_cache", "Vertex cache");
        FakeProvider::option(f, "video.dithering", "Dither mode");
        FakeProvider::option(f, "video.bloom", "Bloom glow");
    }
    {
        FakeProvider::Feature &f = mods.add("psx.enhancement.crt-filter", "crt", "CRT filter", 0);
        FakeProvider::option(f, "crt.curve", "Screen curve");
        std::snprintf(f.record.status, sizeof f.record.status, "%s", "Needs a restart.");
    }
    Model m;
    make(m, mods);
    // "Memory cards" is listed once for its two options. "Runtime" and "General" give no heading,
    // since they merely repeat the group and the name of the feature itself.
    EXPECT_EQ(psx_page_headings(m.get(), "general"), std::vector<std::string>{"Memory cards"});
    // Only "runtime.fast_cd" counts. The two memcard options would also go to System by their
    // names, but having a heading of their own takes them out of the card, so the result is 1 and
    // not 3. They are counted by heading further down, with no card given.
    EXPECT_EQ(psx_runtime_rows(m.get(), "general", "System", nullptr, false), 1);
    EXPECT_EQ(psx_runtime_rows(m.get(), "general", "Audio", nullptr, false), 1);
    EXPECT_EQ(psx_runtime_rows(m.get(), "general", "Input", nullptr, false), 1);
    EXPECT_EQ(psx_runtime_rows(m.get(), "general", nullptr, "Memory cards", false), 2);
    EXPECT_EQ(psx_runtime_rows(m.get(), "general", "Effects", nullptr, false), 0);  // hidden
    std::string text = frames([&] { draw_psx_settings_page(m.get(), theme_, 0); });
    EXPECT_TRUE(contains(text, "Picture preset"));
    EXPECT_TRUE(contains(text, "Reverb amount"));
    EXPECT_TRUE(contains(text, "Fast disc reads"));
    EXPECT_TRUE(contains(text, "MEMORY CARDS"));
    EXPECT_TRUE(contains(text, "Card sync"));
    EXPECT_FALSE(contains(text, "Hidden row"));
    // Without a "pgxp" feature the tuning rows sit under the Display card.
    text = frames([&] { draw_psx_settings_page(m.get(), theme_, 1); });
    EXPECT_FALSE(contains(text, "Picture preset"));
    EXPECT_TRUE(contains(text, "IMAGE QUALITY"));
    EXPECT_TRUE(contains(text, "EFFECTS AND PRESENTATION"));
    EXPECT_TRUE(contains(text, "PGXP tuning"));
    EXPECT_TRUE(contains(text, "Vertex cache"));
    EXPECT_TRUE(contains(text, "Dither mode"));
    EXPECT_TRUE(contains(text, "Bloom glow"));
    EXPECT_TRUE(contains(text, "CRT filter"));
    EXPECT_TRUE(contains(text, "Screen curve"));
    // With one, they move to the PGXP page.
    mods.add("psx.runtime.settings", "pgxp", "PGXP");
    // The model stays as it is; only the provider has gained a feature, and the next drawing of
    // the page already follows it.
    text = frames([&] { draw_psx_settings_page(m.get(), theme_, 1); });
    EXPECT_FALSE(contains(text, "Vertex cache"));
    text = frames([&] { draw_psx_settings_page(m.get(), theme_, 2); });
    EXPECT_TRUE(contains(text, "PGXP CPU AND CULLING"));
    EXPECT_TRUE(contains(text, "PGXP tuning"));
    EXPECT_TRUE(contains(text, "Vertex cache"));
}

TEST_F(PsxPagesTest, PackageGroupSwitchesItsFeature) {
    FakeProvider mods;
    {
        // Added disabled, so the first click has to switch it on. Its option is drawn all the
        // same.
        FakeProvider::Feature &f = mods.add("psx.enhancement.pgxp", "cpu", "CPU culling", 0);
        FakeProvider::option(f, "pgxp.cpu", "CPU propagation");
    }
    Model m;
    make(m, mods);
    float right = 0.0f;
    auto draw = [&] {
        psx_package_group(m.get(), theme_, "psx.enhancement.pgxp");
        // Taken inside the drawing function because the window's position and content width refer
        // to the window being drawn at that moment.
        right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    };
    const std::string text = frames(draw);
    EXPECT_TRUE(contains(text, "CPU culling"));
    EXPECT_TRUE(contains(text, "CPU/culling add-on"));
    EXPECT_TRUE(contains(text, "CPU propagation"));
    const ImVec2 label = text_position("CPU/culling add-on");
    ASSERT_GT(label.x, 0.0f);
    // The switch has no text to click on, so its place is computed: half a frame height in from
    // the right edge, level with the label. The check on label.x before this makes sure that the
    // label was found.
    ASSERT_TRUE(click_at(draw, ImVec2(right - ImGui::GetFrameHeight() / 2.0f, label.y)));
    EXPECT_EQ(mods.enables, std::vector<std::string>{"psx.enhancement.pgxp/cpu=on"});
    // Without a verified disc nothing can be switched.
    m->disc_verify.disc_verdict = 0;
    // Removes the entry left by the first click, so an empty list proves that the second one sent
    // nothing.
    mods.enables.clear();
    ASSERT_TRUE(click_at(draw, ImVec2(right - ImGui::GetFrameHeight() / 2.0f, label.y)));
    EXPECT_TRUE(mods.enables.empty());
}

}  // namespace
