"""The between-play selection screen: its layout, records and background,
the game-situation panel, the cursor sprites, and the image's own code that
puts the screen back when the pause menu closes."""

import asm68k
from field import FIELD_LAYOUT
from fonts import PANEL_SHEET
from game_map import SYMBOLS, ram, rom
from image import LETTER, blank_canvas, fill_ellipse, fill_rect, large_picture
from pause_menu import IDENTITY_COLOUR_MAP, SELECTION_REBUILD
from setup_menu import MENU_PLANE_A, MENU_PLANE_B
from sprites import FrameBank
from teams import ALL_TEAMS
from texts import SCREEN_TEXTS


# ---------------------------------------------------------------------------
# The between-play selection screen: its VDP layout, the cursor places of
# the inline records of its set-up and status panel, and its background.
# The set-up scrolls
# plane B by 320 pixels (its columns 40-79 in view on the 40-cell screen),
# which needs planes 128 cells wide: the field scene's layout, as for the
# pause menu. The records place the clearing and the background (records
# of spaces would leave them wherever the field scene left the cursor, and
# a background at plane B's column 0 is out of the scrolled view). On the
# 40 x 28-cell screen:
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
SELECTION_BACKGROUND = (rom.kEmptyPicture, 40, 28)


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
SELECTION_FONT = (rom.kFontTiles, 0x01175E)      # the font's block, its colour map
# absolute short addresses
SELECTION_RECORDS = (ram.kFirstSelection & 0xFFFF, ram.kSecondSelection & 0xFFFF)
TEAM_RECORDS = (ram.kTeamRecordSide1 & 0xFFFF, ram.kTeamRecordSide2 & 0xFFFF)
ENTRY_TILE_STEP = 0x112


