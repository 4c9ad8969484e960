// Settings values: the cycles of the settings panels and their labels, and
// the renderer, shader, internal-resolution and frame-interpolation helpers.
#pragma once

struct LauncherModel;

void launcher_model_cycle_scaling_filter(LauncherModel *m);
const char *launcher_model_scaling_filter_label(const LauncherModel *m);
void launcher_model_cycle_display_layout(LauncherModel *m);
const char *launcher_model_display_layout_label(const LauncherModel *m);
void launcher_model_cycle_aspect(LauncherModel *m);
const char *launcher_model_aspect_label(const LauncherModel *m);
void launcher_model_cycle_freq(LauncherModel *m);
const char *launcher_model_freq_label(const LauncherModel *m);
void launcher_model_cycle_window_size(LauncherModel *m);
const char *launcher_model_window_size_label(const LauncherModel *m);
void launcher_model_cycle_supersampling(LauncherModel *m);
const char *launcher_model_supersampling_label(const LauncherModel *m);
void launcher_model_cycle_aa(LauncherModel *m);
const char *launcher_model_aa_label(const LauncherModel *m);
void launcher_model_toggle_texture_filter(LauncherModel *m);
const char *launcher_model_texture_filter_label(const LauncherModel *m);
void launcher_model_cycle_fmv_filter(LauncherModel *m);
const char *launcher_model_fmv_filter_label(const LauncherModel *m);
void launcher_model_cycle_screen_kind(LauncherModel *m);
const char *launcher_model_screen_kind_label(const LauncherModel *m);
void launcher_model_cycle_interp_fps(LauncherModel *m);
const char *launcher_model_interp_fps_label(const LauncherModel *m);
// The rewind rows show the depth and interval in force (kept within the
// bounds the game's snapshot ring takes: 4..240 snapshots, one every 1..60
// frames); a click moves to the next listed value (depths 50, 100, 150, 200;
// intervals 1, 4, 8, 12, 15, 30), from an unlisted value to the next listed
// one above it.
inline constexpr int kRewindDepthMin = 4;
inline constexpr int kRewindDepthMax = 240;
inline constexpr int kRewindIntervalMin = 1;
inline constexpr int kRewindIntervalMax = 60;
void launcher_model_cycle_rewind_depth(LauncherModel *m);
const char *launcher_model_rewind_depth_label(const LauncherModel *m);
void launcher_model_cycle_rewind_interval(LauncherModel *m);
const char *launcher_model_rewind_interval_label(const LauncherModel *m);
void launcher_model_cycle_language(LauncherModel *m);
const char *launcher_model_language_label(const LauncherModel *m);
const char *launcher_model_renderer_label_at(const LauncherModel *m, int index);
const char *launcher_model_renderer_label(const LauncherModel *m);
int launcher_model_internal_resolution_index(const LauncherModel *m);
void launcher_model_set_shader_path(LauncherModel *m, const char *path);
void lm_renderer_sync_id(LauncherModel *m);
const char *launcher_model_vsync_forced_off_by(const LauncherModel *m);
int lm_interp_steps_for_refresh(int hz);
extern const int kInterpFpsTable[7];
