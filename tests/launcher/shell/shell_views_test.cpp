// The launcher window in a context without a back end: the texts drawn in
// the header, body and footer per view, the panel lookup, the Play button and
// the Play path, on a model initialised as this Genesis build initialises it.
// Over 900 lines because every case shares the one fixture and fake
// provider of the whole window; the mod jobs, panels and pages beneath it
// have test files of their own.
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/crc32.h"
#include "input/binds/gen_binds.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/mods/mod_jobs.h"
#include "launcher/shell/settings/bind_store.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_drawn_text.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

namespace {

using lm_test::Model;
using lm_test::TempDir;
using namespace drawn;

// A mod provider whose commit succeeds or fails with a set text.
struct FakeProvider {
    // Returned unchanged by commit: the tests use 1 for success and 0 for failure.
    int result = 1;
    // Handed out as it stands by last_error, so a test can supply a text, an empty string or null.
    // The string is borrowed and must outlive the provider's use.
    const char *error = nullptr;
    int commits = 0;
    std::string last_path;
    // The C table a config points to. Its user field holds the address of this object, so a
    // FakeProvider must stay where it was built and outlive the model that uses it. Callbacks not
    // set in the constructor remain null.
    RecompLauncherCModProvider table{};
    std::vector<RecompLauncherCModFeature> features;

    // Lambdas without captures convert to the plain function pointers the table needs. Their state
    // arrives through the first argument, which is the user pointer cast back to FakeProvider.
    FakeProvider() {
        table.user = this;
        table.commit = [](void *u, const char *path) {
            auto *self = static_cast<FakeProvider *>(u);
            ++self->commits;
            // A null path is recorded as an empty string, since assigning a null pointer to
            // std::string is undefined.
            self->last_path = path ? path : "";
            return self->result;
        };
        table.last_error = [](void *u) { return static_cast<FakeProvider *>(u)->error; };
        table.features = [](void *u) {
            return static_cast<int>(static_cast<FakeProvider *>(u)->features.size());
        };
        table.feature_get = [](void *u, int i, RecompLauncherCModFeature *out) {
            auto *self = static_cast<FakeProvider *>(u);
            // An index outside the list returns 0 and leaves the output untouched.
            if (i < 0 || i >= static_cast<int>(self->features.size())) return 0;
            *out = self->features[static_cast<size_t>(i)];
            return 1;
        };
        // A feature is identified by package and id together, because one package can hold several
        // features. An unknown pair returns 0 and changes nothing.
        table.enable = [](void *u, const char *package, const char *id, int on) {
            for (RecompLauncherCModFeature &f : static_cast<FakeProvider *>(u)->features)
                if (!std::strcmp(f.package_id, package) && !std::strcmp(f.id, id)) {
                    f.enabled = on;
                    return 1;
                }
            return 0;
        };
    }
};

// Builds a zeroed feature record. snprintf cuts a text that is too long for its field and still
// terminates it.
RecompLauncherCModFeature feature(const char *package, const char *id, const char *name,
                                  int enabled, const char *group = "") {
    RecompLauncherCModFeature f{};
    std::snprintf(f.package_id, sizeof f.package_id, "%s", package);
    std::snprintf(f.id, sizeof f.id, "%s", id);
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.group, sizeof f.group, "%s", group);
    f.enabled = enabled;
    return f;
}

// Fixture for the whole window. Each test gets a themed ImGui context, a temporary folder with an
// image the config accepts, and cleared view globals. The helpers find controls from the last
// frame's layout, so a test draws the window before it asks for a position or clicks.
class ViewsTest : public ThemedImGui<> {
protected:
    // The base class comes first because it prepares the ImGui context and theme. The globals are
    // then reset, so no state of an earlier test reaches this one.
    void SetUp() override {
        ThemedImGui::SetUp();
        g_view_modals = LauncherViewModals{};
        s_launch_commit = nullptr;
        s_save_import = nullptr;
        image_ = dir_.file("game.bin");
        // A 2 MiB image generated from seed 7. Tests that need a wrong ROM use the same size with
        // seed 9, so that only the contents differ.
        const std::vector<uint8_t> bytes = lm_test::image_bytes(0x200000, 7);
        lm_test::write_bytes(image_, bytes);
        // config() passes this checksum on as the expected one, which is what makes game.bin the
        // accepted image.
        crc_ = base_crc32(0, bytes.data(), bytes.size());
    }
    void TearDown() override {
        // Tests point this global at a holder on their own stack or heap. Clearing it here covers
        // those that end, or return early from a failed ASSERT, without doing so.
        s_launch_commit = nullptr;
        g_view_modals = LauncherViewModals{};
        ThemedImGui::TearDown();
    }

    // Depends on crc_, so it gives a usable config only after SetUp has written the image.
    RecompLauncherCConfig config() const { return lm_test::genesis_config(crc_); }
    // The model of the test image with `provider` as the mod provider.
    void init_with_mods(Model &m, FakeProvider &provider) const {
        RecompLauncherCConfig c = config();
        // The model reaches the provider through this pointer. Callers declare the provider before
        // the model, so it is destroyed after it.
        c.mod_provider = &provider.table;
        m.init(c, image_.c_str());
    }

    // One frame with the launcher window as the only window, as the frame
    // loop draws it.
    void ui_frame(LauncherModel *m) {
        // Calls NewFrame and Render itself instead of going through frame(). The width is read
        // from DisplaySize on each call, so a test can resize the display between two frames.
        ImGui::NewFrame();
        draw_ui(m, theme_, ImGui::GetIO().DisplaySize.x);
        ImGui::Render();
    }

    // Four frames of the whole window (children size themselves one frame
    // late per level of nesting); the text of the last.
    std::string window_text(LauncherModel *m) {
        for (int i = 0; i < 4; ++i)
            frame([&] { draw_ui(m, theme_, ImGui::GetIO().DisplaySize.x); });
        return drawn_text();
    }

    // Where the footer's Play button is: right of the launcher window's
    // content, in the footer row under the body.
    ImVec2 play_centre() {
        // Works the position out from the live layout, so the window must have been drawn before.
        // ASSERT cannot be used in a function that returns a value; the checks are therefore
        // EXPECTs followed by a return of (0, 0).
        ImGuiWindow *launcher = launcher_window();
        EXPECT_NE(launcher, nullptr);
        ImGuiWindow *body = body_window();
        EXPECT_NE(body, nullptr);
        if (!launcher || !body) return ImVec2(0, 0);
        const float right = launcher->ContentRegionRect.Max.x;
        // Follows the footer's layout down from the body's bottom edge. With the theme's 8-pixel
        // item spacing the row starts 31.75 pixels below the body and the returned centre lies
        // 54.75 below it.
        const float top =
            body->Pos.y + body->Size.y + ImGui::GetStyle().ItemSpacing.y + 1.5f + 22.25f;
        return ImVec2(right - 105.0f, top + 23.0f);
    }

    // Null until the window has been drawn once in the current context.
    ImGuiWindow *launcher_window() { return ImGui::FindWindowByName("##launcher"); }
    // The launcher window's body child; null while the launcher has none.
    ImGuiWindow *body_window() {
        ImGuiWindow *launcher = launcher_window();
        if (!launcher) return nullptr;
        char name[64];
        // ImGui names a child window after its parent plus the child's ID in hexadecimal. That ID
        // is the hash of "body" seeded with the parent's ID, so the name has to be rebuilt here to
        // look the child up.
        std::snprintf(name, sizeof name, "##launcher/%08X", ImHashStr("body", 0, launcher->ID));
        return ImGui::FindWindowByName(name);
    }

