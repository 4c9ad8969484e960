/*
 * Keeps the players' keyboard keys in two separate in-memory stores, one for a generic pad of 16
 * buttons and one for the PlayStation pad, each backed by an ini file. The generic store starts
 * with defaults, takes its file from generic_binds_prepare and is reached through tables that turn
 * an adapter's rows into generic buttons. The PlayStation store is loaded by the first adapter
 * hook that needs it, and the hooks that change keys rewrite the file with all players. In both
 * stores key 0 means unbound. The state is plain statics without a lock.
 */
#include "input/binds/consoles/kb_generic_psx.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "input/binds/input_file.h"
#include "input/binds/key_names.h"

// The position is the button number used by s_default_binds, s_generic and the index tables. Keys
// read from a file are lowercased before the compare, so names here must be lowercase.
const char *const s_buttons_names[kGenericButtons] = {
    "a",  "b",    "x",    "y",     "l",  "r",  "start", "select",
    "up", "down", "left", "right", "l2", "r2", "l3",    "r3"};
// In the order of s_buttons_names: 40 is the scancode for start, and the two zeros at the end
// leave l3 and r3 unbound.
const int s_default_binds[kGenericButtons] = {27, 29, 22, 4,  6,  25, 40, 229,
                                              82, 81, 80, 79, 20, 8,  0,  0};
// Adapter row to generic button: rows 0 to 3 give 8 to 11, the directions, and row 4 gives 0,
// which is a. The shorter tables below leave buttons out: kGbaKbIndex has no 2 or 3 (x, y),
// k3doKbIndex no 3 (y).
const int32_t kKbIndexSnes[12] = {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};
const int32_t kGbaKbIndex[10] = {8, 9, 10, 11, 0, 1, 4, 5, 6, 7};
const int32_t k3doKbIndex[11] = {8, 9, 10, 11, 0, 1, 2, 4, 5, 6, 7};

namespace {
int s_generic[kGenericPlayers][kGenericButtons];
std::string s_ini_path;
// Set once generic_binds_prepare has accepted a path; while it is 0, kbk_apply changes keys in
// memory but does not save them.
int s_path_valid;
// Remembers which later players had a section in the file last read, so that write_defaults keeps
// it even when its keys are all unbound.
unsigned s_present_mask;  // bit n-3 for player n

// Fills the store during static initialization, so reads find the defaults even without
// generic_binds_prepare. It must stay below s_ini_path, which its constructor clears: objects in
// one file are constructed in order of declaration.
struct GenericInit {
    GenericInit() { generic_binds_forget(); }
} s_generic_init;
}  // namespace

// Returns to the start-up state in memory only; the file is left alone. The first two players get
// the defaults, later ones no keys.
void generic_binds_forget(void) {
    for (int p = 0; p < kGenericPlayers; ++p)
        for (int b = 0; b < kGenericButtons; ++b) s_generic[p][b] = p < 2 ? s_default_binds[b] : 0;
    s_ini_path.clear();
    s_path_valid = 0;
    s_present_mask = 0;
}

int generic_binds_path_valid(void) { return s_path_valid; }
const char *generic_binds_path(void) { return s_ini_path.c_str(); }
int generic_binds_key(int p, int b) {
    return p >= 0 && p < kGenericPlayers && b >= 0 && b < kGenericButtons ? s_generic[p][b] : 0;
}
// Changes memory only; the key reaches the file with the next write_defaults. An index out of
// range is ignored.
void generic_binds_set_key(int p, int b, int key) {
    if (p >= 0 && p < kGenericPlayers && b >= 0 && b < kGenericButtons) s_generic[p][b] = key;
}
void generic_binds_reset_player(int p) {
    if (p < 0 || p >= kGenericPlayers) return;
    for (int b = 0; b < kGenericButtons; ++b) s_generic[p][b] = p < 2 ? s_default_binds[b] : 0;
}

