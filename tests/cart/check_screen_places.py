#!/usr/bin/env python3
"""Reads the inline records that place the text cursor for the set-up menu
and the pause menu's backdrop the way the text interpreter reads them, and
fails where a drawing would land wherever the screen before left the cursor
or outside the place the screen needs it:
  - the records that start a drawing set the plane, the column and the row
    themselves: two different cursors on entry (plane A at the top left;
    plane B low on the right, another style) leave the same place;
  - the set-up menu: its VDP layout is the 40-cell screen (the menu fills
    and draws 40 columns); the background and the 40 x 28 clearing go to
    different planes, both from the top left; the lines, the band and both
    team panels go to the clearing's plane, the panels' 13 x 9 areas inside
    the view above the lines' first row and apart; the selection marker's
    background goes to the background's plane at column 4 (the map column
    it draws from) and row 11, and the bar's record then moves the cursor
    two rows up to column 4 on that plane, where the bar's three windows
    (14 cells at column 4, 4 at column 18, the map's width less one at
    column 22) end on the last column the marker's 32-column background
    windows draw back; the bar's whole picture stays out of the view; the
    band's map holds the rows 20 to 23 the menu draws;
  - the controller set-up screen, drawn over the menu: the background
    window (map columns 4-35 from row 12) on the menu's background plane at
    column 4, row 12; the clearing on the menu's text plane from column 0,
    row 12; the pad picture's centre on that plane at row 13 (the scrolled
    bands start on line 104), its map three rows (one scrolled band of 24
    lines) for each of the four controllers, its cells on palette line 1
    (the line the screen loads from the picture);
  - the front end (the start-up and restart sequences, the screen set-up
    of the closing, the interval and after-game screens) and the
    presentation after the final: the 40-cell screen (the start-up screen
    and the restart's last picture fill 40 x 28 cells, the screen set-up
    fills 40 x 28 and scrolls plane B by 320 pixels, the presentation's
    sprites fall from anywhere in 400 pixels and its figure runs out to
    sprite x 451), its tables placed as that screen reads them; the
    restart and the screen set-up on planes 128 cells wide (the restart
    fills 80 columns, the screen set-up shows plane B's columns 40-79);
    the start-up fill and the restart's fills (80 x 32 on plane B, 80 x 28
    and the last 40 x 28 on plane A, where the animations draw) from the
    top left, the screen set-up's clearing on plane A from the top left and
    its field picture on plane B from column 40, the closing's box on plane
    A at column 2, row 2, round its text area; the start-up's and the
    restart's animation maps hold the rows of all their steps, inside the
    view from the column they are drawn at; the presentation's
    background map the 64 x 28 cells it fills, its band's the 40 columns
    of the view;
  - the field scene: the 40-cell screen (the field's mirror axis is shown
    at pixel 160 and the inset views span sprite x 128-448, the whole
    320-pixel width) with planes 128 cells wide, its tables placed as the
    40-cell screen reads them (the sprite table on a 1 KiB boundary, its
    80 entries, the window on a 4 KiB boundary, 64 cells a row) and clear
    of each other;
  - the pause menu: the field scene's layout (it fills 40 x 28 cells and
    scrolls plane B by 320 pixels, columns 40-79 in view); the clearing on plane A from the
    top left, the field picture on plane B from column 40, the palettes'
    one-cell window and the screen picture on plane A out of the view;
  - a team's season record page: the 40-cell screen (a result line's
    scores run to column 35); the 40 x 28 clearing, the strip (three rows
    from row 0, centred), the two cleared rows below it with the team picture's
    centre on column 20 in them, both captions, the list's clearing and
    the first result line all on plane A (plane B is scrolled 320 pixels
    out of the view); the captions between the picture and the list, in
    the view; the eighteen result lines inside the list's clearing and
    the totals below them, in the view;
  - the inset views' band (the slot-reset picture screen, drawn at the
    cursor its simple-printer record leaves): on plane A from the top left,
    in front of the field, where the overlay's lines are not scrolled; its
    map the 40 columns of the three views by the 10 rows down to their
    bottom line;
  - the season's round screen: the 40-cell screen (names from column 16
    filled to column 35); both round titles from one place on plane A,
    both kinds of round too, each pair the same width, so that each covers
    the other; the title band's two rows on plane A from column 0 in the
    view; the window record leaving the cursor on plane A on the row the
    line record starts the lines at, in the view with the three lines
    five rows apart; the status records leaving the cursor where the code
    puts it (the marker picture at the result's column); the marker
    picture's map two 5 x 4 pieces wide and 4 rows high;
  - the play-off bracket screen: the 40-cell screen with planes 128 cells
    wide (the bracket scrolls 704 pixels; the clearing is 128 cells wide);
    the bracket picture on plane B and the clearing on plane A, both from
    the top left; the names on plane A in the tall letters (the only
    lettering the screen loads); the highlights' records leaving the
    cursor where the code puts it;
  - the between-play selection screen: the field scene's layout (its
    set-up fills 40 x 28 cells and scrolls plane B by 320 pixels, columns
    40-79 in view); the clearing on plane A from the top left; the
    background on plane B from column 40, its map the 40 x 28 cells of the
    view; each
    record of both status panel blocks on plane A, its item inside the
    view's upper 14 rows, so that the block's 14-row offset for the side
    with the ball keeps it inside the lower ones;
  - the selection screen's game situation (the down, the distance, the
    yard line, the ball's side, the period and the closing picture) and
    its two clocks: each record places its item itself on plane A, inside
    the view, clear of every other item, of both team blocks (either side
    with the ball) and of both sides' entries; the entries on the column
    where the selection cursor's grid starts (its arrow left of them, as
    on the slot page: the two screens draw the same cursor frames);
  - the pause menu's selection slot page: the entries' first record places
    them on plane A by the page's cursor grid as the selection screen's
    record places them by its grid, the pair inside the view;
  - the selection cursor's sprite resource: each of its 14 frames (cursor,
    pick cursor, highlight, markers) has pieces, on tiles the resource
    loads, not blank;
  - the entries' pictures: each row of the play lists (top lists and
    sub-lists) shows a picture of more than one tile, none of them the
    background's, inside the view from the entries' column; the two rows
    of a pair differ, and together fit the 274 tiles of a side's area.
  - the pause menu's list: its entries 1-4 lead to the option pages, the
    time-out page and the team slot page, and every entry leaves the
    cursor at one place (where the pages draw their box); the pages'
    records are as long as the stretch up to the code behind them; the
    team slot page's records place the cursor themselves (the team
    picture's strip in palette line 3, which the page loads), its headings
    with the longest slot name behind them in the view on plane A; its
    list's entries 1-3 and 4-6 lead to the two slot handlers, and every
    entry leaves the cursor where the first side's slots clear the panel;
  - the lists the list-menu service shows (the pause menu's, the team slot
    page's, the interval screen's, the after-game one and the kick-off
    choice), drawn as its routines print their lead strings, its own
    inline texts and the items: the box at the first lead string's place
    (the service's text before it draws nothing), in the view; the row
    fill draws nothing (the letters' cells are clear: a space cuts the box
    open); each row's item on its row of the box, from the box's second
    row on, inside and centred; under every mask of hidden items the game
    opens the list with, some item shows, and the marks of more items
    above and below land on the box's frame; on the screens that print
    every text in a box (the pause menu, the front end's picture screen,
    the pre-game sequence) both font loads' colour maps give the letters'
    background the colour of the boxes' inside;
  - the option and time-out pages: the pause list's entries leave the
    cursor at its box's top left, where the pages draw theirs of the same
    size, centred on the column they centre the team's name on; the name's
    row and the page's line (with the option's state, or the number left
    and the record behind it) inside that box;
  - the interval screen: its bordered box placed by its own record so that
    it frames the typed text's cells (28 x 5 from column 3, row 3) inside
    the view of the front end's layout, the record behind it keeping the
    box's plane, and the clearing before the list placed by its own record
    on that plane over the whole box;
  - the set-up menu's two season notices: every character inside the
    notice's box (23 x 14 cells at the cursor, which leaves the cursor on
    the row below it), wherever that box is drawn;
  - the pre-game sequence: the field scene's layout (the field picture
    slides on plane B from column 40, its last columns from column 80, to
    the 320-pixel scroll); every other drawing placed by its own record on
    plane A inside the view: the call picture's map as wide as the call
    and the second call's coin, the call box inside it where the toss
    draws the outcome (its map 19 columns, three boxes of 11 rows, an
    outcome using no more tiles than the call box), the spinning coin's
    16 frames beside it, the prompt and the winner's box apart from them,
    the box of the side choosing next over the winner's; the names centred
    in their boxes with the texts behind them, with letters, inside; the
    choice list's four entries named, leading to the two pairs' handlers;
    the tiles loaded stay below plane A; both font loads' colour maps
    give the letters' background the colour of the boxes' inside; the
    scoreboard and the team comparison screen (which fill and scroll as
    the sequence does) have its layout, the crash report the 40-cell
    screen's.

Over 900 lines because every check reads the records through the one
reader of the text interpreter's cursor below.

usage: check_screen_places.py CARTRIDGE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support', 'py'))
import cart_words  # noqa: E402
from cart_words import u16, u32  # noqa: E402

CHECK = cart_words.Check('screen_places')
fail = CHECK.fail
PLANE_A, PLANE_B = 0, 4  # plane selectors: offsets into the plane table
VIEW_COLUMNS, VIEW_ROWS = 40, 28

SETUP_LAYOUT = 0x015936
SETUP_BAR = 0x0159B4
SETUP_BACKGROUND = 0x0159E8
SETUP_CLEARING = 0x015A16
SETUP_BAND = 0x015A36
SETUP_LINES = 0x0154F4
SETUP_MARKER = 0x0153CA
SETUP_MARKER_BAR = 0x01544C
SETUP_PANELS = (0x01507A, 0x0151FA)  # first team's, second team's area
PANEL_SIZE = (13, 9)
BAND = 0x1937BC
BAND_ROWS = 24
SELECTION_BAR = 0x1A5EFA
BAR_LAST_WINDOW = 22      # the column of the bar's third window
MARKER_COLUMN, MARKER_ROW = 4, 11
MARKER_WIDTH = 32         # the marker's background windows, from column 4

CONTROLLER_WINDOW = 0x023294
CONTROLLER_CLEARING = 0x0232CA
CONTROLLER_PICTURE = 0x023374
CONTROLLER_ROW = 12
PAD_BANDS_ROW = 13
# Its texts: the title, the players' line, the hidden entry's heading and
# the setting printed behind it.
CONTROLLER_TEXTS = (0x0232E2, 0x02331C, 0x023354)
CONTROLLER_SETTING = 0x00030C
# The set-up menu's mode line in the season's next game: its two texts (a
# league round's, a play-off round's), printed from the mode's column up
# to the pad step's column.
SEASON_MODE_TEXTS = (0x015612, 0x015626)
MODE_COLUMN, MODE_LINE_END = 18, 36
PAD_PICTURE = 0x168408
PAD_BAND_ROWS, PADS = 3, 4
PAD_PALETTE_LINE = 1

RECORD_LAYOUT = 0x011CA6
RECORD_CLEARING = 0x011D4C
RECORD_STRIP = 0x011D68
RECORD_STRIP_ROWS = 3
RECORD_PICTURE_ROWS = 0x011D9E  # the two cleared rows the team picture goes into
RECORD_PICTURE = 0x011DBE
RECORD_CAPTIONS = (0x011E48, 0x011E7C)  # a fresh season, one under way
RECORD_LIST = 0x011EAC
RECORD_LIST_ROWS = 18
RECORD_FIRST_LINE = 0x011EC8
RECORD_TOTALS = 0x012080
RECORD_CENTRE = 20

INSET_BAND_RECORD = 0x02288A
INSET_BAND = 0x0A9280
INSET_BAND_CELLS = (40, 10)

ROUND_LAYOUT = 0x01281C
ROUND_TITLES = (0x012208, 0x012234)      # the current round, another one
ROUND_KINDS = (0x01226C, 0x012294)       # a league round, a play-off round
ROUND_TITLE_BAND = 0x0122E0
ROUND_WINDOW = 0x012416
ROUND_LINE = 0x012454
ROUND_STATUS = (0x0124D0, 0x012512)
ROUND_RESULT_COLUMN = 10
ROUND_LINE_STEP, ROUND_LINES, ROUND_LINE_ROWS = 5, 3, 4
MARKER_PICTURE = 0x14951A
MARKER_CELLS = (10, 4)

BRACKET_LAYOUT = 0x019B28
BRACKET_PLANE_CELLS = 128
BRACKET_PICTURE_PLACE = 0x019B86
BRACKET_CLEARING = 0x019BC6
BRACKET_NAMES = 0x019BE2
BRACKET_HIGHLIGHTS = (0x019DB4, 0x019E3A)
TALL_STYLE = 6

FIELD_LAYOUT = 0x022BE6
FIELD_PLANE_CELLS = 128
# The 40-cell screen's tables: the sprite table's entries and its boundary,
# the window's row width in cells and its boundary, the horizontal-scroll
# table's bytes (a long a line).
SPRITE_ENTRIES, SPRITE_ALIGN = 80, 0x400
WINDOW_CELLS, WINDOW_ALIGN = 64, 0x1000
HSCROLL_BYTES = 4 * 224

# The front end's layouts, what each screen draws for 320 pixels.
PRESENTATION_LAYOUT = 0x0239D0
FRONT_END_LAYOUTS = (
    (0x02402A, 'start-up screen', 'it fills 40 x 28 cells'),
    (0x0241EE, 'start-up screen 2', 'the start-up sequence runs on the 40-cell screen'),
    (0x02427E, 'restart sequence', 'its last picture fills 40 x 28 cells'),
    (0x0237E8, 'screen set-up', 'it fills 40 x 28 cells and scrolls plane B by 320 pixels'),
    (PRESENTATION_LAYOUT, 'presentation',
     'its falling sprites start anywhere in 400 pixels and its figure runs out to sprite '
     'x 451, just past the right edge of 320 pixels'))
# Of these, the two whose drawings run past 64 columns, with planes 128
# cells wide.
WIDE_FRONT_END = ((0x02427E, 'restart sequence', 'it fills 80 columns'),
                  (0x0237E8, 'screen set-up', 'it scrolls plane B by 320 pixels, columns '
                   '40-79 in view'))
WIDE_PLANE_CELLS = 128
# The records that place the front end's fills and pictures, and where.
FRONT_END_PLACES = (
    (0x0240B8, 'start-up screen fill', (PLANE_A, 0, 0)),
    (0x024338, 'restart sequence\'s 80 x 32 fill', (PLANE_B, 0, 0)),
    (0x024358, 'restart sequence\'s 80 x 28 fill (the animations\' plane)', (PLANE_A, 0, 0)),
    (0x024500, 'restart sequence\'s last fill', (PLANE_A, 0, 0)),
    (0x02388A, 'screen set-up clearing', (PLANE_A, 0, 0)),
    (0x0238AC, 'screen set-up field picture', (PLANE_B, 40, 0)),
    (0x024652, 'closing box (text area from column 3, row 3)', (PLANE_A, 2, 2)))
# The start-up's and the restart's animations: picture, the column each
# step is drawn at, the steps and the rows of each.
FRONT_END_ANIMATIONS = ((0x0C5972, 10, 20, 8, 'start-up picture A'),
                        (0x0C7A2E, 10, 10, 5, 'start-up picture B'),
                        (0x0BFB1A, 7, 28, 12, 'restart picture 1'),
                        (0x0C213E, 18, 35, 7, 'restart picture 2'))
# The closing's typed text: where it is, the box's columns and the rows
# below its first (the box types from its second row), the most bytes
# looked at for its end byte.
CLOSING_TEXT, CLOSING_COLUMNS, CLOSING_ROWS, CLOSING_TEXT_MOST = 0x0A8806, 28, 4, 28 * 5 + 4
PRESENTATION_BACKGROUND, PRESENTATION_FILL_ROWS = 0x1497F8, 28
PRESENTATION_BAND, PRESENTATION_BAND_ROWS = 0x14C6A6, 8

PAUSE_LAYOUT = 0x00F0D0
PAUSE_CLEARING = 0x00F12A
PAUSE_PALETTES = 0x00F150
PAUSE_FIELD = 0x00F190
PAUSE_PICTURE = 0x00F1E4
PAUSE_FIELD_COLUMN = 40

SELECTION_LAYOUT = 0x01169A
SELECTION_CLEARING = 0x0116EE
SELECTION_BACKGROUND = 0x011712
SELECTION_PICTURE = 0x1A794E
SELECTION_VIEW = (VIEW_COLUMNS, VIEW_ROWS)
SELECTION_FIELD_COLUMN = 40
BLOCK_ROWS = 14  # the row offset of the block of the side with the ball
TEAM_PICTURE = 0x190000
# Each block's records and the item drawn where each leaves the cursor:
# (what, width, height, columns it may first step left); a width of None
# for the lower strip, the team picture's map width, with the 4 x 2
# possession marker behind it.
SELECTION_BLOCKS = ((0x01177C, 0x0117C8, 0x0117FC, 0x01185E, 0x0118D4),
                    (0x011910, 0x01195C, 0x011990, 0x0119F2, 0x011A68))
BLOCK_ITEMS = (('count icon', 4, 1, 0), ('points', 3, 2, 1), ('team picture', 6, 6, 0),
               ('lower strip and marker', None, 2, 0), ('suffix', 2, 1, 0))
# The game situation between the blocks, each item two rows high: its
# record, what it draws and its width (the down's digit and the picture
# behind it; the distance or the goal-to-go picture; the yard line; the
# ball's side; the period's digit or picture; the closing picture). The
# clocks drawn on every pass: the period clock (minutes, a column, seconds)
# and the countdown.
GAME_SITUATION = ((0x011AB4, 'down', 4), (0x011B0E, 'distance', 2), (0x011B6A, 'yard line', 2),
                  (0x011B9A, 'ball side', 2), (0x011BDA, 'period', 1),
                  (0x011C30, 'closing picture', 1))
CLOCKS = ((0x010ED4, 'period clock', 5), (0x010F22, 'countdown', 2))
# The entries in view: their record on the selection screen (the second
# side's pair there, the first side's 14 rows lower), their record on the
# pause menu's selection slot page (40-cell), where that page's cursor
# grid starts and where the selection screen's starts for the second side
# (sprite x and y; the screen's edges at 128); the two entries
# of a pair five rows apart; the top lists whose pictures they draw.
SELECTION_ENTRIES = 0x010D1A
FIRST_SIDE_ROWS = 14
SLOT_PAGE_ENTRIES = 0x010CFE
SLOT_PAGE_GRID = (161, 216)
SELECTION_GRID_Y = 152  # the selection screen's cursor grid, second side
SELECTION_GRID_X = 193  # its first column (sprite x), both sides
PAIR_ROWS = 5
ENTRY_LISTS = (0x00CB62, 0x00CB8E, 0x00CBBA)


def signed(b):
    return b - 256 if b & 0x80 else b


def interpret(at, cursor, cells=None):
    """The cursor after the record at at, from cursor (plane, column, row,
    attribute, style), as the interpreter's commands move it; a character
    moves the column on by one (the plain style) or by None (another style:
    a width this check does not follow). The cell (plane, column, row) of
    each character goes into cells when given."""
    plane, column, row, attribute, style = cursor
    length = u16(at)
    end, p = at + length, at + 2
    take = lambda: cart_words.u8(p)  # noqa: E731
    while p < end:
        b = take()
        p += 1
        if b and not b & 0x80:
            if cells is not None:
                cells.append((plane, column, row))
            column = column + 1 if style == 0 and column is not None else None
            continue
        args = {0x00: 0, 0xFF: 1, 0xFE: 1, 0xFD: 1, 0xFC: 1, 0xFB: 1, 0xFA: 1, 0xF9: 1,
                0xF8: 5}.get(b)
        if args is None:
            fail('record $%06X: command byte $%02X outside the command table' % (at, b))
        if p + args > end:
            fail('record $%06X: command $%02X runs past the record' % (at, b))
        a = [cart_words.u8(p + i) for i in range(args)]
        p += args
        if b == 0xFF:
            row = a[0]
        elif b == 0xFE:
            column = a[0]
        elif b == 0xFD:
            attribute = a[0] & 7
        elif b == 0xFC:
            plane = (a[0] & 3) * 4 - 4
        elif b == 0xFB:
            style = 2 * a[0]
        elif b == 0xFA:
            column = None if column is None else column + signed(a[0])
        elif b == 0xF9:
            row = None if row is None else row + signed(a[0])
        elif b == 0xF8:
            attribute, plane, style, column, row = a[0] & 7, (a[1] & 3) * 4 - 4, 2 * a[2], a[3], a[4]
    return plane, column, row, attribute, style


ENTRIES = ((PLANE_A, 0, 0, 0, 0), (PLANE_B, 57, 30, 2, 8))


def simple_print(at, cursor):
    """The cursor (plane, column, row) after the simple printer's record at
    at: a byte 0 pads, a negative byte -c places the cursor on the plane of
    c's low two bits at the column and row of the two bytes behind it, any
    other byte is a character one column wide."""
    plane, column, row = cursor
    end, p = at + u16(at), at + 2
    while p < end:
        b = cart_words.u8(p)
        p += 1
        if b & 0x80:
            if p + 2 > end:
                fail('record $%06X: position command runs past the record' % at)
            c = -signed(b) & 0xFF
            plane, column, row = (c & 3) * 4 - 4, cart_words.u8(p), cart_words.u8(p + 1)
            p += 2
        elif b:
            column += 1
    return plane, column, row


def place(at, what):
    """(plane, column, row) the record at at leaves whatever the entry."""
    places = {interpret(at, cursor)[:3] for cursor in ENTRIES}
    if len(places) != 1:
        fail('%s (record $%06X): the place depends on the cursor before it: %s'
             % (what, at, ' or '.join('plane %s column %s row %s' % p for p in sorted(
                 places, key=str))))
    return places.pop()


def expect(what, got, want):
    if got != want:
        fail('%s: %s, not %s' % (what, got, want))


def layout(at):
    """Plane A, plane B and the plane width in cells, and whether the
    layout words choose the 32-cell screen."""
    return u16(at + 4), u16(at + 6), 1 << u16(at + 10), bool(u16(at + 14) & 8)


def check_setup_menu():
    plane_a, plane_b, width, narrow = layout(SETUP_LAYOUT)
    if narrow:
        fail('set-up menu: its layout chooses the 32-cell screen; it draws 40 columns')
    background = place(SETUP_BACKGROUND, 'set-up menu background')
    clearing = place(SETUP_CLEARING, 'set-up menu clearing')
    expect('set-up menu background: column and row', background[1:], (0, 0))
    expect('set-up menu clearing: column and row', clearing[1:], (0, 0))
    if background[0] == clearing[0]:
        fail('set-up menu: the clearing goes to the background\'s plane')
    front, back = clearing[0], background[0]
    lines = place(SETUP_LINES, 'set-up menu lines')
    expect('set-up menu lines: plane', lines[0], front)
    band = place(SETUP_BAND, 'set-up menu band')
    expect('set-up menu band: plane', band[0], front)
    bar = place(SETUP_BAR, 'set-up menu bar picture')
    if bar[0] in (PLANE_A, PLANE_B) and bar[1] < VIEW_COLUMNS and bar[2] < VIEW_ROWS:
        fail('set-up menu: the bar\'s whole picture in view at column %d row %d' % bar[1:])
    bar_width = u16(SELECTION_BAR + u32(SELECTION_BAR + 4))
    last = BAR_LAST_WINDOW + bar_width - 2
    if last != MARKER_COLUMN + MARKER_WIDTH - 1:
        fail('set-up menu: the bar\'s windows end at column %d, the marker\'s background at %d'
             % (last, MARKER_COLUMN + MARKER_WIDTH - 1))
    if bar[1] + bar_width > width:
        fail('set-up menu: the bar\'s whole picture runs past the plane\'s %d cells' % width)
    marker = place(SETUP_MARKER, 'set-up menu marker background')
    expect('set-up menu marker background', marker, (back, MARKER_COLUMN, MARKER_ROW))
    for entry_row in (14, 26):
        got = interpret(SETUP_MARKER_BAR, (back, MARKER_COLUMN, entry_row, 0, 0))[:3]
        expect('set-up menu marker bar from row %d' % entry_row, got,
               (back, MARKER_COLUMN, entry_row - 2))
    areas = []
    for n, at in enumerate(SETUP_PANELS):
        plane, column, row = place(at, 'set-up menu panel %d' % (n + 1))
        expect('set-up menu panel %d: plane' % (n + 1), plane, front)
        right, bottom = column + PANEL_SIZE[0], row + PANEL_SIZE[1]
        if right > VIEW_COLUMNS or bottom > lines[2]:
            fail('set-up menu panel %d: columns %d-%d rows %d-%d, not inside the view above '
                 'row %d' % (n + 1, column, right - 1, row, bottom - 1, lines[2]))
        areas.append((column, right, row, bottom))
    (c0, c1, r0, r1), (d0, d1, s0, s1) = areas
    if c0 < d1 and d0 < c1 and r0 < s1 and s0 < r1:
        fail('set-up menu: the two panels\' areas overlap')
    rows = u16(BAND + u32(BAND + 4) + 2)
    if rows < BAND_ROWS:
        fail('set-up menu: the band\'s map has %d rows; the menu draws rows 20-23' % rows)
    expect('controller set-up background window',
           place(CONTROLLER_WINDOW, 'controller set-up background window'),
           (back, MARKER_COLUMN, CONTROLLER_ROW))
    expect('controller set-up clearing', place(CONTROLLER_CLEARING, 'controller set-up clearing'),
           (front, 0, CONTROLLER_ROW))
    picture = place(CONTROLLER_PICTURE, 'controller set-up pad picture')
    expect('controller set-up pad picture: plane and row', (picture[0], picture[2]),
           (front, PAD_BANDS_ROW))
    pad_map = PAD_PICTURE + u32(PAD_PICTURE + 4)
    width, rows = u16(pad_map), u16(pad_map + 2)
    if rows != PAD_BAND_ROWS * PADS:
        fail('controller set-up pad picture: %d rows; the screen scrolls %d rows for each of '
             'the %d controllers' % (rows, PAD_BAND_ROWS, PADS))
    lines = {u16(pad_map + 4 + 2 * n) >> 13 & 3 for n in range(width * rows)}
    if lines != {PAD_PALETTE_LINE}:
        fail('controller set-up pad picture: cells on palette lines %s, not on line %d that '
             'the screen loads from it' % (sorted(lines), PAD_PALETTE_LINE))
    bands = range(PAD_BANDS_ROW, PAD_BANDS_ROW + PAD_BAND_ROWS * PADS)
    for at in CONTROLLER_TEXTS:
        for entry in ENTRIES:
            cells = []
            cursor = interpret(at, entry, cells)
            if at == CONTROLLER_TEXTS[-1]:
                interpret(CONTROLLER_SETTING, cursor, cells)
            if not cells:
                fail('controller set-up text $%06X prints nothing' % at)
            for plane, column, row in cells:
                if (plane != front or column is None or row is None or
                        not 0 <= column < VIEW_COLUMNS or
                        not CONTROLLER_ROW <= row < VIEW_ROWS or row in bands):
                    fail('controller set-up text $%06X: a character at plane %s column %s '
                         'row %s, not on the clearing\'s plane inside it and off the '
                         'scrolled bands\' rows %d-%d'
                         % (at, plane, column, row, bands[0], bands[-1]))


def check_record_page():
    if layout(RECORD_LAYOUT)[3]:
        fail('record page: its layout chooses the 32-cell screen; the result lines\' scores '
             'run to column 35')
    expect('record page clearing', place(RECORD_CLEARING, 'record page clearing'),
           (PLANE_A, 0, 0))
    strip = place(RECORD_STRIP, 'record page strip')
    strip_width = u16(BAND + u32(BAND + 4))
    expect('record page strip: plane, row and the columns either side',
           (strip[0], strip[2], strip[1]), (PLANE_A, 0, VIEW_COLUMNS - strip[1] - strip_width))
    rows = place(RECORD_PICTURE_ROWS, 'record page picture rows')
    expect('record page picture rows', rows, (PLANE_A, 0, RECORD_STRIP_ROWS))
    expect('record page team picture', place(RECORD_PICTURE, 'record page team picture'),
           (PLANE_A, RECORD_CENTRE, rows[2]))
    list_area = place(RECORD_LIST, 'record page list')
    expect('record page list: plane and column', list_area[:2], (PLANE_A, 0))
    if list_area[2] + RECORD_LIST_ROWS > VIEW_ROWS:
        fail('record page: the list\'s %d rows from row %d run out of the view'
             % (RECORD_LIST_ROWS, list_area[2]))
    for at in RECORD_CAPTIONS:
        what = 'record page caption $%06X' % at
        plane, column, row = place(at, what)
        end = interpret(at, (PLANE_A, 0, 0, 0, 0))[1]
        if plane != PLANE_A or not rows[2] + 2 <= row < list_area[2] or end > VIEW_COLUMNS:
            fail('%s: plane %d columns %d-%d row %d, not on plane A in the view between the '
                 'picture\'s rows and the list\'s (row %d)'
                 % (what, plane, column, end - 1, row, list_area[2]))
    first = place(RECORD_FIRST_LINE, 'record page first result line')
    expect('record page first result line: plane and row', (first[0], first[2]),
           (PLANE_A, list_area[2]))
    last_line = (PLANE_A, RECORD_CENTRE, first[2] + RECORD_LIST_ROWS, 0, 0)
    totals = interpret(RECORD_TOTALS, last_line)
    if totals[0] != PLANE_A or not first[2] + RECORD_LIST_ROWS <= totals[2] < VIEW_ROWS:
        fail('record page totals: plane %d row %s, not on plane A below the result lines in '
             'the view' % (totals[0], totals[2]))


def check_inset_band():
    places = {simple_print(INSET_BAND_RECORD, cursor[:3]) for cursor in ENTRIES}
    if places != {(PLANE_A, 0, 0)}:
        fail('inset views\' band (record $%06X): plane, column and row %s, not plane A from '
             'the top left whatever the cursor before' % (INSET_BAND_RECORD, sorted(places)))
    band = INSET_BAND + u32(INSET_BAND + 4)
    cells = (u16(band), u16(band + 2))
    expect('inset views\' band: its map\'s columns and rows', cells, INSET_BAND_CELLS)


def check_round_screen():
    if layout(ROUND_LAYOUT)[3]:
        fail('round screen: its layout chooses the 32-cell screen; the team names are filled '
             'to column 35')
    titles = {interpret(at, cursor) for at in ROUND_TITLES for cursor in ENTRIES}
    kinds = {interpret(at, cursor)[:3] for at in ROUND_KINDS for cursor in titles}
    for ends, what in ((titles, 'titles'), (kinds, 'kinds of round')):
        if len(ends) != 1 or next(iter(ends))[0] != PLANE_A:
            fail('round screen: its %s end at %s, not at one place on plane A whatever the '
                 'cursor before' % (what, ' or '.join(str(e[:3]) for e in sorted(ends, key=str))))
    band = place(ROUND_TITLE_BAND, 'round screen title band')
    if band[:2] != (PLANE_A, 0) or band[2] + 2 > VIEW_ROWS:
        fail('round screen title band: %s, not plane A from column 0 in the view' % (band,))
    line = place(ROUND_LINE, 'round screen line record')
    bottom = line[2] + ROUND_LINE_STEP * (ROUND_LINES - 1) + ROUND_LINE_ROWS
    if line[0] != PLANE_A or bottom > VIEW_ROWS:
        fail('round screen lines: plane %d from row %d to row %d, not plane A in the view'
             % (line[0], line[2], bottom - 1))
    window = place(ROUND_WINDOW, 'round screen window record')
    expect('round screen window record: plane and row', (window[0], window[2]),
           (PLANE_A, line[2]))
    for at in ROUND_STATUS:
        at_result = (PLANE_A, ROUND_RESULT_COLUMN, line[2], 0, 0)
        expect('round screen status record $%06X' % at, interpret(at, at_result)[:3],
               at_result[:3])
    pieces = MARKER_PICTURE + u32(MARKER_PICTURE + 4)
    expect('round screen marker picture: its map\'s columns and rows',
           (u16(pieces), u16(pieces + 2)), MARKER_CELLS)


def check_bracket_screen():
    _, _, width, narrow = layout(BRACKET_LAYOUT)
    if narrow or width != BRACKET_PLANE_CELLS:
        fail('bracket screen: the %d-cell screen with planes %d cells wide, not the 40-cell '
             'screen with planes %d wide' % (32 if narrow else 40, width, BRACKET_PLANE_CELLS))
    expect('bracket screen picture', place(BRACKET_PICTURE_PLACE, 'bracket screen picture'),
           (PLANE_B, 0, 0))
    expect('bracket screen clearing', place(BRACKET_CLEARING, 'bracket screen clearing'),
           (PLANE_A, 0, 0))
    styles = {interpret(BRACKET_NAMES, cursor)[::4] for cursor in ENTRIES}
    expect('bracket screen names: plane and style', styles, {(PLANE_A, TALL_STYLE)})
    for at in BRACKET_HIGHLIGHTS:
        cursor = (PLANE_A, 20, 10, 0, TALL_STYLE)
        expect('bracket screen highlight record $%06X' % at, interpret(at, cursor), cursor)


def check_tables(at, what):
    """Fails unless every table of the layout words at `at` is where the
    40-cell screen reads it, clear of the others and of the end of video
    memory."""
    plane_a, plane_b, width, _ = layout(at)
    hscroll, sprites, window, rows = u16(at), u16(at + 2), u16(at + 8), u16(at + 12)
    if sprites % SPRITE_ALIGN or window % WINDOW_ALIGN:
        fail('%s: sprite table $%04X, window $%04X; the 40-cell screen reads them on '
             'boundaries of $%X and $%X' % (what, sprites, window, SPRITE_ALIGN, WINDOW_ALIGN))
    plane = width * 2 * rows
    tables = sorted(((plane_a, plane, 'plane A'), (plane_b, plane, 'plane B'),
                     (window, WINDOW_CELLS * 2 * rows, 'the window'),
                     (sprites, SPRITE_ENTRIES * 8, 'the sprite table'),
                     (hscroll, HSCROLL_BYTES, 'the scroll table')))
    for (first, size, name), (second, _, other) in zip(tables, tables[1:]):
        if first + size > second:
            fail('%s: %s at $%04X (%d bytes) runs into %s at $%04X'
                 % (what, name, first, size, other, second))
    if tables[-1][0] + tables[-1][1] > 0x10000:
        fail('%s: %s at $%04X runs past video memory' % (what, tables[-1][2], tables[-1][0]))


def check_field_layout(at, what):
    """Fails unless the layout words at `at` are the field scene's: the
    40-cell screen, planes 128 cells wide, and every table where the
    40-cell screen reads it, clear of the others."""
    width, narrow = layout(at)[2:]
    if narrow:
        fail('%s: its layout chooses the 32-cell screen; the scene is laid out for the '
             '320 pixels of the 40-cell screen' % what)
    if width != FIELD_PLANE_CELLS:
        fail('%s: planes %d cells wide, not %d' % (what, width, FIELD_PLANE_CELLS))
    check_tables(at, what)


def check_front_end():
    """The front end's screens and the presentation after the final are
    laid out for 320 pixels: each layout chooses the 40-cell screen with its
    tables where that screen reads them, planes 128 cells wide where the
    drawings run past 64 columns; the fills and the pictures in view go
    where the screens show them, the animations' maps hold their steps;
    the presentation's background covers the
    64 x 28 cells it fills and its band the 40 columns of the view."""
    for at, what, why in FRONT_END_LAYOUTS:
        if layout(at)[3]:
            fail('%s: its layout chooses the 32-cell screen; %s' % (what, why))
        check_tables(at, what)
    for at, what, why in WIDE_FRONT_END:
        width = layout(at)[2]
        if width != WIDE_PLANE_CELLS:
            fail('%s: planes %d cells wide, not %d; %s' % (what, width, WIDE_PLANE_CELLS, why))
    for at, what, want in FRONT_END_PLACES:
        expect(what, place(at, what), want)
    for picture, column, steps, rows, what in FRONT_END_ANIMATIONS:
        at = picture + u32(picture + 4)
        width, height = u16(at), u16(at + 2)
        if height < steps * rows:
            fail('%s: its map has %d rows; its %d steps draw %d' % (what, height, steps,
                                                                    steps * rows))
        if column + width > VIEW_COLUMNS:
            fail('%s: %d columns wide from column %d, past the view\'s %d'
                 % (what, width, column, VIEW_COLUMNS))
    check_closing_text()
    width = layout(PRESENTATION_LAYOUT)[2]
    for picture, want, what in ((PRESENTATION_BACKGROUND, (width, PRESENTATION_FILL_ROWS),
                                 'its fill'),
                                (PRESENTATION_BAND, (VIEW_COLUMNS, PRESENTATION_BAND_ROWS),
                                 'the view\'s columns')):
        at = picture + u32(picture + 4)
        cells = (u16(at), u16(at + 2))
        if cells != want:
            fail('presentation: the picture at $%06X has a map of %d x %d cells, not the '
                 '%d x %d of %s' % ((picture,) + cells + want + (what,)))


def check_closing_text():
    """The restart's closing types a text in its box: letters, ended by the
    end byte, in lines that fit the box's columns and the rows it types on,
    with no pause (which would hold the closing past its 60th frame)."""
    text = cart_words.rom[CLOSING_TEXT:CLOSING_TEXT + CLOSING_TEXT_MOST]
    if 0 not in text:
        fail('closing text at $%06X: no end byte in its first %d bytes'
             % (CLOSING_TEXT, CLOSING_TEXT_MOST))
    lines = text[:text.index(0)].split(b'\r')
    if not any(c > 0x20 for line in lines for c in line):
        fail('closing text at $%06X: the box types nothing' % CLOSING_TEXT)
    if len(lines) > CLOSING_ROWS:
        fail('closing text at $%06X: %d lines, the box types %d'
             % (CLOSING_TEXT, len(lines), CLOSING_ROWS))
    for line in lines:
        if len(line) > CLOSING_COLUMNS:
            fail('closing text at $%06X: the line %r is wider than the box\'s %d columns'
                 % (CLOSING_TEXT, line.decode('latin-1'), CLOSING_COLUMNS))
        if b'#PA' in line:
            fail('closing text at $%06X: a pause in %r' % (CLOSING_TEXT, line.decode('latin-1')))


def check_field_scene():
    check_field_layout(FIELD_LAYOUT, 'field scene')


def check_pause_menu():
    check_field_layout(PAUSE_LAYOUT, 'pause menu')
    width = layout(PAUSE_LAYOUT)[2]
    expect('pause menu clearing', place(PAUSE_CLEARING, 'pause menu clearing'), (PLANE_A, 0, 0))
    expect('pause menu field picture', place(PAUSE_FIELD, 'pause menu field picture'),
           (PLANE_B, PAUSE_FIELD_COLUMN, 0))
    for at, what in ((PAUSE_PALETTES, 'pause menu palettes\' cell'),
                     (PAUSE_PICTURE, 'pause menu screen picture')):
        plane, column, row = place(at, what)
        if plane != PLANE_A or column < VIEW_COLUMNS or column >= width:
            fail('%s: plane %d column %d, not plane A out of the view' % (what, plane, column))


def check_selection_screen():
    check_field_layout(SELECTION_LAYOUT, 'selection screen')
    expect('selection screen clearing', place(SELECTION_CLEARING, 'selection screen clearing'),
           (PLANE_A, 0, 0))
    expect('selection screen background',
           place(SELECTION_BACKGROUND, 'selection screen background'),
           (PLANE_B, SELECTION_FIELD_COLUMN, 0))
    size = tuple(u16(SELECTION_PICTURE + u32(SELECTION_PICTURE + 4) + 2 * n) for n in (0, 1))
    expect('selection screen background map: columns and rows', size, SELECTION_VIEW)
    strip = u16(TEAM_PICTURE + u32(TEAM_PICTURE + 4)) + 4
    for n, block in enumerate(SELECTION_BLOCKS):
        for at, (item, item_width, height, left) in zip(block, BLOCK_ITEMS):
            what = 'selection screen block %d %s' % (n + 1, item)
            plane, column, row = place(at, what)
            right = column + (strip if item_width is None else item_width)
            if (plane != PLANE_A or column < left or right > SELECTION_VIEW[0] or
                    row + height > BLOCK_ROWS):
                fail('%s: plane %d columns %d-%d rows %d-%d, not on plane A inside the view\'s '
                     'upper %d rows' % (what, plane, column - left, right - 1, row,
                                        row + height - 1, BLOCK_ROWS))


def entry_size():
    """The largest width and height of the pictures of the top lists'
    entries, in cells."""
    width = height = 0
    for at in ENTRY_LISTS:
        while u32(at) != 0xFFFFFFFF:
            cells = u32(at) + u32(u32(at) + 4)
            width, height = max(width, u16(cells)), max(height, u16(cells + 2))
            at += 4
    return width, height


def check_game_situation():
    areas = []
    strip = u16(TEAM_PICTURE + u32(TEAM_PICTURE + 4)) + 4
    for block in SELECTION_BLOCKS:
        for at, (item, item_width, height, left) in zip(block, BLOCK_ITEMS):
            _, column, row = place(at, item)
            width = strip if item_width is None else item_width
            for offset in (0, BLOCK_ROWS):
                areas.append(('team block %s' % item, column - left, column + width,
                              row + offset, row + offset + height))
    entries = place(SELECTION_ENTRIES, 'selection screen entries')
    width, height = entry_size()
    for side, offset in (('second', 0), ('first', FIRST_SIDE_ROWS)):
        for n in (0, PAIR_ROWS):
            row = entries[2] + offset + n
            areas.append(('the %s side\'s entry' % side, entries[1], entries[1] + width, row,
                          row + height))
    for records in (CLOCKS, GAME_SITUATION):
        for at, item, width in records:
            plane, column, row = place(at, 'selection screen %s' % item)
            if (plane != PLANE_A or column + width > SELECTION_VIEW[0] or
                    row + 2 > SELECTION_VIEW[1]):
                fail('selection screen %s (record $%06X): plane %d columns %d-%d rows %d-%d, not '
                     'on plane A in the view' % (item, at, plane, column, column + width - 1, row,
                                                 row + 1))
            for other, c0, c1, r0, r1 in areas:
                if column < c1 and c0 < column + width and row < r1 and r0 < row + 2:
                    fail('selection screen %s (record $%06X, column %d row %d) drawn over the %s'
                         % (item, at, column, row, other))
            areas.append((item, column, column + width, row, row + 2))
    # the cursor's frames are the slot page's: its grid's first column on
    # the entries' column, as there
    expect('selection screen entries: column (the cursor grid\'s first column, sprite x %d)'
           % SELECTION_GRID_X, entries[1], (SELECTION_GRID_X - 128) // 8)
    plane, column, row = place(SLOT_PAGE_ENTRIES, 'selection slot page entries')
    x, y = SLOT_PAGE_GRID
    below = (SELECTION_GRID_Y - 128) // 8 - entries[2]
    want = (PLANE_A, (x - 128) // 8, (y - 128) // 8 - below)
    expect('selection slot page entries: plane, column and row (the cursor grid %d row(s) '
           'below the first entry\'s top, as on the selection screen)' % below,
           (plane, column, row), want)
    if column + width > VIEW_COLUMNS or row + PAIR_ROWS + height > VIEW_ROWS:
        fail('selection slot page: the entries from column %d row %d run out of the view'
             % (column, row))


# The selection cursor's sprite resource (its frame table at +4, its tiles
# behind the count word at +8) and the frames the screens draw from it;
# the tiles the first side's pair of entries may take.
CURSOR_SPRITES = 0x1A9DBA
CURSOR_FRAMES = 14
PAIR_TILES = 0x112


def picture_tiles(at):
    """The count and the tiles (32 bytes each) of the picture_resource or
    sprite resource at at."""
    count = u16(at + 8)
    if count & 0x8000:
        fail('picture $%06X: packed tiles, not read by this check' % at)
    return count, [cart_words.rom[at + 10 + 32 * n:at + 42 + 32 * n] for n in range(count)]


def check_cursor_sprites():
    count, tiles = picture_tiles(CURSOR_SPRITES)
    table = CURSOR_SPRITES + u32(CURSOR_SPRITES + 4)
    for frame in range(1, CURSOR_FRAMES + 1):
        first, end = u16(table + 2 * frame - 2), u16(table + 2 * frame)
        if end <= first or (end - first) % 8:
            fail('cursor sprites $%06X: frame %d has no pieces (table words $%04X, $%04X)'
                 % (CURSOR_SPRITES, frame, first, end))
        for piece in range(table + first, table + end, 8):
            size = cart_words.u8(piece + 7)
            tile, cells = u16(piece + 4), ((size >> 2 & 3) + 1) * ((size & 3) + 1)
            if tile + cells > count:
                fail('cursor sprites $%06X: frame %d shows tiles %d-%d of %d loaded'
                     % (CURSOR_SPRITES, frame, tile, tile + cells - 1, count))
            if not any(any(t) for t in tiles[tile:tile + cells]):
                fail('cursor sprites $%06X: frame %d is blank' % (CURSOR_SPRITES, frame))


def list_rows(at):
    rows = []
    while u32(at) != 0xFFFFFFFF:
        rows.append(u32(at))
        at += 4
        if len(rows) > 64:
            fail('entry list: no end mark')
    return rows, at + 4


def check_entry_pictures():
    """Every row of the play lists (the top lists and their items'
    sub-lists) shows a picture of more than one tile, none of them the
    background's, inside the view from the entries' column; the rows a
    pair shows differ, and the first side's pair fits its tile area."""
    _, background = picture_tiles(SELECTION_PICTURE)
    column = place(SELECTION_ENTRIES, 'selection screen entries')[1]
    lists = []
    for top in ENTRY_LISTS:
        rows, behind = list_rows(top)
        lists.append(rows)
        for item in range(2):
            lists.append(list_rows(u32(behind + 4 * item))[0])
    for rows in lists:
        shown = []
        for picture in rows:
            count, tiles = picture_tiles(picture)
            cells = picture + u32(picture + 4)
            width, height = u16(cells), u16(cells + 2)
            words = [u16(cells + 4 + 2 * n) & 0x07FF for n in range(width * height)]
            used = {tiles[w] for w in words if w < count}
            if len(used) < 2 or used & set(background) or max(words) >= count:
                fail('entry picture $%06X: %d x %d cells of %d tile(s), not told from the '
                     'background' % (picture, width, height, len(used)))
            if column + width > VIEW_COLUMNS:
                fail('entry picture $%06X: %d columns from column %d run out of the view'
                     % (picture, width, column))
            shown.append((tuple(words), tuple(tiles)))
        for first, second in zip(rows, rows[1:]):
            if shown[rows.index(first)] == shown[rows.index(second)]:
                fail('entry pictures $%06X and $%06X are drawn as a pair and look the same'
                     % (first, second))
            pair = u16(first + 8) + u16(second + 8)
            if pair > PAIR_TILES:
                fail('entry pictures $%06X and $%06X: %d tiles, more than a side\'s %d'
                     % (first, second, pair, PAIR_TILES))


