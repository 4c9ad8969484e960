"""The scenes between plays: their handlers and displays, the crowd
reactions' gains, sounds and frames, and the referee's signals."""

from field import INSET_BAND_PLACE
from front_end import END_SEQUENCE
from game_map import rom
from image import LETTER, LETTER_SHADOW, blank_canvas, fill_rect, picture, tiles_of

# The scenes between plays: the handlers and the display routines of the
# eight scene states (the measurement, the crowd reactions, the loss
# scenes, the referee's signals); the gain table of the reactions (whole
# yards at or above which a reaction state starts for either team: a run
# of 30 to 99 yards starts state 1 or 2 by the side in possession; the
# 125 yards that a first down and a touchdown pass start none, nor do
# gains from a loss of 4 yards to 29; a loss of 5 yards or more, the
# turnover on downs' 9 among them, starts state 3 or 4 by the side, which
# the starter's one chance in eight turns into the loss scene 5 or 6);
# their sounds and the random
# sound lists of big gains, losses and result code 3; the reaction's four
# frames and the nine signal sequences, each a picture (the first its own)
# and a few steps of the signal strip.
SCENE_HANDLERS = (rom.kStateHandlers, (0x01BC0C,) + (0x01BCA6,) * 6 + (0x01BD12,))
SCENE_DISPLAYS = (rom.kStateDisplayTable,
                  (0x021810,) + (0x021860,) * 4 + (0x02186A,) * 2 + (0x021810,))
GAIN_REACTIONS = (rom.kGainReactions, ((100, -1, -1), (30, 1, 2), (-4, -1, -1), (-0x8000, 3, 4),
                                       (-0x8000, -1, -1)))
REACTION_SOUNDS = (rom.kReactionSounds, (41, 42, 43, 44, 45))
# Each of the scene states' sounds ends at once, as every sound does, but
# from a sequence of its own (16 bytes apart), so that the slot of the
# sound list that played it keeps telling which one it was: its address
# while it runs, the address behind the end entry once it has ended. They
# lie below the common end sequence, so that an ended slot of theirs is
# chosen before the others, as the first of equal slots was: the sound
# list takes its slots in the same order as with the common sequence.
# State 4's sound, 45, is asked for by the game elsewhere too (a caught
# ball), and so are the loss scenes' sounds 1 and 0 (an incomplete pass,
# the measurement, ...): a sequence of their own, ending at once or
# through a jump, would change the later slot choices or the cycles of the
# slot step, and every game after a catch would go another way. They keep
# the common sequence, reached through its address with a tag in the top
# byte ($40 + the sound number), which the 68000 does not put on its
# address bus: a slot playing one of them holds the tagged address from the
# request to its first step (through the frame step that asked for it),
# and the same free-slot word as any other sound from then on.
SCENE_SOUND_SEQUENCES = 0x1EF000
SCENE_SOUNDS_OWN = 4
TAGGED_SOUNDS = (45, 1, 0)
SOUND_TAG = 0x40
REACTION_SOUND_LISTS = ((rom.kCheerSounds, (46, 47, 48)), (rom.kGroanSounds, (49, 50, 51)),
                        (rom.kSackSounds, (52, 53)))
SCENE_PICTURE = 0x1F2000
# The reaction's four frames, one tile each, which the scene loads in turn
# where the banner's box has its tiles (the tile behind the box's first):
# a fan in white on the letters' shadow, arms down in frame 0, level in
# frames 1 and 3, up in frame 2, so that the box's border cheers while the
# scene runs (frames 1, 2, 3, 0, ...).
REACTION_FRAME_TILES = 0x1F2100
REACTION_ARMS = (((2, 3, 2, 5), (5, 3, 5, 5)), ((0, 3, 2, 3), (5, 3, 7, 3)),
                 ((2, 0, 2, 2), (5, 0, 5, 2)), ((0, 3, 2, 3), (5, 3, 7, 3)))
SIGNAL_SEQUENCES = (rom.kPictureTable, (14, 14, 14, 18, 14, 30, 32, 40, 14))
# A reaction scene leaves the picture selector at 1, so that its picture
# screen takes the long at $01BD71: the last three bytes of the first
# sequence's picture address and the high byte (0) of its first step word.
# A picture stands where those bytes point (that address shifted by a
# byte): the reaction's picture.
FIRST_SIGNAL_PICTURE = 0x1F1E40
REACTION_PICTURE = (FIRST_SIGNAL_PICTURE & 0xFFFF) << 8


def scenes(img):
    """The scene states' tables, the reactions and the signal sequences."""
    at, record = INSET_BAND_PLACE
    img.put16(at, 2 + len(record))
    img.data[at + 2:at + 2 + len(record)] = bytes(record)
    for at, routines in (SCENE_HANDLERS, SCENE_DISPLAYS):
        for n, routine in enumerate(routines):
            img.put32(at + 4 * n, routine)
    at, entries = GAIN_REACTIONS
    for n, entry in enumerate(entries):
        img.words(at + 6 * n, tuple(w & 0xFFFF for w in entry))
    img.words(*REACTION_SOUNDS)
    for n, sound in enumerate(REACTION_SOUNDS[1][:SCENE_SOUNDS_OWN]):
        at = SCENE_SOUND_SEQUENCES + 16 * n
        assert not any(img.data[at:at + 16]), hex(at)
        img.words(at, (0x0000, 0xFFFF, 0xFFFF))
        img.put32(rom.kSoundData + 4 * sound, at)
    for sound in TAGGED_SOUNDS:
        img.put32(rom.kSoundData + 4 * sound, (SOUND_TAG + sound) << 24 | END_SEQUENCE)
    for at, sounds in REACTION_SOUND_LISTS:
        img.words(at, (len(sounds),) + sounds)
    picture(img, SCENE_PICTURE)
    for n, arms in enumerate(REACTION_ARMS):
        fan = blank_canvas(8, 8)
        fill_rect(fan, 0, 0, 7, 7, LETTER_SHADOW)
        for part in ((3, 1, 4, 2), (3, 3, 4, 5), (2, 6, 2, 7), (5, 6, 5, 7)) + arms:
            fill_rect(fan, *part, LETTER)
        at = REACTION_FRAME_TILES + 34 * n
        assert not any(img.data[at:at + 34]), hex(at)
        img.put16(at, 1)
        img.data[at + 2:at + 34] = tiles_of(fan)
        img.put32(rom.kReactionFrames + 4 * n, at)
    at, sizes = SIGNAL_SEQUENCES
    picture(img, FIRST_SIGNAL_PICTURE)
    picture(img, REACTION_PICTURE)
    for n, size in enumerate(sizes):
        img.put32(at, FIRST_SIGNAL_PICTURE if n == 0 else SCENE_PICTURE)
        steps = (size - 4) // 2
        img.words(at + 4, tuple(range(1, steps)) + (0xFFFF,))
        at += size
    assert at == 0x01BE2E
