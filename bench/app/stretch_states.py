#!/usr/bin/env python3
"""Makes the starting points of the frame benchmark's stretches of the scripted game.

Plays the input script of the whole-game run on the synthetic cartridge
(tests/e2e/run_synthetic_cart.py) once and saves two states into OUTDIR:
menu.state when start-up has reached the set-up menu, play.state at the
deepest point the script reaches. Beside each it writes the pads a
benchmark run plays from there (menu_pads.txt: the selection bar moved down
and up; play_pads.txt: presses and directions on both controllers), longer
than any stretch the benchmark asks for.

usage: stretch_states.py PROGRAM CARTRIDGE OUTDIR
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'e2e'))
import run_synthetic_cart  # noqa: E402

MENU_MARK = 'ASSERT_RAM8 FFE8DC FF'  # the set-up menu's player game mark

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


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    program, cart, out = argv[1:]
    os.makedirs(out, exist_ok=True)
    lines = run_synthetic_cart.pads_script(os.path.join(out, 'ram.bin')).splitlines()
    while lines and (not lines[-1].strip() or lines[-1].split()[0].upper() == 'EXIT'):
        lines.pop()
    first_wait = next(i for i, line in enumerate(lines) if line.split()[:1] == ['WAIT'])
    lines[first_wait + 1:first_wait + 1] = [
        MENU_MARK, 'SAVE_STATE %s' % os.path.join(out, 'menu.state')]
    lines += ['SAVE_STATE %s' % os.path.join(out, 'play.state'), 'WAIT 1', 'EXIT 0']
    script = os.path.join(out, 'lead.txt')
    with open(script, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    env = dict(os.environ, GENESIS_USER_DIR=out, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy', GENESIS_REPLAY_RECORD='0')
    result = subprocess.run([program, '--input-script', script, cart], env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr[-4000:])
        sys.stderr.write('stretch_states: the scripted run ended with status %d\n' %
                         result.returncode)
        return 1
    for name, pads in (('menu', MENU_PADS), ('play', PLAY_PADS)):
        with open(os.path.join(out, name + '_pads.txt'), 'w') as f:
            f.write('PLAYER 2\nRELEASE\nPLAYER 1\nRELEASE\n' + pads * REPEATS + 'WAIT 1000000\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
