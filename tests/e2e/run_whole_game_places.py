#!/usr/bin/env python3
"""Holds a state file's place in the game's own code to every later run.

Reference runs play scripted games on the synthetic cartridge (the whole
game, a field play paused, a season's first screens) and save a state at
each of SAVE_POINTS, just after that screen's mark: the start-up
sequence, the set-up menu, the selection screens, the kick-off, live play
in the middle of a run, the pause menu, season screens, the after-game
list. Each save must write its place beside the state. The runs go on,
never stopped, for STRETCH frames past every save.

New processes then load each state: half of them through --load-state at
start-up, the other half through the script's LOAD_STATE after a few
hundred frames elsewhere (the game's own start, or the stretch of the
state loaded before). Each plays the pads the reference run played in its
STRETCH frames after that save, taken frame by frame from the reference
run's feedback replay. For every frame of every stretch the loaded run must
give the same inputs, the same picture hash and the same replay digests of
the 68000 with its scheduler and of work RAM as the run that never
stopped; the loads must say that the place came with the file; no stack
mismatch may be reported and no 68000 code run in the interpreter outside
the stretches the game leaves there. The feedback replay of a run with
loads plays back matched (its loaded states carry their places).

A copy of the program with another build identity loads a state of this
build console only and says which build wrote the place and which it is,
each by its whole build-id.

Sanitizer builds move stacks; there the test is skipped (SKIP_CODE).

usage: run_whole_game_places.py PROGRAM CARTRIDGE SCRIPTS WORKDIR SANITIZED
"""
import functools
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support', 'py'))
sys.path.insert(0, HERE)
import program_run  # noqa: E402
import run_whole_game  # noqa: E402
import run_season_battery  # noqa: E402

NAME = 'e2e_whole_game_places'
fail = functools.partial(program_run.fail, NAME)

# Scripts (in SCRIPTS) and the marks after which a state is saved: the
# mark of that name in the script, behind each line that marks it.
SAVE_POINTS = (
    ('whole_game', ('startup_picture_a', 'startup_picture_c', 'restart_scroll', 'closing',
                    'setup_menu', 'controllers', 'interval_list', 'first_choice',
                    'second_choice', 'kick_off', 'ball_placed', 'live_play', 'snap', 'kick',
                    'return_run', 'tackle', 'selection', 'second_snap', 'touchdown',
                    'end_of_period', 'half_time', 'pass_flight', 'end_of_game', 'after_game',
                    'after_game_list')),
    ('field_pause', ('pause_menu', 'field_after_pause')),
    ('season_first', ('round_0', 'record_fresh')),
)
STRETCH = 600
# Frames a run may take at most; the runs go unpaced.
FRAME_LIMIT = 100000
# Frames the LOAD_STATE runs play from their own start before the first load.
ELSEWHERE = 300
# Loads one LOAD_STATE run makes at most.
CHAIN = 8
# The stretches of cartridge code left to the interpreter of every script.
FLOOR_STRETCHES = run_whole_game.FLOOR_STRETCHES + run_season_battery.FLOOR_STRETCHES
BUTTONS = (('UP', 0x1), ('DOWN', 0x2), ('LEFT', 0x4), ('RIGHT', 0x8), ('B', 0x10), ('C', 0x20),
           ('A', 0x40), ('START', 0x80))
RECORD = {'GENESIS_REPLAY_RECORD': None}


def check_run(result, home, what):
    if result.returncode != 0:
        fail('%s: exit status %d' % (what, result.returncode), result)
    if 'stack mismatch' in result.stderr:
        fail('%s: a stack mismatch was reported' % what, result)
    stray = program_run.interpreter_runs(NAME, home, FLOOR_STRETCHES)
    if stray:
        fail('%s: 68000 code run in the interpreter: %s' % (what, ', '.join(stray)), result)


def log_stretches(home, marker):
    """For each MARKER line of the run's replay log ("W" a save, "L" a
    load): the STRETCH input lines (their pad fields) and digest lines (the
    first two words) that follow it."""
    out = []
    with open(program_run.replay_log(home)) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == marker:
                out.append({'inputs': [], 'digests': []})
            elif p[0] == 'I':
                for s in out:
                    if len(s['inputs']) < STRETCH:
                        s['inputs'].append(tuple(int(v, 16) for v in p[2:8]) +
                                           tuple(int(v) for v in p[8:10]) + (int(p[10], 16),))
            elif p[0] == 'H':
                for s in out:
                    if len(s['digests']) < STRETCH:
                        s['digests'].append(tuple(p[2:4]))
    return out


def script_body(scripts, stem):
    """The lines of the script STEM (in SCRIPTS) without the blank lines and
    the EXIT that end it."""
    with open(os.path.join(scripts, stem + '.pads')) as f:
        lines = f.read().splitlines()
    while lines and (not lines[-1].strip() or lines[-1].startswith('EXIT')):
        lines.pop()
    return lines


def requested(stderr, what):
    """Frame -> path of each SAVE_STATE or LOAD_STATE request, in order."""
    return [(int(f), p) for f, p in re.findall(
        r'^\[input_script\] %s requested at frame (\d+) \(path=(.*)\)$' % what, stderr, re.M)]


