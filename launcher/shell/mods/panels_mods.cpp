// The Mods view's pages: the Features page with its detail pane, Quick
// Mods, the Packages page, the ROM patch block and the preset chooser. Every
// change goes to the provider at once and stays pending there until Play
// commits it.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/gallery.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/mods/mod_views.h"

// Draws pages in immediate mode: on each frame the entries are fetched from the mod provider by
// index into local structs, drawn, and edits are sent straight back through provider callbacks or
// helpers such as change_mod_feature. What must survive between frames lives in the LauncherModel:
// the selected feature and package index, the search text that both pages share, and the one-line
// mod_message that reports results. Callbacks a provider may omit are tested for null first, and a
// missing one hides or reduces that part of the page. Lists are drawn before their detail panes,
// so a new selection shows in the same frame. The capture object has external linkage, so other
// translation units can share it.
ModBindingCapture s_mod_binding_capture{};

namespace {

using views_detail::text_colored;
using views_detail::vec4;

// Text for channel 1, used both in the detail pane and as the tooltip of the EXP badge in the
// list; kDeveloperText does the same for channel 2.
constexpr const char *kExperimentalText =
    "Works, but has not been validated on this game. Expect rough edges, and turn it off if "
    "something looks wrong.";
constexpr const char *kDeveloperText =
    "A work-in-progress instrument rather than a player feature. Released builds do not include "
    "it -- you are seeing it because this is a local build.";

// Both the profile and its id may be null, in which case the answer is false and the pages behave
// as for other platforms.
bool is_ps2(const LauncherModel *m) {
    return m->profile && m->profile->id && !std::strcmp(m->profile->id, "ps2");
}

// There is a single message slot, so a new text replaces the previous one. It stays on the page
// until something else overwrites or empties it.
void set_message(LauncherModel *m, const char *text) {
    copy_str(m->mod_message, sizeof m->mod_message, text);
}

void wrapped(const VktColor &c, const char *text) {
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(c));
    // A wrap position of 0 wraps at the right edge of the window's content region. The text goes
    // through TextUnformatted, so percent signs in provider messages are not read as format codes.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// Tests the item submitted last, so it has to be called directly after the widget it describes.
// The flag keeps tooltips working inside BeginDisabled blocks, and null or empty text shows
// nothing.
void hover_text(const char *text) {
    if (text && *text && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", text);
}

// A link is plain accent-coloured text rather than a button: the hand cursor and the click are
// both tested on the text item just drawn.
void link(const char *label, const char *url, const LauncherTheme &theme) {
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.accent));
    ImGui::TextUnformatted(label);
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::IsItemClicked()) SDL_OpenURL(url);
}

void source_line(const char *name, const char *url, const LauncherTheme &theme) {
    // Without an address there is nothing to open, so the whole line is left out, even when a name
    // is present. With an address but no name, the link reads "Project page".
    if (!url[0]) return;
    text_colored(theme.text_muted, "Source: ");
    ImGui::SameLine(0.0f, 0.0f);
    link(name[0] ? name : "Project page", url, theme);
}

// The install button of both pages.
void install_button(LauncherModel *m, const char *format) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    // Callers place their next widget on the same line only under the same two conditions, so a
    // change to this test must be repeated in draw_mod_features and draw_mod_packages.
    if (is_ps2(m) || !p->install) return;
    const char *ext =
        p->archive_extension && p->archive_extension[0] ? p->archive_extension : ".zizova";
    const char *type = p->archive_type_text && p->archive_type_text[0]
                           ? p->archive_type_text
                           : "Quillon mod package (.zizova)";
    char label[96];
    // The format must hold exactly one %s, which receives the extension: "Install %s" with ".zip"
    // gives "Install .zip". The same extension, with a star in front, becomes the picker's filter.
    std::snprintf(label, sizeof label, format, ext);
    if (!ImGui::Button(label)) return;
    // The callback captures only the model pointer and reads the provider from it again, so it
    // copes with a provider that changed or went away while the picker was open. The model itself
    // must outlive the pick. A null path means nothing was chosen and leaves the old message in
    // place.
    ui_pick_file(m, "Install Mod Package", {std::string("*") + ext}, type, [m](const char *path) {
        if (!path) return;
        const RecompLauncherCModProvider *pp = m->mod_provider;
        if (pp && pp->install && pp->install(pp->user, path))
            set_message(m, "Package installed. Changes apply when you press PLAY.");
        else mod_note_error(m);
    });
}

bool has_feature_slots(const RecompLauncherCModProvider *p) {
    // The minimum for per-feature control. Besides guarding the feature pages, the answer decides
    // whether the Packages page offers its own enable box and options.
    return p && p->features && p->feature_get && p->enable;
}

bool detail_hidden(const RecompLauncherCModProvider *p, const RecompLauncherCModFeature &f) {
    // The runtime settings package never gets a detail pane. A hidden feature is still shown while
    // it is enabled, unless the provider sets hide_hidden: hidden=1, enabled=1, hide_hidden=0
    // gives false, and the same feature once disabled gives true.
    return !std::strcmp(f.package_id, "psx.runtime.settings") ||
           (f.hidden && (p->hide_hidden != 0 || !f.enabled));
}

