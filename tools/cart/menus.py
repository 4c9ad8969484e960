"""The list menus: the interval screen and its list, the list-menu service's
texts, the after-game list, the pause menu's list and the pages behind it
(the option pages, the time-out page, the team slot page)."""

from field import FIELD_LAYOUT
from game_map import rom
from image import SYNTHETIC_CODE, large_picture
from season import COLUMN_STEP, PLACE_ALL
from setup_menu import MENU_PLANE_A, MENU_PLANE_B
from texts import SCREEN_TEXTS, SHORT_PERIODS_TEXT

# The interval screen: its three inline texts and the list shown before
# the game, between the halves and before the extra period. The screen
# hides entries by a mask: before the game entries 3 and 5, between
# periods entries 0-2; entry 7 when no season is played, entry 6 also
# until the season's closing rounds. So the list has eight entries: the
# game's start (0), two pages before it (1, 2), play going on (3), the
# teams' figures (4, every time), the drive (5, between periods only),
# the play-offs (6) and the season's table (7). Every mask leaves three
# to six entries; the box shows five rows (the service's marks of more
# items above and below land on its corners at five rows), on plane A
# (plane B is scrolled out of the view) at column 12, row 18. The first
# and the fourth entry close the menu as Start does; the pages the others
# name are not on this cartridge: choosing one keeps the menu, which the
# service draws again (the common exit that returns with Z clear).
INTERVAL_TEXTS = ((0x019806, 8), (0x01981C, 6), (0x01989A, 8))
INTERVAL_BOX = (12, 18)
INTERVAL_WIDTH, INTERVAL_ROWS = 14, 5
STAY_IN_MENU = 0x017142
# Two of the screen's inline texts place the cursor: the one before the
# box (30 x 8 cells) at its top-left cell, on plane A at column 2, row 2,
# so that the box frames the typed text's 28 x 5 cells at column 3, row 3;
# the one before the clearing (40 x 10 cells) at column 0 of the box's
# first row, so that the list comes up with the box cleared away.
INTERVAL_BOX_PLACES = ((0x019806, (0xFC, 0x01, 0xFE, 2, 0xFF, 2)),
                       (0x01989A, (0xFC, 0x01, 0xFE, 0, 0xFF, 2)))
CLOSE_MENU = SYNTHETIC_CODE + 0x300
INTERVAL_ENTRIES = ((b'KICK OFF', CLOSE_MENU), (b'PLAYBOOK', STAY_IN_MENU),
                    (b'OPTIONS\0', STAY_IN_MENU), (b'PLAY ON\0', CLOSE_MENU),
                    (b'TEAM STATS', STAY_IN_MENU), (b'DRIVE LOG\0', STAY_IN_MENU),
                    (b'PLAY-OFFS\0', STAY_IN_MENU), (b'STANDINGS\0', STAY_IN_MENU))


# The list-menu service's own inline texts, each printed where the list's
# lead strings leave the cursor, as its routines print them:
#   - behind the first lead string, before the box: pads only, so that the
#     box is drawn at the first lead string's place (spaces moved it four
#     columns right);
#   - at the start of each list pass, behind both lead strings: the cursor
#     two rows up, to the box's top left corner in a list of five rows
#     (where both lead strings leave the cursor two rows below it), where
#     the mark that more items lie above is printed, a "+";
#   - the row fill, printed W - 1 times a row behind the row's start (the
#     box's second column): a column step, which draws nothing (the
#     letters' cells are clear, so a space would cut the box open), and
#     leaves the cursor where the item's text is centred back from;
#   - the mark that more items lie below, a "+", R - 1 rows below the lead
#     strings' place: the box's bottom left corner in a list of five rows.
# A list's rows land at its lead strings' row + 4 - R + k (R rows, row k):
# each list's second lead string steps R - 3 rows down (list_rows_step),
# so that its rows fill its box from the box's second row on.
LIST_SERVICE_TEXTS = ((0x00F2E6, b'\0' * 4), (0x00F3D0, bytes((0xF9, 0xFE)) + b'\0' * 8),
                      (0x00F3F0, b'+\0'), (0x00F42A, bytes((0xFA, 1))), (0x00F480, b'+\0'))


def list_rows_step(rows):
    """The second lead string's row step of a list of rows rows, as a word."""
    return 0xF900 | (rows - 3) & 0xFF


def list_service_texts(img):
    for at, text in LIST_SERVICE_TEXTS:
        assert not any(img.data[at:at + 2 + len(text)])
        img.put16(at, 2 + len(text))
        img.data[at + 2:at + 2 + len(text)] = text


