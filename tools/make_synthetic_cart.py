#!/usr/bin/env python3
"""Builds a synthetic 2 MiB cartridge image for whole-program runs.

The image carries no byte of the real cartridge. It holds what the native
game needs to get through start-up into its main flow:
  - the vectors (stack $FFFFFDC0, reset $000200, vertical blank handler);
  - the start-up table at $00028E with the hardware addresses the reset
    routine writes through, so its bus-grant poll ends at once;
  - the sound driver (tools/z80_sound_driver.py) at $025576, which the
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
    the limits of its settings (two teams), the clock words, two teams'
    data and the pictures it draws, so a run can start a game from it;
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
    pre-game sequence, the field scene and the season screens;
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
  - zero-filled graphics, text and data tables (a zero count or an empty
    string wherever the game reads one);
  - the last four bytes set so that the image's CRC-32 is the build's
    expected constant.

usage: make_synthetic_cart.py OUTPUT.bin --crc XXXXXXXX
"""
import argparse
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
VBLANK_VECTOR = 0xFFE8DE
FRAME_COUNTER = 0xB016        # absolute short address $FFB016
SYNTHETIC_CODE = 0x1F0000     # the image's own code, far from every routine
VBLANK_HANDLER = SYNTHETIC_CODE

RTS = (0x4E75,)
PICTURE_MAP = 42
PICTURE_PALETTE = 48


FIELD_PICTURE = 0x18B0E8
FIELD_PICTURE_TABLES = (0x01420C, 0x014224)

# The front end's VDP layout blocks: hscroll table, sprite table, plane A,
# plane B, window, plane A width shift, plane height, 40-cell width.
LAYOUT_BLOCKS = (0x02402A, 0x0241EE, 0x02427E, 0x0237E8)
LAYOUT = (0xFC00, 0xF800, 0xC000, 0xE000, 0xB000, 6, 32, 8, 0)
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
            # the field scene, its panels, frames and backdrop
            0x168D46, 0x0AB9D6, 0x0AACC8, 0x144884, 0x0A9280, 0x1497F8, 0x14C6A6,
            # the season, league, comparison and selection screens
            0x1A943C, 0x1A794E, 0x1A1F2C, 0x14951A, 0x1999D0, 0x1486A4, 0x1A5FA2,
            0x19DD5E, 0x1968CA, 0x147CAE, 0x0B2C10, 0x0BB1BE)
SCRIPT_PICTURES = 0x02370A
# The screen scripts: the one the screen set-up starts both channels on,
# the idle script, the six random scripts behind it, the frame loop.
SHORT_SCRIPT = (0x00, 0x80)
START_SCRIPT = 0x0239B8
IDLE_SCRIPT = 0x023768
RANDOM_SCRIPTS = 0x02376A
FRAME_LOOP_SCRIPT = 0x0237AB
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
MENU_VDP_WORDS = 0x015936
MENU_LIMITS = (0x01591A, (6, 2, 2, 4, 6, 1, 1, 1))
MENU_CLOCKS = (0x014DF6, (60, 120, 180, 240))
TEAM_TABLE = 0x0024D8
TEAM_DATA = 0x180000        # a team every 128 bytes: texts at +16, players at +64
TEAMS = 2   # the set-up menu offers two
TEAM_SIZE = 128
PLAYERS = 16
PLAYER_RECORD = (0x28, 0x77, 0x77, 0x77)
TEAM_PICTURES = 0x157932
MENU_PICTURES = (0x1A5EFA, 0x1973B8, 0x1937BC, 0x190000)
MENU_PAGE_RECORD = 0x0154F4
TEXT_COMMANDS = 0x014950
# By command byte: $00 (a pad byte, which takes no argument: the cursor's
# cell re-addressed), $FF row, $FE column, $FD attribute, $FC plane,
# $FB style, $FA column step, $F9 row step, $F8 all five at once.
TEXT_COMMAND_ROUTINES = (0x01CAAE, 0x0149BE, 0x0149AE, 0x01499E, 0x014988, 0x0149EE,
                         0x0149CE, 0x0149DE, 0x014974)

