/*
 * Draws the launcher's custom controls: tab rows, a glowing action button, spaced headings, fitted
 * images and transparent containers. Tabs and button follow one pattern: an ImGui invisible button
 * reserves the space and reports clicks, then the look is painted over its rectangle through the
 * window's draw list, which does not move the layout. No selection is kept between frames, so the
 * caller passes it in and stores what comes back. The button and the heading take their theme from
 * g_th, which must be set by then.
 */
#include "launcher/shell/kit/widgets/widgets.h"

#include "launcher/shell/kit/widgets/settings_rows.h"

#include "launcher/model/launcher_model.h"
#include "launcher/model/launcher_profiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool visible(unsigned col) { return (col >> IM_COL32_A_SHIFT) != 0; }

unsigned with_alpha(const VktColor &c, float alpha_scale) {
    return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a * alpha_scale));
}

}  // namespace

unsigned vui_color(const VktColor &c) { return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a)); }

float vui_text_width(const char *text, const char *end) {
    if (!text) return 0.0f;
    // Rounds up to whole pixels, so that 40.2 becomes 41 while 40.0 stays 40 and a box sized from
    // it is not too narrow.
    return static_cast<float>(static_cast<int>(ImGui::CalcTextSize(text, end).x + 0.99999f));
}

// The colours are packed with the style alpha of this moment, so build the look in the frame that
// uses it rather than storing it.
VuiPlayerTabsLook dash_tabs_look(const LauncherTheme &t) {
    VuiPlayerTabsLook look{};
    look.tab_fill = vui_color(t.control);
    look.tab_fill_hovered = vui_color(t.control_hovered);
    look.tab_fill_selected = vui_color(t.panel);
    look.tab_outline_selected = vui_color(t.border);
    look.label_color = vui_color(t.text_muted);
    look.label_color_selected = vui_color(t.text);
    look.selection_bar_color = vui_color(t.accent);
    look.icon_on_color = vui_color(t.good);
    look.icon_off_color = vui_color(t.text_muted);
    look.tab_height = 34.0f;
    look.tab_gap = 4.0f;
    look.tab_rounding = t.control_rounding;
    return look;
}

