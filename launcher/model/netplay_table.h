// The netplay engine a host embeds behind the launcher: one record of
// function pointers and the fixed records that cross it. The launcher holds
// the whole netplay interface but no engine; every network action goes
// through this table. Layout rules a host must follow:
//   - position 0 is `user`, passed first to every slot;
//   - every later position is one pointer-sized function pointer, in the
//     order below (reserved positions carry nothing the launcher uses);
//   - texts returned are owned by the host and read at once; null and ""
//     both mean "no text";
//   - getters receive a zero-filled record and answer non-zero when they
//     filled it; action slots answer 0 for success unless noted.
// The launcher calls the table from its UI thread only and never writes it.
// Records are little-endian, every field at the offset asserted below.
#pragma once

#include <cstddef>
#include <cstdint>

struct LauncherSettings;

// One lobby of the browser's list. LAN / Direct IP ids read "lan:" then the
// address, a colon and the port.
struct LobbyListing {
    char id[40];
    char name[160];
    int32_t players;
    int32_t max_players;
    int32_t password;    // non-zero: a password is required
    int32_t latency_ms;  // negative: unknown
    int32_t kind;        // 1: two-console link
    char country[4];
    int32_t spectators_allowed;
    int32_t spectator_places;
    int32_t spectators;
    int32_t latency_estimated;
};

struct OnlinePlayer {
    char name[64];
    char account_id[40];  // empty for signed-out players
    char country[4];
    char lobby_name[64];
    int32_t in_lobby;
    int32_t hosting;
    int32_t self;
};

// One line of the lobby or the server chat.
struct ChatLine {
    char name[64];
    char message_id[40];  // the id the server relayed it under
    char account_id[40];
    char text[256];
    int32_t own;
    int32_t system;
    int32_t seq;
};

struct HostAddress {
    char address[64];
    char label[64];  // e.g. an interface name
};

struct AutomatchQueue {
    char id[48];
    char title[64];
    char description[128];
    char release[48];
    int32_t unused;
};

struct MatchOffer {
    char name[64];
    char handle[64];
    char country[4];
    char queue_title[64];
    int32_t latency_ms;    // negative: unknown
    int32_t seconds_left;  // before the offer is declined on its own
};

// One member of the lobby the engine runs.
struct LobbyPeer {
    int32_t seat;   // spectators count up from the spectator base; < 0: none given
    char name[64];  // empty: the record fills no seat
    char account_id[40];
    int32_t ready;
    int32_t host;
    int32_t rtt_ms;  // negative: unknown
    int32_t self;
    int32_t bios_known;
    int32_t has_scph_dump;
    int32_t uses_openbios;
    int32_t spectator;
    int32_t card_capable;
    int32_t has_card;
    int32_t card_offered;
    char country[4];
    int32_t mods_known;  // the next three fields are valid
    int32_t missing_mods;
    int32_t missing_files;
    char needed_files[256];  // "package/feature" tokens separated by ';'
};

// The negotiated match the engine hands over; the engine's bytes are kept
// unchanged.
struct LaunchRecord {
    int32_t enabled;
    int32_t slot;
    uint8_t engine_a[132];
    uint32_t session;
    int32_t launch_input_delay;
    uint8_t engine_b[100];
};

// One entry of the lobby's mod set.
struct ModPlanEntry {
    char package_id[96];
    char version[32];
    char name[64];
    int32_t installed;
    char problem[96];
    int32_t built_in;
    uint8_t unused[4];
    char host_features[192];   // one feature per line
    char lobby_features[188];  // feature ids separated by ','
};

