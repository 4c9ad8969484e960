"""The pre-game sequence: its layout, the places of its drawings, its
pictures (the banner, the call of the coin toss, the outcomes, the spinning
coin), its prompts, colour maps and the kick-off choice list."""

import math

from field import FIELD_LAYOUT
from fonts import FONT_COLOUR_MAP, SECOND_FONT_COLOUR_MAP, TileSet
from game_map import rom
from image import LETTER, LETTER_SHADOW, blank_canvas, fill_ellipse, fill_rect, tiled_picture
from menus import titled_menu_list
from pause_menu import FIELD_PICTURE_COLOURS
from season import PLACE_ALL
from setup_menu import MENU_PLANE_A, MENU_PLANE_B
from sprites import lettered
from texts import SCREEN_TEXTS, other_screen_layouts


CHOICE_HANDLERS = (0x013FEC, 0x013FF4, 0x014080, 0x014088)


# ---------------------------------------------------------------------------
# The pre-game sequence: the field picture sliding into view, the second
# team's call of the coin toss, the toss, the team that won it and the two
# sides' kick-off choices. Its VDP layout words and the places in its
# records put every table and drawing where the screen needs it: zero
# layout words put every table at video address 0 with planes one cell
# wide, records of spaces leave every drawing wherever the cursor stands,
# and a one-cell map is read on into the bytes behind it as tile garbage.
# The sequence draws the field picture 60 columns wide on plane B and ends
# its slide with plane B scrolled by 320 pixels (columns 40-79 in view):
# the field scene's layout, planes 128 cells wide on the 40-cell screen.
# Its records place every drawing on the 40 x 28 cells of the view:
#   - the 40 x 28 clearing on plane A from the top left; the field
#     picture's one-cell window and its first 40 columns on plane B from
#     column 40, its last 20 columns from column 80 (the slide shows
#     columns 60-99 first and ends on 40-79);
#   - the banner (KICK-OFF, 40 x 3) on plane A from the top left, in the
#     slide and again over the team that won the toss;
#   - the call picture, 29 x 14, at column 1, row 4, the coin the call
#     names (map columns 0-7 heads, 29-36 tails) in its first 8 columns;
#     the toss strip shown during the slide (its tiles are reloaded by the
#     call picture's) under it, at the same place;
#   - the call box (19 x 11 cells of a map of three such boxes: the call,
#     heads, tails) inside the call picture at column 10, row 5, where the
#     toss clears it and draws the outcome; the spinning coin (8 x 11, 16
#     frames) right of the call picture at column 31, row 4;
#   - the second team's prompt box (19 x 5) at column 10, row 19, the
#     name centred on column 20, row 20, its prompt below it;
#   - the team that won the toss: its box (18 x 4) at column 11, row 6,
#     the name centred on column 21, row 7, WON THE TOSS below it; after
#     the first choice the same box with the side that chooses next and
#     CHOOSES NEXT; the choice list's box (10 x 6) at column 15, row 13.
# Every picture is drawn on palette line 0, which the sequence fills from
# the field picture's colours (colour 7 the first team's), but the coin,
# on line 2 (the animation picture's colours, the teams' merged into
# colours 5-7 and 10-15: the coin uses colours 1-4).
PREGAME_LAYOUT = 0x013928
KICKOFF_BANNER = (rom.kTitlePicture, rom.kSecondTitle, 40, 3)  # the picture, the next one
TOSS_STRIP = (rom.kSecondTitle, rom.kBandFrames, 29, 3)
CALL_PICTURE = (rom.kCallPicture, rom.kTossAnimation, 37, 14)
CALL_BOXES = (rom.kOutcomePicture, rom.kTitlePicture, 19, 11)
COIN_PICTURE = (rom.kTossAnimation, rom.kOutcomePicture, 8, 11)
COIN_FRAMES = 16
CALL_PLACE, CALL_BOX_PLACE, COIN_PLACE = (1, 4), (10, 5), (31, 4)
PROMPT_BOX_PLACE, PROMPT_NAME = (10, 19), (20, 20)
CHOSEN_BOX_PLACE, CHOSEN_NAME = (11, 6), (21, 7)
CHOICE_BOX = (15, 13)
CHOICE_LIST_END = 0x014126     # the field picture's choice follows
# The list's entries, two for each pair of choices (the chooser or the
# other side kicks off; the chooser or the other side takes the wind).
CHOICE_ENTRIES = tuple(zip((b'KICK', b'RECEIVE\0', b'DOWNWIND', b'UPWIND'), CHOICE_HANDLERS))


def _place(plane, column, row):
    return bytes((PLACE_ALL, 0, plane, 0, column, row))


