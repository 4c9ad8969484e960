// The font atlas built again between two frames of one view, in a real GL
// context (a hidden window under X; Xvfb with Mesa in CI): the second frame
// is drawn, and GL reports no error. Skipped without a display.
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <vector>

#include "launcher/shell/frame_loop.h"
#include "launcher/shell/platform/platform.h"
#include "launcher/shell/views/views.h"
#include "tests/launcher/shell/shell_gl_window.h"

namespace {

class FontRebuild : public GlWindowTest {
protected:
    FontRebuild() : GlWindowTest("font test", 820, 600) {}

    void SetUp() override {
        GlWindowTest::SetUp();
        if (!open_) return;
        launcher_theme_genesis(theme_);
        g_th = &theme_;
    }

    void TearDown() override {
        unsetenv("VKT_SCRIPT");
        unsetenv("VKT_TEST_HIDDEN");
        g_th = nullptr;
        GlWindowTest::TearDown();
    }

    // One frame of the dashboard as the launcher's loop draws it; the
    // number of pixels that are not the clear colour.
    int frame() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) ImGui_ImplSDL2_ProcessEvent(&e);
        launcher_platform_refresh_metrics(&platform_);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        draw_ui(model_.get(), theme_, static_cast<float>(platform_.logical_w));
        ImGui::Render();
        glViewport(0, 0, platform_.drawable_w, platform_.drawable_h);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glFinish();
        const int w = platform_.drawable_w;
        const int h = platform_.drawable_h;
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        SDL_GL_SwapWindow(platform_.window);
        int drawn = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            drawn += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
        return drawn;
    }

    static GLenum gl_errors() {
        GLenum first = GL_NO_ERROR;
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
            if (first == GL_NO_ERROR) first = e;
        return first;
    }

    LauncherTheme theme_{};
};

TEST_F(FontRebuild, SecondFrameIsDrawnAfterTheAtlasIsBuiltAgain) {
    LauncherFontsBuilt built;
    launcher_build_fonts(theme_, 1.0f, &built);
    const int first = frame();
    EXPECT_GT(first, 1000) << "the first frame drew nothing";
    EXPECT_EQ(gl_errors(), static_cast<GLenum>(GL_NO_ERROR));
    // As when a colour emoji joins the atlas: built again between frames.
    launcher_build_fonts(theme_, 1.0f, &built);
    EXPECT_EQ(gl_errors(), static_cast<GLenum>(GL_NO_ERROR));
    const int second = frame();
    EXPECT_EQ(gl_errors(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(second, first / 2) << "the second frame was not drawn";
}

}  // namespace