    // The centre of the header button `k` places from the right (0: the
    // rightmost), all 110 px wide and 6 px apart.
    ImVec2 header_button(int k) {
        // Reads the window without a null check, so at least one frame must have been drawn.
        ImGuiWindow *w = launcher_window();
        const float right = w->ContentRegionRect.Max.x;
        const float top = w->Pos.y + ImGui::GetStyle().WindowPadding.y + 6.0f;
        // One step to the left is 110 + 6 = 116 pixels and the centre is 55 in from the edge.
        // Button 1 is therefore centred 171 pixels left of the content's right edge.
        return ImVec2(right - 55.0f - static_cast<float>(k) * 116.0f, top + 17.0f);
    }

    // The left of the footer row, where its switches start.
    ImVec2 footer_left() {
        // Takes only the height from the Play button, since the switches share its row. The x lies
        // 8 pixels inside the content, enough to land on the first switch.
        const ImVec2 play = play_centre();
        ImGuiWindow *w = launcher_window();
        return ImVec2(w->ContentRegionRect.Min.x + 8.0f, play.y);
    }

    // Clicks the first drawn `label` (its first letter) and draws one more
    // frame; false when the label was not drawn.
    bool click_text(LauncherModel *m, const char *label) {
        // The position comes from the frame drawn last, and a negative x means the label was not
        // in it. After a change of view a frame has to be drawn first.
        const ImVec2 at = text_position(label);
        if (at.x < 0) return false;
        click(m, at);
        // The click's effect on the model shows in the texts only when the window is drawn again.
        ui_frame(m);
        return true;
    }

