// The footer under the body: view-specific switches on the left, Play and
// its neighbour on the right; and the Play path from the press to the mod
// commit that lets the frame loop end the launcher.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_bios.h"
#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_patch.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/mods/mod_jobs.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"

using namespace views_detail;

namespace {

// Draws the footer row for the current view and carries a Play press through to a launch.
// draw_footer gives the lobby and the netplay browser rows of their own; other views get switches
// on the left and a quit or netplay button beside Play. The button's label, enabled state and
// hover hint are worked out from the model on every draw. press_play screens the press, then sets
// play_request or, in game, calls launch_play_now directly. launch_play_now refreshes paks and
// cards before it commits, so a change made after the press is still caught.
const char *media_label(const LauncherModel *m) {
    return (m->media_label && m->media_label[0]) ? m->media_label : "ROM";
}

// False when the profile or its id is null, so callers can test for a console without checking the
// profile first.
bool profile_is(const LauncherModel *m, const char *id) {
    return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// A model without rom_source_ops has no sources to wait for, so it is not blocked here.
bool rom_sources_block(const LauncherModel *m) {
    return m->rom_source_ops && !launcher_model_rom_sources_ready(m);
}

// 1 importing, 4 waiting for review; 0 otherwise.
int content_import_state(const LauncherModel *m) {
    // Without the content table the status field is not consulted, so whatever it holds cannot
    // keep Play disabled.
    if (!m->custom_content_ops) return 0;
    const int s = m->content_status.state;
    return (s == 1 || s == 4) ? s : 0;
}

// A size text of "--" marks an image that is present but could not be read. play_disabled_hint
// uses this to choose between a specific reason and the plain request to select media.
bool image_readable(const LauncherModel *m) {
    return m->has_image && std::strcmp(m->image_size_text, "--") != 0;
}

}  // namespace

// The order of the tests decides the label. A pending request wins over a running game, and a
// running game wins over system media, so resuming media that needs no key reads RESUME and not
// LAUNCH.
const char *play_button_label(const LauncherModel *m) {
    if (!m) return "PLAY";
    if (m->play_request != 0) return "Launching...";
    if (m->in_game) return "RESUME";
    if (m->system_media && !m->system_media->needs_key) return "LAUNCH";
    return "PLAY";
}

bool play_button_enabled(const LauncherModel *m) {
    if (!m || m->play_request != 0) return false;
    // A BIOS that blocks play still counts as pressable, because press_play answers that press
    // with the BIOS prompt. With the button disabled the user could not reach the prompt from
    // here.
    const bool gate = launcher_model_can_launch(m) || launcher_model_bios_blocks_play(m);
    return gate && !rom_sources_block(m) && launcher_model_system_files_ready(m) &&
           content_import_state(m) == 0;
}

// Gives one reason, the first that holds, so the order of the branches is a priority order. Text
// longer than `size` is cut off but stays terminated.
void play_disabled_hint(const LauncherModel *m, char *out, size_t size, bool *detail) {
    if (detail) *detail = false;
    if (!out || size == 0) return;
    // Emptied before the model is checked, so a null model yields an empty string, which
    // play_hint_tooltip takes as nothing to show.
    out[0] = 0;
    if (!m) return;
    const char *label = media_label(m);
    if (lm_system_media_key_missing(m)) {
        std::snprintf(out, size, "Select the common key in Settings first.");
    } else if (rom_sources_block(m)) {
        std::snprintf(out, size, "Select and verify every required game image on Home first.");
    } else if (!launcher_model_system_files_ready(m)) {
        std::snprintf(out, size, "Select and verify the required system files in Settings first.");
    } else if (content_import_state(m) == 4) {
        std::snprintf(out, size, "Complete or cancel the content review first.");
    } else if (content_import_state(m) == 1) {
        std::snprintf(out, size, "Wait for the current import to finish.");
    } else if (m->uses_bios && !m->bios_ready) {
        // The BIOS is named only when it has a name and no notice is set. Otherwise the general
        // sentence is used, and it mentions OpenBIOS only while the bundled one is on offer.
        if (m->bios_name && m->bios_name[0] && !m->bios_notice)
            std::snprintf(out, size, "Select the %s first", m->bios_name);
        else if (launcher_model_bundled_bios_offered(m))
            std::snprintf(out, size,
                          "Select a valid BIOS first (or Use OpenBIOS when this build allows it).");
        else std::snprintf(out, size, "Select a valid BIOS first.");
    } else if (image_readable(m)) {
        const int disc_verdict = m->disc_verify.disc_verdict;
        const int pak = launcher_model_tpak_blocking_port(m);
        const int card = launcher_model_host_card_blocking_slot(m);
        // Tested before the pak and card, so on a profile with disc set to 1 an unverified disc is
        // reported even when a port or slot blocks as well.
        if (m->profile && m->profile->disc == 1 && (disc_verdict == 0 || disc_verdict == 3)) {
            std::snprintf(out, size, "Select a verified %s first", label);
        } else if (pak >= 0) {
            // Ports count from 0 and a negative value means no port blocks, so port 2 is shown as
            // Player 3.
            std::snprintf(out, size,
                          "Select a cartridge and battery save for Player %d's Transfer Pak",
                          pak + 1);
        } else if (card >= 0) {
            char name[64];
            const RecompLauncherCHostCards *s = m->card_service;
            const char *slot_label = (s && s->slots) ? s->slots[card].label : nullptr;
            // An empty or absent slot label falls back to a number counted from 1, so slot 0 reads
            // "Card 1".
            if (slot_label && slot_label[0]) copy_str(name, sizeof name, slot_label);
            else std::snprintf(name, sizeof name, "Card %d", card + 1);
            const char *note = m->host_card_note[card][0] ? m->host_card_note[card]
                                                          : "This memory card cannot be used.";
            std::snprintf(out, size, "%s: %s", name, note);
        } else if (m->job_busy) {
            std::snprintf(out, size, "Wait for the current setup job to finish");
        } else if (m->verdict_text[0]) {
            char headline[64];
            launcher_verdict_headline(m, headline);
            std::snprintf(out, size, "%s", headline);
            // The hint carries just the headline; this flag tells the caller to put the model's
            // full verdict text under it.
            if (detail) *detail = true;
        } else {
            std::snprintf(out, size, "Select a valid %s first", label);
        }
    } else {
        std::snprintf(out, size, "Select a valid %s first", label);
    }
}

namespace {

void play_hint_tooltip(const LauncherModel *m) {
    // A plain hover test reports false for a disabled item, and a disabled button is the case this
    // tooltip explains.
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    char hint[320];
    bool detail = false;
    play_disabled_hint(m, hint, sizeof hint, &detail);
    if (!hint[0]) return;
    ImGui::BeginTooltip();
    // Wraps at 32 font sizes, which is 512 pixels with a 16 pixel font, so a long verdict does not
    // stretch the tooltip across the screen.
    ImGui::PushTextWrapPos(32.0f * ImGui::GetFontSize());
    ImGui::TextUnformatted(hint);
    // Drawn unformatted, so a percent sign in the verdict is not read as a format specifier.
    if (detail) ImGui::TextUnformatted(m->verdict_text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// Tells whether the user asked to jump to the footer with a pad button or Backspace. draw_footer
// passes the answer to the first of its right-hand buttons.
bool footer_focus_requested() {
    const ImGuiIO &io = ImGui::GetIO();
    // Backspace edits text and the pad buttons can be meant for a popup, so the shortcut is
    // ignored while text is being entered, an item is active or a popup is open at any level.
    if (io.WantTextInput || ImGui::IsAnyItemActive() ||
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return false;
    return vui::pad_pressed(vui::PadKey::FaceRight) || vui::pad_pressed(vui::PadKey::Start) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), false);
}

void draw_separator(const LauncherTheme &theme) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    const unsigned l = color_scaled(theme.border, 0.2f);
    const unsigned r = color_scaled(theme.accent2, 0.7f);
    // The colours go clockwise from the upper left corner, so l, r, r, l gives a gradient from
    // left to right. The line goes straight to the draw list and does not move the cursor;
    // draw_footer adds its height itself.
    if (drawable(l) || drawable(r))
        ImGui::GetWindowDrawList()->AddRectFilledMultiColor(p, ImVec2(p.x + w, p.y + 1.5f), l, r, r,
                                                            l);
}

void draw_left_controls(LauncherModel *m, float left, float top) {
    if (m->view == kViewDashboard && !profile_is(m, "ps2")) {
        const ImGuiStyle &st = ImGui::GetStyle();
        // Centres the checkbox in the 46 pixel row. With a 16 pixel font and 3 pixels of padding
        // the frame is 22 high, so it starts (46 - 22) / 2 = 12 pixels down.
        ImGui::SetCursorPos(
            ImVec2(left, top + (46.0f - (ImGui::GetFontSize() + 2.0f * st.FramePadding.y)) * 0.5f));
        bool checked = m->settings.SkipLauncher != 0;
        const bool was = checked;
        // Switching off takes effect at once, but switching on only raises the confirmation.
        // `checked` is a local copy, so the box is drawn from the unchanged setting on the next
        // frame until the setting itself becomes nonzero.
        if (ImGui::Checkbox("Skip launcher on boot", &checked)) {
            if (was) m->settings.SkipLauncher = 0;
            else g_view_modals.skip_launcher_confirm = true;
        }
        if (m->cap_record_replay && !m->in_game) {
            ImGui::SameLine(0.0f, 18.0f);
            bool record = m->settings.RecordReplay != 0;
            if (ImGui::Checkbox("Record replay", &record)) m->settings.RecordReplay = record;
            if (vui::item_hovered_delay_normal()) {
                const char *tip = m->record_replay_tooltip;
                ImGui::SetTooltip(
                    "%s", tip && *tip ? tip : "Record this session's inputs to a replay file.");
            }
        }
    } else if (m->view == kViewSettings && m->has_baseline) {
        ImGui::SetCursorPos(ImVec2(left, top + 6.0f));
        // Raises the modal and changes no setting itself. The has_baseline test matters because
        // launcher_restore_defaults does nothing without a baseline.
        if (ImGui::Button("Restore Defaults", ImVec2(150.0f, 34.0f)))
            g_view_modals.restore_defaults = true;
    }
}

void draw_play(LauncherModel *m, float play_x, float top, bool focus) {
    ImGui::SetCursorPos(ImVec2(play_x, top));
    // While a request is pending the button is drawn disabled and its result is ignored, so no
    // second request starts here. It keeps the "##play" id, so ImGui sees the same item before and
    // after the press.
    if (m->play_request != 0) {
        if (focus) ImGui::SetKeyboardFocusHere();
        neon_cta("##play", "Launching...", ImVec2(210.0f, 46.0f), false, true);
        ImGui::SetItemDefaultFocus();
        return;
    }
    const bool enabled = play_button_enabled(m);
    // This call applies to the next widget submitted, so it has to stay directly before the
    // button.
    if (focus) ImGui::SetKeyboardFocusHere();
    if (neon_cta("##play", play_button_label(m), ImVec2(210.0f, 46.0f), enabled, true))
        press_play(m);
    if (enabled) {
        ImGui::SetItemDefaultFocus();
        return;
    }
    play_hint_tooltip(m);
    // With the setup wizard enabled, a click on the disabled button opens it. The active id must
    // be 0, so a click that another widget has already taken does not count.
    if (m->setup_wizard_enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled) &&
        ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::GetActiveID() == 0)
        m->setup_open = true;
}

// ---- Netplay footers (only with a netplay table) -------------------------------

void draw_lobby_footer(LauncherModel *m, const LauncherTheme &theme, float left, float right,
                       float top) {
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (!np_table_on(m)) return;
    LobbySnapshot snap;
    // One snapshot serves the whole row, so the labels, the tooltips and the Play condition agree
    // about who is hosting within a frame.
    np_lobby_snapshot(m, np, &snap);
    ImGui::SetCursorPos(ImVec2(left, top));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.72f, 0.20f, 0.24f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.84f, 0.28f, 0.32f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.58f, 0.14f, 0.18f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
    const bool leave = ImGui::Button("Leave Lobby", ImVec2(150.0f, 46.0f));
    // The four colours are popped before `leave` is acted on, because that branch returns early
    // and would otherwise leave the style stack unbalanced.
    ImGui::PopStyleColor(4);
    // Clears the local lobby state, then tells the engine and switches the view. It returns at
    // once because `snap` describes the lobby that was just left. The leave callback is optional.
    if (leave) {
        s_lobby_rom_dismissed = false;
        np_clear_lobby_popups(m);
        m->room_max_players = 0;
        if (np->leave_lobby) np->leave_lobby(np->user);
        launcher_model_set_view(m, kViewNetplayBrowser);
        m->lists_requested = false;
        return;
    }
    // The offsets are button widths plus 10 pixel gaps: 150 + 10 = 160 here, and 160 + 130 + 10 =
    // 300 for the mods button. Changing a width means changing the offsets after it.
    ImGui::SetCursorPos(ImVec2(left + 160.0f, top));
    if (ImGui::Button(snap.hosting ? "Settings" : "Room Info", ImVec2(130.0f, 46.0f))) {
        g_lobby_settings_synced = false;
        m->lobby_settings_open = true;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", snap.hosting ? "Room address, match settings, and the mod plan"
                                             : "Room address and the settings the host chose");
    if (m->mod_provider) {
        ImGui::SetCursorPos(ImVec2(left + 300.0f, top));
        if (ImGui::Button(snap.hosting ? "Mods" : "View Mods", ImVec2(130.0f, 46.0f)))
            m->lobby_mods_open = true;
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", snap.hosting
                                        ? "Pick the mods everyone in this lobby will run"
                                        : "See the mods the host has enabled for this lobby");
    }
    const float play_x = right - 210.0f;
    if (snap.hosting) {
        // The host can start once a second player is seated, the host's own game and files are in
        // place, and no player is still waiting or short of files.
        const bool enabled = snap.seated_count > 1 && !snap.cannot_launch &&
                             snap.local_missing_count == 0 && snap.waiting_count == 0 &&
                             snap.files_count == 0;
        ImGui::SetCursorPos(ImVec2(play_x, top));
        if (neon_cta("##lobby_play", "PLAY", ImVec2(210.0f, 46.0f), enabled, true))
            np_lobby_start(m, np);
        if (!enabled) {
            // Tests the parts of `enabled` in the same order, so the last text needs no test: only
            // files_count is left by then. A condition added to `enabled` needs its own branch
            // here, or that last text would be shown for it.
            const char *why = snap.seated_count <= 1 ? "Waiting for another player to join"
                              : snap.cannot_launch   ? "Select your copy of the game first"
                              : snap.local_missing_count
                                  ? "Select the files this lobby's mods need first"
                              : snap.waiting_count
                                  ? "Waiting for every player to be ready (their copy of the game, "
                                    "or this lobby's mods)"
                                  : "Waiting for every player to select the files this lobby's "
                                    "mods need";
            hint_when_hovered(why);
        }
    } else if (!snap.cannot_launch) {
        const char *text = "Waiting for the host to start\xE2\x80\xA6";
        // The text ends at the right edge, where the host has Play, and is centred on the font
        // height in the 46 pixel row.
        ImGui::SetCursorPos(
            ImVec2(right - vui_text_width(text), top + (46.0f - ImGui::GetFontSize()) * 0.5f));
        text_colored(theme.text_muted, text);
    } else {
        char label[64];
        std::snprintf(label, sizeof label, "Select %s\xE2\x80\xA6", media_label(m));
        ImGui::SetCursorPos(ImVec2(play_x, top));
        // A guest who cannot launch yet gets a file picker in the place where the host has Play.
        if (neon_cta("##lobby_select_rom", label, ImVec2(210.0f, 46.0f), true, false))
            lobby_pick_game_rom(m);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("The match cannot start until you select your copy of the game.");
    }
}