struct RecompLauncherCNetplayCallbacks {
    void *user;
    const char *(*lobby_url)(void *user);                                  // 1
    void (*set_lobby_url)(void *user, const char *address);                // 2
    void (*connect)(void *user);                                           // 3
    int (*is_connected)(void *user);                                       // 4
    void (*poll)(void *user);                                              // 5
    void (*set_display_name)(void *user, const char *name);                // 6
    const char *(*saved_name)(void *user);                                 // 7
    void (*refresh_lists)(void *user);                                     // 8
    int (*lobby_count)(void *user);                                        // 9
    int (*lobby_get)(void *user, int index, LobbyListing *out, int zero);  // 10
    int (*lan_address)(void *user, char *out, int capacity);               // 11
    int (*public_address)(void *user, char *out, int capacity);            // 12
    int (*host_lobby)(void *user, const char *name, const char *address, const char *password,
                      const LauncherSettings *settings, int lan, int max_players);  // 13
    int (*join_lobby)(void *user, const char *lobby_id, const char *password,
                      const char *bind_address);                       // 14
    void (*leave_lobby)(void *user);                                   // 15
    int (*in_lobby)(void *user);                                       // 16
    int (*is_host)(void *user);                                        // 17
    int (*peer_count)(void *user);                                     // 18
    int (*peer_get)(void *user, int index, LobbyPeer *out, int zero);  // 19
    int (*move_player)(void *user, int from_seat, int to_seat);        // 20
    void *reserved_21;
    void *reserved_22;
    void (*set_ready)(void *user, int ready);                          // 23
    int (*start_match)(void *user, const LauncherSettings *settings);  // 24
    int (*launch_pending)(void *user);                                 // 25
    void (*launch_ack)(void *user);                                    // 26
    int (*launch_info)(void *user, LaunchRecord *out);                 // 27
    int (*local_address)(void *user, int index, HostAddress *out);     // 28
    void (*kick)(void *user, int seat);                                // 29
    const char *(*last_error_code)(void *user);                        // 30
    void (*clear_error)(void *user);                                   // 31
    int (*input_delay)(void *user);                                    // 32
    void (*set_input_delay)(void *user, int frames);                   // 33
    void *reserved_34;
    void *reserved_35;
    int (*seat_capacity)(void *user);  // 36
    void *reserved_37;
    void *reserved_38;
    int (*rollback_enabled)(void *user);                   // 39
    void (*set_rollback_enabled)(void *user, int on);      // 40
    int (*input_prediction)(void *user);                   // 41
    void (*set_input_prediction)(void *user, int frames);  // 42
    int (*multitap_analog)(void *user);                    // 43
    void (*set_multitap_analog)(void *user, int on);       // 44
    int (*is_connecting)(void *user);                      // 45
    void *reserved_46;
    void *reserved_47;
    void *reserved_48;
    void *reserved_49;
    void (*cancel_download)(void *user);                                   // 50
    int (*download_percent)(void *user);                                   // 51
    int (*download_status)(void *user, char *out, int capacity);           // 52
    int (*link_kind_available)(void *user);                                // 53
    int (*lobby_kind)(void *user);                                         // 54
    void (*set_lobby_kind)(void *user, int kind);                          // 55
    void (*mod_plan_changed)(void *user);                                  // 56
    int (*plan_count)(void *user);                                         // 57
    int (*plan_get)(void *user, int index, ModPlanEntry *out);             // 58
    int (*missing_mod_count)(void *user, int flag);                        // 59
    int (*download_all)(void *user);                                       // 60
    int (*can_download)(void *user);                                       // 61
    int (*download_one)(void *user, int index);                            // 62
    int (*plan_state)(void *user, int index);                              // 63
    int (*request_seat)(void *user, int seat);                             // 64
    int (*request_swap)(void *user, int seat);                             // 65
    int (*swap_request)(void *user, char *name, int capacity, int *seat);  // 66
    void (*answer_swap)(void *user, int accept);                           // 67
    int (*swap_result)(void *user);                                        // 68
    void (*clear_swap_result)(void *user);                                 // 69
    int (*spectators_allowed)(void *user);                                 // 70
    void (*set_spectators_allowed)(void *user, int on);                    // 71
    int (*has_spectator_slots)(void *user);                                // 72
    int (*spectator_capacity)(void *user);                                 // 73
    void *reserved_74;
    void *reserved_75;
    int (*first_spectator_index)(void *user, int zero);                            // 76
    void (*offer_memory_card)(void *user, int local_card, int offer);              // 77
    int (*guest_cards_allowed)(void *user);                                        // 78
    void (*set_guest_cards_allowed)(void *user, int allow);                        // 79
    int (*chat_send)(void *user, const char *text);                                // 80
    int (*chat_count)(void *user);                                                 // 81
    int (*chat_get)(void *user, int index, ChatLine *out, int zero);               // 82
    int (*host_may_spectate)(void *user);                                          // 83
    int (*online_player_count)(void *user);                                        // 84
    int (*online_player_get)(void *user, int index, OnlinePlayer *out, int zero);  // 85
    int (*server_chat_send)(void *user, const char *text);                         // 86
    int (*server_chat_count)(void *user);                                          // 87
    int (*server_chat_get)(void *user, int index, ChatLine *out, int zero);        // 88
    int (*name_rejected)(void *user, const char *name);                            // 89
    int (*signin_available)(void *user);                                           // 90
    int (*start_signin)(void *user);                                               // 91
    int (*signin_state)(void *user);            // 92: 0 out, 1 waiting, 2 signed in, 3 failed
    const char *(*account_name)(void *user);    // 93
    const char *(*account_handle)(void *user);  // 94
    const char *(*signin_error)(void *user);    // 95
    void (*sign_out)(void *user);               // 96
    int (*set_account_name)(void *user, const char *name);  // 97
    int (*report_player)(void *user, const char *const *message_ids, int count, const char *reason,
                         const char *note);                                  // 98
    void (*set_blocked)(void *user, const char *ids);                        // 99
    void (*set_mode)(void *user, int mode);                                  // 100
    int (*automatch_available)(void *user);                                  // 101
    int (*automatch_queue_count)(void *user);                                // 102
    int (*automatch_queue_get)(void *user, int index, AutomatchQueue *out);  // 103
    int (*automatch_join)(void *user, const char *queue_id);                 // 104
    void (*automatch_leave)(void *user);                                     // 105
    int (*automatch_state)(void *user);              // 106: 0 idle, 1 queued, 2 offered, 3 accepted
    int (*automatch_queue_seconds)(void *user);      // 107
    int (*automatch_waiting)(void *user);            // 108
    int (*match_info)(void *user, MatchOffer *out);  // 109
    void (*answer_match)(void *user, int accept);    // 110
    const char *(*status_detail)(void *user);        // 111
    int (*connection_type_count)(void *user);        // 112
    const char *(*connection_type_get)(void *user, int index, int *id);                     // 113
    int (*connection_type)(void *user);                                                     // 114
    void (*set_connection_type)(void *user, int id);                                        // 115
    int (*max_players)(void *user, int lan);                                                // 116
    int (*rollback_for_players)(void *user, int players);                                   // 117
    int (*apply_launch_record)(void *user, const char *record, char *error, int capacity);  // 118
    void *reserved_119;
    void (*post_settings_enable_b)(void *user, int one);     // 120
    int (*relay_info)(void *user, char *out, int capacity);  // 121
    void (*set_local_ready)(void *user, int ready);          // 122
    int (*host_port_reachable)(void *user);                  // 123
    void (*post_settings_enable_a)(void *user, int one);     // 124
    const char *(*connection_type_note)(void *user);         // 125
};

