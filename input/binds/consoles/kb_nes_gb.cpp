/*
 * Keeps the keyboard bindings of two consoles in file-scope tables and keeps those in step with
 * text files. kbn_get and kbb_get load their table on first use and answer from memory afterwards;
 * the apply functions change the table and then rewrite its entries in the file. Loading puts the
 * defaults in first and lays the file over them, so an entry the file lacks keeps its default. The
 * NES side creates its file when there is none and adds absent camera keys, while loading the Game
 * Boy side writes nothing. A table stays with the path it was first loaded from, because the ready
 * functions test only the loaded flag.
 */
#include "input/binds/consoles/kb_nes_gb.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/input_file.h"
#include "input/binds/key_names.h"
#include "input/binds/launcher_ini.h"

// The position in this list is the row number in s_nes.keys, in both default tables and in the
// array kbn_apply receives, so their orders must change together. The names are lower case because
// the loader lowers a key before comparing it.
const char *const kNesKeyName[8] = {"up", "down", "left", "right", "a", "b", "start", "select"};
const int kNesDefaultsP1[8] = {82, 81, 80, 79, 29, 27, 40, 49};
const int kNesDefaultsP2[8] = {26, 22, 4, 7, 14, 15, 49, 229};
// Pairs index by index with kNesCameraKeyName: look_up starts as 96, toggle as 98.
const int kNesCameraDefaults[12] = {96, 90, 92, 94, 95, 97, 87, 86, 89, 91, 93, 98};
const char *const kNesCameraKeyName[12] = {
    "look_up", "look_down", "look_left",      "look_right",    "roll_left", "roll_right",
    "zoom_in", "zoom_out",  "sprite_smaller", "sprite_larger", "reset",     "toggle",
};
const KeyboardAdapter kKbNes = {"nes",   nullptr,     nullptr, nullptr, 4,         8,
                                1,       kNesKeyName, kbn_get, kbn_def, kbn_apply, nullptr,
                                nullptr, nullptr,     nullptr, nullptr};

namespace {

NesBindsStore s_nes;

bool file_exists(const char *path) { return input_file_exists(path) != 0; }

std::string lower_trim(const std::string &s) { return input_lower(input_trim(s)); }

}  // namespace

// Hands out the table without loading it; nes_binds_ready is the accessor that loads first.
NesBindsStore *nes_binds_store(void) { return &s_nes; }
// Clears just the flag. The old values stay readable until the next nes_binds_ready, whose init
// zeroes the whole store.
void nes_binds_forget(void) { s_nes.loaded = 0; }

// Overlays the file on whatever s_nes holds, so the caller sets the defaults beforehand. A file
// that cannot be read leaves the store as it was, and when a key is repeated the last line wins.
void nes_kb_load_ini(const char *path) {
    std::string text;
    if (!input_file_read_whole(path, &text)) return;
    enum { kNone, kPlayer, kZapper, kCamera } sec = kNone;
    int player = 0;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // Section names in any letter case, as the rewriter matches them.
            std::string name = input_lower(input_section_name(line));
            // Leaving the old section before testing the new name matters: [gamepad1] also has
            // keys such as "a" and "up", and after a player section they would overwrite that
            // player's keyboard keys.
            sec = kNone;
            // "[Player3]" arrives as "player3", seven characters ending in '3', and gives player
            // index 2. "player5" and "player10" match nothing, so their lines are skipped.
            if (name.size() == 7 && name.compare(0, 6, "player") == 0 && name[6] >= '1' &&
                name[6] <= '4') {
                sec = kPlayer;
                player = name[6] - '1';
            } else if (name == "zapper") {
                sec = kZapper;
            } else if (name == "camera") {
                sec = kCamera;
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || sec == kNone) continue;
        std::string key = lower_trim(line.substr(0, eq));
        std::string value = input_trim(line.substr(eq + 1));
        if (sec == kPlayer) {
            for (int b = 0; b < 8; ++b)
                if (key == kNesKeyName[b])
                    s_nes.keys[player][b] = nes_kb_name_to_scancode(value.c_str());
        } else if (sec == kZapper) {
            std::string v = input_lower(value);
            // Any other word, "on" included, switches the setting off.
            int on = v == "true" || v == "1" || v == "yes";
            if (key == "mouse") s_nes.zapper_mouse = on;
            else if (key == "crosshair") s_nes.zapper_crosshair = on;
        } else {
            // Only the camera section can get here, as lines outside a known section were dropped
            // above.
            for (int c = 0; c < 12; ++c)
                if (key == kNesCameraKeyName[c]) {
                    s_nes.camera[c] = nes_kb_name_to_scancode(value.c_str());
                    // Marks the line as present whatever its value, so that init adds absent lines
                    // and does not replace a choice the user made.
                    s_nes.camera_seen[c] = 1;
                }
        }
    }
}

