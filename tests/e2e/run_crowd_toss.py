#!/usr/bin/env python3
"""Plays the crowd reaction's script with its Start press shifted, so that
the other side wins the coin toss and every random draw of the kick-off
and its return comes out otherwise.

The script chooses on the kick-off menu by the side whose turn it is and
steers the return by who fielded the kick, so the run must come to a
crowd reaction and follow it to its end whichever side wins the toss. The
test fails unless the shifted run's toss went to the other side (the
chooser word at the first choice), the kick-off flags are those of the
golden run, every screen of the golden list is reached (on frames of its
own: the draws differ) with none of them on a black frame, the script's
assertions of the reaction's states hold up to its EXIT, and no call found
no routine and no 68000 code ran in the interpreter outside the game's
stretches.

usage: run_crowd_toss.py PROGRAM CARTRIDGE SCRIPT GOLDEN WORKDIR
"""
import functools
import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support'))
sys.path.insert(0, HERE)
import program_run  # noqa: E402
import run_whole_game  # noqa: E402

NAME = 'e2e_crowd_reaction_toss'
fail = functools.partial(program_run.fail, NAME)

# The wait before the Start press on the set-up menu (the last WAIT of
# frames before the first Start press) is shortened by an odd number of
# frames: the seed's draw for the toss then gives the other side.
START_PRESS = 'PRESS START 2'
SHIFT = 3
FRAME_LIMIT = 7000
CHOOSER = 0xEB74  # the side choosing on the kick-off menu, in work RAM
KICK_OFF_FLAGS = 0xDC5A


def main(argv):
    if len(argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    program, cart, script, golden_path, workdir = argv[1:]
    home = os.path.abspath(os.path.join(workdir, 'run'))
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    with open(script) as f:
        lines = f.read().split('\n')
    if START_PRESS not in lines:
        fail('the script has no %r' % START_PRESS)
    waits = [n for n in range(lines.index(START_PRESS)) if re.match(r'WAIT \d+$', lines[n])]
    if not waits or int(lines[waits[-1]].split()[1]) < SHIFT:
        fail('the script has no wait of %d frames or more before its Start press' % SHIFT)
    lines[waits[-1]] = 'WAIT %d' % (int(lines[waits[-1]].split()[1]) - SHIFT)
    shifted = os.path.join(home, 'shifted.pads')
    with open(shifted, 'w') as f:
        f.write('\n'.join(lines))
    result = program_run.run(program, ['--input-script', shifted, '--hash-frames', '1',
                                       '--benchmark', str(FRAME_LIMIT), os.path.abspath(cart)],
                             home, timeout=300)
    hashes = program_run.frame_hashes(result.stdout)
    sizes = program_run.frame_sizes(result.stdout)
    result.stdout = re.sub(r'^\[FBHASH\] .*\n', '', result.stdout, flags=re.M)
    marks = dict((name, frame) for frame, name in program_run.screen_marks(result.stderr))
    golden = list(program_run.read_golden(golden_path))
    if not golden:
        fail('the golden list %s is empty' % golden_path)
    for name in golden:
        if name not in marks:
            fail('screen %s not reached with the Start press shifted' % name, result)
        if hashes[marks[name]] == program_run.black_hash(*sizes[marks[name]]):
            fail('screen %s: its mark at frame %s shows a black picture' % (name, marks[name]))
    ended = re.search(r'^\[input_script\] EXIT 0 at frame', result.stderr, re.M)
    if result.returncode != 0 or not ended:
        fail('the run did not end by the script (exit status %d)' % result.returncode, result)
    with open(os.path.join(home, 'screen_first_choice.bin'), 'rb') as f:
        chooser = program_run.ram_word(f.read(), CHOOSER)
    if chooser != 1:
        fail('with the Start press shifted the toss still went to the first team')
    with open(os.path.join(home, 'screen_kick_off.bin'), 'rb') as f:
        flags = f.read()[KICK_OFF_FLAGS]
    if flags & 0x42 != 0x40:
        fail('kick-off flags $%02X: not the second team kicking off with the ends swapped'
             % flags)
    misses = program_run.evidence_addresses(NAME, home, 'dispatch_misses')
    if misses:
        fail('a call found no routine: %s' % ', '.join(a + c for a, c in misses), result)
    stray = program_run.interpreter_runs(NAME, home, run_whole_game.FLOOR_STRETCHES)
    if stray:
        fail('68000 code run in the interpreter: %s' % ', '.join(stray))
    print('%s: the second team won the toss, and the %d screens to the crowd reaction\'s end '
          'were reached (the reaction at frame %s)'
          % (NAME, len(golden), marks.get('crowd_reaction', '?')))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
