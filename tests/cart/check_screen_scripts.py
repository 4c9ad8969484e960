#!/usr/bin/env python3
"""Reads the screen scripts' data in the synthetic cartridge the way the
script engine reads it, and fails where a step would draw what the screen
set-up does not mean:
  - every script the channels can reach (the start script, the idle
    script, the six random scripts, the frame loop) ends in an end byte;
    the idle script and the frame loop begin with a picture or frame byte
    (a script that begins with its end byte would never let the step end);
  - every picture a channel 1 byte names (the table's 17 entries) has a
    tile map of at least the 7 x 9 cells its window reads from the map's
    top left (a smaller map makes the window read the bytes behind the
    map as cells), cells that name its own tiles only, and no more tiles
    than the set-up's picture whose tile range channel 1 takes over (more
    would overwrite the tiles loaded behind it);
  - the frame sheet is at least 21 cells wide and holds the 14 rows of
    every frame a channel 2 byte names; its cells name its own tiles;
  - the descriptor at $000074, which the three frame draws pass, loads no
    tiles;
  - the inline records before the draws place the cursor themselves, on
    plane A in the 40 x 28 view: channel 1's window on the set-up's last
    picture, channel 2's three windows on the frame sheet as the set-up
    drew it (columns 0, 7 and 14 of the sheet, the second 5 rows down),
    and channel 1's window clear of the sheet.

usage: check_screen_scripts.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u8, u16, u32  # noqa: E402

PICTURE_TABLE, PICTURES = 0x02370A, 17
START_SCRIPT, IDLE_SCRIPT, RANDOM_SCRIPTS, RANDOM_COUNT = 0x0239B8, 0x023768, 0x02376A, 6
FRAME_LOOP = 0x0237AB
FRAME_SHEET, FRAME_ROWS = 0x0CD9D8, 14
WINDOW = (7, 9)                            # channel 1's window, columns x rows
FRAME_WINDOWS = ((0, 0, 14), (7, 5, 9), (14, 0, 14))  # column, row offset, rows
EMPTY_DESCRIPTOR = 0x000074
PANEL = 0x0D421E                           # the set-up's last picture (channel 1's tiles)
CHANNEL_1_PLACE = 0x0235D4
FRAME_PLACES = (0x023646, 0x023678, 0x0236AE)
SHEET_PLACE, PANEL_PLACE = 0x023938, 0x023978   # the set-up's records before them
PLANE_A, VIEW = 1, (40, 28)

CHECK = cart_words.Check('screen_scripts')
fail = CHECK.fail


def script(at, what):
    """The bytes of the script at at up to and with its end byte."""
    out = []
    while True:
        if len(out) > 256:
            fail('%s at $%06X: no end byte in 256 bytes' % (what, at))
        b = u8(at + len(out))
        out.append(b)
        if b & 0x80:
            return out


def place(at, what):
    """(plane, column, row) the 8-byte inline record at at leaves, whatever
    the cursor before it: it must set the whole cursor (command $F8) and
    hold nothing else but fillers."""
    if u16(at) != 8:
        fail('%s: record $%06X has the length %d, not 8' % (what, at, u16(at)))
    body = [u8(at + 2 + i) for i in range(6)]
    if body[0] != 0xF8:
        fail('%s: record $%06X does not place the cursor (%s)'
             % (what, at, ' '.join('%02X' % b for b in body)))
    return body[2] & 3, body[4], body[5]


def tile_map(r, what):
    """(columns, rows, first cell address, tile count) of the resource r."""
    m = r + u32(r + 4)
    count = u16(r + 8)
    if count & 0x8000:
        count = None                       # packed: the count is the packer's
    return u16(m), u16(m + 2), m + 4, count


def check_cells(r, what, columns, rows, tiles):
    width, _, first, _ = tile_map(r, what)
    for y in range(rows):
        for x in range(columns):
            tile = u16(first + 2 * (width * y + x)) & 0x7FF
            if tiles is not None and tile >= tiles:
                fail('%s: cell (%d, %d) names tile %d of a picture of %d tiles'
                     % (what, x, y, tile, tiles))


def in_view(what, plane, column, row, columns, rows):
    if plane != PLANE_A or column + columns > VIEW[0] or row + rows > VIEW[1]:
        fail('%s: plane %d columns %d-%d rows %d-%d, not on plane A in the view'
             % (what, plane, column, column + columns - 1, row, row + rows - 1))


def run():
    # The scripts the channels reach and the numbers they name.
    scripts = [('start script', START_SCRIPT), ('idle script', IDLE_SCRIPT),
               ('frame loop', FRAME_LOOP)]
    at = RANDOM_SCRIPTS
    for k in range(RANDOM_COUNT):
        scripts.append(('random script %d' % k, at))
        at += len(script(at, 'random script %d' % k))
    numbers = {}
    for what, at in scripts:
        numbers[what] = [b for b in script(at, what) if not b & 0x80]
    for what in ('idle script', 'frame loop'):
        if not numbers[what]:
            fail('%s at $%06X begins with its end byte: the step it is read in never ends'
                 % (what, {'idle script': IDLE_SCRIPT, 'frame loop': FRAME_LOOP}[what]))
    pictures = {n for what, bytes_ in numbers.items() if what != 'frame loop' for n in bytes_}
    # Channel 2 reads the start script, then the idle script (a zero byte
    # in idle mode) or the frame loop (behind every end byte).
    frames = {n for what in ('start script', 'idle script', 'frame loop')
              for n in numbers[what]}
    if max(pictures) >= PICTURES:
        fail('a script names picture %d; the table has %d' % (max(pictures), PICTURES))
    # Channel 1's pictures.
    panel_tiles = tile_map(PANEL, 'panel')[3]
    for n in range(PICTURES):
        r = u32(PICTURE_TABLE + 4 * n)
        what = 'script picture %d ($%06X)' % (n, r)
        columns, rows, _, tiles = tile_map(r, what)
        if columns < WINDOW[0] or rows < WINDOW[1]:
            fail('%s: map of %d x %d cells; its window reads %d x %d'
                 % ((what, columns, rows) + WINDOW))
        if tiles is None or panel_tiles is None or tiles > panel_tiles:
            fail('%s: loads %s tiles where the set-up\'s picture at $%06X has %s' % (
                what, tiles, PANEL, panel_tiles))
        check_cells(r, what, WINDOW[0], WINDOW[1], tiles)
    # Channel 2's frame sheet.
    columns, rows, _, tiles = tile_map(FRAME_SHEET, 'frame sheet')
    need = FRAME_ROWS * (max(frames) + 1)
    if columns < 21 or rows < need:
        fail('frame sheet: map of %d x %d cells; the frames drawn (up to %d) read 21 x %d'
             % (columns, rows, max(frames), need))
    check_cells(FRAME_SHEET, 'frame sheet', 21, need, tiles)
    if u16(EMPTY_DESCRIPTOR):
        fail('the descriptor at $%06X loads %d tiles over the frame sheet\'s'
             % (EMPTY_DESCRIPTOR, u16(EMPTY_DESCRIPTOR)))
    # Where the windows go.
    plane, column, row = place(CHANNEL_1_PLACE, 'channel 1')
    in_view('channel 1', plane, column, row, *WINDOW)
    panel = place(PANEL_PLACE, 'the set-up\'s last picture')
    if (plane, column, row) != panel:
        fail('channel 1: window at plane %d column %d row %d, not on the set-up\'s picture '
             'at plane %d column %d row %d whose tiles it takes' % ((plane, column, row) + panel))
    sheet = place(SHEET_PLACE, 'the set-up\'s frame sheet')
    in_view('frame sheet', sheet[0], sheet[1], sheet[2], 21, FRAME_ROWS)
    for at, (dx, dy, height) in zip(FRAME_PLACES, FRAME_WINDOWS):
        got = place(at, 'channel 2')
        want = (sheet[0], sheet[1] + dx, sheet[2] + dy)
        if got != want:
            fail('channel 2: window of sheet columns %d-%d at plane %d column %d row %d, not '
                 'at plane %d column %d row %d where the set-up drew them'
                 % ((dx, dx + 6) + got + want))
    if not (column + WINDOW[0] <= sheet[1] or sheet[1] + 21 <= column or
            row + WINDOW[1] <= sheet[2] or sheet[2] + FRAME_ROWS <= row):
        fail('channel 1\'s window (column %d row %d) overlaps the frame sheet (column %d '
             'row %d)' % (column, row, sheet[1], sheet[2]))
    return ('the screen scripts end; their %d pictures and the frame sheet\'s %d frames '
            'hold the windows the channels draw, on their own tiles, where the screen set-up '
            'drew the pictures they replace' % (PICTURES, need // FRAME_ROWS))


if __name__ == '__main__':
    CHECK.main(__doc__, run)
