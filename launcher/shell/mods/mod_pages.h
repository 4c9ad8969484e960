// The rules and widgets the mod pages share: which features and packages
// are listed, their order and search, the changes of one or every feature,
// the resource pickers and the option widgets. Everything goes through the
// model's provider table; nothing here writes a file.
#pragma once

#include <cstdint>
#include <functional>

#include "launcher/model/launcher_config.h"
#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// The packages whose features belong to the platform settings pages and
// never appear on the Mods view.
inline constexpr const char *kSettingsPagePackageIds[] = {"psx.enhancement.crt-filter",
                                                          "psx.enhancement.image-filtering",
                                                          "psx.enhancement.internal-resolution",
                                                          "psx.enhancement.pgxp",
                                                          "psx.enhancement.enhanced-audio",
                                                          "psx.feature.rewind",
                                                          "psx.runtime.settings"};
bool mod_settings_page_package(const char *package_id);

struct ModFeatureListItem {
    int32_t index;  // the feature's position in the provider's enumeration
    RecompLauncherCModFeature feature;
};

// The lists' order: "Advanced" last, by group, "debug-server" last in its
// group, then name, package id and feature id (byte order).
bool mod_feature_less(const ModFeatureListItem &a, const ModFeatureListItem &b);
bool mod_text_matches(const char *search, const RecompLauncherCModPackage &package);
bool mod_feature_text_matches(const char *search, const RecompLauncherCModFeature &feature);
// The feature `id` of the same package as `feature`; copied to out when given.
bool diagnostic_sibling(const RecompLauncherCModProvider *provider,
                        const RecompLauncherCModFeature &feature, const char *id,
                        RecompLauncherCModFeature *out);
// The listing rule of the Features page (with_osd_rule) and Quick Mods.
bool mod_feature_shown(const RecompLauncherCModProvider *provider,
                       const RecompLauncherCModFeature &feature, bool with_osd_rule);
int launcher_mod_package_listed(const RecompLauncherCModProvider *provider, const char *package_id);

void change_mod_feature(LauncherModel *model, const RecompLauncherCModFeature &feature, bool on);
void disable_all_mod_features(LauncherModel *model);
// The mod message after a refusal: the provider's reason, or the fallback.
void mod_note_error(LauncherModel *model);
// Re-checks the BIOS when the console uses one and the host checks it.
void mod_refresh_bios(LauncherModel *model);

// Resources.
using ModResourceFollowUp = std::function<void(const char *path, bool ok)>;
void pick_mod_feature_resource(LauncherModel *model, const char *package_id, const char *feature_id,
                               const RecompLauncherCModResource &resource,
                               ModResourceFollowUp follow_up);
void prompt_missing_mod_resources(LauncherModel *model, const char *package_id,
                                  const char *feature_id, int start);

// Option widgets. Each edits a 128-byte value buffer and reports a change.
void draw_mod_feature_option(LauncherModel *model, const RecompLauncherCModFeature &feature,
                             const RecompLauncherCModOption &option);
void draw_mod_package_option(LauncherModel *model, const RecompLauncherCModPackage &package,
                             const RecompLauncherCModOption &option);
bool draw_mod_integer_option(const RecompLauncherCModOption &option, char value[128], bool audio);
bool draw_mod_binding_option(const RecompLauncherCModOption &option, char value[128]);
bool draw_mod_text_option(LauncherModel *model, const char *package_id, const char *feature_id,
                          const RecompLauncherCModOption &option, char value[128]);
void draw_linkified_mod_author(const char *author, const RecompLauncherCModAuthorLink *links,
                               int count, const LauncherTheme &theme);
// The registry of browsable text options (nothing registers in this build).
struct RecompLauncherModTextPath {
    char description[128];
    int32_t pattern_count;
    char patterns[8][64];
};
int recomp_launcher_get_mod_text_path_v1(const RecompLauncherCModProvider *provider,
                                         const char *package_id, const char *feature_id,
                                         const char *option_id, RecompLauncherModTextPath *out);

// The integer widget's arithmetic: the value of a text (minimum when it does
// not parse) clamped into range, and a value snapped down onto the step grid
// that starts at the minimum. Both are exact over the whole 64-bit range.
int64_t mod_integer_value(const char *text, int64_t minimum, int64_t maximum);
int64_t mod_integer_snap(int64_t value, int64_t minimum, int64_t maximum, int64_t step);
// The binding widget's value text from three slots (trailing "none" dropped).
void mod_binding_join(const char slots[3][32], char out[128]);

void draw_quick_mods(LauncherModel *model, const LauncherTheme &theme);
