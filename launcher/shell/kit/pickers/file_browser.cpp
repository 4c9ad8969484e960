/*
 * Draws a folder browser from g_picker and turns clicks into changes of that state. Each draw
 * lists the folder, then shows rows and buttons whose actions either edit the folder, name, ticks
 * and message, or end the pick through builtin_picker_finish or builtin_picker_finish_many. Both
 * of those reset g_picker, so the drawing code stops reading it once a pick has ended. The kind
 * selects the behaviour: 0 picks one file, 1 several, 2 a name to save as, 3 a folder.
 */
#include "launcher/shell/kit/pickers/file_browser.h"

#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// stat follows links, so a link to a folder counts as a folder. Null and empty paths give false.
bool stat_dir(const char *p) {
    struct stat st {};
    return p && *p && stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

bool stat_regular(const char *p) {
    struct stat st {};
    return p && *p && stat(p, &st) == 0 && S_ISREG(st.st_mode);
}

// Cuts text that does not fit and always terminates it. The "%s" keeps a percent sign in a file
// name from being read as a format.
void set_text(char *dst, size_t size, const std::string &s) {
    std::snprintf(dst, size, "%s", s.c_str());
}

// CloseCurrentPopup acts on the popup whose contents are being drawn, so the actions that take
// in_own_modal have to run from inside that drawing.
void close_popup_if(bool in_own_modal) {
    if (in_own_modal) ImGui::CloseCurrentPopup();
}

ImVec4 v4(const VktColor &c) { return ImVec4(c.r, c.g, c.b, c.a); }

}  // namespace

bool picker_entry_less(const PickerEntry &a, const PickerEntry &b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    const std::string an = a.path.filename().string();
    const std::string bn = b.path.filename().string();
    const size_t n = std::min(an.size(), bn.size());
    for (size_t i = 0; i < n; ++i) {
        // std::tolower is undefined for negative values, which a plain char holds for bytes above
        // 127 where char is signed, hence the cast first.
        const unsigned char ca =
            static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(an[i])));
        const unsigned char cb =
            static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(bn[i])));
        if (ca != cb) return ca < cb;
    }
    // With a common start the shorter name goes first: "Ab" before "abc". Names that differ only
    // in case compare equal.
    return an.size() < bn.size();
}

std::vector<PickerEntry> picker_list_entries(const char *folder, int kind,
                                             const std::vector<std::string> &patterns,
                                             bool *opened) {
    std::vector<PickerEntry> out;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder ? folder : ""),
                              fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        if (opened) *opened = false;
        return out;
    }
    if (opened) *opened = true;
    // A read error part way ends the walk, and the rows gathered so far are still sorted and
    // returned.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry &e = *it;
        std::error_code tec;
        // The entry's own type is enough unless it is a link or could not be read. Then fs::status
        // follows the link, so a link to a folder becomes a folder row and a dangling link is
        // dropped.
        fs::file_type type = e.symlink_status(tec).type();
        if (tec || type == fs::file_type::symlink || type == fs::file_type::unknown ||
            type == fs::file_type::none) {
            std::error_code sec;
            const fs::file_status st = fs::status(e.path(), sec);
            if (sec || !fs::exists(st)) continue;
            type = st.type();
        }
        const bool dir = type == fs::file_type::directory;
        if (kind == 3 && !dir) continue;
        // Patterns apply to files only; folders stay listed so that the user can walk through
        // them.
        if (!dir && !picker_matches(e.path().string(), patterns)) continue;
        out.push_back(PickerEntry{e.path(), dir});
    }
    std::sort(out.begin(), out.end(), picker_entry_less);
    return out;
}

// The text field has already written g_picker.folder, so only the message is left to settle.
void picker_folder_entered() {
    if (stat_dir(g_picker.folder)) g_picker.message[0] = '\0';
    else
        set_text(g_picker.message, sizeof g_picker.message,
                 "That folder does not exist or cannot be opened.");
}

void picker_go_up() {
    // "/home/u" gives "/home", and "/" gives itself, so Up stops at the root. A bare relative name
    // has an empty parent and is left alone.
    const std::string parent = fs::path(g_picker.folder).parent_path().string();
    if (parent.empty()) return;
    set_text(g_picker.folder, sizeof g_picker.folder, parent);
    // The name belonged to the folder being left.
    g_picker.name[0] = '\0';
    g_picker.message[0] = '\0';
}

void picker_go_home() {
    const char *home = std::getenv("HOME");
    if (!home) return;
    set_text(g_picker.folder, sizeof g_picker.folder, home);
    g_picker.name[0] = '\0';
    g_picker.message[0] = '\0';
}

void picker_click_entry(const PickerEntry &entry) {
    if (entry.is_dir) {
        set_text(g_picker.folder, sizeof g_picker.folder, entry.path.string());
        g_picker.name[0] = '\0';
    } else {
        // The whole path is stored, which is also what the list compares with to highlight the
        // selected row.
        set_text(g_picker.name, sizeof g_picker.name, entry.path.string());
    }
    g_picker.message[0] = '\0';
}