# The pause menu's list and the pages behind it: the list (its first
# item closes the menu), the handlers of the option, time-out and team
# slot pages; the team slot page's records, each as long as the stretch
# up to the code behind it, its list (BACK, then three slots of the first
# side's list and three of the second's) and the slot names.
PAUSE_LIST = (0x00F4B8, 0x00F5C6)
PAUSE_PAGES = {1: 0x015AD6, 2: 0x015B8A, 3: 0x015C4E, 4: 0x015E7E}
PAGE_RECORDS = ((0x015AEA, 6), (0x015B10, 22), (0x015B9E, 6), (0x015BC4, 22),
                (0x015C62, 6), (0x015C88, 22), (0x015CB4, 8))
TEAM_SLOT_RECORDS = ((0x015F02, 8), (0x015F3A, 8), (0x015F78, 8), (0x016018, 8),
                     (0x016030, 8), (0x016378, 8), (0x016390, 8), (0x0161D8, 8))
TEAM_SLOT_HEADINGS = ((0x0161F0, 40), (0x016248, 30))
TEAM_SLOT_LIST = (0x0160FC, 0x0161C8)
TEAM_SLOT_HANDLERS = {1: 0x0161D4, 2: 0x0161D4, 3: 0x0161D4, 4: 0x016238, 5: 0x016238,
                      6: 0x016238}