// The file-type line of a resource.
std::string file_types(const char *patterns) {
    // Splits the comma-separated patterns, drops repeats and remembers whether a catch-all was
    // among them. For example "*.BIN,*.bin,*" keeps only "*.BIN", sets any, and returns ".BIN
    // (other filenames also shown)".
    std::vector<std::string> listed;
    bool any = false;
    std::string piece;
    auto take = [&](const std::string &s) {
        if (s.empty()) return;
        if (s == "*" || s == "*.*") {
            any = true;
            return;
        }
        for (const std::string &l : listed) {
            if (l.size() != s.size()) continue;
            bool equal = true;
            // Compares with hand-written ASCII case folding, so the result does not depend on the
            // locale. The first spelling met is the one that stays in the list.
            for (size_t i = 0; i < s.size(); i++) {
                char a = l[i], b = s[i];
                if (a >= 'A' && a <= 'Z') a = (char)(a + 32);
                if (b >= 'A' && b <= 'Z') b = (char)(b + 32);
                equal = equal && a == b;
            }
            if (equal) return;
        }
        listed.push_back(s);
    };
    for (const char *c = patterns;; c++) {
        // The terminating null is handled like a comma, so the last piece is taken too before the
        // loop ends. Empty pieces from doubled or trailing commas are dropped inside take.
        if (*c == ',' || !*c) {
            take(piece);
            piece.clear();
            if (!*c) break;
        } else {
            piece.push_back(*c);
        }
    }
    // Covers both an empty pattern string and one made only of catch-alls, so the suffix about
    // other filenames appears only next to real types.
    if (listed.empty()) return "Any file";
    std::string out;
    for (const std::string &l : listed) {
        if (!out.empty()) out += ", ";
        // Drops the star from "*.iso" to leave ".iso". Patterns of another shape, such as
        // "disc*.bin", are shown as they are.
        out += (l.size() > 1 && l[0] == '*' && l[1] == '.') ? l.substr(1) : l;
    }
    // The cap is applied before the suffix is added, so a long list loses its tail but never the
    // note about other filenames.
    if (out.size() > 511) out.resize(511);
    if (any) out += " (other filenames also shown)";
    return out;
}

// Two spellings mean a folder. "file-or-directory" is not one of them, so such a resource gets the
// file button first and a separate folder button later.
bool is_folder(const char *format) {
    return !std::strcmp(format, "directory") || !std::strcmp(format, "folder");
}

void draw_files(LauncherModel *m, const RecompLauncherCModFeature &f, const LauncherTheme &theme) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    // Reading needs both the count and the get callback, and at least one way to store a choice
    // must exist. Otherwise the section, including its heading, is left out.
    if (!p->resource_count || !p->resource_get || (!p->resource_set && !p->import_resource)) return;
    const int n = p->resource_count(p->user, f.package_id, f.id);
    if (n <= 0) return;
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    text_colored(theme.accent, "Files");
    for (int i = 0; i < n; i++) {
        RecompLauncherCModResource r{};
        if (!p->resource_get(p->user, f.package_id, f.id, i, &r)) continue;
        // Skips come before PushID, so a continue never leaves an unmatched ID on the ImGui stack.
        // Resources marked "managed" get no picker, and without resource_set only those that can
        // be imported are drawn.
        if (!std::strcmp(r.format, "managed")) continue;
        if (!p->resource_set && !(r.import && p->import_resource)) continue;
        // Buttons carry the same labels for several resources, so the resource id is pushed to
        // keep their ImGui identities apart.
        ImGui::PushID(r.id);
        if (r.required) ImGui::TextUnformatted(r.label);
        else ImGui::Text("%s %s", r.label, "(optional)");
        if (r.description[0]) ImGui::TextWrapped("%s", r.description);
        if (!is_folder(r.format))
            ImGui::TextWrapped("File types: %s", file_types(r.file_patterns).c_str());
        // Texture packs are recognised by this exact description text alone. It changes the ready
        // colour and the button label, so the string has to match what the provider sends.
        const bool texture = !std::strcmp(r.file_description, "HD texture pack");
        // Starts from the warning colour and softens it. Ready resources get green or the second
        // accent; a status beginning with one of the two "not installed" phrases, or an optional
        // resource with nothing selected, is muted. A required resource with any other status
        // stays a warning. The lengths 13 and 25 cover the whole phrases, so longer text after
        // them still matches.
        VktColor colour = theme.warn;
        if (r.ready) {
            colour = texture ? VktColor{0.25f, 0.80f, 0.35f, 1.0f} : theme.accent2;
        } else if (!std::strncmp(r.status, "Not installed", 13) ||
                   !std::strncmp(r.status, "No texture pack installed", 25) ||
                   (!r.required && !r.selected_path[0])) {
            colour = theme.text_muted;
        }
        wrapped(colour, r.status[0] ? r.status : "Not selected");
        if (r.selected_path[0]) {
            // Looks for both separators and cuts after the later one, so "packs\hd/forest" is
            // shown as "forest". The tooltip keeps the full path.
            const char *slash = std::strrchr(r.selected_path, '/');
            const char *back = std::strrchr(r.selected_path, '\\');
            const char *last = slash > back ? slash : back;
            text_colored(theme.text_muted, last ? last + 1 : r.selected_path);
            hover_text(r.selected_path);
        }
        const bool folder = is_folder(r.format);
        // The texture label wins over the others, so a texture pack keeps the same button text
        // before and after a selection.
        const char *button = texture              ? "Select Texture Pack Folder"
                             : r.selected_path[0] ? (folder ? "Change folder" : "Change file")
                             : folder             ? "Select folder"
                                                  : "Select file";
        if (ImGui::Button(button)) pick_mod_feature_resource(m, f.package_id, f.id, r, nullptr);
        if (!std::strcmp(r.format, "file-or-directory")) {
            ImGui::SameLine();
            if (ImGui::Button("Select folder")) {
                // Works on a copy whose format is set to "directory", so the picker is asked for a
                // folder while r keeps its own format for the rest of this pass.
                RecompLauncherCModResource as_folder = r;
                std::snprintf(as_folder.format, sizeof as_folder.format, "directory");
                pick_mod_feature_resource(m, f.package_id, f.id, as_folder, nullptr);
            }
        }
        // Clearing means storing an empty path, which needs resource_set; an import-only provider
        // gets no such button. Required resources can be changed but not emptied here.
        if (!r.required && r.selected_path[0] && p->resource_set) {
            ImGui::SameLine();
            if (ImGui::Button("Clear selection")) {
                if (p->resource_set(p->user, f.package_id, f.id, r.id, "")) {
                    char text[256];
                    std::snprintf(text, sizeof text, "%s selection cleared. Changes apply on PLAY.",
                                  r.label);
                    set_message(m, text);
                } else {
                    mod_note_error(m);
                }
            }
        }
        if (folder && r.selected_path[0]) {
            ImGui::SameLine();
            if (ImGui::Button("Open folder")) {
                // An empty why stands for success. It is filled either by a failed conversion of
                // the path to a URL or by a nonzero result from SDL_OpenURL, each with a fallback
                // sentence when no error text is available.
                std::string url, error, why;
                if (!launcher_directory_url(r.selected_path, &url, &error))
                    why = error.empty() ? "No folder selected." : error;
                else if (SDL_OpenURL(url.c_str()) != 0)
                    why = SDL_GetError()[0] ? SDL_GetError() : "The system folder opener failed.";
                char text[256];
                if (why.empty()) std::snprintf(text, sizeof text, "%s opened.", r.label);
                else std::snprintf(text, sizeof text, "Could not open folder: %s", why.c_str());
                set_message(m, text);
            }
        }
        ImGui::Spacing();
        ImGui::PopID();
    }
}

