"""The sounds and the music: what the 68000's sequencer and the Z80 driver
read to play them.

  - the slot step's event table at $024DC0 (note off, note on, controller,
    program change and pitch bend at their routines, the other classes at
    the bare return $0254A2), the semitone F-numbers at $025048, the bend
    factors at $025060, the level tables at $0253CA and $0253DA;
  - 32 FM instruments at $09C260 (bytes 0-27 the operators' registers
    $30-$9C, 28 feedback and algorithm, 29 output and LFO sensitivity, 30
    the bend range, 31 bit 6: channel 3 in its special mode when the
    instrument lands on it);
  - the DAC's samples ($61 up: kick, snare, hat, thump, cheer), each
    followed by a silent loop the driver plays on when the sample ends,
    and their address pairs at $02581E;
  - the sequences: nine looping tunes for the music numbers 80-88 (bass,
    two held chord voices, a lead and a second lead on the five FM channels,
    drums on the DAC), laid above every sound's sequence, and short sounds
    for the numbers 2-79 (whistles with a bend, horns, buzzers, crowd swells,
    hits on the DAC and chimes), and for 15, which the game asks for at
    every snap, the band with the crowd through the play (16 bars on the
    five FM channels and the DAC, then the end). Music 80, which every
    start of the main flow asks for, opens with a chime whose third voice
    lands on channel 3 in the special mode before the loop.
Sounds 0, 1 and 41-45 keep the sequences scenes.py gives them, and $54 the
one of the champion screen.
"""

from game_map import rom


EVENT_HANDLERS = (0x024DD0, 0x024E44, 0x0254A2, 0x025464, 0x025412, 0x0254A2, 0x02542C, 0x0254A2)
SEMITONE_FNUMBERS = (617, 653, 692, 733, 777, 823, 872, 924, 979, 1037, 1099, 1164)
# Total level of the carriers by level / 8 (the louder, the lower).
VELOCITY_LEVEL_BYTES = (0x7F, 0x3C, 0x30, 0x28, 0x22, 0x1E, 0x1B, 0x18,
                        0x15, 0x12, 0x10, 0x0E, 0x0C, 0x0A, 0x08, 0x06)
ALGORITHM_LEVEL_BYTES = (0, 0, 0, 0, 2, 4, 4, 6)   # more carriers, each softer
INSTRUMENT_COUNT = 32
SAMPLES = 0x030000
EFFECTS = 0x080000
MUSIC = 0x090000
MUSIC_FIRST = 80
MUSIC_LAST = 88
# Kept as the scenes and the champion screen lay them out.
KEPT_SOUNDS = (0, 1, 41, 42, 43, 44, 45, 0x54)

# Program numbers.
BASS, STRINGS, LEAD, PIANO, BRASS, ORGAN, WHISTLE, CHIME, CROWD, THUMP, BUZZER = range(11)
# Sample $60's pair of addresses would lie in the driver's last bytes
# ($02581E-$025826 are its stack's): the samples start at $61.
KICK, SNARE, HAT, HIT, CHEER = range(0x61, 0x66)


def op(dtmul, tl, ksar, amd1r, d2r, d1lrr, ssg=0):
    return (dtmul, tl, ksar, amd1r, d2r, d1lrr, ssg)


def instrument(alg, fb, ops, ams=0, fms=0, bend=2, special=False):
    """32 bytes: ops in register order (S1, S3, S2, S4), seven registers
    each, laid register by register as the driver writes them."""
    out = bytearray(32)
    for reg in range(7):
        for slot in range(4):
            out[4 * reg + slot] = ops[slot][reg]
    out[28] = fb << 3 | alg
    out[29] = 0xC0 | ams << 4 | fms
    out[30] = bend & 0xFF
    out[31] = 0x40 if special else 0
    return bytes(out)


