// Drawn forms of the punctuation ImGui's built-in font lacks. The launcher
// falls back to that font when its own base font cannot be loaded; its
// texts still carry "…", "—", "–" and "•", which the built-in font has no
// glyph for and would draw as "?". Each becomes a custom glyph of the
// font, painted from the font's own ASCII form: "...", "--", "-" and "·".
#pragma once

#include <imgui.h>

// Before the atlas is built: for each of those characters that neither
// `font` nor the font file at `merged_path` (merged into it; may be null)
// supplies, registers a glyph as wide as its ASCII form. `pixel_size` is
// the size `font` is built at.
void font_forms_add(ImFontAtlas *atlas, ImFont *font, float pixel_size, const char *merged_path);
// After the atlas is built: paints the registered glyphs from the font's
// own "." "-" and "·".
void font_forms_fill(ImFontAtlas *atlas);
