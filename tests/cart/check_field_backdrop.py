#!/usr/bin/env python3
"""Reads the field scene's backdrop and plane rows of the synthetic
cartridge the way the scene's background build reads them, and fails on
data it cannot draw whole:
  - the backdrop's half row (the first word of its tile map) is 1 to 64
    cells (the row buffer holds 64), and the row it makes with its mirror
    image is exactly a row of the field scene's plane, so that the rows,
    written one behind the other without re-addressing, each start at the
    plane's left edge;
  - its map holds the rows the build writes (its height word at least
    that), and they fit in the plane below the rows the build leaves
    above them;
  - the map lies inside the image behind the resource's tile block, and
    every cell names a tile of that block, on palette line 0 (the field
    set's line: the scene loads no other line of its own data);
  - the block is raw tiles, none of whose pixels the map shows is
    transparent, so nothing but the backdrop shows behind the field;
  - every plane row of the field keeps its two edge pairs inside the row
    buffer: a <= 61 (41 in the rows that begin with twenty field cells),
    a - b >= 3 and b >= 1.

usage: check_field_backdrop.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u16, s16, u32  # noqa: E402

BACKDROP = 0x168D46
TILE_BLOCK = BACKDROP + 8
ROW_BUFFER_CELLS = 64
# The field scene's VDP layout words behind its set-up call: the plane
# width shift is the sixth, the plane height in cells the seventh.
FIELD_LAYOUT = 0x022BE6
ROWS = 28                           # the row count the set-up stores, plus one
FIRST_ROW_BYTES = 0x0400            # the build starts plane B this far in
FIELD_ROWS = 0x156C96
FILLED_ROWS = 10                    # rows beginning with twenty field cells
TILE_NUMBER, PALETTE_LINE = 0x07FF, 0x6000

CHECK = cart_words.Check('field_backdrop')
fail = CHECK.fail


def check_backdrop(rom):
    plane_width = 1 << u16(FIELD_LAYOUT + 10)
    plane_height = u16(FIELD_LAYOUT + 12)
    at = BACKDROP + u32(BACKDROP + 4)
    width, height = u16(at), u16(at + 2)
    if not 1 <= width <= ROW_BUFFER_CELLS:
        fail('the backdrop is %d cells a half row; the row buffer holds 1 to %d'
             % (width, ROW_BUFFER_CELLS))
    if 2 * width != plane_width:
        fail('the backdrop\'s rows are %d cells with their mirror images, the plane\'s %d: '
             'the rows written one behind the other leave their places' % (2 * width,
                                                                            plane_width))
    if height < ROWS:
        fail('the backdrop\'s map has %d rows; the build writes %d' % (height, ROWS))
    first_row = FIRST_ROW_BYTES // (2 * plane_width)
    if first_row + ROWS > plane_height:
        fail('%d rows from row %d do not fit the plane\'s %d' % (ROWS, first_row, plane_height))
    header = u16(TILE_BLOCK)
    tiles = header & 0x7FFF
    if header & 0x8000 or tiles == 0:
        fail('the backdrop\'s tile block (header $%04X) is not a block of raw tiles' % header)
    if at < TILE_BLOCK + 2 + 32 * tiles:
        fail('the backdrop\'s map at $%06X overlaps its %d tiles' % (at, tiles))
    cells = at + 4
    if cells + 2 * width * ROWS > len(rom):
        fail('the backdrop\'s map runs past the image')
    used = set()
    for n in range(width * ROWS):
        cell = u16(cells + 2 * n)
        tile = cell & TILE_NUMBER
        if tile >= tiles:
            fail('cell %d of row %d names tile %d; the block has %d'
                 % (n % width, n // width, tile, tiles))
        if cell & PALETTE_LINE:
            fail('cell %d of row %d is on palette line %d, not the field set\'s line 0'
                 % (n % width, n // width, (cell & PALETTE_LINE) >> 13))
        used.add(tile)
    for tile in sorted(used):
        data = rom[TILE_BLOCK + 2 + 32 * tile:TILE_BLOCK + 34 + 32 * tile]
        if any(b >> 4 == 0 or b & 0x0F == 0 for b in data):
            fail('tile %d of the backdrop has transparent pixels' % tile)


def check_field_rows():
    for r in range(ROWS):
        a, b = s16(FIELD_ROWS + 4 * r), s16(FIELD_ROWS + 4 * r + 2)
        most = 41 if r < FILLED_ROWS else 61
        if a > most or a - b < 3 or b < 1:
            fail('plane row %d has a = %d, b = %d: beyond the row buffer (a <= %d, '
                 'a - b >= 3, b >= 1)' % (r, a, b, most))


def run():
    check_backdrop(cart_words.rom)
    check_field_rows()
    return 'the backdrop and the plane rows draw whole'


if __name__ == '__main__':
    CHECK.main(__doc__, run)
