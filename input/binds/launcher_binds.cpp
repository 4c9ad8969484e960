/*
 * Applies binding changes to the store of the model's console and keeps the model's labels in
 * step. A setter checks the player, counted from 1, and usually the row, picks the console by
 * profile id, readies its store, changes it, writes the file and refreshes labels. Host-array
 * models differ: their bindings live in the model's arrays, no file is written and the setters
 * return 0. reload_player_display rebuilds one player's labels from the stores, and
 * launcher_binds_load_current reads the stores afresh first. Pad changes for most consoles go
 * through pad_road, while GBA has its own two-slot path.
 */
#include "input/binds/launcher_binds.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/binds/consoles/kb_generic_psx.h"
#include "input/binds/consoles/kb_n64_snes.h"
#include "input/binds/consoles/kb_nes_gb.h"
#include "input/binds/consoles/pad_binds.h"
#include "input/binds/consoles/psx_pad_sources.h"
#include "input/binds/gen_binds.h"
#include "input/binds/key_names.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_ini.h"

namespace {
bool id_is(const LauncherBindsModel *m, const char *id) {
    return m && m->profile_id && strcmp(m->profile_id, id) == 0;
}
bool is_genesis(const LauncherBindsModel *m) { return id_is(m, "genesis"); }
bool is_nes(const LauncherBindsModel *m) { return id_is(m, "nes"); }
bool is_gb(const LauncherBindsModel *m) { return id_is(m, "gb") || id_is(m, "gbc"); }
bool is_n64(const LauncherBindsModel *m) { return id_is(m, "n64"); }
bool is_gba(const LauncherBindsModel *m) { return id_is(m, "gba"); }
bool ok_model(const LauncherBindsModel *m) { return m && m->profile_id; }

const char *kUnbound = "(unbound)";
void set_label(char out[kLbLabel], const char *text) { snprintf(out, kLbLabel, "%.31s", text); }

// Generic store row table of the model's console.
const int32_t *generic_table(const LauncherBindsModel *m, int *rows) {
    // The row count returned with the table is the limit callers must check a row against before
    // indexing it.
    if (id_is(m, "gba")) {
        *rows = 10;
        return kGbaKbIndex;
    }
    if (id_is(m, "3do")) {
        *rows = 11;
        return k3doKbIndex;
    }
    *rows = 12;
    return kKbIndexSnes;
}

// The count of the player's chosen mode wins over the model's general count when it is above 0.
// With 6 mode buttons and 2 extra, the result is 8. Clamping to 0..kLbRows keeps row checks within
// the model's arrays.
int host_rows(const LauncherBindsModel *m, int p) {
    int n = m->player_mode_buttons[p] > 0 ? m->player_mode_buttons[p] : m->pad_button_count;
    n += m->host_array_extra_buttons;
    return n < 0 ? 0 : n > kLbRows ? kLbRows : n;
}

const char *genesis_path() { return gen_binds_path(); }

// The field's kind decides how its value is read: 1 is a scancode, 2 a named button, 3 and 4 the
// two directions of a named axis, 5 to 7 plain numbered buttons and axes. So kind 4 with value 1
// shows "L-Stick Up". Named kinds with a value out of range get a general word.
void n64_field_label(const N64Field &f, char out[kLbLabel]) {
    static const char *const k_buttons[15] = {
        "A",  "B",  "X",  "Y",        "Back",       "Guide",      "Start",      "L3",
        "R3", "LB", "RB", "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right"};
    static const char *const k_pos[6] = {"L-Stick Right", "L-Stick Down", "R-Stick Right",
                                         "R-Stick Down",  "LT",           "RT"};
    static const char *const k_neg[6] = {"L-Stick Left", "L-Stick Up", "R-Stick Left",
                                         "R-Stick Up",   "LT",         "RT"};
    switch (f.kind) {
        case 1: {
            const char *n = f.value > 0 && f.value < SDL_NUM_SCANCODES
                                ? SDL_GetScancodeName((SDL_Scancode)f.value)
                                : nullptr;
            if (n && *n) set_label(out, n);
            else snprintf(out, kLbLabel, "Key %d", f.value);
            break;
        }
        case 2: set_label(out, f.value >= 0 && f.value < 15 ? k_buttons[f.value] : "Button"); break;
        case 3: set_label(out, f.value >= 0 && f.value < 6 ? k_pos[f.value] : "Axis+"); break;
        case 4: set_label(out, f.value >= 0 && f.value < 6 ? k_neg[f.value] : "Axis-"); break;
        case 5: snprintf(out, kLbLabel, "Btn %d", f.value); break;
        case 6: snprintf(out, kLbLabel, "Axis %d+", f.value); break;
        case 7: snprintf(out, kLbLabel, "Axis %d-", f.value); break;
        // The bytes are a UTF-8 em dash, shown for an empty field such as {0, -1}.
        default: set_label(out, "\xE2\x80\x94"); break;
    }
}

}  // namespace

