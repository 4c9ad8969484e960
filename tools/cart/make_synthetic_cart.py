#!/usr/bin/env python3
"""Builds a synthetic 2 MiB cartridge image for whole-program runs.

The image carries no byte of the real cartridge. It holds what the native
game needs to get through start-up into its main flow:
  - the vectors (stack $FFFFFDC0, reset $000200, vertical blank handler);
  - the start-up table at $00028E with the hardware addresses the reset
    routine writes through, so its bus-grant poll ends at once;
  - the sound driver (tools/cart/z80_sound_driver.py) at $025576, which the
    game's load routine copies into Z80 RAM, so the mailbox finds the
    driver's streaming target word and never waits;
  - no stand-in for any game routine (every one the run reaches is
    native); the only 68000 code of its own is the exception handlers
    and the handler of the list entry that the interval screen's list names;
  - the opening record of the score line's text at $01B7E4, so the
    inline append behind it returns to the routine that follows;
  - for the field-picture choice, one picture in both of its picture tables
    (category 0, selector 0, as zero-filled team data give);
  - what the native front end reads: its VDP layout blocks, its inline
    texts (their length words, spaces for characters), and pictures of one
    cell without tiles wherever its start-up and restart sequences, its
    screen set-up and its screen scripts draw, and sound sequences that end
    at once for the sounds they request;
  - what the native set-up menu reads: its inline texts and value lists,
    the limits of its settings (28 teams), the clock words, the 28 league
    teams' data and the pictures it draws, so a run can start a game from it;
  - short screen scripts (a picture or frame 0, then an end byte) for the
    script engine's start, idle, random and frame-loop scripts, so that
    no step runs on through the image looking for an end byte;
  - what the native controller set-up screen reads: its inline texts and
    the pad picture, so a Start press ends it;
  - what the native interval screen before the game reads: its inline
    texts, the list-menu service's inline texts and a list of one entry
    at $01999E, so a Start press on the list ends the screen;
  - every inline record behind the game's text, append and banner calls
    (records of spaces as long as the stretch up to the routine behind
    them), its inline VDP set-up blocks, and pictures of one cell for the
    field scene and the season screens;
  - the pre-game sequence's layout, the places of its drawings, its
    pictures (the banner, the call of the coin toss, the outcomes, the
    spinning coin), its prompts and the kick-off choice list's entries;
  - the text interpreter's nine commands, the two sides' kick-off choice
    list, the players' behaviour handlers, the ball-state handlers, the
    field strip's row painters and shade table, the banner kinds, an empty
    scenery list and the field's plane rows, so that a game runs from the
    kick-off choice into live play;
  - pictures with a tile and colours of their own, and colours for the
    field scene and the teams, so that every screen shows its own picture;
  - the pad step's routine pairs behind its calls, so that pads play the
    players and the between-play controller assignment gives them theirs;
  - the plays: both sides' entry lists, the entry table, the entries'
    layouts, behaviour runs and personnel, and both teams' players,
    so that the kick-off's fixed entries lay both sides out and the play
    starts;
  - the eight directions: their vectors and run vectors, the speed
    limits, the pad's direction table and the vector-to-direction table;
  - small code of the image's own where the game leaves code behind inline
    data to the interpreter (the rules' continuations), each returning as
    the game expects;
  - the battery RAM declaration of the header (odd bytes, $200001 to
    $203FFF), so that the season kept there lasts from run to run;
  - the league: ten schedules in which every team plays each round, the
    computer's points and the teams' ratings, the teams' groups, the
    standings' group titles, the round screen's bracket titles, the bracket
    screen's texts and name places, and the two season notices of the
    set-up menu with the image's own code behind each, so that a season
    runs from its first round to the final;
  - the field's sprites: the frame bank (players in eight facings and
    every pose, the ball, its shadow, the markers, the goal posts and the
    pylons), the animation table, the tile counts of the sprite sizes, the
    set-up tables of the field objects and the markers, the end-zone props,
    the marker numbers' glyphs, the perspective table, the team palettes
    and the field scene's VDP layout, so that the players show on the
    field in live play;
  - the field's ground: the stripe kinds, the row patterns and the row
    masks of the tile strip (grass, a line every ten yards, end zones in
    the first team's colour);
  - the lettering: the one-cell, tall and large fonts with the large
    characters' width table, the selection screen's panel sheet of large
    digits and small pictures, the colour maps behind the font loads, a
    few words in the texts that name teams, groups and rounds, and the
    set-up menu's selection bar, so that the text routines draw readable
    letters and digits;
  - the field scene's display pictures (the gauge, the substitute display,
    the timed picture, the period indicator), the clocks' places and their
    digits;
  - what the game reads after a period's last whistle and in the pause
    menu: the period texts of the end-of-period banner, the interval
    screen's list after the game, the pause menu's list and the image's
    own code behind the menu, and the record the controller set-up screen
    prints after the set-up menu's hidden button sequence, so that a game
    ends at the set-up menu again, goes into its extra period when tied,
    and comes back from the pause menu;
  - the presentation after a final won on the pads: its VDP layout words,
    its two pictures and the image's own code behind the layout words (the
    game leaves it to the interpreter), so that the screen shows in the
    winner's colours and Start on a pad ends it;
  - the pause menu's backdrop: the field picture it draws (60 x 28 cells),
    the box frame that the list menus and banner panels draw their boxes
    from, the identity colour maps behind the frame's seven loads, and the
    image's own code behind the menu that gives the field its colours back
    and has the field picture rebuilt;
  - zero-filled graphics, text and data tables (a zero count or an empty
    string wherever the game reads one);
  - the last four bytes set so that the image's CRC-32 is the build's
    expected constant.

usage: make_synthetic_cart.py OUTPUT.bin --crc XXXXXXXX
"""
import argparse
import math
import os
import sys
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import z80_sound_driver  # noqa: E402

SIZE = 0x200000
STACK_TOP = 0xFFFFFDC0
RESET = 0x000200
START_TABLE = 0x00028E
FRAME_COUNTER = 0xB016        # absolute short address $FFB016
SYNTHETIC_CODE = 0x1F0000     # the image's own code, far from every routine
VBLANK_HANDLER = SYNTHETIC_CODE

RTS = (0x4E75,)
LEVEL5_VECTOR = 0x000074
LEVEL5_HANDLER = 0x0000FC
PICTURE_MAP = 42
PICTURE_PALETTE = 48


FIELD_PICTURE = 0x18B0E8
FIELD_PICTURE_TABLES = (0x01420C, 0x014224)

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
FRONT_END_DEEP_PICTURES = ((0x0CD9D8, 6, 14), (0x0D421E, 6, 9))
# The start-up's and the restart's animations draw step k from the rows
# below the earlier steps' over the map's width, at fixed places: their
# maps hold every step's rows, as wide as fits the 40 columns from the
# animation's column (the start-up's two from column 10, 20 wide, the
# restart's second from column 18, 4 wide, centred) or, for the restart's
# first (column 7, 336 rows), the ROM before the next picture.
FRONT_END_ANIMATIONS = ((0x0C5972, 20, 20 * 8), (0x0C7A2E, 20, 10 * 5),
                        (0x0BFB1A, 14, 28 * 12), (0x0C213E, 4, 35 * 7))
# The text the closing's box types (28 x 5 cells, from its second row):
# two lines, ended by the end byte, with no pause, so that it is typed at
# once and the closing ends on its 60th frame as an empty text made it.
CLOSING_TEXT = (0x0A8806, b'THE SEASON STARTS\rTHE TEAMS TAKE THE FIELD\0')
# Its inline texts: address and length.
INLINE_TEXTS = tuple((a, 8) for a in (
    0x024050, 0x02408A, 0x0240B8, 0x02420A, 0x02423A,            # start-up
    0x0242A4, 0x0242D8, 0x02430A, 0x024338, 0x024358, 0x0243EC,  # restart
    0x024500, 0x02453C, 0x024652,                                # restart, closing
    0x02388A, 0x0238AC, 0x0238D8, 0x023904, 0x023938, 0x023978,  # screen set-up
    0x0235D4, 0x023646, 0x023678, 0x0236AE)) + ((0x024682, 6),)  # scripts, closing
# Every picture_resource it draws, and the screen scripts' picture table.
PICTURES = (0x0C5972, 0x0C7A2E, 0x153722, 0x0BFB1A, 0x0C213E, 0x0C4C70,
            0x0C8FCE, 0x0CD83C, 0x0CD9D8, 0x0D421E, FIELD_PICTURE,
            # the pre-game sequence, the coin toss and the kick-off screens
            0x1743D0, 0x179FFE, 0x16C814, 0x170D1C, 0x16DCEE, 0x17D494,
            # the field scene's panels and frames
            0x0AB9D6, 0x0AACC8, 0x144884, 0x0A9280, 0x1497F8, 0x14C6A6,
            # the season, league, comparison and selection screens
            0x1A794E, 0x1A1F2C, 0x14951A, 0x1999D0, 0x1486A4, 0x1A5FA2,
            0x19DD5E, 0x1968CA, 0x147CAE, 0x0B2C10, 0x0BB1BE)
SCRIPT_PICTURES = 0x02370A
# The screen scripts: the one the screen set-up starts both channels on,
# the idle script, the six random scripts behind it, the frame loop.
SHORT_SCRIPT = (0x00, 0x80)
START_SCRIPT = 0x0239B8
IDLE_SCRIPT = 0x023768
RANDOM_SCRIPTS = 0x02376A
FRAME_LOOP_SCRIPT = 0x0237AB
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
PANEL_PICTURE = 0x0D421E
PANEL_TILES = 3
FRAME_SHEET = 0x0CD9D8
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
SOUND_DATA = 0x09C660
SOUND_NUMBERS = 0x59
END_SEQUENCE = SYNTHETIC_CODE + 0x200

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
MENU_LISTS = ((0x01563A, 6), (0x0157B6, 4), (0x015884, 6))  # 6-byte records
# Their words: the six modes, the values of the settings of lines 3 and 4.
MENU_VALUE_NAMES = (('GAME', 'GOON', 'NEW', 'MD 3', 'MD 4', 'MD 5'),
                    ('ONE', 'TWO', 'THRE', 'FOUR'),
                    ('DRY', 'WET', 'MUD', 'SNOW', 'ICE', 'WIND'))
# The mode line's texts in the season's next game (mode 1), printed from
# column 18 in place of the mode's name: a league round's, a play-off
# round's.
SEASON_MODE_TEXTS = ((0x015612, 'SEASON GAME'), (0x015626, 'PLAYOFF GAME'))
MENU_VDP_WORDS = 0x015936
MENU_LIMITS = (0x01591A, (6, 28, 28, 4, 6, 1, 1, 1))
MENU_CLOCKS = (0x014DF6, (60, 120, 180, 240))
TEAM_TABLE = 0x0024D8
TEAM_DATA = 0x180000        # a team every 128 bytes: texts at +16, players at +64
TEAMS = 28  # the league
TEAM_SIZE = 128
PLAYERS = 16
PLAYER_RECORD = (0x28, 0x77, 0x77, 0x77)
TEAM_PICTURES = 0x157932
MENU_PICTURES = (0x1973B8, 0x1937BC, 0x190000)
TEAM_PICTURE = 0x190000
# The pictures the menus draw in windows: the menu background (windows up
# to column 36 and row 24), the team pictures (6 x 6 and a strip of rows 6
# and 7) and the picture of the team record page and the standings' header
# (rows 4 to 7, rows 8 to 10), as map sizes.
MENU_MAP_SIZES = {0x1973B8: (40, 28), 0x1937BC: (32, 12), 0x190000: (8, 8)}
# The selection bar (also the mark of two league pages): a map one row of
# fifteen cells, an end cell at each side (the right one the left one
# flipped) and the middle between, its two tiles colour 13 inside a rim of
# colour 14. The menu draws it in three windows, the last from column 1 to
# the end of the row (width less one cells): at columns 4-17, 18-21 and
# 22-35, the 32 columns the marker's background windows draw back when the
# selection moves (sixteen cells left the bar's end at column 36 on every
# row it had been on); its resource ends before the picture 168 bytes on.
SELECTION_BAR = (0x1A5EFA, 15, 0x1A5FA2)
TEXT_COMMANDS = 0x014950
# By command byte: $00 (a pad byte, which takes no argument: the cursor's
# cell re-addressed), $FF row, $FE column, $FD attribute, $FC plane,
# $FB style, $FA column step, $F9 row step, $F8 all five at once.
TEXT_COMMAND_ROUTINES = (0x01CAAE, 0x0149BE, 0x0149AE, 0x01499E, 0x014988, 0x0149EE,
                         0x0149CE, 0x0149DE, 0x014974)

# The controller set-up screen: its inline texts and the pad picture.
CONTROLLER_TEXTS = ((0x023294, 8), (0x0232CA, 8), (0x0232E2, 26), (0x02331C, 38),
                    (0x023354, 18), (0x023374, 8))
# The pad picture: a band a controller, three rows each (the screen
# scrolls 24 lines a controller from line 104), half of its rows drawn
# without the four-pad adapter; its cells on palette line 1, the line the
# screen loads from it (on line 0 it showed in the menu background's
# colours, as if not drawn).
PAD_PICTURE = 0x168408
PAD_BAND_ROWS, PADS = 3, 4
PAD_MAP_SIZE = (16, PAD_BAND_ROWS * PADS)
PAD_PALETTE_LINE = 0x2000   # palette line 1 in a cell word

# The interval screen: its three inline texts and the list shown before
# the game, between the halves and before the extra period. The screen
# hides entries by a mask: before the game entries 3 and 5, between
# periods entries 0-2; entry 7 when no season is played, entry 6 also
# until the season's closing rounds. So the list has eight entries: the
# game's start (0), two pages before it (1, 2), play going on (3), the
# teams' figures (4, every time), the drive (5, between periods only),
# the play-offs (6) and the season's table (7). Every mask leaves three
# to six entries; the box shows five rows (the service's marks of more
# items above and below land on its corners at five rows), on plane A
# (plane B is scrolled out of the view) at column 12, row 18. The first
# and the fourth entry close the menu as Start does; the pages the others
# name are not on this cartridge: choosing one keeps the menu, which the
# service draws again (the common exit that returns with Z clear).
INTERVAL_TEXTS = ((0x019806, 8), (0x01981C, 6), (0x01989A, 8))
INTERVAL_LIST = 0x01999E
INTERVAL_LIST_END = 0x019A72  # the after-game list follows
INTERVAL_BOX = (12, 18)
INTERVAL_WIDTH, INTERVAL_ROWS = 14, 5
STAY_IN_MENU = 0x017142
# Two of the screen's inline texts place the cursor: the one before the
# box (30 x 8 cells) at its top-left cell, on plane A at column 2, row 2,
# so that the box frames the typed text's 28 x 5 cells at column 3, row 3;
# the one before the clearing (40 x 10 cells) at column 0 of the box's
# first row, so that the list comes up with the box cleared away.
INTERVAL_BOX_PLACES = ((0x019806, (0xFC, 0x01, 0xFE, 2, 0xFF, 2)),
                       (0x01989A, (0xFC, 0x01, 0xFE, 0, 0xFF, 2)))
CLOSE_MENU = SYNTHETIC_CODE + 0x300
INTERVAL_ENTRIES = ((b'KICK OFF', CLOSE_MENU), (b'PLAYBOOK', STAY_IN_MENU),
                    (b'OPTIONS\0', STAY_IN_MENU), (b'PLAY ON\0', CLOSE_MENU),
                    (b'TEAM STATS', STAY_IN_MENU), (b'DRIVE LOG\0', STAY_IN_MENU),
                    (b'PLAY-OFFS\0', STAY_IN_MENU), (b'STANDINGS\0', STAY_IN_MENU))
CHOICE_LIST = 0x0140D4
CHOICE_HANDLERS = (0x013FEC, 0x013FF4, 0x014080, 0x014088)

# The inline records behind the text calls of the other screens (league
# pages, pre-game sequence, coin toss, panels, band, drives, team strips,
# display panels and pictures, the closing screens and the report), each as
# long as the stretch up to the routine that runs behind it.
SCREEN_TEXTS = (
    (0x013252, 8), (0x01326E, 8), (0x0132A8, 8), (0x0132DA, 58), (0x013496, 8),
    (0x013538, 28), (0x0135F2, 6),
    (0x0139CC, 8), (0x0139EE, 8), (0x013A2E, 8), (0x013A66, 8), (0x013B80, 8),
    (0x013DB6, 8), (0x013E70, 8), (0x013ED4, 8), (0x013EF4, 8), (0x013F22, 8),
    (0x013F3A, 8), (0x013F6A, 20), (0x014020, 8),
    (0x0142CC, 8), (0x0142EC, 8), (0x014326, 8), (0x01435A, 8), (0x01438E, 8),
    (0x0143C0, 8), (0x01441E, 8), (0x01444E, 8), (0x014464, 4), (0x014486, 8),
    (0x0144E0, 8), (0x014514, 8), (0x01452A, 4), (0x014AC6, 8),
    (0x01658E, 10), (0x0165DA, 20), (0x01666C, 24), (0x016698, 6), (0x016804, 8),
    (0x016834, 8), (0x016864, 10), (0x0168F6, 8), (0x0169DA, 8),
    (0x0225F4, 8), (0x022608, 8), (0x02261C, 8), (0x022648, 8), (0x0226F8, 8),
    (0x022740, 8), (0x02275C, 8), (0x022792, 8), (0x02281E, 8), (0x022842, 8),
    (0x023A1C, 8), (0x023A4C, 8), (0x024988, 6), (0x02499E, 20), (0x024A2C, 6),
    # the pause menu, the between-play selection screen and its panels
    (0x00F12A, 8), (0x00F150, 8), (0x00F190, 8), (0x00F1E4, 8),
    (0x010CFE, 8), (0x010D1A, 8), (0x010ED4, 8), (0x010F22, 8), (0x0116EE, 8),
    (0x011712, 8), (0x01177C, 8), (0x0117C8, 8), (0x0117FC, 8), (0x011990, 8),
    (0x01185E, 8), (0x0119F2, 8), (0x0118D4, 8), (0x011A68, 8), (0x0118EE, 4),
    (0x011A82, 4), (0x011910, 8), (0x01195C, 8), (0x011AB4, 8), (0x011B0E, 8),
    (0x011B6A, 8), (0x011B9A, 8), (0x011BDA, 8), (0x011C30, 8),
    # the pick and kick-off screens, the comparison and rating pages
    (0x013A9A, 8), (0x013AD2, 8), (0x013BB6, 8), (0x013BF4, 8), (0x013CF8, 8),
    (0x013D10, 8), (0x013D34, 36), (0x013DE8, 8), (0x013E34, 8), (0x014038, 8),
    (0x014068, 20), (0x014556, 8), (0x01458E, 8), (0x014620, 8), (0x014672, 8),
    # the menu pages, the text box and the bracket screen
    (0x0161D8, 8), (0x0161F0, 40), (0x016248, 30), (0x016378, 8), (0x016390, 8),
    (0x0178F2, 8), (0x017908, 6), (0x019BC6, 8), (0x019BE2, 8))
# The records that the announcements, the clock texts and the score line
# append to the banner text (each behind its call).
APPENDED_TEXTS = (
    (0x01A448, 6), (0x01A8E4, 4), (0x01A8F0, 34), (0x01A98C, 12), (0x01A9AA, 4),
    (0x01A9C4, 14), (0x01A9D8, 4), (0x01A9FC, 12), (0x01AA0E, 12), (0x01AA28, 6),
    (0x01AA3C, 8), (0x01AA50, 4), (0x01AA60, 12), (0x01AA72, 10), (0x01AA9C, 12),
    (0x01AABE, 32), (0x01AAEE, 14), (0x01AB0A, 14), (0x01AB20, 32), (0x01AB66, 4),
    (0x01AB9E, 12), (0x01ABB2, 4), (0x01ABCA, 12), (0x01AC16, 18), (0x01AD34, 4),
    (0x01B804, 4), (0x01B814, 6), (0x01B836, 4), (0x01B884, 6))
# The banners shown from inline data (kind, time, parameter, then the
# record): end of a period, the two-minute warning, delay of game, a penalty.
BANNERS = ((0x01A558, 30), (0x01A66C, 32), (0x01A6CC, 28), (0x01A786, 20))
BANNER_TIME = 120
# The field play's banners, each block behind its call with the kind, time
# and parameter the field code gives them (2, 90 frames, 4) and a record
# as long as the stretch up to the code behind it: the ball ruled dead
# where it lies, the ball changing hands by contact, and the three
# contact outcomes by ball state. Without their length words the banner
# routine would resume inside the block.
FIELD_BANNERS = ((0x01E18C, 20), (0x0211FA, 26), (0x021314, 30), (0x0213D4, 18),
                 (0x021452, 20))
FIELD_BANNER = (2, 90, 4)
# The VDP set-up blocks behind their calls: the pause menu, the between-play
# selection screen, the bracket screen and the field scene.
# The pad step's two routines behind its calls, for a pad of the side in
# possession and for one of the other side: in the live-play frame loop
# and in the between-play controller assignment.
PAD_STEP_ROUTINES = ((0x01D6C6, (0x01D0BE, 0x01D502)), (0x0100BC, (0x0100CE, 0x0100EC)))
INLINE_LAYOUTS = (0x00F0D0, 0x01169A, 0x019B28)
# The end of a play with the ball dead, in the 16 bytes behind the dead
# ball's banner: MOVE.W #120,($E294).W (the play timer); MOVE.W #30,
# ($E3D4).W (the after-play threshold); RTS; and a spare RTS.
DEAD_BALL_PLAY_TIMER = 120
DEAD_BALL_AFTER_PLAY = 30
DEAD_BALL_END = (0x31FC, DEAD_BALL_PLAY_TIMER, 0xE294, 0x31FC, DEAD_BALL_AFTER_PLAY, 0xE3D4) + RTS * 2
# Code that the game leaves to the interpreter, in the image's own form:
# behind the time-out text ($01A44E, which drops the team word and returns
# to the check's caller), behind the two-minute warning ($01A68C), behind
# the first announcement's first text ($01A8E8: the builder returns there,
# without the player's number and the second text, whose append routines
# the interpreter cannot call; $01A912: return) and behind a label text of
# the score line ($01B88A).
FLOOR_CODE = (
    (0x01A44E, (0x548F,) + RTS),                           # ADDQ.L #2,A7; RTS
    (0x01A68C, RTS),
    (0x01A8E8, RTS),
    (0x01A912, RTS),
    (0x01B88A, RTS),
    # behind the banner of the ball ruled dead ($01E1A0): the play ends as
    # the other plays that end with the ball dead and this banner do (the
    # kicked ball the receivers touch): the play timer at 120 frames, the
    # after-play step at 30, when the 90 frames of the banner are over;
    # then back to the player's step. Without it nothing ended the play
    # but the players' free play, which sets the timer without the
    # after-play step, so the play was never booked nor announced.
    (0x01E1A0, DEAD_BALL_END),
    # behind the banner of the ball changing hands ($021214): back to the
    # play sequencing
    (0x021214, RTS))


