// The launcher window's global modals, drawn every frame in a fixed order:
// each is opened while its flag is set and clears the flag when it closes.
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_content.h"
#include "launcher/model/launcher_gate.h"
#include "launcher/model/launcher_jobs.h"
#include "launcher/model/launcher_media.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/pickers/file_browser.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"
#include "launcher/shell/wizard/wizard.h"

using namespace views_detail;

namespace {

// Lets the user confirm or fill in the actions that need it: imports, the training run, joining a
// lobby, network settings and resets. State sits in g_view_modals, g_picker and the model rather
// than in the functions, so typed text and errors survive from one frame to the next, and other
// code can raise a modal by setting its flag. A button's effect runs in the frame of its click,
// through the model, its settings or the netplay calls; a refused join or content import leaves
// its modal open. Once a popup has begun, each path must reach EndPopup, whether it closes or not.
void modal_custom_content_import(LauncherModel *m, const LauncherTheme &theme) {
    // Leaves before the flag is looked at, so a request raised while custom content is unavailable
    // stays set and takes effect once it becomes available.
    if (!launcher_model_custom_content_available(m)) return;
    LauncherViewModals &v = g_view_modals;
    const char *id = "Import custom content";
    // Repeated on each frame while the flag is up; ImGui keeps a popup that is already open
    // instead of restarting it.
    if (v.custom_content_import) ImGui::OpenPopup(id);
    ImGui::SetNextWindowSize(ImVec2(520.0f, 0.0f));
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // The popup is not showing. Dropping the flag keeps the next frame from reopening it, and
        // EndPopup must not follow a false return.
        v.custom_content_import = false;
        return;
    }
    // The flag can be lowered elsewhere while the popup is still open in ImGui. It is then closed
    // before any field is drawn, with EndPopup still paired to the successful begin.
    if (!v.custom_content_import) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::TextUnformatted("Content name");
    // The focus goes to the next item submitted, so this has to come before the name field. Done
    // on every frame instead of the first, it would keep pulling the focus back from the buttons.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(-1.0f);
    ImGui::InputText("##content_name", v.content_name, sizeof v.content_name);
    text_wrapped_colored(theme.text_muted, v.content_path);
    ImGui::TextUnformatted("This content will be checked before anything is installed.");
    // Worked out after the name field, so a first character typed in this frame already enables
    // Import.
    const bool can = !launcher_model_custom_content_busy(m) && v.content_name[0];
    const bool import = button_enabled("Import", ImVec2(120.0f, 34.0f), can);
    if (!can)
        hint_when_hovered(launcher_model_custom_content_busy(m)
                              ? "Wait for the current import to finish."
                              : "Enter a content name first.");
    // The modal closes only when the model accepts the import. A refusal leaves the path and the
    // typed name in place for another try, and content_message, if set, is drawn under the
    // buttons.
    if (import &&
        launcher_model_custom_content_import(m, v.content_type_id, v.content_path, v.content_name))
        close_flagged_modal(&v.custom_content_import);
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(120.0f, 34.0f)))
        close_flagged_modal(&v.custom_content_import);
    if (m->content_message[0]) text_wrapped_colored(theme.warn, m->content_message);
    ImGui::EndPopup();
}

