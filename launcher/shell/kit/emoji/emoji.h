// Colour emoji in launcher text: emoji sequences found in UTF-8 text are
// rendered once each into RGBA sprites (country flags from the flag sheet,
// the rest with FreeType + HarfBuzz from a colour bitmap font) and stand in
// the text as private-use placeholders, each drawn as a custom glyph of the
// launcher font.
//
// The placeholder of sprite i is U+E000 + i (at most 1,024, so U+E000 to
// U+E3FF, three UTF-8 bytes), in the Basic Multilingual Plane: the Dear ImGui
// library this build links stores characters in 16 bits, decodes anything
// above U+FFFF to U+FFFD and so could neither register, draw nor keep in an
// edit field a placeholder of a higher plane. emoji_display emits these
// placeholders, emoji_restore turns them back; texts kept or sent anywhere
// (settings, chat, names) are always the restored ones. A character of
// U+E000 to U+E3FF typed by the user is indistinguishable from a placeholder
// while a sprite of that index exists, which is why the range is reserved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct EmojiSprite {
    std::string key;
    int codepoint;  // kEmojiFirstCodepoint + index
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
inline constexpr int kEmojiFirstCodepoint = 0xE000;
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

// Renders `sprite` again at `pixel_height` with the current renderer,
// replacing its pixels and keeping g_emoji_sprite_bytes; true with an image.
bool emoji_sprite_render(EmojiSprite &sprite, int pixel_height);
// Frees `sprite`'s pixels (taking them off g_emoji_sprite_bytes); it stays
// text until rendered again.
void emoji_sprite_drop_image(EmojiSprite &sprite);

int recomp_emoji_render(const char *text, size_t length, int pixel_height, EmojiImage *out);
int recomp_emoji_render_freetype(const char *text, size_t length, int pixel_height,
                                 EmojiImage *out);

void emoji_display(const char *source, char *destination, size_t destination_size);
// emoji_display of `symbol` when what it gives can be drawn (its colour
// emoji, or characters the current font holds), else `fallback`: without a
// colour emoji font or a symbol font the symbol would show as ImGui's "?".
void emoji_display_or(const char *symbol, const char *fallback, char *destination,
                      size_t destination_size);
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

// Probes the colour-emoji back end once (FreeType drawing U+1F600 at 16
// pixels): 2 FreeType + HarfBuzz, 0 none.
int emoji_probe();
// The emoji font file: VESSA_UI_EMOJI_FONT when set, not empty and FreeType
// opens it, else the first of a fixed list of system paths that opens. ""
// until searched or when none opened (a file that opened but has no colour
// bitmap strike is named here and still gives no back end).
const char *emoji_font_file();
// Tests: closes the FreeType state and forgets the probe, so the next render
// searches again, in `candidates` instead of the system paths when not null.
void emoji_backend_reset(const char *const *candidates = nullptr, size_t count = 0);
// FreeType and HarfBuzz are opened again at the next probe, from the files
// EMOJI_LIBRARIES_FOR_TEST names then (emoji_libraries.cpp).
extern "C" void emoji_libraries_forget_for_test(void);

struct ImGuiInputTextCallbackData;
// Input-text callback (with ImGuiInputTextFlags_CallbackEdit): keeps an edit
// field showing placeholders while its text stays restorable. Returns 0.
int emoji_input_callback(ImGuiInputTextCallbackData *data);

// ImGui turns a typed or pasted character above U+FFFF into U+FFFD before an
// edit field or its callback sees it, so emoji must become placeholders on
// the way in. emoji_text_input converts typed text in place (an SDL
// text-input event's text, before it goes to ImGui's back end; the result
// is never longer). emoji_hook_clipboard wraps the clipboard functions of
// `io` once the platform back end has set them: pasted text gets
// placeholders and copied text is restored, so the system clipboard never
// holds a placeholder.
struct ImGuiIO;
void emoji_text_input(char *text, size_t size);
void emoji_hook_clipboard(ImGuiIO &io);

// The sprites in the font atlas: before the atlas is built, each sprite is
// re-rendered when the pixel size changed (in order, while the sprites hold
// at most kEmojiMaxSpriteBytes) and each with an image is registered as a
// custom glyph of `font` (advance width + 1, centred in the line); a sprite
// wider than the narrowest atlas ImGui packs loses its image and stays text.
// After the build, the sprites' pixels are copied into their rectangles of
// the RGBA32 texture and the glyphs are marked coloured (drawn untinted).
// emoji_atlas_fill clears g_emoji_atlas_dirty.
struct ImFontAtlas;
struct ImFont;
void emoji_atlas_add_glyphs(ImFontAtlas *atlas, ImFont *font, int pixel_size);
void emoji_atlas_fill(ImFontAtlas *atlas);
// "freetype+harfbuzz" or "none" (probes first when not yet probed).
const char *emoji_backend_name();