PREGAME_PLACES = (
    (0x0139CC, _place(MENU_PLANE_A, 0, 0)),                 # the clearing
    (0x0139EE, _place(MENU_PLANE_B, 40, 0)),                # the palettes' cell
    (0x013A2E, _place(MENU_PLANE_B, 40, 0)),                # the first 40 columns
    (0x013A66, _place(MENU_PLANE_A, 0, 0)),                 # the banner
    (0x013A9A, _place(MENU_PLANE_A, *CALL_PLACE)),          # the toss strip
    (0x013AD2, _place(MENU_PLANE_B, 80, 0)),                # the last 20 columns
    (0x013B80, _place(MENU_PLANE_A, *CALL_PLACE)),          # the call picture
    (0x013BB6, _place(MENU_PLANE_A, *CALL_BOX_PLACE)),      # the call box
    (0x013BF4, _place(MENU_PLANE_A, *COIN_PLACE)),          # the coin's first frame
    (0x013CF8, _place(MENU_PLANE_A, *PROMPT_BOX_PLACE)),    # the prompt's box
    (0x013D10, _place(MENU_PLANE_A, *PROMPT_NAME)),         # the second team's name
    (0x013D34, _place(MENU_PLANE_A, 12, 21) + b'CALLS THE TOSS' +
     _place(MENU_PLANE_A, 16, 22) + b'UP/DOWN\0'),
    (0x013DB6, _place(MENU_PLANE_A, *CALL_PLACE)),          # the coin of the call
    (0x013DE8, _place(MENU_PLANE_A, *COIN_PLACE)),          # the coin's frame
    (0x013E34, _place(MENU_PLANE_A, *CALL_BOX_PLACE)),      # the toss clears the box
    (0x013E70, _place(MENU_PLANE_A, *CALL_BOX_PLACE)),      # the outcome
    (0x013ED4, _place(MENU_PLANE_A, 0, 0)),                 # the clearing
    (0x013EF4, _place(MENU_PLANE_A, 0, 0)),                 # the banner
    (0x013F22, _place(MENU_PLANE_A, *CHOSEN_BOX_PLACE)),    # the winner's box
    (0x013F3A, _place(MENU_PLANE_A, *CHOSEN_NAME)),         # the winner's name
    (0x013F6A, _place(MENU_PLANE_A, 14, 8) + b'WON THE TOSS'),
    (0x014020, _place(MENU_PLANE_A, *CHOSEN_BOX_PLACE)),    # the next side's box
    (0x014038, _place(MENU_PLANE_A, *CHOSEN_NAME)),         # the next side's name
    (0x014068, _place(MENU_PLANE_A, 14, 8) + b'CHOOSES NEXT'),
)
# The coin: gold, its rim dark, a highlight; colours 1-4 of the animation
# picture's two palette lines (the merge of the teams' colours keeps them).
COIN_COLOURS = (0x0000, 0x00CE, 0x0068, 0x0AEE, 0x0024)
COIN_LINE = 0x4000               # palette line 2 in a cell word


def pregame_canvas(width, height, fill):
    c = blank_canvas(8 * width, 8 * height)
    fill_rect(c, 0, 0, 8 * width - 1, 8 * height - 1, fill)
    return c


def pregame_words(c, text, x, y):
    """text in the tall bold letters on c from pixel (x, y)."""
    letters = lettered(text)
    for dy, row in enumerate(letters):
        for dx, v in enumerate(row):
            if v:
                c[y + dy][x + dx] = v


def pregame_picture(img, span, c, width, height, line=0, colours=None):
    """The canvas c (width x height cells) as a picture_resource in span,
    its tiles stored once, its cells on palette line `line`; its palette:
    two lines of the field picture's colours, or of colours. Returns the
    number of distinct tiles of each band of rows (for the remapped
    windows) as a list of sets."""
    at, end = span
    assert not any(img.data[at + 176:end]), hex(at)
    img.data[at:at + 176] = bytes(176)
    tiles = TileSet()
    cells = [line | tiles.cell(c, x, y) for y in range(height) for x in range(width)]
    offset = tiled_picture(img, at, tiles.tiles, width, height, cells)
    for n in range(32):
        colour = FIELD_PICTURE_COLOURS.get(n % 16, 0) if colours is None else \
            colours[n % 16] if n % 16 < len(colours) else 0
        img.put16(at + offset + 2 * n, colour)
    assert at + offset + 64 <= end, hex(at + offset + 64)
    return cells