    // Clicks the control of the settings row labelled `label`: the control
    // ends at the right edge of the row's panel.
    bool click_row_control(LauncherModel *m, const char *label) {
        // Draws the window itself, so the label's position and the window rectangles used below
        // belong to the same layout.
        window_text(m);
        const ImVec2 at = text_position(label);
        if (at.x < 0) return false;
        ImGuiContext &g = *GImGui;
        float right = -1.0f;
        // Several nested child windows can contain the label. The one whose content ends furthest
        // left is taken as the row's panel, because outer windows reach further right.
        for (ImGuiWindow *w : g.Windows) {
            // Skips windows that were not drawn in the current layout and those that are not
            // children, such as the launcher window itself.
            if (!w->Active || !(w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
            const ImRect &r = w->InnerRect;
            if (at.x >= r.Min.x && at.x <= r.Max.x && at.y >= r.Min.y && at.y <= r.Max.y &&
                (right < 0.0f || w->ContentRegionRect.Max.x < right))
                right = w->ContentRegionRect.Max.x;
        }
        if (right < 0.0f) return false;
        // Half a frame height in from the panel's right edge falls inside the control, at the
        // height of the label.
        click(m, ImVec2(right - ImGui::GetFrameHeight() / 2.0f, at.y));
        return true;
    }

    // A left click at `at`: pressed in one frame, released in the next.
    void click(LauncherModel *m, ImVec2 at) {
        drawn::click_at([&] { ui_frame(m); }, at);
    }

    // The window's text with the mouse resting on the Play button.
    std::string text_hovering_play(LauncherModel *m) {
        // The layout has to exist before play_centre() can find the button. The mouse is left
        // resting there afterwards, which matters to a test that goes on drawing.
        window_text(m);
        ImGui::GetIO().MousePos = play_centre();
        for (int i = 0; i < 3; ++i) ui_frame(m);
        return drawn_text();
    }

    TempDir dir_;
    std::string image_;
    uint32_t crc_ = 0;
};

// Rows are compared by position, so the test fixes the registry's order as well as its contents. A
// panel added or moved needs the same change in this table.
TEST_F(ViewsTest, RegistryHoldsTheTwelvePanelsInOrder) {
    struct Row {
        const char *id;
        int screen, column;
        bool always;
    } const rows[] = {
        {"game", 0, 0, true},   {"controller", 0, 1, true}, {"identity", 0, 1, false},
        {"save", 0, 2, false},  {"tpak", 0, 1, false},      {"video", 1, 0, true},
        {"audio", 1, 1, true},  {"input", 1, 1, false},     {"system", 1, 1, false},
        {"solar", 1, 1, false}, {"hotkeys", 1, 2, true},    {"controller_config", 2, 2, true},
    };
    int i = 0;
    for (const Row &r : rows) {
        const LauncherPanelDef &d = kPanelRegistry[i++];
        // Stops the test if the registry ends early, since the checks below read a real row.
        ASSERT_NE(d.id, nullptr);
        EXPECT_STREQ(d.id, r.id);
        EXPECT_EQ(d.screen, r.screen) << r.id;
        EXPECT_EQ(d.column, r.column) << r.id;
        // A null available callback marks a panel that is always offered; the others decide by the
        // model.
        EXPECT_EQ(d.available == nullptr, r.always) << r.id;
        EXPECT_NE(d.draw, nullptr) << r.id;
    }
    // The entry after the twelfth has a null id, which ends the table for code that walks it.
    EXPECT_EQ(kPanelRegistry[i].id, nullptr);
    EXPECT_EQ(kPanelRegistry[i].draw, nullptr);
}

// A panel is found only when three conditions hold together: its id is in the given list, the
// registry has a row for it, and that row is available for the model. Each failing case breaks one
// of them or passes a null.
TEST_F(ViewsTest, FindComposedNeedsListedRegisteredAndAvailable) {
    Model m;
    m.init(config(), image_.c_str());
    // The list of ids ends with a null pointer, like the registry.
    const char *const ids[] = {"game", "controller", "widget", "save", "system", nullptr};
    struct Case {
        const char *const *ids;
        const char *id;
        bool found;
    } const cases[] = {
        {ids, "game", true},        // listed, registered, always available
        {ids, "controller", true},  //
        {ids, "widget", false},     // listed but not registered
        {ids, "save", false},       // registered, unavailable without a save path
        {ids, "system", false},     // registered, unavailable without BIOS or system files
        {ids, "video", false},      // registered and available, not listed
        {ids, nullptr, false},      //
        {nullptr, "game", false},   //
        {ids, "GAME", false},       // exact comparison
    };
    for (const Case &c : cases) {
        const LauncherPanelDef *row = find_composed(c.ids, c.id, m.get());
        EXPECT_EQ(row != nullptr, c.found) << (c.id ? c.id : "(null)");
        if (row) {
            EXPECT_STREQ(row->id, c.id);
        }
    }
    // The Genesis profile's own lists.
    const LauncherSystemProfile *p = m->profile;
    // The profile's lists go through the same lookup. "system" is refused here too, since this
    // config brings no BIOS or system files.
    EXPECT_NE(find_composed(p->dashboard_panels, "game", m.get()), nullptr);
    EXPECT_NE(find_composed(p->settings_panels, "video", m.get()), nullptr);
    EXPECT_EQ(find_composed(p->settings_panels, "system", m.get()), nullptr);
    EXPECT_NE(find_composed(p->controller_panels, "controller_config", m.get()), nullptr);
}

TEST_F(ViewsTest, HeaderBodyAndFooterTextPerView) {
    FakeProvider provider;
    Model m;
    init_with_mods(m, provider);
    // Several dashboard texts, "ROM verified" and an enabled Play among them, depend on the image
    // having been accepted, so nothing further is checked otherwise.
    ASSERT_EQ(m->verdict, kVerdictAccepted);
    // Each row gives texts that must appear and texts that must not, which catches a header or
    // footer left over from another view. The view numbered 11 expects the title and "< Back" but
    // none of the listed dashboard or settings text.
    struct Case {
        int view;
        std::vector<const char *> shown;
        std::vector<const char *> hidden;
    } const cases[] = {
        {kViewDashboard,
         {"Tovrik VXQ 77", "SEGA GENESIS", "Settings", "Mods", "Skip launcher on boot",
          "Browse For ROM", "ROM verified", "Player 1", "PLAYER 1", "3-Button", "6-Button",
          "Configure", "assigned", "PLAY"},
         {"< Back", "Custom Content", "Assist Tools", "Credits"}},
        {kViewSettings,
         {"Tovrik VXQ 77", "< Back", "DISPLAY", "Window scale", "Fullscreen", "Linear filtering",
          "Widescreen", "Rewind buffer", "AUDIO", "Volume", "PLAY"},
         {"Skip launcher on boot", "Restore Defaults", "Settings"}},
        {kViewController,
         {"< Back", "CONTROLLER - PLAYER 1", "INPUT BINDINGS - PLAYER 1", "Right", "Start",
          "Deadzone"},
         {"Skip launcher on boot"}},
        {kViewMods,
         {"< Back", "Features", "Installed packages", "No mod features installed."},
         {"Skip launcher on boot"}},
        {kViewCredits, {"< Back", "Credits have not been supplied for this title."}, {}},
        {kViewAssist, {"< Back", "Enable Assist Tools / Cheats"}, {}},
        {11, {"Tovrik VXQ 77", "< Back"}, {"Browse For ROM", "Fullscreen"}},
    };
    for (const Case &k : cases) {
        // Sets the view directly, so this covers what each view draws and not the way to reach it.
        m->view = k.view;
        const std::string text = window_text(m.get());
        for (const char *s : k.shown) EXPECT_TRUE(contains(text, s)) << k.view << ": " << s;
        for (const char *s : k.hidden) EXPECT_FALSE(contains(text, s)) << k.view << ": " << s;
    }
}

// The two models differ only in the provider pointer. An empty provider is enough for the button
// to appear; it does not need to offer a feature.
TEST_F(ViewsTest, ModsButtonNeedsAProvider) {
    FakeProvider provider;
    RecompLauncherCConfig with = config();
    with.mod_provider = &provider.table;
    Model a, b;
    a.init(config(), image_.c_str());
    b.init(with, image_.c_str());
    EXPECT_FALSE(contains(window_text(a.get()), "Mods"));
    EXPECT_TRUE(contains(window_text(b.get()), "Mods"));
}

// The list is filled with an enabled feature, a disabled one and one of the package
// psx.runtime.settings. The first two are listed whatever their state, while the third is left off
// the page though it is enabled.
TEST_F(ViewsTest, ModsPageListsFeaturesByGroup) {
    FakeProvider provider;
    provider.features = {feature("video", "widescreen", "Widescreen HUD", 1, "Presentation"),
                         feature("psx.runtime.settings", "runtime", "Runtime settings", 1),
                         feature("video", "crt", "CRT look", 0, "Advanced")};
    Model m;
    init_with_mods(m, provider);
    m->view = kViewMods;
    const std::string text = window_text(m.get());
    EXPECT_TRUE(contains(text, "Presentation"));
    EXPECT_TRUE(contains(text, "Widescreen HUD"));
    EXPECT_TRUE(contains(text, "CRT look"));
    // drawn_text() holds the glyphs without spaces, so a direct find needs the spelling without
    // them. contains() is given the normal one.
    EXPECT_LT(text.find("WidescreenHUD"), text.find("CRTlook"));  // Advanced last
    EXPECT_FALSE(contains(text, "Runtime settings"));
    EXPECT_TRUE(contains(text, "Disable all"));
}

// Label, enabled state and hint are asked for directly, without drawing a window. The image
// decides whether Play is enabled, and in_game turns the label into "RESUME".
TEST_F(ViewsTest, PlayLabelAndReasonFollowTheModel) {
    struct Case {
        const char *name;
        const char *image;  // null: none chosen
        bool in_game;
        const char *label;
        bool enabled;
        const char *hint;
    } const cases[] = {
        {"no image", nullptr, false, "PLAY", false, "Select a valid ROM first"},
        {"vanished image", "missing.bin", false, "PLAY", false, "Select a valid ROM first"},
        {"wrong image", "other.bin", false, "PLAY", false, "ROM not recognized"},
        {"accepted image", "game.bin", false, "PLAY", true, ""},
        {"over a running game", "game.bin", true, "RESUME", true, ""},
    };
    // Same size as the accepted image but from another seed, so its checksum differs. missing.bin
    // is never written, which makes that row an image that has vanished.
    lm_test::write_bytes(dir_.file("other.bin"), lm_test::image_bytes(0x200000, 9));
    for (const Case &k : cases) {
        RecompLauncherCConfig c = config();
        c.in_game = k.in_game;
        Model m;
        // A null image becomes an empty path, the model's way of having none chosen.
        const std::string path = k.image ? dir_.file(k.image) : "";
        m.init(c, path.c_str());
        EXPECT_STREQ(play_button_label(m.get()), k.label) << k.name;
        EXPECT_EQ(play_button_enabled(m.get()), k.enabled) << k.name;
        char hint[320];
        // Starts as true so that the cases expecting false prove the call wrote it.
        bool detail = true;
        play_disabled_hint(m.get(), hint, sizeof hint, &detail);
        if (!k.enabled) {
            EXPECT_STREQ(hint, k.hint) << k.name;
            // Only an unrecognised ROM has more to tell than the hint itself; the other reasons
            // stand alone.
            EXPECT_EQ(detail, std::strcmp(k.name, "wrong image") == 0) << k.name;
        }
    }
}

// Covers the same reasons as the direct calls, this time as drawn text under the mouse. For the
// wrong image the hint must carry the model's verdict text as well.
TEST_F(ViewsTest, DisabledPlayExplainsItselfOnHover) {
    Model m;
    m.init(config(), "");
    const std::string text = text_hovering_play(m.get());
    EXPECT_TRUE(contains(text, "Select a valid ROM first")) << text;

    lm_test::write_bytes(dir_.file("other.bin"), lm_test::image_bytes(0x200000, 9));
    Model wrong;
    wrong.init(config(), dir_.file("other.bin").c_str());
    const std::string wrong_text = text_hovering_play(wrong.get());
    EXPECT_TRUE(contains(wrong_text, "ROM not recognized"));
    EXPECT_TRUE(contains(wrong_text, wrong->verdict_text));
}

TEST_F(ViewsTest, PlayPressedTwiceInOneFrameRegistersOneRequest) {
    Model m;
    m.init(config(), image_.c_str());
    ASSERT_TRUE(play_button_enabled(m.get()));
    bool first = false, second = false;
    // Both presses and the footer share one frame, as a key and a click arriving together would.
    // The first press registers the request, the second finds it registered and returns false, and
    // the footer already draws the new label.
    frame([&] {
        first = press_play(m.get());
        second = press_play(m.get());
        draw_footer(m.get(), theme_);
    });
    EXPECT_TRUE(contains(drawn_text(), "Launching..."));
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    // The press only records a request. The action stays kActionNone until the request is carried
    // out, which leaves a frame in which "Launching..." can be seen.
    EXPECT_EQ(m->play_request, 1);
    EXPECT_EQ(m->action, kActionNone);
    EXPECT_STREQ(play_button_label(m.get()), "Launching...");
    EXPECT_FALSE(play_button_enabled(m.get()));
    // A launching button has nothing to explain.
    const std::string hover = text_hovering_play(m.get());
    EXPECT_FALSE(contains(hover, "Select a valid ROM first"));
}

// Over a running game there is nothing to prepare, so press_play sets the action itself and leaves
// play_request at 0.
TEST_F(ViewsTest, InGamePlayResumesAtOnceAndOffersQuit) {
    RecompLauncherCConfig c = config();
    c.in_game = 1;
    Model m;
    m.init(c, image_.c_str());
    const std::string text = window_text(m.get());
    EXPECT_TRUE(contains(text, "QUIT GAME"));
    EXPECT_TRUE(contains(text, "RESUME"));
    EXPECT_STREQ(play_button_label(m.get()), "RESUME");
    EXPECT_TRUE(press_play(m.get()));
    EXPECT_EQ(m->play_request, 0);
    EXPECT_EQ(m->action, kActionPlay);
}

TEST_F(ViewsTest, LaunchWithoutAProviderPlays) {
    // Without a mod provider the launch must go through whether or not a job holder is installed.
    for (bool with_holder : {false, true}) {
        auto holder = std::make_unique<LauncherModPreparation>();
        s_launch_commit = with_holder ? holder.get() : nullptr;
        Model m;
        m.init(config(), image_.c_str());
        // An old message is planted so that the check below can tell clearing it from never having
        // had one.
        copy_str(m->mod_message, sizeof m->mod_message, "old");
        EXPECT_TRUE(launch_play_now(m.get())) << with_holder;
        EXPECT_EQ(m->action, kActionPlay) << with_holder;
        EXPECT_EQ(m->view, kViewDashboard) << with_holder;
        if (with_holder) {
            EXPECT_STREQ(m->mod_message, "");
        }
        // The holder is destroyed at the end of this pass, so the global must let go of it first.
        s_launch_commit = nullptr;
    }
}

// A null or empty error text falls back to a general sentence, so the page never shows a blank
// reason. The result must be the same with and without a job holder.
TEST_F(ViewsTest, FailingCommitShowsItsReasonOnTheModsPage) {
    struct Case {
        const char *error;
        const char *shown;
    } const cases[] = {
        {"The widescreen patch needs a newer ROM.", "The widescreen patch needs a newer ROM."},
        {"", "The mod operation failed."},
        {nullptr, "The mod operation failed."},
    };
    for (bool with_holder : {false, true}) {
        for (const Case &k : cases) {
            FakeProvider provider;
            provider.result = 0;
            provider.error = k.error;
            RecompLauncherCConfig c = config();
            c.mod_provider = &provider.table;
            auto holder = std::make_unique<LauncherModPreparation>();
            s_launch_commit = with_holder ? holder.get() : nullptr;
            Model m;
            m.init(c, image_.c_str());
            EXPECT_FALSE(launch_play_now(m.get()));
            // The commit is tried once, with the chosen image's path. Its failure leaves the
            // action unset and moves the user to the mods view, where the reason is drawn.
            EXPECT_EQ(provider.commits, 1);
            EXPECT_EQ(provider.last_path, image_);
            EXPECT_EQ(m->action, kActionNone);
            EXPECT_EQ(m->view, kViewMods);
            EXPECT_STREQ(m->mod_message, k.shown) << with_holder;
            EXPECT_TRUE(contains(window_text(m.get()), k.shown)) << with_holder;
            s_launch_commit = nullptr;
        }
    }
}

// With no preparation callback the commit runs inside launch_play_now, so its count is already 1
// when the call returns.
TEST_F(ViewsTest, SucceedingCommitPlaysTheChosenImage) {
    FakeProvider provider;
    RecompLauncherCConfig c = config();
    c.mod_provider = &provider.table;
    LauncherModPreparation holder;
    s_launch_commit = &holder;
    Model m;
    m.init(c, image_.c_str());
    EXPECT_TRUE(launch_play_now(m.get()));
    EXPECT_EQ(provider.commits, 1);
    EXPECT_EQ(provider.last_path, image_);
    EXPECT_EQ(m->action, kActionPlay);
    // A commit job already pending is the launch under way.
    m->action = kActionNone;
    // Sets the flag by hand to imitate a job that has not finished. A second launch then reports
    // true without committing again, and a new press is refused.
    holder.job.pending = true;
    EXPECT_TRUE(launch_play_now(m.get()));
    EXPECT_EQ(provider.commits, 1);
    EXPECT_FALSE(press_play(m.get()));
    // Cleared by hand because no worker was started that could ever finish this job.
    holder.job.pending = false;
}

// A provider that prepares on a worker of its own and has nothing to ask
// first: Play runs the worker, then commits the selection on the launcher's
// thread before the game starts.
TEST_F(ViewsTest, APreparationWorkerIsFollowedByTheCommit) {
    FakeProvider provider;
    // Setting this callback is what sends the launch through the job instead of an immediate
    // commit.
    provider.table.prepare_with_progress = [](void *, const char *, RecompLauncherCModReportFn,
                                              void *) { return 1; };
    RecompLauncherCConfig c = config();
    c.mod_provider = &provider.table;
    LauncherModPreparation holder;
    s_launch_commit = &holder;
    Model m;
    m.init(c, image_.c_str());
    EXPECT_TRUE(launch_play_now(m.get()));
    // True from launch_play_now means here that the launch is under way, not that it is done: the
    // job is pending and nothing has been committed.
    ASSERT_TRUE(holder.job.pending);
    EXPECT_EQ(provider.commits, 0);
    // No launcher loop runs in this test, so the worker is started by hand.
    holder.job.start();
    while (!holder.job.done.load()) std::this_thread::yield();
    // finish_job runs on the calling thread once the worker is done. It performs the commit and
    // then sets the play action, so the mods are in place before the game starts.
    EXPECT_EQ(holder.finish_job(m.get(), false), kModJobPlay);
    EXPECT_EQ(provider.commits, 1);
    EXPECT_EQ(provider.last_path, image_);
    EXPECT_EQ(m->action, kActionPlay);
    s_launch_commit = nullptr;
}

TEST_F(ViewsTest, BiosThatBlocksPlayOpensItsModalInstead) {
    RecompLauncherCConfig c = config();
    c.uses_bios = 1;
    // The probe answers that the chosen BIOS cannot be used as it is and needs a build, the state
    // that holds back Play.
    c.bios_probe = [](const char *, LauncherBiosCheck *out) {
        out->usable = 0;
        out->needs_build = 1;
        return 1;
    };
    LauncherSettings s{};
    copy_str(s.BiosPath, sizeof s.BiosPath, "/bios/retail.bin");
    Model m;
    m.init(c, image_.c_str(), &s);
    ASSERT_TRUE(launcher_model_bios_blocks_play(m.get()));
    // The button stays enabled although the launch is blocked, because pressing it is how the user
    // gets to the prompt. The press sets bios_play_prompt, returns false and registers no request.
    EXPECT_TRUE(play_button_enabled(m.get()));
    EXPECT_FALSE(press_play(m.get()));
    EXPECT_TRUE(m->bios_play_prompt);
    EXPECT_EQ(m->play_request, 0);
    EXPECT_EQ(m->action, kActionNone);
}

// The confirmation is asked for in both passes, but while a commit job is pending it is not drawn.
// This keeps a second modal from opening over a launch under way.
TEST_F(ViewsTest, ModalsWaitForAPendingCommitJob) {
    LauncherModPreparation holder;
    for (bool pending : {false, true}) {
        holder.job.pending = pending;
        s_launch_commit = &holder;
        Model m;
        m.init(config(), image_.c_str());
        g_view_modals.skip_launcher_confirm = true;
        const std::string text = window_text(m.get());
        EXPECT_EQ(contains(text, "Skip the launcher on boot?"), !pending);
        EXPECT_EQ(contains(text, "Skip on Boot"), !pending);
        // Showing the question changes nothing; the setting would need an answer to it.
        EXPECT_EQ(m->settings.SkipLauncher, 0);
        s_launch_commit = nullptr;
    }
    holder.job.pending = false;
}

TEST_F(ViewsTest, MissingModsButtonReasonAndClicks) {
    FakeProvider provider;
    Model m;
    init_with_mods(m, provider);
    m->settings_locked = true;  // the mods view cannot open while settings are locked
    window_text(m.get());
    // On the dashboard the rightmost header button is "Mods". Three frames with the mouse at rest
    // bring up the reason.
    ImGui::GetIO().MousePos = header_button(0);
    for (int i = 0; i < 3; ++i) ui_frame(m.get());
    EXPECT_TRUE(contains(drawn_text(), "Please select a valid game disc first."));
    // A click on the disabled button must leave the view as it is, and the same click opens the
    // mods view once the lock is gone.
    click(m.get(), header_button(0));
    EXPECT_EQ(m->view, kViewDashboard);
    m->settings_locked = false;
    click(m.get(), header_button(0));
    EXPECT_EQ(m->view, kViewMods);
    // Position 0 is reused: in the mods view that place holds "< Back".
    click(m.get(), header_button(0));  // "< Back"
    EXPECT_EQ(m->view, kViewDashboard);
    click(m.get(), header_button(1));  // "Settings"
    EXPECT_EQ(m->view, kViewSettings);
}

// The netplay browser and lobby reached without a netplay engine (a build
// that offers netplay but was handed no table) say so and lead back out.
TEST_F(ViewsTest, NetplayViewsWithoutAnEngineLeadBack) {
    FakeProvider provider;
    Model m;
    init_with_mods(m, provider);
    // Netplay is offered but has no callback table, so the views can be reached while every use of
    // the engine is impossible.
    m->cap_netplay = true;
    m->netplay = nullptr;
    // Back leads to a different place from each view: the lobby returns to the dashboard, the
    // browser to the choice of netplay mode.
    struct Case {
        int view, back_to;
    } const cases[] = {{kViewLobby, kViewDashboard}, {kViewNetplayBrowser, kViewNetplayMode}};
    for (const Case &c : cases) {
        m->view = c.view;
        const std::string text = window_text(m.get());
        EXPECT_TRUE(contains(text, "Netplay is not available in this build.")) << c.view;
        EXPECT_TRUE(contains(text, "< Back")) << c.view;
        click(m.get(), header_button(0));
        EXPECT_EQ(m->view, c.back_to) << c.view;
    }
}

// Below that sentence the browser's footer offers nothing it could serve:
// Host Lobby, Network Settings and Refresh are disabled, say why when
// hovered (every reason as bright as the first), and a click on them opens
// nothing.
TEST_F(ViewsTest, NetplayBrowserWithoutAnEngineDisablesItsActions) {
    FakeProvider provider;
    Model m;
    init_with_mods(m, provider);
    m->cap_netplay = true;
    m->netplay = nullptr;
    m->view = kViewNetplayBrowser;
    const char *const kWhy = "Netplay is not available in this build.";
    // Counts occurrences by restarting the search one character after each hit. The text searched
    // has no spaces, so the caller removes them from the phrase as well.
    auto count = [](const std::string &text, const std::string &what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // Negative until the first label has been measured. The brightness of that hint then serves as
    // the reference for the other two, with no fixed value written down.
    int hint_alpha = -1;
    for (const char *label : {"Host Lobby", "Network Settings", "Refresh"}) {
        SCOPED_TRACE(label);
        window_text(m.get());
        const ImVec2 at = drawn::text_position(label);
        ASSERT_GE(at.x, 0.0f);
        ImGui::GetIO().MousePos = at;
        for (int i = 0; i < 3; ++i) ui_frame(m.get());
        // The sentence is always in the body, so finding it once would prove nothing about the
        // hint. The second copy is the hint.
        EXPECT_EQ(count(drawn_text(), drawn::without_spaces(kWhy)), 2) << "body and hover hint";
        if (hint_alpha < 0) hint_alpha = drawn::last_text_alpha(kWhy);
        EXPECT_EQ(drawn::last_text_alpha(kWhy), hint_alpha);
        click(m.get(), at);
        EXPECT_FALSE(m->host_modal_open);
        EXPECT_FALSE(m->name_modal_open);
        EXPECT_FALSE(g_view_modals.network_settings);
        EXPECT_FALSE(ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId));
        // Moves the mouse off the display, so the next label is located without this one's hint on
        // screen.
        ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    }
}

// Covers the path from the mouse to the model, where the tests above call press_play directly. It
// also proves that play_centre() really hits the button.
TEST_F(ViewsTest, ClickingPlayRegistersTheRequest) {
    Model m;
    m.init(config(), image_.c_str());
    window_text(m.get());
    click(m.get(), play_centre());
    EXPECT_EQ(m->play_request, 1);
    // The click changed the model; another frame is drawn so that the new label appears.
    ui_frame(m.get());
    EXPECT_TRUE(contains(drawn_text(), "Launching..."));
}

// With no ROM chosen, a click on the disabled button opens the setup wizard if the config enables
// one and otherwise does nothing. Neither case registers a launch.
TEST_F(ViewsTest, ClickOnDisabledPlayOpensTheWizardWhereOffered) {
    for (bool wizard : {false, true}) {
        RecompLauncherCConfig c = config();
        c.setup_wizard_enabled = wizard;
        Model m;
        m.init(c, "");
        window_text(m.get());
        click(m.get(), play_centre());
        EXPECT_EQ(m->setup_open, wizard);
        EXPECT_EQ(m->play_request, 0);
    }
}

TEST_F(ViewsTest, SkipLauncherSwitchConfirmsOnlyWhenTurnedOn) {
    Model m;
    m.init(config(), image_.c_str());
    window_text(m.get());
    click(m.get(), footer_left());
    // Turning the switch on only opens the question, and the setting stays 0 until it is answered.
    EXPECT_EQ(m->settings.SkipLauncher, 0);
    EXPECT_TRUE(g_view_modals.skip_launcher_confirm);
    g_view_modals.skip_launcher_confirm = false;
    // Gives the modal a frame to close, since an open one would keep the next click from reaching
    // the footer.
    ui_frame(m.get());
    // Sets the switch on directly, as if it had been confirmed. Turning it off then takes effect
    // at once, with no question.
    m->settings.SkipLauncher = 1;
    click(m.get(), footer_left());
    EXPECT_EQ(m->settings.SkipLauncher, 0);
    EXPECT_FALSE(g_view_modals.skip_launcher_confirm);
}

TEST_F(ViewsTest, SkipLauncherConfirmationFitsTheWindow) {
    // The widths run from wide to narrow. The closing words of the text must still be drawn and
    // both edges of the modal must lie on the display.
    for (const float width : {1100.0f, 820.0f, 420.0f}) {
        ImGui::GetIO().DisplaySize = ImVec2(width, 600.0f);
        Model m;
        m.init(config(), image_.c_str());
        g_view_modals.skip_launcher_confirm = true;
        const std::string text = window_text(m.get());
        EXPECT_TRUE(contains(text, "to bring it back.")) << width;
        ImGuiWindow *modal = ImGui::FindWindowByName("Skip the launcher on boot?");
        ASSERT_NE(modal, nullptr);
        EXPECT_LE(modal->Pos.x + modal->Size.x, width) << width;
        EXPECT_GE(modal->Pos.x, 0.0f) << width;
        g_view_modals.skip_launcher_confirm = false;
    }
}

TEST_F(ViewsTest, RecordReplaySwitchOnlyWhereOffered) {
    // The switch needs replay support and no running game. A null tooltip selects the built-in
    // sentence, and a text in the config replaces it.
    struct Case {
        bool offered, in_game;
        const char *tooltip;
        bool shown;
        const char *hint;
    } cases[] = {
        {false, false, nullptr, false, nullptr},
        {true, true, nullptr, false, nullptr},
        {true, false, nullptr, true, "Record this session's inputs to a replay file."},
        {true, false, "Keep a replay.", true, "Keep a replay."},
    };
    for (const Case &c : cases) {
        RecompLauncherCConfig cfg = config();
        cfg.record_replay_supported = c.offered;
        cfg.in_game = c.in_game;
        cfg.record_replay_tooltip = c.tooltip;
        Model m;
        m.init(cfg, image_.c_str());
        const std::string drawn = window_text(m.get());
        EXPECT_EQ(contains(drawn, "Record replay"), c.shown) << c.offered << c.in_game;
        // Where the switch is not drawn there is no position to click.
        if (!c.shown) continue;
        const ImVec2 at = text_position("Record replay");
        click(m.get(), at);
        EXPECT_EQ(m->settings.RecordReplay, 1);
        ImGui::GetIO().MousePos = at;
        // The mouse rests on the label for 40 frames before the hint is expected, many more than
        // the three used for the Play button.
        for (int i = 0; i < 40; ++i) ui_frame(m.get());
        EXPECT_TRUE(contains(drawn_text(), c.hint));
    }
}

TEST_F(ViewsTest, BodyKeepsEightyPixelsInATinyWindow) {
    Model m;
    m.init(config(), image_.c_str());
    // A display 120 pixels high leaves less than 80 for the body once header and footer are
    // placed, so the lower limit decides its height.
    ImGui::GetIO().DisplaySize = ImVec2(640.0f, 120.0f);
    window_text(m.get());
    ASSERT_NE(launcher_window(), nullptr);
    ImGuiWindow *body = body_window();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Size.y, 80.0f);
}

// The label counts enabled features and leaves out the package psx.runtime.settings. One disabled
// feature and one runtime feature therefore still read as a vanilla match, and two enabled ones
// give the first name and "+1 more".
TEST_F(ViewsTest, LobbyHeaderNamesTheEnabledMods) {
    const RecompLauncherCModFeature a = feature("video", "widescreen", "Widescreen HUD", 1);
    const RecompLauncherCModFeature b = feature("video", "crt", "CRT look", 1);
    const RecompLauncherCModFeature off = feature("video", "fast", "Fast menus", 0);
    const RecompLauncherCModFeature runtime = feature("psx.runtime.settings", "rt", "Runtime", 1);
    struct Case {
        std::vector<RecompLauncherCModFeature> features;
        const char *label;
    } const cases[] = {
        {{off, runtime}, "Mods: vanilla match"},
        {{off, a}, "Mods: Widescreen HUD"},
        {{a, off, b}, "Mods: Widescreen HUD +1 more"},
    };
    for (const Case &k : cases) {
        FakeProvider provider;
        provider.features = k.features;
        Model m;
        init_with_mods(m, provider);
        // The lobby only needs a table that is not null; every callback in it is null. It is
        // static, so the pointer stays valid for each model that receives it.
        static const RecompLauncherCNetplayCallbacks kEngine{};  // a lobby to be in
        m->cap_netplay = true;
        m->netplay = &kEngine;
        // Together with the table this makes the model a member of a LAN lobby, without which the
        // view would have no lobby to name mods for.
        m->lan_lobby = true;
        m->view = kViewLobby;
        const std::string text = window_text(m.get());
        EXPECT_TRUE(contains(text, k.label)) << k.label;
        // The lobby's own footer (a LAN host's start button), not the dashboard's.
        EXPECT_FALSE(contains(text, "Skip launcher on boot")) << k.label;
    }
}

TEST_F(ViewsTest, RestoreDefaultsRepairsAndKeepsTheReplayChoice) {
    LauncherSettings baseline{};
    // Depth, interval and run-ahead hold values that restoring turns into others: 75 becomes 50, 3
    // becomes 15 and 9 becomes 4. The volume of 40 comes through unchanged.
    baseline.RewindDepth = 75;
    baseline.RewindInterval = 3;
    baseline.RunAhead = 9;
    baseline.Volume = 40;
    baseline.RecordReplay = 0;
    RecompLauncherCConfig c = config();
    c.baseline_settings = &baseline;
    Model m;
    m.init(c, image_.c_str());
    ASSERT_TRUE(m->has_baseline);
    m->settings.Volume = 90;
    // Differs from the baseline's 0, so a 1 after restoring shows that the replay choice was kept
    // and not copied from the baseline.
    m->settings.RecordReplay = 1;
    launcher_restore_defaults(m.get());
    EXPECT_EQ(m->settings.Volume, 40);
    EXPECT_EQ(m->settings.RewindDepth, 50);
    EXPECT_EQ(m->settings.RewindInterval, 15);
    EXPECT_EQ(m->settings.RunAhead, 4);
    EXPECT_EQ(m->settings.RecordReplay, 1);
    // The settings footer offers it only with a baseline.
    m->view = kViewSettings;
    EXPECT_TRUE(contains(window_text(m.get()), "Restore Defaults"));
}

TEST_F(ViewsTest, ControllerPanelChangesSourceAndPadType) {
    Model m;
    m.init(config(), image_.c_str());
    // A value of -1 means the step does not check that setting. The steps build on each other:
    // after "Player 2" the same "6-Button" label changes the second player's pad.
    struct Step {
        const char *label;
        int player, source, port_type;
    } const steps[] = {
        {"6-Button", 0, -1, 1},
        {"3-Button", 0, -1, 0},
        {"Player 2", 1, -1, -1},
        {"6-Button", 1, -1, 1},
    };
    for (const Step &k : steps) {
        window_text(m.get());  // a newly shown player's panel sizes itself first
        ASSERT_TRUE(click_text(m.get(), k.label)) << k.label;
        EXPECT_EQ(launcher_model_player_tab(m.get()), k.player) << k.label;
        if (k.source >= 0) {
            EXPECT_EQ(m->settings.SourceP[k.player], k.source) << k.label;
        }
        if (k.port_type >= 0) {
            EXPECT_EQ(m->settings.PortTypeP[k.player], k.port_type) << k.label;
        }
    }
    // The source combo: its preview opens the list, whose entries choose.
    ASSERT_TRUE(click_text(m.get(), launcher_model_player_src_label(m.get(), 1)));
    window_text(m.get());
    ASSERT_TRUE(click_text(m.get(), "None"));
    EXPECT_EQ(m->settings.SourceP[1], 0);
    EXPECT_TRUE(contains(window_text(m.get()), "not assigned"));
    ASSERT_TRUE(click_text(m.get(), "Configure"));
    EXPECT_EQ(m->view, kViewController);
    // Configure carries the selected tab over to the controller view; index 1 is the second
    // player.
    EXPECT_EQ(m->capture_player, 1);
}

TEST_F(ViewsTest, DisplayAndAudioRowsChangeTheSettings) {
    LauncherSettings s{};
    s.RewindEnabled = 1;
    s.RewindDepth = 50;
    s.AudioFreq = 44100;
    s.Volume = 98;
    s.WindowScale = 8;
    Model m;
    m.init(config(), image_.c_str(), &s);
    m->view = kViewSettings;
    // Drawn in windowed mode, a scale beyond the list is stored as 6x.
    window_text(m.get());
    // Drawing alone rewrites the stored scale: 8 becomes 6, the largest entry in the list.
    EXPECT_EQ(m->settings.WindowScale, 6);
    // In fullscreen the scale row is disabled and keeps what is stored.
    m->settings.Fullscreen = 1;
    m->settings.WindowScale = 9;
    EXPECT_TRUE(contains(window_text(m.get()), "Borderless"));
    // The disabled row must not correct a value the user cannot see taking effect, so 9 survives
    // the frames in fullscreen.
    EXPECT_EQ(m->settings.WindowScale, 9);
    m->settings.WindowScale = 0;
    m->settings.Fullscreen = 0;
    EXPECT_TRUE(contains(window_text(m.get()), "1x"));
    // The correction works at the lower end as well: back in windowed mode a stored 0 is raised to
    // 1.
    EXPECT_EQ(m->settings.WindowScale, 1);
    ASSERT_TRUE(click_row_control(m.get(), "Linear filtering"));
    EXPECT_EQ(m->settings.LinearFiltering, 1);
    ASSERT_TRUE(click_text(m.get(), "44100 Hz"));
    // The text of the rate is itself the control, and one click moves from 44100 to 48000.
    EXPECT_EQ(m->settings.AudioFreq, 48000);
    ASSERT_TRUE(click_text(m.get(), "+"));
    // The volume starts at 98, close to the top, and one press of "+" ends at 100.
    EXPECT_EQ(m->settings.Volume, 100);
    ASSERT_TRUE(click_text(m.get(), "50"));  // the rewind buffer
    EXPECT_EQ(m->settings.RewindDepth, 100);
    ASSERT_TRUE(click_row_control(m.get(), "Rewind"));
    EXPECT_EQ(m->settings.RewindEnabled, 0);
    // With rewind off its buffer row is shown but takes no clicks.
    ASSERT_TRUE(click_text(m.get(), "100"));
    EXPECT_EQ(m->settings.RewindDepth, 100);
    EXPECT_FALSE(click_text(m.get(), "Skip launcher on boot"));
}

TEST_F(ViewsTest, ChangeGameOffersThePickerWithTheConsolePatterns) {
    // Makes the launcher use its own picker, whose state the test can read, instead of a system
    // dialog.
    setenv("VESSA_UI_BUILTIN_FILE_PICKER", "1", 1);
    g_picker = BuiltinPickerState{};
    Model m;
    m.init(config(), image_.c_str());
    window_text(m.get());
    ASSERT_TRUE(click_text(m.get(), "Browse For ROM"));
    // The variable belongs to the whole process, so it is removed once the click has opened the
    // picker.
    unsetenv("VESSA_UI_BUILTIN_FILE_PICKER");
    EXPECT_TRUE(g_picker.open);
    EXPECT_STREQ(g_picker.title, "Select ROM");
    const std::vector<std::string> want = {"*.bin", "*.md", "*.gen", "*.smd"};
    EXPECT_EQ(g_picker.patterns, want);
    EXPECT_TRUE(contains(window_text(m.get()), "Select ROM"));
    // Resets the global picker, so later tests do not start with it open.
    g_picker = BuiltinPickerState{};
}

TEST_F(ViewsTest, DiscNoteScrollsIntoViewOnce) {
    RecompLauncherCConfig c = config();
    // The console name selects a profile with a disc verdict block; the Genesis profile used
    // elsewhere in this fixture is for cartridges.
    c.console_name = "SEGA CD";
    c.media_label = "Disc";
    Model m;
    m.init(c, image_.c_str());
    ASSERT_TRUE(m->profile->disc_verdict_block);
    m->has_image = true;
    // The disc's state is filled in by hand: a serial that differs from the required one, which
    // produces the sentence checked below.
    m->disc_verify.serial_state = 2;
    copy_str(m->disc_verify.serial, sizeof m->disc_verify.serial, "T-1234");
    copy_str(m->disc_verify.required_serial, sizeof m->disc_verify.required_serial, "T-9999");
    ImGui::GetIO().DisplaySize = ImVec2(800.0f, 330.0f);  // one column, a short body
    for (int i = 0; i < 4; ++i) ui_frame(m.get());
    // The flag that asks for the scroll is spent after these frames. While it stayed set, the body
    // would be pulled back to the note on each frame.
    EXPECT_FALSE(g_disc_note_reveal);
    ASSERT_NE(launcher_window(), nullptr);
    ImGuiWindow *body = body_window();
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->Scroll.y, 0.0f);
    EXPECT_TRUE(contains(drawn_text(), "This disc is T-1234. This build needs T-9999."));
    // Scrolled back by the user, the body stays where the user put it.
    ImGui::SetScrollY(body, 0.0f);
    for (int i = 0; i < 3; ++i) ui_frame(m.get());
    // Three more frames without a reveal request leave the offset at 0, so the note does not take
    // the scroll position away from the user.
    EXPECT_EQ(body->Scroll.y, 0.0f);
}