// Rebuilds the labels from the stores without changing a binding. Host-array models are left alone
// because their bindings are not in these stores.
void reload_player_display(LauncherBindsModel *m, int player) {
    if (!ok_model(m) || player < 1 || player > kLbPlayers || host_array_bindings(m)) return;
    int p = player - 1;
    const char *file = launcher_binds_file(m);
    if (is_genesis(m)) {
        gen_binds_ready(genesis_path());
        for (int r = 0; r < kGenButtons; ++r) {
            // The store has only kGenPlayers players, so the remaining ones are shown as unbound
            // instead of being looked up.
            if (p >= kGenPlayers) {
                set_label(m->key_labels[p][r], kUnbound);
                set_label(m->pad_labels[p][r], kUnbound);
                continue;
            }
            key_label(gen_binds_key(p, r), m->key_labels[p][r]);
            PadBinding b = gen_binds_pad(p, r);
            genesis_pad_label(b.kind, b.index, b.sign, m->pad_labels[p][r]);
        }
    } else if (is_psx_profile(m)) {
        psx_binds_ready(file);
        for (int r = 0; r < kPsxInputs; ++r) {
            // Code 0 becomes "(unbound)", which covers players past the store's last one. Pad
            // labels are looked up by the controller's guid, not by the player number.
            key_label(p < kPsxPlayers ? psx_binds_key(p, r, 0) : 0, m->key_labels[p][r]);
            key_label(p < kPsxPlayers ? psx_binds_key(p, r, 1) : 0, m->key_alt_labels[p][r]);
            vui_pad_binds_label(&kPsxPadSpec, psx_input_ini_path(), m->guid[p], r,
                                m->pad_labels[p][r]);
        }
    } else if (is_nes(m)) {
        if (m->host_array_enabled) return;
        NesBindsStore *st = nes_binds_ready(file);
        for (int r = 0; r < 8; ++r) key_label(p < 4 ? st->keys[p][r] : 0, m->key_labels[p][r]);
    } else if (is_gb(m)) {
        // This store has a single player's keys, so the other players' labels are not touched.
        if (p != 0) return;
        gb_binds_ready(file);
        for (int r = 0; r < 8; ++r) {
            key_label(gb_binds_key(r, 0), m->key_labels[0][r]);
            key_label(gb_binds_key(r, 1), m->key_alt_labels[0][r]);
        }
    } else if (is_n64(m)) {
        n64_store_ready(file);
        for (int r = 0; r < kN64Inputs; ++r) {
            // Keyboard fields carry no player index, so every player shows the same keys. Changing
            // one therefore calls for relabel_all.
            n64_field_label(n64_store()->kb[r][0], m->key_labels[p][r]);
            vui_pad_binds_label(&kN64PadSpec, n64_input_ini_path(), m->guid[p], r,
                                m->pad_labels[p][r]);
        }
    } else {
        int rows;
        const int32_t *table = generic_table(m, &rows);
        for (int r = 0; r < rows; ++r)
            key_label(generic_binds_key(p, table[r]), m->key_labels[p][r]);
        if (is_gba(m) && p == 0) {
            char sib[1024];
            vui_pad_binds_sibling_path(file, sib);
            // Each GBA input has two pad slots, kept in one run of 20 entries: row 3 is entry 3 in
            // the first slot and entry 13 in the second.
            for (int r = 0; r < 10; ++r) {
                vui_pad_binds_label(&kVuiGbaPadSpec, sib, m->guid[0], r, m->pad_labels[0][r]);
                vui_pad_binds_label(&kVuiGbaPadSpec, sib, m->guid[0], r + 10,
                                    m->pad_alt_labels[0][r]);
            }
        } else if (is_snes_profile(m)) {
            // The entries come in the config's order, so kSnesUiToGamepadConfig is needed to find
            // the one belonging to each display row.
            char e[kSnesEntries][kSnesEntryLen];
            snes_gamepad_read_config_order(p, e);
            for (int r = 0; r < kSnesEntries; ++r)
                snes_gamepad_label(e[kSnesUiToGamepadConfig[r]], m->pad_labels[p][r]);
        }
    }
}

