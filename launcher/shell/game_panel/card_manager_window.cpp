// The memory-card manager's window: the backup locations, the two card
// panes with their toolbar, block strip, save table and buttons, the notice
// line and the save details. Every text that comes from a card or the
// service reaches ImGui as a text argument, never as a format.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/model/launcher_model.h"
#include "launcher/shell/game_panel/card_manager.h"
#include "launcher/shell/kit/pickers/pick_requests.h"

namespace card_manager_ui {

namespace {

// Draws the manager as one modal popup, rebuilt each frame from the shared card views. draw lays
// out the backup section, two panes and the notice line, then runs the details window and prompts
// inside the same popup. Buttons, menus and drops don't edit a view's saves; they call the request
// and copy functions or fill a prompt, and the refreshed views show the result. The selected index
// in each view is the link between the table rows and the buttons below them. Refused requests are
// caught and shown as the notice.
const ImVec4 kValidColour(0.35f, 0.85f, 0.55f, 1.0f);
const ImVec4 kDamagedColour(1.0f, 0.4f, 0.35f, 1.0f);
constexpr ImU32 kUsedBlock = IM_COL32(60, 160, 130, 255);

// Rounded up to whole pixels, so a button sized from it is not a fraction too narrow for its
// label.
float text_width(const char *text) { return std::ceil(ImGui::CalcTextSize(text).x); }

void wrapped(const char *text) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
}

void disabled_text(const char *text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    wrapped(text);
    ImGui::PopStyleColor();
}

// Refers to the item submitted just before the call, so nothing may be drawn in between. It also
// works on disabled items.
void hover_text(const std::string &text) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", text.c_str());
}

// Does not ask for a writable file: a read-only card can still be edited as a draft and written
// with Save Card As.
bool usable(const cardview::View &v) { return v.loaded && v.structure_ok; }

bool selection_valid(const cardview::View &v) {
    return v.selected >= 0 && static_cast<size_t>(v.selected) < v.saves.size();
}

const char *copy_label(int card) { return card == 0 ? "Copy to Card 2" : "Copy to Card 1"; }

// Only fills the prompt; delete_confirmation sends the command. The revision is stored with the
// index so the prompt can notice that the list changed, and the names are copied for display.
void raise_delete(int card) {
    const cardview::View &v = cards[card];
    if (!selection_valid(v)) return;
    const cardview::Save &s = v.saves[static_cast<size_t>(v.selected)];
    delete_prompt = DeletePrompt{true,       false,  card,   static_cast<uint64_t>(v.selected),
                                 v.revision, s.file, s.title};
}

// Records the card, not the save: the details window follows whatever is selected on that card
// while it is open.
void show_details(int card) {
    details = true;
    details_slot = card;
}

// Runs a request whose refusal (a pick already pending) goes to the notice.
template <typename F>
void guarded(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        notice = e.what();
    }
}

// Lays buttons out in rows: the first at the start of a line, each further
// one after the item spacing, or on a new line when it no longer fits.
struct Flow {
    float content;
    float used = 0.0f;
    // Call it right before submitting the item, since SameLine affects the next one. With content
    // 300, spacing 8 and three widths of 100, the second fits (192 left) and brings used to 208;
    // the third has 84 left and starts a new row.
    void place(float w) {
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        if (used > 0.0f) {
            if (content - used - spacing >= w) {
                ImGui::SameLine(0.0f, spacing);
                used += spacing + w;
                return;
            }
        }
        // Reached for the very first item and for one that no longer fits. Without SameLine, ImGui
        // starts a new line by itself.
        used = w;
    }
};

bool flow_button(Flow &flow, const char *label, float w, bool enabled) {
    flow.place(w);
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::Button(label, ImVec2(w, 0.0f));
    ImGui::EndDisabled();
    return pressed && enabled;
}

// Draws the circular arrow over the three leading spaces of the Refresh label, so it does not
// depend on a font having such a symbol. The radius follows the font size: 16 pixels give 4.32.
void refresh_glyph(ImVec2 button_min) {
    const ImGuiStyle &style = ImGui::GetStyle();
    const float r = 0.27f * ImGui::GetFontSize();
    const ImVec2 c(button_min.x + style.FramePadding.x + r,
                   button_min.y + ImGui::GetFrameHeight() / 2.0f);
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImU32 col = ImGui::GetColorU32(ImGuiCol_Text);
    // The arc runs from -2.1 to 2.5 radians, leaving a gap in the circle; the triangle below forms
    // the arrow head at its upper right.
    dl->PathArcTo(c, r, -2.1f, 2.5f, 16);
    dl->PathStroke(col, 0, 1.5f);
    dl->AddTriangleFilled(ImVec2(c.x + r, c.y - r), ImVec2(c.x + r + 2.0f, c.y + 1.0f),
                          ImVec2(c.x - 1.0f, c.y - r), col);
}

