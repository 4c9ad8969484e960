// The dashboard's controller panel: the player tabs, the chosen player's
// panel (or, on consoles that lay players out as cards, its card) with the
// pad picture, device type, input source, "Configure" and status, the pak
// card beside it, a built-in controller in place of its player, and the
// peripheral rows under it all.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input/binds/launcher_binds.h"
#include "input/binds/launcher_binds_model.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/netplay/netplay.h"
#include "launcher/shell/settings/bind_store.h"
#include "launcher/shell/settings/panels_controller.h"
#include "launcher/shell/settings/settings_views.h"

namespace {

using views_detail::vec4;

// Needs a non-null model, while a missing profile or id simply matches nothing.
bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

bool card_layout(const LauncherModel *m) { return m->profile && m->profile->card_tabs; }

// On these consoles the player panel reports whether the gamepad is really plugged in. On the
// others a chosen source already counts as connected.
bool status_by_pad(const LauncherModel *m) {
    const char *id = m->profile ? m->profile->id : nullptr;
    return lps_streq_ci(id, "saturn") || lps_streq_ci(id, "sega saturn") ||
           lps_streq_ci(id, "wii") || lps_streq_ci(id, "nintendowii") ||
           lps_streq_ci(id, "gamecube") || lps_streq_ci(id, "gcn");
}

// Counts the low eight bits, one for each possible port: a mask of binary 1010 gives 2. Higher
// bits are ignored, as in tab_player.
int popcount8(uint32_t mask) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += (mask >> i) & 1;
    return n;
}

// A non-zero port mask decides alone. The visible player count is asked for only when there is no
// mask.
int tab_count(const LauncherModel *m) {
    return m->port_mask ? popcount8(m->port_mask) : launcher_model_visible_player_count(m);
}

// The player shown by tab k: the k-th set bit of the port mask, else k.
int tab_player(const LauncherModel *m, int k) {
    // Tab numbers and player numbers differ once a mask has gaps. With binary 1010, tab 0 is
    // player index 1 and tab 1 is player index 3.
    if (!m->port_mask) return k;
    for (int i = 0, seen = 0; i < 8; ++i)
        if ((m->port_mask >> i) & 1) {
            if (seen == k) return i;
            ++seen;
        }
    // Reached when k is not below the number of set bits. Callers treat a negative player as
    // nobody to draw.
    return -1;
}

// An entry without a label is treated as absent, so the port then keeps its ordinary player panel.
bool fixed_controller_of(const LauncherModel *m, int p) {
    const RecompLauncherCFixedController *fc = m->fixed_controller;
    return fc && fc->port == p && fc->label && fc->label[0];
}

void reload_all(const LauncherModel *) {
    LauncherBindsModel *b = &launcher_entry_binds();
    // With host arrays there is no store to read the labels from again. Otherwise the players are
    // passed as 1 to 8, not from zero as in the rest of the panel.
    if (host_array_bindings(b)) return;
    for (int p = 1; p <= 8; ++p) reload_player_display(b, p);
}

// A device type chosen through a button or the combo.
void choose_port_type(LauncherModel *m, int p, int index) {
    // Has to be read before the type is set, since the setter changes the answer.
    const int before = launcher_model_port_type_pointer(m, p);
    launcher_model_set_port_type(m, p, index);
    const int after = launcher_model_port_type_pointer(m, p);
    // Both sides of the change count: the labels are reloaded when a pointer type is chosen and
    // also when one is left for an ordinary pad.
    if (profile_is(m, "psx") && (before != 0 || after != 0)) reload_all(m);
}