namespace {

void relabel_all(LauncherBindsModel *m) {
    if (host_array_bindings(m)) return;
    for (int p = 1; p <= kLbPlayers; ++p) reload_player_display(m, p);
}

// Returns 0 without writing when the store has no valid path; the caller's change then stays in
// memory only.
int generic_write() {
    if (!generic_binds_path_valid()) return 0;
    return write_defaults();
}

}  // namespace

// Binds a key in the first slot and returns nonzero when the binding file was written. A 0 does
// not mean that nothing changed: a host-array key is set in the model without any file.
int launcher_binds_set_button(LauncherBindsModel *m, int player, int row, int key) {
    if (!ok_model(m) || player < 1 || player > kLbPlayers) return 0;
    int p = player - 1;
    if (host_array_bindings(m)) {
        if (row < 0 || row >= host_rows(m, p) || key > 517) return 0;
        m->host_keys[p][row] = key;
        return 0;
    }
    if (is_genesis(m)) {
        if (player > kGenPlayers || row < 0 || row >= kGenButtons) return 0;
        gen_binds_ready(genesis_path());
        // The store is made ready first, so the change is applied to the loaded bindings, and only
        // this player is then written.
        gen_binds_set_key(p, row, key);
        int ok = gen_write_player(genesis_path(), p);
        key_label(key, m->key_labels[p][row]);
        return ok;
    }
    // Field 0 is the one shown as the key label, and kind 1 marks the value as a scancode.
    if (is_n64(m)) return launcher_binds_set_field(m, player, row, 0, 1, key);
    if (is_psx_profile(m) || is_gb(m))
        return launcher_binds_set_button_slot(m, player, row, 0, key);
    if (is_nes(m)) {
        if (row < 0 || row >= 8) return 0;
        int ok = 0;
        // The NES store has keys for four players; for later ones nothing is stored or written and
        // ok stays 0.
        if (p < 4) {
            const char *file = launcher_binds_file(m);
            NesBindsStore *st = nes_binds_ready(file);
            st->keys[p][row] = key;
            // Section names count from 1, so index 1 is written to "player2".
            char sec[24];
            snprintf(sec, sizeof sec, "player%d", player);
            ok = launcher_ini_kv_write(file, sec, kNesKeyName[row],
                                       key_file_name(key, false).c_str());
        }
        key_label(key, m->key_labels[p][row]);
        return ok;
    }
    int rows;
    const int32_t *table = generic_table(m, &rows);
    if (row < 0 || row >= rows) return 0;
    // Rows are display positions and must go through the table, just as reload_player_display
    // reads them.
    generic_binds_set_key(p, table[row], key);
    int ok = generic_write();
    key_label(key, m->key_labels[p][row]);
    return ok;
}

