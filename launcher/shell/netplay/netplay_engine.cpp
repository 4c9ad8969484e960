// The netplay steps that do not draw: the engine's error codes as sentences,
// connecting and listing, the network settings file, the hosting addresses,
// joining, the automatch queue, the lobby snapshot and local seat, the match
// start with its automatic values, the launch hand-over, and the script's
// "netplay:" commands.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_open.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/netplay/netplay.h"
#include "launcher/shell/platform/script.h"

bool g_lobby_settings_synced = false;
bool s_lobby_rom_dismissed = false;
// The path is relative, so it resolves against the working directory. np_save_network_settings
// makes a folder for each part that ends in a slash and leaves the last part as the file name.
const char *g_np_settings_path = "saves/netplay/network settings";

namespace {

// Null counts as empty, so the optional texts that callbacks return can be tested with one call.
bool empty(const char *s) { return !s || !*s; }

// Texts with a part from the host are cut at 159 bytes.
void status_cut(LauncherModel *m, const char *text) {
    char cut[160];
    copy_str(cut, sizeof cut, text ? text : "");
    copy_str(m->netplay_status, sizeof m->netplay_status, cut);
}

// Takes the fixed sentences of this code, which do not go through the shorter cut of status_cut.
// Null clears the line.
void status(LauncherModel *m, const char *text) {
    copy_str(m->netplay_status, sizeof m->netplay_status, text ? text : "");
}

bool starts_with(const char *s, const char *prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// A decimal number that uses the whole text.
bool whole_number(const char *text, long *out) {
    if (empty(text)) return false;
    long v = 0;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        v = v * 10 + (*c - '0');
        // The bound is checked after each digit, so v stays far below overflow however long the
        // text is. 1000000 still passes and 1000001 is refused, and on refusal *out keeps its old
        // value.
        if (v > 1000000) return false;
    }
    *out = v;
    return true;
}

// The port after the last ':' when present, non-empty and 1..65535.
int address_port(const char *address, int fallback) {
    // "host:7779" gives 7779, while "host", "host:" and "host:99999" give the fallback.
    // np_valid_port has accepted the digits before atoi sees them, so the conversion stays in
    // range.
    const char *colon = address ? std::strrchr(address, ':') : nullptr;
    if (!colon || !np_valid_port(colon + 1)) return fallback;
    return std::atoi(colon + 1);
}

// The engine's answer decides when it offers the callback. Otherwise the model's own lan_lobby
// flag stands in, which is why code that ends a lobby has to clear that flag.
bool in_lobby(const LauncherModel *m) {
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    return np->in_lobby ? np->in_lobby(np->user) != 0 : m->lan_lobby;
}

// Each setter is optional and is skipped when null. command_host calls this before host_lobby, so
// the engine has the rollback, prediction and delay values when the lobby is made.
void push_match_settings(const LauncherModel *m) {
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (np->set_rollback_enabled) np->set_rollback_enabled(np->user, m->rollback ? 1 : 0);
    if (np->set_input_prediction) np->set_input_prediction(np->user, m->input_prediction);
    if (np->set_input_delay) np->set_input_delay(np->user, m->input_delay);
}

struct ErrorRow {
    const char *code;
    const char *text;
};
// Searched in order by np_ingest_last_error with an exact, case-sensitive match. Codes that do
// more than set the status line, such as reopening a modal or adding the engine's detail, have
// branches of their own ahead of this table and need no row.
constexpr ErrorRow kErrorRows[] = {
    {"password_invalid",
     "That password can't be used. Use a shorter one without control characters."},
    {"need_players", "Need two players before starting."},
    {"missing_endpoints",
     "Peer connection info missing \xE2\x80\x94 have guests rejoin, then retry Play."},
    {"ice_not_connected",
     "Couldn't start: not every player has a connection to the host yet. Wait for each seat to "
     "show connected, remove anyone stuck, and press Play again. Spectators can't join a match "
     "carried by the host."},
    {"host_relay_unproven",
     "Couldn't start through the host: a guest hasn't proven it can reach you. Wait for every "
     "seat to show connected, then press Play again."},
    {"host_relay_spectators",
     "A match carried by the host can't include spectators. Remove them and press Play again."},
    {"host_slot_fixed", "Host stays in seat 1. Rearrange guests among the other seats."},
    {"not_host", "Only the host can start the match."},
    {"not_all_ready",
     "Lobby server is outdated (ready gate). Retry Play, or redeploy vessa-net-server main."},
    {"connect_timeout_ice",
     "Online connection timed out. Allow the game through your firewall, then rejoin and "
     "retry."},
    {"connect_timeout_lan",
     "LAN connection timed out. Check the address, firewall, and that both players are still in "
     "the lobby."},
    {"peer_disconnected", "The other player stopped responding. Rejoin to retry."},
    {"transport_unavailable",
     "Online transport could not start. This build must include ICE/NAT traversal."},
    {"netplay_start_failed", "Netplay could not start. Check the log and retry."},
    {"disc_mismatch",
     "Disc dump does not match the host (TOC / tracks). Mount the same supported .cue dump."},
    {"version_mismatch", "Game version does not match the lobby."},
    {"game_mismatch", "This lobby is for a different game."},
    {"peer_needs_mods",
     "Cannot start yet: a player is missing mods this lobby uses. Open Mods to see who, or turn "
     "the mod off."},
    {"peer_not_ready", "Cannot start yet: a player has not selected their copy of the game."},
    {"local_not_ready", "Cannot start yet: select your copy of the game first."},
    {"peer_needs_files",
     "Cannot start yet: a player has not selected the files this lobby's mods need (a ROM of "
     "another game)."},
    {"need_mods",
     "This lobby needs mods you do not have. Open Mods to see which, install them, then join "
     "again."},
    {"mod_offer_too_large",
     "Too many mods installed to announce to the lobby. Remove some and try again."},
};

}  // namespace

