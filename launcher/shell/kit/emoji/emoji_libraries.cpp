// FreeType and HarfBuzz for the colour emoji (emoji.cpp), opened on first
// use rather than at program start. Only the launcher draws emoji, and the
// two libraries with what they pull in (GLib, PCRE2, Graphite2, libpng,
// Brotli) are nine shared objects that every run would otherwise map,
// relocate and unmap, a game run without the launcher included.
//
// Each function below stands in for the library function of the same name;
// the libraries' own headers declare them, so a signature that does not
// match theirs does not compile. FT_Init_FreeType opens both libraries and
// fails with FT_Err_Cannot_Open_Resource when either cannot be opened or
// lacks a function named here, which emoji.cpp takes as "no emoji font";
// nothing else is called then. EMOJI_LIBRARIES_FOR_TEST names other files
// to open ("freetype:harfbuzz") at the next first use, which
// emoji_libraries_forget_for_test() makes come again, for the test of that
// refusal.
#include "launcher/shell/kit/emoji/emoji.h"

#include <dlfcn.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The functions taken from each library, in one list: X(library, name).
#define EMOJI_LIBRARY_FUNCTIONS(X)             \
    X(kFreeType, FT_Init_FreeType)             \
    X(kFreeType, FT_Done_FreeType)             \
    X(kFreeType, FT_New_Face)                  \
    X(kFreeType, FT_Done_Face)                 \
    X(kFreeType, FT_Select_Size)               \
    X(kFreeType, FT_Load_Glyph)                \
    X(kFreeType, FT_Render_Glyph)              \
    X(kHarfBuzz, hb_ft_font_create_referenced) \
    X(kHarfBuzz, hb_font_destroy)              \
    X(kHarfBuzz, hb_buffer_create)             \
    X(kHarfBuzz, hb_buffer_destroy)            \
    X(kHarfBuzz, hb_buffer_add_utf8)           \
    X(kHarfBuzz, hb_buffer_set_direction)      \
    X(kHarfBuzz, hb_buffer_set_script)         \
    X(kHarfBuzz, hb_buffer_set_language)       \
    X(kHarfBuzz, hb_language_from_string)      \
    X(kHarfBuzz, hb_shape)                     \
    X(kHarfBuzz, hb_buffer_get_glyph_infos)    \
    X(kHarfBuzz, hb_buffer_get_glyph_positions)

enum Library { kFreeType, kHarfBuzz };

struct Entries {
#define EMOJI_POINTER(lib, name) decltype(&::name) name = nullptr;
    EMOJI_LIBRARY_FUNCTIONS(EMOJI_POINTER)
#undef EMOJI_POINTER
    bool ok = false;
};

Entries s_entries;
std::mutex s_lock;
bool s_tried = false;

void open_libraries() {
    std::string names[2] = {"libfreetype.so.6", "libharfbuzz.so.0"};
    if (const char *v = std::getenv("EMOJI_LIBRARIES_FOR_TEST"); v && *v) {
        const char *colon = std::strchr(v, ':');
        names[0] = colon ? std::string(v, size_t(colon - v)) : std::string(v);
        names[1] = colon ? std::string(colon + 1) : names[1];
    }
    void *handle[2] = {dlopen(names[0].c_str(), RTLD_NOW | RTLD_LOCAL),
                       dlopen(names[1].c_str(), RTLD_NOW | RTLD_LOCAL)};
    if (!handle[0] || !handle[1]) return;
    Entries e;
    bool all = true;
#define EMOJI_RESOLVE(lib, name)                                             \
    e.name = reinterpret_cast<decltype(&::name)>(dlsym(handle[lib], #name)); \
    all = all && e.name != nullptr;
    EMOJI_LIBRARY_FUNCTIONS(EMOJI_RESOLVE)
#undef EMOJI_RESOLVE
    e.ok = all;
    if (all) s_entries = e;
}

}  // namespace

extern "C" {

void emoji_libraries_forget_for_test(void) {
    std::lock_guard<std::mutex> g(s_lock);
    s_entries = Entries{};
    s_tried = false;
}

FT_Error FT_Init_FreeType(FT_Library *alibrary) {
    {
        std::lock_guard<std::mutex> g(s_lock);
        if (!s_tried) open_libraries();
        s_tried = true;
    }
    if (!s_entries.ok) return FT_Err_Cannot_Open_Resource;
    return s_entries.FT_Init_FreeType(alibrary);
}

// The others are reached only after FT_Init_FreeType succeeded.
FT_Error FT_Done_FreeType(FT_Library library) { return s_entries.FT_Done_FreeType(library); }
FT_Error FT_New_Face(FT_Library library, const char *filepathname, FT_Long face_index,
                     FT_Face *aface) {
    return s_entries.FT_New_Face(library, filepathname, face_index, aface);
}
FT_Error FT_Done_Face(FT_Face face) { return s_entries.FT_Done_Face(face); }
FT_Error FT_Select_Size(FT_Face face, FT_Int strike_index) {
    return s_entries.FT_Select_Size(face, strike_index);
}
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags) {
    return s_entries.FT_Load_Glyph(face, glyph_index, load_flags);
}
FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode render_mode) {
    return s_entries.FT_Render_Glyph(slot, render_mode);
}

hb_font_t *hb_ft_font_create_referenced(FT_Face ft_face) {
    return s_entries.hb_ft_font_create_referenced(ft_face);
}
void hb_font_destroy(hb_font_t *font) { s_entries.hb_font_destroy(font); }
hb_buffer_t *hb_buffer_create(void) { return s_entries.hb_buffer_create(); }
void hb_buffer_destroy(hb_buffer_t *buffer) { s_entries.hb_buffer_destroy(buffer); }
void hb_buffer_add_utf8(hb_buffer_t *buffer, const char *text, int text_length,
                        unsigned int item_offset, int item_length) {
    s_entries.hb_buffer_add_utf8(buffer, text, text_length, item_offset, item_length);
}
void hb_buffer_set_direction(hb_buffer_t *buffer, hb_direction_t direction) {
    s_entries.hb_buffer_set_direction(buffer, direction);
}
void hb_buffer_set_script(hb_buffer_t *buffer, hb_script_t script) {
    s_entries.hb_buffer_set_script(buffer, script);
}
void hb_buffer_set_language(hb_buffer_t *buffer, hb_language_t language) {
    s_entries.hb_buffer_set_language(buffer, language);
}
hb_language_t hb_language_from_string(const char *str, int len) {
    return s_entries.hb_language_from_string(str, len);
}
void hb_shape(hb_font_t *font, hb_buffer_t *buffer, const hb_feature_t *features,
              unsigned int num_features) {
    s_entries.hb_shape(font, buffer, features, num_features);
}
hb_glyph_info_t *hb_buffer_get_glyph_infos(hb_buffer_t *buffer, unsigned int *length) {
    return s_entries.hb_buffer_get_glyph_infos(buffer, length);
}
hb_glyph_position_t *hb_buffer_get_glyph_positions(hb_buffer_t *buffer, unsigned int *length) {
    return s_entries.hb_buffer_get_glyph_positions(buffer, length);
}

}  // extern "C"
