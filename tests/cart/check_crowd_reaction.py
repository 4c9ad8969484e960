#!/usr/bin/env python3
"""Reads the crowd reaction's data of the synthetic cartridge the way the
scene starter, its handler and the banner read it, and fails on data with
which a long run starts no reaction or the reaction shows nothing:
  - the gain table's scan, which has no end test, stops within the table
    for every whole-yard gain a play can give (the scan reads on into the
    code behind the table otherwise);
  - every state the table gives (a negative state word starts no scene)
    is one of the reaction states: its handler is the reaction handler,
    its display one of the three scene displays, its banner kind (state +
    4) one of the twelve of the kind table and its sound a sound number or
    none;
  - a run of 30 to 99 yards starts a reaction whichever side has the ball;
  - a loss of 5 yards or more, and the turnover on downs' loss of 70/8
    yard, start a scene whichever side has the ball (the starter turns a
    loss's scene into the loss scene 5 or 6 only when the table gives the
    loss a state: without one the loss scenes can never start), and the
    loss scenes 5 and 6 are reaction states as above;
  - the sound of every scene state the table gives, and of the loss
    scenes (the starter's own 1 and 0), is found in the sound data table
    by a long no other sound has, inside the image: the slot of the sound
    list that plays it holds that long from the request on, which is how a
    scripted run tells that the scene asked for its sound;
  - the reaction's four frames are raw tile blocks of one tile or more
    inside the image, none blank and each unlike the one before it in the
    cycle (1, 2, 3, 0, 1, ...), so that every reload of the scene changes
    the picture.

usage: check_crowd_reaction.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u16, s16, u32  # noqa: E402

GAIN_TABLE = 0x01BBB0
GAIN_ENTRIES = 5
SOUND_WORDS = 0x01BBA6
STATE_HANDLERS = 0x01BBEC
REACTION_HANDLER = 0x01BCA6
STATE_DISPLAYS = 0x0217F0
SCENE_DISPLAYS = (0x021810, 0x021860, 0x02186A)
BANNER_KINDS = 12
SOUND_NUMBERS = 89
SOUND_DATA = 0x09C660
FRAMES = 0x01BD02
FRAME_COUNT = 4
RUN_YARDS = range(30, 100)
LOSS_YARDS = range(-40, -4)
# The turnover on downs asks for the scene of a loss of 70/8 yard.
TURNOVER_GAIN = -70
LOSS_SCENES = (5, 6)
LOSS_SCENE_SOUNDS = {5: 1, 6: 0}
# The gain in whole yards: a signed word of 1/8 yard shifted right by 3.
YARDS = range(-0x8000 >> 3, (0x7FFF >> 3) + 1)

CHECK = cart_words.Check('crowd_reaction')
fail = CHECK.fail


def scan(yards):
    """The entry the starter's scan stops at for a gain of whole yards."""
    for n in range(GAIN_ENTRIES):
        at = GAIN_TABLE + 6 * n
        if s16(at) <= yards:
            return at
    fail('a gain of %d yards runs the scan past the table\'s %d entries' % (yards, GAIN_ENTRIES))


def check_states():
    states = set()
    chance = set()
    for yards in YARDS:
        at = scan(yards)
        for side in (0, 1):
            state = s16(at + 2 + 2 * side)
            if state >= 0:
                states.add(state)
                if yards < 0:
                    chance.add(LOSS_SCENES[side])
    for state in sorted(states | chance):
        if state > 7:
            fail('the gain table gives state %d, beyond the eight scene states' % state)
        handler = u32(STATE_HANDLERS + 4 * state)
        if handler != REACTION_HANDLER:
            fail('state %d runs the handler $%06X, not the reaction handler $%06X'
                 % (state, handler, REACTION_HANDLER))
        display = u32(STATE_DISPLAYS + 4 * state)
        if display not in SCENE_DISPLAYS:
            fail('state %d is drawn by $%06X, which is no scene display' % (state, display))
        if state + 4 >= BANNER_KINDS:
            fail('state %d shows banner kind %d, beyond the kind table' % (state, state + 4))
        # The loss scenes' sounds are the starter's own (1 and 0); every
        # other state's is its word in the sound table.
        sound = s16(SOUND_WORDS + 2 * state) if state in states else 0
        if sound >= SOUND_NUMBERS:
            fail('state %d requests sound %d, which is no sound number' % (state, sound))
    return states | chance


def check_sounds(states):
    longs = [u32(SOUND_DATA + 4 * n) for n in range(SOUND_NUMBERS)]
    for state in sorted(states):
        sound = LOSS_SCENE_SOUNDS.get(state, s16(SOUND_WORDS + 2 * state))
        if sound < 0:
            continue
        data = longs[sound]
        if data & 0x80000000 or (data & 0xFFFFFF) + 4 > len(cart_words.rom):
            fail('sound %d of state %d has the data long $%08X, no sequence in the image'
                 % (sound, state, data))
        same = [n for n in range(SOUND_NUMBERS) if n != sound and longs[n] == data]
        if same:
            fail('sound %d of state %d has the data long $%08X of sound %d too: its slot '
                 'does not tell which was asked for' % (sound, state, data, same[0]))


def check_runs():
    losses = [(yards, 'a loss of %d yards' % -yards) for yards in LOSS_YARDS]
    losses.append((TURNOVER_GAIN >> 3, 'the turnover on downs'))
    for yards, play in [(yards, 'a run of %d yards' % yards) for yards in RUN_YARDS] + losses:
        at = scan(yards)
        for side, team in ((0, 'first'), (1, 'second')):
            if s16(at + 2 + 2 * side) < 0:
                fail('%s by the %s team starts no scene' % (play, team))


def check_frames():
    blocks = []
    for n in range(FRAME_COUNT):
        at = u32(FRAMES + 4 * n)
        header = u16(at) if at + 2 <= len(cart_words.rom) else 0
        if header == 0 or header & 0x8000:
            fail('reaction frame %d at $%06X is not a raw tile block (header $%04X)'
                 % (n, at, header))
        end = at + 2 + 32 * header
        if end > len(cart_words.rom):
            fail('reaction frame %d at $%06X runs past the image' % (n, at))
        block = cart_words.rom[at + 2:end]
        if not any(block):
            fail('reaction frame %d at $%06X is blank' % (n, at))
        blocks.append(block)
    for n in range(FRAME_COUNT):
        if blocks[n] == blocks[n - 1]:
            fail('reaction frame %d is frame %d again: the reload between them changes nothing'
                 % (n, (n - 1) % FRAME_COUNT))


def run():
    states = check_states()
    check_sounds(states)
    check_runs()
    check_frames()
    return ('the gain table ends its scan and gives reaction states %s, a long run starts '
            'one for either side, each state\'s sound has a data long of its own, the %d '
            'frames differ' % (sorted(states), FRAME_COUNT))


if __name__ == '__main__':
    CHECK.main(__doc__, run)
