#!/usr/bin/env python3
"""Runs the synthetic cartridge with the wait-loop skip off and on, frame by frame.

Each case runs the program three times, with GENESIS_IDLE_SKIP=0, with the skip
on, and with it on and checked (GENESIS_IDLE_SKIP=check: every line spent
asleep at once is walked check by check as well, and the program stops where
the two end apart), and compares what the guest made of every frame: the picture hash of each
frame, the feedback replay's per-frame state digests (every state section),
the sound as a WAV file, byte for byte, and the benchmark line's machine and
audio state hashes. The runs with the skip on must have slept in a wait loop,
and none may report a woken loop that left its record.

The set-up menu case starts both runs from a state another process saved
at the menu, with its place in the game's code; a sanitizer build keeps no
place (SANITIZED set), so there that case is left out and says so.

usage: run_idle_skip.py PROGRAM CARTRIDGE WORKDIR [SANITIZED]
"""
import functools
import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import program_run  # noqa: E402
from program_run import run  # noqa: E402

fail = functools.partial(program_run.fail, 'e2e_idle_skip')

# Start-up and the restart sequence, then Start into the main flow with pads
# pressed on both controllers.
MAIN_FLOW = """\
WAIT 1200
PRESS START 2
WAIT 200
PLAYER 1
PRESS A 4
WAIT 10
PRESS RIGHT 20
WAIT 30
PLAYER 2
PRESS B 4
HOLD UP
WAIT 40
RELEASE
WAIT 20
EXIT 0
"""

# To the set-up menu (its player game mark and its selected line's row set),
# where the state is saved; the menu case goes on from there.
MENU_LEAD = """\
WAIT_RAM16 FF0002 000C
WAIT 75
ASSERT_RAM8 FFE8DC FF
ASSERT_RAM16 FF0002 000C
SAVE_STATE %s
WAIT 1
EXIT 0
"""

# The menu's wait, which moves the random seed on every pass, left alone and
# woken by keys: the bar moved down and up.
MENU_IDLE = """\
WAIT 200
PLAYER 1
PRESS DOWN 2
WAIT 40
PRESS UP 2
WAIT 40
PRESS DOWN 1
WAIT 330
EXIT 0
"""

CASES = (
    # name, arguments before the cartridge, input script or None, the passes
    # a frame the skip must at least have slept, and whether the case goes on
    # from the state MENU_LEAD saved
    ('start-up', ['--benchmark', '600', '--hash-frames', '1'], None, 1, False),
    ('main-flow', ['--hash-frames', '1'], MAIN_FLOW, 1 / 600, False),
    ('set-up-menu', ['--hash-frames', '1'], MENU_IDLE, 1000, True),
)


def menu_state(program, cart, workdir):
    """Saves the state at the set-up menu; returns its path."""
    home = os.path.join(workdir, 'menu-lead')
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    state = os.path.join(home, 'menu.state')
    path = os.path.join(home, 'pads.txt')
    with open(path, 'w') as f:
        f.write(MENU_LEAD % state)
    result = run(program, ['--input-script', path, cart], home, {})
    if result.returncode != 0 or not os.path.exists(program_run.place_of(state)):
        fail('the lead to the set-up menu saved no state (exit status %d)' % result.returncode,
             result)
    return state


def one_run(program, cart, workdir, name, args, script, skip, state=None):
    home = os.path.join(workdir, '%s-%s' % (name, skip))
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    if state:
        args = list(args) + ['--load-state', state]
    wav = os.path.join(home, 'sound.wav')
    full = list(args) + ['--wav', wav]
    if script is not None:
        path = os.path.join(home, 'pads.txt')
        with open(path, 'w') as f:
            f.write(script)
        full += ['--input-script', path]
    result = run(program, full + [cart], home, {'GENESIS_IDLE_SKIP': skip})
    if result.returncode != 0:
        fail('%s (skip %s): exit status %d' % (name, skip, result.returncode), result)
    idle = re.search(r'^\[IDLE\] skip=(\w+) sleeps=(\d+) passes=(\d+) chunks=\d+ '
                     r'divergences=(\d+)$', result.stderr, re.M)
    if not idle:
        fail('%s (skip %s): no [IDLE] line' % (name, skip), result)
    if idle.group(4) != '0':
        fail('%s (skip %s): a woken loop left its record' % (name, skip), result)
    with open(wav, 'rb') as f:
        sound = f.read()
    with open(os.path.join(home, 'logs', 'TVXQ77-feedback.replay')) as f:
        digests = [line for line in f.read().splitlines() if line.startswith('H ')]
    bench = re.search(r'"state_fnv1a64":"([0-9A-F]+)","audio_state_fnv1a64":"([0-9A-F]+)"',
                      result.stdout)
    return {
        'hashes': re.findall(r'^\[FBHASH\] .*$', result.stdout, re.M),
        'digests': digests,
        'sound': sound,
        'bench': bench.groups() if bench else None,
        'passes': int(idle.group(3)),
    }


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return '#%d: %s | %s' % (i, x, y)
    return 'lengths %d and %d' % (len(a), len(b))


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write(__doc__)
        return 2
    program, cart, workdir = argv[1:4]
    sanitized = len(argv) == 5 and argv[4] not in ('', '0', 'OFF', 'FALSE')
    for name, args, script, floor, from_menu in CASES:
        if from_menu and sanitized:
            print('e2e_idle_skip: %s: skipped: a sanitizer build keeps no place beside a '
                  'saved state, so the case cannot start at the menu in a new process' % name)
            continue
        state = menu_state(program, cart, workdir) if from_menu else None
        off = one_run(program, cart, workdir, name, args, script, '0', state)
        on = one_run(program, cart, workdir, name, args, script, '1', state)
        checked = one_run(program, cart, workdir, name, args, script, 'check', state)
        if off['passes'] != 0:
            fail('%s: passes skipped with the skip off' % name)
        if on['passes'] < floor * len(on['hashes']):
            fail('%s: the skip slept %d passes in %d frames' %
                 (name, on['passes'], len(on['hashes'])))
        if len(off['hashes']) < 600 or len(off['digests']) < 600:
            fail('%s: %d frame hashes, %d state digests' %
                 (name, len(off['hashes']), len(off['digests'])))
        if checked['passes'] != on['passes']:
            fail('%s: %d passes skipped checked, %d unchecked' %
                 (name, checked['passes'], on['passes']))
        for what in ('hashes', 'digests'):
            if off[what] != on[what]:
                fail('%s: %s differ at %s' % (name, what, first_difference(off[what], on[what])))
            if off[what] != checked[what]:
                fail('%s: %s differ checked at %s' %
                     (name, what, first_difference(off[what], checked[what])))
        if len(off['sound']) < 1000 or off['sound'] != on['sound']:
            fail('%s: the sound differs (%d and %d bytes)' %
                 (name, len(off['sound']), len(on['sound'])))
        if off['sound'] != checked['sound'] or off['bench'] != checked['bench']:
            fail('%s: the checked run ends otherwise' % name)
        if off['bench'] != on['bench']:
            fail('%s: benchmark states %s and %s' % (name, off['bench'], on['bench']))
        print('e2e_idle_skip: %s: %d frames identical, %d passes skipped' %
              (name, len(on['hashes']), on['passes']))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