int vui_tab_rows(const char *id, int count, int selected, const char *const *labels,
                 const bool *tab_active, float width, const VuiPlayerTabsLook &look,
                 int max_columns, int step, const VuiTabIcon *icons, const unsigned *dot_colors) {
    if (count <= 0) return 0;
    // At most eight tabs are drawn. The clamp below makes a stale selection usable, so the result
    // lies within 0..n-1.
    const int n = std::min(count, 8);
    int s = std::clamp(selected, 0, n - 1);
    // Adding n before the second remainder keeps a backward step from going negative: from tab 0
    // of 4 with step -1, (-1 % 4 + 4) % 4 gives 3.
    if (step != 0) s = ((s + step) % n + n) % n;

    auto label_of = [&](int i) -> const char * { return labels ? labels[i] : nullptr; };
    auto label_w = [&](int i) {
        const char *l = label_of(i);
        return (l && *l) ? vui_text_width(l) : 0.0f;
    };
    float widest = 0.0f;
    for (int i = 0; i < n; ++i) {
        // The label offset that the drawing below uses for this kind of icon (16, 0 or 22) plus 16
        // of side margin.
        float extra = 32.0f;
        if (icons) {
            if (icons[i].icon_kind == 1) extra = 16.0f;
            else if (icons[i].icon_kind == 2) extra = 38.0f;
        }
        widest = std::max(widest, label_w(i) + extra);
    }
    int c = std::min(max_columns, n);
    float w = width;
    if (c > 1) {
        // Falls back to two columns and then one when the widest label does not fit. With width
        // 400, a gap of 4 and four tabs, a tab is (400 - 12) / 4 = 97 wide; a widest of 120 leads
        // to two columns of (400 - 4) / 2 = 198.
        w = (width - static_cast<float>(c - 1) * look.tab_gap) / static_cast<float>(c);
        if (widest > w) {
            c = 2;
            w = (width - look.tab_gap) / 2.0f;
            if (widest > w) {
                c = 1;
                w = width;
            }
        }
    } else {
        // Also catches a max_columns of zero or less, which would otherwise make `i % c` below
        // divide by zero.
        c = 1;
    }

    int result = s;
    const ImGuiStyle &style = ImGui::GetStyle();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    ImGui::PushID(id);
    for (int i = 0; i < n; ++i) {
        if (i % c != 0) {
            ImGui::SameLine(0.0f, look.tab_gap < 0.0f ? style.ItemSpacing.x : look.tab_gap);
        } else if (i > 0) {
            // ImGui has already moved down by ItemSpacing.y after the last row, so that is taken
            // back and tab_gap used instead.
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + look.tab_gap - style.ItemSpacing.y);
        }
        ImGui::PushID(i);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        if (ImGui::InvisibleButton("##tab", ImVec2(w, look.tab_height))) result = i;
        // -1 addresses the item just submitted, so the keyboard focus follows a selection moved by
        // `step`; without a step the focus is left alone.
        if (i == s && step != 0) ImGui::SetKeyboardFocusHere(-1);
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 q(p.x + w, p.y + look.tab_height);
        if (i != s) {
            const unsigned fill = hovered ? look.tab_fill_hovered : look.tab_fill;
            if (visible(fill)) dl->AddRectFilled(p, q, fill, look.tab_rounding);
        } else {
            if (visible(look.tab_fill_selected))
                dl->AddRectFilled(p, q, look.tab_fill_selected, look.tab_rounding);
            if (visible(look.tab_outline_selected))
                dl->AddRect(p, q, look.tab_outline_selected, look.tab_rounding, 0, 1.0f);
            if (visible(look.selection_bar_color))
                dl->AddRectFilled(ImVec2(p.x + look.tab_rounding, q.y - 3.0f),
                                  ImVec2(q.x - look.tab_rounding, q.y), look.selection_bar_color,
                                  1.5f);
        }
        const float lw = label_w(i);
        const int kind = icons ? icons[i].icon_kind : 0;
        float content_w = lw + 16.0f;
        float icon_off = 5.0f;
        float label_off = 16.0f;
        if (kind == 2) {
            content_w = lw + 22.0f;
            icon_off = 8.0f;
            label_off = 22.0f;
        } else if (kind == 1) {
            content_w = lw;
            label_off = 0.0f;
        }
        // Icon and label are centred as one block: in a tab 97 wide with a plain dot and a label
        // of 40, the block is 56 wide, starts 20.5 in, and the label starts at 36.5.
        const float left = p.x + (w - content_w) / 2.0f;
        const float cy = p.y + look.tab_height / 2.0f;
        const bool active = tab_active && tab_active[i];
        if (kind == 0) {
            const unsigned col =
                dot_colors ? dot_colors[i] : (active ? look.icon_on_color : look.icon_off_color);
            if (visible(col)) {
                if (active) dl->AddCircleFilled(ImVec2(left + icon_off, cy), 5.0f, col);
                else dl->AddCircle(ImVec2(left + icon_off, cy), 4.5f, col, 0, 1.5f);
            }
        } else if (kind == 2) {
            const unsigned col = active ? look.icon_on_color : look.icon_off_color;
            if (visible(col)) {
                const float x = left + icon_off;
                const float y = cy;
                const ImVec2 outline[8] = {{x - 5, y - 4}, {x + 5, y - 4}, {x + 8, y + 3},
                                           {x + 6, y + 5}, {x + 2, y + 2}, {x - 2, y + 2},
                                           {x - 6, y + 5}, {x - 8, y + 3}};
                dl->AddPolyline(outline, 8, col, ImDrawFlags_Closed, 1.5f);
                dl->AddLine(ImVec2(x - 5.5f, y), ImVec2(x - 1.5f, y), col, 1.3f);
                dl->AddLine(ImVec2(x - 3.0f, y - 1.5f), ImVec2(x - 3.0f, y + 2.5f), col, 1.3f);
                dl->AddCircleFilled(ImVec2(x + 3.0f, y - 1.0f), 1.1f, col);
                dl->AddCircleFilled(ImVec2(x + 5.0f, y + 1.0f), 1.1f, col);
            }
        }
        const char *l = label_of(i);
        const unsigned lcol = i == s ? look.label_color_selected : look.label_color;
        if (l && *l && visible(lcol))
            dl->AddText(
                ImVec2(left + label_off, p.y + (look.tab_height - ImGui::GetFontSize()) / 2.0f),
                lcol, l);
        ImGui::PopID();
    }
    ImGui::PopID();
    return result;
}

