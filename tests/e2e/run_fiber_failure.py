#!/usr/bin/env python3
"""Starts the program where the game fiber cannot be made.

With the address space limited to LIMIT_KIB (as by ulimit -v) the game
fiber's 32 MiB stack cannot be mapped. The start-up must end there with
status 1 and one sentence that says so: no frame runs, and the input
script's SAVE_STATE (after its first frame) saves nothing.

Sanitizer builds reserve their shadow memory beyond any such limit; there
the test is skipped (SKIP_CODE).

usage: run_fiber_failure.py PROGRAM CARTRIDGE WORKDIR SANITIZED
"""
import os
import resource
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import program_run  # noqa: E402
from program_run import fail  # noqa: E402

NAME = 'e2e_fiber_failure'
LIMIT_KIB = 100000
SENTENCE = ('The game fiber could not be made (its 32 MiB stack could not be mapped: is the '
            'address space limited, as by ulimit -v?), so the game cannot run.\n')


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT_KIB * 1024, LIMIT_KIB * 1024))


def main(argv):
    program, cart, workdir = program_run.command_line(
        NAME, argv, __doc__, 4, 'sanitizer builds cannot run under an address-space limit')
    home = program_run.fresh_folder(workdir)
    state = os.path.join(home, 'never.state')
    script = program_run.write_script(home, ['SAVE_STATE %s' % state, 'WAIT 600', 'EXIT 0'])
    result = program_run.run(program, ['--input-script', script, '--max-frames', '600', cart],
                             home, preexec_fn=limited)
    if result.returncode != 1:
        fail(NAME, 'exit status %d, not 1' % result.returncode, result)
    if result.stderr.count(SENTENCE) != 1:
        fail(NAME, 'the start-up did not say once why it stopped', result)
    if os.path.exists(state) or 'SAVE_STATE requested' in result.stderr:
        fail(NAME, 'a state was saved of a console that never ran', result)
    print('%s: status 1 and one sentence; nothing saved' % NAME)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
