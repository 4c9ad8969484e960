"""The inline records behind the game's text, append and banner calls (each
of spaces as long as the stretch up to the routine behind it), and the
inline VDP set-up blocks."""

from field import FIELD_LAYOUT
from front_end import LAYOUT
from game_map import rom

# The inline records behind the text calls of the other screens (league
# pages, pre-game sequence, coin toss, panels, band, drives, team strips,
# display panels and pictures, the closing screens and the report), each as
# long as the stretch up to the routine that runs behind it.
SCREEN_TEXTS = (
    (0x013252, 8), (0x01326E, 8), (0x0132A8, 8), (0x0132DA, 58), (0x013496, 8),
    (0x013538, 28), (0x0135F2, 6),
    (0x0139CC, 8), (0x0139EE, 8), (0x013A2E, 8), (0x013A66, 8), (0x013B80, 8),
    (0x013DB6, 8), (0x013E70, 8), (0x013ED4, 8), (0x013EF4, 8), (0x013F22, 8),
    (0x013F3A, 8), (0x013F6A, 20), (0x014020, 8),
    (0x0142CC, 8), (0x0142EC, 8), (0x014326, 8), (0x01435A, 8), (0x01438E, 8),
    (0x0143C0, 8), (0x01441E, 8), (0x01444E, 8), (0x014464, 4), (0x014486, 8),
    (0x0144E0, 8), (0x014514, 8), (0x01452A, 4), (0x014AC6, 8),
    (0x01658E, 10), (0x0165DA, 20), (0x01666C, 24), (0x016698, 6), (0x016804, 8),
    (0x016834, 8), (0x016864, 10), (0x0168F6, 8), (0x0169DA, 8),
    (0x0225F4, 8), (0x022608, 8), (0x02261C, 8), (0x022648, 8), (0x0226F8, 8),
    (0x022740, 8), (0x02275C, 8), (0x022792, 8), (0x02281E, 8), (0x022842, 8),
    (0x023A1C, 8), (0x023A4C, 8), (0x024988, 6), (0x02499E, 20), (0x024A2C, 6),
    # the pause menu, the between-play selection screen and its panels
    (0x00F12A, 8), (0x00F150, 8), (0x00F190, 8), (0x00F1E4, 8),
    (0x010CFE, 8), (0x010D1A, 8), (0x010ED4, 8), (0x010F22, 8), (0x0116EE, 8),
    (0x011712, 8), (0x01177C, 8), (0x0117C8, 8), (0x0117FC, 8), (0x011990, 8),
    (0x01185E, 8), (0x0119F2, 8), (0x0118D4, 8), (0x011A68, 8), (0x0118EE, 4),
    (0x011A82, 4), (0x011910, 8), (0x01195C, 8), (0x011AB4, 8), (0x011B0E, 8),
    (0x011B6A, 8), (0x011B9A, 8), (0x011BDA, 8), (0x011C30, 8),
    # the pick and kick-off screens, the comparison and rating pages
    (0x013A9A, 8), (0x013AD2, 8), (0x013BB6, 8), (0x013BF4, 8), (0x013CF8, 8),
    (0x013D10, 8), (0x013D34, 36), (0x013DE8, 8), (0x013E34, 8), (0x014038, 8),
    (0x014068, 20), (0x014556, 8), (0x01458E, 8), (0x014620, 8), (0x014672, 8),
    # the menu pages, the text box and the bracket screen
    (0x0161D8, 8), (0x0161F0, 40), (0x016248, 30), (0x016378, 8), (0x016390, 8),
    (0x0178F2, 8), (0x017908, 6), (0x019BC6, 8), (0x019BE2, 8))
# The records that the announcements, the clock texts and the score line
# append to the banner text (each behind its call).
APPENDED_TEXTS = (
    (0x01A448, 6), (0x01A8E4, 4), (0x01A8F0, 34), (0x01A98C, 12), (0x01A9AA, 4),
    (0x01A9C4, 14), (0x01A9D8, 4), (0x01A9FC, 12), (0x01AA0E, 12), (0x01AA28, 6),
    (0x01AA3C, 8), (0x01AA50, 4), (0x01AA60, 12), (0x01AA72, 10), (0x01AA9C, 12),
    (0x01AABE, 32), (0x01AAEE, 14), (0x01AB0A, 14), (0x01AB20, 32), (0x01AB66, 4),
    (0x01AB9E, 12), (0x01ABB2, 4), (0x01ABCA, 12), (0x01AC16, 18), (0x01AD34, 4),
    (0x01B804, 4), (0x01B814, 6), (0x01B836, 4), (0x01B884, 6))
# The banners shown from inline data (kind, time, parameter, then the
# record): end of a period, the two-minute warning, delay of game, a penalty.
BANNERS = ((0x01A558, 30), (0x01A66C, 32), (0x01A6CC, 28), (0x01A786, 20))
BANNER_TIME = 120
# The field play's banners, each block behind its call with the kind, time
# and parameter the field code gives them (2, 90 frames, 4) and a record
# as long as the stretch up to the code behind it: the ball ruled dead
# where it lies, the ball changing hands by contact, and the three
# contact outcomes by ball state. Without their length words the banner
# routine would resume inside the block.
FIELD_BANNERS = ((rom.kDeadBallBanner, 20), (0x0211FA, 26), (0x021314, 30), (0x0213D4, 18),
                 (0x021452, 20))
FIELD_BANNER = (2, 90, 4)
# The VDP set-up blocks behind their calls: the pause menu, the between-play
# selection screen, the bracket screen and the field scene.
INLINE_LAYOUTS = (0x00F0D0, 0x01169A, 0x019B28)
SHORT_PERIODS_TEXT = (rom.kFixedText, 8)


# Three more screens' VDP layout words, zeros before (every table at video
# address 0, planes one cell wide), none of them on a path the scripted
# runs take: the season's scoreboard and the team comparison screen (both
# entered only through a routine address held in data that no list of
# this image holds) fill 40 x 28 cells and scroll plane B by 320 pixels,
# the pre-game sequence's case: the field scene's layout; the crash report
# (behind the exception vectors, which here return at once) prints its
# texts on the front end's 40-cell layout.
SCROLLED_SCREEN_LAYOUTS = (0x0129B8, 0x014260)
REPORT_LAYOUT = 0x02493C


def other_screen_layouts(img):
    for at in SCROLLED_SCREEN_LAYOUTS:
        assert not any(img.data[at:at + 18]), hex(at)
        img.words(at, FIELD_LAYOUT[1])
    assert not any(img.data[REPORT_LAYOUT:REPORT_LAYOUT + 18])
    img.words(REPORT_LAYOUT, LAYOUT)


def inline_records(img):
    """The inline records behind the text, append and banner calls, and the inline layouts."""
    for at, length in SCREEN_TEXTS + APPENDED_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    for at, length in BANNERS:
        img.words(at, (0, BANNER_TIME, 0, length - 6))
        img.data[at + 8:at + length] = b' ' * (length - 8)
    for at, length in FIELD_BANNERS:
        img.words(at, FIELD_BANNER + (length - 6,))
        img.data[at + 8:at + length] = b' ' * (length - 8)
    for at in INLINE_LAYOUTS:
        img.words(at, LAYOUT)
