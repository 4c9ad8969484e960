#!/usr/bin/env python3
"""Drives the whole program's launcher through the flows a player goes
through, under the test's X display, with VKT_SCRIPT:

  browse:   opened on a refused image, the built-in browser ("Browse For
            ROM (built-in)") goes into a folder and chooses the
            synthetic cartridge (CRC forged to this build's constant); Play
            then starts the game on it, which runs its frames, and
            rom-TVXQ77.cfg remembers the chosen path;
  refused:  an image 512 bytes too long and a 2 MiB image with another
            CRC each get their verdict and no Play (the script's Play is
            refused by the launch gate, no frame runs, nothing is
            remembered); the same file on the command line is refused by
            start-up's identity check; the verdict of the long file is
            compared with its golden picture;
  settings: every setting row the settings and dashboard panels offer is
            changed with the pointer, a key and a controller button are
            bound by capture in the controller view, the "Skip the launcher on boot?" question is
            opened and cancelled, and the window is made small and large;
            after quitting, settings.ini differs from the one an untouched
            launcher leaves in exactly the changed values, and no image is
            remembered in rom-TVXQ77.cfg;
  mods:     on the Mods view "Unfiltered audio" is switched on and
            "Replayable feedback" off, then Play: settings.ini holds both,
            the game's sound skips the native low-pass filters and no
            feedback replay is recorded (an untouched run filters and
            records);
  netplay:  no netplay engine ships, so a scripted "netplay:" command is
            refused with the reason and the launcher ends there.

The program runs from a hard link in each case's own folder, so that the
set-up sidecar it writes beside itself stays out of the build folder.
Without a display the test is skipped (exit status 77); with
TVXQ77_UPDATE_GOLDEN=1 the shot replaces its golden picture.

usage: run_launcher_flows.py PROGRAM CARTRIDGE GOLDEN_DIR WORKDIR
"""
import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_launcher_e2e as e2e  # noqa: E402

SKIP = 77
TEST = 'launcher_flows'
PLAY_REFUSED = '[dbg] Play refused by the normal launch gate'
PLAYED = '[dbg] Play requested through the normal button action'
# Where things are in a window of 820x1000 opened on a refused image.
BUILTIN_BUTTON = '160,811'   # "Browse For ROM (built-in)" under the picker note
FIRST_ENTRY = '160,437'      # the first line of the browser's list
THIRD_ENTRY = '160,489'
USE_FILE = '164,785'         # "Use selected file"


def fail(message, result=None):
    e2e.program_run.fail(TEST, message, result)


def case_home(program, workdir, name, cart):
    """The case's folder with the program linked into it and the cartridge
    as synthetic.bin."""
    home = e2e.prepare_home(workdir, name, cart)
    linked = e2e.linked_program(program, home)
    return home, linked


def launch(program, args, home, script):
    result = e2e.run_launcher(program, args, home, script)
    if 'runtime error' in result.stderr or 'AddressSanitizer' in result.stderr:
        fail('%s: sanitizer report' % home, result)
    return result


def frames_of(result):
    return len(re.findall(r'^\[FBHASH\] ', result.stdout, re.M))


def write_variants(home, cart):
    """The two refused images beside the cartridge."""
    with open(cart, 'rb') as f:
        good = f.read()
    longer = os.path.join(home, 'headered.bin')
    with open(longer, 'wb') as f:
        f.write(bytes(512) + good)  # 2,097,664 bytes: a copier header
    other = bytearray(good)
    other[0x1000] ^= 0xFF
    wrong = os.path.join(home, 'other.bin')
    with open(wrong, 'wb') as f:
        f.write(other)
    return longer, wrong


def check_browse(program, cart, workdir):
    home, linked = case_home(program, workdir, 'browse', cart)
    roms = os.path.join(home, 'roms')
    os.makedirs(roms)
    shutil.copyfile(cart, os.path.join(roms, 'chosen.bin'))
    _, wrong = write_variants(home, cart)
    os.remove(os.path.join(home, 'synthetic.bin'))
    # The folder's list: [Folder] assets, [Folder] bin, [Folder] roms,
    # headered.bin, ...
    script = ('size:820x1000;wait:5;click:%s;wait:5;click:%s;wait:5;click:%s;wait:3;'
              'click:%s;wait:10;play' % (BUILTIN_BUTTON, THIRD_ENTRY, FIRST_ENTRY, USE_FILE))
    result = launch(linked, ['--launcher', wrong, '--max-frames', '30', '--hash-frames', '1'],
                    home, script)
    if result.returncode != 0:
        fail('browse: exit status %d' % result.returncode, result)
    if PLAYED not in result.stderr:
        fail('browse: the chosen cartridge was not verified for Play', result)
    if frames_of(result) < 15:
        fail('browse: the game ran %d frames' % frames_of(result), result)
    with open(os.path.join(home, 'rom-TVXQ77.cfg')) as f:
        remembered = f.read().strip()
    if remembered != os.path.join(roms, 'chosen.bin'):
        fail('browse: rom-TVXQ77.cfg holds %r' % remembered, result)


