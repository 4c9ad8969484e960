/*
 * Keeps N64 bindings in one in-memory store and SNES pad orders purely in the launcher's config
 * file. The N64 half fills its store from a text file on first use, answers queries from memory
 * and rewrites the whole file when keys are applied. The SNES half holds no state: a button change
 * reads the player's comma-separated list, replaces one entry and writes the list back. Both
 * halves lay down defaults before parsing, so missing or unusable input leaves the defaults
 * standing.
 */
#include "input/binds/consoles/kb_n64_snes.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/binds/input_file.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"

// The index here is the row number used by both default tables, the store and the flat array given
// to kb6_apply, so reordering one means reordering all. The strings are also the names in the
// saved file; a renamed input no longer matches its old lines.
const char *const kN64InputKey[kN64Inputs] = {
    "A",         "B",          "Z",        "START",      "DPAD_UP",    "DPAD_DOWN",
    "DPAD_LEFT", "DPAD_RIGHT", "L",        "R",          "C_UP",       "C_DOWN",
    "C_LEFT",    "C_RIGHT",    "STICK_UP", "STICK_DOWN", "STICK_LEFT", "STICK_RIGHT"};
// Unbound field: kind 0 with value -1, the same pair the loader and kb6_apply store.
#define NF \
    { 0, -1 }
// Kind 1 is a key with its scancode. Row 2 (Z) has two, saved as kb.Z.0=key:225 and kb.Z.1=key:44.
const N64Field kN64DefaultsKb[kN64Inputs][2] = {
    {{1, 27}, NF}, {{1, 29}, NF}, {{1, 225}, {1, 44}}, {{1, 40}, {1, 88}}, {{1, 82}, NF},
    {{1, 81}, NF}, {{1, 80}, NF}, {{1, 79}, NF},       {{1, 20}, NF},      {{1, 8}, NF},
    {{1, 12}, NF}, {{1, 14}, NF}, {{1, 13}, NF},       {{1, 15}, NF},      {{1, 26}, NF},
    {{1, 22}, NF}, {{1, 4}, NF},  {{1, 7}, NF}};
// Kinds 2, 3 and 4 are button, axis+ and axis-, so the C_UP entry {4, 3} is saved as axis-:3.
const N64Field kN64DefaultsPad[kN64Inputs][2] = {
    {{2, 0}, NF},  {{2, 1}, NF},  {{3, 4}, {3, 5}}, {{2, 6}, NF},  {{2, 11}, NF}, {{2, 12}, NF},
    {{2, 13}, NF}, {{2, 14}, NF}, {{2, 9}, NF},     {{2, 10}, NF}, {{4, 3}, NF},  {{3, 3}, NF},
    {{4, 2}, NF},  {{3, 2}, NF},  {{4, 1}, NF},     {{3, 1}, NF},  {{4, 0}, NF},  {{3, 0}, NF}};
#undef NF

namespace {
// Static storage starts zeroed, so loaded is 0 until n64_store_ready runs.
N64Store s_n64;
// Indexed by N64Field kind for both reading and writing, so the order must match the kind numbers.
const char *const k_n64_kind_prefix[8] = {"none",  "key",    "button",   "axis+",
                                          "axis-", "joybtn", "joyaxis+", "joyaxis-"};
}  // namespace

// Hands out the live store without loading it; call n64_store_ready first if the file's contents
// are needed.
N64Store *n64_store(void) { return &s_n64; }
// Clears only the flag; the old bindings stay in memory until the next n64_store_ready reloads
// them.
void n64_store_forget(void) { s_n64.loaded = 0; }
const char *n64_path(const char *path) { return path && *path ? path : "input.cfg"; }

