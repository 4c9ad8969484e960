// Player ports and input sources: the visible players and their tabs, the
// device types a port may take, the input source of each player and the
// binding capture.
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"

// Maps a position in the bind-all sequence to a button index. It is a permutation of 0 to 23, so a
// full run visits no button twice: positions 0 to 3 give buttons 0 to 3, position 4 jumps to 16,
// and position 23 gives 13.
const int kPsxGamepadBindOrder[24] = {0,  1,  2,  3,  16, 17, 18, 19, 6,  5,  7,  4,
                                      20, 21, 22, 23, 8,  9,  10, 11, 14, 15, 12, 13};

namespace {

// The initialisers fill type_id, pointer_source, label and help. Pad types carry a real type_id
// with pointer_source 0. The two mouse-driven entries below carry type_id -1, and their
// pointer_source is the SourceP value (3 or 4) that selects them.
const LauncherPortType kDualShock = {4, 0, "DualShock (Analog)",
                                     "DualShock held in analog mode; F3 does not switch it."};
const LauncherPortType kNegCon = {3, 0, "NeGcon",
                                  "Namco neGcon racing pad; twist with the left stick."};
const LauncherPortType kPs1Mouse = {-1, 3, "PS1 Mouse", "Sony PS1 Mouse, driven by your mouse."};
const LauncherPortType kGunCon = {-1, 4, "GunCon",
                                  "Namco GunCon, aimed and fired with your mouse."};
const char *const kSrcNames[] = {"None", "Keyboard", "Gamepad", "Mouse", "Mouse"};

// Maps an out-of-range player to the nearest end instead of rejecting it: -1 becomes 0 and 9
// becomes 7. A caller that must refuse bad players has to check before calling this.
int clamp_player(int p) { return p < 0 ? 0 : (p > 7 ? 7 : p); }

// False when no profile is loaded, so a true result also proves that m->profile is not null.
bool is_profile(const LauncherModel *m, const char *id) {
    return m->profile && std::strcmp(m->profile->id, id) == 0;
}

// Each round clears the lowest set bit, so the loop runs once per set bit: binary 1011 takes three
// rounds, and 0 takes none.
int popcount(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

struct PortList {
    LauncherPortType items[16];
    int count = 0;
    void add(const LauncherPortType &t) {
        if (count < 16) items[count] = t;
        // The count goes on rising after the 16 slots are full, so it tells how many entries were
        // offered, not how many are stored. Readers must cap it before indexing items, as the
        // callers here do with 12 or 16.
        ++count;
    }
};

// Builds the list that every port type index in this file refers to. Pad types come first and
// mouse-driven types last, so the order here decides what an index means. The labels and help
// texts are borrowed pointers, not copies.
PortList port_list(const LauncherModel *m, int player) {
    PortList l;
    const LauncherSystemProfile *prof = m->profile;
    bool psx = is_profile(m, "psx");
    // A port_types table replaces the whole capability-based list below, including the
    // mouse-driven entries.
    if (m->port_types) {
        if (player < 0 || player >= m->player_count) return l;
        for (int i = 0; i < m->port_type_count; ++i) {
            const RecompLauncherCPortType &t = m->port_types[i];
            // Bit n of player_mask offers the type to player n: a mask of binary 0101 offers it to
            // players 0 and 2. Entries without a label are left out.
            if ((t.player_mask >> player) & 1 && t.label) l.add({t.id, 0, t.label, t.help});
        }
        return l;
    }
    // Stays false when the pad mode is locked, which keeps DualShock and NeGcon from being added
    // as alternatives further down.
    bool from_modes = false;
    if (m->cap_port_types) {
        if (m->cap_pad_modes) {
            from_modes = true;
            if (prof && prof->pad_mode_count > 0) {
                for (int i = 0; i < prof->pad_mode_count; ++i)
                    l.add({prof->pad_modes[i].id, 0, prof->pad_modes[i].name,
                           prof->pad_modes[i].help});
            } else {
                // With no modes in the profile, ids 1 and 2 stand for Analog and D-Pad.
                // launcher_model_set_source writes the same two ids when the source changes.
                l.add({1, 0, "Analog", nullptr});
                l.add({2, 0, "D-Pad", nullptr});
            }
        } else {
            // A locked mode gives exactly one entry. Its text is looked up in order: the locked
            // modes, the neGcon entry for id 3, the ordinary modes, then a built-in fallback name.
            int id = m->locked_pad_mode;
            const LauncherPadMode *hit = nullptr;
            for (int i = 0; prof && i < prof->locked_pad_mode_count; ++i)
                if (prof->locked_pad_modes[i].id == id) hit = &prof->locked_pad_modes[i];
            if (hit) {
                l.add({id, 0, hit->name ? hit->name : "\xE2\x80\x94", hit->help});
            } else if (id == 3 && psx && m->cap_negcon) {
                l.add(kNegCon);
            } else {
                for (int i = 0; prof && i < prof->pad_mode_count && !hit; ++i)
                    if (prof->pad_modes[i].id == id) hit = &prof->pad_modes[i];
                if (hit) l.add({id, 0, hit->name, hit->help});
                else
                    l.add({id, 0, id == 1 ? "Analog" : (id == 2 ? "D-Pad" : "\xE2\x80\x94"),
                           nullptr});
            }
        }
    }
    if (psx) {
        if (from_modes && m->cap_dualshock) l.add(kDualShock);
        if (from_modes && m->cap_negcon) l.add(kNegCon);
        if (m->cap_ps1_mouse) l.add(kPs1Mouse);
        if (m->cap_guncon) l.add(kGunCon);
    }
    return l;
}

// The first other visible player holding a pointer source, or -1.
int pointer_holder(const LauncherModel *m, int player) {
    int visible = launcher_model_visible_player_count(m);
    // In a one-player psx game with mouse support, player 0 may take the pointer even though
    // player 1 holds it. launcher_model_set_port_type then releases player 1's source, so that
    // holder must not count as a conflict here.
    bool skip_p2 = player == 0 && is_profile(m, "psx") && m->cap_ps1_mouse && m->player_count == 1;
    for (int q = 0; q < visible && q < 8; ++q) {
        if (q == player || (skip_p2 && q == 1)) continue;
        int src = m->settings.SourceP[q];
        if (src == 3 || src == 4) return q;
    }
    return -1;
}

const char *pointer_reason(const LauncherModel *m, int player) {
    // The text lives in one shared buffer, so a returned reason lasts only until the next call
    // that finds a holder. With player index 1 on source 4 it reads "Player 2's GunCon already
    // uses the mouse."
    static char s_reason[96];
    int q = pointer_holder(m, player);
    if (q < 0) return nullptr;
    std::snprintf(s_reason, sizeof s_reason, "Player %d's %s already uses the mouse.", q + 1,
                  m->settings.SourceP[q] == 4 ? "GunCon" : "PS1 Mouse");
    return s_reason;
}

// Always drops the stored identity. The name, slot, GUID and display name go only when devices is
// true; for a new gamepad launcher_model_set_source overwrites those itself.
void clear_identity(LauncherModel *m, int p, bool devices) {
    LauncherSettings &s = m->settings;
    s.IdentityP[p][0] = 0;
    if (!devices) return;
    s.NameP[p][0] = 0;
    m->pad_instance[p] = 0;
    // Slots are stored as the device number plus one, so 0 is free to mean that no pad is
    // remembered.
    s.pad_slot[p] = 0;
    m->pad_display_names[p][0] = 0;
    s.GuidP[p][0] = 0;
}

bool assist_pad_locked(const LauncherModel *m, int slot) {
    return m->assist_pads_locked || ((m->assist_pad_lock_mask >> slot) & 1u);
}

// The number of buttons that may be bound, held within 0 to 24. It depends on the player's current
// port type, so the same index can be accepted under one type and refused under another.
int player_button_limit(const LauncherModel *m, int player) {
    int n =
        launcher_profile_mode_buttons(m->profile, m->settings.PortTypeP[player]) + m->extra_buttons;
    return n < 0 ? 0 : (n > 24 ? 24 : n);
}

}  // namespace

// Computes how many players are shown, and is at least 1 even without a model. Other functions
// here use it to bound tabs, pointer conflicts and pad matching, so a change in its rules reaches
// all of them.
int launcher_model_visible_player_count(const LauncherModel *m) {
    if (!m) return 1;
    int n = m->player_count < 1 ? 1 : m->player_count;
    for (int i = 0; m->port_types && i < m->port_type_count; ++i) {
        const RecompLauncherCPortType &t = m->port_types[i];
        // Only the type now selected on port 0 can lower the count, and a player_limit of 0 means
        // no limit. With four players and a selected type limited to 2, two remain visible.
        if ((t.player_mask & 1) && t.id == m->settings.PortTypeP[0] && t.player_limit > 0 &&
            t.player_limit < n)
            n = t.player_limit;
    }
    // A one-player game still shows a second port while player 1 has the PS1 Mouse, since that is
    // where the mouse is plugged in.
    if (n == 1 && m->cap_ps1_mouse && m->settings.SourceP[1] == 3) n = 2;
    else if (n > 8) n = 8;
    // Without the multitap a psx game shows two ports, however many players it supports.
    if (is_profile(m, "psx") && m->player_count > 2 && !m->settings.Multitap && n > 2) n = 2;
    return n;
}

// Turns a tab number into a port number, or -1 when there is no such tab. With a port_mask of
// binary 1010, tab 0 is port 1, tab 1 is port 3 and tab 2 gives -1. Without a mask the two numbers
// are the same.
int launcher_model_controller_port(const LauncherModel *m, int tab) {
    if (!m || tab < 0) return -1;
    if (m->port_mask) {
        int seen = 0;
        for (int port = 0; port < 8; ++port) {
            if (!((m->port_mask >> port) & 1)) continue;
            if (seen++ == tab) return port;
        }
        return -1;
    }
    return tab < launcher_model_visible_player_count(m) ? tab : -1;
}

int launcher_model_player_tab(const LauncherModel *m) {
    if (!m || m->tabs_off) return 0;
    // Only the low eight mask bits are counted, matching the eight ports
    // launcher_model_controller_port walks through. Counting more would give tabs that have no
    // port.
    int n = m->port_mask ? popcount(m->port_mask & 0xFF) : launcher_model_visible_player_count(m);
    if (n <= 1) return 0;
    int t = m->player_tab;
    // Returns the clamped tab without storing it. A caller that wants the model corrected must
    // assign the result, as launcher_model_set_port_type does.
    return t < 0 ? 0 : (t > n - 1 ? n - 1 : t);
}

int launcher_model_netplay_room_max_players(const LauncherModel *m, int arg) {
    if (!m) return 2;
    if (m->cap_netplay && m->netplay && m->netplay->max_players) {
        int r = m->netplay->max_players(m->netplay->user, arg);
        // A callback answer of 1 or less counts as no answer and falls through to the player
        // count. Either way the result lies between 2 and 8.
        if (r > 1) return r > 8 ? 8 : r;
    }
    int n = m->player_count > 8 ? 8 : m->player_count;
    return n <= 1 ? 2 : n;
}

bool launcher_model_negcon_mode_available(const LauncherModel *m) {
    return m && m->cap_negcon && is_profile(m, "psx");
}

// Returns the number of types offered, even when fewer were copied. Pass null items to ask for the
// count alone; after a copy, read no more than the smaller of the count, the capacity and 16.
int launcher_model_player_port_types(const LauncherModel *m, int player, LauncherPortType *items,
                                     int capacity) {
    if (!m) return 0;
    PortList l = port_list(m, player);
    for (int i = 0; items && i < l.count && i < capacity && i < 16; ++i) items[i] = l.items[i];
    return l.count;
}

int launcher_model_port_type_pointer(const LauncherModel *m, int player) {
    if (!m) return 0;
    int p = clamp_player(player);
    bool psx = is_profile(m, "psx");
    int src = m->settings.SourceP[p];
    // A port with no source still reports the pointer device it last had, so its type stays
    // selected in the list while nothing drives it.
    if (src == 0) src = m->last_pointer_type[p];
    if (src == 3 && m->cap_ps1_mouse && psx) return 3;
    if (src == 4 && m->cap_guncon && psx) return 4;
    return 0;
}

int launcher_model_port_type_index(const LauncherModel *m, int player) {
    if (!m) return -1;
    int p = clamp_player(player);
    PortList l = port_list(m, player);
    // The limit of 12 is repeated in launcher_model_port_type_unavailable and
    // launcher_model_set_port_type. Keep the three equal, or an index reported by one could be
    // refused by another.
    int n = l.count > 12 ? 12 : l.count;
    int pointer = launcher_model_port_type_pointer(m, p);
    // A pointer device takes precedence over PortTypeP, which keeps the pad type chosen earlier
    // and would otherwise select the wrong row.
    if (pointer) {
        for (int i = 0; i < n; ++i)
            if (l.items[i].pointer_source == pointer) return i;
        return -1;
    }
    int type = m->settings.PortTypeP[p];
    if (m->port_types) {
        for (int i = 0; i < n; ++i)
            if (l.items[i].type_id == type) return i;
        return -1;
    }
    if (!m->cap_port_types) return -1;
    if (m->cap_pad_modes) {
        // A keyboard cannot act as the built-in Analog type, so a stored 1 is shown as D-Pad. This
        // agrees with launcher_model_port_type_unavailable, which refuses Analog for a keyboard
        // under the same conditions.
        if (m->settings.SourceP[p] == 1 && type == 1 && m->profile->pad_mode_count == 0) type = 2;
        for (int i = 0; i < n; ++i)
            if (l.items[i].pointer_source == 0 && l.items[i].type_id == type) return i;
        return -1;
    }
    // With a locked mode the pad entry, if there is one, is first in the list, so no id needs
    // comparing.
    return (n > 0 && l.items[0].pointer_source == 0) ? 0 : -1;
}

// Null means the type can be chosen; otherwise the result is a message to show. A pointer conflict
// message comes from the shared buffer of pointer_reason, so use or copy it before asking about
// another entry.
const char *launcher_model_port_type_unavailable(const LauncherModel *m, int player, int index) {
    if (!m) return "Not offered for this game.";
    PortList l = port_list(m, player);
    int n = l.count > 12 ? 12 : l.count;
    if (index < 0 || index >= n) return "Not offered for this game.";
    if (m->port_types)
        return player < launcher_model_visible_player_count(m) ? nullptr : "This port is disabled.";
    const LauncherPortType &t = l.items[index];
    if (t.pointer_source == 0) {
        if (m->cap_pad_modes && m->settings.SourceP[clamp_player(player)] == 1 &&
            m->profile->pad_mode_count == 0 && t.type_id == 1)
            return "A keyboard has no analog sticks.";
        return nullptr;
    }
    return pointer_reason(m, clamp_player(player));
}

// Sets a player's input source and brings the stored device details and the pad type into line
// with it. A pointer source the game does not support is not an error: 3 without PS1 Mouse support
// ends in the last branch and leaves the player with no source.
void launcher_model_set_source(LauncherModel *m, int player, int source, int device_index,
                               const char *name, const char *guid) {
    if (!m) return;
    int p = clamp_player(player);
    LauncherSettings &s = m->settings;
    bool psx = is_profile(m, "psx");
    int old = s.SourceP[p];
    s.KeyboardPadP[p] = 0;
    if ((source == 3 && psx && m->cap_ps1_mouse) || (source == 4 && psx && m->cap_guncon) ||
        source > 4) {
        int v = source > 4 ? 4 : source;
        s.SourceP[p] = v;
        m->last_pointer_type[p] = v;
        clear_identity(m, p, true);
    } else if (source == 1 || source == 2) {
        s.SourceP[p] = source;
        m->last_pointer_type[p] = 0;
        // The keyboard drops every pad detail. A gamepad drops only the identity, because the rest
        // is rewritten below; launcher_model_sync_physical_sources can then record the identity of
        // the new pad.
        clear_identity(m, p, source == 1);
        if (source == 2) {
            copy_str(s.NameP[p], sizeof s.NameP[p], name);
            // On snes one pad serves one player, so any other player on the same slot loses the
            // source and all stored details. This must use the slot form, device_index + 1,
            // because that is what pad_slot holds.
            if (is_profile(m, "snes")) {
                for (int q = 0; q < kLauncherMaxPlayers; ++q) {
                    if (q != p && s.SourceP[q] == 2 && s.pad_slot[q] == device_index + 1) {
                        s.SourceP[q] = 0;
                        clear_identity(m, q, true);
                    }
                }
            }
            s.pad_slot[p] = device_index + 1;
            m->pad_instance[p] = device_index;
            copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p],
                     (name && *name) ? name : "Gamepad");
            copy_str(s.GuidP[p], sizeof s.GuidP[p], guid);
        }
    } else {
        s.SourceP[p] = 0;
        // Remembers the pointer device being removed, so launcher_model_port_type_pointer can go
        // on reporting it for a port without a source.
        if (old == 3 || old == 4) m->last_pointer_type[p] = old;
        clear_identity(m, p, true);
    }
    // With the built-in modes the pad type follows the source: keyboard gives 2 (D-Pad), gamepad
    // gives 1 (Analog). The neGcon type, 3, is left alone, so changing the source does not undo
    // that choice.
    if (m->cap_port_types && m->cap_pad_modes && m->profile->pad_mode_count == 0 &&
        s.PortTypeP[p] != 3) {
        if (s.SourceP[p] == 1) s.PortTypeP[p] = 2;
        if (s.SourceP[p] == 2) s.PortTypeP[p] = 1;
    }
}

