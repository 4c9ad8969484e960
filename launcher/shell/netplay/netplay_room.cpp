// The lobby room (view 7): once per frame it polls the engine, reports
// whether this machine could start, launches a negotiated match and draws
// the room from a fresh snapshot: the seat tables with their drag moves,
// the notes, the seat-swap exchange, the side panel with the lobby chat and
// the cartridge library, and the room's dialogs (Lobby Settings with the
// ROOM and MATCH SETTINGS sections, Swap seats?, Game ROM needed, the mod
// dialogs).
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/emoji.h"
#include "launcher/shell/kit/pick_requests.h"
#include "launcher/shell/kit/view_helpers.h"
#include "launcher/shell/kit/widgets.h"
#include "launcher/shell/netplay/netplay.h"

using namespace views_detail;

namespace {

double s_swap_decline_until = 0.0;

bool empty(const char *s) { return !s || !*s; }

void status_cut(LauncherModel *m, const char *text) {
    char cut[160];
    copy_str(cut, sizeof cut, text);
    copy_str(m->netplay_status, sizeof m->netplay_status, cut);
}

const char *label_of(const LauncherModel *m) {
    return empty(m->media_label) ? "ROM" : m->media_label;
}

// A row the local player may drag.
bool row_draggable(const LobbyPeer &p, bool occupied, bool hosting,
                   const RecompLauncherCNetplayCallbacks *np) {
    if (!occupied) return false;
    if (!p.self) return hosting && np->move_player;
    return (hosting && np->move_player) || np->request_seat || np->request_swap;
}

void drop_on_row(LauncherModel *m, const RecompLauncherCNetplayCallbacks *np,
                 const LobbySeatView &view, int row, const LobbySeatView *tables, int count,
                 bool hosting, int b) {
    const int t = view.base + row;
    const LobbySeatView *d = nullptr;
    for (int i = 0; i < count && !d; ++i)
        if (b >= tables[i].base && b < tables[i].base + tables[i].count) d = &tables[i];
    if (!d || b == t) return;
    const LobbyPeer &p = d->rows[b - d->base];
    const bool occupied = view.occupied[row];
    const LobbyPeer &here = view.rows[row];
    const bool spectator_rule = np->host_may_spectate && np->host_may_spectate(np->user);
    char text[192];
    auto move_failed = [&]() {
        std::snprintf(text, sizeof text, "Could not move %s to %s%d.", p.name, view.prefix,
                      row + 1);
        status_cut(m, text);
    };
    if (!p.self) {
        if (hosting && np->move_player && np->move_player(np->user, b, t) != 0) move_failed();
        return;
    }
    const char *no_spectate =
        "This room cannot run the match with the host in the spectator table.";
    if (p.host && (d->spectator_table || view.spectator_table)) {
        if (spectator_rule && np->move_player) {
            if (np->move_player(np->user, b, t) != 0) move_failed();
            return;
        }
        if (view.spectator_table) {
            status_cut(m, no_spectate);
            return;
        }
    } else if (!p.host && d->spectator_table && occupied && here.host) {
        if (!spectator_rule) {
            status_cut(m, no_spectate);
            return;
        }
    }
    if (occupied) {
        if (!np->request_swap) {
            std::snprintf(text, sizeof text, "%s%d is taken.", view.prefix, row + 1);
            status_cut(m, text);
        } else if (np->request_swap(np->user, t) != 0) {
            std::snprintf(text, sizeof text, "Could not ask %s to swap seats.", here.name);
            status_cut(m, text);
        }
    } else if (!np->request_seat || np->request_seat(np->user, t) != 0) {
        std::snprintf(text, sizeof text, "Could not move to %s%d (seat refused by the host).",
                      view.prefix, row + 1);
        status_cut(m, text);
    }
}

void draw_status_cell(LauncherModel *m, const LauncherTheme &theme, const LobbySeatView &view,
                      const LobbyPeer &p) {
    if (p.host) text_colored(theme.good, "Host");
    else if (view.spectator_table) text_colored(theme.text_muted, "Watching");
    else if (p.mods_known && p.missing_mods > 0) text_colored(theme.warn, "Needs mods");
    else if (p.mods_known && p.missing_files > 0) text_colored(theme.warn, "Needs files");
    else if (!p.ready) text_colored(theme.warn, "Not ready");
    else text_colored(theme.good, "Connected");
    if (!ImGui::IsItemHovered()) return;
    if (view.spectator_table) {
        ImGui::SetTooltip("%s", "Runs the match in sync. Its controllers do not reach the game.");
    } else if (!p.host && !p.ready &&
               (!p.mods_known || (p.missing_mods == 0 && p.missing_files == 0))) {
        ImGui::SetTooltip("%s", "Has not selected their copy of the game yet.");
    } else if (!p.host && p.mods_known && p.missing_mods == 0 && p.missing_files > 0) {
        const std::string text = "Has to select: " + lobby_files_labels(m, p.needed_files);
        ImGui::SetTooltip("%s", text.c_str());
    } else if (p.bios_known) {
        ImGui::SetTooltip("BIOS: %s%s", p.uses_openbios ? "OpenBIOS" : "SCPH-1001",
                          p.has_scph_dump ? "" : " (no SCPH dump)");
    }
}

// The PlayStation P2 memory-card icon after the name (seat 1 only).
void draw_p2_card(LauncherModel *m, const LauncherTheme &theme,
                  const RecompLauncherCNetplayCallbacks *np, const LobbyPeer &p, bool hosting) {
    const bool allowed = np->guest_cards_allowed ? np->guest_cards_allowed(np->user) != 0 : true;
    const bool card_in = p.card_capable && p.has_card && p.card_offered && allowed;
    bool clickable;
    if (p.card_capable && p.has_card)
        clickable = p.self || (hosting && (!allowed || p.card_offered));
    else clickable = hosting && !allowed;
    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##p2_memcard", ImVec2(26.0f, 18.0f));
    const unsigned c = ImGui::GetColorU32(vec4(card_in ? theme.good : theme.text_muted));
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 a(at.x + 6.0f, at.y + 2.0f), b(at.x + 20.0f, at.y + 16.0f);
    if (card_in) dl->AddRectFilled(a, b, c, 2.0f);
    else dl->AddRect(a, b, c, 2.0f);
    const bool hovered = ImGui::IsItemHovered();
    if (hovered && clickable && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        if (p.self) np->offer_memory_card(np->user, np_local_card_flag(m), p.card_offered ? 0 : 1);
        else if (np->set_guest_cards_allowed)
            np->set_guest_cards_allowed(np->user, card_in ? 0 : 1);
    }
    if (!hovered) return;
    char tip[512];
    if (card_in) {
        std::snprintf(tip, sizeof tip,
                      "P2's memory card is in: %s brings their slot-1 card and it becomes\nslot 2 "
                      "for everyone this match. The host's slot-2 card is not used.%s",
                      p.name, clickable ? "\nClick to turn it off." : "");
    } else if (!allowed) {
        if (p.card_capable)
            std::snprintf(
                tip, sizeof tip,
                "Guest memory cards are turned off by the host \xE2\x80\x94 the match uses "
                "the\nhost's slot choices only.%s",
                hosting ? "\nClick to allow P2's card." : "");
        else
            std::snprintf(tip, sizeof tip,
                          "%s's launcher cannot bring a memory card (older build).", p.name);
    } else if (!p.card_capable) {
        std::snprintf(tip, sizeof tip, "%s's launcher cannot bring a memory card (older build).",
                      p.name);
    } else if (p.has_card) {
        if (p.self)
            std::snprintf(tip, sizeof tip, "%s",
                          "Bring your memory card: your slot-1 card becomes slot 2 for\neveryone "
                          "this match (needed for games like Yu-Gi-Oh! where each\nplayer duels "
                          "from their own card). Click to turn it on.");
        else
            std::snprintf(tip, sizeof tip,
                          "%s has a memory card but has not offered it. Only %s can turn\nthat on.",
                          p.name, p.name);
    } else if (p.self) {
        std::snprintf(tip, sizeof tip, "%s",
                      "No memory card enabled in your slot 1. Enable one on the\ndashboard to "
                      "bring it to the match.");
    } else {
        std::snprintf(tip, sizeof tip, "%s has no slot-1 memory card to bring.", p.name);
    }
    ImGui::SetTooltip("%s", tip);
}

}  // namespace

