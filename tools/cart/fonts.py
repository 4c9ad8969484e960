"""The lettering: the one-cell, tall and large fonts drawn from glyphs of our
own, the panel sheet, the colour maps behind the font loads and the words
in the texts that name teams, groups and rounds."""

from game_map import rom
from image import (
    LETTER, LETTER_SHADOW, blank_canvas, fill_ellipse, palette, tiled_picture, tiles_of)
from season import (
    BRACKET_TITLES, COLUMN_STEP, NOTICE_BOX, NOTICE_TEXTS, ROUND_FONTS, SEASON_NOTICES,
    round_display_code, round_markers)
from setup_menu import MENU_LISTS, MENU_VALUE_NAMES, SEASON_MODE_TEXTS
from teams import TEAMS, TEAM_DATA, TEAM_SIZE
from texts import SHORT_PERIODS_TEXT


# ---------------------------------------------------------------------------
# Lettering: the text fonts, drawn from glyphs of five by seven pixels of
# our own (a row a 5-bit value, bit 4 the left pixel).
#
# Every font is a graphics resource: a long offset to its palette, a long
# offset to its tile map, its tiles (a count word, then the tiles) at +8.
# The one-cell set's map has a cell per character code; the tall set's map
# is 128 cells wide, a character's upper cell at its code and the lower cell
# a row below (the tall path's fixed row stride); the large set's map is two
# rows of glyph columns, the width table giving each character its first
# column, one column wide (negative) or two (the digits). The large-digit
# sheet of the selection screen holds the blank and the digits 0 to 9 in
# its first eleven columns. Letter pixels are colour 15 with a shadow of
# colour 14 below and to the right; the tile loads that take a colour map
# find one behind their calls: the font's own colours for the first copy,
# body and shadow in colours 12 and 13 for the second.
CHARACTER_SET = (rom.kCharacterTiles, rom.kFieldResource)  # the resource, the data behind it
TALL_CHARACTER_SET = (rom.kTallCharacters, rom.kEmptyPicture)
LARGE_CHARACTER_SET = (rom.kLargeCharacters, rom.kRestartPicture1)
# codes 32 to 91; the speed limits follow
CHARACTER_WIDTHS = (rom.kCharacterWidths, rom.kSpeedLimitTable)
# The selection screen's panel sheet, two rows of cells: the large digits
# (columns 0 to 10: blank, 0 to 9), the goal-to-go picture (11-12: GL),
# the extra period's picture (13: X), the closing picture (14: P, the
# period's letter), the down pictures drawn behind the down's digit (three
# columns each from 15: ND, RD, TH for downs 2, 3 and 4), the ball's side
# (24-25 left, 26-27 right), the possession counts (one, two or three
# balls in columns 28-31, 32-35, 36-39; a row each side) and the marker of
# the side with the ball (40-43: BALL). The columns are exact: a sheet one
# column longer moves the counts and the marker one column right (one ball
# behind a stray ">", the marker reading "BAL").
PANEL_SHEET = (rom.kPanelSheet, rom.kSelectionSprites)
PANEL_COLUMNS = ' 0123456789GLXPND RD TH <-->'
PANEL_COUNTS = 3
PANEL_MARKER = 'BALL'
FONT_COLOUR_MAP = bytes((0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF))
SECOND_FONT_COLOUR_MAP = bytes((0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xDC))
# The colour maps behind the loads: of the one-cell set (first and second
# copies), of the tall set and of the large set. (The round screen's loads
# lie in the stretch that the image's own code stands in for.)
FONT_COLOUR_MAPS = (0x01175E, 0x0129FE, 0x011CEC, 0x01322C, 0x0142A6, 0x015972, 0x015FCC)
SECOND_FONT_COLOUR_MAPS = (0x015FE4,)
# The loads of the screens that print every text in a box (the pause menu:
# its list and its pages; the front end's picture screen: the closing's and
# the interval screen's typed text boxes and its lists), first and second
# copies: the maps above, but colour 0 (the cells' clear background) made
# the dark of the boxes' inside, so that the letters stand on the box they
# are printed in (on clear cells the picture behind the box showed through
# between them, and a space cut the box open).
BOXED_FONT_COLOUR_MAPS = (0x00F236, 0x023866)
BOXED_SECOND_FONT_COLOUR_MAPS = (0x00F24E, 0x02387E)
TALL_FONT_COLOUR_MAPS = (0x012A16, 0x013244, 0x0142BE, 0x01598A, 0x015FFC,
                         0x019B7A)
