#!/usr/bin/env python3
"""Reads the sound data of the synthetic cartridge the way the slot step,
its event handlers and the Z80 driver read it, and fails on data with
which a sound or a tune goes wrong:
  - the event table's eight offsets lead to the handlers of their classes
    (note off, note on, controller, program change, pitch bend; the bare
    return for the three others);
  - every sound's sequence, stepped as the slot step steps it for a few
    thousand frames, uses channels 0-7 only, notes the pitch routine puts
    in blocks 0-7, instruments that exist and samples whose address pair
    leads to data that ends with a 0 byte (and whose continuation does
    too) without leaving the image; it ends, or loops through a jump
    whose loop waits at least a frame (a loop of zero delays would never
    leave the step);
  - every sound below 80 that plays on beyond its first step lies below
    the music boundary (the data long of music 80), and every music
    number's data at or above it, so that a music request stops music and
    nothing else;
  - each music number loops and, within one turn of its loop, sounds five
    FM tracks and the DAC;
  - the sound the game asks for at every snap (15) sounds five FM tracks
    and the DAC for at least the length of a play and then ends (a sound
    below 80 that looped would hold its slot for ever);
  - every instrument's output register has both speakers on, some have an
    LFO sensitivity, and bit 6 of byte 31 (channel 3's special mode) is
    set on the instrument music 80's first notes strike third of three
    notes: the note the note-on routine gives channel 3 when the first two
    take records 0 and 1;
  - the semitone, bend and level tables hold what the pitch and level
    routines need (F-numbers rising within 11 bits, the bend factors
    rising through 32768 at the middle, levels within 7 bits).

usage: check_sound_score.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import s16, u8, u16, u32  # noqa: E402

EVENT_TABLE = 0x024DC0
HANDLERS = (0x024DD0, 0x024E44, 0x0254A2, 0x025464, 0x025412, 0x0254A2, 0x02542C, 0x0254A2)
SEMITONES = 0x025048
BEND_FACTORS = 0x025060
VELOCITY_LEVELS = 0x0253CA
ALGORITHM_LEVELS = 0x0253DA
INSTRUMENTS = 0x09C260
INSTRUMENT_COUNT = 32
SAMPLE_TABLE = 0x02581E
SOUND_DATA = 0x09C660
MUSIC_FIRST, MUSIC_LAST = 80, 88
SNAP_SOUND = 15
PLAY_FRAMES = 700  # a play from its snap to the tackle, with some to spare
FRAMES = 3000
SAMPLE_LIMIT = 0x20000

CHECK = cart_words.Check('sound_score')
fail = CHECK.fail


def inside(at, length=1):
    return 0 <= at and at + length <= len(cart_words.rom)


def check_tables():
    for k, handler in enumerate(HANDLERS):
        if EVENT_TABLE + s16(EVENT_TABLE + 2 * k) != handler:
            fail('event class %d leads to $%06X, not to $%06X'
                 % (k, EVENT_TABLE + s16(EVENT_TABLE + 2 * k), handler))
    f = [u16(SEMITONES + 2 * k) for k in range(12)]
    if any(not 0 < a < b < 0x800 for a, b in zip(f, f[1:])):
        fail('the semitone F-numbers %s do not rise within 11 bits' % f)
    bends = [u16(BEND_FACTORS + 2 * k) for k in range(385)]
    if bends[192] != 32768 or any(a >= b for a, b in zip(bends, bends[1:384])):
        fail('the bend factors do not rise through 32768 at index 192')
    if any(u8(VELOCITY_LEVELS + k) > 0x7F for k in range(16)) or \
            any(u8(ALGORITHM_LEVELS + k) + 0x7F > 0xFF for k in range(8)):
        fail('a level byte leaves 7 bits')


def check_sample(number):
    entry = SAMPLE_TABLE + 8 * (number - 0x60)
    for which, at in (('start', u32(entry)), ('continuation', u32(entry + 4))):
        end = at
        while inside(end) and end - at < SAMPLE_LIMIT and cart_words.rom[end] != 0:
            end += 1
        if not inside(end) or end - at >= SAMPLE_LIMIT or end == at and which == 'start':
            fail('sample $%02X: its %s at $%06X has no end byte within $%X bytes'
                 % (number, which, at, SAMPLE_LIMIT))


class Track:
    def __init__(self):
        self.program = 0


def step_sequence(number):
    """Steps sound number's sequence as the slot step does; returns
    (whether it loops, the last frame with a note, the tracks that sounded
    FM, whether the DAC sounded, the FM note-ons of the first step that
    strikes any, as (frame, program))."""
    at = u32(SOUND_DATA + 4 * number) & 0xFFFFFF
    if not inside(at, 4):
        fail('sound %d: data $%06X outside the image' % (number, at))
    delay = u8(at)
    tracks = {}
    fm, dac, first = set(), False, []
    loops, last_frame = False, 0
    for frame in range(FRAMES):
        delay -= 1
        played = 0
        while delay < 0:
            if not inside(at, 6):
                fail('sound %d: an event at $%06X outside the image' % (number, at))
            status = u8(at + 1)
            delay = u8(at + 4) - 1  # the step counts the new delay down at once
            if status == 0:
                target = u32(at + 2)
                if target & 0x80000000:
                    return loops, frame, fm, dac, first
                if not inside(target, 4):
                    fail('sound %d: a jump to $%06X outside the image' % (number, target))
                loops = True
                at = target
                delay = -1  # the event there plays in this same step
                played += 1
                if played > 4096:
                    fail('sound %d: its loop never waits a frame' % number)
                continue
            channel, kind = status & 0x0F, status >> 4 & 7
            if channel > 7:
                fail('sound %d: channel %d at $%06X' % (number, channel, at))
            track = tracks.setdefault(channel, Track())
            if kind == 4:
                track.program = u8(at + 2)
                if track.program > 0x5F:
                    check_sample(track.program)
                elif track.program >= INSTRUMENT_COUNT:
                    fail('sound %d: instrument %d at $%06X' % (number, track.program, at))
            elif kind == 1 and u8(at + 3):
                if u8(at + 2) // 12 > 7:
                    fail('sound %d: note %d is past block 7' % (number, u8(at + 2)))
                if track.program > 0x5F:
                    dac = True
                else:
                    fm.add(channel)
                    if not first or first[0][0] == frame:
                        first.append((frame, track.program))
                last_frame = frame
            at += 4
            played += 1
            if played > 4096:
                fail('sound %d: a step that never ends at $%06X' % (number, at))
    if not loops:
        fail('sound %d neither ends nor loops in %d frames' % (number, FRAMES))
    return loops, last_frame, fm, dac, first


def check_sequences():
    boundary = u32(SOUND_DATA + 4 * MUSIC_FIRST)
    tunes = 0
    for number in range(MUSIC_LAST + 1):
        data = u32(SOUND_DATA + 4 * number)
        loops, frames, fm, dac, first = step_sequence(number)
        if number < MUSIC_FIRST:
            if frames > 0 and data >= boundary:
                fail('sound %d plays on but its data $%08X is not below the music at $%08X'
                     % (number, data, boundary))
            if number == SNAP_SOUND and (loops or frames < PLAY_FRAMES or len(fm) < 5 or
                                         not dac):
                fail('the snap\'s sound %d: loops %s, notes for %d frames, FM tracks %s, '
                     'DAC %s' % (number, loops, frames, sorted(fm), dac))
            continue
        if data < boundary:
            fail('music %d: data $%08X below the music boundary $%08X' % (number, data, boundary))
        if frames == 0 and not loops:
            continue  # a screen's own stand-in that ends at once
        tunes += 1
        if not loops or len(fm) < 5 or not dac:
            fail('music %d: loops %s, FM tracks %s, DAC %s' % (number, loops, sorted(fm), dac))
        if number == MUSIC_FIRST:
            if len(first) < 3 or not u8(INSTRUMENTS + 32 * first[2][1] + 31) & 0x40:
                fail('music 80 does not strike a third note with channel 3\'s special mode')
    if tunes < 8:
        fail('only %d of the music numbers play a tune' % tunes)
    return tunes


def check_instruments():
    lfo = 0
    for k in range(INSTRUMENT_COUNT):
        out = u8(INSTRUMENTS + 32 * k + 29)
        if out & 0xC0 != 0xC0:
            fail('instrument %d: output byte $%02X silences a speaker' % (k, out))
        lfo += out & 0x37 != 0
    if lfo == 0:
        fail('no instrument is moved by the LFO')
    return lfo


def run():
    check_tables()
    tunes = check_sequences()
    lfo = check_instruments()
    return ('the event table leads to its handlers, every sequence ends or loops with its '
            'notes, instruments and samples in place, %d tunes loop on five FM tracks and '
            'the DAC, the snap\'s band plays through a play, %d instruments follow the LFO'
            % (tunes, lfo))


if __name__ == '__main__':
    CHECK.main(__doc__, run)
