"""The game's address maps as the image is laid out by them: rom, ram and
port carry every constant of game/rom_map.h, game/ram_map.h and
runtime/bus/guest_ports.h under the name the game's routines use
(rom.kTeamTable, ram.kMenuFlags, port.kVdpData), read from the headers
themselves so that the image and the routines cannot disagree on an
address. Work-RAM fields are full 24-bit addresses, as in the map; where a
listing or a word of data takes the absolute short form, ram.kField & 0xFFFF
is that word. SYMBOLS holds every name of the three maps for the 68000
listings (kMenuFlags.w, kTeamTable)."""

import os
import re
import types

_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
_MAPS = (('rom', 'game/rom_map.h'), ('ram', 'game/ram_map.h'),
         ('port', 'runtime/bus/guest_ports.h'))
# A constant's line, its declarators "kName = value" up to the semicolon.
_LINE = re.compile(r'^\s*constexpr\s+(?:u?int\d+_t|auto)\s+(k\w+\s*=[^;]*);', re.M)
# A value: a literal, a name of the map, or the two of them joined by | or +.
_TERM = r'(0x[0-9A-Fa-f]+|\d+|k\w+)'
_VALUE = re.compile(r'^%s(?:\s*([|+])\s*%s)?$' % (_TERM, _TERM))


def _read(rel):
    names = {}
    with open(os.path.join(_ROOT, rel), encoding='utf-8') as f:
        text = f.read()
    for declarators in _LINE.findall(text):
        for declarator in declarators.split(','):
            name, value = (part.strip() for part in declarator.split('=', 1))
            m = _VALUE.match(value)
            assert m, '%s: %s = %s is not a value this reader knows' % (rel, name, value)
            terms = [names[t] if t.startswith('k') else int(t, 0) for t in m.group(1, 3) if t]
            names[name] = terms[0] if len(terms) == 1 else (
                terms[0] | terms[1] if m.group(2) == '|' else terms[0] + terms[1])
    return names


def _load():
    spaces, symbols = {}, {}
    for space, rel in _MAPS:
        names = _read(rel)
        for name in names:
            assert name not in symbols, '%s is named in two maps' % name
        symbols.update(names)
        spaces[space] = types.SimpleNamespace(**names)
    return spaces, symbols


_SPACES, SYMBOLS = _load()
rom, ram, port = _SPACES['rom'], _SPACES['ram'], _SPACES['port']
