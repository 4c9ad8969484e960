"""The presentation after a final won on the pads: its layout, pictures,
scene frame bank and sway table, and the image's own code behind its
layout words."""

import math

import asm68k
from front_end import END_SEQUENCE, LAYOUT
from game_map import SYMBOLS, ram, rom
from image import (
    PICTURE_MAP, SYNTHETIC_CODE, blank_canvas, fill_ellipse, fill_rect, large_picture, tiles_of)
from teams import SWAPPED_COLOUR_TEAMS


# ---------------------------------------------------------------------------
# The presentation after a final won on the pads. Its VDP layout words; the
# two pictures (the first a background of 64 x 28 cells with the screen's
# four palette lines, the second a band of 40 x 8 cells drawn in palette
# line 2, its tile striped in the entries that take the champion's colours);
# the scene's sprite frame bank and sway table; and behind the layout words
# the image's own code (the game leaves it to the interpreter), reached by
# a jump. The image's code does the work of the routines the screen calls
# itself, on the same RAM and in the same order (this image holds no code
# of the game's routines for it to call):
#   - it clears VRAM and queues sound $54 into the sound request list as
#     the request routine takes a slot (the least +0 long, when it is free;
#     this image's sequences end at their first event, so no music plays
#     here and the stop a music number makes first finds nothing to stop);
#   - it fills plane A with the blank tile 2047, draws the background on
#     plane B and the band on plane A with their tiles from tile 1 on, loads
#     the background's palette lines, keeps the next free tile in
#     kSceneSpriteTileBase and loads the scene's sprite tiles there;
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
CHAMPION_PICTURES = ((rom.kFinalFirstPicture, 64, 28), (rom.kFinalSecondPicture, 40, 8))
CHAMPION_BAND_ROW = 10
CHAMPION_BAND_STRIPES = (2, 3, 4, 5, 10, 11, 12, 2)  # palette line 2 entries, by pixel row
CHAMPION_SOUND = 0x54
# Its own one-event sequence, so that the slot it took stays recognisable
# after the slot step has freed it.
CHAMPION_SOUND_SEQUENCE = END_SEQUENCE + 0x10
# The work RAM the scene keeps its own state in: its phase in the word at
# kScenePhase, the phase's start time in the long at kScenePhaseStart and
# the crossing figure's place at kSceneCrossing.
# The three groups of falling sprites: first record, record size, the
# offset of the fields behind the frame choice (group 1 only has one),
# the duration range, the sway amplitude and the first frame.
FALLING_GROUPS = ((ram.kFallingGroup1 & 0xFFFF, 14, 2, 62500, 20641, 23),
                  (ram.kFallingGroup2 & 0xFFFF, 12, 0, 62000, 20000, 17),
                  (ram.kFallingGroup3 & 0xFFFF, 12, 0, 62000, 20000, 20))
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