// Asks before a long training run. With a disc image selected, Start training starts the job and
// closes the modal; without one it leaves a message in the model, starts nothing and closes as
// well.
void modal_fmv_optimize(LauncherModel *m, const LauncherTheme &theme) {
    bool &flag = g_view_modals.fmv_optimize;
    if (!begin_flagged_modal("Optimize FMV Playback?", &flag, 0.0f)) return;
    // Wraps the three paragraphs 460 units to the right of the cursor. The push must be popped
    // inside this window, before EndPopup.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 460.0f);
    ImGui::TextUnformatted(
        "This will rebuild an instrumented binary, run the intro FMV in PGO training mode "
        "(video window open \xE2\x80\x94 do not close or interact with it), then rebuild the "
        "game with those profiles. Existing generated C is reused; the setup wizard is not run.");
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.warn));
    ImGui::TextUnformatted(
        "Expect several minutes. Keep this launcher open until training "
        "finishes, then the optimized binary relaunches.");
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(theme.text_muted));
    ImGui::TextUnformatted(
        "Each peer may run this independently for rollback netplay. Digests must still match.");
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    // Button comes first in the condition so that it is drawn on each frame; placed last,
    // short-circuiting would hide it while a job runs. A click while a job is busy, or when the
    // host gave no pgo_optimize hook, does nothing and leaves the modal open.
    if (ImGui::Button("Start training", ImVec2(160.0f, 32.0f)) && !m->job_busy &&
        m->hooks.pgo_optimize) {
        if (!m->has_image || !m->image_path[0]) {
            copy_str(m->message, sizeof m->message, "Select a disc image before optimizing FMV.");
        } else {
            m->message[0] = 0;
            launcher_model_start_optimize(
                m, 3,
                "Optimizing FMV (instrument \xE2\x86\x92 train \xE2\x86\x92 rebuild)\xE2\x80\xA6");
            // Written after the start call, so this title stands whatever the call itself put
            // there.
            copy_str(m->job_title, sizeof m->job_title, "Optimize FMV Playback");
        }
        close_flagged_modal(&flag);
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(100.0f, 32.0f))) close_flagged_modal(&flag);
    ImGui::EndPopup();
}

// Shows the built-in file picker as a modal of its own. Unlike its neighbours it has no flag here:
// g_picker says whether it is open, and this function only reads that.
void modal_builtin_picker(LauncherModel *m, const LauncherTheme &theme) {
    const char *id = "##builtin_picker_modal";
    // An embedded picker is drawn inside the setup wizard's window, so it is left out here;
    // otherwise the same g_picker state would be shown twice.
    if (g_picker.open && !g_picker.embedded) ImGui::OpenPopup(id);
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    // Puts the middle of the box on the middle of the main viewport, on each frame, so it stays
    // centred when the window is resized. For a 1280 by 720 viewport at (0, 0) that point is (640,
    // 360), and the pivot of 0.5 makes it the box's centre.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(720.0f, 0.0f));
    // A false return leaves g_picker alone, so while it still says open, the popup is opened again
    // on the next frame.
    if (!ImGui::BeginPopupModal(id, nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove))
        return;
    draw_builtin_rom_picker_contents(m, theme, true);
    ImGui::EndPopup();
}

// Only Skip on Boot changes the setting; Cancel lowers the flag and nothing else. The change is
// made to m->settings in memory.
void modal_skip_launcher(LauncherModel *m) {
    bool &flag = g_view_modals.skip_launcher_confirm;
    if (!begin_flagged_modal("Skip the launcher on boot?", &flag, 0.0f)) return;
    // Wrapped where the box would pass the window's width, so that a small
    // window still shows the whole warning.
    const char *text =
        "The launcher will no longer appear - the game boots straight in. Run "
        "with \"--launcher\" to bring it back.";
    // Leaves four paddings' worth of margin: a viewport 800 wide with a padding of 8 gives 800 -
    // 32 = 768.
    const float room = ImGui::GetMainViewport()->Size.x - 4.0f * ImGui::GetStyle().WindowPadding.x;
    // A wrap position of -1 turns wrapping off. With 768 of room, a text 600 wide stays on one
    // line, while one 900 wide wraps 768 units to the right of the cursor.
    ImGui::PushTextWrapPos(ImGui::CalcTextSize(text).x < room ? -1.0f
                                                              : ImGui::GetCursorPosX() + room);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) close_flagged_modal(&flag);
    ImGui::SameLine();
    if (ImGui::Button("Skip on Boot", ImVec2(140.0f, 0.0f))) {
        m->settings.SkipLauncher = 1;
        close_flagged_modal(&flag);
    }
    ImGui::EndPopup();
}

