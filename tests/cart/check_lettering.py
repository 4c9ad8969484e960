#!/usr/bin/env python3
"""Reads the lettering of the synthetic cartridge the way the text routines
read it, and fails on fonts they would draw blank or out of their tiles:
  - the one-cell set: every character from "!" to "~" (but "@" and "^",
    which the plain path does not take from the font) a cell of its own
    that is not blank, the space blank, every cell within the set's tiles;
  - the tall set: every character from "!" to "~" an upper and a lower cell
    within its tiles (the lower one 128 cells on), not both blank, the
    capitals and digits each a pair of their own;
  - the large set: every character of the width table (codes 32 to 91) one
    or two glyph columns inside the map's width, its cells within the
    tiles, the capitals and digits drawn and each of their own;
  - the panel sheet of the large digits: column 0 blank, columns 1 to 10
    the digits 0 to 9, drawn and each of its own, the sheet as wide as the
    panel's pictures (44 columns);
  - the word at $000074 (the tile descriptor the panel drawings pass) is 0;
  - behind every font load that takes a colour map the map keeps the
    letters' colours 14 and 15 visible (neither turned into colour 0);
  - the selection bar's map row is at least as wide as its widest window.

usage: check_lettering.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import mapped_colour, u8, u16, u32  # noqa: E402

CHARACTER_SET = 0x146E80
TALL_SET = 0x1A6420
LARGE_SET = 0x0BE810
WIDTHS = 0x0A8294
WIDTH_CODES = range(32, 92)
PANEL_SHEET = 0x1A943C
PANEL_COLUMNS = 44
PANEL_DESCRIPTOR = 0x000074
SELECTION_BAR = 0x1A5EFA
BAR_WIDEST = 15          # the bar's first window: 14 columns from column 0
TALL_ROW = 256           # bytes from a tall character's upper cell to its lower
PLAIN_SPECIAL = '@^'
LETTER_COLOURS = (14, 15)
# The colour maps behind the loads of the one-cell set, the tall set and the
# large set (the address of the 8 bytes behind each call).
COLOUR_MAPS = (0x00F236, 0x00F24E, 0x01175E, 0x0129FE, 0x011CEC, 0x01322C, 0x0139A6, 0x0139BE,
               0x0142A6, 0x015972, 0x015FCC, 0x015FE4, 0x023866, 0x02387E,
               0x012A16, 0x013244, 0x0142BE, 0x01598A, 0x015FFC, 0x019B7A,
               0x00F08A, 0x010C36, 0x011044)

CHECK = cart_words.Check('lettering')
fail = CHECK.fail


class Resource:
    """A graphics resource: its tile map and its raw tiles at +8."""

    def __init__(self, at, what):
        self.what = what
        self.map = at + u32(at + 4)
        header = u16(at + 8)
        if header == 0 or header & 0x8000:
            fail('%s: tile descriptor header %04X, not raw tiles' % (what, header))
        self.count, self.tiles = header, at + 10
        self.width, self.height = u16(self.map), u16(self.map + 2)

    def tile(self, cell_at, who):
        """The 32 bytes of the tile the cell word at cell_at names."""
        t = u16(cell_at) & 0x07FF
        if t >= self.count:
            fail('%s: %s names tile %d of %d' % (self.what, who, t, self.count))
        return cart_words.rom[self.tiles + 32 * t:self.tiles + 32 * t + 32]


def blank(*tiles):
    return not any(b for t in tiles for b in t)


def each_own(glyphs, what):
    seen = {}
    for ch, tiles in glyphs.items():
        if blank(*tiles):
            fail('%s: %r is blank' % (what, ch))
        if tiles in seen:
            fail('%s: %r is drawn as %r' % (what, ch, seen[tiles]))
        seen[tiles] = ch


def check_plain():
    r = Resource(CHARACTER_SET, 'one-cell set')
    cell = lambda c: r.tile(r.map + 4 + 2 * c, repr(chr(c)))  # noqa: E731
    if not blank(cell(32)):
        fail('one-cell set: the space is not blank')
    each_own({chr(c): (cell(c),) for c in range(33, 127) if chr(c) not in PLAIN_SPECIAL},
             'one-cell set')


def check_tall():
    r = Resource(TALL_SET, 'tall set')
    pair = lambda c: (r.tile(r.map + 4 + 2 * c, repr(chr(c))),  # noqa: E731
                      r.tile(r.map + 4 + TALL_ROW + 2 * c, repr(chr(c))))
    for c in range(33, 127):
        if blank(*pair(c)):
            fail('tall set: %r is blank' % chr(c))
    each_own({chr(c): pair(c) for c in range(33, 127) if chr(c).isupper() or chr(c).isdigit()},
             'tall set')


def check_large():
    r = Resource(LARGE_SET, 'large set')
    if r.height < 2:
        fail('large set: a map of %d rows' % r.height)
    glyphs = {}
    for c in WIDTH_CODES:
        e = u8(WIDTHS + c - 32)
        e = e - 256 if e & 0x80 else e
        columns = range(abs(e), abs(e) + (2 if e >= 0 else 1))
        if columns[-1] >= r.width:
            fail('large set: %r takes column %d of a map %d wide' % (chr(c), columns[-1], r.width))
        glyphs[chr(c)] = tuple(r.tile(r.map + 4 + 2 * (g + row * r.width), repr(chr(c)))
                               for g in columns for row in (0, 1))
    each_own({ch: t for ch, t in glyphs.items() if ch.isupper() or ch.isdigit()}, 'large set')


def check_panel_sheet():
    r = Resource(PANEL_SHEET, 'panel sheet')
    if r.width < PANEL_COLUMNS or r.height < 2:
        fail('panel sheet: a map of %d x %d cells' % (r.width, r.height))
    column = lambda g: tuple(r.tile(r.map + 4 + 2 * (g + row * r.width), 'column %d' % g)  # noqa
                             for row in (0, 1))
    for g in range(PANEL_COLUMNS):
        column(g)
    if not blank(*column(0)):
        fail('panel sheet: column 0 (the blank) is drawn')
    each_own({str(d): column(d + 1) for d in range(10)}, 'panel sheet')
    if u16(PANEL_DESCRIPTOR):
        fail('the word at $%06X is %04X: the panel drawings would load tiles from there'
             % (PANEL_DESCRIPTOR, u16(PANEL_DESCRIPTOR)))


def check_colour_maps():
    for at in COLOUR_MAPS:
        for v in LETTER_COLOURS:
            if mapped_colour(at, v) == 0:
                fail('the colour map at $%06X turns colour %d into colour 0' % (at, v))


def check_selection_bar():
    r = Resource(SELECTION_BAR, 'selection bar')
    if r.width < BAR_WIDEST or r.height < 1:
        fail('selection bar: a map of %d x %d cells' % (r.width, r.height))
    for g in range(r.width):
        r.tile(r.map + 4 + 2 * g, 'column %d' % g)


def run():
    check_plain()
    check_tall()
    check_large()
    check_panel_sheet()
    check_colour_maps()
    check_selection_bar()
    return 'fonts, panel sheet, colour maps and selection bar as the text routines read them'


if __name__ == '__main__':
    CHECK.main(__doc__, run)
