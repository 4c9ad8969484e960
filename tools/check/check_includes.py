#!/usr/bin/env python3
"""Checks that every layer includes only the layers below it.

Every `#include "dir/..."` of every C and C++ source and header under the
product folders is checked against the matrix below; a break is printed as
"file:line: <layer> may not include <header> (<layer> -> <target>)" and the
script exits with 1. Includes without a folder ("build_stamp.h", system
headers in angle brackets) are not layer edges and are not checked.

Tests and benchmarks (tests/, bench/) may include anything: they reach into
every layer to drive and observe it. Tools and scripts hold no C++.

With --graph the script prints the folder-level include graph instead: one
line "<layer> -> <layer>, <layer>, ..." per layer, the layers it includes
(counted by #include lines), lowest layers of the matrix first, and then every
include that runs back up (an edge the matrix forbids); it exits with 1 when
there is one.

With --modules it checks the runtime's modules instead (a .cpp with its .h
is one module): every group of modules that include one another round is
printed, and the script exits with 1 when one holds more than
MODULE_GROUP_LIMIT modules.

usage: check_includes.py [--graph | --modules] [ROOT]   (ROOT defaults to the repository folder)
"""
import os
import posixpath
import re
import sys

# What the launcher kit stands on, what every wing of the launcher shell
# above the kit may include, and what the views and the shell's own files
# above the panel wings may include.
KIT_BASE = {'launcher/shell/platform', 'launcher/model', 'input/binds', 'base'}
LAUNCHER_KIT = KIT_BASE | {'launcher/shell/kit/pictures', 'launcher/shell/kit/emoji',
                           'launcher/shell/kit/widgets', 'launcher/shell/kit/pickers'}
LAUNCHER_PANELS = LAUNCHER_KIT | {'launcher/shell/mods', 'launcher/shell/game_panel',
                                  'launcher/shell/netplay', 'launcher/shell/settings',
                                  'launcher/shell/wizard'}

# The runtime's rooms, lowest first: the idle skip (idle) and the
# interpreter (m68k) stand on the runtime's top alone; the scheduler, fiber
# and frame step (schedule) on the idle skip; the bus with its accessors,
# ports and the Z80's register files (bus) on the schedule; the routine
# table, contract, floor capsule and the interpreter's wiring (dispatch) on
# the bus, the schedule and the interpreter; the save records (state) on
# every room. The top (the machine records, the 68000 model, the dispatch
# frames, the instruction layer, the state registry, the links and the views
# the lower rooms are given of the rooms above them) is the floor every room
# stands on and the one place that names them all. A layer above the runtime
# may include any of its rooms.
RUNTIME = {'runtime', 'runtime/m68k', 'runtime/bus', 'runtime/schedule', 'runtime/dispatch',
           'runtime/state', 'runtime/idle'}

# What the library of the game may include, and what every other game
# subsystem may include.
GAME_SHARED = {'game', 'base'} | RUNTIME
GAME_SUBSYSTEM = GAME_SHARED | {'game/library'}

