"""The set-up menu: its texts, value lists, limits and clock words, the
pictures it draws, the selection bar and the cursor places of its records."""

from front_end import LAYOUT
from game_map import rom
from image import blank_canvas, fill_rect, large_picture, palette, tiles_of
from teams import TEAMS, team

# The set-up menu: its inline texts, its value lists (records of spaces),
# the limits of its eight settings, the four clock words, the team table
# with two teams and the pictures it draws.
MENU_TEXTS = ((0x014C08, 8), (0x0159B4, 8), (0x0159E8, 8), (0x015A16, 8), (0x015A36, 8),
              (0x01507A, 8), (0x01509A, 8), (0x015156, 8), (0x01516A, 8), (0x0151BE, 8),
              (0x0151D4, 4), (0x0151FA, 8), (0x01521A, 8), (0x0152D6, 8), (0x0152EA, 8),
              (0x01533A, 10), (0x01534E, 10), (0x015364, 8), (0x01537A, 4), (0x01539C, 10),
              (0x0154F4, 8), (0x0153CA, 8), (0x01544C, 8), (0x015570, 12), (0x0155A8, 8),
              (0x015612, 14), (0x015626, 16), (0x0156BE, 14), (0x015700, 22), (0x01571E, 6),
              (0x015760, 16), (0x015792, 16), (0x015860, 16), (0x015902, 18))
MENU_LISTS = ((rom.kModeTexts, 6), (rom.kClockTexts, 4),  # 6-byte records
              (rom.kConditionTexts, 6))
# Their words: the six modes, the values of the settings of lines 3 and 4.
MENU_VALUE_NAMES = (('GAME', 'GOON', 'NEW', 'MD 3', 'MD 4', 'MD 5'),
                    ('ONE', 'TWO', 'THRE', 'FOUR'),
                    ('DRY', 'WET', 'MUD', 'SNOW', 'ICE', 'WIND'))
# The mode line's texts in the season's next game (mode 1), printed from
# column 18 in place of the mode's name: a league round's, a play-off
# round's.
SEASON_MODE_TEXTS = ((0x015612, 'SEASON GAME'), (0x015626, 'PLAYOFF GAME'))
MENU_VDP_WORDS = 0x015936
MENU_LIMITS = (rom.kLimitTable, (6, 28, 28, 4, 6, 1, 1, 1))
MENU_CLOCKS = (rom.kClockTable, (60, 120, 180, 240))
MENU_PICTURES = (rom.kMenuBackground, rom.kHeaderBand, 0x190000)
TEAM_PICTURE = 0x190000
# The pictures the menus draw in windows: the menu background (windows up
# to column 36 and row 24), the team pictures (6 x 6 and a strip of rows 6
# and 7) and the picture of the team record page and the standings' header
# (rows 4 to 7, rows 8 to 10), as map sizes.
MENU_MAP_SIZES = {rom.kMenuBackground: (40, 28), rom.kHeaderBand: (32, 12), 0x190000: (8, 8)}
# The selection bar (also the mark of two league pages): a map one row of
# fifteen cells, an end cell at each side (the right one the left one
# flipped) and the middle between, its two tiles colour 13 inside a rim of
# colour 14. The menu draws it in three windows, the last from column 1 to
# the end of the row (width less one cells): at columns 4-17, 18-21 and
# 22-35, the 32 columns the marker's background windows draw back when the
# selection moves (a sixteenth cell would leave the bar's end at column 36
# on every row it had been on); its resource ends before the picture 168 bytes on.
SELECTION_BAR = (rom.kMarkPicture, 15, rom.kGaugeStrip)
# By command byte: $00 (a pad byte, which takes no argument: the cursor's
# cell re-addressed), $FF row, $FE column, $FD attribute, $FC plane,
# $FB style, $FA column step, $F9 row step, $F8 all five at once.
TEXT_COMMAND_ROUTINES = (rom.kCursorCell, 0x0149BE, 0x0149AE, 0x01499E, 0x014988, 0x0149EE,
                         0x0149CE, 0x0149DE, 0x014974)


def selection_bar(img):
    at, width, end = SELECTION_BAR
    c = blank_canvas(16, 8)
    fill_rect(c, 0, 0, 15, 7, 14)
    fill_rect(c, 2, 1, 15, 6, 13)
    img.put16(at + 8, 2)
    img.data[at + 10:at + 74] = tiles_of(c)
    img.put32(at + 4, 74)
    img.words(at + 74, [width, 1, 0] + [1] * (width - 2) + [0x0800])
    palette_at = 78 + 2 * width
    img.put32(at, palette_at)
    palette(img, at + palette_at, 1, at >> 4)
    assert at + palette_at + 32 <= end


