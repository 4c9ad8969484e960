"""The presentation after a final won on the pads: its layout, pictures,
scene frame bank and sway table, and the image's own code behind its
layout words."""

import math

from asm68k import assemble
from front_end import END_SEQUENCE, LAYOUT, SOUND_DATA
from image import (
    PICTURE_MAP, SYNTHETIC_CODE, blank_canvas, fill_ellipse, fill_rect, large_picture, tiles_of)
from teams import SWAPPED_COLOUR_TEAMS, TEAM_PALETTES, TEAM_TABLE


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
        c = blank_canvas(8, 8)
        colour = (6, 9, 11)[n // 3]
        if n % 3 == 0:
            fill_rect(c, 2, 2, 5, 5, colour)
        elif n % 3 == 1:
            fill_rect(c, 3, 0, 4, 7, colour)
        else:
            fill_ellipse(c, 3.5, 3.5, 3, 2, colour)
        tiles.append(tiles_of(c))
    for step in range(4):  # the figure's body, 16 x 16: its legs by step
        c = blank_canvas(16, 16)
        fill_rect(c, 4, 0, 11, 9, 7)
        fill_rect(c, 4 - step % 2, 10, 6 - step % 2, 15, 8)
        fill_rect(c, 9 + step // 2, 10, 11 + step // 2, 15, 8)
        tiles.append(tiles_of(c))
    for n in range(3):   # its head, turning
        c = blank_canvas(8, 8)
        fill_ellipse(c, 3.5, 3.5, 3, 3, 5)
        fill_rect(c, 2 + n, 3, 2 + n, 4, 1)
        tiles.append(tiles_of(c))
    c = blank_canvas(16, 8)   # the flag in the champion's colours (palette line 2)
    for y, colour in enumerate(CHAMPION_BAND_STRIPES):
        fill_rect(c, 0, y, 15, y, colour)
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
    c = blank_canvas(8, 8)
    for y, colour in enumerate(CHAMPION_BAND_STRIPES):
        fill_rect(c, 0, y, 7, y, colour)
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
