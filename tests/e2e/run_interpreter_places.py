#!/usr/bin/env python3
"""States saved while the game stands in the interpreter keep no place.

The slot-page script's time-out page runs cartridge code without native
code of its own ($015CBC-$015D01) in the interpreter, frame after frame. A
reference run of that script saves a state at the page's mark and again
SPACING and 2 x SPACING frames later, and one at the pause menu closed
just before (outside the interpreter). Each save in the interpreter either
keeps its place, and a new process that loads it through LOAD_STATE
then plays the reference run's pads with the same pictures and replay
digests of the 68000 and work RAM, frame by frame, for STRETCH frames; or
keeps none and says "the game stands in the interpreter", and a load of it
says no place was saved with it, never that its place came with the file.
The save outside the interpreter keeps its place and resumes exactly.

Sanitizer builds move stacks; there the test is skipped (SKIP_CODE).

usage: run_interpreter_places.py PROGRAM CARTRIDGE SCRIPTS WORKDIR SANITIZED
"""
import functools
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support', 'py'))
sys.path.insert(0, HERE)
import program_run  # noqa: E402
import run_whole_game  # noqa: E402
import run_whole_game_places as places  # noqa: E402

NAME = 'e2e_interpreter_places'
fail = functools.partial(program_run.fail, NAME)
SPACING = 25
STRETCH = 200
STRETCHES = run_whole_game.FLOOR_STRETCHES + run_whole_game.RUN_STRETCHES['e2e_slot_page']
ELSEWHERE = 'slot_pause_menu_closed'
IN_INTERPRETER = 'time_out_page'
REFUSED = ('could not be kept beside it (the game stands in the interpreter (cartridge code '
           'without native code of its own), whose state in flight a place does not carry)')


def check_run(result, home, what):
    if result.returncode != 0:
        fail('%s: exit status %d' % (what, result.returncode), result)
    stray = program_run.interpreter_runs(NAME, home, STRETCHES)
    if stray:
        fail('%s: 68000 code run in the interpreter: %s' % (what, ', '.join(stray)), result)


def reference(program, cart, scripts, workdir):
    home = program_run.fresh_folder(os.path.join(workdir, 'reference'))
    lines = places.script_body(scripts, 'slot_page')
    points = []
    for mark, count in ((ELSEWHERE, 1), (IN_INTERPRETER, 3)):
        at = lines.index('DUMP_RAM screen_%s.bin' % mark) + 1
        added = []
        for k in range(count):
            state = os.path.join(home, '%s_%d.state' % (mark, k))
            if k:
                added.append('WAIT %d' % SPACING)
            added.append('SAVE_STATE %s' % state)
            points.append({'stem': 'slot_page', 'mark': mark, 'state': state,
                           'interpreter': mark == IN_INTERPRETER})
        lines[at:at] = added
    script = program_run.write_script(home, lines + ['WAIT %d' % (STRETCH + 20), 'EXIT 0'])
    result = program_run.run(program, ['--input-script', script, '--hash-frames', '1',
                                       '--measure-runtime', str(places.FRAME_LIMIT),
                                       '--runtime-uncapped', cart], home, places.RECORD,
                             timeout=600)
    check_run(result, home, 'the reference run')
    saves = places.requested(result.stderr, 'SAVE_STATE')
    stretches = places.log_stretches(home, 'W')
    if [p for _, p in saves] != [p['state'] for p in points] or len(stretches) != len(points):
        fail('the reference run saved %s' % [p for _, p in saves], result)
    hashes = program_run.frame_hashes(result.stdout)
    said = result.stderr.split('[SAVE] saved ')[1:]
    for point, (frame, _), stretch, text in zip(points, saves, stretches, said):
        point['hashes'] = [hashes.get(str(frame + i)) for i in range(1, places.STRETCH + 1)]
        point.update(stretch)
        point['kept'] = os.path.exists(program_run.place_of(point['state']))
        said_refused = REFUSED in text.split('\n[', 2)[1] if '\n[' in text else False
        if point['kept'] == said_refused:
            fail('%s: the save %s a place and %s so' % (
                os.path.basename(point['state']), 'kept' if point['kept'] else 'kept no',
                'said' if said_refused else 'did not say'), result)
        if not point['interpreter'] and not point['kept']:
            fail('%s: the save outside the interpreter kept no place' % point['mark'], result)
    return points


def refused_load(program, cart, workdir, point):
    home = program_run.fresh_folder(
        os.path.join(workdir, 'refused_' + os.path.basename(point['state'])))
    script = program_run.write_script(home, ['WAIT 5', 'EXIT 0'])
    result = program_run.run(program, ['--load-state', point['state'], '--input-script', script,
                                       '--measure-runtime', '100', '--runtime-uncapped', cart],
                             os.path.dirname(point['state']), places.RECORD)
    if result.returncode != 0:
        fail('%s: exit status %d' % (home, result.returncode), result)
    if 'its place came with the file' in result.stderr or \
            'no place in the game\'s code was saved with it' not in result.stderr:
        fail('%s: the load of a state without its place did not say so' % home, result)


def main(argv):
    program, cart, scripts, workdir = program_run.command_line(
        NAME, argv, __doc__, 5, 'sanitizer builds keep no places across runs')
    workdir = os.path.abspath(workdir)
    places.STRETCH = STRETCH
    places.FLOOR_STRETCHES = places.FLOOR_STRETCHES + run_whole_game.RUN_STRETCHES['e2e_slot_page']
    points = reference(program, cart, scripts, workdir)
    exact = refused = 0
    for i, point in enumerate(points):
        if point['kept']:
            places.loaded_run(program, cart, workdir, 'load_%d' % i, [point], False)
            exact += 1
        else:
            refused_load(program, cart, workdir, point)
            refused += 1
    print('%s: %d saves in the interpreter and %d outside it; %d resumed exactly, %d kept no '
          'place and said why' % (NAME, sum(p['interpreter'] for p in points),
                                  sum(not p['interpreter'] for p in points), exact, refused))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