def instrument_set():
    quiet = op(0x01, 0x7F, 0x1F, 0x00, 0x00, 0x0F)
    table = [
        # bass: two stacked modulators into one carrier, a firm pluck
        instrument(0, 5, (op(0x01, 0x1C, 0x1F, 0x0A, 0x04, 0x36), op(0x02, 0x24, 0x1F, 0x0C, 0x04, 0x36),
                          op(0x00, 0x20, 0x1F, 0x08, 0x03, 0x36), op(0x01, 0x00, 0x1F, 0x07, 0x03, 0x27))),
        # strings: slow attack, vibrato from the LFO
        instrument(2, 3, (op(0x01, 0x26, 0x0E, 0x04, 0x02, 0x15), op(0x03, 0x30, 0x0E, 0x04, 0x02, 0x15),
                          op(0x01, 0x2A, 0x0C, 0x03, 0x02, 0x15), op(0x01, 0x00, 0x0C, 0x03, 0x02, 0x15)),
                   fms=3),
        # lead: two pairs, tremolo on the carriers
        instrument(4, 4, (op(0x02, 0x1E, 0x1F, 0x06, 0x02, 0x24), op(0x01, 0x22, 0x1F, 0x06, 0x02, 0x24),
                          op(0x01, 0x00, 0x1F, 0x86, 0x02, 0x25), op(0x01, 0x00, 0x1F, 0x86, 0x02, 0x25)),
                   ams=2, fms=2),
        # piano: three carriers over one modulator, a decaying strike
        instrument(5, 6, (op(0x05, 0x20, 0x1F, 0x0E, 0x05, 0x57), op(0x01, 0x00, 0x1F, 0x0C, 0x05, 0x57),
                          op(0x01, 0x00, 0x1F, 0x0C, 0x05, 0x57), op(0x02, 0x00, 0x1F, 0x0C, 0x05, 0x57))),
        # brass
        instrument(3, 5, (op(0x01, 0x18, 0x14, 0x05, 0x01, 0x16), op(0x01, 0x22, 0x14, 0x05, 0x01, 0x16),
                          op(0x02, 0x1A, 0x12, 0x05, 0x01, 0x16), op(0x01, 0x00, 0x12, 0x04, 0x01, 0x17)),
                   fms=1),
        # organ: four carriers
        instrument(7, 0, (op(0x01, 0x00, 0x1F, 0x00, 0x00, 0x07), op(0x02, 0x00, 0x1F, 0x00, 0x00, 0x07),
                          op(0x04, 0x00, 0x1F, 0x00, 0x00, 0x07), op(0x08, 0x00, 0x1F, 0x00, 0x00, 0x07))),
        # whistle: one sine, a bend range of twelve semitones
        instrument(7, 0, (quiet, quiet, quiet, op(0x02, 0x00, 0x1F, 0x00, 0x00, 0x08)), fms=4, bend=12),
        # chime: four carriers; on channel 3 the special mode spreads them
        instrument(7, 0, (op(0x01, 0x00, 0x1F, 0x0A, 0x04, 0x36), op(0x01, 0x00, 0x1F, 0x0A, 0x04, 0x36),
                          op(0x01, 0x00, 0x1F, 0x0A, 0x04, 0x36), op(0x01, 0x00, 0x1F, 0x0A, 0x04, 0x36)),
                   special=True),
        # crowd: feedback at its top for a rough, swelling noise
        instrument(0, 7, (op(0x0F, 0x08, 0x0A, 0x02, 0x02, 0x14), op(0x0D, 0x10, 0x0A, 0x02, 0x02, 0x14),
                          op(0x0B, 0x14, 0x0A, 0x02, 0x02, 0x14), op(0x01, 0x00, 0x08, 0x02, 0x02, 0x14)),
                   ams=3, fms=6),
        # thump
        instrument(0, 6, (op(0x00, 0x10, 0x1F, 0x14, 0x0A, 0xF8), op(0x00, 0x18, 0x1F, 0x14, 0x0A, 0xF8),
                          op(0x00, 0x14, 0x1F, 0x14, 0x0A, 0xF8), op(0x00, 0x00, 0x1F, 0x10, 0x08, 0xF8))),
        # buzzer
        instrument(0, 6, (op(0x03, 0x10, 0x1F, 0x00, 0x00, 0x04), op(0x01, 0x14, 0x1F, 0x00, 0x00, 0x04),
                          op(0x05, 0x12, 0x1F, 0x00, 0x00, 0x04), op(0x01, 0x00, 0x1F, 0x00, 0x00, 0x04))),
    ]
    # The other numbers play the first ones again with another feedback.
    while len(table) < INSTRUMENT_COUNT:
        base = bytearray(table[len(table) % 11])
        base[28] = (base[28] & 7) | ((len(table) % 8) << 3)
        base[31] = 0
        table.append(bytes(base))
    return table


def bend_factor(index):
    return min(0xFFFF, round(32768 * 2 ** ((index - 192) / 192)))