TEST_F(ViewsTest, DashboardUsesTwoColumnsFrom820) {
    Model m;
    m.init(config(), image_.c_str());
    struct Case {
        float width;
        bool fill;
    } const cases[] = {{819.0f, false}, {820.0f, true}, {1100.0f, true}};
    for (const Case &k : cases) {
        // The width is an argument of draw_dashboard, so the boundary can be tested to the pixel,
        // 819 against 820, without resizing the display.
        frame([&] { draw_dashboard(m.get(), theme_, k.width); });
        EXPECT_EQ(g_game_fill_h, k.fill) << k.width;
    }
}

TEST_F(ViewsTest, SettingsStackWhenColumnsWouldBeTooNarrow) {
    Model m;
    m.init(config(), image_.c_str());
    struct Case {
        float display_width;
        bool two;
    } const cases[] = {{1100.0f, true}, {520.0f, false}};
    for (const Case &k : cases) {
        // draw_settings takes no width and measures the space it is given, so the display has to
        // change instead.
        ImGui::GetIO().DisplaySize.x = k.display_width;
        frame([&] { draw_settings(m.get(), theme_); });
        EXPECT_EQ(g_settings_two_col, k.two) << k.display_width;
    }
}

TEST_F(ViewsTest, KeyCaptureStoresOneKeyOrIsCancelled) {
    Model m;
    m.init(config(), image_.c_str());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_J;
    // Returning false tells the caller that the event was not used, so with no capture armed the
    // key stays available to the rest of the window.
    EXPECT_FALSE(try_capture(m.get(), key));  // no capture armed

    // The arguments are the player, the slot and a final false for keyboard capture; the result
    // lands in BindingsKey[player][slot].
    launcher_model_start_capture(m.get(), 0, 4, false);
    EXPECT_TRUE(try_capture(m.get(), key));
    EXPECT_EQ(m->settings.BindingsKey[0][4], SDL_SCANCODE_J);
    EXPECT_FALSE(m->capture.active);

    launcher_model_start_capture(m.get(), 1, 5, false);
    SDL_Event esc = key;
    esc.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    // Escape counts as handled, ends the capture and is not itself stored as a key.
    EXPECT_TRUE(try_capture(m.get(), esc));
    EXPECT_EQ(m->settings.BindingsKey[1][5], 0);
    EXPECT_FALSE(m->capture.active);

    launcher_model_start_capture(m.get(), 0, 6, false);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    // This build binds no mouse buttons to the pad: the click is swallowed
    // and the capture keeps waiting for a key.
    EXPECT_TRUE(try_capture(m.get(), click));
    // 512 plus the button number would be the code of a mouse binding, here 512 + 3 = 515. It must
    // not appear in the slot.
    EXPECT_NE(m->settings.BindingsKey[0][6], 512 + SDL_BUTTON_RIGHT);
    EXPECT_TRUE(m->capture.active);
    SDL_Event backspace = key;
    backspace.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    EXPECT_TRUE(try_capture(m.get(), backspace));
    // Backspace leaves the slot at 0, meaning no key, and ends the capture that the mouse click
    // had left waiting.
    EXPECT_EQ(m->settings.BindingsKey[0][6], 0);
    EXPECT_FALSE(m->capture.active);

    m->view = kViewController;
    EXPECT_TRUE(contains(window_text(m.get()), "J"));
}

