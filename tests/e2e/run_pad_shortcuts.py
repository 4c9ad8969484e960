#!/usr/bin/env python3
"""Player 1's controller state shortcuts as the launcher's Mods page
commits them, acting in the running game on the synthetic cartridge.

Each case first sets the shortcuts on the Mods view under the test's X
display (VKT_SCRIPT) and presses Play, which writes them into
settings.ini; then the game runs on its own with a virtual game controller
plugged in (the program built with the controller in front of it) whose
buttons are held for a few updates, and the quick save's slot file shows
whether the press saved a state:

  untouched: the original shortcut (left shoulder) saves; another button
             does not;
  rebound:   "Save state shortcut" moved to the West button: West saves,
             the left shoulder no longer does;
  off:       "Controller State Shortcuts" switched off: the left shoulder
             saves nothing.

Without a display the test is skipped (exit status 77).

usage: run_pad_shortcuts.py PROGRAM PAD_PROGRAM CARTRIDGE WORKDIR
"""
import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'launcher',
                                'e2e'))
import run_launcher_e2e as e2e  # noqa: E402

SKIP = 77
TEST = 'pad_shortcuts'
PLAYED = '[dbg] Play requested through the normal button action'
SLOT = 'native_save_1.bin'
LEFT_SHOULDER, WEST, EAST = 9, 2, 1

# The Mods view in a window of 820x1000: the features grouped Audio,
# Diagnostics, Input, the shortcuts last; their detail pane on the right.
MODS_VIEW = ['size:820x1000', 'wait:5', 'click:740,47', 'wait:5']
SHORTCUTS_OFF = ['click:65,500']          # the feature's switch
SAVE_ON_WEST = ['click:200,509', 'wait:3',  # the feature's row: its options
                'click:508,490', 'wait:3',  # "Save state shortcut"
                'click:490,644']           # "West button (X / Square)"


def fail(message, result=None):
    e2e.program_run.fail(TEST, message, result)


def ini_values(path):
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


def commit_on_mods_page(program, cart, workdir, name, steps):
    """The Mods view's changes, then Play; returns the case's folder."""
    home = e2e.prepare_home(workdir, name, cart)
    linked = e2e.linked_program(program, home)
    script = ';'.join(MODS_VIEW + steps + ['wait:3', 'play'])
    result = e2e.run_launcher(linked, ['--launcher', 'synthetic.bin', '--max-frames', '5'], home,
                              script)
    if result.returncode != 0 or PLAYED not in result.stderr:
        fail('%s: the launcher did not play (exit status %d)' % (name, result.returncode), result)
    os.remove(linked)
    return home


def press(pad_program, home, button):
    """The game alone with the virtual controller, `button` held for a few
    updates; True when the quick save's slot file was written."""
    slot = os.path.join(home, SLOT)
    if os.path.exists(slot):
        os.remove(slot)
    linked = os.path.join(home, 'tvxq77_virtual_pad')
    if not os.path.exists(linked):
        try:
            os.link(pad_program, linked)
        except OSError:
            shutil.copy2(pad_program, linked)
    result = e2e.run_in(linked, ['synthetic.bin', '--max-frames', '120'], home,
                        {'SDL_VIDEODRIVER': 'dummy', 'TVXQ77_TEST_PAD': '%d@20-26' % button})
    if result.returncode != 0:
        fail('%s: the game ended with status %d' % (home, result.returncode), result)
    if '[gamepad] P1: ' not in result.stderr:
        fail('%s: player 1 did not take the virtual controller' % home, result)
    updates = re.search(r'virtual pad: (\d+) updates', result.stderr)
    if not updates or int(updates.group(1)) < 26:
        fail('%s: the controller was not read long enough' % home, result)
    return os.path.exists(slot), result


def expect(home, button, saved, what):
    got, result = press(PAD_PROGRAM[0], home, button)
    if got != saved:
        fail('%s: button %d %s a state' % (what, button, 'saved' if got else 'did not save'),
             result)


PAD_PROGRAM = [None]


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    program, pad_program, cart, workdir = [os.path.abspath(a) for a in argv[1:]]
    PAD_PROGRAM[0] = pad_program
    if not os.environ.get('DISPLAY'):
        print('%s: no X display; skipped' % TEST)
        return SKIP
    os.makedirs(workdir, exist_ok=True)

    home = commit_on_mods_page(program, cart, workdir, 'untouched', [])
    states = ini_values(os.path.join(home, 'settings.ini'))
    if states.get(('controller.states', 'enabled')) != '1' or \
            states.get(('controller.states', 'save')) != 'original':
        fail('untouched: settings.ini holds %r' % {k: v for k, v in states.items()
                                                    if k[0] == 'controller.states'})
    expect(home, LEFT_SHOULDER, True, 'untouched')
    expect(home, EAST, False, 'untouched')

    home = commit_on_mods_page(program, cart, workdir, 'rebound', SAVE_ON_WEST)
    if ini_values(os.path.join(home, 'settings.ini')).get(('controller.states', 'save')) != 'west':
        fail('rebound: settings.ini does not hold save = west')
    expect(home, WEST, True, 'rebound')
    expect(home, LEFT_SHOULDER, False, 'rebound')

    home = commit_on_mods_page(program, cart, workdir, 'off', SHORTCUTS_OFF)
    if ini_values(os.path.join(home, 'settings.ini')).get(('controller.states', 'enabled')) != '0':
        fail('off: settings.ini does not hold enabled = 0')
    expect(home, LEFT_SHOULDER, False, 'off')

    print('%s: original, rebound and switched-off shortcuts act in the game as committed' % TEST)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
