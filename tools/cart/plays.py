"""The plays: both sides' entry lists, the entry table, the entries' layouts,
behaviour runs and personnel, the forward pass, the computer's choice
between plays, and the selection entries' pictures."""

from fonts import TileSet, glyph_canvas
from game_map import rom
from image import LETTER, LETTER_SHADOW, blank_canvas, fill_rect, palette, tiled_picture


# The forward pass, a play of its own: the second item of the side in
# possession's first sub-list (B in the one-press layout) is entry 3, whose
# first player is the passer (behaviour 30, the pass decision, with a
# behaviour 6 behind it that names him the passer), the others block, the
# receivers after their routes (below). Its receivers are players 1, 10
# and 4, weights 1, 0 and 0, so the decision always draws the first:
# player 1, the left end of the line (the first byte below $80 gives the
# play its property flag, a passing play), whose block has a behaviour 17
# behind it that marks him as the receiver the ball is meant for (he takes
# a ball in his reach for certain). No other play leads there: no pad
# reaches that item without B.
# - A player whose roster number is 5 to 9 reaches only to height 5 (a
#   lineman), and a pass comes down to the receiver at about the height it
#   was thrown from (13): the receivers are the ends and a back.
# - The passer lets the ball go on the third frame (frame index 2) of his
#   throwing animation, so it has three: the ball held up twice as long,
#   then the arm forward (the two pictures of the throwing pose).
# - A pass in flight (ball state -17) is a loose ball that the receiver
#   (and anyone else in reach) takes by contact; its handler sends the
#   defence after it and gives the receiver to the pad. The aimed toss's
#   handler (state -13) would test only the toss's target, which for a pass
#   is the snap's: the passer himself.
# - Behaviour 13, which a ball carrier inserts (a pad's C, or the computer
#   when the way ahead is blocked), is the recovery pose of behaviour 14:
#   as the passer it would throw to the receiver numbered by whatever byte
#   the slot in front of his run held (a facing 0..7 from an earlier
#   insert), past the three receivers from 3 on.
PASS_ENTRY = 3
PASS_RECEIVERS = ((1, 1), (10, 0), (4, 0))  # player, weight
# The receivers run their routes downfield before they block: a directed
# run (behaviour 4: the distance in whole units, the direction, no
# fallback) from where they line up. Player 1, the end on the line's
# negative side, goes straight downfield 12 yards; player 10, the other
# end, 12 yards downfield and out toward his side line; player 4, inside
# player 1, 8 yards downfield and out the other way. The passer throws to
# a man on the move, and the pass leads him.
PASS_ROUTES = {1: (4, 96, 0, 0), 10: (4, 96, 1, 0), 4: (4, 64, 7, 0)}
PASS_RUNS = {0: ((30, 0, 0, 0), (6, 0, 0, 0)),
             1: (PASS_ROUTES[1], (10, 0, 0, 0), (17, 0, 0, 0)),
             10: (PASS_ROUTES[10], (10, 0, 0, 0)),
             4: (PASS_ROUTES[4], (10, 0, 0, 0))}
PASS_ANIMATION = 19
PASS_FRAMES = (0, 0, 1)
PASS_FLIGHT_HANDLER = 0x01E3F8
CARRIER_INSERT = 0x020060
# The burst a ball carrier inserts in his run (behaviour 14, its byte 1
# his heading): the timed move in that direction.
CARRIER_BURST = 0x020168

# The plays. Both sides choose from a top list of two items, each leading
# to a sub-list of two items (both in a list's first row; the selection
# screen shows a list's two rows, each in a picture of its own,
# entry_pictures): entry 1 for the side in possession,
# entry 2 for the other; every other entry is one of these two, the kick-off's fixed
# entries 93 (the side in possession, which receives) and 163 (the side not
# in possession, which kicks toward the negative end) excepted. An entry's
# data names its layout block; the data of an entry of the side in
# possession then give its three receivers (a player number in the high
# nibble, a weight in the low one), and both give each of the eleven
# players a run of behaviours: the kicker kicks off and the receivers wait
# for the ball (the kick names the one who fields it); the ball carrier of
# a play runs, the others block; the defence pursues the ball.
TOP_LISTS = ((rom.kSecondTopList, 2), (rom.kFirstTopList, 1),
             (rom.kFirstAlternativeList, 1))  # list, entry
