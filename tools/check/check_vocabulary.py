#!/usr/bin/env python3
"""Checks that the game names every address once.

- game/ram_map.h: no work-RAM address ($FF0000-$FFFFFF, a sign-extended long
  counts as its 24-bit address) or battery-RAM address ($200000-$20FFFF) is
  given by a literal to two constants. A second name for a field is written
  as an alias of the first (`constexpr auto kAlias = kField;`) with a
  comment on its line or the line above that says why it exists.
- game/rom_map.h: no cartridge address is given to two constants; an alias
  follows the same rule as in the RAM map.
- runtime/bus/guest_ports.h (port::): no port address is given to two constants.
- Every other source under game/ defines no cartridge address of its own: a
  constexpr integer whose value starts with a six-digit literal below
  $200000 (the way every ROM address is written) belongs in game/rom_map.h.
- Nor does it write by a literal an address one of the three maps names,
  whatever its number of digits: not as a constexpr integer's value and not
  as the operand of AbsW, AbsL or PcDisp or the immediate of an address
  register's MOVEA, ADDA, SUBA or CMPA. A literal of five or more digits is
  read as the address it is (a sign-extended long as its 24 bits, so
  0x00022392 is $022392 and 0xFFFFB016 is $FFB016); one of four digits or
  fewer from $8000 up as the work-RAM address an absolute short gives it
  ($B016 is $FFB016). The map's name is written instead
  (`ram::kPlaneTable & 0xFFFF` where the routine takes the short form).
- game/object_record.h names the fields of the object record (obj::). A
  constant elsewhere under game/ (the RAM map too) that holds one of its
  offsets is a second name for that field when its line ties it to the
  record: it has the field's own name, its name begins with kObject (a
  count, named ...Count or kObjects, aside) or its comment names the
  field_object_record.

A break is printed as "file:line: ..." and the script exits with 1.

usage: check_vocabulary.py [ROOT]   (ROOT defaults to the repository folder)
"""
import os
import re
import sys

RAM_MAP = 'game/ram_map.h'
PORT_MAP = 'runtime/bus/guest_ports.h'
ROM_MAP = 'game/rom_map.h'
OBJECT_RECORD = 'game/object_record.h'
CARTRIDGE_END = 0x200000

INTEGER = r'(?:std::)?(?:u?int(?:8|16|32|64)_t|int|unsigned|long|auto)'
# One declarator of a constexpr line: name and initializer up to , or ;
DEFINITION = re.compile(r'^\s*(?:static\s+)?(?:inline\s+)?constexpr\s+' + INTEGER + r'\s+(.*)$')
DECLARATOR = re.compile(r'(k\w+)\s*=\s*([^,;]+)')
LITERAL = re.compile(r'^\(?\s*0x([0-9A-Fa-f]+)\b')
ALIAS = re.compile(r'^(?:rom::|ram::)?(k\w+)\s*$')
OR_LONG = re.compile(r'^0xFF000000\s*\|\s*(k\w+)\s*$')


def strip_comment(line):
    return line.split('//', 1)[0]


def declarators(line):
    """(name, initializer) of each constant a constexpr line defines."""
    m = DEFINITION.match(strip_comment(line))
    if not m:
        return []
    return [(d.group(1), d.group(2).strip()) for d in DECLARATOR.finditer(m.group(1))]


def literal_value(init):
    """The value of an initializer that is a hex literal alone, else None."""
    literal = LITERAL.match(init)
    return int(literal.group(1), 16) if literal and init == literal.group(0).strip() else None


def has_comment(lines, i):
    return '//' in lines[i] or (i > 0 and lines[i - 1].lstrip().startswith('//'))


def check_map(root, rel, in_range, what):
    """A map's literal addresses must be unique; aliases must say why."""
    path = os.path.join(root, rel)
    if not os.path.exists(path):
        return ['%s:1: the %s is missing' % (rel, what)]
    lines = open(path, encoding='utf-8').read().split('\n')
    first = {}  # address -> (name, line)
    names = set()
    breaks = []
    for i, line in enumerate(lines):
        for name, init in declarators(line):
            names.add(name)
            value = literal_value(init)
            if value is not None:
                address = value & 0xFFFFFF
                if not in_range(value):
                    continue
                if address in first:
                    breaks.append('%s:%d: %s names $%06X, already %s (line %d): write it as '
                                  '"constexpr auto %s = %s;  // why"' %
                                  (rel, i + 1, name, address, first[address][0],
                                   first[address][1], name, first[address][0]))
                else:
                    first[address] = (name, i + 1)
                continue
            alias = ALIAS.match(init) or OR_LONG.match(init)
            if alias and alias.group(1) in names and not has_comment(lines, i):
                breaks.append('%s:%d: %s is a second name for %s without a comment saying why' %
                              (rel, i + 1, name, alias.group(1)))
    return breaks


def is_ram(value):
    return 0xFF0000 <= (value & 0xFFFFFF) and (value <= 0xFFFFFF or value >= 0xFFFF0000)


def is_battery(value):
    return 0x200000 <= value <= 0x20FFFF


def is_ram_or_battery(value):
    return is_ram(value) or is_battery(value)


def is_rom(value):
    return value < CARTRIDGE_END


def is_port(value):
    return 0xA00000 <= value <= 0xDFFFFF


