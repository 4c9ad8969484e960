// The netplay pages over a host-supplied engine (launcher/model/
// netplay_table.h): the browser, sign-in and name pages, the host, automatch
// and report modals, the lobby room with its seats, chat, match settings and
// mod dialogs, the moderation list and the script's "netplay:" commands.
// Every page checks, in order, that netplay is enabled, that the model has a
// table and that the slot it needs is set; otherwise it leaves the feature
// out. This build supplies no table: only the moderation list runs and the
// script commands refuse.
#pragma once

#include <string>
#include <vector>

#include "launcher/model/launcher_config.h"
#include "launcher/shell/kit/widgets/theme.h"

struct LauncherModel;

// ---- Views and modals --------------------------------------------------------
void draw_netplay(LauncherModel *model, const LauncherTheme &theme);
void draw_lobby(LauncherModel *model, const LauncherTheme &theme);
void draw_netplay_mode_page(LauncherModel *model, const LauncherTheme &theme);
void draw_netplay_signin_page(LauncherModel *model, const LauncherTheme &theme);
void draw_netplay_player_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_netplay_host_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_netplay_automatch_modal(LauncherModel *model, const LauncherTheme &theme);
void draw_netplay_report_modal(LauncherModel *model, const LauncherTheme &theme);
// The "Your display" size combo.
void draw_netplay_view(LauncherModel *model);
bool np_mode_card(const LauncherTheme &theme, const char *id, const char *title,
                  const char *description, float width, bool accent, bool enabled = true);
void np_draw_country_flag(const LauncherTheme &theme, const char *code);
void np_copyable_readonly_input(const char *id, char *text, int capacity,
                                const LauncherTheme &theme);
// A peer's text (a name, a lobby name, a chat line) with its emoji prepared,
// drawn as plain text, never as a format string or a label.
void np_peer_text(const VktColor *color, const char *text);
// The hover text of the item before (a disabled one too), wrapped at 360.
void np_tooltip(const char *text);
// Whether the launcher runs the PlayStation profile.
bool np_is_psx(const LauncherModel *model);

// One chat source, so one panel serves the server chat and the lobby chat.
struct ChatPanelIo {
    void *user;
    int (*send)(void *user, const char *text);  // 0 = sent
    int (*count)(void *user);
    int (*get)(void *user, int index, ChatLine *out, int zero);  // non-zero = filled
};
// `seen` holds the newest sequence the log scrolled to.
void draw_chat_panel(LauncherModel *model, const LauncherTheme &theme, const ChatPanelIo &io,
                     const char *id, const char *title, const char *empty_text, const char *hint,
                     const char *failure_text, char *input, int input_size, int *seen,
                     bool *refocus);

// The name in use: the signed-in account name, else the local one.
const char *np_effective_name(LauncherModel *model);
void np_open_name_modal(LauncherModel *model);
void np_open_host_modal(LauncherModel *model);
// The footer's and the view switch's lobby exit: clears the room's flags.
void np_clear_lobby_popups(LauncherModel *model);
extern bool g_lobby_settings_synced;
extern bool s_lobby_rom_dismissed;

// ---- Engine steps --------------------------------------------------------------
bool np_table_on(const LauncherModel *model);
// The newest lobby error turned into a sentence where the player sees it.
void np_ingest_last_error(LauncherModel *model, const RecompLauncherCNetplayCallbacks *table);
void np_connect_and_list(LauncherModel *model);
void np_refresh_host_ip(LauncherModel *model);
void np_save_network_settings(LauncherModel *model);
// Reads the network settings file (once per process unless `force`).
void np_load_network_settings(LauncherModel *model, bool force = false);
extern const char *g_np_settings_path;  // "saves/netplay/network settings"
bool np_valid_port(const char *text);
void np_join_selected(LauncherModel *model);
// Joins `lobby_id` with a reserved local port; 0 joined, else the engine's
// answer (or -100 when no local port is free). Sets the status line.
int np_join_lobby(LauncherModel *model, const char *lobby_id, const char *password,
                  int listed_max_players);
void np_automatch_queue(LauncherModel *model, const char *queue_id);
// Whether a UDP port binds on all interfaces (probe, then close).
bool np_udp_port_free(int port);

