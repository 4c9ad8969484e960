"""The front end: its VDP layout blocks, the cursor places and texts of its
inline records, its pictures, the screen scripts and what they draw, and
the sound sequences that end at once."""

from field import inset_picture
from game_map import rom
from image import (
    LETTER, LETTER_SHADOW, SYNTHETIC_CODE, blank_canvas, fill_rect, large_picture, palette,
    picture, tiled_picture, tiles_of)


FIELD_PICTURE_TABLES = (rom.kFieldPictures, rom.kSecondFieldPictures)

# The front end's VDP layout blocks: hscroll table, sprite table, plane A,
# plane B, window, plane A width shift, plane height, display flags 0 (the
# 40-cell screen). The front end is laid out for 320 pixels: the start-up
# screen and the restart sequence's last picture fill 40 x 28 cells, the
# screen set-up fills 40 x 28 and scrolls plane B by 320 pixels, and the
# presentation after the final (which takes these words too) lets its
# falling sprites start anywhere in 400 pixels and its figure run out to
# sprite x 451, just past the right edge of 320 pixels.
LAYOUT_BLOCKS = (0x02402A, 0x0241EE)
LAYOUT = (0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 0, 0)
# The restart sequence and the screen set-up (the closing, the interval and
# after-game screens) take planes 128 cells wide: the restart fills 80
# columns, and the screen set-up scrolls plane B by 320 pixels, its columns
# 40-79 in view, as the pause menu does. Their planes lie in the tile area
# (the screen set-up loads about 210 tiles, the restart three), away from
# the field scene's planes and window, which the field's reload after an
# interval does not redraw whole; the other tables are the front end's.
WIDE_LAYOUT_BLOCKS = (0x02427E, 0x0237E8)
WIDE_LAYOUT = (0xFC00, 0xF800, 0x4000, 0x6000, 0xB000, 7, 32, 0, 0)
# Where the front end's inline records put the cursor (the records of the
# set-up menu's form, MENU_PLACES; six zero bytes leave it where it is):
#   - the start-up screen: its pictures' one-cell windows and the 40 x 28
#     fill on plane A from the top left, so that the animations, drawn on
#     the cursor's plane, land on the fill; its second screen's picture
#     on plane A at column 16, row 12;
#   - the restart sequence: the pictures' windows and the 80 x 28 fill on
#     plane A from the top left (the animations' plane), the 80 x 32 fill
#     on plane B; its last screen's 40 x 28 fill on plane A again, which
#     blanks the animations, and its picture on plane B (scrolled back to
#     0) at column 20, row 14;
#   - the screen set-up: the 40 x 28 clearing on plane A from the top
#     left, the field picture on plane B from column 40 (in view through
#     the scroll), the four fixed pictures on plane A on row 12, below the
#     closing's box, which is on plane A at column 2, row 2 (its text area
#     is columns 3-30, rows 3-7).
FRONT_END_STAY = (0, 0, 0, 0, 0, 0)
FRONT_END_PLACES = (
    (0x024050, (0xF8, 0, 1, 0, 0, 0)),     # start-up: picture A's window
    (0x02408A, FRONT_END_STAY),            # picture B's window
    (0x0240B8, (0xF8, 0, 1, 0, 0, 0)),     # the fill
    (0x02420A, (0xF8, 0, 1, 0, 16, 12)),   # picture C
    (0x02423A, FRONT_END_STAY),
    (0x0242A4, (0xF8, 0, 1, 0, 0, 0)),     # restart: picture 1's window
    (0x0242D8, FRONT_END_STAY),            # picture 2's
    (0x02430A, FRONT_END_STAY),            # picture 3's
    (0x024338, (0xF8, 0, 2, 0, 0, 0)),     # the 80 x 32 fill
    (0x024358, (0xF8, 0, 1, 0, 0, 0)),     # the 80 x 28 fill, the animations
    (0x0243EC, FRONT_END_STAY),
    (0x024500, (0xF8, 0, 1, 0, 0, 0)),     # the last screen's fill
    (0x02453C, (0xF8, 0, 2, 0, 20, 14)),   # picture 3
    (0x024652, (0xF8, 0, 1, 0, 2, 2)),     # the closing's box
    (0x02388A, (0xF8, 0, 1, 0, 0, 0)),     # screen set-up: the clearing
    (0x0238AC, (0xF8, 0, 2, 0, 40, 0)),    # the field picture
    (0x0238D8, (0xF8, 0, 1, 0, 4, 12)),    # the four fixed pictures
    (0x023904, (0xF8, 0, 1, 0, 10, 12)),
    (0x023938, (0xF8, 0, 1, 0, 16, 12)),
    (0x023978, (0xF8, 0, 1, 0, 3, 14)),
)
# The screen set-up draws its last two fixed pictures 14 and 9 rows deep,
# whatever their maps say: their maps hold those rows.
FRONT_END_DEEP_PICTURES = ((rom.kFrameSheet, 6, 14), (rom.kScreenPictureD, 6, 9))
# The start-up's and the restart's animations draw step k from the rows
# below the earlier steps' over the map's width, at fixed places: their
# maps hold every step's rows, as wide as fits the 40 columns from the
# animation's column (the start-up's two from column 10, 20 wide, the
# restart's second from column 18, 4 wide, centred) or, for the restart's
# first (column 7, 336 rows), the ROM before the next picture.
FRONT_END_ANIMATIONS = ((rom.kStartupPictureA, 20, 20 * 8), (rom.kStartupPictureB, 20, 10 * 5),
                        (rom.kRestartPicture1, 14, 28 * 12), (rom.kRestartPicture2, 4, 35 * 7))
