// The states window's picture: a 640 by 448 ARGB panel drawn in software
// from the local states' model (the open mode, the selection, the slot
// table, the rewind history and the status line), shown by the shell over
// the frozen game picture. The slot grid covers the whole panel; the rewind
// strip covers only its lower part and leaves the rest transparent, so the
// game shows through.
#pragma once

#include <cstdint>

constexpr int kStatesPanelWidth = 640;
constexpr int kStatesPanelHeight = 448;

// A picture to draw into: w by h pixels (0xAARRGGBB), rows stride pixels
// apart. Drawing is clipped to it.
struct StatesCanvas {
    uint32_t *px;
    int w, h, stride;
};

// The 8 by 8 font: glyphs for the characters 32 (space) to 90 ("Z"), one
// byte per row from the top, bit 0 the leftmost pixel.
extern const uint8_t k_font8[59][8];

// Text in upper case (a lower-case letter takes its capital's glyph, "|" a
// bar, any other character outside 32 to 90 that of "?"), each glyph pixel a scale by
// scale block and the pen advancing 8 x scale pixels; returns the pen's x.
int states_text(const StatesCanvas &c, int x, int y, int scale, uint32_t argb, const char *text);

// Rebuilds the panel (640 by 448, or whatever part of it the canvas holds)
// for the open mode: all zero (transparent) first, then the grid or the
// strip. A closed window draws nothing and leaves the canvas as it was.
void states_panel_draw(const StatesCanvas &c);
