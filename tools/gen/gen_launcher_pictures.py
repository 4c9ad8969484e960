#!/usr/bin/env python3
"""Draws the launcher's pictures in the Genesis theme's colours.

    gen_launcher_pictures.py OUT_DIR

Writes into OUT_DIR (the assets' img folder): the verdict marks
verdict_ok/warn/bad/none.tga, the memory card memcard.tga, the default box
art boxart.tga, the brand marks brand_genesis.tga and brand_mark.tga, the pad
pictures pad_genesis.tga and pad.tga, the cartridge pictures cart_*.tga and
the flag sheet flags.png (26 x 26 cells, one per letter pair; only the cells
of the flags drawn here hold pixels, the others stay transparent so that
those flags come from the colour emoji font).

Every picture is made of a few shapes given as signed distance functions and
drawn with one pixel of smoothing at their edges; TGA files are 32-bit,
uncompressed and stored top row first. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib

# The Genesis theme (launcher/shell/kit/widgets/theme.cpp), as 0..255 RGB.
BACKGROUND = (9, 12, 19)
BACKGROUND2 = (15, 21, 33)
PANEL = (17, 24, 38)
CONTROL = (21, 29, 45)
BORDER = (38, 52, 76)
ACCENT = (23, 162, 230)
ACCENT_DIM = (14, 115, 179)
TEXT = (233, 237, 245)
MUTED = (127, 139, 164)
GOOD = (70, 227, 155)
WARN = (245, 178, 60)
BAD = (235, 87, 87)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Canvas:
    """Straight-alpha RGBA pixels, composited source over destination."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        base = (0.0, 0.0, 0.0, 0.0) if fill is None else tuple(c / 255.0 for c in fill) + (1.0,)
        self.px = [list(base) for _ in range(w * h)]

    def shape(self, sdf, colour, box=None, alpha=1.0):
        """Fills where sdf(x, y) < 0; box (x0, y0, x1, y1) bounds the work."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        r, g, b = (c / 255.0 for c in colour)
        for y in range(y0, y1):
            row = y * self.w
            for x in range(x0, x1):
                cover = 0.5 - sdf(x + 0.5, y + 0.5)
                if cover <= 0.0:
                    continue
                a = min(cover, 1.0) * alpha
                d = self.px[row + x]
                out_a = a + d[3] * (1.0 - a)
                if out_a <= 0.0:
                    continue
                k = d[3] * (1.0 - a)
                d[0] = (r * a + d[0] * k) / out_a
                d[1] = (g * a + d[1] * k) / out_a
                d[2] = (b * a + d[2] * k) / out_a
                d[3] = out_a

    def bytes_rgba(self):
        out = bytearray()
        for p in self.px:
            out += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in p)
        return bytes(out)


# Signed distance functions (negative inside), in pixels.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2.0


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return f


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1.0

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2.0

    return f


def polygon(points):
    """A convex polygon, its points in either order."""
    edges = []
    n = len(points)
    mx = sum(p[0] for p in points) / n
    my = sum(p[1] for p in points) / n
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        nx, ny = by - ay, ax - bx
        length = math.hypot(nx, ny) or 1.0
        nx, ny = nx / length, ny / length
        if (mx - ax) * nx + (my - ay) * ny > 0:  # outward normals only
            nx, ny = -nx, -ny
        edges.append((ax, ay, nx, ny))
    return lambda x, y: max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)


def ellipse(cx, cy, rx, ry):
    k = min(rx, ry)
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * k


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def minus(f, g):
    return lambda x, y: max(f(x, y), -g(x, y))


def shade(colour, k):
    return tuple(max(0, min(255, int(round(c * k)))) for c in colour)


# Writers.
def write_tga(path, canvas):
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, canvas.w, canvas.h, 32, 0x28)
    rgba = canvas.bytes_rgba()
    bgra = bytearray(len(rgba))
    bgra[0::4], bgra[1::4], bgra[2::4], bgra[3::4] = rgba[2::4], rgba[1::4], rgba[0::4], rgba[3::4]
    with open(path, 'wb') as f:
        f.write(header + bytes(bgra))


def write_png(path, canvas):
    rgba = canvas.bytes_rgba()
    stride = canvas.w * 4
    raw = b''.join(b'\x00' + rgba[y * stride:(y + 1) * stride] for y in range(canvas.h))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


# The pictures.
def verdict(kind):
    s = 64
    c = Canvas(s, s)
    colour = {'ok': GOOD, 'warn': WARN, 'bad': BAD, 'none': MUTED}[kind]
    if kind == 'warn':
        body = polygon([(32, 5), (60, 56), (4, 56)])
        c.shape(lambda x, y: body(x, y) - 3.0, colour)
        c.shape(segment(32, 22, 32, 38, 6), BACKGROUND)
        c.shape(circle(32, 47, 3.6), BACKGROUND)
        return c
    c.shape(circle(32, 32, 28), colour)
    c.shape(ring(32, 32, 24, 2), shade(colour, 1.15), alpha=0.5)
    if kind == 'ok':
        c.shape(union(segment(19, 33, 28, 42, 7), segment(28, 42, 45, 22, 7)), BACKGROUND)
    elif kind == 'bad':
        c.shape(union(segment(21, 21, 43, 43, 7), segment(43, 21, 21, 43, 7)), BACKGROUND)
    else:
        c.shape(segment(20, 32, 44, 32, 7), BACKGROUND)
    return c


def memcard():
    c = Canvas(80, 100)
    body = minus(rounded_rect(6, 4, 74, 96, 7), polygon([(58, 0), (80, 0), (80, 22)]))
    c.shape(body, CONTROL)
    c.shape(lambda x, y: abs(body(x, y) + 1.5) - 1.5, ACCENT)
    c.shape(rounded_rect(16, 18, 64, 52, 4), ACCENT_DIM)
    c.shape(rounded_rect(20, 22, 60, 48, 3), shade(ACCENT, 1.1))
    for i in range(7):
        x = 16 + i * 7
        c.shape(rounded_rect(x, 70, x + 4, 88, 1.5), WARN)
    return c


def football(c, cx, cy, rx, ry, colour, lace):
    c.shape(ellipse(cx, cy, rx, ry), colour, (cx - rx, cy - ry, cx + rx, cy + ry))
    c.shape(segment(cx - rx * 0.45, cy, cx + rx * 0.45, cy, max(1.5, ry * 0.12)), lace,
            (cx - rx, cy - ry, cx + rx, cy + ry))
    for i in range(-2, 3):
        x = cx + i * rx * 0.15
        c.shape(segment(x, cy - ry * 0.25, x, cy + ry * 0.25, max(1.2, ry * 0.1)), lace,
                (x - 4, cy - ry, x + 4, cy + ry))


def boxart():
    w, h = 300, 420
    c = Canvas(w, h, BACKGROUND2)
    # A field seen from above: yard lines under a dark sky band.
    c.shape(polygon([(0, 170), (w, 150), (w, h), (0, h)]), (18, 58, 44))
    for i in range(7):
        y = 190 + i * 34
        c.shape(segment(0, y + 6 - i, w, y - 10 + i, 2.5), (64, 112, 88), (0, y - 20, w, y + 20))
    c.shape(rounded_rect(0, 0, w, 120, 0), PANEL, (0, 0, w, 120))
    c.shape(segment(0, 120, w, 120, 4), ACCENT, (0, 110, w, 130))
    football(c, 150, 250, 82, 48, (150, 82, 44), WHITE)
    c.shape(lambda x, y: abs(rounded_rect(6, 6, w - 6, h - 6, 10)(x, y)) - 2.0, ACCENT_DIM)
    # Three chevrons in the title band instead of lettering.
    for i in range(3):
        x = 96 + i * 40
        c.shape(union(segment(x, 40, x + 18, 60, 8), segment(x + 18, 60, x, 80, 8)),
                shade(ACCENT, 1.0 - 0.2 * i), (x - 8, 30, x + 30, 90))
    return c


def brand(w, h):
    c = Canvas(w, h)
    c.shape(rounded_rect(1, 1, w - 1, h - 1, h * 0.22), ACCENT_DIM)
    c.shape(rounded_rect(4, 4, w - 4, h - 4, h * 0.18), ACCENT)
    football(c, w / 2.0, h / 2.0, w * 0.30, h * 0.26, BACKGROUND, WHITE)
    return c


def pad(w=480, h=300):
    c = Canvas(w, h)
    body = union(circle(w * 0.25, h * 0.5, h * 0.40), circle(w * 0.75, h * 0.5, h * 0.40),
                 rounded_rect(w * 0.25, h * 0.16, w * 0.75, h * 0.80, 30))
    c.shape(body, CONTROL)
    c.shape(lambda x, y: abs(body(x, y) + 2.0) - 2.0, BORDER)
    # D-pad.
    dx, dy, arm = w * 0.25, h * 0.5, h * 0.17
    c.shape(union(rounded_rect(dx - arm, dy - arm * 0.36, dx + arm, dy + arm * 0.36, 5),
                  rounded_rect(dx - arm * 0.36, dy - arm, dx + arm * 0.36, dy + arm, 5)), PANEL)
    c.shape(circle(dx, dy, arm * 0.2), BORDER)
    # Start.
    c.shape(rounded_rect(w * 0.46, h * 0.62, w * 0.54, h * 0.68, 6), MUTED)
    # X Y Z above, A B C below, on a slant.
    r = h * 0.065
    for row, colour in ((0, MUTED), (1, ACCENT)):
        for i in range(3):
            bx = w * 0.63 + i * w * 0.085
            by = h * (0.40 + row * 0.20) - i * h * 0.04
            c.shape(circle(bx, by, r + 2), BORDER, (bx - r - 4, by - r - 4, bx + r + 4, by + r + 4))
            c.shape(circle(bx, by, r), colour, (bx - r - 2, by - r - 2, bx + r + 2, by + r + 2))
    return c


def cart(colour):
    c = Canvas(64, 80)
    shell = minus(rounded_rect(4, 2, 60, 78, 5), rounded_rect(20, 70, 44, 90, 3))
    c.shape(shell, colour if colour else CONTROL)
    c.shape(lambda x, y: abs(shell(x, y) + 1.0) - 1.0, BORDER)
    c.shape(rounded_rect(12, 12, 52, 48, 3), PANEL if colour else BACKGROUND2)
    for i in range(4):
        c.shape(segment(12, 56 + i * 3.5, 52, 56 + i * 3.5, 1.2), shade(colour or BORDER, 0.7))
    return c


def flags():
    cw, ch = 30, 20
    sheet = Canvas(cw * 26, ch * 26)

    def cell(code):
        return (ord(code[0]) - 65) * 26 + (ord(code[1]) - 65)

    def stripes(code, colours, vertical):
        i = cell(code)
        x0, y0 = (i % 26) * cw, (i // 26) * ch
        n = len(colours)
        for k, colour in enumerate(colours):
            if vertical:
                box = (x0 + cw * k / n, y0, x0 + cw * (k + 1) / n, y0 + ch)
            else:
                box = (x0, y0 + ch * k / n, x0 + cw, y0 + ch * (k + 1) / n)
            sheet.shape(rounded_rect(box[0] - 0.5, box[1] - 0.5, box[2] + 0.5, box[3] + 0.5, 0),
                        colour, box)
        return x0, y0

    def nordic(code, field, cross, inner=None):
        x0, y0 = stripes(code, [field], False)
        box = (x0, y0, x0 + cw, y0 + ch)
        sheet.shape(segment(x0, y0 + ch / 2, x0 + cw, y0 + ch / 2, 5), cross, box)
        sheet.shape(segment(x0 + 11, y0, x0 + 11, y0 + ch, 5), cross, box)
        if inner:
            sheet.shape(segment(x0, y0 + ch / 2, x0 + cw, y0 + ch / 2, 2.2), inner, box)
            sheet.shape(segment(x0 + 11, y0, x0 + 11, y0 + ch, 2.2), inner, box)

    red, white, blue, green, yellow, black = ((206, 17, 38), (255, 255, 255), (0, 56, 147),
                                              (0, 146, 70), (252, 209, 22), (0, 0, 0))
    stripes('FR', [blue, white, red], True)
    stripes('IT', [green, white, red], True)
    stripes('IE', [(22, 155, 98), white, (255, 136, 62)], True)
    stripes('BE', [black, yellow, red], True)
    stripes('DE', [black, red, (255, 206, 0)], False)
    stripes('NL', [red, white, blue], False)
    stripes('RU', [white, blue, red], False)
    stripes('AT', [red, white, red], False)
    stripes('HU', [red, white, green], False)
    stripes('PL', [white, red], False)
    stripes('UA', [(0, 87, 183), (255, 215, 0)], False)
    stripes('EE', [(0, 114, 206), black, white], False)
    stripes('LT', [(253, 185, 19), (0, 106, 68), (193, 39, 45)], False)
    stripes('CO', [yellow, yellow, blue, red], False)
    nordic('SE', (0, 106, 167), (254, 204, 0))
    nordic('FI', white, (0, 47, 108))
    nordic('DK', (200, 16, 46), white)
    nordic('NO', (186, 12, 47), white, (0, 32, 91))
    x0, y0 = stripes('JP', [white], False)
    sheet.shape(circle(x0 + cw / 2, y0 + ch / 2, 6), (188, 0, 45), (x0, y0, x0 + cw, y0 + ch))
    x0, y0 = stripes('CH', [(218, 41, 28)], False)
    box = (x0, y0, x0 + cw, y0 + ch)
    sheet.shape(union(rounded_rect(x0 + 9, y0 + 8, x0 + 21, y0 + 12, 0),
                      rounded_rect(x0 + 13, y0 + 4, x0 + 17, y0 + 16, 0)), white, box)
    return sheet


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    pictures = {
        'verdict_ok.tga': verdict('ok'),
        'verdict_warn.tga': verdict('warn'),
        'verdict_bad.tga': verdict('bad'),
        'verdict_none.tga': verdict('none'),
        'memcard.tga': memcard(),
        'boxart.tga': boxart(),
        'brand_genesis.tga': brand(96, 64),
        'brand_mark.tga': brand(88, 66),
        'pad_genesis.tga': pad(),
        'pad.tga': pad(),
        'cart_empty.tga': cart(None),
        'cart_red.tga': cart(BAD),
        'cart_blue.tga': cart(ACCENT),
        'cart_yellow.tga': cart(WARN),
        'cart_green.tga': cart(GOOD),
    }
    for name, canvas in pictures.items():
        write_tga(os.path.join(out, name), canvas)
    write_png(os.path.join(out, 'flags.png'), flags())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
