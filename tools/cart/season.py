"""The season: the battery RAM declaration, the round screen's records and
layout (its code is written with the lettering), the league's schedules,
points, ratings and groups, the bracket screen and the season notices."""

from field import FIELD_LAYOUT
from front_end import LAYOUT
from game_map import ram, rom
from image import (
    LETTER, PICTURE_MAP, blank_canvas, fill_rect, large_picture, palette, tiles_of)


# The season: battery RAM on the odd bytes of $200000-$203FFF, declared in
# the header ("RA", backed up, odd addresses, first and last address).
SRAM_DECLARATION = 0x1B0
SRAM_LAST = 0x203FFF


# Text interpreter commands the season screens' records place the cursor
# with: the column ($FE) and the row ($FF), and all of the attribute, the
# plane (1: plane A), the style, the column and the row at once ($F8).
CURSOR_AT = (0xFE, 0xFF)  # column, row
RECORD_PLANE = 1  # plane A
PLACE_ALL = 0xF8  # attribute, plane, style, column, row


# The round screen: its inline text records (spaces up to the routine behind
# each) and the VDP layout words of its display set-up. The game leaves the
# rest of that set-up, from behind the layout words to the return, to the
# interpreter; the image's own code there (written with the lettering)
# clears VRAM, copies the fonts' tiles there, sets the three tile bases,
# fills the palette buffer with colours of its own (the round screen fades
# to them), gives back the fifteen saved registers and returns to the
# set-up's caller.
ROUND_TEXTS = ((0x012208, 34), (0x012234, 40), (0x01226C, 30), (0x012294, 30),
               (0x0122E0, 8), (0x012316, 14), (0x012416, 30), (0x012446, 4),
               (0x012454, 8), (0x0124D0, 4), (0x012512, 4), (0x01278E, 6),
               (0x0127C0, 22), (0x0127E0, 6), (0x0127FA, 8))
ROUND_LAYOUT = 0x01281C
# The round screen is 40 cells wide (the title centred on column 20, the
# team names from column 16 filled to column 35). Its records place what
# follows them (records of spaces would leave every line wherever the
# cursor happened to be, the fixture lines over their markers):
#   - the heading on row 0, on plane A, the same width for the current
#     round and another one, and for a league and a play-off round, so
#     that each covers the other;
#   - the title band's two cleared rows at rows 2 and 3 (the title is on
#     row 2, centred on column 20: the league round's word steps back so
#     that it and the number stand about the centre);
#   - the fixture window: the window record clears the cursor mark's
#     column (8) on the three lines' first rows (6, 11, 16) and leaves the
#     cursor on the top line's, where the mark goes down by five rows a
#     line; each line from row 6 (the code goes on by five rows a line),
#     the result or marker picture at column 10 where the code puts the
#     cursor (the status records only pad).
ROUND_VDP_WORDS = LAYOUT[:7] + (0, 0)  # the 40-cell screen
ROUND_MARK_COLUMN, ROUND_LINE_ROWS = 8, (6, 11, 16)


# The fixture marker picture (the round screen draws a 5 x 4 piece of it
# beside an unplayed fixture of the current round: map columns 0-4 for one
# to be played on the pads, 5-9 for one the computer plays). Its map is
# 10 x 4, so that the pieces read cells of its own, its tiles copied behind the fonts by the round screen's code (the marker
# tile base): a square for the pads, a bar for the computer, on the rows
# of the two scores (0 and 2) that cover a piece once the result is in;
# rows 1 and 3 blank.
MARKER_PICTURE = (rom.kMarkerPicture, 10, 4)
MARKER_PIECE = 5
MARKER_COLOUR = 9
MARKER_COMPUTER, MARKER_PADS, MARKER_BLANK = 0, 1, 2