void launcher_model_set_port_type(LauncherModel *m, int player, int index) {
    if (!m) return;
    int p = clamp_player(player);
    PortList l = port_list(m, player);
    int n = l.count > 12 ? 12 : l.count;
    if (index < 0 || index >= n) return;
    const LauncherPortType &t = l.items[index];
    LauncherSettings &s = m->settings;
    if (m->port_types) {
        if (p < launcher_model_visible_player_count(m)) {
            s.PortTypeP[p] = t.type_id;
            // A new type on port 0 may carry a smaller player_limit and hide the tab now open, so
            // the tab is clamped again after the type is stored.
            m->player_tab = launcher_model_player_tab(m);
        }
        return;
    }
    bool psx = is_profile(m, "psx");
    if (t.pointer_source) {
        // The choice is dropped silently while another player holds the pointer.
        // launcher_model_port_type_unavailable gives the text to show for this case.
        if (pointer_reason(m, p)) return;
        if (s.SourceP[p] != t.pointer_source) {
            // Completes the exception made in pointer_holder: when player 0 takes the pointer in a
            // one-player game, player 1 gives it up, so two ports never share the mouse after this
            // step.
            if (p == 0 && psx && m->cap_ps1_mouse && m->player_count == 1 &&
                (s.SourceP[1] == 3 || s.SourceP[1] == 4))
                s.SourceP[1] = 0;
            s.SourceP[p] = t.pointer_source;
        }
        // PortTypeP is left as it was, so the earlier pad type is still stored when the player
        // goes back from the mouse.
        m->last_pointer_type[p] = t.pointer_source;
        return;
    }
    // Leaving a pointer device for a pad type also clears the remembered pointer; otherwise a port
    // without a source would still report it. A port that was really using the pointer falls back
    // to the keyboard.
    if (launcher_model_port_type_pointer(m, p)) {
        m->last_pointer_type[p] = 0;
        if (s.SourceP[p] == 3 || s.SourceP[p] == 4) s.SourceP[p] = 1;
    }
    // With a locked mode there is no type to store; choosing the pad entry only ends the use of a
    // pointer device.
    if (!(m->cap_port_types && m->cap_pad_modes)) return;
    int id = t.type_id;
    if ((id == 3 && m->cap_negcon && psx) || (id == 4 && m->cap_dualshock && psx)) {
        s.PortTypeP[p] = id;
    } else if (m->profile->pad_mode_count > 0) {
        // The id is stored only when the profile lists it.
        for (int i = 0; i < m->profile->pad_mode_count; ++i)
            if (m->profile->pad_modes[i].id == id) s.PortTypeP[p] = id;
    } else if (s.SourceP[p] == 1) {
        if (id == 2) s.PortTypeP[p] = 2;
    } else {
        s.PortTypeP[p] = id <= 0 ? 1 : 2;
    }
}

