#!/usr/bin/env python3
"""Reads the field's sprite data of the synthetic cartridge the way the
display and field-play routines read it, and fails on data they cannot
draw from:
  - every animation the field objects and markers use, at every size step
    and direction, leads to a frame list of at least one frame, each frame
    in the frame bank with 1 to 10 pieces whose tiles fit the VRAM block of
    every record that shows it;
  - the perspective table never falls with the row distance, and from every
    camera position the strip's bands (8 rows of the table each, none
    empty) stay inside the 148 stripe kinds before the 224 rows are
    painted;
  - the end-line props leave the palette buffer at their first entry and
    use only the two end-line records; the animated props start on their
    first record and move on at most once; every frame they can show
    (size step, phase, far set) is in the bank and fits its record;
  - the display pictures (the gauge's body and pointer, the substitute
    display and the timed picture, the period indicator) are in the bank,
    each fits its display record and has the pieces the gauge layer moves;
  - every picture the scenes between plays show (each signal sequence's,
    and the reaction scenes' at the selector 1 they leave) is a picture
    inside the cartridge with a map of at most 64 x 32 cells.

usage: check_field_sprites.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u8, u16, s16  # noqa: E402

ANIMATIONS = 0x00032A
FRAME_BANK = 0x0DC3AA
SIZE_TILES = 0x0A83E4
POSITIONED_RECORDS = 0x0A83F4
OBJECT_SETUP = 0x0A8480
END_LINE_PROPS = 0x0A85D0
ANIMATED_PROPS = 0x0A8648
PERSPECTIVE = 0x156D56
STRIPES = 148
CAMERA_ALONG = (-496, 400)
MAX_PIECES = 10
END_LINE_TILES = (4, 4)
PROP_TILES = (16, 16)
# The picture screen's picture_table and the selectors it is read with: the
# signal sequences' offsets and 1, which every reaction scene leaves.
PICTURE_TABLE = 0x01BD70
SCENE_SELECTORS = (0, 14, 28, 42, 60, 74, 104, 136, 176, 1)
# The display records' frames: first frame, frames, tiles of the record,
# pieces (the gauge layer moves its first, fourth and fifth sprite: three
# of the body, two of the pointer).
DISPLAY_FRAMES = ((1130, 1, 50, 3, 'gauge body'), (1131, 5, 5, 2, 'gauge pointer'),
                  (1136, 2, 32, 1, 'substitute display and timed picture'),
                  (1138, 5, 5, 1, 'period indicator'))

CHECK = cart_words.Check('field_sprites')
fail = CHECK.fail


def frame_tiles(f):
    """Tiles of frame f of the frame bank, from its pieces' sizes."""
    return sum(u8(SIZE_TILES + u8(at + 7)) for at in frame_pieces(f))


def frame_pieces(f):
    """The addresses of the pieces of frame f of the frame bank."""
    table = FRAME_BANK + (u16(FRAME_BANK + 4) << 16 | u16(FRAME_BANK + 6))
    if f < 1 or 2 * f >= s16(table):
        fail('frame %d is not in the frame bank' % f)
    first, end = s16(table + 2 * (f - 1)), s16(table + 2 * f)
    pieces = (end - first) // 8
    if end <= first or (end - first) % 8 or pieces > MAX_PIECES:
        fail('frame %d has %d bytes of pieces' % (f, end - first))
    return [table + first + 8 * p for p in range(pieces)]


def check_animation(a, tiles, what):
    record = ANIMATIONS + s16(ANIMATIONS + 2 * a)
    for c in range(16):
        sizes = record + s16(record + 2 + 2 * c)
        for d in range(16):
            frames = sizes + s16(sizes + 2 * d)
            count = u8(frames)
            if count < 1 or count > 0x7F:
                fail('%s: animation %d, size %d, direction %d has %d frames'
                     % (what, a, c, d, count))
            for i in range(count):
                f = u16(frames + 2 + 2 * i) & 0x07FF
                need = frame_tiles(f)
                if need > tiles:
                    fail('%s: frame %d of animation %d needs %d tiles, the record has %d'
                         % (what, f, a, need, tiles))


