#!/usr/bin/env python3
"""Writes an 8-bit, 256-colour, bottom-up bitmap of the given size drawn
from TILES random 8 x 8 tiles (indices 0 to VALUES - 1, default 16), each
cell one of them placed at random and flipped at random left to right and
upside down: make-tiled-bitmap.py OUT WIDTH HEIGHT TILES [SEED [VALUES]]"""
import random
import sys

import bitmap8  # beside this file


def tile_rows(rng, values):
    return [bytes(rng.randrange(values) for _ in range(8)) for _ in range(8)]


def flipped(rows, across, upside_down):
    rows = [r[::-1] for r in rows] if across else list(rows)
    return rows[::-1] if upside_down else rows


def main():
    out, width, height, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    values = int(sys.argv[6]) if len(sys.argv) > 6 else 16
    tiles = [tile_rows(rng, values) for _ in range(count)]
    ways = [[flipped(t, a, u) for a in (False, True) for u in (False, True)] for t in tiles]
    rows = []  # top row first
    for _ in range(height // 8):
        cells = [rng.choice(ways[rng.randrange(count)]) for _ in range(width // 8)]
        for y in range(8):
            rows.append(b"".join(cell[y] for cell in cells))
    table = b"".join(bytes((n * 16 & 255, n * 40 & 255, 255 - n, 0)) for n in range(256))
    bitmap8.write(out, width, height, rows, table)

if __name__ == "__main__":
    main()