const char *launcher_model_player_src_label(const LauncherModel *m, int player) {
    if (!m) return kSrcNames[0];
    int p = clamp_player(player);
    const LauncherSettings &s = m->settings;
    int src = s.SourceP[p];
    bool psx = is_profile(m, "psx");
    switch (src) {
        case 1:
            if (p == 0 && m->cap_keyboard_mouse && s.MouseMode) return "Keyboard + Mouse";
            return s.KeyboardPadP[p] ? "Keyboard + Pad" : "Keyboard";
        case 2:
            // "Gamepad" is the placeholder stored when a pad had no name, so it counts as no name
            // and the stored name or GUID is tried instead.
            if (m->pad_display_names[p][0] && std::strcmp(m->pad_display_names[p], "Gamepad") != 0)
                return m->pad_display_names[p];
            if (is_profile(m, "wii") || is_profile(m, "gamecube"))
                return s.NameP[p][0] ? s.NameP[p] : "Gamepad (choose device)";
            return s.GuidP[p][0] ? s.GuidP[p] : "Gamepad";
        // A pointer source that the current game does not support is shown as "None", though the
        // setting itself is not changed.
        case 3: return (psx && m->cap_ps1_mouse) ? kSrcNames[3] : kSrcNames[0];
        case 4: return (psx && m->cap_guncon) ? kSrcNames[4] : kSrcNames[0];
        default: return kSrcNames[0];
    }
}