namespace {
std::string nes_name(int key) { return key_file_name(key, false); }

// Builds the text of a new file from the current s_nes values, so the defaults must already be in
// place. Players 3 and 4 get no section here; kbn_apply names theirs when it saves them.
std::string fresh_nes_file() {
    std::string o;
    o += "# NES Controller Keybinds\n# Edit key names to customize. Use SDL key names.\n";
    o += "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n";
    o += "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n\n";
    static const int k_file_order[8] = {4, 5, 7, 6,
                                        0, 1, 2, 3};  // a, b, select, start, up, down, left, right
    for (int p = 0; p < 2; ++p) {
        o += "[player" + std::to_string(p + 1) + "]\n";
        for (int i : k_file_order)
            o += std::string(kNesKeyName[i]) + " = " + nes_name(s_nes.keys[p][i]) + "\n";
        o += "\n";
    }
    o += "[zapper]\n# Mouse as the Zapper light gun (default on for Zapper games):\n";
    o += "# left click = trigger, mouse position = aim.  Set false to disable.\n";
    o += std::string("mouse = ") + (s_nes.zapper_mouse ? "true" : "false") + "\n";
    o += "# Show a crosshair at the aim point (and hide the OS cursor).\n";
    o += std::string("crosshair = ") + (s_nes.zapper_crosshair ? "true" : "false") + "\n\n";
    o += "[camera]\n# Optional Voxel/3D camera keys. Gamepad look defaults to the right stick.\n";
    for (int c = 0; c < 12; ++c)
        o += std::string(kNesCameraKeyName[c]) + " = " + nes_name(s_nes.camera[c]) + "\n";
    o += "\n";
    o += "# Gamepad bindings (SDL game-controller button names).\n";
    o += "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n";
    o += "# Valid names: a b x y back start guide leftshoulder rightshoulder\n";
    o += "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n";
    o += "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n";
    o += "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n\n";
    for (int g = 1; g <= 2; ++g) {
        o += "[gamepad" + std::to_string(g) + "]\n";
        // Fixed text, not taken from the store. nes_kb_load_ini passes over the gamepad sections.
        o += "a = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = "
             "dpleft\n"
             "right = dpright\ndeadzone = 16000\nanalog = true\n\n";
    }
    return o;
}
}  // namespace

int vui_nes_binds_init(const char *path) {
    // Players 3 and 4 have no defaults and stay at 0 after this. It also clears camera_seen,
    // without which a reload would take marks from the earlier file.
    memset(&s_nes, 0, sizeof s_nes);
    s_nes.zapper_mouse = s_nes.zapper_crosshair = 1;
    memcpy(s_nes.keys[0], kNesDefaultsP1, sizeof kNesDefaultsP1);
    memcpy(s_nes.keys[1], kNesDefaultsP2, sizeof kNesDefaultsP2);
    memcpy(s_nes.camera, kNesCameraDefaults, sizeof kNesCameraDefaults);
    int ok = 1;
    if (file_exists(path)) {
        nes_kb_load_ini(path);
        // A file from before the camera keys gets the missing ones, in one rewrite.
        std::string names[12];
        // values points into the strings in names, so names has to be a fixed array that outlives
        // the write; strings that moved in a growing container could leave these pointers
        // dangling.
        const char *keys[12], *values[12];
        int missing = 0;
        for (int c = 0; c < 12; ++c) {
            if (s_nes.camera_seen[c]) continue;
            names[missing] = nes_name(s_nes.camera[c]);
            keys[missing] = kNesCameraKeyName[c];
            values[missing] = names[missing].c_str();
            ++missing;
        }
        if (missing) ok = launcher_ini_kv_write_all(path, "camera", keys, values, missing);
    } else if (path && *path) {
        ok = input_file_write_atomic(path, fresh_nes_file());
    }
    // Set even when the write failed. The store is usable in memory, and nes_binds_ready will not
    // try the file again; the failure shows only in the return value.
    s_nes.loaded = 1;
    return ok;
}

