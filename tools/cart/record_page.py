"""A team's season record page: its VDP layout words and its inline records,
and the teams beyond the league."""

from front_end import LAYOUT
from game_map import rom
from season import CURSOR_AT, PLACE_ALL, RECORD_PLANE
from setup_menu import TEAM_PICTURE
from teams import ALL_TEAMS, IDENTITIES, TEAMS, TEAM_DATA, TEAM_SIZE, team


# ---------------------------------------------------------------------------
# A team's season record page (A on a league fixture of the round screen):
# its VDP layout words and its inline records. The page is 40 cells wide
# (a result line's scores run to column 35; the 32-cell screen cut them
# off). Each record places the cursor where the page's next fill or
# picture starts, the plane (A: plane B is scrolled out of view), the
# attribute and the style with it, so that nothing depends on where the
# screen before left the cursor: the 28-row clearing from the top left,
# the strip's three rows at the top (32 columns from column 4, centred as
# on the set-up menu and the standings), two cleared rows and the team
# picture centred on column 20 at row 3, the caption (a fresh season or
# one under way) at row 6, eighteen cleared rows and the first result
# line at row 8, the totals at row 27. The pieces of a result line (the
# marker in front of an opponent the team is listed before, the
# separators between the scores) and of the totals line follow the
# cursor.
RECORD_LAYOUT = 0x011CA6
RECORD_STRETCH = 0x011CF4
RECORD_PICTURE = 0x011D1A
RECORD_VDP_WORDS = LAYOUT[:7] + (0, 0)  # the 40-cell screen


def placed(column, row, text=b''):
    return bytes((CURSOR_AT[0], column, CURSOR_AT[1], row)) + text


def record_placed(column, row, text=b''):
    return bytes((PLACE_ALL, 0, RECORD_PLANE, 0, column, row)) + text


RECORD_TEXTS = (
    (0x011D4C, 8, record_placed(0, 0)),
    (0x011D68, 8, record_placed(4, 0)),
    (0x011D9E, 8, record_placed(0, 3)),
    (0x011DBE, 8, record_placed(20, 3)),
    (0x011E48, 42, record_placed(2, 6, b'A FRESH SEASON: A, NEXT SCHEDULE')),
    (0x011E7C, 42, record_placed(2, 6, b'THE SEASON SO FAR')),
    (0x011EAC, 8, record_placed(0, 8)),
    (0x011EC8, 8, record_placed(0, 8)),
    (0x011FCA, 4, b'-'),
    (0x011FE0, 6, b'AT '),
    (0x012038, 4, b'-'),
    (0x012080, 10, placed(4, 27, b'WLT ')),
    (0x01209E, 4, b'-'),
    (0x0120B6, 4, b'-'),
    (0x0120CE, 4, b''))


def season_pages(img):
    for t in range(TEAMS, ALL_TEAMS):
        team(img, t)
        img.put16(TEAM_DATA + TEAM_SIZE * t + 8, IDENTITIES.get(t, 0))
    for n in range(1, TEAMS):
        img.put32(rom.kTeamPictureTable + 4 * n, TEAM_PICTURE)
    img.words(RECORD_LAYOUT, RECORD_VDP_WORDS)
    # Behind the font's load block the game leaves code to the interpreter
    # that goes on at $011D1A with the tile the page picture loads at; here
    # a branch there, D4 as the font left it.
    img.code(RECORD_STRETCH, "BRA.S RECORD_PICTURE", RECORD_PICTURE=RECORD_PICTURE)
    for at, length, text in RECORD_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = text.ljust(length - 2, b'\0')[:length - 2]
