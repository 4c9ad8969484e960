#!/usr/bin/env python3
"""The vocabulary check on small trees: a second literal name for an address
in a map (battery RAM and ports too), an alias without its reason, a
cartridge address defined outside the ROM map, a mapped address written by a
literal of any digit count and an object-record field named outside its
header are each named with file and line; aliases with a reason, other
folders, values that are no addresses and other records' fields pass.

usage: check_vocabulary_test.py PATH/TO/check_vocabulary.py
"""
import os
import subprocess
import sys
import tempfile

RAM_HEAD = ['#pragma once', 'namespace ram {', 'constexpr uint32_t kFrameCounter = 0xFFB016;',
            'constexpr uint32_t kBallSpot = 0xFFDC82;  // ball_spot',
            'constexpr uint32_t kBatteryTeamFields = 0x200483;',
            'constexpr uint32_t kValidSignature = 0x000E33A6;  // a value, no address']
ROM_HEAD = ['#pragma once', 'namespace rom {', 'constexpr uint32_t kTeamTable = 0x0024D8;',
            'constexpr uint32_t kResetRoutine = 0x000200;',
            'constexpr uint32_t kVblankHandler = 0x022392;']
PORT_HEAD = ['#pragma once', 'namespace port {', 'constexpr uint32_t kVdpData = 0xC00000;',
             'constexpr uint32_t kVdpHvCounter = 0xC00008;']
OBJ_HEAD = ['#pragma once', 'namespace obj {', 'constexpr int32_t kRecordSize = 128;',
            'constexpr int32_t kAlong = 36;', 'constexpr int32_t kQueue = 74;  // behaviour_queue',
            'constexpr int kSlotEntered = 1;  // a bit, not an offset']