SELECTION_REBUILD_CODE = """
        MOVEM.L D0-D7/A0-A6,-(SP)
        BSET    #4,kDisplayFlags.w
        LEA     kVdpData,A5
        MOVE.W  #$8F02,4(A5)            ; step 2
; Plane A cleared.
        MOVE.W  #PLANE_A,D6
        MOVEQ   #27,D3
clear_row:
        MOVE.W  D6,D0
        BSR     addr
        MOVEQ   #39,D1
clear_cell:
        MOVE.W  #$07FF,(A5)
        DBF     D1,clear_cell
        ADDI.W  #ROW,D6
        DBF     D3,clear_row
; The background on plane B, its tiles, the panel sheet's, the font's.
        MOVE.W  kLargeFontTiles.w,D4
        LEA     BACKGROUND_MAP,A1
        MOVEQ   #0,D0
        MOVEQ   #0,D1
        MOVE.W  (A1),D2                 ; its size
        MOVE.W  2(A1),D3
        MOVEQ   #0,D5
        MOVE.W  #BACKGROUND_PLACE,D6
        BSR     draw
        LEA     BACKGROUND_BLOCK,A2
        BSR     load
        MOVE.W  D4,kPanelTileBase.w
        LEA     PANEL_BLOCK,A2
        BSR     load
        MOVE.W  D4,kTextTileBase.w
        LEA     FONT_BLOCK,A2
        BSR     load
; Palette lines 0 and 1.
        LEA     BACKGROUND_PALETTE,A0
        LEA     kPaletteBuffer.w,A1
        MOVEQ   #15,D0
colours:
        MOVE.L  (A0)+,(A1)+
        DBF     D0,colours
; The team blocks: D7 the row offset in bytes (the first side's block
; lower when it has the ball), A4 the panel sheet's map.
        LEA     PANEL_MAP,A4
        MOVEQ   #0,D7
        BTST    #1,kGameState.w
        BNE.S   second_has_it
        MOVE.W  #LOWER,D7
second_has_it:
        LEA     FIRST_TEAM_RECORD.w,A6
        MOVE.W  #$4000,D5               ; palette line 2
        LEA     kPaletteBuffer+64.w,A0
        BSR     block
        EORI.W  #LOWER,D7
        LEA     SECOND_TEAM_RECORD.w,A6
        MOVE.W  #$6000,D5               ; palette line 3
        LEA     kPaletteBuffer+96.w,A0
        BSR     block
        MOVE.W  D4,kSelectionSpriteBase.w
        LEA     kWindowTiles,A2
        BSR     load
        MOVE.W  D4,kEntryTileBase.w
; The down, its digit and (from the second down on) its picture.
        MOVE.W  #DOWN_AT,D6
        MOVE.W  kDown.w,D0
        BEQ.S   distance
        MOVEQ   #1,D1
        BSR     number
        CMPI.W  #1,D0
        BEQ.S   distance
        MULU    #3,D0
        ADDI.W  #9,D0
        MOVEQ   #0,D1
        MOVEQ   #3,D2
        MOVEQ   #2,D3
        BSR     sheet
distance:
        MOVE.W  #DISTANCE_AT,D6
        MOVE.W  kFirstDownLine.w,D0     ; the first down's line
        CMPI.W  #400,D0
        BLT.S   yards
        MOVEQ   #11,D0                  ; goal to go
        MOVEQ   #0,D1
        MOVEQ   #2,D2
        MOVEQ   #2,D3
        BSR     sheet
        BRA.S   yard_line
yards:  SUB.W   kBallSpot.w,D0          ; the spot
        ADDQ.W  #7,D0
        LSR.W   #3,D0
        MOVEQ   #2,D1
        BSR     number
yard_line:
        MOVE.W  #YARD_LINE_AT,D6
        MOVE.W  kBallSpot.w,D0
        ASR.W   #3,D0
        BPL.S   yard_side
        NEG.W   D0
yard_side:
        SUBI.W  #50,D0
        NEG.W   D0
        MOVEQ   #2,D1
        BSR     number
        MOVE.W  #BALL_SIDE_AT,D6
        MOVEQ   #24,D0
        TST.W   kBallSpot.w
        BPL.S   ball_side
        MOVEQ   #26,D0
ball_side:
        MOVEQ   #0,D1
        MOVEQ   #2,D2
        MOVEQ   #2,D3
        BSR     sheet
        MOVE.W  #PERIOD_AT,D6
        MOVE.W  kPeriod.w,D0            ; the period
        ADDQ.W  #1,D0
        CMPI.W  #5,D0
        BCC.S   extra_period
        MOVEQ   #1,D1
        BSR     number
        BRA.S   letter
extra_period:
        MOVEQ   #13,D0
        MOVEQ   #0,D1
        MOVEQ   #1,D2
        MOVEQ   #2,D3
        BSR     sheet
letter: MOVE.W  #LETTER_AT,D6
        MOVEQ   #14,D0
        MOVEQ   #0,D1
        MOVEQ   #1,D2
        MOVEQ   #2,D3
        BSR     sheet
; The entries in view, the first side's 14 rows lower.
        LEA     FIRST_SELECTION.w,A6
        MOVE.W  kEntryTileBase.w,D4     ; their tiles
        MOVE.W  #FIRST_ENTRIES_AT,D6
        BSR     pair
        LEA     SECOND_SELECTION.w,A6
        MOVE.W  kEntryTileBase.w,D4
        ADDI.W  #ENTRY_TILE_STEP,D4
        MOVE.W  #SECOND_ENTRIES_AT,D6
        BSR     pair
        MOVE.B  #$FF,kShownGameClock.w  ; both clocks drawn anew
        MOVE.B  #$FF,kShownPlayClock.w
        BCLR    #4,kDisplayFlags.w
        MOVEM.L (SP)+,D0-D7/A0-A6
        RTS

; A team block: A6 its team record, D5 its picture's attribute, A0 its
; palette line, D7 its row offset, D4 the next free tile.
block:  MOVEM.L D5/A0,-(SP)
        MOVE.W  94(A6),D0               ; the count
        BEQ.S   points
        LSL.W   #2,D0
        ADDI.W  #24,D0
        MOVEQ   #0,D1
        TST.W   D7
        BEQ.S   count_row
        MOVEQ   #1,D1                   ; its row: 1 with the ball
count_row:
        MOVEQ   #4,D2
        MOVEQ   #1,D3
        MOVE.W  #COUNT_AT,D6
        ADD.W   D7,D6
        BSR     sheet
points: MOVEQ   #0,D0
        MOVEQ   #0,D2
        MOVEQ   #4,D1
sum:    MOVE.B  0(A6,D1.W),D2
        ADD.W   D2,D0
        DBF     D1,sum
        MOVE.W  #POINTS_AT,D6
        ADD.W   D7,D6
        MOVEQ   #2,D1
        CMPI.W  #100,D0
        BCS.S   two_digits
        SUBQ.W  #2,D6
        MOVEQ   #3,D1
two_digits:
        BSR     number
        MOVE.W  86(A6),D0               ; the team
        ADD.W   D0,D0
        ADD.W   D0,D0
        LEA     kTeamTable,A1
        MOVEA.L 0(A1,D0.W),A1
        MOVE.W  8(A1),D0                ; its picture
        ADD.W   D0,D0
        ADD.W   D0,D0
        LEA     kTeamPictureTable,A1
        MOVEA.L 0(A1,D0.W),A2
        MOVEA.L A2,A0                   ; its colours
        ADDA.L  (A2),A0
        MOVEA.L 4(SP),A1                ; the line
        MOVEQ   #7,D0
picture_colours:
        MOVE.L  (A0)+,(A1)+
        DBF     D0,picture_colours
        MOVEA.L A2,A1                   ; its map
        ADDA.L  4(A2),A1
        MOVEQ   #0,D0
        MOVEQ   #0,D1
        MOVEQ   #6,D2
        MOVEQ   #6,D3
        MOVE.L  (SP),D5
        MOVE.W  #PICTURE_AT,D6
        ADD.W   D7,D6
        BSR     draw
        MOVEQ   #6,D1                   ; the strip: row 6, the map's width, 2 rows
        MOVE.W  (A1),D2
        MOVEQ   #2,D3
        MOVEQ   #0,D5
        MOVE.W  #STRIP_AT,D6
        ADD.W   D7,D6
        BSR     draw
        ADDQ.L  #8,A2
        BSR     load
        TST.W   D7                      ; the side with the ball?
        BEQ.S   block_end
        ADD.W   D2,D6                   ; behind the strip
        ADD.W   D2,D6
        MOVEQ   #40,D0                  ; the marker
        MOVEQ   #0,D1
        MOVEQ   #4,D2
        BSR     sheet
block_end:
        MOVEM.L (SP)+,D5/A0
        RTS

; An entry pair: A6 the selection record, D4 its tiles, D6 its place.
pair:   MOVEA.L 10(A6),A0               ; the list + 4 x the first
        MOVE.W  4(A6),D0
        ADD.W   D0,D0
        ADD.W   D0,D0
        ADDA.W  D0,A0
        BSR     entry
        ADDI.W  #FIVE_ROWS,D6
        ADDQ.L  #4,A0
; An entry: A0 at its picture's long; falls into the load.
entry:  MOVEA.L (A0),A2
        MOVEA.L A2,A1                   ; its map
        ADDA.L  4(A2),A1
        MOVEQ   #0,D0
        MOVEQ   #0,D1
        MOVE.W  (A1),D2
        MOVE.W  2(A1),D3
        MOVEQ   #0,D5
        BSR     draw
        ADDQ.L  #8,A2                   ; its tiles
; Raw tiles of the block at A2 to tile D4; D4 moves past them.
load:   MOVEM.L D0-D2/A2,-(SP)
        MOVE.W  D4,D0
        LSL.W   #5,D0
        BSR     addr
        MOVE.W  (A2)+,D1
        BEQ.S   loaded
        ADD.W   D1,D4
        LSL.W   #4,D1
        SUBQ.W  #1,D1
load_word:
        MOVE.W  (A2)+,(A5)
        DBF     D1,load_word
loaded: MOVEM.L (SP)+,D0-D2/A2
        RTS

; D0.w a value in D1.w large digits at D6, which moves past them.
number: MOVEM.L D0-D3,-(SP)
        ANDI.L  #$FFFF,D0
        MOVE.W  D1,D3                   ; D6 behind them, kept in D3
        ADD.W   D3,D3
        ADD.W   D3,D6
        MOVE.W  D6,D3
        SUBQ.W  #1,D1
        BRA.S   digit                   ; the last digit always
next_digit:
        TST.W   D0
        BNE.S   digit
        MOVEQ   #0,D2                   ; a blank
        BRA.S   put_digit
digit:  DIVU    #10,D0                  ; D2 the remainder + 1
        MOVE.L  D0,D2
        SWAP    D2
        ADDQ.W  #1,D2
        ANDI.L  #$FFFF,D0
put_digit:
        SUBQ.W  #2,D6                   ; back a column, drawn, back
        EXG     D0,D2
        BSR     glyph
        EXG     D0,D2
        SUBQ.W  #2,D6
        DBF     D1,next_digit
        MOVE.W  D3,D6
        MOVEM.L (SP)+,D0-D3
        RTS

; The large character of the sheet's column D0 at D6, which moves on.
glyph:  MOVEM.L D1-D3,-(SP)
        MOVEQ   #0,D1
        MOVEQ   #1,D2
        MOVEQ   #2,D3
        BSR     sheet
        ADDQ.W  #2,D6
        MOVEM.L (SP)+,D1-D3
        RTS

; A window of the panel sheet (D0 column, D1 row, D2 x D3 cells) at D6.
sheet:  MOVEM.L D4-D5/A1,-(SP)
        MOVE.W  kPanelTileBase.w,D4     ; its tiles
        MOVEQ   #0,D5
        MOVEA.L A4,A1                   ; its map
        BSR     draw
        MOVEM.L (SP)+,D4-D5/A1
        RTS

; A window of the tile map at A1 (D0 column, D1 row, D2 x D3 cells) at the
; VRAM address D6, each cell + D4 and XOR D5 (all kept).
draw:   MOVEM.L D0-D7/A0-A1,-(SP)
        MOVE.W  (A1),D7
        MULU    D7,D1
        ADD.W   D0,D1
        ADD.W   D1,D1
        LEA     4(A1,D1.W),A0
        ADD.W   D7,D7
        SUBQ.W  #1,D2
        SUBQ.W  #1,D3
draw_row:
        MOVE.W  D6,D0
        BSR     addr
        MOVEA.L A0,A1
        MOVE.W  D2,D1
draw_cell:
        MOVE.W  (A1)+,D0
        ADD.W   D4,D0
        EOR.W   D5,D0
        MOVE.W  D0,(A5)
        DBF     D1,draw_cell
        ADDA.W  D7,A0                   ; the next row
        ADDI.W  #ROW,D6
        DBF     D3,draw_row
        MOVEM.L (SP)+,D0-D7/A0-A1
        RTS

; The VDP to write at the VRAM address D0.w (D0 used).
addr:   LSL.L   #2,D0
        LSR.W   #2,D0
        ORI.W   #$4000,D0
        SWAP    D0
        ANDI.W  #3,D0
        MOVE.L  D0,4(A5)
        RTS
"""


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
    return asm68k.Listing(SELECTION_REBUILD, SELECTION_REBUILD_CODE, dict(
        SYMBOLS,
        PLANE_A=cell(0, 0), ROW=row, LOWER=14 * row, FIVE_ROWS=5 * row,
        BACKGROUND_MAP=background_map, BACKGROUND_PLACE=plane_b + 2 * places[0x011712][0],
        BACKGROUND_BLOCK=SELECTION_BACKGROUND_BLOCK, PANEL_BLOCK=PANEL_BLOCK,
        FONT_BLOCK=SELECTION_FONT[0], BACKGROUND_PALETTE=background_palette,
        PANEL_MAP=panel_map, FIRST_TEAM_RECORD=TEAM_RECORDS[0],
        SECOND_TEAM_RECORD=TEAM_RECORDS[1], DOWN_AT=cell(situation[0x011AB4], GAME_SITUATION_ROW),
        DISTANCE_AT=cell(situation[0x011B0E], GAME_SITUATION_ROW),
        YARD_LINE_AT=cell(situation[0x011B6A], GAME_SITUATION_ROW),
        BALL_SIDE_AT=cell(situation[0x011B9A], GAME_SITUATION_ROW),
        PERIOD_AT=cell(situation[0x011BDA], GAME_SITUATION_ROW),
        LETTER_AT=cell(situation[0x011C30], GAME_SITUATION_ROW),
        FIRST_SELECTION=SELECTION_RECORDS[0], SECOND_SELECTION=SELECTION_RECORDS[1],
        FIRST_ENTRIES_AT=cell(entries_column, entries_row + 14),
        SECOND_ENTRIES_AT=cell(entries_column, entries_row), ENTRY_TILE_STEP=ENTRY_TILE_STEP,
        COUNT_AT=cell(count_at[1], count_at[2]), POINTS_AT=cell(points_at[1], points_at[2]),
        PICTURE_AT=cell(picture_at[1], picture_at[2]), STRIP_AT=cell(strip_at[1], strip_at[2])))