def round_markers(img):
    """The fixture marker picture's map, and its tiles (returned)."""
    at, width, height = MARKER_PICTURE
    large_picture(img, at, width, height)
    img.words(at + PICTURE_MAP + 4, [
        MARKER_BLANK if y % 2 else MARKER_COMPUTER if x >= MARKER_PIECE else MARKER_PADS
        for y in range(height) for x in range(width)])
    computer, pads = blank_canvas(8, 8), blank_canvas(8, 8)
    fill_rect(computer, 1, 3, 6, 4, MARKER_COLOUR)
    fill_rect(pads, 2, 2, 5, 5, LETTER)
    return tiles_of(computer) + tiles_of(pads) + tiles_of(blank_canvas(8, 8))


def round_window_record():
    record = bytes((PLACE_ALL, 0, RECORD_PLANE, 0, ROUND_MARK_COLUMN, ROUND_LINE_ROWS[0])) + b' '
    for row in ROUND_LINE_ROWS[1:]:
        record += bytes((CURSOR_AT[0], ROUND_MARK_COLUMN, CURSOR_AT[1], row)) + b' '
    return record + bytes((CURSOR_AT[0], ROUND_MARK_COLUMN, CURSOR_AT[1], ROUND_LINE_ROWS[0]))


COLUMN_STEP = 0xFA
ROUND_PLACES = (
    (0x012208, bytes((PLACE_ALL, 0, RECORD_PLANE, 0, 2, 0)) + b'CURRENT ROUND'),
    (0x012234, bytes((PLACE_ALL, 0, RECORD_PLANE, 0, 2, 0)) + b'ANOTHER ROUND'),
    (0x01226C, bytes((CURSOR_AT[0], 28)) + b'LEAGUE  '),
    (0x012294, bytes((CURSOR_AT[0], 28)) + b'PLAYOFFS'),
    (0x0122E0, bytes((PLACE_ALL, 0, RECORD_PLANE, 0, 0, 2))),   # the title band
    (0x012316, bytes((COLUMN_STEP, 0x100 - 4)) + b'ROUND'),      # then the number
    (0x012416, round_window_record()),
    (0x012446, b'>'),                                            # the cursor mark
    (0x012454, bytes((PLACE_ALL, 0, RECORD_PLANE, 0, 0, ROUND_LINE_ROWS[0]))),
    (0x0124D0, b''),                                             # status 0: pads only
    (0x012512, b''),                                             # status set: pads only
)
ROUND_DISPLAY_REST = 0x01282E
# The code the game leaves to the interpreter there runs into the round
# screen's routine at $012834 after its first six bytes (on the cartridge,
# the VRAM clear); this image's own display code stands apart, and the
# bytes there jump to it.
ROUND_DISPLAY_CODE = 0x1F3000
ROUND_DISPLAY_CODE_END = 0x1F3100
# The fonts' tiles one behind the other (the one-cell set's, then the tall
# set's) and the round screen's four palette lines, for that code to copy.
ROUND_FONTS = 0x1F4000


def round_display_code(img, tiles, tall_base, marker_base):
    """The round screen's own display code, reached from behind its layout
    words by a jump: VRAM
    cleared (the write address comes round to 0 again), the fonts' tiles
    from tile 0 on (the one-cell set's blank glyph is tile 0), the tile
    bases of the text, the tall set and the markers, the palette buffer
    from the lines behind the tiles."""
    img.code(ROUND_DISPLAY_REST, "JMP ROUND_DISPLAY_CODE", ROUND_DISPLAY_CODE=ROUND_DISPLAY_CODE)
    code = img.code(ROUND_DISPLAY_CODE, """
            LEA     kVdpData,A1
            MOVE.L  #$40000000,4(A1)        ; VRAM write at 0
            MOVEQ   #0,D1
            MOVE.W  #$3FFF,D0
    clear:  MOVE.L  D1,(A1)
            DBF     D0,clear
            LEA     ROUND_FONTS,A0
            MOVE.W  #longs-1,D0
    tiles:  MOVE.L  (A0)+,(A1)
            DBF     D0,tiles
            MOVE.W  D1,kTextTileBase.w      ; text tile base 0
            MOVE.W  #tall,kTallTextTileBase.w ; the tall set's base
            MOVE.W  #markers,kMarkerTileBase.w
            LEA     kPaletteBuffer.w,A2
            MOVEQ   #31,D0
    colours:
            MOVE.L  (A0)+,(A2)+
            DBF     D0,colours
            MOVEM.L (A7)+,D0-D7/A0-A6
            RTS
    """, ROUND_FONTS=ROUND_FONTS, longs=8 * tiles, tall=tall_base, markers=marker_base)
    assert code.end() <= ROUND_DISPLAY_CODE_END


