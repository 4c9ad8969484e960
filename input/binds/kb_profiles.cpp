/*
 * Picks the keyboard adapter for a console and manages keyboard profiles: writing, reading and
 * listing them, and telling which one a player's keys match. kb_adapter supplies the adapter and
 * bindings file that the other functions take. A profile is written through the adapter's get
 * function and read back over the adapter's defaults. vui_kbp_in_use compares the current keys
 * with the defaults, then with the profile files, and caches one answer per player. Writing a
 * profile raises a shared generation number that makes those answers stale. Adapters, labels and
 * returned strings live in static storage that later calls may overwrite.
 */
#include "input/binds/kb_profiles.h"

#include <SDL.h>
#include <dirent.h>
#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fnv.h"
#include "input/binds/consoles/kb_generic_psx.h"
#include "input/binds/consoles/kb_n64_snes.h"
#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/gen_binds.h"
#include "input/binds/input_file.h"
#include "input/binds/key_names.h"
#include "input/binds/launcher_binds_model.h"

// Entry 0 is the built-in "Default"; profile file names follow in case-insensitive order. Only the
// first g_kb_profile_count entries are current.
char g_kb_profiles[kKbpMaxProfiles][kKbpNameLen];
int g_kb_profile_count;

namespace {
// Stored in every s_in_use entry, so that one increment makes all cached answers stale at once.
uint32_t s_generation;

// The last answer of vui_kbp_in_use for one player, with the inputs it was worked out from. It is
// reused only while all of those inputs still match.
struct InUseEntry {
    int valid;
    uint32_t generation;
    uint32_t hash;
    char adapter_id[24];
    char folder[1024];
    char bindings[1024];
    char answer[kKbpNameLen];
};
InUseEntry s_in_use[8];

// Each label holds at most 23 characters and a terminator. s_label_ptrs points in here, so label
// pointers held by an adapter stay valid, but their text changes when labels for other button
// names are built.
char s_label_store[kLbProfileButtons][24];
const char *s_label_ptrs[kLbProfileButtons];
std::string s_label_key;

// kb_adapter fills this in again on each call that reaches the generic branch, so a pointer
// returned earlier then describes the newest model.
KeyboardAdapter s_generic_adapter;
char s_generic_id[32];
KeyboardAdapter s_n64_adapter;
}  // namespace

void vui_kbp_bump_generation(void) { ++s_generation; }

// Rebuilds the labels only when the joined button names differ from the last call. Buttons the
// model lacks or leaves unnamed get their index, as in "button7", so no pointer in the returned
// array is null.
const char *const *kb_label_ids(const LauncherBindsModel *model) {
    std::string key;
    for (int i = 0; i < kLbProfileButtons; ++i) {
        const char *n = model && i < model->pad_button_count ? model->pad_button_names[i] : nullptr;
        key += n ? n : "";
        // The separator keeps different lists apart: without it, "A", "B" and "AB", "" would join
        // to the same key.
        key += '\x1f';
    }
    if (key == s_label_key && s_label_ptrs[0]) return s_label_ptrs;
    s_label_key = key;
    for (int i = 0; i < kLbProfileButtons; ++i) {
        const char *n = model && i < model->pad_button_count ? model->pad_button_names[i] : nullptr;
        if (n && *n) {
            int k = 0;
            // Lower-cases letters and turns everything but letters and digits into '_': "D-Pad Up"
            // becomes "d_pad_up". No '=' can survive, which matters because kbp_generic_read
            // splits a line at its first '='.
            for (; n[k] && k < 23; ++k) {
                unsigned char c = (unsigned char)n[k];
                s_label_store[i][k] = isalnum(c) ? (char)tolower(c) : '_';
            }
            s_label_store[i][k] = 0;
        } else {
            snprintf(s_label_store[i], sizeof s_label_store[i], "button%d", i);
        }
        s_label_ptrs[i] = s_label_store[i];
    }
    return s_label_ptrs;
}