TEAM_SLOT_PANEL = 0x0161D8  # the first side's slots clear the panel from here
SLOT_NAMES = 0x01640E
TEAM_SLOT_STRIP, TEAM_SLOT_STRIP_LINE = 0x016030, 3
# The list-menu service's own inline texts: the one behind the first lead
# string before the box, the one at the start of each list pass and the
# row fill. The lists it shows on this cartridge, with a span holding each.
LIST_BOX_TEXT, LIST_PASS_TEXT, LIST_ROW_FILL = 0x00F2E6, 0x00F3D0, 0x00F42A
# The service's marks that more items lie above and below the rows.
LIST_MARK_ABOVE, LIST_MARK_BELOW = 0x00F3F0, 0x00F480
MENU_LISTS = ((PAUSE_LIST, 'pause menu list'), (TEAM_SLOT_LIST, 'team slot page list'),
              ((0x01999E, 0x019A72), 'interval screen list'),
              ((0x019A72, 0x019AD0), 'after-game list'),
              ((0x0140D4, 0x014160), 'kick-off choice list'))
# The screens that print every text in a box, with the colour maps behind
# their two font loads (first and second copy).
BOXED_FONT_COLOUR_MAPS = (((0x00F236, 0x00F24E), 'pause menu'),
                          ((0x023866, 0x02387E), "front end's picture screen"),
                          ((0x0139A6, 0x0139BE), 'pre-game sequence'))
