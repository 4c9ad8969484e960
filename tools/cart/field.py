"""The field scene's display: the strip's painters and shade table, the
banner kinds, the inset-view picture, the scenery's end, the field's
colours and plane rows, its VDP layout, the ground's stripes and the
backdrop."""

from game_map import rom
from image import LETTER, blank_canvas, fill_rect, palette, tiled_picture, tiles_of
from teams import TEAM_COLOUR_INDICES

# The inline record behind the slot-reset banner screen's simple-printer
# call: the band of the inset views (drawn at the cursor) on plane A from
# the top left, under the overlay's unscrolled lines. Left as spaces, the
# cursor stayed where the last text had put it (plane B, behind the field
# on plane A), and the band's fill did not show. A position command (the
# negated plane code: 1, plane A, attribute 0), its column and row, a pad.
INSET_BAND_PLACE = (0x02288A, (0x100 - 1, 0, 0, 0))

# The field strip's row painters by painter offset, for ordinary rows and
# for the first row of a band (the shade list is built there and painted in
# the rows above), and a shade table of one entry that ends it.
ROW_PAINTERS = (rom.kRowPainterTable, (0x022A96, 0x0229E0, 0x0229AA, 0x022A82, 0x022A40))
BAND_START_PAINTERS = (rom.kBandStartPainterTable,
                       (0x022A96, 0x0229E0, 0x0229AA, 0x022A82, 0x022A0C))
SHADE_TABLE = (rom.kShadeTable, (500, 0x2222))

# The banner kinds' screen routines: the framed panel for the messages and
# the scores, then the picture screen and the four overlay screens. Kind 1,
# which the passer's look for a receiver and the marked passer's C put up,
# is the inset-view screen: its views show the play's three receivers, and
# while it is up the passer's pad picks one of them with A, B or C.
BANNER_KINDS = (rom.kBannerKindTable, (0x0225D4, 0x022880, 0x0225D4, 0x0226C4, 0x022784,
                                       0x0227F6, 0x02283E, 0x022880, 0x0225D4, 0x0225D4,
                                       0x0225D4, 0x0225D4))
# The inset-view screen's picture (its map from the text cursor, its tiles
# from the picture tile base, no palette): a band of 40 x 10 cells behind
# the three views, which stand 104 pixels apart and 112 wide, with a rule
# between them and under them. Its first two tiles are the position
# markers the views draw over it: the across marker (a short upright bar)
# and the depth marker (a short level bar); then the band's fill, the rule
# between two views and the rule under them. The animation frames' slots
# follow its tiles.
INSET_MAP = (40, 10)
INSET_RULES = (13, 26)  # the columns of the rules between the views
INSET_FILL, INSET_RULE = 14, 15  # colours of the field scene's line 0
# The field-side scenery list: its first entry stands beyond every scroll
# position, so that both scans stop there.
SCENERY_END = rom.kSceneryListBase + 12
FAR_ALONG = 0x7FFF
# The field's 28 plane rows: both edge pairs of each row's left half well
# inside the row buffer.
FIELD_ROWS = (rom.kFieldRows, 28, (20, 10))

# The field scene's colours: its four palette lines and the fixed line of
# the third category, a pair of lines and a colour word per team colour
# index.
FIELD_PALETTES = ((rom.kPaletteLines, 4), (rom.kFixedPalette, 1))


def inset_picture(img):
    """The inset-view screen's picture at INSET_PICTURE: five tiles at +10,
    the map behind them, then its palette lines (which the screen does not
    load)."""
    r = rom.kSlotResetPicture
    marks = [blank_canvas(8, 8) for _ in range(5)]
    fill_rect(marks[0], 3, 1, 4, 6, LETTER)                 # across marker
    fill_rect(marks[1], 1, 3, 6, 4, LETTER)                 # depth marker
    for n in (2, 3, 4):
        fill_rect(marks[n], 0, 0, 7, 7, INSET_FILL)
    fill_rect(marks[3], 0, 0, 0, 7, INSET_RULE)             # between two views
    fill_rect(marks[4], 0, 7, 7, 7, INSET_RULE)             # under them
    width, height = INSET_MAP
    at = tiled_picture(img, r, [tiles_of(c) for c in marks], width, height, [
        4 if y == height - 1 else 3 if x in INSET_RULES else 2
        for y in range(height) for x in range(width)])
    palette(img, r + at, 4, r >> 4)
# The field scene's VDP layout: planes of 128 x 32 cells (the background
# build writes 128 cells a row, its left half and the mirror), plane A at
# $8000, plane B at $A000, the window at $C000, the sprite table at $D000
# and the horizontal-scroll table at $D400, all clear of the scene's tiles
# and of the marker numbers' twelve tiles at 2035-2046 ($FE60-$FFDF) with
# the blank tile 2047 behind them; the 40-cell screen, which the scene is
# laid out for (the field's mirror axis, the kicker's aiming marks and the
# inset views stand about screen pixel 160, view 2 reaches pixel 320).
FIELD_LAYOUT = (0x022BE6, (0xD400, 0xD000, 0x8000, 0xA000, 0xC000, 7, 32, 0, 0))
GOAL_LINE, END_LINE = 400, 480



# The field's ground, painted into the tile strip by band: grass (colour 3
# of the field's palette line) between the goal lines with a dark line every
# ten yards, the end zones in the first team's colour (the painter of kind
# 4 paints colour 13, which the scene's palette set-up makes that colour),
# nothing beyond the end lines. The pattern long of every row group is
# grass; a row's masks cut the first edge pair's outer cell to its right
# half (the sideline) and leave the other runs whole.
GRASS, END_ZONE, EMPTY = 0, 4, 12   # painter offsets
ROW_PATTERNS = (rom.kRowPatternTable, 7, 0x33333333)
SIDELINE_MASK = 0x0000FFFF