// Handles the consoles whose inputs have a main and an alternate key, PSX and GB; any other
// console gets 0.
int launcher_binds_set_button_slot(LauncherBindsModel *m, int player, int row, int slot, int key) {
    if (!ok_model(m) || player < 1 || player > kLbPlayers) return 0;
    int p = player - 1;
    if (is_psx_profile(m)) {
        if (row < 0 || row >= kPsxInputs) return 0;
        const char *file = launcher_binds_file(m);
        psx_binds_ready(file);
        int ok = 0;
        if (p < kPsxPlayers) {
            // Every slot value other than 1 means the main key.
            psx_binds_set_slot(p, row, slot == 1 ? 1 : 0, key);
            ok = psx_kb_write_ini(file);
        }
        // Reads all rows back from the store, so that any other row affected by psx_binds_set_slot
        // is shown correctly too.
        for (int r = 0; r < kPsxInputs; ++r) {
            key_label(p < kPsxPlayers ? psx_binds_key(p, r, 0) : 0, m->key_labels[p][r]);
            key_label(p < kPsxPlayers ? psx_binds_key(p, r, 1) : 0, m->key_alt_labels[p][r]);
        }
        return ok;
    }
    if (is_gb(m)) {
        if (player != 1 || row < 0 || row >= 8 || (slot != 0 && slot != 1)) return 0;
        const char *file = launcher_binds_file(m);
        gb_binds_ready(file);
        int ok = 0;
        // Only 0 and SDL scancodes are accepted here. A mouse code such as 513 changes nothing and
        // returns 0, and the labels are then reloaded from the unchanged store.
        if (key >= 0 && key <= 511) {
            gb_binds_place(row, slot, key);
            ok = gb_write_prefs(file);
        }
        reload_player_display(m, 1);
        return ok;
    }
    return 0;
}

// N64 only. Sets one of an input's two fields in a store shared by all players, which is why every
// player's labels are rebuilt afterwards.
int launcher_binds_set_field(LauncherBindsModel *m, int player, int row, int field, int kind,
                             int value) {
    if (!is_n64(m) || player < 1 || player > kLbPlayers || row < 0 || row >= kN64Inputs) return 0;
    if (field != 0 && field != 1) return 0;
    int p = player - 1;
    const char *file = launcher_binds_file(m);
    n64_store_ready(file);
    N64Store *st = n64_store();
    // A key always goes to the keyboard table. Other kinds go to the pad table only when the
    // player's source is 2: kind 2 with source 2 changes st->pad, with source 1 it changes st->kb.
    N64Field(*set)[2] = (kind == 1 || m->source[p] != 2) ? st->kb : st->pad;
    set[row][field] = N64Field{kind, value};
    int ok = n64_save_file(file);
    relabel_all(m);
    return ok;
}

