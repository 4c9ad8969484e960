// The PlayStation settings pages: a grid of setting cards mixing the
// launcher's own rows with the options of the runtime-settings package and
// of the enhancement packages, all read from and written to the mod
// provider. Page 0 starts with the picture presets.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/settings/panels_settings.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

// Only features of this package feed the regular rows; the enhancement packages are named one by
// one in psx_settings_card.
constexpr const char *kPsxSettingsPackage = "psx.runtime.settings";
// Feature ids indexed by page number. kCards shares that index, so the two tables must change
// together. Card names are also keys, compared as text in psx_settings_card, so renaming one here
// alone leaves its card empty. The nullptr marks a page with two cards.
constexpr const char *kPages[3] = {"general", "display", "pgxp"};
constexpr const char *kCards[3][3] = {
    {"System", "Audio", "Input"}, {"Display", "Image", "Effects"}, {"PGXP", "PGXP CPU", nullptr}};

// Returns the provider only if both feature callbacks exist, so callers can use them without
// further checks. option_get is not covered; option_at tests it.
const RecompLauncherCModProvider *provider(const LauncherModel *m) {
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    return p && p->features && p->feature_get ? p : nullptr;
}

// Compares at most size characters, which suits fixed arrays that may be filled to the last byte
// without a terminator.
bool same(const char *a, const char *b, size_t size) { return std::strncmp(a, b, size) == 0; }

