#!/usr/bin/env python3
"""Writes the whole game's input script, tests/e2e/scripts/whole_game.pads.

The input-script language has no call, so the play body (one pass a frame
that chooses on the selection screen, snaps for the side in possession and
steers a carrier) is written out at every loop that plays on. The script
is made here from the fragments in tools/pads/whole_game/:
  head.txt       start-up to the second snap;
  stretches.txt  the stretches of play from there to the end of the game;
  end.txt        after the final whistle;
  play_body.txt  the play body.
A line of a fragment that is one of these markers stands for lines made here:
  <<BODY>>        the play body, a run chosen on the sub-list (A);
  <<PASS_BODY>>   the play body, the second team's pass chosen (B);
  <<SUB_LIST>>    (in the play body only) the sub-list's press, A or B;
  <<TD>>          the watcher of the game's first touchdown, which marks it,
                  its try's snap, the try and the free kick after it;
  <<RELEASE>>     both pads let go;
  <<ENDMARK>>     the wait for a period's end, the fade over;
  <<ENDMARK66>>   the same, or the interval screen setting out to close.

Usage:
  make_whole_game_pads.py OUT          write the script to OUT
  make_whole_game_pads.py --check F    fail unless F is what this writes
"""
import os
import sys

FRAGMENTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'whole_game')
SCRIPT = 'tests/e2e/scripts/whole_game.pads'

RELEASE = ['PLAYER 1', 'RELEASE', 'PLAYER 2', 'RELEASE']
# A compare that never holds: the loop it closes ends only by its BREAK.
NEVER = 'UNTIL_RAM16 FFE6D2 7FFF'
# The period word's value after the last period: the game is over.
GAME_OVER = 'IF_RAM16 FFE6D2 0005'
# The four period words of the two team records that hold the points.
POINT_WORDS = ['FFE6D6', 'FFE6D8', 'FFE73E', 'FFE740']
# A period word that holds one touchdown: 6 in either byte.
SIX = ['0600', '0006']


def fragment(name):
    """The lines of a fragment; each fragment file ends with a newline."""
    path = os.path.join(FRAGMENTS, name)
    with open(path, encoding='ascii') as f:
        text = f.read()
    if not text.endswith('\n'):
        raise SystemExit('make_whole_game_pads: %s does not end with a newline' % path)
    return text[:-1].split('\n')


def play_body(sub_list):
    out = []
    for line in fragment('play_body.txt'):
        out.append('PRESS %s 2' % sub_list if line == '<<SUB_LIST>>' else line)
    return out


def endmark(interval_closing):
    """Plays on to a period's end and waits for the fade after it."""
    out = ['REPEAT']
    if interval_closing:
        out += ['IF_RAM8 FFDC66 20 20', 'BREAK', 'END_IF']
    out += [
        'IF_RAM8 FFDC60 08 08', 'IF_RAM16 FFE8B4 F4BC', 'IF_RAM16 FFD92A FFFF',
        'IF_RAM16 FFDC42 0001', 'PLAYER 2', 'PRESS START 2', 'ELSE', 'PLAYER 1',
        'PRESS START 2', 'END_IF', 'WAIT 40', 'END_IF', 'END_IF', 'END_IF',
        'IF_RAM8 FFDC60 00 08', 'IF_RAM8 FFD92A 00 80', 'IF_RAM16 FFD92E 0000',
        'IF_RAM16 FFD94E 0000', 'IF_RAM16 FFD96E 0000', 'ELSE', 'WAIT_RAM8 FFD92A 80 80',
        'BREAK', 'END_IF', 'ELSE', 'WAIT_RAM8 FFD92A 80 80', 'BREAK', 'END_IF', 'ELSE',
        'WAIT_RAM8 FFD92A 80 80', 'BREAK', 'END_IF', 'END_IF', 'END_IF', NEVER
    ]
    return out


def one_of(word, values):
    """Lines that BREAK unless WORD holds one of VALUES."""
    first = 'IF_RAM16 %s %s' % (word, values[0])
    if len(values) == 1:
        return [first, 'ELSE', 'BREAK', 'END_IF']
    return [first, 'ELSE'] + one_of(word, values[1:]) + ['END_IF']


def one_touchdown(words):
    """Lines that BREAK unless exactly one byte of WORDS is 6 and the rest 0."""
    word, rest = words[0], words[1:]
    if not rest:
        return one_of(word, SIX)
    out = ['IF_RAM16 %s 0000' % word] + one_touchdown(rest) + ['ELSE']
    for other in rest:
        out += one_of(other, ['0000'])
    out += one_of(word, SIX) + ['END_IF']
    return out


def touchdown_watch(body):
    out = [
        '# A touchdown: the first of the game is marked, with its try and free kick.',
        'IF_RAM8 FFDC5E 08 08', 'REPEAT'
    ] + one_touchdown(POINT_WORDS)
    out += RELEASE + ['DUMP_RAM screen_touchdown.bin']
    for until, name in (('UNTIL_RAM16 FFDC70 03E8', 'try_snap'),
                        ('UNTIL_RAM8 FFDC5E 00 08', 'try'),
                        ('UNTIL_RAM16 FFBBC4 FFEB', 'second_kick')):
        out += ['REPEAT', GAME_OVER, 'BREAK', 'END_IF'] + body + [until] + RELEASE
        out += [GAME_OVER, 'ELSE', 'DUMP_RAM screen_%s.bin' % name, 'END_IF']
    out += ['BREAK', NEVER, 'END_IF']
    return out


def script_text():
    body = play_body('A')
    made = {
        '<<BODY>>': body,
        '<<PASS_BODY>>': play_body('B'),
        '<<TD>>': touchdown_watch(body),
        '<<RELEASE>>': RELEASE,
        '<<ENDMARK>>': endmark(False),
        '<<ENDMARK66>>': endmark(True),
    }
    out = []
    for name in ('head.txt', 'stretches.txt', 'end.txt'):
        for line in fragment(name):
            if line.startswith('<<'):
                if line not in made:
                    raise SystemExit('make_whole_game_pads: %s: unknown marker %s' % (name, line))
                out += made[line]
            else:
                out.append(line)
    return '\n'.join(out)


def main(argv):
    if len(argv) == 1 and argv[0] != '--check':
        with open(argv[0], 'w', encoding='ascii', newline='\n') as f:
            f.write(script_text())
        return 0
    if len(argv) == 2 and argv[0] == '--check':
        try:
            with open(argv[1], encoding='ascii', newline='') as f:
                have = f.read()
        except (OSError, UnicodeDecodeError) as e:
            print('make_whole_game_pads: cannot read %s: %s' % (argv[1], e), file=sys.stderr)
            return 1
        want = script_text()
        if have == want:
            print('make_whole_game_pads: %s is what the generator writes' % argv[1])
            return 0
        have_lines, want_lines = have.split('\n'), want.split('\n')
        at = next((i for i, (a, b) in enumerate(zip(have_lines, want_lines)) if a != b),
                  min(len(have_lines), len(want_lines)))
        print('make_whole_game_pads: %s differs from the generator\'s output from its line %d'
              ' (%d lines, the generator makes %d); edit the fragments in tools/pads/whole_game/'
              ' and rewrite it with: python3 tools/pads/make_whole_game_pads.py %s' %
              (argv[1], at + 1, have.count('\n'), want.count('\n'), SCRIPT),
              file=sys.stderr)
        return 1
    print(__doc__.strip().split('Usage:')[1].strip().replace('\n  ', '\n'), file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
