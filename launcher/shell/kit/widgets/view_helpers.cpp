/*
 * Wraps ImGui calls so that null text, disabled buttons and modals are handled in one way. A modal
 * is driven by a bool that the caller owns: begin_flagged_modal opens and closes the popup to
 * follow it, and close_flagged_modal ends it from inside.
 */
#include "launcher/shell/kit/widgets/view_helpers.h"

#include "launcher/shell/kit/widgets/imgui_compat.h"

namespace views_detail {

unsigned color_scaled(const VktColor &c, float alpha_scale) {
    // ColorConvertFloat4ToU32 leaves the style alpha out, so it is multiplied in here: 0.5 * 0.5 *
    // 1.0 gives 0.25, stored as 64.
    const float a = c.a * alpha_scale * ImGui::GetStyle().Alpha;
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, a < 0.0f ? 0.0f : a));
}

bool drawable(unsigned color) { return (color & IM_COL32_A_MASK) != 0; }

ImVec4 vec4(const VktColor &c) { return ImVec4(c.r, c.g, c.b, c.a); }

void text_colored(const VktColor &c, const char *text) {
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(c));
    ImGui::TextUnformatted(text ? text : "");
    ImGui::PopStyleColor();
}

void text_wrapped_colored(const VktColor &c, const char *text) {
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(c));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text ? text : "");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

bool button_enabled(const char *label, ImVec2 size, bool enabled) {
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed = ImGui::Button(label, size);
    if (!enabled) ImGui::EndDisabled();
    return pressed && enabled;
}

void hint_when_hovered(const char *text) {
    if (text && *text && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", text);
}

// Opens the centred, auto-sized popup `id` while `flag` is set; true while
// it is open (the caller ends it with EndPopup).
bool begin_flagged_modal(const char *id, bool *flag, float width) {
    if (*flag) ImGui::OpenPopup(id);
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (width > 0.0f) ImGui::SetNextWindowSize(ImVec2(width, 0.0f));
    // When ImGui has closed the popup the flag is cleared, or the next frame would open it again.
    // EndPopup must not follow a false result.
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        *flag = false;
        return false;
    }
    if (!*flag) {
        // Clearing the flag from outside closes the modal.
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return false;
    }
    return true;
}

// Call it between a true begin_flagged_modal and EndPopup. Both steps are needed: with the flag
// still set the next frame would reopen the popup.
void close_flagged_modal(bool *flag) {
    *flag = false;
    ImGui::CloseCurrentPopup();
}

}  // namespace views_detail