// Null or empty selects keybinds.ini in the working directory. A path over 4095 characters is
// refused: the keys in memory stay, but kbk_apply can no longer save them.
void generic_binds_prepare(const char *path) {
    if (path && strlen(path) > 4095) {
        s_ini_path.clear();
        s_path_valid = 0;
        fprintf(stderr, "[Keybinds] Host keyboard-bind path is too long\n");
        return;
    }
    s_ini_path = path && *path ? path : "keybinds.ini";
    s_path_valid = 1;
    load_current_ini();
}

// Lays the file over the store without resetting it, so a button the file does not name keeps the
// key it had before the load.
void load_current_ini(void) {
    s_present_mask = 0;
    std::string text;
    if (!input_file_read_whole(s_ini_path.c_str(), &text)) {
        write_defaults();
        return;
    }
    int player = -1;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            std::string name = input_section_name(line);
            // An unknown section also ends the one before it, so its lines are skipped instead of
            // landing on the previous player.
            player = -1;
            if (name == "player1") player = 0;
            else if (name == "player2") player = 1;
            else if (name.size() == 7 && name.compare(0, 6, "player") == 0 && name[6] >= '3' &&
                     name[6] <= '8') {
                // For player3, '3' - '1' gives index 2, and the bit set is 1 << 0.
                player = name[6] - '1';
                s_present_mask |= 1u << (player - 2);
            }
            continue;
        }
        // The first = divides the line, so in "y = =" the value is the key name "=".
        size_t eq = line.find('=');
        if (eq == std::string::npos || player < 0) continue;
        std::string key = input_lower(input_trim(line.substr(0, eq)));
        std::string value = input_trim(line.substr(eq + 1));
        for (int b = 0; b < kGenericButtons; ++b)
            if (key == s_buttons_names[b])
                s_generic[player][b] =
                    value.empty() ? 0 : generic_kb_name_to_scancode(value.c_str());
    }
    printf("[Keybinds] Loaded %s\n", s_ini_path.c_str());
}

void write_player_section(std::string *out, const char *section, const int *keys) {
    *out += std::string("[") + section + "]\n";
    for (int b = 0; b < kGenericButtons; ++b) {
        char line[96];
        snprintf(line, sizeof line, "%-7s = %s\n", s_buttons_names[b],
                 key_file_name(keys[b], true).c_str());
        *out += line;
    }
    *out += "\n";
}

// Writes the keys now in the store, which are the defaults only while nothing has changed them.
// Returns 0 without a path or when the write fails.
int write_defaults(void) {
    if (s_ini_path.empty()) return 0;
    std::string o =
        "# Controller Keybinds\n"
        "# Edit values to customize. Restart the game to apply.\n"
        "# Use SDL key names. Common: A B C ... Z, 0-9, F1-F12, Up Down Left Right,\n"
        "# Return, Tab, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl,\n"
        "# Backspace, Escape, Backslash. Use \"None\" to leave a button unbound.\n"
        "#\n"
        "# l2/r2/l3/r3 are only used by systems with a deeper button set than\n"
        "# SNES (e.g. PSX L2/R2 shoulders, L3/R3 stick clicks); harmless if unused.\n"
        "#\n"
        "# Both players default to the same keys. Only a player whose Input\n"
        "# source is Keyboard reads them, so this is not a conflict unless you\n"
        "# put BOTH players on the keyboard -- rebind one if you do.\n\n";
    for (int p = 0; p < kGenericPlayers; ++p) {
        bool any = false;
        for (int b = 0; b < kGenericButtons; ++b) any |= s_generic[p][b] != 0;
        // Players 1 and 2 are written in any case; a later one is left out if it has no key and
        // had no section. Testing p >= 2 first keeps the shift count from going negative.
        if (p >= 2 && !any && !(s_present_mask & (1u << (p - 2)))) continue;
        char name[16];
        snprintf(name, sizeof name, "player%d", p + 1);
        write_player_section(&o, name, s_generic[p]);
    }
    if (!input_file_write_atomic(s_ini_path.c_str(), o)) return 0;
    printf("[Keybinds] Wrote %s\n", s_ini_path.c_str());
    return 1;
}

