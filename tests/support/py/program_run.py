"""Runs the program headless for the whole-program tests, with a user
folder of the test's own, and ends a test with what the program printed."""
import functools
import hashlib
import os
import shutil
import re
import subprocess
import sys

# Sanitized builds run the program several times slower; their tests set this
# factor for every time limit a script gives a run.
TIME_SCALE = float(os.environ.get('TVXQ77_TEST_TIME_SCALE', '1'))


# The status a test ends with when it is skipped (its SKIP_RETURN_CODE).
SKIP_CODE = 77


def command_line(test, argv, usage, count, skipped):
    """The COUNT arguments of the command line ARGV of TEST, the last of them
    SANITIZED (whether the build is sanitized), without that last one. Exits
    with status 2 and USAGE when there are not COUNT; on a sanitized build
    says that TEST is skipped, and why (SKIPPED), and exits with
    SKIP_CODE."""
    if len(argv) != count + 1:
        sys.stderr.write(usage)
        sys.exit(2)
    if argv[-1] not in ('', '0', 'OFF', 'FALSE'):
        print('%s: skipped: %s' % (test, skipped))
        sys.exit(SKIP_CODE)
    return argv[1:-1]


def fresh_folder(path):
    """PATH made absolute, as a new empty folder (whatever was there is
    removed)."""
    path = os.path.abspath(path)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write_script(home, lines, name='pads.txt'):
    """Writes the input script of LINES into NAME in HOME; its path."""
    path = os.path.join(home, name)
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return path