# ---------------------------------------------------------------------------
# The set-up menu's layout: the cursor places of its inline records. The
# menu's routines draw every picture, fill and line at the text cursor and
# leave placing it to these records, so records of spaces alone drew the
# menu wherever the screen before it had left the cursor (after a game on
# plane B, where the first visit drew on plane A). The menu's pictures and
# lines span 40 columns, so its VDP layout is the front end's with the
# 40-cell screen (display flags 0). The backdrop is on plane B, everything
# else on plane A, on the 40 x 28-cell screen:
#   - the selection bar's picture, drawn whole to load its tiles, right of
#     the screen on plane B (columns 44-59 of row 0);
#   - the background, 40 x 28 cells, on plane B from the top left;
#   - the 40 x 28 clearing on plane A from the top left, and the band's
#     four rows at column 4, rows 24-27;
#   - the lines from row 12 on plane A (the page record), each two rows,
#     the last of the six shown ending above row 24;
#   - the selection marker: the background again on plane B from column 4,
#     row 11 down to the selected line and below it (the routine sets the
#     second place), then the bar's three windows on the selected line's
#     row (two rows up from where the background left the cursor);
#   - the two team panels, each a 13 x 9 area from row 2: the second team's
#     at columns 2-14 with its frame and picture at column 5, the first
#     team's at columns 26-38 with frame and picture at column 29 (the
#     background map's frame windows), rows 3-8; the name centred under the
#     picture at row 9, the number left of the picture on row 4; each
#     panel's pictures in its team's palette line (2 and 3), the second
#     panel's records after its name going back to line 0 for what follows.
# A command byte and its argument bytes, by command: $F8 attribute, plane
# (1 plane A, 2 plane B), style, column, row; $FE column; $FF row; $FD
# attribute; $F9 a signed row step; $00 no argument (the cursor's cell addressed again), the
# filler of a record longer than its commands.
MENU_PLANE_A, MENU_PLANE_B = 1, 2
MENU_PLACES = (
    (0x0159B4, (0xF8, 0, MENU_PLANE_B, 0, 44, 0)),    # the bar, whole
    (0x0159E8, (0xF8, 0, MENU_PLANE_B, 0, 0, 0)),     # the background
    (0x015A16, (0xF8, 0, MENU_PLANE_A, 0, 0, 0)),     # the clearing
    (0x015A36, (0xF8, 1, MENU_PLANE_A, 0, 4, 24)),    # the band
    (0x0154F4, (0xF8, 0, MENU_PLANE_A, 0, 0, 12)),    # the lines (the page's record)
    (0x0153CA, (0xF8, 0, MENU_PLANE_B, 0, 4, 11)),    # the marker's background
    (0x01544C, (0xF9, 0xFE, 0xFE, 4, 0, 0)),          # the marker's bar
    (0x01507A, (0xF8, 2, MENU_PLANE_A, 0, 26, 2)),    # first panel: area
    (0x01509A, (0xFE, 29, 0xFF, 3, 0, 0)),            # frame
    (0x015156, (0xFE, 29, 0xFF, 3, 0, 0)),            # picture
    (0x01516A, (0xFE, 32, 0xFF, 9, 0, 0)),            # the name's centre
    (0x0151BE, (0xFE, 27, 0xFF, 4, 0, 0)),            # number
    (0x0151FA, (0xF8, 3, MENU_PLANE_A, 0, 2, 2)),     # second panel: area
    (0x01521A, (0xFE, 5, 0xFF, 3, 0, 0)),             # frame
    (0x0152D6, (0xFE, 5, 0xFF, 3, 0, 0)),             # picture
    (0x0152EA, (0xFE, 8, 0xFF, 9, 0, 0)),             # the name's centre
    (0x01533A, (0xFD, 0, 0, 0, 0, 0, 0, 0)),          # after the name
    (0x01534E, (0xFD, 0, 0, 0, 0, 0, 0, 0)),
    (0x015364, (0xFE, 3, 0xFF, 4, 0, 0)),             # number
    (0x01539C, (0xFD, 0, 0, 0, 0, 0, 0, 0)),          # no team
)
# The band's map: the menu draws its rows 20 to 23, so it is 24 rows high.
MENU_BAND = (rom.kHeaderBand, 32, 24)
MENU_LAYOUT = LAYOUT[:7] + (0, 0)


def setup_menu_layout(img):
    img.words(MENU_VDP_WORDS, MENU_LAYOUT)
    lengths = dict(MENU_TEXTS)
    for at, record in MENU_PLACES:
        assert lengths[at] == 2 + len(record), hex(at)
        img.put16(at, lengths[at])
        img.data[at + 2:at + lengths[at]] = bytes(record)
    large_picture(img, *MENU_BAND)


def setup_menu(img):
    """The set-up menu's data: texts, value lists, limits, clocks, the league teams and pictures."""
    # The set-up menu's data.
    img.words(MENU_VDP_WORDS, LAYOUT)
    for at, length in MENU_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    for at, count in MENU_LISTS:
        for i in range(count):
            img.put16(at + 6 * i, 6)
            img.data[at + 6 * i + 2:at + 6 * i + 6] = b'    '
    at, limits = MENU_LIMITS
    img.words(at, limits)
    at, clocks = MENU_CLOCKS
    img.words(at, clocks)
    for t in range(TEAMS):
        team(img, t)
    for r in MENU_PICTURES:
        large_picture(img, r, *MENU_MAP_SIZES[r])
    selection_bar(img)
    # The text interpreter's commands (the menu's records place the cursor
    # with them: setup_menu_layout).
    for n, routine in enumerate(TEXT_COMMAND_ROUTINES):
        img.put32(rom.kCommandTable + 4 * n, routine)
    for n in (0, 29, 30):
        img.put32(rom.kTeamPictureTable + 4 * n, TEAM_PICTURE)
