// The lobby's mods: the Lobby Mods dialog (the host picks the set, a guest
// sees the plan and fetches what it lacks through the engine) and the Mod
// files needed dialog, with the helpers that tell the room which resource
// files are missing. Mods are read only through the mod provider, the plan
// and the downloads only through the netplay table. A package the engine
// fetches is installed by the engine through the mod runtime's install path;
// the launcher itself never runs anything that arrives from a peer.
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/mods/mod_pages.h"
#include "launcher/shell/netplay/netplay.h"

using namespace views_detail;

// Draws the two lobby mod dialogs and works out which resource files are still missing. Everything
// is rebuilt from the mod provider and the netplay table on each draw, so a change made through a
// callback shows up when the data is next read. lobby_local_missing_files matches the lobby's plan
// against the provider's resources, and the files dialog uses the result both for its rows and to
// decide when to open by itself. Many callbacks are optional and are tested before use, with a
// fallback value or a hidden control when one is absent.
std::string s_lobby_files_seen;
// Raised when the set of missing files grows; cleared by Later, by the dialog's close box, or when
// nothing is missing any more.
bool s_lobby_files_open = false;

namespace {

// Empty pieces are dropped and null counts as empty text: "a;;b;" split at ';' gives "a" and "b".
std::vector<std::string> split(const char *text, char sep) {
    std::vector<std::string> out;
    std::string piece;
    // The loop has no end condition because the terminating zero must pass through the body too,
    // where it flushes the last piece before the break.
    for (const char *c = text ? text : "";; ++c) {
        if (*c == sep || *c == 0) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
            if (*c == 0) break;
        } else {
            piece += *c;
        }
    }
    return out;
}

// Null or empty text clears the message shown at the foot of the Lobby Mods dialog.
void set_mod_message(LauncherModel *m, const char *text) {
    copy_str(m->mod_message, sizeof m->mod_message, text ? text : "");
}