// Checks the player name, then the disc, before it opens the host modal. Each failure leaves the
// user something to act on: the name modal, or a message in netplay_status.
void browser_host_lobby(LauncherModel *m) {
    const char *name = np_effective_name(m);
    if (!name || !name[0]) {
        np_open_name_modal(m);
        return;
    }
    if (!launcher_model_netplay_disc_ready(m)) {
        char problem[256];
        launcher_model_netplay_disc_problem(m, problem);
        copy_str(m->netplay_status, sizeof m->netplay_status,
                 problem[0] ? problem : "Mount the supported .cue dump before hosting.");
        return;
    }
    // Mode 1 is the LAN mode, as in draw_browser_footer; hosting in another mode connects first.
    m->host_lan_only = m->netplay_mode == 1;
    if (!m->host_lan_only) np_connect_and_list(m);
    np_refresh_host_ip(m);
    // A lobby name that is already there is kept. An empty one is built from the player name,
    // which was checked above, so "P1" gives "P1's Lobby".
    if (!m->host_lobby_name[0])
        std::snprintf(m->host_lobby_name, sizeof m->host_lobby_name, "%s's Lobby", name);
    np_open_host_modal(m);
}

void browser_network_settings(LauncherModel *m) {
    // The modal gets a copy of the address, taken afresh on each opening, so text left over from
    // an earlier edit does not come back.
    copy_str(g_view_modals.lobby_url_edit, sizeof g_view_modals.lobby_url_edit, m->lobby_url);
    g_view_modals.network_settings = true;
}

