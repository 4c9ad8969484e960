#!/usr/bin/env python3
"""Writes the input scripts of the frame benchmark's stretches of the scripted game.

Each script plays the input script of the whole-game run on the synthetic
cartridge (SCRIPT, tests/e2e/scripts/whole_game.pads) to a point and then a
stretch of pads, longer than any stretch the benchmark asks for: menu.txt
stops that script at its first screen mark, the set-up menu, and then moves
the selection bar down and up; play.txt plays it to the snap of the second
play (PLAY_MARK) and then presses buttons and directions on both controllers
while the play runs.
One run of each script finds the frame its stretch starts at; stretches.txt
lists them ("menu <frame>", "play <frame>"). A stretch is timed as the run
to the end of the stretch less the run to its start, since a state file
does not hold the place in the game's code that a run would go on from.

usage: stretch_scripts.py PROGRAM CARTRIDGE SCRIPT OUTDIR
"""
import os
import re
import subprocess
import sys

MENU_MARK = 'ASSERT_RAM8 FFE8DC FF'  # the set-up menu's player game mark
PLAY_MARK = 'DUMP_RAM screen_second_snap.bin'  # live play, just after a snap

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

REPEATS = 100  # 8,000 frames of menu pads, 12,000 of play pads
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
    first_mark = next(i for i, line in enumerate(lines) if line.split()[:1] == ['DUMP_RAM'])
    if PLAY_MARK not in lines:
        sys.stderr.write('stretch_scripts: %s has no line %r\n' % (script, PLAY_MARK))
        return 1
    leads = {'menu': lines[:first_mark + 1] + [MENU_MARK],
             'play': lines[:lines.index(PLAY_MARK) + 1]}
    pads = {'menu': MENU_PADS, 'play': PLAY_PADS}
    env = dict(os.environ, GENESIS_USER_DIR=out, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy', GENESIS_REPLAY_RECORD='0')
    starts = []
    for name in ('menu', 'play'):
        release = 'PLAYER 2\nRELEASE\nPLAYER 1\nRELEASE\n'
        with open(os.path.join(out, name + '.txt'), 'w') as f:
            f.write('\n'.join(leads[name]) + '\n' + release + pads[name] * REPEATS +
                    'WAIT 1000000\n')
        probe = os.path.join(out, name + '_start.txt')
        with open(probe, 'w') as f:
            dump = os.path.join(out, name + '_start.bin')
            f.write('\n'.join(leads[name]) + '\nDUMP_RAM %s\nWAIT 1\nEXIT 0\n' % dump)
        result = subprocess.run([program, '--input-script', probe, '--benchmark', str(LIMIT),
                                 cart], env=env, capture_output=True, text=True)
        start = re.search(r'^\[input_script\] DUMP_RAM requested at frame (\d+) \(path=%s\)$' %
                          re.escape(dump), result.stderr, re.M)
        if result.returncode != 0 or not start:
            sys.stderr.write(result.stderr[-4000:])
            sys.stderr.write('stretch_scripts: the run to the %s stretch ended with status %d\n' %
                             (name, result.returncode))
            return 1
        starts.append('%s %s\n' % (name, start.group(1)))
    with open(os.path.join(out, 'stretches.txt'), 'w') as f:
        f.writelines(starts)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