def season(img):
    at = SRAM_DECLARATION
    img.data[at:at + 4] = b'RA' + bytes((0xF8, 0x20))
    img.put32(at + 4, ram.kBatterySignature)
    img.put32(at + 8, SRAM_LAST)
    for at, length in ROUND_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    lengths = dict(ROUND_TEXTS)
    for at, record in ROUND_PLACES:
        assert len(record) <= lengths[at] - 2, hex(at)
        img.data[at + 2:at + lengths[at]] = record.ljust(lengths[at] - 2, b'\0')
    img.words(ROUND_LAYOUT, ROUND_VDP_WORDS)


# The league and its play-offs. Ten schedules of eighteen rounds in which
# each of the 28 league teams plays once a round (the first eighteen rounds
# of a round robin, each set starting at another of its rounds); the points
# and ratings of the games the computer plays; the teams' groups (six,
# groups 0 to 2 the first half of the league); the standings screen's VDP
# layout words and its six group titles; the round screen's eight
# bracket-round titles; the bracket screen's texts, its league picture and
# the places of its 22 slot names (a column of slots per round, then the
# end entry); and the set-up menu's two season notices, each followed by
# the image's own code (the game leaves that code to the interpreter): it
# waits for Start to be let go and pressed again on the first pad and
# returns, so that the start goes on to the game.
SCHEDULE_SETS = (rom.kScheduleSets, 10, 18, 504)  # first, sets, rounds, bytes a set
LEAGUE_TEAMS = 28
# The computer's games: a quarter's points by scaled draw (none, a field
# goal, a touchdown or more, the higher the draw the more), and the teams'
# two ratings, which keep every base of the draw within the table.
QUARTER_POINTS = (rom.kPointsTable, (0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 3, 7, 0, 3, 7, 7, 3, 7,
                                     10, 7, 7, 10, 14, 7, 10, 14, 17, 21))
TEAM_GROUPS = (rom.kTeamGroupTable, 6)
STANDINGS_LAYOUT = 0x0131E6
GROUP_TITLES = (rom.kGroupTitles, (18, 18, 18, 18, 16, 16))
BRACKET_TITLES = (rom.kRoundTitleList, (16, 16, 16, 16, 16, 16, 16, 20))
BRACKET_TEXTS = ((0x019B86, 8), (0x019DB4, 4), (0x019E3A, 4))
# The league's bracket picture, wider than the screen (its map 88 cells by
# 28 rows, in stripes of its tile in four palette lines), so that the
# screen shows where it is scrolled to.
BRACKET_PICTURE = (rom.kLeagueBracketPicture, 88, 28)
WIDE_MAP, WIDE_PALETTE = 0x100, 0x1800
BRACKET_COLUMNS = ((0, 8, 2), (8, 16, 18), (16, 20, 34), (20, 22, 50))  # slots, column
SEASON_NOTICES = ((0x014C2E, 20), (0x014C9E, 20))
# The notice's box (23 x 14 cells at the cursor) leaves the cursor on the
# row below it: each notice steps back up to the box's middle row and in
# to its centre, then pads its record with bytes that move nothing.
NOTICE_BOX = (23, 14)
NOTICE_TEXTS = ('REGULAR SEASON', 'PLAYOFFS')
NOTICE_CODE = """
let_go: BTST    #7,kPadBytes.w          ; Start on the first pad
        BNE.S   let_go
press:  BTST    #7,kPadBytes.w
        BEQ.S   press
        RTS
"""