void block_strip(const cardview::View &v) {
    const float b = block_side(ImGui::GetContentRegionAvail().x);
    const ImU32 free_colour = ImGui::GetColorU32(ImGuiCol_FrameBg);
    for (int n = 0; n < 15; ++n) {
        if (n > 0) ImGui::SameLine(0.0f, 3.0f);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        ImGui::PushID(n);
        // The rectangle on the draw list takes no layout space and cannot be hovered. The dummy
        // item of the same size provides both, for the next block's position and for the tooltip.
        ImGui::Dummy(ImVec2(b, b));
        ImGui::PopID();
        ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + b, p.y + b),
                                                  v.block_used[n] ? kUsedBlock : free_colour, 3.0f);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Block %d: %s", n + 1, v.block_used[n] ? "Used" : "Free / deleted");
    }
}

void icon_cell(const cardview::Save &s) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, ImVec2(p.x + 32.0f, p.y + 32.0f), ImGui::GetColorU32(ImGuiCol_FrameBg),
                      4.0f);
    if (!s.icons.empty()) {
        const uint8_t *px = s.icons[icon_frame(s.icons.size(), ImGui::GetTime())].data();
        // Each of the 16 x 16 RGBA pixels becomes a 2 x 2 square, filling the 32 pixel cell. Pixel
        // x 3, y 2 starts at byte (2 * 16 + 3) * 4 = 140.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint8_t *c = px + (y * 16 + x) * 4;
                // Fully transparent pixels are left out, so the cell background shows through and
                // fewer rectangles are drawn.
                if (c[3] == 0) continue;
                const ImVec2 a(p.x + 2.0f * static_cast<float>(x),
                               p.y + 2.0f * static_cast<float>(y));
                dl->AddRectFilled(a, ImVec2(a.x + 2.0f, a.y + 2.0f),
                                  IM_COL32(c[0], c[1], c[2], c[3]));
            }
        }
    }
    // Draw-list shapes do not move the cursor, so this reserves the cell's space in the table row.
    ImGui::Dummy(ImVec2(32.0f, 32.0f));
}

void save_row(LauncherModel *model, int card, size_t i) {
    cardview::View &v = cards[card];
    const cardview::Save &s = v.saves[i];
    const ImGuiStyle &style = ImGui::GetStyle();
    ImGui::TableNextRow();
    // All rows use the same widget names, so the row index is what keeps their ids apart.
    ImGui::PushID(static_cast<int>(i));
    ImGui::TableSetColumnIndex(0);
    icon_cell(s);
    ImGui::TableSetColumnIndex(1);
    // Taken before the Selectable, which moves the cursor; the two text lines are painted at this
    // position later.
    const ImVec2 cell = ImGui::GetCursorScreenPos();
    const float cell_w = ImGui::GetContentRegionAvail().x;
    const float line = ImGui::GetFontSize() + style.ItemSpacing.y;
    // Two text lines, but at least 36 pixels, which leaves room for the 32 pixel icon. With a 16
    // pixel font and a spacing of 4 it is 40.
    const float h = std::max(2.0f * line, 36.0f);
    // The label is hidden and the row spans all columns, so a click anywhere in the row selects
    // it. The visible text is painted separately, cut to the middle column.
    if (ImGui::Selectable(
            "##save", v.selected == static_cast<int32_t>(i),
            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap,
            ImVec2(0.0f, h)))
        v.selected = static_cast<int32_t>(i);
    // Attaches to the Selectable just above, so it has to follow it directly. A card with a broken
    // structure offers no drag.
    if (usable(v) && ImGui::BeginDragDropSource()) {
        // The index goes with the revision it was read at, since the drop may happen many frames
        // later. ImGui keeps its own copy of the payload, so a local variable is enough.
        const cardview::Drag drag{card, 0, i, v.revision};
        ImGui::SetDragDropPayload("PS1_CARD_SAVE", &drag, sizeof drag);
        wrapped(s.title.c_str());
        ImGui::Text("Copy %zu block(s)", s.blocks.size());
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginPopupContextItem("save_actions")) {
        // The menu actions work on the selected save, so the row that was right-clicked has to
        // become the selection first.
        v.selected = static_cast<int32_t>(i);
        const bool ok = usable(v);
        if (ImGui::MenuItem(copy_label(card), nullptr, false, ok)) copy_selected(model, card);
        if (ImGui::MenuItem("Export", nullptr, false, ok)) guarded([&] { request_export(card); });
        if (ImGui::MenuItem("Delete from draft", nullptr, false, ok)) raise_delete(card);
        if (ImGui::MenuItem("Details")) show_details(card);
        ImGui::EndPopup();
    }
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const ImVec2 clip_max(cell.x + cell_w, cell.y + h);
    // The last argument intersects this rectangle with the current clip area, so text of a
    // half-scrolled row does not run outside the table.
    dl->PushClipRect(cell, clip_max, true);
    const std::string title = fit(s.title, cell_w);
    const std::string file = fit(s.file, cell_w);
    dl->AddText(cell, ImGui::GetColorU32(ImGuiCol_Text), title.c_str());
    dl->AddText(ImVec2(cell.x, cell.y + line), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                file.c_str());
    dl->PopClipRect();
    ImGui::TableSetColumnIndex(2);
    ImGui::Text("%d", static_cast<int>(s.blocks.size()));
    ImGui::PopID();
}

