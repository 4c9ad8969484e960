// The display panel's shader row: presets found under assets/shaders (named
// from their paths), any GLSL file picked from disk, or none.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_values.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/gallery.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/settings_rows.h"
#include "launcher/shell/platform/assets.h"
#include "launcher/shell/settings/panels_settings.h"

// Draws the shader row and keeps its preset list in step with the disk. refresh_shader_presets_in
// empties this shared list, fills it from a directory walk and sorts it; draw_shader_row rescans
// on each draw, looks for the entry that matches the stored path, and hands a new choice to
// launcher_model_set_shader_path. Matching asks whether two paths reach the same file instead of
// comparing text, so a stored relative path can still meet a preset's longer one. A rescan
// replaces the entries, so no reference into the list may be kept across one.
std::vector<ShaderPresetEntry> g_shader_presets;

namespace {

namespace fs = std::filesystem;

// Resolved on the first call and kept for the whole run, so the scan, the stored paths and the
// Folder button agree on one directory.
const fs::path &shader_root() {
    static const fs::path root = asset("assets/shaders");
    return root;
}

std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A negative space_sm stands for "no value of its own": ImGui's item spacing is used then.
float gap(const LauncherTheme &t) {
    return t.space_sm < 0.0f ? ImGui::GetStyle().ItemSpacing.x : t.space_sm;
}

}  // namespace

// Only the first letter of a word is touched and the rest keeps its case: "crt/crt-royale_XL"
// becomes "Crt Crt Royale XL".
std::string shader_preset_name(const std::string &relative_without_extension) {
    std::string name = relative_without_extension;
    for (char &c : name)
        if (c == '-' || c == '/' || c == '_') c = ' ';
    bool start = true;
    for (char &c : name) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space && start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = space;
    }
    return name;
}

void refresh_shader_presets_in(const fs::path &root) {
    g_shader_presets.clear();
    std::error_code ec;
    // A missing folder is a normal state and leaves the list empty.
    if (!fs::exists(root, ec) || ec) return;
    // The error_code forms keep an unreadable folder from throwing in the middle of a frame; the
    // walk ends there and the presets found so far stay.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry &e = *it;
        std::error_code type_ec;
        if (!e.is_regular_file(type_ec) || type_ec) continue;
        const std::string ext = lower(e.path().extension().string());
        if (ext != ".glsl" && ext != ".glslp") continue;
        std::error_code rel_ec;
        const fs::path rel = fs::relative(e.path(), root, rel_ec);
        if (rel_ec || rel.empty()) continue;
        // A part that starts with '_' or '.' hides the file, whether it is a folder or the file
        // itself: "_lib/blur.glsl" is skipped. The test runs on the relative path, so folders
        // above the root don't count.
        bool hidden = false;
        for (const fs::path &part : rel) {
            const std::string t = part.string();
            hidden |= !t.empty() && (t[0] == '_' || t[0] == '.');
        }
        if (hidden) continue;
        fs::path stem = rel;
        // Drops the last extension only: "crt/royale.v2.glsl" is shown as "Crt Royale.v2".
        stem.replace_extension();
        g_shader_presets.push_back(
            {shader_preset_name(stem.generic_string()), e.path().generic_string()});
    }
    // Directory order is unspecified, so the sort is what gives the combo a steady order.
    std::sort(
        g_shader_presets.begin(), g_shader_presets.end(),
        [](const ShaderPresetEntry &a, const ShaderPresetEntry &b) { return a.name < b.name; });
}

void refresh_shader_presets() { refresh_shader_presets_in(shader_root()); }

// Tries the stored path as it stands, then resolved through asset(), because it may be relative to
// either place. A file that no longer exists matches nothing.
bool shader_path_matches(const std::string &preset_path, const char *current) {
    if (!current || !current[0]) return false;
    std::error_code ec;
    if (fs::equivalent(preset_path, current, ec) && !ec) return true;
    std::error_code ec2;
    return fs::equivalent(preset_path, asset(current), ec2) && !ec2;
}