// Starts from the defaults, then overlays each line that parses. A skipped line leaves its field
// as it was, and an unreadable file leaves plain defaults.
void n64_load_file(const char *path) {
    memcpy(s_n64.kb, kN64DefaultsKb, sizeof s_n64.kb);
    memcpy(s_n64.pad, kN64DefaultsPad, sizeof s_n64.pad);
    std::string text;
    if (!input_file_read_whole(n64_path(path), &text)) return;
    for (const std::string &line : input_split_lines(text)) {
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Blanks around the equals sign are not stripped, so "kb.A.0 = key:4" yields the index "0
        // " and is skipped.
        std::string left = line.substr(0, eq), field = line.substr(eq + 1);
        while (!field.empty() && (field.back() == '\r' || field.back() == '\n')) field.pop_back();
        // Two separate dots are required: kb.C_UP.0 splits into kb, C_UP and 0, while a name with
        // one dot is skipped.
        size_t d1 = left.find('.'), d2 = left.rfind('.');
        if (d1 == std::string::npos || d1 == d2) continue;
        std::string dev = left.substr(0, d1), input = left.substr(d1 + 1, d2 - d1 - 1),
                    idx = left.substr(d2 + 1);
        N64Field(*set)[2] = dev == "kb" ? s_n64.kb : dev == "pad" ? s_n64.pad : nullptr;
        if (!set || (idx != "0" && idx != "1")) continue;
        int in = -1;
        for (int i = 0; i < kN64Inputs; ++i)
            if (input == kN64InputKey[i]) in = i;
        if (in < 0) continue;
        N64Field f{0, -1};
        if (field != "none") {
            size_t colon = field.find(':');
            if (colon == std::string::npos) continue;
            std::string prefix = field.substr(0, colon), num = field.substr(colon + 1);
            int kind = -1;
            for (int k = 1; k < 8; ++k)
                if (prefix == k_n64_kind_prefix[k]) kind = k;
            // strtol sets errno on overflow but does not clear it on success, so a stale value
            // would reject a good number.
            errno = 0;
            char *end = nullptr;
            long v = strtol(num.c_str(), &end, 10);
            // Rejects an unknown prefix, an empty number, trailing characters and values that
            // would not fit the int cast below.
            if (kind < 0 || num.empty() || *end || errno || v < -2147483647L || v > 2147483647L)
                continue;
            f = N64Field{kind, (int)v};
        }
        int i = idx[0] - '0';
        set[in][i] = f;
        // A first field's line replaces the whole row. With only kb.Z.0=key:5 in the file, Z loses
        // its default second key 44. The .0 line must therefore come before the .1 line, which is
        // the order n64_save_file writes.
        if (i == 0) set[in][1] = N64Field{0, -1};
    }
}

// Writes both sets from memory, so the store must be loaded first; lines the loader did not
// understand do not survive a save.
int n64_save_file(const char *path) {
    std::string o =
        "# Marrowick input bindings - managed by the launcher's\n"
        "# per-controller rebinding menu. Format: <dev>.<input>.<idx>=<field>\n"
        "#   dev:   kb (keyboard) | pad (controller, shared by all gamepads)\n"
        "#   field: key:<scancode> | button:<n> | axis+:<n> | axis-:<n> | none\n";
    for (int d = 0; d < 2; ++d) {
        const N64Field(*set)[2] = d == 0 ? s_n64.kb : s_n64.pad;
        for (int i = 0; i < kN64Inputs; ++i)
            for (int k = 0; k < 2; ++k) {
                const N64Field &f = set[i][k];
                // An unbound first field is written as "none": left out, a
                // reload would give the input its default key back. A first
                // field's line also clears the second, so an unbound second
                // needs no line.
                if (f.kind == 0 && k == 1) continue;
                char line[96];
                // The range check keeps the kind a valid index into the prefix table; anything
                // else is written as none.
                if (f.kind >= 1 && f.kind <= 7)
                    snprintf(line, sizeof line, "%s.%s.%d=%s:%d\n", d ? "pad" : "kb",
                             kN64InputKey[i], k, k_n64_kind_prefix[f.kind], f.value);
                else
                    snprintf(line, sizeof line, "%s.%s.%d=none\n", d ? "pad" : "kb",
                             kN64InputKey[i], k);
                o += line;
            }
    }
    return input_file_write_atomic(n64_path(path), o);
}

// Loads once. The first call's path decides the contents, and later paths are ignored until
// n64_store_forget. The flag is set even when the file was missing, so defaults are not reloaded
// on every query.
void n64_store_ready(const char *path) {
    if (s_n64.loaded) return;
    n64_load_file(path);
    s_n64.loaded = 1;
}

// The player is ignored because one set serves everybody. Returns 0 for a bad row or slot, an
// unbound field, or a field that is not a key, such as kb.A.0=button:3 from the file.
int kb6_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot) {
    n64_store_ready(path);
    if (row < 0 || row >= kN64Inputs || slot < 0 || slot > 1) return 0;
    const N64Field &f = s_n64.kb[row][slot];
    return f.kind == 1 && f.value > 0 ? f.value : 0;
}