// Keeps the ticked paths in the order they were ticked, without duplicates. Changing folder does
// not clear them, so one pick can gather files from several folders.
void picker_toggle_selected(const std::string &path, bool ticked) {
    std::vector<std::string> &sel = g_picker.multi_selection;
    const auto it = std::find(sel.begin(), sel.end(), path);
    if (ticked && it == sel.end()) sel.push_back(path);
    else if (!ticked && it != sel.end()) sel.erase(it);
}

void picker_add_selected(bool in_own_modal) {
    // With nothing ticked the browser simply stays open.
    if (g_picker.multi_selection.empty()) return;
    // Taken out before the finish call, which resets g_picker.
    std::vector<std::string> paths = std::move(g_picker.multi_selection);
    g_picker.multi_selection.clear();
    close_popup_if(in_own_modal);
    builtin_picker_finish_many(std::move(paths));
}

void picker_use_folder_many(bool in_own_modal) {
    close_popup_if(in_own_modal);
    // The folder is returned as a list of one, and any ticked files are dropped. The string is a
    // copy, so the reset does not touch it.
    builtin_picker_finish_many({std::string(g_picker.folder)});
}

void picker_cancel(bool in_own_modal) {
    close_popup_if(in_own_modal);
    // The callback for several files hears of a cancel as an empty list, the one for a single path
    // as null.
    if (g_picker.kind == 1) builtin_picker_finish_many({});
    else builtin_picker_finish(nullptr);
}

const char *picker_accept_label() {
    switch (g_picker.kind) {
        case 3: return "Use this folder";
        case 2: return g_picker.overwrite_armed ? "Overwrite" : "Save here";
        default: return "Use selected file";
    }
}

// Checks the current choice and ends the pick if it holds. Otherwise it sets a message and leaves
// the picker open, which the caller tells apart by g_picker.open.
void picker_accept(bool in_own_modal) {
    if (g_picker.kind == 3) {
        if (!stat_dir(g_picker.folder)) {
            set_text(g_picker.message, sizeof g_picker.message, "Open an existing folder first.");
            return;
        }
        const std::string folder = g_picker.folder;
        close_popup_if(in_own_modal);
        builtin_picker_finish(folder.c_str());
        return;
    }
    if (g_picker.kind == 2) {
        const fs::path typed(g_picker.name);
        // A name such as "saves/" has no file part and is refused like an empty one.
        if (g_picker.name[0] == '\0' || typed.filename().empty()) {
            set_text(g_picker.message, sizeof g_picker.message, "Type a file name to save as.");
            return;
        }
        // A rooted name is taken as it stands, any other is placed under the folder on show:
        // "saves/a.bin" in "/home/u" becomes "/home/u/saves/a.bin", and "/home/u/saves" must
        // already exist.
        const fs::path joined =
            typed.has_root_directory() ? typed : fs::path(g_picker.folder) / typed;
        std::string target_dir = joined.parent_path().string();
        if (target_dir.empty()) target_dir = g_picker.folder;
        if (!stat_dir(target_dir.c_str())) {
            set_text(g_picker.message, sizeof g_picker.message, "That folder does not exist.");
            return;
        }
        struct stat st {};
        const bool exists = stat(joined.c_str(), &st) == 0;
        // Saving over an existing file takes two presses. The first sets overwrite_armed, which
        // turns the button's label into "Overwrite", and the second gets through here.
        if (!exists || g_picker.overwrite_armed) {
            const std::string path = joined.string();
            close_popup_if(in_own_modal);
            builtin_picker_finish(path.c_str());
            return;
        }
        g_picker.overwrite_armed = true;
        set_text(g_picker.message, sizeof g_picker.message,
                 "That file already exists. Press Overwrite to replace it.");
        return;
    }
    // A typed name without a root means a file in the folder on show, not
    // one in the process's working directory.
    const fs::path typed(g_picker.name);
    const std::string name = g_picker.name[0] && !typed.has_root_directory()
                                 ? (fs::path(g_picker.folder) / typed).string()
                                 : std::string(g_picker.name);
    // A name typed by hand must pass the same pattern test as the rows. An empty name fails
    // stat_regular and ends in the message below.
    if (stat_regular(name.c_str()) && picker_matches(name, g_picker.patterns)) {
        close_popup_if(in_own_modal);
        builtin_picker_finish(name.c_str());
        return;
    }
    if (!g_picker.filter_text.empty())
        std::snprintf(g_picker.message, sizeof g_picker.message,
                      "Select an existing file matching: %s", g_picker.filter_text.c_str());
    else
        set_text(g_picker.message, sizeof g_picker.message,
                 "Select an existing file of the right type.");
}