bool neon_cta(const char *id, const char *label, ImVec2 size, bool enabled, bool play_glyph) {
    const LauncherTheme &t = *g_th;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 q(p.x + size.x, p.y + size.y);
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed = ImGui::InvisibleButton(id, size);
    const bool hovered = enabled && ImGui::IsItemHovered();
    const ImGuiID item = ImGui::GetItemID();
    ImDrawList *dl = ImGui::GetWindowDrawList();
    const float r = t.control_rounding;
    if (enabled) {
        const float k = hovered ? 0.16f : 0.10f;
        // The glow is six rectangles, largest and faintest first: the outermost reaches 12 px out
        // with k / 6 of the accent's alpha, the innermost 2 px with the full k. They overlap, so
        // the glow thickens towards the button.
        for (int n = 6; n >= 1; --n) {
            const float g = 2.0f * static_cast<float>(n);
            const unsigned col = with_alpha(t.accent, static_cast<float>(7 - n) * k / 6.0f);
            if (visible(col))
                dl->AddRectFilled(ImVec2(p.x - g, p.y - g), ImVec2(q.x + g, q.y + g), col, r + g);
        }
    }
    const VktColor &top = enabled ? t.accent : t.panel_hovered;
    const VktColor &bottom = enabled ? t.accent_dim : t.panel;
    const unsigned bottom_col = vui_color(bottom);
    const unsigned top_col = vui_color(top);
    if (visible(bottom_col)) dl->AddRectFilled(p, q, bottom_col, r);
    if (visible(top_col) || visible(bottom_col)) {
        dl->PushClipRect(p, q, true);
        dl->AddRectFilledMultiColor(p, q, top_col, top_col, bottom_col, bottom_col);
        dl->PopClipRect();
    }
    const unsigned outline =
        enabled ? with_alpha(t.accent, hovered ? 0.9f : 0.5f) : vui_color(t.border);
    if (visible(outline)) dl->AddRect(p, q, outline, r, 0, 1.0f);
    if (item != 0 && vui::nav_cursor_id() == item) {
        const unsigned ring = vui_color(t.focus_ring);
        if (visible(ring))
            dl->AddRect(ImVec2(p.x - 2, p.y - 2), ImVec2(q.x + 2, q.y + 2), ring, r + 2.0f, 0,
                        t.focus_ring_width);
    }
    const unsigned lcol = vui_color(enabled ? t.accent_text : t.text_muted);
    const bool has_label = label && *label;
    const float lw = has_label ? vui_text_width(label) : 0.0f;
    // 21 is the 11 px wide triangle plus a gap of 10; the label below is moved by the same amount.
    const float content_w = play_glyph ? lw + 21.0f : lw;
    const float left = p.x + (size.x - content_w) / 2.0f;
    const float cy = p.y + size.y / 2.0f;
    if (visible(lcol)) {
        if (play_glyph)
            dl->AddTriangleFilled(ImVec2(left, cy - 6.05f), ImVec2(left, cy + 6.05f),
                                  ImVec2(left + 11.0f, cy), lcol);
        if (has_label)
            dl->AddText(ImVec2(left + (play_glyph ? 21.0f : 0.0f), cy - ImGui::GetFontSize() / 2),
                        lcol, label);
    }
    if (!enabled) ImGui::EndDisabled();
    return pressed && enabled;
}

