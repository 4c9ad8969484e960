// Keyboard profiles: one player's keys saved under a name in the console's
// shared profile folder, chosen, loaded, saved, renamed and deleted from the
// row under the keyboard binding table, or loaded from any file.
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/kb_profiles.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"

namespace {

using views_detail::text_colored;

// One shared state for the profile row, its dialogs and its note. It describes a single player at
// a time; drawing the row for another player makes kb_profile_read refill it.
struct KbProfilesState {
    // Zero-based. -1 matches no player, so the first draw reads the folder.
    int player = -1;
    // Stamp of the player's keys at the last read. A different stamp at draw time means that the
    // keys have changed since, and causes a new read.
    uint32_t stamp = 0;
    // Forces a new read at the next draw. kb_profile_note sets it after an action, whether it
    // worked or not.
    bool stale = true;
    // The name selected in the combo. It is a choice only: it may differ from in_use until Load is
    // pressed.
    char current[kKbpNameLen] = "Default";
    // The profile found to match the player's keys. Empty when there is none, which the row shows
    // as "not saved as a profile".
    char in_use[kKbpNameLen] = "";
    // Text buffer shared by the Save and Rename dialogs. The button that opens a dialog fills it
    // first, so text left by the other one does not show.
    char edited[kKbpNameLen] = "";
    // Set by the row's buttons and cleared by the dialogs. ImGui also gets their addresses, so the
    // close button in a dialog's title bar clears them too.
    bool save_open = false, rename_open = false, delete_open = false;
    char note[200] = "";
    bool note_error = false;
    // ImGui time at which the note disappears; 0 means that it is not shown.
    double note_until = 0.0;
};

KbProfilesState g_kb;
// The result of "Load from file" is kept apart from the note above, so both messages can be on
// screen together.
int s_kb_profile_load_ok = 0;
double s_kb_profile_loaded_until = 0.0;

// The loop stops at the first end of either string, and the names are equal only if both end
// there: "Pad" against "Pad2" compares the terminator with '2' and fails. The casts are needed
// because tolower is undefined for negative char values.
bool same_ci(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

const KeyboardAdapter *adapter(const char **file) {
    return kb_adapter(&launcher_entry_binds(), file);
}

// The conditions for touching a player's keys. p is zero-based, so p = 1 needs an adapter with two
// players. At most 32 buttons with 2 slots make 64 keys. reset, is_default and load_file are not
// required here, which is why their users test them for null.
bool adapter_fit(const KeyboardAdapter *a, int p) {
    return a && p + 1 <= a->players && p < 8 && a->get && a->def && a->apply && a->label_ids &&
           a->buttons > 0 && a->buttons <= 32 && (a->slots == 1 || a->slots == 2);
}

// The listed name equal to `name` without case, or null.
const char *listed(const char *name) {
    // Entry 0 is left out, so callers deal with Default themselves. The result points into the
    // shared list and must be copied if it is needed after the list is read again.
    for (int i = 1; i < g_kb_profile_count; ++i)
        if (same_ci(g_kb_profiles[i], name)) return g_kb_profiles[i];
    return nullptr;
}

// The folder's file of that name (its own spelling), or empty.
std::string folder_file(const char *folder, const char *name) {
    // Asks for the folder's files instead of using the list behind the combo. The file's own
    // spelling is returned because a case-sensitive file system needs it: asking for "arrows" can
    // give "Arrows".
    char names[kKbpMaxFiles][kKbpNameLen];
    const int n = kbp_files(folder, names);
    for (int i = 0; i < n; ++i)
        if (same_ci(names[i], name)) return names[i];
    return std::string();
}

// "keys" and "Arrows" give "keys/Arrows.ini". Nothing is checked here; callers test the name
// first.
std::string profile_path(const char *folder, const char *name) {
    std::string path = folder;
    path += '/';
    path += name;
    path += ".ini";
    return path;
}

// Creates each level in turn, since mkdir makes only one: "a/b/c" makes "a", "a/b", then "a/b/c".
// Starting at 1 skips a leading slash, which would give an empty path. Results are ignored because
// an existing folder also reports an error; if the folder really is missing, the write that
// follows fails.
void make_folders(const char *folder) {
    const std::string f = folder;
    for (size_t i = 1; i < f.size(); ++i)
        if (f[i] == '/' || f[i] == '\\') mkdir(f.substr(0, i).c_str(), 0755);
    mkdir(f.c_str(), 0755);
}

void reload_labels(LauncherModel *m) { launcher_entry_reload_labels(m); }

// Refills the state for player p: the list, the name in use, the selection and the stamp. Without
// a usable adapter the list is emptied and the selection becomes Default.
void kb_profile_read(LauncherModel *m, int p) {
    const char *file = nullptr;
    const KeyboardAdapter *a = adapter(&file);
    const char *folder = a && a->players >= 1 ? vui_kbp_dir(a) : "";
    if (a && a->players >= 1) vui_kbp_list(folder);
    else g_kb_profile_count = 0;
    // Cleared first, so a player beyond the adapter's count does not keep the name found for
    // another player.
    g_kb.in_use[0] = 0;
    if (a && p + 1 <= a->players)
        copy_str(g_kb.in_use, sizeof g_kb.in_use, vui_kbp_in_use(a, folder, file, p));
    // The selection survives a new read if the player is the same and the name is still listed,
    // and takes the list's spelling. Otherwise it moves to the profile in use, or to Default if
    // there is none.
    const char *still = nullptr;
    if (p == g_kb.player) {
        if (same_ci(g_kb.current, "Default")) still = "Default";
        else still = listed(g_kb.current);
    }
    if (still) copy_str(g_kb.current, sizeof g_kb.current, still);
    else copy_str(g_kb.current, sizeof g_kb.current, g_kb.in_use[0] ? g_kb.in_use : "Default");
    // Must follow the comparison with the old player above; set earlier, another player's
    // selection would be kept.
    g_kb.player = p;
    g_kb.stamp = launcher_binds_kb_keys_stamp(&launcher_entry_binds(), p + 1);
    g_kb.stale = false;
}

void note_result(int kind, const char *action, const char *name) {
    kb_profile_note(kind, action, name);
}

// Draws the name field with its verdict and returns whether the confirming button may be enabled.
// allowed is a name that may be kept although it exists, or null.
bool name_box(const LauncherTheme &theme, const char *id, const char *allowed,
              bool allow_existing) {
    // Only in the frame the dialog opens. Repeating it would pull the focus back from the buttons.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(320.0f);
    ImGui::InputText(id, g_kb.edited, sizeof g_kb.edited);
    // A single space still takes up a line, so the dialog keeps its height when a message comes or
    // goes.
    const char *message = " ";
    bool warn = false;
    const bool ok = kb_profile_name_verdict(g_kb.edited, allowed, allow_existing, &message, &warn);
    // The verdict function reports a name clash with the word "exists", compared by content here
    // and replaced with wording that suits the dialog.
    if (message == std::string("exists"))
        message = allow_existing ? "A profile of that name exists. Saving replaces its keys."
                                 : "A profile of that name exists.";
    text_colored(warn ? theme.warn : theme.text_muted, message);
    return ok;
}

// Removes spaces only, not tabs. Text made up of spaces becomes empty and is then refused as a
// name.
std::string trimmed(const char *text) {
    std::string s = text;
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Affects the next window that begins, so it must come just before BeginPopupModal. The Appearing
// condition sets the place once and lets the user move the dialog; the 0.5 pivot puts its middle,
// not its corner, at the centre.
void open_centered() {
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                            ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
}

void draw_dialogs(LauncherModel *m, const LauncherTheme &theme, int p) {
    // The popup is opened here and not in the button's handler because OpenPopup and
    // BeginPopupModal must run at the same ImGui id level.
    if (g_kb.save_open) ImGui::OpenPopup("Save keyboard profile");
    open_centered();
    if (ImGui::BeginPopupModal("Save keyboard profile", &g_kb.save_open,
                               ImGuiWindowFlags_AlwaysAutoResize)) {
        char line[96];
        std::snprintf(line, sizeof line, "Save Player %d's keys as a profile. Every game lists it.",
                      p + 1);
        ImGui::TextUnformatted(line);
        const bool ok = name_box(theme, "##kb_name", nullptr, true);
        ImGui::Spacing();
        if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
            // Both steps are needed: with the flag still set, the OpenPopup call above would bring
            // the dialog back on the next frame.
            g_kb.save_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        // Trimmed in the same way as in the verdict, so the name saved is the name that was
        // judged.
        const std::string name = trimmed(g_kb.edited);
        const bool replace = listed(name.c_str()) != nullptr;
        if (views_detail::button_enabled(replace ? "Replace" : "Save", ImVec2(120.0f, 0.0f), ok)) {
            const int kind = kb_profile_save(m, p, name.c_str(), replace);
            // On success the save has already set the selection to the file's own spelling, so the
            // note shows that and not what was typed.
            note_result(kind, "Profile saved", g_kb.current);
            g_kb.save_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (g_kb.rename_open) ImGui::OpenPopup("Rename keyboard profile");
    open_centered();
    if (ImGui::BeginPopupModal("Rename keyboard profile", &g_kb.rename_open,
                               ImGuiWindowFlags_AlwaysAutoResize)) {
        char line[96];
        std::snprintf(line, sizeof line, "New name for the profile \"%s\":", g_kb.current);
        ImGui::TextUnformatted(line);
        // Passing the current name as allowed lets the user change only its case, for example
        // "arrows" to "Arrows", without a clash with itself.
        const bool ok = name_box(theme, "##kb_rename", g_kb.current, false);
        ImGui::Spacing();
        if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
            g_kb.rename_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (views_detail::button_enabled("Rename", ImVec2(120.0f, 0.0f), ok)) {
            const std::string to = trimmed(g_kb.edited);
            const int kind = kb_profile_rename(m, g_kb.current, to.c_str());
            note_result(kind, "Profile renamed", g_kb.current);
            g_kb.rename_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (g_kb.delete_open) ImGui::OpenPopup("Delete keyboard profile?");
    open_centered();
    if (ImGui::BeginPopupModal("Delete keyboard profile?", &g_kb.delete_open,
                               ImGuiWindowFlags_AlwaysAutoResize)) {
        char line[96];
        std::snprintf(line, sizeof line, "Delete the profile \"%s\"? Every game loses it.",
                      g_kb.current);
        ImGui::TextUnformatted(line);
        text_colored(theme.text_muted, "The keys in use do not change.");
        ImGui::Spacing();
        if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
            g_kb.delete_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Delete", ImVec2(120.0f, 0.0f))) {
            // The name is copied so that the note can still report it, whatever happens to the
            // selection during the delete.
            char name[kKbpNameLen];
            copy_str(name, sizeof name, g_kb.current);
            note_result(kb_profile_delete(m, name), "Profile deleted", name);
            g_kb.delete_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

}  // namespace

// Turns the result code of load, save, rename or delete into a message: 0 done, 1 bad name, 2
// Default, 3 name taken, 4 file not found, 5 no keys in the file. Any other code, such as the 6
// those functions return, reads as a failed read or write. name is used only for code 0 and may be
// null.
void kb_profile_note(int kind, const char *text, const char *name) {
    switch (kind) {
        case 0: std::snprintf(g_kb.note, sizeof g_kb.note, "%s: %s", text, name ? name : ""); break;
        case 1: copy_str(g_kb.note, sizeof g_kb.note, "Not a profile name."); break;
        case 2:
            copy_str(g_kb.note, sizeof g_kb.note,
                     "Default is built in. It cannot be replaced, renamed or deleted.");
            break;
        case 3: copy_str(g_kb.note, sizeof g_kb.note, "A profile of that name exists."); break;
        case 4:
            copy_str(g_kb.note, sizeof g_kb.note, "That profile is no longer in the folder.");
            break;
        case 5:
            copy_str(g_kb.note, sizeof g_kb.note, "That file holds no keys; keys unchanged.");
            break;
        default:
            copy_str(g_kb.note, sizeof g_kb.note, "The profile could not be read or written.");
            break;
    }
    g_kb.note_error = kind != 0;
    // Shown for three seconds. Without an ImGui context there is no clock to read, and the 0 keeps
    // the note hidden.
    g_kb.note_until = ImGui::GetCurrentContext() ? ImGui::GetTime() + 3.0 : 0.0;
    g_kb.stale = true;
}

// Judges typed text without changing anything. The order matters: a clash is reported first, then
// empty text, then Default, then bad characters. Renaming "Arrows" to "arrows" finds "Arrows" in
// the list, sees that it is the allowed name, passes the other tests and returns true.
bool kb_profile_name_verdict(const char *typed, const char *allowed, bool allow_existing,
                             const char **message, bool *warn) {
    const std::string name = trimmed(typed ? typed : "");
    const int rule = kbp_check_name(name.c_str());
    const char *other = name.empty() ? nullptr : listed(name.c_str());
    if (other && !(allowed && same_ci(other, allowed)) && rule == 0) {
        *message = "exists";
        *warn = !allow_existing;
        return allow_existing;
    }
    *warn = true;
    if (name.empty()) {
        *message = " ";
        return false;
    }
    if (rule == 2) {
        *message = "Default is built in and cannot be replaced.";
        return false;
    }
    if (rule != 0) {
        *message = "Use letters, digits, spaces and - _ . ( ) +  (32 at most).";
        return false;
    }
    *message = " ";
    *warn = false;
    return true;
}

// Returns a code for kb_profile_note. Default is built from the adapter and needs no file; other
// names are looked up in the folder and read. The early returns come before any key is written.
int kb_profile_load(LauncherModel *m, int p, const char *name) {
    const char *file = nullptr;
    const KeyboardAdapter *a = adapter(&file);
    if (!adapter_fit(a, p)) return 6;
    int kind;
    if (same_ci(name, "Default")) {
        if (a->reset) {
            a->reset(a, file, p);
        } else {
            // One key for each button and slot, with the slots of a button side by side: with two
            // slots, button 3 slot 1 is at index 7.
            std::vector<int> keys;
            for (int b = 0; b < a->buttons; ++b)
                for (int s = 0; s < a->slots; ++s) keys.push_back(a->def(a, p, b, s));
            a->apply(a, file, p, keys.data());
        }
        // Neither reset nor apply is trusted to have worked. The keys are read back, and only a
        // full match with the defaults counts as success; otherwise the code is 6.
        bool is_def = true;
        if (a->is_default) {
            is_def = a->is_default(a, file, p) != 0;
        } else {
            for (int b = 0; b < a->buttons; ++b)
                for (int s = 0; s < a->slots; ++s)
                    is_def &= a->get(a, file, p, b, s) == a->def(a, p, b, s);
        }
        kind = is_def ? 0 : 6;
    } else {
        if (kbp_check_name(name) != 0) return 1;
        const char *folder = vui_kbp_dir(a);
        // An adapter without a folder ends the same way as a missing file, with code 4.
        const std::string own = folder[0] ? folder_file(folder, name) : std::string();
        if (own.empty()) return 4;
        const std::string path = profile_path(folder, own.c_str());
        if (path.size() >= 1024) return 4;
        if (a->load_file) {
            kind = a->load_file(a, file, p, path.c_str()) ? 0 : 5;
        } else {
            std::vector<int> keys(static_cast<size_t>(a->buttons * a->slots));
            // The && keeps apply from running after a failed read, so a file without keys leaves
            // the player's keys unchanged.
            kind = kbp_generic_read(a, p, path.c_str(), keys.data()) &&
                           a->apply(a, file, p, keys.data())
                       ? 0
                       : 5;
        }
    }
    vui_kbp_bump_generation();
    reload_labels(m);
    return kind;
}

// Writes the player's present keys to a file. Without replace, a name that is already taken
// returns 3 and nothing is written.
int kb_profile_save(LauncherModel *m, int p, const char *name, bool replace) {
    const char *file = nullptr;
    const KeyboardAdapter *a = adapter(&file);
    if (!adapter_fit(a, p) || p > 7) return 6;
    const char *folder = vui_kbp_dir(a);
    if (!folder[0]) return 6;
    const int rule = kbp_check_name(name);
    if (rule != 0) return rule == 2 ? 2 : 1;
    // The spelling of an existing file is reused, so saving "arrows" over "Arrows" replaces that
    // file instead of adding a second one that differs only by case.
    std::string spelling = folder_file(folder, name);
    if (!spelling.empty() && !replace) return 3;
    if (spelling.empty()) {
        // Folders are created just for a new name; a file that was found proves that its folder
        // exists.
        make_folders(folder);
        spelling = name;
    }
    // The profile is written whole beside the folder's file and moved over
    // it, so a failed save leaves an existing profile as it was.
    if (!kbp_write_profile(a, file, p, folder, spelling.c_str(), a->id)) return 6;
    vui_kbp_bump_generation();
    copy_str(g_kb.current, sizeof g_kb.current, spelling.c_str());
    (void)m;
    return 0;
}

int kb_profile_rename(LauncherModel *m, const char *from, const char *to) {
    (void)m;
    const char *file = nullptr;
    const KeyboardAdapter *a = adapter(&file);
    if (!a || a->players < 1) return 6;
    if (same_ci(from, "Default")) return 2;
    const int rule = kbp_check_name(to);
    if (rule != 0) return rule == 2 ? 2 : 1;
    if (kbp_check_name(from) != 0) return 1;
    const char *folder = vui_kbp_dir(a);
    const std::string own = folder[0] ? folder_file(folder, from) : std::string();
    if (own.empty()) return 4;
    // Skipped when only the case changes, because the file found would be the profile itself. The
    // test matters since rename on POSIX systems silently replaces an existing target.
    if (!same_ci(from, to) && !folder_file(folder, to).empty()) return 3;
    const std::string src = profile_path(folder, own.c_str());
    const std::string dst = profile_path(folder, to);
    if (dst.size() >= 1024) return 6;
    // Identical paths need no move and count as success.
    if (src != dst && std::rename(src.c_str(), dst.c_str()) != 0) return 6;
    vui_kbp_bump_generation();
    // Selects the new name, so the next read finds it in the list and keeps it selected.
    copy_str(g_kb.current, sizeof g_kb.current, to);
    return 0;
}

// Removes only the file; the player's keys stay as they are. The selection is left alone too, and
// kb_profile_read picks another once the name is off the list.
int kb_profile_delete(LauncherModel *m, const char *name) {
    (void)m;
    const char *file = nullptr;
    const KeyboardAdapter *a = adapter(&file);
    if (!a || a->players < 1) return 6;
    if (same_ci(name, "Default")) return 2;
    if (kbp_check_name(name) != 0) return 1;
    const char *folder = vui_kbp_dir(a);
    const std::string own = folder[0] ? folder_file(folder, name) : std::string();
    if (own.empty()) return 4;
    const std::string path = profile_path(folder, own.c_str());
    if (path.size() >= 1024) return 4;
    if (std::remove(path.c_str()) != 0) return 6;
    vui_kbp_bump_generation();
    return 0;
}

void draw_kb_profile_row(LauncherModel *m, const LauncherTheme &theme, int p) {
    // A new read happens after an action, on a change of player, or when the keys were changed
    // elsewhere. Otherwise the stored state is reused from frame to frame.
    if (g_kb.stale || p != g_kb.player ||
        launcher_binds_kb_keys_stamp(&launcher_entry_binds(), p + 1) != g_kb.stamp)
        kb_profile_read(m, p);
    const ImGuiStyle &st = ImGui::GetStyle();
    // Six items, the label, the combo and four buttons, have five gaps between them; 220 is the
    // combo's normal width.
    float estimate = 5.0f * st.ItemSpacing.x + vui_text_width("Profile") + 220.0f;
    for (const char *b : {"Load", "Save as...", "Rename", "Delete"})
        estimate += vui_text_width(b) + 2.0f * st.FramePadding.x;
    ImGui::SameLine(0.0f, 18.0f);
    if (ImGui::GetContentRegionAvail().x < estimate) ImGui::NewLine();
    // A row that does not fit a line of its own either (a wider font, a
    // narrow window) narrows its combo, down to 100 pixels, before a button
    // is cut at the edge.
    const float over = estimate - ImGui::GetContentRegionAvail().x;
    // If the row is 50 pixels too long the combo shrinks to 170; at 150 too long it stops at 100.
    const float combo_w = over > 0.0f ? std::max(100.0f, 220.0f - over) : 220.0f;
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, "Profile");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(combo_w);
    if (ImGui::BeginCombo("##kb_profile", g_kb.current)) {
        // Opening the list bumps the generation before reading, so that files added since the last
        // read can appear.
        if (ImGui::IsWindowAppearing()) {
            vui_kbp_bump_generation();
            kb_profile_read(m, p);
        }
        for (int i = 0; i < g_kb_profile_count; ++i) {
            const bool is = same_ci(g_kb_profiles[i], g_kb.current);
            // A pick changes the selection only. The player's keys stay as they are until Load is
            // pressed.
            if (ImGui::Selectable(g_kb_profiles[i], is))
                copy_str(g_kb.current, sizeof g_kb.current, g_kb_profiles[i]);
            if (is) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    if (ImGui::Button("Load")) {
        char name[kKbpNameLen];
        copy_str(name, sizeof name, g_kb.current);
        kb_profile_note(kb_profile_load(m, p, name), "Profile loaded", name);
    }
    if (ImGui::IsItemHovered()) {
        char tip[128];
        std::snprintf(tip, sizeof tip, "Put the keys of \"%s\" on Player %d.", g_kb.current, p + 1);
        ImGui::SetTooltip("%s", tip);
    }
    ImGui::SameLine();
    if (ImGui::Button("Save as...")) {
        // Default would be refused as a name, so the field starts empty in that case. Otherwise it
        // offers the selected profile, ready to be replaced.
        copy_str(g_kb.edited, sizeof g_kb.edited,
                 same_ci(g_kb.current, "Default") ? "" : g_kb.current);
        g_kb.save_open = true;
    }
    if (ImGui::IsItemHovered()) {
        const char *file = nullptr;
        const KeyboardAdapter *a = adapter(&file);
        std::string tip = "Save Player ";
        tip += std::to_string(p + 1);
        tip += "'s keys under a name. Every game lists it.\n";
        tip += a ? vui_kbp_dir(a) : "";
        ImGui::SetTooltip("%s", tip.c_str());
    }
    // Evaluated after the combo, so choosing Default greys Rename and Delete in the same frame.
    const bool fixed = same_ci(g_kb.current, "Default");
    ImGui::SameLine();
    if (views_detail::button_enabled("Rename", ImVec2(0.0f, 0.0f), !fixed)) {
        copy_str(g_kb.edited, sizeof g_kb.edited, g_kb.current);
        g_kb.rename_open = true;
    }
    ImGui::SameLine();
    if (views_detail::button_enabled("Delete", ImVec2(0.0f, 0.0f), !fixed)) g_kb.delete_open = true;
    if (fixed)
        views_detail::hint_when_hovered("Default is built in. It cannot be renamed or deleted.");
    std::string in_use = "Keys in use: ";
    in_use += g_kb.in_use[0] ? g_kb.in_use : "not saved as a profile";
    ImGui::SameLine(0.0f, 18.0f);
    if (ImGui::GetContentRegionAvail().x < vui_text_width(in_use.c_str())) ImGui::NewLine();
    ImGui::AlignTextToFramePadding();
    text_colored(theme.text_muted, in_use.c_str());
    // Drawn last, so a dialog whose flag was set by a button above opens in this same frame.
    draw_dialogs(m, theme, p);
}

void draw_kb_load_file_button(LauncherModel *m, int p) {
    const float right = ImGui::GetWindowContentRegionMax().x;
    // 140 pixels, or its label's width where the font is wider (the built-in
    // one): the label is never cut.
    const float w = std::max(140.0f, std::ceil(vui_text_width("Load from file")) +
                                         2.0f * ImGui::GetStyle().FramePadding.x);
    ImGui::SameLine();
    // If the button would cross the right edge it moves to the next line. In both cases it is then
    // placed flush with that edge.
    if (ImGui::GetCursorPosX() + w > right) ImGui::NewLine();
    ImGui::SetCursorPosX(right - w);
    if (!ImGui::Button("Load from file", ImVec2(w, 0.0f))) return;
    const int player = p + 1;
    ui_pick_file(m, "Load keyboard profile", {"*.ini"}, "Keybinds profile (*.ini)",
                 [m, player](const char *path) {
                     // A null path changes nothing and shows no message. An empty path does go on,
                     // and is reported as a failure.
                     if (!path) return;
                     const char *file = nullptr;
                     // The adapter is looked up again instead of being captured, so the callback
                     // works with the bindings as they are when a file has been chosen.
                     const KeyboardAdapter *a = adapter(&file);
                     int ok = 0;
                     if (adapter_fit(a, player - 1) && path[0]) {
                         if (a->load_file) {
                             ok = a->load_file(a, file, player - 1, path) != 0;
                         } else {
                             std::vector<int> keys(static_cast<size_t>(a->buttons * a->slots));
                             ok = kbp_generic_read(a, player - 1, path, keys.data()) &&
                                  a->apply(a, file, player - 1, keys.data());
                         }
                     }
                     vui_kbp_bump_generation();
                     reload_labels(m);
                     s_kb_profile_load_ok = ok;
                     s_kb_profile_loaded_until = ImGui::GetTime() + 3.0;
                 });
}

// The two messages have separate end times. Each disappears by itself once the clock passes its
// time, with nothing to reset.
void draw_kb_profile_notes(const LauncherTheme &theme) {
    const double now = ImGui::GetTime();
    if (g_kb.note[0] && now < g_kb.note_until)
        text_colored(g_kb.note_error ? theme.warn : theme.accent2, g_kb.note);
    if (now < s_kb_profile_loaded_until) {
        if (s_kb_profile_load_ok) text_colored(theme.accent2, "Input Profile Loaded!");
        else text_colored(theme.warn, "Not a keybinds profile; keys unchanged.");
    }
}
