// Settings values: the cycles of the settings panels, their labels, and the
// renderer, shader and internal-resolution helpers.
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_values.h"

// Steps the launcher's settings to their next value and turns stored values into display text. The
// cycle functions change the model's settings in place, and the label functions read the same
// fields, so a pair must agree on which list applies and how a value outside it is treated.
// Host-supplied lists come before the console profile's, and built-in ones come last. Labels built
// from numbers live in a static buffer per function, so the next call of that function overwrites
// the earlier text.
const int kInterpFpsTable[7] = {0, 90, 120, 144, 165, 240, 360};

namespace {

const char *const kScreenKindNames[] = {"Raw", "CRT", "Composite", "Trinitron"};
const char *const kLabels[] = {"4:3 (Native)", "16:9 (Widescreen)", "21:9 (Ultrawide)"};

// Next index of a list cycle: a negative index goes to 1, one above the last
// to the last and then one on, wrapping at count.
int next_index(int index, int count) {
    // Keeps the modulo below from dividing by zero. With a count of 3, index 9 is pulled back to 2
    // and then wraps to 0; with a count of 1 the result is always 0.
    if (count <= 0) return 0;
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    return (index + 1) % count;
}

// The count must be at least 1, since a count of 0 would turn index 0 into -1. The callers test
// their list for entries first.
int clamp_index(int index, int count) {
    if (index < 0) return 0;
    return index > count - 1 ? count - 1 : index;
}

// Position of v in a sequence, or -1.
int position(const int *seq, int n, int v) {
    for (int i = 0; i < n; ++i) {
        if (seq[i] == v) return i;
    }
    return -1;
}

// The next value of a fixed sequence; an unlisted value becomes `other`.
int cycle(const int *seq, int n, int v, int other) {
    int i = position(seq, n, v);
    // Values in a sequence must be distinct: the search stops at the first match, so a repeated
    // value would send the cycle back and hide the entries after the repeat.
    return i < 0 ? other : seq[(i + 1) % n];
}

}  // namespace

// Tells how many leading entries of kInterpFpsTable fit a display's refresh rate. 144 Hz gives 4,
// that is 0, 90, 120 and 144; 60 Hz gives 1, the display-refresh entry alone. An unknown rate
// gives 6, which reaches 240. The thresholds repeat the table's values, so the two must change
// together.
int lm_interp_steps_for_refresh(int hz) {
    if (hz <= 0) return 6;
    if (hz < 90) return 1;
    if (hz < 120) return 2;
    if (hz < 144) return 3;
    if (hz < 165) return 4;
    if (hz < 240) return 5;
    if (hz < 360) return 6;
    return 7;
}

// Two flags hold three states, stepped as nearest, linear, sharp and back to nearest. SharpFilter
// is tested first here and in the label, so a record with both flags set counts as sharp, and the
// step from it clears both.
void launcher_model_cycle_scaling_filter(LauncherModel *m) {
    if (!m || !m->cap_scaling_filter) return;
    LauncherSettings &s = m->settings;
    if (s.SharpFilter) {
        s.SharpFilter = 0;
        s.LinearFiltering = 0;
    } else if (s.LinearFiltering) {
        s.LinearFiltering = 0;
        s.SharpFilter = 1;
    } else {
        s.LinearFiltering = 1;
    }
}

const char *launcher_model_scaling_filter_label(const LauncherModel *m) {
    if (!m) return "Nearest";
    if (m->settings.SharpFilter) return "Sharp fractional";
    return m->settings.LinearFiltering ? "Linear" : "Nearest";
}

void launcher_model_cycle_display_layout(LauncherModel *m) {
    if (!m || !m->display_layouts || m->display_layout_count <= 0) return;
    m->settings.DisplayLayout = next_index(m->settings.DisplayLayout, m->display_layout_count);
}

const char *launcher_model_display_layout_label(const LauncherModel *m) {
    if (!m || !m->display_layouts || m->display_layout_count <= 0) return "Default";
    // Clamping lets an index saved with a longer layout list show the last layout instead of
    // reading past the array.
    const char *s =
        m->display_layouts[clamp_index(m->settings.DisplayLayout, m->display_layout_count)];
    return s ? s : "";
}

void launcher_model_cycle_aspect(LauncherModel *m) {
    if (!m) return;
    LauncherSettings &s = m->settings;
    // The lock holds only in fullscreen; in a window the aspect can still be changed.
    if (m->cap_aspect_lock && s.AspectLock && s.Fullscreen) return;
    if (m->aspect_names && m->aspect_name_count > 0) {
        s.DisplayAspect = next_index(s.DisplayAspect, m->aspect_name_count);
        return;
    }
    if (m->aspect_bits == 0) return;
    int v = clamp_index(s.DisplayAspect, 3);
    // Bit 1 offers 16:9 and bit 2 offers 21:9, while 4:3 is in the cycle whatever the bits say.
    // With both set the order is 0, 1, 2, 0; with only bit 2 it is 0, 2, 0.
    bool wide = m->aspect_bits & 2, ultra = m->aspect_bits & 4;
    if (v == 0) s.DisplayAspect = wide ? 1 : (ultra ? 2 : 0);
    else if (v == 1) s.DisplayAspect = ultra ? 2 : 0;
    else s.DisplayAspect = 0;
}

