"""The image and what every screen's data is drawn with: the 2 MiB image
and its writers, the picture resources (one-cell, large, tiled), palettes,
and the pixel canvases that tiles are cut from."""

import zlib

import asm68k
from game_map import SYMBOLS

SIZE = 0x200000
SYNTHETIC_CODE = 0x1F0000     # the image's own code, far from every routine

PICTURE_MAP = 42
PICTURE_PALETTE = 48


class Image:
    def __init__(self):
        self.data = bytearray(SIZE)

    def put8(self, at, v):
        self.data[at] = v & 0xFF

    def put16(self, at, v):
        self.data[at] = v >> 8 & 0xFF
        self.data[at + 1] = v & 0xFF

    def put32(self, at, v):
        self.put16(at, v >> 16 & 0xFFFF)
        self.put16(at + 2, v & 0xFFFF)

    def words(self, at, words):
        for i, w in enumerate(words):
            self.put16(at + 2 * i, w)

    def code(self, at, listing, **symbols):
        """A 68000 listing (asm68k) assembled at at and its words put there;
        it names its labels, the game's maps (game_map.SYMBOLS) and symbols."""
        code = asm68k.Listing(at, listing, dict(SYMBOLS, **symbols))
        self.words(at, code.words)
        return code

    def records(self, texts, records):
        """Each (address, record) of records written into the inline text
        record there, which it fills: texts gives the records' lengths as
        (address, length) pairs."""
        lengths = dict(texts)
        for at, record in records:
            assert lengths[at] == 2 + len(record), hex(at)
            self.data[at + 2:at + lengths[at]] = bytes(record)

    def forge_crc(self, want):
        """Sets the last four bytes so that the CRC-32 of the image is want:
        the register is run backwards from the wanted value through four
        steps, and the register it needs before the tail, XORed with the one
        after the prefix, gives the tail."""
        table = [~zlib.crc32(bytes([j]), 0xFFFFFFFF) & 0xFFFFFFFF for j in range(256)]
        by_top = {t >> 24: j for j, t in enumerate(table)}
        prefix = SIZE - 4
        after_prefix = ~zlib.crc32(bytes(self.data[:prefix])) & 0xFFFFFFFF
        reg = ~want & 0xFFFFFFFF
        for _ in range(4):
            j = by_top[reg >> 24]
            reg = ((reg ^ table[j]) << 8 | j) & 0xFFFFFFFF
        tail = reg ^ after_prefix
        for i in range(4):
            self.data[prefix + i] = tail >> (8 * i) & 0xFF
        assert zlib.crc32(bytes(self.data)) == want


def picture(img, r):
    """A picture_resource at r: one tile at +10 (its count word at +8), a
    map of one cell at +42 showing it, and four palette lines at +48 whose
    colours follow from r, so that every picture shows in its own colours.
    The tile is colour 1 with a dot of colour 2 in every four by four
    pixels, calm enough for the letters over it. The first 48 bytes are the
    picture's own; the palette's last lines may be shared with a picture
    that follows closely."""
    img.put32(r, PICTURE_PALETTE)
    img.put32(r + 4, PICTURE_MAP)
    img.put16(r + 8, 1)
    for y in range(8):
        img.data[r + 10 + 4 * y:r + 14 + 4 * y] = bytes(
            (2 if y % 4 == 1 and x % 2 == 0 else 1) << 4 | 1 for x in range(4))
    img.words(r + PICTURE_MAP, (1, 1, 0))
    palette(img, r + PICTURE_PALETTE, 4, r >> 4)


def large_picture(img, r, width, height):
    """A picture_resource as picture() makes, its map width x height cells
    (the tile, every other cell flipped) and its palette lines behind the
    map: for the pictures the screens draw in windows larger than one cell
    (a window beyond its map reads the bytes behind it as cells, and a map
    height of 1 halved to 0 rows draws 65,536 rows)."""
    picture(img, r)
    img.words(r + PICTURE_MAP, [width, height] + [
        0x0800 * ((x + y) % 2) for y in range(height) for x in range(width)])
    at = PICTURE_MAP + 4 + 2 * width * height
    img.put32(r, at)
    palette(img, r + at, 4, r >> 4)


def tiled_picture(img, r, tiles, width, height, cells):
    """A picture_resource at r of its own tiles: their count word at +8,
    the tiles from +10, the map (width, height, then the cells row by row)
    behind them, the map's place at +4 and the palette's at +0, which is
    the offset returned: the caller puts the palette lines there."""
    img.put16(r + 8, len(tiles))
    for n, tile in enumerate(tiles):
        img.data[r + 10 + 32 * n:r + 42 + 32 * n] = tile
    at = 10 + 32 * len(tiles)
    img.put32(r + 4, at)
    img.words(r + at, [width, height] + list(cells))
    at += 4 + 2 * width * height
    img.put32(r, at)
    return at


def palette(img, at, lines, seed):
    """Palette lines at at: colour 0 of each line transparent black, the
    letters' colours 14 (a dark shadow) and 15 (white), the others
    following from seed."""
    for n in range(16 * lines):
        colour = {0: 0, LETTER_SHADOW: 0x0222, LETTER: 0x0EEE}.get(
            n % 16, (seed * 7 + n * 0x123 + (n >> 4) * 0x321) & 0x0EEE)
        img.put16(at + 2 * n, colour)


def blank_canvas(w, h):
    return [[0] * w for _ in range(h)]


def fill_rect(c, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(c) - 1) + 1):
        for x in range(max(x0, 0), min(x1, len(c[0]) - 1) + 1):
            c[y][x] = colour


def fill_ellipse(c, cx, cy, rx, ry, colour):
    for y in range(len(c)):
        for x in range(len(c[0])):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                c[y][x] = colour


def tiles_of(c):
    """A picture's tiles in the VDP's sprite order: cells column by column,
    top to bottom within a column."""
    out = bytearray()
    for cx in range(len(c[0]) // 8):
        for cy in range(len(c) // 8):
            for y in range(8):
                row = c[8 * cy + y][8 * cx:8 * cx + 8]
                out += bytes(row[i] << 4 | row[i + 1] for i in range(0, 8, 2))
    return bytes(out)
LETTER, LETTER_SHADOW = 15, 14
