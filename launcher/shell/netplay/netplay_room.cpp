// The lobby room (view 7): once per frame it polls the engine, reports
// whether this machine could start, launches a negotiated match and draws
// the room from a fresh snapshot: the seat tables (their rows are in
// netplay_seats.cpp) with the notes and the seat-swap exchange, the side
// panel with the ROOM addresses, the lobby chat and the cartridge library,
// and the room's dialogs (Lobby Settings with the ROOM and MATCH SETTINGS
// sections, Swap seats?, Game ROM needed, the mod dialogs).
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/netplay/netplay.h"

using namespace views_detail;

namespace {

// ImGui time, in seconds, up to which incoming swap requests are refused without asking. "Keep my
// seat" sets it to the current time plus 30, draw_room_dialogs compares it with the clock before
// it opens the popup, and draw_seats_panel shows the time left. Nothing resets it on leaving a
// room, so a running wait carries over into the next one.
double s_swap_decline_until = 0.0;

// Null and "" count as the same, so optional strings from callbacks and the model can be tested
// without a separate null check.
bool empty(const char *s) { return !s || !*s; }

// Noun for the game image in button and dialog texts; a null or empty media_label falls back to
// "ROM".
const char *label_of(const LauncherModel *m) {
    return empty(m->media_label) ? "ROM" : m->media_label;
}

}  // namespace

// ---- Room panel, chat, picker, cartridges ----------------------------------------

void draw_lobby_room_panel(LauncherModel *m, const LauncherTheme &theme,
                           const RecompLauncherCNetplayCallbacks *np) {
    text_colored(theme.accent2, "ROOM");
    // An online lobby shows its server and, if known, the relay, and then returns. What follows
    // the block is for LAN lobbies, which show an address, a port and the public IP instead.
    if (!m->lan_lobby) {
        text_colored(theme.text_muted, "Lobby Server");
        char url[256];
        // The callback's address wins, then the one kept in the model, then the plain words "lobby
        // server", so the field is not left blank.
        const char *from = np->lobby_url ? np->lobby_url(np->user) : nullptr;
        copy_str(url, sizeof url,
                 !empty(from) ? from : (m->lobby_url[0] ? m->lobby_url : "lobby server"));
        ImGui::SetNextItemWidth(-1.0f);
        np_copyable_readonly_input("##lobby_server", url, sizeof url, theme);
        char relay[200] = "";
        // The relay lines appear only if the callback exists, reports success and wrote some text.
        // The next line ends the buffer by force, in case the callback filled it to the last byte.
        if (np->relay_info && np->relay_info(np->user, relay, sizeof relay) && relay[0]) {
            relay[sizeof relay - 1] = 0;
            copy_str(m->relay_text, sizeof m->relay_text, relay);
            text_colored(theme.text_muted, "Match Relay");
            text_wrapped_colored(theme.text, m->relay_text);
        }
        return;
    }
    char ip[64] = "";
    // The default stands when the lobby address carries no port. "gamepc:7800" is cut at the colon
    // into "gamepc" and "7800", while plain "gamepc" keeps 7777.
    char port[16] = "7777";
    // The search runs from the right, so an earlier colon stays in the host part and only what
    // follows the last one is taken as the port.
    const char *colon = std::strrchr(m->lan_lobby_address, ':');
    if (colon) {
        const std::string host(m->lan_lobby_address,
                               static_cast<size_t>(colon - m->lan_lobby_address));
        copy_str(ip, sizeof ip, host.c_str());
        copy_str(port, sizeof port, colon + 1);
    } else {
        copy_str(ip, sizeof ip, m->lan_lobby_address);
    }
    const float w = ImGui::GetContentRegionAvail().x;
    text_colored(theme.text_muted, "LAN IP Address");
    // The port column is 96 pixels wide at the right edge and the address field stops 8 pixels
    // before it. With w = 488 the address is 384 wide and the port starts at 392, for the captions
    // here as for the fields below.
    ImGui::SameLine(w - 96.0f);
    text_colored(theme.text_muted, "Port");
    ImGui::SetNextItemWidth(w - 96.0f - 8.0f);
    np_copyable_readonly_input("##lobby_ip", ip, sizeof ip, theme);
    ImGui::SameLine(w - 96.0f);
    ImGui::SetNextItemWidth(96.0f);
    np_copyable_readonly_input("##lobby_port", port, sizeof port, theme);
    // The lookup runs once: the flag is set before the callback is tried, so a failed lookup stays
    // "Unavailable" instead of being repeated on every frame. Another lookup needs
    // public_address_loaded to be cleared elsewhere.
    if (!m->public_address_loaded) {
        m->public_address_loaded = true;
        char text[64] = "";
        if (np_table_on(m) && np->public_address && np->public_address(np->user, text, 64) &&
            text[0]) {
            text[sizeof text - 1] = 0;
            copy_str(m->public_address_text, sizeof m->public_address_text, text);
        } else {
            copy_str(m->public_address_text, sizeof m->public_address_text, "Unavailable");
        }
    }
    text_colored(theme.text_muted, "Public IP Address");
    ImGui::SetNextItemWidth(w - ImGui::GetFrameHeight() - 8.0f);
    np_copyable_readonly_input("##lobby_public_ip", m->public_address_text,
                               sizeof m->public_address_text, theme);
    ImGui::SameLine();
    // The button is only something to hover for the tooltip, so its click result is dropped. It is
    // a square of one frame height, which is the width the field before it left free, along with 8
    // pixels of gap.
    ImGui::Button("?##public_ip_help", ImVec2(ImGui::GetFrameHeight(), ImGui::GetFrameHeight()));
    np_tooltip(
        "Direct IP over the internet needs UDP port forwarding on your router.\n\n1. On your "
        "router, forward the Port shown above (UDP) from the Public IP Address to this PC's "
        "LAN IP Address.\n2. Remote friends Join Direct with your Public IP and that Port.\n3. "
        "Players on your local network can keep using the LAN IP Address.\n\nRouter menus "
        "differ (Port Forwarding, Virtual Server, or NAT). Leave the lobby open while they "
        "connect.");
}

