// Text capture for windows and popups drawn inside the headless fixture's
// frame. Ending a top-level window or popup ends ImGui's log (and empties
// its buffer), so the frame logs to the clipboard instead: every ending
// hands the text logged so far to a clipboard hook that keeps it.
#pragma once

#include "tests/launcher/shell/shell_imgui_fixture.h"

#include <string>

class WindowCaptureImGui : public HeadlessImGui {
protected:
    void SetUp() override {
        HeadlessImGui::SetUp();
        ImGuiIO &io = ImGui::GetIO();
        io.ClipboardUserData = &captured_;
        io.SetClipboardTextFn = [](void *user, const char *text) {
            *static_cast<std::string *>(user) += text;
        };
    }

    // Runs `body` inside one frame; returns everything logged in it (empty
    // when nothing but line ends was logged).
    template <typename F>
    std::string capture(F &&body) {
        captured_.clear();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::LogToClipboard();
        body();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        if (captured_.find_first_not_of("\n ") == std::string::npos) captured_.clear();
        return captured_;
    }

    std::string captured_;
};