# The controller set-up screen: its inline texts and the pad picture.
CONTROLLER_TEXTS = ((0x023294, 8), (0x0232CA, 8), (0x0232E2, 26), (0x02331C, 38),
                    (0x023354, 18), (0x023374, 8))
PAD_PICTURE = 0x168408

# The interval screen: its three inline texts, the list-menu service's own
# inline texts, and the list shown before the game: one entry, whose
# handler (reached only by a confirm, which the run never presses) closes
# the menu.
INTERVAL_TEXTS = ((0x019806, 8), (0x01981C, 6), (0x01989A, 8),
                  (0x00F2E6, 6), (0x00F3D0, 12), (0x00F3F0, 4), (0x00F42A, 4), (0x00F480, 4))
INTERVAL_LIST = 0x01999E
CLOSE_MENU = SYNTHETIC_CODE + 0x300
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
# The VDP set-up blocks behind their calls: the pause menu, the between-play
# selection screen, the bracket screen and the field scene.
# The pad step's two routines behind its calls, for a pad of the side in
# possession and for one of the other side: in the live-play frame loop
# and in the between-play controller assignment.
PAD_STEP_ROUTINES = ((0x01D6C6, (0x01D0BE, 0x01D502)), (0x0100BC, (0x0100CE, 0x0100EC)))
INLINE_LAYOUTS = (0x00F0D0, 0x01169A, 0x019B28, 0x022BE6)
# Code that the game leaves to the interpreter, in the image's own form:
# behind the time-out text ($01A44E, which drops the team word and returns
# to the check's caller), behind the two-minute warning ($01A68C), behind
# the first announcement's texts ($01A8E8: the second text appended,
# $01A912: return) and behind a label text of the score line ($01B88A).
FLOOR_CODE = (
    (0x01A44E, (0x548F,) + RTS),                           # ADDQ.L #2,A7; RTS
    (0x01A68C, RTS),
    (0x01A8E8, (0x4E71, 0x4E71, 0x6100, 0x01CEC4 - 0x01A8EE)),  # NOP; NOP; BSR.W append
    (0x01A912, RTS),
    (0x01B88A, RTS))


# The players' behaviours by number: standing still (the end of a queue,
# which the snap waits for), going to a point (twice), slot animation,
# directed run, timed wait, idle wander, countdown, the run to the ball's
# aim point, toward the ball, block, run with the ball, a one-shot
# action, the forward pass (a pad's C for its ball carrier), the recovery
# pose, the forward pass again, the kick-off, the holder, the place kick, the
# run to the ball's aim point again (the receiver of a kick or a pass),
# along with the holder, a timed pose, free play, the knock-down (a
# tackled player is put down with it), the recovery pose (a reaction or a
# lunge hands on to it), two lunges (the close-range tries of the ball
# pursuit), the ball pursuit, the punt, zone coverage, the pass decision,
# the hand-off, man coverage, waiting near the spot and the turn.
BEHAVIOUR_HANDLERS = 0x0A8330
BEHAVIOURS = (0x01B672, 0x01E9F6, 0x01E9F6, 0x01EB50, 0x01EC08, 0x01F0DC, 0x01EBFA,
              0x01EB80, 0x01EDCE, 0x0205DE, 0x01EEF2, 0x01F876, 0x01FBAC, 0x020246,
              0x020060, 0x020246, 0x01F160, 0x01F2FC, 0x01F332, 0x01EDCE, 0x020698,
              0x0200B6, 0x01FD4C, 0x01FAA6, 0x020060, 0x01FFCA, 0x01FFCA, 0x0206EA,
              0x01F4BC, 0x020382, 0x01F6EC, 0x01F106, 0x0204FC, 0x01E888, 0x0201BA)
assert len(BEHAVIOURS) == 35
# The ball's handlers by state -1, -5, ..., -33: waiting for the snap or the
# kick, loose, placed at the spot (the kick-off), a toss and a pass aimed at
# a player, a kick and a kicked ball in flight, dead, a kick at the posts;
# and behind them, for state -37 of the record behind the ball, its step.
BALL_STATE_HANDLERS = 0x0A83BC
BALL_STATES = (0x01B672, 0x01E3F8, 0x01E264, 0x01E350, 0x01E350, 0x01E608, 0x01E608,
               0x01B672, 0x01E4AE, 0x01DE70)