// Callers rely on this before using m->netplay, so it checks the pointer as well as the capability
// flag. Single callbacks in the table may still be null and need their own test.
bool np_table_on(const LauncherModel *m) { return m && m->cap_netplay && m->netplay; }

// The account name wins over the name in the settings when sign-in is at state 2 and the account
// name is not empty. The result points into the settings or at the callback's text, so copy it if
// it has to be kept.
const char *np_effective_name(LauncherModel *m) {
    if (!m) return "";
    if (np_table_on(m)) {
        const RecompLauncherCNetplayCallbacks *np = m->netplay;
        if (np->signin_state && np->account_name && np->signin_state(np->user) == 2) {
            const char *a = np->account_name(np->user);
            if (!empty(a)) return a;
        }
    }
    return m->settings.NetplayName;
}

// Erases the previous message, so code that wants to show a reason must set name_message after
// this call or, as np_ingest_last_error does, set the open flag itself.
void np_open_name_modal(LauncherModel *m) {
    if (!m) return;
    copy_str(m->name_edit, sizeof m->name_edit, np_effective_name(m));
    m->name_message[0] = 0;
    m->name_modal_open = true;
}

void np_open_host_modal(LauncherModel *m) {
    if (!m) return;
    m->host_message[0] = 0;
    m->host_modal_open = true;
}

// Clearing lan_lobby also makes in_lobby report false for an engine without that callback, so ask
// in_lobby before calling this.
void np_clear_lobby_popups(LauncherModel *m) {
    if (!m) return;
    m->lan_lobby = false;
    m->lobby_settings_open = false;
    m->lobby_mods_open = false;
}

// ---- Lobby errors --------------------------------------------------------------

void np_ingest_last_error(LauncherModel *m, const RecompLauncherCNetplayCallbacks *np) {
    // An absent callback or an empty code means there is nothing to report, and the current status
    // line then stays as it is.
    if (!m || !np || !np->last_error_code) return;
    const char *code = np->last_error_code(np->user);
    if (empty(code)) return;
    bool known = false;
    if (std::strcmp(code, "name_rejected") == 0) {
        // With the stored name emptied, np_connect_and_list does not send the rejected name again
        // on its next call.
        m->settings.NetplayName[0] = 0;
        copy_str(m->name_message, sizeof m->name_message,
                 "That name can't be used. Please pick another one.");
        m->name_modal_open = true;
        m->name_required = true;
        known = true;
    } else if (std::strcmp(code, "lobby_name_rejected") == 0) {
        copy_str(m->host_message, sizeof m->host_message,
                 "That lobby name can't be used. Please rename the lobby.");
        m->host_modal_open = true;
        known = true;
    } else if (std::strcmp(code, "relay_unavailable") == 0) {
        // The same code gets one of two sentences. An engine without host_port_reachable counts as
        // not reachable, so the player is pointed at port forwarding.
        const bool reachable = np->host_port_reachable && np->host_port_reachable(np->user);
        status(m, reachable ? "Couldn't start through the host. A guest has no connection to you "
                              "yet. Wait for each seat to show connected and remove any "
                              "spectators."
                            : "Couldn't start through the host. A guest can't reach your port, or "
                              "no public endpoint was found. Check port forwarding/UPnP and "
                              "remove any spectators.");
        known = true;
    } else if (std::strcmp(code, "cooldown") == 0) {
        const char *detail = np->status_detail ? np->status_detail(np->user) : nullptr;
        std::string text = "Matchmaking: ";
        text += empty(detail) ? "Cooldown For Declining" : detail;
        status_cut(m, text.c_str());
        known = true;
    } else {
        for (const ErrorRow &row : kErrorRows) {
            if (std::strcmp(code, row.code) == 0) {
                status(m, row.text);
                known = true;
                break;
            }
        }
    }
    // A code that no branch or row knows is shown raw, so an engine with newer codes still gives
    // the player something to report.
    if (!known) {
        std::string text = "Lobby error: ";
        text += code;
        status_cut(m, text.c_str());
    }
    // Cleared last because `code` is the engine's own text and is still read above. Without the
    // clearing, the next call could take up the same error and overwrite a newer status.
    if (np->clear_error) np->clear_error(np->user);
}

// ---- Connecting, settings and addresses -------------------------------------------

