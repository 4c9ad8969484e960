#!/usr/bin/env python3
"""A state and its place are replaced as a pair.

A run saves the same state file again and again, one save a frame, each
with its place. It is killed (SIGKILL) at a random moment after its first
saves, KILLS times. After every kill the state file at that path must have
its place beside it, the one its bytes name, written for exactly those
bytes: the old pair or the new pair, never a new state beside an old
place. Places a kill left over from a save cut short go with the next
save.

Sanitizer builds keep no places; there the test is skipped (SKIP_CODE).

usage: run_place_pair_kill.py PROGRAM CARTRIDGE WORKDIR SANITIZED
"""
import functools
import hashlib
import os
import random
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import program_run  # noqa: E402

NAME = 'e2e_place_pair_kill'
fail = functools.partial(program_run.fail, NAME)
KILLS = 12
FIRST_SAVE = 1300
SAVES = 600


def pair_holds(state):
    """Why the state file at STATE has no place of its own, or None."""
    with open(state, 'rb') as f:
        data = f.read()
    place = program_run.place_of(state)
    if not os.path.exists(place):
        return 'no place %s beside it' % os.path.basename(place)
    with open(place, 'rb') as f:
        head = f.read(48)
    if head[8:40] != hashlib.sha256(data).digest() or \
            int.from_bytes(head[40:48], 'little') != len(data):
        return 'its place was written for other bytes'
    return None


def main(argv):
    program, cart, workdir = program_run.command_line(
        NAME, argv, __doc__, 4, 'sanitizer builds keep no places beside their files')
    home = program_run.fresh_folder(workdir)
    state = os.path.join(home, 'pair.state')
    script = program_run.write_script(
        home, ['WAIT %d' % FIRST_SAVE] + ['SAVE_STATE %s' % state, 'WAIT 1'] * SAVES + ['EXIT 0'])
    env = program_run.environment(home, {'GENESIS_REPLAY_RECORD': '0'})
    rng = random.Random(58)
    cut = 0
    for k in range(KILLS):
        p = subprocess.Popen([program, '--input-script', script, '--measure-runtime',
                              str(FIRST_SAVE + 2 * SAVES + 10), '--runtime-uncapped', cart],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)
        saves = 0
        deadline = time.time() + 120 * program_run.TIME_SCALE
        for line in p.stderr:
            if line.startswith('[SAVE] saved '):
                saves += 1
                if saves == 3:
                    break
            if time.time() > deadline:
                break
        if saves < 3:
            p.kill()
            fail('run %d: the run did not save' % k)
        time.sleep(rng.uniform(0, 0.4))
        p.send_signal(signal.SIGKILL)
        p.communicate()
        if p.returncode != -signal.SIGKILL:
            continue  # it had ended before the kill
        cut += 1
        why = pair_holds(state)
        if why:
            fail('after kill %d the state file has %s' % (k, why))
    if cut < KILLS // 2:
        fail('only %d of %d runs were killed while they saved' % (cut, KILLS))
    print('%s: %d runs killed while saving; each left a state with its own place' % (NAME, cut))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