def game_lines(root, skip):
    """(file, line number, line) of every line of the sources under game/
    but the files in `skip`."""
    for folder, dirs, files in os.walk(os.path.join(root, 'game')):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h', '.c', '.inc')):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, '/')
            if rel in skip:
                continue
            for i, line in enumerate(open(path, encoding='utf-8', errors='replace')):
                yield rel, i + 1, line


def game_constants(root, skip):
    """(file, line number, line, name, initializer) of every constant defined
    in the sources under game/ but the file `skip`."""
    for rel, number, line in game_lines(root, (skip,)):
        for const, init in declarators(line):
            yield rel, number, line, const, init


def local_rom_constants(root):
    """Cartridge addresses defined outside rom_map.h."""
    breaks = []
    for rel, number, line, const, init in game_constants(root, ROM_MAP):
        m = re.match(r'^\(?\s*0x([0-9A-Fa-f]{6})\b', init)
        if m and int(m.group(1), 16) < CARTRIDGE_END:
            breaks.append('%s:%d: %s = $%s is a cartridge address: name it in %s' %
                          (rel, number, const, m.group(1).upper(), ROM_MAP))
    return breaks


def map_names(root, rel, namespace, in_range):
    """{24-bit address: 'namespace::kName'} of the addresses a map defines
    by literals (its other constants are counts and values)."""
    path = os.path.join(root, rel)
    names = {}
    if not os.path.exists(path):
        return names
    for line in open(path, encoding='utf-8'):
        for name, init in declarators(line):
            value = literal_value(init)
            if value is not None and in_range(value):
                names.setdefault(value & 0xFFFFFF, '%s::%s' % (namespace, name))
    return names


def address_of(digits):
    """The address a hex literal's digits give: five or more as written (a
    sign-extended long as its 24 bits), four or fewer from $8000 up as an
    absolute short's work-RAM address, None below."""
    value = int(digits, 16)
    if len(digits) <= 4:
        return 0xFF0000 | value if value >= 0x8000 else None
    return value & 0xFFFFFF if value >= 0xFF000000 else value


# A literal where the routine takes an address: an operand of these forms,
# or the immediate an address register receives.
OPERAND = re.compile(r'\b(?:AbsW|AbsL|PcDisp)\(\s*0x([0-9A-Fa-f]+)u?\b|'
                     r'\b(?:movea|adda|suba|cmpa)<\w>\(\s*Imm\(\s*0x([0-9A-Fa-f]+)u?\b')
HEX = re.compile(r'\b0x([0-9A-Fa-f]+)u?\b')


def mapped_literals(root):
    """Literals in game/ that spell an address one of the maps names."""
    names = {}
    for rel, namespace, in_range in ((PORT_MAP, 'port', is_port), (ROM_MAP, 'rom', is_rom),
                                     (RAM_MAP, 'ram', is_ram_or_battery)):
        names.update(map_names(root, rel, namespace, in_range))
    breaks = []
    for rel, number, line in game_lines(root, (RAM_MAP, ROM_MAP)):
        code = strip_comment(line)
        found = [m.group(1) or m.group(2) for m in OPERAND.finditer(code)]
        for _, init in declarators(line):
            found += [m.group(1) for m in HEX.finditer(init)]
        for digits in found:
            address = address_of(digits)
            if address is not None and address in names and address >= 0x100:
                breaks.append('%s:%d: 0x%s is $%06X, already %s: write the map\'s name' %
                              (rel, number, digits, address, names[address]))
    return breaks


def object_fields(root):
    """The object record's offsets as {value: [names]}, or None without the header."""
    path = os.path.join(root, OBJECT_RECORD)
    if not os.path.exists(path):
        return None
    fields = {}
    for m in re.finditer(r'^constexpr\s+int32_t\s+(k\w+)\s*=\s*(\d+)\s*;', open(path).read(), re.M):
        fields.setdefault(int(m.group(2)), []).append(m.group(1))
    return fields


def tied_to_the_record(name, line, fields):
    if name in fields:
        return True
    if name.startswith('kObject') and not (name.endswith('Count') or name == 'kObjects'):
        return True
    return 'field_object_record' in line.split('//', 1)[1] if '//' in line else False


def record_second_names(root):
    """Object-record offsets named outside object_record.h."""
    fields = object_fields(root)
    if fields is None:
        return ['%s:1: the object record is missing' % OBJECT_RECORD]
    breaks = []
    for rel, number, line, const, init in game_constants(root, OBJECT_RECORD):
        m = re.match(r'^(0x[0-9A-Fa-f]+|\d+)$', init)
        if not m or int(m.group(1), 0) not in fields:
            continue
        value = int(m.group(1), 0)
        if tied_to_the_record(const, line, set(fields[value])):
            field = fields[value][-1]
            what = 'size' if field == 'kRecordSize' else '+%d' % value
            breaks.append('%s:%d: %s = %d is the object record\'s %s, already obj::%s in %s' %
                          (rel, number, const, value, what, field, OBJECT_RECORD))
    return breaks


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    breaks = check_map(root, RAM_MAP, is_ram_or_battery, 'RAM map')
    breaks += check_map(root, ROM_MAP, is_rom, 'ROM map')
    breaks += check_map(root, PORT_MAP, is_port, 'port map')
    breaks += local_rom_constants(root)
    breaks += mapped_literals(root)
    breaks += record_second_names(root)
    for b in breaks:
        print(b)
    if breaks:
        print('check_vocabulary: %d break(s)' % len(breaks))
        return 1
    print('check_vocabulary: every address has one name')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
