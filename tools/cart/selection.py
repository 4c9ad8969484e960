"""The between-play selection screen: its layout, records and background,
the game-situation panel, the cursor sprites, and the image's own code that
puts the screen back when the pause menu closes."""

from asm68k import assemble
from field import FIELD_LAYOUT
from fonts import PANEL_SHEET
from image import LETTER, blank_canvas, fill_ellipse, fill_rect, large_picture
from pause_menu import (
    DISPLAY_FLAGS_WORD, GAME_STATE, IDENTITY_COLOUR_MAP, PALETTE_BUFFER, SELECTION_REBUILD)
from setup_menu import MENU_PLANE_A, MENU_PLANE_B, TEAM_PICTURES
from sprites import FrameBank
from teams import ALL_TEAMS, TEAM_TABLE
from texts import SCREEN_TEXTS


# ---------------------------------------------------------------------------
# The between-play selection screen: its VDP layout, the cursor places of
# the inline records of its set-up and status panel, and its background.
# The set-up scrolls
# plane B by 320 pixels (its columns 40-79 in view on the 40-cell screen),
# which needs planes 128 cells wide: the field scene's layout, as for the
# pause menu. Records of spaces left the clearing and the background
# wherever the field scene had left the cursor, and the one-cell background
# at plane B's column 0 was out of the scrolled view: the screen showed
# black. On the 40 x 28-cell screen:
#   - the 40 x 28 clearing on plane A from the top left;
#   - the background, 40 x 28 cells, on plane B from column 40 (in view
#     through the scroll);
#   - the status panel's two team blocks on plane A, each in 14 rows: the
#     panel adds 14 to the row each record of a block leaves when that
#     block's side has the ball (rows 14-27), none for the other side (rows
#     0-13), so every record of a block places the cursor itself (records
#     of spaces left the offsets adding up, and the side with the ball's
#     pictures went to row 84 of plane A, over the scroll table). In a
#     block, right of the entries: the count icon at column 24, row 1;
#     the points at column 25, row 3; the team picture (6 x 6) at column
#     28, row 1, in its team's palette line (2 for the first block, 3 for
#     the second); its lower strip (the map's 8 columns, 2 rows) at column
#     28, row 7, the possession marker behind it (to column 39); the suffix
#     at column 34, row 3;
#   - on every pass of the screen (each frame) the period clock in large
#     digits at column 23, row 10, and the countdown at column 25, row 12:
#     records of spaces left the cursor moving on by the digits' width a
#     frame, and the digits walked through video memory over the field's
#     tiles;
#   - the two entries in view of each side's list (its second record: the
#     pause menu's page draws them behind the first alone) at column 8,
#     from row 2 for the second side and 14 rows lower for the first (the
#     entry below five rows further): where the selection cursor's grid
#     starts (sprite x 193, screen x 65: its arrow just left of the entry,
#     as on the pause menu's slot page, whose grid and entries both lie
#     four cells further left), the grid's second column inside the entry.
SELECTION_LAYOUT = 0x01169A
SELECTION_PLACES = (
    (0x0116EE, (0xF8, 0, MENU_PLANE_A, 0, 0, 0)),     # the clearing
    (0x011712, (0xF8, 0, MENU_PLANE_B, 0, 40, 0)),    # the background
    (0x010ED4, (0xF8, 0, MENU_PLANE_A, 0, 23, 10)),   # the period clock
    (0x010F22, (0xF8, 0, MENU_PLANE_A, 0, 25, 12)),   # the countdown
    (0x010D1A, (0xF8, 0, MENU_PLANE_A, 0, 8, 2)),     # the entries in view
)
SELECTION_BLOCKS = ((0x01177C, 0x0117C8, 0x0117FC, 0x01185E, 0x0118D4),  # first team
                    (0x011910, 0x01195C, 0x011990, 0x0119F2, 0x011A68))  # second team
