"""The league standings screen: its header picture, the teams' drawn names
and the cursor places of its records."""

from fonts import words
from front_end import LAYOUT
from game_map import rom
from image import PICTURE_MAP, PICTURE_PALETTE, large_picture
from record_page import placed
from season import GROUP_TITLES, STANDINGS_LAYOUT
from teams import ALL_TEAMS, TEAMS, TEAM_DATA, TEAM_SIZE
from texts import SCREEN_TEXTS


# ---------------------------------------------------------------------------
# The league standings screen: its VDP layout (40 cells wide: the figures
# of a team line run to column 35), its pictures and the cursor places of
# its inline records, all on plane A. The screen's code draws every fill,
# picture and text at the text cursor, which records of spaces would leave
# where the screen before put it (the set-up menu's last line, below the 28
# rows in view, out of sight). On the 40 x 28 cells:
#   - the clearing of the whole screen from the top left;
#   - the header picture, 40 x 4 cells, at the top, the heading in the
#     tall letters on it (rows 1 and 2);
#   - the band's three rows at column 4, rows 4-6;
#   - the page: its clearing from row 8 (17 rows, to row 24), the group's
#     title in the tall letters at column 4, rows 8 and 9, the column
#     heads on row 11 over the figures (wins at columns 15-16, losses to
#     19, ties to 22, the percentage 24-27, points for 28-31 and against
#     32-35), and the teams from row 14, two rows apart, in rank order;
#   - the percentage of a team that won every game it played, in the four
#     places of the others (".500").
# A command byte and its argument bytes: $F8 attribute, plane (1: plane
# A), style (3: the tall letters), column, row; $FE column; $FF row; $00
# (no argument) the filler of a record longer than its commands.
STANDINGS_PLANE = 1
TALL_STYLE = 3
STANDINGS_HEADER = (rom.kLeagueHeaderPicture, 40, 4)


def placed_on_plane(style, column, row):
    return bytes((0xF8, 0, STANDINGS_PLANE, style, column, row))


STANDINGS_PLACES = (
    (0x013252, placed_on_plane(0, 0, 0)),               # the clearing
    (0x01326E, placed(0, 0)),                           # the header picture
    (0x0132A8, placed(4, 4)),                           # the band
    (0x0132DA, placed_on_plane(TALL_STYLE, 12, 1) + b'LEAGUE STANDINGS'),
    (0x013496, placed(0, 8)),                           # the page's clearing
    (0x013538, placed_on_plane(0, 16, 11) + b'W  L  T  PCT  PF  PA'),
    (0x0135F2, b'1.00'),                                # every game won
)
GROUP_NAMES = ('NORTH', 'SOUTH', 'EAST', 'WEST', 'MIDLAND', 'COAST')


def drawn_team_names(img):
    """The teams outside the league (those the brackets of set-up modes 4
    and 5 draw) named as the league's teams are, a code of two letters and a
    number, each code of its own among all the teams: spaces alone made the
    round screens of the two drawn brackets one picture."""
    def code(t):
        return bytes(img.data[TEAM_DATA + TEAM_SIZE * t + 18:TEAM_DATA + TEAM_SIZE * t + 20])

    league = set(code(t) for t in range(TEAMS))
    drawn = set()
    for t in range(TEAMS, ALL_TEAMS):
        data = TEAM_DATA + TEAM_SIZE * t
        words(img, data + 16, chr(65 + t % 26) + chr(65 + (7 * t + 3 + t // 26) % 26))
        words(img, data + 20, '%02d' % (t + 1))
        assert code(t) not in league | drawn, 'team %d has the code of another' % t
        drawn.add(code(t))


def standings_screen(img):
    img.words(STANDINGS_LAYOUT, LAYOUT[:7] + (0, 0))
    lengths = dict(SCREEN_TEXTS)
    for at, record in STANDINGS_PLACES:
        assert len(record) <= lengths[at] - 2, hex(at)
        img.data[at + 2:at + lengths[at]] = record.ljust(lengths[at] - 2, b'\0')
    at, lengths = GROUP_TITLES
    for length, name in zip(lengths, GROUP_NAMES):
        record = placed_on_plane(TALL_STYLE, 4, 8) + name.encode()
        assert len(record) <= length - 2 and img.data[at:at + 2] == bytes((0, length))
        img.data[at + 2:at + length] = record.ljust(length - 2, b'\0')
        at += length
    at, width, height = STANDINGS_HEADER
    end = at + PICTURE_MAP + 4 + 2 * width * height + 4 * 32
    assert not any(img.data[at + PICTURE_PALETTE + 4 * 32:end]), 'the header overlaps'
    large_picture(img, at, width, height)
    drawn_team_names(img)
