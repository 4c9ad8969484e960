// The PlayStation pages' picture presets: "Faithful" and "Best" set the
// runtime-settings package's video options (those the provider offers),
// the launcher's internal resolution and renderer, and read back which of
// the two, if either, is in effect.
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

constexpr const char *kPsxSettingsPackage = "psx.runtime.settings";

// Columns are package, feature, option, Faithful value and Best value. A null feature matches the
// option under whichever of the package's features carries it. Rows with two equal values still
// matter: either preset writes them, so a user's own scanline or supersample setting goes back to
// the listed value, and a differing one makes the read-back report "Custom".
constexpr PsxPresetValue kPsxPreset[] = {
    {kPsxSettingsPackage, nullptr, "video.antialiasing", "false", "true"},
    {kPsxSettingsPackage, nullptr, "video.texture_filtering", "nearest", "bilinear"},
    {kPsxSettingsPackage, nullptr, "video.fmv_filter", "nearest", "bicubic"},
    {kPsxSettingsPackage, nullptr, "video.geometry_correction", "false", "true"},
    {kPsxSettingsPackage, nullptr, "video.perspective_texturing", "false", "true"},
    {kPsxSettingsPackage, nullptr, "video.antialiasing_mode", "off", "fxaa_hq"},
    {kPsxSettingsPackage, nullptr, "video.dithering", "on", "fine"},
    {kPsxSettingsPackage, nullptr, "video.texture_lod", "off", "mipmap"},
    {kPsxSettingsPackage, nullptr, "video.anisotropic_filtering", "1", "16"},
    {kPsxSettingsPackage, nullptr, "video.fmv_chroma_smoothing", "false", "true"},
    {kPsxSettingsPackage, nullptr, "video.accurate_blending", "true", "true"},
    {kPsxSettingsPackage, nullptr, "video.bloom", "0", "0"},
    {kPsxSettingsPackage, nullptr, "video.post_shader", "", ""},
    {kPsxSettingsPackage, nullptr, "video.crt_filter", "raw", "raw"},
    {kPsxSettingsPackage, nullptr, "video.scanlines", "false", "false"},
    {kPsxSettingsPackage, nullptr, "video.supersample", "1", "1"},
};
// Kept out of the table because it applies only when the launcher has no resolution list of its
// own; each_entry makes that choice, so the two resolution settings are not both driven by a
// preset.
constexpr PsxPresetValue kPsxPresetRuntimeResolution = {kPsxSettingsPackage, nullptr,
                                                        "video.internal_resolution", "1x", "4x"};

// Yields the provider only if the callbacks needed to walk features and options are set. The
// optional choice_get and set_option are tested where they are used.
const RecompLauncherCModProvider *provider(const LauncherModel *m) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    return p && p->features && p->feature_get && p->option_get ? p : nullptr;
}

bool launcher_resolution_list(const LauncherModel *m) {
    const RecompLauncherCValueList &l = m->internal_resolutions;
    return m->cap_internal_resolution && l.labels && l.values && l.count > 0;
}

// Gives the position of the first match, or -1. It reads l.values unchecked, so callers must first
// know that the array exists, as psx_native_resolution_preset ensures by testing the pointers
// earlier in its && chain.
int value_index(const LauncherModel *m, int value) {
    const RecompLauncherCValueList &l = m->internal_resolutions;
    for (int i = 0; i < l.count; ++i)
        if (l.values[i] == value) return i;
    return -1;
}

// A provider without choice_get cannot confirm a value, so its choice options count as not
// applicable. The compare is bounded by the size of the fixed array.
bool has_choice(const RecompLauncherCModProvider *p, const RecompLauncherCModFeature &f,
                const RecompLauncherCModOption &o, const char *value) {
    if (!p->choice_get) return false;
    for (int i = 0; i < o.choice_count; ++i) {
        RecompLauncherCModChoice c{};
        if (p->choice_get(p->user, f.package_id, f.id, o.id, i, &c) &&
            std::strncmp(c.value, value, sizeof c.value) == 0)
            return true;
    }
    return false;
}

// Runs `action` on every applicable entry; the count of entries run.
template <typename F>
int each_entry(const LauncherModel *m, F &&action) {
    // A refused action ends the walk and returns the count negated, with the refused entry
    // included: failure on the third applicable entry gives -3, and the first two have already
    // run. Because the count is raised before the call, a failure can't be confused with 0, which
    // means that nothing applied.
    int n = 0;
    RecompLauncherCModFeature f{};
    RecompLauncherCModOption o{};
    for (const PsxPresetValue &e : kPsxPreset) {
        if (!psx_preset_entry(m, e, f, o)) continue;
        ++n;
        if (!action(e, f, o)) return -n;
    }
    if (!launcher_resolution_list(m) && psx_preset_entry(m, kPsxPresetRuntimeResolution, f, o)) {
        ++n;
        if (!action(kPsxPresetRuntimeResolution, f, o)) return -n;
    }
    return n;
}

// Conditions shared by offering a preset and applying one. Since set_option is required here,
// psx_apply_preset can call it without another test.
bool guards(const LauncherModel *m) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    return p && p->option_get && p->set_option && launcher_model_can_open_mods(m) &&
           m->cap_renderer;
}

}  // namespace

