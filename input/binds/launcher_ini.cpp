#include "input/binds/launcher_ini.h"

#include <SDL.h>
#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/input_file.h"
#include "input/binds/key_names.h"
#include "input/binds/launcher_binds_model.h"

const char *const kHotkeyKey[21] = {
    "Fullscreen",    "Reset",     "Pause",      "PauseDimmed",   "Turbo",          "WindowBigger",
    "WindowSmaller", "VolumeUp",  "VolumeDown", "DisplayPerf",   "ToggleRenderer", "SolarBrighter",
    "SolarDimmer",   "SolarLive", "Rewind",     "SaveStateMenu", "OpenLauncher",   "TurboToggle",
    "QuickSave",     "QuickLoad", "Screenshot",
};
const char *const kHotkeyDef[21] = {
    "Alt+Return", "Ctrl+R",   "Shift+P", "P",  "Tab", "",         "",
    "Keypad +",   "Keypad -", "F",       "R",  "",    "",         "",
    "F8",         "F7",       "Ctrl+L",  "F9", "F5",  "Shift+F5", "PrintScreen",
};

char *ini_read_whole(const char *path, size_t *out_count) {
    if (out_count) *out_count = 0;
    std::string s;
    if (!input_file_read_whole(path, &s)) return nullptr;
    char *buf = (char *)malloc(s.size() + 1);
    if (!buf) return nullptr;
    memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    if (out_count) *out_count = s.size();
    return buf;
}

namespace {
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

void trim(char *text) {
    if (!text) return;
    size_t n = strlen(text);
    while (n > 0 && is_space(text[n - 1])) text[--n] = 0;
    size_t b = 0;
    while (text[b] && is_space(text[b])) ++b;
    if (b) memmove(text, text + b, n - b + 1);
}

int ieq(const char *text, size_t length, const char *name) {
    if (length != strlen(name)) return 0;
    return strncasecmp(text, name, length) == 0 ? 1 : 0;
}

namespace {

bool blank_line(const std::string &s) { return input_skip_blanks(s) == s.size(); }

// A header line's section name, as both the reader and the writer take it:
// from the line as it stands, so an unclosed header keeps its trailing blanks
// ("[keymap " is no KeyMap section).
bool header_name(const std::string &l, std::string *name) {
    size_t i = input_skip_blanks(l);
    if (i >= l.size() || l[i] != '[') return false;
    *name = input_section_name(l, i);
    return true;
}

// "key" followed by optional blanks and "=", ignoring letter case, from pos.
bool key_line_at(const std::string &s, size_t pos, const char *key) {
    size_t kl = strlen(key);
    if (s.size() - pos < kl || strncasecmp(s.c_str() + pos, key, kl) != 0) return false;
    size_t i = input_skip_blanks(s, pos + kl);
    return i < s.size() && s[i] == '=';
}

}  // namespace

namespace {

// Makes the lines hold "key = value" in the section, every other line kept.
void place_kv(std::vector<std::string> &lines, const char *section, const char *key,
              const char *value) {
    char wanted_buf[768];
    snprintf(wanted_buf, sizeof wanted_buf, "%s = %s", key, value ? value : "");
    std::string wanted = wanted_buf;
    char header_buf[96];
    snprintf(header_buf, sizeof header_buf, "[%s]", section);

    if (lines.empty()) {
        lines.push_back(header_buf);
        lines.push_back(wanted);
        return;
    }
    // The readers take every section of that name and keep the last line of a
    // key, so the rewrite finds that same line: the last live key line in any
    // section of the name. Only without one does a commented-out line of the
    // key in the first such section become the entry, or a new line go in.
    std::vector<std::pair<size_t, size_t>> bodies;  // [header, end) of each section of the name
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (!header_name(lines[i], &name)) continue;
        if (!bodies.empty() && bodies.back().second == lines.size()) bodies.back().second = i;
        if (ieq(name.c_str(), name.size(), section)) bodies.emplace_back(i, lines.size());
    }
    if (bodies.empty()) {
        if (!lines.back().empty()) lines.push_back("");
        lines.push_back(header_buf);
        lines.push_back(wanted);
        return;
    }
    size_t live = lines.size();
    for (const auto &b : bodies)
        for (size_t i = b.first + 1; i < b.second; ++i) {
            size_t p = input_skip_blanks(lines[i]);
            if (p < lines[i].size() && lines[i][p] == '#') continue;
            if (key_line_at(lines[i], p, key)) live = i;
        }
    if (live < lines.size()) {
        lines[live] = wanted;
        return;
    }
    size_t sec = bodies.front().first, body_end = bodies.front().second;
    for (size_t i = sec + 1; i < body_end; ++i) {
        size_t p = input_skip_blanks(lines[i]);
        if (p >= lines[i].size() || lines[i][p] != '#') continue;
        p = input_skip_blanks(lines[i], p + 1);
        if (key_line_at(lines[i], p, key)) {
            lines[i] = wanted;
            return;
        }
    }
    size_t insert_at = sec + 1;
    for (size_t i = body_end; i > sec + 1; --i)
        if (!blank_line(lines[i - 1])) {
            insert_at = i;
            break;
        }
    lines.insert(lines.begin() + (long)insert_at, wanted);
}

}  // namespace

