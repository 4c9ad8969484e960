#!/usr/bin/env python3
"""Runs the program five times on the synthetic cartridge with one battery
file: the first run starts a season, opens a record page before any
result and takes the next schedule set there, and completes its first
round; the second, started afresh, reads the season back and shows it, a team's
record page, its opponent's, the season view from the page, the league
standings and the notice that a season is under way; the third has the
computer complete the league and three play-off rounds, with the standings,
the play-off notice and the bracket screen; the fourth reads the final back;
the fifth has the computer play the final, which ends the season, then
starts the seasons of set-up modes 4 and 5 (a bracket drawn from teams
outside the league, played to its end by the computer) and 3 (a league of
random results, its bracket seeded with the first team in it). A sixth
run, in a folder of its own on a copy of the battery file the fourth run
left, plays the final on the pads (short periods, both sides on pads) to a
win and shows the presentation that follows, then ends the season.

Each input script (pads only) marks its screens with a DUMP_RAM into
screen_<name>.bin on the frame the screen's marker words show it; the
picture hash of that frame is the screen's entry in the golden list. The
runs are unpaced (--measure-runtime with --runtime-uncapped, which, unlike
--benchmark, keeps the battery RAM's store on exit).

The test fails when a screen of the golden list is not reached or is
reached on another frame or with another picture; when a run does not end
by its script's EXIT; when the battery file after the first run does not
hold the season (the signature, a schedule number, round 0's fourteen
results, every later result unplayed, the bracket empty, the team fields
at their first values); when the second run's season state in work RAM
differs from the first run's on the same round screen; when the second
run changes the battery file; when the battery file after the third run
does not hold the season at its final (every league result booked, the
results of play-off rounds 18 to 20 booked and the final's unplayed,
twelve different league teams seeded, the bracket copy full and equal to
the bracket in work RAM); when the fourth run changes the battery file or
shows the final with another season state than the third; when a record
page shows another team than the fixture's (before any result: or the
schedule set after A is not the next one), or another opponent than the
schedule gives, or the round screen after it differs; when the season is
not over (round 22, every bracket slot filled) after the final; when the
brackets of modes 4 and 5 are not twelve different teams of their ranges;
when the battery file after mode 3 does not hold a booked league, twelve
league teams seeded with the first team among the eight of round 18, no
bracket result and the bracket copy of work RAM; when a screen's mark
shows a black picture; when any 68000 code ran in the interpreter outside
the stretches the game leaves there; when screens that show different things (the set-up menu in different modes,
the standings of different groups, the first rounds of brackets of other
teams) share one picture; and when a run's feedback replay (with the
battery file it started from) does not play back with every recorded
execution matched. Of the sixth run it fails when the final is not won
(the points level) or the winner's side has no pad; when the presentation
shows other colours in palette line 2 than the winner's colour line (the
second team's on a tie), keeps another tile base than one past the two
pictures' tiles, leaves a falling sprite's duration set or the first team
word changed; when its scene does not move on; when the battery file
after it does not hold the final's points or the season does not end;
and when its 68000 code outside the stretches the game leaves to the
interpreter in that run ran there (the presentation's own among them).
TVXQ77_UPDATE_GOLDEN=1 rewrites the list from the runs.

usage: run_season_battery.py PROGRAM CARTRIDGE SCRIPT_DIR GOLDEN WORKDIR FRAME_LIMIT
                             FINAL_FRAME_LIMIT
"""
import functools
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
import program_run  # noqa: E402
from cart_words import u16, u32  # noqa: E402
from program_run import ram_long, ram_word  # noqa: E402

NAME = 'e2e_season_battery'
fail = functools.partial(program_run.fail, NAME)

RUNS = (('first', 'season_first.pads'), ('second', 'season_second.pads'),
        ('playoffs', 'season_playoffs.pads'), ('playoffs_again', 'season_playoffs_again.pads'),
        ('over', 'season_over.pads'))

# Code the game leaves to the interpreter that the runs reach, as (first,
# last) addresses: the round screen's display set-up behind its VDP layout
# words, up to the routine at $012834 (on this cartridge a jump to its own
# display code at $1F3000, which returns from the set-up); the record page's
# code behind its font, up to the page picture at $011D1A; the code behind
# each of the set-up menu's two season notices. Entries into the middle of a
# routine (interior labels) must be in one of them too.
FLOOR_STRETCHES = ((0x01282E, 0x012833), (0x1F3000, 0x1F30FF), (0x011CF4, 0x011D19),
                   (0x014C42, 0x014C9D), (0x014CB2, 0x014D23))