LARGE_FONT_COLOUR_MAPS = (0x00F08A, 0x010C36, 0x011044)

GLYPHS = {
    ' ': (0, 0, 0, 0, 0, 0, 0),
    '!': (0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04),
    '"': (0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00),
    '#': (0x0A, 0x1F, 0x0A, 0x0A, 0x1F, 0x0A, 0x00),
    '$': (0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04),
    '%': (0x19, 0x19, 0x02, 0x04, 0x08, 0x13, 0x13),
    '&': (0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D),
    "'": (0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00),
    '(': (0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02),
    ')': (0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08),
    '*': (0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00),
    '+': (0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00),
    ',': (0x00, 0x00, 0x00, 0x00, 0x06, 0x02, 0x04),
    '-': (0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00),
    '.': (0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x06),
    '/': (0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10),
    '0': (0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E),
    '1': (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E),
    '2': (0x0E, 0x11, 0x01, 0x06, 0x08, 0x10, 0x1F),
    '3': (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E),
    '4': (0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02),
    '5': (0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E),
    '6': (0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E),
    '7': (0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08),
    '8': (0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E),
    '9': (0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C),
    ':': (0x00, 0x06, 0x06, 0x00, 0x06, 0x06, 0x00),
    ';': (0x00, 0x06, 0x06, 0x00, 0x06, 0x02, 0x04),
    '<': (0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02),
    '=': (0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00),
    '>': (0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08),
    '?': (0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04),
    '@': (0x0E, 0x11, 0x17, 0x15, 0x17, 0x10, 0x0F),
    'A': (0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11),
    'B': (0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E),
    'C': (0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E),
    'D': (0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C),
    'E': (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F),
    'F': (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10),
    'G': (0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F),
    'H': (0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11),
    'I': (0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E),
    'J': (0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C),
    'K': (0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11),
    'L': (0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F),
    'M': (0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11),
    'N': (0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11),
    'O': (0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E),
    'P': (0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10),
    'Q': (0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D),
    'R': (0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11),
    'S': (0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E),
    'T': (0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04),
    'U': (0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E),
    'V': (0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04),
    'W': (0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A),
    'X': (0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11),
    'Y': (0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04),
    'Z': (0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F),
    '[': (0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E),
    '\\': (0x10, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01),
    ']': (0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E),
    '^': (0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00),
    '_': (0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F),
    '`': (0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00),
    'a': (0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F),
    'b': (0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E),
    'c': (0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E),
    'd': (0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F),
    'e': (0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E),
    'f': (0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08),
    'g': (0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E),
    'h': (0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11),
    'i': (0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E),
    'j': (0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C),
    'k': (0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12),
    'l': (0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E),
    'm': (0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11),
    'n': (0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11),
    'o': (0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E),
    'p': (0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10),
    'q': (0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01),
    'r': (0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10),
    's': (0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E),
    't': (0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06),
    'u': (0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D),
    'v': (0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04),
    'w': (0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A),
    'x': (0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11),
    'y': (0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E),
    'z': (0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F),
    '{': (0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02),
    '|': (0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04),
    '}': (0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08),
    '~': (0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00),
}


def glyph_canvas(ch, w, h, x0, y0, sx, sy, bold=False):
    """The glyph of ch on a canvas of w x h pixels from (x0, y0), each
    pixel sx x sy, with its shadow one pixel below and to the right."""
    c = blank_canvas(w, h)
    rows = GLYPHS.get(ch, GLYPHS[' '])
    body = set()
    for gy, bits in enumerate(rows):
        for gx in range(5):
            if bits >> (4 - gx) & 1:
                for dy in range(sy):
                    for dx in range(sx + (1 if bold else 0)):
                        body.add((x0 + sx * gx + dx, y0 + sy * gy + dy))
    for x, y in body:
        if (x + 1, y + 1) not in body and x + 1 < w and y + 1 < h:
            c[y + 1][x + 1] = LETTER_SHADOW
    for x, y in body:
        c[y][x] = LETTER
    return c


class TileSet:
    """Tiles stored once however many cells show them; tile 0 is blank."""
    def __init__(self):
        self.tiles = [bytes(32)]

    def cell(self, c, cx, cy):
        tile = tiles_of([row[8 * cx:8 * cx + 8] for row in c[8 * cy:8 * cy + 8]])
        if tile not in self.tiles:
            self.tiles.append(tile)
        return self.tiles.index(tile)


