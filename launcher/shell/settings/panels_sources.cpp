// The entries of a player's input-source combo: "None", the keyboard, the
// gamepads that can drive the player (connected ones, and on the
// PlayStation the pads its input store remembers), or "Mouse" for a
// PlayStation pointer device; and the host-managed input chooser.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input/binds/consoles/pad_binds.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"

// Lists what may drive a player and writes the choice to the model. draw_source_selectables takes
// one of three routes: the mouse for a pointer device, the connected pads by name, or the
// candidates that source_candidates collects and source_entry_state judges; source_combo_preview
// reuses those two. In SourceP, 0 is none, 1 the keyboard, 2 a gamepad, and 3 and 4 the mouse
// devices. Players count from 0 here but from 1 in the bind functions. The host-managed chooser is
// separate: it works through these callbacks, which may be null and are tested before use, and
// leaves the player settings alone.
HostInputOps g_host_input_ops{};

namespace {

bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// For these consoles connected_pad_entries also records the chosen pad in IdentityP.
bool identity_profile(const LauncherModel *m) {
    const char *id = m->profile ? m->profile->id : nullptr;
    return lps_streq_ci(id, "wii") || lps_streq_ci(id, "nintendowii") ||
           lps_streq_ci(id, "gamecube") || lps_streq_ci(id, "gcn");
}

// Refreshes the displayed binds of all eight players, not just the one whose source changed. With
// host array bindings there is nothing to reload here.
void reload_all() {
    LauncherBindsModel *b = &launcher_entry_binds();
    if (host_array_bindings(b)) return;
    for (int p = 1; p <= 8; ++p) reload_player_display(b, p);
}

// A slot of 0 means that no pad is held. pad_is tests this first, so an instance number left in
// pad_instance can't match by accident.
bool has_pad(const LauncherModel *m, int p) { return m->settings.pad_slot[p] != 0; }
bool pad_is(const LauncherModel *m, int p, int instance) {
    return has_pad(m, p) && m->pad_instance[p] == instance;
}
// An empty stored GUID matches nothing, not even a pad whose own GUID is empty.
bool guid_is(const LauncherModel *m, int p, const char *guid) {
    return m->settings.GuidP[p][0] && std::strcmp(m->settings.GuidP[p], guid) == 0;
}
// "Gamepad" counts as a placeholder, so callers go on to a better name or to "Controller".
bool usable_name(const char *name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

void disabled_line(const char *text) {
    ImGui::BeginDisabled();
    ImGui::Selectable(text, false);
    ImGui::EndDisabled();
}

// `pointer` is the source value itself and is stored as such; 4 selects the GunCon wording, other
// values the PS1 Mouse wording.
void pointer_entries(LauncherModel *m, int p, int pointer) {
    const LauncherSettings &s = m->settings;
    if (ImGui::Selectable("None", s.SourceP[p] == 0)) {
        launcher_model_set_source(m, p, 0, 0, "", "");
        reload_all();
    }
    const int visible = launcher_model_visible_player_count(m);
    // In a one-player game with the PS1 mouse capability, a mouse set on the second player doesn't
    // block the first. The exemption works in that direction only.
    const bool one_player_mouse = m->player_count == 1 && m->cap_ps1_mouse;
    bool used = false;
    for (int o = 0; o < visible && o < kLauncherMaxPlayers; ++o) {
        if (o == p || (p == 0 && o == 1 && one_player_mouse)) continue;
        used |= s.SourceP[o] == 3 || s.SourceP[o] == 4;
    }
    ImGui::BeginDisabled(used);
    if (ImGui::Selectable("Mouse", s.SourceP[p] == pointer) && !used) {
        launcher_model_set_source(m, p, pointer, 0, "", "");
        reload_all();
    }
    ImGui::EndDisabled();
    // A disabled item normally reports no hover; the flag lets the tooltip explain why the entry
    // is grey.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", used ? "Another player's device already uses the mouse."
                                     : "Your mouse drives this device.");
    disabled_line(pointer == 4 ? "A GunCon is aimed with the mouse only."
                               : "A PS1 Mouse is driven by the mouse only.");
}

// One entry per connected pad, named by their names ("nes", "ps2" and the
// consoles that keep a pad identity).
void connected_pad_entries(LauncherModel *m, int p) {
    const LauncherSettings &s = m->settings;
    const bool nes = profile_is(m, "nes"), ps2 = profile_is(m, "ps2");
    const bool ident = identity_profile(m);
    const int visible = launcher_model_visible_player_count(m);
    // The pad count is cut to the array's size before g_pads is indexed.
    const int n = std::min(g_pad_count, static_cast<int>(kLauncherMaxPads));
    if (n <= 0) {
        disabled_line("(no gamepad connected)");
        return;
    }
    for (int k = 0; k < n; ++k) {
        const LauncherPad &pad = g_pads[k];
        // `same` counts the pads with this name and `rank` is this pad's place among them. Pads
        // named A, B, A are listed as "A (1)", "B", "A (2)".
        int same = 0, rank = 0;
        for (int j = 0; j < n; ++j)
            if (std::strcmp(g_pads[j].name, pad.name) == 0) {
                ++same;
                if (j <= k) ++rank;
            }
        char label[80];
        // The name is cut at 63 characters so that the number still fits in the label; without it
        // the entries would look alike.
        if (same > 1) std::snprintf(label, sizeof label, "%.63s (%d)", pad.name, rank);
        else copy_str(label, sizeof label, pad.name[0] ? pad.name : "Gamepad");
        bool selected = false;
        if (s.SourceP[p] == 2) {
            // On "nes" the GUID decides when the player holds no slot; the other consoles here go
            // by the instance alone.
            if (nes)
                selected = has_pad(m, p) ? pad_is(m, p, pad.instance_id) : guid_is(m, p, pad.guid);
            else selected = pad_is(m, p, pad.instance_id);
        }
        // On "ps2" only the first two players can block a pad, and on the identity consoles only
        // the visible ones. On "nes" nothing is blocked, so two players may choose the same pad.
        bool taken = false;
        for (int o = 0; o < kLauncherMaxPlayers; ++o) {
            if (o == p || s.SourceP[o] != 2 || !pad_is(m, o, pad.instance_id)) continue;
            if ((ps2 && o < 2) || (ident && o < visible)) taken = true;
        }
        ImGui::PushID(k);
        ImGui::BeginDisabled(taken);
        if (ImGui::Selectable(label, selected) && !taken) {
            launcher_model_set_source(m, p, 2, pad.instance_id, pad.name, pad.guid);
            if (ident)
                copy_str(m->settings.IdentityP[p], sizeof m->settings.IdentityP[p],
                         pad.stable_id[0] ? pad.stable_id : "manual");
            if (ps2) reload_all();
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
}

// Brings the console's binds in line with the pad just chosen. It must run after
// launcher_model_set_source, since it reads the player's new source and GUID from the settings.
void after_pad_choice(LauncherModel *m, int p) {
    if (profile_is(m, "psx")) {
        const LauncherSettings &s = m->settings;
        if (s.SourceP[p] == 2 && s.GuidP[p][0]) {
            PadStore *store = ensure_init(&kPsxPadSpec, psx_input_ini_path());
            const PadOverride *o = store ? find_map(store, s.GuidP[p]) : nullptr;
            // The user's own name for the pad replaces the one the model shows.
            if (o && o->name_custom && usable_name(o->name))
                copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p], o->name);
            // A remembered deadzone is held to 0..100; a pad without a stored entry, or a store
            // that can't be opened, gives 10.
            m->settings.DeadzoneP[p] = o ? std::clamp(o->deadzone, 0, 100) : 10;
            // Reloads the chosen player even where reload_all returns early because of host array
            // bindings.
            reload_player_display(&launcher_entry_binds(), p + 1);
        }
        reload_all();
    } else if (profile_is(m, "n64")) {
        reload_all();
    } else if (profile_is(m, "snes")) {
        // The pad's profile is applied before the reload, so the reload shows the new binds.
        launcher_binds_apply_snes_pad_profile(&launcher_entry_binds(), p + 1);
        reload_all();
    }
}

void candidate_entries(LauncherModel *m, int p) {
    SourceCandidate list[kSourceCandidates];
    const int n = source_candidates(m, p, list);
    if (n == 0) {
        disabled_line("(no gamepad connected)");
        return;
    }
    for (int i = 0; i < n; ++i) {
        const SourceEntryState st = source_entry_state(m, p, list[i]);
        char label[96];
        if (st.suffixed)
            std::snprintf(label, sizeof label, "%s %s", list[i].label, "(disconnected)");
        else copy_str(label, sizeof label, list[i].label);
        ImGui::PushID(i);
        ImGui::BeginDisabled(st.disabled);
        if (ImGui::Selectable(label, st.selected) && !st.disabled) {
            // A remembered pad that isn't connected has no instance, so it is stored with -1 and
            // known by its GUID.
            launcher_model_set_source(m, p, 2, list[i].live ? list[i].instance : -1, list[i].label,
                                      list[i].guid);
            after_pad_choice(m, p);
        }
        ImGui::EndDisabled();
        if (st.move_hint && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s",
                              "Move this controller to this player. Its current player will be "
                              "unassigned.");
        ImGui::PopID();
    }
}

bool listed(const SourceCandidate *list, int n, const char *guid) {
    for (int i = 0; i < n; ++i)
        if (std::strcmp(list[i].guid, guid) == 0) return true;
    return false;
}

// Pads that share a GUID can't be told apart here; the first one wins.
const LauncherPad *connected_with_guid(const char *guid) {
    for (int i = 0; i < std::min(g_pad_count, static_cast<int>(kLauncherMaxPads)); ++i)
        if (std::strcmp(g_pads[i].guid, guid) == 0) return &g_pads[i];
    return nullptr;
}

}  // namespace

