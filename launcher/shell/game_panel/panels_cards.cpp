// The dashboard's saves panel: the battery save row, or the console's plain
// memory cards (tabbed or in a grid, each with its picture, block strip and
// Browse/New), and the memory-card manager as this build carries it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/model/launcher_cards.h"
#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/card_manager.h"
#include "launcher/shell/game_panel/panels_cards.h"
#include "launcher/shell/game_panel/panels_game.h"
#include "launcher/shell/kit/pickers/pick_requests.h"
#include "launcher/shell/kit/pictures/pictures.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/kit/widgets/view_helpers.h"
#include "launcher/shell/kit/widgets/widgets.h"
#include "launcher/shell/kit/widgets/window_state.h"
#include "launcher/shell/mods/mod_pages.h"

namespace {

using views_detail::text_colored;

// A negative space_sm tells the theme reader to use ImGui's own item spacing; zero is a real value
// and gives no gap at all.
float gap_of(const LauncherTheme &t) {
    return t.space_sm < 0.0f ? ImGui::GetStyle().ItemSpacing.x : t.space_sm;
}

// The profile's count is taken only when it is 1 or 2, and anything else becomes 2. A positive
// card_tab_count can lower the result but not raise it, so a profile of 2 with a tab count of 1
// gives 1. The answer is therefore 1 or 2, which the two-entry arrays and the clamps to n - 1 in
// panel_save_draw rely on. The profile must not be null.
int card_count(const LauncherModel *m) {
    int n =
        (m->profile->card_count == 1 || m->profile->card_count == 2) ? m->profile->card_count : 2;
    if (m->card_tab_count > 0) n = std::min(n, m->card_tab_count);
    return n;
}

bool enabled(const LauncherModel *m, int card) { return m->settings.HostCardSlot[card] > 0; }

// The checkbox edits a local bool because the setting is an int in which any positive value counts
// as on. The setting is written only on a click, so a stored value above 1 stays until the user
// toggles it.
void toggle_enabled(LauncherModel *m, int card) {
    bool on = enabled(m, card);
    if (ImGui::Checkbox("Enabled", &on)) m->settings.HostCardSlot[card] = on ? 1 : 0;
}

// The width follows from the wanted height, so the picture keeps its proportions: one 50 wide and
// 100 high drawn at h = 108 becomes 54 wide. Without a loaded picture an empty item of
// placeholder_w by h holds the place, and the text beside it does not jump to the left.
void draw_card_picture(float h, float placeholder_w) {
    if (g_memcard.width >= 1 && g_memcard.height >= 1)
        image_fit(g_memcard, h / static_cast<float>(g_memcard.height) * g_memcard.width, h);
    else ImGui::Dummy(ImVec2(placeholder_w, h));
}

// All three flags describe the previous file, so they are cleared before the new path is
// inspected. An empty path ends there, with the card marked as not inspected. The card index is
// used unchecked, so callers must pass a valid one.
void adopt_card(LauncherModel *m, int card, const char *path) {
    copy_str(m->settings.CardPath[card], sizeof m->settings.CardPath[card], path);
    m->card_created[card] = false;
    m->card_ok[card] = false;
    m->card_inspected[card] = false;
    if (path[0]) lm_inspect_memcard(m, card);
}

void draw_wide_card(LauncherModel *m, const LauncherTheme &theme, int card) {
    const ImVec2 top = ImGui::GetCursorPos();
    // The placeholder width is 108 * 37 / 41, the same proportion that draw_memcard_slot works out
    // for its variable height.
    draw_card_picture(108.0f, 97.46341f);
    ImGui::SameLine(0.0f, 18.0f);
    ImGui::BeginGroup();
    ImGui::PushID(card);
    toggle_enabled(m, card);
    ImGui::SameLine(0.0f, 16.0f);
    char name[40];
    memcard_display_name(m->settings.CardPath[card], card, name);
    ImGui::AlignTextToFramePadding();
    text_colored(enabled(m, card) ? theme.accent : theme.text_muted, name);
    ImGui::SameLine(0.0f, 12.0f);
    const int mask = launcher_model_memcard_blocks_used(m, card);
    char used[16];
    std::snprintf(used, sizeof used, "%d / 15", memcard_used_count(static_cast<uint16_t>(mask)));
    text_colored(theme.text_muted, used);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));
    // This push and the pop below repeat the same test, so the slot's setting must not change
    // between them or ImGui's style stack goes out of balance. The checkbox that changes it has
    // already run above.
    if (!enabled(m, card)) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.4f);
    memcard_block_strip(theme, static_cast<uint16_t>(mask));
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    memcard_browse_new(m, theme, card, 150.0f);
    if (!enabled(m, card)) ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::EndGroup();
    // The group beside the picture may be shorter than the picture. The cursor is moved down to at
    // least 108 below the start, so whatever is drawn next begins under both.
    if (ImGui::GetCursorPosY() < top.y + 108.0f) ImGui::SetCursorPosY(top.y + 108.0f);
}

}  // namespace