SUB_LISTS = 0x00CBE6
LIST_ITEMS = 2
SUB_LIST_SIZE = 16
ENTRIES = 238
ENTRY_DATA = 0x1F1000
OFFENCE_ENTRY, DEFENCE_ENTRY, RECEIVE_ENTRY, KICK_ENTRY = 1, 2, 93, 163
DEFENCE_ENTRIES = (DEFENCE_ENTRY, 111, 115, 160)  # 111, 115 and 160: the other side's fixed ones
# The layout blocks: the two fixed ones the next-play set-up also uses (a
# line of eleven across the field behind the spot, and one ahead of it with
# its first man deep), then the kick-off's: the receivers spread deep
# behind the spot, the kickers in a line just ahead of it, open in the
# middle for the kicker's run at the ball from behind them. Every player's slot animation is pose 0, facing 0.
LAYOUT_BLOCKS_AT = (rom.kFixedLayout1, rom.kFixedLayout2, 0x00D500, 0x00D560)
LINES = ((lambda k: (0, -24) if k == 0 else (24 * (k - 5), -16)),
         (lambda k: (0, 240) if k == 0 else (24 * (k - 5), 64)),
         (lambda k: (0, -320) if k == 0 else (32 * (k - 5), -200)),
         (lambda k: (48, 40) if k == 0 else (24 * (k - 6) - 40 if k <= 5 else 24 * (k - 5) + 40, 8)))
# The computer's choice between plays: every situation row (the same catch-all
# first row in all three situation tables) gives the first group of either
# side the weight 1 and the others 0, and every group lists one entry: the
# offence's for the side in possession, the defence's for the other side.
SITUATION_TABLES = (rom.kLaterTable, rom.kFirstHalfTable, rom.kFourthDownTable)
CHOICE_ROWS = ((rom.kPossessionChoiceRows, 6),  # row size in bytes; 256 rows each
               (rom.kOtherSideChoiceRows, 9))
CHOICE_GROUPS = ((rom.kPossessionChoiceGroups, 12, 0x0065C6, OFFENCE_ENTRY),
                 (rom.kOtherSideChoiceGroups, 18, 0x00666E, DEFENCE_ENTRY))
# A pad's late change of a kick-off entry keeps the kick-off: the side in
# possession's three entries (words) and the other side's (bytes).
FIXED_LATE_CHANGES = ((rom.kFixedLateEntries1, RECEIVE_ENTRY, 2),
                      (rom.kFixedLateEntries2, KICK_ENTRY, 1))
# By entry kind: the layout block, whether the entry is the side in
# possession's (its receivers then stand in front of the runs), the first
# player's run and the others' runs.
RECEIVERS = (0x81, 0x91, 0xA1)  # players 8, 9 and 10, weight 1 each
PLAY_KINDS = {
    'offence': (0, True, ((11, 0, 0, 0),), ((10, 0, 0, 0),)),
    'defence': (1, False, ((27, 0, 0, 0),), ((27, 0, 0, 0),)),
    'receive': (2, True, (), ()),
    'kick': (3, False, ((16, 0, 0, 0),), ()),
    'pass': (0, True, (), ((10, 0, 0, 0),)),  # and PASS_RUNS
}


def plays(img):
    """The play entries: lists, entry table, entry data, layout blocks and
    the personnel list."""
    def kind(n, item, k):
        entry = TOP_LISTS[n][1]
        return PASS_ENTRY if entry == OFFENCE_ENTRY and item == 0 and k == 1 else entry

    pictures = entry_pictures(img, kind)
    for n, (at, entry) in enumerate(TOP_LISTS):
        for item in range(LIST_ITEMS):
            sub = SUB_LISTS + SUB_LIST_SIZE * (LIST_ITEMS * n + item)
            img.put32(at + 4 * item, pictures[n, item])
            img.put32(at + 4 * (LIST_ITEMS + 1 + item), sub)
            for k in range(LIST_ITEMS):
                img.put32(sub + 4 * k, pictures[n, item, k])
                img.put8(sub + 4 * (LIST_ITEMS + 1) + k, kind(n, item, k))
            img.put32(sub + 4 * LIST_ITEMS, 0xFFFFFFFF)
        img.put32(at + 4 * LIST_ITEMS, 0xFFFFFFFF)
    assert sub + SUB_LIST_SIZE <= LAYOUT_BLOCKS_AT[0]
    img.data[rom.kPersonnelBank:rom.kPersonnelBank + 11] = bytes(range(11))  # roster numbers
    for block, line in zip(LAYOUT_BLOCKS_AT, LINES):
        img.put16(block, rom.kPersonnelBank)
        for k in range(11):
            dx, dy = line(k)
            img.words(block + 2 + 8 * k, (dx & 0xFFFF, dy & 0xFFFF, 0, 0))
        img.put16(block + 90, 0)
    at = ENTRY_DATA
    data = {}
    for kind, (block, possession, first, others) in PLAY_KINDS.items():
        data[kind] = at
        img.put16(at, LAYOUT_BLOCKS_AT[block])
        at += 2
        if possession:
            img.data[at:at + 3] = bytes(RECEIVERS if kind != 'pass' else
                                        (n << 4 | weight for n, weight in PASS_RECEIVERS))
            at += 3
        for k in range(11):
            run = first if k == 0 else others
            if kind == 'pass':
                run = PASS_RUNS.get(k, run)
            for item in run:
                img.data[at:at + 4] = bytes(item)
                at += 4
            img.put8(at, 0xFF)
            at += 1
        at = (at + 1) & ~1
    for e in range(ENTRIES):
        kind = ('receive' if e == RECEIVE_ENTRY else 'kick' if e == KICK_ENTRY else
                'defence' if e in DEFENCE_ENTRIES else 'pass' if e == PASS_ENTRY else 'offence')
        img.put32(rom.kEntryTable + 4 * e, data[kind])
    for table in SITUATION_TABLES:
        for row in range(16):
            bounds = (-0x8000, 0x7FFF) if row == 0 else (0x7FFF, -0x8000)
            img.words(table + 12 * row, tuple(w & 0xFFFF for w in bounds * 3))
    for at, size in CHOICE_ROWS:
        for row in range(256):
            img.put8(at + size * row, 0x10)
    for at, groups, entries, entry in CHOICE_GROUPS:
        img.words(entries, (entry, 0xFFFF))
        img.words(at, tuple(entries - at for _ in range(groups)))
    for at, entry, width in FIXED_LATE_CHANGES:
        for n in range(3):
            img.data[at + width * n:at + width * (n + 1)] = entry.to_bytes(width, 'big')