// Lists the provider's features with a checkbox each. The provider must not be null;
// draw_lobby_mods_popup checks that before calling.
void draw_host_part(LauncherModel *m, const LauncherTheme &theme,
                    const RecompLauncherCNetplayCallbacks *np) {
    const RecompLauncherCModProvider *p = m->mod_provider;
    ImGui::BeginChild("##lobby_mod_list", ImVec2(520.0f, 300.0f), true);
    int shown = 0;
    const int n = p->features && p->feature_get ? p->features(p->user) : 0;
    for (int i = 0; i < n; ++i) {
        RecompLauncherCModFeature f{};
        if (!p->feature_get(p->user, i, &f)) continue;
        // The strings were filled in by the provider, so each is terminated by force before it is
        // used as a C string.
        f.package_id[sizeof f.package_id - 1] = 0;
        f.id[sizeof f.id - 1] = 0;
        f.name[sizeof f.name - 1] = 0;
        f.package_name[sizeof f.package_name - 1] = 0;
        f.package_version[sizeof f.package_version - 1] = 0;
        f.status[sizeof f.status - 1] = 0;
        // Features of this package are left out of the list whatever their state.
        if (std::strcmp(f.package_id, "psx.runtime.settings") == 0) continue;
        // A hidden feature gets a row only if it is enabled and hide_hidden is 0, so the host can
        // still see and switch off something that is running.
        if (f.hidden && !(p->hide_hidden == 0 && f.enabled)) continue;
        ++shown;
        // Both ids are pushed because two packages may use the same feature id, and the "##en"
        // checkboxes would then clash. The two pops at the end of the row must match.
        ImGui::PushID(f.package_id);
        ImGui::PushID(f.id);
        // A local copy that is read again from the provider on the next draw, so a refused change
        // falls back to the real state by itself.
        bool on = f.enabled != 0;
        ImGui::BeginDisabled(!p->enable);
        const bool toggled = ImGui::Checkbox("##en", &on);
        ImGui::EndDisabled();
        if (toggled && p->enable) {
            if (p->enable(p->user, f.package_id, f.id, on ? 1 : 0)) {
                // The engine is told only after the provider has accepted the change. Without this
                // call it would get no word from here that the host's set is different.
                if (np->mod_plan_changed) np->mod_plan_changed(np->user);
                // Asked only when switching on; a feature being switched off needs no files.
                if (on) prompt_missing_mod_resources(m, f.package_id, f.id, 0);
            } else {
                const char *why = p->last_error ? p->last_error(p->user) : nullptr;
                set_mod_message(m, why && *why ? why : "The mod operation failed.");
            }
        }
        if (f.has_note) {
            ImGui::SameLine();
            text_colored(theme.warn, "!");
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", f.status);
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(f.name);
        if (f.package_name[0] || f.package_version[0]) {
            ImGui::SameLine();
            // Reads like "(Name 1.2)", with the package id standing in for an empty name.
            const std::string pkg = std::string("(") +
                                    (f.package_name[0] ? f.package_name : f.package_id) + " " +
                                    f.package_version + ")";
            text_colored(theme.text_muted, pkg.c_str());
        }
        // Options appear only under enabled features. Each gets its index as an ID scope so that
        // equal controls in one feature stay apart.
        if (f.enabled && f.option_count > 0 && p->option_get) {
            for (int k = 0; k < f.option_count; ++k) {
                RecompLauncherCModOption o{};
                if (!p->option_get(p->user, f.package_id, f.id, k, &o)) continue;
                ImGui::PushID(k);
                draw_mod_feature_option(m, f, o);
                ImGui::PopID();
            }
        }
        ImGui::Separator();
        ImGui::PopID();
        ImGui::PopID();
    }
    // Tests the rows drawn, not n, so the line also appears when every feature was filtered out.
    if (shown == 0) text_colored(theme.text_muted, "No mod features installed.");
    ImGui::EndChild();
}

// Shows the plan row by row, then a summary with the download controls for the whole set. It
// changes nothing in the plan; it only asks the engine to start or cancel downloads.
void draw_guest_part(LauncherModel *m, const LauncherTheme &theme,
                     const RecompLauncherCNetplayCallbacks *np) {
    const int n = np->plan_count ? np->plan_count(np->user) : 0;
    const int missing = np->missing_mod_count ? np->missing_mod_count(np->user, 0) : 0;
    // 0 to 99 means a transfer is running; any other value, such as the -1 used without the
    // callback, brings the download button back.
    const int pct = np->download_percent ? np->download_percent(np->user) : -1;
    // Without the callback, downloading is taken to be possible.
    const bool can_download = np->can_download ? np->can_download(np->user) != 0 : true;
    bool wrong_dump = false;
    ImGui::BeginChild("##lobby_plan_list", ImVec2(520.0f, 260.0f), true);
    if (n <= 0) {
        text_colored(theme.text_muted,
                     "The host has not enabled any mods \xE2\x80\x94 vanilla match.");
    }
    for (int i = 0; i < n && np->plan_get; ++i) {
        struct {
            ModPlanEntry e;
            int32_t tail;
        } rec{};
        // An entry the engine cannot supply is skipped, and the others keep their plan index.
        if (!np->plan_get(np->user, i, &rec.e)) continue;
        ModPlanEntry &e = rec.e;
        e.package_id[sizeof e.package_id - 1] = 0;
        // Only an installed package can be left out here; one that is not installed keeps its row,
        // because the guest has to see and fetch it.
        if (e.installed && !launcher_mod_package_listed(m->mod_provider, e.package_id)) continue;
        e.name[sizeof e.name - 1] = 0;
        e.version[sizeof e.version - 1] = 0;
        e.problem[sizeof e.problem - 1] = 0;
        e.host_features[sizeof e.host_features - 1] = 0;
        // -2 marks a failed download and 0 to 99 one in progress. Other values count as idle,
        // including the -1 used when there is no callback.
        const int state = np->plan_state ? np->plan_state(np->user, i) : -1;
        // Relies on the word "image" in the engine's problem text; if that wording changes, the
        // disc image hint below no longer appears.
        if (!e.installed && std::strstr(e.problem, "image")) wrong_dump = true;
        ImGui::PushID(i);
        if (e.installed) text_colored(theme.good, "OK");
        else text_colored(theme.warn, "--");
        ImGui::SameLine();
        ImGui::TextUnformatted(e.name);
        std::string detail = e.version;
        // One reason is shown, in this order: a failed download, then the engine's own problem
        // text, then plain "not installed".
        if (state == -2) detail += "  \xE2\x80\x94 download failed";
        else if (e.problem[0]) detail += std::string("  \xE2\x80\x94 ") + e.problem;
        else if (!e.installed) detail += "  \xE2\x80\x94 not installed";
        if (e.built_in) detail += "  [built-in]";
        text_colored(theme.text_muted, detail.c_str());
        // While a row is downloading, the bar takes the place of its button, so the same row
        // cannot be requested twice from here. A state of 42 fills 0.42 of the bar.
        if (state >= 0 && state <= 99) {
            ImGui::ProgressBar(static_cast<float>(state) / 100.0f, ImVec2(200.0f, 0.0f));
            char tip[64];
            std::snprintf(tip, sizeof tip, "Downloading\xE2\x80\xA6 %d%%", state);
            np_tooltip(tip);
        } else if (can_download) {
            // The part after "##" is not displayed; the PushID(i) above keeps the buttons of
            // different rows apart.
            const bool get = ImGui::SmallButton("\xE2\x86\x93##get");
            char tip[256];
            if (!e.installed)
                std::snprintf(tip, sizeof tip, "Download %s %s from the host", e.name, e.version);
            else
                std::snprintf(tip, sizeof tip,
                              "Get %s %s from the host again (replaces your copy \xE2\x80\x94 use "
                              "this if the mod is not working)",
                              e.name, e.version);
            np_tooltip(tip);
            if (get) {
                // Takes the plan index, not the row's position on screen, so skipped entries do
                // not shift it. 0 means started, -2 means another download is running, and
                // anything else is a failure.
                const int r = np->download_one ? np->download_one(np->user, i) : -1;
                char msg[256];
                if (r == -2)
                    std::snprintf(msg, sizeof msg,
                                  "Already downloading \xE2\x80\x94 let it finish, then get %s.",
                                  e.name);
                else if (r != 0)
                    std::snprintf(msg, sizeof msg, "Could not start the download for %s.", e.name);
                else msg[0] = 0;
                // On success msg is empty, which removes an earlier error from the dialog.
                set_mod_message(m, msg);
            }
        } else {
            ImGui::BeginDisabled(true);
            ImGui::SmallButton("\xE2\x86\x93##get");
            ImGui::EndDisabled();
            char tip[256];
            std::snprintf(tip, sizeof tip, "%s %s cannot be downloaded from the host in this build",
                          e.name, e.version);
            np_tooltip(tip);
        }
        // host_features holds one feature per line, and each becomes its own "host runs:" row.
        for (const std::string &line : split(e.host_features, '\n')) {
            const std::string text = "host runs: " + line;
            text_wrapped_colored(theme.text_muted, text.c_str());
        }
        ImGui::Separator();
        ImGui::PopID();
    }
    ImGui::EndChild();
    // The number comes from the engine, not from the rows above, so it does not depend on which
    // rows were filtered out.
    if (missing > 0) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "%d mod(s) unavailable. The match cannot start until they are.", missing);
        text_wrapped_colored(theme.warn, text);
        // Drawn before the download controls because fetching the package again cannot cure a
        // mismatched disc image.
        if (wrong_dump)
            text_wrapped_colored(theme.warn,
                                 "One or more mods target a different dump of this game than "
                                 "yours. Downloading will not help \xE2\x80\x94 the host and you "
                                 "need the same disc image.");
        if (can_download) {
            char text2[320];
            std::snprintf(text2, sizeof text2,
                          "Download All fetches the %d missing mod(s) one after another; the "
                          "arrow beside a row fetches just that one. Downloading runs the host's "
                          "code on your machine \xE2\x80\x94 only accept mods from a host you "
                          "trust.",
                          missing);
            text_wrapped_colored(theme.text_muted, text2);
            if (pct >= 0 && pct <= 99) {
                ImGui::ProgressBar(static_cast<float>(pct) / 100.0f, ImVec2(320.0f, 0.0f));
                ImGui::SameLine();
                if (ImGui::Button("Cancel", ImVec2(100.0f, 0.0f)) && np->cancel_download)
                    np->cancel_download(np->user);
            } else {
                // The label follows the count, but both wordings call download_all.
                if (ImGui::Button(missing == 1 ? "Download" : "Download All",
                                  ImVec2(200.0f, 0.0f))) {
                    const int r = np->download_all ? np->download_all(np->user) : -1;
                    set_mod_message(m, r == 0 ? ""
                                              : "The download did not start. Leave and re-join to "
                                                "be offered these mods, or install them yourself.");
                }
            }
            char status[256] = "";
            // Shown only if the callback returns nonzero and leaves some text in the buffer.
            if (np->download_status && np->download_status(np->user, status, sizeof status) &&
                status[0]) {
                status[sizeof status - 1] = 0;
                const std::string text3 = std::string("Transfer failed: ") + status;
                text_colored(theme.warn, text3.c_str());
            }
        } else {
            text_wrapped_colored(theme.text_muted,
                                 "This build cannot download mods from the host yet. Install them "
                                 "yourself to play. You can stay in the lobby \xE2\x80\x94 the "
                                 "match simply will not start until every player has them.");
        }
    } else if (n > 0) {
        // Needs a plan with entries; with an empty plan the list above already says the match is
        // vanilla.
        text_colored(theme.good, "You have every mod this lobby needs.");
    }
}

}  // namespace