void draw_validation(LauncherModel *m, const RecompLauncherCModFeature &f,
                     const LauncherTheme &theme) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (!p->diagnostics || !p->diagnostic_get) return;
    // Asks for the count first, since the messages are then fetched by index. With none to show,
    // the heading is left out as well; an entry that cannot be fetched is skipped without stopping
    // the rest.
    const int n = p->diagnostics(p->user, f.package_id, f.id);
    if (n <= 0) return;
    ImGui::Spacing();
    text_colored(theme.accent, "Validation");
    ImGui::Separator();
    for (int i = 0; i < n; i++) {
        RecompLauncherCModDiagnostic d{};
        if (!p->diagnostic_get(p->user, f.package_id, f.id, i, &d)) continue;
        ImGui::PushID(i);
        // Only severity 2 is drawn as a warning; other levels use the muted colour.
        wrapped(d.severity == 2 ? theme.warn : theme.text_muted, d.message);
        if (d.title[0]) {
            char text[256];
            std::snprintf(text, sizeof text, "Resource: %s", d.title);
            text_colored(theme.text_muted, text);
        }
        if (d.feature_id[0]) {
            char text[256];
            // The separator appears only when a package is named: package "a" and feature "b" give
            // "Also involved: a / b", while an empty package gives "Also involved: b".
            std::snprintf(text, sizeof text, "Also involved: %s%s%s", d.package_id,
                          d.package_id[0] ? " / " : "", d.feature_id);
            text_colored(theme.text_muted, text);
        }
        ImGui::PopID();
    }
}

