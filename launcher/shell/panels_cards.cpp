// The dashboard's saves panel and the memory-card manager as this build
// carries them: the Genesis profile keeps no card files, so only a small
// working form of each is present.
#include <cstdio>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/panels.h"
#include "launcher/shell/views_internal.h"
#include "launcher/shell/widgets.h"

bool avail_save(LauncherModel *m) {
    if (!m || !m->profile) return false;
    switch (m->profile->save_kind) {
        case 1: return false;  // no configuration of this build names a save path
        case 2: return true;
        case 3: return launcher_model_host_card_slot_count(m) > 0;
        default: return false;
    }
}

void panel_save_draw(LauncherModel *m, const LauncherTheme &theme) {
    eyebrow_tracked("SAVES");
    for (int card = 0; card < 2 && card < m->profile->card_count; ++card) {
        char line[640];
        std::snprintf(line, sizeof line, "Card %d: %s", card + 1,
                      m->settings.CardPath[card][0] ? m->settings.CardPath[card] : "--");
        views_detail::text_colored(theme.text_muted, line);
    }
}

namespace card_manager_ui {
bool exit_ready = false;
void draw(LauncherModel *) {}
// No manager window exists in this build, so nothing is ever unsaved and
// the launcher may always close.
void request_close(bool) { exit_ready = true; }
bool unsaved(int) { return false; }
void serve_picker(LauncherModel *) {}
void shutdown() { exit_ready = false; }
}  // namespace card_manager_ui