const char *launcher_model_aspect_label(const LauncherModel *m) {
    if (!m) return kLabels[0];
    if (m->aspect_names && m->aspect_name_count > 0) {
        const char *s =
            m->aspect_names[clamp_index(m->settings.DisplayAspect, m->aspect_name_count)];
        return s ? s : "";
    }
    // The offered bits are not consulted here, so a stored aspect that the cycle would skip still
    // gets its own name.
    return kLabels[clamp_index(m->settings.DisplayAspect, 3)];
}

void launcher_model_cycle_freq(LauncherModel *m) {
    static const int kSeq[] = {32000, 44100, 48000, 32040};
    // The order follows the array, not the size: 48000 goes to 32040 and then to 32000. A rate
    // outside the list, such as 22050, restarts at 32000.
    if (m) m->settings.AudioFreq = cycle(kSeq, 4, m->settings.AudioFreq, 32000);
}

const char *launcher_model_freq_label(const LauncherModel *m) {
    static char s_buf[32];
    std::snprintf(s_buf, sizeof s_buf, "%d Hz", m ? m->settings.AudioFreq : 0);
    return s_buf;
}

void launcher_model_cycle_window_size(LauncherModel *m) {
    static const int kSeq[] = {960, 1280, 1600, 1920};
    // An unset width is labelled as 960, and the fall-back of 1280 is the step after 960, so the
    // first change moves on from what was shown.
    if (m) m->settings.WindowWidth = cycle(kSeq, 4, m->settings.WindowWidth, 1280);
}

const char *launcher_model_window_size_label(const LauncherModel *m) {
    static char s_buf[48];
    int w = m ? m->settings.WindowWidth : 0;
    if (w <= 0) w = 960;
    int aspect = m ? m->settings.DisplayAspect : 0;
    // Multiplying before dividing keeps the rounding loss below one pixel: 1280 gives 960, 720 or
    // 548 for the three aspects, whereas dividing by 21 first would give 540.
    int h = aspect <= 0 ? w * 3 / 4 : (aspect == 1 ? w * 9 / 16 : w * 9 / 21);
    std::snprintf(s_buf, sizeof s_buf, "%d \xC3\x97 %d", w, h);
    return s_buf;
}

// Runs 1, 2, 3, 4 and back to 1. Zero and negative values count as 1 and go to 2, and values above
// 4 count as 4 and go to 1, the same reading the label uses.
void launcher_model_cycle_supersampling(LauncherModel *m) {
    if (!m) return;
    int &v = m->settings.Supersampling;
    if (v <= 0) v = 2;
    else if (v >= 4) v = 1;
    else v += 1;
}

const char *launcher_model_supersampling_label(const LauncherModel *m) {
    static char s_buf[16];
    int v = m ? m->settings.Supersampling : 1;
    if (v <= 1) return "1x";
    std::snprintf(s_buf, sizeof s_buf, "%dx", v > 4 ? 4 : v);
    return s_buf;
}

void launcher_model_cycle_aa(LauncherModel *m) {
    static const int kSeq[] = {0, 2, 4, 8};
    // A sample count outside the list, which the label shows as "On", goes to 0, "Off".
    if (m) m->settings.AntiAliasing = cycle(kSeq, 4, m->settings.AntiAliasing, 0);
}

const char *launcher_model_aa_label(const LauncherModel *m) {
    switch (m ? m->settings.AntiAliasing : 0) {
        case 0: return "Off";
        case 2: return "2x";
        case 4: return "4x";
        case 8: return "8x";
        default: return "On";
    }
}

void launcher_model_toggle_texture_filter(LauncherModel *m) {
    if (!m) return;
    int &v = m->settings.TextureFilter;
    if (m->texture_filters.values && m->texture_filters.count > 0) {
        // The setting stores one of the host's values, not an index into them. A value missing
        // from the list is replaced by the first entry.
        v = cycle(m->texture_filters.values, m->texture_filters.count, v,
                  m->texture_filters.values[0]);
    } else {
        v = v ? 0 : 1;
    }
}