def environment(home, env_changes=None):
    """The program's environment for a headless run with HOME as its user
    folder; a value of None in env_changes takes that variable out."""
    env = dict(os.environ, GENESIS_USER_DIR=home, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy')
    for name, value in (env_changes or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def run(program, args, home, env_changes=None, timeout=120, **options):
    """Runs PROGRAM with ARGS and HOME as its user folder (environment()),
    its output captured as text; OPTIONS go to subprocess.run. A run longer
    than TIMEOUT seconds (times TIME_SCALE) is killed
    (subprocess.TimeoutExpired)."""
    return subprocess.run([program] + args, env=environment(home, env_changes),
                          capture_output=True, text=True, timeout=timeout * TIME_SCALE,
                          **options)


def fail(test, message, result=None):
    """Reports the failure, with the end of the run's output, and exits 1."""
    sys.stderr.write('%s: %s\n' % (test, message))
    if result is not None:
        sys.stderr.write(result.stdout[-4000:] + '\n' + result.stderr[-4000:] + '\n')
    sys.exit(1)


def replay_log(home):
    """The feedback replay a run with HOME as its user folder recorded."""
    return os.path.join(home, 'logs', 'TVXQ77-feedback.replay')


def place_of(state):
    """The place file beside the state file STATE: named by the first 16
    hexadecimal digits of the state's SHA-256."""
    with open(state, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    return '%s.%s.place' % (state, digest[:16])


PLACE_KEY = 'native_place.key'


def share_place_key(home, folder):
    """Gives FOLDER the place key of the data folder HOME (when it has one),
    as if FOLDER were HOME: a place is taken only under the key that sealed
    it."""
    if os.path.exists(os.path.join(home, PLACE_KEY)):
        shutil.copy2(os.path.join(home, PLACE_KEY), os.path.join(folder, PLACE_KEY))


def check_playback(test, program, cart, home, what, timeout=300):
    """Plays the feedback replay of the run in HOME back with
    --replay-diagnostic, unpaced (--turbo), in a user folder of its own
    beside HOME that holds HOME's place key (as the recording folder's own
    playback would: places are sealed with their folder's key); fails TEST
    unless every recorded execution matched. Returns the number of
    executions."""
    with open(replay_log(home)) as f:
        executions = re.search(r'^E (\d+)$', f.read(), re.M)
    if not executions:
        fail(test, '%s: the replay log has no execution count' % what)
    folder = home.rstrip(os.sep) + '-playback'
    os.makedirs(folder, exist_ok=True)
    share_place_key(home, folder)
    play = run(program, ['--replay-diagnostic', replay_log(home), '--turbo', cart], folder,
               {'GENESIS_REPLAY_RECORD': None}, timeout=timeout)
    expected = 'all %s recorded executions matched' % executions.group(1)
    if play.returncode != 0 or expected not in play.stderr:
        fail(test, '%s: the replay did not play back matched' % what, play)
    return int(executions.group(1))


def frame_hashes(stdout):
    """frame (as printed) -> picture hash, from a run with --hash-frames 1."""
    return dict(re.findall(r'^\[FBHASH\] frame=(\d+) .*hash=(0x[0-9A-F]+)$', stdout, re.M))


def frame_sizes(stdout):
    """frame (as printed) -> (width, height) of its picture, from a run with
    --hash-frames 1."""
    return {frame: (int(w), int(h)) for frame, w, h in
            re.findall(r'^\[FBHASH\] frame=(\d+) w=(\d+) h=(\d+) ', stdout, re.M)}


@functools.lru_cache(maxsize=None)
def black_hash(width, height):
    """The picture hash of a frame of WIDTH x HEIGHT black pixels: FNV-1a
    over its pixels, four bytes each, as the program hashes a frame."""
    digest = 0xCBF29CE484222325
    for byte in b'\0\0\0\xff' * (width * height):
        digest = ((digest ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return '0x%016X' % digest


def ram_word(dump, offset):
    """The big-endian word at OFFSET of a work-RAM dump (DUMP_RAM)."""
    return int.from_bytes(dump[offset:offset + 2], 'big')


def ram_long(dump, offset):
    """The big-endian long word at OFFSET of a work-RAM dump (DUMP_RAM)."""
    return int.from_bytes(dump[offset:offset + 4], 'big')


def screen_marks(stderr):
    """(frame, name) of every DUMP_RAM into screen_<name>.bin, in order."""
    return re.findall(
        r'^\[input_script\] DUMP_RAM requested at frame (\d+) \(path=screen_(\w+)\.bin\)$',
        stderr, re.M)


def script_exited(stderr):
    """Whether the input script ended the run by its EXIT 0."""
    return re.search(r'^\[input_script\] EXIT 0 at frame', stderr, re.M) is not None


def read_golden(path):
    """A golden list of screens: name -> (frame, hash), in the list's order;
    empty when there is no list."""
    golden = {}
    if not os.path.exists(path):
        return golden
    with open(path) as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if len(line) == 3:
                golden[line[0]] = (int(line[1]), line[2])
    return golden


def write_golden(path, heading, screens):
    """Writes SCREENS (name -> (frame, hash)) under HEADING, its lines as
    comments."""
    with open(path, 'w') as f:
        for line in heading.splitlines():
            f.write('# %s\n' % line)
        for name, (frame, digest) in screens.items():
            f.write('%s %d %s\n' % (name, frame, digest))


def evidence_addresses(test, home, stem):
    """The addresses the run's evidence file STEM lists, each with its
    comment; fails TEST when the run left no such file."""
    path = os.path.join(home, stem + '.toml')
    if not os.path.exists(path):
        fail(test, '%s: no evidence file %s' % (home, stem))
    with open(path) as f:
        return re.findall(r'^\s*(0x[0-9A-F]+),(.*)$', f.read(), re.M)


# Stretches of cartridge code the game leaves to the interpreter that any
# scripted match may reach, as (first, last) addresses: the first
# announcement's continuation behind its first text (a result banner of
# result code 0), and the field play's returns behind the banners of a
# ball ruled dead where it lies and of a ball changing hands by contact,
# whichever plays of a run come to them.
MATCH_STRETCHES = ((0x01A8E8, 0x01A911), (0x01E1A0, 0x01E1AF), (0x021214, 0x021229))


def interpreter_runs(test, home, stretches, stems=('floor_coverage', 'interior_label_misses')):
    """The 68000 addresses the evidence files STEMS list outside STRETCHES
    ((first, last) pairs), each with its comment: by default the code the
    interpreter ran and the returns and calls into the middle of a routine
    (a routine that resumes its caller in the wrong place, for one)."""
    return [a + c for stem in stems for a, c in evidence_addresses(test, home, stem)
            if not any(lo <= int(a, 16) <= hi for lo, hi in stretches)]
