"""The cartridge image as the game's routines read it: bytes, big-endian
words and longs at cartridge addresses. load() reads the image the reads
below then see."""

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