// Bit 0 stands for the first block and bit 14 for the fifteenth. A mask of 0x8005 gives 2: bits 0
// and 2 count, and the top bit lies outside the loop.
int memcard_used_count(uint16_t mask) {
    int n = 0;
    for (int b = 0; b < 15; ++b) n += (mask >> b) & 1;
    return n;
}

// Both slash styles separate folders, and each one found moves the start of the name, so the last
// one decides. "saves/a.mcd" gives "a.mcd", while an empty path or one ending in a slash leaves no
// name and falls back to the numbered text. The card index counts from 0, so card 0 is shown as 1.
// The path must not be null.
void memcard_display_name(const char *path, int card, char out[40]) {
    const char *name = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    if (!name[0]) std::snprintf(out, 40, "%s %d", "Memory Card", card + 1);
    else copy_str(out, 40, name);
}

// The image is 1024 frames of 128 bytes, or 16 blocks of 8192. Only the first block, frames 0 to
// 63, gets structure here, and the fifteen blocks after it are plain filler.
std::vector<uint8_t> memcard_blank_image() {
    std::vector<uint8_t> img(131072, 0);
    auto frame = [&img](int f) { return img.data() + f * 128; };
    // The last byte of a frame is the XOR of the 127 before it, so a frame must be sealed after
    // its other bytes are set. For frame 0 that is 0x4D ^ 0x43 = 0x0E.
    auto seal = [&](int f) {
        uint8_t x = 0;
        for (int i = 0; i < 127; ++i) x ^= frame(f)[i];
        frame(f)[127] = x;
    };
    frame(0)[0] = 'M';
    frame(0)[1] = 'C';
    seal(0);
    // One frame for each of the fifteen data blocks. The two 0xFF bytes cancel out in the XOR, so
    // each of these frames is sealed with 0xA0.
    for (int f = 1; f <= 15; ++f) {
        frame(f)[0] = 0xA0;
        frame(f)[8] = 0xFF;
        frame(f)[9] = 0xFF;
        seal(f);
    }
    // Six 0xFF bytes cancel in pairs, so the checksum of these twenty frames is 0.
    for (int f = 16; f <= 35; ++f) {
        std::memset(frame(f), 0xFF, 4);
        frame(f)[8] = 0xFF;
        frame(f)[9] = 0xFF;
        seal(f);
    }
    // The copy has to come after frame 0 is sealed, since it takes over the checksum byte too.
    std::memcpy(frame(63), frame(0), 128);
    // Frame 63 ends exactly at byte 64 * 128 = 8192, so this fill starts right behind the first
    // block and overwrites none of the frames prepared above.
    std::memset(img.data() + 8192, 0xFF, img.size() - 8192);
    return img;
}

