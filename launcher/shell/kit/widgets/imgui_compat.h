// Dear ImGui 1.86 stand-ins for the few newer calls the launcher is written
// against: the navigation cursor colour and visibility, text links with an
// open-URL hook, child windows that size themselves to their content, font
// rasterising density and named gamepad keys. Everything lives in `vui` so
// that a later ImGui can replace each piece with its own call one by one.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace vui {

// ---- Navigation cursor ---------------------------------------------------

// 1.86 calls the navigation cursor's colour NavHighlight.
inline constexpr ImGuiCol kColNavCursor = ImGuiCol_NavHighlight;

// The item the keyboard or gamepad cursor is on (0 = none).
inline ImGuiID nav_cursor_id() { return ImGui::GetFocusID(); }

// Shows or hides the cursor now; newer ImGui's SetNavCursorVisible.
inline void set_nav_cursor_visible(bool visible) {
    ImGuiContext &g = *GImGui;
    g.NavDisableHighlight = !visible;
    if (visible) g.NavDisableMouseHover = true;
}

// Whether the cursor is drawn this frame.
inline bool nav_cursor_visible() {
    ImGuiContext &g = *GImGui;
    return g.NavId != 0 && !g.NavDisableHighlight;
}

// ---- Separator with a title ----------------------------------------------

// Newer ImGui's SeparatorText: the text, then a separator line filling the
// rest of the row at the text's middle.
inline void separator_text(const char *text) {
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float y = at.y + ImGui::GetTextLineHeight() / 2.0f;
    const float right = at.x + ImGui::GetContentRegionAvail().x;
    if (right > at.x)
        ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, y), ImVec2(right, y),
                                            ImGui::GetColorU32(ImGuiCol_Separator));
    ImGui::NewLine();
}

// ---- Text links ----------------------------------------------------------

// The link colour newer ImGui keeps as ImGuiCol_TextLink; set with the theme.
ImVec4 &text_link_color();

// Called with the address by text_link_open_url (newer ImGui's
// PlatformOpenInShellFn); null leaves links inert.
using OpenUrlFn = bool (*)(void *user, const char *url);
void set_open_url_hook(OpenUrlFn fn, void *user);
// Hands `url` to the open-URL hook; false when none is set.
bool open_in_shell(const char *url);

// A clickable text in the link colour, underlined while hovered. True when
// clicked (mouse or navigation activation).
bool text_link(const char *label);

// text_link that hands `url` (the label when null) to the open-URL hook.
bool text_link_open_url(const char *label, const char *url = nullptr);

// ---- Child windows -------------------------------------------------------

// Newer ImGui's ImGuiChildFlags_ values (same bits).
enum ChildFlags : int {
    ChildFlags_None = 0,
    ChildFlags_Borders = 1 << 0,
    ChildFlags_AlwaysUseWindowPadding = 1 << 1,
    ChildFlags_AutoResizeX = 1 << 4,
    ChildFlags_AutoResizeY = 1 << 5,
};

// BeginChild with child flags. An auto-resizing axis takes the content size
// the child had on its previous frame (as newer ImGui does, one frame late);
// the first frame it is 1 pixel. Must be closed with vui::end_child.
bool begin_child(const char *id, ImVec2 size, int child_flags, ImGuiWindowFlags window_flags);
void end_child();

// ---- Font rasterising density --------------------------------------------

// Adds a font rasterised at `size` x `density` pixels. The whole atlas shares
// one density: the caller sets io.FontGlobalScale to 1 / density through
// apply_font_density after building, so layout stays in logical units.
ImFont *add_font_with_density(ImFontAtlas *atlas, const char *path, float size, float density,
                              const ImFontConfig *config = nullptr,
                              const ImWchar *ranges = nullptr);
void apply_font_density(float density);

// ---- Gamepad keys --------------------------------------------------------

// Newer ImGui's named gamepad keys. 1.86 only knows navigation inputs; the
// frame loop feeds the buttons here once per frame (pad_feed), and
// pad_pressed reports the edge since the previous feed.
enum class PadKey : int {
    Start,
    Back,
    FaceDown,
    FaceRight,
    FaceLeft,
    FaceUp,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    L1,
    R1,
    Count
};

void pad_feed(const bool down[static_cast<int>(PadKey::Count)]);
bool pad_down(PadKey key);
bool pad_pressed(PadKey key);
// Clears the fed state (a new context or launcher run).
void pad_reset();

// ---- Delayed hover -------------------------------------------------------

// Newer ImGui's ImGuiHoveredFlags_DelayNormal: the last item has been hovered
// for the normal tooltip delay (0.40 s).
inline bool item_hovered_delay_normal() {
    return ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) &&
           GImGui->HoveredIdTimer >= 0.40f;
}

}  // namespace vui