// What the automatch control shows and whether it can be pressed.
struct AutomatchLook {
    bool offered;  // the server offers automatch
    int state;     // 0 idle, 1 queued, 2 and 3 a match is offered
    // The waiting count the engine reports; 0 when automatch is not offered or the engine has no
    // such callback.
    int waiting;
    char label[96];
    // Queued stays pressable because that press leaves the queue. During a match offer the control
    // is disabled, since the offer has to be answered first.
    bool enabled() const { return offered && state != 2 && state != 3; }
    const char *hint(const LauncherModel *m) const {
        // Comes before the `offered` test because `offered` is false without a table too, and the
        // message about the server would then be wrong.
        if (!np_table_on(m)) return "This build has no automatch support yet";
        if (!offered) return "This lobby server does not offer automatch";
        if (state == 2 || state == 3) return "Answer the match offer to continue";
        if (state == 1)
            return waiting > 0 ? "Others are waiting in this queue - click to leave"
                               : "Nobody else is waiting yet - click to leave";
        return "Queue for a match against anyone else waiting";
    }
};

AutomatchLook automatch_look(const LauncherModel *m) {
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    AutomatchLook a{};
    // The table test comes first and guards the uses of `np` after it. The join callback is
    // required as well, since without it the offer could not be taken up.
    a.offered = np_table_on(m) && np->automatch_available && np->automatch_available(np->user) &&
                np->automatch_join;
    // State stays 0 unless automatch is offered, so a nonzero state implies a usable table. The
    // queue-time lookup below relies on that and does not test `np` again.
    a.state = a.offered && np->automatch_state ? np->automatch_state(np->user) : 0;
    a.waiting = a.offered && np->automatch_waiting ? np->automatch_waiting(np->user) : 0;
    // The bolt only where it can be drawn (no "?" before the label).
    char bolt[16];
    emoji_display_or("\xE2\x9A\xA1", "", bolt, sizeof bolt);
    const char *gap = bolt[0] ? " " : "";
    if (a.state == 1) {
        const int secs = np->automatch_queue_seconds ? np->automatch_queue_seconds(np->user) : 0;
        // Minutes are not capped and seconds have two digits, so 75 seconds reads "Queued 1:15".
        std::snprintf(a.label, sizeof a.label, "%s%s%s %d:%02d", bolt, gap, "Queued", secs / 60,
                      secs % 60);
    } else {
        std::snprintf(a.label, sizeof a.label, "%s%s%s", bolt, gap, "Automatch");
    }
    return a;
}