NesBindsStore *nes_binds_ready(const char *path) {
    if (!s_nes.loaded) vui_nes_binds_init(path);
    return &s_nes;
}

int kbn_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot) {
    nes_binds_ready(path);
    // The slot is ignored because the NES table has one key per button. A player or row outside
    // the table reads as 0.
    return player >= 0 && player < 4 && row >= 0 && row < 8 ? s_nes.keys[player][row] : 0;
}

int kbn_def(const KeyboardAdapter *a, int player, int row, int slot) {
    if (row < 0 || row >= 8) return 0;
    if (player == 0) return kNesDefaultsP1[row];
    if (player == 1) return kNesDefaultsP2[row];
    // Players 3 and 4 report 0, matching the zeroed rows init gives them.
    return 0;
}

int kbn_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys) {
    nes_binds_ready(path);
    int rows = a ? a->buttons : 8;
    if (player < 0 || player >= 4 || !keys) return rows;
    char section[16];
    // Sections count from 1 while players count from 0: player 2 is saved under "player3", which
    // the loader turns back into 2.
    snprintf(section, sizeof section, "player%d", player + 1);
    std::string names[8];
    const char *values[8];
    int count = 0;
    // The second bound keeps an adapter with more than eight buttons from running past names,
    // values and the store row.
    for (; count < rows && count < 8; ++count) {
        s_nes.keys[player][count] = keys[count];
        names[count] = nes_name(keys[count]);
        values[count] = names[count].c_str();
    }
    const int ok =
        count == 0 || launcher_ini_kv_write_all(path, section, kNesKeyName, values, count);
    return ok ? rows : 0;  // a failed write is reported, not counted as applied
}

// ---- Game Boy ----

const char *const kGbActionName[8] = {"up", "down", "left", "right", "a", "b", "start", "select"};
// Indexed by row, then slot. A 0 marks an empty place, as in slot 1 of "start".
const int kGbDefaults[8][2] = {{82, 26}, {81, 22}, {80, 4}, {79, 7},
                               {29, 13}, {27, 14}, {40, 0}, {42, 229}};
const KeyboardAdapter kKbGb = {"gb",    nullptr,       nullptr, nullptr, 1,         8,
                               2,       kGbActionName, kbb_get, kbb_def, kbb_apply, nullptr,
                               nullptr, nullptr,       nullptr, nullptr};
// Uses the same functions as kKbGb and therefore the same s_gb table: a key changed through one
// adapter is seen through the other.
const KeyboardAdapter kKbGbc = {"gbc",   nullptr,       nullptr, nullptr, 1,         8,
                                2,       kGbActionName, kbb_get, kbb_def, kbb_apply, nullptr,
                                nullptr, nullptr,       nullptr, nullptr};

namespace {
int s_gb[8][2];
int s_gb_loaded;
}  // namespace

void gb_binds_defaults(void) { memcpy(s_gb, kGbDefaults, sizeof s_gb); }
void gb_binds_forget(void) { s_gb_loaded = 0; }
int gb_binds_key(int row, int slot) {
    return row >= 0 && row < 8 && slot >= 0 && slot < 2 ? s_gb[row][slot] : 0;
}

void gb_binds_place(int row, int slot, int key) {
    if (row < 0 || row >= 8 || slot < 0 || slot > 1) return;
    // 0 is the empty mark and may stand in many places at once, so only a real key is removed
    // elsewhere.
    if (key > 0)
        for (int r = 0; r < 8; ++r)
            for (int s = 0; s < 2; ++s)
                if ((r != row || s != slot) && s_gb[r][s] == key) s_gb[r][s] = 0;
    s_gb[row][slot] = key;
}

namespace {
// Row 4, slot 1 gives "keyboard.a.1". Loader and writer both build names here, which keeps them in
// agreement.
std::string gb_key_name(int row, int slot) {
    return std::string("keyboard.") + kGbActionName[row] + "." + std::to_string(slot);
}
}  // namespace

