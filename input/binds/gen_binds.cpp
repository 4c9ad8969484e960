/*
 * Holds the Genesis key and pad bindings in two static tables that are filled once, from the
 * defaults and then from the bindings file. The setters and the reset change only these tables;
 * gen_write_player carries one player's rows back to the file. The plain getters and setters do
 * not load anything, so gen_binds_ready has to run before them, as the kbg_get and kbg_apply
 * adapter functions make sure. Reader and writer must agree on section headers and on which
 * duplicate line counts, or a saved binding would not be the one read back.
 */
#include "input/binds/gen_binds.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/binds/input_file.h"
#include "input/binds/launcher_binds_model.h"

// The order of these names is the button index used by the default tables, the adapter ids and
// both stores, so a change of order must be made in all of them. The names are also the key text
// in the file, as in "key.Up" and "pad.Up".
const char *const kGenKeyName[kGenButtons] = {"Up", "Down",  "Left", "Right", "A", "B",
                                              "C",  "Start", "X",    "Y",     "Z", "Mode"};
const int kGenDefaultKeyP1[kGenButtons] = {82, 81, 80, 79, 29, 27, 6, 40, 4, 22, 7, 42};
const int kGenDefaultKeyP2[kGenButtons] = {12, 14, 13, 15, 17, 16, 54, 229, 24, 18, 19, 56};
const PadBinding kGenDefaultPad[kGenButtons] = {{1, 11, 0}, {1, 12, 0}, {1, 13, 0}, {1, 14, 0},
                                                {1, 1, 0},  {1, 0, 0},  {1, 2, 0},  {1, 6, 0},
                                                {1, 3, 0},  {1, 9, 0},  {1, 10, 0}, {1, 4, 0}};
namespace {
const char *const k_gen_ids[kGenButtons] = {"up", "down",  "left", "right", "a", "b",
                                            "c",  "start", "x",    "y",     "z", "mode"};
}  // namespace

const KeyboardAdapter kKbGenesis = {"genesis", nullptr,   nullptr, nullptr, 2,         12,
                                    1,         k_gen_ids, kbg_get, kbg_def, kbg_apply, nullptr,
                                    nullptr,   nullptr,   nullptr, nullptr};

namespace {
// Rows are players counted from 0, so row 0 belongs to [input.p1]. A key of 0 means unbound.
int s_key[kGenPlayers][kGenButtons];
PadBinding s_pad[kGenPlayers][kGenButtons];
int s_ready;
}  // namespace

const char *gen_binds_path(void) {
    return g_launcher_keybinds_path && *g_launcher_keybinds_path ? g_launcher_keybinds_path
                                                                 : "settings.ini";
}

namespace {
void set_defaults(int p) {
    for (int b = 0; b < kGenButtons; ++b) {
        // Only the first two players have default keys; players 3 to 6 start with all keys at 0.
        // The default pad layout is the same for all six.
        s_key[p][b] = p == 0 ? kGenDefaultKeyP1[b] : p == 1 ? kGenDefaultKeyP2[b] : 0;
        s_pad[p][b] = kGenDefaultPad[b];
    }
}
}  // namespace

// The path matters only on the call that fills the store; later calls return at once, whatever
// path they give, until gen_binds_forget runs. Defaults go in before the file is read, so a
// binding the file does not mention keeps its default, and a file that cannot be read leaves the
// defaults in place.
void gen_binds_ready(const char *path) {
    if (s_ready) return;
    for (int p = 0; p < kGenPlayers; ++p) set_defaults(p);
    gen_load_ini(path && *path ? path : gen_binds_path());
    s_ready = 1;
}

void gen_binds_forget(void) { s_ready = 0; }

namespace {
// The accepted codes have a gap: 511 and 513 pass, 512 and 518 do not.
bool valid_key_code(long v) { return (v >= 0 && v <= 511) || (v >= 513 && v <= 517); }
}  // namespace