// Points the next captured input at one binding. The index is not checked here but when the input
// is stored. The map_all fields are left alone on purpose, since the bind-all sequence calls this
// for each of its steps.
void launcher_model_start_capture(LauncherModel *m, int player, int index, bool for_pad) {
    if (!m) return;
    m->capture_player = clamp_player(player);
    m->capture.active = true;
    m->capture.index = index;
    m->capture.slot = 0;
    m->capture.for_pad = for_pad;
    m->capture.assist_target = false;
    m->capture.mouse_buttons = true;
    m->capture.hotkey = false;
    m->capture.camera = false;
}

void launcher_model_begin_map_all(LauncherModel *m) {
    if (!m) return;
    if (!is_profile(m, "psx") && !(is_profile(m, "ps2") && m->profile->pad_mapping)) return;
    m->capture.map_all_position = 0;
    m->capture.map_all_active = true;
    m->capture.map_all_pad_step = false;
    int buttons = m->profile->pad_button_count + m->extra_buttons;
    // The sequence runs for the player left in capture_player, so that must be set before this is
    // called. It begins at button 0, which is also entry 0 of kPsxGamepadBindOrder.
    int p = m->capture_player;
    if (m->settings.SourceP[p] == 2 && m->settings.GuidP[p][0]) {
        if (buttons > 0) launcher_model_start_capture(m, p, 0, true);
        else if (m->capture.active) m->capture.for_pad = true;
    } else if (buttons > 0) {
        launcher_model_start_capture(m, p, 0, false);
    }
}

