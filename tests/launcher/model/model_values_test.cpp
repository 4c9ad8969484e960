// Settings values: the cycles' sequences, their handling of unexpected
// stored values, and the labels.
#include <gtest/gtest.h>

#include <functional>

#include "launcher/model/launcher_values.h"
#include "tests/launcher/model/model_test_util.h"

using namespace lm_test;

namespace {

// The tests drive a Model through the launcher_model functions and compare the settings or label
// text that results. Each row of a table names one settings field by member pointer, puts a start
// value in it and gives the values expected from repeated calls. The setup hook changes the model
// after init and before the start value is written, so a row can turn on the capability its cycle
// depends on. Later tests build a config instead and check what init and the cycles make of it.
struct CycleCase {
    const char *what;
    std::function<void(LauncherModel *)> setup;
    int LauncherSettings::*field;
    int start;
    // Steps build on one another: each value is the result of cycling the one before it, not of
    // cycling start again.
    std::vector<int> after;  // values after each cycle
    void (*cycle)(LauncherModel *);
};

TEST(LauncherValues, CycleSequences) {
    auto none = [](LauncherModel *) {};
    auto interp4 = [](LauncherModel *m) { m->interp_steps = 4; };
    // A bit's position is the DisplayAspect value it permits: 2 is bit 1, so the cycle runs 0, 1,
    // 0, and 4 in the next helper is bit 2, so it runs 0, 2, 0. With no bit set the value stays at
    // 0.
    auto wide = [](LauncherModel *m) { m->aspect_bits = 2; };
    auto ultra = [](LauncherModel *m) { m->aspect_bits = 4; };
    auto fmv = [](LauncherModel *m) { m->cap_fmv_filter = true; };
    auto rewind = [](LauncherModel *m) { m->cap_rewind = true; };
    // Start values outside a cycle are handled per setting, so one rule can't be assumed for all
    // of them. Window width 1024 and rewind depth 75 move up to the next larger entry, 1280 and
    // 100, while supersampling 7 and anti-aliasing 3 go to the first entry. Screen kind -3 counts
    // as 0 and so steps to 1. Rows without their capability expect the value to stay put.
    CycleCase cases[] = {
        {"freq odd",
         none,
         &LauncherSettings::AudioFreq,
         22050,
         {32000, 44100},
         launcher_model_cycle_freq},
        {"freq 48000",
         none,
         &LauncherSettings::AudioFreq,
         48000,
         {32040, 32000},
         launcher_model_cycle_freq},
        {"window",
         none,
         &LauncherSettings::WindowWidth,
         1024,
         {1280, 1600, 1920, 960},
         launcher_model_cycle_window_size},
        {"supersampling 0",
         none,
         &LauncherSettings::Supersampling,
         0,
         {2, 3, 4, 1},
         launcher_model_cycle_supersampling},
        {"supersampling 7",
         none,
         &LauncherSettings::Supersampling,
         7,
         {1},
         launcher_model_cycle_supersampling},
        {"aa", none, &LauncherSettings::AntiAliasing, 3, {0, 2, 4, 8, 0}, launcher_model_cycle_aa},
        {"interp",
         interp4,
         &LauncherSettings::InterpFps,
         0,
         {90, 120, 144, 0},
         launcher_model_cycle_interp_fps},
        {"interp odd",
         interp4,
         &LauncherSettings::InterpFps,
         240,
         {90},
         launcher_model_cycle_interp_fps},
        {"interp 60 Hz",
         [](LauncherModel *m) { m->interp_steps = 1; },
         &LauncherSettings::InterpFps,
         0,
         {0},
         launcher_model_cycle_interp_fps},
        {"aspect 16:9",
         wide,
         &LauncherSettings::DisplayAspect,
         0,
         {1, 0},
         launcher_model_cycle_aspect},
        {"aspect 21:9",
         ultra,
         &LauncherSettings::DisplayAspect,
         0,
         {2, 0},
         launcher_model_cycle_aspect},
        {"aspect none",
         none,
         &LauncherSettings::DisplayAspect,
         0,
         {0},
         launcher_model_cycle_aspect},
        {"fmv",
         fmv,
         &LauncherSettings::FmvFilter,
         9,
         {1, 2, 3, 4, 1},
         launcher_model_cycle_fmv_filter},
        {"fmv off", none, &LauncherSettings::FmvFilter, 1, {1}, launcher_model_cycle_fmv_filter},
        {"rewind depth",
         rewind,
         &LauncherSettings::RewindDepth,
         75,
         {100, 150, 200, 50},
         launcher_model_cycle_rewind_depth},
        {"rewind interval",
         rewind,
         &LauncherSettings::RewindInterval,
         2,
         {4, 8, 12},
         launcher_model_cycle_rewind_interval},
        {"rewind depth of the game",
         rewind,
         &LauncherSettings::RewindDepth,
         60,
         {100, 150, 200, 50},
         launcher_model_cycle_rewind_depth},
        {"rewind interval of the game",
         rewind,
         &LauncherSettings::RewindInterval,
         6,
         {8, 12, 15, 30, 1},
         launcher_model_cycle_rewind_interval},
        {"rewind off",
         none,
         &LauncherSettings::RewindDepth,
         50,
         {50},
         launcher_model_cycle_rewind_depth},
        {"screen kind",
         none,
         &LauncherSettings::ScreenKind,
         -3,
         {1, 2, 3, 0},
         launcher_model_cycle_screen_kind},
        {"screen kind high",
         none,
         &LauncherSettings::ScreenKind,
         9,
         {0},
         launcher_model_cycle_screen_kind},
        {"texture filter",
         none,
         &LauncherSettings::TextureFilter,
         1,
         {0, 1},
         launcher_model_toggle_texture_filter},
    };
    for (CycleCase &k : cases) {
        // Every row fails at the same EXPECT line, so the trace is what tells which row it was.
        SCOPED_TRACE(k.what);
        // A new model per row keeps capabilities set by one setup from leaking into the next row.
        Model m;
        m.init(RecompLauncherCConfig{});
        k.setup(m.get());
        // The start value is written straight into the settings after init, so the cycle function
        // itself has to cope with odd values.
        m->settings.*k.field = k.start;
        for (int want : k.after) {
            k.cycle(m.get());
            EXPECT_EQ(m->settings.*k.field, want);
        }
    }
}

TEST(LauncherValues, Labels) {
    Model m;
    m.init(RecompLauncherCConfig{});
    LauncherSettings &s = m->settings;
    s.WindowWidth = 1280;
    s.DisplayAspect = 2;
    // The height follows from width and aspect: 1280 * 9 / 21 is 548.57, cut to 548. The two
    // escaped bytes are the UTF-8 multiplication sign, and the space after them ends the hex
    // escape before the digits.
    EXPECT_STREQ(launcher_model_window_size_label(m.get()), "1280 \xC3\x97 548");
    // Zero stands for no stored width. The first row below then sets aspect 0 and expects 960
    // wide, with 960 * 3 / 4 = 720 as the height.
    s.WindowWidth = 0;
    // One setting at a time, on the same model, in this order.
    struct LabelCase {
        int LauncherSettings::*field;
        int value;
        const char *(*label)(const LauncherModel *);
        const char *want;
    };
    // Labels clamp where cycles may wrap: supersampling 9 is shown as 4x, though cycling from 7
    // gives 1. Any row may depend on settings left by earlier rows, so take care when reordering.
    const LabelCase cases[] = {
        {&LauncherSettings::DisplayAspect, 0, launcher_model_window_size_label, "960 \xC3\x97 720"},
        {&LauncherSettings::Supersampling, 0, launcher_model_supersampling_label, "1x"},
        {&LauncherSettings::Supersampling, 9, launcher_model_supersampling_label, "4x"},
        {&LauncherSettings::AntiAliasing, 3, launcher_model_aa_label, "On"},
        // settings.ini's rewind values outside the cycles are the ones in
        // force: shown as they are; none stored shows the cycle's first.
        {&LauncherSettings::RewindInterval, 6, launcher_model_rewind_interval_label, "6"},
        {&LauncherSettings::RewindInterval, 0, launcher_model_rewind_interval_label, "15"},
        {&LauncherSettings::RewindDepth, 60, launcher_model_rewind_depth_label, "60"},
        {&LauncherSettings::RewindDepth, 0, launcher_model_rewind_depth_label, "50"},
        {&LauncherSettings::AudioFreq, 44100, launcher_model_freq_label, "44100 Hz"},
        {&LauncherSettings::InterpFps, 0, launcher_model_interp_fps_label, "Display refresh"},
        {&LauncherSettings::InterpFps, 144, launcher_model_interp_fps_label, "144 fps"},
        {&LauncherSettings::DisplayAspect, 5, launcher_model_aspect_label, "21:9 (Ultrawide)"},
        {&LauncherSettings::SharpFilter, 1, launcher_model_scaling_filter_label,
         "Sharp fractional"},
    };
    for (const LabelCase &k : cases) {
        SCOPED_TRACE(k.want);
        // s refers to the model's own settings, so the label call below sees this write at once.
        s.*k.field = k.value;
        EXPECT_STREQ(k.label(m.get()), k.want);
    }
    // A null model is accepted and gives the default text. The last row left SharpFilter at 1, so
    // the real model would not answer Nearest here.
    EXPECT_STREQ(launcher_model_scaling_filter_label(nullptr), "Nearest");
    EXPECT_STREQ(launcher_model_display_layout_label(m.get()), "Default");
    // This config names no renderers, so the labels come from a built-in pair, and an index past
    // it, such as 5, still gives OpenGL.
    EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 0), "Software");
    EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 5), "OpenGL");
}

