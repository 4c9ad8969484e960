// One row of the lobby room's seat tables and the Lobby Settings' MATCH
// SETTINGS section. A row is the drop target of the drag moves (the host
// moves anyone, a guest asks for a seat or a swap), shows the peer's status
// with its reason on hover, the kick button and, for the PlayStation's seat
// 1, the P2 memory-card toggle; the section holds the connection type, the
// manual input delay and prediction rows and the multitap option.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/netplay/netplay.h"

using namespace views_detail;

namespace {

bool empty(const char *s) { return !s || !*s; }

// Limits a message to what fits into 160 bytes before it goes to the model's status, which
// draw_seats_panel shows above the seat tables.
void status_cut(LauncherModel *m, const char *text) {
    char cut[160];
    copy_str(cut, sizeof cut, text);
    copy_str(m->netplay_status, sizeof m->netplay_status, cut);
}

// A row the local player may drag.
bool row_draggable(const LobbyPeer &p, bool occupied, bool hosting,
                   const RecompLauncherCNetplayCallbacks *np) {
    // An empty row cannot be dragged, and somebody else's only by the host. The player's own row
    // needs one way to move: the host's move, a seat request or a swap request. A handle that
    // fails this is still drawn, in the border colour.
    if (!occupied) return false;
    if (!p.self) return hosting && np->move_player;
    return (hosting && np->move_player) || np->request_seat || np->request_swap;
}

// Carries out a drop: b is the seat the drag started from, and row is the target within view.
// Somebody else is moved by the host directly. The player's own row becomes a move, a swap request
// or a seat request, depending on who is involved and whether the target is taken. Failures end up
// as status text, and a drop that makes no sense is ignored.
void drop_on_row(LauncherModel *m, const RecompLauncherCNetplayCallbacks *np,
                 const LobbySeatView &view, int row, const LobbySeatView *tables, int count,
                 bool hosting, int b) {
    // The target in the numbering shared by both tables, to be comparable with b: row 1 of a table
    // with base 4 is seat 5.
    const int t = view.base + row;
    const LobbySeatView *d = nullptr;
    // Finds the table whose range holds b. A seat number that fits no table, for example because
    // the room shrank during the drag, leaves d null and the drop is ignored, as is a drop on the
    // same seat.
    for (int i = 0; i < count && !d; ++i)
        if (b >= tables[i].base && b < tables[i].base + tables[i].count) d = &tables[i];
    if (!d || b == t) return;
    // The inverse of base plus row: seat 5 of a table with base 4 is its rows[1]. The range check
    // above keeps this index within the table.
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
    // Another person's row moves only for the host; for a guest this branch returns without a
    // message. A non-zero result of move_player is a failure.
    if (!p.self) {
        if (hosting && np->move_player && np->move_player(np->user, b, t) != 0) move_failed();
        return;
    }
    const char *no_spectate =
        "This room cannot run the match with the host in the spectator table.";
    // The host's own move into, out of or within the spectator table. If the room allows a
    // watching host, move_player does it directly. If not, a target among the spectators is
    // refused, while the way back to a player seat continues with the normal requests below.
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
        // A spectator dropped on the host's seat asks for a swap that would put the host among the
        // spectators, so it is subject to the same rule as the host's own move there.
        if (!spectator_rule) {
            status_cut(m, no_spectate);
            return;
        }
    }
    // What is left is the player's own row, including a host who changes between player seats. A
    // taken target needs the other person's consent through a swap request; a free one takes a
    // seat request.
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
    // The first match decides the label, so a peer who lacks two mods and one file reads "Needs
    // mods", and the host reads "Host" even at the spectator table. Missing mods or files count
    // only once mods_known is set.
    if (p.host) text_colored(theme.good, "Host");
    else if (view.spectator_table) text_colored(theme.text_muted, "Watching");
    else if (p.mods_known && p.missing_mods > 0) text_colored(theme.warn, "Needs mods");
    else if (p.mods_known && p.missing_files > 0) text_colored(theme.warn, "Needs files");
    else if (!p.ready) text_colored(theme.warn, "Not ready");
    else text_colored(theme.good, "Connected");
    // The hover test refers to the item drawn last, the status text, so nothing may be drawn
    // between the two.
    if (!ImGui::IsItemHovered()) return;
    if (view.spectator_table) {
        ImGui::SetTooltip("%s", "Runs the match in sync. Its controllers do not reach the game.");
    } else if (!p.host && !p.ready &&
               (!p.mods_known || (p.missing_mods == 0 && p.missing_files == 0))) {
        ImGui::SetTooltip("%s", "Has not selected their copy of the game yet.");
    } else if (!p.host && p.mods_known && p.missing_mods == 0 && p.missing_files > 0) {
        // The labels are passed as an argument to "%s", so a percent sign in one of them is not
        // taken for a format code.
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
    // Without the callback guest cards count as allowed, as in draw_seats_panel, whose note about
    // P2's card rests on the same conditions as card_in below.
    const bool allowed = np->guest_cards_allowed ? np->guest_cards_allowed(np->user) != 0 : true;
    const bool card_in = p.card_capable && p.has_card && p.card_offered && allowed;
    bool clickable;
    // A click must have something to change. P2 can switch their own card at any time. The host
    // can lift the ban, or turn off a card that is offered, but cannot offer it for P2. If there
    // is no usable card, only lifting the ban is left, and only for the host.
    if (p.card_capable && p.has_card)
        clickable = p.self || (hosting && (!allowed || p.card_offered));
    else clickable = hosting && !allowed;
    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The button supplies the area of 26 by 18 pixels for hovering and clicking; the icon is
    // painted over it as a square of 14, filled while the card is in and an outline otherwise.
    ImGui::InvisibleButton("##p2_memcard", ImVec2(26.0f, 18.0f));
    const unsigned c = ImGui::GetColorU32(vec4(card_in ? theme.good : theme.text_muted));
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 a(at.x + 6.0f, at.y + 2.0f), b(at.x + 20.0f, at.y + 16.0f);
    if (card_in) dl->AddRectFilled(a, b, c, 2.0f);
    else dl->AddRect(a, b, c, 2.0f);
    const bool hovered = ImGui::IsItemHovered();
    if (hovered && clickable && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        // P2 flips the offer, while the host flips the permission: off when the card is in, on
        // when it was banned. A host who sits in this seat takes the first branch and so changes
        // the offer.
        if (p.self) np->offer_memory_card(np->user, np_local_card_flag(m), p.card_offered ? 0 : 1);
        else if (np->set_guest_cards_allowed)
            np->set_guest_cards_allowed(np->user, card_in ? 0 : 1);
    }
    if (!hovered) return;
    char tip[512];
    // The texts follow the state from the outside in: card in use, banned by the host, launcher
    // not capable, card present but not offered, and finally no card at all. Each branch relies on
    // the earlier ones having failed.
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
    // The text holds a peer's name, so it is passed through "%s" and not as the format itself.
    ImGui::SetTooltip("%s", tip);
}

}  // namespace

