#!/usr/bin/env python3
"""The include check on small trees: every forbidden edge is named with its
file and line, allowed edges and test folders pass; the module check fails a
round of four runtime modules and lets a round of three pass.

usage: check_includes_test.py PATH/TO/check_includes.py
"""
import os
import subprocess
import sys
import tempfile

# (file, included header, allowed)
CASES = [
    ('base/durable.h', 'base/other.h', True),
    ('base/durable.cpp', 'runtime/cpu.h', False),
    ('runtime/machine.h', 'audio/z80_core.h', False),
    ('runtime/bus/gbus.cpp', 'base/crc32.h', True),
    # The runtime's rooms include only the rooms below them: idle and m68k,
    # then schedule, bus, dispatch, state; the top stands under them all.
    ('runtime/bus/gbus.cpp', 'runtime/schedule/guest_time.h', True),
    ('runtime/schedule/scheduler.cpp', 'runtime/bus/gbus.h', False),
    ('runtime/schedule/fiber.cpp', 'runtime/dispatch/dispatch_state.h', False),
    ('runtime/idle/idle_skip.cpp', 'runtime/schedule/fiber.h', False),
    ('runtime/m68k/m68k_interp_exec.cpp', 'runtime/bus/guest_access.h', False),
    ('runtime/dispatch/floor_capsule.cpp', 'runtime/m68k/m68k_interp.h', True),
    ('runtime/dispatch/dispatch.cpp', 'runtime/state/machine_state.h', False),
    ('runtime/state/machine_state.cpp', 'runtime/dispatch/dispatch_state.h', True),
    ('runtime/state/runtime_state.cpp', 'runtime/schedule/fiber.h', True),
    ('game/rom.cpp', 'runtime/cpu.h', True),
    ('game/rom.cpp', 'video/gvdp_render.h', False),
    # The game's shared headers stand below every subsystem and include none;
    # the library stands below the other subsystems, which never include a
    # peer.
    ('game/entry.cpp', 'game/ram_map.h', True),
    ('game/entry.cpp', 'game/library/pads.h', False),
    ('game/library/rom_01bf1e_text.cpp', 'game/sequences.h', True),
    ('game/library/rom_01bf1e_text.cpp', 'game/text/interpreter.h', False),
    ('game/text/rom_0131c2_band.cpp', 'game/library/pads.h', True),
    ('game/text/rom_0131c2_band.cpp', 'game/routines.h', True),
    ('game/field/rom_01cfd8_play.cpp', 'game/behaviours/handlers.h', False),
    ('game/behaviours/rom_01e888_ball.cpp', 'game/field/play.h', False),
    ('game/behaviours/rom_01e888_ball.cpp', 'video/gvdp_render.h', False),
    ('app/main.cpp', 'game/display/vblank.h', True),
    ('video/png.cpp', 'state/atomic_file.h', False),
    ('audio/ym.cpp', 'runtime/bus/gbus.h', True),
    ('input/pad.cpp', 'input/binds/store.h', False),
    ('input/binds/store.cpp', 'input/key_names.h', True),
    ('state/states.cpp', 'audio/ym2612.h', True),
    ('state/states.cpp', 'audio/z80_interp.h', False),
    ('z80_pages/page00.cpp', 'audio/z80_runtime.h', True),
    ('launcher/model.cpp', 'input/binds/store.h', True),
    ('launcher/model.cpp', 'runtime/cpu.h', False),
    ('mods/rmod.cpp', 'launcher/model.h', False),
    # The launcher model never includes the shell; the shell's wings include
    # only the wings below them, and the frame loop and entry wire them all.
    ('launcher/model/cards.cpp', 'launcher/shell/kit/widgets/theme.h', False),
    ('launcher/model/cards.cpp', 'input/binds/store.h', True),
    ('launcher/shell/platform/window.cpp', 'launcher/shell/kit/widgets/theme.h', False),
    ('launcher/shell/kit/widgets/widgets.cpp', 'launcher/shell/platform/assets.h', True),
    ('launcher/shell/kit/widgets/widgets.cpp', 'launcher/shell/views/views.h', False),
    # The kit's rooms stand in one order: pictures, emoji, widgets, pickers;
    # a file at the kit's top gets the kit's own rule, not the shell's.
    ('launcher/shell/kit/widgets/widgets.h', 'launcher/shell/kit/pictures/textures.h', True),
    ('launcher/shell/kit/pictures/textures.cpp', 'launcher/shell/kit/widgets/theme.h', False),
    ('launcher/shell/kit/emoji/emoji.cpp', 'launcher/shell/kit/pictures/textures.h', True),
    ('launcher/shell/kit/emoji/emoji.cpp', 'launcher/shell/kit/pickers/file_browser.h', False),
    ('launcher/shell/kit/pickers/file_browser.h', 'launcher/shell/kit/widgets/theme.h', True),
    ('launcher/shell/kit/widgets/theme.cpp', 'launcher/shell/kit/pickers/pick_requests.h', False),
    ('launcher/shell/kit/stray.cpp', 'launcher/shell/mods/mod_jobs.h', False),
    ('launcher/shell/mods/jobs.cpp', 'launcher/shell/kit/emoji/emoji.h', True),
    ('launcher/shell/mods/jobs.cpp', 'launcher/shell/settings/rows.h', False),
    ('launcher/shell/netplay/room.cpp', 'launcher/shell/mods/pages.h', True),
    ('launcher/shell/netplay/room.cpp', 'launcher/shell/game_panel/game.h', False),
    ('launcher/shell/settings/audio.cpp', 'launcher/shell/game_panel/game.h', True),
    ('launcher/shell/settings/audio.cpp', 'launcher/shell/wizard/wizard.h', False),
    ('launcher/shell/views/views.cpp', 'launcher/shell/settings/settings_views.h', True),
    ('launcher/shell/views/views.cpp', 'launcher/shell/frame_loop.h', False),
    ('launcher/shell/frame_loop.cpp', 'launcher/shell/views/views.h', True),
    ('app/app_launcher.cpp', 'launcher/shell/entry.h', True),
    ('app/main.cpp', 'launcher/model.h', True),
    ('app/main.cpp', 'tests/support/guest_call.h', False),
    ('app/main.cpp', 'build_stamp.h', True),
    ('video/render.cpp', 'runtime/../app/app_shell.h', False),
    ('tests/anything_test.cpp', 'app/app_shell.h', True),
    ('bench/anything_bench.cpp', 'game/rom.h', True),
]


