#!/usr/bin/env python3
"""Reads the synthetic cartridge's behaviour handler table (35 long routine
addresses at $0A8330, indexed by a player's behaviour number) and fails on
entries with which the field play goes wrong:
  - every entry is the lone return the field code ends in or a routine of
    the behaviours' code ($01E888 to $020D74), at an even address: the
    frame loop calls whatever the table holds;
  - the behaviours the game's own code gives a meaning to select the
    handler that does it:
      0   the end of a queue (the snap waits for every player standing
          still): the lone return $01B672;
      9   what the carrier's team-mates get when the ball changes hands,
          the passer after his throw and the idle wanderer once the
          carrier is over the line: the blocker $01EEF2. The ball chaser
          $0205DE there sends ten team-mates at their own carrier; they
          pen him in, no defender reaches him and the play never ends;
      10  the blocker $01EEF2, which tests for its own number 10;
      11  what a blocker who gets the ball turns into: the run with the
          ball $01F876;
      14  the burst a carrier inserts with his heading as its byte 1: the
          timed move in that direction $020168, the one handler that reads
          byte 1 as a direction;
      23  what a tackle puts the carrier and the tackler down with: the
          knock-down $01FAA6;
      24  what a lunge and a reaction hand on to (lying on the ground
          after a dive), and the behaviour in which a touched carrier is
          stopped without a tackle draw and keeps: the knock-down $01FAA6
          too, the one handler that takes the stop back and ends the play.
          The recovery pose $020060 there runs out into the next slot,
          which the stop has cleared: the carrier stands with the ball and
          the play never ends.
      33  what the ball pursuit tries at close range on a carrier who faces
          the pursuer (it writes 33 over the lunge it has just inserted):
          the lunge $01FFCA, which pushes the pursuer at the carrier. The
          waiting handler $01E888 there advances at once back into the
          pursuit, which is still at close range and tries again: the
          pursuer stands in front of a carrier who stands still (a
          returner whose pad is idle), no one reaches him and the play
          never ends.

usage: check_behaviours.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u32  # noqa: E402

HANDLERS = 0x0A8330
COUNT = 35
PLAIN_RETURN = 0x01B672
CODE_START = 0x01E888
CODE_END = 0x020D74
BALL_CHASER = 0x0205DE
RECOVERY_POSE = 0x020060
LUNGE = 0x01FFCA
WAITING = 0x01E888

MEANINGS = (
    (0, PLAIN_RETURN, 'the end of a queue'),
    (9, 0x01EEF2, "the carrier's team-mates after a change of hands"),
    (10, 0x01EEF2, 'the blocker'),
    (11, 0x01F876, 'the run with the ball'),
    (14, 0x020168, "the burst in the carrier's heading"),
    (23, 0x01FAA6, 'the knock-down of a tackle'),
    (24, 0x01FAA6, 'lying down after a dive, where a touch stops the carrier'),
    (33, LUNGE, "the pursuit's try at a carrier who faces the pursuer"),
)

CHECK = cart_words.Check('behaviours')
fail = CHECK.fail


def run():
    table = [u32(HANDLERS + 4 * n) for n in range(COUNT)]
    for n, at in enumerate(table):
        if at & 1 or not (at == PLAIN_RETURN or CODE_START <= at < CODE_END):
            fail('behaviour %d selects $%06X, not a behaviour handler' % (n, at))
    for n, wanted, meaning in MEANINGS:
        if table[n] != wanted:
            extra = {BALL_CHASER: ' (the ball chaser)',
                     RECOVERY_POSE: ' (the recovery pose)',
                     WAITING: ' (the waiting handler)'}.get(table[n], '')
            fail('behaviour %d (%s) selects $%06X%s, not $%06X' % (n, meaning, table[n], extra, wanted))
    return ('%d handlers, behaviours %s as the field code uses them'
            % (COUNT, ', '.join(str(m[0]) for m in MEANINGS)))


if __name__ == '__main__':
    CHECK.main(__doc__, run)
