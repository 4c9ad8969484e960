/*
 * Keeps one binding-store view for the whole process and carries edits between it and the launcher
 * model. An edit checks the model, the loaded profile and the player number, calls the store with
 * a 1-based player, then copies the resulting labels back into the model. Calls that depend on a
 * player's pad first copy the model's sources into the view. While the view has no `profile_id`,
 * the functions that take a model change nothing.
 */
#include "launcher/shell/settings/bind_store.h"

#include "input/binds/consoles/psx_pad_sources.h"
#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_model.h"

namespace {

// The binding store's view of the launcher run (labels of the binding rows).
LauncherBindsModel s_binds;

}  // namespace

LauncherBindsModel &launcher_entry_binds() { return s_binds; }

// An empty store label is skipped, so that row keeps the text the model already has. The model's
// rows are one flat run per player: with 10 rows each, row 3 of player 1 is entry 13.
void launcher_entry_show_bind_labels(LauncherModel *m) {
    if (!m || !s_binds.profile_id) return;
    for (int p = 0; p < kLbPlayers; ++p)
        for (int r = 0; r < kLbRows; ++r)
            if (s_binds.key_labels[p][r][0])
                copy_str(m->bind_labels[p * kLbRows + r], sizeof m->bind_labels[0],
                         s_binds.key_labels[p][r]);
}

namespace {

// The store reads the players' sources and pads from its own copy.
void sync_sources(const LauncherModel *m) {
    // Bounded by both player counts, since the view and the model size their arrays separately.
    for (int p = 0; p < kLbPlayers && p < kLauncherMaxPlayers; ++p) {
        s_binds.source[p] = m->settings.SourceP[p];
        copy_str(s_binds.guid[p], sizeof s_binds.guid[p], m->settings.GuidP[p]);
        copy_str(s_binds.gamepad_display_name[p], sizeof s_binds.gamepad_display_name[p],
                 m->pad_display_names[p]);
        s_binds.gamepad_instance[p] = m->pad_instance[p];
        s_binds.deadzone[p] = m->settings.DeadzoneP[p];
    }
}

// `player` is 0-based here; the callers add 1 for the store.
bool store_player(const LauncherModel *m, int player) {
    return m && s_binds.profile_id && player >= 0 && player < kLbPlayers;
}

}  // namespace

bool launcher_entry_bind_key(LauncherModel *m, int player, int row, int scancode) {
    if (!store_player(m, player)) return false;
    const bool ok = launcher_binds_set_button(&s_binds, player + 1, row, scancode) != 0;
    // Runs after a refusal too, so the rows show what the store holds either way.
    launcher_entry_show_bind_labels(m);
    return ok;
}

bool launcher_entry_bind_key_slot(LauncherModel *m, int player, int row, int slot, int scancode) {
    if (!store_player(m, player)) return false;
    const bool ok = launcher_binds_set_button_slot(&s_binds, player + 1, row, slot, scancode) != 0;
    launcher_entry_show_bind_labels(m);
    return ok;
}

bool launcher_entry_bind_pad(LauncherModel *m, int player, int row, int slot, int kind, int index,
                             int sign) {
    if (!store_player(m, player)) return false;
    // Must come before the store call, which would otherwise work with the pad of the last sync.
    sync_sources(m);
    const bool ok =
        launcher_binds_set_pad_button_slot(&s_binds, player + 1, row, slot, kind, index, sign) != 0;
    launcher_entry_show_bind_labels(m);
    return ok;
}

bool launcher_entry_reset_player(LauncherModel *m, int player) {
    if (!store_player(m, player)) return false;
    sync_sources(m);
    const bool ok = launcher_binds_reset_player(&s_binds, player + 1) != 0;
    launcher_entry_show_bind_labels(m);
    return ok;
}

void launcher_entry_reload_labels(LauncherModel *m) {
    if (!m || !s_binds.profile_id) return;
    sync_sources(m);
    // Counts from 1, as the store numbers its players.
    for (int p = 1; p <= kLbPlayers; ++p) reload_player_display(&s_binds, p);
    launcher_entry_show_bind_labels(m);
}

void launcher_entry_hydrate_psx_pad_names(LauncherModel *m) {
    if (!m || !s_binds.profile_id) return;
    // Also copies the model's empty names into the view, so the names read back below are not left
    // over from an earlier pad.
    sync_sources(m);
    launcher_binds_hydrate_psx_pad_names(&s_binds);
    for (int p = 0; p < kLbPlayers && p < kLauncherMaxPlayers; ++p)
        if (m->settings.SourceP[p] == 2 && !m->pad_display_names[p][0])
            copy_str(m->pad_display_names[p], sizeof m->pad_display_names[p],
                     s_binds.gamepad_display_name[p]);
}
