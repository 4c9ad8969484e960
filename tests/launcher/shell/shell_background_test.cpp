// Decorative backgrounds: which style draws what on which list, the scan
// lines, and the fixed parts of the 3D field.
#include "launcher/shell/kit/widgets/background.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "tests/launcher/shell/shell_imgui_fixture.h"

#include <cmath>
#include <vector>

namespace {

// Judges the backgrounds by the vertices they add to ImGui's draw lists in a headless frame,
// without looking at pixels. draw() points the global theme at the caller's theme, runs one frame
// and returns the counts with a copy of the background vertices, which the tests compare between
// styles, sizes and times. The glass pane and the parts of the 3D field are also called directly.
// The themes are locals of the test bodies, so TearDown clears the global pointer before the
// context goes.
class BackgroundTest : public HeadlessImGui {
protected:
    void TearDown() override {
        g_th = nullptr;
        HeadlessImGui::TearDown();
    }

    struct Counts {
        int bg;
        int fg;
        std::vector<ImDrawVert> bg_vertices;
    };

    Counts draw(const LauncherTheme &t, ImVec2 size, float time = 1.0f) {
        g_th = &t;
        Counts c{};
        frame([&] {
            ImDrawList *bg = ImGui::GetBackgroundDrawList();
            ImDrawList *fg = ImGui::GetForegroundDrawList();
            // The lists may already hold vertices in this frame, so only the growth from these
            // sizes is counted.
            const int b0 = bg->VtxBuffer.Size;
            const int f0 = fg->VtxBuffer.Size;
            draw_crt_background_on(bg, fg, ImVec2(0, 0), size, time);
            c.bg = bg->VtxBuffer.Size - b0;
            c.fg = fg->VtxBuffer.Size - f0;
            // Copied out because ImGui reuses the list's buffer in the next frame, and tests
            // compare vertices from two frames.
            c.bg_vertices.assign(bg->VtxBuffer.Data + b0, bg->VtxBuffer.Data + bg->VtxBuffer.Size);
        });
        return c;
    }
};

// Compares exactly, without a tolerance: equal inputs must run through the same arithmetic.
// Texture coordinates are left out.
bool same_vertices(const std::vector<ImDrawVert> &a, const std::vector<ImDrawVert> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].col != b[i].col)
            return false;
    return true;
}

TEST_F(BackgroundTest, UnknownStyleDrawsTheGradient) {
    LauncherTheme base{};
    launcher_theme_genesis(base);
    LauncherTheme seven = base;
    seven.bg_style = 7;
    const Counts a = draw(base, ImVec2(800, 600));
    const Counts b = draw(seven, ImVec2(800, 600));
    EXPECT_GT(a.bg, 0);
    EXPECT_TRUE(same_vertices(a.bg_vertices, b.bg_vertices));
    EXPECT_EQ(a.fg, b.fg);
}

TEST_F(BackgroundTest, ScanLinesOnlyForGradientStyles) {
    LauncherTheme t{};
    launcher_theme_default(t);  // scanlines on
    struct Case {
        int style;
        bool lines;
    } const cases[] = {{0, true}, {1, false}, {2, false}, {3, true}};
    for (const Case &c : cases) {
        t.bg_style = c.style;
        EXPECT_EQ(draw(t, ImVec2(320, 240)).fg > 0, c.lines) << c.style;
    }
    t.bg_style = 0;
    // One line's vertex count serves as the unit, so the test does not depend on how a line is
    // built. Lines start at the top and repeat every 3 pixels: height 3 has one at 0, heights 4
    // and 6 have them at 0 and 3, and height 0 has none.
    const int one = draw(t, ImVec2(320, 3)).fg;
    EXPECT_GT(one, 0);
    EXPECT_EQ(draw(t, ImVec2(320, 6)).fg, 2 * one);
    EXPECT_EQ(draw(t, ImVec2(320, 4)).fg, 2 * one);
    EXPECT_EQ(draw(t, ImVec2(320, 0)).fg, 0);
    t.scanlines = 0;
    EXPECT_EQ(draw(t, ImVec2(320, 240)).fg, 0);
}

TEST_F(BackgroundTest, SpiralsAddToTheGradient) {
    LauncherTheme t{};
    launcher_theme_dreamcast(t);
    LauncherTheme flat = t;
    // The copy differs in style alone, so the extra vertices can only come from the spirals.
    flat.bg_style = 0;
    EXPECT_GT(draw(t, ImVec2(800, 600)).bg, draw(flat, ImVec2(800, 600)).bg);
    t.accent.a = 0.0f;  // invisible spirals are skipped
    flat.accent.a = 0.0f;
    EXPECT_EQ(draw(t, ImVec2(800, 600)).bg, draw(flat, ImVec2(800, 600)).bg);
}