# The final played on the pads, in a folder of its own on the battery file
# the fourth run left; of the stretches above it reaches the round screen's,
# and besides them those of any match (program_run.MATCH_STRETCHES) and
# the presentation after the final: its jump behind the VDP layout words
# and the image's own code that it reaches.
FINAL_RUN = ('final', 'season_champion.pads')
FINAL_AFTER = 'playoffs_again'
FINAL_FLOOR_STRETCHES = FLOOR_STRETCHES + program_run.MATCH_STRETCHES + (
    (0x0239E2, 0x0239E7), (0x1F0400, 0x1F08D1))

# Battery RAM: byte n of the store at offset 2n + 1 of the file.
SIGNATURE = 0x000E33A6
SCHEDULE = 4            # byte numbers of the store
RESULTS = 5
ROUND_BYTES = 28        # 14 fixtures, two points bytes apart by one
LEAGUE_ROUNDS = 18
BRACKET_RESULTS = RESULTS + LEAGUE_ROUNDS * ROUND_BYTES
BRACKET_ROUND_BYTES = (8, 8, 4, 2)  # rounds 18 to 21
SEED_TEAMS = 0x213
LEAGUE_TEAMS = 28
BRACKET_COPY = 0x22B
TEAM_FIELDS = 0x241
TEAM_FIRST_VALUES = (6, 21, 38, 100, 117, 130)
TEAMS = 80
FINAL_SCORES = BRACKET_RESULTS + sum(BRACKET_ROUND_BYTES[:3])

# Work RAM (offsets of the dumps at $FF0000).
SHOWN_ROUND = 0xEB74
STATUS = 0xEB7C          # 14 fixture status bytes
CURRENT_ROUND = 0xEB9A
BRACKET = 0xEB9C         # 22 slots
SCORE_BUFFER = 0xEBB2    # 28 bytes
SEASON_OVER = 22
RECORD_TEAM = 0xE6B2     # the team a record page shows
FIRST_TEAM = 0xE72C      # first team of the next game; on a record page the opponent

# The presentation after the final.
PERIOD = 0xE6D2
GAME_OVER = 5
MODE = 0xE8C8
FINAL = 21
CONTROLLER_SIDES = 0xE6CA   # four words
POINTS = (0xE6D6, 0xE73E)   # five period bytes of each team_record
SECOND_TEAM = 0xE794
SCENE_TILE_BASE = 0xB052
SCENE_PHASE = 0xEB74
SCENE_CLOCK = 0xEB78
PHASE_START = 0xEBCE
CROSSING = 0xEBD2
# The falling sprites: three groups of ten records (first record, record
# size, offset of the fields behind group 1's frame choice, duration range,
# sway amplitude, first frame).
FALLING_GROUPS = ((0xEBD4, 14, 2, 62500, 20641, 23),
                  (0xEC60, 12, 0, 62000, 20000, 17),
                  (0xECD8, 12, 0, 62000, 20000, 20))
SPRITE_TABLE = 0xE3DC
SPRITE_TABLE_WORDS = 0xE6AC
SCENE_SPRITES = 33          # thirty falling sprites, the figure's three pieces
SCENE_FRAME_BANK = 0x14F914
SWAY_TABLE = 0x023F14
FRAME_MICROSECONDS = 16667
SOUND_SLOTS = 0xEB3A        # eight slots of 6 bytes
SOUND_DATA = 0x09C660
PRESENTATION_SOUND = 0x54
PALETTE_LINE_2 = 0xD96C
TEAM_COLOURS_INTO_LINE_2 = ((10, 2), (11, 3), (12, 4), (13, 10), (14, 11), (15, 5), (15, 12))
PRESENTATION_PICTURES = (0x1497F8, 0x14C6A6)
TEAM_TABLE = 0x0024D8
COLOUR_PAIRS = 0x1571D6
SWAPPED_COLOUR_TEAMS = (5, 13, 31, 48, 49, 50)

# The cartridge's schedules: a set of 18 round records of 28 bytes.
SCHEDULES = 0x166E60
SCHEDULE_SET_BYTES = 504
SCHEDULE_SETS = 10
ROUND_RECORD = 28


# Screens that show different things and so must not share a picture (a
# screen drawn out of sight, or hidden under another drawing, shows the
# same blank picture as its neighbours): the set-up menu in each of its six
# modes; the standings of each group shown; the first round of the brackets
# drawn in modes 4 and 5 (other teams).
DISTINCT_SCREENS = (('second_menu', 'second_season_mode', 'first_new_season_mode',
                     'over_mode_3', 'over_mode_4', 'over_mode_5'),
                    ('second_standings', 'second_standings_group_1', 'playoffs_standings',
                     'playoffs_standings_group_5'),
                    ('over_mode_4_round_18', 'over_mode_5_round_18'),
                    ('final_champion', 'final_champion_scrolled'))