def pregame_pictures(img):
    at, end, width, height = KICKOFF_BANNER
    c = pregame_canvas(width, height, 2)
    fill_rect(c, 0, 8 * height - 2, 8 * width - 1, 8 * height - 1, 7)
    pregame_words(c, 'KICK-OFF', (8 * width - 64) // 2, 4)
    pregame_picture(img, (at, end), c, width, height)

    at, end, width, height = TOSS_STRIP
    c = pregame_canvas(width, height, 14)
    pregame_words(c, 'THE COIN TOSS', (8 * width - 104) // 2 // 8 * 8, 4)
    pregame_picture(img, (at, end), c, width, height)

    # The call picture: the coin of each call (heads in map columns 0-7,
    # tails in 29-36) beside the panel the call box is drawn over.
    at, end, width, height = CALL_PICTURE
    c = pregame_canvas(width, height, 2)
    fill_rect(c, 64, 0, 8 * 29 - 1, 8 * height - 1, 14)
    fill_rect(c, 64, 0, 8 * 29 - 1, 1, LETTER)
    fill_rect(c, 64, 8 * height - 2, 8 * 29 - 1, 8 * height - 1, LETTER)
    for x0, letter, word, pad in ((0, 'H', 'HEADS', 'UP'), (8 * 29, 'T', 'TAILS', 'DOWN')):
        fill_ellipse(c, x0 + 31.5, 40, 26, 26, 3)
        fill_ellipse(c, x0 + 31.5, 40, 22, 22, 7)
        pregame_words(c, letter, x0 + 28, 32)
        pregame_words(c, word, x0 + 12, 72)
        pregame_words(c, pad, x0 + (64 - 8 * len(pad)) // 2, 92)
    pregame_picture(img, (at, end), c, width, height)

    # The call box and the two outcomes, 11 rows each; an outcome may not
    # use more tiles than the call box (the toss reloads its tiles there,
    # and the coin's lie behind them).
    at, end, width, height = CALL_BOXES
    c = pregame_canvas(width, 3 * height, 14)
    for n, word in enumerate(('YOUR CALL', 'HEADS', 'TAILS')):
        y = 8 * height * n
        fill_rect(c, 0, y, 8 * width - 1, y + 1, LETTER)
        fill_rect(c, 0, y + 8 * height - 2, 8 * width - 1, y + 8 * height - 1, LETTER)
        pregame_words(c, word, (width - len(word)) // 2 * 8, y + 36)
    cells = pregame_picture(img, (at, end), c, width, 3 * height)
    bands = [set(cells[width * height * n:width * height * (n + 1)]) for n in range(3)]
    assert max(len(b) for b in bands[1:]) <= len(bands[0]), [len(b) for b in bands]

    # The coin, spinning: frame k as wide as |cos(k pi / 8)|, its face and
    # its back in two shades.
    at, end, width, height = COIN_PICTURE
    c = blank_canvas(8 * width, 8 * height * COIN_FRAMES)
    for k in range(COIN_FRAMES):
        turn = math.cos(math.pi * k / 8)
        rx = max(1.5, 28 * abs(turn))
        cy = 8 * height * k + 44
        fill_ellipse(c, 31.5, cy, rx + 2, 30, 2)
        fill_ellipse(c, 31.5, cy, rx, 28, 1 if turn >= 0 else 4)
        if rx > 8:
            fill_ellipse(c, 31.5 - rx / 3, cy - 10, rx / 4, 6, 3)
    pregame_picture(img, (at, end), c, width, height * COIN_FRAMES, COIN_LINE, COIN_COLOURS)


# The colour maps behind the sequence's two loads of the font: the other
# screens' maps, but colour 0 (the cells' clear background) made the dark
# of the boxes' inside, so that the letters of the prompts, the names and
# the entries stand on the box they are printed in (on clear cells the
# field's lines showed through between them).
PREGAME_FONT_COLOUR_MAPS = ((0x0139A6, FONT_COLOUR_MAP), (0x0139BE, SECOND_FONT_COLOUR_MAP))


def pregame_font_colours(img):
    for at, colours in PREGAME_FONT_COLOUR_MAPS:
        assert not any(img.data[at:at + 8]), hex(at)
        img.data[at:at + 8] = bytes((LETTER_SHADOW << 4 | colours[0] & 15,)) + colours[1:]


def pregame_sequence(img):
    img.words(PREGAME_LAYOUT, FIELD_LAYOUT[1])
    img.records(SCREEN_TEXTS, PREGAME_PLACES)
    column, row = CHOICE_BOX
    titled_menu_list(img, (rom.kTossMenuList, CHOICE_LIST_END), bytes((0xFE, column, 0xFF, row)),
                     CHOICE_ENTRIES)
    pregame_pictures(img)
    pregame_font_colours(img)
    other_screen_layouts(img)