// One frame's view of the lobby room.
struct LobbySnapshot {
    LobbyPeer seats[8];
    bool seat_occupied[8];
    LobbyPeer spectators[4];
    bool spectator_occupied[4];
    int seat_slots;
    int spectator_slots;
    int spectator_base;
    int seated_count;
    int waiting_count;
    char waiting_names[160];
    int files_count;
    char files_text[256];
    int local_missing_count;
    char local_missing_text[160];
    bool cannot_launch;
    bool hosting;
    bool linked;
};
struct LobbySeatView {
    LobbyPeer *rows;
    bool *occupied;
    int count;
    int base;
    bool spectator_table;
    const char *prefix;
};
void np_lobby_snapshot(LauncherModel *model, const RecompLauncherCNetplayCallbacks *table,
                       LobbySnapshot *snapshot);
int np_guess_local_seat(const LauncherModel *model);
void draw_lobby_seat_row(LauncherModel *model, const LauncherTheme &theme,
                         const RecompLauncherCNetplayCallbacks *table, const LobbySeatView &view,
                         int row, const LobbySeatView *tables, int table_count, bool hosting,
                         float font_size);
// Whether this machine has a usable slot-1 memory card for the match.
int np_local_card_flag(const LauncherModel *model);

// Match settings, start and launch.
void draw_lobby_match_settings(LauncherModel *model, const LauncherTheme &theme,
                               const RecompLauncherCNetplayCallbacks *table, bool hosting);
int np_lobby_start(LauncherModel *model, const RecompLauncherCNetplayCallbacks *table);
int np_lobby_max_peer_rtt_ms(const RecompLauncherCNetplayCallbacks *table);
void np_try_launch(LauncherModel *model);
// The automatic input delay for a round trip (rollback on or off).
int np_auto_input_delay(int rtt_ms, bool rollback);

// The room.
void draw_lobby_room_panel(LauncherModel *model, const LauncherTheme &theme,
                           const RecompLauncherCNetplayCallbacks *table);
void draw_lobby_chat(LauncherModel *model, const LauncherTheme &theme,
                     const RecompLauncherCNetplayCallbacks *table, bool in_tab);
void lobby_pick_game_rom(LauncherModel *model);
void draw_cartridge_library(LauncherModel *model, bool embedded);

// Lobby mods.
struct LobbyMissingFile {
    std::string package_id;
    std::string feature_id;
    std::string mod_name;
    std::string resource_id;
    std::string label;
    std::string description;
    std::string selected_path;
    std::string selection_text;
    RecompLauncherCModResource resource;
};
std::vector<LobbyMissingFile> lobby_local_missing_files(
    LauncherModel *model, const RecompLauncherCNetplayCallbacks *table);
std::string lobby_files_labels(const LauncherModel *model, const char *tokens);
void draw_lobby_mods_popup(LauncherModel *model, const LauncherTheme &theme,
                           const RecompLauncherCNetplayCallbacks *table, bool hosting);
void draw_lobby_mod_files_popup(LauncherModel *model, const LauncherTheme &theme,
                                const RecompLauncherCNetplayCallbacks *table, bool hosting);
extern std::string s_lobby_files_seen;
extern bool s_lobby_files_open;

// The guest side of a LAN or direct-IP session: the first free UDP port of
// 7778..7809 as "0.0.0.0:%d"; 0, or -1 when none binds.
int launcher_udp_prepare_guest_bind(char out[64]);

// The script's "netplay:" commands: 1 done, 0 not yet, -1 refused.
int np_debug_lan_command(LauncherModel *model, const char *text);

// ---- The moderation list (moderation.ini) ------------------------------------
struct ModerationEntry {
    char account_id[40];
    char label[64];
    int level;  // 1 ignored, 2 blocked
};
inline constexpr int kModerationMaxEntries = 512;
extern ModerationEntry g_entries[kModerationMaxEntries];
extern int g_count;
extern bool g_loaded;
// Loads the list; false when the file could not be opened (the list is then
// empty and the next change creates the file).
bool recomp_moderation_load(const char *path);
// Parses moderation.ini text into the list (the loader's line rules).
void recomp_moderation_parse(const char *text, size_t size);
// Adds, updates or (level 0) removes an entry, then saves the list.
void recomp_moderation_set(const char *account_id, const char *label, int level);
bool recomp_moderation_save();
// The file text the list saves as.
std::string recomp_moderation_text();
// An entry's level, 0 when the id is not listed.
int recomp_moderation_level(const char *account_id);
// Keeps the engine's block set equal to the list's blocked ids.
void np_push_blocks(LauncherModel *model);
void np_push_blocks_reset();
// The right-click menu of a drawn player name.
void np_player_menu(LauncherModel *model, const LauncherTheme &theme, const char *account_id,
                    const char *display_name, const char *message_id);
