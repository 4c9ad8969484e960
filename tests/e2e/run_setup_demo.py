#!/usr/bin/env python3
"""Runs the program on the synthetic cartridge through the set-up menu with
the pads and then leaves them alone until the menu starts a demonstration.

Start-up ends in the set-up menu, which marks a player's game ($FFE8DC high
byte $FF). Down moves the selection bar from the mode line (screen row 12)
to the first team's line (row 14), Up brings it back. With no key for 3,601
frames after the last one the menu sets up a demonstration game by itself:
the word $FFE8DC cleared, the mode 0, two different teams of 0..27 in the
settings and in both team records. Well before that count runs out the
menu is still waiting. Two runs with the same pads end in the same work
RAM. The runs go at benchmark speed (no pacing, nothing shown).

usage: run_setup_demo.py PROGRAM CARTRIDGE WORKDIR
"""
import functools
import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import program_run  # noqa: E402
from program_run import run  # noqa: E402

FRAMES_TO_MENU = 1200    # the start-up and restart sequences run their full length
QUIET_FRAMES = 3601      # the menu's wait for a key before the demonstration

SCRIPT = """\
WAIT {menu}
ASSERT_RAM8 FFE8DC FF
ASSERT_RAM16 FF0002 000C
PRESS DOWN 2
WAIT 40
ASSERT_RAM16 FF0002 000E
PRESS UP 2
WAIT 40
ASSERT_RAM16 FF0002 000C
WAIT {still_waiting}
ASSERT_RAM8 FFE8DC FF
WAIT 200
ASSERT_RAM16 FFE8DC 0000
ASSERT_RAM16 FFE8C8 0000
DUMP_RAM {dump}
WAIT 1
EXIT 0
"""

fail = functools.partial(program_run.fail, 'e2e_setup_demo')


def word(ram, address):
    at = address - 0xFF0000
    return ram[at] << 8 | ram[at + 1]


def demo_run(program, cart, workdir, name):
    home = os.path.join(workdir, name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    dump = os.path.join(home, 'ram.bin')
    script = os.path.join(home, 'pads.txt')
    with open(script, 'w') as f:
        f.write(SCRIPT.format(menu=FRAMES_TO_MENU, still_waiting=QUIET_FRAMES - 200,
                              dump=dump))
    frames = FRAMES_TO_MENU + QUIET_FRAMES + 1000
    result = run(program, ['--benchmark', str(frames), '--input-script', script, cart], home)
    if result.returncode != 0 or not os.path.exists(dump):
        fail('%s: the run ended with status %d before the demonstration'
             % (name, result.returncode), result)
    with open(dump, 'rb') as f:
        ram = f.read()
    first, second = word(ram, 0xFFE8CA), word(ram, 0xFFE8CC)
    if first == second or first > 27 or second > 27:
        fail('%s: demonstration teams %d and %d' % (name, first, second))
    if (word(ram, 0xFFE72C), word(ram, 0xFFE794)) != (first, second):
        fail('%s: the team records hold teams %d and %d, the settings %d and %d'
             % (name, word(ram, 0xFFE72C), word(ram, 0xFFE794), first, second))
    return ram


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    program, cart, workdir = argv[1:]
    if demo_run(program, cart, workdir, 'first') != demo_run(program, cart, workdir, 'second'):
        fail('work RAM differs between two runs')
    print('e2e_setup_demo: demonstration set up after %d quiet frames, the same in both runs'
          % QUIET_FRAMES)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