def check_objects():
    for i in range(24):
        at = OBJECT_SETUP + 14 * i
        check_animation(s16(at + 6), s16(at + 10), 'field object %d' % i)
    for n in range(10):
        at = POSITIONED_RECORDS + 14 * n
        check_animation(s16(at + 6), s16(at + 12), 'marker record %d' % n)


def check_display_frames():
    for first, frames, tiles, pieces, what in DISPLAY_FRAMES:
        for f in range(first, first + frames):
            if frame_tiles(f) > tiles:
                fail('%s: frame %d needs %d tiles, the record has %d'
                     % (what, f, frame_tiles(f), tiles))
            if len(frame_pieces(f)) != pieces:
                fail('%s: frame %d has %d pieces, not %d'
                     % (what, f, len(frame_pieces(f)), pieces))


def check_scene_pictures():
    """Every picture the picture screen can take from picture_table: each
    signal sequence's, and the reaction scenes' at the selector 1 they
    leave (the long at the table's second byte, through the 24-bit bus)."""
    for selector in SCENE_SELECTORS:
        at = (u16(PICTURE_TABLE + selector) << 16 | u16(PICTURE_TABLE + selector + 2)) & 0xFFFFFF
        what = 'the picture of selector %d at $%06X' % (selector, at)
        if at >= len(cart_words.rom):
            fail('%s lies outside the cartridge' % what)
        header = u16(at + 8)
        if header & 0x8000 or header > 64:
            fail('%s has a tile descriptor header %04X' % (what, header))
        m = at + (u16(at + 4) << 16 | u16(at + 6))
        if m >= len(cart_words.rom) or not 1 <= u16(m) <= 64 or not 1 <= u16(m + 2) <= 32:
            fail('%s has a map of %d x %d cells' % (what, u16(m), u16(m + 2)))


def check_perspective():
    depth = [s16(PERSPECTIVE + 2 * d) for d in range(-32, 521)]
    for d in range(1, len(depth)):
        if depth[d] < depth[d - 1]:
            fail('the perspective table falls at row distance %d' % (d - 32))
    for camera in range(CAMERA_ALONG[0], CAMERA_ALONG[1] + 1):
        # The strip painter's walk, bottom row first: a band starts where
        # its count of rows runs out.
        position = camera + 520
        entry = (position & 7) ^ 7
        left = s16(PERSPECTIVE + 2 * entry) - s16(PERSPECTIVE) + 1
        stripe = position >> 3
        for _ in range(224):
            left -= 1
            if left == 0:
                left = s16(PERSPECTIVE + 2 * (entry + 8)) - s16(PERSPECTIVE + 2 * entry)
                if left < 1:
                    fail('an empty band at row distance %d' % (entry + 8))
                entry += 8
                stripe = (entry + position) >> 3
        if stripe >= STRIPES:
            fail('with the camera at %d the strip reaches stripe %d' % (camera, stripe))


def check_props():
    previous, record = s16(END_LINE_PROPS - 2), -1
    for n in range(12):
        at = END_LINE_PROPS + 10 * n
        offset, base = s16(at + 6), s16(at + 8)
        if base != previous:
            record += 1
        previous = base
        if record < 0:
            fail('the first end-line prop draws into the palette buffer')
        if record >= len(END_LINE_TILES):
            fail('end-line prop %d draws into a record beyond the end-line pair' % n)
        if s16(at + 4) >= 0:
            for step in range(8):
                if frame_tiles(step + base + offset) > END_LINE_TILES[record]:
                    fail('end-line prop %d at size step %d does not fit' % (n, step))
    record = 0
    for n in range(15):
        at = ANIMATED_PROPS + 8 * n
        frame = s16(at + 6)
        if frame < 0:
            frame, record = -frame, record + 1
        if record >= len(PROP_TILES):
            fail('animated prop %d draws into a record beyond the prop pair' % n)
        if s16(at + 4) >= 0:
            for extra in (0, 16):
                for phase in range(8):
                    if frame_tiles(frame + phase + extra) > PROP_TILES[record]:
                        fail('animated prop %d, phase %d does not fit' % (n, phase))


def run():
    check_objects()
    check_perspective()
    check_props()
    check_display_frames()
    check_scene_pictures()
    return ('the field objects, markers, props, display and scene pictures and perspective'
            ' are well formed')


if __name__ == '__main__':
    CHECK.main(__doc__, run)