// Reads the built-in table under the same rules as kb6_get, without loading or touching the store.
int kb6_def(const KeyboardAdapter *a, int player, int row, int slot) {
    if (row < 0 || row >= kN64Inputs || slot < 0 || slot > 1) return 0;
    const N64Field &f = kN64DefaultsKb[row][slot];
    return f.kind == 1 && f.value > 0 ? f.value : 0;
}

// Replaces the whole keyboard set; the pad set is kept and saved along with it. keys must hold 36
// ints, and null returns 0 with nothing changed.
int kb6_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys) {
    n64_store_ready(path);
    if (!keys) return 0;
    for (int r = 0; r < kN64Inputs; ++r)
        for (int k = 0; k < 2; ++k) {
            // Row r, slot k sits at 2 * r + k, so keys[5] is the second key of row 2 (Z). Zero or
            // a negative value unbinds.
            int v = keys[2 * r + k];
            s_n64.kb[r][k] = v > 0 ? N64Field{1, v} : N64Field{0, -1};
        }
    return n64_save_file(path);
}

// ---- SNES ----

const char *const kSnesGamepadDefaultControls[kSnesEntries] = {
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Back", "Start", "B", "A", "Y", "X", "Lb", "Rb"};
// Maps a menu row to its position in the saved list. Row 4 goes to position 6, which is B by
// default; rows 10 and 11 go to 5 and 4, Start and Back.
const int kSnesUiToGamepadConfig[kSnesEntries] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 5, 4};

namespace {
// Player 0 gives "Controls", player 1 "ControlsP2" and player 7 "ControlsP8"; a number outside 0
// to 7 falls back to player 0's key.
std::string snes_key(int player) {
    if (player <= 0 || player > 7) return "Controls";
    return "ControlsP" + std::to_string(player + 1);
}
}  // namespace

// Fills out with defaults, then overwrites from the first matching line in the section; later
// duplicates are not looked at.
void snes_gamepad_read_config_order(int player, char out[kSnesEntries][kSnesEntryLen]) {
    for (int i = 0; i < kSnesEntries; ++i)
        snprintf(out[i], kSnesEntryLen, "%s", kSnesGamepadDefaultControls[i]);
    std::string text;
    if (!input_file_read_whole(launcher_config_path(), &text)) return;
    std::string want = snes_key(player);
    bool in_map = false;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_strip_blanks(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            std::string name = input_section_name(line);
            in_map = ieq(name.c_str(), name.size(), "GamepadMap");
            continue;
        }
        size_t eq = line.find('=');
        if (!in_map || eq == std::string::npos) continue;
        std::string key = input_strip_blanks(line.substr(0, eq));
        if (!ieq(key.c_str(), key.size(), want.c_str())) continue;
        std::string value = line.substr(eq + 1);
        // Cuts a trailing comment before splitting, so it cannot become part of the last entry.
        size_t hash = value.find('#');
        if (hash != std::string::npos) value.resize(hash);
        size_t start = 0;
        for (int i = 0; i < kSnesEntries; ++i) {
            size_t comma = value.find(',', start);
            std::string item = input_strip_blanks(value.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start));
            // An empty item between commas is stored as empty, meaning unbound, and does not fall
            // back to the default. Names are cut to 47 characters plus the terminator.
            snprintf(out[i], kSnesEntryLen, "%.47s", item.c_str());
            // A short list ends here, and the positions after it keep their defaults.
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return;
    }
}

// Uses the same snes_key as the reader, so both address one line per player.
int snes_gamepad_write_controls(int player, const char *value) {
    return launcher_ini_kv_write(launcher_config_path(), "GamepadMap", snes_key(player).c_str(),
                                 value);
}

int snes_gamepad_write_config_order(int player, const char entries[kSnesEntries][kSnesEntryLen]) {
    std::string value;
    for (int i = 0; i < kSnesEntries; ++i) {
        if (i) value += ", ";
        value += entries[i];
    }
    // Twelve entries of at most 47 characters and eleven separators come to 586, so terminated
    // entries stay below this cap.
    if (value.size() > 767) value.resize(767);
    return snes_gamepad_write_controls(player, value.c_str());
}