// Collects the required resource files that are not ready on this machine, for the features the
// lobby's plan names. Returns an empty list if any of the provider or engine callbacks it needs is
// absent, so empty can also mean that nothing could be checked.
std::vector<LobbyMissingFile> lobby_local_missing_files(LauncherModel *m,
                                                        const RecompLauncherCNetplayCallbacks *np) {
    std::vector<LobbyMissingFile> out;
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    if (!p || !p->resource_count || !p->resource_get || !np || !np->plan_count || !np->plan_get)
        return out;
    const int n = np->plan_count(np->user);
    for (int i = 0; i < n; ++i) {
        struct {
            ModPlanEntry e;
            int32_t tail;
        } rec{};
        if (!np->plan_get(np->user, i, &rec.e)) continue;
        ModPlanEntry &e = rec.e;
        e.package_id[sizeof e.package_id - 1] = 0;
        e.name[sizeof e.name - 1] = 0;
        e.lobby_features[sizeof e.lobby_features - 1] = 0;
        // Packages not yet installed are left to the download dialog; their files are looked up
        // once the plan reports them as installed.
        if (!e.installed || !e.lobby_features[0]) continue;
        // lobby_features is a comma-separated list of feature ids, so "a,b" leads to two resource
        // queries for the same package.
        for (const std::string &feature : split(e.lobby_features, ',')) {
            const int count = p->resource_count(p->user, e.package_id, feature.c_str());
            for (int k = 0; k < count; ++k) {
                struct {
                    RecompLauncherCModResource r;
                    int32_t tail;
                } res{};
                if (!p->resource_get(p->user, e.package_id, feature.c_str(), k, &res.r)) continue;
                RecompLauncherCModResource &r = res.r;
                r.id[sizeof r.id - 1] = 0;
                r.label[sizeof r.label - 1] = 0;
                r.description[sizeof r.description - 1] = 0;
                r.selected_path[sizeof r.selected_path - 1] = 0;
                r.status[sizeof r.status - 1] = 0;
                r.file_patterns[sizeof r.file_patterns - 1] = 0;
                r.file_description[sizeof r.file_description - 1] = 0;
                r.format[sizeof r.format - 1] = 0;
                // Optional resources and those already usable do not hold up the match.
                if (!r.required || r.ready) continue;
                bool seen = false;
                // One row per label: if two mods both need a file labelled "Disc 2", only the
                // first in plan order is listed, under that mod's name.
                for (const LobbyMissingFile &f : out) seen = seen || f.label == r.label;
                if (seen) continue;
                LobbyMissingFile f;
                f.package_id = e.package_id;
                f.feature_id = feature;
                f.mod_name = e.name;
                // The full record is kept because the file picker needs it later, beyond the few
                // strings copied for display.
                f.resource = r;
                f.resource_id = r.id;
                f.label = r.label;
                f.description = r.description;
                f.selected_path = r.selected_path;
                f.selection_text = r.status;
                out.push_back(f);
            }
        }
    }
    return out;
}