# The scene's code: the set-up, then the frame loop, its helpers and data.
CHAMPION_SET_UP = """
        BSET    #4,kDisplayFlags.w      ; the VDP is busy
        LEA     kVdpData,A5
        MOVE.L  #$40000000,4(A5)        ; VRAM write at 0
        MOVEQ   #0,D1
        MOVE.W  #$3FFF,D0
clear:  MOVE.L  D1,(A5)
        DBF     D0,clear
; The request of sound $54 as the request routine makes it (D0-D3, A0-A2
; used).
        LEA     kSoundRequestList.w,A1
        MOVEQ   #7,D3
least:  MOVE.L  (A1),D1
        MOVE.W  D3,D2
        MOVEA.L A1,A2
slot:   CMP.L   (A1),D1
        BGT.S   least                   ; a lesser long
        ADDQ.W  #6,A1
        DBF     D3,slot
        TST.W   (A2)
        BPL.S   no_slot                 ; none is free
        MOVEA.L SOUND_ENTRY,A0          ; the sound's data
        MOVE.L  A0,(A2)
        CLR.W   4(A2)
        MOVE.B  (A0),5(A2)
        LEA     kSoundTrackTable.w,A0
        LSL.W   #3,D2
        ADDA.W  D2,A0
        MOVEQ   #7,D0
track:  CLR.W   (A0)
        CLR.B   2(A0)
        CLR.B   3(A0)
        MOVE.W  #$7F,4(A0)
        LEA     64(A0),A0
        DBF     D0,track
no_slot:
        MOVEQ   #1,D4                   ; the first free tile
        MOVE.W  #PLANE_A,D0
        BSR     command
        MOVE.W  #$07FF,D1
        MOVE.W  #PLANE_CELLS-1,D0
fill:   MOVE.W  D1,(A5)
        DBF     D0,fill
        LEA     FIRST_PICTURE,A0
        MOVE.W  D4,D5                   ; its tile base
        MOVE.W  #PLANE_B,D3
        BSR     map
        BSR     tiles
        MOVEA.L A0,A2                   ; its palette
        ADDA.L  (A0),A2
        LEA     kPaletteBuffer.w,A3
        MOVEQ   #31,D0
palette:
        MOVE.L  (A2)+,(A3)+
        DBF     D0,palette
        LEA     SECOND_PICTURE,A0
        MOVE.W  D4,D5
        MOVE.W  #BAND,D3
        BSR     map
        BSR     tiles
        MOVE.W  D4,kSceneSpriteTileBase.w ; the scene's tile base
        LEA     kSceneFrameBank,A0     ; its sprite tiles
        BSR     tiles
        LEA     $EBDE.w,A0              ; the durations of group 1
        LEA     $EC68.w,A1              ; of group 2
        LEA     $ECE0.w,A2              ; of group 3
durations:
        CLR.L   (A0)
        CLR.L   (A1)
        CLR.L   (A2)
        LEA     14(A0),A0
        LEA     12(A1),A1
        LEA     12(A2),A2
        CMPA.L  #$FFFFEC6A,A0
        BNE.S   durations
        BCLR    #4,kDisplayFlags.w
        LEA     kTeamRecordSide2.w,A0   ; the second team's points
        BSR     total
        MOVE.B  D0,D1
        LEA     kTeamRecordSide1.w,A0   ; the first team's
        BSR     total
        MOVE.W  kTeamNumberSide1.w,D2   ; the first team
        CMP.B   D0,D1
        BCS.S   chosen                  ; the second has fewer points
        MOVE.W  kTeamNumberSide2.w,D2   ; the second team
chosen: BSR     line
        MOVE.W  20(A1),$D970.w          ; words 10-12
        MOVE.W  22(A1),$D972.w
        MOVE.W  24(A1),$D974.w
        MOVE.W  26(A1),$D980.w          ; 13-14
        MOVE.W  28(A1),$D982.w
        MOVE.W  30(A1),$D976.w          ; 15 twice
        MOVE.W  30(A1),$D984.w
        MOVE.W  #24,kPaletteFadeCounter.w ; fade in
        CLR.W   kScenePhase.w           ; phase 0
        MOVE.L  kMicrosecondClock.w,kScenePhaseStart.w ; its start time
"""
CHAMPION_FRAME = """
frame:  LEA     kVdpData,A5
        BSET    #4,kDisplayFlags.w
        MOVE.W  kPlaneTable.w,D0        ; the hscroll table, plane A's word
        BSR     command
        MOVE.L  kMicrosecondClock.w,D0
        LSR.L   #1,D0
        DIVU    #46875,D0
        ANDI.W  #$1FF,D0
        NEG.W   D0
        MOVE.W  D0,(A5)
        MOVE.W  kPlaneTable.w,D0        ; plane B's word
        ADDQ.W  #2,D0
        BSR     command
        MOVE.L  kMicrosecondClock.w,D0
        ANDI.L  #$7FFFFFFF,D0
        DIVU    #46875,D0
        ANDI.W  #$1FF,D0
        NEG.W   D0
        MOVE.W  D0,(A5)
        BCLR    #4,kDisplayFlags.w
; The phase step, the crossing position and the sprite list.
phase:  MOVE.L  kMicrosecondClock.w,D0
        SUB.L   kScenePhaseStart.w,D0
        LSR.L   #7,D0
        CMPI.L  #46875,D0               ; six seconds
        BCS.S   phase_time
        MOVE.W  kScenePhase.w,D0
        ADDQ.W  #1,D0
        CMPI.W  #3,D0
        BCS.S   next_phase
        MOVEQ   #0,D0
next_phase:
        MOVE.W  D0,kScenePhase.w
        MOVE.L  kMicrosecondClock.w,kScenePhaseStart.w
        BRA.S   phase
phase_time:
        MOVE.W  D0,D1
        MULU    #502,D1
        DIVU    #46875,D1
        SUBI.W  #50,D1
        MOVE.W  D1,kSceneCrossing.w
        MOVEQ   #1,D6
        LEA     kSpriteTable.w,A6       ; the list begun
        MOVE.W  kSceneSpriteTileBase.w,D4
        ORI.W   #$8000,D4
        LEA     kSceneFrameBank,A4
        LEA     groups,A3
group:  MOVEA.W (A3),A0
        MOVEQ   #9,D7
record: LEA     (A0),A1
        ADDA.W  4(A3),A1
due:    MOVE.L  kMicrosecondClock.w,D0
        SUB.L   4(A1),D0
        CMP.L   8(A1),D0
        BCS.S   falling                 ; within its fall
        MOVE.W  #400,D0                 ; the x base: random(400)
        BSR     random
        MOVE.W  D0,(A0)
        TST.W   4(A3)
        BEQ.S   no_choice
        MOVEQ   #3,D0                   ; the frame choice: random(3)
        BSR     random
        MOVE.W  D0,2(A0)
no_choice:
        MOVE.L  kMicrosecondClock.w,4(A1)    ; the start time
        MOVE.W  6(A3),D0                ; random(R)
        BSR     random
        ANDI.L  #$FFFF,D0
        LSL.L   #6,D0
        ADDI.L  #1000000,D0             ; + 1,000,000: the duration
        MOVE.L  D0,8(A1)
        MOVE.W  #152,2(A1)              ; the y target
        CMPI.W  #5,D7
        BCS.S   due                     ; one of the last five
        MOVE.W  #230,2(A1)
        BRA.S   due
falling:
        MOVE.L  D0,D2
        LSR.L   #5,D2
        DIVU    #62500,D2
        SWAP    D2
        MULU    #268,D2
        SWAP    D2                      ; the sway index
        LEA     kSwayTable,A2
        MOVE.B  0(A2,D2.W),D2
        EXT.W   D2
        MULS    8(A3),D2
        SWAP    D2                      ; the sway
        ADD.W   (A0),D2                 ; + the x base
        MOVE.L  D0,D1
        LSR.L   #1,D1
        DIVU    #46875,D1
        SUB.W   D1,D2                   ; the drift
        MOVE.L  D0,D1
        LSR.L   #7,D1
        MOVE.W  2(A1),D3
        ADDI.W  #24,D3
        MULU    D3,D1
        MOVE.L  8(A1),D3
        LSR.L   #7,D3
        DIVU    D3,D1
        SUBI.W  #24,D1                  ; y
        MOVE.W  10(A3),D3               ; the first frame
        TST.W   4(A3)
        BEQ.S   cycling
        ADD.W   2(A0),D3
        BRA.S   framed
cycling:
        LSR.L   #1,D0
        DIVU    #62500,D0
        ANDI.L  #$FFFF,D0
        DIVU    #3,D0
        SWAP    D0
        ADD.W   D0,D3
framed: BCLR    #15,D4
        CMPI.W  #5,D7
        BCS.S   behind
        BSET    #15,D4                  ; the first five in front
behind: ADDI.W  #128,D2
        ADDI.W  #128,D1
        BSR     writer
        ADDA.W  2(A3),A0
        DBF     D7,record
        LEA     12(A3),A3
        TST.W   (A3)
        BNE.W   group
; The figure's three pieces at the crossing position, line 130.
        MOVE.W  kSceneCrossing.w,D2
        MOVE.W  #258,D1
        MOVE.L  kMicrosecondClock.w,D3
        SWAP    D3
        LSR.W   #1,D3
        ANDI.W  #3,D3
        MOVE.W  kScenePhase.w,D0
        LSL.W   #2,D0
        ADD.W   D0,D3
        ADDQ.W  #5,D3
        BSET    #15,D4
        BSR     writer
        MOVE.L  kMicrosecondClock.w,D3
        LSR.L   #1,D3
        DIVU    #50000,D3
        ANDI.L  #$FFFF,D3
        DIVU    #3,D3
        SWAP    D3
        ADDQ.W  #2,D3
        BSR     writer
        MOVEQ   #1,D3
        BSET    #14,D4                  ; palette line 2
        BSR     writer
; The list ended: its length, the upload list's end and the request.
        MOVE.W  D6,D0
        SUBQ.W  #1,D0
        BNE.S   listed
        CLR.L   (A6)+
        CLR.L   (A6)+
        MOVEQ   #1,D0
listed: CMPI.W  #80,D0
        BLE.S   counted
        MOVEQ   #80,D0
counted:
        MOVE.W  D0,D1
        LSL.W   #3,D1
        LEA     kSpriteTable.w,A6
        CLR.B   -5(A6,D1.W)             ; the last link
        LSL.W   #2,D0
        MOVE.W  D0,kSpriteTableWords.w
        MOVE.W  #$BD34,kUploadListEnd.w ; no uploads
        BSET    #1,kDisplayFlags.w
; The frame waited for; Start on one of the four pads ends the scene.
        MOVE.W  kFrameCounter.w,D0
wait:   CMP.W   kFrameCounter.w,D0
        BEQ.S   wait
        MOVE.L  kPadBytes.w,D0          ; the four pads
        ANDI.L  #$80808080,D0           ; Start
        BEQ.W   frame
        RTS
"""
CHAMPION_HELPERS = """
; D0.w a VRAM address: the VDP's write address set to it (D1 used).
command:
        ANDI.L  #$FFFF,D0
        MOVE.L  D0,D1
        ANDI.W  #$3FFF,D0
        SWAP    D0
        LSR.L   #7,D1
        LSR.L   #7,D1
        OR.L    D1,D0
        ORI.L   #$40000000,D0
        MOVE.L  D0,4(A5)
        RTS
; A0 a picture: its tiles to VRAM from tile D4 on, D4 past them.
tiles:  MOVE.W  D4,D0
        LSL.W   #5,D0
        BSR     command
        MOVE.W  8(A0),D0                ; the tile count
        BEQ.S   no_tiles
        ADD.W   D0,D4
        LSL.W   #3,D0
        SUBQ.W  #1,D0
        LEA     10(A0),A2
tile:   MOVE.L  (A2)+,(A5)
        DBF     D0,tile
no_tiles:
        RTS
; A0 a picture: its map at VRAM address D3 (rows of 64 cells), each cell
; plus the tile base D5.
map:    MOVEA.L A0,A2
        ADDA.L  4(A0),A2
        MOVE.W  (A2)+,D6
        MOVE.W  (A2)+,D7
        SUBQ.W  #1,D7
        BMI.S   map_end
row:    MOVE.W  D3,D0
        BSR     command
        MOVE.W  D6,D2
        SUBQ.W  #1,D2
        BMI.S   next_row
cell:   MOVE.W  (A2)+,D0
        ADD.W   D5,D0
        MOVE.W  D0,(A5)
        DBF     D2,cell
next_row:
        ADDI.W  #128,D3
        DBF     D7,row
map_end:
        RTS
; A0 a team_record's five period points: D0.w their sum (D2, D3 used).
total:  MOVEQ   #0,D0
        MOVEQ   #0,D2
        MOVEQ   #4,D3
add:    MOVE.B  (A0)+,D2
        ADD.W   D2,D0
        DBF     D3,add
        RTS
; D2.w a team number: A1 its colour line in the first position.
line:   MOVE.W  D2,D0
        EXT.L   D0
        LSL.L   #2,D0
        LEA     kTeamTable,A1
        MOVEA.L 0(A1,D0.L),A1
        MOVE.W  8(A1),D0
        LSL.W   #6,D0
        LEA     kTeamPalettes,A1        ; the colour pairs
        ADDA.W  D0,A1
        LEA     swapped,A0
        MOVEQ   #5,D1
swap_test:
        CMP.B   (A0)+,D2
        DBEQ    D1,swap_test
        BNE.S   line_end
        LEA     32(A1),A1
line_end:
        RTS
; D0.w = n: D0.w a random number below n, as the game draws it (D1-D3
; used).
random: MOVE.W  D0,D3
        MOVE.W  kRandomSeed+2.w,D0
        MOVE.W  D0,D1
        MOVE.W  kRandomSeed.w,D2
        MULU    #$E62D,D0
        MULU    #$BB40,D1
        MULU    #$E62D,D2
        ADD.W   D2,D1
        SWAP    D0
        ADD.W   D1,D0
        SWAP    D0
        ADDQ.L  #1,D0
        MOVE.L  D0,kRandomSeed.w
        ASR.L   #8,D0
        MULU    D3,D0
        SWAP    D0
        RTS
; The pieces of frame D3.w (toggles in bits 15-11) of the bank at A4 into
; the sprite list at A6, link D6: at x D2.w, y D1.w, tile words plus D4.w;
; an x of which bits 8-0 are zero is written as 1 (D0, D5, A2 used).
writer: CMPI.W  #80,D6
        BGT.S   written
        MOVEA.L A4,A2                   ; its table
        ADDA.L  4(A4),A2
        MOVE.W  D3,D0
        ANDI.W  #$7FF,D0
        ADD.W   D0,D0
        MOVE.W  0(A2,D0.W),D5
        SUB.W   -2(A2,D0.W),D5
        LSR.W   #3,D5
        SUBQ.W  #1,D5
        ADDA.W  -2(A2,D0.W),A2
piece:  MOVE.W  2(A2),D0                ; y
        ADD.W   D1,D0
        MOVE.W  D0,(A6)+
        MOVE.B  7(A2),(A6)+
        MOVE.B  D6,(A6)+
        MOVE.W  6(A2),D0
        EOR.W   D3,D0
        ANDI.W  #$F800,D0
        ADD.W   4(A2),D0
        ADD.W   D4,D0
        MOVE.W  D0,(A6)+
        MOVE.W  (A2),D0                 ; x
        ADD.W   D2,D0
        MOVE.W  D0,(A6)
        ANDI.W  #$1FF,D0
        BNE.S   placed
        MOVE.W  #1,(A6)
placed: ADDQ.L  #2,A6
        ADDQ.W  #1,D6
        CMPI.W  #81,D6
        BEQ.S   written                 ; the table full
        ADDQ.L  #8,A2
        DBF     D5,piece
written:
        RTS
"""


