"""The cartridge image as the game's routines read it: bytes, big-endian
words and longs at cartridge addresses. load() reads the image the reads
below then see. Check is the frame every cartridge data check runs in."""
import sys

rom = b''


def load(path):
    global rom
    with open(path, 'rb') as f:
        rom = f.read()
    return rom


def u8(at):
    return rom[at]


def u16(at):
    return rom[at] << 8 | rom[at + 1]


def s16(at):
    v = u16(at)
    return v - 0x10000 if v & 0x8000 else v


def u32(at):
    return u16(at) << 16 | u16(at + 2)


def mapped_colour(colour_map, colour):
    """The colour that the colour map at colour_map (a nibble a colour, the
    even colour in the high nibble) gives a pixel of colour."""
    return rom[colour_map + colour // 2] >> (0 if colour & 1 else 4) & 15


class Check:
    """A cartridge data check named NAME: every line it prints starts with
    the name, a failure ends it with status 1, a wrong command line or an
    image it cannot read with 2."""

    def __init__(self, name):
        self.name = name

    def fail(self, message):
        sys.stderr.write('%s: %s\n' % (self.name, message))
        sys.exit(1)

    def main(self, usage, run):
        """Loads the image the command line names, then RUN, which fails or
        returns what was checked; prints that and exits with status 0."""
        if len(sys.argv) != 2:
            sys.stderr.write(usage)
            sys.exit(2)
        try:
            load(sys.argv[1])
        except OSError as e:
            sys.stderr.write('%s: cannot read the image %s: %s\n'
                             % (self.name, sys.argv[1], e.strerror))
            sys.exit(2)
        summary = run()
        print('%s: %s' % (self.name, summary))
        sys.exit(0)
