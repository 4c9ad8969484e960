// The netplay browser and the widgets every netplay page shares: the
// "Your display" size combo, the country flag, a peer's text, the hover text,
// the copyable read-only field and the chat panel (the server chat here, the
// lobby chat in the room); then the browser itself with its lobby table, the
// players online and the server chat. Every text that comes from a peer
// (names, lobby names, chat) reaches ImGui only as a text argument, never as
// a format string or a widget label.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/netplay/netplay.h"

using namespace views_detail;

namespace {

// Replaces the status line that draw_netplay shows above the lobby table; a null text empties it,
// and an empty line is not drawn.
void status(LauncherModel *m, const char *text) {
    copy_str(m->netplay_status, sizeof m->netplay_status, text ? text : "");
}

}  // namespace

// ---- Shared widgets ----------------------------------------------------------

void np_peer_text(const VktColor *color, const char *text) {
    // A null colour draws in the current text colour. The text goes through emoji_display into a
    // local buffer first, so the caller's string stays untouched.
    char shown[512];
    emoji_display(text ? text : "", shown, sizeof shown);
    if (color) text_colored(*color, shown);
    else ImGui::TextUnformatted(shown);
}

void np_tooltip(const char *text) {
    // ImGui reports a disabled item as not hovered unless asked otherwise, and a disabled control
    // is often the one whose hover text matters.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(360.0f);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

void draw_netplay_view(LauncherModel *m) {
    // With one size or none there is nothing to choose, so the combo is left out.
    if (!m || m->view_size_count <= 1 || !m->view_size_names) return;
    // The stored index may lie outside the current list, or its name may be null; the preview then
    // shows a placeholder instead of reading past the array.
    const int cur = m->netplay_view_size;
    const char *preview = cur >= 0 && cur < m->view_size_count && m->view_size_names[cur]
                              ? m->view_size_names[cur]
                              : "*Unknown item*";
    if (ImGui::BeginCombo("Your display##netplay_view", preview)) {
        for (int i = 0; i < m->view_size_count; ++i) {
            const char *name = m->view_size_names[i] ? m->view_size_names[i] : "*Unknown item*";
            // The index keeps the ids apart when two sizes share a name or both show the
            // placeholder.
            ImGui::PushID(i);
            if (ImGui::Selectable(name, i == cur)) m->netplay_view_size = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", "Only changes your view. Other players can use a different size.");
}

// Draws the flag for a two-letter code and leaves the cursor on the same line for the name that
// follows. A null, empty or non-letter code draws nothing and does not move the cursor, so callers
// need no check of their own.
void np_draw_country_flag(const LauncherTheme &theme, const char *code) {
    if (!code) return;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The first letter is tested first, so an empty string ends here without its second byte being
    // read.
    if (!letter(code[0]) || !letter(code[1])) return;
    // Clearing bit 0x20 turns an ASCII letter into upper case: 'd' (0x64) becomes 'D' (0x44). This
    // holds only because both characters were checked to be letters.
    const char a = static_cast<char>(code[0] & ~0x20);
    const char b = static_cast<char>(code[1] & ~0x20);
    // The probe runs once per process and its answer is kept. The flag sheet is asked about on
    // each call where the probe failed, so a sheet loaded later replaces the bracketed letters.
    static int s_backend = -1;
    if (s_backend < 0) s_backend = emoji_probe() != 0 ? 1 : 0;
    if (s_backend == 1 || emoji_flag_sheet_loaded()) {
        // Two regional indicator symbols, U+1F1E6 + letter.
        char flag[9];
        // For "DE", 'D' is 3 past 'A' and gives U+1F1E9, 'E' is 4 past and gives U+1F1EA.
        const unsigned cps[2] = {0x1F1E6u + static_cast<unsigned>(a - 'A'),
                                 0x1F1E6u + static_cast<unsigned>(b - 'A')};
        int n = 0;
        for (unsigned cp : cps) {
            // Four-byte UTF-8: 3 bits, then three groups of 6. U+1F1E9 becomes F0 9F 87 A9. Two
            // symbols take 8 bytes, which with the terminator fill flag[9] exactly.
            flag[n++] = static_cast<char>(0xF0 | (cp >> 18));
            flag[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            flag[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            flag[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        flag[n] = 0;
        np_peer_text(nullptr, flag);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%c%c", a, b);
    } else {
        char text[8];
        std::snprintf(text, sizeof text, "[%c%c]", a, b);
        text_colored(theme.text_muted, text);
    }
    // Reached only when something was drawn, so a row without a flag gets no stray gap before its
    // name.
    ImGui::SameLine();
}

void np_copyable_readonly_input(const char *id, char *text, int capacity,
                                const LauncherTheme &theme) {
    // One darkened colour serves the normal, hovered and active frame, so the field does not react
    // like an editable one. Read-only still lets the player select and copy the text.
    VktColor c = theme.control;
    c.r *= 0.65f;
    c.g *= 0.65f;
    c.b *= 0.65f;
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text_muted));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, vec4(c));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, vec4(c));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, vec4(c));
    ImGui::InputText(id, text, static_cast<size_t>(capacity), ImGuiInputTextFlags_ReadOnly);
    // Must equal the number of colours pushed above, or the style leaks into the widgets drawn
    // afterwards.
    ImGui::PopStyleColor(4);
}

// Draws the log in a scrolling child and the input row under it. The caller owns `input`, `seen`
// and `refocus` and must keep them between frames: they carry the unsent text, the last sequence
// scrolled to and a focus request for the next frame. A failed send is reported through the
// model's status line, not inside the panel.
void draw_chat_panel(LauncherModel *m, const LauncherTheme &theme, const ChatPanelIo &io,
                     const char *id, const char *title, const char *empty_text, const char *hint,
                     const char *failure_text, char *input, int input_size, int *seen,
                     bool *refocus) {
    ImGui::PushID(id);
    if (title) text_colored(theme.accent2, title);
    // The negative child height below leaves exactly this much room at the bottom, one framed row
    // with its spacing, for the input line.
    const float row = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("##chat_log", ImVec2(0.0f, -row), true);
    // A source without a count callback is treated as empty and shows `empty_text`.
    const int n = io.count ? io.count(io.user) : 0;
    if (n <= 0) text_wrapped_colored(theme.text_muted, empty_text);
    int last_seq = 0;
    for (int i = 0; i < n && io.get; ++i) {
        ChatLine line{};
        if (!io.get(io.user, i, &line, 0)) continue;
        // The strings are fixed arrays filled by the source, so each is terminated here before
        // being used as a C string.
        line.name[sizeof line.name - 1] = 0;
        line.text[sizeof line.text - 1] = 0;
        line.account_id[sizeof line.account_id - 1] = 0;
        line.message_id[sizeof line.message_id - 1] = 0;
        // Taken before the moderation check, so a hidden line also counts as seen and cannot leave
        // `seen` behind the log.
        last_seq = line.seq;
        ImGui::PushID(i);
        if (line.system) {
            char shown[512];
            emoji_display(line.text, shown, sizeof shown);
            text_wrapped_colored(theme.text_muted, shown);
        } else if (!line.own && line.account_id[0] &&
                   recomp_moderation_level(line.account_id) != 0) {
            // Ignored and blocked players' lines are not shown.
        } else {
            np_peer_text(line.own ? &theme.good : &theme.accent, line.name[0] ? line.name : "?");
            // The menu attaches to the name drawn just before it, so it has to come before
            // SameLine and the text. The player's own lines get none.
            if (!line.own) np_player_menu(m, theme, line.account_id, line.name, line.message_id);
            ImGui::SameLine();
            char shown[512];
            emoji_display(line.text, shown, sizeof shown);
            // TextUnformatted does not wrap by itself; a wrap position of 0 means the right edge
            // of the log.
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextUnformatted(shown);
            ImGui::PopTextWrapPos();
        }
        ImGui::PopID();
    }
    // Scrolls only when the last line's sequence changed, so a player reading older lines is not
    // pulled down each frame. Testing for a difference, not for a larger number, also covers a
    // source whose numbering starts again. The call acts on the current window and so must precede
    // EndChild.
    if (n > 0 && last_seq != *seen) {
        ImGui::SetScrollHereY(1.0f);
        *seen = last_seq;
    }
    ImGui::EndChild();
    // Focus goes to the next widget submitted, so nothing may be drawn between this and the text
    // field other than its width setting.
    if (*refocus) {
        ImGui::SetKeyboardFocusHere();
        *refocus = false;
    }
    // The field leaves room for Send and the spacing before it, whatever the
    // theme's spacing.
    ImGui::SetNextItemWidth(-(80.0f + ImGui::GetStyle().ItemSpacing.x));
    const bool enter = ImGui::InputTextWithHint(
        "##chat_edit", hint, input, static_cast<size_t>(input_size),
        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit,
        emoji_input_callback);
    ImGui::SameLine();
    const bool send = ImGui::Button("Send", ImVec2(80.0f, 0.0f));
    // Enter takes the focus off the field; asking for it back on the next frame lets the player
    // type line after line. A click on Send does not ask for this.
    if (enter) *refocus = true;
    if (enter || send) {
        std::string text = input;
        // Trims spaces at both ends: in "  hi  " a is 2 and b is 3, so substr(2, 2) gives "hi".
        // Text of nothing but spaces has no such position, becomes empty and is not sent.
        const size_t a = text.find_first_not_of(' ');
        const size_t b = text.find_last_not_of(' ');
        text = a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
        if (!text.empty() && io.send) {
            char plain[1024];
            emoji_restore(text.c_str(), plain);
            // The field is cleared only after a successful send, so a refused message stays there
            // to be tried again.
            if (io.send(io.user, plain) == 0) input[0] = 0;
            else status(m, failure_text);
        }
    }
    ImGui::PopID();
}

// ---- Browser -------------------------------------------------------------------

namespace {

// The three server_ functions adapt the engine's server chat to ChatPanelIo. Their `user` is the
// callback table itself, because each call needs both the function pointer and the table's own
// user value. They do not test the pointers; draw_netplay builds the panel only when all three are
// set.
int server_send(void *u, const char *t) {
    const auto *np = static_cast<const RecompLauncherCNetplayCallbacks *>(u);
    return np->server_chat_send(np->user, t);
}
int server_count(void *u) {
    const auto *np = static_cast<const RecompLauncherCNetplayCallbacks *>(u);
    return np->server_chat_count(np->user);
}
int server_get(void *u, int i, ChatLine *out, int z) {
    const auto *np = static_cast<const RecompLauncherCNetplayCallbacks *>(u);
    return np->server_chat_get(np->user, i, out, z);
}

// Draws one row per lobby the engine reports. A row click selects; a double click or the Join
// button selects and then calls np_join_selected, which receives only the model, so the selection
// must be stored first.
void draw_lobby_table(LauncherModel *m, const LauncherTheme &theme,
                      const RecompLauncherCNetplayCallbacks *np) {
    const ImGuiTableFlags flags =
        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY;
    // ImGui wants EndTable only after a BeginTable that returned true, hence the plain return.
    if (!ImGui::BeginTable("netplay_lobby_table", 5, flags)) return;
    ImGui::TableSetupColumn("Lobby", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Players", ImGuiTableColumnFlags_WidthFixed, 80.0f);
    ImGui::TableSetupColumn("Spectators", ImGuiTableColumnFlags_WidthFixed, 90.0f);
    ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 80.0f);
    ImGui::TableSetupColumn("Join", ImGuiTableColumnFlags_WidthFixed, 70.0f);
    ImGui::TableHeadersRow();
    const int n = np->lobby_count ? np->lobby_count(np->user) : 0;
    if (n < 1) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted("No lobbies yet - host one.");
    }
    for (int i = 0; i < n && np->lobby_get; ++i) {
        LobbyListing l{};
        if (!np->lobby_get(np->user, i, &l, 0)) continue;
        l.id[sizeof l.id - 1] = 0;
        l.name[sizeof l.name - 1] = 0;
        l.country[sizeof l.country - 1] = 0;
        // Each row repeats the same "##lobby_row" and "Join" labels; the index makes their ids
        // distinct.
        ImGui::PushID(i);
        // Every cell's text sits on the line of the Join button's label: the
        // row is as tall as the button, and the row's own selectable starts
        // no gap before the text, which so stands under its heading.
        ImGui::TableNextRow(ImGuiTableRowFlags_None, ImGui::GetFrameHeight());
        ImGui::TableNextColumn();
        // The selection is a row index, not a lobby id, so it means something only against the
        // current list.
        const bool selected = m->selected_lobby == i;
        // The selectable covers the whole row, and allowing overlap lets the Join button drawn
        // over it still take its own clicks.
        if (ImGui::Selectable("##lobby_row", selected,
                              ImGuiSelectableFlags_SpanAllColumns |
                                  ImGuiSelectableFlags_AllowItemOverlap |
                                  ImGuiSelectableFlags_AllowDoubleClick,
                              ImVec2(0.0f, ImGui::GetFrameHeight()))) {
            // The old message is cleared before the join, so whatever the join itself reports
            // remains visible.
            m->netplay_status[0] = 0;
            m->selected_lobby = i;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) np_join_selected(m);
        }
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::AlignTextToFramePadding();
        np_draw_country_flag(theme, l.country);
        std::string name = l.name[0] ? l.name : "Unnamed lobby";
        if (l.kind == 1 && l.password) name += "  [RUD-Ivav] [locked]";
        else if (l.kind == 1) name += "  [RUD-Ivav]";
        else if (l.password) name += "  [locked]";
        char cut[96];
        copy_str(cut, sizeof cut, name.c_str());
        np_peer_text(nullptr, cut);
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", l.players, l.max_players);
        ImGui::TextUnformatted(text);
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        // "No" stands both for a lobby that forbids spectators and for one that allows them but
        // has no places.
        if (l.spectators_allowed && l.spectator_places > 0) {
            std::snprintf(text, sizeof text, "%d/%d", l.spectators, l.spectator_places);
            ImGui::TextUnformatted(text);
        } else {
            text_colored(theme.text_muted, "No");
        }
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        // A negative latency means no figure and shows a dash. An estimate of 45 shows as a muted
        // "~45 ms", any other value as "45 ms".
        if (l.latency_ms < 0) {
            text_colored(theme.text_muted, "\xE2\x80\x94");
        } else if (l.latency_estimated) {
            std::snprintf(text, sizeof text, "~%d ms", l.latency_ms);
            text_colored(theme.text_muted, text);
        } else {
            std::snprintf(text, sizeof text, "%d ms", l.latency_ms);
            ImGui::TextUnformatted(text);
        }
        ImGui::TableNextColumn();
        // The button's width is worked out beforehand to centre it: with 70 available and a 44
        // wide button the cursor moves 13 to the right. When the column is too narrow the cursor
        // stays, rather than moving left into the next cell.
        const float join_w =
            ImGui::CalcTextSize("Join").x + 2.0f * ImGui::GetStyle().FramePadding.x;
        const float room = ImGui::GetContentRegionAvail().x;
        if (room > join_w) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - join_w) * 0.5f);
        if (button_enabled("Join", ImVec2(0.0f, 0.0f), launcher_model_netplay_disc_ready(m))) {
            m->selected_lobby = i;
            m->netplay_status[0] = 0;
            np_join_selected(m);
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
}

// Lists the players of the online service. Both player callbacks must be set, which draw_netplay
// checks before calling.
void draw_players_online(LauncherModel *m, const LauncherTheme &theme,
                         const RecompLauncherCNetplayCallbacks *np) {
    text_colored(theme.accent2, "PLAYERS ONLINE");
    const int n = np->online_player_count(np->user);
    ImGui::SameLine();
    char count[16];
    // This is the engine's own count, so it still includes blocked players whose rows are skipped
    // below. A negative answer shows as 0.
    std::snprintf(count, sizeof count, "%d", n < 0 ? 0 : n);
    text_colored(theme.text_muted, count);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", "Players on the lobby server for this game.");
    if (n < 1) {
        text_colored(theme.text_muted, "Nobody else is online for this game.");
        return;
    }
    if (!ImGui::BeginTable("netplay_online_table", 2, ImGuiTableFlags_RowBg)) return;
    ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Where", ImGuiTableColumnFlags_WidthFixed, 80.0f);
    for (int i = 0; i < n; ++i) {
        OnlinePlayer p{};
        if (!np->online_player_get(np->user, i, &p, 0)) continue;
        p.name[sizeof p.name - 1] = 0;
        p.account_id[sizeof p.account_id - 1] = 0;
        p.lobby_name[sizeof p.lobby_name - 1] = 0;
        p.country[sizeof p.country - 1] = 0;
        // Without an account id there is nothing to look up in the moderation list, so the player
        // is shown as normal.
        const int level = p.account_id[0] ? recomp_moderation_level(p.account_id) : 0;
        // Blocked players (2) disappear, while ignored ones (1) stay listed with a mark and keep
        // their name menu. The player's own row is never hidden.
        if (!p.self && level == 2) continue;
        ImGui::PushID(i);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        np_draw_country_flag(theme, p.country);
        const char *name = p.name[0] ? p.name : "Player";
        if (p.self) {
            np_peer_text(&theme.accent2, name);
            ImGui::SameLine();
            text_colored(theme.text_muted, "(you)");
        } else {
            np_peer_text(nullptr, name);
            // The null message id is there because this name does not come from a chat line.
            np_player_menu(m, theme, p.account_id, p.name, nullptr);
            if (level != 0) {
                ImGui::SameLine();
                text_colored(theme.text_muted, "(ignored)");
            }
        }
        ImGui::TableNextColumn();
        if (p.in_lobby) {
            if (p.hosting) text_colored(theme.good, "Hosting");
            else ImGui::TextUnformatted("In lobby");
            // Refers to the "Hosting" or "In lobby" text just drawn. The lobby name is a peer's
            // text, so it is passed through "%s".
            if (ImGui::IsItemHovered() && p.lobby_name[0]) {
                char shown[128];
                emoji_display(p.lobby_name, shown, sizeof shown);
                ImGui::SetTooltip("%s", shown);
            }
        } else {
            text_colored(theme.text_muted, "Browsing");
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace

// Runs one frame of the browser: the gates first, then the engine step and its errors, a pending
// launch, the connection status, and last the layout. The engine is polled before its state is
// read, so the frame draws what the poll just brought in.
void draw_netplay(LauncherModel *m, const LauncherTheme &theme) {
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // Mode 2 is the online service; other values are handled as the local mode, which the engine
    // is told as 1.
    const bool online = m->netplay_mode == 2;
    // Online needs sign-in state 2. Otherwise the view changes to the sign-in page and the frame
    // ends before the engine is polled or a list requested.
    if (online && (!np->signin_state || np->signin_state(np->user) != 2)) {
        launcher_model_set_view(m, kViewNetplaySignIn);
        return;
    }
    draw_netplay_view(m);
    np_load_network_settings(m);
    // Opens the name modal once when no name is in use. Testing both flags keeps later frames from
    // clearing what the player is typing.
    if (!np_effective_name(m)[0] && !m->name_modal_open && !m->name_required) {
        m->name_required = true;
        m->name_edit[0] = 0;
        m->name_message[0] = 0;
        m->name_modal_open = true;
    }
    if (!m->lists_requested) {
        if (!online) {
            // The mode is set before the refresh, so the lists are requested for the right mode.
            if (np->set_mode) np->set_mode(np->user, 1);
            if (np->refresh_lists) np->refresh_lists(np->user);
            m->lists_requested = true;
            m->netplay_status[0] = 0;
        } else {
            np_connect_and_list(m);
        }
        // An index kept from an earlier list could point at a different lobby in the new one.
        m->selected_lobby = -1;
    }
    if (np->poll) np->poll(np->user);
    np_ingest_last_error(m, np);
    if (np->launch_pending && np->launch_pending(np->user)) np_try_launch(m);
    const bool connected = np->is_connected && np->is_connected(np->user);
    // The status text itself serves as the state here: only a line beginning with "Connecting" is
    // cleared on success or replaced on failure, and other messages are left alone. Changing that
    // wording where it is set would stop both.
    const bool connecting_status = std::strncmp(m->netplay_status, "Connecting", 10) == 0;
    if (connected && connecting_status) {
        m->netplay_status[0] = 0;
    } else if (!connected && !(np->is_connecting && np->is_connecting(np->user)) &&
               connecting_status && m->lists_requested) {
        status(m, "Could not reach lobby server.");
    }
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // At the minimum width of 880 the lobby list still gets 560, after 320 for the players column
    // and its gap.
    const bool players =
        online && np->online_player_count && np->online_player_get && avail.x >= 880.0f;
    const bool chat =
        online && np->server_chat_send && np->server_chat_count && np->server_chat_get && connected;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // The space between the list and the chat is two item spacings, but at least 10. With a
    // spacing of 8 it is 16, so a height of 700 gives a list of 700 - 230 - 16 - 2 = 452. At 430
    // or less the list keeps the full height and the chat follows below it.
    const float gap = std::max(10.0f, 2.0f * spacing);
    float list_h = avail.y;
    if (chat && avail.y > 430.0f) list_h = avail.y - 230.0f - gap - 2.0f;
    // 320 is the 300 wide players column plus the 20 gap before it; the three numbers must change
    // together.
    const float list_w = players ? avail.x - 320.0f : avail.x;
    ImGui::BeginChild("netplay_lobbies", ImVec2(list_w, list_h));
    text_colored(theme.accent2, "LOBBIES");
    if (m->netplay_status[0]) text_wrapped_colored(theme.warn, m->netplay_status);
    // Repeated each frame, so a block set from a name menu reaches the engine without a separate
    // notification.
    np_push_blocks(m);
    if (np->set_mode) np->set_mode(np->user, online ? 2 : 1);
    draw_lobby_table(m, theme, np);
    ImGui::EndChild();
    if (players) {
        ImGui::SameLine(0.0f, 20.0f);
        ImGui::BeginChild("netplay_online", ImVec2(300.0f, list_h));
        draw_players_online(m, theme, np);
        ImGui::EndChild();
    }
    if (chat) {
        // ImGui adds one item spacing before and one after the dummy, so only the rest of the gap
        // is its height: 0 at a spacing of 8, and 2 at a spacing of 4, where the gap is 10.
        ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, gap - 2.0f * spacing)));
        ImGui::BeginChild("server_chat_area", ImVec2(0.0f, 230.0f));
        // The cast only fits the table into ChatPanelIo's plain void pointer; the adapters turn it
        // back into a const pointer and do not write through it.
        ChatPanelIo io{const_cast<RecompLauncherCNetplayCallbacks *>(np), server_send, server_count,
                       server_get};
        draw_chat_panel(m, theme, io, "server_chat", "SERVER CHAT",
                        "Everyone online for this game sees this \xE2\x80\x94 no history, only "
                        "what is said while you are here.",
                        "Message everyone playing this game\xE2\x80\xA6",
                        "Server chat is not available right now.", m->server_chat_input,
                        sizeof m->server_chat_input, &m->server_chat_seen, &m->server_chat_refocus);
        ImGui::EndChild();
    }
}