TEST_F(BackgroundTest, GlassPanesWithoutRingsOnATinyViewport) {
    LauncherTheme t{};
    launcher_theme_gamecube(t);
    const Counts big = draw(t, ImVec2(800, 600));
    // At 2 x 2 the panes are still drawn, so the count falls but does not reach zero.
    const Counts tiny = draw(t, ImVec2(2, 2));
    EXPECT_GT(tiny.bg, 0);
    EXPECT_LT(tiny.bg, big.bg);
    // The panes' colours move from colour a towards colour b along the pane.
    ImVec2 oct[8] = {{0, 0}, {10, 0}, {20, 5}, {20, 10}, {20, 20}, {10, 20}, {0, 15}, {0, 10}};
    frame([&] {
        ImDrawList *dl = window_draw_list();
        const int from = dl->VtxBuffer.Size;
        gamecube_background::glass(dl, oct, IM_COL32(0, 0, 0, 200), IM_COL32(200, 100, 0, 200));
        bool saw_a = false;
        bool saw_b = false;
        for (int i = from; i < dl->VtxBuffer.Size; ++i) {
            // The mask drops the alpha in the top byte, so a vertex matches by its colour alone.
            // Finding both end colours shows that the blend covers the full range.
            const ImU32 c = dl->VtxBuffer[i].col;
            saw_a |= (c & 0xFFFFFF) == 0;
            saw_b |= (c & 0xFFFFFF) == (IM_COL32(200, 100, 0, 0) & 0xFFFFFF);
        }
        EXPECT_TRUE(saw_a);
        EXPECT_TRUE(saw_b);
    });
}

TEST_F(BackgroundTest, ColumnFieldIsFixedAndTheEyeSettles) {
    using namespace ps2_background_detail;
    // The eye starts at 31, reaches 30 by time 6 and stays there. NaN counts as the start, so a
    // bad time cannot spread into the projection.
    EXPECT_FLOAT_EQ(eye_distance(0.0f), 31.0f);
    EXPECT_FLOAT_EQ(eye_distance(6.0f), 30.0f);
    EXPECT_FLOAT_EQ(eye_distance(100.0f), 30.0f);
    EXPECT_FLOAT_EQ(eye_distance(NAN), 31.0f);
    const Column *a = columns();
    const Column *b = columns();
    // Equal pointers show that the columns are kept in one table and not built anew for each call.
    ASSERT_EQ(a, b);
    for (int i = 0; i < kColumnCount; ++i) {
        EXPECT_GE(a[i].height, 3.3f);
        EXPECT_LE(a[i].height, 11.9f);
        EXPECT_FLOAT_EQ(a[i].width, 1.58f);
        // Seeds step by 47 from 809: 809, 856, 903 and so on.
        EXPECT_EQ((a[i].col_seed - 809) % 47, 0);
    }
    // The hash only shifts, xors and multiplies, so zero stays zero.
    EXPECT_EQ(lowbias32(0), 0u);
    const Camera cam = make_camera(ImVec2(0, 0), ImVec2(800, 600), 0.0f);
    EXPECT_FLOAT_EQ(cam.focal, 552.0f);
    // The pivot projects to the viewport's centre column.
    const ImVec2 p = cam.project(Point{0.0f, 2.6f, 0.0f});
    // Half of the 800 width is 400. The height on screen is not checked.
    EXPECT_NEAR(p.x, 400.0f, 1e-3f);

    LauncherTheme t{};
    launcher_theme_ps2(t);
    // Drawing twice at the same time must give the same picture, so nothing may depend on the
    // frame count or on fresh random numbers.
    const Counts c1 = draw(t, ImVec2(800, 600), 2.0f);
    const Counts c2 = draw(t, ImVec2(800, 600), 2.0f);
    EXPECT_GT(c1.bg, 0);
    EXPECT_TRUE(same_vertices(c1.bg_vertices, c2.bg_vertices));
    // A null list must be accepted without a crash; there is no result to check.
    frame([] { draw_ps2_startup_background(nullptr, ImVec2(0, 0), ImVec2(10, 10), 0.0f); });
    EXPECT_EQ(draw(t, ImVec2(0, 600)).bg, 0);
}

}  // namespace