def menu_list(img, at, handlers):
    """A list for the list-menu service at at: width 8 and a row per item,
    the first lead string putting the box at column 12, row 18, the second
    the rows' step into the box (list_rows_step), an empty mark, then one
    item per handler that shows nothing (two column steps: a space would
    cut the box open) and the end word."""
    img.words(at, (8, len(handlers), 6, 0xFE0C, 0xFF12, 4, list_rows_step(len(handlers)), 2))
    at += 16
    for handler in handlers:
        img.words(at, (6, 0xFA01, 0xFA01))
        img.put32(at + 6, handler)
        at += 10
    img.put16(at, 0xFFFF)


# After the last whistle, the extra period and the pause menu. The period
# texts that the end-of-period banner appends (the break of the half, the
# end of the game, the start of the extra period: records laid end to
# end, each text three column steps of two, so the cursor moves as far as
# six letters would and nothing prints: a space prints a clear cell, which
# cut the banner's box open); the list of the interval screen after the
# game and the pause menu's list, one entry each that closes the menu (Start closes it
# too; the image's own code behind the menu's last graphics load, which
# brings the field back, is with the menu's backdrop below). The set-up
# menu's hidden button sequence (short periods) makes the controller
# set-up screen print one more record, at $00030C.
PERIOD_END_TEXTS = (rom.kPeriodEndTexts, (8, 8, 8))
PAUSE_LIST = 0x00F4B8