namespace {
// This and the next two functions adapt the netplay callbacks to the function pointers of
// ChatPanelIo. Their user pointer is the callback table itself, and np->user is taken from it for
// the real call. They call without a null check, because draw_lobby_chat builds the panel only
// after it has found all three callbacks.
int lobby_send(void *u, const char *t) {
    const auto *np = static_cast<const RecompLauncherCNetplayCallbacks *>(u);
    return np->chat_send(np->user, t);
}
int lobby_count(void *u) {
    const auto *np = static_cast<const RecompLauncherCNetplayCallbacks *>(u);
    return np->chat_count(np->user);
}
int lobby_get(void *u, int i, ChatLine *out, int z) {
    const auto *np = static_cast<const RecompLauncherCNetplayCallbacks *>(u);
    return np->chat_get(np->user, i, out, z);
}
}  // namespace

// Draws the chat from the three chat callbacks, which are needed together: if one is missing, a
// notice takes the place of the panel. The input text, the refocus flag and the last seen line
// live in the model, so they outlast the frame.
void draw_lobby_chat(LauncherModel *m, const LauncherTheme &theme,
                     const RecompLauncherCNetplayCallbacks *np, bool in_tab) {
    if (!np->chat_send || !np->chat_count || !np->chat_get) {
        text_colored(theme.accent2, "CHAT");
        text_wrapped_colored(theme.text_muted, "This build does not have lobby chat.");
        return;
    }
    // ChatPanelIo holds a non-const user pointer, hence the cast. The adapters turn it back into a
    // pointer to const before they use it, so the table is not written through it.
    ChatPanelIo io{const_cast<RecompLauncherCNetplayCallbacks *>(np), lobby_send, lobby_count,
                   lobby_get};
    // The model keeps the last seen sequence number unsigned while the panel takes a pointer to
    // int, so the value goes through a local and is copied back after the call. chat_unread
    // compares new lines against it.
    int seen = static_cast<int>(m->lobby_chat_seen);
    draw_chat_panel(m, theme, io, "lobby_chat", in_tab ? nullptr : "CHAT",
                    "Say hello \xE2\x80\x94 everyone in the room sees this.",
                    "Message the lobby\xE2\x80\xA6", "Chat is not available in this room.",
                    m->lobby_chat_input, sizeof m->lobby_chat_input, &seen, &m->lobby_chat_refocus);
    m->lobby_chat_seen = static_cast<uint32_t>(seen);
}

// Opens the ROM picker with filters from the first source that has them: the model's own patterns,
// else those of the profile. With neither, the picker is asked with null patterns, a count of 0
// and no description.
void lobby_pick_game_rom(LauncherModel *m) {
    if (!m) return;
    char title[64];
    std::snprintf(title, sizeof title, "Select %s", label_of(m));
    const char *const *patterns = nullptr;
    int count = 0;
    const char *desc = nullptr;
    // Patterns, count and description are taken from the same source, so the description fits the
    // filter. A non-null list with a count of 0 does not qualify and falls through to the profile.
    if (m->rom_patterns && m->rom_pattern_count > 0) {
        patterns = m->rom_patterns;
        count = m->rom_pattern_count;
        desc = m->rom_type_text;
    } else if (m->profile) {
        patterns = m->profile->rom_patterns;
        count = m->profile->rom_pattern_count;
        desc = m->profile->rom_description;
    }
    request_rom_picker(m, title, patterns, count, desc, false);
}