# The text the closing's box types (28 x 5 cells, from its second row):
# two lines, ended by the end byte, with no pause, so that it is typed at
# once and the closing ends on its 60th frame as an empty text made it.
CLOSING_TEXT = (rom.kClosingText, b'THE SEASON STARTS\rTHE TEAMS TAKE THE FIELD\0')
# Its inline texts: address and length.
INLINE_TEXTS = tuple((a, 8) for a in (
    0x024050, 0x02408A, 0x0240B8, 0x02420A, 0x02423A,            # start-up
    0x0242A4, 0x0242D8, 0x02430A, 0x024338, 0x024358, 0x0243EC,  # restart
    0x024500, 0x02453C, 0x024652,                                # restart, closing
    0x02388A, 0x0238AC, 0x0238D8, 0x023904, 0x023938, 0x023978,  # screen set-up
    0x0235D4, 0x023646, 0x023678, 0x0236AE)) + ((0x024682, 6),)  # scripts, closing
# Every picture_resource it draws, and the screen scripts' picture table.
PICTURES = (rom.kStartupPictureA, rom.kStartupPictureB, rom.kStartupPictureC,
            rom.kRestartPicture1, rom.kRestartPicture2, rom.kRestartPicture3,
            rom.kScreenPictureA, rom.kScreenPictureB, rom.kFrameSheet, rom.kScreenPictureD,
            rom.kFixedSecondPalette,
            # the pre-game sequence, the coin toss and the kick-off screens
            rom.kTitlePicture, rom.kSecondTitle, rom.kCallPicture, rom.kOutcomePicture,
            rom.kTossAnimation, rom.kFixedField,
            # the field scene's panels and frames
            rom.kPanelPicture, rom.kFramePicture, rom.kColouredPicture, rom.kSlotResetPicture,
            rom.kFinalFirstPicture, rom.kFinalSecondPicture,
            # the season, league, comparison and selection screens
            rom.kEmptyPicture, rom.kSeasonBackground, rom.kMarkerPicture,
            rom.kRecordPagePicture, rom.kIconPicture, rom.kGaugeStrip,
            rom.kLeagueHeaderPicture, rom.kSlotBand, rom.kFieldResource,
            rom.kLeagueBracketPicture, rom.kOtherBracketPicture)
# The screen scripts: the one the screen set-up starts both channels on,
# the idle script, the six random scripts behind it, the frame loop.
SHORT_SCRIPT = (0x00, 0x80)
# What the screen scripts draw over the screen set-up. Channel 1 draws a
# 7 x 9 window of one of the table's 17 pictures where the set-up drew the
# picture whose tiles it takes over (PANEL_PICTURE): each is a framed panel
# in its own colour with its number in pips, of PANEL_TILES tiles, as many
# as the set-up's picture there loads. Channel 2 draws three windows of the
# frame sheet (columns 0-6 and 14-20 all 14 rows of a frame, columns 7-13
# from its 6th row) over the sheet as the set-up drew it whole: a row of
# bars whose heights change from frame to frame, the middle bars no higher
# than the 9 rows that window 2 redraws. The random scripts (each a picture
# and its end byte: the random draws per step stay those of two-byte
# scripts) show pictures 1-6; the frame loop, which draws no random number,
# runs through the sheet's frames.
SCRIPT_PICTURE_AT = 0x1FA000      # 17 pictures, SCRIPT_PICTURE_STEP apart
SCRIPT_PICTURE_STEP = 0x200
SCRIPT_PICTURE_SIZE = (7, 9)
PANEL_TILES = 3
FRAME_SHEET_FRAMES = 3
FRAME_ROWS = 14
FRAME_LOOP = (1, 2, 1, 0, 0x80)
SCRIPT_PLACES = (
    (0x0235D4, (0xF8, 0, 1, 0, 3, 14)),     # channel 1: over the set-up's panel
    (0x023646, (0xF8, 0, 1, 0, 16, 12)),    # channel 2: the frame sheet's place
    (0x023678, (0xF8, 0, 1, 0, 23, 17)),
    (0x0236AE, (0xF8, 0, 1, 0, 30, 12)))

# The sound requests of the start-up and restart sequences find sequences
# that end at their first event.
SOUND_NUMBERS = 0x59
END_SEQUENCE = SYNTHETIC_CODE + 0x200


