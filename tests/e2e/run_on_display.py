#!/usr/bin/env python3
"""Starts the program interactively on the X display the tests run on, with
no video driver asked for, as a player starts it from a desktop.

Every start, of the launcher and of a cartridge path alone, must show its
window on that display (xwininfo finds it there), never run on in a driver
that shows nothing; and SDL's complaint about a missing Wayland runtime
folder is not printed in a session that has no Wayland. The starts follow
each other closely, so that a display the program let go of and took again
would show (an X server resets itself when its last client leaves). So the
starts run on an X server of the test's own (Xvfb), where no other test's
window keeps the server from resetting, and else on the display the tests
run on. Each start is ended once its window is there.

usage: run_on_display.py PROGRAM CARTRIDGE WORKDIR
"""
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
from program_run import TIME_SCALE, environment, fail, fresh_folder  # noqa: E402

TITLE = '"Tovrik VXQ 77'
STARTS = 10
SECONDS = 20


def own_server():
    """An Xvfb of the test's own and its display name, or (None, None)."""
    if shutil.which('Xvfb') is None:
        return None, None
    server = subprocess.Popen(['Xvfb', '-displayfd', '1', '-screen', '0', '1280x1024x24',
                               '-nolisten', 'tcp'], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    number = server.stdout.readline().strip()
    if not number.isdigit():
        server.kill()
        server.wait()
        return None, None
    return server, ':' + number


def window_shown(pid):
    """Whether a window of process PID with the program's title is on the
    display (other tests may show windows of the same title meanwhile)."""
    r = subprocess.run(['xwininfo', '-root', '-tree'], capture_output=True, text=True)
    if r.returncode != 0:
        return False
    for line in r.stdout.splitlines():
        if TITLE not in line:
            continue
        window = line.split()[0]
        owner = subprocess.run(['xprop', '-id', window, '_NET_WM_PID'], capture_output=True,
                               text=True).stdout
        if owner.strip().endswith('= %d' % pid):
            return True
    return False


def start(program, args, home, test):
    # No video driver asked for, no Wayland, no desktop file picker.
    env = environment(home, {'SDL_VIDEODRIVER': None, 'WAYLAND_DISPLAY': None,
                             'XDG_RUNTIME_DIR': None, 'PATH': os.path.join(home, 'bin')})
    with open(os.path.join(home, 'stderr.txt'), 'w+') as err:
        p = subprocess.Popen([program] + args, cwd=home, env=env, stdout=subprocess.DEVNULL,
                             stderr=err)
        deadline = time.monotonic() + SECONDS * TIME_SCALE
        shown = False
        while time.monotonic() < deadline and p.poll() is None:
            if window_shown(p.pid):
                shown = True
                break
            time.sleep(0.05)
        ended = p.poll()
        if ended is None:
            p.kill()
        p.wait()
        err.seek(0)
        said = err.read()
    if not shown:
        how = 'still running' if ended is None else 'ended with status %d' % ended
        fail(test, 'no window on the display (%s):\n%s' % (how, said[-3000:]))
    if 'XDG_RUNTIME_DIR' in said:
        fail(test, 'SDL complained about Wayland in a session without it:\n%s' % said[-3000:])


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    program, cart, workdir = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3]
    if shutil.which('xwininfo') is None or shutil.which('xprop') is None:
        sys.stderr.write('on a display: xwininfo or xprop is missing (scripts/setup.sh '
                         'installs them)\n')
        return 1
    server, display = own_server()
    if display:
        os.environ['DISPLAY'] = display
    elif not os.environ.get('DISPLAY'):
        print('on a display: skipped (no display)')
        return 0
    try:
        for name, args in (('launcher', []), ('cartridge path', [cart])):
            for n in range(STARTS):
                test = 'on a display, %s, start %d' % (name, n + 1)
                home = fresh_folder(os.path.join(workdir, '%s_%d' % (name.replace(' ', '_'), n)))
                os.makedirs(os.path.join(home, 'bin'))
                start(program, args, home, test)
            print('on a display, %s: %d of %d starts showed the window' % (name, STARTS, STARTS))
    finally:
        if server:
            server.terminate()
            server.wait()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