def check_refused(program, cart, golden_dir, workdir):
    home, linked = case_home(program, workdir, 'refused', cart)
    longer, wrong = write_variants(home, cart)
    png = os.path.join(home, 'verdict.png')
    for image, shot in ((longer, 'shot:%s;' % png), (wrong, '')):
        # Named relative to the run's folder, so the picture does not
        # depend on where the build lives.
        name = os.path.basename(image)
        result = launch(linked, ['--launcher', name, '--max-frames', '30', '--hash-frames', '1'],
                        home, 'size:820x600;wait:10;%splay' % shot)
        if result.returncode != 0:
            fail('refused %s: exit status %d' % (name, result.returncode), result)
        if PLAY_REFUSED not in result.stderr or frames_of(result):
            fail('refused %s: Play was not refused' % name, result)
        if os.path.exists(os.path.join(home, 'rom-TVXQ77.cfg')):
            fail('refused %s: the image was remembered' % name, result)
        # Start-up's own check refuses the same file given on the command line.
        direct = e2e.run_in(linked, [name, '--max-frames', '5'], home,
                            {'SDL_VIDEODRIVER': 'dummy'})
        if direct.returncode == 0 or 'ROM identity mismatch' not in direct.stderr:
            fail('refused %s: start-up accepted it' % name, direct)
    golden = os.path.join(golden_dir, 'launcher_wrong_size_820x600.png')
    if os.environ.get('TVXQ77_UPDATE_GOLDEN') == '1':
        shutil.copyfile(png, golden)
        print('%s: golden picture written to %s' % (TEST, golden))
        return
    why = e2e.compare(png, golden, CRC_DIGITS)
    if why:
        kept = os.path.join(workdir, 'refused-actual.png')
        shutil.copyfile(png, kept)
        fail('refused: the verdict differs from %s: %s (this run: %s)' % (golden, why, kept))


# The verdict names the build's CRC constant: its digits are left out of
# the comparison (x0, y0, x1, y1), so that any constant gives the picture.
CRC_DIGITS = (226, 236, 314, 256)


def ini_values(path):
    """{(section, key): value} of an INI file."""
    values, section = {}, ''
    with open(path) as f:
        for line in f:
            line = line.split(';', 1)[0].strip()
            if line.startswith('['):
                section = line.strip('[]')
            elif '=' in line:
                key, value = line.split('=', 1)
                values[(section, key.strip())] = value.strip()
    return values


# The pointer's changes, in order (window 820x1000, settings view). The
# widescreen switch adds a row, which moves the rows under it down.
SETTINGS_SCRIPT = ';'.join([
    'size:820x1000', 'wait:5',
    'click:624,47', 'wait:5',     # "Settings"
    'click:696,204', 'wait:3',    # the window scale list
    'click:660,384', 'wait:3',    # 6x
    'click:690,246', 'wait:3',    # the fullscreen list
    'click:660,322', 'wait:3',    # Borderless
    'click:754,288', 'wait:3',    # Linear filtering
    'click:754,330', 'wait:3',    # Widescreen (adds "Widescreen cells")
    'click:765,372', 'wait:3',    # widescreen cells to the right
    'click:754,414', 'wait:3',    # Rewind off
    'click:638,680', 'wait:3',    # volume "-"
    'click:740,47', 'wait:5',     # "< Back"
    'click:707,138', 'wait:3',    # Player 2
    'click:695,354', 'wait:3',    # 6-Button
    'click:617,404', 'wait:3',    # the input source list
    'click:560,454', 'wait:3',    # None
    'click:538,458', 'wait:5',    # "Configure" (player 2)
    'click:198,440', 'wait:3',    # the A row: key capture
    'key:q', 'wait:5',
    'cappad:5', 'padbutton:2', 'wait:5',  # the B row: a controller's X button
    'click:740,47', 'wait:5',     # "< Back"
    'click:40,938', 'wait:5',     # "Skip launcher on boot" asks first
    'click:114,539', 'wait:5',    # "Cancel"
    'size:300x200', 'wait:5', 'size:2000x1500', 'wait:5',
    'quit'])
# What these clicks must have changed in settings.ini, and nothing else.
SETTINGS_CHANGED = {
    ('video', 'window_scale'): '6',
    ('video', 'fullscreen'): '1',
    ('video', 'linear_filter'): '1',
    ('video', 'widescreen'): '1',
    ('rewind', 'enabled'): '0',
    ('input.p2', 'device'): '0',
    ('input.p2', 'pad_type'): '1',
    ('input.p2', 'key.A'): '20',        # SDL_SCANCODE_Q
    ('input.p2', 'pad.B'): 'button:2',  # SDL_CONTROLLER_BUTTON_X
}
# Changed to a value the pointer position gives, not fixed here.
SETTINGS_MOVED = (('video', 'widescreen_cells'), ('audio', 'volume'))


