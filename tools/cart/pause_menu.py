"""The pause menu's backdrop: its layout and records, the field picture, the
box frame and its colour maps, and the image's own code behind the menu
(the field's colours back, the field picture rebuilt)."""

import asm68k
from field import FIELD_LAYOUT, FIELD_PALETTES
from game_map import SYMBOLS, rom
from image import LETTER, LETTER_SHADOW, SYNTHETIC_CODE, blank_canvas, fill_rect, tiles_of
from setup_menu import MENU_PLANE_A, MENU_PLANE_B
from teams import SWAPPED_COLOUR_TEAMS
from texts import SCREEN_TEXTS


# ---------------------------------------------------------------------------
# The pause menu's backdrop: its VDP layout and the cursor places of its
# inline records. The backdrop clears no video memory: it fills one plane's
# 40 x 28 cells and draws over the other, so whatever it leaves uncovered
# shows what the screen before it left there. Plane B is scrolled 320
# pixels (its columns 40-79 in view), which needs planes 128 cells wide:
# the field scene's layout, so the pause menu's planes are the field's.
#   - the 40 x 28 clearing on plane A from the top left;
#   - the field picture's one-cell window (drawn for its palettes) and the
#     screen picture right of the view on plane A (column 64);
#   - the field picture, 40 columns by its map's rows, on plane B from
#     column 40 (in view through the scroll);
#   - the list's box where its own lead string puts it, on plane A.
PAUSE_LAYOUT = 0x00F0D0
PAUSE_PLACES = (
    (0x00F12A, (0xF8, 0, MENU_PLANE_A, 0, 0, 0)),     # the clearing
    (0x00F150, (0xF8, 0, MENU_PLANE_A, 0, 64, 0)),    # the palettes' cell
    (0x00F190, (0xF8, 0, MENU_PLANE_B, 0, 40, 0)),    # the field picture
    (0x00F1E4, (0xF8, 0, MENU_PLANE_A, 0, 64, 1)),    # the screen picture
)


# The field picture that the pause menu draws behind its list (and the
# pre-game sequence slides into view): a map of 60 x 28 cells, the first 40
# columns the pause menu's window and the last 20 the pre-game sequence's
# second one. A field seen from above: an end zone of five columns at each
# end, the grass between them in bands of five columns, light and dark in
# turn, each band starting with a white line. Its cells take palette line 1
# and its two palette lines (the ones the drawings load) are alike, so
# that the letters and boxes over it on line 0 keep their colours 14 and
# 15 and colour 7 of line 0, which the pause menu replaces by the first
# team's colour, is none of the picture's.
FIELD_MAP_SIZE = (60, 28)
FIELD_PICTURE_COLOURS = {1: 0x00A0, 2: 0x0060, 3: 0x0A22, LETTER_SHADOW: 0x0222, LETTER: 0x0EEE}
FIELD_END_ZONE, FIELD_BAND = 5, 5

# The box frame that the list menus and the banner panels draw their boxes
# from: its two tiles (the border, in the letters' white, and the inside, in
# their dark shadow colour) from +10, then its map of 3 x 3 cells, the
# border all round the inside; its palette offset names the field scene's
# line of the third category (the boxes take the palette line of the text
# attribute and load no palette). The clock digits follow at $0A8D84, so the
# whole resource stays within the 124 bytes before them.
BOX_FRAME_END = rom.kClockDigits
BOX_FRAME_CELLS = (0, 0, 0, 0, 1, 0, 0, 0, 0)


# The colour maps behind the seven loads of the box frame's tiles (the front
# end, the set-up menu, the pre-game sequence, the pause menu, a team page
# and two banner screens): the identity, every colour kept.
BOX_FRAME_COLOUR_MAPS = (0x00F21E, 0x01398E, 0x0159A2, 0x015FB4, 0x0225E8, 0x022812, 0x02384E)
IDENTITY_COLOUR_MAP = bytes(range(0x01, 0x100, 0x22))


def box_frame_colour_maps(img):
    for at in BOX_FRAME_COLOUR_MAPS:
        assert not any(img.data[at:at + 8]), hex(at)
        img.data[at:at + 8] = IDENTITY_COLOUR_MAP


