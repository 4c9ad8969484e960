#!/usr/bin/env python3
"""Reads the data of the pause menu's backdrop the way the drawing routines
read it, and fails where a screen would draw nothing of it:
  - behind each of the seven loads of the box frame's tiles (the front
    end, the set-up menu, the pre-game sequence, the pause menu, a team
    page and two banner screens) a colour map that turns no colour into
    colour 0 and keeps the colours apart, so that whatever the frame's
    tiles draw stays visible as they draw it.

usage: check_pause_menu.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import cart_words  # noqa: E402
from cart_words import mapped_colour  # noqa: E402

COLOUR_MAPS = (0x00F21E, 0x01398E, 0x0159A2, 0x015FB4, 0x0225E8, 0x022812, 0x02384E)

NAME = 'pause_menu'


def fail(message):
    sys.stderr.write('%s: %s\n' % (NAME, message))
    sys.exit(1)


def check_colour_maps():
    for at in COLOUR_MAPS:
        seen = {}
        for c in range(1, 16):
            m = mapped_colour(at, c)
            if m == 0:
                fail('the colour map at $%06X turns colour %d into colour 0' % (at, c))
            if m in seen:
                fail('the colour map at $%06X turns colours %d and %d into one' % (at, seen[m], c))
            seen[m] = c


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    cart_words.load(argv[1])
    check_colour_maps()
    print('%s: the colour maps behind the box frame\'s loads as the loader reads them' % NAME)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