bool starts(const char *text, const char *prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The option has a group of its own: not empty, neither the feature's
// group nor its name.
bool own_group(const RecompLauncherCModFeature &f, const RecompLauncherCModOption &o) {
    // This test decides where a row appears: an option with its own group goes under a heading of
    // that name, any other onto one of the fixed cards.
    return o.group[0] && !same(o.group, f.group, sizeof o.group) &&
           !same(o.group, f.name, sizeof o.group);
}

// Clears o first so nothing remains from an earlier option. Hidden options count as absent, which
// keeps them out of the rows, the counts and the headings alike.
bool option_at(const RecompLauncherCModProvider *p, const RecompLauncherCModFeature &f, int k,
               RecompLauncherCModOption &o) {
    o = RecompLauncherCModOption{};
    return p->option_get && p->option_get(p->user, f.package_id, f.id, k, &o) && !o.hidden;
}

std::string upper(const char *text) {
    std::string out = text;
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Opens a bordered box that grows with its content; the caller closes it with vui::end_child.
void begin_card(const char *name) {
    vui::begin_child(name, ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
}

void tuning_header(LauncherModel *m, const char *feature) {
    // A counting pass first, so that no empty header appears when the feature offers no such
    // options.
    if (psx_runtime_rows(m, feature, "PGXP tuning", nullptr, false) <= 0) return;
    if (ImGui::CollapsingHeader("PGXP tuning", ImGuiTreeNodeFlags_DefaultOpen))
        psx_runtime_rows(m, feature, "PGXP tuning", nullptr, true);
}

}  // namespace

// Searches the provider's features afresh on each call. On failure out is left blank, not holding
// the last feature looked at.
bool psx_feature(const LauncherModel *m, const char *id, RecompLauncherCModFeature &out) {
    const RecompLauncherCModProvider *p = provider(m);
    if (!p) return false;
    const int n = p->features(p->user);
    for (int i = 0; i < n; ++i) {
        out = RecompLauncherCModFeature{};
        if (p->feature_get(p->user, i, &out) &&
            same(out.package_id, kPsxSettingsPackage, sizeof out.package_id) &&
            same(out.id, id, sizeof out.id))
            return true;
    }
    out = RecompLauncherCModFeature{};
    return false;
}

// Sorts an option onto a card by its id; the first match wins, so the order matters. Ids starting
// with "video.pgxp_" are tested twice: they go to "PGXP tuning" when the pgxp feature exists and
// to "Display" when it does not. Anything unmatched ends on "Effects", so a new option is not
// lost.
const char *psx_option_card(const LauncherModel *m, const char *feature_id, const char *option_id) {
    RecompLauncherCModFeature pgxp{};
    if (std::strcmp(feature_id, "pgxp") == 0) return "PGXP";
    if (starts(option_id, "video.pgxp_") && psx_feature(m, "pgxp", pgxp)) return "PGXP tuning";
    if (starts(option_id, "audio.")) return "Audio";
    if (starts(option_id, "controller.")) return "Input";
    if (std::strcmp(option_id, "video.geometry_correction") == 0 ||
        std::strcmp(option_id, "video.perspective_texturing") == 0)
        return "Picture";
    if (starts(option_id, "video.pgxp_")) return "Display";
    // These ids start with "video." but belong with the system settings; without the list they
    // would fall through to "Effects".
    static const char *const kSystem[] = {"video.fast_boot", "video.bios_hle",
                                          "video.low_latency_input"};
    for (const char *id : kSystem)
        if (std::strcmp(option_id, id) == 0) return "System";
    if (starts(option_id, "runtime.") || starts(option_id, "memcard.")) return "System";
    static const char *const kImage[] = {"video.fov_scale",
                                         "video.texture_lod",
                                         "video.anisotropic_filtering",
                                         "video.fmv_chroma_smoothing",
                                         "video.accurate_blending",
                                         "video.dithering"};
    for (const char *id : kImage)
        if (std::strcmp(option_id, id) == 0) return "Image";
    return "Effects";
}

// A width of 1600 gives three columns, 1000 gives two and 839 gives one.
int psx_settings_columns(float width) { return width >= 1500.0f ? 3 : width >= 840.0f ? 2 : 1; }

// Collects each group name once, in the order in which the options first mention it. The result is
// empty when the page's feature is missing.
std::vector<std::string> psx_page_headings(const LauncherModel *m, const char *page_feature) {
    std::vector<std::string> out;
    RecompLauncherCModFeature f{};
    if (!psx_feature(m, page_feature, f)) return out;
    const RecompLauncherCModProvider *p = provider(m);
    for (int k = 0; k < f.option_count; ++k) {
        RecompLauncherCModOption o{};
        if (!option_at(p, f, k, o) || !own_group(f, o)) continue;
        // The group array may lack a terminator, so its length is bounded before the string is
        // built.
        const std::string g(o.group, strnlen(o.group, sizeof o.group));
        if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
    return out;
}

// Handles the rows of one card, or of one heading when heading is given, and returns how many
// matched. With draw false it only counts, using the same tests, so a caller can decide whether a
// header is worth showing.
int psx_runtime_rows(LauncherModel *m, const char *feature_id, const char *card,
                     const char *heading, bool draw) {
    RecompLauncherCModFeature f{};
    if (!psx_feature(m, feature_id, f)) return 0;
    const RecompLauncherCModProvider *p = provider(m);
    if (draw) {
        ImGui::PushID(f.package_id);
        ImGui::PushID(f.id);
        // The rows stay visible but cannot be changed while the model does not allow mods to be
        // opened.
        ImGui::BeginDisabled(!launcher_model_can_open_mods(m));
    }
    int counted = 0;
    for (int k = 0; k < f.option_count; ++k) {
        RecompLauncherCModOption o{};
        if (!option_at(p, f, k, o)) continue;
        bool take;
        // An option with its own group matches only its heading, never a card. Without this split
        // it would be drawn twice on the page.
        if (own_group(f, o)) take = heading && same(o.group, heading, sizeof o.group);
        else take = !heading && card && std::strcmp(psx_option_card(m, f.id, o.id), card) == 0;
        if (!take) continue;
        ++counted;
        if (draw) draw_mod_feature_option(m, f, o);
    }
    if (draw) {
        ImGui::EndDisabled();
        ImGui::PopID();
        ImGui::PopID();
    }
    return counted;
}

// Draws every feature of one package as a collapsible group with an enable box and its options. An
// absent package draws nothing, so cards can call this unconditionally.
void psx_package_group(LauncherModel *m, const LauncherTheme &theme, const char *package_id) {
    const RecompLauncherCModProvider *p = provider(m);
    if (!p) return;
    const int n = p->features(p->user);
    const bool pgxp_addon = std::strcmp(package_id, "psx.enhancement.pgxp") == 0;
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        if (!p->feature_get(p->user, i, &f) || !same(f.package_id, package_id, sizeof f.package_id))
            continue;
        ImGui::PushID(f.package_id);
        ImGui::PushID(f.id);
        if (ImGui::CollapsingHeader(f.name, ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::BeginDisabled(!launcher_model_can_open_mods(m));
            row_label_right(pgxp_addon ? "CPU/culling add-on" : "Enabled", theme,
                            ImGui::GetFrameHeight());
            bool on = f.enabled != 0;
            if (ImGui::Checkbox("##enabled", &on)) change_mod_feature(m, f, on);
            if (pgxp_addon && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                ImGui::SetTooltip(
                    "%s",
                    "The visual vertex and texture corrections work independently. This add-on "
                    "also enables its saved CPU propagation and precise-culling options. Precise "
                    "culling can change game math.");
            // Nested in the outer disabled block: options need both the model's permission and an
            // enabled feature, while the checkbox above needs only the first.
            ImGui::BeginDisabled(!f.enabled);
            for (int k = 0; k < f.option_count; ++k) {
                RecompLauncherCModOption o{};
                if (option_at(p, f, k, o)) draw_mod_feature_option(m, f, o);
            }
            ImGui::EndDisabled();
            if (f.status[0] && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                ImGui::SetTooltip("%s", f.status);
            ImGui::EndDisabled();
        }
        ImGui::PopID();
        ImGui::PopID();
    }
}

// Fills one card chosen by its name. On the System, Audio, Input and Display cards the launcher's
// own controls come first, followed by the matching options of the settings package. An unknown
// name yields an empty box.
void psx_settings_card(LauncherModel *m, const LauncherTheme &theme, const char *card) {
    begin_card(card);
    if (std::strcmp(card, "System") == 0) {
        draw_system_controls(m, theme);
        psx_runtime_rows(m, "general", "System", nullptr, true);
        psx_package_group(m, theme, "psx.feature.rewind");
    } else if (std::strcmp(card, "Audio") == 0) {
        draw_audio_controls(m, theme);
        psx_runtime_rows(m, "general", "Audio", nullptr, true);
        psx_package_group(m, theme, "psx.enhancement.enhanced-audio");
    } else if (std::strcmp(card, "Input") == 0) {
        draw_input_controls(m, theme);
        psx_runtime_rows(m, "general", "Input", nullptr, true);
    } else if (std::strcmp(card, "Display") == 0) {
        draw_display_controls(m, theme);
        // Counting before drawing avoids a header with nothing under it.
        if (psx_runtime_rows(m, "display", "Display", nullptr, false) > 0 &&
            ImGui::CollapsingHeader("PGXP tuning", ImGuiTreeNodeFlags_DefaultOpen))
            psx_runtime_rows(m, "display", "Display", nullptr, true);
    } else if (std::strcmp(card, "Image") == 0) {
        eyebrow_tracked("IMAGE QUALITY");
        psx_package_group(m, theme, "psx.enhancement.image-filtering");
        psx_runtime_rows(m, "display", "Image", nullptr, true);
    } else if (std::strcmp(card, "Effects") == 0) {
        eyebrow_tracked("EFFECTS AND PRESENTATION");
        psx_runtime_rows(m, "display", "Effects", nullptr, true);
        psx_package_group(m, theme, "psx.enhancement.crt-filter");
    } else if (std::strcmp(card, "PGXP") == 0) {
        eyebrow_tracked("PGXP");
        psx_runtime_rows(m, "pgxp", "PGXP", nullptr, true);
        // These rows belong to the "display" feature but are shown here, beside the other PGXP
        // settings.
        tuning_header(m, "display");
    } else if (std::strcmp(card, "PGXP CPU") == 0) {
        eyebrow_tracked("PGXP CPU AND CULLING");
        psx_package_group(m, theme, "psx.enhancement.pgxp");
    }
    vui::end_child();
}

// Draws one page: the presets on page 0, then the fixed cards, then one card for each option
// group. A page outside 0 to 2 draws nothing, which also protects the table lookups.
void draw_psx_settings_page(LauncherModel *m, const LauncherTheme &theme, int page) {
    if (page < 0 || page > 2) return;
    if (page == 0) {
        ImGui::TextUnformatted("Picture preset");
        ImGui::SameLine();
        ImGui::TextDisabled("%s", psx_current_preset(m));
        const bool can = psx_preset_available(m);
        ImGui::BeginDisabled(!can);
        if (ImGui::Button("Faithful")) psx_apply_preset(m, false);
        ImGui::SameLine();
        if (ImGui::Button("Best")) psx_apply_preset(m, true);
        ImGui::EndDisabled();
        // Tests the last item drawn, the "Best" button, so no widget may come between. The flag
        // lets the explanation appear even when presets are unavailable.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(360.0f);
            ImGui::TextUnformatted(
                "Faithful: native resolution, 4:3, original geometry, nearest filtering and PS1 "
                "dithering.\nBest: high resolution, corrected geometry/textures and higher-quality "
                "filtering. More GPU work; hardware may limit resolution.\nBoth use 4:3 and keep "
                "original game timing and motion. A preset sets only the settings this game "
                "offers. Audio, bindings, cards and game-specific tuning are retained. Applies "
                "next launch; explicit command-line and environment overrides still win.");
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
        ImGui::Spacing();
    }
    const int columns = psx_settings_columns(ImGui::GetContentRegionAvail().x);
    const std::vector<std::string> headings = psx_page_headings(m, kPages[page]);
    const char *const *cards = kCards[page];
    // A shared switch that is on only while the grid is drawn. It is cleared at the end, so an
    // early return added in between would leave it on for other views.
    g_psx_compact_settings = true;
    if (ImGui::BeginTable("psx_settings_groups", columns, ImGuiTableFlags_SizingStretchSame)) {
        ImGui::TableNextColumn();
        psx_settings_card(m, theme, cards[0]);
        // With fewer columns than cards, the later ones stack in the current cell: two columns
        // hold the first card on the left and the other two on the right, and one column holds all
        // three.
        if (columns >= 2) ImGui::TableNextColumn();
        psx_settings_card(m, theme, cards[1]);
        if (cards[2]) {
            if (columns >= 3) ImGui::TableNextColumn();
            psx_settings_card(m, theme, cards[2]);
        }
        // Puts the heading cards under an id of their own, apart from the fixed cards, since a
        // group may share a card's name.
        ImGui::PushID(kPages[page]);
        for (const std::string &h : headings) {
            // Each group takes the next free cell, wrapping to a new row when the current one is
            // full.
            ImGui::TableNextColumn();
            begin_card(h.c_str());
            eyebrow_tracked(upper(h.c_str()).c_str());
            psx_runtime_rows(m, kPages[page], nullptr, h.c_str(), true);
            vui::end_child();
        }
        ImGui::PopID();
        ImGui::EndTable();
    }
    g_psx_compact_settings = false;
}

// The page exists exactly when the settings package offers the "pgxp" feature, the same test
// psx_option_card uses to route the tuning options.
bool psx_has_pgxp_page(LauncherModel *m) {
    RecompLauncherCModFeature f{};
    return psx_feature(m, "pgxp", f);
}
