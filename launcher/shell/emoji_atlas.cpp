// Stand-in until the sprites go into the font atlas.
#include "launcher/shell/emoji.h"

void emoji_atlas_add_glyphs(ImFontAtlas *, ImFont *, int) { g_emoji_atlas_dirty = false; }
void emoji_atlas_fill(ImFontAtlas *) {}
const char *emoji_backend_name() { return "none"; }
