// The dashboard and settings layouts: they draw nothing of their own and
// arrange the panels the console profile lists, in one or two columns.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_ports.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/views/panels.h"
#include "launcher/shell/views/views.h"

namespace {

// Picks a column layout from the space available and the panels that apply, then calls the panels'
// draw functions inside containers. Both entry points look panels up with find_composed, so a
// panel the profile leaves out or the model cannot use arrives as null and is skipped. Globals
// such as g_game_fill_h, g_save_fill_h and g_settings_two_col pass layout decisions to the panels,
// so they are set before the draws they concern. The psx profile gets settings tabs instead of
// columns.
float panel_gap(const LauncherTheme &theme) {
    // A negative space_md means the theme sets no gap, so ImGui's own spacing is used; 0 is kept
    // as a real gap of nothing.
    return theme.space_md < 0.0f ? ImGui::GetStyle().ItemSpacing.x : theme.space_md;
}

void draw_row(const LauncherPanelDef *row, LauncherModel *m, const LauncherTheme &theme) {
    if (row && row->draw) row->draw(m, theme);
}

// Draws the present rows in order, a 0 x gap spacer before all but the first
// (or before every one when `space_first`).
void draw_stack(const LauncherPanelDef *const *rows, int count, LauncherModel *m,
                const LauncherTheme &theme, float gap, bool space_first) {
    bool first = !space_first;
    for (int i = 0; i < count; ++i) {
        // Missing rows leave `first` alone, so they add no gap: {null, A, B} without `space_first`
        // draws A, one gap, B.
        if (!rows[i]) continue;
        if (!first) ImGui::Dummy(ImVec2(0.0f, gap));
        first = false;
        draw_row(rows[i], m, theme);
    }
}

void draw_game_column(const LauncherPanelDef *game, LauncherModel *m, const LauncherTheme &theme,
                      bool fill, float gap) {
    g_game_fill_h = fill;
    begin_container("dash_l", ImVec2(400.0f, 0.0f), 0, 0);
    draw_row(game, m, theme);
    end_container();
    // Leaves the cursor beside the column, so the right-hand container has to be the next thing
    // drawn.
    ImGui::SameLine(0.0f, gap);
}

}  // namespace

