// The saves panel's memory-card slots that the host manages: the slot tabs
// or list, and one slot's view with its card file, usage and the Browse,
// New and Eject buttons. Every change goes through the model's host-slot
// operations, which ask the host.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/panels_cards.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"

namespace {

using views_detail::hint_when_hovered;
using views_detail::text_colored;

float gap_of(const LauncherTheme &t) {
    return t.space_sm < 0.0f ? ImGui::GetStyle().ItemSpacing.x : t.space_sm;
}

// Null means the host lists no such slot, and callers then use their fallback texts. Only the
// upper end is tested, so a negative slot must be kept out by the caller.
const RecompLauncherCHostCardSlot *slot_entry(const LauncherModel *m, int slot) {
    if (launcher_model_host_card_slot_count(m) <= slot) return nullptr;
    return &m->card_service->slots[slot];
}

void fallback_title(int slot, char out[48]) { std::snprintf(out, 48, "%s %d", "Card", slot + 1); }

// The host's own label wins when it is not empty. Otherwise the title is numbered from 1, so slot
// 0 becomes "Card 1".
std::string slot_title(const LauncherModel *m, int slot) {
    const RecompLauncherCHostCardSlot *e = slot_entry(m, slot);
    if (e && e->label && e->label[0]) return e->label;
    char t[48];
    fallback_title(slot, t);
    return t;
}

// The slot count is tested first, so the service is read only once there are slots. Callers use
// the answer to choose between an "Enabled" switch and an Eject button.
bool toggle_form(const LauncherModel *m) {
    return launcher_model_host_card_slot_count(m) > 0 && m->card_service->slot_switches;
}

bool slot_on(const LauncherModel *m, int slot) { return m->settings.HostCardSlot[slot] > 0; }

// A missing entry, a missing list and null patterns inside the list are all tolerated, and the
// result may be empty. The strings are copies, so they do not depend on the host's arrays.
std::vector<std::string> slot_patterns(const RecompLauncherCHostCardSlot *e) {
    std::vector<std::string> out;
    for (int i = 0; e && e->patterns && i < e->pattern_count; ++i)
        if (e->patterns[i]) out.push_back(e->patterns[i]);
    return out;
}

void slot_file_name(const LauncherModel *m, int slot, char out[512]) {
    const char *name = path_file_name(m->settings.CardPath[slot]);
    if (!name[0]) std::snprintf(out, 512, "%s %d", "Memory Card", slot + 1);
    else copy_str(out, 512, name);
}

}  // namespace

std::string host_card_tab_label(const LauncherModel *m, int slot) {
    std::string label = slot_title(m, slot);
    const bool gamecube =
        m->profile && m->profile->id &&
        (lps_streq_ci(m->profile->id, "gamecube") || lps_streq_ci(m->profile->id, "gcn"));
    const RecompLauncherCHostCardInfo &info = m->host_card_info[slot];
    if (!gamecube && m->host_card_inspected[slot] && info.total_blocks > 0) {
        char text[160];
        std::snprintf(text, sizeof text, "%.96s \xC2\xB7 %d/%d", label.c_str(), info.used_blocks,
                      info.total_blocks);
        label = text;
    }
    return label;
}

// Flips the stored setting rather than taking a value, so it must be called once per click. It
// repeats the in-game and range checks itself and does not depend on the disabled checkbox for
// them.
void host_card_enable_clicked(LauncherModel *m, int slot) {
    if (!toggle_form(m) || slot < 0 || slot >= launcher_model_host_card_slot_count(m) || m->in_game)
        return;
    const bool was_on = slot_on(m, slot);
    m->settings.HostCardSlot[slot] = was_on ? 0 : 1;
    // Inspection happens only when the slot goes from off to on, has no path of its own and the
    // host offers a default card. A slot with a path is not inspected here.
    if (!was_on && !m->settings.CardPath[slot][0] && m->card_service->default_card)
        lm_inspect_host_card(m, slot);
}

