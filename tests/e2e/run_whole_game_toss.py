#!/usr/bin/env python3
"""Plays a scripted game with its Start press shifted, so that the other
side wins the coin toss, up to one of its later screens.

The set-up menu's idle wait draws the random seed on with every pass, so
the frame of the Start press decides the toss. The scripts choose on the
kick-off menu by the side whose turn it is, so the game must start as the
golden list's game does whichever side wins: the same kick-off flags. The
test fails unless the shifted run's toss went to the other side (the
chooser word at the screen first_choice is not the one of the script as
it is, played to that screen), the kick-off flags at the
screen kick_off are those of the golden run, and every screen of the
golden list up to LAST_MARK is reached, none of them on a black frame
(BLACK_SCREENS aside), with no dispatch miss and no 68000 code in the
interpreter outside the game's stretches.

The wait shifted is the last WAIT before the script's first Start press;
SHIFTED_WAIT is the number of frames it waits instead, or with a sign
(-3, +1) the frames taken from or added to the script's own wait. FLAGS
is the kick-off flag byte's bits 1 and 6 as the golden run has them, in
hex. NAME is the scripted run's own test, whose BLACK_SCREENS hold. The
script is played to its mark LAST_MARK and ended there; a script whose
last mark that is keeps its own assertions up to it.
TVXQ77_SHORT_RUN_FRAMES=N runs the short form (the sanitized suite's): the
script is played to the last screen of the golden list before frame N
instead (the kick-off at the earliest), the toss and the kick-off checked
as in full; the later screens are left to the full run.

usage: run_whole_game_toss.py PROGRAM CARTRIDGE SCRIPT GOLDEN WORKDIR
                              NAME SHIFTED_WAIT LAST_MARK FLAGS FRAME_LIMIT
"""
import functools
import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support', 'py'))
sys.path.insert(0, HERE)
import program_run  # noqa: E402
import run_whole_game  # noqa: E402

CHOOSER = 0xEB74  # the side choosing on the kick-off menu, in work RAM
KICK_OFF_FLAGS = 0xDC5A
FLAG_BITS = 0x42  # bit 1: the second team kicks off; bit 6: field ends swapped
START_PRESS = 'PRESS START 2'


def start_wait(lines):
    """The index of the last WAIT line before the first Start press, or None."""
    if START_PRESS not in lines:
        return None
    waits = [i for i in range(lines.index(START_PRESS)) if re.match(r'WAIT \d+$', lines[i])]
    return waits[-1] if waits else None


