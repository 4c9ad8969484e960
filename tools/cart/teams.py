"""The teams: the team table and the teams' records, and the colours of the
teams and of the field scene's team lines."""

from game_map import rom

TEAM_DATA = 0x180000        # a team every 128 bytes: texts at +16, players at +64
TEAMS = 28  # the league
TEAM_SIZE = 128
PLAYERS = 16
PLAYER_RECORD = (0x28, 0x77, 0x77, 0x77)
TEAM_COLOUR_INDICES = 29


# The teams the brackets of set-up modes 4 and 5 draw from (team numbers 29
# to 40 and 42 to 79), beyond the league's, each a record as a league
# team's. Their identity words (a league team's: 0) tell the draw which
# two may not meet in one bracket, and lead it to a group in the league's
# group table: 29 to 40 have twelve different ones, six of either group;
# 42 on run through all 28 twice. Every identity word's team picture is the
# menu panels' picture. (The bracket screen of such teams shows the front
# end's picture at $0BB1BE.)
ALL_TEAMS = 80
IDENTITIES = dict([(t, t - 29) for t in range(29, 41)] +
                  [(t, (t - 42) % TEAMS) for t in range(42, ALL_TEAMS)])


def team(img, t):
    data = TEAM_DATA + TEAM_SIZE * t
    img.put32(rom.kTeamTable + 4 * t, data)
    img.put16(data, 64)
    img.put16(data + 2, 16)
    img.put16(data + 8, t % TEAMS)  # its colour pair (beyond the league: the identity word)
    img.words(data + 16, (4, 0x2020, 4, 0x2020))
    for n in range(PLAYERS):
        img.data[data + 64 + 4 * n:data + 68 + 4 * n] = bytes(PLAYER_RECORD)
# Team numbers whose first position takes the second half of their colour
# pair.
SWAPPED_COLOUR_TEAMS = (5, 13, 31, 48, 49, 50)
