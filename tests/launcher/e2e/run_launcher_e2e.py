#!/usr/bin/env python3
"""Runs the whole program's launcher under the test's X display, driven by
VKT_SCRIPT, on the synthetic cartridge (CRC forged to this build's constant).

  shots: the launcher opened on the cartridge at a fixed window size, as it
         shows itself (the dashboard, with and without a box-art picture),
         after a click on "Settings", and in the controller view after
         binding the A button to the Q key; each
         screenshot must match its golden picture within a tolerance that
         absorbs small rasteriser differences between Mesa versions;
  play:  the script presses Play; the game must start on the chosen image
         and run its frames.

Without a display the test is skipped (exit status 77). With
TVXQ77_UPDATE_GOLDEN=1 the shots replace the golden pictures instead of
being compared with them.

usage: run_launcher_e2e.py PROGRAM CARTRIDGE GOLDEN_DIR WORKDIR
"""
import os
import re
import shutil
import struct
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support',
                                'py'))
import png_image  # noqa: E402
import program_run  # noqa: E402

SKIP = 77
WIDTH, HEIGHT = 820, 600
# Name, script (the screenshot goes to {png}) and golden picture of each shot.
SHOTS = (
    ('dashboard', 'size:820x600;wait:30;shot:{png};quit', 'launcher_dashboard_820x600.png'),
    ('boxart', 'size:820x1000;wait:30;shot:{png};quit', 'launcher_boxart_820x1000.png'),
    ('settings', 'size:820x600;wait:10;click:624,47;wait:10;shot:{png};quit',
     'launcher_settings_820x600.png'),
    ('controller', 'size:820x600;view:controller;capbtn:4;wait:2;key:q;wait:10;shot:{png};quit',
     'launcher_controller_820x600.png'),
)
# A pixel counts as different beyond this per-channel step. Rasterisers
# differ by a level or two along edges; a changed glyph alone changes some
# 80 pixels by more than the step, so a handful is the most allowed.
PIXEL_STEP = 32
MAX_DIFFERENT = 16


def fail(message, result=None):
    program_run.fail('launcher_e2e', message, result)


def compare(shot, golden, mask=None):
    """None when the pictures match (outside the box `mask`, x0, y0, x1, y1,
    when one is given), else why not."""
    w, h, a = png_image.read(shot)
    gw, gh, b = png_image.read(golden)
    if (w, h) != (gw, gh):
        return 'size %dx%d, golden %dx%d' % (w, h, gw, gh)
    different = 0
    for y, (ra, rb) in enumerate(zip(a, b)):
        if ra == rb:
            continue
        for x in range(w):
            if mask and mask[1] <= y < mask[3] and mask[0] <= x < mask[2]:
                continue
            if max(abs(u - v) for u, v in zip(ra[x], rb[x])) > PIXEL_STEP:
                different += 1
    if different > MAX_DIFFERENT:
        return '%d of %d pixels differ' % (different, w * h)
    return None


def launcher_env(home, script):
    """The launcher hidden on the X display, at scale 1, with no desktop file
    picker on its PATH (the game panel words that), so the picture depends
    only on the program."""
    tools = os.path.join(home, 'bin')
    os.makedirs(tools, exist_ok=True)
    return {'SDL_VIDEODRIVER': 'x11', 'VKT_TEST_HIDDEN': '1', 'VKT_SCRIPT': script,
            'PATH': tools, 'VKT_FORCE_SCALE': None, 'GDK_SCALE': None,
            'VKT_SMOKE_FRAMES': None, 'VKT_FORCE_USABLE_BOUNDS': None,
            'VESSA_UI_BUILTIN_FILE_PICKER': None, 'VESSA_UI_EMOJI_FONT': None}