namespace {

// Stores one pad input for a display row. Kind 0 is none, 1 a button, and 2 an axis whose sign
// gives the direction. Callers have already checked the player number.
int pad_road(LauncherBindsModel *m, int player, int row, int kind, int index, int sign) {
    int p = player - 1;
    if (host_array_bindings(m)) {
        if (row < 0 || row >= host_rows(m, p)) return 0;
        int code;
        // Packs the input into one number: 0 is unbound, buttons 0..31 become 1..32, and axes 0..5
        // become 100..111. Axis 2 gives 104 in the negative direction and 105 in the positive.
        // Anything outside these ranges is refused and the old code stays.
        if (kind == 1 && index >= 0 && index <= 31) code = index + 1;
        else if (kind == 2 && index >= 0 && index <= 5 && (sign == -1 || sign == 1))
            code = 100 + 2 * index + (sign == 1);
        else if (kind == 0) code = 0;
        else return 0;
        m->host_pads[p][row] = code;
        return 0;
    }
    if (is_psx_profile(m)) {
        // Pad bindings are filed under the controller's guid, so without one there is nowhere to
        // store them.
        if (row < 0 || row >= kPsxInputs || !m->guid[p][0]) return 0;
        int ok = vui_pad_binds_set(&kPsxPadSpec, psx_input_ini_path(), m->guid[p], row, kind, index,
                                   sign);
        vui_pad_binds_remember(&kPsxPadSpec, psx_input_ini_path(), m->guid[p],
                               m->gamepad_display_name[p]);
        vui_pad_binds_label(&kPsxPadSpec, psx_input_ini_path(), m->guid[p], row,
                            m->pad_labels[p][row]);
        return ok;
    }
    if (is_n64(m)) {
        if (row < 0 || row >= kN64Inputs || !m->guid[p][0]) return 0;
        int ok = vui_pad_binds_set(&kN64PadSpec, n64_input_ini_path(), m->guid[p], row, kind, index,
                                   sign);
        vui_pad_binds_remember(&kN64PadSpec, n64_input_ini_path(), m->guid[p],
                               m->gamepad_display_name[p]);
        vui_pad_binds_label(&kN64PadSpec, n64_input_ini_path(), m->guid[p], row,
                            m->pad_labels[p][row]);
        // The input is also copied to the N64 store's pad table, translated to its field kinds: a
        // button becomes kind 2, an axis kind 3, or 4 when the sign is -1. Kind 0 leaves the empty
        // field {0, -1}. That table has no player index, unlike the entry stored by guid above.
        const char *file = launcher_binds_file(m);
        n64_store_ready(file);
        N64Field f{0, -1};
        if (kind == 1) f = N64Field{2, index};
        else if (kind == 2) f = N64Field{sign == -1 ? 4 : 3, index};
        n64_store()->pad[row][0] = f;
        // Both writes must succeed for the call to report success.
        ok &= n64_save_file(file);
        return ok;
    }
    if (is_snes_profile(m)) return snes_gamepad_set_button(m, p, row, kind, index, sign);
    if (is_genesis(m)) {
        if (player > kGenPlayers || row < 0 || row >= kGenButtons) return 0;
        gen_binds_ready(genesis_path());
        // Only an axis keeps a sign, and it is reduced to -1 or 1; for other kinds it is 0.
        PadBinding b{kind, index, kind == 2 ? (sign == -1 ? -1 : 1) : 0};
        gen_binds_set_pad(p, row, b);
        int ok = gen_write_player(genesis_path(), p);
        genesis_pad_label(kind, index, sign, m->pad_labels[p][row]);
        return ok;
    }
    return 0;
}

}  // namespace

int launcher_binds_set_pad_button(LauncherBindsModel *m, int player, int row, int kind, int index,
                                  int sign) {
    if (!ok_model(m)) return 0;
    // GBA inputs have two pad slots, and this call without a slot means the first.
    if (is_gba(m)) return launcher_binds_set_pad_button_slot(m, player, row, 0, kind, index, sign);
    if (player < 1 || player > kLbPlayers) return 0;
    return pad_road(m, player, row, kind, index, sign);
}

int launcher_binds_set_pad_button_slot(LauncherBindsModel *m, int player, int row, int slot,
                                       int kind, int index, int sign) {
    if (!ok_model(m) || (slot != 0 && slot != 1)) return 0;
    if (is_gba(m)) {
        if (player != 1 || row < 0 || row >= 10 || !m->guid[0][0]) return 0;
        char sib[1024];
        vui_pad_binds_sibling_path(launcher_binds_file(m), sib);
        // The second slot's entries follow the ten of the first, so row 3 in slot 1 is entry 13,
        // the layout reload_player_display reads.
        int ok =
            vui_pad_binds_set(&kVuiGbaPadSpec, sib, m->guid[0], row + 10 * slot, kind, index, sign);
        vui_pad_binds_remember(&kVuiGbaPadSpec, sib, m->guid[0], m->gamepad_display_name[0]);
        relabel_all(m);
        return ok;
    }
    // Outside GBA there is only one pad slot, so slot 1 is refused.
    if (slot != 0 || player < 1 || player > kLbPlayers) return 0;
    return pad_road(m, player, row, kind, index, sign);
}

