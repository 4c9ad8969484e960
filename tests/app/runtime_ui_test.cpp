/*
 * Drives the in-game settings menu through its public calls, feeding it key and pointer input and
 * checking the view, the configuration globals, the settings file and the drawn pixels. The Menu
 * fixture works on the application's shared globals, so it resets them around each test and points
 * saving at a temporary directory. Other tests build menus from a RuntimeMenuConfig of their own
 * to cover folders, confirmation and text. The last group covers the hold-to-load notice: its
 * picture, its rectangle, and its drawing through an SDL renderer, which takes the running hold
 * from global state.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/app_services.h"
#include "app/runtime_ui.h"
#include "app/runtime_ui_bridge.h"
#include "input/pad_input.h"
#include "state/local_states.h"
#include "test_util.h"

namespace {

// Paths handed to the fake save and load services. They sit at file scope so that the lambdas can
// reach them without a capture, which keeps those lambdas convertible to plain function pointers.
std::vector<std::string> s_saved, s_loaded;

// Whether the input layer withholds gameplay input: player 1's automatic
// Right press (from frame 1) reaches the pad word only while it does not.
bool gameplay_withheld() {
    // Frame 5 lies past the first press at frame 1, so Right is due on this frame and its absence
    // from the pad word tells that input is held back.
    pad_input_set_auto_presses(0, 1);
    pad_input_set_frame(5);
    SimInput in;
    collect_sim_input(&in);
    // The automatic presses are global and outlive this call, so they are switched off before the
    // result is returned.
    pad_input_set_auto_presses(0, 0);
    return (in.pad[0] & kPadRight) == 0;
}

// Each test gets a fresh, closed menu. A test may change the configuration, the quick-state slot
// or the services freely, because SetUp sets them all again.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        app_config_defaults(&g_app_config);
        s_runtime_ui = {};
        s_quickstate_slot = 1;
        app_services_reset_defaults();
        input_gameplay_capture_changed(nullptr, 0);
        s_saved.clear();
        s_loaded.clear();
        // This must precede the first press: a changed value is written to s_settings_path at
        // once, and the write has to land in the temporary directory.
        std::snprintf(s_settings_path, sizeof s_settings_path, "%s",
                      dir.file("settings.ini").c_str());
        menu = app_runtime_ui_create();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        recomp_runtime_ui_destroy(menu);
        // s_runtime_ui keeps its own pointer to the menu, which would dangle after the destroy
        // above.
        s_runtime_ui.menu = nullptr;
        s_settings_path[0] = 0;
        app_services_reset_defaults();
        input_gameplay_capture_changed(nullptr, 0);
    }
    // Sends a key-down event; no test sends the matching key-up. With repeat = 1 it stands for the
    // auto-repeat of a held key, which still steps a value but does not open a closed menu.
    void press(int input, int repeat = 0) {
        recomp_runtime_ui_handle_input(menu, input, 1, repeat);
    }
    // Returns a snapshot, not a live view. Loops that wait for the cursor to arrive must call it
    // again after each press.
    RuntimeMenuView view() {
        RuntimeMenuView v;
        recomp_runtime_ui_view(menu, &v);
        return v;
    }
    // Opens the menu on the named page.
    void open_page(const char *page) {
        // If the menu is already open it must be showing the page list: inside a page Down moves
        // between rows, so the page would not change and the loop below would not end. A misspelt
        // page name loops for the same reason. Down wraps, so going from page 2 to page 1 takes
        // five presses: 3, 4, 5, 0, 1.
        if (!recomp_runtime_ui_is_open(menu)) press(kMenuInToggle);
        while (std::strcmp(recomp_runtime_ui_page_name(menu, view().page), page) != 0)
            press(kMenuInDown);
        press(kMenuInConfirm);
    }
    // Moves the cursor to the row with this key on the page that is open. Disabled rows can be
    // reached too, which the window scale test relies on.
    void select(const char *key) {
        for (int r = 0; r < view().row_count; r++) {
            const RuntimeMenuItem *it = recomp_runtime_ui_page_entry(menu, r, nullptr, 0);
            // A folder row has no item and yields null, so the pointer is tested before its key is
            // read.
            if (it && !std::strcmp(it->key, key)) {
                while (view().row != r) press(kMenuInDown);
                return;
            }
        }
        // FAIL returns from this helper only; the calling test carries on with the cursor where it
        // was.
        FAIL() << key;
    }
    // Returns the text the menu shows for an item. It searches the whole item list instead of the
    // open page, so it also works while the menu is closed or on another page.
    std::string value(const char *key) {
        for (int i = 0; i < recomp_runtime_ui_item_count(menu); i++) {
            const RuntimeMenuItem *it = recomp_runtime_ui_item(menu, i);
            if (!std::strcmp(it->key, key)) {
                char v[96];
                recomp_runtime_ui_item_value(menu, it, v);
                return v;
            }
        }
        // A key that is not found gives a text that makes the caller's comparison fail with a
        // readable message.
        return "(none)";
    }
    app_test::TempDir dir;
    // Owned by the fixture: created in SetUp and destroyed in TearDown.
    RuntimeMenu *menu = nullptr;
};

// Other tests address items by their index in this list: 1 is the window scale, 7 the internal
// resolution and 9 the state save. Inserting an item shifts those numbers and they must be changed
// together.
TEST_F(Menu, TheGenesisMenuHasItsItemsAndPagesInOrder) {
    const char *keys[] = {"display.fullscreen",  "display.window_scale",
                          "display.view_mode",   "graphics.linear_filter",
                          "audio.volume",        "system.resume",
                          "audio.bypass_filter", "video.internal_resolution",
                          "states.slot",         "states.save",
                          "states.load"};
    // Fatal on purpose: with fewer items the loop below would read a key through an item that is
    // not there.
    ASSERT_EQ(recomp_runtime_ui_item_count(menu), 11);
    for (int i = 0; i < 11; i++) EXPECT_STREQ(recomp_runtime_ui_item(menu, i)->key, keys[i]);
    const char *pages[] = {"Display", "Graphics", "Audio", "System", "Video", "Save states"};
    EXPECT_EQ(view().page_count, 6);
    for (int i = 0; i < 6; i++) EXPECT_STREQ(recomp_runtime_ui_page_name(menu, i), pages[i]);
    EXPECT_EQ(recomp_runtime_ui_item(menu, 1)->max, 8);
    EXPECT_EQ(value("display.view_mode"), "Native");
}

TEST_F(Menu, OpeningNavigationAndClosing) {
    EXPECT_FALSE(recomp_runtime_ui_is_open(menu));
    press(kMenuInBack);  // closed: only the toggle opens
    EXPECT_FALSE(recomp_runtime_ui_is_open(menu));
    // A toggle key still held down from earlier must not open the menu by its repeats.
    press(kMenuInToggle, 1);
    EXPECT_FALSE(recomp_runtime_ui_is_open(menu));
    press(kMenuInToggle);
    EXPECT_TRUE(recomp_runtime_ui_is_open(menu));
    EXPECT_TRUE(gameplay_withheld());
    // Up from the first page wraps to the last of the six.
    press(kMenuInUp);
    EXPECT_STREQ(recomp_runtime_ui_page_name(menu, view().page), "Save states");
    // Down wraps the other way, back to Display, whose three rows are the ones counted below.
    press(kMenuInDown);
    press(kMenuInConfirm);
    EXPECT_EQ(view().in_rows, 1);
    EXPECT_EQ(view().row_count, 3);
    press(kMenuInUp);
    EXPECT_EQ(view().row, 2);  // wraps
    // Back leaves one level at a time: the first press goes from the rows to the page list, the
    // second closes the menu.
    press(kMenuInBack);
    EXPECT_EQ(view().in_rows, 0);
    EXPECT_TRUE(recomp_runtime_ui_is_open(menu));
    press(kMenuInBack);
    EXPECT_FALSE(recomp_runtime_ui_is_open(menu));
    EXPECT_FALSE(gameplay_withheld());
}

// Volume stops at its limit while the view mode wraps around; both kinds of adjustment go through
// the same Left and Right keys.
TEST_F(Menu, AdjustingValues) {
    g_app_config.volume = 100;
    open_page("Audio");
    select("audio.volume");
    press(kMenuInRight);
    EXPECT_EQ(g_app_config.volume, 100);
    // Each press is a step of 5 and repeats count in full, so three of them take 100 to 85.
    press(kMenuInLeft);
    press(kMenuInLeft, 1);
    press(kMenuInLeft, 1);
    EXPECT_EQ(g_app_config.volume, 85);
    EXPECT_STREQ(view().status_text, "Saved");
    // Nothing is drawn in this test, so the countdown still stands at its starting value.
    EXPECT_EQ(view().status_frames, 90);
    // Every change is written at once.
    EXPECT_NE(app_test::read_text(dir.file("settings.ini")).find("volume = 85\n"),
              std::string::npos);
    // Six more steps of 5 take 85 to 55.
    for (int i = 0; i < 6; i++) press(kMenuInLeft);
    EXPECT_EQ(g_app_config.volume, 55);
    // The mixer's volume follows the setting at once on a scale where 100 percent is 256: 55
    // percent is 140.8, cut to 140.
    EXPECT_EQ(g_app_master_volume, 140);

    // Leaves the rows for the page list, which open_page needs when the menu is already open.
    press(kMenuInBack);
    open_page("Graphics");
    select("graphics.linear_filter");
    press(kMenuInConfirm);
    press(kMenuInConfirm, 1);
    press(kMenuInConfirm, 1);
    EXPECT_EQ(g_app_config.linear_filter, 1);

    press(kMenuInBack);
    open_page("Display");
    select("display.view_mode");
    // Written behind the menu's back: the next line shows that the row reads the current state
    // instead of a copy of its own.
    s_runtime_ui.view_mode = 2;
    EXPECT_EQ(value("display.view_mode"), "Adaptive");
    // Mode 2 is the last one, so Right goes on to 0.
    press(kMenuInRight);
    EXPECT_EQ(s_runtime_ui.view_mode, 0);
    press(kMenuInRight);
    EXPECT_EQ(s_runtime_ui.view_mode, 1);
    // Choosing mode 1 also has to reach the widescreen state that lies outside the menu, here the
    // switch and the cell count.
    EXPECT_EQ(s_ws_user_on, 1);
    EXPECT_EQ(s_ws_user_cells, 8);
}

// A disabled row keeps its place and can hold the cursor, but ignores adjustment. Whether it is
// enabled follows the current fullscreen value, so leaving fullscreen from the row above makes it
// work again without reopening the page.
TEST_F(Menu, WindowScaleIsDisabledWhileFullscreen) {
    g_app_config.fullscreen = 1;
    g_app_config.window_scale = 3;
    open_page("Display");
    select("display.window_scale");
    EXPECT_FALSE(recomp_runtime_ui_item_enabled(menu, recomp_runtime_ui_item(menu, 1)));
    press(kMenuInRight);
    EXPECT_EQ(g_app_config.window_scale, 3);
    select("display.fullscreen");
    press(kMenuInLeft);
    EXPECT_EQ(g_app_config.fullscreen, 0);
    select("display.window_scale");
    press(kMenuInRight);
    EXPECT_EQ(g_app_config.window_scale, 4);
}

// Calls the bridge's get and set directly, without the menu's own limits in front. One item is
// copied and only its key replaced, so the different answers below come from the key alone.
TEST_F(Menu, BridgeKeysAndRefusals) {
    const RuntimeMenuItem internal = *recomp_runtime_ui_item(menu, 7);
    // Starts outside the valid choices, so that a get which reports success without storing a
    // value is noticed.
    int v = -1;
    // A scale of 3 can come from elsewhere but is not among the row's choices. It is reported as
    // choice 0 and shown as Native, and the stored 3 is not touched by reading it.
    g_app_config.internal_scale = 3;
    EXPECT_EQ(runtime_ui_get(nullptr, &internal, &v), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(value("video.internal_resolution"), "Native");
    // The value passed is the index of a choice, not the scale: 7 is refused, while 4 is taken and
    // stores a scale of 16.
    EXPECT_EQ(runtime_ui_set(nullptr, &internal, 7), 0);
    EXPECT_EQ(runtime_ui_set(nullptr, &internal, 4), 1);
    EXPECT_EQ(g_app_config.internal_scale, 16);
    RuntimeMenuItem other = internal;
    other.key = "states.slot";
    // Slot 9 is the highest accepted; 10 is refused.
    EXPECT_EQ(runtime_ui_set(nullptr, &other, 10), 0);
    EXPECT_EQ(runtime_ui_set(nullptr, &other, 9), 1);
    EXPECT_EQ(s_quickstate_slot, 9);
    other.key = "video.presentation_rate";
    // A stored rate of -1 is reported as choice 3. The key can be read here, yet setting it to 1
    // is refused.
    g_app_config.presentation_rate = -1;
    EXPECT_EQ(runtime_ui_get(nullptr, &other, &v), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(runtime_ui_set(nullptr, &other, 1), 0);
    other.key = "mods.widescreen.aspect";
    EXPECT_EQ(runtime_ui_set(nullptr, &other, 1), 0);
    // An unknown key is refused by both directions with 0, without touching the configuration.
    other.key = "no.such.key";
    EXPECT_EQ(runtime_ui_get(nullptr, &other, &v), 0);
    EXPECT_EQ(runtime_ui_set(nullptr, &other, 1), 0);
    // The conversion limits its input to 0 to 100 first, so -5 gives 0 and 150 gives the full 256.
    EXPECT_EQ(app_master_volume_of(-5), 0);
    EXPECT_EQ(app_master_volume_of(150), 256);
}

TEST_F(Menu, ResumeClosesTheMenu) {
    open_page("System");
    // Resume is the first row of the page, where the cursor starts, so no select call is needed.
    press(kMenuInConfirm);
    EXPECT_FALSE(recomp_runtime_ui_is_open(menu));
    EXPECT_FALSE(gameplay_withheld());
}

TEST_F(Menu, QuickStateRowsWorkOnlyWithASaveStateService) {
    open_page("Save states");
    select("states.save");
    press(kMenuInConfirm);
    EXPECT_TRUE(recomp_runtime_ui_is_open(menu));
    // The refused save must leave no message behind that could be read as success.
    EXPECT_EQ(view().status_frames, 0);  // nothing claimed
    EXPECT_FALSE(recomp_runtime_ui_item_enabled(menu, recomp_runtime_ui_item(menu, 9)));

    // The services are installed after the menu was created, so the rows have to look them up when
    // used and not once at creation.
    g_app_services.states.available = 1;
    g_app_services.states.save_file = [](const char *p) {
        s_saved.push_back(p);
        return 1;
    };
    // Reports failure by returning 0, where the save above reports success with 1. The pair shows
    // that the outcome decides whether the menu closes.
    g_app_services.states.load_file = [](const char *p) {
        s_loaded.push_back(p);
        return 0;
    };
    select("states.slot");
    // Steps the slot from 1, set by the fixture, to 2. The file name passed to both services is
    // built from it.
    press(kMenuInRight);
    EXPECT_EQ(s_quickstate_slot, 2);
    select("states.load");
    press(kMenuInConfirm);
    EXPECT_EQ(s_loaded, std::vector<std::string>{"native_save_2.bin"});
    EXPECT_TRUE(recomp_runtime_ui_is_open(menu));  // a failed load stays in the menu, no "Done"
    EXPECT_STRNE(view().status_text, "Done");
    // The load is tried first because it leaves the menu open; the successful save then closes it.
    select("states.save");
    press(kMenuInConfirm);
    EXPECT_EQ(s_saved, std::vector<std::string>{"native_save_2.bin"});
    EXPECT_FALSE(recomp_runtime_ui_is_open(menu));
}

// The last argument is 1 for press, 0 for release and -1 for cancel. Row 0 covers y from 35 and
// row 1 from 50, so y = 40 is on Display while 55 and 56 are both on Graphics. The press only
// marks a row; the release acts, and only on the marked one.
TEST_F(Menu, PointerPressAndReleaseMustHitTheSameRow) {
    press(kMenuInToggle);
    // Page list rows at y = 38 + 15k (text), hit boxes from 3 above.
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 40, 1);  // Display
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 55, 0);  // released on Graphics
    EXPECT_EQ(view().in_rows, 0);
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 55, 1);
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 56, 0);
    EXPECT_EQ(view().in_rows, 1);
    EXPECT_STREQ(recomp_runtime_ui_page_name(menu, view().page), "Graphics");
    // A toggle row toggles on release.
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 40, 1);
    // Cancelling drops the marked row, so the release that follows has no press to pair with and
    // the filter stays 0.
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 40, -1);  // cancelled
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 40, 0);
    EXPECT_EQ(g_app_config.linear_filter, 0);
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 40, 1);
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 100, 40, 0);
    EXPECT_EQ(g_app_config.linear_filter, 1);
    // Outside every target.
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 2, 2, 1);
    // At a width of 320 the panel starts at x = 38, so x = 2 is outside it. Such a click neither
    // leaves the page nor closes the menu.
    recomp_runtime_ui_handle_pointer(menu, 320, 224, 2, 2, 0);
    EXPECT_EQ(view().in_rows, 1);
}

// Needs none of the Menu fixture's globals, since its menu comes entirely from a local
// configuration. The counter is static because the callback is a static function with no object to
// store into.
struct Custom : ::testing::Test {
    static int action(void *, const RuntimeMenuItem *) {
        actions++;
        return 1;
    }
    static int actions;
};
int Custom::actions = 0;

// A page string such as "Display/Advanced/Deep" names a page and then nested folders. An item
// without a page goes to Settings. The two malformed strings, one starting with a slash and one
// with an empty part in the middle, create no page of their own.
TEST_F(Custom, ConfirmationFoldersAndTitles) {
    static const RuntimeMenuItem extras[] = {
        {"a.one", "Display/Advanced", "One", "", kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
        {"a.two", "Display/Advanced/Deep", "Two", "", kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
        {"a.bad", "/Broken", "Bad", "", kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
        {"a.bad2", "Display//x", "Bad", "", kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
        {"a.none", nullptr, "Loose", "", kMenuAction, 0, 0, 0, nullptr, 0, nullptr},
    };
    RuntimeMenuConfig cfg = {};
    cfg.title = "T";
    cfg.action = action;
    cfg.item_mask = 0x40000 | 0x1;
    cfg.extras = extras;
    cfg.extra_count = 5;
    RuntimeMenu *m = recomp_runtime_ui_create_standard(&cfg);
    ASSERT_NE(m, nullptr);
    RuntimeMenuView v;
    recomp_runtime_ui_view(m, &v);
    EXPECT_EQ(v.page_count, 3);  // Display, System, Settings
    EXPECT_STREQ(recomp_runtime_ui_page_name(m, 2), "Settings");
    recomp_runtime_ui_handle_input(m, kMenuInToggle, 1, 0);
    recomp_runtime_ui_handle_input(m, kMenuInConfirm, 1, 0);  // Display
    char name[64];
    // A folder row returns null instead of an item and writes the folder's name into the buffer.
    EXPECT_EQ(recomp_runtime_ui_page_entry(m, 1, name, sizeof name), nullptr);
    EXPECT_STREQ(name, "Advanced");
    recomp_runtime_ui_handle_input(m, kMenuInDown, 1, 0);
    recomp_runtime_ui_handle_input(m, kMenuInConfirm, 1, 0);
    char title[256];
    recomp_runtime_ui_page_title(m, title);
    EXPECT_STREQ(title, "Display > Advanced");
    recomp_runtime_ui_view(m, &v);
    EXPECT_EQ(v.row_count, 2);  // One and the Deep folder
    // Row 0 is the item One, so one step down reaches the Deep folder.
    recomp_runtime_ui_handle_input(m, kMenuInDown, 1, 0);
    recomp_runtime_ui_handle_input(m, kMenuInConfirm, 1, 0);
    recomp_runtime_ui_page_title(m, title);
    EXPECT_STREQ(title, "Display > Advanced > Deep");
    recomp_runtime_ui_handle_input(m, kMenuInBack, 1, 0);
    recomp_runtime_ui_view(m, &v);
    EXPECT_STREQ(v.folder, "Advanced");
    // Leaving a folder puts the cursor back on that folder's row, not at the top.
    EXPECT_EQ(v.row, 1);
    // The first Back returns from Advanced to the rows of Display, the second to the page list.
    recomp_runtime_ui_handle_input(m, kMenuInBack, 1, 0);
    recomp_runtime_ui_handle_input(m, kMenuInBack, 1, 0);
    // System > Quit game asks first.
    recomp_runtime_ui_handle_input(m, kMenuInDown, 1, 0);
    recomp_runtime_ui_handle_input(m, kMenuInConfirm, 1, 0);
    recomp_runtime_ui_handle_input(m, kMenuInConfirm, 1, 0);
    recomp_runtime_ui_view(m, &v);
    EXPECT_STREQ(v.status_text, "Press again to quit");
    EXPECT_EQ(v.status_frames, 180);
    // The first confirmation only arms the question; the callback must not have run yet.
    EXPECT_EQ(actions, 0);
    recomp_runtime_ui_handle_input(m, kMenuInConfirm, 1, 0);
    EXPECT_EQ(actions, 1);
    recomp_runtime_ui_view(m, &v);
    EXPECT_STREQ(v.status_text, "Done");
    // This test has no TearDown to do it, so the menu is destroyed here.
    recomp_runtime_ui_destroy(m);

    // A configuration that yields no items gives null, so callers have to check the result.
    RuntimeMenuConfig empty = {};
    EXPECT_EQ(recomp_runtime_ui_create_standard(&empty), nullptr);
}

// --- drawing ---------------------------------------------------------------

struct Canvas {
    // A frame buffer for the drawing tests, stored row after row without padding, which is why its
    // stride is passed as w * 4 bytes.
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int w_, int h_, uint32_t fill = 0xFFFFFFFF) : w(w_), h(h_), px((size_t)w_ * h_, fill) {}
    // Does not check its arguments; x and y must lie inside the canvas.
    uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
};

// The panel is centred: 320 less 244 leaves 76, half of which is 38. At 640 by 448 the scale s is
// 2 and the measures double with it. At a width of 200 the header takes a second line, moving the
// rows down by 10, from 38 to 48.
TEST_F(Menu, LayoutMetrics) {
    press(kMenuInToggle);
    RuntimeMenuLayout a, b, c;
    runtime_layout(&a, menu, 320, 224);
    EXPECT_EQ(a.s, 1);
    EXPECT_EQ(a.panel_w, 244);
    EXPECT_EQ(a.panel_x, 38);
    EXPECT_EQ(a.rows_top, 38);
    EXPECT_EQ(a.row_h, 15);
    EXPECT_EQ(a.header_extra, 0);
    runtime_layout(&b, menu, 640, 448);
    EXPECT_EQ(b.s, 2);
    EXPECT_EQ(b.panel_w, 2 * a.panel_w);
    EXPECT_EQ(b.panel_x, 2 * a.panel_x);
    EXPECT_EQ(b.rows_top, 2 * a.rows_top);
    EXPECT_EQ(b.footer, 2 * a.footer);
    EXPECT_EQ(b.row_h, 2 * a.row_h);
    runtime_layout(&c, menu, 200, 224);
    EXPECT_EQ(c.panel_w, 188);
    EXPECT_EQ(c.header_extra, 10);  // the title no longer fits beside the name
    EXPECT_EQ(c.rows_top, 48);
}

TEST_F(Menu, DrawingDimsThePictureAndDrawsThePanel) {
    Canvas cv(320, 224);
    recomp_runtime_ui_render_argb8888(menu, cv.px.data(), cv.w, cv.h, cv.w * 4);
    EXPECT_EQ(cv.at(0, 0), 0xFFFFFFFFu);  // closed: nothing drawn
    press(kMenuInToggle);
    recomp_runtime_ui_render_argb8888(menu, cv.px.data(), cv.w, cv.h, cv.w * 4);
    // White at 255 keeps (255 - 130) / 255 of itself, which is 125 or 0x7D. This needs the canvas
    // to be still untouched by the first call.
    EXPECT_EQ(cv.at(0, 0), 0xFF7D7D7Du);              // white under black at alpha 130
    EXPECT_EQ(cv.at(38, 100) & 0xFFFFFF, 0x4FC3F7u);  // panel outline in the accent colour
    // A frame smaller than the stride asks is refused.
    Canvas tiny(10, 10);
    // Ten pixels need 40 bytes a row and the stride says 36; writing anyway would make the rows
    // overlap.
    recomp_runtime_ui_render_argb8888(menu, tiny.px.data(), 10, 10, 36);
    EXPECT_EQ(tiny.at(0, 0), 0xFFFFFFFFu);
}

TEST_F(Menu, StatusLineCountsDownPerDrawnFrame) {
    open_page("Audio");
    select("audio.volume");
    press(kMenuInLeft);
    Canvas cv(320, 224);
    recomp_runtime_ui_render_argb8888(menu, cv.px.data(), cv.w, cv.h, cv.w * 4);
    recomp_runtime_ui_render_argb8888(menu, cv.px.data(), cv.w, cv.h, cv.w * 4);
    // The message starts at 90 and two frames were drawn. Reading the view does not count.
    EXPECT_EQ(view().status_frames, 88);
}

// The two texts differ only in the two UTF-8 bytes of an accented letter, which must leave no
// mark, so both menus have to give identical pictures.
TEST(MenuText, GlyphsAndNonAsciiBytes) {
    static const RuntimeMenuItem one = {"k", "P", "A\xC3\xA9", "", kMenuText, 0,
                                        0,   0,   nullptr,     0,  nullptr};
    static const RuntimeMenuItem two = {"k", "P", "A", "", kMenuText, 0, 0, 0, nullptr, 0, nullptr};
    // Builds a menu with one item, opens its only page and draws it. The black background stays
    // black under the dimming, so text pixels stand out clearly.
    auto draw = [](const RuntimeMenuItem *item) {
        RuntimeMenuConfig cfg = {};
        cfg.game_name = "";
        cfg.title = "";
        cfg.extras = item;
        cfg.extra_count = 1;
        RuntimeMenu *m = recomp_runtime_ui_create_standard(&cfg);
        recomp_runtime_ui_handle_input(m, kMenuInToggle, 1, 0);
        recomp_runtime_ui_handle_input(m, kMenuInConfirm, 1, 0);
        Canvas cv(320, 224, 0xFF000000);
        recomp_runtime_ui_render_argb8888(m, cv.px.data(), cv.w, cv.h, cv.w * 4);
        recomp_runtime_ui_destroy(m);
        return cv;
    };
    Canvas a = draw(&one), b = draw(&two);
    EXPECT_EQ(a.px, b.px);
    // 'A' (0x4631FC62E) at the row text position (inner left 46, y 38), text colour.
    const uint64_t glyph = 0x4631FC62Eull;
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++) {
            // Each row takes five bits, the top row lowest, with the leftmost column in the
            // highest bit of the five. Row 0 is 0x0E, binary 01110, so columns 1 to 3 are lit. The
            // 35 bits do not fit a 32-bit integer.
            bool on = (glyph >> (5 * r + 4 - c)) & 1;
            EXPECT_EQ((b.at(46 + c, 38 + r) & 0xFFFFFF) == 0xE8ECF4u, on) << r << "," << c;
        }
}

}  // namespace

// The hold-to-load notice's picture: the translucent box, its frame, the
// caption, the track and the filled part of the bar.
TEST(HoldBar, ThePictureHasItsBoxCaptionTrackAndFill) {
    std::vector<uint32_t> px(size_t(kHoldBarWidth) * kHoldBarHeight);
    const auto at = [&](int x, int y) { return px[size_t(y) * kHoldBarWidth + size_t(x)]; };
    // The first argument is the filled width in pixels. The track is 216 wide, so 108 fills half:
    // x from 12 to 119 is filled and 120 is the first pixel of the track.
    recomp_runtime_ui_compose_hold_bar(108, px.data());
    struct Probe {
        int x, y;
        uint32_t argb;
        const char *what;
    } probes[] = {
        {0, 0, 0xFFF6C66Bu, "frame"},          {239, 39, 0xFFF6C66Bu, "frame"},
        {5, 35, 0xEC101A31u, "box"},           {12, 24, 0xFFF6C66Bu, "filled"},
        {12 + 107, 29, 0xFFF6C66Bu, "filled"}, {12 + 108, 24, 0xFF23324Cu, "track"},
        {12 + 215, 29, 0xFF23324Cu, "track"},  {12 + 216, 24, 0xEC101A31u, "box"},
        {12, 30, 0xEC101A31u, "box"},
    };
    for (const Probe &p : probes) EXPECT_EQ(at(p.x, p.y), p.argb) << p.what << " " << p.x;
    // The caption has 16 characters of 8 by 8 pixels starting at (12, 8). Counting its colour
    // shows that text is there without fixing the shape of the letters.
    int caption = 0;
    for (int y = 8; y < 16; ++y)
        for (int x = 12; x < 12 + 16 * 8; ++x) caption += at(x, y) == 0xFFF2F1EAu;
    EXPECT_GT(caption, 40) << "\"Loading State...\"";
    recomp_runtime_ui_compose_hold_bar(0, px.data());
    EXPECT_EQ(at(12, 24), 0xFF23324Cu) << "nothing filled yet";
}

// Where the notice goes in the renderer's space: at most 240 wide and 16
// narrower than the space, a sixth as high, centred, 8 above the bottom.
TEST(HoldBar, ItsPlaceFollowsTheRenderersSize) {
    // For 200 by 100 the width is 200 - 16 = 184, the height 184 / 6 = 30 after cutting, and the
    // top 100 - 8 - 30 = 62. At a width of 17 one column remains and still counts as drawn with
    // height 0; at 16 nothing remains.
    struct Case {
        int w, h;
        int drawn;
        HoldBarRect r;
    } cases[] = {
        {320, 224, 1, {40, 176, 240, 40}},
        {256, 224, 1, {8, 176, 240, 40}},
        {200, 100, 1, {8, 62, 184, 30}},
        {1280, 720, 1, {520, 672, 240, 40}},
        {17, 224, 1, {8, 216, 1, 0}},
        {16, 224, 0, {}},
        {320, 16, 0, {}},
        {0, 0, 0, {}},
    };
    for (const Case &c : cases) {
        // Filled with impossible values so that a success which leaves a member unwritten is
        // caught.
        HoldBarRect r = {-1, -1, -1, -1};
        ASSERT_EQ(recomp_runtime_ui_hold_bar_rect(c.w, c.h, &r), c.drawn) << c.w << "x" << c.h;
        if (!c.drawn) continue;
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
    }
}

// Drawn through its own texture over what the renderer holds, in the
// renderer's logical space (here 200 by 100 on a 400 by 200 target, so
// every notice pixel covers 2 by 2), and only while a hold runs unfired.
TEST(HoldBar, DrawnWithTheRendererWhileAHoldRuns) {
    // A software renderer on a plain surface needs no window, and its pixels can be read back
    // directly from memory.
    SDL_Surface *target = SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer *renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_RenderSetLogicalSize(renderer, 200, 100);
    // Takes positions in real target pixels, not logical ones. Rows are found by the surface's
    // pitch, which may be larger than the width in bytes.
    const auto at = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, static_cast<uint8_t *>(target->pixels) + size_t(y) * target->pitch + 4 * x,
                    4);
        return p;
    };
    const auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        draw_load_hold(renderer);
    };
    // Holds start at the current tick, and only the frame's corners are probed, so the result does
    // not depend on how far the bar has filled by the time it is drawn. The second and fourth
    // cases differ in the last member alone.
    struct Case {
        LoadHold hold;
        bool drawn;
    } cases[] = {
        {{0, 0, 0, 0}, false},
        {{SDL_GetTicks64(), 2, 3, 0}, true},
        {{SDL_GetTicks64(), 1, 1, 0}, true},
        {{SDL_GetTicks64(), 2, 3, 1}, false},
    };
    for (const Case &c : cases) {
        local_states_load_hold() = c.hold;
        draw();
        // The 184 by 30 notice at (8, 62) of the logical space.
        EXPECT_EQ(at(2 * 8, 2 * 62) == 0xFFF6C66Bu, c.drawn) << c.hold.state << c.hold.fired;
        // The last pixel of the frame, at (383, 183). Together with the first corner and the two
        // outside pixels below it fixes the position and the doubled size.
        EXPECT_EQ(at(2 * 8 + 2 * 184 - 1, 2 * 62 + 2 * 30 - 1) == 0xFFF6C66Bu, c.drawn);
        EXPECT_EQ(at(2 * 8 - 1, 2 * 62), 0xFF000000u);
        EXPECT_EQ(at(2 * 8, 2 * 62 + 2 * 30), 0xFF000000u);
    }
    // Without a logical size the output size counts.
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    local_states_load_hold() = {SDL_GetTicks64(), 2, 3, 0};
    draw();
    EXPECT_EQ(at(80, 200 - 8 - 40), 0xFFF6C66Bu) << "240 by 40 at (80, 152)";
    EXPECT_EQ(at(79, 200 - 8 - 40), 0xFF000000u);
    local_states_cancel_hold();
    // The texture belongs to the renderer and must go first, and the surface goes last because the
    // renderer draws into it. The hold is cancelled above since it is global state.
    load_hold_texture_destroy();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