// The launcher's own list serves the presets only if it holds both 1 and 1080, the values that
// psx_apply_preset stores.
bool psx_native_resolution_preset(const LauncherModel *m) {
    const RecompLauncherCValueList &l = m->internal_resolutions;
    return m->cap_internal_resolution && l.labels && l.values && value_index(m, 1) >= 0 &&
           value_index(m, 1080) >= 0;
}

// Fills f and o for the caller as it searches, so they are meaningful only when the result is
// true; after a false they may hold some other feature or option.
bool psx_preset_entry(const LauncherModel *m, const PsxPresetValue &e, RecompLauncherCModFeature &f,
                      RecompLauncherCModOption &o) {
    const RecompLauncherCModProvider *p = provider(m);
    if (!p) return false;
    const int n = p->features(p->user);
    for (int i = 0; i < n; ++i) {
        // Cleared on each pass so that no field from the previous feature survives into this one.
        f = RecompLauncherCModFeature{};
        if (!p->feature_get(p->user, i, &f)) continue;
        if (std::strncmp(f.package_id, e.package_id, sizeof f.package_id) != 0) continue;
        if (e.feature_id && std::strncmp(f.id, e.feature_id, sizeof f.id) != 0) continue;
        for (int k = 0; k < f.option_count; ++k) {
            o = RecompLauncherCModOption{};
            if (!p->option_get(p->user, f.package_id, f.id, k, &o)) continue;
            if (std::strncmp(o.id, e.option_id, sizeof o.id) != 0) continue;
            // The first option with a matching id settles the answer; later features are not
            // searched after a read-only one.
            if (o.read_only) return false;
            if (o.type != kModOptionChoice) return true;
            // Both values must be on offer, even when only one is about to be set, so an entry
            // applies to both presets or to neither.
            return has_choice(p, f, o, e.faithful) && has_choice(p, f, o, e.best);
        }
    }
    return false;
}

bool psx_preset_available(const LauncherModel *m) {
    if (!guards(m)) return false;
    if (psx_native_resolution_preset(m)) return true;
    return each_entry(m, [](const PsxPresetValue &, const RecompLauncherCModFeature &,
                            const RecompLauncherCModOption &) { return true; }) > 0;
}

// Provider options are written first, and the launcher's settings change only once all of those
// writes have succeeded.
void psx_apply_preset(LauncherModel *m, bool best) {
    if (!guards(m)) return;
    const bool native = psx_native_resolution_preset(m);
    const RecompLauncherCModProvider *p = m->mod_provider;
    const int n = each_entry(m, [&](const PsxPresetValue &e, const RecompLauncherCModFeature &f,
                                    const RecompLauncherCModOption &o) {
        return p->set_option(p->user, f.package_id, f.id, o.id, best ? e.best : e.faithful) != 0;
    });
    if (n < 0) {
        mod_note_error(m);
        return;
    }
    if (n == 0 && !native) return;
    LauncherSettings &s = m->settings;
    if (native) s.InternalResolution = best ? 1080 : 1;
    // With a list of ids, the second renderer is taken if there is one, else the first, and its id
    // is stored beside the index. An empty list leaves both fields alone.
    if (m->renderer_ids) {
        if (m->renderer_count >= 1) {
            s.RendererIndex = m->renderer_count >= 2 ? 1 : 0;
            const char *id = m->renderer_ids[s.RendererIndex];
            copy_str(s.Renderer, sizeof s.Renderer, id ? id : "");
        }
    } else {
        s.RendererIndex = m->renderer_labels && m->renderer_count == 1 ? 0 : 1;
        s.Renderer[0] = 0;
    }
    s.DisplayAspect = 0;
    s.Widescreen = 0;
    s.FrameInterpolation = 0;
    s.SmoothMotion = 0;
    if (m->uses_bios && m->bios_check) launcher_model_refresh_bios_status(m);
}

const char *psx_current_preset(const LauncherModel *m) {
    if (!psx_preset_available(m)) return "Custom";
    // Both flags start true and entries can only clear them. The action returns true even on a
    // mismatch, so the walk goes on and both candidates are judged against each applicable entry.
    bool faithful = true, best = true;
    each_entry(m, [&](const PsxPresetValue &e, const RecompLauncherCModFeature &,
                      const RecompLauncherCModOption &o) {
        faithful &= std::strncmp(o.value, e.faithful, sizeof o.value) == 0;
        best &= std::strncmp(o.value, e.best, sizeof o.value) == 0;
        return true;
    });
    if (psx_native_resolution_preset(m)) {
        // A stored resolution missing from the list gives -1, which matches neither preset because
        // both looked-up positions are known to be at least 0 here.
        const int at = value_index(m, m->settings.InternalResolution);
        faithful &= at == value_index(m, 1);
        best &= at == value_index(m, 1080);
    }
    const LauncherSettings &s = m->settings;
    if (s.RendererIndex != 1 || s.DisplayAspect || s.Widescreen || s.FrameInterpolation ||
        s.SmoothMotion)
        return "Custom";
    // Faithful is tested first, so it wins if the applicable entries are ones on which the two
    // presets agree.
    return faithful ? "Faithful" : best ? "Best" : "Custom";
}