bool np_is_psx(const LauncherModel *m) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0;
}

void draw_lobby_seat_row(LauncherModel *m, const LauncherTheme &theme,
                         const RecompLauncherCNetplayCallbacks *np, const LobbySeatView &view,
                         int row, const LobbySeatView *tables, int table_count, bool hosting,
                         float font_size) {
    const LobbyPeer &p = view.rows[row];
    const bool occupied = view.occupied[row];
    const int seat = view.base + row;
    ImGui::PushID(seat);
    ImGui::TableNextRow(0, 42.0f);
    ImGui::TableNextColumn();
    const float top = ImGui::GetCursorPosY();
    ImGui::Selectable("##member_row_drop", false,
                      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap,
                      ImVec2(0.0f, 42.0f));
    if (ImGui::BeginDragDropTarget()) {
        bool dropped = false;
        if (const ImGuiPayload *payload = ImGui::AcceptDragDropPayload("NETPLAY_MEMBER_SLOT")) {
            int b = 0;
            std::memcpy(&b, payload->Data, sizeof b);
            drop_on_row(m, np, view, row, tables, table_count, hosting, b);
            dropped = true;
        }
        ImGui::EndDragDropTarget();
        if (dropped) ImGui::ClearDragDrop();  // the target must end while the drag is live
    }
    // "##move": the drag handle.
    ImGui::SetCursorPosY(top);
    const bool can_drag = row_draggable(p, occupied, hosting, np);
    const ImVec2 h = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##member_drag_handle", ImVec2(28.0f, 42.0f));
    {
        const unsigned c = ImGui::GetColorU32(vec4(can_drag ? theme.text_muted : theme.border));
        ImDrawList *dl = ImGui::GetWindowDrawList();
        for (int k = -1; k <= 1; ++k) {
            const float y = h.y + 21.0f + static_cast<float>(k) * 4.0f;
            dl->AddLine(ImVec2(h.x + 7.0f, y), ImVec2(h.x + 21.0f, y), c, 1.5f);
        }
    }
    if (can_drag) {
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (ImGui::BeginDragDropSource()) {
            ImGui::SetDragDropPayload("NETPLAY_MEMBER_SLOT", &seat, sizeof seat);
            char slot[16];
            std::snprintf(slot, sizeof slot, "%s%d", view.prefix, row + 1);
            ImGui::TextUnformatted(slot);
            np_peer_text(nullptr, p.name);
            if (p.host) ImGui::TextUnformatted("Host");
            else if (view.spectator_table) ImGui::TextUnformatted("Watching");
            else text_colored(theme.good, "Connected");
            ImGui::EndDragDropSource();
        }
    }
    // "Slot".
    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(top + (42.0f - font_size) * 0.5f);
    char slot[16];
    std::snprintf(slot, sizeof slot, "%s%d", view.prefix, row + 1);
    ImGui::TextUnformatted(slot);
    // "Player".
    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(top + (42.0f - font_size) * 0.5f);
    if (occupied) {
        np_draw_country_flag(theme, p.country);
        np_peer_text(nullptr, p.name);
        if (!p.self) np_player_menu(m, theme, p.account_id, p.name, nullptr);
        if (np_is_psx(m) && !view.spectator_table && seat == 1 && np->offer_memory_card)
            draw_p2_card(m, theme, np, p, hosting);
    } else {
        text_colored(theme.text_muted, view.spectator_table ? "Open seat" : "Open slot");
    }
    // "Status".
    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(top + (42.0f - font_size) * 0.5f);
    if (occupied) draw_status_cell(m, theme, view, p);
    else text_colored(theme.text_muted, "Waiting");
    // "Latency".
    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(top + (42.0f - font_size) * 0.5f);
    if (occupied && !p.self && p.rtt_ms >= 0) {
        char ms[24];
        std::snprintf(ms, sizeof ms, "%d ms", p.rtt_ms);
        ImGui::TextUnformatted(ms);
    } else {
        text_colored(theme.text_muted, "\xE2\x80\x94");
    }
    // "Kick".
    ImGui::TableNextColumn();
    ImGui::SetCursorPosY(top + 4.0f);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                         std::max(0.0f, (ImGui::GetContentRegionAvail().x - 34.0f) * 0.5f));
    const bool can_kick = occupied && hosting && !p.host && np->kick;
    char boot[16];
    emoji_display("\xF0\x9F\xA5\xBE", boot, sizeof boot);
    // The boot is wider than the 34-pixel square leaves inside the theme's
    // frame padding; the square keeps its size and the boot its whole width.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, 2.0f));
    if (can_kick) {
        std::string label = std::string(boot) + "##kick";
        if (ImGui::Button(label.c_str(), ImVec2(34.0f, 34.0f))) np->kick(np->user, seat);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Kick player");
    } else {
        ImGui::BeginDisabled(true);
        std::string label = std::string(boot) + "##kick_off";
        ImGui::Button(label.c_str(), ImVec2(34.0f, 34.0f));
        ImGui::EndDisabled();
        const char *why = !hosting    ? "Only the host can kick"
                          : !occupied ? (view.spectator_table ? "Open seat" : "Open slot")
                          : p.host    ? "Cannot kick the host"
                                      : "Kick unavailable";
        np_tooltip(why);
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
}