# The masks of hidden items (bit i hides item i) that the game opens each
# list with: the pause menu passes over the option pages without a
# recording and over the time-out page when it is not offered; the
# interval screen hides items 3 and 5 before the game and items 0-2
# between periods, item 7 when no season is played and item 6 also until
# the season's closing rounds; the after-game list hides item 5 when no
# season is played; the kick-off choice hides the pair already chosen.
LIST_MASKS = {
    'pause menu list': (0x0000, 0x0006, 0x0008, 0x000E),
    'interval screen list': (0x0028, 0x0068, 0x00E8, 0x0007, 0x0047, 0x00C7),
    'after-game list': (0x0000, 0x0020),
    'kick-off choice list': (0x0000, 0x0003, 0x000C),
}
# The option and time-out pages' records behind the box and behind the
# name, and the option pages' two state records (the time-out page prints
# the number left and the record TIME_OUT_SUFFIX instead); the column the
# pages centre the team's name on.
PAGE_LINES = ((0x015AEA, 0x015B10, 0x015B4E), (0x015B9E, 0x015BC4, 0x015C02),
              (0x015C62, 0x015C88, None))
TIME_OUT_SUFFIX = 0x015CB4
PAGE_NAME_CENTRE = 21

# The interval screen: the record before its bordered box (30 x 8 cells at
# the cursor), the one printed behind the box, and the one before the
# clearing (40 x 10 cells at the cursor); the typed text box the code sets
# up (column, row, width, height); the front end's screen set-up layout.
INTERVAL_BOX = (0x019806, 30, 8)
INTERVAL_AFTER_BOX = 0x01981C
INTERVAL_CLEARING = (0x01989A, 40, 10)
INTERVAL_TEXT_BOX = (3, 3, 28, 5)
FRONT_END_LAYOUT = 0x0237E8