void draw_feature_detail(LauncherModel *m, const RecompLauncherCModFeature &f,
                         const LauncherTheme &theme) {
    // f is the caller's copy for this frame. An edit made below goes to the provider but does not
    // alter f, so the widgets show the new state once the next frame has fetched it again.
    const RecompLauncherCModProvider *p = m->mod_provider;
    text_colored(theme.accent2, f.name);
    if (m->quick_mods && p->set_quick) {
        bool quick = f.show_in_quick != 0;
        // The setter runs only in the frame in which the box is toggled, because it stands behind
        // the Checkbox result. If it refuses, the error is noted and the box falls back to the
        // provider's value on the next frame.
        if (ImGui::Checkbox("Show in Quick Mods", &quick) &&
            !p->set_quick(p->user, f.package_id, f.id, quick ? 1 : 0))
            mod_note_error(m);
    }
    // Remembers that a channel badge was drawn, so the group name joins it on the same line;
    // without a badge the group starts its own line.
    bool line = false;
    if (f.channel == 1 || f.channel == 2) {
        text_colored(f.channel == 1 ? theme.warn : theme.accent2,
                     f.channel == 1 ? "EXPERIMENTAL" : "DEVELOPER");
        line = true;
    }
    if (f.group[0]) {
        if (line) ImGui::SameLine();
        text_colored(theme.text_muted, f.group);
    }
    char from[320];
    // The package id stands in for a missing name, and the space before the version is dropped
    // with it: name "Pack" and version "1.2" give "From Pack 1.2", no version gives "From Pack".
    std::snprintf(from, sizeof from, "%s %s%s%s", "From",
                  f.package_name[0] ? f.package_name : f.package_id,
                  f.package_version[0] ? " " : "", f.package_version);
    text_colored(theme.text_muted, from);
    if (f.author[0]) draw_linkified_mod_author(f.author, f.links, f.link_count, theme);
    source_line(f.source_name, f.source_url, theme);
    if (f.channel == 1 || f.channel == 2) {
        wrapped(f.channel == 1 ? theme.warn : theme.accent2,
                f.channel == 1 ? kExperimentalText : kDeveloperText);
        ImGui::Spacing();
    }
    if (f.description[0]) {
        ImGui::TextWrapped("%s", f.description);
        ImGui::Spacing();
    }
    if (f.adds_camera_input) {
        ImGui::Separator();
        text_colored(theme.accent, "3D camera controls");
        ImGui::TextWrapped("%s", f.enabled ? "This mod adds live camera input. Review the current "
                                             "right-stick and keyboard bindings before playing."
                                           : "Enable this feature to expose its camera bindings "
                                             "on the Controller page.");
        // The button exists only while the feature is enabled. It selects player 0 before
        // switching the view, so the Controller page opens on the first player.
        if (f.enabled && ImGui::Button("Review Camera Bindings")) {
            m->capture_player = 0;
            m->view = kViewController;
        }
    }
    // The "inputs" feature also carries the switch of its sibling "osd". The changes below are
    // therefore made to osd, not to f, and the combo is missing when no sibling is found.
    RecompLauncherCModFeature osd{};
    if (!std::strcmp(f.id, "inputs") && diagnostic_sibling(p, f, "osd", &osd)) {
        ImGui::TextUnformatted("Input Display");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(220.0f);
        if (ImGui::BeginCombo("##input_display", osd.enabled ? "On" : "Off")) {
            if (ImGui::Selectable("Off", !osd.enabled)) change_mod_feature(m, osd, false);
            if (ImGui::Selectable("On", osd.enabled != 0)) change_mod_feature(m, osd, true);
            ImGui::EndCombo();
        }
        hover_text(osd.description);
    }
    if (p->option_get && p->set_option && f.option_count > 0) {
        ImGui::Separator();
        // A heading is drawn whenever the group differs from that of the previous visible option.
        // Hidden options are skipped before the comparison, so a group made only of them leaves no
        // heading. As the string starts empty, leading options without a group get none either.
        // Options of one group have to be adjacent, or the heading repeats.
        std::string group;
        for (int i = 0; i < f.option_count; i++) {
            RecompLauncherCModOption o{};
            if (!p->option_get(p->user, f.package_id, f.id, i, &o) || o.hidden) continue;
            if (group != o.group) {
                group = o.group;
                ImGui::Spacing();
                text_colored(theme.accent, o.group[0] ? o.group : "Configuration");
                ImGui::Separator();
            }
            draw_mod_feature_option(m, f, o);
        }
    }
    draw_files(m, f, theme);
    if (f.status[0]) {
        ImGui::Spacing();
        // The status takes the warning colour only when the provider marks it as a note; otherwise
        // it is plain information.
        text_colored(f.has_note ? theme.warn : theme.text_muted, f.status);
    }
    draw_validation(m, f, theme);
}

// A control as wide as its text and frame.
float fitted_width(const char *text) {
    // Rounds the text up to whole pixels before adding the padding on both sides: text of 120.3
    // with a padding of 4 gives 121 + 8 = 129.
    return std::ceil(ImGui::CalcTextSize(text).x) + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// The feature list pane: 330 pixels, or wider when a row would not fit in
// the font in use (box, badges, the name or package line, the pane's
// padding and scroll bar).
float feature_list_width(const std::vector<ModFeatureListItem> &list) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float widest = 0.0f;
    for (const ModFeatureListItem &item : list) {
        const RecompLauncherCModFeature &f = item.feature;
        // The checkbox is a square of one frame height. Each badge adds its own text and the
        // spacing after it, matching the order in which feature_row lays out its items.
        float w = ImGui::GetFrameHeight() + style.ItemSpacing.x;
        if (f.has_note) w += ImGui::CalcTextSize("!").x + style.ItemSpacing.x;
        if (f.channel == 1 || f.channel == 2)
            w += ImGui::CalcTextSize("EXP").x + style.ItemSpacing.x;
        // Name and package stand on two lines of the same cell, so only the wider one counts.
        w += std::max(ImGui::CalcTextSize(f.name).x, ImGui::CalcTextSize(f.package_name).x);
        widest = std::max(widest, w);
    }
    // With a widest row of 310, a padding of 8 and a scroll bar of 14, the pane becomes 310 + 16 +
    // 14 = 340. An empty list ends at the 330 minimum.
    const float pane = widest + 2.0f * style.WindowPadding.x + style.ScrollbarSize;
    return std::max(330.0f, std::ceil(pane));
}

