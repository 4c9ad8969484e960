// A hidden launcher window under X (Xvfb with Mesa in CI) with its OpenGL
// context, Dear ImGui's SDL and OpenGL 3 back ends on it and a Genesis model,
// for the tests that draw real frames. Skipped without a display.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>

#include "launcher/shell/platform/platform.h"
#include "tests/launcher/model/model_test_util.h"

class GlWindowTest : public ::testing::Test {
protected:
    // The window's title and size (0 x 0: the launcher's own size).
    GlWindowTest(const char *title, int width, int height)
        : title_(title), width_(width), height_(height) {}

    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("VKT_TEST_HIDDEN", "1", 1);
        setenv("VKT_SCRIPT", "quit", 1);
        // Xvfb resets itself when its last client leaves and refuses
        // connections meanwhile, so a window that cannot open yet is tried
        // again for a while.
        for (int attempt = 0; attempt < 50 && !open_; ++attempt) {
            open_ = launcher_platform_open(&platform_, title_, width_, height_);
            if (!open_) SDL_Delay(100);
        }
        ASSERT_TRUE(open_);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplSDL2_InitForOpenGL(platform_.window, platform_.gl_context);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        model_.init(lm_test::genesis_config(1));
    }

    void TearDown() override {
        if (!open_) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        launcher_platform_close(&platform_);
    }

    LauncherPlatform platform_{};
    bool open_ = false;
    lm_test::Model model_;

private:
    const char *title_;
    int width_, height_;
};