# Layer -> the layers (folder prefixes) its sources may include. A layer
# always may include itself. The longest matching prefix names a file's
# layer, so input/binds/ is a layer of its own beside input/ and each game
# subsystem's folder one beside game/.
ALLOWED = {
    'base': set(),
    # The runtime's rooms and what each may include of the others.
    'runtime': RUNTIME | {'base'},
    'runtime/idle': {'runtime', 'base'},
    'runtime/m68k': {'runtime', 'base'},
    'runtime/schedule': {'runtime', 'runtime/idle', 'base'},
    'runtime/bus': {'runtime', 'runtime/idle', 'runtime/schedule', 'base'},
    'runtime/dispatch': {'runtime', 'runtime/idle', 'runtime/m68k', 'runtime/schedule',
                         'runtime/bus', 'base'},
    'runtime/state': RUNTIME | {'base'},
    # The game: what every subsystem shares sits at game/'s top (the RAM and
    # cartridge maps, the object record, the shared guest sequences, the
    # generated routine declarations through which every routine calls
    # another) and includes no subsystem. The library's folder stands on
    # the top alone; every other subsystem on the library and the top, never
    # on a peer: a header two subsystems need goes down to the library or
    # the top.
    'game': RUNTIME | {'base'},
    'game/library': GAME_SHARED,
    'game/flow': GAME_SUBSYSTEM,
    'game/display': GAME_SUBSYSTEM,
    'game/frontend': GAME_SUBSYSTEM,
    'game/rules': GAME_SUBSYSTEM,
    'game/field': GAME_SUBSYSTEM,
    'game/behaviours': GAME_SUBSYSTEM,
    'game/selection': GAME_SUBSYSTEM,
    'game/text': GAME_SUBSYSTEM,
    'game/season_records': GAME_SUBSYSTEM,
    'game/season_screens': GAME_SUBSYSTEM,
    'game/setup_menu': GAME_SUBSYSTEM,
    'game/menu_pages': GAME_SUBSYSTEM,
    'video': RUNTIME | {'base'},
    'audio': RUNTIME | {'base'},
    'input': RUNTIME | {'base'},
    # The launcher's binding stores and profiles stand on input, never the
    # other way round.
    'input/binds': RUNTIME | {'input', 'base'},
    'z80_pages': RUNTIME | {'audio', 'base'},
    # Save states: the machine and the chips' save interfaces below.
    'state': RUNTIME | {'base'},
    # The launcher and the mod runtime stand on base and on the service
    # tables they serve (the binding stores for the launcher). The model
    # never includes the shell; the shell's wings stand on the model and on
    # one another in one order: platform, kit, mods, then the game panel
    # and netplay, then settings and the wizard, then the views, and the
    # shell's own files (the frame loop and the entry) wire them all.
    'launcher': {'input/binds', 'base'},
    'launcher/model': {'input/binds', 'base'},
    'launcher/shell/platform': {'launcher/model', 'input/binds', 'base'},
    # The kit's rooms in one order: pictures (textures and the pictures),
    # emoji (drawn into the font's atlas from those textures), widgets (the
    # themes and everything drawn with them), pickers (the file browser
    # drawn with the widgets). A file at the kit's top stands on the kit's
    # base alone, never beside the shell's wider rule.
    'launcher/shell/kit': KIT_BASE,
    'launcher/shell/kit/pictures': KIT_BASE,
    'launcher/shell/kit/emoji': KIT_BASE | {'launcher/shell/kit/pictures'},
    'launcher/shell/kit/widgets': KIT_BASE | {'launcher/shell/kit/pictures',
                                              'launcher/shell/kit/emoji'},
    'launcher/shell/kit/pickers': KIT_BASE | {'launcher/shell/kit/pictures',
                                              'launcher/shell/kit/emoji',
                                              'launcher/shell/kit/widgets'},
    'launcher/shell/mods': LAUNCHER_KIT,
    'launcher/shell/game_panel': LAUNCHER_KIT | {'launcher/shell/mods'},
    'launcher/shell/netplay': LAUNCHER_KIT | {'launcher/shell/mods'},
    'launcher/shell/settings': LAUNCHER_KIT | {'launcher/shell/mods', 'launcher/shell/game_panel',
                                               'launcher/shell/netplay'},
    'launcher/shell/wizard': LAUNCHER_KIT | {'launcher/shell/mods', 'launcher/shell/game_panel'},
    'launcher/shell/views': LAUNCHER_PANELS,
    'launcher/shell': LAUNCHER_PANELS | {'launcher/shell/views'},
    'mods': {'base'},
    # The composition root wires everything.
    'app': {'*'},
}

# The chips' save interfaces, the only headers of the chip layers state
# may include.
STATE_CHIP_HEADERS = {
    'audio/ym2612.h',
    'audio/sega_psg.h',
}

UNCHECKED = ('tests', 'bench')
SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.h', '.hpp', '.inc')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(relpath):
    """The layer a repository-relative path belongs to, or None."""
    best = None
    for layer in ALLOWED:
        if relpath == layer or relpath.startswith(layer + '/'):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def target_layer(header):
    """The layer an included "dir/..." path names, or the unknown folder."""
    layer = layer_of(header)
    if layer:
        return layer
    return header.split('/', 1)[0]


def allowed(layer, header, target):
    if target == layer:
        return True
    rule = ALLOWED[layer]
    if '*' in rule:
        return target in ALLOWED
    if layer == 'state' and header in STATE_CHIP_HEADERS:
        return True
    return target in rule