TEST(LauncherValues, ScalingFilterCycle) {
    Model m;
    RecompLauncherCConfig c{};
    c.scaling_filter_supported = 1;
    m.init(c);
    // Three labels and four steps: the last Linear shows that the cycle wraps after Nearest.
    const char *want[] = {"Linear", "Sharp fractional", "Nearest", "Linear"};
    for (const char *w : want) {
        launcher_model_cycle_scaling_filter(m.get());
        EXPECT_STREQ(launcher_model_scaling_filter_label(m.get()), w);
    }
}

TEST(LauncherValues, RendererAndShader) {
    const char *ids[] = {"gl", "vk"};
    // The empty label makes the model fall back to the id, which is why index 1 is expected to
    // read "vk".
    const char *labels[] = {"OpenGL", ""};
    RecompLauncherCConfig c{};
    c.renderer_supported = 1;
    c.shader_supported = 1;
    c.renderer_ids = ids;
    c.renderer_labels = labels;
    c.renderer_count = 2;
    LauncherSettings s{};
    // Only the stored name is given. Init has to look it up among the ids and derive RendererIndex
    // 1 from it.
    copy_str(s.Renderer, sizeof s.Renderer, "vk");
    Model m;
    m.init(c, "", &s);
    EXPECT_EQ(m->settings.RendererIndex, 1);
    EXPECT_STREQ(launcher_model_renderer_label(m.get()), "vk");
    EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 0), "OpenGL");
    EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 2), "");
    // Moving the index off the second renderer first makes the check for 1 below meaningful:
    // setting the shader path has to move it back.
    m->settings.RendererIndex = 0;
    launcher_model_set_shader_path(m.get(), "/s/crt.glsl");
    EXPECT_EQ(m->settings.OutputMethod, 2);
    EXPECT_EQ(m->settings.RendererIndex, 1);
    EXPECT_STREQ(m->settings.Renderer, "vk");

    // One renderer id: the shader still switches the output, Renderer stays
    // empty.
    c.renderer_count = 1;
    Model one;
    one.init(c);
    launcher_model_set_shader_path(one.get(), "/s/crt.glsl");
    EXPECT_EQ(one->settings.OutputMethod, 2);
    EXPECT_STREQ(one->settings.Renderer, "");
}