# The data folder whose place key every run of the test shares (the first
# reference run's): the runs stand for one player's runs of one folder.
KEY_HOME = []


def reference_run(program, cart, scripts, workdir, stem, marks):
    home = program_run.fresh_folder(os.path.join(workdir, 'reference_' + stem))
    if KEY_HOME:
        program_run.share_place_key(KEY_HOME[0], home)
    else:
        KEY_HOME.append(home)
    lines = script_body(scripts, stem)
    points = []
    for mark in marks:
        line = 'DUMP_RAM screen_%s.bin' % mark
        if line not in lines:
            fail('the script %s has no line %r' % (stem, line))
        state = os.path.join(home, 'place_%s.state' % mark)
        # Behind every line that marks it: a watcher the script writes out
        # in several loops (the first touchdown's) marks in the one the
        # game's course reaches.
        for at in reversed([k for k, text in enumerate(lines) if text == line]):
            lines.insert(at + 1, 'SAVE_STATE %s' % state)
        points.append({'stem': stem, 'mark': mark, 'state': state})
    script = program_run.write_script(home, lines + ['WAIT %d' % (STRETCH + 20), 'EXIT 0'])
    result = program_run.run(program, ['--input-script', script, '--hash-frames', '1',
                                       '--measure-runtime', str(FRAME_LIMIT), '--runtime-uncapped',
                                       cart], home, RECORD, timeout=600)
    check_run(result, home, 'the %s reference run' % stem)
    refused = [text for text in result.stderr.splitlines() if 'could not be kept beside it' in text]
    if refused:
        fail('the %s reference run: a place was not kept:\n%s' % (stem, '\n'.join(refused)), result)
    saves = requested(result.stderr, 'SAVE_STATE')
    stretches = log_stretches(home, 'W')
    if len(saves) != len(points) or len(stretches) != len(points):
        fail('the %s reference run: %d saves and %d save lines for %d points' %
             (stem, len(saves), len(stretches), len(points)), result)
    hashes = program_run.frame_hashes(result.stdout)
    # The points in the order the game's course reached them.
    by_state = {point['state']: point for point in points}
    if sorted(path for _, path in saves) != sorted(by_state):
        fail('the %s reference run saved %s, not one state at each of its points'
             % (stem, [path for _, path in saves]), result)
    points = [by_state[path] for _, path in saves]
    for point, (frame, path), stretch in zip(points, saves, stretches):
        if not os.path.exists(program_run.place_of(point['state'])):
            fail('%s: no place beside %s' % (point['mark'], point['state']), result)
        point['hashes'] = [hashes.get(str(frame + i)) for i in range(1, STRETCH + 1)]
        point.update(stretch)
        if None in point['hashes'] or len(point['inputs']) < STRETCH:
            fail('%s: the reference run ends before %d frames after it' % (point['mark'], STRETCH))
    return points


def players_of(point):
    """The players the reference run had connected (the input lines' mask)."""
    mask = point['inputs'][0][8]
    return [p for p in range(6) if mask & (1 << p)]


def pads_script(inputs, players):
    """Script lines that give the players these pad words, one frame each
    (a player the script names counts as connected)."""
    out = []
    for p in players:
        out += ['PLAYER %d' % (p + 1), 'RELEASE']
    held = [0] * 6
    for fields in inputs:
        for p in players:
            if fields[p] != held[p]:
                out += ['PLAYER %d' % (p + 1), 'RELEASE']
                out += ['HOLD %s' % n for n, bit in BUTTONS if fields[p] & bit]
                held[p] = fields[p]
        out.append('WAIT 1')
    return out


def loaded_run(program, cart, workdir, name, points, at_start):
    """One process: with AT_START the one point through --load-state, else
    each point by LOAD_STATE after ELSEWHERE frames of the game's own start
    or the stretch before; every stretch checked against the reference."""
    home = program_run.fresh_folder(os.path.join(workdir, name))
    # The saving folder's key: these runs stand for later runs of that folder.
    for point in points:
        program_run.share_place_key(os.path.dirname(point['state']), home)
    lines = [] if at_start else ['WAIT %d' % ELSEWHERE]
    for point in points:
        if not at_start:
            lines.append('LOAD_STATE %s' % point['state'])
            lines += pads_script(point['inputs'], players_of(point))
        else:
            # The script's first directives come after the first frame,
            # which runs with the pads released (as the points chosen for
            # a start-up load have them).
            lines += pads_script(point['inputs'][1:], players_of(point))
    script = program_run.write_script(home, lines + ['WAIT 1', 'EXIT 0'])
    args = ['--input-script', script, '--hash-frames', '1', '--measure-runtime',
            str(FRAME_LIMIT), '--runtime-uncapped', cart]
    if at_start:
        args = ['--load-state', points[0]['state']] + args
    result = program_run.run(program, args, home, RECORD, timeout=300)
    check_run(result, home, name)
    said = result.stderr.count('[LOAD]   the game goes on from where it stood at the save '
                               '(its place came with the file)')
    if said != len(points):
        fail('%s: %d of %d loads found their place' % (name, said, len(points)), result)
    hashes = program_run.frame_hashes(result.stdout)
    starts = [0] if at_start else [f for f, _ in requested(result.stderr, 'LOAD_STATE')]
    stretches = log_stretches(home, 'L')
    if len(starts) != len(points) or len(stretches) != len(points):
        fail('%s: %d loads for %d points' % (name, len(stretches), len(points)), result)
    for point, start, stretch in zip(points, starts, stretches):
        what = '%s: %s %s' % (name, point['stem'], point['mark'])
        if stretch['inputs'] != point['inputs']:
            fail('%s: the pads after the load are not those after the save' % what)
        got = [hashes.get(str(start + i)) for i in range(1, STRETCH + 1)]
        for i, (a, b) in enumerate(zip(got, point['hashes'])):
            if a != b:
                fail('%s: frame %d after the load shows another picture' % (what, i + 1))
        for i, (a, b) in enumerate(zip(stretch['digests'], point['digests'])):
            if a != b:
                fail('%s: the 68000 or work RAM %d frames after the load differ' % (what, i + 1))
    return home