# The set-up menu's season notices, each printed behind its box (23 x 14
# cells at the cursor, which the box leaves on the row below it), and two
# places of that box.
SEASON_NOTICES = (0x014C2E, 0x014C9E)
NOTICE_BOX = (23, 14)
NOTICE_BOX_PLACES = ((PLANE_A, 9, 7), (PLANE_B, 2, 0))


def menu_items(span, what):
    """The items of the list-menu list in span: (text record, handler)."""
    at, end = span
    width = u16(at)
    at += 4
    for _ in range(3):
        at += u16(at)
    items = []
    while not u16(at) & 0x8000:
        length = u16(at)
        if length < 2 or length % 2 or at + length + 4 > end:
            fail('%s: item %d at $%06X: length %d' % (what, len(items), at, length))
        items.append((at, u32(at + length)))
        at += length + 4
    if not items or width < 1:
        fail('%s: no items' % what)
    return items


def list_box(span, what, mask=0, top=0):
    """The box the list-menu service draws for the list in span, as (plane,
    first column, first row, inner width, rows), the cells each row's item
    lands on, the visible items from visible position top on in its rows
    (mask hides items), and the cells of the marks that more items lie
    above and below the rows, as its routines print the lead strings, its
    own texts and the items; fails where a text of the service draws where
    it would cut the box open, and where the mask leaves no item to show."""
    at = span[0]
    width, rows = u16(at), u16(at + 2)
    lead = at + 4
    second = lead + u16(lead)
    mark = second + u16(second)
    items = [item for n, item in enumerate(menu_items(span, what)) if not mask >> n & 1]
    if not items:
        fail('%s: the mask $%04X hides every item (the service needs one to show)'
             % (what, mask))
    places = {interpret(lead, cursor)[1:3] for cursor in ENTRIES}
    if len(places) != 1:
        fail('%s: its first lead string does not place the column and the row' % what)
    cells = []
    cursor = interpret(LIST_BOX_TEXT, interpret(lead, ENTRIES[0]), cells)
    if cells:
        fail('%s: the service\'s text before the box (record $%06X) draws %d cells, and moves '
             'the box' % (what, LIST_BOX_TEXT, len(cells)))
    plane, column, first = cursor[:3]
    box = (plane, column, first, width, rows)
    cursor = interpret(LIST_PASS_TEXT, interpret(second, interpret(lead, cursor)))
    marks = []
    if top:
        interpret(LIST_MARK_ABOVE, cursor, marks)
    shown = []
    for k, (record, _) in enumerate(items[top:top + rows]):
        p, c, r, a, st = interpret(second, interpret(lead, cursor))
        cursor = (p, c + 1, r + 3 - (rows - 1 - k), a, st)
        if k == 0:
            cursor = interpret(mark, cursor)  # the first item selected
        fill = []
        for _ in range(width - 1):
            cursor = interpret(LIST_ROW_FILL, cursor, fill)
        if fill:
            fail('%s: the row fill (record $%06X) draws %d cells in row %d: it cuts the box open'
                 % (what, LIST_ROW_FILL, len(fill), k))
        p, c, r, a, st = cursor
        cursor = (p, c - (((u16(record) - 4 + width) & 0xFFFF) >> 1), r, a, st)
        row = []
        cursor = interpret(record, cursor, row)
        shown.append(row)
    if len(items) > top + rows:
        p, c, r, a, st = interpret(second, interpret(lead, cursor))
        interpret(LIST_MARK_BELOW, (p, c, r + rows - 1, a, st), marks)
    return box, shown, marks, len(items)