// A press of the automatch control: leaves the queue while queued, else
// the queue choice or the one queue.
void automatch_press(LauncherModel *m, const AutomatchLook &a) {
    // Meant for a press of an enabled control: that implies `offered`, which in turn implies the
    // table is present, so `np` is used without a test.
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    if (a.state == 1) {
        if (np->automatch_leave) np->automatch_leave(np->user);
    } else if (np->automatch_queue_count && np->automatch_queue_count(np->user) > 1) {
        m->automatch_modal_open = true;
    } else {
        np_automatch_queue(m, "");
    }
}

void automatch_button(LauncherModel *m, const LauncherTheme &theme, float x, float top) {
    const AutomatchLook a = automatch_look(m);
    ImGui::SetCursorPos(ImVec2(x, top));
    if (neon_cta("##np_automatch", a.label, ImVec2(190.0f, 46.0f), a.enabled(), false))
        automatch_press(m, a);
    hint_when_hovered(a.hint(m));
    if (a.state == 1) {
        char waiting[32];
        std::snprintf(waiting, sizeof waiting, "%d waiting", a.waiting);
        // Centres the count under the 190 pixel button: a 60 pixel text starts 65 pixels in.
        ImGui::SetCursorPos(
            ImVec2(x + (190.0f - vui_text_width(waiting)) * 0.5f, top + 46.0f + 2.0f));
        text_colored(theme.text_muted, waiting);
    }
}