void feature_row(LauncherModel *m, const ModFeatureListItem &item, const LauncherTheme &theme) {
    const RecompLauncherCModFeature &f = item.feature;
    // Two nested IDs, package then feature, keep the "##enabled" boxes apart even when two
    // packages use the same feature id. Both are popped at the end of the row.
    ImGui::PushID(f.package_id);
    ImGui::PushID(f.id);
    bool on = f.enabled != 0;
    if (ImGui::Checkbox("##enabled", &on)) change_mod_feature(m, f, on);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s %s\n%s%s%s", f.enabled ? "Disable" : "Enable", f.name, f.description,
                          f.status[0] ? "\n" : "", f.status);
    if (f.has_note) {
        ImGui::SameLine();
        text_colored(theme.warn, "!");
        hover_text(f.status);
    }
    if (f.channel == 1 || f.channel == 2) {
        ImGui::SameLine();
        text_colored(f.channel == 1 ? theme.warn : theme.accent2, f.channel == 1 ? "EXP" : "DEV");
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s\n%s", f.channel == 1 ? "EXPERIMENTAL" : "DEVELOPER",
                              f.channel == 1 ? kExperimentalText : kDeveloperText);
    }
    ImGui::SameLine();
    // The second line is used only when the package name adds something, so a package with a
    // single feature of the same name is not printed twice.
    const bool with_package = f.package_name[0] && std::strcmp(f.package_name, f.name) != 0;
    char text[300];
    std::snprintf(text, sizeof text, "%s%s%s", f.name, with_package ? "\n" : "",
                  with_package ? f.package_name : "");
    // The selection stores the provider's index, not the position in the sorted and filtered list,
    // so it keeps its meaning when the search text changes. The fixed height of 44 leaves room for
    // the two lines.
    if (ImGui::Selectable(text, item.index == m->mod_feature_index, 0, ImVec2(0.0f, 44.0f)))
        m->mod_feature_index = item.index;
    ImGui::PopID();
    ImGui::PopID();
}

}  // namespace