namespace {
// Gives -1 for a missing table, a row out of range or a table entry that is no button; callers
// must test for it before indexing.
int generic_button_of(const KeyboardAdapter *a, int row) {
    if (!a || !a->index_table || row < 0 || row >= a->buttons) return -1;
    int b = a->index_table[row];
    return b >= 0 && b < kGenericButtons ? b : -1;
}
}  // namespace

// path and slot are ignored: a generic button has one key, and the file was chosen by
// generic_binds_prepare.
int kbk_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot) {
    int b = generic_button_of(a, row);
    if (b < 0) return 0;
    // A player out of range reads the first player's keys; kbk_def likewise answers with the
    // defaults, so the two agree.
    if (player < 0 || player >= kGenericPlayers) player = 0;
    return s_generic[player][b];
}

int kbk_def(const KeyboardAdapter *a, int player, int row, int slot) {
    int b = generic_button_of(a, row);
    if (b < 0) return 0;
    return player == 0 || player == 1 || player < 0 || player >= kGenericPlayers
               ? s_default_binds[b]
               : 0;
}

// keys holds one scancode per adapter row, unlike the two of psx_apply. Once the arguments pass,
// the new keys hold in memory even if 0 is returned because nothing was saved.
int kbk_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys) {
    if (!a || !keys || player < 0 || player >= kGenericPlayers) return 0;
    for (int r = 0; r < a->buttons; ++r) {
        int b = generic_button_of(a, r);
        if (b >= 0) s_generic[player][b] = keys[r];
    }
    if (!s_path_valid) return 0;
    if (s_ini_path.empty()) s_ini_path = "keybinds.ini";
    return write_defaults();
}

// ---- PlayStation ----

const char *const kPsxKbKeyName[kPsxInputs] = {
    "up",    "down",    "left",    "right",    "triangle", "circle",  "cross",   "square",
    "l1",    "l2",      "r1",      "r2",       "l3",       "r3",      "start",   "select",
    "ls_up", "ls_down", "ls_left", "ls_right", "rs_up",    "rs_down", "rs_left", "rs_right"};
// In the order of kPsxKbKeyName. ls_up to ls_right repeat the 82, 81, 80, 79 of up to right, so
// one key is bound to both; the right stick starts unbound.
const int kPsxDefaults[kPsxInputs] = {82, 81, 80, 79,  4,  22, 27, 29, 20, 8, 26, 21,
                                      23, 28, 40, 229, 82, 81, 80, 79, 0,  0, 0,  0};
namespace {
// True for the names s_buttons_names lacks, such as cross or l1. Names like l2 and start occur in
// both formats and so cannot tell which kind of file was read. The order is that of kPsxKbKeyName.
const bool k_psx_only[kPsxInputs] = {false, false, false, false, true,  true,  true,  true,
                                     true,  false, true,  false, false, false, false, false,
                                     true,  true,  true,  true,  true,  true,  true,  true};

// The PlayStation and the PlayStation 2 share one key store and its hooks;
// they differ in where their keyboard profiles are kept (the PlayStation's
// in its runner's folder, the PlayStation 2's in the default one).
constexpr KeyboardAdapter psx_family(const char *id, const char *profile_env,
                                     const char *profile_subpath) {
    // Filled by position, so the hooks must stay in the order of KeyboardAdapter's fields.
    return {id,
            profile_env,
            profile_subpath,
            nullptr,
            5,
            24,
            2,
            kPsxKbKeyName,
            psx_get,
            psx_default,
            psx_apply,
            psx_reset,
            psx_save_file,
            psx_load_file,
            psx_matches_file,
            psx_is_default};
}
}  // namespace

