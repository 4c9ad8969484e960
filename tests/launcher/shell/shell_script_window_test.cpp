// The script's window commands on a hidden launcher window under X (Xvfb
// with Mesa in CI): screenshots of the drawn frame, clicks and keys reaching
// Dear ImGui through its SDL back end, and the events the frame loop sees.
// Skipped without a display.
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/platform/platform.h"
#include "launcher/shell/script_run.h"
#include "tests/launcher/model/model_test_util.h"
#include "tests/launcher/shell/shell_gl_window.h"

#include <stb_image.h>

namespace {

// The clear colour of every test frame and the marker square drawn in the
// top-left corner, so a screenshot shows which way up it is.
constexpr unsigned char kClear[3] = {51, 102, 153};
constexpr unsigned char kMarker[3] = {255, 0, 0};

class ScriptWindow : public GlWindowTest {
protected:
    ScriptWindow() : GlWindowTest("script test", 0, 0) {}

    // One frame as the launcher's loop runs it: events, ImGui frame, render,
    // script step, swap. True when the script asked to end.
    bool frame(const std::function<void()> &draw = {}) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            events_.push_back(e);
            ImGui_ImplSDL2_ProcessEvent(&e);
        }
        launcher_platform_refresh_metrics(&platform_);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        launcher_script_feed_imgui(&platform_);
        ImGui::NewFrame();
        ImGui::GetForegroundDrawList()->AddRectFilled(
            ImVec2(0, 0), ImVec2(8, 8), IM_COL32(kMarker[0], kMarker[1], kMarker[2], 255));
        if (draw) draw();
        ImGui::Render();
        glViewport(0, 0, platform_.drawable_w, platform_.drawable_h);
        glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        const bool end = launcher_debug_step_impl(&platform_, model_.get());
        SDL_GL_SwapWindow(platform_.window);
        return end;
    }

    // Runs `script` frame by frame until it ends; the frames it took.
    int run(const std::string &script, const std::function<void()> &draw = {}) {
        setenv("VKT_SCRIPT", script.c_str(), 1);
        g_resume_after_launch = false;
        launcher_script_arm();
        for (int i = 1; i <= 100; ++i)
            if (frame(draw)) return i;
        ADD_FAILURE() << "script did not end: " << script;
        return -1;
    }

    const SDL_Event *find_event(Uint32 type) const {
        for (const SDL_Event &e : events_)
            if (e.type == type) return &e;
        return nullptr;
    }

    std::vector<SDL_Event> events_;
};

TEST_F(ScriptWindow, ShotWritesTheFrameTopDownAtTheDrawableSize) {
    lm_test::TempDir dir;
    const std::string path = dir.file("frame.png");
    testing::internal::CaptureStderr();
    run("size:320x200;wait:2;shot:" + path + ";quit");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[dbg] shot -> " + path + " (320x200)\n"), std::string::npos) << err;
    int w = 0, h = 0, n = 0;
    unsigned char *px = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(n, 3);  // no alpha channel
    const auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 3; };
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(at(2, 2)[c], kMarker[c], 2) << c;         // top-left marker
        EXPECT_NEAR(at(w - 3, h - 3)[c], kClear[c], 2) << c;  // clear colour elsewhere
        EXPECT_NEAR(at(2, h - 3)[c], kClear[c], 2) << c;
    }
    stbi_image_free(px);

    testing::internal::CaptureStderr();
    run("shot:" + dir.file("no/such/folder/x.png"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[dbg] shot FAILED -> "),
              std::string::npos);
}