SELECTION_BLOCK_PLACES = ((0, 24, 1), (0, 25, 3), (None, 28, 1), (0, 28, 7), (0, 34, 3))
SELECTION_BACKGROUND = (0x1A794E, 40, 28)


def selection_screen_layout(img):
    img.words(SELECTION_LAYOUT, FIELD_LAYOUT[1])
    places = list(SELECTION_PLACES)
    for line, block in enumerate(SELECTION_BLOCKS):
        for at, (attribute, column, row) in zip(block, SELECTION_BLOCK_PLACES):
            attribute = 2 + line if attribute is None else attribute
            places.append((at, (0xF8, attribute, MENU_PLANE_A, 0, column, row)))
    img.records(SCREEN_TEXTS, places)
    large_picture(img, *SELECTION_BACKGROUND)


# The game situation the status panel draws between the two team blocks,
# on rows 10 and 11 of plane A left of the period clock, each item at the
# place its record sets (records of spaces left every item where the item
# before had put the cursor, and the down, the distance and the yard line
# went over the second team block's suffix and one another): the down's
# digit at column 1 with its picture behind it ("ND ", "RD ", "TH "), the
# distance (or the goal-to-go picture) at column 5, the ball's yard line at
# column 9 with the picture of its side of the field behind it, and the
# period's letter (the closing picture) at column 15 before its digit (or
# the extra period's picture) at column 16: "2ND 10  45<-  P4".
GAME_SITUATION_ROW = 10
GAME_SITUATION_PLACES = (
    (0x011AB4, 1),    # the down
    (0x011B0E, 5),    # the distance
    (0x011B6A, 9),    # the yard line
    (0x011B9A, 11),   # the ball's side of the field
    (0x011BDA, 16),   # the period
    (0x011C30, 15),   # the period's letter
)
# The first text of the selection entries' drawing: on the pause menu's
# selection slot page it alone places the entries in view (plane A, the
# 40-cell screen), the first at column 4, row 10, where the page's cursor
# grid starts (sprite x 161, y 216: the cursor one row below an entry's
# top, as on the selection screen); the second entry five rows below. On
# the selection screen the entries' second text places them after it.
SLOT_PAGE_ENTRIES = (0x010CFE, 4, 10)


def game_situation_places(img):
    places = [(at, (0xF8, 0, MENU_PLANE_A, 0, column, GAME_SITUATION_ROW))
              for at, column in GAME_SITUATION_PLACES]
    at, column, row = SLOT_PAGE_ENTRIES
    places.append((at, (0xF8, 0, MENU_PLANE_A, 0, column, row)))
    img.records(SCREEN_TEXTS, places)


# ---------------------------------------------------------------------------
# The selection screen put back when the pause menu closes between plays.
# The menu's own loads laid the field's tiles over the selection's, its
# backdrop cleared plane A and drew the field picture on plane B, and it
# moved the tile bases of the cursor sprites and of the font; only the
# screen's set-up draws the selection screen, and the way back (code run
# by address) cannot call it. So the way back jumps, between plays, to the
# image's own routine SELECTION_REBUILD, which draws the screen again from
# the game's state as the set-up draws it, on the same VDP layout (the
# pause menu's is the field scene's, as the selection's):
#   - plane A cleared (40 x 28 cells of the tile word $07FF), the
#     background picture on plane B from column 40, its tiles from the
#     tile base $FFB038 (the menu's loads leave it where it was), then the
#     panel sheet's tiles ($FFB03C) and the font's ($FFB046; its colour map
#     is the identity, so its tiles are copied as they are);
#   - palette lines 0 and 1 from the background, 2 and 3 from the two
#     team pictures;
#   - each team block where its records put it (14 rows lower for the
#     side with the ball): the count icon, the points in large digits (a
#     column further left from 100 on), the team picture in its team's
#     palette line with its tiles behind the font's, its lower strip and,
#     for the side with the ball, the marker; no team has a suffix;
#   - the cursor sprites' tiles ($FFB03E) and the entries' tile base
#     ($FFB040) behind the second picture's tiles;
#   - the game situation on row 10: the down and its picture, the distance
#     or the goal-to-go picture, the yard line and the ball's side, the
#     period (or the extra period's picture) and its letter;
#   - both sides' entries in view as the entries' drawing places them (the
#     second side's from tile $FFB040 + $112), and both shown clocks
#     spoiled, so that the next selection pass draws both clocks anew.
# Its helpers: `draw` (a window of a tile map at a VRAM address, the tile
# base added and an attribute XORed to each cell, as the game's resource
# drawing does), `load` (a block of raw tiles), `sheet` (a window of the
# panel sheet), `glyph` (one large character) and `number` (a value in
# large digits, right-aligned behind blanks). The routine keeps every
# register and holds the VDP-busy bit while it works.
SELECTION_BACKGROUND_BLOCK = SELECTION_BACKGROUND[0] + 8
PANEL_BLOCK = PANEL_SHEET[0] + 8
SELECTION_FONT = (0x146E88, 0x01175E)            # the font's block, its colour map
CURSOR_BLOCK = 0x1A9DC2                           # the cursor sprites' tiles
SELECTION_RECORDS = (0xDC8E, 0xDCA0)             # absolute short addresses
TEAM_RECORDS = (0xE6D6, 0xE73E)
ENTRY_TILE_STEP = 0x112