// Turns a ';'-separated list of package/feature tokens into readable text. If p/f1 requires a
// resource labelled "Music disc" and p/f2 has none, "p/f1;p/f2" becomes "Music disc, f2". Whether
// a resource is ready on this machine plays no part. A null model or provider still works, giving
// feature ids only.
std::string lobby_files_labels(const LauncherModel *m, const char *tokens) {
    const RecompLauncherCModProvider *p = m ? m->mod_provider : nullptr;
    std::vector<std::string> labels;
    // Adds a label once and keeps the order of first mention.
    auto add = [&labels](const std::string &label) {
        for (const std::string &l : labels)
            if (l == label) return;
        labels.push_back(label);
    };
    for (const std::string &piece : split(tokens, ';')) {
        // Cut at the first slash, so any later slash stays in the feature id; a piece without a
        // slash is ignored.
        const size_t slash = piece.find('/');
        if (slash == std::string::npos) continue;
        const std::string package = piece.substr(0, slash);
        const std::string feature = piece.substr(slash + 1);
        bool any = false;
        if (p && p->resource_count && p->resource_get) {
            const int count = p->resource_count(p->user, package.c_str(), feature.c_str());
            for (int k = 0; k < count; ++k) {
                RecompLauncherCModResource r{};
                if (!p->resource_get(p->user, package.c_str(), feature.c_str(), k, &r) ||
                    !r.required)
                    continue;
                r.label[sizeof r.label - 1] = 0;
                add(r.label);
                any = true;
            }
        }
        // When the provider knows no required resource for the feature, its id is shown so the
        // token does not vanish from the text.
        if (!any) add(feature);
    }
    std::string out;
    for (const std::string &l : labels) {
        if (!out.empty()) out += ", ";
        out += l;
    }
    return out;
}