def write(root, rel, lines):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'a') as f:
        f.write(''.join(lines))


# Runtime modules (a source with its header) that include one another in a
# round of the given size: module i's source includes module i+1's header.
def module_round(root, size, folder):
    names = ['%s/m%d' % (folder, i) for i in range(size)]
    for i, name in enumerate(names):
        write(root, name + '.h', ['#pragma once\n'])
        write(root, name + '.cpp', ['#include "%s.h"\n' % name,
                                    '#include "%s.h"\n' % names[(i + 1) % size]])
    return names


def module_check(script):
    failures = 0
    for size, status in ((4, 1), (3, 0)):
        with tempfile.TemporaryDirectory() as root:
            names = module_round(root, size, 'runtime/bus')
            # A module outside the round that includes it joins no group.
            write(root, 'runtime/state/above.cpp', ['#include "%s.h"\n' % names[0]])
            run = subprocess.run([sys.executable, script, '--modules', root],
                                 capture_output=True, text=True)
            group = '%d modules include one another round: %s' % (size, ', '.join(names))
            if run.returncode != status or group not in run.stdout.splitlines():
                print('modules, a round of %d: exit %d (expected %d)\n%s' %
                      (size, run.returncode, status, run.stdout))
                failures += 1
            if 'runtime/state/above' in run.stdout:
                print('modules: a module above the round is named in it\n' + run.stdout)
                failures += 1
    return failures


def main(script):
    failures = module_check(script)
    with tempfile.TemporaryDirectory() as root:
        expected = []
        for rel, header, ok in CASES:
            path = os.path.join(root, rel)
            line = 1 + (sum(1 for _ in open(path)) if os.path.exists(path) else 0)
            write(root, rel, ['#include "%s"\n' % header])
            if not ok:
                expected.append('%s:%d:' % (rel, line))
        run = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
        named = [l.split(' ')[0] for l in run.stdout.splitlines() if ' may not include ' in l]
        if run.returncode != 1:
            print('expected exit status 1, got %d' % run.returncode)
            failures += 1
        if sorted(named) != sorted(expected):
            print('named breaks %s\nexpected      %s' % (sorted(named), sorted(expected)))
            failures += 1
        for l in run.stdout.splitlines():
            if l.startswith('runtime/machine.h:1:') and '(runtime -> audio)' not in l:
                print('the edge is not named: ' + l)
                failures += 1

        # The graph names the same edges as running back up.
        run = subprocess.run([sys.executable, script, '--graph', root], capture_output=True,
                             text=True)
        back = [l.split(' ')[0] for l in run.stdout.splitlines() if l.endswith(' runs back up')]
        if run.returncode != 1 or sorted(back) != sorted(expected):
            print('graph: exit %d, back edges %s\nexpected %s' %
                  (run.returncode, sorted(back), sorted(expected)))
            failures += 1

    with tempfile.TemporaryDirectory() as root:
        for rel, header, ok in CASES:
            if ok:
                write(root, rel, ['#include "%s"\n' % header])
        run = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
        if run.returncode != 0:
            print('a tree of allowed includes failed:\n' + run.stdout)
            failures += 1
        # One line per layer, each after the layers it includes.
        run = subprocess.run([sys.executable, script, '--graph', root], capture_output=True,
                             text=True)
        order = [l.split(' -> ')[0] for l in run.stdout.splitlines() if ' -> ' in l]
        edges = {l.split(' -> ')[0]: [t.split(' (')[0] for t in l.split(' -> ')[1].split(', ')]
                 for l in run.stdout.splitlines() if ' -> ' in l}
        if run.returncode != 0 or 'launcher/shell' not in order:
            print('graph of allowed includes: exit %d\n%s' % (run.returncode, run.stdout))
            failures += 1
        for layer, targets in edges.items():
            for t in targets:
                if t in order and order.index(t) > order.index(layer):
                    print('graph: %s is printed before %s, which it includes' % (layer, t))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