def selection_rebuild_code(img):
    long_at = lambda a: int.from_bytes(img.data[a:a + 4], 'big')  # noqa: E731
    plane_a, plane_b, shift = FIELD_LAYOUT[1][2], FIELD_LAYOUT[1][3], FIELD_LAYOUT[1][5]
    row = 2 << shift                       # bytes a plane row

    def cell(column, line):
        return plane_a + line * row + 2 * column
    background = SELECTION_BACKGROUND[0]
    background_map = background + long_at(background + 4)
    background_palette = background + long_at(background)
    panel_map = PANEL_SHEET[0] + long_at(PANEL_SHEET[0] + 4)
    places = dict((at, (column, line)) for at, column, line in
                  [(a, r[4], r[5]) for a, r in SELECTION_PLACES])
    count_at, points_at, picture_at, strip_at, _ = SELECTION_BLOCK_PLACES
    situation = dict(GAME_SITUATION_PLACES)
    entries_column, entries_row = places[0x010D1A]
    return assemble(SELECTION_REBUILD, (
        0x48E7, 0xFFFE,                      # MOVEM.L D0-D7/A0-A6,-(SP)
        (0x08F8, 0x0004, DISPLAY_FLAGS_WORD),  # BSET #4,$DC5C.w
        (0x4BF9,), ('abs', 0xC00000),        # LEA $C00000,A5
        (0x3B7C, 0x8F02, 0x0004),            # MOVE.W #$8F02,4(A5): step 2
        # Plane A cleared.
        (0x3C3C, cell(0, 0)), 0x761B,        # MOVE.W #plane A,D6; MOVEQ #27,D3
        ('label', 'clear_row'),
        0x3006, ('bsr', 'addr'), 0x7227,     # MOVE.W D6,D0; BSR addr; MOVEQ #39,D1
        ('label', 'clear_cell'),
        (0x3ABC, 0x07FF), ('dbcc', 0x51C9, 'clear_cell'),  # MOVE.W #$07FF,(A5); DBF D1
        (0x0646, row), ('dbcc', 0x51CB, 'clear_row'),  # ADDI.W #row,D6; DBF D3
        # The background on plane B, its tiles, the panel sheet's, the font's.
        (0x3838, 0xB038),                    # MOVE.W $B038.w,D4
        (0x43F9,), ('abs', background_map),  # LEA the map,A1
        0x7000, 0x7200, 0x3411, (0x3629, 2), 0x7A00,  # D0, D1 0; D2, D3 its size; D5 0
        (0x3C3C, plane_b + 2 * places[0x011712][0]),  # MOVE.W #its place,D6
        ('bsr', 'draw'),
        (0x45F9,), ('abs', SELECTION_BACKGROUND_BLOCK), ('bsr', 'load'),
        (0x31C4, 0xB03C),                    # MOVE.W D4,$B03C.w
        (0x45F9,), ('abs', PANEL_BLOCK), ('bsr', 'load'),
        (0x31C4, 0xB046),                    # MOVE.W D4,$B046.w
        (0x45F9,), ('abs', SELECTION_FONT[0]), ('bsr', 'load'),
        # Palette lines 0 and 1.
        (0x41F9,), ('abs', background_palette),  # LEA the colours,A0
        (0x43F8, PALETTE_BUFFER), 0x700F,    # LEA $D92C.w,A1; MOVEQ #15,D0
        ('label', 'colours'),
        0x22D8, ('dbcc', 0x51C8, 'colours'),  # MOVE.L (A0)+,(A1)+; DBF D0
        # The team blocks: D7 the row offset in bytes (the first side's
        # block lower when it has the ball), A4 the panel sheet's map.
        (0x49F9,), ('abs', panel_map),       # LEA the sheet's map,A4
        0x7E00, (0x0838, 0x0001, GAME_STATE),  # MOVEQ #0,D7; BTST #1,$DC58.w
        ('bcc', 0x6600, 'second_has_it'),    # BNE.S
        (0x3E3C, 14 * row),                  # MOVE.W #14 rows,D7
        ('label', 'second_has_it'),
        (0x4DF8, TEAM_RECORDS[0]), (0x3A3C, 2 << 13),  # LEA record,A6; MOVE.W #line 2,D5
        (0x41F8, PALETTE_BUFFER + 64), ('bsr', 'block'),  # LEA line 2,A0; BSR block
        (0x0A47, 14 * row),                  # EORI.W #14 rows,D7
        (0x4DF8, TEAM_RECORDS[1]), (0x3A3C, 3 << 13),
        (0x41F8, PALETTE_BUFFER + 96), ('bsr', 'block'),
        (0x31C4, 0xB03E),                    # MOVE.W D4,$B03E.w
        (0x45F9,), ('abs', CURSOR_BLOCK), ('bsr', 'load'),
        (0x31C4, 0xB040),                    # MOVE.W D4,$B040.w
        # The down, its digit and (from the second down on) its picture.
        (0x3C3C, cell(situation[0x011AB4], GAME_SITUATION_ROW)),
        (0x3038, 0xDC7E), ('bcc', 0x6700, 'distance'),  # MOVE.W down,D0; BEQ.S
        0x7201, ('bsr', 'number'),           # MOVEQ #1,D1; BSR number
        (0x0C40, 1), ('bcc', 0x6700, 'distance'),  # CMPI.W #1,D0; BEQ.S
        (0xC0FC, 3), (0x0640, 9),            # MULU #3,D0; ADDI.W #9,D0
        0x7200, 0x7403, 0x7602, ('bsr', 'sheet'),  # D1 0, D2 3, D3 2
        ('label', 'distance'),
        (0x3C3C, cell(situation[0x011B0E], GAME_SITUATION_ROW)),
        (0x3038, 0xDC80), (0x0C40, 400),     # MOVE.W first down line,D0; CMPI.W #400
        ('bcc', 0x6D00, 'yards'),            # BLT.S
        0x700B, 0x7200, 0x7402, 0x7602, ('bsr', 'sheet'),  # goal to go: 11, 0, 2, 2
        ('bcc', 0x6000, 'yard_line'),        # BRA.S
        ('label', 'yards'),
        (0x9078, 0xDC82), 0x5E40, 0xE648,    # SUB.W spot,D0; ADDQ.W #7,D0; LSR.W #3,D0
        0x7202, ('bsr', 'number'),           # MOVEQ #2,D1; BSR number
        ('label', 'yard_line'),
        (0x3C3C, cell(situation[0x011B6A], GAME_SITUATION_ROW)),
        (0x3038, 0xDC82), 0xE640,            # MOVE.W spot,D0; ASR.W #3,D0
        ('bcc', 0x6A00, 'yard_side'), 0x4440,  # BPL.S; NEG.W D0
        ('label', 'yard_side'),
        (0x0440, 50), 0x4440,                # SUBI.W #50,D0; NEG.W D0
        0x7202, ('bsr', 'number'),
        (0x3C3C, cell(situation[0x011B9A], GAME_SITUATION_ROW)),
        0x7018, (0x4A78, 0xDC82),            # MOVEQ #24,D0; TST.W spot
        ('bcc', 0x6A00, 'ball_side'), 0x701A,  # BPL.S; MOVEQ #26,D0
        ('label', 'ball_side'),
        0x7200, 0x7402, 0x7602, ('bsr', 'sheet'),
        (0x3C3C, cell(situation[0x011BDA], GAME_SITUATION_ROW)),
        (0x3038, 0xE6D2), 0x5240, (0x0C40, 5),  # MOVE.W period,D0; ADDQ.W #1; CMPI.W #5
        ('bcc', 0x6400, 'extra_period'),     # BCC.S
        0x7201, ('bsr', 'number'),
        ('bcc', 0x6000, 'letter'),
        ('label', 'extra_period'),
        0x700D, 0x7200, 0x7401, 0x7602, ('bsr', 'sheet'),  # 13, 0, 1, 2
        ('label', 'letter'),
        (0x3C3C, cell(situation[0x011C30], GAME_SITUATION_ROW)),
        0x700E, 0x7200, 0x7401, 0x7602, ('bsr', 'sheet'),  # 14, 0, 1, 2
        # The entries in view, the first side's 14 rows lower.
        (0x4DF8, SELECTION_RECORDS[0]), (0x3838, 0xB040),  # LEA record,A6; tiles
        (0x3C3C, cell(entries_column, entries_row + 14)), ('bsr', 'pair'),
        (0x4DF8, SELECTION_RECORDS[1]), (0x3838, 0xB040),
        (0x0644, ENTRY_TILE_STEP),           # ADDI.W #$112,D4
        (0x3C3C, cell(entries_column, entries_row)), ('bsr', 'pair'),
        (0x11FC, 0x00FF, 0xDC76), (0x11FC, 0x00FF, 0xDC72),  # both clocks drawn anew
        (0x08B8, 0x0004, DISPLAY_FLAGS_WORD),  # BCLR #4,$DC5C.w
        0x4CDF, 0x7FFF, 0x4E75,              # MOVEM.L (SP)+,D0-D7/A0-A6; RTS

        # A team block: A6 its team record, D5 its picture's attribute, A0
        # its palette line, D7 its row offset, D4 the next free tile.
        ('label', 'block'),
        (0x48E7, 0x0480),                    # MOVEM.L D5/A0,-(SP)
        (0x302E, 94), ('bcc', 0x6700, 'points'),  # MOVE.W 94(A6),D0: the count; BEQ.S
        0xE548, (0x0640, 24),                # LSL.W #2,D0; ADDI.W #24,D0
        0x7200, 0x4A47, ('bcc', 0x6700, 'count_row'), 0x7201,  # its row: 1 with the ball
        ('label', 'count_row'),
        0x7404, 0x7601,                      # MOVEQ #4,D2; MOVEQ #1,D3
        (0x3C3C, cell(count_at[1], count_at[2])), 0xDC47,  # MOVE.W #place,D6; ADD.W D7,D6
        ('bsr', 'sheet'),
        ('label', 'points'),
        0x7000, 0x7400, 0x7204,              # MOVEQ #0,D0; MOVEQ #0,D2; MOVEQ #4,D1
        ('label', 'sum'),
        (0x1436, 0x1000), 0xD042, ('dbcc', 0x51C9, 'sum'),  # MOVE.B 0(A6,D1.W),D2; ADD.W
        (0x3C3C, cell(points_at[1], points_at[2])), 0xDC47,
        0x7202, (0x0C40, 100), ('bcc', 0x6500, 'two_digits'),  # MOVEQ #2,D1; CMPI; BCS.S
        0x5546, 0x7203,                      # SUBQ.W #2,D6; MOVEQ #3,D1
        ('label', 'two_digits'),
        ('bsr', 'number'),
        (0x302E, 86), 0xD040, 0xD040,        # MOVE.W 86(A6),D0: the team; x 4
        (0x43F9,), ('abs', TEAM_TABLE), (0x2271, 0x0000),  # LEA table,A1; MOVEA.L 0(A1,D0.W),A1
        (0x3029, 8), 0xD040, 0xD040,         # MOVE.W 8(A1),D0: its picture; x 4
        (0x43F9,), ('abs', TEAM_PICTURES), (0x2471, 0x0000),  # MOVEA.L 0(A1,D0.W),A2
        0x204A, 0xD1D2, (0x226F, 4), 0x7007,  # its colours: A0; A1 the line; MOVEQ #7,D0
        ('label', 'picture_colours'),
        0x22D8, ('dbcc', 0x51C8, 'picture_colours'),
        0x224A, (0xD3EA, 4),                 # MOVEA.L A2,A1; ADDA.L 4(A2),A1: its map
        0x7000, 0x7200, 0x7406, 0x7606, 0x2A17,  # 0, 0, 6, 6; MOVE.L (SP),D5
        (0x3C3C, cell(picture_at[1], picture_at[2])), 0xDC47, ('bsr', 'draw'),
        0x7206, 0x3411, 0x7602, 0x7A00,      # the strip: row 6, map width, 2 rows, D5 0
        (0x3C3C, cell(strip_at[1], strip_at[2])), 0xDC47, ('bsr', 'draw'),
        0x508A, ('bsr', 'load'),             # ADDQ.L #8,A2; BSR load
        0x4A47, ('bcc', 0x6700, 'block_end'),  # TST.W D7: the side with the ball?
        0xDC42, 0xDC42,                      # ADD.W D2,D6 twice: behind the strip
        0x7028, 0x7200, 0x7404, ('bsr', 'sheet'),  # the marker: 40, 0, 4 (x 2)
        ('label', 'block_end'),
        (0x4CDF, 0x0120), 0x4E75,            # MOVEM.L (SP)+,D5/A0; RTS

        # An entry pair: A6 the selection record, D4 its tiles, D6 its place.
        ('label', 'pair'),
        (0x206E, 10), (0x302E, 4), 0xD040, 0xD040, 0xD0C0,  # A0 = list + 4 x first
        ('bsr', 'entry'),
        (0x0646, 5 * row), 0x5888,           # ADDI.W #5 rows,D6; ADDQ.L #4,A0
        # An entry: A0 at its picture's long; falls into the load.
        ('label', 'entry'),
        0x2450, 0x224A, (0xD3EA, 4),         # MOVEA.L (A0),A2; A1 its map
        0x7000, 0x7200, 0x3411, (0x3629, 2), 0x7A00, ('bsr', 'draw'),
        0x508A,                              # ADDQ.L #8,A2: its tiles
        # Raw tiles of the block at A2 to tile D4; D4 moves past them.
        ('label', 'load'),
        (0x48E7, 0xE020),                    # MOVEM.L D0-D2/A2,-(SP)
        0x3004, 0xEB48, ('bsr', 'addr'),     # MOVE.W D4,D0; LSL.W #5,D0; BSR addr
        0x321A, ('bcc', 0x6700, 'loaded'),   # MOVE.W (A2)+,D1; BEQ.S
        0xD841, 0xE949, 0x5341,              # ADD.W D1,D4; LSL.W #4,D1; SUBQ.W #1,D1
        ('label', 'load_word'),
        0x3A9A, ('dbcc', 0x51C9, 'load_word'),  # MOVE.W (A2)+,(A5); DBF D1
        ('label', 'loaded'),
        (0x4CDF, 0x0407), 0x4E75,            # MOVEM.L (SP)+,D0-D2/A2; RTS

        # D0.w a value in D1.w large digits at D6, which moves past them.
        ('label', 'number'),
        (0x48E7, 0xF000), (0x0280, 0, 0xFFFF),  # MOVEM.L D0-D3,-(SP); ANDI.L #$FFFF,D0
        0x3601, 0xD643, 0xDC43, 0x3606, 0x5341,  # D6 behind them, kept in D3; D1 - 1
        ('bcc', 0x6000, 'digit'),            # BRA.S: the last digit always
        ('label', 'next_digit'),
        0x4A40, ('bcc', 0x6600, 'digit'),    # TST.W D0; BNE.S
        0x7400, ('bcc', 0x6000, 'put_digit'),  # MOVEQ #0,D2 (a blank); BRA.S
        ('label', 'digit'),
        (0x80FC, 10), 0x2400, 0x4842, 0x5242,  # DIVU #10,D0; D2 the remainder + 1
        (0x0280, 0, 0xFFFF),                 # ANDI.L #$FFFF,D0
        ('label', 'put_digit'),
        0x5546, 0xC142, ('bsr', 'glyph'), 0xC142, 0x5546,  # back a column, draw, back
        ('dbcc', 0x51C9, 'next_digit'),
        0x3C03, (0x4CDF, 0x000F), 0x4E75,    # MOVE.W D3,D6; MOVEM.L (SP)+,D0-D3; RTS

        # The large character of the sheet's column D0 at D6, which moves on.
        ('label', 'glyph'),
        (0x48E7, 0x7000), 0x7200, 0x7401, 0x7602,  # MOVEM.L D1-D3,-(SP); 0, 1, 2
        ('bsr', 'sheet'), 0x5446,            # ADDQ.W #2,D6
        (0x4CDF, 0x000E), 0x4E75,

        # A window of the panel sheet (D0 column, D1 row, D2 x D3 cells) at D6.
        ('label', 'sheet'),
        (0x48E7, 0x0C40), (0x3838, 0xB03C), 0x7A00, 0x224C,  # D4 its tiles, D5 0, A1 map
        ('bsr', 'draw'), (0x4CDF, 0x0230), 0x4E75,

        # A window of the tile map at A1 (D0 column, D1 row, D2 x D3 cells)
        # at the VRAM address D6, each cell + D4 and XOR D5 (all kept).
        ('label', 'draw'),
        (0x48E7, 0xFFC0),                    # MOVEM.L D0-D7/A0-A1,-(SP)
        0x3E11, 0xC2C7, 0xD240, 0xD241,      # MOVE.W (A1),D7; MULU D7,D1; ADD.W D0,D1 x 2
        (0x41F1, 0x1004), 0xDE47, 0x5342, 0x5343,  # LEA 4(A1,D1.W),A0; D7 x 2; D2, D3 - 1
        ('label', 'draw_row'),
        0x3006, ('bsr', 'addr'), 0x2248, 0x3202,  # MOVE.W D6,D0; BSR addr; A1 = A0; D1 = D2
        ('label', 'draw_cell'),
        0x3019, 0xD044, 0xBB40, 0x3A80,      # MOVE.W (A1)+,D0; ADD.W D4; EOR.W D5; to VRAM
        ('dbcc', 0x51C9, 'draw_cell'),
        0xD0C7, (0x0646, row), ('dbcc', 0x51CB, 'draw_row'),  # ADDA.W D7,A0; next row
        (0x4CDF, 0x03FF), 0x4E75,            # MOVEM.L (SP)+,D0-D7/A0-A1; RTS

        # The VDP to write at the VRAM address D0.w (D0 used).
        ('label', 'addr'),
        0xE588, 0xE448, (0x0040, 0x4000), 0x4840, (0x0240, 3),
        (0x2B40, 4), 0x4E75))                # MOVE.L D0,4(A5); RTS