void launcher_model_map_all_advance(LauncherModel *m) {
    if (!m || !m->capture.map_all_active) return;
    // Positions run from 0 to 23. Moving on from 23 ends the sequence before the order table is
    // read, which keeps the index below inside its 24 entries.
    if (++m->capture.map_all_position > 23) {
        launcher_model_cancel_capture(m);
        return;
    }
    int index = kPsxGamepadBindOrder[m->capture.map_all_position];
    int limit = (m->profile ? m->profile->pad_button_count : 12) + m->extra_buttons;
    if (limit > 24) limit = 24;
    int p = m->capture_player;
    // The order table covers 24 buttons, but a game may have fewer. With a limit of 16, position 4
    // names button 16: the position still advances, but no capture is started for it.
    bool in_range = index >= 0 && index < limit;
    if (m->settings.SourceP[p] == 2 && m->settings.GuidP[p][0]) {
        m->capture.map_all_pad_step = true;
        if (in_range) launcher_model_start_capture(m, p, index, true);
        else m->capture.for_pad = true;
    } else {
        m->capture.map_all_pad_step = false;
        if (in_range) launcher_model_start_capture(m, p, index, false);
    }
}

// Ends a single capture and the bind-all sequence alike. The index and player keep their old
// values, but neither setter uses them while active is false.
void launcher_model_cancel_capture(LauncherModel *m) {
    if (!m) return;
    m->capture.active = false;
    m->capture.assist_target = false;
    m->capture.hotkey = false;
    m->capture.camera = false;
    m->capture.for_pad = false;
    m->capture.map_all_active = false;
    m->capture.map_all_pad_step = false;
    m->capture.map_all_position = 0;
}