void draw_type_buttons(LauncherModel *m, const LauncherTheme &theme, int p, float w) {
    LauncherPortType items[16];
    // At most 12 types are shown, the same limit that player_pad_art uses for the type pictures.
    const int n = std::min(launcher_model_player_port_types(m, p, items, 16), 12);
    // With a single type there is nothing to choose, and returning here also keeps the width
    // division below away from zero.
    if (n <= 1) return;
    const int current = launcher_model_port_type_index(m, p);
    // The gaps of 4 pixels are taken off first. Three buttons in a width of 300 get (300 - 8) / 3,
    // about 97 each.
    const float bw = (w - 4.0f * static_cast<float>(n - 1)) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 4.0f);
        // A non-null answer is the reason why this type can't be chosen. It disables the button
        // and becomes its hover text.
        const char *why = launcher_model_port_type_unavailable(m, p, i);
        const char *label = items[i].label ? items[i].label : "";
        // Labels may be empty or equal, so the index keeps the buttons apart.
        ImGui::PushID(i);
        // Each of the three branches pushes exactly four colours, which the single
        // PopStyleColor(4) relies on. A new branch must push four as well.
        if (why) {
            ImGui::PushStyleColor(ImGuiCol_Button, vec4(theme.control));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, vec4(theme.control));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, vec4(theme.control));
            ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text_muted));
            ImGui::BeginDisabled();
        } else if (i == current) {
            ImGui::PushStyleColor(ImGuiCol_Button, vec4(theme.accent));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, vec4(theme.accent));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, vec4(theme.accent));
            ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.accent_text));
        } else {
            ImGui::PushStyleColor(ImGuiCol_Button, vec4(theme.control));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, vec4(theme.control_hovered));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, vec4(theme.accent));
            ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text));
        }
        const bool pressed = ImGui::Button(label, ImVec2(bw, 28.0f));
        if (why) ImGui::EndDisabled();
        ImGui::PopStyleColor(4);
        // A disabled item normally reports no hover, which would hide the reason from the very
        // player who needs it.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            if (why) ImGui::SetTooltip("%s", why);
            else if (items[i].help) ImGui::SetTooltip("%s", items[i].help);
        }
        if (pressed && !why) choose_port_type(m, p, i);
        ImGui::PopID();
    }
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
}

void source_combo(LauncherModel *m, int p, float w) {
    ImGui::SetNextItemWidth(w);
    const char *preview = source_combo_preview(m, p);
    if (ImGui::BeginCombo("##src", preview ? preview : "")) {
        draw_source_selectables(m, p);
        ImGui::EndCombo();
    }
}

void draw_mouse_port(LauncherModel *m, int p, float w) {
    const LauncherSettings &s = m->settings;
    // Shown in the first player's panel only, in a one-player PlayStation game with the mouse
    // (source 3) on either of the first two ports.
    if (p != 0 || !m->cap_ps1_mouse || !profile_is(m, "psx") || m->player_count != 1 ||
        (s.SourceP[0] != 3 && s.SourceP[1] != 3))
        return;
    // Port 1 wins if both ports are set to the mouse.
    const int holder = s.SourceP[0] == 3 ? 0 : 1;
    static const char *const kPorts[] = {"Mouse in port 1", "Mouse in port 2"};
    ImGui::SetNextItemWidth(w);
    if (ImGui::BeginCombo("##mouse_port", kPorts[holder])) {
        // Picking the other port exchanges the two players' whole device setup, so whatever was in
        // that port moves to the one the mouse leaves. Picking the current port changes nothing.
        for (int i = 0; i < 2; ++i)
            if (ImGui::Selectable(kPorts[i], i == holder) && i != holder) swap_players_01(m);
        ImGui::EndCombo();
    }
}

// "connected" / "disconnected" / "not assigned" of a player.
bool player_connected(const LauncherModel *m, int p, bool by_pad, const char **status) {
    // The status always receives a literal. Source 0 reads "not assigned", any other source
    // "connected", and only a gamepad with by_pad set can read "disconnected". With by_pad off,
    // source 2 counts as connected even when the pad is unplugged.
    const int src = m->settings.SourceP[p];
    const bool pad = by_pad && src == 2;
    const bool connected = pad ? player_pad_connected(m, p) : src != 0;
    *status = pad ? (connected ? "connected" : "disconnected")
                  : (connected ? "connected" : "not assigned");
    return connected;
}