def check_settings(program, cart, workdir):
    home, linked = case_home(program, workdir, 'settings-untouched', cart)
    result = launch(linked, ['--launcher', 'synthetic.bin'], home, 'wait:5;quit')
    if result.returncode != 0:
        fail('settings: untouched run: exit status %d' % result.returncode, result)
    before = ini_values(os.path.join(home, 'settings.ini'))
    home, linked = case_home(program, workdir, 'settings', cart)
    result = launch(linked, ['--launcher', 'synthetic.bin'], home, SETTINGS_SCRIPT)
    if result.returncode != 0:
        fail('settings: exit status %d' % result.returncode, result)
    after = ini_values(os.path.join(home, 'settings.ini'))
    wrong = []
    for key in sorted(set(before) | set(after)):
        old, new = before.get(key), after.get(key)
        if key in SETTINGS_CHANGED:
            if new != SETTINGS_CHANGED[key]:
                wrong.append('%s.%s = %s, want %s' % (key + (new, SETTINGS_CHANGED[key])))
        elif key in SETTINGS_MOVED:
            if new == old:
                wrong.append('%s.%s unchanged at %s' % (key + (new,)))
        elif new != old:
            wrong.append('%s.%s = %s, was %s' % (key + (new, old)))
    if wrong:
        fail('settings: settings.ini after the run: %s' % '; '.join(wrong), result)
    if os.path.exists(os.path.join(home, 'rom-TVXQ77.cfg')):
        fail('settings: an image was remembered without Play', result)


# The Mods view (window 820x1000): "Unfiltered audio" switched on and
# "Replayable feedback" off, then Play.
MODS_SCRIPT = ';'.join([
    'size:820x1000', 'wait:5',
    'click:740,47', 'wait:5',     # "Mods"
    'click:65,296', 'wait:3',     # Unfiltered audio
    'click:65,398', 'wait:3',     # Replayable feedback
    'play'])
AUDIO_BYPASSED = '[audio] native low-pass filters bypassed (Unfiltered audio)'
REPLAY = os.path.join('logs', 'TVXQ77-feedback.replay')


def check_mods(program, cart, workdir):
    args = ['--launcher', 'synthetic.bin', '--max-frames', '30', '--hash-frames', '1']
    home, linked = case_home(program, workdir, 'mods-untouched', cart)
    result = launch(linked, args, home, 'wait:5;play')
    if result.returncode != 0 or frames_of(result) < 15:
        fail('mods: untouched run: exit status %d, %d frames' % (result.returncode,
                                                                  frames_of(result)), result)
    if AUDIO_BYPASSED in result.stderr or not os.path.exists(os.path.join(home, REPLAY)):
        fail('mods: the untouched run does not filter its sound or record its replay', result)
    home, linked = case_home(program, workdir, 'mods', cart)
    result = launch(linked, args, home, MODS_SCRIPT)
    if result.returncode != 0:
        fail('mods: exit status %d' % result.returncode, result)
    if PLAYED not in result.stderr or frames_of(result) < 15:
        fail('mods: the game did not start after the mod changes', result)
    values = ini_values(os.path.join(home, 'settings.ini'))
    want = {('audio', 'bypass_filter'): '1', ('mods.diagnostics', 'enabled'): '0'}
    wrong = ['%s.%s = %s' % (k + (values.get(k),)) for k in want if values.get(k) != want[k]]
    if wrong:
        fail('mods: settings.ini after Play: %s' % '; '.join(wrong), result)
    if AUDIO_BYPASSED not in result.stderr:
        fail('mods: the game kept the native low-pass filters', result)
    if os.path.exists(os.path.join(home, REPLAY)):
        fail('mods: the game recorded a feedback replay with the recorder off', result)


def check_netplay(program, cart, workdir):
    """No netplay engine ships: a scripted netplay command is refused, the
    program says why, and the launcher ends without starting the game."""
    home, linked = case_home(program, workdir, 'netplay', cart)
    result = launch(linked, ['--launcher', 'synthetic.bin', '--max-frames', '30'], home,
                    'wait:3;netplay:host=127.0.0.1:7777;wait:3;play')
    if result.returncode != 0:
        fail('netplay: exit status %d' % result.returncode, result)
    for line in ('[dbg] netplay: this build has no netplay engine',
                 '[dbg] netplay command refused: host=127.0.0.1:7777'):
        if line not in result.stderr:
            fail('netplay: %r not printed' % line, result)
    if PLAYED in result.stderr or frames_of(result) > 0:
        fail('netplay: the script went on after the refusal', result)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    program, cart, golden_dir, workdir = argv[1:]
    program, cart = os.path.abspath(program), os.path.abspath(cart)
    if not os.environ.get('DISPLAY'):
        print('%s: no X display; skipped' % TEST)
        return SKIP
    os.makedirs(workdir, exist_ok=True)
    check_browse(program, cart, workdir)
    check_refused(program, cart, golden_dir, workdir)
    check_settings(program, cart, workdir)
    check_mods(program, cart, workdir)
    check_netplay(program, cart, workdir)
    print('%s: browse and Play, refused images, settings write-back, mod changes and netplay '
          'refusal behave' % TEST)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
