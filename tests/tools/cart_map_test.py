#!/usr/bin/env python3
"""The cartridge maker's map reader against the headers it reads: every
constant of game/rom_map.h, game/ram_map.h and runtime/bus/guest_ports.h that the
vocabulary check sees is there with its value (aliases as their field's), a
listing assembles the map's names, and no module of tools/cart gives a
mapped address a second name by a literal: a long one anywhere (a constant,
a table's entry, a term of a sum), the absolute short form of a work-RAM
field as a constant, or an address in the code of a 68000 listing ($FFFF.w,
$FFFFFF).

usage: cart_map_test.py REPOSITORY
"""
import ast
import glob
import os
import re
import sys

# An address a listing's code spells: an absolute short operand, or a number
# of five digits or more (an absolute long operand or an address immediate).
LISTING_ADDRESS = re.compile(r'\$([0-9A-Fa-f]{4})\.[wW]\b|\$([0-9A-Fa-f]{5,8})\b')


def main(root):
    sys.path.insert(0, os.path.join(root, 'tools', 'cart'))
    sys.path.insert(0, os.path.join(root, 'tools', 'check'))
    sys.dont_write_bytecode = True
    import asm68k
    import check_vocabulary
    import game_map
    failures = []
    spaces = {'game/rom_map.h': (game_map.rom, check_vocabulary.is_rom),
              'game/ram_map.h': (game_map.ram, check_vocabulary.is_ram_or_battery),
              'runtime/bus/guest_ports.h': (game_map.port, check_vocabulary.is_port)}
    addresses = {}
    for rel, (space, in_range) in spaces.items():
        seen = 0
        for line in open(os.path.join(root, rel), encoding='utf-8'):
            for name, init in check_vocabulary.declarators(line):
                seen += 1
                if not hasattr(space, name):
                    failures.append('%s: %s is not read' % (rel, name))
                    continue
                value = getattr(space, name)
                if init.startswith('0x') and init == init.split()[0]:
                    if value != int(init, 16):
                        failures.append('%s: %s reads as %#x' % (rel, name, value))
        if seen < 10:
            failures.append('%s: only %d constants found' % (rel, seen))
        # Every address the map names as the reader has it (a constant
        # written over two lines too), a field before its aliases.
        for name, value in vars(space).items():
            if in_range(value) and value >= 0x100:
                addresses.setdefault(value & 0xFFFFFF, name)
    if game_map.ram.kBracketScroll != game_map.ram.kShownRound:
        failures.append('an alias does not read as its field')
    words = asm68k.Listing(0x1000, 'LEA kTeamTable,A0\nTST.W kFrameCounter.w',
                           game_map.SYMBOLS).words
    expected = asm68k.Listing(0x1000, 'LEA $%X,A0\nTST.W $%X.w' % (
        game_map.rom.kTeamTable, game_map.ram.kFrameCounter & 0xFFFF)).words
    if words != expected:
        failures.append('the map names assemble to %s, not %s' % (words, expected))
    for path in sorted(glob.glob(os.path.join(root, 'tools', 'cart', '*.py'))):
        source = open(path, encoding='utf-8').read()
        tree = ast.parse(source)
        lines = source.encode('utf-8').split(b'\n')
        # A short literal reads as an address only where it stands alone as
        # a constant: in tables and sums it is a word, a mask or a VRAM address.
        constants = {id(node.value) for node in tree.body
                     if isinstance(node, ast.Assign) and isinstance(node.value, ast.Constant)}
        for node in ast.walk(tree):
            if not (isinstance(node, ast.Constant) and type(node.value) is int):
                continue
            # a number is written on one line; the offsets count bytes
            literal = lines[node.lineno - 1][node.col_offset:node.end_col_offset].decode()
            if not literal.startswith('0x') or (len(literal) <= 6 and id(node) not in constants):
                continue
            # the vocabulary check's reading of a literal's digits
            address = check_vocabulary.address_of(literal[2:])
            if address in addresses:
                failures.append('%s:%d: %s is %s of the maps: write its name' % (
                    os.path.relpath(path, root), node.lineno, literal, addresses[address]))
        docstrings = {id(node.body[0].value) for node in ast.walk(tree)
                      if isinstance(node, (ast.Module, ast.FunctionDef, ast.ClassDef)) and
                      ast.get_docstring(node) is not None}
        for node in ast.walk(tree):
            if not (isinstance(node, ast.Constant) and type(node.value) is str) or \
                    id(node) in docstrings:
                continue
            for n, line in enumerate(node.value.split('\n')):
                for m in LISTING_ADDRESS.finditer(line.split(';', 1)[0]):
                    address = check_vocabulary.address_of(m.group(1) or m.group(2))
                    if address in addresses:
                        failures.append('%s:%d: %s is %s of the maps: write its name' % (
                            os.path.relpath(path, root), node.lineno + n, m.group(0),
                            addresses[address]))
    for f in failures:
        print(f)
    print('%d failure(s)' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