// Restores defaults, but for some consoles only for the device in use: the pad or the keyboard,
// judged by the player's source or guid. Returns nonzero when the result was written.
int launcher_binds_reset_player(LauncherBindsModel *m, int player) {
    if (!ok_model(m) || player < 1 || player > kLbPlayers) return 0;
    int p = player - 1;
    const char *file = launcher_binds_file(m);
    if (is_genesis(m)) {
        if (player > kGenPlayers) return 0;
        gen_binds_ready(genesis_path());
        gen_binds_reset_player(p);
        int ok = gen_write_player(genesis_path(), p);
        reload_player_display(m, player);
        return ok;
    }
    // With source 2 only the pad bindings are reset. With another source the call goes on, and
    // unless the model is host-array it reaches the generic keyboard reset at the end.
    if (is_gba(m) && player == 1 && m->source[0] == 2) {
        char sib[1024];
        vui_pad_binds_sibling_path(file, sib);
        int ok = vui_pad_binds_reset(&kVuiGbaPadSpec, sib, m->guid[0]);
        relabel_all(m);
        return ok;
    }
    if (host_array_bindings(m)) {
        // Goes back to the bindings saved as the baseline; without a valid baseline they stay as
        // they are.
        if (m->baseline_valid) {
            memcpy(m->host_keys[p], m->baseline_keys[p], sizeof m->host_keys[p]);
            memcpy(m->host_pads[p], m->baseline_pads[p], sizeof m->host_pads[p]);
        }
        return 0;
    }
    if (is_n64(m)) {
        n64_store_ready(file);
        N64Store *st = n64_store();
        // Resets the pad side only when the player uses source 2 and has a controller guid,
        // otherwise the keyboard side. The copied table is shared, so the reset shows for every
        // player.
        if (m->source[p] == 2 && m->guid[p][0]) {
            vui_pad_binds_reset(&kN64PadSpec, n64_input_ini_path(), m->guid[p]);
            memcpy(st->pad, kN64DefaultsPad, sizeof st->pad);
        } else {
            memcpy(st->kb, kN64DefaultsKb, sizeof st->kb);
        }
        int ok = n64_save_file(file);
        relabel_all(m);
        return ok;
    }
    if (is_psx_profile(m)) {
        int ok = 0;
        // A controller guid means its pad bindings are reset and the keys are kept; without one,
        // the keys are reset.
        if (m->guid[p][0]) {
            ok = vui_pad_binds_reset(&kPsxPadSpec, psx_input_ini_path(), m->guid[p]);
        } else if (p < kPsxPlayers) {
            psx_binds_ready(file);
            for (int r = 0; r < kPsxInputs; ++r) {
                // Each input ends up with its default as the main key and no alternate.
                psx_binds_set_slot(p, r, 1, 0);
                psx_binds_set_slot(p, r, 0, kPsxDefaults[r]);
            }
            ok = psx_kb_write_ini(file);
        }
        reload_player_display(m, player);
        return ok;
    }
    if (is_nes(m)) {
        int ok = 0;
        if (p < 4) {
            NesBindsStore *st = nes_binds_ready(file);
            char sec[24];
            snprintf(sec, sizeof sec, "player%d", player);
            // values points into these strings, so they must live until the write below has
            // finished.
            std::string names[8];
            const char *values[8];
            for (int r = 0; r < 8; ++r) {
                // Only the first two players have default keys; the third and fourth get 0, which
                // is written as "None".
                st->keys[p][r] = p == 0 ? kNesDefaultsP1[r] : p == 1 ? kNesDefaultsP2[r] : 0;
                names[r] = key_file_name(st->keys[p][r], false);
                values[r] = names[r].c_str();
            }
            ok = launcher_ini_kv_write_all(file, sec, kNesKeyName, values, 8);
        }
        reload_player_display(m, player);
        return ok;
    }
    if (is_gb(m)) {
        if (player != 1) return 0;
        gb_binds_ready(file);
        gb_binds_defaults();
        int ok = gb_write_prefs(file);
        reload_player_display(m, 1);
        return ok;
    }
    generic_binds_reset_player(p);
    int ok = generic_write();
    // SNES pad controls are stored apart from the keys, so both resets must succeed for a nonzero
    // result.
    if (is_snes_profile(m)) ok &= snes_gamepad_reset_player(p);
    reload_player_display(m, player);
    return ok;
}

