// A scriptable netplay engine filling the whole host table: every slot is
// set, answers from the state below, logs its call, and can be made to fail
// by naming it in `fail`.
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "launcher/model/netplay_table.h"

// The constructor fills a callback table with lambdas that capture nothing, and each one gets back
// to its engine through the user pointer passed as first argument. Tests set the public fields
// directly to script the answers, hand out t, and then read calls to see what was asked and in
// what order. Commands log themselves, and some also change the fields that later queries answer
// from, such as in_lobby after a successful host or join. Slots that look in fail answer with
// their own failure value when their name is there. The engine has to stay at one address while
// its table is in use, because t.user points to it.
struct FakeEngine {
    RecompLauncherCNetplayCallbacks t{};
    std::set<std::string> fail;      // slots answering failure (or 0 / null)
    std::vector<std::string> calls;  // "slot" or "slot:argument"

    // Server and lists.
    std::string url = "lobby.example:7000";
    // is_connected answers 1 only if this is true and the slot is not named in fail, so a test can
    // drop the connection either way.
    bool connected = true;
    bool connecting = false;
    std::string saved = "Saved";
    std::vector<LobbyListing> lobbies;
    std::vector<OnlinePlayer> online;
    std::vector<ChatLine> server_chat;
    std::string lan_addr = "192.168.1.20";
    std::vector<HostAddress> addresses;
    std::string public_addr = "203.0.113.9";
    // Zero means success and also puts the engine in the lobby. Any other value is returned as it
    // is and leaves in_lobby alone. join_answer works the same way.
    int host_answer = 0;
    int join_answer = 0;
    // The lobby.
    bool in_lobby = false;
    // No slot changes this: hosting a lobby sets in_lobby only, so a test that needs to be host
    // sets it by hand.
    bool host = false;
    std::vector<LobbyPeer> peers;
    int capacity = 4;
    int max_players_answer = 4;
    int rollback_for = -1;
    // Both spectators_allowed and has_spectator_slots answer from this one flag, so the two can't
    // disagree here.
    bool spectator_slots = false;
    int spectator_cap = 0;
    int spectator_base = 0;
    int kind = 0;
    bool link_available = false;
    bool may_spectate = false;
    bool cards_allowed = true;
    std::vector<ChatLine> chat;
    // Non-zero while another player's request waits. Answering it sets this back to 0, after which
    // swap_request reports nothing.
    int swap_asking = 0;
    std::string swap_name;
    int swap_seat = -1;
    int swap_state = 0;
    // Match.
    int delay = 6;
    int prediction = 10;
    bool rollback = true;
    // Raised by the test and cleared by launch_ack. start_match does not raise it, so a launch has
    // to be scripted separately.
    bool pending = false;
    LaunchRecord launch{};
    int start_answer = 0;
    int missing_mods = 0;
    std::vector<ModPlanEntry> plan;
    int download_pct = -1;
    std::string code;  // last_error_code
    std::string detail;
    bool port_reachable = false;
    // Sign-in and automatch.
    int signin = 0;
    bool signin_offered = true;
    std::string account = "Ana";
    std::string handle = "ana";
    std::string signin_why;
    std::vector<AutomatchQueue> queues;
    int automatch = 0;
    MatchOffer offer{};
    // Read by name_rejected and by set_account_name, so a name listed here is refused on both
    // paths.
    std::set<std::string> rejected_names;
    int report_answer = 0;
    // Connection types (id, name; an empty name is a nameless entry).
    std::vector<std::pair<int, std::string>> conn_types = {{10, "Direct"}, {11, "Relay"}};
    // Matches the id of the first default entry above, so "Direct" is selected at the start.
    int conn_type = 10;
    std::string conn_note;

