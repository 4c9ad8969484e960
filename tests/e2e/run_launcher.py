#!/usr/bin/env python3
"""Runs the program without a cartridge path, so that the launcher opens.

The picker self-test prints its three lines and ends the process without a
window or a game; a netplay launch record this build cannot serve ends the
process with its status file written; and, on an X display, a launcher that
closes itself after three frames ends the process normally after writing
settings.ini. None of these reaches the game or the usage message. On a
display, a script that presses Play hands the synthetic cartridge to the
game, which then passes the same identity check as a command-line path and
runs its frames.

usage: run_launcher.py PROGRAM CARTRIDGE WORKDIR
"""
import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
from program_run import fail, run  # noqa: E402

NETPLAY_WHY = ('this build of the game cannot start a match it did not negotiate itself; '
               'update the game')


def fresh(workdir, name):
    home = os.path.join(workdir, name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    empty_bin = os.path.join(home, 'bin')
    os.makedirs(empty_bin)
    return home, empty_bin


def check_common(test, result):
    if 'Usage:' in result.stderr:
        fail(test, 'fell through to the usage message', result)
    if 'ROM identity' in result.stderr:
        fail(test, 'went on to the image check', result)


def picker_selftest(program, workdir):
    home, empty_bin = fresh(workdir, 'selftest')
    r = run(program, [], home, {'VESSA_UI_PICKER_SELFTEST': '1', 'PATH': empty_bin})
    test = 'picker self-test'
    if r.returncode != 0:
        fail(test, 'exit status %d' % r.returncode, r)
    want = ('[picker-selftest] native_available=0\n'
            '[picker-selftest] result=-1 path=[]\n'
            '[picker-selftest] builtin_fallback=yes\n')
    if r.stdout != want:
        fail(test, 'printed %r' % r.stdout, r)
    check_common(test, r)
    if os.path.exists(os.path.join(home, 'settings.ini')):
        fail(test, 'wrote settings.ini', r)


def netplay_handoff(program, workdir):
    home, empty_bin = fresh(workdir, 'netplay')
    record = os.path.join(home, 'match.json')
    with open(record, 'w') as f:
        f.write('{}')
    r = run(program, [], home, {'RECOMP_NETPLAY_LAUNCH': record, 'PATH': empty_bin})
    test = 'netplay hand-off'
    if r.returncode != 0:
        fail(test, 'exit status %d' % r.returncode, r)
    if 'netplay handoff: %s\n' % NETPLAY_WHY not in r.stderr:
        fail(test, 'no hand-off message', r)
    with open(record + '.status') as f:
        status = f.read()
    if status != '{"ok":false,"why":"%s"}\n' % NETPLAY_WHY:
        fail(test, 'status file %r' % status, r)
    check_common(test, r)


def smoke_frames(program, workdir):
    if not os.environ.get('DISPLAY'):
        print('launcher window: skipped (no display)')
        return
    home, empty_bin = fresh(workdir, 'window')
    r = run(program, [], home, {'VKT_SMOKE_FRAMES': '3', 'SDL_VIDEODRIVER': 'x11',
                                'PATH': empty_bin})
    test = 'launcher window'
    if r.returncode != 0:
        fail(test, 'exit status %d' % r.returncode, r)
    check_common(test, r)
    if not os.path.exists(os.path.join(home, 'settings.ini')):
        fail(test, 'settings.ini was not written back', r)
    if os.path.exists(os.path.join(home, 'rom-TVXQ77.cfg')):
        fail(test, 'a closed launcher remembered an image', r)


def play(program, cart, workdir):
    if not os.environ.get('DISPLAY'):
        print('launcher play: skipped (no display)')
        return
    home, _ = fresh(workdir, 'play')
    # Play leaves the set-up sidecar in the data folder alone, never in the
    # working folder nor beside the program (both of them folders of the
    # test's own, beside the data folder).
    copy = os.path.join(home, 'tvxq77')
    shutil.copy2(program, copy)
    os.chdir(home)
    data = os.path.join(home, 'data')
    os.makedirs(data)
    # The smoke limit ends a launcher that never plays.
    r = run(copy, ['--launcher', '--max-frames', '30', cart], data,
            {'VKT_SCRIPT': 'play', 'VKT_TEST_HIDDEN': '1', 'VKT_SMOKE_FRAMES': '200',
             'SDL_VIDEODRIVER': 'x11'})
    test = 'launcher play'
    if '[dbg] script:' not in r.stderr:
        print('launcher play: skipped (this build runs no launcher script)')
        return
    if r.returncode != 0:
        fail(test, 'exit status %d' % r.returncode, r)
    if 'ROM identity mismatch' in r.stderr:
        fail(test, 'the image check refused the cartridge', r)
    remembered = os.path.join(data, 'rom-TVXQ77.cfg')
    if not os.path.exists(remembered):
        fail(test, 'Play did not hand the image over', r)
    with open(remembered) as f:
        if f.read() != cart + '\n':
            fail(test, 'rom-TVXQ77.cfg does not hold the cartridge', r)
    if not os.path.exists(os.path.join(data, 'rom.cfg')):
        fail(test, 'rom.cfg is not in the data folder', r)
    if os.path.exists(os.path.join(home, 'rom.cfg')):
        fail(test, 'rom.cfg was written into the working folder, beside the program', r)


def main(argv):
    program, cart, workdir = argv[1], os.path.abspath(argv[2]), argv[3]
    os.makedirs(workdir, exist_ok=True)
    picker_selftest(program, workdir)
    netplay_handoff(program, workdir)
    smoke_frames(program, workdir)
    play(program, cart, workdir)
    print('launcher runs: ok')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