def prepare_home(workdir, name, cart):
    home = os.path.join(workdir, name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    shutil.copyfile(cart, os.path.join(home, 'synthetic.bin'))
    return home


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def linked_program(program, home):
    """The program linked (else copied) into the run's folder, with the
    assets the build put beside it (its fonts and pictures, which the
    launcher looks for beside itself): the set-up sidecar it writes beside
    itself then stays out of the build folder, where a later run without a
    path would find it."""
    linked = os.path.join(home, 'tvxq77')
    link_or_copy(program, linked)
    assets = os.path.join(os.path.dirname(program), 'assets')
    for folder, _, files in os.walk(assets):
        target = os.path.join(home, 'assets', os.path.relpath(folder, assets))
        os.makedirs(target, exist_ok=True)
        for name in files:
            link_or_copy(os.path.join(folder, name), os.path.join(target, name))
    return linked


def run_launcher(program, args, home, script):
    """Runs the program, trying again while Xvfb resets itself between
    clients and refuses the window meanwhile."""
    for _ in range(10):
        result = run_in(program, args, home, launcher_env(home, script))
        if 'x11 not available' not in result.stderr:
            return result
        time.sleep(0.2)
    return result


def run_in(program, args, home, env):
    old = os.getcwd()
    os.chdir(home)  # the image is named relative to the run's folder
    try:
        return program_run.run(program, args, home, env)
    finally:
        os.chdir(old)


def write_boxart(home):
    """A synthetic box-art picture (a 240x320 TGA, taller than wide, in
    bands) where the launcher looks for the game's box art."""
    folder = os.path.join(home, 'assets', 'img')
    os.makedirs(folder, exist_ok=True)
    w, h = 240, 320
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0x20)
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            band = (y * 6) // h
            rows += bytes(((40 * band) & 0xFF, (200 - 30 * band) & 0xFF, (x * 255) // w))
    path = os.path.join(folder, 'boxart.tga')
    if os.path.exists(path):
        os.remove(path)  # a link to the build's own picture, which stays as it is
    with open(path, 'wb') as f:
        f.write(header + bytes(rows))


def check_shot(program, cart, golden_dir, workdir, name, script, golden_name):
    home = prepare_home(workdir, name, cart)
    linked = linked_program(program, home)
    if name == 'boxart':
        write_boxart(home)
    png = os.path.join(home, 'launcher.png')
    result = run_launcher(linked, ['--launcher', 'synthetic.bin'], home, script.format(png=png))
    if result.returncode != 0:
        fail('%s: exit status %d' % (name, result.returncode), result)
    width, height = (int(v) for v in re.search(r'size:(\d+)x(\d+)', script).groups())
    if '[dbg] shot -> %s (%dx%d)' % (png, width, height) not in result.stderr:
        fail('%s: no screenshot at %dx%d' % (name, width, height), result)
    golden = os.path.join(golden_dir, golden_name)
    if os.environ.get('TVXQ77_UPDATE_GOLDEN') == '1':
        shutil.copyfile(png, golden)
        print('launcher_e2e: golden picture written to %s' % golden)
        return
    why = compare(png, golden)
    if why:
        kept = os.path.join(workdir, name + '-actual.png')
        shutil.copyfile(png, kept)
        fail('%s: the launcher differs from %s: %s (this run: %s)' % (name, golden, why, kept))


def check_play(program, cart, workdir):
    home = prepare_home(workdir, 'play', cart)
    frames = 60
    result = run_launcher(linked_program(program, home),
                          ['--launcher', 'synthetic.bin', '--max-frames', str(frames),
                           '--hash-frames', '1'], home, 'wait:5;play')
    if result.returncode != 0:
        fail('play: exit status %d' % result.returncode, result)
    if '[dbg] Play requested through the normal button action' not in result.stderr:
        fail('play: the script did not press Play', result)
    hashes = re.findall(r'^\[FBHASH\] .*$', result.stdout, re.M)
    if len(hashes) < frames // 2:
        fail('play: the game ran %d frames' % len(hashes), result)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    program, cart, golden_dir, workdir = (os.path.abspath(a) for a in argv[1:])
    if not os.environ.get('DISPLAY'):
        print('launcher_e2e: no X display; skipped')
        return SKIP
    os.makedirs(workdir, exist_ok=True)
    for name, script, golden_name in SHOTS:
        check_shot(program, cart, golden_dir, workdir, name, script, golden_name)
    check_play(program, cart, workdir)
    print('launcher_e2e: the launcher matches its golden pictures and Play starts the game')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