TEST_F(ScriptWindow, SizeResizesTheWindowAndItsMetrics) {
    run("size:400x300;wait:1");
    int w = 0, h = 0;
    SDL_GetWindowSize(platform_.window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(platform_.drawable_w, 400);
    EXPECT_EQ(platform_.drawable_h, 300);
    run("size:0x300;size:250");  // malformed: nothing changes
    SDL_GetWindowSize(platform_.window, &w, &h);
    EXPECT_EQ(w, 400);
}

TEST_F(ScriptWindow, ClickPressesAnImGuiButton) {
    int pressed = 0;
    int right = 0;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorPos(ImVec2(40, 40));
        if (ImGui::Button("Press", ImVec2(100, 40))) ++pressed;
        if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) ++right;
        ImGui::End();
    };
    run("size:320x240;wait:1;click:20,20;wait:2", draw);  // beside the button
    EXPECT_EQ(pressed, 0);
    run("click:90,60;wait:2", draw);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(right, 0);
    run("click:90,60,3;wait:2", draw);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(right, 1);
    run("click:90;wait:2", draw);  // one number: nothing
    EXPECT_EQ(pressed, 1);

    // The events the frame loop routes carry the window and the position.
    events_.clear();
    run("click:90,60,2", draw);
    const SDL_Event *down = find_event(SDL_MOUSEBUTTONDOWN);
    const SDL_Event *up = find_event(SDL_MOUSEBUTTONUP);
    const SDL_Event *motion = find_event(SDL_MOUSEMOTION);
    ASSERT_TRUE(down && up && motion);
    const Uint32 id = SDL_GetWindowID(platform_.window);
    EXPECT_EQ(down->button.windowID, id);
    EXPECT_EQ(down->button.button, 2);
    EXPECT_EQ(down->button.state, SDL_PRESSED);
    EXPECT_EQ(down->button.clicks, 1);
    EXPECT_EQ(up->button.state, SDL_RELEASED);
    EXPECT_EQ(motion->motion.x, 90);
    EXPECT_EQ(motion->motion.y, 60);
}

TEST_F(ScriptWindow, KeysAndTextReachImGui) {
    int escapes = 0;
    int letters = 0;
    std::string typed;
    const auto draw = [&] {
        if (ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) ++escapes;
        if (ImGui::IsKeyPressed(SDL_SCANCODE_B, false)) ++letters;
        for (ImWchar ch : ImGui::GetIO().InputQueueCharacters) typed += static_cast<char>(ch);
    };
    run("key:escape;wait:2;key:B;wait:2;text:hello;wait:2", draw);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(letters, 1);
    EXPECT_EQ(typed, "hello");

    const SDL_Event *down = find_event(SDL_KEYDOWN);
    const SDL_Event *up = find_event(SDL_KEYUP);
    ASSERT_TRUE(down && up);
    EXPECT_EQ(down->key.keysym.sym, SDLK_ESCAPE);
    EXPECT_EQ(down->key.keysym.scancode, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(down->key.windowID, SDL_GetWindowID(platform_.window));
    EXPECT_EQ(down->key.repeat, 0);
    EXPECT_EQ(up->key.state, SDL_RELEASED);

    testing::internal::CaptureStderr();
    run("key:NoSuchKey");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[dbg] unknown key: NoSuchKey\n"),
              std::string::npos);

    events_.clear();
    run("text:" + std::string(40, 'x'));
    const SDL_Event *text = find_event(SDL_TEXTINPUT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->text.text), std::string(31, 'x'));  // the first 31 bytes

    // A character the cut would split is left out whole.
    events_.clear();
    run("text:" + std::string(30, 'x') + "\xC3\xA9tail");
    text = find_event(SDL_TEXTINPUT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->text.text), std::string(30, 'x'));
}

TEST_F(ScriptWindow, PadCommandsPushControllerEvents) {
    run("padbutton:5;padaxis:2,-32768;padbutton:32;padaxis:6,1;padaxis:1,40000");
    std::vector<SDL_Event> pad;
    for (const SDL_Event &e : events_)
        if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP ||
            e.type == SDL_CONTROLLERAXISMOTION)
            pad.push_back(e);
    ASSERT_EQ(pad.size(), 3u);  // the out-of-range commands push nothing
    EXPECT_EQ(pad[0].type, SDL_CONTROLLERBUTTONDOWN);
    EXPECT_EQ(pad[0].cbutton.which, 42);
    EXPECT_EQ(pad[0].cbutton.button, 5);
    EXPECT_EQ(pad[1].type, SDL_CONTROLLERBUTTONUP);
    EXPECT_EQ(pad[2].caxis.which, 42);
    EXPECT_EQ(pad[2].caxis.axis, 2);
    EXPECT_EQ(pad[2].caxis.value, -32768);
}

}  // namespace
