// Window fitting, placing and UI-scale arithmetic, opening under a video
// driver without OpenGL, and the OpenGL functions the launcher draws with.
#include "launcher/shell/platform/boot_timing.h"
#include "launcher/shell/platform/gl_entry_points.h"
#include "launcher/shell/platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "launcher/shell/platform/gl_core.h"

namespace {

using namespace launcher_platform_math;

// Opens the launcher's window hidden on the X display (the suite runs under
// Xvfb with Mesa) as a desktop of 1280 x 720 would see it.
bool open_on_x11(LauncherPlatform *p) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("VKT_FORCE_USABLE_BOUNDS", "1280x720", 1);
    setenv("VKT_SCRIPT", "-", 1);
    setenv("VKT_TEST_HIDDEN", "1", 1);
    unsetenv("VKT_FORCE_SCALE");
    const bool opened = launcher_platform_open(p, "Tovrik VXQ 77", 1100, 880);
    for (const char *v : {"VKT_FORCE_USABLE_BOUNDS", "VKT_SCRIPT", "VKT_TEST_HIDDEN"}) unsetenv(v);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return opened;
}

GLuint compiled(GLenum type, const char *source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE) << source;
    return shader;
}

TEST(ShellPlatform, UsableBoundsAndScaleSwitches) {
    int w = 0;
    int h = 0;
    EXPECT_TRUE(parse_usable_bounds("1280x720", &w, &h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    for (const char *bad : {"0x0", "axb", "1280", "", "1280x0", "-5x20"})
        EXPECT_FALSE(parse_usable_bounds(bad, &w, &h)) << bad;
    EXPECT_FALSE(parse_usable_bounds(nullptr, &w, &h));

    EXPECT_FLOAT_EQ(parse_force_scale("1.5"), 1.5f);
    EXPECT_FLOAT_EQ(parse_force_scale("4"), 4.0f);
    for (const char *bad : {"1", "5", "0.5", "x", ""})
        EXPECT_EQ(parse_force_scale(bad), 0.0f) << bad;
}

TEST(ShellPlatform, FirstWindowSizeFitsTheDesktop) {
    struct Case {
        int area_w, area_h, want_w, want_h;
    } const cases[] = {
        {1280, 720, 820, 656},    // too tall: scaled to 820 x 656 exactly
        {1000, 700, 820, 636},    // 795 wide is raised to 820
        {1920, 1080, 1100, 880},  // fits as asked
        {0, 0, 1100, 880},        // unknown area
        {60, 60, 1100, 880},      // no room at all after the margin
        {800, 500, 545, 436},     // no room for the 820 x 600 floor
    };
    for (const Case &c : cases) {
        const Size s = first_window_size(1100, 880, c.area_w, c.area_h);
        EXPECT_EQ(s.w, c.want_w) << c.area_w << "x" << c.area_h;
        EXPECT_EQ(s.h, c.want_h) << c.area_w << "x" << c.area_h;
    }
}

TEST(ShellPlatform, PlacingCentresInsideTheBordersAndNeverAboveThem) {
    const SDL_Rect area{100, 50, 1000, 800};
    SDL_Point p = placed_position(area, 600, 400, 30, 2, 2, 2);
    EXPECT_EQ(p.x, 100 + 2 + (1000 - 604) / 2);
    EXPECT_EQ(p.y, 50 + 30 + (800 - 432) / 2);
    p = placed_position(area, 2000, 2000, 30, 2, 2, 2);
    EXPECT_EQ(p.x, 102);
    EXPECT_EQ(p.y, 80);
}

TEST(ShellPlatform, MetricsFollowDensityDesktopScaleAndForcing) {
    // High-density system: drawable twice the window.
    Metrics m = compute_metrics(1100, 880, 2200, 1760, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.ui_scale, 2.0f);
    EXPECT_FLOAT_EQ(m.window_scale, 1.0f);
    EXPECT_EQ(m.logical_w, 1100);
    EXPECT_EQ(m.logical_h, 880);
    // X11 at Xft.dpi 192: the window is magnified.
    m = compute_metrics(2200, 1760, 2200, 1760, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.ui_scale, 2.0f);
    EXPECT_EQ(m.logical_w, 1100);
    EXPECT_EQ(m.logical_h, 880);
    EXPECT_FLOAT_EQ(m.window_scale, 2.0f);
    // Forced 1.5: logical size is the drawable over 1.5.
    m = compute_metrics(1200, 900, 1200, 900, 1.0f, 1.5f);
    EXPECT_FLOAT_EQ(m.ui_scale, 1.5f);
    EXPECT_EQ(m.logical_w, 800);
    EXPECT_EQ(m.logical_h, 600);
    // A ratio of exactly 1.001 is no high-density system.
    m = compute_metrics(1000, 1000, 1001, 1001, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.ui_scale, 1.001f);
    EXPECT_EQ(m.logical_w, 1000);
    // Unknown sizes.
    m = compute_metrics(0, 0, 0, 0, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.ui_scale, 1.0f);
}

TEST(ShellPlatform, DesktopScaleFromX11Settings) {
    struct Case {
        const char *dpi;
        const char *gdk;
        float scale;
        const char *label;
    } const cases[] = {
        {"192", nullptr, 2.0f, "Xft.dpi"}, {"72", nullptr, 1.0f, "Xft.dpi"},
        {"480", nullptr, 4.0f, "Xft.dpi"}, {nullptr, "2", 2.0f, "GDK_SCALE"},
        {"0", "3", 3.0f, "GDK_SCALE"},     {nullptr, "0", 1.0f, "default"},
        {nullptr, "x", 1.0f, "default"},   {nullptr, nullptr, 1.0f, "default"},
    };
    for (const Case &c : cases) {
        const char *label = nullptr;
        EXPECT_FLOAT_EQ(scale_from_x11_settings(c.dpi, c.gdk, &label), c.scale)
            << (c.dpi ? c.dpi : "-") << " " << (c.gdk ? c.gdk : "-");
        EXPECT_STREQ(label, c.label);
    }
}

TEST(ShellPlatform, OpeningWithoutOpenGlFailsCleanly) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    LauncherPlatform p{};
    p.quit_requested = true;
    EXPECT_FALSE(launcher_platform_open(&p, "Tovrik VXQ 77", 1100, 880));
    EXPECT_EQ(p.window, nullptr);
    EXPECT_EQ(p.gl_context, nullptr);
    EXPECT_FALSE(p.quit_requested);
    launcher_platform_refresh_metrics(&p);  // no window: nothing happens
    EXPECT_EQ(p.logical_w, 0);
}

TEST(ShellBootTiming, SwitchValues) {
    const struct {
        const char *value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false},   {"0", false}, {"01", false},
                 {"1", true},      {"yes", true}, {" 0", true}};
    for (const auto &c : cases)
        EXPECT_EQ(launcher_boot_timing_value_on(c.value), c.on) << (c.value ? c.value : "null");
}