TEST_F(ViewsTest, KeyCaptureReachesTheGenesisStoreAndItsLabels) {
    const std::string ini = dir_.file("settings.ini");
    // 29 is SDL's scancode for Z, so the label "Z" below can only come from this file if it is not
    // a starting text.
    lm_test::write_text(ini, "[input.p1]\nkey.A = 29\n");
    // The global borrows the string's buffer, so ini must not change while it is set and the
    // pointer is cleared at the end of the test.
    g_launcher_keybinds_path = ini.c_str();
    // Drops bindings remembered from an earlier file, so the load below reads this one.
    gen_binds_forget();
    LauncherBindsModel &store = launcher_entry_binds();
    // The order matters: the store is set up for its console, then filled from the file, and only
    // then can the model's labels be taken from it.
    launcher_binds_model_init(&store, "genesis");
    launcher_binds_load_current(&store);
    Model m;
    m.init(config(), image_.c_str());
    launcher_entry_show_bind_labels(m.get());
    EXPECT_STREQ(m->bind_labels[4], "Z");  // the file's key, not a starting text
    launcher_model_start_capture(m.get(), 0, 4, false);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_Q;
    EXPECT_TRUE(try_capture(m.get(), key));
    EXPECT_STREQ(m->bind_labels[4], "Q");
    // The capture wrote the file at once, without a separate save. Q has scancode 20.
    EXPECT_NE(lm_test::read_text(ini).find("key.A = 20"), std::string::npos);
    // The store, the remembered bindings and the path are all global, so each is put back for
    // later tests.
    store = LauncherBindsModel{};
    gen_binds_forget();
    g_launcher_keybinds_path = nullptr;
}

