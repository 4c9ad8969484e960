"""The field's sprites: the frame bank (players in eight facings and every
pose, the ball, its shadow, the markers, the goal posts and pylons), the
animation table, the field objects' set-up tables, the perspective table,
the team palettes, the display pictures and the clocks."""

import math

from field import END_LINE, FIELD_LAYOUT, GOAL_LINE
from fonts import glyph_canvas
from game_map import rom
from image import LETTER, LETTER_SHADOW, blank_canvas, fill_ellipse, fill_rect, tiles_of
from plays import PASS_ANIMATION, PASS_FRAMES
from teams import TEAM_COLOUR_INDICES


# ---------------------------------------------------------------------------
# The field's sprites: the players, the ball and its shadow, the markers and
# the end-zone props.
#
# The frame bank is one frame record: a header whose long at +4 is the
# offset of its table of piece offsets, the tiles from +10 on, then the table
# and the pieces. Every player frame is one piece anchored at the player's
# feet, in three sizes by the distance (near 2x3 cells, middle 2x2, far
# 1x2). A player faces one of eight directions: away from the camera (0),
# turned right (1), to the right (2), toward the camera and right (3), and
# toward the camera (4) each have their own pictures; 5, 6 and 7 are 3, 2
# and 1 mirrored by the frame word's flip. Each pose has its own pictures
# (standing, four running frames, four blocking frames, a crouch, a throw,
# a dive, lying down and getting up), so a player's facing and frame show.
# The animation table gives each animation number a record: its flags (a
# running animation advances by distance, the others by frames), sixteen
# size sets and sixteen directions, each a frame list (count, step, frame
# words). The perspective table rises from the camera row to the top of the
# screen within 31 stripes, so a strip's bands stay inside the stripe kinds
# even at the camera's far limit. The team palettes give each team a jersey
# of its own colour (variant 0) and a white one trimmed in it (variant 1),
# with the same skin, ball, shadow and marker colours in every line.

# Colour indices of the sprite pictures in a team's palette line.
(OUTLINE, JERSEY, TRIM, HELMET, SKIN, PANTS, SHOES, BALL, WHITE, YELLOW,
 ORANGE, SHADOW) = range(1, 13)
# The team's own colour and its shade in both lines, whichever the variant:
# the colours the champion presentation shows of the winner. Pair 0 keeps
# the greys there: it is the pair of both sides of the whole game, and
# other colours in its lines move that game's course (measured: its first
# touchdown 11,500 frames later, the third period's end on a black screen),
# which its script is not made for.
TEAM_COLOUR, TEAM_SHADE = 13, 14
# Sizes by size step: VDP size byte, width and height in cells.
NEAR, MIDDLE, FAR = (6, 2, 3), (5, 2, 2), (1, 1, 2)
SIZE_OF_STEP = (NEAR, NEAR, NEAR, MIDDLE, MIDDLE, MIDDLE, FAR, FAR)
# Poses: frames and step (distance units for running, frames otherwise).
POSES = (('stand', 1, 60), ('run', 4, 3), ('block', 4, 3), ('crouch', 1, 60),
         ('throw', 2, 10), ('dive', 2, 8), ('down', 1, 30), ('getup', 2, 10))
RUNNING_POSES = ('run', 'block')
# The pose of each animation number: 0 running, 1 standing, 2 blocking,
# 3 the inset views' crouch, 4 and 19 throwing, 5, 6 and 9-11 diving
# tackles, 7, 8 and 24 down, 12 and 13 getting up, 14-18 the set stances,
# 20 running.
ANIMATION_POSES = ('run', 'stand', 'block', 'crouch', 'throw', 'dive', 'dive', 'down',
                   'down', 'dive', 'dive', 'dive', 'getup', 'getup', 'crouch', 'crouch',
                   'crouch', 'stand', 'crouch', 'throw', 'run', 'stand', 'stand', 'stand',
                   'down') + ('stand',) * 15