    // The cast is unchecked, so u has to be the user pointer of a table whose engine is still
    // alive.
    static FakeEngine &of(void *u) { return *static_cast<FakeEngine *>(u); }
    bool fails(const char *slot) const { return fail.count(slot) != 0; }
    // The argument is joined on with a colon: log("kick", "2") stores "kick:2". An empty argument
    // stores the bare slot name, so sending an empty chat text is logged as "chat_send".
    void log(const char *slot, const std::string &arg = "") {
        calls.push_back(arg.empty() ? std::string(slot) : std::string(slot) + ":" + arg);
    }
    // Counts calls with or without an argument. The colon in the prefix keeps a slot from matching
    // a longer name that begins the same way: "kick" and "kick:2" count for "kick", but a name
    // like "kick_all" would not.
    int count(const char *slot) const {
        int n = 0;
        for (const std::string &c : calls)
            if (c == slot || c.rfind(std::string(slot) + ":", 0) == 0) ++n;
        return n;
    }
    // The pointer leads into the caller's string, here a field of the engine, so it holds only
    // until that field is changed. Failure is null, which differs from an empty string.
    const char *text(const char *slot, const std::string &s) {
        return fails(slot) ? nullptr : s.c_str();
    }

    FakeEngine() {
        // This ties the table to this object's address, which is why copying is deleted below.
        t.user = this;
// Opens each slot by binding e to the engine. Some slots return a constant and never read e, hence
// the maybe_unused. The macro is undefined after the last slot so the short name does not leak to
// files that include this header.
#define U [[maybe_unused]] FakeEngine &e = of(u)
        t.lobby_url = [](void *u) {
            U;
            return e.text("lobby_url", e.url);
        };
        t.set_lobby_url = [](void *u, const char *a) {
            U;
            e.url = a;
            e.log("set_lobby_url", a);
        };
        // Only logs the request. The connected and connecting fields stay as the test set them, so
        // each connection phase can be held for as long as needed.
        t.connect = [](void *u) {
            U;
            e.log("connect");
        };
        t.is_connected = [](void *u) {
            U;
            return e.connected && !e.fails("is_connected") ? 1 : 0;
        };
        t.poll = [](void *u) {
            U;
            e.log("poll");
        };
        t.set_display_name = [](void *u, const char *n) {
            U;
            e.log("set_display_name", n);
        };
        t.saved_name = [](void *u) {
            U;
            return e.text("saved_name", e.saved);
        };
        t.refresh_lists = [](void *u) {
            U;
            e.log("refresh_lists");
        };
        t.lobby_count = [](void *u) {
            U;
            return static_cast<int>(e.lobbies.size());
        };
        t.lobby_get = [](void *u, int i, LobbyListing *out, int) {
            U;
            // An index outside the list answers 0 just like a scripted failure, and out is left
            // untouched in both cases.
            if (e.fails("lobby_get") || i < 0 || i >= static_cast<int>(e.lobbies.size())) return 0;
            *out = e.lobbies[i];
            return 1;
        };
        t.lan_address = [](void *u, char *out, int cap) {
            U;
            if (e.fails("lan_address")) return 0;
            // snprintf cuts the text to cap - 1 characters and ends it with a zero, so a small
            // buffer gets a shortened address and the slot still answers 1.
            std::snprintf(out, cap, "%s", e.lan_addr.c_str());
            return 1;
        };
        t.public_address = [](void *u, char *out, int cap) {
            U;
            if (e.fails("public_address")) return 0;
            std::snprintf(out, cap, "%s", e.public_addr.c_str());
            return 1;
        };
        t.host_lobby = [](void *u, const char *name, const char *addr, const char *pw,
                          const LauncherSettings *, int lan, int max) {
            U;
            e.log("host_lobby", std::string(name) + "|" + addr + "|" + pw + "|" +
                                    std::to_string(lan) + "|" + std::to_string(max));
            if (e.host_answer == 0) e.in_lobby = true;
            return e.host_answer;
        };
        t.join_lobby = [](void *u, const char *id, const char *pw, const char *bind) {
            U;
            e.log("join_lobby", std::string(id) + "|" + pw + "|" + bind);
            // The call is logged before the answer is applied, so a refused join is still visible
            // in calls.
            if (e.join_answer == 0) e.in_lobby = true;
            return e.join_answer;
        };
        t.leave_lobby = [](void *u) {
            U;
            // Only the membership flag is cleared. Peers, chat and host keep their values, so a
            // test that joins again meets the same lobby unless it changes them.
            e.in_lobby = false;
            e.log("leave_lobby");
        };
        t.in_lobby = [](void *u) {
            U;
            return e.in_lobby ? 1 : 0;
        };
        t.is_host = [](void *u) {
            U;
            return e.host ? 1 : 0;
        };
        t.peer_count = [](void *u) {
            U;
            return static_cast<int>(e.peers.size());
        };
        t.peer_get = [](void *u, int i, LobbyPeer *out, int) {
            U;
            if (e.fails("peer_get") || i < 0 || i >= static_cast<int>(e.peers.size())) return 0;
            *out = e.peers[i];
            return 1;
        };
        t.move_player = [](void *u, int a, int b) {
            U;
            e.log("move_player", std::to_string(a) + ">" + std::to_string(b));
            // Commands answer 0 for success and non-zero for failure, the opposite of the getters,
            // where 1 means that out was filled.
            return e.fails("move_player") ? 1 : 0;
        };
        t.set_ready = [](void *u, int r) {
            U;
            e.log("set_ready", std::to_string(r));
        };
        t.start_match = [](void *u, const LauncherSettings *) {
            U;
            e.log("start_match");
            return e.start_answer;
        };
        t.launch_pending = [](void *u) {
            U;
            return e.pending ? 1 : 0;
        };
        t.launch_ack = [](void *u) {
            U;
            // Clearing the flag here makes a launch count once: the next launch_pending answers 0
            // until the test raises it again.
            e.pending = false;
            e.log("launch_ack");
        };
        t.launch_info = [](void *u, LaunchRecord *out) {
            U;
            if (e.fails("launch_info")) return 0;
            *out = e.launch;
            return 1;
        };
        t.local_address = [](void *u, int i, HostAddress *out) {
            U;
            if (i >= static_cast<int>(e.addresses.size())) return 0;
            *out = e.addresses[i];
            return 1;
        };
        t.kick = [](void *u, int s) {
            U;
            e.log("kick", std::to_string(s));
        };
        t.last_error_code = [](void *u) {
            U;
            // No error is an empty string here, not null.
            return e.code.c_str();
        };
        t.clear_error = [](void *u) {
            U;
            e.code.clear();
            e.log("clear_error");
        };
        t.input_delay = [](void *u) {
            U;
            return e.delay;
        };
        t.set_input_delay = [](void *u, int d) {
            U;
            e.delay = d;
            e.log("set_input_delay", std::to_string(d));
        };
        t.seat_capacity = [](void *u) {
            U;
            return e.capacity;
        };
        t.rollback_enabled = [](void *u) {
            U;
            return e.rollback ? 1 : 0;
        };
        t.set_rollback_enabled = [](void *u, int on) {
            U;
            // When told to fail, the slot still logs but keeps the old value, so a caller that
            // reads rollback_enabled back sees that its change did not take.
            if (!e.fails("set_rollback_enabled")) e.rollback = on != 0;
            e.log("set_rollback_enabled", std::to_string(on));
        };
        t.input_prediction = [](void *u) {
            U;
            return e.prediction;
        };
        t.set_input_prediction = [](void *u, int p) {
            U;
            e.prediction = p;
            e.log("set_input_prediction", std::to_string(p));
        };
        t.multitap_analog = [](void *u) {
            U;
            return 0;
        };
        t.set_multitap_analog = [](void *u, int on) {
            U;
            e.log("set_multitap_analog", std::to_string(on));
        };
        t.is_connecting = [](void *u) {
            U;
            return e.connecting ? 1 : 0;
        };
        t.cancel_download = [](void *u) {
            U;
            e.log("cancel_download");
        };
        t.download_percent = [](void *u) {
            U;
            return e.download_pct;
        };
        t.download_status = [](void *u, char *out, int cap) {
            U;
            // Naming this slot in fail works the other way round: it makes the slot report a
            // failed download with a text and answer 1. By default there is nothing to report and
            // it answers 0.
            if (!e.fails("download_status")) return 0;
            std::snprintf(out, cap, "%s", "host went away");
            return 1;
        };
        t.link_kind_available = [](void *u) {
            U;
            return e.link_available ? 1 : 0;
        };
        t.lobby_kind = [](void *u) {
            U;
            return e.kind;
        };
        t.set_lobby_kind = [](void *u, int k) {
            U;
            e.kind = k;
            e.log("set_lobby_kind", std::to_string(k));
        };
        t.mod_plan_changed = [](void *u) {
            U;
            e.log("mod_plan_changed");
        };
        t.plan_count = [](void *u) {
            U;
            return static_cast<int>(e.plan.size());
        };
        t.plan_get = [](void *u, int i, ModPlanEntry *out) {
            U;
            if (i < 0 || i >= static_cast<int>(e.plan.size())) return 0;
            *out = e.plan[i];
            return 1;
        };
        t.missing_mod_count = [](void *u, int) {
            U;
            // The argument is ignored, so the same count is given whatever is asked about.
            return e.missing_mods;
        };
        t.download_all = [](void *u) {
            U;
            e.log("download_all");
            return e.fails("download_all") ? 1 : 0;
        };
        t.can_download = [](void *u) {
            U;
            return e.fails("can_download") ? 0 : 1;
        };
        t.download_one = [](void *u, int i) {
            U;
            e.log("download_one", std::to_string(i));
            // The failure value here is -2, not the 1 that download_all uses, so the two can be
            // told apart.
            return e.fails("download_one") ? -2 : 0;
        };
        t.plan_state = [](void *u, int) {
            U;
            // A constant: the state of a plan entry can't be scripted through a field.
            return -1;
        };
        t.request_seat = [](void *u, int s) {
            U;
            e.log("request_seat", std::to_string(s));
            return e.fails("request_seat") ? 1 : 0;
        };
        t.request_swap = [](void *u, int s) {
            U;
            e.log("request_swap", std::to_string(s));
            return e.fails("request_swap") ? 1 : 0;
        };
        t.swap_request = [](void *u, char *name, int cap, int *seat) {
            U;
            // Without a waiting request, name and seat are not written, so the caller must check
            // the answer before using them.
            if (!e.swap_asking) return 0;
            std::snprintf(name, cap, "%s", e.swap_name.c_str());
            *seat = e.swap_seat;
            return 1;
        };
        t.answer_swap = [](void *u, int a) {
            U;
            e.swap_asking = 0;
            e.log("answer_swap", std::to_string(a));
        };
        t.swap_result = [](void *u) {
            U;
            // Reading does not consume the result. It is reported on each call until
            // clear_swap_result sets it to 0.
            return e.swap_state;
        };
        t.clear_swap_result = [](void *u) {
            U;
            e.swap_state = 0;
            e.log("clear_swap_result");
        };
        t.spectators_allowed = [](void *u) {
            U;
            return e.spectator_slots ? 1 : 0;
        };
        t.set_spectators_allowed = [](void *u, int on) {
            U;
            // The new value shows up at once in spectators_allowed and has_spectator_slots, while
            // spectator_cap stays as the test set it.
            e.spectator_slots = on;
            e.log("set_spectators_allowed", std::to_string(on));
        };
        t.has_spectator_slots = [](void *u) {
            U;
            return e.spectator_slots ? 1 : 0;
        };
        t.spectator_capacity = [](void *u) {
            U;
            return e.spectator_cap;
        };
        t.first_spectator_index = [](void *u, int) {
            U;
            return e.spectator_base;
        };
        t.offer_memory_card = [](void *u, int c, int o) {
            U;
            e.log("offer_memory_card", std::to_string(c) + "," + std::to_string(o));
        };
        t.guest_cards_allowed = [](void *u) {
            U;
            return e.cards_allowed ? 1 : 0;
        };
        t.set_guest_cards_allowed = [](void *u, int a) {
            U;
            e.cards_allowed = a;
            e.log("set_guest_cards_allowed", std::to_string(a));
        };
        t.chat_send = [](void *u, const char *text) {
            U;
            // Sending logs the text but adds no line to chat, so an echo from the server has to be
            // pushed by the test.
            e.log("chat_send", text);
            return e.fails("chat_send") ? 1 : 0;
        };
        t.chat_count = [](void *u) {
            U;
            return static_cast<int>(e.chat.size());
        };
        t.chat_get = [](void *u, int i, ChatLine *out, int) {
            U;
            if (e.fails("chat_get") || i < 0 || i >= static_cast<int>(e.chat.size())) return 0;
            *out = e.chat[i];
            return 1;
        };
        t.host_may_spectate = [](void *u) {
            U;
            return e.may_spectate ? 1 : 0;
        };
        t.online_player_count = [](void *u) {
            U;
            return static_cast<int>(e.online.size());
        };
        t.online_player_get = [](void *u, int i, OnlinePlayer *out, int) {
            U;
            if (i < 0 || i >= static_cast<int>(e.online.size())) return 0;
            *out = e.online[i];
            return 1;
        };
        t.server_chat_send = [](void *u, const char *text) {
            U;
            e.log("server_chat_send", text);
            return e.fails("server_chat_send") ? 1 : 0;
        };
        t.server_chat_count = [](void *u) {
            U;
            return static_cast<int>(e.server_chat.size());
        };
        t.server_chat_get = [](void *u, int i, ChatLine *out, int) {
            U;
            if (i < 0 || i >= static_cast<int>(e.server_chat.size())) return 0;
            *out = e.server_chat[i];
            return 1;
        };
        t.name_rejected = [](void *u, const char *n) {
            U;
            return e.rejected_names.count(n) ? 1 : 0;
        };
        t.signin_available = [](void *u) {
            U;
            return e.signin_offered ? 1 : 0;
        };
        t.start_signin = [](void *u) {
            U;
            e.log("start_signin");
            // A successful start leaves signin unchanged. The test moves the state forward itself
            // and can so check each stage.
            return e.fails("start_signin") ? 1 : 0;
        };
        t.signin_state = [](void *u) {
            U;
            return e.signin;
        };
        t.account_name = [](void *u) {
            U;
            return e.text("account_name", e.account);
        };
        t.account_handle = [](void *u) {
            U;
            return e.handle.c_str();
        };
        t.signin_error = [](void *u) {
            U;
            return e.signin_why.c_str();
        };
        t.sign_out = [](void *u) {
            U;
            // Only the state goes back to 0. The account name and handle are still answered
            // afterwards.
            e.signin = 0;
            e.log("sign_out");
        };
        t.set_account_name = [](void *u, const char *n) {
            U;
            e.log("set_account_name", n);
            // A rejected name is logged and answered with 1. An accepted one answers 0 but is not
            // copied to account, so account_name goes on giving the scripted value.
            return e.rejected_names.count(n) ? 1 : 0;
        };
        t.report_player = [](void *u, const char *const *ids, int n, const char *reason,
                             const char *note) {
            U;
            e.log("report_player",
                  std::string(ids[0]) + "|" + std::to_string(n) + "|" + reason + "|" + note);
            return e.report_answer;
        };
        t.set_blocked = [](void *u, const char *ids) {
            U;
            e.log("set_blocked", ids);
        };
        t.set_mode = [](void *u, int mode) {
            U;
            e.log("set_mode", std::to_string(mode));
        };
        t.automatch_available = [](void *u) {
            U;
            return e.fails("automatch_available") ? 0 : 1;
        };
        t.automatch_queue_count = [](void *u) {
            U;
            return static_cast<int>(e.queues.size());
        };
        t.automatch_queue_get = [](void *u, int i, AutomatchQueue *out) {
            U;
            if (i < 0 || i >= static_cast<int>(e.queues.size())) return 0;
            *out = e.queues[i];
            return 1;
        };
        t.automatch_join = [](void *u, const char *id) {
            U;
            e.log("automatch_join", id);
            // Joining does not touch the automatch state. A test steps through waiting and offer
            // by setting automatch and offer.
            return e.fails("automatch_join") ? 1 : 0;
        };
        t.automatch_leave = [](void *u) {
            U;
            e.log("automatch_leave");
        };
        t.automatch_state = [](void *u) {
            U;
            return e.automatch;
        };
        t.automatch_queue_seconds = [](void *u) {
            U;
            // Fixed at 75, which is more than a minute, so a display in minutes and seconds has
            // both parts to show.
            return 75;
        };
        t.automatch_waiting = [](void *u) {
            U;
            return 3;
        };
        t.match_info = [](void *u, MatchOffer *out) {
            U;
            if (e.fails("match_info")) return 0;
            *out = e.offer;
            return 1;
        };
        t.answer_match = [](void *u, int a) {
            U;
            e.log("answer_match", std::to_string(a));
        };
        t.status_detail = [](void *u) {
            U;
            return e.detail.c_str();
        };
        t.connection_type_count = [](void *u) {
            U;
            return static_cast<int>(e.conn_types.size());
        };
        // The return type is spelled out because the body returns both nullptr and a const char
        // pointer, from which a lambda can't deduce one type. Null means there is no such entry,
        // while an entry without a name gives an empty string and still sets its id.
        t.connection_type_get = [](void *u, int i, int *id) -> const char * {
            U;
            if (i < 0 || i >= static_cast<int>(e.conn_types.size())) return nullptr;
            *id = e.conn_types[i].first;
            return e.conn_types[i].second.c_str();
        };
        t.connection_type = [](void *u) {
            U;
            return e.conn_type;
        };
        t.set_connection_type = [](void *u, int id) {
            U;
            // The id is stored without looking it up in conn_types, so a test can also select one
            // that is not in the list.
            e.conn_type = id;
            e.log("set_connection_type", std::to_string(id));
        };
        t.max_players = [](void *u, int) {
            U;
            return e.max_players_answer;
        };
        t.rollback_for_players = [](void *u, int) {
            U;
            // The player count is ignored: the one scripted value is the answer for any number of
            // players.
            return e.rollback_for;
        };
        t.apply_launch_record = [](void *u, const char *, char *, int) {
            U;
            e.log("apply_launch_record");
            return 0;
        };
        t.post_settings_enable_b = [](void *u, int) {
            U;
            e.log("post_settings_enable_b");
        };
        t.relay_info = [](void *u, char *out, int cap) {
            U;
            if (e.fails("relay_info")) return 0;
            std::snprintf(out, cap, "%s", "relay.example (eu)");
            return 1;
        };
        t.set_local_ready = [](void *u, int r) {
            U;
            // Logged under its own name, so a test can tell it from set_ready. Neither of them
            // changes the ready flag in peers.
            e.log("set_local_ready", std::to_string(r));
        };
        t.host_port_reachable = [](void *u) {
            U;
            return e.port_reachable ? 1 : 0;
        };
        t.post_settings_enable_a = [](void *u, int) {
            U;
            e.log("post_settings_enable_a");
        };
        t.connection_type_note = [](void *u) {
            U;
            return e.conn_note.c_str();
        };
#undef U
    }