void np_connect_and_list(LauncherModel *m) {
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // The name goes out before connect is called, so the engine already holds it when the
    // connection starts. An empty name is not sent.
    if (np->set_display_name && m->settings.NetplayName[0])
        np->set_display_name(np->user, m->settings.NetplayName);
    const bool connected = np->is_connected && np->is_connected(np->user);
    // A connection that is under way, already made or impossible to start gets just a list
    // refresh, so repeated calls do not start a second connection.
    if ((np->is_connecting && np->is_connecting(np->user)) || !np->connect || connected) {
        if (np->refresh_lists) np->refresh_lists(np->user);
        m->lists_requested = true;
        // Once connected, the status line is left alone. The other paths fall through to the
        // connecting message.
        if (connected) return;
    } else {
        np->connect(np->user);
        if (np->refresh_lists) np->refresh_lists(np->user);
        m->lists_requested = true;
    }
    // The escaped bytes are a UTF-8 ellipsis. A hex escape takes in every hex digit that follows
    // it, so text added after it must not begin with a digit or a letter from a to f.
    status(m, "Connecting to lobby server\xE2\x80\xA6");
}

void np_load_network_settings(LauncherModel *m, bool force) {
    static bool s_loaded = false;
    if (!m || (s_loaded && !force)) return;
    // Set before the file is opened, so a missing file is not tried again on each call. Passing
    // force reads it again.
    s_loaded = true;
    std::FILE *f = base_fopen_regular(g_np_settings_path, "rb");
    if (f) {
        char line[320];
        while (std::fgets(line, sizeof line, f)) {
            // strcspn gives the full length when the character is absent, so the write then lands
            // on the existing terminator. Newline and then carriage return are cut, so files with
            // either line ending give clean values.
            line[std::strcspn(line, "\n")] = 0;
            line[std::strcspn(line, "\r")] = 0;
            char *eq = std::strchr(line, '=');
            if (!eq) continue;
            *eq = 0;
            const char *value = eq + 1;
            // An empty value leaves what the model already has, as does an unknown key or a line
            // without an equals sign.
            if (!*value) continue;
            if (std::strcmp(line, "lobby_url") == 0) {
                copy_str(m->lobby_url, sizeof m->lobby_url, value);
            } else if (std::strcmp(line, "preferred_ip") == 0) {
                // Both fields are filled: preferred_ip is what np_refresh_host_ip looks for first,
                // and host_ip is the address currently chosen.
                copy_str(m->host_ip, sizeof m->host_ip, value);
                copy_str(m->preferred_ip, sizeof m->preferred_ip, value);
            } else if (std::strcmp(line, "preferred_port") == 0) {
                copy_str(m->host_port, sizeof m->host_port, value);
            }
        }
        std::fclose(f);
        if (np_table_on(m) && m->lobby_url[0] && m->netplay->set_lobby_url)
            m->netplay->set_lobby_url(m->netplay->user, m->lobby_url);
    }
    if (np_table_on(m)) {
        const RecompLauncherCNetplayCallbacks *np = m->netplay;
        if (np->post_settings_enable_a) np->post_settings_enable_a(np->user, 1);
        if (np->post_settings_enable_b) np->post_settings_enable_b(np->user, 1);
    }
    // Runs after the file is read, since it looks for the loaded preferred_ip among this machine's
    // addresses. It also runs when there was no file.
    np_refresh_host_ip(m);
}

// The three keys written here must stay the same as those np_load_network_settings compares,
// because that function skips names it does not know.
void np_save_network_settings(LauncherModel *m) {
    if (!m) return;
    // The folder of the file, made one level at a time (errors ignored).
    std::string path = g_np_settings_path;
    // Slashes are found from left to right, so "saves" is made before "saves/netplay". A folder
    // that already exists makes mkdir fail, which is harmless here. If a folder really could not
    // be made, the open below fails and nothing is saved.
    for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0755);
    std::FILE *f = base_fopen_regular(g_np_settings_path, "wb");
    if (!f) return;
    std::fprintf(f, "lobby_url=%s\n", m->lobby_url);
    std::fprintf(f, "preferred_ip=%s\n", m->preferred_ip[0] ? m->preferred_ip : m->host_ip);
    std::fprintf(f, "preferred_port=%s\n", m->host_port);
    std::fclose(f);
}

// Accepts digits alone, so signs and spaces are refused. "65535" passes, "65536" stops inside the
// loop before v can overflow, and "0" fails at the final test. Leading zeros are allowed: "07777"
// is 7777.
bool np_valid_port(const char *text) {
    if (empty(text)) return false;
    long v = 0;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        v = v * 10 + (*c - '0');
        if (v > 65535) return false;
    }
    return v >= 1;
}