// The status dot and text drawn at `at` (screen space) onto the line that
// "Configure" already takes.
void draw_status_at(const LauncherTheme &theme, ImVec2 at, bool connected, const char *status) {
    // Goes straight to the draw list, so the layout cursor does not move and the line keeps the
    // height of its button.
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 c(at.x + 5.0f, at.y + ImGui::GetFontSize() / 2.0f);
    if (connected) dl->AddCircleFilled(c, 5.0f, vui_color(theme.good));
    else dl->AddCircle(c, 4.5f, vui_color(theme.text_muted), 0, 1.5f);
    // The text starts 18 pixels after the dot's left edge. The callers add the same 18 to the text
    // width when they centre the pair.
    dl->AddText(ImVec2(at.x + 18.0f, at.y), vui_color(connected ? theme.good : theme.text_muted),
                status);
}

void configure_button(LauncherModel *m, int p, ImVec2 size) {
    // Button stays the last item submitted on either path, because the callers read its rectangle
    // right after this call to place the status.
    if (!ImGui::Button("Configure", size)) return;
    launcher_model_set_view(m, kViewController);
    // The configuration view reads its player from here. It is written after the view change, so
    // that call can't leave another player selected.
    m->capture_player = std::clamp(p, 0, 7);
}

void player_heading(const LauncherModel *m, int p) {
    char heading[48];
    // In an active netplay group the local player's controls may drive another seat, so the
    // heading shows the guessed seat, counted from 1, instead of "PLAYER 1".
    if (p == 0 && m->cap_netplay && m->netplay_group_active)
        std::snprintf(heading, sizeof heading, "%s %d / %s", "PLAYER", np_guess_local_seat(m) + 1,
                      "NETPLAY");
    else std::snprintf(heading, sizeof heading, "%s %d", "PLAYER", p + 1);
    eyebrow_tracked(heading);
}

}  // namespace

bool player_pad_connected(const LauncherModel *m, int p) {
    // Rejects an index outside the arrays before they are read. A slot of 0 means that no pad is
    // assigned, so pad_instance is not consulted.
    if (p < 0 || p >= kLauncherMaxPlayers || m->settings.pad_slot[p] == 0) return false;
    // Looks for the remembered instance among the pads present now, so a pad that has been
    // unplugged stops counting as soon as it leaves the list.
    for (int i = 0; i < g_pad_count && i < kLauncherMaxPads; ++i)
        if (g_pads[i].instance_id == m->pad_instance[p]) return true;
    return false;
}

// Exchanges everything that describes the device in the first two ports, while the players' key
// and pad bindings stay where they are. pad_slot and pad_instance must move together, since
// player_pad_connected combines them. A new per-player device field belongs in this list too.
void swap_players_01(LauncherModel *m) {
    LauncherSettings &s = m->settings;
    std::swap(s.SourceP[0], s.SourceP[1]);
    std::swap(s.DeadzoneP[0], s.DeadzoneP[1]);
    std::swap(s.PortTypeP[0], s.PortTypeP[1]);
    std::swap(s.GuidP[0], s.GuidP[1]);
    std::swap(s.pad_slot[0], s.pad_slot[1]);
    std::swap(m->pad_instance[0], m->pad_instance[1]);
    std::swap(m->pad_display_names[0], m->pad_display_names[1]);
    std::swap(m->last_pointer_type[0], m->last_pointer_type[1]);
}

void draw_dot(bool on, const VktColor &on_colour, const VktColor &off_colour) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 c(p.x + 5.0f, p.y + ImGui::GetFontSize() / 2.0f);
    ImDrawList *dl = ImGui::GetWindowDrawList();
    if (on) dl->AddCircleFilled(c, 5.0f, vui_color(on_colour));
    else dl->AddCircle(c, 4.5f, vui_color(off_colour), 0, 1.5f);
    // Unlike draw_status_at this takes room in the layout: 10 pixels for the dot and 8 of gap,
    // after which the caller's text follows on the same line.
    ImGui::Dummy(ImVec2(10.0f, ImGui::GetFontSize()));
    ImGui::SameLine(0.0f, 8.0f);
}