void draw_lobby_mods_popup(LauncherModel *m, const LauncherTheme &theme,
                           const RecompLauncherCNetplayCallbacks *np, bool hosting) {
    if (!m || !m->mod_provider || !np) return;
    // The flag requests the dialog on each draw, but not while a picker is open.
    if (m->lobby_mods_open && !g_picker.open) ImGui::OpenPopup("Lobby Mods");
    if (!ImGui::BeginPopupModal("Lobby Mods", &m->lobby_mods_open,
                                ImGuiWindowFlags_AlwaysAutoResize))
        return;
    // The wrap width matches the 520-pixel lists, so the text does not stretch the auto-sized
    // window.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text_muted));
    ImGui::TextUnformatted(hosting ? "Everyone in this lobby runs the mods you pick here."
                                   : "The host picks this lobby's mods. You will run this set "
                                     "when the match starts.");
    ImGui::PopStyleColor();
    if (hosting) draw_host_part(m, theme, np);
    else draw_guest_part(m, theme, np);
    // Drawn after the host or guest part, so a message set by a click there appears in the same
    // frame.
    if (m->mod_message[0]) text_wrapped_colored(theme.warn, m->mod_message);
    ImGui::PopTextWrapPos();
    if (ImGui::Button("Close", ImVec2(120.0f, 0.0f))) {
        // The flag has to be cleared as well as the popup closed; otherwise the next draw would
        // open it again.
        m->lobby_mods_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void draw_lobby_mod_files_popup(LauncherModel *m, const LauncherTheme &theme,
                                const RecompLauncherCNetplayCallbacks *np, bool hosting) {
    if (!m || !np) return;
    // Computed on every call, even with the dialog closed, because a change in this list is what
    // opens it.
    const std::vector<LobbyMissingFile> files = lobby_local_missing_files(m, np);
    std::string key;
    for (const LobbyMissingFile &f : files)
        key += f.package_id + "/" + f.feature_id + "/" + f.resource_id + ";";
    if (files.empty()) {
        // A false flag also makes BeginPopupModal close a dialog that is still showing, so it goes
        // away once the last file is ready. Clearing the remembered key lets the next missing file
        // open it again.
        s_lobby_files_open = false;
        s_lobby_files_seen.clear();
    } else if (key.size() != s_lobby_files_seen.size()) {
        // A longer key stands for added files and opens the dialog. Selecting one of two files
        // shortens the key, so a dialog put off with Later stays closed.
        if (key.size() > s_lobby_files_seen.size()) s_lobby_files_open = true;
        s_lobby_files_seen = key;
    } else if (key != s_lobby_files_seen) {
        s_lobby_files_seen = key;
    }
    if (s_lobby_files_open && !g_picker.open) ImGui::OpenPopup("Mod files needed");
    if (!ImGui::BeginPopupModal("Mod files needed", &s_lobby_files_open,
                                ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520.0f);
    ImGui::TextUnformatted(hosting ? "Mods enabled for this lobby use files from your own copy of "
                                     "other games. Select them before you start the match."
                                   : "The host enabled mods that use files from your own copy of "
                                     "other games. Select them so the match can start.");
    for (const LobbyMissingFile &f : files) {
        // The same three ids that form the key give each row its own scope; the buttons share
        // their labels and would clash without it.
        ImGui::PushID((f.package_id + "/" + f.feature_id + "/" + f.resource_id).c_str());
        ImGui::Separator();
        ImGui::TextUnformatted(f.label.c_str());
        ImGui::SameLine();
        text_colored(theme.text_muted, ("(" + f.mod_name + ")").c_str());
        if (!f.description.empty()) text_wrapped_colored(theme.text_muted, f.description.c_str());
        // The provider's status text explains why the file is not ready; the fixed wording covers
        // an empty one.
        text_wrapped_colored(theme.warn,
                             f.selection_text.empty() ? "Not selected" : f.selection_text.c_str());
        // Nothing is updated here after a pick: the row disappears once the provider reports the
        // resource as ready and the list is rebuilt.
        if (ImGui::Button(f.selected_path.empty() ? "Select file" : "Change file"))
            pick_mod_feature_resource(m, f.package_id.c_str(), f.feature_id.c_str(), f.resource,
                                      nullptr);
        ImGui::PopID();
    }
    ImGui::Separator();
    ImGui::PopTextWrapPos();
    if (ImGui::Button("Later", ImVec2(120.0f, 0.0f))) {
        // The remembered key stays, so the same missing files do not bring the dialog back on the
        // next draw.
        s_lobby_files_open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
