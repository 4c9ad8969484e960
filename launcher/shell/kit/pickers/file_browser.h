// The built-in file browser: serves the request in g_picker without any
// desktop program. Drawn once per frame (in its own modal or inside the
// set-up wizard); the folder is listed anew every frame.
#pragma once

#include "launcher/shell/kit/widgets/theme.h"

#include <filesystem>
#include <string>
#include <vector>

struct LauncherModel;

struct PickerEntry {
    std::filesystem::path path;
    bool is_dir;
};

// Folders first, then names compared lower-cased as unsigned bytes.
bool picker_entry_less(const PickerEntry &a, const PickerEntry &b);

// The rows for `folder`: folders (links followed) and, unless the kind is 3,
// files that picker_matches accepts; sorted. `opened` is false when the
// folder cannot be listed.
std::vector<PickerEntry> picker_list_entries(const char *folder, int kind,
                                             const std::vector<std::string> &patterns,
                                             bool *opened);

// The browser's actions on g_picker, as the buttons and rows trigger them.
// Those that can end the pick close the current popup first when
// `in_own_modal`.
void picker_folder_entered();
void picker_go_up();
void picker_go_home();
void picker_click_entry(const PickerEntry &entry);
void picker_toggle_selected(const std::string &path, bool ticked);
void picker_add_selected(bool in_own_modal);
void picker_use_folder_many(bool in_own_modal);
void picker_cancel(bool in_own_modal);
void picker_accept(bool in_own_modal);
// Label of the accept button for the current kind and state.
const char *picker_accept_label();

void draw_builtin_rom_picker_contents(LauncherModel *model, const LauncherTheme &theme,
                                      bool in_own_modal);