// Fills `out`, which must hold kSourceCandidates entries, and returns how many were written. On
// "psx" the remembered pads come first, then the player's stored pad, then connected ones not yet
// listed, one entry per GUID. Elsewhere the list holds the connected pads alone, duplicates
// included.
int source_candidates(const LauncherModel *m, int p, SourceCandidate *out) {
    const bool psx = profile_is(m, "psx");
    int n = 0;
    auto add = [&](const char *guid, const char *label, int instance, bool live) {
        // Entries beyond the array's end are dropped, so earlier groups win when the list is full.
        if (n >= kSourceCandidates) return;
        SourceCandidate &c = out[n++];
        copy_str(c.guid, sizeof c.guid, guid);
        copy_str(c.label, sizeof c.label, label);
        c.instance = instance;
        c.live = live;
    };
    if (psx) {
        PadStore *store = ensure_init(&kPsxPadSpec, psx_input_ini_path());
        for (int i = 0; store && i < kPadOverrides; ++i) {
            const PadOverride &o = store->overrides[i];
            if (!o.in_use || !o.guid[0] || listed(out, n, o.guid)) continue;
            const bool custom = o.name_custom && usable_name(o.name);
            char label[64];
            // A custom name wins. Otherwise the last eight characters of the GUID tell nameless
            // pads apart: "a1b2c3d4e5f6" gives "Controller …c3d4e5f6". A shorter GUID gives plain
            // "Controller", which also keeps the subtraction below inside the string.
            if (custom) copy_str(label, sizeof label, o.name);
            else if (std::strlen(o.guid) < 8) copy_str(label, sizeof label, "Controller");
            else
                std::snprintf(label, sizeof label, "Controller \xE2\x80\xA6%s",
                              o.guid + std::strlen(o.guid) - 8);
            const LauncherPad *pad = connected_with_guid(o.guid);
            // While the pad is connected its own name is better than the GUID label, but it never
            // replaces a custom name.
            if (pad && !custom && usable_name(pad->name)) copy_str(label, sizeof label, pad->name);
            add(o.guid, label, pad ? pad->instance_id : -1, pad != nullptr);
        }
        const LauncherSettings &s = m->settings;
        // Keeps the player's current pad in the list when the store doesn't know it, even if it is
        // unplugged.
        if (s.SourceP[p] == 2 && s.GuidP[p][0] && !listed(out, n, s.GuidP[p])) {
            const LauncherPad *pad = connected_with_guid(s.GuidP[p]);
            const char *name =
                usable_name(m->pad_display_names[p]) ? m->pad_display_names[p] : "Controller";
            add(s.GuidP[p], name, pad ? pad->instance_id : -1, pad != nullptr);
        }
    }
    for (int i = 0; i < std::min(g_pad_count, static_cast<int>(kLauncherMaxPads)); ++i) {
        const LauncherPad &pad = g_pads[i];
        // Without a GUID there is nothing to recognise the pad by later.
        if (!pad.guid[0]) continue;
        if (psx && listed(out, n, pad.guid)) continue;
        const char *name = usable_name(pad.name) ? pad.name : "Controller";
        // Counts the earlier pads with this GUID. The first keeps its plain name and the second
        // gets "(2)", unlike connected_pad_entries, which numbers by name and starts at "(1)".
        int same = 0;
        for (int j = 0; j < i; ++j)
            if (std::strcmp(g_pads[j].guid, pad.guid) == 0) ++same;
        char label[64];
        if (!psx && same > 0) std::snprintf(label, sizeof label, "%.48s (%d)", name, same + 1);
        else copy_str(label, sizeof label, name);
        add(pad.guid, label, pad.instance_id, true);
    }
    return n;
}