// Rebuilds the list of addresses a host can offer, then settles host_ip and preferred_ip on one
// entry of it. The list is started anew on each call, so an index kept from before may point at
// another address.
void np_refresh_host_ip(LauncherModel *m) {
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    m->host_ip_count = 0;
    if (np->local_address) {
        for (int i = 0; i < 8 && m->host_ip_count < 8; ++i) {
            HostAddress a{};
            // A failed query ends the list, whereas a blank address in the middle is just passed
            // over.
            if (!np->local_address(np->user, i, &a)) break;
            // The record was filled in by a callback, so both texts are terminated here before
            // strcmp or a copy reads them.
            a.address[sizeof a.address - 1] = 0;
            a.label[sizeof a.label - 1] = 0;
            if (!a.address[0]) continue;
            bool seen = false;
            for (int k = 0; k < m->host_ip_count; ++k)
                if (std::strcmp(m->host_ips[k].address, a.address) == 0) seen = true;
            // The same address can be reported more than once, and the first report with its label
            // is the one kept. Duplicates use up one of the eight queries but no list entry.
            if (!seen) m->host_ips[m->host_ip_count++] = a;
        }
    }
    // Second source, used when local_address is absent or gave nothing usable. It adds at most one
    // entry.
    if (m->host_ip_count == 0 && np->lan_address) {
        char text[64] = "";
        if (np->lan_address(np->user, text, sizeof text) && text[0]) {
            text[sizeof text - 1] = 0;
            HostAddress a{};
            copy_str(a.address, sizeof a.address, text);
            copy_str(a.label, sizeof a.label, "Local network");
            m->host_ips[m->host_ip_count++] = a;
        }
    }
    if (m->host_ip_count == 0) {
        // preferred_ip is not touched on this path, so the player's choice can still be matched at
        // a later refresh, once the network is back.
        copy_str(m->host_ip, sizeof m->host_ip, "Unavailable");
        return;
    }
    // If the wanted address is the second entry, pick becomes 1. If it is no longer in the list,
    // pick stays 0, and the first address replaces the old choice in both fields below.
    const char *want = m->preferred_ip[0] ? m->preferred_ip : m->host_ip;
    int pick = 0;
    for (int k = 0; k < m->host_ip_count; ++k) {
        if (std::strcmp(m->host_ips[k].address, want) == 0) {
            pick = k;
            break;
        }
    }
    copy_str(m->host_ip, sizeof m->host_ip, m->host_ips[pick].address);
    copy_str(m->preferred_ip, sizeof m->preferred_ip, m->host_ips[pick].address);
}

bool np_udp_port_free(int port) {
    // Checked before the cast to 16 bits, which would turn 65536 into 0. Binding port 0 asks the
    // system for any free port and would say nothing about the one requested.
    if (port < 1 || port > 65535) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // The bind itself is the test: it fails when another socket holds the port on this machine.
    // The socket is closed again at once, so the answer describes the moment of the call and
    // reserves nothing.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

int np_join_lobby(LauncherModel *m, const char *lobby_id, const char *password,
                  int listed_max_players) {
    // The caller must have checked that m->netplay and its join_lobby are set, as np_join_selected
    // does. The result is 0 when joined, -100 when no local port was free, and otherwise the
    // engine's own code. Lobby fields of the model change on success alone.
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    char bind[64] = "";
    if (launcher_udp_prepare_guest_bind(bind) != 0) {
        status(m, "No free UDP port near 7778. Try again.");
        return -100;
    }
    const int r = np->join_lobby(np->user, lobby_id, password ? password : "", bind);
    // This code gets its own sentence because it tells the player where else to look. Other
    // failures share the general one.
    if (r == -3) {
        status(m,
               "No LAN/Direct IP lobby at that address. If the host is online, join from the "
               "server list.");
        return r;
    }
    if (r != 0) {
        status(m, "Could not join lobby.");
        return r;
    }
    // An id of the form "lan:address" names a host directly, so the address is the text after the
    // first four characters. command_join builds its ids the same way.
    const bool lan = starts_with(lobby_id, "lan:");
    m->lan_lobby = lan;
    copy_str(m->lan_lobby_address, sizeof m->lan_lobby_address, lan ? lobby_id + 4 : "");
    // A listed size of 4 is kept, while 0 or 1 is no usable room size and is replaced by the
    // model's limit for a LAN or an online lobby.
    m->room_max_players = listed_max_players >= 2
                              ? listed_max_players
                              : launcher_model_netplay_room_max_players(m, lan ? 1 : 0);
    return 0;
}

void np_join_selected(LauncherModel *m) {
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (m->selected_lobby < 0) {
        status(m, "Select a lobby from the server list.");
        return;
    }
    LobbyListing l{};
    // The entry is fetched again at the moment of joining, because the selection is just an index
    // and the list may have changed since the player chose it.
    if (!np->lobby_get || !np->lobby_get(np->user, m->selected_lobby, &l, 0)) {
        status(m, "Selected lobby is no longer available.");
        return;
    }
    l.id[sizeof l.id - 1] = 0;
    // A locked lobby is not joined here. The password field is emptied, so nothing typed for
    // another lobby remains, and the prompt is opened.
    if (l.password) {
        m->join_password[0] = 0;
        m->join_password_open = true;
        return;
    }
    if (np->join_lobby) np_join_lobby(m, l.id, "", l.max_players);
}

void np_automatch_queue(LauncherModel *m, const char *queue_id) {
    if (!np_table_on(m) || !m->netplay->automatch_join) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // Zero means queued and clears the status line. On failure the engine's own detail is
    // preferred to the general sentence.
    if (np->automatch_join(np->user, queue_id ? queue_id : "") == 0) {
        m->netplay_status[0] = 0;
        return;
    }
    const char *detail = np->status_detail ? np->status_detail(np->user) : nullptr;
    status_cut(m, empty(detail) ? "Could not join the automatch queue." : detail);
}

// Writes a bind address for a joining guest and returns 0, or returns -1 with `out` empty. The
// array parameter is really a pointer, so sizeof would not give 64, and the caller must provide
// that many bytes.
int launcher_udp_prepare_guest_bind(char out[64]) {
    out[0] = '\0';
    // Tries 32 ports in rising order, starting one above the 7777 that command_host falls back to,
    // so a guest on the host's machine does not pick that port.
    for (int port = 7778; port <= 7809; ++port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) continue;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        const bool bound = bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
        // Closed before the address is returned, because the engine has to bind the same port
        // itself and could not while this socket holds it.
        close(fd);
        if (bound) {
            std::snprintf(out, 64, "0.0.0.0:%d", port);
            return 0;
        }
    }
    return -1;
}

