#!/usr/bin/env python3
"""Writes the input scripts of the frame benchmark's stretches of the scripted game.

For each stretch a run plays the input script of the whole-game run on the
synthetic cartridge (SCRIPT, tests/e2e/scripts/whole_game.pads) up to a
screen's mark, checks that the game shows that screen and saves the state
there (NAME.state, with its place in the game's code beside it); the
stretch's script NAME.txt then plays, from that state, pads longer than any
stretch the benchmark asks for:
- menu.txt: to the set-up menu's mark (MENU_MARK), then the selection bar
  moved down and up;
- play.txt: to the snap of the second play (PLAY_MARK), then buttons and
  directions on both controllers while the play runs (live play);
- music.txt: to the same snap, 30 frames on, then both controllers running
  the play down the field in a weave while the band the snap asks for
  plays (the camera moving along and across at every frame step), the
  play's guard and three FM channels sounding checked after every turn of
  the pads;
- busy.txt: to the receiver's catch of the kick (BUSY_MARK), then the run
  back with the field scrolling under the moving players (the busiest
  picture of the run: most of its lines change from frame to frame).
Each guard (the *_GUARD lines) holds the marker words of its screen, so a
script whose lead stops anywhere else ends with the failed assertion's
status instead of timing another screen.
stretches.txt lists the stretches whose state was saved, with the frame of
the game each starts at ("menu <frame>", "play <frame>", "music <frame>",
"busy <frame>"); a stretch whose run failed is left out of it (and the
status is 1), so the others can still be timed.

usage: stretch_scripts.py PROGRAM CARTRIDGE SCRIPT OUTDIR
"""
import os
import re
import subprocess
import sys

# The marks the stretches start at, and what must hold there.
MENU_MARK = 'DUMP_RAM screen_setup_menu.bin'
# The set-up menu's player game mark and its selected line's row (12) in
# its work word: neither holds on the start-up and restart screens.
MENU_GUARD = ['ASSERT_RAM8 FFE8DC FF', 'ASSERT_RAM16 FF0002 000C']
PLAY_MARK = 'DUMP_RAM screen_second_snap.bin'  # live play, just after a snap
# The play running: neither the between-play selection (bit 2) nor the
# pre-snap phase (bit 3), the main loop's field frame (its marker word).
PLAY_GUARD = ['ASSERT_RAM8 FFDC58 00 0C', 'ASSERT_RAM16 FFE6B4 0001']
# Live play with the band the snap strikes up: the play's guard, and at
# least three of the five FM channels' records sounding (bit 0 of each
# record's byte +6, $FFEB10 + 8k), the band's held chords and the crowd
# among them; checked again after every turn of the stretch's pads, so a
# stretch that leaves the play or whose music stops ends the run.
MUSIC_MARK = PLAY_MARK
MUSIC_SETTLE = 'WAIT 30'  # the band's first bar under way
FM_RECORDS = ['FFEB%02X' % (0x10 + 8 * k) for k in range(5)]


def at_least(count, records):
    """Script lines that fail unless count of records are sounding."""
    if count == 0:
        return []
    first, rest = records[0], records[1:]
    if len(rest) < count:
        return ['ASSERT_RAM8 %s 01 01' % first] + at_least(count - 1, rest)
    return (['IF_RAM8 %s 01 01' % first] + at_least(count - 1, rest) + ['ELSE'] +
            at_least(count, rest) + ['END_IF'])


MUSIC_GUARD = PLAY_GUARD + at_least(3, FM_RECORDS)
BUSY_MARK = 'DUMP_RAM screen_catch.bin'  # the kick fielded, the return run
# The main loop's field frame, the ball a player's (its high byte clear).
BUSY_GUARD = ['ASSERT_RAM8 FFBBC4 00', 'ASSERT_RAM16 FFE6B4 0001']

MENU_PADS = """\
PLAYER 1
PRESS DOWN 2
WAIT 40
PRESS UP 2
WAIT 40
"""

PLAY_PADS = """\
PLAYER 1
HOLD RIGHT
PRESS A 3
WAIT 15
PRESS C 3
WAIT 15
RELEASE
PLAYER 2
HOLD LEFT
HOLD DOWN
PRESS B 5
WAIT 30
RELEASE
PLAYER 1
HOLD UP
PRESS A 2
WAIT 20
RELEASE
WAIT 40
"""