// Judges one candidate against the current settings without changing them: who else holds it,
// whether this player has it, and whether it can be clicked.
SourceEntryState source_entry_state(const LauncherModel *m, int p, const SourceCandidate &c) {
    const LauncherSettings &s = m->settings;
    const bool snes = profile_is(m, "snes"), psx = profile_is(m, "psx");
    const int visible = launcher_model_visible_player_count(m);
    SourceEntryState st{};
    st.suffixed = !c.live;
    if (visible >= 1) {
        for (int o = 0; o < visible && o < kLauncherMaxPlayers; ++o) {
            if (o == p || s.SourceP[o] != 2) continue;
            // An unplugged pad can only be compared by GUID. A live one goes by instance on
            // "snes", by GUID on "psx", and elsewhere by instance when the other player holds a
            // slot, else by GUID.
            if (!c.live) st.taken |= guid_is(m, o, c.guid);
            else if (snes) st.taken |= pad_is(m, o, c.instance);
            else if (psx) st.taken |= guid_is(m, o, c.guid);
            else if (has_pad(m, o)) st.taken |= pad_is(m, o, c.instance);
            else st.taken |= guid_is(m, o, c.guid);
        }
    }
    // The same choice between instance and GUID as for the other players, so that "taken" and
    // "selected" mean the same pad.
    if (s.SourceP[p] == 2) {
        if (snes) st.selected = c.live ? pad_is(m, p, c.instance) : guid_is(m, p, c.guid);
        else if (psx) st.selected = guid_is(m, p, c.guid);
        else if (c.live && has_pad(m, p)) st.selected = pad_is(m, p, c.instance);
        else st.selected = guid_is(m, p, c.guid);
    }
    // On "snes" a connected pad may be pulled over from another player, so it stays clickable and
    // gets the hint. On "psx" the same pad is greyed out.
    st.disabled = st.taken && !(snes && c.live);
    st.move_hint = st.taken && snes && c.live;
    return st;
}

