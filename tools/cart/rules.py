"""The rules: the code the game leaves behind inline data to the
interpreter (its continuations), the play categories' handlers, the result
banner's builders and phrases, and the score line's opening."""

from game_map import rom

# The end of a play with the ball dead, in the 16 bytes behind the dead
# ball's banner: the play timer and the after-play threshold set, back, and
# a spare RTS.
DEAD_BALL_PLAY_TIMER = 120
DEAD_BALL_AFTER_PLAY = 30
DEAD_BALL_END = """
        MOVE.W  #DEAD_BALL_PLAY_TIMER,kPlayTimer.w
        MOVE.W  #DEAD_BALL_AFTER_PLAY,kAfterPlayThreshold.w
        RTS
        RTS
"""
# Code that the game leaves to the interpreter, in the image's own form:
# behind the time-out text ($01A44E, which drops the team word and returns
# to the check's caller), behind the two-minute warning ($01A68C), behind
# the first announcement's first text ($01A8E8: the builder returns there,
# without the player's number and the second text, whose append routines
# the interpreter cannot call; $01A912: return) and behind a label text of
# the score line ($01B88A).
FLOOR_CODE = (
    (0x01A44E, """
        ADDQ.L  #2,A7
        RTS
    """),
    (0x01A68C, 'RTS'),
    (0x01A8E8, 'RTS'),
    (0x01A912, 'RTS'),
    (0x01B88A, 'RTS'),
    # behind the banner of the ball ruled dead ($01E1A0): the play ends as
    # the other plays that end with the ball dead and this banner do (the
    # kicked ball the receivers touch): the play timer at 120 frames, the
    # after-play step at 30, when the 90 frames of the banner are over;
    # then back to the player's step. Without it nothing ended the play
    # but the players' free play, which sets the timer without the
    # after-play step, so the play would never be booked nor announced.
    (0x01E1A0, DEAD_BALL_END),
    # behind the banner of the ball changing hands ($021214): back to the
    # play sequencing
    (0x021214, 'RTS'))

# The result banner's builders by result code 0 to 8, and the thirteen
# phrases they take words from (records of spaces laid end to end, filling
# the stretch up to the routine behind them).
ANNOUNCEMENT_BUILDERS = (rom.kAnnouncementTable, (0x01A8DC, 0x01A97C, 0x01AA7E, 0x01AB44,
                                                  0x01AB4A, 0x01AB50, 0x01AB60, 0x01ABC2,
                                                  0x01ABDE))
ANNOUNCEMENT_PHRASES = (rom.kPhraseList, 0x01AD2C, 13)

# The play categories' handlers after a play's statistics, by category
# -8 to 20 in steps of 4: a new drive log (a change of possession), a
# logged kick for a penalty, a run, a pass, a kick, a new drive log after a
# kick-off, and the defence's column for the last two.
CATEGORY_HANDLERS = (0x01B2E0, (0x01B312, 0x01B316, 0x01B348, 0x01B32A, 0x01B316, 0x01B312,
                                0x01B300, 0x01B300))


# The opening record of the score line's text, six bytes, in front of the
# routine that continues behind it.
SCORE_OPENING = 0x01B7E4


def rules(img):
    """The rules' continuations behind inline data, the play categories'
    handlers, the result banner's builders and phrases, the score line's
    opening."""
    for at, code in FLOOR_CODE:
        img.code(at, code, DEAD_BALL_PLAY_TIMER=DEAD_BALL_PLAY_TIMER,
                 DEAD_BALL_AFTER_PLAY=DEAD_BALL_AFTER_PLAY)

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
    # The score line's opening: four spaces.
    img.put16(SCORE_OPENING, 6)
    img.data[SCORE_OPENING + 2:SCORE_OPENING + 6] = b'    '
