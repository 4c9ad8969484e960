// Rows and row groups of the settings panels that more than one panel or
// page draws (the PlayStation pages reuse the display and audio rows).
#pragma once

#include <string>
#include <vector>

#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// A checkbox row over an int setting kept as 0 or 1; true when clicked.
bool settings_checkbox_row(const LauncherTheme &theme, const char *label, const char *id,
                           int *value);
// A combo row over `count` labels; true when another entry was chosen.
bool settings_combo_row(const LauncherTheme &theme, const char *label, const char *id,
                        const char *const *labels, int count, int *current);

void draw_display_controls(LauncherModel *model, const LauncherTheme &theme);
void row_window_scale(LauncherModel *model, const LauncherTheme &theme);
void row_fullscreen(LauncherModel *model, const LauncherTheme &theme);
void row_run_ahead(LauncherModel *model, const LauncherTheme &theme);
void draw_render_pipeline_controls(LauncherModel *model, const LauncherTheme &theme);
void draw_aspect_row(LauncherModel *model, const LauncherTheme &theme);
bool draw_vsync_overridden_row(LauncherModel *model, const LauncherTheme &theme);

void draw_audio_controls(LauncherModel *model, const LauncherTheme &theme);
// The low-latency audio feature whose buffer the audio panel sets, when
// the mod provider offers it.
struct RecompLauncherCModFeature;
bool audio_buffer_feature(const LauncherModel *model, RecompLauncherCModFeature *out);
// The PlayStation pages' picture presets over the runtime-settings options.
struct PsxPresetValue {
    const char *package_id;
    const char *feature_id;  // null: any feature of the package
    const char *option_id;
    const char *faithful;
    const char *best;
};
struct RecompLauncherCModOption;
// The provider offers the entry's option (writable; a choice holding both
// values); the records are left filled.
bool psx_preset_entry(const LauncherModel *model, const PsxPresetValue &entry,
                      RecompLauncherCModFeature &feature, RecompLauncherCModOption &option);
bool psx_native_resolution_preset(const LauncherModel *model);
bool psx_preset_available(const LauncherModel *model);
void psx_apply_preset(LauncherModel *model, bool best);
// "Faithful", "Best" or "Custom".
const char *psx_current_preset(const LauncherModel *model);

// The PlayStation pages' cards. An option of the runtime-settings package
// without a group of its own belongs to the card psx_option_card names.
bool psx_feature(const LauncherModel *model, const char *id, RecompLauncherCModFeature &out);
const char *psx_option_card(const LauncherModel *model, const char *feature_id,
                            const char *option_id);
// Columns of a page `width` px wide: 3 from 1500 px, 2 from 840, else 1.
int psx_settings_columns(float width);
// The groups of the page feature's options that have a group of their own,
// in first-seen order.
std::vector<std::string> psx_page_headings(const LauncherModel *model, const char *page_feature);
// The options of `feature_id` for `card` (no heading) or for `heading`;
// drawn when `draw`; the number counted.
int psx_runtime_rows(LauncherModel *model, const char *feature_id, const char *card,
                     const char *heading, bool draw);
void psx_package_group(LauncherModel *model, const LauncherTheme &theme, const char *package_id);
void psx_settings_card(LauncherModel *model, const LauncherTheme &theme, const char *card);

// The INPUT panel's rows (the multitap switches).
void draw_input_controls(LauncherModel *model, const LauncherTheme &theme);

// The SYSTEM panel's rows.
void draw_system_controls(LauncherModel *model, const LauncherTheme &theme);
// A system file's patterns: the text cut at every ',' and ';', each piece
// trimmed of blanks, empty ones dropped; "*" when none is left.
std::vector<std::string> system_file_patterns(const char *text);
// A system file's status line and its tone (0 muted, 1 good, 2 warn).
struct RecompLauncherCSystemFile;
struct SystemFileStatus {
    const char *text;
    int tone;
};
SystemFileStatus system_file_status(const RecompLauncherCSystemFile &file);
// The volume after a "-" or "+" press.
int volume_step(int volume, bool minus, bool plus);

// Shader presets of assets/shaders: a display name made from the file's
// path, and the path.
#include <filesystem>
#include <string>
#include <vector>
struct ShaderPresetEntry {
    std::string name;
    std::string path;
};
extern std::vector<ShaderPresetEntry> g_shader_presets;
// "crt/royale" -> "Crt Royale".
std::string shader_preset_name(const std::string &relative_without_extension);
void refresh_shader_presets();
void refresh_shader_presets_in(const std::filesystem::path &root);
bool shader_path_matches(const std::string &preset_path, const char *current);
void draw_shader_row(LauncherModel *model, const LauncherTheme &theme);