# The forward pass, a play of its own: the second item of the side in
# possession's first sub-list (B in the one-press layout) is entry 3, whose
# first player is the passer (behaviour 30, the pass decision, with a
# behaviour 6 behind it that names him the passer), the others block, the
# receivers after their routes (below). Its receivers are players 1, 10
# and 4, weights 1, 0 and 0, so the decision always draws the first:
# player 1, the left end of the line (the first byte below $80 gives the
# play its property flag, a passing play), whose block has a behaviour 17
# behind it that marks him as the receiver the ball is meant for (he takes
# a ball in his reach for certain). The other plays are as they were: no
# pad reaches that item without B.
# - A player whose roster number is 5 to 9 reaches only to height 5 (a
#   lineman), and a pass comes down to the receiver at about the height it
#   was thrown from (13): the receivers are the ends and a back.
# - The passer lets the ball go on the third frame (frame index 2) of his
#   throwing animation, so it has three: the ball held up twice as long,
#   then the arm forward (the two pictures of the throwing pose).
# - A pass in flight (ball state -17) is a loose ball that the receiver
#   (and anyone else in reach) takes by contact; its handler sends the
#   defence after it and gives the receiver to the pad. The aimed toss's
#   handler (state -13) would test only the toss's target, which for a pass
#   is the snap's: the passer himself.
# - Behaviour 13, which a ball carrier inserts (a pad's C, or the computer
#   when the way ahead is blocked), is the recovery pose of behaviour 14:
#   as the passer it would throw to the receiver numbered by whatever byte
#   the slot in front of his run held (a facing 0..7 from an earlier
#   insert), past the three receivers from 3 on.
PASS_ENTRY = 3
PASS_RECEIVERS = ((1, 1), (10, 0), (4, 0))  # player, weight
# The receivers run their routes downfield before they block: a directed
# run (behaviour 4: the distance in whole units, the direction, no
# fallback) from where they line up. Player 1, the end on the line's
# negative side, goes straight downfield 12 yards; player 10, the other
# end, 12 yards downfield and out toward his side line; player 4, inside
# player 1, 8 yards downfield and out the other way. The passer throws to
# a man on the move, and the pass leads him.
PASS_ROUTES = {1: (4, 96, 0, 0), 10: (4, 96, 1, 0), 4: (4, 64, 7, 0)}
PASS_RUNS = {0: ((30, 0, 0, 0), (6, 0, 0, 0)),
             1: (PASS_ROUTES[1], (10, 0, 0, 0), (17, 0, 0, 0)),
             10: (PASS_ROUTES[10], (10, 0, 0, 0)),
             4: (PASS_ROUTES[4], (10, 0, 0, 0))}
PASS_ANIMATION = 19
PASS_FRAMES = (0, 0, 1)
PASS_FLIGHT_HANDLER = 0x01E3F8
CARRIER_INSERT = 0x020060
# The burst a ball carrier inserts in his run (behaviour 14, its byte 1
# his heading): the timed move in that direction.
CARRIER_BURST = 0x020168


# The players' behaviours by number: standing still (the end of a queue,
# which the snap waits for), going to a point (twice), slot animation,
# directed run, timed wait, idle wander, countdown, the run to the ball's
# aim point, block (twice: the ball carrier's team-mates get the first
# when the ball changes hands, so they block for him instead of running
# at the ball he holds and penning him in), run with the ball, a one-shot
# action, the recovery pose (a ball carrier's insert), the burst (the
# timed move a ball carrier inserts in his heading), the forward pass,
# the kick-off, the holder, the place kick, the run to the ball's aim
# point again (the receiver of a kick or a pass), along with the holder,
# a timed pose, free play, the knock-down (a tackled player is put down
# with it), the knock-down again (a reaction or a lunge hands on to it:
# the diver lies on the ground, and a carrier touched there is stopped at
# once and keeps it, so it must be the handler that ends the play), two
# lunges (the close-range tries of the ball pursuit), the ball pursuit,
# the punt, zone coverage, the pass decision,
# the hand-off, man coverage, the lunge again (the ball pursuit's try at a
# carrier who faces the pursuer; waiting near the spot there advances at
# once back into the pursuit, which tries again at once: the pursuer
# stands in front of a carrier who stands still, never reaches him, and
# the play never ends) and the turn.
BEHAVIOUR_HANDLERS = 0x0A8330
BEHAVIOURS = (0x01B672, 0x01E9F6, 0x01E9F6, 0x01EB50, 0x01EC08, 0x01F0DC, 0x01EBFA,
              0x01EB80, 0x01EDCE, 0x01EEF2, 0x01EEF2, 0x01F876, 0x01FBAC, CARRIER_INSERT,
              CARRIER_BURST, 0x020246, 0x01F160, 0x01F2FC, 0x01F332, 0x01EDCE, 0x020698,
              0x0200B6, 0x01FD4C, 0x01FAA6, 0x01FAA6, 0x01FFCA, 0x01FFCA, 0x0206EA,
              0x01F4BC, 0x020382, 0x01F6EC, 0x01F106, 0x0204FC, 0x01FFCA, 0x0201BA)
assert len(BEHAVIOURS) == 35
# The ball's handlers by state -1, -5, ..., -33: waiting for the snap or the
# kick, loose, placed at the spot (the kick-off), a toss aimed at a player,
# a pass in flight (loose, as above), a kick and a kicked ball in flight,
# dead, a kick at the posts;
# and behind them, for state -37 of the record behind the ball, its step.
BALL_STATE_HANDLERS = 0x0A83BC
BALL_STATES = (0x01B672, 0x01E3F8, 0x01E264, 0x01E350, PASS_FLIGHT_HANDLER, 0x01E608, 0x01E608,
               0x01B672, 0x01E4AE, 0x01DE70)

# The result banner's builders by result code 0 to 8, and the thirteen
# phrases they take words from (records of spaces laid end to end, filling
# the stretch up to the routine behind them).
ANNOUNCEMENT_BUILDERS = (0x01A8B8, (0x01A8DC, 0x01A97C, 0x01AA7E, 0x01AB44, 0x01AB4A, 0x01AB50,
                                    0x01AB60, 0x01ABC2, 0x01ABDE))
ANNOUNCEMENT_PHRASES = (0x01AC3E, 0x01AD2C, 13)

# The inline record behind the slot-reset banner screen's simple-printer
# call: the band of the inset views (drawn at the cursor) on plane A from
# the top left, under the overlay's unscrolled lines. Left as spaces, the
# cursor stayed where the last text had put it (plane B, behind the field
# on plane A), and the band's fill did not show. A position command (the
# negated plane code: 1, plane A, attribute 0), its column and row, a pad.
INSET_BAND_PLACE = (0x02288A, (0x100 - 1, 0, 0, 0))

# The scenes between plays: the handlers and the display routines of the
# eight scene states (the measurement, the crowd reactions, the loss
# scenes, the referee's signals); the gain table of the reactions (whole
# yards at or above which a reaction state starts for either team: a run
# of 30 to 99 yards starts state 1 or 2 by the side in possession; the
# 125 yards that a first down and a touchdown pass start none, nor do
# gains from a loss of 4 yards to 29; a loss of 5 yards or more, the
# turnover on downs' 9 among them, starts state 3 or 4 by the side, which
# the starter's one chance in eight turns into the loss scene 5 or 6);
# their sounds and the random
# sound lists of big gains, losses and result code 3; the reaction's four
# frames and the nine signal sequences, each a picture (the first its own)
# and a few steps of the signal strip.
SCENE_HANDLERS = (0x01BBEC, (0x01BC0C,) + (0x01BCA6,) * 6 + (0x01BD12,))
SCENE_DISPLAYS = (0x0217F0, (0x021810,) + (0x021860,) * 4 + (0x02186A,) * 2 + (0x021810,))
GAIN_REACTIONS = (0x01BBB0, ((100, -1, -1), (30, 1, 2), (-4, -1, -1), (-0x8000, 3, 4),
                            (-0x8000, -1, -1)))
REACTION_SOUNDS = (0x01BBA6, (41, 42, 43, 44, 45))
# Each of the scene states' sounds ends at once, as every sound does, but
# from a sequence of its own (16 bytes apart), so that the slot of the
# sound list that played it keeps telling which one it was: its address
# while it runs, the address behind the end entry once it has ended. They
# lie below the common end sequence, so that an ended slot of theirs is
# chosen before the others, as the first of equal slots was: the sound
# list takes its slots in the same order as with the common sequence.
# State 4's sound, 45, is asked for by the game elsewhere too (a caught
# ball), and so are the loss scenes' sounds 1 and 0 (an incomplete pass,
# the measurement, ...): a sequence of their own, ending at once or
# through a jump, would change the later slot choices or the cycles of the
# slot step, and every game after a catch would go another way. They keep
# the common sequence, reached through its address with a tag in the top
# byte ($40 + the sound number), which the 68000 does not put on its
# address bus: a slot playing one of them holds the tagged address from the
# request to its first step (through the frame step that asked for it),
# and the same free-slot word as any other sound from then on.
SCENE_SOUND_SEQUENCES = 0x1EF000
SCENE_SOUNDS_OWN = 4
TAGGED_SOUNDS = (45, 1, 0)
SOUND_TAG = 0x40
REACTION_SOUND_LISTS = ((0x01BAD8, (46, 47, 48)), (0x01BAE0, (49, 50, 51)), (0x01BAE8, (52, 53)))
SCENE_PICTURE = 0x1F2000
REACTION_FRAMES = 0x01BD02
# The reaction's four frames, one tile each, which the scene loads in turn
# where the banner's box has its tiles (the tile behind the box's first):
# a fan in white on the letters' shadow, arms down in frame 0, level in
# frames 1 and 3, up in frame 2, so that the box's border cheers while the
# scene runs (frames 1, 2, 3, 0, ...).
REACTION_FRAME_TILES = 0x1F2100
REACTION_ARMS = (((2, 3, 2, 5), (5, 3, 5, 5)), ((0, 3, 2, 3), (5, 3, 7, 3)),
                 ((2, 0, 2, 2), (5, 0, 5, 2)), ((0, 3, 2, 3), (5, 3, 7, 3)))
SIGNAL_SEQUENCES = (0x01BD70, (14, 14, 14, 18, 14, 30, 32, 40, 14))
# A reaction scene leaves the picture selector at 1, so that its picture
# screen takes the long at $01BD71: the last three bytes of the first
# sequence's picture address and the high byte (0) of its first step word.
# A picture stands where those bytes point (that address shifted by a
# byte): the reaction's picture.
FIRST_SIGNAL_PICTURE = 0x1F1E40
REACTION_PICTURE = (FIRST_SIGNAL_PICTURE & 0xFFFF) << 8

# The play categories' handlers after a play's statistics, by category
# -8 to 20 in steps of 4: a new drive log (a change of possession), a
# logged kick for a penalty, a run, a pass, a kick, a new drive log after a
# kick-off, and the defence's column for the last two.
CATEGORY_HANDLERS = (0x01B2E0, (0x01B312, 0x01B316, 0x01B348, 0x01B32A, 0x01B316, 0x01B312,
                                0x01B300, 0x01B300))

# The field strip's row painters by painter offset, for ordinary rows and
# for the first row of a band (the shade list is built there and painted in
# the rows above), and a shade table of one entry that ends it.
ROW_PAINTERS = (0x022982, (0x022A96, 0x0229E0, 0x0229AA, 0x022A82, 0x022A40))
BAND_START_PAINTERS = (0x022996, (0x022A96, 0x0229E0, 0x0229AA, 0x022A82, 0x022A0C))
SHADE_TABLE = (0x022A76, (500, 0x2222))

# The banner kinds' screen routines: the framed panel for the messages and
# the scores, then the picture screen and the four overlay screens. Kind 1,
# which the passer's look for a receiver and the marked passer's C put up,
# is the inset-view screen: its views show the play's three receivers, and
# while it is up the passer's pad picks one of them with A, B or C.
BANNER_KINDS = (0x0225A4, (0x0225D4, 0x022880, 0x0225D4, 0x0226C4, 0x022784, 0x0227F6,
                           0x02283E, 0x022880, 0x0225D4, 0x0225D4, 0x0225D4, 0x0225D4))
# The inset-view screen's picture (its map from the text cursor, its tiles
# from the picture tile base, no palette): a band of 40 x 10 cells behind
# the three views, which stand 104 pixels apart and 112 wide, with a rule
# between them and under them. Its first two tiles are the position
# markers the views draw over it: the across marker (a short upright bar)
# and the depth marker (a short level bar); then the band's fill, the rule
# between two views and the rule under them. The animation frames' slots
# follow its tiles.
INSET_PICTURE = 0x0A9280
INSET_MAP = (40, 10)
INSET_RULES = (13, 26)  # the columns of the rules between the views
INSET_FILL, INSET_RULE = 14, 15  # colours of the field scene's line 0
# The field-side scenery list: its first entry stands beyond every scroll
# position, so that both scans stop there.
SCENERY_END = 0x0A86B4 + 12
FAR_ALONG = 0x7FFF
# The field's 28 plane rows: both edge pairs of each row's left half well
# inside the row buffer.
FIELD_ROWS = (0x156C96, 28, (20, 10))

# The field scene's colours: its four palette lines and the fixed line of
# the third category, a pair of lines and a colour word per team colour
# index.
FIELD_PALETTES = ((0x18B048, 4), (0x18B0C8, 1))
TEAM_PALETTES = 0x1571D6
TEAM_COLOURS = 0x022358
TEAM_COLOUR_INDICES = 29

# The plays. Both sides choose from a top list of two items, each leading
# to a sub-list of two items (both in a list's first row; the selection
# screen shows a list's two rows, each in a picture of its own,
# entry_pictures): entry 1 for the side in possession,
# entry 2 for the other; every other entry is one of these two, the kick-off's fixed
# entries 93 (the side in possession, which receives) and 163 (the side not
# in possession, which kicks toward the negative end) excepted. An entry's
# data names its layout block; the data of an entry of the side in
# possession then give its three receivers (a player number in the high
# nibble, a weight in the low one), and both give each of the eleven
# players a run of behaviours: the kicker kicks off and the receivers wait
# for the ball (the kick names the one who fields it); the ball carrier of
# a play runs, the others block; the defence pursues the ball.
TOP_LISTS = ((0x00CB62, 2), (0x00CB8E, 1), (0x00CBBA, 1))  # list, entry
SUB_LISTS = 0x00CBE6
LIST_ITEMS = 2
SUB_LIST_SIZE = 16
ENTRY_TABLE = 0x006742
ENTRIES = 238
ENTRY_DATA = 0x1F1000
OFFENCE_ENTRY, DEFENCE_ENTRY, RECEIVE_ENTRY, KICK_ENTRY = 1, 2, 93, 163
DEFENCE_ENTRIES = (DEFENCE_ENTRY, 111, 115, 160)  # 111, 115 and 160: the other side's fixed ones
# The layout blocks: the two fixed ones the next-play set-up also uses (a
# line of eleven across the field behind the spot, and one ahead of it with
# its first man deep), then the kick-off's: the receivers spread deep
# behind the spot, the kickers in a line just ahead of it, open in the
# middle for the kicker's run at the ball from behind them. Every player's slot animation is pose 0, facing 0.
LAYOUT_BLOCKS_AT = (0x00CE42, 0x00CE9C, 0x00D500, 0x00D560)
PERSONNEL_LIST = 0x00D99A  # roster numbers 0..10
LINES = ((lambda k: (0, -24) if k == 0 else (24 * (k - 5), -16)),
         (lambda k: (0, 240) if k == 0 else (24 * (k - 5), 64)),
         (lambda k: (0, -320) if k == 0 else (32 * (k - 5), -200)),
         (lambda k: (48, 40) if k == 0 else (24 * (k - 6) - 40 if k <= 5 else 24 * (k - 5) + 40, 8)))
# The computer's choice between plays: every situation row (the same catch-all
# first row in all three situation tables) gives the first group of either
# side the weight 1 and the others 0, and every group lists one entry: the
# offence's for the side in possession, the defence's for the other side.
SITUATION_TABLES = (0x0064EE, 0x00636E, 0x00642E)
CHOICE_ROWS = ((0x00DAD2, 6), (0x00E0D2, 9))  # row size in bytes; 256 rows each
CHOICE_GROUPS = ((0x0065AE, 12, 0x0065C6, OFFENCE_ENTRY), (0x00664A, 18, 0x00666E, DEFENCE_ENTRY))
# A pad's late change of a kick-off entry keeps the kick-off: the side in
# possession's three entries (words) and the other side's (bytes).
FIXED_LATE_CHANGES = ((0x00FD50, RECEIVE_ENTRY, 2), (0x00FF10, KICK_ENTRY, 1))
# By entry kind: the layout block, whether the entry is the side in
# possession's (its receivers then stand in front of the runs), the first
# player's run and the others' runs.
RECEIVERS = (0x81, 0x91, 0xA1)  # players 8, 9 and 10, weight 1 each
PLAY_KINDS = {
    'offence': (0, True, ((11, 0, 0, 0),), ((10, 0, 0, 0),)),
    'defence': (1, False, ((27, 0, 0, 0),), ((27, 0, 0, 0),)),
    'receive': (2, True, (), ()),
    'kick': (3, False, ((16, 0, 0, 0),), ()),
    'pass': (0, True, (), ((10, 0, 0, 0),)),  # and PASS_RUNS
}

# Directions 0..7 turn in steps of an eighth from the field's along axis
# (0) through its across axis (2); a code above 7 is no direction. A
# direction vector is a push of 128 (the movement step accelerates a player
# by it, scaled by his rating and the field's motion scale, from rest to
# his top speed in about ten frames); a run vector is of 16, so that a
# directed run's distance byte counts whole units. Every speed class allows
# a velocity of 8,192 (a unit a frame along the field). The field's motion
# scale, one word per field condition, is the same for all five. The pad's
# direction table turns Up, Right, Down and Left into 0, 2, 4 and 6 (no
# direction or an impossible pair into 8); the vector-to-direction table
# gives the nearest of the eight.
def eight_directions(unit, diagonal):
    return ((0, unit), (diagonal, diagonal), (unit, 0), (diagonal, -diagonal),
            (0, -unit), (-diagonal, -diagonal), (-unit, 0), (-diagonal, diagonal))


DIRECTION_VECTORS = eight_directions(128, 90)
RUN_VECTORS = eight_directions(16, 11)
DIRECTION_VECTOR_TABLE = 0x0A8310
RUN_VECTOR_TABLE = 0x01ECCA
TOP_SPEED = 8192
SPEED_LIMIT_TABLE = (0x0A82D0, 16, TOP_SPEED * TOP_SPEED)
MOTION_SCALES = (0x010CC6, 5, 86)
PAD_DIRECTIONS = (0x01C2C8, (8, 0, 4, 8, 6, 7, 5, 8, 2, 1, 3, 8, 8, 8, 8, 8))
VECTOR_DIRECTIONS = 0x020D64
# The ball pursuit's octant table: by index (bit 0 across negative, bit 1
# along negative, bit 2 across smaller than along) the nearest axis in its
# first half, the octant's diagonal in its second.
OCTANT_DIRECTIONS = (0x020DA4, (2, 6, 2, 6, 0, 0, 4, 4), (1, 7, 3, 5, 1, 7, 3, 5))
# The free play after a play or a kick-off's landing: sixteen animation
# scripts of one step each (the standing animation, facing the ball) that
# end plainly, and a holder action list with no record.
ANIMATION_SCRIPTS = (0x01FF00, 16, ((1, 0xFFFF), (0xFFFF,)))
HOLDER_ACTIONS = 0x01FEE6


def vector_direction(index):
    """The direction of a vector by its index: bit 0 across negative, bit 1
    along negative, bit 2 across at most twice along, bit 3 along at most
    twice across."""
    across_negative, along_negative = index & 1, index & 2
    mostly_along, mostly_across = index & 4, index & 8
    if mostly_along and mostly_across:
        return ((5 if along_negative else 7) if across_negative else
                (3 if along_negative else 1))
    if mostly_across:
        return 6 if across_negative else 2
    return 4 if along_negative else 0


# The opening record of the score line's text, six bytes, in front of the
# routine that continues behind it.
SCORE_OPENING = 0x01B7E4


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


def inset_picture(img):
    """The inset-view screen's picture at INSET_PICTURE: five tiles at +10,
    the map behind them, then its palette lines (which the screen does not
    load)."""
    r = INSET_PICTURE
    marks = [_canvas(8, 8) for _ in range(5)]
    _rect(marks[0], 3, 1, 4, 6, LETTER)                 # across marker
    _rect(marks[1], 1, 3, 6, 4, LETTER)                 # depth marker
    for n in (2, 3, 4):
        _rect(marks[n], 0, 0, 7, 7, INSET_FILL)
    _rect(marks[3], 0, 0, 0, 7, INSET_RULE)             # between two views
    _rect(marks[4], 0, 7, 7, 7, INSET_RULE)             # under them
    width, height = INSET_MAP
    at = tiled_picture(img, r, [tiles_of(c) for c in marks], width, height, [
        4 if y == height - 1 else 3 if x in INSET_RULES else 2
        for y in range(height) for x in range(width)])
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


def script_picture(img, r, n):
    """Picture n of the screen scripts at r: a 7 x 9 panel, its frame
    around a fill in colour 1 + n % 12 and n + 1 pips on the fill in
    reading order, of PANEL_TILES tiles (frame, fill, pip)."""
    width, height = SCRIPT_PICTURE_SIZE
    fill = 1 + n % 12
    frame, inside, pip = _canvas(8, 8), _canvas(8, 8), _canvas(8, 8)
    _rect(frame, 0, 0, 7, 7, LETTER_SHADOW)
    _rect(frame, 2, 2, 5, 5, LETTER)
    _rect(inside, 0, 0, 7, 7, fill)
    _rect(pip, 0, 0, 7, 7, fill)
    _rect(pip, 2, 2, 5, 5, LETTER)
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
    back, body, top = _canvas(8, 8), _canvas(8, 8), _canvas(8, 8)
    for y in range(0, 8, 4):
        back[y][0] = 3
    _rect(body, 1, 0, 6, 7, 9)
    _rect(top, 1, 2, 6, 7, 9)
    _rect(top, 1, 2, 6, 3, LETTER)
    cells = []
    for y in range(height):
        n, row = divmod(y, FRAME_ROWS)
        for x in range(width):
            bar = 2 + (5 * x + 3 * n * (x % 3 + 1)) % 8
            rise = FRAME_ROWS - 1 - row
            cells.append(0 if rise >= bar else 2 if rise == bar - 1 else 1)
    at = tiled_picture(img, FRAME_SHEET, [tiles_of(c) for c in (back, body, top)],
                       width, height, cells)
    palette(img, FRAME_SHEET + at, 4, FRAME_SHEET >> 4)


def screen_scripts(img):
    """The screen scripts' pictures, frame sheet, frame loop and places
    (replacing the plain pictures made for the set-up's last two)."""
    for n in range(17):
        r = SCRIPT_PICTURE_AT + SCRIPT_PICTURE_STEP * n
        script_picture(img, r, n)
        img.put32(SCRIPT_PICTURES + 4 * n, r)
    script_picture(img, PANEL_PICTURE, 0)
    frame_sheet(img)
    for k in range(6):
        img.data[RANDOM_SCRIPTS + len(SHORT_SCRIPT) * k] = k + 1
    img.data[FRAME_LOOP_SCRIPT:FRAME_LOOP_SCRIPT + len(FRAME_LOOP)] = bytes(FRAME_LOOP)
    for at, record in SCRIPT_PLACES:
        img.data[at + 2:at + 8] = bytes(record)


