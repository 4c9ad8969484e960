"""PNG pictures for the scripted runs' checks: one reader and one writer of
8-bit RGB (and, read, RGBA) PNG files without interlacing, as the program's
screenshots and the golden pictures are."""
import struct
import zlib

SIGNATURE = b'\x89PNG\r\n\x1a\n'


def read(path):
    """(width, height, rows) of the PNG at path, each row a list of
    (r, g, b); an alpha channel is dropped."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        raise ValueError('%s is not a PNG file' % path)
    at, packed, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            packed += body
        at += 12 + length
    if header is None:
        raise ValueError('%s: no IHDR chunk' % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError('%s: only 8-bit RGB(A) without interlacing is read' % path)
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(packed)
    rows, previous, at = [], bytearray(width * step), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + width * step])
        at += 1 + width * step
        for x in range(len(line)):
            left = line[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))
                line[x] = (line[x] + near[2]) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, len(line), step)])
        previous = line
    return width, height, rows


def write(path, width, height, rows):
    """Writes rows of (r, g, b) as a compressed 8-bit RGB PNG."""
    raw = b''.join(b'\0' + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, 'wb') as f:
        f.write(SIGNATURE +
                chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
