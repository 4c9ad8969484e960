"""Runs the program headless for the whole-program tests, with a user
folder of the test's own, and ends a test with what the program printed."""
import os
import subprocess
import sys

# Sanitized builds run the program several times slower; their tests set this
# factor for every time limit a script gives a run.
TIME_SCALE = float(os.environ.get('TVXQ77_TEST_TIME_SCALE', '1'))


def run(program, args, home, env_changes=None, timeout=120):
    """Runs PROGRAM with ARGS and HOME as its user folder; a value of None in
    env_changes takes that variable out of the program's environment. A run
    longer than TIMEOUT seconds (times TIME_SCALE) is killed
    (subprocess.TimeoutExpired)."""
    env = dict(os.environ, GENESIS_USER_DIR=home, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy')
    for name, value in (env_changes or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return subprocess.run([program] + args, env=env, capture_output=True, text=True,
                          timeout=timeout * TIME_SCALE)


def fail(test, message, result=None):
    """Reports the failure, with the end of the run's output, and exits 1."""
    sys.stderr.write('%s: %s\n' % (test, message))
    if result is not None:
        sys.stderr.write(result.stdout[-4000:] + '\n' + result.stderr[-4000:] + '\n')
    sys.exit(1)
