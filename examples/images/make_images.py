#!/usr/bin/env python3
"""Writes the small images the example scenes use: plain BMP and PNG files made from
colour formulas, so that they can be made again at any time (python3 make_images.py)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(name, width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b) with y = 0 the top row."""
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):  # BMP rows run bottom to top
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + data)


def png(name, width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# Sky box faces: a blue top, a darkening horizon for the four sides, a green ground.
bmp("sky_top.bmp", 8, 8, lambda x, y: (90, 140, 230))
bmp("sky_side.bmp", 16, 8, lambda x, y: (120 - 8 * y, 170 - 6 * y, 240 - 4 * y))
bmp("sky_bottom.bmp", 8, 8, lambda x, y: (40, 110 + 4 * ((x + y) % 2), 50))
# The dome: one wide image, sky above a band of haze.
png("dome.png", 32, 16, lambda x, y: (100 + 4 * y, 150 + 3 * y, 240, 255))
# A texture: a checker board whose dark squares are half transparent.
png("checker.png", 8, 8, lambda x, y: (230, 230, 230, 255) if (x // 2 + y // 2) % 2 == 0 else (60, 60, 60, 128))
# Marked sky box faces, one colour each, to see every face where it belongs: a white
# band along the image's top edge and a black square in its top-left corner show which
# way up and which way round a face is drawn.
FACES = {"top": (70, 110, 220), "bottom": (60, 140, 60), "left": (200, 80, 80),
         "right": (220, 200, 70), "front": (150, 90, 200), "back": (80, 190, 190)}
for face, colour in FACES.items():
    png("face_%s.png" % face, 32, 32,
        lambda x, y, c=colour: (0, 0, 0, 255) if x < 8 and y < 8 else (255, 255, 255, 255) if y < 3 else c + (255,))