# (case, file, added lines, the added line that breaks or None)
CASES = [
    ('distinct RAM fields', 'game/ram_map.h', ['constexpr uint32_t kPlayClock = 0xFFB018;'], None),
    ('a second literal name', 'game/ram_map.h', ['constexpr uint32_t kSpot = 0xFFDC82;'], 0),
    ('two names on one line', 'game/ram_map.h',
     ['constexpr uint32_t kA = 0xFFB140, kB = 0xFFB140;'], 0),
    ('the sign-extended long of a field', 'game/ram_map.h',
     ['constexpr uint32_t kCounterLong = 0xFFFFB016;'], 0),
    ('an alias with its reason', 'game/ram_map.h',
     ['constexpr auto kMarkerSpot = kBallSpot;  // the markers\' name'], None),
    ('an alias with its reason above', 'game/ram_map.h',
     ['// the season screens\' name', 'constexpr auto kScreenCounter = kFrameCounter;'], None),
    ('an alias without a reason', 'game/ram_map.h', ['constexpr auto kCounter = kFrameCounter;'], 0),
    ('record offsets are no addresses', 'game/ram_map.h',
     ['constexpr uint32_t kEntry = 0;', 'constexpr uint32_t kCursor = 0;'], None),
    ('a second ROM name', 'game/rom_map.h', ['constexpr uint32_t kTeams = 0x0024D8;'], 0),
    ('a ROM alias without a reason', 'game/rom_map.h', ['constexpr auto kTeams = kTeamTable;'], 0),
    ('a local ROM table', 'game/field/rom_01cfd8_frame.cpp',
     ['constexpr uint32_t kBehaviourHandlerTable = 0x0A8330;'], 0),
    ('a local ROM table in a function', 'game/text/rom_0131c2_a.cpp',
     ['    static constexpr uint32_t kWidths = 0x0A8294 - 32;'], 0),
    ('a local work-RAM bound', 'game/text/rom_0131c2_b.cpp',
     ['constexpr uint32_t kEnd = 0xFFE8C2;'], None),
    ('a mask', 'game/text/rom_0131c2_c.cpp', ['constexpr uint16_t kMask = 0x7FFF;'], None),
    ('the ROM map\'s names', 'game/text/rom_0131c2_d.cpp',
     ['constexpr uint32_t kTable = rom::kTeamTable + 4;'], None),
    # Battery RAM, the ports and every digit count.
    ('a second name for a battery address', 'game/ram_map.h',
     ['constexpr uint32_t kTeamSaves = 0x200483;'], 0),
    ('a second port name', 'runtime/bus/guest_ports.h',
     ['constexpr uint32_t kData = 0xC00000;'], 0),
    ('a local battery address', 'game/flow/rom_000200.cpp',
     ['constexpr uint32_t kTeamSaves = 0x200483;  // 80 records'], 0),
    ('a local port', 'game/frontend/rom_02328a_a.cpp', ['constexpr uint32_t kVdpData = 0xC00000;'], 0),
    ('a port read by a literal', 'game/field/rom_020db4_a.cpp',
     ['    and_<B>(AbsL(0xC00008), Dn(1));'], 0),
    ('a cartridge address in eight digits', 'game/season_records/rom_019752_a.cpp',
     ['constexpr uint32_t kGameVblank = 0x00022392;'], 0),
    ('a work-RAM field as a short address', 'game/frontend/rom_02328a_b.cpp',
     ['constexpr uint16_t kFirst = 0xB016;  // the counter\'s low word'], 0),
    ('a short address into an address register', 'game/library/rom_01bf1e_a.cpp',
     ['    movea<W>(Imm(0xB016), An(2));'], 0),
    ('a short address in an operand', 'game/library/rom_01bf1e_b.cpp',
     ['    move<W>(AbsW(0xFFFFB016), Dn(2));'], 0),
    ('the same digits as data', 'game/library/rom_01bf1e_c.cpp',
     ['    mulu(Imm(0xB016), Dn(0));', 'constexpr uint16_t kCodeLastTwo = 0x0200;'], None),
    ('an address no map names', 'game/library/rom_01bf1e_d.cpp',
     ['constexpr uint32_t kStatus = 0xC00004;', '    lea(PcDisp(0x00EE3D), An(0));'], None),
    ('a value the RAM map keeps', 'game/setup_menu/rom_014b46_a.cpp',
     ['constexpr uint32_t kSignature = 0x000E33A6;'], None),
    ('the maps\' names', 'game/frontend/rom_02328a_c.cpp',
     ['    movea<W>(Imm(ram::kFrameCounter & 0xFFFF), An(2));',
      '    lea(AbsL(ram::kBatteryTeamFields), An(0));'], None),
    ('a test fixture', 'tests/game/text/text_test.cpp', ['constexpr uint32_t kAt = 0x030000;'], None),
    # The object record's fields are named in object_record.h alone.
    ('a record field in the RAM map', 'game/ram_map.h',
     ['constexpr uint32_t kObjectQueue = 74;  // behaviour queue'], 0),
    ('the record size in the RAM map', 'game/ram_map.h', ['constexpr uint32_t kObjectRecordSize = 128;'],
     0),
    ('a field under its own name', 'game/rules/rom_01a098_a.cpp', ['constexpr int16_t kAlong = 36;'],
     0),
    ('a field its comment ties to the record', 'game/selection/rom_00f5c6_a.cpp',
     ['constexpr int32_t kPosition = 36;  // field_object_record: along the field'], 0),
    ('another record\'s field of the same offset', 'game/ram_map.h',
     ['constexpr uint32_t kTeamPersonnel = 74;  // team_record: the personnel word'], None),
    ('a count of objects', 'game/rules/rom_01a098_b.cpp',
     ['constexpr uint16_t kObjectCount = 36;', 'constexpr int kObjects = 74;'], None),
    ('a bit number is no offset', 'game/field/rom_01cfd8_a.cpp',
     ['constexpr int kObjectBit = 1;'], None),
    ('the record\'s names', 'game/field/rom_01cfd8_b.cpp',
     ['constexpr int32_t kBehind = obj::kAlong + 2;'], None),
]


def run(script, files):
    with tempfile.TemporaryDirectory() as root:
        for rel, lines in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write('\n'.join(lines) + '\n')
        done = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
        return done.returncode, [l.split(' ')[0] for l in done.stdout.splitlines()
                                 if l.startswith(('game/', 'tests/', 'runtime/'))]


def main(script):
    failures = 0
    for case, rel, added, breaking in CASES:
        files = {'game/ram_map.h': list(RAM_HEAD), 'game/rom_map.h': list(ROM_HEAD),
                 'runtime/bus/guest_ports.h': list(PORT_HEAD),
                 'game/object_record.h': list(OBJ_HEAD)}
        files.setdefault(rel, [])
        first = len(files[rel]) + 1
        files[rel] += added
        status, named = run(script, files)
        expected = [] if breaking is None else ['%s:%d:' % (rel, first + breaking)]
        if status != (0 if breaking is None else 1) or named != expected:
            print('%s: exit %d, named %s, expected %s' % (case, status, named, expected))
            failures += 1
    status, named = run(script, {'game/ram_map.h': RAM_HEAD, 'runtime/bus/guest_ports.h': PORT_HEAD,
                                 'game/object_record.h': OBJ_HEAD})
    if status != 1 or named != ['game/rom_map.h:1:']:
        print('a missing ROM map: exit %d, named %s' % (status, named))
        failures += 1
    print('%d of %d cases failed' % (failures, len(CASES) + 1))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
