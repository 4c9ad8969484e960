// Colour emoji in launcher text: emoji sequences found in UTF-8 text are
// rendered once each into RGBA sprites (country flags from the flag sheet,
// the rest with FreeType + HarfBuzz from a colour bitmap font) and stand in
// the text as private-use placeholders U+F0000 + sprite index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct EmojiSprite {
    std::string key;
    int codepoint;
    int width;
    int height;
    std::vector<uint8_t> pixels;
    bool has_image;
    int atlas_rect;
};

struct EmojiImage {
    int width;
    int height;
    uint8_t *pixels;  // malloc'd by the renderer, freed by the caller
};

inline constexpr int kEmojiMaxSprites = 1024;
inline constexpr int kEmojiFirstCodepoint = 0xF0000;
inline constexpr size_t kEmojiMaxSpriteBytes = 8388607;

extern std::vector<EmojiSprite> g_emoji_sprites;
extern std::unordered_map<std::string, int> g_emoji_lookup;
extern int g_emoji_px;
extern size_t g_emoji_sprite_bytes;
extern bool g_emoji_atlas_dirty;

size_t utf8_decode(const unsigned char *bytes, size_t available, uint32_t *out);
size_t scan_element(const unsigned char *bytes, size_t available);

// The renderer used for new sprites; tests may replace it (null restores the
// built-in one).
using EmojiRenderFn = int (*)(const char *text, size_t length, int pixel_height, EmojiImage *out);
void emoji_set_renderer(EmojiRenderFn fn);

int recomp_emoji_render(const char *text, size_t length, int pixel_height, EmojiImage *out);
int recomp_emoji_render_freetype(const char *text, size_t length, int pixel_height,
                                 EmojiImage *out);

void emoji_display(const char *source, char *destination, size_t destination_size);
void emoji_restore(const char *source, char destination[1024]);

// The flag sheet: RGBA pixels of w x h, both above 25 and multiples of 26.
// False (sheet left unloaded) otherwise.
bool emoji_flag_sheet_set(const uint8_t *rgba, int w, int h);
// Loads "assets/img/flags.png" through the asset lookup; prints the
// fall-back line when it is missing or unsuitable.
bool emoji_flag_sheet_load();
bool emoji_flag_sheet_loaded();

// Forgets every sprite (a new launcher context in tests).
void emoji_reset();

struct ImGuiInputTextCallbackData;
// Input-text callback (with ImGuiInputTextFlags_CallbackEdit): keeps an edit
// field showing placeholders while its text stays restorable. Returns 0.
int emoji_input_callback(ImGuiInputTextCallbackData *data);

// The sprites in the font atlas: before the atlas is built, each sprite is
// re-rendered when the pixel size changed and registered as a custom glyph
// of `font`; after the build, the sprites' pixels are copied into their
// glyph rectangles. Clears g_emoji_atlas_dirty.
struct ImFontAtlas;
struct ImFont;
void emoji_atlas_add_glyphs(ImFontAtlas *atlas, ImFont *font, int pixel_size);
void emoji_atlas_fill(ImFontAtlas *atlas);
// "freetype+harfbuzz" or "none".
const char *emoji_backend_name();