const KeyboardAdapter kPsxAdapter =
    psx_family("psx", "QUILLON_KEYBOARD_PROFILES_DIR", "quillon/keyboard-profiles");
const KeyboardAdapter kPs2Adapter = psx_family("ps2", nullptr, nullptr);

namespace {
// Primary keys here, alternates below; both are meaningful only once s_psx_loaded is set.
int s_psx_first[kPsxPlayers][kPsxInputs];
int s_psx_second[kPsxPlayers][kPsxInputs];
int s_psx_loaded;

// The generic store falls back to the same file name, so the PlayStation reader can meet a file in
// the generic format.
const char *psx_path_or_default(const char *path) { return path && *path ? path : "keybinds.ini"; }

void psx_defaults(int first[kPsxPlayers][kPsxInputs], int second[kPsxPlayers][kPsxInputs]) {
    for (int p = 0; p < kPsxPlayers; ++p)
        for (int r = 0; r < kPsxInputs; ++r) {
            first[p][r] = kPsxDefaults[r];
            second[p][r] = 0;
        }
}
}  // namespace

// Drops only the flag: the old keys stay until the next psx_binds_ready reads a file again.
void psx_binds_forget(void) { s_psx_loaded = 0; }

// Overwrites just the inputs the file names, so callers fill both arrays beforehand. The result
// counts lines with a PlayStation-only name, not all bindings: a file with only l2 and start gives
// 0, as does an unreadable one. Bit p of seen marks section player p + 1, even an empty one.
int psx_kb_parse_ini(const char *path, int first[kPsxPlayers][kPsxInputs],
                     int second[kPsxPlayers][kPsxInputs], unsigned *seen) {
    if (seen) *seen = 0;
    std::string text;
    if (!input_file_read_whole(path, &text)) return 0;
    int player = -1, count = 0;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            std::string name = input_section_name(line);
            player = -1;
            if (name.compare(0, 6, "player") == 0 && name.size() > 6) {
                char *end = nullptr;
                long n = strtol(name.c_str() + 6, &end, 10);
                // The *end test refuses trailing text, as in player1x; the range test keeps the
                // index inside the arrays.
                if (!*end && n >= 1 && n <= kPsxPlayers) {
                    player = (int)n - 1;
                    if (seen) *seen |= 1u << player;
                }
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || player < 0) continue;
        std::string key = input_lower(input_trim(line.substr(0, eq)));
        std::string a, b;
        bool pair = input_split_key_pair(line.substr(eq + 1), &a, &b);
        for (int r = 0; r < kPsxInputs; ++r) {
            if (key != kPsxKbKeyName[r]) continue;
            first[player][r] = psx_kb_name_to_scancode(a.c_str());
            // A line with a single key clears the alternate instead of leaving the one already in
            // the array.
            second[player][r] = pair ? psx_kb_name_to_scancode(b.c_str()) : 0;
            if (k_psx_only[r]) ++count;
        }
    }
    return count;
}

void psx_kb_write_player_keys(std::string *out, const int *first, const int *second) {
    for (int r = 0; r < kPsxInputs; ++r) {
        char line[128];
        if (second[r])
            snprintf(line, sizeof line, "%-9s = %s, %s\n", kPsxKbKeyName[r],
                     key_file_name(first[r], true).c_str(), key_file_name(second[r], true).c_str());
        else
            snprintf(line, sizeof line, "%-9s = %s\n", kPsxKbKeyName[r],
                     key_file_name(first[r], true).c_str());
        *out += line;
    }
}

// Writes all players from the store, so it must be loaded first; otherwise changing one player
// would save stale or zero keys for the others.
int psx_kb_write_ini(const char *path) {
    std::string o =
        "# Quillon Keyboard Keybinds (keyboard -> DualShock).\n"
        "# Written by vessa-ui's launcher (psx_keybinds-compatible format);\n"
        "# also read/regenerated by the game's own runtime. Edit values and\n"
        "# restart, or rebind live in the launcher's Controls page.\n"
        "# Use SDL key names, or \"None\" to leave an input unbound.\n\n";
    for (int p = 0; p < kPsxPlayers; ++p) {
        o += "[player" + std::to_string(p + 1) + "]\n";
        psx_kb_write_player_keys(&o, s_psx_first[p], s_psx_second[p]);
        o += "\n";
    }
    return input_file_write_atomic(psx_path_or_default(path), o);
}

