#!/usr/bin/env python3
"""Which of the game's routines run: every test program and the scripted
runs of the routine census build (a build configured with
-DTVXQ77_ROUTINE_CENSUS=ON and built with its tests) list the routines they
entered; this runs the tests (everything but e2e_*) and the scripted runs
(e2e_*) of BUILD with the census on and prints how many of the routine
table's routines ran in each, naming every routine no test ran. The status
is 1 when one did not.

usage: routine_census.py BUILD [-j N]
"""
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True


def routines(build):
    """The addresses of the routine table the game library was built with."""
    path = os.path.join(build, 'game', 'dispatch_table.cpp')
    with open(path) as f:
        return sorted({int(a, 16) for a in re.findall(r'\{0x([0-9A-F]{6}), 0, func_', f.read())})


def symbols(program, cache={}):
    """{address from the image's start: routine address} of PROGRAM's func_
    symbols."""
    if program not in cache:
        out = subprocess.run(['nm', '--defined-only', program], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, universal_newlines=True).stdout
        start, funcs = 0, {}
        for line in out.splitlines():
            parts = line.split()
            if len(parts) != 3:
                continue
            if parts[2] == '__executable_start':
                start = int(parts[0], 16)
            m = re.fullmatch(r'func_([0-9A-F]{6})', parts[2])
            if m and parts[1] in 'Tt':
                funcs[int(parts[0], 16)] = int(m.group(1), 16)
        cache[program] = {a - start: r for a, r in funcs.items()}
    return cache[program]


def census(build, selection, jobs):
    """The routine addresses the ctest selection's programs entered."""
    with tempfile.TemporaryDirectory(prefix='routine_census.') as out:
        env = dict(os.environ, TVXQ77_ROUTINE_CENSUS_DIR=out,
                   SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
        run = subprocess.run(['ctest', '--test-dir', build, '-j', str(jobs)] + selection,
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             universal_newlines=True)
        summary = [line for line in run.stdout.splitlines() if 'tests passed' in line]
        seen = set()
        for name in os.listdir(out):
            with open(os.path.join(out, name)) as f:
                program = None
                for line in f:
                    line = line.strip()
                    if line.startswith('/'):
                        program = symbols(line)
                    elif line and program is not None:
                        r = program.get(int(line, 16))
                        if r is not None:
                            seen.add(r)
        return seen, (summary[0] if summary else run.stdout[-2000:]), run.returncode


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != '-j'):
        print(__doc__, file=sys.stderr)
        return 2
    build = argv[1]
    jobs = int(argv[3]) if len(argv) == 4 else 6
    table = routines(build)
    tested, tests_summary, tests_status = census(build, ['-E', '^e2e_'], jobs)
    played, runs_summary, runs_status = census(build, ['-R', '^e2e_'], jobs)
    never = [a for a in table if a not in tested]
    print('routines in the table: %d' % len(table))
    print('run by a test: %d (tests: %s)' % (len(table) - len(never), tests_summary))
    print('run in the scripted runs: %d (runs: %s)' % (len(set(table) & played), runs_summary))
    for a in never:
        print('no test runs func_%06X' % a)
    if tests_status or runs_status:
        print('a test failed in the census build; the figures count what ran')
    return 1 if never else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
