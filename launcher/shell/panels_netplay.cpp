// Netplay views and modals: this build fills no netplay table, so they stay
// dormant. The moderation list (moderation.ini) is live.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/durable_file.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/panels.h"

bool g_lobby_settings_synced = false;
bool s_lobby_rom_dismissed = false;

void draw_netplay(LauncherModel *, const LauncherTheme &) {}
void draw_lobby(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_mode_page(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_signin_page(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_player_modal(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_host_modal(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_automatch_modal(LauncherModel *, const LauncherTheme &) {}
void draw_netplay_report_modal(LauncherModel *, const LauncherTheme &) {}

const char *np_effective_name(LauncherModel *m) { return m ? m->netplay_user_name : ""; }
void np_open_name_modal(LauncherModel *) {}
void np_open_host_modal(LauncherModel *) {}
void np_clear_lobby_popups() {}
void np_restart_browser() {}
void np_lobby_snapshot(LauncherModel *, const RecompLauncherCNetplayCallbacks *,
                       LobbySnapshot *snapshot) {
    // The whole struct is overwritten with a default value, so a caller that reuses its snapshot
    // sees nothing left from an earlier one.
    if (snapshot) *snapshot = LobbySnapshot{};
}
void np_lobby_start(LauncherModel *, const RecompLauncherCNetplayCallbacks *) {}
void lobby_pick_game_rom(LauncherModel *) {}
void np_open_lobby_settings() {}
void np_open_lobby_mods() {}
void np_connect_and_list(LauncherModel *) {}
void np_refresh_host_ip(LauncherModel *) {}
void np_save_network_settings(LauncherModel *) {}
void np_automatch_queue(LauncherModel *, const char *) {}
int np_debug_lan_command(LauncherModel *, const char *) { return -1; }

bool np_valid_port(const char *text) {
    if (!text || !*text) return false;
    long v = 0;
    // Only digits pass, so signs and spaces fail. The limit is tested after each digit, which
    // keeps v below 655360 and rules out overflow on long input: "70000" stops at its fifth digit.
    // Leading zeros are accepted, and "0" fails at the final check.
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        v = v * 10 + (*c - '0');
        if (v > 65535) return false;
    }
    return v >= 1;
}

// ---- Moderation list --------------------------------------------------------

ModerationEntry g_entries[kModerationMaxEntries];
int g_count = 0;
bool g_loaded = false;

namespace {

char g_path[1024] = "";

// Trims in place: " ab \r\n" keeps two characters, which move to the front. Source and target can
// overlap, hence memmove.
void trim(char *s) {
    char *start = s;
    while (*start == ' ' || *start == '\t') ++start;
    size_t n = std::strlen(start);
    while (n > 0 && (start[n - 1] == ' ' || start[n - 1] == '\t' || start[n - 1] == '\r' ||
                     start[n - 1] == '\n'))
        --n;
    std::memmove(s, start, n);
    s[n] = 0;
}

int find_entry(const char *id) {
    for (int i = 0; i < g_count; ++i)
        if (std::strcmp(g_entries[i].account_id, id) == 0) return i;
    return -1;
}

}  // namespace

bool recomp_moderation_load(const char *path) {
    // List, flag and path are set before the file is opened. A missing file therefore returns
    // false with an empty list, and recomp_moderation_save() still has the path to write to.
    g_count = 0;
    g_loaded = true;
    copy_str(g_path, sizeof g_path, path);
    std::FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    char line[512];
    int level = 0;
    while (std::fgets(line, sizeof line, f)) {
        const size_t len = std::strlen(line);
        // A full buffer of 511 characters without a newline means the line goes on. Its tail is
        // dropped so that it is not read as an entry of its own; the first part is still parsed.
        if (len == sizeof line - 1 && line[len - 1] != '\n') {
            // Longer than a line may be: skip the rest of it.
            int ch;
            while ((ch = std::fgetc(f)) != EOF && ch != '\n') {}
        }
        trim(line);
        if (!line[0] || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // An unknown header gives level 0, which skips its lines until a known header follows,
            // just like lines before the first header.
            level = std::strcmp(line, "[ignored]") == 0   ? 1
                    : std::strcmp(line, "[blocked]") == 0 ? 2
                                                          : 0;
            continue;
        }
        if (level == 0 || g_count >= kModerationMaxEntries) continue;
        char *eq = std::strchr(line, '=');
        // Cutting at the first '=' leaves the id in line and the label at eq + 1, so a label may
        // itself contain '='. Without '=' the label stays empty.
        if (eq) *eq = 0;
        char id[512];
        copy_str(id, sizeof id, line);
        trim(id);
        if (!id[0] || std::strlen(id) > 39) continue;
        ModerationEntry &e = g_entries[g_count++];
        copy_str(e.account_id, sizeof e.account_id, id);
        char label[512] = "";
        if (eq) {
            copy_str(label, sizeof label, eq + 1);
            trim(label);
        }
        copy_str(e.label, sizeof e.label, label);
        e.level = level;
    }
    std::fclose(f);
    return true;
}

// The file is rebuilt from memory and grouped by level, so hand-written comments and unknown
// sections do not survive a save.
bool recomp_moderation_save() {
    if (!g_path[0]) return false;
    std::string text = "# Players you ignore or block in netplay lobbies.\n";
    for (int level = 1; level <= 2; ++level) {
        text += level == 1 ? "[ignored]\n" : "[blocked]\n";
        for (int i = 0; i < g_count; ++i) {
            if (g_entries[i].level != level) continue;
            text += g_entries[i].account_id;
            text += "=";
            text += g_entries[i].label;
            text += "\n";
        }
    }
    return recomp_atomic_file_store(g_path, text.data(), text.size()) != 0;
}

// Level 0 or less removes the entry, and levels above 2 are stored as 2. A refused id, or the
// removal of an absent one, returns before the save.
void recomp_moderation_set(const char *account_id, const char *label, int level) {
    if (!account_id || !account_id[0] || std::strlen(account_id) > 39) return;
    const int at = find_entry(account_id);
    if (level <= 0) {
        if (at < 0) return;
        for (int i = at; i + 1 < g_count; ++i) g_entries[i] = g_entries[i + 1];
        --g_count;
    } else {
        // A full list refuses only new ids; an existing entry can still change its label or level.
        if (at < 0 && g_count >= kModerationMaxEntries) return;
        ModerationEntry &e = at >= 0 ? g_entries[at] : g_entries[g_count++];
        copy_str(e.account_id, sizeof e.account_id, account_id);
        copy_str(e.label, sizeof e.label, label ? label : "");
        e.level = level > 2 ? 2 : level;
    }
    recomp_moderation_save();
}
