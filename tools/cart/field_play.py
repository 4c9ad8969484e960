"""Field play: the pad step's routines, the players' behaviours and the
ball's state handlers, the eight directions, the speed limits and the free
play's animation scripts."""

from game_map import rom
from plays import CARRIER_BURST, CARRIER_INSERT, PASS_FLIGHT_HANDLER


# The pad step's two routines behind its calls, for a pad of the side in
# possession and for one of the other side: in the live-play frame loop
# and in the between-play controller assignment.
PAD_STEP_ROUTINES = ((0x01D6C6, (0x01D0BE, 0x01D502)), (0x0100BC, (0x0100CE, 0x0100EC)))


# The players' behaviours by number: standing still (the end of a queue,
# which the snap waits for), going to a point (twice), slot animation,
# directed run, timed wait, idle wander, countdown, the run to the ball's
# aim point, block (twice: the ball carrier's team-mates get the first
# when the ball changes hands, so they block for him instead of running
# at the ball he holds and penning him in), run with the ball, a one-shot
# action, the recovery pose (a ball carrier's insert), the burst (the
# timed move a ball carrier inserts in his heading), the forward pass,
# the kick-off, the holder, the place kick, the run to the ball's aim
# point again (the receiver of a kick or a pass), along with the holder,
# a timed pose, free play, the knock-down (a tackled player is put down
# with it), the knock-down again (a reaction or a lunge hands on to it:
# the diver lies on the ground, and a carrier touched there is stopped at
# once and keeps it, so it must be the handler that ends the play), two
# lunges (the close-range tries of the ball pursuit), the ball pursuit,
# the punt, zone coverage, the pass decision,
# the hand-off, man coverage, the lunge again (the ball pursuit's try at a
# carrier who faces the pursuer; waiting near the spot there advances at
# once back into the pursuit, which tries again at once: the pursuer
# stands in front of a carrier who stands still, never reaches him, and
# the play never ends) and the turn.
BEHAVIOURS = (0x01B672, 0x01E9F6, 0x01E9F6, 0x01EB50, 0x01EC08, 0x01F0DC, 0x01EBFA,
              0x01EB80, 0x01EDCE, 0x01EEF2, 0x01EEF2, 0x01F876, 0x01FBAC, CARRIER_INSERT,
              CARRIER_BURST, 0x020246, 0x01F160, 0x01F2FC, 0x01F332, 0x01EDCE, 0x020698,
              0x0200B6, 0x01FD4C, 0x01FAA6, 0x01FAA6, 0x01FFCA, 0x01FFCA, 0x0206EA,
              0x01F4BC, 0x020382, 0x01F6EC, 0x01F106, 0x0204FC, 0x01FFCA, 0x0201BA)
assert len(BEHAVIOURS) == 35
# The ball's handlers by state -1, -5, ..., -33: waiting for the snap or the
# kick, loose, placed at the spot (the kick-off), a toss aimed at a player,
# a pass in flight (loose, as above), a kick and a kicked ball in flight,
# dead, a kick at the posts;
# and behind them, for state -37 of the record behind the ball, its step.
BALL_STATES = (0x01B672, 0x01E3F8, 0x01E264, 0x01E350, PASS_FLIGHT_HANDLER, 0x01E608, 0x01E608,
               0x01B672, 0x01E4AE, 0x01DE70)

# Directions 0..7 turn in steps of an eighth from the field's along axis
# (0) through its across axis (2); a code above 7 is no direction. A
# direction vector is a push of 128 (the movement step accelerates a player
# by it, scaled by his rating and the field's motion scale, from rest to
# his top speed in about ten frames); a run vector is of 16, so that a
# directed run's distance byte counts whole units. Every speed class allows
# a velocity of 8,192 (a unit a frame along the field). The field's motion
# scale, one word per field condition, is the same for all five. The pad's
# direction table turns Up, Right, Down and Left into 0, 2, 4 and 6 (no
# direction or an impossible pair into 8); the vector-to-direction table
# gives the nearest of the eight.
def eight_directions(unit, diagonal):
    return ((0, unit), (diagonal, diagonal), (unit, 0), (diagonal, -diagonal),
            (0, -unit), (-diagonal, -diagonal), (-unit, 0), (-diagonal, diagonal))