void gb_load_prefs(const char *path) {
    std::string text;
    if (!input_file_read_whole(path, &text)) return;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = raw.substr(input_skip_blanks(raw));
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = input_trim(line.substr(0, eq));
        std::string value = input_trim(line.substr(eq + 1));
        for (int r = 0; r < 8; ++r)
            for (int s = 0; s < 2; ++s) {
                if (key != gb_key_name(r, s)) continue;
                if (value.compare(0, 4, "key:") == 0) {
                    // strtol reports an overflow through errno and does not reset it on success,
                    // so an old error would make a good number look bad.
                    errno = 0;
                    char *end = nullptr;
                    long v = strtol(value.c_str() + 4, &end, 10);
                    // Takes a whole number from 0 to 511. "key:", "key:12x" and "key:600" are
                    // passed over, and the place keeps its earlier value.
                    if (!errno && end != value.c_str() + 4 && !*end && v >= 0 && v <= 511)
                        s_gb[r][s] = (int)v;
                } else if (value == "none") {
                    s_gb[r][s] = 0;
                }
            }
    }
}

// Duplicates can arise here because a file may give a key to one place while another still holds
// it by default. They are settled in memory, without a write.
void vui_gb_binds_init(const char *path) {
    gb_binds_defaults();
    if (path && *path) gb_load_prefs(path);
    // One key per place: a place the user changed from its default keeps the
    // key, then slot 0 over slot 1, then the lower row.
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 2; ++s) {
            int key = s_gb[r][s];
            if (!key) continue;
            int best_r = -1, best_s = -1, best_rank = 1 << 30;
            for (int r2 = 0; r2 < 8; ++r2)
                for (int s2 = 0; s2 < 2; ++s2) {
                    if (s_gb[r2][s2] != key) continue;
                    // Lowest rank wins, and no two places share one. If the file puts 82 on b slot
                    // 1, that place ranks 0 + 10 + 5 = 15, while up slot 0, where 82 is the
                    // default, ranks 100; b keeps the key and up loses it.
                    int rank = (kGbDefaults[r2][s2] == key ? 1 : 0) * 100 + s2 * 10 + r2;
                    if (rank < best_rank) {
                        best_rank = rank;
                        best_r = r2;
                        best_s = s2;
                    }
                }
            for (int r2 = 0; r2 < 8; ++r2)
                for (int s2 = 0; s2 < 2; ++s2)
                    if (s_gb[r2][s2] == key && (r2 != best_r || s2 != best_s)) s_gb[r2][s2] = 0;
        }
    s_gb_loaded = 1;
}

void gb_binds_ready(const char *path) {
    if (!s_gb_loaded) vui_gb_binds_init(path);
}

// Edits the existing text rather than replacing it, so unrelated lines in the shared file stay. If
// reading for the rewrite fails, it returns 0 before anything is written.
int gb_write_prefs(const char *path) {
    std::string text;
    if (input_file_read_for_rewrite(path, &text) < 0) return 0;
    std::vector<std::string> lines = input_split_lines(text);
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 2; ++s) {
            std::string key = gb_key_name(r, s);
            std::string line =
                s_gb[r][s] ? key + "=key:" + std::to_string(s_gb[r][s]) : key + "=none";
            bool done = false;
            for (std::string &l : lines)
                if (input_is_entry_line(l, key)) {
                    l = line;
                    done = true;
                    break;
                }
            if (!done) lines.push_back(line);
        }
    return input_file_write_atomic(path, input_join_lines(lines));
}

int kbb_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot) {
    gb_binds_ready(path);
    return gb_binds_key(row, slot);
}

int kbb_def(const KeyboardAdapter *a, int player, int row, int slot) {
    return row >= 0 && row < 8 && slot >= 0 && slot < 2 ? kGbDefaults[row][slot] : 0;
}

// Replaces the whole table with keys, laid out row by row with a->slots entries per row. Returns 0
// without a path, although the table in memory has changed.
int kbb_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys) {
    bool has_path = path && *path;
    gb_binds_ready(has_path ? path : nullptr);
    if (!keys) return 0;
    memset(s_gb, 0, sizeof s_gb);
    // With one slot per row the second slots stay cleared, and row 3 is read from keys[3]; with
    // two, its slot 1 is keys[7].
    int per = a ? a->slots : 2;
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 2 && s < per; ++s) {
            int k = keys[r * per + s];
            // Values outside 1 to 511 leave the place empty. If a key occurs twice in the array
            // the later place keeps it, since gb_binds_place clears the earlier one.
            if (k >= 1 && k <= 511) gb_binds_place(r, s, k);
        }
    // Written once with the final table: the file never holds the cleared
    // intermediate state.
    return has_path ? gb_write_prefs(path) : 0;
}