// The field edits lobby_url_edit, a separate buffer, so m->lobby_url keeps its old value until the
// user saves.
void modal_network_settings(LauncherModel *m, const LauncherTheme &theme) {
    LauncherViewModals &v = g_view_modals;
    if (!begin_flagged_modal("Network Settings", &v.network_settings, 520.0f)) return;
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    text_colored(theme.text_muted, "Lobby server URL");
    ImGui::SetNextItemWidth(440.0f);
    // True only in the frame where Enter is pressed in the field; typing alone does not save.
    const bool enter =
        ImGui::InputText("##lobby_server_url", v.lobby_url_edit, sizeof v.lobby_url_edit,
                         ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        // Puts the saved address back in the edit buffer, so that abandoned text does not show up
        // when the modal is next opened.
        copy_str(v.lobby_url_edit, sizeof v.lobby_url_edit, m->lobby_url);
        close_flagged_modal(&v.network_settings);
    }
    ImGui::SameLine();
    const bool save = button_enabled("Save", ImVec2(120.0f, 0.0f), v.lobby_url_edit[0] != 0);
    if (!v.lobby_url_edit[0]) hint_when_hovered("Enter the lobby server URL first.");
    // The text is tested again because Enter does not pass through the Save button and its enabled
    // state; an empty address is never stored.
    if ((save || enter) && v.lobby_url_edit[0]) {
        copy_str(m->lobby_url, sizeof m->lobby_url, v.lobby_url_edit);
        // np is read only after np_table_on has accepted the table, and the callback itself is
        // optional. The model and the host both get the new address before the save and the
        // reconnect below, which receive nothing but the model and so must come last.
        if (np_table_on(m) && np->set_lobby_url) np->set_lobby_url(np->user, v.lobby_url_edit);
        np_save_network_settings(m);
        np_connect_and_list(m);
        close_flagged_modal(&v.network_settings);
    }
    ImGui::EndPopup();
}

// The password of a locked lobby: joins the selected row with it.
void modal_join_lobby(LauncherModel *m, const LauncherTheme &theme) {
    LauncherViewModals &v = g_view_modals;
    if (!begin_flagged_modal("Join Lobby", &m->join_password_open, 0.0f)) return;
    ImGui::SetNextItemWidth(320.0f);
    ImGui::InputText("Password", m->join_password, sizeof m->join_password,
                     ImGuiInputTextFlags_Password);
    // join_error is shared with the Join Direct modal and stays until a later attempt clears or
    // replaces it.
    if (v.join_error[0]) text_colored(theme.warn, v.join_error);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) close_flagged_modal(&m->join_password_open);
    ImGui::SameLine();
    const RecompLauncherCNetplayCallbacks *np = m->netplay;
    // Both callbacks are needed: lobby_get to look the row up and join_lobby to enter it.
    // np_table_on is tested first so that np is not read without a table.
    const bool can = np_table_on(m) && np->join_lobby && np->lobby_get;
    if (button_enabled("Join", ImVec2(120.0f, 0.0f), can)) {
        LobbyListing l{};
        // The row is fetched again at the moment of the click, since the list may have changed
        // while the password was being typed. selected_lobby is an index, so a row that is gone
        // gives an error here instead of a join.
        if (!np->lobby_get(np->user, m->selected_lobby, &l, 0)) {
            copy_str(v.join_error, sizeof v.join_error, "Selected lobby is no longer available.");
        } else {
            // Forces a terminator into the identifier the host filled in, because it is passed on
            // as a C string.
            l.id[sizeof l.id - 1] = 0;
            v.join_error[0] = 0;
            // Zero means success. Any other result keeps the modal open with the password still in
            // its field.
            if (np_join_lobby(m, l.id, m->join_password, l.max_players) == 0)
                close_flagged_modal(&m->join_password_open);
        }
    }
    ImGui::EndPopup();
}