# The way back from the pause menu. Behind the menu's last graphics load
# (the field's tiles from tile 28 on, as the field scene's set-up loads
# them) the game leaves the code up to the return to the main loop to the
# interpreter: $00F092-$00F0C9, 56 bytes. The image's code puts back what
# the field needs through the game's data and flags (this image holds no
# code of the game's routines for it to call), and returns with the stack
# as the menu left it:
#   - the menu request (bit 3 of $FFDC60) cleared, so that play goes on;
#   - the palette buffer as the field scene's palette set-up makes it (by
#     the image's own routine FIELD_SCENE_PALETTE), and a fade in over 28
#     frames (as the end-of-period field reload starts one);
#   - the top overlay marked open over all 28 rows, so that its close
#     rebuilds the field picture on both planes and the scroll fill runs;
#     during a play (bit 2 of $FFDC58 clear) the image's routine
#     FIELD_SCENE_SCROLLS goes on: the banner time 9 makes the next banner
#     step close it, the strip's drawn scroll $8000 has the field strip
#     painted and uploaded again (the menu's fonts lay over its tiles), and
#     the field scene's scrolling, which the menu's VDP set-up reset, is
#     set again as the field's scroll set-up sets it: both planes'
#     vertical scroll 0 and 32, per-line horizontal scroll (register 11
#     $03). Between plays the image's routine SELECTION_REBUILD draws
#     the selection screen again (below, with the selection screen), and
#     the overlay's close waits (the next play's field reload closes an
#     open overlay when it draws the banner).
# The field scene's colours, as its palette set-up makes them for the
# game's two teams: line 0 the field set's line with the first team's
# colour as colour 13 (in the season's final the fixed colour 48), lines 2
# and 3 the two teams' colour lines (the first team's variant by its
# number, the second the other); line 1, which the field's set-up leaves to
# the banner screens, the field picture's, which stays in view where the
# field does not cover plane B. Lines 0 and 1 come from FIELD_SCENE_COLOURS.
PAUSE_MENU_REST = (0x00F092, 0x00F0CA)
FIELD_SCENE_COLOURS = SYNTHETIC_CODE + 0xF00     # clear of the image's code before it
FIELD_SCENE_PALETTE = SYNTHETIC_CODE + 0xE00
FIELD_PICTURE_LINE = 1
FIELD_SET_LINE = FIELD_PALETTES[0][0]
FIELD_SCENE_SCROLLS = FIELD_SCENE_PALETTE + 0xCC  # behind the palette routine
SELECTION_REBUILD = SYNTHETIC_CODE + 0x6000       # the selection screen drawn again
PAUSE_MENU_CODE = """
        BCLR    #3,kMenuFlags.w
        JSR     FIELD_SCENE_PALETTE
        MOVEQ   #28,D1
        MOVE.W  D1,kPaletteFadeCounter.w
        MOVE.W  D1,kOverlayRows.w
        BTST    #2,kGameState.w
        BNE.S   between_plays
        JMP     FIELD_SCENE_SCROLLS
between_plays:
        JMP     SELECTION_REBUILD
""" + 7 * """        NOP
"""

# The rest of the way back during a play (D0 and A0 used; its RTS returns
# to the main loop).
FIELD_SCENE_SCROLLS_CODE = """
        MOVE.W  #9,kBannerTime.w
        MOVE.W  #$8000,kStripDrawnScroll.w
        BSET    #4,kDisplayFlags.w
        LEA     kVdpData,A0
        MOVE.L  #$40000010,4(A0)        ; VSRAM write at 0
        MOVEQ   #32,D0
        MOVE.L  D0,(A0)
        MOVE.W  #$8B03,4(A0)
        BCLR    #4,kDisplayFlags.w
        RTS
"""

# The field scene's palette buffer for the game's teams (D0-D2, A0, A1
# used; D2 kept).
FIELD_SCENE_PALETTE_CODE = """
        MOVE.L  D2,-(SP)
        LEA     FIELD_SCENE_COLOURS,A0
        LEA     kPaletteBuffer.w,A1
        MOVEQ   #15,D0
lines:  MOVE.L  (A0)+,(A1)+             ; lines 0 and 1
        DBF     D0,lines
        MOVE.W  kTeamNumberSide1.w,D0   ; the first team: its data
        BSR     data
        MOVE.W  8(A0),D0
        ADD.W   D0,D0
        LEA     kTeamColours,A0
        MOVE.W  0(A0,D0.W),D0
        TST.W   kSetupMode.w            ; the mode
        BEQ.S   own
        CMPI.W  #21,kCurrentRound.w     ; the round
        BNE.S   own
        MOVEQ   #48,D0                  ; the final's colour
own:    ADD.W   D0,D0
        MOVE.W  D0,D1
        ANDI.W  #$F0,D1
        MOVE.W  D0,D2
        ANDI.W  #$F,D2
        LSL.W   #8,D2
        ANDI.W  #$F00,D0
        LSR.W   #8,D0
        OR.W    D2,D0
        OR.W    D1,D0
        MOVE.W  D0,kPaletteBuffer+26.w  ; colour 13 of line 0
        MOVEQ   #32,D1
        MOVE.W  kTeamNumberSide1.w,D0
        LEA     swapped,A0
        MOVEQ   #5,D2
swap_test:
        CMP.B   (A0)+,D0
        DBEQ    D2,swap_test
        BEQ.S   variant
        MOVEQ   #0,D1
variant:
        BSR     line
        LEA     kPaletteBuffer+64.w,A1
        BSR     copy                    ; line 2
        MOVE.W  kTeamNumberSide2.w,D0   ; the second team
        EORI.W  #32,D1
        BSR     line
        LEA     kPaletteBuffer+96.w,A1
        BSR     copy                    ; line 3
        MOVE.L  (SP)+,D2
        RTS
; D0.w a team number: A0 its data (D0 used).
data:   ADD.W   D0,D0
        ADD.W   D0,D0
        LEA     kTeamTable,A0
        MOVEA.L 0(A0,D0.W),A0
        RTS
; D0.w a team number, D1.w 0 or 32: A0 that half of its colour pair.
line:   BSR     data
        MOVE.W  8(A0),D0
        LSL.W   #6,D0
        LEA     kTeamPalettes,A0
        ADDA.W  D0,A0
        ADDA.W  D1,A0
        RTS
; A colour line from A0 to A1 (D0 used).
copy:   MOVEQ   #7,D0
copy_long:
        MOVE.L  (A0)+,(A1)+
        DBF     D0,copy_long
        RTS
swapped:
        DC.B    %s
""" % ','.join(str(t) for t in SWAPPED_COLOUR_TEAMS)
CODE_SYMBOLS = dict(
    SYMBOLS,
    FIELD_SCENE_PALETTE=FIELD_SCENE_PALETTE,
    FIELD_SCENE_SCROLLS=FIELD_SCENE_SCROLLS, FIELD_SCENE_COLOURS=FIELD_SCENE_COLOURS,
    SELECTION_REBUILD=SELECTION_REBUILD)


