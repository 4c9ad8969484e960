// The 1.86 stand-ins for newer ImGui calls, in a context without a back end.
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "tests/launcher/shell/shell_imgui_fixture.h"

#include <string>
#include <vector>

namespace {

class CompatTest : public HeadlessImGui {};

// The hook is static so that it fits a plain function pointer; the log travels in `user`. Each
// address is stored as a std::string, a copy that outlives the call.
struct UrlLog {
    std::vector<std::string> urls;
    static bool hook(void *user, const char *url) {
        static_cast<UrlLog *>(user)->urls.push_back(url);
        return true;
    }
};

TEST_F(CompatTest, VisibleTextReachesTheLog) {
    const std::string text = frame([] {
        ImGui::TextUnformatted("Select game image");
        vui::text_link("Open the project page");
    });
    EXPECT_NE(text.find("Select game image"), std::string::npos);
    EXPECT_NE(text.find("Open the project page"), std::string::npos);
}

TEST_F(CompatTest, TextLinkClickCallsTheHookWithTheAddressOrLabel) {
    UrlLog log;
    vui::set_open_url_hook(&UrlLog::hook, &log);
    ImGuiIO &io = ImGui::GetIO();
    ImVec2 link_min;
    // Frame 1 measures the link; frames 2-4 move there, press, release.
    frame([&] {
        link_min = ImGui::GetCursorScreenPos();
        vui::text_link_open_url("site", "https://example.invalid/");
    });
    // Two pixels inside the corner measured in frame 1, so the pointer is over the text and not on
    // its edge.
    io.MousePos = ImVec2(link_min.x + 2.0f, link_min.y + 2.0f);
    bool pressed = false;
    // Step 0 only moves, step 1 presses, step 2 releases. ImGui reports a click on one of these
    // frames, so `|=` gathers the result and the log must hold exactly one address.
    for (int step = 0; step < 3; ++step) {
        io.MouseDown[0] = (step == 1);
        frame([&] { pressed |= vui::text_link_open_url("site", "https://example.invalid/"); });
    }
    EXPECT_TRUE(pressed);
    ASSERT_EQ(log.urls.size(), 1u);
    EXPECT_EQ(log.urls[0], "https://example.invalid/");

    // Hovered: an underline in the link colour joins the text.
    vui::text_link_color() = ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
    // The pointer still rests on the link after the loop. Counting starts at `before`, so vertices
    // drawn earlier in the window don't count.
    unsigned underline = 0;
    frame([&] {
        ImDrawList *dl = window_draw_list();
        const int before = dl->VtxBuffer.Size;
        vui::text_link("site");
        for (int i = before; i < dl->VtxBuffer.Size; ++i)
            if (dl->VtxBuffer[i].col == IM_COL32(255, 0, 0, 255)) ++underline;
    });
    EXPECT_GT(underline, 0u);
    // `log` is a local; a hook left set would point to a dead object in later tests.
    vui::set_open_url_hook(nullptr, nullptr);
}

TEST_F(CompatTest, AutoResizedChildTakesItsContentHeightOneFrameLate) {
    // The height is read before the content is submitted: frame 1 knows nothing of the 120-pixel
    // dummy, frame 2 uses what frame 1 measured, and frame 3 must not grow further.
    std::vector<float> heights;
    for (int f = 0; f < 3; ++f) {
        frame([&] {
            vui::begin_child("box", ImVec2(300.0f, 0.0f), vui::ChildFlags_AutoResizeY, 0);
            heights.push_back(ImGui::GetWindowSize().y);
            ImGui::Dummy(ImVec2(10.0f, 120.0f));
            vui::end_child();
        });
    }
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_LE(heights[0], 1.5f);
    EXPECT_GE(heights[1], 120.0f);
    EXPECT_EQ(heights[1], heights[2]);
}

TEST_F(CompatTest, NavigationCursorVisibilityAndColourSlot) {
    EXPECT_EQ(vui::kColNavCursor, ImGuiCol_NavHighlight);
    frame([] {
        vui::set_nav_cursor_visible(true);
        // The ImGui flag has the opposite sense: visible means NavDisableHighlight is false.
        EXPECT_FALSE(GImGui->NavDisableHighlight);
        vui::set_nav_cursor_visible(false);
        EXPECT_TRUE(GImGui->NavDisableHighlight);
        EXPECT_FALSE(vui::nav_cursor_visible());
    });
}

TEST_F(CompatTest, FontDensitySetsTheGlobalScale) {
    // The scale is the reciprocal of the density, 1 / 2.0 = 0.5. A density of 0 has no reciprocal
    // and gives 1.0.
    vui::apply_font_density(2.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
    vui::apply_font_density(0.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f);
}

// The pad state outlives a test, hence the reset at both ends. The first feed after a reset goes
// from up to down and counts as pressed; an identical second feed leaves only `down` true. `Count`
// is no real key and must read as not pressed.
TEST(CompatPad, PressedIsAnEdgeBetweenFeeds) {
    using vui::PadKey;
    vui::pad_reset();
    bool down[static_cast<int>(PadKey::Count)] = {};
    down[static_cast<int>(PadKey::Start)] = true;
    vui::pad_feed(down);
    EXPECT_TRUE(vui::pad_pressed(PadKey::Start));
    EXPECT_TRUE(vui::pad_down(PadKey::Start));
    vui::pad_feed(down);
    EXPECT_FALSE(vui::pad_pressed(PadKey::Start));
    EXPECT_TRUE(vui::pad_down(PadKey::Start));
    EXPECT_FALSE(vui::pad_pressed(PadKey::Count));
    vui::pad_reset();
    EXPECT_FALSE(vui::pad_down(PadKey::Start));
}

}  // namespace