void draw_mod_presets(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    // Presets need the whole set of four callbacks; with one missing the chooser is not drawn.
    // last_error is optional and tested where it is used.
    if (!p || !p->preset_count || !p->preset_get || !p->active_preset || !p->apply_preset) return;
    const int n = p->preset_count(p->user);
    // Counts outside 1 to 64 are treated as no presets, which also bounds the number of fetches
    // made on each frame.
    if (n < 1 || n > 64) return;
    const char *active = p->active_preset(p->user, &m->settings);
    // Copies the id at once, so the comparisons below do not depend on the provider keeping its
    // buffer unchanged during the preset_get calls.
    const std::string active_id = active ? active : "";
    // "Custom" stays when the settings match no preset, and also when the active id is not found
    // among the entries.
    std::string preview = "Custom";
    if (active) {
        for (int i = 0; i < n; i++) {
            RecompLauncherCModPreset r{};
            if (p->preset_get(p->user, i, &r) && active_id == r.id) {
                // Forces a terminator into the fixed buffer before the label is used as a C
                // string; the combo entries below get the same treatment.
                r.label[sizeof r.label - 1] = 0;
                preview = r.label;
            }
        }
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Preset");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(280.0f);
    // The choice is only noted inside the combo and applied after EndCombo, so the preset list is
    // not changed while it is being walked. An empty id counts as no choice.
    std::string chosen;
    if (ImGui::BeginCombo("##mod_preset", preview.c_str())) {
        for (int i = 0; i < n; i++) {
            RecompLauncherCModPreset r{};
            if (!p->preset_get(p->user, i, &r)) continue;
            r.id[sizeof r.id - 1] = r.label[sizeof r.label - 1] = 0;
            r.description[sizeof r.description - 1] = 0;
            ImGui::PushID(i);
            if (ImGui::Selectable(r.label, active && active_id == r.id)) chosen = r.id;
            hover_text(r.description);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (!chosen.empty()) {
        // Looks the chosen id up again before applying it. If it has vanished or the count is now
        // above 64, found stays false and neither the settings nor the message are touched.
        const int count = p->preset_count(p->user);
        bool found = false;
        for (int i = 0; i < count && count <= 64 && !found; i++) {
            RecompLauncherCModPreset r{};
            found = p->preset_get(p->user, i, &r) && chosen == r.id;
        }
        if (found && p->apply_preset(p->user, chosen.c_str(), &m->settings)) {
            // Success clears an older message, so a past failure does not linger. On failure the
            // provider's own reason is preferred over the general sentence.
            m->mod_message[0] = 0;
        } else if (found) {
            const char *why = p->last_error ? p->last_error(p->user) : nullptr;
            set_message(m, why && *why ? why : "Unable to apply preset");
        }
    }
    text_colored(theme.text_muted, "Individual options remain editable.");
    ImGui::Spacing();
}

void draw_mod_features(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (m->job_busy || !has_feature_slots(p)) return;
    const bool ps2 = is_ps2(m);
    install_button(m, "Install %s");
    // Follows the conditions inside install_button. Without them "Disable all" would be pulled up
    // beside whatever was drawn before it when no install button exists.
    if (!ps2 && p->install) ImGui::SameLine();
    if (ImGui::Button("Disable all")) disable_all_mod_features(m);
    hover_text(ps2 ? "Disable every mod feature" : "Disable every installed mod feature");
    ImGui::SameLine();
    const char *hint = ps2 ? "Search mods..." : "Search features, groups, packages...";
    ImGui::SetNextItemWidth(std::max(300.0f, fitted_width(hint)));
    ImGui::InputTextWithHint("##mod_search", hint, m->mod_search, sizeof m->mod_search);
    if (m->mod_message[0]) wrapped(theme.warn, m->mod_message);
    ImGui::Spacing();

    std::vector<ModFeatureListItem> list;
    const int n = p->features(p->user);
    int first_listed = -1;
    bool selected_listed = false;
    // Keeps the index in range after features have disappeared: with 5 features left, an index of
    // 7 becomes 4. An empty list resets it to 0.
    if (n <= 0) m->mod_feature_index = 0;
    else if (m->mod_feature_index >= n) m->mod_feature_index = n - 1;
    for (int i = 0; i < n; i++) {
        ModFeatureListItem item{};
        item.index = i;
        if (!p->feature_get(p->user, i, &item.feature)) continue;
        if (!mod_feature_shown(p, item.feature, true)) continue;
        // Both marks are set before the search filter, so typing a search does not move the
        // selection away from a feature that is merely filtered out. They also tell "no match"
        // from "nothing installed" further down.
        if (first_listed < 0) first_listed = i;
        if (i == m->mod_feature_index) selected_listed = true;
        if (mod_feature_text_matches(m->mod_search, item.feature)) list.push_back(item);
    }
    // Group headers are drawn on each change of group, so the order must bring equal groups
    // together. The stable sort leaves entries that compare equal in provider order.
    std::stable_sort(list.begin(), list.end(), mod_feature_less);
    // Moves the selection only when the selected entry is not one the page may show. The first
    // visible row is preferred; if the search hides everything, the first showable feature in
    // provider order is taken.
    if (first_listed >= 0 && !selected_listed)
        m->mod_feature_index = list.empty() ? first_listed : list.front().index;

    // Measured once before the first pane, so the list and the detail pane get the same height.
    const float h = ImGui::GetContentRegionAvail().y;
    ImGui::BeginChild("##mod_feature_list", ImVec2(feature_list_width(list), h), true);
    if (list.empty())
        text_colored(theme.text_muted,
                     first_listed >= 0 ? "No matching features." : "No mod features installed.");
    bool open = true;
    for (size_t i = 0; i < list.size(); i++) {
        const RecompLauncherCModFeature &f = list[i].feature;
        if (i == 0 || std::strcmp(f.group, list[i - 1].feature.group) != 0) {
            // Forces groups open while a search is active, as a match inside a collapsed group
            // would otherwise stay out of sight.
            if (m->mod_search[0]) ImGui::SetNextItemOpen(true);
            // Room for the group text twice, the three hash signs and the terminator. ImGui shows
            // what comes before "###" and takes the header's identity from what follows it.
            char header[2 * sizeof f.group + 4];
            std::snprintf(header, sizeof header, "%s###%s", f.group[0] ? f.group : "General",
                          f.group[0] ? f.group : "##general");
            // The result stays in force for the rows after it until the next group starts, which
            // is how a collapsed header hides its whole group.
            open = ImGui::CollapsingHeader(header, ImGuiTreeNodeFlags_DefaultOpen);
        }
        if (open) feature_row(m, list[i], theme);
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("##mod_feature_detail", ImVec2(0.0f, h), true);
    // Fetches the feature again instead of reusing the list's copy, so a box ticked or a row
    // selected above is already reflected in this frame. A failed fetch or a hidden feature shows
    // the placeholder.
    RecompLauncherCModFeature f{};
    if (first_listed < 0 || !p->feature_get(p->user, m->mod_feature_index, &f) ||
        detail_hidden(p, f))
        text_colored(theme.text_muted, "Install or select a feature to configure it.");
    else draw_feature_detail(m, f, theme);
    ImGui::EndChild();
}

void draw_quick_mods(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("Quick Mods");
    // A null model gives a null provider, and has_feature_slots then ends the function before m is
    // used. The heading is drawn in either case.
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    if (!has_feature_slots(p)) return;
    std::vector<ModFeatureListItem> list;
    const int n = p->features(p->user);
    for (int i = 0; i < n; i++) {
        ModFeatureListItem item{};
        item.index = i;
        if (!p->feature_get(p->user, i, &item.feature) || !item.feature.show_in_quick) continue;
        if (!mod_feature_shown(p, item.feature, false)) continue;
        list.push_back(item);
    }
    std::stable_sort(list.begin(), list.end(), mod_feature_less);
    // The result is kept in a variable so that BeginDisabled and EndDisabled stay paired even if a
    // click below changes the model's state.
    const bool disabled = !launcher_model_can_open_mods(m);
    if (disabled) ImGui::BeginDisabled();
    ImGui::BeginChild("##quick_mod_list", ImVec2(0.0f, 0.0f));
    for (const ModFeatureListItem &item : list) {
        const RecompLauncherCModFeature &f = item.feature;
        ImGui::PushID(f.package_id);
        ImGui::PushID(f.id);
        bool on = f.enabled != 0;
        // A note on the feature takes precedence over the page's general message. The pointer
        // refers to the model's own buffer, so text written there by the change below is already
        // visible in this frame's tooltip.
        const char *tip = f.has_note ? f.status : m->mod_message;
        if (ImGui::Checkbox("##enabled", &on)) change_mod_feature(m, f, on);
        hover_text(tip);
        ImGui::SameLine();
        ImGui::TextWrapped("%s", f.name);
        // Makes the name act like a checkbox label. It is a separate wrapped text because a
        // checkbox label would not wrap in a narrow pane.
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) change_mod_feature(m, f, !f.enabled);
        hover_text(tip);
        ImGui::PopID();
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (disabled) ImGui::EndDisabled();
}

void draw_mod_packages(LauncherModel *m, const LauncherTheme &theme) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    if (m->job_busy || !p || !p->package_count || !p->package_get) return;
    // When features can be switched one by one, this page leaves enabling and options to the
    // Features page and keeps the package details, versions and removal.
    const bool with_features = has_feature_slots(p);
    install_button(m, "Install %s");
    if (!is_ps2(m) && p->install) ImGui::SameLine();
    ImGui::SetNextItemWidth(300.0f);
    ImGui::InputTextWithHint("##mod_search", "Search mods and options...", m->mod_search,
                             sizeof m->mod_search);
    if (m->mod_message[0]) {
        ImGui::SameLine();
        text_colored(theme.warn, m->mod_message);
    }
    ImGui::Spacing();

    const float h = ImGui::GetContentRegionAvail().y;
    ImGui::BeginChild("##mod_list", ImVec2(300.0f, h), true);
    const int n = p->package_count(p->user);
    int first_listed = -1;
    bool selected_listed = false, shown = false;
    for (int i = 0; i < n; i++) {
        RecompLauncherCModPackage pkg{};
        if (!p->package_get(p->user, i, &pkg)) continue;
        if (!launcher_mod_package_listed(p, pkg.id) || mod_settings_page_package(pkg.id)) continue;
        // As on the Features page, the marks are taken before the search test, so filtering alone
        // does not change the selected package.
        if (first_listed < 0) first_listed = i;
        if (i == m->mod_package_index) selected_listed = true;
        if (!mod_text_matches(m->mod_search, pkg)) continue;
        shown = true;
        ImGui::PushID(i);
        char text[320];
        if (with_features) std::snprintf(text, sizeof text, "%s\n%s", pkg.name, pkg.version);
        else
            std::snprintf(text, sizeof text, "%s\n%s  %s", pkg.name, pkg.version,
                          pkg.enabled ? "[enabled]" : "[disabled]");
        if (ImGui::Selectable(text, i == m->mod_package_index, 0, ImVec2(0.0f, 52.0f)))
            m->mod_package_index = i;
        if (pkg.has_note) text_colored(theme.warn, pkg.note);
        ImGui::PopID();
    }
    if (!shown) text_colored(theme.text_muted, "No matching packages.");
    // Corrected after the list is drawn but before the detail pane reads the index, so the pane
    // never waits a frame for a valid selection.
    if (!selected_listed && first_listed >= 0) m->mod_package_index = first_listed;
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##mod_detail", ImVec2(0.0f, h), true);
    RecompLauncherCModPackage pkg{};
    // Repeats the list's own tests, since the index can still point to a package the list leaves
    // out, for instance when no package is listed at all.
    if (!p->package_get(p->user, m->mod_package_index, &pkg) ||
        !launcher_mod_package_listed(p, pkg.id) || mod_settings_page_package(pkg.id)) {
        text_colored(theme.text_muted, "Install or select a package to configure it.");
        ImGui::EndChild();
        return;
    }
    text_colored(theme.accent2, pkg.name);
    ImGui::SameLine();
    text_colored(theme.text_muted, pkg.version);
    if (pkg.author[0]) draw_linkified_mod_author(pkg.author, pkg.links, pkg.link_count, theme);
    if (pkg.description[0]) ImGui::TextWrapped("%s", pkg.description);
    source_line(pkg.source_name, pkg.source_url, theme);
    if (pkg.license[0]) {
        char text[96];
        std::snprintf(text, sizeof text, "License: %s", pkg.license);
        text_colored(theme.text_muted, text);
    }
    ImGui::Spacing();
    if (!with_features) {
        bool on = pkg.enabled != 0;
        if (ImGui::Checkbox("Enabled", &on)) {
            // A missing setter is reported in the same way as a refused change. The BIOS refresh
            // follows in both cases.
            if (!p->set_enabled || !p->set_enabled(p->user, pkg.id, on ? 1 : 0)) mod_note_error(m);
            mod_refresh_bios(m);
        }
    }
    // A choice makes sense only with two or more installed versions, so the combo is left out for
    // a single one.
    if (p->version_count && p->version_get && p->select_version &&
        p->version_count(p->user, pkg.id) > 1) {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(170.0f);
        if (ImGui::BeginCombo("##mod_version", pkg.version)) {
            const int count = p->version_count(p->user, pkg.id);
            for (int i = 0; i < count; i++) {
                RecompLauncherCModVersion v{};
                if (!p->version_get(p->user, pkg.id, i, &v)) continue;
                ImGui::PushID(i);
                if (ImGui::Selectable(v.version, v.current != 0) &&
                    !p->select_version(p->user, pkg.id, v.version))
                    mod_note_error(m);
                if (v.current) ImGui::SetItemDefaultFocus();
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        hover_text("Select an installed version (rollback)");
    }
    if (pkg.removable) {
        ImGui::SameLine();
        // The title serves as the popup's ID, so the strings in OpenPopup and BeginPopupModal must
        // be identical and both calls must run under the same ID stack.
        if (ImGui::Button("Remove")) ImGui::OpenPopup("Remove mod package?");
        if (ImGui::BeginPopupModal("Remove mod package?", nullptr,
                                   ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextWrapped("Remove %s %s from this installation?", pkg.name, pkg.version);
            if (ImGui::Button("Cancel", ImVec2(110.0f, 0.0f))) ImGui::CloseCurrentPopup();
            ImGui::SameLine();
            if (ImGui::Button("Remove", ImVec2(110.0f, 0.0f))) {
                if (p->remove && p->remove(p->user, pkg.id, pkg.version)) {
                    // Steps the selection to the entry before the removed one, for example from 3
                    // to 2, and leaves 0 as it is. pkg is a local copy, so the rest of the pane
                    // can still read it in this frame.
                    if (m->mod_package_index > 0) m->mod_package_index--;
                } else {
                    mod_note_error(m);
                }
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    ImGui::Separator();
    if (!with_features && p->package_option_get) {
        std::string group;
        for (int i = 0; i < pkg.option_count; i++) {
            RecompLauncherCModOption o{};
            if (!p->package_option_get(p->user, pkg.id, i, &o)) continue;
            if (m->mod_search[0]) {
                // Reuses the package search for options by dressing the option up as a package:
                // the label becomes the name, and description and group are joined. Description
                // "Wider view" in group "Video" is searched as "Wider view Video". The remaining
                // fields keep the package's values.
                RecompLauncherCModPackage probe = pkg;
                copy_str(probe.name, sizeof probe.name, o.label);
                std::string joined = o.description;
                joined += ' ';
                joined += o.group;
                copy_str(probe.description, sizeof probe.description, joined.c_str());
                if (!mod_text_matches(m->mod_search, probe)) continue;
            }
            // Compared after the search test, so a group whose options are all filtered out gets
            // no heading. Leading options without a group get none either, because the string
            // starts empty.
            if (group != o.group) {
                group = o.group;
                ImGui::Spacing();
                text_colored(theme.accent, o.group[0] ? o.group : "General");
                ImGui::Separator();
            }
            draw_mod_package_option(m, pkg, o);
        }
    }
    ImGui::EndChild();
}

void draw_rom_patch(LauncherModel *m, const LauncherTheme &theme) {
    if (!m->rom_patch_offered) return;
    LauncherSettings &s = m->settings;
    ImGui::BeginChild("##rom_patch", ImVec2(0.0f, 170.0f), true);
    eyebrow_tracked("ROM PATCH");
    bool on = s.RomPatchEnabled != 0;
    if (ImGui::Checkbox("Enable ROM patch", &on)) {
        // Without a patch file the switch is forced back to off and a hint is shown. on is read
        // from the settings again on the next frame, so the box unticks itself.
        if (s.RomPatchPath[0]) {
            // The prepared path is emptied wherever this block changes the patch or its switch, so
            // a result prepared under the earlier choice is not kept.
            m->prepared_path[0] = 0;
            s.RomPatchEnabled = on ? 1 : 0;
        } else {
            s.RomPatchEnabled = 0;
            copy_str(m->rom_patch_message, sizeof m->rom_patch_message,
                     "Select a patch file first.");
        }
    }
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Places both buttons against the right edge by subtracting their widths and the gap, 173 in
    // all. With the edge at 600, Browse runs from 427 to 522 and Clear from 530 to 600. The
    // numbers must follow the button sizes and the spacing below.
    ImGui::SameLine(right - 95.0f - 8.0f - 70.0f);
    if (ImGui::Button("Browse...", ImVec2(95.0f, 28.0f))) {
        ui_pick_file(m, "Select ROM patch", {"*.ips", "*.ips32", "*.bps"}, "ROM patches",
                     [m](const char *path) {
                         // Checked again because the offer may have been withdrawn by the time a
                         // file is picked. A null path leaves the current patch as it was.
                         if (!path || !m->rom_patch_offered) return;
                         LauncherSettings &ls = m->settings;
                         copy_str(ls.RomPatchPath, sizeof ls.RomPatchPath, path);
                         m->prepared_path[0] = 0;
                         // Choosing a file also switches the patch on, so no second click is
                         // needed; an empty path leaves the switch alone.
                         if (ls.RomPatchPath[0]) ls.RomPatchEnabled = 1;
                         m->rom_patch_message[0] = 0;
                     });
    }
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::BeginDisabled(!s.RomPatchPath[0]);
    if (ImGui::Button("Clear", ImVec2(70.0f, 28.0f))) {
        // Resets the switch, both paths and both checksums together, so no detail of the old patch
        // stays behind in the settings.
        s.RomPatchEnabled = 0;
        s.RomPatchPath[0] = 0;
        s.RomPatchSourcePath[0] = 0;
        s.RomPatchSha1[0] = 0;
        s.RomPatchCrc32[0] = 0;
        m->prepared_path[0] = 0;
        m->rom_patch_message[0] = 0;
    }
    ImGui::EndDisabled();
    char shown[384];
    // Shortens the path to the width left in the block. The tooltip below shows it in full, and
    // only when a patch is selected.
    elide_left(s.RomPatchPath[0] ? s.RomPatchPath : "No patch selected",
               ImGui::GetContentRegionAvail().x, shown, sizeof shown);
    text_colored(theme.text_muted, shown);
    if (s.RomPatchPath[0]) hover_text(s.RomPatchPath);
    // The label is a pointer and may be null, unlike the message, which is a buffer in the model
    // and needs only the test for empty.
    if (m->rom_patch_label && m->rom_patch_label[0]) ImGui::TextWrapped("%s", m->rom_patch_label);
    if (m->rom_patch_message[0]) text_colored(theme.accent, m->rom_patch_message);
    ImGui::EndChild();
}