// Drops or initialises the console's store, reads it again and then rebuilds all labels.
// Host-array models skip to the camera and hotkey labels.
void launcher_binds_load_current(LauncherBindsModel *m) {
    if (!ok_model(m)) return;
    if (!host_array_bindings(m)) {
        const char *file = launcher_binds_file(m);
        if (is_genesis(m)) {
            // Forgetting the store first makes the next call read the file instead of keeping what
            // is in memory.
            gen_binds_forget();
            gen_binds_ready(file);
        } else if (is_psx_profile(m)) {
            psx_binds_forget();
            psx_binds_ready(file);
            vui_pad_binds_init(&kPsxPadSpec, psx_input_ini_path());
            launcher_binds_hydrate_psx_pad_names(m);
        } else if (is_n64(m)) {
            n64_store_forget();
            n64_store_ready(file);
            vui_pad_binds_init(&kN64PadSpec, n64_input_ini_path());
        } else if (is_nes(m)) {
            vui_nes_binds_init(file);
            // The model has its own copies of the two zapper settings, so they are refreshed along
            // with the store.
            m->zapper_mouse = nes_binds_store()->zapper_mouse;
            m->zapper_crosshair = nes_binds_store()->zapper_crosshair;
        } else if (is_gb(m)) {
            vui_gb_binds_init(file);
        } else {
            generic_binds_prepare(g_launcher_keybinds_path);
        }
        // Has to come after the stores are loaded, since the labels are built from them.
        for (int p = 1; p <= kLbPlayers; ++p) reload_player_display(m, p);
    }
    launcher_binds_refresh_camera(m);
    reload_hotkey_display(m);
}

// Changes one of the NES camera keys, index 0 to 11, and writes just that key to the "camera"
// section. Other consoles and host-array models get 0.
int launcher_binds_set_camera(LauncherBindsModel *m, int index, int key) {
    if (!m || !is_nes(m) || m->host_array_enabled || index < 0 || index > 11) return 0;
    const char *file = launcher_binds_file(m);
    NesBindsStore *st = nes_binds_ready(file);
    st->camera[index] = key;
    int ok = launcher_ini_kv_write(file, "camera", kNesCameraKeyName[index],
                                   key_file_name(key, false).c_str());
    key_label(key, m->camera_labels[index]);
    return ok;
}

void launcher_binds_refresh_camera(LauncherBindsModel *m) {
    if (!m || !is_nes(m) || m->host_array_enabled) return;
    NesBindsStore *st = nes_binds_ready(launcher_binds_file(m));
    for (int i = 0; i < kLbCameraKeys; ++i) key_label(st->camera[i], m->camera_labels[i]);
}

// Takes over the settings saved for the player's controller, found by its guid. Without a guid
// nothing changes. A missing "Controls" or "Name" entry leaves the present value, while a missing
// "Deadzone" sets the default.
void launcher_binds_apply_snes_pad_profile(LauncherBindsModel *m, int player) {
    if (!is_snes_profile(m)) return;
    if (player < 1 || player > kLbPlayers) return;
    int p = player - 1;
    const char *guid = m->guid[p];
    if (!guid[0]) return;
    char buf[768];
    if (snes_profile_get(guid, "Controls", buf, sizeof buf)) snes_gamepad_write_controls(p, buf);
    if (snes_profile_get(guid, "Deadzone", buf, sizeof buf)) {
        long v = strtol(buf, nullptr, 10);
        // Limits the value to 0..100: "250" gives 100 and "-5" gives 0. Text without a leading
        // number also gives 0, as strtol returns 0 for it.
        m->deadzone[p] = v < 0 ? 0 : v > 100 ? 100 : (int)v;
    } else {
        m->deadzone[p] = 10;
    }
    if (snes_profile_get(guid, "Name", buf, sizeof buf))
        snprintf(m->gamepad_display_name[p], sizeof m->gamepad_display_name[p], "%.63s", buf);
    // Runs after the controls are written, so the pad labels show the profile just applied.
    reload_player_display(m, player);
}