// Writes the defaults out as an explicit line; it does not remove the player's key.
int snes_gamepad_reset_player(int player) {
    char e[kSnesEntries][kSnesEntryLen];
    for (int i = 0; i < kSnesEntries; ++i)
        snprintf(e[i], kSnesEntryLen, "%s", kSnesGamepadDefaultControls[i]);
    return snes_gamepad_write_config_order(player, e);
}

// Turns a stored name into menu text, ignoring case. Names not in the table, such as A or X, pass
// through cut to 31 characters.
void snes_gamepad_label(const char *name, char out[32]) {
    if (!name || !*name) {
        snprintf(out, 32, "(unbound)");
        return;
    }
    static const struct {
        const char *in, *out;
    } k_map[] = {
        {"L1", "L1"},
        {"Lb", "L1"},
        {"R1", "R1"},
        {"Rb", "R1"},
        {"L2", "L2"},
        {"R2", "R2"},
        {"L3", "L3"},
        {"R3", "R3"},
        {"Back", "Back"},
        {"Guide", "Guide"},
        {"Start", "Start"},
        {"DpadUp", "D-Pad Up"},
        {"DpadDown", "D-Pad Down"},
        {"DpadLeft", "D-Pad Left"},
        {"DpadRight", "D-Pad Right"},
    };
    for (const auto &m : k_map)
        if (strcasecmp(name, m.in) == 0) {
            snprintf(out, 32, "%s", m.out);
            return;
        }
    snprintf(out, 32, "%.31s", name);
}

// Kind 0 unbinds, kind 1 takes a button index, and other kinds are treated as an axis. Rejected
// input returns 0 before anything is read or written.
int snes_gamepad_set_button(LauncherBindsModel *model, int player, int row, int kind, int index,
                            int sign) {
    if (row < 0 || row >= kSnesEntries || player < 0 || player >= kLbPlayers) return 0;
    // Indexed by the incoming button number, so 9 stores "Lb"; the order must not change.
    static const char *const k_button_names[15] = {
        "A",  "B",  "X",  "Y",      "Back",     "Guide",    "Start",    "L3",
        "R3", "Lb", "Rb", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
    const char *name = nullptr;
    if (kind == 0) name = "";
    else if (kind == 1) {
        if (index < 0 || index > 14) return 0;
        name = k_button_names[index];
    } else {
        // Only axes 4 and 5 can be bound, as L2 and R2, and not in the negative direction.
        if (sign == -1) return 0;
        if (index == 4) name = "L2";
        else if (index == 5) name = "R2";
        else return 0;
    }
    char e[kSnesEntries][kSnesEntryLen];
    snes_gamepad_read_config_order(player, e);
    // The list is in saved order, so the menu row is translated first: row 10 changes entry 5.
    snprintf(e[kSnesUiToGamepadConfig[row]], kSnesEntryLen, "%s", name);
    int ok = snes_gamepad_write_config_order(player, e);
    // Labels are indexed by menu row, not by saved position, and are refreshed whatever the write
    // returned.
    if (model) snes_gamepad_label(name, model->pad_labels[player][row]);
    return ok;
}

// Looks a key up in the section named Controller. plus the guid. out is emptied first, so it holds
// a valid string on failure whenever it has room.
int snes_profile_get(const char *guid, const char *key, char *out, int size) {
    if (out && size > 0) out[0] = 0;
    if (!guid || !*guid || !key || !out || size <= 0) return 0;
    std::string text;
    if (!input_file_read_whole(launcher_config_path(), &text)) return 0;
    std::string section = std::string("Controller.") + guid;
    bool in = false;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_strip_blanks(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            std::string name = input_section_name(line);
            in = ieq(name.c_str(), name.size(), section.c_str());
            continue;
        }
        size_t eq = line.find('=');
        if (!in || eq == std::string::npos) continue;
        std::string k = input_strip_blanks(line.substr(0, eq));
        if (!ieq(k.c_str(), k.size(), key)) continue;
        std::string v = input_strip_blanks(line.substr(eq + 1));
        snprintf(out, size, "%s", v.c_str());
        // A key with an empty value returns 0, just like a missing key.
        return out[0] ? 1 : 0;
    }
    return 0;
}
