#!/usr/bin/env python3
"""scripts/run.sh starts the program in its data folder, not in the checkout.

The script runs in a copy of the checkout whose set-up and build scripts do
nothing and whose build/tvxq77 stands in for the program: like the launcher,
it writes rom.cfg into the folder it starts in, and it records its working
folder and arguments. The checkout must stay free of rom.cfg, and a relative
image path must still name the image.

usage: run_script_test.py RUN_SH
"""
import os
import stat
import subprocess
import sys
import tempfile

FAKE_PROGRAM = """#!/usr/bin/env bash
echo "$PWD" > "$RUN_TEST_LOG"
for a in "$@"; do echo "$a" >> "$RUN_TEST_LOG"; done
echo "$1" > rom.cfg
"""


def make_checkout(root, run_sh):
    os.makedirs(os.path.join(root, 'scripts'))
    os.makedirs(os.path.join(root, 'build'))
    with open(run_sh) as f:
        text = f.read()
    with open(os.path.join(root, 'scripts', 'run.sh'), 'w') as f:
        f.write(text)
    for name in ('setup.sh', 'build.sh'):
        with open(os.path.join(root, 'scripts', name), 'w') as f:
            f.write('exit 0\n')
    program = os.path.join(root, 'build', 'tvxq77')
    with open(program, 'w') as f:
        f.write(FAKE_PROGRAM)
    os.chmod(program, os.stat(program).st_mode | stat.S_IEXEC)
    with open(os.path.join(root, 'game.bin'), 'wb') as f:
        f.write(b'\0' * 16)


def run(root, env_extra, args):
    log = os.path.join(root, 'run.log')
    env = dict(os.environ, RUN_TEST_LOG=log)
    env.pop('GENESIS_USER_DIR', None)
    env.update(env_extra)
    subprocess.run(['bash', 'scripts/run.sh'] + args, cwd=root, env=env, check=True,
                   timeout=60)
    with open(log) as f:
        lines = f.read().splitlines()
    return lines[0], lines[1:]


def main(argv):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.realpath(os.path.join(tmp, 'checkout'))
        make_checkout(root, argv[1])
        data = os.path.join(tmp, 'user data')
        for env, folder in (({}, os.path.join(root, 'build')),
                            ({'GENESIS_USER_DIR': data}, data)):
            cwd, args = run(root, env, ['game.bin', '--max-frames', '30'])
            if cwd != folder:
                failures.append('the program started in %s, not in %s' % (cwd, folder))
            if args != [os.path.join(root, 'game.bin'), '--max-frames', '30']:
                failures.append('the arguments were passed on as %r' % args)
            if os.path.exists(os.path.join(root, 'rom.cfg')):
                failures.append('rom.cfg was left in the checkout')
            if not os.path.exists(os.path.join(folder, 'rom.cfg')):
                failures.append('rom.cfg is not in the data folder %s' % folder)
    for f in failures:
        print('run_script_test: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