def inside(cells, box):
    """The cells of cells outside the inside of box."""
    plane, column, top, width, rows = box
    return [(p, c, r) for p, c, r in cells
            if p != plane or not column < c <= column + width or not top < r <= top + rows]


def on_frame(cells, box):
    """The cells of cells off the frame of box."""
    plane, column, top, width, rows = box
    return [(p, c, r) for p, c, r in cells
            if p != plane or not column <= c <= column + width + 1
            or not top <= r <= top + rows + 1
            or column < c <= column + width and top < r <= top + rows]


def check_list_boxes():
    for span, what in MENU_LISTS:
        for mask in LIST_MASKS.get(what, (0,)):
            box, _, _, count = list_box(span, what, mask)
            for top in sorted({0, max(0, count - box[4])}):
                check_list_box(span, what, mask, top)


def check_list_box(span, what, mask, top):
    box, shown, marks, _ = list_box(span, what, mask, top)
    plane, column, first, width, rows = box
    if mask or top:
        what = '%s (mask $%04X, from item %d on)' % (what, mask, top)
    if column + width + 1 >= VIEW_COLUMNS or first + rows + 1 >= VIEW_ROWS:
        fail('%s: its box (columns %d-%d, rows %d-%d) leaves the view'
             % (what, column, column + width + 1, first, first + rows + 1))
    off = on_frame(marks, box)
    if off:
        fail('%s: the marks of more items draw at %s, off the box\'s frame (columns %d-%d, '
             'rows %d-%d)' % (what, ' '.join('(%s, %s)' % cell[1:] for cell in off[:4]),
                              column, column + width + 1, first, first + rows + 1))
    for k, cells in enumerate(shown):
        out = inside(cells, box)
        wrong = {r for _, _, r in cells} - {first + 1 + k}
        if out or wrong:
            fail('%s: row %d draws at %s, not on the box\'s row %d inside columns %d-%d '
                 '(the box at column %d, row %d, plane %d)'
                 % (what, k, ' '.join('(%s, %s)' % cell[1:] for cell in (out or cells)[:4]),
                    first + 1 + k, column + 1, column + width, column, first, plane))
        middle = 2 * column + width + 1  # twice the box's middle
        if cells and abs(cells[0][1] + cells[-1][1] - middle) > 1:
            fail('%s: row %d from column %d to %d, not centred in the box (columns %d-%d)'
                 % (what, k, cells[0][1], cells[-1][1], column + 1, column + width))


def box_inside_colours():
    """The colours of the box frame's inside tile."""
    inside = BOX_TILES + 2 + 32
    return {cart_words.rom[inside + n] >> s & 15 for n in range(32) for s in (0, 4)}


