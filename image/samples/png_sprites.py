#!/usr/bin/env python3
"""Draws png_sprites.png: two 16 x 16 sprites side by side, a green slime and
a gold coin, as a 4-bit indexed PNG with a 16-colour palette, the way a pixel
editor exports Master System art.

Usage: png_sprites.py [OUT.png]   (default: png_sprites.png beside this file)

Only the standard library is used (zlib for the image data). Every colour is
one the Master System can show (each channel 0, 85, 170 or 255), so the
palette file tilecut makes from it holds exactly these colours.
"""
import os
import struct
import sys
import zlib

# Letter in the drawing -> (palette index, red, green, blue).
COLOURS = {
    ".": (0, 0, 0, 0),          # background (colour 0 shows the backdrop)
    "o": (1, 0, 0, 85),         # outline
    "g": (2, 0, 170, 0),        # slime, shade
    "G": (3, 85, 255, 85),      # slime, light
    "w": (4, 255, 255, 255),    # white
    "y": (5, 255, 255, 0),      # gold
    "Y": (6, 255, 170, 0),      # gold, shade
    "r": (7, 170, 0, 0),        # mouth
    "p": (8, 255, 170, 170),    # cheeks
    "b": (9, 0, 85, 255),       # pupils
    "c": (10, 85, 255, 255),    # shine
    "n": (11, 170, 85, 0),      # coin rim
    "e": (12, 170, 170, 170),   # grey
    "d": (13, 85, 85, 85),      # dark grey
    "m": (14, 170, 0, 170),     # magenta
    "W": (15, 255, 255, 170),   # gold, light
}

SLIME = [
    "................",
    "......oooo......",
    "....oogGGgoo....",
    "...ogGGcGGGgo...",
    "..ogGGccGGGGgo..",
    "..ogGwwGGwwGgo..",
    ".ogGGwbGGwbGGgo.",
    ".ogGGwbGGwbGGgo.",
    ".ogGpGGGGGGpGgo.",
    ".ogGGGGrrGGGGgo.",
    ".oggGGGGGGGGggo.",
    ".ogggGGGGGGgggo.",
    "..oggggggggggo..",
    "...oooooooooo...",
    "................",
    "................",
]

COIN = [
    "................",
    ".....nnnnnn.....",
    "...nnyyyyyynn...",
    "..nyyWWyyyyyYn..",
    "..nyWWyyyyyyYn..",
    ".nyWWyyYYyyyyYn.",
    ".nyWyyYyyYyyyYn.",
    ".nyyyyYyyyyyyYn.",
    ".nyyyyYyyyyyyYn.",
    ".nyyyyYyyYyyyYn.",
    ".nyyyyyYYyyyYYn.",
    "..nyyyyyyyyyYn..",
    "..nYyyyyyyyYYn..",
    "...nnYYYYYYnn...",
    ".....nnnnnn.....",
    "................",
]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def rows():
    for left, right in zip(SLIME, COIN):
        line = left + right
        assert len(line) == 32, line
        yield [COLOURS[ch][0] for ch in line]


def indexed_png(rows, palette):
    """A 4-bit indexed PNG of `rows` (lists of indices 0 to 15, top row
    first, an even number of pixels wide) and `palette` (red, green, blue
    bytes of up to 16 entries)."""
    raw = bytearray()
    for indices in rows:
        raw.append(0)  # filter type 0: none
        for a, b in zip(indices[0::2], indices[1::2]):
            raw.append(a << 4 | b)  # 4 bits per index, leftmost pixel high
    ihdr = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 4, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"PLTE", bytes(palette)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def palette_of(colours):
    """The 16-entry PLTE bytes of a {letter: (index, red, green, blue)} table."""
    palette = bytearray(16 * 3)
    for index, red, green, blue in colours.values():
        palette[3 * index:3 * index + 3] = bytes((red, green, blue))
    return palette


def png_bytes():
    return indexed_png(list(rows()), palette_of(COLOURS))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "png_sprites.png")
    with open(out, "wb") as f:
        f.write(png_bytes())


if __name__ == "__main__":
    main()