int vui_psx_binds_init(const char *path) {
    const char *file = psx_path_or_default(path);
    // Defaults go in first, so inputs the file does not name keep them.
    psx_defaults(s_psx_first, s_psx_second);
    bool exists = input_file_exists(file) != 0;
    int count = 0;
    if (exists) {
        unsigned seen = 0;
        count = psx_kb_parse_ini(file, s_psx_first, s_psx_second, &seen);
        if (count > 0) {
            for (int p = 0; p < kPsxPlayers; ++p) {
                // Looks at the primary keys alone: a player with none gets the default primaries
                // back, while alternates stay as read.
                bool all_zero = true;
                for (int r = 0; r < kPsxInputs; ++r) all_zero &= s_psx_first[p][r] == 0;
                if (all_zero)
                    for (int r = 0; r < kPsxInputs; ++r) s_psx_first[p][r] = kPsxDefaults[r];
            }
        } else {
            // A generic file may have set shared names such as l2 before the count came out as 0,
            // so the defaults are laid in anew.
            psx_defaults(s_psx_first, s_psx_second);
        }
    }
    int ok = 1;
    if (!exists || count == 0) ok = psx_kb_write_ini(file);
    // Set even when the write failed: the keys in memory are usable, and later hooks do not load
    // again.
    s_psx_loaded = 1;
    return ok;
}

// Loads once. A later call with another path keeps the keys in memory unless psx_binds_forget came
// between.
void psx_binds_ready(const char *path) {
    if (!s_psx_loaded) vui_psx_binds_init(path);
}

int psx_binds_key(int p, int r, int slot) {
    if (p < 0 || p >= kPsxPlayers || r < 0 || r >= kPsxInputs) return 0;
    return slot == 1 ? s_psx_second[p][r] : s_psx_first[p][r];
}

void psx_binds_set_slot(int p, int r, int slot, int key) {
    if (p < 0 || p >= kPsxPlayers || r < 0 || r >= kPsxInputs) return;
    int *mine = slot == 1 ? &s_psx_second[p][r] : &s_psx_first[p][r];
    int *other = slot == 1 ? &s_psx_first[p][r] : &s_psx_second[p][r];
    // One input does not hold the same key twice: with primary 27, setting the alternate to 27
    // leaves primary 0. Key 0 is exempt, since both slots may be unbound, and other inputs are not
    // checked.
    if (key != 0 && *other == key) *other = 0;
    *mine = key;
}

int psx_get(const KeyboardAdapter *a, const char *path, int player, int row, int slot) {
    psx_binds_ready(path);
    return psx_binds_key(player, row, slot);
}

int psx_default(const KeyboardAdapter *a, int player, int row, int slot) {
    if (player < 0 || player >= kPsxPlayers || row < 0 || row >= kPsxInputs || slot == 1) return 0;
    return kPsxDefaults[row];
}

// keys holds primary and alternate side by side, two per input: l1, row 8, takes keys[16] and
// keys[17].
int psx_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys) {
    psx_binds_ready(path);
    if (player < 0 || player >= kPsxPlayers || !keys) return 0;
    for (int r = 0; r < kPsxInputs; ++r) {
        int f = keys[2 * r], s = keys[2 * r + 1];
        // For a doubled key the alternate wins: 27, 27 is stored as 0, 27.
        s_psx_first[player][r] = (s != 0 && f == s) ? 0 : f;
        s_psx_second[player][r] = s;
    }
    return psx_kb_write_ini(path);
}