def pause_menu_way_back(img):
    at, end = PAUSE_MENU_REST
    assert img.code(at, PAUSE_MENU_CODE, **CODE_SYMBOLS).end() == end
    word = lambda a: img.data[a] << 8 | img.data[a + 1]  # noqa: E731
    line0 = [word(FIELD_SET_LINE + 2 * n) for n in range(16)]
    field = rom.kFixedSecondPalette  # the field picture
    picture = field + int.from_bytes(img.data[field:field + 4], 'big')
    line1 = [word(picture + 32 * FIELD_PICTURE_LINE + 2 * n) for n in range(16)]
    assert not any(img.data[FIELD_SCENE_COLOURS:FIELD_SCENE_COLOURS + 64])
    img.words(FIELD_SCENE_COLOURS, line0 + line1)
    for at, code, end in ((FIELD_SCENE_PALETTE, FIELD_SCENE_PALETTE_CODE, FIELD_SCENE_SCROLLS),
                          (FIELD_SCENE_SCROLLS, FIELD_SCENE_SCROLLS_CODE, FIELD_SCENE_COLOURS)):
        code = asm68k.Listing(at, code, CODE_SYMBOLS)
        assert code.end() <= end and not any(img.data[at:code.end()])
        img.words(at, code.words)


def field_picture(img):
    r = rom.kFixedSecondPalette
    tiles = []
    for light, line in ((True, False), (False, False), (True, True), (False, True)):
        c = blank_canvas(8, 8)
        fill_rect(c, 0, 0, 7, 7, 1 if light else 2)
        if line:
            fill_rect(c, 0, 0, 1, 7, LETTER)
        tiles.append(c)
    end_zone = blank_canvas(8, 8)
    fill_rect(end_zone, 0, 0, 7, 7, 3)
    tiles.append(end_zone)
    img.put16(r + 8, len(tiles))
    for n, c in enumerate(tiles):
        img.data[r + 10 + 32 * n:r + 42 + 32 * n] = tiles_of(c)
    width, height = FIELD_MAP_SIZE

    def cell(x):
        if x < FIELD_END_ZONE or x >= width - FIELD_END_ZONE:
            return len(tiles) - 1
        band, at = divmod(x - FIELD_END_ZONE, FIELD_BAND)
        return band % 2 + (2 if at == 0 else 0)
    at = 10 + 32 * len(tiles)
    img.put32(r + 4, at)
    img.words(r + at, [width, height] + [FIELD_PICTURE_LINE << 13 | cell(x)
                                         for _ in range(height) for x in range(width)])
    at += 4 + 2 * width * height
    img.put32(r, at)
    for n in range(32):
        img.put16(r + at + 2 * n, FIELD_PICTURE_COLOURS.get(n % 16, 0))


def box_frame(img):
    r = rom.kBorderTiles
    assert not any(img.data[r:BOX_FRAME_END])
    border, inside = blank_canvas(8, 8), blank_canvas(8, 8)
    fill_rect(border, 0, 0, 7, 7, LETTER)
    fill_rect(inside, 0, 0, 7, 7, LETTER_SHADOW)
    img.put32(r, FIELD_PALETTES[1][0] - r)
    img.put16(r + 8, 2)
    img.data[r + 10:r + 74] = tiles_of(border) + tiles_of(inside)
    img.put32(r + 4, 74)
    img.words(r + 74, (3, 3) + BOX_FRAME_CELLS)
    assert r + 74 + 4 + 2 * len(BOX_FRAME_CELLS) <= BOX_FRAME_END


def pause_menu_layout(img):
    img.words(PAUSE_LAYOUT, FIELD_LAYOUT[1])
    img.records(SCREEN_TEXTS, PAUSE_PLACES)
    field_picture(img)
    box_frame(img)
    box_frame_colour_maps(img)
    pause_menu_way_back(img)
