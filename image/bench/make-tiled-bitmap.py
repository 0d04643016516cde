#!/usr/bin/env python3
"""Writes an 8-bit, 256-colour, bottom-up bitmap of the given size drawn
from TILES random 8 x 8 tiles (indices 0 to VALUES - 1, default 16), each
cell one of them placed at random and flipped at random left to right and
upside down: make-tiled-bitmap.py OUT WIDTH HEIGHT TILES [SEED [VALUES]]"""
import random
import struct
import sys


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
    pixels = width * height
    offset = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", offset + pixels, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, pixels, 2835, 2835, 256, 256)
    table = b"".join(bytes((n * 16 & 255, n * 40 & 255, 255 - n, 0)) for n in range(256))
    with open(out, "wb") as f:
        f.write(header + info + table)
        f.write(b"".join(reversed(rows)))


if __name__ == "__main__":
    main()