const char *source_combo_preview(const LauncherModel *m, int p) {
    p = std::clamp(p, 0, kLauncherMaxPlayers - 1);
    const char *label = launcher_model_player_src_label(m, p);
    const LauncherSettings &s = m->settings;
    // Only a label that is nothing but the stored GUID needs replacing; any other label is
    // returned as it is.
    if (s.SourceP[p] != 2 || !s.GuidP[p][0] || !label || std::strcmp(label, s.GuidP[p]) != 0 ||
        launcher_model_port_type_pointer(m, p) != 0)
        return label;
    // Static because the returned label points into it. The next call that gets this far
    // overwrites the list, so the text is for immediate use.
    static SourceCandidate list[kSourceCandidates];
    const int n = source_candidates(m, p, list);
    for (int i = 0; i < n; ++i)
        if (list[i].live && source_entry_state(m, p, list[i]).selected) return list[i].label;
    return "Controller (disconnected)";
}

void draw_source_selectables(LauncherModel *m, int p) {
    p = std::clamp(p, 0, kLauncherMaxPlayers - 1);
    // A pointer device takes the mouse or nothing, so its list replaces the whole combo.
    if (const int pointer = launcher_model_port_type_pointer(m, p)) {
        pointer_entries(m, p, pointer);
        return;
    }
    const LauncherSettings &s = m->settings;
    const bool psx = profile_is(m, "psx");
    if (ImGui::Selectable("None", s.SourceP[p] == 0)) {
        launcher_model_set_source(m, p, 0, 0, "", "");
        if (psx) reload_all();
    }
    // The first player's two keyboard entries both store source 1; MouseMode tells them apart.
    // Other players go on to the branches below.
    if (m->cap_keyboard_mouse && p == 0) {
        if (ImGui::Selectable("Keyboard + Mouse", s.SourceP[0] == 1 && s.MouseMode)) {
            launcher_model_set_source(m, 0, 1, 0, "", "");
            m->settings.MouseMode = 1;
        }
        if (ImGui::Selectable("Keyboard", s.SourceP[0] == 1 && !s.MouseMode)) {
            launcher_model_set_source(m, 0, 1, 0, "", "");
            m->settings.MouseMode = 0;
        }
    } else if (m->cap_keyboard_pad) {
        // The keyboard alone, or the keyboard with whichever free pad the
        // game finds; choosing one pad below drives the player from it alone.
        if (ImGui::Selectable("Keyboard", s.SourceP[p] == 1 && !s.KeyboardPadP[p]))
            launcher_model_set_source(m, p, 1, 0, "", "");
        // Again source 1 for both entries, told apart by KeyboardPadP.
        if (ImGui::Selectable("Keyboard + Pad", s.SourceP[p] == 1 && s.KeyboardPadP[p])) {
            launcher_model_set_source(m, p, 1, 0, "", "");
            m->settings.KeyboardPadP[p] = 1;
        }
    } else if (ImGui::Selectable("Keyboard", s.SourceP[p] == 1)) {
        launcher_model_set_source(m, p, 1, 0, "", "");
        if (psx) reload_all();
    }
    if (profile_is(m, "nes") || profile_is(m, "ps2") || identity_profile(m))
        connected_pad_entries(m, p);
    else candidate_entries(m, p);
}