# ---------------------------------------------------------------------------
# The selection entries' pictures and the selection cursor's sprites.
# An entry of a play list is one row of the list, four items wide (the
# item a position chooses lies behind the list's end mark): every row has
# a picture of its own (one shared one-cell picture in the background's
# tile and colours showed nothing), a dark box of 14 x 3 cells (the period
# clock stands on the row below the second side's second entry) framed in
# white with the row's name in white, drawn in palette line 0 (the
# letters' colours 14 and 15 are the same in every line), its tiles each
# stored once. A top list's rows are named by side and row ("DEF 1", "OFF
# A 2"; the second top list of the side in possession "OFF B"), a
# sub-list's by the item it belongs to and, for its first row, the kinds
# of play its items lead to ("A1 RUN PASS"); its second row holds no
# items ("A1 ---").
ENTRY_PICTURES = 0x1C0000
ENTRY_PICTURE_SIZE = (14, 3)
ENTRY_PICTURES_END = 0x1C8000
ENTRY_SIDE_NAMES = ('DEF', 'OFF A', 'OFF B')
ENTRY_LETTERS = ('DE', 'AB', 'CD')
ENTRY_KINDS = {OFFENCE_ENTRY: 'RUN', PASS_ENTRY: 'PASS', DEFENCE_ENTRY: 'HOLD'}


def entry_picture(img, at, name):
    """A picture_resource at at showing name in a framed box; returns the
    first byte behind it."""
    width, height = ENTRY_PICTURE_SIZE
    assert len(name) <= width - 2, name
    c = blank_canvas(8 * width, 8 * height)
    fill_rect(c, 0, 0, 8 * width - 1, 8 * height - 1, LETTER_SHADOW)
    fill_rect(c, 1, 1, 8 * width - 2, 1, LETTER)
    fill_rect(c, 1, 8 * height - 2, 8 * width - 2, 8 * height - 2, LETTER)
    fill_rect(c, 1, 1, 1, 8 * height - 2, LETTER)
    fill_rect(c, 8 * width - 2, 1, 8 * width - 2, 8 * height - 2, LETTER)
    x0 = (8 * width - 6 * len(name)) // 2
    for n, ch in enumerate(name):
        g = glyph_canvas(ch, 8, 8, 0, 0, 1, 1)
        for y in range(8):
            for x in range(8):
                if g[y][x] == LETTER:
                    c[4 * height - 4 + y][x0 + 6 * n + x] = LETTER
    tiles = TileSet()
    cells = [tiles.cell(c, cx, cy) for cy in range(height) for cx in range(width)]
    assert not any(img.data[at:at + 10 + 32 * len(tiles.tiles) + 4 + 2 * len(cells) + 128])
    palette_at = tiled_picture(img, at, tiles.tiles, width, height, cells)
    palette(img, at + palette_at, 4, at >> 4)
    return at + palette_at + 128


def entry_pictures(img, kinds):
    """The pictures of the play lists' rows: {(list, row): address} for
    the top lists and {(list, item, row): address} for the sub-lists of
    their items; kinds(list, item, k) is the entry of item k of a
    sub-list."""
    at, pictures = ENTRY_PICTURES, {}
    for n in range(len(TOP_LISTS)):
        for row in range(LIST_ITEMS):
            pictures[n, row] = at
            at = entry_picture(img, at, '%s %d' % (ENTRY_SIDE_NAMES[n], row + 1))
        for item in range(LIST_ITEMS):
            name = '%s%d' % (ENTRY_LETTERS[n][0], item + 1)
            pictures[n, item, 0] = at
            at = entry_picture(img, at, ' '.join(
                [name] + [ENTRY_KINDS[kinds(n, item, k)] for k in range(LIST_ITEMS)]))
            pictures[n, item, 1] = at
            at = entry_picture(img, at, name + ' ---')
    assert at <= ENTRY_PICTURES_END, hex(at)
    return pictures
