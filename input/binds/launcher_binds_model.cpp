/*
 * Prepares the binding model, assigns input sources to players, and derives from the profile id
 * which kind of store and which file names apply. The two path globals are read afresh on each
 * call, so a path set by the host takes effect at the next lookup.
 */
#include "input/binds/launcher_binds_model.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "input/binds/consoles/pad_binds.h"

const char *g_launcher_keybinds_path;
const char *g_launcher_config_path;

namespace {

bool id_is(const LauncherBindsModel *m, const char *id) {
    return m && m->profile_id && strcmp(m->profile_id, id) == 0;
}

void sibling_into(char out[1024]) { vui_pad_binds_sibling_path(g_launcher_keybinds_path, out); }

}  // namespace

const char *launcher_config_path(void) {
    return g_launcher_config_path && *g_launcher_config_path ? g_launcher_config_path
                                                             : "config.ini";
}

// Clears the whole model, the set_source callback included, so callbacks and profile data must be
// filled in afterwards. The id pointer is stored, not copied, and must outlive the model.
void launcher_binds_model_init(LauncherBindsModel *model, const char *profile_id) {
    memset(model, 0, sizeof *model);
    model->profile_id = profile_id;
    model->visible_players = 2;
    for (int p = 0; p < kLbPlayers; ++p) model->deadzone[p] = 25;
}

void launcher_binds_model_set_source(LauncherBindsModel *model, int player, int source,
                                     int instance_id, const char *name, const char *guid) {
    // The callback takes over completely: it gets the player number unchecked, and none of the
    // fields below are written here.
    if (model->set_source) {
        model->set_source(model, player, source, instance_id, name, guid);
        return;
    }
    if (player < 1 || player > kLbPlayers) return;
    int p = player - 1;
    model->source[p] = source;
    model->gamepad_instance[p] = instance_id;
    snprintf(model->gamepad_display_name[p], sizeof model->gamepad_display_name[p], "%s",
             name ? name : "");
    snprintf(model->guid[p], sizeof model->guid[p], "%.39s", guid ? guid : "");
}

// These ids match in any letter case, while the other profile tests need the exact lowercase id.
int host_array_bindings(const LauncherBindsModel *m) {
    if (!m || !m->host_array_enabled || !m->profile_id) return 0;
    const char *id = m->profile_id;
    return strcasecmp(id, "wii") == 0 || strcasecmp(id, "nintendowii") == 0 ||
           strcasecmp(id, "gamecube") == 0 || strcasecmp(id, "gcn") == 0;
}
int is_psx_profile(const LauncherBindsModel *m) { return id_is(m, "psx") || id_is(m, "ps2"); }
int is_snes_profile(const LauncherBindsModel *m) { return id_is(m, "snes"); }

const char *launcher_binds_file(const LauncherBindsModel *m) {
    if (g_launcher_keybinds_path && *g_launcher_keybinds_path) return g_launcher_keybinds_path;
    if (id_is(m, "genesis")) return "settings.ini";
    if (id_is(m, "gb") || id_is(m, "gbc")) return "runtime_prefs.ini";
    if (id_is(m, "n64")) return "input.cfg";
    return "keybinds.ini";
}

// The result lives in a static buffer that the next call overwrites; the N64 variant has its own,
// so both results can be held together.
const char *psx_input_ini_path(void) {
    static char s_buf[1024];
    sibling_into(s_buf);
    return s_buf;
}
const char *n64_input_ini_path(void) {
    static char s_buf[1024];
    sibling_into(s_buf);
    return s_buf;
}