void draw_host_card_slot(LauncherModel *m, const LauncherTheme &theme, int slot) {
    // The per-slot arrays below are indexed directly, so this limit has to come before the first
    // use. Slot 0 or 1 may still have no host entry, which the code below allows for.
    if (slot < 0 || slot > 1) return;
    const RecompLauncherCHostCardSlot *entry = slot_entry(m, slot);
    const std::string title = slot_title(m, slot);
    const bool toggles = toggle_form(m);
    ImGui::PushID(slot);
    if (toggles) {
        eyebrow_tracked(title.c_str());
        bool on = slot_on(m, slot);
        ImGui::BeginDisabled(m->in_game);
        // The local bool is only for display. The click handler reads the setting again and
        // inverts it, which gives the same value the checkbox now shows.
        if (ImGui::Checkbox("Enabled", &on)) host_card_enable_clicked(m, slot);
        ImGui::EndDisabled();
    } else {
        ImGui::TextUnformatted(title.c_str());
    }
    const RecompLauncherCHostCardInfo &info = m->host_card_info[slot];
    const bool inspected = m->host_card_inspected[slot];
    if (inspected && info.total_blocks > 0) {
        ImGui::SameLine(0.0f, 12.0f);
        char used[32];
        std::snprintf(used, sizeof used, "%d / %d", info.used_blocks, info.total_blocks);
        text_colored(theme.text_muted, used);
    }
    // The decision is kept in a variable, so the push and the pop agree even if a button below
    // changes the slot in the same frame.
    const bool dim = toggles && !slot_on(m, slot);
    if (dim) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.4f);
    const char *path = m->settings.CardPath[slot];
    ImGui::PushTextWrapPos(0.0f);
    if (path[0]) {
        char name[512];
        slot_file_name(m, slot, name);
        ImGui::TextUnformatted(name);
        // Only the file name is drawn; the full path appears when the pointer rests on it.
        hint_when_hovered(path);
    } else {
        ImGui::TextUnformatted((entry && entry->empty_text) ? entry->empty_text : "No card");
    }
    ImGui::PopTextWrapPos();
    if (inspected) {
        // The total is checked before it divides: 3 used of 15 fills a fifth of the bar. The text
        // below is separate and can appear for a card without a known size, in the warning colour
        // when the inspection was not ok.
        if (info.total_blocks > 0) {
            ImGui::PushStyleColor(ImGuiCol_PlotHistogram, views_detail::vec4(theme.accent));
            ImGui::ProgressBar(
                static_cast<float>(info.used_blocks) / static_cast<float>(info.total_blocks),
                ImVec2(-1.0f, 18.0f), "");
            ImGui::PopStyleColor();
        }
        if (info.text[0])
            views_detail::text_wrapped_colored(info.ok ? theme.text_muted : theme.warn, info.text);
    }
    const std::vector<std::string> patterns = slot_patterns(entry);
    const char *filter = entry ? entry->type_text : nullptr;
    ImGui::BeginDisabled(m->in_game);
    if (ImGui::Button("Browse"))
        ui_pick_file(m, title.c_str(), patterns, filter ? filter : "", [m, slot](const char *p) {
            // A null pick is dropped, so the slot keeps its card. Title and patterns are passed
            // along now, while the slot number is held by the callback for later.
            if (p) launcher_model_select_card_path(m, slot, p, 2);
        });
    // New is shown only when the host supplies an operation to create cards.
    if (m->card_service && m->card_service->create) {
        ImGui::SameLine(0.0f, gap_of(theme));
        if (ImGui::Button("New"))
            ui_pick_save_file(m, title.c_str(), patterns, filter ? filter : "",
                              [m, slot](const char *p) {
                                  if (p) launcher_model_select_card_path(m, slot, p, 1);
                              });
    }
    // Slots with switches are turned off instead of emptied, so Eject appears only without them.
    // It selects an empty path. The inner disabling adds to the outer one, so the button works
    // only with a card present and no game running.
    if (!toggles) {
        ImGui::SameLine(0.0f, gap_of(theme));
        ImGui::BeginDisabled(!path[0]);
        if (ImGui::Button("Eject")) launcher_model_select_card_path(m, slot, "", 0);
        ImGui::EndDisabled();
    }
    ImGui::EndDisabled();
    if (m->in_game) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted("Close the game before changing memory cards.");
        ImGui::PopTextWrapPos();
    }
    if (m->host_card_note[slot][0])
        views_detail::text_wrapped_colored(theme.warn, m->host_card_note[slot]);
    if (dim) ImGui::PopStyleVar();
    ImGui::PopID();
}

// Without tabs the slots are stacked, at most two of them. With tabs only one slot is drawn, and
// the tab labels carry the use of the others.
void draw_host_card_slots(LauncherModel *m, const LauncherTheme &theme) {
    const int k = launcher_model_host_card_slot_count(m);
    const int t = launcher_model_card_tabs(m);
    if (t <= 0) {
        for (int i = 0; i < k && i < 2; ++i) {
            if (i > 0) ImGui::Dummy(ImVec2(0.0f, gap_of(theme)));
            // Both slots use the same container and child names, so the index is needed to give
            // them separate ids.
            ImGui::PushID(i);
            begin_container("host_mc_slot", ImVec2(ImGui::GetContentRegionAvail().x, 0.0f), 0, 0);
            vui::begin_child("host_mc", ImVec2(0.0f, 0.0f),
                             vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
            draw_host_card_slot(m, theme, i);
            vui::end_child();
            end_container();
            ImGui::PopID();
        }
        return;
    }
    const int n = std::min(t, 2);
    // The labels are pointers into these strings, so the strings must stay alive and unchanged
    // until the tab row has been drawn.
    std::string text[2];
    const char *labels[2] = {"", ""};
    bool marks[2] = {false, false};
    for (int i = 0; i < n; ++i) {
        text[i] = host_card_tab_label(m, i);
        labels[i] = text[i].c_str();
        marks[i] = slot_on(m, i);
    }
    // Status dots only where the user switches slots on and off.
    const bool dots = m->card_service->slot_switches != 0;
    const VuiTabIcon no_glyph[2] = {{1}, {1}};
    const int current = std::clamp(m->card_tab, 0, n - 1);
    const int chosen =
        vui_tab_rows("host_card_tabs", n, current, labels, marks, ImGui::GetContentRegionAvail().x,
                     dash_tabs_look(theme), n, 0, dots ? nullptr : no_glyph, nullptr);
    // The stored tab may be 0 or 1 however many tabs there are, while the slot drawn must exist.
    // With a single tab and a choice of 1, slot 0 is shown.
    m->card_tab = std::clamp(chosen, 0, 1);
    const int shown = std::clamp(chosen, 0, n - 1);
    begin_container("host_mc_tab", ImVec2(ImGui::GetContentRegionAvail().x, 0.0f), 0, 0);
    vui::begin_child("host_mc", ImVec2(0.0f, 0.0f),
                     vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
    draw_host_card_slot(m, theme, shown);
    vui::end_child();
    end_container();
}