// The step count includes the 0 entry: 144 Hz gives 4, matching the cycle 0, 90, 120, 144, and 60
// Hz gives 1, leaving only 0. Pairs such as 119 and 120 or 239 and 240 sit on both sides of a
// threshold. A refresh of zero or less gets 6, the same as 240 Hz.
TEST(LauncherValues, InterpStepsFromRefresh) {
    struct Case {
        int hz, steps;
    } cases[] = {{0, 6},   {-5, 6},  {60, 1},  {90, 2},  {119, 2}, {120, 3}, {144, 4},
                 {165, 5}, {239, 5}, {240, 6}, {359, 6}, {360, 7}, {1000, 7}};
    for (const Case &k : cases) EXPECT_EQ(lm_interp_steps_for_refresh(k.hz), k.steps) << k.hz;
}

TEST(LauncherValues, ListCycles) {
    const char *layouts[] = {"Single", "Dual", "Stacked"};
    const char *languages[] = {"English", "Deutsch"};
    RecompLauncherCConfig c{};
    c.display_layouts = layouts;
    c.display_layout_count = 3;
    c.languages = languages;
    c.language_count = 2;
    Model m;
    m.init(c);
    // A negative index counts as 0 before the step, so -4 lands on 1, "Dual". An index past the
    // end, such as 7 below, goes to 0 instead.
    m->settings.DisplayLayout = -4;
    launcher_model_cycle_display_layout(m.get());
    EXPECT_STREQ(launcher_model_display_layout_label(m.get()), "Dual");
    m->settings.DisplayLayout = 7;
    launcher_model_cycle_display_layout(m.get());
    EXPECT_EQ(m->settings.DisplayLayout, 0);
    // Two steps through two languages come back to the start, which covers the wrap.
    launcher_model_cycle_language(m.get());
    launcher_model_cycle_language(m.get());
    EXPECT_STREQ(launcher_model_language_label(m.get()), "English");
}

}  // namespace