const KeyboardAdapter *kb_adapter(const LauncherBindsModel *model, const char **bindings_file) {
    if (bindings_file) *bindings_file = nullptr;
    if (!model || !model->profile_id) return nullptr;
    // Host-array models keep their keys in the model's own arrays, so no adapter applies.
    if (host_array_bindings(model)) return nullptr;
    const char *id = model->profile_id;
    const char *def_file = "keybinds.ini";
    const KeyboardAdapter *a = nullptr;
    if (strcmp(id, "genesis") == 0) {
        a = &kKbGenesis;
        def_file = "settings.ini";
    } else if (strcmp(id, "nes") == 0) {
        a = &kKbNes;
    } else if (strcmp(id, "psx") == 0) {
        a = &kPsxAdapter;
    } else if (strcmp(id, "ps2") == 0) {
        a = &kPs2Adapter;
    } else if (strcmp(id, "gb") == 0 || strcmp(id, "gbc") == 0) {
        a = strcmp(id, "gb") == 0 ? &kKbGb : &kKbGbc;
        def_file = "runtime_prefs.ini";
    } else if (strcmp(id, "n64") == 0) {
        // The null hooks leave this console to the shared code: vui_kbp_in_use compares the keys
        // with def one by one and reads profiles with kbp_generic_read.
        s_n64_adapter = KeyboardAdapter{
            "n64",   nullptr, nullptr,   nullptr, 4,       18,      2,       kb_label_ids(model),
            kb6_get, kb6_def, kb6_apply, nullptr, nullptr, nullptr, nullptr, nullptr};
        a = &s_n64_adapter;
        def_file = "input.cfg";
    } else {
        // Every id not matched above uses the 12-row table, except "3do" and "gba", which have
        // their own.
        const int32_t *table = kKbIndexSnes;
        int len = 12;
        if (strcmp(id, "3do") == 0) {
            table = k3doKbIndex;
            len = 11;
        } else if (strcmp(id, "gba") == 0) {
            table = kGbaKbIndex;
            len = 10;
        }
        if (model->pad_button_count <= 0) return nullptr;
        // Keeps every button number within the table's rows: with the 12-row table, 8 pad buttons
        // give 8 and 16 give 12.
        int n = std::min(len, model->pad_button_count);
        // The adapter holds only a pointer to its id, so the text is copied to static storage
        // instead of pointing into the model.
        snprintf(s_generic_id, sizeof s_generic_id, "%s", id);
        s_generic_adapter = KeyboardAdapter{s_generic_id,
                                            nullptr,
                                            nullptr,
                                            table,
                                            8,
                                            n,
                                            1,
                                            kb_label_ids(model),
                                            kbk_get,
                                            kbk_def,
                                            kbk_apply,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr};
        a = &s_generic_adapter;
    }
    // A launcher path that is set and not empty wins over the console's usual file name, which is
    // relative to the working directory.
    if (bindings_file)
        *bindings_file = g_launcher_keybinds_path && *g_launcher_keybinds_path
                             ? g_launcher_keybinds_path
                             : def_file;
    return a;
}

// Tries SDL's key names first, then mouse names for the "snes" adapter only, then short aliases. A
// name found nowhere gives 0, the code for unbound.
int kbp_scancode_of(const KeyboardAdapter *adapter, const char *name) {
    if (!name || !*name) return 0;
    SDL_Scancode sc = SDL_GetScancodeFromName(name);
    if (sc != SDL_SCANCODE_UNKNOWN) return (int)sc;
    char low[40];
    snprintf(low, sizeof low, "%.39s", name);
    for (char *p = low; *p; ++p) *p = (char)tolower((unsigned char)*p);
    bool snes = adapter && adapter->id && strcmp(adapter->id, "snes") == 0;
    // "mouse3" gives 513 + 2 = 515. The check on low[6] refuses longer names such as "mouse12".
    if (snes && strncmp(low, "mouse", 5) == 0 && low[5] >= '1' && low[5] <= '5' && !low[6])
        return 513 + low[5] - '1';
    static const struct {
        const char *n;
        int c;
    } k_alias[] = {
        {"enter", 40},     {"return", 40}, {"tab", 43},    {"space", 44},     {"lshift", 225},
        {"rshift", 229},   {"lctrl", 224}, {"rctrl", 228}, {"lalt", 226},     {"ralt", 230},
        {"backslash", 49}, {"escape", 41}, {"esc", 41},    {"backspace", 42},
    };
    for (const auto &a : k_alias)
        if (strcmp(low, a.n) == 0) return a.c;
    return 0;
}

int kbp_order(const char *a, const char *b) { return strcasecmp(a, b); }