def selection_rebuild(img):
    """The routine and the checks of the data it relies on."""
    word_at = lambda a: img.data[a] << 8 | img.data[a + 1]  # noqa: E731
    long_at = lambda a: int.from_bytes(img.data[a:a + 4], 'big')  # noqa: E731
    assert img.data[SELECTION_FONT[1]:SELECTION_FONT[1] + 8] == IDENTITY_COLOUR_MAP
    assert CURSOR_BLOCK == CURSOR_SPRITES + 8
    blocks = [SELECTION_BACKGROUND_BLOCK, PANEL_BLOCK, SELECTION_FONT[0], CURSOR_BLOCK]
    for t in range(ALL_TEAMS):
        data = long_at(TEAM_TABLE + 4 * t)
        assert word_at(data + 6) == 0, t     # no suffix to draw
        blocks.append(long_at(TEAM_PICTURES + 4 * word_at(data + 8)) + 8)
    for at in blocks:
        assert word_at(at) < 0x8000, hex(at)  # raw tiles
    code = selection_rebuild_code(img)
    end = SELECTION_REBUILD + 2 * len(code)
    assert not any(img.data[SELECTION_REBUILD:end])
    img.words(SELECTION_REBUILD, code)
    return end


# The selection cursor's sprite resource: its frame table behind the tile
# descriptor at +8 (the status panel and the slot page load those tiles),
# the frames drawn in the letters' colours with the priority bit, so that
# they stand over both planes:
#   - 1 to 4, the cursor: a white arrow pointing right at the item's place,
#     one pixel further right each phase;
#   - 5 to 8, the cursor of a record whose pick goes on (its +6 word 0): the
#     same arrow hollow;
#   - 9 to 12, a highlight: a ring that grows and shrinks with the phase;
#   - 13 and 14, the markers: a tick and a cross.
CURSOR_SPRITES = 0x1A9DBA
CURSOR_PRIORITY = 0x80
CURSOR_SPRITES_END = 0x1AA200