def selection_bar(img):
    at, width, end = SELECTION_BAR
    c = _canvas(16, 8)
    _rect(c, 0, 0, 15, 7, 14)
    _rect(c, 2, 1, 15, 6, 13)
    img.put16(at + 8, 2)
    img.data[at + 10:at + 74] = tiles_of(c)
    img.put32(at + 4, 74)
    img.words(at + 74, [width, 1, 0] + [1] * (width - 2) + [0x0800])
    palette_at = 78 + 2 * width
    img.put32(at, palette_at)
    palette(img, at + palette_at, 1, at >> 4)
    assert at + palette_at + 32 <= end


# The list-menu service's own inline texts, each printed where the list's
# lead strings leave the cursor, as its routines print them:
#   - behind the first lead string, before the box: pads only, so that the
#     box is drawn at the first lead string's place (spaces moved it four
#     columns right);
#   - at the start of each list pass, behind both lead strings: the cursor
#     two rows up, to the box's top left corner in a list of five rows
#     (where both lead strings leave the cursor two rows below it), where
#     the mark that more items lie above is printed, a "+";
#   - the row fill, printed W - 1 times a row behind the row's start (the
#     box's second column): a column step, which draws nothing (the
#     letters' cells are clear, so a space would cut the box open), and
#     leaves the cursor where the item's text is centred back from;
#   - the mark that more items lie below, a "+", R - 1 rows below the lead
#     strings' place: the box's bottom left corner in a list of five rows.
# A list's rows land at its lead strings' row + 4 - R + k (R rows, row k):
# each list's second lead string steps R - 3 rows down (list_rows_step),
# so that its rows fill its box from the box's second row on.
LIST_SERVICE_TEXTS = ((0x00F2E6, b'\0' * 4), (0x00F3D0, bytes((0xF9, 0xFE)) + b'\0' * 8),
                      (0x00F3F0, b'+\0'), (0x00F42A, bytes((0xFA, 1))), (0x00F480, b'+\0'))


def list_rows_step(rows):
    """The second lead string's row step of a list of rows rows, as a word."""
    return 0xF900 | (rows - 3) & 0xFF


def list_service_texts(img):
    for at, text in LIST_SERVICE_TEXTS:
        assert not any(img.data[at:at + 2 + len(text)])
        img.put16(at, 2 + len(text))
        img.data[at + 2:at + 2 + len(text)] = text


def menu_list(img, at, handlers):
    """A list for the list-menu service at at: width 8 and a row per item,
    the first lead string putting the box at column 12, row 18, the second
    the rows' step into the box (list_rows_step), an empty mark, then one
    item per handler that shows nothing (two column steps: a space would
    cut the box open) and the end word."""
    img.words(at, (8, len(handlers), 6, 0xFE0C, 0xFF12, 4, list_rows_step(len(handlers)), 2))
    at += 16
    for handler in handlers:
        img.words(at, (6, 0xFA01, 0xFA01))
        img.put32(at + 6, handler)
        at += 10
    img.put16(at, 0xFFFF)


# The season: battery RAM on the odd bytes of $200000-$203FFF, declared in
# the header ("RA", backed up, odd addresses, first and last address).
SRAM_DECLARATION = 0x1B0
SRAM_FIRST = 0x200001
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
# follows them (they were spaces, so every line went wherever the cursor
# happened to be, and the fixture lines and their markers overlapped):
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
# to be played on the pads, 5-9 for one the computer plays). Its map was
# one cell, so the pieces read the bytes behind it as cells; now 10 x 4,
# its tiles copied behind the fonts by the round screen's code (the marker
# tile base): a square for the pads, a bar for the computer, on the rows
# of the two scores (0 and 2) that cover a piece once the result is in;
# rows 1 and 3 blank.
MARKER_PICTURE = (0x14951A, 10, 4)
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
    computer, pads = _canvas(8, 8), _canvas(8, 8)
    _rect(computer, 1, 3, 6, 4, MARKER_COLOUR)
    _rect(pads, 2, 2, 5, 5, LETTER)
    return tiles_of(computer) + tiles_of(pads) + tiles_of(_canvas(8, 8))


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
ROUND_DISPLAY_END = 0x01287A
# The fonts' tiles one behind the other (the one-cell set's, then the tall
# set's) and the round screen's four palette lines, for that code to copy.
ROUND_FONTS = 0x1F4000


def round_display_code(tiles, tall_base, marker_base):
    """The round screen's own display code: VRAM cleared (the write address
    comes round to 0 again), the fonts' tiles from tile 0 on (the one-cell
    set's blank glyph is tile 0), the tile bases of the text, the tall set
    and the markers, the palette buffer from the lines behind the tiles."""
    return (
        0x43F9, 0x00C0, 0x0000,                  # LEA $C00000,A1
        0x237C, 0x4000, 0x0000, 0x0004,          # MOVE.L #$40000000,4(A1): VRAM write at 0
        0x7200,                                  # MOVEQ #0,D1
        0x303C, 0x3FFF,                          # MOVE.W #$3FFF,D0
        0x2281,                                  # 1: MOVE.L D1,(A1)
        0x51C8, 0xFFFC,                          # DBF D0,1b
        0x41F9, ROUND_FONTS >> 16, ROUND_FONTS & 0xFFFF,  # LEA ROUND_FONTS,A0
        0x303C, 8 * tiles - 1,                   # MOVE.W #longs-1,D0
        0x2298,                                  # 2: MOVE.L (A0)+,(A1)
        0x51C8, 0xFFFC,                          # DBF D0,2b
        0x31C1, 0xB046,                          # MOVE.W D1,$B046.w: text tile base 0
        0x31FC, tall_base, 0xB04C,               # MOVE.W #tall,$B04C.w: tall set's base
        0x31FC, marker_base, 0xB052,             # MOVE.W #markers,$B052.w
        0x45F8, 0xD92C,                          # LEA $D92C.w,A2: palette_buffer
        0x701F,                                  # MOVEQ #31,D0
        0x24D8,                                  # 3: MOVE.L (A0)+,(A2)+
        0x51C8, 0xFFFC,                          # DBF D0,3b
        0x4CDF, 0x7FFF,                          # MOVEM.L (A7)+,D0-D7/A0-A6
        0x4E75)                                  # RTS


def season(img):
    at = SRAM_DECLARATION
    img.data[at:at + 4] = b'RA' + bytes((0xF8, 0x20))
    img.put32(at + 4, SRAM_FIRST)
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
SCHEDULE_SETS = (0x166E60, 10, 18, 504)  # first, sets, rounds, bytes a set
LEAGUE_TEAMS = 28
# The computer's games: a quarter's points by scaled draw (none, a field
# goal, a touchdown or more, the higher the draw the more), and the teams'
# two ratings, which keep every base of the draw within the table.
QUARTER_POINTS = (0x0138B4, (0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 3, 7, 0, 3, 7, 7, 3, 7,
                             10, 7, 7, 10, 14, 7, 10, 14, 17, 21))
RATINGS = 0x0138D2
TEAM_GROUPS = (0x157916, 6)
STANDINGS_LAYOUT = 0x0131E6
GROUP_TITLES = (0x0134C4, (18, 18, 18, 18, 16, 16))
BRACKET_TITLES = (0x012366, (16, 16, 16, 16, 16, 16, 16, 20))
BRACKET_TEXTS = ((0x019B86, 8), (0x019DB4, 4), (0x019E3A, 4))
BRACKET_PLACES = 0x019F24
# The league's bracket picture, wider than the screen (its map 88 cells by
# 28 rows, in stripes of its tile in four palette lines), so that the
# screen shows where it is scrolled to.
BRACKET_PICTURE = (0x0B2C10, 88, 28)
WIDE_MAP, WIDE_PALETTE = 0x100, 0x1800
BRACKET_COLUMNS = ((0, 8, 2), (8, 16, 18), (16, 20, 34), (20, 22, 50))  # slots, column
SEASON_NOTICES = ((0x014C2E, 20), (0x014C9E, 20))
# The notice's box (23 x 14 cells at the cursor) leaves the cursor on the
# row below it: each notice steps back up to the box's middle row and in
# to its centre, then pads its record with bytes that move nothing.
NOTICE_BOX = (23, 14)
NOTICE_TEXTS = ('REGULAR SEASON', 'PLAYOFFS')
NOTICE_CODE = (0x0838, 0x0007, 0xDC44,  # 1: BTST #7,$DC44.w: Start on the first pad
               0x66F8,                  # BNE.S 1b
               0x0838, 0x0007, 0xDC44,  # 2: BTST #7,$DC44.w
               0x67F8) + RTS            # BEQ.S 2b; RTS


# ---------------------------------------------------------------------------
# A team's season record page (A on a league fixture of the round screen):
# its VDP layout words and its inline records. The page is 40 cells wide
# (a result line's scores run to column 35; the 32-cell screen cut them
# off). Each record places the cursor where the page's next fill or
# picture starts, the plane (A: plane B is scrolled out of view), the
# attribute and the style with it, so that nothing depends on where the
# screen before left the cursor: the 28-row clearing from the top left,
# the strip's three rows at the top (32 columns from column 4, centred as
# on the set-up menu and the standings), two cleared rows and the team
# picture centred on column 20 at row 3, the caption (a fresh season or
# one under way) at row 6, eighteen cleared rows and the first result
# line at row 8, the totals at row 27. The pieces of a result line (the
# marker in front of an opponent the team is listed before, the
# separators between the scores) and of the totals line follow the
# cursor.
RECORD_LAYOUT = 0x011CA6
RECORD_VDP_WORDS = LAYOUT[:7] + (0, 0)  # the 40-cell screen


def placed(column, row, text=b''):
    return bytes((CURSOR_AT[0], column, CURSOR_AT[1], row)) + text


def record_placed(column, row, text=b''):
    return bytes((PLACE_ALL, 0, RECORD_PLANE, 0, column, row)) + text


RECORD_TEXTS = (
    (0x011D4C, 8, record_placed(0, 0)),
    (0x011D68, 8, record_placed(4, 0)),
    (0x011D9E, 8, record_placed(0, 3)),
    (0x011DBE, 8, record_placed(20, 3)),
    (0x011E48, 42, record_placed(2, 6, b'A FRESH SEASON: A, NEXT SCHEDULE')),
    (0x011E7C, 42, record_placed(2, 6, b'THE SEASON SO FAR')),
    (0x011EAC, 8, record_placed(0, 8)),
    (0x011EC8, 8, record_placed(0, 8)),
    (0x011FCA, 4, b'-'),
    (0x011FE0, 6, b'AT '),
    (0x012038, 4, b'-'),
    (0x012080, 10, placed(4, 27, b'WLT ')),
    (0x01209E, 4, b'-'),
    (0x0120B6, 4, b'-'),
    (0x0120CE, 4, b''))


# The teams the brackets of set-up modes 4 and 5 draw from (team numbers 29
# to 40 and 42 to 79), beyond the league's, each a record as a league
# team's. Their identity words (a league team's: 0) tell the draw which
# two may not meet in one bracket, and lead it to a group in the league's
# group table: 29 to 40 have twelve different ones, six of either group;
# 42 on run through all 28 twice. Every identity word's team picture is the
# menu panels' picture. (The bracket screen of such teams shows the front
# end's picture at $0BB1BE.)
ALL_TEAMS = 80
IDENTITIES = dict([(t, t - 29) for t in range(29, 41)] +
                  [(t, (t - 42) % TEAMS) for t in range(42, ALL_TEAMS)])


def team(img, t):
    data = TEAM_DATA + TEAM_SIZE * t
    img.put32(TEAM_TABLE + 4 * t, data)
    img.put16(data, 64)
    img.put16(data + 2, 16)
    img.put16(data + 8, t % TEAMS)  # its colour pair (beyond the league: the identity word)
    img.words(data + 16, (4, 0x2020, 4, 0x2020))
    for n in range(PLAYERS):
        img.data[data + 64 + 4 * n:data + 68 + 4 * n] = bytes(PLAYER_RECORD)


def season_pages(img):
    for t in range(TEAMS, ALL_TEAMS):
        team(img, t)
        img.put16(TEAM_DATA + TEAM_SIZE * t + 8, IDENTITIES.get(t, 0))
    for n in range(1, TEAMS):
        img.put32(TEAM_PICTURES + 4 * n, TEAM_PICTURE)
    img.words(RECORD_LAYOUT, RECORD_VDP_WORDS)
    for at, length, text in RECORD_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = text.ljust(length - 2, b'\0')[:length - 2]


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
    img.data[RATINGS:RATINGS + LEAGUE_TEAMS] = bytes(5 * t % 14 for t in range(LEAGUE_TEAMS))
    img.data[RATINGS + LEAGUE_TEAMS:RATINGS + 2 * LEAGUE_TEAMS] = bytes(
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
            img.data[BRACKET_PLACES + 2 * slot:BRACKET_PLACES + 2 * slot + 2] = bytes((column,
                                                                                      row))
    img.data[BRACKET_PLACES + 44:BRACKET_PLACES + 46] = bytes((0, 0xFF))
    for at, length in SEASON_NOTICES:
        img.words(at + length, NOTICE_CODE)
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
# field scene's planes. The records were spaces: the names came out in the
# plain style, which on this screen (the tall lettering loaded from tile 1,
# the plain font not at all) shows the tall letters' upper halves, the
# spaces among them. Now: the bracket picture on plane B from the top left;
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


def scenes(img):
    """The scene states' tables, the reactions and the signal sequences."""
    at, record = INSET_BAND_PLACE
    img.put16(at, 2 + len(record))
    img.data[at + 2:at + 2 + len(record)] = bytes(record)
    for at, routines in (SCENE_HANDLERS, SCENE_DISPLAYS):
        for n, routine in enumerate(routines):
            img.put32(at + 4 * n, routine)
    at, entries = GAIN_REACTIONS
    for n, entry in enumerate(entries):
        img.words(at + 6 * n, tuple(w & 0xFFFF for w in entry))
    img.words(*REACTION_SOUNDS)
    for n, sound in enumerate(REACTION_SOUNDS[1][:SCENE_SOUNDS_OWN]):
        at = SCENE_SOUND_SEQUENCES + 16 * n
        assert not any(img.data[at:at + 16]), hex(at)
        img.words(at, (0x0000, 0xFFFF, 0xFFFF))
        img.put32(SOUND_DATA + 4 * sound, at)
    for sound in TAGGED_SOUNDS:
        img.put32(SOUND_DATA + 4 * sound, (SOUND_TAG + sound) << 24 | END_SEQUENCE)
    for at, sounds in REACTION_SOUND_LISTS:
        img.words(at, (len(sounds),) + sounds)
    picture(img, SCENE_PICTURE)
    for n, arms in enumerate(REACTION_ARMS):
        fan = _canvas(8, 8)
        _rect(fan, 0, 0, 7, 7, LETTER_SHADOW)
        for part in ((3, 1, 4, 2), (3, 3, 4, 5), (2, 6, 2, 7), (5, 6, 5, 7)) + arms:
            _rect(fan, *part, LETTER)
        at = REACTION_FRAME_TILES + 34 * n
        assert not any(img.data[at:at + 34]), hex(at)
        img.put16(at, 1)
        img.data[at + 2:at + 34] = tiles_of(fan)
        img.put32(REACTION_FRAMES + 4 * n, at)
    at, sizes = SIGNAL_SEQUENCES
    picture(img, FIRST_SIGNAL_PICTURE)
    picture(img, REACTION_PICTURE)
    for n, size in enumerate(sizes):
        img.put32(at, FIRST_SIGNAL_PICTURE if n == 0 else SCENE_PICTURE)
        steps = (size - 4) // 2
        img.words(at + 4, tuple(range(1, steps)) + (0xFFFF,))
        at += size
    assert at == 0x01BE2E


def plays(img):
    """The play entries: lists, entry table, entry data, layout blocks and
    the personnel list."""
    def kind(n, item, k):
        entry = TOP_LISTS[n][1]
        return PASS_ENTRY if entry == OFFENCE_ENTRY and item == 0 and k == 1 else entry

    pictures = entry_pictures(img, kind)
    for n, (at, entry) in enumerate(TOP_LISTS):
        for item in range(LIST_ITEMS):
            sub = SUB_LISTS + SUB_LIST_SIZE * (LIST_ITEMS * n + item)
            img.put32(at + 4 * item, pictures[n, item])
            img.put32(at + 4 * (LIST_ITEMS + 1 + item), sub)
            for k in range(LIST_ITEMS):
                img.put32(sub + 4 * k, pictures[n, item, k])
                img.put8(sub + 4 * (LIST_ITEMS + 1) + k, kind(n, item, k))
            img.put32(sub + 4 * LIST_ITEMS, 0xFFFFFFFF)
        img.put32(at + 4 * LIST_ITEMS, 0xFFFFFFFF)
    assert sub + SUB_LIST_SIZE <= LAYOUT_BLOCKS_AT[0]
    img.data[PERSONNEL_LIST:PERSONNEL_LIST + 11] = bytes(range(11))
    for block, line in zip(LAYOUT_BLOCKS_AT, LINES):
        img.put16(block, PERSONNEL_LIST)
        for k in range(11):
            dx, dy = line(k)
            img.words(block + 2 + 8 * k, (dx & 0xFFFF, dy & 0xFFFF, 0, 0))
        img.put16(block + 90, 0)
    at = ENTRY_DATA
    data = {}
    for kind, (block, possession, first, others) in PLAY_KINDS.items():
        data[kind] = at
        img.put16(at, LAYOUT_BLOCKS_AT[block])
        at += 2
        if possession:
            img.data[at:at + 3] = bytes(RECEIVERS if kind != 'pass' else
                                        (n << 4 | weight for n, weight in PASS_RECEIVERS))
            at += 3
        for k in range(11):
            run = first if k == 0 else others
            if kind == 'pass':
                run = PASS_RUNS.get(k, run)
            for item in run:
                img.data[at:at + 4] = bytes(item)
                at += 4
            img.put8(at, 0xFF)
            at += 1
        at = (at + 1) & ~1
    for e in range(ENTRIES):
        kind = ('receive' if e == RECEIVE_ENTRY else 'kick' if e == KICK_ENTRY else
                'defence' if e in DEFENCE_ENTRIES else 'pass' if e == PASS_ENTRY else 'offence')
        img.put32(ENTRY_TABLE + 4 * e, data[kind])
    for table in SITUATION_TABLES:
        for row in range(16):
            bounds = (-0x8000, 0x7FFF) if row == 0 else (0x7FFF, -0x8000)
            img.words(table + 12 * row, tuple(w & 0xFFFF for w in bounds * 3))
    for at, size in CHOICE_ROWS:
        for row in range(256):
            img.put8(at + size * row, 0x10)
    for at, groups, entries, entry in CHOICE_GROUPS:
        img.words(entries, (entry, 0xFFFF))
        img.words(at, tuple(entries - at for _ in range(groups)))
    for at, entry, width in FIXED_LATE_CHANGES:
        for n in range(3):
            img.data[at + width * n:at + width * (n + 1)] = entry.to_bytes(width, 'big')


# ---------------------------------------------------------------------------
# The field's sprites: the players, the ball and its shadow, the markers and
# the end-zone props.
#
# The frame bank is one frame record: a header whose long at +4 is the
# offset of its table of piece offsets, the tiles from +10 on, then the table
# and the pieces. Every player frame is one piece anchored at the player's
# feet, in three sizes by the distance (near 2x3 cells, middle 2x2, far
# 1x2). A player faces one of eight directions: away from the camera (0),
# turned right (1), to the right (2), toward the camera and right (3), and
# toward the camera (4) each have their own pictures; 5, 6 and 7 are 3, 2
# and 1 mirrored by the frame word's flip. Each pose has its own pictures
# (standing, four running frames, four blocking frames, a crouch, a throw,
# a dive, lying down and getting up), so a player's facing and frame show.
# The animation table gives each animation number a record: its flags (a
# running animation advances by distance, the others by frames), sixteen
# size sets and sixteen directions, each a frame list (count, step, frame
# words). The perspective table rises from the camera row to the top of the
# screen within 31 stripes, so a strip's bands stay inside the stripe kinds
# even at the camera's far limit. The team palettes give each team a jersey
# of its own colour (variant 0) and a white one trimmed in it (variant 1),
# with the same skin, ball, shadow and marker colours in every line.
ANIMATION_TABLE = 0x00032A
ANIMATION_END = 0x0024D8          # the team table follows
FRAME_BANK = 0x0DC3AA
SIZE_TILE_TABLE = 0x0A83E4
POSITIONED_RECORD_TABLE = 0x0A83F4
OBJECT_SETUP_TABLE = 0x0A8480
END_LINE_PROPS = 0x0A85D0
ANIMATED_PROPS = 0x0A8648
NUMBER_GLYPHS = 0x0A9106
PERSPECTIVE_TABLE = 0x156D56
# The field scene's VDP layout: planes of 128 x 32 cells (the background
# build writes 128 cells a row, its left half and the mirror), plane A at
# $8000, plane B at $A000, the window at $C000, the sprite table at $D000
# and the horizontal-scroll table at $D400, all clear of the scene's tiles
# and of the marker numbers' twelve tiles at 2035-2046 ($FE60-$FFDF) with
# the blank tile 2047 behind them; the 40-cell screen, which the scene is
# laid out for (the field's mirror axis, the kicker's aiming marks and the
# inset views stand about screen pixel 160, view 2 reaches pixel 320).
FIELD_LAYOUT = (0x022BE6, (0xD400, 0xD000, 0x8000, 0xA000, 0xC000, 7, 32, 0, 0))

# Colour indices of the sprite pictures in a team's palette line.
(OUTLINE, JERSEY, TRIM, HELMET, SKIN, PANTS, SHOES, BALL, WHITE, YELLOW,
 ORANGE, SHADOW) = range(1, 13)
# The team's own colour and its shade in both lines, whichever the variant:
# the colours the champion presentation shows of the winner. Pair 0 keeps
# the greys there: it is the pair of both sides of the whole game, and
# other colours in its lines move that game's course (measured: its first
# touchdown 11,500 frames later, the third period's end on a black screen),
# which its script is not made for.
TEAM_COLOUR, TEAM_SHADE = 13, 14
# Sizes by size step: VDP size byte, width and height in cells.
NEAR, MIDDLE, FAR = (6, 2, 3), (5, 2, 2), (1, 1, 2)
SIZE_OF_STEP = (NEAR, NEAR, NEAR, MIDDLE, MIDDLE, MIDDLE, FAR, FAR)
# Poses: frames and step (distance units for running, frames otherwise).
POSES = (('stand', 1, 60), ('run', 4, 3), ('block', 4, 3), ('crouch', 1, 60),
         ('throw', 2, 10), ('dive', 2, 8), ('down', 1, 30), ('getup', 2, 10))
RUNNING_POSES = ('run', 'block')
# The pose of each animation number: 0 running, 1 standing, 2 blocking,
# 3 the inset views' crouch, 4 and 19 throwing, 5, 6 and 9-11 diving
# tackles, 7, 8 and 24 down, 12 and 13 getting up, 14-18 the set stances,
# 20 running.
ANIMATION_POSES = ('run', 'stand', 'block', 'crouch', 'throw', 'dive', 'dive', 'down',
                   'down', 'dive', 'dive', 'dive', 'getup', 'getup', 'crouch', 'crouch',
                   'crouch', 'stand', 'crouch', 'throw', 'run', 'stand', 'stand', 'stand',
                   'down') + ('stand',) * 15
# The other objects' animations, behind the players'.
BALL_ANIMATION, SHADOW_ANIMATION, MARKER_ANIMATION, AIM_ANIMATION = 40, 41, 42, 43
LINE_MARKER_ANIMATIONS = (44, 45, 46)
ANIMATIONS = 47
# Attribute words: the first side in palette line 2, the second in line 3.
FIRST_SIDE, SECOND_SIDE = 0x4000, 0x6000
PLAYER_TILES = 6
SIDELINE = 212        # across position of the sidelines
GOAL_LINE, END_LINE = 400, 480
NOT_DRAWN = 0xFFFF    # a height below the ground
CROSSBAR_HEIGHT = 14
NUMBER_COLOUR = 6


def _canvas(w, h):
    return [[0] * w for _ in range(h)]


def _rect(c, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(c) - 1) + 1):
        for x in range(max(x0, 0), min(x1, len(c[0]) - 1) + 1):
            c[y][x] = colour


