// The launcher's shell: a whole launcher run up to its first presented frame
// on a hidden window (open, set-up, one frame, teardown), and the host time
// of one dashboard frame and one controller view frame, which is what an
// idle launcher spends 60 times a second (no window: ImGui without a back
// end). The first needs a display; without one it reports why and skips.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdlib>
#include <memory>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/views/views.h"
#include "tests/launcher/shell/shell_imgui_context.h"

namespace {

bool display_ready(benchmark::State &state) {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return false;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

void BM_LauncherStartToFirstFrame(benchmark::State &state) {
    if (!display_ready(state)) return;
    setenv("VKT_SCRIPT", "", 1);  // with VKT_TEST_HIDDEN: a hidden window, no script
    setenv("VKT_TEST_HIDDEN", "1", 1);
    setenv("VKT_SMOKE_FRAMES", "1", 1);
    unsetenv("RECOMP_NETPLAY_LAUNCH");
    unsetenv("VESSA_UI_PICKER_SELFTEST");
    for (auto _ : state) {
        const char *slot = "";
        const int rc = run_recomp_launcher("Tovrik VXQ 77", "", &slot, "", "", nullptr);
        if (rc != kLauncherQuit) {
            state.SkipWithError("the launcher window did not open");
            break;
        }
    }
    unsetenv("VKT_SMOKE_FRAMES");
    unsetenv("VKT_TEST_HIDDEN");
    unsetenv("VKT_SCRIPT");
}
BENCHMARK(BM_LauncherStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// One launcher view's CPU side: ImGui frame, the views and the draw lists,
// on a model set up as the launcher sets it up with the given view open.
void run_view_frames(benchmark::State &state, LauncherView view) {
    ImGuiContext *ctx = headless_imgui_context();
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    g_th = &theme;
    RecompLauncherCConfig config;
    launcher_fill_config(&config, "Tovrik VXQ 77", "settings.ini", nullptr);
    auto model = std::make_unique<LauncherModel>();
    const LauncherSettings settings{};
    launcher_model_init(model.get(), &settings, &config, "");
    model->view = view;
    for (auto _ : state) {
        ImGui::NewFrame();
        draw_ui(model.get(), theme, 1100.0f);
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    g_th = nullptr;
    ImGui::DestroyContext(ctx);
}

// The dashboard, the view the launcher opens on.
void BM_DashboardFrame(benchmark::State &state) { run_view_frames(state, kViewDashboard); }
BENCHMARK(BM_DashboardFrame)->Unit(benchmark::kMicrosecond);

// The controller configuration view: the source section, the binding table
// and the keyboard-profile row, drawn for player 1.
void BM_ControllerViewFrame(benchmark::State &state) { run_view_frames(state, kViewController); }
BENCHMARK(BM_ControllerViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
