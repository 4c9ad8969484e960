#!/usr/bin/env python3
"""Starts the program with no display and no video driver asked for.

An interactive start (the launcher, or a cartridge path alone) must not
wait in a window nobody sees: it prints one sentence and ends with status
1, and nothing comes before that sentence. --help and an unknown option end
before any window is thought of. The headless modes, and a video driver
named in SDL_VIDEODRIVER, run as they always did. Every run has a time
limit, so a start that waits fails the test instead of holding it.

usage: run_no_display.py PROGRAM CARTRIDGE WORKDIR
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
from program_run import TIME_SCALE, fail, run  # noqa: E402

SENTENCE = ('No display was found, so tvxq77 cannot show its window; start it from a desktop '
            'session.\n')
SECONDS = 30

# No display of any kind and no driver asked for, unless a case names one.
NO_DISPLAY = {'DISPLAY': None, 'WAYLAND_DISPLAY': None, 'XDG_RUNTIME_DIR': None,
              'SDL_VIDEODRIVER': None}

# (name, arguments ('CART' is the cartridge, 'SCRIPT' an input script that
#  ends the run), environment changes, exit status, whether the sentence is
#  printed)
CASES = [
    ('launcher', [], {}, 1, True),
    ('help', ['--help'], {}, 0, False),
    ('unknown option', ['--bogus'], {}, 2, False),
    ('cartridge path', ['CART'], {}, 1, True),
    ('launcher asked for', ['--launcher', 'CART'], {}, 1, True),
    ('max frames', ['--max-frames', '3', 'CART'], {}, 0, False),
    ('benchmark', ['--benchmark', '30', 'CART'], {}, 0, False),
    ('input script', ['--input-script', 'SCRIPT', 'CART'], {}, 0, False),
    ('driver asked for', [], {'SDL_VIDEODRIVER': 'offscreen', 'VESSA_UI_PICKER_SELFTEST': '1'},
     0, False),
]


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    program, cart, workdir = argv[1:]
    for name, args, changes, status, says in CASES:
        test = 'no display, %s' % name
        home = os.path.join(workdir, name.replace(' ', '_'))
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(os.path.join(home, 'bin'))
        script = os.path.join(home, 'script.txt')
        with open(script, 'w') as f:
            f.write('WAIT 3\nEXIT 0\n')
        env = dict(NO_DISPLAY, PATH=os.path.join(home, 'bin'))  # no desktop file picker
        env.update(changes)
        named = {'CART': cart, 'SCRIPT': script}
        try:
            r = run(program, [named.get(a, a) for a in args], home, env, timeout=SECONDS)
        except subprocess.TimeoutExpired:
            fail(test, 'still running after %d s' % (SECONDS * TIME_SCALE))
        if says and SENTENCE not in r.stderr:
            fail(test, 'did not say that there is no display', r)
        if not says and 'No display' in r.stderr:
            fail(test, 'said that there is no display', r)
        # Nothing of SDL's before the program's own sentence: a session
        # without Wayland has no use for its complaint about the runtime
        # folder.
        if says and not r.stderr.startswith(SENTENCE):
            fail(test, 'printed something before the sentence', r)
        if says and r.stdout:
            fail(test, 'printed on stdout', r)
        if status is not None and r.returncode != status:
            fail(test, 'exit status %d, expected %d' % (r.returncode, status), r)
        print('%s: ok' % test)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