def round_robin(r, teams):
    """Round r of a round robin of teams (an even number) by the circle
    method: the last team stays, the others turn; the sides alternate."""
    turning = teams - 1
    fixtures = [(teams - 1, r) if r % 2 else (r, teams - 1)]
    for i in range(1, teams // 2):
        a, b = (r + i) % turning, (r - i) % turning
        fixtures.append((a, b) if i % 2 else (b, a))
    return fixtures


def league(img):
    first, sets, rounds, size = SCHEDULE_SETS
    for s in range(sets):
        for r in range(rounds):
            at = first + size * s + 28 * r
            for k, (a, b) in enumerate(round_robin((r + 2 * s) % (LEAGUE_TEAMS - 1),
                                                   LEAGUE_TEAMS)):
                img.put16(at + 2 * k, a << 8 | b)
    at, points = QUARTER_POINTS
    img.data[at:at + len(points)] = bytes(points)
    ratings = rom.kRatingTable
    img.data[ratings:ratings + LEAGUE_TEAMS] = bytes(5 * t % 14 for t in range(LEAGUE_TEAMS))
    img.data[ratings + LEAGUE_TEAMS:ratings + 2 * LEAGUE_TEAMS] = bytes(
        3 * t % 14 for t in range(LEAGUE_TEAMS))
    at, groups = TEAM_GROUPS
    img.data[at:at + LEAGUE_TEAMS] = bytes(t % groups for t in range(LEAGUE_TEAMS))
    img.words(STANDINGS_LAYOUT, LAYOUT)
    for at, lengths in (GROUP_TITLES, BRACKET_TITLES):
        for length in lengths:
            img.put16(at, length)
            img.data[at + 2:at + length] = b' ' * (length - 2)
            at += length
    for at, length in BRACKET_TEXTS + SEASON_NOTICES:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    for first_slot, end, column in BRACKET_COLUMNS:
        step = 24 // (end - first_slot)
        for slot in range(first_slot, end):
            row = 2 + step // 2 + step * (slot - first_slot)
            at = rom.kBracketPositions + 2 * slot
            img.data[at:at + 2] = bytes((column, row))
    img.data[rom.kBracketPositions + 44:rom.kBracketPositions + 46] = bytes((0, 0xFF))
    for at, length in SEASON_NOTICES:
        img.code(at + length, NOTICE_CODE)
    at, width, height = BRACKET_PICTURE
    img.put32(at, WIDE_PALETTE)
    img.put32(at + 4, WIDE_MAP)
    img.words(at + WIDE_MAP, (width, height))
    img.words(at + WIDE_MAP + 4, [(x // 4 + y // 2) % 4 << 13
                                  for y in range(height) for x in range(width)])
    palette(img, at + WIDE_PALETTE, 4, at >> 4)


# The bracket screen's VDP layout and the places of its records. Its
# planes are 128 cells wide on the 40-cell screen (the bracket scrolls
# from 0 to 704 pixels, 1024 in all; its clearing is 128 cells wide): the
# field scene's planes. The records name the tall style: in the plain
# style, which on this screen (the tall lettering loaded from tile 1, the
# plain font not at all) shows the tall letters' upper halves, the names
# would be unreadable. The records place: the bracket picture on plane B from the top left;
# the 128 x 28 clearing on plane A from the top left; the names on plane
# A in the tall letters (the loop places each); the highlights' strips
# where the code puts the cursor (their records only pad).
BRACKET_LAYOUT = 0x019B28
TALL_LETTERS = 3
BRACKET_PLACES_TEXTS = (
    (0x019B86, (PLACE_ALL, 0, 2, TALL_LETTERS, 0, 0)),            # the picture, plane B
    (0x019BC6, (PLACE_ALL, 0, RECORD_PLANE, TALL_LETTERS, 0, 0)),  # the clearing
    (0x019BE2, (PLACE_ALL, 0, RECORD_PLANE, TALL_LETTERS, 0, 0)),  # the names
    (0x019DB4, (0, 0)),
    (0x019E3A, (0, 0)),
)


def bracket_screen_layout(img):
    img.words(BRACKET_LAYOUT, FIELD_LAYOUT[1][:7] + (0, 0))
    for at, record in BRACKET_PLACES_TEXTS:
        assert img.data[at] << 8 | img.data[at + 1] == 2 + len(record), hex(at)
        img.data[at + 2:at + 2 + len(record)] = bytes(record)