// The host's cartridge library (Game Boy images and battery saves, e.g. for
// a Transfer Pak) that some netplay sessions need on every machine.
struct RecompLauncherCCartridgeLibrary {
    void *user;
    intptr_t cartridge_count;  // a field, not a function
    int (*cartridge_get)(void *user, int index, char *name, int name_size, char *path,
                         int path_size, int *verified);
    // Takes a file for the entry; non-zero when it is that entry's cartridge.
    int (*set_cartridge_path)(void *user, int index, const char *path);
    int (*game_index)(void *user);  // 0 none, else slot + 1
    void (*select_game)(void *user, int index_plus_one);
    const char *(*save_text)(void *user);
    void (*set_save_path)(void *user, const char *path);
    int (*cartridges_ready)(void *user);
    const char *(*status_text)(void *user);
    int (*busy)(void *user);
    const char *note;       // a field: optional note under the panel
    intptr_t transfer_pak;  // a field: non-zero for Transfer Pak cartridges
    const char *(*game_and_save_text)(void *user);
};
static_assert(sizeof(RecompLauncherCCartridgeLibrary) == 14 * sizeof(void *));
static_assert(offsetof(RecompLauncherCCartridgeLibrary, transfer_pak) == 12 * sizeof(void *));

// ---- Layout checks -------------------------------------------------------------