// Tries the picture of the chosen device type first, then the pad pictures of the profile. The
// result refers to a shared texture, so nothing is copied and the caller must not free it.
const LauncherTexture &player_pad_art(const LauncherModel *m, int p) {
    if (m->port_types && m->port_type_count > 0) {
        for (int i = 0; i < m->port_type_count && i < 12; ++i) {
            const RecompLauncherCPortType &t = m->port_types[i];
            // The type must be allowed for this player, be the one chosen and have a loaded
            // picture. If its texture id is 0 the search goes on and the generic pads below apply.
            if (((t.player_mask >> p) & 1) && t.id == m->settings.PortTypeP[p] &&
                g_type_art[i].id != 0)
                return g_type_art[i];
        }
    }
    if (!m->profile || !m->profile->pad_image_analog) return g_pad;
    // With pad modes, or with a source other than 1, port type 2 shows the digital pad and the
    // rest the analog one. Source 1 on a profile without modes gets the digital picture whatever
    // the type.
    if (m->settings.SourceP[p] != 1 || (m->profile->pad_modes && m->profile->pad_mode_count > 0))
        return m->settings.PortTypeP[p] == 2 ? g_pad_digital : g_pad_analog;
    return g_pad_digital;
}

// Returns a player index and not a tab index, or a negative number when there is nobody to show. A
// strip is drawn only for two or more tabs.
int draw_player_strip(LauncherModel *m, const LauncherTheme &theme) {
    if (!m) return 0;
    const int count = tab_count(m);
    // Without tabs the first player is still reported, through the mask when there is one.
    if (m->tabs_off) return m->port_mask ? tab_player(m, 0) : (count > 0 ? 0 : -1);
    if (count <= 1) return count == 1 ? tab_player(m, 0) : -1;
    const char *labels[8];
    char names[8][48];
    bool live[8];
    for (int k = 0; k < count && k < 8; ++k) {
        const int p = tab_player(m, k);
        std::snprintf(names[k], sizeof names[k], "%s %d", "Player", p + 1);
        labels[k] = names[k];
        const int src = m->settings.SourceP[p];
        // A built-in controller always counts as live. A gamepad must be plugged in only on
        // consoles with port types, and elsewhere any assigned source will do.
        live[k] = fixed_controller_of(m, p) ||
                  (src != 0 && (!m->port_types || src != 2 || player_pad_connected(m, p)));
    }
    // player_tab may be left over from a larger player count, so it is brought into range for
    // drawing without being written back.
    const int current = std::clamp(m->player_tab, 0, count - 1);
    // The shoulder buttons change tabs only while nothing else could want them: no typing, no
    // active item, no open popup and FaceLeft not held. R1 gives 1, L1 gives -1, and both together
    // cancel out.
    int step = 0;
    if (!ImGui::GetIO().WantTextInput && !ImGui::IsAnyItemActive() &&
        !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId) &&
        !vui::pad_down(vui::PadKey::FaceLeft))
        step = (vui::pad_pressed(vui::PadKey::R1) ? 1 : 0) -
               (vui::pad_pressed(vui::PadKey::L1) ? 1 : 0);
    const int chosen =
        vui_tab_rows("player_tabs", count, current, labels, live, ImGui::GetContentRegionAvail().x,
                     dash_tabs_look(theme), 4, step, nullptr, nullptr);
    // Stores the tab number, which tab_player turns into a player. With a mask of binary 1010, tab
    // 1 is stored and player index 3 is returned.
    if (chosen != current) m->player_tab = std::clamp(chosen, 0, 7);
    return tab_player(m, std::clamp(chosen, 0, count - 1));
}