GOLDEN_HEADING = """Screens of the five season runs on the synthetic cartridge (one
battery file): run_screen name, frame of the mark, picture hash.
TVXQ77_UPDATE_GOLDEN=1 rewrites this file from the runs."""


def battery_file(home):
    found = [os.path.join(d, f) for d, _, files in os.walk(home) for f in files
             if f.endswith('.srm')]
    if len(found) != 1:
        fail('expected one battery file in the run folder, found %d' % len(found))
    with open(found[0], 'rb') as f:
        return f.read()


def check_battery(data):
    """The season the first run leaves: round 0 played, nothing else."""
    store = data[1::2]
    if len(store) < TEAM_FIELDS + 12 * TEAMS:
        fail('battery file of %d bytes is too short for the season' % len(data))
    signature = int.from_bytes(store[0:4], 'big')
    if signature != SIGNATURE:
        fail('battery signature %08X, not a stored season' % signature)
    if store[SCHEDULE] >= 10:
        fail('no schedule chosen in battery RAM (%02X)' % store[SCHEDULE])
    round0 = store[RESULTS:RESULTS + ROUND_BYTES]
    if any(b == 0xFF for b in round0):
        fail('round 0 not booked in battery RAM: %s' % round0.hex())
    later = store[RESULTS + ROUND_BYTES:SEED_TEAMS]
    if any(b != 0xFF for b in later):
        fail('a result after round 0 is booked in battery RAM')
    if any(b != 0xFE for b in store[BRACKET_COPY:BRACKET_COPY + 22]):
        fail('the bracket copy in battery RAM is not empty')
    for t in range(TEAMS):
        fields = tuple(store[TEAM_FIELDS + 6 * t:TEAM_FIELDS + 6 * t + 6])
        if fields != TEAM_FIRST_VALUES:
            fail('team %d fields in battery RAM: %s' % (t, fields))
    return store