void eyebrow_tracked(const char *text) {
    const LauncherTheme &t = *g_th;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float f = ImGui::GetFontSize();
    const unsigned col = vui_color(t.accent2);
    ImDrawList *dl = ImGui::GetWindowDrawList();
    if (visible(col))
        dl->AddRectFilled(ImVec2(p.x, p.y + 0.12f * f), ImVec2(p.x + 3.0f, p.y + 0.9f * f), col,
                          1.5f);
    float pen = p.x + 10.0f;
    // Letters are drawn one at a time to add 2.2 px between them. A step is one byte, so the text
    // has to be plain ASCII.
    for (const char *c = text ? text : ""; *c; ++c) {
        const char one[2] = {*c, '\0'};
        if (visible(col)) dl->AddText(ImVec2(pen, p.y), col, one);
        pen += vui_text_width(one) + 2.2f;
    }
    // Drawing through the draw list does not advance the layout, so this reserves the measured
    // size, including the gap after the last letter.
    ImGui::Dummy(ImVec2(pen - p.x, f));
    // An empty item still brings ImGui's item spacing with it, which widens the space below the
    // heading.
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

namespace {

bool fitted_size(const LauncherTexture &tex, float max_w, float max_h, ImVec2 *out) {
    if (tex.id == 0 || tex.width <= 0 || tex.height <= 0) return false;
    // The smaller ratio keeps the whole picture inside the box with its proportions intact:
    // 640x480 in 320x320 scales by min(0.5, 0.67) to 320x240. A picture smaller than the box is
    // enlarged.
    const float s =
        std::min(max_w / static_cast<float>(tex.width), max_h / static_cast<float>(tex.height));
    *out = ImVec2(static_cast<float>(tex.width) * s, static_cast<float>(tex.height) * s);
    return true;
}

void draw_fitted(const LauncherTexture &tex, float max_w, float max_h, bool have, ImVec2 size) {
    if (have)
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex.id)), size,
                     ImVec2(0, 0), ImVec2(1, 1));
    else ImGui::Dummy(ImVec2(max_w, max_h));
}

}  // namespace

void image_fit(const LauncherTexture &tex, float max_w, float max_h) {
    ImVec2 size;
    const bool have = fitted_size(tex, max_w, max_h, &size);
    draw_fitted(tex, max_w, max_h, have, size);
}

void image_fit_centered(const LauncherTexture &tex, float max_w, float max_h, float avail_w) {
    ImVec2 size;
    const bool have = fitted_size(tex, max_w, max_h, &size);
    const float drawn_w = have ? size.x : max_w;
    // A picture wider than the available space stays at the left instead of being moved to a
    // negative offset.
    if (avail_w - drawn_w > 0.0f)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail_w - drawn_w) / 2.0f);
    draw_fitted(tex, max_w, max_h, have, size);
}

void row_label(const char *label, const LauncherTheme &t) { row_label(label, t, 0.0f); }

bool begin_container(const char *id, ImVec2 size, int child_flags, int window_flags) {
    // The colour matters only while the child begins, so it is popped before the content is drawn
    // and nested children keep the style's own background.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const bool open = vui::begin_child(id, size, child_flags, window_flags);
    ImGui::PopStyleColor();
    return open;
}

bool begin_container(const char *id, ImVec2 size) {
    return begin_container(id, size, vui::ChildFlags_AutoResizeY, 0);
}

void end_container() { vui::end_child(); }

void elide_left(const char *text, float max_width, char *out, size_t out_size) {
    if (!out || out_size == 0) return;
    const char *src = text ? text : "";
    if (vui_text_width(src) <= max_width) {
        std::snprintf(out, out_size, "%s", src);
        return;
    }
    const size_t len = std::strlen(src);
    char scratch[320];
    if (len > 1) {
        // The cut moves right from the first character, so the first text that fits keeps the
        // longest tail, for a path the file name. "abcdef" is tried as "…bcdef", then as "…cdef".
        for (size_t cut = 1; cut < len; ++cut) {
            // Never start inside a UTF-8 sequence: a cut character would
            // show as a stray mark after the ellipsis.
            if ((static_cast<unsigned char>(src[cut]) & 0xC0) == 0x80) continue;
            std::snprintf(scratch, sizeof scratch, "\xE2\x80\xA6%s", src + cut);
            if (vui_text_width(scratch) <= max_width) {
                std::snprintf(out, out_size, "%s", scratch);
                return;
            }
        }
    }
    // Reached when no shortened text fits or the text is a single byte; the ellipsis is written
    // even if it is wider than max_width itself.
    std::snprintf(out, out_size, "%s", "\xE2\x80\xA6");
}

// A missing model, profile or id counts as no, so callers need not check first.
bool is_ps2_host(const LauncherModel *model) {
    return model && model->profile && model->profile->id &&
           std::strcmp(model->profile->id, "ps2") == 0;
}