def selection_rebuild(img):
    """The routine and the checks of the data it relies on."""
    word_at = lambda a: img.data[a] << 8 | img.data[a + 1]  # noqa: E731
    long_at = lambda a: int.from_bytes(img.data[a:a + 4], 'big')  # noqa: E731
    assert img.data[SELECTION_FONT[1]:SELECTION_FONT[1] + 8] == IDENTITY_COLOUR_MAP
    assert rom.kWindowTiles == rom.kSelectionSprites + 8
    blocks = [SELECTION_BACKGROUND_BLOCK, PANEL_BLOCK, SELECTION_FONT[0], rom.kWindowTiles]
    for t in range(ALL_TEAMS):
        data = long_at(rom.kTeamTable + 4 * t)
        assert word_at(data + 6) == 0, t     # no suffix to draw
        blocks.append(long_at(rom.kTeamPictureTable + 4 * word_at(data + 8)) + 8)
    for at in blocks:
        assert word_at(at) < 0x8000, hex(at)  # raw tiles
    code = selection_rebuild_code(img)
    assert not any(img.data[SELECTION_REBUILD:code.end()])
    img.words(SELECTION_REBUILD, code.words)
    return code.end()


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
    at = rom.kSelectionSprites
    assert not any(img.data[at:CURSOR_SPRITES_END])
    end = bank.write(img, at)
    img.put16(at + 8, len(bank.tiles) // 32)
    assert end <= CURSOR_SPRITES_END, hex(end)