# The result banner's builders by result code 0 to 8, and the thirteen
# phrases they take words from (records of spaces laid end to end, filling
# the stretch up to the routine behind them).
ANNOUNCEMENT_BUILDERS = (0x01A8B8, (0x01A8DC, 0x01A97C, 0x01AA7E, 0x01AB44, 0x01AB4A, 0x01AB50,
                                    0x01AB60, 0x01ABC2, 0x01ABDE))
ANNOUNCEMENT_PHRASES = (0x01AC3E, 0x01AD2C, 13)

# The scenes between plays: the handlers and the display routines of the
# eight scene states (the measurement, the crowd reactions, the loss
# scenes, the referee's signals); the gain table of the reactions (whole
# yards at or above which a reaction state starts for either team, the
# last entry ending the scan with no scene), their sounds and the random
# sound lists of big gains, losses and result code 3; the reaction's four
# frames (the tiles of the scene picture) and the nine signal sequences,
# each the scene picture and a few steps of the signal strip.
SCENE_HANDLERS = (0x01BBEC, (0x01BC0C,) + (0x01BCA6,) * 6 + (0x01BD12,))
SCENE_DISPLAYS = (0x0217F0, (0x021810,) + (0x021860,) * 4 + (0x02186A,) * 2 + (0x021810,))
GAIN_REACTIONS = (0x01BBB0, ((10, 1, 1), (4, 2, 2), (1, 3, 3), (-2, 4, 4), (-0x8000, -1, -1)))
REACTION_SOUNDS = (0x01BBA6, (41, 42, 43, 44, 45))
REACTION_SOUND_LISTS = ((0x01BAD8, (46, 47, 48)), (0x01BAE0, (49, 50, 51)), (0x01BAE8, (52, 53)))
SCENE_PICTURE = 0x1F2000
REACTION_FRAMES = 0x01BD02
SIGNAL_SEQUENCES = (0x01BD70, (14, 14, 14, 18, 14, 30, 32, 40, 14))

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
# the scores, then the picture screen and the four overlay screens.
BANNER_KINDS = (0x0225A4, (0x0225D4, 0x0225D4, 0x0225D4, 0x0226C4, 0x022784, 0x0227F6,
                           0x02283E, 0x022880, 0x0225D4, 0x0225D4, 0x0225D4, 0x0225D4))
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
# to a sub-list of two items (the selection screen shows two at a time;
# every item shows the entry picture): entry 1 for the side in possession,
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
ENTRY_PICTURE = 0x1F2200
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
NO_DIRECTION = 8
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
    The first 48 bytes are the picture's own; the palette's last lines may
    be shared with a picture that follows closely."""
    img.put32(r, PICTURE_PALETTE)
    img.put32(r + 4, PICTURE_MAP)
    img.put16(r + 8, 1)
    for y in range(8):
        img.data[r + 10 + 4 * y:r + 14 + 4 * y] = bytes(
            ((y + 2 * x) % 15 + 1) << 4 | (y + 2 * x + 1) % 15 + 1 for x in range(4))
    img.words(r + PICTURE_MAP, (1, 1, 0))
    palette(img, r + PICTURE_PALETTE, 4, r >> 4)


def palette(img, at, lines, seed):
    """Palette lines at at: colour 0 of each line transparent black, the
    others following from seed."""
    for n in range(16 * lines):
        colour = 0 if n % 16 == 0 else (seed * 7 + n * 0x123 + (n >> 4) * 0x321) & 0x0EEE
        img.put16(at + 2 * n, colour)


def menu_list(img, at, handlers):
    """A list for the list-menu service at at: width 8 and a row per item,
    the first lead string putting the box at column 12, row 18, an empty
    second lead string and mark, then one item of spaces per handler and
    the end word."""
    img.words(at, (8, len(handlers), 6, 0xFE0C, 0xFF12, 2, 2))
    at += 14
    for handler in handlers:
        img.words(at, (6, 0x2020, 0x2020))
        img.put32(at + 6, handler)
        at += 10
    img.put16(at, 0xFFFF)


# The season: battery RAM on the odd bytes of $200000-$203FFF, declared in
# the header ("RA", backed up, odd addresses, first and last address).
SRAM_DECLARATION = 0x1B0
SRAM_FIRST = 0x200001
SRAM_LAST = 0x203FFF


# The round screen: its inline text records (spaces up to the routine behind
# each) and the VDP layout words of its display set-up. The game leaves the
# rest of that set-up, from behind the layout words to the return, to the
# interpreter; the image's own code there clears VRAM, puts the three tile
# bases at tile 1, fills the palette buffer with colours of its own (the
# round screen fades to them), gives back the fifteen saved registers and
# returns to the set-up's caller.
ROUND_TEXTS = ((0x012208, 34), (0x012234, 40), (0x01226C, 30), (0x012294, 30),
               (0x0122E0, 8), (0x012316, 14), (0x012416, 30), (0x012446, 4),
               (0x012454, 8), (0x0124D0, 4), (0x012512, 4), (0x01278E, 6),
               (0x0127C0, 22), (0x0127E0, 6), (0x0127FA, 8))
ROUND_LAYOUT = 0x01281C
ROUND_DISPLAY_REST = 0x01282E
ROUND_DISPLAY_CODE = (
    0x23FC, 0x4000, 0x0000, 0x00C0, 0x0004,  # MOVE.L #$40000000,$C00004: VRAM write at 0
    0x43F9, 0x00C0, 0x0000,                  # LEA $C00000,A1
    0x7200,                                  # MOVEQ #0,D1
    0x303C, 0x3FFF,                          # MOVE.W #$3FFF,D0
    0x2281,                                  # 1: MOVE.L D1,(A1)
    0x51C8, 0xFFFC,                          # DBF D0,1b
    0x31FC, 0x0001, 0xB046,                  # MOVE.W #1,$B046.w: text tile base
    0x31FC, 0x0001, 0xB04C,                  # MOVE.W #1,$B04C.w: second set's base
    0x31FC, 0x0001, 0xB052,                  # MOVE.W #1,$B052.w: marker tiles' base
    0x41F8, 0xD92C,                          # LEA $D92C.w,A0: palette_buffer
    0x703F,                                  # MOVEQ #63,D0
    0x3200,                                  # 2: MOVE.W D0,D1
    0x5241,                                  # ADDQ.W #1,D1
    0xC2FC, 0x0123,                          # MULU #$0123,D1
    0x0241, 0x0EEE,                          # ANDI.W #$0EEE,D1
    0x30C1,                                  # MOVE.W D1,(A0)+
    0x51C8, 0xFFF0,                          # DBF D0,2b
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
    img.words(ROUND_LAYOUT, LAYOUT)
    img.words(ROUND_DISPLAY_REST, ROUND_DISPLAY_CODE)


def scenes(img):
    """The scene states' tables, the reactions and the signal sequences."""
    for at, routines in (SCENE_HANDLERS, SCENE_DISPLAYS):
        for n, routine in enumerate(routines):
            img.put32(at + 4 * n, routine)
    at, entries = GAIN_REACTIONS
    for n, entry in enumerate(entries):
        img.words(at + 6 * n, tuple(w & 0xFFFF for w in entry))
    img.words(*REACTION_SOUNDS)
    for at, sounds in REACTION_SOUND_LISTS:
        img.words(at, (len(sounds),) + sounds)
    picture(img, SCENE_PICTURE)
    for n in range(4):
        img.put32(REACTION_FRAMES + 4 * n, SCENE_PICTURE + 8)
    at, sizes = SIGNAL_SEQUENCES
    for size in sizes:
        img.put32(at, SCENE_PICTURE)
        steps = (size - 4) // 2
        img.words(at + 4, tuple(range(1, steps)) + (0xFFFF,))
        at += size
    assert at == 0x01BE2E