void draw_dashboard(LauncherModel *model, const LauncherTheme &theme, float body_width) {
    if (!model) return;
    LauncherModel *m = model;
    // Taken before a child container begins, since inside one this call would return the child's
    // height.
    g_game_visible_h = ImGui::GetWindowHeight();
    const char *const *ids = m->profile ? m->profile->dashboard_panels : nullptr;
    const LauncherPanelDef *game = find_composed(ids, "game", m);
    const LauncherPanelDef *controller = find_composed(ids, "controller", m);
    const LauncherPanelDef *save = find_composed(ids, "save", m);
    const LauncherPanelDef *tpak = find_composed(ids, "tpak", m);
    const LauncherPanelDef *identity = find_composed(ids, "identity", m);
    const float gap = panel_gap(theme);

    // Up to 819 wide the panels form a single stack, with the save panel last.
    if (body_width <= 819.0f) {
        g_game_fill_h = false;
        const LauncherPanelDef *order[] = {game, controller, tpak, identity, save};
        bool first = true;
        for (const LauncherPanelDef *row : order) {
            if (!row) continue;
            if (!first) ImGui::Spacing();
            first = false;
            draw_row(row, m, theme);
        }
        return;
    }

    if (save && m->profile && m->profile->per_port_paks) {
        // Consoles with a pak per port keep the save panel in the right
        // column.
        if (game) draw_game_column(game, m, theme, false, gap);
        // Caps the column at 608: with 900 left it is 608 wide, with 500 left it is 500.
        const float width = std::min(ImGui::GetContentRegionAvail().x, 608.0f);
        begin_container("dash_r", ImVec2(width, 0.0f), 0, 0);
        const LauncherPanelDef *rows[] = {m->tpak_supported ? nullptr : controller, tpak, identity,
                                          save};
        draw_stack(rows, 4, m, theme, gap, false);
        end_container();
        return;
    }

    if (save) {
        if (game) draw_game_column(game, m, theme, false, gap);
        else if (!controller) return;
        if (launcher_model_visible_player_count(m) < 3) {
            begin_container("dash_r", ImVec2(0.0f, 0.0f), 0, 0);
            draw_row(controller, m, theme);
            const LauncherPanelDef *rows[] = {tpak, identity, save};
            // The leading gap is wanted only if a controller panel was drawn above these rows.
            draw_stack(rows, 3, m, theme, gap, controller != nullptr);
            end_container();
            return;
        }
        const float h = std::max(80.0f, ImGui::GetContentRegionAvail().y);
        begin_container("dash_r", ImVec2(0.0f, h), 8, 0);
        // Leaves 300 plus the gap for the rows below, but gives the controller at least 100. With
        // 700 available and a gap of 12 it gets 388; with 350 it gets 100.
        const float ctrl_h = std::max(100.0f, ImGui::GetContentRegionAvail().y - 300.0f - gap);
        begin_container("dash_ctrl", ImVec2(0.0f, ctrl_h), 0, 0);
        draw_row(controller, m, theme);
        end_container();
        const LauncherPanelDef *rows[] = {tpak, identity};
        draw_stack(rows, 2, m, theme, gap, true);
        ImGui::Spacing();
        // Raised only around this draw, so a save panel drawn by another layout does not see it.
        g_save_fill_h = true;
        draw_row(save, m, theme);
        g_save_fill_h = false;
        end_container();
        return;
    }

    // No save panel (this build): the game fills its column, the controller
    // sits beside it.
    if (game) {
        g_game_fill_h = true;
        begin_container("dash_l", ImVec2(400.0f, 0.0f), 0, 0);
        draw_row(game, m, theme);
        end_container();
    }
    if (!controller) return;
    // Called only once a controller is known to follow; otherwise the next item would land beside
    // the game column.
    if (game) ImGui::SameLine(0.0f, gap);
    begin_container("dash_r", ImVec2(0.0f, 0.0f), 0, 0);
    draw_row(controller, m, theme);
    const LauncherPanelDef *rows[] = {tpak, identity};
    draw_stack(rows, 2, m, theme, gap, true);
    end_container();
}

