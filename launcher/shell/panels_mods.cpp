// The blocks of the Mods page in the form this build's provider table
// supports: it lists features and their packages but offers no presets,
// switch or load report, so the page shows what is enabled.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/imgui_compat.h"
#include "launcher/shell/panels.h"
#include "launcher/shell/pick_requests.h"
#include "launcher/shell/views_internal.h"
#include "launcher/shell/widgets.h"

// Draws the blocks of the Mods page from the model and its mod provider. The feature and package
// blocks both take a fresh list from listed_features, which queries the provider's callbacks and
// drops entries that launcher_mod_feature_listed hides; one shows it flat, the other under package
// headings. The ROM patch block edits the model's settings directly, and the remaining blocks only
// show messages and status texts the model already holds.
ModBindingCapture s_mod_binding_capture{};

namespace {

using views_detail::text_colored;
using views_detail::vec4;

// The listed features of the provider, in its order.
std::vector<RecompLauncherCModFeature> listed_features(const RecompLauncherCModProvider *p) {
    std::vector<RecompLauncherCModFeature> out;
    // A missing provider or callback gives an empty list, which the callers show as nothing
    // installed.
    if (!p || !p->feature_count || !p->feature_get) return out;
    const int n = p->feature_count(p->user);
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        // A feature the provider fails to deliver is skipped, so the list can be shorter than the
        // count.
        if (!p->feature_get(p->user, i, &f, 0)) continue;
        // The provider fills fixed-size arrays, so each gets a terminator in its last byte before
        // it is compared, copied or drawn as a string. The filter below already relies on this for
        // the id.
        f.package_id[sizeof f.package_id - 1] = 0;
        f.id[sizeof f.id - 1] = 0;
        f.name[sizeof f.name - 1] = 0;
        if (launcher_mod_feature_listed(p, &f)) out.push_back(f);
    }
    return out;
}

void feature_row(const RecompLauncherCModFeature &f, const LauncherTheme &theme) {
    ImGui::TextUnformatted(f.name[0] ? f.name : f.id);
    ImGui::SameLine();
    text_colored(f.enabled ? theme.good : theme.text_muted, f.enabled ? "Enabled" : "Off");
}

}  // namespace

bool launcher_mod_feature_listed(const RecompLauncherCModProvider *,
                                 const RecompLauncherCModFeature *f) {
    // Hides one feature by its id; the provider plays no part in the decision.
    return f && std::strcmp(f->id, "psx.runtime.settings") != 0;
}

void draw_mod_presets(LauncherModel *m, const LauncherTheme &theme) {
    if (m->mod_message[0]) {
        ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.warn));
        // A wrap position of 0 wraps at the right edge of the window's content area.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(m->mod_message);
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::Spacing();
    }
}

void draw_mod_features(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("FEATURES");
    const std::vector<RecompLauncherCModFeature> features = listed_features(m->mod_provider);
    if (features.empty()) text_colored(theme.text_muted, "No mod features are installed.");
    for (const RecompLauncherCModFeature &f : features) feature_row(f, theme);
}

void draw_mod_packages(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("INSTALLED PACKAGES");
    const std::vector<RecompLauncherCModFeature> features = listed_features(m->mod_provider);
    if (features.empty()) {
        text_colored(theme.text_muted, "No mod packages are installed.");
        return;
    }
    std::string package;
    bool first = true;
    for (const RecompLauncherCModFeature &f : features) {
        // A heading is drawn whenever the package changes from the row before, so features of one
        // package must be adjacent: the order A, B, A gives A two headings. The first flag is
        // needed for a leading feature with an empty package id, which would equal the initial
        // string and lose its "(built in)" heading.
        if (first || package != f.package_id) {
            package = f.package_id;
            if (!first) ImGui::Spacing();
            text_colored(theme.accent2, package.empty() ? "(built in)" : package.c_str());
            first = false;
        }
        feature_row(f, theme);
    }
}

void draw_rom_patch(LauncherModel *m, const LauncherTheme &theme) {
    // Nothing is drawn when no patch is offered, not even the heading.
    if (!m->rom_patch_offered) return;
    LauncherSettings &s = m->settings;
    eyebrow_tracked("ROM PATCH");
    bool on = s.RomPatchEnabled != 0;
    if (ImGui::Checkbox("Apply a ROM patch", &on)) s.RomPatchEnabled = on;
    char shown[320];
    elide_left(s.RomPatchPath[0] ? s.RomPatchPath : "--", ImGui::GetContentRegionAvail().x, shown,
               sizeof shown);
    text_colored(theme.text_muted, shown);
    if (ImGui::Button("Choose Patch...", ImVec2(150.0f, 0.0f))) {
        ui_pick_file(
            m, "Select patch file", {"*.ips", "*.bps"}, "IPS or BPS patch", [m](const char *path) {
                // A null path keeps the earlier choice. Choosing a file does not tick the box
                // above, so a path can be stored while patching is off. The callback holds the
                // model pointer, which must stay valid until the picker finishes.
                if (path) copy_str(m->settings.RomPatchPath, sizeof m->settings.RomPatchPath, path);
            });
    }
    if (m->rom_patch_message[0]) text_colored(theme.warn, m->rom_patch_message);
}

void draw_custom_content(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("CUSTOM CONTENT");
    // Status and message are independent: either, both or neither may appear under the heading.
    if (m->content_status.text[0]) text_colored(theme.text_muted, m->content_status.text);
    if (m->content_message[0]) text_colored(theme.warn, m->content_message);
}
