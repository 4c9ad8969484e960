// The emoji sprites as custom glyphs of the launcher font: registered before
// the atlas is built, painted into the RGBA32 texture after it.
#include "launcher/shell/kit/emoji/emoji.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace {

// ImGui packs custom rectangles, each with one pixel of padding, into an
// atlas at least 512 pixels wide (or exactly the width asked for) and fails
// an assertion on a rectangle it could not place.
int widest_glyph(const ImFontAtlas *atlas) {
    const int tex_width = atlas->TexDesiredWidth > 0 ? atlas->TexDesiredWidth : 512;
    return tex_width - 2 * std::max(atlas->TexGlyphPadding, 1);
}

// The font's size as it will be built: the atlas sets ImFont::FontSize only
// while building, so before that it comes from the font's configuration.
float font_size(const ImFontAtlas *atlas, const ImFont *font, int pixel_size) {
    if (font->FontSize > 0.0f) return font->FontSize;
    for (const ImFontConfig &cfg : atlas->ConfigData)
        if (cfg.DstFont == font && !cfg.MergeMode) return cfg.SizePixels;
    return static_cast<float>(pixel_size);
}

}  // namespace

void emoji_atlas_add_glyphs(ImFontAtlas *atlas, ImFont *font, int pixel_size) {
    for (EmojiSprite &sprite : g_emoji_sprites) sprite.atlas_rect = -1;
    if (pixel_size != g_emoji_px) {
        g_emoji_px = pixel_size;
        for (EmojiSprite &sprite : g_emoji_sprites) emoji_sprite_drop_image(sprite);
        g_emoji_sprite_bytes = 0;
        if (pixel_size > 0)
            for (EmojiSprite &sprite : g_emoji_sprites) {
                if (g_emoji_sprite_bytes > kEmojiMaxSpriteBytes) break;
                emoji_sprite_render(sprite, pixel_size);
            }
    }
    if (!atlas || !font) return;
    const int widest = widest_glyph(atlas);
    const float size = font_size(atlas, font, pixel_size);
    for (EmojiSprite &sprite : g_emoji_sprites) {
        if (!sprite.has_image) continue;
        if (sprite.width > widest || sprite.height > widest) {
            emoji_sprite_drop_image(sprite);
            continue;
        }
        const ImVec2 offset(0.0f, (size - static_cast<float>(sprite.height)) * 0.5f);
        sprite.atlas_rect = atlas->AddCustomRectFontGlyph(
            font, static_cast<ImWchar>(sprite.codepoint), sprite.width, sprite.height,
            static_cast<float>(sprite.width + 1), offset);
    }
}

void emoji_atlas_fill(ImFontAtlas *atlas) {
    if (!atlas) return;
    unsigned char *tex = nullptr;
    int tex_w = 0;
    int tex_h = 0;
    atlas->GetTexDataAsRGBA32(&tex, &tex_w, &tex_h);
    if (tex) {
        for (EmojiSprite &sprite : g_emoji_sprites) {
            if (sprite.atlas_rect < 0 || sprite.atlas_rect >= atlas->CustomRects.Size) continue;
            const ImFontAtlasCustomRect *r = atlas->GetCustomRectByIndex(sprite.atlas_rect);
            if (!r->IsPacked() || r->Width != sprite.width || r->Height != sprite.height ||
                r->X + r->Width > tex_w || r->Y + r->Height > tex_h || !sprite.has_image)
                continue;
            const size_t row = static_cast<size_t>(sprite.width) * 4;
            for (int y = 0; y < sprite.height; ++y)
                std::memcpy(tex + ((static_cast<size_t>(r->Y) + y) * tex_w + r->X) * 4,
                            sprite.pixels.data() + y * row, row);
            // Colour glyphs keep their own colours whatever the text colour.
            if (r->Font) {
                const ImFontGlyph *glyph =
                    r->Font->FindGlyphNoFallback(static_cast<ImWchar>(sprite.codepoint));
                if (glyph) const_cast<ImFontGlyph *>(glyph)->Colored = 1;
            }
        }
    }
    g_emoji_atlas_dirty = false;
}

const char *emoji_backend_name() {
    switch (emoji_probe()) {
        case 1: return "directwrite";
        case 2: return "freetype+harfbuzz";
        default: return "none";
    }
}
