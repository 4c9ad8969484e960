/*
 * Fills in, refreshes and saves the pad choice of PlayStation players whose source is 2. A
 * player's GUID is the key that ties together the model, the connected pads in g_pads and the
 * overrides kept for input.ini. Hydrating only fills in missing names, syncing picks a pad for an
 * empty slot and follows it as it comes and goes, and preparing a launch settles slots still empty
 * and saves a profile for each player with a GUID.
 */
#include "input/binds/consoles/psx_pad_sources.h"

#include <cstdio>
#include <cstring>

#include "input/binds/consoles/pad_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "input/binds/launcher_input.h"

namespace {
// "Gamepad" is a placeholder and counts as no name, so it never replaces a real name or gets
// remembered as one.
bool no_name(const char *n) { return !n || !*n || strcmp(n, "Gamepad") == 0; }
}  // namespace

namespace {
PadOverride *override_of(const char *guid) {
    return find_map(ensure_init(&kPsxPadSpec, psx_input_ini_path()), guid);
}
}  // namespace

void launcher_binds_hydrate_psx_pad_names(LauncherBindsModel *m) {
    if (!is_psx_profile(m)) return;
    for (int p = 0; p < kLbPlayers; ++p) {
        if (m->source[p] != 2 || !m->guid[p][0] || !no_name(m->gamepad_display_name[p])) continue;
        PadOverride *o = override_of(m->guid[p]);
        if (o && !no_name(o->name)) snprintf(m->gamepad_display_name[p], 64, "%.63s", o->name);
        else vui_pad_binds_fallback_name(m->guid[p], m->gamepad_display_name[p]);
    }
}

namespace {
// Looks only at players below `upto` and skips p itself. Syncing passes kLbPlayers, so a pad kept
// by a later player is also taken; the launch step passes p, so only earlier players count. An
// empty GUID is never held.
bool held_by_other(const LauncherBindsModel *m, int p, const char *guid, int upto) {
    for (int q = 0; q < upto; ++q)
        if (q != p && m->source[q] == 2 && guid[0] && strcmp(m->guid[q], guid) == 0) return true;
    return false;
}

const LauncherPad *pad_with_guid(const char *guid, int pad_count) {
    for (int i = 0; i < pad_count && i < kLauncherMaxPads; ++i)
        if (strcmp(g_pads[i].guid, guid) == 0) return &g_pads[i];
    return nullptr;
}
}  // namespace

void launcher_binds_sync_psx_pad_sources(LauncherBindsModel *m, int pad_count) {
    if (!is_psx_profile(m)) return;
    if (pad_count > kLauncherMaxPads) pad_count = kLauncherMaxPads;
    int visible = m->visible_players < 0            ? 0
                  : m->visible_players > kLbPlayers ? kLbPlayers
                                                    : m->visible_players;
    for (int p = 0; p < visible; ++p) {
        if (m->source[p] != 2) continue;
        if (!m->guid[p][0] && pad_count > 0) {
            const LauncherPad *pick = nullptr;
            for (int i = 0; i < pad_count && !pick; ++i)
                if (g_pads[i].guid[0] && !held_by_other(m, p, g_pads[i].guid, kLbPlayers))
                    pick = &g_pads[i];
            // With every GUID taken, or no pad reporting one, the first pad is shared rather than
            // leaving the player without any.
            if (!pick) pick = &g_pads[0];
            launcher_binds_model_set_source(m, p + 1, 2, pick->instance_id, pick->name, pick->guid);
            if (!m->guid[p][0]) continue;
        } else if (!m->guid[p][0]) {
            // Nothing is connected, so the first remembered pad that no other player holds fills
            // the slot.
            PadStore *s = ensure_init(&kPsxPadSpec, psx_input_ini_path());
            if (!s) continue;
            for (PadOverride &o : s->overrides) {
                if (!o.in_use || !o.guid[0] || held_by_other(m, p, o.guid, kLbPlayers)) continue;
                // A remembered pad without a name: only a GUID of eight or more
                // characters is shown, by its tail.
                char name[64];
                size_t gl = strlen(o.guid);
                if (!no_name(o.name)) snprintf(name, sizeof name, "%s", o.name);
                else if (gl >= 8) vui_pad_binds_fallback_name(o.guid, name);
                else snprintf(name, sizeof name, "Controller");
                char guid[40];
                snprintf(guid, sizeof guid, "%.39s", o.guid);
                // Instance 0 goes with a pad that is not connected. The GUID is enough for a later
                // sync to find the pad and fill in its real instance.
                launcher_binds_model_set_source(m, p + 1, 2, 0, name, guid);
                break;
            }
            if (!m->guid[p][0]) continue;
        }
        const LauncherPad *pad = pad_with_guid(m->guid[p], pad_count);
        PadOverride *o = override_of(m->guid[p]);
        if (pad) {
            m->gamepad_instance[p] = pad->instance_id;
            // A name the player gave wins over the one the pad reports, and the reported one is
            // not remembered either.
            if (o && o->name_custom) {
                if (!no_name(o->name)) snprintf(m->gamepad_display_name[p], 64, "%s", o->name);
                continue;
            }
            // Only a name that differs from the displayed one is remembered, so repeated syncs
            // with an unchanged pad do not go to the store.
            if (!no_name(pad->name) && strcmp(m->gamepad_display_name[p], pad->name) != 0) {
                snprintf(m->gamepad_display_name[p], 64, "%.63s", pad->name);
                vui_pad_binds_remember(&kPsxPadSpec, psx_input_ini_path(), m->guid[p], pad->name);
            }
        } else {
            // The GUID stays in the slot, so the same pad is taken up again when it returns.
            m->gamepad_instance[p] = 0;
            if (o && !no_name(o->name)) snprintf(m->gamepad_display_name[p], 64, "%s", o->name);
            else if (no_name(m->gamepad_display_name[p]))
                vui_pad_binds_fallback_name(m->guid[p], m->gamepad_display_name[p]);
        }
    }
}