# The receiver run up the left side by pad 1, pad 2 chasing.
BUSY_PADS = """\
PLAYER 1
HOLD UP
HOLD LEFT
PLAYER 2
HOLD RIGHT
WAIT 60
RELEASE
HOLD DOWN
WAIT 60
RELEASE
"""

# Both pads run the play down the field, weaving left and right every half
# second, so that the camera moves along and across at every frame step:
# the strip is painted again and the scroll table refilled, and the field's
# lines are drawn anew (about 95 lines a frame, against some 30 with the
# carrier held). A turn of about a second, the music stretch's guard after
# each.
MUSIC_PADS = """\
PLAYER 1
HOLD DOWN
HOLD LEFT
PLAYER 2
HOLD DOWN
HOLD LEFT
WAIT 30
PLAYER 1
RELEASE
HOLD DOWN
HOLD RIGHT
PLAYER 2
RELEASE
HOLD DOWN
HOLD RIGHT
WAIT 30
PLAYER 1
RELEASE
PLAYER 2
RELEASE
"""

REPEATS = 100  # 8,000 frames of menu pads, 12,000 of play and busy pads
LIMIT = 20000  # frames a run to a stretch may take before it counts as lost


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    program, cart, script, out = argv[1:]
    os.makedirs(out, exist_ok=True)
    with open(script) as f:
        lines = f.read().splitlines()
    while lines and (not lines[-1].split('#', 1)[0].strip() or
                     lines[-1].split()[0].upper() == 'EXIT'):
        lines.pop()
    marks = {'menu': (MENU_MARK, MENU_GUARD, MENU_PADS),
             'play': (PLAY_MARK, PLAY_GUARD, PLAY_PADS),
             'music': (MUSIC_MARK, [MUSIC_SETTLE] + MUSIC_GUARD,
                       MUSIC_PADS + '\n'.join(MUSIC_GUARD) + '\n'),
             'busy': (BUSY_MARK, BUSY_GUARD, BUSY_PADS)}
    for name, (mark, _, _) in marks.items():
        if mark not in lines:
            sys.stderr.write('stretch_scripts: %s has no line %r\n' % (script, mark))
            return 1
    leads = {name: lines[:lines.index(mark) + 1] + guard
             for name, (mark, guard, _) in marks.items()}
    pads = {name: p for name, (_, _, p) in marks.items()}
    env = dict(os.environ, GENESIS_USER_DIR=out, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy', GENESIS_REPLAY_RECORD='0')
    starts, failed = [], 0
    for name in marks:
        release = 'PLAYER 2\nRELEASE\nPLAYER 1\nRELEASE\n'
        with open(os.path.join(out, name + '.txt'), 'w') as f:
            f.write(release + pads[name] * REPEATS + 'WAIT 1000000\n')
        probe = os.path.join(out, name + '_start.txt')
        state = os.path.join(out, name + '.state')
        for old in (state, state + '.place'):
            if os.path.exists(old):
                os.remove(old)
        with open(probe, 'w') as f:
            f.write('\n'.join(leads[name]) + '\nSAVE_STATE %s\nWAIT 1\nEXIT 0\n' % state)
        result = subprocess.run([program, '--input-script', probe, '--benchmark', str(LIMIT),
                                 cart], env=env, capture_output=True, text=True)
        start = re.search(r'^\[input_script\] SAVE_STATE requested at frame (\d+) \(path=%s\)$' %
                          re.escape(state), result.stderr, re.M)
        if result.returncode != 0 or not start or not os.path.exists(state + '.place'):
            sys.stderr.write(result.stderr[-4000:])
            why = ('ended with status %d' % result.returncode
                   if result.returncode != 0 or not start else 'saved no place beside its state')
            sys.stderr.write('stretch_scripts: the run to the %s stretch %s\n' % (name, why))
            failed += 1
            continue
        starts.append('%s %s\n' % (name, start.group(1)))
    with open(os.path.join(out, 'stretches.txt'), 'w') as f:
        f.writelines(starts)
    return 1 if failed else 0

if __name__ == '__main__':
    sys.exit(main(sys.argv))