// Joins by host and port instead of by a row in the list. It goes through the same np_join_lobby
// as the list does, with an identifier built from the two fields.
void modal_join_direct(LauncherModel *m, const LauncherTheme &theme) {
    LauncherViewModals &v = g_view_modals;
    if (!begin_flagged_modal("Join Direct", &m->join_direct_open, 0.0f)) return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 460.0f);
    ImGui::TextUnformatted(
        "Join a LAN/Direct IP lobby by IP (or pick a LAN row from the lobby list after Refresh "
        "\xE2\x80\x94 hosts announce via UDP broadcast). The host must create with LAN/Direct IP "
        "Only checked and keep the waiting room open. Use their LAN IP on the same network, or "
        "their Public IP with UDP port-forwarded to the host PC. Online (Tarn) lobbies: join "
        "from the server list instead.");
    ImGui::PopTextWrapPos();
    ImGui::SetNextItemWidth(280.0f);
    ImGui::InputText("Host IP", m->direct_host, sizeof m->direct_host);
    ImGui::SetNextItemWidth(160.0f);
    ImGui::InputText("Port", m->direct_port, sizeof m->direct_port,
                     ImGuiInputTextFlags_CharsDecimal);
    ImGui::SetNextItemWidth(280.0f);
    // This is the buffer the Join Lobby modal uses too, so text left in one shows in the other
    // unless something clears it in between.
    ImGui::InputText("Password (optional)", m->join_password, sizeof m->join_password,
                     ImGuiInputTextFlags_Password);
    if (v.join_error[0]) text_colored(theme.warn, v.join_error);
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) close_flagged_modal(&m->join_direct_open);
    ImGui::SameLine();
    // Evaluated after the fields, so it reflects this frame's typing. The button needs a host, a
    // valid port, a usable callback table and a join callback.
    const bool can_join = m->direct_host[0] && np_valid_port(m->direct_port) && np_table_on(m) &&
                          m->netplay->join_lobby;
    if (button_enabled("Join Direct", ImVec2(140.0f, 0.0f), can_join)) {
        // Host "mypc" and port "7000" become "lan:mypc:7000". The last argument of the join is 0
        // because there is no listing here to take a player limit from.
        std::string id = "lan:";
        id += m->direct_host;
        id += ":";
        id += m->direct_port;
        if (np_join_lobby(m, id.c_str(), m->join_password, 0) == 0) {
            v.join_error[0] = 0;
            close_flagged_modal(&m->join_direct_open);
        } else {
            // On failure the netplay status becomes the error line above the buttons, seen from
            // the next frame on.
            copy_str(v.join_error, sizeof v.join_error, m->netplay_status);
        }
    }
    if (!can_join) hint_when_hovered("Enter the host IP and a port from 1 to 65535 first.");
    ImGui::EndPopup();
}

// Lists the entries of g_entries, g_count of them, with one Remove button per row. Entries are
// only removed here; they are added elsewhere.
void modal_moderation_list(LauncherModel *m, const LauncherTheme &theme) {
    if (!begin_flagged_modal("Ignored & Blocked", &m->moderation_modal_open, 520.0f)) return;
    if (g_count == 0) {
        text_colored(theme.text_muted, "Nobody is ignored or blocked.");
        text_colored(theme.text_muted, "Right-click a player's name to add one.");
    } else {
        ImGui::TextWrapped(
            "Names are only labels -- the list follows the account, so renaming "
            "does not escape it.");
        if (ImGui::BeginTable("##mod_list", 3)) {
            ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("State", ImGuiTableColumnFlags_WidthFixed, 90.0f);
            ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 90.0f);
            for (int i = 0; i < g_count; ++i) {
                const ModerationEntry &e = g_entries[i];
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                char shown[96];
                // An entry with an empty label still gets a visible row, under "(unknown)".
                emoji_display(e.label[0] ? e.label : "(unknown)", shown, sizeof shown);
                ImGui::TextUnformatted(shown);
                ImGui::TableNextColumn();
                // Level 2 is shown as Blocked and any other level as Ignored.
                if (e.level == 2) text_colored(theme.warn, "Blocked");
                else text_colored(theme.text_muted, "Ignored");
                ImGui::TableNextColumn();
                // All rows have a button called "Remove", so the row number goes into the ImGui
                // ID; otherwise the buttons would share one identity.
                ImGui::PushID(i);
                const bool remove = ImGui::Button("Remove", ImVec2(84.0f, 0.0f));
                ImGui::PopID();
                if (remove) {
                    // e refers into g_entries, which the call below may change, so the account and
                    // label are copied out first.
                    char id[40];
                    char label[64];
                    copy_str(id, sizeof id, e.account_id);
                    copy_str(label, sizeof label, e.label);
                    // Level 0 takes the entry off the list.
                    recomp_moderation_set(id, label, 0);
                    // After the change, i and g_count may no longer match the rows, so the loop
                    // stops. The rows below are absent for this one frame, and EndTable is still
                    // reached.
                    break;
                }
            }
            ImGui::EndTable();
        }
    }
    if (ImGui::Button("Close", ImVec2(120.0f, 0.0f)))
        close_flagged_modal(&m->moderation_modal_open);
    ImGui::EndPopup();
}