// Without a netplay engine nothing in the browser can be served: its
// actions are shown disabled, with the sentence the body shows as the reason.
constexpr const char *kNoEngine = "Netplay is not available in this build.";

// Offers the actions as a popup menu in a narrow window and as a row of buttons in a wide one.
// Both call the same helpers, so an action added to one form has to be added to the other.
void draw_browser_footer(LauncherModel *m, const LauncherTheme &theme, float left, float right,
                         float top) {
    const bool lan = m->netplay_mode == 1;
    const bool engine = np_table_on(m);
    const char *why = engine ? nullptr : kNoEngine;
    // At 708 pixels the row still fits. Refresh ends at 210 + 170 + 120 = 500 and the right-hand
    // button starts at 708 - 190 = 518, which leaves 18 between them.
    if (ImGui::GetContentRegionAvail().x < 708.0f) {
        ImGui::SetCursorPos(ImVec2(left, top));
        if (ImGui::Button("Actions##np_footer", ImVec2(160.0f, 46.0f)))
            ImGui::OpenPopup("##netplay_footer_menu");
        if (ImGui::BeginPopup("##netplay_footer_menu")) {
            ImGui::BeginChild("##np_footer_scroll", ImVec2(220.0f, 168.0f));
            // Only the entry is disabled: its reason shows as bright as any.
            auto entry = [&](const char *label) {
                ImGui::BeginDisabled(!engine);
                const bool picked = ImGui::Selectable(label) && engine;
                ImGui::EndDisabled();
                hint_when_hovered(why);
                return picked;
            };
            if (entry("Host Lobby")) browser_host_lobby(m);
            if (entry("Network Settings")) browser_network_settings(m);
            if (entry("Refresh")) np_connect_and_list(m);
            // `lan` has to be tested first, because calling `entry` is what draws the line.
            if (lan && entry("Join Direct")) m->join_direct_open = true;
            if (!lan) {
                // Automatch does not go through `entry`: it can be unavailable while the engine is
                // present, and it has reasons of its own to show.
                const AutomatchLook a = automatch_look(m);
                ImGui::BeginDisabled(!a.enabled());
                if (ImGui::Selectable(a.label)) automatch_press(m, a);
                ImGui::EndDisabled();
                hint_when_hovered(a.hint(m));
            }
            ImGui::EndChild();
            ImGui::EndPopup();
        }
        return;
    }
    ImGui::SetCursorPos(ImVec2(left, top));
    if (neon_cta("##np_host", "Host Lobby", ImVec2(190.0f, 46.0f), engine, false) && engine)
        browser_host_lobby(m);
    hint_when_hovered(why);
    // A font wider than the launcher's own (the built-in one) widens the
    // button to its label and moves Refresh along.
    const float settings_w = std::max(170.0f, std::ceil(ImGui::CalcTextSize("Network Settings").x) +
                                                  2.0f * ImGui::GetStyle().FramePadding.x);
    ImGui::SetCursorPos(ImVec2(left + 200.0f, top));
    if (button_enabled("Network Settings", ImVec2(settings_w, 46.0f), engine))
        browser_network_settings(m);
    hint_when_hovered(why);
    // Keeps a 10 pixel gap whatever the width: with settings_w at 170 Refresh starts 380 from the
    // left edge, with 196 it starts at 406.
    ImGui::SetCursorPos(ImVec2(left + 210.0f + settings_w, top));
    if (button_enabled("Refresh", ImVec2(120.0f, 46.0f), engine)) np_connect_and_list(m);
    hint_when_hovered(engine ? "Reload server lobbies and rescan LAN/Direct IP" : why);
    if (lan) {
        ImGui::SetCursorPos(ImVec2(right - 190.0f, top));
        if (button_enabled("Join Direct", ImVec2(190.0f, 46.0f), engine))
            m->join_direct_open = true;
        hint_when_hovered(why);
    }
    if (!lan) automatch_button(m, theme, right - 190.0f, top);
}

}  // namespace

