#!/usr/bin/env python3
"""Reads the forward pass's data of the synthetic cartridge the way the play
set-up and the behaviours read it, and fails on data with which a pass
cannot be thrown or caught:
  - the passer's throwing animation (animation 19, which the passer
    behaviour starts) has, at every size step and direction, a frame with
    index 2: the passer lets the ball go when his frame index equals 2, so
    with fewer frames he holds the ball for good;
  - every passing play the side in possession can choose (an entry of its
    sub-lists whose receiver word is not negative, which sets the play's
    property flag) names as receivers with a weight only players 0 to 10
    whose roster number is outside 5 to 9: a player with one of those
    reaches only to height 5, and a pass comes down to its receiver at
    about the height it was thrown from; the same holds for every one of
    the three receivers, since the passer's pad can pick any of them;
  - every one of a passing play's three receivers runs a route before he
    blocks: the first item of his behaviour run selects the directed run
    (the handler $01EC08 in the behaviour handler table), with a distance
    that is not 0 and a direction whose run vector goes downfield (along
    the field, positive), whose target stays inside the area the run
    accepts across the field (-304..304) from where he lines up at any
    lateral spot (-60..60), and it is followed by a behaviour that blocks
    ($01EEF2). A receiver who only blocks stands in the line, and a pass
    reaches him only when it happens to come his way;
  - banner kind 1, which the passer's look for a receiver and the marked
    passer's C put up, is the inset-view screen: only that screen lets the
    passer's pad pick a receiver;
  - the inset-view screen's picture, behind which the passer's receivers
    are shown, is a picture (map and tile-load offsets inside the
    resource, a map of 1 to 28 rows and up to 64 columns, and at least the
    two marker tiles the views draw over it): the tables beside it must
    leave it whole.

usage: check_pass_play.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u8, u16, s16, u32  # noqa: E402

ANIMATIONS = 0x00032A
THROW_ANIMATION = 19
RELEASE_FRAME = 2
ENTRY_TABLE = 0x006742
POSSESSION_TOP_LISTS = (0x00CB8E, 0x00CBBA)
LIST_END = 0xFFFFFFFF
SIDE_PLAYERS = 11
LINEMEN = range(5, 10)  # roster numbers whose reach is 5

BEHAVIOUR_HANDLERS = 0x0A8330
DIRECTED_RUN = 0x01EC08
BLOCKER = 0x01EEF2
RUN_VECTORS = 0x01ECCA
ACROSS_LIMIT = 304
LATERAL_SPOTS = (-60, 60)
ITEM_END = 0x80  # a negative byte ends a player's run

BANNER_KINDS = 0x0225A4
PICK_BANNER = 1
INSET_SCREEN = 0x022880
INSET_PICTURE = 0x0A9280
MARKER_TILES = 2

CHECK = cart_words.Check('pass_play')
fail = CHECK.fail


def check_throw():
    record = ANIMATIONS + s16(ANIMATIONS + 2 * THROW_ANIMATION)
    for c in range(16):
        sizes = record + s16(record + 2 + 2 * c)
        for d in range(16):
            frames = sizes + s16(sizes + 2 * d)
            if u8(frames) <= RELEASE_FRAME:
                fail('the throw (animation %d) has %d frames at size %d, direction %d: '
                     'the passer never reaches frame %d, where he lets the ball go'
                     % (THROW_ANIMATION, u8(frames), c, d, RELEASE_FRAME))


def list_items(at):
    """The count of an entry list and where the part behind its end mark
    starts."""
    count = 0
    while u32(at + 4 * count) != LIST_END:
        count += 1
        if count > 64:
            fail('the entry list at $%06X has no end mark' % at)
    return count, at + 4 * (count + 1)


def possession_entries():
    entries = set()
    for top in POSSESSION_TOP_LISTS:
        count, behind = list_items(top)
        for item in range(count):
            sub = u32(behind + 4 * item)
            sub_count, sub_behind = list_items(sub)
            entries.update(u8(sub_behind + k) for k in range(sub_count))
    return sorted(entries)


def check_receivers():
    passing = 0
    for entry in possession_entries():
        data = u32(ENTRY_TABLE + 4 * entry)
        if s16(data + 2) < 0:
            continue  # no property flag: not a passing play
        passing += 1
        block = u16(data)  # the layout block, whose first word is the personnel list
        roster = u16(block)
        for n in range(3):
            byte = u8(data + 2 + n)
            player = byte >> 4
            if player >= SIDE_PLAYERS:
                fail('entry %d: receiver %d is player %d, beyond the side\'s eleven'
                     % (entry, n, player))
            number = u8(roster + player)
            if number in LINEMEN:
                fail('entry %d: receiver %d is player %d, roster number %d, '
                     'who reaches a ball only at height 5' % (entry, n, player, number))
    if passing == 0:
        fail('the side in possession has no passing play to choose')
    return passing


def behaviour_runs(data):
    """The eleven players' behaviour runs of the side in possession's entry
    data at data (its layout word, the three receiver bytes, then the runs),
    each a list of four-byte items."""
    runs, at = [], data + 5
    for player in range(SIDE_PLAYERS):
        items = []
        while not u8(at) & ITEM_END:
            items.append(tuple(u8(at + k) for k in range(4)))
            at += 4
            if len(items) > 8:
                fail('entry data $%06X: player %d\'s run has no end byte' % (data, player))
        runs.append(items)
        at += 1
    return runs


def handler(behaviour):
    return u32(BEHAVIOUR_HANDLERS + 4 * behaviour)


def check_route(entry, data, player, items):
    """Fails unless the receiver's run begins with a route downfield that
    the directed run accepts, with a block behind it."""
    what = 'entry %d: receiver player %d' % (entry, player)
    if not items or handler(items[0][0]) != DIRECTED_RUN:
        first = 'nothing' if not items else 'behaviour %d ($%06X)' % (items[0][0],
                                                                   handler(items[0][0]))
        fail('%s begins with %s, not a route (the directed run $%06X)'
             % (what, first, DIRECTED_RUN))
    _, distance, direction, _ = items[0]
    if distance == 0:
        fail('%s runs a route of distance 0' % what)
    if direction > 7:
        fail('%s runs his route in direction %d, not one of 0..7' % (what, direction))
    across, along = s16(RUN_VECTORS + 4 * direction), s16(RUN_VECTORS + 4 * direction + 2)
    if along <= 0:
        fail('%s runs his route in direction %d, whose run vector (%d, %d) does not go '
             'downfield' % (what, direction, across, along))
    lined_up = s16(u16(data) + 2 + 8 * player)  # his place across in the layout block
    offset = distance * across & 0xFFFF  # the low word of the product, signed
    offset = (offset - 0x10000 if offset & 0x8000 else offset) >> 4
    for spot in LATERAL_SPOTS:
        target = lined_up + spot + offset
        if not -ACROSS_LIMIT <= target <= ACROSS_LIMIT:
            fail('%s lines up at %d across and runs to %d at the lateral spot %d, outside '
                 'the %d the directed run accepts: it gives his route up at once'
                 % (what, lined_up + spot, target, spot, ACROSS_LIMIT))
    if len(items) < 2 or handler(items[1][0]) != BLOCKER:
        fail('%s does not block (the handler $%06X) behind his route' % (what, BLOCKER))


def check_routes():
    routes = 0
    for entry in possession_entries():
        data = u32(ENTRY_TABLE + 4 * entry)
        if s16(data + 2) < 0:
            continue
        runs = behaviour_runs(data)
        for n in range(3):
            player = u8(data + 2 + n) >> 4
            check_route(entry, data, player, runs[player])
            routes += 1
    return routes


def check_pick_screen():
    screen = u32(BANNER_KINDS + 4 * PICK_BANNER)
    if screen != INSET_SCREEN:
        fail('banner kind %d runs $%06X, not the inset-view screen $%06X: the passer\'s pad '
             'cannot pick a receiver' % (PICK_BANNER, screen, INSET_SCREEN))


def check_inset_picture():
    r = INSET_PICTURE
    palette, layout = u32(r), u32(r + 4)
    tiles = u16(r + 8)
    for what, offset in (('palette', palette), ('map', layout)):
        if not 10 <= offset < 0x2000 or offset & 1:
            fail('the inset picture at $%06X has its %s at offset $%X' % (r, what, offset))
    width, height = u16(r + layout), u16(r + layout + 2)
    if not (1 <= height <= 28 and 1 <= width <= 64):
        fail('the inset picture\'s map is %d x %d cells' % (width, height))
    if tiles < MARKER_TILES or 10 + 32 * tiles > layout:
        fail('the inset picture loads %d tiles (the views draw its first %d as markers; '
             'its map is at +%d)' % (tiles, MARKER_TILES, layout))
    for t in range(MARKER_TILES):
        if not any(cart_words.rom[r + 10 + 32 * t:r + 42 + 32 * t]):
            fail('marker tile %d of the inset picture is blank' % t)


def run():
    check_throw()
    passing = check_receivers()
    routes = check_routes()
    check_pick_screen()
    check_inset_picture()
    return ('the throw lets the ball go, the %d passing plays\' receivers reach a pass '
            'and run %d routes downfield before they block, the pad can pick them over the '
            'inset views\' whole picture' % (passing, routes))


if __name__ == '__main__':
    CHECK.main(__doc__, run)
