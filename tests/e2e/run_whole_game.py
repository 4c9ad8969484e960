#!/usr/bin/env python3
"""Runs the program on the synthetic cartridge through the scripted game
and holds every screen it reaches to the golden list.

The input script (pads only) marks each screen with a DUMP_RAM into
screen_<name>.bin on the frame its marker word shows it. The run goes at
benchmark speed (no pacing) with a picture hash per frame; the hash of each
mark's frame is the screen's entry in the golden list. The test fails when
a screen of the golden list is not reached, when one is reached on another
frame or with another picture, when a screen not in the list is marked,
when the run does not end by the script's EXIT, when a mark's frame is
all black (BLACK_SCREENS aside), when a call found no routine (a
dispatch miss), and when any 68000 code ran in the interpreter
outside the stretches the game leaves there (FLOOR_STRETCHES, and
RUN_STRETCHES for the stretches only one run reaches), and when
two marks' RAM do not relate as MARK_RELATIONS says, and when two marks'
pictures differ outside the rectangles PICTURE_RELATIONS allows. The picture of one screen of live play (PICTURE_SCREEN)
is also kept as a PNG beside the list, which a person can look at; the
run's screenshot of that mark must show the same pixels.
TVXQ77_UPDATE_GOLDEN=1 rewrites the list and the PNG from the run.
TVXQ77_SHORT_RUN_FRAMES=N runs the short form (the sanitized suite's): the
first N frames only, every screen of the golden list before them held to it,
and the playback of those frames; the end, the picture and the relations
of later screens are left to the full run.
Another scripted run of the same kind (the tied game) gives its test's
name and '-' for no picture.

usage: run_whole_game.py PROGRAM CARTRIDGE SCRIPT GOLDEN WORKDIR FRAME_LIMIT
                         [NAME PICTURE_SCREEN|-]
"""
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import png_image  # noqa: E402
import program_run  # noqa: E402

# Stretches of cartridge code the game leaves to the interpreter that the
# run reaches, as (first, last) addresses: those of any match, and the
# pause menu's way back to the main loop behind its last graphics load
# with the image's own routines it reaches there (the field scene's colours
# for the game's teams; during a play, the field scene's scrolling; between
# plays, the selection screen drawn again).
FLOOR_STRETCHES = program_run.MATCH_STRETCHES + ((0x00F092, 0x00F0C9), (0x1F0E00, 0x1F0EC5),
                                                 (0x1F0ECC, 0x1F0EFD), (0x1F6000, 0x1F63A7))
# Stretches only one run reaches, by its name: the time-out page's code
# behind its last record, up to its return to the pause menu's list.
RUN_STRETCHES = {
    'e2e_slot_page': ((0x015CBC, 0x015D01),),
}

# The screen whose picture is kept as a PNG: the players of both sides
# running at the tackle of the kick's return.
PICTURE_SCREEN = 'tackle'
PICTURE = 'whole_game_%s.png' % PICTURE_SCREEN

NAME = 'e2e_whole_game'

# A screen's mark shows its picture: a mark whose frame is all black fails
# the run, except at these screens, whose pictures are black on this
# cartridge: none now.
BLACK_SCREENS = {}

# What two marks' RAM must show of each other, which the script cannot
# assert as it compares a word with a figure only, and the figures follow
# the random draws of the play: (first mark, second mark, work-RAM
# addresses, whether their words must be the same, what they show). The
# pass plays' incomplete pass keeps the spot of its snap and moves the
# down on; the game clock stays stopped from the incomplete pass to the
# next selection; the catcher's spot changes between the catch and his
# tackle.
MARK_RELATIONS = {
    'e2e_pass_plays': (
        ('pass_snap', 'incomplete_signal', (0xFFDC82,), True,
         'the ball spot after the incomplete pass'),
        ('pass_snap', 'incomplete_signal', (0xFFDC7E,), False,
         'the down after the incomplete pass'),
        ('incomplete_signal', 'second_selection', (0xFFDC74,), True,
         'the game clock after the incomplete pass'),
        ('pass_caught', 'catcher_down', (0xFFB27E, 0xFFB2A2), False,
         "the catcher's spot on the field"),
    ),
}


def fail(*args):
    program_run.fail(NAME, *args)