// Confirms the reset and leaves the work to launcher_restore_defaults. The modal closes even when
// that call does nothing because no baseline was recorded.
void modal_restore_defaults(LauncherModel *m) {
    bool &flag = g_view_modals.restore_defaults;
    if (!begin_flagged_modal("Restore default settings?", &flag, 0.0f)) return;
    ImGui::TextUnformatted(
        "This resets display, audio, controller, and launcher choices. Your "
        "selected ROM, SRAM, and save states are not changed.");
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) close_flagged_modal(&flag);
    ImGui::SameLine();
    if (ImGui::Button("Restore Defaults", ImVec2(150.0f, 0.0f))) {
        launcher_restore_defaults(m);
        close_flagged_modal(&flag);
    }
    ImGui::EndPopup();
}

// Lets the user pick a destination and confirm a save import that was armed elsewhere.
// save_import_armed plays the part of the flag: it reopens the popup on each frame until Cancel,
// the confirmation or a failed lookup lowers it.
void modal_save_import(LauncherModel *m) {
    const char *id = "Import save?";
    if (m->save_import_armed) ImGui::OpenPopup(id);
    const ImGuiViewport *vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(430.0f, 0.0f));
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    const int index = m->save_import_source;
    RecompLauncherCRomSource source{};
    RecompLauncherCSaveImport info{};
    // The source and its import details are looked up anew on each frame. If either has gone, or
    // the import was disarmed, the popup closes instead of showing stale data.
    if (!m->save_import_armed || !launcher_model_rom_source_get(m, index, &source) ||
        !launcher_model_save_import_get(m, index, &info)) {
        m->save_import_armed = false;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    // Destinations are listed only when there is a choice; with a single slot the target already
    // in the model is used.
    if (info.slot_count > 1 && info.slots) {
        for (int i = 0; i < info.slot_count; ++i) {
            const RecompLauncherCSaveImportSlot &slot = info.slots[i];
            char label[160];
            // A slot without a label is named after its number: id 2 is shown as "Save 2".
            if (slot.label[0]) copy_str(label, sizeof label, slot.label);
            else std::snprintf(label, sizeof label, "Save %d", slot.id);
            // Labels can repeat between slots, so the index keeps the radio buttons apart.
            ImGui::PushID(i);
            // Begin and End hang on the same test and must stay paired, or the disabled state
            // would spread to the widgets below.
            if (!slot.selectable) ImGui::BeginDisabled();
            if (ImGui::RadioButton(label, m->save_import_target == slot.id))
                launcher_model_save_import_select_file(m, index, slot.id);
            if (!slot.selectable) ImGui::EndDisabled();
            ImGui::PopID();
            if (slot.text[0]) ImGui::TextWrapped("%s", slot.text);
        }
    }
    const char *what = source.label[0] ? source.label : "this game";
    if (m->save_import_has_file) ImGui::TextWrapped("Use this save for %s?", what);
    else ImGui::TextWrapped("Choose a saved file for %s.", what);
    // Read after the radio buttons, so it follows a choice made in this frame. Target 0 gives
    // "Import Save"; any other, such as 3, gives "Replace Save" and the warning that goes with it.
    const bool replaces = m->save_import_target != 0;
    ImGui::TextWrapped("%s", replaces ? "This replaces the selected destination save. Other saved "
                                        "progress is preserved."
                                      : "Other saved progress is preserved.");
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        m->save_import_armed = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    const bool confirm = button_enabled(replaces ? "Replace Save" : "Import Save",
                                        ImVec2(150.0f, 0.0f), m->save_import_has_file);
    if (!m->save_import_has_file) hint_when_hovered("Choose a saved file first.");
    if (confirm) {
        // The model may still refuse, and the note then asks for the file to be chosen again. The
        // modal is disarmed and closed either way.
        if (!launcher_model_save_import_confirm(m, index))
            copy_str(m->save_import_note, sizeof m->save_import_note,
                     "The save preview changed. Choose the source file again.");
        m->save_import_armed = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace

// Copies the recorded baseline over the current settings, then brings values the launcher cannot
// offer back into range. Without a model or a baseline it changes nothing.
void launcher_restore_defaults(LauncherModel *m) {
    if (!m) return;
    if (!m->has_baseline) return;
    // RecordReplay is carried across the copy, so a reset does not change it.
    const int record_replay = m->settings.RecordReplay;
    m->settings = m->baseline;
    m->settings.RecordReplay = record_replay;
    LauncherSettings &s = m->settings;
    // Only 50, 100, 150 and 200 are kept, so a baseline of 75 becomes 50.
    if (s.RewindDepth != 50 && s.RewindDepth != 100 && s.RewindDepth != 150 && s.RewindDepth != 200)
        s.RewindDepth = 50;
    // An interval outside these five values, such as 10, becomes 15.
    if (s.RewindInterval != 1 && s.RewindInterval != 4 && s.RewindInterval != 8 &&
        s.RewindInterval != 12 && s.RewindInterval != 15)
        s.RewindInterval = 15;
    // Clamped to 0..4: -2 becomes 0 and 7 becomes 4.
    s.RunAhead = s.RunAhead < 0 ? 0 : (s.RunAhead > 4 ? 4 : s.RunAhead);
    // card_service is read only once the slot count is known to be above zero.
    if (launcher_model_host_card_slot_count(m) > 0 && m->card_service->slot_switches) {
        // With slot switches each entry is reduced to on or off: 3 becomes 1, 0 becomes 1 and -1
        // becomes 0.
        for (int &slot : s.HostCardSlot) slot = slot >= 0 ? 1 : 0;
    }
    // Both cards are inspected last, when HostCardSlot has its final values.
    lm_inspect_host_card(m, 0);
    lm_inspect_host_card(m, 1);
}

// Call this on every frame, even with no modal up: each function tests its own state, and the
// setup wizard also polls the running preparation job from its draw call.
void draw_modals(LauncherModel *m, const LauncherTheme &theme) {
    modal_custom_content_import(m, theme);
    draw_setup_wizard_modal(m, theme);
    draw_bios_confirm_modal(m, theme);
    draw_bios_play_modal(m, theme);
    modal_fmv_optimize(m, theme);
    modal_builtin_picker(m, theme);
    modal_skip_launcher(m);
    draw_netplay_player_modal(m, theme);
    modal_network_settings(m, theme);
    draw_netplay_host_modal(m, theme);
    modal_join_lobby(m, theme);
    modal_join_direct(m, theme);
    draw_netplay_automatch_modal(m, theme);
    modal_moderation_list(m, theme);
    draw_netplay_report_modal(m, theme);
    modal_restore_defaults(m);
    modal_save_import(m);
}
