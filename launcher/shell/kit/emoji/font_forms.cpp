/*
 * Gives a font glyphs for a few punctuation marks by repeating simpler glyphs it already has. The
 * work comes in two halves around the atlas build, joined by s_registered: font_forms_add measures
 * the source glyphs in a throwaway atlas and reserves rectangles in the real one, and
 * font_forms_fill later paints those rectangles from the built texture. The reserved sizes and the
 * painting rely on the same spacing between copies, so a change to one half needs the same change
 * in the other.
 */
#include "launcher/shell/kit/emoji/font_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/file_open.h"

namespace {

bool file_opens(const char *path) {
    std::FILE *f = base_fopen_regular(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// A character, the ASCII (or Latin-1) glyph its form repeats and how often.
struct Form {
    ImWchar codepoint;
    ImWchar source;
    int copies;
};
constexpr Form kForms[] = {
    {0x2026, '.', 3},     // … as ...
    {0x2014, '-', 2},     // — as --
    {0x2013, '-', 1},     // – as -
    {0x2022, 0x00B7, 1},  // • as ·
};
constexpr int kFormCount = static_cast<int>(sizeof kForms / sizeof kForms[0]);

// The glyphs registered for the atlas being built.
struct Registered {
    // Compared for identity in font_forms_fill, never dereferenced.
    const ImFontAtlas *atlas = nullptr;
    ImFont *font = nullptr;
    // Runs parallel to kForms, with -1 for a form that got no rectangle. A new row in kForms needs
    // another -1 here, since a left-out initialiser would be 0, which is a valid rectangle index.
    int rect[kFormCount] = {-1, -1, -1, -1};
};
Registered s_registered;

// The characters a merged font supplies, for the probe atlas.
const ImWchar kProbeRanges[] = {0x2013, 0x2014, 0x2022, 0x2022, 0x2026, 0x2026, 0};

}  // namespace

void font_forms_add(ImFontAtlas *atlas, ImFont *font, float pixel_size, const char *merged_path) {
    // Cleared before any early return, so a failed call leaves a null atlas behind and
    // font_forms_fill does nothing.
    s_registered = Registered{};
    if (!atlas || !font || !(pixel_size > 0.0f)) return;
    // The built-in font's metrics and what the merged font covers come from
    // a small atlas of their own: the real one is not built yet.
    ImFontAtlas probe;
    ImFontConfig cfg;
    cfg.SizePixels = pixel_size;
    ImFont *base = probe.AddFontDefault(&cfg);
    // Opened first because ImGui asserts on a font file it cannot load.
    if (merged_path && merged_path[0] && file_opens(merged_path)) {
        ImFontConfig merged;
        merged.MergeMode = true;
        // MergeMode adds these glyphs to `base`, so one lookup there covers both fonts.
        probe.AddFontFromFileTTF(merged_path, pixel_size, &merged, kProbeRanges);
    }
    if (!base || !probe.Build()) return;
    s_registered.atlas = atlas;
    s_registered.font = font;
    for (int i = 0; i < kFormCount; ++i) {
        const Form &f = kForms[i];
        if (base->FindGlyphNoFallback(f.codepoint)) continue;
        const ImFontGlyph *src = base->FindGlyphNoFallback(f.source);
        if (!src) continue;
        const float glyph_w = src->X1 - src->X0;
        const int glyph_h = static_cast<int>(std::ceil(src->Y1 - src->Y0));
        if (!(glyph_w > 0.0f) || glyph_h < 1) continue;
        // The last copy starts at a rounded offset and adds its own width. Three dots with an
        // advance of 7 and a width of 2 need round(2 * 7) + 2 = 16 pixels.
        const int width = static_cast<int>(
            std::ceil(std::round(static_cast<float>(f.copies - 1) * src->AdvanceX) + glyph_w));
        s_registered.rect[i] = atlas->AddCustomRectFontGlyph(
            font, f.codepoint, static_cast<unsigned short>(width),
            static_cast<unsigned short>(glyph_h), src->AdvanceX * static_cast<float>(f.copies),
            ImVec2(src->X0, src->Y0));
    }
}

void font_forms_fill(ImFontAtlas *atlas) {
    if (!atlas || atlas != s_registered.atlas || !s_registered.font) return;
    unsigned char *tex = nullptr;
    int tex_w = 0;
    int tex_h = 0;
    // Returns the atlas's own RGBA buffer, so the painting must happen before the texture is
    // uploaded.
    atlas->GetTexDataAsRGBA32(&tex, &tex_w, &tex_h);
    if (!tex) return;
    const ImFont *font = s_registered.font;
    for (int i = 0; i < kFormCount; ++i) {
        const int index = s_registered.rect[i];
        if (index < 0 || index >= atlas->CustomRects.Size) continue;
        const ImFontAtlasCustomRect *r = atlas->GetCustomRectByIndex(index);
        const ImFontGlyph *src = font->FindGlyphNoFallback(kForms[i].source);
        if (!r->IsPacked() || !src || r->GlyphID != kForms[i].codepoint) continue;
        // The source glyph's texels, which the atlas may hold oversampled:
        // each pixel of the form takes the mean alpha of the texels under it.
        const float u0 = src->U0 * static_cast<float>(tex_w);
        const float v0 = src->V0 * static_cast<float>(tex_h);
        const float qw = src->X1 - src->X0;
        const float qh = src->Y1 - src->Y0;
        const float sx = (src->U1 - src->U0) * static_cast<float>(tex_w) / qw;
        const float sy = (src->V1 - src->V0) * static_cast<float>(tex_h) / qh;
        for (int y = 0; y < r->Height; ++y) {
            for (int x = 0; x < r->Width; ++x) {
                unsigned char *out = tex + (static_cast<size_t>(r->Y + y) * tex_w + r->X + x) * 4;
                int alpha = 0;
                for (int c = 0; c < kForms[i].copies; ++c) {
                    // The pixel's column within copy c: with an advance of 7, x = 8 is column 1 of
                    // the second copy.
                    const float gx = static_cast<float>(x) - std::round(c * src->AdvanceX);
                    if (gx < 0.0f || gx >= qw) continue;
                    const int tx0 = static_cast<int>(u0 + gx * sx);
                    // At least one texel is read even when the scale is below 1. With u0 = 30, sx
                    // = 3 and gx = 1, columns 33 to 35 are averaged.
                    const int tx1 = std::max(tx0 + 1, static_cast<int>(u0 + (gx + 1.0f) * sx));
                    const int ty0 = static_cast<int>(v0 + static_cast<float>(y) * sy);
                    const int ty1 = std::max(ty0 + 1, static_cast<int>(v0 + (y + 1.0f) * sy));
                    int sum = 0;
                    int n = 0;
                    for (int ty = ty0; ty < ty1 && ty < tex_h; ++ty)
                        for (int tx = tx0; tx < tx1 && tx < tex_w; ++tx, ++n)
                            sum += tex[(static_cast<size_t>(ty) * tex_w + tx) * 4 + 3];
                    // Where copies overlap the stronger alpha wins, so a later copy cannot erase
                    // an earlier one.
                    if (n > 0) alpha = std::max(alpha, sum / n);
                }
                // White, because ImGui multiplies the texel by the text colour; the shape is in
                // the alpha alone.
                out[0] = out[1] = out[2] = 255;
                out[3] = static_cast<unsigned char>(alpha);
            }
        }
    }
}