def font_resource(img, span, tiles, map_words, map_width, map_height):
    """A resource at span[0]: its tiles, then its map, then one palette
    line (the greys of the letters); all before span[1]."""
    at, end = span
    assert len(map_words) == map_width * map_height
    palette_at = tiled_picture(img, at, tiles.tiles, map_width, map_height, map_words)
    line = [0] * 16
    line[LETTER], line[LETTER_SHADOW] = 0x0EEE, 0x0222
    img.words(at + palette_at, line)
    assert at + palette_at + 32 <= end, hex(at + palette_at + 32)


# The banner screens draw their boxes, panels and pictures at the text
# cursor, which their inline texts place: on the window plane, over the top
# rows that the banner's overlay opens (left as spaces, the cursor stayed
# on plane A where the last text left it, and the framed panel's fill
# blanked eight rows of the field there). The framed panel: its first box
# from the window's top left, the second box behind it, the panel inside
# the second box, the picture inside the first; the picture screen: its
# frame from the top left, the banner text from column 1, its picture
# inside the frame; the frame-and-preload screen from the top left. Each
# text is six bytes of commands, pad bytes ($00) at its end.
BANNER_SCREEN_TEXTS = (
    (0x0225F4, (0xF8, 0, 2, 0, 0, 0)),          # attribute, plane, style, column, row
    (0x022608, (0xFE, 15, 0xFF, 0, 0, 0)),      # column 15, row 0
    (0x02261C, (0xFE, 16, 0xFF, 1, 0, 0)),      # column 16, row 1
    (0x022648, (0xFE, 1, 0xFF, 1, 0, 0)),       # column 1, row 1
    (0x0226F8, (0xF8, 0, 2, 0, 0, 0)),
    (0x022740, (0xFE, 1, 0, 0, 0, 0)),
    (0x02275C, (0xFE, 16, 0xFF, 1, 0, 0)),
    (0x022792, (0xF8, 0, 2, 0, 0, 0)))




def banner_screen_texts(img):
    for at, commands in BANNER_SCREEN_TEXTS:
        assert img.data[at:at + 2] == b'\x00\x08' and img.data[at + 2:at + 8] == b' ' * 6
        img.data[at + 2:at + 8] = bytes(commands)


def words(img, at, text):
    """text over the first spaces of the string_record of spaces at at."""
    length = img.data[at] << 8 | img.data[at + 1]
    assert len(text) <= length - 2 and img.data[at + 2:at + 2 + len(text)] == b' ' * len(text)
    img.data[at + 2:at + 2 + len(text)] = text.encode()