// ---- Match settings ------------------------------------------------------------

namespace {

const char *const kDelayHelp =
    "Committed input delay D (send lead / buffer).\n\nWith rollback (Disable Rollback "
    "off), auto D from max peer RTT (\xC2\xA7"
    "59/\xC2\xA7"
    "60 WAN-aware):\n  "
    "0\xE2\x80\x93"
    "50 ms \xE2\x86\x92 4, 50\xE2\x80\x93"
    "80 \xE2\x86\x92 5, "
    "80\xE2\x80\x93"
    "120 \xE2\x86\x92 7,\n  120\xE2\x80\x93"
    "160 \xE2\x86\x92 8, "
    "160\xE2\x80\x93"
    "200 \xE2\x86\x92 9, 200+ \xE2\x86\x92 10.\nForced TURN floors at 6 "
    "(lobby RTT underestimates the relay path).\n\nWith delay-sync (Disable Rollback on), "
    "auto D covers the input/confirmation round trip plus a 3-frame jitter pad:\n  D = "
    "ceil(RTT_ms * 60 / 1000) + 3  (min 4, max 20)\n\nToo low stalls when packets arrive "
    "late. Too high adds input lag for everyone.";

const char *const kPredictionHelp =
    "How far ahead of the remote tip a peer may invent hold-last inputs before stalling "
    "(phase_lock).\n\nTip: prediction should be 4 + delay.\n\nAuto (checkbox off): P = 4 "
    "+ D (clamped 6..16).\nManual: keep the same relationship unless you are deliberately "
    "tuning.\n\nOutside this window the fast peer freezes until the buffer refills; "
    "sustained freezes raise delay.";

// One "Manual ..." row: the label, the checkbox that lets the host fix the
// value, the frame field (kept in 2..`most` and sent after every change and
// when editing ends) and its help button. `locked` greys checkbox and field.
void frames_row(const LauncherTheme &theme, const char *label, bool locked, const char *check_id,
                bool *manual, const char *check_tip, const char *field_id, int *value, int most,
                void (*send)(void *, int), void *user, const char *help_id, const char *help) {
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    text_colored(theme.text_muted, "(frames)");
    ImGui::BeginDisabled(locked);
    ImGui::Checkbox(check_id, manual);
    np_tooltip(check_tip);
    ImGui::SameLine();
    ImGui::BeginDisabled(!*manual);
    ImGui::SetNextItemWidth(140.0f);
    if (ImGui::InputInt(field_id, value, 1) || ImGui::IsItemDeactivatedAfterEdit()) {
        *value = std::clamp(*value, 2, most);
        if (send) send(user, *value);
    }
    ImGui::EndDisabled();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::SmallButton(help_id);
    np_tooltip(help);
}

}  // namespace