// A desktop too small for the wanted size gets a window of the room's
// height, and the metrics follow the window.
TEST(ShellPlatform, OpensAndFitsAWindowOnAnX11Display) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    LauncherPlatform p{};
    ASSERT_TRUE(open_on_x11(&p));
    EXPECT_NE(p.gl_context, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(p.window) & SDL_WINDOW_HIDDEN);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(p.window, &w, &h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(p.window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    EXPECT_EQ(w, 1100);
    EXPECT_EQ(h, 720 - top - bottom - 32);
    EXPECT_EQ(p.logical_w, w);
    EXPECT_EQ(p.logical_h, h);
    EXPECT_FLOAT_EQ(p.window_scale, 1.0f);
    launcher_platform_close(&p);
    EXPECT_EQ(p.window, nullptr);
}

// The launcher's OpenGL calls reach the driver of the context it made, through
// SDL's library, from its first window to its last: they draw, compile and
// read back there, and do nothing while no window is open, so no call can
// reach a library SDL has let go.
TEST(ShellPlatform, OpenGlCallsReachTheContextOfEachWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    gl_entry_points_clear();
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);
    EXPECT_EQ(glCreateProgram(), 0u);
    EXPECT_GT(gl_entry_points_load(), 0);  // SDL has no OpenGL library loaded yet

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LauncherPlatform p{};
        ASSERT_TRUE(open_on_x11(&p));
        EXPECT_EQ(gl_entry_points_load(), 0);
        const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        EXPECT_GE(std::atoi(version), 3) << version;

        glViewport(0, 0, 8, 8);
        glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_EQ(pixel[2], 0);

        const GLuint vs = compiled(GL_VERTEX_SHADER,
                                   "#version 330 core\nin vec2 p;\n"
                                   "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n");
        const GLuint fs = compiled(GL_FRAGMENT_SHADER,
                                   "#version 330 core\nout vec4 c;\n"
                                   "void main() { c = vec4(1.0); }\n");
        const GLuint program = glCreateProgram();
        ASSERT_NE(program, 0u);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_GE(glGetAttribLocation(program, "p"), 0);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);

        launcher_platform_close(&p);
        EXPECT_EQ(glGetString(GL_VERSION), nullptr);
    }
}

}  // namespace