    // Every slot set again, no failures and an empty call log.
    void restore_slots() {
        // Building a second engine reuses the constructor as the one place that fills the table.
        // Its lambdas hold no state, so the copied function pointers stay valid after fresh is
        // gone.
        const FakeEngine fresh;
        t = fresh.t;
        // The copied table still points to fresh, which ends with this method, so user has to be
        // set back to this engine. The scripted state, such as peers or in_lobby, is kept.
        t.user = this;
        fail.clear();
        calls.clear();
    }

    // A copy would carry a t.user that leads to the source engine, so its slots would read and log
    // there.
    FakeEngine(const FakeEngine &) = delete;
    FakeEngine &operator=(const FakeEngine &) = delete;
};

// Builds a lobby entry with defaults for an ordinary guest: not self, not host, 20 ms and ready.
// Fields not set below are zero from the braces.
inline LobbyPeer fake_peer(int seat, const char *name, bool self = false, bool host = false,
                           int rtt = 20, bool ready = true) {
    LobbyPeer p{};
    p.seat = seat;
    std::snprintf(p.name, sizeof p.name, "%s", name);
    // The account id is derived from the name, so "Bo" becomes "acct-Bo". Peers with the same name
    // therefore share an id, and a test that needs them distinct has to overwrite it.
    std::snprintf(p.account_id, sizeof p.account_id, "acct-%s", name);
    p.self = self;
    p.host = host;
    p.rtt_ms = rtt;
    p.ready = ready;
    return p;
}