// ---- Snapshot and seats -----------------------------------------------------------

namespace {

// `out` must already hold terminated text, which the zeroed snapshot ensures for the first call.
// "Ann" followed by "Bob" becomes "Ann, Bob", and copy_str is given the size of the buffer.
void append_joined(char *out, size_t size, const char *text) {
    std::string s = out;
    if (!s.empty()) s += ", ";
    s += text;
    copy_str(out, size, s.c_str());
}

}  // namespace

// Collects the room's state in one pass over the peers and one over the seats. It also writes to
// the model: a seat capacity reported by the engine replaces room_max_players.
void np_lobby_snapshot(LauncherModel *m, const RecompLauncherCNetplayCallbacks *np,
                       LobbySnapshot *out) {
    if (!out) return;
    *out = LobbySnapshot{};
    if (!m || !np) return;
    out->hosting = np->is_host && np->is_host(np->user);
    const int n = np->peer_count ? np->peer_count(np->user) : 0;
    const int capacity = np->seat_capacity ? np->seat_capacity(np->user) : 0;
    // The engine's capacity comes first, then the size remembered from joining or hosting, then
    // the model's limit. A capacity of 12 is remembered as 12 but gives 8 slots, the number of
    // seats a snapshot can store.
    if (capacity > 1) {
        m->room_max_players = capacity;
        out->seat_slots = std::min(capacity, 8);
    } else if (m->room_max_players > 0) {
        // A remembered size of 1 still shows two seats, as a match needs a second player.
        out->seat_slots = m->room_max_players == 1 ? 2 : std::min(m->room_max_players, 8);
    } else {
        out->seat_slots = launcher_model_netplay_room_max_players(m, m->lan_lobby ? 1 : 0);
    }
    if (np->has_spectator_slots && np->has_spectator_slots(np->user)) {
        if (np->spectator_capacity)
            out->spectator_slots = std::min(np->spectator_capacity(np->user), 4);
        if (np->first_spectator_index) out->spectator_base = np->first_spectator_index(np->user, 0);
        // Spectator seats are numbered from this base. A base of 0 or less would overlap the
        // player seats, so spectator slots are switched off.
        if (out->spectator_base <= 0) out->spectator_slots = 0;
        if (out->spectator_slots < 0) out->spectator_slots = 0;
    }
    for (int i = 0; i < n && np->peer_get; ++i) {
        LobbyPeer p{};
        if (!np->peer_get(np->user, i, &p, 0)) continue;
        p.name[sizeof p.name - 1] = 0;
        p.account_id[sizeof p.account_id - 1] = 0;
        p.needed_files[sizeof p.needed_files - 1] = 0;
        p.country[sizeof p.country - 1] = 0;
        if (p.spectator && out->spectator_slots) {
            // With a base of 8 and 2 slots, seat 9 goes to slot 1 and seat 10 fits nowhere. Such a
            // peer is dropped by the continue below and does not land among the players.
            const int slot = p.seat - out->spectator_base;
            if (slot >= 0 && slot < out->spectator_slots) {
                out->spectators[slot] = p;
                out->spectator_occupied[slot] = p.name[0] != 0;
            }
            continue;
        }
        // The cast turns a negative seat into a very large number, so one comparison rejects both
        // unseated peers and seats past the eighth.
        if (static_cast<unsigned>(p.seat) < 8u) {
            out->seats[p.seat] = p;
            // A peer without a name is stored but leaves its seat unoccupied, so the counts below
            // pass over it.
            out->seat_occupied[p.seat] = p.name[0] != 0;
        }
    }
    // Goes by seat and not by peer order, so the joined names read in the order of the seats.
    // Seats beyond seat_slots are not counted.
    for (int s = 0; s < out->seat_slots; ++s) {
        if (!out->seat_occupied[s]) continue;
        ++out->seated_count;
        const LobbyPeer &p = out->seats[s];
        // The host counts as seated but is not waited for, since it is the one who starts the
        // match.
        if (p.host) continue;
        // Missing files are reported once a peer has all the mods. While mods are missing, the
        // peer is listed as waiting instead. The local player is left out because their files are
        // gathered separately below.
        if (p.mods_known && !p.self && p.missing_mods == 0 && p.missing_files > 0) {
            ++out->files_count;
            std::string entry = p.name;
            entry += " (";
            entry += lobby_files_labels(m, p.needed_files);
            entry += ")";
            append_joined(out->files_text, sizeof out->files_text, entry.c_str());
        }
        // A peer can appear here and in the files list at once, for instance when it is not ready
        // and also lacks a file.
        if (!p.ready || (p.mods_known && p.missing_mods > 0)) {
            ++out->waiting_count;
            append_joined(out->waiting_names, sizeof out->waiting_names, p.name);
        }
    }
    for (const LobbyMissingFile &f : lobby_local_missing_files(m, np)) {
        ++out->local_missing_count;
        append_joined(out->local_missing_text, sizeof out->local_missing_text, f.label.c_str());
    }
    out->cannot_launch = !launcher_model_can_launch(m);
    // Rooms of up to three seats keep linked at false. In larger ones a lobby kind of 1 settles
    // it, and otherwise link_kind_available decides.
    if (out->seat_slots > 3) {
        if (np->lobby_kind && np->lobby_kind(np->user) == 1) out->linked = true;
        else out->linked = np->link_kind_available && np->link_kind_available(np->user);
    }
}