def check_boxed_letters():
    colours = box_inside_colours()
    for maps, what in BOXED_FONT_COLOUR_MAPS:
        for at in maps:
            if {cart_words.mapped_colour(at, 0)} != colours:
                fail('%s: font colour map $%06X: the letters\' background in colour %d, the '
                     'boxes\' inside in %s: what lies behind a box shows between the letters'
                     % (what, at, cart_words.mapped_colour(at, 0), sorted(colours)))


def check_page_lines():
    """The option and time-out pages draw their box of the menu's size where
    the pause list's entries leave the cursor: on the list's box, the team's
    name centred on its middle, their lines inside it."""
    box = list_box(PAUSE_LIST, 'pause menu list')[0]
    plane, column, top, width, rows = box
    for record, _ in menu_items(PAUSE_LIST, 'pause menu list'):
        if interpret(record, ENTRIES[0])[1:3] != (column, top):
            fail('pause menu list: entry $%06X leaves the cursor off its box\'s top left '
                 '(column %d, row %d), where the pages draw theirs' % (record, column, top))
    if 2 * column + width + 1 != 2 * PAGE_NAME_CENTRE:
        fail('pause menu list: its box (columns %d-%d) is not centred on column %d, where the '
             'pages centre the team\'s name' % (column, column + width + 1, PAGE_NAME_CENTRE))
    below = (plane, column, top + rows + 2, 0, 0)  # the box moves the cursor below it
    for first, line, states in PAGE_LINES:
        name = interpret(first, below)
        if not top < name[2] <= top + rows:
            fail('page record $%06X: the team\'s name on row %d, outside the box (rows %d-%d)'
                 % (first, name[2], top + 1, top + rows))
        cells = []
        cursor = interpret(line, name, cells)
        if states:
            for at in (states, states + u16(states)):
                interpret(at, cursor, cells)
        else:
            # the number left, one cell, and the simple printer's record behind it
            end = simple_print(TIME_OUT_SUFFIX, (cursor[0], cursor[1] + 1, cursor[2]))
            cells += [(cursor[0], c, cursor[2]) for c in range(cursor[1], end[1])]
        out = inside(cells, box)
        if out:
            fail('page record $%06X: its line draws at %s, outside the page\'s box (columns '
                 '%d-%d, rows %d-%d)' % (line, ' '.join('(%s, %s)' % c[1:] for c in out[:4]),
                                          column + 1, column + width, top + 1, top + rows))


def check_pause_pages():
    items = menu_items(PAUSE_LIST, 'pause menu list')
    handlers = dict(enumerate(handler for _, handler in items))
    for index, handler in PAUSE_PAGES.items():
        if handlers.get(index) != handler:
            fail('pause menu list: entry %d leads to $%06X, not the page at $%06X'
                 % (index, handlers.get(index, 0), handler))
    # (on the menu's plane, whichever that is)
    boxes = {interpret(record, cursor)[1:3] for record, _ in items for cursor in ENTRIES}
    if len(boxes) != 1:
        fail('pause menu list: its entries leave the cursor at different places (column, '
             'row): %s' % sorted(boxes, key=str))
    for at, length in PAGE_RECORDS + TEAM_SLOT_RECORDS + TEAM_SLOT_HEADINGS:
        if u16(at) != length:
            fail('page record $%06X: length %d, not the %d bytes up to the code behind it'
                 % (at, u16(at), length))
    for at, _ in TEAM_SLOT_RECORDS:
        plane, column, row = place(at, 'team slot page record')
        if column >= 128 or row >= VIEW_ROWS:
            fail('team slot page record $%06X: column %d row %d' % (at, column, row))
    attributes = {interpret(TEAM_SLOT_STRIP, cursor)[3] for cursor in ENTRIES}
    if attributes != {TEAM_SLOT_STRIP_LINE}:
        fail('team slot page: the team picture\'s strip (record $%06X) in palette line(s) %s, '
             'not the line %d the page loads from the picture'
             % (TEAM_SLOT_STRIP, sorted(attributes), TEAM_SLOT_STRIP_LINE))
    names = [SLOT_NAMES]
    for _ in range(2):
        names.append(names[-1] + u16(names[-1]))
    name_width = max(u16(at) - 2 for at in names)
    for at, _ in TEAM_SLOT_HEADINGS:
        plane, column, row = place(at, 'selection slot page heading')
        if plane != PLANE_A or column + name_width > VIEW_COLUMNS or row >= VIEW_ROWS:
            fail('selection slot page heading $%06X with the slot name: plane %d column %d '
                 'row %d, out of the view' % (at, plane, column, row))
    items = menu_items(TEAM_SLOT_LIST, 'team slot page list')
    for index, handler in TEAM_SLOT_HANDLERS.items():
        if index >= len(items) or items[index][1] != handler:
            fail('team slot page list: entry %d does not lead to $%06X' % (index, handler))
    panel = place(TEAM_SLOT_PANEL, 'team slot page panel')
    for record, _ in items:
        if place(record, 'team slot page entry $%06X' % record) != panel:
            fail('team slot page list: entry $%06X does not leave the cursor at the panel '
                 '(plane %d, column %d, row %d), where the second side\'s slots clear it'
                 % ((record,) + panel))


def check_interval_screen():
    at, width, height = INTERVAL_BOX
    plane, column, row = place(at, 'interval screen box')
    x, y, text_width, text_height = INTERVAL_TEXT_BOX
    if not (column < x and column + width - 1 >= x + text_width and row < y and
            row + height - 1 >= y + text_height):
        fail('interval screen: the %d x %d box at column %d row %d (record $%06X) does not '
             'frame the typed text\'s %d x %d cells at column %d row %d'
             % (width, height, column, row, at, text_width, text_height, x, y))
    view = 32 if layout(FRONT_END_LAYOUT)[3] else VIEW_COLUMNS
    if column + width > view:
        fail('interval screen: the box at column %d runs past the %d-column view'
             % (column, view))
    after = interpret(INTERVAL_AFTER_BOX, (plane, column, row + height, 0, 0))
    if after[0] != plane:
        fail('interval screen: the record $%06X behind the box moves the typed text to '
             'plane %d, off the box\'s plane %d' % (INTERVAL_AFTER_BOX, after[0], plane))
    at, clear_width, clear_height = INTERVAL_CLEARING
    clear_plane, clear_column, clear_row = place(at, 'interval screen clearing')
    if (clear_plane != plane or clear_column > column or
            clear_column + clear_width < column + width or clear_row > row or
            clear_row + clear_height < row + height):
        fail('interval screen: the %d x %d clearing at plane %d column %d row %d (record '
             '$%06X) leaves some of the box at plane %d column %d row %d in the list\'s '
             'picture' % (clear_width, clear_height, clear_plane, clear_column, clear_row, at,
                          plane, column, row))


def check_season_notices():
    width, height = NOTICE_BOX
    for at in SEASON_NOTICES:
        for plane, column, row in NOTICE_BOX_PLACES:
            cells = []
            interpret(at, (plane, column, row + height, 0, 0), cells)
            if not cells:
                fail('season notice $%06X: no text' % at)
            outside = [c for c in cells if c[0] != plane or c[1] is None or c[2] is None or
                       not column < c[1] < column + width - 1 or
                       not row < c[2] < row + height - 1]
            if outside:
                fail('season notice $%06X: with its box at plane %d column %d row %d, %d of '
                     'its characters land outside the box, the first at plane %s column %s '
                     'row %s' % ((at, plane, column, row, len(outside)) + outside[0]))


# The pre-game sequence (the field picture's slide, the call of the coin
# toss, the toss, the team that won it, the kick-off choices): the records
# placing its drawings on plane A, as (record, length, the drawing that
# follows it), and those placing the field picture on plane B, with the
# column each starts at.
PREGAME_LAYOUT = 0x013928
CALL_PICTURE, CALL_BOXES, COIN_PICTURE = 0x16C814, 0x170D1C, 0x16DCEE
KICKOFF_BANNER, TOSS_STRIP = 0x1743D0, 0x179FFE
CALL_COLUMNS, CALL_ROWS, CALL_COIN = 29, 14, 8
CALL_BOX_ROWS, CALL_BOX_COLUMNS = 11, 19
COIN_FRAMES, COIN_ROWS = 16, 11
PREGAME_DRAWINGS = (
    (0x0139CC, 8, 'clearing'), (0x013A66, 8, 'banner'), (0x013A9A, 8, 'toss strip'),
    (0x013B80, 8, 'call picture'), (0x013BB6, 8, 'call box'), (0x013BF4, 8, 'coin'),
    (0x013CF8, 8, 'prompt box'), (0x013DB6, 8, 'coin of the call'),
    (0x013DE8, 8, 'coin frame'), (0x013E34, 8, 'outcome clearing'),
    (0x013E70, 8, 'outcome'), (0x013ED4, 8, 'second clearing'), (0x013EF4, 8, 'second banner'),
    (0x013F22, 8, 'winner box'), (0x014020, 8, 'next side box'))
PREGAME_FIELD = ((0x0139EE, 'field palettes\' cell', 40), (0x013A2E, 'field picture', 40),
                 (0x013AD2, 'field picture\'s last columns', 80))
# The texts: the record placing the name, then the record behind the name.
PREGAME_NAMES = ((0x013D10, 0x013D34, 36, 'prompt box'), (0x013F3A, 0x013F6A, 20, 'winner box'),
                 (0x014038, 0x014068, 20, 'next side box'))
CHOICE_LIST = (0x0140D4, 0x014126)
CHOICE_HANDLERS = (0x013FEC, 0x013FF4, 0x014080, 0x014088)
FONT_TILES, BOX_TILES, ICON_TILES = 0x146E88, 0x0A8D10, 0x1486AC
SCROLLED_SCREENS = ((0x0129B8, 'scoreboard'), (0x014260, 'team comparison screen'))
REPORT_LAYOUT = 0x02493C
PANEL_TILES = 0x17CCA4
FIELD_PICTURE_TABLE = 0x01420C  # the first team's field picture, by its category