def _ellipse(c, cx, cy, rx, ry, colour):
    for y in range(len(c)):
        for x in range(len(c[0])):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                c[y][x] = colour


def _outlined(c):
    """Every empty pixel next to a drawn one becomes outline."""
    h, w = len(c), len(c[0])
    out = [row[:] for row in c]
    for y in range(h):
        for x in range(w):
            if c[y][x]:
                continue
            if any(0 <= y + dy < h and 0 <= x + dx < w and c[y + dy][x + dx] not in (0, OUTLINE)
                   for dy, dx in ((0, 1), (0, -1), (1, 0), (-1, 0))):
                out[y][x] = OUTLINE
    return out


def player_picture(pose, view, frame):
    """A player of 16x24 pixels, feet at the bottom centre. view 0 shows
    his back, 2 his right side, 4 his front, 1 and 3 between."""
    c = _canvas(16, 24)
    if pose == 'down':
        # Lying along the ground, head toward his facing side.
        _rect(c, 4, 18, 11, 21, JERSEY)
        _rect(c, 11, 18, 13, 21, PANTS)
        _rect(c, 13, 19, 14, 20, SHOES)
        _ellipse(c, 2.5, 19.5, 2, 2, HELMET)
        if view >= 2:
            _rect(c, 1, 19, 2, 20, SKIN)
        return _outlined(c)
    lift = {'crouch': 4, 'getup': 6 - 3 * frame, 'dive': 2}.get(pose, 0)
    # Leaning toward the facing side when moving along it.
    lean = 1 if pose in ('run', 'block', 'dive') and view in (1, 2, 3) else 0
    hx = 7.5 + (0.5 if view in (1, 2, 3) else 0) + lean
    _ellipse(c, hx, 3.5 + lift, 3.4, 3.2, HELMET)
    if view == 0:
        _rect(c, 7, lift + 1, 8, lift + 5, WHITE)     # the helmet's stripe seen from behind
    elif view == 1:
        _rect(c, 11 + lean, lift + 3, 11 + lean, lift + 5, SKIN)
    elif view == 2:
        _rect(c, 9 + lean, lift + 3, 11 + lean, lift + 5, SKIN)
        _rect(c, 11 + lean, lift + 4, 11 + lean, lift + 5, WHITE)   # face mask
    elif view == 3:
        _rect(c, 8 + lean, lift + 3, 11 + lean, lift + 5, SKIN)
        _rect(c, 8 + lean, lift + 5, 11 + lean, lift + 5, WHITE)
    else:
        _rect(c, 6, lift + 3, 9, lift + 5, SKIN)
        _rect(c, 6, lift + 5, 9, lift + 5, WHITE)
    side = view == 2
    sx0, sx1 = (4, 11) if side else (2, 13)
    bx0, bx1 = (5, 10) if side else (4, 11)
    _rect(c, sx0 + lean, 7 + lift, sx1 + lean, 8 + lift, JERSEY)     # shoulder pads
    _rect(c, bx0 + lean, 9 + lift, bx1 + lean, 14 + lift, JERSEY)
    if view in (0, 4):
        _rect(c, 6, 9 + lift, 9, 12 + lift, TRIM)                  # the number
    elif view in (1, 3):
        _rect(c, 8 + lean, 9 + lift, 10 + lean, 12 + lift, TRIM)
    else:
        _rect(c, 6 + lean, 10 + lift, 8 + lean, 10 + lift, TRIM)   # the sleeve stripe
    # Arms.
    swing = (0, 2, 0, -2)[frame % 4] if pose == 'run' else 0
    if pose == 'block' or pose == 'dive':
        if side:
            _rect(c, 9 + lean, 9 + lift, 15, 10 + lift, JERSEY)
            _rect(c, 14, 9 + lift, 15, 10 + lift, SKIN)
        else:
            _rect(c, 3, 9 + lift, 12, 10 + lift, SKIN if view == 4 else JERSEY)
    elif pose == 'throw':
        ax = 11 if view != 2 else 8
        if frame == 0:
            _rect(c, ax, lift, ax + 1, 8 + lift, JERSEY)
            _rect(c, ax - 1, lift - 2 if lift >= 2 else 0, ax + 1, lift, BALL)
        else:
            _rect(c, ax, 6 + lift, ax + 3 if ax + 3 < 16 else 15, 7 + lift, JERSEY)
    elif side:
        _rect(c, 7 + swing, 9 + lift, 8 + swing, 13 + lift, JERSEY)
        _rect(c, 7 + swing, 14 + lift, 8 + swing, 14 + lift, SKIN)
    else:
        _rect(c, 2, 9 + lift - swing, 3, 13 + lift - swing, JERSEY)
        _rect(c, 12, 9 + lift + swing, 13, 13 + lift + swing, JERSEY)
        _rect(c, 2, 14 + lift - swing, 3, 14 + lift - swing, SKIN)
        _rect(c, 12, 14 + lift + swing, 13, 14 + lift + swing, SKIN)
    # Pants and legs.
    _rect(c, bx0 + lean, 15 + lift, bx1 + lean, 17 + lift, PANTS)
    bottom = 23
    if pose in ('crouch', 'getup') or (pose == 'dive' and frame == 1):
        _rect(c, 3, 18 + lift // 2, 5, bottom - 2, PANTS)
        _rect(c, 10, 18 + lift // 2, 12, bottom - 2, PANTS)
        _rect(c, 2, bottom - 1, 5, bottom, SHOES)
        _rect(c, 10, bottom - 1, 13, bottom, SHOES)
    elif side:
        stride = (3, 0, -3, 0)[frame % 4] if pose in RUNNING_POSES else 0
        _rect(c, 7 + stride, 18, 8 + stride, bottom - 1, JERSEY)
        _rect(c, 7 + stride, bottom, 9 + stride, bottom, SHOES)
        _rect(c, 7 - stride, 18, 8 - stride, bottom - 1, JERSEY)
        _rect(c, 7 - stride, bottom, 9 - stride, bottom, SHOES)
    else:
        up = (2, 0, -2, 0)[frame % 4] if pose in RUNNING_POSES else 0
        left = bottom - max(up, 0)
        right = bottom - max(-up, 0)
        _rect(c, 5, 18, 6, left - 1, JERSEY)
        _rect(c, 5, left, 6, left, SHOES)
        _rect(c, 9, 18, 10, right - 1, JERSEY)
        _rect(c, 9, right, 10, right, SHOES)
    return _outlined(c)


def ball_picture(view, big):
    """The ball, 8x8: long across for directions 2 and 6, along for 0 and
    4, slanted between."""
    c = _canvas(8, 8)
    r_long, r_short = (3.4, 2.2) if big else (2.2, 1.5)
    for y in range(8):
        for x in range(8):
            u, v = x - 3.5, y - 3.5
            if view % 4 == 1:
                u, v = (u - v) * 0.7071, (u + v) * 0.7071
            elif view % 4 == 3:
                u, v = (u + v) * 0.7071, (v - u) * 0.7071
            across = view % 4 == 2
            a, b = (u, v) if across else (v, u)
            if (a / r_long) ** 2 + (b / r_short) ** 2 <= 1.0:
                c[y][x] = BALL
    c[3][3] = c[3][4] = c[4][3] = c[4][4] = WHITE if big else BALL
    return c


def shadow_picture():
    c = _canvas(16, 8)
    _ellipse(c, 7.5, 3.5, 5.5, 2.2, SHADOW)
    return c


def marker_picture():
    """The ring round a marked player's feet, 16x8."""
    c = _canvas(16, 8)
    _ellipse(c, 7.5, 3.5, 7.4, 3.4, YELLOW)
    _ellipse(c, 7.5, 3.5, 5.4, 1.9, 0)
    return c


def aim_picture():
    """The aim marker: a cross of 16x8."""
    c = _canvas(16, 8)
    _rect(c, 0, 3, 15, 4, ORANGE)
    _rect(c, 6, 0, 9, 7, ORANGE)
    _rect(c, 7, 3, 8, 4, WHITE)
    return c


def line_marker_picture(n):
    """A sideline post of 8x24 with a flag: the rear marker, the line of
    scrimmage and the line to gain each in a colour of their own."""
    c = _canvas(8, 24)
    _rect(c, 1, 2, 1, 23, WHITE)
    _rect(c, 2, 2, 7, 7, (ORANGE, WHITE, YELLOW)[n])
    return _outlined(c)


def pole_picture(step, crossbar):
    """The goal posts by size step: an upright of 8x32 or the crossbar of
    32x8, shrinking with the distance."""
    scale = 1.0 - 3.0 * (32 * step + 16) / 1024.0
    if crossbar:
        c = _canvas(32, 8)
        half = max(2, int(round(16 * scale)))
        _rect(c, 16 - half, 6, 15 + half, 7, YELLOW)
        _rect(c, 16 - half, 0, 16 - half, 7, YELLOW)
        _rect(c, 15 + half, 0, 15 + half, 7, YELLOW)
        return c
    c = _canvas(8, 32)
    _rect(c, 3, 32 - max(4, int(round(32 * scale))), 4, 31, YELLOW)
    return c


def pylon_picture(phase, far):
    """An end-zone pylon with its flag waving through eight phases: 16x32
    near, 8x16 far."""
    w, h = (8, 16) if far else (16, 32)
    c = _canvas(w, h)
    _rect(c, 1, h // 4, 1, h - 1, WHITE)
    _rect(c, 0, h - 3, 3, h - 1, ORANGE)
    for x in range(2, w):
        wave = int(round(1.5 * math.sin((x + phase) * 0.8)))
        top = max(0, 1 + wave)
        _rect(c, x, top, x, top + h // 5, ORANGE if (x + phase) % 4 < 2 else YELLOW)
    return c


def shrink(c, w, h):
    """Scaling to w x h: each pixel takes the first drawn pixel of the block
    it stands for when at least half of the block is drawn."""
    sh, sw = len(c), len(c[0])
    out = _canvas(w, h)
    for y in range(h):
        for x in range(w):
            block = [c[yy][xx] for yy in range(y * sh // h, (y + 1) * sh // h)
                     for xx in range(x * sw // w, (x + 1) * sw // w)]
            drawn = [p for p in block if p]
            out[y][x] = drawn[0] if 2 * len(drawn) >= len(block) else 0
    return out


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


def size_byte(c):
    return (len(c[0]) // 8 - 1) << 2 | (len(c) // 8 - 1)


class FrameBank:
    """Frames of one piece each, numbered from 1; a picture's tiles are
    stored once however many frames show it."""

    def __init__(self):
        self.tiles = bytearray()
        self.frames = []
        self.known = {}

    def piece(self, c, dx, dy, attributes=0):
        key = tiles_of(c)
        if key not in self.known:
            self.known[key] = len(self.tiles) // 32
            self.tiles += key
        return (dx, dy, self.known[key], attributes, size_byte(c))

    def frame(self, c, dx, dy, attributes=0):
        self.frames.append([self.piece(c, dx, dy, attributes)])
        return len(self.frames)

    def frame_of(self, pieces):
        """A frame of several pieces, each (picture, dx, dy), drawn in order."""
        self.frames.append([self.piece(c, dx, dy) for c, dx, dy in pieces])
        return len(self.frames)

    def empty_up_to(self, last):
        """Frames without pieces (nothing drawn) up to frame last."""
        self.frames += [[] for _ in range(last - len(self.frames))]

    def write(self, img, at):
        table = at + 10 + len(self.tiles)
        img.put32(at + 4, table - at)
        img.data[at + 10:at + 10 + len(self.tiles)] = self.tiles
        offset = 2 * (len(self.frames) + 1)
        img.put16(table, offset)
        for f, pieces in enumerate(self.frames):
            for dx, dy, tile, attributes, size in pieces:
                img.words(table + offset, (dx & 0xFFFF, dy & 0xFFFF, tile))
                img.put8(table + offset + 6, attributes)
                img.put8(table + offset + 7, size)
                offset += 8
            img.put16(table + 2 * (f + 1), offset)
        return table + offset


def anchored(bank, c):
    """A frame anchored at the bottom centre of its picture."""
    return bank.frame(c, -(len(c[0]) // 2), -len(c))


def player_frames(bank):
    """frames[pose][size][direction] = a list of frame words."""
    frames = {}
    for pose, count, _ in POSES:
        frames[pose] = {}
        for size in (NEAR, MIDDLE, FAR):
            by_view = []
            for view in range(5):
                words = []
                for n in range(count):
                    c = player_picture(pose, view, n)
                    if size is not NEAR:
                        c = shrink(c, 8 * size[1], 8 * size[2])
                    words.append(anchored(bank, c))
                by_view.append(words)
            mirrored = [[w | 0x0800 for w in by_view[v]] for v in (3, 2, 1)]
            frames[pose][size] = by_view + mirrored
    return frames


class AnimationTable:
    """The four levels from ANIMATION_TABLE: offsets to records, records
    with flags and sixteen size sets, size sets of sixteen directions,
    frame lists. Equal size sets and frame lists are stored once."""

    def __init__(self, count):
        self.at = ANIMATION_TABLE
        self.next = ANIMATION_TABLE + 2 * count
        self.lists = {}
        self.sets = {}
        self.records = []

    def _place(self, size):
        at = self.next
        self.next += (size + 1) & ~1
        assert self.next <= ANIMATION_END
        return at

    def frame_list(self, img, step, words):
        key = (step, tuple(words))
        if key not in self.lists:
            at = self._place(2 + 2 * len(words))
            img.put8(at, len(words))
            img.put8(at + 1, step)
            img.words(at + 2, words)
            self.lists[key] = at
        return self.lists[key]

    def size_set(self, img, lists):
        key = tuple(lists)
        if key not in self.sets:
            at = self._place(32)
            for d in range(16):
                img.put16(at + 2 * d, (lists[d % 8] - at) & 0xFFFF)
            self.sets[key] = at
        return self.sets[key]

    def record(self, img, number, flags, sets):
        at = self._place(2 + 32)
        img.put16(at, flags)
        for c in range(16):
            img.put16(at + 2 + 2 * c, (sets[min(c, len(sets) - 1)] - at) & 0xFFFF)
        img.put16(self.at + 2 * number, (at - self.at) & 0xFFFF)


def perspective(d):
    """Depth of the row d along units ahead of the camera row: 0 at the
    camera row, 226 (the top of the screen) at 248."""
    return int(round(408.0 * d / (d + 200.0)))


def team_palette(hue_index):
    """Two palette lines for a team: its own jersey colour, then white with
    its colour as the trim."""
    hues = ((7, 0, 0), (0, 0, 7), (0, 6, 0), (7, 4, 0), (5, 0, 6), (0, 5, 6), (6, 6, 0),
            (4, 2, 0), (7, 0, 4), (2, 2, 6), (0, 3, 2), (6, 2, 2), (3, 3, 3), (2, 5, 7))
    r, g, b = hues[hue_index % len(hues)]
    shade = 1 + hue_index // len(hues) % 3

    def vdp(red, green, blue):
        return (min(blue, 7) << 9) | (min(green, 7) << 5) | (min(red, 7) << 1)

    if shade == 2:
        r, g, b = (r + 7) // 2, (g + 7) // 2, (b + 7) // 2
    elif shade == 3:
        r, g, b = r // 2 + 1, g // 2 + 1, b // 2 + 1
    team = vdp(r, g, b)
    dark = vdp(r // 2, g // 2, b // 2)
    common = {OUTLINE: vdp(1, 1, 1), SKIN: vdp(7, 5, 3), SHOES: vdp(1, 1, 1),
              BALL: vdp(4, 2, 1), WHITE: vdp(7, 7, 7), YELLOW: vdp(7, 7, 0),
              ORANGE: vdp(7, 3, 0), SHADOW: vdp(0, 1, 0),
              13: vdp(4, 4, 4), 14: vdp(2, 2, 2), 15: vdp(6, 6, 6)}  # greys for other pictures
    lines = []
    for jersey, trim, helmet, pants in ((team, vdp(7, 7, 7), team, vdp(6, 6, 6)),
                                        (vdp(7, 7, 7), team, team, dark)):
        line = [0] * 16
        colours = dict(common)
        colours.update({JERSEY: jersey, TRIM: trim, HELMET: helmet, PANTS: pants})
        if hue_index:
            colours.update({TEAM_COLOUR: team, TEAM_SHADE: dark})
        for index, colour in colours.items():
            line[index] = colour
        lines.append(line)
    return lines


# The field scene's display pictures, frames 1130 on: the gauge (its body,
# then the pointer in two phases, which the wind directions all show), the
# substitute display of the clocks and the timed picture, and the period
# indicator of periods 1 to 4 and the extra period. Each fits the VRAM block
# of its display record. The gauge's body is three pieces and the pointer
# two, so that the gauge layer finds its five sprites: the first (the aim
# mark) moves sideways with the gauge offset, the fourth (the level mark)
# rises with the gauge level and the fifth (the flag above it) 20 pixels
# more from a level on.
GAUGE_BODY = (1130, 50)
GAUGE_POINTER = (1131, 5, 5)      # first frame, frames, tiles
SUBSTITUTE_DISPLAY = (1136, 32)
TIMED_PICTURE = (1137, 32)
PERIOD_INDICATOR = (1138, 5, ('Q1', 'Q2', 'Q3', 'Q4', 'XP'))
# The clocks' places in sprite coordinates: the play clock at the top left,
# the period clock and the indicator below it at the top right.
CLOCK_PLACES = (0x010BE0, (136, 136, 304, 136))
CLOCK_DIGITS = 0x0A8D84           # digits 0-9, a column of two cells each
CLOCK_SEPARATOR = 0x0A9004


def lettered(text, colour=None):
    """text in the tall bold letters, a column of two cells a character."""
    c = _canvas(8 * len(text), 16)
    for n, ch in enumerate(text):
        g = glyph_canvas(ch, 8, 16, 1, 1, 1, 2, bold=True)
        for y in range(16):
            for x in range(8):
                if g[y][x]:
                    c[y][8 * n + x] = colour if colour and g[y][x] == LETTER else g[y][x]
    return c


def display_frames(bank):
    bank.empty_up_to(GAUGE_BODY[0] - 1)
    scale = _canvas(8, 32)
    _rect(scale, 2, 0, 5, 31, LETTER_SHADOW)
    for y in range(0, 32, 4):
        _rect(scale, 1, y, 6, y, LETTER)
    aim = _canvas(8, 8)
    _rect(aim, 3, 0, 4, 7, YELLOW)
    _rect(aim, 0, 3, 7, 4, YELLOW)
    base = _canvas(16, 8)
    _rect(base, 0, 2, 15, 5, LETTER_SHADOW)
    _rect(base, 1, 3, 14, 4, LETTER)
    assert bank.frame_of([(aim, -4, -48), (scale, -4, -40), (base, -8, -8)]) == GAUGE_BODY[0]
    first, count, _ = GAUGE_POINTER
    for n in range(count):
        level, flag = _canvas(8, 8), _canvas(8, 8)
        _rect(level, 0, 2, 7, 5, ORANGE if n % 2 else YELLOW)
        _rect(flag, 1, 1, 2, 7, LETTER)
        _rect(flag, 3, 1, 6, 3, ORANGE if n % 2 else YELLOW)
        assert bank.frame_of([(level, -4, -16), (flag, -4, -56)]) == first + n
    assert bank.frame_of([(lettered('TIME'), -16, -8)]) == SUBSTITUTE_DISPLAY[0]
    assert bank.frame_of([(lettered('DOWN', YELLOW), -16, -8)]) == TIMED_PICTURE[0]
    first, _, texts = PERIOD_INDICATOR
    for n, text in enumerate(texts):
        assert bank.frame_of([(lettered(text), -8, 0)]) == first + n


def clock_pictures(img):
    at, places = CLOCK_PLACES
    img.words(at, places)
    for d in range(10):
        img.data[CLOCK_DIGITS + 64 * d:CLOCK_DIGITS + 64 * d + 64] = tiles_of(lettered(str(d)))
    img.data[CLOCK_SEPARATOR:CLOCK_SEPARATOR + 64] = tiles_of(lettered(':'))


def sprites(img):
    bank = FrameBank()
    frames = player_frames(bank)
    ball = {big: [anchored(bank, ball_picture(v, big)) for v in range(8)]
            for big in (True, False)}
    shadow = bank.frame(shadow_picture(), -8, -4)
    marker = bank.frame(marker_picture(), -8, -4)
    aim = bank.frame(aim_picture(), -8, -4)
    line_markers = [anchored(bank, line_marker_picture(n)) for n in range(3)]
    uprights = [anchored(bank, pole_picture(s, False)) for s in range(8)]
    crossbars = [bank.frame(pole_picture(s, True), -16, -8) for s in range(8)]
    # A pylon's near phases, eight frames between, and its far phases 16
    # frames on.
    pylons = [anchored(bank, pylon_picture(p, False)) for p in range(8)]
    for p in range(8):
        anchored(bank, pylon_picture(p, False))
    for p in range(8):
        anchored(bank, pylon_picture(p, True))
    display_frames(bank)
    end = bank.write(img, FRAME_BANK)
    assert end < 0x0E8000

    table = AnimationTable(ANIMATIONS)
    steps = {pose: (count, step) for pose, count, step in POSES}
    for number, pose in enumerate(ANIMATION_POSES):
        sets = []
        for size in SIZE_OF_STEP:
            words = frames[pose][size]
            if number == PASS_ANIMATION:
                words = [[ws[k] for k in PASS_FRAMES] for ws in words]
            sets.append(table.size_set(img, [table.frame_list(img, steps[pose][1], words[d])
                                             for d in range(8)]))
        flags = 2 if pose in RUNNING_POSES else 0
        table.record(img, number, flags, sets)

    def still(*per_direction):
        return table.size_set(img, [table.frame_list(img, 30, [w]) for w in per_direction])

    # The ball's sets: 0..8 in the air or near, 9..11 far along the ground.
    big, small = still(*ball[True]), still(*ball[False])
    table.record(img, BALL_ANIMATION, 0, [big] * 9 + [small] * 7)
    table.record(img, SHADOW_ANIMATION, 0, [still(*[shadow] * 8)])
    table.record(img, MARKER_ANIMATION, 0, [still(*[marker] * 8)])
    table.record(img, AIM_ANIMATION, 0, [still(*[aim] * 8)])
    for number, frame in zip(LINE_MARKER_ANIMATIONS, line_markers):
        table.record(img, number, 0, [still(*[frame] * 8)])

    img.data[SIZE_TILE_TABLE:SIZE_TILE_TABLE + 16] = bytes(
        ((s >> 2) + 1) * ((s & 3) + 1) for s in range(16))
    # The markers: six rings under the marked players, the aim marker and
    # the three sideline posts.
    for n in range(10):
        animation, tiles = ((MARKER_ANIMATION, 2) if n < 6 else (AIM_ANIMATION, 2) if n == 6
                            else (LINE_MARKER_ANIMATIONS[n - 7], 3))
        across = SIDELINE if n >= 7 else 0
        img.words(POSITIONED_RECORD_TABLE + 14 * n,
                  (across, 0, 0, animation, 0, FIRST_SIDE, tiles))
    # The field objects: the two sides standing, the ball and its shadow.
    for i in range(24):
        animation, attributes, tiles = (
            (1, FIRST_SIDE, PLAYER_TILES) if i < 11 else
            (1, SECOND_SIDE, PLAYER_TILES) if i < 22 else
            (BALL_ANIMATION, FIRST_SIDE, 1) if i == 22 else (SHADOW_ANIMATION, FIRST_SIDE, 2))
        img.words(OBJECT_SETUP_TABLE + 14 * i, (0, 0, 0, animation, attributes, tiles, 0))
    # The goal posts at the far end line: the upright (first record) and
    # the crossbar on it (second record), eight sizes each; the other
    # entries lie below the ground.
    upright_base, crossbar_base = uprights[0], crossbars[0]
    posts = [(0, END_LINE, 0, upright_base), (0, END_LINE, CROSSBAR_HEIGHT, crossbar_base)]
    posts += [(0, -END_LINE, NOT_DRAWN, crossbar_base)] * (12 - len(posts))
    for n, (across, along, height, base) in enumerate(posts):
        img.words(END_LINE_PROPS + 10 * n, (across & 0xFFFF, along & 0xFFFF, height, 0, base))
    # The pylons at the corners of the goal lines, one record for each end
    # (each end's pair always shares a size step).
    pylon_entries = [(-SIDELINE, GOAL_LINE, 0, pylons[0]), (SIDELINE, GOAL_LINE, 0, pylons[0]),
                     (-SIDELINE, -GOAL_LINE, 0, -pylons[0]),
                     (SIDELINE, -GOAL_LINE, 0, pylons[0])]
    pylon_entries += [(0, 0, NOT_DRAWN, pylons[0])] * (15 - len(pylon_entries))
    for n, (across, along, height, frame) in enumerate(pylon_entries):
        img.words(ANIMATED_PROPS + 8 * n,
                  (across & 0xFFFF, along & 0xFFFF, height, frame & 0xFFFF))
    # The marker numbers' glyphs, drawn in palette line 0 (the number
    # tiles' base carries no palette bits): its bright colour 6. The
    # numbers are two decimal digits, so only the glyphs of 0 to 9 are
    # drawn: the table stops short of the inset-view screen's picture.
    for g in range(10):
        c = _canvas(8, 8)
        for y, bits in enumerate(DIGIT_GLYPHS[g]):
            for x in range(4):
                if bits >> (3 - x) & 1:
                    c[1 + y][2 + x] = NUMBER_COLOUR
        img.data[NUMBER_GLYPHS + 32 * g:NUMBER_GLYPHS + 32 * g + 32] = tiles_of(c)
    for d in range(-32, 521):
        img.put16(PERSPECTIVE_TABLE + 2 * d, perspective(d) & 0xFFFF)
    for n in range(TEAM_COLOUR_INDICES):
        for v, line in enumerate(team_palette(n)):
            img.words(TEAM_PALETTES + 64 * n + 32 * v, line)
    at, layout = FIELD_LAYOUT
    img.words(at, layout)



# The field's ground, painted into the tile strip by band: grass (colour 3
# of the field's palette line) between the goal lines with a dark line every
# ten yards, the end zones in the first team's colour (the painter of kind
# 4 paints colour 13, which the scene's palette set-up makes that colour),
# nothing beyond the end lines. The pattern long of every row group is
# grass; a row's masks cut the first edge pair's outer cell to its right
# half (the sideline) and leave the other runs whole.
STRIPE_KINDS = 0x022AEA
GRASS, END_ZONE, EMPTY = 0, 4, 12   # painter offsets
ROW_PATTERNS = (0x0A879C, 7, 0x33333333)
ROW_MASKS = 0x156C7E                # the record of strip row 223; 24 bytes a row
SIDELINE_MASK = 0x0000FFFF


def stripe_kind(k):
    along = 8 * k - 520
    if along >= END_LINE or along < -END_LINE:
        return EMPTY
    if along >= GOAL_LINE or along < -GOAL_LINE:
        return END_ZONE
    return EMPTY if along % 80 == 0 else GRASS


def ground(img):
    img.data[STRIPE_KINDS:STRIPE_KINDS + 148] = bytes(stripe_kind(k) for k in range(148))
    at, groups, pattern = ROW_PATTERNS
    for g in range(groups):
        img.put32(at + 4 * g, pattern)
    for r in range(224):
        record = ROW_MASKS - 24 * (223 - r)
        for n, mask in enumerate((0xFFFFFFFF,) * 4 + (SIDELINE_MASK, 0xFFFFFFFF)):
            img.put32(record + 4 * n, mask)

# The field's backdrop on plane B, behind the field wherever the strip
# leaves plane A clear (beyond the end lines and the sidelines): its left
# half, which the background build writes with its mirror image behind it,
# so a half row of 64 cells fills a row of the 128-cell plane and the rows
# follow one another without re-addressing. The 28 rows from the plane's
# fifth row are the screen's (the field scrolls plane B down 32 lines).
# The top nine rows (the 72 lines that the crowd reaction slides sideways)
# are the stands: fans in shirts of several colours, the first team's
# among them, over the stand's shade; then a row of boards in the first
# team's colour; then grass in bands of two rows, the field's own green
# (colour 3) and a lighter one, beside the field. Behind the field (from
# the inner cell of the rows' first edge pair to the centre line) the
# grass rows are dark: the strip leaves its ten-yard lines clear, and they
# show dark there. Every pixel opaque, all on palette line 0 (the field
# set's line, the only one the scene loads from its own data), its tiles
# loaded at the backdrop's tile base from the resource's +8.
BACKDROP = 0x168D46
BACKDROP_END = 0x16C814             # the next picture the game reads
BACKDROP_MAP = (64, 28)
CROWD_ROWS, BOARD_ROWS = 9, 1
STAND, STEP, FACE = 8, 14, 11       # colours of line 0
FAN_SHIRTS = ((13, 6, 2, 15), (1, 13, 15, 12))
BOARD, BOARD_RIM = 13, 15
GRASS_SHADES = (3, 4)


def backdrop_tiles():
    """The backdrop's tiles: two of fans, the board, two shades of grass,
    the dark behind the field."""
    tiles = []
    for shirts in FAN_SHIRTS:
        c = _canvas(8, 8)
        _rect(c, 0, 0, 7, 7, STAND)
        for n, shirt in enumerate(shirts):
            x, y = 4 * (n % 2), 4 * (n // 2)
            _rect(c, x + 1, y, x + 2, y + 1, FACE)
            _rect(c, x, y + 2, x + 3, y + 2, shirt)
            _rect(c, x, y + 3, x + 3, y + 3, STEP)
        tiles.append(c)
    c = _canvas(8, 8)
    _rect(c, 0, 0, 7, 7, BOARD)
    _rect(c, 0, 0, 7, 0, BOARD_RIM)
    _rect(c, 2, 3, 5, 4, BOARD_RIM)
    _rect(c, 0, 7, 7, 7, STEP)
    tiles.append(c)
    for shade in GRASS_SHADES + (STEP,):
        c = _canvas(8, 8)
        _rect(c, 0, 0, 7, 7, shade)
        tiles.append(c)
    return tiles


def backdrop_cell(x, y):
    """The name-table word of the backdrop's cell at column x, row y."""
    if y < CROWD_ROWS:
        return (x // 2 + y) % 2 | (0x0800 if x % 3 == 0 else 0)
    if y < CROWD_ROWS + BOARD_ROWS:
        return 2
    if x > 62 - FIELD_ROWS[2][0]:
        return 5
    return 3 + (y - CROWD_ROWS - BOARD_ROWS) // 2 % 2


def backdrop(img):
    r = BACKDROP
    assert not any(img.data[r:BACKDROP_END])
    width, height = BACKDROP_MAP
    at = tiled_picture(img, r, [tiles_of(c) for c in backdrop_tiles()], width, height, [
        backdrop_cell(x, y) for y in range(height) for x in range(width)])
    palette(img, r + at, 1, FIELD_PALETTES[0][0] >> 4)
    assert r + at + 32 <= BACKDROP_END


# Digits 0-9 and A-F, 4x6 pixels, one row a nibble.
DIGIT_GLYPHS = ((6, 9, 9, 9, 9, 6), (2, 6, 2, 2, 2, 7), (6, 9, 1, 2, 4, 15), (14, 1, 6, 1, 1, 14),
                (9, 9, 15, 1, 1, 1), (15, 8, 14, 1, 1, 14), (6, 8, 14, 9, 9, 6),
                (15, 1, 2, 4, 4, 4), (6, 9, 6, 9, 9, 6), (6, 9, 9, 7, 1, 6),
                (6, 9, 9, 15, 9, 9), (14, 9, 14, 9, 9, 14), (7, 8, 8, 8, 8, 7),
                (14, 9, 9, 9, 9, 14), (15, 8, 14, 8, 8, 15), (15, 8, 14, 8, 8, 8))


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
CHARACTER_SET = (0x146E80, 0x147CAE)          # the resource, the data behind it
TALL_CHARACTER_SET = (0x1A6420, 0x1A794E)
LARGE_CHARACTER_SET = (0x0BE810, 0x0BFB1A)
CHARACTER_WIDTHS = (0x0A8294, 0x0A82D0)        # codes 32 to 91; the speed limits follow
LETTER, LETTER_SHADOW = 15, 14
# The selection screen's panel sheet, two rows of cells: the large digits
# (columns 0 to 10: blank, 0 to 9), the goal-to-go picture (11-12: GL),
# the extra period's picture (13: X), the closing picture (14: P, the
# period's letter), the down pictures drawn behind the down's digit (three
# columns each from 15: ND, RD, TH for downs 2, 3 and 4), the ball's side
# (24-25 left, 26-27 right), the possession counts (one, two or three
# balls in columns 28-31, 32-35, 36-39; a row each side) and the marker of
# the side with the ball (40-43: BALL). (The right side's picture was
# "--" and the sheet one column longer, which moved the counts and the
# marker one column right: one ball showed behind a stray ">", and the
# marker read "BAL".)
PANEL_SHEET = (0x1A943C, 0x1A9DBA)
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
    c = _canvas(w, h)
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
    code = round_display_code(len(fonts) // 32, len(plain.tiles),
                              len(plain.tiles) + len(tiles.tiles))
    assert ROUND_DISPLAY_REST + 2 * len(code) <= ROUND_DISPLAY_END
    img.words(ROUND_DISPLAY_REST, code)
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
                c = _canvas(8, 8)
                if k < n:
                    _ellipse(c, 3.5, 3.5, 3.2, 2.4, colour)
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


# After the last whistle, the extra period and the pause menu. The period
# texts that the end-of-period banner appends (the break of the half, the
# end of the game, the start of the extra period: records laid end to
# end, each text three column steps of two, so the cursor moves as far as
# six letters would and nothing prints: a space prints a clear cell, which
# cut the banner's box open); the list of the interval screen after the
# game and the pause menu's list, one entry each that closes the menu (Start closes it
# too; the image's own code behind the menu's last graphics load, which
# brings the field back, is with the menu's backdrop below). The set-up
# menu's hidden button sequence (short periods) makes the controller
# set-up screen print one more record, at $00030C.
PERIOD_END_TEXTS = (0x0A87B8, (8, 8, 8))
AFTER_GAME_LIST = 0x019A72
PAUSE_LIST = 0x00F4B8
SHORT_PERIODS_TEXT = (0x00030C, 8)


def after_the_game(img):
    at, length = SHORT_PERIODS_TEXT
    img.put16(at, length)
    img.data[at + 2:at + length] = b' ' * (length - 2)
    at, lengths = PERIOD_END_TEXTS
    for length in lengths:
        img.put16(at, length)
        img.data[at + 2:at + length] = bytes((COLUMN_STEP, 2)) * ((length - 2) // 2)
        at += length
    menu_list(img, AFTER_GAME_LIST, (CLOSE_MENU,))
    pause_list(img)


# ---------------------------------------------------------------------------
# The presentation after a final won on the pads. Its VDP layout words; the
# two pictures (the first a background of 64 x 28 cells with the screen's
# four palette lines, the second a band of 40 x 8 cells drawn in palette
# line 2, its tile striped in the entries that take the champion's colours);
# the scene's sprite frame bank and sway table; and behind the layout words
# the image's own code (the game leaves it to the interpreter), reached by
# a jump. The interpreter runs every call it meets as 68000 code, and this
# image holds no code of the game's routines, so the image's code does
# their work itself, on the same RAM and in the same order:
#   - it clears VRAM and queues sound $54 into the sound request list as
#     the request routine takes a slot (the least +0 long, when it is free;
#     this image's sequences end at their first event, so no music plays
#     here and the stop a music number makes first finds nothing to stop);
#   - it fills plane A with the blank tile 2047, draws the background on
#     plane B and the band on plane A with their tiles from tile 1 on, loads
#     the background's palette lines, keeps the next free tile in $FFB052
#     and loads the scene's sprite tiles there;
#   - it marks the thirty falling sprites not started, copies the colours of
#     the side with more points (the second on a tie, the first position's
#     colour line of that team) into palette line 2, fades in, sets phase 0
#     and the phase's start time;
#   - then, frame by frame: scrolls both planes by the microsecond clock,
#     steps the phase every six seconds, moves the crossing figure, builds
#     the sprite list (thirty falling sprites, spawned with the game's
#     random draws when due, and the figure's three pieces) as the sprite
#     list routines write it, waits for the frame and, once Start is held on
#     one of the four pads, returns to the after-game routine.
CHAMPION_LAYOUT = 0x0239D0
CHAMPION_REST = 0x0239E2
CHAMPION_CODE = SYNTHETIC_CODE + 0x400
CHAMPION_PICTURES = ((0x1497F8, 64, 28), (0x14C6A6, 40, 8))
CHAMPION_BAND_ROW = 10
CHAMPION_BAND_STRIPES = (2, 3, 4, 5, 10, 11, 12, 2)  # palette line 2 entries, by pixel row
# Team numbers whose first position takes the second half of their colour
# pair.
SWAPPED_COLOUR_TEAMS = (5, 13, 31, 48, 49, 50)
CHAMPION_SOUND = 0x54
# Its own one-event sequence, so that the slot it took stays recognisable
# after the slot step has freed it.
CHAMPION_SOUND_SEQUENCE = END_SEQUENCE + 0x10
SCENE_FRAME_BANK = 0x14F914
SWAY_TABLE = 0x023F14
RANDOM_SEED = 0xE290                   # absolute short address $FFE290
MICROSECONDS = 0xEB78                  # microsecond_clock
SCENE_PHASE, PHASE_START, CROSSING = 0xEB74, 0xEBCE, 0xEBD2
# The three groups of falling sprites: first record, record size, the
# offset of the fields behind the frame choice (group 1 only has one),
# the duration range, the sway amplitude and the first frame.
FALLING_GROUPS = ((0xEBD4, 14, 2, 62500, 20641, 23),
                  (0xEC60, 12, 0, 62000, 20000, 17),
                  (0xECD8, 12, 0, 62000, 20000, 20))
# The scene's frames 1 to 25, one piece each: its tile (from the scene's
# tile base), VDP size byte and offset from the frame's origin. Frame 1 is
# the figure's flag (drawn in palette line 2), 2-4 its head, 5-16 its body
# (four steps, a row higher in each phase), 17-22 the pieces of groups 2
# and 3, 23-25 those of group 1.
SCENE_FLAG, SCENE_HEADS, SCENE_BODIES = 28, 25, 9
SCENE_FRAMES = ([(SCENE_FLAG, 4, -4, 18)] + [(SCENE_HEADS + n, 0, 4, -8) for n in range(3)] +
                [(SCENE_BODIES + 4 * step, 5, 0, -phase)
                 for phase in range(3) for step in range(4)] +
                [(3 + n, 0, 0, 0) for n in range(6)] + [(n, 0, 0, 0) for n in range(3)])
SCENE_TILES = 30


def assemble(at, items):
    """68000 words from items: a word, a tuple of words, ('label', name),
    ('bsr', name), ('bcc', opcode, name) for a short branch whose opcode's
    low byte takes the displacement, ('dbcc', opcode, name) (also a word
    branch: its opcode with a zero low byte) and ('abs', address or name)
    for a long address."""
    labels, size = {}, 0
    for item in items:
        if isinstance(item, tuple) and item and item[0] == 'label':
            labels[item[1]] = at + size
        elif isinstance(item, tuple) and item and item[0] in ('bsr', 'dbcc', 'abs'):
            size += 4
        elif isinstance(item, tuple) and item and item[0] == 'bcc':
            size += 2
        elif isinstance(item, tuple):
            size += 2 * len(item)
        else:
            size += 2
    out, pc = [], at
    for item in items:
        if isinstance(item, tuple) and item and item[0] == 'label':
            continue
        if isinstance(item, tuple) and item and item[0] == 'bsr':
            out += [0x6100, (labels[item[1]] - (pc + 2)) & 0xFFFF]
        elif isinstance(item, tuple) and item and item[0] == 'dbcc':
            out += [item[1], (labels[item[2]] - (pc + 2)) & 0xFFFF]
        elif isinstance(item, tuple) and item and item[0] == 'abs':
            address = labels[item[1]] if isinstance(item[1], str) else item[1]
            out += [address >> 16, address & 0xFFFF]
        elif isinstance(item, tuple) and item and item[0] == 'bcc':
            disp = labels[item[2]] - (pc + 2)
            assert -128 <= disp <= 127 and disp != 0, item
            out.append(item[1] | disp & 0xFF)
        elif isinstance(item, tuple):
            out += list(item)
        else:
            out.append(item)
        pc = at + 2 * len(out)
    return out


def champion_sound_request():
    """The request of sound $54 as the request routine makes it (D0-D3, A0-A2
    used)."""
    return (
        (0x43F8, 0xEB3A),                    # LEA $EB3A.w,A1: sound_request_list
        0x7607,                              # MOVEQ #7,D3
        ('label', 'least'),
        0x2211, 0x3403, 0x2449,              # MOVE.L (A1),D1; MOVE.W D3,D2; MOVEA.L A1,A2
        ('label', 'slot'),
        0xB291,                              # CMP.L (A1),D1
        ('bcc', 0x6E00, 'least'),            # BGT.S: a lesser long
        0x5C49,                              # ADDQ.W #6,A1
        ('dbcc', 0x51CB, 'slot'),            # DBF D3
        0x4A52,                              # TST.W (A2)
        ('bcc', 0x6A00, 'no_slot'),          # BPL.S: none is free
        (0x2079,), ('abs', SOUND_DATA + 4 * CHAMPION_SOUND),  # MOVEA.L sound's data,A0
        0x2488, (0x426A, 4), (0x1550, 5),    # MOVE.L A0,(A2); CLR.W 4(A2); MOVE.B (A0),5(A2)
        (0x41F8, 0xE90A),                    # LEA $E90A.w,A0: sound_track_table
        0xE74A, 0xD0C2, 0x7007,              # LSL.W #3,D2; ADDA.W D2,A0; MOVEQ #7,D0
        ('label', 'track'),
        0x4250, (0x4228, 2), (0x4228, 3),    # CLR.W (A0); CLR.B 2(A0); CLR.B 3(A0)
        (0x317C, 0x007F, 4), (0x41E8, 64),   # MOVE.W #$7F,4(A0); LEA 64(A0),A0
        ('dbcc', 0x51C8, 'track'),           # DBF D0
        ('label', 'no_slot'))


def champion_frame_body():
    """One frame of the scene after the scroll: the phase step, the
    crossing position and the sprite list."""
    return (
        ('label', 'phase'),
        (0x2038, MICROSECONDS),              # MOVE.L clock,D0
        (0x90B8, PHASE_START), 0xEE88,       # SUB.L start,D0; LSR.L #7,D0
        (0x0C80, 0, 46875),                  # CMPI.L #46875,D0: six seconds
        ('bcc', 0x6500, 'phase_time'),       # BCS.S
        (0x3038, SCENE_PHASE), 0x5240,       # MOVE.W phase,D0; ADDQ.W #1,D0
        (0x0C40, 3), ('bcc', 0x6500, 'next_phase'),  # CMPI.W #3,D0; BCS.S
        0x7000,                              # MOVEQ #0,D0
        ('label', 'next_phase'),
        (0x31C0, SCENE_PHASE),               # MOVE.W D0,phase
        (0x21F8, MICROSECONDS, PHASE_START),  # MOVE.L clock,start
        ('bcc', 0x6000, 'phase'),            # BRA.S
        ('label', 'phase_time'),
        0x3200, (0xC2FC, 502), (0x82FC, 46875),  # MOVE.W D0,D1; MULU #502,D1; DIVU #46875,D1
        (0x0441, 50), (0x31C1, CROSSING),    # SUBI.W #50,D1; MOVE.W D1,crossing
        0x7C01, (0x4DF8, 0xE3DC),            # MOVEQ #1,D6; LEA $E3DC.w,A6: the list begun
        (0x3838, 0xB052), (0x0044, 0x8000),  # MOVE.W $B052.w,D4; ORI.W #$8000,D4
        (0x49F9,), ('abs', SCENE_FRAME_BANK),  # LEA bank,A4
        (0x47F9,), ('abs', 'groups'),        # LEA groups,A3
        ('label', 'group'),
        0x3053, 0x7E09,                      # MOVEA.W (A3),A0; MOVEQ #9,D7
        ('label', 'record'),
        0x43D0, (0xD2EB, 4),                 # LEA (A0),A1; ADDA.W 4(A3),A1
        ('label', 'due'),
        (0x2038, MICROSECONDS),              # MOVE.L clock,D0
        (0x90A9, 4), (0xB0A9, 8),            # SUB.L 4(A1),D0; CMP.L 8(A1),D0
        ('bcc', 0x6500, 'falling'),          # BCS.S: within its fall
        (0x303C, 400), ('bsr', 'random'), 0x3080,  # x base: random(400)
        (0x4A6B, 4), ('bcc', 0x6700, 'no_choice'),  # TST.W 4(A3); BEQ.S
        0x7003, ('bsr', 'random'), (0x3140, 2),  # frame choice: random(3)
        ('label', 'no_choice'),
        (0x2378, MICROSECONDS, 4),           # MOVE.L clock,4(A1): start time
        (0x302B, 6), ('bsr', 'random'),      # MOVE.W 6(A3),D0: random(R)
        (0x0280, 0, 0xFFFF), 0xED88,         # ANDI.L #$FFFF,D0; LSL.L #6,D0
        (0x0680, 1000000 >> 16, 1000000 & 0xFFFF), (0x2340, 8),  # + 1,000,000: duration
        (0x337C, 152, 2),                    # MOVE.W #152,2(A1): y target
        (0x0C47, 5), ('bcc', 0x6500, 'due'),  # CMPI.W #5,D7; BCS.S: one of the last five
        (0x337C, 230, 2),                    # MOVE.W #230,2(A1)
        ('bcc', 0x6000, 'due'),              # BRA.S
        ('label', 'falling'),
        0x2400, 0xEA8A, (0x84FC, 62500),     # MOVE.L D0,D2; LSR.L #5,D2; DIVU #62500,D2
        0x4842, (0xC4FC, 268), 0x4842,       # SWAP D2; MULU #268,D2; SWAP D2: sway index
        (0x45F9,), ('abs', SWAY_TABLE),      # LEA sway_table,A2
        (0x1432, 0x2000), 0x4882,            # MOVE.B 0(A2,D2.W),D2; EXT.W D2
        (0xC5EB, 8), 0x4842,                 # MULS 8(A3),D2; SWAP D2: the sway
        0xD450,                              # ADD.W (A0),D2: + x base
        0x2200, 0xE289, (0x82FC, 46875),     # MOVE.L D0,D1; LSR.L #1,D1; DIVU #46875,D1
        0x9441,                              # SUB.W D1,D2: the drift
        0x2200, 0xEE89,                      # MOVE.L D0,D1; LSR.L #7,D1
        (0x3629, 2), (0x0643, 24), 0xC2C3,   # MOVE.W 2(A1),D3; ADDI.W #24,D3; MULU D3,D1
        (0x2629, 8), 0xEE8B, 0x82C3,         # MOVE.L 8(A1),D3; LSR.L #7,D3; DIVU D3,D1
        (0x0441, 24),                        # SUBI.W #24,D1: y
        (0x362B, 10),                        # MOVE.W 10(A3),D3: the first frame
        (0x4A6B, 4), ('bcc', 0x6700, 'cycling'),  # TST.W 4(A3); BEQ.S
        (0xD668, 2), ('bcc', 0x6000, 'framed'),  # ADD.W 2(A0),D3; BRA.S
        ('label', 'cycling'),
        0xE288, (0x80FC, 62500),             # LSR.L #1,D0; DIVU #62500,D0
        (0x0280, 0, 0xFFFF), (0x80FC, 3),    # ANDI.L #$FFFF,D0; DIVU #3,D0
        0x4840, 0xD640,                      # SWAP D0; ADD.W D0,D3
        ('label', 'framed'),
        (0x0884, 15), (0x0C47, 5),           # BCLR #15,D4; CMPI.W #5,D7
        ('bcc', 0x6500, 'behind'),           # BCS.S
        (0x08C4, 15),                        # BSET #15,D4: the first five in front
        ('label', 'behind'),
        (0x0642, 128), (0x0641, 128),        # ADDI.W #128,D2; ADDI.W #128,D1
        ('bsr', 'writer'),
        (0xD0EB, 2),                         # ADDA.W 2(A3),A0
        ('dbcc', 0x51CF, 'record'),          # DBF D7
        (0x47EB, 12), 0x4A53,                # LEA 12(A3),A3; TST.W (A3)
        ('dbcc', 0x6600, 'group'),           # BNE.W
        # The figure's three pieces at the crossing position, line 130.
        (0x3438, CROSSING), (0x323C, 258),   # MOVE.W crossing,D2; MOVE.W #258,D1
        (0x2638, MICROSECONDS), 0x4843,      # MOVE.L clock,D3; SWAP D3
        0xE24B, (0x0243, 3),                 # LSR.W #1,D3; ANDI.W #3,D3
        (0x3038, SCENE_PHASE), 0xE548,       # MOVE.W phase,D0; LSL.W #2,D0
        0xD640, 0x5A43,                      # ADD.W D0,D3; ADDQ.W #5,D3
        (0x08C4, 15), ('bsr', 'writer'),     # BSET #15,D4
        (0x2638, MICROSECONDS), 0xE28B,      # MOVE.L clock,D3; LSR.L #1,D3
        (0x86FC, 50000),                     # DIVU #50000,D3
        (0x0283, 0, 0xFFFF), (0x86FC, 3),    # ANDI.L #$FFFF,D3; DIVU #3,D3
        0x4843, 0x5443, ('bsr', 'writer'),   # SWAP D3; ADDQ.W #2,D3
        0x7601, (0x08C4, 14), ('bsr', 'writer'),  # MOVEQ #1,D3; BSET #14,D4: line 2
        # The list ended: its length, the upload list's end and the request.
        0x3006, 0x5340,                      # MOVE.W D6,D0; SUBQ.W #1,D0
        ('bcc', 0x6600, 'listed'),           # BNE.S
        0x429E, 0x429E, 0x7001,              # CLR.L (A6)+ twice; MOVEQ #1,D0
        ('label', 'listed'),
        (0x0C40, 80), ('bcc', 0x6F00, 'counted'),  # CMPI.W #80,D0; BLE.S
        0x7050,                              # MOVEQ #80,D0
        ('label', 'counted'),
        0x3200, 0xE749, (0x4DF8, 0xE3DC),    # MOVE.W D0,D1; LSL.W #3,D1; LEA $E3DC.w,A6
        (0x4236, 0x10FB),                    # CLR.B -5(A6,D1.W): the last link
        0xE548, (0x31C0, 0xE6AC),            # LSL.W #2,D0; MOVE.W D0,$E6AC.w
        (0x31FC, 0xBD34, 0xC374),            # MOVE.W #$BD34,$C374.w: no uploads
        (0x08F8, 0x0001, 0xDC5C))            # BSET #1,$DC5C.w


def champion_helpers():
    """The scene's random draw and its frame writer."""
    return (
        # D0.w = n: D0.w a random number below n, as the game draws it
        # (D1-D3 used).
        ('label', 'random'),
        0x3600, (0x3038, RANDOM_SEED + 2),   # MOVE.W D0,D3; MOVE.W seed low,D0
        0x3200, (0x3438, RANDOM_SEED),       # MOVE.W D0,D1; MOVE.W seed high,D2
        (0xC0FC, 0xE62D), (0xC2FC, 0xBB40), (0xC4FC, 0xE62D),  # three MULU
        0xD242, 0x4840, 0xD041, 0x4840,      # ADD.W D2,D1; SWAP D0; ADD.W D1,D0; SWAP D0
        0x5280, (0x21C0, RANDOM_SEED),       # ADDQ.L #1,D0; MOVE.L D0,seed
        0xE080, 0xC0C3, 0x4840, 0x4E75,      # ASR.L #8,D0; MULU D3,D0; SWAP D0; RTS
        # The pieces of frame D3.w (toggles in bits 15-11) of the bank at A4
        # into the sprite list at A6, link D6: at x D2.w, y D1.w, tile words
        # plus D4.w; an x of which bits 8-0 are zero is written as 1 (D0,
        # D5, A2 used).
        ('label', 'writer'),
        (0x0C46, 80), ('bcc', 0x6E00, 'written'),  # CMPI.W #80,D6; BGT.S
        0x244C, (0xD5EC, 4),                 # MOVEA.L A4,A2; ADDA.L 4(A4),A2: its table
        0x3003, (0x0240, 0x07FF), 0xD040,    # MOVE.W D3,D0; ANDI.W #$7FF,D0; ADD.W D0,D0
        (0x3A32, 0x0000), (0x9A72, 0x00FE),  # MOVE.W 0(A2,D0.W),D5; SUB.W -2(A2,D0.W),D5
        0xE64D, 0x5345, (0xD4F2, 0x00FE),    # LSR.W #3,D5; SUBQ.W #1,D5; ADDA.W -2(A2,D0.W),A2
        ('label', 'piece'),
        (0x302A, 2), 0xD041, 0x3CC0,         # y: MOVE.W 2(A2),D0; ADD.W D1,D0; MOVE.W D0,(A6)+
        (0x1CEA, 7), 0x1CC6,                 # MOVE.B 7(A2),(A6)+; MOVE.B D6,(A6)+
        (0x302A, 6), 0xB740, (0x0240, 0xF800),  # MOVE.W 6(A2),D0; EOR.W D3,D0; ANDI.W #$F800,D0
        (0xD06A, 4), 0xD044, 0x3CC0,         # ADD.W 4(A2),D0; ADD.W D4,D0; MOVE.W D0,(A6)+
        0x3012, 0xD042, 0x3C80,              # x: MOVE.W (A2),D0; ADD.W D2,D0; MOVE.W D0,(A6)
        (0x0240, 0x01FF), ('bcc', 0x6600, 'placed'),  # ANDI.W #$1FF,D0; BNE.S
        (0x3CBC, 1),                         # MOVE.W #1,(A6)
        ('label', 'placed'),
        0x548E, 0x5246,                      # ADDQ.L #2,A6; ADDQ.W #1,D6
        (0x0C46, 81), ('bcc', 0x6700, 'written'),  # CMPI.W #81,D6; BEQ.S: the table full
        0x508A, ('dbcc', 0x51CD, 'piece'),   # ADDQ.L #8,A2; DBF D5
        ('label', 'written'),
        0x4E75)


def champion_code(at):
    plane_a, plane_b = LAYOUT[2], LAYOUT[3]
    first, second = CHAMPION_PICTURES[0][0], CHAMPION_PICTURES[1][0]
    band = plane_a + 128 * CHAMPION_BAND_ROW
    return assemble(at, (
        (0x08F8, 0x0004, 0xDC5C),            # BSET #4,$DC5C.w: the VDP is busy
        (0x4BF9,), ('abs', 0xC00000),        # LEA $C00000,A5
        (0x2B7C, 0x4000, 0x0000, 0x0004),    # MOVE.L #$40000000,4(A5): VRAM write at 0
        0x7200,                              # MOVEQ #0,D1
        (0x303C, 0x3FFF),                    # MOVE.W #$3FFF,D0
        ('label', 'clear'),
        0x2A81,                              # MOVE.L D1,(A5)
        ('dbcc', 0x51C8, 'clear'),           # DBF D0
    ) + champion_sound_request() + (
        0x7801,                              # MOVEQ #1,D4: the first free tile
        (0x303C, plane_a), ('bsr', 'command'),
        (0x323C, 0x07FF),                    # MOVE.W #$07FF,D1
        (0x303C, 28 * 64 - 1),               # MOVE.W #cells-1,D0
        ('label', 'fill'),
        0x3A81,                              # MOVE.W D1,(A5)
        ('dbcc', 0x51C8, 'fill'),            # DBF D0
        (0x41F9,), ('abs', first),           # LEA first,A0
        0x3A04,                              # MOVE.W D4,D5: its tile base
        (0x363C, plane_b), ('bsr', 'map'), ('bsr', 'tiles'),
        0x2448,                              # MOVEA.L A0,A2
        0xD5D0,                              # ADDA.L (A0),A2: its palette
        (0x47F8, 0xD92C),                    # LEA $D92C.w,A3: palette_buffer
        0x701F,                              # MOVEQ #31,D0
        ('label', 'palette'),
        0x26DA,                              # MOVE.L (A2)+,(A3)+
        ('dbcc', 0x51C8, 'palette'),         # DBF D0
        (0x41F9,), ('abs', second),          # LEA second,A0
        0x3A04,                              # MOVE.W D4,D5
        (0x363C, band), ('bsr', 'map'), ('bsr', 'tiles'),
        (0x31C4, 0xB052),                    # MOVE.W D4,$B052.w: the scene's tile base
        (0x41F9,), ('abs', SCENE_FRAME_BANK), ('bsr', 'tiles'),  # its sprite tiles
        (0x41F8, 0xEBDE),                    # LEA $EBDE.w,A0: durations of group 1
        (0x43F8, 0xEC68),                    # LEA $EC68.w,A1: of group 2
        (0x45F8, 0xECE0),                    # LEA $ECE0.w,A2: of group 3
        ('label', 'durations'),
        0x4290, 0x4291, 0x4292,              # CLR.L (A0); CLR.L (A1); CLR.L (A2)
        (0x41E8, 14), (0x43E9, 12), (0x45EA, 12),  # LEA 14(A0),A0; 12(A1),A1; 12(A2),A2
        (0xB1FC, 0xFFFF, 0xEC6A),            # CMPA.L #$FFFFEC6A,A0
        ('bcc', 0x6600, 'durations'),        # BNE.S
        (0x08B8, 0x0004, 0xDC5C),            # BCLR #4,$DC5C.w
        (0x41F8, 0xE73E), ('bsr', 'total'),  # LEA $E73E.w,A0: the second team's points
        0x1200,                              # MOVE.B D0,D1
        (0x41F8, 0xE6D6), ('bsr', 'total'),  # LEA $E6D6.w,A0: the first team's
        (0x3438, 0xE72C),                    # MOVE.W $E72C.w,D2: the first team
        0xB200,                              # CMP.B D0,D1
        ('bcc', 0x6500, 'chosen'),           # BCS.S: the second has fewer points
        (0x3438, 0xE794),                    # MOVE.W $E794.w,D2: the second team
        ('label', 'chosen'),
        ('bsr', 'line'),
        (0x31E9, 20, 0xD970), (0x31E9, 22, 0xD972), (0x31E9, 24, 0xD974),  # words 10-12
        (0x31E9, 26, 0xD980), (0x31E9, 28, 0xD982),                        # 13-14
        (0x31E9, 30, 0xD976), (0x31E9, 30, 0xD984),                        # 15 twice
        (0x31FC, 24, 0xD92A),                # MOVE.W #24,$D92A.w: fade in
        (0x4278, SCENE_PHASE),               # CLR.W $EB74.w: phase 0
        (0x21F8, MICROSECONDS, PHASE_START),  # MOVE.L clock,start: its start time
        ('label', 'frame'),
        (0x4BF9,), ('abs', 0xC00000),        # LEA $C00000,A5
        (0x08F8, 0x0004, 0xDC5C),            # BSET #4,$DC5C.w
        (0x3038, 0xB01A), ('bsr', 'command'),  # the hscroll table, plane A's word
        (0x2038, 0xEB78),                    # MOVE.L $EB78.w,D0: microsecond_clock
        0xE288,                              # LSR.L #1,D0
        (0x80FC, 46875),                     # DIVU #46875,D0
        (0x0240, 0x01FF), 0x4440, 0x3A80,    # ANDI.W #$1FF,D0; NEG.W D0; MOVE.W D0,(A5)
        (0x3038, 0xB01A), 0x5440, ('bsr', 'command'),  # plane B's word
        (0x2038, 0xEB78),                    # MOVE.L $EB78.w,D0
        (0x0280, 0x7FFF, 0xFFFF),            # ANDI.L #$7FFFFFFF,D0
        (0x80FC, 46875),                     # DIVU #46875,D0
        (0x0240, 0x01FF), 0x4440, 0x3A80,
        (0x08B8, 0x0004, 0xDC5C),            # BCLR #4,$DC5C.w
    ) + champion_frame_body() + (
        (0x3038, 0xB016),                    # MOVE.W $B016.w,D0: frame_counter
        ('label', 'wait'),
        (0xB078, 0xB016),                    # CMP.W $B016.w,D0
        ('bcc', 0x6700, 'wait'),             # BEQ.S
        (0x2038, 0xDC44),                    # MOVE.L $DC44.w,D0: the four pads
        (0x0280, 0x8080, 0x8080),            # ANDI.L #$80808080,D0: Start
        ('dbcc', 0x6700, 'frame'),           # BEQ.W
        0x4E75,                              # RTS
        # D0.w a VRAM address: the VDP's write address set to it (D1 used).
        ('label', 'command'),
        (0x0280, 0x0000, 0xFFFF),            # ANDI.L #$FFFF,D0
        0x2200,                              # MOVE.L D0,D1
        (0x0240, 0x3FFF), 0x4840,            # ANDI.W #$3FFF,D0; SWAP D0
        0xEE89, 0xEE89, 0x8081,              # LSR.L #7,D1 twice; OR.L D1,D0
        (0x0080, 0x4000, 0x0000),            # ORI.L #$40000000,D0
        (0x2B40, 0x0004), 0x4E75,            # MOVE.L D0,4(A5); RTS
        # A0 a picture: its tiles to VRAM from tile D4 on, D4 past them.
        ('label', 'tiles'),
        0x3004, 0xEB48, ('bsr', 'command'),  # MOVE.W D4,D0; LSL.W #5,D0
        (0x3028, 0x0008),                    # MOVE.W 8(A0),D0: the tile count
        ('bcc', 0x6700, 'no_tiles'),         # BEQ.S
        0xD840, 0xE748, 0x5340,              # ADD.W D0,D4; LSL.W #3,D0; SUBQ.W #1,D0
        (0x45E8, 0x000A),                    # LEA 10(A0),A2
        ('label', 'tile'),
        0x2A9A,                              # MOVE.L (A2)+,(A5)
        ('dbcc', 0x51C8, 'tile'),            # DBF D0
        ('label', 'no_tiles'),
        0x4E75,
        # A0 a picture: its map at VRAM address D3 (rows of 64 cells), each
        # cell plus the tile base D5.
        ('label', 'map'),
        0x2448, (0xD5E8, 0x0004),            # MOVEA.L A0,A2; ADDA.L 4(A0),A2
        0x3C1A, 0x3E1A, 0x5347,              # MOVE.W (A2)+,D6; (A2)+,D7; SUBQ.W #1,D7
        ('bcc', 0x6B00, 'map_end'),          # BMI.S
        ('label', 'row'),
        0x3003, ('bsr', 'command'),          # MOVE.W D3,D0
        0x3406, 0x5342,                      # MOVE.W D6,D2; SUBQ.W #1,D2
        ('bcc', 0x6B00, 'next_row'),         # BMI.S
        ('label', 'cell'),
        0x301A, 0xD045, 0x3A80,              # MOVE.W (A2)+,D0; ADD.W D5,D0; MOVE.W D0,(A5)
        ('dbcc', 0x51CA, 'cell'),            # DBF D2
        ('label', 'next_row'),
        (0x0643, 0x0080),                    # ADDI.W #128,D3
        ('dbcc', 0x51CF, 'row'),             # DBF D7
        ('label', 'map_end'),
        0x4E75,
        # A0 a team_record's five period points: D0.w their sum (D2, D3 used).
        ('label', 'total'),
        0x7000, 0x7400, 0x7604,              # MOVEQ #0,D0; #0,D2; #4,D3
        ('label', 'add'),
        0x1418, 0xD042,                      # MOVE.B (A0)+,D2; ADD.W D2,D0
        ('dbcc', 0x51CB, 'add'),             # DBF D3
        0x4E75,
        # D2.w a team number: A1 its colour line in the first position.
        ('label', 'line'),
        0x3002, 0x48C0, 0xE588,              # MOVE.W D2,D0; EXT.L D0; LSL.L #2,D0
        (0x43F9,), ('abs', TEAM_TABLE),      # LEA team_table,A1
        (0x2271, 0x0800),                    # MOVEA.L 0(A1,D0.L),A1
        (0x3029, 0x0008), 0xED48,            # MOVE.W 8(A1),D0; LSL.W #6,D0
        (0x43F9,), ('abs', TEAM_PALETTES),   # LEA colour pairs,A1
        0xD2C0,                              # ADDA.W D0,A1
        (0x41F9,), ('abs', 'swapped'),
        0x7205,                              # MOVEQ #5,D1
        ('label', 'swap_test'),
        0xB418,                              # CMP.B (A0)+,D2
        ('dbcc', 0x57C9, 'swap_test'),       # DBEQ D1
        ('bcc', 0x6600, 'line_end'),         # BNE.S
        (0x43E9, 32),                        # LEA 32(A1),A1
        ('label', 'line_end'),
        0x4E75,
    ) + champion_helpers() + (
        ('label', 'groups'),
    ) + tuple(FALLING_GROUPS) + (0,) + (
        ('label', 'swapped'),
        (SWAPPED_COLOUR_TEAMS[0] << 8 | SWAPPED_COLOUR_TEAMS[1],
         SWAPPED_COLOUR_TEAMS[2] << 8 | SWAPPED_COLOUR_TEAMS[3],
         SWAPPED_COLOUR_TEAMS[4] << 8 | SWAPPED_COLOUR_TEAMS[5])))


def scene_frame_bank(img):
    """The scene's frame bank: its tiles behind the count word at +8, the
    table of piece offsets behind them (+4 its place), one piece a frame."""
    r = SCENE_FRAME_BANK
    tiles = []
    for n in range(9):   # the falling pieces: three shapes in three colours each
        c = _canvas(8, 8)
        colour = (6, 9, 11)[n // 3]
        if n % 3 == 0:
            _rect(c, 2, 2, 5, 5, colour)
        elif n % 3 == 1:
            _rect(c, 3, 0, 4, 7, colour)
        else:
            _ellipse(c, 3.5, 3.5, 3, 2, colour)
        tiles.append(tiles_of(c))
    for step in range(4):  # the figure's body, 16 x 16: its legs by step
        c = _canvas(16, 16)
        _rect(c, 4, 0, 11, 9, 7)
        _rect(c, 4 - step % 2, 10, 6 - step % 2, 15, 8)
        _rect(c, 9 + step // 2, 10, 11 + step // 2, 15, 8)
        tiles.append(tiles_of(c))
    for n in range(3):   # its head, turning
        c = _canvas(8, 8)
        _ellipse(c, 3.5, 3.5, 3, 3, 5)
        _rect(c, 2 + n, 3, 2 + n, 4, 1)
        tiles.append(tiles_of(c))
    c = _canvas(16, 8)   # the flag in the champion's colours (palette line 2)
    for y, colour in enumerate(CHAMPION_BAND_STRIPES):
        _rect(c, 0, y, 15, y, colour)
    tiles.append(tiles_of(c))
    data = b''.join(tiles)
    assert len(data) == 32 * SCENE_TILES
    assert not any(img.data[r:r + 10 + len(data) + 2 * 26 + 8 * len(SCENE_FRAMES)])
    img.put16(r + 8, SCENE_TILES)
    img.data[r + 10:r + 10 + len(data)] = data
    table = 10 + len(data)
    img.put32(r + 4, table)
    img.words(r + table, [2 * 26 + 8 * n for n in range(26)])
    for n, (tile, size, x, y) in enumerate(SCENE_FRAMES):
        img.words(r + table + 2 * 26 + 8 * n, (x & 0xFFFF, y & 0xFFFF, tile, size))


def champion_presentation(img):
    img.words(CHAMPION_LAYOUT, LAYOUT)
    img.words(CHAMPION_REST, (0x4EF9, CHAMPION_CODE >> 16, CHAMPION_CODE & 0xFFFF))  # JMP
    (first, width, height), (second, band_width, band_height) = CHAMPION_PICTURES
    large_picture(img, first, width, height)
    large_picture(img, second, band_width, band_height)
    c = _canvas(8, 8)
    for y, colour in enumerate(CHAMPION_BAND_STRIPES):
        _rect(c, 0, y, 7, y, colour)
    assert img.data[second + 8:second + 10] == b'\0\1', 'the band has one tile'
    img.data[second + 10:second + 42] = tiles_of(c)
    line_2 = 0x4000
    img.words(second + PICTURE_MAP + 4, [line_2 | 0x0800 * (x % 2)
                                          for y in range(band_height) for x in range(band_width)])
    scene_frame_bank(img)
    assert not any(img.data[SWAY_TABLE:SWAY_TABLE + 256]), 'sway table overlaps'
    img.data[SWAY_TABLE:SWAY_TABLE + 256] = bytes(
        round(127 * math.sin(2 * math.pi * n / 256)) & 0xFF for n in range(256))
    img.words(CHAMPION_SOUND_SEQUENCE, (0x0000, 0xFFFF))
    img.put32(SOUND_DATA + 4 * CHAMPION_SOUND, CHAMPION_SOUND_SEQUENCE)
    code = champion_code(CHAMPION_CODE)
    assert not any(img.data[CHAMPION_CODE:CHAMPION_CODE + 2 * len(code)]), 'champion code overlaps'
    img.words(CHAMPION_CODE, code)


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
MENU_BAND = (0x1937BC, 32, 24)
MENU_LAYOUT = LAYOUT[:7] + (0, 0)


def setup_menu_layout(img):
    img.words(MENU_VDP_WORDS, MENU_LAYOUT)
    lengths = dict(MENU_TEXTS)
    for at, record in MENU_PLACES:
        assert lengths[at] == 2 + len(record), hex(at)
        img.put16(at, lengths[at])
        img.data[at + 2:at + lengths[at]] = bytes(record)
    large_picture(img, *MENU_BAND)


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
BOX_FRAME = 0x0A8D08
BOX_FRAME_END = CLOCK_DIGITS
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
# interpreter: $00F092-$00F0C9, 56 bytes. Code run there cannot call the
# game's routines (this image holds none of their code), so the image's
# code puts back what the field needs through the game's data and flags,
# and returns with the stack as the menu left it:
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
PALETTE_BUFFER, FADE_COUNTER = 0xD92C, 0xD92A    # absolute short addresses
MENU_FLAGS, GAME_STATE = 0xDC60, 0xDC58
OVERLAY_ROWS, BANNER_TIME_WORD, STRIP_DRAWN_SCROLL = 0xB072, 0xE2D8, 0xC37A
FIELD_SCENE_SCROLLS = FIELD_SCENE_PALETTE + 0xCC  # behind the palette routine
DISPLAY_FLAGS_WORD = 0xDC5C                      # bit 4: the VDP is in use
SELECTION_REBUILD = SYNTHETIC_CODE + 0x6000       # the selection screen drawn again
PAUSE_MENU_CODE = (
    0x08B8, 0x0003, MENU_FLAGS,                        # BCLR   #3,$DC60.w
    0x4EB9, FIELD_SCENE_PALETTE >> 16, FIELD_SCENE_PALETTE & 0xFFFF,  # JSR the palette
    0x721C,                                            # MOVEQ  #28,D1
    0x31C1, FADE_COUNTER,                              # MOVE.W D1,$D92A.w
    0x31C1, OVERLAY_ROWS,                              # MOVE.W D1,$B072.w
    0x0838, 0x0002, GAME_STATE,                        # BTST   #2,$DC58.w
    0x6606,                                            # BNE.S  between plays
    0x4EF9, FIELD_SCENE_SCROLLS >> 16, FIELD_SCENE_SCROLLS & 0xFFFF,  # JMP
    0x4EF9, SELECTION_REBUILD >> 16, SELECTION_REBUILD & 0xFFFF) + (0x4E71,) * 7  # JMP

# The rest of the way back during a play (D0 and A0 used; its RTS returns
# to the main loop).
FIELD_SCENE_SCROLLS_CODE = (
    0x31FC, 0x0009, BANNER_TIME_WORD,                  # MOVE.W #9,$E2D8.w
    0x31FC, 0x8000, STRIP_DRAWN_SCROLL,                # MOVE.W #$8000,$C37A.w
    0x08F8, 0x0004, DISPLAY_FLAGS_WORD,                # BSET   #4,$DC5C.w
    0x41F9, 0x00C0, 0x0000,                            # LEA    $C00000,A0
    0x217C, 0x4000, 0x0010, 0x0004,                    # MOVE.L #$40000010,4(A0): VSRAM 0
    0x7020, 0x2080,                                    # MOVEQ  #32,D0; MOVE.L D0,(A0)
    0x317C, 0x8B03, 0x0004,                            # MOVE.W #$8B03,4(A0)
    0x08B8, 0x0004, DISPLAY_FLAGS_WORD) + RTS          # BCLR   #4,$DC5C.w; RTS


def field_scene_palette(at):
    """The field scene's palette buffer for the game's teams (D0-D2, A0, A1
    used; D2 kept)."""
    return assemble(at, (
        0x2F02,                              # MOVE.L D2,-(SP)
        (0x41F9,), ('abs', FIELD_SCENE_COLOURS),  # LEA colours,A0
        (0x43F8, PALETTE_BUFFER), 0x700F,    # LEA $D92C.w,A1; MOVEQ #15,D0
        ('label', 'lines'),
        0x22D8, ('dbcc', 0x51C8, 'lines'),   # MOVE.L (A0)+,(A1)+; DBF D0: lines 0 and 1
        (0x3038, 0xE72C), ('bsr', 'data'),   # MOVE.W first team,D0: its data
        (0x3028, 8), 0xD040,                 # MOVE.W 8(A0),D0; ADD.W D0,D0
        (0x41F9,), ('abs', TEAM_COLOURS),    # LEA team colours,A0
        (0x3030, 0x0000),                    # MOVE.W 0(A0,D0.W),D0
        (0x4A78, 0xE8C8), ('bcc', 0x6700, 'own'),  # TST.W mode; BEQ.S
        (0x0C78, 21, 0xEB9A), ('bcc', 0x6600, 'own'),  # CMPI.W #21,round; BNE.S
        0x7030,                              # MOVEQ #48,D0: the final's colour
        ('label', 'own'),
        0xD040, 0x3200, (0x0241, 0x00F0),    # ADD.W D0,D0; MOVE.W D0,D1; ANDI.W #$F0,D1
        0x3400, (0x0242, 0x000F), 0xE14A,    # MOVE.W D0,D2; ANDI.W #$F,D2; LSL.W #8,D2
        (0x0240, 0x0F00), 0xE048,            # ANDI.W #$F00,D0; LSR.W #8,D0
        0x8042, 0x8041,                      # OR.W D2,D0; OR.W D1,D0
        (0x31C0, PALETTE_BUFFER + 26),       # MOVE.W D0,$D946.w: colour 13 of line 0
        0x7220, (0x3038, 0xE72C),            # MOVEQ #32,D1; MOVE.W first team,D0
        (0x41F9,), ('abs', 'swapped'), 0x7405,  # LEA swapped,A0; MOVEQ #5,D2
        ('label', 'swap_test'),
        0xB018, ('dbcc', 0x57CA, 'swap_test'),  # CMP.B (A0)+,D0; DBEQ D2
        ('bcc', 0x6700, 'variant'),          # BEQ.S
        0x7200,                              # MOVEQ #0,D1
        ('label', 'variant'),
        ('bsr', 'line'), (0x43F8, PALETTE_BUFFER + 64), ('bsr', 'copy'),  # line 2
        (0x3038, 0xE794), (0x0A41, 32),      # MOVE.W second team,D0; EORI.W #32,D1
        ('bsr', 'line'), (0x43F8, PALETTE_BUFFER + 96), ('bsr', 'copy'),  # line 3
        0x241F, 0x4E75,                      # MOVE.L (SP)+,D2; RTS
        # D0.w a team number: A0 its data (D0 used).
        ('label', 'data'),
        0xD040, 0xD040,                      # ADD.W D0,D0 twice
        (0x41F9,), ('abs', TEAM_TABLE),      # LEA team_table,A0
        (0x2070, 0x0000), 0x4E75,            # MOVEA.L 0(A0,D0.W),A0; RTS
        # D0.w a team number, D1.w 0 or 32: A0 that half of its colour pair.
        ('label', 'line'),
        ('bsr', 'data'), (0x3028, 8), 0xED48,  # MOVE.W 8(A0),D0; LSL.W #6,D0
        (0x41F9,), ('abs', TEAM_PALETTES),   # LEA colour pairs,A0
        0xD0C0, 0xD0C1, 0x4E75,              # ADDA.W D0,A0; ADDA.W D1,A0; RTS
        # A colour line from A0 to A1 (D0 used).
        ('label', 'copy'),
        0x7007,                              # MOVEQ #7,D0
        ('label', 'copy_long'),
        0x22D8, ('dbcc', 0x51C8, 'copy_long'),  # MOVE.L (A0)+,(A1)+; DBF D0
        0x4E75,
        ('label', 'swapped'),
        (SWAPPED_COLOUR_TEAMS[0] << 8 | SWAPPED_COLOUR_TEAMS[1],
         SWAPPED_COLOUR_TEAMS[2] << 8 | SWAPPED_COLOUR_TEAMS[3],
         SWAPPED_COLOUR_TEAMS[4] << 8 | SWAPPED_COLOUR_TEAMS[5])))


def pause_menu_way_back(img):
    at, end = PAUSE_MENU_REST
    assert at + 2 * len(PAUSE_MENU_CODE) == end
    img.words(at, PAUSE_MENU_CODE)
    word = lambda a: img.data[a] << 8 | img.data[a + 1]  # noqa: E731
    line0 = [word(FIELD_SET_LINE + 2 * n) for n in range(16)]
    picture = FIELD_PICTURE + int.from_bytes(img.data[FIELD_PICTURE:FIELD_PICTURE + 4], 'big')
    line1 = [word(picture + 32 * FIELD_PICTURE_LINE + 2 * n) for n in range(16)]
    assert not any(img.data[FIELD_SCENE_COLOURS:FIELD_SCENE_COLOURS + 64])
    img.words(FIELD_SCENE_COLOURS, line0 + line1)
    code = field_scene_palette(FIELD_SCENE_PALETTE)
    assert FIELD_SCENE_PALETTE + 2 * len(code) <= FIELD_SCENE_SCROLLS
    assert not any(img.data[FIELD_SCENE_PALETTE:FIELD_SCENE_PALETTE + 2 * len(code)])
    img.words(FIELD_SCENE_PALETTE, code)
    end = FIELD_SCENE_SCROLLS + 2 * len(FIELD_SCENE_SCROLLS_CODE)
    assert end <= FIELD_SCENE_COLOURS
    assert not any(img.data[FIELD_SCENE_SCROLLS:end])
    img.words(FIELD_SCENE_SCROLLS, FIELD_SCENE_SCROLLS_CODE)


def field_picture(img):
    r = FIELD_PICTURE
    tiles = []
    for light, line in ((True, False), (False, False), (True, True), (False, True)):
        c = _canvas(8, 8)
        _rect(c, 0, 0, 7, 7, 1 if light else 2)
        if line:
            _rect(c, 0, 0, 1, 7, LETTER)
        tiles.append(c)
    end_zone = _canvas(8, 8)
    _rect(end_zone, 0, 0, 7, 7, 3)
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
    r = BOX_FRAME
    assert not any(img.data[r:BOX_FRAME_END])
    border, inside = _canvas(8, 8), _canvas(8, 8)
    _rect(border, 0, 0, 7, 7, LETTER)
    _rect(inside, 0, 0, 7, 7, LETTER_SHADOW)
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


# ---------------------------------------------------------------------------
# The selection entries' pictures and the selection cursor's sprites.
# An entry of a play list is one row of the list, four items wide (the
# item a position chooses lies behind the list's end mark): every row has
# a picture of its own (one shared one-cell picture in the background's
# tile and colours showed nothing), a dark box of 14 x 3 cells (the period
# clock stands on the row below the second side's second entry) framed in
# white with the row's name in white, drawn in palette line 0 (the
# letters' colours 14 and 15 are the same in every line), its tiles each
# stored once. A top list's rows are named by side and row ("DEF 1", "OFF
# A 2"; the second top list of the side in possession "OFF B"), a
# sub-list's by the item it belongs to and, for its first row, the kinds
# of play its items lead to ("A1 RUN PASS"); its second row holds no
# items ("A1 ---").
ENTRY_PICTURES = 0x1C0000
ENTRY_PICTURE_SIZE = (14, 3)
ENTRY_PICTURES_END = 0x1C8000
ENTRY_SIDE_NAMES = ('DEF', 'OFF A', 'OFF B')
ENTRY_LETTERS = ('DE', 'AB', 'CD')
ENTRY_KINDS = {OFFENCE_ENTRY: 'RUN', PASS_ENTRY: 'PASS', DEFENCE_ENTRY: 'HOLD'}


def entry_picture(img, at, name):
    """A picture_resource at at showing name in a framed box; returns the
    first byte behind it."""
    width, height = ENTRY_PICTURE_SIZE
    assert len(name) <= width - 2, name
    c = _canvas(8 * width, 8 * height)
    _rect(c, 0, 0, 8 * width - 1, 8 * height - 1, LETTER_SHADOW)
    _rect(c, 1, 1, 8 * width - 2, 1, LETTER)
    _rect(c, 1, 8 * height - 2, 8 * width - 2, 8 * height - 2, LETTER)
    _rect(c, 1, 1, 1, 8 * height - 2, LETTER)
    _rect(c, 8 * width - 2, 1, 8 * width - 2, 8 * height - 2, LETTER)
    x0 = (8 * width - 6 * len(name)) // 2
    for n, ch in enumerate(name):
        g = glyph_canvas(ch, 8, 8, 0, 0, 1, 1)
        for y in range(8):
            for x in range(8):
                if g[y][x] == LETTER:
                    c[4 * height - 4 + y][x0 + 6 * n + x] = LETTER
    tiles = TileSet()
    cells = [tiles.cell(c, cx, cy) for cy in range(height) for cx in range(width)]
    assert not any(img.data[at:at + 10 + 32 * len(tiles.tiles) + 4 + 2 * len(cells) + 128])
    palette_at = tiled_picture(img, at, tiles.tiles, width, height, cells)
    palette(img, at + palette_at, 4, at >> 4)
    return at + palette_at + 128


def entry_pictures(img, kinds):
    """The pictures of the play lists' rows: {(list, row): address} for
    the top lists and {(list, item, row): address} for the sub-lists of
    their items; kinds(list, item, k) is the entry of item k of a
    sub-list."""
    at, pictures = ENTRY_PICTURES, {}
    for n in range(len(TOP_LISTS)):
        for row in range(LIST_ITEMS):
            pictures[n, row] = at
            at = entry_picture(img, at, '%s %d' % (ENTRY_SIDE_NAMES[n], row + 1))
        for item in range(LIST_ITEMS):
            name = '%s%d' % (ENTRY_LETTERS[n][0], item + 1)
            pictures[n, item, 0] = at
            at = entry_picture(img, at, ' '.join(
                [name] + [ENTRY_KINDS[kinds(n, item, k)] for k in range(LIST_ITEMS)]))
            pictures[n, item, 1] = at
            at = entry_picture(img, at, name + ' ---')
    assert at <= ENTRY_PICTURES_END, hex(at)
    return pictures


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
        c = _canvas(16, 16)
        for y in range(16):
            reach = 7 - abs(2 * y - 15) // 2
            _rect(c, 2, y, 2 + 2 * reach, y, LETTER)
        if hollow:
            for y in range(3, 13):
                reach = 7 - abs(2 * y - 15) // 2
                _rect(c, 4, y, 2 * reach - 1, y, 0)
        return c

    for hollow in (False, True):
        c = arrow(hollow)
        for phase in range(4):
            bank.frame(c, phase - 20, -8, CURSOR_PRIORITY)
    for phase in range(4):
        c = _canvas(16, 16)
        r = 3 + (phase if phase < 3 else 1) * 2
        _ellipse(c, 7.5, 7.5, r, r, LETTER)
        _ellipse(c, 7.5, 7.5, r - 1.6, r - 1.6, 0)
        bank.frame(c, -8, -8, CURSOR_PRIORITY)
    tick = _canvas(16, 16)
    for x in range(4):
        _rect(tick, 2 + x, 8 + x, 3 + x, 9 + x, LETTER)
    for x in range(8):
        _rect(tick, 6 + x, 10 - x, 7 + x, 11 - x, LETTER)
    bank.frame(tick, -8, -8, CURSOR_PRIORITY)
    cross = _canvas(16, 16)
    for x in range(11):
        _rect(cross, 2 + x, 2 + x, 3 + x, 3 + x, LETTER)
        _rect(cross, 12 - x, 2 + x, 13 - x, 3 + x, LETTER)
    bank.frame(cross, -8, -8, CURSOR_PRIORITY)
    at = CURSOR_SPRITES
    assert not any(img.data[at:CURSOR_SPRITES_END])
    end = bank.write(img, at)
    img.put16(at + 8, len(bank.tiles) // 32)
    assert end <= CURSOR_SPRITES_END, hex(end)


# ---------------------------------------------------------------------------
# The pause menu's list and the pages behind it. The list (a close entry
# alone before) offers what the game handles: close, the two option
# pages, the time-out page and the team slot page; the menu hides entries
# 1 and 2 while nothing is recorded, 3 unless a time-out may be called, 4
# during a play. Each entry's text is its name, in the box at column 12,
# row 18 as before, and ends by putting the cursor back at the box's top
# left, where the pages draw their own box of the menu's size (the list
# leaves the cursor behind the last entry it prints). The box is 17 cells
# wide inside: the pages centre the team's name on column 21, the box's
# middle, and their longest line ("TIME OUTS 2 LEFT ") fills it.
PAUSE_LIST_END = 0x00F5C6
PAUSE_BOX = (12, 18)
PAUSE_ENTRIES = ((b'RESUME', CLOSE_MENU), (b'OPTION A', 0x015AD6), (b'OPTION B', 0x015B8A),
                 (b'TIME OUT', 0x015C4E), (b'SLOTS ', 0x015E7E))
PAUSE_WIDTH = 17
MENU_WIDTH = 8
# The option and time-out pages' records: behind the box, the cursor to
# the box's third row (the page centres the team's name there); behind the
# name, the next row at column 13 and the page's line; then the option's
# state ("OFF" when it is now clear, "ON" when set) or, through the simple
# printer behind the number of time-outs left, " LEFT". Each record as
# long as the stretch up to the code behind it, the rest column commands
# that keep the cursor.
PAGE_ROWS = (0xFF, 20)
PAGE_LINE_PLACE = (0xFF, 21, 0xFE, 13)
OPTION_PAGES = ((0x015AEA, 0x015B10, 0x015B4E, 0x015B8A, b'OPTION A: '),
                (0x015B9E, 0x015BC4, 0x015C02, 0x015C4E, b'OPTION B: '))
OPTION_STATES = (b'OFF ', b'ON')
TIME_OUT_PAGE = (0x015C62, 0x015C88, b'TIME OUTS ', (0x015CB4, 8, b' LEFT '))
# Behind the time-out page's last record the game leaves its code to the
# interpreter, from $015CBC on, up to its return to the list step. Code run
# there cannot call the game's routines (this image holds none of their
# code), so the image's code does the stoppage reset's work itself, in its
# order, and returns with Z set (the between-play bit found clear), which
# ends the menu:
#   - the page's line shown for 120 frames: the frame counter set to -120,
#     and waited for until it is no longer negative;
#   - the clock stopped (bit 5 of $FFDC58 set) and the between-play bit 2
#     cleared;
#   - then the stoppage reset: the play clock 40, the selection countdowns
#     cleared, bit 2 of $FFDC60 cleared, the recording held (bit 2 of
#     $FFDC64), the play timer 1, bits 3 and 2 of $FFDC58 cleared.
TIME_OUT_REST = (0x015CBC, 0x015D02)
FRAME_COUNTER_WORD, PLAY_CLOCK_WORD = 0xB016, 0xDC70     # absolute short addresses
SELECTION_COUNTDOWNS, RECORDING_FLAGS, PLAY_TIMER_WORD = (0xE288, 0xE28A), 0xDC64, 0xE294
TIME_OUT_CODE = (
    0x31FC, 0xFF88, FRAME_COUNTER_WORD,                # MOVE.W #-120,$B016.w
    0x4A78, FRAME_COUNTER_WORD,                        # TST.W  $B016.w
    0x6BFA,                                            # BMI.S  the TST
    0x08F8, 0x0005, GAME_STATE,                        # BSET   #5,$DC58.w
    0x08B8, 0x0002, GAME_STATE,                        # BCLR   #2,$DC58.w
    0x31FC, 40, PLAY_CLOCK_WORD,                       # MOVE.W #40,$DC70.w
    0x4278, SELECTION_COUNTDOWNS[0],                   # CLR.W  $E288.w
    0x4278, SELECTION_COUNTDOWNS[1],                   # CLR.W  $E28A.w
    0x08B8, 0x0002, MENU_FLAGS,                        # BCLR   #2,$DC60.w
    0x08F8, 0x0002, RECORDING_FLAGS,                   # BSET   #2,$DC64.w
    0x31FC, 0x0001, PLAY_TIMER_WORD,                   # MOVE.W #1,$E294.w
    0x08B8, 0x0003, GAME_STATE,                        # BCLR   #3,$DC58.w
    0x08B8, 0x0002, GAME_STATE) + RTS                  # BCLR   #2,$DC58.w: Z set
# The team slot page, on the field scene's layout (planes 128 cells wide:
# the page scrolls plane B by 320 pixels, columns 40-79 in view):
#   - the first picture's one cell and the page's background, 40 x 28, on
#     plane B from column 40; the title band (28 x 4 cells of its picture)
#     on plane B at column 46, rows 0-3;
#   - the 40 x 28 clearing of plane A from the top left; the team picture's
#     strip on plane A, rows 2-3, centred on column 20, in palette line 3
#     (the line the page loads from the picture; in line 0 it showed in the
#     background's colours);
#   - the page's panel, 40 x 23 cells of plane A from row 5, cleared by its
#     first record (and again when the page or the selection slot page
#     ends); the list's box at column 13, row 11: BACK (close, back to the
#     pause menu), then the six slots, three of the first side's list and
#     three of the second's. Every item's text ends by putting the cursor
#     at the panel's top left, where the list leaves it for the handler of
#     the second side's slots, which clears the panel without placing the
#     cursor first;
#   - the selection slot page: the panel cleared, a heading at column 2,
#     row 6 ("OFFENCE " or "DEFENCE ") with the slot's name behind it
#     ("PLAY 1" to "PLAY 3"), the chosen side's entries at
#     column 4 from row 10 (the first text of the entries' drawing).
TEAM_SLOT_LAYOUT = 0x015EAA
TEAM_SLOT_PLACES = (
    (0x015F02, (PLACE_ALL, 0, MENU_PLANE_B, 0, 40, 0)),   # the first picture's cell
    (0x015F3A, (PLACE_ALL, 0, MENU_PLANE_B, 0, 40, 0)),   # the background
    (0x015F78, (PLACE_ALL, 0, MENU_PLANE_B, 0, 46, 0)),   # the title band
    (0x016018, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 0)),    # the clearing
    (0x016030, (PLACE_ALL, 3, MENU_PLANE_A, 0, 20, 2)),   # the team picture's strip
    (0x016378, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5)),    # the panel
    (0x016390, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5)),    # behind it
    (0x0161D8, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5)),    # the first side's slots
)
TEAM_SLOT_HEADINGS = ((0x0161F0, 40, b'OFFENCE '), (0x016248, 30, b'DEFENCE '))
TEAM_SLOT_HEADING_PLACE = (2, 6)
TEAM_SLOT_BAND = (0x1968CA, 28, 4)
TEAM_SLOT_LIST = (0x0160FC, 0x0161C8)
TEAM_SLOT_BOX = (13, 11)
TEAM_SLOT_ENTRIES = ((b'BACK', CLOSE_MENU),) + tuple(
    (b'%s%d' % (side, n + 1), handler)
    for side, handler in ((b'OFF', 0x0161D4), (b'DEF', 0x016238)) for n in range(3))
SLOT_NAMES = (0x01640E, 0x01654E, (b'PLAY 1', b'PLAY 2', b'PLAY 3'))


def titled_menu_list(img, span, lead, items, tail=b'', width=MENU_WIDTH, rows=None):
    """A list for the list-menu service in span: width width and rows rows
    (a row per item when None), the first lead string lead, the second the
    rows' step into the box (list_rows_step), an empty mark, then each
    item's text (tail behind it) and handler, and the end word. The
    service centres an item by its record's whole length, so each text
    starts with a column step of one and half the tail's length, which
    centres what it shows."""
    at, end = span
    rows = len(items) if rows is None else rows
    img.words(at, (width, rows))
    at += 4
    for record in (lead, list_rows_step(rows).to_bytes(2, 'big'), b''):
        img.put16(at, 2 + len(record))
        img.data[at + 2:at + 2 + len(record)] = record
        at += 2 + len(record)
    centre = bytes((0xFA, 1 + len(tail) // 2))
    for text, handler in items:
        assert len(text) <= width and (len(text) + len(tail)) % 2 == 0, text
        record = centre + text + tail
        img.put16(at, 2 + len(record))
        img.data[at + 2:at + 2 + len(record)] = record
        img.put32(at + 2 + len(record), handler)
        at += 6 + len(record)
    img.put16(at, 0xFFFF)
    assert at + 2 <= end, hex(at)


def pause_list(img):
    column, row = PAUSE_BOX
    titled_menu_list(img, (PAUSE_LIST, PAUSE_LIST_END), bytes((0xFE, column, 0xFF, row)),
                     PAUSE_ENTRIES, bytes((0xFE, column, 0xFF, row)), PAUSE_WIDTH)

    pages = [(first, line, line_text) for first, line, _, _, line_text in OPTION_PAGES]
    pages.append(TIME_OUT_PAGE[:3])
    for first, line, line_text in pages:
        img.put16(first, 6)
        img.data[first + 2:first + 6] = bytes(PAGE_ROWS) * 2
        body = bytes(PAGE_LINE_PLACE) + line_text
        body += bytes((0xFE, PAGE_LINE_PLACE[3] + len(line_text))) * ((20 - len(body)) // 2)
        assert len(body) == 20, hex(line)
        img.put16(line, 22)
        img.data[line + 2:line + 22] = body
    for _, _, states, end, _ in OPTION_PAGES:
        at = states
        for state in OPTION_STATES:
            img.put16(at, 2 + len(state))
            img.data[at + 2:at + 2 + len(state)] = state
            at += 2 + len(state)
        assert at <= end
    at, length, text = TIME_OUT_PAGE[3]
    img.put16(at, length)
    img.data[at + 2:at + length] = text
    at, end = TIME_OUT_REST
    assert at == TIME_OUT_PAGE[3][0] + TIME_OUT_PAGE[3][1]
    assert at + 2 * len(TIME_OUT_CODE) == end and not any(img.data[at:end])
    img.words(at, TIME_OUT_CODE)


def team_slot_page(img):
    img.words(TEAM_SLOT_LAYOUT, FIELD_LAYOUT[1])
    lengths = dict(SCREEN_TEXTS)
    for at, record in TEAM_SLOT_PLACES:
        assert lengths.get(at, 2 + len(record)) == 2 + len(record), hex(at)
        img.put16(at, 2 + len(record))
        img.data[at + 2:at + 2 + len(record)] = bytes(record)
    column, row = TEAM_SLOT_HEADING_PLACE
    for at, length, heading in TEAM_SLOT_HEADINGS:
        assert lengths[at] == length
        record = bytes((PLACE_ALL, 0, MENU_PLANE_A, 0, column, row)) + heading
        # the rest: column commands that keep the cursor behind the heading
        record += bytes((0xFE, column + len(heading))) * ((length - 2 - len(record)) // 2)
        assert len(record) == length - 2, hex(at)
        img.data[at + 2:at + length] = record
    large_picture(img, *TEAM_SLOT_BAND)
    column, row = TEAM_SLOT_BOX
    panel = bytes((PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5))
    titled_menu_list(img, TEAM_SLOT_LIST,
                     bytes((PLACE_ALL, 0, MENU_PLANE_A, 0, column, row)), TEAM_SLOT_ENTRIES,
                     panel)
    at, end, names = SLOT_NAMES
    for name in names:
        img.put16(at, 2 + len(name))
        img.data[at + 2:at + 2 + len(name)] = name
        at += 2 + len(name)
    assert at <= end


# ---------------------------------------------------------------------------
# The league standings screen: its VDP layout (40 cells wide: the figures
# of a team line run to column 35), its pictures and the cursor places of
# its inline records, all on plane A. The screen's code draws every fill,
# picture and text at the text cursor; records of spaces left it where the
# screen before had put it (the set-up menu's last line, below the 28 rows
# in view), so the whole table was drawn out of sight. On the 40 x 28
# cells:
#   - the clearing of the whole screen from the top left;
#   - the header picture, 40 x 4 cells, at the top, the heading in the
#     tall letters on it (rows 1 and 2);
#   - the band's three rows at column 4, rows 4-6;
#   - the page: its clearing from row 8 (17 rows, to row 24), the group's
#     title in the tall letters at column 4, rows 8 and 9, the column
#     heads on row 11 over the figures (wins at columns 15-16, losses to
#     19, ties to 22, the percentage 24-27, points for 28-31 and against
#     32-35), and the teams from row 14, two rows apart, in rank order;
#   - the percentage of a team that won every game it played, in the four
#     places of the others (".500").
# A command byte and its argument bytes: $F8 attribute, plane (1: plane
# A), style (3: the tall letters), column, row; $FE column; $FF row; $00
# (no argument) the filler of a record longer than its commands.
STANDINGS_PLANE = 1
TALL_STYLE = 3
STANDINGS_HEADER = (0x19DD5E, 40, 4)


def placed_on_plane(style, column, row):
    return bytes((0xF8, 0, STANDINGS_PLANE, style, column, row))


STANDINGS_PLACES = (
    (0x013252, placed_on_plane(0, 0, 0)),               # the clearing
    (0x01326E, placed(0, 0)),                           # the header picture
    (0x0132A8, placed(4, 4)),                           # the band
    (0x0132DA, placed_on_plane(TALL_STYLE, 12, 1) + b'LEAGUE STANDINGS'),
    (0x013496, placed(0, 8)),                           # the page's clearing
    (0x013538, placed_on_plane(0, 16, 11) + b'W  L  T  PCT  PF  PA'),
    (0x0135F2, b'1.00'),                                # every game won
)
GROUP_NAMES = ('NORTH', 'SOUTH', 'EAST', 'WEST', 'MIDLAND', 'COAST')


def drawn_team_names(img):
    """The teams outside the league (those the brackets of set-up modes 4
    and 5 draw) named as the league's teams are, a code of two letters and a
    number, each code of its own among all the teams: spaces alone made the
    round screens of the two drawn brackets one picture."""
    def code(t):
        return bytes(img.data[TEAM_DATA + TEAM_SIZE * t + 18:TEAM_DATA + TEAM_SIZE * t + 20])

    league = set(code(t) for t in range(TEAMS))
    drawn = set()
    for t in range(TEAMS, ALL_TEAMS):
        data = TEAM_DATA + TEAM_SIZE * t
        words(img, data + 16, chr(65 + t % 26) + chr(65 + (7 * t + 3 + t // 26) % 26))
        words(img, data + 20, '%02d' % (t + 1))
        assert code(t) not in league | drawn, 'team %d has the code of another' % t
        drawn.add(code(t))


def standings_screen(img):
    img.words(STANDINGS_LAYOUT, LAYOUT[:7] + (0, 0))
    lengths = dict(SCREEN_TEXTS)
    for at, record in STANDINGS_PLACES:
        assert len(record) <= lengths[at] - 2, hex(at)
        img.data[at + 2:at + lengths[at]] = record.ljust(lengths[at] - 2, b'\0')
    at, lengths = GROUP_TITLES
    for length, name in zip(lengths, GROUP_NAMES):
        record = placed_on_plane(TALL_STYLE, 4, 8) + name.encode()
        assert len(record) <= length - 2 and img.data[at:at + 2] == bytes((0, length))
        img.data[at + 2:at + length] = record.ljust(length - 2, b'\0')
        at += length
    at, width, height = STANDINGS_HEADER
    end = at + PICTURE_MAP + 4 + 2 * width * height + 4 * 32
    assert not any(img.data[at + PICTURE_PALETTE + 4 * 32:end]), 'the header overlaps'
    large_picture(img, at, width, height)
    drawn_team_names(img)


# ---------------------------------------------------------------------------
# The controller set-up screen, drawn over the set-up menu's screen: the
# cursor places of its inline records (they were spaces, so its drawings
# went wherever the menu had left the cursor). On the menu's planes:
#   - the background window (map columns 4-35, rows 12-21) back on plane B
#     at the same place, over the menu's selection bar;
#   - the 40 x 16 clearing on plane A from row 12, over the menu's lines
#     and band;
#   - the pad picture centred on column 20 from row 13, on plane A (the
#     scrolled bands start at line 104, row 13);
#   - the hidden-entry text at row 27.
# Its texts, on plane A in the clearing and off the scrolled bands' rows
# 13-24: the title centred on row 12, the line that tells the players what
# to do centred on row 25, and the hidden entry's heading in front of the
# setting it prints behind it.
CONTROLLER_PLACES = (
    (0x023294, (0xF8, 0, MENU_PLANE_B, 0, 4, 12)),    # the background window
    (0x0232CA, (0xF8, 0, MENU_PLANE_A, 0, 0, 12)),    # the clearing
    (0x0232E2, (0xF8, 0, MENU_PLANE_A, 0, 11, 12) + tuple(b'CONTROLLER SET-UP')),
    (0x02331C, (0xF8, 0, MENU_PLANE_A, 0, 5, 25) + tuple(b'PAD LEFT OR RIGHT, THEN START')),
    (0x023354, (0xF8, 0, MENU_PLANE_A, 0, 4, 27) + tuple(b'PERIODS: ')),  # the hidden entry
    (0x023374, (0xF8, 0, MENU_PLANE_A, 0, 20, 13)),   # the pad picture's centre
)


# ---------------------------------------------------------------------------
# The pre-game sequence: the field picture sliding into view, the second
# team's call of the coin toss, the toss, the team that won it and the two
# sides' kick-off choices. Its VDP layout words were zeros (every table at
# video address 0, planes one cell wide) and its records spaces, so every
# drawing went wherever the cursor stood and the pictures' one-cell maps
# were read on into the bytes behind them: the screens showed tile garbage.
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
KICKOFF_BANNER = (0x1743D0, 0x179FFE, 40, 3)          # the picture, the next one
TOSS_STRIP = (0x179FFE, 0x17CC9C, 29, 3)
CALL_PICTURE = (0x16C814, 0x16DCEE, 37, 14)
CALL_BOXES = (0x170D1C, 0x1743D0, 19, 11)
COIN_PICTURE = (0x16DCEE, 0x170D1C, 8, 11)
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
    c = _canvas(8 * width, 8 * height)
    _rect(c, 0, 0, 8 * width - 1, 8 * height - 1, fill)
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
    _rect(c, 0, 8 * height - 2, 8 * width - 1, 8 * height - 1, 7)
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
    _rect(c, 64, 0, 8 * 29 - 1, 8 * height - 1, 14)
    _rect(c, 64, 0, 8 * 29 - 1, 1, LETTER)
    _rect(c, 64, 8 * height - 2, 8 * 29 - 1, 8 * height - 1, LETTER)
    for x0, letter, word, pad in ((0, 'H', 'HEADS', 'UP'), (8 * 29, 'T', 'TAILS', 'DOWN')):
        _ellipse(c, x0 + 31.5, 40, 26, 26, 3)
        _ellipse(c, x0 + 31.5, 40, 22, 22, 7)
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
        _rect(c, 0, y, 8 * width - 1, y + 1, LETTER)
        _rect(c, 0, y + 8 * height - 2, 8 * width - 1, y + 8 * height - 1, LETTER)
        pregame_words(c, word, (width - len(word)) // 2 * 8, y + 36)
    cells = pregame_picture(img, (at, end), c, width, 3 * height)
    bands = [set(cells[width * height * n:width * height * (n + 1)]) for n in range(3)]
    assert max(len(b) for b in bands[1:]) <= len(bands[0]), [len(b) for b in bands]

    # The coin, spinning: frame k as wide as |cos(k pi / 8)|, its face and
    # its back in two shades.
    at, end, width, height = COIN_PICTURE
    c = _canvas(8 * width, 8 * height * COIN_FRAMES)
    for k in range(COIN_FRAMES):
        turn = math.cos(math.pi * k / 8)
        rx = max(1.5, 28 * abs(turn))
        cy = 8 * height * k + 44
        _ellipse(c, 31.5, cy, rx + 2, 30, 2)
        _ellipse(c, 31.5, cy, rx, 28, 1 if turn >= 0 else 4)
        if rx > 8:
            _ellipse(c, 31.5 - rx / 3, cy - 10, rx / 4, 6, 3)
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


# Three more screens' VDP layout words, zeros before (every table at video
# address 0, planes one cell wide), none of them on a path the scripted
# runs take: the season's scoreboard and the team comparison screen (both
# entered only through a routine address held in data that no list of
# this image holds) fill 40 x 28 cells and scroll plane B by 320 pixels,
# the pre-game sequence's case: the field scene's layout; the crash report
# (behind the exception vectors, which here return at once) prints its
# texts on the front end's 40-cell layout.
SCROLLED_SCREEN_LAYOUTS = (0x0129B8, 0x014260)
REPORT_LAYOUT = 0x02493C


def other_screen_layouts(img):
    for at in SCROLLED_SCREEN_LAYOUTS:
        assert not any(img.data[at:at + 18]), hex(at)
        img.words(at, FIELD_LAYOUT[1])
    assert not any(img.data[REPORT_LAYOUT:REPORT_LAYOUT + 18])
    img.words(REPORT_LAYOUT, LAYOUT)


def pregame_sequence(img):
    img.words(PREGAME_LAYOUT, FIELD_LAYOUT[1])
    img.records(SCREEN_TEXTS, PREGAME_PLACES)
    column, row = CHOICE_BOX
    titled_menu_list(img, (CHOICE_LIST, CHOICE_LIST_END), bytes((0xFE, column, 0xFF, row)),
                     CHOICE_ENTRIES)
    pregame_pictures(img)
    pregame_font_colours(img)
    other_screen_layouts(img)


def controller_screen_layout(img):
    lengths = dict(CONTROLLER_TEXTS)
    for at, record in CONTROLLER_PLACES:
        img.data[at + 2:at + lengths[at]] = bytes(record).ljust(lengths[at] - 2, b'\0')


def build(crc):
    img = Image()
    # Vectors: every exception to a bare RTE, vertical blank to the handler.
    for vector in range(2, 64):
        img.put32(4 * vector, SYNTHETIC_CODE + 0x100)
    img.put32(0, STACK_TOP)
    img.put32(4, RESET)
    img.put32(0x78, VBLANK_HANDLER)
    # The level-5 interrupt (which the console never raises) returns from
    # an RTE in the reserved last vector, so that the vector's high word is
    # 0: the panel sheet's drawings pass $000074 as a tile descriptor and
    # must find no tiles there.
    img.put32(LEVEL5_VECTOR, LEVEL5_HANDLER)
    img.words(LEVEL5_HANDLER, (0x4E73,))
    img.data[0x100:0x110] = b'SEGA MEGA DRIVE '
    img.data[0x120:0x140] = b'SYNTHETIC TEST CARTRIDGE        '
    season(img)

    # Start-up table.
    t = START_TABLE
    img.words(t, (0x8000, 0x3FFF, 0x0100))
    for i, a in enumerate((0xA00000, 0xA11100, 0xA11200, 0xC00000, 0xC00004)):
        img.put32(t + 6 + 4 * i, a)
    vdp = (0x04, 0x14, 0x30, 0x3C, 0x07, 0x6C, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00,
           0x81, 0x37, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00)
    img.data[t + 0x1A:t + 0x32] = bytes(vdp)
    img.put32(t + 0x32, 0x40000000)               # VRAM write at 0
    z80_idle = bytes((0xF3, 0x18, 0xFE))            # DI; JR $ (replaced by the driver)
    img.data[t + 0x36:t + 0x5C] = z80_idle + bytes(38 - len(z80_idle))
    img.put32(t + 0x5C, 0x81048F02)               # registers 1 and 15
    img.put32(t + 0x60, 0xC0000000)               # CRAM write at 0
    img.put32(t + 0x64, 0x40000010)               # VSRAM write at 0
    img.data[t + 0x68:t + 0x6C] = bytes((0x9F, 0xBF, 0xDF, 0xFF))

    # Sound driver.
    driver = z80_sound_driver.image()
    at = z80_sound_driver.ROM_ADDRESS
    img.data[at:at + len(driver)] = driver

    # The image's own code: the vertical-blank handler counts frames.
    img.words(VBLANK_HANDLER, (0x5278, FRAME_COUNTER, 0x4E73))  # ADDQ.W #1,$B016.w; RTE
    img.words(SYNTHETIC_CODE + 0x100, (0x4E73,))               # RTE

    # The field-picture choice: selector 0 names the field picture in both
    # of its tables.
    for table in FIELD_PICTURE_TABLES:
        img.put32(table, FIELD_PICTURE)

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
        img.put32(TEXT_COMMANDS + 4 * n, routine)
    for n in (0, 29, 30):
        img.put32(TEAM_PICTURES + 4 * n, TEAM_PICTURE)
    scripts = [START_SCRIPT, IDLE_SCRIPT, FRAME_LOOP_SCRIPT]
    scripts += [RANDOM_SCRIPTS + len(SHORT_SCRIPT) * n for n in range(6)]
    for at in scripts:
        img.data[at:at + len(SHORT_SCRIPT)] = bytes(SHORT_SCRIPT)
    screen_scripts(img)
    img.words(END_SEQUENCE, (0x0000, 0xFFFF))
    for n in range(SOUND_NUMBERS):
        img.put32(SOUND_DATA + 4 * n, END_SEQUENCE)

    # The controller set-up screen's data.
    for at, length in CONTROLLER_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    large_picture(img, PAD_PICTURE, *PAD_MAP_SIZE)
    width, height = PAD_MAP_SIZE
    img.words(PAD_PICTURE + PICTURE_MAP + 4, [
        PAD_PALETTE_LINE | 0x0800 * ((x + y) % 2) for y in range(height) for x in range(width)])

    # The interval screen's data.
    for at, length in INTERVAL_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    list_service_texts(img)
    for at, place in INTERVAL_BOX_PLACES:
        img.data[at + 2:at + 2 + len(place)] = bytes(place)
    column, row = INTERVAL_BOX
    titled_menu_list(img, (INTERVAL_LIST, INTERVAL_LIST_END),
                     bytes((0xFC, 1, 0xFE, column, 0xFF, row)), INTERVAL_ENTRIES,
                     width=INTERVAL_WIDTH, rows=INTERVAL_ROWS)
    img.words(CLOSE_MENU, (0x003C, 0x0004) + RTS)  # ORI #4,CCR; RTS: Z set

    for at, length in SCREEN_TEXTS + APPENDED_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    for at, length in BANNERS:
        img.words(at, (0, BANNER_TIME, 0, length - 6))
        img.data[at + 8:at + length] = b' ' * (length - 8)
    for at, length in FIELD_BANNERS:
        img.words(at, FIELD_BANNER + (length - 6,))
        img.data[at + 8:at + length] = b' ' * (length - 8)
    for at in INLINE_LAYOUTS:
        img.words(at, LAYOUT)
    for at, routines in PAD_STEP_ROUTINES:
        img.put32(at, routines[0])
        img.put32(at + 4, routines[1])
    for at, code in FLOOR_CODE:
        img.words(at, code)

    for n, handler in enumerate(BEHAVIOURS):
        img.put32(BEHAVIOUR_HANDLERS + 4 * n, handler)
    scenes(img)
    at, handlers = CATEGORY_HANDLERS
    for n, handler in enumerate(handlers):
        img.put32(at + 4 * n, handler)
    at, end, phrases = ANNOUNCEMENT_PHRASES
    for n in range(phrases):
        length = (end - at) // (phrases - n) & ~1
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
        at += length
    assert at == end
    at, handlers = ANNOUNCEMENT_BUILDERS
    for n, handler in enumerate(handlers):
        img.put32(at + 4 * n, handler)
    for n, handler in enumerate(BALL_STATES):
        img.put32(BALL_STATE_HANDLERS + 4 * n, handler)
    for at, painters in (ROW_PAINTERS, BAND_START_PAINTERS):
        for n, painter in enumerate(painters):
            img.put32(at + 4 * n, painter)
    img.words(*SHADE_TABLE)
    at, kinds = BANNER_KINDS
    for n, routine in enumerate(kinds):
        img.put32(at + 4 * n, routine)
    img.words(SCENERY_END, (0, FAR_ALONG))
    for at, lines in FIELD_PALETTES:
        palette(img, at, lines, at >> 4)
    for n in range(TEAM_COLOUR_INDICES):
        img.put16(TEAM_COLOURS + 2 * n, (0x246 * (n + 1)) & 0x0EEE)
    at, rows, pair = FIELD_ROWS
    for r in range(rows):
        img.words(at + 4 * r, pair)

    league(img)
    season_pages(img)
    plays(img)
    for table, vectors in ((DIRECTION_VECTOR_TABLE, DIRECTION_VECTORS),
                           (RUN_VECTOR_TABLE, RUN_VECTORS)):
        for d, (across, along) in enumerate(vectors):
            img.words(table + 4 * d, (across & 0xFFFF, along & 0xFFFF))
    at, conditions, scale = MOTION_SCALES
    img.words(at, (scale,) * conditions)
    at, classes, limit = SPEED_LIMIT_TABLE
    for c in range(classes):
        img.put32(at + 4 * c, limit)
    at, codes = PAD_DIRECTIONS
    img.data[at:at + 16] = bytes(codes)
    at, axes, diagonals = OCTANT_DIRECTIONS
    img.data[at:at + 16] = bytes(axes + diagonals)
    at, scripts, steps = ANIMATION_SCRIPTS
    script = 2 * scripts
    for n in range(scripts):
        img.put16(at + 2 * n, script)
    for step in steps:
        img.words(at + script, step)
        script += 2 * len(step)
    img.put16(HOLDER_ACTIONS, 0xFFFF)
    img.data[VECTOR_DIRECTIONS:VECTOR_DIRECTIONS + 16] = bytes(
        vector_direction(i) for i in range(16))

    # The score line's opening: four spaces.
    img.put16(SCORE_OPENING, 6)
    img.data[SCORE_OPENING + 2:SCORE_OPENING + 6] = b'    '

    sprites(img)
    clock_pictures(img)
    ground(img)
    backdrop(img)
    after_the_game(img)
    lettering(img)
    banner_screen_texts(img)
    setup_menu_layout(img)
    pause_menu_layout(img)
    selection_screen_layout(img)
    game_situation_places(img)
    cursor_sprites(img)
    selection_rebuild(img)
    team_slot_page(img)
    controller_screen_layout(img)
    standings_screen(img)
    bracket_screen_layout(img)
    champion_presentation(img)
    pregame_sequence(img)

    img.forge_crc(crc)
    return bytes(img.data)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('output')
    parser.add_argument('--crc', required=True, help='expected CRC-32, 8 hexadecimal digits')
    args = parser.parse_args(argv[1:])
    if len(args.crc) != 8 or any(c not in '0123456789abcdefABCDEF' for c in args.crc):
        parser.error('--crc needs exactly 8 hexadecimal digits, got %r' % args.crc)
    data = build(int(args.crc, 16))
    tmp = args.output + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, args.output)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