// Lays the file over the current tables without clearing them first. A repeated key overwrites the
// earlier value, so the last line counts.
void gen_load_ini(const char *path) {
    std::string text;
    if (!input_file_read_whole(path, &text)) return;
    int player = -1;
    for (const std::string &raw : input_split_lines(text)) {
        std::string line = input_strip_blanks(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string::npos) continue;
            std::string name = line.substr(1, close - 1);
            // A section that is no player's leaves this at -1, and its lines are then skipped.
            player = -1;
            for (int p = 0; p < kGenPlayers; ++p)
                if (name == "input.p" + std::to_string(p + 1)) player = p;
            continue;
        }
        if (player < 0) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = input_strip_blanks(line.substr(0, eq));
        std::string value = input_strip_blanks(line.substr(eq + 1));
        for (int b = 0; b < kGenButtons; ++b) {
            if (key == std::string("key.") + kGenKeyName[b]) {
                // strtol reports overflow only through errno and does not clear it on success, so
                // an old error must be wiped first. "29" gives 29, "abc" has no digits and gives
                // 0, and "512" is refused by the range check and also gives 0.
                errno = 0;
                char *end = nullptr;
                long v = strtol(value.c_str(), &end, 10);
                // Anything that is not a key code reads as unbound.
                s_key[player][b] =
                    (errno || end == value.c_str() || !valid_key_code(v)) ? 0 : (int)v;
            } else if (key == std::string("pad.") + kGenKeyName[b]) {
                gen_parse_pad(value.c_str(), &s_pad[player][b]);
            }
        }
    }
}

// Kind 1 with index 11 gives "button:11"; kind 2 with index 4 and sign -1 gives "axis:4:-". A sign
// of 0 is written as '+'.
void gen_pad_text(const PadBinding *b, char out[32]) {
    if (b->kind == 1) snprintf(out, 32, "button:%d", b->index);
    else if (b->kind == 2) snprintf(out, 32, "axis:%d:%c", b->index, b->sign < 0 ? '-' : '+');
    else snprintf(out, 32, "none");
}

int gen_write_player(const char *path, int p) {
    if (p < 0 || p >= kGenPlayers || !path) return 0;
    std::string text;
    // Only a file that exists but cannot be read stops the rewrite. A missing one gives empty
    // text, and the section is then created from nothing.
    if (input_file_read_for_rewrite(path, &text) < 0) return 0;
    std::vector<std::string> lines = input_split_lines(text);
    for (std::string &l : lines)
        while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    std::string header = "[input.p" + std::to_string(p + 1) + "]";
    std::vector<std::pair<std::string, std::string>> wanted;  // (match text, line)
    for (int b = 0; b < kGenButtons; ++b) {
        char buf[64];
        snprintf(buf, sizeof buf, "key.%s = %d", kGenKeyName[b], s_key[p][b]);
        wanted.emplace_back(std::string("key.") + kGenKeyName[b], buf);
    }
    for (int b = 0; b < kGenButtons; ++b) {
        char pad[32], buf[64];
        gen_pad_text(&s_pad[p][b], pad);
        snprintf(buf, sizeof buf, "pad.%s = %s", kGenKeyName[b], pad);
        wanted.emplace_back(std::string("pad.") + kGenKeyName[b], buf);
    }
    // Every section the reader takes for this player, as [first, end) line
    // ranges: a header line whose name up to the first ']' is the player's.
    auto player_header = [&](const std::string &l) {
        std::string t = input_strip_blanks(l);
        if (t.empty() || t[0] != '[') return false;
        size_t close = t.find(']');
        return close != std::string::npos && t.compare(0, close + 1, header) == 0;
    };
    auto any_header = [&](const std::string &l) {
        // On a blank line the skip returns the line's length; compare accepts that position and
        // reports a mismatch, so no separate check is needed.
        return l.compare(input_skip_blanks(l), 1, "[") == 0;
    };
    std::vector<std::pair<size_t, size_t>> bodies;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!any_header(lines[i])) continue;
        // A body whose end is still the line count is the one left open, and the next header of
        // any section closes it. In nine lines with this player's header at 0 and again at 5, [0,
        // 9) becomes [0, 5) and then [5, 9) is added.
        if (!bodies.empty() && bodies.back().second == lines.size()) bodies.back().second = i;
        if (player_header(lines[i])) bodies.emplace_back(i, lines.size());
    }
    if (bodies.empty()) {
        if (!lines.empty() && !lines.back().empty()) lines.push_back("");
        lines.push_back(header);
        for (auto &w : wanted) lines.push_back(w.second);
    } else {
        for (auto &w : wanted) {
            // The reader keeps the last line of a key, so that is the line
            // that is replaced.
            size_t live = lines.size();
            for (const auto &b : bodies)
                for (size_t i = b.first + 1; i < b.second; ++i)
                    if (input_is_entry_line(lines[i], w.first)) live = i;
            if (live < lines.size()) {
                lines[live] = w.second;
                continue;
            }
            size_t sec = bodies.front().first, body_end = bodies.front().second;
            size_t at = sec + 1;
            // Walks back over trailing blank lines so that a new entry joins the others and the
            // gap before the next header stays. With the header at 0, entries at 1 and 2, a blank
            // at 3 and the end at 4, `at` becomes 3. A body with only blanks takes the entry right
            // below its header.
            for (size_t i = body_end; i > sec + 1; --i)
                if (input_skip_blanks(lines[i - 1]) != lines[i - 1].size()) {
                    at = i;
                    break;
                }
            lines.insert(lines.begin() + (long)at, w.second);
            // The insertion moved every later line down by one, and the ranges must follow before
            // the next entry is searched. With `at` 3, [0, 4) grows to [0, 5) and [4, 8) moves to
            // [5, 9).
            for (auto &b : bodies) {
                if (b.first >= at) b.first++;
                if (b.second >= at) b.second++;
            }
        }
    }
    return input_file_write_atomic(path, input_join_lines(lines));
}

