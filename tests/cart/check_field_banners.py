#!/usr/bin/env python3
"""Reads the inline blocks behind the field play's banner calls in the
synthetic cartridge the way the banner routine reads them, and fails on a
block with which the play that shows it cannot end as the field code means:
  - the banner routine resumes its caller where the append of the block's
    record leaves off (behind the zero that ends the text, or behind the
    record when its text holds no zero); that must be the code behind the
    block, not a place inside it (the ball ruled dead where it lies, the
    ball changing hands by contact and the three contact outcomes by ball
    state each go on there);
  - the kind is one of the twelve of the banner kind table, and the time
    and parameter are those the field code gives these banners (2, 90
    frames, 4);
  - where the code behind a block is left to the interpreter, the
    cartridge has its code there, in the 16 bytes up to the next routine:
    behind the change of hands a return (without it the interpreter runs
    on through whatever the image holds); behind the dead ball's banner
    the end of the play and a return: the play timer and, below it and
    above zero, the after-play threshold are set, as every other ending
    sets them. A bare return there left the play to the players' free
    play, which sets the timer alone: the after-play step never ran and
    the play was neither booked nor announced.
It also reads the three period texts the end-of-period banner appends to
its score text, command by command as the text printer does, and fails on a
space there: the space's clear cell cuts the banner's box open (the period
texts move the cursor by column steps instead).

usage: check_field_banners.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u8, u16, s16  # noqa: E402

# (block, the code behind it, what the interpreter runs there: None where
# a routine of the program's own is behind the block)
BLOCKS = ((0x01E18C, 0x01E1A0, 'end'), (0x0211FA, 0x021214, 'return'),
          (0x021314, 0x021332, None), (0x0213D4, 0x0213E6, None), (0x021452, 0x021466, None))
KIND, TIME, PARAMETER = 2, 90, 4
BANNER_KINDS = 12
RTS = 0x4E75
# MOVE.W #imm,(xxx).W, and the short addresses of the play timer and the
# after-play threshold; the stretch the interpreter runs is 16 bytes long.
MOVE_W_IMM_ABS_W = 0x31FC
PLAY_TIMER = 0xE294
AFTER_PLAY = 0xE3D4
STRETCH = 16

# The period texts: three records laid end to end; the text commands from
# $F8 up and how many argument bytes each takes ($F8 sets all five at once).
PERIOD_END_TEXTS, PERIOD_TEXT_COUNT = 0x0A87B8, 3
COMMAND_ARGUMENTS = {0xFF: 1, 0xFE: 1, 0xFD: 1, 0xFC: 1, 0xFB: 1, 0xFA: 1, 0xF9: 1, 0xF8: 5}
SPACE = 0x20

CHECK = cart_words.Check('field_banners')
fail = CHECK.fail


def resume(block):
    """Where the banner routine returns to after the block at BLOCK."""
    record = block + 6
    length = s16(record)
    if length < 2:
        fail('the record of the banner block at $%06X has the length %d, less than its '
             'own length word' % (block, length))
    text = record + 2
    for at in range(text, record + length):
        if u8(at) == 0:
            return at + 1
    return record + length


def play_end(at):
    """The play timer and the after-play threshold the code at AT sets
    before its return, reading MOVE.W #imm,(xxx).W instructions; None for
    an address it does not set. Fails on any other instruction, and on a
    return beyond the stretch the interpreter runs."""
    values = {}
    pc = at
    while u16(pc) == MOVE_W_IMM_ABS_W:
        values[u16(pc + 4)] = s16(pc + 2)
        pc += 6
    if u16(pc) != RTS or pc + 2 > at + STRETCH:
        fail('the code behind the dead ball\'s banner at $%06X has $%04X at $%06X, not a '
             'return within its %d bytes' % (at, u16(pc), pc, STRETCH))
    return values.get(PLAY_TIMER), values.get(AFTER_PLAY)


def run():
    for block, behind, interpreted in BLOCKS:
        kind, time, parameter = u16(block), s16(block + 2), u16(block + 4)
        if kind >= BANNER_KINDS:
            fail('the banner block at $%06X has kind %d, beyond the kind table' % (block, kind))
        if (kind, time, parameter) != (KIND, TIME, PARAMETER):
            fail('the banner block at $%06X gives kind %d, time %d, parameter %d; the field '
                 'code shows it as %d, %d, %d' % ((block, kind, time, parameter, KIND, TIME,
                                                     PARAMETER)))
        at = resume(block)
        if at != behind:
            fail('the banner behind the block at $%06X returns to $%06X, not to the code '
                 'behind it at $%06X' % (block, at, behind))
        if interpreted == 'return' and u16(behind) != RTS:
            fail('the code behind the banner block at $%06X (run in the interpreter) starts '
                 'with $%04X, not a return' % (block, u16(behind)))
        if interpreted == 'end':
            timer, after_play = play_end(behind)
            if timer is None or after_play is None:
                fail('the code behind the dead ball\'s banner at $%06X does not end the play: '
                     'play timer %s, after-play threshold %s' % (behind, timer, after_play))
            if not 0 < after_play < timer:
                fail('the dead ball\'s play timer %d and after-play threshold %d: the '
                     'after-play step would not run' % (timer, after_play))
    check_period_texts()
    return '%d banner blocks resume behind themselves, %d period texts print no space' % (
        len(BLOCKS), PERIOD_TEXT_COUNT)


def check_period_texts():
    record = PERIOD_END_TEXTS
    for n in range(PERIOD_TEXT_COUNT):
        length = s16(record)
        if length < 2 or length % 2:
            fail('period text %d at $%06X has the length %d: not an even length of at least '
                 'its own length word' % (n, record, length))
        at, end = record + 2, record + length
        while at < end and u8(at) != 0:
            byte = u8(at)
            if byte in COMMAND_ARGUMENTS:
                at += 1 + COMMAND_ARGUMENTS[byte]
                if at > end:
                    fail('period text %d at $%06X: the command $%02X at $%06X runs past the '
                         'record' % (n, record, byte, at - 1 - COMMAND_ARGUMENTS[byte]))
                continue
            if byte == SPACE:
                fail('period text %d at $%06X prints a space at $%06X: its clear cell cuts '
                     'the banner\'s box open (a column step moves the cursor instead)'
                     % (n, record, at))
            at += 1
        record = end


if __name__ == '__main__':
    CHECK.main(__doc__, run)