def main(argv):
    if len(argv) != 11:
        sys.stderr.write(__doc__)
        return 2
    program, cart, script, golden_path, workdir, test, shifted_wait, last, flags, limit = argv[1:]
    name = test + '_toss'
    fail = functools.partial(program_run.fail, name)
    last = short_last(last, program_run.read_golden(golden_path))
    home = os.path.abspath(os.path.join(workdir, 'run'))
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    with open(script) as f:
        lines = f.read().split('\n')
    own_lines = list(lines)
    at = start_wait(lines)
    last_line = 'DUMP_RAM screen_%s.bin' % last
    if at is None or last_line not in lines:
        fail('the script has no WAIT before a %r, or no mark %r' % (START_PRESS, last_line))
    wait = int(shifted_wait)
    if shifted_wait[0] in '+-':
        wait += int(lines[at].split()[1])
    if wait < 0:
        fail('the script\'s wait before its Start press is shorter than the shift %s'
             % shifted_wait)
    if lines[at] == 'WAIT %d' % wait:
        fail('the shifted wait %s is the script\'s own' % shifted_wait)
    lines[at] = 'WAIT %d' % wait
    shifted = ended_at(lines, last, os.path.join(home, 'shifted.pads'))
    result = program_run.run(program, ['--input-script', shifted, '--hash-frames', '1',
                                       '--benchmark', limit, os.path.abspath(cart)],
                             home, timeout=300)
    hashes = program_run.frame_hashes(result.stdout)
    sizes = program_run.frame_sizes(result.stdout)
    result.stdout = re.sub(r'^\[FBHASH\] .*\n', '', result.stdout, flags=re.M)
    marks = dict((mark, frame) for frame, mark in program_run.screen_marks(result.stderr))
    golden = list(program_run.read_golden(golden_path))
    for needed in ('first_choice', 'kick_off', last):
        if needed not in golden:
            fail('the golden list %s has no %s' % (golden_path, needed))
    for mark in golden[:golden.index(last) + 1]:
        if mark not in marks:
            fail('screen %s not reached with the Start press shifted' % mark, result)
        if (hashes[marks[mark]] == program_run.black_hash(*sizes[marks[mark]]) and
                mark not in run_whole_game.BLACK_SCREENS.get(test, ())):
            fail('screen %s: its mark at frame %s shows a black picture' % (mark, marks[mark]))
    ended = program_run.script_exited(result.stderr)
    if result.returncode != 0 or not ended:
        fail('the run did not end by the script (exit status %d)' % result.returncode, result)
    with open(os.path.join(home, 'screen_first_choice.bin'), 'rb') as f:
        chooser = program_run.ram_word(f.read(), CHOOSER)
    with open(os.path.join(home, 'screen_kick_off.bin'), 'rb') as f:
        got = f.read()[KICK_OFF_FLAGS] & FLAG_BITS
    if got != int(flags, 16):
        fail('kick-off flags $%02X (bits 1 and 6), the golden run has $%02X'
             % (got, int(flags, 16)))
    # The golden run's toss: the script as it is, to its first choice.
    own_home = os.path.join(home, 'own')
    os.makedirs(own_home)
    own_script = ended_at(own_lines, 'first_choice', os.path.join(own_home, 'own.pads'))
    own = program_run.run(program, ['--input-script', own_script,
                                    '--benchmark', limit, os.path.abspath(cart)],
                          own_home, timeout=120)
    own_dump = os.path.join(own_home, 'screen_first_choice.bin')
    if own.returncode != 0 or not os.path.exists(own_dump):
        fail('the script as it is did not reach its first choice', own)
    with open(own_dump, 'rb') as f:
        if program_run.ram_word(f.read(), CHOOSER) == chooser:
            fail('with the Start press shifted the toss still went to the same side '
                 '(chooser %d)' % chooser)
    misses = program_run.evidence_addresses(name, home, 'dispatch_misses')
    if misses:
        fail('a call found no routine: %s' % ', '.join(a + c for a, c in misses), result)
    stray = program_run.interpreter_runs(name, home, run_whole_game.FLOOR_STRETCHES)
    if stray:
        fail('68000 code run in the interpreter: %s' % ', '.join(stray))
    print('%s: the toss went to the other side (chooser %d), and the %d screens to %s were '
          'reached (%s at frame %s)' % (name, chooser, golden.index(last) + 1, last, last,
                                        marks[last]))
    return 0


def short_last(last, golden):
    """The mark the run plays to: LAST, or in the short form the last screen
    of the GOLDEN list before frame TVXQ77_SHORT_RUN_FRAMES - 1 from the
    kick-off on (LAST when none is)."""
    short = int(os.environ.get('TVXQ77_SHORT_RUN_FRAMES', '0') or 0)
    names = list(golden)
    if (short <= 0 or os.environ.get('TVXQ77_UPDATE_GOLDEN') == '1' or last not in names or
            'kick_off' not in names):
        return last
    early = [n for n in names[names.index('kick_off'):names.index(last) + 1]
             if golden[n][0] < short - 1]
    return early[-1] if early else last


def ended_at(lines, mark, path):
    """The script's LINES written to PATH up to the screen MARK's DUMP_RAM,
    ended there a frame later; PATH."""
    end = lines.index('DUMP_RAM screen_%s.bin' % mark)
    with open(path, 'w') as f:
        f.write('\n'.join(lines[:end + 1] + ['WAIT 1', 'EXIT 0', '']))
    return path


if __name__ == '__main__':
    sys.exit(main(sys.argv))