def picture_map(at):
    """(columns, rows, address of the first cell) of the resource at at."""
    m = at + u32(at + 4)
    return u16(m), u16(m + 2), m + 4


def check_pregame_sequence():
    check_field_layout(PREGAME_LAYOUT, 'pre-game sequence')
    for at, length, what in PREGAME_DRAWINGS:
        if u16(at) != length:
            fail('pre-game %s record $%06X: length %d, not %d' % (what, at, u16(at), length))
    places = {what: place(at, 'pre-game ' + what) for at, _, what in PREGAME_DRAWINGS}
    for at, what, column in PREGAME_FIELD:
        expect('pre-game ' + what, place(at, 'pre-game ' + what), (PLANE_B, column, 0))
    # The areas each drawing covers, from the map sizes the routines read.
    banner = picture_map(KICKOFF_BANNER)[:2]
    strip = picture_map(TOSS_STRIP)[:2]
    call = picture_map(CALL_PICTURE)
    boxes = picture_map(CALL_BOXES)
    coin = picture_map(COIN_PICTURE)
    if call[0] < CALL_COLUMNS + CALL_COIN or call[1] < CALL_ROWS:
        fail('call picture: map %d x %d; the call draws columns 0-%d and the coin of call 1 '
             'from column %d, %d rows' % (call[0], call[1], CALL_COLUMNS - 1, CALL_COLUMNS,
                                          CALL_ROWS))
    if boxes[0] != CALL_BOX_COLUMNS or boxes[1] < 3 * CALL_BOX_ROWS:
        fail('call boxes: map %d x %d, not %d columns (the toss clears %d) and three boxes of '
             '%d rows' % (boxes[0], boxes[1], CALL_BOX_COLUMNS, CALL_BOX_COLUMNS, CALL_BOX_ROWS))
    if coin[1] < COIN_FRAMES * COIN_ROWS:
        fail('spinning coin: map of %d rows, not the %d frames of %d rows'
             % (coin[1], COIN_FRAMES, COIN_ROWS))
    sizes = {'clearing': (40, 28), 'banner': banner, 'toss strip': strip,
             'call picture': (CALL_COLUMNS, CALL_ROWS), 'call box': (boxes[0], CALL_BOX_ROWS),
             'coin': (coin[0], COIN_ROWS), 'prompt box': (19, 5),
             'coin of the call': (CALL_COIN, CALL_ROWS), 'coin frame': (coin[0], COIN_ROWS),
             'outcome clearing': (CALL_BOX_COLUMNS, CALL_BOX_ROWS),
             'outcome': (CALL_BOX_COLUMNS, CALL_BOX_ROWS), 'second clearing': (40, 28),
             'second banner': banner, 'winner box': (18, 4), 'next side box': (18, 4)}
    areas = {}
    for what, (plane, column, row) in places.items():
        width, height = sizes[what]
        if plane != PLANE_A or column + width > VIEW_COLUMNS or row + height > VIEW_ROWS:
            fail('pre-game %s: plane %d columns %d-%d rows %d-%d, not on plane A in the view'
                 % (what, plane, column, column + width - 1, row, row + height - 1))
        areas[what] = (column, row, column + width, row + height)

    def inside(inner, outer):
        a, b = areas[inner], areas[outer]
        return b[0] <= a[0] and b[1] <= a[1] and a[2] <= b[2] and a[3] <= b[3]

    def apart(one, other):
        a, b = areas[one], areas[other]
        return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]
    for what, outer in (('toss strip', 'call picture'), ('call box', 'call picture'),
                        ('coin of the call', 'call picture'), ('outcome clearing', 'call box'),
                        ('outcome', 'call box'), ('coin frame', 'coin'), ('coin', 'coin frame')):
        if not inside(what, outer):
            fail('pre-game %s %s: not inside the %s %s, which it replaces'
                 % (what, areas[what], outer, areas[outer]))
    if places['coin of the call'] != places['call picture']:
        fail('pre-game coin of the call: not at the call picture\'s first column')
    for one, other in (('banner', 'call picture'), ('call picture', 'coin'),
                       ('call picture', 'prompt box'), ('coin', 'prompt box'),
                       ('banner', 'winner box'), ('coin of the call', 'call box')):
        if not apart(one, other):
            fail('pre-game %s %s and %s %s overlap' % (one, areas[one], other, areas[other]))
    if areas['winner box'] != areas['next side box']:
        fail('pre-game: the next side\'s box %s does not cover the winner\'s %s'
             % (areas['next side box'], areas['winner box']))
    # The names and the texts behind them: inside their box, with letters.
    for name_at, text_at, length, box in PREGAME_NAMES:
        if u16(text_at) != length:
            fail('pre-game record $%06X: length %d, not %d' % (text_at, u16(text_at), length))
        plane, column, row = place(name_at, 'pre-game name in the ' + box)
        left, top, right, bottom = areas[box]
        if not (left + 4 <= column <= right - 4 and top < row < bottom - 1):
            fail('pre-game name in the %s: centred on column %d row %d, not inside the box %s'
                 % (box, column, row, areas[box]))
        cells = []
        interpret(text_at, (plane, column, row, 0, 0), cells)
        if not cells:
            fail('pre-game record $%06X behind the name in the %s: no text' % (text_at, box))
        for plane, column, row in cells:
            if (plane != PLANE_A or not left < column < right - 1 or not top < row < bottom - 1
                    or row == place(name_at, box)[2]):
                fail('pre-game record $%06X: a letter at column %d row %d, not inside the %s '
                     '%s below the name' % (text_at, column, row, box, areas[box]))
    # The choice list: four entries, two to each pair's handlers, none blank.
    items = menu_items(CHOICE_LIST, 'kick-off choice list')
    if [handler for _, handler in items] != list(CHOICE_HANDLERS):
        fail('kick-off choice list: entries lead to %s' % ', '.join(
            '$%06X' % h for _, h in items))
    for at, _ in items:
        if not cart_words.rom[at + 2:at + u16(at)].strip(b' \0'):
            fail('kick-off choice list: entry $%06X is blank' % at)
    # The tiles the sequence loads before its pictures, stacked from tile 1,
    # stay below plane A (the cells' tables begin there).
    tiles = 1 + u16(ICON_TILES) + u16(PANEL_TILES) + u16(BOX_TILES) + 2 * u16(FONT_TILES)
    width, height, first = picture_map(u32(FIELD_PICTURE_TABLE))
    tiles += len({u16(first + 2 * (width * y + x)) & 0x7FF for y in range(height)
                  for x in range(40)})
    tiles += u16(KICKOFF_BANNER + 8)
    tiles += u16(CALL_PICTURE + 8)
    width, _, first = boxes
    bands = [{u16(first + 2 * (width * y + x)) & 0x7FF for y in range(n, n + CALL_BOX_ROWS)
              for x in range(width)} for n in (0, CALL_BOX_ROWS, 2 * CALL_BOX_ROWS)]
    if max(len(b) for b in bands[1:]) > len(bands[0]):
        fail('call boxes: an outcome uses %d tiles, the call box %d: the toss reloads them '
             'over the spinning coin\'s' % (max(len(b) for b in bands[1:]), len(bands[0])))
    tiles += len(bands[0]) + u16(COIN_PICTURE + 8)
    if tiles > layout(PREGAME_LAYOUT)[0] // 32:
        fail('pre-game sequence: %d tiles run into plane A' % tiles)
    # The screens that fill 40 x 28 cells and scroll plane B by 320 pixels
    # as the sequence does (the scoreboard, the team comparison screen) have
    # its layout; the crash report the 40-cell screen.
    for at, what in SCROLLED_SCREENS:
        check_field_layout(at, what)
    if layout(REPORT_LAYOUT)[3]:
        fail('crash report: its layout chooses the 32-cell screen')
    check_tables(REPORT_LAYOUT, 'crash report')


def check_season_mode_texts():
    for at in SEASON_MODE_TEXTS:
        cells = []
        interpret(at, (PLANE_A, MODE_COLUMN, 2, 0, 0), cells)
        letters = [p for p in range(at + 2, at + u16(at)) if 0x20 < cart_words.u8(p) < 0x80]
        if not letters:
            fail('set-up menu mode line text $%06X prints nothing' % at)
        if any(c[1] is None or c[1] >= MODE_LINE_END for c in cells):
            fail('set-up menu mode line text $%06X runs past column %d' % (at, MODE_LINE_END))


def run():
    check_setup_menu()
    check_front_end()
    check_field_scene()
    check_pause_menu()
    check_record_page()
    check_inset_band()
    check_round_screen()
    check_bracket_screen()
    check_selection_screen()
    check_game_situation()
    check_cursor_sprites()
    check_entry_pictures()
    check_pause_pages()
    check_list_boxes()
    check_boxed_letters()
    check_page_lines()
    check_interval_screen()
    check_season_notices()
    check_pregame_sequence()
    check_season_mode_texts()
    return ('the front end, the presentation after the final, the field scene and the pre-game '
            'sequence are laid out for the 40-cell screen; the set-up menu, the '
            'controller set-up, the pause menu, the record page, the inset views\' band, the round '
            'screen, the bracket screen, the selection screen with its game situation and the '
            'selection slot page place their drawings themselves; so does the pre-game sequence; '
            'the selection cursor\'s frames and the entries\' pictures show; the pause menu\'s '
            'list leads to its pages, whose records place their drawings; the list-menu '
            'service\'s lists sit in their boxes under every mask, their letters on the boxes\' '
            'colour, and so do the option and time-out pages\' lines; '
            'the restart\'s closing types a text that fits its box; '
            'the interval screen\'s box frames its typed text and is cleared before its list; the '
            'season notices print inside their box; the mode line shows the season\'s next game')


if __name__ == '__main__':
    CHECK.main(__doc__, run)
