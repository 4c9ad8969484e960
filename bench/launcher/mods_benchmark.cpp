// The Mods view's Features page: one frame with 64 listed features in eight
// groups, one of them selected with four choice options in the detail pane
// (ImGui without a back end).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/kit/widgets/theme.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/views/panels.h"
#include "tests/launcher/shell/shell_imgui_context.h"

namespace {

// Feeds the Features page from a made-up mod provider and times whole ImGui frames of it. The
// provider's callbacks compute their answers from the index alone and keep no state, so the page
// gets the same data in every frame. The benchmark sets up the ImGui context, theme and model
// once, hangs the provider on the model and then only draws. The theme and provider are locals
// reached through pointers, so they must outlive the loop.
constexpr int kFeatures = 64;

int count(void *) { return kFeatures; }

int feature_get(void *, int i, RecompLauncherCModFeature *out) {
    if (i < 0 || i >= kFeatures) return 0;
    // Packages take four neighbours each while groups go round by eight: feature 13 is in
    // package.3 and Group 5, feature 5 in package.1 and also Group 5.
    std::snprintf(out->package_id, sizeof out->package_id, "package.%d", i / 4);
    std::snprintf(out->id, sizeof out->id, "feature-%d", i);
    std::snprintf(out->name, sizeof out->name, "Feature number %d", i);
    std::snprintf(out->package_name, sizeof out->package_name, "Package %d", i / 4);
    std::snprintf(out->group, sizeof out->group, "Group %d", i % 8);
    std::snprintf(out->description, sizeof out->description,
                  "A feature that changes something of the game, number %d.", i);
    // Features 0, 3, 6 and so on up to 63 are on, 22 of the 64.
    out->enabled = i % 3 == 0;
    out->option_count = 4;
    return 1;
}

int option_get(void *, const char *, const char *, int i, RecompLauncherCModOption *out) {
    if (i < 0 || i >= 4) return 0;
    std::snprintf(out->id, sizeof out->id, "option-%d", i);
    std::snprintf(out->label, sizeof out->label, "Option %d", i);
    // Matches the second entry from choice_get, so the current value is one of the choices
    // offered.
    std::snprintf(out->value, sizeof out->value, "b");
    out->type = kModOptionChoice;
    // Has to agree with the range choice_get accepts, 0 to 2.
    out->choice_count = 3;
    return 1;
}

int choice_get(void *, const char *, const char *, const char *, int i,
               RecompLauncherCModChoice *out) {
    if (i < 0 || i >= 3) return 0;
    std::snprintf(out->value, sizeof out->value, "%c", 'a' + i);
    std::snprintf(out->label, sizeof out->label, "Choice %c", 'A' + i);
    return 1;
}

// Both setters report success and change nothing.
int enable(void *, const char *, const char *, int) { return 1; }
int set_option(void *, const char *, const char *, const char *, const char *) { return 1; }

void BM_ModsFeaturesPageFrame64(benchmark::State &state) {
    ImGuiContext *ctx = headless_imgui_context();
    LauncherTheme theme{};
    launcher_theme_by_name(theme, "genesis");
    g_th = &theme;
    RecompLauncherCModProvider provider{};
    provider.features = count;
    provider.package_count = count;
    provider.feature_get = feature_get;
    provider.option_get = option_get;
    provider.choice_get = choice_get;
    provider.enable = enable;
    provider.set_option = set_option;
    RecompLauncherCConfig config;
    launcher_fill_config(&config, "Tovrik VXQ 77", "settings.ini", nullptr);
    auto model = std::make_unique<LauncherModel>();
    const LauncherSettings settings{};
    launcher_model_init(model.get(), &settings, &config, "");
    // Set after launcher_model_init, so the initialisation cannot overwrite it.
    model->mod_provider = &provider;
    model->mod_feature_index = 5;
    for (auto _ : state) {
        ImGui::NewFrame();
        // ImGui applies these two settings to the next Begin only, so they are repeated every
        // frame.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("mods", nullptr, ImGuiWindowFlags_NoDecoration);
        draw_mod_features(model.get(), theme);
        ImGui::End();
        // Render closes the frame and builds the draw data, which makes that work part of the
        // measured time.
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData());
    }
    g_th = nullptr;
    ImGui::DestroyContext(ctx);
}
BENCHMARK(BM_ModsFeaturesPageFrame64)->Unit(benchmark::kMicrosecond);

}  // namespace