int launcher_ini_kv_write(const char *path, const char *section, const char *key,
                          const char *value) {
    return launcher_ini_kv_write_all(path, section, &key, &value, 1);
}

int launcher_ini_kv_write_all(const char *path, const char *section, const char *const *keys,
                              const char *const *values, int count) {
    if (!path || !section || !keys || !values || count < 1) return 0;
    for (int i = 0; i < count; ++i)
        if (!keys[i]) return 0;
    std::string text;
    if (input_file_read_for_rewrite(path, &text) < 0) return 0;
    std::vector<std::string> lines = input_split_lines(text);
    for (int i = 0; i < count; ++i) place_kv(lines, section, keys[i], values[i]);
    return input_file_write_atomic(path, input_join_lines(lines));
}

int hotkey_text_valid(const char *text) {
    if (!text || !*text) return 0;
    if (strcasecmp(text, "None") == 0 || strcasecmp(text, "(unbound)") == 0) return 1;
    const char *p = text;
    for (;;) {
        if (strncasecmp(p, "Ctrl+", 5) == 0 && p[5]) p += 5;
        else if (strncasecmp(p, "Alt+", 4) == 0 && p[4]) p += 4;
        else if (strncasecmp(p, "Shift+", 6) == 0 && p[6]) p += 6;
        else break;
    }
    return SDL_GetScancodeFromName(p) != SDL_SCANCODE_UNKNOWN ? 1 : 0;
}

namespace {

// A value after "=" with an optional remark. A remark starts at a "#"; but "#"
// is also a key ("#", "Keypad #", "Shift+#"), so the longest candidate that
// still reads as a hotkey wins and a plain remark cut is the last resort.
std::string hotkey_value(const std::string &raw) {
    std::string v = input_trim(raw);
    if (v.find('#') == std::string::npos || hotkey_text_valid(v.c_str())) return v;
    std::string shortest;
    bool have = false;
    for (size_t i = v.size(); i-- > 0;) {
        if (v[i] != '#') continue;
        std::string cand = input_trim(v.substr(0, i));
        if (hotkey_text_valid(cand.c_str())) return cand;
        shortest = cand;
        have = true;
    }
    return have ? shortest : v;
}

const char *const k_assist_names[4] = {"Rewind", "SaveStateMenu", "Turbo", "TurboToggle"};
const int k_assist_defaults[4] = {65, 64, 43, 66};

}  // namespace

void reload_hotkey_display(LauncherBindsModel *model) {
    if (!model) return;
    for (int i = 0; i < kLbHotkeys; ++i)
        snprintf(model->hotkey_labels[i], kLbLabel, "%.31s", kHotkeyDef[i]);
    bool psx = is_psx_profile(model);
    int assist = model->assist_key_count < 0   ? 0
                 : model->assist_key_count > 4 ? 4
                                               : model->assist_key_count;
    if (psx)
        for (int i = 0; i < assist; ++i)
            model->assist_keys[i] = model->assist_key_defaults[i] = k_assist_defaults[i];
    std::string text;
    if (!input_file_read_whole(launcher_config_path(), &text)) return;
    bool in_keymap = false;
    for (const std::string &raw : input_split_lines(text)) {
        if (raw.empty()) continue;
        std::string line = input_strip_blanks(raw);
        if (line.empty() || line[0] == '#') continue;
        std::string name;
        if (header_name(raw, &name)) {
            in_keymap = ieq(name.c_str(), name.size(), "KeyMap");
            continue;
        }
        if (!in_keymap) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The key is what launcher_ini_kv_write matches: the text before "="
        // less its blanks, so a key line the writer would not rewrite is not
        // read as that key either.
        std::string key = line.substr(0, eq);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value = hotkey_value(line.substr(eq + 1));
        for (int i = 0; i < kLbHotkeys; ++i) {
            if (!ieq(key.c_str(), key.size(), kHotkeyKey[i])) continue;
            if (value.empty() || strcasecmp(value.c_str(), "None") == 0 ||
                strcasecmp(value.c_str(), "(unbound)") == 0)
                snprintf(model->hotkey_labels[i], kLbLabel, "(unbound)");
            else snprintf(model->hotkey_labels[i], kLbLabel, "%.31s", value.c_str());
        }
        if (psx) {
            for (int i = 0; i < assist; ++i) {
                if (!ieq(key.c_str(), key.size(), k_assist_names[i])) continue;
                // A plain key name wins even when it is "," or holds "+"
                // ("Keypad +"); only a real combination is refused.
                SDL_Scancode sc = SDL_GetScancodeFromName(value.c_str());
                if (sc == SDL_SCANCODE_UNKNOWN &&
                    (value.find('+') != std::string::npos || value.find(',') != std::string::npos))
                    model->assist_keys[i] = 0;
                else model->assist_keys[i] = (int)sc;
            }
        }
    }
}

int launcher_binds_set_assist_key(LauncherBindsModel *model, int index, int key) {
    if (!model || !is_psx_profile(model) || index < 0 || index > 3 ||
        index >= model->assist_key_count)
        return 0;
    std::string name = key > 0 ? key_file_name(key, false) : "None";
    int ok = launcher_ini_kv_write(launcher_config_path(), "KeyMap", k_assist_names[index],
                                   name.c_str());
    model->assist_keys[index] = key;
    return ok;
}