def plays(img):
    """The play entries: lists, entry table, entry data, layout blocks and
    the personnel list."""
    picture(img, ENTRY_PICTURE)
    for n, (at, entry) in enumerate(TOP_LISTS):
        for item in range(LIST_ITEMS):
            sub = SUB_LISTS + SUB_LIST_SIZE * (LIST_ITEMS * n + item)
            img.put32(at + 4 * item, ENTRY_PICTURE)
            img.put32(at + 4 * (LIST_ITEMS + 1 + item), sub)
            for k in range(LIST_ITEMS):
                img.put32(sub + 4 * k, ENTRY_PICTURE)
                img.put8(sub + 4 * (LIST_ITEMS + 1) + k, entry)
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
            img.data[at:at + 3] = bytes(RECEIVERS)
            at += 3
        for k in range(11):
            for item in first if k == 0 else others:
                img.data[at:at + 4] = bytes(item)
                at += 4
            img.put8(at, 0xFF)
            at += 1
        at = (at + 1) & ~1
    for e in range(ENTRIES):
        kind = ('receive' if e == RECEIVE_ENTRY else 'kick' if e == KICK_ENTRY else
                'defence' if e in DEFENCE_ENTRIES else 'offence')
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


def build(crc):
    img = Image()
    # Vectors: every exception to a bare RTE, vertical blank to the handler.
    for vector in range(2, 64):
        img.put32(4 * vector, SYNTHETIC_CODE + 0x100)
    img.put32(0, STACK_TOP)
    img.put32(4, RESET)
    img.put32(0x78, VBLANK_HANDLER)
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
    for at, length in INLINE_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    for r in PICTURES:
        picture(img, r)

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
        data = TEAM_DATA + TEAM_SIZE * t
        img.put32(TEAM_TABLE + 4 * t, data)
        img.put16(data, 64)
        img.put16(data + 2, 16)
        img.words(data + 16, (4, 0x2020, 4, 0x2020))
        for n in range(PLAYERS):
            img.data[data + 64 + 4 * n:data + 68 + 4 * n] = bytes(PLAYER_RECORD)
    for r in MENU_PICTURES:
        picture(img, r)
    # The text interpreter's commands; the page's record puts its lines on
    # rows 12 on.
    for n, routine in enumerate(TEXT_COMMAND_ROUTINES):
        img.put32(TEXT_COMMANDS + 4 * n, routine)
    img.data[MENU_PAGE_RECORD + 2:MENU_PAGE_RECORD + 6] = bytes((0xFE, 0x00, 0xFF, 0x0C))
    for n in (0, 29, 30):
        img.put32(TEAM_PICTURES + 4 * n, MENU_PICTURES[3])
    for n in range(17):
        img.put32(SCRIPT_PICTURES + 4 * n, PICTURES[0])
    scripts = [START_SCRIPT, IDLE_SCRIPT, FRAME_LOOP_SCRIPT]
    scripts += [RANDOM_SCRIPTS + len(SHORT_SCRIPT) * n for n in range(6)]
    for at in scripts:
        img.data[at:at + len(SHORT_SCRIPT)] = bytes(SHORT_SCRIPT)
    img.words(END_SEQUENCE, (0x0000, 0xFFFF))
    for n in range(SOUND_NUMBERS):
        img.put32(SOUND_DATA + 4 * n, END_SEQUENCE)

    # The controller set-up screen's data.
    for at, length in CONTROLLER_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    picture(img, PAD_PICTURE)

    # The interval screen's data. The list: width 8, one row; the first
    # lead string puts the box at column 12, row 18, the second lead string
    # and the mark are empty; one entry of spaces, then the end word.
    for at, length in INTERVAL_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    menu_list(img, INTERVAL_LIST, (CLOSE_MENU,))
    # The two sides' kick-off choice: two entries for each pair of choices.
    menu_list(img, CHOICE_LIST, CHOICE_HANDLERS)
    img.words(CLOSE_MENU, (0x003C, 0x0004) + RTS)  # ORI #4,CCR; RTS: Z set

    for at, length in SCREEN_TEXTS + APPENDED_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    for at, length in BANNERS:
        img.words(at, (0, BANNER_TIME, 0, length - 6))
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
        palette(img, TEAM_PALETTES + 64 * n, 2, n + 1)
        img.put16(TEAM_COLOURS + 2 * n, (0x246 * (n + 1)) & 0x0EEE)
    at, rows, pair = FIELD_ROWS
    for r in range(rows):
        img.words(at + 4 * r, pair)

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