def includes(root):
    """Every folder-named include of the product sources as
    (file, line number, layer, header, target layer)."""
    found = []
    for top in sorted(os.listdir(root)):
        if top.startswith('.') or top in UNCHECKED or top.startswith('build'):
            continue
        if not os.path.isdir(os.path.join(root, top)) or layer_of(top) is None:
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, '/')
                layer = layer_of(rel)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or '/' not in m.group(1):
                            continue
                        header = posixpath.normpath(m.group(1))
                        found.append((rel, number, layer, header, target_layer(header)))
    return found


def check(root):
    breaks = []
    for rel, number, layer, header, target in includes(root):
        if not allowed(layer, header, target):
            breaks.append('%s:%d: %s may not include %s (%s -> %s)' %
                          (rel, number, layer, header, layer, target))
    return breaks


def graph(root):
    """The folder-level include graph as printed lines, lowest layers first,
    and the number of edges the matrix forbids."""
    edges = {}
    back = []
    for rel, number, layer, header, target in includes(root):
        if target == layer:
            continue
        edges.setdefault(layer, {}).setdefault(target, 0)
        edges[layer][target] += 1
        if not allowed(layer, header, target):
            back.append('%s:%d: %s -> %s runs back up' % (rel, number, layer, target))
    layers = set(edges) | {t for targets in edges.values() for t in targets}
    depth = {}

    def level(layer, seen=()):
        """A layer's height in the matrix (a folder the matrix does not name
        stands at the bottom), so that a layer nothing includes yet, such as
        the game's library, still prints below the layers allowed to include
        it."""
        if layer in depth:
            return depth[layer]
        if layer not in ALLOWED or layer in seen:
            return 0
        rule = ALLOWED[layer]
        below = [l for l in ALLOWED if l != layer] if '*' in rule else rule
        # Two layers that may include each other (the runtime's top and its
        # rooms) give no order: neither stands on the other for the height.
        below = [t for t in below if t not in ALLOWED or layer not in ALLOWED[t]]
        heights = [level(t, seen + (layer,)) for t in below]
        depth[layer] = 1 + max(heights) if heights else 0
        return depth[layer]

    lines = []
    for layer in sorted(layers, key=lambda l: (level(l), l)):
        targets = edges.get(layer, {})
        listed = ', '.join('%s (%d)' % (t, targets[t])
                           for t in sorted(targets, key=lambda t: (-level(t), t)))
        lines.append('%s -> %s' % (layer, listed or '(nothing)'))
    return lines + back, len(back)


# The largest group of runtime modules (a source with its header) that may
# include one another round.
MODULE_GROUP_LIMIT = 3


def module_groups(root):
    """The runtime's modules that include one another round: every strongly
    connected group of more than one module in the include graph of
    runtime/, a module being a .cpp with its .h, largest first."""
    edges = {}
    for rel, number, layer, header, target in includes(root):
        if not rel.startswith('runtime/') or not header.startswith('runtime/'):
            continue
        source = os.path.splitext(rel)[0]
        module = os.path.splitext(header)[0]
        edges.setdefault(source, set())
        edges.setdefault(module, set())
        if module != source:
            edges[source].add(module)
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return sorted(groups, key=lambda g: (-len(g), g))


def main(argv):
    args = argv[1:]
    show_graph = '--graph' in args
    show_modules = '--modules' in args
    args = [a for a in args if a not in ('--graph', '--modules')]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..')
    if show_modules:
        groups = module_groups(os.path.abspath(root))
        for group in groups:
            print('%d modules include one another round: %s' % (len(group), ', '.join(group)))
        large = [g for g in groups if len(g) > MODULE_GROUP_LIMIT]
        if large:
            print('check_includes: %d group(s) of runtime modules larger than %d' %
                  (len(large), MODULE_GROUP_LIMIT), file=sys.stderr)
            return 1
        print('check_includes: no group of runtime modules larger than %d includes itself round'
              % MODULE_GROUP_LIMIT)
        return 0
    if show_graph:
        lines, back = graph(os.path.abspath(root))
        for line in lines:
            print(line)
        if back:
            print('check_includes: %d include(s) run back up' % back, file=sys.stderr)
            return 1
        return 0
    breaks = check(os.path.abspath(root))
    for b in breaks:
        print(b)
    if breaks:
        print('check_includes: %d forbidden include(s)' % len(breaks), file=sys.stderr)
        return 1
    print('check_includes: every include follows the layer matrix')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
