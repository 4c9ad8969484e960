#!/usr/bin/env python3
"""A scripted run on a synthetic cartridge that lacks one text record: the
one the controller set-up screen prints after the set-up menu's hidden
button sequence. The text interpreter then finds a zero length word, walks
the bytes behind it as text and calls through command bytes that lie past
its table ($000000, $000008). Such a call completes as one that did
nothing, so the program runs on to its frame limit and ends (it must not
hang); the scripted-run checker must fail the run and name both calls with
the return address behind the interpreter's call.

usage: run_dispatch_miss.py PROGRAM SCRIPT GOLDEN WORKDIR CRC
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'support', 'py'))
sys.path.insert(0, os.path.join(here, '..', '..', 'tools', 'cart'))
import make_synthetic_cart  # noqa: E402
import program_run  # noqa: E402

NAME = 'e2e_dispatch_miss'
# Past the miss (frame 1261 of the script), well short of the kick-off.
FRAME_LIMIT = 1600
WANT = ('a call found no routine: 0x000000', 'sp_ret $01484A', '0x000008')


def fail(message, output=''):
    sys.stderr.write('%s: %s\n%s\n' % (NAME, message, output[-4000:]))
    sys.exit(1)


def main(argv):
    if len(argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    program, script, golden, workdir, crc = argv[1:]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    image = make_synthetic_cart.Image()
    image.data = bytearray(make_synthetic_cart.build(int(crc, 16)))
    at, length = make_synthetic_cart.SHORT_PERIODS_TEXT
    image.data[at:at + length] = bytes(length)
    image.forge_crc(int(crc, 16))
    cart = os.path.join(workdir, 'without_record.bin')
    with open(cart, 'wb') as f:
        f.write(image.data)
    checker = os.path.join(here, 'run_whole_game.py')
    result = subprocess.run([sys.executable, checker, program, cart, script, golden, workdir,
                             str(FRAME_LIMIT), NAME, '-'],
                            capture_output=True, text=True, timeout=300 * program_run.TIME_SCALE)
    output = result.stdout + result.stderr
    if result.returncode != 1:
        fail('the checker ended with status %d, not 1' % result.returncode, output)
    for text in WANT:
        if text not in result.stderr:
            fail('the checker did not report %r' % text, output)
    if '[DONE] %d frames completed' % FRAME_LIMIT not in output:
        fail('the program did not run on to its frame limit', output)
    print('%s: the run stopped at its frame limit and the checker named both calls' % NAME)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