void draw_shader_row(LauncherModel *m, const LauncherTheme &theme) {
    if (!m->cap_shader) return;
    row_label("Shader", theme, 0.0f);
    // What is left beside the three buttons (78, 72 and 64 px) and their gaps: 600 px with a gap
    // of 8 gives 362. It never falls below 120.
    const float w = std::max(
        120.0f, ImGui::GetContentRegionAvail().x - 78.0f - 72.0f - 64.0f - 3.0f * theme.space_sm);
    refresh_shader_presets();
    const char *stored = m->settings.Shader;
    // "Custom" stays only when no preset matches the stored path.
    std::string preview = stored[0] ? "Custom" : "None";
    bool matched = false;
    for (const ShaderPresetEntry &p : g_shader_presets)
        if (shader_path_matches(p.path, stored)) {
            preview = p.name;
            matched = true;
            break;
        }
    ImGui::SetNextItemWidth(w);
    if (ImGui::BeginCombo("##shader_preset", preview.c_str())) {
        refresh_shader_presets();
        if (ImGui::Selectable("None", !stored[0])) launcher_model_set_shader_path(m, "");
        for (size_t i = 0; i < g_shader_presets.size(); ++i) {
            const ShaderPresetEntry &p = g_shader_presets[i];
            // Two files can end up with the same display name; the index keeps their ImGui ids
            // apart.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(p.name.c_str(), shader_path_matches(p.path, stored))) {
                // These two consoles store the path under "assets/shaders/"; the others store it
                // relative to the working directory.
                const bool in_assets =
                    (m->profile && m->profile->id && std::string(m->profile->id) == "nes") ||
                    (m->console_name && std::string(m->console_name) == "SUPER NINTENDO");
                std::error_code ec;
                const fs::path base = in_assets ? shader_root() : fs::current_path(ec);
                std::error_code rel_ec;
                const fs::path rel = fs::relative(p.path, base, rel_ec);
                std::string chosen;
                // No relative path exists between two Windows drives, for instance; the full path
                // is stored then.
                if (rel_ec || rel.empty()) chosen = p.path;
                else if (in_assets) chosen = "assets/shaders/" + rel.generic_string();
                else chosen = rel.generic_string();
                launcher_model_set_shader_path(m, chosen.c_str());
            }
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", p.path.c_str());
            ImGui::PopID();
        }
        // Shows the file picked from disk as the current entry, greyed because there is nothing to
        // choose.
        if (stored[0] && !matched) {
            ImGui::BeginDisabled();
            ImGui::Selectable("Custom", true);
            ImGui::EndDisabled();
        }
        ImGui::EndCombo();
    }
    if (stored[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", stored);
    ImGui::SameLine(0.0f, gap(theme));
    if (ImGui::Button("Browse##shader", ImVec2(78.0f, 30.0f)))
        ui_pick_file(m, "Select GLSL shader", {"*.glsl", "*.glslp"}, "GLSL shader (.glsl .glslp)",
                     [m](const char *path) {
                         // Runs when the picker answers, so the capability is tested again; a null
                         // path leaves the setting alone.
                         if (path && m->cap_shader) launcher_model_set_shader_path(m, path);
                     });
    ImGui::SameLine(0.0f, gap(theme));
    if (ImGui::Button("Folder##shader", ImVec2(72.0f, 30.0f))) {
        std::error_code ec;
        // Creates the folder first so that there is something to open before any preset was added.
        fs::create_directories(shader_root(), ec);
        // The desktop's file manager, where the platform layer offers one;
        // the folder goes over as a file: URL, never as a command line.
        std::string url, why;
        if (launcher_directory_url(shader_root().string().c_str(), &url, &why))
            vui::open_in_shell(url.c_str());
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Open assets/shaders to add presets.");
    ImGui::SameLine(0.0f, gap(theme));
    ImGui::BeginDisabled(!stored[0]);
    if (ImGui::Button("Clear##shader", ImVec2(64.0f, 30.0f)) && m->cap_shader)
        launcher_model_set_shader_path(m, "");
    ImGui::EndDisabled();
}