const char *launcher_model_texture_filter_label(const LauncherModel *m) {
    if (!m) return "Nearest";
    if (m->texture_filters.values && m->texture_filters.labels && m->texture_filters.count > 0) {
        // The stored value has to be looked up to find its label; a value missing from the list
        // borrows the first label, matching the entry the toggle falls back to.
        int i = position(m->texture_filters.values, m->texture_filters.count,
                         m->settings.TextureFilter);
        const char *s = m->texture_filters.labels[i < 0 ? 0 : i];
        return s ? s : "";
    }
    return m->settings.TextureFilter ? "Bilinear" : "Nearest";
}

void launcher_model_cycle_fmv_filter(LauncherModel *m) {
    if (!m || !m->cap_fmv_filter) return;
    int &v = m->settings.FmvFilter;
    // Anything outside 1 to 3 goes to 1. A stored 0 is therefore treated like 4, and the label
    // agrees by showing "Bicubic" for both.
    v = (v >= 1 && v <= 3) ? v + 1 : 1;
}

const char *launcher_model_fmv_filter_label(const LauncherModel *m) {
    switch (m ? m->settings.FmvFilter : 1) {
        case 1: return "Nearest";
        case 2: return "Bilinear";
        case 3: return "Sharp";
        default: return "Bicubic";
    }
}

void launcher_model_cycle_screen_kind(LauncherModel *m) {
    if (!m) return;
    // The label function makes the same choice between the profile's list and the built-in one;
    // the two conditions must stay alike, and the 4 must match the length of kScreenKindNames.
    int count = (m->profile && m->profile->screen_kinds && m->profile->screen_kind_count > 0)
                    ? m->profile->screen_kind_count
                    : 4;
    m->settings.ScreenKind = next_index(m->settings.ScreenKind, count);
}

const char *launcher_model_screen_kind_label(const LauncherModel *m) {
    if (!m) return kScreenKindNames[0];
    if (m->profile && m->profile->screen_kinds && m->profile->screen_kind_count > 0)
        return m->profile
            ->screen_kinds[clamp_index(m->settings.ScreenKind, m->profile->screen_kind_count)];
    return kScreenKindNames[clamp_index(m->settings.ScreenKind, 4)];
}

void launcher_model_cycle_interp_fps(LauncherModel *m) {
    // Fewer than two steps leave only the display-refresh entry, so there is nothing to cycle.
    if (!m || m->interp_steps < 2) return;
    // The cap keeps the search inside the seven-entry table. A stored rate beyond the usable
    // steps, such as 240 with 4 steps, goes to 90.
    int n = m->interp_steps > 7 ? 7 : m->interp_steps;
    m->settings.InterpFps = cycle(kInterpFpsTable, n, m->settings.InterpFps, kInterpFpsTable[1]);
}

const char *launcher_model_interp_fps_label(const LauncherModel *m) {
    static char s_buf[24];
    int v = m ? m->settings.InterpFps : 0;
    if (v == 0) return "Display refresh";
    std::snprintf(s_buf, sizeof s_buf, "%d fps", v);
    return s_buf;
}

namespace {
const int kRewindDepths[] = {50, 100, 150, 200};
const int kRewindIntervals[] = {1, 4, 8, 12, 15, 30};

// The listed value after `v`: the next one above it when `v` is not listed
// (a value settings.ini brought), the first after the last.
int next_listed(const int *seq, int n, int v) {
    // The sequence must be ascending and not empty. The strict comparison moves a listed value
    // past itself: depths 100 and 120 both go to 150, while 200 and 500 find nothing larger and
    // return to 50.
    for (int i = 0; i < n; ++i)
        if (seq[i] > v) return seq[i];
    return seq[0];
}
}  // namespace

void launcher_model_cycle_rewind_depth(LauncherModel *m) {
    if (m && m->cap_rewind)
        m->settings.RewindDepth = next_listed(kRewindDepths, 4, m->settings.RewindDepth);
}

const char *launcher_model_rewind_depth_label(const LauncherModel *m) {
    static char s_buf[16];
    // settings.ini's own depth is the one the game uses, in the cycle or not.
    int v = m ? m->settings.RewindDepth : 50;
    std::snprintf(s_buf, sizeof s_buf, "%d", v > 0 ? v : 50);
    return s_buf;
}

void launcher_model_cycle_rewind_interval(LauncherModel *m) {
    if (m && m->cap_rewind)
        m->settings.RewindInterval = next_listed(kRewindIntervals, 6, m->settings.RewindInterval);
}

const char *launcher_model_rewind_interval_label(const LauncherModel *m) {
    static char s_buf[16];
    int v = m ? m->settings.RewindInterval : 15;
    // Only zero and negative intervals are replaced by 15 for display; an unlisted positive one is
    // shown as stored.
    std::snprintf(s_buf, sizeof s_buf, "%d", v > 0 ? v : 15);
    return s_buf;
}