// Without a `get` callback the choice is all zeros, which selects no entry. The last byte of each
// text is set to 0 because the host fills the buffers and strcmp reads them.
HostInputChoice host_input() {
    HostInputChoice c{};
    if (g_host_input_ops.get) g_host_input_ops.get(g_host_input_ops.user, &c);
    c.guid[sizeof c.guid - 1] = c.path[sizeof c.path - 1] = c.name[sizeof c.name - 1] = 0;
    return c;
}

// True only with a non-empty path; `out` is emptied first so that a failed call leaves no old text
// behind.
bool host_pad_path(int instance, char *out, size_t size) {
    out[0] = 0;
    return g_host_input_ops.pad_path && g_host_input_ops.pad_path(instance, out, size) && out[0];
}

// False for "None" (kind 3) and for a chosen pad (kind 4) that is no longer connected. Other
// kinds, the keyboard among them, need no pad and count as live.
bool host_selected_pad_live() {
    const HostInputChoice c = host_input();
    if (c.kind == 3) return false;
    if (c.kind != 4) return true;
    for (int i = 0; i < std::min(g_pad_count, static_cast<int>(kLauncherMaxPads)); ++i) {
        char path[1025];
        // Path and GUID must both agree, so another pad that turns up under the same path isn't
        // taken for the chosen one.
        if (host_pad_path(g_pads[i].instance_id, path, sizeof path) &&
            std::strcmp(path, c.path) == 0 && std::strcmp(g_pads[i].guid, c.guid) == 0)
            return true;
    }
    return false;
}

void draw_host_sources(LauncherModel *) {
    const HostInputChoice now = host_input();
    auto choose = [](const HostInputChoice &c) {
        if (g_host_input_ops.set) g_host_input_ops.set(g_host_input_ops.user, &c);
    };
    if (ImGui::Selectable("None", now.kind == 3)) {
        HostInputChoice c{};
        c.kind = 3;
        choose(c);
    }
    if (ImGui::Selectable("Keyboard", now.kind == 1)) {
        HostInputChoice c{};
        c.kind = 1;
        choose(c);
    }
    int drawn = 0;
    for (int i = 0; i < std::min(g_pad_count, static_cast<int>(kLauncherMaxPads)); ++i) {
        const LauncherPad &pad = g_pads[i];
        char path[1100];
        // Pads whose details fall outside these lengths are left out. A path of 1024 characters
        // just fits the 1025-byte buffer host_selected_pad_live compares with.
        if (!host_pad_path(pad.instance_id, path, sizeof path) || std::strlen(path) > 1024 ||
            std::strlen(pad.guid) != 32 || std::strlen(pad.name) > 255)
            continue;
        ++drawn;
        // The path serves as the id because two pads of one model share their name.
        ImGui::PushID(path);
        const bool selected = now.kind == 4 && std::strcmp(now.path, path) == 0 &&
                              std::strcmp(now.guid, pad.guid) == 0;
        if (ImGui::Selectable(pad.name, selected)) {
            HostInputChoice c{};
            c.kind = 4;
            copy_str(c.guid, sizeof c.guid, pad.guid);
            copy_str(c.path, sizeof c.path, path);
            copy_str(c.name, sizeof c.name, pad.name);
            choose(c);
        }
        ImGui::PopID();
    }
    // Counts drawn entries, not connected pads, so the line also appears when all pads were left
    // out above.
    if (drawn == 0) disabled_line("(no gamepad connected)");
}