class Noise:
    """A fixed-seed generator, so every build lays the same bytes."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8 & 0xFFFF) / 32768.0 - 1.0


def pcm(values):
    """Signed values -1..1 as the DAC's unsigned bytes, never 0 (which ends
    a sample), then the end byte."""
    return bytes(max(1, min(255, 128 + round(127 * v))) for v in values) + b'\x00'


def samples():
    """The samples in program order, at about 14.6 kHz (note 69's step)."""
    import math
    rate = 14600
    noise = Noise(77)
    out = []
    # kick: a falling tone
    n, phase, kick = int(rate * 0.16), 0.0, []
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (140 - 95 * t) / rate
        kick.append(math.sin(phase) * (1 - t) ** 2)
    out.append(pcm(kick))
    # snare: noise over a short tone
    n = int(rate * 0.14)
    out.append(pcm([(0.7 * noise.next() + 0.3 * math.sin(2 * math.pi * 190 * i / rate)) * (1 - i / n) ** 1.5
                    for i in range(n)]))
    # hat: a short burst of noise
    n = int(rate * 0.05)
    out.append(pcm([0.5 * noise.next() * (1 - i / n) ** 2 for i in range(n)]))
    # thump of a hit
    n = int(rate * 0.12)
    out.append(pcm([(0.6 * math.sin(2 * math.pi * 70 * i / rate) + 0.4 * noise.next()) * (1 - i / n) ** 3
                    for i in range(n)]))
    # cheer: filtered noise that swells and fades
    n, low, cheer = int(rate * 0.6), 0.0, []
    for i in range(n):
        low += 0.3 * (noise.next() - low)
        cheer.append(0.8 * low * math.sin(math.pi * i / n))
    out.append(pcm(cheer))
    return out


class Sequence:
    """Timed events (frame, status, data, data) made into the 4-byte events
    with their delay bytes; a long gap is crossed by controller-0 events,
    which the sequencer only waits for."""

    def __init__(self):
        self.events = []

    def at(self, time, status, d1, d2=0):
        self.events.append((time, len(self.events), status, d1, d2))

    def program(self, time, channel, program, volume=0x7F):
        self.at(time, 0xC0 | channel, program)
        self.at(time, 0xB0 | channel, 7, volume)

    def note(self, time, channel, note, velocity, length):
        self.at(time, 0x90 | channel, note, velocity)
        self.at(time + length, 0x80 | channel, note, 0)

    def bytes_at(self, address, loop_from=None, end=None):
        """The events laid at address; with loop_from (a frame), the events
        from that frame on repeat for ever, the loop lasting up to end."""
        out = bytearray()
        events = sorted(self.events)
        now = 0
        loop_at = None
        for time, _, status, d1, d2 in events:
            if loop_from is not None and loop_at is None and time >= loop_from:
                out += self._wait(loop_from - now)
                now = loop_from
                loop_at = address + len(out)
            out += self._wait(time - now, last=True)
            out[-4:] = bytes((out[-4], status, d1, d2))
            now = time
        if loop_from is None:
            out += bytes((0, 0, 0xFF, 0xFF, 0xFF, 0xFF))
        else:
            wait = end - now
            out += self._wait(wait - min(wait, 255))
            out += bytes((min(wait, 255), 0)) + loop_at.to_bytes(4, 'big')
        return bytes(out)

    @staticmethod
    def _wait(frames, last=False):
        """Events that wait frames in all; with last, the final one is the
        caller's to fill (its delay byte set here)."""
        out = bytearray()
        while frames > 255 or (frames > 0 and not last):
            step = min(frames, 255)
            out += bytes((step, 0xB0, 0, 0))
            frames -= step
        if last:
            out += bytes((frames, 0xB0, 0, 0))
        return out


# Chord roots (semitones) of each tune's four bars and its frames per beat.
TUNES = {
    80: ((0, 5, 7, 0), 16, (BASS, STRINGS, STRINGS, LEAD, PIANO), 0),
    81: ((0, 9, 5, 7), 14, (BASS, ORGAN, ORGAN, LEAD, PIANO), 2),
    82: ((0, 3, 5, 3), 20, (BASS, STRINGS, STRINGS, PIANO, LEAD), -3),
    83: ((0, 7, 9, 5), 12, (BASS, BRASS, BRASS, LEAD, ORGAN), 5),
    84: ((0, 5, 0, 7), 15, (BASS, BRASS, BRASS, LEAD, STRINGS), 0),
    85: ((0, 5, 7, 5), 10, (BASS, BRASS, BRASS, LEAD, PIANO), 7),
    86: ((0, 7, 5, 7), 10, (BASS, BRASS, BRASS, LEAD, PIANO), 2),
    87: ((0, 8, 3, 7), 18, (BASS, ORGAN, STRINGS, LEAD, PIANO), -2),
    88: ((0, 2, 5, 7), 13, (BASS, STRINGS, STRINGS, ORGAN, LEAD), 4),
}
DRUM_NOTE = 69          # the samples' own rate
MELODY_STEPS = (0, 4, 7, 12, 7, 4, 9, 7)


def tune(number):
    """A tune: an opening chime for music 80, then four bars that loop."""
    roots, beat, programs, shift = TUNES[number]
    s = Sequence()
    start = 0
    if number == MUSIC_FIRST:
        # The chime: three voices struck together, so the third lands on
        # channel 3 (records 0 and 1 taken by the first two).
        s.program(0, 6, CHIME, 0x60)
        s.program(0, 7, CHIME, 0x60)
        s.program(0, 5, CHIME, 0x70)
        for ch, note in ((6, 36), (7, 43), (5, 48)):
            s.note(1, ch, note, 100, 3 * beat - 2)
        start = 3 * beat
    for ch, program in enumerate(programs):
        s.program(start, ch, program, (0x70, 0x58, 0x58, 0x6C, 0x60)[ch])
    bar = 4 * beat
    for b, root in enumerate(roots):
        t0 = start + 1 + b * bar
        key = 36 + ((root + shift) % 12)
        for k in range(4):                       # bass on every beat
            s.note(t0 + k * beat, 0, key + (12 if k == 2 else 0), 110, beat - 3)
        third = 3 if number in (82, 87) else 4
        s.note(t0, 1, key + 12 + third, 80, bar - 2)      # held chord voices
        s.note(t0, 2, key + 19, 80, bar - 2)
        half = beat // 2
        for k in range(8):                       # lead and second lead
            s.note(t0 + k * half, 3, key + 24 + MELODY_STEPS[(k + b) % 8], 96, half - 2)
            if k % 2:
                s.note(t0 + k * half, 4, key + 31 + MELODY_STEPS[(k * 3 + b) % 8] % 12, 72, half - 1)
        for k in range(8):                       # drums on the DAC, each its own sample
            s.at(t0 + k * half, 0xC5, (KICK, HAT, SNARE, HAT)[k % 4])
            s.note(t0 + k * half, 5, DRUM_NOTE, 100, half - 2)
    return s, start, start + 1 + len(roots) * bar


# The snap's sound: the band strikes up with the crowd and plays through
# the play (the game asks for it as the ball is snapped and asks for no
# other sound until the play ends), then ends: eight chords twice over,
# bass, two held chord voices, a lead and the crowd's roar on the five FM
# channels, drums on the DAC.
SNAP_BAND = 15
BAND_ROOTS = (0, 5, 7, 0, 9, 5, 2, 7)
BAND_BEAT = 15
BAND_PASSES = 2


def band():
    s = Sequence()
    beat = BAND_BEAT
    bar = 4 * beat
    for ch, (program, volume) in enumerate(((BASS, 0x70), (BRASS, 0x5C), (BRASS, 0x5C),
                                            (LEAD, 0x68), (CROWD, 0x40))):
        s.program(0, ch, program, volume)
    bars = BAND_ROOTS * BAND_PASSES
    for b, root in enumerate(bars):
        t0 = 1 + b * bar
        key = 38 + root
        for k in range(4):                       # bass on every beat
            s.note(t0 + k * beat, 0, key + (7 if k % 2 else 0), 110, beat - 3)
        # The chord voices held over the whole bar: the next bar's notes
        # follow their note-offs in the same step.
        s.note(t0, 1, key + 16, 84, bar)
        s.note(t0, 2, key + 19, 84, bar)
        half = beat // 2
        for k in range(8):                       # the lead on the half beats
            s.note(t0 + k * half, 3, key + 24 + MELODY_STEPS[(k + 3 * b) % 8], 96, half - 2)
        for k in range(8):                       # drums on the DAC
            s.at(t0 + k * half, 0xC5, (KICK, HAT, SNARE, HAT)[k % 4])
            s.note(t0 + k * half, 5, DRUM_NOTE, 100, half - 2)
        if b % 4 == 0:                           # the crowd, swelling and falling
            s.note(t0, 4, 60 + root % 5, 90, 4 * bar)
            for k in range(1, 8):
                s.at(t0 + k * bar // 2, 0xB4, 7, 0x40 + 6 * (k if k < 4 else 7 - k))
    return s


def effect(number):
    """The sequence of sound number (2-79): its kind follows the number."""
    s = Sequence()
    if number == SNAP_BAND:
        return band()
    if number in (2, 12, 13, 65, 67):                       # whistles, bent up and down
        s.program(0, 0, WHISTLE, 0x78)
        s.note(0, 0, 72 + number % 5, 110, 24)
        for k in range(12):
            bend = 0x2000 + (0x180 if k % 2 else -0x180)
            s.at(2 * k + 1, 0xE0, bend >> 8, bend & 0xFF)
        s.at(25, 0xE0, 0x20, 0x00)
    elif number in (3, 5, 14):                               # horn
        s.program(0, 0, BRASS, 0x70)
        s.note(0, 0, 55, 110, 20)
        s.note(0, 0, 62, 100, 20)
    elif number == 4:                                        # the buzzer at the clock's end
        s.program(0, 0, BUZZER, 0x70)
        s.note(0, 0, 40, 120, 45)
    elif 15 <= number <= 34:                                 # crowd swells
        s.program(0, 0, CROWD, 0x40 + 2 * (number - 15))
        s.note(0, 0, 60 + number % 7, 90, 50 + number)
        for k in range(1, 5):
            s.at(10 * k, 0xB0, 7, 0x40 + 2 * (number - 15) + 8 * k)
        if number % 3 == 0:
            s.program(0, 1, CHEER)
            s.note(0, 1, DRUM_NOTE, 90, 40)
    elif 35 <= number <= 40 or number == 46:                 # hits
        s.program(0, 0, HIT)
        s.note(0, 0, DRUM_NOTE + (number - 35) % 3, 110, 8)
        s.program(0, 1, THUMP, 0x70)
        s.note(0, 1, 36 + number % 5, 110, 6)
    elif 75 <= number <= 77:                                 # the start-up pictures' stings
        s.program(0, 0, ORGAN, 0x68)
        for k, step in enumerate((0, 4, 7, 12)):
            s.note(3 * k, 0, 60 + number - 75 + step, 100, 10)
    else:                                                    # chimes and blips
        program = (PIANO, ORGAN, LEAD)[number % 3]
        s.program(0, 0, program, 0x68)
        s.note(0, 0, 60 + number % 12, 100, 6)
        s.note(6, 0, 67 + number % 12, 100, 8)
    return s


def score(img):
    """The tables, instruments, samples and sequences named above; the
    table entries of every sound except KEPT_SOUNDS."""
    for k, handler in enumerate(EVENT_HANDLERS):
        img.put16(rom.kSoundEventTable + 2 * k, handler - rom.kSoundEventTable)
    img.words(rom.kSemitoneTable, SEMITONE_FNUMBERS)
    img.words(rom.kBendFactorTable, [bend_factor(i) for i in range(385)])
    img.data[rom.kVelocityLevelTable:rom.kVelocityLevelTable + 16] = bytes(VELOCITY_LEVEL_BYTES)
    img.data[rom.kAlgorithmLevelTable:rom.kAlgorithmLevelTable + 8] = bytes(ALGORITHM_LEVEL_BYTES)
    for k, record in enumerate(instrument_set()):
        img.data[rom.kInstrumentTable + 32 * k:rom.kInstrumentTable + 32 * k + 32] = record
    at = SAMPLES
    silence = pcm([0.0] * 16)
    img.data[at:at + len(silence)] = silence
    silent_loop = at
    at += len(silence)
    for k, data in enumerate(samples()):
        img.data[at:at + len(data)] = data
        img.put32(rom.kSampleAddressTable + 8 * (KICK - 0x60 + k), at)
        img.put32(rom.kSampleAddressTable + 8 * (KICK - 0x60 + k) + 4, silent_loop)
        at += len(data) + 1
    assert at < EFFECTS
    at = EFFECTS
    for number in range(2, MUSIC_FIRST):
        if number in KEPT_SOUNDS:
            continue
        data = effect(number).bytes_at(at)
        img.data[at:at + len(data)] = data
        img.put32(rom.kSoundData + 4 * number, at)
        at += len(data)
    assert at < MUSIC
    at = MUSIC
    for number in range(MUSIC_FIRST, MUSIC_LAST + 1):
        if number in KEPT_SOUNDS:
            continue
        s, loop_from, end = tune(number)
        data = s.bytes_at(at, loop_from, end)
        img.data[at:at + len(data)] = data
        img.put32(rom.kSoundData + 4 * number, at)
        at += len(data)
    assert at < rom.kInstrumentTable
