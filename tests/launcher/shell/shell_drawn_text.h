// What the last rendered ImGui frame drew, read back from its draw lists:
// the glyph quads of the default font with their centres. This sees what
// ImGui's log cannot (a window of its own ends the log) and what widgets
// write straight into a draw list.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace drawn {

inline std::string without_spaces(const char *text) {
    std::string out;
    for (const char *c = text; c && *c; ++c)
        if (*c != ' ' && *c != '\n') out += *c;
    return out;
}

// Whether `what` was drawn, spaces aside (a space leaves no glyph).
inline bool contains(const std::string &drawn, const char *what) {
    return drawn.find(without_spaces(what)) != std::string::npos;
}

// The glyphs drawn in the last rendered frame, in drawing order: every glyph
// quad of the default font found in the draw lists, with its centre and the
// alpha it was drawn with. This sees what the log cannot (a window of its
// own ends ImGui's log) and what draw-list widgets write directly.
struct Glyph {
    unsigned codepoint;
    ImVec2 centre;
    unsigned alpha;
};

inline std::vector<Glyph> drawn_glyphs() {
    const ImDrawData *data = ImGui::GetDrawData();
    const ImFont *font = ImGui::GetIO().Fonts->Fonts[0];
    std::vector<Glyph> out;
    if (!data) return out;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert> &v = data->CmdLists[l]->VtxBuffer;
        for (int i = 0; i + 3 < v.Size;) {
            const ImFontGlyph *hit = nullptr;
            for (const ImFontGlyph &g : font->Glyphs) {
                if (g.Visible && v[i].uv.x == g.U0 && v[i].uv.y == g.V0 && v[i + 2].uv.x == g.U1 &&
                    v[i + 2].uv.y == g.V1) {
                    hit = &g;
                    break;
                }
            }
            if (!hit) {
                ++i;
                continue;
            }
            const ImVec2 c((v[i].pos.x + v[i + 2].pos.x) / 2, (v[i].pos.y + v[i + 2].pos.y) / 2);
            out.push_back({hit->Codepoint, c, (v[i].col >> IM_COL32_A_SHIFT) & 0xFFu});
            i += 4;
        }
    }
    return out;
}

// The characters drawn in the last rendered frame (UTF-8, spaces left out).
inline std::string drawn_text() {
    std::string out;
    for (const Glyph &g : drawn_glyphs()) {
        const unsigned cp = g.codepoint;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Where the first drawing of the ASCII text `what` starts (the centre of its
// first glyph); (-1, -1) when it was not drawn.
inline ImVec2 text_position(const char *what) {
    const std::vector<Glyph> glyphs = drawn_glyphs();
    const std::string needle = without_spaces(what);
    for (size_t i = 0; i + needle.size() <= glyphs.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() &&
               glyphs[i + k].codepoint == static_cast<unsigned char>(needle[k]))
            ++k;
        if (k == needle.size()) return glyphs[i].centre;
    }
    return ImVec2(-1, -1);
}

// The alpha of the last drawing of the ASCII text `what` (its first glyph's);
// -1 when it was not drawn.
inline int last_text_alpha(const char *what) {
    const std::vector<Glyph> glyphs = drawn_glyphs();
    const std::string needle = without_spaces(what);
    int alpha = -1;
    for (size_t i = 0; i + needle.size() <= glyphs.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() &&
               glyphs[i + k].codepoint == static_cast<unsigned char>(needle[k]))
            ++k;
        if (k == needle.size()) alpha = static_cast<int>(glyphs[i].alpha);
    }
    return alpha;
}

// A click at `at` over three frames, each drawn by `frame()`: the mouse moves
// there, `button` goes down in the next frame and up in the one after.
template <typename F>
void click_at(F &&frame, ImVec2 at, int button = 0) {
    ImGuiIO &io = ImGui::GetIO();
    io.MousePos = at;
    frame();
    io.MouseDown[button] = true;
    frame();
    io.MouseDown[button] = false;
    frame();
}

}  // namespace drawn