# Pairs of marks whose pictures must be the same but for the given
# rectangles of the screen (x, y, width, height in pixels), which show
# what changed between them: (first mark, second mark, rectangles, what
# they show). Between plays the selection screen is drawn again when the
# pause menu closes: the same picture as before the pause (both marks on
# the same phase of the cursor's animation), the countdown's two cells
# (column 25, row 12) aside: in the second period and in the extra period.
PICTURE_RELATIONS = {
    'e2e_extra_period': (
        ('before_pause', 'pause_menu_closed', ((200, 96, 16, 16),),
         'the selection screen drawn again when the pause menu closes'),
        ('extra_before_pause', 'extra_pause_menu_closed', ((200, 96, 16, 16),),
         'the selection screen drawn again when the pause menu closes in the extra period'),
    ),
}

GOLDEN_HEADING = """Screens of the scripted whole-game run on the synthetic cartridge:
name, frame of the mark, picture hash of that frame.
TVXQ77_UPDATE_GOLDEN=1 rewrites this file from a run."""


def check_relations(home):
    """Fails unless each pair of marks of MARK_RELATIONS holds as it says."""
    for first, second, addresses, same, what in MARK_RELATIONS.get(NAME, ()):
        words = []
        for mark in (first, second):
            with open(os.path.join(home, 'screen_%s.bin' % mark), 'rb') as f:
                dump = f.read()
            words.append(tuple(program_run.ram_word(dump, a - 0xFF0000) for a in addresses))
        if (words[0] == words[1]) != same:
            fail('%s: %s at %s and %s at %s, %s' % (
                what, ' '.join('%04X' % w for w in words[0]), first,
                ' '.join('%04X' % w for w in words[1]), second,
                'not the same' if same else 'unchanged'))


def shot_name(screen):
    """The file of the screenshot of a mark of PICTURE_RELATIONS."""
    return 'shot_%s.png' % screen


def with_screenshots(script, home):
    """A copy of the script in home that also takes a screenshot of the
    picture screen's mark and of the marks of PICTURE_RELATIONS, each on
    the frame of its DUMP_RAM."""
    shots = [(PICTURE_SCREEN, PICTURE)] if PICTURE_SCREEN else []
    for first, second, _, _ in PICTURE_RELATIONS.get(NAME, ()):
        shots += [(first, shot_name(first)), (second, shot_name(second))]
    with open(script) as f:
        lines = f.read().split('\n')
    for screen, shot in shots:
        mark = 'DUMP_RAM screen_%s.bin' % screen
        if mark not in lines:
            fail('the script has no mark %s' % mark)
        at = lines.index(mark) + 1
        lines[at:at] = ['SCREENSHOT %s' % shot]
    copy = os.path.join(home, 'whole_game.pads')
    with open(copy, 'w') as f:
        f.write('\n'.join(lines))
    return copy


def check_picture_relations(home):
    """Fails unless each pair of marks of PICTURE_RELATIONS shows the same
    pixels outside its rectangles."""
    for first, second, rectangles, what in PICTURE_RELATIONS.get(NAME, ()):
        pictures = []
        for mark in (first, second):
            shot = os.path.join(home, shot_name(mark))
            if not os.path.exists(shot):
                fail('no screenshot of screen %s' % mark)
            pictures.append(png_image.read(shot))
        (width, height, rows), (_, _, other) = pictures
        if pictures[0][:2] != pictures[1][:2]:
            fail('%s: a %dx%d picture at %s, %dx%d at %s'
                 % ((what,) + pictures[0][:2] + (first,) + pictures[1][:2] + (second,)))
        for y in range(height):
            for x in range(width):
                if rows[y][x] != other[y][x] and not any(
                        rx <= x < rx + rw and ry <= y < ry + rh
                        for rx, ry, rw, rh in rectangles):
                    fail('%s: pixel (%d, %d) is %s at %s and %s at %s'
                         % (what, x, y, rows[y][x], first, other[y][x], second))


def check_picture(shot, golden):
    """Fails unless the screenshot shows the golden PNG's pixels."""
    if not os.path.exists(shot):
        fail('no screenshot of screen %s' % PICTURE_SCREEN)
    if not os.path.exists(golden):
        fail('no golden picture %s' % golden)
    width, height, rows = png_image.read(shot)
    want_width, want_height, want = png_image.read(golden)
    if (width, height) != (want_width, want_height):
        fail('screen %s: a %dx%d picture, the golden one is %dx%d'
             % (PICTURE_SCREEN, width, height, want_width, want_height))
    for y in range(height):
        for x in range(width):
            if rows[y][x] != want[y][x]:
                fail('screen %s: pixel (%d, %d) is %s, the golden picture %s has %s'
                     % (PICTURE_SCREEN, x, y, rows[y][x], golden, want[y][x]))