namespace {

void draw_psx_settings(LauncherModel *m, const LauncherTheme &theme) {
    static int last_settings_frame = -10;
    const int frame = ImGui::GetFrameCount();
    // True when settings were not drawn in the previous frame, so reopening them selects General.
    // At frame 100 a last draw at 99 is not fresh, one at 90 is. The start value of -10 makes the
    // first draw fresh.
    const bool fresh = last_settings_frame != frame - 1;
    last_settings_frame = frame;
    if (!ImGui::BeginTabBar("Settings tabs")) return;
    if (ImGui::BeginTabItem("General", nullptr, fresh ? ImGuiTabItemFlags_SetSelected : 0)) {
        draw_psx_settings_page(m, theme, 0);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Display")) {
        draw_psx_settings_page(m, theme, 1);
        ImGui::EndTabItem();
    }
    // The page test comes first, so the tab is not submitted at all when the page does not apply.
    if (psx_has_pgxp_page(m) && ImGui::BeginTabItem("PGXP")) {
        draw_psx_settings_page(m, theme, 2);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Hotkeys")) {
        panel_hotkeys_draw(m, theme);
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
}

}  // namespace

void draw_settings(LauncherModel *model, const LauncherTheme &theme) {
    if (!model) return;
    LauncherModel *m = model;
    if (m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0) {
        draw_psx_settings(m, theme);
        return;
    }
    const float gap = panel_gap(theme);
    // The least width for one of two columns. If the label measures 210 and the gap is 12, that is
    // 210 + 150 + 36 = 396, so two columns need 804 in all.
    const float min_col =
        std::ceil(ImGui::CalcTextSize("Affine background smoothing").x) + 150.0f + 3.0f * gap;
    const float avail = ImGui::GetContentRegionAvail().x;
    const float half = (avail - gap) / 2.0f;
    const bool two = half >= min_col;
    g_settings_two_col = two;
    const float col_w = two ? half : avail;

    const char *const *ids = m->profile ? m->profile->settings_panels : nullptr;
    const LauncherPanelDef *video = find_composed(ids, "video", m);
    const LauncherPanelDef *audio = find_composed(ids, "audio", m);
    const LauncherPanelDef *hotkeys = find_composed(ids, "hotkeys", m);

    const float left_x = ImGui::GetCursorPosX();
    const float top_y = ImGui::GetCursorPosY();
    float left_bottom = top_y;
    float right_bottom = top_y;
    bool any_left = false;
    bool any_right = false;

    if (video) {
        const bool fixed = two && !any_deep_display(m);
        if (fixed) begin_container("set_l", ImVec2(col_w, 240.0f), 0, 0);
        else begin_container("set_l", ImVec2(col_w, 0.0f));
        video->draw(m, theme);
        end_container();
        // Turns the container's screen position into the window's scrolled coordinates, which
        // SetCursorPos expects: a bottom edge at 500 in a window at 100, scrolled by 50, gives
        // 450.
        left_bottom = ImGui::GetItemRectMax().y - ImGui::GetWindowPos().y + ImGui::GetScrollY();
        any_left = true;
    }
    const float right_x = two ? left_x + col_w + gap : left_x;
    // In two columns the first right-hand panel lines up with the top and later ones stack under
    // it. In one column each goes below the lowest panel so far.
    auto place_right = [&]() {
        if (two) {
            ImGui::SetCursorPos(ImVec2(right_x, any_right ? right_bottom + gap : top_y));
        } else {
            const float below = std::max(left_bottom, right_bottom);
            const bool anything = any_left || any_right;
            ImGui::SetCursorPos(ImVec2(left_x, anything ? below + gap : top_y));
        }
    };
    // Has to run directly after end_container, because it reads the rectangle of the last item.
    auto note_right = [&]() {
        right_bottom = ImGui::GetItemRectMax().y - ImGui::GetWindowPos().y + ImGui::GetScrollY();
        any_right = true;
    };
    if (audio) {
        place_right();
        // No audio device list, rate choice or extra audio rows are
        // configured here, so the two-column audio child keeps a fixed height.
        if (two) begin_container("set_r", ImVec2(col_w, 240.0f), 0, 0);
        else begin_container("set_r", ImVec2(col_w, 0.0f));
        audio->draw(m, theme);
        end_container();
        note_right();
    }
    bool extra = false;
    for (const char *const *p = ids; p && *p; ++p) {
        if (!std::strcmp(*p, "video") || !std::strcmp(*p, "audio") || !std::strcmp(*p, "hotkeys"))
            continue;
        const LauncherPanelDef *row = find_composed(ids, *p, m);
        // Other listed panels are drawn here only if the registry puts them in column 1.
        if (!row || row->column != 1) continue;
        place_right();
        char name[48];
        // The row id keeps the container names apart, so ImGui does not merge the state of two
        // panels.
        std::snprintf(name, sizeof name, "set_r_%s", row->id);
        begin_container(name, ImVec2(col_w, 0.0f));
        row->draw(m, theme);
        end_container();
        note_right();
        extra = true;
    }
    if (extra || video || audio) {
        const float below = std::max(left_bottom, right_bottom);
        // Returns to the left edge under the taller column, so that hotkeys do not overlap either
        // one.
        ImGui::SetCursorPos(ImVec2(left_x, below + (extra ? gap : 0.0f)));
        // An empty item after moving the cursor makes ImGui count the new position in the window's
        // content size.
        ImGui::Dummy(ImVec2(0.0f, 0.0f));
    }
    if (hotkeys) hotkeys->draw(m, theme);
}
