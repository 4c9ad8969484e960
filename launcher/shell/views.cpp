// Stand-in until the views land: an empty window, and Play goes straight
// through.
#include "launcher/shell/views.h"

#include "launcher/model/launcher_model.h"
#include "launcher/shell/imgui_compat.h"

// Holds just the terminating row, whose null id marks the end.
const LauncherPanelDef kPanelRegistry[] = {{nullptr, 0, 0, nullptr, nullptr}};

const LauncherPanelDef *find_composed(const char *const *, const char *, LauncherModel *) {
    return nullptr;
}

void draw_ui(LauncherModel *, const LauncherTheme &, float) {
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->Pos);
    ImGui::SetNextWindowSize(ImGui::GetMainViewport()->Size);
    ImGui::Begin("##launcher", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::End();
}
void draw_dashboard(LauncherModel *, const LauncherTheme &, float) {}
void draw_settings(LauncherModel *, const LauncherTheme &) {}
void draw_footer(LauncherModel *, const LauncherTheme &) {}

// Latches one request: while play_request is non-zero, or without a model, it returns false and
// changes nothing.
bool press_play(LauncherModel *model) {
    if (!model || model->play_request) return false;
    model->play_request = 1;
    return true;
}

// Sets the action directly, without looking at play_request, and reports success. The model must
// not be null.
bool launch_play_now(LauncherModel *model) {
    model->action = 1;
    return true;
}
