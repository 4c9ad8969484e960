#!/usr/bin/env python3
"""Runs two builds' google-benchmark executables in turns and prints each
benchmark's counters as medians of the rounds, with the second build's
figure over the first's. With --program-a and --program-b, one benchmark
executable (given twice) times two tvxq77 programs instead
(TVXQ77_BENCH_PROGRAM, which the frame bench reads).

Speed figures of two builds compare only when both ran under the same load:
run them one after the other, round after round, on one pinned core, e.g.
    taskset -c 5 bench/app/interleave_bench.py \\
        REF/build/bench/app/tvxq_frame_bench build/bench/app/tvxq_frame_bench \\
        --filter 'Stretch' --rounds 5

usage: interleave_bench.py REFERENCE PROGRAM [--filter REGEX] [--rounds N]
                           [--counters NAME,...] [--program-a EXE --program-b EXE]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def one_round(bench, regex, program):
    env = dict(os.environ)
    if program:
        env['TVXQ77_BENCH_PROGRAM'] = os.path.abspath(program)
    out = subprocess.run([bench, '--benchmark_filter=' + regex, '--benchmark_format=json'],
                         capture_output=True, text=True, env=env)
    if out.returncode != 0:
        sys.exit('interleave_bench: %s failed:\n%s' % (bench, out.stderr[-2000:]))
    figures = {}
    for b in json.loads(out.stdout)['benchmarks']:
        if b.get('error_occurred'):
            sys.exit('interleave_bench: %s: %s' % (b['name'], b.get('error_message')))
        row = {k: v for k, v in b.items() if isinstance(v, (int, float))
               and k not in ('iterations', 'repetitions', 'repetition_index', 'threads',
                             'family_index', 'per_family_instance_index')}
        figures[b['name']] = row
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('reference')
    ap.add_argument('program')
    ap.add_argument('--filter', default='.')
    ap.add_argument('--rounds', type=int, default=5)
    ap.add_argument('--counters', default='', help='the counters to print (default: all)')
    ap.add_argument('--program-a', default='')
    ap.add_argument('--program-b', default='')
    o = ap.parse_args()
    rounds = {'reference': [], 'program': []}
    for r in range(o.rounds):
        for side, bench, program in (('reference', o.reference, o.program_a),
                                     ('program', o.program, o.program_b)):
            rounds[side].append(one_round(bench, o.filter, program))
        sys.stderr.write('round %d of %d done\n' % (r + 1, o.rounds))
    wanted = [c for c in o.counters.split(',') if c]
    for name in rounds['reference'][0]:
        print(name)
        for counter in rounds['reference'][0][name]:
            if wanted and counter not in wanted:
                continue
            a = statistics.median(x[name][counter] for x in rounds['reference'])
            b = statistics.median(x[name][counter] for x in rounds['program'])
            ratio = '%.3f' % (b / a) if a else '-'
            print('  %-16s reference %12.3f  program %12.3f  ratio %s' % (counter, a, b, ratio))
    return 0


if __name__ == '__main__':
    sys.exit(main())