void launcher_binds_prepare_psx_launch(LauncherBindsModel *m, int pad_count) {
    if (!m || !m->profile_id || strcmp(m->profile_id, "psx") != 0) return;
    if (pad_count > kLauncherMaxPads) pad_count = kLauncherMaxPads;
    for (int p = 0; p < kLbPlayers; ++p) {
        if (m->source[p] != 2) continue;
        if (!m->guid[p][0] && pad_count > 0) {
            const LauncherPad *pick = nullptr;
            // Player 1 takes the first pad outright. With two pads of different GUIDs and three
            // empty slots, player 2 skips the first pad and gets the second, and player 3 finds
            // both held and falls back to the first.
            if (p > 0)
                for (int i = 0; i < pad_count && !pick; ++i)
                    if (!held_by_other(m, p, g_pads[i].guid, p)) pick = &g_pads[i];
            if (!pick) pick = &g_pads[0];
            launcher_binds_model_set_source(m, p + 1, 2, pick->instance_id, pick->name, pick->guid);
        }
        if (!m->guid[p][0]) continue;
        PadOverride *o = override_of(m->guid[p]);
        char name[64];
        int custom = 0;
        if (o && o->name_custom) {
            if (!no_name(o->name)) snprintf(name, sizeof name, "%s", o->name);
            else vui_pad_binds_fallback_name(m->guid[p], name);
            custom = 1;
        } else {
            if (!no_name(m->gamepad_display_name[p]))
                snprintf(name, sizeof name, "%s", m->gamepad_display_name[p]);
            else vui_pad_binds_fallback_name(m->guid[p], name);
            // The name reported by the connected pad replaces the displayed one, which may date
            // from an earlier pad state.
            const LauncherPad *pad = pad_with_guid(m->guid[p], pad_count);
            if (pad && !no_name(pad->name)) {
                snprintf(name, sizeof name, "%s", pad->name);
                snprintf(m->gamepad_display_name[p], 64, "%s", pad->name);
                m->gamepad_instance[p] = pad->instance_id;
            }
        }
        // Keeps the saved deadzone within 0 to 100: -5 becomes 0 and 130 becomes 100.
        int dz = m->deadzone[p] < 0 ? 0 : m->deadzone[p] > 100 ? 100 : m->deadzone[p];
        vui_pad_binds_save_profile(&kPsxPadSpec, psx_input_ini_path(), m->guid[p], name, custom,
                                   dz);
    }
}