# The other objects' animations, behind the players'.
BALL_ANIMATION, SHADOW_ANIMATION, MARKER_ANIMATION, AIM_ANIMATION = 40, 41, 42, 43
LINE_MARKER_ANIMATIONS = (44, 45, 46)
ANIMATIONS = 47
# Attribute words: the first side in palette line 2, the second in line 3.
FIRST_SIDE, SECOND_SIDE = 0x4000, 0x6000
PLAYER_TILES = 6
SIDELINE = 212        # across position of the sidelines
NOT_DRAWN = 0xFFFF    # a height below the ground
CROSSBAR_HEIGHT = 14
NUMBER_COLOUR = 6


def outlined(c):
    """Every empty pixel next to a drawn one becomes outline."""
    h, w = len(c), len(c[0])
    out = [row[:] for row in c]
    for y in range(h):
        for x in range(w):
            if c[y][x]:
                continue
            if any(0 <= y + dy < h and 0 <= x + dx < w and c[y + dy][x + dx] not in (0, OUTLINE)
                   for dy, dx in ((0, 1), (0, -1), (1, 0), (-1, 0))):
                out[y][x] = OUTLINE
    return out


def player_picture(pose, view, frame):
    """A player of 16x24 pixels, feet at the bottom centre. view 0 shows
    his back, 2 his right side, 4 his front, 1 and 3 between."""
    c = blank_canvas(16, 24)
    if pose == 'down':
        # Lying along the ground, head toward his facing side.
        fill_rect(c, 4, 18, 11, 21, JERSEY)
        fill_rect(c, 11, 18, 13, 21, PANTS)
        fill_rect(c, 13, 19, 14, 20, SHOES)
        fill_ellipse(c, 2.5, 19.5, 2, 2, HELMET)
        if view >= 2:
            fill_rect(c, 1, 19, 2, 20, SKIN)
        return outlined(c)
    lift = {'crouch': 4, 'getup': 6 - 3 * frame, 'dive': 2}.get(pose, 0)
    # Leaning toward the facing side when moving along it.
    lean = 1 if pose in ('run', 'block', 'dive') and view in (1, 2, 3) else 0
    hx = 7.5 + (0.5 if view in (1, 2, 3) else 0) + lean
    fill_ellipse(c, hx, 3.5 + lift, 3.4, 3.2, HELMET)
    if view == 0:
        fill_rect(c, 7, lift + 1, 8, lift + 5, WHITE)     # the helmet's stripe seen from behind
    elif view == 1:
        fill_rect(c, 11 + lean, lift + 3, 11 + lean, lift + 5, SKIN)
    elif view == 2:
        fill_rect(c, 9 + lean, lift + 3, 11 + lean, lift + 5, SKIN)
        fill_rect(c, 11 + lean, lift + 4, 11 + lean, lift + 5, WHITE)   # face mask
    elif view == 3:
        fill_rect(c, 8 + lean, lift + 3, 11 + lean, lift + 5, SKIN)
        fill_rect(c, 8 + lean, lift + 5, 11 + lean, lift + 5, WHITE)
    else:
        fill_rect(c, 6, lift + 3, 9, lift + 5, SKIN)
        fill_rect(c, 6, lift + 5, 9, lift + 5, WHITE)
    side = view == 2
    sx0, sx1 = (4, 11) if side else (2, 13)
    bx0, bx1 = (5, 10) if side else (4, 11)
    fill_rect(c, sx0 + lean, 7 + lift, sx1 + lean, 8 + lift, JERSEY)     # shoulder pads
    fill_rect(c, bx0 + lean, 9 + lift, bx1 + lean, 14 + lift, JERSEY)
    if view in (0, 4):
        fill_rect(c, 6, 9 + lift, 9, 12 + lift, TRIM)                  # the number
    elif view in (1, 3):
        fill_rect(c, 8 + lean, 9 + lift, 10 + lean, 12 + lift, TRIM)
    else:
        fill_rect(c, 6 + lean, 10 + lift, 8 + lean, 10 + lift, TRIM)   # the sleeve stripe
    # Arms.
    swing = (0, 2, 0, -2)[frame % 4] if pose == 'run' else 0
    if pose == 'block' or pose == 'dive':
        if side:
            fill_rect(c, 9 + lean, 9 + lift, 15, 10 + lift, JERSEY)
            fill_rect(c, 14, 9 + lift, 15, 10 + lift, SKIN)
        else:
            fill_rect(c, 3, 9 + lift, 12, 10 + lift, SKIN if view == 4 else JERSEY)
    elif pose == 'throw':
        ax = 11 if view != 2 else 8
        if frame == 0:
            fill_rect(c, ax, lift, ax + 1, 8 + lift, JERSEY)
            fill_rect(c, ax - 1, lift - 2 if lift >= 2 else 0, ax + 1, lift, BALL)
        else:
            fill_rect(c, ax, 6 + lift, ax + 3 if ax + 3 < 16 else 15, 7 + lift, JERSEY)
    elif side:
        fill_rect(c, 7 + swing, 9 + lift, 8 + swing, 13 + lift, JERSEY)
        fill_rect(c, 7 + swing, 14 + lift, 8 + swing, 14 + lift, SKIN)
    else:
        fill_rect(c, 2, 9 + lift - swing, 3, 13 + lift - swing, JERSEY)
        fill_rect(c, 12, 9 + lift + swing, 13, 13 + lift + swing, JERSEY)
        fill_rect(c, 2, 14 + lift - swing, 3, 14 + lift - swing, SKIN)
        fill_rect(c, 12, 14 + lift + swing, 13, 14 + lift + swing, SKIN)
    # Pants and legs.
    fill_rect(c, bx0 + lean, 15 + lift, bx1 + lean, 17 + lift, PANTS)
    bottom = 23
    if pose in ('crouch', 'getup') or (pose == 'dive' and frame == 1):
        fill_rect(c, 3, 18 + lift // 2, 5, bottom - 2, PANTS)
        fill_rect(c, 10, 18 + lift // 2, 12, bottom - 2, PANTS)
        fill_rect(c, 2, bottom - 1, 5, bottom, SHOES)
        fill_rect(c, 10, bottom - 1, 13, bottom, SHOES)
    elif side:
        stride = (3, 0, -3, 0)[frame % 4] if pose in RUNNING_POSES else 0
        fill_rect(c, 7 + stride, 18, 8 + stride, bottom - 1, JERSEY)
        fill_rect(c, 7 + stride, bottom, 9 + stride, bottom, SHOES)
        fill_rect(c, 7 - stride, 18, 8 - stride, bottom - 1, JERSEY)
        fill_rect(c, 7 - stride, bottom, 9 - stride, bottom, SHOES)
    else:
        up = (2, 0, -2, 0)[frame % 4] if pose in RUNNING_POSES else 0
        left = bottom - max(up, 0)
        right = bottom - max(-up, 0)
        fill_rect(c, 5, 18, 6, left - 1, JERSEY)
        fill_rect(c, 5, left, 6, left, SHOES)
        fill_rect(c, 9, 18, 10, right - 1, JERSEY)
        fill_rect(c, 9, right, 10, right, SHOES)
    return outlined(c)


def ball_picture(view, big):
    """The ball, 8x8: long across for directions 2 and 6, along for 0 and
    4, slanted between."""
    c = blank_canvas(8, 8)
    r_long, r_short = (3.4, 2.2) if big else (2.2, 1.5)
    for y in range(8):
        for x in range(8):
            u, v = x - 3.5, y - 3.5
            if view % 4 == 1:
                u, v = (u - v) * 0.7071, (u + v) * 0.7071
            elif view % 4 == 3:
                u, v = (u + v) * 0.7071, (v - u) * 0.7071
            across = view % 4 == 2
            a, b = (u, v) if across else (v, u)
            if (a / r_long) ** 2 + (b / r_short) ** 2 <= 1.0:
                c[y][x] = BALL
    c[3][3] = c[3][4] = c[4][3] = c[4][4] = WHITE if big else BALL
    return c


def shadow_picture():
    c = blank_canvas(16, 8)
    fill_ellipse(c, 7.5, 3.5, 5.5, 2.2, SHADOW)
    return c


def marker_picture():
    """The ring round a marked player's feet, 16x8."""
    c = blank_canvas(16, 8)
    fill_ellipse(c, 7.5, 3.5, 7.4, 3.4, YELLOW)
    fill_ellipse(c, 7.5, 3.5, 5.4, 1.9, 0)
    return c


def aim_picture():
    """The aim marker: a cross of 16x8."""
    c = blank_canvas(16, 8)
    fill_rect(c, 0, 3, 15, 4, ORANGE)
    fill_rect(c, 6, 0, 9, 7, ORANGE)
    fill_rect(c, 7, 3, 8, 4, WHITE)
    return c


def line_marker_picture(n):
    """A sideline post of 8x24 with a flag: the rear marker, the line of
    scrimmage and the line to gain each in a colour of their own."""
    c = blank_canvas(8, 24)
    fill_rect(c, 1, 2, 1, 23, WHITE)
    fill_rect(c, 2, 2, 7, 7, (ORANGE, WHITE, YELLOW)[n])
    return outlined(c)


def pole_picture(step, crossbar):
    """The goal posts by size step: an upright of 8x32 or the crossbar of
    32x8, shrinking with the distance."""
    scale = 1.0 - 3.0 * (32 * step + 16) / 1024.0
    if crossbar:
        c = blank_canvas(32, 8)
        half = max(2, int(round(16 * scale)))
        fill_rect(c, 16 - half, 6, 15 + half, 7, YELLOW)
        fill_rect(c, 16 - half, 0, 16 - half, 7, YELLOW)
        fill_rect(c, 15 + half, 0, 15 + half, 7, YELLOW)
        return c
    c = blank_canvas(8, 32)
    fill_rect(c, 3, 32 - max(4, int(round(32 * scale))), 4, 31, YELLOW)
    return c


def pylon_picture(phase, far):
    """An end-zone pylon with its flag waving through eight phases: 16x32
    near, 8x16 far."""
    w, h = (8, 16) if far else (16, 32)
    c = blank_canvas(w, h)
    fill_rect(c, 1, h // 4, 1, h - 1, WHITE)
    fill_rect(c, 0, h - 3, 3, h - 1, ORANGE)
    for x in range(2, w):
        wave = int(round(1.5 * math.sin((x + phase) * 0.8)))
        top = max(0, 1 + wave)
        fill_rect(c, x, top, x, top + h // 5, ORANGE if (x + phase) % 4 < 2 else YELLOW)
    return c


def shrink(c, w, h):
    """Scaling to w x h: each pixel takes the first drawn pixel of the block
    it stands for when at least half of the block is drawn."""
    sh, sw = len(c), len(c[0])
    out = blank_canvas(w, h)
    for y in range(h):
        for x in range(w):
            block = [c[yy][xx] for yy in range(y * sh // h, (y + 1) * sh // h)
                     for xx in range(x * sw // w, (x + 1) * sw // w)]
            drawn = [p for p in block if p]
            out[y][x] = drawn[0] if 2 * len(drawn) >= len(block) else 0
    return out


def size_byte(c):
    return (len(c[0]) // 8 - 1) << 2 | (len(c) // 8 - 1)


class FrameBank:
    """Frames of one piece each, numbered from 1; a picture's tiles are
    stored once however many frames show it."""

    def __init__(self):
        self.tiles = bytearray()
        self.frames = []
        self.known = {}

    def piece(self, c, dx, dy, attributes=0):
        key = tiles_of(c)
        if key not in self.known:
            self.known[key] = len(self.tiles) // 32
            self.tiles += key
        return (dx, dy, self.known[key], attributes, size_byte(c))

    def frame(self, c, dx, dy, attributes=0):
        self.frames.append([self.piece(c, dx, dy, attributes)])
        return len(self.frames)

    def frame_of(self, pieces):
        """A frame of several pieces, each (picture, dx, dy), drawn in order."""
        self.frames.append([self.piece(c, dx, dy) for c, dx, dy in pieces])
        return len(self.frames)

    def empty_up_to(self, last):
        """Frames without pieces (nothing drawn) up to frame last."""
        self.frames += [[] for _ in range(last - len(self.frames))]

    def write(self, img, at):
        table = at + 10 + len(self.tiles)
        img.put32(at + 4, table - at)
        img.data[at + 10:at + 10 + len(self.tiles)] = self.tiles
        offset = 2 * (len(self.frames) + 1)
        img.put16(table, offset)
        for f, pieces in enumerate(self.frames):
            for dx, dy, tile, attributes, size in pieces:
                img.words(table + offset, (dx & 0xFFFF, dy & 0xFFFF, tile))
                img.put8(table + offset + 6, attributes)
                img.put8(table + offset + 7, size)
                offset += 8
            img.put16(table + 2 * (f + 1), offset)
        return table + offset


def anchored(bank, c):
    """A frame anchored at the bottom centre of its picture."""
    return bank.frame(c, -(len(c[0]) // 2), -len(c))


def player_frames(bank):
    """frames[pose][size][direction] = a list of frame words."""
    frames = {}
    for pose, count, _ in POSES:
        frames[pose] = {}
        for size in (NEAR, MIDDLE, FAR):
            by_view = []
            for view in range(5):
                words = []
                for n in range(count):
                    c = player_picture(pose, view, n)
                    if size is not NEAR:
                        c = shrink(c, 8 * size[1], 8 * size[2])
                    words.append(anchored(bank, c))
                by_view.append(words)
            mirrored = [[w | 0x0800 for w in by_view[v]] for v in (3, 2, 1)]
            frames[pose][size] = by_view + mirrored
    return frames


class AnimationTable:
    """The four levels from ANIMATION_TABLE: offsets to records, records
    with flags and sixteen size sets, size sets of sixteen directions,
    frame lists. Equal size sets and frame lists are stored once."""

    def __init__(self, count):
        self.at = rom.kAnimationTable
        self.next = rom.kAnimationTable + 2 * count
        self.lists = {}
        self.sets = {}
        self.records = []

    def _place(self, size):
        at = self.next
        self.next += (size + 1) & ~1
        assert self.next <= rom.kTeamTable  # the team table follows
        return at

    def frame_list(self, img, step, words):
        key = (step, tuple(words))
        if key not in self.lists:
            at = self._place(2 + 2 * len(words))
            img.put8(at, len(words))
            img.put8(at + 1, step)
            img.words(at + 2, words)
            self.lists[key] = at
        return self.lists[key]

    def size_set(self, img, lists):
        key = tuple(lists)
        if key not in self.sets:
            at = self._place(32)
            for d in range(16):
                img.put16(at + 2 * d, (lists[d % 8] - at) & 0xFFFF)
            self.sets[key] = at
        return self.sets[key]

    def record(self, img, number, flags, sets):
        at = self._place(2 + 32)
        img.put16(at, flags)
        for c in range(16):
            img.put16(at + 2 + 2 * c, (sets[min(c, len(sets) - 1)] - at) & 0xFFFF)
        img.put16(self.at + 2 * number, (at - self.at) & 0xFFFF)


def perspective(d):
    """Depth of the row d along units ahead of the camera row: 0 at the
    camera row, 226 (the top of the screen) at 248."""
    return int(round(408.0 * d / (d + 200.0)))


def team_palette(hue_index):
    """Two palette lines for a team: its own jersey colour, then white with
    its colour as the trim."""
    hues = ((7, 0, 0), (0, 0, 7), (0, 6, 0), (7, 4, 0), (5, 0, 6), (0, 5, 6), (6, 6, 0),
            (4, 2, 0), (7, 0, 4), (2, 2, 6), (0, 3, 2), (6, 2, 2), (3, 3, 3), (2, 5, 7))
    r, g, b = hues[hue_index % len(hues)]
    shade = 1 + hue_index // len(hues) % 3

    def vdp(red, green, blue):
        return (min(blue, 7) << 9) | (min(green, 7) << 5) | (min(red, 7) << 1)

    if shade == 2:
        r, g, b = (r + 7) // 2, (g + 7) // 2, (b + 7) // 2
    elif shade == 3:
        r, g, b = r // 2 + 1, g // 2 + 1, b // 2 + 1
    team = vdp(r, g, b)
    dark = vdp(r // 2, g // 2, b // 2)
    common = {OUTLINE: vdp(1, 1, 1), SKIN: vdp(7, 5, 3), SHOES: vdp(1, 1, 1),
              BALL: vdp(4, 2, 1), WHITE: vdp(7, 7, 7), YELLOW: vdp(7, 7, 0),
              ORANGE: vdp(7, 3, 0), SHADOW: vdp(0, 1, 0),
              13: vdp(4, 4, 4), 14: vdp(2, 2, 2), 15: vdp(6, 6, 6)}  # greys for other pictures
    lines = []
    for jersey, trim, helmet, pants in ((team, vdp(7, 7, 7), team, vdp(6, 6, 6)),
                                        (vdp(7, 7, 7), team, team, dark)):
        line = [0] * 16
        colours = dict(common)
        colours.update({JERSEY: jersey, TRIM: trim, HELMET: helmet, PANTS: pants})
        if hue_index:
            colours.update({TEAM_COLOUR: team, TEAM_SHADE: dark})
        for index, colour in colours.items():
            line[index] = colour
        lines.append(line)
    return lines


# The field scene's display pictures, frames 1130 on: the gauge (its body,
# then the pointer in two phases, which the wind directions all show), the
# substitute display of the clocks and the timed picture, and the period
# indicator of periods 1 to 4 and the extra period. Each fits the VRAM block
# of its display record. The gauge's body is three pieces and the pointer
# two, so that the gauge layer finds its five sprites: the first (the aim
# mark) moves sideways with the gauge offset, the fourth (the level mark)
# rises with the gauge level and the fifth (the flag above it) 20 pixels
# more from a level on.
GAUGE_BODY = (1130, 50)
GAUGE_POINTER = (1131, 5, 5)      # first frame, frames, tiles
SUBSTITUTE_DISPLAY = (1136, 32)
TIMED_PICTURE = (1137, 32)
PERIOD_INDICATOR = (1138, 5, ('Q1', 'Q2', 'Q3', 'Q4', 'XP'))
# The clocks' places in sprite coordinates: the play clock at the top left,
# the period clock and the indicator below it at the top right.
CLOCK_PLACES = (rom.kClockPositions, (136, 136, 304, 136))


def lettered(text, colour=None):
    """text in the tall bold letters, a column of two cells a character."""
    c = blank_canvas(8 * len(text), 16)
    for n, ch in enumerate(text):
        g = glyph_canvas(ch, 8, 16, 1, 1, 1, 2, bold=True)
        for y in range(16):
            for x in range(8):
                if g[y][x]:
                    c[y][8 * n + x] = colour if colour and g[y][x] == LETTER else g[y][x]
    return c


def display_frames(bank):
    bank.empty_up_to(GAUGE_BODY[0] - 1)
    scale = blank_canvas(8, 32)
    fill_rect(scale, 2, 0, 5, 31, LETTER_SHADOW)
    for y in range(0, 32, 4):
        fill_rect(scale, 1, y, 6, y, LETTER)
    aim = blank_canvas(8, 8)
    fill_rect(aim, 3, 0, 4, 7, YELLOW)
    fill_rect(aim, 0, 3, 7, 4, YELLOW)
    base = blank_canvas(16, 8)
    fill_rect(base, 0, 2, 15, 5, LETTER_SHADOW)
    fill_rect(base, 1, 3, 14, 4, LETTER)
    assert bank.frame_of([(aim, -4, -48), (scale, -4, -40), (base, -8, -8)]) == GAUGE_BODY[0]
    first, count, _ = GAUGE_POINTER
    for n in range(count):
        level, flag = blank_canvas(8, 8), blank_canvas(8, 8)
        fill_rect(level, 0, 2, 7, 5, ORANGE if n % 2 else YELLOW)
        fill_rect(flag, 1, 1, 2, 7, LETTER)
        fill_rect(flag, 3, 1, 6, 3, ORANGE if n % 2 else YELLOW)
        assert bank.frame_of([(level, -4, -16), (flag, -4, -56)]) == first + n
    assert bank.frame_of([(lettered('TIME'), -16, -8)]) == SUBSTITUTE_DISPLAY[0]
    assert bank.frame_of([(lettered('DOWN', YELLOW), -16, -8)]) == TIMED_PICTURE[0]
    first, _, texts = PERIOD_INDICATOR
    for n, text in enumerate(texts):
        assert bank.frame_of([(lettered(text), -8, 0)]) == first + n


def clock_pictures(img):
    at, places = CLOCK_PLACES
    img.words(at, places)
    for d in range(10):
        at = rom.kClockDigits + 64 * d  # digit d, a column of two cells
        img.data[at:at + 64] = tiles_of(lettered(str(d)))
    img.data[rom.kSeparatorTiles:rom.kSeparatorTiles + 64] = tiles_of(lettered(':'))


def sprites(img):
    bank = FrameBank()
    frames = player_frames(bank)
    ball = {big: [anchored(bank, ball_picture(v, big)) for v in range(8)]
            for big in (True, False)}
    shadow = bank.frame(shadow_picture(), -8, -4)
    marker = bank.frame(marker_picture(), -8, -4)
    aim = bank.frame(aim_picture(), -8, -4)
    line_markers = [anchored(bank, line_marker_picture(n)) for n in range(3)]
    uprights = [anchored(bank, pole_picture(s, False)) for s in range(8)]
    crossbars = [bank.frame(pole_picture(s, True), -16, -8) for s in range(8)]
    # A pylon's near phases, eight frames between, and its far phases 16
    # frames on.
    pylons = [anchored(bank, pylon_picture(p, False)) for p in range(8)]
    for p in range(8):
        anchored(bank, pylon_picture(p, False))
    for p in range(8):
        anchored(bank, pylon_picture(p, True))
    display_frames(bank)
    end = bank.write(img, rom.kObjectFrameBank)
    assert end < 0x0E8000

    table = AnimationTable(ANIMATIONS)
    steps = {pose: (count, step) for pose, count, step in POSES}
    for number, pose in enumerate(ANIMATION_POSES):
        sets = []
        for size in SIZE_OF_STEP:
            words = frames[pose][size]
            if number == PASS_ANIMATION:
                words = [[ws[k] for k in PASS_FRAMES] for ws in words]
            sets.append(table.size_set(img, [table.frame_list(img, steps[pose][1], words[d])
                                             for d in range(8)]))
        flags = 2 if pose in RUNNING_POSES else 0
        table.record(img, number, flags, sets)

    def still(*per_direction):
        return table.size_set(img, [table.frame_list(img, 30, [w]) for w in per_direction])

    # The ball's sets: 0..8 in the air or near, 9..11 far along the ground.
    big, small = still(*ball[True]), still(*ball[False])
    table.record(img, BALL_ANIMATION, 0, [big] * 9 + [small] * 7)
    table.record(img, SHADOW_ANIMATION, 0, [still(*[shadow] * 8)])
    table.record(img, MARKER_ANIMATION, 0, [still(*[marker] * 8)])
    table.record(img, AIM_ANIMATION, 0, [still(*[aim] * 8)])
    for number, frame in zip(LINE_MARKER_ANIMATIONS, line_markers):
        table.record(img, number, 0, [still(*[frame] * 8)])

    img.data[rom.kSizeTiles:rom.kSizeTiles + 16] = bytes(
        ((s >> 2) + 1) * ((s & 3) + 1) for s in range(16))
    # The markers: six rings under the marked players, the aim marker and
    # the three sideline posts.
    for n in range(10):
        animation, tiles = ((MARKER_ANIMATION, 2) if n < 6 else (AIM_ANIMATION, 2) if n == 6
                            else (LINE_MARKER_ANIMATIONS[n - 7], 3))
        across = SIDELINE if n >= 7 else 0
        img.words(rom.kPositionedTable + 14 * n,
                  (across, 0, 0, animation, 0, FIRST_SIDE, tiles))
    # The field objects: the two sides standing, the ball and its shadow.
    for i in range(24):
        animation, attributes, tiles = (
            (1, FIRST_SIDE, PLAYER_TILES) if i < 11 else
            (1, SECOND_SIDE, PLAYER_TILES) if i < 22 else
            (BALL_ANIMATION, FIRST_SIDE, 1) if i == 22 else (SHADOW_ANIMATION, FIRST_SIDE, 2))
        img.words(rom.kObjectSetupTable + 14 * i, (0, 0, 0, animation, attributes, tiles, 0))
    # The goal posts at the far end line: the upright (first record) and
    # the crossbar on it (second record), eight sizes each; the other
    # entries lie below the ground.
    upright_base, crossbar_base = uprights[0], crossbars[0]
    posts = [(0, END_LINE, 0, upright_base), (0, END_LINE, CROSSBAR_HEIGHT, crossbar_base)]
    posts += [(0, -END_LINE, NOT_DRAWN, crossbar_base)] * (12 - len(posts))
    for n, (across, along, height, base) in enumerate(posts):
        img.words(rom.kEndLineProps + 10 * n, (across & 0xFFFF, along & 0xFFFF, height, 0, base))
    # The pylons at the corners of the goal lines, one record for each end
    # (each end's pair always shares a size step).
    pylon_entries = [(-SIDELINE, GOAL_LINE, 0, pylons[0]), (SIDELINE, GOAL_LINE, 0, pylons[0]),
                     (-SIDELINE, -GOAL_LINE, 0, -pylons[0]),
                     (SIDELINE, -GOAL_LINE, 0, pylons[0])]
    pylon_entries += [(0, 0, NOT_DRAWN, pylons[0])] * (15 - len(pylon_entries))
    for n, (across, along, height, frame) in enumerate(pylon_entries):
        img.words(rom.kAnimatedProps + 8 * n,
                  (across & 0xFFFF, along & 0xFFFF, height, frame & 0xFFFF))
    # The marker numbers' glyphs, drawn in palette line 0 (the number
    # tiles' base carries no palette bits): its bright colour 6. The
    # numbers are two decimal digits, so only the glyphs of 0 to 9 are
    # drawn: the table stops short of the inset-view screen's picture.
    for g in range(10):
        c = blank_canvas(8, 8)
        for y, bits in enumerate(DIGIT_GLYPHS[g]):
            for x in range(4):
                if bits >> (3 - x) & 1:
                    c[1 + y][2 + x] = NUMBER_COLOUR
        img.data[rom.kNumberGlyphs + 32 * g:rom.kNumberGlyphs + 32 * g + 32] = tiles_of(c)
    for d in range(-32, 521):
        img.put16(rom.kPerspectiveTable + 2 * d, perspective(d) & 0xFFFF)
    for n in range(TEAM_COLOUR_INDICES):
        for v, line in enumerate(team_palette(n)):
            img.words(rom.kTeamPalettes + 64 * n + 32 * v, line)
    at, layout = FIELD_LAYOUT
    img.words(at, layout)


# Digits 0-9 and A-F, 4x6 pixels, one row a nibble.
DIGIT_GLYPHS = ((6, 9, 9, 9, 9, 6), (2, 6, 2, 2, 2, 7), (6, 9, 1, 2, 4, 15), (14, 1, 6, 1, 1, 14),
                (9, 9, 15, 1, 1, 1), (15, 8, 14, 1, 1, 14), (6, 8, 14, 9, 9, 6),
                (15, 1, 2, 4, 4, 4), (6, 9, 6, 9, 9, 6), (6, 9, 9, 7, 1, 6),
                (6, 9, 9, 15, 9, 9), (14, 9, 14, 9, 9, 14), (7, 8, 8, 8, 8, 7),
                (14, 9, 9, 9, 9, 14), (15, 8, 14, 8, 8, 15), (15, 8, 14, 8, 8, 8))