// Looks first for the peer marked as self, then for one with the local name, and falls back to
// seat 0. A result of 0 can therefore mean either the first seat or no match.
int np_guess_local_seat(const LauncherModel *m) {
    if (!np_table_on(m)) return 0;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (!np->peer_count || !np->peer_get) return 0;
    const int n = np->peer_count(np->user);
    for (int i = 0; i < n; ++i) {
        LobbyPeer p{};
        // A peer with no seat yet is given its place in the peer list instead.
        if (np->peer_get(np->user, i, &p, 0) && p.self) return p.seat >= 0 ? p.seat : i;
    }
    // The name in the settings is tried before the engine's saved one. If two peers share the
    // name, the first in the list is taken.
    const char *name = m->settings.NetplayName;
    if (!name[0] && np->saved_name) name = np->saved_name(np->user);
    if (empty(name)) return 0;
    for (int i = 0; i < n; ++i) {
        LobbyPeer p{};
        if (!np->peer_get(np->user, i, &p, 0)) continue;
        p.name[sizeof p.name - 1] = 0;
        if (p.name[0] && std::strcmp(p.name, name) == 0) return p.seat >= 0 ? p.seat : i;
    }
    return 0;
}

// Gives 0 when the slot is off or when an inspected card turned out not to be usable. With no path
// set, or a card not inspected yet, it gives 1.
int np_local_card_flag(const LauncherModel *m) {
    if (m->settings.HostCardSlot[0] <= 0) return 0;  // slot 1 switched off
    if (!m->settings.CardPath[0][0]) return 1;
    if (m->card_inspected[0]) return m->card_ok[0] ? 1 : 0;
    return 1;
}

// ---- Start and launch ----------------------------------------------------------------

int np_lobby_max_peer_rtt_ms(const RecompLauncherCNetplayCallbacks *np) {
    // The slowest peer sets the pace, so the largest value is returned and the local player is
    // left out. The result is 0 both without peers and before anything has been measured.
    if (!np || !np->peer_count || !np->peer_get) return 0;
    const int n = np->peer_count(np->user);
    int best = 0;
    for (int i = 0; i < n; ++i) {
        LobbyPeer p{};
        if (np->peer_get(np->user, i, &p, 0) && !p.self) best = std::max(best, p.rtt_ms);
    }
    return best;
}

// Turns a round trip in milliseconds into a delay in frames. Unmeasured times of 0 or less give 4
// in both modes.
int np_auto_input_delay(int rtt, bool rollback) {
    if (rollback) {
        // Rollback uses fixed steps whose upper bounds are exclusive: 49 ms gives 4 and 50 ms
        // gives 5. From 200 ms on it stays at 10.
        if (rtt < 50) return 4;
        if (rtt < 80) return 5;
        if (rtt < 120) return 7;
        if (rtt < 160) return 8;
        if (rtt < 200) return 9;
        return 10;
    }
    if (rtt <= 0) return 4;
    // The cap keeps the multiplication below within a 32-bit long. It does not alter the result,
    // because such long times reach the limit of 20 anyway.
    const long capped = std::min(rtt, 60000);
    // Converts to frames at 60 per second, rounded up, before three spare frames are added. For
    // 100 ms, 6999 / 1000 gives 6 and the delay is 9. For 17 ms, 2019 / 1000 gives 2 and the delay
    // is 5.
    const long frames = (capped * 60 + 999) / 1000;
    return static_cast<int>(std::min(frames + 3, 20L));
}

// The order matters: the rollback mode decides the delay, the delay decides the prediction, and
// all of them as well as the ready flag must reach the engine before start_match. Returns 1 when
// the engine accepted the start.
int np_lobby_start(LauncherModel *m, const RecompLauncherCNetplayCallbacks *np) {
    if (!m || !np) return 0;
    if (np->set_rollback_enabled) np->set_rollback_enabled(np->user, m->rollback ? 1 : 0);
    // Read back because the engine may not have taken the requested mode, and the automatic values
    // below must suit the mode really in use.
    if (np->rollback_enabled) m->rollback = np->rollback_enabled(np->user) != 0;
    const int rtt = np_lobby_max_peer_rtt_ms(np);
    // A delay set by hand is left alone here, and the prediction below is then worked out from
    // that value.
    if (!m->manual_input_delay && np->set_input_delay) {
        m->input_delay = np_auto_input_delay(rtt, m->rollback);
        np->set_input_delay(np->user, m->input_delay);
    }
    if (m->rollback && !m->manual_input_prediction && np->set_input_prediction) {
        // A delay of 4 gives 8, and 10 gives 14. A delay below 2 is treated as 2 and gives 6, and
        // from 12 upwards the result stays at 16.
        m->input_prediction = std::min(std::max(m->input_delay, 2) + 4, 16);
        np->set_input_prediction(np->user, m->input_prediction);
    }
    if (np->set_ready) {
        // The host is ready when no mods are missing. An engine that cannot count them is taken to
        // have none missing.
        const int ready =
            np->missing_mod_count ? (np->missing_mod_count(np->user, 1) == 0 ? 1 : 0) : 1;
        np->set_ready(np->user, ready);
    }
    if (np->start_match && np->start_match(np->user, &m->settings) == 0) {
        m->netplay_status[0] = 0;
        // If the launch record is already waiting, it is handed over at once. np_try_launch may
        // still refuse it and set its own status, so a return of 1 does not prove that the game
        // starts.
        if (np->launch_pending && np->launch_pending(np->user)) np_try_launch(m);
        else status(m, "Starting match\xE2\x80\xA6");
        return 1;
    }
    status(m, "Could not start lobby (need at least two players, or server rejected start).");
    return 0;
}