int gen_binds_key(int p, int b) {
    return p >= 0 && p < kGenPlayers && b >= 0 && b < kGenButtons ? s_key[p][b] : 0;
}
// A player or button out of range gives kind 0, which gen_pad_text writes as "none".
PadBinding gen_binds_pad(int p, int b) {
    return p >= 0 && p < kGenPlayers && b >= 0 && b < kGenButtons ? s_pad[p][b]
                                                                  : PadBinding{0, 0, 0};
}
void gen_binds_set_key(int p, int b, int key) {
    if (p >= 0 && p < kGenPlayers && b >= 0 && b < kGenButtons) s_key[p][b] = key;
}
void gen_binds_set_pad(int p, int b, PadBinding binding) {
    if (p >= 0 && p < kGenPlayers && b >= 0 && b < kGenButtons) s_pad[p][b] = binding;
}
void gen_binds_reset_player(int p) {
    if (p >= 0 && p < kGenPlayers) set_defaults(p);
}

void genesis_pad_label(int kind, int index, int sign, char out[32]) {
    if (kind == 1) {
        const char *n = SDL_GameControllerGetStringForButton((SDL_GameControllerButton)index);
        snprintf(out, 32, "%.31s", n ? n : "(unbound)");
    } else if (kind == 2) {
        const char *n = SDL_GameControllerGetStringForAxis((SDL_GameControllerAxis)index);
        // At most 30 characters of the name leave room for the sign and the terminator in 32
        // bytes.
        snprintf(out, 32, "%.30s%c", n ? n : "axis", sign < 0 ? '-' : '+');
    } else {
        snprintf(out, 32, "(unbound)");
    }
}

// Answers from the constant tables alone, so the current bindings and the file play no part.
int kbg_def(const KeyboardAdapter *a, int player, int button, int slot) {
    if (button < 0 || button >= kGenButtons) return 0;
    if (player == 0) return kGenDefaultKeyP1[button];
    if (player == 1) return kGenDefaultKeyP2[button];
    return 0;
}

int kbg_get(const KeyboardAdapter *a, const char *path, int player, int button, int slot) {
    gen_binds_ready(path);
    return gen_binds_key(player, button);
}

int kbg_apply(const KeyboardAdapter *a, const char *path, int player, const int *keys) {
    gen_binds_ready(path);
    if (player < 0 || player >= kGenPlayers || !keys) return 0;
    // `keys` must hold as many entries as the adapter has buttons, up to kGenButtons, or all
    // kGenButtons without an adapter. Buttons past that count keep their keys.
    int n = a ? a->buttons : kGenButtons;
    for (int b = 0; b < n && b < kGenButtons; ++b) s_key[player][b] = keys[b];
    // One rewrite of the section after all keys are in: the file never holds
    // a half-applied profile.
    return gen_write_player(path && *path ? path : gen_binds_path(), player);
}