def script_picture(img, r, n):
    """Picture n of the screen scripts at r: a 7 x 9 panel, its frame
    around a fill in colour 1 + n % 12 and n + 1 pips on the fill in
    reading order, of PANEL_TILES tiles (frame, fill, pip)."""
    width, height = SCRIPT_PICTURE_SIZE
    fill = 1 + n % 12
    frame, inside, pip = blank_canvas(8, 8), blank_canvas(8, 8), blank_canvas(8, 8)
    fill_rect(frame, 0, 0, 7, 7, LETTER_SHADOW)
    fill_rect(frame, 2, 2, 5, 5, LETTER)
    fill_rect(inside, 0, 0, 7, 7, fill)
    fill_rect(pip, 0, 0, 7, 7, fill)
    fill_rect(pip, 2, 2, 5, 5, LETTER)
    inner = [(x, y) for y in range(1, height - 1) for x in range(1, width - 1)]
    pips = set(inner[:n + 1])
    cells = [0 if (x, y) not in inner else 2 if (x, y) in pips else 1
             for y in range(height) for x in range(width)]
    at = tiled_picture(img, r, [tiles_of(c) for c in (frame, inside, pip)], width, height,
                       cells)
    palette(img, r + at, 4, r >> 4)


def frame_sheet(img):
    """The frame sheet: 21 columns of bars, FRAME_ROWS rows to a frame,
    bars 2 to 9 rows high from the frame's bottom row (a top cell over a
    body), the rest dotted background; four tiles."""
    width, height = 21, FRAME_ROWS * FRAME_SHEET_FRAMES
    back, body, top = blank_canvas(8, 8), blank_canvas(8, 8), blank_canvas(8, 8)
    for y in range(0, 8, 4):
        back[y][0] = 3
    fill_rect(body, 1, 0, 6, 7, 9)
    fill_rect(top, 1, 2, 6, 7, 9)
    fill_rect(top, 1, 2, 6, 3, LETTER)
    cells = []
    for y in range(height):
        n, row = divmod(y, FRAME_ROWS)
        for x in range(width):
            bar = 2 + (5 * x + 3 * n * (x % 3 + 1)) % 8
            rise = FRAME_ROWS - 1 - row
            cells.append(0 if rise >= bar else 2 if rise == bar - 1 else 1)
    at = tiled_picture(img, rom.kFrameSheet, [tiles_of(c) for c in (back, body, top)],
                       width, height, cells)
    palette(img, rom.kFrameSheet + at, 4, rom.kFrameSheet >> 4)


def screen_scripts(img):
    """The screen scripts' pictures, frame sheet, frame loop and places
    (replacing the plain pictures made for the set-up's last two)."""
    for n in range(17):
        r = SCRIPT_PICTURE_AT + SCRIPT_PICTURE_STEP * n
        script_picture(img, r, n)
        img.put32(rom.kScriptPictureTable + 4 * n, r)
    script_picture(img, rom.kScreenPictureD, 0)
    frame_sheet(img)
    for k in range(6):
        img.data[rom.kRandomScripts + len(SHORT_SCRIPT) * k] = k + 1
    img.data[rom.kFrameLoopScript:rom.kFrameLoopScript + len(FRAME_LOOP)] = bytes(FRAME_LOOP)
    for at, record in SCRIPT_PLACES:
        img.data[at + 2:at + 8] = bytes(record)


def front_end(img):
    """The front end's data: the field-picture choice, its layout blocks, inline texts and pictures."""
    # The field-picture choice: selector 0 names the field picture in both
    # of its tables.
    for table in FIELD_PICTURE_TABLES:
        img.put32(table, rom.kFixedSecondPalette)

    # The front end's data.
    for at in LAYOUT_BLOCKS:
        img.words(at, LAYOUT)
    for at in WIDE_LAYOUT_BLOCKS:
        img.words(at, WIDE_LAYOUT)
    for at, length in INLINE_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    img.records(INLINE_TEXTS, FRONT_END_PLACES)
    at, text = CLOSING_TEXT
    img.data[at:at + len(text)] = text
    for r in PICTURES:
        picture(img, r)
    for r, width, height in FRONT_END_DEEP_PICTURES + FRONT_END_ANIMATIONS:
        large_picture(img, r, width, height)
    inset_picture(img)


def scripts_and_sounds(img):
    """The screen scripts and the sound sequences that end at once."""
    scripts = [rom.kStartScript, rom.kIdleScript, rom.kFrameLoopScript]
    scripts += [rom.kRandomScripts + len(SHORT_SCRIPT) * n for n in range(6)]
    for at in scripts:
        img.data[at:at + len(SHORT_SCRIPT)] = bytes(SHORT_SCRIPT)
    screen_scripts(img)
    img.words(END_SEQUENCE, (0x0000, 0xFFFF))
    for n in range(SOUND_NUMBERS):
        img.put32(rom.kSoundData + 4 * n, END_SEQUENCE)