void draw_footer(LauncherModel *model, const LauncherTheme &theme) {
    if (!model) return;
    LauncherModel *m = model;
    draw_separator(theme);
    const float left = ImGui::GetCursorPosX();
    // Adds the separator's 1.5 pixels and a 22.25 pixel gap, so a cursor at 600 puts the buttons
    // at 623.75.
    const float top = ImGui::GetCursorPosY() + 1.5f + 22.25f;
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Read once, so a button that switches m->view during this draw does not change which of the
    // later branches run.
    const int view = m->view;
    if (view == kViewLobby) {
        draw_lobby_footer(m, theme, left, right, top);
        return;
    }
    if (view == kViewNetplayBrowser) {
        draw_browser_footer(m, theme, left, right, top);
        return;
    }
    const bool focus = footer_focus_requested();
    draw_left_controls(m, left, top);

    const float play_x = right - 210.0f;
    // The neighbour is 170 wide, which leaves 12 pixels between it and Play.
    const float side_x = play_x - 182.0f;
    // A focus request goes to one button. The quit or netplay button takes it when drawn;
    // otherwise it is still pending when Play is reached.
    bool focus_pending = focus;
    if (m->in_game) {
        ImGui::SetCursorPos(ImVec2(side_x, top));
        if (focus_pending) ImGui::SetKeyboardFocusHere();
        focus_pending = false;
        if (ImGui::Button("QUIT GAME", ImVec2(170.0f, 46.0f))) m->action = kActionQuit;
    } else if (m->cap_netplay && view <= kViewController) {
        ImGui::SetCursorPos(ImVec2(side_x, top));
        if (focus_pending) ImGui::SetKeyboardFocusHere();
        focus_pending = false;
        if (ImGui::Button("NETPLAY", ImVec2(170.0f, 46.0f)))
            launcher_model_set_view(m, kViewNetplayMode);
    }
    if (view == kViewNetplayMode) return;
    draw_play(m, play_x, top, focus_pending);
}

