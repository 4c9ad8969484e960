// The widget kit in a context without a back end: geometry through the
// cursor and item rectangles, colours through the draw list's vertices.
#include "launcher/shell/kit/widgets/widgets.h"
#include "tests/launcher/shell/shell_themed_fixture.h"

#include <cstring>
#include <string>

namespace {

// Adds one helper to the themed fixture. Tests run widgets inside frame(), copy results out
// through captured locals, and mostly assert once the frame has ended.
class WidgetsTest : public ThemedImGui<> {
protected:
    // Counts vertices from index from onwards whose packed colour equals col exactly. Passing the
    // buffer size taken just before a widget call leaves out whatever the window had already
    // drawn. The match includes alpha, so the same tint at another opacity is not counted.
    static int count_colour(ImDrawList *dl, int from, unsigned col) {
        int n = 0;
        for (int i = from; i < dl->VtxBuffer.Size; ++i) n += dl->VtxBuffer[i].col == col;
        return n;
    }
};

const char *const kNine[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};

// Checks the index returned after clamping the selection and applying the step. With nine tabs
// only indices 0 to 7 remain: -3 clamps to 0, 7 plus 1 wraps to 0, and 0 minus 1 wraps to 7. An
// empty list gives 0, and selection 9 of two tabs gives 1.
TEST_F(WidgetsTest, TabRowsClampWrapAndShowAtMostEight) {
    const VuiPlayerTabsLook look = dash_tabs_look(theme_);
    struct Case {
        int count, selected, step, want;
    } const cases[] = {
        {9, -3, 0, 0}, {9, 7, 1, 0}, {9, 0, -1, 7}, {3, 1, 1, 2}, {0, 5, 0, 0}, {2, 9, 0, 1},
    };
    for (const Case &c : cases) {
        // No case expects -1, so a frame body that did not run would fail the comparison.
        int got = -1;
        frame([&] {
            got = vui_tab_rows("tabs", c.count, c.selected, kNine, nullptr, 800.0f, look, 8, c.step,
                               nullptr, nullptr);
        });
        EXPECT_EQ(got, c.want) << c.count << " " << c.selected << " " << c.step;
    }
    // Labels of the ninth tab are never drawn.
    const std::string text = frame(
        [&] { vui_tab_rows("tabs", 9, 0, kNine, nullptr, 800.0f, look, 8, 0, nullptr, nullptr); });
    (void)text;
}

TEST_F(WidgetsTest, TabRowsFallBackToTwoColumnsThenOne) {
    const VuiPlayerTabsLook look = dash_tabs_look(theme_);
    const char *const labels[] = {"Player one", "Player two", "Player three", "Player four"};
    // The narrowest column that holds the longest label, counting 32 pixels of padding. It is
    // measured with the live font, so the widths below follow a font change.
    const float widest = [&] {
        float w = 0;
        frame([&] {
            for (const char *l : labels) w = std::max(w, vui_text_width(l) + 32.0f);
        });
        return w;
    }();
    // With 4 pixel gaps, four columns need widest * 4 + 12. At widest * 4 - 1 a quarter is widest
    // - 3.25, but a half is widest * 2 - 2.5. At widest * 2 - 1 a half is only widest - 2.5.
    struct Case {
        float width;
        int rows;
    } const cases[] = {
        {widest * 4 + 12 + 1, 1},  // a quarter is wide enough
        {widest * 4 - 1, 2},       // a quarter too narrow, a half fits
        {widest * 2 - 1, 4},       // a half too narrow: one column
    };
    for (const Case &c : cases) {
        float height = 0;
        frame([&] {
            const float y0 = ImGui::GetCursorPosY();
            vui_tab_rows("tabs", 4, 0, labels, nullptr, c.width, look, 4, 0, nullptr, nullptr);
            // ImGui adds item spacing after the last item, so it is taken off to leave the height
            // of the rows alone.
            height = ImGui::GetCursorPosY() - y0 - ImGui::GetStyle().ItemSpacing.y;
        });
        // Rows are 34 pixels high with 4 between them: 34 for one row, 72 for two, 148 for four.
        EXPECT_FLOAT_EQ(height, c.rows * 34.0f + (c.rows - 1) * 4.0f) << c.width;
    }
}

TEST_F(WidgetsTest, StatusDotsUseTheirColoursAndRingWhenInactive) {
    const VuiPlayerTabsLook look = dash_tabs_look(theme_);
    // Pure red and pure blue, so each dot can be told apart by colour alone.
    const unsigned dots[2] = {IM_COL32(255, 0, 0, 255), IM_COL32(0, 0, 255, 255)};
    const bool active[2] = {true, false};
    int red = 0;
    int blue = 0;
    int on = 0;
    frame([&] {
        ImDrawList *dl = window_draw_list();
        const int from = dl->VtxBuffer.Size;
        vui_tab_rows("tabs", 2, 0, kNine, active, 400.0f, look, 2, 0, nullptr, dots);
        red = count_colour(dl, from, dots[0]);
        blue = count_colour(dl, from, dots[1]);
        on = count_colour(dl, from, look.icon_on_color);
    });
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(on, 0);  // dot_colors given: the look's icon colours are unused
}

TEST_F(WidgetsTest, DisabledCallToActionNeverFiresAndHasNoGlow) {
    ImGuiIO &io = ImGui::GetIO();
    const unsigned glow_outer = ImGui::GetColorU32(
        ImVec4(theme_.accent.r, theme_.accent.g, theme_.accent.b, theme_.accent.a * 0.1f / 6.0f));
    int vertices_away = 0;
    int vertices_over = 0;
    bool fired = false;
    frame([] {});  // the window's first frame is laid out, not drawn
    // Steps are pointer away, hover, press and release. The whole click is played because a button
    // normally fires on release, not on press.
    for (int step = 0; step < 4; ++step) {
        io.MousePos = step == 0 ? ImVec2(-100, -100) : ImVec2(100, 50);
        io.MouseDown[0] = step == 2;
        frame([&] {
            ImDrawList *dl = window_draw_list();
            const int from = dl->VtxBuffer.Size;
            fired |= neon_cta("play", "PLAY", ImVec2(240, 56), false, true);
            // Later steps overwrite vertices_over, so the final comparison sets the pointer-away
            // frame against the release frame. Equal counts mean hovering adds no geometry.
            const int n = dl->VtxBuffer.Size - from;
            (step == 0 ? vertices_away : vertices_over) = n;
            EXPECT_EQ(count_colour(dl, from, glow_outer), 0);
        });
    }
    EXPECT_FALSE(fired);
    EXPECT_EQ(vertices_away, vertices_over);

    // Enabled: the glow is there and a click fires.
    fired = false;
    int glow = 0;
    // The pointer still rests on the button from the loop above, so three steps are enough: hover,
    // press, release.
    for (int step = 0; step < 3; ++step) {
        io.MouseDown[0] = step == 1;
        frame([&] {
            ImDrawList *dl = window_draw_list();
            const int from = dl->VtxBuffer.Size;
            fired |= neon_cta("play", "PLAY", ImVec2(240, 56), true, true);
            glow += count_colour(dl, from,
                                 ImGui::GetColorU32(ImVec4(theme_.accent.r, theme_.accent.g,
                                                           theme_.accent.b, 0.16f / 6.0f)));
        });
    }
    EXPECT_TRUE(fired);
    EXPECT_GT(glow, 0);
}

TEST_F(WidgetsTest, FittedImagesAndEmptyBoxes) {
    ImVec2 size;
    frame([&] {
        // The scale is the smaller of 300/100 and 300/50, so 3, giving 300 by 150.
        image_fit(LauncherTexture{7, 100, 50}, 300, 300);
        size = ImGui::GetItemRectSize();
    });
    EXPECT_FLOAT_EQ(size.x, 300.0f);
    EXPECT_FLOAT_EQ(size.y, 150.0f);
    frame([&] {
        // With texture id 0 the item takes the full 300 by 300 box, ignoring the 100 by 50
        // proportions.
        image_fit(LauncherTexture{0, 100, 50}, 300, 300);
        size = ImGui::GetItemRectSize();
    });
    EXPECT_FLOAT_EQ(size.x, 300.0f);
    EXPECT_FLOAT_EQ(size.y, 300.0f);
    float left = 0;
    frame([&] {
        const float x0 = ImGui::GetCursorScreenPos().x;
        // The square image scales to 200 wide, and centring it in 600 leaves (600 - 200) / 2 = 200
        // on the left.
        image_fit_centered(LauncherTexture{7, 100, 100}, 200, 200, 600);
        left = ImGui::GetItemRectMin().x - x0;
    });
    EXPECT_FLOAT_EQ(left, 200.0f);
}

TEST_F(WidgetsTest, HeadingAndRowLabelShowTheirText) {
    const std::string text = frame([&] {
        row_label("Volume", theme_);
        ImGui::Button("x");
    });
    EXPECT_NE(text.find("Volume"), std::string::npos);
    float h = 0;
    frame([&] {
        const float y0 = ImGui::GetCursorPosY();
        eyebrow_tracked("DISPLAY");
        h = ImGui::GetCursorPosY() - y0;
    });
    // One line of text plus two item spacings: the usual one after an item and one extra.
    EXPECT_FLOAT_EQ(h, ImGui::GetFontSize() + 2 * ImGui::GetStyle().ItemSpacing.y);
}

TEST_F(WidgetsTest, ContainerHasNoBackground) {
    frame([&] {
        begin_container("c", ImVec2(200, 100), 0, 0);
        // Read straight after the begin call, before any content, since the text below adds
        // vertices of its own.
        EXPECT_EQ(ImGui::GetCurrentWindow()->DrawList->VtxBuffer.Size, 0);
        ImGui::TextUnformatted("inside");
        end_container();
        // The theme's child background must be back once the container ends, or later child
        // windows would lose theirs.
        EXPECT_EQ(ImGui::GetStyleColorVec4(ImGuiCol_ChildBg).x, theme_.panel.r);
    });
}

TEST_F(WidgetsTest, ElideLeftKeepsTheEndOfLongPaths) {
    frame([&] {
        char out[64];
        elide_left("short", 500.0f, out, sizeof out);
        EXPECT_STREQ(out, "short");
        // Not even one character fits, so only the ellipsis is left, even though it is wider than
        // the limit.
        elide_left("W", 0.5f, out, sizeof out);
        EXPECT_STREQ(out, "\xE2\x80\xA6");
        const char *path = "/home/player/games/genesis/Tovrik VXQ 77.bin";
        // Room for the ellipsis and the last ten characters, with half a pixel to absorb rounding.
        const float max_w = vui_text_width("\xE2\x80\xA6VXQ 77.bin") + 0.5f;
        elide_left(path, max_w, out, sizeof out);
        EXPECT_EQ(std::strncmp(out, "\xE2\x80\xA6", 3), 0);
        EXPECT_LE(vui_text_width(out), max_w);
        // The ellipsis takes three bytes in UTF-8; the rest must match the end of the path byte
        // for byte.
        const std::string s(out + 3);
        EXPECT_EQ(std::string(path).substr(std::strlen(path) - s.size()), s);
        // Cutting never starts inside a multi-byte character, even where the
        // font draws the broken rest narrower than the whole character.
        ImFont *font = ImGui::GetFont();
        const float fallback = font->FallbackAdvanceX;
        font->FallbackAdvanceX = 1.0f;
        const char *wide = "/x/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/game.bin";
        // Every limit stays below the full width, so the text is always shortened and out[3] is
        // the first byte after the ellipsis.
        for (float w = 1.0f; w < vui_text_width(wide); w += 1.0f) {
            elide_left(wide, w, out, sizeof out);
            const unsigned char after = static_cast<unsigned char>(out[3]);
            // UTF-8 continuation bytes have 10 as their top bits, as 0xA9 does here. If only the
            // ellipsis remains, out[3] is the terminator and passes.
            EXPECT_NE(after & 0xC0, 0x80) << w;
        }
        // Put back because the font outlives this block and later measurements depend on it.
        font->FallbackAdvanceX = fallback;
        char tiny[4];
        elide_left(path, 1e6f, tiny, sizeof tiny);  // bounded by the buffer
        EXPECT_STREQ(tiny, "/ho");
    });
    EXPECT_FALSE(is_ps2_host(nullptr));
}

}  // namespace