void launcher_model_cycle_language(LauncherModel *m) {
    // A positive count is needed for the modulo below. The names themselves are not, so the
    // setting can be cycled even when the label is empty.
    if (!m || m->language_count <= 0) return;
    int v = m->settings.Language;
    if (v < 0) v = 0;
    m->settings.Language = (v + 1) % m->language_count;
}

const char *launcher_model_language_label(const LauncherModel *m) {
    if (!m || !m->languages || m->language_count <= 0) return "";
    const char *s = m->languages[clamp_index(m->settings.Language, m->language_count)];
    return s ? s : "";
}

// Tries the host's ids first, then its labels alone, the profile's pair of names and the built-in
// pair. With ids, a missing or empty label falls back to the id. An index outside a host list
// gives "", while for the two pairs every index other than 0 means the second name.
const char *launcher_model_renderer_label_at(const LauncherModel *m, int index) {
    if (!m) return "";
    if (m->renderer_ids) {
        if (index < 0 || index >= m->renderer_count) return "";
        if (m->renderer_labels && m->renderer_labels[index] && m->renderer_labels[index][0])
            return m->renderer_labels[index];
        return m->renderer_ids[index] ? m->renderer_ids[index] : "";
    }
    if (m->renderer_labels && m->renderer_count > 0) {
        if (index < 0 || index >= m->renderer_count) return "";
        return m->renderer_labels[index] ? m->renderer_labels[index] : "";
    }
    if (m->profile && m->profile->renderer_names[0] && m->profile->renderer_names[1])
        return m->profile->renderer_names[index == 0 ? 0 : 1];
    return index == 0 ? "Software" : "OpenGL";
}

const char *launcher_model_renderer_label(const LauncherModel *m) {
    if (!m) return "";
    int i = m->settings.RendererIndex;
    // Only a list of labels without ids is clamped. With ids, an index out of range stays as it is
    // and shows as "", in line with lm_renderer_sync_id, which finds no id for it either.
    if (!m->renderer_ids && m->renderer_labels && m->renderer_count > 0)
        i = clamp_index(i, m->renderer_count);
    return launcher_model_renderer_label_at(m, i);
}

// Returns -1 both when the setting is not offered and when the stored value is not in the list, so
// callers must test the result before indexing with it.
int launcher_model_internal_resolution_index(const LauncherModel *m) {
    if (!m || !m->cap_internal_resolution || !m->internal_resolutions.labels ||
        !m->internal_resolutions.values || m->internal_resolutions.count <= 0)
        return -1;
    return position(m->internal_resolutions.values, m->internal_resolutions.count,
                    m->settings.InternalResolution);
}

void launcher_model_set_shader_path(LauncherModel *m, const char *path) {
    if (!m || !m->cap_shader) return;
    copy_str(m->settings.Shader, sizeof m->settings.Shader, path);
    // Clearing the shader stops here and leaves the output method and renderer as they are; the
    // earlier choice is not brought back.
    if (!m->settings.Shader[0]) return;
    m->settings.OutputMethod = 2;
    m->settings.RendererIndex = 1;
    // A shader selects renderer 1, and the stored id must name the same renderer as the index, so
    // both are set together.
    const char *id = (m->renderer_ids && m->renderer_count > 1) ? m->renderer_ids[1] : nullptr;
    copy_str(m->settings.Renderer, sizeof m->settings.Renderer, id);
}

// Derives the stored renderer id from RendererIndex, so it has to run after the index changes, or
// the record would hold an index and an id that disagree. No id is found when the host lists none
// or the index is out of range.
void lm_renderer_sync_id(LauncherModel *m) {
    if (!m) return;
    int i = m->settings.RendererIndex;
    const char *id =
        (m->renderer_ids && i >= 0 && i < m->renderer_count) ? m->renderer_ids[i] : nullptr;
    copy_str(m->settings.Renderer, sizeof m->settings.Renderer, id);
}

// Returns the name of the first enabled mod feature that turns vsync off, or null when there is
// none. The text is overwritten by the next call that finds such a feature.
const char *launcher_model_vsync_forced_off_by(const LauncherModel *m) {
    static char s_name[128];
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    if (!p || !p->features || !p->feature_get) return nullptr;
    int n = p->features(p->user);
    for (int i = 0; i < n; ++i) {
        // A fresh zeroed record for each feature keeps fields the provider leaves unset from
        // carrying over from the previous one.
        RecompLauncherCModFeature f{};
        if (!p->feature_get(p->user, i, &f)) continue;
        // The provider fills these fixed-size texts; ending them here keeps a completely filled
        // one from being read past its array.
        f.name[sizeof f.name - 1] = 0;
        f.id[sizeof f.id - 1] = 0;
        if (f.enabled && f.forces_vsync_off) {
            copy_str(s_name, sizeof s_name, f.name[0] ? f.name : f.id);
            return s_name;
        }
    }
    return nullptr;
}