// Can be opened from a row's menu or the pane's button. If the selection disappears while it is
// shown, the window stays, with only its Close button.
void save_details() {
    if (!details) return;
    const char *id = "Save details";
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(
        ImVec2(std::min(display.x - 40.0f, 700.0f), std::min(display.y - 40.0f, 570.0f)),
        ImGuiCond_Appearing);
    // Passing the flag gives the window a close box that clears details, which has the same effect
    // as the Close button below.
    if (!ImGui::BeginPopupModal(id, &details)) return;
    const int card = (details_slot == 0 || details_slot == 1) ? details_slot : 0;
    const cardview::View &c = cards[card];
    if (selection_valid(c)) {
        const cardview::Save &v = c.saves[static_cast<size_t>(c.selected)];
        wrapped(v.title.c_str());
        ImGui::Separator();
        ImGui::Text("Memory Card: %d", details_slot + 1);
        const std::string path = "Path: " + c.path.string();
        wrapped(path.c_str());
        ImGui::Text("PS1 file: %s", v.file.c_str());
        ImGui::Text("Game ID: %s", v.game_id.c_str());
        ImGui::Text("Region: %s", v.region.c_str());
        ImGui::Text("Size: %zu bytes | %zu blocks | %zu icon frames", static_cast<size_t>(v.size),
                    v.blocks.size(), v.icons.size());
        ImGui::Text("Structure: %s", c.structure_ok ? "Valid chain and directory"
                                                    : "Card has errors / unsupported features");
        disabled_text("PS1 cards do not store per-save modification dates.");
        if (ImGui::CollapsingHeader("Raw Shift-JIS title (unchanged)",
                                    ImGuiTreeNodeFlags_NoAutoOpenOnLog))
            wrapped(v.raw_title.c_str());
    }
    if (ImGui::Button("Close")) {
        details = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// Used both for measuring rows and for drawing, so the two cannot disagree about a label. pane
// picks the action by position, so reordering these means changing pane as well.
const char *const kBottomButtons[2][5] = {
    {"Export", "Import", "Copy to Card 2", "Delete", "Details"},
    {"Export", "Import", "Copy to Card 1", "Delete", "Details"},
};

}  // namespace

// Shortens the text from the end until it fits with "..." added. If no character fits, it returns
// the dots alone, even when they are wider than the limit.
std::string fit(std::string text, float width) {
    if (text_width(text.c_str()) <= width) return text;
    while (!text.empty()) {
        // Drops UTF-8 continuation bytes (binary 10xxxxxx) first, then the lead byte below, so a
        // character is removed whole. For C3 A9, this loop takes A9 and the next line takes C3.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty()) text.pop_back();
        const std::string shortened = text + "...";
        if (!text.empty() && text_width(shortened.c_str()) <= width) return shortened;
    }
    return "...";
}

// The 42 is the 14 gaps of 3 pixels that block_strip puts between 15 blocks. A width of 342 gives
// 20, 600 would give 37.2 and is held to 22, and a very narrow pane stops at 2.
float block_side(float body_width) { return std::clamp((body_width - 42.0f) / 15.0f, 2.0f, 22.0f); }

size_t icon_frame(size_t frames, double seconds) {
    // Avoids a division by zero in the modulo below.
    if (frames == 0) return 0;
    // Two-frame icons change more slowly than three-frame ones. With three frames, 0.5 s gives
    // floor(2.27) = frame 2, and 0.7 s gives step 3, which wraps to frame 0.
    const double period = frames == 2 ? 0.32 : 0.22;
    return static_cast<size_t>(std::floor(seconds / period)) % frames;
}

// Repeats the wrapping rule of Flow::place without drawing, because pane has to know the height of
// the buttons before it draws the body above them. Change one and the other must follow, or the
// reserved space will not match.
int bottom_button_rows(int card, float content_width) {
    const ImGuiStyle &style = ImGui::GetStyle();
    int rows = 1;
    float used = 0.0f;
    for (const char *label : kBottomButtons[card == 1 ? 1 : 0]) {
        // A label wider than the whole pane is capped to it, just as pane does when it draws the
        // button.
        const float w = std::min(text_width(label) + 2.0f * style.FramePadding.x, content_width);
        if (used > 0.0f && content_width - used - style.ItemSpacing.x < w) {
            ++rows;
            used = w;
        } else {
            used += (used > 0.0f ? style.ItemSpacing.x : 0.0f) + w;
        }
    }
    return rows;
}

void toolbar(LauncherModel *, int card) {
    cardview::View &v = cards[card];
    const ImGuiStyle &style = ImGui::GetStyle();
    Flow flow{ImGui::GetContentRegionAvail().x};
    auto width = [&](const char *label) {
        return std::min(text_width(label) + 2.0f * style.FramePadding.x, flow.content);
    };
    if (flow_button(flow, "Open Card", width("Open Card"), true))
        guarded([&] { request_open(card, nullptr); });
    // The leading spaces make room for the drawn arrow. The button is placed by hand instead of
    // through flow_button, because the glyph needs the button's rectangle straight after it is
    // submitted.
    const float refresh_w = text_width("   Refresh") + 2.0f * style.FramePadding.x;
    flow.place(refresh_w);
    const bool refresh = ImGui::Button("   Refresh");
    refresh_glyph(ImGui::GetItemRectMin());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Read the card again. No backup is created.");
    if (refresh) {
        // Reading again would replace the draft, so it goes through the guard as action 2. A clean
        // card is read at once; a dirty one leaves the guard set, and unsaved_prompt asks first.
        guard = Guard{2, card, v.path, nullptr, false};
        if (!v.dirty) resume_guard();
    }
    // Writing to the card's own file needs changes to write and a writable file. Save Card As,
    // below, needs neither, so it remains the way out for a read-only card.
    if (flow_button(flow, "Save Card", width("Save Card"),
                    v.dirty && v.loaded && v.structure_ok && v.writable))
        request_save(card, false);
    if (flow_button(flow, "Save Card As", width("Save Card As"), usable(v)))
        guarded([&] { request_save(card, true); });
}

// Draws one card: a body with the name, toolbar, state and save table, and below it the row or
// rows of buttons. The body can fill up without pushing the buttons out, since their height is set
// aside first.
void pane(LauncherModel *model, int card, float width, float height) {
    cardview::View &v = cards[card];
    const ImGuiStyle &style = ImGui::GetStyle();
    // Both panes use the same child, table and button names; the card number keeps their ids
    // apart.
    ImGui::PushID(card);
    ImGui::BeginChild("card_pane", ImVec2(width, height), true, ImGuiWindowFlags_NoScrollbar);
    const float content = ImGui::GetContentRegionAvail().x;
    const int rows = bottom_button_rows(card, content);
    const float row_h = ImGui::GetFontSize() + 2.0f * style.FramePadding.y + style.ItemSpacing.y;
    // With a 16 pixel font, frame padding 3, item spacing 4 and window padding 8, one button row
    // takes 26 and the padding 16, so 400 pixels leave 358 for the body. The minimum of 1 matters
    // because ImGui reads zero or negative child sizes as "use the remaining space".
    const float body_h =
        std::max(ImGui::GetContentRegionAvail().y -
                     (static_cast<float>(rows) * row_h + 2.0f * style.WindowPadding.y),
                 1.0f);
    ImGui::BeginChild("card_body", ImVec2(0.0f, body_h), false);
    ImGui::Text("Memory Card %d%s", card + 1, v.dirty ? "  * Unsaved changes" : "");
    const std::string path = v.path.string();
    const std::string name = v.path.empty() ? "No card selected" : v.path.filename().string();
    ImGui::TextUnformatted(fit(name, ImGui::GetContentRegionAvail().x).c_str());
    hover_text(path);
    toolbar(model, card);
    // A status text replaces the whole table part, even for a loaded card. With no status and no
    // card loaded, only the name and toolbar appear.
    if (!v.status.empty()) {
        const std::string line = "Unavailable: " + v.status;
        wrapped(line.c_str());
    } else if (v.loaded) {
        ImGui::PushStyleColor(ImGuiCol_Text, v.valid ? kValidColour : kDamagedColour);
        ImGui::Text("%s | %d / 15 blocks free", v.valid ? "Valid card" : "Damaged card",
                    static_cast<int>(v.free_blocks));
        ImGui::PopStyleColor();
        if (v.read_only) disabled_text("Disk file is read-only: use Save Card As.");
        for (const std::string &n : v.notes) wrapped(n.c_str());
        for (const std::string &n : v.extra_notes) wrapped(n.c_str());
        block_strip(v);
        // Leaves one text line under the table for the "No saves" hint, but keeps at least 90
        // pixels for the table.
        const float table_h = std::max(
            ImGui::GetContentRegionAvail().y - (ImGui::GetFontSize() + style.ItemSpacing.y), 90.0f);
        const ImGuiTableFlags flags =
            ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH;
        if (ImGui::BeginTable("saves", 3, flags, ImVec2(0.0f, table_h))) {
            ImGui::TableSetupScrollFreeze(0, 1);
            ImGui::TableSetupColumn("Icon", ImGuiTableColumnFlags_WidthFixed, 38.0f);
            ImGui::TableSetupColumn("Save / PS1 file", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("Blocks", ImGuiTableColumnFlags_WidthFixed,
                                    text_width("Blocks"));
            ImGui::TableHeadersRow();
            for (size_t i = 0; i < v.saves.size(); ++i) save_row(model, card, i);
            ImGui::EndTable();
        }
        if (v.saves.empty() && v.valid)
            disabled_text("No saves. Drop a save from the other card here.");
    }
    ImGui::EndChild();
    // The drop target is the item submitted last, here the whole card body, so this must come
    // straight after EndChild. It lets a save be dropped anywhere in the body, including onto an
    // empty table.
    if (usable(v) && ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload *p = ImGui::AcceptDragDropPayload("PS1_CARD_SAVE")) {
            // The size is checked before the bytes are copied into a Drag, and Delivery is true
            // only when the mouse button is released, so hovering copies nothing.
            if (p->DataSize == static_cast<int>(sizeof(cardview::Drag)) && p->Delivery) {
                cardview::Drag drag;
                std::memcpy(&drag, p->Data, sizeof drag);
                copy_entry(drag, card);
            }
        }
        ImGui::EndDragDropTarget();
    }
    // Worked out after the drop has been handled, so the buttons reflect the refreshed view.
    const bool sel = selection_valid(v), ok = usable(v);
    Flow flow{content};
    auto width_of = [&](const char *label) {
        return std::min(text_width(label) + 2.0f * style.FramePadding.x, content);
    };
    const char *const *labels = kBottomButtons[card == 1 ? 1 : 0];
    // Export, copy and delete need a selected save on a usable card. Import needs only the card,
    // and Details only the selection, so a save on a damaged card can still be inspected.
    if (flow_button(flow, labels[0], width_of(labels[0]), sel && ok))
        guarded([&] { request_export(card); });
    if (flow_button(flow, labels[1], width_of(labels[1]), ok))
        guarded([&] { request_import(card); });
    if (flow_button(flow, labels[2], width_of(labels[2]), sel && ok)) copy_selected(model, card);
    if (flow_button(flow, labels[3], width_of(labels[3]), sel && ok)) raise_delete(card);
    if (flow_button(flow, labels[4], width_of(labels[4]), sel)) show_details(card);
    ImGui::EndChild();
    ImGui::PopID();
}

void draw(LauncherModel *model) {
    if (!open) return;
    const char *id = "Memory Card Manager";
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Scale relative to a 16 pixel font: a 24 pixel font gives 1.5, and the fixed sizes below grow
    // with it.
    const float s = ImGui::GetFontSize() / 16.0f;
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    // On a 1920 x 1080 display at scale 1 the window starts at 1280 x 840 and can be sized between
    // 620 x 330 and 1896 x 1056. The minimum is capped by the display too, so it does not exceed
    // the maximum on a small screen.
    ImGui::SetNextWindowSizeConstraints(
        ImVec2(std::min(display.x - 24.0f, 620.0f * s), std::min(display.y - 24.0f, 330.0f * s)),
        ImVec2(display.x - 24.0f, display.y - 24.0f));
    ImGui::SetNextWindowSize(
        ImVec2(std::min(1280.0f * s, display.x - 24.0f), std::min(840.0f * s, display.y - 24.0f)),
        ImGuiCond_Appearing);
    bool keep = true;
    if (!ImGui::BeginPopupModal(id, &keep,
                                ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar)) {
        // The close box ends the popup in ImGui, but not necessarily the manager. With a dirty
        // draft request_close leaves open set, so the next frame opens the window again, now with
        // the unsaved-changes prompt.
        if (!keep) request_close(false);
        return;
    }
    const ImGuiStyle &style = ImGui::GetStyle();
    wrapped(
        "Drag or copy saves between card drafts. Disk files change only when you choose Save "
        "Card.");
    if (ImGui::CollapsingHeader("Backup locations (required before Save)",
                                ImGuiTreeNodeFlags_NoAutoOpenOnLog)) {
        wrapped(
            "Choose two folders on distinct local NTFS volumes. Opening cards creates no "
            "backups. Existing backup versions are verified and reused.");
        for (int which = 0; which < 2; ++which) {
            // Asked of the service every frame, so a newly chosen folder shows up without any copy
            // kept here. A null or empty answer reads as "Not configured".
            const char *folder = (api && api->backup_folder && service)
                                     ? api->backup_folder(service, which)
                                     : nullptr;
            const std::string line = std::string(which == 0 ? "Primary" : "Secondary") + ": " +
                                     ((folder && folder[0]) ? folder : "Not configured");
            wrapped(line.c_str());
            // Both folders have a button with the same label, so the index separates their ids.
            ImGui::PushID(which);
            if (ImGui::Button("Choose backup folder"))
                ui_pick_folder(model, "Memory card backup folder",
                               [which](const char *t) { backup_folder_chosen(which, t); });
            ImGui::PopID();
        }
    }
    // Keeps one text line below the panes for the notice, whether or not there is one, so the
    // panes do not jump when a message appears.
    const float canvas_h = std::max(
        ImGui::GetContentRegionAvail().y - ImGui::GetFontSize() - 2.0f * style.ItemSpacing.y,
        70.0f);
    ImGui::BeginChild("cards_canvas", ImVec2(0.0f, canvas_h), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The panes share the width, but not below 560 scaled pixels for both. With 500 available at
    // scale 1 and a spacing of 8, the total is 568, each pane gets 280 and the canvas scrolls
    // sideways.
    const float total = std::max(avail.x, 560.0f * s + style.ItemSpacing.x);
    const float pane_w = (total - style.ItemSpacing.x) / 2.0f;
    // When the canvas is wider than the window, the horizontal scrollbar takes its height from the
    // panes.
    const float pane_h = std::max(avail.y - (total > avail.x ? style.ScrollbarSize : 0.0f), 60.0f);
    pane(model, 0, pane_w, pane_h);
    ImGui::SameLine(0.0f, style.ItemSpacing.x);
    pane(model, 1, pane_w, pane_h);
    ImGui::EndChild();
    if (!notice.empty()) {
        // A long message is cut to one line; hovering it shows the full text.
        ImGui::TextUnformatted(fit(notice, ImGui::GetContentRegionAvail().x).c_str());
        hover_text(notice);
    }
    // Called before EndPopup, so these windows open as children of the manager's popup and stack
    // on top of it.
    save_details();
    dialogs();
    // A prompt handled just above may have finished a close and cleared open. CloseCurrentPopup
    // acts on the popup being drawn, so it has to come before EndPopup; on the next frame draw
    // returns at once.
    if (!open) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace card_manager_ui