// The name becomes part of a path, so path separators are outside the permitted characters. The
// same check runs when writing a profile and when listing a folder, so a file that could not have
// been saved here is not listed either.
int kbp_check_name(const char *name) {
    if (!name) return 1;
    size_t n = strlen(name);
    if (n < 1 || n > 32) return 1;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)name[i];
        if (!(isalnum(c) || c == ' ' || c == '(' || c == ')' || c == '+' || c == '-' || c == '.' ||
              c == '_'))
            return 1;
    }
    // A leading dot would hide the file on Unix, and Windows drops trailing dots and spaces, which
    // would change the name.
    if (name[0] == ' ' || name[0] == '.' || name[n - 1] == ' ' || name[n - 1] == '.') return 1;
    // Windows device names, alone or before a dot.
    size_t stem = strcspn(name, ".");
    // Compares everything before the first dot, so "con" and "CON.old" are refused while "console"
    // passes.
    auto dev = [&](const char *d, size_t len) {
        return stem == len && strncasecmp(name, d, len) == 0;
    };
    if (dev("con", 3) || dev("prn", 3) || dev("aux", 3) || dev("nul", 3)) return 1;
    if (stem == 4 && (strncasecmp(name, "com", 3) == 0 || strncasecmp(name, "lpt", 3) == 0) &&
        isdigit((unsigned char)name[3]))
        return 1;
    // "Default" stands for the built-in keys in the list and in vui_kbp_in_use, so no file may
    // take it in any letter case.
    if (strcasecmp(name, "Default") == 0) return 2;
    return 0;
}

// Returns the sorted profile names without ".ini". A missing or unreadable folder counts as empty,
// and files whose names fail kbp_check_name are skipped.
int kbp_files(const char *folder, char names[kKbpMaxFiles][kKbpNameLen]) {
    if (!folder || !*folder) return 0;
    DIR *d = opendir(folder);
    if (!d) return 0;
    std::vector<std::string> found;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() < 5 || strcasecmp(n.c_str() + n.size() - 4, ".ini") != 0) continue;
        std::string stem = n.substr(0, n.size() - 4);
        if (stem.empty() || stem.size() > 32 || kbp_check_name(stem.c_str()) != 0) continue;
        found.push_back(stem);
        // Keeps the result within names. Sorting comes later, so in a fuller folder the order of
        // readdir decides which files are kept.
        if (found.size() >= kKbpMaxFiles) break;
    }
    closedir(d);
    std::sort(found.begin(), found.end(), [](const std::string &a, const std::string &b) {
        return kbp_order(a.c_str(), b.c_str()) < 0;
    });
    for (size_t i = 0; i < found.size(); ++i)
        snprintf(names[i], kKbpNameLen, "%s", found[i].c_str());
    return (int)found.size();
}

// Fills keys with buttons x slots codes, button by button, and returns 1. On 0 the caller's array
// is untouched, because the parsing works on a separate table.
int kbp_generic_read(const KeyboardAdapter *a, int player, const char *file, int *keys) {
    if (!a || !keys || a->buttons < 1 || a->buttons > 32 || a->slots < 1 || a->slots > 2) return 0;
    const int per = a->buttons * a->slots;
    std::vector<int> table(8 * per);
    // Starting from the defaults lets a profile leave buttons out. Sections beyond the adapter's
    // player count start from player 0's defaults.
    for (int p = 0; p < 8; ++p)
        for (int b = 0; b < a->buttons; ++b)
            for (int s = 0; s < a->slots; ++s)
                table[p * per + b * a->slots + s] =
                    a->def ? a->def(a, p < a->players ? p : 0, b, s) : 0;
    std::string text;
    if (!input_file_read_whole(file, &text)) return 0;
    int present[8] = {0}, lines[8] = {0};
    int cur = -1;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_trim(raw.substr(0, 255));
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            cur = -1;
            // Only the exact headers "[player1]" to "[player8]" open a section. After any other
            // header cur stays -1 and the lines below it are ignored.
            if (line.size() == 9 && line.compare(0, 7, "[player") == 0 && line[7] >= '1' &&
                line[7] <= '8' && line[8] == ']') {
                cur = line[7] - '1';
                present[cur] = 1;
            }
            continue;
        }
        size_t eq = line.find('=');
        if (cur < 0 || eq == std::string::npos) continue;
        std::string label = input_trim(line.substr(0, eq));
        for (int b = 0; b < a->buttons; ++b) {
            if (!a->label_ids || !a->label_ids[b] ||
                strcasecmp(label.c_str(), a->label_ids[b]) != 0)
                continue;
            std::string first, second;
            input_split_key_pair(line.substr(eq + 1), &first, &second);
            // An unknown name stores 0, so a line can unbind a button that has a default. Such a
            // line still counts as recognised.
            table[cur * per + b * a->slots] = kbp_scancode_of(a, first.c_str());
            if (a->slots == 2)
                table[cur * per + b * a->slots + 1] = kbp_scancode_of(a, second.c_str());
            ++lines[cur];
            break;
        }
    }
    // Falls back to [player1] when the player has no section of their own. For player 2 and a file
    // holding only [player1], present[2] is 0 and present[0] is 1, so use becomes 0. A chosen
    // section without one recognised line makes the read fail.
    int use = player >= 0 && player < 8 && present[player] ? player : present[0] ? 0 : -1;
    if (use < 0 || lines[use] == 0) return 0;
    memcpy(keys, &table[use * per], sizeof(int) * per);
    return 1;
}