void pad_mode_combo(LauncherModel *m, int p, float w) {
    LauncherPortType items[16];
    const int n = std::min(launcher_model_player_port_types(m, p, items, 16), 12);
    const int i = launcher_model_port_type_index(m, p);
    const bool valid = i >= 0 && i < n;
    // The sole type is written as plain text with its hover help, since a combo would suggest a
    // choice.
    if (n <= 1 && m->port_types && i == 0) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // As tall as a framed widget, and the text is lowered by the frame padding, so it lines up
        // with a combo on the same row.
        const float h = ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().FramePadding.y;
        ImGui::Dummy(ImVec2(w, h));
        ImGui::GetWindowDrawList()->AddText(ImVec2(at.x, at.y + ImGui::GetStyle().FramePadding.y),
                                            ImGui::GetColorU32(ImGuiCol_Text),
                                            items[0].label ? items[0].label : "");
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) && items[0].help)
            ImGui::SetTooltip("%s", items[0].help);
        return;
    }
    ImGui::BeginDisabled(n <= 1);
    ImGui::SetNextItemWidth(w);
    // The current index may lie outside the list, for instance when the list is empty, so items is
    // read only after the valid test.
    const char *preview = valid ? (items[i].label ? items[i].label : "") : "\xE2\x80\x94";
    if (ImGui::BeginCombo("##padtype", preview)) {
        for (int k = 0; k < n; ++k) {
            const char *why = launcher_model_port_type_unavailable(m, p, k);
            ImGui::PushID(k);
            // Begin and end are called for every entry, with the reason only deciding whether it
            // is greyed. That keeps the pair balanced.
            ImGui::BeginDisabled(why != nullptr);
            if (ImGui::Selectable(items[k].label ? items[k].label : "", k == i) && !why)
                choose_port_type(m, p, k);
            if (k == i) ImGui::SetItemDefaultFocus();
            ImGui::EndDisabled();
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
                if (why) ImGui::SetTooltip("%s", why);
                else if (items[k].help) ImGui::SetTooltip("%s", items[k].help);
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    // A combo disabled for want of a choice can't be opened, so the help of its only type is
    // offered on the closed box.
    if (n <= 1 && valid && items[i].help &&
        ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", items[i].help);
}

void draw_player_panel(LauncherModel *m, const LauncherTheme &theme, int p, float width) {
    char id[24];
    std::snprintf(id, sizeof id, "player%d", p);
    vui::begin_child(id, ImVec2(width, 0.0f), vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY,
                     0);
    ImGui::PushID(p);
    player_heading(m, p);
    const float w = ImGui::GetContentRegionAvail().x;
    const LauncherTexture &art = player_pad_art(m, p);
    // With system_media set, a missing picture leaves no empty space. Without it the picture area
    // is drawn even for a texture id of 0.
    if (!m->system_media || art.id != 0) {
        image_fit_centered(art, 120.0f, 78.0f, w);
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
    }
    draw_type_buttons(m, theme, p, w);
    source_combo(m, p, w);
    draw_mouse_port(m, p, w);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    const float half = (w - theme.space_sm) / 2.0f;
    configure_button(m, p, ImVec2(half, 32.0f));
    // The status sits in the right half of the button's line.
    const ImVec2 button = ImGui::GetItemRectMin();
    const char *status;
    const bool connected = player_connected(m, p, status_by_pad(m), &status);
    // Dot and text are centred in the right half. For w = 308 and a gap of 8, half is 150; a
    // status 82 wide makes a block of 100, so it starts 150 + 8 + 25 = 183 pixels right of the
    // button's edge.
    draw_status_at(
        theme,
        ImVec2(button.x + half + theme.space_sm + (half - (vui_text_width(status) + 18.0f)) / 2.0f,
               button.y + (32.0f - ImGui::GetFontSize()) / 2.0f),
        connected, status);
    // Pak ports are counted from the first player: with 2 of them, players 0 and 1 get the picker.
    if (p < launcher_model_pak_ports(m)) {
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        pak_kind_picker(m, p, w);
    }
    ImGui::PopID();
    vui::end_child();
}

void draw_player_card(LauncherModel *m, const LauncherTheme &theme, int p, float width) {
    char id[24];
    std::snprintf(id, sizeof id, "player%d", p);
    vui::begin_child(id, ImVec2(width, 0.0f), vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY,
                     0);
    ImGui::PushID(p);
    player_heading(m, p);
    const float w = ImGui::GetContentRegionAvail().x;
    // From 480 pixels on the picture stands to the left of the controls. Below that it goes above
    // them.
    const bool wide = w >= 480.0f;
    const ImGuiStyle &style = ImGui::GetStyle();
    float r = w;
    float picture_bottom = 0.0f;
    if (wide) {
        const ImVec2 top = ImGui::GetCursorPos();
        image_fit_centered(player_pad_art(m, p), 132.0f, 86.0f, 132.0f);
        // Noted before the cursor returns to the top, because the end of the card needs to know
        // how far down the picture reaches.
        picture_bottom = ImGui::GetCursorPosY();
        ImGui::SetCursorPos(ImVec2(top.x + 132.0f + 18.0f, top.y));
        ImGui::BeginGroup();
        // The 132 of the picture and the 18 beside it are gone, so a card 480 wide leaves 330 for
        // the controls.
        r = w - 150.0f;
    } else {
        image_fit_centered(player_pad_art(m, p), 120.0f, 78.0f, w);
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
    }
    LauncherPortType items[16];
    const int n = std::min(launcher_model_player_port_types(m, p, items, 16), 12);
    float widest = 0.0f;
    for (int i = 0; i < n; ++i) widest = std::max(widest, vui_text_width(items[i].label));
    // Room for the longest type name in a combo: frame padding on both sides, the square arrow
    // button (font size plus twice the vertical padding) and window padding. A name of 80 with
    // paddings of 4 by 3, font 13 and window padding 8 needs 80 + 8 + 19 + 16 = 123.
    const float mw = widest + 2.0f * style.FramePadding.x + 2.0f * style.FramePadding.y +
                     ImGui::GetFontSize() + 2.0f * style.WindowPadding.x;
    const CardWidths cw = player_card_widths(r, theme.space_sm, mw, style.WindowPadding.x,
                                             m->port_types != nullptr, wide, n);
    if (n > 0) {
        const float x = ImGui::GetCursorPosX();
        views_detail::text_colored(theme.text_muted, "Type");
        ImGui::SameLine(0.0f, 0.0f);
        // Puts "Input" above the second combo, which starts at the type combo's width plus the
        // gap. Both rows must use the same sum.
        ImGui::SetCursorPosX(x + cw.type + theme.space_sm);
        views_detail::text_colored(theme.text_muted, "Input");
        pad_mode_combo(m, p, cw.type);
        ImGui::SameLine(0.0f, theme.space_sm);
    } else {
        views_detail::text_colored(theme.text_muted, "Input");
    }
    source_combo(m, p, cw.input);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const float half = (r - theme.space_sm) / 2.0f;
    const float bw = wide ? 150.0f : half;
    configure_button(m, p, ImVec2(bw, 32.0f));
    const ImVec2 button = ImGui::GetItemRectMin();
    const char *status;
    const bool connected = player_connected(m, p, m->port_types != nullptr, &status);
    // In a wide card the status follows the button at a fixed 16 pixels. In a narrow one it is
    // centred in the right half, as in draw_player_panel.
    const float dx =
        wide ? 16.0f : theme.space_sm + (half - (vui_text_width(status) + 18.0f)) / 2.0f;
    draw_status_at(theme,
                   ImVec2(button.x + bw + dx, button.y + (32.0f - ImGui::GetFontSize()) / 2.0f),
                   connected, status);
    if (p < launcher_model_pak_ports(m)) {
        ImGui::Dummy(ImVec2(0.0f, 6.0f));
        pak_kind_picker(m, p, r);
    }
    if (wide) {
        ImGui::EndGroup();
        // If the controls end above the picture's lower edge, the cursor is moved down to it. The
        // empty Dummy is needed because ImGui extends a window by submitted items, not by a cursor
        // move alone, and the border would otherwise cut through the picture.
        if (ImGui::GetCursorPosY() < picture_bottom) {
            ImGui::SetCursorPosY(picture_bottom);
            ImGui::Dummy(ImVec2(0.0f, 0.0f));
        }
    }
    ImGui::PopID();
    vui::end_child();
}

CardWidths player_card_widths(float r, float gap, float widest, float window_pad, bool type_list,
                              bool wide, int types) {
    CardWidths cw{};
    // Without types the input combo has the row to itself, up to 300 pixels in a wide card.
    if (types <= 0) {
        cw.type = 0.0f;
        cw.input = wide ? std::min(r, 300.0f) : r;
        return cw;
    }
    // A port type list takes its longest name but at least 128, and no more than half the row.
    // With r = 508, gap 8, widest 200 and window_pad 8 that is min(max(184, 128), 250) = 184.
    if (type_list)
        cw.type = std::min(std::max(widest - 2.0f * window_pad, 128.0f), (r - gap) / 2.0f);
    else if (wide) cw.type = std::max(std::min((r - gap) / 2.0f, widest), 150.0f);
    else cw.type = 0.4f * (r - gap);
    // Input gets the rest. In a narrow card with r = 308 and gap 8, the type takes 0.4 * 300 = 120
    // and input 180.
    cw.input = (r - gap) - cw.type;
    if (wide) cw.input = std::min(cw.input, 300.0f);
    return cw;
}

PanelSplit controller_panel_split(float width, float gap) {
    PanelSplit s{};
    // Two columns need 300 pixels each besides the gap. With a gap of 16, a width of 616 gives two
    // of 300, while 615 stacks them at full width.
    s.shared = width >= 600.0f + gap;
    s.width = s.shared ? (width - gap) / 2.0f : width;
    return s;
}

// Each path ends by drawing the peripherals exactly once, so a new early return has to do the
// same.
void panel_controller_draw(LauncherModel *m, const LauncherTheme &theme) {
    if (m->tabs_off) {
        draw_peripherals(m, theme);
        return;
    }
    const int p = draw_player_strip(m, theme);
    if (p < 0) {
        draw_peripherals(m, theme);
        return;
    }
    const int pak_ports = launcher_model_pak_ports(m);
    if (fixed_controller_of(m, p)) {
        ImGui::Dummy(ImVec2(0.0f, theme.space_sm));
        float w = ImGui::GetContentRegionAvail().x;
        // On a port that could take a pak the built-in controller keeps the width an ordinary
        // player panel would have there, so switching tabs doesn't change the panel's size.
        if (!card_layout(m) && p < pak_ports) w = controller_panel_split(w, theme.space_md).width;
        draw_fixed_controller(*m->fixed_controller, theme, w);
        draw_peripherals(m, theme);
        return;
    }
    if (card_layout(m)) {
        const float w = ImGui::GetContentRegionAvail().x;
        begin_container("pc_tab", ImVec2(w, 0.0f), vui::ChildFlags_AutoResizeY, 0);
        draw_player_card(m, theme, p, w);
        end_container();
        draw_peripherals(m, theme);
        return;
    }
    // The space separates the panel from the tab strip, which is drawn only for more than one tab.
    if (tab_count(m) > 1) ImGui::Dummy(ImVec2(0.0f, theme.space_sm));
    const float avail = ImGui::GetContentRegionAvail().x;
    if (p >= pak_ports) {
        begin_container("pc", ImVec2(avail, 0.0f), vui::ChildFlags_AutoResizeY, 0);
        draw_player_panel(m, theme, p, avail);
        end_container();
    } else {
        // The split width is used even when no pak card follows, so the player panel doesn't jump
        // when a pak is chosen or removed.
        const PanelSplit split = controller_panel_split(avail, theme.space_md);
        begin_container("pc", ImVec2(split.width, 0.0f), vui::ChildFlags_AutoResizeY, 0);
        draw_player_panel(m, theme, p, split.width);
        end_container();
        // Only pak kind 1 has a card. It goes beside the panel when two columns fit and below it
        // otherwise, in the same width.
        if (launcher_model_n64_pak_kind(m, p) == 1) {
            if (split.shared) ImGui::SameLine(0.0f, theme.space_md);
            else ImGui::Dummy(ImVec2(0.0f, theme.space_md));
            draw_pak_card(m, theme, p, split.width);
        }
    }
    draw_peripherals(m, theme);
}
