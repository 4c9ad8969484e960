#!/usr/bin/env python3
"""Runs the program on the synthetic cartridge into the game's main flow.

Two runs with the same scripted pads: start-up ends in the set-up menu,
where Start begins a game; Start ends the controller set-up screen (every
controller in the centre, so the computer plays both sides) and then the
list menu of the interval screen before the game; the script then asserts
the kick-off set-up of the main flow (the main loop's marker word,
the kick-off ball state) with the Z80 sound driver streaming, presses pads
on both controllers, and dumps work RAM; the per-frame picture hashes and
the RAM dumps of the two runs must be identical. Every game routine the
run reaches is native: the evidence files must show no 68000 code run in
the interpreter outside the stretches the game leaves there
(FLOOR_STRETCHES; the run reaches none of them yet), and no call may find
no routine. Two --benchmark runs must complete and end in the same machine
state.

usage: run_synthetic_cart.py PROGRAM CARTRIDGE WORKDIR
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

FRAMES_BEFORE_CHECK = 1200  # the start-up and restart sequences run their full length
FRAMES_TO_CONTROLLERS = 300  # from Start on the set-up menu into the controller screen (~240)
FRAMES_TO_LIST = 160         # from Start there into the interval screen's list menu (~95)

SCRIPT = """\
WAIT {wait}
PRESS START 2
WAIT {controllers}
ASSERT_RAM16 FFE6CA 0001
PRESS START 2
WAIT {list}
ASSERT_RAM8 FFDC60 08
ASSERT_RAM16 FFE8B8 9962
PRESS START 2
WAIT_RAM16 FFE6B4 0001
ASSERT_RAM16 FFBBC4 FFF7
ASSERT_RAM8 A00096 7D
ASSERT_RAM8 A00097 00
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
ASSERT_RAM16 FFE6B4 0001
DUMP_RAM {dump}
WAIT 1
EXIT 0
"""


# Stretches of cartridge code left to the interpreter that the run reaches,
# as (first, last) addresses; the run reaches none of them so far.
FLOOR_STRETCHES = ()

NAME = 'e2e_synthetic_cart'
fail = functools.partial(program_run.fail, NAME)


def check_evidence(home):
    misses = program_run.evidence_addresses(NAME, home, 'dispatch_misses')
    if misses:
        fail('a call found no routine: %s' % ', '.join(a + c for a, c in misses))
    stray = program_run.interpreter_runs(NAME, home, FLOOR_STRETCHES)
    if stray:
        fail('68000 code run in the interpreter: %s' % ', '.join(stray))


def scripted_run(program, cart, workdir, name):
    home = os.path.join(workdir, name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    dump = os.path.join(home, 'ram.bin')
    script = os.path.join(home, 'pads.txt')
    with open(script, 'w') as f:
        f.write(SCRIPT.format(wait=FRAMES_BEFORE_CHECK, controllers=FRAMES_TO_CONTROLLERS,
                              list=FRAMES_TO_LIST, dump=dump))
    result = run(program, ['--input-script', script, '--hash-frames', '1', cart], home)
    if result.returncode != 0:
        fail('%s: exit status %d' % (name, result.returncode), result)
    hashes = re.findall(r'^\[FBHASH\] .*$', result.stdout, re.M)
    if len(hashes) < FRAMES_BEFORE_CHECK:
        fail('%s: %d frame hashes' % (name, len(hashes)), result)
    check_evidence(home)
    with open(dump, 'rb') as f:
        return hashes, f.read()


def benchmark_state(program, cart, workdir, name):
    home = os.path.join(workdir, name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    result = run(program, ['--benchmark', '600', cart], home)
    line = re.search(r'^KORVANE_BENCHMARK (.*)$', result.stdout, re.M)
    if result.returncode != 0 or not line or '"complete":true' not in line.group(1):
        fail('%s: the benchmark did not complete' % name, result)
    return re.search(r'"state_fnv1a64":"([0-9A-F]+)"', line.group(1)).group(1)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    program, cart, workdir = argv[1:]
    first = scripted_run(program, cart, workdir, 'first')
    second = scripted_run(program, cart, workdir, 'second')
    if first[0] != second[0]:
        fail('frame hashes differ between two runs')
    if first[1] != second[1]:
        fail('work RAM differs between two runs')
    if benchmark_state(program, cart, workdir, 'bench1') != \
            benchmark_state(program, cart, workdir, 'bench2'):
        fail('the benchmark runs end in different machine states')
    print('e2e_synthetic_cart: %d frames, hashes and RAM identical across runs' % len(first[0]))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