def cursor_sprites(img):
    bank = FrameBank()

    def arrow(hollow):
        c = blank_canvas(16, 16)
        for y in range(16):
            reach = 7 - abs(2 * y - 15) // 2
            fill_rect(c, 2, y, 2 + 2 * reach, y, LETTER)
        if hollow:
            for y in range(3, 13):
                reach = 7 - abs(2 * y - 15) // 2
                fill_rect(c, 4, y, 2 * reach - 1, y, 0)
        return c

    for hollow in (False, True):
        c = arrow(hollow)
        for phase in range(4):
            bank.frame(c, phase - 20, -8, CURSOR_PRIORITY)
    for phase in range(4):
        c = blank_canvas(16, 16)
        r = 3 + (phase if phase < 3 else 1) * 2
        fill_ellipse(c, 7.5, 7.5, r, r, LETTER)
        fill_ellipse(c, 7.5, 7.5, r - 1.6, r - 1.6, 0)
        bank.frame(c, -8, -8, CURSOR_PRIORITY)
    tick = blank_canvas(16, 16)
    for x in range(4):
        fill_rect(tick, 2 + x, 8 + x, 3 + x, 9 + x, LETTER)
    for x in range(8):
        fill_rect(tick, 6 + x, 10 - x, 7 + x, 11 - x, LETTER)
    bank.frame(tick, -8, -8, CURSOR_PRIORITY)
    cross = blank_canvas(16, 16)
    for x in range(11):
        fill_rect(cross, 2 + x, 2 + x, 3 + x, 3 + x, LETTER)
        fill_rect(cross, 12 - x, 2 + x, 13 - x, 3 + x, LETTER)
    bank.frame(cross, -8, -8, CURSOR_PRIORITY)
    at = CURSOR_SPRITES
    assert not any(img.data[at:CURSOR_SPRITES_END])
    end = bank.write(img, at)
    img.put16(at + 8, len(bank.tiles) // 32)
    assert end <= CURSOR_SPRITES_END, hex(end)
