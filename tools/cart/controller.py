"""The controller set-up screen: its inline texts, the pad picture and the
cursor places of its records."""

from game_map import rom
from image import PICTURE_MAP, large_picture
from setup_menu import MENU_PLANE_A, MENU_PLANE_B

# The controller set-up screen: its inline texts and the pad picture.
CONTROLLER_TEXTS = ((0x023294, 8), (0x0232CA, 8), (0x0232E2, 26), (0x02331C, 38),
                    (0x023354, 18), (0x023374, 8))
# The pad picture: a band a controller, three rows each (the screen
# scrolls 24 lines a controller from line 104), half of its rows drawn
# without the four-pad adapter; its cells on palette line 1, the line the
# screen loads from it (on line 0 it showed in the menu background's
# colours, as if not drawn).
PAD_BAND_ROWS, PADS = 3, 4
PAD_MAP_SIZE = (16, PAD_BAND_ROWS * PADS)
PAD_PALETTE_LINE = 0x2000   # palette line 1 in a cell word


# ---------------------------------------------------------------------------
# The controller set-up screen, drawn over the set-up menu's screen: the
# cursor places of its inline records, so that its drawings land at their
# own places and not wherever the menu left the cursor. On the menu's
# planes:
#   - the background window (map columns 4-35, rows 12-21) back on plane B
#     at the same place, over the menu's selection bar;
#   - the 40 x 16 clearing on plane A from row 12, over the menu's lines
#     and band;
#   - the pad picture centred on column 20 from row 13, on plane A (the
#     scrolled bands start at line 104, row 13);
#   - the hidden-entry text at row 27.
# Its texts, on plane A in the clearing and off the scrolled bands' rows
# 13-24: the title centred on row 12, the line that tells the players what
# to do centred on row 25, and the hidden entry's heading in front of the
# setting it prints behind it.
CONTROLLER_PLACES = (
    (0x023294, (0xF8, 0, MENU_PLANE_B, 0, 4, 12)),    # the background window
    (0x0232CA, (0xF8, 0, MENU_PLANE_A, 0, 0, 12)),    # the clearing
    (0x0232E2, (0xF8, 0, MENU_PLANE_A, 0, 11, 12) + tuple(b'CONTROLLER SET-UP')),
    (0x02331C, (0xF8, 0, MENU_PLANE_A, 0, 5, 25) + tuple(b'PAD LEFT OR RIGHT, THEN START')),
    (0x023354, (0xF8, 0, MENU_PLANE_A, 0, 4, 27) + tuple(b'PERIODS: ')),  # the hidden entry
    (0x023374, (0xF8, 0, MENU_PLANE_A, 0, 20, 13)),   # the pad picture's centre
)


def controller_screen_layout(img):
    lengths = dict(CONTROLLER_TEXTS)
    for at, record in CONTROLLER_PLACES:
        img.data[at + 2:at + lengths[at]] = bytes(record).ljust(lengths[at] - 2, b'\0')


def controller_screen(img):
    """The controller set-up screen's texts and pad picture."""
    # The controller set-up screen's data.
    for at, length in CONTROLLER_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    large_picture(img, rom.kPadPicture, *PAD_MAP_SIZE)
    width, height = PAD_MAP_SIZE
    img.words(rom.kPadPicture + PICTURE_MAP + 4, [
        PAD_PALETTE_LINE | 0x0800 * ((x + y) % 2) for y in range(height) for x in range(width)])