#define NP_AT(record, field, offset) static_assert(offsetof(record, field) == (offset))
NP_AT(LobbyListing, name, 40);
NP_AT(LobbyListing, players, 200);
NP_AT(LobbyListing, max_players, 204);
NP_AT(LobbyListing, password, 208);
NP_AT(LobbyListing, latency_ms, 212);
NP_AT(LobbyListing, kind, 216);
NP_AT(LobbyListing, country, 220);
NP_AT(LobbyListing, spectators_allowed, 224);
NP_AT(LobbyListing, spectator_places, 228);
NP_AT(LobbyListing, spectators, 232);
NP_AT(LobbyListing, latency_estimated, 236);
static_assert(sizeof(LobbyListing) == 240);
NP_AT(OnlinePlayer, account_id, 64);
NP_AT(OnlinePlayer, country, 104);
NP_AT(OnlinePlayer, lobby_name, 108);
NP_AT(OnlinePlayer, in_lobby, 172);
NP_AT(OnlinePlayer, hosting, 176);
NP_AT(OnlinePlayer, self, 180);
static_assert(sizeof(OnlinePlayer) == 184);
NP_AT(ChatLine, message_id, 64);
NP_AT(ChatLine, account_id, 104);
NP_AT(ChatLine, text, 144);
NP_AT(ChatLine, own, 400);
NP_AT(ChatLine, system, 404);
NP_AT(ChatLine, seq, 408);
static_assert(sizeof(ChatLine) == 412);
NP_AT(HostAddress, label, 64);
static_assert(sizeof(HostAddress) == 128);
NP_AT(AutomatchQueue, title, 48);
NP_AT(AutomatchQueue, description, 112);
NP_AT(AutomatchQueue, release, 240);
NP_AT(AutomatchQueue, unused, 288);
static_assert(sizeof(AutomatchQueue) == 292);
NP_AT(MatchOffer, handle, 64);
NP_AT(MatchOffer, country, 128);
NP_AT(MatchOffer, queue_title, 132);
NP_AT(MatchOffer, latency_ms, 196);
NP_AT(MatchOffer, seconds_left, 200);
static_assert(sizeof(MatchOffer) == 204);
NP_AT(LobbyPeer, name, 4);
NP_AT(LobbyPeer, account_id, 68);
NP_AT(LobbyPeer, ready, 108);
NP_AT(LobbyPeer, host, 112);
NP_AT(LobbyPeer, rtt_ms, 116);
NP_AT(LobbyPeer, self, 120);
NP_AT(LobbyPeer, bios_known, 124);
NP_AT(LobbyPeer, has_scph_dump, 128);
NP_AT(LobbyPeer, uses_openbios, 132);
NP_AT(LobbyPeer, spectator, 136);
NP_AT(LobbyPeer, card_capable, 140);
NP_AT(LobbyPeer, has_card, 144);
NP_AT(LobbyPeer, card_offered, 148);
NP_AT(LobbyPeer, country, 152);
NP_AT(LobbyPeer, mods_known, 156);
NP_AT(LobbyPeer, missing_mods, 160);
NP_AT(LobbyPeer, missing_files, 164);
NP_AT(LobbyPeer, needed_files, 168);
static_assert(sizeof(LobbyPeer) == 424);
NP_AT(LaunchRecord, slot, 4);
NP_AT(LaunchRecord, engine_a, 8);
NP_AT(LaunchRecord, session, 140);
NP_AT(LaunchRecord, launch_input_delay, 144);
NP_AT(LaunchRecord, engine_b, 148);
static_assert(sizeof(LaunchRecord) == 248);
NP_AT(ModPlanEntry, version, 96);
NP_AT(ModPlanEntry, name, 128);
NP_AT(ModPlanEntry, installed, 192);
NP_AT(ModPlanEntry, problem, 196);
NP_AT(ModPlanEntry, built_in, 292);
NP_AT(ModPlanEntry, host_features, 300);
NP_AT(ModPlanEntry, lobby_features, 492);
static_assert(sizeof(ModPlanEntry) == 680);

// Every slot at its position: position n lies n pointer widths in.
#define NP_SLOT(field, pos) \
    static_assert(offsetof(RecompLauncherCNetplayCallbacks, field) == (pos) * sizeof(void *))
NP_SLOT(lobby_url, 1);
NP_SLOT(poll, 5);
NP_SLOT(lobby_get, 10);
NP_SLOT(host_lobby, 13);
NP_SLOT(move_player, 20);
NP_SLOT(reserved_21, 21);
NP_SLOT(set_ready, 23);
NP_SLOT(launch_info, 27);
NP_SLOT(kick, 29);
NP_SLOT(last_error_code, 30);
NP_SLOT(set_input_delay, 33);
NP_SLOT(seat_capacity, 36);
NP_SLOT(rollback_enabled, 39);
NP_SLOT(is_connecting, 45);
NP_SLOT(cancel_download, 50);
NP_SLOT(link_kind_available, 53);
NP_SLOT(plan_get, 58);
NP_SLOT(plan_state, 63);
NP_SLOT(swap_request, 66);
NP_SLOT(clear_swap_result, 69);
NP_SLOT(spectator_capacity, 73);
NP_SLOT(first_spectator_index, 76);
NP_SLOT(chat_send, 80);
NP_SLOT(host_may_spectate, 83);
NP_SLOT(server_chat_get, 88);
NP_SLOT(name_rejected, 89);
NP_SLOT(signin_state, 92);
NP_SLOT(set_account_name, 97);
NP_SLOT(report_player, 98);
NP_SLOT(set_blocked, 99);
NP_SLOT(set_mode, 100);
NP_SLOT(automatch_join, 104);
NP_SLOT(automatch_state, 106);
NP_SLOT(match_info, 109);
NP_SLOT(status_detail, 111);
NP_SLOT(connection_type_get, 113);
NP_SLOT(max_players, 116);
NP_SLOT(apply_launch_record, 118);
NP_SLOT(reserved_119, 119);
NP_SLOT(post_settings_enable_b, 120);
NP_SLOT(relay_info, 121);
NP_SLOT(host_port_reachable, 123);
NP_SLOT(connection_type_note, 125);
static_assert(sizeof(RecompLauncherCNetplayCallbacks) == 126 * sizeof(void *));
#undef NP_SLOT
#undef NP_AT
