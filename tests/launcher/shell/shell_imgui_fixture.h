// An ImGui context without any back end: a built default font atlas, a fixed
// display size and frame time, so widgets can run and be checked through
// their draw lists and through the text ImGui's log captures.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "tests/launcher/shell/shell_imgui_context.h"

class HeadlessImGui : public ::testing::Test {
protected:
    void SetUp() override { ctx_ = headless_imgui_context(); }

    void TearDown() override {
        if (in_frame_) end_frame();
        ImGui::DestroyContext(ctx_);
    }

    // Starts a frame with one full-screen window "test" and the log capturing.
    void begin_frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::LogToBuffer();
        in_frame_ = true;
    }

    // Ends the frame; returns the text logged while it ran.
    std::string end_frame() {
        ImGuiContext &g = *GImGui;
        std::string text = g.LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        in_frame_ = false;
        return text;
    }

    ImDrawList *window_draw_list() { return ImGui::GetWindowDrawList(); }

    // Runs `body` inside one frame and returns the logged text.
    template <typename F>
    std::string frame(F &&body) {
        begin_frame();
        body();
        return end_frame();
    }

    ImGuiContext *ctx_ = nullptr;
    bool in_frame_ = false;
};
