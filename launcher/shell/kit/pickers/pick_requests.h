// Requests for a file or folder from the user. ui_pick serves one with a
// desktop dialog when one can run, else with the built-in browser (g_picker);
// the answer always comes back through the request's callback. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct LauncherModel;

struct PickRequest {
    int kind = 0;  // 0 open one file, 1 open several, 2 save, 3 choose a folder
    std::string title;
    std::vector<std::string> patterns;
    std::string filter_label;
    std::string start_path;
    bool embedded = false;
    std::function<void(const char *)> on_pick;
    bool allow_folder = false;
    std::function<void(std::vector<std::string>)> on_pick_many;
};

struct BuiltinPickerState {
    bool open = false;
    bool embedded = false;
    bool focus_name = false;
    int kind = 0;
    char title[96] = "Select file";
    char folder[1024] = "";
    char name[1024] = "";
    char message[256] = "";
    bool overwrite_armed = false;
    std::vector<std::string> patterns;
    std::string filter_text;
    std::function<void(const char *)> on_pick;
    bool allow_folder = false;
    std::vector<std::string> multi_selection;
    std::function<void(std::vector<std::string>)> on_pick_many;
};

extern BuiltinPickerState g_picker;
extern bool g_native_picker_failed;

// VESSA_UI_BUILTIN_FILE_PICKER set, non-empty and not "0", "false", "FALSE".
bool builtin_file_picker_forced();

void ui_pick(LauncherModel *model, PickRequest request);
void ui_pick_file(LauncherModel *model, const char *title, std::vector<std::string> patterns,
                  const char *label, std::function<void(const char *)> on_pick);
void ui_pick_save_file(LauncherModel *model, const char *title, std::vector<std::string> patterns,
                       const char *label, std::function<void(const char *)> on_pick);
void ui_pick_folder(LauncherModel *model, const char *title,
                    std::function<void(const char *)> on_pick);

PickRequest rom_pick_request(LauncherModel *model, const char *title, const char *const *patterns,
                             int count, const char *label, bool embedded);
void request_rom_picker(LauncherModel *model, const char *title, const char *const *patterns,
                        int count, const char *label, bool embedded);
void request_bios_picker(LauncherModel *model, const char *title, bool embedded);

void open_builtin_picker(LauncherModel *model, PickRequest request);
void builtin_picker_finish(const char *path);
void builtin_picker_finish_many(std::vector<std::string> paths);

bool picker_matches(const std::string &path, const std::vector<std::string> &patterns);
bool builtin_file_picker_should_be_offered();

// The pattern description of a request's patterns and label.
std::string picker_filter_text(const std::vector<std::string> &patterns, const std::string &label);