// Turns the engine's launch record into the model's play action. It does nothing while there is no
// enabled record, so it can be called before one exists.
void np_try_launch(LauncherModel *m) {
    if (!np_table_on(m) || !m->netplay->launch_info) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    LaunchRecord rec{};
    if (!np->launch_info(np->user, &rec) || !rec.enabled) return;
    if (!launcher_model_can_launch(m)) {
        const char *label = empty(m->media_label) ? "ROM" : m->media_label;
        std::fprintf(stderr, "netplay: launch refused: no verified %s selected\n", label);
        std::string text = "Cannot start: select your ";
        text += label;
        text += " first.";
        status_cut(m, text.c_str());
        // The record is acknowledged on this refusal as well as on success.
        if (np->launch_ack) np->launch_ack(np->user);
        return;
    }
    const RecompLauncherCModProvider *p = m->mod_provider;
    // Mods are applied before the settings or the action change, so a failure here leaves the
    // launcher where it was, with the reason in both mod_message and the status line.
    if (p && p->apply_netplay_mods && !p->apply_netplay_mods(p->user, m->image_path)) {
        const char *why = p->last_error ? p->last_error(p->user) : nullptr;
        copy_str(m->mod_message, sizeof m->mod_message,
                 empty(why) ? "The mod operation failed." : why);
        std::string text = "Cannot start: ";
        text += m->mod_message;
        status_cut(m, text.c_str());
        return;
    }
    m->settings.NetplayLaunch = rec;
    if (launcher_script_active())
        std::fprintf(stderr, "[dbg] netplay-launch delay=%d slot=%d enabled=%d\n",
                     rec.launch_input_delay, rec.slot, rec.enabled);
    if (np->launch_ack) np->launch_ack(np->user);
    // Set last, once the launch record is in the settings, because the action is what asks for the
    // game to be played.
    m->action = kActionPlay;
}

// ---- Script commands ----------------------------------------------------------------

namespace {

// Called by the host and join commands after the engine has accepted, so a failed command leaves
// the view as it was. The lan_lobby flag set here is also what the chat command requires.
void switch_to_browser(LauncherModel *m) {
    m->lists_requested = false;
    m->netplay_mode = 1;
    m->netplay_status[0] = 0;
    launcher_model_set_view(m, kViewNetplayBrowser);
    m->lan_lobby = true;
    m->host_lan_only = true;
}

int command_host(LauncherModel *m, const char *address) {
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (!np->host_lobby || !launcher_model_netplay_disc_ready(m)) return -1;
    if (std::strlen(address) > 95) return -1;
    const int port = address_port(address, 7777);
    // Checked before anything is changed or sent to the engine, so a busy port refuses the command
    // with no side effects.
    if (!np_udp_port_free(port)) return -1;
    push_match_settings(m);
    const int limit = launcher_model_netplay_room_max_players(m, m->host_lan_only ? 1 : 0);
    // A setting of 8 with a limit of 4 becomes 4. std::clamp requires that the limit is not below
    // 2.
    m->host_max_players = std::clamp(m->host_max_players, 2, limit);
    if (np->host_lobby(np->user, "Native LAN check", address, "", &m->settings, 1,
                       m->host_max_players) != 0)
        return -1;
    switch_to_browser(m);
    m->room_max_players = m->host_max_players;
    copy_str(m->lan_lobby_address, sizeof m->lan_lobby_address, address);
    std::fprintf(stderr, "[dbg] netplay-host seated=%d auto=%d\n",
                 np->in_lobby ? np->in_lobby(np->user) : 0, m->manual_input_delay ? 0 : 1);
    return 1;
}

// Expects "address,bind", split at the first comma. Unlike np_join_lobby, which searches for a
// free port, this takes the local bind address from the script.
int command_join(LauncherModel *m, const char *rest) {
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (!np->join_lobby || !launcher_model_netplay_disc_ready(m)) return -1;
    const char *comma = std::strchr(rest, ',');
    if (!comma) return -1;
    const size_t address_len = static_cast<size_t>(comma - rest);
    // With 95 characters, "lan:" and the terminator, the id takes 100 of its 128 bytes. The bind
    // part is held to 63, which matches the 64-byte buffer np_join_lobby uses.
    if (address_len == 0 || address_len > 95 || std::strlen(comma + 1) > 63) return -1;
    char id[128];
    // The address is not terminated at the comma, so the precision limits how much of it is
    // copied.
    std::snprintf(id, sizeof id, "lan:%.*s", static_cast<int>(address_len), rest);
    if (np->join_lobby(np->user, id, "", comma + 1) != 0) return -1;
    switch_to_browser(m);
    m->room_max_players = launcher_model_netplay_room_max_players(m, 1);
    copy_str(m->lan_lobby_address, sizeof m->lan_lobby_address, id + 4);
    return 1;
}

// The largest round trip of the other peers, from -1; `*others` counted.
int max_other_rtt(const RecompLauncherCNetplayCallbacks *np, int n, int *others) {
    // Starting at -1 keeps "no other peer" apart from a peer whose round trip is 0, which
    // np_lobby_max_peer_rtt_ms does not distinguish.
    int best = -1;
    *others = 0;
    for (int i = 0; i < n && np->peer_get; ++i) {
        LobbyPeer p{};
        if (!np->peer_get(np->user, i, &p, 0) || p.self) continue;
        ++*others;
        best = std::max(best, p.rtt_ms);
    }
    return best;
}

}  // namespace

