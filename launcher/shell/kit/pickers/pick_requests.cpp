/*
 * Takes a request for a path, gets the answer from a desktop dialog or the built-in browser, and
 * hands it to the request's callback. ui_pick makes that choice: a desktop dialog answers before
 * it returns, while open_builtin_picker only fills g_picker, and the answer comes in a later call
 * to builtin_picker_finish or builtin_picker_finish_many. Whatever a callback captures, such as
 * the model pointer, must therefore outlive the call that asked. A null path or an empty list
 * means the user cancelled.
 */
#include "launcher/shell/kit/pickers/pick_requests.h"

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_image.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/platform/pickers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// The single built-in pick in progress. Opening another replaces it, and the callback of the
// replaced one is not called.
BuiltinPickerState g_picker;
// Set when a desktop dialog could not be run, and from then on
// builtin_file_picker_should_be_offered says yes unless the built-in browser is forced.
bool g_native_picker_failed = false;

namespace {

bool is_regular(const std::string &p) {
    struct stat st {};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(const std::string &p) {
    struct stat st {};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string cwd() {
    char buf[1024];
    // Empty when the path does not fit the buffer or cannot be read.
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The pointers borrow from `v`, which must stay alive and unchanged while they are in use.
std::vector<const char *> c_list(const std::vector<std::string> &v) {
    std::vector<const char *> out;
    for (const std::string &s : v) out.push_back(s.c_str());
    return out;
}

const char *or_null(const std::string &s) { return s.empty() ? nullptr : s.c_str(); }

// Runs the save or folder dialogs in the desktop's order of preference.
int run_in_order(const std::function<int(bool kdialog)> &run) {
    const bool have_k = linux_have_cmd("kdialog");
    const bool have_z = linux_have_cmd("zenity");
    const bool k_first = linux_desktop_prefers_kdialog() && have_k;
    // -1 means that no dialog gave an answer. Only that moves on to the other program: a cancel is
    // 0 and must not bring up a second dialog.
    int result = -1;
    if (k_first) {
        result = run(true);
        if (result == -1 && have_z) result = run(false);
    } else {
        if (have_z) result = run(false);
        if (result == -1 && have_k) result = run(true);
    }
    return result;
}

}  // namespace

bool builtin_file_picker_forced() {
    const char *v = std::getenv("VESSA_UI_BUILTIN_FILE_PICKER");
    // Any other non-empty value turns it on, "no" and "False" included.
    return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0 &&
           std::strcmp(v, "FALSE") != 0;
}

std::string picker_filter_text(const std::vector<std::string> &patterns, const std::string &label) {
    const std::vector<const char *> p = c_list(patterns);
    char desc[768];
    picker_pattern_description(p.data(), static_cast<int>(p.size()), or_null(label), desc,
                               sizeof desc);
    return desc;
}

void ui_pick(LauncherModel *model, PickRequest request) {
    // Picking several files goes to the built-in browser even when a desktop dialog is installed.
    if (request.kind == 1 || builtin_file_picker_forced() ||
        (!linux_have_cmd("zenity") && !linux_have_cmd("kdialog"))) {
        open_builtin_picker(model, std::move(request));
        return;
    }
    // These pointers, like title and label below, point into `request`, so it may be moved from
    // only after the last dialog has returned.
    const std::vector<const char *> pats = c_list(request.patterns);
    const int count = static_cast<int>(pats.size());
    const char *title = or_null(request.title);
    const char *label = or_null(request.filter_label);
    int result = -1;
    switch (request.kind) {
        case 0:
            result = launcher_try_pick_file(title, pats.data(), count, label, g_pick_buf,
                                            sizeof g_pick_buf);
            break;
        case 2:
            // Emptied so that a path from an earlier pick cannot be taken for this one's.
            g_pick_buf[0] = '\0';
            result = run_in_order([&](bool k) {
                return k ? linux_pick_save_kdialog(title, pats.data(), count, label)
                         : linux_pick_save_zenity(title, pats.data(), count, label);
            });
            break;
        case 3: {
            g_pick_buf[0] = '\0';
            const char *start = or_null(request.start_path);
            result = run_in_order([&](bool k) {
                return k ? linux_pick_folder_kdialog(title, start)
                         : linux_pick_folder_zenity(title, start);
            });
            break;
        }
        default: result = -1; break;
    }
    if (result == 1) {
        // The callback gets the shared buffer, which a later pick overwrites; it must copy a path
        // it wants to keep.
        if (request.on_pick) request.on_pick(g_pick_buf);
        return;
    }
    if (result == 0) {
        if (request.on_pick) request.on_pick(nullptr);
        return;
    }
    // Neither picked nor cancelled, so the same request starts again in the built-in browser and
    // its callback still gets an answer.
    g_native_picker_failed = true;
    open_builtin_picker(model, std::move(request));
}

namespace {

// A null title or label stays an empty string, which ui_pick passes on as null and
// open_builtin_picker replaces with a default title.
PickRequest simple_request(int kind, const char *title, std::vector<std::string> patterns,
                           const char *label, std::function<void(const char *)> on_pick) {
    PickRequest r;
    r.kind = kind;
    if (title) r.title = title;
    r.patterns = std::move(patterns);
    if (label) r.filter_label = label;
    r.on_pick = std::move(on_pick);
    return r;
}

}  // namespace

void ui_pick_file(LauncherModel *model, const char *title, std::vector<std::string> patterns,
                  const char *label, std::function<void(const char *)> on_pick) {
    ui_pick(model, simple_request(0, title, std::move(patterns), label, std::move(on_pick)));
}

void ui_pick_save_file(LauncherModel *model, const char *title, std::vector<std::string> patterns,
                       const char *label, std::function<void(const char *)> on_pick) {
    ui_pick(model, simple_request(2, title, std::move(patterns), label, std::move(on_pick)));
}

void ui_pick_folder(LauncherModel *model, const char *title,
                    std::function<void(const char *)> on_pick) {
    ui_pick(model, simple_request(3, title, {}, nullptr, std::move(on_pick)));
}

// Only builds the request; on_pick is left for the caller to set. Null patterns are skipped.
PickRequest rom_pick_request(LauncherModel *model, const char *title, const char *const *patterns,
                             int count, const char *label, bool embedded) {
    PickRequest r;
    r.kind = 0;
    r.title = (title && *title) ? title : "Select game file";
    for (int i = 0; patterns && i < count; ++i)
        if (patterns[i]) r.patterns.push_back(patterns[i]);
    if (label) r.filter_label = label;
    // Starts at the game already chosen, else at the file named by the environment, and only if
    // that file exists.
    if (model && is_regular(model->image_path)) {
        r.start_path = model->image_path;
    } else if (const char *hint = std::getenv("RECOMP_DISC_HINT"); hint && is_regular(hint)) {
        r.start_path = hint;
    }
    r.embedded = embedded;
    return r;
}

void request_rom_picker(LauncherModel *model, const char *title, const char *const *patterns,
                        int count, const char *label, bool embedded) {
    PickRequest r = rom_pick_request(model, title, patterns, count, label, embedded);
    r.on_pick = [model](const char *path) {
        // A cancel leaves the model's current game alone.
        if (path && model) launcher_model_set_rom(model, path);
    };
    ui_pick(model, std::move(r));
}

void request_bios_picker(LauncherModel *model, const char *title, bool embedded) {
    PickRequest r;
    r.kind = 0;
    r.title = (title && *title) ? title : "Select BIOS file";
    r.embedded = embedded;
    // The model's own patterns win; without them the usual .bin and .rom are offered.
    if (model && model->bios_patterns && model->bios_pattern_count > 0) {
        for (int i = 0; i < model->bios_pattern_count; ++i)
            if (model->bios_patterns[i]) r.patterns.push_back(model->bios_patterns[i]);
        r.filter_label = model->bios_type_text ? model->bios_type_text : "BIOS image";
    } else {
        r.patterns = {"*.bin", "*.rom"};
        r.filter_label = "BIOS image (.bin .rom)";
    }
    // Not checked here: open_builtin_picker passes over a start path that is neither a file nor a
    // folder.
    if (model && model->settings.BiosPath[0]) r.start_path = model->settings.BiosPath;
    r.on_pick = [model](const char *path) {
        if (path && model) launcher_model_request_bios_path(model, path);
    };
    ui_pick(model, std::move(r));
}

void open_builtin_picker(LauncherModel *model, PickRequest request) {
    // Clears the ticks, message and overwrite confirmation of an earlier pick.
    g_picker = BuiltinPickerState{};
    g_picker.open = true;
    g_picker.kind = request.kind;
    g_picker.embedded = request.embedded;
    g_picker.allow_folder = request.allow_folder;
    g_picker.patterns = std::move(request.patterns);
    g_picker.on_pick = std::move(request.on_pick);
    g_picker.on_pick_many = std::move(request.on_pick_many);
    // Reads g_picker.patterns because request.patterns has been moved from by now.
    g_picker.filter_text = picker_filter_text(g_picker.patterns, request.filter_label);
    const char *title = !request.title.empty() ? request.title.c_str()
                        : request.kind == 3    ? "Select folder"
                        : request.kind == 2    ? "Save file"
                                               : "Select file";
    std::snprintf(g_picker.title, sizeof g_picker.title, "%s", title);

    // The starting place is the first that applies: the request's start path, the model's game,
    // the folder holding the AppImage, the home folder, the working directory.
    std::string candidate;
    if (!request.start_path.empty() &&
        (is_regular(request.start_path) || is_dir(request.start_path))) {
        candidate = request.start_path;
    } else if (model && is_regular(model->image_path)) {
        candidate = model->image_path;
    } else if (const char *app = std::getenv("RECOMP_APPIMAGE_PATH");
               app && is_dir(std::filesystem::path(app).parent_path().string())) {
        candidate = std::filesystem::path(app).parent_path().string();
    } else if (const char *home = std::getenv("HOME")) {
        candidate = home;
    } else {
        candidate = cwd();
    }
    // A file is split into a preset name and its folder: "/games/a.cue" fills the name with that
    // whole path and opens "/games". A folder pick takes the folder only.
    if (is_regular(candidate)) {
        if (request.kind != 3)
            std::snprintf(g_picker.name, sizeof g_picker.name, "%s", candidate.c_str());
        candidate = std::filesystem::path(candidate).parent_path().string();
    }
    // Catches a candidate that is no folder, such as a HOME that does not exist.
    const std::string folder = is_dir(candidate) ? candidate : cwd();
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", folder.c_str());
    g_picker.focus_name = true;
}

void builtin_picker_finish(const char *path) {
    // Moved out first, since the reset below would destroy it.
    std::function<void(const char *)> cb = std::move(g_picker.on_pick);
    // The path may live in g_picker itself: keep a copy across the reset.
    const bool has_path = path != nullptr;
    const std::string copy = has_path ? std::string(path) : std::string();
    g_picker = BuiltinPickerState{};
    // Called last, after the reset, so the callback may open another picker without having it
    // wiped. The path is valid only until the callback returns.
    if (cb) cb(has_path ? copy.c_str() : nullptr);
}

// Ends picks of kind 1, which answer through on_pick_many; an on_pick set on such a request is
// dropped by the reset.
void builtin_picker_finish_many(std::vector<std::string> paths) {
    std::function<void(std::vector<std::string>)> cb = std::move(g_picker.on_pick_many);
    g_picker = BuiltinPickerState{};
    if (cb) cb(std::move(paths));
}

// Compares the last path component without regard to ASCII case. Just two pattern forms work, a
// leading "*" with a literal ending and an exact name: "disc*.bin" matches only a file with that
// very name.
bool picker_matches(const std::string &path, const std::vector<std::string> &patterns) {
    if (patterns.empty()) return true;
    const size_t slash = path.find_last_of('/');
    const std::string name = lower(slash == std::string::npos ? path : path.substr(slash + 1));
    for (const std::string &raw : patterns) {
        const std::string p = lower(raw);
        // One empty or catch-all pattern accepts every file, whatever else is in the list.
        if (p.empty() || p == "*" || p == "*.*") return true;
        if (p.size() >= 2 && p[0] == '*') {
            const std::string rest = p.substr(1);
            // For "*.bin" and "GAME.BIN" the last four characters of "game.bin" are compared with
            // ".bin". The length test comes first because the unsigned subtraction would wrap for
            // a shorter name.
            if (name.size() >= rest.size() &&
                name.compare(name.size() - rest.size(), rest.size(), rest) == 0)
                return true;
        }
        if (p == name) return true;
    }
    return false;
}

bool builtin_file_picker_should_be_offered() {
    // When forced, ui_pick already sends every request to the built-in browser, so there is
    // nothing to offer.
    if (builtin_file_picker_forced()) return false;
    if (g_native_picker_failed) return true;
    if (linux_have_cmd("zenity")) return false;
    return !linux_have_cmd("kdialog");
}
