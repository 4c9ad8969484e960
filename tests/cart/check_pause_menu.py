#!/usr/bin/env python3
"""Reads the data of the pause menu's backdrop the way the drawing routines
read it, and fails where a screen would draw nothing of it or something out
of its data:
  - the box frame at $0A8D08 (drawn by every list menu and banner panel):
    raw tiles from +10 (its descriptor at +8, which the seven loads name),
    its map's first nine cells naming tiles of the set, the eight cells
    round the inside drawn, the inside not the border's tile, and tiles and
    map within the 124 bytes before the clock digits at $0A8D84;
  - behind each of the seven loads of the box frame's tiles (the front
    end, the set-up menu, the pre-game sequence, the pause menu, a team
    page and two banner screens) a colour map that turns no colour into
    colour 0 and keeps the colours apart, so that whatever the frame's
    tiles draw stays visible as they draw it;
  - the field picture at $18B0E8 (the first team's, behind the pause
    menu's list and in the pre-game sequence): a map of at least 60 x 28
    cells (the pre-game sequence's second window reaches column 59, the
    pause menu draws 40 columns by the map's height), every cell naming a
    tile of its raw set, not all of them blank, on a palette line that its
    palette data hold (lines 0 and 1, which both drawings load).

usage: check_pause_menu.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import mapped_colour, u16, u32  # noqa: E402

BOX_FRAME = 0x0A8D08
CLOCK_DIGITS = 0x0A8D84
INSIDE = 4           # the middle of the nine cells; the other eight are the border
COLOUR_MAPS = (0x00F21E, 0x01398E, 0x0159A2, 0x015FB4, 0x0225E8, 0x022812, 0x02384E)
FIELD_PICTURE = 0x18B0E8
FIELD_MAP = (60, 28)
LOADED_LINES = 2     # palette lines 0 and 1

CHECK = cart_words.Check('pause_menu')
fail = CHECK.fail


def raw_tiles(at, what):
    header = u16(at + 8)
    if header == 0 or header & 0x8000:
        fail('%s: tile descriptor header %04X, not raw tiles' % (what, header))
    return header


def pixels(tile_at):
    """The 64 colour indices of the tile at tile_at."""
    return [cart_words.u8(tile_at + i // 2) >> (0 if i & 1 else 4) & 15 for i in range(64)]


def check_colour_maps():
    for at in COLOUR_MAPS:
        seen = {}
        for c in range(1, 16):
            m = mapped_colour(at, c)
            if m == 0:
                fail('the colour map at $%06X turns colour %d into colour 0' % (at, c))
            if m in seen:
                fail('the colour map at $%06X turns colours %d and %d into one' % (at, seen[m], c))
            seen[m] = c


def check_box_frame():
    count = raw_tiles(BOX_FRAME, 'box frame')
    cells = BOX_FRAME + u32(BOX_FRAME + 4) + 4
    end = max(BOX_FRAME + 10 + 32 * count, cells + 18)
    if end > CLOCK_DIGITS:
        fail('box frame: its tiles and map reach $%06X, past the clock digits at $%06X'
             % (end - 1, CLOCK_DIGITS))
    tiles = []
    for n in range(9):
        t = u16(cells + 2 * n) & 0x07FF
        if t >= count:
            fail('box frame: cell %d names tile %d of %d' % (n, t, count))
        tiles.append(pixels(BOX_FRAME + 10 + 32 * t))
    for n, p in enumerate(tiles):
        if n != INSIDE and not any(p):
            fail('box frame: border cell %d is blank' % n)
    if u16(cells + 2 * INSIDE) & 0x07FF in [u16(cells + 2 * n) & 0x07FF
                                             for n in range(9) if n != INSIDE]:
        fail('box frame: the inside is drawn with a border tile')


def check_field_picture():
    count = raw_tiles(FIELD_PICTURE, 'field picture')
    tile_map = FIELD_PICTURE + u32(FIELD_PICTURE + 4)
    width, height = u16(tile_map), u16(tile_map + 2)
    if width < FIELD_MAP[0] or height < FIELD_MAP[1]:
        fail('field picture: a map of %d x %d cells, the screens draw %d x %d'
             % ((width, height) + FIELD_MAP))
    drawn = False
    for y in range(FIELD_MAP[1]):
        for x in range(FIELD_MAP[0]):
            cell = u16(tile_map + 4 + 2 * (x + width * y))
            t, line = cell & 0x07FF, cell >> 13 & 3
            if t >= count:
                fail('field picture: cell (%d, %d) names tile %d of %d' % (x, y, t, count))
            if line >= LOADED_LINES:
                fail('field picture: cell (%d, %d) takes palette line %d, the drawings load '
                     'lines 0 and 1' % (x, y, line))
            drawn = drawn or any(pixels(FIELD_PICTURE + 10 + 32 * t))
    if not drawn:
        fail('field picture: every cell is blank')
    palette = FIELD_PICTURE + u32(FIELD_PICTURE)
    if palette + 32 * LOADED_LINES > len(cart_words.rom):
        fail('field picture: its palette lines lie past the image')


def run():
    check_box_frame()
    check_colour_maps()
    check_field_picture()
    return 'box frame, its colour maps and the field picture as the drawings read them'


if __name__ == '__main__':
    CHECK.main(__doc__, run)
