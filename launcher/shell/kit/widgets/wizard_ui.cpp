/*
 * Wraps ImGui calls for the set-up windows, so that colours, hints and disabled buttons are
 * handled the same way in each. The model helpers put a default word in place of a null or empty
 * string. They read the model without a null check, so callers must pass a valid one.
 */
#include "launcher/shell/kit/widgets/wizard_ui.h"

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/view_helpers.h"

std::vector<SetupButtonRecord> *g_setup_button_trace = nullptr;

namespace setup_ui {

ImVec4 colour(const VktColor &c) { return views_detail::vec4(c); }

void gap(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

void text(const VktColor &c, const char *t) { views_detail::text_colored(c, t); }

void wrapped(const VktColor &c, const char *t) { views_detail::text_wrapped_colored(c, t); }

void hint(const char *t) {
    if (t && *t && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", t);
}

// ImGui keeps only the last item's state, so the hint and the recorded rectangle must both be
// taken before another item is drawn.
bool button(const char *label, ImVec2 size, bool enabled, const char *hint_text) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label, size);
    ImGui::EndDisabled();
    hint(hint_text);
    // Records are appended and not cleared here, so whoever sets the trace must empty it between
    // frames.
    if (g_setup_button_trace)
        g_setup_button_trace->push_back({label, enabled, hint_text ? hint_text : "",
                                         ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
    return pressed && enabled;
}

const char *medium(const LauncherModel *m) {
    return (m->media_label && *m->media_label) ? m->media_label : "ROM";
}

const char *game_title(const LauncherModel *m) {
    return (m->title && *m->title) ? m->title : "this game";
}

bool has_prepare(const LauncherModel *m) {
    return m->hooks.prepare_image || m->hooks.prepare_image_progress;
}

ImVec2 viewport_centre() {
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    return ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f);
}

}  // namespace setup_ui