// Draws the cartridge rows, then either the library's own summary or the game and save selection,
// then the notes and the status. Embedded in the side tab it has no header of its own; in the
// seats column it sits under a collapsible one. Without a library it draws nothing.
void draw_cartridge_library(LauncherModel *m, bool embedded) {
    const RecompLauncherCCartridgeLibrary *lib = m ? m->cartridge_library : nullptr;
    if (!lib) return;
    if (!embedded) {
        // A collapsed header returns before PushID and BeginDisabled, so nothing is left open on
        // ImGui's stacks.
        if (!ImGui::CollapsingHeader("Cartridges",
                                     ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_Framed))
            return;
    }
    ImGui::PushID("room_cartridges");
    // While the library reports itself busy, everything up to EndDisabled is greyed out and takes
    // no clicks, so neither paths nor the game selection can be changed from here in the meantime.
    const bool busy = lib->busy && lib->busy(lib->user);
    ImGui::BeginDisabled(busy);
    for (int i = 0; i < static_cast<int>(lib->cartridge_count) && lib->cartridge_get; ++i) {
        char name[96] = "";
        char path[4096] = "";
        int verified = 0;
        // A slot that cannot be read is skipped before PushID, which keeps the ID stack balanced.
        // The rows after it keep their real index i, the number that set_cartridge_path expects.
        if (!lib->cartridge_get(lib->user, i, name, sizeof name, path, sizeof path, &verified))
            continue;
        name[sizeof name - 1] = 0;
        // The rows share the button label "Browse"; the index in the ID stack tells the buttons
        // apart.
        ImGui::PushID(i);
        const std::string row =
            std::string(name) + ": " + (verified ? "Verified" : "Select cartridge");
        ImGui::TextUnformatted(row.c_str());
        ImGui::SameLine();
        // The button is the first operand, so it is drawn even when the library cannot take a
        // path; a click then does nothing. The order is the same at the other buttons and
        // selectables here.
        if (ImGui::SmallButton("Browse") && lib->set_cartridge_path) {
            // The lambda copies the library pointer and the index instead of referring to this
            // function's locals, so it does not depend on this call still running. The library
            // itself must outlive the picker. A null path leaves the slot as it was.
            ui_pick_file(m, name, {"*.gb", "*.gbc"}, "Game Boy cartridge", [lib, i](const char *p) {
                if (p) lib->set_cartridge_path(lib->user, i, p);
            });
        }
        ImGui::PopID();
    }
    // A library that describes game and save itself replaces the whole selection below with its
    // text; the combo and the save button exist only without that callback.
    if (lib->game_and_save_text) {
        ImGui::TextUnformatted("My game and save");
        const char *t = lib->game_and_save_text(lib->user);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(t ? t : "");
        ImGui::PopTextWrapPos();
    } else {
        // The game index counts from 1, because 0 stands for "No cartridge". The cartridge in slot
        // i is game i + 1, so slot 2 is selected by passing 3 to select_game. A missing callback
        // reads as 0.
        const int game = lib->game_index ? lib->game_index(lib->user) : 0;
        std::string preview = "No cartridge";
        std::vector<std::pair<int, std::string>> slots;
        // The names are gathered before the combo opens, since its closed state already has to
        // show the selected one. Each entry keeps its slot number, because skipped slots make the
        // position in the list differ from it.
        for (int i = 0; i < static_cast<int>(lib->cartridge_count) && lib->cartridge_get; ++i) {
            char name[96] = "";
            char path[4096] = "";
            int verified = 0;
            if (!lib->cartridge_get(lib->user, i, name, sizeof name, path, sizeof path, &verified))
                continue;
            name[sizeof name - 1] = 0;
            slots.emplace_back(i, name);
            if (game == i + 1) preview = name;
        }
        if (ImGui::BeginCombo("My game", preview.c_str())) {
            if (ImGui::Selectable("No cartridge", game == 0) && lib->select_game)
                lib->select_game(lib->user, 0);
            for (const auto &s : slots) {
                // Two slots may hold cartridges of the same name; the slot number keeps their
                // entries distinct for ImGui.
                ImGui::PushID(s.first);
                if (ImGui::Selectable(s.second.c_str(), game == s.first + 1) && lib->select_game)
                    lib->select_game(lib->user, s.first + 1);
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        // A save belongs to a chosen game, so the save text and its button are hidden while "No
        // cartridge" is selected. The transfer_pak flag changes only the wording; both cases end
        // in set_save_path.
        if (game != 0) {
            const char *save = lib->save_text ? lib->save_text(lib->user) : nullptr;
            ImGui::PushTextWrapPos(0.0f);
            if (lib->transfer_pak) {
                ImGui::TextUnformatted("My Transfer Pak cartridge save");
                ImGui::TextUnformatted(empty(save) ? "Select your Game Boy cartridge's battery save"
                                                   : save);
            } else {
                const std::string line =
                    std::string("My save: ") + (empty(save) ? "Select a battery save" : save);
                ImGui::TextUnformatted(line.c_str());
            }
            ImGui::PopTextWrapPos();
            if (ImGui::Button(lib->transfer_pak ? "Select Transfer Pak save" : "Select my save") &&
                lib->set_save_path) {
                ui_pick_file(m,
                             lib->transfer_pak ? "Select your Transfer Pak cartridge save"
                                               : "Select your battery save",
                             {"*.sav", "*.srm"}, "Game Boy battery save", [lib](const char *p) {
                                 if (p) lib->set_save_path(lib->user, p);
                             });
            }
        }
    }
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted("Cartridge saves are updated only when you disconnect.");
    if (lib->note) ImGui::TextUnformatted(lib->note);
    ImGui::PopTextWrapPos();
    // The disabled block ends before the status text, which therefore stays at full brightness
    // while the library is busy.
    ImGui::EndDisabled();
    if (lib->status_text) {
        const char *t = lib->status_text(lib->user);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(t ? t : "");
        ImGui::PopTextWrapPos();
    }
    ImGui::PopID();
}

// ---- The room view ------------------------------------------------------------------

namespace {

// Draws the rows first up to, but not including, last of one seat view as a table. The linked
// lobby calls it twice on the same view, with 0..2 and 2..4 and different ids. All tables are
// handed on as well, because a row dropped here may have been dragged from another one.
void seat_table(LauncherModel *m, const LauncherTheme &theme,
                const RecompLauncherCNetplayCallbacks *np, const char *id, LobbySeatView &view,
                int first, int last, const LobbySeatView *tables, int count, bool hosting) {
    const ImGuiTableFlags flags =
        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingStretchProp;
    // EndTable may only follow a BeginTable that returned true, so a clipped table leaves at once.
    // The 6 has to agree with the columns set up below and with the six cells that
    // draw_lobby_seat_row fills.
    if (!ImGui::BeginTable(id, 6, flags)) return;
    ImGui::TableSetupColumn("##move", ImGuiTableColumnFlags_WidthFixed, 32.0f);
    ImGui::TableSetupColumn("Slot", ImGuiTableColumnFlags_WidthFixed, 40.0f);
    ImGui::TableSetupColumn(view.spectator_table ? "Spectator" : "Player",
                            ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Status", ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 72.0f);
    ImGui::TableSetupColumn("Kick", ImGuiTableColumnFlags_WidthFixed, 56.0f);
    ImGui::TableHeadersRow();
    for (int r = first; r < last; ++r)
        draw_lobby_seat_row(m, theme, np, view, r, tables, count, hosting, ImGui::GetFontSize());
    ImGui::EndTable();
}

// Draws the player and spectator tables with the notes that depend on them, and the state of a
// seat swap this player asked for. It changes no seats itself; that happens in the rows, through
// the drop target and the kick button.
void draw_seats_panel(LauncherModel *m, const LauncherTheme &theme,
                      const RecompLauncherCNetplayCallbacks *np, LobbySnapshot &snap) {
    text_colored(theme.accent2, "PLAYERS");
    ImGui::SameLine();
    char seated[48];
    std::snprintf(seated, sizeof seated, "  %d / %d seated", snap.seated_count, snap.seat_slots);
    text_colored(theme.text_muted, seated);
    // Refused or failed moves show up here: the drop handling of the seat rows writes its messages
    // into netplay_status.
    if (m->netplay_status[0]) text_wrapped_colored(theme.warn, m->netplay_status);
    // Both tables share one seat numbering: a row's seat is its table's base plus its index. If
    // spectator_base is 4, S1 is seat 4 and S2 is seat 5. Drag payloads, moves and kicks all use
    // this number, while the prefix and the row give the label people see.
    LobbySeatView tables[2] = {{snap.seats, snap.seat_occupied, snap.seat_slots, 0, false, "P"},
                               {snap.spectators, snap.spectator_occupied, snap.spectator_slots,
                                snap.spectator_base, true, "S"}};
    // Without spectator slots only the first entry is passed on, so the search for a drag's origin
    // does not look at an empty spectator table.
    const int count = snap.spectator_slots > 0 ? 2 : 1;
    if (!snap.linked) {
        if (count == 2) text_colored(theme.text_muted, "Players");
        seat_table(m, theme, np, "lobby_players", tables[0], 0, snap.seat_slots, tables, count,
                   snap.hosting);
    } else {
        text_colored(theme.accent, "RUD-Ivav lobby");
        ImGui::SameLine();
        text_colored(theme.text_muted, " \xE2\x80\x94 two linked consoles, 2 players each");
        ImGui::TextUnformatted("Console A \xE2\x80\x94 Players 1 & 2");
        seat_table(m, theme, np, "lobby_players_a", tables[0], 0, 2, tables, count, snap.hosting);
        ImGui::TextUnformatted("Console B \xE2\x80\x94 Players 3 & 4");
        // The upper bound keeps the rows inside the existing seats. Three slots give the range
        // 2..3, one row for Console B; two slots give 2..2, an empty table with its header.
        seat_table(m, theme, np, "lobby_players_b", tables[0], 2, std::min(snap.seat_slots, 4),
                   tables, count, snap.hosting);
        // The first test covers rooms without a third seat. Otherwise seat 2 must be empty, and
        // seat 3 as well if there is one: with three slots the check stops before it reads index
        // 3.
        if (snap.seat_slots < 3 ||
            (!snap.seat_occupied[2] && (snap.seat_slots == 3 || !snap.seat_occupied[3])))
            text_colored(theme.text_muted,
                         "Console B is empty \xE2\x80\x94 the match will start as a standard "
                         "2-player race.");
    }
    if (np_is_psx(m) && snap.seat_occupied[1] && np->offer_memory_card) {
        const LobbyPeer &p2 = snap.seats[1];
        // A missing callback counts as permission, as it does in draw_p2_card, and the test below
        // asks for the same four conditions as its card_in. If one of them changes, change both,
        // or the note and the icon will disagree.
        const bool allowed =
            np->guest_cards_allowed ? np->guest_cards_allowed(np->user) != 0 : true;
        if (p2.card_capable && p2.has_card && p2.card_offered && allowed) {
            const std::string text = std::string("P2 (") + p2.name +
                                     ") brings their memory card \xE2\x80\x94 it is slot 2 for "
                                     "everyone this match.";
            np_peer_text(&theme.text_muted, text.c_str());
        }
    }
    if (snap.spectator_slots > 0) {
        text_colored(theme.text_muted, "Spectators");
        seat_table(m, theme, np, "lobby_spectators", tables[1], 0, snap.spectator_slots, tables,
                   count, snap.hosting);
        // The note appears once, for the first spectator row that holds the host, and is worded
        // differently for the host and for everybody else.
        for (int i = 0; i < snap.spectator_slots; ++i) {
            if (snap.spectator_occupied[i] && snap.spectators[i].host) {
                text_wrapped_colored(theme.text_muted,
                                     snap.hosting
                                         ? "You are hosting from the spectator table: you keep "
                                           "save states and the host controls; your controller is "
                                           "not in the game."
                                         : "The host is spectating and still runs the match.");
                break;
            }
        }
    }
    if (np_is_psx(m)) {
        // Only player seats are searched, so no BIOS note is drawn while the host sits in the
        // spectator table.
        int host_seat = -1;
        for (int s = 0; s < snap.seat_slots; ++s)
            if (snap.seat_occupied[s] && snap.seats[s].host) host_seat = s;
        if (host_seat >= 0) {
            const char *tail =
                "\nNote: Save states are not cross compatible with SCPH1001 and "
                "OpenBIOS sessions";
            const LobbyPeer &h = snap.seats[host_seat];
            bool lacking = false;
            // One occupied player seat is enough to set this: either its BIOS state is not known
            // yet or it has no SCPH dump. The host's own seat is tested too. Empty seats and
            // spectators do not count.
            for (int s = 0; s < snap.seat_slots; ++s)
                if (snap.seat_occupied[s] &&
                    (!snap.seats[s].bios_known || !snap.seats[s].has_scph_dump))
                    lacking = true;
            // The host's state decides first. An unknown BIOS or a choice of OpenBIOS gives the
            // first text, whatever the others have. Only when the host runs the proprietary one
            // does a player without it matter: a host with the dump and one guest without it lead
            // to the warning, and if all have it, to the last text.
            if (!h.bios_known || h.uses_openbios)
                text_wrapped_colored(
                    theme.good,
                    (std::string("Host has selected OpenBIOS for this session.") + tail).c_str());
            else if (lacking)
                text_wrapped_colored(theme.warn,
                                     (std::string("1 or more users lacks proprietary BIOS, using "
                                                  "OpenBIOS for this session instead.") +
                                      tail)
                                         .c_str());
            else
                text_wrapped_colored(
                    theme.good, (std::string("All users agree on proprietary BIOS SCPH1001.bin "
                                             "for this session.") +
                                 tail)
                                    .c_str());
        }
    }
    // Result of the swap this player asked for: 1 is still waiting, -1 was refused and stays on
    // screen until OK clears it, and 2 is cleared at once without a text. Other values draw
    // nothing.
    const int swap = np->swap_result ? np->swap_result(np->user) : 0;
    if (swap == 1) {
        text_colored(theme.text_muted,
                     "Waiting for the other player to accept the seat swap\xE2\x80\xA6");
    } else if (swap == -1) {
        text_colored(theme.warn, "That player kept their seat.");
        ImGui::SameLine();
        if (ImGui::SmallButton("OK##swapres") && np->clear_swap_result)
            np->clear_swap_result(np->user);
    } else if (swap == 2 && np->clear_swap_result) {
        np->clear_swap_result(np->user);
    }
    const double t = ImGui::GetTime();
    if (s_swap_decline_until > t) {
        char text[64];
        // Adding 1 after the cut to whole seconds keeps the countdown from showing 0 while it
        // still runs: 12.4 seconds left read as 13, and 0.3 as 1.
        std::snprintf(text, sizeof text, "Declining seat requests for another %d s.",
                      static_cast<int>(s_swap_decline_until - t) + 1);
        text_colored(theme.text_muted, text);
    }
    if (snap.hosting && (np->move_player || np->kick))
        text_colored(theme.text_muted, count == 2 ? "Drag a row to move a player; drag between the "
                                                    "tables to move somebody in or out of play."
                                                  : "Drag a row to move a player to another seat.");
}

// The unread marker of the Chat tab.
bool chat_unread(LauncherModel *m, const RecompLauncherCNetplayCallbacks *np) {
    // Without the callbacks there is nothing to compare, so both counters return to zero and no
    // marker is shown.
    if (!np->chat_count || !np->chat_get) {
        m->lobby_chat_seen = 0;
        m->lobby_chat_last_seq = 0;
        return false;
    }
    const int n = np->chat_count(np->user);
    bool fetched = false;
    int newest = 0;
    int visible = -1;
    for (int i = 0; i < n; ++i) {
        ChatLine line{};
        if (!np->chat_get(np->user, i, &line, 0)) continue;
        // The account id is ended by force before the moderation lookup reads it as a string.
        line.account_id[sizeof line.account_id - 1] = 0;
        fetched = true;
        newest = line.seq;
        if (!line.own && !line.system && recomp_moderation_level(line.account_id) == 0)
            visible = line.seq;
    }
    // No readable line means an empty chat, so the counters start over and the first message of
    // the next conversation counts as new.
    if (!fetched) {
        m->lobby_chat_seen = 0;
        m->lobby_chat_last_seq = 0;
        return false;
    }
    if (newest < m->lobby_chat_last_seq) m->lobby_chat_seen = 0;
    const bool marker = visible >= 0 && visible > static_cast<int>(m->lobby_chat_seen);
    m->lobby_chat_last_seq = newest;
    return marker;
}

// Without tabs the panel is just the chat, because draw_lobby then puts the cartridge library
// above the seats. With tabs the two share this space and lobby_side_tab remembers which one is in
// front.
void draw_side_panel(LauncherModel *m, const LauncherTheme &theme,
                     const RecompLauncherCNetplayCallbacks *np, bool tabs) {
    if (!tabs) {
        draw_lobby_chat(m, theme, np, false);
        return;
    }
    // Worked out before the tabs are drawn, since the dot is part of the Chat label. The chat
    // itself comes later, so reading it clears the marker from the next frame on.
    const bool unread = chat_unread(m, np);
    const char *labels[2] = {"Cartridges", unread ? "Chat \xE2\x80\xA2" : "Chat"};
    static const VuiTabIcon kNoIcons[2] = {{1}, {1}};
    // Only 1 selects the chat; any other stored value is treated as 0, the cartridges.
    m->lobby_side_tab = vui_tab_rows("lobby_side_tabs", 2, m->lobby_side_tab == 1 ? 1 : 0, labels,
                                     nullptr, ImGui::GetContentRegionAvail().x,
                                     dash_tabs_look(theme), 2, 0, kNoIcons, nullptr);
    if (m->lobby_side_tab == 1) draw_lobby_chat(m, theme, np, true);
    else draw_cartridge_library(m, true);
}

// Opens and draws the room's dialogs. The conditions are tested anew each frame and the popups
// follow them, so closing one for good also means changing the state that opened it.
void draw_room_dialogs(LauncherModel *m, const LauncherTheme &theme,
                       const RecompLauncherCNetplayCallbacks *np, const LobbySnapshot &snap) {
    // The flag requests the popup on each frame it is set, and ImGui clears it through the pointer
    // when the window's own close button is used. The Close button has to clear the flag too;
    // CloseCurrentPopup alone would let the dialog return on the next frame.
    if (m->lobby_settings_open) ImGui::OpenPopup("Lobby Settings");
    ImGui::SetNextWindowSize(ImVec2(520.0f, 0.0f));
    if (ImGui::BeginPopupModal("Lobby Settings", &m->lobby_settings_open,
                               ImGuiWindowFlags_AlwaysAutoResize)) {
        draw_lobby_room_panel(m, theme, np);
        ImGui::Dummy(ImVec2(0.0f, 14.0f));
        draw_lobby_match_settings(m, theme, np, snap.hosting);
        if (ImGui::Button("Close", ImVec2(120.0f, 0.0f))) {
            m->lobby_settings_open = false;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (np->swap_request) {
        char name[64] = "";
        int seat = -1;
        // The request is polled each frame, and name and seat are filled anew for the popup below.
        // They keep "" and -1 if nothing was written, which gives "Another player" and no line
        // about the seat.
        if (np->swap_request(np->user, name, sizeof name, &seat)) {
            name[sizeof name - 1] = 0;
            // Within the wait after "Keep my seat" the request is refused with 0 and the popup
            // stays closed.
            if (s_swap_decline_until > ImGui::GetTime()) {
                if (np->answer_swap) np->answer_swap(np->user, 0);
            } else {
                ImGui::OpenPopup("Swap seats?");
            }
        }
        if (ImGui::BeginPopupModal("Swap seats?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            const std::string who =
                std::string(name[0] ? name : "Another player") + " wants to swap seats with you.";
            np_peer_text(nullptr, who.c_str());
            if (seat >= 0) {
                char where[128];
                // Turns the shared seat number back into a label. With spectator_base 4, seat 5
                // becomes S2 (5 - 4 + 1) and seat 1 becomes P2. A base of 0 means there is no
                // spectator range, so the number is read as a player seat.
                if (snap.spectator_base > 0 && seat >= snap.spectator_base)
                    std::snprintf(where, sizeof where,
                                  "They are watching from S%d; you would move there and they "
                                  "would take your seat.",
                                  seat - snap.spectator_base + 1);
                else
                    std::snprintf(where, sizeof where, "They are in P%d; you would move there.",
                                  seat + 1);
                text_colored(theme.text_muted, where);
            }
            if (ImGui::Button("Swap", ImVec2(120.0f, 0.0f))) {
                if (np->answer_swap) np->answer_swap(np->user, 1);
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button("Keep my seat", ImVec2(140.0f, 0.0f))) {
                if (np->answer_swap) np->answer_swap(np->user, 0);
                // Refusing also opens a wait of 30 seconds, so repeated requests do not keep
                // bringing the dialog back. Accepting leaves the wait alone.
                s_swap_decline_until = ImGui::GetTime() + 30.0;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    if (snap.cannot_launch) {
        // Asked for again on each frame until the player chooses Later, but not while the file
        // picker is open, so that the two do not compete for the screen.
        if (!s_lobby_rom_dismissed && !g_picker.open) ImGui::OpenPopup("Game ROM needed");
    } else {
        // Once the game can be launched the dismissal is forgotten, so losing the ROM later brings
        // the dialog up again.
        s_lobby_rom_dismissed = false;
    }
    if (ImGui::BeginPopupModal("Game ROM needed", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // Closes by itself as soon as a usable game is there. The rest of the dialog is still
        // drawn for this frame, because EndPopup must be reached.
        if (!snap.cannot_launch) ImGui::CloseCurrentPopup();
        const char *title = empty(m->title) ? "this game" : m->title;
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520.0f);
        char text[512];
        std::snprintf(text, sizeof text,
                      "Every player runs the match from their own copy of %s. Select your %s so "
                      "the match can start.",
                      title, label_of(m));
        ImGui::TextUnformatted(text);
        // Shown only if an image has been picked: launching is still impossible, so the player
        // learns that the chosen file is the reason and not a missing one.
        if (m->image_path[0] && m->image_name[0]) {
            std::snprintf(text, sizeof text, "%s is not a recognized copy of %s.", m->image_name,
                          title);
            text_wrapped_colored(theme.warn, text);
        }
        ImGui::PopTextWrapPos();
        char pick[64];
        std::snprintf(pick, sizeof pick, "Select %s\xE2\x80\xA6", label_of(m));
        if (ImGui::Button(pick, ImVec2(180.0f, 0.0f))) lobby_pick_game_rom(m);
        ImGui::SameLine();
        if (ImGui::Button("Later", ImVec2(120.0f, 0.0f))) {
            s_lobby_rom_dismissed = true;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    draw_lobby_mods_popup(m, theme, np, snap.hosting);
    // The dialog for needed files waits until the mods dialog is closed and the game itself can
    // launch. Choosing Later on the ROM dialog does not free it, since cannot_launch remains set.
    if (!m->lobby_mods_open && !snap.cannot_launch)
        draw_lobby_mod_files_popup(m, theme, np, snap.hosting);
}

}  // namespace

// Runs the room for one frame, and the order matters: the poll comes first so that all later
// questions see its result, then this machine's state is reported, a pending launch is handled,
// and only then is the room drawn. The table check precedes the first use of m->netplay.
void draw_lobby(LauncherModel *m, const LauncherTheme &theme) {
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    draw_netplay_view(m);
    if (np->poll) np->poll(np->user);
    np_ingest_last_error(m, np);
    // Repeats the local card state on each frame with -1 as the last argument; the click on the P2
    // card icon is what passes 0 or 1 there.
    if (np_is_psx(m) && np->offer_memory_card)
        np->offer_memory_card(np->user, np_local_card_flag(m), -1);
    if (np->set_local_ready) {
        const RecompLauncherCCartridgeLibrary *lib = m->cartridge_library;
        // Ready means that the game can launch and the library, if there is one, agrees. A library
        // without a cartridges_ready callback does not hold the player back.
        const bool ready = launcher_model_can_launch(m) &&
                           (!lib || !lib->cartridges_ready || lib->cartridges_ready(lib->user));
        np->set_local_ready(np->user, ready ? 1 : 0);
    }
    if (np->launch_pending && np->launch_pending(np->user)) np_try_launch(m);
    // The callback decides if it exists; otherwise the model's LAN flag does. Leaving here is
    // possible without cleanup, because no ImGui region has been opened yet.
    const bool inside = np->in_lobby ? np->in_lobby(np->user) != 0 : m->lan_lobby;
    if (!inside) {
        text_colored(theme.text_muted, "Leaving lobby\xE2\x80\xA6");
        return;
    }
    // Taken after the poll and shared by the panels and dialogs below, so that they agree on who
    // sits where during this frame. The seat views point into it, so it must live until the
    // drawing is done.
    LobbySnapshot snap;
    np_lobby_snapshot(m, np, &snap);
    const bool tabs = m->cartridge_library && m->cartridge_library->transfer_pak;
    const float w = ImGui::GetContentRegionAvail().x;
    // From 920 pixels on there are two columns: the seats take w - 400, then come a gap of 20 and
    // a side panel of 380, which adds up to w. At 920 the seats get 520.
    const bool wide = w >= 920.0f;
    // Side by side the seats panel is a region of its own; stacked it grows
    // with its content so the side panel follows right below it.
    if (wide) {
        ImGui::BeginChild("lobby_seats", ImVec2(w - 400.0f, 0.0f));
    } else {
        // A group opens no ID scope the way a child window does, so the ID is pushed by hand.
        ImGui::PushID("lobby_seats");
        ImGui::BeginGroup();
    }
    if (!tabs) draw_cartridge_library(m, false);
    draw_seats_panel(m, theme, np, snap);
    if (wide) {
        ImGui::EndChild();
        ImGui::SameLine(0.0f, 20.0f);
    } else {
        ImGui::EndGroup();
        ImGui::PopID();
        ImGui::Dummy(ImVec2(0.0f, 12.0f));
    }
    // Side by side, a height of 0 fills what is left of the view. Stacked, the height is fixed:
    // 520 pixels with tabs, because the cartridge library needs room, and 320 for the chat alone.
    ImGui::BeginChild("lobby_side",
                      ImVec2(wide ? 380.0f : w, wide ? 0.0f : (tabs ? 520.0f : 320.0f)));
    draw_side_panel(m, theme, np, tabs);
    ImGui::EndChild();
    // Comes after both regions are closed, so the dialogs belong to the view and not to one of its
    // columns.
    draw_room_dialogs(m, theme, np, snap);
}