// Gate for the PlayStation parts of the room: the card icon, the BIOS note and the multitap
// option. A missing profile or id counts as another system.
bool np_is_psx(const LauncherModel *m) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0;
}

// Draws one seat as a table row and reacts to drops, drags and kicks on it. It expects an open
// table of six columns, as seat_table sets up. A selectable across the whole row goes in first as
// the drop target, and the handle, texts and buttons are placed on top of it.
void draw_lobby_seat_row(LauncherModel *m, const LauncherTheme &theme,
                         const RecompLauncherCNetplayCallbacks *np, const LobbySeatView &view,
                         int row, const LobbySeatView *tables, int table_count, bool hosting,
                         float font_size) {
    const LobbyPeer &p = view.rows[row];
    const bool occupied = view.occupied[row];
    const int seat = view.base + row;
    // The shared seat number scopes the fixed item names below, which are the same in each row.
    ImGui::PushID(seat);
    ImGui::TableNextRow(0, 42.0f);
    ImGui::TableNextColumn();
    // The selectable moves the cursor down by a whole row, so each cell goes back to this height
    // before it draws.
    const float top = ImGui::GetCursorPosY();
    // Spanning all columns lets a drop land anywhere in the row. The overlap flag lets the items
    // drawn later over it, such as the drag handle and the kick button, still receive the mouse.
    ImGui::Selectable("##member_row_drop", false,
                      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap,
                      ImVec2(0.0f, 42.0f));
    if (ImGui::BeginDragDropTarget()) {
        bool dropped = false;
        // The type name and the int payload have to match what the drag source further down sends;
        // the value is the seat where the drag began.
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
    // Only this handle starts a drag, not the rest of the row. BeginDragDropSource attaches to the
    // last item, so no other item may come between the button and that call.
    ImGui::InvisibleButton("##member_drag_handle", ImVec2(28.0f, 42.0f));
    {
        const unsigned c = ImGui::GetColorU32(vec4(can_drag ? theme.text_muted : theme.border));
        ImDrawList *dl = ImGui::GetWindowDrawList();
        // Three short lines around the middle of the 42-pixel row, at 17, 21 and 25 pixels from
        // its top.
        for (int k = -1; k <= 1; ++k) {
            const float y = h.y + 21.0f + static_cast<float>(k) * 4.0f;
            dl->AddLine(ImVec2(h.x + 7.0f, y), ImVec2(h.x + 21.0f, y), c, 1.5f);
        }
    }
    if (can_drag) {
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (ImGui::BeginDragDropSource()) {
            // ImGui copies the payload, so handing over the address of a local is enough. What is
            // drawn until EndDragDropSource is the preview that follows the mouse.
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
    // Centres a line of text in the row: a font size of 18 leaves (42 - 18) / 2 = 12 pixels above
    // it. The next cells do the same.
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
        // The card icon belongs to P2 alone, seat 1 of the player table, and is left out where the
        // engine has no memory-card callback.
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
    // The player's own row has no latency to show, and a negative value means that none is known;
    // both get a dash.
    if (occupied && !p.self && p.rtt_ms >= 0) {
        char ms[24];
        std::snprintf(ms, sizeof ms, "%d ms", p.rtt_ms);
        ImGui::TextUnformatted(ms);
    } else {
        text_colored(theme.text_muted, "\xE2\x80\x94");
    }
    // "Kick".
    ImGui::TableNextColumn();
    // The 34-pixel button leaves 8 pixels of the 42-pixel row, 4 above and 4 below. The next line
    // centres it across the column and does not go below 0, so a narrow column cannot push it to
    // the left.
    ImGui::SetCursorPosY(top + 4.0f);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                         std::max(0.0f, (ImGui::GetContentRegionAvail().x - 34.0f) * 0.5f));
    const bool can_kick = occupied && hosting && !p.host && np->kick;
    char boot[16];
    emoji_display_or("\xF0\x9F\xA5\xBE", "X", boot, sizeof boot);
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
        // The reasons are tried in the order in which can_kick fails. The last one is reached only
        // by a host looking at another seated player, which leaves a missing kick callback.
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

// The pieces are split on purpose: a hex escape takes in all hex digits that follow, so the dash
// bytes and a "50" right after them would merge into one escape. Keep the breaks when editing. The
// text only describes the automatic values, which are not computed here; by its delay-sync
// formula, 100 ms gives 6 + 3 = 9 frames.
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

// The text ties P to D: a delay of 7 gives a prediction of 11, and a delay of 14 is held at 16.
// The manual field accepts 2 to 16 and does not enforce the relation.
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
    // Two disabled blocks are nested: the outer one greys checkbox and field while the row is
    // locked, the inner one only the field while the value is automatic. Each needs its own
    // EndDisabled.
    ImGui::BeginDisabled(locked);
    // The box changes only the flag behind the pointer; nothing is sent until the frame field
    // itself is edited.
    ImGui::Checkbox(check_id, manual);
    np_tooltip(check_tip);
    ImGui::SameLine();
    ImGui::BeginDisabled(!*manual);
    ImGui::SetNextItemWidth(140.0f);
    // Reacts to a changed value as well as to the end of an edit. The clamp comes before the send,
    // so others do not receive a number outside the range: with a limit of 20, an entry of 50 is
    // sent as 20 and an entry of 0 as 2.
    if (ImGui::InputInt(field_id, value, 1) || ImGui::IsItemDeactivatedAfterEdit()) {
        *value = std::clamp(*value, 2, most);
        if (send) send(user, *value);
    }
    ImGui::EndDisabled();
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Stands outside both disabled blocks of the row, so locking the row does not grey the help.
    ImGui::SmallButton(help_id);
    np_tooltip(help);
}

}  // namespace

// Draws the settings from copies in the model and sends each edit through its callback. Guests see
// the same section greyed out, with values read from the engine.
void draw_lobby_match_settings(LauncherModel *m, const LauncherTheme &theme,
                               const RecompLauncherCNetplayCallbacks *np, bool hosting) {
    text_colored(theme.accent2, "MATCH SETTINGS");
    if (!hosting) {
        ImGui::SameLine();
        text_colored(theme.text_muted, " (set by the host)");
    }
    // A guest's copies are refreshed on each frame, so the host's changes show up. The host loads
    // them once, until g_lobby_settings_synced is cleared again; reading them each frame would
    // overwrite a number while it is being typed. The clamps use the same limits as the two rows
    // below.
    if (!hosting || !g_lobby_settings_synced) {
        if (hosting) g_lobby_settings_synced = true;
        if (np->input_delay) m->input_delay = std::clamp(np->input_delay(np->user), 2, 20);
        if (np->input_prediction)
            m->input_prediction = std::clamp(np->input_prediction(np->user), 2, 16);
        if (np->rollback_enabled) m->rollback = np->rollback_enabled(np->user) != 0;
    }
    ImGui::BeginDisabled(!hosting);
    const int types = np->connection_type_count ? np->connection_type_count(np->user) : 0;
    // The combo needs at least one type and both query callbacks. Without set_connection_type it
    // still shows the current type, but choosing another has no effect.
    if (types >= 1 && np->connection_type_get && np->connection_type) {
        const int cur = np->connection_type(np->user);
        const char *note = np->connection_type_note ? np->connection_type_note(np->user) : nullptr;
        // Stays in place if no listed type has the current id, and counts towards the width, so it
        // fits as well.
        const char *preview = "Unsupported connection type";
        float widest = ImGui::CalcTextSize(preview).x;
        for (int i = 0; i < types; ++i) {
            int id = 0;
            const char *name = np->connection_type_get(np->user, i, &id);
            if (empty(name)) continue;
            if (id == cur) preview = name;
            widest = std::max(widest, ImGui::CalcTextSize(name).x);
        }
        // The callback's note, if there is one, replaces the caption. The part after ## is not
        // displayed and only serves as the ID.
        std::string label = empty(note) ? "Connection type" : note;
        label += "##connection_type";
        // Wide enough for every name, so none is cut in the closed combo.
        const ImGuiStyle &style = ImGui::GetStyle();
        // Adds the arrow button, one frame height, and the padding on both sides to the widest
        // name: 150 + 24 + 2 * 6 gives 186. A default width larger than that is kept.
        ImGui::SetNextItemWidth(std::max(ImGui::CalcItemWidth(), widest + ImGui::GetFrameHeight() +
                                                                     style.FramePadding.x * 2.0f));
        if (ImGui::BeginCombo(label.c_str(), preview)) {
            for (int i = 0; i < types; ++i) {
                int id = 0;
                const char *name = np->connection_type_get(np->user, i, &id);
                if (empty(name)) continue;
                // The list index keeps entries apart even if two types carry the same name; what
                // is sent is the type's id, not this index.
                ImGui::PushID(i);
                if (ImGui::Selectable(name, id == cur) && np->set_connection_type)
                    np->set_connection_type(np->user, id);
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    }
    // The delay applies with and without rollback, so this row is not locked. Its limit of 20
    // matches the clamp used when the value is loaded.
    frames_row(theme, "Manual Input Delay", false, "##manual_input_delay", &m->manual_input_delay,
               "Off (default): at match start the host sets input delay from the highest peer "
               "latency in the lobby.\n\nOn: use the frame value to the right for every player.",
               "##lobby_input_delay", &m->input_delay, 20, np->set_input_delay, np->user,
               "?##input_delay_help", kDelayHelp);
    // Prediction has a meaning only with rollback, so the row is locked when that is off. The
    // limit is 16 here, as in the clamp above.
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
        // The engine's value takes precedence over the saved setting, so guests see what the host
        // has set. A change is written to both, the setting and the engine.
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
    // Ends the block that greys the whole section for guests; nothing above returns early, so it
    // is reached on each call.
    ImGui::EndDisabled();
}