TEST_F(ViewsTest, ModerationListReadsItsSections) {
    const std::string path = dir_.file("moderation.ini");
    lm_test::write_text(path,
                        "# comment\n"
                        "[ignored]\n"
                        "  acct-1 = Loud Larry  \n"
                        "acct-2\n"
                        "; another comment\n"
                        "[blocked]\n"
                        "acct-3=Griefer\n"
                        "=no id\n"
                        "0123456789012345678901234567890123456789=too long\n"
                        "[other]\n"
                        "acct-4=skipped\n");
    ASSERT_TRUE(recomp_moderation_load(path.c_str()));
    // Only three lines qualify. A line without an id, one with a 40-character id and one in an
    // unknown section are dropped without failing the load.
    ASSERT_EQ(g_count, 3);
    struct Want {
        const char *id, *label;
        // Level 1 comes from the [ignored] section and level 2 from [blocked]. Spaces round ids
        // and labels are trimmed, and a line without '=' has an empty label.
        int level;
    } const want[] = {{"acct-1", "Loud Larry", 1}, {"acct-2", "", 1}, {"acct-3", "Griefer", 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(g_entries[i].account_id, want[i].id);
        EXPECT_STREQ(g_entries[i].label, want[i].label);
        EXPECT_EQ(g_entries[i].level, want[i].level);
    }
    // Level 0 removes an entry and an unknown id is added. The reload proves both were written to
    // the file: acct-1, acct-3 and acct-5 remain, the new one at index 2.
    recomp_moderation_set("acct-2", "", 0);
    recomp_moderation_set("acct-5", "New", 2);
    ASSERT_TRUE(recomp_moderation_load(path.c_str()));
    ASSERT_EQ(g_count, 3);
    EXPECT_STREQ(g_entries[2].account_id, "acct-5");
    EXPECT_EQ(g_entries[2].level, 2);
    EXPECT_FALSE(recomp_moderation_load(dir_.file("none.ini").c_str()));
    // A failed load empties the list instead of keeping the previous entries, and g_loaded is
    // still set, so the attempt counts as done.
    EXPECT_EQ(g_count, 0);
    EXPECT_TRUE(g_loaded);
}

// A FIFO or a folder named moderation.ini is refused at once, as a missing
// file is, instead of stalling the lobby's start on an open without a peer.
TEST_F(ViewsTest, ModerationListRefusesWhatIsNotAFile) {
    const std::string fifo = dir_.file("fifo.ini");
    // Opening a FIFO for reading normally waits until a writer appears, and none ever does here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir_.file("folder.ini");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string &path : {fifo, folder}) {
        alarm(20);  // a blocking open ends the test instead of hanging it
        EXPECT_FALSE(recomp_moderation_load(path.c_str())) << path;
        // Cancelled after each path, so every load gets its own 20 seconds and no later test is
        // interrupted.
        alarm(0);
        EXPECT_EQ(g_count, 0);
    }
}

}  // namespace
