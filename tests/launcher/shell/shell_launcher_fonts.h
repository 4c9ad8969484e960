// The launcher's font atlas as the frame loop builds it at scale 1, from the
// fonts the build ships beside the program (TVXQ77_ASSETS_DIR, set as the
// assets folder by the caller): the base font, the Japanese and symbol fonts
// merged into it and the colour emoji sprites the texts asked for so far.
#pragma once

#include <imgui.h>

#include <cfloat>
#include <string>

#include "launcher/shell/frame_loop.h"
#include "launcher/shell/kit/emoji/emoji.h"
#include "launcher/shell/kit/emoji/font_forms.h"
#include "launcher/shell/kit/widgets/imgui_compat.h"
#include "launcher/shell/platform/assets.h"

// Builds the atlas; `marker`, when not 0, is a glyph of its own that stands
// in for ImGui's fallback glyph, so a missing character can be told from a
// real "?". Returns the base font, or null when the build ships none. With
// `builtin` the atlas is the one a launcher without its assets folder
// builds: ImGui's built-in font and the drawn forms of what it lacks.
inline ImFont *build_launcher_fonts(float size, ImWchar marker = 0, bool builtin = false) {
    ImGuiIO &io = ImGui::GetIO();
    io.Fonts->Clear();
    if (builtin) {
        ImFontConfig cfg;
        cfg.SizePixels = size;
        ImFont *font = io.Fonts->AddFontDefault(&cfg);
        font_forms_add(io.Fonts, font, size, nullptr);
        emoji_atlas_add_glyphs(io.Fonts, font, static_cast<int>(size + 0.5f));
        if (marker) io.Fonts->AddCustomRectFontGlyph(font, marker, 6, 10, 7.0f, ImVec2(0, 2));
        if (!io.Fonts->Build()) return nullptr;
        font_forms_fill(io.Fonts);
        emoji_atlas_fill(io.Fonts);
        if (marker) {
            font->FallbackChar = marker;
            font->BuildLookupTable();
        }
        return font;
    }
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 2;
    cfg.GlyphMaxAdvanceX = FLT_MAX;
    const std::string base = asset("assets/fonts/LatoLatin-Regular.ttf").string();
    ImFont *font = vui::add_font_with_density(io.Fonts, base.c_str(), size, 1.0f, &cfg, kRanges);
    if (!font) return nullptr;
    ImFontConfig jp = cfg;
    jp.MergeMode = true;
    const std::string japanese = asset("assets/fonts/NotoSansJP-Subset.ttf").string();
    vui::add_font_with_density(io.Fonts, japanese.c_str(), size, 1.0f, &jp,
                               io.Fonts->GetGlyphRangesJapanese());
    merge_font_if_present(asset("assets/fonts/NotoSansSymbols2-Regular.ttf").string().c_str(), size,
                          1.0f, kSymbolRanges);
    emoji_atlas_add_glyphs(io.Fonts, font, static_cast<int>(size + 0.5f));
    if (marker) io.Fonts->AddCustomRectFontGlyph(font, marker, 6, 10, 7.0f, ImVec2(0, 2));
    if (!io.Fonts->Build()) return nullptr;
    emoji_atlas_fill(io.Fonts);
    if (marker) {
        font->FallbackChar = marker;
        font->BuildLookupTable();
    }
    return font;
}
