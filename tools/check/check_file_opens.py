#!/usr/bin/env python3
"""Lists every plain file open of the program and fails on each one.

A file the user or a folder can hold (settings, scripts, states, replays,
themes, lists) is opened through the regular-file helpers of base/file_open.h
(base_open_regular, base_fopen_regular, base_read_regular_file): they never
block on a FIFO or read a device or folder as a file, and they name the path
and the reason. Every `fopen`, `freopen`, `std::ifstream`, `std::ofstream` and
`std::fstream` in the product folders is printed as
"file:line: <call> opens a file without the regular-file helpers of base/"
and the script exits with 1. base/file_open.cpp itself, which implements the
helpers, is not checked.

usage: check_file_opens.py [ROOT]   (ROOT defaults to the repository folder)
"""
import os
import re
import sys

PRODUCT = ('app', 'audio', 'base', 'game', 'input', 'launcher', 'mods', 'runtime', 'state',
           'video', 'z80_pages')
SUFFIXES = ('.c', '.cc', '.cpp', '.h', '.hpp', '.inc')
HELPERS = ('base/file_open.cpp',)
PLAIN = re.compile(r'(?<![\w:])(?:std::)?(fopen|fopen64|freopen)\s*\(|'
                   r'\b(?:std::)?(ifstream|ofstream|fstream)\b')


def code_of(line):
    """The line without its // comment and without string literals."""
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    at = line.find('//')
    return line if at < 0 else line[:at]


def plain_opens(root):
    """(relative path, line number, call) of every plain open in the product."""
    found = []
    for top in PRODUCT:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, '/')
                if rel in HELPERS:
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    in_block = False
                    for number, line in enumerate(f, 1):
                        if in_block:
                            if '*/' not in line:
                                continue
                            line = line.split('*/', 1)[1]
                            in_block = False
                        if '/*' in line and '*/' not in line.split('/*', 1)[1]:
                            line = line.split('/*', 1)[0]
                            in_block = True
                        for m in PLAIN.finditer(code_of(line)):
                            found.append((rel, number, m.group(1) or m.group(2)))
    return sorted(found)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = plain_opens(root)
    for rel, number, call in found:
        print('%s:%d: %s opens a file without the regular-file helpers of base/' %
              (rel, number, call))
    if found:
        return 1
    print('check_file_opens: every file open goes through base/file_open.h')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
