#!/usr/bin/env python3
"""Holds a build's output to a reference build's, for a change meant to make
the program faster and nothing else.

Both programs play the same runs on the same cartridge (the synthetic one
the tests build, its CRC forged to the builds' constant):
- startup: the start-up and restart sequences, no pads (FRAMES frames);
- menu: the scripted game (SCRIPT, tests/e2e/scripts/whole_game.pads) to
  the set-up menu, then its selection bar moved down and up;
- play: the whole scripted game, to its EXIT.
Each run goes at benchmark speed with a picture hash per frame
(--hash-frames 1), a WAV capture (--wav) and the feedback replay recorded.
The runs must give, byte for byte: every frame's picture hash, the
benchmark line's state digests, every line of the replay log but its BUILD
line (the executable's own fingerprint) with its snapshot sidecar, and the
WAV file. The first difference of each kind is printed; the exit status is
1 when anything differs.

usage: compare_runs.py REFERENCE PROGRAM CARTRIDGE SCRIPT WORKDIR
                       [--runs startup,menu,play] [--frames N]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys

MENU_MARK = 'DUMP_RAM screen_setup_menu.bin'
MENU_PADS = 'PLAYER 1\nPRESS DOWN 2\nWAIT 40\nPRESS UP 2\nWAIT 40\n'
PLAY_LIMIT = 80000  # frames the whole game may take


def scripts(script, workdir):
    """The input script of each run kind (None: no script) and its frame
    limit."""
    with open(script) as f:
        lines = f.read().splitlines()
    if MENU_MARK not in lines:
        sys.exit('compare_runs: %s has no line %r' % (script, MENU_MARK))
    menu = os.path.join(workdir, 'menu.pads')
    with open(menu, 'w') as f:
        f.write('\n'.join(lines[:lines.index(MENU_MARK) + 1]) + '\n' + MENU_PADS * 12 +
                'EXIT 0\n')
    return {'menu': (menu, PLAY_LIMIT), 'play': (os.path.abspath(script), PLAY_LIMIT)}


def run(program, cart, kind, script, frames, home):
    """Runs PROGRAM once; returns (what to compare, a description of the
    run's end)."""
    if os.path.isdir(home):
        shutil.rmtree(home)
    os.makedirs(home)
    wav = os.path.join(home, 'run.wav')
    args = [program, '--hash-frames', '1', '--wav', wav, '--benchmark', str(frames)]
    if script:
        args += ['--input-script', script]
    env = dict(os.environ, GENESIS_USER_DIR=home, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy')
    env.pop('GENESIS_REPLAY_RECORD', None)
    result = subprocess.run(args + [cart], env=env, cwd=home, capture_output=True, text=True)
    out = {'status': [str(result.returncode)]}
    out['frame hashes'] = re.findall(r'^\[FBHASH\] .*$', result.stdout, re.M)
    line = re.search(r'KORVANE_BENCHMARK (\{.*\})', result.stdout + result.stderr)
    bench = json.loads(line.group(1)) if line else {}
    out['state digests'] = ['%s=%s' % (k, bench.get(k)) for k in
                            ('frames', 'state_fnv1a64', 'audio_state_fnv1a64')]
    log = os.path.join(home, 'logs', 'TVXQ77-feedback.replay')
    if os.path.exists(log):
        with open(log, errors='replace') as f:
            out['replay log'] = [l for l in f.read().splitlines() if not l.startswith('BUILD ')]
    else:
        out['replay log'] = ['(no replay log)']
    for name, path in (('replay sidecar', log + '.sav'), ('WAV', wav)):
        if os.path.exists(path):
            with open(path, 'rb') as f:
                data = f.read()
            out[name] = [data[i:i + 4096].hex() for i in range(0, len(data), 4096)]
        else:
            out[name] = ['(no file)']
    return out, 'status %d, %d frame hashes' % (result.returncode, len(out['frame hashes']))


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i, x[:200], y[:200]
    if len(a) != len(b):
        return min(len(a), len(b)), '(%d entries)' % len(a), '(%d entries)' % len(b)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('reference')
    ap.add_argument('program')
    ap.add_argument('cartridge')
    ap.add_argument('script')
    ap.add_argument('workdir')
    ap.add_argument('--runs', default='startup,menu,play')
    ap.add_argument('--frames', type=int, default=1500, help='frames of the start-up run')
    o = ap.parse_args()
    os.makedirs(o.workdir, exist_ok=True)
    kinds = scripts(o.script, o.workdir)
    kinds['startup'] = (None, o.frames)
    cart = os.path.abspath(o.cartridge)
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for kind in o.runs.split(','):
            if kind not in kinds:
                sys.exit('compare_runs: no run kind %r' % kind)
            script, frames = kinds[kind]
            for side, program in (('reference', o.reference), ('program', o.program)):
                home = os.path.join(os.path.abspath(o.workdir), '%s-%s' % (kind, side))
                jobs[kind, side] = pool.submit(run, os.path.abspath(program), cart, kind, script,
                                               frames, home)
    same = True
    for kind in o.runs.split(','):
        ref, ref_end = jobs[kind, 'reference'].result()
        new, new_end = jobs[kind, 'program'].result()
        print('%s: reference %s; program %s' % (kind, ref_end, new_end))
        for what in ref:
            diff = first_difference(ref[what], new[what])
            if diff:
                same = False
                print('  %s differ at entry %d:\n    reference %s\n    program   %s' %
                      ((what,) + diff))
            else:
                print('  %s: the same (%d entries)' % (what, len(ref[what])))
    print('the same' if same else 'DIFFERENT')
    return 0 if same else 1


if __name__ == '__main__':
    sys.exit(main())
