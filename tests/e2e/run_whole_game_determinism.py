#!/usr/bin/env python3
"""Holds the scripted game on the synthetic cartridge to the same frames every time.

Runs play the input script of the whole-game run (SCRIPT, the pads of
run_whole_game.py) to its save point in live play, the second play just
after its snap (the mark SAVE_MARK), and save a state there. One run then
plays a stretch of pads on both controllers; another plays GAP_FRAMES more
frames with pads of their own, loads the state and plays the same stretch.
It must give:

- after the load, frame by frame, the same picture hash and the same replay
  digests of the 68000 with its scheduler and of work RAM as after the save,
  and at the end of the stretch the same state file, byte for byte;
- the feedback replay of the run with the load played back by
  --replay-diagnostic with every recorded execution matched;
- that run a second time: the same picture hash of every frame, the same
  per-frame state digests of the replay and the same state files.

A state file holds the console; the place in the game's own code where the
game was when it was saved lies beside it (the file's ".place"), and a load
of those very bytes puts it back, so the game goes on from where it stood at
the save however far it has gone since. The feedback replay carries the
place of a loaded state with it ("Q" before "L"), so the playback finds it
too. The third digest of each frame covers the machine, sound and the step
count, and the step count goes on across a load, so it is not compared.

usage: run_whole_game_determinism.py PROGRAM CARTRIDGE SCRIPT WORKDIR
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

NAME = 'e2e_whole_game_determinism'
fail = functools.partial(program_run.fail, NAME)

# Pads on both controllers after the save point: every button released
# first, so the stretch starts from the same pads after the save and after
# the load; it ends with a state file written and one more frame.
STRETCH = """\
PLAYER 1
RELEASE
PLAYER 2
RELEASE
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
WAIT 10
SAVE_STATE {end}
WAIT 1
"""
STRETCH_FRAMES = 90  # the stretch's WAITs before its state file
# Frames a run may take at most; the runs go unpaced, as fast as they can.
FRAME_LIMIT = 100000

# The mark after which the state is saved: the second play, just snapped.
SAVE_MARK = 'DUMP_RAM screen_second_snap.bin'

# Frames between the save and the load, with pads that take the game on to
# other code.
GAP = """\
PLAYER 1
HOLD LEFT
PRESS B 4
WAIT 40
RELEASE
PLAYER 2
PRESS A 4
WAIT 41
RELEASE
PLAYER 1
PRESS C 4
WAIT 40
RELEASE
"""
GAP_FRAMES = 121

# Recording is on whatever the caller's environment says.
RECORD = {'GENESIS_REPLAY_RECORD': None}


def lead_script(path):
    """The whole-game run's script up to its save mark."""
    with open(path) as f:
        lines = f.read().splitlines()
    if SAVE_MARK not in lines:
        fail('the script %s has no line %r' % (path, SAVE_MARK))
    return '\n'.join(lines[:lines.index(SAVE_MARK) + 1]) + '\n'


def check_evidence(home):
    """No 68000 code in the interpreter outside the stretches the game leaves there."""
    stray = program_run.interpreter_runs(NAME, home, run_whole_game.FLOOR_STRETCHES)
    if stray:
        fail('68000 code run in the interpreter: %s' % ', '.join(stray))


def frame_of(stderr, what, path):
    m = re.findall(r'^\[input_script\] %s requested at frame (\d+) \(path=%s\)' %
                   (what, re.escape(path)), stderr, re.M)
    if len(m) != 1:
        fail('expected one %s, found %d' % (what, len(m)))
    return int(m[0])


def hashes_of(stdout):
    return {int(f): h for f, h in program_run.frame_hashes(stdout).items()}


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def replay_digests(home):
    """The per-frame digests of the replay log: frame -> its hash words."""
    with open(program_run.replay_log(home)) as f:
        return {int(p[1]): p[2:] for p in (line.split() for line in f) if p and p[0] == 'H'}


def scripted_run(program, cart, pads, workdir, name, load):
    """The whole script and the save, then the stretch; with LOAD, the gap
    and the load of the saved state come before the stretch."""
    home = os.path.join(workdir, name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    state = os.path.join(home, 'deepest.state')
    script = os.path.join(home, 'pads.txt')
    end = os.path.join(home, 'end.state')
    with open(script, 'w') as f:
        f.write(lead_script(pads) + 'SAVE_STATE %s\n' % state +
                (GAP + 'LOAD_STATE %s\n' % state if load else '') +
                STRETCH.format(end=end) + 'EXIT 0\n')
    result = program_run.run(program, ['--input-script', script, '--hash-frames', '1',
                                       '--measure-runtime', str(FRAME_LIMIT), '--runtime-uncapped',
                                       cart], home,
                             RECORD, timeout=300)
    if result.returncode != 0:
        fail('%s: exit status %d' % (name, result.returncode), result)
    check_evidence(home)
    start = frame_of(result.stderr, 'SAVE_STATE', state)
    if load:
        start += GAP_FRAMES
        if frame_of(result.stderr, 'LOAD_STATE', state) != start:
            fail('%s: the state was not loaded %d frames after the save' % (name, GAP_FRAMES),
                 result)
        if '[LOAD]   the game goes on from where it stood at the save' not in result.stderr:
            fail('%s: the load did not find the place kept at the save' % name, result)
    return {
        'home': home,
        'start': start,
        'hashes': hashes_of(result.stdout),
        'end': read(end),
        'digests': replay_digests(home),
    }


def after(table, first, cut=None):
    """The stretch of frames after FIRST, each entry cut to its first CUT words."""
    return [table.get(first + i) if cut is None else table.get(first + i, [])[:cut]
            for i in range(1, STRETCH_FRAMES + 1)]


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    program, cart, pads, workdir = argv[1:]
    saved = scripted_run(program, cart, pads, workdir, 'saved', False)
    loaded = scripted_run(program, cart, pads, workdir, 'loaded', True)
    if None in after(saved['hashes'], saved['start']):
        fail('frames after the save have no picture hash')
    if after(loaded['hashes'], loaded['start']) != after(saved['hashes'], saved['start']):
        fail('the pictures after the load differ from the pictures after the save')
    if after(loaded['digests'], loaded['start'], 2) != after(saved['digests'], saved['start'], 2):
        fail('the 68000 or work RAM after the load differ from after the save')
    if loaded['end'] != saved['end']:
        fail('the state at the end of the stretch differs after the load')
    executions = program_run.check_playback(NAME, program, cart, loaded['home'],
                                            'the run with the load')

    again = scripted_run(program, cart, pads, workdir, 'again', True)
    if again['hashes'] != loaded['hashes']:
        fail('frame hashes differ between two runs of the same script')
    if again['digests'] != loaded['digests']:
        fail('the replay state digests differ between two runs of the same script')
    if again['end'] != loaded['end']:
        fail('the states differ between two runs of the same script')
    print('e2e_whole_game_determinism: %d frames, state saved at frame %d and loaded at %d, '
          '%d executions replayed matched' %
          (len(loaded['hashes']), saved['start'], loaded['start'], executions))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