// Returns 1 when the command is done, 0 when its condition is not met yet and it can be tried
// again, and -1 when it is refused or unknown.
int np_debug_lan_command(LauncherModel *m, const char *text) {
    // Before the shell's refusal line, once, why every command is refused:
    // a build without an engine would otherwise look like a wrong command.
    if (m && !m->netplay) {
        static bool s_said = false;
        if (!s_said) std::fprintf(stderr, "[dbg] netplay: this build has no netplay engine\n");
        s_said = true;
    }
    if (!np_table_on(m) || !text) return -1;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // The engine is polled before the command is read, so that waits repeated by a script see new
    // peers, chat and round trips.
    if (np->poll) np->poll(np->user);
    long n = 0;
    if (starts_with(text, "panel=")) {
        const RecompLauncherCCartridgeLibrary *lib = m->cartridge_library;
        if (!lib || !lib->transfer_pak) return -1;
        const char *word = text + 6;
        if (std::strcmp(word, "cartridges") == 0) m->lobby_side_tab = 0;
        else if (std::strcmp(word, "chat") == 0) m->lobby_side_tab = 1;
        else return -1;
        return 1;
    }
    if (starts_with(text, "chat=")) {
        if (!m->lan_lobby || !np->chat_send) return -1;
        return np->chat_send(np->user, text + 5) == 0 ? 1 : -1;
    }
    if (starts_with(text, "wait-chat=")) {
        if (!whole_number(text + 10, &n) || n < 1 || n > 64) return -1;
        if (!np->chat_count) return -1;
        // At least n messages are enough here, whereas wait-players asks for an exact number.
        return np->chat_count(np->user) >= n ? 1 : 0;
    }
    if (std::strcmp(text, "leave") == 0) {
        // Asked before the popups are cleared, because that clears lan_lobby, which in_lobby may
        // depend on.
        if (!in_lobby(m)) return -1;
        s_lobby_rom_dismissed = false;
        np_clear_lobby_popups(m);
        // Zero makes the next snapshot work out the room size afresh, not reuse the size of the
        // lobby just left.
        m->room_max_players = 0;
        if (np->leave_lobby) np->leave_lobby(np->user);
        launcher_model_set_view(m, kViewNetplayBrowser);
        m->lists_requested = false;
        return 1;
    }
    if (starts_with(text, "host=")) return command_host(m, text + 5);
    if (starts_with(text, "join=")) return command_join(m, text + 5);
    if (starts_with(text, "wait-players=")) {
        if (!whole_number(text + 13, &n) || n < 2 || n > 4) return -1;
        // Not being in a lobby counts as not yet, so a script can issue the wait before its join
        // has completed.
        if (!in_lobby(m) || !np->peer_count) return 0;
        return np->peer_count(np->user) == n ? 1 : 0;
    }
    if (starts_with(text, "wait-rtt=")) {
        if (!whole_number(text + 9, &n) || n > 60000) return -1;
        if (!in_lobby(m) || !np->peer_count) return 0;
        const int peers = np->peer_count(np->user);
        if (peers <= 0) return 0;
        int others = 0;
        const int best = max_other_rtt(np, peers, &others);
        // "wait-rtt=0" therefore still waits until another peer is present, and then passes at any
        // round trip of 0 or more.
        if (others == 0 || best < n) return 0;
        std::fprintf(stderr,
                     "[dbg] netplay-room peers=%d rtt_ms=%d auto=%d delay=%d backend_delay=%d\n",
                     others, best, m->manual_input_delay ? 0 : 1, m->input_delay,
                     np->input_delay ? np->input_delay(np->user) : -1);
        return 1;
    }
    if (std::strcmp(text, "play") == 0) {
        // Conditions that can still come about give 0, such as a missing second player or a guest
        // who is not ready. Not being the host gives -1, as waiting would not help.
        if (!in_lobby(m)) return 0;
        LobbySnapshot snap;
        np_lobby_snapshot(m, np, &snap);
        if (!snap.hosting) return -1;
        if (snap.seated_count < 2 || snap.cannot_launch || snap.waiting_count || snap.files_count ||
            snap.local_missing_count)
            return 0;
        const int rtt = np_lobby_max_peer_rtt_ms(np);
        const int ok = np_lobby_start(m, np);
        std::fprintf(stderr,
                     "[dbg] netplay-start rtt_ms=%d auto=%d delay=%d backend_delay=%d "
                     "rollback=%d\n",
                     rtt, m->manual_input_delay ? 0 : 1, m->input_delay,
                     np->input_delay ? np->input_delay(np->user) : -1, m->rollback ? 1 : 0);
        return ok ? 1 : -1;
    }
    // Gives "not yet" each time it is reached, so this function does not complete that wait
    // itself.
    if (std::strcmp(text, "wait-start") == 0) return 0;
    return -1;
}