def stripe_kind(k):
    along = 8 * k - 520
    if along >= END_LINE or along < -END_LINE:
        return EMPTY
    if along >= GOAL_LINE or along < -GOAL_LINE:
        return END_ZONE
    return EMPTY if along % 80 == 0 else GRASS


def ground(img):
    kinds = rom.kStripeKindTable
    img.data[kinds:kinds + 148] = bytes(stripe_kind(k) for k in range(148))
    at, groups, pattern = ROW_PATTERNS
    for g in range(groups):
        img.put32(at + 4 * g, pattern)
    for r in range(224):
        record = rom.kLowestRowMasks - 24 * (223 - r)  # 24 bytes a row
        for n, mask in enumerate((0xFFFFFFFF,) * 4 + (SIDELINE_MASK, 0xFFFFFFFF)):
            img.put32(record + 4 * n, mask)

# The field's backdrop on plane B, behind the field wherever the strip
# leaves plane A clear (beyond the end lines and the sidelines): its left
# half, which the background build writes with its mirror image behind it,
# so a half row of 64 cells fills a row of the 128-cell plane and the rows
# follow one another without re-addressing. The 28 rows from the plane's
# fifth row are the screen's (the field scrolls plane B down 32 lines).
# The top nine rows (the 72 lines that the crowd reaction slides sideways)
# are the stands: fans in shirts of several colours, the first team's
# among them, over the stand's shade; then a row of boards in the first
# team's colour; then grass in bands of two rows, the field's own green
# (colour 3) and a lighter one, beside the field. Behind the field (from
# the inner cell of the rows' first edge pair to the centre line) the
# grass rows are dark: the strip leaves its ten-yard lines clear, and they
# show dark there. Every pixel opaque, all on palette line 0 (the field
# set's line, the only one the scene loads from its own data), its tiles
# loaded at the backdrop's tile base from the resource's +8.
BACKDROP_MAP = (64, 28)
CROWD_ROWS, BOARD_ROWS = 9, 1
STAND, STEP, FACE = 8, 14, 11       # colours of line 0
FAN_SHIRTS = ((13, 6, 2, 15), (1, 13, 15, 12))
BOARD, BOARD_RIM = 13, 15
GRASS_SHADES = (3, 4)


def backdrop_tiles():
    """The backdrop's tiles: two of fans, the board, two shades of grass,
    the dark behind the field."""
    tiles = []
    for shirts in FAN_SHIRTS:
        c = blank_canvas(8, 8)
        fill_rect(c, 0, 0, 7, 7, STAND)
        for n, shirt in enumerate(shirts):
            x, y = 4 * (n % 2), 4 * (n // 2)
            fill_rect(c, x + 1, y, x + 2, y + 1, FACE)
            fill_rect(c, x, y + 2, x + 3, y + 2, shirt)
            fill_rect(c, x, y + 3, x + 3, y + 3, STEP)
        tiles.append(c)
    c = blank_canvas(8, 8)
    fill_rect(c, 0, 0, 7, 7, BOARD)
    fill_rect(c, 0, 0, 7, 0, BOARD_RIM)
    fill_rect(c, 2, 3, 5, 4, BOARD_RIM)
    fill_rect(c, 0, 7, 7, 7, STEP)
    tiles.append(c)
    for shade in GRASS_SHADES + (STEP,):
        c = blank_canvas(8, 8)
        fill_rect(c, 0, 0, 7, 7, shade)
        tiles.append(c)
    return tiles


def backdrop_cell(x, y):
    """The name-table word of the backdrop's cell at column x, row y."""
    if y < CROWD_ROWS:
        return (x // 2 + y) % 2 | (0x0800 if x % 3 == 0 else 0)
    if y < CROWD_ROWS + BOARD_ROWS:
        return 2
    if x > 62 - FIELD_ROWS[2][0]:
        return 5
    return 3 + (y - CROWD_ROWS - BOARD_ROWS) // 2 % 2


def backdrop(img):
    r = rom.kBackdrop
    assert not any(img.data[r:rom.kCallPicture])  # the next picture the game reads
    width, height = BACKDROP_MAP
    at = tiled_picture(img, r, [tiles_of(c) for c in backdrop_tiles()], width, height, [
        backdrop_cell(x, y) for y in range(height) for x in range(width)])
    palette(img, r + at, 1, FIELD_PALETTES[0][0] >> 4)
    assert r + at + 32 <= rom.kCallPicture


def field_tables(img):
    """The field strip's painters and shade table, the banner kinds, the
    scenery's end, the field's colours and plane rows."""
    for at, painters in (ROW_PAINTERS, BAND_START_PAINTERS):
        for n, painter in enumerate(painters):
            img.put32(at + 4 * n, painter)
    img.words(*SHADE_TABLE)
    at, kinds = BANNER_KINDS
    for n, routine in enumerate(kinds):
        img.put32(at + 4 * n, routine)
    img.words(SCENERY_END, (0, FAR_ALONG))
    for at, lines in FIELD_PALETTES:
        palette(img, at, lines, at >> 4)
    for n in range(TEAM_COLOUR_INDICES):
        img.put16(rom.kTeamColours + 2 * n, (0x246 * (n + 1)) & 0x0EEE)
    at, rows, pair = FIELD_ROWS
    for r in range(rows):
        img.words(at + 4 * r, pair)