// Writes the keys under [player1] whichever player they come from; the fallback in
// kbp_generic_read then lets any player load them.
int kbp_write_profile(const KeyboardAdapter *a, const char *bindings_file, int player,
                      const char *folder, const char *name, const char *console_name) {
    if (!a || !a->get || !folder || !*folder || kbp_check_name(name) != 0) return 0;
    // Only for the "snes" adapter does kbp_scancode_of read mouse names back; for others a mouse
    // code is written as "None".
    bool mouse = a->id && strcmp(a->id, "snes") == 0;
    std::string o;
    char line[256];
    snprintf(line, sizeof line, "# %s keyboard profile: one player's keys. The file name is the\n",
             console_name ? console_name : a->id);
    o += line;
    o += "# profile's name. Values are SDL key names, which name a key by its\n";
    // With two slots the added line starts with ';', which kbp_generic_read skips just like '#'.
    snprintf(line, sizeof line, "# place on the keyboard; \"None\" leaves an input unbound%s.\n",
             a->slots == 2 ? "\n; a second name after a comma is the alternate key" : "");
    o += line;
    o += "\n[player1]\n";
    for (int b = 0; b < a->buttons; ++b) {
        std::string k0 = key_file_name(a->get(a, bindings_file, player, b, 0), mouse);
        if (a->slots == 2) {
            std::string k1 = key_file_name(a->get(a, bindings_file, player, b, 1), mouse);
            snprintf(line, sizeof line, "%-9s = %s, %s\n", a->label_ids[b], k0.c_str(), k1.c_str());
        } else {
            snprintf(line, sizeof line, "%-9s = %s\n", a->label_ids[b], k0.c_str());
        }
        o += line;
    }
    char path[1200];
    snprintf(path, sizeof path, "%s%c%s.ini", folder, '/', name);
    int ok = input_file_write_atomic(path, o);
    // Without this, vui_kbp_in_use could go on giving an answer found before this file existed or
    // changed.
    if (ok) vui_kbp_bump_generation();
    return ok;
}

// The adapter's own variable names the folder outright; the shared variable names a parent to
// which the adapter id is added. After those come XDG_CONFIG_HOME and then HOME with ".config".
// The result is an empty string when none is set, and the folder is not created here.
const char *vui_kbp_dir(const KeyboardAdapter *a) {
    static char s_dir[1024];
    s_dir[0] = 0;
    if (!a || !a->id || !*a->id) return s_dir;
    std::string out;
    const char *env = a->profile_env ? getenv(a->profile_env) : nullptr;
    const char *vui = getenv("VESSA_UI_KEYBOARD_PROFILES_DIR");
    if (env && *env) {
        out = env;
    } else if (vui && *vui) {
        out = std::string(vui) + "/" + a->id;
    } else {
        std::string sub = a->profile_subpath ? a->profile_subpath
                                             : std::string("vessa-ui/keyboard-profiles/") + a->id;
        const char *xdg = getenv("XDG_CONFIG_HOME");
        const char *home = getenv("HOME");
        if (xdg && *xdg) out = std::string(xdg) + "/" + sub;
        else if (home && *home) out = std::string(home) + "/.config/" + sub;
        else return s_dir;
    }
    // A path that does not fit gives an empty string, since a shortened one would name a different
    // folder.
    if (out.size() >= sizeof s_dir) return s_dir;
    snprintf(s_dir, sizeof s_dir, "%s", out.c_str());
    return s_dir;
}

int vui_kbp_list(const char *folder) {
    char names[kKbpMaxFiles][kKbpNameLen];
    int n = kbp_files(folder, names);
    snprintf(g_kb_profiles[0], kKbpNameLen, "Default");
    int count = 1;
    // There is room for 63 files after "Default", fewer than kbp_files can return; the rest are
    // left out of the list.
    for (int i = 0; i < n && count < kKbpMaxProfiles; ++i)
        snprintf(g_kb_profiles[count++], kKbpNameLen, "%.32s", names[i]);
    g_kb_profile_count = count;
    return count;
}

