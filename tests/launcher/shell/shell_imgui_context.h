// An ImGui context without any back end, for tests and benchmarks: no ini or
// log file, a fixed display size and frame time, and the default font atlas
// built (with a stand-in texture id) so frames can run at once.
#pragma once

#include <imgui.h>

#include <cstdint>

inline ImGuiContext *headless_imgui_context() {
    ImGuiContext *ctx = ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1100.0f, 880.0f);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char *pixels = nullptr;
    int w = 0;
    int h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    return ctx;
}
