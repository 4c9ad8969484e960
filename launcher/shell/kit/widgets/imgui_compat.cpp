/*
 * Backs the vui calls with plain ImGui calls plus some file-level state: the link colour, the
 * open-URL hook, a stack of open children and two snapshots of the pad buttons. Each begin_child
 * pushes a record that end_child pops, and the size measured at the end comes back through the
 * parent window's storage on the next frame. Pad queries compare the last two pad_feed calls.
 */
#include "launcher/shell/kit/widgets/imgui_compat.h"

namespace vui {

namespace {

ImVec4 s_text_link_color(0.26f, 0.59f, 0.98f, 1.0f);
OpenUrlFn s_open_url = nullptr;
void *s_open_url_user = nullptr;

constexpr int kPadKeys = static_cast<int>(PadKey::Count);
bool s_pad_now[kPadKeys] = {};
bool s_pad_before[kPadKeys] = {};

struct ChildFrame {
    ImGuiID id;
    int child_flags;
};
ImVector<ChildFrame> s_child_stack;

}  // namespace

ImVec4 &text_link_color() { return s_text_link_color; }

bool open_in_shell(const char *url) {
    return s_open_url && url && s_open_url(s_open_url_user, url);
}

void set_open_url_hook(OpenUrlFn fn, void *user) {
    s_open_url = fn;
    s_open_url_user = user;
}

bool text_link(const char *label) {
    ImGuiWindow *window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiID id = window->GetID(label);
    const char *label_end = ImGui::FindRenderedTextEnd(label);
    const ImVec2 pos = window->DC.CursorPos;
    const ImVec2 text_size = ImGui::CalcTextSize(label, label_end, true);
    const ImRect bb(pos, ImVec2(pos.x + text_size.x, pos.y + text_size.y));
    ImGui::ItemSize(text_size, 0.0f);
    // ItemSize has already advanced the layout, so a link clipped out of view can stop here
    // without shifting what follows.
    if (!ImGui::ItemAdd(bb, id)) return false;
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    ImGui::RenderNavHighlight(bb, id, ImGuiNavHighlightFlags_NoRounding);
    ImVec4 col = s_text_link_color;
    if (hovered || held) {
        const float y = bb.Max.y - 1.0f;
        window->DrawList->AddLine(ImVec2(bb.Min.x, y), ImVec2(bb.Max.x, y),
                                  ImGui::GetColorU32(col));
    }
    ImGui::PushStyleColor(ImGuiCol_Text, col);
    ImGui::RenderText(bb.Min, label, label_end);
    ImGui::PopStyleColor();
    return pressed;
}

bool text_link_open_url(const char *label, const char *url) {
    const bool pressed = text_link(label);
    if (pressed && s_open_url) s_open_url(s_open_url_user, url ? url : label);
    return pressed;
}

// The stored width and height sit under the child's ID xor 0x58 and 0x59, so the two axes keep
// separate entries. The record is pushed whatever BeginChild returns, so end_child must be called
// even after a false result.
bool begin_child(const char *id, ImVec2 size, int child_flags, ImGuiWindowFlags window_flags) {
    ImGuiWindow *parent = ImGui::GetCurrentWindow();
    const ImGuiID child_id = parent->GetID(id);
    ImGuiStorage *storage = ImGui::GetStateStorage();
    if (child_flags & ChildFlags_AutoResizeX) size.x = storage->GetFloat(child_id ^ 0x58u, 1.0f);
    if (child_flags & ChildFlags_AutoResizeY) size.y = storage->GetFloat(child_id ^ 0x59u, 1.0f);
    if (child_flags & ChildFlags_AlwaysUseWindowPadding)
        window_flags |= ImGuiWindowFlags_AlwaysUseWindowPadding;
    if (child_flags & (ChildFlags_AutoResizeX | ChildFlags_AutoResizeY))
        window_flags |= ImGuiWindowFlags_NoScrollbar;
    s_child_stack.push_back(ChildFrame{child_id, child_flags});
    return ImGui::BeginChild(child_id, size, (child_flags & ChildFlags_Borders) != 0, window_flags);
}

void end_child() {
    IM_ASSERT(!s_child_stack.empty());
    const ChildFrame frame = s_child_stack.back();
    s_child_stack.pop_back();
    // The content is measured while the child is still the current window; after EndChild the
    // storage is the parent's again, the one begin_child reads.
    ImGuiWindow *child = ImGui::GetCurrentWindow();
    const ImVec2 pad = child->WindowPadding;
    const float w = child->DC.CursorMaxPos.x - child->Pos.x + pad.x;
    const float h = child->DC.CursorMaxPos.y - child->Pos.y + pad.y;
    ImGui::EndChild();
    ImGuiStorage *storage = ImGui::GetStateStorage();
    // The floor of 1 matters because BeginChild takes a size of 0 as all the remaining space.
    if (frame.child_flags & ChildFlags_AutoResizeX)
        storage->SetFloat(frame.id ^ 0x58u, w > 1.0f ? w : 1.0f);
    if (frame.child_flags & ChildFlags_AutoResizeY)
        storage->SetFloat(frame.id ^ 0x59u, h > 1.0f ? h : 1.0f);
}

ImFont *add_font_with_density(ImFontAtlas *atlas, const char *path, float size, float density,
                              const ImFontConfig *config, const ImWchar *ranges) {
    if (!(density > 0.0f)) density = 1.0f;
    ImFontConfig cfg = config ? *config : ImFontConfig();
    return atlas->AddFontFromFileTTF(path, size * density, &cfg, ranges);
}

void apply_font_density(float density) {
    if (!(density > 0.0f)) density = 1.0f;
    // A 16 unit font at density 2 is rasterised at 32 pixels and drawn at scale 0.5, so it still
    // lays out as 16.
    ImGui::GetIO().FontGlobalScale = 1.0f / density;
}

// Moves the current state into the previous one first, so a second feed of the same buttons within
// a frame would erase the edge pad_pressed looks for.
void pad_feed(const bool down[kPadKeys]) {
    for (int i = 0; i < kPadKeys; ++i) {
        s_pad_before[i] = s_pad_now[i];
        s_pad_now[i] = down[i];
    }
}

bool pad_down(PadKey key) {
    const int i = static_cast<int>(key);
    return i >= 0 && i < kPadKeys && s_pad_now[i];
}

bool pad_pressed(PadKey key) {
    const int i = static_cast<int>(key);
    return i >= 0 && i < kPadKeys && s_pad_now[i] && !s_pad_before[i];
}

// A button still held at the next feed counts as newly pressed, since both snapshots are false.
void pad_reset() {
    for (int i = 0; i < kPadKeys; ++i) s_pad_now[i] = s_pad_before[i] = false;
}

}  // namespace vui