void draw_lobby_match_settings(LauncherModel *m, const LauncherTheme &theme,
                               const RecompLauncherCNetplayCallbacks *np, bool hosting) {
    text_colored(theme.accent2, "MATCH SETTINGS");
    if (!hosting) {
        ImGui::SameLine();
        text_colored(theme.text_muted, " (set by the host)");
    }
    if (!hosting || !g_lobby_settings_synced) {
        if (hosting) g_lobby_settings_synced = true;
        if (np->input_delay) m->input_delay = std::clamp(np->input_delay(np->user), 2, 20);
        if (np->input_prediction)
            m->input_prediction = std::clamp(np->input_prediction(np->user), 2, 16);
        if (np->rollback_enabled) m->rollback = np->rollback_enabled(np->user) != 0;
    }
    ImGui::BeginDisabled(!hosting);
    const int types = np->connection_type_count ? np->connection_type_count(np->user) : 0;
    if (types >= 1 && np->connection_type_get && np->connection_type) {
        const int cur = np->connection_type(np->user);
        const char *note = np->connection_type_note ? np->connection_type_note(np->user) : nullptr;
        const char *preview = "Unsupported connection type";
        float widest = ImGui::CalcTextSize(preview).x;
        for (int i = 0; i < types; ++i) {
            int id = 0;
            const char *name = np->connection_type_get(np->user, i, &id);
            if (empty(name)) continue;
            if (id == cur) preview = name;
            widest = std::max(widest, ImGui::CalcTextSize(name).x);
        }
        std::string label = empty(note) ? "Connection type" : note;
        label += "##connection_type";
        // Wide enough for every name, so none is cut in the closed combo.
        const ImGuiStyle &style = ImGui::GetStyle();
        ImGui::SetNextItemWidth(std::max(ImGui::CalcItemWidth(), widest + ImGui::GetFrameHeight() +
                                                                     style.FramePadding.x * 2.0f));
        if (ImGui::BeginCombo(label.c_str(), preview)) {
            for (int i = 0; i < types; ++i) {
                int id = 0;
                const char *name = np->connection_type_get(np->user, i, &id);
                if (empty(name)) continue;
                ImGui::PushID(i);
                if (ImGui::Selectable(name, id == cur) && np->set_connection_type)
                    np->set_connection_type(np->user, id);
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    }
    frames_row(theme, "Manual Input Delay", false, "##manual_input_delay", &m->manual_input_delay,
               "Off (default): at match start the host sets input delay from the highest peer "
               "latency in the lobby.\n\nOn: use the frame value to the right for every player.",
               "##lobby_input_delay", &m->input_delay, 20, np->set_input_delay, np->user,
               "?##input_delay_help", kDelayHelp);
    frames_row(theme, "Manual Input Prediction", !m->rollback, "##manual_input_prediction",
               &m->manual_input_prediction,
               "Rollback invent runway P. Off (default): host sets P from peer RTT at match "
               "start. On: use the frame value to the right.\n\nLocked when Disable Rollback "
               "is on (delay-sync).",
               "##lobby_input_prediction", &m->input_prediction, 16, np->set_input_prediction,
               np->user, "?##input_prediction_help", kPredictionHelp);
    // Only where the seats past the second sit on a multitap.
    const bool multitap_layout = m->settings.Multitap != 0 || m->fixed_port_type != 2;
    if (np_is_psx(m) && m->player_count > 2 && multitap_layout) {
        bool on = np->multitap_analog ? np->multitap_analog(np->user) != 0
                                      : m->settings.MultitapAnalog != 0;
        if (ImGui::Checkbox("Multitap analog (hack)", &on)) {
            m->settings.MultitapAnalog = on ? 1 : 0;
            if (np->set_multitap_analog) np->set_multitap_analog(np->user, on ? 1 : 0);
        }
        np_tooltip(
            "Host-enforced DualShock sticks on multitap tap seats for this match "
            "(match_caps.multitap_analog). Off = faithful digital taps. Peers apply the host "
            "setting at launch.");
    }
    ImGui::EndDisabled();
}

// ---- Room panel, chat, picker, cartridges ----------------------------------------

void draw_lobby_room_panel(LauncherModel *m, const LauncherTheme &theme,
                           const RecompLauncherCNetplayCallbacks *np) {
    text_colored(theme.accent2, "ROOM");
    if (!m->lan_lobby) {
        text_colored(theme.text_muted, "Lobby Server");
        char url[256];
        const char *from = np->lobby_url ? np->lobby_url(np->user) : nullptr;
        copy_str(url, sizeof url,
                 !empty(from) ? from : (m->lobby_url[0] ? m->lobby_url : "lobby server"));
        ImGui::SetNextItemWidth(-1.0f);
        np_copyable_readonly_input("##lobby_server", url, sizeof url, theme);
        char relay[200] = "";
        if (np->relay_info && np->relay_info(np->user, relay, sizeof relay) && relay[0]) {
            relay[sizeof relay - 1] = 0;
            copy_str(m->relay_text, sizeof m->relay_text, relay);
            text_colored(theme.text_muted, "Match Relay");
            text_wrapped_colored(theme.text, m->relay_text);
        }
        return;
    }
    char ip[64] = "";
    char port[16] = "7777";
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
    ImGui::SameLine(w - 96.0f);
    text_colored(theme.text_muted, "Port");
    ImGui::SetNextItemWidth(w - 96.0f - 8.0f);
    np_copyable_readonly_input("##lobby_ip", ip, sizeof ip, theme);
    ImGui::SameLine(w - 96.0f);
    ImGui::SetNextItemWidth(96.0f);
    np_copyable_readonly_input("##lobby_port", port, sizeof port, theme);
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

void draw_lobby_chat(LauncherModel *m, const LauncherTheme &theme,
                     const RecompLauncherCNetplayCallbacks *np, bool in_tab) {
    if (!np->chat_send || !np->chat_count || !np->chat_get) {
        text_colored(theme.accent2, "CHAT");
        text_wrapped_colored(theme.text_muted, "This build does not have lobby chat.");
        return;
    }
    ChatPanelIo io{const_cast<RecompLauncherCNetplayCallbacks *>(np), lobby_send, lobby_count,
                   lobby_get};
    int seen = static_cast<int>(m->lobby_chat_seen);
    draw_chat_panel(m, theme, io, "lobby_chat", in_tab ? nullptr : "CHAT",
                    "Say hello \xE2\x80\x94 everyone in the room sees this.",
                    "Message the lobby\xE2\x80\xA6", "Chat is not available in this room.",
                    m->lobby_chat_input, sizeof m->lobby_chat_input, &seen, &m->lobby_chat_refocus);
    m->lobby_chat_seen = static_cast<uint32_t>(seen);
}

void lobby_pick_game_rom(LauncherModel *m) {
    if (!m) return;
    char title[64];
    std::snprintf(title, sizeof title, "Select %s", label_of(m));
    const char *const *patterns = nullptr;
    int count = 0;
    const char *desc = nullptr;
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

void draw_cartridge_library(LauncherModel *m, bool embedded) {
    const RecompLauncherCCartridgeLibrary *lib = m ? m->cartridge_library : nullptr;
    if (!lib) return;
    if (!embedded) {
        if (!ImGui::CollapsingHeader("Cartridges",
                                     ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_Framed))
            return;
    }
    ImGui::PushID("room_cartridges");
    const bool busy = lib->busy && lib->busy(lib->user);
    ImGui::BeginDisabled(busy);
    for (int i = 0; i < static_cast<int>(lib->cartridge_count) && lib->cartridge_get; ++i) {
        char name[96] = "";
        char path[4096] = "";
        int verified = 0;
        if (!lib->cartridge_get(lib->user, i, name, sizeof name, path, sizeof path, &verified))
            continue;
        name[sizeof name - 1] = 0;
        ImGui::PushID(i);
        const std::string row =
            std::string(name) + ": " + (verified ? "Verified" : "Select cartridge");
        ImGui::TextUnformatted(row.c_str());
        ImGui::SameLine();
        if (ImGui::SmallButton("Browse") && lib->set_cartridge_path) {
            ui_pick_file(m, name, {"*.gb", "*.gbc"}, "Game Boy cartridge", [lib, i](const char *p) {
                if (p) lib->set_cartridge_path(lib->user, i, p);
            });
        }
        ImGui::PopID();
    }
    if (lib->game_and_save_text) {
        ImGui::TextUnformatted("My game and save");
        const char *t = lib->game_and_save_text(lib->user);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(t ? t : "");
        ImGui::PopTextWrapPos();
    } else {
        const int game = lib->game_index ? lib->game_index(lib->user) : 0;
        std::string preview = "No cartridge";
        std::vector<std::pair<int, std::string>> slots;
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
                ImGui::PushID(s.first);
                if (ImGui::Selectable(s.second.c_str(), game == s.first + 1) && lib->select_game)
                    lib->select_game(lib->user, s.first + 1);
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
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

void seat_table(LauncherModel *m, const LauncherTheme &theme,
                const RecompLauncherCNetplayCallbacks *np, const char *id, LobbySeatView &view,
                int first, int last, const LobbySeatView *tables, int count, bool hosting) {
    const ImGuiTableFlags flags =
        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingStretchProp;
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

void draw_seats_panel(LauncherModel *m, const LauncherTheme &theme,
                      const RecompLauncherCNetplayCallbacks *np, LobbySnapshot &snap) {
    text_colored(theme.accent2, "PLAYERS");
    ImGui::SameLine();
    char seated[48];
    std::snprintf(seated, sizeof seated, "  %d / %d seated", snap.seated_count, snap.seat_slots);
    text_colored(theme.text_muted, seated);
    if (m->netplay_status[0]) text_wrapped_colored(theme.warn, m->netplay_status);
    LobbySeatView tables[2] = {{snap.seats, snap.seat_occupied, snap.seat_slots, 0, false, "P"},
                               {snap.spectators, snap.spectator_occupied, snap.spectator_slots,
                                snap.spectator_base, true, "S"}};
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
        seat_table(m, theme, np, "lobby_players_b", tables[0], 2, std::min(snap.seat_slots, 4),
                   tables, count, snap.hosting);
        if (snap.seat_slots < 3 ||
            (!snap.seat_occupied[2] && (snap.seat_slots == 3 || !snap.seat_occupied[3])))
            text_colored(theme.text_muted,
                         "Console B is empty \xE2\x80\x94 the match will start as a standard "
                         "2-player race.");
    }
    if (np_is_psx(m) && snap.seat_occupied[1] && np->offer_memory_card) {
        const LobbyPeer &p2 = snap.seats[1];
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
        int host_seat = -1;
        for (int s = 0; s < snap.seat_slots; ++s)
            if (snap.seat_occupied[s] && snap.seats[s].host) host_seat = s;
        if (host_seat >= 0) {
            const char *tail =
                "\nNote: Save states are not cross compatible with SCPH1001 and "
                "OpenBIOS sessions";
            const LobbyPeer &h = snap.seats[host_seat];
            bool lacking = false;
            for (int s = 0; s < snap.seat_slots; ++s)
                if (snap.seat_occupied[s] &&
                    (!snap.seats[s].bios_known || !snap.seats[s].has_scph_dump))
                    lacking = true;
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
        line.account_id[sizeof line.account_id - 1] = 0;
        fetched = true;
        newest = line.seq;
        if (!line.own && !line.system && recomp_moderation_level(line.account_id) == 0)
            visible = line.seq;
    }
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

void draw_side_panel(LauncherModel *m, const LauncherTheme &theme,
                     const RecompLauncherCNetplayCallbacks *np, bool tabs) {
    if (!tabs) {
        draw_lobby_chat(m, theme, np, false);
        return;
    }
    const bool unread = chat_unread(m, np);
    const char *labels[2] = {"Cartridges", unread ? "Chat \xE2\x80\xA2" : "Chat"};
    static const VuiTabIcon kNoIcons[2] = {{1}, {1}};
    m->lobby_side_tab = vui_tab_rows("lobby_side_tabs", 2, m->lobby_side_tab == 1 ? 1 : 0, labels,
                                     nullptr, ImGui::GetContentRegionAvail().x,
                                     dash_tabs_look(theme), 2, 0, kNoIcons, nullptr);
    if (m->lobby_side_tab == 1) draw_lobby_chat(m, theme, np, true);
    else draw_cartridge_library(m, true);
}

void draw_room_dialogs(LauncherModel *m, const LauncherTheme &theme,
                       const RecompLauncherCNetplayCallbacks *np, const LobbySnapshot &snap) {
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
        if (np->swap_request(np->user, name, sizeof name, &seat)) {
            name[sizeof name - 1] = 0;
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
                s_swap_decline_until = ImGui::GetTime() + 30.0;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    if (snap.cannot_launch) {
        if (!s_lobby_rom_dismissed && !g_picker.open) ImGui::OpenPopup("Game ROM needed");
    } else {
        s_lobby_rom_dismissed = false;
    }
    if (ImGui::BeginPopupModal("Game ROM needed", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        if (!snap.cannot_launch) ImGui::CloseCurrentPopup();
        const char *title = empty(m->title) ? "this game" : m->title;
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520.0f);
        char text[512];
        std::snprintf(text, sizeof text,
                      "Every player runs the match from their own copy of %s. Select your %s so "
                      "the match can start.",
                      title, label_of(m));
        ImGui::TextUnformatted(text);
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
    if (!m->lobby_mods_open && !snap.cannot_launch)
        draw_lobby_mod_files_popup(m, theme, np, snap.hosting);
}

}  // namespace

void draw_lobby(LauncherModel *m, const LauncherTheme &theme) {
    if (!np_table_on(m)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    draw_netplay_view(m);
    if (np->poll) np->poll(np->user);
    np_ingest_last_error(m, np);
    if (np_is_psx(m) && np->offer_memory_card)
        np->offer_memory_card(np->user, np_local_card_flag(m), -1);
    if (np->set_local_ready) {
        const RecompLauncherCCartridgeLibrary *lib = m->cartridge_library;
        const bool ready = launcher_model_can_launch(m) &&
                           (!lib || !lib->cartridges_ready || lib->cartridges_ready(lib->user));
        np->set_local_ready(np->user, ready ? 1 : 0);
    }
    if (np->launch_pending && np->launch_pending(np->user)) np_try_launch(m);
    const bool inside = np->in_lobby ? np->in_lobby(np->user) != 0 : m->lan_lobby;
    if (!inside) {
        text_colored(theme.text_muted, "Leaving lobby\xE2\x80\xA6");
        return;
    }
    LobbySnapshot snap;
    np_lobby_snapshot(m, np, &snap);
    const bool tabs = m->cartridge_library && m->cartridge_library->transfer_pak;
    const float w = ImGui::GetContentRegionAvail().x;
    const bool wide = w >= 920.0f;
    // Side by side the seats panel is a region of its own; stacked it grows
    // with its content so the side panel follows right below it.
    if (wide) {
        ImGui::BeginChild("lobby_seats", ImVec2(w - 400.0f, 0.0f));
    } else {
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
    ImGui::BeginChild("lobby_side",
                      ImVec2(wide ? 380.0f : w, wide ? 0.0f : (tabs ? 520.0f : 320.0f)));
    draw_side_panel(m, theme, np, tabs);
    ImGui::EndChild();
    draw_room_dialogs(m, theme, np, snap);
}
