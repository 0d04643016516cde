#!/usr/bin/env python3
"""Writes frame_md.bin: a 32 x 24 Mega Drive name table (one screen of 8 x 8
tiles, row by row, 16-bit big-endian entries) for trying out cellswap.

The map draws a window frame: one corner tile (1) shown four ways with the
flip flags, edge tiles (2 and 3) flipped on the far sides, and inside it a
checkerboard of tiles 4 and 5 in palettes 0 and 1 with the priority bit on
every other row. A title strip uses tiles 0x140 to 0x14F, whose bit 8 the
Master System entry cannot hold. Only the Python standard library is used;
run it again to get the same bytes.
"""

import struct
import sys

WIDTH, HEIGHT = 32, 24

PRIORITY = 1 << 15
V_FLIP = 1 << 12
H_FLIP = 1 << 11


def palette(n):
    return (n & 3) << 13


def entry(x, y):
    right, bottom = x == WIDTH - 1, y == HEIGHT - 1
    edge_x, edge_y = x in (0, WIDTH - 1), y in (0, HEIGHT - 1)
    flips = (H_FLIP if right else 0) | (V_FLIP if bottom else 0)
    if edge_x and edge_y:
        return 0x001 | flips | palette(2)
    if edge_y:
        return 0x002 | flips | palette(2)
    if edge_x:
        return 0x003 | flips | palette(2)
    if y == 2 and 8 <= x < 24:
        return (0x140 + x - 8) | palette(3) | PRIORITY
    checker = (x + y) & 1
    return (0x004 + checker) | palette(checker) | (PRIORITY if y % 2 else 0)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "frame_md.bin"
    words = [entry(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
    with open(path, "wb") as f:
        f.write(struct.pack(">%dH" % len(words), *words))


if __name__ == "__main__":
    main()