def main(argv):
    global NAME, PICTURE_SCREEN, PICTURE
    if len(argv) not in (7, 9):
        sys.stderr.write(__doc__)
        return 2
    program, cart, script, golden_path, workdir, limit = argv[1:7]
    if len(argv) == 9:
        NAME = argv[7]
        PICTURE_SCREEN = None if argv[8] == '-' else argv[8]
        PICTURE = 'whole_game_%s.png' % PICTURE_SCREEN
    short = int(os.environ.get('TVXQ77_SHORT_RUN_FRAMES', '0') or 0)
    if short <= 0 or short >= int(limit) or os.environ.get('TVXQ77_UPDATE_GOLDEN') == '1':
        short = 0
    if short:
        limit = str(short)
    home = os.path.abspath(os.path.join(workdir, 'run'))
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = dict(os.environ, GENESIS_USER_DIR=home, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy')
    picture = os.path.join(os.path.dirname(os.path.abspath(golden_path)), PICTURE)
    if PICTURE_SCREEN or NAME in PICTURE_RELATIONS:
        script = with_screenshots(script, home)
    args = [program, '--input-script', script, '--hash-frames', '1',
            '--benchmark', limit, os.path.abspath(cart)]
    result = subprocess.run(args, env=env, cwd=home, capture_output=True, text=True,
                            timeout=600 * program_run.TIME_SCALE)
    hashes = program_run.frame_hashes(result.stdout)
    sizes = program_run.frame_sizes(result.stdout)
    # What a failure shows of the run: its output without the frame hashes.
    result.stdout = re.sub(r'^\[FBHASH\] .*\n', '', result.stdout, flags=re.M)
    screens = {}
    for frame, name in program_run.screen_marks(result.stderr):
        if frame not in hashes:
            fail('no picture hash for frame %s (%s)' % (frame, name), result)
        screens[name] = (int(frame), hashes[frame])
        if (hashes[frame] == program_run.black_hash(*sizes[frame]) and
                name not in BLACK_SCREENS.get(NAME, ())):
            fail('screen %s: its mark at frame %s shows a black picture' % (name, frame),
                 result)
    # A call that finds no routine completes as one that did nothing, and
    # the game runs on from there into whatever follows: the run is
    # wrong from that call on, whatever it reaches later.
    misses = program_run.evidence_addresses(NAME, home, 'dispatch_misses')
    if misses:
        fail('a call found no routine: %s' % ', '.join(a + c for a, c in misses), result)
    stray = program_run.interpreter_runs(NAME, home,
                                         FLOOR_STRETCHES + RUN_STRETCHES.get(NAME, ()))
    if stray:
        fail('68000 code run in the interpreter: %s' % ', '.join(stray))
    ended = program_run.script_exited(result.stderr)
    shot = os.path.join(home, PICTURE)
    if os.environ.get('TVXQ77_UPDATE_GOLDEN') == '1':
        program_run.write_golden(golden_path, GOLDEN_HEADING, screens)
        if PICTURE_SCREEN and os.path.exists(shot):
            png_image.write(picture, *png_image.read(shot))
        print('%s: golden list rewritten with %d screens%s'
              % (NAME, len(screens),
                 ', and %s' % PICTURE if PICTURE_SCREEN and os.path.exists(shot) else ''))
        return 0 if ended else 1
    golden = program_run.read_golden(golden_path)
    if not golden:
        fail('the golden list %s is empty' % golden_path)
    if short:
        golden = {n: w for n, w in golden.items() if w[0] < short - 1}
    for name, want in golden.items():
        if name not in screens:
            fail('screen %s not reached (the run ended at frame %d)' % (name, len(hashes)),
                 result)
        if screens[name] != want:
            fail('screen %s: frame %d hash %s, the golden list has frame %d hash %s'
                 % ((name,) + screens[name] + want), result)
    extra = [n for n in screens if n not in golden and not (short and screens[n][0] >= short - 1)]
    if extra:
        fail('screens marked but not in the golden list: %s' % ', '.join(extra))
    if short:
        executions = program_run.check_playback(NAME, program, os.path.abspath(cart), home,
                                                'the short run')
        print('%s: short form, %d screens reached in %d frames as the golden list has them; '
              '%d executions replayed matched' % (NAME, len(golden), len(hashes), executions))
        return 0
    if result.returncode != 0 or not ended:
        fail('the run did not end by the script (exit status %d)' % result.returncode, result)
    if PICTURE_SCREEN:
        check_picture(shot, picture)
    check_relations(home)
    check_picture_relations(home)
    executions = program_run.check_playback(NAME, program, os.path.abspath(cart), home,
                                            'the scripted run')
    print('%s: %d screens reached in %d frames, all as the golden list has them; '
          '%d executions replayed matched' % (NAME, len(screens), len(hashes), executions))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