void launcher_model_set_captured_key(LauncherModel *m, int scancode) {
    // Keys are ignored while a pad input is awaited, and launcher_model_set_captured_pad does the
    // reverse. Neither setter ends the capture; the caller must advance or cancel it afterwards.
    if (!m || !m->capture.active || m->capture.for_pad) return;
    int i = m->capture.index;
    // For an assist target the index counts host shortcuts, not player buttons, so it has its own
    // limits and must not reach BindingsKey.
    if (m->capture.assist_target) {
        if (i >= 0 && i < m->assist_count && i < kLauncherHostShortcuts && !assist_pad_locked(m, i))
            m->settings.HostShortcutsKey[i] = scancode;
        return;
    }
    int p = clamp_player(m->capture_player);
    if (i >= 0 && i < player_button_limit(m, p)) m->settings.BindingsKey[p][i] = scancode;
}

void launcher_model_set_captured_pad(LauncherModel *m, int input_code) {
    if (!m || !m->capture.active || !m->capture.for_pad) return;
    int i = m->capture.index;
    if (m->capture.assist_target) {
        if (i >= 0 && i < m->assist_count && i < kLauncherHostShortcuts)
            m->settings.HostShortcutsPad[i] =
                (input_code == 0 && assist_pad_locked(m, i)) ? -1 : input_code;
        return;
    }
    int p = clamp_player(m->capture_player);
    if (i >= 0 && i < player_button_limit(m, p)) m->settings.BindingsPad[p][i] = input_code;
}