def check_final(data, ram):
    """The season the third run leaves: the league and play-off rounds 18
    to 20 played, the final to come, the bracket in work RAM and its copy in
    battery RAM the same."""
    store = data[1::2]
    if int.from_bytes(store[0:4], 'big') != SIGNATURE:
        fail('battery signature lost in the play-offs')
    league = store[RESULTS:BRACKET_RESULTS]
    unplayed = [i // ROUND_BYTES for i in range(0, len(league), 2) if league[i] == 0xFF]
    if unplayed:
        fail('league rounds %s not booked in battery RAM' % sorted(set(unplayed)))
    played = sum(BRACKET_ROUND_BYTES[:3])
    results = store[BRACKET_RESULTS:BRACKET_RESULTS + played + BRACKET_ROUND_BYTES[3]]
    if any(b == 0xFF for b in results[:played]):
        fail('play-off rounds 18 to 20 not booked in battery RAM: %s' % results.hex())
    if any(b != 0xFF for b in results[played:]):
        fail('the final is booked in battery RAM: %s' % results.hex())
    seeds = store[SEED_TEAMS:SEED_TEAMS + 12]
    if len(set(seeds)) != 12 or max(seeds) >= LEAGUE_TEAMS:
        fail('the seeds in battery RAM are not twelve league teams: %s' % list(seeds))
    copy = store[BRACKET_COPY:BRACKET_COPY + 22]
    if 0xFE in copy:
        fail('an empty slot in the bracket copy at the final: %s' % copy.hex())
    if copy != ram[BRACKET:BRACKET + 22]:
        fail('the bracket copy %s differs from the bracket in work RAM %s'
             % (copy.hex(), ram[BRACKET:BRACKET + 22].hex()))
    return store


def opponent(image, schedule, round_number, team):
    """The team's opponent in a round of a schedule set: the other byte of
    its fixture, the record searched from its last byte down."""
    record = SCHEDULES + SCHEDULE_SET_BYTES * schedule + ROUND_RECORD * round_number
    teams = image[record:record + ROUND_RECORD]
    for i in range(ROUND_RECORD - 1, -1, -1):
        if teams[i] == team:
            return teams[i ^ 1]
    fail('team %d has no fixture in round %d of schedule %d' % (team, round_number, schedule))


def check_fresh_record_page(rams, image, store):
    """The first run's record page before any result: the first team of
    round 0's first fixture in the schedule set before the one stored, and
    its opponent there; after A, the same team with its opponent in the
    next set, which is the one stored."""
    before = (store[SCHEDULE] - 1) % SCHEDULE_SETS
    record = SCHEDULES + SCHEDULE_SET_BYTES * before
    team, first_opponent = image[record], image[record + 1]
    for name, schedule in (('record_fresh', before), ('record_next_schedule', store[SCHEDULE])):
        ram = rams['first_' + name]
        want = (team, opponent(image, schedule, 0, team))
        if (ram_word(ram, RECORD_TEAM), ram_word(ram, FIRST_TEAM)) != want:
            fail('%s: team %d against %d shown, not %d against %d'
                 % ((name, ram_word(ram, RECORD_TEAM), ram_word(ram, FIRST_TEAM)) + want))
    if first_opponent != ram_word(rams['first_record_fresh'], FIRST_TEAM):
        fail('record_fresh: the opponent is not the first fixture\'s second team')


def check_record_page(rams, image, store):
    """The record pages of the second run: the first team of round 1's first
    fixture, then its opponent, whose opponent in the round is the first
    team again; the season view between and the page again for the same
    team; the round screen after it as before the page."""
    fixture = SCHEDULES + SCHEDULE_SET_BYTES * store[SCHEDULE] + ROUND_RECORD
    first, second = image[fixture], image[fixture + 1]
    for name, shown, opponent in (('record', first, second),
                                  ('record_opponent', second, first),
                                  ('record_again', second, first)):
        ram = rams['second_' + name]
        if (ram_word(ram, RECORD_TEAM), ram_word(ram, FIRST_TEAM)) != (shown, opponent):
            fail('%s: team %d against %d shown, not %d against %d'
                 % (name, ram_word(ram, RECORD_TEAM), ram_word(ram, FIRST_TEAM), shown, opponent))
        if ram_word(ram, SHOWN_ROUND) != 1:
            fail('%s: shown round %d, not 1' % (name, ram_word(ram, SHOWN_ROUND)))
    if ram_word(rams['second_record_season_view'], SHOWN_ROUND) != 0:
        fail('the season view from the record page shows group %d, not 0'
             % ram_word(rams['second_record_season_view'], SHOWN_ROUND))
    before = season_state(rams['second_round_1_again'], 14)
    after = season_state(rams['second_round_1_after_record'], 14)
    if before != after:
        fail('the round screen after the record page differs: %s' % ', '.join(
            '%s %s against %s' % (k, after[k], before[k]) for k in before if before[k] != after[k]))


def bracket_teams(ram):
    """The twelve teams of a freshly drawn bracket: the round-18 pairs and
    the four seeds waiting in round 19's odd slots."""
    slots = ram[BRACKET:BRACKET + 22]
    return list(slots[:8]) + list(slots[9:16:2])


def check_season_over(rams):
    """The final completed by the computer: round 22, every slot of the
    bracket filled; and the same after the play-offs of a mode 4 bracket."""
    for name in ('over_season_over', 'over_mode_4_over'):
        ram = rams[name]
        if ram_word(ram, CURRENT_ROUND) != SEASON_OVER:
            fail('%s: current round %d, not %d' % (name, ram_word(ram, CURRENT_ROUND), SEASON_OVER))
        if 0xFE in ram[BRACKET:BRACKET + 22]:
            fail('%s: an empty bracket slot after the final: %s'
                 % (name, ram[BRACKET:BRACKET + 22].hex()))


def check_drawn_brackets(rams):
    """Modes 4 and 5: twelve different teams of their own range in the
    bracket, the other slots empty, round 18 current."""
    for name, lowest, highest in (('over_mode_4_round_18', 42, 79),
                                  ('over_mode_5_round_18', 29, 40)):
        ram = rams[name]
        teams = bracket_teams(ram)
        if len(set(teams)) != 12 or min(teams) < lowest or max(teams) > highest:
            fail('%s: the bracket teams %s are not twelve of %d to %d'
                 % (name, teams, lowest, highest))
        if ram_word(ram, CURRENT_ROUND) != 18:
            fail('%s: current round %d, not 18' % (name, ram_word(ram, CURRENT_ROUND)))
        slots = ram[BRACKET:BRACKET + 22]
        if any(b != 0xFE for b in list(slots[8:16:2]) + list(slots[16:])):
            fail('%s: a later bracket slot filled: %s' % (name, slots.hex()))


def check_mode_3(data, ram):
    """Mode 3: every league result booked, the bracket seeded from it with
    the first team among the twelve but not one of the four seeds that skip
    round 18, the bracket results empty, the bracket copy as in work RAM."""
    store = data[1::2]
    league = store[RESULTS:BRACKET_RESULTS]
    if any(league[i] == 0xFF or league[i + 2] == 0xFF for i in range(0, len(league), 4)):
        fail('mode 3: a league result not booked in battery RAM')
    if any(b != 0xFF for b in store[BRACKET_RESULTS:SEED_TEAMS]):
        fail('mode 3: a bracket result booked in battery RAM')
    seeds = list(store[SEED_TEAMS:SEED_TEAMS + 12])
    if len(set(seeds)) != 12 or max(seeds) >= LEAGUE_TEAMS:
        fail('mode 3: the seeds %s are not twelve league teams' % seeds)
    first = ram[FIRST_TEAM + 1]
    if first not in seeds or seeds.index(first) in (0, 1, 3, 4):
        fail('mode 3: the first team %d is not seeded to play round 18 (seeds %s)'
             % (first, seeds))
    if store[BRACKET_COPY:BRACKET_COPY + 22] != ram[BRACKET:BRACKET + 22]:
        fail('mode 3: the bracket copy %s differs from the bracket in work RAM %s'
             % (store[BRACKET_COPY:BRACKET_COPY + 22].hex(), ram[BRACKET:BRACKET + 22].hex()))
    if ram_word(ram, CURRENT_ROUND) != 18:
        fail('mode 3: current round %d, not 18' % ram_word(ram, CURRENT_ROUND))


def total(ram, record):
    return sum(ram[record:record + 5])


def colour_line(team):
    """The colour line a team takes in the first position: its pair by the
    word at +8 of its data, the second half for the teams that swap."""
    data = u32(TEAM_TABLE + 4 * team)
    at = COLOUR_PAIRS + 64 * u16(data + 8) + (32 if team in SWAPPED_COLOUR_TEAMS else 0)
    return [u16(at + 2 * n) for n in range(16)]


def signed(word):
    return word - 0x10000 if word & 0x8000 else word


def scene_pieces(frame, x, y, tiles):
    """The sprite entries (y, size, tile word, x) that the scene's frame
    writer makes of a frame of the scene's bank at (x, y), its tile words
    plus tiles."""
    table = SCENE_FRAME_BANK + u32(SCENE_FRAME_BANK + 4)
    first = table + signed(u16(table + 2 * (frame - 1)))
    end = table + signed(u16(table + 2 * frame))
    out = []
    for at in range(first, end, 8):
        px = (u16(at) + x) & 0xFFFF
        out.append(((u16(at + 2) + y) & 0xFFFF, cart_words.u8(at + 7),
                    (((u16(at + 6) ^ frame) & 0xF800) + u16(at + 4) + tiles) & 0xFFFF,
                    px if px & 0x1FF else 1))
    return out


def falling_pieces(ram, group, n, clock):
    """A falling sprite's entries as the scene draws it at clock, or None
    when it is due to be spawned then."""
    first, size, extra, _, amplitude, first_frame = group
    at = first + size * n
    start, duration = ram_long(ram, at + extra + 4), ram_long(ram, at + extra + 8)
    e = (clock - start) & 0xFFFFFFFF
    if e >= duration:
        return None
    s = cart_words.u8(SWAY_TABLE + ((e >> 5) % 62500 * 268 >> 16))
    sway = (s - 256 if s & 0x80 else s) * amplitude >> 16
    x = signed(ram_word(ram, at)) + sway - (e >> 1) // 46875
    y = (ram_word(ram, at + extra + 2) + 24) * (e >> 7) // (duration >> 7) - 24
    frame = first_frame + (ram_word(ram, at + 2) if extra else (e >> 1) // 62500 % 3)
    tiles = ram_word(ram, SCENE_TILE_BASE) | (0x8000 if n < 5 else 0)
    return scene_pieces(frame, x + 128, y + 128, tiles)


def figure_pieces(ram, clock):
    """The crossing figure's three pieces at clock."""
    crossing = (((clock - ram_long(ram, PHASE_START)) & 0xFFFFFFFF) >> 7) * 502 // 46875 - 50
    phase = ram_word(ram, SCENE_PHASE)
    tiles = ram_word(ram, SCENE_TILE_BASE) | 0x8000
    return (scene_pieces(5 + 4 * phase + (clock >> 17 & 3), crossing, 258, tiles) +
            scene_pieces(2 + (clock >> 1) // 50000 % 3, crossing, 258, tiles) +
            scene_pieces(1, crossing, 258, tiles | 0x4000))


def check_scene(name, ram):
    """The scene's sprite list at a mark, against the scene's rules: each
    falling sprite's record spawned as the rules spawn it and drawn where
    its fall, sway and drift put it, the figure where the phase's time puts
    it; each drawn with the clock of one of the frames before the mark."""
    clock = ram_long(ram, SCENE_CLOCK)
    clocks = [(clock - FRAME_MICROSECONDS * k) & 0xFFFFFFFF for k in range(3)]
    words = ram_word(ram, SPRITE_TABLE_WORDS)
    if words != 4 * SCENE_SPRITES:
        fail('%s: the sprite list has %d words, not %d' % (name, words, 4 * SCENE_SPRITES))
    entries = []
    for i in range(SCENE_SPRITES):
        at = SPRITE_TABLE + 8 * i
        link = ram[at + 3]
        if link != (i + 1 if i < SCENE_SPRITES - 1 else 0):
            fail('%s: sprite entry %d links to %d' % (name, i, link))
        entries.append((ram_word(ram, at), ram[at + 2], ram_word(ram, at + 4),
                        ram_word(ram, at + 6)))
    drawn = []
    for g, group in enumerate(FALLING_GROUPS):
        first, size, extra, duration_range, _, _ = group
        for n in range(10):
            at = first + size * n
            duration = ram_long(ram, at + extra + 8) - 1000000
            if not (0 <= duration < 64 * duration_range and duration % 64 == 0):
                fail('%s: group %d sprite %d falls for %d us' % (name, g + 1, n, duration + 1000000))
            if (ram_word(ram, at) >= 400 or (extra and ram_word(ram, at + 2) >= 3) or
                    ram_word(ram, at + extra + 2) != (230 if n < 5 else 152)):
                fail('%s: group %d sprite %d spawned with x %d, frame choice %d, target %d'
                     % (name, g + 1, n, ram_word(ram, at), ram_word(ram, at + 2),
                        ram_word(ram, at + extra + 2)))
            drawn.append([falling_pieces(ram, group, n, c) for c in clocks])
    t = [((c - ram_long(ram, PHASE_START)) & 0xFFFFFFFF) >> 7 for c in clocks]
    if not any(ram_word(ram, CROSSING) == (x * 502 // 46875 - 50) & 0xFFFF for x in t):
        fail('%s: the figure crosses at %d, not where the phase time %s puts it'
             % (name, signed(ram_word(ram, CROSSING)), t))
    drawn.append([figure_pieces(ram, c) for c in clocks])
    i = 0
    for n, candidates in enumerate(drawn):
        sizes = [len(p) for p in candidates if p is not None]
        if not sizes:
            fail('%s: falling sprite %d was left due to be spawned' % (name, n))
        size = sizes[0]
        if entries[i:i + size] not in candidates:
            fail('%s: sprite entries %d-%d %s are none of the pictures the scene draws: %s'
                 % (name, i, i + size - 1, entries[i:i + size], candidates))
        i += size


def check_sound(rams):
    """Sound $54 queued by the presentation: a slot holds its sequence (or
    the place past it where the slot step left it) at the presentation and
    none did when the game ended."""
    sequence = u32(SOUND_DATA + 4 * PRESENTATION_SOUND)
    if sequence in (u32(SOUND_DATA + 4 * n) for n in range(0x59) if n != PRESENTATION_SOUND):
        fail('sound $%02X shares its sequence with another sound' % PRESENTATION_SOUND)

    def queued(ram):
        return any(sequence <= ram_long(ram, SOUND_SLOTS + 6 * i) & 0xFFFFFF <= sequence + 4
                   for i in range(8))
    if queued(rams['final_over']):
        fail('sound $%02X was queued before the presentation' % PRESENTATION_SOUND)
    if not queued(rams['final_champion']):
        fail('the presentation did not queue sound $%02X' % PRESENTATION_SOUND)


def check_champion(rams, over, data):
    """The final won on the pads and the presentation after it: the
    winner's colours in palette line 2, the scene's tile base, its sound,
    phase 0, the team words as the game left them; the scene's sprites at
    both marks, its clock and the figure on between them; the final's
    points booked."""
    shown = rams['final_champion']
    first, second = (total(over, r) for r in POINTS)
    if first == second:
        fail('the final ended level (%d points each), not won' % first)
    winner = 2 if second & 0xFF > first & 0xFF else 1
    sides = [ram_word(over, CONTROLLER_SIDES + 2 * n) for n in range(4)]
    if winner not in sides:
        fail('the final\'s winner, side %d, has no pad (pads %s)' % (winner, sides))
    for name, want in ((PERIOD, GAME_OVER), (CURRENT_ROUND, FINAL), (SCENE_PHASE, 0),
                       (FIRST_TEAM, ram_word(over, FIRST_TEAM)),
                       (SECOND_TEAM, ram_word(over, SECOND_TEAM))):
        if ram_word(shown, name) != want:
            fail('presentation: word $FF%04X is %d, not %d' % (name, ram_word(shown, name), want))
    if ram_word(shown, MODE) == 0:
        fail('presentation shown outside a season')
    chosen, other = (FIRST_TEAM, SECOND_TEAM) if second & 0xFF < first & 0xFF else (
        SECOND_TEAM, FIRST_TEAM)
    team, loser = ram_word(over, chosen), ram_word(over, other)
    line = colour_line(team)
    for source, entry in TEAM_COLOURS_INTO_LINE_2:
        got = ram_word(shown, PALETTE_LINE_2 + 2 * entry)
        if got != line[source]:
            fail('presentation: palette line 2 entry %d is %04X, not %04X (word %d of team '
                 '%d\'s colour line)' % (entry, got, line[source], source, team))
    if all(line[source] == colour_line(loser)[source] for source, _ in TEAM_COLOURS_INTO_LINE_2):
        fail('presentation: the colours of team %d, which won, are those of team %d as well'
             % (team, loser))
    tiles = 1 + sum(u16(p + 8) for p in PRESENTATION_PICTURES)
    if ram_word(shown, SCENE_TILE_BASE) != tiles:
        fail('presentation: scene tile base %d, not %d'
             % (ram_word(shown, SCENE_TILE_BASE), tiles))
    check_sound(rams)
    for name in ('final_champion', 'final_champion_scrolled'):
        check_scene(name, rams[name])
    if ram_word(rams['final_champion_scrolled'], CROSSING) == ram_word(shown, CROSSING):
        fail('presentation: the figure did not move between the two marks')
    clocks = [ram_long(rams[n], SCENE_CLOCK) for n in ('final_champion', 'final_champion_scrolled')]
    if clocks[1] <= clocks[0]:
        fail('presentation: the scene\'s clock did not move on (%d, %d)' % tuple(clocks))
    store = data[1::2]
    if (store[FINAL_SCORES], store[FINAL_SCORES + 1]) != (second & 0xFF, first & 0xFF):
        fail('the final\'s points in battery RAM %d and %d, not %d and %d'
             % (store[FINAL_SCORES], store[FINAL_SCORES + 1], second, first))
    if ram_word(rams['final_season_over_menu'], CURRENT_ROUND) != SEASON_OVER:
        fail('the season did not end after the final won on the pads')
    return team, (first, second)


def season_state(ram, fixtures):
    """The parts of the work-RAM season that come from the battery store;
    of the score buffer, the shown round's fixtures (the round screen's
    entry copies 28 bytes from the round's scores on, which for a play-off
    round runs past them)."""
    return {
        'shown round': ram[SHOWN_ROUND:SHOWN_ROUND + 2].hex(),
        'current round': ram[CURRENT_ROUND:CURRENT_ROUND + 2].hex(),
        'fixture status': ram[STATUS:STATUS + 14].hex(),
        'bracket': ram[BRACKET:BRACKET + 22].hex(),
        'score buffer': ram[SCORE_BUFFER:SCORE_BUFFER + 2 * fixtures].hex(),
    }


# Seconds a run may take for each frame of its limit (a Release build runs
# a frame in about a millisecond), and at least.
SECONDS_PER_FRAME = 0.01
LEAST_SECONDS = 120


def run(program, cart, script, home, limit):
    env = dict(os.environ, GENESIS_USER_DIR=home, SDL_VIDEODRIVER='dummy',
               SDL_AUDIODRIVER='dummy')
    args = [program, '--input-script', script, '--hash-frames', '1', '--runtime-uncapped',
            '--measure-runtime', limit, cart]
    seconds = max(LEAST_SECONDS, SECONDS_PER_FRAME * int(limit)) * program_run.TIME_SCALE
    try:
        result = subprocess.run(args, env=env, cwd=home, capture_output=True, text=True,
                                timeout=seconds)
    except subprocess.TimeoutExpired:
        fail('the run of %s did not end within %d s' % (os.path.basename(script), seconds))
    hashes = program_run.frame_hashes(result.stdout)
    sizes = program_run.frame_sizes(result.stdout)
    marks = program_run.screen_marks(result.stderr)
    ended = program_run.script_exited(result.stderr)
    return result, hashes, sizes, marks, ended


def main(argv):
    if len(argv) != 8:
        sys.stderr.write(__doc__)
        return 2
    program, cart, scripts, golden_path, workdir, limit, final_limit = argv[1:]
    home = os.path.abspath(os.path.join(workdir, 'run'))
    final_home = os.path.abspath(os.path.join(workdir, 'run-final'))
    for folder in (home, final_home):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    screens = {}
    batteries = []
    rams = {}
    all_ended = True
    runs = [(stem, script, home, limit) for stem, script in RUNS]
    runs.append(FINAL_RUN + (final_home, final_limit))
    for stem, script, folder, frames in runs:
        if stem == FINAL_RUN[0]:
            # The final on a copy of the battery file of the fourth run.
            battery = os.path.splitext(os.path.basename(cart))[0] + '.srm'
            with open(os.path.join(final_home, battery), 'wb') as f:
                f.write(batteries[[r[0] for r in RUNS].index(FINAL_AFTER)])
        result, hashes, sizes, marks, ended = run(program, os.path.abspath(cart),
                                           os.path.abspath(os.path.join(scripts, script)),
                                           folder, frames)
        for frame, name in marks:
            if frame not in hashes:
                fail('%s run: no picture hash for frame %s (%s)' % (stem, frame, name), result)
            if hashes[frame] == program_run.black_hash(*sizes[frame]):
                fail('%s run: the mark of %s at frame %s shows a black picture'
                     % (stem, name, frame), result)
            screens['%s_%s' % (stem, name)] = (int(frame), hashes[frame])
            with open(os.path.join(folder, 'screen_%s.bin' % name), 'rb') as f:
                rams['%s_%s' % (stem, name)] = f.read()
        if result.returncode != 0 or not ended:
            all_ended = False
            if os.environ.get('TVXQ77_UPDATE_GOLDEN') != '1':
                fail('the %s run did not end by its script (exit status %d)'
                     % (stem, result.returncode), result)
        batteries.append(battery_file(folder))
        # Each run's replay, the battery it started from included, plays
        # back matched before the next run records over it.
        program_run.check_playback(NAME, program, os.path.abspath(cart), folder,
                                   '%s run' % stem)
    for folder, stretches in ((home, FLOOR_STRETCHES), (final_home, FINAL_FLOOR_STRETCHES)):
        for a, c in program_run.evidence_addresses(NAME, folder, 'dispatch_misses'):
            fail('a call found no routine: %s%s' % (a, c))
        stray = program_run.interpreter_runs(NAME, folder, stretches,
                                             ('floor_coverage', 'interior_label_misses'))
        if stray:
            fail('68000 code run in the interpreter: %s' % ', '.join(stray))

    store = check_battery(batteries[0])
    if batteries[1] != batteries[0]:
        fail('the second run changed the battery file')
    image = cart_words.load(cart)
    check_fresh_record_page(rams, image, store)
    check_record_page(rams, image, store)
    check_final(batteries[2], rams['playoffs_round_21'])
    if batteries[3] != batteries[2]:
        fail('the fourth run changed the battery file')
    check_season_over(rams)
    check_drawn_brackets(rams)
    check_mode_3(batteries[4], rams['over_mode_3_round_18'])
    champion, final_points = check_champion(rams, rams['final_over'], batteries[5])
    for shown, again, fixtures in (('first_round_1', 'second_round_1_again', 14),
                                   ('playoffs_round_21', 'playoffs_again_round_21_again', 1)):
        first = season_state(rams[shown], fixtures)
        second = season_state(rams[again], fixtures)
        if first != second:
            fail('the season read back differs: %s' % ', '.join(
                '%s %s against %s' % (k, second[k], first[k])
                for k in first if first[k] != second[k]))

    for names in DISTINCT_SCREENS:
        pictures = {}
        for name in names:
            if name not in screens:
                fail('screen %s not reached' % name)
            pictures.setdefault(screens[name][1], []).append(name)
        shared = [' and '.join(n) for n in pictures.values() if len(n) > 1]
        if shared:
            fail('screens showing different things with one picture: %s' % '; '.join(shared))

    if os.environ.get('TVXQ77_UPDATE_GOLDEN') == '1':
        program_run.write_golden(golden_path, GOLDEN_HEADING, screens)
        print('%s: golden list rewritten with %d screens' % (NAME, len(screens)))
        return 0 if all_ended else 1
    golden = program_run.read_golden(golden_path)
    if not golden:
        fail('the golden list %s is empty' % golden_path)
    for name, want in golden.items():
        if name not in screens:
            fail('screen %s not reached' % name)
        if screens[name] != want:
            fail('screen %s: frame %d hash %s, the golden list has frame %d hash %s'
                 % ((name,) + screens[name] + want))
    extra = [n for n in screens if n not in golden]
    if extra:
        fail('screens marked but not in the golden list: %s' % ', '.join(extra))
    print('%s: %d screens reached over six runs; schedule %d; round 0 booked and read '
          'back; record pages; the league and the play-offs played, the season over; '
          'modes 3, 4 and 5 started; the final won on the pads %d to %d, team %d presented'
          % ((NAME, len(screens), store[SCHEDULE]) + final_points + (champion,)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