// Tests again what the button tested, since callers elsewhere can reach this without going through
// the button. False can still have a visible effect, as the BIOS prompt shows.
bool press_play(LauncherModel *model) {
    LauncherModel *m = model;
    if (!m || m->play_request != 0) return false;
    // A launch commit or save import still in progress refuses the press, so no launch starts on
    // top of it.
    if (s_launch_commit && s_launch_commit->job.pending) return false;
    if (s_save_import && s_save_import->pending) return false;
    if (m->save_import_state != 0 || m->save_import_armed) return false;
    if (rom_sources_block(m) || !launcher_model_system_files_ready(m)) return false;
    // Has to come before the can_launch test, so that a blocking BIOS ends in the prompt and not
    // in a silent refusal.
    if (launcher_model_bios_blocks_play(m)) {
        m->bios_play_prompt = true;
        return false;
    }
    if (!launcher_model_can_launch(m)) return false;
    // In game no request is registered; the launch path runs within this call and its result is
    // returned.
    if (m->in_game) return launch_play_now(m);
    m->play_request = 1;
    return true;
}

namespace {

// Refreshes the Transfer Pak files just before launch_play_now asks for a blocking port, so that
// the answer rests on their current state. Skipped in game.
void recheck_paks(LauncherModel *m) {
    if (!m->tpak_supported || m->in_game) return;
    const int ports = launcher_model_pak_ports(m) < 4 ? launcher_model_pak_ports(m) : 4;
    for (int port = 0; port < ports; ++port) {
        // Ports with a negative kind are skipped, and a port of kind 0 is refreshed only if a ROM
        // path is set for it.
        const int kind = launcher_model_n64_pak_kind(m, port);
        if (kind > 0 || (kind == 0 && m->settings.TpakRomPath[port][0]))
            lm_refresh_tpak_files(m, port);
    }
}

}  // namespace

bool launch_play_now(LauncherModel *model) {
    LauncherModel *m = model;
    if (!m) return false;
    recheck_paks(m);
    if (launcher_model_tpak_blocking_port(m) >= 0) return false;
    // Both card slots are inspected before the blocking test below. In game the inspection is
    // skipped and the test uses the results already in the model.
    if (!m->in_game) {
        lm_inspect_host_card(m, 0);
        lm_inspect_host_card(m, 1);
    }
    if (launcher_model_host_card_blocking_slot(m) >= 0) return false;
    if (!launcher_model_prepare_rom_patch(m)) {
        // The mods view is opened only if a patch is offered and switched on; other failures leave
        // the view as it is.
        if (m->rom_patch_offered && m->settings.RomPatchEnabled)
            launcher_model_set_view(m, kViewMods);
        return false;
    }
    // Read after the patch step. An empty prepared path means the selected image is launched as it
    // is.
    const char *path = m->prepared_path[0] ? m->prepared_path : m->image_path;

    LauncherModPreparation *prep = s_launch_commit;
    // Without a preparation object the mods are committed within this call, and kActionPlay is set
    // only on success. With one, begin_launch takes over, and true can mean that the launch is
    // still under way.
    if (!prep) {
        if (mod_commit_launch(m)) {
            m->action = kActionPlay;
            return true;
        }
        launcher_model_set_view(m, kViewMods);
        return false;
    }
    return prep->begin_launch(m, path);
}