// Checks the chosen option, asks the set_peripheral callback to attach it, and returns 1 on
// success. On failure the row keeps its previous value and ready flag, and peripheral_note holds
// the message. Calls without a usable row, value or callback return 0 and leave no message.
int launcher_model_set_peripheral(LauncherModel *m, int row, const LauncherPeripheralValue *value) {
    if (!m || !m->peripherals || !m->set_peripheral || row < 0 || row >= m->peripheral_count ||
        !value)
        return 0;
    const RecompLauncherCPeripheralRow &r = m->peripherals[row];
    char *note = m->peripheral_note[row];
    // strnlen returns the full array size when no terminator is found. Such a file name is refused
    // before the callback could read it as a string.
    bool terminated = strnlen(value->file, sizeof value->file) < sizeof value->file;
    // The order of these tests matters: the option number and the options pointer are checked
    // before the table is indexed. An option that needs a file also requires a name that is not
    // empty.
    bool valid = value->option >= 0 && value->option < r.option_count && r.options && terminated &&
                 (!r.options[value->option].needs_file || value->file[0]);
    if (!valid) {
        copy_str(note, 256, "Select a valid device and image first.");
        return 0;
    }
    // Emptied first, so that text found after a failed call must come from the callback and is not
    // replaced by the general message below.
    note[0] = 0;
    if (m->set_peripheral(m->peripheral_user, row, value, note, 256)) {
        m->peripheral_value[row] = *value;
        m->peripheral_ready[row] = true;
        return 1;
    }
    // The callback wrote into this buffer, so the last byte is forced to zero before the text is
    // used as a string.
    note[255] = 0;
    if (!note[0]) copy_str(note, 256, "The device could not be attached.");
    return 0;
}