namespace {
// Requires the same button and slot ranges as kbp_generic_read, and label_ids because that reader
// matches lines by label.
bool adapter_usable(const KeyboardAdapter *a) {
    return a && a->id && a->get && a->def && a->apply && a->label_ids && a->buttons >= 1 &&
           a->buttons <= 32 && a->slots >= 1 && a->slots <= 2;
}

// The order, all slots of a button before the next button, must equal the layout kbp_generic_read
// returns, because vui_kbp_in_use compares the two lists directly.
void current_keys(const KeyboardAdapter *a, const char *file, int player, std::vector<int> *keys) {
    keys->clear();
    for (int b = 0; b < a->buttons; ++b)
        for (int s = 0; s < a->slots; ++s) keys->push_back(a->get(a, file, player, b, s));
}

// Each key code as 4 little-endian bytes.
uint32_t fnv1a(const std::vector<int> &keys) {
    uint32_t h = kFnv32Basis;
    for (int v : keys) {
        const uint8_t bytes[4] = {uint8_t(v), uint8_t(uint32_t(v) >> 8), uint8_t(uint32_t(v) >> 16),
                                  uint8_t(uint32_t(v) >> 24)};
        h = fnv1a32(bytes, sizeof bytes, h);
    }
    return h;
}
}  // namespace

uint32_t kbp_keys_hash(const KeyboardAdapter *a, const char *file, int player) {
    std::vector<int> keys;
    current_keys(a, file, player, &keys);
    return fnv1a(keys);
}

// Returns "Default", a profile name, or an empty string when nothing matches or the arguments are
// unusable. Code that changes profile files must call vui_kbp_bump_generation, or an old answer
// may be repeated.
const char *vui_kbp_in_use(const KeyboardAdapter *a, const char *folder, const char *file,
                           int player) {
    static char s_answer[kKbpNameLen];
    s_answer[0] = 0;
    if (!adapter_usable(a) || player < 0 || player >= a->players || player >= 8) return s_answer;
    std::vector<int> keys;
    current_keys(a, file, player, &keys);
    uint32_t hash = fnv1a(keys);
    InUseEntry &e = s_in_use[player];
    const char *fold = folder ? folder : "";
    const char *bind = file ? file : "";
    // The current keys are read before this test, so a changed binding is noticed without a bump.
    // A hit saves the folder listing and the reading of profiles.
    if (e.valid && e.generation == s_generation && e.hash == hash &&
        strcmp(e.adapter_id, a->id) == 0 && strcmp(e.folder, fold) == 0 &&
        strcmp(e.bindings, bind) == 0) {
        snprintf(s_answer, sizeof s_answer, "%s", e.answer);
        return s_answer;
    }
    bool is_def;
    if (a->is_default) {
        is_def = a->is_default(a, file, player) != 0;
    } else {
        is_def = true;
        size_t i = 0;
        for (int b = 0; b < a->buttons; ++b)
            for (int s = 0; s < a->slots; ++s) is_def &= keys[i++] == a->def(a, player, b, s);
    }
    if (is_def) {
        snprintf(s_answer, sizeof s_answer, "Default");
    } else {
        // The folder's own sorted listing; the launcher's shown list is left alone.
        static char names[kKbpMaxFiles][kKbpNameLen];
        int n = kbp_files(fold, names);
        // Stops at the first match, so of two profiles with the same keys the one sorted first is
        // named. Finding none leaves the answer empty, and that is cached too.
        for (int i = 0; i < n && !s_answer[0]; ++i) {
            char path[1200];
            snprintf(path, sizeof path, "%.1100s/%.32s.ini", fold, names[i]);
            bool match;
            if (a->matches_file) {
                match = a->matches_file(a, file, player, path) != 0;
            } else {
                std::vector<int> got(keys.size());
                match = kbp_generic_read(a, player, path, got.data()) && got == keys;
            }
            if (match) snprintf(s_answer, sizeof s_answer, "%.32s", names[i]);
        }
    }
    e.valid = 1;
    e.generation = s_generation;
    e.hash = hash;
    snprintf(e.adapter_id, sizeof e.adapter_id, "%s", a->id);
    snprintf(e.folder, sizeof e.folder, "%s", fold);
    snprintf(e.bindings, sizeof e.bindings, "%s", bind);
    snprintf(e.answer, sizeof e.answer, "%s", s_answer);
    return s_answer;
}

// Lets a caller notice changed keys by comparing numbers. Players count from 1 here and from 0 in
// kbp_keys_hash; 0 is returned without an adapter or for a player out of range.
uint32_t launcher_binds_kb_keys_stamp(const LauncherBindsModel *model, int player) {
    const char *file = nullptr;
    const KeyboardAdapter *a = kb_adapter(model, &file);
    if (!a || player < 1 || player > a->players) return 0;
    // The FNV-1a starting value, which is the hash of an empty key list.
    if (a->buttons <= 0) return 2166136261u;
    return kbp_keys_hash(a, file, player - 1);
}