int memcard_create_blank(const char *path) {
    // O_EXCL makes the open fail when the path already exists. That keeps New from overwriting a
    // card, and it also means the unlink at the end can only concern a file that this call made.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
    const std::vector<uint8_t> img = memcard_blank_image();
    size_t done = 0;
    // A write may take only part of the data, so each round goes on from the bytes already done. A
    // zero or negative result ends the loop with done too small, which leads to result 2.
    while (done < img.size()) {
        const ssize_t n = write(fd, img.data() + done, img.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The sync runs only when all bytes were written. The close is a statement of its own, so the
    // descriptor is released whatever the outcome, and an error reported at closing also counts as
    // a failed write.
    const bool whole = done == img.size() && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (whole && closed) return 0;
    // A card file this call created but could not write whole is not a
    // card: it goes again instead of staying behind as a broken image.
    unlink(path);
    return 2;
}

// Fourteen gaps of 4 take 56, and the fifteen squares share the rest up to 18 each. With 206
// available a square is (206 - 56) / 15 = 10 wide; from 326 on it stays at 18.
void memcard_block_strip(const LauncherTheme &theme, uint16_t mask) {
    const float s = std::min((ImGui::GetContentRegionAvail().x - 56.0f) / 15.0f, 18.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    for (int b = 0; b < 15; ++b) {
        const ImVec2 a(p.x + static_cast<float>(b) * (s + 4.0f), p.y);
        const ImVec2 z(a.x + s, a.y + s);
        dl->AddRectFilled(a, z, vui_color(((mask >> b) & 1) ? theme.accent : theme.control), 3.0f);
        dl->AddRect(a, z, vui_color(theme.border), 3.0f, 0, 1.0f);
    }
    // Draw-list shapes do not move the layout cursor, so this item reserves the strip's area. The
    // height falls back to 1 when the space is too narrow for squares of positive size.
    ImGui::Dummy(ImVec2(15.0f * s + 56.0f, s > 0.0f ? s : 1.0f));
}

// Both buttons only start a pick; the work happens in the callbacks. These hold the model by
// pointer, so it must outlive the pick, and they hold the host decision as it was when the button
// was drawn. Host-managed cards go through launcher_model_select_card_path, plain ones through
// adopt_card.
void memcard_browse_new(LauncherModel *m, const LauncherTheme &theme, int card, float w) {
    const std::vector<std::string> patterns = {"*.mcd", "*.mcr", "*.mc"};
    const bool host = m->profile && m->profile->save_kind == 3;
    if (ImGui::Button("Browse", ImVec2(w, 32.0f)))
        ui_pick_file(m, "Select memory card image", patterns, "PS1 memory card (.mcd .mcr .mc)",
                     [m, card, host](const char *p) {
                         if (!p) return;
                         if (host) launcher_model_select_card_path(m, card, p, 0);
                         else if (card == 0 || card == 1) adopt_card(m, card, p);
                     });
    ImGui::SameLine(0.0f, gap_of(theme));
    if (ImGui::Button("New", ImVec2(w, 32.0f)))
        ui_pick_save_file(m, "Create new memory card", patterns, "PS1 memory card (.mcd)",
                          [m, card, host](const char *p) {
                              if (!p) return;
                              if (host) {
                                  launcher_model_select_card_path(m, card, p, 1);
                                  return;
                              }
                              // The card index is checked here because adopt_card and the flag
                              // below use it directly on the model's arrays. An empty path creates
                              // nothing.
                              if ((card != 0 && card != 1) || !p[0]) return;
                              // Only a fully written image is put in the slot. With any other
                              // result the slot keeps the card it had.
                              const int r = memcard_create_blank(p);
                              if (r == 0) {
                                  adopt_card(m, card, p);
                                  // This has to follow adopt_card, which clears the flag.
                                  m->card_created[card] = true;
                              } else if (r == 2) {
                                  copy_str(m->message, sizeof m->message,
                                           "The new memory card could not be written, so it was "
                                           "removed.");
                              }
                          });
}

void draw_memcard_slot(LauncherModel *m, const LauncherTheme &theme, int card) {
    float h = 108.0f, ph = 97.46341f;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    if (g_save_fill_h) {
        // The picture is as tall as half the width allows at a 37:41 proportion, or as the height
        // allows with 110 kept for the rest, held between 92 and 200. With 300 by 300 available,
        // 150 * 41 / 37 = 166 is less than 190, so it is about 166 high and 150 wide.
        h = std::clamp(std::min(avail.x / 2.0f * 41.0f / 37.0f, avail.y - 110.0f), 92.0f, 200.0f);
        ph = h * 37.0f / 41.0f;
    }
    // Two cards may be drawn in one panel with equal button and checkbox labels, and the pushed
    // index keeps their ImGui ids apart.
    ImGui::PushID(card);
    const ImVec2 top = ImGui::GetCursorPos();
    draw_card_picture(h, ph);
    ImGui::SameLine(0.0f, 14.0f);
    ImGui::BeginGroup();
    toggle_enabled(m, card);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    char name[40];
    memcard_display_name(m->settings.CardPath[card], card, name);
    text_colored(enabled(m, card) ? theme.accent : theme.text_muted, name);
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    const int mask = launcher_model_memcard_blocks_used(m, card);
    char used[16];
    std::snprintf(used, sizeof used, "%d / 15", memcard_used_count(static_cast<uint16_t>(mask)));
    text_colored(theme.text_muted, used);
    ImGui::EndGroup();
    // The position is computed from the picture, not from the text group, so the strip sits 14
    // below the picture however tall the text is.
    ImGui::SetCursorPos(ImVec2(top.x, top.y + h + 14.0f));
    if (!enabled(m, card)) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.4f);
    memcard_block_strip(theme, static_cast<uint16_t>(mask));
    float spacer = 16.0f;
    // When filling, the spacer takes all the height left except the 32 of the buttons, which puts
    // them at the bottom of the cell. It does not shrink below 16.
    if (g_save_fill_h) spacer = std::max(16.0f, ImGui::GetContentRegionAvail().y - 32.0f);
    ImGui::Dummy(ImVec2(0.0f, spacer));
    memcard_browse_new(m, theme, card, (ImGui::GetContentRegionAvail().x - gap_of(theme)) / 2.0f);
    if (!enabled(m, card)) ImGui::PopStyleVar();
    ImGui::PopID();
}

// Decides whether there is anything to show. Battery saves need a known location and host-managed
// cards at least one slot, while plain memory cards are always offered. A missing model or
// profile, or another save kind, gives false.
bool avail_save(LauncherModel *m) {
    if (!m || !m->profile) return false;
    switch (m->profile->save_kind) {
        case 1: return m->has_save_location;
        case 2: return true;
        case 3: return launcher_model_host_card_slot_count(m) > 0;
        default: return false;
    }
}

// The first matching form wins: host-managed slots, then the save row for anything that is not
// plain cards, then tabs or a grid. The manager's button comes before the last three, but not
// before the host form, which returns first.
void panel_save_draw(LauncherModel *m, const LauncherTheme &theme) {
    if (m->profile && m->profile->save_kind == 3) {
        draw_host_card_slots(m, theme);
        return;
    }
    if (card_manager_ui::service_ops(m)) {
        ImGui::BeginDisabled(m->in_game);
        if (ImGui::Button("Open Memory Card Manager") && !m->in_game)
            card_manager_ui::open_manager(m);
        ImGui::EndDisabled();
        if (m->in_game)
            views_detail::hint_when_hovered("Close the game before editing memory cards.");
        // A service that could not be created leaves the window closed: its
        // notice is said here instead.
        if (!card_manager_ui::open && !card_manager_ui::service && !card_manager_ui::notice.empty())
            views_detail::text_wrapped_colored(theme.warn, card_manager_ui::notice.c_str());
        ImGui::Spacing();
    }
    // A missing profile also ends in this branch, which is why the code after it can use the
    // profile without a check.
    if (!m->profile || m->profile->save_kind != 2) {
        vui::begin_child("save", ImVec2(0.0f, 0.0f),
                         vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
        eyebrow_tracked("SAVES");
        draw_save_row(m, theme);
        vui::end_child();
        return;
    }
    const int n = card_count(m);
    const float gap = gap_of(theme);
    if (m->profile->card_tabs) {
        const char *labels[2];
        char text[2][48];
        bool on[2];
        for (int i = 0; i < n; ++i) {
            std::snprintf(text[i], sizeof text[i], "%s %d \xC2\xB7 %d/15", "Card", i + 1,
                          memcard_used_count(
                              static_cast<uint16_t>(launcher_model_memcard_blocks_used(m, i))));
            labels[i] = text[i];
            on[i] = enabled(m, i);
        }
        const int current = std::clamp(m->card_tab, 0, n - 1);
        const int chosen =
            vui_tab_rows("card_tabs", n, current, labels, on, ImGui::GetContentRegionAvail().x,
                         dash_tabs_look(theme), n, 0, nullptr, nullptr);
        // The stored tab is written only when the user picks another one. A stored value beyond
        // the last tab is therefore kept, and the clamp below decides which card is shown.
        if (chosen != current) m->card_tab = std::clamp(chosen, 0, 1);
        const int card = std::clamp(m->card_tab, 0, n - 1);
        begin_container("mc_tab", ImVec2(ImGui::GetContentRegionAvail().x, 0.0f));
        vui::begin_child("mcp", ImVec2(0.0f, 0.0f),
                         vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
        if (ImGui::GetContentRegionAvail().x >= 480.0f) draw_wide_card(m, theme, card);
        else draw_memcard_slot(m, theme, card);
        vui::end_child();
        end_container();
        if (m->quick_mods) {
            ImGui::Dummy(ImVec2(0.0f, gap));
            begin_container("mc_quick", ImVec2(ImGui::GetContentRegionAvail().x, 250.0f), 0, 0);
            vui::begin_child("mcq", ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders, 0);
            draw_quick_mods(m, theme);
            vui::end_child();
            end_container();
        }
        return;
    }
    // The cards, then the Quick Mods cell when the configuration asks for it.
    const int cells = n + (m->quick_mods ? 1 : 0);
    const float avail = ImGui::GetContentRegionAvail().x;
    // N columns need N * 300 plus N - 1 gaps, which is why one gap is added on both sides of the
    // division. With a gap of 8, 620 gives 628 / 308 and so 2 columns, but 600 gives only 1. There
    // are never more columns than cells.
    const int columns = std::clamp(static_cast<int>((gap + avail) / (gap + 300.0f)), 1, cells);
    const float cell = (columns == 1 && avail < 300.0f) ? avail : 300.0f;
    const bool fill = g_save_fill_h && ImGui::GetContentRegionAvail().y > 180.0f;
    // draw_memcard_slot reads this shared flag as well, so it is cleared before the cells are
    // drawn; otherwise the slots would size themselves to a height that their cells do not have.
    if (!fill) g_save_fill_h = false;
    for (int i = 0; i < cells; ++i) {
        if (i > 0) {
            // A full row is ended by a vertical gap, and other cells continue on the same line.
            if (i % columns == 0) ImGui::Dummy(ImVec2(0.0f, gap));
            else ImGui::SameLine(0.0f, gap);
        }
        char id[16];
        std::snprintf(id, sizeof id, "mcc%d", i);
        // The cards use indexes 0 to n - 1, so index n can only be the Quick Mods cell. It has a
        // fixed height of 250 and skips the card drawing.
        if (i == n) {
            begin_container(id, ImVec2(cell, 250.0f), 0, 0);
            std::snprintf(id, sizeof id, "mcp%d", i);
            vui::begin_child(id, ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders, 0);
            draw_quick_mods(m, theme);
            vui::end_child();
            end_container();
            continue;
        }
        // A cell follows its card's height, so a second row stays in view;
        // a single row may fill the column's height instead.
        if (fill) begin_container(id, ImVec2(cell, 0.0f), 0, 0);
        else begin_container(id, ImVec2(cell, 0.0f));
        std::snprintf(id, sizeof id, "mcp%d", i);
        if (fill)
            vui::begin_child(id, ImVec2(0.0f, 0.0f), vui::ChildFlags_Borders,
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        else
            vui::begin_child(id, ImVec2(0.0f, 0.0f),
                             vui::ChildFlags_Borders | vui::ChildFlags_AutoResizeY, 0);
        draw_memcard_slot(m, theme, i);
        vui::end_child();
        end_container();
    }
    // The request to fill the height holds for one draw of the grid and has to be set again before
    // the next.
    g_save_fill_h = false;
}