// Matches the connected pads to the wii and gamecube players on source 2, trying slot, identity
// and GUID in turn. It may be called again whenever the pad list changes: a player without a match
// keeps the stored identity and slot, so the pad can be found again later.
void launcher_model_sync_physical_sources(LauncherModel *m, const LauncherPad *pads,
                                          int pad_count) {
    if (!m || !pads) return;
    if (!is_profile(m, "wii") && !is_profile(m, "gamecube")) return;
    if (pad_count > 8) pad_count = 8;
    if (pad_count < 0) pad_count = 0;
    LauncherSettings &s = m->settings;
    // A pad given to one player is closed to those after it, so lower player numbers choose first.
    bool taken[8] = {};
    int visible = launcher_model_visible_player_count(m);
    for (int p = 0; p < visible && p < 8; ++p) {
        if (s.SourceP[p] != 2) continue;
        m->pad_instance[p] = 0;
        const char *guid = s.GuidP[p];
        const char *identity = s.IdentityP[p];
        // "manual" is stored for a pad that reports no stable_id. It is a marker and not an
        // identity to compare, so such a player can be matched again only through the remembered
        // slot.
        bool manual = std::strcmp(identity, "manual") == 0;
        int found = -1;
        // (a) the remembered slot, when it still holds the same pad.
        for (int i = 0; i < pad_count && found < 0; ++i) {
            const LauncherPad &d = pads[i];
            if (taken[i] || s.pad_slot[p] != d.instance_id + 1) continue;
            if (guid[0] && std::strcmp(guid, d.guid) != 0) continue;
            if (identity[0] && !manual && std::strcmp(identity, d.stable_id) != 0) continue;
            found = i;
        }
        // (b) the one pad with the stored identity (and GUID).
        if (found < 0 && identity[0] && !manual) {
            int hits = 0, at = -1;
            for (int i = 0; i < pad_count; ++i) {
                if (taken[i] || std::strcmp(pads[i].stable_id, identity) != 0) continue;
                if (guid[0] && std::strcmp(pads[i].guid, guid) != 0) continue;
                ++hits;
                at = i;
            }
            // Two pads with the same identity cannot be told apart, so neither is taken.
            if (hits == 1) found = at;
        }
        // (c) nothing stored yet: the one pad with the GUID, or the only pad.
        if (found < 0 && !identity[0] && s.pad_slot[p] == 0) {
            int hits = 0, at = -1;
            for (int i = 0; i < pad_count; ++i) {
                if (taken[i] || (guid[0] && std::strcmp(pads[i].guid, guid) != 0)) continue;
                ++hits;
                at = i;
            }
            // Without a GUID the pad must be the only one connected, not merely the only one still
            // free: with two pads connected and one taken, the other is not handed out by
            // guesswork.
            bool unique = guid[0] ? hits == 1 : (pad_count == 1 && hits == 1);
            // Another gamepad player remembering this pad's GUID has the
            // better claim to it.
            for (int q = 0; unique && q < visible && q < 8; ++q)
                if (q != p && s.SourceP[q] == 2 && pads[at].guid[0] &&
                    std::strcmp(s.GuidP[q], pads[at].guid) == 0)
                    unique = false;
            if (unique) found = at;
        }
        if (found < 0) {
            copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p],
                     s.NameP[p][0] ? s.NameP[p] : "Gamepad (choose device)");
            continue;
        }
        const LauncherPad &d = pads[found];
        taken[found] = true;
        m->pad_instance[p] = d.instance_id;
        // A pad found by identity may have a new instance number, so the slot is rewritten for the
        // first step of the next call.
        s.pad_slot[p] = d.instance_id + 1;
        // The identity is written only while it is empty, so a later match does not replace what
        // was stored first.
        if (!identity[0])
            copy_str(s.IdentityP[p], sizeof s.IdentityP[p],
                     d.stable_id[0] ? d.stable_id : "manual");
        copy_str(s.NameP[p], sizeof s.NameP[p], d.name);
        // Numbers pads that share a name by their place in the list. For pads A, B, A with the
        // third one found, same is 2 and ordinal is 2, so the label becomes "A (2)"; B is shown
        // without a number.
        int same = 0, ordinal = 0;
        for (int i = 0; i < pad_count; ++i) {
            if (std::strcmp(pads[i].name, d.name) != 0) continue;
            ++same;
            if (i <= found) ordinal = same;
        }
        if (!d.name[0])
            copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], "Gamepad");
        else if (same >= 2) {
            char shown[96];
            std::snprintf(shown, sizeof shown, "%s (%d)", d.name, ordinal);
            copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], shown);
        } else copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], d.name);
    }
}