int psx_reset(const KeyboardAdapter *a, const char *path, int player) {
    psx_binds_ready(path);
    if (player < 0 || player >= kPsxPlayers) return 0;
    for (int r = 0; r < kPsxInputs; ++r) {
        s_psx_first[player][r] = kPsxDefaults[r];
        s_psx_second[player][r] = 0;
    }
    return psx_kb_write_ini(path);
}

// path serves only to load the store. The section is player1 whichever player is saved;
// psx_kb_read_profile_row falls back to it, so the profile can be loaded for another player.
int psx_save_file(const KeyboardAdapter *a, const char *path, int player, const char *profile) {
    psx_binds_ready(path);
    if (player < 0 || player >= kPsxPlayers || !profile || !*profile) return 0;
    std::string o =
        "# quillon keyboard profile: one player's keys (keyboard -> DualShock).\n"
        "# The file name is the profile's name. Values are SDL key names, which\n"
        "# name a key by its place on the keyboard; \"None\" leaves an input\n"
        "# unbound; a second name after a comma is the alternate key.\n\n[player1]\n";
    psx_kb_write_player_keys(&o, s_psx_first[player], s_psx_second[player]);
    return input_file_write_atomic(profile, o);
}

// Inputs the profile does not name come out as defaults, not as the player's current keys. On a 0
// result first and second are untouched.
int psx_kb_read_profile_row(const char *profile, int player, int first[kPsxInputs],
                            int second[kPsxInputs]) {
    int f[kPsxPlayers][kPsxInputs], s[kPsxPlayers][kPsxInputs];
    psx_defaults(f, s);
    unsigned seen = 0;
    int count = psx_kb_parse_ini(profile, f, s, &seen);
    int row = -1;
    // The player's own section is preferred: for index 1, a profile with player1 and player2 gives
    // row 1, one with player1 alone gives row 0.
    if (player >= 0 && player < kPsxPlayers && (seen & (1u << player))) row = player;
    else if (seen & 1u) row = 0;
    if (row < 0 || count == 0) return 0;
    // The size is taken from f[row] because first, despite its array notation, is a pointer here.
    memcpy(first, f[row], sizeof f[row]);
    memcpy(second, s[row], sizeof s[row]);
    return 1;
}

int psx_load_file(const KeyboardAdapter *a, const char *path, int player, const char *profile) {
    psx_binds_ready(path);
    if (player < 0 || player >= kPsxPlayers) return 0;
    // Read into temporaries so that a refused profile leaves the player's keys alone. After the
    // copy, a 0 means that saving failed, though the keys are already in effect.
    int f[kPsxInputs], s[kPsxInputs];
    if (!psx_kb_read_profile_row(profile, player, f, s)) return 0;
    memcpy(s_psx_first[player], f, sizeof f);
    memcpy(s_psx_second[player], s, sizeof s);
    return psx_kb_write_ini(path) ? 1 : 0;
}

// Compares both slots exactly: the same two keys with primary and alternate swapped do not match.
int psx_matches_file(const KeyboardAdapter *a, const char *path, int player, const char *profile) {
    psx_binds_ready(path);
    if (player < 0 || player >= kPsxPlayers) return 0;
    int f[kPsxInputs], s[kPsxInputs];
    if (!psx_kb_read_profile_row(profile, player, f, s)) return 0;
    return memcmp(f, s_psx_first[player], sizeof f) == 0 &&
           memcmp(s, s_psx_second[player], sizeof s) == 0;
}

// Alternates have no default, so one bound alternate is enough to answer 0.
int psx_is_default(const KeyboardAdapter *a, const char *path, int player) {
    psx_binds_ready(path);
    if (player < 0 || player >= kPsxPlayers) return 0;
    for (int r = 0; r < kPsxInputs; ++r)
        if (s_psx_first[player][r] != kPsxDefaults[r] || s_psx_second[player][r]) return 0;
    return 1;
}