def other_build(program, cart, workdir, point):
    """A copy of the program with its build-id changed loads the state
    console only and names both builds."""
    folder = program_run.fresh_folder(os.path.join(workdir, 'other_build'))
    notes = subprocess.run(['readelf', '-n', program], capture_output=True, text=True).stdout
    m = re.search(r'Build ID: ([0-9a-f]+)', notes)
    if not m:
        fail('the program carries no build-id note')
    ours = bytes.fromhex(m.group(1))
    with open(program, 'rb') as f:
        image = bytearray(f.read())
    at = image.find(ours)
    if at < 0 or image.find(ours, at + 1) >= 0:
        fail('the build-id is not found once in the program file')
    image[at] ^= 0xFF
    copy = os.path.join(folder, 'tvxq77-other')
    with open(copy, 'wb') as f:
        f.write(image)
    os.chmod(copy, 0o755)
    script = program_run.write_script(folder, ['WAIT 5', 'EXIT 0'])
    # In the folder that saved the state, whose key sealed its place.
    result = program_run.run(copy, ['--load-state', point['state'], '--input-script', script,
                                    '--measure-runtime', '100', '--runtime-uncapped', cart],
                             os.path.dirname(point['state']), RECORD)
    if result.returncode != 0:
        fail('the other build: exit status %d' % result.returncode, result)
    theirs = ours.hex()
    changed = bytes([ours[0] ^ 0xFF]).hex() + ours.hex()[2:]
    said = re.search(r'^\[LOAD\]   (\S+\.place) is not used: it was written by build (\w+), and '
                     r'this is build (\w+): ', result.stderr, re.M)
    if not said or said.group(2) != theirs or said.group(3) != changed:
        fail('the other build did not name both builds', result)
    if '[LOAD] loaded ' not in result.stderr:
        fail('the other build did not load the console', result)


def main(argv):
    program, cart, scripts, workdir = program_run.command_line(
        NAME, argv, __doc__, 5, 'sanitizer builds move the game fiber\'s stack and keep its '
        'frames apart, so a place cannot cross runs there')
    workdir = os.path.abspath(workdir)
    points = []
    for stem, marks in SAVE_POINTS:
        points += reference_run(program, cart, scripts, workdir, stem, marks)
    # Half of the points through --load-state, spread over those whose pads
    # of the first frame after the save are released; the rest through
    # LOAD_STATE.
    eligible = [i for i, p in enumerate(points) if not any(p['inputs'][0][:6])]
    wanted = min(len(points) // 2, len(eligible))
    chosen = {eligible[i * len(eligible) // wanted] for i in range(wanted)}
    at_start = [p for i, p in enumerate(points) if i in chosen]
    later = [p for i, p in enumerate(points) if i not in chosen]
    first = None
    for i, point in enumerate(at_start):
        home = loaded_run(program, cart, workdir, 'load_at_start_%02d' % i, [point], True)
        first = first or home
    # One process for each set of connected players (a player the script
    # names stays connected), at most CHAIN loads in each.
    chained = []
    for players in sorted({tuple(players_of(p)) for p in later}):
        group = [p for p in later if tuple(players_of(p)) == players]
        for i in range(0, len(group), CHAIN):
            chained.append(loaded_run(program, cart, workdir, 'load_later_%d' % len(chained),
                                      group[i:i + CHAIN], False))
    executions = program_run.check_playback(NAME, program, cart, chained[0],
                                            'the run with LOAD_STATE loads')
    executions += program_run.check_playback(NAME, program, cart, first,
                                             'the run with --load-state')
    other_build(program, cart, workdir, points[-1])
    print('%s: %d states in new processes (%d at start-up, %d later), %d frames each matched; '
          'the playback of %d executions matched; another build loads the console only' %
          (NAME, len(points), len(at_start), len(later), STRETCH, executions))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