def after_the_game(img):
    at, length = SHORT_PERIODS_TEXT
    img.put16(at, length)
    img.data[at + 2:at + length] = b' ' * (length - 2)
    at, lengths = PERIOD_END_TEXTS
    for length in lengths:
        img.put16(at, length)
        img.data[at + 2:at + length] = bytes((COLUMN_STEP, 2)) * ((length - 2) // 2)
        at += length
    menu_list(img, rom.kGameOverList, (CLOSE_MENU,))
    pause_list(img)


# ---------------------------------------------------------------------------
# The pause menu's list and the pages behind it. The list (a close entry
# alone before) offers what the game handles: close, the two option
# pages, the time-out page and the team slot page; the menu hides entries
# 1 and 2 while nothing is recorded, 3 unless a time-out may be called, 4
# during a play. Each entry's text is its name, in the box at column 12,
# row 18 as before, and ends by putting the cursor back at the box's top
# left, where the pages draw their own box of the menu's size (the list
# leaves the cursor behind the last entry it prints). The box is 17 cells
# wide inside: the pages centre the team's name on column 21, the box's
# middle, and their longest line ("TIME OUTS 2 LEFT ") fills it.
PAUSE_LIST_END = 0x00F5C6
PAUSE_BOX = (12, 18)
PAUSE_ENTRIES = ((b'RESUME', CLOSE_MENU), (b'OPTION A', 0x015AD6), (b'OPTION B', 0x015B8A),
                 (b'TIME OUT', 0x015C4E), (b'SLOTS ', 0x015E7E))
PAUSE_WIDTH = 17
MENU_WIDTH = 8
# The option and time-out pages' records: behind the box, the cursor to
# the box's third row (the page centres the team's name there); behind the
# name, the next row at column 13 and the page's line; then the option's
# state ("OFF" when it is now clear, "ON" when set) or, through the simple
# printer behind the number of time-outs left, " LEFT". Each record as
# long as the stretch up to the code behind it, the rest column commands
# that keep the cursor.
PAGE_ROWS = (0xFF, 20)
PAGE_LINE_PLACE = (0xFF, 21, 0xFE, 13)
OPTION_PAGES = ((0x015AEA, 0x015B10, 0x015B4E, 0x015B8A, b'OPTION A: '),
                (0x015B9E, 0x015BC4, 0x015C02, 0x015C4E, b'OPTION B: '))
OPTION_STATES = (b'OFF ', b'ON')
TIME_OUT_PAGE = (0x015C62, 0x015C88, b'TIME OUTS ', (0x015CB4, 8, b' LEFT '))
# Behind the time-out page's last record the game leaves its code to the
# interpreter, from $015CBC on, up to its return to the list step. The
# image's code does the stoppage reset's work itself, in its order (the
# game's frame wait would also move the frame counter's copy, which the main
# loop's next step reads), and returns with Z set (the between-play bit
# found clear), which ends the menu:
#   - the page's line shown for 120 frames: the frame counter set to -120,
#     and waited for until it is no longer negative;
#   - the clock stopped (bit 5 of $FFDC58 set) and the between-play bit 2
#     cleared;
#   - then the stoppage reset: the play clock 40, the selection countdowns
#     cleared, bit 2 of $FFDC60 cleared, the recording held (bit 2 of
#     $FFDC64), the play timer 1, bits 3 and 2 of $FFDC58 cleared.
TIME_OUT_REST = (0x015CBC, 0x015D02)
TIME_OUT_CODE = """
        MOVE.W  #-120,kFrameCounter.w
wait:   TST.W   kFrameCounter.w
        BMI.S   wait
        BSET    #5,kGameState.w
        BCLR    #2,kGameState.w
        MOVE.W  #40,kPlayClock.w
        CLR.W   kSelectionCountdownA.w
        CLR.W   kSelectionCountdownB.w
        BCLR    #2,kMenuFlags.w
        BSET    #2,kRecordingFlags.w
        MOVE.W  #1,kPlayTimer.w
        BCLR    #3,kGameState.w
        BCLR    #2,kGameState.w ; Z set
        RTS
"""
# The team slot page, on the field scene's layout (planes 128 cells wide:
# the page scrolls plane B by 320 pixels, columns 40-79 in view):
#   - the first picture's one cell and the page's background, 40 x 28, on
#     plane B from column 40; the title band (28 x 4 cells of its picture)
#     on plane B at column 46, rows 0-3;
#   - the 40 x 28 clearing of plane A from the top left; the team picture's
#     strip on plane A, rows 2-3, centred on column 20, in palette line 3
#     (the line the page loads from the picture; in line 0 it showed in the
#     background's colours);
#   - the page's panel, 40 x 23 cells of plane A from row 5, cleared by its
#     first record (and again when the page or the selection slot page
#     ends); the list's box at column 13, row 11: BACK (close, back to the
#     pause menu), then the six slots, three of the first side's list and
#     three of the second's. Every item's text ends by putting the cursor
#     at the panel's top left, where the list leaves it for the handler of
#     the second side's slots, which clears the panel without placing the
#     cursor first;
#   - the selection slot page: the panel cleared, a heading at column 2,
#     row 6 ("OFFENCE " or "DEFENCE ") with the slot's name behind it
#     ("PLAY 1" to "PLAY 3"), the chosen side's entries at
#     column 4 from row 10 (the first text of the entries' drawing).
TEAM_SLOT_LAYOUT = 0x015EAA
TEAM_SLOT_PLACES = (
    (0x015F02, (PLACE_ALL, 0, MENU_PLANE_B, 0, 40, 0)),   # the first picture's cell
    (0x015F3A, (PLACE_ALL, 0, MENU_PLANE_B, 0, 40, 0)),   # the background
    (0x015F78, (PLACE_ALL, 0, MENU_PLANE_B, 0, 46, 0)),   # the title band
    (0x016018, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 0)),    # the clearing
    (0x016030, (PLACE_ALL, 3, MENU_PLANE_A, 0, 20, 2)),   # the team picture's strip
    (0x016378, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5)),    # the panel
    (0x016390, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5)),    # behind it
    (0x0161D8, (PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5)),    # the first side's slots
)
TEAM_SLOT_HEADINGS = ((0x0161F0, 40, b'OFFENCE '), (0x016248, 30, b'DEFENCE '))
TEAM_SLOT_HEADING_PLACE = (2, 6)
TEAM_SLOT_BAND = (rom.kSlotBand, 28, 4)
TEAM_SLOT_LIST = (rom.kPageList, rom.kPageListDraw)
TEAM_SLOT_BOX = (13, 11)
TEAM_SLOT_ENTRIES = ((b'BACK', CLOSE_MENU),) + tuple(
    (b'%s%d' % (side, n + 1), handler)
    for side, handler in ((b'OFF', 0x0161D4), (b'DEF', 0x016238)) for n in range(3))
SLOT_NAMES = (rom.kSlotNames, 0x01654E, (b'PLAY 1', b'PLAY 2', b'PLAY 3'))