void draw_builtin_rom_picker_contents(LauncherModel * /*model*/, const LauncherTheme &theme,
                                      bool in_own_modal) {
    ImGui::TextColored(v4(theme.accent), "%s", g_picker.title);
    if (g_picker.kind != 1)
        ImGui::TextColored(v4(theme.text_muted), "%s",
                           "Built-in browser (no desktop file-picker service required)");
    if (!g_picker.filter_text.empty())
        ImGui::TextColored(v4(theme.text_muted), "Showing: %s", g_picker.filter_text.c_str());
    ImGui::Dummy(ImVec2(0.0f, 6.0f));

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Folder");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(500.0f);
    // Returns true on Enter only, which refreshes the message; the list below is read from
    // g_picker.folder regardless.
    if (ImGui::InputText("##builtin_picker_directory", g_picker.folder, sizeof g_picker.folder,
                         ImGuiInputTextFlags_EnterReturnsTrue))
        picker_folder_entered();
    if (ImGui::Button("Up", ImVec2(82, 30))) picker_go_up();
    ImGui::SameLine();
    if (ImGui::Button("Home", ImVec2(82, 30))) picker_go_home();

    bool opened = false;
    const std::vector<PickerEntry> entries =
        picker_list_entries(g_picker.folder, g_picker.kind, g_picker.patterns, &opened);
    // Fills an empty message only, so a more specific one already on show is kept.
    if (!opened && g_picker.message[0] == '\0')
        std::snprintf(g_picker.message, sizeof g_picker.message, "%s",
                      "Unable to open this folder.");

    // A click may change the folder; act on it after the list is drawn.
    const PickerEntry *clicked = nullptr;
    ImGui::BeginChild("##builtin_picker_entries", ImVec2(0.0f, 300.0f), true);
    for (const PickerEntry &e : entries) {
        const std::string full = e.path.string();
        // ImGui hides what follows "##" but uses it for the widget's identity, so the full path
        // keeps rows apart.
        const std::string label =
            (e.is_dir ? "[Folder] " : "") + e.path.filename().string() + "##" + full;
        if (g_picker.kind == 1 && !e.is_dir) {
            // The tick is read back from multi_selection each frame, so it is still there on
            // returning to a folder.
            const bool was =
                std::find(g_picker.multi_selection.begin(), g_picker.multi_selection.end(), full) !=
                g_picker.multi_selection.end();
            bool ticked = was;
            if (ImGui::Checkbox(label.c_str(), &ticked) && ticked != was)
                picker_toggle_selected(full, ticked);
        } else {
            const bool selected = !e.is_dir && full == g_picker.name;
            // A Selectable closes the popup around it by default; without DontClosePopups a click
            // on a row would dismiss the modal.
            if (ImGui::Selectable(
                    label.c_str(), selected,
                    ImGuiSelectableFlags_AllowDoubleClick | ImGuiSelectableFlags_DontClosePopups))
                clicked = &e;
        }
    }
    ImGui::EndChild();
    if (clicked) picker_click_entry(*clicked);

    if (g_picker.kind == 1) {
        ImGui::Text("%zu selected", g_picker.multi_selection.size());
        if (ImGui::Button("Add selected", ImVec2(160, 34))) {
            picker_add_selected(in_own_modal);
            // After a finished pick g_picker is back to its defaults, so nothing more may be drawn
            // from it. With nothing ticked this skips only the rest of the current frame.
            return;
        }
        if (g_picker.allow_folder) {
            ImGui::SameLine();
            if (ImGui::Button("Use this folder", ImVec2(160, 34))) {
                picker_use_folder_many(in_own_modal);
                return;
            }
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(110, 34))) {
            picker_cancel(in_own_modal);
            return;
        }
        if (g_picker.message[0]) ImGui::TextColored(v4(theme.warn), "%s", g_picker.message);
        return;
    }

    if (g_picker.kind == 0 || g_picker.kind == 2) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(g_picker.kind == 0 ? "File" : "Save as");
        ImGui::SameLine();
        // Done once per opened picker. The focus goes to the next widget, so this has to come
        // before the InputText.
        if (g_picker.focus_name) {
            ImGui::SetKeyboardFocusHere();
            g_picker.focus_name = false;
        }
        ImGui::SetNextItemWidth(-1.0f);
        if (ImGui::InputText("##builtin_picker_selected", g_picker.name, sizeof g_picker.name))
            g_picker.overwrite_armed = false;
    }
    if (g_picker.message[0]) ImGui::TextColored(v4(theme.warn), "%s", g_picker.message);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    if (ImGui::Button(picker_accept_label(), ImVec2(180, 34))) {
        picker_accept(in_own_modal);
        // A refused choice leaves the picker open, and drawing goes on to Cancel. Its message
        // shows from the next frame, as the message line is already drawn.
        if (!g_picker.open) return;
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(110, 34))) picker_cancel(in_own_modal);
}
