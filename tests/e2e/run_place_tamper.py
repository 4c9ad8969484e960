#!/usr/bin/env python3
"""A place changed by hand is never taken.

A run saves a state with its place. The place is then changed as anyone
can change a shared file: every word of its stack copy that points into
the program's code replaced by 0x414141414140, its trailing digest made
again as plain SHA-256. Loaded through --load-state, through an input
script's LOAD_STATE, and as a quick slot (native_save_1.bin, as the slot
keys load it), in the folder that saved it, the state loads the console
only: the program says the place's seal does not match the folder's key,
ends with status 0 and never crashes.

A run that loads the intact state records a feedback log with the place
attached ("Q"). Played back in a folder with the recording folder's key it
takes the place; in a folder of its own (another key) and with its "Q"
attachment changed by hand (its hash in the log made again), it plays
back console-only with a message, without a crash.

Sanitizer builds keep no places; there the test is skipped (SKIP_CODE).

usage: run_place_tamper.py PROGRAM CARTRIDGE WORKDIR SANITIZED
"""
import functools
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import program_run  # noqa: E402

NAME = 'e2e_place_tamper'
fail = functools.partial(program_run.fail, NAME)
SAVE_AT = 1300
FORGED = 0x414141414140
REFUSED = 'is not used: its seal does not match this data folder\'s place key'
HEADER = 168


def code_bounds(program):
    """The program's executable segment (readelf -l)."""
    text = subprocess.run(['readelf', '-lW', program], capture_output=True, text=True).stdout
    for line in text.splitlines():
        p = line.split()
        if p and p[0] == 'LOAD' and 'E' in p[6:-1]:
            start = int(p[2], 16)
            return start, start + int(p[5], 16)
    fail('no executable segment in the program')


def forged(place, code):
    """PLACE with its stack copy's code words replaced and a plain digest."""
    b = bytearray(place)
    at = HEADER
    for _ in range(5):
        at += 12 + struct.unpack_from('<I', b, at + 8)[0]
    exec_at = at + 12
    start, length = struct.unpack_from('<QQ', b, exec_at + 12 + 24)
    copy = exec_at + 124
    replaced = 0
    for a in range((start + 7) & ~7, start + length - 7, 8):
        w = struct.unpack_from('<Q', b, copy + a - start)[0]
        if code[0] <= w < code[1]:
            struct.pack_into('<Q', b, copy + a - start, FORGED)
            replaced += 1
    if not replaced:
        fail('the place holds no code words to change')
    b[-32:] = hashlib.sha256(bytes(b[:-32])).digest()
    return bytes(b)


def fnv1a32(data):
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


script = program_run.write_script


def run(program, args, home, what, env):
    result = program_run.run(program, args, home, env)
    if result.returncode < 0:
        fail('%s: the program crashed (signal %d)' % (what, -result.returncode), result)
    return result


def refused(result, what):
    if result.returncode != 0:
        fail('%s: exit status %d' % (what, result.returncode), result)
    if REFUSED not in result.stderr or 'its place came with the file' in result.stderr \
            or '[LOAD] loaded ' not in result.stderr:
        fail('%s: the changed place was not refused with its reason' % what, result)


def main(argv):
    program, cart, workdir = program_run.command_line(
        NAME, argv, __doc__, 4, 'sanitizer builds keep no places across runs')
    home = program_run.fresh_folder(workdir)
    no_log = {}
    state = os.path.join(home, 'saved.state')
    result = run(program, ['--input-script', script(home, ['WAIT %d' % SAVE_AT,
                                                           'SAVE_STATE %s' % state, 'WAIT 2',
                                                           'EXIT 0']), cart], home, 'the save',
                 no_log)
    place = program_run.place_of(state)
    if result.returncode != 0 or not os.path.exists(place):
        fail('the save kept no place', result)
    with open(place, 'rb') as f:
        good = f.read()
    bad = forged(good, code_bounds(program))

    # The changed place beside a copy of the state, by each way of loading.
    changed = os.path.join(home, 'changed.state')
    shutil.copy(state, changed)
    with open(program_run.place_of(changed), 'wb') as f:
        f.write(bad)
    slot = os.path.join(home, 'native_save_1.bin')
    shutil.copy(state, slot)
    with open(program_run.place_of(slot), 'wb') as f:
        f.write(bad)
    ways = (
        ('--load-state', ['--load-state', changed, '--input-script',
                          script(home, ['WAIT 30', 'EXIT 0']), cart]),
        ('LOAD_STATE', ['--input-script', script(home, ['WAIT 20', 'LOAD_STATE %s' % changed,
                                                        'WAIT 30', 'EXIT 0']), cart]),
        ('the quick slot', ['--input-script', script(home, ['WAIT 20',
                                                            'LOAD_STATE native_save_1.bin',
                                                            'WAIT 30', 'EXIT 0']), cart]),
    )
    for what, args in ways:
        refused(run(program, args, home, what, no_log), what)

    # A recorded run that loads the intact state: its log carries the place.
    rec = os.path.join(home, 'recorded')
    os.makedirs(rec)
    program_run.share_place_key(home, rec)
    result = run(program, ['--input-script', script(rec, ['WAIT 20', 'LOAD_STATE %s' % state,
                                                          'WAIT 60', 'EXIT 0']), cart], rec,
                 'the recorded run', {})
    if 'its place came with the file' not in result.stderr:
        fail('the recorded run did not take the place', result)
    program_run.check_playback(NAME, program, cart, rec, 'the playback with the key')
    log = program_run.replay_log(rec)
    play_args = ['--replay-diagnostic', log, '--turbo', cart]

    other = os.path.join(home, 'other-folder')
    os.makedirs(other)
    result = run(program, play_args, other, 'the playback in another folder', no_log)
    if 'is not used: this data folder has no place key' not in result.stderr or \
            'its place came with the file' in result.stderr:
        fail('the playback in another folder took the place or did not say why', result)

    with open(log) as f:
        text = f.read()
    m = re.search(r'^Q\nS (\d+) (\d+) ([0-9a-f]{8})\n', text, re.M)
    if not m:
        fail('the recorded log has no place attachment')
    offset, size = int(m.group(1)), int(m.group(2))
    with open(log + '.sav', 'r+b') as f:
        f.seek(offset)
        attached = f.read(size)
        if attached != good:
            fail('the log\'s place is not the place beside the state')
        f.seek(offset)
        f.write(bad)
    text = text.replace(m.group(0), 'Q\nS %d %d %08x\n' % (offset, size, fnv1a32(bad)), 1)
    with open(log, 'w') as f:
        f.write(text)
    keyed = os.path.join(home, 'keyed-playback')
    os.makedirs(keyed)
    program_run.share_place_key(home, keyed)
    result = run(program, play_args, keyed, 'the playback of the changed log', no_log)
    if REFUSED not in result.stderr or 'its place came with the file' in result.stderr:
        fail('the playback took the changed place or did not say why', result)
    print('%s: a changed place is refused by --load-state, LOAD_STATE, a quick slot and a '
          'feedback log; a log from another folder plays back console-only' % NAME)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