DIRECTION_VECTORS = eight_directions(128, 90)
RUN_VECTORS = eight_directions(16, 11)
TOP_SPEED = 8192
SPEED_LIMIT_TABLE = (rom.kSpeedLimitTable, 16, TOP_SPEED * TOP_SPEED)
MOTION_SCALES = (rom.kMotionScales, 5, 86)
PAD_DIRECTIONS = (rom.kPadDirectionTable, (8, 0, 4, 8, 6, 7, 5, 8, 2, 1, 3, 8, 8, 8, 8, 8))
# The ball pursuit's octant table: by index (bit 0 across negative, bit 1
# along negative, bit 2 across smaller than along) the nearest axis in its
# first half, the octant's diagonal in its second.
OCTANT_DIRECTIONS = (rom.kOctantCodeTable, (2, 6, 2, 6, 0, 0, 4, 4), (1, 7, 3, 5, 1, 7, 3, 5))
# The free play after a play or a kick-off's landing: sixteen animation
# scripts of one step each (the standing animation, facing the ball) that
# end plainly, and a holder action list with no record.
ANIMATION_SCRIPTS = (rom.kHolderScripts, 16, ((1, 0xFFFF), (0xFFFF,)))


def vector_direction(index):
    """The direction of a vector by its index: bit 0 across negative, bit 1
    along negative, bit 2 across at most twice along, bit 3 along at most
    twice across."""
    across_negative, along_negative = index & 1, index & 2
    mostly_along, mostly_across = index & 4, index & 8
    if mostly_along and mostly_across:
        return ((5 if along_negative else 7) if across_negative else
                (3 if along_negative else 1))
    if mostly_across:
        return 6 if across_negative else 2
    return 4 if along_negative else 0


def field_play(img):
    """The pad step's routines, the behaviours' and ball states' handlers, the
    directions, speed limits, free-play scripts."""
    for at, routines in PAD_STEP_ROUTINES:
        img.put32(at, routines[0])
        img.put32(at + 4, routines[1])
    for n, handler in enumerate(BEHAVIOURS):
        img.put32(rom.kBehaviourHandlerTable + 4 * n, handler)
    for n, handler in enumerate(BALL_STATES):
        img.put32(rom.kBallStateHandlerTable + 4 * n, handler)
    for table, vectors in ((rom.kDirectionVectorTable, DIRECTION_VECTORS),
                           (rom.kRunVectorTable, RUN_VECTORS)):
        for d, (across, along) in enumerate(vectors):
            img.words(table + 4 * d, (across & 0xFFFF, along & 0xFFFF))
    at, conditions, scale = MOTION_SCALES
    img.words(at, (scale,) * conditions)
    at, classes, limit = SPEED_LIMIT_TABLE
    for c in range(classes):
        img.put32(at + 4 * c, limit)
    at, codes = PAD_DIRECTIONS
    img.data[at:at + 16] = bytes(codes)
    at, axes, diagonals = OCTANT_DIRECTIONS
    img.data[at:at + 16] = bytes(axes + diagonals)
    at, scripts, steps = ANIMATION_SCRIPTS
    script = 2 * scripts
    for n in range(scripts):
        img.put16(at + 2 * n, script)
    for step in steps:
        img.words(at + script, step)
        script += 2 * len(step)
    img.put16(rom.kHolderActions, 0xFFFF)
    img.data[rom.kDirectionCodeTable:rom.kDirectionCodeTable + 16] = bytes(
        vector_direction(i) for i in range(16))