def champion_code(at):
    plane_a, plane_b = LAYOUT[2], LAYOUT[3]
    data = ('groups:\n' +
            ''.join('        DC.W    %s\n' % ','.join(str(v) for v in group)
                    for group in FALLING_GROUPS) +
            '        DC.W    0\n'
            'swapped:\n'
            '        DC.B    %s\n' % ','.join(str(t) for t in SWAPPED_COLOUR_TEAMS))
    return asm68k.Listing(at, CHAMPION_SET_UP + CHAMPION_FRAME + CHAMPION_HELPERS + data, dict(
        SYMBOLS,
        SOUND_ENTRY=rom.kSoundData + 4 * CHAMPION_SOUND, PLANE_A=plane_a, PLANE_B=plane_b,
        PLANE_CELLS=28 * 64, BAND=plane_a + 128 * CHAMPION_BAND_ROW,
        FIRST_PICTURE=CHAMPION_PICTURES[0][0], SECOND_PICTURE=CHAMPION_PICTURES[1][0]))


def scene_frame_bank(img):
    """The scene's frame bank: its tiles behind the count word at +8, the
    table of piece offsets behind them (+4 its place), one piece a frame."""
    r = rom.kSceneFrameBank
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
    img.code(CHAMPION_REST, 'JMP CHAMPION_CODE', CHAMPION_CODE=CHAMPION_CODE)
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
    assert not any(img.data[rom.kSwayTable:rom.kSwayTable + 256]), 'sway table overlaps'
    img.data[rom.kSwayTable:rom.kSwayTable + 256] = bytes(
        round(127 * math.sin(2 * math.pi * n / 256)) & 0xFF for n in range(256))
    img.words(CHAMPION_SOUND_SEQUENCE, (0x0000, 0xFFFF))
    img.put32(rom.kSoundData + 4 * CHAMPION_SOUND, CHAMPION_SOUND_SEQUENCE)
    code = champion_code(CHAMPION_CODE)
    assert not any(img.data[CHAMPION_CODE:code.end()]), 'champion code overlaps'
    img.words(CHAMPION_CODE, code.words)
