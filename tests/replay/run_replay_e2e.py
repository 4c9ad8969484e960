#!/usr/bin/env python3
"""Records and replays whole runs of the program on the synthetic cartridge.

A scripted run that saves and loads a state records its feedback replay; the
replay plays back with every execution matched; an edited pad word diverges
at its execution; a run started from a loaded state replays from it; a
foreign log is refused before the first frame and kept aside by the next
recording; recording switched off leaves no log; a second recording keeps
the first as the older generation.

usage: run_replay_e2e.py PROGRAM CARTRIDGE WORKDIR
"""
import functools
import os
import re
import shutil
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import program_run  # noqa: E402

SCRIPT = """\
WAIT 40
SAVE_STATE {state}
WAIT 20
PLAYER 1
PRESS A 4
WAIT 10
LOAD_STATE {state}
PRESS RIGHT 20
WAIT 20
EXIT 0
"""


def run(program, args, home, extra_env=None):
    # Recording is on unless a run switches it off itself.
    return program_run.run(program, args, home,
                           dict({'GENESIS_REPLAY_RECORD': None}, **(extra_env or {})))


fail = functools.partial(program_run.fail, 'replay_e2e')


def expect(result, status, text, what):
    if result.returncode != status or text not in result.stderr:
        fail('%s: expected status %d and "%s"' % (what, status, text), result)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    program, cart, workdir = argv[1:]
    home = os.path.join(workdir, 'home')
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(home)
    log = os.path.join(home, 'logs', 'TVXQ77-feedback.replay')
    state = os.path.join(workdir, 'point.state')
    script = os.path.join(workdir, 'pads.txt')
    with open(script, 'w') as f:
        f.write(SCRIPT.format(state=state))

    rec = run(program, ['--input-script', script, cart], home)
    if rec.returncode != 0 or not os.path.exists(log):
        fail('recording run', rec)
    with open(log) as f:
        text = f.read()
    executions = int(re.search(r'^E (\d+)$', text, re.M).group(1))
    for kind in ('K 1', 'L', 'P') if 'P\n' in text else ('K 1', 'L'):
        if not re.search('^%s$' % kind, text, re.M):
            fail('the log has no "%s" line' % kind)
    play = run(program, ['--replay-diagnostic', log, cart], home)
    expect(play, 0, 'all %d recorded executions matched' % executions, 'playback')

    pressed = re.search(r'^I (\d+) 40 ', text, re.M)
    with open(log, 'w') as f:
        f.write(text.replace(pressed.group(0), 'I %s 0 ' % pressed.group(1), 1))
    play = run(program, ['--replay-diagnostic', log, cart], home)
    expect(play, 2, 'FIRST DIVERGENCE execution=%s ' % pressed.group(1), 'edited pad')
    expect(play, 2, '[session] the diagnostic replay stopped before its end\n', 'edited pad')

    with open(log, 'w') as f:
        f.write('PK\x03\x04 not a replay\n')
    play = run(program, ['--replay-diagnostic', log, cart], home)
    expect(play, 1, 'not a replay log (no "GENESISREPLAY 1" line)', 'foreign log')

    with open(script, 'w') as f:
        f.write('PLAYER 1\nPRESS START 3\nWAIT 30\nEXIT 0\n')
    rec = run(program, ['--load-state', state, '--input-script', script, cart], home)
    if rec.returncode != 0:
        fail('recording from a loaded state', rec)
    play = run(program, ['--replay-diagnostic', log, cart], home)
    expect(play, 0, 'recorded executions matched', 'playback from a loaded state')
    # The foreign file stood where the log goes: it is kept aside, not lost,
    # and does not block the recording.
    with open(log + '.unrecognised') as f:
        if not f.read().startswith('PK'):
            fail('the foreign file was not kept aside')
    rec = run(program, ['--input-script', script, cart], home)
    if rec.returncode != 0 or not os.path.exists(log + '.previous-1'):
        fail('the earlier recording was not kept as generation 1', rec)

    quiet = os.path.join(workdir, 'quiet')
    os.makedirs(quiet)
    rec = run(program, ['--input-script', script, cart], quiet, {'GENESIS_REPLAY_RECORD': '0'})
    if rec.returncode != 0 or os.path.exists(os.path.join(quiet, 'logs')):
        fail('recording switched off still wrote a log', rec)
    print('replay_e2e: %d executions recorded and replayed' % executions)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
