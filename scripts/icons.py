#!/usr/bin/env python3
"""Draws winscreen's small icons (16, 24, 32 and 48 px) pixel by pixel, each
as an SVG of whole-pixel rectangles and as the PNG of exactly those pixels
(Python's standard library only: no SVG renderer, no blending). At these
sizes the large icon's round dots blend into dim browns and greens and its
ringed "1" reads as a "0"; here every lit point is the full LED colour on the
black face, and the window number is a plain "1".

    scripts/icons.py            # writes data/icons/winscreen-{16,24,32,48}.{svg,png}
"""
import os
import struct
import sys
import zlib

CASE = (0x5A, 0x64, 0x72)
CASE_TOP = (0x8A, 0x95, 0xA3)
FACE = (0x0C, 0x0C, 0x0F)
OFF = (0x2E, 0x2E, 0x34)  # an unlit dot, where the dots stand apart
GREEN = (0x2F, 0xE0, 0x5A)  # as the large icon's
RED = (0xFF, 0x3B, 0x2F)
COLOURS = {"G": GREEN, "R": RED}

# The face as dots: a green "1" for the window number, two red lines of text.
NARROW = [
    "..G..........",
    ".GG..RRR.RRRR",
    "..G..RRR.RRRR",
    "..G..........",
    "..G..........",
    "..G..RRRR.RRR",
    "..G..RRRR.RRR",
    ".GGG.........",
]
# For 24 px, where one dot a pixel leaves room for bolder strokes.
WIDE = [
    "..GG................",
    ".GGG....RRRRR.RRRRRR",
    "GGGG....RRRRR.RRRRRR",
    "..GG....RRRRR.RRRRRR",
    "..GG................",
    "..GG................",
    "..GG....RRRRRRR.RRRR",
    "..GG....RRRRRRR.RRRR",
    "..GG....RRRRRRR.RRRR",
    "GGGGGG..............",
]

# size: (dots, pitch, dot, case top, case height)
SIZES = {
    16: (NARROW, 1, 1, 2, 12),
    24: (WIDE, 1, 1, 4, 16),
    32: (NARROW, 2, 2, 5, 22),
    48: (NARROW, 3, 2, 7, 34),
}


def rectangles(size):
    dots, pitch, dot, top, height = SIZES[size]
    rects = [(0, top, size, height, CASE), (0, top, size, 1, CASE_TOP)]
    border = 1 if size < 32 else 2
    rects.append((border, top + border, size - 2 * border, height - 2 * border, FACE))
    width = len(dots[0]) * pitch - (pitch - dot)
    tall = len(dots) * pitch - (pitch - dot)
    x0 = (size - width) // 2
    y0 = top + (height - tall) // 2
    for r, row in enumerate(dots):
        for c, ch in enumerate(row):
            colour = COLOURS.get(ch, OFF if pitch > dot else None)
            if colour:
                rects.append((x0 + c * pitch, y0 + r * pitch, dot, dot, colour))
    return rects


def svg(size, rects):
    hexed = lambda c: "#%02x%02x%02x" % c
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- winscreen's icon drawn for %d x %d pixels by scripts/icons.py: whole-pixel"
        % (size, size),
        "     rectangles, each lit point of the screen a sharp dot of the LED's own colour. -->",
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
        'shape-rendering="crispEdges">' % (size, size, size, size),
    ]
    for x, y, w, h, c in rects:
        lines.append('  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, w, h, hexed(c)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def png(size, rects):
    pixels = [[None] * size for _ in range(size)]
    for x, y, w, h, c in rects:
        for j in range(y, y + h):
            for i in range(x, x + w):
                pixels[j][i] = c
    raw = b""
    for row in pixels:
        raw += b"\0" + b"".join(bytes(c) + b"\xff" if c else b"\0\0\0\0" for c in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons")
    for size in SIZES:
        rects = rectangles(size)
        with open(os.path.join(folder, "winscreen-%d.svg" % size), "w", encoding="utf-8") as f:
            f.write(svg(size, rects))
        with open(os.path.join(folder, "winscreen-%d.png" % size), "wb") as f:
            f.write(png(size, rects))
    return 0


if __name__ == "__main__":
    sys.exit(main())
