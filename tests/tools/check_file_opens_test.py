#!/usr/bin/env python3
"""tools/check_file_opens.py: the tree passes, and each plain open is named.

usage: check_file_opens_test.py CHECK_FILE_OPENS ROOT
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    # (source text, the calls the check must name)
    ('FILE *f = std::fopen(path, "rb");\n', ['fopen']),
    ('FILE *f = fopen(path, "wb");\n', ['fopen']),
    ('std::ifstream in(path);\nstd::ofstream out(path);\n', ['ifstream', 'ofstream']),
    ('FILE *f = base_fopen_regular(path, "rb");\n', []),
    ('// std::fopen(path) in a comment\nputs("fopen(x)");\n', []),
    ('/* std::ifstream\n   in a block */ int x;\n', []),
]


def main(argv):
    tool, root = argv[1], argv[2]
    failures = []
    done = subprocess.run([sys.executable, tool, root], capture_output=True, text=True)
    if done.returncode != 0:
        failures.append('the tree has plain opens:\n' + done.stdout)
    for text, calls in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, 'app'))
            with open(os.path.join(tmp, 'app', 'x.cpp'), 'w') as f:
                f.write(text)
            done = subprocess.run([sys.executable, tool, tmp], capture_output=True, text=True)
            named = [line.split(': ')[1].split(' ')[0] for line in done.stdout.splitlines()
                     if line.startswith('app/x.cpp:')]
            if named != calls or (done.returncode != 0) != bool(calls):
                failures.append('%r: named %r (status %d), expected %r' %
                                (text, named, done.returncode, calls))
    for f in failures:
        print('check_file_opens_test: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