def lettering(img):
    codes = [chr(c) for c in range(32, 127)]
    # The one-cell set: every code 0-127 a cell, the letters in both cases.
    tiles = TileSet()
    cells = [tiles.cell(glyph_canvas(chr(c), 8, 8, 1, 0, 1, 1), 0, 0) for c in range(128)]
    font_resource(img, CHARACTER_SET, tiles, cells, 128, 1)
    plain = tiles
    # The tall set: the letters in capitals only (the small letters show
    # their capitals), each pixel two rows high.
    tiles = TileSet()
    upper, lower = [], []
    for c in range(128):
        ch = chr(c).upper() if chr(c) in codes else ' '
        canvas = glyph_canvas(ch, 8, 16, 1, 1, 1, 2)
        upper.append(tiles.cell(canvas, 0, 0))
        lower.append(tiles.cell(canvas, 0, 1))
    font_resource(img, TALL_CHARACTER_SET, tiles, upper + lower, 128, 2)
    # The round screen's copy of both sets and of the fixture markers'
    # tiles, its palette, and its code.
    fonts = b''.join(plain.tiles + tiles.tiles) + round_markers(img)
    img.data[ROUND_FONTS:ROUND_FONTS + len(fonts)] = fonts
    palette(img, ROUND_FONTS + len(fonts), 4, ROUND_FONTS >> 4)
    round_display_code(img, len(fonts) // 32, len(plain.tiles),
                       len(plain.tiles) + len(tiles.tiles))
    # The large set: column 0 and 1 blank, then a glyph per character of
    # the width table; the digits twice as wide, the others bold.
    tiles = TileSet()
    columns = [(0, 0), (0, 0)]
    at, end = CHARACTER_WIDTHS
    for c in range(32, 32 + end - at):
        ch = chr(c)
        if ch == ' ' or ch not in GLYPHS:
            img.data[at + c - 32] = 0xFF          # -1: the blank column 1
            continue
        g = len(columns)
        if ch.isdigit():
            canvas = glyph_canvas(ch, 16, 16, 2, 1, 2, 2)
            columns += [(tiles.cell(canvas, k, 0), tiles.cell(canvas, k, 1)) for k in (0, 1)]
            img.data[at + c - 32] = g
        else:
            canvas = glyph_canvas(ch, 8, 16, 1, 1, 1, 2, bold=True)
            columns.append((tiles.cell(canvas, 0, 0), tiles.cell(canvas, 0, 1)))
            img.data[at + c - 32] = -g & 0xFF
        assert g < 128
    font_resource(img, LARGE_CHARACTER_SET, tiles,
                  [u for u, _ in columns] + [l for _, l in columns], len(columns), 2)
    # The panel sheet.
    tiles = TileSet()
    upper, lower = [], []
    for ch in PANEL_COLUMNS + PANEL_MARKER:
        canvas = glyph_canvas(ch, 8, 16, 1, 1, 1, 2, bold=True)
        upper.append(tiles.cell(canvas, 0, 0))
        lower.append(tiles.cell(canvas, 0, 1))
    counts = ([], [])
    for n in range(1, PANEL_COUNTS + 1):
        for k in range(4):
            for row, colour in enumerate((LETTER, 13)):
                c = blank_canvas(8, 8)
                if k < n:
                    fill_ellipse(c, 3.5, 3.5, 3.2, 2.4, colour)
                counts[row].append(tiles.cell(c, 0, 0))
    at = len(PANEL_COLUMNS)
    upper[at:at] = counts[0]
    lower[at:at] = counts[1]
    font_resource(img, PANEL_SHEET, tiles, upper + lower, len(upper), 2)
    # Words in the texts that name things: the teams (a code of two
    # letters and a number, each code of its own: teams 26 and 27 had the
    # codes of teams 0 and 1, so the league's pages showed two teams of
    # one name), the bracket's rounds and the two season notices (the
    # standings' groups: standings_screen).
    for t in range(TEAMS):
        data = TEAM_DATA + TEAM_SIZE * t
        words(img, data + 16, chr(65 + t % 26) + chr(65 + (7 * t + 3 + t // 26) % 26))
        words(img, data + 20, '%02d' % (t + 1))
    names = {bytes(img.data[TEAM_DATA + TEAM_SIZE * t + 18:TEAM_DATA + TEAM_SIZE * t + 20])
             for t in range(TEAMS)}
    assert len(names) == TEAMS, 'two league teams of one name'
    at, lengths = BRACKET_TITLES
    for length, title in zip(lengths, ['PLAYOFF %d' % (n + 1) for n in range(7)] + ['THE FINAL']):
        words(img, at, title)
        at += length
    width, height = NOTICE_BOX
    for (at, length), notice in zip(SEASON_NOTICES, NOTICE_TEXTS):
        place = (0xF9, 0x100 - (height - height // 2 + 1), COLUMN_STEP,
                 (width - len(notice)) // 2)
        record = bytes(place) + notice.encode()
        assert len(record) <= length - 2
        img.data[at + 2:at + length] = record + bytes(length - 2 - len(record))
    words(img, SHORT_PERIODS_TEXT[0], 'SHORT')
    for at, text in SEASON_MODE_TEXTS:
        words(img, at, text)
    for (at, count), names in zip(MENU_LISTS, MENU_VALUE_NAMES):
        for n in range(count):
            words(img, at + 6 * n, names[n])
    boxed = bytes((LETTER_SHADOW << 4 | FONT_COLOUR_MAP[0] & 15,)) + FONT_COLOUR_MAP[1:]
    boxed_second = (bytes((LETTER_SHADOW << 4 | SECOND_FONT_COLOUR_MAP[0] & 15,))
                    + SECOND_FONT_COLOUR_MAP[1:])
    for maps, colours in ((FONT_COLOUR_MAPS + TALL_FONT_COLOUR_MAPS + LARGE_FONT_COLOUR_MAPS,
                           FONT_COLOUR_MAP), (SECOND_FONT_COLOUR_MAPS, SECOND_FONT_COLOUR_MAP),
                          (BOXED_FONT_COLOUR_MAPS, boxed),
                          (BOXED_SECOND_FONT_COLOUR_MAPS, boxed_second)):
        for at in maps:
            assert not any(img.data[at:at + 8]), hex(at)
            img.data[at:at + 8] = colours
