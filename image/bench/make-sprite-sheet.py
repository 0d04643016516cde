#!/usr/bin/env python3
"""Writes an 8-bit, 256-colour, bottom-up bitmap sprite sheet of 32 x 32
frames: in each frame a 16 x 16 figure of four 8 x 8 cells at a random place
on the frame's 8-pixel grid, each cell one of PATTERNS random patterns
(indices 0 to 15, index 0 transparent; the first row and column of each
opaque, so that packed sprites fall on the cells too):
make-sprite-sheet.py OUT WIDTH HEIGHT PATTERNS [SEED]"""
import random
import sys

import bitmap8  # beside this file

FRAME = 32


def pattern(rng):
    rows = []
    for y in range(8):
        rows.append(bytes(rng.randrange(1, 16) if x == 0 or y == 0 or rng.random() < 0.7 else 0
                          for x in range(8)))
    return rows


def main():
    out, width, height, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    patterns = [pattern(rng) for _ in range(count)]
    rows = [bytearray(width) for _ in range(height)]  # top row first
    for top in range(0, height, FRAME):
        for left in range(0, width, FRAME):
            x0 = left + 8 * rng.randrange(3)
            y0 = top + 8 * rng.randrange(3)
            for cy in (0, 8):
                for cx in (0, 8):
                    cell = patterns[rng.randrange(count)]
                    for y in range(8):
                        rows[y0 + cy + y][x0 + cx:x0 + cx + 8] = cell[y]
    table = b"".join(bytes((n * 16 & 255, n * 40 & 255, 255 - n, 0)) for n in range(256))
    bitmap8.write(out, width, height, rows, table)

if __name__ == "__main__":
    main()