def titled_menu_list(img, span, lead, items, tail=b'', width=MENU_WIDTH, rows=None):
    """A list for the list-menu service in span: width width and rows rows
    (a row per item when None), the first lead string lead, the second the
    rows' step into the box (list_rows_step), an empty mark, then each
    item's text (tail behind it) and handler, and the end word. The
    service centres an item by its record's whole length, so each text
    starts with a column step of one and half the tail's length, which
    centres what it shows."""
    at, end = span
    rows = len(items) if rows is None else rows
    img.words(at, (width, rows))
    at += 4
    for record in (lead, list_rows_step(rows).to_bytes(2, 'big'), b''):
        img.put16(at, 2 + len(record))
        img.data[at + 2:at + 2 + len(record)] = record
        at += 2 + len(record)
    centre = bytes((0xFA, 1 + len(tail) // 2))
    for text, handler in items:
        assert len(text) <= width and (len(text) + len(tail)) % 2 == 0, text
        record = centre + text + tail
        img.put16(at, 2 + len(record))
        img.data[at + 2:at + 2 + len(record)] = record
        img.put32(at + 2 + len(record), handler)
        at += 6 + len(record)
    img.put16(at, 0xFFFF)
    assert at + 2 <= end, hex(at)


def pause_list(img):
    column, row = PAUSE_BOX
    titled_menu_list(img, (PAUSE_LIST, PAUSE_LIST_END), bytes((0xFE, column, 0xFF, row)),
                     PAUSE_ENTRIES, bytes((0xFE, column, 0xFF, row)), PAUSE_WIDTH)

    pages = [(first, line, line_text) for first, line, _, _, line_text in OPTION_PAGES]
    pages.append(TIME_OUT_PAGE[:3])
    for first, line, line_text in pages:
        img.put16(first, 6)
        img.data[first + 2:first + 6] = bytes(PAGE_ROWS) * 2
        body = bytes(PAGE_LINE_PLACE) + line_text
        body += bytes((0xFE, PAGE_LINE_PLACE[3] + len(line_text))) * ((20 - len(body)) // 2)
        assert len(body) == 20, hex(line)
        img.put16(line, 22)
        img.data[line + 2:line + 22] = body
    for _, _, states, end, _ in OPTION_PAGES:
        at = states
        for state in OPTION_STATES:
            img.put16(at, 2 + len(state))
            img.data[at + 2:at + 2 + len(state)] = state
            at += 2 + len(state)
        assert at <= end
    at, length, text = TIME_OUT_PAGE[3]
    img.put16(at, length)
    img.data[at + 2:at + length] = text
    at, end = TIME_OUT_REST
    assert at == TIME_OUT_PAGE[3][0] + TIME_OUT_PAGE[3][1]
    assert not any(img.data[at:end])
    code = img.code(at, TIME_OUT_CODE)
    assert code.end() == end


def team_slot_page(img):
    img.words(TEAM_SLOT_LAYOUT, FIELD_LAYOUT[1])
    lengths = dict(SCREEN_TEXTS)
    for at, record in TEAM_SLOT_PLACES:
        assert lengths.get(at, 2 + len(record)) == 2 + len(record), hex(at)
        img.put16(at, 2 + len(record))
        img.data[at + 2:at + 2 + len(record)] = bytes(record)
    column, row = TEAM_SLOT_HEADING_PLACE
    for at, length, heading in TEAM_SLOT_HEADINGS:
        assert lengths[at] == length
        record = bytes((PLACE_ALL, 0, MENU_PLANE_A, 0, column, row)) + heading
        # the rest: column commands that keep the cursor behind the heading
        record += bytes((0xFE, column + len(heading))) * ((length - 2 - len(record)) // 2)
        assert len(record) == length - 2, hex(at)
        img.data[at + 2:at + length] = record
    large_picture(img, *TEAM_SLOT_BAND)
    column, row = TEAM_SLOT_BOX
    panel = bytes((PLACE_ALL, 0, MENU_PLANE_A, 0, 0, 5))
    titled_menu_list(img, TEAM_SLOT_LIST,
                     bytes((PLACE_ALL, 0, MENU_PLANE_A, 0, column, row)), TEAM_SLOT_ENTRIES,
                     panel)
    at, end, names = SLOT_NAMES
    for name in names:
        img.put16(at, 2 + len(name))
        img.data[at + 2:at + 2 + len(name)] = name
        at += 2 + len(name)
    assert at <= end


def interval_screen(img):
    """The interval screen's texts, box places and list."""
    # The interval screen's data.
    for at, length in INTERVAL_TEXTS:
        img.put16(at, length)
        img.data[at + 2:at + length] = b' ' * (length - 2)
    list_service_texts(img)
    for at, place in INTERVAL_BOX_PLACES:
        img.data[at + 2:at + 2 + len(place)] = bytes(place)
    column, row = INTERVAL_BOX
    titled_menu_list(img, (rom.kIntervalPlayList, rom.kGameOverList),
                     bytes((0xFC, 1, 0xFE, column, 0xFF, row)), INTERVAL_ENTRIES,
                     width=INTERVAL_WIDTH, rows=INTERVAL_ROWS)
    img.code(CLOSE_MENU, """
            ORI     #4,CCR          ; Z set
            RTS
    """)
